// ZePresetBrowser: the window in which the user manages the presets and folders of one preset manager.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"

#include <cstdint>

class ZeButton;
class ZeCaptionButton;
class ZeEdit;
class ZeLayout;
class ZeSearchFilter;
class ZeSplitter;
class ZePresetListControl;
class ZePresetTree;
class ZePresetTreeControl;
class ZeXMLElement;

namespace ze::detail
{
struct PresetSearch;
}

class ZeImage;
class ZePresetObject;

/// The entry of a preset whose picture stands for it (ZePresetPictureSource::PictureReplacesName):
/// the picture alone, framed by one pixel; null when the owner names its presets or has no picture
/// for this one. The preset browser's list and the preset menu show it. A preset that cannot be
/// read raises the reader's ZeException.
ZeContentPtr ZePresetPictureEntry(ZePresetObject& owner, ZeXMLElement& preset, ZeControl* window);

/// The preset browser: a folder tree of the manager's preset tree on the left, the presets of the
/// selected folder on the right, a search row and an information field below, and the buttons that
/// load, create, rename, replace, delete, sort, move, export and import presets and folders.
/// Folders are "Directory" elements of the preset tree; every change is saved to the preset file at
/// once. A handler that fails shows the error box, then reloads the file and rebuilds the tree.
///
/// The window state is kept under "Presets_" + the preset name. The manager is not owned and must
/// outlive the window; the tree owns its folder nodes. Building throws the preset tree's errors (a
/// folder without "Name"). GUI thread.
class ZePresetBrowser : public ZeControl
{
public:
    /// What the browser asks of the layers that build the backup dialogs and the online exchange.
    /// Unset hooks do nothing. Process-wide; set at start-up (or by a test) on the GUI thread.
    struct Hooks
    {
        void (*backup)(ZeControl* window) = nullptr;
        void (*restore)(ZePresetManager& manager, ZeControl* window) = nullptr;
        /// The online exchange with the preset to submit, or null to only download.
        void (*exchange)(ZePresetManager& manager, ZeXMLElement* preset, ZeControl* window) = nullptr;
    };
    static void SetHooks(const Hooks& hooks) noexcept;
    static const Hooks& GetHooks() noexcept;

    using Node = ZePresetTree;

    ZePresetBrowser(ZePresetManager* manager, ZeControl* parent);
    ~ZePresetBrowser() override;

    // ---- Folder tree (ZePresetBrowser.cpp) -----------------------------------------------------

    /// Fills the node's children from the element's "Directory" sub-items, recursively, sorted by name.
    void BuildFolderNodes(Node* node, ZeXMLElement* element);
    /// Sets the captions of the node and every node below it, with the counts of the filter.
    void UpdateFolderCaptions(Node* node, const ZeSearchFilter* filter);
    /// The "preset" elements at any depth below the element, and those the filter accepts.
    static void CountFolderPresets(const ZeXMLElement& element, const ZeSearchFilter* filter, int32_t& total,
                                   int32_t& matching);
    /// Throws the folder nodes away and builds them again from the preset tree.
    void RebuildFolderTree();
    /// Shows the preset's folder and selects the preset's row.
    void SelectPreset(ZeXMLElement* preset);
    /// Makes the folder the list shows the tree's current node again and actualises the browser.
    void ReselectFolder();
    /// Moves the list's selected preset into the node's folder and saves.
    void MoveSelectedPresetToFolder(Node* node);

    // ---- List and refresh (ZePresetBrowser_List.cpp) -------------------------------------------

    void Actualise() override;
    void UpdateClipRect() override;
    void LoadState(ZeXMLElement& element) override;
    /// Shows the selected preset's "info" in the information field.
    void ShowPresetInfo();
    /// Moves the preset of the dragged row to the place the row was dropped at, and saves.
    void MoveRow(int32_t from, int32_t to);
    /// Notes the preset of the row being dragged and its new neighbours (the list refills before
    /// the move is handled).
    void RememberMovedRow(int32_t row);

    // ---- Actions (ZePresetBrowser_Actions.cpp) -------------------------------------------------

    /// Makes the preset the manager's current preset and refreshes the preset bar.
    void SetCurrentPreset(ZeXMLElement* preset);
    void AddFolder();
    void RenameFolder();
    void DeleteFolder();
    void LoadSelectedPreset();
    /// Random (0), next (1) or previous (2) row, selected and loaded.
    void StepPreset(int32_t kind);
    void AddPreset();
    void AddRandomPreset();
    void RenamePreset();
    void RandomRenamePreset();
    void EditPresetInfo();
    void ToggleFavourite();
    void ReplacePreset();
    void DeletePreset();
    void SortFolder();
    void SubmitPreset();
    void DownloadPresets();

    // ---- Folder export and import (ZePresetFolderTransfer.cpp) ---------------------------------

    void ExportFolder();
    void ImportFolder();
    void ImportAllFiles();
    void ShowAuthors();
    /// Writes the element (a folder or the whole tree) to a "zepresets" file.
    static void ExportFolderTo(const ZeXMLElement& folder, const ZeString& path);
    /// The "preset" elements below the root get the text before their "info", trimmed.
    static void StampPresetInfo(ZeXMLElement& root, const ZeString& text);
    /// Replaces the folder's contents by the imported root's sub-items; the presets now below it.
    static int32_t ReplaceFolderContents(ZeXMLElement& folder, const ZeXMLElement& imported);
    /// The author of a preset's information: the text after "Author: " up to the line feed.
    static bool GetAuthor(const ZeString& info, ZeString& author);
    /// "Total: {0}\nUndefined: {1}\n", a line feed, then one "author: count" line per author.
    static ZeString MakeAuthorReport(const ZeXMLElement& folder);

    // ---- Members -------------------------------------------------------------------------------

    ZePresetManager* GetManager() const noexcept { return m_manager; }
    ZePresetTreeControl* GetTree() const noexcept { return m_tree; }
    ZePresetListControl* GetList() const noexcept { return m_list; }
    ZeEdit* GetSearchField() const noexcept { return m_search; }
    ZeEdit* GetInfoField() const noexcept { return m_info; }
    Node* GetDisplayedFolder() const noexcept { return m_displayed; }
    bool HasNamedPresets() const noexcept { return m_namedPresets; }
    bool autoOpen = false;
    bool favouritesOnly = false;
    bool alphabetical = false;

private:
    /// Runs the action; a ZeException shows the error box and, with recover, reloads the preset file
    /// and rebuilds the folder tree.
    template <class F> void Guarded(bool recover, F&& action);
    ZeXMLElement* GetSelectedPreset() const;
    ZeXMLElement* GetSelectedFolder() const;
    /// Appends the rows of the folder's presets (direct) or of every preset below it; the number of
    /// names the duplicate repair changed.
    int32_t FillList(ZeXMLElement& folder, bool subtree, const ze::detail::PresetSearch& search,
                     bool& reachedSubfolders);
    /// Sets the captions of the node and the nodes below it from the counted search.
    void ApplyFolderCaptions(Node* node, const ze::detail::PresetSearch& search);
    void Save();
    /// The refresh itself, once.
    void ActualiseOnce();
    /// Actualise for the handlers of the tree, the switches and the search field.
    void ActualiseGuarded();
    void BuildControls();
    ZeButton* AddRowButton(ZeControl* parent, ZeLayout* layout, const char* id, const ZeContentPtr& content,
                           const char* help, void (*handler)(ZePresetBrowser&));

    ZePresetManager* m_manager = nullptr;
    bool m_namedPresets = false;
    Node* m_root = nullptr;
    Node* m_displayed = nullptr;
    ZeXMLElement* m_pendingPreset = nullptr;
    ZeSplitter* m_splitter = nullptr;
    ZePresetTreeControl* m_tree = nullptr;
    ZePresetListControl* m_list = nullptr;
    ZeEdit* m_search = nullptr;
    ZeEdit* m_info = nullptr;
    ZeButton* m_folderAdd = nullptr;
    ZeButton* m_folderRename = nullptr;
    ZeButton* m_folderDelete = nullptr;
    ZeButton* m_import = nullptr;
    ZeButton* m_load = nullptr;
    ZeButton* m_rename = nullptr;
    ZeButton* m_replace = nullptr;
    ZeButton* m_delete = nullptr;
    ZeButton* m_sort = nullptr;
    ZeButton* m_submit = nullptr;
    ZeCaptionButton* m_random = nullptr;
    ZeCaptionButton* m_previous = nullptr;
    ZeCaptionButton* m_next = nullptr;
    bool m_actualising = false;
    /// Set when a save during a refresh removed folders: the tree is built again after it.
    bool m_rebuildPending = false;
    /// The preset of the row being dragged and the presets of the rows before and after it.
    struct MovedRow
    {
        ZeXMLElement* element = nullptr;
        ZeXMLElement* previous = nullptr;
        ZeXMLElement* next = nullptr;
    };
    MovedRow m_moved;
};
