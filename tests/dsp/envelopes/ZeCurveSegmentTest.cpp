// Tests of the curve segment classes and their parameter routines.
#include "dsp/envelopes/ZeCurveSegment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
// A segment of the class with the parameters given as (index, value) pairs, the others 0.
template <class Segment> Segment WithParameters(std::initializer_list<std::pair<int32_t, double>> values)
{
    Segment segment;
    for (const auto& [index, value] : values)
        segment.m_p[index] = value;
    return segment;
}
} // namespace

TEST(ZeCurveSegmentTest, PulseAndStaircaseTruncateTowardZero)
{
    ZeCurvePulse pulse;
    pulse.m_p[1] = 3.0;
    pulse.m_p[2] = 7.0;
    pulse.m_p[4] = 1.0;
    EXPECT_EQ(pulse.GetValue(0.5), 3.0);
    EXPECT_EQ(pulse.GetValue(1.5), 7.0);
    EXPECT_EQ(pulse.GetValue(-0.5), 3.0);
    EXPECT_EQ(pulse.GetValue(-1.5), 7.0);

    ZeCurveStaircase stairs;
    stairs.m_p[1] = 10.0;
    stairs.m_p[3] = 1.0;
    stairs.m_p[4] = 0.5;
    EXPECT_EQ(stairs.GetValue(2.7), 11.0);
    EXPECT_EQ(stairs.GetValue(-0.5), 10.0);
    EXPECT_EQ(stairs.GetSlopeLeft(2.7), 0.0);
}

TEST(ZeCurveSegmentTest, BezierWithEvenlySpacedControlPointsUsesTheFlagForm)
{
    ZeCurveRootQuadratic even, bent;
    QuadraticBezier(even, 0.0, 1.0, 1.0, 3.0, 2.0, 2.0);
    EXPECT_EQ(even.m_flag, 1);
    QuadraticBezier(bent, 0.0, 1.0, 0.5, 3.0, 2.0, 2.0);
    EXPECT_EQ(bent.m_flag, 0);
    for (double t = 0.0; t <= 1.0; t += 0.125)
    {
        const double y = (1 - t) * (1 - t) * 1.0 + 2 * (1 - t) * t * 3.0 + t * t * 2.0;
        EXPECT_NEAR(even.GetValue(2.0 * t), y, 1e-12) << t;
        const double x = 2 * (1 - t) * t * 0.5 + t * t * 2.0;
        EXPECT_NEAR(bent.GetValue(x), y, 1e-9) << t;
    }
}

TEST(ZeCurveSegmentTest, CurvatureShapes)
{
    ZeCurveQuartic q;
    CurvatureQuartic(q.m_p, 0.0, 1.0, 2.0, 3.0, 6.0);
    EXPECT_NEAR(q.GetValue(2.0), 4.0, 1e-12);
    EXPECT_NEAR(q.GetSlopeLeft(1.7), 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(CurvatureQuartic(q.m_p, 1.0, 0.0, 0.0, 1.0, 1.0), 1.0);
    EXPECT_NEAR(q.GetValue(0.5), 0.0625, 1e-15);
    CurvatureQuartic(q.m_p, -1.0, 0.0, 0.0, 1.0, 1.0);
    EXPECT_NEAR(q.GetValue(0.5), -0.0625 + 0.0 + 1.0, 1e-15); // c(1-t)^4 + (1+c)t - c

    ZeCurvePower power;
    EXPECT_DOUBLE_EQ(CurvaturePowerCurve(power.m_p, 1.0, 0.0, 3.0, 4.0, 0.0), 1.0);
    EXPECT_NEAR(power.GetValue(2.0), 2.0, 1e-12);
    EXPECT_NEAR(power.GetValue(3.0), 4.0, 1e-12);
}

TEST(ZeCurveSegmentTest, NumericSlopesOfALine)
{
    ZeCurveSawtooth saw; // P1 + P2 frac((x - P0) P3): a line of slope P2·P3 inside one period.
    saw.m_p[2] = 2.0;
    saw.m_p[3] = 0.25;
    EXPECT_NEAR(saw.GetSlopeLeft(1.3), 0.5, 1e-5);
    EXPECT_NEAR(saw.GetSlopeRight(1.3), 0.5, 1e-5);
    ZeCurveLinear line;
    line.m_p[1] = 3.0;
    EXPECT_EQ(line.GetSlopeRight(9.0), 3.0);
}

TEST(ZeCurveSegmentTest, ParameterRoutinesReproduceTheirPoints)
{
    double p[4];
    HermiteCubic(p, 1.0, 2.0, 0.5, 3.0, -1.0, 2.0);
    ZeCurveCubic cubic;
    std::copy(p, p + 4, cubic.m_p);
    EXPECT_NEAR(cubic.GetValue(1.0), 2.0, 1e-12);
    EXPECT_NEAR(cubic.GetValue(3.0), -1.0, 1e-12);
    EXPECT_NEAR(cubic.GetSlopeLeft(1.0), 0.5, 1e-12);
    EXPECT_NEAR(cubic.GetSlopeLeft(3.0), 2.0, 1e-12);

    ZeCurveQuadratic quad;
    EXPECT_EQ(QuadraticThroughThree(quad.m_p, 1.0, 4.0, 2.0), 1.0);
    EXPECT_NEAR(quad.GetValue(0.5), 4.0, 1e-12);
    EXPECT_NEAR(quad.GetValue(1.0), 2.0, 1e-12);
    QuadraticFromSlope(quad.m_p, 1.0, 1.0, -1.0, 2.0, 5.0);
    EXPECT_NEAR(quad.GetValue(2.0), 5.0, 1e-12);
    EXPECT_NEAR(quad.GetSlopeLeft(1.0), -1.0, 1e-12);
    const double before = quad.GetValue(1.75);
    QuadraticShift(quad.m_p, 0.25);
    EXPECT_NEAR(quad.GetValue(1.5), before, 1e-12);

    double c[4];
    EXPECT_EQ(CatmullRomCoefficients(c, 0.0, 1.0, 3.0, 4.0), 3.0);
    EXPECT_EQ(c[3], 1.0);
    EXPECT_EQ(c[0] + c[1] + c[2] + c[3], 3.0);

    // Float blocks render by repeated addition of the step.
    ZeCurveLinear line;
    line.m_p[0] = 1.0;
    line.m_p[1] = 2.0;
    std::vector<float> out(4);
    line.RenderFloat(out.data(), 0.0, 0.5, 4);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4}));
    std::vector<double> values = {0.0, 1.0, -1.0};
    line.ProcessDouble(values.data(), values.data(), 3);
    EXPECT_EQ(values, (std::vector<double>{1, 3, -1}));
}

// Long renders run their position in double: every class's float render of 20000 steps stays within
// float rounding of its value at start + i·step, where a position summed in float drifts by whole
// steps. The double render and both evaluations (the float one in place) agree likewise.
TEST(ZeCurveSegmentTest, BlocksFollowTheValueOverLongRenders)
{
    const auto line = WithParameters<ZeCurveLinear>({{0, 0.25}, {1, 1.0}});
    const auto cubic = WithParameters<ZeCurveCubic>({{0, 1e-12}, {2, 0.5}});
    const auto saw = WithParameters<ZeCurveSawtooth>({{1, -1.0}, {2, 2.0}, {3, 0.01}});
    const auto cosine = WithParameters<ZeCurveCosine>({{2, 1.0}, {4, 0.05}});
    const auto bell = WithParameters<ZeCurveGaussian>({{0, -1000.0}, {1, 0.002}, {2, 3.0}});
    ZeCurvePower power;
    CurvaturePowerCurve(power.m_p, 0.0, 0.0, 2000.0, 1.0, 0.4);
    const auto quartics = WithParameters<ZeCurveTwoQuartics>({{4, 0.5}, {10, -0.25}, {11, 1500.0}, {12, 1000.0}});
    struct Case
    {
        const char* name;
        const ZeCurveSegment* segment;
    };
    const Case cases[] = {{"linear", &line},   {"cubic", &cubic},       {"sawtooth", &saw},         {"cosine", &cosine},
                          {"gaussian", &bell}, {"power curve", &power}, {"two quartics", &quartics}};
    constexpr int32_t kCount = 20000;
    constexpr double kStart = 0.05;
    constexpr double kStep = 0.1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> rendered(kCount);
        std::vector<double> renderedDouble(kCount);
        std::vector<double> positions(kCount);
        std::vector<float> positionsFloat(kCount);
        c.segment->RenderFloat(rendered.data(), kStart, kStep, kCount);
        c.segment->RenderDouble(renderedDouble.data(), kStart, kStep, kCount);
        for (int32_t i = 0; i < kCount; ++i)
        {
            positions[i] = kStart + i * kStep;
            positionsFloat[i] = static_cast<float>(positions[i]);
        }
        std::vector<double> evaluated(kCount);
        c.segment->ProcessDouble(evaluated.data(), positions.data(), kCount);
        c.segment->ProcessFloat(positionsFloat.data(), positionsFloat.data(), kCount);
        for (int32_t i = 0; i < kCount; i += 7)
        {
            const double value = c.segment->GetValue(positions[i]);
            const double slack = 1e-4 * (1.0 + std::fabs(value));
            ASSERT_NEAR(rendered[i], value, slack) << "sample " << i;
            ASSERT_NEAR(renderedDouble[i], value, 1e-9 * (1.0 + std::fabs(value))) << "sample " << i;
            ASSERT_NEAR(evaluated[i], value, 1e-9 * (1.0 + std::fabs(value))) << "sample " << i;
            ASSERT_NEAR(positionsFloat[i], value, slack) << "sample " << i;
        }
    }
}

// A two-piece render splits its positions at the break by count: the first piece takes the
// positions up to and including the break, trunc((break - start) / step) + 1 of them, while a single
// position at the break evaluates on the second piece.
TEST(ZeCurveSegmentTest, TwoPieceRendersSplitAtTheBreakByCount)
{
    const auto quartics = WithParameters<ZeCurveTwoQuartics>({{5, 1.0}, {11, 2.0}, {12, 0.5}});
    // Each power piece is its P2 while its P1 is 0.
    const auto powers = WithParameters<ZeCurveTwoPowerCurves>({{2, 1.0}, {8, 2.0}, {12, 0.5}});
    for (const ZeCurveSegment* segment :
         {static_cast<const ZeCurveSegment*>(&quartics), static_cast<const ZeCurveSegment*>(&powers)})
    {
        std::vector<float> out(5);
        segment->RenderFloat(out.data(), 0.0, 0.25, 5);
        EXPECT_EQ(out, (std::vector<float>{1, 1, 1, 2, 2}));
        std::vector<double> outDouble(5);
        segment->RenderDouble(outDouble.data(), 0.0, 0.25, 5);
        EXPECT_EQ(outDouble, (std::vector<double>{1, 1, 1, 2, 2}));
        // A start at or past the break renders everything on the second piece.
        segment->RenderDouble(outDouble.data(), 0.5, 0.25, 5);
        EXPECT_EQ(outDouble, (std::vector<double>(5, 2.0)));
        std::vector<double> positions = {0.0, 0.5, 0.75};
        segment->ProcessDouble(positions.data(), positions.data(), 3);
        EXPECT_EQ(positions, (std::vector<double>{1, 2, 2}));
    }
}
