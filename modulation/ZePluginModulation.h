// ZePluginModulation: a plug-in's modulation as the modulation library sees it (its multiparameters,
// modulators and MIDI controllers), with what works over all of them: the mapping report, the
// multiparameters' value presets and list operations, the output gain's search and the auto-gain.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <vector>

class ZeAudioPlugin;
class ZeLFO;
class ZeMultiParameter;
struct ZeStoreContext;

/// A view of one plug-in's modulation parts (ZeAudioPlugin::GetMultiParameters, GetModulatorBank,
/// GetMIDIControllerSet), made where it is needed: it holds only the plug-in, which must outlive
/// it. The plug-in base reaches these members through the part maker (ZeModulationPartMaker); the
/// editors, the developer tools and the hosting plug-ins call them directly. GUI thread, unless a
/// member says otherwise; the measurements take the plug-in's locks themselves.
class ZePluginModulation
{
public:
    explicit ZePluginModulation(ZeAudioPlugin& plugin) noexcept
        : m_plugin(plugin)
    {
    }

    ZeAudioPlugin& GetPlugin() const noexcept { return m_plugin; }

    // ---- the items ----
    /// The multiparameter at index, or null (no list, or index outside it).
    ZeMultiParameter* GetMultiParameter(int32_t index) const noexcept;
    /// The modulator at index, or null (no bank, or index outside it).
    ZeLFO* GetModulator(int32_t index) const noexcept;

    // ---- mapping report (ZePluginModulation_MappingReport.cpp) ----
    /// Every enabled mapping of the multiparameters, modulators, MIDI controllers and note
    /// controllers, the duplicity text (targets with two or more sources) and the warnings (self-
    /// mapped, unnamed and 50 % switch multiparameters; the last get their default fixed where the
    /// current value allows it). The editor shows it (ZeAudioPluginEditor::ShowAllMappings).
    void BuildMappingReport(ZeString& report, ZeString& duplicities, ZeString& warnings);

    // ---- multiparameters ----
    /// The plug-in's presets hold only the multiparameters' values: the block "MP" beside the global
    /// state, the editor record and (storeDevices) the device state. A tree without "MP" loads
    /// through the whole-state store. A short block throws "Value doesn't have correct format."
    /// before anything is loaded.
    void StoreMultiParameterValues(ZeStoreContext& context, bool storeDevices);
    /// Rewrites the list in the permutation's order (ZeMultiParameterList::Reorder).
    void ReorderMultiParameters(const std::vector<int32_t>& permutation);
    /// Points every multiparameter of a "Title enable button" multiparameter's group to it (its
    /// group enabler): the run of neighbours before and after it with the same group text, where
    /// unnamed (unused) multiparameters do not end the run. Every other link is cleared first.
    void LinkGroupEnablers();
    /// Every randomisable, enabled, named (not "*") multiparameter takes a random step of amount.
    void GenerateRandomSettingsForMultiParameters(double amount);

    // ---- output gain ----
    /// Multiplies the output gain by factor and brings the multiparameter that drives it in line;
    /// false (nothing changed) for a factor below 1e-10 or without an output gain. The plug-in's own
    /// output gain (ZeAudioPlugin::ApplyOutputGainFactor) is asked first; otherwise the host
    /// parameter marked as the output gain takes the factor.
    bool ApplyOutputGain(double factor);
    /// The output gain's host index (with ZeAudioPlugin::SearchesMultiParameterGain first through
    /// multiparameters named "Output gain", then "Gain"), or -1.
    int32_t FindOutputGainParameter();
    /// The first multiparameter with exactly that one link takes the parameter's value text.
    bool SyncMultiParameterToParameter(const ZeString& name);

    // ---- auto-gain (ZePluginModulation_AutoGain.cpp) ----
    /// Sets the output gain for a fixed output level: unless bypassed; an effect with "AGC" on and
    /// without force takes the live AGC's factor; an instrument is measured offline; an effect runs
    /// four seconds of the host's signal through the live AGC while the editor shows its progress
    /// (ZeAudioPluginEditorInterface::MakeAutoGainDisplay; nothing without an editor).
    void ComputeOptimalOutputGain(bool force);
    /// ComputeOptimalOutputGain without force on the outermost plug-in when it is an instrument (has
    /// no input bus); an effect is left as it is.
    void AutoGainIfInstrument();
    /// Four held notes (38, 54, 70, 86) rendered offline in blocks of 256, K-weighted, each measured
    /// while its one-second peak keeps rising (at most ten seconds): the factor 0.2 / level. With the
    /// developers' "TestFeatures" setting on, the measurement writes its log ("agc.txt", the settings
    /// and the WAVE file in the user's temporary folder).
    void MeasureInstrumentGain();
    /// Ten seconds of pink noise on every input: the factor that brings the integrated loudness of
    /// the output to -10 LUFS.
    void MeasureEffectGain();

private:
    ZeAudioPlugin& m_plugin;
};
