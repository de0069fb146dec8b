// ZeHostingEditorKit: the editor of each hosting plug-in kind.
#include "hosting/editors/ZeHostingEditorKit.h"

#include "hosting/ZeAudioPluginWithEffectPipeline.h"
#include "hosting/editors/ZeEffectPipelinePluginEditor.h"
#include "hosting/editors/ZeHostedPluginEditors.h"

namespace
{
/// The editor of the kind when the plug-in is one (editor takes it); false for another plug-in.
template <class Kind, class Editor>
bool MakeKindEditor(ZeAudioPlugin& plugin, std::unique_ptr<ZeAudioPluginEditorInterface>& editor)
{
    auto* kind = dynamic_cast<Kind*>(&plugin);
    if (kind == nullptr)
        return false;
    editor = std::make_unique<Editor>(*kind);
    return true;
}
} // namespace

std::unique_ptr<ZeAudioPluginEditorInterface> ZeHostingEditorKit::MakeEditor(ZeAudioPlugin& plugin) const
{
    // The most derived kinds first: the order and the selector plug-ins are list plug-ins.
    std::unique_ptr<ZeAudioPluginEditorInterface> editor;
    if (MakeKindEditor<ZeAudioPluginOrder, ZeAudioPluginOrderEditor>(plugin, editor) ||
        MakeKindEditor<ZeAudioPluginSelector, ZeAudioPluginSelectorEditor>(plugin, editor) ||
        MakeKindEditor<ZeAudioPluginListBase, ZeAudioPluginListBaseEditor>(plugin, editor) ||
        MakeKindEditor<ZeAudioPluginModular, ZeAudioPluginModularEditor>(plugin, editor) ||
        MakeKindEditor<ZeAudioPluginMulti, ZeAudioPluginMultiEditor>(plugin, editor) ||
        MakeKindEditor<ZeSynthesizer, ZeSynthesizerEditor>(plugin, editor) ||
        MakeKindEditor<ZeAudioPluginMB, ZeAudioPluginMBEditor>(plugin, editor) ||
        MakeKindEditor<ZeAudioPluginWithEffectPipeline, ZeEffectPipelinePluginEditor>(plugin, editor))
        return editor;
    return ZeModulationEditorKit::MakeEditor(plugin);
}
