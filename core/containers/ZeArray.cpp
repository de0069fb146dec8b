// Heap blocks of the arrays and their one failure.
#include "core/containers/ZeArray.h"

#include "core/ZeException.h"

#include <cstdlib>

namespace
{
constexpr size_t kAlignment = 32;

size_t RoundToAlignment(size_t bytes) noexcept
{
    return (bytes + kAlignment - 1) & ~(kAlignment - 1);
}
} // namespace

void* ze::detail::PlainReallocate(void* block, size_t bytes)
{
    void* result = std::realloc(block, bytes == 0 ? 1 : bytes);
    if (result == nullptr)
        throw std::bad_alloc();
    return result;
}

void ze::detail::PlainFree(void* block) noexcept
{
    std::free(block);
}

void* ze::detail::AlignedAllocate(size_t bytes)
{
    // aligned_alloc wants a size that is a multiple of the alignment.
    void* result = std::aligned_alloc(kAlignment, RoundToAlignment(bytes == 0 ? 1 : bytes));
    if (result == nullptr)
        throw std::bad_alloc();
    return result;
}

void* ze::detail::AlignedReallocate(void* block, size_t oldBytes, size_t newBytes)
{
    if (newBytes == 0)
    {
        AlignedFree(block);
        return nullptr;
    }
    if (block == nullptr)
        return AlignedAllocate(newBytes);
    // The C library has no aligned reallocation: a block that keeps its rounded size stays put,
    // others are copied into a fresh aligned block.
    if (RoundToAlignment(oldBytes) == RoundToAlignment(newBytes))
        return block;
    void* fresh = AlignedAllocate(newBytes);
    std::memcpy(fresh, block, oldBytes < newBytes ? oldBytes : newBytes);
    std::free(block);
    return fresh;
}

void ze::detail::AlignedFree(void* block) noexcept
{
    std::free(block);
}

void ze::detail::ThrowIndexOutOfRange()
{
    throw ZeException(ZeString(), "Index out of range.", ZeErrorCode::General);
}
