// ZeSoundCardDevice: the audio output device, its processor callback, its settings and the device list;
// the back ends on ALSA PCM ("Default" and "DirectSound") and on JACK (the ASIO role).
#pragma once

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class ZeSoundCardDevice;
class ZeThread;
class ZeXMLElement;
class ZePcmOutput;
class ZeJackOutput;

/// The format a device hands its processor at Open.
struct ZeSoundCardFormat
{
    double sampleRate = 48000.0;
    int32_t channelGroups = 1;
    int32_t channelsPerGroup = 2;
    int32_t bitsPerSample = 16;
    bool isASIO = false;
    int32_t bufferSize = 1024;
};

/// The audio callback of a device: Prepare once per Open, Process once per block on the device's audio
/// thread with the device's 64 group buffers, of which the first channel-groups are allocated.
class ZeSoundCardProcessor
{
public:
    virtual ~ZeSoundCardProcessor() = default;
    virtual void Prepare(const ZeSoundCardFormat& format) = 0;
    virtual void Process(ZeSampleBuffer* groupBuffers) = 0;

    /// The device this processor is attached to (set by Open; not owned).
    ZeSoundCardDevice* device = nullptr;
};

/// The abstract audio output device. It owns one sample buffer per channel group, asks its processor (not
/// owned) to fill them a block at a time and hands each block to the sound system. Created closed; Open
/// leaves it open and paused; Resume sounds, Pause stops, Close returns to closed. The destructor ends the
/// audio thread before any buffer goes. Pause, Resume, Open and Close belong to the owner's thread;
/// ProcessBlock runs on the audio thread. Failures raise ZeException with the back end's texts.
class ZeSoundCardDevice
{
public:
    static constexpr int32_t kMaxGroups = 64;

    ZeSoundCardDevice();
    ZeSoundCardDevice(const ZeSoundCardDevice&) = delete;
    ZeSoundCardDevice& operator=(const ZeSoundCardDevice&) = delete;
    virtual ~ZeSoundCardDevice();

    /// Opens a control panel where the sound system has one; here it does nothing.
    virtual void ShowControlPanel() {}
    /// The common part of every back end's Open: latency, group buffers, recording buffer, processor.
    virtual void Open(ZeSoundCardProcessor* processor);
    virtual void Close() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;

    /// One block: the processor fills the group buffers; while recording, group 0 is appended to the
    /// recording buffer, as far as the room given to the recording reaches (a full recording keeps
    /// what it holds and takes no more samples). Allocates nothing.
    void ProcessBlock();
    void AllocateGroupBuffers();
    void FreeGroupBuffers() noexcept;
    void SilenceGroupBuffers() noexcept;
    /// The display name of a channel group; raises "Invalid channel index to get info about." outside
    /// 0 .. channel groups - 1, and gives "Undefined" for a group without a name.
    ZeString GetChannelInfo(int32_t index) const;

    /// Creates the device named by a settings element ("Device", "SampleRate", "BufferSize",
    /// "ThreadPriority"); null for a name that matches no device. The caller owns the result.
    static std::unique_ptr<ZeSoundCardDevice> CreateDevice(ZeXMLElement& element);
    /// "Default", "DirectSound", then the low-latency driver names ("JACK" when a JACK server answers).
    static void InitializeDeviceList();
    static void EnumerateASIODrivers();
    static void ReleaseDeviceList() noexcept;
    static void ReleaseASIODriverList() noexcept;
    static ZeArray<ZeString>& GetDeviceList() noexcept;
    static int32_t GetASIODriverStart() noexcept;
    /// The seven thread priority names, "Idle" to "Critical".
    static const char* const* GetThreadPriorityNames() noexcept;
    /// The ALSA playback PCMs by their hint names (the list of the "DirectSound" role).
    static ZeArray<ZeString> EnumeratePCMDevices();

    /// Plays a WAVE file on the default device; waits for the end when asked.
    static void PlaySoundFile(const ZeString& path, bool wait);
    /// Plays a WAVE file image on the default device; waits for the end when asked. The image must hold
    /// the whole RIFF chunk its header announces.
    static void PlaySoundMemory(const void* image, bool wait);

    double GetSampleRate() const noexcept { return m_sampleRate; }
    void SetSampleRate(double rate) noexcept { m_sampleRate = rate; }
    int32_t GetChannelGroups() const noexcept { return m_channelGroups; }
    void SetChannelGroups(int32_t groups) noexcept { m_channelGroups = groups; }
    int32_t GetChannelsPerGroup() const noexcept { return m_channelsPerGroup; }
    void SetChannelsPerGroup(int32_t channels) noexcept { m_channelsPerGroup = channels; }
    int32_t GetBitsPerSample() const noexcept { return m_bitsPerSample; }
    bool IsASIO() const noexcept { return m_isASIO; }
    int32_t GetBufferSize() const noexcept { return m_bufferSize; }
    void SetBufferSize(int32_t frames) noexcept { m_bufferSize = frames; }
    ZeSoundCardProcessor* GetProcessor() const noexcept { return m_processor; }
    bool IsRecording() const noexcept { return m_recording.load(std::memory_order_acquire); }
    /// Switching on first gives the recording buffer room for the recording room's frames beyond what it
    /// holds (keeping those), so that the blocks only copy; switching off keeps the recording. Any
    /// thread but the audio thread. Raises "Out of memory." (recording stays off) when the room
    /// cannot be had.
    void SetRecording(bool recording);
    /// The frames a switch-on makes room for; 0 (the default) stands for ten minutes at the device's
    /// sample rate.
    int32_t GetRecordingRoom() const noexcept { return m_recordingRoom; }
    void SetRecordingRoom(int32_t frames) noexcept { m_recordingRoom = frames > 0 ? frames : 0; }
    int32_t GetLatency() const noexcept { return m_latency; }
    int32_t GetThreadPriority() const noexcept { return m_threadPriority; }
    void SetThreadPriority(int32_t index) noexcept { m_threadPriority = index; }
    ZeSampleBuffer& GetGroupBuffer(int32_t group) noexcept { return m_groups[group]; }
    /// What was recorded; read it only while the device is paused or closed.
    ZeSampleBuffer& GetRecordingBuffer() noexcept { return m_recordingBuffer; }
    ZeArray<ZeString>& GetChannelNames() noexcept { return m_channelNames; }

protected:
    double m_sampleRate = 48000.0;
    int32_t m_channelGroups = 1;
    int32_t m_channelsPerGroup = 2;
    int32_t m_bitsPerSample = 16;
    bool m_isASIO = false;
    int32_t m_bufferSize = 1024;
    ZeSoundCardProcessor* m_processor = nullptr;
    std::atomic<bool> m_recording{false};
    int32_t m_recordingRoom = 0;
    int32_t m_latency = 0;
    int32_t m_threadPriority = 3;
    ZeSampleBuffer m_groups[kMaxGroups];
    ZeSampleBuffer m_recordingBuffer;
    ZeArray<ZeString> m_channelNames;

private:
    /// Grows the recording buffer's storage to the room beyond its length, keeping its samples.
    void MakeRecordingRoom();

    /// Held by the block while it copies into the recording, and by a switch-on while it grows the
    /// room: the block only tries it (a refused block falls before the switch-on).
    ZeCriticalSectionLock m_recordingLock;
};

/// A device that writes group 0 as 16-bit interleaved PCM to an ALSA PCM from a device thread of its own
/// (priority from the thread priority index, best effort). Blocks are made only while the device runs;
/// Pause waits for the block in progress, so that no block is made after it returns (a processor may
/// also pause its own device from inside Process). The two roles below differ in their texts, their
/// PCM and whether Open fills the first two blocks at once.
class ZeSoundCardDevicePCM : public ZeSoundCardDevice
{
public:
    ~ZeSoundCardDevicePCM() override;

    void Open(ZeSoundCardProcessor* processor) override;
    void Close() override;
    void Pause() override;
    void Resume() override;

    /// The ALSA PCM the device opens ("default" unless set).
    const ZeString& GetPCMName() const noexcept { return m_pcmName; }
    void SetPCMName(const ZeString& name) { m_pcmName = name; }
    /// False when the device thread ended on a failure of the sound system.
    bool IsHealthy() const noexcept { return m_healthy; }

protected:
    struct Texts
    {
        const char* open;           ///< the PCM cannot be opened
        const char* format;         ///< the PCM refuses the format
        const char* buffer;         ///< the first blocks cannot be written
        const char* notInitialized; ///< Pause or Resume on a closed device
        const char* pause;          ///< null: a failing pause is not reported
        const char* resume;         ///< null: a failing resume is not reported
    };

    ZeSoundCardDevicePCM(const Texts& texts, bool prefill);

private:
    int32_t Thread();
    /// ProcessBlock, then group 0 as 16-bit PCM to the PCM; false when the PCM refused it.
    bool WriteBlock();

    Texts m_texts;
    bool m_prefill;
    ZeString m_pcmName;
    std::unique_ptr<ZePcmOutput> m_pcm;
    std::unique_ptr<ZeThread> m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_running = false;
    bool m_inBlock = false;
    bool m_pausePending = false;
    bool m_healthy = true;
    std::thread::id m_threadId;
    std::unique_ptr<int16_t[]> m_pcmBlock;
};

/// The "Default" device: ALSA's "default" PCM, with the first two blocks made at Open and played from
/// Resume on.
class ZeSoundCardDeviceWinMM final : public ZeSoundCardDevicePCM
{
public:
    ZeSoundCardDeviceWinMM();
};

/// The "DirectSound" device: an ALSA PCM ("default" unless another hint name is set); blocks are made
/// from Resume on.
class ZeSoundCardDeviceDirectSound final : public ZeSoundCardDevicePCM
{
public:
    ZeSoundCardDeviceDirectSound();
};

/// The low-latency device on a JACK server: its channels are the server's playback ports, its rate and
/// buffer size the server's, and each block is made in JACK's process callback under the device lock.
/// One such device works at a time.
class ZeSoundCardDeviceASIO final : public ZeSoundCardDevice
{
public:
    explicit ZeSoundCardDeviceASIO(const ZeString& driverName);
    ~ZeSoundCardDeviceASIO() override;

    void Open(ZeSoundCardProcessor* processor) override;
    void Close() override;
    void Pause() override;
    void Resume() override;

    /// One block into the port buffers of this cycle (JACK's thread).
    void Process(int32_t frames, float* const* buffers, int32_t count);
    const ZeString& GetDriverName() const noexcept { return m_driverName; }
    /// The JACK name of group g's channel c ("client:out_n"), for connecting it elsewhere.
    ZeString GetPortName(int32_t channel) const;
    bool IsStarted() const noexcept { return m_started; }

private:
    void CloseUnlocked() noexcept;

    ZeString m_driverName;
    bool m_driverLoaded = false;
    bool m_driverInitialised = false;
    bool m_buffersCreated = false;
    bool m_started = false;
    int32_t m_channelCount = 0;
    std::unique_ptr<ZeJackOutput> m_jack;
    ZeCriticalSectionLock m_lock;
};
