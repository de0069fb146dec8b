// ZePcmOutput on alsa-lib, ZeJackOutput on libjack.
#include "platform/ZeSoundOutput.h"

#include "platform/ZeCrashGuard.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <chrono>
#include <cstring>
#include <jack/jack.h>
#include <pthread.h>
#include <sched.h>
#include <thread>

// Sends audio to the sound card by two routes: blocking writes to an ALSA PCM, and a JACK client
// whose audio is pulled by JACK's own thread. On the ALSA side the order is Open, Configure, Write
// and Start; the PCM's state, with a pending-start flag and a pace count, decides whether a write
// also starts playback or sleeps. On the JACK side it is Open, RegisterOutputs, Activate, after
// which Process fills the port buffers once a cycle. The function here raises the calling thread
// to real-time scheduling.
bool ZeSetAudioThreadPriority(int32_t index) noexcept
{
    if (index < 4)
        return false;
    const int lowest = sched_get_priority_min(SCHED_FIFO);
    const int highest = sched_get_priority_max(SCHED_FIFO);
    if (lowest < 0 || highest < lowest)
        return false;
    // High, Highest and Critical sit in the lower half of the range, below the sound server's own threads.
    sched_param param{};
    // Each index is ten steps above the one before: with Linux's range of 1 to 99, index 4 gives
    // 11, 5 gives 21 and 6 gives 31. The cap keeps larger indices inside the range.
    param.sched_priority = std::min(highest, lowest + 10 * (index - 3));
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

struct ZePcmOutput::Handle
{
    snd_pcm_t* pcm = nullptr;
};

ZePcmOutput::ZePcmOutput()
    : m_handle(std::make_unique<Handle>())
{
}

ZePcmOutput::~ZePcmOutput()
{
    Close();
}

bool ZePcmOutput::Fail(const char* what, int code)
{
    m_error = std::string(what) + ": " + snd_strerror(code);
    return false;
}

bool ZePcmOutput::IsOpen() const noexcept
{
    return m_handle->pcm != nullptr;
}

namespace
{
// alsa-lib prints its errors itself; ours are reported through GetError.
void QuietAlsa(const char*, int, const char*, int, const char*, ...)
{
}
} // namespace

bool ZePcmOutput::Open(const std::string& name)
{
    // An already open PCM is given up first, so its handle is not overwritten and lost.
    Close();
    snd_lib_error_set_handler(QuietAlsa);
    // Mode 0 opens the PCM blocking, which Write relies on: snd_pcm_writei then waits for room
    // instead of returning -EAGAIN.
    const int result = snd_pcm_open(&m_handle->pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (result < 0)
    {
        m_handle->pcm = nullptr;
        return Fail("snd_pcm_open", result);
    }
    return true;
}

// Each request narrows what the PCM may still choose, and the first failure in r skips the
// remaining ones, so one check after the chain reports it. Rate, channels and block size are
// stored only once every step has succeeded.
bool ZePcmOutput::Configure(int32_t channels, int32_t rate, int32_t blockFrames)
{
    snd_pcm_t* pcm = m_handle->pcm;
    if (!pcm)
        return Fail("configure", -EBADF);
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int r = snd_pcm_hw_params_any(pcm, hw);
    if (r >= 0)
        r = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (r >= 0)
        r = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE);
    if (r >= 0)
        r = snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(channels));
    unsigned actualRate = static_cast<unsigned>(rate);
    if (r >= 0)
        r = snd_pcm_hw_params_set_rate_near(pcm, hw, &actualRate, nullptr);
    snd_pcm_uframes_t period = static_cast<snd_pcm_uframes_t>(blockFrames);
    if (r >= 0)
        r = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    // Computed from the period the PCM granted, not the one asked for: if 480 frames are asked and
    // 512 granted, the buffer request is 1024 and m_blockFrames becomes 512.
    snd_pcm_uframes_t buffer = period * 2;
    if (r >= 0)
        r = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    if (r >= 0)
        r = snd_pcm_hw_params(pcm, hw);
    if (r < 0)
        return Fail("hardware parameters", r);
    m_canPause = snd_pcm_hw_params_can_pause(hw) != 0;

    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    r = snd_pcm_sw_params_current(pcm, sw);
    // The boundary is where ALSA's frame pointers wrap, far beyond the buffer size, so as a start
    // threshold it is a fill level that queued frames never reach.
    snd_pcm_uframes_t boundary = 0;
    if (r >= 0)
        r = snd_pcm_sw_params_get_boundary(sw, &boundary);
    // Playback starts only when asked, so that blocks written while paused wait in the buffer.
    if (r >= 0)
        r = snd_pcm_sw_params_set_start_threshold(pcm, sw, boundary);
    if (r >= 0)
        r = snd_pcm_sw_params(pcm, sw);
    if (r < 0)
        return Fail("software parameters", r);
    r = snd_pcm_prepare(pcm);
    if (r < 0)
        return Fail("snd_pcm_prepare", r);
    m_rate = static_cast<int32_t>(actualRate);
    m_channels = channels;
    m_blockFrames = static_cast<int32_t>(period);
    m_paceStart = -1;
    return true;
}

bool ZePcmOutput::Write(const int16_t* samples, int32_t frames)
{
    snd_pcm_t* pcm = m_handle->pcm;
    if (!pcm)
        return Fail("write", -EBADF);
    // A PCM without room for the block makes the write wait for the card: the card sets the pace.
    const snd_pcm_sframes_t room = snd_pcm_avail_update(pcm);
    // A negative room is an error such as an underrun, not a full buffer, so it doesn't count as
    // the card setting the pace.
    const bool paced = room >= 0 && room < frames;
    const int32_t written = frames;
    bool recovered = false;
    while (frames > 0)
    {
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples, static_cast<snd_pcm_uframes_t>(frames));
        if (n < 0)
        {
            // One recovery per call: a second error, or one that snd_pcm_recover cannot handle,
            // ends the write with that error.
            if (recovered || snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0)
                return Fail("snd_pcm_writei", static_cast<int>(n));
            recovered = true;
            continue;
        }
        // The PCM may take fewer frames than offered. The pointer moves by samples and the count
        // by frames: 100 stereo frames advance it by 200 values.
        samples += n * m_channels;
        frames -= static_cast<int32_t>(n);
    }
    // After an underrun the PCM waits prepared: playback goes on at once, as before it.
    if ((recovered || m_startOnWrite) && snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED)
        snd_pcm_start(pcm);
    m_startOnWrite = false;
    // Blocks queued before Start are not paced, since no playback time passes for them.
    if (snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING)
        KeepPace(written, paced);
    return true;
}

void ZePcmOutput::KeepPace(int32_t frames, bool paced) noexcept
{
    // A PCM that takes every block at once ("null", a "file" PCM on it) would let the writer run as
    // fast as it can: such writes wait here until the wall clock has played all but the buffer's
    // two blocks. A card makes the writer wait itself, and each wait starts the count afresh, so
    // that the drift between its clock and the wall clock never adds up to a wait of ours.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    if (paced || m_paceStart < 0 || m_rate <= 0)
    {
        m_paceStart = now;
        m_paceFrames = 0;
        return;
    }
    m_paceFrames += frames;
    // Example at 48000 Hz with blocks of 480: the write that begins the count is not counted
    // itself. If three more follow at once, 1440 frames less about 0 played less 960 for the
    // buffer leaves 480 ahead, a sleep of 10 ms.
    const int64_t played = (now - m_paceStart) * m_rate / 1000000000;
    const int64_t ahead = m_paceFrames - played - 2 * static_cast<int64_t>(m_blockFrames);
    if (ahead > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(ahead * 1000000000 / m_rate));
}

// Brings the PCM to running from whichever state it was left in. If it is already running, only
// the pace count begins anew.
bool ZePcmOutput::Start()
{
    snd_pcm_t* pcm = m_handle->pcm;
    if (!pcm)
        return Fail("start", -EBADF);
    // Time spent paused must not count as played, so the wall-clock count restarts with the next
    // write.
    m_paceStart = -1;
    const snd_pcm_state_t state = snd_pcm_state(pcm);
    int r = 0;
    if (state == SND_PCM_STATE_PAUSED)
        r = snd_pcm_pause(pcm, 0);
    else if (state == SND_PCM_STATE_SETUP || state == SND_PCM_STATE_XRUN)
        r = snd_pcm_prepare(pcm);
    if (r >= 0 && snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED)
    {
        // Starting an empty buffer would underrun at once: the first block written starts it.
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) == 0 && delay > 0)
            r = snd_pcm_start(pcm);
        else
            m_startOnWrite = true;
    }
    return r < 0 ? Fail("start", r) : true;
}

bool ZePcmOutput::Pause()
{
    snd_pcm_t* pcm = m_handle->pcm;
    if (!pcm)
        return Fail("pause", -EBADF);
    // Cleared before the state check, so that a Pause between Start and the first write also
    // cancels the start that write would have made.
    m_startOnWrite = false;
    m_paceStart = -1;
    if (snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING)
        return true;
    // Dropping leaves the PCM in SETUP, from which Start prepares it again.
    const int r = m_canPause ? snd_pcm_pause(pcm, 1) : snd_pcm_drop(pcm);
    return r < 0 ? Fail("pause", r) : true;
}

bool ZePcmOutput::Drain()
{
    snd_pcm_t* pcm = m_handle->pcm;
    if (!pcm)
        return Fail("drain", -EBADF);
    // Blocks written but never started would not play by themselves because of the start
    // threshold, so playback is started here; with nothing queued there is nothing to wait for.
    if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED)
    {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm, &delay) != 0 || delay <= 0)
            return true;
        snd_pcm_start(pcm);
    }
    const int r = snd_pcm_drain(pcm);
    return r < 0 ? Fail("drain", r) : true;
}

// Frames still waiting are discarded; call Drain first to hear them. Repeated calls do nothing,
// and the rate and channel count keep their last values.
void ZePcmOutput::Close() noexcept
{
    if (m_handle && m_handle->pcm)
    {
        snd_pcm_drop(m_handle->pcm);
        snd_pcm_close(m_handle->pcm);
        m_handle->pcm = nullptr;
    }
}

std::vector<std::string> ZePcmOutput::ListDevices()
{
    std::vector<std::string> names;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints)
        return names;
    // The hint list ends with a null pointer. Each string from it is a separate allocation that
    // the caller frees, and free accepts the null of an absent field.
    for (void** h = hints; *h; ++h)
    {
        char* name = snd_device_name_get_hint(*h, "NAME");
        char* io = snd_device_name_get_hint(*h, "IOID");
        // A hint without IOID serves both directions.
        if (name && (!io || std::strcmp(io, "Output") == 0))
            names.emplace_back(name);
        free(name);
        free(io);
    }
    snd_device_name_free_hint(hints);
    return names;
}

// ---- JACK ----------------------------------------------------------------------------------------

namespace
{
jack_client_t* Client(void* c)
{
    return static_cast<jack_client_t*>(c);
}

// JACK reports through a process-wide hook: its messages are not ours to print.
void Quiet(const char*)
{
}
} // namespace

ZeJackOutput::ZeJackOutput() = default;

ZeJackOutput::~ZeJackOutput()
{
    Close();
}

bool ZeJackOutput::ServerAnswers()
{
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    jack_status_t status{};
    // A short-lived client is the probe; with JackNoStartServer the open fails rather than
    // launching a server.
    jack_client_t* c = jack_client_open("ze_probe", JackNoStartServer, &status);
    if (!c)
        return false;
    jack_client_close(c);
    return true;
}

// The thread callback has to be in place before Activate, because JACK creates the process thread
// then. The server may alter a client name already in use, so GetPortName asks JACK for the full
// name.
bool ZeJackOutput::Open(const std::string& clientName)
{
    Close();
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    jack_status_t status{};
    m_client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (m_client == nullptr)
        return false;
    // JACK's process thread starts with its own stack for the crash report.
    jack_set_thread_init_callback(
        Client(m_client), [](void*) { ZeCrashGuard::PrepareThread(); }, nullptr);
    return true;
}

std::vector<std::string> ZeJackOutput::GetPlaybackPorts() const
{
    std::vector<std::string> ports;
    if (!m_client)
        return ports;
    const char** names =
        jack_get_ports(Client(m_client), nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    if (names)
    {
        for (const char** n = names; *n; ++n)
            ports.emplace_back(*n);
        jack_free(names);
    }
    return ports;
}

int32_t ZeJackOutput::GetSampleRate() const noexcept
{
    return m_client ? static_cast<int32_t>(jack_get_sample_rate(Client(m_client))) : 0;
}

int32_t ZeJackOutput::GetBufferSize() const noexcept
{
    return m_client ? static_cast<int32_t>(jack_get_buffer_size(Client(m_client))) : 0;
}

int32_t ZeJackOutput::GetOutputLatency() const noexcept
{
    if (!m_client || m_ports.empty())
        return 0;
    jack_latency_range_t range{};
    jack_port_get_latency_range(static_cast<jack_port_t*>(m_ports[0]), JackPlaybackLatency, &range);
    return static_cast<int32_t>(range.max);
}

// Runs on JACK's real-time thread. Port buffers are fetched anew each cycle because JACK may move
// them, and they go into a vector sized beforehand so that nothing is allocated here. Without a
// callback the ports get silence.
int ZeJackOutput::Process(uint32_t frames, void* self)
{
    auto* out = static_cast<ZeJackOutput*>(self);
    for (size_t i = 0; i < out->m_ports.size(); ++i)
        out->m_buffers[i] =
            static_cast<float*>(jack_port_get_buffer(static_cast<jack_port_t*>(out->m_ports[i]), frames));
    if (out->m_callback)
        out->m_callback(static_cast<int32_t>(frames), out->m_buffers.data(), static_cast<int32_t>(out->m_ports.size()));
    else
        for (float* b : out->m_buffers)
            std::memset(b, 0, frames * sizeof(float));
    return 0;
}

bool ZeJackOutput::RegisterOutputs(int32_t count, ProcessCallback callback)
{
    if (!m_client)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string name = "out_" + std::to_string(i + 1);
        jack_port_t* port =
            jack_port_register(Client(m_client), name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!port)
            return false;
        m_ports.push_back(port);
    }
    // Sized after the last port is added, so that Process has one slot per port. This and the
    // callback are set before JACK learns of Process, and JACK accepts a process callback only
    // while the client is inactive.
    m_buffers.assign(m_ports.size(), nullptr);
    m_callback = std::move(callback);
    return jack_set_process_callback(Client(m_client), &ZeJackOutput::Process, this) == 0;
}

std::string ZeJackOutput::GetPortName(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_ports.size()))
        return {};
    return jack_port_name(static_cast<jack_port_t*>(m_ports[static_cast<size_t>(index)]));
}

bool ZeJackOutput::Activate()
{
    if (!m_client)
        return false;
    if (!m_active)
    {
        if (jack_activate(Client(m_client)) != 0)
            return false;
        m_active = true;
        // Connecting has to follow activation, as JACK refuses connections for an inactive client.
        // With two outputs and eight playback ports, the first two are paired and the other six
        // left alone. A failed connection does not fail the call.
        const std::vector<std::string> playback = GetPlaybackPorts();
        for (size_t i = 0; i < m_ports.size() && i < playback.size(); ++i)
            jack_connect(Client(m_client), jack_port_name(static_cast<jack_port_t*>(m_ports[i])), playback[i].c_str());
    }
    return true;
}

bool ZeJackOutput::Deactivate()
{
    if (!m_client || !m_active)
        return true;
    // Cleared whatever JACK answers, so a later Activate activates again and renews the
    // connections that deactivation removed.
    m_active = false;
    return jack_deactivate(Client(m_client)) == 0;
}

void ZeJackOutput::Close() noexcept
{
    if (!m_client)
        return;
    // Closing deactivates first: JACK's thread is gone when the call returns.
    jack_client_close(Client(m_client));
    // Process reads the ports, buffers and callback, so they are released only after the client is
    // closed.
    m_client = nullptr;
    m_ports.clear();
    m_buffers.clear();
    m_callback = nullptr;
    m_active = false;
}
