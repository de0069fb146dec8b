// The percussion generator: the triggering panel, voices from a pool made at set-up, and the mix
// of the voices into the outputs.
#include "hosting/ZeAudioPluginPercussion.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "hosting/ZeHosting_Internal.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeParameterListReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Plays percussion notes as one-shot voices and mixes them into the outputs. Setup_Locked fills a
// fixed pool, and from then on a voice moves between the free and the active list without being
// created or destroyed, so set-up must come before the first note. MIDI notes reach StartNewVoice
// through ProcessNote, while trigger edges are only counted in OnTrigger and become voices at the
// start of the next ProcessBasicPlugin. That method renders each active voice into a shared mix
// buffer, adds it to the outputs and frees the voices that ended. An inactive instance starts no
// voices from notes; its voice states are passed in through StartVoice and RestartVoice.
constexpr int32_t kMixLength = 4096;
constexpr int32_t kMaxPointers = 64;

/// Whether the product takes no triggering panel: a name containing "ZeKestrin" (case ignored) or
/// the name "ZeRuvanto" (case kept, accented letters read as their base letters).
bool WithoutTriggering(const ZeString& product)
{
    const ZeString kestrin("ZeKestrin");
    // Each offset at which the nine letters still fit is tried: a name of 12 characters is
    // compared at offsets 0 to 3, and a shorter name than nine is not compared at all.
    for (int32_t i = 0; i + kestrin.Length() <= product.Length(); ++i)
        if (product.CompareNoCase(i, kestrin, 0, kestrin.Length()) == 0)
            return true;
    return product.CompareRange(0, ZeString("ZeRuvanto"), 0, 2147483647) == 0;
}
} // namespace

ZeAudioPluginPercussion::ZeAudioPluginPercussion()
{
    SetBusCounts(0, 1);
    m_noteInstrument = true;
    GetPluginSettings().agc = false;
    GetPluginSettings().limiter = false;
    m_offersAGC = false;
    m_offersLimiter = false;
    m_trigger.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnTrigger(); });
}

ZeAudioPluginPercussion::~ZeAudioPluginPercussion()
{
    ResetPlaybackState();
    ClearParameters();
}

void ZeCenterNoteParameter::Store(ZeStoreContext& context, bool force)
{
    // The base class loads first; the code below only replaces the value when the stored one has a
    // fraction.
    ZeValueParameter_Int::Store(context, force);
    if (context.IsSaving() || !HasFlag(ZeParameterFlag::Stored) || context.element == nullptr)
        return;
    // A preset tree (root flag) does not carry the value unless the parameter is always stored.
    if (context.element->GetRootFlag() != 0 && !HasFlag(ZeParameterFlag::AlwaysStored))
        return;
    // The integer read truncates "59.7"; the note played from it was the rounded one.
    if (const ZeVariant* stored = ZeParameterListReader::Find(context, *this, context.HasCompactNames()))
    {
        const double value = stored->ToDouble();
        // A stored 59.7 becomes 60 and 127.6 is held at 127. Whole numbers keep what the base
        // class loaded, and so do infinite or NaN values.
        if (std::isfinite(value) && value != std::floor(value))
            SetValue(static_cast<int32_t>(std::clamp(std::lrint(value), 0L, 127L)));
    }
}

void ZeAudioPluginPercussion::SetupProduct()
{
    ZeAudioPlugin::SetupProduct();
    // Returning here leaves m_triggeringSetUp false, and PitchRatio then answers 1.0 without
    // reading the pitch parameters.
    if (WithoutTriggering(GetName()))
        return;
    m_triggeringSetUp = true;
    m_triggering.Setup(this, ZeString("Triggering"), ZeString("Triggering"),
                       ZeString("<name>Triggering panel</name> contains settings controlling the way the notes are "
                                "triggered. It also lets you trigger notes via a parameter, which you can access "
                                "using a modulator for example."),
                       false);
    // An inactive instance gets the restart switch that RestartVoice reads; the others get the
    // trigger and its velocity, which ProcessBasicPlugin uses.
    if (m_inactiveInstance)
    {
        m_autoRestart.SetupSwitch(
            this, ZeString("Auto-restart"), ZeString("PercAutoRestart"),
            ZeString("<name>Auto-restart</name> switch makes the module restart the sound whenever a voice restart is "
                     "performed. This occurs in monophonic modes and controls how the module will behave when "
                     "multiple keys are pressed and similar situations."),
            false);
    }
    else
    {
        m_trigger.SetupSwitch(
            this, ZeString("Trigger"), ZeString("PercTrigger"),
            ZeString("<name>Trigger</name> button starts a new note and is an alternative to MIDI triggering."), false);
        m_triggerVelocity.SetupRange(
            this, ZeString("Trigger velocity"), ZeString("TriggerVelocity"),
            ZeString("<name>Trigger velocity</name> controls the velocity of the notes being triggered using the "
                     "trigger parameter. It has no effect when MIDI triggering is used."),
            0.0, 1.0, 1.0);
    }
    m_centerNote.SetupRange(this, ZeString("Center note"), ZeString("PercCenterNote"),
                            ZeString("<name>Center note</name> controls the MIDI note played with zero pitch shift."),
                            0.0, 127.0, 48.0);
    m_pitchShift.SetupRange(this, ZeString("Pitch shift"), ZeString("PercPitchShift"),
                            ZeString("<name>Pitch shift</name> controls the global pitch shift for this generator."),
                            -48.0, 48.0, 0.0);
    // Stored as "PercPitchShiftPerS" like its neighbours; "Per semitone" is only its short name.
    m_pitchShiftPerSemitone.SetupRange(
        this, ZeString("Pitch shift per semitone"), ZeString("PercPitchShiftPerS"),
        ZeString("<name>Pitch shift per semitone</name> controls the pitch shift dependent on the note being played. "
                 "The <reference>Center note</reference> isn't shifted at all. Then for ever semitone the pitch shift "
                 "is increased by this value. If this value is 0, then it won't matter which note will be played, "
                 "no pitch shift will be performed. For example, if the center note is C3, D3 is played and this "
                 "value is -0.5, then the sound is shifted 1 semitone down."),
        -2.0, 2.0, 0.0);
    m_pitchShiftPerSemitone.SetNames(ZeString("Pitch shift per semitone"), ZeString("Per semitone"));
}

std::unique_ptr<ZeVoiceState> ZeAudioPluginPercussion::NewVoiceState()
{
    std::unique_ptr<ZeVoiceState> state = CreateVoiceState();
    // The fallback gives each pool voice a state, though a plain one: the casts to
    // ZePercussionVoiceState then fail and the ratio is kept only in the voice itself.
    if (state == nullptr)
        state = std::make_unique<ZeVoiceState>(this);
    return state;
}

bool ZeAudioPluginPercussion::StartVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    // This has an effect in inactive instances only; for the pool's voices StartNewVoice has
    // already written the ratio.
    SetVoicePitch(voice, state);
    return true;
}

void ZeAudioPluginPercussion::Setup_Locked()
{
    ZeAudioPlugin::Setup_Locked();
    // The active voices go back to the free list first. The pool is not emptied, so the raw
    // pointers in both lists stay valid, and a repeated set-up finds it full and adds nothing.
    ResetPlaybackState();
    m_lastTrigger = false;
    // A trigger edge handed over before the set-up would have started a voice that the set-up ends.
    m_pendingTriggers.store(0);
    // The voices and their states are made here, so that notes on the audio thread only take one.
    while (static_cast<int32_t>(m_pool.size()) < kMaxVoices)
    {
        auto voice = std::make_unique<ZePercussionVoice>();
        voice->state = NewVoiceState();
        // m_pool owns the voice; the free and active lists hold plain pointers to it.
        m_free.push_back(voice.get());
        m_pool.push_back(std::move(voice));
    }
    // With room for the whole pool, adding a voice while audio runs does not allocate.
    m_active.reserve(kMaxVoices);
    m_mixLength = kMixLength;
    // Each channel gets 4096 samples in one buffer, the layout that ProcessBasicPlugin relies on.
    ze::detail::EnsureScratch(m_mix, std::max(1, GetActiveChannelCount()) * kMixLength);
}

double ZeAudioPluginPercussion::PitchRatio(int32_t note)
{
    if (!m_triggeringSetUp)
        return 1.0;
    // With center note 48, -0.5 per semitone and no global shift, note 50 gives (50 - 48) x -0.5 =
    // -1 semitone, a ratio of about 0.944. A sum of 12 gives a ratio of 2.
    const double semitones =
        (note - std::lrint(m_centerNote.GetValue())) * m_pitchShiftPerSemitone.GetValue() + m_pitchShift.GetValue();
    return std::exp(semitones * 0.057762265046662105);
}

bool ZeAudioPluginPercussion::StartNewVoice(int32_t id, double velocity, double ratio, int32_t note)
{
    // When all voices are busy the new note is dropped; no sounding voice is cut off for it.
    if (m_free.empty())
        return false;
    ZePercussionVoice* voice = m_free.back();
    m_free.pop_back();
    voice->noteId = id;
    voice->note = note;
    voice->velocity = velocity;
    voice->levels[0] = velocity;
    voice->levels[1] = velocity;
    voice->levels[2] = 1.0;
    std::fill(std::begin(voice->work), std::end(voice->work), 0.0);
    voice->pitchRatio = ratio;
    // The state still holds what the voice's previous note left, so it is reset before the new
    // ratio is written.
    if (auto* state = dynamic_cast<ZePercussionVoiceState*>(voice->state.get()))
    {
        state->Reset();
        state->pitchRatio = ratio;
    }
    if (!StartVoice(ZeVoiceNote{note, 0, velocity}, voice->state.get()))
    {
        // A refused voice must return to the free list, or the pool would lose it until the
        // program ends the plug-in, since it is not in the active list either.
        m_free.push_back(voice);
        return false;
    }
    m_active.push_back(voice);
    return true;
}

void ZeAudioPluginPercussion::ProcessNote(int32_t id, int32_t note, bool on, double velocity)
{
    if (IsBypassed() || m_inactiveInstance)
        return;
    if (!on)
    {
        // A one-shot voice plays on past its note-off: the note-off is the base note handling's.
        const uint8_t message[3] = {kMidiNoteOff, static_cast<uint8_t>(note & 0x7f),
                                    static_cast<uint8_t>(std::lrint(std::clamp(velocity, 0.0, 1.0) * 127.0))};
        // The base class is called by name: this class's own ProcessMIDIEvent would send the
        // note-off back to ProcessNote without end.
        ZeAudioPlugin::ProcessMIDIEvent(message);
        return;
    }
    StartNewVoice(id, velocity, PitchRatio(note), note);
}

void ZeAudioPluginPercussion::ProcessMIDIEvent(const uint8_t* message)
{
    const uint8_t status = message[0] & kMidiKindMask;
    // A note-on with velocity 0 counts as a note-off, as MIDI defines it. The note number also
    // serves as the voice's id, and velocity 127 becomes 1.0.
    if (status == kMidiNoteOn || status == kMidiNoteOff)
        ProcessNote(message[1], message[1], status == kMidiNoteOn && message[2] > 0, message[2] / 127.0);
    else
        ZeAudioPlugin::ProcessMIDIEvent(message);
}

void ZeAudioPluginPercussion::OnTrigger()
{
    const bool on = m_trigger.IsOn();
    // Only the change from off to on counts, so a repeated "on" starts nothing. The atomic counter
    // keeps two quick edges apart as two voices, and the voice lists are left to the processing
    // code.
    if (on && !m_lastTrigger)
    {
        m_pendingTriggers.fetch_add(1);
        // A generator has no input that would wake it from its sleep on silence: the edge asks the
        // plug-in (and every plug-in it is nested in) to wake, so that the next block plays it.
        WakeUp();
    }
    m_lastTrigger = on;
}

void ZeAudioPluginPercussion::ReleaseVoice(size_t index)
{
    // The pointer is saved before its entry is erased. Erasing moves the later voices down by one,
    // so a caller walking the list must look at the same index again.
    m_free.push_back(m_active[index]);
    m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(index));
}

void ZeAudioPluginPercussion::ResetPlaybackState()
{
    // The voices stop at once, without a fade; their states are reset only when they are taken
    // again.
    for (ZePercussionVoice* voice : m_active)
        m_free.push_back(voice);
    m_active.clear();
}

void ZeAudioPluginPercussion::ClearMIDIState()
{
    ZeAudioPlugin::ClearMIDIState();
    ResetPlaybackState();
}

void ZeAudioPluginPercussion::RestartVoice(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    if (!m_autoRestart.IsOn())
        return;
    if (auto* own = dynamic_cast<ZePercussionVoiceState*>(state))
        own->Reset();
    // Starting comes after the reset, so the pitch ratio is written into the state that was just
    // cleared.
    StartVoice(voice, state);
}

void ZeAudioPluginPercussion::SetVoicePitch(const ZeVoiceNote& voice, ZeVoiceState* state)
{
    // Outside inactive instances the ratio must stay as StartNewVoice set it: a triggered voice
    // has note -1, from which PitchRatio would work out a meaningless shift.
    if (!m_inactiveInstance)
        return;
    if (auto* own = dynamic_cast<ZePercussionVoiceState*>(state))
        own->pitchRatio = PitchRatio(voice.note);
}

void ZeAudioPluginPercussion::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    const int32_t channels = std::min(GetActiveChannelCount(), kMaxPointers);
    // The voices are added to the outputs, so these must start at zero; this is also the silence
    // left when no voice is active. The trigger voices started next use the global pitch shift
    // alone, having no note to compare with the center note.
    ClearChannels(outputs, channels, n);
    // Triggers handed over from other threads start their voices here.
    for (int32_t pending = m_pendingTriggers.exchange(0); pending > 0; --pending)
        StartNewVoice(0, m_triggerVelocity.GetValue(), std::exp(m_pitchShift.GetValue() * 0.057762265046662105), -1);
    if (m_active.empty())
        return;
    // Longer blocks come back here in pieces that fit the mix buffer. The pending triggers were
    // taken before the split, so they all start with the first piece.
    if (n > m_mixLength)
    {
        ze::detail::ProcessInPieces(inputs, inputs != nullptr ? GetInputBusCount() * GetStride() : 0, outputs,
                                    GetOutputBusCount() * GetStride(), n, m_mixLength,
                                    [this](float** in, float** out, int32_t length)
                                    { ProcessBasicPlugin(in, out, length); });
        return;
    }
    float* blocks[kMaxPointers] = {};
    for (int32_t c = 0; c < channels; ++c)
        blocks[c] = m_mix.Items() + static_cast<size_t>(c) * m_mixLength;
    // The index advances only past voices that go on. If the second of three ends, the third moves
    // to index 1 and is rendered next.
    for (size_t i = 0; i < m_active.size();)
    {
        // The buffer is shared by all voices; without clearing, samples a voice leaves unwritten
        // would repeat the previous voice.
        ClearChannels(blocks, channels, n);
        ZePercussionVoice& voice = *m_active[i];
        const int32_t result =
            ProcessVoice(ZeVoiceNote{voice.note, 0, voice.velocity}, voice.state.get(), inputs, blocks, n, false);
        // Adding comes before the result is tested, so the last block of an ending voice is still
        // heard.
        AddChannels(blocks, channels, outputs, channels, n);
        if (result == 1 || result == 3)
            ReleaseVoice(i);
        else
            ++i;
    }
}
