// ZeModularVoiceGenerator: a modular network in its voiced mode as the instrument's sound
// generator, every instrument voice playing the network with its own sub-voices and lanes.
#pragma once

#include "hosting/instruments/ZeSynthesizerVoice.h"

class ZeAudioPlugin;
class ZeAudioPluginModular;

/// Puts the modular plug-in into its voiced mode and hands it the instrument's voices: a voice's
/// record is the modular's voice state, the voice events become the network's (held: note-off,
/// released: release, retuned: retrigger, stopped: end), and a voice renders by the modular's voice
/// processing with the voice's own lane buffers, so that workers may render voices at once. A voice whose
/// state was built for another plan ends. Does not own the modular, which must outlive it; the
/// modular is set up by its owner (GUI thread), the voice calls run on the audio thread. Given the
/// instrument, a rebuilt network has the instrument build its voices' records again, and every
/// block hands the instrument's tempo, position and time signature to the network.
class ZeModularVoiceGenerator final : public ZeSynthesizerGenerator
{
public:
    explicit ZeModularVoiceGenerator(ZeAudioPluginModular& modular, ZeAudioPlugin* instrument = nullptr);

    std::unique_ptr<ZeVoiceState> CreateGeneratorVoice() override;
    bool OnVoiceStart(ZeSynthesizerVoice& voice, ZeVoiceState* state) override;
    void OnVoiceHeld(ZeSynthesizerVoice& voice, ZeVoiceState* state) override;
    void OnVoiceReleased(ZeSynthesizerVoice& voice, ZeVoiceState* state) override;
    void OnVoiceRetuned(ZeSynthesizerVoice& voice, ZeVoiceState* state) override;
    /// The network's sub-voices of the voice end (the modules' EndVoice).
    void OnVoiceStopped(ZeSynthesizerVoice& voice, ZeVoiceState* state) override;
    void OnBlockStart(int32_t n) override;
    int32_t RenderVoice(ZeSynthesizerVoice& voice, ZeVoiceState* state, float* const* buffers, int32_t buses,
                        int32_t channels, int32_t n, bool inTask) noexcept override;

    ZeAudioPluginModular& GetModular() const noexcept { return *m_modular; }

private:
    ZeAudioPluginModular* m_modular;
    ZeAudioPlugin* m_instrument;
};
