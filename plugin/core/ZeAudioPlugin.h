// ZeAudioPlugin: the base class of every plug-in: standard parameters, set-up, the block entry with
// sleep on silence, bypass, pass-through, channel modes, sub-blocks at events and the safety limiter.
#pragma once

#include "core/ZeColor.h"
#include "dsp/ZeLatencyDelay.h"
#include "plugin/core/ZeSurroundSettings.h"
#include "plugin/core/ZeAudioPluginBase.h"

#include <cstdint>
#include <vector>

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
    virtual void ShutdownPlugin();
    /// Attaches a sub-plug-in to its parent and initialises it.
    static void InitializeSubPlugin(ZeAudioPlugin& parent, ZeAudioPlugin& child, bool chainLatencyCheck);
    void CreateParameters() override;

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
    virtual int32_t GetOversamplingLatency() { return 0; }
    int32_t GetLatency();
    int32_t GetReportedLatency();
    int32_t GetTailLength();
    bool CheckLatency(bool reinitialise, bool force);
    void UpdateLatency();
    virtual void ResetAndReportLatency();
    virtual void DisarmLatencyCheck() { m_latencyCountdown = -1; }
    virtual bool CanUpdateLatency() { return true; }
    void SetHostRestartFlag(bool flag);
    virtual int32_t ClampChannelCount(int32_t& count);
    virtual void UpdateSleepOnSilence();
    virtual double GetOutputClipLevel() { return m_outputClip ? m_outputClipLevel : -1.0; }
    /// Arms the latency re-check: a quarter second of host samples when delayed, else the next block.
    void RequestLatencyCheck(bool delayed);

    // ---- processing ----
    void ProcessBlock(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time);
    void ProcessBlockLocked(float** inputs, float** outputs, int32_t n, const ZeAudioTimeInfo& time);
    void ProcessBypass(float** inputs, float** outputs, int32_t n, bool useDelayLines);
    void ProcessSubBlocks(float** inputs, float** outputs, int32_t n);
    void ProcessAudio(float** inputs, float** outputs, int32_t n);
    void UpdateTimeInfo(const ZeAudioTimeInfo& time);
    int32_t ProcessQueuedMIDIEvents(int32_t maximalLength, bool limitByAutomation);
    virtual void UpdateBlockLimits(int32_t n);
    virtual void UpdateModulationBlockSize();
    virtual void PrepareForProcessingOnce(float** inputs, float** outputs, int32_t n);
    /// The derived plug-in's processing of one sub-block; the base leaves the outputs as they are.
    virtual void ProcessBasicPlugin(float** /*inputs*/, float** /*outputs*/, int32_t /*n*/) {}
    /// Brings the derived processing up to date with the parameters; nothing here.
    virtual void ApplyParameterChanges() {}
    /// A channel the current mode does not process, after it received its dry signal.
    virtual void ProcessBypassed(float* /*channel*/, int32_t /*n*/, bool /*bypassed*/) {}
    /// One queued MIDI message, performed between sub-blocks; nothing here.
    virtual void ProcessMIDIEvent(const uint8_t* /*message*/) {}
    virtual int32_t GetSleepTail() { return 0; }
    virtual bool MaySleep() { return true; }
    virtual double GetInputGain() { return 1.0; }
    bool IsInputSilent(float* const* inputs, int32_t n) const;
    bool IsOutputSilent(float* const* outputs, int32_t n) const;
    bool IsInputSilentWithoutMIDI(float* const* inputs, int32_t n) const;
    bool UpdateSleepState(float* const* inputs, float* const* outputs, int32_t n);
    bool IsSleeping() const;
    void EnterSleep();
    void WakeUp(bool force);
    void WakeUpChain();
    void RequestParameterUpdate();
    void SetBypass(bool bypass);
    /// Passes the current "Bypass" value to the host (nothing without a host interface).
    void NotifyHostBypass();
    /// The bypass toggle of the host-facing interface: inverts "Bypass"; true.
    bool ToggleBypass();
    bool IsBypassed() const noexcept { return m_bypass.IsOn(); }

    // ---- names and chain ----
    const ZeString& GetName() const noexcept { return m_pluginName; }
    void SetName(const ZeString& name) { m_pluginName = name; }
    bool IsInChainNamed(const ZeString& name) const;
    ZeString GetChainName() const;
    ZeAudioPlugin* GetParent() const noexcept { return m_parent; }

    // ---- configuration (set before Setup by the host interface or the parent) ----
    void SetBusCounts(int32_t inputs, int32_t outputs) noexcept;
    void SetHostChannelCount(int32_t count) noexcept { m_hostChannels = count; }
    int32_t GetHostChannelCount() const noexcept { return m_hostChannels; }
    int32_t GetProcessedChannelCount() const noexcept { return m_processedChannels; }
    void SetStride(int32_t stride) noexcept { m_stride = stride; }
    void SetSampleRate(double rate) noexcept { m_hostSampleRate = rate; }
    double GetSampleRate() const noexcept { return m_hostSampleRate; }
    int32_t GetOversamplingFactor() const noexcept { return m_oversampling; }
    void SetOffline(bool offline) noexcept { m_offline = offline; }
    bool IsOffline() const noexcept { return m_offline; }
    void SetChannelMode(int32_t mode) noexcept { m_requestedMode = mode; }
    int32_t GetActiveChannelMode() const noexcept { return m_activeMode; }
    int32_t GetMinimalChannelCount() const noexcept { return m_minimalChannels; }
    int32_t GetMaximalChannelCount() const noexcept { return m_maximalChannels; }
    const ZeAudioTimeInfo& GetTimeInfo() const noexcept { return m_time; }
    int32_t GetSubBlockOffset() const noexcept { return m_subBlockOffset; }
    int32_t GetEffectiveModulationBlockSize() const noexcept { return m_effectiveModulationBlock; }
    bool IsSleepingFlag() const noexcept { return m_sleeping; }
    bool IsInitialized() const noexcept { return m_initialized; }
    void SetRunTogglePending() noexcept { m_runTogglePending = true; }
    bool GetRunState() const noexcept { return m_runState; }

    // ---- standard parameters ----
    ZeChoiceParameter m_oversamplingNormal;
    ZeChoiceParameter m_oversamplingOffline;
    ZeSwitchParameter m_hqOversampling;
    ZeSwitchParameter m_bypass;
    ZeDoubleParameter m_presetPrevious;
    ZeDoubleParameter m_presetNext;

    // ---- plug-in settings ----
    bool m_smartBypass = true;
    bool m_randomizerCompensation = true;
    bool m_enableLatencyReporting = true;
    bool m_sleepOnSilence = true;
    bool m_agc = false;
    bool m_limiter = false;
    bool m_auditionDifference = false;

    // ---- capability flags ----
    bool m_lightweightPlugin = false;
    bool m_readWriteLocksForSubPlugins = false;
    bool m_shareStateWithParent = true;
    bool m_hasPresets = true;
    bool m_hasArpeggiator = false;
    bool m_keepSideChainInSubPlugins = true;
    bool m_surroundCapable = true;
    bool m_sleepAllowed = true;
    bool m_sleepEffective = true;
    bool m_sleepAsSubPlugin = false;
    bool m_autoOversamplingAtFirstSetup = false;
    bool m_outputClip = false;
    double m_outputClipLevel = -1.0;
    bool m_passUnprocessedChannels = true;
    int32_t m_minimalChannels = 1;
    int32_t m_maximalChannels = 8;
    int32_t m_maximalModulationBlock = 1024;
    int32_t m_maxLFOBlockSize = 1024;
    int32_t m_maxLFOBlockSizeOffline = 2048;

    /// The stored surround and ambisonics settings.
    ZeSurroundSettings m_surround;

    /// The preset-step event (value -1 or +1), posted when a preset trigger crosses two thirds.
    ZeEvent<ZePluginEventArgs> OnPresetStep;

    /// Process-wide settings of "GPU.xml" the processing reads.
    static bool s_pluginSleepOnSilence;
    static bool s_silenceWhenBusy;
    /// The oversampling choices' factors by index.
    static const int32_t kOversamplingFactors[15];
    static const char* const kOversamplingItems[15];

protected:
    void ResolveChannels();
    void ChannelModeInput(float** inputs, float** outputs, int32_t n);
    void ChannelModeOutput(float** inputs, float** outputs, int32_t n);
    /// Packs the enabled surround channels to the front of each bus; disabled ones pass through.
    void CompactSurroundChannels(float** inputs, float** outputs, int32_t n);
    void WakeUpWork();
    /// Channel c of bus b, stride addressing.
    static float* Channel(float** pointers, int32_t bus, int32_t channel, int32_t stride) noexcept
    {
        return pointers[bus * stride + channel];
    }

    ZeString m_category;
    ZeColor m_defaultColor;
    int32_t m_colorSchemeIndex = -1;
    int32_t m_categoryScheme = 3;
    ZeAudioPlugin* m_parent = nullptr;
    ZeString m_pluginName;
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
    bool m_sleeping = false;
    int32_t m_silenceCountdown = 0;
    bool m_tailRunning = false;
    bool m_silenceOutput = false;
    bool m_sleepStateChanged = false;
    int32_t m_lastLatency = 0;
    int32_t m_latencyCountdown = -1;
    int32_t m_processingLatency = 0;
    double m_previousBeat = -1.0;
    bool m_freshSetup = false;
    double m_lastTriggerPrevious = 0.0;
    double m_lastTriggerNext = 0.0;
    bool m_runState = false;
    bool m_runTogglePending = false;
    bool m_autoOversamplingDone = false;

    bool m_bypassState = false;
    float m_fadeProgress = 1.0f;
    std::vector<ZeLatencyDelay> m_passThroughLines;
    std::vector<ZeLatencyDelay> m_channelModeLines;
    std::vector<ZeLatencyDelay> m_dryLines;
    std::vector<ZeLatencyDelay> m_bypassLines;
    std::vector<uint8_t> m_workingEnabled;

    bool m_limiterActive = false;
    double m_limiterCoefficients[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
    std::vector<double> m_limiterEnvelope;
    std::vector<double> m_limiterGain;

    std::vector<float> m_dryCopy;
    std::vector<float> m_modeCopy;
    std::vector<float> m_scratch;
};
