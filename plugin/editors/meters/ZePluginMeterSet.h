// ZePluginMeterSet: the standard meter slots of a plug-in, its meters panel while the editor shows
// it, and the gain buffers its processing fills.
#pragma once

#include "graphs/meters/ZeMeters.h"
#include "plugin/editors/meters/ZeMeterSlot.h"
#include "plugin/meters/ZeMeterFeed.h"

#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeGraphAxis;
class ZeXMLElement;

/// A plug-in's standard meters: the slots (for the plug-in's lifetime), the meters panel (built
/// with the editor, deleted with its contents under the meter lock) and the per-channel gain buffers
/// of the gain meters. The plug-in owns it (ZeAudioPlugin::m_meterSet, made by the editor's
/// EnsureMeterSet) and feeds it through ZeMeterFeed; the panel's record while no panel exists is
/// the plug-in's (m_metersRecord).
///
/// Threads: the audio thread reaches the set under the plug-in's meter lock, taken with a try, but
/// for SetGains, which takes none: the gain buffers are made with the set and never made anew. The
/// GUI thread builds and deletes the panel under the same lock.
struct ZePluginMeterSet : ZeMeterFeed
{
    /// Makes the gain buffers of gainChannels channels (at least one), at unity.
    explicit ZePluginMeterSet(int32_t gainChannels);
    ~ZePluginMeterSet() override;

    /// The plug-in's set; null before its first meters panel.
    static ZePluginMeterSet* Of(const ZeAudioPlugin& plugin) noexcept;

    /// Forgets the panel's objects in every slot.
    void ForgetSlots() noexcept;
    /// The slots in creation order (the pair as one).
    std::vector<ZeMeterSlot*> Slots();

    bool IsMeasuring() const noexcept override { return meters != nullptr; }
    void FeedInput(float* const* inputs, float* const* sideChain, int32_t count, int32_t channels) noexcept override;
    void FeedOutput(float* const* outputs, int32_t count, int32_t channels, uint32_t kinds) noexcept override;
    void FeedGains(int32_t count, int32_t channels) noexcept override;
    const float* const* GetGains(int32_t count, int32_t& channels) const noexcept override;
    void FeedOutputAnalysis(float* const* outputs, int32_t count, int32_t channels) noexcept override;
    void FeedOutputLevels(float* const* outputs, int32_t count, int32_t channels) noexcept override;
    bool SetGains(const float* const* gains, int32_t count, int32_t channels) noexcept override;
    void MergeGains(const float* const* gains, int32_t count, int32_t channels, float wet,
                    bool first) noexcept override;
    void FeedLevelDetector(const float* const* levels, int32_t count, int32_t channels) noexcept override;
    bool StorePanel(ZeStoreContext& context) override;
    /// Takes up a set-up's history request (SetupHistory) first, then the panel's update.
    void UpdateDisplays() override;
    /// Remembers the channels and rate for the next periodic update.
    void SetupHistory(int32_t channels, double sampleRate) noexcept override;
    void DestroyPanel(std::unique_ptr<ZeXMLElement>& record) override;

    std::unique_ptr<ZeMeters> meters;
    /// A set-up's history request, written and read under the meter lock.
    bool historyPending = false;
    int32_t historyChannels = 0;
    double historyRate = 0.0;
    /// The axes of the scale panels of the built panel.
    std::vector<std::unique_ptr<ZeGraphAxis>> axes;

    ZeMeterSlot input{ZeMeterKind::Peak, "In", "Input"};
    ZeMeterSlot inputWaveform{ZeMeterKind::Waveform, "Input waveform"};
    ZeMeterSlot sideChain{ZeMeterKind::Peak, "Side", "Side-chain"};
    ZeMeterSlot sideChainWaveform{ZeMeterKind::Waveform, "Side-chain waveform"};
    ZeMeterSlot output{ZeMeterKind::Peak, "Out", "Output"};
    ZeMeterSlot outputWaveform{ZeMeterKind::Waveform, "Output waveform"};
    ZeMeterSlot truePeak{ZeMeterKind::TruePeak, "True", "True peak"};
    ZeMeterPairSlot stereo;
    ZeMeterSlot width{ZeMeterKind::Width, "Width", "Output width"};
    ZeMeterSlot loudness{ZeMeterKind::Loudness, "LU", "Output loudness"};
    ZeMeterSlot loudnessRange{ZeMeterKind::LoudnessRange, "LU-R", "Output loudness range"};
    ZeMeterSlot plr{ZeMeterKind::PLR, "PLR", "Output PLR"};
    ZeMeterSlot gainReduction{ZeMeterKind::GainReduction, "R", "Gain reduction"};
    ZeMeterSlot gain{ZeMeterKind::Gain, "G", "Gain"};
    ZeMeterSlot saturation{ZeMeterKind::Saturation, "S", "Saturation"};
    ZeMeterSlot levelDetector{ZeMeterKind::LevelDetector, "Level detector "};
    ZeMeterSlot crest{ZeMeterKind::Crest, "Crest", "Output crest"};

    /// Per channel the gains SetMeterGain copies (capacity kGainCapacity each), for the set's life.
    static constexpr int32_t kGainCapacity = 4096;
    std::vector<std::vector<float>> gainBuffers;
    std::vector<const float*> gainPointers;
};
