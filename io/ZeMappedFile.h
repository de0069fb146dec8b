// ZeMappedFile: a whole file held read-only in memory and read as a stream.
#pragma once

#include "core/streams/ZeStream.h"

#include <cstdint>
#include <memory>

class ZeMappedView;

/// Reads a whole file from memory: large files are mapped read-only, small ones (up to
/// kCopyLimit bytes) are copied into memory once. Users may also attach memory streams to slices
/// of GetView (which stays valid until Close).
///
/// Other processes may write the file meanwhile. Read never faults on a file shortened after Open:
/// a mapped file is read through the file itself, so bytes that are gone are simply not found. A
/// direct reader of the view of a mapped (large) file has no such guard.
///
/// Owns its view. One thread at a time; the view may be read by several threads while nothing
/// closes the file. Open throws ZeException (code 0) naming the step that failed.
class ZeMappedFile : public ZeStream
{
public:
    /// Files up to this size are copied, not mapped.
    static constexpr int64_t kCopyLimit = int64_t(4) << 20;

    ZeMappedFile();
    ZeMappedFile(const ZeMappedFile&) = delete;
    ZeMappedFile& operator=(const ZeMappedFile&) = delete;
    ~ZeMappedFile() override;

    /// Closes, then holds the whole file name ('\' read as '/'). A file of 0 bytes cannot be held.
    void Open(const ZeString& name);
    /// Releases the view and the file and empties the name; size and position stay.
    void Close() noexcept;
    /// The first byte of the file's bytes in memory, null when closed.
    const uint8_t* GetView() const noexcept { return m_data; }
    const ZeString& GetFileName() const noexcept { return m_name; }

    /// Copies min(count, size - position) bytes; throws "Trying to read a block of negative size."
    /// (code 0) for a negative count.
    int64_t Read(void* buffer, int64_t count) override;
    /// Moves relative to the start, the position or the size, clamped to 0..size; throws
    /// "Invalid seek origin." (code 2) for another origin.
    void Seek(int64_t offset, ZeSeekOrigin origin) override;
    int64_t GetPosition() override { return m_position; }
    bool IsEndOfStream() override { return m_position >= m_size; }
    int64_t GetSize() override { return m_size; }
    bool IsOpen() override { return m_data != nullptr; }

private:
    ZeString m_name;
    std::unique_ptr<ZeMappedView> m_view;
    std::unique_ptr<uint8_t[]> m_copy;
    const uint8_t* m_data = nullptr;
    int64_t m_size = 0;
    int64_t m_position = 0;
};
