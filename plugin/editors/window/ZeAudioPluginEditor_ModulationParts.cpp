// ZeAudioPluginEditor: what the plug-in's modulation parts tell the editor, carried out through the
// editor kit's members for the parts, and the auto-gain's progress display.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "dialogs/ZeProcessingDialog.h"
#include "drawing/ZeContent.h"
#include "gui/windowing/ZeWindows.h"
#include "plugin/core/ZePluginPart.h"

#include <memory>

namespace
{
/// The auto-gain's display: the wait cursor in every window while it lives and the progress dialog
/// over the plug-in's editor window (none without one).
class AutoGainProgress final : public ZeAutoGainDisplay
{
public:
    explicit AutoGainProgress(ZeAudioPlugin& plugin)
        : m_plugin(plugin)
    {
    }
    AutoGainProgress(const AutoGainProgress&) = delete;
    AutoGainProgress& operator=(const AutoGainProgress&) = delete;

    void ShowProgress(const ZeString& text, double steps) override
    {
        if (ZeControl* editor = m_plugin.GetEditorWindow())
        {
            m_dialog = std::make_unique<ZeProcessingDialog>(editor, ZeContentPtr(text, 0), 0.0, steps, 0.0, false, 1,
                                                            ZeString());
            m_dialog->Show();
        }
    }
    void Step() override
    {
        if (m_dialog)
            m_dialog->AdvanceProgress(1.0, 0, true);
    }

private:
    ZeAudioPlugin& m_plugin;
    // Declared first, so that the cursor comes back after the dialog went.
    ZeWaitCursorGuard m_wait;
    std::unique_ptr<ZeProcessingDialog> m_dialog;
};
} // namespace

std::unique_ptr<ZeAutoGainDisplay> ZeAudioPluginEditor::MakeAutoGainDisplay()
{
    return std::make_unique<AutoGainProgress>(m_plugin);
}

void ZeAudioPluginEditor::CloseToolWindows(bool withControls)
{
    // These windows sit under the application's dialog root, not under the editor window, so
    // nothing else takes them down; each holds pointers into the plug-in.
    const ZePluginEditorKit& kit = ZePluginEditorKit::Get();
    kit.CloseMIDISettings(m_plugin);
    for (ZePluginPart* part :
         {m_plugin.GetMultiParameterPart(), m_plugin.GetModulatorPart(), m_plugin.GetControllerPart(),
          m_plugin.GetArpPart(), m_plugin.GetLockPart(), m_plugin.GetCustomPluginPart()})
    {
        if (part != nullptr && withControls)
            kit.DestroyEditorControls(*part);
        else if (part != nullptr)
            kit.CloseEditorWindows(*part);
    }
}

void ZeAudioPluginEditor::ActualiseEditorControls(ZePluginPart& part)
{
    ZePluginEditorKit::Get().ActualiseEditorControls(part);
}

void ZeAudioPluginEditor::ActualisePartWindows(ZePluginPart& part)
{
    ZePluginEditorKit::Get().ActualisePartWindows(part);
}

void ZeAudioPluginEditor::CloseItemEditors(ZePluginPart& part)
{
    ZePluginEditorKit::Get().CloseItemEditors(part);
}

void ZeAudioPluginEditor::ResetItemEditors(ZePluginPart& part)
{
    ZePluginEditorKit::Get().ResetItemEditors(part);
}

void ZeAudioPluginEditor::OnItemLearned(ZePluginPart& part, int32_t item)
{
    ZePluginEditorKit::Get().OnItemLearned(part, item);
}
