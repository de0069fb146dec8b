// ZeSynthesizer: the voice pool, note handling with the voicing modes, pitch, glide and velocity.
#include "hosting/instruments/ZeSynthesizer.h"

#include "core/ZeException.h"
#include "modulation/ZeModulationSources.h"
#include "modulation/midi/ZeArp.h"
#include "plugin/core/ZeVoiceState.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Semitones multiplied by this and passed to exp give a frequency ratio: twelve of them give
// exp(0.6931) = 2, one octave. Summing pitch in semitones or logs and taking exp once at the end
// is the pattern all the pitch code below follows.
constexpr double kSemitone = 0.057762265046662105; // ln 2 / 12
constexpr double kCent = 0.0005776226504666211;    // ln 2 / 1200
// Indexed by the choice index of maxVoices, so index 4 allows six voices. The order and the length
// of twelve are tied to that choice and to the range check in ApplyVoiceLimit, which treats any
// index outside 0 to 11 as no limit.
constexpr int32_t kVoiceLimits[12] = {1, 2, 3, 4, 6, 8, 12, 16, 32, 64, 128, 256};
} // namespace

// ---- lists --------------------------------------------------------------------------------------------

void ZeSynthesizer::LinkVoice(ZeSynthesizerVoice& v, bool toActive, bool atHead) noexcept
{
    // References to the head and tail pointers let one body serve both lists. The voice must be
    // out of its old list already, because its links are overwritten here without being followed.
    // In an empty list the conditional assignment sets the other end, so head and tail both point
    // at the one voice.
    ZeSynthesizerVoice*& head = toActive ? m_activeHead : m_freeHead;
    ZeSynthesizerVoice*& tail = toActive ? m_activeTail : m_freeTail;
    v.inActiveList = toActive;
    if (atHead)
    {
        v.previous = nullptr;
        v.next = head;
        (head != nullptr ? head->previous : tail) = &v;
        head = &v;
    }
    else
    {
        v.next = nullptr;
        v.previous = tail;
        (tail != nullptr ? tail->next : head) = &v;
        tail = &v;
    }
    ++(toActive ? m_activeCount : m_freeCount);
}

// The list is picked by the flag that LinkVoice last stored, so a move is UnlinkVoice first and
// LinkVoice second; the other way round would take the voice out of the wrong list. The links are
// nulled at the end, so a loop must not step on from a voice it has just unlinked.
void ZeSynthesizer::UnlinkVoice(ZeSynthesizerVoice& v) noexcept
{
    ZeSynthesizerVoice*& head = v.inActiveList ? m_activeHead : m_freeHead;
    ZeSynthesizerVoice*& tail = v.inActiveList ? m_activeTail : m_freeTail;
    (v.previous != nullptr ? v.previous->next : head) = v.next;
    (v.next != nullptr ? v.next->previous : tail) = v.previous;
    --(v.inActiveList ? m_activeCount : m_freeCount);
    v.previous = v.next = nullptr;
}

uint32_t ZeSynthesizer::NextRandom() noexcept
{
    // Bits 16 to 47 of the state form the result. The largest 32-bit value is folded to 0, so
    // results run from 0 to 4294967294 and a scaling by 2/4294967295 stays strictly below 2.
    m_random = ZeRandom::Step(m_random);
    const auto u = static_cast<uint32_t>(m_random >> 16);
    return u == 4294967295u ? 0u : u;
}

int32_t ZeSynthesizer::EffectiveVoicingMode() const noexcept
{
    // The arpeggiator plays one voice per note it makes, but only while it is switched on: an
    // instrument that merely carries one keeps its own "Polyphonic" mode.
    const int32_t m = voicingMode.GetIndex();
    const ZeArp* arp = GetArp();
    return m == kPolyphonic && arp != nullptr && arp->Enabled.IsOn() ? kPolyphonicPerNote : m;
}

int32_t ZeSynthesizer::GetExpectedNoteOffs(int32_t note, int32_t channel) const noexcept
{
    // The table stays empty until ExpectNoteOff first needs it, so an empty table means that no
    // note-off is awaited. The note is range checked while the channel is wrapped to 0 to 15.
    if (m_expectedNoteOffs.empty() || note < 0 || note > 127)
        return 0;
    return m_expectedNoteOffs[static_cast<size_t>(channel & 15)][static_cast<size_t>(note)];
}

// Puts a voice back to neutral: gain 1, centre panorama, no fade and no glide. AllocateVoice calls
// it before filling in the new note, since a later call would wipe the velocity, volume and
// panorama it has just set.
void ZeSynthesizer::ClearVoiceForStart(ZeSynthesizerVoice& v) noexcept
{
    v.ResetRecord();
    v.velocityGain = 0.0;
    v.velocity = 0.0;
    v.volume = 1.0;
    v.panorama = 0.0f;
    v.fading = v.beingKilled = false;
    v.fadeStart = v.fadeDelta = v.fadePosition = 0.0;
    v.fadeStep = 1.0;
    v.gliding = false;
    v.glidePosition = v.glideStep = v.glideStart = v.glideDistance = 0.0;
}

void ZeSynthesizer::EndVoiceState(ZeSynthesizerVoice& v) noexcept
{
    m_modulators.StopVoice(v);
}

// The offset is in cents and multiplies the tuning table's entry: with the standard table, note 69
// and offset 100 give 440 * 1.05946 = 466.16 Hz. Notes outside 0 to 127 take the nearest end of
// the table.
double ZeSynthesizer::NoteFrequency(int32_t note, double pitchOffset) const noexcept
{
    const int32_t n = std::clamp(note, 0, 127);
    return m_tuning[static_cast<size_t>(n)] * std::exp(pitchOffset * kCent);
}

// ---- elementary voice operations ---------------------------------------------------------------------

ZeSynthesizerVoice* ZeSynthesizer::AllocateVoice(const ZeMIDINoteEvent& event, double pitchOffset, bool glideAllowed)
{
    // With no free voice the head of the active list gives way at once, without a release. Voices
    // join at the tail below, so the head is the one that has been active longest. StopVoice puts
    // it at the head of the free list, where the next line picks it up; null comes back here only
    // when both lists are empty.
    if (m_freeHead == nullptr && m_activeHead != nullptr)
        StopVoice(*m_activeHead, false);
    ZeSynthesizerVoice* v = m_freeHead;
    if (v == nullptr)
        return nullptr;
    UnlinkVoice(*v);
    // Joining at the tail matters beyond stealing: monophonic note handling takes the tail as its
    // current voice, and GlideSourceForAllocation walks backwards from the new voice to find the
    // one played before it.
    LinkVoice(*v, true, false);
    if (v->generatorVoice != nullptr && m_generator != nullptr)
        m_generator->ResetGeneratorVoice(*v->generatorVoice);
    ClearVoiceForStart(*v);
    v->released = v->keyReleased = false;
    v->frequency = NoteFrequency(event.note, pitchOffset);
    v->logFrequency = std::log(v->frequency);
    v->note = event.note;
    v->channel = event.channel;
    v->velocity = ShapeVelocity(event.value);
    v->velocityGain = VelocityGain(volumeByVelocity.IsOn() ? v->velocity : 1e-5);
    if (volumeByVelocityMaster.IsOn())
        v->volume = v->velocityGain;
    double pan = notePanorama.GetValue();
    // The scaled draw lies between -1 and just under 1, so the parameter sets the width of the
    // spread: a panorama of 0.5 places notes from -0.5 to just under 0.5. When the switch is off
    // no number is drawn and the value is used as it is.
    if (randomNotePanorama.IsOn())
        pan *= NextRandom() * 4.656612874161595e-10 - 1.0;
    v->panorama = static_cast<float>(pan);
    if (v->generatorVoice == nullptr && m_generator != nullptr)
        v->generatorVoice = m_generator->CreateGeneratorVoice();
    v->startOffset = event.offset;
    v->position = event.time;
    v->noteOnVelocity = v->velocity;
    // The voice starts from the channel's smoothed factor as it is now, not from its target, so a
    // note begun during a bend joins the movement already under way.
    v->pitchFactor = m_pitch[event.channel & 15].current;
    v->gliding = false;
    if (glideAllowed && glide.IsOn())
        GlideSourceForAllocation(*v);
    else
        m_lastGlideLogFrequency = v->logFrequency;
    v->pressure = 0.0;
    v->pressureFromOne = 1.0;
    v->SetSeed(NextRandom() ^ 0x12345678u);
    m_modulators.StartVoice(*v);
    if (m_generator != nullptr && !m_generator->OnVoiceStart(*v, v->generatorVoice.get()))
        return nullptr;
    // The newest started voice becomes the reference. StopVoice and ResetVoices clear the pointer
    // again, so that it does not go on naming a voice in the free list.
    m_referenceVoice = v;
    return v;
}

void ZeSynthesizer::GlideSourceForAllocation(ZeSynthesizerVoice& v)
{
    // NoteOn adds its note to the held list only after allocating, so an empty list here means
    // that no other key is down. The pitch is still recorded, which gives a later glide that
    // tracks the frequency a starting point.
    if (!glideAlways.IsOn() && m_heldNotes.empty())
    {
        m_lastGlideLogFrequency = v.logFrequency;
        return;
    }
    if (glideTrackFrequency.IsOn())
    {
        StartGlide(v, m_lastGlideLogFrequency);
        return;
    }
    // The last pressed note is still the one before this, because PushHeldNote has not run for the
    // new note. If there has been none, the value is negative and the voice starts on its own
    // pitch.
    if (glideFromLastPressed.IsOn())
    {
        if (m_lastNoteOn >= 0)
            GlideFromNote(v, m_lastNoteOn);
        return;
    }
    if (!glideAlways.IsOn())
    {
        GlideFromNote(v, m_heldNotes.back());
        return;
    }
    // When glides happen even without held keys, the nearest earlier voice that is not released
    // supplies the start, from the point its own glide has reached if it is moving. Only when
    // there is no such voice does the last released note serve.
    for (ZeSynthesizerVoice* o = v.previous; o != nullptr; o = o->previous)
        if (!o->released)
        {
            StartGlide(v, o->gliding ? o->glideLogFrequency : o->logFrequency);
            return;
        }
    if (m_lastNoteOff >= 0)
        GlideFromNote(v, m_lastNoteOff);
}

// Moves a sounding voice to another note instead of starting a new one, which is how monophonic
// playing joins notes. The modulators restart only if the voice counts as released; callers that
// want a restart set that flag beforehand. The old note is saved first because the glide may have
// to start from it.
void ZeSynthesizer::RetuneVoice(ZeSynthesizerVoice& v, const ZeMIDINoteEvent& event, double pitchOffset,
                                bool glideAllowed)
{
    v.fading = v.beingKilled = false;
    const int32_t oldNote = v.note;
    v.note = event.note;
    v.channel = event.channel;
    v.frequency = NoteFrequency(event.note, pitchOffset);
    v.logFrequency = std::log(v.frequency);
    const bool on = event.kind != ZeMIDINoteEvent::kNoteOff;
    // A value of practically zero leaves the velocity alone, so a note-off with velocity 0 that
    // returns to a held key does not silence the voice. The event's kind decides which switch
    // applies: one for note-ons, another for note-offs.
    if (event.value > 1e-10 && (on ? volumeByVelocity.IsOn() : volumeByVelocityOff.IsOn()))
        SetVoiceVelocity(v, event.value);
    if (glideAllowed)
    {
        if (!glide.IsOn() || (!glideAlways.IsOn() && m_heldNotes.empty()))
        {
            m_lastGlideLogFrequency = v.logFrequency;
            v.gliding = false;
        }
        else if (glideTrackFrequency.IsOn())
            StartGlide(v, m_lastGlideLogFrequency);
        else if (v.gliding)
            StartGlide(v, v.glideLogFrequency);
        else
            GlideFromNote(v, oldNote);
    }
    v.startOffset = event.offset;
    v.position = event.time;
    std::fill(std::begin(v.gains), std::end(v.gains), 1.0);
    std::fill(std::begin(v.controllerState), std::end(v.controllerState), 0.0);
    if (m_generator != nullptr)
        m_generator->OnVoiceRetuned(v, v.generatorVoice.get());
    if (v.released)
    {
        v.released = v.keyReleased = false;
        // The global envelope's restart option has to be in place before RetriggerVoice runs.
        // NoteOn sets m_brutalRestart just before it calls here.
        ZeEnvelopeSource::SetOption(m_globalEnvelope.brutal, m_brutalRestart);
        m_modulators.RetriggerVoice(v);
    }
}

void ZeSynthesizer::HoldVoice(const ZeMIDINoteEvent& event)
{
    const bool anyChannel = voicingMode.GetIndex() == kMonophonic;
    // Marks the key as up while the voice itself stays unreleased, so a later NoteOff can still
    // find and release it. One voice is handled per event, the first match in list order. In
    // monophonic mode the channel is ignored, as it is in NoteOff.
    for (ZeSynthesizerVoice* v = m_activeHead; v != nullptr; v = v->next)
        if (v->note == event.note && (anyChannel || v->channel == event.channel))
        {
            v->keyReleased = true;
            m_modulators.NoteOffVoice(*v);
            if (m_generator != nullptr)
                m_generator->OnVoiceHeld(*v, v->generatorVoice.get());
            return;
        }
}

void ZeSynthesizer::ReleaseVoice(ZeSynthesizerVoice& v, bool byKey)
{
    // Releasing twice has no effect, so callers may release a voice without tracking its state.
    // Both flags are set before the modulators and the generator are told, so that they see the
    // voice as released.
    if (v.released)
        return;
    v.released = v.keyReleased = true;
    // The global envelope's own trigger mode releases by itself; a release by key may be immediate.
    ZeEnvelopeSource::SetOption(m_globalEnvelope.trigger, !byKey && voicingMode.GetIndex() == kTrigger);
    m_modulators.ReleaseVoice(v);
    if (m_generator != nullptr)
        m_generator->OnVoiceReleased(v, v.generatorVoice.get());
}

// Starts a fade to silence and leaves the voice in the active list. The volume takes its final
// value at once, while start and delta describe the way there: from 0.8 the delta is -0.8. At
// 48000 Hz the step is 1/4800, a tenth of a second. ApplyVoiceLimit and NoteOff pass over voices
// marked this way.
void ZeSynthesizer::KillVoice(ZeSynthesizerVoice& v)
{
    v.fading = v.beingKilled = true;
    v.fadeStart = v.volume;
    v.volume = 0.0;
    v.fadeDelta = -v.fadeStart;
    v.fadePosition = 0.0;
    v.fadeStep = 10.0 / GetProcessingSampleRate();
    // The key of an unreleased voice is still down and its note-off is yet to come. Counting it
    // here makes NoteOff swallow that event instead of releasing another voice on the same note.
    if (!v.released)
        ExpectNoteOff(v.note, v.channel);
}

void ZeSynthesizer::StopVoice(ZeSynthesizerVoice& v, bool checkMembership)
{
    if (checkMembership && !v.inActiveList)
        return;
    if (&v == m_referenceVoice)
        m_referenceVoice = nullptr;
    // The generator hears the end of the voice while its record still holds the voice.
    if (m_generator != nullptr && v.generatorVoice != nullptr)
        m_generator->OnVoiceStopped(v, v.generatorVoice.get());
    // The modulators are stopped while the voice is still in the active list. It then goes to the
    // head of the free list, which makes it the first to be reused.
    EndVoiceState(v);
    UnlinkVoice(v);
    LinkVoice(v, false, true);
}

void ZeSynthesizer::ExpectNoteOff(int32_t note, int32_t channel)
{
    if (note < 0 || note > 127)
        return;
    // The table of 16 channels by 128 notes is allocated on first use. Each count stands for one
    // note-off that NoteOff will take and drop, so every call must match a key whose voice has
    // already been dealt with.
    if (m_expectedNoteOffs.empty())
        m_expectedNoteOffs.assign(16, std::array<int16_t, 128>{});
    ++m_expectedNoteOffs[static_cast<size_t>(channel & 15)][static_cast<size_t>(note)];
}

// Empties the active list from its head, appending to the free list so that the order is kept,
// then resets the whole pool and gives each voice a new generator voice. It does not go through
// StopVoice, so the generator gets no OnVoiceStopped calls.
void ZeSynthesizer::ResetVoices()
{
    while (m_activeHead != nullptr)
    {
        ZeSynthesizerVoice& v = *m_activeHead;
        UnlinkVoice(v);
        LinkVoice(v, false, false);
    }
    for (auto& v : m_voices)
    {
        ClearVoiceForStart(*v);
        if (m_generator != nullptr)
            v->generatorVoice = m_generator->CreateGeneratorVoice();
        if (v->HasState())
            m_modulators.StopVoice(*v);
    }
    m_referenceVoice = nullptr;
}

// ---- note handling -------------------------------------------------------------------------------------

void ZeSynthesizer::DispatchNoteEvent(const ZeMIDINoteEvent& event, double pitchOffset)
{
    if (event.kind == ZeMIDINoteEvent::kNoteOff)
        NoteOff(event, pitchOffset);
    else if (event.kind == ZeMIDINoteEvent::kAftertouch)
        Pressure(event);
    else
        NoteOn(event, pitchOffset);
}

void ZeSynthesizer::PushHeldNote(int32_t note)
{
    // At 256 entries the oldest 128 are dropped, which bounds the list when note-offs never
    // arrive; the new note then makes 129. The same note may be in the list more than once, and
    // NoteOff removes the latest entry.
    if (m_heldNotes.size() >= 256)
        m_heldNotes.erase(m_heldNotes.begin(), m_heldNotes.begin() + 128);
    m_heldNotes.push_back(static_cast<uint8_t>(note));
    m_lastNoteOn = note;
}

void ZeSynthesizer::NoteOn(const ZeMIDINoteEvent& event, double pitchOffset)
{
    if (!processNotes.IsOn())
        return;
    srcRandomOnNote.DrawOnNote();
    const int32_t m = EffectiveVoicingMode();
    ZeSynthesizerVoice* created = nullptr;
    if (m == kPolyphonicPerNote)
    {
        // Each voice on this note and channel lowers the counter, released or not. With a maximum
        // of 2 and voices A and B sounding, A brings it to 1 and stays, B brings it to 0 and is
        // released, leaving room for the new one. The released voice's note-off is then expected,
        // so that it does not end another voice.
        int32_t counter = maxVoicesPerNote.GetValue();
        for (ZeSynthesizerVoice* v = m_activeHead; v != nullptr; v = v->next)
            if (v->note == event.note && v->channel == event.channel && --counter < 1 && !v->released)
            {
                ReleaseVoice(*v, true);
                ExpectNoteOff(event.note, event.channel);
            }
        created = AllocateVoice(event, pitchOffset, true);
    }
    else if (m == kPolyphonic)
        created = AllocateVoice(event, pitchOffset, true);
    else if (m == kMonophonic)
    {
        const int32_t restart = restartMode.GetIndex();
        // With multi-mono allowed and no key held, a new voice starts and older ones ring out
        // untouched. The held list does not yet contain this note.
        if (allowMultiMono.IsOn() && m_heldNotes.empty())
            created = AllocateVoice(event, pitchOffset, true);
        else if (restart == kRestartNew)
        {
            for (ZeSynthesizerVoice* v = m_activeHead; v != nullptr; v = v->next)
                if (!v->released)
                    ReleaseVoice(*v, true);
            created = AllocateVoice(event, pitchOffset, true);
        }
        else if (restart == kRestartNewBrutal)
        {
            // Voices go straight to the free list without a release phase. The head is read afresh
            // on each pass because UnlinkVoice clears the links a plain walk would need.
            while (m_activeHead != nullptr)
            {
                ZeSynthesizerVoice& v = *m_activeHead;
                if (&v == m_referenceVoice)
                    m_referenceVoice = nullptr;
                UnlinkVoice(v);
                LinkVoice(v, false, true);
            }
            created = AllocateVoice(event, pitchOffset, true);
        }
        else if (m_activeTail != nullptr)
        {
            ZeSynthesizerVoice& v = *m_activeTail;
            // Marking the voice as released sends RetuneVoice through its retrigger branch.
            // Without the mark, a voice still held slides to the new note and its modulators run
            // on.
            if (restart == kRestartSmooth || restart == kRestartSmoothEvenOff)
                v.released = true;
            m_brutalRestart = restart == kRestartBrutal;
            RetuneVoice(v, event, pitchOffset, true);
            // Older voices that still sound are released, so that one unreleased voice is left. No
            // voice was created on this path, so ApplyVoiceLimit gets null.
            for (ZeSynthesizerVoice* o = v.previous; o != nullptr; o = o->previous)
                if (!o->released)
                    ReleaseVoice(*o, true);
        }
        else
            created = AllocateVoice(event, pitchOffset, true);
    }
    else
    {
        // A triggered note is released the moment it starts, not by its key. Passing false for
        // byKey lets ReleaseVoice set the global envelope's trigger option.
        created = AllocateVoice(event, pitchOffset, true);
        if (created != nullptr && !created->released)
            ReleaseVoice(*created, false);
    }
    ApplyVoiceLimit(created);
    // This must come last: the glide choice, the multi-mono test and the last pressed note all
    // have to see the state before this note.
    PushHeldNote(event.note);
}

void ZeSynthesizer::ApplyVoiceLimit(ZeSynthesizerVoice* created)
{
    const int32_t index = maxVoices.GetIndex();
    if (index < 0 || index >= 12)
        return;
    const int32_t limit = kVoiceLimits[index];
    int32_t count = 0;
    // Voices that are already fading out do not count, so several notes in quick succession do not
    // kill more voices than needed.
    for (ZeSynthesizerVoice* v = m_activeHead; v != nullptr; v = v->next)
        count += v->beingKilled ? 0 : 1;
    const int32_t kill = voiceToKill.GetIndex();
    while (count > limit)
    {
        ZeSynthesizerVoice* d = m_activeHead;
        while (d != nullptr && d->beingKilled)
            d = d->next;
        if (d == nullptr)
            break;
        // The longest active voice is the default victim, and also the fallback when no other
        // voice plays the created note. Among notes 60, 48 and a new 72 with a limit of 2, choice
        // 2 kills 48 and choice 3 kills 60, since the new voice is not eligible. Equal notes leave
        // the older voice as the victim.
        ZeSynthesizerVoice* victim = d;
        auto eligible = [created](const ZeSynthesizerVoice* v) { return v != created && !v->beingKilled; };
        if (kill == 1 && created != nullptr)
        {
            for (ZeSynthesizerVoice* v = d; v != nullptr; v = v->next)
                if (eligible(v) && v->note == created->note)
                {
                    victim = v;
                    break;
                }
        }
        else if (kill == 2 || kill == 3)
        {
            for (ZeSynthesizerVoice* v = d->next; v != nullptr; v = v->next)
                if (eligible(v) && (kill == 2 ? v->note < victim->note : v->note > victim->note))
                    victim = v;
        }
        KillVoice(*victim);
        --count;
    }
}

void ZeSynthesizer::NoteOff(const ZeMIDINoteEvent& event, double pitchOffset)
{
    // A note-off whose voice was already killed or released by the limits is used up here, one
    // count per event, before any voice is touched. Events marked as held do not use up a count.
    if (!event.held && !m_expectedNoteOffs.empty())
    {
        int16_t& expected = m_expectedNoteOffs[event.channel & 15][event.note & 127];
        if (expected > 0)
        {
            --expected;
            return;
        }
    }
    // The latest entry of the note goes first, and it goes before the voices are handled: the
    // monophonic return below takes the back of the list as the key to go back to, which must not
    // be the key just let go.
    for (size_t i = m_heldNotes.size(); i-- > 0;)
        if (m_heldNotes[i] == event.note)
        {
            m_heldNotes.erase(m_heldNotes.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    m_lastNoteOff = event.note;
    const int32_t m = EffectiveVoicingMode();
    const bool keyStillDown = event.noteCount > 0;
    bool hold = false;
    if (m == kPolyphonicPerNote)
        hold = maxVoicesPerNote.GetValue() == 1 ? keyStillDown : event.held;
    else if (m == kPolyphonic)
        hold = event.held;
    else
        hold = keyStillDown;
    if (hold)
    {
        HoldVoice(event);
        return;
    }
    for (ZeSynthesizerVoice* v = m_activeHead; v != nullptr; v = v->next)
    {
        if (v->note != event.note || v->beingKilled || v->released || (m != kMonophonic && v->channel != event.channel))
            continue;
        // Stored before any release, so that the modulators and the generator can already read it
        // when they are told.
        v->releaseVelocity = EvaluateTransform(kTransformNoteOff, event.value);
        if (m == kMonophonic && monoToggle.IsOn())
        {
            const int32_t restart = restartMode.GetIndex();
            if (restart == kRestartNew || restart == kRestartNewBrutal)
            {
                if (!m_heldNotes.empty())
                {
                    ZeMIDINoteEvent next = event;
                    next.note = m_heldNotes.back();
                    next.kind = ZeMIDINoteEvent::kNoteOn;
                    // A note-off may carry no velocity; the returning note then takes over the
                    // velocity of the voice it replaces instead of starting silent.
                    if (next.value < 1e-10)
                        next.value = v->velocity;
                    AllocateVoice(next, pitchOffset, true);
                }
                if (restart == kRestartNew)
                    ReleaseVoice(*v, true);
                else
                    StopVoice(*v, true);
                return;
            }
            if (!m_heldNotes.empty())
            {
                // The kind stays that of a note-off, so RetuneVoice applies the note-off velocity
                // switch. Here only the mode that restarts even on note-offs forces a retrigger.
                ZeMIDINoteEvent next = event;
                next.note = m_heldNotes.back();
                if (restart == kRestartSmoothEvenOff)
                    v->released = true;
                RetuneVoice(*v, next, pitchOffset, true);
                return;
            }
        }
        ReleaseVoice(*v, true);
        return;
    }
}

void ZeSynthesizer::Pressure(const ZeMIDINoteEvent& event)
{
    // A special note value addresses all voices of the channel; otherwise the note must match as
    // well. Both pressure fields take the same value, and they differ only until the first
    // pressure event, one starting at 0 and the other at 1.
    const bool anyNote = event.note == ZeMIDINoteEvent::kChannelPressure;
    for (ZeSynthesizerVoice* v = m_activeHead; v != nullptr; v = v->next)
    {
        if (v->channel != event.channel || (!anyNote && v->note != event.note))
            continue;
        v->startOffset = event.offset;
        v->pressure = v->pressureFromOne = EvaluateTransform(kTransformPressure, event.value);
        if (volumeByAftertouch.IsOn() && event.value > 1e-10)
            SetVoiceVelocity(*v, event.value);
    }
}

// ---- pitch, tuning, glide, velocity -------------------------------------------------------------------

void ZeSynthesizer::ResetTuning()
{
    // Equal temperament around note 69 at 440 Hz: note 60 gives 440 * 2^(-9/12) = 261.63 Hz.
    for (int32_t n = 0; n < 128; ++n)
        m_tuning[static_cast<size_t>(n)] = 440.0 * std::pow(2.0, (n - 69) / 12.0);
    m_tuningCustom = false;
    PostSettingsChanged(0);
}

void ZeSynthesizer::SetCustomTuning(const double* frequencies)
{
    // Exactly 128 values are read and copied, so the caller's array need not outlive the call.
    // They must be positive, because voices take the logarithm of their frequency for glides.
    std::copy(frequencies, frequencies + 128, m_tuning.begin());
    m_tuningCustom = true;
    PostSettingsChanged(0);
}

void ZeSynthesizer::PostSettingsChanged(int32_t flag)
{
    ZeGlobalEventLock lock;
    if (OnSettingsChanged.HasHandlers() && SettingsNotificationsSuspended.load() <= 0)
        OnSettingsChanged.Post(ZePluginEventArgs{this, flag});
}

void ZeSynthesizer::UpdatePitchFactors(bool immediate)
{
    // The transposition is kept as a logarithm and the tuning as a ratio to 440, so 442 gives
    // 1.00455. The base factor holds these two without the bend, for oscillators that do not
    // follow the keys.
    const double g = (globalOctaves.GetValue() * 12 + globalSemitones.GetValue()) * kSemitone;
    const double h = tuning.GetValue() * 0.0022727272727272726;
    // With MPE zones the master channel, 0 for a lower zone and 15 for an upper one, takes its own
    // bend range; the lower zone wins if both have members. With a range of 2 semitones, a bend
    // value of 1 multiplies the factor by 1.1225.
    int32_t master = -1;
    if (m_notes.GetLowerZoneMembers() > 0)
        master = 0;
    else if (m_notes.GetUpperZoneMembers() > 0)
        master = 15;
    const bool now = immediate || smoothing[3].GetValue() <= 1e-8;
    for (int32_t i = 0; i < 16; ++i)
    {
        PitchRecord& p = m_pitch[i];
        p.base = std::exp(g) * h;
        const double range = i == master ? GetMIDIOptions().mpeMasterPitchBendRange : pitchBendRange.GetValue();
        p.target = std::exp(range * bend[i] * kSemitone + g) * h;
        if (now)
            p.current = p.target;
    }
}

void ZeSynthesizer::SmoothPitchFactors(int32_t n)
{
    const double t = smoothing[3].GetValue();
    if (!(t > 1e-8))
        return;
    // Moves the one-pole smoother n samples in one step. With 0.01 s at 48000 Hz, b is 480, and 64
    // samples keep d = exp(-64/480) = 0.875 of the old value and take 0.125 of the target. The
    // weight e - e*c equals 1 - d, so the two add up to 1; the geometric sum avoids a division by
    // zero when c is 1.
    const double b = t * GetProcessingSampleRate();
    const double c = std::fabs(b) < 1e-10 ? 0.0 : std::exp(-1.0 / b);
    const double d = std::pow(c, n);
    double e = 1.0;
    if (n >= 2)
        e = std::fabs(1.0 - c) < 1e-15 ? n : (1.0 - d) / (1.0 - c);
    for (PitchRecord& p : m_pitch)
        p.current = p.current * d + p.target * (e - e * c);
}

bool ZeSynthesizer::SetPitchBendRange(double range)
{
    pitchBendRange.SetValue(std::clamp(range, pitchBendRange.GetMinimum(), pitchBendRange.GetMaximum()));
    pitchBendRange.NotifyChange(false, false, true);
    return true;
}

double ZeSynthesizer::ShapeVelocity(double v) noexcept
{
    return m_velocityShape.Evaluate(v);
}

double ZeSynthesizer::VelocityGain(double s) const noexcept
{
    // The range is the level in decibels at velocity 0, and full velocity gives gain 1. With -40
    // dB, a velocity of 0.5 gives -20 dB, a gain of 0.1. At the bottom of the range, -60, the
    // square is used instead, so velocity 0 is true silence.
    const double r = velocityRange.GetValue();
    if (r > -60.0 + 1e-10)
        return std::exp(r * (1.0 - s) * 0.11512925464970228);
    return s * s;
}

void ZeSynthesizer::SetVoiceVelocity(ZeSynthesizerVoice& v, double value)
{
    v.velocity = ShapeVelocity(value);
    v.velocityGain = VelocityGain(v.velocity);
    if (volumeByVelocityMaster.IsOn() && velocityInterpolation.IsOn())
    {
        // The fade starts from the current volume so that a changed velocity makes no step. A fade
        // time of 0.02 s at 48000 Hz gives 960 samples and a step of 1/960; a time near zero gives
        // a step of 1, the whole fade at once.
        const double old = v.volume;
        v.fadeStart = old;
        v.volume = v.velocityGain;
        v.fadeDelta = v.velocityGain - old;
        v.fading = true;
        v.fadePosition = 0.0;
        const double samples = volumeFadeTime.GetValue() * GetProcessingSampleRate();
        v.fadeStep = samples > 1e-10 ? 1.0 / samples : 1.0;
    }
}

void ZeSynthesizer::StartGlide(ZeSynthesizerVoice& v, double x)
{
    // A negative logarithm stands for no known start, so the voice stays on its own pitch, which
    // is recorded for the next glide.
    if (x < 0.0)
    {
        m_lastGlideLogFrequency = v.logFrequency;
        return;
    }
    ZeParameterModulation* modulation = glideTime.GetModulation();
    double time =
        modulation != nullptr && modulation->IsActive() ? glideTime.GetVoiceValue(&v.context) : glideTime.GetValue();
    time = std::max(0.001, time);
    v.glideLogFrequency = x;
    v.glideFrequency = std::exp(x);
    v.glideStart = x;
    v.gliding = true;
    v.glidePosition = 0.0;
    v.glideCursor = 0;
    // The glide runs in the logarithm of the frequency, so equal steps are equal musical
    // intervals. Per octave, the time stretches with the distance: 0.1 s at 48000 Hz is a step of
    // 1/4800, and two octaves halve it to 1/9600. Distances near zero are left alone to avoid
    // dividing by almost nothing.
    v.glideDistance = v.logFrequency - x;
    v.glideStep = 1.0 / (time * GetProcessingSampleRate());
    if (glidePerOctave.IsOn())
    {
        const double octaves = std::fabs(v.glideDistance * 1.4426950408889634);
        if (octaves >= 1e-5)
            v.glideStep /= octaves;
    }
}

void ZeSynthesizer::GlideFromNote(ZeSynthesizerVoice& v, int32_t note)
{
    if (note >= 0)
        StartGlide(v, std::log(m_tuning[static_cast<size_t>(std::min(note, 127))]));
}

void ZeSynthesizer::AdvanceGlide(ZeSynthesizerVoice& v, int32_t n) noexcept
{
    // Needs n of at least 1, since the last sample is read back as the voice's current pitch. Once
    // the position passes 1 it is clamped, so the rest of the block holds the target, and the
    // gliding flag is cleared although this block's buffer is still in use.
    double* out = v.Glide();
    double position = v.glidePosition;
    // Voices glide side by side on the worker pool: each reads the shared shape with a cursor of
    // its own. Only while the shape is being rebuilt does the glide run straight for a block.
    const bool shaped = m_glideShape.BeginRead();
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = std::min(position, 1.0);
        const double y = shaped ? m_glideShape.EvaluateRead(x, v.glideCursor) : x;
        out[i] = std::exp(v.glideStart + v.glideDistance * y);
        position += v.glideStep;
    }
    if (shaped)
        m_glideShape.EndRead();
    v.glidePosition = position;
    if (v.glidePosition >= 1.0)
        v.gliding = false;
    v.glideFrequency = out[n - 1];
    v.glideLogFrequency = std::log(out[n - 1]);
    // The instrument's last glide frequency (where "Track frequency" starts the next glide) is not
    // written here: voices glide on the worker pool side by side. SettleVoice records it after the
    // voice's block on the audio thread alone, voice after voice in list order, so the last gliding
    // voice leaves it as when the voices render one after another.
    v.glideBuffer = out;
}

void ZeSynthesizer::VoicePitchFactor(ZeSynthesizerVoice& v) noexcept
{
    const int32_t c = v.channel & 15;
    v.basePitchFactor = m_pitch[c].base;
    // A released voice that no longer follows the bend keeps the whole factor it had, the MPE
    // master's share included: multiplying a frozen factor again would raise it every sub-block.
    if (!pitchBendInRelease.IsOn() && v.released && v.pitchFactorSet)
        return;
    v.pitchFactor = m_pitch[c].current;
    v.pitchFactorSet = true;
    const int32_t lower = m_notes.GetLowerZoneMembers();
    const int32_t upper = m_notes.GetUpperZoneMembers();
    if (lower > 0 || upper > 0)
    {
        // Member channels also follow their zone's master. With five lower members, channels 1 to
        // 5 take channel 0's factor; with four upper members, channels 11 to 14 take channel 15's.
        // The upper master is excluded so that it does not apply its own bend twice.
        if (c >= 1 && c <= lower)
            v.pitchFactor *= m_pitch[0].current;
        if (c != 15 && 15 - c <= upper)
            v.pitchFactor *= m_pitch[15].current;
    }
}

// ---- oscillator pitch controls --------------------------------------------------------------------------

void ZeSynthesizer::SetupPitchControls(ZeChoiceParameter& mode, ZeValueParameter_Int& octaves,
                                       ZeDoubleParameter& semitones, ZeDoubleParameter& cents, const ZeString& prefix)
{
    ZeSetupPitchFollowGroup(this, mode, octaves, semitones, cents, prefix);
    semitones.SetModulatable(&m_modulators, true);
    cents.SetModulatable(&m_modulators, true);
    if (cents.GetModulation() != nullptr)
        cents.GetModulation()->SetDriftDepth(0.2);
}

bool ZeSynthesizer::IsPitchModulated(ZeDoubleParameter& semitones, ZeDoubleParameter& cents)
{
    auto active = [](ZeDoubleParameter& p) { return p.GetModulation() != nullptr && p.GetModulation()->IsActive(); };
    return active(semitones) || active(cents);
}

bool ZeSynthesizer::NeedsPitchBlock(const ZeSynthesizerVoice& voice, int32_t mode, ZeDoubleParameter& semitones,
                                    ZeDoubleParameter& cents)
{
    return (mode == 0 && voice.gliding) || IsPitchModulated(semitones, cents);
}

bool ZeSynthesizer::ComputePitchRatio(const ZeSynthesizerVoice& voice, double* out, int32_t n,
                                      ZeValueParameter_Int& octaves, ZeDoubleParameter& semitones,
                                      ZeDoubleParameter& cents)
{
    return ComputePitch(voice, out, n, 0, octaves, semitones, cents, false);
}

bool ZeSynthesizer::ComputePitch(const ZeSynthesizerVoice& voice, double* out, int32_t n, int32_t mode,
                                 ZeValueParameter_Int& octaves, ZeDoubleParameter& semitones, ZeDoubleParameter& cents,
                                 bool withFrequency)
{
    // The buffer is tested, not the gliding flag, because AdvanceGlide already clears the flag in
    // the block where the glide ends. The return value tells the caller how to read out: true
    // means a value per sample, false means only out[0] was written.
    const bool followGlide = withFrequency && mode == 0 && voice.glideBuffer != nullptr;
    const bool perSample = n > 1 && (followGlide || IsPitchModulated(semitones, cents));
    const int32_t count = perSample ? n : 1;
    const ZeVoiceContext* context = &voice.context;
    const int32_t m = std::min(count, ZeSynthesizerVoice::kMaxBlock);
    if (perSample)
    {
        // The pitch is a sum of semitones taken to a ratio by exp: both parameters render in
        // double precision, so that a modulated pitch carries no float rounding into the ratio.
        double cent[ZeSynthesizerVoice::kMaxBlock];
        semitones.RenderModulatedBufferDouble(context, m, out);
        cents.RenderModulatedBufferDouble(context, m, cent);
        for (int32_t i = 0; i < m; ++i)
            out[i] += 0.01 * cent[i];
    }
    else
    {
        out[0] = semitones.GetModulatedValue(context, n);
        const double c = cents.GetModulatedValue(context, n);
        if (std::fabs(c) >= 1e-10)
            out[0] += 0.01 * c;
    }
    const int32_t o = octaves.GetValue();
    for (int32_t i = 0; i < m; ++i)
    {
        // Everything is added up in semitones first: one octave, -5 semitones and 50 cents make
        // 7.5, a ratio of 1.5422. Mode 1 then uses 440 Hz with the base factor, ignoring note and
        // bend; otherwise the voice's frequency, or its glide, and its pitch factor apply.
        double x = out[i] + 12.0 * o;
        x = std::exp(x * kSemitone);
        if (withFrequency)
        {
            if (followGlide)
            {
                x *= voice.glideBuffer[i];
                if (std::fabs(voice.pitchFactor - 1.0) >= 1e-10)
                    x *= voice.pitchFactor;
            }
            else if (mode == 1)
                x *= 440.0 * voice.basePitchFactor;
            else
                x *= voice.frequency * voice.pitchFactor;
        }
        out[i] = x;
    }
    return perSample;
}
