// ZeDualInputProcessor: combines a modulator and a carrier signal in one of eight ways and mixes the
// result back into the carrier.
#pragma once

#include "dsp/filters/ZeBiquad.h"

#include <cstdint>
#include <vector>

/// Combines a modulator a with a carrier b per channel: 0 plain mixing, 1 and 2 delays of b steered
/// by a, 3 ring modulation, 4 single-sideband product, 5 maximum, 6 sliding correlation of |a| and b,
/// 7 a delay of a set by the zero crossings of both. The wet signal is mixed into b: mix 0 leaves b,
/// 1 adds the wet signal, 2 replaces b by it, negative values subtract it; mix and depth may ramp.
///
/// One thread at a time; Setup allocates (std::bad_alloc), Process allocates nothing once set up.
class ZeDualInputProcessor
{
public:
    bool highQuality = false;
    int32_t channels = 0;
    double value = 0.0;
    int32_t maxDelay = 0;
    int32_t type = 0;

    /// Stores the settings and prepares the type's per-channel state.
    void Setup(int32_t channelCount, double setupValue, int32_t newType, int32_t newMaxDelay, bool quality);
    /// Processes n samples: a is the modulator (types 1 and 2 clamp it in place), b the carrier and
    /// output. mix and depth advance by their steps per sample when their ramp flag is set.
    void Process(float* const* a, float* const* b, int32_t n, double mix, double mixStep, bool mixRamp, double depth,
                 double depthStep, bool depthRamp);
    /// Mixes wet into destination[c] + offset for every channel.
    void Mix(const float* const* wet, float* const* destination, int32_t n, int32_t offset, double mix, double mixStep,
             bool mixRamp) const noexcept;

private:
    struct DelayRecord
    {
        std::vector<float> ring;
        int32_t mask = 0;
        int32_t position = 0;
        int32_t taps = 0;
        int32_t offset = 0;
    };
    struct Window
    {
        std::vector<float> values;
        int32_t position = 0;
    };
    struct ChannelState
    {
        DelayRecord delay;
        ZeBiquadSectionState allPass[2][8];
        Window magnitudes;
        Window carrier;
        int32_t windowLength = 1;
        float previousA = 0.0f;
        float previousB = 0.0f;
        double zeroCrossingDelay = 0.0;
        double counter = 0.0;
    };

    void ProcessChunk(ChannelState& s, float* a, const float* b, float* wet, int32_t n, double depth, double depthStep,
                      bool depthRamp) noexcept;
    float ReadDelay(const DelayRecord& d, double delay) const noexcept;

    std::vector<ChannelState> m_states;
    ZeBiquad m_network[8];
    std::vector<float> m_scratch;
    std::vector<float*> m_wet;
};
