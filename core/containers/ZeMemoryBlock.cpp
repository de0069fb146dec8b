// ZeMemoryBlock, the framework's owned-or-borrowed byte block.
#include "core/containers/ZeMemoryBlock.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/containers/ZeNodePool.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Holds a byte range that is either owned, in malloc memory, or borrowed from a caller through
// Attach. The borrowed flag decides whether ReleaseData frees the pointer, so it moves together
// with pointer and size. Owned data has to come from malloc, because Resize and ReleaseData hand
// it to realloc and free. Block objects made with new take their own storage from a node pool,
// apart from their data.
static_assert(sizeof(ZeMemoryBlock) == 24, "heap blocks live in the 24-byte node pool");

// Copies the bytes even when other only borrows them, so the copy does not depend on the lender's
// memory.
ZeMemoryBlock::ZeMemoryBlock(const ZeMemoryBlock& other)
{
    if (other.m_size > 0)
    {
        m_data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(other.m_size)));
        if (!m_data)
            throw std::bad_alloc();
        std::memcpy(m_data, other.m_data, static_cast<size_t>(other.m_size));
    }
    m_size = other.m_size;
}

ZeMemoryBlock::ZeMemoryBlock(ZeMemoryBlock&& other) noexcept
    : m_data(other.m_data)
    , m_size(other.m_size)
    , m_borrowed(other.m_borrowed)
{
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_borrowed = false;
}

ZeMemoryBlock& ZeMemoryBlock::operator=(const ZeMemoryBlock& other)
{
    if (&other != this)
    {
        // Copy first so that a failed allocation leaves this block as it was.
        ZeMemoryBlock copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ZeMemoryBlock& ZeMemoryBlock::operator=(ZeMemoryBlock&& other) noexcept
{
    // Without this test a self-move would release the data it is about to take over.
    if (&other != this)
    {
        ReleaseData();
        m_data = other.m_data;
        m_size = other.m_size;
        m_borrowed = other.m_borrowed;
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_borrowed = false;
    }
    return *this;
}

ZeMemoryBlock::~ZeMemoryBlock()
{
    ReleaseData();
}

void* ZeMemoryBlock::operator new(std::size_t size)
{
    ZE_ASSERT(size == sizeof(ZeMemoryBlock) && "only whole blocks come from the 24-byte pool");
    (void)size;
    return ZeGetBlockPool24().Allocate();
}

void ZeMemoryBlock::operator delete(void* node) noexcept
{
    ZeGetBlockPool24().Free(node);
}

// Leaves size and borrowed flag stale; each caller that keeps the block in use sets them next.
void ZeMemoryBlock::ReleaseData() noexcept
{
    if (!m_borrowed)
        std::free(m_data);
    m_data = nullptr;
}

int32_t ZeMemoryBlock::Clear() noexcept
{
    ReleaseData();
    m_size = 0;
    m_borrowed = false;
    return 0;
}

void ZeMemoryBlock::Attach(void* data, int64_t size) noexcept
{
    ReleaseData();
    m_data = static_cast<uint8_t*>(data);
    m_borrowed = true;
    m_size = size;
}

void ZeMemoryBlock::Resize(int64_t n)
{
    ZE_ASSERT(!m_borrowed && "a borrowed block is not resized");
    ZE_ASSERT(n >= 0 && "negative size");
    // Zero is handled apart because realloc with size 0 does not behave the same everywhere.
    if (n <= 0)
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        return;
    }
    // The result goes into a local first: on failure realloc keeps the old block, which m_data
    // must still own. Bytes gained by growing are uninitialised.
    void* data = std::realloc(m_data, static_cast<size_t>(n));
    if (!data)
        throw std::bad_alloc();
    m_data = static_cast<uint8_t*>(data);
    m_size = n;
}

// Size decides before content, so a single byte 0xFF sorts below two zero bytes. For equal sizes
// only the sign of the result has meaning.
int32_t ZeMemoryBlock::Compare(const ZeMemoryBlock& other) const noexcept
{
    if (m_size != other.m_size)
        return m_size < other.m_size ? -1 : 1;
    if (m_size == 0)
        return 0;
    return std::memcmp(m_data, other.m_data, static_cast<size_t>(m_size));
}

// The search stops at the block's end. In the 6 bytes "abc", 0, "de", offset 0 gives 3, while
// offset 4 finds 2 characters and no terminator, 4 + 2 reaches the size, and it throws.
int64_t ZeMemoryBlock::GetStringLength(int64_t offset) const
{
    if (offset < 0 || offset >= m_size)
        throw ZeException("", "Invalid buffer GetStringLength call.", ZeErrorCode::General);
    const auto* start = reinterpret_cast<const char*>(m_data + offset);
    const int64_t length = static_cast<int64_t>(strnlen(start, static_cast<size_t>(m_size - offset)));
    if (offset + length >= m_size)
        throw ZeException("", "Not a terminated string for GetStringLength.", ZeErrorCode::General);
    return length;
}
