// Tests of the envelope segment kernels (polynomial, power, periodic and Gaussian): hand-computed
// cases and tier agreement.
#include "kernels/ZeCurveSegments.h"
#include "kernels/ZePolynomialSegments.h"
#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
constexpr double kSegmentKernelsNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(ZeSegmentKernelsTest, PolynomialSegments)
{
    const LinearSegmentRecord linear{0, 1, 2};
    std::vector<float> out(3);
    renderLinearSegmentFloat(&linear, out.data(), 0.0, 0.5, 3);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3}));
    std::vector<float> in{0.0f, 0.5f, 1.0f};
    evaluateLinearSegmentFloat(&linear, in.data(), in.data(), 3);
    EXPECT_EQ(in, (std::vector<float>{1, 2, 3}));

    // The position is rounded to float before squaring.
    const QuadraticSegmentRecord square{1, 0, 0};
    renderQuadraticSegmentFloat(&square, out.data(), 1.0 + std::ldexp(1.0, -30), 1.0, 2);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 4.0f);
    std::vector<double> outD(3);
    renderQuadraticSegmentDouble(&square, outD.data(), 1.0 + std::ldexp(1.0, -30), 1.0, 1);
    EXPECT_GT(outD[0], 1.0);

    // g·p + h < 0 gives u = m: value a·m² + b·m + c.
    const RootQuadraticSegmentRecord root{1, 2, 3, 0, 0, 0.5, -1, 1, 4};
    renderRootQuadraticSegmentDouble(&root, outD.data(), 0.5, 0.5, 1);
    EXPECT_EQ(outD[0], 0.25 + 1 + 3);
    const std::vector<double> positions{0.5, 2.0, kSegmentKernelsNaN};
    evaluateRootQuadraticSegmentDouble(&root, outD.data(), positions.data(), 3);
    EXPECT_EQ(outD[0], 4.25);
    EXPECT_EQ(outD[1], 4.5 * 4.5 + 9 + 3); // u = 4·1 + 0.5
    EXPECT_EQ(outD[2], 4.25);              // a NaN argument of the maximum gives 0

    const CubicSegmentRecord cubic{1, -2, 3, -4};
    renderCubicSegmentDouble(&cubic, outD.data(), 2.0, 1.0, 2);
    EXPECT_EQ(outD[0], 2.0);
    EXPECT_EQ(outD[1], 14.0);

    const QuarticSegmentRecord quartic{-1, 1, 0, 0, 0, 5};
    renderQuarticSegmentFloat(&quartic, out.data(), 1.0, 1.0, 3);
    EXPECT_EQ(out, (std::vector<float>{5, 6, 21}));

    // At break the second piece.
    const TwoPieceQuarticSegmentRecord twoPiece{{0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 2}, 0.5};
    const std::vector<float> around{0.25f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.75f};
    std::vector<float> pieces(4);
    evaluateTwoPieceQuarticSegmentFloat(&twoPiece, pieces.data(), around.data(), 4);
    EXPECT_EQ(pieces[0], 1.0f);
    EXPECT_EQ(pieces[1], 2.0f);
    EXPECT_TRUE(std::isnan(pieces[2]));
    EXPECT_EQ(pieces[3], 2.0f);
}

TEST(ZeSegmentKernelsTest, OuterStepsFuseOnlyAfterTheWholeBlocks)
{
    const CubicSegmentRecord r{0.3, -1.7, 2.9, 0.1};
    std::vector<double> in(17), out(17);
    for (int32_t i = 0; i < 17; ++i)
        in[i] = 0.37 + i * 0.113;
    evaluateCubicSegmentDouble(&r, out.data(), in.data(), 17);
    for (int32_t i = 0; i < 17; ++i)
    {
        const double q = in[i], inner = std::fma(r.a3, q, r.a2);
        const double expected = i < 16 ? (inner * q + r.a1) * q + r.a0 : std::fma(std::fma(inner, q, r.a1), q, r.a0);
        EXPECT_EQ(out[i], expected) << i;
        EXPECT_NEAR(out[i], ((r.a3 * q + r.a2) * q + r.a1) * q + r.a0, 1e-14) << i;
    }
    const QuarticSegmentRecord quartic{0.1, 0.3, -1.7, 2.9, 0.7, 0.1};
    std::vector<float> inF(9), outF(9);
    for (int32_t i = 0; i < 9; ++i)
        inF[i] = 0.37f + i * 0.113f;
    evaluateQuarticSegmentFloat(&quartic, outF.data(), inF.data(), 9);
    for (int32_t i = 0; i < 9; ++i)
    {
        const double y = inF[i] + quartic.shift, inner = std::fma(quartic.a4, y, quartic.a3);
        const double expected = i < 8
                                    ? ((inner * y + quartic.a2) * y + quartic.a1) * y + quartic.a0
                                    : std::fma(std::fma(std::fma(inner, y, quartic.a2), y, quartic.a1), y, quartic.a0);
        EXPECT_EQ(outF[i], static_cast<float>(expected)) << i;
    }
}

TEST(ZeSegmentKernelsTest, PowerStepAndPeriodicSegments)
{
    const PowerSegmentRecord identity{0, 1, 0, 1, 1, 1};
    std::vector<float> x{0, 0.25f, 0.5f, 1, 2}, out(5);
    evaluatePowerSegmentFloat(&identity, out.data(), x.data(), 5);
    EXPECT_EQ(out, (std::vector<float>{0, 0.25f, 0.5f, 1, 1}));
    renderPowerSegmentFloat(&identity, out.data(), 0.0, 0.25, 5);
    EXPECT_EQ(out, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    // A step below 1e-10 (or NaN) repeats the value at start.
    for (double step : {0.0, 1e-11, kSegmentKernelsNaN})
    {
        renderPowerSegmentFloat(&identity, out.data(), 0.5, step, 5);
        EXPECT_EQ(out, std::vector<float>(5, 0.5f));
    }
    const TwoPiecePowerSegmentRecord twoPiece{{0, 1, 0, 1, 1, 1}, {0, 1, 10, 1, 1, 1}, 0.5};
    // A NaN position takes the first piece, whose clamp turns the NaN into amp + offset.
    std::vector<double> xd{0.25, 0.5, 2.0, kSegmentKernelsNaN}, outD(4);
    evaluateTwoPiecePowerSegmentDouble(&twoPiece, outD.data(), xd.data(), 4);
    EXPECT_EQ(outD, (std::vector<double>{0.25, 10.5, 11, 1}));
    outD.resize(3);

    const StepSegmentRecord stair{0, 0, 0, 1, 1, 1};
    std::vector<float> s{-1.5f, -0.5f, 0.5f, 1.5f};
    evaluateStepSegmentFloat(&stair, s.data(), s.data(), 4);
    EXPECT_EQ(s, (std::vector<float>{-1, 0, 0, 1}));
    renderStepSegmentDouble(&stair, outD.data(), -1.5, 1.0, 3);
    EXPECT_EQ(outD, (std::vector<double>{-1, 0, 0}));

    // k = -1 is odd, k = 0 even.
    const AlternatingSegmentRecord alternating{0, 1, 7, 9, 0.5, 2};
    std::vector<float> a{1 - 1.5f / 2, 1 - 0.5f / 2, 1 + 0.5f / 2, 1 + 1.5f / 2};
    evaluateAlternatingSegmentFloat(&alternating, a.data(), a.data(), 4);
    EXPECT_EQ(a, (std::vector<float>{9, 7, 7, 9}));
    renderAlternatingSegmentDouble(&alternating, outD.data(), 1 - 1.5 / 2, 0.5, 3);
    EXPECT_EQ(outD, (std::vector<double>{9, 7, 7}));

    const SawSegmentRecord saw{0, 1, 3, 2, 4};
    const TriangleSegmentRecord triangle{0, 1, 3, 2, 0.25, 4};
    const SineSegmentRecord sine{0, 1, 3, 2, 0.25, 4};
    const std::vector<float> at{1.0f, 1.0625f};
    std::vector<float> w(2);
    evaluateSawSegmentFloat(&saw, w.data(), at.data(), 2);
    EXPECT_EQ(w, (std::vector<float>{3, 3.5f}));
    renderSawSegmentFloat(&saw, w.data(), 1.0, 0.0625, 2);
    EXPECT_EQ(w, (std::vector<float>{3, 3.5f}));
    evaluateTriangleSegmentFloat(&triangle, w.data(), at.data(), 2);
    EXPECT_EQ(w, (std::vector<float>{3, 4}));
    renderTriangleSegmentDouble(&triangle, outD.data(), 1.0, 0.0625, 2);
    EXPECT_EQ(outD[0], 3.0);
    EXPECT_EQ(outD[1], 4.0);
    evaluateSineSegmentFloat(&sine, w.data(), at.data(), 1);
    EXPECT_EQ(w[0], 1.0f);
    renderSineSegmentDouble(&sine, outD.data(), 1.0, 0.0, 2);
    EXPECT_EQ(outD[0], 1.0);
    EXPECT_EQ(outD[1], 1.0);

    // A bump rendered onto ones: 1 + amp at x = -shift.
    const GaussianSegmentRecord bump{0, -2, 3, 0.5};
    std::vector<float> ones(3, 1.0f);
    renderGaussianSegmentAddFloat(&bump, ones.data(), 2.0, 1.0, 3);
    EXPECT_EQ(ones[0], 1.5f);
    EXPECT_LT(ones[1], 1.0001f);
    std::vector<double> onesD(2, 1.0);
    const std::vector<double> atD{2.0, 2.0};
    evaluateGaussianSegmentAddDouble(&bump, onesD.data(), atD.data(), 2);
    EXPECT_EQ(onesD, std::vector<double>(2, 1.5));
}

TEST(ZeSegmentKernelsTest, NonPositiveCountTouchesNothing)
{
    std::vector<float> out(4, 7.0f);
    const std::vector<float> in(4, 1.0f);
    const PowerSegmentRecord power{0, 1, 0, 1, 1, 1};
    const GaussianSegmentRecord bump{0, 0, 1, 1};
    const QuarticSegmentRecord quartic{0, 1, 1, 1, 1, 1};
    for (int32_t count : {0, -9})
    {
        renderPowerSegmentFloat(&power, out.data(), 0.0, 1.0, count);
        renderPowerSegmentFloat(&power, out.data(), 0.0, 0.0, count);
        evaluatePowerSegmentFloat(&power, out.data(), in.data(), count);
        renderGaussianSegmentAddFloat(&bump, out.data(), 0.0, 1.0, count);
        renderQuarticSegmentFloat(&quartic, out.data(), 0.0, 1.0, count);
        evaluateQuarticSegmentFloat(&quartic, out.data(), in.data(), count);
    }
    EXPECT_EQ(out, std::vector<float>(4, 7.0f));
}

namespace
{
/// Every tier of a render kernel on a seeded start and step (sometimes a tiny or NaN step) over a
/// seeded output (the Gaussian kernels add into it).
template <class T, class Kernel, class Record> void CheckRender(const Kernel& kernel, const Record& record)
{
    ZeExpectSameOnEveryTier(kernel,
                            [&](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<T> out = ZeKernelBuffer<T>(r, n);
                                const std::vector<double> s = ZeRandomValues<double>(r, 2, 3.0);
                                e(&record, out.data(), s[0], s[1] * 0.1, n);
                                std::vector<T> steady = ZeKernelBuffer<T>(r, n);
                                e(&record, steady.data(), std::uniform_real_distribution<double>(-3, 3)(r), 1e-11, n);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                bytes.Add(steady);
                                return bytes;
                            });
}

/// Every tier of an evaluate kernel, into a separate array and in place.
template <class T, class Kernel, class Record> void CheckEvaluate(const Kernel& kernel, const Record& record)
{
    ZeExpectSameOnEveryTier(kernel,
                            [&](auto e, std::mt19937& r, int32_t n)
                            {
                                std::vector<T> out = ZeKernelBuffer<T>(r, n), in = ZeKernelBuffer<T>(r, n);
                                std::uniform_real_distribution<T> near(-3, 3);
                                for (size_t i = 0; i < in.size(); i += 2)
                                    in[i] = near(r);
                                std::vector<T> inPlace = in;
                                e(&record, out.data(), in.data(), n);
                                e(&record, inPlace.data(), inPlace.data(), n);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                bytes.Add(inPlace);
                                return bytes;
                            });
}
} // namespace

TEST(ZeSegmentKernelsTest, EveryTierComputesTheSameBits)
{
    const LinearSegmentRecord linear{1, 0.3, -1.7};
    const QuadraticSegmentRecord quadratic{0.3, -1.7, 2.9};
    const RootQuadraticSegmentRecord root{0.3, -1.7, 2.9, 0, 0, 0.25, 0.5, 1.3, -0.7};
    const CubicSegmentRecord cubic{0.3, -1.7, 2.9, 0.1};
    const QuarticSegmentRecord quartic{0.2, 0.3, -1.7, 2.9, 0.7, 0.1};
    const TwoPieceQuarticSegmentRecord twoQuartic{quartic, {-0.2, 1.3, 0.7, -2.9, 0.7, 0.4}, 0.5};
    CheckRender<float>(renderLinearSegmentFloat, linear);
    CheckRender<double>(renderLinearSegmentDouble, linear);
    CheckEvaluate<float>(evaluateLinearSegmentFloat, linear);
    CheckEvaluate<double>(evaluateLinearSegmentDouble, linear);
    CheckRender<float>(renderQuadraticSegmentFloat, quadratic);
    CheckRender<double>(renderQuadraticSegmentDouble, quadratic);
    CheckEvaluate<float>(evaluateQuadraticSegmentFloat, quadratic);
    CheckEvaluate<double>(evaluateQuadraticSegmentDouble, quadratic);
    CheckRender<float>(renderRootQuadraticSegmentFloat, root);
    CheckRender<double>(renderRootQuadraticSegmentDouble, root);
    CheckEvaluate<float>(evaluateRootQuadraticSegmentFloat, root);
    CheckEvaluate<double>(evaluateRootQuadraticSegmentDouble, root);
    CheckRender<float>(renderCubicSegmentFloat, cubic);
    CheckRender<double>(renderCubicSegmentDouble, cubic);
    CheckEvaluate<float>(evaluateCubicSegmentFloat, cubic);
    CheckEvaluate<double>(evaluateCubicSegmentDouble, cubic);
    CheckRender<float>(renderQuarticSegmentFloat, quartic);
    CheckRender<double>(renderQuarticSegmentDouble, quartic);
    CheckEvaluate<float>(evaluateQuarticSegmentFloat, quartic);
    CheckEvaluate<double>(evaluateQuarticSegmentDouble, quartic);
    CheckEvaluate<float>(evaluateTwoPieceQuarticSegmentFloat, twoQuartic);
    CheckEvaluate<double>(evaluateTwoPieceQuarticSegmentDouble, twoQuartic);

    const PowerSegmentRecord power{0.1, 0.8, -0.5, 1.5, 1.7, 0.6};
    const TwoPiecePowerSegmentRecord twoPower{power, {-0.3, 1.1, 0.5, 2.0, 2.0, 3.0}, 0.25};
    const StepSegmentRecord step{9, 0.2, 0.5, 0.4, 2.5, 0.75};
    const AlternatingSegmentRecord alternating{9, 0.2, 0.5, -0.75, 0.4, 2.5};
    const SawSegmentRecord saw{9, 0.2, 0.5, -0.75, 2.5};
    const TriangleSegmentRecord triangle{9, 0.2, 0.5, -0.75, 0.4, 2.5};
    const SineSegmentRecord sine{9, 0.2, 0.5, -0.75, 0.4, 2.5};
    const GaussianSegmentRecord bump{9, 0.3, 1.7, -0.6};
    CheckRender<float>(renderPowerSegmentFloat, power);
    CheckRender<double>(renderPowerSegmentDouble, power);
    CheckEvaluate<float>(evaluatePowerSegmentFloat, power);
    CheckEvaluate<double>(evaluatePowerSegmentDouble, power);
    CheckEvaluate<float>(evaluateTwoPiecePowerSegmentFloat, twoPower);
    CheckEvaluate<double>(evaluateTwoPiecePowerSegmentDouble, twoPower);
    CheckRender<float>(renderStepSegmentFloat, step);
    CheckRender<double>(renderStepSegmentDouble, step);
    CheckEvaluate<float>(evaluateStepSegmentFloat, step);
    CheckEvaluate<double>(evaluateStepSegmentDouble, step);
    CheckRender<float>(renderAlternatingSegmentFloat, alternating);
    CheckRender<double>(renderAlternatingSegmentDouble, alternating);
    CheckEvaluate<float>(evaluateAlternatingSegmentFloat, alternating);
    CheckEvaluate<double>(evaluateAlternatingSegmentDouble, alternating);
    CheckRender<float>(renderSawSegmentFloat, saw);
    CheckRender<double>(renderSawSegmentDouble, saw);
    CheckEvaluate<float>(evaluateSawSegmentFloat, saw);
    CheckEvaluate<double>(evaluateSawSegmentDouble, saw);
    CheckRender<float>(renderTriangleSegmentFloat, triangle);
    CheckRender<double>(renderTriangleSegmentDouble, triangle);
    CheckEvaluate<float>(evaluateTriangleSegmentFloat, triangle);
    CheckEvaluate<double>(evaluateTriangleSegmentDouble, triangle);
    CheckRender<float>(renderSineSegmentFloat, sine);
    CheckRender<double>(renderSineSegmentDouble, sine);
    CheckEvaluate<float>(evaluateSineSegmentFloat, sine);
    CheckEvaluate<double>(evaluateSineSegmentDouble, sine);
    CheckRender<float>(renderGaussianSegmentAddFloat, bump);
    CheckRender<double>(renderGaussianSegmentAddDouble, bump);
    CheckEvaluate<float>(evaluateGaussianSegmentAddFloat, bump);
    CheckEvaluate<double>(evaluateGaussianSegmentAddDouble, bump);
}
