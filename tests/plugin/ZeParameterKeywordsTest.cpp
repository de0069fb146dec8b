// Keyword parsers of stored setting texts.
#include "plugin/parameters/ZeParameterKeywords.h"

#include <gtest/gtest.h>

TEST(ZeParameterKeywordsTest, ParsersIgnoreCaseAndFallBackToTheirDefaults)
{
    struct Case
    {
        int32_t (*parse)(const ZeString&);
        const char* text;
        int32_t expected;
    };
    // Text that names no speed gives 3, the same value as "fast", so "Warp" and an empty string
    // both end there. Each parser has its own fallback: an empty high-pass slope gives 2.
    const Case cases[] = {
        {ParseSpeed, "fast", 3},
        {ParseSpeed, "Custom (logarithmic)", 7},
        {ParseSpeed, "Slowest", 0},
        {ParseSpeed, "Warp", 3},
        {ParseSpeed, "", 3},
        {ParseHighPassSlope, "hp 24", 3},
        {ParseHighPassSlope, "", 2},
        {ParseHighPassSlope, "HP 120", 11},
        {ParseLowPassSlope, "lp 6", 1},
        {ParseEqBandType, "AllPass", 0},
        {ParseEqBandType, "notch", 9},
        {ParseEqBandType, "HighShelf", 3},
        {ParseRandomMode, "Highest (unlimited)", 6},
        {ParseRandomMode, "x", 1},
        {ParseShapeMode, "LOGARITHMIC", 2},
        {ParseShapeMode, "Cubic", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.parse(ZeString::FromUTF8(c.text)), c.expected);
    }
    // The name table is indexed by the parsed value. ParseSpeed turns this text into 7, so entry 7
    // must keep the same spelling.
    EXPECT_STREQ(kSpeedNames[7], "Custom (logarithmic)");
}
