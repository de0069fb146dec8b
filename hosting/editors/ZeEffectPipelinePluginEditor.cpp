/*
 * Docks an FX list for the plug-in's effect pipeline under the generic editor; the build sets the
 * list pointer, the teardown clears it, and a state load refreshes the rows through it.
 */
#include "hosting/editors/ZeEffectPipelinePluginEditor.h"

#include "controls/panels/ZePanel.h"
#include "gui/layouts/ZeLayout.h"
#include "hosting/editors/ZeEffectPipelineEditor.h"

void ZeEffectPipelinePluginEditor::BuildPluginEditor(ZeControl* client)
{
    // The FX list takes the lower part; the generic editor fills the rest above.
    ZeSideLayout* below = ZeSideLayout::ZeSideLayout_Bottom(client);
    ZeAudioPluginEditor::BuildPluginEditor(client);
    auto* panel = new ZePanel(client, ZeString("Effects"), true);
    panel->SetCaption(ZeString("FX"), 2);
    m_effectList = new ZeEffectPipelineEditor(m_plugin, panel, ZeString("FX"));
    // Passing the list's current caption type back changes only the text.
    m_effectList->SetCaption(ZeString("FX"), m_effectList->captionType);
    m_effectList->minimalClientSize.height = 96;
    panel->SetOverlayControl(m_effectList);
    // The list gets a pointer to the plug-in's own pipeline, so its edits act on that object and
    // not on a copy.
    m_effectList->SetPipeline(&m_plugin.GetEffectPipeline());
    below->AddControl(panel);
}

void ZeEffectPipelinePluginEditor::DestroyEditorContents()
{
    // Only the pointer is dropped here, nothing is deleted; from now on OnStateLoaded and
    // GetEffectList see null.
    m_effectList = nullptr;
    ZeAudioPluginEditor::DestroyEditorContents();
}

void ZeEffectPipelinePluginEditor::OnStateLoaded()
{
    ZeAudioPluginEditor::OnStateLoaded();
    // Null while no editor is built; a later build shows the loaded effects through SetPipeline.
    if (m_effectList != nullptr)
        m_effectList->Refresh();
}
