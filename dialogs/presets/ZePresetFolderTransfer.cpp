// ZePresetBrowser: export of a folder into a "zepresets" file, import of such files into a folder,
// and the report of the presets' authors.
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZePanel.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZePresetBrowser.h"
#include "dialogs/presets/ZePresetBrowser_Internal.h"
#include "dialogs/presets/ZePresetTreeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"

#include <map>

namespace
{
// Moves a preset folder between the browser's tree and a file, and counts the presets by author.
// The four handlers at the end take the selected folder, return quietly when there is none, and do
// the rest inside Guarded. An import first loads its file into a tree of its own, then merges it
// into the folder or puts it in place of the folder's contents. After that the presets are saved
// and the folder tree is rebuilt. The headless parts open no windows and work only on the
// elements, texts and paths they are given.
constexpr int32_t kModalOk = 1;
// These answers are positions in the button list that ImportFolder builds: Add is 0, Replace is 1.
// Reordering the buttons there means changing these values too.
constexpr int32_t kAnswerAdd = 0;
constexpr int32_t kAnswerReplace = 1;
constexpr int32_t kMergeAddAll = 2;

void PresetFilter(ZeFileTypeFilterList& filters)
{
    filters.Add(ZeString("Preset files"), ZeString("zepresets"));
}

ZeContentPtr Message(const ZeString& text)
{
    return ZeContentPtr(text, 24);
}

// Names are compared without regard to case. Callers use this to pass over folders and other
// elements while they walk a tree.
bool IsPreset(const ZeXMLElement& e)
{
    return e.GetName().EqualsNoCase(ZeString(ze::detail::kPresetElement));
}

// Orders the author map. Names that differ only in case are one key, so "Ann" and "ANN" share a
// count, listed under the spelling met first.
struct NoCaseLess
{
    bool operator()(const ZeString& a, const ZeString& b) const noexcept
    {
        return a.CompareNoCase(0, b, 0, 2147483647) < 0;
    }
};

// The report of an import: how many presets were added.
void ShowAddedCount(ZeControl* owner, int32_t count)
{
    ShowInformationBox(owner, Message(ZeFormatter("{0} new presets have been added.").AddInteger(count).GetText()),
                       ZeString());
}
} // namespace

// ---- Headless parts --------------------------------------------------------------------------------

void ZePresetBrowser::ExportFolderTo(const ZeXMLElement& folder, const ZeString& path)
{
    folder.SaveToFile(path, true);
}

// Puts the text in front of the info of each preset below root, at any depth. The text "Author:
// Ann" with a line break, before the info "Warm pad", gives two lines, from which GetAuthor later
// reads "Ann".
void ZePresetBrowser::StampPresetInfo(ZeXMLElement& root, const ZeString& text)
{
    // With no text the tree stays as loaded: no info attribute is added or trimmed.
    if (text.IsEmpty())
        return;
    ze::detail::ForEachBelow(root,
                             [&](ZeXMLElement& e)
                             {
                                 if (!IsPreset(e))
                                     return;
                                 ZeString info = text;
                                 info.Append(ze::detail::PresetText(e, "info"));
                                 // Trimming comes after the joining, so a line break at the end of
                                 // the text goes away when the preset had no info, but stays as a
                                 // separator when it had some.
                                 info.Trim();
                                 e.SetAttribute("info", ZeVariant(info));
                             });
}

// Returns the number of presets now in the folder, those in subfolders included and the subfolders
// themselves not counted. The two elements must belong to different trees, because the folder is
// emptied before the other is copied.
int32_t ZePresetBrowser::ReplaceFolderContents(ZeXMLElement& folder, const ZeXMLElement& imported)
{
    folder.RemoveAllSubItems();
    ZeXMLElement::CopySubItems(folder, imported);
    return folder.CountSubItemsRecursive(ZeString(ze::detail::kPresetElement));
}

// Takes what follows the first "Author: " up to the end of that line. Without that prefix it
// returns false and leaves author as it was. An empty name after the prefix still returns true.
bool ZePresetBrowser::GetAuthor(const ZeString& info, ZeString& author)
{
    const ZeString prefix("Author: ");
    const int32_t at = info.FindNoCase(prefix);
    if (at < 0)
        return false;
    const int32_t start = at + prefix.Length();
    const int32_t end = info.FindChar(u'\n', start);
    // For "Lead", a line break, "Author: Ann", a line break and "Soft", at is 5, start is 13 and
    // end is 16, which gives the 3 characters "Ann". Without a further line break the name runs to
    // the end of the info.
    author = info.Mid(start, (end < 0 ? info.Length() : end) - start);
    return true;
}

// Each preset is counted in total and then either under an author or as undefined, so the counts
// add up. Infos with "Author: Ann", "Author: ann" and no author give total 3, undefined 1 and the
// line "Ann: 2".
ZeString ZePresetBrowser::MakeAuthorReport(const ZeXMLElement& folder)
{
    int32_t total = 0;
    int32_t undefined = 0;
    std::map<ZeString, int32_t, NoCaseLess> authors;
    ze::detail::ForEachBelow(folder,
                             [&](ZeXMLElement& e)
                             {
                                 if (!IsPreset(e))
                                     return;
                                 ++total;
                                 ZeString author;
                                 if (GetAuthor(ze::detail::PresetText(e, "info"), author))
                                     ++authors[author];
                                 else
                                     ++undefined;
                             });
    ZeString report = ZeFormatter("Total: {0}\nUndefined: {1}\n").AddInteger(total).AddInteger(undefined).GetText();
    report.Append(ZeString("\n"));
    // Line breaks go between the entries only, so the report does not end with an empty line.
    bool first = true;
    for (const auto& [author, count] : authors)
    {
        if (!first)
            report.Append(ZeString("\n"));
        first = false;
        report.Append(author);
        report.Append(ZeString(": "));
        report.Append(ZeString::FromInteger(count));
    }
    return report;
}

// ---- Handlers --------------------------------------------------------------------------------------

void ZePresetBrowser::ExportFolder()
{
    ZeXMLElement* folder = GetSelectedFolder();
    if (!folder)
        return;
    Guarded(false,
            [&]
            {
                ZeFileTypeFilterList filters;
                PresetFilter(filters);
                ZeFileSelectorWindow window(this, ZeString("ExportPresets"), true,
                                            ZeString("Export a preset directory"), &filters, ZeString(), 0);
                if (window.RunDialog() != kModalOk)
                    return;
                ExportFolderTo(*folder, window.GetFullPath());
            });
}

void ZePresetBrowser::ImportFolder()
{
    ZeXMLElement* folder = GetSelectedFolder();
    if (!folder)
        return;
    Guarded(
        true,
        [&]
        {
            ZeFileTypeFilterList filters;
            PresetFilter(filters);
            ZeFileSelectorWindow window(this, ZeString("ExportPresets"), false, ZeString("Import a preset directory"),
                                        &filters, ZeString(), 0);
            // The edit becomes part of the file dialog, in its custom panel if there is one. Its
            // text must be read while the dialog object still exists, which is why it is fetched
            // right after the dialog closes.
            ZeEdit* info = ZeEdit::ZeEdit_MultiLine(window.customPanel ? static_cast<ZeControl*>(window.customPanel)
                                                                       : static_cast<ZeControl*>(&window),
                                                    ZeString("Info"), ZeString(), false);
            info->SetCaption(ZeString("Add text to information"), 1);
            info->minimalClientSize.height = 100;
            info->layoutRatio.y = 100;
            (new ZeSideLayout(info->parent, 2))->AddControl(info);
            if (window.RunDialog() != kModalOk)
                return;
            const ZeString path = window.GetFullPath();
            const ZeString stamp = info->GetText();
            // The file is read before the question is asked, so one that fails to load ends the
            // import while the folder is still unchanged.
            ZeXMLElement imported;
            imported.LoadFromFile(path);

            ZeArray<ZeString> buttons;
            buttons.Add(ZeString("Add"));
            buttons.Add(ZeString("Replace"));
            buttons.Add(ZeString("Cancel"));
            const int32_t answer = ZeWindowSystem::AskQuestionWithButtons(
                this,
                ZeString(
                    "Do you want to replace the contents of the selected folder or add the imported presets next to "
                    "existing presets?"),
                buttons, 2, ZeString());
            // Cancel is button 2 and matches neither answer, so it leaves before anything is
            // changed or saved.
            if (answer != kAnswerAdd && answer != kAnswerReplace)
                return;
            // The stamp goes on the loaded tree before it joins the folder, so presets already in
            // the folder keep their info.
            StampPresetInfo(imported, stamp);
            if (answer == kAnswerReplace)
            {
                const int32_t count = ReplaceFolderContents(*folder, imported);
                ShowInformationBox(this,
                                   Message(ZeFormatter("The contents have been replaced with {0} new presets.")
                                               .AddInteger(count)
                                               .GetText()),
                                   ZeString());
            }
            else
            {
                const int32_t count = ZePresetManager::MergePresets(*folder, imported, -1, kMergeAddAll, false, false);
                ShowAddedCount(this, count);
            }
            Save();
            RebuildFolderTree();
        });
}

// Merges the matching files one after another into the selected folder and reports a single sum
// for all of them.
void ZePresetBrowser::ImportAllFiles()
{
    ZeXMLElement* folder = GetSelectedFolder();
    if (!folder)
        return;
    Guarded(
        true,
        [&]
        {
            ZeDirectorySelectorWindow window(this, ZeString("ImportAllFiles"),
                                             ZeString("Import all files from a directory"), ZeString(), true);
            if (window.RunDialog() == kModalOk)
            {
                ZeArray<ZeString> files;
                ZeFile::GetFileList(false, true, ZeString(), window.GetSelectedPath(), true, files, nullptr, nullptr);
                const ZeString extension(".zepresets");
                int32_t sum = 0;
                for (const ZeString& file : files)
                {
                    // The length test keeps the start of the comparison from going negative. For
                    // "bank.ZEPRESETS" the last 10 of 14 characters are compared, from position 4,
                    // and case does not matter.
                    if (file.Length() < extension.Length() ||
                        file.CompareNoCase(file.Length() - extension.Length(), extension, 0, extension.Length()) != 0)
                        continue;
                    // The try block is inside the loop: a file that fails is reported and the next
                    // one is still imported. Presets merged from earlier files stay, and so does
                    // their count.
                    try
                    {
                        ZeXMLElement imported;
                        imported.LoadFromFile(file);
                        sum += ZePresetManager::MergePresets(*folder, imported, -1, kMergeAddAll, true, false);
                    }
                    catch (const ZeException& e)
                    {
                        ze::detail::ShowPresetError(this, e);
                    }
                }
                ShowAddedCount(this, sum);
            }
            Save();
            RebuildFolderTree();
        });
}

// The same report goes to the clipboard and into the message box, so it can be pasted elsewhere
// after the box is closed.
void ZePresetBrowser::ShowAuthors()
{
    ZeXMLElement* folder = GetSelectedFolder();
    if (!folder)
        return;
    Guarded(false,
            [&]
            {
                const ZeString report = MakeAuthorReport(*folder);
                ZeClipboard::SetText(report);
                ShowInformationBox(this, Message(report), ZeString());
            });
}
