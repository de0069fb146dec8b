// ZeMIDIProcessor: decodes raw MIDI messages into the operations of ZeMIDIProcessorBase; the MIDI reset
// trigger.
#pragma once

#include "audio/midi/ZeMIDIProcessorBase.h"

class ZeControl;
struct ZeStoreContext;

/// Turns raw three-byte MIDI messages into note events with a beat position, normalised controller
/// values (14-bit controller pairs too), registered-parameter sequences and bank selects. Its owner
/// sets tempo, position and sample rate before each block. Values: velocity v / 127, controllers
/// max(v - 1, 0) / 126, 14-bit pairs max(v - 1, 0) / 16382, aftertouch max(v - 1, 0) / 127, pitch
/// bend (v - 8192) / 8192. Thread and lock as ZeMIDIProcessorBase.
class ZeMIDIProcessor : public ZeMIDIProcessorBase
{
public:
    ZeMIDIProcessor();

    /// Decodes one message. True when the event was taken (notes, aftertouch, channel pressure, pitch
    /// bend, registered-parameter bytes), ProcessMIDIController's result for other controllers, false
    /// for program changes, system messages, data bytes in the status position, and when this
    /// processor is disabled or does not accept the channel.
    bool ProcessMIDIEvent(uint32_t offset, const ZeMIDIMessage& message);
    /// The same for the three bytes of a message.
    bool ProcessMIDIBytes(uint32_t offset, uint8_t status, uint8_t data1, uint8_t data2);

    double GetTempo() const noexcept { return m_tempo; }
    void SetTempo(double tempo) noexcept { m_tempo = tempo; }
    /// The beat position of sample offset 0 of the current block.
    double GetPosition() const noexcept { return m_position; }
    void SetPosition(double position) noexcept { m_position = position; }
    double GetBarStart() const noexcept { return m_barStart; }
    void SetBarStart(double barStart) noexcept { m_barStart = barStart; }
    double GetSampleRate() const noexcept { return m_sampleRate; }
    void SetSampleRate(double rate) noexcept { m_sampleRate = rate; }

protected:
    uint8_t m_flags = 0;
    double m_tempo = 120.0;
    double m_position = 0.0;
    double m_barStart = 0.0;
    int32_t m_transportState = -1;
    int32_t m_timeSignatureNumerator = 4;
    int32_t m_timeSignatureDenominator = 4;
    double m_loopStart = -1.0;
    double m_loopEnd = -1.0;
    double m_sampleRate = 48000.0;

    void ProcessDeferredMessage(uint32_t offset, const ZeMIDIMessage& message) override;

private:
    bool DecodeController(uint32_t offset, double time, uint8_t channel, uint8_t controller, uint8_t data);
};

/// A listener that tells its owner (a modulator) to restart its oscillator when a matching note
/// arrives. The owner implements OnTrigger and reads "Phase" and the single-shot settings. The settings
/// are written from the GUI thread only.
class ZeMIDIResetTrigger : public ZeMIDIProcessorBase
{
public:
    ZeMIDIResetTrigger();

    void ProcessNote(const ZeMIDINoteEvent& event) override;
    /// Called when a note meets every condition of the settings.
    virtual void OnTrigger() = 0;

    /// Loads or saves the settings on the element of the context: saving writes only the keys whose
    /// value differs from the default; loading gives every absent key its default.
    void Store(ZeStoreContext& context);
    /// 1.0 with "SingleShotReset", else 1 - 1/8192: where a single-shot cycle stops.
    double GetSingleShotEndPhase() const noexcept;
    /// The trigger's settings panel ("MIDIResetEditor") as a child of the parent, editing this
    /// trigger; null when no panel maker is installed (the panel belongs to the controls above this
    /// library, which install it) or the panel cannot be made.
    ZeControl* CreateEditor(ZeControl* parent, bool usePluginRoot);
    /// The panel maker CreateEditor calls.
    static ZeControl* (*s_createEditor)(ZeControl* parent, bool usePluginRoot, ZeMIDIResetTrigger& trigger);

    bool noteOn = true;           ///< "NoteOn"
    bool noteOnOnlyFirst = false; ///< "NoteOnOnlyFirst"
    bool noteOff = false;         ///< "NoteOff"
    bool noteOffOnlyLast = false; ///< "NoteOffOnlyLast"
    double minVelocity = 0.0;     ///< "MinVelocity"
    double maxVelocity = 1.0;     ///< "MaxVelocity"
    int32_t minNote = 0;          ///< "MinNote"
    int32_t maxNote = 127;        ///< "MaxNote"
    int32_t channel = 0;          ///< "Channel": 0 any, 1 to 16 that channel only
    double phase = 0.0;           ///< "Phase"
    bool enabled = false;         ///< "Enabled"
    bool singleShot = false;      ///< "SingleShot"
    bool singleShotReset = true;  ///< "SingleShotReset"
    /// Set by an owner whose oscillator can run single shots; without it the settings panel makes
    /// no single-shot switches. Not stored.
    bool singleShotOffered = true;
};
