// The modular network played per voice of the instrument.
#include "hosting/instruments/ZeModularVoiceGenerator.h"

#include "hosting/ZeAudioPluginModular.h"
#include "plugin/core/ZeAudioTimeInfo.h"
#include "plugin/core/ZeVoiceState.h"

#include <algorithm>

namespace
{
ZeVoiceNote NoteOf(const ZeSynthesizerVoice& voice) noexcept
{
    ZeVoiceNote note;
    note.note = voice.note;
    note.channel = voice.channel & 15;
    note.velocity = voice.velocity;
    return note;
}
} // namespace

ZeModularVoiceGenerator::ZeModularVoiceGenerator(ZeAudioPluginModular& modular, ZeAudioPlugin* instrument)
    : m_modular(&modular)
    , m_instrument(instrument)
{
    modular.SetVoicedMode(true, instrument);
}

std::unique_ptr<ZeVoiceState> ZeModularVoiceGenerator::CreateGeneratorVoice()
{
    return m_modular->CreateVoiceState();
}

// Every voice event reads the network's plan: it holds the network's set-up locks shared, so that an
// edit (which rebuilds the plan under them) keeps it out. A busy network refuses a starting voice and
// misses the other events; its rebuild has the instrument build every voice's record again.
bool ZeModularVoiceGenerator::OnVoiceStart(ZeSynthesizerVoice& voice, ZeVoiceState* state)
{
    const ZeAudioPlugin::VoiceLockHold hold(*m_modular);
    return hold.IsHeld() && m_modular->StartVoice(NoteOf(voice), state);
}

void ZeModularVoiceGenerator::OnVoiceHeld(ZeSynthesizerVoice& voice, ZeVoiceState* state)
{
    const ZeAudioPlugin::VoiceLockHold hold(*m_modular);
    if (hold.IsHeld())
        m_modular->NoteOffVoice(NoteOf(voice), state);
}

void ZeModularVoiceGenerator::OnVoiceReleased(ZeSynthesizerVoice& voice, ZeVoiceState* state)
{
    const ZeAudioPlugin::VoiceLockHold hold(*m_modular);
    if (hold.IsHeld())
        m_modular->ReleaseVoice(NoteOf(voice), state);
}

void ZeModularVoiceGenerator::OnVoiceRetuned(ZeSynthesizerVoice& voice, ZeVoiceState* state)
{
    const ZeAudioPlugin::VoiceLockHold hold(*m_modular);
    if (hold.IsHeld())
        m_modular->RetriggerVoice(NoteOf(voice), state);
}

void ZeModularVoiceGenerator::OnVoiceStopped(ZeSynthesizerVoice& voice, ZeVoiceState* state)
{
    const ZeAudioPlugin::VoiceLockHold hold(*m_modular);
    if (hold.IsHeld())
        m_modular->EndVoice(NoteOf(voice), state);
}

void ZeModularVoiceGenerator::OnBlockStart(int32_t n)
{
    // The network is not processed block by block: its timing is the instrument's.
    if (m_instrument != nullptr)
        ZeAudioPlugin::TakeOverTiming(*m_modular, m_instrument->GetTimeInfo());
    const ZeAudioPlugin::VoiceLockHold hold(*m_modular);
    if (hold.IsHeld())
        m_modular->OnVoiceBlock(n);
}

int32_t ZeModularVoiceGenerator::RenderVoice(ZeSynthesizerVoice& voice, ZeVoiceState* state, float* const* buffers,
                                             int32_t buses, int32_t channels, int32_t n, bool /*inTask*/) noexcept
{
    // The instrument's buffers laid out as the modular's buses: bus b, channel k at b x stride + k.
    constexpr int32_t kSlots = ZeSynthesizerVoice::kMaxBuses * 8;
    const int32_t stride = std::clamp(m_modular->GetStride(), 1, 8);
    float* outputs[kSlots] = {};
    const int32_t outBuses = std::min(std::max(1, m_modular->GetOutputBusCount()), ZeSynthesizerVoice::kMaxBuses);
    for (int32_t b = 0; b < outBuses && b < buses; ++b)
        for (int32_t k = 0; k < std::min(channels, stride); ++k)
            outputs[b * stride + k] = buffers[b * channels + k];
    // Buses the instrument does not mix (or channels beyond its own) are written nowhere that sounds.
    float* scratch = voice.Gain();
    for (int32_t i = 0; i < outBuses * stride; ++i)
        if (outputs[i] == nullptr)
            outputs[i] = scratch;
    const int32_t result = m_modular->ProcessVoiceLocked(NoteOf(voice), state, nullptr, outputs, n, true);
    return result == 3 ? kVoiceFinished : 0;
}
