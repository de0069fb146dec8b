// ZeAudioPlugin: the base class of every plug-in: standard parameters, set-up, the block entry with
// sleep on silence, bypass, pass-through, channel modes, sub-blocks at events and the safety limiter.
#pragma once

#include "core/ZeColor.h"
#include "core/threads/ZeLock.h"
#include "dsp/delays/ZeLatencyDelay.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPluginEditorInterface.h"
#include "plugin/core/ZeEditorMIDIQueue.h"
#include "plugin/core/ZeMIDIListenerNotes.h"
#include "plugin/core/ZePluginPart.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/core/channels/ZeSurroundSettings.h"
#include "plugin/core/options/ZeDeviceViewState.h"
#include "plugin/core/options/ZeEditorOptions.h"
#include "plugin/core/options/ZeEditorRecord.h"
#include "plugin/core/options/ZeMIDIOptions.h"
#include "plugin/core/options/ZePluginSettings.h"
#include "plugin/meters/ZeMeterFeed.h"
#include "plugin/parameters/kinds/ZeRangeParameters.h"
#include "plugin/state/ZeKeptElement.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZeDetachedControlGuard;
class ZeABCDMorphingEditor;
class ZeAudioPluginWindow;
class ZeBitmap;
class ZeButton;
class ZeCaptionButton;
class ZeCustomPlugin;
class ZeContentPtr;
class ZeControl;
class ZeArp;
class ZeAutoGain;
class ZeLayout;
class ZeMenu;
class ZeMIDIControllerSet;
class ZeModulatorBank;
class ZeMultiParameter;
class ZeMultiParameterList;
class ZeParamLock;
class ZePresetManager;
class ZeSelector;
class ZeOversampler;
class ZePluginEditorPanel;
class ZePluginPiano;
class ZeProcessingDialog;
class ZeThread;
class ZeVoiceState;
struct ZeVoiceNote;
class ZeWindowsModule;
struct ZeDeviceRecord;
struct ZeDeviceDirectory;
class ZeDevicePresetManagerBase;
struct ZeDeviceBrowserState;
struct ZeDocumentationContext;
class ZeCategorizerItemSelector;
struct ZeFileReplacement;
struct ZeOversamplerState;

/// The index of the first oversampling choice whose factor is not below the factor; 0 above 1024.
int32_t FindUpsamplingIndex(int32_t factor) noexcept;
/// The text with only its ASCII letters and digits, in their order.
ZeString MakeAlphanumericId(const ZeString& text);
/// 0 "VST", 1 "VST3", 2 "AU", 3 "AAX" (without case); -1 for any other text.
int32_t ParsePluginFormat(const ZeString& text);

/// Base class of every effect and instrument. The derived plug-in sets its capability flags and counts
/// in its constructor, overrides ProcessBasicPlugin (and the other virtual operations it needs) and
/// declares parameters; the host interface or a parent plug-in then runs InitializePlugin, Setup and,
/// per host block, ProcessBlock.
/// Threads: ProcessBlock runs on the audio thread and only tries the plug-in lock (a block that meets
/// a running set-up is passed through or silenced); Setup and loads run elsewhere and hold the
/// plug-in and process locks exclusively. Owned by its ZeAudioPluginInterface or its parent.
class ZeAudioPlugin : public ZeAudioPluginBase
{
public:
    ZeAudioPlugin();
    ~ZeAudioPlugin() override;

    // ---- modulators (the bank lives in modulation/ZeModulatorBank.h) ----
    /// The maker of the parts whose classes live above the plug-in base, for every plug-in of the
    /// process (null: none). Installing the modulation editors' kit installs the modulation
    /// library's (ZeModulationPartMaker); a program without editors sets it itself.
    static void SetPartMaker(const ZePluginPartMaker* maker) noexcept;
    static const ZePluginPartMaker* GetPartMaker() noexcept;
    /// Builds the bank of count modulators through the part maker (once, while the plug-in is set
    /// up); its "LFOs" part is then the bank's own store. Without a maker the part stays as read.
    void CreateModulators(int32_t count);
    /// Called by the part maker: bank is the typed view of part, which the plug-in then owns.
    void AdoptModulatorBank(ZeModulatorBank* bank, std::unique_ptr<ZePluginPart> part) noexcept;
    ZeModulatorBank* GetModulatorBank() const noexcept { return m_modulatorBank; }
    bool AreModulatorsEnabled() const noexcept { return m_modulatorsEnabled; }
    void SetModulatorsEnabled(bool on) noexcept { m_modulatorsEnabled = on; }

    // ---- multiparameters (the list lives in modulation/multiparameters/ZeMultiParameterList.h) ----
    /// Builds count multiparameters through the part maker (once, at the product set-up; nothing for
    /// count <= 0); its "MultiParameters" part is then the list's own store. Without a maker the part
    /// stays as read.
    void CreateMultiParameters(int32_t count);
    /// Called by the part maker: list is the typed view of part, which the plug-in then owns.
    void AdoptMultiParameters(ZeMultiParameterList* list, std::unique_ptr<ZePluginPart> part) noexcept;
    ZeMultiParameterList* GetMultiParameters() const noexcept { return m_multiParameters; }
    /// The number of multiparameters (the list's).
    int32_t GetMultiParameterCount() const noexcept;
    // ---- the parameter-list check and the per-voice mapping report (ZeAudioPlugin.cpp, _Helpers.cpp) ----
    /// Every enabled per-voice modulation of the plug-in's parameters, one line each
    /// ("<source>   >>>   <parameter's display name>"), sorted and joined with "\n"; empty without any.
    ZeString BuildPerVoiceMappingReport();
    /// The parameter-list check (with "CompatibilityCheck" on) against the list in
    /// GetParameterListFolder.
    void CheckParameterList() override;
    /// The developers' folder of stored parameter lists: "ParameterLists" in the user data folder,
    /// with "_V11" unless "ACM" is on (the two modes keep their own lists).
    static ZeString GetParameterListFolder();
    /// The display text of every multiparameter's value, each followed by " , ".
    ZeString GetMultiParameterValueTexts() const;

    // ---- random settings (plugin/state/ZeAudioPlugin_Randomize.cpp), GUI thread ----
    /// The random step of one position with amount: one draw of the shared generator; from 0.5 on
    /// a uniform position, else the current one moved by amount x [-1, 1), clamped to 0..1.
    static double RandomStep(double current, double amount) noexcept;
    /// One draw picks the modulator bank's randomisation of every modulator (odd) or of the
    /// enabled ones (even), through the part maker.
    virtual void GenerateRandomLFOSettings();
    /// The modulators' random modulation of a multiband plug-in's bands (the variant picks what
    /// they modulate); nothing in a plug-in without bands.
    virtual void GenerateRandomLFOSettingsForBands(int32_t /*variant*/) {}
    /// A value chosen in the modulators' menu that the menu does not handle itself (the items the
    /// editor's AddModulatorMenuItems added); ignored in the base.
    virtual void OnModulatorMenuItem(int32_t /*value*/) {}
    /// The output level compensated (a top-level plug-in with "RandomizerCompensation"), the
    /// limiter switched on (m_limiterAfterRandom), then the after-load set-up and refresh.
    virtual void AfterRandomize();
    /// Every randomisable host parameter takes a random step of amount; a full random (amount 1)
    /// then runs FinishRandomize.
    virtual void GenerateRandomSettings(double amount);
    /// The plug-in presets' randomizer; when it found none (or one draw in n) a full random first;
    /// then the smart groups' own preset randomizers and FinishRandomize.
    virtual void GenerateRandomSettingsSmart();
    /// The tail of a full random: the modulators of an effect randomised, every multiparameter
    /// reset to its empty default.
    void FinishRandomize();
    /// ZePluginModulation::GenerateRandomSettingsForMultiParameters through the part maker (nothing
    /// without one).
    void RandomizeMultiParameters(double amount);
    /// The choice of the "Random" action by the modifier keys (Ctrl: a variation of 0.1, Alt: a
    /// full random, none or both: smart; only the multiparameters on the device-only view).
    void RandomizeByModifiers(uint8_t modifiers);
    /// The "Random" action: one undo step, the root's plug-in and process locks, the locked
    /// parameters kept, RandomizeByModifiers and AfterRandomize; then the editor repaints. A lock
    /// that cannot be taken throws "Could not acquire lock.".
    void OnRandomize(uint8_t modifiers);
    /// The plain-randomisation flag (an instrument engine sets it): a bank randomisation draws
    /// plain uniform values instead of running the plug-in's random action. A hosted plug-in
    /// follows the plug-in that hosts it.
    void SetPlainRandomization(bool value) noexcept { m_plainRandomization = value; }
    bool IsPlainRandomization() const noexcept;
    void SetDefaultDeviceFromConfiguration(bool value) noexcept { m_defaultDeviceFromConfiguration = value; }
    /// Whether some host parameter carries OutputGain.
    bool HasOutputGain();
    /// Whether the bank menu offers "Auto-gain": here, when the plug-in can apply a gain factor to
    /// its output gain.
    virtual bool HasAutoGainParameter() { return HasOutputGainControl(); }
    /// The output-gain services of the automatic gain matching: whether the plug-in can apply a gain
    /// factor to its output gain (here, HasOutputGain), and a plug-in's own output gain taking one
    /// (true when applied; here none, so that ZePluginModulation::ApplyOutputGain scales the marked
    /// host parameter). A
    /// plug-in with an output gain of its own overrides both.
    virtual bool HasOutputGainControl() { return HasOutputGain(); }
    virtual bool ApplyOutputGainFactor(double /*factor*/) { return false; }
    /// The first host parameter, in list order, flagged OutputGain, or -1.
    int32_t FindFlaggedOutputGain() const noexcept;
    /// The multiparameters the product builds at its set-up (4 unless the plug-in asks for another
    /// count), and whether the output gain search looks at multiparameters first.
    void SetSetupMultiParameterCount(int32_t value) noexcept { m_multiParameterCount = value; }
    /// The modulators the product builds at its set-up (SetupProduct, when it has none yet); with
    /// m_modulatorSideChain a plug-in of one input bus then gets a second, the modulators' side-chain.
    void SetSetupModulatorCount(int32_t value) noexcept { m_modulatorCount = value; }
    void SetModulatorSideChain(bool value) noexcept { m_modulatorSideChain = value; }
    bool SearchesMultiParameterGain() const noexcept { return m_searchMultiParameterGain; }
    void SetSearchMultiParameterGain(bool value) noexcept { m_searchMultiParameterGain = value; }
    /// The main gain of an instrument (set by its product set-up; not owned): the multiparameter
    /// value presets store it beside the values.
    ZeParameter* GetMainGainParameter() const noexcept { return m_mainGainParameter; }
    void SetMainGainParameter(ZeParameter* value) noexcept { m_mainGainParameter = value; }
    /// The multiparameters' "Switch time", "Speed" and "Step count" are host parameters too.
    bool ExposesMultiParameterSettings() const noexcept { return m_exposeMultiParameterSettings; }
    void SetExposesMultiParameterSettings(bool value) noexcept { m_exposeMultiParameterSettings = value; }
    /// The host automates only the multiparameters, the device selection and the modulators'
    /// switches (FinishParameters).
    void SetMultiParametersOnlyAutomation(bool value) noexcept { m_multiParametersOnlyAutomation = value; }
    /// Host ordering of the multiparameters' parameters: from index m_multiParameterOrderFirst on
    /// their order values are at least m_multiParameterOrderBase (when positive); the long order
    /// raises the floors to 30; a "Value" below m_multiParameterFixedSlots sorts before every other
    /// parameter; below m_multiParameterFlaggedCount the parameters are registered automatable in
    /// the V10 compatibility mode of layouts before 120000 (otherwise that flag is cleared).
    int32_t GetMultiParameterOrderBase() const noexcept { return m_multiParameterOrderBase; }
    void SetMultiParameterOrderBase(int32_t value) noexcept { m_multiParameterOrderBase = value; }
    int32_t GetMultiParameterOrderFirst() const noexcept { return m_multiParameterOrderFirst; }
    void SetMultiParameterOrderFirst(int32_t value) noexcept { m_multiParameterOrderFirst = value; }
    int32_t GetMultiParameterFlaggedCount() const noexcept { return m_multiParameterFlaggedCount; }
    void SetMultiParameterFlaggedCount(int32_t value) noexcept { m_multiParameterFlaggedCount = value; }
    int32_t GetMultiParameterFixedSlots() const noexcept { return m_multiParameterFixedSlots; }
    void SetMultiParameterFixedSlots(int32_t value) noexcept { m_multiParameterFixedSlots = value; }
    bool GetMultiParameterLongOrder() const noexcept { return m_multiParameterLongOrder; }
    void SetMultiParameterLongOrder(bool value) noexcept { m_multiParameterLongOrder = value; }

    // ---- MIDI parts (their classes live in modulation/midi/) ----
    /// Append count MIDI controllers or note controllers through the part maker (while the plug-in
    /// is set up); "Controllers" and "NoteControllers" are then the set's own store. Without a maker
    /// the parts stay as read.
    void CreateMIDIControllers(int32_t count);
    void CreateMIDINoteControllers(int32_t count);
    /// The arpeggiator and the parameter lock, the same way ("Arp", "ParamLock"); a plug-in without
    /// presets gets no parameter lock.
    void CreateArp();
    void CreateParamLock();
    /// Called by the part maker: the typed view of the part, which the plug-in then owns.
    void AdoptMIDIControllers(ZeMIDIControllerSet* set, std::unique_ptr<ZePluginPart> part) noexcept;
    void AdoptArp(ZeArp* arp, std::unique_ptr<ZePluginPart> part) noexcept;
    void AdoptParamLock(ZeParamLock* lock, std::unique_ptr<ZePluginPart> part) noexcept;
    ZeMIDIControllerSet* GetMIDIControllerSet() const noexcept { return m_controllerSet; }
    ZeArp* GetArp() const noexcept { return m_arp; }
    ZeParamLock* GetParamLock() const noexcept { return m_paramLock; }
    /// The custom plug-in definition (its class lives with the custom GUI run-time), owned through
    /// its part; null until the custom GUI run-time makes one. Replaced as a whole, never shared.
    void AdoptCustomPlugin(ZeCustomPlugin* custom, std::unique_ptr<ZePluginPart> part) noexcept;
    ZeCustomPlugin* GetCustomPlugin() const noexcept { return m_customPlugin; }
    /// Bracket a settings load: the parameter lock keeps its locked values (nothing without one).
    void ParamLockSaveValues();
    void ParamLockRestoreValues() noexcept;
    /// Whether the switched-on parameter lock keeps the named parameter (ignoring case); multiparameters
    /// and editors ask before they change one.
    /// The parameter menu's tick reads it too.
    virtual bool IsParameterLocked(const ZeString& name) const
    {
        return m_lockPart != nullptr && m_lockPart->KeepsParameter(name);
    }
    /// The block's MIDI queue for the parts that rewrite it at the block's start (audio thread;
    /// nothing may grow it past its capacity there).
    std::vector<ZeMIDIQueueEntry>& GetBlockMIDIQueue() noexcept { return m_midiQueue; }
    /// The controller counts SetupProduct creates (32 unless the plug-in asks for another count; the
    /// two lists have equal length).
    void SetSetupMIDIControllerCount(int32_t value) noexcept { m_midiControllerCount = value; }

    // ---- life cycle ----
    virtual void InitializePlugin();
    virtual void PrepareConfiguration();
    /// The product set-up every plug-in shares: surround lists sized to the maximal channel count,
    /// and the category's default colour and colour scheme.
    virtual void SetupProduct();
    /// The category text ("Dynamics", "EQ", "Reverb", ...) set by the derived plug-in.
    void SetCategory(const ZeString& category) { m_category = category; }
    ZeColor GetDefaultColor() const noexcept { return m_defaultColor; }
    int32_t GetColorSchemeIndex() const noexcept { return m_colorSchemeIndex; }
    int32_t GetCategorySchemeIndex() const noexcept { return m_categoryScheme; }
    /// The style defaults of the plug-in's windows ("DefSettings").
    const ZeXMLElement& GetDefSettings() const noexcept { return m_defSettings; }
    /// The process-wide option "DefaultColorsByType": top-level plug-ins write their category's colour
    /// scheme into "DefSettings".
    static bool s_defaultColorsByType;
    virtual void ShutdownPlugin();
    /// Runs in InitializePlugin once the host parameters are built, before the default settings
    /// load; nothing in the base.
    virtual void AfterParametersInitialized() {}
    /// Runs on a sub-plug-in right after its InitializePlugin, while InitializeSubPlugin attaches
    /// it (before its events join the parent's); nothing in the base.
    virtual void AfterSubPluginInitialized() {}
    /// Attaches a sub-plug-in to its parent and initialises it.
    static void InitializeSubPlugin(ZeAudioPlugin& parent, ZeAudioPlugin& child, bool chainLatencyCheck);
    /// The plug-in's own parameters (CreateOwnParameters), then the framework's
    /// (AddStandardParameters).
    void CreateParameters() override;
    /// The plug-in's own parameters in list order (the standard ones left out), each under the
    /// group text of the group parameters in front of it, and the optional parameters of the
    /// modulation sources that run on it. A host that registers its sub-plug-ins' parameters
    /// between the two halves calls them itself.
    void CreateOwnParameters();
    /// With m_multiParametersOnlyAutomation: only the multiparameters' values and the device
    /// selection stay automatable, and (unless the plug-in has the device-only view or is hosted)
    /// each modulator's "Enabled", which gets the order value 120000. Nothing otherwise.
    void FinishParameters() override;
    /// "Bypass", the oversampling parameters and the modulators' parameters (not automatable
    /// outside the V10 compatibility mode of layouts before 120000, but for each modulator's
    /// "Enabled"), the multiparameters, the MIDI controllers and note controllers, the
    /// arpeggiator, the preset triggers with order values of at least 73, then the device selector
    /// (with devices of a device list).
    void AddStandardParameters();
    bool GetAutomationCompatibilityV10() const noexcept { return m_automationCompatibilityV10; }
    void SetAutomationCompatibilityV10(bool value) noexcept { m_automationCompatibilityV10 = value; }
    /// The host layout of the plug-in's parameters: pinned to 110000 by PrepareConfiguration while
    /// "ACM" is off; under "ACM" the plug-in's own value (a hosted plug-in takes its parent's).
    int32_t GetParameterLayoutVersion() const noexcept { return m_parameterLayoutVersion; }
    void SetParameterLayoutVersion(int32_t value) noexcept { m_parameterLayoutVersion = value; }
    /// The multiparameters a derived plug-in asks for at least (0: no minimum). PrepareConfiguration
    /// raises m_multiParameterCount to it and sets m_editorOptions.multiParameterLayout; under "ACM" it also keeps
    /// the older layout's marks: m_secondLayoutVersion 110000, m_oldMultiParameterCount (the count
    /// before the raise) and m_firstAddedMultiParameter (the first index the raise added, the
    /// largest int until set). Outside "ACM" the upper limit (0: unset) becomes the largest int.
    void SetMinimalMultiParameterCount(int32_t value) noexcept { m_minimalMultiParameterCount = value; }
    int32_t GetMultiParameterUpperLimit() const noexcept { return m_multiParameterUpperLimit; }
    int32_t GetSecondLayoutVersion() const noexcept { return m_secondLayoutVersion; }
    int32_t GetOldMultiParameterCount() const noexcept { return m_oldMultiParameterCount; }
    int32_t GetFirstAddedMultiParameter() const noexcept { return m_firstAddedMultiParameter; }
    /// The preset comparison features: without them PrepareConfiguration clears m_hasAHSlots and
    /// the toolbar's A-H selector and morph button.
    void SetHasPresetComparison(bool value) noexcept { m_hasPresetComparison = value; }
    /// The modulators an older layout of the plug-in had (-1: none declared): those beyond take
    /// host order values of at least 90000, or of the legacy base when it is above 0.
    int32_t GetLegacyModulatorCount() const noexcept { return m_legacyModulatorCount; }
    int32_t GetLegacyModulatorOrderBase() const noexcept { return m_legacyModulatorOrderBase; }
    void SetLegacyModulatorCount(int32_t value) noexcept { m_legacyModulatorCount = value; }
    /// Each modulator's "Automated value" is a host parameter.
    bool HasAutomatableModulatorOutput() const noexcept { return m_automatableModulatorOutput; }
    void SetAutomatableModulatorOutput(bool value) noexcept { m_automatableModulatorOutput = value; }

    // ---- set-up, oversampling and latency ----
    /// Takes the plug-in lock, then the process lock, and runs Setup_Locked (nothing below 1 Hz).
    virtual void Setup();
    virtual void Setup_Locked();
    virtual void UpdateOversamplingFactor();
    /// Selects the smallest choice whose factor is at least the given one (index 0 when none is).
    void SetOversamplingFactor(int32_t factor);
    void InitializeLatencyCompensation();
    virtual int32_t GetProcessingLatency() { return 0; }
    virtual int32_t GetProcessingTail() { return -1; }
    /// 0 without oversampling, else the up and down filters' latency in host samples.
    virtual int32_t GetOversamplingLatency();
    /// The up-rate filter and one channel state per processed channel of every bus (configure: the
    /// filter set up for the host rate, the factor and "HQ oversampling", states reset); the MIDI
    /// positions then scale by the factor and shift by half the filter's latency at the high rate.
    void InitializeOversampling(bool configure);
    int32_t GetLatency();
    int32_t GetReportedLatency();
    /// The tail in host samples (-1: endless): the processing tail at the host rate, with the
    /// oversampler's own; a plug-in that runs others may answer theirs.
    virtual int32_t GetTailLength();
    bool CheckLatency(bool reinitialise, bool force);
    void UpdateLatency();
    virtual void ResetAndReportLatency();
    virtual void DisarmLatencyCheck() { m_latencyCountdown.store(-1, std::memory_order_relaxed); }
    virtual bool CanUpdateLatency() { return true; }
    void SetHostRestartFlag(bool flag);
    virtual int32_t ClampChannelCount(int32_t& count);
    virtual void UpdateSleepOnSilence();
    virtual double GetOutputClipLevel() { return m_outputClip ? m_outputClipLevel : -1.0; }
    /// Arms the latency re-check: a quarter second of host samples when delayed, else the next block.
    void RequestLatencyCheck(bool delayed);
    /// The latency-check event's handler: RequestLatencyCheck with the record's flag (value not 0).
    void OnLatencyCheckRequest(ZePluginEventArgs& args) { RequestLatencyCheck(args.value != 0); }

    // ---- processing ----
    void ProcessBlock(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time);
    /// A block with the host's parameter values for it (each as SetParameterFromHost, at its
    /// position in the block): the locks are tried once for all of them, in their order, and values
    /// that meet a busy lock are kept for the next block.
    void ProcessBlock(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time,
                      const ZeHostParameterValue* values, int32_t count);
    /// The same for the owning host interface, with its time record, inside its catch-all: a
    /// failure goes to the debug log as the interface's own ("SYSTEM EXCEPTION! {0}" with
    /// "ZeAudioPluginInterface::ProcessAudio"). Its usual block ends in this call, made as a jump.
    void ProcessHostBlock(float** inputs, float** outputs, int32_t n, const ZeHostParameterValue* values,
                          int32_t count) noexcept;
    void ProcessBlockLocked(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time);
    /// Whether the block can take the common road: nothing but the derived processing between the
    /// host's buffers (no channel mode, oversampling, unprocessed channels, limiter, bypass or fade,
    /// bypass delay lines, queued MIDI, "AuditionDifference", nor a host that works in place).
    bool IsCommonBlock(float* const* inputs, float* const* outputs) const noexcept
    {
        return m_roadFlags.load(std::memory_order_relaxed) == 0 && !m_bypass.IsOn() && m_midiQueue.empty() &&
               !m_pluginSettings.auditionDifference &&
               (inputs == nullptr || m_inputBusCount == 0 || inputs[0] != outputs[0]);
    }
    void ProcessBypass(float** inputs, float** outputs, int32_t n, bool useDelayLines);
    /// Renders one note offline (note on at sample 0, tempo 120, playing) into the output buses'
    /// channels (stride addressing, each of length samples, zeroed first) through the locked block
    /// path in chunks of 1024, under both locks ("Could not acquire lock." when one cannot be taken).
    void RenderNote(float** outputs, int32_t length, int32_t note, double velocity);
    void ProcessSubBlocks(float** inputs, float** outputs, int32_t n);
    /// The sub-blocks at the high rate: inputs upsampled, outputs downsampled, then the output clip.
    void ProcessOversampled(float** inputs, float** outputs, int32_t n);
    /// One sub-block: ProcessAudio_Prepare, the pending parameter update, the derived processing,
    /// ProcessAudio_Finish.
    void ProcessAudio(float** inputs, float** outputs, int32_t n)
    {
        ProcessAudio_Prepare(inputs, n);
        if (AreParametersChanged())
        {
            SetParametersChanged(false);
            ApplyParameterChanges();
        }
        ProcessBasicPlugin(inputs, outputs, n);
        ProcessAudio_Finish(outputs, n);
    }
    /// Before a sub-block is processed: the input meters, a fresh block for the event lists of the
    /// chain's shared record when this plug-in owns it (a root, or one with a record of its own),
    /// then the modulators' and the multiparameters' steps over the sub-block. The arpeggiator runs
    /// once per block before the sub-blocks (PrepareForProcessingOnce).
    void ProcessAudio_Prepare(float** inputs, int32_t n)
    {
        if (m_metersOn.load(std::memory_order_relaxed))
            FeedInputMeters(inputs, n);
        if (OwnsSharedState())
            ResetSharedBlockLists();
        if (m_modulatorPart != nullptr || m_multiParameterPart != nullptr)
            ProcessModulationSubBlock(inputs, n);
    }
    /// The modulators' step with the sub-block's input (they move their targets), then the
    /// multiparameters' meter and transition steps. Audio thread; allocates nothing.
    void ProcessModulationSubBlock(float** inputs, int32_t n);
    /// After a sub-block is processed: the shared record's event lists emptied again while the
    /// plug-in keeps its phase synchronised ("SynchronizePhase"), then the output meters.
    void ProcessAudio_Finish(float** outputs, int32_t n)
    {
        if (OwnsSharedState())
            ResetSharedBlockListsWhenSynchronized();
        if (m_metersOn.load(std::memory_order_relaxed))
            UpdateMeters(outputs, n);
    }
    /// Whether the chain's shared record is this plug-in's to reset per block.
    bool OwnsSharedState() const noexcept { return m_parent == nullptr || m_sharedState != m_parent->m_sharedState; }
    /// ZePluginSharedState::ResetBlockLists of the shared record (audio thread, allocates nothing).
    void ResetSharedBlockLists() noexcept;
    /// The same only while the shared record keeps the phase synchronised.
    void ResetSharedBlockListsWhenSynchronized() noexcept;
    /// Completes the plug-in's time record from the host's one of this block.
    [[gnu::always_inline]] void UpdateTimeInfo(const ZeAudioTimeInfo& time)
    {
        // A host that supplies neither tempo nor positions hands the same record block after
        // block: then only the positions move on (every set-up, which marks the stored ones as not
        // supplied, clears the mark of that way).
        if (m_timeDerived && time.SameAs(m_lastHostTime))
            AdvanceDerivedTime();
        else
            TakeTimeInfo(time);
    }
    int32_t ProcessQueuedMIDIEvents(int32_t maximalLength, bool limitByAutomation);
    virtual void UpdateBlockLimits(int32_t n);
    virtual void UpdateModulationBlockSize();
    virtual void PrepareForProcessingOnce(float** inputs, float** outputs, int32_t n);
    /// A sleeping block's time keeping (m samples at the processing rate): the multiparameters'
    /// block steps and the arpeggiator, without input; under the plug-in and process locks.
    void KeepTimeAsleep(int32_t m);
    /// The derived plug-in's processing of one sub-block; the base leaves the outputs as they are.
    /// (Defined away from the block road's file, so that the road calls the plug-in's own without
    /// first testing for this empty one.)
    virtual void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n);
    /// Brings the derived processing up to date with the parameters; nothing here.
    virtual void ApplyParameterChanges() {}
    /// A channel the current mode does not process, after it received its dry signal.
    virtual void ProcessBypassed(float* /*channel*/, int32_t /*n*/, bool /*bypassed*/) {}
    /// Queues one performed MIDI message into each MIDI listener that takes its channel (audio thread).
    void ForwardMIDIToListeners(const uint8_t* message) noexcept;
    /// One queued MIDI message, performed between sub-blocks; nothing here.
    virtual void ProcessMIDIEvent(const uint8_t* /*message*/) {}
    virtual int32_t GetSleepTail() { return 0; }
    virtual bool MaySleep() { return true; }
    virtual double GetInputGain() { return 1.0; }
    bool IsInputSilent(float* const* inputs, int32_t n) const;
    bool IsOutputSilent(float* const* outputs, int32_t n) const;
    bool IsInputSilentWithoutMIDI(float* const* inputs, int32_t n) const;
    bool UpdateSleepState(float* const* inputs, float* const* outputs, int32_t n);
    /// Whether the plug-in's tail has ended after this block (audio thread, allocates nothing):
    /// false while input or output sound, which restarts two seconds of host samples; once both
    /// stayed silent that long the plug-in's own tail (GetSleepTail) is waited for, then true while
    /// MaySleep agrees. Its own countdown: the sleep state is not touched.
    bool HasTailEnded(float* const* inputs, float* const* outputs, int32_t n);
    bool IsSleeping() const;
    void EnterSleep();
    void WakeUp(bool force);
    void WakeUpChain();
    /// The wake-request bit of the wake flags.
    static constexpr uint32_t kWakeRequested = 4;
    /// Asks the plug-in and every plug-in it is nested in to wake, without a lock: each sets the
    /// wake-request bit of its own wake flags, and its next block wakes it (under its plug-in lock,
    /// a busy lock leaving the request for the block after). Any thread.
    void WakeUp();
    /// The wake flags: kWakeRequested while a request waits for the plug-in's next block.
    uint32_t GetWakeFlags() const noexcept { return m_wakeFlags.load(std::memory_order_acquire); }
    void RequestParameterUpdate();
    void SetBypass(bool bypass);
    /// Passes the current "Bypass" value to the host (nothing without a host interface).
    void NotifyHostBypass();
    /// The bypass toggle of the host-facing interface: inverts "Bypass"; true.
    bool ToggleBypass();
    bool IsBypassed() const noexcept { return m_bypass.IsOn(); }
    /// The "Bypass" parameter: its change event is the plug-in's bypass event (SetBypass posts it
    /// when the value changes).
    ZeSwitchParameter& GetBypassParameter() noexcept { return m_bypass; }

    // ---- whole-state store (plugin/state/ZeAudioPlugin_Store.cpp) ----
    /// Loads or saves the whole state: parameters, "Version", the global record (not in partial
    /// trees) and the editor and processing options; a load ends with ApplyEventsAtOnce and Setup.
    void Store(ZeStoreContext& context) override;
    /// The content of presets, slots, snapshots and host chunks: with m_multiParameterPresets the
    /// multiparameters' value preset with the device state (through the installed part maker),
    /// otherwise the whole-state store.
    virtual void StorePresetContent(ZeStoreContext& context);
    /// Before a load: every multiparameter's and then every modulator's links are destroyed under
    /// the item's lock ("Could not acquire lock." when one cannot be taken), the MIDI controllers
    /// are reset (not for a preset tree while they are not to load from presets), the note
    /// controllers always. Nothing when saving.
    void ClearLinksForLoad(ZeStoreContext& context);
    /// The plug-in-wide options that are not part of a preset (channel mode, MIDI program change,
    /// processing options, MPE, A-H slots, editor sizes). A ZeException ends it silently.
    virtual void StoreGlobal(ZeStoreContext& context);
    /// The multiparameters' part ("MultiParameters"): pass 1 their settings, pass 2 (after the
    /// host-parameter list is rebuilt) their links; kept as read without the list.
    void StoreMultiParameters(ZeStoreContext& context, int32_t pass);
    /// The end of the multiparameters' load, once the modulators' links loaded too: the cycles
    /// through a multiparameter broken, the loaded values pushed, the formulas compiled again.
    void FinishMultiParameterLoad(ZeStoreContext& context);
    /// The open settings windows of the multiparameters give up the links a load has deleted.
    void ResetMultiParameterEditors();
    /// The modulators' part ("LFOs", kept as read) with their master switch "Enabled": pass 1 their
    /// settings, pass 2 (after the multiparameters' links) their target lists.
    void StoreModulators(ZeStoreContext& context, int32_t pass);
    /// The sources of the sixteen main controllers, their MPE flags and "MainControllers".
    void StoreMainControllers(ZeStoreContext& context);
    /// The controllers' switches and their parts ("Controllers", "NoteControllers", kept as read).
    void StoreControllers(ZeStoreContext& context);
    /// The arpeggiator's settings in the element's "Arp" (kept as read without the arpeggiator's part);
    /// nothing without an arpeggiator. The whole state and every device preset carry them.
    void StoreArpeggiator(ZeStoreContext& context);
    /// The editor layout and processing options record.
    void StoreEditorState(ZeStoreContext& context);
    /// Takes the open editor window's size as the remembered editor size (a save's first step).
    void RememberOpenEditorSize();
    /// Rebuilds the optional parameter blocks; clears the host-parameter list. True when a block changed.
    virtual bool ResetParameters();
    /// Runs ResetParameters between the before-reset and after-reset events under the root's three
    /// locks; full also empties the preset name and flushes the replacement log.
    static void Reset(ZeAudioPlugin& plugin, bool full);
    /// A setting that decides which parameters exist changed (a shape made assignable): the
    /// optional blocks are made or dropped and the host-parameter list is built again as a load
    /// builds it (records of parameters that stay keep their handlers), then the host hears of
    /// changed names. Takes the root's locks ("Could not acquire lock."). GUI thread.
    void RebuildParameterSet();
    /// The list built again under the locks the caller holds: ResetParameters, the records kept
    /// when no block changed, InitializeParameters and the rebuild event.
    void RebuildParameterList();
    /// Registers a hosted plug-in's host parameters in its host under the group text (only with
    /// the host's m_subPluginParameters), after the sub-plug-in built its own list. A sub-plug-in
    /// that shows only its devices' view (m_hasDeviceOnlyView) gives its multiparameters' values,
    /// "Bypass" and a named device parameter as aliases; any other has each of its records copied.
    /// With notAutomatable the multiparameters and the device parameter (the copied records'
    /// parameters) lose Automatable.
    static void RegisterSubPluginParameters(ZeAudioPlugin& host, ZeAudioPlugin& sub, const ZeString& groupText,
                                            bool notAutomatable);
    /// Whether no MIDI controller of the plug-in is assigned to the controller number: always
    /// without a controller set or while its controllers are switched off ("ControllersEnabled").
    /// Waits for the set's own lock. GUI thread.
    virtual bool IsMIDIControllerFree(int32_t controller);
    /// Whether a multiparameter link, a modulator link or the parameter lock or controller set of
    /// the plug-in targets the parameter (asked of the parts the plug-in has).
    virtual bool IsParameterTargeted(const ZeParameter* parameter);

    // ---- the links' upkeep (the parts do the work; GUI thread or under the plug-in's locks) ----
    /// Every link finds its target again by name: the multiparameters', then the modulators' (each
    /// under its link lock), the parameter lock's, then the MIDI controllers' and note controllers'
    /// (an empty name keeps index -1). Runs after every rebuild of the host-parameter list. Throws
    /// "Could not acquire lock." from a busy item; the links resolved before it stay resolved.
    virtual void ResolveParameterLinks();
    /// The refresh step of every multiparameter, then of every modulator; then the editor's
    /// multiparameter controls and modulator buttons show their states again (nothing without an
    /// editor library).
    virtual void RefreshLinkOwners();
    /// Every multiparameter's compiled link formulas dropped, then compiled again against the other
    /// multiparameters, and the dependents made again (after a load).
    void RecompileMultiParameterLinks();
    /// For every enabled multiparameter (a "Trigger" one that is switched on excepted): with recompute,
    /// its value becomes the one its first link maps to its target's current value, when it differs
    /// (the targets are not moved); with refresh, its refresh step; unless it is learning, its
    /// change is announced (posted: the controls and windows showing it follow). GUI thread.
    void UpdateMultiParameters(bool recompute, bool refresh);
    /// Every running modulator (switched on, neither suspended by a target edit nor learning) gets
    /// its block step with no audio and no samples for the processed channel count (its targets
    /// follow its value); the set-up runs it when the processed channel count changed (under the
    /// plug-in's locks).
    void UpdateModulatorChannels();

    /// While above 0 a Reset is running on the plug-in (as root).
    int32_t GetResetInProgress() const noexcept { return m_resetInProgress.load(); }

    // ---- periodic non-audio update ----
    static constexpr uint8_t kUpdateRepaint = 0x01;
    static constexpr uint8_t kUpdateRelayout = 0x02;
    /// Asks the next ProcessUpdate to repaint or relayout the editor (any thread).
    void RequestEditorUpdate(uint8_t bits) noexcept { m_pendingUpdate.fetch_or(bits); }
    /// The GUI thread's periodic update: a pending relayout (which also repaints), else a pending repaint.
    virtual void ProcessUpdate();
    /// ProcessUpdate only while the editor is in a window or a host's panel and shown (the editor's
    /// frame tick calls it).
    virtual void ProcessUpdateIfShown();
    /// The derived processing's configuration as bytes (hosting plug-ins hand it to a processor of
    /// their own): the export virtual is asked for the size (no buffer), then fills an array of it.
    std::vector<uint8_t> ExportProcessingConfiguration();
    /// Writes the configuration into buffer when it is not null; returns its size (none here: 0).
    virtual int64_t ExportConfiguration(uint8_t* /*buffer*/) { return 0; }

    /// The plug-in at the top of the parent chain.
    ZeAudioPlugin& GetRoot() noexcept;
    /// Hands a request up the chain: the parent's PropagateToParent, nothing at the root. A
    /// plug-in that hosts others overrides it to take what its sub-plug-ins hand up.
    virtual void PropagateToParent()
    {
        if (m_parent != nullptr)
            m_parent->PropagateToParent();
    }

    // ---- instrument voices (plugin/core/ZeAudioPlugin_Voices.cpp) ----
    /// The plug-in's record for one voice, built before the voice plays (never on the audio
    /// thread); null (the default) when it keeps none.
    virtual std::unique_ptr<ZeVoiceState> CreateVoiceState();
    /// The voice events of an instrument's voice, on the audio thread. StartVoice answers whether
    /// the voice started (true here); the others do nothing here.
    virtual bool StartVoice(const ZeVoiceNote& voice, ZeVoiceState* state);
    virtual void NoteOffVoice(const ZeVoiceNote& voice, ZeVoiceState* state);
    virtual void ReleaseVoice(const ZeVoiceNote& voice, ZeVoiceState* state);
    virtual void RetriggerVoice(const ZeVoiceNote& voice, ZeVoiceState* state);
    virtual void EndVoice(const ZeVoiceNote& voice, ZeVoiceState* state);
    /// Once per voice block of n samples, before the voices are processed; nothing here.
    virtual void OnVoiceBlock(int32_t n);
    /// Renders n samples of one voice from the input buses into the output buses (stride addressing;
    /// inputs may be null); flag is the caller's (the modular network: its lane buffers are the
    /// voice's own). 0 while the voice plays, 3 when it ended or its state no longer matches the
    /// plug-in; 3 here. Audio thread: never allocates nor waits.
    virtual int32_t ProcessVoice(const ZeVoiceNote& voice, ZeVoiceState* state, float** inputs, float** outputs,
                                 int32_t n, bool flag);
    /// Both set-up locks of a plug-in held shared for one voice event or one block of a voice, never
    /// waiting: voices of the plug-in rendered at once on other threads hold them so too, while a
    /// set-up or an edit, which takes them the ordinary way, keeps them all out (IsHeld false). A
    /// thread that holds the locks already takes them again. Audio and renderer threads.
    class VoiceLockHold
    {
    public:
        explicit VoiceLockHold(ZeAudioPlugin& plugin) noexcept;
        ~VoiceLockHold();
        VoiceLockHold(const VoiceLockHold&) = delete;
        VoiceLockHold& operator=(const VoiceLockHold&) = delete;

        bool IsHeld() const noexcept { return m_held; }

    private:
        ZeCriticalSectionPair::Section& m_first;
        ZeCriticalSectionPair::Section& m_second;
        bool m_held = false;
        /// The thread held the locks already and took them again the ordinary way.
        bool m_reentered = false;
    };

    /// ProcessVoice under both set-up locks held shared (VoiceLockHold). While either is busy (a
    /// set-up or an edit runs) the voice's output buses are cleared for this block and it goes on
    /// (0).
    int32_t ProcessVoiceLocked(const ZeVoiceNote& voice, ZeVoiceState* state, float** inputs, float** outputs,
                               int32_t n, bool flag) noexcept;
    /// Asks for every voice's state to be built again: passed on to the parent; nothing without one.
    /// Instruments that keep voice states answer it.
    virtual void RebuildVoiceStates();
    /// Before the plug-in renders a voice: tempo, position and time signature of the timing record
    /// become the plug-in's, each only where the record supplies it (the old value stays, and the
    /// tempo is 120 when neither has one).
    static void TakeOverTiming(ZeAudioPlugin& plugin, const ZeAudioTimeInfo& timing) noexcept;
    /// Forgets every queued note: here only the arpeggiator's reset.
    virtual void ResetNotes();
    /// A value a host hands down to its hosted plug-ins, with the record (module) that hosts this
    /// plug-in; its meaning is the sender's. Nothing here; hosts pass it on to their modules.
    virtual void NotifySubPlugins(intptr_t value, ZeEventReceiver* record);

    // ---- the settings store sequence (plugin/state/ZeAudioPlugin_Settings.cpp) ----
    /// Every whole-state load and save: the log emptied, locks taken (loading), rebuilds deferred,
    /// automationDepth raised, one undo step (loading, unless resetUndo), StorePresetContent, the
    /// after-load hooks (with hooks), locks released, reports shown after the outermost load.
    /// Throws "Could not acquire lock." before anything is loaded, and refuses a tree with a link
    /// list longer than kMaxParameterLinks ("invalid content") the same way; other failures of the
    /// load are dropped and leave what was loaded so far.
    void StoreSettings(ZeStoreContext& context, bool resetUndo, bool hooks);
    /// The most links one owner (a modulator, a multiparameter, the parameter lock) holds: the
    /// editors add no more, and a stored list with more is refused.
    static constexpr int32_t kMaxParameterLinks = 1024;
    /// Throws "invalid content" when count links are more than kMaxParameterLinks.
    static void CheckParameterLinkCount(int64_t count);
    /// CheckParameterLinkCount for every element of the tree: the count of its "Parameter"
    /// sub-items, the links of an owner as stored.
    static void CheckStoredLinkCounts(const ZeXMLElement& tree);
    /// StoreSettings of a sub-plug-in by its host, with the global state even in partial trees.
    void StoreSettingsFull(ZeStoreContext& context);
    /// Set-up after a load, sending every automatable parameter to the host.
    virtual void AfterLoadSetup(bool lock);
    void RefreshAfterLoad() override;
    /// Loads a preset element (partial state) and tells the host the program changed; a plug-in
    /// that keeps some of its state across presets overrides it.
    virtual bool LoadPreset(ZeXMLElement& element);
    /// Saves the preset content into the element; a failing content store is dropped (true).
    bool SavePresetContent(ZeXMLElement& element);
    void NotifyPresetLoaded();
    /// Forgets the MIDI state a load leaves behind (queued events; notes and voices in instruments).
    virtual void ClearMIDIState() { m_midiQueue.clear(); }
    const ZeString& GetNoticeText() const noexcept { return m_noticeText; }
    const ZeString& GetNoticeLink() const noexcept { return m_noticeLink; }
    bool IsStoreInProgress() const noexcept { return m_storeInProgress; }
    int32_t GetStoreNesting() const noexcept { return m_storeNesting; }

    // ---- load errors and hosted processing (plugin/core/ZeAudioPlugin_Hosted.cpp) ----
    /// Appends a message to the load-error text of the shared state, after an empty line when the
    /// text holds one already; the first message also sets the text's context.
    void AddLoadError(const ZeString& message, const ZeString& context);
    /// A hosted plug-in's processing under its locks, never waiting for its plug-in lock: a busy one
    /// silences every output buffer of every bus and answers 0. Otherwise the process lock is
    /// taken, ProcessHostedBlock runs and its answer is returned (0 after a ZeException).
    static int32_t ProcessHosted(ZeAudioPlugin& plugin, const void* configuration, float** inputs, void* extra,
                                 float** outputs, int32_t n, bool countBusy) noexcept;
    /// The hosted processing itself; 3 here (nothing processed).
    virtual int32_t ProcessHostedBlock(const void* configuration, float** inputs, void* extra, float** outputs,
                                       int32_t n);
    /// The number of hosted calls running on the plug-in (counted when asked).
    int32_t GetHostedBusyCount() const noexcept { return m_hostedBusy.load(std::memory_order_acquire); }
    /// Parameter-driven block operations over the active channels. Each takes the parameter's value
    /// for the voice (context may be null) once when it is constant over the block, else one value
    /// per sample (modulation or an automation ramp, blocks of up to 4096 samples).
    /// outputs = inputs x 10^(dB / 20) x factor over at most limit channels (a copy at 0 dB).
    void ApplyGainDecibels(const ZeVoiceContext* context, ZeDoubleParameter& gain, float* const* inputs,
                           float* const* outputs, int32_t n, float factor, int32_t limit);
    /// outputs = (or +=) inputs x value squared.
    void ApplyGainSquared(const ZeVoiceContext* context, ZeDoubleParameter& gain, float* const* inputs,
                          float* const* outputs, int32_t n, bool add);
    using ZeAudioPluginBase::ApplyBalance;
    using ZeAudioPluginBase::ApplyStereoWidth;
    /// The stereo balance h of the parameter (-1..1): left' = (h < 0 ? L : L (1 - h)) + R (h < 0 ?
    /// -h : 0), right' = (h < 0 ? R (1 + h) : R) + L (h > 0 ? h : 0), written or added. Other channel
    /// counts, and a constant balance of 0, pass the signal through (added with add).
    void ApplyBalance(const ZeVoiceContext* context, ZeDoubleParameter& balance, float* const* inputs,
                      float* const* outputs, int32_t n, bool add);
    /// The stereo balance scaled by 1 + |pan| (g - 1), g = 10^((law - 6) / 20): a law of 6 dB keeps
    /// the level, lower laws lower the extremes.
    void ApplyPanWithLaw(const ZeVoiceContext* context, ZeDoubleParameter& pan, ZeDoubleParameter& law,
                         float* const* inputs, float* const* outputs, int32_t n, bool add);
    /// The stereo balance scaled by the squared gain (other channel counts: ApplyGainSquared).
    void ApplyGainSquaredWithBalance(const ZeVoiceContext* context, ZeDoubleParameter& gain, ZeDoubleParameter& balance,
                                     float* const* inputs, float* const* outputs, int32_t n, bool add);
    /// wet = wet x g + dry x f with the mix d: g = d, f = 1 - d, or sin and cos of d pi / 2.
    void ApplyDryWetMix(const ZeVoiceContext* context, ZeDoubleParameter& mix, float* const* dry, float* const* wet,
                        int32_t n, bool equalPower);
    /// The stereo width 1 + v of the parameter's value v (-1..1) in place on the first two channels
    /// (with at least two active), and the compensation gain of v (StereoWidthCompensation: -4.3 dB
    /// at 1, +2.3 dB at -1). A constant 0 leaves the signal alone; a moving value takes the value at
    /// the start of each modulation sub-block.
    void ApplyStereoWidth(const ZeVoiceContext* context, ZeDoubleParameter& width, float* const* channels, int32_t n);
    /// Every stride-th value of the parameter mapped to 0.05 + 99.95 v^4; true when per-sample
    /// values were made (otherwise out[0] holds the one value).
    bool ComputeFourthPowerCurve(const ZeVoiceContext* context, ZeDoubleParameter& parameter, float* out,
                                 int32_t stride, int32_t n);
    /// How ComputeFrequency turns octaves into hertz: the ratio to 440 Hz, the key tracking (mode
    /// 1 with an amount of at least 1e-8, towards the voice's played frequency baseFrequency x the
    /// per-sample pitch factor, relative to the root note) and the glide time in seconds.
    struct FrequencySettings
    {
        double ratio = 1.0;
        int32_t trackingMode = 0;
        double tracking = 0.0;
        int32_t rootNote = 69;
        /// The voice's played frequency; 0 when no voice pitch is available.
        double baseFrequency = 0.0;
        /// Per-sample pitch factors (null: 1).
        const float* pitchFactor = nullptr;
        double glideTime = 0.0;
    };
    /// What ComputeFrequency keeps between blocks: the last logarithmic frequency, the target the
    /// glide coefficient was prepared for and that coefficient.
    struct GlideState
    {
        double lastLog = 0.0;
        double target = 0.0;
        double coefficient = 0.0;
        bool started = false;
    };
    /// Every stride-th frequency in hertz of the parameter (octaves above 440 Hz x ratio), key
    /// tracked and clamped to 10 Hz .. min(20000, 0.499 x sample rate); true when per-sample values
    /// were made (otherwise out[0] holds the one value).
    bool ComputeFrequency(const FrequencySettings& settings, const ZeVoiceContext* context,
                          ZeDoubleParameter& parameter, GlideState& glide, float* out, int32_t stride, int32_t n);

    // ---- replacement log and missing resources ----
    /// Puts the message in front of the log, shows the log (force or "SecretFeatures", with an
    /// editor and the show flag) and empties it.
    void FlushParameterReplacementLog(bool force, const ZeString& message);
    /// Adds a name to the root's list unless it holds it already (compared without case).
    void AddMissingResource(const ZeString& name);
    /// Once the outermost load has ended: shows the root's missing resources in the "Errors"
    /// viewer, searches for them when the user asks ("Find"), runs the installer check with what is
    /// still missing, and empties the list.
    void ReportMissingResources();
    const std::vector<ZeString>& GetMissingResources() noexcept { return GetRoot().m_missingResources; }
    /// Appends the files the plug-in's settings name and cannot find; the base holds no files.
    virtual void CollectMissingFiles(std::vector<ZeString>& files) { (void)files; }
    /// Puts the found paths into the settings in place of the missing ones; answers how many were
    /// replaced. progress (may be null) is the dialog to advance. The base holds no files: 0.
    virtual int32_t ReplaceFilePaths(const std::vector<ZeFileReplacement>& replacements, ZeProcessingDialog* progress)
    {
        (void)replacements;
        (void)progress;
        return 0;
    }
    /// Set by "Ignore" in the requirement question: this instance asks no more.
    bool IsAddonQuestionIgnored() const noexcept { return m_addonQuestionIgnored; }
    void SetAddonQuestionIgnored(bool value) noexcept { m_addonQuestionIgnored = value; }
    static bool s_secretFeatures;

    // ---- settings snapshots and files ----
    /// A text reduced to its ASCII letters and digits, followed by "settings": the root name of a
    /// stored state (the name plays no part in reading one back).
    static ZeString SettingsRootName(const ZeString& text);
    /// The root name of a settings snapshot (settings files, the clipboard, the A-H slots): the
    /// identifier text reduced by SettingsRootName.
    ZeString GetSettingsRootName() const;
    /// The identifier that products carry and the snapshots name: the plug-in identifier when one
    /// is set, else the plug-in's name (from which every name of the plug-in starts).
    const ZeString& GetIdentifierText() const noexcept
    {
        return m_pluginIdentifier.IsEmpty() ? m_pluginName : m_pluginIdentifier;
    }
    /// StoreSettings (hooks, no undo reset) without the A-H slots; saving sets "Plugin" last.
    void StoreSettingsSnapshot(ZeStoreContext& context);
    /// Writes a settings file (XML text, or one "$" line with CR LF) through a temporary file; a
    /// failure's message is shown in an error box over the editor and leaves the old file.
    void SaveSettingsFile(const ZeString& path, bool xmlForm);
    /// The writing of SaveSettingsFile, for callers that act on its success: a failure throws
    /// (nothing shown) and leaves the old file.
    void WriteSettingsFile(const ZeString& path, bool xmlForm);
    /// Loads a settings file; a file that does not parse is shown (its message in an error box over
    /// the editor) before anything is applied.
    void LoadSettingsFile(const ZeString& path);
    /// The loading steps of LoadSettingsFile (the snapshot applied, all automation sent), whose
    /// failure is thrown on instead of reported.
    void ApplySettingsFile(const ZeString& path);
    void SettingsToText(ZeString& out);
    /// Loads a snapshot text in any stored form; throws "invalid content" (code 256) before
    /// anything is applied when it does not parse.
    void SettingsFromText(const ZeString& text);
    /// A pasted snapshot text in any stored form into the plug-in (with allSlots, into the eight A-H
    /// slots too); the whole text is parsed first, and "invalid content" (code 256) loads nothing.
    void LoadPastedSettingsText(const ZeString& text, bool allSlots);

    // ---- configuration files and default settings (plugin/settings/) ----
    /// "ZePluginConfiguration.xml" in the user data root into the element (root "Configuration");
    /// a missing or damaged file leaves the element as it was.
    static void LoadPluginConfiguration(ZeXMLElement& element);
    /// Saves the element (named "Configuration") as "ZePluginConfiguration.xml", through a
    /// temporary file; the file's failures pass to the caller. A file there that holds data but
    /// cannot be read is kept: ZeException "The settings file ... could not be read, so it is not
    /// replaced." (the element was read from it as empty).
    static void SavePluginConfigurationFile(ZeXMLElement& element);
    /// The six process-wide switches from the file (defaults when absent); called at construction.
    void ReadPluginConfiguration();
    /// The six switches into the file, keeping its other keys.
    virtual void SavePluginConfiguration();
    static ZeString GetPluginConfigurationPath();
    /// "GlobalConfiguration.xml" of the module's user folder, or with pluginForm of the plug-in's.
    ZeString GetGlobalConfigurationPath(bool pluginForm) const;
    void LoadGlobalConfiguration(ZeXMLElement& element, bool pluginForm) const;
    /// Always the module form; "BandPluginDefaultSettings" sub-items are dropped first. An existing
    /// file that cannot be read is kept, as SavePluginConfigurationFile keeps its file.
    void SaveGlobalConfiguration(ZeXMLElement& element) const;
    /// The first of the plug-in, module and band defaults files that exists, loaded into the
    /// plug-in's whole state; false when none exists or it did not load.
    bool LoadDefaultSettings();
    void SetDefaultSettingsToCurrent();
    /// Deletes the three defaults files, each on its own; failures are dropped.
    void ResetDefaultSettings();
    ZeString GetDefaultSettingsPath() const;
    ZeString GetModuleDefaultSettingsPath() const;
    ZeString GetBandDefaultSettingsPath() const;
    /// The process-wide switches of "ZePluginConfiguration.xml" ("Surround" and "Ambisonics" are
    /// s_surroundEnabled and s_ambisonicsEnabled).
    static bool s_automationCompatibility;
    static bool s_confirmationEnabled;
    /// "AllowStyleChangeToFit": a new editor window too big for the screen may take a smaller style.
    static bool s_allowStyleChangeToFit;
    /// The current device has a custom GUI; none here.
    virtual bool DeviceHasCustomGUI() { return false; }
    // ---- notes played from the editor (plugin/core/ZeAudioPlugin_Voices.cpp) ----
    /// Under the plug-in lock: wakes the plug-in and every plug-in it is nested in, then queues a
    /// note on or off with the velocity (0..1) for the next block. GUI thread; throws "Could not
    /// acquire lock." when the lock cannot be taken (nothing is sent then).
    void PlayEditorNote(int32_t note, bool on, double velocity);
    /// The test note: note 48 on or off at velocity 1. Takes no lock: the chain is woken by wake
    /// requests and the note goes through the editor's note ring. Any thread.
    void PlayTestNote(bool on);

    // ---- A-H slots ----
    /// At the initial set-up: slot A takes the state when it is empty; the initial state copies it.
    void InitializeAHSlots();
    void SaveCurrentAHSlot();
    void LoadCurrentAHSlot();
    /// Switches from the current slot to the requested one (saving the one left).
    void PerformChangeAHPreset();
    /// Selects the slot (the selector's change): the requested index, then PerformChangeAHPreset.
    void SelectAHSlot(int32_t index);
    /// "A/B": back to the previous slot (B from A before any switch).
    void OnAHPresetAB();
    /// A MIDI program change: with "ProgramChangeCategorizer" in device-folder mode (and no default
    /// device from the configuration) the channel's bank picks the browser's device and the
    /// program its preset; else folder presets when enabled; else the slot program mod 8.
    virtual void ProcessProgramChange(int32_t program, int32_t channel);
    /// The bank last selected on the MIDI channel (0..15) by controller 0, or 0 and 32 (14 bits);
    /// 0 until one arrives. Written by the blocks, read on any thread.
    int32_t GetMIDIBank(int32_t channel) const noexcept
    {
        return m_midiBanks[static_cast<size_t>(channel & 15)].load(std::memory_order_relaxed);
    }
    /// A program change message of the block's MIDI (channel 0..15, program 0..127): with
    /// "MIDIProgramChangeEnable" on, OnProgramChange carries program | (channel << 8) to the GUI
    /// side, whose handler runs ProcessProgramChange. Inside a plug-in block the change is recorded
    /// without a lock or an allocation and posted at the global event queue's next run.
    void DispatchProgramChange(uint32_t offset, double time, uint8_t channel, uint8_t program) noexcept;
    int32_t GetAHCurrent() const noexcept { return m_ahCurrent; }
    int32_t GetAHRequested() const noexcept { return m_ahRequested; }
    int32_t GetAHPrevious() const noexcept { return m_ahPrevious; }
    ZeXMLElement& GetAHSlot(int32_t index) noexcept { return m_ahSlots[index & 7]; }
    const ZeXMLElement& GetAHInitialState() const noexcept { return m_ahInitial; }

    // ---- names and chain ----
    const ZeString& GetName() const noexcept { return m_pluginName; }
    void SetName(const ZeString& name) { m_pluginName = name; }
    /// True when the plug-in's name is the text, character for character.
    bool HasName(const ZeString& text) const noexcept { return m_pluginName == text; }
    /// The name the plug-in is listed by: its host's name for it (a module's name), else the
    /// display name set on the plug-in, else its name.
    ZeString GetDisplayName() const;
    void SetDisplayName(const ZeString& name) { m_displayName = name; }
    /// Whether the plug-in is its host's active one (a list host's selected module).
    bool IsListActive() const { return m_parent != nullptr && m_parent->IsHostedActive(*this); }
    /// What a list row of the plug-in shows: a new one-line text content (text option 24) of the
    /// display name; the active plug-in's text takes style colour 2. GUI thread.
    ZeContentPtr GetContent() const;
    /// The name under which this host lists a plug-in it holds; empty here (no name of its own).
    virtual ZeString GetHostedName(const ZeAudioPlugin& /*hosted*/) const { return ZeString(); }
    /// Whether this host treats a plug-in it holds as its active one; none here.
    virtual bool IsHostedActive(const ZeAudioPlugin& /*hosted*/) { return false; }
    /// Whether the drum instrument's content is installed: the folder that "ZeKestrinConfig.xml"
    /// names (its default when unset) exists with its "RhythmGeneratorSettings" and "Samples".
    static bool HasDrumContent();
    bool IsInChainNamed(const ZeString& name) const;
    ZeString GetChainName() const;
    ZeAudioPlugin* GetParent() const noexcept { return m_parent; }

    // ---- feedback send channels (kept by a hosting plug-in for the plug-ins it hosts) ----
    static constexpr int32_t kFeedbackChannelCount = 16;
    /// Whether the plug-in reaches a table of feedback channels: its own, or its host's up the chain
    /// (the modulators may then take their input from one). None here.
    virtual bool HasFeedbackChannels() const noexcept { return m_parent != nullptr && m_parent->HasFeedbackChannels(); }
    /// Audio thread. Takes what feedback channel index (0 .. 15) holds: its sample arrays into
    /// channels (at most two) and their count into channelCount; the channel is then empty (its
    /// count and length 0). Returns the length in samples, 0 when it holds none or there is no
    /// table. Never allocates.
    virtual int32_t TakeFeedbackChannel(int32_t index, const float** channels, int32_t& channelCount) noexcept
    {
        channelCount = 0;
        return m_parent != nullptr ? m_parent->TakeFeedbackChannel(index, channels, channelCount) : 0;
    }
    /// The handlers of "Oversampling (normal)" and "HQ oversampling" (while not rendering offline) and
    /// of "Oversampling (offline)" (while rendering offline): the latency is updated and reported,
    /// for a sub-plug-in also by its root. Inside a block (a modulator or MIDI controller linked to
    /// one of them moved it) the set-up, which allocates and waits for the locks, is handed to the
    /// GUI side and runs at the next run of the global event queue; the block goes on at the
    /// factor it started with.
    void OnOversamplingChanged(ZeParameterEventArgs& args);
    void OnOfflineOversamplingChanged(ZeParameterEventArgs& args);
    /// An internal stereo generator: no input bus, exactly two channels, "HQ oversampling" off (its
    /// default on).
    void ConfigureAsStereoGenerator();
    /// Configures a hosted plug-in to run inside this one's processing: the smaller maximal channel
    /// count, this stride, offline flag and processing rate (as its host rate too), and max(this
    /// active count, its minimal count) channels; its Setup when setUp.
    void CopyProcessingConfiguration(ZeAudioPlugin& other, bool setUp);
    /// A second input-gain factor of the same kind as GetInputGain; 1 here.
    virtual double GetGainFactor() { return 1.0; }
    /// The least length in seconds that batch processing gives the plug-in; -1 (none) here.
    virtual double GetBatchMinimumLength() { return -1.0; }
    /// Appends the plug-in (and, in plug-ins that hold others, the processors they hold).
    virtual void CollectProcessors(std::vector<ZeAudioPlugin*>& processors) { processors.push_back(this); }
    /// The name of a host parameter as the root plug-in lists it (a sub-plug-in's parameter under the
    /// root's id); empty when the root does not list it.
    ZeString GetParameterNameFromRoot(int32_t hostIndex);

    // ---- configuration (set before Setup by the host interface or the parent) ----
    void SetBusCounts(int32_t inputs, int32_t outputs) noexcept;
    void SetHostChannelCount(int32_t count) noexcept
    {
        m_hostChannels = count;
        UpdateRoadLayout();
    }
    int32_t GetHostChannelCount() const noexcept { return m_hostChannels; }
    /// The channel layout as a block may read it before, or without, the plug-in's locks: the set-up
    /// (and every change of the layout or of the sleep settings) publishes it whole, with release
    /// order, after its fields are written; a block reads it with acquire order. So a block that
    /// meets a set-up holding the locks passes its input through with the last whole layout, never
    /// with half of the new one.
    struct BlockLayout
    {
        int32_t stride = 2;
        int32_t processedChannels = 2;
        int32_t hostChannels = 2;
        int32_t inputBuses = 1;
        int32_t outputBuses = 1;
        bool sleepEnabled = false;
        /// TakesPackedStereo for this layout.
        bool TakesPackedStereo() const noexcept
        {
            return hostChannels == 2 && stride == 2 && outputBuses == 1 && static_cast<uint32_t>(inputBuses) <= 1;
        }
    };
    BlockLayout GetBlockLayout() const noexcept;
    /// Publishes the layout fields as they are now (the thread that changes them, under the locks
    /// during a set-up).
    void PublishBlockLayout() noexcept;
    /// Whether the plug-in takes one stereo bus out and at most one in, packed without gaps (two
    /// channel pointers per bus): the usual layout, whose pointers the host interface checks alone.
    bool TakesPackedStereo() const noexcept
    {
        // One compare and jump each.
        if (m_hostChannels != 2 || m_stride != 2)
            return false;
        return m_outputBusCount == 1 && static_cast<uint32_t>(m_inputBusCount) <= 1;
    }
    int32_t GetProcessedChannelCount() const noexcept { return m_processedChannels; }
    void SetStride(int32_t stride) noexcept
    {
        m_stride = stride;
        PublishBlockLayout();
    }
    void SetSampleRate(double rate) noexcept { m_hostSampleRate = rate; }
    double GetSampleRate() const noexcept { return m_hostSampleRate; }
    /// The longest block the host gives: Setup makes the block road's pointer arrays, copies and
    /// scratch for it, so that no block up to it allocates. A longer block grows them on its way
    /// (on the audio thread); the next Setup makes them for the new maximum.
    void SetMaximumBlockSize(int32_t samples) noexcept { m_maximumBlockSize = std::max(samples, 1); }
    int32_t GetMaximumBlockSize() const noexcept { return m_maximumBlockSize; }
    int32_t GetOversamplingFactor() const noexcept { return m_oversampling; }
    void SetOffline(bool offline) noexcept { m_offline = offline; }
    /// While set, every block only zeroes the outputs (kept with its bit of the road flags).
    void SetSilenceOutput(bool silence) noexcept
    {
        m_silenceOutput = silence;
        SetRoadFlag(kRoadSilenced, silence);
    }
    bool IsOffline() const noexcept { return m_offline; }
    bool IsOutputSilenced() const noexcept { return m_silenceOutput; }
    void SetChannelMode(int32_t mode) noexcept { m_requestedMode = mode; }
    int32_t GetRequestedChannelMode() const noexcept { return m_requestedMode; }
    int32_t GetActiveChannelMode() const noexcept { return m_activeMode; }
    /// What the channel-mode button shows: the short name of the channel mode, or "All" for mode 11
    /// of a hosted plug-in.
    ZeString GetChannelModeCaption() const;
    int32_t GetMinimalChannelCount() const noexcept { return m_minimalChannels; }
    int32_t GetMaximalChannelCount() const noexcept { return m_maximalChannels; }
    const ZeAudioTimeInfo& GetTimeInfo() const noexcept { return m_time; }
    int32_t GetSubBlockOffset() const noexcept { return m_subBlockOffset; }
    int32_t GetEffectiveModulationBlockSize() const noexcept { return m_effectiveModulationBlock; }
    bool IsSleepingFlag() const noexcept { return m_sleeping.load(std::memory_order_relaxed); }
    bool IsInitialized() const noexcept { return m_initialized; }
    void SetRunTogglePending() noexcept { m_runTogglePending = true; }
    bool GetRunState() const noexcept { return m_runState; }

    // ---- standard parameters ----
    const ZeChoiceParameter& GetOversamplingNormalParameter() const noexcept { return m_oversamplingNormal; }
    ZeChoiceParameter& GetOversamplingNormalParameter() noexcept { return m_oversamplingNormal; }
    const ZeChoiceParameter& GetOversamplingOfflineParameter() const noexcept { return m_oversamplingOffline; }
    ZeChoiceParameter& GetOversamplingOfflineParameter() noexcept { return m_oversamplingOffline; }
    const ZeSwitchParameter& GetHQOversamplingParameter() const noexcept { return m_hqOversampling; }
    ZeSwitchParameter& GetHQOversamplingParameter() noexcept { return m_hqOversampling; }
    /// The preset triggers ("PTPrev", "PTNext"), shown with two decimals.
    const ZeValueParameter_TwoDecimals& GetPresetPreviousParameter() const noexcept { return m_presetPrevious; }
    ZeValueParameter_TwoDecimals& GetPresetPreviousParameter() noexcept { return m_presetPrevious; }
    const ZeValueParameter_TwoDecimals& GetPresetNextParameter() const noexcept { return m_presetNext; }
    ZeValueParameter_TwoDecimals& GetPresetNextParameter() noexcept { return m_presetNext; }

    // ---- plug-in settings ----

    // ---- capability flags ----
    /// The plug-in is processed only through the voices of an instrument above it, never block by
    /// block (the modular network's voiced mode). A hosted plug-in takes it from its parent when it
    /// is attached (InitializeSubPlugin).
    bool IsInactiveInstance() const noexcept { return m_inactiveInstance; }
    void SetInactiveInstance(bool value) noexcept { m_inactiveInstance = value; }
    /// The plug-in plays the notes it receives (an instrument, a modular network). Without audio
    /// input it keeps its "MIDIThru" setting in its stored state also while it is hosted inside
    /// another plug-in, whose settings window offers the switch all the same.
    bool IsNoteInstrument() const noexcept { return m_noteInstrument; }
    void SetNoteInstrument(bool value) noexcept { m_noteInstrument = value; }
    void SetLightweightPlugin(bool value) noexcept { m_lightweightPlugin = value; }
    bool HasPresets() const noexcept { return m_hasPresets; }
    void SetHasPresets(bool value) noexcept { m_hasPresets = value; }
    bool HasArpeggiator() const noexcept { return m_hasArpeggiator; }
    void SetHasArpeggiator(bool value) noexcept { m_hasArpeggiator = value; }
    /// The plug-in has multiparameters, modulators or a parameter lock. Their objects are not built
    /// here: their stored parts ("MultiParameters", "LFOs", "Arp", "ParamLock") are kept as read
    /// and written back unchanged, so that a state holding them survives a load and a save.
    void SetHasMultiParameters(bool value) noexcept { m_hasMultiParameters = value; }
    void SetHasModulators(bool value) noexcept { m_hasModulators = value; }
    /// The set-up gives the plug-in a parameter lock (on unless the plug-in switches it off; only a
    /// plug-in with presets gets one).
    bool HasParameterLock() const noexcept { return m_hasParameterLock; }
    void SetHasParameterLock(bool value) noexcept { m_hasParameterLock = value; }
    /// The plug-in has MIDI controllers or note controllers (lists that are not empty). Their
    /// objects are not built here either: "Controllers" and "NoteControllers" are kept as read.
    bool HasControllers() const noexcept { return m_hasControllers; }
    void SetHasControllers(bool value) noexcept { m_hasControllers = value; }
    bool HasNoteControllers() const noexcept { return m_hasNoteControllers; }
    void SetHasNoteControllers(bool value) noexcept { m_hasNoteControllers = value; }
    /// The plug-in has devices ("ActivePreset" kept as read, but for its view switches): in
    /// device-list mode or else device-folder mode, with per-device presets ("APPreset") or not. On
    /// unless the plug-in switches it off; a plug-in without a device list of its own goes without.
    bool OffersDevices() const noexcept { return m_hasDevices; }
    void SetOffersDevices(bool value) noexcept { m_hasDevices = value; }
    bool UsesDeviceList() const noexcept { return m_deviceList; }
    void SetUsesDeviceList(bool value) noexcept { m_deviceList = value; }
    bool HasDevicePresets() const noexcept { return m_devicePresets; }
    void SetHasDevicePresets(bool value) noexcept { m_devicePresets = value; }
    /// The device list offers locks ("ShowLocks" stored), the plug-in starts on the device-only view.
    bool HasDeviceLockSwitch() const noexcept { return m_deviceLockSwitch; }
    void SetHasDeviceLockSwitch(bool value) noexcept { m_deviceLockSwitch = value; }

    // ---- devices (ZeAudioPlugin_Devices.cpp; the panel in plugin/editors/devices/ZeAudioPluginEditor_DevicePanel.cpp)
    // ----
    /// The host parameter "Device": the current device index over 0..step count. Its texts are the
    /// device names without markup (empty without devices).
    class ZeDeviceParameter final : public ZeValueParameter_Int
    {
    public:
        explicit ZeDeviceParameter(ZeAudioPlugin& plugin)
            : m_plugin(plugin)
        {
        }
        ZeString GetValueText() override;
        ZeString GetValueTextAt(double position) override;

    private:
        ZeAudioPlugin& m_plugin;
    };

    /// Reads the device list once (the plug-in's set-up): without Devices nothing; without
    /// StartOnEasyScreen edit mode and no device; in device-list mode the list file, and devices off
    /// when it is missing or holds no device. A damaged file shows its error in the error box.
    void LoadDeviceList();
    /// Reads a device list tree into the records, directories and lists (LoadDeviceList's body).
    /// False when it holds no device for this plug-in.
    bool ReadDeviceList(ZeXMLElement& list);
    /// Applies the device at the current index: keeps the values of the device left, loads the
    /// device's state under the load bracket (one undo step with withUndo), gives back the values
    /// kept for it and refreshes the device view; sendAutomation sends the changed host values.
    /// Throws the parser's failure for a damaged state and "Value doesn't have correct format."
    /// for a short "MP" value, both before anything is loaded.
    void SelectDevice(bool withUndo, bool sendAutomation);
    /// Makes a device current by number (digits and "-") or name (ignoring case and markup); an
    /// empty text detaches. False when no device has the name (the name stays, the index not).
    bool SetCurrentDevice(const ZeString& nameOrNumber, bool apply);
    /// No device is current afterwards; the settings stay as they are.
    void DetachDevice();
    /// Device-folder mode: loads the device file of that name (relative to the device folder) under
    /// the load bracket, with one undo step when withUndo. False for a missing file or a folder; a
    /// damaged file or a name that leaves the folder shows its error in the error box and changes
    /// nothing (false).
    bool LoadDevice(const ZeString& name, bool withUndo);
    /// Device-folder mode: the current settings as a device's content (root "ActivePreset", the
    /// plug-in's own device state left out), the multiparameters at their defaults first, as every
    /// saved device keeps them.
    void MakeDeviceContent(ZeXMLElement& content);
    /// Device-folder mode: writes the current settings back as the device file of that name (relative
    /// to the device folder) with the current device's information and category record, asking
    /// nothing; the name becomes the current device's. Throws the categorizer's failures, and the
    /// confinement error for a name that leaves the folder, before anything is written.
    void SaveDevice(const ZeString& name);
    /// Forgets the current device's name, information and category record (for making a new
    /// device), rescans the device folder; the settings stay.
    void ResetDeviceInfo();
    /// Device-folder mode: the device browser's categorizer, the current device's information and
    /// category record and the browser's view, made on first use.
    ZeDeviceBrowserState& GetDeviceBrowserState();
    /// Device-folder mode, from the plug-in's set-up: points the categorizer at the device folder
    /// (m_deviceBrowserFolder, by default the devices folder that products install into,
    /// GetDevicesFolder of the plug-in's identifier) and scans it.
    void SetupDeviceBrowser();
    /// The device selector's change: bypass off, the device parameter follows, SelectDevice(true, true).
    void OnDeviceSelectorChanged(int32_t value);
    /// Sets "GUILockable" on the multiparameters listed in "AutoLock" (1-based; others skipped).
    void ApplyAutoLocks();
    /// Only for a plug-in that starts on the Easy screen: edit mode off and a device loaded, the
    /// device list's "Default" (kept within the devices) when fromList, else the first. The initial
    /// set-up calls it for a plug-in without default settings of its own, or a hosted one.
    void SelectDefaultDevice(bool fromList = true);
    /// The device parameter's change handler: its value clamped to the devices selects one.
    void SelectDeviceFromSelector();
    /// Forgets the values kept for the current device and applies it again.
    void ReloadDevice();
    /// The device list name (else the data-folder name) + ".devices" in the machine-wide data root.
    ZeString GetDeviceListPath() const;
    /// The device list's tree from the process-wide cache; null when it cannot be read.
    ZeXMLElement* LoadDeviceListFile() const;
    void AddDeviceSelectorParameter();
    bool HasDevices() const noexcept;
    /// True in device-list mode (devices from the device list), false in device-folder mode.
    bool IsDeviceListMode() const noexcept { return m_deviceList; }
    /// The extensions of the device files (";"-separated), "device" when the plug-in names none.
    ZeString GetDeviceExtensions() const
    {
        return m_deviceExtensions.IsEmpty() ? ZeString("device") : m_deviceExtensions;
    }
    /// The device folder: device-list mode the data-folder name + "Devices" in the machine-wide data
    /// folder when it exists; device-folder mode the device browser's folder.
    ZeString GetDeviceFolder() const;
    ZeString GetDeviceTitle() const;
    /// The device folder joined with the title; empty without a name or folder, and for a name that
    /// would leave the folder (absolute, or with a ".." part).
    ZeString GetDevicePath() const;
    /// Reloads the current device's side settings, banner and background. An image that cannot be
    /// loaded throws "Could not load image ...".
    void LoadDeviceDecorations();
    bool DeviceHasGUI() const;
    /// The device state ("ActivePreset"); with apply a changed current device is applied.
    void StoreDevices(ZeStoreContext& context, bool apply);
    /// Device-folder mode's part of StoreDevices: the view switches, "CategoryItemInfo", the
    /// browser's view, "Current" with "Name" and the device's category record, "APPreset".
    void StoreDeviceFolderState(ZeStoreContext& context, ZeXMLElement* active);
    /// "APPreset" of "ActivePreset": the device preset manager's current preset.
    void StoreDevicePresetRecord(ZeStoreContext& context, ZeXMLElement& active);
    /// Refreshes the device view after a load (with an editor window only).
    void ActualiseDevicesAfterLoading();
    /// The device hook, for a plug-in class that keeps more of its own per device: called after
    /// the device part of a stored state was loaded in device-folder mode (the current device
    /// looked up and its presets attached), at the end of LoadDevice and when the device panel
    /// has made its edit button. Nothing here.
    virtual void OnDeviceLoaded() {}
    /// Attaches the device preset manager to the current device; reset clears its current preset.
    void SetupDevicePresets(bool reset);
    /// The device preset name (device-list mode: preset prefix + "_" + the name's letters and digits).
    ZeString GetDevicePresetName() const;
    ZePresetManager& GetDevicePresetManager();
    /// Loads a random preset of the current device's presets.
    void SelectRandomDevicePreset();
    ZeDeviceRecord* GetDeviceRecord(int32_t index) const noexcept;
    int32_t GetDeviceCount() const noexcept { return static_cast<int32_t>(m_devices.size()); }
    /// Throws "Value doesn't have correct format." when the tree's "MP" holds fewer values than
    /// there are multiparameters (checked before a device or device preset loads anything).
    void CheckMultiParameterBlock(const ZeXMLElement& tree) const;

    // ---- what the documentation steps and the device files read (the editor documents them) ----
    /// The plug-in option: the main view describes the device editors panel, and every device gets
    /// a section of its own.
    bool GetDocumentDevices() const noexcept { return m_documentDevices; }
    void SetDocumentDevices(bool value) noexcept { m_documentDevices = value; }

    /// Identifier (the "plugin" attribute of a device), device-list name, data-folder name and the
    /// prefix of preset names.
    const ZeString& GetPluginIdentifier() const noexcept { return m_pluginIdentifier; }
    void SetPluginIdentifier(const ZeString& value) { m_pluginIdentifier = value; }
    void SetDeviceListName(const ZeString& value) { m_deviceListName = value; }
    void SetPresetPrefix(const ZeString& value) { m_presetPrefix = value; }
    bool GetDevicesOnly() const noexcept { return m_devicesOnly; }
    void SetDevicesOnly(bool value) noexcept { m_devicesOnly = value; }
    /// The pop-up editors stay open across loads (else each load closes them first). Loads start
    /// from inside them (the multiparameters' automatic gain measures through loads), so the
    /// framework keeps them; a plug-in class that wants them closed clears it.
    void SetKeepsPopupEditorsOnLoad(bool value) noexcept { m_keepPopupEditorsOnLoad = value; }
    /// The plug-in's presets (and every state stored through StorePresetContent) hold only the
    /// multiparameters' values and the device state; a plug-in class sets it in its constructor.
    void SetMultiParameterPresets(bool value) noexcept { m_multiParameterPresets = value; }
    void SetAnnouncesDeviceChanges(bool value) noexcept { m_announceDeviceChanges = value; }
    int32_t GetAppliedDevice() const noexcept { return m_appliedDevice; }
    const ZeString& GetCurrentDeviceName() const noexcept { return m_currentDeviceName; }
    void SetCurrentDeviceName(const ZeString& value) { m_currentDeviceName = value; }
    const std::vector<std::unique_ptr<ZeDeviceRecord>>& GetDevices() const noexcept { return m_devices; }
    std::vector<std::unique_ptr<ZeDeviceRecord>>& GetDevices() noexcept { return m_devices; }
    const std::vector<std::unique_ptr<ZeDeviceDirectory>>& GetDeviceDirectories() const noexcept
    {
        return m_deviceDirectories;
    }
    std::vector<std::unique_ptr<ZeDeviceDirectory>>& GetDeviceDirectories() noexcept { return m_deviceDirectories; }
    const std::vector<int32_t>& GetAutoLocks() const noexcept { return m_autoLocks; }
    std::vector<int32_t>& GetAutoLocks() noexcept { return m_autoLocks; }
    const std::vector<int32_t>& GetAlwaysShowLocks() const noexcept { return m_alwaysShowLocks; }
    std::vector<int32_t>& GetAlwaysShowLocks() noexcept { return m_alwaysShowLocks; }
    void SetAlwaysShowLocks(std::vector<int32_t> locks) { m_alwaysShowLocks = std::move(locks); }
    bool GetDeviceDetachRequest() const noexcept { return m_deviceDetachRequest; }
    void SetDeviceDetachRequest(bool value) noexcept { m_deviceDetachRequest = value; }
    bool IsDeviceSwitchRunning() const noexcept { return m_deviceSwitchRunning; }
    bool IsDeviceLoadRunning() const noexcept { return m_deviceLoadRunning; }
    const ZeDeviceParameter& GetDeviceParameter() const noexcept { return m_deviceParameter; }
    ZeDeviceParameter& GetDeviceParameter() noexcept { return m_deviceParameter; }
    void SetDeviceParameterSteps(int32_t value) noexcept { m_deviceParameterSteps = value; }
    /// The current device's side settings and decorations (device folder side file).
    const ZeXMLElement& GetDeviceSideSettings() const noexcept { return m_deviceSideSettings; }
    ZeXMLElement& GetDeviceSideSettings() noexcept { return m_deviceSideSettings; }
    ZeBitmap* GetDeviceBanner() const noexcept { return m_deviceBanner.get(); }
    void SetDeviceBanner(std::unique_ptr<ZeBitmap> banner) noexcept;
    ZeBitmap* GetDeviceBackground() const noexcept { return m_deviceBackground.get(); }
    uint8_t GetDeviceBackgroundOpacity() const noexcept { return m_deviceBackgroundOpacity; }
    void SetDeviceBackgroundOpacity(uint8_t value) noexcept { m_deviceBackgroundOpacity = value; }
    /// Device-folder mode: the folder of device files (the device browser's folder).
    void SetDeviceBrowserFolder(const ZeString& value) { m_deviceBrowserFolder = value; }
    const ZeString& GetDeviceKeyText() const noexcept { return m_deviceKeyText; }
    ZeDevicePresetManagerBase* GetDevicePresetObject() const noexcept { return m_devicePresetObject.get(); }
    ZePresetManager* FindDevicePresetManager() const noexcept { return m_devicePresetManager.get(); }
    void SetKeepsSideChainInSubPlugins(bool value) noexcept { m_keepSideChainInSubPlugins = value; }
    /// Sub-plug-ins attached to this plug-in join its MIDI listeners (on by default). A host that
    /// hands its MIDI to its sub-plug-ins itself clears it in its constructor, before any attaches.
    void SetForwardMIDIToSubPlugins(bool value) noexcept { m_forwardMIDIToSubPlugins = value; }
    bool ForwardsMIDIToSubPlugins() const noexcept { return m_forwardMIDIToSubPlugins; }
    /// The sub-plug-ins (not owned) that get every MIDI message this plug-in performs, queued at the
    /// start of their next block, as their channel masks let them (system messages reach all), while
    /// they run (IsSubPluginRunning); one that does not run gets only the ends of what it holds. GUI
    /// thread; the list changes under this plug-in's plug-in lock, which its blocks hold while they
    /// walk it, so a listener removed here gets nothing after the call returns.
    /// A listener that joins starts with nothing held (ZeMIDIListenerNotes).
    void AddMIDIListener(ZeAudioPlugin* listener);
    void RemoveMIDIListener(ZeAudioPlugin* listener);
    const std::vector<ZeAudioPlugin*>& GetMIDIListeners() const noexcept { return m_midiListeners; }
    /// Whether a sub-plug-in of this host takes part in the host's processing now: the MIDI
    /// listener list hands one that does not run only what ends the notes and pedals it holds
    /// (ZeMIDIListenerNotes). True here; a host that skips some of its sub-plug-ins answers for
    /// them. Called by the host's blocks (audio thread): reads what the processing reads, takes
    /// no lock and allocates nothing.
    virtual bool IsSubPluginRunning(const ZeAudioPlugin& /*child*/) noexcept { return true; }
    /// What this plug-in, as a listener, holds of the MIDI its host handed it.
    const ZeMIDIListenerNotes& GetListenedMIDI() const noexcept { return m_listenedMIDI; }
    /// The output meters show the bypassed signal while the plug-in is bypassed (ProcessBypass
    /// feeds them); off, they rest while the derived processing does not run.
    void SetMetersFollowBypass(bool value) noexcept { m_metersFollowBypass = value; }
    /// The meters keep a history of the plug-in's levels (on unless the plug-in turns it off in its
    /// constructor). Nothing reads it yet: the standard meters have no meter that it switches.
    bool HasMeterHistory() const noexcept { return m_meterHistory; }
    void SetMeterHistory(bool value) noexcept { m_meterHistory = value; }
    bool IsSurroundCapable() const noexcept { return m_surroundCapable; }
    void SetSurroundCapable(bool value) noexcept { m_surroundCapable = value; }
    bool IsSleepAllowed() const noexcept { return m_sleepAllowed; }
    void SetSleepAllowed(bool value) noexcept { m_sleepAllowed = value; }
    bool IsSleepEffective() const noexcept { return m_sleepEffective; }
    void SetSleepEffective(bool value) noexcept { m_sleepEffective = value; }
    bool GetSleepAsSubPlugin() const noexcept { return m_sleepAsSubPlugin; }
    void SetSleepAsSubPlugin(bool value) noexcept { m_sleepAsSubPlugin = value; }
    void SetOutputClip(bool value) noexcept { m_outputClip = value; }
    void SetOutputClipLevel(double value) noexcept { m_outputClipLevel = value; }
    bool PassesUnprocessedChannels() const noexcept { return m_passUnprocessedChannels; }
    void SetPassesUnprocessedChannels(bool value) noexcept { m_passUnprocessedChannels = value; }
    int32_t GetMinimalChannels() const noexcept { return m_minimalChannels; }
    void SetMinimalChannels(int32_t value) noexcept { m_minimalChannels = value; }
    int32_t GetMaximalChannels() const noexcept { return m_maximalChannels; }
    void SetMaximalChannels(int32_t value) noexcept { m_maximalChannels = value; }
    int32_t GetMaximalModulationBlock() const noexcept { return m_maximalModulationBlock; }
    void SetMaximalModulationBlock(int32_t value) noexcept { m_maximalModulationBlock = value; }
    /// The largest modulation block while rendering offline ("MaxLFOBlockSizeOffline"); the
    /// real-time one is the shared state's, which every plug-in of the product follows.
    int32_t GetMaxLFOBlockSizeOffline() const noexcept { return m_maxLFOBlockSizeOffline; }
    void SetMaxLFOBlockSizeOffline(int32_t value) noexcept { m_maxLFOBlockSizeOffline = value; }

    /// The stored surround and ambisonics settings.
    const ZeSurroundSettings& GetSurround() const noexcept { return m_surround; }
    ZeSurroundSettings& GetSurround() noexcept { return m_surround; }

    // ---- stored options (global state record, editor record) ----
    bool HasBypassFeature() const noexcept { return m_hasBypassFeature; }
    bool HasPresetTriggers() const noexcept { return m_hasPresetTriggers; }
    void SetHasPresetTriggers(bool value) noexcept { m_hasPresetTriggers = value; }
    bool OffersSinc() const noexcept { return m_offersSinc; }
    void SetOffersSinc(bool value) noexcept { m_offersSinc = value; }
    bool OffersParallelization() const noexcept { return m_offersParallelization; }
    void SetOffersParallelization(bool value) noexcept { m_offersParallelization = value; }
    bool KeepsPhaseSynchronised() const noexcept { return m_keepsPhaseSynchronised; }
    void SetKeepsPhaseSynchronised(bool value) noexcept { m_keepsPhaseSynchronised = value; }
    bool HasDeviceOnlyView() const noexcept { return m_hasDeviceOnlyView; }
    void SetHasDeviceOnlyView(bool value) noexcept { m_hasDeviceOnlyView = value; }
    bool HasAHSlots() const noexcept { return m_hasAHSlots; }
    void SetHasAHSlots(bool value) noexcept { m_hasAHSlots = value; }
    bool ShowsReplacementLog() const noexcept { return m_showReplacementLog; }
    void SetShowsReplacementLog(bool value) noexcept { m_showReplacementLog = value; }
    // The meter sections the plug-in shows (m_meterKinds bits) and their collapsed flags.
    static constexpr uint32_t kMeterInput = 1u << 0;
    static constexpr uint32_t kMeterOutput = 1u << 1;
    static constexpr uint32_t kMeterTruePeak = 1u << 2;
    static constexpr uint32_t kMeterMidSide = 1u << 3;
    static constexpr uint32_t kMeterWidth = 1u << 4;
    static constexpr uint32_t kMeterLoudness = 1u << 5;
    static constexpr uint32_t kMeterLoudnessRange = 1u << 6;
    static constexpr uint32_t kMeterPLR = 1u << 7;
    static constexpr uint32_t kMeterCrest = 1u << 8;
    static constexpr uint32_t kMeterGainReduction = 1u << 9;
    static constexpr uint32_t kMeterGain = 1u << 10;
    static constexpr uint32_t kMeterSaturation = 1u << 11;
    /// Side-chain meters (only with the input meters and exactly two input buses).
    static constexpr uint32_t kMeterSideChain = 1u << 12;
    static constexpr uint32_t kMeterLevelDetector = 1u << 13;
    /// The width meter's bar shows its maximum.
    static constexpr uint32_t kMeterWidthMaximum = 1u << 14;
    /// The time graph's level axis spans -40..0 dB instead of -80..0 dB.
    static constexpr uint32_t kMeterShortLevelAxis = 1u << 15;
    uint32_t GetMeterKinds() const noexcept { return m_meterKinds; }
    void SetMeterKinds(uint32_t value) noexcept { m_meterKinds = value; }
    /// The most channels the standard meters show (of the processed ones).
    int32_t GetMaximumMeterChannels() const noexcept { return m_maximumMeterChannels; }
    void SetMaximumMeterChannels(int32_t value) noexcept { m_maximumMeterChannels = value; }
    /// While set, no multiparameter settings window opens from the editor: neither from a number
    /// button or a menu nor from the settings gesture on a multiparameter's controls.
    /// The meters panel's own record in the "Meters2" element (kept while no panel exists).
    virtual void StoreMeters(ZeStoreContext& context);

    // ---- standard meters (plugin/meters/ZeAudioPlugin_MeterFeed.cpp; the editor builds the panel) ----
    /// Feeds the output meters with a processed sub-block; a busy meter lock drops the block.
    void UpdateMeters(float* const* buffers, int32_t count) noexcept;
    /// Feeds the input and side-chain meters with a sub-block before it is processed.
    void FeedInputMeters(float* const* inputs, int32_t count) noexcept;
    /// The processing latency the input meters are delayed by (0: none).
    int32_t GetMeterLatency() const noexcept { return m_meterLatency; }
    /// Feeds the output level meters ("Output", "Output waveform") with a processed block of up to
    /// m_maximumMeterChannels of the active channels, while metering is on; a busy meter lock drops the block. The
    /// block road feeds every output meter per sub-block instead (UpdateMeters); ProcessBypass
    /// feeds them so with m_metersFollowBypass.
    void FeedOutputMeters(float* const* outputs, int32_t count) noexcept;
    /// Copies per-channel gains (none: unity) into the gain buffers, then the parent's; takes no
    /// lock. A count above a buffer's capacity stops it at once, the parent not told.
    void SetMeterGain(ZeAudioPlugin* sender, const float* const* gains, int32_t count, int32_t tag) noexcept;
    /// Passes detector levels to the level detector meter, then to the parent's while holding its
    /// own meter lock (tried: when busy the parent is not fed).
    void FeedLevelDetectorMeter(ZeAudioPlugin* sender, const float* const* levels, int32_t count,
                                int32_t channels) noexcept;
    /// Where a child plug-in (a band, a hosted module) hands up its gain curves of a block (none:
    /// unity gain) through SetMeterGain. The base takes them as its own gains (SetMeterGain).
    /// Audio thread; only tries locks.
    virtual void ReportGainReduction(ZeAudioPlugin& child, const float* const* gains, int32_t count,
                                     int32_t channels) noexcept;
    /// The same for a child's level detector signal; the base feeds its own detector meter.
    virtual void ReportLevelDetector(ZeAudioPlugin& child, const float* const* levels, int32_t count,
                                     int32_t channels) noexcept;
    /// Text added to the meters' help; empty here.
    virtual ZeString GetMetersHelp();
    /// Adds a plug-in's own meters after the standard ones (the editor's CreateMeters, under the
    /// meter lock); nothing here.
    virtual void AddCustomMeters() {}
    /// Runs after the meters' help is set; nothing here.
    virtual void EndCreateMeters() {}
    /// Passes the gain buffers (SetMeterGain's) of a block of count samples and channels channels
    /// to the "Gain reduction" and "Gain" meters, under the meter lock, tried: a busy lock drops
    /// the block. UpdateMeters calls it when either meter is on. Audio thread.
    virtual void FeedGainMeters(int32_t channels, int32_t count) noexcept;
    /// The meters panel's periodic update (GUI thread, each frame).
    void UpdateMeterDisplays();
    /// Deletes the meters panel under the meter lock, keeping its record. A plug-in with meters of
    /// its own tears them down in its override, then calls this one.
    virtual void DestroyMeters() noexcept;
    /// The standard meters (the editor's meter set); null before the first meters panel.
    ZeMeterFeed* GetMeterFeed() const noexcept { return m_meterSet.get(); }
    ZeMeterFeed* GetMeterSet() const noexcept { return m_meterSet.get(); }
    void SetMeterSet(std::unique_ptr<ZeMeterFeed> value) noexcept { m_meterSet = std::move(value); }
    /// m_meterSet once it exists, published to SetMeterGain, which takes no lock (the set and its
    /// gain buffers then live as long as the plug-in).
    /// Hands the gain meter's feed to the audio thread (null: none); the feed outlives its use there.
    void PublishGainMeterFeed(ZeMeterFeed* feed) noexcept { m_gainMeterFeed.store(feed, std::memory_order_release); }
    /// The "Meters2" record of the panel while no panel exists (the last panel's, or a loaded one).
    ZeXMLElement* GetMetersRecord() const noexcept { return m_metersRecord.get(); }
    /// Set while the meters panel exists; the audio thread asks it before it tries the lock.
    /// The editor's meters panel measures from now on (or no more).
    void SetMetersOn(bool on) noexcept { m_metersOn.store(on, std::memory_order_relaxed); }
    /// The preset name kept in the shared state (emptied by a full reset).
    const ZeString& GetPresetName() const noexcept { return m_presetName; }
    void SetPresetName(const ZeString& value) { m_presetName = value; }

    /// Runs before and after the reset virtual of Reset.
    ZeEvent<ZePluginEventArgs> OnBeforeReset;
    ZeEvent<ZePluginEventArgs> OnAfterReset;
    /// A host parameter changed by a control (argument: the host index).
    ZeEvent<ZePluginEventArgs> OnParameterChanged;
    /// The multiparameters' controls were brought up to date (a settings change, the show-advanced
    /// switch): the editors that made controls of their own for multiparameters (a custom GUI)
    /// refresh their enabled and shown states. Executed at once, GUI thread.
    ZeEvent<ZePluginEventArgs> OnMultiParameterControls;
    void ParameterChanged(int32_t index, double value) override;
    /// A control of a host parameter grabbed or released: the modulators hear it (their target
    /// edits), so that a modulated parameter stays where the user holds it.
    void BeginParameterEdit(int32_t index) override;
    void EndParameterEdit(int32_t index, double value) override;
    /// Every edit of a listed parameter: reported to the host (ChangeParameter), then announced as
    /// ParameterChanged, so that learning follows the whole move, not only the press.
    void ReportParameterChange(int32_t index, double value) override;

    /// The preset-step event (value -1 or +1), posted when a preset trigger crosses two thirds.
    ZeEvent<ZePluginEventArgs> OnPresetStep;
    /// Posts OnPresetStep with the step (-1 back, +1 forward), as the preset triggers and the MIDI
    /// preset switch do. Inside a plug-in block (ZeAudioThreadScope) the step is recorded without a
    /// lock or an allocation, and the next run of the global event queue posts every step recorded
    /// since, in the order they came (past a few dozen of them, the rest by direction after them).
    [[gnu::noinline]] void PostPresetStep(int32_t step);
    /// The program-select event (value: the program index), posted by the program change
    /// simulation.
    ZeEvent<ZePluginEventArgs> OnProgramSelect;
    /// Posted after a device switch that stores an undo step (the user's own switch, from the
    /// selector, the host parameter or the reload button) when the plug-in class announces device
    /// changes (m_announceDeviceChanges).
    ZeEvent<ZePluginEventArgs> OnDeviceChanged;
    /// The program change simulation (GUI thread): with N the number of values, posts
    /// OnProgramSelect with min(N - 1, trunc(N x value)), at least 0.
    void ProcessProgramChangeSimulation(double value);
    /// Hands the MPE settings to the MIDI handling: with MPE on, the member count as the lower zone
    /// (zone 0) or the upper zone (zone 1); with MPE off no zones (every channel accepted).
    void ApplyMPEZones();

    /// Process-wide settings of "GPU.xml" the processing reads.
    static bool s_pluginSleepOnSilence;
    static bool s_silenceWhenBusy;
    /// The oversampling choices' factors by index.
    static const int32_t kOversamplingFactors[15];
    static const char* const kOversamplingItems[15];

    // ---- the records of options and state that the editor reads ----
    /// What the editor shows and how it lays itself out: the plug-in class sets them in its
    /// constructor, a hosting plug-in for the plug-ins it hosts; the editor reads them.
    const ZeEditorOptions& GetEditorOptions() const noexcept { return m_editorOptions; }
    ZeEditorOptions& GetEditorOptions() noexcept { return m_editorOptions; }
    /// The editor's sizes, collapsed panels and splitters, kept in the plug-in's state.
    const ZeEditorRecord& GetEditorRecord() const noexcept { return m_editorRecord; }
    ZeEditorRecord& GetEditorRecord() noexcept { return m_editorRecord; }
    /// The device panel's current device and view switches, kept in the device state.
    const ZeDeviceViewState& GetDeviceView() const noexcept { return m_deviceView; }
    ZeDeviceViewState& GetDeviceView() noexcept { return m_deviceView; }
    /// How the plug-in takes MIDI (the MIDI settings window's options).
    const ZeMIDIOptions& GetMIDIOptions() const noexcept { return m_midiOptions; }
    ZeMIDIOptions& GetMIDIOptions() noexcept { return m_midiOptions; }
    /// The processing switches of the toolbar and the settings window.
    const ZePluginSettings& GetPluginSettings() const noexcept { return m_pluginSettings; }
    ZePluginSettings& GetPluginSettings() noexcept { return m_pluginSettings; }

    // ---- the editor object and the plug-in's presets (ZeAudioPlugin.cpp, plugin/state/, plugin/settings/) ----
    /// One entry of a parameter's context menu; value -1 is a separator.
    struct MenuEntry
    {
        ZeString caption;
        ZeString help;
        int32_t icon = 0;
        int32_t value = -1;
    };
    /// The editor object while there is one (null: none); it lives from the first request for
    /// it to DestroyPluginWindow or the plug-in's end.
    ZeAudioPluginEditorInterface* GetEditor() const noexcept { return m_editor.get(); }
    /// The editor object, made through CreateEditorObject when there is none.
    ZeAudioPluginEditorInterface& EnsureEditor();
    /// Makes this plug-in's editor object through the program's editor kit (ZeEditorKit), the
    /// headless one without a kit.
    virtual std::unique_ptr<ZeAudioPluginEditorInterface> CreateEditorObject();
    /// Creates and fills the editor window when there is none; false only when the GUI cannot start.
    bool CreateEditor();
    /// CreateEditor, then the window shown as a top-level window and painted at once. Throws
    /// "Cannot display plugin editor." when the GUI cannot start.
    void ShowEditor();
    /// The native window of the editor window CreateEditor made; visible at once only without
    /// child. A host that shows the window itself passes child, then SetEditorShown(true).
    void CreateEditorNativeWindow(bool child);
    /// Hiding closes the pop-ups and the native window; the controls stay.
    void SetEditorShown(bool shown);
    bool IsEditorShown() const noexcept { return m_editorShown; }
    /// True while an editor window of the plug-in's own is open.
    virtual bool HasEditorWindow() const { return m_editor != nullptr && m_editor->HasEditorWindow(); }
    /// Forgets every pointer into the editor, closes and deletes the window, then the editor object.
    void DestroyPluginWindow();
    /// The host parameters that may be automated.
    int32_t CountAutomatableParameters() const;
    /// "DeviceCustomGUI" of the global configuration (shared form) as a truth value of its low
    /// byte; a missing attribute or an unreadable file reads as on.
    bool IsDeviceCustomGUIEnabled() const;
    /// Writes "DeviceCustomGUI" (1 or 0) into the global configuration.
    void SetDeviceCustomGUIEnabled(bool on) const;
    /// Writes 1 when "DeviceCustomGUI" is 0, else 0 (a missing attribute counts as 1).
    void ToggleDeviceCustomGUI() const;
    /// The plug-in's preset manager (made on first use, named after the plug-in), and the preset
    /// bar on the window's caption: "Presets" with navigation, Save and Create unless
    /// m_editorOptions.noPresetSave, "Random" unless m_editorOptions.randomIcon.
    ZePresetManager& GetPluginPresetManager();
    /// Selects a preset of the plug-in's preset file: a number selects by position (clamped to the
    /// list), any other text the preset of that name. With load the preset is loaded as the preset
    /// bar would load it; without, it only becomes the current preset. False when nothing was
    /// selected (an empty text, no presets, no preset of that name).
    bool SelectPreset(const ZeString& text, bool load);
    /// The window the plug-in's boxes and windows open over: the editor's (null without an editor).
    ZeControl* GetEditorWindow() const { return m_editor != nullptr ? m_editor->GetEditorWindow() : nullptr; }
    /// Tells the editor, when there is one, that values, what it shows or its layout changed.
    void NotifyValuesChanged()
    {
        if (m_editor != nullptr)
            m_editor->OnValuesChanged();
    }
    void NotifyDisplayChanged()
    {
        if (m_editor != nullptr)
            m_editor->OnDisplayChanged();
    }
    void NotifyLayoutChanged()
    {
        if (m_editor != nullptr)
            m_editor->OnLayoutChanged();
    }
    /// Tells the editor, when there is one, that the plug-in's structure changed, that the periodic
    /// update ran, or that a load replaced the state.
    void NotifyStructureChanged()
    {
        if (m_editor != nullptr)
            m_editor->OnStructureChanged();
    }
    void NotifyPeriodicUpdate()
    {
        if (m_editor != nullptr)
            m_editor->OnPeriodicUpdate();
    }
    void NotifyStateLoaded()
    {
        if (m_editor != nullptr)
            m_editor->OnStateLoaded();
    }
    /// Tells the editor, when there is one, that the hosted plug-in is about to be deleted (null:
    /// every hosted plug-in).
    void NotifySubPluginRemoved(const ZeAudioPlugin* plugin) noexcept
    {
        if (m_editor != nullptr)
            m_editor->OnSubPluginRemoved(plugin);
    }
    /// The common tail of the editor actions that change the multiparameters' settings, their
    /// links or the device view: every multiparameter's steps recomputed, the device panel
    /// refreshed (the Easy screen rebuilt while it shows), the host told when the parameter names
    /// changed, then the multiparameter list's own refresh (the manager window, which
    /// multiparameters re-apply after which). The Easy screen's controls are rebuilt, so a control
    /// on it reaches this only through a posted event (as buttons post their clicks), never from
    /// inside its own code. GUI thread.
    void ActualiseAfterChange();
    /// The undo history changed: the editor's buttons follow, when there is an editor.
    void ActualiseUndoButtons() override
    {
        if (m_editor != nullptr)
            m_editor->OnUndoHistoryChanged();
    }
    /// A parameter asks for its context menu: the editor's (made when there is none).
    bool ShowParameterMenu(int32_t index, void* item) override;
    /// Closes the plug-in's tool windows that live outside its editor window but refer to the
    /// plug-in and its parts (the MIDI settings window, the parts' windows): the editor object
    /// closes them (ZeAudioPluginEditorInterface::CloseToolWindows; one is made for it when there
    /// is none). They go with the editor's contents and, at the latest, with the plug-in, whether
    /// or not it ever had an editor window. GUI thread.
    void CloseToolWindows();
    /// The same; without withControls the parts keep the controls the editor made for them.
    void CloseToolWindows(bool withControls);
    /// The re-entrant lock of every editor build, rebuild and teardown.
    ZeLock& GetEditorLock() noexcept { return m_editorLock; }

    /// A message the editor plays (GUI thread); the next block performs it at its start. False
    /// when the queue is full.
    bool SendEditorMIDI(const uint8_t message[4]) noexcept
    {
        if (!m_editorMIDI.Push(message))
            return false;
        NotifyEventQueued();
        return true;
    }
    /// How many notes of the key (0..127) are held in the chain: the top-most plug-in counts the
    /// note-ons and note-offs it performs (audio thread; all-notes-off and all-sound-off clear the
    /// count), any plug-in of the chain answers from it. 0 for other keys.
    int32_t GetHeldNoteCount(int32_t key) const noexcept;
    /// Posted on the GUI side with each note number (value) that the chain played: the top-most
    /// plug-in records the note-ons it performs (audio thread, lock-free) and the next run of the
    /// global event queue posts them, lowest note first, one post a note however often it
    /// sounded. Answered by every plug-in of the chain: the event of its top-most plug-in.
    ZeEvent<ZePluginEventArgs>& GetNotePlayedEvent() noexcept;
    // ---- surround, MIDI and phase switches that the editor's channel-mode menu reads ----
    /// The process-wide switches of surround and ambisonics support.
    static bool s_surroundEnabled;
    static bool s_ambisonicsEnabled;
    /// The plug-in takes MIDI: the editor gets the "MIDI" button and the piano view may play it.
    bool TakesMIDI() const noexcept { return m_takesMIDI; }
    void SetTakesMIDI(bool value) noexcept { m_takesMIDI = value; }
    /// The synchronisation group a hosting plug-in put this one in (0..3), or -1 for none.
    int32_t GetSynchronizePhaseIndex() const noexcept { return SynchronizePhaseIndex; }
    void SetSynchronizePhaseIndex(int32_t value) noexcept { SynchronizePhaseIndex = value; }

    // ---- what the editor's toolbar reads and starts (ZeAudioPlugin.cpp) ----
    /// The host parameter marked as the plug-in's output gain (the AGC's Set button adjusts it);
    /// the plug-in class sets it. Not owned.
    ZeParameter* GetOutputGainParameter() const noexcept { return m_outputGainParameter; }
    void SetOutputGainParameter(ZeParameter* value) noexcept { m_outputGainParameter = value; }
    /// The AGC's Set button (unless a developer tool of the editor took the click: the bulk mode
    /// with Ctrl+Shift+Alt): ZePluginModulation::ComputeOptimalOutputGain without force, through the
    /// part maker.
    virtual void OnAutoGainSet();
    virtual int32_t QueryBatchAnalysis() { return -1; }
    /// The seconds of audio the plug-in wants to hear before a batch run processes a file (0: no
    /// analysis pass), and the switch around that pass.
    virtual double GetAnalysisLength() { return 0.0; }
    virtual void SetAnalysisMode(bool /*on*/) {}
    /// Batch processing writes the processed files back (a plug-in kind that only listens clears it).
    bool WritesProcessedFiles() const noexcept { return m_writeProcessedFiles; }

    // ---- auto-gain (its measurements: modulation/ZePluginModulation_AutoGain.cpp) ----
    /// The live AGC's current factor: the gain its last block reached (0 right after a set-up with
    /// "AGC" on, 1 while it has never run). Readable from any thread.
    double GetLiveAGCFactor() const noexcept { return m_agcFactor.load(std::memory_order_relaxed); }
    /// The live AGC's measuring window in seconds; the next set-up takes it.
    double GetAGCWindowSeconds() const noexcept { return m_agcWindowSeconds; }
    void SetAGCWindowSeconds(double value) noexcept { m_agcWindowSeconds = value; }

    // ---- what the editor's side panels read ----
    /// The number of modulators the editor offers panels for (the bank's).
    virtual int32_t GetModulatorCount() const;
    /// The pack whose file proves the ZeQuillonEssentials data installed (its folder and name).
    static constexpr char kQuillonPackFolder[] = "Essentials";
    static constexpr char kQuillonPackName[] = "Essentials";

    // ---- what the editor and the tools read of the block road and the parts ----
    ZePluginPart* GetModulatorPart() const noexcept { return m_modulatorPart.get(); }
    ZePluginPart* GetMultiParameterPart() const noexcept { return m_multiParameterPart.get(); }
    ZePluginPart* GetControllerPart() const noexcept { return m_controllerPart.get(); }
    ZePluginPart* GetArpPart() const noexcept { return m_arpPart.get(); }
    ZePluginPart* GetLockPart() const noexcept { return m_lockPart.get(); }
    ZePluginPart* GetCustomPluginPart() const noexcept { return m_customPluginPart.get(); }
    /// The online workers started by editor builds (platform report, data update), stopped and
    /// deleted with the plug-in.
    const std::vector<std::unique_ptr<ZeThread>>& GetBackgroundThreads() const noexcept { return m_backgroundThreads; }
    std::vector<std::unique_ptr<ZeThread>>& GetBackgroundThreads() noexcept { return m_backgroundThreads; }
    void SetAHCurrent(int32_t value) noexcept { m_ahCurrent = value; }
    void SetAHRequested(int32_t value) noexcept { m_ahRequested = value; }
    void SetAHPrevious(int32_t value) noexcept { m_ahPrevious = value; }
    int32_t GetProcessedChannels() const noexcept { return m_processedChannels; }
    int32_t GetRequestedMode() const noexcept { return m_requestedMode; }
    void RecordEditorShown(bool value) noexcept { m_editorShown = value; }
    /// The plug-in's preset manager when GetPluginPresetManager made one, else null.
    ZePresetManager* FindPluginPresetManager() const noexcept { return m_presetManager.get(); }

private:
    // ---- the records the editor reads ----
    ZeEditorOptions m_editorOptions;
    ZeEditorRecord m_editorRecord;
    ZeDeviceViewState m_deviceView;
    ZeMIDIOptions m_midiOptions;
    ZePluginSettings m_pluginSettings;
    // ---- random settings ----
    /// Capability flags read by the random settings: the limiter goes on after a random, and the
    /// default device comes from the configuration.
    bool m_limiterAfterRandom = false;
    bool m_defaultDeviceFromConfiguration = true;
    int32_t m_modulatorCount = 0;
    bool m_modulatorSideChain = true;
    bool m_searchMultiParameterGain = false;
    ZeParameter* m_mainGainParameter = nullptr;
    bool m_exposeMultiParameterSettings = false;
    bool m_multiParametersOnlyAutomation = false;
    int32_t m_multiParameterOrderBase = 0;
    int32_t m_multiParameterOrderFirst = 0;
    int32_t m_multiParameterFlaggedCount = 0;
    int32_t m_multiParameterFixedSlots = 0x7FFFFFFF;
    bool m_multiParameterLongOrder = false;
    // ---- MIDI parts ----
    int32_t m_midiControllerCount = 32;
    // ---- life cycle ----
    int32_t m_minimalMultiParameterCount = 0;
    int32_t m_multiParameterUpperLimit = 0;
    int32_t m_secondLayoutVersion = 0;
    int32_t m_oldMultiParameterCount = 0;
    int32_t m_firstAddedMultiParameter = 0x7FFFFFFF;
    bool m_hasPresetComparison = true;
    int32_t m_legacyModulatorCount = -1;
    int32_t m_legacyModulatorOrderBase = 0;
    bool m_automatableModulatorOutput = false;
    // ---- whole-state store ----
    bool m_subPluginParameters = true;
    // ---- load errors and hosted processing ----
    std::atomic<int32_t> m_hostedBusy{0};
    // ---- replacement log and missing resources ----
    bool m_addonQuestionIgnored = false;
    // ---- standard parameters ----
    ZeChoiceParameter m_oversamplingNormal;
    ZeChoiceParameter m_oversamplingOffline;
    ZeSwitchParameter m_hqOversampling;
    ZeSwitchParameter m_bypass;
    ZeValueParameter_TwoDecimals m_presetPrevious;
    ZeValueParameter_TwoDecimals m_presetNext;
    // ---- capability flags ----
    bool m_lightweightPlugin = false;
    bool m_readWriteLocksForSubPlugins = false;
    bool m_shareStateWithParent = true;
    bool m_hasPresets = true;
    bool m_hasArpeggiator = false;
    bool m_hasMultiParameters = false;
    bool m_hasModulators = false;
    bool m_hasParameterLock = true;
    /// The modulators' master switch (stored as "Enabled" of "LFOs" when off).
    bool m_modulatorsEnabled = true;
    bool m_hasControllers = false;
    bool m_hasNoteControllers = false;
    bool m_deviceLockSwitch = false;
    // ---- identity and devices ----
    bool m_devicesOnly = false;
    bool m_keepPopupEditorsOnLoad = true;
    bool m_announceDeviceChanges = false;
    int32_t m_appliedDevice = -1;
    ZeString m_currentDeviceName;
    std::vector<std::unique_ptr<ZeDeviceRecord>> m_devices;
    std::vector<std::unique_ptr<ZeDeviceDirectory>> m_deviceDirectories;
    std::vector<int32_t> m_autoLocks;
    std::vector<int32_t> m_alwaysShowLocks;
    int32_t m_defaultDevice = 0;
    bool m_deviceDetachRequest = false;
    bool m_deviceSwitchRunning = false;
    bool m_deviceLoadRunning = false;
    ZeDeviceParameter m_deviceParameter{*this};
    int32_t m_deviceParameterSteps = 0;
    int32_t m_deviceParameterHostId = 110000;
    ZeXMLElement m_deviceSideSettings;
    std::unique_ptr<ZeBitmap> m_deviceBanner;
    std::unique_ptr<ZeBitmap> m_deviceBackground;
    uint8_t m_deviceBackgroundOpacity = 255;
    ZeString m_deviceBrowserFolder;
    /// Device-folder mode: the extensions of device files ("device" unless the configuration sets
    /// others) and the cipher key text of the device files (the plug-in identifier unless set; a
    /// secret, never logged or shown).
    ZeString m_deviceExtensions;
    ZeString m_deviceKeyText;
    std::unique_ptr<ZeDeviceBrowserState> m_deviceBrowserState;
    std::unique_ptr<ZeDevicePresetManagerBase> m_devicePresetObject;
    std::unique_ptr<ZePresetManager> m_devicePresetManager;
    bool m_keepSideChainInSubPlugins = true;
    bool m_forwardMIDIToSubPlugins = true;
    std::vector<ZeAudioPlugin*> m_midiListeners;
    /// Written by the host's blocks that walk the host's list (and cleared as this joins it).
    ZeMIDIListenerNotes m_listenedMIDI;
    bool m_meterHistory = true;
    bool m_metersFollowBypass = false;
    bool m_surroundCapable = true;
    bool m_sleepAllowed = true;
    bool m_sleepAsSubPlugin = false;
    bool m_autoOversamplingAtFirstSetup = false;
    bool m_outputClip = false;
    double m_outputClipLevel = -1.0;
    bool m_passUnprocessedChannels = true;
    int32_t m_minimalChannels = 1;
    int32_t m_maximalChannels = 8;
    int32_t m_maxLFOBlockSizeOffline = 2048;
    ZeSurroundSettings m_surround;
    // ---- stored options ----
    bool m_hasBypassFeature = true;
    bool m_hasOversamplingFeature = true;
    bool m_hasPresetTriggers = true;
    bool m_offersAuditionDifference = false;
    bool m_offersSinc = false;
    bool m_offersParallelization = false;
    bool m_keepsPhaseSynchronised = false;
    bool m_hasDeviceOnlyView = false;
    bool m_hasAHSlots = true;
    bool m_showReplacementLog = true;
    int32_t m_maximumMeterChannels = 8;
    // ---- standard meters ----
    std::unique_ptr<ZeMeterFeed> m_meterSet;
    std::atomic<ZeMeterFeed*> m_gainMeterFeed{nullptr};
    std::unique_ptr<ZeXMLElement> m_metersRecord;
    ZeString m_presetName;
    // ---- channel mode and oversampling ----
    int32_t SynchronizePhaseIndex = -1;
    // ---- toolbar ----
    ZeParameter* m_outputGainParameter = nullptr;
    bool m_writeProcessedFiles = true;
    // ---- auto-gain ----
    double m_agcWindowSeconds = 0.4;

protected:
    // ---- random settings ----
    bool m_plainRandomization = false;
    int32_t m_multiParameterCount = 4;
    // ---- life cycle ----
    bool m_automationCompatibilityV10 = false;
    int32_t m_parameterLayoutVersion = 120000;
    // ---- capability flags ----
    bool m_inactiveInstance = false;
    bool m_noteInstrument = false;
    bool m_hasDevices = true;
    bool m_deviceList = true;
    bool m_devicePresets = false;
    bool m_startOnEasyScreen = false;
    // ---- identity and devices ----
    bool m_documentDevices = false;
    ZeString m_pluginIdentifier;
    ZeString m_deviceListName;
    ZeString m_dataFolderName;
    ZeString m_presetPrefix;
    bool m_multiParameterPresets = false;
    bool m_sleepEffective = true;
    int32_t m_maximalModulationBlock = 1024;
    // ---- stored options ----
    bool m_offersAGC = false;
    bool m_offersLimiter = false;
    uint32_t m_meterKinds = 0;
    // ---- standard meters ----
    std::atomic<bool> m_metersOn{false};
    // ---- channel mode and oversampling ----
    bool m_takesMIDI = true;
    // ---- parameter context menu ----
    ZeEditorMIDIQueue m_editorMIDI;
    /// Written by WakeUp on any thread, read and cleared by the blocks' thread.
    std::atomic<uint32_t> m_wakeFlags{0};
    ZeString m_category;
    ZeColor m_defaultColor;
    bool m_storeInProgress = false;
    int32_t m_storeNesting = 0;
    std::atomic<int32_t> m_resetInProgress{0};
    std::atomic<uint8_t> m_pendingUpdate{0};
    ZeDeferredPost m_oversamplingChangePost{&PostOversamplingChange, this};
    ZeDeferredPost m_latencyCheckPost{&PostLatencyCheck, this};
    std::atomic<uint64_t> m_orderedPresetSteps{0};
    std::atomic<int32_t> m_morePresetStepsBack{0};
    std::atomic<int32_t> m_morePresetStepsForward{0};
    ZeDeferredPost m_presetStepPost{&PostRecordedPresetSteps, this};
    /// The program changes that blocks recorded since the GUI side last took them, oldest first
    /// (single producer: the block's thread; a full ring keeps the newest in its last place).
    static constexpr uint32_t kRecordedProgramChanges = 8;
    std::array<std::atomic<int32_t>, kRecordedProgramChanges> m_recordedPrograms{};
    std::atomic<uint32_t> m_programsWritten{0};
    /// Per MIDI channel: the bank (GetMIDIBank), and the bank's high part while its low part
    /// (controller 32) may follow (-1: none pending). Block thread writes.
    std::array<std::atomic<int32_t>, 16> m_midiBanks{};
    std::array<int16_t, 16> m_bankHighPart = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::atomic<uint32_t> m_programsPosted{0};
    ZeDeferredPost m_programChangePost{&PostRecordedProgramChanges, this};
    /// The note-ons performed since the GUI side last took them, one bit a note (block thread
    /// sets, the deferred post takes).
    std::array<std::atomic<uint64_t>, 2> m_playedNotes{};
    ZeDeferredPost m_notePlayedPost{&PostPlayedNotes, this};
    bool m_snapshotMark = false;
    ZeString m_noticeText;
    ZeString m_noticeLink;
    std::vector<ZeString> m_missingResources;
    ZeKeptElement m_keptMultiParameters{"MultiParameters"};
    ZeKeptElement m_keptModulators{"LFOs"};
    std::unique_ptr<ZePluginPart> m_modulatorPart;
    ZeModulatorBank* m_modulatorBank = nullptr;
    std::unique_ptr<ZePluginPart> m_multiParameterPart;
    ZeMultiParameterList* m_multiParameters = nullptr;
    std::unique_ptr<ZePluginPart> m_controllerPart;
    ZeMIDIControllerSet* m_controllerSet = nullptr;
    std::unique_ptr<ZePluginPart> m_arpPart;
    ZeArp* m_arp = nullptr;
    std::unique_ptr<ZePluginPart> m_lockPart;
    ZeParamLock* m_paramLock = nullptr;
    std::unique_ptr<ZePluginPart> m_customPluginPart;
    ZeCustomPlugin* m_customPlugin = nullptr;
    ZeKeptElement m_keptArpeggiator{"Arp"};
    ZeKeptElement m_keptParameterLock{"ParamLock"};
    ZeKeptElement m_keptControllers{"Controllers"};
    ZeKeptElement m_keptNoteControllers{"NoteControllers"};
    ZeXMLElement m_ahSlots[8];
    ZeXMLElement m_ahInitial;
    ZeXMLElement m_defSettings{ZeString("DefSettings")};
    std::vector<std::unique_ptr<ZeThread>> m_backgroundThreads;
    int32_t m_ahCurrent = 0;
    int32_t m_ahRequested = 0;
    int32_t m_ahPrevious = -1;
    int32_t m_colorSchemeIndex = -1;
    int32_t m_categoryScheme = 3;
    ZeAudioPlugin* m_parent = nullptr;
    /// Held notes per key (top-most plug-in only); written by the audio thread, read by the GUI.
    std::array<std::atomic<int16_t>, 128> m_heldNotes{};
    ZeString m_pluginName;
    ZeString m_displayName;
    bool m_initialized = false;
    bool m_inSetup = false;
    int32_t m_hostChannels = 2;
    int32_t m_processedChannels = 2;
    double m_hostSampleRate = 0.0;
    int32_t m_oversampling = 1;
    bool m_offline = false;
    int32_t m_requestedMode = 0;
    int32_t m_activeMode = 0;
    int32_t m_effectiveModulationBlock = 1024;
    int32_t m_limit1 = 1024;
    int32_t m_limit2 = 1024;
    int32_t m_blockLength = 0;
    /// Written by the blocks, read by the editor's sleep indicator.
    std::atomic<bool> m_sleeping{false};
    int32_t m_silenceCountdown = 0;
    double m_twoSecondsRate = 0.0;
    int32_t m_twoSeconds = 0;
    bool m_tailRunning = false;
    /// HasTailEnded's countdown (-1 before its first block) and whether the tail was asked for.
    int32_t m_tailEndCountdown = -1;
    bool m_tailEndAsked = false;
    bool m_silenceOutput = false;
    /// Set by the blocks when the plug-in wakes up or falls asleep; the periodic update takes it.
    std::atomic<bool> m_sleepStateChanged{false};
    int32_t m_lastLatency = 0;
    /// Samples left until the latency check is due, -1 when none is asked for: the GUI side asks,
    /// blocks count down.
    std::atomic<int32_t> m_latencyCountdown{-1};
    int32_t m_processingLatency = 0;
    double m_previousBeat = -1.0;
    /// Host samples of the blocks since the clock was last read for the last processing time, and
    /// how many go by in one tick of that clock (set by the set-up; 0 reads it at every block).
    int32_t m_samplesSinceClock = 0;
    int32_t m_clockInterval = 0;
    double m_lastTriggerPrevious = 0.0;
    double m_lastTriggerNext = 0.0;
    bool m_runState = false;
    bool m_runTogglePending = false;
    bool m_autoOversamplingDone = false;
    /// Read by the block before it takes a lock and set from several threads, so each bit is set
    /// or cleared on its own (no bit of another thread is lost).
    std::atomic<uint32_t> m_roadFlags{0};
    /// The packed layout of GetBlockLayout (0 until the first publication gives the defaults).
    std::atomic<uint64_t> m_blockLayout{0};
    /// The beat increment of the last derived position and the length, tempo and rate it was worked
    /// out for (the divisions are done again only when one of them changed).
    double m_beatStep = 0.0;
    int32_t m_beatStepLength = -1;
    double m_beatStepTempo = 0.0;
    double m_beatStepRate = -1.0;
    /// The bar start of the last derived one and the whole beat and numerator it belongs to.
    int64_t m_barWhole = -1;
    int32_t m_barNumerator = 0;
    double m_barStart = 0.0;
    /// The host's record as the last block took it, whether it supplied none of tempo, beat, bar
    /// start and sample position, and the flags a block with the same record gets but the jump.
    ZeAudioTimeInfo m_lastHostTime;
    bool m_timeDerived = false;
    uint8_t m_derivedFlags = 0;
    bool m_bypassState = false;
    float m_fadeProgress = 1.0f;
    std::vector<ZeLatencyDelay> m_passThroughLines;
    std::vector<ZeLatencyDelay> m_channelModeLines;
    std::vector<ZeLatencyDelay> m_dryLines;
    std::vector<ZeLatencyDelay> m_bypassLines;
    /// The input meters see the input delayed by the processing latency, in step with the output:
    /// min(8, active) lines per metered bus (the main bus, and the side-chain with two input
    /// buses), with their scratch for one sub-block each and the pointers handed to the meters.
    std::vector<ZeLatencyDelay> m_inputMeterLines;
    std::vector<float> m_inputMeterScratch;
    std::vector<float*> m_inputMeterPointers;
    int32_t m_meterLatency = 0;
    std::vector<uint8_t> m_workingEnabled;
    std::unique_ptr<ZeOversampler> m_oversampler;
    std::vector<std::unique_ptr<ZeOversamplerState>> m_oversamplerStates;
    /// The one work block all channel states share on their way up and down (less memory touched
    /// per block than one per channel).
    std::vector<float> m_oversamplerWork;
    std::vector<float*> m_upInputs;
    std::vector<float*> m_upOutputs;
    std::vector<float*> m_blockInputs;
    std::vector<float*> m_blockOutputs;
    std::vector<float*> m_subBlockInputs;
    std::vector<float*> m_subBlockOutputs;
    bool m_limiterActive = false;
    /// The live AGC while "AGC" is on (made when the delay lines are sized), and the gain of its
    /// last block for other threads.
    bool m_agcActive = false;
    std::unique_ptr<ZeAutoGain> m_agc;
    std::atomic<double> m_agcFactor{1.0};
    double m_limiterCoefficients[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
    std::vector<double> m_limiterEnvelope;
    std::vector<double> m_limiterGain;
    std::vector<float> m_dryCopy;
    /// The pointer array of the dry copies, its capacity kept from block to block.
    std::vector<float*> m_dryPointers;
    std::vector<float> m_modeCopy;
    std::vector<float> m_scratch;
    int32_t m_maximumBlockSize = 4096;
    // ---- editor ----
    std::unique_ptr<ZeAudioPluginEditorInterface> m_editor;
    ZeCriticalSectionLock m_editorLock;
    bool m_editorShown = false;
    std::shared_ptr<ZePresetManager> m_presetManager;

protected:
    /// Moves the editor's waiting MIDI messages into the block's queue (audio thread).
    void TakeEditorMIDI() noexcept;
    /// Written by WakeUp on any thread, read and cleared by the blocks' thread.
    /// Takes a waiting wake request up at a block's entry (blocks' thread, allocates nothing).
    void TakeWakeRequest() noexcept;
    void ResolveChannels();
    void ChannelModeInput(float** inputs, float** outputs, int32_t n);
    void ChannelModeOutput(float** inputs, float** outputs, int32_t n);
    /// Packs the enabled surround channels to the front of each bus; disabled ones pass through.
    void CompactSurroundChannels(float** inputs, float** outputs, int32_t n);
    /// The wake-up work: the state-changed mark, the tail cleared, two seconds of host samples to
    /// wait, awake.
    void WakeUpWork()
    {
        m_sleepStateChanged.store(true, std::memory_order_relaxed);
        m_tailRunning = false;
        // Two seconds of host samples, worked out again only when the rate changed.
        if (m_hostSampleRate != m_twoSecondsRate)
            UpdateTwoSeconds();
        m_silenceCountdown = m_twoSeconds;
        SetSleeping(false);
    }
    void UpdateTwoSeconds() noexcept;
    /// Sets the sleeping flag and its bit of the road flags.
    void SetSleeping(bool sleeping) noexcept
    {
        m_sleeping.store(sleeping, std::memory_order_relaxed);
        SetRoadFlag(kRoadSleeping, sleeping);
    }
    /// The layout bit of the road flags, worked out again wherever the mode, the factor, the channel
    /// or bus counts, the limiter or the bypass delay lines change (no output bus or no processed
    /// channel takes the full road too).
    void UpdateRoadLayout() noexcept
    {
        const bool layout = m_activeMode != 0 || m_oversampling >= 2 || m_processedChannels < m_hostChannels ||
                            m_limiterActive || m_agcActive || !m_bypassLines.empty() || m_outputBusCount < 1 ||
                            m_processedChannels < 1;
        SetRoadFlag(kRoadLayout, layout);
        PublishBlockLayout();
    }
    /// The bypass bit of the road flags: bypassed, or a crossfade still running.
    void UpdateRoadBypass() noexcept
    {
        const bool bypass = m_bypassState || m_fadeProgress < 0.9999999999f;
        SetRoadFlag(kRoadBypass, bypass);
    }
    /// The locked part of a block once the plug-in lock is held: the process lock, the block's host
    /// values, the common road or the full one, the sleep bookkeeping; both locks given back.
    void ProcessLockedBlock(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time,
                            const ZeHostParameterValue* values, int32_t count);
    /// The same once both locks are held.
    void ProcessBothLockedBlock(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time,
                                const ZeHostParameterValue* values, int32_t count);
    /// Whether the sleep bookkeeping runs for this plug-in ("PluginSleepOnSilence", "SleepOnSilence",
    /// SleepEffective, and a root or a sub-plug-in that may sleep).
    bool IsSleepEnabled() const noexcept
    {
        // Bitwise: five loads and no branch, at every block. The two switches are read relaxed: the
        // settings (window, menu, a load) write them while blocks run.
        return (static_cast<unsigned>(std::atomic_ref<bool>(s_pluginSleepOnSilence).load(std::memory_order_relaxed)) &
                static_cast<unsigned>(std::atomic_ref<bool>(const_cast<bool&>(m_pluginSettings.sleepOnSilence))
                                          .load(std::memory_order_relaxed)) &
                static_cast<unsigned>(m_sleepEffective) &
                (static_cast<unsigned>(m_sleepAsSubPlugin) | static_cast<unsigned>(m_parent == nullptr))) != 0;
    }
    /// A sounding block most often shows it in its first output sample: no scan needed then.
    bool IsSoundingAtStart(float* const* outputs, int32_t n) const noexcept
    {
        return n > 0 && m_outputBusCount > 0 && m_processedChannels > 0 && outputs[0] != nullptr &&
               IsSoundingSample(outputs[0][0]);
    }
    static bool IsSoundingSample(float x) noexcept { return x >= 1e-8f || x <= -1e-8f; }
    /// The sleep bookkeeping after a processed block whose first output sample is sounding or not.
    void KeepSleepBookkeeping(float* const* inputs, float* const* outputs, int32_t n, bool sounding)
    {
        if (sounding)
            WakeUpWork(); // what the bookkeeping does then, without its call
        else
            m_asleep = UpdateSleepState(inputs, outputs, n) || m_sleeping;
    }
    /// ProcessBlock's body, in both entries.
    void ProcessBlockInline(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time,
                            const ZeHostParameterValue* values, int32_t count);
    /// The rest of the block entry: asleep, silenced, or the plug-in lock was busy (its values
    /// not yet taken).
    [[gnu::noinline]] void ProcessBlockAsleepOrBusy(float** inputs, float** outputs, int32_t n,
                                                    const ZeAudioTimeInfo& time, const ZeHostParameterValue* values,
                                                    int32_t count);
    /// The common road of the locked block (IsCommonBlock holds).
    void ProcessCommonBlockLocked(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time);
    /// UpdateTimeInfo's general way: every field of the host's record looked at.
    void TakeTimeInfo(const ZeAudioTimeInfo& time);
    /// UpdateTimeInfo for the record of the last block again, which supplied neither tempo nor
    /// positions: the sample and beat positions move on by the last block, the bar start and the
    /// jump follow them, the rest stays as the last block left it.
    void AdvanceDerivedTime() noexcept
    {
        const int32_t previousLength = m_blockLength;
        m_time.samplePosition += previousLength;
        // The tempo is the one the step was worked out for: only the length and the rate may
        // have changed since.
        if (previousLength != m_beatStepLength || m_hostSampleRate != m_beatStepRate)
            UpdateBeatStep(previousLength);
        m_time.beatPosition = std::max(0.0, m_time.beatPosition) + m_beatStep;
        // The numerator is the one the bar start was worked out for, and the last block left a
        // beat of its own (never negative) to look for a jump from.
        const int64_t whole = static_cast<int64_t>(m_time.beatPosition);
        if (whole != m_barWhole)
            UpdateBarStart(whole);
        m_time.barStart = m_barStart;
        uint8_t flags = m_derivedFlags;
        if (std::fabs(m_time.beatPosition - m_previousBeat) > 2.0)
            flags |= ZeAudioTimeInfo::kJumped;
        m_time.flags = flags;
        m_previousBeat = m_time.beatPosition;
    }
    /// The beat increment of a block of the length at the stored tempo and the host rate; the two
    /// divisions only when one of the three changed.
    double BeatStep(int32_t length) noexcept
    {
        if (length != m_beatStepLength || m_time.tempo != m_beatStepTempo || m_hostSampleRate != m_beatStepRate)
            UpdateBeatStep(length);
        return m_beatStep;
    }
    void UpdateBeatStep(int32_t length) noexcept;
    /// The start of the bar of a whole beat at the stored numerator (at least 1); the division
    /// only when the whole beat or the numerator changed, every few hundred blocks.
    double BarStart(int64_t whole) noexcept
    {
        if (whole != m_barWhole || m_time.numerator != m_barNumerator)
            UpdateBarStart(whole);
        return m_barStart;
    }
    void UpdateBarStart(int64_t whole) noexcept;
    /// The bookkeeping at the start of the sub-blocks: the last processing time, the mark of a
    /// first block awaited.
    void BeginSubBlocks() noexcept
    {
        // Plain stores: other threads only need to see them eventually, and a full fence per block
        // would cost more than many a small plug-in's processing. The clock moves by the kernel's
        // tick, so it is read again once a tick's worth of audio went by (at every block of that
        // length or more, and at the first block after a set-up): the time kept is never later than
        // the last block's, and never behind it by more than that much audio.
        // A set-up leaves the count at a tick, so that its first block reads the clock too and
        // clears the mark of a first block awaited there, out of the usual block's way.
        m_samplesSinceClock += m_blockLength;
        if (m_samplesSinceClock >= m_clockInterval)
            ReadClockAtBlock();
    }
    /// BeginSubBlocks once a tick of audio went by or at the first block after a set-up: the
    /// clock read, the count started again, the mark of a first block awaited cleared.
    [[gnu::noinline]] void ReadClockAtBlock() noexcept
    {
        m_samplesSinceClock = 0;
        m_lastProcessTime.store(Milliseconds(), std::memory_order_relaxed);
        if (m_awaitingFirstBlock.load(std::memory_order_relaxed))
            m_awaitingFirstBlock.store(false, std::memory_order_release);
    }
    /// The sub-block loop proper from the first sub-block's length (InterpolationPrepare's, with
    /// the update interval limit1): cuts at MIDI events, automation and the modulation limit.
    void RunSubBlocks(float** inputs, float** outputs, int32_t n, int32_t length, int32_t limit1);
    /// The delayed latency re-check after a block of n samples: once due, the check is handed to
    /// the GUI side (it reports to the host, takes both locks and may size the delay lines anew).
    void CountDownLatencyCheck(int32_t n)
    {
        if (m_latencyCountdown.load(std::memory_order_relaxed) >= 0)
            RunLatencyCheckCountdown(n);
    }
    void RunLatencyCheckCountdown(int32_t n);
    /// The check that a countdown found due, on the GUI side: a plug-in that cannot update its
    /// latency yet is asked again after the next block.
    void MakeDueLatencyCheck();
    /// PrepareForProcessingOnce's run-state toggle (a call of its own, as the preset step's post).
    [[gnu::noinline]] void ToggleRunState();
    /// Channel c of bus b, stride addressing.
    static float* Channel(float** pointers, int32_t bus, int32_t channel, int32_t stride) noexcept
    {
        return pointers[bus * stride + channel];
    }

    /// An oversampling change made inside a block: the block defers the post (lock-free), whose
    /// call posts the event, whose handler runs the change's handlers on the GUI side.
    static void PostOversamplingChange(void* plugin) noexcept;
    ZeEvent<ZeParameterEventArgs> m_oversamplingChange;
    /// A latency check that a block's countdown found due, handed over the same way: the event's
    /// handler makes it outside the global event lock, since it takes the plug-in's locks.
    static void PostLatencyCheck(void* plugin) noexcept;
    ZeEvent<ZePluginEventArgs> m_latencyCheckDue;
    /// The preset steps that blocks recorded since the GUI side last took them. The first
    /// kOrderedPresetSteps go in order into one word: their number in the low byte, then one bit a
    /// step (set: forward). Steps past those are counted by direction and posted after them. Blocks
    /// add lock-free; the deferred post takes everything.
    static constexpr uint64_t kOrderedPresetSteps = 56;
    void RecordPresetStep(int32_t step) noexcept;
    static void PostRecordedPresetSteps(void* plugin) noexcept;
    /// The categorizer step of ProcessProgramChange: false when it does not apply (no device).
    bool SelectCategorizerProgram(int32_t program, int32_t channel);
    /// Keeps a bank select of a performed controller message (block thread).
    void KeepBankSelect(const uint8_t* bytes) noexcept;
    static void PostRecordedProgramChanges(void* plugin) noexcept;
    /// The note-ons performed since the GUI side last took them, one bit a note (block thread
    /// sets, the deferred post takes).
    ZeEvent<ZePluginEventArgs> m_notePlayed;
    void RecordPlayedNote(const uint8_t* bytes) noexcept;
    static void PostPlayedNotes(void* plugin) noexcept;

    /// Bits of the states that keep a block off the common road, kept up to date where they change,
    /// so that the choice costs one load: sleeping, a layout that rewrites the block, bypass or fade,
    /// the outputs silenced.
    static constexpr uint32_t kRoadSleeping = 1;
    static constexpr uint32_t kRoadLayout = 2;
    static constexpr uint32_t kRoadBypass = 4;
    static constexpr uint32_t kRoadSilenced = 8;
    /// Read by the block before it takes a lock and set from several threads, so each bit is set
    /// or cleared on its own (no bit of another thread is lost).
    void SetRoadFlag(uint32_t bit, bool on) noexcept
    {
        if (on)
            m_roadFlags.fetch_or(bit, std::memory_order_relaxed);
        else
            m_roadFlags.fetch_and(~bit, std::memory_order_relaxed);
    }

    /// Setup's share for the block road: the arrays above made for the maximum block and the layout,
    /// and that block (oversampled) as the block capacity of the engine's modulator sets.
    void ReserveBlockRoad();

    // ---- editor ----
    /// The editor object has a window of its own (not the virtual HasEditorWindow, which a plug-in
    /// kind may answer for its own reasons).
    bool HasOwnEditorWindow() const { return m_editor != nullptr && m_editor->HasEditorWindow(); }
};
