// The allocation counter of the plug-in tests: while a thread has armed it, every plain operator new
// that thread makes is counted (the replaced operator new lives in ZeAudioPluginBaseTest.cpp).
#pragma once

#include <cstdint>

extern thread_local bool g_countAllocations;
extern thread_local int32_t g_allocations;

/// Arms the counter for its scope.
struct ZeAllocationCount
{
    ZeAllocationCount() { g_allocations = 0, g_countAllocations = true; }
    ~ZeAllocationCount() { g_countAllocations = false; }
    int32_t Count() const noexcept { return g_allocations; }
};
