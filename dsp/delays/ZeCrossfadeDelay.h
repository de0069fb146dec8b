// ZeCrossfadeDelay: the integer delay line of the delay node, which changes its delay without clicks.
#pragma once

#include "core/containers/ZeArray.h"

#include <cstdint>

/// One channel's delay line in a ring whose size is a power of two, so that samples older than the
/// delay stay readable: a new delay starts a linear crossfade from the old read index to the new one
/// over the crossfade length. A change asked for during a crossfade waits until it ends.
/// A value of one processing thread. SetDelay may throw std::bad_alloc when the ring grows.
class ZeCrossfadeDelay
{
public:
    ZeCrossfadeDelay() = default;

    /// d <= 0 empties the line (memory kept; the output is then the input). True when the delay (or
    /// its target during a crossfade) changed; false for the present delay.
    bool SetDelay(int32_t d);
    /// Samples over which a change of delay fades (at least 1).
    void SetCrossfadeLength(int32_t samples) noexcept { m_crossfadeLength = samples < 1 ? 1 : samples; }
    int32_t GetCrossfadeLength() const noexcept { return m_crossfadeLength; }

    /// The plain delay, without crossfade: reads at the read index while writing at the write index.
    void Process(const float* input, float* output, int32_t count) noexcept;
    void ProcessInPlace(float* samples, int32_t count) noexcept;
    /// Runs a pending crossfade sample by sample, starts a waiting change when it ends, and hands the
    /// rest of the block to the plain delay. output may be the input.
    void ProcessWithCrossfade(const float* input, float* output, int32_t count);

    int32_t GetDelay() const noexcept { return m_currentDelay; }
    int32_t GetTargetDelay() const noexcept { return m_targetDelay; }
    int32_t GetRingSize() const noexcept { return m_ringSize; }
    int32_t GetCrossfadeRemaining() const noexcept { return m_fadeRemaining; }
    int32_t GetReadIndex() const noexcept { return m_readIndex; }
    int32_t GetWriteIndex() const noexcept { return m_writeIndex; }

private:
    void ResetState() noexcept;

    ZeAlignedArray<float> m_data;
    int32_t m_currentDelay = 0;
    int32_t m_targetDelay = 0;
    int32_t m_ringSize = 0;
    int32_t m_writeIndex = 0;
    int32_t m_readIndex = 0;
    int32_t m_newReadIndex = 0;
    double m_fadeStep = 0.0;
    int32_t m_fadeRemaining = 0;
    bool m_crossfadeMode = false;
    int32_t m_crossfadeLength = 1;
};
