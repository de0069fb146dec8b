// Tests of a parameter's modulation over a block: the linear and frequency domains, the wrap and the
// clamp, the double-precision twin, and the modulated value buffer of a floating parameter.
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include "bindings/ZeValueBinding.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "tests/support/ZeAllocationCount.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

/// A source holding one value for every sample, or with a rate that value times sin(rate x i).
class ConstantSource : public ZeModulationSource
{
public:
    explicit ConstantSource(float v, double wave = 0.0)
        : value(v)
        , rate(wave)
    {
    }
    void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float* out, int32_t n) noexcept override
    {
        for (int32_t i = 0; i < n; ++i)
            out[i] = rate == 0.0 ? value : static_cast<float>(value * std::sin(rate * i));
    }
    float value;
    double rate;
};

std::unique_ptr<ZeParameterModulation> MakeModulation(ZeModulationSource& source, float amount, int32_t domain,
                                                      bool circular)
{
    auto m = std::make_unique<ZeParameterModulation>();
    m->enabled = true;
    m->circular = circular;
    m->domain = domain;
    m->directSlots.push_back({&source, amount});
    m->directCount = 1;
    return m;
}

} // namespace

TEST(ZeParameterModulationTest, DomainsWrapAndClamp)
{
    const double ln1000 = std::log(1000.0);
    struct Case
    {
        const char* name;
        int32_t domain;
        bool circular;
        double value;
        float modulation;
        double expected;
    } cases[] = {
        {"frequency: +1 Hz at 20 Hz", 1, false, 0.0, 0.0001f, std::log(21.0 / 20.0) / ln1000},
        {"frequency: +10 Hz at 20 Hz", 1, false, 0.0, 0.001f, (std::log(30.0) - std::log(20.0)) / ln1000},
        {"frequency: below 20 Hz", 1, false, 0.5, -1.0f, 0.0},
        {"frequency: up to 20 kHz", 1, false, 0.5, 3.0f, 1.0},
        {"linear circular upwards", 0, true, 0.9, 0.3f, 0.2},
        {"linear circular downwards", 0, true, 0.1, -0.3f, 0.8},
        {"circular 1.25", 0, true, 1.0, 0.25f, 0.25},
        {"circular -0.25", 0, true, 0.0, -0.25f, 0.75},
        {"linear clamped above", 0, false, 0.9, 0.3f, 1.0},
        {"linear clamped below", 0, false, 0.1, -0.3f, 0.0},
        {"linear inside", 0, false, 0.25, 0.5f, 0.75},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConstantSource source(c.modulation);
        auto m = MakeModulation(source, 1.0f, c.domain, c.circular);
        std::vector<float> values(37, static_cast<float>(c.value));
        m->ProcessBuffer(nullptr, values.data(), 37);
        std::vector<double> doubles(37, c.value);
        m->ProcessBufferDouble(nullptr, doubles.data(), 37);
        EXPECT_NEAR(m->ApplyToValue(c.value, nullptr), c.expected, 2e-6) << "the single-value form";
        for (int32_t i = 0; i < 37; ++i)
        {
            EXPECT_NEAR(values[static_cast<size_t>(i)], c.expected, 2e-6);
            EXPECT_NEAR(doubles[static_cast<size_t>(i)], c.expected, 2e-6);
        }
    }
}

TEST(ZeParameterModulationTest, InactiveModulationLeavesTheBlock)
{
    ConstantSource source(0.3f);
    auto m = MakeModulation(source, 1.0f, 0, false);
    std::vector<float> values(8, 0.5f);
    m->enabled = false;
    m->ProcessBuffer(nullptr, values.data(), 8);
    EXPECT_EQ(values, std::vector<float>(8, 0.5f));
    EXPECT_EQ(m->ApplyToValue(0.5, nullptr), 0.5);
    m->enabled = true;
    m->directCount = 0;
    m->ProcessBuffer(nullptr, values.data(), 8);
    EXPECT_EQ(values, std::vector<float>(8, 0.5f));
    // Slots add up, scaled by their amounts; a long block is summed piece by piece.
    ConstantSource second(0.1f);
    m->directSlots.push_back({&second, -2.0f});
    m->directCount = 2;
    std::vector<float> long_(5000, 0.5f);
    m->ProcessBuffer(nullptr, long_.data(), 5000);
    for (float v : long_)
        ASSERT_NEAR(v, 0.6f, 1e-6f);
}

TEST(ZeParameterModulationTest, RenderModulatedBuffer)
{
    ZeDecibelParameter gain;
    gain.SetupRange(nullptr, ZeString("Gain"), ZeString("Gain"), ZeString(), -24.0, 24.0, 6.0);
    std::vector<float> buffer(32, -100.0f);

    // Unchanged and unmodulated: the real value in every sample.
    gain.RenderModulatedBuffer(nullptr, 32, buffer.data());
    for (float v : buffer)
        EXPECT_NEAR(v, 6.0f, 1e-5f);

    // A change of the processing value (here a gain scaling) ramps over the block, once.
    ASSERT_TRUE(gain.ScaleGain(std::pow(10.0, 12.0 / 20.0)));
    gain.RenderModulatedBuffer(nullptr, 32, buffer.data());
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_NEAR(buffer[static_cast<size_t>(i)], 6.0 + 12.0 * i / 32.0, 1e-4) << i;
    gain.RenderModulatedBuffer(nullptr, 32, buffer.data());
    for (float v : buffer)
        EXPECT_NEAR(v, 18.0f, 1e-4f);

    // Modulated: the constant start unless ramping while modulated is asked for.
    ConstantSource source(-0.25f);
    gain.SetModulation(MakeModulation(source, 1.0f, 0, false));
    EXPECT_TRUE(gain.HasFlag(ZeParameterFlag::Modulated));
    ASSERT_TRUE(gain.ScaleGain(std::pow(10.0, -12.0 / 20.0)));
    gain.RenderModulatedBuffer(nullptr, 32, buffer.data());
    for (float v : buffer)
        EXPECT_NEAR(v, 6.0f, 1e-4f); // position 0.875 - 0.25 = 0.625
    gain.SetRampWhileModulated(true);
    ASSERT_TRUE(gain.ScaleGain(std::pow(10.0, 18.0 / 20.0)));
    gain.RenderModulatedBuffer(nullptr, 32, buffer.data());
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_NEAR(buffer[static_cast<size_t>(i)], -24.0 + 48.0 * (0.375 + 0.375 * i / 32.0), 1e-4) << i;
    gain.SetModulation(nullptr);
    EXPECT_FALSE(gain.HasFlag(ZeParameterFlag::Modulated));
}

// The double block of a gain from -24 to 24 dB, against values worked out by hand: the ramp, the
// constant start of a modulated block, the clamp, the wrap and the frequency axis. The float twin
// gives the same values to its own precision; the double block keeps every digit.
TEST(ZeParameterModulationTest, RenderModulatedBufferDoubleKeepsEveryDigit)
{
    const double ln1000 = std::log(1000.0);
    const auto gainAt = [](double position) { return -24.0 + 48.0 * position; };
    // The value 6 dB is position 0.625; a scaling to 18 dB (0.875) makes the block a ramp. The
    // source's value times its amount is a float: 2.5 Hz on the frequency axis as a float holds it.
    const double quarterHz = static_cast<double>(-0.25f * -0.001f);
    const auto frequencyPosition = [&](double position, double m)
    { return (std::log(20.0 * std::pow(1000.0, position) + 10000.0 * m) - std::log(20.0)) / ln1000; };
    const struct Case
    {
        const char* name;
        bool ramp;               // the value moves from 6 to 18 dB in the block
        bool modulated;          // a constant source of -0.25 x amount
        float amount;            // the source's amount
        int32_t domain;          // 1: frequency axis
        bool circular;           // wrap into 0..1
        bool rampWhileModulated; // keep the ramp under modulation
        double first;            // the first value of 32
        double last;             // the last value of 32
    } cases[] = {
        {"unchanged, unmodulated", false, false, 0.0f, 0, false, false, 6.0, 6.0},
        {"ramp, unmodulated", true, false, 0.0f, 0, false, false, 6.0, 6.0 + 12.0 * 31.0 / 32.0},
        {"ramp under modulation: the start", true, true, 1.0f, 0, false, false, gainAt(0.375), gainAt(0.375)},
        {"ramp kept under modulation", true, true, 1.0f, 0, false, true, gainAt(0.375),
         gainAt(0.625 + 0.25 * 31.0 / 32.0 - 0.25)},
        {"clamped below", false, true, 3.0f, 0, false, false, -24.0, -24.0},
        {"clamped above", false, true, -2.0f, 0, false, false, 24.0, 24.0},
        {"wrapped upwards", false, true, -2.0f, 0, true, false, gainAt(0.125), gainAt(0.125)},
        {"wrapped downwards", false, true, 3.0f, 0, true, false, gainAt(0.875), gainAt(0.875)},
        {"frequency axis", false, true, -0.001f, 1, false, false, gainAt(frequencyPosition(0.625, quarterHz)),
         gainAt(frequencyPosition(0.625, quarterHz))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeDecibelParameter doubleGain;
        ZeDecibelParameter floatGain;
        ConstantSource source(-0.25f);
        for (ZeDecibelParameter* gain : {&doubleGain, &floatGain})
        {
            gain->SetupRange(nullptr, ZeString("Gain"), ZeString("Gain"), ZeString(), -24.0, 24.0, 6.0);
            if (c.modulated)
                gain->SetModulation(MakeModulation(source, c.amount, c.domain, c.circular));
            gain->SetRampWhileModulated(c.rampWhileModulated);
            if (c.ramp)
            {
                ASSERT_TRUE(gain->ScaleGain(std::pow(10.0, 12.0 / 20.0)));
            }
        }
        std::vector<double> values(32, -100.0);
        doubleGain.RenderModulatedBufferDouble(nullptr, 32, values.data());
        std::vector<float> floats(32, -100.0f);
        floatGain.RenderModulatedBuffer(nullptr, 32, floats.data());
        EXPECT_NEAR(values.front(), c.first, 1e-12);
        EXPECT_NEAR(values.back(), c.last, 1e-12);
        for (int32_t i = 0; i < 32; ++i)
        {
            const size_t k = static_cast<size_t>(i);
            EXPECT_NEAR(values[k], floats[k], 2e-4) << i << ": the float twin means the same";
            if (i > 0 && i < 31)
            {
                EXPECT_NEAR(values[k], c.first + (c.last - c.first) * i / 31.0, 1e-12) << i << ": a straight line";
            }
        }
        // Both forms move the ramp start on: the next block is flat at the value reached.
        doubleGain.RenderModulatedBufferDouble(nullptr, 32, values.data());
        EXPECT_EQ(values.front(), values.back());
        EXPECT_EQ(doubleGain.GetRampStart(), floatGain.GetRampStart());
    }
}

// The double block allocates nothing: long blocks are modulated piece by piece on the stack.
TEST(ZeParameterModulationTest, RenderModulatedBufferDoubleAllocatesNothing)
{
    ZeDecibelParameter gain;
    gain.SetupRange(nullptr, ZeString("Gain"), ZeString("Gain"), ZeString(), -24.0, 24.0, 6.0);
    ConstantSource wave(0.2f, 0.01);
    gain.SetModulation(MakeModulation(wave, 1.0f, 1, false));
    gain.SetRampWhileModulated(true);
    std::vector<double> values(3000);
    for (const int32_t n : {1, 32, 1024, 3000})
    {
        SCOPED_TRACE(n);
        ASSERT_TRUE(gain.ScaleGain(std::pow(10.0, 1.0 / 20.0)));
        const ZeAllocationCount count;
        gain.RenderModulatedBufferDouble(nullptr, n, values.data());
        EXPECT_EQ(count.Count(), 0);
    }
}

TEST(ZeParameterModulationTest, VoiceValues)
{
    ZeDecibelParameter gain;
    gain.SetupRange(nullptr, ZeString("Gain"), ZeString("Gain"), ZeString(), -24.0, 24.0, 6.0);
    // Without modulation both readers give the processing value.
    EXPECT_NEAR(gain.GetVoiceValue(nullptr), 6.0, 1e-12);
    EXPECT_NEAR(gain.GetModulatedValue(nullptr, 32), 6.0, 1e-12);

    ConstantSource source(-0.25f);
    gain.SetModulation(MakeModulation(source, 1.0f, 0, false));
    // Position 0.625 - 0.25 = 0.375: -6 dB.
    EXPECT_NEAR(gain.GetVoiceValue(nullptr), -6.0, 1e-9);
    EXPECT_NEAR(gain.GetModulatedValue(nullptr, 32), -6.0, 1e-9);
    EXPECT_NEAR(gain.GetModulatedPosition(nullptr), 0.375, 1e-9);
    EXPECT_NEAR(gain.GetLastModulatedPosition(), 0.375, 1e-9);

    // The block reader starts from the previous value: after a change, the ramp start.
    ASSERT_TRUE(gain.ScaleGain(std::pow(10.0, 12.0 / 20.0)));
    EXPECT_NEAR(gain.GetVoiceValue(nullptr), 6.0, 1e-9) << "18 dB moved down";
    EXPECT_NEAR(gain.GetLastModulatedPosition(), 0.625, 1e-9) << "the voice read keeps its position";
    EXPECT_NEAR(gain.GetModulatedValue(nullptr, 32), -6.0, 1e-9) << "6 dB moved down";

    // Enabled without slots: the voice value is plain, the block reader still maps the ramp start.
    gain.GetModulation()->directCount = 0;
    EXPECT_NEAR(gain.GetVoiceValue(nullptr), 18.0, 1e-9);
    EXPECT_NEAR(gain.GetModulatedValue(nullptr, 32), 6.0, 1e-9);
    EXPECT_NEAR(gain.GetModulatedPosition(nullptr), 0.875, 1e-9) << "no slot: the plain position";
    gain.GetModulation()->enabled = false;
    EXPECT_NEAR(gain.GetModulatedValue(nullptr, 32), 18.0, 1e-9);
    gain.GetModulation()->directCount = 1;
    EXPECT_NEAR(gain.GetModulatedPosition(nullptr), 0.875, 1e-9) << "a slot of a switched-off modulation";
}

TEST(ZeParameterModulationTest, VoicesUnderAHoldShareTheBlockRampUntilItsRelease)
{
    ZeDecibelParameter plain;
    plain.SetupRange(nullptr, ZeString("Gain"), ZeString("Gain"), ZeString(), -24.0, 24.0, 6.0);
    ZeDecibelParameter modulated;
    modulated.SetupRange(nullptr, ZeString("Level"), ZeString("Level"), ZeString(), -24.0, 24.0, 6.0);
    ConstantSource source(-0.25f);
    modulated.SetModulation(MakeModulation(source, 1.0f, 0, false));
    modulated.SetRampWhileModulated(true);
    ZeVoiceRampHold hold;
    for (ZeDecibelParameter* parameter : {&plain, &modulated})
    {
        SCOPED_TRACE(parameter == &plain ? "plain" : "modulated");
        std::vector<float> ramp(32);
        std::vector<float> voice(32);
        for (int32_t block = 0; block < 2; ++block)
        {
            ASSERT_TRUE(parameter->ScaleGain(std::pow(10.0, 6.0 / 20.0)));
            const double from = parameter->GetRampStart();
            {
                const ZeAllocationCount count;
                ZeVoiceRampHold::Scope voices(hold);
                parameter->RenderModulatedBuffer(nullptr, 32, ramp.data());
                // Every further voice of the block takes the same ramp.
                for (int32_t v = 0; v < 3; ++v)
                {
                    parameter->RenderModulatedBuffer(nullptr, 32, voice.data());
                    EXPECT_EQ(voice, ramp) << "block " << block << ", voice " << v;
                }
                EXPECT_EQ(parameter->GetRampStart(), from);
                hold.Release();
                EXPECT_EQ(count.Count(), 0);
            }
            EXPECT_LT(ramp.front() + 5.0f, ramp.back());
            EXPECT_EQ(parameter->GetRampStart(), parameter->GetProcessingValue());
        }
        // Outside a hold the block after the ramp is flat at once.
        parameter->RenderModulatedBuffer(nullptr, 32, voice.data());
        EXPECT_EQ(voice.front(), voice.back());
    }
}

TEST(ZeParameterModulationTest, ModulatedBlockEqualsItsStepsToTheBit)
{
    // The block of a modulated gain against the same steps one after another: the ramp (or the
    // constant start), the modulation added and clamped, the binding's conversion.
    // Signals reaching beyond both ends of the range.
    ConstantSource first(1.5f, 0.2), second(1.5f, 0.07), third(1.5f, 0.31);
    // The slots by letter: a, b and c the sources, "-" a slot without a source.
    const struct
    {
        int32_t n;
        bool ramp;
        const char* slots;
    } cases[] = {{1, true, "a"},    {3, true, "ab"},  {4, false, "ab"},  {7, true, "ab"},    {32, true, "ab"},
                 {32, false, "a"},  {33, true, "ab"}, {512, true, "ab"}, {1024, true, "ab"}, {1500, true, "ab"},
                 {32, true, "abc"}, {32, true, "-a"}, {32, true, "a-b"}, {32, true, "-"},    {5, false, "abc"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.n << " samples, ramp " << c.ramp << ", slots " << c.slots);
        ZeDecibelParameter gain;
        gain.SetupRange(nullptr, ZeString("Gain"), ZeString("Gain"), ZeString(), -24.0, 24.0, -3.0);
        auto modulation = std::make_unique<ZeParameterModulation>();
        modulation->enabled = true;
        for (const char* k = c.slots; *k != 0; ++k)
        {
            ZeModulationSource* source = *k == 'a' ? &first : *k == 'b' ? &second : *k == 'c' ? &third : nullptr;
            const float amount = *k == 'a' ? 0.9f : *k == 'b' ? -0.6f : 0.35f;
            modulation->directSlots.push_back({source, amount});
        }
        modulation->directCount = static_cast<int32_t>(modulation->directSlots.size());
        ZeParameterModulation& shared = *modulation;
        gain.SetModulation(std::move(modulation));
        gain.SetRampWhileModulated(c.ramp);
        ASSERT_TRUE(gain.ScaleGain(std::pow(10.0, 7.0 / 20.0)));

        auto* plain = dynamic_cast<ZeValueBindingDouble*>(gain.GetBinding());
        ASSERT_NE(plain, nullptr);
        ZeValueBindingDouble& binding = *plain;
        const double start = binding.ValueToNormalized(gain.GetRampStart());
        const double slope = (binding.ValueToNormalized(gain.GetProcessingValue()) - start) / c.n;
        std::vector<float> expected(static_cast<size_t>(c.n));
        for (int32_t i = 0; i < c.n; ++i)
            expected[static_cast<size_t>(i)] =
                c.ramp ? static_cast<float>(start) + static_cast<float>(slope) * static_cast<float>(i)
                       : static_cast<float>(start);
        shared.ProcessBuffer(nullptr, expected.data(), c.n);
        const float minimum = static_cast<float>(binding.GetMinimum());
        const float span = static_cast<float>(binding.GetMaximum()) - minimum;
        for (float& v : expected)
            v = v * span + minimum;

        std::vector<float> actual(static_cast<size_t>(c.n), -100.0f);
        gain.RenderModulatedBuffer(nullptr, c.n, actual.data());
        int32_t clamped = 0;
        for (int32_t i = 0; i < c.n; ++i)
        {
            const size_t k = static_cast<size_t>(i);
            ASSERT_EQ(std::memcmp(&actual[k], &expected[k], sizeof(float)), 0)
                << i << ": " << actual[k] << " vs " << expected[k];
            clamped += actual[k] == -24.0f || actual[k] == 24.0f;
        }
        if (c.n >= 32 && std::strchr(c.slots, 'a') != nullptr)
        {
            EXPECT_GT(clamped, 0); // the clamp was exercised
        }
    }
}

// A slot's depth moves on the bipolar square law around the middle of its range: fine near it,
// coarse towards both ends; its values (and so the modulation) keep their meaning. Analog drift
// moves on the square law.
TEST(ZeParameterModulationTest, SlotDepthsAreFineAroundTheirMiddle)
{
    ConstantSource source(0.5f);
    ZeModulatorSet set;
    set.Add(&source, ZeString("LFO 1"), ZeString());
    ZeDoubleParameter target{ZeDoubleLaw::Percent};
    ZeParameterModulation m(&set, &target, nullptr);
    struct Case
    {
        const char* name;
        int32_t column;
        double value;
        double position;
    } cases[] = {
        {"first column, none", 0, 0.0, 0.5},       {"first column, half", 0, 0.5, 0.5 + 0.5 * std::sqrt(0.5)},
        {"first column, full down", 0, -1.0, 0.0}, {"further column, middle", 1, 0.5, 0.5},
        {"further column, full", 1, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeDoubleParameter& depth = *m.GetSource(0, c.column).amount;
        depth.SetValue(c.value);
        EXPECT_NEAR(depth.GetBinding()->GetNormalized(), c.position, 1e-12);
        EXPECT_NEAR(depth.GetValue(), c.value, 1e-12);
    }
    // "Analog drift" is a square law: a quarter of drift sits halfway along the control.
    m.GetAnalogDrift()->SetValue(0.25);
    EXPECT_NEAR(m.GetAnalogDrift()->GetBinding()->GetNormalized(), 0.5, 1e-12);
}

TEST(ZeParameterModulationTest, ASourceCopiesAnotherWithinItsOwnAmountRange)
{
    ConstantSource source(0.5f);
    ZeModulatorSet set;
    set.Add(&source, ZeString("LFO 1"), ZeString());
    ZeDoubleParameter target{ZeDoubleLaw::Percent};
    ZeParameterModulation m(&set, &target, nullptr);
    using Source = ZeParameterModulation::Source;
    Source& first = m.GetSource(0, 0);   // amount -1..1
    Source& further = m.GetSource(0, 1); // amount 0..1
    first.index = 0;
    first.invert = true;
    first.op = ZeParameterModulation::Add;
    first.amount->SetValue(-0.75);
    first.transformationEnabled = true;
    first.transformation = std::make_unique<ZeEnvelope>();
    first.transformation->ResetToDefaultWave();
    first.transformation->lock = first.lock.get();
    first.PrepareTransformation();

    further.CopyFrom(first);
    EXPECT_EQ(further.index, 0);
    EXPECT_TRUE(further.invert);
    EXPECT_EQ(further.op, ZeParameterModulation::Add);
    EXPECT_DOUBLE_EQ(further.amount->GetValue(), 0.0) << "clamped to the copy's own range";
    EXPECT_TRUE(further.transformationEnabled);
    ASSERT_NE(further.transformation, nullptr);
    EXPECT_NE(further.transformation.get(), first.transformation.get()) << "a copy, not the same shape";
    EXPECT_EQ(further.transformation->lock, further.lock.get()) << "the copy is guarded by its own source";
    EXPECT_EQ(further.transformation->GetPointCount(), first.transformation->GetPointCount());
    EXPECT_NEAR(further.Transform(0.3), first.Transform(0.3), 1e-12) << "the copy transforms as the original";

    // A source without a shape leaves the copy's own shape in place; a value within range is kept.
    Source& plain = m.GetSource(1, 0);
    plain.index = 0;
    plain.amount->SetValue(0.4);
    const ZeEnvelope* kept = further.transformation.get();
    further.CopyFrom(plain);
    EXPECT_DOUBLE_EQ(further.amount->GetValue(), 0.4);
    EXPECT_FALSE(further.invert);
    EXPECT_FALSE(further.transformationEnabled);
    EXPECT_EQ(further.transformation.get(), kept);
}

TEST(ZeParameterModulationTest, ABlockOfASourceTransformsAsItsSamplesDo)
{
    ConstantSource source(0.5f);
    ZeModulatorSet set;
    set.Add(&source, ZeString("LFO 1"), ZeString());
    ZeDoubleParameter target{ZeDoubleLaw::Percent};
    ZeParameterModulation m(&set, &target, nullptr);
    ZeParameterModulation::Source& s = m.GetSource(0, 0);
    s.index = 0;
    std::vector<float> in(64), out(64);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(i) / 63.0f;
    // Inverted only: 1 - x.
    s.invert = true;
    s.TransformBuffer(out.data(), in.data(), 64);
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_FLOAT_EQ(out[i], 1.0f - in[i]) << i;
    // Inverted, then through the shape: the block agrees with the single values.
    s.transformationEnabled = true;
    s.transformation = std::make_unique<ZeEnvelope>();
    s.transformation->ResetToDefaultWave();
    s.transformation->lock = s.lock.get();
    s.PrepareTransformation();
    s.TransformBuffer(out.data(), in.data(), 64);
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(out[i], s.Transform(in[i]), 1e-6) << i;
    // In place as well.
    std::vector<float> same = in;
    s.TransformBuffer(same.data(), same.data(), 64);
    EXPECT_EQ(same, out);
}
