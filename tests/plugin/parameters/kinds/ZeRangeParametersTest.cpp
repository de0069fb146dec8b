// Range parameters with their percent binding, and the value-parameter variants.
#include "plugin/parameters/kinds/ZeRangeParameters.h"

#include "core/ZeVariant.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/ZeHashedString.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
ZeString RangeParametersText(const char* text)
{
    return ZeString::FromUTF8(text);
}

// A lock whose taking asks the binding for a text again, as a converter pointing back would.
class ReenteringLock final : public ZeLock
{
public:
    explicit ReenteringLock(ZeValueBinding_Percent& binding)
        : m_binding(binding)
    {
    }
    bool Lock(bool, int32_t, bool) override
    {
        nested = m_binding.TextToNormalized(RangeParametersText("80"));
        return true;
    }
    void Unlock(int32_t) override {}
    double nested = -1.0;

private:
    ZeValueBinding_Percent& m_binding;
};
} // namespace

TEST(ZeRangeParametersTest, PercentTextsToPositions)
{
    double value = 0.0;
    ZeValueBinding_Percent binding{ZeValueRef<double>(&value)};
    struct Case
    {
        const char* text;
        double expected;
    };
    const Case cases[] = {{"50", 0.5}, {"150", 1.0}, {"abc", 0.0}, {"-20", 0.0}, {"12,5", 0.125}, {"", 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(binding.TextToNormalized(RangeParametersText(c.text)), c.expected);
    }
    EXPECT_TRUE(binding.SetText(RangeParametersText("25")));
    EXPECT_DOUBLE_EQ(value, 0.25);
    EXPECT_FALSE(binding.SetText(RangeParametersText("25")));
    EXPECT_TRUE(binding.IsAssigned());

    ReenteringLock lock(binding);
    binding.SetLock(&lock);
    EXPECT_DOUBLE_EQ(binding.TextToNormalized(RangeParametersText("40")), 0.4);
    EXPECT_EQ(lock.nested, 0.0) << "a nested request gets 0 without converting";
}

TEST(ZeRangeParametersTest, TargetRangeParameterStoresAndFeedsItsTarget)
{
    double target = -1.0;
    ZeTargetRangeParameter range;
    range.SetupRange(nullptr, RangeParametersText("Max value"), RangeParametersText("MaxValue"), ZeString(), 0.0, 1.0,
                     1.0);
    range.BindTarget(&target);
    EXPECT_TRUE(range.SetNormalizedValue(0.3));
    EXPECT_DOUBLE_EQ(target, 0.3);
    EXPECT_EQ(range.GetValueText(), FormatRatioAsPercent(0.3));

    ZeXMLElement record(RangeParametersText("Link"));
    ZeStoreContext save{ZeStoreContext::kSaving, &record};
    range.StoreNamed(save, RangeParametersText("MaxValue"));
    ASSERT_TRUE(record.HasAttribute(ZeHashedString(RangeParametersText("MaxValue"))));
    EXPECT_DOUBLE_EQ(record.GetAttribute().ToDouble(), 0.3);

    range.SetValue(1.0);
    ZeXMLElement atDefault(RangeParametersText("Link"));
    ZeStoreContext saveDefault{ZeStoreContext::kSaving, &atDefault};
    range.StoreNamed(saveDefault, RangeParametersText("MaxValue"));
    range.Store(saveDefault, false);
    EXPECT_EQ(atDefault.GetAttributeCount(), 0) << "the default writes nothing";

    ZeStoreContext load{0, &record};
    range.StoreNamed(load, RangeParametersText("MaxValue"));
    EXPECT_DOUBLE_EQ(range.GetValue(), 0.3);
    EXPECT_DOUBLE_EQ(target, 0.3);
    EXPECT_TRUE(range.IsTargetChanged());
    ZeStoreContext loadDefault{0, &atDefault};
    range.StoreNamed(loadDefault, RangeParametersText("MaxValue"));
    EXPECT_DOUBLE_EQ(target, 1.0) << "missing is the default";

    ZeXMLElement damaged(RangeParametersText("Link"));
    damaged.SetAttribute(ZeHashedString(range.GetReferenceText(true)), ZeVariant(7.5));
    ZeStoreContext loadDamaged{ZeStoreContext::kCompactNames, &damaged};
    range.SetValue(0.5);
    range.Store(loadDamaged, false);
    EXPECT_DOUBLE_EQ(target, 1.0) << "clamped into the range";
}

TEST(ZeRangeParametersTest, VariantsDifferOnlyInTheirTexts)
{
    ZeValueParameter_Quadratic quadratic;
    EXPECT_TRUE(quadratic.GetBinding()->SetText(RangeParametersText("50")));
    EXPECT_DOUBLE_EQ(quadratic.GetValue(), 0.5);
    EXPECT_NEAR(quadratic.GetNormalisedValue(), std::sqrt(0.5), 1e-12);
    EXPECT_EQ(quadratic.GetValueText(), FormatRatioAsPercent(0.5));
    quadratic.SetValue(0.005);
    EXPECT_EQ(quadratic.GetValueText(), FormatRatioAsPercent(0.005));

    ZeValueParameter_TwoDecimals twoDecimals;
    twoDecimals.SetValue(0.256);
    EXPECT_EQ(twoDecimals.GetValueText(), "0.26");

    ZeValueParameter_Double2Centered centered;
    EXPECT_DOUBLE_EQ(centered.GetDoubleBinding().GetCenterNormalized(), 0.5);
    ZeValueParameter_Phase phase;
    phase.SetValue(0.25);
    EXPECT_NE(phase.GetValueText(), FormatRatioAsPercent(0.25));
}

TEST(ZeRangeParametersTest, DiceButtonDrawsInsideTheRange)
{
    ZeValueParameter_Int single;
    single.SetupRange_Int(nullptr, RangeParametersText("Voices"), RangeParametersText("voices"), ZeString(), 3, 3, 3);
    for (int32_t i = 0; i < 5; ++i)
    {
        single.OnDiceButton();
        EXPECT_EQ(single.GetValue(), 3);
    }
    ZeValueParameter_Int range;
    range.SetupRange_Int(nullptr, RangeParametersText("Octave"), RangeParametersText("oct"), ZeString(), -2, 2, 0);
    const uint64_t saved = ZeGlobalRandom::GetState();
    ZeGlobalRandom::SetState(777);
    const uint32_t draw = static_cast<uint32_t>(ZeGlobalRandom::Advance(777) >> 16);
    range.OnDiceButton();
    ZeGlobalRandom::SetState(saved);
    EXPECT_EQ(range.GetValue(), -2 + static_cast<int32_t>(draw % 5u));
}

TEST(ZeRangeParametersTest, BipolarSquareLawAroundTheMiddle)
{
    double value = 0.75;
    ZeValueBinding_PercentBipolarSquare binding(ZeValueRef<double>(&value), 0.0, 1.0);
    const double position = 0.5 + 0.5 * std::sqrt(0.5);
    EXPECT_NEAR(binding.GetNormalized(), position, 1e-12);
    value = 0.25;
    EXPECT_NEAR(binding.GetNormalized(), 1.0 - position, 1e-12);
    EXPECT_TRUE(binding.SetNormalized(0.5));
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_TRUE(binding.SetNormalized(1.0));
    EXPECT_DOUBLE_EQ(value, 1.0);
    double positions[3] = {0.0, 0.25, 0.75};
    binding.UnwarpPositions(positions, 3);
    EXPECT_DOUBLE_EQ(positions[0], 0.0);
    EXPECT_DOUBLE_EQ(positions[1], 0.375);
    EXPECT_DOUBLE_EQ(positions[2], 0.625);

    value = 0.5;
    EXPECT_TRUE(binding.StepBy(4, 0));
    EXPECT_NEAR(binding.GetNormalized(), 0.5 + 4 * 2.5e-4, 1e-12) << "steps move the position";
}

TEST(ZeRangeParametersTest, InstrumentGlobalsForgetTheirAccumulatedValues)
{
    ZeInstrumentGlobalsParameter parameter(ZeDoubleLaw::Percent);
    parameter.Accumulated[0] = 1.5;
    parameter.Accumulated[2] = -2.0;
    EXPECT_EQ(parameter.ResetAccumulators(), 0);
    for (const double value : parameter.Accumulated)
        EXPECT_EQ(value, 0.0);
}
