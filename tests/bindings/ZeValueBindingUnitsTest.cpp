// Tests of the value bindings whose variable is held in another unit than the one shown: phase,
// logarithmic frequency, time, bandwidth, root gain, float percent and choice by text.
#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "core/text/format/ZeValueText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <typeinfo>

namespace
{
// Takes plain char literals, so the tests below can write the typed text inline; the bytes are
// read as UTF-8.
ZeString ValueBindingUnitsZ(const char* text)
{
    return ZeString::FromUTF8(text);
}
} // namespace

TEST(ZeValueBindingUnitsTest, TypedTextsInTheShownUnits)
{
    // The variable holds turns while the text is in degrees: 90 / 360 = 0.25, and 180 gives 0.5.
    double phase = 0;
    ZeValueBinding_Phase p(ZeValueRef<double>(&phase), 0.0, 1.0);
    EXPECT_TRUE(p.SetText(ValueBindingUnitsZ("90")));
    EXPECT_DOUBLE_EQ(phase, 0.25);
    EXPECT_TRUE(p.IsAssigned());
    EXPECT_EQ(p.GetValueText(), FormatPhase(0.25));
    EXPECT_DOUBLE_EQ(p.TextToNormalized(ValueBindingUnitsZ("180")), 0.5);

    // The variable holds the base-10 logarithm of the frequency in hertz, so 1 kHz is stored as
    // log10(1000) = 3.
    double logFrequency = 0;
    ZeValueBindingLog10Frequency f(ZeValueRef<double>(&logFrequency), -2.0, 5.0);
    EXPECT_TRUE(f.SetText(ValueBindingUnitsZ("1 kHz")));
    EXPECT_DOUBLE_EQ(logFrequency, 3.0);
    // A negative frequency has no logarithm, so the text is refused and the earlier 3.0 must
    // survive.
    EXPECT_FALSE(f.SetText(ValueBindingUnitsZ("-5")));
    EXPECT_DOUBLE_EQ(logFrequency, 3.0);
    // Moved off 3.0 first, so that the next check can only pass if SetFromPeriod really writes: 1
    // / 0.001 s = 1000 Hz, again 3. A period of zero has no finite frequency and is refused.
    logFrequency = 0;
    EXPECT_TRUE(f.SetFromPeriod(0.001));
    EXPECT_DOUBLE_EQ(logFrequency, 3.0);
    EXPECT_FALSE(f.SetFromPeriod(0.0));

    double seconds = 0;
    ZeValueBindingTime t(ZeValueRef<double>(&seconds), 0.0, 10.0);
    // A bare number is read as milliseconds although the variable holds seconds, whereas
    // SetFromPeriod takes seconds and stores them as they are.
    EXPECT_TRUE(t.SetText(ValueBindingUnitsZ("250")));
    EXPECT_DOUBLE_EQ(seconds, 0.25);
    EXPECT_TRUE(t.SetFromPeriod(2.0));
    EXPECT_DOUBLE_EQ(seconds, 2.0);

    float ratio = 0;
    ZeValueBinding_FloatPercent r(ZeValueRef<float>(&ratio), 0.0f, 2.0f);
    // The comma counts as a decimal separator here: 12,5 percent becomes the ratio 0.125.
    EXPECT_TRUE(r.SetText(ValueBindingUnitsZ("12,5")));
    EXPECT_FLOAT_EQ(ratio, 0.125f);
    EXPECT_EQ(r.GetValueText(), FormatRatioAsPercent(0.125f));
}

TEST(ZeValueBindingUnitsTest, BandwidthAsAQValue)
{
    double v = 0.5;
    ZeValueBinding_BandWidth b{ZeValueRef<double>(&v)};
    struct Case
    {
        const char* text;
        double expected;
    };
    // The scale runs backwards, from Q 20 at 0.0 to Q 0.05 at 1.0, and is not linear. 10.025 lies
    // halfway between the two ends, yet its position is 0.5^4 = 0.0625. The last two texts lie
    // outside the range and land on the nearest end.
    for (const Case& c : {Case{"20", 0.0}, Case{"0.05", 1.0}, Case{"10.025", 0.0625}, Case{"30", 0.0}, Case{"0", 1.0}})
    {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(b.TextToNormalized(ValueBindingUnitsZ(c.text)), c.expected, 1e-9);
    }
    EXPECT_TRUE(b.SetText(ValueBindingUnitsZ("20")));
    EXPECT_EQ(v, 0.0);
    // The same text again leaves the variable at 0.0, and SetText then returns false, so its
    // result does not only tell whether the text could be read.
    EXPECT_FALSE(b.SetText(ValueBindingUnitsZ("20")));
    EXPECT_EQ(FormatBandwidth(1.0).ToUTF8(), "0.05");
    EXPECT_EQ(FormatBandwidth(0.0).ToUTF8(), "20.00");
    EXPECT_EQ(b.GetValueText(), FormatBandwidth(0.0));
}

TEST(ZeValueBindingUnitsTest, ChoiceByTextWithOneItem)
{
    int32_t index = 0;
    const char* const one[1] = {"Only"};
    ZeValueBinding_NameList single(ZeValueRef<int32_t>(&index), one, 1);
    // With one item the last index is 0, so dividing an index by it would be 0 / 0; the position
    // must come out as 0.0, whether or not the text matches.
    EXPECT_EQ(single.TextToNormalized(ValueBindingUnitsZ("Only")), 0.0);
    EXPECT_EQ(single.TextToNormalized(ValueBindingUnitsZ("Other")), 0.0);
    const char* const three[3] = {"Quick", "Accurate by detection", "Accurate by pitch"};
    ZeValueBinding_NameList list(ZeValueRef<int32_t>(&index), three, 3);
    // Letter case is ignored, and index 2 of three items gives 2 / (3 - 1) = 1.0. Two items share
    // the start "Accurate by", so the rest of the text has to decide.
    EXPECT_DOUBLE_EQ(list.TextToNormalized(ValueBindingUnitsZ("accurate by pitch")), 1.0);
    // Text without a match yields the same 0.0 as the first item, so this result alone cannot tell
    // the two apart.
    EXPECT_EQ(list.TextToNormalized(ValueBindingUnitsZ("None")), 0.0);
    EXPECT_FALSE(list.SetText(ValueBindingUnitsZ("None")));
    EXPECT_TRUE(list.SetText(ValueBindingUnitsZ("ACCURATE BY DETECTION")));
    EXPECT_EQ(index, 1);
}

TEST(ZeValueBindingUnitsTest, PlainDoubleLawOnlyForClassesThatKeepIt)
{
    double v = 0.5;
    const ZeValueRef<double> ref(&v);
    // A class derived from a plain one may change the law, so only the listed classes count.
    struct DerivedPercent : ZeValueBindingPercent
    {
        using ZeValueBindingPercent::ZeValueBindingPercent;
    };
    ZeValueBindingDouble plain(ref, 0.0, 1.0);
    ZeValueBindingPercent percent(ref, 0.0, 1.0);
    ZeValueBindingVolume volume(ref, 0.0, 1.0);
    ZeValueBindingPitch pitch(ref, -1.0, 1.0);
    ZeValueBindingPanorama panorama(ref, -1.0, 1.0);
    ZeValueBindingTime time(ref, 0.0, 1.0);
    ZeValueBindingStepDouble step(ref);
    ZeValueBindingFrequency frequency(ref, 20.0, 20000.0);
    ZeValueBindingLog10Frequency logFrequency(ref, -2.0, 5.0);
    ZeValueBinding_Phase phase(ref, 0.0, 1.0);
    DerivedPercent derived(ref, 0.0, 1.0);
    // The pointers are of the base type, so HasPlainDoubleLaw has to find out the actual class
    // itself. Time counts as plain despite its millisecond text, while phase does not, even with
    // the same 0 to 1 range as the plain binding.
    const struct
    {
        const ZeValueBindingDouble* binding;
        bool plain;
    } cases[] = {{&plain, true},         {&percent, true}, {&volume, true},  {&pitch, true},
                 {&panorama, true},      {&time, true},    {&step, false},   {&frequency, false},
                 {&logFrequency, false}, {&phase, false},  {&derived, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ze::detail::HasPlainDoubleLaw(*c.binding), c.plain) << typeid(*c.binding).name();
}
