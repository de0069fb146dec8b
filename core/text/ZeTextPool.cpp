// ZeTextPool: shared blocks that hold the characters of many 8-bit texts, filled one text after another.
#include "core/text/ZeTextPool.h"

#include <cstdlib>
#include <new>

void ze::detail::ReleaseTextPoolBlock(TextPoolBlock* block, int32_t count) noexcept
{
    if (block->references.fetch_sub(count, std::memory_order_acq_rel) == count)
    {
        block->~TextPoolBlock();
        std::free(block);
    }
}

ZeTextPool& ZeTextPool::ForThread() noexcept
{
    thread_local ZeTextPool t_pool;
    return t_pool;
}

void ZeTextPool::LetGo() noexcept
{
    if (m_block == nullptr)
        return;
    ze::detail::TextPoolBlock* const block = m_block;
    const int32_t reserve = m_reserve;
    m_block = nullptr;
    m_next = nullptr;
    m_left = 0;
    m_reserve = 0;
    if (reserve != 0)
        ze::detail::ReleaseTextPoolBlock(block, reserve);
}

bool ZeTextPool::TryRestart(int32_t need) noexcept
{
    // Only the reserve left: every text placed here has died (their releases, on whatever
    // thread, happen before this load sees the count), so the room is free again.
    if (m_block == nullptr || m_block->references.load(std::memory_order_acquire) != m_reserve || m_block->size < need)
        return false;
    // The filler is now the block's only holder: its reserve is made whole again, one reference
    // per byte, or texts placed over many rounds would outnumber it.
    m_block->references.store(m_block->size, std::memory_order_relaxed);
    m_reserve = m_block->size;
    m_next = m_block->Characters();
    m_left = m_block->size;
    return true;
}

void ZeTextPool::Refill(int32_t need)
{
    if (TryRestart(need))
        return;
    LetGo();
    const int32_t size = m_nextSize;
    void* memory = std::malloc(sizeof(ze::detail::TextPoolBlock) + static_cast<size_t>(size));
    if (memory == nullptr)
        throw std::bad_alloc();
    auto* block = new (memory) ze::detail::TextPoolBlock;
    // Every text takes at least one byte of room, so a reserve of one reference per byte never
    // runs out, and it is taken at once instead of one atomic add per text.
    block->references.store(size, std::memory_order_relaxed);
    block->size = size;
    m_block = block;
    m_reserve = size;
    m_next = block->Characters();
    m_left = size;
    if (m_nextSize < kLargestBlock)
        m_nextSize *= 2;
}
