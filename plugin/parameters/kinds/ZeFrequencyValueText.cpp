/*
 * Converts between positions and display texts, going through the parameter's binding in both
 * directions except where ToText hands over to the parameter.
 */
#include "plugin/parameters/kinds/ZeFrequencyValueText.h"

#include "core/text/format/ZeFormatScanner.h"
#include "core/text/format/ZeValueText.h"
#include "plugin/parameters/ZeParameter.h"

#include <cmath>

ZeString ZeFrequencyValueText::ToText(double position)
{
    if (displayMode != 1)
        return m_parameter.GetValueTextAt(position);
    const double octaves = m_parameter.GetDoubleBinding().NormalizedToValue(position);
    // One octave up, v = 1, gives 880 Hz; v = -1 gives 220 Hz.
    return FormatFrequency(440.0 * std::exp2(octaves));
}

double ZeFrequencyValueText::FromText(const ZeString& text)
{
    double number = 0.0;
    if (displayMode == 1)
    {
        const double hz = text.ToDouble();
        // No pitch has a frequency of 0 Hz or less: such a text means the lowest position.
        if (!(hz > 0.0))
            return 0.0;
        // The inverse of ToText: 880 gives 1.
        number = std::log2(hz / 440.0);
    }
    else if (!scanPattern.IsEmpty())
    {
        ZeFormatScanner scan(scanPattern, text);
        scan.ReadDouble(number);
        // A pattern with two slots, or a text that does not match, gives position 0.
        if (scan.GetSlotCount() != 1 || scan.GetMatchCount() != 1)
            return 0.0;
    }
    else
        number = text.ToDouble();
    return m_parameter.GetDoubleBinding().ValueToNormalized(number);
}
