// ZePluginPart: a part of a plug-in whose class lives in a library above the plug-in base (the
// modulator bank, the multiparameters), and ZePluginPartMaker, which builds such parts for the base.
#pragma once

#include <cstdint>

class ZeAudioPlugin;
class ZeStoreContext;

/// The base owns the part and drives it: Prepare at set-up (under the plug-in lock), the block's
/// MIDI messages and its samples on the audio thread (under the processing lock; neither may
/// allocate or block), and Store in the plug-in's own store sequence (GUI thread).
class ZePluginPart
{
public:
    virtual ~ZePluginPart() = default;

    virtual void Prepare() {}
    /// inputs may be null.
    virtual void ProcessBlock(float** /*inputs*/, int32_t /*n*/) {}
    virtual void ProcessMIDIMessage(const uint8_t* /*message*/) noexcept {}
    /// The part's stored form inside the context's element, which the base chose.
    virtual void Store(ZeStoreContext& context) = 0;
    /// How many items the part holds (the modulators of a bank, the multiparameters of a list).
    virtual int32_t GetCount() const noexcept { return 0; }
    /// The part's host parameters, added while the base builds its list (CreateParameters).
    virtual void RegisterParameters() {}
    /// A second pass of the stored form on the same element, after the base rebuilt its list (what
    /// refers to parameters by name: links).
    virtual void StoreSecondPass(ZeStoreContext& /*context*/) {}
};

/// Builds the parts that the plug-in base creates on request (ZeAudioPlugin::CreateModulators).
/// The modulation library installs its maker (ZeInstallModulationParts); until one is installed, a
/// plug-in that asks for modulators keeps their stored part as read and written back unchanged.
class ZePluginPartMaker
{
public:
    virtual ~ZePluginPartMaker() = default;

    /// Makes the bank of count modulators and gives it to the plug-in (AdoptModulatorBank).
    virtual void MakeModulators(ZeAudioPlugin& plugin, int32_t count) const = 0;
    /// Makes the list of count multiparameters and gives it to the plug-in (AdoptMultiParameters).
    virtual void MakeMultiParameters(ZeAudioPlugin& /*plugin*/, int32_t /*count*/) const {}
};
