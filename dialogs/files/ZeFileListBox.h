// ZeFileListBox: the files of one folder, filtered by file type, naturally sorted, with rename and delete.
#pragma once

#include "controls/lists/ZeListControl.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeBitmap;
class ZeCaptionButton;
class ZeFileTypeFilterList;
class ZeLayout;

/// One entry of a file list: its name in the folder, the text it shows (the name, or the name
/// without its extension when the list's filter names one extension) and its icon (shared, not owned).
class ZeFileListItem : public ZeListItem
{
public:
    static constexpr uint8_t kFolder = 1;
    /// Marked in a list that lets several files be chosen.
    static constexpr uint8_t kSelected = 2;

    ZeFileListItem(const ZeString& name, const ZeString& shown, bool folder, ZeBitmap* picture);

    bool IsFolder() const noexcept { return (itemFlags & kFolder) != 0; }
    bool IsSelected() const override { return (itemFlags & kSelected) != 0; }
    void SetSelected(bool value) override
    {
        itemFlags = static_cast<uint8_t>(value ? itemFlags | kSelected : itemFlags & ~kSelected);
    }
    ZeContentPtr GetContent() const override;
    ZeString GetId() const override { return fileName; }
    /// Natural order of the file names (digit runs by value, accents folded, case ignored).
    int32_t CompareText(const ZeString& text) const override;
    int32_t CompareItem(const ZeListItem& other) const override;
    int32_t MeasureHeight(ZeControl* list, int32_t availableWidth, bool isCurrent) override;

    ZeString fileName;
    ZeString displayText;
    uint8_t itemFlags = 0;
    ZeBitmap* icon = nullptr;
};

/// The files of one folder that pass a file-type filter and, optionally, its sub-folders after
/// them, sorted in natural order. A filter that names one extension hides it in the shown texts and
/// keeps it on renamed files. Rename and Delete act on the current file only: without a current
/// item, or on a folder item, they do nothing. The list shows the folder as it was at the last
/// SetDirectory and does not watch the disk.
///
/// The filter is the caller's and must outlive the list (or be replaced). GUI thread.
class ZeFileListBox : public ZeListControl
{
public:
    ZeFileListBox(ZeControl* parent, const ZeString& id, bool listFolders, bool showIcons);
    /// The layout word's form: no folders, icons.
    explicit ZeFileListBox(ZeControl* parent)
        : ZeFileListBox(parent, ZeString(), false, true)
    {
    }
    ~ZeFileListBox() override;

    /// Fills the list from the folder (null filter: every file). Listing errors pass to the caller.
    void SetDirectory(const ZeString& folderPath, const ZeFileTypeFilterList* fileFilter);
    const ZeString& GetDirectory() const noexcept { return folder; }
    const ZeFileTypeFilterList* GetFilter() const noexcept { return filter; }

    /// The current item when it is a file, else null.
    ZeFileListItem* GetSelectedFileItem() const;
    /// The current item's file name when it is a file, else empty.
    ZeString GetSelectedFileName() const;
    /// The folder joined with the current file's name, empty when the current item is no file.
    ZeString GetSelectedPath() const;
    /// The current item's shown text, empty without one.
    ZeString GetSelectedDisplayName() const;
    /// The current item's file name, file or folder.
    ZeString GetSelectedName() const;
    /// The current item's name joined to the folder, file or folder.
    ZeString GetSelectedFullPath() const;
    /// The current file name without the extension when the filter names one extension.
    ZeString GetSelectedBaseName() const;
    /// The index of the item whose file name equals the text in natural order, or -1.
    int32_t FindByFileName(const ZeString& name) const;
    /// The index of the item whose shown text equals the text ignoring case, or -1.
    int32_t FindByDisplayName(const ZeString& name) const;
    /// Selects the item whose file name equals the name in natural order; nothing when none does.
    void SelectItemByName(const ZeString& name, bool notify);

    /// The one extension the filter names, or empty.
    ZeString GetSingleExtension() const;

    /// "Rename" and "Delete" buttons (ids "rename", "delete") in the layout, or in a new bottom
    /// side layout on the list; plain leaves them without the button look.
    static void AddFileButtons(ZeFileListBox* list, ZeLayout* layout, bool plain);
    /// The same as caption buttons ("renamecb", "deletecb") on the control, or on the list.
    static void AddFileCaptionButtons(ZeFileListBox* list, ZeControl* control);

    /// Asks for a new name of the current file and renames it; errors go to an error box.
    void RenameSelected();
    /// Asks before deleting the current file; errors go to an error box.
    void DeleteSelected();
    bool OnDeleteKey() override;

    ZeString folder;
    bool listFolders = false;
    bool showIcons = false;
    const ZeFileTypeFilterList* filter = nullptr;
    /// The height of one row, measured once per filling (-1: not yet).
    int32_t measuredRowHeight = -1;

private:
    ZeListBoxModel& Items() const noexcept { return *static_cast<ZeListBoxModel*>(model); }
    void SortItems();
};

/// The one extension a filter list names in all its groups together, or empty when it names none
/// or several.
ZeString ZeGetSingleExtension(const ZeFileTypeFilterList* filter);
