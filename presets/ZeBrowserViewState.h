// ZeBrowserViewState: how the user left the device browser (the category selection, collapsed
// parts, selected tree node, favourites and the image grid), stored with the device panel state and
// device export files by ZeCategorizer::StoreViewState.
#pragma once

#include "core/text/ZeString.h"
#include "presets/ZeCategorizer.h"

#include <cstdint>

/// The view of one device browser. A value type.
struct ZeBrowserViewState
{
    /// The required and forbidden flags of each category (their "CategoryState" element).
    ZeCategoryState categories;
    bool CollapseTree = true;
    ZeString SelectedTree;
    bool CollapseCategories = false;
    bool ShowFavourites = false;
    bool ShowImages = true;
    int32_t ImageColumns = 2;
};
