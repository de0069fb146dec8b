// ZeMidiLoopback and ZeAlsaSeqInput.
#include "platform/ZeMidiInput.h"

#include "platform/ZeCrashGuard.h"

#include <alsa/asoundlib.h>
#include <cstring>
#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <poll.h>
#include <unistd.h>

// ---- loopback ------------------------------------------------------------------------------------

bool ZeMidiLoopback::Start(Callback callback)
{
    // Ends any earlier run first. Assigning to a std::thread that is still joinable would
    // terminate the program, and the old thread could still be reading m_callback while it is
    // replaced.
    Stop();
    m_callback = std::move(callback);
    // Stop leaves the flag set even when no thread was running, so without this reset Run would
    // leave its loop at once.
    m_stop = false;
    m_thread = std::thread(
        [this]
        {
            ZeCrashGuard::PrepareThread();
            Run();
        });
    return true;
}

void ZeMidiLoopback::Stop() noexcept
{
    {
        // The flag changes under the mutex so that a waiter cannot test it, miss the notification
        // and then sleep for good. The lock must be released before the join, because Run needs it
        // to finish.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ZeMidiLoopback::Send(uint8_t status, uint8_t data1, uint8_t data2)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With no thread running the message stays queued, and the next Start delivers it.
        m_queue.push_back({status, data1, data2});
    }
    m_changed.notify_all();
}

void ZeMidiLoopback::Drain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue is not enough: Run pops a message before calling the callback, and m_busy
    // covers that gap. Called from inside the callback, this would wait on its own m_busy until a
    // stop.
    m_changed.wait(lock, [this] { return m_stop || (m_queue.empty() && !m_busy); });
}

void ZeMidiLoopback::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // Stop wins over waiting messages: with three queued, the one being delivered finishes and
        // the others are dropped below.
        if (m_stop)
            break;
        const std::array<uint8_t, 3> message = m_queue.front();
        m_queue.pop_front();
        m_busy = true;
        // The callback runs without the lock, so Send does not block behind it and the callback
        // may itself call Send.
        lock.unlock();
        m_callback(message.data());
        lock.lock();
        m_busy = false;
        // Wakes Drain, which shares this condition variable with Run; hence notify_all rather than
        // notify_one throughout.
        m_changed.notify_all();
    }
    m_queue.clear();
    m_changed.notify_all();
}

// ---- ALSA sequencer ------------------------------------------------------------------------------

namespace
{
snd_seq_t* Seq(void* s)
{
    return static_cast<snd_seq_t*>(s);
}

struct PortAddress
{
    int client;
    int port;
    std::string name;
};

std::vector<PortAddress> ReadablePorts(snd_seq_t* seq)
{
    std::vector<PortAddress> ports;
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    // These macros allocate on this function's stack, so neither structure is freed, and neither
    // may outlive the call.
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    const int self = snd_seq_client_id(seq);
    // The query looks for the next id above the stored one, so -1 starts before client 0. The port
    // query below is primed the same way for each client.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0)
    {
        const int id = snd_seq_client_info_get_client(client);
        if (id == self || id == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0)
        {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            // Both bits are required: one allows reading from the port, the other allows
            // subscribing to it, which Open does.
            const unsigned need = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            if ((caps & need) != need || (snd_seq_port_info_get_type(port) & SND_SEQ_PORT_TYPE_MIDI_GENERIC) == 0)
                continue;
            // The order of this vector is what gives Open's index its meaning, so ListPorts and
            // Open must both build on this function.
            ports.push_back(
                {id, snd_seq_port_info_get_port(port),
                 std::string(snd_seq_client_info_get_name(client)) + ": " + snd_seq_port_info_get_name(port)});
        }
    }
    return ports;
}
} // namespace

bool ZeAlsaSeqInput::Available()
{
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        return false;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, 0) < 0)
        return false;
    snd_seq_close(seq);
    return true;
}

std::vector<std::string> ZeAlsaSeqInput::ListPorts()
{
    std::vector<std::string> names;
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        return names;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, 0) < 0)
        return names;
    for (const PortAddress& p : ReadablePorts(seq))
        names.push_back(p.name);
    snd_seq_close(seq);
    return names;
}

bool ZeAlsaSeqInput::Open(int32_t index)
{
    Stop();
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        return false;
    snd_seq_t* seq = nullptr;
    // Non-blocking mode lets the inner loop of Run end when no event is left; a blocking read
    // there would keep the thread from seeing the wake pipe.
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
        return false;
    // Stored before the remaining steps, so that Close can release the handle on each failure
    // path.
    m_seq = seq;
    snd_seq_set_client_name(seq, "ZeMIDIIn");
    // The ports are read afresh, so an index from an earlier ListPorts names the same port only
    // while the set of ports is unchanged.
    const std::vector<PortAddress> ports = ReadablePorts(seq);
    if (index < 0 || index >= static_cast<int32_t>(ports.size()))
    {
        Close();
        return false;
    }
    m_port = snd_seq_create_simple_port(seq, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (m_port < 0 || snd_seq_connect_from(seq, m_port, ports[static_cast<size_t>(index)].client,
                                           ports[static_cast<size_t>(index)].port) < 0)
    {
        Close();
        return false;
    }
    return true;
}

bool ZeAlsaSeqInput::Start(Callback callback)
{
    // Needs a successful Open, and refuses a second Start while running. Stop also closes the
    // sequencer, so a restart needs Open again.
    if (!m_seq || m_thread.joinable())
        return false;
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        return false;
    m_callback = std::move(callback);
    m_thread = std::thread(
        [this]
        {
            ZeCrashGuard::PrepareThread();
            Run();
        });
    return true;
}

void ZeAlsaSeqInput::Run()
{
    snd_seq_t* seq = Seq(m_seq);
    snd_midi_event_t* decoder = nullptr;
    if (snd_midi_event_new(32, &decoder) < 0)
        return;
    snd_midi_event_no_status(decoder, 1); // every message carries its own status byte
    const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
    // One slot more than ALSA asks for: with count 1, fds[0] is the sequencer and fds[1] the read
    // end of the wake pipe.
    std::vector<pollfd> fds(static_cast<size_t>(count) + 1);
    snd_seq_poll_descriptors(seq, fds.data(), static_cast<unsigned>(count), POLLIN);
    fds[static_cast<size_t>(count)] = {m_wake[0], POLLIN, 0};
    for (;;)
    {
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (fds[static_cast<size_t>(count)].revents & POLLIN)
            break;
        snd_seq_event_t* event = nullptr;
        // Empties the input before polling again, since one wake-up can stand for several events.
        while (snd_seq_event_input(seq, &event) >= 0 && event)
        {
            if (event->type == SND_SEQ_EVENT_SYSEX)
                continue;
            uint8_t bytes[32] = {};
            const long n = snd_midi_event_decode(decoder, bytes, sizeof bytes, event);
            // Events with no short MIDI form are dropped. A note-on decodes to 3 bytes; a program
            // change such as C0 05 gives n = 2, and the zeroed buffer supplies the third byte.
            if (n > 0 && n <= 3 && (bytes[0] & 0x80))
                m_callback(bytes);
        }
    }
    snd_midi_event_free(decoder);
}

void ZeAlsaSeqInput::Stop() noexcept
{
    if (m_thread.joinable())
    {
        const char wake = 1;
        // Wakes the poll in Run, which has no timeout. The pipe and the sequencer are closed only
        // after the join, because the thread uses both.
        [[maybe_unused]] const ssize_t n = write(m_wake[1], &wake, 1);
        m_thread.join();
    }
    for (int& fd : m_wake)
        if (fd >= 0)
        {
            close(fd);
            fd = -1;
        }
    Close();
}

void ZeAlsaSeqInput::Close() noexcept
{
    if (m_seq)
    {
        snd_seq_close(Seq(m_seq));
        m_seq = nullptr;
    }
    m_port = -1;
}

// ---- JACK MIDI -----------------------------------------------------------------------------------

namespace
{
void QuietJack(const char*)
{
}
} // namespace

bool ZeJackMidiInput::Open(const std::string& clientName)
{
    Stop();
    // These handlers apply to the whole process, not to one client, and silence the library's
    // messages when no server is running.
    jack_set_error_function(QuietJack);
    jack_set_info_function(QuietJack);
    jack_status_t status{};
    jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!client)
        return false;
    m_client = client;
    // JACK's process thread starts with its own stack for the crash report.
    jack_set_thread_init_callback(
        client, [](void*) { ZeCrashGuard::PrepareThread(); }, nullptr);
    m_port = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!m_port)
    {
        Stop();
        return false;
    }
    return true;
}

int ZeJackMidiInput::Process(uint32_t frames, void* self)
{
    auto* in = static_cast<ZeJackMidiInput*>(self);
    void* buffer = jack_port_get_buffer(static_cast<jack_port_t*>(in->m_port), frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event;
        // Accepts 1 to 3 bytes that begin with a status byte. A lone F8 arrives as F8 00 00;
        // longer events are skipped.
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size < 1 || event.size > 3 ||
            (event.buffer[0] & 0x80) == 0)
            continue;
        uint8_t message[3] = {};
        std::memcpy(message, event.buffer, event.size);
        in->m_callback(message);
    }
    return 0;
}

bool ZeJackMidiInput::Start(Callback callback)
{
    if (!m_client)
        return false;
    jack_client_t* client = static_cast<jack_client_t*>(m_client);
    // Set before activation, because Process may run on JACK's thread as soon as jack_activate is
    // called.
    m_callback = std::move(callback);
    if (jack_set_process_callback(client, &ZeJackMidiInput::Process, this) != 0 || jack_activate(client) != 0)
        return false;
    // Directions are seen from JACK: a hardware MIDI input appears as a physical output port. Null
    // means none was found, and Start still succeeds.
    const char** sources =
        jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsPhysical | JackPortIsOutput);
    if (sources)
    {
        // Connecting requires an active client, so this follows jack_activate. The array ends with
        // a null pointer, and a failed connection is passed over.
        for (const char** s = sources; *s; ++s)
            jack_connect(client, *s, jack_port_name(static_cast<jack_port_t*>(m_port)));
        jack_free(sources);
    }
    return true;
}

void ZeJackMidiInput::Stop() noexcept
{
    if (!m_client)
        return;
    // Closing deactivates first: no callback runs after it returns.
    jack_client_close(static_cast<jack_client_t*>(m_client));
    m_client = nullptr;
    m_port = nullptr;
}

std::string ZeJackMidiInput::GetPortName() const
{
    return m_port ? jack_port_name(static_cast<jack_port_t*>(m_port)) : std::string();
}
