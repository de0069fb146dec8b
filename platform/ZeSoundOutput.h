// ZePcmOutput and ZeJackOutput: the sound outputs of Linux (ALSA PCM playback and a JACK client) behind
// the small interface the sound-card devices need.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// Gives the calling thread real-time scheduling for the thread priority indices 4 to 6 ("High" to
/// "Critical") where the system's limits allow it; true when it did. Lower indices, and refusals, leave
/// the thread as it is. Never fails otherwise.
bool ZeSetAudioThreadPriority(int32_t index) noexcept;

/// One ALSA PCM opened for 16-bit interleaved playback in blocks of a fixed number of frames, with room
/// for two blocks. Writes block until the PCM takes the block; on a PCM that takes blocks as fast as
/// they come (ALSA's "null"), writes while playing wait as a card would, so that the writer keeps to
/// real time. Playback starts only at Start, never by
/// itself, so that blocks written before it wait in the PCM. Methods report failure by their result and
/// a text in GetError; none throws. One thread at a time (the device serialises them).
class ZePcmOutput
{
public:
    ZePcmOutput();
    ~ZePcmOutput();
    ZePcmOutput(const ZePcmOutput&) = delete;
    ZePcmOutput& operator=(const ZePcmOutput&) = delete;

    /// Opens the PCM by its ALSA name ("default", "null", a hint name...). Fails when it cannot be
    /// opened for playback.
    bool Open(const std::string& name);
    /// Sets 16-bit interleaved playback at the rate nearest to the one asked (GetRate tells which),
    /// periods of blockFrames and a buffer of two periods.
    bool Configure(int32_t channels, int32_t rate, int32_t blockFrames);
    /// Writes frames (channels x count samples), recovering once from an underrun.
    bool Write(const int16_t* samples, int32_t frames);
    /// Starts playback, or continues it after Pause; with nothing written yet, playback starts with the
    /// next Write.
    bool Start();
    /// Holds playback where it is (or drops what waits when the PCM cannot pause).
    bool Pause();
    /// Plays what waits to its end.
    bool Drain();
    void Close() noexcept;

    bool IsOpen() const noexcept;
    int32_t GetRate() const noexcept { return m_rate; }
    int32_t GetChannels() const noexcept { return m_channels; }
    const std::string& GetError() const noexcept { return m_error; }

    /// The names of the playback PCMs that ALSA's hints list ("default" among them when present).
    static std::vector<std::string> ListDevices();

private:
    bool Fail(const char* what, int code);
    /// After a write while playing: waits while the frames written since the count began run more
    /// than two blocks ahead of the wall clock; paced (the PCM made the write wait) begins the count anew.
    void KeepPace(int32_t frames, bool paced) noexcept;

    struct Handle;
    std::unique_ptr<Handle> m_handle;
    int32_t m_rate = 0;
    int32_t m_channels = 0;
    int32_t m_blockFrames = 0;
    /// Steady-clock nanoseconds where the pace count began (-1: at the next write), and the frames
    /// written since.
    int64_t m_paceStart = -1;
    int64_t m_paceFrames = 0;
    bool m_canPause = false;
    bool m_startOnWrite = false;
    std::string m_error;
};

/// A JACK client with output ports, for the low-latency device role. The server's rate and buffer size
/// hold; the process callback runs on JACK's own thread and receives one float buffer per port. Never
/// starts a server of its own. Methods report failure by their result; none throws.
class ZeJackOutput
{
public:
    /// Called on JACK's thread with the frames of this cycle and one buffer per registered port.
    using ProcessCallback = std::function<void(int32_t frames, float* const* buffers, int32_t count)>;

    ZeJackOutput();
    ~ZeJackOutput();
    ZeJackOutput(const ZeJackOutput&) = delete;
    ZeJackOutput& operator=(const ZeJackOutput&) = delete;

    /// True when a JACK server answers a client's call (the server named by JACK_DEFAULT_SERVER).
    static bool ServerAnswers();

    bool Open(const std::string& clientName);
    /// The server's playback ports (physical inputs of the sound card), in order.
    std::vector<std::string> GetPlaybackPorts() const;
    int32_t GetSampleRate() const noexcept;
    int32_t GetBufferSize() const noexcept;
    /// The playback latency the server reports for the first registered port, in frames.
    int32_t GetOutputLatency() const noexcept;
    /// Registers count output ports named "out_1"... and installs the callback.
    bool RegisterOutputs(int32_t count, ProcessCallback callback);
    /// The full name ("client:out_1") of a registered port.
    std::string GetPortName(int32_t index) const;
    /// Activates the client and connects port i to playback port i where both exist.
    bool Activate();
    bool Deactivate();
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_client != nullptr; }

private:
    static int Process(uint32_t frames, void* self);

    void* m_client = nullptr;
    std::vector<void*> m_ports;
    std::vector<float*> m_buffers;
    ProcessCallback m_callback;
    bool m_active = false;
};
