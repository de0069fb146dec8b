// ZeLookArt: the pictures of the built-in style's control looks, drawn by coverage of simple shapes.
#pragma once

#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"

#include <string>
#include <utility>
#include <vector>

/// The looks' pictures with their resource names, in a fixed order.
std::vector<std::pair<std::string, ZeBitmap>> ZeDrawLookPictures();

/// The check icons that lists and trees tint (on, off, grayed) with their resource names.
std::vector<std::pair<std::string, ZeAlphaMask>> ZeDrawCheckIcons();
