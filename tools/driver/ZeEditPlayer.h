// ZeEditPlayer: how the "edit" command plays a plug-in in real time: through a sound device, or
// timed and silent.
#pragma once

#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/devices/ZeSoundCardDevice.h"
#include "platform/ZeKernelSemaphore.h"
#include "plugin/core/base/ZeAudioPluginBase.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class ZeAudioPluginInterface;

/// Plays a plug-in in real time for the "edit" command: its input is a file's audio in a loop
/// (LoadInput) or the driver's looped test signal, and its first two outputs go to a sound device
/// (Start: an ALSA PCM or the JACK server), or nowhere, timed as real time on a thread of its own
/// (StartSilent, and Start when no device opens). The plug-in runs in blocks of at most kChunk
/// frames whatever the device's block is.
///
/// Every buffer is made before playing starts: the audio callback (Process, on the device's thread;
/// the silent thread's blocks) allocates nothing and takes no lock but the plug-in's own tries.
/// Prepare, called by the device's Open on the owner's thread, takes the device's rate: the plug-in
/// and the input file are brought to it there. Owner's thread for everything else; the host adapter
/// is borrowed and must outlive the player. Failures of the device are texts (Start's result), never
/// exceptions; LoadInput throws the file loader's ZeException.
/// While the plug-in sleeps and the input file stays silent, the silent thread wakes once for
/// kSleepingBlocks blocks instead of once a block, and renders the blocks due then one after the
/// other: the plug-in hears nothing new meanwhile unless something is queued for it, and the plug-in
/// tells the player of that (a note, a wake-up), which then renders the next block at once.
class ZeEditPlayer final : public ZeSoundCardProcessor, private ZeAudioPluginBase::QueuedEventListener
{
public:
    static constexpr int32_t kChunk = 256;
    static constexpr int32_t kPCMBlock = 512;
    static constexpr double kSampleRate = 48000.0;
    /// The blocks a wake-up of the silent thread renders at the most while the plug-in sleeps.
    static constexpr int32_t kSleepingBlocks = 8;

    explicit ZeEditPlayer(ZeAudioPluginInterface& host);
    ~ZeEditPlayer() override;
    ZeEditPlayer(const ZeEditPlayer&) = delete;
    ZeEditPlayer& operator=(const ZeEditPlayer&) = delete;

    /// Takes a file's audio (any format the sample buffer loads) as the input, played in a loop;
    /// a mono file feeds every input channel. Before Start only.
    void LoadInput(const ZeString& path);
    /// Opens the device and plays through it: "jack" is the JACK server, any other name an ALSA PCM
    /// ("default", "null", "hw:0" ...), and an empty name the JACK server when one answers, else
    /// ALSA's "default". Empty when it plays; else why the device did not open, and the player
    /// plays silently instead.
    std::string Start(const std::string& device);
    /// Plays without a device, a block each block's time.
    void StartSilent();
    /// Ends playing (the device closed, the silent thread ended); harmless when not playing.
    void Stop() noexcept;

    /// What plays: "JACK", "ALSA PCM \"default\"" ...; empty while silent.
    const std::string& GetDeviceDescription() const noexcept { return m_description; }
    /// The open device (null while silent or stopped).
    ZeSoundCardDevice* GetDevice() const noexcept { return m_device.get(); }
    /// The largest output magnitude of every block so far.
    float GetPeak() const noexcept { return m_peak.load(std::memory_order_relaxed); }

    /// The names Start takes: "jack" when a JACK server answers, then ALSA's playback PCMs.
    static std::vector<std::string> ListDevices();

    void Prepare(const ZeSoundCardFormat& format) override;
    /// One device block: the plug-in processed in chunks into group 0 (its first two channels).
    void Process(ZeSampleBuffer* groupBuffers) override;

private:
    /// frames (at most kChunk) of the input into the plug-in's inputs, then the plug-in's block.
    void RenderChunk(int32_t frames) noexcept;
    void RunSilent() noexcept;
    /// The silent thread's next wait: until the block at next is due, or, while the plug-in sleeps
    /// and the next kSleepingBlocks blocks of input are silent, until the last of them is due or
    /// something is queued for the plug-in.
    void WaitForNextBlocks(std::chrono::steady_clock::time_point next,
                           std::chrono::steady_clock::duration blockTime) noexcept;
    /// Whether the input file's next frames (from the play position, in its loop) are all zero;
    /// false for the test signal.
    bool IsInputSilentAhead(int64_t frames) const noexcept;
    /// Something was queued for the plug-in (any thread but the blocks'): the silent thread's wait
    /// ends.
    void OnEventQueued() noexcept override;

    ZeAudioPluginInterface& m_host;
    ZeSampleBuffer m_file;
    bool m_hasFile = false;
    int64_t m_position = 0;
    std::vector<std::vector<float>> m_inputs;
    std::vector<std::vector<float>> m_outputs;
    std::vector<float*> m_inputPointers;
    std::vector<float*> m_outputPointers;
    std::unique_ptr<ZeSoundCardDevice> m_device;
    std::string m_description;
    std::thread m_silent;
    std::atomic<bool> m_stop{false};
    /// Ends the silent thread's wait: one unit at the most, given by what is queued.
    ZeKernelSemaphore m_wake{0, 1};
    std::atomic<float> m_peak{0.0f};
};
