// Tests of the value texts that show a pitch value as a frequency.
#include "plugin/parameters/kinds/ZeFrequencyValueText.h"

#include "core/text/format/ZeValueText.h"
#include "plugin/parameters/ZeParameter.h"

#include <gtest/gtest.h>

// Converts typed texts to normalized positions and back for one parameter. With displayMode set to
// 1 a text is read as a frequency, and 440 is pitch 0. In the default mode the parameter's own
// conversion applies, or scanPattern when it is set.
TEST(ZeFrequencyValueTextTest, PitchesReadAndShowAsFrequencies)
{
    ZeDoubleParameter pitch(ZeDoubleLaw::Plain);
    pitch.SetupRange(nullptr, ZeString("Pitch"), ZeString(), ZeString(), -4.0, 4.0, 0.0);
    ZeFrequencyValueText text(pitch);
    text.displayMode = 1;
    struct Case
    {
        const char* text;
        double octaves;
    };
    // Each doubling adds one octave: 110 is 440 / 4, so -2. A decimal comma and a unit are
    // accepted.
    for (const Case& c : {Case{"880", 1.0}, Case{"440", 0.0}, Case{"220,0", -1.0}, Case{"110 Hz", -2.0}})
    {
        SCOPED_TRACE(c.text);
        const double position = text.FromText(ZeString::FromUTF8(c.text));
        EXPECT_NEAR(pitch.GetDoubleBinding().NormalizedToValue(position), c.octaves, 1e-12);
    }
    EXPECT_EQ(text.FromText(ZeString("0")), 0.0) << "no pitch without a frequency";
    EXPECT_EQ(text.FromText(ZeString("-5")), 0.0);
    // 0.625 of the way from -4 to 4 is -4 + 5 = 1 octave, hence 880.
    EXPECT_EQ(text.ToText(0.625), FormatFrequency(880.0));
}

TEST(ZeFrequencyValueTextTest, OtherModesUseTheParameterOrTheScanPattern)
{
    ZeDoubleParameter value(ZeDoubleLaw::Plain);
    value.SetupRange(nullptr, ZeString("Value"), ZeString(), ZeString(), 0.0, 10.0, 0.0);
    ZeFrequencyValueText text(value);
    EXPECT_EQ(text.ToText(0.5), value.GetValueTextAt(0.5));
    EXPECT_DOUBLE_EQ(text.FromText(ZeString("5")), 0.5);
    text.scanPattern = ZeString("x={0}");
    // 2.5 on the range 0 to 10 is 0.25.
    EXPECT_DOUBLE_EQ(text.FromText(ZeString("x=2.5")), 0.25);
    text.scanPattern = ZeString("{0}/{1}");
    EXPECT_EQ(text.FromText(ZeString("2/3")), 0.0) << "two arguments are no value";
}
