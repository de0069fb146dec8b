// The editor's file questions, asked in the framework's file selection window; tests answer them
// through the question set with SetFileQuestion.
#include "editor/EditorFileDialogs.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"
#include "editor/EditorStrings.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"

namespace
{
ZeFileQuestion g_question = nullptr;
} // namespace

ZeFileQuestion SetFileQuestion(ZeFileQuestion question) noexcept
{
    ZeFileQuestion old = g_question;
    g_question = question;
    return old;
}

bool AskFileToSave(ZeControl* parent, const ZeString& name, const ZeString& caption,
                   const ZeFileTypeFilterList& filters, ZeString& path)
{
    if (!g_question)
    {
        // The first export opens in the home folder rather than on the computer view, which holds
        // no files to save among.
        ZeString start = path;
        if (start.IsEmpty())
            start = Concat(ZeFile::GetSpecialPath(ZeSpecialPath::UserProfile), ZeString("/"));
        if (!ZeSelectFile(parent, name, true, caption, &filters, ZeString(), start))
            return false;
        path = start;
        return true;
    }
    ZeString chosen;
    if (!g_question(parent, Concat(ZeString("File_"), name), caption, chosen) || chosen.IsEmpty())
        return false;
    // A name given without extension takes the filter's extension, as the file window does.
    if (ZeFile::GetFileExtension(chosen).IsEmpty() && filters.GetGroupCount() > 0 &&
        !filters.GetGroup(0).extensions.IsEmpty())
        chosen = Concat(chosen, ZeString("."), filters.GetGroup(0).extensions[0]);
    path = chosen;
    return true;
}

bool AskFileToOpen(ZeControl* parent, const ZeString& name, const ZeString& caption,
                   const ZeFileTypeFilterList& filters, ZeString& path)
{
    ZeString chosen;
    if (!g_question)
    {
        if (!ZeSelectFile(parent, name, false, caption, &filters, ZeString(), chosen))
            return false;
    }
    else if (!g_question(parent, Concat(ZeString("File_"), name), caption, chosen))
        return false;
    if (chosen.IsEmpty())
        return false;
    path = chosen;
    return true;
}

bool SelectAndLoadImageInto(ZeControl* parent, ZeBitmap& image)
{
    if (!g_question)
        return SelectAndLoadImage(parent, image, ZeString(), ZeString(), nullptr, ZeString());
    ZeString path;
    if (!g_question(parent, ZeString("LoadImage"), ZeString("Load image"), path) || path.IsEmpty())
        return false;
    try
    {
        ZeBitmap loaded;
        loaded.Load(path);
        image.CopyFrom(loaded);
        return true;
    }
    catch (const ZeException&)
    {
        ShowErrorBox(parent, ZeContentPtr(ZeFormatter("Error loading file \"{0}\".").AddString(path).GetText(), 24),
                     ZeString());
        return false;
    }
}
