// ZeMidiInputSource: where short MIDI messages come from (the ALSA sequencer, or a loopback of our own),
// each delivered on the source's own thread.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// A MIDI input that calls its callback on a thread of its own with each short message (status and up to
/// two data bytes, padded with zeros). System-exclusive data is not delivered. Start and Stop belong to
/// the owner's thread; Stop joins the thread, so no callback runs after it.
class ZeMidiInputSource
{
public:
    using Callback = std::function<void(const uint8_t message[3])>;

    virtual ~ZeMidiInputSource() = default;
    virtual bool Start(Callback callback) = 0;
    virtual void Stop() noexcept = 0;
};

/// A MIDI input fed by the program itself: Send queues raw messages from any thread, and the source's
/// thread delivers them in order, as a device's input thread would.
class ZeMidiLoopback final : public ZeMidiInputSource
{
public:
    ZeMidiLoopback() = default;
    ~ZeMidiLoopback() override { Stop(); }
    ZeMidiLoopback(const ZeMidiLoopback&) = delete;
    ZeMidiLoopback& operator=(const ZeMidiLoopback&) = delete;

    bool Start(Callback callback) override;
    void Stop() noexcept override;
    void Send(uint8_t status, uint8_t data1, uint8_t data2);
    /// Waits until every message sent so far has been delivered (or the source stopped).
    void Drain();
    /// The id of the delivering thread while it runs.
    std::thread::id GetThreadId() const noexcept { return m_thread.get_id(); }

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::array<uint8_t, 3>> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    Callback m_callback;
    std::thread m_thread;
};

/// A readable port of the ALSA sequencer, subscribed by a client of our own. Works only where the
/// sequencer device (/dev/snd/seq) exists.
class ZeAlsaSeqInput final : public ZeMidiInputSource
{
public:
    ZeAlsaSeqInput() = default;
    ~ZeAlsaSeqInput() override { Stop(); }
    ZeAlsaSeqInput(const ZeAlsaSeqInput&) = delete;
    ZeAlsaSeqInput& operator=(const ZeAlsaSeqInput&) = delete;

    /// True when the sequencer can be opened.
    static bool Available();
    /// "client name: port name" of every readable, subscribable port (our own clients excepted).
    static std::vector<std::string> ListPorts();

    /// Connects to the index-th port of ListPorts.
    bool Open(int32_t index);
    bool Start(Callback callback) override;
    void Stop() noexcept override;

private:
    void Run();
    void Close() noexcept;

    void* m_seq = nullptr;
    int m_port = -1;
    int m_wake[2] = {-1, -1};
    Callback m_callback;
    std::thread m_thread;
};

/// A MIDI input port of a JACK client of our own, connected to the server's physical MIDI capture
/// ports. Messages arrive on JACK's process thread. Works only while a JACK server runs (the one named
/// by JACK_DEFAULT_SERVER); never starts a server.
class ZeJackMidiInput final : public ZeMidiInputSource
{
public:
    ZeJackMidiInput() = default;
    ~ZeJackMidiInput() override { Stop(); }
    ZeJackMidiInput(const ZeJackMidiInput&) = delete;
    ZeJackMidiInput& operator=(const ZeJackMidiInput&) = delete;

    bool Open(const std::string& clientName);
    bool Start(Callback callback) override;
    void Stop() noexcept override;
    /// The full JACK name of the input port ("client:midi_in").
    std::string GetPortName() const;

private:
    static int Process(uint32_t frames, void* self);

    void* m_client = nullptr;
    void* m_port = nullptr;
    Callback m_callback;
};
