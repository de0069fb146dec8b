// Buffers that grow and shrink in place: address space reserved once, pages committed as needed.
#pragma once

#include <cstdint>

/// Rounds n up to a whole number of the system's memory pages.
int64_t RoundUpToPageSize(int64_t n) noexcept;

/// A virtual-memory buffer is named by its base address; the caller keeps its current size.
/// Order of use: Reserve the largest size, Resize from 0 to the first size, further Resizes, then
/// Release. The base never moves, so pointers into the data stay valid. Committed pages read as
/// zeros when first committed. One buffer is used by one thread at a time.
class ZeVirtualMemory
{
public:
    /// Reserves size bytes (rounded up to whole pages) without committing any; null for a size of
    /// 0 or less or when the system refuses.
    static void* Reserve(int64_t size) noexcept;

    /// Commits or decommits whole pages between the two sizes. Throws ZeException "Error
    /// reallocating virtual memory: " with the system's text when the system refuses; the buffer
    /// keeps the pages it had.
    static void Resize(void* base, int64_t oldSize, int64_t newSize);

    /// Releases the whole reservation; null is ignored.
    static void Release(void* base) noexcept;
};
