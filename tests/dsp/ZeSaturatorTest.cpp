// Tests of ZeSaturator: worked values of the shapes, the linear region, folding, normalisation,
// anti-aliasing, mixing and ramps.
#include "dsp/ZeSaturator.h"

#include "kernels/ZeWaveshaperKernels.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr double kSaturatorPi = 3.14159265358979323846;

float ShapeOne(ZeSaturator& s, float x, float mix = 1.0f, float asymmetry = 0.0f)
{
    ZeSaturatorState state;
    float out = 0;
    s.Process(state, &x, &out, 1, mix, 0, asymmetry, 0);
    return out;
}

} // namespace

TEST(ZeSaturatorTest, TypesAboveEightPassTheInputWhateverTheMix)
{
    for (int32_t type : {9, 12, -1})
    {
        ZeSaturator s;
        s.Setup(type, 0.3, true, false);
        for (float x : {-2.5f, 0.0f, 0.4f, 7.0f})
            EXPECT_EQ(ShapeOne(s, x, 0.7f, 0.5f), x) << type;
    }
}

TEST(ZeSaturatorTest, NormalisedTanhWorkedValues)
{
    ZeSaturator s;
    s.Setup(4, 0, true, false);
    EXPECT_NEAR(ShapeOne(s, 1.0f), 1.0, 1e-6);
    EXPECT_NEAR(ShapeOne(s, 0.5f), std::tanh(kSaturatorPi / 2) / std::tanh(kSaturatorPi), 1e-6);
    EXPECT_NEAR(ShapeOne(s, -0.5f), -std::tanh(kSaturatorPi / 2) / std::tanh(kSaturatorPi), 1e-6);
    EXPECT_EQ(ShapeOne(s, 3.0f), 1.0f);
    EXPECT_EQ(ShapeOne(s, -3.0f), -1.0f);
}

TEST(ZeSaturatorTest, UnnormalisedShapesHaveSlopeOneAtZero)
{
    for (bool antiAlias : {false, true})
        for (int32_t type = 0; type <= 8; ++type)
        {
            ZeSaturator s;
            s.Setup(type, 0, false, antiAlias);
            ZeSaturatorState state;
            const float in[2] = {1e-4f, 1e-4f};
            float out[2];
            s.Process(state, in, out, 2, 1, 0, 0, 0);
            SCOPED_TRACE(type);
            EXPECT_NEAR(out[1] / in[1], 1.0, 1e-3);
            EXPECT_EQ(s.antiAliased != 0, antiAlias && type <= 6);
        }
}

TEST(ZeSaturatorTest, ThresholdKeepsTheLinearRegionAndIsContinuous)
{
    ZeSaturator s;
    s.Setup(0, 0.5, false, true);
    EXPECT_EQ(s.antiAliased, 0); // a threshold switches the anti-aliasing off
    for (float x : {0.1f, 0.3f, 0.49f, -0.2f})
        EXPECT_EQ(ShapeOne(s, x), x);
    EXPECT_NEAR(ShapeOne(s, 0.5001f), 0.5001, 1e-4);
    // Full scale: shape(0.5) + 0.5 is also the clip level beyond it.
    const float below = ShapeOne(s, 0.99999f);
    EXPECT_NEAR(below, ShapeOne(s, 1.0f), 1e-4);
    EXPECT_EQ(ShapeOne(s, 1.0f), ShapeOne(s, 4.0f));
    EXPECT_NEAR(ShapeOne(s, 1.0f), 0.5 + 0.5 * std::sin(kSaturatorPi / 2) * 2 / kSaturatorPi, 1e-6);

    s.Setup(0, 0.5, true, false);
    EXPECT_NEAR(ShapeOne(s, 1.0f), 1.0, 1e-6);
    EXPECT_NEAR(ShapeOne(s, 0.25f), 0.25 / (s.fullScaleValue + 0.5), 1e-6);
}

TEST(ZeSaturatorTest, FoldingTypesFoldAboveFullScale)
{
    ZeSaturator s;
    s.Setup(8, 0, false, false);
    const float shape05 = static_cast<float>(s.Shape(0.5));
    EXPECT_FLOAT_EQ(ShapeOne(s, 1.5f), shape05);
    EXPECT_FLOAT_EQ(ShapeOne(s, 2.5f), shape05);
    EXPECT_FLOAT_EQ(ShapeOne(s, -2.5f), -shape05);
    EXPECT_FLOAT_EQ(ShapeOne(s, 1.25f), static_cast<float>(s.Shape(0.75)));
    EXPECT_NEAR(s.Shape(0.5), std::atan(kSaturatorPi) / (2 * kSaturatorPi), 1e-6);

    // With a threshold the excess is folded in its own scale.
    s.Setup(7, 0.5, false, false);
    EXPECT_EQ(ShapeOne(s, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(ShapeOne(s, 1.25f), static_cast<float>(s.Shape(0.25) + 0.5)); // 0.75 x 2 = 1.5 folds to 0.5, x 0.5
}

TEST(ZeSaturatorTest, AntiAliasedHeldInputSettlesOnTheShape)
{
    for (int32_t type = 0; type <= 6; ++type)
    {
        ZeSaturator s;
        s.Setup(type, 0, false, true);
        ZeSaturatorState state;
        std::vector<float> in(8, 0.6f), out(8);
        s.Process(state, in.data(), out.data(), 8, 1, 0, 0, 0);
        SCOPED_TRACE(type);
        EXPECT_NEAR(out[7], s.Shape(0.6), 1e-5);
        // Beyond full scale the continuation holds the full-scale value: the clip.
        std::vector<float> loud(4, 3.0f);
        s.Process(state, loud.data(), out.data(), 4, 1, 0, 0, 0);
        EXPECT_NEAR(out[3], s.fullScaleValue, 1e-5);
    }
}

TEST(ZeSaturatorTest, AntiAliasedStepIsTheMeanOfTheShapeOverTheStep)
{
    ZeSaturator s;
    s.Setup(6, 0, false, true);
    ZeSaturatorState state;
    const float in[2] = {0.1f, 0.3f};
    float out[2];
    s.Process(state, in, out, 2, 1, 0, 0, 0);
    // (F(v1) - F(v0)) / (v1 - v0) with F(w) = w atan(w) - ln(1 + w²) / 2, times the output factor;
    // the block path (the waveshaper kernel) scales the input by 2 pi in double.
    auto F = [](double w) { return w * std::atan(w) - 0.5 * std::log(1 + w * w); };
    const double k = 2 * kSaturatorPi;
    const double v0 = k * 0.1f, v1 = k * 0.3f;
    EXPECT_NEAR(out[1], (F(v1) - F(v0)) / (v1 - v0) * 0.15915494f, 1e-6);
    EXPECT_NEAR(state.previousInput, v1, 1e-12);
}

TEST(ZeSaturatorTest, AntialiasingSettingSwitchesTheFamily)
{
    SetSaturationAntialiasing(false);
    ZeSaturator s;
    s.Setup(4, 0, false, true);
    EXPECT_EQ(s.antiAliased, 0);
    SetSaturationAntialiasing(true);
    s.Setup(4, 0, false, true);
    EXPECT_EQ(s.antiAliased, 1);
}

TEST(ZeSaturatorTest, MixAndAsymmetry)
{
    ZeSaturator s;
    s.Setup(4, 0, true, false);
    for (float x : {-0.7f, 0.3f, 2.0f})
        EXPECT_EQ(ShapeOne(s, x, 0.0f, 0.9f), x);
    const float y = ShapeOne(s, 0.5f);
    EXPECT_FLOAT_EQ(ShapeOne(s, 0.5f, 0.5f), 0.5f + 0.5f * (y - 0.5f));
    const float q = std::min(std::abs(y), std::abs(y - 0.5f));
    EXPECT_FLOAT_EQ(ShapeOne(s, 0.5f, 1.0f, 2.0f), 0.5f + (y + 2.0f * q * q - 0.5f));
    // Mix 1 without asymmetry gives the shaped value, at any input (the block path shapes in single
    // precision, so to float rounding; the clip exactly).
    for (float x : {0.3f, 0.9f, 4.0f})
    {
        ZeSaturator plain;
        plain.Setup(4, 0, true, false);
        const float shaped = x >= 1 ? 1.0f : static_cast<float>(plain.Shape(x) * plain.gain);
        EXPECT_FLOAT_EQ(ShapeOne(plain, x), shaped) << x;
        if (x >= 1)
        {
            EXPECT_EQ(ShapeOne(plain, x), 1.0f);
        }
    }
}

TEST(ZeSaturatorTest, RampsAdvancePerSample)
{
    ZeSaturator s;
    s.Setup(2, 0, false, false);
    const float in[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float out[4];
    ZeSaturatorState state;
    s.ProcessMix(state, in, out, 4, 0.0, 0.25);
    const float y = static_cast<float>(s.Shape(0.5));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f + 0.25f * i * (y - 0.5f)) << i;
    EXPECT_FLOAT_EQ(s.mix, 0.75f);

    // The channel form with ramps restarts them per channel and ramps the input gain.
    float left[4], right[4];
    const float* inputs[2] = {in, in};
    float* outputs[2] = {left, right};
    ZeSaturatorState states[2];
    s.ProcessChannels(states, inputs, outputs, 4, 2, true, 1, 0, 0, 0.5, 0, 0);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(left[i], static_cast<float>(s.Shape(0.25 * i))) << i;
        EXPECT_EQ(left[i], right[i]);
    }
    // Without ramps: a constant gain first, then the block in place.
    s.ProcessChannels(states, inputs, outputs, 4, 2, false, 1, 0, 2, 0, 0, 0);
    EXPECT_FLOAT_EQ(left[0], static_cast<float>(s.clipLevel));
}

TEST(ZeSaturatorTest, SetupTwiceChangesNothing)
{
    ZeSaturator s;
    s.Setup(5, 0.2, true, false);
    const float gain = s.gain;
    s.gain = 123.0f; // a marker that a repeated set-up would overwrite
    s.Setup(5, 0.2 + 1e-12, true, false);
    EXPECT_EQ(s.gain, 123.0f);
    s.Setup(5, 0.25, true, false);
    EXPECT_NE(s.gain, gain);
    EXPECT_NE(s.gain, 123.0f);
}

TEST(ZeSaturatorTest, SetupInstallsTheNamedRoutineOfTypeAndMode)
{
    struct Case
    {
        const char* name;
        int32_t type;
        double threshold;
        bool antiAlias;
        ZeSaturator::SampleRoutine sample;
        ZeSaturator::BlockRoutine block;
    };
    const Case cases[] = {
        {"tanh plain", 4, 0, false, &ShapeTanh, &ShapeTanhBlock},
        {"sine anti-aliased", 0, 0, true, &ShapeSineAA, &ShapeSineAABlock},
        {"tanh approximation anti-aliased", 5, 0, true, &ShapeTanhApproxAA, &ShapeTanhApproxAABlock},
        {"rational knee", 3, 0.2, true, &ShapeRationalKnee, &ShapeRationalKneeBlock},
        {"cubic fold", 7, 0, true, &ShapeCubicFold, &ShapeCubicFoldBlock},
        {"arctangent knee fold", 8, 0.3, false, &ShapeAtanKneeFold, &ShapeAtanKneeFoldBlock},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSaturator s;
        s.Setup(c.type, c.threshold, false, c.antiAlias);
        EXPECT_EQ(s.sampleRoutine, c.sample);
        EXPECT_EQ(s.scalarBlockRoutine, c.block);
    }
}

TEST(ZeSaturatorTest, NamedRoutinesFollowTheirModes)
{
    ZeSaturatorState state;
    // Mix 0 returns the input from every routine.
    const ZeSaturator::SampleRoutine all[] = {
        &ShapeSineAA,       &ShapeCubicAA,   &ShapeParabolaAA,     &ShapeRationalAA, &ShapeTanhAA,
        &ShapeTanhApproxAA, &ShapeAtanAA,    &ShapeSineKnee,       &ShapeCubicKnee,  &ShapeParabolaKnee,
        &ShapeRationalKnee, &ShapeTanhKnee,  &ShapeTanhApproxKnee, &ShapeAtanKnee,   &ShapeCubicKneeFold,
        &ShapeAtanKneeFold, &ShapeCubicFold, &ShapeAtanFold,       &ShapeSine,       &ShapeCubic,
        &ShapeParabola,     &ShapeRational,  &ShapeTanh,           &ShapeTanhApprox, &ShapeAtan,
    };
    ZeSaturator s;
    s.Setup(6, 0.25, false, false);
    s.mix = 0;
    for (auto routine : all)
        for (float x : {-1.5f, -0.3f, 0.0f, 0.7f, 2.0f})
            EXPECT_EQ(routine(s, state, x), x);

    // Knee: unit slope times the gain just below the amount; exactly 1.0 gives the saturation.
    s.mix = 1;
    EXPECT_FLOAT_EQ(ShapeAtanKnee(s, state, 0.2499f), 0.2499f * s.gain);
    EXPECT_EQ(ShapeAtanKnee(s, state, 1.0f), s.clipLevel);

    // Folding: 1.25 folds to 0.75 (odd), 2.25 to 0.25 (even), a negative input keeps its sign.
    ZeSaturator f;
    f.Setup(8, 0, false, false);
    EXPECT_FLOAT_EQ(ShapeAtanFold(f, state, 1.25f), static_cast<float>(f.Shape(0.75) * f.gain));
    EXPECT_FLOAT_EQ(ShapeAtanFold(f, state, 2.25f), static_cast<float>(f.Shape(0.25) * f.gain));
    EXPECT_FLOAT_EQ(ShapeAtanFold(f, state, -2.25f), -static_cast<float>(f.Shape(0.25) * f.gain));

    // Block twins: the per-sample rule over the block (in place allowed); the anti-aliased twin is
    // the bare curve on the signed input times the gain (which holds the output factor), unclipped.
    float block[3] = {0.4f, -1.25f, 2.25f};
    ShapeAtanFoldBlock(f, state, block, block, 3);
    EXPECT_EQ(block[1], ShapeAtanFold(f, state, -1.25f));
    EXPECT_EQ(block[2], ShapeAtanFold(f, state, 2.25f));
    ZeSaturator a;
    a.Setup(4, 0, true, true);
    const float in[2] = {-0.5f, 2.0f};
    float out[2];
    ShapeTanhAABlock(a, state, in, out, 2);
    EXPECT_FLOAT_EQ(out[0], -static_cast<float>(std::tanh(a.inputScale * 0.5) * a.gain));
    EXPECT_FLOAT_EQ(out[1], static_cast<float>(std::tanh(a.inputScale * 2.0) * a.gain));

    // Anti-aliased: the first call after a zeroed state divides by the distance from 0.
    ZeSaturatorState fresh;
    ZeSaturator r;
    r.Setup(3, 0, false, true);
    const double v = 0.5; // rational: input factor 1
    EXPECT_FLOAT_EQ(ShapeRationalAA(r, fresh, 0.5f), static_cast<float>(0.5 * std::log(1 + v * v) / v * r.gain));
}

TEST(ZeSaturatorTest, TheBlockPathIsTheWaveshaperKernelOfTheFamily)
{
    // Seeded inputs inside and beyond full scale, one block of each length past the vector widths.
    std::vector<float> in(37);
    uint32_t seed = 12345;
    for (float& x : in)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 16777216.0f * 5.0f - 2.5f;
    }
    for (int32_t type = 0; type <= 8; ++type)
        for (double threshold : {0.0, 0.3})
            for (bool antiAlias : {false, true})
                for (bool normalize : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << "type " << type << " threshold " << threshold << " aa "
                                                    << antiAlias << " normalize " << normalize);
                    ZeSaturator s;
                    s.Setup(type, threshold, normalize, antiAlias);
                    const bool active = antiAlias && threshold <= 1e-8 && type <= 6;
                    ASSERT_EQ(s.antiAliased != 0, active);
                    EXPECT_EQ(s.blockProcessor, selectWaveshaper(active, threshold > 1e-8, type >= 7, type));

                    // The block path and the per-sample routine compute the same formula (the
                    // kernel in single precision, the routine in double), with the same state.
                    ZeSaturatorState blockState, sampleState;
                    std::vector<float> block(in.size()), sample(in.size());
                    s.Process(blockState, in.data(), block.data(), static_cast<int32_t>(in.size()), 0.8, 0, 0.3, 0);
                    for (size_t i = 0; i < in.size(); ++i)
                        sample[i] = s.sampleRoutine(s, sampleState, in[i]);
                    for (size_t i = 0; i < in.size(); ++i)
                        EXPECT_NEAR(block[i], sample[i], 2e-5 * (1 + std::abs(sample[i]))) << i;
                    if (active)
                    {
                        EXPECT_NEAR(blockState.previousResult, sampleState.previousResult, 1e-5);
                    }
                }
}

TEST(ZeSaturatorTest, TheAntiAliasedBlockPathIsSilentInSilence)
{
    // After a signal, held zeros give zeros (and a held level its shaped value), block by block.
    for (int32_t type = 0; type <= 6; ++type)
    {
        SCOPED_TRACE(type);
        ZeSaturator s;
        s.Setup(type, 0, true, true);
        ASSERT_EQ(s.antiAliased, 1);
        ZeSaturatorState state;
        const float signal[5] = {0.2f, 0.7f, -0.4f, 0.9f, 0.6f};
        float out[8];
        s.Process(state, signal, out, 5, 1, 0, 0, 0);
        const float held[8] = {0.6f, 0.6f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        s.Process(state, held, out, 8, 1, 0, 0, 0);
        EXPECT_NEAR(out[1], s.Shape(0.6) * s.gain / s.outputScale, 1e-5);
        for (int32_t i = 4; i < 8; ++i)
            EXPECT_EQ(out[i], 0.0f) << i;
    }
}
