// The voice events of the plug-in base (a plug-in without voices keeps no state and ignores them),
// and the notifications a host hands down to its hosted plug-ins.
#include "plugin/core/ZeAudioPlugin.h"

#include "plugin/core/ZeVoiceState.h"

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
