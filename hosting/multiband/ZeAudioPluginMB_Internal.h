// Shared internals of the multiband plug-in's files: band-limit conversions and small store helpers
// (the crossover name lists are those of ZeNamedChoices).
#pragma once

#include "core/text/ZeString.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ze::detail::multiband
{
inline constexpr double kLog20 = 1.3010299956639813;
inline constexpr double kLog20000 = 4.301029995663981;
inline constexpr double kDecibelFactor = 0.11512925464970228;

/// The default limits (Hz) of one to six bands.
inline const double kDefaultLimits[6][5] = {
    {}, {1000}, {200, 2000}, {200, 1000, 5000}, {100, 500, 2000, 8000}, {100, 300, 1000, 3000, 8000},
};

inline ZeString Numbered(const char* base, int32_t number)
{
    ZeString text = ZeString::FromUTF8(base);
    text.Append(ZeString::FromInteger(number));
    return text;
}

inline double PositionOf(double value)
{
    return (value - kLog20) * 0.3333333333333333;
}

inline double LevelOf(double position)
{
    return 8.685889638065037 * std::log(std::max(position * position, static_cast<double>(0.0001f)));
}

inline void StoreSwitch(ZeStoreContext& context, const ZeString& key, bool& value, bool absent)
{
    ZeValueParameter::StoreAttribute_Bool(context, key, value, absent);
}

} // namespace ze::detail::multiband
