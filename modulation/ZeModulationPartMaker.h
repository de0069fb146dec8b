// ZeModulationPartMaker: the modulation library's maker of a plug-in's modulation parts (the
// modulator bank, the multiparameters, the MIDI controllers, the arpeggiator, the parameter lock)
// and of the plug-in base's steps that work over them.
#pragma once

#include "plugin/core/ZePluginPart.h"

/// The plug-in base's part maker of the modulation library (model to model: it makes no control and
/// opens no window). The modulation editors' kit installs it when the kit is installed
/// (ZeModulationEditorKit); a program without editors installs it itself, once at start, before it
/// makes plug-ins: ZeAudioPlugin::SetPartMaker(&ZeModulationPartMaker::Get()). Without it a plug-in
/// keeps its stored modulation parts as read. Keeps nothing; any thread a plug-in is set up on.
class ZeModulationPartMaker final : public ZePluginPartMaker
{
public:
    /// The library's one maker.
    static const ZeModulationPartMaker& Get() noexcept;

    void MakeModulators(ZeAudioPlugin& plugin, int32_t count) const override;
    void MakeMultiParameters(ZeAudioPlugin& plugin, int32_t count) const override;
    void MakeMIDIControllers(ZeAudioPlugin& plugin, int32_t controllers, int32_t noteControllers) const override;
    void MakeArp(ZeAudioPlugin& plugin) const override;
    void MakeParamLock(ZeAudioPlugin& plugin) const override;
    void ComputeOptimalOutputGain(ZeAudioPlugin& plugin, bool force) const override;
    void StoreMultiParameterPreset(ZeAudioPlugin& plugin, ZeStoreContext& context, bool storeDevices) const override;
    void RandomizeModulators(ZeAudioPlugin& plugin, int32_t variant) const override;
    void ResetMultiParameters(ZeAudioPlugin& plugin) const override;
    void RandomizeMultiParameters(ZeAudioPlugin& plugin, double amount) const override;
    void CompensateOutputLevel(ZeAudioPlugin& plugin) const override;
};
