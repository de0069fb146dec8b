// ZePluginPart: a part of a plug-in whose class lives in a library above the plug-in base (the
// modulator bank, the multiparameters, the MIDI controllers, the arpeggiator, the parameter
// lock), and ZePluginPartMaker, which builds such parts for the base.
#pragma once

#include "core/ZeForward.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeParameter;
struct ZeStoreContext;

/// One link of a part that names a parameter: the part's list (0; the MIDI set's note controllers
/// 1), the item in it (a multiparameter, a modulator, a controller) and the link inside the item.
struct ZePluginPartLink
{
    int32_t list = 0;
    int32_t item = 0;
    int32_t link = 0;
};

/// The base owns the part and drives it: Prepare at set-up (under the plug-in lock), the block's
/// MIDI messages and its samples on the audio thread (under the processing lock; neither may
/// allocate or block), and Store in the plug-in's own store sequence (GUI thread). A part is model
/// only: the controls and windows the editor shows for it are the editor's (made and kept by the
/// editor kit's members for the parts, ZePluginEditorKit), and the plug-in tells its editor object
/// what changed in a part (ZeAudioPluginEditorInterface).
class ZePluginPart
{
public:
    virtual ~ZePluginPart();

    virtual void Prepare() {}
    /// inputs may be null.
    virtual void ProcessBlock(float** /*inputs*/, int32_t /*n*/) {}
    virtual void ProcessMIDIMessage(const uint8_t* /*message*/) noexcept {}
    /// The block's processed output channels, after the plug-in processed them (audio thread,
    /// under the processing lock; the custom plug-in's displays). Nothing here.
    virtual void ProcessOutputBlock(float* const* /*outputs*/, int32_t /*channels*/, int32_t /*n*/) noexcept {}
    /// The part's stored form inside the context's element, which the base chose.
    virtual void Store(ZeStoreContext& context) = 0;
    /// How many items the part holds (the modulators of a bank, the multiparameters of a list).
    virtual int32_t GetCount() const noexcept { return 0; }
    /// The part's host parameters, added while the base builds its list (CreateParameters).
    virtual void RegisterParameters() {}
    /// Makes or drops the part's optional parameter blocks to follow their settings (the link
    /// parameters of the multiparameters and modulators), while the base's list is cleared for a
    /// reset (under the plug-in's locks, GUI thread). True when a block changed.
    virtual bool UpdateParameterBlocks() { return false; }
    /// A second pass of the stored form on the same element, after the base rebuilt its list (what
    /// refers to parameters by name: links).
    virtual void StoreSecondPass(ZeStoreContext& /*context*/) {}
    /// After the second passes of every part that holds links (the multiparameters' and then the
    /// modulators'), on the element of this part's second pass: the steps of a load that need every
    /// link of the plug-in in place (the multiparameters break the cycles through them and push
    /// their loaded values). Loading only. Nothing here.
    virtual void FinishLinkLoad(ZeStoreContext& /*context*/) {}
    /// A load is about to read the links: every item's links are destroyed and its list emptied,
    /// each under the item's own lock (waited for; "Could not acquire lock." when it cannot be
    /// taken). Nothing here.
    virtual void ClearLinksForLoad() {}

    // ---- the MIDI parts' hooks ----
    /// The plug-in's periodic update (GUI thread): hands on what the audio thread left for it.
    virtual void ProcessIdle() {}
    /// The user grabs (releases, with the value it left) a control of the host parameter at index
    /// (the modulators that drive it hold still meanwhile). Nothing here. GUI thread.
    virtual void BeginParameterEdit(int32_t /*index*/) {}
    virtual void EndParameterEdit(int32_t /*index*/, double /*value*/) {}
    /// Bracket every settings load of the plug-in, in pairs that may nest (the thread of the load).
    virtual void BeforeLoad() {}
    virtual void AfterLoad() noexcept {}
    /// The plug-in's full random reached the part, under the plug-in's process lock (the
    /// arpeggiator's preset randomizer while it is enabled). Nothing here. GUI thread.
    virtual void RandomizeWithPlugin() {}
    /// Whether the part still has to play (the arpeggiator with held keys): the plug-in stays awake.
    virtual bool KeepsAwake() const noexcept { return false; }
    /// Whether the part steps with the block's samples right now (a modulator that runs, a
    /// multiparameter in a transition), so that the block is cut at the modulation limit for it.
    /// Audio thread, under the processing lock, before the block's ProcessBlock.
    virtual bool NeedsShortBlocks() { return false; }
    /// Whether the part keeps the named parameter at its value (the parameter lock).
    virtual bool KeepsParameter(const ZeString& /*name*/) const noexcept { return false; }
    /// The MIDI handling's MPE zones: member channels of the lower and the upper zone (0: none).
    virtual void SetMPEZones(int32_t /*lowerMembers*/, int32_t /*upperMembers*/) {}
    /// Whether the part drives or keeps the host parameter at index (a link, a controller).
    virtual bool TargetsParameter(int32_t /*index*/) const noexcept { return false; }

    // ---- the links' upkeep (GUI thread, or a set-up or load under the plug-in's locks) ----
    /// Every link of the part finds its target again by its name (after the host-parameter list was
    /// built again): each item's link lock is tried in turn, never two at once. Throws "Could not
    /// acquire lock." when one is busy; the items before it stay resolved. Nothing here.
    virtual void ResolveLinks() {}
    /// Every item's refresh step (a multiparameter's, a modulator's), in order. Nothing here.
    virtual void RefreshItems() {}
    /// Every item's compiled link formulas are dropped and compiled again against the other items
    /// (the multiparameters after a load). Nothing here.
    virtual void RecompileLinks() {}
    /// The multiparameters' pass over their enabled items (ZeAudioPlugin::UpdateMultiParameters).
    /// Nothing here.
    virtual void UpdateItems(bool /*recompute*/, bool /*refresh*/) {}
    /// Every running item's audio-input step with no audio for the channel count (the modulators,
    /// ZeAudioPlugin::UpdateModulatorChannels; under the plug-in's locks). Nothing here.
    virtual void UpdateChannels(int32_t /*channels*/) {}

    // ---- the parameter menu's view of the part (GUI thread) ----
    /// Appends, in list and link order, every link whose target name equals name (ignoring case).
    virtual void FindLinksNamed(const ZeString& /*name*/, std::vector<ZePluginPartLink>& /*found*/) const {}
    /// The length of one of the part's lists (list 0: GetCount).
    virtual int32_t GetListCount(int32_t list) const { return list == 0 ? GetCount() : 0; }
    /// The item whose own value parameter is parameter (a multiparameter's "Value", a modulator's
    /// "Enabled"), or -1.
    virtual int32_t FindItemOwning(const ZeParameter* /*parameter*/) const { return -1; }
    /// The label that menus show for item, into label; false: the caller's own.
    virtual bool GetItemLabel(int32_t /*item*/, ZeString& /*label*/) const { return false; }
    /// The display text of item's value, into text; false: the part has no values.
    virtual bool GetItemValueText(int32_t /*item*/, ZeString& /*text*/) const { return false; }

    // ---- the device switch's view of the part (GUI thread, under the plug-in's locks) ----
    /// Every item's current value, in order (what a device keeps when it is left); nothing here.
    virtual void KeepItemValues(std::vector<double>& values) const { values.clear(); }
    /// Gives the items the values kept for a device (as many as there are items): every item in use,
    /// enabled and not hidden as advanced-only gets its value at once; those the plug-in does not
    /// lock and that are neither randomizer triggers nor drive other items are pushed to their targets.
    virtual void RestoreItemValues(const std::vector<double>& /*values*/, bool /*advanced*/) {}
    /// Pushes every item in use to its targets again with the value it has, except randomizer
    /// triggers and items that drive other items (a hosted plug-in's device changed below them).
    virtual void ReapplyItems() {}
    /// Makes item lockable on the Easy screen ("AutoLock").
    virtual void SetItemLockable(int32_t /*item*/) {}
    /// Every item in use that is not a randomizer trigger gets its default value at once; those
    /// that do not drive other items are pushed to their targets (a device being exported).
    virtual void ResetItemsToDefaults() {}
    /// Whether any item is named (a device view then has something to show).
    virtual bool HasNamedItem() const { return false; }
    /// The Easy screen's switches changed ("Continuous", "Advanced"): recompute the items' steps.
    virtual void UpdateItemSteps(bool /*continuous*/) {}
    /// An editor changed the items' settings (ZeAudioPlugin::ActualiseAfterChange): the items bring
    /// up to date what they derive from their links (which items re-apply after which). Nothing
    /// here. GUI thread.
    virtual void ActualiseItemsAfterChange() {}
    /// The parameter menu's "MIDI learn" (the MIDI controllers): the parameter with the id gets its
    /// controller, or the first free one, and the MIDI settings open on it, learning; the
    /// controller's index, or -1 without controllers. Throws the controllers' "in use" refusal.
    virtual int32_t AssignParameterToController(const ZeString& /*id*/) { return -1; }

    // ---- the full manual's view of the part (a documentation run, GUI thread) ----
    /// Before the picture of the main view: the part shows itself at work (the modulators: the
    /// first one switched on and, while it has no link, linked to the first host parameter).
    /// Nothing here. The part's windows for the manual are the editor kit's
    /// (ZePluginEditorKit::CreateDocumentedEditor).
    virtual void PrepareDocumentedView() {}
    /// Whether one of the part's MIDI controllers is assigned to the controller number (the MIDI
    /// controllers, under their own lock; ZeAudioPlugin::IsMIDIControllerFree). No controller here.
    virtual bool AssignsControllerNumber(int32_t /*controller*/) { return false; }
};

/// Builds the parts that the plug-in base creates on request (ZeAudioPlugin::CreateModulators), and
/// runs the steps of the base that work over them. Model to model: the modulation library's maker
/// (ZeModulationPartMaker) is installed with the modulation editors' kit, or by a program without
/// editors itself (ZeAudioPlugin::SetPartMaker); until one is installed, a plug-in that asks for
/// modulators keeps their stored part as read and written back unchanged.
class ZePluginPartMaker
{
public:
    virtual ~ZePluginPartMaker() = default;

    /// Makes the bank of count modulators and gives it to the plug-in (AdoptModulatorBank).
    virtual void MakeModulators(ZeAudioPlugin& plugin, int32_t count) const = 0;
    /// Makes the list of count multiparameters and gives it to the plug-in (AdoptMultiParameters).
    virtual void MakeMultiParameters(ZeAudioPlugin& /*plugin*/, int32_t /*count*/) const {}
    /// Appends controllers MIDI controllers and noteControllers MIDI note controllers to the
    /// plug-in's controller set, made and given to the plug-in (AdoptMIDIControllers) when it has
    /// none. Nothing here.
    virtual void MakeMIDIControllers(ZeAudioPlugin& /*plugin*/, int32_t /*controllers*/,
                                     int32_t /*noteControllers*/) const
    {
    }
    /// Makes the arpeggiator (AdoptArp) and the parameter lock (AdoptParamLock). Nothing here.
    virtual void MakeArp(ZeAudioPlugin& /*plugin*/) const {}
    virtual void MakeParamLock(ZeAudioPlugin& /*plugin*/) const {}
    /// The auto-gain of the toolbar's "Set" button (ZePluginModulation::ComputeOptimalOutputGain,
    /// which lies with the output gain's multiparameter search). Nothing here.
    virtual void ComputeOptimalOutputGain(ZeAudioPlugin& /*plugin*/, bool /*force*/) const {}
    /// The multiparameter preset of the plug-in ("MP" with the editor record; storeDevices adds the
    /// device state). Nothing here: a plug-in without multiparameters has none.
    virtual void StoreMultiParameterPreset(ZeAudioPlugin& /*plugin*/, ZeStoreContext& /*context*/,
                                           bool /*storeDevices*/) const
    {
    }
    /// The random settings' steps in the modulation parts: the modulator bank's randomisation of
    /// every modulator (variant 0) or of the enabled ones (1); every multiparameter reset to its
    /// empty default; the multiparameters' random step of amount; the output level compensated by
    /// the auto-gain measurement (instrument or effect form). Nothing here.
    virtual void RandomizeModulators(ZeAudioPlugin& /*plugin*/, int32_t /*variant*/) const {}
    virtual void ResetMultiParameters(ZeAudioPlugin& /*plugin*/) const {}
    virtual void RandomizeMultiParameters(ZeAudioPlugin& /*plugin*/, double /*amount*/) const {}
    virtual void CompensateOutputLevel(ZeAudioPlugin& /*plugin*/) const {}
};
