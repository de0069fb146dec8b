// ZeMappedView: a file opened for reading and mapped read-only into memory.
#pragma once

#include <cstdint>
#include <string>

/// A read-only file descriptor and an optional read-only view of the whole file. The steps are
/// separate so the caller can report which one failed; each answers false (or -1) and leaves the
/// reason in errno. Owns the descriptor and the view; the destructor releases both. One thread at
/// a time; the view may be read by several threads while nothing closes it.
class ZeMappedView
{
public:
    ZeMappedView() noexcept = default;
    ZeMappedView(const ZeMappedView&) = delete;
    ZeMappedView& operator=(const ZeMappedView&) = delete;
    ~ZeMappedView();

    /// Opens an existing file (UTF-8 path) for reading. Others may still read and write it.
    bool OpenFile(const std::string& path) noexcept;
    /// The file's current length.
    bool QuerySize(int64_t& size) const noexcept;
    /// Maps the first size bytes read-only. A size of 0 cannot be mapped (EINVAL).
    bool Map(int64_t size) noexcept;
    /// Reads up to count bytes at offset from the file itself (not the view): never faults when
    /// the file has been shortened meanwhile, it just finds fewer bytes. The count read, -1 on error.
    int64_t ReadAt(void* buffer, int64_t offset, int64_t count) const noexcept;
    /// The view's first byte, null when nothing is mapped.
    const uint8_t* Data() const noexcept { return m_data; }
    bool IsFileOpen() const noexcept { return m_descriptor >= 0; }
    void Unmap() noexcept;
    void CloseFile() noexcept;

private:
    int m_descriptor = -1;
    const uint8_t* m_data = nullptr;
    int64_t m_mappedSize = 0;
};
