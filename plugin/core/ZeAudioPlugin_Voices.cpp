// The voice events of the plug-in base (a plug-in without voices keeps no state and ignores them),
// and the notifications a host hands down to its hosted plug-ins.
#include "plugin/core/ZeAudioPlugin.h"

#include "core/threads/ZeLock.h"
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
    const uint8_t message[4] = {static_cast<uint8_t>(on ? 0x90 : 0x80), static_cast<uint8_t>(note & 127),
                                static_cast<uint8_t>(byte), 0};
    SendEditorMIDI(message);
}
