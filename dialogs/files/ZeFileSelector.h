// ZeFileSelector: a directory tree beside the file list of its current folder.
#pragma once

#include "controls/panels/ZePanel.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeDirectoryTree;
class ZeFileListBox;
class ZeFileTypeFilterList;
class ZeSplitter;

/// The directory tree ("DirectoryTree") and, beside it in a splitter, the list of the files of its
/// current folder ("FileList"), filtered by the caller's file types. Reports folder changes
/// (DirectoryChanged), clicks in the list (FileClicked) and chosen files (FileChosen: a double
/// click on a file, a navigation button, or files dropped on it; posted after the change event, so
/// its handlers run at the next run of the event queue). Option bits: 0x01 captions, 0x04 file buttons, 0x08
/// tree icons, 0x10 list icons, 0x20 no list icons for a one-extension filter, 0x40 no tree.
///
/// The filter is the caller's and must outlive the selector. GUI thread.
class ZeFileSelector : public ZePanel
{
public:
    ZeFileSelector(ZeControl* parent, const ZeString& id, const ZeString& basePath, const ZeFileTypeFilterList* filter,
                   uint16_t options);
    /// The layout word's form: the whole computer, no filter, options 62.
    explicit ZeFileSelector(ZeControl* parent)
        : ZeFileSelector(parent, ZeString(), ZeString(), nullptr, 62)
    {
    }
    ~ZeFileSelector() override;

    /// Re-reads the list for the tree's current folder (or root) and selects the named file.
    void Refresh(const ZeString& fileName);
    /// Shows the folder of a full path and selects its file (a folder path selects no file).
    void SetPath(const ZeString& path);
    /// Opens a folder given relative to the tree's base path and selects the file in it.
    void OpenRelativeFolder(const ZeString& relativeFolder, const ZeString& fileName);
    void SetRelativeFilePath(const ZeString& relativePath);
    void SetBasePath(const ZeString& path, bool labelWithPath);
    void SetFilter(const ZeFileTypeFilterList* newFilter);
    void GetSelectedFiles(ZeArray<ZeString>& out) const;
    void GetSelectedRelativeFiles(ZeArray<ZeString>& out) const;
    void SetMinimumRows(int32_t rows);
    /// Selects the file without event.
    void SelectFile(const ZeString& fileName);
    /// The full path of the tree's current folder, or its root.
    ZeString GetCurrentFolder() const;
    /// The current folder relative to the base path (empty without a current folder).
    ZeString GetCurrentRelativeFolder() const;
    /// Shows the first dropped path; false when none is given or the selector is disabled, and
    /// for a path outside the tree's base folder (no other file is loaded in its place).
    bool AcceptFiles(const ZeArray<ZeString>& paths) override;
    /// The base update, then the selector's colour goes to the tree and the list.
    void UpdateClipRect() override;

    /// "Previous" (-1) and "Next" (+1): the neighbouring item, clamped to the list, then FileChosen.
    void StepFile(int32_t step);
    /// "Random": an item drawn from the selector's random state, then FileChosen.
    void RandomFile();

    void LoadState(ZeXMLElement& element) override;
    void GetHelp(ZeXMLElement& element) const override;

    const ZeFileTypeFilterList* filter = nullptr;
    uint16_t options = 0;
    bool basePathEmpty = false;
    ZeDirectoryTree* tree = nullptr;
    ZeFileListBox* list = nullptr;
    ZeSplitter* splitter = nullptr;
    ZeControlEvent DirectoryChanged;
    ZeControlEvent FileClicked;
    ZeControlEvent FileChosen;

private:
    void OnDirectorySelected();
    void OnListDoubleClicked();
    void PostFileChosen();
};
