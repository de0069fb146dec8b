// The shared routines of the plug-in editors.
#include "plugin/editors/panel/ZePluginEditorHelpers.h"

#include "core/text/ZeString.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"

#include <algorithm>
#include <cmath>

// Builds a filter band's Q label, choosing by filter type between a percentage and a falling
// fourth-root curve, on which a q of 1 gives 20.0 - 19.95 = 0.05.
ZeString FormatFilterQLabel(double q, int32_t filterType)
{
    const bool percent = filterType >= 16 && filterType <= 26 && filterType % 2 == 0;
    ZeString label("Q ");
    if (percent)
        label.Append(FormatRatioAsPercent(q));
    else
        label.Append(ZeFormatter(ZeString("{0;.2}")).AddDouble(20.0 - 19.95 * std::pow(q, 0.25)).GetText());
    return label;
}
