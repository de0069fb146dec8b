// ZeFileButton: choosing files through the file selection window, and files dropped on the button.
#include "plugin/editors/panel/ZeFileButton.h"

#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"

#include <utility>

// Gathers file paths from a selection window or a drop and announces them through one event. Both
// ways store the list before raising the event, because its arguments carry only the button and
// handlers read the files from there.
ZeFileButton::ZeFileButton(ZeControl* parent, const ZeString& id, const ZeContentPtr& content,
                           const ZeString& dialogTitle, bool saveMode, bool multipleFiles)
    : ZeControlAcceptFilesT<ZeButton>(parent, id, content)
    , dialogTitle(dialogTitle)
    , options(static_cast<uint8_t>((saveMode ? kSaveMode : 0) | (multipleFiles ? kMultipleFiles : 0)))
{
}

void ZeFileButton::Click()
{
    // Without groups the window gets null instead of an empty list.
    const ZeFileTypeFilterList* list = filters.GetGroupCount() > 0 ? &filters : nullptr;
    ZeArray<ZeString> chosen;
    if (options & kMultipleFiles)
    {
        // Leaving here, as in the single-file case, keeps the earlier files and raises no event.
        if (!ZeSelectFiles(this, id, IsSaveMode(), dialogTitle, list, ZeString(), chosen))
            return;
    }
    else
    {
        ZeString path;
        if (!ZeSelectFile(this, id, IsSaveMode(), dialogTitle, list, ZeString(), path))
            return;
        chosen.Add(path);
    }
    files = std::move(chosen);
    ZeControlEventArgs args;
    args.control = this;
    FilesChosenEvent.Post(args);
}

bool ZeFileButton::AcceptFiles(const ZeArray<ZeString>& paths)
{
    if (paths.IsEmpty() || !IsEnabledUpToRoot())
        return false;
    // Only files of the button's groups: a tool that writes must not rewrite a file of another kind.
    ZeArray<ZeString> taken;
    // A mixed drop is taken in part: with a filter that accepts only one of two paths, that one is
    // kept and the drop still succeeds.
    for (const ZeString& path : paths)
        if (filters.GetGroupCount() == 0 || filters.Accepts(path))
            taken.Add(path);
    if (taken.IsEmpty())
        return false;
    // Asked after filtering, so a drop with nothing to take never brings up the question.
    if (IsSaveMode() && !AskQuestion(this, ZeContentPtr(ZeString("Are you sure you want to rewrite the file(s)?"), 24),
                                     true, ZeString()))
        return false;
    files = std::move(taken);
    ZeControlEventArgs args;
    args.control = this;
    FilesChosenEvent.ExecuteImmediately(args);
    return true;
}
