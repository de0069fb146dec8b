// Monotonic time for timers, time-outs and start-up measurements.
#pragma once

#include <cstdint>

/// The monotonic clock. Any thread.
class ZeClock
{
public:
    /// Milliseconds since an unspecified fixed point; never goes back.
    static uint64_t MonotonicMilliseconds() noexcept;

    /// Microseconds on the same clock.
    static uint64_t MonotonicMicroseconds() noexcept;
};
