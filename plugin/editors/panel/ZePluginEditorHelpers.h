// Small routines the plug-in editors share: the Q label of a filter band and the like (the word match
// and the text similarity score are core/text/ZeStringList.h, the stable sort by a double key
// core/containers/ZeStableMergeSort.h).
#pragma once

#include "core/ZeForward.h"
#include "core/containers/ZeStableMergeSort.h" // SortByDoubleKey, which the model's bank sort uses too

#include <cstdint>

/// "Q " and the band's Q (normalised 0..1): for the filter types 16, 18, 20, 22, 24 and 26 as a
/// percentage, for the others mapped by 20 - 19.95 x q^0.25 with two decimals (0 gives 20.00).
ZeString FormatFilterQLabel(double q, int32_t filterType);
