// Helpers that the files of ZeAudioPlugin share: silence tests, buffer copies, the pass-through
// delay lines and the block road's constants.
#pragma once

#include "dsp/delays/ZeLatencyDelay.h"
#include "kernels/ZeMeasureKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ze::detail
{
inline constexpr int32_t kAsleep = -100000000;
inline constexpr double kLimiterCeiling = 0.9942600727081299;
inline constexpr float kSilence = 1e-8f;
/// The tick of the coarse clock behind the last processing time (the kernel's 250 Hz tick; a finer
/// tick only makes the kept time lag by less than this).
inline constexpr double kClockTickSeconds = 0.004;

inline bool IsSilent(const float* samples, int32_t n) noexcept
{
    // The search kernel stops at the first sample that is not silent.
    return samples == nullptr || !hasMagnitudeAtLeastFloat(samples, n, kSilence);
}

inline void ZeroBuffer(float* samples, int32_t n) noexcept
{
    if (samples != nullptr)
        std::memset(samples, 0, sizeof(float) * static_cast<size_t>(n));
}

inline void CopyBuffer(const float* from, float* to, int32_t n) noexcept
{
    if (from != nullptr && to != nullptr && from != to)
        std::memmove(to, from, sizeof(float) * static_cast<size_t>(n));
}

/// Passes a channel through a delay line: in place, a plain copy for delay 0, else delayed.
inline void PassThrough(ZeLatencyDelay& line, const float* from, float* to, int32_t n) noexcept
{
    if (to == nullptr)
        return;
    if (from == nullptr)
    {
        ZeroBuffer(to, n);
        return;
    }
    line.Process(from, to, n);
}

/// Sets the delays of a family of lines to count lines of the given delay (changed lines cleared).
inline void SizeLines(std::vector<ZeLatencyDelay>& lines, int32_t count, int32_t delay)
{
    lines.resize(static_cast<size_t>(std::max(0, count)));
    for (ZeLatencyDelay& line : lines)
        line.SetDelay(delay);
}
} // namespace ze::detail
