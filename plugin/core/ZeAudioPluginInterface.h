// ZeAudioPluginInterface: the host-facing wrapper of one plug-in instance.
#pragma once

#include "core/ZeEvent.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeTimer.h"
#include "plugin/core/ZeAudioTimeInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeAudioPluginBase;
class ZeStream;
struct ZeHostParameterValue;
struct ZeParameterTouch;

/// The host-facing wrapper of one plug-in: owns the plug-in, turns the host's process call into
/// ZeAudioPlugin::ProcessBlock (with denormals flushed on the calling thread), reports latency,
/// and turns the plug-in's parameter changes into host automation inside begin and end gestures.
/// Abstract towards the host: a format adapter derives from it and implements the Host* operations;
/// the base behaviour is what holds without one. The gesture list is guarded by the interface lock.
/// Its own timer, started at construction, calls OnTimer every 100 ms on the GUI thread, which
/// constructs and destroys the interface.
class ZeAudioPluginInterface : public ZeEventReceiver, public ZeTimer
{
public:
    ZeAudioPluginInterface();
    ~ZeAudioPluginInterface() override;
    ZeAudioPluginInterface(const ZeAudioPluginInterface&) = delete;
    ZeAudioPluginInterface& operator=(const ZeAudioPluginInterface&) = delete;

    // ---- operations in slot order ----
    /// Kind 0 begins the gesture of the parameter, kind 3 ends it.
    virtual void TouchAutomation(int32_t index, const ZeParameterTouch& touch);
    virtual void HostBeginEdit(int32_t index) = 0;
    virtual void HostAutomate(int32_t index, double value) = 0;
    /// Forwards to HostAutomate.
    virtual void HostSetParameter(int32_t index, double value);
    virtual void HostEndEdit(int32_t index) = 0;
    virtual void HostSetBypass(bool /*bypass*/) {}
    virtual void HostFurtherOperation() {}
    /// Stores the latency; an adapter that tells the host must keep storing it.
    virtual void ReportLatency(int32_t samples);
    virtual void HostParametersChanged() {}
    virtual void HostSettingsLoaded() {}
    virtual bool HostResizeEditor(uint64_t /*size*/) { return false; }

    /// Takes ownership of the plug-in and runs its initial set-up (a failure is shown and passed by).
    void AttachPlugin(ZeAudioPlugin* plugin, const ZeString& formatName);
    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin.get(); }
    /// Whether the host parameter at index is in use, as the plug-in answers (false without one);
    /// an adapter asks it for the parameter flags it hands the host.
    bool IsParameterActive(int32_t index) const;
    /// One audio block: pointer adaptation, the latency shift of the position, ProcessBlock.
    void ProcessAudio(float** inputs, float** outputs, int32_t sampleCount);
    /// The same with the host's parameter values of the block (positions in the block), delivered
    /// inside it (ZeAudioPlugin::ProcessBlock).
    void ProcessAudio(float** inputs, float** outputs, int32_t sampleCount, const ZeHostParameterValue* values,
                      int32_t valueCount);
    bool SetSampleRate(double rate);
    bool SetChannelCounts(int32_t inputs, int32_t outputs);
    bool SetRenderingOfflineFlag(bool offline);
    void SetRenderingOffline(bool offline);
    void ApplyChannelConfiguration(bool onlyWhenChanged);
    void SendAutomation(int32_t index, double value);
    void BeginAutomation(uint32_t index);
    void EndAutomation(uint32_t index);
    void EndAllAutomation();
    void ClearAutomationGestures();
    void DetectHost();
    /// The timer's tick: ends gestures idle for more than 1000 ms and reports a pending latency
    /// change.
    void OnTimer() override;

    /// Writes the plug-in's state chunk for the host (a zlib stream of the settings tree) at the
    /// stream's position. The chunk is made whole in memory first and written only when complete;
    /// a failure is shown ("Error saving plugin settings for {0}.\n\n{1}") and writes nothing.
    void SaveState(ZeStream& target);
    /// Loads a chunk in any stored form (read in place, not copied). A chunk that does not parse is
    /// shown ("Error loading plugin settings for {0}.\n\n{1}") before anything is applied; false then.
    bool LoadState(const void* data, int64_t size);

    /// Sends the values of all automatable parameters (or those that changed) and ends every
    /// open gesture; without a host interface, executes each parameter's OnAutomate.
    static void SendAllAutomation(ZeAudioPluginBase& plugin, bool all);

    ZeAudioTimeInfo& GetTimeInfo() noexcept { return m_time; }
    int32_t GetReportedLatency() const noexcept { return m_reportedLatency.load(std::memory_order_relaxed); }
    uint8_t GetLatencyCheckRequest() const noexcept { return m_latencyCheckRequest; }
    void SetLatencyCheckRequest(uint8_t request) noexcept { m_latencyCheckRequest = request; }
    int32_t GetOpenGestureCount();
    ZeString m_hostTexts[5];
    static bool s_hostIsBitwig;

private:
    struct Touched
    {
        int32_t index;
        uint64_t time;
    };

    void Reconfigure(bool onlyWhenChanged);
    void AdaptChannelPointers(float** pointers, int32_t provided, int32_t busCount, bool input, int32_t n);
    /// ProcessAudio for every block but the usual one: the switches, a missing plug-in or output,
    /// the adaptation of the pointers, the latency shift of the position.
    [[gnu::noinline]] void ProcessAudioGenerally(float** inputs, float** outputs, int32_t sampleCount,
                                                 const ZeHostParameterValue* values, int32_t valueCount);
    /// The general adaptation of both pointer arrays.
    void AdaptBlockPointers(float** inputs, float** outputs, int32_t sampleCount);
    /// Moves the beat position back by the latency (the reported one, read once by the block) and
    /// works the bar start out again.
    void ShiftPositionByLatency(ZeAudioTimeInfo& time, int32_t latency) const noexcept;
    /// Whether the host gives at least two channels (or all there are) each way.
    void UpdateProvidesStereo() noexcept
    {
        m_providesStereo =
            (m_inputChannels < 0 || m_inputChannels >= 2) && (m_outputChannels < 0 || m_outputChannels >= 2);
    }
    void ReportPluginLatency();
    void PrepareFillBuffers();

    std::vector<Touched> m_touched;
    ZeCriticalSectionLock m_lock;
    /// The stand-ins for channels the host leaves out (32-byte aligned for the vector kernels):
    /// silence to read, room to write.
    ZeAlignedArray<float> m_zeroInput;
    ZeAlignedArray<float> m_scratchOutput;
    int32_t m_inputChannels = 1;
    int32_t m_outputChannels = 1;
    /// Written by ReportLatency on the GUI side (a set-up, a band inserted) while blocks read it:
    /// relaxed, since it is a number on its own that publishes nothing else.
    std::atomic<int32_t> m_reportedLatency{0};
    int32_t m_lastLatency = 0;
    uint8_t m_latencyCheckRequest = 0;
    /// UpdateProvidesStereo's answer for the present channel counts.
    bool m_providesStereo = false;
    std::unique_ptr<ZeAudioPlugin> m_plugin;
    ZeAudioTimeInfo m_time;
};
