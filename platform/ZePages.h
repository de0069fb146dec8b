// Pages of virtual memory: reserve address space, commit and decommit pages, release.
#pragma once

#include <cstddef>
#include <cstdint>

/// Address-space reservations whose pages are committed on demand. A reservation is named by its
/// base address alone; the layer remembers its size. Any thread; one reservation is used by one
/// thread at a time. Failures return false/null and leave errno set.
class ZePages
{
public:
    /// The system's page size in bytes.
    static size_t PageSize() noexcept;

    /// The machine's physical memory in bytes (0 when the system does not say).
    static uint64_t PhysicalMemory() noexcept;

    /// Reserves size bytes (a multiple of the page size) of inaccessible address space; null on failure.
    static void* Reserve(size_t size) noexcept;

    /// Makes the pages [address, address + size) readable and writable; new pages read as zeros.
    static bool Commit(void* address, size_t size) noexcept;

    /// Gives the pages back to the system and makes them inaccessible; the reservation stays.
    static bool Decommit(void* address, size_t size) noexcept;

    /// Asks the system to back [address, address + size) of readable, writable memory with large
    /// pages where it can, so that filling it takes fewer page faults. Only a hint: false when the
    /// system refuses it, and the memory works the same either way.
    static bool AdviseLargePages(void* address, size_t size) noexcept;

    /// Backs [address, address + size) of readable, writable memory with pages now, as writing to
    /// each would, without changing what the memory holds (another thread may write it meanwhile).
    /// Only a way to take the page faults early or elsewhere: false when the system cannot, and the
    /// pages then come when first written, as always.
    static bool Populate(void* address, size_t size) noexcept;

    /// Releases a whole reservation made by Reserve; null is ignored.
    static void Release(void* base) noexcept;

    /// Gives the pages of the heap that no allocation uses back to the system, wherever they lie
    /// in it. A heap whose big blocks were freed below smaller live ones keeps those pages
    /// otherwise: a window that builds and paints page after page grows by what each left free.
    /// Takes a fraction of a millisecond to a few; for after a large change (a page shown), never
    /// per frame. Not for the audio thread.
    static void ReturnFreeHeap() noexcept;
};
