// ZeVoiceState: the per-voice record a plug-in keeps for one voice of an instrument, and the note
// that starts a voice.
#pragma once

#include <cstdint>

class ZeAudioPlugin;

/// The instrument's voice as the voice events give it: the played note, its MIDI channel and velocity.
struct ZeVoiceNote
{
    int32_t note = 60;
    int32_t channel = 0;
    double velocity = 1.0;
};

/// What a plug-in keeps for one voice, made by ZeAudioPlugin::CreateVoiceState before the voice
/// plays (never on the audio thread) and handed back to the plug-in's voice events. The base record
/// is also the empty state of a plug-in that keeps none: Notify does nothing. A host that forwards
/// voices to sub-plug-ins marks each sub-voice in the flags. Owned by whoever built it.
class ZeVoiceState
{
public:
    static constexpr uint8_t kSubVoiceActive = 0x01;
    static constexpr uint8_t kSubVoiceReleased = 0x02;

    explicit ZeVoiceState(ZeAudioPlugin* plugin) noexcept
        : m_plugin(plugin)
    {
    }
    virtual ~ZeVoiceState() = default;
    ZeVoiceState(const ZeVoiceState&) = delete;
    ZeVoiceState& operator=(const ZeVoiceState&) = delete;

    /// Tells the state that its voice changed outside the voice events; what that means is the
    /// plug-in's. Nothing here.
    virtual void Notify() {}

    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }
    bool IsSubVoiceActive() const noexcept { return (flags & kSubVoiceActive) != 0; }
    bool IsSubVoiceReleased() const noexcept { return (flags & kSubVoiceReleased) != 0; }

    uint8_t flags = 0;

private:
    ZeAudioPlugin* m_plugin;
};
