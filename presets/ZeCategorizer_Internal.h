// Text comparisons shared by the categorizer's sources.
#pragma once

#include "core/text/ZeString.h"

namespace ze::detail
{
/// Whole texts equal ignoring case and accents.
inline bool CategorizerEqualNoCase(const ZeString& a, const ZeString& b) noexcept
{
    return a.CompareNoCase(0, b, 0, 2147483647) == 0;
}

/// Natural order of item names (Take 2 before Take 10).
inline int32_t CategorizerCompareNatural(const ZeString& a, const ZeString& b) noexcept
{
    return a.CompareNatural(0, b, 0, 2147483647);
}
} // namespace ze::detail
