// ZeMemoryStream: a stream over one block of memory, grown while written or lent by its owner.
#pragma once

#include "core/containers/ZeMemoryBlock.h"
#include "core/streams/ZeStream.h"

#include <cstdint>
#include <memory>

/// The framework's general in-memory buffer: trees and images are written into it, element
/// buffers, resources and clipboard data are read from it.
///
/// The block is either owned (the stream allocated it while writing; it grows to the next power
/// of two, the first allocation being exact) or borrowed (AttachBuffer/AttachData: somebody
/// else's memory, never freed, resized or written beyond its length; a write that needs more room
/// first copies it into an owned block). Size counts the valid bytes (0..capacity), position is
/// the offset of the next read or write (0..size).
///
/// Overrides Write, Read, ReadLineRaw (ends lines at line feeds only; zero bytes are stored),
/// Seek (clamped to 0..size), GetPosition, Flush (nothing), IsEndOfStream and GetSize; the
/// base's refusals stand for GetSubStream and Truncate.
/// Throws ZeException for negative counts (code 0), an invalid seek origin (code 2) and sizes
/// that cannot be held in memory (code 0); a failed call leaves the stream unchanged.
/// Thread: one thread at a time.
class ZeMemoryStream : public ZeStream
{
public:
    ZeMemoryStream() noexcept = default;
    /// An owned copy of the other's whole capacity, with its size and position.
    ZeMemoryStream(const ZeMemoryStream& other);
    /// Takes over the other's block (borrowed or not), size and position; the other is empty.
    ZeMemoryStream(ZeMemoryStream&& other) noexcept;
    ZeMemoryStream& operator=(const ZeMemoryStream& other);
    ZeMemoryStream& operator=(ZeMemoryStream&& other) noexcept;
    ~ZeMemoryStream() override;

    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    /// Stores bytes up to a line feed (consumed), skipping carriage returns; zero bytes are stored.
    ZeLineResult ReadLineRaw(char* buffer, int64_t capacity) override;
    void Seek(int64_t offset, ZeSeekOrigin origin) override;
    int64_t GetPosition() override { return m_position; }
    void Flush() override {}
    bool IsEndOfStream() override { return m_position >= m_size; }
    int64_t GetSize() override { return m_size; }

    /// Drops the current block, then borrows size bytes at data: capacity = size, position 0.
    void AttachBuffer(void* data, int64_t size);
    /// AttachBuffer with the block's pointer and size (the block keeps its bytes).
    void AttachData(const ZeMemoryBlock& block) { AttachBuffer(block.GetData(), block.GetSize()); }
    /// Frees an owned block or forgets a borrowed one; capacity, size and position become 0.
    void Clear() noexcept;
    /// Moves the block into target and empties the stream. An owned block is first shrunk to the
    /// size; a borrowed one is handed over still borrowed, with the size as its length.
    void DetachBlock(ZeMemoryBlock& target);
    /// DetachBlock into a new block from the 24-byte block pool; the caller owns it.
    std::unique_ptr<ZeMemoryBlock> DetachToNewBlock();
    /// The target becomes an owned copy of the size bytes; the stream is unchanged.
    void CopyToBlock(ZeMemoryBlock& target) const;
    /// Makes room for n bytes (never shrinks) and cuts size and position down to n.
    void SetCapacity(int64_t n);
    /// Makes room for n bytes, sets the size to n and cuts the position down to n.
    void SetSize(int64_t n);
    /// Size 0 drops the block; otherwise an owned block is reallocated to exactly the size.
    void Compact();
    /// Equal sizes and equal bytes.
    bool Equals(const ZeMemoryStream& other) const noexcept;
    /// Overwrites every valid byte with bits 16 to 23 of successive states of ZeGlobalRandom.
    void FillRandom() noexcept;

    /// The first byte of the block (null when there is none); valid until the next growth.
    uint8_t* GetData() const noexcept { return m_block.GetData(); }
    int64_t GetCapacity() const noexcept { return m_block.GetSize(); }
    bool IsBorrowed() const noexcept { return m_block.IsBorrowed(); }

    /// The capacity that the growth rule gives for n bytes on a capacity of c, when c < n: n for
    /// a stream without a block (c = 0), else the larger of c and the next power of two at or
    /// above n (n <= 2 taken as it is). Throws ZeException when no such capacity can exist.
    static int64_t GrownCapacity(int64_t c, int64_t n);

private:
    /// Makes the capacity at least n (growth rule); copies a borrowed block that must grow.
    void Reserve(int64_t n);

    ZeMemoryBlock m_block;
    int64_t m_size = 0;
    int64_t m_position = 0;
};
