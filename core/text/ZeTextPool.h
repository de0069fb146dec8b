// ZeTextPool: shared blocks that hold the characters of many 8-bit texts, filled one text after another.
#pragma once

#include "core/containers/ZeRunRelease_Internal.h"

#include <atomic>
#include <cstdint>

namespace ze::detail
{
/// A pool block: the count of its references (every text placed in it, their copies, and the
/// reserve its filler holds), its room, then the characters of the texts, each with its zero.
struct TextPoolBlock
{
    std::atomic<int32_t> references;
    int32_t size;

    char* Characters() noexcept { return reinterpret_cast<char*>(this + 1); }
};

/// Gives back count references of the block (1 to all it has); the last one frees it. Any thread
/// may call it.
void ReleaseTextPoolBlock(TextPoolBlock* block, int32_t count = 1) noexcept;
} // namespace ze::detail

/// Gathers the references of pooled texts that die one after another (a subtree's destruction),
/// so that consecutive texts of one block are given back with one atomic subtract instead of one
/// each: when a text of another block comes, at Flush, or when the batch ends. The references it
/// holds keep their block alive until then. Thread: used by one thread; the blocks may be any's.
class ZeTextPoolRelease final
    : public ze::detail::RunRelease<ze::detail::TextPoolBlock, &ze::detail::ReleaseTextPoolBlock>
{
};

/// Places the 8-bit texts that tree readers build in shared blocks, one after another, so that a
/// text longer than a variant's inline room costs neither a heap block of its own nor a free.
/// A block (16 KB, then 32 KB, then 64 KB) stays alive while any text in it lives; the filler
/// holds a reserve of the block's references taken with one atomic add, hands them out with a
/// plain decrement, and gives the rest back when it lets go of the block. When every text of the
/// block it fills has died, it starts again at the block's beginning instead of making a new one.
/// Thread: a filler belongs to one thread (ForThread gives each thread its own, which lets go of
/// its block when the thread ends); the texts it placed may live and die on any thread.
/// Throws std::bad_alloc when the heap is exhausted.
class ZeTextPool
{
public:
    static constexpr int32_t kFirstBlock = 16384;
    static constexpr int32_t kLargestBlock = 65536;
    /// The longest text placed in a block (a quarter of the first block with its zero); longer
    /// texts keep a heap block of their own.
    static constexpr int32_t kLongestPooled = kFirstBlock / 4 - 1;

    ZeTextPool() noexcept = default;
    ~ZeTextPool() { LetGo(); }
    ZeTextPool(const ZeTextPool&) = delete;
    ZeTextPool& operator=(const ZeTextPool&) = delete;

    /// The calling thread's filler, kept from load to load.
    static ZeTextPool& ForThread() noexcept;
    /// The calling thread's filler for the texts of a new load, Restart first.
    static ZeTextPool& ForLoad() noexcept
    {
        ZeTextPool& pool = ForThread();
        pool.Restart();
        return pool;
    }

    /// Room for length characters and their zero (length 0 to kLongestPooled); block receives the
    /// block they lie in, with one reference of it that the caller now owns.
    char* Place(int32_t length, ze::detail::TextPoolBlock*& block)
    {
        const int32_t need = length + 1;
        if (m_left < need)
            Refill(need);
        return PlaceFitting(length, block);
    }

    /// True when length characters and their zero fit the current block: Place then takes them
    /// from it without making a block. For a caller whose quick path must not call out.
    bool Fits(int32_t length) const noexcept { return m_left > length; }
    /// Place for a length that Fits accepted.
    char* PlaceFitting(int32_t length, ze::detail::TextPoolBlock*& block) noexcept
    {
        const int32_t need = length + 1;
        block = m_block;
        --m_reserve;
        char* const out = m_next;
        m_next += need;
        m_left -= need;
        return out;
    }

    /// Gives back the reserve of the current block; its texts keep it alive as long as they live.
    void LetGo() noexcept;

    /// When every text placed in the current block has died, the next ones start again at its
    /// beginning, whose bytes a reader that loads tree after tree still has in its cache, instead
    /// of after the dead ones. What a reader calls before it places the texts of a load.
    void Restart() noexcept { TryRestart(1); }

private:
    void Refill(int32_t need);
    /// Restarts the current block when no text in it lives and it has room for need bytes.
    bool TryRestart(int32_t need) noexcept;

    ze::detail::TextPoolBlock* m_block = nullptr;
    char* m_next = nullptr;
    int32_t m_left = 0;
    int32_t m_reserve = 0; ///< references of m_block taken but not yet handed out
    int32_t m_nextSize = kFirstBlock;
};
