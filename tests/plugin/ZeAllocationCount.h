// The allocation counter of the plug-in tests: the audio thread never allocates, so a test arms
// the counter around a block and expects 0.
#pragma once

#include <cstdint>

/// While a thread has armed the counter, every plain operator new it makes is counted (the others
/// of the program go straight to malloc as usual). The replaced operator new lives in
/// ZeAllocationCount.cpp, once for the whole test program.
extern thread_local bool t_countAllocations;
extern thread_local int32_t t_allocations;

struct ZeAllocationCount
{
    ZeAllocationCount() { t_allocations = 0, t_countAllocations = true; }
    ~ZeAllocationCount() { t_countAllocations = false; }
    int32_t Count() const noexcept { return t_allocations; }
};
