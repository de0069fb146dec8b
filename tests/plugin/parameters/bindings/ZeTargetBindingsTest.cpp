// Off texts at the ends of ranges and the target bindings that show another binding's texts.
#include "plugin/parameters/bindings/ZeTargetBindings.h"

#include "core/ZeException.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// A lock that is never free.
class TargetBindingsRefusingLock final : public ZeLock
{
public:
    // Answering false at once stands for a timeout, so code that needs the lock has to give up.
    bool Lock(bool, int32_t, bool) override { return false; }
    // A caller whose Lock returned false holds nothing, so an Unlock from it is reported as a test
    // failure.
    void Unlock(int32_t) override { ADD_FAILURE() << "unlocked a lock that was never taken"; }
};

// A lock that counts its uses.
class CountingLock final : public ZeLock
{
public:
    // Grants each request without blocking, even a nested one, so a binding that asks itself for a
    // text shows up as wrong counts and not as a hang.
    bool Lock(bool, int32_t, bool) override
    {
        ++locks;
        return true;
    }
    void Unlock(int32_t) override { ++unlocks; }
    int32_t locks = 0;
    int32_t unlocks = 0;
};
} // namespace

TEST(ZeTargetBindingsTest, OffTextsAtTheEndsOfTheRange)
{
    // Each binding refers to the local variable, so a later assignment changes its value text
    // without a new binding. 20000 is the top of this binding's range.
    double frequency = 20000.0;
    ZeValueBinding_FrequencyOffAtMax atMax{ZeValueRef<double>(&frequency)};
    EXPECT_EQ(atMax.GetValueText(), "Off");
    EXPECT_EQ(atMax.NormalizedToText(1.0), "Off");
    // A position just short of the end has to show a number. The expected text takes its value
    // from the binding's own mapping, so the check does not depend on the shape of the curve.
    EXPECT_EQ(atMax.NormalizedToText(0.999), FormatFrequency(atMax.NormalizedToValue(0.999)));
    frequency = 1000.0;
    EXPECT_EQ(atMax.GetValueText(), FormatFrequency(1000.0));

    double low = 20.0;
    ZeValueBinding_FrequencyOffAtMin atMin{ZeValueRef<double>(&low)};
    EXPECT_EQ(atMin.GetValueText(), "Off");
    EXPECT_EQ(atMin.NormalizedToText(0.0), "Off");
    EXPECT_NE(atMin.NormalizedToText(0.5), "Off");
    low = 440.0;
    EXPECT_EQ(atMin.GetValueText(), FormatFrequency(440.0));

    double tempo = 30.0;
    ZeValueBinding_TempoOffAtMin tempos(ZeValueRef<double>(&tempo), 30.0, 300.0);
    EXPECT_EQ(tempos.GetValueText(), "Off");
    EXPECT_EQ(tempos.NormalizedToText(0.0), "Off");
    tempo = 120.0;
    EXPECT_EQ(tempos.GetValueText(), "120.0000 bpm") << "the formatter's plain field shows four decimals";
    // Typing is the inverse of display: spaces around the text and its case are ignored, and the
    // minimum, 30 bpm, is position 0.0.
    EXPECT_DOUBLE_EQ(tempos.TextToNormalized(ZeString(" off ")), 0.0) << "the off text types the minimum";

    double gain = -60.0;
    ZeValueBinding_GainOffAtMin gains(ZeValueRef<double>(&gain), -60.0, 12.0);
    EXPECT_EQ(gains.GetValueText(), "Off");
    gain = 3.0;
    EXPECT_EQ(gains.GetValueText(), "+3.00 dB");
}

TEST(ZeTargetBindingsTest, TargetTextsUnderTheLockAndWithoutRecursion)
{
    double ratio = 0.5;
    // The link's own value is 0.5; it gives the text only while no target is set.
    ZeValueBinding_LinkTarget link{ZeValueRef<double>(&ratio)};
    EXPECT_EQ(link.GetValueText(), FormatRatioAsPercent(0.5)) << "no target: the value as a percentage";

    double tempo = 120.0;
    ZeValueBinding_TempoOffAtMin target(ZeValueRef<double>(&tempo), 30.0, 300.0);
    CountingLock lock;
    link.SetTarget(&target);
    link.SetLock(&lock);
    // The position goes to the target, where 0.0 is 30 bpm and shows "Off". One request takes the
    // lock once and gives it back once.
    EXPECT_EQ(link.NormalizedToText(0.0), "Off");
    EXPECT_EQ(lock.locks, 1);
    EXPECT_EQ(lock.unlocks, 1);

    // A link pointing at itself: the inner request gets the empty text.
    link.SetTarget(&link);
    EXPECT_EQ(link.NormalizedToText(0.3), "");
    // The counts cover the plain request and the self-pointing one together, so the path that
    // returns the empty text has to release whatever it took.
    EXPECT_EQ(lock.locks, lock.unlocks);

    TargetBindingsRefusingLock refusing;
    link.SetTarget(&target);
    link.SetLock(&refusing);
    try
    {
        // The refused lock has to end in an exception, with no text returned and no Unlock, which
        // the refusing lock would report.
        link.NormalizedToText(0.5);
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not acquire lock.");
    }
    // Without a lock the link reads its target directly. Had the exception left the link marked
    // busy, the next request would look like recursion and return the empty text.
    link.SetLock(nullptr);
    EXPECT_EQ(link.NormalizedToText(1.0), "300.0000 bpm") << "the busy mark was given back after the failure";
}

TEST(ZeTargetBindingsTest, LockedLogFrequencyShowsTenToThePowerOfItsValue)
{
    double logFrequency = 3.0;
    ZeValueBinding_LockedLogFrequency binding{ZeValueRef<double>(&logFrequency)};
    // The limits are log10(20) and log10(20000), so the binding covers 20 Hz to 20 kHz on a
    // logarithmic value.
    EXPECT_DOUBLE_EQ(binding.GetMinimum(), 1.3010299956639813);
    EXPECT_DOUBLE_EQ(binding.GetMaximum(), 4.301029995663981);
    // exp(3 × ln 10) is 1000 Hz.
    EXPECT_EQ(binding.GetValueText(), FormatFrequency(std::exp(3.0 * 2.302585092994046)));
    EXPECT_EQ(binding.NormalizedToText(0.0), FormatFrequency(std::exp(1.3010299956639813 * 2.302585092994046)));
}

TEST(ZeTargetBindingsTest, EndTextsOnOffAndMultiplier)
{
    double ratio = 0.0;
    ZeValueBinding_PercentOffAtMin percent(ZeValueRef<double>(&ratio), 0.0, 1.0);
    EXPECT_EQ(percent.GetValueText(), "Off");
    EXPECT_EQ(percent.NormalizedToText(0.0), "Off");
    ratio = 0.5;
    EXPECT_EQ(percent.GetValueText(), FormatRatioAsPercent(0.5));

    double seconds = 2.0;
    ZeValueBinding_TimeOffAtMax time(ZeValueRef<double>(&seconds), 0.0, 2.0);
    EXPECT_EQ(time.GetValueText(), "Off");
    EXPECT_EQ(time.NormalizedToText(1.0), "Off");
    seconds = 0.25;
    EXPECT_EQ(time.GetValueText(), FormatMilliseconds(0.25));
    // Half of the range 0 to 2 s is 1 s.
    EXPECT_EQ(time.NormalizedToText(0.5), FormatMilliseconds(1.0));

    double on = 0.6;
    ZeValueBinding_OnOff onOff(ZeValueRef<double>(&on), 0.0, 1.0);
    EXPECT_EQ(onOff.GetValueText(), "On");
    // A value of 0.6 is on, while exactly 0.5 still counts as off.
    EXPECT_EQ(onOff.NormalizedToText(0.5), "Off");

    double exponent = 2.0;
    ZeValueBinding_Multiplier multiplier(ZeValueRef<double>(&exponent), -4.0, 4.0);
    // The value is an exponent of two: 2 gives 4.00x, and the minimum of -4 gives 1/16 = 0.0625,
    // shown as 0.06x.
    EXPECT_EQ(multiplier.GetValueText(), "4.00x");
    EXPECT_EQ(multiplier.NormalizedToText(0.0), "0.06x");
}
