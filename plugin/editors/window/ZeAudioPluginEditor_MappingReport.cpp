// ZeAudioPluginEditor: the editor's report window, which shows the plug-in's mapping reports: all
// mappings (the "Map" button of the toolbar) and the per-voice mappings (the "Map" caption button of
// a modulation panel).
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "dialogs/ZeEditDialog.h"
#include "gui/ZeCaptionButton.h"
#include "modulation/ZePluginModulation.h"

void ZeAudioPluginEditor::ShowAllMappings(ZeControl* button)
{
    ZeString report;
    ZeString duplicities;
    ZeString warnings;
    ZePluginModulation(m_plugin).BuildMappingReport(report, duplicities, warnings);
    ZeControl* parent = button != nullptr && button->window != nullptr ? button->window : GetEditorWindow();
    ShowReportDialog(parent, ZeString("All current mappings"), warnings.Append(duplicities).Append(report));
}

void ZeAudioPluginEditor::ShowReportDialog(ZeControl* parent, const ZeString& caption, const ZeString& text)
{
    // A second click while the report shows closes it.
    if (m_reportWindow && m_reportWindow->IsVisibleWithParents(true) && m_reportWindow->size.width > 0 &&
        m_reportWindow->size.height > 0)
    {
        m_reportWindow.reset();
        return;
    }
    m_reportWindow.reset();
    m_reportText = text;
    auto dialog = std::make_unique<ZeEditDialog>(parent, ZeString("Report"), ZeString("All current mappings"),
                                                 m_reportText, false, nullptr, false, 1, true);
    dialog->SetCaption(caption, dialog->captionType);
    // The report's text width, in place of a quarter of the screen.
    dialog->minimalClientSize.width = 300;
    dialog->ShowWindow();
    m_reportWindow = std::move(dialog);
}

void ZeAudioPluginEditor::ShowPerVoiceMappings(ZeControl* parent)
{
    ShowReportDialog(parent != nullptr ? parent : GetEditorWindow(), ZeString("All current per-voice mappings"),
                     m_plugin.BuildPerVoiceMappingReport());
}

ZeCaptionButton* ZeAudioPluginEditor::CreatePerVoiceMapButton(ZeControl* panel)
{
    auto* button = new ZeCaptionButton(ZeString("Map"), ZeContentPtr(ZeString("Map"), 0), false, ZeBoolBinding());
    button->help = ZeString("<name>Map</name> button displays all current mappings of per-voice modulation.");
    panel->AddCaptionButton(button);
    ZeGlobalEventLock lock;
    button->ClickEvent.AddHandler(this, [this, panel](ZeControlEventArgs&)
                                  { ShowPerVoiceMappings(panel->window != nullptr ? panel->window : panel); });
    return button;
}
