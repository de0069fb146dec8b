// ZeFormatter feeders of composite values: points and variants, fed as their texts.
#include "core/text/format/ZeFormatter.h"

#include "core/ZeRect.h"
#include "core/ZeVariant.h"

ZeFormatter& ZeFormatter::AddPoint(const ZePoint& point)
{
    // The point's own pattern carries decimals, but integers ignore them: (12, -3) is "12,-3".
    const ZeString text = ZeFormatter("{0.6},{1.6}").AddInteger(point.x).AddInteger(point.y).GetText();
    return AddString(text);
}

ZeFormatter& ZeFormatter::AddVariant(const ZeVariant& value)
{
    return AddString(value.ToString());
}
