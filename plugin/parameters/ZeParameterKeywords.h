// Keyword parsers of stored setting texts: band types, filter slopes, random modes, speeds, shapes.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// The eight speed names, index 0 upward ("Slowest" ... "Custom (logarithmic)").
extern const char* const kSpeedNames[8];

/// Each parser turns a stored text into its index, ignoring case; an empty text or a text that is
/// no keyword gives the parser's default index. Any thread (the tables are built once).
int32_t ParseEqBandType(const ZeString& text);    ///< "Peak" ... "Notch"; default 0
int32_t ParseHighPassSlope(const ZeString& text); ///< "Off", "HP 6" ... "HP 120"; default 2
int32_t ParseLowPassSlope(const ZeString& text);  ///< "Off", "LP 6" ... "LP 120"; default 2
int32_t ParseRandomMode(const ZeString& text);    ///< "Any pitch (no sequencer)" ...; default 1
int32_t ParseSpeed(const ZeString& text);         ///< kSpeedNames; default 3
int32_t ParseShapeMode(const ZeString& text);     ///< "Linear", "Squared", "Logarithmic"; default 1
