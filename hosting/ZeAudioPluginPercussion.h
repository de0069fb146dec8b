// ZeAudioPluginPercussion: the base of plug-ins that play one-shot voices, with its triggering
// panel (a trigger parameter, a center note and two pitch shifts).
#pragma once

#include "core/containers/ZeArray.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeVoiceState.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"

#include <atomic>
#include <memory>
#include <vector>

/// What a derived percussion plug-in keeps per voice (its sound's state), made by its
/// CreateVoiceState. The pitch ratio is the voice's playback-rate factor: the plug-in writes it
/// before the voice starts, both for its own notes and for voices a voiced network starts.
class ZePercussionVoiceState : public ZeVoiceState
{
public:
    explicit ZePercussionVoiceState(ZeAudioPlugin* plugin) noexcept
        : ZeVoiceState(plugin)
    {
    }
    /// Back to the start of the sound (a restarted voice).
    virtual void Reset() {}

    double pitchRatio = 1.0;
};

/// One sounding voice.
struct ZePercussionVoice
{
    int32_t noteId = 0;
    int32_t note = -1;
    double pitchRatio = 1.0;
    double velocity = 0.0;
    double levels[3] = {0.0, 0.0, 1.0};
    double work[4] = {};
    std::unique_ptr<ZeVoiceState> state;
};

/// The center note: a MIDI note 0..127 (default 48) read with its name, "48 (C3)". Earlier saves
/// held it as a floating value; a stored fraction loads as the nearest note, the note the pitch was
/// computed from.
class ZeCenterNoteParameter final : public ZeValueParameter_Int
{
public:
    ZeCenterNoteParameter()
        : ZeValueParameter_Int(ZeIntForm::Note)
    {
    }
    void Store(ZeStoreContext& context, bool force) override;
};

/// Every note-on (MIDI, or a rising edge of "Trigger") starts a voice; every voice renders until it
/// reports its end (1 or 3), and the voices are mixed into the outputs. The derived class gives the
/// sound through the plug-in's voice operations (CreateVoiceState, StartVoice, ProcessVoice), so
/// that it plays the same as a plug-in of its own and as a module of a voiced network, where the
/// network starts, restarts and renders the voices. A derived StartVoice calls this class's first
/// (it gives a voice from outside its pitch).
/// The audio thread never allocates: the voices and their states come from a pool made at set-up,
/// and a trigger changed on another thread is handed to the next block (a trigger edge asks a
/// plug-in asleep on silence to wake for it). Audio thread for notes and blocks; the parameters are
/// set up on the GUI thread.
class ZeAudioPluginPercussion : public ZeAudioPlugin
{
public:
    static constexpr int32_t kMaxVoices = 64;

    ZeAudioPluginPercussion();
    ~ZeAudioPluginPercussion() override;

    void SetupProduct() override;
    void Setup_Locked() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    void ProcessMIDIEvent(const uint8_t* message) override;
    void ClearMIDIState() override;

    /// A note event: a note-on starts a voice (nothing while bypassed or inactive).
    void ProcessNote(int32_t id, int32_t note, bool on, double velocity);
    /// Deletes every running voice (back to the pool).
    void ResetPlaybackState();
    /// A restarted voice (the network's retrigger, as in monophonic modes) plays again from its
    /// start when "Auto-restart" is on: the state is reset and the voice started again.
    void RestartVoice(const ZeVoiceNote& voice, ZeVoiceState* state);
    void RetriggerVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override { RestartVoice(voice, state); }
    /// The pitch of a voice started from outside (only for an inactive instance): the state's
    /// pitch ratio from the voice's note.
    void SetVoicePitch(const ZeVoiceNote& voice, ZeVoiceState* state);
    /// Gives a voice from outside its pitch; true. Derived classes call it before their own start.
    bool StartVoice(const ZeVoiceNote& voice, ZeVoiceState* state) override;
    /// The playback-rate factor of a note: 2^(((note - center) x per-semitone + shift) / 12).
    double PitchRatio(int32_t note);

    int32_t GetVoiceCount() const noexcept { return static_cast<int32_t>(m_active.size()); }
    ZePercussionVoice& GetVoice(int32_t index) noexcept { return *m_active[static_cast<size_t>(index)]; }
    bool IsTriggeringSetUp() const noexcept { return m_triggeringSetUp; }

    /// Stands for the editor's triggering panel: the triggering parameters form its group.
    ZeGroupParameter m_triggering;
    ZeSwitchParameter m_trigger;
    ZeSwitchParameter m_autoRestart;
    ZeDoubleParameter m_triggerVelocity{ZeDoubleLaw::Percent};
    ZeCenterNoteParameter m_centerNote;
    ZeValueParameter_PlusMinus12 m_pitchShift;
    ZeValueParameter_PlusMinus12 m_pitchShiftPerSemitone;

protected:
    /// A new state for a pooled voice: the derived class's CreateVoiceState, or a state without
    /// sound when it keeps none.
    std::unique_ptr<ZeVoiceState> NewVoiceState();

private:
    void OnTrigger();
    /// Takes a voice from the pool, fills it and starts it (false when refused or none is free).
    bool StartNewVoice(int32_t id, double velocity, double ratio, int32_t note);
    void ReleaseVoice(size_t index);

    bool m_triggeringSetUp = false;
    bool m_lastTrigger = false;
    std::atomic<int32_t> m_pendingTriggers{0};
    std::vector<std::unique_ptr<ZePercussionVoice>> m_pool;
    std::vector<ZePercussionVoice*> m_free;
    std::vector<ZePercussionVoice*> m_active;
    ZeAlignedArray<float> m_mix;
    int32_t m_mixLength = 0;
};
