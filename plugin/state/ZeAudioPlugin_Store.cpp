// The whole-state store of ZeAudioPlugin with its global state record, main controllers record
// and editor and processing options record, and the reset of the parameter list.
// [SECTION] whole-state store
// [SECTION] reset, sub-plug-in parameters and the periodic update
// [SECTION] global state record
// [SECTION] editor layout and processing options record
#include "plugin/core/ZeAudioPlugin.h"

#include "core/ZeException.h"
#include "core/ZeRect.h"
#include "core/text/format/ZeFormatter.h"
#include "plugin/core/ZeAudioPluginEditorInterface.h"
#include "plugin/core/ZeParameterListReader.h"
#include "plugin/core/ZePluginPart.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/ZeStoreKey.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kStateVersion = ZePluginSharedState::kWrittenVersion;
constexpr int32_t kChannelModeCount = static_cast<int32_t>(std::size(kChannelModeNames));
// The largest pitch-bend range a sensitivity message gives: MSB 127 semitones, LSB 127 cents.
constexpr double kMaximalPitchBendRange = 127.0 + 127 * 0.01;

bool IsRestrictedTree(const ZeStoreContext& context)
{
    return context.element->GetRootFlag() != 0;
}

using ze::detail::Key;
using ze::detail::KeyText;

template <KeyText K> void StoreBool(ZeStoreContext& context, bool& value, bool defaultValue)
{
    ZeValueParameter::StoreAttribute_Bool(context, Key<K>(), value, defaultValue);
}

template <KeyText K> void StoreInt(ZeStoreContext& context, int32_t& value, int32_t defaultValue)
{
    ZeValueParameter::StoreAttribute_Int(context, Key<K>(), value, defaultValue);
}

/// A sub-element found or added, stored through body with the parent's two low flag bits, and
/// removed again when it holds neither an attribute nor a sub-item. A load of a tree without it
/// reads an empty element that is not added (the bodies write nothing when loading, so it would
/// be removed again at once).
template <size_t N, class Body> void StoreBlock(ZeStoreContext& context, const char (&name)[N], Body body)
{
    const ZeString key(name);
    ZeXMLElement* block = context.element->FindSubItem(key);
    if (block == nullptr && !context.IsSaving())
    {
        ZeXMLElement empty;
        ZeStoreContext sub = context.Sub(&empty);
        body(sub);
        return;
    }
    if (block == nullptr)
        block = context.element->AddSubItem(key);
    ZeStoreContext sub = context.Sub(block);
    body(sub);
    if (block->GetAttributeCount() == 0 && block->GetSubItemCount() == 0)
        context.element->RemoveSubItem(block);
}

/// A part's sub-element, as StoreBlock: a load of a tree without it reads an empty element (the
/// part's defaults), a save that writes nothing leaves none.
template <size_t N> void StorePart(ZeStoreContext& context, const char (&name)[N], ZePluginPart& part)
{
    StoreBlock(context, name, [&](ZeStoreContext& sub) { part.Store(sub); });
}

/// An oversampling choice stored as its factor; a loaded factor selects the first choice that is not
/// smaller (the first one above 1024).
template <KeyText K> void StoreUpsampling(ZeStoreContext& context, ZeChoiceParameter& choice)
{
    int32_t factor = ZeAudioPlugin::kOversamplingFactors[std::clamp(choice.GetIndex(), 0, 14)];
    StoreInt<K>(context, factor, 1);
    if (context.IsSaving())
        return;
    choice.SetIndex(FindUpsamplingIndex(factor));
    choice.PostChangeEvent();
}

ZeString SizeText(int32_t width, int32_t height)
{
    return ZeFormatter("{0.6},{1.6}").AddInteger(width).AddInteger(height);
}

template <KeyText K> void StoreSize(ZeStoreContext& context, int32_t& width, int32_t& height)
{
    const ZeHashedString& name = Key<K>();
    if (context.IsSaving())
    {
        context.element->SetAttribute(name, ZeVariant(SizeText(width, height)));
        return;
    }
    const ZeVariant* stored = ZeParameterListReader::Read(context, name);
    if (stored == nullptr)
        return;
    const ZePoint size = ZeXMLElement::ParsePointText(stored->ToString());
    width = size.x;
    height = size.y;
}

/// One guarded section of the whole-state store: a ZeException ends the section silently, anything
/// else is logged under the section's name; the store goes on either way.
template <class Body> void StoreSection(const char* name, Body body)
{
    try
    {
        body();
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException(name);
    }
}
} // namespace

ZeAudioPlugin& ZeAudioPlugin::GetRoot() noexcept
{
    ZeAudioPlugin* plugin = this;
    while (plugin->m_parent != nullptr)
        plugin = plugin->m_parent;
    return *plugin;
}

// [SECTION] whole-state store ----------------------------------------------------------------------------

void ZeAudioPlugin::Store(ZeStoreContext& context)
{
    try
    {
        const bool saving = context.IsSaving();
        // A load reads the parameter list, the global record and the editor state from the same
        // wide element: through one table of its attribute names (the load adds none to it).
        std::optional<ZeParameterListReader> reader;
        if (!saving)
            reader.emplace(*context.element);
        context.StoreNameStyle();
        StoreParameterList(context);
        // A settings window of a multiparameter binds controls to its links, which the clearing
        // deletes: the windows let them go whether the clearing ends or fails half-way.
        try
        {
            ClearLinksForLoad(context);
        }
        catch (...)
        {
            if (!saving)
                ResetMultiParameterEditors();
            throw;
        }
        if (!saving)
            ResetMultiParameterEditors();
        if (!m_lightweightPlugin)
        {
            const ZeHashedString& version = Key<"Version">();
            if (saving)
                context.element->SetAttribute(version, ZeVariant(kStateVersion));
            else if (const ZeVariant* stored = ZeParameterListReader::Read(context, version))
                GetSharedState().storedVersion = stored->ToInt();
            else
                GetSharedState().storedVersion = 0;
        }
        if (!IsRestrictedTree(context))
            StoreGlobal(context);
        if (!m_lightweightPlugin)
        {
            // The items' first passes: their settings. The links follow in the second passes, once
            // the host-parameter list below holds every parameter they may name.
            if (m_hasMultiParameters)
                StoreSection("ZeAudioPlugin::StoreMultiParameters settings", [&] { StoreMultiParameters(context, 1); });
            if (m_hasModulators)
                StoreSection("ZeAudioPlugin::StoreLFO settings", [&] { StoreModulators(context, 1); });
            if (saving)
            {
                InitializeParameters(true);
            }
            else
            {
                // The sources see the loaded settings before the list follows them.
                for (ZeModulatorSet* set : GetModulatorSets())
                    set->AfterLoad();
                RebuildParameterList();
            }
            // The links find their targets in the list just built: the multiparameters' first, then
            // the modulators'. What needs every link in place (the cycles through a multiparameter
            // broken, the loaded values pushed, a multiparameter's values reaching a modulator's link
            // ranges) ends the multiparameters' pass after both.
            bool multiParameterLinksLoaded = false;
            if (m_hasMultiParameters)
                StoreSection("ZeAudioPlugin::StoreMultiParameters parameters",
                             [&]
                             {
                                 StoreMultiParameters(context, 2);
                                 multiParameterLinksLoaded = true;
                             });
            if (m_hasModulators)
                StoreSection("ZeAudioPlugin::StoreLFO parameters", [&] { StoreModulators(context, 2); });
            if (multiParameterLinksLoaded && !saving)
                StoreSection("ZeAudioPlugin::StoreMultiParameters parameters",
                             [&] { FinishMultiParameterLoad(context); });
            StoreControllers(context);
            StoreDevices(context, false);
            StoreSection("ZeAudioPlugin::StoreArp", [&] { StoreArpeggiator(context); });
            if (m_lockPart != nullptr)
                StoreSection("ZeAudioPlugin::StoreParamLock",
                             [&]
                             {
                                 // Given a preset tree's root, the lock only finds its targets
                                 // again: its own settings survive preset changes.
                                 if (!saving && IsRestrictedTree(context))
                                     m_lockPart->Store(context);
                                 else
                                     StorePart(context, "ParamLock", *m_lockPart);
                             });
            else if (m_hasParameterLock)
                StoreSection("ZeAudioPlugin::StoreParamLock",
                             [&]
                             {
                                 // A preset tree resets the lock instead of loading it.
                                 if (!saving && IsRestrictedTree(context))
                                     m_keptParameterLock.Reset();
                                 else
                                     m_keptParameterLock.Store(context);
                             });
        }
        StoreEditorState(context);
        if (!saving)
        {
            m_applyEventsAtOnce.store(true);
            Setup();
        }
    }
    catch (const ZeException&)
    {
        // A failing part ends the store; what was loaded so far stays.
    }
}

void ZeAudioPlugin::StoreMultiParameters(ZeStoreContext& context, int32_t pass)
{
    if (m_multiParameterPart == nullptr)
    {
        // Kept whole in the first pass: the second has nothing to resolve.
        if (pass == 1)
            m_keptMultiParameters.Store(context);
        return;
    }
    ZeStoreContext sub = context.Sub(context.element->FindOrAddSubItem(ZeString("MultiParameters")));
    if (pass == 1)
    {
        m_multiParameterPart->Store(sub);
        return;
    }
    m_multiParameterPart->StoreSecondPass(sub);
}

void ZeAudioPlugin::ResetMultiParameterEditors()
{
    if (m_multiParameterPart != nullptr && GetEditor() != nullptr)
        GetEditor()->ResetItemEditors(*m_multiParameterPart);
}

void ZeAudioPlugin::FinishMultiParameterLoad(ZeStoreContext& context)
{
    if (m_multiParameterPart == nullptr)
        return;
    ZeStoreContext sub = context.Sub(context.element->FindOrAddSubItem(ZeString("MultiParameters")));
    m_multiParameterPart->FinishLinkLoad(sub);
    // The loaded formulas are bound to the loaded multiparameters.
    RecompileMultiParameterLinks();
    // The controls made for the multiparameters (the editor's rows, open settings windows, a custom
    // GUI's) show what loaded.
    EnsureEditor().ActualiseEditorControls(*m_multiParameterPart);
}

void ZeAudioPlugin::StoreModulators(ZeStoreContext& context, int32_t pass)
{
    if (m_modulatorPart != nullptr)
    {
        // The bank stores its own modulators in the place the kept part had; both passes store the
        // master switch.
        const ZeHashedString& enabled = Key<"Enabled">();
        ZeXMLElement* lfos = context.element->FindOrAddSubItem(ZeString("LFOs"));
        if (context.IsSaving() && !m_modulatorsEnabled)
            lfos->SetAttribute(enabled, ZeVariant(false));
        if (!context.IsSaving())
            m_modulatorsEnabled = !lfos->HasAttribute(enabled) || lfos->GetAttribute().ToBool();
        ZeStoreContext sub = context.Sub(lfos);
        if (pass == 1)
            m_modulatorPart->Store(sub);
        else
            m_modulatorPart->StoreSecondPass(sub);
        return;
    }
    // Kept whole in the first pass: the second has nothing to read.
    if (pass != 1)
        return;
    ZeXMLElement* lfos = m_keptModulators.Store(context);
    const ZeHashedString& enabled = Key<"Enabled">();
    if (context.IsSaving())
    {
        if (!m_modulatorsEnabled)
            lfos->SetAttribute(enabled, ZeVariant(false));
        return;
    }
    m_modulatorsEnabled = !lfos->HasAttribute(enabled) || lfos->GetAttribute().ToBool();
    // The switch is the plug-in's own: the kept part holds only the modulators.
    if (ZeXMLElement* kept = m_keptModulators.Get())
        kept->RemoveAttribute(enabled);
}

void ZeAudioPlugin::ClearLinksForLoad(ZeStoreContext& context)
{
    if (context.IsSaving())
        return;
    // The audio thread reads the link lists: each goes under its owner's lock.
    for (ZePluginPart* part : {m_multiParameterPart.get(), m_modulatorPart.get()})
        if (part != nullptr)
            part->ClearLinksForLoad();
    // A controller set resets what its own load does not find.
    if (m_controllerPart != nullptr)
        return;
    if (!IsRestrictedTree(context) || !m_midiOptions.doNotLoadControllersFromPresets)
        m_keptControllers.Reset();
    m_keptNoteControllers.Reset();
}

void ZeAudioPlugin::StoreArpeggiator(ZeStoreContext& context)
{
    if (m_arpPart != nullptr)
        StorePart(context, "Arp", *m_arpPart);
    else if (m_hasArpeggiator)
        m_keptArpeggiator.Store(context);
}

void ZeAudioPlugin::StoreControllers(ZeStoreContext& context)
{
    if (m_controllerPart != nullptr)
    {
        // The set stores its lists and the four switches itself, on the plug-in's element.
        m_controllerPart->Store(context);
        return;
    }
    StoreBool<"NoteControllersEnabled">(context, m_midiOptions.noteControllersEnabled, false);
    // A preset tree leaves the controllers and their switch as they are while they are not to
    // load from presets; the note controllers load all the same.
    if (context.IsSaving() || !IsRestrictedTree(context) || !m_midiOptions.doNotLoadControllersFromPresets)
    {
        StoreBool<"ControllersEnabled">(context, m_midiOptions.controllersEnabled, true);
        if (m_hasControllers)
        {
            ZeXMLElement* controllers = m_keptControllers.Store(context);
            ZeStoreContext sub = context.Sub(controllers);
            StoreBool<"DoNotLoadFromPresets">(sub, m_midiOptions.doNotLoadControllersFromPresets, false);
            StoreBool<"SingleChannel">(sub, m_midiOptions.singleChannel, true);
            // The two switches are the plug-in's own: the kept part holds only the controllers.
            if (ZeXMLElement* kept = m_keptControllers.Get())
            {
                kept->RemoveAttribute(Key<"DoNotLoadFromPresets">());
                kept->RemoveAttribute(Key<"SingleChannel">());
            }
        }
    }
    if (m_hasNoteControllers)
        m_keptNoteControllers.Store(context);
}

bool ZeAudioPlugin::ResetParameters()
{
    ClearParameters();
    // The multiparameters, the modulators and the sources make or drop the parameters that follow
    // their settings (the links' range parameters, a shape's points while it is assignable); every
    // one is asked, whatever the others answered.
    bool changed = false;
    for (ZePluginPart* part : {m_multiParameterPart.get(), m_modulatorPart.get()})
        if (part != nullptr)
            changed = part->UpdateParameterBlocks() || changed;
    for (ZeModulatorSet* set : GetModulatorSets())
        changed = set->UpdateParameterSet() || changed;
    return changed;
}

// [SECTION] reset, sub-plug-in parameters and the periodic update ----------------------------------------

void ZeAudioPlugin::Reset(ZeAudioPlugin& plugin, bool full)
{
    ZeAudioPlugin& root = plugin.GetRoot();
    if (full)
        root.m_presetName = ZeString();
    root.m_resetInProgress.fetch_add(1);
    struct CounterScope
    {
        std::atomic<int32_t>& counter;
        ~CounterScope()
        {
            if (counter.fetch_sub(1) - 1 < 0)
                counter.store(0);
        }
    } counter{root.m_resetInProgress};
    {
        ZeLockGuard hostParameters(root.GetHostParameterLock(), true, 1);
        ZeLockGuard pluginLock(root.GetPluginLock(), true, 1);
        ZeLockGuard processLock(root.GetProcessLock(), true, 1);
        ZePluginEventArgs args{&plugin, 0};
        plugin.OnBeforeReset.ExecuteImmediately(args);
        plugin.ResetParameters();
        plugin.OnAfterReset.ExecuteImmediately(args);
        // The host-parameter list is built again from the parameters that now exist; a parent
        // hears of it through the request and builds its own.
        plugin.RequestParameterRebuild();
    }
    if (full)
        root.FlushParameterReplacementLog(true, ZeString());
}

void ZeAudioPlugin::RebuildParameterList()
{
    ZePluginEventArgs args{this, 0};
    {
        // An unchanged list comes back with its records and their handlers.
        struct KeepRecords
        {
            ZeAudioPlugin& plugin;
            ~KeepRecords() { plugin.KeepClearedRecords(false); }
        } keep{*this};
        KeepClearedRecords(true);
        if (ResetParameters())
        {
            // Changed blocks: everything is made again, as for any other clearing.
            KeepClearedRecords(false);
            OnClearParametersRequest.ExecuteImmediately(args);
        }
        InitializeParameters(true);
        // The links keep their targets' names; the indices follow the list just built.
        ResolveParameterLinks();
    }
    OnRebuildParametersRequest.ExecuteImmediately(args);
}

void ZeAudioPlugin::RebuildParameterSet()
{
    {
        ZeAudioPlugin& root = GetRoot();
        ZeLockGuard hostParameters(root.GetHostParameterLock(), true, 1);
        ZeLockGuard pluginLock(root.GetPluginLock(), true, 1);
        ZeLockGuard processLock(root.GetProcessLock(), true, 1);
        RebuildParameterList();
    }
    ActualiseParameterNames(false);
}

void ZeAudioPlugin::RegisterSubPluginParameters(ZeAudioPlugin& host, ZeAudioPlugin& sub, const ZeString& groupText,
                                                bool notAutomatable)
{
    if (!host.m_subPluginParameters)
        return;
    sub.InitializeParameters(true);
    if (sub.m_hasDeviceOnlyView)
    {
        // The multiparameters' values in their own order, then the switch and the device choice.
        std::vector<std::pair<int32_t, ZeParameter*>> values;
        if (sub.m_multiParameterPart != nullptr)
            for (int32_t i = 0; i < sub.GetRecordCount(); ++i)
            {
                ZeParameter* parameter = sub.GetRecord(i)->parameter;
                const int32_t item = sub.m_multiParameterPart->FindItemOwning(parameter);
                if (item >= 0)
                    values.emplace_back(item, parameter);
            }
        std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& value : values)
        {
            host.AddAliasParameter(value.second, groupText);
            if (notAutomatable)
                value.second->SetFlag(ZeParameterFlag::Automatable, false);
        }
        host.AddAliasParameter(&sub.m_bypass, groupText);
        if (!sub.m_deviceParameter.GetNameText().IsEmpty())
        {
            host.AddAliasParameter(&sub.m_deviceParameter, groupText);
            if (notAutomatable)
                sub.m_deviceParameter.SetFlag(ZeParameterFlag::Automatable, false);
        }
        return;
    }
    for (int32_t i = 0; i < sub.GetRecordCount(); ++i)
    {
        Parameter* record = host.CopyParameterRecord(*sub.GetRecord(i), groupText);
        if (notAutomatable)
            record->parameter->SetFlag(ZeParameterFlag::Automatable, false);
    }
}

void ZeAudioPlugin::ProcessUpdate()
{
    UpdateMeterDisplays();
    for (ZePluginPart* part :
         {m_modulatorPart.get(), m_multiParameterPart.get(), m_controllerPart.get(), m_arpPart.get(), m_lockPart.get()})
        if (part != nullptr)
            part->ProcessIdle();
    // The sleep indicator follows a wake-up or a fall asleep of the blocks since the last update.
    if (m_editor != nullptr && m_sleepStateChanged.exchange(false, std::memory_order_relaxed))
        m_editor->OnSleepStateChanged();
    const uint8_t pending = m_pendingUpdate.load();
    if ((pending & kUpdateRelayout) != 0)
    {
        m_pendingUpdate.fetch_and(static_cast<uint8_t>(~(kUpdateRelayout | kUpdateRepaint)));
        NotifyLayoutChanged();
    }
    else if ((pending & kUpdateRepaint) != 0)
    {
        m_pendingUpdate.fetch_and(static_cast<uint8_t>(~kUpdateRepaint));
        NotifyValuesChanged();
    }
}

void ZeAudioPlugin::ProcessUpdateIfShown()
{
    if (m_editor != nullptr && m_editor->GetEditorContainer() != nullptr && m_editorShown)
        ProcessUpdate();
}

std::vector<uint8_t> ZeAudioPlugin::ExportProcessingConfiguration()
{
    const int64_t size = std::max<int64_t>(0, ExportConfiguration(nullptr));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0)
        ExportConfiguration(bytes.data());
    return bytes;
}

void ZeAudioPlugin::ReportParameterChange(int32_t index, double value)
{
    ChangeParameter(index, value);
    ParameterChanged(index, value);
}

void ZeAudioPlugin::BeginParameterEdit(int32_t index)
{
    if (m_modulatorPart != nullptr)
        m_modulatorPart->BeginParameterEdit(index);
}

void ZeAudioPlugin::EndParameterEdit(int32_t index, double value)
{
    if (m_modulatorPart != nullptr)
        m_modulatorPart->EndParameterEdit(index, value);
}

void ZeAudioPlugin::ParameterChanged(int32_t index, double value)
{
    ZePluginEventArgs args{this, index};
    OnParameterChanged.ExecuteImmediately(args);
    (void)value;
}

// [SECTION] global state record --------------------------------------------------------------------------

void ZeAudioPlugin::StoreGlobal(ZeStoreContext& context)
{
    try
    {
        const bool saving = context.IsSaving();
        ZeXMLElement& element = *context.element;
        // Whichever store loads the record (the whole state or the multiparameter value block),
        // the settings windows of the multiparameters let go of what the load replaces.
        if (!saving)
            ResetMultiParameterEditors();

        // Channel mode, by name; names are compared without case and an unknown name gives 0.
        const int32_t defaultMode = m_isSubPlugin ? 11 : 0;
        const ZeHashedString& modeKey = Key<"ChannelMode">();
        if (saving)
        {
            if (m_requestedMode != defaultMode && m_requestedMode >= 0 && m_requestedMode < kChannelModeCount)
                element.SetAttribute(modeKey, ZeVariant(ZeString::FromLatin1(kChannelModeNames[m_requestedMode])));
        }
        else if (const ZeVariant* stored = ZeParameterListReader::Read(context, modeKey))
        {
            const ZeString name = stored->ToString();
            m_requestedMode = 0;
            for (int32_t i = 0; i < kChannelModeCount; ++i)
                if (name.EqualsNoCase(ZeString::FromLatin1(kChannelModeNames[i])))
                {
                    m_requestedMode = i;
                    break;
                }
        }
        else
        {
            m_requestedMode = defaultMode;
        }
        if (m_requestedMode == 11 || m_requestedMode == 12)
            m_surround.Store(context);
        if (!saving)
        {
            const ZeHashedString& legacy = Key<"EnableSurroundProcessing">();
            if (const ZeVariant* stored = ZeParameterListReader::Read(context, legacy))
                m_requestedMode = stored->ToBool() ? 11 : 0;
        }
        if (!m_isSubPlugin && m_requestedMode >= 11 && m_maximalChannels <= 2)
            m_requestedMode = 0;

        if (m_hasPresetTriggers)
        {
            StoreBool<"MIDIProgramChangeEnable">(context, m_midiOptions.midiProgramChangeEnable, true);
            StoreBool<"ProgramChangeCategorizer">(context, m_midiOptions.programChangeCategorizer, true);
            StoreBlock(context, "PreviousNextPresetController",
                       [this](ZeStoreContext& sub)
                       {
                           StoreBool<"Enabled">(sub, m_midiOptions.previousNextController.enabled, false);
                           StoreInt<"Controller">(sub, m_midiOptions.previousNextController.controller, 0);
                           StoreInt<"Channel">(sub, m_midiOptions.previousNextController.channel, 0);
                       });
            StoreBlock(context, "SimulateProgramChange",
                       [this](ZeStoreContext& sub)
                       {
                           StoreBool<"Enabled">(sub, m_midiOptions.simulateProgramChange.enabled, false);
                           StoreInt<"Controller">(sub, m_midiOptions.simulateProgramChange.controller, 0);
                           StoreInt<"Channel">(sub, m_midiOptions.simulateProgramChange.channel, 0);
                           StoreInt<"Values">(sub, m_midiOptions.simulateProgramValues, 128);
                           if (!sub.IsSaving())
                               m_midiOptions.simulateProgramValues =
                                   std::clamp(m_midiOptions.simulateProgramValues, 2, 128);
                       });
            StoreBlock(context, "ProgramChange",
                       [this](ZeStoreContext& sub)
                       {
                           StoreBool<"Enabled">(sub, m_midiOptions.programChangeFromFolder, false);
                           if (!m_midiOptions.programChangeFromFolder)
                               return;
                           const ZeHashedString& folder = Key<"Folder">();
                           if (sub.IsSaving())
                               sub.element->SetAttribute(folder, ZeVariant(m_midiOptions.programChangeFolder));
                           else if (sub.element->HasAttribute(folder))
                               m_midiOptions.programChangeFolder = sub.element->GetAttribute().ToString();
                           StoreInt<"Channel">(sub, m_midiOptions.programChangeChannel, 0);
                       });
        }
        if (m_parent == nullptr)
        {
            StoreInt<"ChannelMask">(context, m_midiOptions.channelMask, -1);
            StoreInt<"MPEChannelMask">(context, m_midiOptions.mpeChannelMask, -1);
            StoreBool<"IgnoreMPEConfigureMessage">(context, m_midiOptions.ignoreMPEConfigureMessage, false);
        }

        if (m_hasBypassFeature)
        {
            bool bypass = m_bypass.IsOn();
            StoreBool<"Bypass">(context, bypass, false);
            if (!saving)
                m_bypass.SetOn(bypass);
            StoreBool<"SmartBypass">(context, m_pluginSettings.smartBypass, true);
        }
        StoreInt<"MaxLFOBlockSizeOffline">(context, m_maxLFOBlockSizeOffline, 2048);
        StoreBool<"RandomizerCompensation">(context, m_pluginSettings.randomizerCompensation, true);
        if (m_offersAGC)
            StoreBool<"AGC">(context, m_pluginSettings.agc, false);
        if (m_offersLimiter)
            StoreBool<"Limiter">(context, m_pluginSettings.limiter, false);
        if (m_offersAuditionDifference)
            StoreBool<"AuditionDifference">(context, m_pluginSettings.auditionDifference, false);
        StoreBool<"EnableLatencyReporting">(context, m_pluginSettings.enableLatencyReporting, true);
        {
            // The switch that the blocks and the settings window read and write relaxed.
            bool sleep = std::atomic_ref<bool>(m_pluginSettings.sleepOnSilence).load(std::memory_order_relaxed);
            StoreBool<"SleepOnSilence">(context, sleep, true);
            std::atomic_ref<bool>(m_pluginSettings.sleepOnSilence).store(sleep, std::memory_order_relaxed);
        }
        StoreUpsampling<"Upsampling">(context, m_oversamplingNormal);
        StoreUpsampling<"UpsamplingOffline">(context, m_oversamplingOffline);
        bool hq = m_hqOversampling.IsOn();
        StoreBool<"HQUpsampling">(context, hq, true);
        if (!saving)
        {
            m_hqOversampling.SetOn(hq);
            UpdateOversamplingFactor();
        }

        StoreBool<"EnableMPE">(context, m_midiOptions.enableMPE, false);
        StoreBool<"IgnoreMasterPBRMessage">(context, m_midiOptions.ignoreMasterPBRMessage, true);
        StoreBool<"IgnorePBRMessage">(context, m_midiOptions.ignorePBRMessage, true);
        StoreInt<"MPEZoneActive">(context, m_midiOptions.mpeZoneActive, 0);
        StoreInt<"MPEZoneChannels">(context, m_midiOptions.mpeZoneChannels, 15);
        // A damaged record must not reach the MIDI part or the pitch: any zone but 0 is the upper
        // one, a zone has 1 to 15 member channels, and the master range stays within what a
        // pitch-bend sensitivity message can set (127 semitones and 127 cents).
        ZeValueParameter::StoreAttribute_Double(context, ZeString("MPEMasterPitchBendRange"),
                                                m_midiOptions.mpeMasterPitchBendRange, 2.0, 0.0,
                                                kMaximalPitchBendRange);
        if (!saving)
        {
            m_midiOptions.mpeZoneActive = m_midiOptions.mpeZoneActive != 0 ? 1 : 0;
            m_midiOptions.mpeZoneChannels = std::clamp(m_midiOptions.mpeZoneChannels, 1, 15);
            // The MIDI handling decodes the zones just loaded.
            ApplyMPEZones();
        }

        StoreMainControllers(context);

        if (!m_lightweightPlugin && m_hasAHSlots && !m_snapshotMark)
        {
            StoreInt<"PresetIndex">(context, m_ahCurrent, 0);
            if (!saving)
            {
                // A stored index outside A to H is brought back to the nearest slot.
                m_ahCurrent = std::clamp(m_ahCurrent, 0, 7);
                m_ahRequested = m_ahCurrent;
            }
            for (int32_t i = 0; i < 8; ++i)
            {
                if (i == m_ahCurrent)
                    continue;
                const ZeString name = ZeFormatter("Preset{0}").AddInteger(i);
                ZeXMLElement& slot = m_ahSlots[i];
                if (saving)
                {
                    if (slot.GetAttributeCount() == 0 && slot.GetSubItemCount() == 0)
                        continue;
                    ZeXMLElement* copy = element.FindOrAddSubItem(name);
                    copy->Assign(slot);
                    copy->SetName(name);
                }
                else if (ZeXMLElement* stored = element.FindSubItem(name))
                {
                    slot.Assign(*stored);
                }
                else
                {
                    slot.Clear();
                }
            }
        }
        if (m_lightweightPlugin)
            return;
        if (saving)
        {
            // The size the user gave the open window, even when no host took its resize.
            RememberOpenEditorSize();
        }
        else
        {
            if (IsRestrictedTree(context))
                return;
            m_editorRecord.editorSizeLoaded = true;
        }
        // A plug-in with devices remembers its Easy screen's size apart from the edit view's.
        if (m_hasDeviceOnlyView || m_hasDevices)
            StoreSize<"EditorSizeEasy">(context, m_editorRecord.editorWidthEasy, m_editorRecord.editorHeightEasy);
        StoreSize<"EditorSize">(context, m_editorRecord.editorWidth, m_editorRecord.editorHeight);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::StoreGlobal");
    }
}

void ZeAudioPlugin::StoreMainControllers(ZeStoreContext& context)
{
    static const int32_t kDefaults[16] = {1, 2, 11, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135};
    // "MC1" to "MC16" and "MCmpe1" to "MCmpe16", made once.
    struct Keys
    {
        ZeHashedString sources[16];
        ZeHashedString mpe[16];
        Keys()
        {
            for (int32_t i = 0; i < 16; ++i)
            {
                sources[i] = ZeHashedString(ZeString(ZeFormatter("MC{0}").AddInteger(i + 1)));
                mpe[i] = ZeHashedString(ZeString(ZeFormatter("MCmpe{0}").AddInteger(i + 1)));
            }
        }
    };
    static const Keys kKeys;
    for (int32_t i = 0; i < 16; ++i)
        ZeValueParameter::StoreAttribute_Int(context, kKeys.sources[i], m_midiOptions.mainControllerSources[i],
                                             kDefaults[i]);
    if (m_midiOptions.mpeOption)
        for (int32_t i = 0; i < 16; ++i)
            ZeValueParameter::StoreAttribute_Bool(context, kKeys.mpe[i], m_midiOptions.mainControllerMPE[i], false);
    StoreBlock(context, "MainControllers",
               [this](ZeStoreContext& sub)
               {
                   const ZeHashedString& idKey = Key<"CurrentPresetID">();
                   const ZeHashedString& nameKey = Key<"CurrentPresetName">();
                   ZeXMLElement& element = *sub.element;
                   if (sub.IsSaving())
                   {
                       if (!m_midiOptions.mainControllersPresetId.IsEmpty())
                           element.SetAttribute(idKey, ZeVariant(m_midiOptions.mainControllersPresetId));
                       if (!m_midiOptions.mainControllersPresetName.IsEmpty())
                           element.SetAttribute(nameKey, ZeVariant(m_midiOptions.mainControllersPresetName));
                       return;
                   }
                   ZeString& id = m_midiOptions.mainControllersPresetId;
                   id = element.HasAttribute(idKey) ? element.GetAttribute().ToString() : ZeString();
                   if (element.HasAttribute(nameKey))
                   {
                       m_midiOptions.mainControllersPresetName = element.GetAttribute().ToString();
                       return;
                   }
                   // Without a name, the last part of the id's path names the preset.
                   const int32_t tilde = id.ReverseFindChar(u'~', id.Length() - 1);
                   m_midiOptions.mainControllersPresetName =
                       tilde < 0 ? id : id.Mid(tilde + 1, id.Length() - tilde - 1);
               });
}

// [SECTION] editor layout and processing options record ------------------------------------------------

void ZeAudioPlugin::RememberOpenEditorSize()
{
    if (m_editor != nullptr && m_editor->HasEditorWindow())
        m_editor->RememberEditorSize();
}

void ZeAudioPlugin::StoreEditorState(ZeStoreContext& context)
{
    const bool restricted = IsRestrictedTree(context);
    const bool saving = context.IsSaving();
    if (!m_lightweightPlugin)
    {
        // The meter sections follow presets too.
        ZeXMLElement* meters = context.element->FindOrAddSubItem(ZeString("Meters2"));
        ZeStoreContext metersContext{context.flags & 0x03, meters};
        StoreMeters(metersContext);
        struct Section
        {
            const char* key;
            uint32_t kinds;
        };
        static constexpr Section kSections[6] = {
            {"MetersCollapsedIO", kMeterInput | kMeterOutput | kMeterTruePeak},
            {"MetersCollapsedStereo", kMeterMidSide | kMeterWidth},
            {"MetersCollapsedLoudness", kMeterLoudness | kMeterLoudnessRange},
            {"MetersCollapsedPLR", kMeterPLR},
            {"MetersCollapsedCrest", kMeterCrest},
            {"MetersCollapsedGain", kMeterGainReduction | kMeterGain | kMeterSaturation},
        };
        for (int i = 0; i < 6; ++i)
            if ((m_meterKinds & kSections[i].kinds) != 0)
                // The crest section starts collapsed: only an expanded one is written.
                ZeValueParameter::StoreAttribute_Bool(context, ZeString::FromLatin1(kSections[i].key),
                                                      m_editorRecord.metersCollapsed[i], i == 4);
        if (saving)
            RememberOpenEditorSize();
    }
    if (!saving && restricted)
    {
        // Presets never change the panel arrangement or the processing layout.
    }
    else
    {
        if (!m_lightweightPlugin)
        {
            if (m_editorOptions.hasRightPanel)
                StoreBool<"CollapsedRightPanel">(context, m_editorRecord.rightPanelCollapsed,
                                                 m_editorOptions.rightPanelCollapsedByDefault);
            if (m_editorOptions.hasMultiParameterPanel)
                StoreBool<"MultiParametersCollapsed">(context, m_editorRecord.multiParametersCollapsed, true);
            StoreBool<"PluginToolbarCollapsed">(context, m_editorRecord.pluginToolbarCollapsed, false);
            StoreBool<"PianoViewCollapsed">(context, m_editorRecord.pianoViewCollapsed, true);
            StoreBool<"CollapsedMultiParamLFOPanel">(context, m_editorRecord.multiParamLFOPanelCollapsed,
                                                     m_editorOptions.multiParamLFOPanelCollapsedByDefault);
        }
        StoreInt<"MaxLFOBlockSize">(context, GetSharedState().maxLFOBlockSize, 256);
        if (m_offersParallelization)
            StoreBool<"Parallelization">(context, m_pluginSettings.parallelization, false);
    }
    if (!m_lightweightPlugin && (saving || !restricted))
    {
        ZeValueParameter::StoreAttribute_Double(context, ZeString("LRSplitterSize1"), m_editorRecord.splitterSize1, 0.0,
                                                -1.7e308, 1.7e308);
        ZeValueParameter::StoreAttribute_Double(context, ZeString("LRSplitterSize2"), m_editorRecord.splitterSize2, 0.0,
                                                -1.7e308, 1.7e308);
    }
    StoreBool<"SampleAccurateEvents">(context, m_sampleAccurateEvents, true);
    // A plug-in that takes MIDI to its modulators or controllers passes it on, as one without inputs;
    // an instrument without inputs keeps the switch also inside a host.
    if (((m_inputBusCount == 0 || m_hasModulators || m_hasControllers || m_hasNoteControllers) && !m_isSubPlugin) ||
        (m_noteInstrument && m_inputBusCount == 0))
        StoreBool<"MIDIThru">(context, m_midiThru, false);
    if (m_offersSinc)
        StoreBool<"Sinc">(context, GetSharedState().sinc, false);
    // A plug-in that hides the switch keeps no value of it either.
    if (m_keepsPhaseSynchronised && !m_editorOptions.hidePhaseSynchronisation)
    {
        const ZeHashedString& key = Key<"SynchronizePhase">();
        bool& value = GetSharedState().synchronizePhase;
        if (saving)
            context.element->SetAttribute(key, ZeVariant(value));
        else if (context.element->HasAttribute(key))
            value = context.element->GetAttribute().ToBool();
    }
}
