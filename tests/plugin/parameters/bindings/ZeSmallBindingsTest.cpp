// The byte binding with its typing pattern, and the percentage and base-2 logarithm readings.
#include "plugin/parameters/bindings/ZeSmallBindings.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

TEST(ZeSmallBindingsTest, ByteWithoutPatternIsAnOnOffValue)
{
    int8_t value = 0;
    ZeSmallIntValue binding(ZeValueRef<int8_t>(&value), 0, 1, 0);
    struct Case
    {
        const char* text;
        int8_t expected;
    };
    const Case cases[] = {{"0", 0}, {"", 0}, {"1", 1}, {"yes", 1}, {"7", 1}, {"0.5", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        binding.SetText(ZeString::FromUTF8(c.text));
        EXPECT_EQ(value, c.expected);
        EXPECT_DOUBLE_EQ(binding.TextToNormalized(ZeString::FromUTF8(c.text)), c.expected);
    }
    EXPECT_EQ(binding.GetFineStep(), 1);
    value = 1;
    EXPECT_TRUE(binding.ResetToDefault());
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(binding.StepBy(1, 3));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(binding.StepBy(1, 0)) << "clamped at the maximum";
    EXPECT_TRUE(binding.SetNormalized(0.2));
    EXPECT_EQ(value, 0);
}

TEST(ZeSmallBindingsTest, PositionsRoundHalfUpFromTheMinimum)
{
    struct Case
    {
        const char* name;
        int8_t minimum;
        int8_t maximum;
        double position;
        int8_t expected;
    };
    const Case cases[] = {
        {"on/off at half way", 0, 1, 0.5, 1},     {"on/off below half way", 0, 1, 0.49, 0},
        {"half a step above 0", 0, 4, 0.125, 1},  {"half a step above -4", -4, 4, 0.0625, -3},
        {"centre of -12..12", -12, 12, 0.5, 0},   {"bottom of -12..12", -12, 12, 0.0, -12},
        {"top of -12..12", -12, 12, 1.0, 12},     {"past the top", -12, 12, 3.0, 12},
        {"below the bottom", -12, 12, -3.0, -12}, {"not a number", -12, 12, std::nan(""), -12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int8_t value = c.maximum;
        ZeSmallIntValue binding(ZeValueRef<int8_t>(&value), c.minimum, c.maximum, 0);
        binding.SetNormalized(c.position);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(binding.NormalizedToText(c.position).ToUTF8(), std::to_string(c.expected));
    }
}

TEST(ZeSmallBindingsTest, ByteWithPattern)
{
    int8_t value = 0;
    ZeSmallIntValue binding(ZeValueRef<int8_t>(&value), -100, 100, 0);
    binding.SetPattern(ZeString("{0}"));
    EXPECT_TRUE(binding.SetText(ZeString("1")));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(binding.SetText(ZeString("a b")));
    EXPECT_EQ(value, 1) << "not accepted: nothing changed";
    EXPECT_EQ(binding.TextToNormalized(ZeString("a b")), 0.0);
    EXPECT_TRUE(binding.SetText(ZeString("-120")));
    EXPECT_EQ(value, -100) << "clamped into the range";
    EXPECT_DOUBLE_EQ(binding.TextToNormalized(ZeString("50")), 0.75);
}

TEST(ZeSmallBindingsTest, PercentAndLogarithmReadings)
{
    double position = 0.0;
    ZeValueBinding_PercentPosition percent(ZeValueRef<double>(&position), 0.0, 1.0);
    EXPECT_DOUBLE_EQ(percent.TextToNormalized(ZeString("-100")), 0.0);
    EXPECT_DOUBLE_EQ(percent.TextToNormalized(ZeString("0")), 0.5);
    EXPECT_DOUBLE_EQ(percent.TextToNormalized(ZeString("50")), 0.75);
    EXPECT_TRUE(percent.SetText(ZeString("100")));
    EXPECT_DOUBLE_EQ(position, 1.0);

    double exponent = 0.0;
    ZeValueBinding_Log2 log2(ZeValueRef<double>(&exponent), -40.0, 10.0);
    EXPECT_DOUBLE_EQ(log2.TextToNormalized(ZeString("4")), (2.0 + 40.0) / 50.0);
    const double tiny = (std::log2(1e-10) + 40.0) / 50.0;
    EXPECT_DOUBLE_EQ(log2.TextToNormalized(ZeString("0")), tiny);
    EXPECT_DOUBLE_EQ(log2.TextToNormalized(ZeString("-8")), tiny);
}

TEST(ZeSmallBindingsTest, ByteRangeFromALayout)
{
    struct Case
    {
        const char* name;
        const char* value;
        int8_t expected;
        int8_t expectedDefault;
    };
    const Case cases[] = {
        {"above the range", "120", 100, 120}, {"low 8 bits", "300", 44, 44}, {"inside", "50", 50, 50}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int8_t value = 0;
        ZeValueBinding_ByteRange binding(ZeValueRef<int8_t>(&value), 0, 1, 0);
        ZeXMLElement layout(ZeString("Knob"));
        layout.SetAttribute(ZeHashedString(ZeString("min")), ZeVariant(ZeString("10")));
        layout.SetAttribute(ZeHashedString(ZeString("max")), ZeVariant(ZeString("100")));
        layout.SetAttribute(ZeHashedString(ZeString("value")), ZeVariant(ZeString::FromUTF8(c.value)));
        layout.SetAttribute(ZeHashedString(ZeString("inc")), ZeVariant(ZeString("5")));
        layout.SetAttribute(ZeHashedString(ZeString("format")), ZeVariant(ZeString("{0} st")));
        binding.Load(layout);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(binding.GetDefault(), c.expectedDefault) << "the default is the value as read";
        EXPECT_EQ(binding.GetMinimum(), 10);
        EXPECT_EQ(binding.GetMaximum(), 100);
        EXPECT_EQ(binding.GetFineStep(), 1) << "inc has no lasting effect";
        EXPECT_EQ(binding.GetCoarseStep(), 10);
        EXPECT_EQ(binding.GetFormat(), "{0} st");
    }
}

TEST(ZeSmallBindingsTest, CharBindingStepsAndTexts)
{
    int8_t value = 10;
    ZeValueBinding_Char binding(ZeValueRef<int8_t>(&value), 0, 100, 3);
    EXPECT_FALSE(binding.StepBy(0, 0)) << "count 0 changes nothing";
    EXPECT_TRUE(binding.StepBy(9, 0));
    EXPECT_EQ(value, 16) << "a count of 9 moves by 2 steps";
    EXPECT_TRUE(binding.StepBy(-1, 0));
    EXPECT_EQ(value, 13);
    EXPECT_EQ(binding.GetValueText(), "13");
    binding.SetFormat(ZeString("{0} st"));
    EXPECT_EQ(binding.GetValueText(), "13 st");
    EXPECT_EQ(binding.NormalizedToText(1.0), "100 st");

    int8_t fixed = 5;
    ZeValueBinding_Char single(ZeValueRef<int8_t>(&fixed), 5, 5, 1);
    EXPECT_EQ(single.GetNormalized(), 0.0);
    EXPECT_EQ(single.GetCount(), 1);
}

// The byte is at its default when both are zero or both are not: 5 stands at a default of 1.
TEST(ZeSmallBindingsTest, CharBindingIsAtItsDefaultByTruthValue)
{
    struct Case
    {
        const char* name;
        int8_t defaultValue;
        int8_t value;
        bool expected;
    } cases[] = {
        {"5 at default 1", 1, 5, true},  {"-3 at default 1", 1, -3, true}, {"0 at default 0", 0, 0, true},
        {"0 at default 1", 1, 0, false}, {"2 at default 0", 0, 2, false},  {"equal values", 7, 7, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int8_t value = c.defaultValue;
        ZeValueBinding_Char binding(ZeValueRef<int8_t>(&value), -10, 10, 1);
        value = c.value;
        EXPECT_EQ(binding.IsDefault(), c.expected);
    }
}

TEST(ZeSmallBindingsTest, UnitFlagIsAnOwnZeroToOneByte)
{
    const std::unique_ptr<ZeValueBinding_Char> flag = ZeValueBinding_Char::CreateUnitFlag();
    const std::unique_ptr<ZeValueBinding_Char> other = ZeValueBinding_Char::CreateUnitFlag();
    EXPECT_EQ(flag->GetValue(), 0);
    EXPECT_EQ(flag->GetCount(), 2);
    EXPECT_EQ(flag->GetNormalized(), 0.0);
    struct Case
    {
        const char* name;
        std::function<void(ZeValueBinding_Char&)> change;
        int8_t expected;
    } cases[] = {
        {"a step up turns it on", [](ZeValueBinding_Char& b) { b.StepBy(1, 0); }, 1},
        {"a big step stays at 1", [](ZeValueBinding_Char& b) { b.StepBy(40, 0); }, 1},
        {"typed yes", [](ZeValueBinding_Char& b) { b.SetText(ZeString("yes")); }, 1},
        {"typed 0", [](ZeValueBinding_Char& b) { b.SetText(ZeString("0")); }, 0},
        {"position 1", [](ZeValueBinding_Char& b) { b.SetNormalized(1.0); }, 1},
        {"a step down stays at 0", [](ZeValueBinding_Char& b) { b.StepBy(-40, 0); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change(*flag);
        EXPECT_EQ(flag->GetValue(), c.expected);
        EXPECT_EQ(other->GetValue(), 0) << "each flag holds its own value";
    }
}

TEST(ZeSmallBindingsTest, LogarithmicBindingPlacesValuesOnALogScale)
{
    double frequency = 1000.0;
    ZeValueBinding_DoubleLog binding{ZeValueRef<double>(&frequency), 20.0, 20000.0, 1000.0};
    EXPECT_NEAR(binding.ValueToNormalized(std::sqrt(20.0 * 20000.0)), 0.5, 1e-12) << "the geometric mean";
    EXPECT_NEAR(binding.NormalizedToValue(0.5), 632.4555, 1e-4);
    EXPECT_DOUBLE_EQ(binding.ValueToNormalized(5.0), 0.0) << "below the minimum: position 0";
    EXPECT_NEAR(binding.NormalizedToValue(1.0), 20000.0, 1e-9);
    EXPECT_DOUBLE_EQ(binding.GetFineStep(), (20000.0 - 20.0) * 0.00025);

    float positions[3] = {0.0f, 0.5f, 1.0f};
    binding.NormalizedToValues(positions, 3);
    EXPECT_NEAR(positions[0], 20.0f, 1e-3);
    EXPECT_NEAR(positions[1], 632.4555f, 1e-2);
    EXPECT_NEAR(positions[2], 20000.0f, 1e-1);

    frequency = 20000.0;
    binding.StepBy(4, 0);
    EXPECT_NEAR(frequency, 20000.0, 1e-6) << "a step past the top stays at the maximum";
    frequency = 632.4555532;
    EXPECT_TRUE(binding.StepBy(-2000, 0));
    EXPECT_NEAR(frequency, 20.0, 1e-5) << "half the range down: the minimum";
    EXPECT_TRUE(binding.StepBy(4000, 0));
    EXPECT_NEAR(frequency, 20000.0, 1e-6);

    ZeXMLElement layout(ZeString("Knob"));
    layout.SetAttribute(ZeHashedString(ZeString("min")), ZeVariant(ZeString("100")));
    layout.SetAttribute(ZeHashedString(ZeString("max")), ZeVariant(ZeString("10000")));
    binding.Load(layout);
    EXPECT_NEAR(binding.ValueToNormalized(1000.0), 0.5, 1e-12) << "a loaded range takes new logarithms";
}

TEST(ZeSmallBindingsTest, CenteredSquareCurveKeepsTheMiddleAndBothEnds)
{
    struct Case
    {
        const char* name;
        double linear;
        double knob;
    };
    const Case cases[] = {
        {"the middle", 0.5, 0.5},
        {"the top", 1.0, 1.0},
        {"the bottom", 0.0, 0.0},
        {"three quarters", 0.75, 0.8535533905932737},
        {"one quarter", 0.25, 0.1464466094067262},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ZeValueBinding_CenteredSquare::CurveForward(c.linear), c.knob, 1e-12);
        EXPECT_NEAR(ZeValueBinding_CenteredSquare::CurveInverse(c.knob), c.linear, 1e-12);
    }
    double values[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    float floats[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    ZeValueBinding_CenteredSquare::CurveInverseBlock(values, 5);
    ZeValueBinding_CenteredSquare::CurveInverseBlockFloat(floats, 5);
    const double expected[] = {0.0, 0.375, 0.5, 0.625, 1.0};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_DOUBLE_EQ(values[i], expected[i]) << i;
        EXPECT_FLOAT_EQ(floats[i], static_cast<float>(expected[i])) << i;
    }
}
