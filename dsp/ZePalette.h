// ZePalette: helpers over 256-entry B, G, R, A palettes.
#pragma once

#include "core/ZeColor.h"

/// Helpers over the 256-entry palettes of palette-mode bitmaps. Stateless; any thread.
struct ZePalette
{
    /// Entries in every palette.
    static constexpr int32_t kEntryCount = 256;

    /// The 6 x 6 x 6 web colour cube: entry r x 36 + g x 6 + b (r, g, b from 0 to 5) is red r x 51,
    /// green g x 51, blue b x 51, alpha 255; entries 216 to 255 are opaque white.
    static void FillWebColors(ZeColor* palette) noexcept;
};
