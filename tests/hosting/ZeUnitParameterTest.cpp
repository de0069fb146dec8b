// The unit parameter: its starting value, scaling with the clamp, and the per-block ramp.
#include "hosting/ZeUnitParameter.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(ZeUnitParameterTest, ScalesAndClamps)
{
    ZeUnitParameter unit;
    EXPECT_DOUBLE_EQ(unit.GetValue(), 1.0);
    EXPECT_TRUE(unit.ScaleGain(0.5));
    EXPECT_DOUBLE_EQ(unit.GetValue(), 0.5);
    EXPECT_TRUE(unit.ScaleGain(3.0));
    EXPECT_DOUBLE_EQ(unit.GetValue(), 1.0) << "clamped";
}

TEST(ZeUnitParameterTest, RampsFromTheLastBlocksValue)
{
    ZeUnitParameter unit;
    double start = 0.0;
    double step = 0.0;
    EXPECT_FALSE(unit.GetRamp(4, start, step, 1.0)) << "no jump at the first ramp";
    EXPECT_DOUBLE_EQ(start, 1.0);
    unit.SetValue(0.2);
    EXPECT_TRUE(unit.GetRamp(4, start, step, 1.0));
    unit.SetValue(0.6);
    EXPECT_TRUE(unit.GetRamp(4, start, step, 1.0));
    EXPECT_DOUBLE_EQ(start, 0.2);
    EXPECT_NEAR(step, 0.1, 1e-12);
    EXPECT_FALSE(unit.GetRamp(4, start, step, 2.0));
    EXPECT_DOUBLE_EQ(start, 1.2);
    EXPECT_DOUBLE_EQ(step, 0.0);
}

TEST(ZeUnitParameterTest, ResetRampRemembersTheCurrentValue)
{
    ZeUnitParameter unit;
    unit.SetValue(0.3);
    unit.ResetRamp();
    double start = 0.0;
    double step = 0.0;
    EXPECT_FALSE(unit.GetRamp(8, start, step, 1.0)) << "no ramp from the value before the reset";
    EXPECT_DOUBLE_EQ(start, 0.3);
    EXPECT_DOUBLE_EQ(step, 0.0);
}

// The control follows the square law: half the amount sits at about 0.707 of the travel and the
// middle of the travel is a quarter.
TEST(ZeUnitParameterTest, TheControlFollowsTheSquareLaw)
{
    ZeUnitParameter unit;
    EXPECT_DOUBLE_EQ(unit.GetMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(unit.GetMaximum(), 1.0);
    unit.SetValue(0.5);
    EXPECT_NEAR(unit.GetBinding()->GetNormalized(), std::sqrt(0.5), 1e-12);
    unit.GetBinding()->SetNormalized(0.5);
    EXPECT_DOUBLE_EQ(unit.GetValue(), 0.25);
}
