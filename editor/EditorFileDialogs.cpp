// The editor's file questions. Until the framework's file selection window is part of the build,
// the name is asked in the text dialog: a full path, or a name that goes to the home folder.
#include "editor/EditorFileDialogs.h"

#include "core/ZeException.h"
#include "core/ZeFile.h"
#include "core/ZeFileTypeFilterList.h"
#include "core/ZeFormatter.h"
#include "dialogs/ZeEditDialog.h"
#include "drawing/ZeContent.h"
#include "editor/EditorStrings.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"

#include <cstdlib>

namespace
{
ZeFileQuestion g_question = nullptr;

bool Ask(ZeControl* parent, const ZeString& windowId, const ZeString& caption, ZeString& path)
{
    if (g_question)
        return g_question(parent, windowId, caption, path);
    ZeString text;
    if (!EditDialogWithId(parent, windowId, caption, text, true, nullptr, false))
        return false;
    text.Trim();
    if (text.IsEmpty())
        return false;
    if (text[0] != u'/')
    {
        const char* home = std::getenv("HOME");
        text = ZeFile::CombinePath(ZeString::FromUTF8(home && *home ? home : "/tmp"), text);
    }
    path = text;
    return true;
}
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
    ZeString chosen;
    if (!Ask(parent, Concat(ZeString("File_"), name), caption, chosen) || chosen.IsEmpty())
        return false;
    // A name typed without extension takes the filter's extension, as the file window does.
    if (ZeFile::GetFileExtension(chosen).IsEmpty() && filters.GetGroupCount() > 0 &&
        !filters.GetGroup(0).extensions.IsEmpty())
        chosen = Concat(chosen, ZeString("."), filters.GetGroup(0).extensions[0]);
    path = chosen;
    return true;
}

bool SelectAndLoadImageInto(ZeControl* parent, ZeBitmap& image)
{
    ZeString path;
    if (!Ask(parent, ZeString("LoadImage"), ZeString("Load image"), path) || path.IsEmpty())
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
