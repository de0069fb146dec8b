// ZeSizeStream: a window of fixed size on another stream.
#pragma once

#include "core/streams/ZeStream.h"

#include <cstdint>

/// Reads and writes through to an inner stream but never past the window's size, and reports
/// positions relative to the window. Resource entries, package files and embedded images are
/// read through such windows.
///
/// Ownership: the inner stream is deleted by Release (and so by the destructor) only when it was
/// attached with the owned flag; otherwise it belongs to the caller and must outlive the window.
/// A positioned window remembers where in the inner stream it starts and may seek; a window
/// without that flag refuses every seek that would move it.
/// Reading and writing advance the inner stream as a side effect; the window never moves its base.
/// Throws ZeException: an overlong write and a forbidden seek (code 256), an invalid seek origin
/// (code 2), a negative or out-of-range window (code 256); failures of the inner stream pass on.
/// Thread: one thread at a time.
class ZeSizeStream : public ZeStream
{
public:
    ZeSizeStream() noexcept = default;
    ZeSizeStream(const ZeSizeStream&) = delete;
    ZeSizeStream& operator=(const ZeSizeStream&) = delete;
    ~ZeSizeStream() override;

    /// Binds the window to inner, size bytes long, starting where inner stands now. With
    /// positioned, the start is inner's GetPosition and the window may seek; with owned, the
    /// window takes ownership of inner. A window bound before is released first.
    void Attach(ZeStream* inner, int64_t size, bool positioned, bool owned);
    /// Deletes the inner stream when owned; forgets it in any case.
    void Release() noexcept;

    ZeStream* GetSubStream() override { return m_inner; }
    /// Writes the part that fits; raises after writing it when the rest does not fit.
    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    void Seek(int64_t offset, ZeSeekOrigin origin) override;
    int64_t GetPosition() override { return m_position; }
    void Flush() override;
    bool IsEndOfStream() override { return m_position == m_size; }
    int64_t GetSize() override { return m_size; }
    bool IsOpen() override { return m_inner != nullptr; }

    /// Where the window starts in the inner stream (0 unless positioned).
    int64_t GetBase() const noexcept { return m_base; }

private:
    ZeStream* m_inner = nullptr;
    bool m_owned = false;
    bool m_positioned = false;
    int64_t m_base = 0;
    int64_t m_position = 0;
    int64_t m_size = 0;
};
