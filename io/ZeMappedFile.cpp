// The mapped file: opening in steps, reading from the view or the file, seeking.
#include "io/ZeMappedFile.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "platform/ZeMappedView.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
[[noreturn]] void ThrowOpenError(const char* pattern, const ZeString& name)
{
    // The error text first: building the message must not disturb errno.
    const ZeString errorText = GetLastErrorText();
    throw ZeException("", ZeFormatter(ZeString::Borrow(pattern)).AddString(name).AddString(errorText),
                      ZeErrorCode::General);
}

std::string SystemPath(const ZeString& name)
{
    std::string path = name.ToUTF8();
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
} // namespace

ZeMappedFile::ZeMappedFile()
    : m_view(std::make_unique<ZeMappedView>())
{
}

ZeMappedFile::~ZeMappedFile()
{
    Close();
}

void ZeMappedFile::Open(const ZeString& name)
{
    Close();
    m_name = name;
    if (!m_view->OpenFile(SystemPath(name)))
        ThrowOpenError("Could not open file {0} for mapping. Error: {1}", name);
    int64_t size = 0;
    if (!m_view->QuerySize(size))
        ThrowOpenError("Could not retrieve size of file {0} for mapping. Error: {1}", name);
    m_size = size;
    if (size <= 0)
    {
        errno = EINVAL;
        ThrowOpenError("Could not create file mapping for {0}. Error: {1}", name);
    }
    if (size <= kCopyLimit)
    {
        // A private copy cannot be pulled away by another process shortening the file.
        std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
        if (!copy)
            errno = ENOMEM;
        const int64_t read = copy ? m_view->ReadAt(copy.get(), 0, size) : -1;
        if (read <= 0)
            ThrowOpenError("Could not map file {0} to memory. Error: {1}", name);
        m_size = read;
        m_copy = std::move(copy);
        m_data = m_copy.get();
        m_view->CloseFile();
        return;
    }
    if (!m_view->Map(size))
        ThrowOpenError("Could not map file {0} to memory. Error: {1}", name);
    m_data = m_view->Data();
}

void ZeMappedFile::Close() noexcept
{
    m_view->Unmap();
    m_view->CloseFile();
    m_copy.reset();
    m_data = nullptr;
    m_name = ZeString();
}

int64_t ZeMappedFile::Read(void* buffer, int64_t count)
{
    if (count < 0)
        throw ZeException("", "Trying to read a block of negative size.");
    const int64_t n = std::min(count, m_size - m_position);
    if (n <= 0 || !m_data)
        return 0;
    if (m_copy)
    {
        std::memcpy(buffer, m_data + m_position, static_cast<size_t>(n));
        m_position += n;
        return n;
    }
    // Reading the file rather than the view: a page of the view past a shortened file's new end
    // would fault, a read there only comes back short.
    const int64_t read = m_view->ReadAt(buffer, m_position, n);
    if (read <= 0)
        return 0;
    m_position += read;
    return read;
}

void ZeMappedFile::Seek(int64_t offset, ZeSeekOrigin origin)
{
    m_position = ze::detail::ClampedSeekTarget(m_position, m_size, offset, origin);
}
