// The multiparameter value binding: typed texts through the owner's conversion, clamping, the
// unchanged value, and the steps of a binding without validation.
#include "plugin/parameters/bindings/ZeMultiParameterValueBinding.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Reads texts as percent of the 0..1 range; "nan" is not a number.
class PercentOwner : public ZeMultiParameterValueBinding::Owner
{
public:
    double TextToValue(const ZeString& text) override
    {
        ++calls;
        return text == "nan" ? std::nan("") : text.ToDouble() / 100.0;
    }
    int calls = 0;
};
} // namespace

TEST(ZeMultiParameterValueBindingTest, TypedTextsFollowTheOwnersConversion)
{
    PercentOwner owner;
    double value = 0.25;
    ZeMultiParameterValueBinding binding(ZeValueRef<double>(&value), 0.0, 1.0, 0.5, &owner);
    struct Case
    {
        const char* name;
        const char* text;
        bool changed;
        double expected;
    };
    const Case cases[] = {
        {"the value it has changes nothing", "25", false, 0.25},
        {"within 1e-10 is the same value", "25.000000001", false, 0.25},
        {"a new value", "40", true, 0.4},
        {"above the maximum stores the maximum", "150", true, 1.0},
        {"below the minimum stores the minimum", "-20", true, 0.0},
        {"not a number changes nothing", "nan", false, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(binding.SetText(ZeString::FromUTF8(c.text)), c.changed);
        EXPECT_DOUBLE_EQ(value, c.expected);
    }
    EXPECT_TRUE(binding.IsAssigned());
    EXPECT_DOUBLE_EQ(binding.TextToNormalized(ZeString("75")), 0.75);

    ZeMultiParameterValueBinding alone(ZeValueRef<double>(0.5), 0.0, 1.0, 0.5, nullptr);
    EXPECT_DOUBLE_EQ(alone.TextToValue(ZeString("80")), 0.0) << "no multiparameter: no conversion";
}

TEST(ZeMultiParameterValueBindingTest, StepsWithoutValidation)
{
    double value = 1.0;
    ZeValueBindingDouble binding(ZeValueRef<double>(&value), 0.0, 2.0, 1.0);
    value = 7.0;
    binding.UpdateStepsOnly();
    EXPECT_DOUBLE_EQ(binding.GetFineStep(), 2.0 * 2.5e-4);
    EXPECT_DOUBLE_EQ(binding.GetCoarseStep(), 2.0 * 2.5e-3);
    EXPECT_DOUBLE_EQ(value, 7.0) << "the value is not clamped";
    ZeValueBindingDouble empty(ZeValueRef<double>(0.3), 0.3, 0.3, 0.3);
    empty.UpdateStepsOnly();
    EXPECT_DOUBLE_EQ(empty.GetFineStep(), 1.0);
    EXPECT_DOUBLE_EQ(empty.GetCoarseStep(), 10.0);
}
