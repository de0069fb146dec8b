// The editor's undo and redo buttons: made in the editor's layout, enabled while the plug-in's
// history has a step to take, and forgotten with the editor's contents.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "controls/ZeButton.h"
#include "drawing/ZeContent_Builders.h"
#include "gui/layouts/ZeLayout.h"

void ZeAudioPluginEditor::ActualiseUndoButtons()
{
    if (m_undoButton != nullptr)
        m_undoButton->SetEnabled(m_plugin.CanUndo());
    if (m_redoButton != nullptr)
        m_redoButton->SetEnabled(m_plugin.CanRedo());
}

namespace
{
/// A button of the history in the parent's last layout, whose click runs the operation.
template <class Run>
ZeButton* MakeHistoryButton(ZeControl* parent, ZeEventReceiver* receiver, const char* name, int32_t icon,
                            const ZeString& help, Run run)
{
    ZeLayout* layout = ZeLayout::GetLastLayout(parent);
    ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, icon);
    auto* button = new ZeButton(parent, ZeString::FromLatin1(name), content);
    layout->AddControl(button);
    {
        ZeGlobalEventLock lock;
        button->clickEvent.AddHandler(receiver, [run](ZeControlEventArgs&) { run(); });
    }
    button->SetHelp(help);
    return button;
}
} // namespace

ZeButton* ZeAudioPluginEditor::CreateUndoButton(ZeControl* parent)
{
    m_undoButton = MakeHistoryButton(parent, this, "Undo", 54,
                                     ZeString("<name><img icon=undo> Undo</name> button reverts the last change. Only "
                                              "changes to automatable or modulatable parameters and global settings "
                                              "(load/randomize) are stored."),
                                     [this] { m_plugin.Undo(); });
    ActualiseUndoButtons();
    return m_undoButton;
}

ZeButton* ZeAudioPluginEditor::CreateRedoButton(ZeControl* parent)
{
    m_redoButton = MakeHistoryButton(
        parent, this, "Redo", 55, ZeString("<name><img icon=redo> Redo</name> button reverts the last undo operation."),
        [this] { m_plugin.Redo(); });
    ActualiseUndoButtons();
    return m_redoButton;
}

void ZeAudioPluginEditor::ForgetUndoButtons() noexcept
{
    m_undoButton = nullptr;
    m_redoButton = nullptr;
}
