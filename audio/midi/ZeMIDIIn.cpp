// ZeMIDIIn on the ALSA sequencer or any input source of the platform layer.
#include "audio/midi/ZeMIDIIn.h"

#include "audio/midi/ZeMIDIProcessor.h"
#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeException.h"
#include "platform/ZeMidiInput.h"
#include "platform/ZeSoundOutput.h"

namespace
{
// Connects one MIDI input, picked from a shared device list or handed in by the caller, to a
// processor. Both constructors end in StartSource, which registers Callback; messages then arrive
// on the input's thread until the destructor stops the source. A device opens by name only if the
// list holds it, so EnumerateDevices has to run beforehand.
ZeArray<ZeString> g_midiDevices;
const char kJackMidiName[] = "JACK MIDI";
} // namespace

ZeMIDIIn::ZeMIDIIn(const ZeString& deviceName, ZeMIDIProcessor* processor)
    : m_processor(processor)
{
    // An empty name keeps index 0, the first entry of the list. If the list is empty too, the
    // lookups below are passed over and the sequencer is asked for port 0.
    int32_t index = 0;
    if (!deviceName.IsEmpty())
    {
        index = -1;
        for (int32_t i = 0; i < g_midiDevices.Count(); ++i)
            if (g_midiDevices[i].EqualsNoCase(deviceName))
            {
                index = i;
                break;
            }
        if (index < 0)
            throw ZeException(ZeString(), ZeString("MIDI input device not found."));
    }
    if (index < g_midiDevices.Count() && g_midiDevices[index].EqualsNoCase(ZeString(kJackMidiName)))
    {
        m_jack = std::make_unique<ZeJackMidiInput>();
        if (!m_jack->Open("ZeVellumar MIDI"))
            throw ZeException(ZeString(), ZeString("Error creating MIDI input device."));
        m_source = m_jack.get();
        StartSource();
        return;
    }
    // The list was made earlier: the port is looked up again by its name, in case ports came or went.
    if (index < g_midiDevices.Count())
    {
        const std::vector<std::string> ports = ZeAlsaSeqInput::ListPorts();
        const std::string wanted = g_midiDevices[index].ToUTF8();
        // Entry 2 of the old list may be port 1 by now. The match is exact, because the wanted
        // name comes from the list and not from the caller's spelling.
        for (size_t i = 0; i < ports.size(); ++i)
            if (ports[i] == wanted)
            {
                index = static_cast<int32_t>(i);
                break;
            }
    }
    m_sequencer = std::make_unique<ZeAlsaSeqInput>();
    if (!m_sequencer->Open(index))
        throw ZeException(ZeString(), ZeString("Error creating MIDI input device."));
    m_source = m_sequencer.get();
    StartSource();
}

ZeMIDIIn::ZeMIDIIn(ZeMidiInputSource& source, ZeMIDIProcessor* processor)
    : m_processor(processor)
    , m_source(&source)
{
    StartSource();
}

void ZeMIDIIn::StartSource()
{
    // The callback holds this object's address, so the source must be stopped before the object
    // goes.
    if (!m_source->Start([this](const uint8_t message[3]) { Callback(message); }))
    {
        // A constructor that throws runs no destructor, so the source is stopped here, before the
        // objects that may own it are released.
        m_source->Stop();
        m_source = nullptr;
        m_sequencer.reset();
        m_jack.reset();
        throw ZeException(ZeString(), ZeString("Error starting MIDI input device."));
    }
}

ZeMIDIIn::~ZeMIDIIn()
{
    // The input's thread ends here, before the object it calls goes.
    if (m_source)
        m_source->Stop();
}

void ZeMIDIIn::Callback(const uint8_t message[3]) noexcept
{
    if (message[0] == kMidiActiveSensing || message[0] == kMidiTimingClock || !m_processor)
        return;
    ZeMIDIMessage m;
    m.status = message[0];
    m.data1 = message[1];
    m.data2 = message[2];
    try
    {
        m_processor->ProcessMIDIEvent(0, m);
    }
    catch (...)
    {
        // The input's thread has no caller to report to; the message is lost, the input goes on.
    }
}

void ZeMIDIIn::EnumerateDevices()
{
    // Names are appended, so a second call without ReleaseDeviceList lists each port that is still
    // there twice.
    for (const std::string& name : ZeAlsaSeqInput::ListPorts())
        g_midiDevices.Add(ZeString::FromUTF8(name));
    if (ZeJackOutput::ServerAnswers())
        g_midiDevices.Add(ZeString(kJackMidiName));
}

ZeString ZeMIDIIn::GetJackPortName() const
{
    return m_jack ? ZeString::FromUTF8(m_jack->GetPortName()) : ZeString();
}

void ZeMIDIIn::ReleaseDeviceList() noexcept
{
    g_midiDevices.Free();
}

ZeArray<ZeString>& ZeMIDIIn::GetDeviceList() noexcept
{
    return g_midiDevices;
}
