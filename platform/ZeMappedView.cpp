// Read-only file mapping over open, fstat, mmap and pread.
#include "platform/ZeMappedView.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

ZeMappedView::~ZeMappedView()
{
    Unmap();
    CloseFile();
}

bool ZeMappedView::OpenFile(const std::string& path) noexcept
{
    CloseFile();
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info;
    if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode))
    {
        close(descriptor);
        errno = EISDIR;
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

bool ZeMappedView::QuerySize(int64_t& size) const noexcept
{
    struct stat info;
    if (fstat(m_descriptor, &info) != 0)
        return false;
    size = static_cast<int64_t>(info.st_size);
    return true;
}

bool ZeMappedView::Map(int64_t size) noexcept
{
    Unmap();
    if (size <= 0)
    {
        errno = EINVAL;
        return false;
    }
    void* data = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, m_descriptor, 0);
    if (data == MAP_FAILED)
        return false;
    m_data = static_cast<const uint8_t*>(data);
    m_mappedSize = size;
    return true;
}

int64_t ZeMappedView::ReadAt(void* buffer, int64_t offset, int64_t count) const noexcept
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count)
    {
        const ssize_t n =
            pread(m_descriptor, bytes + done, static_cast<size_t>(count - done), static_cast<off_t>(offset + done));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void ZeMappedView::Unmap() noexcept
{
    if (m_data)
        munmap(const_cast<uint8_t*>(m_data), static_cast<size_t>(m_mappedSize));
    m_data = nullptr;
    m_mappedSize = 0;
}

void ZeMappedView::CloseFile() noexcept
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
}
