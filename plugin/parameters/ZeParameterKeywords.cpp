/*
 * Turns stored setting texts into indices by keyword lookup, with a default for a text that gives
 * no match. Each parser owns a static table made on its first call, and all share one lookup
 * routine that applies the fallback. The place of a name in its array is the result, so reordering
 * or inserting names changes the index a stored text gives.
 */
#include "plugin/parameters/ZeParameterKeywords.h"

#include "core/text/search/ZeKeywordSwitch.h"

const char* const kSpeedNames[8] = {"Slowest", "Slow",    "Medium", "Fast",
                                    "Fastest", "Extreme", "Custom", "Custom (logarithmic)"};

namespace
{
// A negative index from Find means no match, so index 0 stays a valid result and must not be
// treated as a failure.
template <int N> int32_t Parse(ZeKeywordSwitch<N>& table, const ZeString& text, int32_t fallback)
{
    if (text.IsEmpty())
        return fallback;
    const int32_t index = table.Find(text);
    return index >= 0 ? index : fallback;
}

const char* const kBandTypes[10] = {"Peak",     "PeakAnalog", "LowShelf",  "HighShelf", "LowPass",
                                    "HighPass", "LowPass6",   "HighPass6", "BandPass",  "Notch"};
// The parsers of this table and kLowPass fall back to index 2, which is "HP 12" or "LP 12", not
// "Off".
const char* const kHighPass[12] = {"Off",   "HP 6",  "HP 12", "HP 24", "HP 36",  "HP 48",
                                   "HP 60", "HP 72", "HP 84", "HP 96", "HP 108", "HP 120"};
const char* const kLowPass[12] = {"Off",   "LP 6",  "LP 12", "LP 24", "LP 36",  "LP 48",
                                  "LP 60", "LP 72", "LP 84", "LP 96", "LP 108", "LP 120"};
const char* const kRandomModes[7] = {"Any pitch (no sequencer)", "Random (limited)",   "Lowest (limited)",
                                     "Highest (limited)",        "Random (unlimited)", "Lowest (unlimited)",
                                     "Highest (unlimited)"};
const char* const kShapeModes[3] = {"Linear", "Squared", "Logarithmic"};
} // namespace

int32_t ParseEqBandType(const ZeString& text)
{
    static ZeKeywordSwitch<10> table(kBandTypes);
    return Parse(table, text, 0);
}

int32_t ParseHighPassSlope(const ZeString& text)
{
    static ZeKeywordSwitch<12> table(kHighPass);
    return Parse(table, text, 2);
}

int32_t ParseLowPassSlope(const ZeString& text)
{
    static ZeKeywordSwitch<12> table(kLowPass);
    return Parse(table, text, 2);
}

int32_t ParseRandomMode(const ZeString& text)
{
    // The fallback 1 is "Random (limited)", not the first entry.
    static ZeKeywordSwitch<7> table(kRandomModes);
    return Parse(table, text, 1);
}

int32_t ParseSpeed(const ZeString& text)
{
    // The fallback 3 is "Fast".
    static ZeKeywordSwitch<8> table(kSpeedNames);
    return Parse(table, text, 3);
}

int32_t ParseShapeMode(const ZeString& text)
{
    static ZeKeywordSwitch<3> table(kShapeModes);
    return Parse(table, text, 1);
}
