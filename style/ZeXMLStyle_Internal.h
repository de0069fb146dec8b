// Private helpers of ZeXMLStyle: the choice of the styles folder among its candidates, the styles
// of all of them, and the ranges the numbers of a definition are read within.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeXMLElement;

namespace ze::detail
{
/// Lengths read from a definition (sizes, borders, corners, offsets, spacings, in pixels before
/// scaling, as font sizes are) and the amounts added to them are kept within 65535 either way, so
/// that the looks' sums and scaled lengths stay inside 32 bits.
inline constexpr int32_t kMaxStyleLength = 65535;
/// Fractional numbers read from a definition (image adjustments, a knob's pointer ratio and base
/// angle, the spacing between characters) are kept within 256 either way.
inline constexpr double kMaxStyleFactor = 256.0;
/// The largest resize factor a definition or configuration sets.
inline constexpr double kMaxStyleResize = 16.0;

/// The attribute the element's last HasAttribute found, as a whole number within kMaxStyleLength.
int32_t StyleLengthAttribute(ZeXMLElement& element);
/// The attribute the element's last HasAttribute found, as a number within kMaxStyleFactor; a
/// text that is no number (NaN) gives fallback.
double StyleFactorAttribute(ZeXMLElement& element, double fallback);
/// The first of the folders that holds a style file ("zestyle", else "zerf"); when none does, the
/// first that exists; empty when none exists. Folders that cannot be listed are passed over.
ZeString FirstFolderWithStyles(const ZeArray<ZeString>& folders);
/// Appends the names (without extension) of the "zestyle" files of every folder, each name once
/// (compared without case, the first folder's spelling kept), sorted without case. Folders that do
/// not exist or cannot be listed are passed over.
void ListStylesIn(const ZeArray<ZeString>& folders, ZeArray<ZeString>& names);
/// The "zestyle" file of the named style in the first of the folders that holds it; empty when
/// none does.
ZeString FindStyleFileIn(const ZeArray<ZeString>& folders, const ZeString& name);
} // namespace ze::detail
