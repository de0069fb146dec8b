// ZeDevicePresetsWindow: the presets window of one preset ID (module) of a custom plug-in: its preset
// folders and ".preset" files, with the commands that create, rename, delete, open, load and save them.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeAudioPlugin;
class ZeButton;
class ZeListBox;
struct ZeCustomPluginPresetID;

/// The top-level window "Presets" over the preset folder of one preset ID: the folder list ("Root"
/// and one level of folders; "@" folders belong to other preset IDs and are never listed) with "New",
/// "Rename", "Delete" and "Open", the preset list of the current folder with "Load", "New", "Replace"
/// and "Delete", and "Close". With the definition's "presetfolders" set to 0 only the preset list is
/// shown, and every preset lives in the preset folder itself.
///
/// The plug-in and the preset ID are borrowed and outlive the window; the window owns its lists and
/// buttons. Not modal; GUI thread. The On... handlers show a ZeException in the error box and then
/// refresh the lists from the disk; a folder or preset name typed by the user that would leave the
/// preset folder is refused there ("Invalid preset name.").
class ZeDevicePresetsWindow : public ZeControl
{
public:
    ZeDevicePresetsWindow(ZeControl* parent, ZeAudioPlugin& plugin, ZeCustomPluginPresetID& presetID);
    ~ZeDevicePresetsWindow() override;

    /// The sub-folders of the preset folder into the folder list after "Root", the current folder of
    /// the current A/B slot selected ("Root" when it is empty or gone), without a selection event.
    /// Nothing while folders are off.
    void RefreshFolders();
    /// The ".preset" files of the current folder into the preset list (names cut before their last
    /// '.'), the current preset selected; "Rename" and "Delete" of the folders follow the folder.
    void RefreshPresets();
    /// The selected folder's name; empty for "Root" and while folders are off.
    ZeString GetCurrentFolder() const;
    /// The preset folder joined with the current folder.
    ZeString GetCurrentFolderPath() const;

    // The handlers of the window's controls.
    void OnFolderSelected();
    void OnNewFolder();
    void OnRenameFolder();
    void OnDeleteFolder();
    void OnOpenFolder();
    void OnLoadPreset();
    void OnNewPreset();
    void OnReplacePreset();
    void OnDeletePreset();

    /// The folder and preset names behind the list rows (the folder list has "Root" before them).
    const ZeArray<ZeString>& GetFolderNames() const noexcept { return m_folderNames; }
    const ZeArray<ZeString>& GetPresetNames() const noexcept { return m_presetNames; }
    ZeListBox* GetFolderList() const noexcept { return m_folderList; }
    ZeListBox* GetPresetList() const noexcept { return m_presetList; }
    ZeButton* GetRenameFolderButton() const noexcept { return m_renameFolder; }
    ZeButton* GetDeleteFolderButton() const noexcept { return m_deleteFolder; }
    bool FoldersOn() const noexcept { return m_foldersOn; }
    const ZeString& GetPresetFolder() const noexcept { return m_presetFolder; }

private:
    /// The selected preset's name, or empty when the list is empty or has no selection.
    ZeString SelectedPreset() const;
    /// Runs a file operation, shows its ZeException in the error box, then refreshes the lists.
    template <class F> void Guarded(bool folders, F&& operation);

    ZeButton* m_renameFolder = nullptr;
    ZeButton* m_deleteFolder = nullptr;
    ZeAudioPlugin& m_plugin;
    ZeCustomPluginPresetID& m_presetID;
    ZeString m_presetFolder;
    bool m_foldersOn = true;
    ZeListBox* m_folderList = nullptr;
    ZeListBox* m_presetList = nullptr;
    ZeArray<ZeString> m_folderNames;
    ZeArray<ZeString> m_presetNames;
};
