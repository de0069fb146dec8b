// ZeBrowserViewState: how the user left the device browser (collapsed parts, selected tree node,
// favourites and the image grid), stored with the device panel state and device export files.
#pragma once

#include "core/ZeString.h"

#include <cstdint>

struct ZeStoreContext;

/// The view fields of one device browser. A value type; the category selection masks belong to the
/// categorizer and are stored by it in front of these fields.
struct ZeBrowserViewState
{
    bool CollapseTree = true;
    ZeString SelectedTree;
    bool CollapseCategories = false;
    bool ShowFavourites = false;
    bool ShowImages = true;
    int32_t ImageColumns = 2;

    /// Saves or loads the fields on the context's element, each written only when it differs from
    /// its default and read back as the default when absent. "CollapseTree" and "SelectedTree" exist
    /// only for a browser with a category tree (hasTree). Loading from a tree with the root flag set
    /// (a device preset or an undo step) changes nothing.
    void Store(ZeStoreContext& context, bool hasTree);
};
