// The replaced global operator new of the plug-in tests, counting while a thread is armed.
#include "tests/plugin/ZeAllocationCount.h"

#include <cstdlib>
#include <new>

thread_local bool t_countAllocations = false;
thread_local int32_t t_allocations = 0;

void* operator new(std::size_t size)
{
    if (t_countAllocations)
        ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
