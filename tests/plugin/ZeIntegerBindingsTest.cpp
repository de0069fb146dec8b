// Tests of the integer bindings that name their minimum and step in fine positions.
#include "plugin/parameters/ZeIntegerBindings.h"

#include "core/ZeValueText.h"

#include <gtest/gtest.h>

TEST(ZeIntegerBindingsTest, TheMinimumShowsItsTextAndNotesTheirNames)
{
    int32_t note = 0;
    ZeValueBinding_IntMinimumText plain(ZeValueRef<int32_t>(&note), 0, 127, ZeString("Any"), false);
    EXPECT_EQ(plain.GetValueText(), "Any");
    // A position of 1e-10 lies so close to 0 that it rounds to the minimum, which must then show
    // its text and not "0".
    EXPECT_EQ(plain.NormalizedToText(1e-10), "Any");
    EXPECT_EQ(plain.NormalizedToText(1.0), "127");
    note = 60;
    EXPECT_EQ(plain.GetValueText(), "60");

    ZeValueBinding_IntMinimumText named(ZeValueRef<int32_t>(&note), 0, 127, ZeString("Off"), true);
    EXPECT_EQ(named.GetValueText().ToUTF8(), "60 (" + FormatNoteName(60).ToUTF8() + ")");
    EXPECT_EQ(named.NormalizedToText(1.0), "127") << "positions show the plain number";
    note = 0;
    EXPECT_EQ(named.GetValueText(), "Off");
}

TEST(ZeIntegerBindingsTest, FineStepsCrossTheRangeIn4000Steps)
{
    // The range 1 to 16 spans 15 integers, so one of 4000 fine steps moves 15 / 4000 = 0.00375.
    // The value still rounds to 1 and StepBy reports no change, while 4000 steps cover all 15.
    int32_t factor = 1;
    ZeValueBinding_FineInt binding(ZeValueRef<int32_t>(&factor), 1, 16);
    EXPECT_FALSE(binding.StepBy(1, 5)) << "one fine step is less than one integer here";
    EXPECT_TRUE(binding.StepBy(4000, 0));
    EXPECT_EQ(factor, 16);
    EXPECT_FALSE(binding.StepBy(10, 0)) << "clamped at the end";
    EXPECT_TRUE(binding.StepBy(-4000, 0));
    EXPECT_EQ(factor, 1);

    // With minimum and maximum both 3 the range has no width, so even 100 steps must leave the
    // value and report no change.
    int32_t fixed = 3;
    ZeValueBinding_FineInt single(ZeValueRef<int32_t>(&fixed), 3, 3);
    EXPECT_FALSE(single.StepBy(100, 0));
    EXPECT_EQ(fixed, 3);
}
