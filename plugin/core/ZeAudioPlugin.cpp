// [SECTION] construction and initialisation
// [SECTION] set-up, channel resolution and latency
// [SECTION] block entry and sleep
// [SECTION] locked processing: bypass and limiter
// [SECTION] sub-blocks, time information and MIDI
// [SECTION] channel modes
// [SECTION] names and chain
// [SECTION] the editor object
#include "plugin/core/ZeAudioPlugin.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeException.h"
#include "core/ZeGlobalSettings.h"
#include "core/ZeHostTempo.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/threads/ZeThread.h"
#include "dsp/ZeOversampler.h"
#include "dsp/ZeSaturator.h"
#include "graphics/ZeBitmap.h"
#include "plugin/core/ZeAudioPluginBase_Internal.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZeAutomationGuard.h"
#include "plugin/core/ZeChannelModes.h"
#include "plugin/core/ZeLiveAGC.h"
#include "plugin/core/ZeParameterListCheck.h"
#include "plugin/core/ZePluginSharedState.h"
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
std::function<void(ZeAudioPlugin& plugin)> ZeAudioPlugin::s_closeMIDISettings;
const int32_t ZeAudioPlugin::kOversamplingFactors[15] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 64, 128, 256, 512, 1024};
const char* const ZeAudioPlugin::kOversamplingItems[15] = {"1x",  "2x",  "3x",  "4x",   "5x",   "6x",   "7x",   "8x",
                                                           "16x", "32x", "64x", "128x", "256x", "512x", "1024x"};

namespace
{
constexpr int32_t kAsleep = -100000000;
constexpr double kLimiterCeiling = 0.9942600727081299;
constexpr float kSilence = 1e-8f;
/// The tick of the coarse clock behind the last processing time (the kernel's 250 Hz tick; a finer
/// tick only makes the kept time lag by less than this).
constexpr double kClockTickSeconds = 0.004;

bool IsSilent(const float* samples, int32_t n) noexcept
{
    if (samples == nullptr)
        return true;
    for (int32_t i = 0; i < n; ++i)
        if (std::fabs(samples[i]) >= kSilence)
            return false;
    return true;
}

void ZeroBuffer(float* samples, int32_t n) noexcept
{
    if (samples != nullptr)
        std::memset(samples, 0, sizeof(float) * static_cast<size_t>(n));
}

void CopyBuffer(const float* from, float* to, int32_t n) noexcept
{
    if (from != nullptr && to != nullptr && from != to)
        std::memmove(to, from, sizeof(float) * static_cast<size_t>(n));
}

/// Passes a channel through a delay line: in place, a plain copy for delay 0, else delayed.
void PassThrough(ZeLatencyDelay& line, const float* from, float* to, int32_t n) noexcept
{
    if (to == nullptr)
        return;
    if (from == nullptr)
    {
        ZeroBuffer(to, n);
        return;
    }
    line.Process(from, to, n);
}

/// Sets the delays of a family of lines to count lines of the given delay (changed lines cleared).
void SizeLines(std::vector<ZeLatencyDelay>& lines, int32_t count, int32_t delay)
{
    lines.resize(static_cast<size_t>(std::max(0, count)));
    for (ZeLatencyDelay& line : lines)
        line.SetDelay(delay);
}
} // namespace

// [SECTION] construction and initialisation --------------------------------------------------------------

ZeAudioPlugin::ZeAudioPlugin()
{
    // A new instance starts with its toolbar as the global setting says (collapsed by default).
    m_pluginToolbarCollapsed = ZeGetGlobalSettings().defaultCollapsePluginToolbar;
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
}

void ZeAudioPlugin::CreateParameters()
{
    CreateOwnParameters();
    AddClosingParameters();
}

void ZeAudioPlugin::CreateOwnParameters()
{
    // The plug-in's own parameters in list order, leaving out the standard ones (members of this
    // object: a parameter that lies outside it is none of them).
    const ZeString noGroup;
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    std::vector<ZeEqualizer*> equalizers;
    for (ZeParameter* parameter : m_parameters)
    {
        if (reinterpret_cast<uintptr_t>(parameter) - self < sizeof(ZeAudioPlugin) &&
            (parameter == &m_bypass || parameter == &m_oversamplingNormal || parameter == &m_oversamplingOffline ||
             parameter == &m_hqOversampling || parameter == &m_presetPrevious || parameter == &m_presetNext))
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
        AddParameter(parameter, noGroup);
    }
    // The optional parameters of the modulation sources that run on this plug-in (the points of
    // their assignable shapes), as their last update left them.
    for (ZeModulatorSet* set : GetModulatorSets())
        set->RegisterParameterSet(this);
}

void ZeAudioPlugin::AddClosingParameters()
{
    AddStandardParameters();
    for (ZePluginPart* part : {m_controllerPart.get(), m_arpPart.get()})
        if (part != nullptr)
            part->RegisterParameters();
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
    if (m_hasPresetTriggers && m_parent == nullptr)
        for (ZeDoubleParameter* trigger : {&m_presetPrevious, &m_presetNext})
        {
            trigger->SetOrderValue(std::max(trigger->GetOrderValue(), 73));
            AddParameter(trigger, ZeString());
        }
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
        m_showAHPresets = false;
        m_showMorphButton = false;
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
            m_multiParameterLayout = true;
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
        m_multiParameterLayout = true;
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
    m_largerMultiParameterPanel = count > 15;
    m_largestMultiParameterPanel = count >= 32;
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

double ZeAudioPlugin::GetLiveAGCFactor() const noexcept
{
    return m_liveAGC ? m_liveAGC->GetFactor() : 1.0;
}

std::function<bool(ZeAudioPlugin& plugin)> ZeAudioPlugin::s_autoGainSetTool;

void ZeAudioPlugin::OnAutoGainSet()
{
    if (s_autoGainSetTool && s_autoGainSetTool(*this))
        return;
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
    const int32_t count = std::clamp(m_simulateProgramValues, 2, 128);
    const double scaled = std::clamp(count * value, 0.0, static_cast<double>(count));
    const int32_t index = std::max(0, std::min(count - 1, static_cast<int32_t>(scaled)));
    OnProgramSelect.Post(ZePluginEventArgs{this, index});
}

void ZeAudioPlugin::ApplyMPEZones()
{
    if (m_controllerPart == nullptr)
        return;
    const int32_t members = m_enableMPE ? m_mpeZoneChannels : 0;
    const bool upper = m_mpeZoneActive == 1;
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
    return m_controllerPart == nullptr || !m_controllersEnabled ||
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
    // The controls the editor made for them follow (through the editors' hooks, when installed).
    for (ZePluginPart* part : {m_multiParameterPart.get(), m_modulatorPart.get()})
        if (part != nullptr)
            part->ActualiseEditorControls();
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
    // The optional MIDI parts the configuration asks for, made once.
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
    if (parent.m_noTopBar)
        child.m_noTopBar = true;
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
}

// [SECTION] set-up, channel resolution and latency ---------------------------------------------------------

void ZeAudioPlugin::Setup()
{
    if (m_hostSampleRate < 1.0)
        return;
    ZeLockGuard plugin(*m_pluginLock, true, 1);
    ZeLockGuard process(*m_processLock, true, 1);
    m_inSetup = true;
    try
    {
        Setup_Locked();
    }
    catch (...)
    {
        m_inSetup = false;
        throw;
    }
    m_inSetup = false;
}

void ZeAudioPlugin::UpdateOversamplingFactor()
{
    int32_t index = m_oversamplingNormal.GetIndex();
    if (m_offline)
        index = std::max(index, m_oversamplingOffline.GetIndex());
    if (index < 0)
    {
        m_oversampling = 1;
        UpdateRoadLayout();
        return;
    }
    m_oversampling = kOversamplingFactors[std::min(index, 14)];
    UpdateRoadLayout();
}

void ZeAudioPlugin::SetOversamplingFactor(int32_t factor)
{
    if (m_oversamplingNormal.SetIndex(FindUpsamplingIndex(factor)))
        m_oversamplingNormal.PostChangeEvent();
}

void ZeAudioPlugin::Setup_Locked()
{
    if (m_autoOversamplingAtFirstSetup && !m_autoOversamplingDone)
    {
        m_autoOversamplingDone = true;
        const int32_t index = m_processingSampleRate > 80000.0 ? 1 : 0;
        for (ZeChoiceParameter* choice : {&m_oversamplingNormal, &m_oversamplingOffline})
            if (choice->SetIndex(index))
                choice->PostChangeEvent();
    }
    UpdateOversamplingFactor();
    m_processingSampleRate = m_oversampling * m_hostSampleRate;
    m_awaitingFirstBlock.store(true);
    m_clockInterval = static_cast<int32_t>(std::lround(m_hostSampleRate * kClockTickSeconds));
    m_samplesSinceClock = m_clockInterval;
    m_editRampLength = static_cast<int32_t>(m_processingSampleRate * 0.02);
    m_blockLength = 0;
    m_previousBeat = -1.0;
    m_timeDerived = false;
    const int32_t processedBefore = m_processedChannels;
    ResolveChannels();
    InitializeOversampling(true);
    m_limiterActive = m_limiter;
    // The live AGC holds an effect's output at its input's loudness, an instrument's at a fixed
    // reference.
    m_agcActive = m_agc;
    if (m_agcActive)
    {
        if (!m_liveAGC)
            m_liveAGC = std::make_unique<ZeLiveAGC>();
        m_liveAGC->Prepare(m_processingSampleRate, m_processedChannels, m_agcWindowSeconds);
        if (m_inputBusCount == 0)
            m_liveAGC->SetFixedInput(0.05, 1.0);
        else
            m_liveAGC->ClearFixedInput();
    }
    UpdateRoadLayout();
    if (m_limiterActive)
    {
        const double m = 0.01 * m_hostSampleRate;
        m_limiterCoefficients[0] = 1.0;
        m_limiterCoefficients[1] = 0.0;
        m_limiterCoefficients[2] = 0.0;
        m_limiterCoefficients[3] = std::fabs(m) < 1e-10 ? 0.0 : std::exp(-1.0 / m);
        m_limiterEnvelope.assign(static_cast<size_t>(m_processedChannels), 0.0);
        m_limiterGain.assign(static_cast<size_t>(m_processedChannels), 0.0);
    }
    m_midiQueue.clear();
    m_midiQueueBlocked = 0;
    ResetArpeggiator();
    ApplyParameterChanges();
    SetParametersChanged(false);
    InitializeLatencyCompensation();
    if (m_sleepAsSubPlugin || m_parent == nullptr)
        UpdateSleepOnSilence();
    m_silenceCountdown = kAsleep;
    m_tailRunning = true;
    // The meters' history follows the processing rate and the active channels.
    if (m_meterSet != nullptr)
    {
        ZeLockGuard meter(GetMeterLock(), true, 1);
        m_meterSet->SetupHistory(std::min(8, m_activeChannels), m_processingSampleRate);
    }
    m_runState = false;
    m_runTogglePending = false;
    UpdateModulationBlockSize();
    for (ZePluginPart* part : {m_multiParameterPart.get(), m_modulatorPart.get(), m_controllerPart.get(),
                               m_arpPart.get(), m_customPluginPart.get()})
        if (part != nullptr)
            part->Prepare();
    // A new processed channel count reaches the running modulators before the first block.
    if (m_processedChannels != processedBefore)
        UpdateModulatorChannels();
    ReserveBlockRoad();
    SetupBase();
    if (AreParametersChanged())
    {
        SetParametersChanged(false);
        ApplyParameterChanges();
    }
    // The whole set-up, for blocks that read the layout before taking the locks.
    PublishBlockLayout();
}

void ZeAudioPlugin::ReserveBlockRoad()
{
    // Oversampled, the road's blocks are as many times longer.
    const size_t n = static_cast<size_t>(m_maximumBlockSize) * static_cast<size_t>(std::max(m_oversampling, 1));
    const size_t s = static_cast<size_t>(std::max(m_stride, 1));
    const size_t ib = static_cast<size_t>(std::max(m_inputBusCount, 0));
    const size_t ob = static_cast<size_t>(std::max(m_outputBusCount, 0));
    const size_t p = static_cast<size_t>(std::max(m_processedChannels, 0));
    for (std::vector<float*>* pointers : {&m_blockInputs, &m_subBlockInputs, &m_dryPointers})
        pointers->reserve(ib * s);
    for (std::vector<float*>* pointers : {&m_blockOutputs, &m_subBlockOutputs})
        pointers->reserve(ob * s);
    m_modeCopy.reserve(2 * n);
    m_scratch.reserve(n);
    m_dryCopy.reserve(ib * p * n);
    // The modulation sources render as long sub-blocks as the road hands down: the voices' buffers
    // are made for them (up to the sets' limit) wherever the engine sizes its voices.
    for (ZeModulatorSet* set : GetModulatorSets())
        set->SetBlockCapacity(static_cast<int32_t>(std::min<size_t>(n, ZeModulatorSet::kMaxBlockCapacity)));
}

ZeString ZeAudioPlugin::GetChannelModeCaption() const
{
    if (m_requestedMode == 11 && m_isSubPlugin)
        return ZeString::FromLatin1(kZeAllChannelsCaption);
    return ZeString::FromLatin1(ZeGetChannelModeInfo(m_requestedMode).shortName);
}

void ZeAudioPlugin::ResolveChannels()
{
    int32_t mode = std::clamp(m_requestedMode, 0, ZeChannelModeInfo::kCount - 1);
    if (m_maximalChannels <= 2 && mode > 10)
        mode = 0;
    m_activeMode = mode;
    const ZeChannelModeInfo& info = ZeGetChannelModeInfo(mode);
    const int32_t h = m_hostChannels;
    int32_t f = info.processedChannels;
    int32_t p = std::min(h, info.channelCount);
    if (m_parent == nullptr)
    {
        if (mode == 11)
        {
            f = 8;
            p = std::min(h, 8);
        }
        else if (mode == 12)
        {
            f = m_surround.GetAmbisonicsChannels();
            p = std::min(h, f);
        }
        m_stride = std::max(h, std::max(2, p));
    }
    else if (f > 2)
    {
        f = p = h;
    }
    if (mode == 11 || mode == 12)
    {
        m_workingEnabled.assign(static_cast<size_t>(std::max(p, 1)), 1);
        int32_t enabled = 0;
        for (int32_t c = 0; c < p; ++c)
        {
            m_workingEnabled[static_cast<size_t>(c)] =
                c < static_cast<int32_t>(m_surround.enabled.size()) ? m_surround.enabled[static_cast<size_t>(c)] : 1;
            enabled += m_workingEnabled[static_cast<size_t>(c)] != 0 ? 1 : 0;
        }
        if (enabled == 0)
        {
            m_workingEnabled[0] = 1;
            enabled = 1;
        }
        f = std::min(f, enabled);
    }
    m_activeChannels = std::min(p, f);
    m_processedChannels = p;
    if (m_parent == nullptr)
        GetSharedState().midSide = info.midSide;
    UpdateRoadLayout();
}

void ZeAudioPlugin::InitializeLatencyCompensation()
{
    const int32_t lp = GetProcessingLatency();
    const int32_t l = GetLatency();
    m_processingLatency = lp;
    const int32_t i = m_inputBusCount;
    const int32_t o = m_outputBusCount;
    const int32_t b = std::max(i, o);
    const int32_t h = m_hostChannels;
    const int32_t p = m_processedChannels;
    SizeLines(m_passThroughLines, l == 0 ? 0 : std::min(i, o) * std::max(0, h - p), l);
    int32_t modeLines = 0;
    if (i > 0)
    {
        if (m_activeChannels < 2 && m_activeMode >= 1 && m_activeMode <= 10 && lp != 0)
            modeLines = 1;
        else if (m_activeMode >= 11 && lp != 0 &&
                 std::find(m_workingEnabled.begin(), m_workingEnabled.end(), 0) != m_workingEnabled.end())
            modeLines = b * p;
    }
    SizeLines(m_channelModeLines, modeLines, lp);
    SizeLines(m_dryLines, (!m_auditionDifference || lp == 0) ? 0 : b * p, lp);
    SizeLines(m_bypassLines, l < 1 ? 0 : std::min(i, o) * p, l);
    // The input meters wait for the output they are compared with.
    m_meterLatency = lp;
    const int32_t meterChannels = std::min(8, m_activeChannels);
    const int32_t meterBuses = i == 2 ? 2 : std::min(i, 1);
    const int32_t meterLines = lp > 0 ? meterBuses * std::max(meterChannels, 0) : 0;
    SizeLines(m_inputMeterLines, meterLines, lp);
    // The meters' own buffers also take the input gain (GetInputGain) without latency.
    const int32_t meterBuffers = meterBuses * std::max(meterChannels, 0);
    const size_t longest = static_cast<size_t>(m_maximumBlockSize) * static_cast<size_t>(std::max(m_oversampling, 1));
    m_inputMeterScratch.resize(static_cast<size_t>(meterBuffers) * longest);
    m_inputMeterPointers.resize(meterBuffers > 0 ? static_cast<size_t>(std::max(i, 1) * std::max(m_stride, 1)) : 0);
    UpdateRoadLayout();
}

int32_t ZeAudioPlugin::GetLatency()
{
    return GetProcessingLatency() / std::max(1, m_oversampling) + (m_oversampling < 2 ? 0 : GetOversamplingLatency());
}

int32_t ZeAudioPlugin::GetReportedLatency()
{
    return m_enableLatencyReporting ? GetLatency() : 0;
}

int32_t ZeAudioPlugin::GetTailLength()
{
    const int32_t tail = GetProcessingTail();
    if (tail < 0)
        return -1;
    if (m_oversampling < 2)
        return tail;
    return (tail > 0 ? tail / m_oversampling : 0) + (m_oversampler ? m_oversampler->GetTail() : 0);
}

int32_t ZeAudioPlugin::GetOversamplingLatency()
{
    return m_oversampling < 2 || !m_oversampler ? 0 : m_oversampler->GetLatency();
}

void ZeAudioPlugin::InitializeOversampling(bool configure)
{
    if (m_oversampling < 2)
    {
        m_positionScale = 1;
        m_positionOffset = 0;
        return;
    }
    if (!m_oversampler)
        m_oversampler = std::make_unique<ZeOversampler>();
    if (!configure)
        return;
    ZeLockGuard process(*m_processLock, true, 1);
    m_oversampler->SetRate(m_hostSampleRate, m_oversampling, m_hqOversampling.IsOn());
    m_positionScale = m_oversampling;
    m_positionOffset = m_oversampling * m_oversampler->GetLatency() / 2;
    const size_t count =
        static_cast<size_t>(std::max(m_inputBusCount, m_outputBusCount)) * static_cast<size_t>(m_processedChannels);
    m_oversamplerStates.resize(count);
    for (auto& state : m_oversamplerStates)
    {
        if (!state)
            state = std::make_unique<ZeOversamplerState>();
        m_oversampler->ResetState(*state);
        m_oversampler->PrepareState(*state, m_maximumBlockSize);
    }
    m_oversampler->PrepareWork(m_oversamplerWork);
    // The up-rate pointer arrays of the blocks to come (every entry is written again at each block).
    const size_t entries = static_cast<size_t>(std::max(m_inputBusCount, m_outputBusCount) * m_stride);
    if (m_upOutputs.size() != entries)
    {
        m_upInputs.assign(entries, nullptr);
        m_upOutputs.assign(entries, nullptr);
    }
}

void ZeAudioPlugin::ProcessOversampled(float** inputs, float** outputs, int32_t n)
{
    const int32_t p = m_processedChannels;
    const int32_t s = m_stride;
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    const int32_t ob = m_outputBusCount;
    const bool withInputs = m_inputBusCount > 0;
    const int32_t buses = std::max(m_inputBusCount, ob);
    const size_t entries = static_cast<size_t>(buses * s);
    // The up-rate pointer arrays keep their size from block to block; every entry is written again
    // (a processed channel's buffers move when a longer block makes them grow), the ones past the
    // processed channels empty.
    if (m_upOutputs.size() != entries)
    {
        m_upInputs.assign(entries, nullptr);
        m_upOutputs.assign(entries, nullptr);
    }
    float** upInputs = m_upInputs.data();
    float** upOutputs = m_upOutputs.data();
    ZeOversampler& oversampler = *m_oversampler;
    const std::unique_ptr<ZeOversamplerState>* states = m_oversamplerStates.data();
    for (int32_t b = 0; b < buses; ++b, states += p)
    {
        float** up = upInputs + b * s;
        float** processing = upOutputs + b * s;
        for (int32_t c = 0; c < p; ++c)
        {
            ZeOversamplerState& state = *states[c];
            if (withInputs)
            {
                oversampler.Upsample(state, b < ib ? Channel(inputs, b, c, s) : nullptr, n, m_oversamplerWork);
                up[c] = state.upsampled.data();
            }
            else
            {
                oversampler.PrepareBuffer(state, n);
            }
            processing[c] = state.processing.data();
        }
        for (int32_t c = p; c < s; ++c)
        {
            up[c] = nullptr;
            processing[c] = nullptr;
        }
    }
    ProcessSubBlocks(withInputs ? upInputs : nullptr, upOutputs, n * m_oversampling);
    states = m_oversamplerStates.data();
    for (int32_t b = 0; b < ob; ++b, states += p)
        for (int32_t c = 0; c < p; ++c)
            if (float* out = Channel(outputs, b, c, s))
                oversampler.Downsample(*states[c], out, n, false, m_oversamplerWork);
    const double level = GetOutputClipLevel();
    if (level >= 0.0)
    {
        const float limit = static_cast<float>(level);
        for (int32_t c = 0; c < p; ++c)
            if (float* out = Channel(outputs, 0, c, s))
                for (int32_t k = 0; k < n; ++k)
                    out[k] = std::clamp(out[k], -limit, limit);
    }
}

bool ZeAudioPlugin::CheckLatency(bool reinitialise, bool force)
{
    if (reinitialise && !CanUpdateLatency())
        return false;
    int32_t l = 0;
    {
        // Read under the change locks: the blocks keep what the latency comes from.
        const ChangeLocks locks(*this);
        l = GetLatency();
    }
    if (force || l != m_lastLatency)
    {
        m_lastLatency = l;
        if (m_hostInterface != nullptr)
            m_hostInterface->ReportLatency(m_enableLatencyReporting ? l : 0);
        if (reinitialise)
        {
            ZeLockGuard plugin(*m_pluginLock, true, 1);
            ZeLockGuard process(*m_processLock, true, 1);
            InitializeLatencyCompensation();
        }
    }
    DisarmLatencyCheck();
    return true;
}

void ZeAudioPlugin::UpdateLatency()
{
    {
        // The latency comes from what the blocks keep (a crossover's, for one): read under the
        // locks the set-up takes.
        const ChangeLocks locks(*this);
        Setup();
        m_lastLatency = GetLatency();
    }
    if (m_hostInterface != nullptr)
        m_hostInterface->ReportLatency(m_enableLatencyReporting ? m_lastLatency : 0);
    DisarmLatencyCheck();
    SetHostRestartFlag(false);
    if (m_parent != nullptr)
    {
        ZePluginEventArgs args{this, 0};
        OnLatencyCheck.ExecuteImmediately(args);
    }
}

void ZeAudioPlugin::ResetAndReportLatency()
{
    ZeLockGuard plugin(*m_pluginLock, true, 1);
    ZeLockGuard process(*m_processLock, true, 1);
    Setup();
    m_lastLatency = GetLatency();
    if (m_hostInterface != nullptr)
        m_hostInterface->ReportLatency(m_enableLatencyReporting ? m_lastLatency : 0);
    DisarmLatencyCheck();
    m_applyEventsAtOnce.store(true);
}

void ZeAudioPlugin::SetHostRestartFlag(bool flag)
{
    if (m_hostInterface != nullptr)
        m_hostInterface->SetLatencyCheckRequest(flag ? 2 : 1);
}

int32_t ZeAudioPlugin::ClampChannelCount(int32_t& count)
{
    if (count < m_minimalChannels)
        count = m_minimalChannels;
    return count;
}

void ZeAudioPlugin::UpdateSleepOnSilence()
{
    m_sleepEffective = m_sleepAllowed;
    if (!m_sleepAllowed)
        WakeUpWork();
    PublishBlockLayout();
}

namespace
{
// The fields of a published block layout: channel counts in 12 bits each, bus counts in 8, the
// sleep flag, and a mark that a layout was published at all.
constexpr uint64_t kLayoutChannels = 0xFFF;
constexpr uint64_t kLayoutBuses = 0xFF;
constexpr uint64_t kLayoutSleep = uint64_t(1) << 52;
constexpr uint64_t kLayoutPublished = uint64_t(1) << 53;

uint64_t LayoutField(int32_t value, uint64_t mask, int32_t shift) noexcept
{
    return (static_cast<uint64_t>(std::clamp<int64_t>(value, 0, static_cast<int64_t>(mask)))) << shift;
}
} // namespace

void ZeAudioPlugin::PublishBlockLayout() noexcept
{
    const uint64_t packed =
        LayoutField(m_stride, kLayoutChannels, 0) | LayoutField(m_processedChannels, kLayoutChannels, 12) |
        LayoutField(m_hostChannels, kLayoutChannels, 24) | LayoutField(m_inputBusCount, kLayoutBuses, 36) |
        LayoutField(m_outputBusCount, kLayoutBuses, 44) | (IsSleepEnabled() ? kLayoutSleep : 0) | kLayoutPublished;
    m_blockLayout.store(packed, std::memory_order_release);
}

ZeAudioPlugin::BlockLayout ZeAudioPlugin::GetBlockLayout() const noexcept
{
    const uint64_t packed = m_blockLayout.load(std::memory_order_acquire);
    BlockLayout layout;
    if ((packed & kLayoutPublished) == 0)
        return layout;
    layout.stride = static_cast<int32_t>(packed & kLayoutChannels);
    layout.processedChannels = static_cast<int32_t>((packed >> 12) & kLayoutChannels);
    layout.hostChannels = static_cast<int32_t>((packed >> 24) & kLayoutChannels);
    layout.inputBuses = static_cast<int32_t>((packed >> 36) & kLayoutBuses);
    layout.outputBuses = static_cast<int32_t>((packed >> 44) & kLayoutBuses);
    layout.sleepEnabled = (packed & kLayoutSleep) != 0;
    return layout;
}

void ZeAudioPlugin::RequestLatencyCheck(bool delayed)
{
    m_latencyCountdown.store(delayed ? static_cast<int32_t>(std::lround(m_hostSampleRate * 0.25)) : 0,
                             std::memory_order_relaxed);
}

// [SECTION] block entry and sleep ------------------------------------------------------------------------

bool ZeAudioPlugin::IsInputSilent(float* const* inputs, int32_t n) const
{
    if (inputs == nullptr)
        return true;
    for (int32_t b = 0; b < m_inputBusCount; ++b)
        for (int32_t c = 0; c < m_processedChannels; ++c)
            if (!IsSilent(inputs[b * m_stride + c], n))
                return false;
    return true;
}

bool ZeAudioPlugin::IsOutputSilent(float* const* outputs, int32_t n) const
{
    for (int32_t b = 0; b < m_outputBusCount; ++b)
        for (int32_t c = 0; c < m_processedChannels; ++c)
            if (!IsSilent(outputs[b * m_stride + c], n))
                return false;
    return true;
}

bool ZeAudioPlugin::IsInputSilentWithoutMIDI(float* const* inputs, int32_t n) const
{
    return m_midiQueue.empty() && IsInputSilent(inputs, n);
}

bool ZeAudioPlugin::IsSleeping() const
{
    return s_pluginSleepOnSilence && m_sleepOnSilence && m_sleeping && m_sleepEffective &&
           (m_sleepAsSubPlugin || m_parent == nullptr);
}

void ZeAudioPlugin::EnterSleep()
{
    if (m_sleeping)
        return;
    m_sleepStateChanged.store(true, std::memory_order_relaxed);
    SetSleeping(true);
}

void ZeAudioPlugin::UpdateTwoSeconds() noexcept
{
    m_twoSecondsRate = m_hostSampleRate;
    m_twoSeconds = 2 * static_cast<int32_t>(std::lround(m_hostSampleRate));
}

void ZeAudioPlugin::WakeUp(bool force)
{
    if (force || m_sleeping)
        WakeUpWork();
}

void ZeAudioPlugin::WakeUpChain()
{
    for (ZeAudioPlugin* p = this; p != nullptr; p = p->m_parent)
        p->WakeUpWork();
}

void ZeAudioPlugin::WakeUp()
{
    // Each plug-in's wake-up state belongs to the thread of its blocks: the request only marks it.
    for (ZeAudioPlugin* p = this; p != nullptr; p = p->m_parent)
        p->m_wakeFlags.fetch_or(kWakeRequested, std::memory_order_release);
}

void ZeAudioPlugin::TakeWakeRequest() noexcept
{
    // The wake-up state changes only under the plug-in lock (re-entered when an outer plug-in's
    // block holds it); a busy lock leaves the request for the next block.
    if (!m_pluginLock->TryLockInline())
        return;
    m_wakeFlags.fetch_and(~kWakeRequested, std::memory_order_acq_rel);
    WakeUpWork();
    m_pluginLock->UnlockInline();
}

namespace
{
/// One silent block of a tail countdown: the samples still to wait run down, then the plug-in's
/// own tail is asked for once and runs down too; true once both have run out.
template <class Tail> bool RunTailCountdown(int32_t& countdown, bool& tailAsked, int32_t n, Tail tail)
{
    if (countdown > 0)
        countdown -= n;
    if (!tailAsked && countdown < 1)
    {
        tailAsked = true;
        countdown = tail();
    }
    return tailAsked && countdown < 1;
}
} // namespace

bool ZeAudioPlugin::UpdateSleepState(float* const* inputs, float* const* outputs, int32_t n)
{
    // An arpeggiator with held keys plays on in silence.
    if (IsSoundingAtStart(outputs, n) || !IsOutputSilent(outputs, n) || !IsInputSilent(inputs, n) ||
        (m_arpPart != nullptr && m_arpPart->KeepsAwake()))
    {
        WakeUpWork();
        return false;
    }
    if (RunTailCountdown(m_silenceCountdown, m_tailRunning, n, [this] { return GetSleepTail(); }) && MaySleep())
        m_silenceCountdown = kAsleep;
    if (m_silenceCountdown == kAsleep && !m_sleeping)
    {
        m_sleepStateChanged.store(true, std::memory_order_relaxed);
        SetSleeping(true);
        // Timed changes do not move on while asleep: the ones under way reach their values now, as a
        // change made while asleep does, instead of holding half way until the plug-in wakes.
        while (!m_activeNodes.empty())
        {
            const ZeParameterEventNode& node = *m_activeNodes.back();
            ApplyValueNow(node.parameterIndex, node.breakpoints[node.count - 1].value);
            RetireNode(m_activeNodes.size() - 1);
        }
        return true;
    }
    return false;
}

bool ZeAudioPlugin::HasTailEnded(float* const* inputs, float* const* outputs, int32_t n)
{
    const bool silent = IsOutputSilent(outputs, n) && IsInputSilent(inputs, n);
    if (!silent || m_tailEndCountdown < 0)
    {
        if (m_hostSampleRate != m_twoSecondsRate)
            UpdateTwoSeconds();
        m_tailEndCountdown = m_twoSeconds;
        m_tailEndAsked = false;
        if (!silent)
            return false;
    }
    return RunTailCountdown(m_tailEndCountdown, m_tailEndAsked, n, [this] { return GetSleepTail(); }) && MaySleep();
}

void ZeAudioPlugin::RequestParameterUpdate()
{
    const uint64_t now = Milliseconds();
    const uint64_t last = m_lastProcessTime.load();
    if ((now > last ? now - last : last - now) <= 1024)
    {
        SetParametersChanged(true);
        return;
    }
    ChangeLocks locks(*this);
    SetParametersChanged(false);
    ApplyParameterChanges();
}

void ZeAudioPlugin::SetBypass(bool bypass)
{
    // The change event tells the controls that follow the bypass (posted only when some listen).
    const bool was = m_bypass.IsOn();
    m_bypass.SetNormalizedValue(bypass ? 1.0 : 0.0);
    if (m_bypass.IsOn() != was)
        m_bypass.PostChangeEvent();
}

void ZeAudioPlugin::NotifyHostBypass()
{
    if (m_hostInterface != nullptr)
        m_hostInterface->HostSetBypass(m_bypass.IsOn());
}

bool ZeAudioPlugin::ToggleBypass()
{
    SetBypass(!m_bypass.IsOn());
    return true;
}

[[gnu::always_inline]] inline void ZeAudioPlugin::ProcessCommonBlockLocked(float** inputs, float** outputs, int32_t n,
                                                                           const ZeAudioTimeInfo& time)
{
    // What the full road does for such a block, without its tests: no bypass state change (the
    // bypass is off and was off), nothing to pass through or copy, one pass of the derived processing
    // over the host's own buffers (cut only where timed values or the modulation limit ask).
    // The fade is done (its bit of the road flags is clear): the full road's setting of it to 1
    // without "SmartBypass" would leave it as it is.
    UpdateTimeInfo(time);
    m_blockLength = n;
    UpdateBlockLimits(n);
    float** in = inputs != nullptr && m_inputBusCount > 0 ? inputs : nullptr;
    BeginSubBlocks();
    PrepareForProcessingOnce(in, outputs, n);
    int32_t limit1 = m_limit1;
    if (m_activeNodes.empty() && !m_applyEventsAtOnce.load(std::memory_order_relaxed))
    {
        // Nothing timed, the usual block: what InterpolationPrepare and InterpolationProcess do
        // then, told by one look (a node that the processing adds is InterpolationFinish's).
        m_endOfBlockPending = false;
        const int32_t length = std::max(1, std::min(n, limit1));
        if (length >= n && m_midiQueue.empty())
        {
            m_subBlockOffset = 0;
            m_remainingBlock = -n;
            ProcessAudio(in, outputs, n);
            InterpolationFinish();
            return;
        }
        m_remainingBlock = 0;
        RunSubBlocks(in, outputs, n, length, limit1);
        return;
    }
    const int32_t length = std::max(1, InterpolationPrepare(n, limit1, m_limit2));
    if (length >= n && m_midiQueue.empty())
    {
        // One sub-block, nothing queued: the loop's last branch.
        m_subBlockOffset = 0;
        InterpolationProcess(n, n);
        ProcessAudio(in, outputs, n);
        InterpolationFinish();
    }
    else
    {
        RunSubBlocks(in, outputs, n, length, limit1);
    }
}

[[gnu::always_inline]] inline void ZeAudioPlugin::ProcessLockedBlock(float** inputs, float** outputs, int32_t n,
                                                                     const ZeAudioTimeInfo& time,
                                                                     const ZeHostParameterValue* values, int32_t count)
{
    // The process lock is awaited in shared mode (set-up holds it only with the plug-in lock).
    if (!m_processLock->TryLockInline() && !m_processLock->Lock(true, 0, false))
    {
        m_pluginLock->UnlockInline();
        throw ZeException("", "Could not acquire lock.", ZeErrorCode::General);
    }
    ProcessBothLockedBlock(inputs, outputs, n, time, values, count);
}

[[gnu::always_inline]] inline void ZeAudioPlugin::ProcessBothLockedBlock(float** inputs, float** outputs, int32_t n,
                                                                         const ZeAudioTimeInfo& time,
                                                                         const ZeHostParameterValue* values,
                                                                         int32_t count)
{
    // Whether the block keeps the sleep bookkeeping is settled before anything of it runs.
    const bool sleepEnabled = IsSleepEnabled();
    try
    {
        m_asleep = false;
        // The host's MIDI events that met a busy lock before this block join its queue first.
        TakeKeptMIDIEvents();
        // Older values kept from earlier blocks first, so that the block's own ones win.
        ApplyPendingHostValues();
        if (count > 0)
            ApplyHostValues(values, count);
        // The choice is made after the values went in: one of them may switch the bypass on.
        if (IsCommonBlock(inputs, outputs))
        {
            ProcessCommonBlockLocked(inputs, outputs, n, time);
            // The usual layout has an output bus and processed channels (the layout bit says so).
            if (sleepEnabled)
                KeepSleepBookkeeping(inputs, outputs, n,
                                     n > 0 && outputs[0] != nullptr && IsSoundingSample(outputs[0][0]));
        }
        else
        {
            ProcessBlockLocked(inputs, outputs, n, time);
            if (sleepEnabled)
                KeepSleepBookkeeping(inputs, outputs, n, IsSoundingAtStart(outputs, n));
        }
        // The custom GUI's displays take the processed block.
        if (m_customPluginPart != nullptr) [[unlikely]]
            m_customPluginPart->ProcessOutputBlock(outputs, m_hostChannels, n);
    }
    catch (...)
    {
        m_lockPair->UnlockBoth();
        throw;
    }
    m_lockPair->UnlockBoth();
}

void ZeAudioPlugin::RunLatencyCheckCountdown(int32_t n)
{
    if (m_latencyCountdown.fetch_sub(n, std::memory_order_relaxed) - n >= 0)
        return;
    // Only blocks count down, and the check is nothing a block may do: it reports to the host,
    // takes both locks and may size the delay lines anew. The countdown rests until the GUI side
    // has made it (or the check asks for another block).
    m_latencyCountdown.store(-1, std::memory_order_relaxed);
    m_latencyCheckPost.Defer();
}

void ZeAudioPlugin::MakeDueLatencyCheck()
{
    if (!CheckLatency(true, false))
        m_latencyCountdown.store(0, std::memory_order_relaxed);
    else if (m_hostInterface != nullptr)
        m_hostInterface->SetLatencyCheckRequest(1);
}

void ZeAudioPlugin::PostLatencyCheck(void* plugin) noexcept
{
    // Called under the global event lock: the check takes the plug-in's locks, so it runs from the
    // queue's entry (outside that lock) rather than here.
    auto* self = static_cast<ZeAudioPlugin*>(plugin);
    try
    {
        self->m_latencyCheckDue.Post(ZePluginEventArgs{self, 0});
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::PostLatencyCheck");
    }
}

void ZeAudioPlugin::ProcessBlock(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time)
{
    ProcessBlock(inputs, outputs, n, time, nullptr, 0);
}

namespace
{
/// The most channel pointers of one side, and the most host values of one piece, that a block
/// longer than the longest prepared one is split with (on the stack).
constexpr int32_t kLongBlockChannels = 128;
constexpr int32_t kLongBlockValues = 256;

/// Hands a block longer than longest to piece (inputs, outputs, n, time, values, count) in pieces of
/// at most longest samples: the channel pointers moved on, the host values of each piece at their
/// positions in it (those past the room of a piece go in at the start of the next), the time record
/// moved on by the samples before the piece (its jump and transport marks with the first piece
/// only). A layout with more channel pointers than the room goes whole. Allocates nothing.
template <class Piece>
void SplitLongBlock(float** inputs, float** outputs, int32_t n, int32_t longest, const ZeAudioTimeInfo& time,
                    double sampleRate, const ZeHostParameterValue* values, int32_t count, int32_t inputPointers,
                    int32_t outputPointers, Piece&& piece)
{
    if (inputPointers > kLongBlockChannels || outputPointers > kLongBlockChannels)
    {
        piece(inputs, outputs, n, time, values, count);
        return;
    }
    float* in[kLongBlockChannels];
    float* out[kLongBlockChannels];
    ZeHostParameterValue pieceValues[kLongBlockValues];
    int32_t next = 0;
    for (int32_t start = 0; start < n; start += longest)
    {
        const int32_t length = std::min(longest, n - start);
        for (int32_t c = 0; c < inputPointers; ++c)
            in[c] = inputs[c] != nullptr ? inputs[c] + start : nullptr;
        for (int32_t c = 0; c < outputPointers; ++c)
            out[c] = outputs[c] != nullptr ? outputs[c] + start : nullptr;
        int32_t taken = 0;
        const bool last = start + length >= n;
        for (; next < count && taken < kLongBlockValues; ++next)
        {
            const int32_t position = values[next].position - start;
            if (position >= length && !last)
                break;
            pieceValues[taken++] = {std::clamp(position, 0, length - 1), values[next].index, values[next].value};
        }
        ZeAudioTimeInfo pieceTime = time;
        if (start > 0)
        {
            if (pieceTime.samplePosition >= 0)
                pieceTime.samplePosition += start;
            if (pieceTime.beatPosition >= 0.0 && pieceTime.tempo > 0.0 && sampleRate > 0.0)
                pieceTime.beatPosition += start * pieceTime.tempo / (60.0 * sampleRate);
            pieceTime.flags &= static_cast<uint8_t>(~(ZeAudioTimeInfo::kJumped | ZeAudioTimeInfo::kTransportChanged));
        }
        piece(inputs != nullptr ? in : nullptr, out, length, pieceTime, pieceValues, taken);
    }
}

/// The channel pointers of buses buses that a block of the layout reads: every bus but the last
/// a whole stride, the last as many as its channels the block reads (the host need give no more).
int32_t LongBlockPointers(const ZeAudioPlugin::BlockLayout& layout, int32_t buses) noexcept
{
    if (buses <= 0)
        return 0;
    const int32_t last = std::min(layout.stride, std::max(layout.hostChannels, layout.processedChannels));
    return (buses - 1) * layout.stride + last;
}
int32_t LongBlockInputPointers(const ZeAudioPlugin::BlockLayout& layout, float** inputs) noexcept
{
    return inputs != nullptr ? LongBlockPointers(layout, layout.inputBuses) : 0;
}
int32_t LongBlockOutputPointers(const ZeAudioPlugin::BlockLayout& layout) noexcept
{
    return LongBlockPointers(layout, layout.outputBuses);
}
} // namespace

void ZeAudioPlugin::ProcessBlock(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time,
                                 const ZeHostParameterValue* values, int32_t count)
{
    // What the set-up prepared (the road's arrays, the oversampler, the parts' scratch) holds the
    // longest block the host announced: a longer one goes through in pieces of that length rather
    // than growing them on the audio thread.
    if (n > m_maximumBlockSize) [[unlikely]]
    {
        SplitLongBlock(inputs, outputs, n, m_maximumBlockSize, time, m_hostSampleRate, values, count,
                       LongBlockInputPointers(GetBlockLayout(), inputs), LongBlockOutputPointers(GetBlockLayout()),
                       [this](float** in, float** out, int32_t length, const ZeAudioTimeInfo& pieceTime,
                              const ZeHostParameterValue* pieceValues, int32_t pieceCount)
                       { ProcessBlockInline(in, out, length, pieceTime, pieceValues, pieceCount); });
        return;
    }
    ProcessBlockInline(inputs, outputs, n, time, values, count);
}

void ZeAudioPlugin::TakeEditorMIDI() noexcept
{
    // Only as many as the queue holds without growing: the rest waits for the next block.
    uint8_t message[4];
    while (GetMIDIQueue().size() < GetMIDIQueue().capacity() && m_editorMIDI.Pop(message))
        ScheduleMIDIEvent(0, message);
}

void ZeAudioPlugin::ProcessHostBlock(float** inputs, float** outputs, int32_t n, const ZeHostParameterValue* values,
                                     int32_t count) noexcept
{
    try
    {
        if (n > m_maximumBlockSize) [[unlikely]]
            SplitLongBlock(inputs, outputs, n, m_maximumBlockSize, m_hostInterface->GetTimeInfo(), m_hostSampleRate,
                           values, count, LongBlockInputPointers(GetBlockLayout(), inputs),
                           LongBlockOutputPointers(GetBlockLayout()),
                           [this](float** in, float** out, int32_t length, const ZeAudioTimeInfo& pieceTime,
                                  const ZeHostParameterValue* pieceValues, int32_t pieceCount)
                           { ProcessBlockInline(in, out, length, pieceTime, pieceValues, pieceCount); });
        else
            ProcessBlockInline(inputs, outputs, n, m_hostInterface->GetTimeInfo(), values, count);
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPluginInterface::ProcessAudio");
    }
}

namespace
{
/// How many times a block looks again at a plug-in lock that another thread holds before it gives up
/// and passes its input through: a few microseconds of pauses, never a sleep or a wait.
constexpr int32_t kBusyPluginLockLooks = 128;

/// Looks at a lock held by another thread up to kBusyPluginLockLooks times, a pause before each look,
/// and tries it whenever it looks free: true once taken, false when the looks ran out. A look costs no
/// atomic operation on the lock's word, which the holder is about to write.
[[gnu::noinline]] bool TryAfterBriefSpin(ZeCriticalSectionPair::Section& lock) noexcept
{
    for (int32_t look = 0; look < kBusyPluginLockLooks; ++look)
    {
        _mm_pause();
        if (!lock.IsHeldByAnotherThread() && lock.TryLockInline())
            return true;
    }
    return false;
}
} // namespace

[[gnu::always_inline]] inline void ZeAudioPlugin::ProcessBlockInline(float** inputs, float** outputs, int32_t n,
                                                                     const ZeAudioTimeInfo& time,
                                                                     const ZeHostParameterValue* values, int32_t count)
{
    // Every host's block comes in here: what it changes is announced without a lock or an
    // allocation (change events go to the GUI side through deferred posts).
    const ZeAudioThreadScope audioThread;
    ze::detail::t_runsPluginBlocks = true;
    if (m_editorMIDI.HasMessages()) [[unlikely]]
        TakeEditorMIDI();
    if ((m_wakeFlags.load(std::memory_order_relaxed) & kWakeRequested) != 0) [[unlikely]]
        TakeWakeRequest();
    // The block's host values go in under the plug-in lock, which everything that changes the
    // host-parameter list holds besides the host-parameter lock, so the audio thread does not take
    // that one. A value that meets a busy lock is kept and goes in at the start of the next block:
    // the host-parameter lock held by another thread (the list being changed, or a value being set
    // there) keeps the block's values as a busy plug-in lock does.
    if (count > 0 && m_hostParameterLock.IsHeldByAnotherThread())
    {
        KeepHostValues(values, count);
        count = 0;
    }
    // Awake and not silenced, the usual block: straight to the locks, both taken at once when both
    // are free (the plug-in lock first, then the process lock, as everywhere).
    if ((m_roadFlags.load(std::memory_order_relaxed) & (kRoadSleeping | kRoadSilenced)) == 0)
    {
        if (m_lockPair->TryLockBoth())
        {
            ProcessBothLockedBlock(inputs, outputs, n, time, values, count);
            CountDownLatencyCheck(n);
            return;
        }
        if (m_pluginLock->TryLockInline())
        {
            ProcessLockedBlock(inputs, outputs, n, time, values, count);
            CountDownLatencyCheck(n);
            return;
        }
        // Another thread holds the plug-in lock: most often a short change under the change locks,
        // over within microseconds. A bounded spin of looks hides such a meeting instead of passing
        // the block through.
        if (TryAfterBriefSpin(*m_pluginLock))
        {
            ProcessLockedBlock(inputs, outputs, n, time, values, count);
            CountDownLatencyCheck(n);
            return;
        }
    }
    ProcessBlockAsleepOrBusy(inputs, outputs, n, time, values, count);
}

void ZeAudioPlugin::ProcessBlockAsleepOrBusy(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time,
                                             const ZeHostParameterValue* values, int32_t count)
{
    // Until a lock is held, the layout comes from the published record: a set-up on another thread
    // may be rewriting the fields themselves.
    const BlockLayout layout = GetBlockLayout();
    const uint32_t road = m_roadFlags.load(std::memory_order_relaxed);
    const bool sleepEnabled = layout.sleepEnabled;
    const int32_t stride = layout.stride;
    const int32_t processed = layout.processedChannels;
    auto keepHostValues = [&]() noexcept
    {
        if (count > 0)
            KeepHostValues(values, count);
        count = 0;
    };
    const auto zeroOutputs = [&](int32_t channels) noexcept
    {
        for (int32_t b = 0; b < layout.outputBuses; ++b)
            for (int32_t c = 0; c < channels && c < stride; ++c)
                ZeroBuffer(outputs[b * stride + c], n);
    };
    const auto inputSilent = [&]() noexcept
    {
        if (inputs == nullptr)
            return true;
        for (int32_t b = 0; b < layout.inputBuses; ++b)
            for (int32_t c = 0; c < processed; ++c)
                if (!IsSilent(inputs[b * stride + c], n))
                    return false;
        return true;
    };
    bool done = false;
    if ((road & kRoadSilenced) != 0)
    {
        zeroOutputs(processed);
        done = true;
    }
    if (!done && sleepEnabled && (road & kRoadSleeping) != 0 && m_keptMIDICount == 0 && inputSilent())
    {
        // The queue is looked at under the plug-in lock: a set-up on another thread may be emptying
        // it. A queued event wakes the plug-in, and the block runs awake under the lock now held.
        const bool locked = m_pluginLock->Lock(false, 1, false);
        if (locked && !m_midiQueue.empty())
        {
            if (m_sleeping)
                WakeUpWork();
            ProcessLockedBlock(inputs, outputs, n, time, values, count);
            CountDownLatencyCheck(n);
            return;
        }
        zeroOutputs(std::max(stride, processed));
        if (locked)
        {
            m_asleep = true;
            try
            {
                ZeLockGuard process(*m_processLock, true, 0);
                if (count > 0)
                {
                    // Older values kept from earlier blocks first, so that the block's own ones win.
                    ApplyPendingHostValues();
                    ApplyHostValues(values, count);
                    count = 0;
                }
                ApplyPendingHostValues();
                UpdateTimeInfo(time);
                const int32_t m = n * m_oversampling;
                UpdateBlockLimits(m);
                KeepTimeAsleep(m);
            }
            catch (...)
            {
                m_pluginLock->Unlock(1);
                throw;
            }
            m_pluginLock->Unlock(1);
        }
        done = true;
    }
    if (!done)
    {
        if (m_pluginLock->Lock(false, 1, false))
        {
            if (m_sleeping)
                WakeUpWork();
            ProcessLockedBlock(inputs, outputs, n, time, values, count);
            count = 0;
        }
        else
        {
            keepHostValues();
            if (outputs == nullptr || outputs[0] == nullptr)
                return;
            // The set-up (or another holder of the lock) is busy: the input passes through as the
            // published layout lays it out, and what has no input is silent. Nothing of the plug-in's
            // own state is read or written meanwhile (a running crossfade goes on with the next
            // locked block).
            const int32_t through =
                inputs == nullptr || s_silenceWhenBusy ? 0 : std::min(layout.inputBuses, layout.outputBuses);
            for (int32_t b = 0; b < layout.outputBuses; ++b)
                for (int32_t c = 0; c < processed && c < stride; ++c)
                {
                    float* to = outputs[b * stride + c];
                    const float* from = b < through ? inputs[b * stride + c] : nullptr;
                    if (to == nullptr)
                        continue;
                    if (from != nullptr)
                        CopyBuffer(from, to, n);
                    else
                        ZeroBuffer(to, n);
                }
        }
    }
    keepHostValues();
    CountDownLatencyCheck(n);
}

// [SECTION] locked processing: bypass and limiter ---------------------------------------------------------

void ZeAudioPlugin::ProcessBlockLocked(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time)
{
    const int32_t h = m_hostChannels;
    const int32_t p = m_processedChannels;
    const int32_t s = m_stride;
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    const int32_t ob = m_outputBusCount;
    const int32_t both = std::min(ib, ob);
    UpdateTimeInfo(time);
    m_blockLength = n;
    ApplyPendingHostValues();

    if (m_bypass.IsOn() != m_bypassState)
    {
        m_bypassState = m_bypass.IsOn();
        m_fadeProgress = 0.0f;
    }
    if (!m_smartBypass)
        m_fadeProgress = 1.0f;
    UpdateRoadBypass();

    if (p < h && m_passUnprocessedChannels)
    {
        for (int32_t b = 0; b < both; ++b)
            for (int32_t c = p; c < h; ++c)
            {
                float* from = Channel(inputs, b, c, s);
                float* to = Channel(outputs, b, c, s);
                if (m_passThroughLines.empty())
                    CopyBuffer(from, to, n);
                else
                    PassThrough(m_passThroughLines[static_cast<size_t>(b * (h - p) + (c - p))], from, to, n);
            }
        for (int32_t b = both; b < ob; ++b)
            for (int32_t c = p; c < h; ++c)
                ZeroBuffer(Channel(outputs, b, c, s), n);
    }

    if (m_bypassState && (!m_smartBypass || (m_bypassLines.empty() && m_fadeProgress >= 0.9999999999f)))
    {
        // Without the smart bypass there is no dry delay: the input is copied at once.
        ProcessBypass(inputs, outputs, n, m_smartBypass);
        return;
    }
    UpdateBlockLimits(n);

    // The dry signal must survive the processing when the host works in place or a mode rewrites it:
    // modes 3 to 10 encode, negate or clear input channels in their buffers. The others only move
    // pointers on arrays of their own (swapped channels, surround channels compacted), so their
    // input buffers stay as the host gave them and need no copy.
    float** processInputs = inputs;
    const bool modeRewritesInput = m_activeMode >= 3 && m_activeMode <= 10 && m_processedChannels == 2;
    if (ib > 0 && (inputs[0] == outputs[0] || modeRewritesInput))
    {
        m_dryCopy.resize(static_cast<size_t>(ib) * static_cast<size_t>(p) * static_cast<size_t>(n));
        std::vector<float*>& dryPointers = m_dryPointers;
        dryPointers.assign(static_cast<size_t>(ib * s), nullptr);
        for (int32_t b = 0; b < ib; ++b)
            for (int32_t c = 0; c < s; ++c)
            {
                if (c < p)
                {
                    float* copy = m_dryCopy.data() + (static_cast<size_t>(b * p + c) * static_cast<size_t>(n));
                    const float* from = Channel(inputs, b, c, s);
                    if (from != nullptr)
                        std::memcpy(copy, from, sizeof(float) * static_cast<size_t>(n));
                    else
                        ZeroBuffer(copy, n);
                    dryPointers[static_cast<size_t>(b * s + c)] = copy;
                }
                else
                {
                    dryPointers[static_cast<size_t>(b * s + c)] = Channel(inputs, b, c, s);
                }
            }
        processInputs = dryPointers.data();
    }

    if (m_oversampling < 2 || !m_oversampler)
        ProcessSubBlocks(processInputs, outputs, n);
    else
        ProcessOversampled(processInputs, outputs, n);

    if (m_agcActive)
        m_liveAGC->Process(ib > 0 ? processInputs : nullptr, outputs, p, n);

    if (m_limiterActive)
    {
        const double a = m_limiterCoefficients[0];
        const double bcoef = m_limiterCoefficients[1];
        const double attack = m_limiterCoefficients[2];
        const double release = m_limiterCoefficients[3];
        const double d = m_limiterCoefficients[4];
        for (int32_t c = 0; c < p && c < static_cast<int32_t>(m_limiterGain.size()); ++c)
        {
            float* x = outputs[c];
            if (x == nullptr)
                continue;
            double e = m_limiterEnvelope[static_cast<size_t>(c)];
            double g = m_limiterGain[static_cast<size_t>(c)];
            for (int32_t k = 0; k < n; ++k)
            {
                const double v = x[k];
                e = std::max(e * d, v * v * a + e * bcoef);
                const double level = std::sqrt(e);
                const double coefficient = g < level ? attack : release;
                g = level + coefficient * (g - level);
                if (g >= kLimiterCeiling)
                    x[k] = static_cast<float>(v * kLimiterCeiling / g);
            }
            m_limiterEnvelope[static_cast<size_t>(c)] = e;
            m_limiterGain[static_cast<size_t>(c)] = g;
        }
    }

    if (m_bypassState || m_fadeProgress < 0.9999999999f)
    {
        ProcessBypass(processInputs, outputs, n, true);
    }
    else if (!m_bypassLines.empty())
    {
        for (int32_t b = 0; b < both; ++b)
            for (int32_t c = 0; c < p; ++c)
            {
                const float* dry = Channel(processInputs, b, c, s);
                if (dry != nullptr)
                    m_bypassLines[static_cast<size_t>(b * p + c)].Feed(dry, n);
            }
    }
}

void ZeAudioPlugin::ProcessBypass(float** inputs, float** outputs, int32_t n, bool useDelayLines)
{
    const int32_t p = m_processedChannels;
    const int32_t s = m_stride;
    const int32_t c0 = std::min(inputs != nullptr ? m_inputBusCount : 0, m_outputBusCount);
    const bool lines = useDelayLines && !m_bypassLines.empty();
    if (m_fadeProgress >= 0.9999999999f)
    {
        for (int32_t b = 0; b < c0; ++b)
            for (int32_t c = 0; c < p; ++c)
            {
                float* from = Channel(inputs, b, c, s);
                float* to = Channel(outputs, b, c, s);
                if (lines)
                    PassThrough(m_bypassLines[static_cast<size_t>(b * p + c)], from, to, n);
                else
                    CopyBuffer(from, to, n);
            }
    }
    else
    {
        const double step = 20.0 / m_hostSampleRate;
        const double initial = m_bypassState ? 1.0 - m_fadeProgress : m_fadeProgress;
        double w = initial;
        for (int32_t b = 0; b < c0; ++b)
            for (int32_t c = 0; c < p; ++c)
            {
                float* from = Channel(inputs, b, c, s);
                float* to = Channel(outputs, b, c, s);
                if (to == nullptr)
                    continue;
                w = initial;
                for (int32_t k = 0; k < n; ++k)
                {
                    const float in = from != nullptr ? from[k] : 0.0f;
                    const float dry = lines ? m_bypassLines[static_cast<size_t>(b * p + c)].Tick(in) : in;
                    to[k] = static_cast<float>((1.0 - w) * dry + w * to[k]);
                    w += m_bypassState ? -step : step;
                    w = std::clamp(w, 0.0, 1.0);
                }
            }
        m_fadeProgress = static_cast<float>(m_bypassState ? 1.0 - w : w);
        UpdateRoadBypass();
    }
    for (int32_t b = c0; b < m_outputBusCount; ++b)
        for (int32_t c = 0; c < p; ++c)
            ZeroBuffer(Channel(outputs, b, c, s), n);
    if (m_metersFollowBypass)
        FeedOutputMeters(outputs, n);
}

// [SECTION] sub-blocks, time information and MIDI ----------------------------------------------------------

void ZeAudioPlugin::UpdateBeatStep(int32_t length) noexcept
{
    m_beatStepLength = length;
    m_beatStepTempo = m_time.tempo;
    m_beatStepRate = m_hostSampleRate;
    m_beatStep = m_hostSampleRate > 0.0 ? length * m_time.tempo / 60.0 / m_hostSampleRate : 0.0;
}

void ZeAudioPlugin::UpdateBarStart(int64_t whole) noexcept
{
    m_barWhole = whole;
    m_barNumerator = m_time.numerator;
    // The beat fits 32 bits but after years of play, and the 32-bit division costs a fraction of
    // the 64-bit one.
    const int64_t remainder =
        whole >= 0 && whole <= INT32_MAX
            ? static_cast<int64_t>(static_cast<uint32_t>(whole) % static_cast<uint32_t>(m_time.numerator))
            : whole % m_time.numerator;
    m_barStart = static_cast<double>(whole - remainder);
}

void ZeAudioPlugin::TakeTimeInfo(const ZeAudioTimeInfo& t)
{
    const int32_t previousLength = m_blockLength;
    if (t.tempo >= 0.0)
    {
        m_time.tempo = t.tempo;
        // The GUI's tempo aids (the value entry's note lengths) follow the host.
        if (ZeHostTempo.load(std::memory_order_relaxed) != t.tempo)
            ZeHostTempo.store(t.tempo, std::memory_order_relaxed);
    }
    else if (m_time.tempo < 0.0)
        m_time.tempo = 120.0;
    if (t.samplePosition >= 0)
        m_time.samplePosition = t.samplePosition;
    else
        m_time.samplePosition = std::max<int64_t>(0, m_time.samplePosition) + previousLength;
    if (t.beatPosition >= 0.0)
        m_time.beatPosition = t.beatPosition;
    else
        m_time.beatPosition = std::max(0.0, m_time.beatPosition) + BeatStep(previousLength);
    if (t.numerator > 0)
        m_time.numerator = t.numerator;
    if (t.denominator > 0)
        m_time.denominator = t.denominator;
    if (t.barStart >= 0.0)
        m_time.barStart = t.barStart;
    else
    {
        if (m_time.numerator < 1)
            m_time.numerator = 4;
        m_time.barStart = BarStart(static_cast<int64_t>(m_time.beatPosition));
    }
    m_time.position1 = t.position1;
    m_time.position2 = t.position2;
    const uint8_t previousFlags = m_time.flags;
    uint8_t flags = static_cast<uint8_t>(previousFlags & 0xF0);
    flags |= t.flags & (ZeAudioTimeInfo::kPlaying | ZeAudioTimeInfo::kPassed);
    if ((t.flags & ZeAudioTimeInfo::kTransportChanged) != 0 ||
        (t.flags & ZeAudioTimeInfo::kPlaying) != (previousFlags & ZeAudioTimeInfo::kPlaying))
        flags |= ZeAudioTimeInfo::kTransportChanged;
    if ((t.flags & ZeAudioTimeInfo::kJumped) != 0 ||
        (m_previousBeat >= 0.0 && std::fabs(m_time.beatPosition - m_previousBeat) > 2.0))
        flags |= ZeAudioTimeInfo::kJumped;
    m_time.flags = flags;
    m_previousBeat = m_time.beatPosition;
    // A record that supplies none of the four derives them all: the same record again takes the
    // short way. Its playing bit is the stored one now, so the next block's transport change and
    // jump come only from the record's own bits (and the jump from the positions).
    m_timeDerived = t.tempo < 0.0 && t.samplePosition < 0 && t.beatPosition < 0.0 && t.barStart < 0.0;
    if (m_timeDerived)
    {
        m_lastHostTime = t;
        m_derivedFlags = static_cast<uint8_t>((flags & 0xF0) | (t.flags & 0x0F));
    }
}

void ZeAudioPlugin::UpdateModulationBlockSize()
{
    int32_t size = std::max(1, m_maximalModulationBlock);
    if (m_activeChannels >= 32)
        size = std::min(size, 128);
    else if (m_activeChannels >= 16)
        size = std::min(size, 256);
    else if (m_activeChannels >= 8)
        size = std::min(size, 512);
    m_effectiveModulationBlock = size;
}

void ZeAudioPlugin::UpdateBlockLimits(int32_t)
{
    // While a modulator runs or a multiparameter moves, every sub-block is at most the modulation
    // block size the user chose; otherwise only finely automated parameters are held to it.
    const bool shortBlocks = (m_modulatorPart != nullptr && m_modulatorPart->NeedsShortBlocks()) ||
                             (m_multiParameterPart != nullptr && m_multiParameterPart->NeedsShortBlocks());
    int32_t m = std::max(1, GetSharedState().maxLFOBlockSize);
    if (m_offline)
        m = std::max(1, std::min(m, m_maxLFOBlockSizeOffline));
    if (shortBlocks)
    {
        m_limit1 = m_limit2 = std::min(m, m_effectiveModulationBlock);
        return;
    }
    m_limit1 = m_effectiveModulationBlock;
    m_limit2 = std::min(m_effectiveModulationBlock, m);
}

void ZeAudioPlugin::ResetSharedBlockLists() noexcept
{
    GetSharedState().ResetBlockLists();
}

void ZeAudioPlugin::ResetSharedBlockListsWhenSynchronized() noexcept
{
    ZePluginSharedState& state = GetSharedState();
    if (state.synchronizePhase)
        state.ResetBlockLists();
}

void ZeAudioPlugin::KeepTimeAsleep(int32_t m)
{
    // Asleep, nothing is heard, but what runs on time goes on: a multiparameter's switch or glide
    // set during the silence arrives when it would have, and the arpeggiator's grid stays where the
    // transport or its own clock puts it. Modulators and meters rest.
    if (m_multiParameterPart != nullptr)
        m_multiParameterPart->ProcessBlock(nullptr, m);
    if (m_arpPart != nullptr)
        m_arpPart->ProcessBlock(nullptr, m);
}

void ZeAudioPlugin::ProcessModulationSubBlock(float** inputs, int32_t n)
{
    // Per sub-block, so that a modulator moves its targets at the rate of the modulation block
    // limits (UpdateBlockLimits cuts the block for them) and a transition steps with the samples
    // the processing sees.
    if (m_modulatorPart != nullptr)
        m_modulatorPart->ProcessBlock(inputs, n);
    if (m_multiParameterPart != nullptr)
        m_multiParameterPart->ProcessBlock(inputs, n);
}

void ZeAudioPlugin::PrepareForProcessingOnce(float** inputs, float**, int32_t n)
{
    // The arpeggiator turns the block's held keys into its notes, queued before the block runs.
    if (m_arpPart != nullptr)
        m_arpPart->ProcessBlock(inputs, n);
    // The usual block crosses no trigger and toggles nothing: the posts and the toggle are calls
    // of their own, so that it needs no frame.
    if (m_hasPresets)
    {
        constexpr double kTwoThirds = 0.6666666665666666;
        const double previous = m_presetPrevious.GetValue();
        if (m_lastTriggerPrevious < kTwoThirds && previous >= kTwoThirds)
            PostPresetStep(-1);
        m_lastTriggerPrevious = previous;
        const double next = m_presetNext.GetValue();
        if (m_lastTriggerNext < kTwoThirds && next >= kTwoThirds)
            PostPresetStep(1);
        m_lastTriggerNext = next;
    }
    if (m_runTogglePending)
        ToggleRunState();
}

void ZeAudioPlugin::PostPresetStep(int32_t step)
{
    if (!ZeAudioThreadScope::IsActive())
    {
        OnPresetStep.Post(ZePluginEventArgs{this, step});
        return;
    }
    // A post would take the global event lock and allocate its record: the block records the step
    // instead. Nobody listening, a post would keep nothing, and nothing is recorded either.
    if (OnPresetStep.HasHandlers())
        RecordPresetStep(step);
}

void ZeAudioPlugin::RecordPresetStep(int32_t step) noexcept
{
    const uint64_t forward = step > 0 ? 1 : 0;
    uint64_t record = m_orderedPresetSteps.load(std::memory_order_relaxed);
    for (;;)
    {
        const uint64_t count = record & 0xFF;
        if (count >= kOrderedPresetSteps)
        {
            (step > 0 ? m_morePresetStepsForward : m_morePresetStepsBack).fetch_add(1, std::memory_order_acq_rel);
            break;
        }
        const uint64_t next = (record | (forward << (8 + count))) + 1;
        if (m_orderedPresetSteps.compare_exchange_weak(record, next, std::memory_order_acq_rel,
                                                       std::memory_order_relaxed))
            break;
    }
    m_presetStepPost.Defer();
}

void ZeAudioPlugin::PostRecordedPresetSteps(void* plugin) noexcept
{
    // Called under the global event lock by the queue's run: each step becomes the post it would
    // have been outside a block.
    auto* self = static_cast<ZeAudioPlugin*>(plugin);
    const uint64_t ordered = self->m_orderedPresetSteps.exchange(0, std::memory_order_acq_rel);
    const int32_t back = self->m_morePresetStepsBack.exchange(0, std::memory_order_acq_rel);
    const int32_t forward = self->m_morePresetStepsForward.exchange(0, std::memory_order_acq_rel);
    try
    {
        const uint64_t count = ordered & 0xFF;
        for (uint64_t i = 0; i < count; ++i)
            self->OnPresetStep.Post(ZePluginEventArgs{self, ((ordered >> (8 + i)) & 1) != 0 ? 1 : -1});
        for (int32_t i = 0; i < back; ++i)
            self->OnPresetStep.Post(ZePluginEventArgs{self, -1});
        for (int32_t i = 0; i < forward; ++i)
            self->OnPresetStep.Post(ZePluginEventArgs{self, 1});
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::PostRecordedPresetSteps");
    }
}

void ZeAudioPlugin::DispatchProgramChange(uint32_t, double, uint8_t channel, uint8_t program) noexcept
{
    // The controller and modulator parts, which take the plug-in's MIDI, have the message already.
    if (!m_midiProgramChangeEnable)
        return;
    const int32_t value = program | (channel << 8);
    if (!ZeAudioThreadScope::IsActive())
    {
        try
        {
            OnProgramChange.Post(ZePluginEventArgs{this, value});
        }
        catch (...)
        {
            ZeLogSystemException("ZeAudioPlugin::DispatchProgramChange");
        }
        return;
    }
    // A post would take the global event lock and allocate its record: the block records the
    // change instead, and the deferred post hands it over.
    const uint32_t written = m_programsWritten.load(std::memory_order_relaxed);
    if (written - m_programsPosted.load(std::memory_order_acquire) >= kRecordedProgramChanges)
    {
        // A full ring: the newest change takes the last place, the one a player ends on.
        m_recordedPrograms[(written - 1) % kRecordedProgramChanges].store(value, std::memory_order_relaxed);
    }
    else
    {
        m_recordedPrograms[written % kRecordedProgramChanges].store(value, std::memory_order_relaxed);
        m_programsWritten.store(written + 1, std::memory_order_release);
    }
    m_programChangePost.Defer();
}

void ZeAudioPlugin::PostRecordedProgramChanges(void* plugin) noexcept
{
    // Called under the global event lock by the queue's run.
    auto* self = static_cast<ZeAudioPlugin*>(plugin);
    const uint32_t written = self->m_programsWritten.load(std::memory_order_acquire);
    uint32_t posted = self->m_programsPosted.load(std::memory_order_relaxed);
    try
    {
        for (; posted != written; ++posted)
            self->OnProgramChange.Post(ZePluginEventArgs{
                self, self->m_recordedPrograms[posted % kRecordedProgramChanges].load(std::memory_order_relaxed)});
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::PostRecordedProgramChanges");
    }
    self->m_programsPosted.store(written, std::memory_order_release);
}

void ZeAudioPlugin::ToggleRunState()
{
    m_runTogglePending = false;
    m_runState = !m_runState;
    WakeUpChain();
}

ZeEvent<ZePluginEventArgs>& ZeAudioPlugin::GetNotePlayedEvent() noexcept
{
    ZeAudioPlugin* top = this;
    while (top->m_parent != nullptr)
        top = top->m_parent;
    return top->m_notePlayed;
}

void ZeAudioPlugin::RecordPlayedNote(const uint8_t* bytes) noexcept
{
    if ((bytes[0] & kMidiKindMask) != kMidiNoteOn || (bytes[2] & 0x7F) == 0)
        return;
    const uint8_t note = bytes[1] & 0x7F;
    m_playedNotes[note >> 6].fetch_or(uint64_t(1) << (note & 63), std::memory_order_release);
    m_notePlayedPost.Defer();
}

void ZeAudioPlugin::PostPlayedNotes(void* plugin) noexcept
{
    // Called under the global event lock by the queue's run.
    auto* self = static_cast<ZeAudioPlugin*>(plugin);
    try
    {
        for (int32_t word = 0; word < 2; ++word)
        {
            const uint64_t notes =
                self->m_playedNotes[static_cast<size_t>(word)].exchange(0, std::memory_order_acq_rel);
            for (int32_t bit = 0; bit < 64; ++bit)
                if (((notes >> bit) & 1) != 0)
                    self->m_notePlayed.Post(ZePluginEventArgs{self, word * 64 + bit});
        }
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::PostPlayedNotes");
    }
}

int32_t ZeAudioPlugin::GetHeldNoteCount(int32_t key) const noexcept
{
    if (key < 0 || key > 127)
        return 0;
    const ZeAudioPlugin* top = this;
    while (top->m_parent != nullptr)
        top = top->m_parent;
    return top->m_heldNotes[static_cast<size_t>(key)].load(std::memory_order_relaxed);
}

namespace
{
constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kAllNotesOff = 123;
constexpr uint8_t kBankSelect = 0;
constexpr uint8_t kBankSelectLow = 32;

/// Counts a performed note-on or note-off in the held-note table; the two "all off" controllers
/// clear it.
void CountHeldNote(std::array<std::atomic<int16_t>, 128>& held, const uint8_t* bytes) noexcept
{
    const uint8_t kind = bytes[0] & kMidiKindMask;
    std::atomic<int16_t>& count = held[bytes[1] & 0x7F];
    if (kind == kMidiNoteOn && (bytes[2] & 0x7F) != 0)
        count.store(static_cast<int16_t>(std::min<int32_t>(count.load(std::memory_order_relaxed) + 1, INT16_MAX)),
                    std::memory_order_relaxed);
    else if (kind == kMidiNoteOff || kind == kMidiNoteOn)
        count.store(static_cast<int16_t>(std::max<int32_t>(count.load(std::memory_order_relaxed) - 1, 0)),
                    std::memory_order_relaxed);
    else if (kind == kMidiControlChange && (bytes[1] == kAllSoundOff || bytes[1] == kAllNotesOff))
        for (std::atomic<int16_t>& c : held)
            c.store(0, std::memory_order_relaxed);
}
} // namespace

void ZeAudioPlugin::KeepBankSelect(const uint8_t* bytes) noexcept
{
    // Bank select: controller 0 the bank (or its high part), controller 32 right after it the low
    // part of a 14-bit bank, as the MIDI processor reads it.
    const size_t channel = bytes[0] & 0x0F;
    const int32_t value = bytes[2] & 0x7F;
    if (bytes[1] == kBankSelect)
    {
        m_midiBanks[channel].store(value, std::memory_order_relaxed);
        m_bankHighPart[channel] = static_cast<int16_t>(value);
    }
    else if (bytes[1] == kBankSelectLow && m_bankHighPart[channel] >= 0)
    {
        m_midiBanks[channel].store((m_bankHighPart[channel] << 7) | value, std::memory_order_relaxed);
        m_bankHighPart[channel] = -1;
    }
    else if (bytes[1] < 32)
        m_bankHighPart[channel] = -1;
}

int32_t ZeAudioPlugin::ProcessQueuedMIDIEvents(int32_t m, bool limitByAutomation)
{
    if (m_midiQueue.empty())
        return m;
    size_t performed = 0;
    for (; performed < m_midiQueue.size(); ++performed)
    {
        const ZeMIDIQueueEntry& entry = m_midiQueue[performed];
        if (entry.position > 0)
        {
            m = std::min(m, entry.position);
            break;
        }
        if (m_controllerPart != nullptr)
            m_controllerPart->ProcessMIDIMessage(entry.bytes);
        if (m_modulatorPart != nullptr)
            m_modulatorPart->ProcessMIDIMessage(entry.bytes);
        if ((entry.bytes[0] & kMidiKindMask) == kMidiProgramChange)
            DispatchProgramChange(0, 0.0, static_cast<uint8_t>(entry.bytes[0] & 0x0F),
                                  static_cast<uint8_t>(entry.bytes[1] & 0x7F));
        else if ((entry.bytes[0] & kMidiKindMask) == kMidiControlChange)
            KeepBankSelect(entry.bytes);
        if (m_parent == nullptr)
        {
            CountHeldNote(m_heldNotes, entry.bytes);
            RecordPlayedNote(entry.bytes);
        }
        ProcessMIDIEvent(entry.bytes);
    }
    if (performed > 0 && limitByAutomation)
        m = std::min(m, GetNextEventPosition());
    m_midiQueue.erase(m_midiQueue.begin(), m_midiQueue.begin() + static_cast<std::ptrdiff_t>(performed));
    for (ZeMIDIQueueEntry& entry : m_midiQueue)
        entry.position -= m;
    return m;
}

namespace
{
// A pointer array into a vector of the plug-in's own (empty for null), keeping its capacity.
void CopyPointers(std::vector<float*>& target, float** pointers, int32_t count)
{
    if (pointers == nullptr)
    {
        target.clear();
        return;
    }
    // A handful of pointers: a plain loop costs less than the general assignment.
    const size_t size = static_cast<size_t>(std::max(count, 0));
    target.resize(size);
    for (size_t i = 0; i < size; ++i)
        target[i] = pointers[i];
}
} // namespace

void ZeAudioPlugin::RunSubBlocks(float** in, float** out, int32_t n, int32_t length, int32_t limit1)
{
    const int32_t ib = in != nullptr ? m_inputBusCount : 0;
    const int32_t ob = m_outputBusCount;
    const int32_t s = m_stride;
    if (m_midiQueueBlocked == 0 && !m_midiQueue.empty())
    {
        // In order of position, equal positions in the order of queueing: an insertion sort in
        // place, since a stable sort may take a buffer from the heap and the queue comes nearly in order.
        ZeArray<ZeMIDIQueueEntry>::InsertionSort(m_midiQueue.data(), 0, static_cast<int32_t>(m_midiQueue.size()) - 1,
                                                 [](const ZeMIDIQueueEntry& a, const ZeMIDIQueueEntry& b)
                                                 { return a.position > b.position ? 1 : 0; });
        for (const ZeMIDIQueueEntry& entry : m_midiQueue)
            if (entry.position > 0)
            {
                length = std::min(length, entry.position);
                break;
            }
    }
    m_subBlockOffset = 0;
    if (length < n)
    {
        // Sub-blocks work on their own copies of the (possibly compacted) pointer arrays.
        std::vector<float*>& localIn = m_subBlockInputs;
        std::vector<float*>& localOut = m_subBlockOutputs;
        CopyPointers(localIn, in, ib * s);
        CopyPointers(localOut, out, ob * s);
        // Each sub-block sees the positions of its own start; afterwards they are the block's start
        // again, so that the next block, which moves them on by this whole block, does not count
        // the cut part twice.
        const double startBeat = m_time.beatPosition;
        const int64_t startSample = m_time.samplePosition;
        int32_t remaining = n;
        while (true)
        {
            int32_t len = std::max(1, std::min(remaining, length));
            if (m_midiQueueBlocked == 0)
                len = std::max(1, ProcessQueuedMIDIEvents(len, true));
            length = InterpolationProcess(len, limit1);
            ProcessAudio(ib > 0 ? localIn.data() : nullptr, localOut.data(), len);
            remaining -= len;
            if (remaining <= 0)
                break;
            if (m_processingSampleRate > 0.0)
                m_time.beatPosition += len * m_time.tempo / 60.0 / m_processingSampleRate;
            m_time.samplePosition += len;
            m_subBlockOffset += len;
            for (float*& pointer : localIn)
                if (pointer != nullptr)
                    pointer += len;
            for (float*& pointer : localOut)
                if (pointer != nullptr)
                    pointer += len;
        }
        m_time.beatPosition = startBeat;
        m_time.samplePosition = startSample;
    }
    else
    {
        if (!m_midiQueue.empty())
            ProcessQueuedMIDIEvents(n, false);
        InterpolationProcess(n, n);
        ProcessAudio(in, out, n);
    }
    InterpolationFinish();
}

void ZeAudioPlugin::ProcessSubBlocks(float** inputs, float** outputs, int32_t n)
{
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    const int32_t ob = m_outputBusCount;
    const int32_t s = m_stride;
    BeginSubBlocks();

    // The channel modes rewrite the pointer arrays: they work on arrays of the plug-in's own (their
    // capacity kept, so a block allocates nothing). Mode 0 rewrites none and takes the caller's.
    float** in = ib > 0 ? inputs : nullptr;
    float** out = outputs;
    if (m_activeMode != 0)
    {
        CopyPointers(m_blockInputs, inputs, ib * s);
        CopyPointers(m_blockOutputs, outputs, ob * s);
        in = ib > 0 ? m_blockInputs.data() : nullptr;
        out = m_blockOutputs.data();
    }

    // Modes 3 to 10 rewrite the main input: work on a private copy of it.
    if (m_activeMode >= 3 && m_activeMode <= 10 && m_processedChannels == 2 && ib > 0)
    {
        m_modeCopy.resize(2 * static_cast<size_t>(n));
        for (int32_t c = 0; c < 2; ++c)
        {
            float* copy = m_modeCopy.data() + static_cast<size_t>(c) * static_cast<size_t>(n);
            if (in[c] != nullptr)
                std::memcpy(copy, in[c], sizeof(float) * static_cast<size_t>(n));
            else
                ZeroBuffer(copy, n);
            in[c] = copy;
        }
    }
    PrepareForProcessingOnce(in, out, n);
    // Channel mode 0 rewrites no channel, on the way in or out.
    if (m_activeMode != 0)
        ChannelModeInput(in, out, n);
    if (m_activeMode == 11 || m_activeMode == 12)
        CompactSurroundChannels(in, out, n);

    int32_t limit1 = m_limit1;
    const int32_t length = std::max(1, InterpolationPrepare(n, limit1, m_limit2));
    RunSubBlocks(in, out, n, length, limit1);
    // Surround volumes apply to the host's own channel order, not to the compacted one.
    if (m_activeMode != 0)
        ChannelModeOutput(in, m_activeMode >= 11 ? outputs : out, n);

    if (m_auditionDifference)
    {
        const int32_t p = m_processedChannels;
        m_scratch.resize(static_cast<size_t>(n));
        for (int32_t b = 0; b < std::min(ib, ob); ++b)
            for (int32_t c = 0; c < p; ++c)
            {
                const float* dry = Channel(in, b, c, s);
                float* wet = Channel(out, b, c, s);
                if (dry == nullptr || wet == nullptr)
                    continue;
                if (!m_dryLines.empty())
                {
                    m_dryLines[static_cast<size_t>(b * p + c)].Process(dry, m_scratch.data(), n);
                    dry = m_scratch.data();
                }
                for (int32_t k = 0; k < n; ++k)
                    wet[k] -= dry[k];
            }
    }
}

// [SECTION] channel modes --------------------------------------------------------------------------------

namespace
{
void EncodeMidSide(float* left, float* right, int32_t n) noexcept
{
    for (int32_t k = 0; k < n; ++k)
    {
        const float l = left[k];
        const float r = right[k];
        left[k] = (l + r) * 0.5f;
        right[k] = (l - r) * 0.5f;
    }
}

void DecodeMidSide(float* mid, float* side, int32_t n) noexcept
{
    for (int32_t k = 0; k < n; ++k)
    {
        const float m = mid[k];
        const float s = side[k];
        mid[k] = m + s;
        side[k] = m - s;
    }
}
} // namespace

void ZeAudioPlugin::ChannelModeInput(float** inputs, float** outputs, int32_t n)
{
    const int32_t mode = m_activeMode;
    const int32_t s = m_stride;
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    if (mode >= 1 && mode <= 10 && m_processedChannels == 2)
    {
        for (int32_t b = 0; b < ib; ++b)
        {
            float** bus = inputs + b * s;
            if (bus[0] == nullptr || bus[1] == nullptr)
                continue;
            switch (mode)
            {
            case 2: std::swap(bus[0], bus[1]); break;
            case 3:
            case 4:
            case 5:
            case 9:
            case 10:
                EncodeMidSide(bus[0], bus[1], n);
                if (mode == 4 || mode == 10)
                    std::swap(bus[0], bus[1]);
                break;
            case 6:
                for (int32_t k = 0; k < n; ++k)
                    bus[1][k] = -bus[1][k];
                break;
            case 7: ZeroBuffer(bus[1], n); break;
            case 8:
                std::swap(bus[0], bus[1]);
                ZeroBuffer(bus[1], n);
                break;
            default: break;
            }
        }
        if (mode == 2 || mode == 4 || mode == 8 || mode == 10)
            for (int32_t b = 0; b < m_outputBusCount; ++b)
                std::swap(outputs[b * s], outputs[b * s + 1]);
    }
}

void ZeAudioPlugin::ChannelModeOutput(float** inputs, float** outputs, int32_t n)
{
    const int32_t mode = m_activeMode;
    const int32_t s = m_stride;
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    if (mode >= 1 && mode <= 10 && m_processedChannels == 2)
    {
        for (int32_t b = 0; b < m_outputBusCount; ++b)
        {
            float** out = outputs + b * s;
            float** in = b < ib ? inputs + b * s : nullptr;
            auto dryToSecond = [&]()
            {
                const float* from = in != nullptr ? in[1] : nullptr;
                if (from == nullptr)
                    ZeroBuffer(out[1], n);
                else if (!m_channelModeLines.empty())
                    m_channelModeLines[0].Process(from, out[1], n);
                else
                    CopyBuffer(from, out[1], n);
            };
            switch (mode)
            {
            case 1:
            case 7:
                dryToSecond();
                ProcessBypassed(out[1], n, true);
                break;
            case 2:
            case 8:
                dryToSecond();
                ProcessBypassed(out[1], n, true);
                if (in != nullptr)
                    std::swap(in[0], in[1]);
                std::swap(out[0], out[1]);
                break;
            case 3:
                dryToSecond();
                ProcessBypassed(out[1], n, true);
                DecodeMidSide(out[0], out[1], n);
                break;
            case 4:
                dryToSecond();
                ProcessBypassed(out[1], n, true);
                if (in != nullptr)
                    std::swap(in[0], in[1]);
                std::swap(out[0], out[1]);
                DecodeMidSide(out[0], out[1], n);
                break;
            case 9:
                ZeroBuffer(out[1], n);
                ProcessBypassed(out[1], n, true);
                DecodeMidSide(out[0], out[1], n);
                break;
            case 10:
                ZeroBuffer(out[1], n);
                ProcessBypassed(out[1], n, true);
                std::swap(out[0], out[1]);
                if (in != nullptr)
                    std::swap(in[0], in[1]);
                DecodeMidSide(out[0], out[1], n);
                break;
            case 5: DecodeMidSide(out[0], out[1], n); break;
            default: break;
            }
        }
    }
    else if (mode == 11 || mode == 12)
    {
        for (int32_t b = 0; b < m_outputBusCount; ++b)
            for (int32_t c = 0; c < m_processedChannels && c < static_cast<int32_t>(m_surround.volumes.size()); ++c)
            {
                float* out = outputs[b * s + c];
                // Read relaxed: the channel settings window's volume controls write it while blocks run.
                const float volume =
                    static_cast<float>(std::atomic_ref<double>(m_surround.volumes[static_cast<size_t>(c)])
                                           .load(std::memory_order_relaxed));
                if (out != nullptr && volume != 1.0f)
                    for (int32_t k = 0; k < n; ++k)
                        out[k] *= volume;
            }
    }
}

void ZeAudioPlugin::CompactSurroundChannels(float** inputs, float** outputs, int32_t n)
{
    const int32_t s = m_stride;
    const int32_t p = m_processedChannels;
    int32_t enabled = 0;
    for (int32_t c = 0; c < p && c < static_cast<int32_t>(m_workingEnabled.size()); ++c)
        enabled += m_workingEnabled[static_cast<size_t>(c)] != 0 ? 1 : 0;
    if (enabled >= s)
        return;
    const int32_t ib = inputs != nullptr ? m_inputBusCount : 0;
    const int32_t ob = m_outputBusCount;
    // Disabled channels receive their input, lined up with the processed ones by the latency.
    for (int32_t b = 0; b < std::min(ib, ob); ++b)
        for (int32_t c = 0; c < p; ++c)
        {
            if (m_workingEnabled[static_cast<size_t>(c)] != 0)
                continue;
            float* from = inputs[b * s + c];
            float* to = outputs[b * s + c];
            if (m_channelModeLines.empty())
                CopyBuffer(from, to, n);
            else
                PassThrough(m_channelModeLines[static_cast<size_t>(b * p + c)], from, to, n);
        }
    auto compact = [&](float** pointers, int32_t buses)
    {
        for (int32_t b = 0; b < buses; ++b)
        {
            int32_t j = 0;
            for (int32_t c = 0; c < p; ++c)
                if (m_workingEnabled[static_cast<size_t>(c)] != 0)
                    pointers[b * s + j++] = pointers[b * s + c];
            for (; j < s; ++j)
                pointers[b * s + j] = nullptr;
        }
    };
    if (ib > 0)
        compact(inputs, ib);
    compact(outputs, ob);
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

ZeEditorMaker<ZeAudioPlugin> ZeAudioPlugin::s_makeEditor = nullptr;

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPlugin::CreateEditorObject()
{
    return s_makeEditor != nullptr ? s_makeEditor(*this) : ZeMakeHeadlessEditor(*this);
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
    // nothing else takes them down; each holds pointers into the plug-in.
    if (s_closeMIDISettings)
        s_closeMIDISettings(*this);
    for (ZePluginPart* part : {m_multiParameterPart.get(), m_modulatorPart.get(), m_controllerPart.get(),
                               m_arpPart.get(), m_lockPart.get(), m_customPluginPart.get()})
    {
        if (part != nullptr && withControls)
            part->DestroyEditorControls();
        else if (part != nullptr)
            part->CloseEditorWindows();
    }
}
