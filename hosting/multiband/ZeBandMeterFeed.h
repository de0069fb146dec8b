// ZeBandMeterFeed: the multiband plug-in's numbered band meters as its processing sees them.
#pragma once

#include <cstdint>

/// What the multiband plug-in hands its band meters: each band's input and output blocks, and the
/// gain curves and level detector signals its band plug-ins report. The editor's band meter set
/// implements it and owns the meters; the plug-in owns the set from its first meters panel on and
/// knows it only through this class, so that the model links no meter view.
///
/// Threads: every operation runs on the audio thread under the plug-in's meter lock, which the
/// plug-in only tries, and neither allocates nor waits. A band outside the set's meters is ignored.
class ZeBandMeterFeed
{
public:
    virtual ~ZeBandMeterFeed();

    /// A block of the band's input: to its peak, waveform and loudness meters.
    virtual void FeedBandInput(int32_t band, float* const* inputs, int32_t channels, int32_t n) noexcept = 0;
    /// A block of the band plug-in's output (its input while the band is bypassed): to its output meter.
    virtual void FeedBandOutput(int32_t band, float* const* outputs, int32_t channels, int32_t n) noexcept = 0;
    /// The band's gain curves (null: unity on every channel) to its gain-reduction meter.
    virtual void FeedBandGains(int32_t band, const float* const* gains, int32_t count, int32_t channels) noexcept = 0;
    /// The band's level detector signals (null: silence) to its level-detector meter.
    virtual void FeedBandLevels(int32_t band, const float* const* levels, int32_t count, int32_t channels) noexcept = 0;
};
