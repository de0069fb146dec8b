// The hosting plug-in kinds make their own editors.
#include "hosting/editors/ZeHostedPluginEditors.h"

#include "hosting/editors/ZeEffectPipelinePluginEditor.h"
#include "hosting/editors/multiband/ZeBandMenu.h"
#include "modulation/editors/ZeModulationEditorKit.h"

namespace
{

/// The maker of one kind's editor object.
template <class Editor, class Kind> std::unique_ptr<ZeAudioPluginEditorInterface> Make(Kind& plugin)
{
    return std::make_unique<Editor>(plugin);
}

} // namespace

void ZeInstallHostingEditors() noexcept
{
    static const ZeModulationEditorKit kKit;
    if (dynamic_cast<const ZeModulationEditorKit*>(ZeEditorKit::GetInstalled()) == nullptr)
        ZeEditorKit::Install(&kKit);
    ZeAudioPluginListBase::s_makeEditor = &Make<ZeAudioPluginListBaseEditor, ZeAudioPluginListBase>;
    ZeAudioPluginOrder::s_makeEditor = &Make<ZeAudioPluginOrderEditor, ZeAudioPluginOrder>;
    ZeAudioPluginSelector::s_makeEditor = &Make<ZeAudioPluginSelectorEditor, ZeAudioPluginSelector>;
    ZeAudioPluginModular::s_makeEditor = &Make<ZeAudioPluginModularEditor, ZeAudioPluginModular>;
    ZeAudioPluginMulti::s_makeEditor = &Make<ZeAudioPluginMultiEditor, ZeAudioPluginMulti>;
    ZeAudioPluginMB::s_makeEditor = &Make<ZeAudioPluginMBEditor, ZeAudioPluginMB>;
    ZeSynthesizer::s_makeEditor = &Make<ZeSynthesizerEditor, ZeSynthesizer>;
    ZeAudioPluginWithEffectPipeline::s_makeEditor =
        &Make<ZeEffectPipelinePluginEditor, ZeAudioPluginWithEffectPipeline>;
}

void ZeSynthesizerEditor::BuildPluginEditor(ZeControl* client)
{
    ZeAudioPluginEditor::BuildPluginEditor(client);
    CreateEditorHook(client);
}
