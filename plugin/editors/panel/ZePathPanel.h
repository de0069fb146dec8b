// ZePathPanel: the file selector of a file parameter with its "Custom path" switch and the menu of
// the user's favourite folders.
#pragma once

#include "dialogs/files/ZeFileSelector.h"
#include "plugin/parameters/kinds/ZeFavouriteDirectories.h"

#include <cstdint>

class ZeButton;
class ZeCheckBox;
class ZeFileParameter;
class ZeMenu;

/// The file list of a file parameter: a file selector (no filter beyond the parameter's file types)
/// with a row along its bottom edge holding the check box "CustomPath" ("Custom path", bound to the
/// parameter's custom-path state) and the button "Favourites", which opens the menu of the folders
/// kept in "FavoriteDirectories.xml" in the per-user data folder. Choosing a favourite puts its path
/// and custom-path state into the parameter; the menu's last item stores the parameter's path as a
/// new favourite or deletes the favourite it equals. A damaged favourites file is reported in an
/// error box the first time the menu meets it and is left as it is until the user stores a
/// favourite.
///
/// The parameter is not owned and must outlive the panel; the open menu is the panel's. GUI thread.
class ZePathPanel : public ZeFileSelector
{
public:
    /// favouritesFile empty: "FavoriteDirectories.xml" in the per-user data folder.
    ZePathPanel(ZeControl* parent, const ZeString& id, ZeFileParameter* parameter,
                const ZeString& favouritesFile = ZeString());
    ~ZePathPanel() override;

    /// Re-reads the favourites and opens their menu at the pointer (replacing an open menu).
    void OpenFavouritesMenu();
    /// Acts on a menu value: a favourite's index, or ZeFavouriteDirectories::kToggleValue. Failures
    /// are shown in an error box; the panel stays.
    void OnFavouriteChosen(int32_t value);
    /// A file or folder dropped on the "Favourites" button becomes the parameter's path: the first
    /// existing path, with the custom-path state set when it lies outside the parameter's base folder
    /// and cleared (the path kept relative) when inside; the panel shows it and posts its change.
    /// Answers false, so the drop goes no further; a missing path changes nothing.
    bool AcceptFavouriteDrop(const ZeArray<ZeString>& paths);
    /// The menu opened last, while it is open (null otherwise).
    ZeMenu* GetFavouritesMenu() const;
    /// The file selector's state, then StateEvent runs at once (code 0, this panel), so that owners following the
    /// path hear of the restored one before the window shows.
    void LoadState(ZeXMLElement& element) override;
    /// The favourites as read when the menu opened last.
    const ZeFavouriteDirectories& GetFavourites() const noexcept { return m_favourites; }

    ZeFileParameter* parameter;
    ZeCheckBox* customPath = nullptr;
    ZeButton* favouritesButton = nullptr;

private:
    ZeFavouriteDirectories m_favourites;
};
