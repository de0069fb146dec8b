// ZeMemoryBlock, the framework's owned-or-borrowed byte block.
#pragma once

#include <cstddef>
#include <cstdint>

/// A data pointer, a 64-bit size and a borrowed flag. An owned block frees its bytes (heap
/// memory) when cleared, reassigned or destroyed; a borrowed block (Attach) only forgets them, as
/// they belong to somebody else. A copy always owns its own bytes. Empty is null, 0, owned.
/// Blocks created with new take their 24 bytes from the process-wide 24-byte node pool.
/// Takes no lock: a block belongs to one thread at a time. Throws std::bad_alloc when the heap is
/// exhausted; GetStringLength throws ZeException.
class ZeMemoryBlock
{
public:
    ZeMemoryBlock() noexcept = default;
    ZeMemoryBlock(const ZeMemoryBlock& other);
    ZeMemoryBlock(ZeMemoryBlock&& other) noexcept;
    ZeMemoryBlock& operator=(const ZeMemoryBlock& other);
    ZeMemoryBlock& operator=(ZeMemoryBlock&& other) noexcept;
    ~ZeMemoryBlock();

    static void* operator new(std::size_t size);
    static void operator delete(void* node) noexcept;

    uint8_t* GetData() const noexcept { return m_data; }
    int64_t GetSize() const noexcept { return m_size; }
    bool IsBorrowed() const noexcept { return m_borrowed; }

    /// Frees owned data, forgets borrowed data; the block is empty afterwards. Returns 0.
    int32_t Clear() noexcept;

    /// Releases the own data, then refers to size bytes at data that belong to the caller.
    void Attach(void* data, int64_t size) noexcept;

    /// Reallocates owned data to n bytes, keeping the contents up to the smaller size. Owned
    /// blocks only: a borrowed block must be cleared, copied or detached first.
    void Resize(int64_t n);

    /// Shorter blocks order first (-1 / 1); equal sizes: 0 when both are empty, else the byte
    /// comparison of the data (memcmp's result).
    int32_t Compare(const ZeMemoryBlock& other) const noexcept;

    /// Length of the zero-terminated 8-bit text at offset, searched within the block. Throws
    /// ZeException "Invalid buffer GetStringLength call." for an offset outside 0..size-1 and
    /// "Not a terminated string for GetStringLength." when no zero byte follows inside the block.
    int64_t GetStringLength(int64_t offset) const;

private:
    void ReleaseData() noexcept;

    uint8_t* m_data = nullptr;
    int64_t m_size = 0;
    bool m_borrowed = false;
};
