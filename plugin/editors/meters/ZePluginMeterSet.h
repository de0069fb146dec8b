// ZePluginMeterSet: the standard meter slots of a plug-in, its meters panel while the editor shows
// it, and the gain buffers its processing fills.
#pragma once

#include "graphs/meters/ZeMeters.h"
#include "plugin/editors/meters/ZeMeterSlot.h"

#include <memory>
#include <vector>

class ZeGraphAxis;
class ZeXMLElement;

/// What a plug-in keeps for its standard meters: the slots (for the plug-in's lifetime), the meters
/// panel (built with the editor, deleted with its contents under the meter lock), the stored record
/// of the panel while no panel exists, and the per-channel gain buffers of the gain meters.
///
/// Threads: the audio thread reaches the set only under the plug-in's meter lock, taken with a try;
/// the GUI thread builds and deletes the panel under the same lock.
struct ZePluginMeterSet
{
    ZePluginMeterSet();
    ~ZePluginMeterSet();

    /// Forgets the panel's objects in every slot.
    void ForgetSlots() noexcept;
    /// The slots in creation order (the pair as one).
    std::vector<ZeMeterSlot*> Slots();

    std::unique_ptr<ZeMeters> meters;
    /// The "Meters2" record kept while no panel exists.
    std::unique_ptr<ZeXMLElement> record;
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

    /// Per channel the gains SetMeterGain copies (capacity kGainCapacity each).
    static constexpr int32_t kGainCapacity = 4096;
    std::vector<std::vector<float>> gainBuffers;
    std::vector<const float*> gainPointers;
};
