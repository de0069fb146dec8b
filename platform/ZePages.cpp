// Virtual-memory pages over mmap, mprotect and madvise.
#include "platform/ZePages.h"

#include <malloc.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Sizes of the live reservations, so that Release needs only the base address.
std::mutex s_mutex;
std::map<void*, size_t>& Reservations()
{
    // Built on first use. Callers hold s_mutex while they use the map.
    static std::map<void*, size_t> reservations;
    return reservations;
}
} // namespace

size_t ZePages::PageSize() noexcept
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

uint64_t ZePages::PhysicalMemory() noexcept
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    // sysconf answers -1 when it cannot tell, which becomes 0. For example, 4194304 pages of 4096
    // bytes give 16 GiB.
    return pages > 0 ? static_cast<uint64_t>(pages) * PageSize() : 0;
}

void ZePages::ReturnFreeHeap() noexcept
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void* ZePages::Reserve(size_t size) noexcept
{
    // Only address space is taken: PROT_NONE makes any access fault until Commit opens the pages.
    void* base = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    try
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        Reservations()[base] = size;
    }
    catch (...)
    {
        // Adding the map entry can throw when memory runs out. The mapping is undone then, since
        // Release could not find its size.
        munmap(base, size);
        return nullptr;
    }
    return base;
}

bool ZePages::Commit(void* address, size_t size) noexcept
{
    // The address must lie on a page boundary, and a size that ends inside a page affects that
    // whole page.
    return mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
}

bool ZePages::Decommit(void* address, size_t size) noexcept
{
    // Dropping the pages first makes them read as zeros when they are committed again.
    return madvise(address, size, MADV_DONTNEED) == 0 && mprotect(address, size, PROT_NONE) == 0;
}

void ZePages::Release(void* base) noexcept
{
    if (!base)
        return;
    size_t size = 0;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        auto it = Reservations().find(base);
        // An address that is not a recorded base, including one already released, is ignored.
        if (it == Reservations().end())
            return;
        size = it->second;
        // The entry goes before the unmapping: afterwards another thread's Reserve could receive
        // the same base, and a late erase would remove its record.
        Reservations().erase(it);
    }
    munmap(base, size);
}

bool ZePages::AdviseLargePages(void* address, size_t size) noexcept
{
#ifdef MADV_HUGEPAGE
    return madvise(address, size, MADV_HUGEPAGE) == 0;
#else
    (void)address;
    (void)size;
    return false;
#endif
}

bool ZePages::Populate(void* address, size_t size) noexcept
{
#ifdef MADV_POPULATE_WRITE
    // Linux 5.14 and later; older systems refuse it.
    return madvise(address, size, MADV_POPULATE_WRITE) == 0;
#else
    (void)address;
    (void)size;
    return false;
#endif
}
