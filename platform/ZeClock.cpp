// Monotonic clock over clock_gettime.
#include "platform/ZeClock.h"

#include <time.h>

uint64_t ZeClock::MonotonicMilliseconds() noexcept
{
    return MonotonicMicroseconds() / 1000;
}

uint64_t ZeClock::MonotonicMicroseconds() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

uint64_t ZeClock::CoarseMilliseconds() noexcept
{
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0)
        return MonotonicMilliseconds();
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}
