// ZeMemoryStream: growth, borrowed blocks, reading, line reading and clamped seeking.
#include "io/ZeMemoryStream.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace
{
// The largest capacity the growth rule can produce without overflowing a signed 64-bit size.
constexpr int64_t kMaxCapacity = int64_t{1} << 62;

[[noreturn]] void ThrowSizeOutOfRange()
{
    throw ZeException("", "The memory stream cannot grow to the requested size.", ZeErrorCode::General);
}

// A new owned block of capacity bytes holding the first keep bytes of data.
ZeMemoryBlock MakeOwnedCopy(const uint8_t* data, int64_t keep, int64_t capacity)
{
    // With a capacity of 0 the block is returned as constructed, so copying an empty stream
    // allocates nothing.
    ZeMemoryBlock block;
    if (capacity > 0)
    {
        block.Resize(capacity);
        // An empty source may have a null data pointer, which memcpy must not be given even for 0
        // bytes.
        if (keep > 0)
            std::memcpy(block.GetData(), data, static_cast<size_t>(keep));
    }
    return block;
}
} // namespace

ZeMemoryStream::ZeMemoryStream(const ZeMemoryStream& other)
    : ZeStream(other)
    , m_block(MakeOwnedCopy(other.m_block.GetData(), other.m_block.GetSize(), other.m_block.GetSize()))
    , m_size(other.m_size)
    , m_position(other.m_position)
{
}

// The counters of the source go to 0 together with its block; left as they were, they would
// describe bytes it no longer holds, and its Read would copy from them.
ZeMemoryStream::ZeMemoryStream(ZeMemoryStream&& other) noexcept
    : ZeStream(other)
    , m_block(std::move(other.m_block))
    , m_size(std::exchange(other.m_size, 0))
    , m_position(std::exchange(other.m_position, 0))
{
}

ZeMemoryStream& ZeMemoryStream::operator=(const ZeMemoryStream& other)
{
    if (&other != this)
    {
        // The copy is made first so that a failed allocation leaves this stream as it was.
        ZeMemoryBlock copy = MakeOwnedCopy(other.m_block.GetData(), other.m_block.GetSize(), other.m_block.GetSize());
        m_block = std::move(copy);
        m_size = other.m_size;
        m_position = other.m_position;
    }
    return *this;
}

ZeMemoryStream& ZeMemoryStream::operator=(ZeMemoryStream&& other) noexcept
{
    if (&other != this)
    {
        m_block = std::move(other.m_block);
        m_size = std::exchange(other.m_size, 0);
        m_position = std::exchange(other.m_position, 0);
    }
    return *this;
}

ZeMemoryStream::~ZeMemoryStream()
{
    Clear();
}

int64_t ZeMemoryStream::GrownCapacity(int64_t c, int64_t n)
{
    // The bound is checked before rounding. Because kMaxCapacity is itself a power of two, no
    // accepted n rounds above it, whereas 2^62 + 1 would round to 2^63 and not fit the signed
    // result.
    if (n < 0 || n > kMaxCapacity)
        ThrowSizeOutOfRange();
    if (c <= 0)
        return n;
    // With c = 100 and n = 150 the result is 256. Values up to 2 need no rounding, and bit_ceil
    // would turn 0 into 1.
    const int64_t rounded = n <= 2 ? n : static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>(n)));
    return rounded > c ? rounded : c;
}

void ZeMemoryStream::Reserve(int64_t n)
{
    const int64_t capacity = m_block.GetSize();
    if (n < 0 || n > kMaxCapacity)
        ThrowSizeOutOfRange();
    if (n <= capacity)
        return;
    // A stream without a block passes 0 and so gets exactly n bytes: a first write of 100 bytes
    // gives capacity 100, and one more byte then gives 128.
    const int64_t grown = GrownCapacity(m_block.GetData() ? capacity : 0, n);
    if (m_block.IsBorrowed())
    {
        // Lent memory is never resized or written beyond its length: continue in an owned copy.
        m_block = MakeOwnedCopy(m_block.GetData(), capacity, grown);
        // The whole lent length was copied, not just the valid bytes. From here on writes go to
        // the owned copy and the lender no longer sees them.
        return;
    }
    // Write adds only its own bytes after this call, so the bytes already stored have to survive
    // the resize.
    m_block.Resize(grown);
}

void ZeMemoryStream::Write(const void* data, int64_t count)
{
    if (count < 0)
        throw ZeException("", "Trying to write a block of negative size.", ZeErrorCode::General);
    if (count == 0)
        return;
    ZE_ASSERT(data && "writing from a null pointer");
    // Compared by subtraction because m_position + count could overflow before it was checked.
    if (count > kMaxCapacity - m_position)
        ThrowSizeOutOfRange();
    const int64_t end = m_position + count;
    Reserve(end > m_size ? end : m_size);
    // The data pointer is fetched after Reserve, which may have moved the block.
    std::memcpy(m_block.GetData() + m_position, data, static_cast<size_t>(count));
    m_position = end;
    // Overwriting inside the data keeps the size: with size 10, writing 3 bytes at 2 leaves 10,
    // while writing 5 bytes at 8 makes it 13.
    if (m_position > m_size)
        m_size = m_position;
}

int64_t ZeMemoryStream::Read(void* buffer, int64_t count)
{
    if (count < 0)
        throw ZeException("", "Trying to read a block of negative size.", ZeErrorCode::General);
    const int64_t left = m_size - m_position;
    if (count > left)
        count = left;
    // This also covers a stream without a block, whose null pointer must not reach memcpy.
    if (count <= 0)
        return 0;
    std::memcpy(buffer, m_block.GetData() + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
}

ZeLineResult ZeMemoryStream::ReadLineRaw(char* buffer, int64_t capacity)
{
    if (capacity < 0)
        throw ZeException("", "Trying to read a string of negative size.", ZeErrorCode::General);
    // No room at all: nothing is read, and the call reports no continuing line, so a caller that loops
    // while the line goes on cannot spin on an empty buffer.
    if (capacity == 0)
        return ZeLineResult::Complete;
    if (m_position >= m_size)
    {
        buffer[0] = 0;
        return ZeLineResult::Ended;
    }
    // Only the terminator fits, so no byte is consumed and the position stays; a caller needs a
    // larger buffer to get any further.
    if (capacity == 1)
    {
        buffer[0] = 0;
        return ZeLineResult::Continues;
    }
    const uint8_t* data = m_block.GetData();
    int64_t stored = 0;
    int64_t at = m_position;
    while (at < m_size)
    {
        // For "ab\r\ncd" and capacity 4, a and b are stored, the carriage return is skipped, and
        // the line feed ends the call with "ab" and position 4.
        const char byte = static_cast<char>(data[at++]);
        if (byte == '\n')
        {
            buffer[stored] = 0;
            m_position = at;
            return ZeLineResult::Complete;
        }
        // Carriage returns are dropped wherever they stand, not just before a line feed, and take
        // no room in the buffer.
        if (byte == '\r')
            continue;
        buffer[stored++] = byte;
        // One place is kept for the terminator. With capacity 3, "ab\r\n" fills up after b and
        // returns Continues; the next call consumes the line end and returns an empty Complete
        // line.
        if (stored == capacity - 1)
        {
            buffer[stored] = 0;
            m_position = at;
            return ZeLineResult::Continues;
        }
    }
    // The data ended without a line feed: that ends the line.
    buffer[stored] = 0;
    m_position = m_size;
    return ZeLineResult::Complete;
}

void ZeMemoryStream::Seek(int64_t offset, ZeSeekOrigin origin)
{
    m_position = ze::detail::ClampedSeekTarget(m_position, m_size, offset, origin);
}

void ZeMemoryStream::AttachBuffer(void* data, int64_t size)
{
    // Checked before the current block is dropped, so a refused size changes nothing.
    if (size < 0)
        ThrowSizeOutOfRange();
    m_block.Attach(data, size);
    m_size = size;
    m_position = 0;
}

void ZeMemoryStream::Clear() noexcept
{
    m_block.Clear();
    m_size = 0;
    m_position = 0;
}

void ZeMemoryStream::DetachBlock(ZeMemoryBlock& target)
{
    if (m_block.IsBorrowed())
    {
        target.Attach(m_block.GetData(), m_size);
    }
    else
    {
        // The receiver knows only the block's own length, so that has to equal the valid size
        // before the handover.
        if (m_block.GetSize() != m_size)
            m_block.Resize(m_size);
        target = std::move(m_block);
    }
    // Resets size and position too, which would otherwise still describe the block that was given
    // away.
    Clear();
}

std::unique_ptr<ZeMemoryBlock> ZeMemoryStream::DetachToNewBlock()
{
    auto block = std::make_unique<ZeMemoryBlock>();
    DetachBlock(*block);
    return block;
}

void ZeMemoryStream::CopyToBlock(ZeMemoryBlock& target) const
{
    // Built aside first, so a failed allocation leaves the target as it was.
    ZeMemoryBlock copy = MakeOwnedCopy(m_block.GetData(), m_size, m_size);
    target = std::move(copy);
}

void ZeMemoryStream::SetCapacity(int64_t n)
{
    // Reserve comes first because it throws for a bad n before size or position change.
    Reserve(n);
    if (m_size > n)
        m_size = n;
    if (m_position > n)
        m_position = n;
}

void ZeMemoryStream::SetSize(int64_t n)
{
    Reserve(n);
    // When the size grows, the bytes between the old and the new size are not written here; a
    // caller that needs known values must fill them.
    m_size = n;
    if (m_position > n)
        m_position = n;
}

void ZeMemoryStream::Compact()
{
    if (m_size == 0)
    {
        Clear();
        return;
    }
    if (!m_block.IsBorrowed() && m_block.GetSize() != m_size)
        m_block.Resize(m_size);
}

bool ZeMemoryStream::Equals(const ZeMemoryStream& other) const noexcept
{
    if (m_size != other.m_size)
        return false;
    // Position and capacity play no part. The test for 0 keeps memcmp away from the null pointers
    // of empty streams.
    return m_size == 0 || std::memcmp(m_block.GetData(), other.m_block.GetData(), static_cast<size_t>(m_size)) == 0;
}

void ZeMemoryStream::FillRandom() noexcept
{
    uint8_t* data = m_block.GetData();
    // Takes one generator step per valid byte, so filling also advances the sequence that other
    // users of ZeGlobalRandom draw from. The position is not moved.
    for (int64_t i = 0; i < m_size; ++i)
        data[i] = static_cast<uint8_t>(ZeGlobalRandom::Step() >> 16);
}
