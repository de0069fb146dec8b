// ZeAudioPlugin: the A-H slots' ABCD morph, run on the editor window.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/editors/window/ZeABCDMorphingEditor.h"

#include <memory>

namespace
{
/// Loads the state taken before the morph (marked as a restricted tree, as every slot load).
void LoadMorphSnapshot(ZeAudioPlugin& plugin, ZeABCDMorphingEditor& editor)
{
    // The reference names the tree inside the dialog, so the flag stays set on it and a second
    // load with the same tree changes nothing about it. The dialog therefore has to be alive
    // whenever this is called.
    ZeXMLElement& snapshot = editor.stateSnapshot;
    snapshot.SetFlags(static_cast<uint8_t>(snapshot.GetFlags() | ZeXMLElement::kRootFlag));
    ZeStoreContext context{0, &snapshot};
    plugin.StoreSettingsSnapshot(context);
}
} // namespace

// Without an editor window there is nothing to run on and the call does nothing. The dialog object
// is kept until FinishAHPresetMorph returns, because that method still reads its snapshot and may
// ask it to apply the morph again.
void ZeAudioPluginEditor::OnAHPresetMorph()
{
    ZeControl* window = GetEditorWindow();
    if (window == nullptr)
        return;
    auto editor = std::make_unique<ZeABCDMorphingEditor>(window, &m_plugin);
    const int32_t result = editor->RunModal();
    FinishAHPresetMorph(*editor, result);
    editor.reset();
}

void ZeAudioPluginEditor::FinishAHPresetMorph(ZeABCDMorphingEditor& editor, int32_t result)
{
    // Result 1 keeps the morph; with another result the snapshot is loaded back and no automation
    // is sent.
    if (result == 1)
    {
        if (m_plugin.GetAHCurrent() >= 0 && m_plugin.GetAHCurrent() < 4)
        {
            // Slots 0 to 3 carry the letters A to D: slot 2 gives u'A' + 2, which is C. From slot
            // 4 on the morph touches none of its own sources, so no question is asked.
            const char16_t letter[2] = {static_cast<char16_t>(u'A' + m_plugin.GetAHCurrent()), 0};
            ZeContentPtr question;
            question.Edit().SetSTMLText(
                ZeFormatter(ZeString("Preset {0} is currently selected, which means that the changes you have made "
                                     "using ABCD morphing will replace that preset. ABCD morphing uses presets A,B,C "
                                     "and D, so next time you use it you would be morphing different presets, because "
                                     "you are about to change one of them.<p><p><b>Would you like to select preset "
                                     "E, so that the ABCD settings are preserved?"))
                    .AddString(ZeString::FromUTF16(letter, 1))
                    .GetText());
            if (AskQuestion(GetEditorWindow(), question, true, ZeString()))
            {
                // The slot keeps its content; the morph is made again in slot E.
                LoadMorphSnapshot(m_plugin, editor);
                // The previous slot has to be noted before the current one is overwritten. The
                // snapshot is loaded once with the old slot current and once with slot 4 current,
                // and only then is the morph applied, so it lands in E.
                m_plugin.SetAHPrevious(m_plugin.GetAHCurrent());
                m_plugin.SetAHRequested(4);
                m_plugin.SetAHCurrent(4);
                LoadMorphSnapshot(m_plugin, editor);
                editor.ApplyMorph();
            }
        }
        // Sent whichever way the question was answered, and also when it was not asked.
        ZeAudioPluginInterface::SendAllAutomation(m_plugin, false);
    }
    else
        LoadMorphSnapshot(m_plugin, editor);
    SetupGUI();
    if (ZeControl* window = GetEditorWindow())
        window->Invalidate();
}
