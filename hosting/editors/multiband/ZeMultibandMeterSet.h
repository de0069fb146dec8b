// ZeMultibandMeterSet: the multiband plug-in's numbered band meters in its meters panel.
#pragma once

#include "hosting/multiband/ZeAudioPluginMB.h"

#include <memory>

class ZeMeterSlot;
class ZePluginMeterSet;

/// The band meters of a ZeAudioPluginMB: a peak meter of each band's input in the group "Bands" of
/// the meters panel (with BandMetersInputOutput a two-source meter of its input and output peaks
/// in one bar instead, ZeDualSourceMeterSlot; with BandMetersGainReduction one of its peak and its
/// gain change, and its level-detector meter), its waveform and, while the plug-in meters
/// loudness, its loudness; those of bands not in use hidden. Made by the plug-in's editor with its
/// first meters panel and owned by the plug-in from then on; its slots live as long as the set and
/// forget each panel before it goes. GUI thread, but for the feed (ZeBandMeterFeed).
class ZeMultibandMeterSet : public ZeBandMeterFeed
{
public:
    explicit ZeMultibandMeterSet(ZeAudioPluginMB& plugin) noexcept;
    ~ZeMultibandMeterSet() override;

    /// The plug-in's band meter set, null before its first meters panel.
    static ZeMultibandMeterSet* Of(const ZeAudioPluginMB& plugin) noexcept
    {
        return static_cast<ZeMultibandMeterSet*>(plugin.GetBandMeterFeed());
    }

    /// Builds the band meters into the standard set's panel (none with fixed bands); the caller
    /// holds the meter lock, so the slots forget the old panel's objects before the new ones exist.
    void CreateMeters(ZePluginMeterSet& standard);
    /// The standard side-chain and waveform meters show the current level, not the held maximum:
    /// the band meters carry the maxima.
    static void AdjustBaseMeters(ZePluginMeterSet& standard) noexcept;
    /// Shows the meters of the bands in use and hides the others; the panel lays its meters out
    /// again when that or the band count changed anything, and (with reset, or while the editor
    /// shows) measures the "Bands" group again; with reset, and while an editor exists, the meters
    /// start afresh.
    void ShowBandMeters(bool reset = false);
    /// Every slot forgets its panel's objects (under the meter lock, before the panel goes).
    void ForgetBandMeters() noexcept;

    /// The band's meters (null without meters panel, before it was built, or for a kind the
    /// plug-in does not show): input peak (none with the gain-reduction and input/output kinds,
    /// whose two-source meters hold it), output (two-source), waveform, loudness, gain reduction
    /// (two-source) and level detector.
    ZeMeterSlot* GetBandMeter(int32_t band) const noexcept;
    ZeMeterSlot* GetBandOutputMeter(int32_t band) const noexcept;
    ZeMeterSlot* GetBandWaveformMeter(int32_t band) const noexcept;
    ZeMeterSlot* GetBandLoudnessMeter(int32_t band) const noexcept;
    ZeMeterSlot* GetBandGainMeter(int32_t band) const noexcept;
    ZeMeterSlot* GetBandLevelDetectorMeter(int32_t band) const noexcept;

    void FeedBandInput(int32_t band, float* const* inputs, int32_t channels, int32_t n) noexcept override;
    void FeedBandOutput(int32_t band, float* const* outputs, int32_t channels, int32_t n) noexcept override;
    void FeedBandGains(int32_t band, const float* const* gains, int32_t count, int32_t channels) noexcept override;
    void FeedBandLevels(int32_t band, const float* const* levels, int32_t count, int32_t channels) noexcept override;

private:
    static constexpr int32_t kMaxBands = ZeAudioPluginMB::kMaxBands;
    using Slot = std::unique_ptr<ZeMeterSlot>;

    ZeAudioPluginMB& m_plugin;
    Slot m_bandMeters[kMaxBands];
    Slot m_bandOutputMeters[kMaxBands];
    Slot m_bandWaveformMeters[kMaxBands];
    Slot m_bandLoudnessMeters[kMaxBands];
    Slot m_bandGainMeters[kMaxBands];
    Slot m_bandLevelDetectorMeters[kMaxBands];
    /// The band count the meters were last shown for (-1: never).
    int32_t m_shownBandCount = -1;
};
