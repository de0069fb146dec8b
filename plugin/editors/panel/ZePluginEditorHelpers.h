// Small routines the plug-in editors share: a word match of names, a text similarity score, a
// stable sort of records by a double key, and the Q label of a filter band.
#pragma once

#include "core/ZeForward.h"

#include <cstdint>
#include <vector>

/// The longest run of the word (length characters of name from wordStart) that matches other
/// from some position on, ASCII letters compared without case; 0 for an empty other text.
int32_t LongestWordMatch(const ZeString& name, int32_t wordStart, const ZeString& other, int32_t length);

/// How well a matches b, higher for a better match. When one text occurs in the other (ASCII case
/// ignored, overlapping finds counted), s = finds of b in a x length(b) + finds of a in b x
/// length(a) and the score is 1000 x s - length(b) - length(a) ("gain" against "Input gain" scores
/// 3986). Otherwise a's words (runs of ASCII letters and digits) score the sum of their
/// LongestWordMatch against b.
int32_t ZeTextMatchScore(const ZeString& a, const ZeString& b);

/// One record of SortByDoubleKey: its key and the record it stands for (not owned).
struct ZeDoubleKeyed
{
    double key = 0.0;
    void* record = nullptr;
};

/// Sorts by key, ascending and stable: a record goes before an earlier one only when the earlier
/// key exceeds its own by more than 1e-10, so keys within 1e-10 keep their order.
void SortByDoubleKey(std::vector<ZeDoubleKeyed>& records);

/// "Q " and the band's Q (normalised 0..1): for the filter types 16, 18, 20, 22, 24 and 26 as a
/// percentage, for the others mapped by 20 - 19.95 x q^0.25 with two decimals (0 gives 20.00).
ZeString FormatFilterQLabel(double q, int32_t filterType);
