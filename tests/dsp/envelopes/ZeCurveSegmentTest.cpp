// Tests of the curve segment classes and their parameter routines.
#include "dsp/envelopes/ZeCurveSegment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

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
