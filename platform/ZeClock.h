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

    /// Milliseconds on the same clock, read from the kernel's last tick (a few milliseconds
    /// behind at most) without touching the hardware timer: cheap enough for every audio block.
    static uint64_t CoarseMilliseconds() noexcept;
};
