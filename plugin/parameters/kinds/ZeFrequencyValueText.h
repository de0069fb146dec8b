// ZeFrequencyValueText: the value texts of a display that can show a pitch value as a frequency.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeDoubleParameter;

/// The text conversion of a value display bound to a floating parameter whose display value is a
/// pitch in octaves relative to 440 Hz: in display mode 1 the texts are frequencies, otherwise the
/// parameter's own texts (optionally read through a scan pattern). The parameter is borrowed and
/// must outlive the object. GUI thread.
class ZeFrequencyValueText
{
public:
    explicit ZeFrequencyValueText(ZeDoubleParameter& parameter) noexcept
        : m_parameter(parameter)
    {
    }

    /// The text of a position: the parameter's text, or in mode 1 the frequency 440 x 2^v of its
    /// display value v.
    ZeString ToText(double position);
    /// The position of a text: in mode 1 a frequency (',' read as the decimal point; 0 Hz or less
    /// gives position 0); else the one argument of the scan pattern when there is one (0 unless it
    /// yields exactly one), else the text as a number.
    double FromText(const ZeString& text);

    /// 1: frequencies.
    int32_t displayMode = 0;
    ZeString scanPattern;

private:
    ZeDoubleParameter& m_parameter;
};
