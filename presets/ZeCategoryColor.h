// GetCategoryColor: the colour of a processor category in browsers and editors.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// The colour shown for a device category: the first of the known names that equals the whole text
/// (case and accents ignored), else the first key word found in it (ASCII case ignored), else the
/// default 0xFF4F6C7F, which callers read as "unknown category". 0xAARRGGBB, alpha always 255.
/// Pure; any thread.
uint32_t GetCategoryColor(const ZeString& category);

/// The colour GetCategoryColor gives a category that matches no rule.
inline constexpr uint32_t kDefaultCategoryColor = 0xFF4F6C7F;
