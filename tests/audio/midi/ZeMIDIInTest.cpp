// Tests of the MIDI input: messages from an input thread reach the processor, active sensing and clock
// are dropped, and the sequencer's ports are listed and opened where the system has a sequencer.
#include "audio/midi/ZeMIDIIn.h"

#include "audio/midi/ZeMIDIProcessor.h"
#include "core/threads/ZeLock.h"
#include "platform/ZeMidiInput.h"
#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/audio/ZeJackTestServer.h"
#include "tests/support/ZeTestSupport.h"

#include <alsa/asoundlib.h>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Turns the callbacks it gets into short text lines that a test can compare. The input thread
// writes through Add while the test thread waits in WaitFor or copies through Log, so all three
// take the same mutex.
class Collector : public ZeMIDIProcessor
{
public:
    void ProcessNote(const ZeMIDINoteEvent& e) override
    {
        Add((e.kind ? "on " : "off ") + std::to_string(e.channel) + ":" + std::to_string(e.note));
    }
    bool ProcessMIDIController(uint32_t, double, uint8_t ch, uint8_t cc, double) override
    {
        Add("cc " + std::to_string(ch) + ":" + std::to_string(cc));
        return false;
    }
    void ProcessPitchBend(uint32_t, double, uint8_t ch, double) override { Add("bend " + std::to_string(ch)); }

    // Returns true as soon as at least count lines are logged, including lines that came before
    // the call, because the predicate is checked before sleeping. The 30 second limit turns a lost
    // message into a failed test instead of a hang.
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return log.size() >= count; });
    }
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return log;
    }

    std::vector<std::string> log;
    // The thread that made the latest Add.
    std::thread::id thread;

private:
    void Add(const std::string& s)
    {
        {
            // The inner scope gives the mutex back before notify_all, so a woken waiter doesn't
            // block on it at once.
            std::lock_guard<std::mutex> lock(m_mutex);
            log.push_back(s);
            thread = std::this_thread::get_id();
        }
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

bool HaveSequencer()
{
    // Asks for both read and write access, so a device that exists but may not be opened counts as
    // absent.
    return access("/dev/snd/seq", R_OK | W_OK) == 0;
}
} // namespace

TEST(ZeMIDIInTest, MessagesArriveOnTheInputThread)
{
    // Declared before the collector that points to it, so it is destroyed after it.
    ZeCriticalSectionLock lock;
    Collector c;
    c.SetLock(&lock);
    ZeMidiLoopback loopback;
    {
        ZeMIDIIn in(loopback, &c);
        // The low half of the status byte is the channel: 0xB3 with data 7 is controller 7 on
        // channel 3, logged as "cc 3:7".
        loopback.Send(0x90, 60, 100);
        loopback.Send(0xFE, 0, 0); // active sensing
        loopback.Send(0xF8, 0, 0); // clock
        loopback.Send(0xB3, 7, 64);
        loopback.Send(0xE1, 0, 64);
        loopback.Send(0xF0, 1, 2); // other system messages are taken and ignored
        loopback.Send(0x80, 60, 0);
        // The log is compared right after this with no further wait, so the test relies on Drain
        // to let the queued messages through first.
        loopback.Drain();
        EXPECT_EQ(c.Log(), (std::vector<std::string>{"on 0:60", "cc 3:7", "bend 1", "off 0:60"}));
        EXPECT_NE(c.thread, std::this_thread::get_id());
    }
    // The input's thread ended with the object: nothing more arrives.
    loopback.Send(0x90, 61, 100);
    EXPECT_EQ(c.Log().size(), 4u);
}

TEST(ZeMIDIInTest, AProcessorThatFailsDoesNotStopTheInput)
{
    class Failing : public Collector
    {
    public:
        bool ProcessMIDIController(uint32_t, double, uint8_t, uint8_t, double) override
        {
            // Throws before anything is added, so the controller message leaves no line in the
            // log.
            throw ZeException(ZeString(), ZeString("failed"));
        }
    };
    Failing c;
    ZeMidiLoopback loopback;
    ZeMIDIIn in(loopback, &c);
    // The failing message goes first: the note after it can only arrive if the input survived the
    // exception.
    loopback.Send(0xB0, 1, 1);
    loopback.Send(0x90, 60, 1);
    ASSERT_TRUE(c.WaitFor(1));
    EXPECT_EQ(c.Log(), (std::vector<std::string>{"on 0:60"}));
}

TEST(ZeMIDIInTest, SequencerPorts)
{
    // libjack takes its server name from this variable, so a name no server uses keeps JACK out of
    // the device list.
    ZeTestEnvironment noJack("JACK_DEFAULT_SERVER", "ze_test_no_such_server");
    ZeMIDIIn::ReleaseDeviceList();
    ZeMIDIIn::EnumerateDevices();
    Collector c;
    ExpectZeFailure([&] { ZeMIDIIn in(ZeString("No such keyboard"), &c); }, "MIDI input device not found.", 0);
    if (!HaveSequencer())
    {
        EXPECT_EQ(ZeMIDIIn::GetDeviceList().Count(), 0);
        ExpectZeFailure([&] { ZeMIDIIn in(ZeString(), &c); }, "Error creating MIDI input device.", 0);
        GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq)";
    }
    // A client of the test's own with a readable port plays the keyboard.
    snd_seq_t* seq = nullptr;
    ASSERT_GE(snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
    snd_seq_set_client_name(seq, "ZeTestKeys");
    // SUBS_READ lets another client subscribe to the port; READ alone would not let the input
    // connect to it.
    const int port = snd_seq_create_simple_port(seq, "keys", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    ASSERT_GE(port, 0);
    // The port was created after the first enumeration, so the list has to be built again to show
    // it.
    ZeMIDIIn::ReleaseDeviceList();
    ZeMIDIIn::EnumerateDevices();
    bool listed = false;
    for (const ZeString& name : ZeMIDIIn::GetDeviceList())
        listed = listed || name.ToUTF8() == "ZeTestKeys: keys";
    ASSERT_TRUE(listed);
    {
        // The case differs from the listed "ZeTestKeys: keys" on purpose: names match without
        // regard to case.
        ZeMIDIIn in(ZeString("zetestkeys: KEYS"), &c);
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_source(&ev, port);
        // Addressed to the port's subscribers, so the event arrives only if the input really
        // subscribed. Direct delivery skips the queue, and output_direct needs no drain call.
        snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        snd_seq_ev_set_noteon(&ev, 2, 64, 90);
        snd_seq_event_output_direct(seq, &ev);
        ASSERT_TRUE(c.WaitFor(1));
        EXPECT_EQ(c.Log()[0], "on 2:64");
    }
    snd_seq_close(seq);
    ZeMIDIIn::ReleaseDeviceList();
}

namespace
{
/// A JACK client with a MIDI output port that sends what the test queues, one message per cycle.
class Keyboard
{
public:
    Keyboard()
    {
        m_client = jack_client_open("ze_keyboard", JackNoStartServer, nullptr);
        if (!m_client)
            return;
        // The port and the callback must be in place before jack_activate, since Process uses
        // m_port unchecked from its first cycle.
        m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_client, &Keyboard::Process, this);
        jack_activate(m_client);
    }
    ~Keyboard()
    {
        if (m_client)
            jack_client_close(m_client);
    }
    bool Connect(const std::string& to) { return jack_connect(m_client, jack_port_name(m_port), to.c_str()) == 0; }
    void Send(std::vector<uint8_t> message)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(message));
    }

private:
    static int Process(jack_nframes_t frames, void* self)
    {
        auto* k = static_cast<Keyboard*>(self);
        // The buffer is fetched anew and cleared in each cycle, also when nothing is sent, so that
        // no stale events go out.
        void* buffer = jack_port_get_buffer(k->m_port, frames);
        jack_midi_clear_buffer(buffer);
        // jack_connect returns before the server's graph carries the connection; a message written
        // in a cycle before that reaches nobody, so the queue waits until the port is connected.
        if (jack_port_connected(k->m_port) <= 0)
            return 0;
        // Runs on JACK's realtime thread, which must not wait for Send. If the mutex is busy, the
        // message stays queued for a later cycle.
        std::unique_lock<std::mutex> lock(k->m_mutex, std::try_to_lock);
        if (lock.owns_lock() && !k->m_queue.empty())
        {
            const std::vector<uint8_t> m = k->m_queue.front();
            k->m_queue.erase(k->m_queue.begin());
            jack_midi_event_write(buffer, 0, m.data(), m.size());
        }
        return 0;
    }
    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::mutex m_mutex;
    std::vector<std::vector<uint8_t>> m_queue;
};
} // namespace

TEST(ZeMIDIInTest, JackMidiInput)
{
    // Declared first, so the server outlives the input and the keyboard, which are its clients.
    ZeJackTestServer server;
    if (!server.ready)
        GTEST_SKIP() << "jackd could not be started";
    ZeMIDIIn::ReleaseDeviceList();
    ZeMIDIIn::EnumerateDevices();
    ASSERT_GE(ZeMIDIIn::GetDeviceList().Count(), 1);
    EXPECT_EQ(ZeMIDIIn::GetDeviceList()[ZeMIDIIn::GetDeviceList().Count() - 1].ToUTF8(), "JACK MIDI");
    ZeCriticalSectionLock lock;
    Collector c;
    c.SetLock(&lock);
    {
        ZeMIDIIn in(ZeString("jack midi"), &c);
        Keyboard keyboard;
        ASSERT_TRUE(keyboard.Connect(in.GetJackPortName().ToUTF8()));
        keyboard.Send({0x92, 64, 90});
        keyboard.Send({0xFE});
        keyboard.Send({0xC1, 5});
        keyboard.Send({0xB1, 10, 64});
        keyboard.Send({0x82, 64, 0});
        // Five messages give three lines: active sensing is dropped, and the collector logs
        // nothing for the program change 0xC1.
        ASSERT_TRUE(c.WaitFor(3));
        EXPECT_EQ(c.Log(), (std::vector<std::string>{"on 2:64", "cc 1:10", "off 2:64"}));
    }
    ZeMIDIIn::ReleaseDeviceList();
}
