// ZeFileListBox: filling from a folder, natural sorting, and renaming and deleting the current file.
#include "dialogs/files/ZeFileListBox.h"

#include "controls/ZeButton.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileFinder.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeFileDialogs_Internal.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"

#include <algorithm>
#include <string>
#include <vector>

ZeString ZeGetSingleExtension(const ZeFileTypeFilterList* filter)
{
    if (!filter)
        return ZeString();
    int32_t count = 0;
    ZeString extension;
    for (int32_t i = 0; i < filter->GetGroupCount(); ++i)
    {
        const auto& group = filter->GetGroup(i);
        count += group.extensions.Count();
        if (group.extensions.Count() == 1)
            extension = group.extensions[0];
    }
    return count == 1 ? extension : ZeString();
}

// [SECTION] Items

ZeFileListItem::ZeFileListItem(const ZeString& name, const ZeString& shown, bool folder, ZeBitmap* picture)
    : fileName(name)
    , displayText(shown)
    , itemFlags(folder ? kFolder : 0)
    , icon(picture)
{
}

ZeContentPtr ZeFileListItem::GetContent() const
{
    ZeContentPtr content(displayText, 24);
    if (icon)
        content.Edit().SetBitmap(icon);
    else if (IsFolder())
        content.Edit().SetIcon(kZeIconDirectory);
    return content;
}

int32_t ZeFileListItem::CompareText(const ZeString& text) const
{
    return ZeCompareNatural(fileName, text);
}

int32_t ZeFileListItem::CompareItem(const ZeListItem& other) const
{
    return ZeCompareNatural(fileName, static_cast<const ZeFileListItem&>(other).fileName);
}

// [SECTION] The list

ZeFileListBox::ZeFileListBox(ZeControl* parent, const ZeString& id, bool listFolders_, bool showIcons_)
    : ZeListControl(parent, id)
    , listFolders(listFolders_)
    , showIcons(showIcons_)
{
    // File names are shown as they are: the style's capitals would name files that do not exist
    // on a case-sensitive file system.
    flags.captionTextOption = false;
    SetModel(new ZeListBoxModel(true), true);
    if (showIcons)
    {
        itemHeight = std::max(itemHeight, 18);
        itemOptions |= kItemHeightInPixels;
    }
}

ZeFileListBox::~ZeFileListBox() = default;

void ZeFileListBox::SetDirectory(const ZeString& folderPath, const ZeFileTypeFilterList* fileFilter)
{
    folder = folderPath;
    filter = fileFilter;
    measuredRowHeight = -1;
    Items().Clear();
    ownSelection = -1;
    if (selection != &ownSelection)
        *selection = -1;
    // The folder is read unsorted: the list sorts its own shown texts once. The list shows names
    // and kinds only, so no entry's size or times are asked for.
    ZeFileEntry entry;
    if (listFolders)
    {
        ZeFileFinder folders(folder, true, false, nullptr);
        folders.SetNamesAndKindsOnly(true);
        while (folders.Next(entry))
            Items().Add(new ZeFileListItem(entry.GetName(), entry.GetName(), true,
                                           ze::detail::SafeFileIcon(ZeFile::CombinePath(folder, entry.GetName()))));
    }
    ze::detail::ZeFileTypeAcceptor acceptor(filter);
    const ZeString single = ZeGetSingleExtension(filter);
    ZeFileFinder files(folder, false, true, filter ? &acceptor : nullptr);
    files.SetNamesAndKindsOnly(true);
    while (files.Next(entry))
    {
        const ZeString& name = entry.GetName();
        const ZeString shown = single.IsEmpty() ? name : ze::detail::StripExtension(name);
        ZeBitmap* picture = showIcons ? ze::detail::SafeFileIcon(ZeFile::CombinePath(folder, name)) : nullptr;
        Items().Add(new ZeFileListItem(name, shown, false, picture));
    }
    SortItems();
    Actualise();
}

void ZeFileListBox::SortItems()
{
    // Files before folders, then the shown texts in natural order; ties keep their order. The
    // natural order is compared through keys made once per item.
    struct Keyed
    {
        std::u16string key;
        ZeListItem* item;
        bool folder;
    };
    ZeArray<ZeListItem*>& items = Items().items;
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(items.Count()));
    for (ZeListItem* item : items)
    {
        const auto* file = static_cast<const ZeFileListItem*>(item);
        keyed.push_back({ZeNaturalSortKey(file->displayText), item, file->IsFolder()});
    }
    // The framework's stable merge sort over the rows' positions (no allocation below 25600 rows).
    ZeArray<int32_t> order;
    for (int32_t i = 0; i < items.Count(); ++i)
        order.Add(i);
    order.Sort(
        [&keyed](int32_t l, int32_t r) noexcept
        {
            const Keyed& a = keyed[static_cast<size_t>(l)];
            const Keyed& b = keyed[static_cast<size_t>(r)];
            if (a.folder != b.folder)
                return a.folder ? 1 : 0;
            return b.key < a.key ? 1 : 0;
        });
    for (int32_t i = 0; i < items.Count(); ++i)
        items[i] = keyed[static_cast<size_t>(order[i])].item;
}

int32_t ZeFileListItem::MeasureHeight(ZeControl* list, int32_t availableWidth, bool isCurrent)
{
    // Every row is one line of the same font: the first row measured serves for all of them.
    auto* files = dynamic_cast<ZeFileListBox*>(list);
    if (!files)
        return ZeListItem::MeasureHeight(list, availableWidth, isCurrent);
    if (files->measuredRowHeight < 0)
        files->measuredRowHeight = ZeListItem::MeasureHeight(list, availableWidth, isCurrent);
    return files->measuredRowHeight;
}

ZeString ZeFileListBox::GetSingleExtension() const
{
    return ZeGetSingleExtension(filter);
}

ZeFileListItem* ZeFileListBox::GetSelectedFileItem() const
{
    auto* item = static_cast<ZeFileListItem*>(GetItem(GetSelection()));
    return item && !item->IsFolder() ? item : nullptr;
}

ZeString ZeFileListBox::GetSelectedFileName() const
{
    const ZeFileListItem* item = GetSelectedFileItem();
    return item ? item->fileName : ZeString();
}

ZeString ZeFileListBox::GetSelectedPath() const
{
    const ZeFileListItem* item = GetSelectedFileItem();
    return item ? ZeFile::CombinePath(folder, item->fileName) : ZeString();
}

ZeString ZeFileListBox::GetSelectedDisplayName() const
{
    const auto* item = static_cast<ZeFileListItem*>(GetItem(GetSelection()));
    return item ? item->displayText : ZeString();
}

ZeString ZeFileListBox::GetSelectedName() const
{
    const auto* item = static_cast<ZeFileListItem*>(GetItem(GetSelection()));
    return item ? item->fileName : ZeString();
}

ZeString ZeFileListBox::GetSelectedFullPath() const
{
    const auto* item = static_cast<ZeFileListItem*>(GetItem(GetSelection()));
    return item ? ZeFile::CombinePath(folder, item->fileName) : ZeString();
}

ZeString ZeFileListBox::GetSelectedBaseName() const
{
    const ZeString name = GetSelectedFileName();
    return GetSingleExtension().IsEmpty() ? name : ze::detail::StripExtension(name);
}

int32_t ZeFileListBox::FindByFileName(const ZeString& name) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (ZeCompareNatural(static_cast<ZeFileListItem*>(GetItem(i))->fileName, name) == 0)
            return i;
    return -1;
}

int32_t ZeFileListBox::FindByDisplayName(const ZeString& name) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (static_cast<ZeFileListItem*>(GetItem(i))->displayText.EqualsNoCase(name))
            return i;
    return -1;
}

void ZeFileListBox::SelectItemByName(const ZeString& name, bool notify)
{
    const int32_t index = FindByFileName(name);
    if (index >= 0)
        SelectIndex(index, notify);
}

// [SECTION] Buttons

void ZeFileListBox::AddFileButtons(ZeFileListBox* list, ZeLayout* layout, bool plain)
{
    if (!layout)
        layout = new ZeSideLayout(list, 3);
    const auto make = [&](const char* caption, const char* id, bool rename)
    {
        auto* button = new ZeButton(list, ZeString::Borrow(id), ZeContentPtr(ZeString::Borrow(caption), 24));
        button->SetButtonLook(!plain);
        button->clickEvent.AddHandler(list, [list, rename](ZeControlEventArgs&)
                                      { rename ? list->RenameSelected() : list->DeleteSelected(); });
        layout->AddControl(button);
    };
    make("Rename", "rename", true);
    make("Delete", "delete", false);
}

void ZeFileListBox::AddFileCaptionButtons(ZeFileListBox* list, ZeControl* control)
{
    ZeControl* target = control ? control : list;
    const auto make = [&](const char* id, int32_t icon, bool rename)
    {
        ZeContentPtr content = ZeContentPtr_LiteralIcon(nullptr, icon);
        auto* button = new ZeCaptionButton(ZeString::Borrow(id), content, false, ZeBoolBinding::Own());
        button->ClickEvent.AddHandler(list, [list, rename](ZeControlEventArgs&)
                                      { rename ? list->RenameSelected() : list->DeleteSelected(); });
        target->AddCaptionButton(button);
    };
    make("renamecb", kZeIconPencil, true);
    make("deletecb", kZeIconDelete, false);
}

// [SECTION] Rename and delete

void ZeFileListBox::RenameSelected()
{
    // Only a current file is renamed: a folder item or no item leaves nothing to rename.
    ZeFileListItem* item = GetSelectedFileItem();
    const ZeString path = GetSelectedPath();
    if (!item || path.IsEmpty())
        return;
    ZeString answer = item->displayText;
    const ZeString prompt = ZeFormatter("Rename file \"{0}\" to").AddString(item->displayText);
    if (!EditDialog(this, prompt, answer, true))
        return;
    answer.Trim();
    if (answer.IsEmpty())
        return;
    const ZeString single = GetSingleExtension();
    if (!single.IsEmpty())
        answer.AppendChar(u'.').Append(single);
    try
    {
        ZeFile::Rename(path, ZeFile::CombinePath(ZeFile::GetDirectory(path), answer), true);
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 24), ZeString());
        return;
    }
    item->fileName = answer;
    item->displayText = single.IsEmpty() ? answer : ze::detail::StripExtension(answer);
    SortItems();
    SelectItemByName(answer, false);
    Actualise();
}

void ZeFileListBox::DeleteSelected()
{
    ZeFileListItem* item = GetSelectedFileItem();
    const ZeString path = GetSelectedPath();
    if (!item || path.IsEmpty())
        return;
    const ZeString text = ZeFormatter("Are you sure you want to delete the file?<p><p singleline=1><cred>{0}</cred>")
                              .AddString(ze::detail::EscapeSTML(item->displayText));
    if (!AskQuestion(this, ze::detail::STMLContent(text), false, ZeString()))
        return;
    try
    {
        ZeFile::Delete(path);
        const int32_t index = Items().IndexOf(item);
        Items().items.RemoveAt(index, true, true);
        delete item;
        if (GetSelection() >= GetCount())
            SelectIndex(GetCount() - 1, false);
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 24), ZeString());
    }
    Actualise();
}

bool ZeFileListBox::OnDeleteKey()
{
    DeleteSelected();
    return true;
}
