// The voice events of the plug-in base (a plug-in without voices keeps no state and ignores them),
// and the notifications a host hands down to its hosted plug-ins.
#include "plugin/core/ZeAudioPlugin.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "core/threads/ZeLock.h"
#include "plugin/core/ZeAudioTimeInfo.h"
#include "plugin/core/ZeVoiceState.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<ZeVoiceState> ZeAudioPlugin::CreateVoiceState()
{
    return nullptr;
}

bool ZeAudioPlugin::StartVoice(const ZeVoiceNote& /*voice*/, ZeVoiceState* /*state*/)
{
    return true;
}

void ZeAudioPlugin::NoteOffVoice(const ZeVoiceNote& /*voice*/, ZeVoiceState* /*state*/)
{
}

void ZeAudioPlugin::ReleaseVoice(const ZeVoiceNote& /*voice*/, ZeVoiceState* /*state*/)
{
}

void ZeAudioPlugin::RetriggerVoice(const ZeVoiceNote& /*voice*/, ZeVoiceState* /*state*/)
{
}

void ZeAudioPlugin::EndVoice(const ZeVoiceNote& /*voice*/, ZeVoiceState* /*state*/)
{
}

void ZeAudioPlugin::OnVoiceBlock(int32_t /*n*/)
{
}

int32_t ZeAudioPlugin::ProcessVoice(const ZeVoiceNote& /*voice*/, ZeVoiceState* /*state*/, float** /*inputs*/,
                                    float** /*outputs*/, int32_t /*n*/, bool /*flag*/)
{
    return 3;
}

ZeAudioPlugin::VoiceLockHold::VoiceLockHold(ZeAudioPlugin& plugin) noexcept
    : m_first(*plugin.m_pluginLock)
    , m_second(*plugin.m_processLock)
{
    if (m_first.IsHeldByThisThread())
    {
        // A set-up or an edit of this thread processes a voice: its own hold covers it.
        m_reentered = m_first.TryLockInline();
        if (m_reentered && !m_second.TryLockInline())
        {
            m_first.UnlockInline();
            m_reentered = false;
        }
        m_held = m_reentered;
        return;
    }
    if (!m_first.TryLockShared())
        return;
    if (!m_second.TryLockShared())
    {
        m_first.UnlockShared();
        return;
    }
    m_held = true;
}

ZeAudioPlugin::VoiceLockHold::~VoiceLockHold()
{
    if (!m_held)
        return;
    if (m_reentered)
    {
        m_second.UnlockInline();
        m_first.UnlockInline();
        return;
    }
    m_second.UnlockShared();
    m_first.UnlockShared();
}

int32_t ZeAudioPlugin::ProcessVoiceLocked(const ZeVoiceNote& voice, ZeVoiceState* state, float** inputs,
                                          float** outputs, int32_t n, bool flag) noexcept
{
    {
        const VoiceLockHold hold(*this);
        if (hold.IsHeld())
        {
            try
            {
                return ProcessVoice(voice, state, inputs, outputs, n, flag);
            }
            catch (...)
            {
                // A failing voice ends; the audio thread goes on with the others.
                return 3;
            }
        }
    }
    // A set-up or an edit holds the plug-in: this block of the voice is silent.
    if (outputs != nullptr)
    {
        const int32_t stride = std::max(1, GetStride());
        const int32_t channels = std::min(std::max(1, GetActiveChannelCount()), stride);
        for (int32_t b = 0; b < GetOutputBusCount(); ++b)
            for (int32_t k = 0; k < channels; ++k)
                if (float* out = outputs[b * stride + k]; out != nullptr)
                    std::fill(out, out + n, 0.0f);
    }
    return 0;
}

void ZeAudioPlugin::RebuildVoiceStates()
{
    if (m_parent != nullptr)
        m_parent->RebuildVoiceStates();
}

void ZeAudioPlugin::TakeOverTiming(ZeAudioPlugin& plugin, const ZeAudioTimeInfo& timing) noexcept
{
    ZeAudioTimeInfo& time = plugin.m_time;
    if (timing.tempo > 0.0)
        time.tempo = timing.tempo;
    else if (!(time.tempo > 0.0))
        time.tempo = 120.0;
    if (timing.beatPosition >= 0.0)
        time.beatPosition = timing.beatPosition;
    if (timing.barStart >= 0.0)
        time.barStart = timing.barStart;
    if (timing.samplePosition >= 0)
        time.samplePosition = timing.samplePosition;
    if (timing.numerator > 0 && timing.denominator > 0)
    {
        time.numerator = timing.numerator;
        time.denominator = timing.denominator;
    }
}

void ZeAudioPlugin::ResetNotes()
{
    ResetArpeggiator();
}

void ZeAudioPlugin::NotifySubPlugins(intptr_t /*value*/, ZeEventReceiver* /*record*/)
{
}

void ZeAudioPlugin::PlayEditorNote(int32_t note, bool on, double velocity)
{
    // The wake-up state belongs to the audio thread, which changes it only under the plug-in lock.
    ZeLockGuard guard(GetPluginLock(), true, 1);
    WakeUpChain();
    const double v = std::clamp(velocity, 0.0, 1.0);
    // A note on needs a velocity of at least 1: 0 would be a note off.
    const int32_t byte = on ? std::max(1, static_cast<int32_t>(std::nearbyint(v * 127.0)))
                            : static_cast<int32_t>(std::nearbyint(v * 127.0));
    const uint8_t message[4] = {static_cast<uint8_t>(on ? kMidiNoteOn : kMidiNoteOff), static_cast<uint8_t>(note & 127),
                                static_cast<uint8_t>(byte), 0};
    SendEditorMIDI(message);
}

void ZeAudioPlugin::PlayTestNote(bool on)
{
    WakeUp();
    const uint8_t message[4] = {static_cast<uint8_t>(on ? kMidiNoteOn : kMidiNoteOff), 48, 127, 0};
    SendEditorMIDI(message);
}
