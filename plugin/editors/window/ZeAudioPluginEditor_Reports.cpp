// The windows of the plug-in's load reports: the replacement log, the "Errors" viewer of the missing
// resources and the search for missing files.
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include "core/files/ZeFile.h"
#include "core/files/ZeFileFinder.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/ZeProcessingDialog.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "platform/ZeMessageBox.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeProgressReporter.h"
#include "plugin/state/ZeMissingFiles.h"

#include <vector>

namespace
{
// The modal result of the folder selector's "Ok".
constexpr int32_t kModalOk = 1;

// Shows what went wrong or was replaced while loading, and lets the user repair missing file
// paths. The log and the error text are only displayed, whereas the search is a loop: choose a
// folder, list its files, match them with the missing ones, show the report and apply it after a
// Yes. An empty or refused result leads back to the folder choice. MissingFilesSearch links the
// file listing to the progress dialog through a ZeProgressReporter.
ZeContentPtr Plain(const ZeString& text)
{
    return ZeContentPtr(text, 24);
}

// Short notices of the search go through here; the text is read as UTF-8 and the box has no title
// of its own.
void Inform(ZeControl* owner, const char* text)
{
    ShowInformationBox(owner, Plain(ZeString::FromUTF8(text)), ZeString());
}

// The missing-files search shows each folder it enters on its dialog and always goes on.
class MissingFilesSearch final : public ZeFolderVisitor
{
public:
    // Holds a reference, so the reporter, and the dialog it points to, must live until the listing
    // has finished.
    explicit MissingFilesSearch(ZeProgressReporter& reporter)
        : m_reporter(reporter)
    {
    }
    bool Visit(const ZeString& folderPath) override
    {
        m_reporter.SetInfo(folderPath, false);
        return true;
    }

private:
    ZeProgressReporter& m_reporter;
};
} // namespace

void ZeAudioPluginEditor::ShowReplacementLog(const ZeString& log)
{
    const ZeString title("Parameter replacement log");
    // Without windows (tools, tests with a box hook) the log goes to the platform's box, titled.
    if (ZeWindowSystem::GetCurrent() == nullptr || ZeMessageBox::HasHooks())
        ShowInformationBox(GetEditorWindow(), Plain(log), title);
    else
        ShowTextDialog(GetEditorWindow(), title, log);
}

bool ZeAudioPluginEditor::ShowMissingResourcesViewer(const ZeString& text)
{
    // The second button's content is left empty, and the viewer's answer is returned to the caller
    // unchanged.
    ZeContentPtr find = ZeContentPtr_LiteralIcon("Find", kZeIconSearch, 1, 24);
    return ShowInformationViewerWithButtons(GetEditorWindow(), Plain(text), ZeString("Errors"), find, ZeContentPtr());
}

// Returns true on each path, also when nothing was missing or the user gave up, so the result does
// not tell whether files were found.
bool ZeAudioPluginEditor::FindMissingFiles()
{
    std::vector<ZeString> missing;
    m_plugin.CollectMissingFiles(missing);
    ZeControl* owner = GetEditorWindow();
    if (missing.empty())
    {
        Inform(owner, "There are no missing files. If this is not true, please contact our support.");
        return true;
    }
    // Built once before the loop, so each new round runs the same selector again.
    ZeDirectorySelectorWindow selector(owner, ZeString("FindMissingFiles"), ZeString("Find missing files"), ZeString(),
                                       true);
    // Folder after folder, until files are found and applied or the user gives up.
    while (selector.RunDialog() == kModalOk)
    {
        ZeArray<ZeString> files;
        {
            // The inner block destroys the dialog before a notice or the report opens. Reporter
            // and visitor are declared after it and so are gone before it.
            ZeProcessingDialog searching(owner, Plain(ZeString("Searching...")), 0.0, 1.0, 0.0, false, 1, ZeString());
            searching.Show();
            ZeProgressReporter reporter;
            reporter.dialog = &searching;
            MissingFilesSearch search(reporter);
            ZeFile::GetFileList(false, true, ZeString(), selector.GetSelectedPath(), true, files, nullptr, &search);
        }
        // An empty folder and files without a match are told apart, so the user knows whether the
        // folder or its contents were wrong.
        if (files.Count() == 0)
        {
            Inform(owner, "No files have been found in that folder.");
            continue;
        }
        ZeString report;
        const std::vector<ZeFileReplacement> replacements = ZeMatchMissingFiles(missing, files, report);
        if (replacements.empty())
        {
            Inform(owner, "No files have been found.");
            continue;
        }
        // Nothing has been changed up to this point; declining leads back to the folder choice.
        if (!ShowInformationViewerWithButtons(owner, Plain(report), ZeString("Apply these changes?"),
                                              Plain(ZeString("Yes")), Plain(ZeString("No"))))
            continue;
        {
            // The range is the number of missing files, not of replacements: with 12 missing and 9
            // matched it still runs from 0 to 12.
            ZeProcessingDialog assigning(owner, Plain(ZeString("Assigning the new file paths...")), 0.0,
                                         static_cast<double>(missing.size()), 0.0, false, 1, ZeString());
            assigning.Show();
            m_plugin.ReplaceFilePaths(replacements, &assigning);
        }
        // Runs after the paths are replaced, so the button reflects what is still missing.
        UpdateMissingFilesButton();
        Inform(owner, "All files have been found.");
        break;
    }
    return true;
}
