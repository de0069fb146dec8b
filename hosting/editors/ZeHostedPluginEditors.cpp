// The hosting plug-in kinds make their own editors.
#include "hosting/editors/ZeHostedPluginEditors.h"

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginListBase::CreateEditorObject()
{
    return std::make_unique<ZeAudioPluginListBaseEditor>(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginOrder::CreateEditorObject()
{
    return std::make_unique<ZeAudioPluginOrderEditor>(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginSelector::CreateEditorObject()
{
    return std::make_unique<ZeAudioPluginSelectorEditor>(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginModular::CreateEditorObject()
{
    return std::make_unique<ZeAudioPluginModularEditor>(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginMulti::CreateEditorObject()
{
    return std::make_unique<ZeAudioPluginMultiEditor>(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeAudioPluginMB::CreateEditorObject()
{
    return std::make_unique<ZeAudioPluginMBEditor>(*this);
}

std::unique_ptr<ZeAudioPluginEditorInterface> ZeSynthesizer::CreateEditorObject()
{
    return std::make_unique<ZeSynthesizerEditor>(*this);
}

void ZeSynthesizerEditor::BuildPluginEditor(ZeControl* client)
{
    ZeAudioPluginEditor::BuildPluginEditor(client);
    CreateEditorHook(client);
}
