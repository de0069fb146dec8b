// ZeSizeStream: reading, writing and seeking inside a window of an inner stream.
#include "io/ZeSizeStream.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"

#include <limits>

ZeSizeStream::~ZeSizeStream()
{
    Release();
}

void ZeSizeStream::Attach(ZeStream* inner, int64_t size, bool positioned, bool owned)
{
    ZE_ASSERT(inner && "a window needs a stream");
    // Window sizes usually come from stored indexes: a negative one, or one whose end cannot be
    // addressed, is refused before anything changes.
    const int64_t base = positioned ? inner->GetPosition() : 0;
    if (size < 0 || base < 0 || base > std::numeric_limits<int64_t>::max() - size)
        throw ZeException("", "Invalid file contents. The size of a stream window is out of range.",
                          ZeErrorCode::InvalidContent);
    if (inner != m_inner)
        Release();
    m_inner = inner;
    m_size = size;
    m_positioned = positioned;
    m_owned = owned;
    m_base = base;
    m_position = 0;
}

void ZeSizeStream::Release() noexcept
{
    if (m_owned)
        delete m_inner;
    m_inner = nullptr;
    m_owned = false;
}

void ZeSizeStream::Write(const void* data, int64_t count)
{
    ZE_ASSERT(m_inner && "window used before Attach");
    const int64_t room = m_size - m_position;
    const int64_t fitting = count < room ? count : room;
    if (fitting > 0)
    {
        m_inner->Write(data, fitting);
        m_position += fitting;
    }
    if (fitting < count)
        throw ZeException("", "The stream cannot be written, because its size is out of range.",
                          ZeErrorCode::InvalidContent);
}

int64_t ZeSizeStream::Read(void* buffer, int64_t count)
{
    ZE_ASSERT(m_inner && "window used before Attach");
    const int64_t left = m_size - m_position;
    if (count > left)
        count = left;
    if (count <= 0)
        return 0;
    const int64_t got = m_inner->Read(buffer, count);
    if (got <= 0)
        return 0;
    // An inner stream that claims more than was asked cannot push the window past its end.
    const int64_t taken = got < count ? got : count;
    m_position += taken;
    return taken;
}

void ZeSizeStream::Seek(int64_t offset, ZeSeekOrigin origin)
{
    if (!m_positioned)
    {
        // Without a known start the window cannot move; staying where it is, is allowed.
        if (offset != m_position)
            throw ZeException("", "Seeking operation is forbidden for the size-stream.", ZeErrorCode::InvalidContent);
        return;
    }
    m_position = ze::detail::ClampedSeekTarget(m_position, m_size, offset, origin);
    m_inner->Seek(m_base + m_position, ZeSeekOrigin::Begin);
}

void ZeSizeStream::Flush()
{
    ZE_ASSERT(m_inner && "window used before Attach");
    m_inner->Flush();
}
