// The hosting plug-in kinds' editors: the synthesizer's build.
#include "hosting/editors/ZeHostedPluginEditors.h"

void ZeSynthesizerEditor::BuildPluginEditor(ZeControl* client)
{
    ZeAudioPluginEditor::BuildPluginEditor(client);
    CreateEditorHook(client);
}
