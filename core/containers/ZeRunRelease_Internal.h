// ZeRunRelease: counts given back to their blocks a run at a time.
#pragma once

#include <cstdint>

namespace ze::detail
{
/// Gathers counts that die one after another, block by block, so that consecutive ones of one
/// block are given back with one call (Release(block, count)) instead of one each: when one of
/// another block comes, at Flush, or when the batch ends. Used by one thread; the blocks may be
/// any's.
template <class Block, void (*Release)(Block*, int32_t) noexcept> class RunRelease
{
public:
    RunRelease() noexcept = default;
    ~RunRelease() { Flush(); }
    RunRelease(const RunRelease&) = delete;
    RunRelease& operator=(const RunRelease&) = delete;

    /// Takes over one count of block.
    void Add(Block* block) noexcept
    {
        if (block != m_block)
        {
            Flush();
            m_block = block;
        }
        ++m_count;
    }

    /// Gives back the counts gathered so far.
    void Flush() noexcept
    {
        if (m_count != 0)
        {
            Release(m_block, m_count);
            m_count = 0;
        }
        m_block = nullptr;
    }

private:
    Block* m_block = nullptr;
    int32_t m_count = 0;
};
} // namespace ze::detail
