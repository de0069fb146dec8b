// The words of the element's keyword readers, in the order of their numbers: the corner shapes,
// gradient directions and inversion modes of painted looks, and the standard fonts. Style files,
// layout files and the choices that show these settings read and write the same words.
#pragma once

#include <cstdint>

inline constexpr const char* kZeCornerTypeNames[] = {"Normal",
                                                     "Round",
                                                     "Round exterior",
                                                     "Round left line",
                                                     "Round right line",
                                                     "Round left & right line",
                                                     "Round top line",
                                                     "Round bottom line",
                                                     "Round top & bottom line",
                                                     "Triangle",
                                                     "Triangle exterior"};
inline constexpr const char* kZeGradientTypeNames[] = {
    "Vertical",   "Vertical inverted",   "Vertical double",   "Vertical double inverted",
    "Horizontal", "Horizontal inverted", "Horizontal double", "Horizontal double inverted"};
inline constexpr const char* kZeInversionNames[] = {"Not inverted", "Inverted", "By the parent", "Automatic"};

/// The number of standard fonts: a style holds one font for each.
inline constexpr int32_t kZeStdFontCount = 8;
/// The names of the standard fonts, by index: style files name a font role by them.
inline constexpr const char* kZeStdFontNames[] = {"normal", "bold",   "italic", "small",
                                                  "large1", "large2", "large3", "large4"};
static_assert(sizeof(kZeStdFontNames) / sizeof(kZeStdFontNames[0]) == kZeStdFontCount, "one name per standard font");
