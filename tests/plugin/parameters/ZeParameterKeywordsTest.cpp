// Keyword parsers of stored setting texts.
#include "plugin/parameters/ZeParameterKeywords.h"

#include "io/xml/ZeXMLElement.h"
#include "plugin/parameters/bindings/ZeParameterBindings.h"

#include <gtest/gtest.h>
#include <limits>
#include <utility>

TEST(ZeParameterKeywordsTest, ParsersIgnoreCaseAndFallBackToTheirDefaults)
{
    struct Case
    {
        int32_t (*parse)(const ZeString&);
        const char* text;
        int32_t expected;
    };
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
    EXPECT_STREQ(kSpeedNames[7], "Custom (logarithmic)");
}

TEST(ZeParameterKeywordsTest, SpeedBindingNamesPositionsAndLayouts)
{
    int32_t speed = 0;
    ZeValueBinding_Speed binding{ZeValueRef<int32_t>(&speed)};
    EXPECT_EQ(binding.NormalizedToText(1.0), "Custom (logarithmic)");
    EXPECT_EQ(binding.NormalizedToText(0.0), "Slowest");
    EXPECT_TRUE(binding.SetText(ZeString("extreme")));
    EXPECT_EQ(speed, 5);
    EXPECT_EQ(binding.GetValueText(), "Extreme");
    EXPECT_TRUE(binding.SetText(ZeString("nonsense")));
    EXPECT_EQ(speed, 3) << "a text that is no speed gives the default speed";
    EXPECT_EQ(binding.TextToNormalized(ZeString("Medium")), 2.0);

    // A position past the range, infinite or not a number names an end of the list, as a choice
    // parameter lands there (a number that is not one at the last).
    const std::pair<double, const char*> far[] = {{1e12, "Custom (logarithmic)"},
                                                  {-1e12, "Slowest"},
                                                  {std::numeric_limits<double>::infinity(), "Custom (logarithmic)"},
                                                  {std::numeric_limits<double>::quiet_NaN(), "Custom (logarithmic)"}};
    for (const auto& [position, name] : far)
        EXPECT_EQ(binding.NormalizedToText(position).ToUTF8(), name) << position;

    ZeXMLElement layout(ZeString("Speed"));
    layout.SetAttribute(ZeHashedString(ZeString("default")), ZeVariant(ZeString("Slow")));
    binding.Load(layout);
    EXPECT_EQ(speed, 1);
    EXPECT_TRUE(binding.IsDefault());
    layout.SetAttribute(ZeHashedString(ZeString("value")), ZeVariant(6));
    binding.Load(layout);
    EXPECT_EQ(speed, 6);
    EXPECT_FALSE(binding.IsDefault());
    // A stored value of any size ends at a speed (past 32 bits it once wrapped to "Slow").
    const std::pair<const char*, int32_t> stored[] = {
        {"9", 7}, {"-3", 0}, {"4294967297", 7}, {"-4294967295", 0}, {"9223372036854775807", 7}};
    for (const auto& [text, expected] : stored)
    {
        layout.SetAttribute(ZeHashedString(ZeString("value")), ZeVariant(ZeString::FromUTF8(text)));
        binding.Load(layout);
        EXPECT_EQ(speed, expected) << text;
    }

    // Without a "default", a damaged "value" becomes the default only after it is bounded, so a
    // reset lands on that speed and reads as the default.
    const std::pair<const char*, int32_t> alone[] = {{"9", 7}, {"-3", 0}, {"4294967297", 7}, {"5", 5}};
    for (const auto& [text, expected] : alone)
    {
        SCOPED_TRACE(text);
        ZeXMLElement valueOnly(ZeString("Speed"));
        valueOnly.SetAttribute(ZeHashedString(ZeString("value")), ZeVariant(ZeString::FromUTF8(text)));
        binding.Load(valueOnly);
        EXPECT_EQ(speed, expected);
        EXPECT_TRUE(binding.IsDefault());
        binding.SetText(ZeString::FromUTF8(expected == 2 ? "Slow" : "Medium"));
        EXPECT_FALSE(binding.IsDefault());
        binding.ResetToDefault();
        EXPECT_EQ(speed, expected);
        EXPECT_TRUE(binding.IsDefault());
    }
}
