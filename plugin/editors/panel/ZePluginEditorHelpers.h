// Small routines the plug-in editors share: a word match of names, a text similarity score and the
// Q label of a filter band (the stable sort by a double key is core/containers/ZeStableMergeSort.h).
#pragma once

#include "core/ZeForward.h"
#include "core/containers/ZeStableMergeSort.h" // SortByDoubleKey, which the model's bank sort uses too

#include <cstdint>

/// The longest run of the word (length characters of name from wordStart) that matches other
/// from some position on, ASCII letters compared without case; 0 for an empty other text.
int32_t LongestWordMatch(const ZeString& name, int32_t wordStart, const ZeString& other, int32_t length);

/// How well a matches b, higher for a better match. When one text occurs in the other (ASCII case
/// ignored, overlapping finds counted), s = finds of b in a x length(b) + finds of a in b x
/// length(a) and the score is 1000 x s - length(b) - length(a) ("gain" against "Input gain" scores
/// 3986). Otherwise a's words (runs of ASCII letters and digits) score the sum of their
/// LongestWordMatch against b.
int32_t ZeTextMatchScore(const ZeString& a, const ZeString& b);

/// "Q " and the band's Q (normalised 0..1): for the filter types 16, 18, 20, 22, 24 and 26 as a
/// percentage, for the others mapped by 20 - 19.95 x q^0.25 with two decimals (0 gives 20.00).
ZeString FormatFilterQLabel(double q, int32_t filterType);
