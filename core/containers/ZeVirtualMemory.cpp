// Virtual-memory buffers over the platform's page reservations.
#include "core/containers/ZeVirtualMemory.h"

#include "core/ZeException.h"
#include "platform/ZePages.h"

// Turns byte sizes into whole pages and passes only the page difference to ZePages; no size is
// stored, so each Resize relies on the caller's oldSize matching the previous newSize.
int64_t RoundUpToPageSize(int64_t n) noexcept
{
    const int64_t page = static_cast<int64_t>(ZePages::PageSize());
    // The mask works only for a power-of-two page size: with 4096, 5000 becomes 9095, then 8192.
    return (n + page - 1) & ~(page - 1);
}

void* ZeVirtualMemory::Reserve(int64_t size) noexcept
{
    if (size <= 0)
        return nullptr;
    return ZePages::Reserve(static_cast<size_t>(RoundUpToPageSize(size)));
}

void ZeVirtualMemory::Resize(void* base, int64_t oldSize, int64_t newSize)
{
    const int64_t oldPages = RoundUpToPageSize(oldSize);
    const int64_t newPages = RoundUpToPageSize(newSize);
    // Growing from 5000 to 8000 bytes stays within 8192, so no system call is needed.
    if (oldPages == newPages)
        return;
    char* bytes = static_cast<char*>(base);
    const bool ok = newPages > oldPages ? ZePages::Commit(bytes + oldPages, static_cast<size_t>(newPages - oldPages))
                                        : ZePages::Decommit(bytes + newPages, static_cast<size_t>(oldPages - newPages));
    if (!ok)
    {
        ZeString message = "Error reallocating virtual memory: ";
        message.Append(GetLastErrorText());
        throw ZeException("", message, ZeErrorCode::General);
    }
}

void ZeVirtualMemory::Release(void* base) noexcept
{
    ZePages::Release(base);
}
