// The directory buttons of a directory tree: create, rename and delete folders, quick places,
// the drives menu and the favourite folders ("FavouritePaths.xml").
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeControl;
class ZeDirectoryTree;
class ZeLayout;

/// "Create", "Rename" and "Delete" in the layout (or a new bottom side layout on the tree); a
/// tree over the whole computer also gets the quick places "Root", "Home", "Desktop", "Documents",
/// "Downloads", "Drives" and "Favourites" in a left side layout. plain: no button look.
void AddDirectoryButtons(ZeDirectoryTree* tree, ZeLayout* layout, bool plain);
/// The three folder operations as caption buttons ("createcb", "renamecb", "deletecb").
void AddDirectoryCaptionButtons(ZeDirectoryTree* tree, ZeControl* control);

/// Asks for a name and creates the folder (every missing level) under the current folder or root.
void CreateDirectoryHandler(ZeDirectoryTree* tree);
/// Renames the current folder; nothing without one or on the root.
void RenameDirectoryHandler(ZeDirectoryTree* tree);
/// Asks, then deletes the current folder with its contents; nothing without one or on the root.
void DeleteDirectoryHandler(ZeDirectoryTree* tree);
/// Re-roots the tree at quick place row 0 (the computer) to 4 (downloads).
void QuickPlaceHandler(ZeDirectoryTree* tree, int32_t row);
/// The quick-place path of a row (empty: the computer).
ZeString GetQuickPlacePath(int32_t row);
void ShowDrivesMenu(ZeDirectoryTree* tree);
/// Shows the drive of the menu entry as the tree's root.
void DrivesMenuHandler(ZeDirectoryTree* tree, int64_t value);

/// The menu values of the favourites menu's fixed entries.
constexpr int64_t kZeFavouritesAdd = 10000;
constexpr int64_t kZeFavouritesRemove = 10001;

/// "FavouritePaths.xml" in the per-user data folder.
ZeString GetFavouritePathsFile();
/// The favourites in file order; a missing or unreadable file gives none.
void LoadFavouritePaths(ZeArray<ZeString>& paths);
/// Fills the tree's menu paths with the favourites (sorted ignoring case) and opens the menu.
void ShowFavouritesMenu(ZeDirectoryTree* tree);
/// Adds or removes the tree's current folder (kZeFavouritesAdd, kZeFavouritesRemove), or shows the
/// favourite of that index of the tree's menu paths.
void FavouritesMenuHandler(ZeDirectoryTree* tree, int64_t value);
