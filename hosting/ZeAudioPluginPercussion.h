// ZeAudioPluginPercussion: the base of plug-ins that play one-shot voices, with its triggering
// panel (a trigger parameter, a center note and two pitch shifts).
#pragma once

#include "core/containers/ZeArray.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"

#include <atomic>
#include <memory>
#include <vector>

/// What a derived percussion plug-in keeps per voice (its sound's state).
class ZePercussionVoiceState
{
public:
    virtual ~ZePercussionVoiceState() = default;
    /// Back to the start of the sound (a restarted voice).
    virtual void Reset() {}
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
    std::unique_ptr<ZePercussionVoiceState> state;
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
/// sound through NewVoiceState, StartVoice and ProcessVoice.
/// The audio thread never allocates: the voices and their states come from a pool made at set-up,
/// and a trigger changed on another thread is handed to the next block. Audio thread for notes and
/// blocks; the parameters are set up on the GUI thread.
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
    /// A restarted voice plays again from its start when "Auto-restart" is on.
    void RestartVoice(ZePercussionVoice& voice);
    /// The pitch of a voice started from outside (only for an inactive instance).
    void SetVoicePitch(ZePercussionVoice& voice);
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
    /// A new state for a voice; the base gives a state without sound.
    virtual std::unique_ptr<ZePercussionVoiceState> NewVoiceState();
    /// Starts the voice's sound; false refuses the voice.
    virtual bool StartVoice(ZePercussionVoice& /*voice*/) { return true; }
    /// Renders one voice into the outputs (zeroed); 1 or 3 when the voice has ended. The base: 3.
    virtual int32_t ProcessVoice(ZePercussionVoice& voice, float** inputs, float** outputs, int32_t n);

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
