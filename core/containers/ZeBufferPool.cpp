// Recycled 32-byte-aligned scratch buffers.
#include "core/containers/ZeBufferPool.h"

#include "core/ZeAssert.h"

#include <cstring>
#include <new>

namespace
{
// Hands out scratch memory from free lists, one per size class plus one for large buffers.
// Allocate maps the byte count to a class and pops that list's head, or builds a buffer when it is
// empty; Release pushes the buffer back on the list its current size class names. A buffer is on a
// list only while no user holds it, and its links are null otherwise. List pushes and unlinks take
// no lock themselves, so callers hold the list's lock around them.
constexpr std::align_val_t kAlignment{32};

void* AllocateBlock(int32_t size)
{
    return ::operator new(static_cast<size_t>(size), kAlignment);
}

// The bytes of every buffer of a size class: 256, 1024, 4096, 16384 or 65536.
constexpr int32_t ClassCapacity(int32_t sizeClass) noexcept
{
    return int32_t{1} << (2 * sizeClass + 8);
}

// Blocks come from the aligned operator new, so they must go back through the delete that takes
// the same alignment.
void FreeBlock(void* block) noexcept
{
    if (block)
        ::operator delete(block, kAlignment);
}
} // namespace

ZePooledBuffer::~ZePooledBuffer()
{
    FreeBlock(m_data);
}

// Allocates and copies before freeing the old block, so a throw changes nothing. Turning into a
// large buffer is one way: a 1024-byte buffer set to 2000 and back to 1024 stays large, so the
// large list can hold small or even empty buffers.
void ZePooledBuffer::SetCapacity(int32_t n)
{
    ZE_ASSERT(n >= 0 && "negative capacity");
    if (n < 0)
        n = 0;
    void* block = nullptr;
    if (n > 0)
    {
        block = AllocateBlock(n);
        if (m_data)
            std::memcpy(block, m_data, static_cast<size_t>(n < m_capacity ? n : m_capacity));
    }
    FreeBlock(m_data);
    m_data = block;
    m_capacity = n;
    // A class list hands its buffers out unchecked as holding the class size.
    if (m_sizeClass != ZeBufferPool::kLargeClass && n != ClassCapacity(m_sizeClass))
        m_sizeClass = ZeBufferPool::kLargeClass;
}

// ---------------------------------------------------------------------------------------------
// Lists

void ZeBufferPool::List::PushFront(ZePooledBuffer* buffer) noexcept
{
    buffer->m_prev = nullptr;
    buffer->m_next = head;
    if (head)
        head->m_prev = buffer;
    else
        tail = buffer;
    head = buffer;
    ++count;
}

void ZeBufferPool::List::Unlink(ZePooledBuffer* buffer) noexcept
{
    if (buffer->m_prev)
        buffer->m_prev->m_next = buffer->m_next;
    else
        head = buffer->m_next;
    if (buffer->m_next)
        buffer->m_next->m_prev = buffer->m_prev;
    else
        tail = buffer->m_prev;
    // Null links mark the buffer as unlisted, which the assertion in Release relies on.
    buffer->m_prev = nullptr;
    buffer->m_next = nullptr;
    --count;
}

void ZeBufferPool::List::FreeAll()
{
    ZeLockGuard guard(lock, true, 1);
    for (ZePooledBuffer* buffer = head; buffer;)
    {
        // The link is read first because delete destroys the buffer that holds it.
        ZePooledBuffer* next = buffer->m_next;
        delete buffer;
        buffer = next;
    }
    head = nullptr;
    tail = nullptr;
    count = 0;
}

// ---------------------------------------------------------------------------------------------
// ZeBufferPool

ZeBufferPool::~ZeBufferPool()
{
    FreeAll();
}

ZeBufferPool& ZeBufferPool::Shared() noexcept
{
    // Never destroyed: buffers may come back from static destructors that run at exit.
    static ZeBufferPool* const pool = new ZeBufferPool;
    return *pool;
}

// Examples: 256 gives p = 256, e = 8 and class 0; 257 gives p = 512, e = 9 and class 1, 1024
// bytes; 1025 gives e = 11 and class 2, 4096 bytes. Zero and negative n skip both loops and end in
// class 0. The early return for large n also keeps the shift from overflowing.
int32_t ZeBufferPool::SizeClassFor(int32_t n) noexcept
{
    if (n > 65536)
        return kLargeClass;
    // p = n below 3, else the smallest power of two >= n; the class is (log2 p - 7) / 2, truncated
    // toward zero, and 0 when negative: 256 bytes and less give 0, then one class per factor 4.
    int32_t p = 1;
    if (n < 3)
        p = n;
    else
        while (p < n)
            p <<= 1;
    int32_t e = 0;
    while (p > 1)
    {
        p >>= 1;
        ++e;
    }
    const int32_t sizeClass = (e - 7) / 2;
    return sizeClass < 0 ? 0 : sizeClass;
}

ZeBufferPool::List& ZeBufferPool::ListFor(int32_t sizeClass) noexcept
{
    // kLargeClass is -1 and must never index m_classes.
    ZE_ASSERT((sizeClass == kLargeClass || (sizeClass >= 0 && sizeClass < kClassCount)) && "bad size class");
    return sizeClass == kLargeClass ? m_large : m_classes[sizeClass];
}

const ZeBufferPool::List& ZeBufferPool::ListFor(int32_t sizeClass) const noexcept
{
    return const_cast<ZeBufferPool*>(this)->ListFor(sizeClass);
}

ZePooledBuffer* ZeBufferPool::Allocate(int32_t n)
{
    const int32_t sizeClass = SizeClassFor(n);
    if (sizeClass == kLargeClass)
        return AllocateLarge(n);

    List& list = m_classes[sizeClass];
    ZeLockGuard guard(list.lock, true, 1);
    // The head is the buffer released last. Its capacity is not checked, since SetCapacity moves
    // resized buffers out of the class.
    if (ZePooledBuffer* buffer = list.head)
    {
        list.Unlink(buffer);
        return buffer;
    }
    const int32_t capacity = ClassCapacity(sizeClass);
    auto* buffer = new ZePooledBuffer;
    buffer->m_sizeClass = sizeClass;
    buffer->m_capacity = capacity;
    try
    {
        buffer->m_data = AllocateBlock(capacity);
    }
    catch (...)
    {
        // The buffer is not yet on a list, so nothing else would free it; its data is still null,
        // which FreeBlock accepts.
        delete buffer;
        throw;
    }
    return buffer;
}

// Takes the first listed buffer that fits, not the tightest. With 70000 and 90000 bytes listed, a
// request for 100000 replaces the block of the 90000 one and leaves the other listed.
ZePooledBuffer* ZeBufferPool::AllocateLarge(int32_t n)
{
    ZeLockGuard guard(m_large.lock, true, 1);
    ZePooledBuffer* largest = nullptr;
    for (ZePooledBuffer* buffer = m_large.head; buffer; buffer = buffer->m_next)
    {
        if (buffer->m_capacity >= n)
        {
            m_large.Unlink(buffer);
            return buffer;
        }
        if (!largest || buffer->m_capacity > largest->m_capacity)
            largest = buffer;
    }
    if (largest)
    {
        // No listed buffer is big enough: grow the largest rather than keep one more block. The
        // old contents are not carried over, as buffer data is uninitialised for its user anyway.
        void* block = AllocateBlock(n);
        // By now the new block exists; had its allocation thrown, the buffer would still be listed
        // with its old block.
        m_large.Unlink(largest);
        FreeBlock(largest->m_data);
        largest->m_data = block;
        largest->m_capacity = n;
        return largest;
    }
    auto* buffer = new ZePooledBuffer;
    buffer->m_sizeClass = kLargeClass;
    buffer->m_capacity = n;
    try
    {
        buffer->m_data = AllocateBlock(n);
    }
    catch (...)
    {
        delete buffer;
        throw;
    }
    return buffer;
}

void ZeBufferPool::Release(ZePooledBuffer* buffer)
{
    if (!buffer)
        return;
    // The class is read at release time, so a buffer resized by its user goes to the large list.
    List& list = ListFor(buffer->m_sizeClass);
    ZeLockGuard guard(list.lock, true, 1);
    // A buffer alone on its list has null links too, so the comparison with the head is what
    // catches that case.
    ZE_ASSERT(!buffer->m_prev && !buffer->m_next && list.head != buffer && "buffer released twice");
    list.PushFront(buffer);
}

void ZeBufferPool::FreeAll()
{
    for (List& list : m_classes)
        list.FreeAll();
    m_large.FreeAll();
}

int32_t ZeBufferPool::GetListedCount(int32_t sizeClass) const
{
    const List& list = ListFor(sizeClass);
    ZeLockGuard guard(list.lock, true, 1);
    return list.count;
}

const ZePooledBuffer* ZeBufferPool::GetListed(int32_t sizeClass, int32_t index) const
{
    const List& list = ListFor(sizeClass);
    ZeLockGuard guard(list.lock, true, 1);
    const ZePooledBuffer* buffer = list.head;
    for (int32_t i = 0; buffer && i < index; ++i)
        buffer = buffer->m_next;
    // A negative index skips the loop and leaves buffer at the head, hence this test; an index
    // past the end has already run to null.
    return index >= 0 ? buffer : nullptr;
}
