// ZeMIDIIn: a MIDI input port that feeds a ZeMIDIProcessor from the input's own thread.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

class ZeMIDIProcessor;
class ZeMidiInputSource;
class ZeAlsaSeqInput;
class ZeJackMidiInput;

/// Records from construction to destruction: every short message of the input except active sensing and
/// timing clock is decoded into the processor (not owned) on the input's thread, so the processor's owner
/// attaches a lock when other threads use it too. System-exclusive data is not read. The device list holds
/// the readable ports of the ALSA sequencer as "client: port", then "JACK MIDI" while a JACK server runs
/// (an input port of our own on that server, fed on JACK's thread); without either it is empty.
/// Construction fails with "MIDI input device not found.", "Error creating MIDI input device." or
/// "Error starting MIDI input device." and leaves nothing open.
class ZeMIDIIn
{
public:
    /// Opens the port of that name (compared without regard to case); an empty name opens the first.
    ZeMIDIIn(const ZeString& deviceName, ZeMIDIProcessor* processor);
    /// Reads from a source of the caller's (which must outlive this object), such as a loopback.
    ZeMIDIIn(ZeMidiInputSource& source, ZeMIDIProcessor* processor);
    ~ZeMIDIIn();
    ZeMIDIIn(const ZeMIDIIn&) = delete;
    ZeMIDIIn& operator=(const ZeMIDIIn&) = delete;

    /// Fills the device list (appending to what it holds).
    static void EnumerateDevices();
    static void ReleaseDeviceList() noexcept;
    static ZeArray<ZeString>& GetDeviceList() noexcept;

    /// The JACK name of the input port when the input is "JACK MIDI", else empty.
    ZeString GetJackPortName() const;
    /// One message from the input's thread.
    void Callback(const uint8_t message[3]) noexcept;

private:
    void StartSource();

    ZeMIDIProcessor* m_processor;
    std::unique_ptr<ZeAlsaSeqInput> m_sequencer;
    std::unique_ptr<ZeJackMidiInput> m_jack;
    ZeMidiInputSource* m_source = nullptr;
};
