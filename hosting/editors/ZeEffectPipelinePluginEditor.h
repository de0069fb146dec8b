// ZeEffectPipelinePluginEditor: the editor of a plug-in with an effect pipeline, its generic editor
// with the FX list below.
#pragma once

#include "hosting/ZeAudioPluginWithEffectPipeline.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

class ZeEffectPipelineEditor;

/// The plug-in's generic editor with the panel "Effects" below it: the FX list of the plug-in's
/// pipeline, captioned "FX". Made by the hosting editor kit (ZeHostingEditorKit); see
/// ZeAudioPluginEditor for its ownership. GUI thread.
class ZeEffectPipelinePluginEditor : public ZeAudioPluginEditor
{
public:
    explicit ZeEffectPipelinePluginEditor(ZeAudioPluginWithEffectPipeline& plugin)
        : ZeAudioPluginEditor(plugin)
        , m_plugin(plugin)
    {
    }

    /// The plug-in's editor object, made through the plug-in when it has none yet.
    static ZeEffectPipelinePluginEditor& Of(ZeAudioPluginWithEffectPipeline& plugin)
    {
        return static_cast<ZeEffectPipelinePluginEditor&>(ZeAudioPluginEditor::Of(plugin));
    }

    void BuildPluginEditor(ZeControl* client) override;
    /// Forgets the FX list, then the base's teardown of the editor's contents.
    void DestroyEditorContents() override;
    /// A loaded state shows its effects.
    void OnStateLoaded() override;

    /// The FX list while the editor is open, else null.
    ZeEffectPipelineEditor* GetEffectList() const noexcept { return m_effectList; }

private:
    ZeAudioPluginWithEffectPipeline& m_plugin;
    ZeEffectPipelineEditor* m_effectList = nullptr;
};
