// [SECTION] construction and initialisation
// [SECTION] names and chain
// [SECTION] the editor object
// ZeAudioPlugin: construction and initialisation, names and chain, and the editor object; the block
// road lives in ZeAudioPlugin_Setup.cpp, _Block.cpp, _SubBlocks.cpp and _ChannelModes.cpp.
#include "plugin/core/ZeAudioPlugin.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/settings/ZeHostTempo.h"
#include "core/threads/ZeLock.h"
#include "core/threads/ZeThread.h"
#include "dsp/ZeOversampler.h"
#include "dsp/ZeSaturator.h"
#include "graphics/ZeBitmap.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZeAudioPlugin_Internal.h"
#include "plugin/core/ZeEditorKit.h"
#include "plugin/core/ZeParameterListCheck.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeAudioPluginBase_Internal.h"
#include "plugin/core/base/ZeAutomationGuard.h"
#include "plugin/core/channels/ZeChannelModes.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <vector>

bool ZeAudioPlugin::s_pluginSleepOnSilence = true;
bool ZeAudioPlugin::s_silenceWhenBusy = false;
bool ZeAudioPlugin::s_defaultColorsByType = false;
bool ZeAudioPlugin::s_surroundEnabled = false;
bool ZeAudioPlugin::s_ambisonicsEnabled = false;
const int32_t ZeAudioPlugin::kOversamplingFactors[15] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 64, 128, 256, 512, 1024};
const char* const ZeAudioPlugin::kOversamplingItems[15] = {"1x",  "2x",  "3x",  "4x",   "5x",   "6x",   "7x",   "8x",
                                                           "16x", "32x", "64x", "128x", "256x", "512x", "1024x"};

// [SECTION] construction and initialisation --------------------------------------------------------------

ZeAudioPlugin::ZeAudioPlugin()
{
    // A new instance starts with its toolbar as the global setting says (collapsed by default).
    m_editorRecord.pluginToolbarCollapsed = ZeGetGlobalSettings().defaultCollapsePluginToolbar;
    // The saturators of the signal path read the "Saturation antialiasing" switch from the DSP
    // library, which cannot see the GUI's settings record.
    SetSaturationAntialiasing(ZeGetGlobalSettings().saturationAntialiasing);
    m_oversamplingNormal.SetupChoice(this, ZeString("Oversampling (normal)"), ZeString("~"), ZeString(),
                                     kOversamplingItems, 15, 0);
    m_oversamplingOffline.SetupChoice(this, ZeString("Oversampling (offline)"), ZeString("~"), ZeString(),
                                      kOversamplingItems, 15, 0);
    m_hqOversampling.SetupSwitch(this, ZeString("HQ oversampling"), ZeString(), ZeString(), true);
    m_hqOversampling.SetFlag(ZeParameterFlag::Stored, false);
    m_hqOversampling.SetFlag(ZeParameterFlag::Immediate, true);
    m_bypass.SetupSwitchOffHidden(this, ZeString("Bypass"));
    m_presetPrevious.SetupRange(this, ZeString("Preset trigger - previous"), ZeString("PTPrev"), ZeString(), 0.0, 1.0,
                                0.0);
    m_presetNext.SetupRange(this, ZeString("Preset trigger - next"), ZeString("PTNext"), ZeString(), 0.0, 1.0, 0.0);
    for (ZeParameter* p : {static_cast<ZeParameter*>(&m_oversamplingNormal),
                           static_cast<ZeParameter*>(&m_oversamplingOffline), static_cast<ZeParameter*>(&m_bypass),
                           static_cast<ZeParameter*>(&m_presetPrevious), static_cast<ZeParameter*>(&m_presetNext)})
        p->SetFlag(ZeParameterFlag::Randomizable, false);
    m_oversamplingNormal.SetFlag(ZeParameterFlag::Automatable, false);
    m_oversamplingOffline.SetFlag(ZeParameterFlag::Automatable, false);
    m_hqOversampling.SetFlag(ZeParameterFlag::Automatable, false);
    m_bypass.SetFlag(ZeParameterFlag::MarksOwner, false);
    m_presetPrevious.SetFlag(ZeParameterFlag::Automatable, true);
    m_presetNext.SetFlag(ZeParameterFlag::Automatable, true);
    // A change of either preset trigger wakes the plug-in and its parents.
    for (ZeDoubleParameter* trigger : {&m_presetPrevious, &m_presetNext})
        trigger->OnValueApplied.AddHandler(this,
                                           [this](ZeParameterEventArgs&)
                                           {
                                               // The wake-up state is the blocks': changed under
                                               // the plug-in lock, which a thread that runs blocks
                                               // only tries (a refused try leaves the wake to the
                                               // block that holds it and hears the sound).
                                               ZeLock& lock = GetPluginLock();
                                               if (!lock.Lock(!ZeAudioThreadScope::IsActive(), 1, false))
                                                   return;
                                               WakeUpChain();
                                               lock.Unlock(1);
                                           });
    m_oversamplingNormal.OnValueApplied.AddHandler(this, &ZeAudioPlugin::OnOversamplingChanged);
    m_hqOversampling.OnValueApplied.AddHandler(this, &ZeAudioPlugin::OnOversamplingChanged);
    m_oversamplingOffline.OnValueApplied.AddHandler(this, &ZeAudioPlugin::OnOfflineOversamplingChanged);
    // A change deferred by a block: whichever of the two applies to the rendering mode by now.
    m_oversamplingChange.AddHandler(this,
                                    [this](ZeParameterEventArgs& args)
                                    {
                                        OnOversamplingChanged(args);
                                        OnOfflineOversamplingChanged(args);
                                    });
    OnLatencyCheck.AddHandler(this, &ZeAudioPlugin::OnLatencyCheckRequest);
    m_latencyCheckDue.AddHandler(this, [this](ZePluginEventArgs&) { MakeDueLatencyCheck(); });
    OnModulationBlockSizeChanged.AddHandler(this, [this](ZePluginEventArgs&) { UpdateModulationBlockSize(); });
    OnResetRequest.AddHandler(this, [this](ZePluginEventArgs&) { ResetAndReportLatency(); });
    OnPresetStep.AddHandler(this, [this](ZePluginEventArgs& args) { EnsureEditor().OnPresetStepRequest(args.value); });
    OnProgramChange.AddHandler(this, [this](ZePluginEventArgs& args)
                               { ProcessProgramChange(args.value & 0xFF, (args.value >> 8) & 0xFF); });
    m_surround.Reset(m_maximalChannels);
    m_inputBusCount = 1;
    m_outputBusCount = 1;
    ReadPluginConfiguration();
}

ZeAudioPlugin::~ZeAudioPlugin()
{
    // The online workers end before anything they were started for goes.
    m_backgroundThreads.clear();
    // The derived plug-in's parameters are gone already: the editor must not reach them.
    if (m_editor != nullptr && m_editor->GetEditorWindow() != nullptr)
    {
        m_parameters.clear();
        DestroyPluginWindow();
    }
    else
    {
        // Tool windows can be open without an editor (a parameter's MIDI learn, a host without a
        // GUI); with one, DestroyPluginWindow closed them with its contents.
        CloseToolWindows();
        m_editor.reset();
    }
    ClearParameters();
    // A sub-plug-in that goes without a shutdown (a host's slot replaced) leaves its host's MIDI
    // listeners here, before its blocks' objects go.
    if (m_parent != nullptr)
        m_parent->RemoveMIDIListener(this);
}

void ZeAudioPlugin::CreateParameters()
{
    CreateOwnParameters();
    AddStandardParameters();
}

void ZeAudioPlugin::CreateOwnParameters()
{
    // The plug-in's own parameters in list order, leaving out the standard ones (members of this
    // object: a parameter that lies outside it is none of them).
    OwnGroupTexts groups;
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    std::vector<ZeEqualizer*> equalizers;
    for (ZeParameter* parameter : m_parameters)
    {
        if (reinterpret_cast<uintptr_t>(parameter) - self < sizeof(ZeAudioPlugin) &&
            (parameter == &m_bypass || parameter == &m_oversamplingNormal || parameter == &m_oversamplingOffline ||
             parameter == &m_hqOversampling || parameter == &m_presetPrevious || parameter == &m_presetNext ||
             parameter == &m_deviceParameter))
            continue;
        // An equalizer's named band parameters go in under their bands' groups, all of that
        // equalizer's where its first one stands.
        if (ZeEqualizer* equalizer = ZeEqualizer::FindNamedBandParameterOwner(parameter))
        {
            if (std::find(equalizers.begin(), equalizers.end(), equalizer) == equalizers.end())
            {
                equalizers.push_back(equalizer);
                equalizer->RegisterBandParameters(this);
            }
            continue;
        }
        AddOwnParameter(parameter, groups);
    }
    // The optional parameters of the modulation sources that run on this plug-in (the points of
    // their assignable shapes), as their last update left them.
    for (ZeModulatorSet* set : GetModulatorSets())
        set->RegisterParameterSet(this);
}

void ZeAudioPlugin::FinishParameters()
{
    if (!m_multiParametersOnlyAutomation)
        return;
    const bool modulators = !m_hasDeviceOnlyView && m_parent == nullptr && m_modulatorPart != nullptr;
    for (int32_t i = 0; i < GetRecordCount(); ++i)
    {
        ZeParameter* parameter = GetRecord(i)->parameter;
        const bool modulator = modulators && m_modulatorPart->FindItemOwning(parameter) >= 0;
        const bool multi = m_multiParameterPart != nullptr && m_multiParameterPart->FindItemOwning(parameter) >= 0;
        parameter->SetFlag(ZeParameterFlag::Automatable, multi || modulator || parameter == &m_deviceParameter);
        if (modulator)
            parameter->SetOrderValue(120000);
    }
}

void ZeAudioPlugin::AddStandardParameters()
{
    const int32_t first = GetRecordCount();
    // The editor shows these through its caption buttons and toolbar, not in the parameter editor.
    for (ZeValueParameter* parameter :
         {static_cast<ZeValueParameter*>(&m_bypass), static_cast<ZeValueParameter*>(&m_oversamplingNormal),
          static_cast<ZeValueParameter*>(&m_oversamplingOffline), static_cast<ZeValueParameter*>(&m_hqOversampling),
          static_cast<ZeValueParameter*>(&m_presetPrevious), static_cast<ZeValueParameter*>(&m_presetNext)})
        parameter->editorHints.hiddenInEditor = true;
    if (m_hasBypassFeature)
        AddParameter(&m_bypass, ZeString());
    if (m_hasOversamplingFeature)
        for (ZeParameter* parameter :
             {static_cast<ZeParameter*>(&m_oversamplingNormal), static_cast<ZeParameter*>(&m_oversamplingOffline),
              static_cast<ZeParameter*>(&m_hqOversampling)})
            AddParameter(parameter, ZeString());
    // Outside the compatibility mode the standard switches are not automated by the host (the
    // bank does the same for its modulators' settings, keeping each modulator's switch).
    const int32_t modulators = GetRecordCount();
    if (m_modulatorPart != nullptr)
        m_modulatorPart->RegisterParameters();
    if (!m_automationCompatibilityV10 || m_parameterLayoutVersion >= 120000)
        for (int32_t i = first; i < modulators; ++i)
            if (ZeParameter* parameter = GetRecord(i)->parameter; parameter->HasFlag(ZeParameterFlag::Automatable))
                parameter->SetFlag(ZeParameterFlag::Automatable, false);
    if (m_multiParameterPart != nullptr)
        m_multiParameterPart->RegisterParameters();
    // The MIDI controllers and note controllers, then the arpeggiator.
    for (ZePluginPart* part : {m_controllerPart.get(), m_arpPart.get()})
        if (part != nullptr)
            part->RegisterParameters();
    if (m_hasPresetTriggers && m_parent == nullptr)
        for (ZeDoubleParameter* trigger : {&m_presetPrevious, &m_presetNext})
        {
            trigger->SetOrderValue(std::max(trigger->GetOrderValue(), 73));
            AddParameter(trigger, ZeString());
        }
    AddDeviceSelectorParameter();
}

void ZeAudioPlugin::PrepareConfiguration()
{
    m_bypass.SetFlag(ZeParameterFlag::Automatable, false);
    // A plug-in that allows more than stereo allows a full ambisonics layout when the process-wide
    // configuration turns ambisonics on.
    if (m_maximalChannels <= 2)
        m_surroundCapable = false;
    else if (s_ambisonicsEnabled)
        m_maximalChannels = 64;
    if (!m_hasPresetComparison)
    {
        m_hasAHSlots = false;
        m_editorOptions.showAHPresets = false;
        m_editorOptions.showMorphButton = false;
    }
    if (m_lightweightPlugin)
        return;
    constexpr int32_t kLargest = 0x7FFFFFFF;
    const int32_t minimal = m_minimalMultiParameterCount;
    if (!m_automationCompatibilityV10)
    {
        if (minimal > 0)
        {
            if (m_multiParameterUpperLimit == 0)
                m_multiParameterUpperLimit = kLargest;
            m_multiParameterCount = std::max(m_multiParameterCount, minimal);
            m_editorOptions.multiParameterLayout = true;
        }
        // Outside the compatibility mode every plug-in keeps the one current host layout.
        m_parameterLayoutVersion = 110000;
    }
    else if (minimal != 0)
    {
        // The compatibility mode remembers where the older layout's multiparameters ended.
        m_secondLayoutVersion = 110000;
        m_oldMultiParameterCount = m_multiParameterCount;
        m_firstAddedMultiParameter = std::min(m_firstAddedMultiParameter, m_oldMultiParameterCount);
        m_multiParameterCount = std::max(m_multiParameterCount, minimal);
        m_editorOptions.multiParameterLayout = true;
    }
}

namespace
{
std::atomic<const ZePluginPartMaker*> s_partMaker{nullptr};
}

void ZeAudioPlugin::SetPartMaker(const ZePluginPartMaker* maker) noexcept
{
    s_partMaker.store(maker, std::memory_order_release);
}

const ZePluginPartMaker* ZeAudioPlugin::GetPartMaker() noexcept
{
    return s_partMaker.load(std::memory_order_acquire);
}

void ZeAudioPlugin::CreateModulators(int32_t count)
{
    // Without a maker the plug-in still has modulators: their part is kept as read.
    if (const ZePluginPartMaker* maker = GetPartMaker())
        maker->MakeModulators(*this, count);
    m_hasModulators = true;
    m_modulatorsEnabled = true;
    // A bank made once the host list exists joins it (the list is built again with its parameters).
    if (m_modulatorBank != nullptr && GetRecordCount() > 0)
        RebuildParameterList();
}

void ZeAudioPlugin::AdoptModulatorBank(ZeModulatorBank* bank, std::unique_ptr<ZePluginPart> part) noexcept
{
    m_modulatorPart = std::move(part);
    m_modulatorBank = bank;
}

void ZeAudioPlugin::CreateMultiParameters(int32_t count)
{
    if (count <= 0)
        return;
    // Many multiparameters need a larger panel, 32 and more the largest.
    m_editorOptions.largerMultiParameterPanel = count > 15;
    m_editorOptions.largestMultiParameterPanel = count >= 32;
    if (const ZePluginPartMaker* maker = GetPartMaker())
        maker->MakeMultiParameters(*this, count);
    m_hasMultiParameters = true;
}

int32_t ZeAudioPlugin::GetMultiParameterCount() const noexcept
{
    return m_multiParameterPart != nullptr ? m_multiParameterPart->GetCount() : 0;
}

void ZeAudioPlugin::CheckParameterList()
{
    if (ZeGetGlobalSettings().compatibilityCheck)
        ZeCheckParameterList(*this, GetName(), GetParameterListFolder());
}

ZeString ZeAudioPlugin::GetParameterListFolder()
{
    ZeString folder = ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::UserData), ZeString("ParameterLists"));
    if (!s_automationCompatibility)
        folder.Append(ZeString("_V11"));
    return folder;
}

void ZeAudioPlugin::OnAutoGainSet()
{
    if (const ZePluginPartMaker* maker = GetPartMaker())
        maker->ComputeOptimalOutputGain(*this, false);
}

ZeString ZeAudioPlugin::GetMultiParameterValueTexts() const
{
    ZeString texts;
    for (int32_t i = 0; i < GetMultiParameterCount(); ++i)
    {
        ZeString text;
        m_multiParameterPart->GetItemValueText(i, text);
        texts.Append(text).Append(ZeString(" , "));
    }
    return texts;
}

int32_t ZeAudioPlugin::GetModulatorCount() const
{
    return m_modulatorPart != nullptr ? m_modulatorPart->GetCount() : 0;
}

void ZeAudioPlugin::AdoptMultiParameters(ZeMultiParameterList* list, std::unique_ptr<ZePluginPart> part) noexcept
{
    m_multiParameterPart = std::move(part);
    m_multiParameters = list;
}

void ZeAudioPlugin::CreateMIDIControllers(int32_t count)
{
    // Without a maker the plug-in still has controllers: their part is kept as read.
    if (const ZePluginPartMaker* maker = GetPartMaker())
        maker->MakeMIDIControllers(*this, count, 0);
    m_hasControllers = m_hasControllers || count > 0;
}

void ZeAudioPlugin::CreateMIDINoteControllers(int32_t count)
{
    if (const ZePluginPartMaker* maker = GetPartMaker())
        maker->MakeMIDIControllers(*this, 0, count);
    m_hasNoteControllers = m_hasNoteControllers || count > 0;
}

void ZeAudioPlugin::CreateArp()
{
    if (const ZePluginPartMaker* maker = GetPartMaker(); maker != nullptr && m_arp == nullptr)
        maker->MakeArp(*this);
    m_hasArpeggiator = true;
}

void ZeAudioPlugin::CreateParamLock()
{
    // The lock keeps values across preset loads: without presets there is nothing to keep them from.
    if (!m_hasPresets)
        return;
    if (const ZePluginPartMaker* maker = GetPartMaker(); maker != nullptr && m_paramLock == nullptr)
        maker->MakeParamLock(*this);
    m_hasParameterLock = true;
}

void ZeAudioPlugin::AdoptMIDIControllers(ZeMIDIControllerSet* set, std::unique_ptr<ZePluginPart> part) noexcept
{
    m_controllerPart = std::move(part);
    m_controllerSet = set;
}

void ZeAudioPlugin::ProcessProgramChangeSimulation(double value)
{
    const int32_t count = std::clamp(m_midiOptions.simulateProgramValues, 2, 128);
    const double scaled = std::clamp(count * value, 0.0, static_cast<double>(count));
    const int32_t index = std::max(0, std::min(count - 1, static_cast<int32_t>(scaled)));
    OnProgramSelect.Post(ZePluginEventArgs{this, index});
}

void ZeAudioPlugin::ApplyMPEZones()
{
    if (m_controllerPart == nullptr)
        return;
    const int32_t members = m_midiOptions.enableMPE ? m_midiOptions.mpeZoneChannels : 0;
    const bool upper = m_midiOptions.mpeZoneActive == 1;
    m_controllerPart->SetMPEZones(upper ? 0 : members, upper ? members : 0);
}

void ZeAudioPlugin::AdoptArp(ZeArp* arp, std::unique_ptr<ZePluginPart> part) noexcept
{
    m_arpPart = std::move(part);
    m_arp = arp;
}

void ZeAudioPlugin::AdoptParamLock(ZeParamLock* lock, std::unique_ptr<ZePluginPart> part) noexcept
{
    m_lockPart = std::move(part);
    m_paramLock = lock;
}

void ZeAudioPlugin::AdoptCustomPlugin(ZeCustomPlugin* custom, std::unique_ptr<ZePluginPart> part) noexcept
{
    m_customPlugin = nullptr;
    m_customPluginPart = std::move(part);
    m_customPlugin = custom;
}

bool ZeAudioPlugin::IsParameterTargeted(const ZeParameter* parameter)
{
    const int32_t index = FindParameterObject(parameter);
    if (index < 0)
        return false;
    for (const ZePluginPart* part :
         {m_multiParameterPart.get(), m_modulatorPart.get(), m_controllerPart.get(), m_lockPart.get()})
        if (part != nullptr && part->TargetsParameter(index))
            return true;
    return false;
}

bool ZeAudioPlugin::IsMIDIControllerFree(int32_t controller)
{
    // Only an active controller set holds numbers: switched off, its assignments wait unused.
    return m_controllerPart == nullptr || !m_midiOptions.controllersEnabled ||
           !m_controllerPart->AssignsControllerNumber(controller);
}

void ZeAudioPlugin::ResolveParameterLinks()
{
    for (ZePluginPart* part :
         {m_multiParameterPart.get(), m_modulatorPart.get(), m_lockPart.get(), m_controllerPart.get()})
        if (part != nullptr)
            part->ResolveLinks();
}

void ZeAudioPlugin::RefreshLinkOwners()
{
    for (ZePluginPart* part : {m_multiParameterPart.get(), m_modulatorPart.get()})
        if (part != nullptr)
            part->RefreshItems();
    // The controls made for them (the editor's, a custom GUI's) follow.
    for (ZePluginPart* part : {m_multiParameterPart.get(), m_modulatorPart.get()})
        if (part != nullptr)
            EnsureEditor().ActualiseEditorControls(*part);
}

void ZeAudioPlugin::RecompileMultiParameterLinks()
{
    if (m_multiParameterPart != nullptr)
        m_multiParameterPart->RecompileLinks();
}

void ZeAudioPlugin::UpdateMultiParameters(bool recompute, bool refresh)
{
    if (m_multiParameterPart != nullptr)
        m_multiParameterPart->UpdateItems(recompute, refresh);
}

void ZeAudioPlugin::UpdateModulatorChannels()
{
    if (m_modulatorPart != nullptr)
        m_modulatorPart->UpdateChannels(m_processedChannels);
}

void ZeAudioPlugin::ParamLockSaveValues()
{
    if (m_lockPart != nullptr)
        m_lockPart->BeforeLoad();
}

void ZeAudioPlugin::ParamLockRestoreValues() noexcept
{
    if (m_lockPart != nullptr)
        m_lockPart->AfterLoad();
}

void ZeAudioPlugin::SetupProduct()
{
    m_surround.Reset(std::max(1, m_maximalChannels));
    if (!m_lightweightPlugin && m_multiParameterPart == nullptr)
        CreateMultiParameters(m_multiParameterCount);
    if (!m_lightweightPlugin && m_modulatorCount > 0 && m_modulatorPart == nullptr)
    {
        CreateModulators(m_modulatorCount);
        // An effect's modulators listen to a side-chain bus of their own.
        if (m_inputBusCount == 1 && GetModulatorCount() > 0 && m_modulatorSideChain)
            m_inputBusCount = 2;
    }
    // The optional MIDI parts the configuration asks for, made once. A lightweight plug-in stores
    // none of them, so it makes none either.
    if (!m_lightweightPlugin)
    {
        if (m_midiControllerCount > 0 && m_controllerPart == nullptr)
        {
            CreateMIDIControllers(m_midiControllerCount);
            CreateMIDINoteControllers(m_midiControllerCount);
        }
        if (m_hasArpeggiator && m_arpPart == nullptr)
            CreateArp();
        // The parameter lock keeps values across preset loads: a plug-in without presets has none.
        if (m_hasParameterLock && m_hasPresets && m_lockPart == nullptr)
            CreateParamLock();
    }
    struct Category
    {
        const char* text;
        uint8_t red, green, blue;
        int32_t scheme;
    };
    static const Category kCategories[] = {
        {"Dynamics", 127, 93, 0, 0},  {"EQ", 0, 127, 27, 1},      {"Filter", 0, 127, 27, 1},
        {"Reverb", 114, 127, 0, 2},   {"Delay", 114, 127, 0, 2},  {"Modulation", 0, 73, 127, 3},
        {"Distortion", 127, 0, 0, 4}, {"Stereo", 0, 127, 125, 5}, {"Pitch Shift", 127, 0, 50, 6},
        {"Time", 127, 42, 110, 6},    {"Tools", 79, 108, 127, 7},
    };
    m_categoryScheme = 3;
    for (const Category& category : kCategories)
        if (m_category == ZeString::FromUTF8(category.text))
        {
            m_defaultColor = ZeColor::FromRGBA(category.red, category.green, category.blue, 255);
            m_categoryScheme = category.scheme;
            break;
        }
    // A top-level plug-in tells its windows the colours of its category.
    if (m_parent == nullptr && !m_isSubPlugin && s_defaultColorsByType)
    {
        if (m_colorSchemeIndex < 0)
            m_colorSchemeIndex = m_categoryScheme;
        m_defSettings.SetAttribute(ZeHashedString(ZeString("ColorScheme")), ZeVariant(m_colorSchemeIndex));
        m_defSettings.SetAttribute(ZeHashedString(ZeString("SetDefaultColors")), ZeVariant(1));
    }
}

void ZeAudioPlugin::InitializePlugin()
{
    PrepareConfiguration();
    SetupProduct();
    LoadDeviceList();
    if (!m_lightweightPlugin)
    {
        // The deferral ends as it began on every path, an error's included; the outermost one
        // builds the host-parameter list once the set-up below is done.
        const ZeParameterInitDeferGuard deferRebuild(this);
        InitializeParameters(true);
        m_fingerprint = GetParameterFingerprint();
        AfterParametersInitialized();
        // The user's default settings, when any were set, come before slot A takes the state; a
        // sub-plug-in starts from what its host gives it.
        const bool defaults = !m_isSubPlugin && LoadDefaultSettings();
        // Without settings of its own the plug-in starts on its default device.
        if (!defaults && m_hasDevices)
            SelectDefaultDevice(m_defaultDeviceFromConfiguration);
        if (m_hasAHSlots)
            InitializeAHSlots();
    }
    UpdateModulationBlockSize();
    // From now on a root plug-in records undo steps; a hosted one leaves them to its root.
    if (m_parent == nullptr && !m_isSubPlugin)
        m_undoSuspension.store(0);
    m_initialized = true;
}

void ZeAudioPlugin::ShutdownPlugin()
{
    DestroyPluginWindow();
    ResetArpeggiator();
    m_parameters.clear();
    ClearParameters();
    if (m_parent != nullptr)
        m_parent->RemoveMIDIListener(this);
}

void ZeAudioPlugin::AddMIDIListener(ZeAudioPlugin* listener)
{
    if (listener == nullptr || listener == this)
        return;
    // Made room for before the lock: the blocks that walk the list wait no longer than the insert.
    m_midiListeners.reserve(m_midiListeners.size() + 1);
    const ZeLockGuard guard(GetPluginLock(), true, 1);
    if (std::find(m_midiListeners.begin(), m_midiListeners.end(), listener) == m_midiListeners.end())
    {
        listener->m_listenedMIDI.Clear();
        m_midiListeners.push_back(listener);
    }
}

void ZeAudioPlugin::RemoveMIDIListener(ZeAudioPlugin* listener)
{
    const ZeLockGuard guard(GetPluginLock(), true, 1);
    m_midiListeners.erase(std::remove(m_midiListeners.begin(), m_midiListeners.end(), listener), m_midiListeners.end());
}

void ZeAudioPlugin::InitializeSubPlugin(ZeAudioPlugin& parent, ZeAudioPlugin& child, bool chainLatencyCheck)
{
    if (parent.m_readWriteLocksForSubPlugins)
    {
        child.m_readWriteLocksForSubPlugins = true;
        child.m_lockPair = std::make_unique<ZeCriticalSectionPair>();
        child.m_pluginLock = &child.m_lockPair->First();
        child.m_processLock = &child.m_lockPair->Second();
    }
    child.m_parent = &parent;
    child.m_isSubPlugin = true;
    // Set before the child's parameters are made: an instance played only through voices makes its
    // own (a percussion generator's auto-restart in place of its trigger).
    child.m_inactiveInstance = parent.m_inactiveInstance;
    if (parent.m_editorOptions.noTopBar)
        child.m_editorOptions.noTopBar = true;
    if (child.m_shareStateWithParent)
        child.ShareStateOf(parent);
    child.m_minimumOrderValue = parent.m_minimumOrderValue;
    // A hosted plug-in lays its host parameters out as the plug-in that hosts it does.
    child.m_parameterLayoutVersion = parent.m_parameterLayoutVersion;
    if (!parent.m_keepSideChainInSubPlugins && child.m_inputBusCount > 1)
        child.m_inputBusCount = 1;
    child.m_requestedMode = 11;
    child.InitializePlugin();
    child.AfterSubPluginInitialized();
    // The child's requests reach the parent.
    child.OnClearParametersRequest.AddHandler(&parent, [p = &parent](ZePluginEventArgs& a)
                                              { p->OnClearParametersRequest.ExecuteImmediately(a); });
    child.OnRebuildParametersRequest.AddHandler(&parent, [p = &parent](ZePluginEventArgs& a)
                                                { p->OnRebuildParametersRequest.ExecuteImmediately(a); });
    child.OnModulationBlockSizeChanged.AddHandler(&parent, [p = &parent](ZePluginEventArgs& a)
                                                  { p->OnModulationBlockSizeChanged.ExecuteImmediately(a); });
    if (chainLatencyCheck)
        child.OnLatencyCheck.AddHandler(&parent, [p = &parent](ZePluginEventArgs& a)
                                        { p->OnLatencyCheck.ExecuteImmediately(a); });
    // The parent's MIDI reaches the child through the parent's blocks.
    if (parent.m_forwardMIDIToSubPlugins)
        parent.AddMIDIListener(&child);
}

// [SECTION] names and chain --------------------------------------------------------------------------------

bool ZeAudioPlugin::IsInChainNamed(const ZeString& name) const
{
    for (const ZeAudioPlugin* p = this; p != nullptr; p = p->m_parent)
        if (p->HasName(name))
            return true;
    return false;
}

ZeString ZeAudioPlugin::GetChainName() const
{
    if (m_parent == nullptr)
        return m_pluginName;
    ZeString name = m_parent->GetChainName();
    name.Append(ZeString(" - "));
    name.Append(m_pluginName);
    return name;
}

void ZeAudioPlugin::SetBusCounts(int32_t inputs, int32_t outputs) noexcept
{
    m_inputBusCount = inputs;
    m_outputBusCount = outputs;
    UpdateRoadLayout();
}

// [SECTION] the editor object ------------------------------------------------------------------------

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPlugin::CreateEditorObject()
{
    const ZeEditorKit* kit = ZeEditorKit::GetInstalled();
    return kit != nullptr ? kit->MakeEditor(*this) : ZeMakeHeadlessEditor(*this);
}

ZeAudioPluginEditorInterface& ZeAudioPlugin::EnsureEditor()
{
    if (m_editor == nullptr)
        m_editor = CreateEditorObject();
    return *m_editor;
}

bool ZeAudioPlugin::CreateEditor()
{
    return EnsureEditor().CreateEditorWindow();
}

void ZeAudioPlugin::ShowEditor()
{
    EnsureEditor().ShowEditorWindow();
}

void ZeAudioPlugin::CreateEditorNativeWindow(bool child)
{
    if (m_editor != nullptr)
        m_editor->CreateEditorNativeWindow(child);
}

void ZeAudioPlugin::SetEditorShown(bool shown)
{
    if (m_editor != nullptr)
        m_editor->SetEditorWindowShown(shown);
    else
        m_editorShown = shown;
}

void ZeAudioPlugin::DestroyPluginWindow()
{
    // The teardown runs even without a window: it closes the tool windows, drops the meters and
    // unbinds the parameters from whatever controls they were shown in.
    EnsureEditor().DestroyEditorWindow();
    m_editor.reset();
}

bool ZeAudioPlugin::ShowParameterMenu(int32_t index, void* item)
{
    return EnsureEditor().OnParameterMenuRequest(index, item);
}

void ZeAudioPlugin::CloseToolWindows()
{
    CloseToolWindows(true);
}

void ZeAudioPlugin::CloseToolWindows(bool withControls)
{
    // These windows sit under the application's dialog root, not under the editor window, so
    // nothing else takes them down; each holds pointers into the plug-in. The editor object closes
    // them; the headless one has none.
    EnsureEditor().CloseToolWindows(withControls);
}
