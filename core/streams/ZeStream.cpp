// ZeStream's refusing defaults and the buffered byte input and output over a stream.
#include "core/streams/ZeStream.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"

#include <cstring>

namespace
{
// NextByte and NextUnit16 both end here once their Try form has answered false.
[[noreturn]] void ThrowNoMoreData()
{
    throw ZeException("", "No more data in source stream.", ZeErrorCode::InvalidContent);
}
} // namespace

namespace
{
// Borrowing the message without a copy relies on every caller here passing a string literal, which
// lives as long as the program.
[[noreturn]] void ThrowNotImplemented(const char* message)
{
    throw ZeException("", ZeString::Borrow(message), ZeErrorCode::NotImplemented);
}

// Shared by WritePadding and Seek: it bounds both the zero block written and the stack buffer that
// skipped bytes are read into.
constexpr int64_t kPieceSize = 1024;
} // namespace

ZeStream* ZeStream::GetSubStream()
{
    ThrowNotImplemented("Service \"return substream\" is not implemented.");
}

void ZeStream::Write(const void*, int64_t)
{
    ThrowNotImplemented("Service \"write to stream\" is not implemented.");
}

void ZeStream::WritePadding(int64_t count)
{
    // One constant zero block serves every call. A count of 2500 goes out as 1024, 1024 and 452
    // bytes; zero or a negative count writes nothing.
    static const uint8_t zeros[kPieceSize] = {};
    while (count > 0)
    {
        const int64_t piece = count < kPieceSize ? count : kPieceSize;
        Write(zeros, piece);
        count -= piece;
    }
}

int64_t ZeStream::Read(void*, int64_t)
{
    ThrowNotImplemented("Service \"read from stream\" is not implemented.");
}

// Reads byte by byte, so the stream is left exactly behind the line feed and nothing read ahead is
// lost. With capacity 4, "abcd" and a line feed give "abc" with Continues, then "d" with Complete.
ZeLineResult ZeStream::ReadLineRaw(char* buffer, int64_t capacity)
{
    // There is no room for a character besides the terminator, so nothing is read from the stream;
    // at capacity 0 the buffer is not touched at all.
    if (capacity <= 1)
    {
        if (capacity == 1)
            buffer[0] = 0;
        return ZeLineResult::Continues;
    }
    int64_t stored = 0;
    while (stored < capacity - 1)
    {
        char byte;
        if (Read(&byte, 1) < 1)
        {
            buffer[stored] = 0;
            // Text without a final line feed still counts as a line; the next call then stores
            // nothing and reports Ended.
            return stored == 0 ? ZeLineResult::Ended : ZeLineResult::Complete;
        }
        if (byte == '\n' || byte == 0)
        {
            buffer[stored] = 0;
            return ZeLineResult::Complete;
        }
        // Skipped wherever it stands, not just before a line feed, and it takes no room in the
        // buffer.
        if (byte == '\r')
            continue;
        buffer[stored++] = byte;
    }
    buffer[stored] = 0;
    // A line that fills the buffer exactly also ends up here, as its line feed has not been read
    // yet; the next call returns an empty Complete.
    return ZeLineResult::Continues;
}

void ZeStream::WriteText(const ZeString& text)
{
    // A literal's length is its byte count, so it can go out without a conversion; any other text
    // is converted to UTF-8 first.
    if (const char* literal = text.LiteralData())
    {
        Write(literal, text.Length());
        return;
    }
    const std::string utf8 = text.ToUTF8();
    Write(utf8.data(), static_cast<int64_t>(utf8.size()));
}

void ZeStream::WriteLine(const ZeString& text, bool unixLineEnd)
{
    WriteText(text);
    if (unixLineEnd)
        Write("\n", 1);
    else
        Write("\r\n", 2);
}

// Turns the origin into a distance from the current position, then reads that many bytes away.
// From Current this needs just Read; Begin also needs GetPosition, and End needs GetSize as well,
// and the defaults of those throw.
void ZeStream::Seek(int64_t offset, ZeSeekOrigin origin)
{
    int64_t distance;
    switch (origin)
    {
    case ZeSeekOrigin::Begin: distance = offset - GetPosition(); break;
    case ZeSeekOrigin::Current: distance = offset; break;
    // At position 30 of 100 bytes, offset -20 gives -20 - 30 + 100 = 50, which lands on 80.
    case ZeSeekOrigin::End: distance = offset - GetPosition() + GetSize(); break;
    default: throw ZeException("", "Invalid seek origin.", ZeErrorCode::BadSeekOrigin);
    }
    if (distance < 0)
        ThrowNotImplemented("Service \"backward seek in a stream\" is not implemented.");
    uint8_t scratch[kPieceSize];
    while (distance > 0)
    {
        const int64_t piece = distance < kPieceSize ? distance : kPieceSize;
        // A short read means the stream has ended: the seek stops there quietly, without an
        // exception.
        if (Read(scratch, piece) < piece)
            return;
        distance -= piece;
    }
}

int64_t ZeStream::GetPosition()
{
    ThrowNotImplemented("Service \"get stream position\" is not implemented.");
}

void ZeStream::Flush()
{
    ThrowNotImplemented("Service \"flush stream\" is not implemented.");
}

bool ZeStream::IsEndOfStream()
{
    ThrowNotImplemented("Service \"end of stream test\" is not implemented.");
}

void ZeStream::Truncate()
{
    ThrowNotImplemented("Service \"truncate stream\" is not implemented.");
}

int64_t ZeStream::GetSize()
{
    ThrowNotImplemented("Service \"stream size detection\" is not implemented.");
}

void ZeStream::ThrowReadError()
{
    throw ZeException("", "Could not read the required data from stream.", ZeErrorCode::InvalidContent);
}

// On failure the bytes that did arrive are already in the buffer and consumed from the stream. A
// count of zero or less reads nothing and succeeds.
void ZeStream::ReadExactly(void* buffer, int64_t count)
{
    if (count > 0 && Read(buffer, count) < count)
        ThrowReadError();
}

ZeReadBuffer::ZeReadBuffer(ZeStream& source, int64_t capacity)
    : m_source(&source)
    , m_buffer(new uint8_t[static_cast<size_t>(capacity)])
    , m_capacity(capacity)
{
    // Positions are int32: the buffer stays below 2 GB; two bytes are needed for UTF-16 units.
    ZE_ASSERT(capacity >= 2 && capacity <= 0x7FFFFFFF && "read buffer capacity out of range");
}

bool ZeReadBuffer::Refill()
{
    // Both indices are reset before the read, so a read that fails or throws leaves an empty
    // buffer instead of stale bytes.
    m_position = 0;
    m_filled = 0;
    const int64_t got = m_source->Read(m_buffer.get(), m_capacity);
    if (got <= 0)
        return false;
    // The clamp keeps the fill level inside the buffer even if a stream reports more than it was
    // asked for.
    m_filled = static_cast<int32_t>(got < m_capacity ? got : m_capacity);
    return true;
}

uint8_t ZeReadBuffer::NextByte()
{
    uint8_t byte;
    if (!TryNextByte(byte))
        ThrowNoMoreData();
    return byte;
}

bool ZeReadBuffer::TryNextUnit16(char16_t& unit)
{
    // Loops because a read may deliver a single byte: an empty buffer then needs a second pass
    // before a whole unit is there.
    while (m_filled - m_position < 2)
    {
        // The unread byte (if any) moves to the front and the read fills the rest.
        const int32_t left = m_filled - m_position;
        if (left > 0)
            m_buffer[0] = m_buffer[m_position];
        m_position = 0;
        m_filled = left;
        const int64_t got = m_source->Read(m_buffer.get() + left, m_capacity - left);
        if (got <= 0)
            return false;
        m_filled = static_cast<int32_t>(left + (got < m_capacity - left ? got : m_capacity - left));
    }
    // Low byte first: the bytes 0x41 0x00 give 0x0041.
    unit = static_cast<char16_t>(m_buffer[m_position] | (m_buffer[m_position + 1] << 8));
    m_position += 2;
    return true;
}

char16_t ZeReadBuffer::NextUnit16()
{
    char16_t unit;
    if (!TryNextUnit16(unit))
        ThrowNoMoreData();
    return unit;
}

ZeWriteBuffer::ZeWriteBuffer(ZeStream& target, int64_t capacity)
    : m_target(&target)
    , m_buffer(new uint8_t[static_cast<size_t>(capacity)])
    , m_capacity(capacity)
{
    ZE_ASSERT(capacity >= 1 && capacity <= 0x7FFFFFFF && "write buffer capacity out of range");
}

ZeWriteBuffer::~ZeWriteBuffer()
{
    // Pending bytes still reach the target when the owner is unwound; a destructor reports nothing.
    try
    {
        Flush();
    }
    catch (...)
    {
    }
}

void ZeWriteBuffer::Write(const void* data, int64_t count)
{
    if (count <= 0)
        return;
    // With capacity 8 and 5 bytes pending, 2 more are copied, but 3 more reach 8 and take the
    // direct way. The flush must come first to keep the bytes in order; if it throws, the new
    // bytes are not written.
    if (m_position + count >= m_capacity)
    {
        Flush();
        m_target->Write(data, count);
        return;
    }
    std::memcpy(m_buffer.get() + m_position, data, static_cast<size_t>(count));
    m_position += static_cast<int32_t>(count);
}

// Unlike Write it may fill the buffer to the last byte, and it never touches the stream, so the
// caller has to compare with GetRoom and flush beforehand.
void ZeWriteBuffer::Put(const void* data, int32_t count) noexcept
{
    ZE_ASSERT(count >= 0 && count <= GetRoom() && "Put beyond the buffer's room");
    std::memcpy(m_buffer.get() + m_position, data, static_cast<size_t>(count));
    m_position += count;
}

void ZeWriteBuffer::Flush()
{
    if (m_position <= 0)
        return;
    const int32_t n = m_position;
    // The position goes back first: a failing write must not make the bytes go out twice.
    m_position = 0;
    m_target->Write(m_buffer.get(), n);
}

// In a stream of 100 bytes at position 40, offset -70 from Current gives -30 and lands on 0;
// offset 10 from End gives 110 and lands on 100.
int64_t ze::detail::ClampedSeekTarget(int64_t position, int64_t size, int64_t offset, ZeSeekOrigin origin)
{
    int64_t base;
    switch (origin)
    {
    case ZeSeekOrigin::Begin: base = 0; break;
    case ZeSeekOrigin::Current: base = position; break;
    case ZeSeekOrigin::End: base = size; break;
    default: throw ZeException("", "Invalid seek origin.", ZeErrorCode::BadSeekOrigin);
    }
    int64_t target;
    // An offset that overflows lies beyond one end of the stream: clamp it there.
    if (__builtin_add_overflow(base, offset, &target))
        target = offset < 0 ? 0 : size;
    return target < 0 ? 0 : (target > size ? size : target);
}
