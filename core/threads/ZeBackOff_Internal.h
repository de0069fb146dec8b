// The back-off of waits that poll: tests, processor pauses, yields, then short sleeps.
#pragma once

#include "platform/ZeProcess.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ze::detail
{
inline void Pause(int times) noexcept
{
    for (int i = 0; i < times; ++i)
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

// A waiter re-tests its condition in phases that grow from plain tests to processor pauses to
// giving up the time slice, since what it waits for (a lock holder leaving, a task ending) usually
// happens within microseconds.
// The phases alone would let a waiter burn a whole core for as long as the holder keeps the
// lock, and on a machine with two cores a yield often returns at once with nothing else ready.
// So, after a bounded number of full rounds, the waiter sleeps between rounds instead, from
// 50 microseconds doubling up to 1 millisecond. spinOnly keeps its busy-wait meaning for those
// first rounds only.
constexpr int kYieldRounds = 16;
constexpr int kSpinOnlyRounds = 16;
constexpr int kFirstSleepMicroseconds = 50;
constexpr int kLongestSleepMicroseconds = 1000;

/// One round of back-off; true as soon as test() passes. round counts the rounds of this wait.
template <class Test> bool BackOff(Test&& test, bool spinOnly, int& round)
{
    for (int i = 0; i < 64; ++i)
        if (test())
            return true;
    for (int i = 0; i < 256; ++i)
    {
        Pause(1);
        if (test())
            return true;
    }
    for (int i = 0; i < 256; ++i)
    {
        Pause(4);
        if (test())
            return true;
    }
    const int done = round++;
    if (spinOnly && done < kSpinOnlyRounds)
    {
        for (int i = 0; i < 256; ++i)
        {
            Pause(16);
            if (test())
                return true;
        }
        return false;
    }
    const int limit = spinOnly ? kSpinOnlyRounds : kYieldRounds;
    if (done < limit)
    {
        ZeProcess::YieldThread();
        return false;
    }
    const int doublings = std::min(done - limit, 5);
    const int microseconds = std::min(kFirstSleepMicroseconds << doublings, kLongestSleepMicroseconds);
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    return false;
}
} // namespace ze::detail
