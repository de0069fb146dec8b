// The stored names of the corner shapes, gradient directions and inversion modes, in the order of
// their numbers: style files and layout-file bindings read and show the same words.
#pragma once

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
