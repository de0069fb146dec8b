// Tests of ZeEnvelope, ZeEnvelopeFunction and envelope storage.
#include "dsp/envelopes/ZeEnvelope.h"

#include "core/ZeException.h"
#include "core/threads/ZeLock.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeCurveSegments.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace
{

// Two points (0, 0) and (1, 1) whose first point has the given type and curvatures.
void MakeRamp(ZeEnvelope& e, int32_t type, double c, double cx = 0)
{
    e.Reset(0, 1);
    e.GetPoint(0).type = type;
    e.GetPoint(0).curvature = c;
    e.GetPoint(0).curvatureX = cx;
    // The points were edited in place, and Build compares the change counter to decide whether its
    // segments are stale, so the counter has to move before the next read.
    e.Changed();
}

// Reference curve for the quartic types, with t running from 0 to 1 over the segment. A negative c
// gives the positive curve turned by 180 degrees, 1 - Quartic(1 - t, -c): at t = 0.5 the values
// are 0.28125 for c = 0.5 and 0.71875 for c = -0.5. Both forms go through (0, 0) and (1, 1).
double Quartic(double t, double c)
{
    return c > 0 ? (1 - c) * t + c * std::pow(t, 4)
                 : (1 - 3 * c) * t + 6 * c * t * t - 4 * c * t * t * t + c * std::pow(t, 4);
}

} // namespace

TEST(ZeEnvelopeFunctionTest, SegmentFormulasAtWorkedPoints)
{
    const double kPi = 3.14159265358979323846;
    // Exponent expected for the power type at curvature 0.2: exp(0.6), about 1.822. Curvature 0
    // would give 1, a straight line.
    const double k = std::exp(3 * 0.2);
    // Each row is a unit ramp whose first point has this type and curvature, read at x. The
    // repeating types make round(64 c²) repeats: c = 0.5 gives 16 and c = 0.25 gives 4. So 16
    // stairs at x = 0.99 stand on step floor(15.84) = 15, four pulses have half periods of 0.125,
    // and the triangles make 4 - 0.5 = 3.5 periods, so that they end at the top. With c = 0.1 the
    // count 0.64 rounds to one stair, which stays at the start value.
    struct Case
    {
        const char* name;
        int32_t type;
        double c;
        double x;
        double expected;
    } cases[] = {
        {"linear middle", 1, 0, 0.5, 0.5},
        {"linear left of range", 1, 0, -1, 0},
        {"linear right of range", 1, 0, 2, 1},
        {"quadratic", 0, 0.5, 0.5, 0.5 * 0.5 + 0.5 * 0.25},
        {"quartic up", 1, 0.5, 0.5, Quartic(0.5, 0.5)},
        {"quartic down", 1, -0.5, 0.5, Quartic(0.5, -0.5)},
        {"power", 2, 0.2, 0.5, 1 - std::pow(1 - std::pow(0.5, k), 1 / k)},
        {"free without curvature is linear", 3, 0, 0.3, 0.3},
        {"double quartic midpoint", 4, 0.5, 0.5, 0.5},
        {"double quartic left half", 4, 0.5, 0.25, 0.5 * Quartic(0.5, 0.5)},
        {"double quartic right half", 4, 0.5, 0.75, 0.5 + 0.5 * Quartic(0.5, -0.5)},
        {"double power midpoint", 5, 0.3, 0.5, 0.5},
        {"16 stairs", 8, 0.5, 0.99, 15.0 / 16},
        {"stairs of one are flat", 8, 0.1, 0.9, 0},
        {"pulses start high", 9, 0.25, 0.01, 1},
        {"pulses second half period low", 9, 0.25, 0.13, 0},
        {"pulses swapped", 9, -0.25, 0.01, 0},
        {"saw", 10, 0.25, 0.1, 0.4},
        {"falling saw", 10, -0.25, 0.1, 1 - 0.4},
        {"triangles", 11, 0.25, 0.1, 1 - std::abs(2 * 0.35 - 1)},
        {"sines at start", 12, 0.25, 0.0, 0},
        {"sines at end", 12, 0.25, 0.999999, 0.5 + 0.5 * std::sin(0.999999 * (8 * kPi - kPi) - kPi / 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new envelope for each row keeps the type and curvature of one case out of the next.
        ZeEnvelope e;
        MakeRamp(e, c.type, c.c);
        EXPECT_NEAR(e.GetValue(c.x), c.expected, 1e-9);
    }
}

TEST(ZeEnvelopeFunctionTest, EmptyOnePointAndVerticalStep)
{
    // With no points the value is the middle of the y range, here (-1 + 3) / 2 = 1. A single point
    // then gives its own y at every x tried, however far to either side.
    ZeEnvelope e;
    e.minY = -1;
    e.maxY = 3;
    EXPECT_DOUBLE_EQ(e.GetValue(0.3), 1.0);
    e.AddPoint(ZeEnvelopePoint(0.2, 0.7, 0));
    e.Changed();
    EXPECT_DOUBLE_EQ(e.GetValue(-5), 0.7);
    EXPECT_DOUBLE_EQ(e.GetValue(5), 0.7);

    ZeEnvelope step;
    step.Reset(0, 1);
    step.AddPoint(ZeEnvelopePoint(0.5, 0, 0));
    step.AddPoint(ZeEnvelopePoint(0.5, 1, 0));
    // AddPoint appends behind the end point at x = 1, so the list has to be sorted before it is
    // read. The two points at x = 0.5 keep the order in which they were added, and that order is
    // what makes the step rise from 0 to 1.
    step.SortPoints();
    step.Changed();
    EXPECT_DOUBLE_EQ(step.GetValue(0.5), 1.0); // the later point's value at exactly that x
    EXPECT_DOUBLE_EQ(step.GetValue(0.49), 0.0);
}

TEST(ZeEnvelopeFunctionTest, LogRatioIsTheCurvesGainAndSeeksBack)
{
    // Over ln(level): the identity up to 0.5, then flat at 0.5 (a limiter at level e^0.5).
    ZeEnvelope e;
    // Places the points (0, 0), (0.5, 0.5) and (1, 0.5).
    e.ResetWithMiddle(0, 0.5, 0.5);
    ZeEnvelopeFunction f(e);
    ASSERT_GE(f.GetSegmentCount(), 2);
    // The expected gain is exp(f(ln x) - ln x). For x = e^0.9 the curve gives 0.5, so the gain is
    // e^-0.4; below the knee the curve returns its input and the gain is 1. Zero and negative
    // inputs have no logarithm and give 1, as does the tiny level 1e-10.
    struct Case
    {
        double x;
        double gain;
    } cases[] = {
        {std::exp(0.9), std::exp(0.5 - 0.9)},
        // Back below the knee: the cursor returns to the first segment.
        {std::exp(0.25), 1.0},
        {std::exp(0.75), std::exp(0.5 - 0.75)},
        {1e-10, 1.0},
        {0.0, 1.0},
        {-2.0, 1.0},
    };
    // All rows share one function, so the order of the rows matters: the cursor left by one read
    // is the starting place of the next.
    for (const Case& c : cases)
        EXPECT_NEAR(f.GetLogRatio(c.x), c.gain, 1e-12) << c.x;
    // A function that was never built has no curve to apply and passes the level through with gain
    // 1.
    ZeEnvelopeFunction unbuilt;
    EXPECT_EQ(unbuilt.GetLogRatio(2.0), 1.0);
}

// A reader with a cursor of its own gets, bit for bit, what SeekBack and GetValue give, forwards and
// backwards, and leaves the function's own cursor alone.
TEST(ZeEnvelopeFunctionTest, ACursorOfTheCallersOwnReadsAsTheFunctionDoes)
{
    ZeEnvelope e;
    e.Reset(0, 1);
    // Inserting at the right index keeps the points ordered by x, so no sort is needed before
    // Changed.
    e.InsertPoint(1, ZeEnvelopePoint(0.25, 0.8, 0.3)).flags = 0;
    e.InsertPoint(2, ZeEnvelopePoint(0.6, 0.2, -0.5)).flags = 0;
    e.Changed();
    ZeEnvelopeFunction f(e);
    ASSERT_GE(f.GetSegmentCount(), 3);
    // The order goes forwards, jumps back several times, lands exactly on the inner points 0.25
    // and 0.6, and ends outside the range on both sides.
    const double xs[] = {0.0, 0.1, 0.3, 0.7, 1.0, 0.65, 0.2, 0.05, 0.9, 0.25, 0.6, -1.0, 2.0};
    int32_t cursor = 0;
    int32_t stale = 99; // a cursor from a build with more segments
    for (double x : xs)
    {
        SCOPED_TRACE(x);
        // Taken before the read with the caller's cursor and compared right after it, because
        // SeekBack and GetValue below do move the function's own cursor.
        const int32_t own = f.cursor;
        const double read = f.GetValueFrom(x, cursor);
        EXPECT_EQ(f.cursor, own);
        // The positions also step backwards, so the function's cursor may stand to the right of x
        // and has to be brought back before GetValue.
        f.SeekBack(x);
        EXPECT_EQ(read, f.GetValue(x));
        EXPECT_EQ(f.GetValueFrom(x, stale), read);
    }
}

TEST(ZeEnvelopeFunctionTest, FindInverseBisectsToTheCrossing)
{
    // Rising through (0, 0), (0.25, 0.6), (1, 1); and the same falling through (0, 1), (1, 0).
    ZeEnvelope rising;
    rising.Reset(0, 1);
    rising.AddPoint(ZeEnvelopePoint(0.25, 0.6, 0));
    rising.SortPoints();
    rising.Changed();
    ZeEnvelope falling;
    falling.Reset(1, 0);
    falling.Changed();
    // The search looks for the x in [lo, hi] where the function takes the value y, and stops when
    // the value is within dy or the bracket is within dx. On the rising curve the slopes are 2.4
    // and 0.5333, so y = 0.3 lies at 0.3 / 2.4 = 0.125 and y = 0.8 at 0.25 + 0.2 / 0.5333 = 0.625.
    // At lo = 0.1 the value is 0.24, only 0.19 from y = 0.05, which a dy of 0.3 accepts. With dx =
    // 0.6 the bracket is narrow enough after one halving, at 0.5.
    struct Case
    {
        const char* name;
        ZeEnvelope* envelope;
        double y, lo, hi, dy, dx;
        double expected;
        double tolerance;
    };
    Case cases[] = {
        {"first segment", &rising, 0.3, 0, 1, 1e-10, 1e-10, 0.125, 1e-9},
        {"second segment, after the cursor walked back", &rising, 0.8, 0, 1, 1e-10, 1e-10, 0.625, 1e-9},
        {"falling function", &falling, 0.3, 0, 1, 1e-10, 1e-10, 0.7, 1e-9},
        {"lo already within dy is returned at once", &rising, 0.05, 0.1, 1, 0.3, 1e-10, 0.1, 0},
        {"a coarse dx stops after one halving", &rising, 0.9, 0, 1, 1e-10, 0.6, 0.5, 0},
        {"y beyond the range ends at the top", &rising, 2.0, 0, 1, 1e-10, 1e-6, 1.0, 1e-6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeEnvelopeFunction f(*c.envelope);
        // Leave the cursor on the last segment, as the search itself starts by evaluating hi.
        f.GetValue(0.99);
        const double x = ZeEnvelopeFunction::FindInverse(c.y, c.lo, c.hi, f, c.dy, c.dx);
        EXPECT_NEAR(x, c.expected, c.tolerance);
    }
}

TEST(ZeEnvelopeFunctionTest, BezierLiesOnTheControlCurve)
{
    // cx = 0.5, c = 0: control point (0.75, 0.5); the curve satisfies x = 1.5 y - 0.5 y² here.
    ZeEnvelope e;
    // Curvature 0 alone would make this type a straight line; it is the x curvature that moves the
    // control point off the diagonal.
    MakeRamp(e, 3, 0, 0.5);
    for (double x : {0.1, 0.4, 0.75, 0.95})
    {
        const double y = e.GetValue(x);
        // With this control point the curve's parameter equals y, so putting y back into the x
        // polynomial checks the solved root without a second solver. For x = 0.4 the root is y =
        // 1.5 - sqrt(1.45), about 0.296.
        EXPECT_NEAR(1.5 * y - 0.5 * y * y, x, 1e-9) << x;
    }
}

// Variants 0 and 1 round the corner at x = 0.4 with smoothing types 0 and 1; variants 2 and 3 use
// the segment types 6 and 7 throughout. Types are set on points 0 to 2 because a point's type
// shapes the segment to its right, and the last point has none.
TEST(ZeEnvelopeFunctionTest, SmoothedCornerAndSmoothTypesStayContinuous)
{
    for (int32_t variant = 0; variant < 4; ++variant)
    {
        SCOPED_TRACE(variant);
        ZeEnvelope e;
        e.Reset(0, 0);
        e.AddPoint(ZeEnvelopePoint(0.4, 1, 0));
        e.AddPoint(ZeEnvelopePoint(0.7, 0.2, 0));
        e.SortPoints();
        // Taken after the sort, which puts the point at x = 0.4 at index 1.
        ZeEnvelopePoint& corner = e.GetPoint(1);
        if (variant == 0)
            corner.smoothX1 = 0.5;
        else if (variant == 1)
            corner.smoothX1 = 0.5, corner.smoothingType = 1;
        else
            e.GetPoint(0).type = e.GetPoint(1).type = e.GetPoint(2).type = variant == 2 ? 6 : 7;
        e.Changed();
        ZeEnvelopeFunction f;
        ASSERT_TRUE(f.Build(e, false, false));
        std::vector<float> out(4001);
        f.Render(out.data(), 0, 1.0 / 4000, 4001);
        // The steepest straight line between the points falls 0.8 over 0.3, about 0.0007 per
        // sample. The limit of 0.01 leaves room for steeper smooth curves but still catches a jump
        // where two pieces meet.
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_LT(std::abs(out[i] - out[i - 1]), 0.01) << i;
        EXPECT_NEAR(out[4000], 0, 1e-6);
        if (variant < 2)
            EXPECT_LT(out[1600], 0.99); // the corner at x = 0.4 was rounded off
        else
            EXPECT_NEAR(out[1600], 1, 1e-6); // smooth segments pass through their points
    }
}

TEST(ZeEnvelopeFunctionTest, RenderAndProcessBufferMatchPointValues)
{
    ZeEnvelope e;
    e.Reset(0.1, 0.9);
    const int32_t types[] = {0, 2, 3, 4, 5, 8, 9, 10, 11, 12, 1};
    // AddPoint returns the stored point, so the type can be set in the same statement. The y
    // values i x 37 mod 10 jump about (0, 0.7, 0.4, 0.1, ...), which gives neighbouring segments
    // different heights.
    for (int32_t i = 0; i < 10; ++i)
        e.AddPoint(ZeEnvelopePoint(0.09 * (i + 1), (i * 37 % 10) / 10.0, 0.4)).type = types[i];
    e.GetPoint(0).type = 5;
    e.GetPoint(0).curvature = -0.3;
    e.SortPoints();
    e.Changed();
    ZeEnvelopeFunction f;
    f.Build(e, false, false);
    // Steps of 2^-11 from -0.125 keep every x exact, so Render's accumulated x equals start + i x step.
    const int32_t n = 2560;
    const double step = 1.0 / 2048;
    std::vector<float> rendered(n), positions(n), processed(n);
    f.Render(rendered.data(), -0.125, step, n);
    // After a render lineOffset holds the x that follows the last sample, here -0.125 + 2560 /
    // 2048 = 1.125, so the next block can continue there. The run thus also covers the flat parts
    // on both sides of the range.
    EXPECT_EQ(f.lineOffset, -0.125 + n * step);
    // 7919 shares no factor with 2560, so the index visits every position exactly once while
    // jumping far each time. The positions are multiples of 2^-11 and survive the conversion to
    // float unchanged.
    for (int32_t i = 0; i < n; ++i)
        positions[i] = static_cast<float>(-0.125 + step * ((i * 7919) % n)); // out of order
    f.ProcessBuffer(processed.data(), positions.data(), n);
    for (int32_t i = 0; i < n; ++i)
    {
        // A newly built function has no cursor history, so its value depends on x alone and can
        // serve as the reference for the block calls.
        ZeEnvelopeFunction fresh;
        fresh.Build(e, false, false);
        EXPECT_EQ(rendered[i], static_cast<float>(fresh.GetValue(-0.125 + i * step))) << i;
        // The shuffled position may lie left of the one just read, so the lookup starts again from
        // the first segment.
        fresh.cursor = 0;
        EXPECT_EQ(processed[i], static_cast<float>(fresh.GetValue(positions[i]))) << i;
    }
    // In place.
    f.ProcessBuffer(positions.data(), positions.data(), n);
    EXPECT_EQ(positions, processed);

    // The double twin takes the same runs and keeps the precision the float form rounds away.
    std::vector<double> twin(n);
    // Cleared so that the check below proves RenderDouble stores the offset itself and does not
    // pass on the value left by Render.
    f.lineOffset = 0;
    f.RenderDouble(twin.data(), -0.125, step, n);
    EXPECT_EQ(f.lineOffset, -0.125 + n * step);
    for (int32_t i = 0; i < n; ++i)
    {
        ZeEnvelopeFunction fresh;
        fresh.Build(e, false, false);
        EXPECT_NEAR(twin[i], fresh.GetValue(-0.125 + i * step), 1e-12) << i;
        EXPECT_EQ(static_cast<float>(twin[i]), rendered[i]) << i;
    }
}

// Given positions are taken in runs whose bounds are told in float: a position on either side of a
// segment end that no float holds, on the end itself, or out at the infinities, and far from x = 0,
// gets the value of the very segment that the function's own lookup picks.
TEST(ZeEnvelopeFunctionTest, ProcessBufferRunsEndWhereTheSegmentsEnd)
{
    const int32_t types[] = {0, 1, 4, 5, 2, 0, 6, 7, 3, 0};
    // The farther from zero, the coarser the floats: near 48000 neighbours are 1/256 apart and
    // near 300000 they are 1/32 apart, so a segment end falls well between two representable
    // positions.
    for (const double origin : {0.0, 48000.0, -3.0e5})
    {
        SCOPED_TRACE(origin);
        ZeEnvelope e;
        e.Reset(origin, origin + 10);
        for (int32_t i = 0; i < 10; ++i)
            e.AddPoint(ZeEnvelopePoint(origin + 0.1 + i * 1.1, (i * 37 % 10) / 10.0, 0.4)).type = types[i];
        e.SortPoints();
        e.Changed();
        ZeEnvelopeFunction f;
        f.Build(e, false, false);
        std::vector<float> positions = {-INFINITY, INFINITY};
        for (int32_t k = 0; k < f.GetSegmentCount(); ++k)
        {
            const double end = f.GetSegment(k).end;
            // Ends this far out belong to no point of the envelope, and a step of one float there
            // would say nothing about a border between segments.
            if (std::abs(end) > 1e30)
                continue;
            // The nearest float may fall on either side of the double end. Starting from it and
            // from both its neighbours, and then moving up one float at a time, gives 18 positions
            // that straddle the end.
            const float near = static_cast<float>(end);
            for (float x : {std::nextafter(near, -INFINITY), near, std::nextafter(near, INFINITY)})
                for (int32_t step = 0; step < 6; ++step) // runs long enough for the four-wide look
                    positions.push_back(x + step * (x - std::nextafter(x, -INFINITY)));
        }
        // Forward, then backward: each run starts from the segment of the run before.
        std::vector<float> backward(positions.rbegin(), positions.rend());
        // Reversing the list makes the runs approach each segment end from the right as well.
        for (const std::vector<float>* order : {&positions, &backward})
        {
            // The buffers are allocated here, before the counter in the inner block exists, so
            // that only allocations made by the two calls are counted.
            std::vector<float> out(order->size()), rendered(1000);
            {
                // Both run on the audio thread: the kernels and the stack chunk allocate nothing.
                const ZeAllocationCount count;
                f.ProcessBuffer(out.data(), order->data(), static_cast<int32_t>(order->size()));
                f.Render(rendered.data(), origin, 0.01, 1000);
                EXPECT_EQ(count.Count(), 0);
            }
            for (size_t i = 0; i < out.size(); ++i)
            {
                // The reference lookup starts at the first segment for each position, so it does
                // not depend on where the block calls or the previous read left the cursor.
                f.cursor = 0;
                EXPECT_EQ(out[i], static_cast<float>(f.GetValue((*order)[i]))) << (*order)[i];
            }
        }
    }
}

// Every segment's double entries give its own value, at evenly spaced and at given positions.
TEST(ZeEnvelopeFunctionTest, SegmentDoubleEntriesGiveTheSegmentsValues)
{
    ZeEnvelope e;
    e.Reset(-1, 2);
    const int32_t types[] = {0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 10, 11, 12, 0};
    for (int32_t i = 0; i < 14; ++i)
        e.AddPoint(ZeEnvelopePoint(0.07 * (i + 1), (i * 37 % 10) / 10.0, 0.4)).type = types[i];
    e.SortPoints();
    e.Changed();
    ZeEnvelopeFunction f;
    f.Build(e, false, false);
    for (int32_t k = 0; k < f.GetSegmentCount(); ++k)
    {
        const ZeEnvelopeSegment& segment = f.GetSegment(k);
        constexpr int32_t n = 300; // more than one chunk of the float render
        const double start = 0.07 * k, step = 0.07 / n;
        std::vector<double> rendered(n), processed(n);
        segment.RenderDouble(rendered.data(), start, step, n);
        // 7 and 300 share no factor, so the positions are a full shuffle of the evenly spaced
        // ones.
        for (int32_t i = 0; i < n; ++i)
            processed[i] = start + ((i * 7) % n) * step;
        // ProcessDouble below writes over its own input, so the positions are kept for the
        // comparison.
        const std::vector<double> positions = processed;
        segment.ProcessDouble(processed.data(), processed.data(), n);
        for (int32_t i = 0; i < n; ++i)
        {
            EXPECT_NEAR(rendered[i], segment.GetValue(start + i * step), 1e-12) << k << " " << i;
            EXPECT_NEAR(processed[i], segment.GetValue(positions[i]), 1e-12) << k << " " << i;
        }
    }
}

// The curved, repeating and bell kinds are their segment kernels: the values of a segment, at one x,
// over given positions and over evenly spaced ones, are those of the double evaluate kernel on the
// record made from the segment's end points, bit for bit (a float buffer takes them rounded once).
TEST(ZeEnvelopeFunctionTest, CurvedAndRepeatingKindsAreTheirKernels)
{
    const double kPi = 3.14159265358979323846;
    const double xA = 0.3, yA = 0.2, xB = 1.7, yB = 0.9, dx = xB - xA, dy = yB - yA;
    const double xM = (xA + xB) / 2, yM = (yA + yB) / 2;
    // Record for one half of the double power type. The exponent k is the one for which ((e + 1) /
    // 2)^k = 1/2: for e = 0.4 the base is 0.7 and k is about 1.94. The two floors of 1e-10 keep
    // the logarithm finite at e = -1 and the division finite at e = 1.
    const auto powerHalf = [](double xP, double yP, double xQ, double yQ, double e)
    {
        const double k = std::log(2.0) / std::max(1e-10, -std::log(std::max(1e-10, (e + 1) / 2)));
        return PowerSegmentRecord{-xP, 1 / (xQ - xP), yP, yQ - yP, k, 1 / k};
    };
    using Evaluate = std::function<void(double*, const double*, int32_t)>;
    // One row pairs a segment type and curvature with a kernel call on a record built by hand from
    // the end points A and B, so the comparison does not go through the code that builds segments.
    struct Case
    {
        const char* name;
        int32_t type;
        double c;
        Evaluate kernel;
    };
    const double n = 0.4 * 0.4 * 64; // 10.24 rounds to 10 repeats
    const std::vector<Case> cases = {
        {"power", 2, 0.4,
         [&](double* out, const double* in, int32_t count)
         {
             const double k = std::exp(3 * 0.4);
             const PowerSegmentRecord r{-xA, 1 / dx, yA, dy, k, 1 / k};
             evaluatePowerSegmentDouble(&r, out, in, count);
         }},
        {"double power", 5, 0.4,
         [&](double* out, const double* in, int32_t count)
         {
             // The halves meet at the midpoint of A and B and carry opposite curvatures, 0.4 and
             // -0.4, which bends the second half the other way.
             const TwoPiecePowerSegmentRecord r{powerHalf(xA, yA, xM, yM, 0.4), powerHalf(xM, yM, xB, yB, -0.4), xM};
             evaluateTwoPiecePowerSegmentDouble(&r, out, in, count);
         }},
        {"stairs", 8, 0.4,
         [&](double* out, const double* in, int32_t count)
         {
             // Ten stairs over a width of 1.4 and a height of 0.7: each is 0.14 wide and 0.07
             // high.
             const StepSegmentRecord r{xB, xA, yA, dx, std::round(n) / dx, dy / std::round(n)};
             evaluateStepSegmentDouble(&r, out, in, count);
         }},
        {"pulses", 9, 0.4,
         [&](double* out, const double* in, int32_t count)
         {
             // The rate counts half periods, two for each pulse, and yB comes before yA because a
             // positive curvature starts high.
             const AlternatingSegmentRecord r{xB, xA, yB, yA, dx, 2 * std::round(n) / dx};
             evaluateAlternatingSegmentDouble(&r, out, in, count);
         }},
        {"saw", 10, 0.4,
         [&](double* out, const double* in, int32_t count)
         {
             const SawSegmentRecord r{xB, xA, yA, dy, std::round(n) / dx};
             evaluateSawSegmentDouble(&r, out, in, count);
         }},
        {"triangles", 11, -0.4,
         [&](double* out, const double* in, int32_t count)
         {
             // The negative curvature turns the shape over: it starts at yB and its height yA - yB
             // is negative. The 9.5 periods end on the opposite extreme, yA.
             const TriangleSegmentRecord r{xB, xA, yB, yA - yB, dx, (std::round(n) - 0.5) / dx};
             evaluateTriangleSegmentDouble(&r, out, in, count);
         }},
        {"sines", 12, 0.4,
         [&](double* out, const double* in, int32_t count)
         {
             // The phase runs over 19 pi, which is 9.5 periods, so the wave starts at its trough
             // yA and ends at its crest yB. Its centre is 0.55 and its amplitude 0.35.
             const SineSegmentRecord r{xB, xA, yA + dy / 2, dy / 2, dx, (2 * kPi * std::round(n) - kPi) / dx};
             evaluateSineSegmentDouble(&r, out, in, count);
         }},
    };
    constexpr int32_t count = 300;
    std::vector<double> positions(count);
    // Written as start + i x step with the same start and step that the render calls get below.
    // Another form, such as i x dx / count, could round differently and break the bit-for-bit
    // comparison.
    for (int32_t i = 0; i < count; ++i)
        positions[i] = xA + i * (dx / count);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeEnvelope e;
        // Set before Reset, which puts the end point at maxX. With the default range the point at
        // x = 1.7 would lie outside.
        e.maxX = 2;
        e.Reset(0, 0);
        e.AddPoint(ZeEnvelopePoint(xA, yA, c.c)).type = c.type;
        e.AddPoint(ZeEnvelopePoint(xB, yB, 0));
        e.SortPoints();
        e.Changed();
        ZeEnvelopeFunction f;
        f.Build(e, false, false);
        // Four points give five segments: a flat one on either side and three between the points.
        // Index 2 is therefore the one from A to B.
        ASSERT_EQ(f.GetSegmentCount(), 5);
        const ZeEnvelopeSegment& segment = f.GetSegment(2);
        std::vector<double> expected(count), rendered(count), processed(count);
        c.kernel(expected.data(), positions.data(), count);
        segment.RenderDouble(rendered.data(), xA, dx / count, count);
        segment.ProcessDouble(processed.data(), positions.data(), count);
        std::vector<float> renderedFloat(count);
        segment.RenderFloat(renderedFloat.data(), xA, dx / count, count);
        for (int32_t i = 0; i < count; ++i)
        {
            // The kernel also runs on a single position, so a value must not depend on how many
            // neighbours are evaluated with it.
            double one = 0;
            c.kernel(&one, &positions[i], 1);
            ASSERT_EQ(segment.GetValue(positions[i]), one) << i;
            ASSERT_EQ(rendered[i], expected[i]) << i;
            ASSERT_EQ(processed[i], expected[i]) << i;
            ASSERT_EQ(renderedFloat[i], static_cast<float>(expected[i])) << i;
        }
    }

    // The bell adds its kernel's values onto the buffer.
    ZeEnvelope bells;
    bells.kind = ZeEnvelope::Bells;
    bells.Reset(0, 0);
    bells.AddPoint(ZeEnvelopePoint(0.5, 1, 0)).smoothX1 = 0.25;
    bells.SortPoints();
    bells.Changed();
    ZeEnvelopeFunction f;
    f.Build(bells, false, false);
    // The two end points lie at zero, so the straight line between them adds no segment and the
    // bell is the only one.
    ASSERT_EQ(f.GetSegmentCount(), 1);
    // Centre 0.5, stored negated, and height 1. The exponent's factor 0.75 is 1 - smoothX1, and
    // the width factor comes to about 64: a larger smoothX1 gives a smaller factor and a wider
    // bell.
    const GaussianSegmentRecord bell{0, -0.5, std::exp(5.545177444479562 * 0.75), 1};
    // Both buffers start at 0.125 instead of 0, so a kernel that overwrote the buffer would not
    // match one that adds to it.
    std::vector<double> onto(count, 0.125), expected(count, 0.125);
    evaluateGaussianSegmentAddDouble(&bell, expected.data(), positions.data(), count);
    f.GetSegment(0).ProcessDouble(onto.data(), positions.data(), count);
    EXPECT_EQ(onto, expected);
}

TEST(ZeEnvelopeFunctionTest, BellsAreALinePlusOneBellPerInnerPoint)
{
    ZeEnvelope e;
    e.kind = ZeEnvelope::Bells;
    e.Reset(0.2, 0.4);
    e.AddPoint(ZeEnvelopePoint(0.5, 1, 0)).smoothX1 = 0.5;
    e.SortPoints();
    e.Changed();
    // About 16 for a smoothX1 of 0.5.
    const double w = std::exp(5.545177444479562 * 0.5);
    for (double x : {0.0, 0.3, 0.5, 0.8})
    {
        // A bell is added to the line and not fitted to reach its point: at x = 0.5 the line gives
        // 0.3 and the bell 0.8, so the curve peaks at 1.1 although the point's y is 1.
        const double expected = 0.2 + 0.2 * x + 0.8 * std::exp(-std::pow((x - 0.5) * w, 2));
        EXPECT_NEAR(e.GetValue(x), expected, 1e-12) << x;
    }
    ZeEnvelopeFunction f;
    f.Build(e, false, false);
    // Left uninitialised on purpose of the check: the bells add onto the buffer, so Render has to
    // set it before they do.
    float out[3];
    f.Render(out, 0, 0.25, 3);
    EXPECT_NEAR(out[2], 0.2 + 0.1 + 0.8, 1e-6);
}

// Build returns true when it made new segments and false when the old ones still fit. The third
// argument forces a build even if the counter has not moved.
TEST(ZeEnvelopeFunctionTest, BuildFollowsTheChangeCounter)
{
    ZeEnvelope e;
    e.Reset(0, 1);
    ZeEnvelopeFunction f;
    EXPECT_TRUE(f.Build(e, false, false));
    EXPECT_FALSE(f.Build(e, false, false));
    EXPECT_TRUE(f.Build(e, false, true));
    e.GetPoint(1).y = 0.5;
    e.Changed();
    EXPECT_TRUE(f.Build(e, false, false));
    EXPECT_DOUBLE_EQ(f.GetValue(1.0), 0.5);
    // A counter of 0 never counts as up to date, so every Build on it works anew.
    e.changeCounter = 0;
    EXPECT_TRUE(f.Build(e, false, false));
    EXPECT_TRUE(f.Build(e, false, false));
    ZeEnvelope other;
    other.Reset(1, 1);
    // Equal counters on two different envelopes must not be taken for the same state; the function
    // also has to notice which envelope it was built from.
    other.changeCounter = e.changeCounter = 5;
    f.Build(e, false, false);
    EXPECT_TRUE(f.Build(other, false, false));
}

TEST(ZeEnvelopeFunctionTest, InvalidPointTypeIsRejected)
{
    ZeEnvelope e;
    // Type 13 is one past the highest type used here, 12. Setting it on the point raises nothing;
    // the type is checked when the segments are built.
    MakeRamp(e, 13, 0);
    ZeEnvelopeFunction f;
    try
    {
        f.Build(e, false, false);
        FAIL();
    }
    catch (const ZeException& error)
    {
        EXPECT_EQ(error.GetMessage(), ZeString("Invalid control point type."));
    }
}

TEST(ZeEnvelopeFunctionTest, IntegrateByTrapezoids)
{
    ZeEnvelope e;
    e.Reset(0, 1);
    // The result is an area, not a mean, and limits outside the range are pulled in to 0 and 1. If
    // the flat stretch from 1 to 2 counted, the area would be 1.5.
    EXPECT_NEAR(e.Integrate(100, -1, 2), 0.5, 1e-12);
    // Half the width times the mean height: 0.5 x 0.75 = 0.375.
    EXPECT_NEAR(e.Integrate(10, 0.5, 1), 0.375, 1e-12);
}

TEST(ZeEnvelopeTest, NewEnvelopesAndReset)
{
    ZeEnvelope a, b;
    EXPECT_EQ(a.GetPointCount(), 0);
    // New envelopes start with different counters, so a function built from one is not mistaken
    // for current on another.
    EXPECT_NE(a.changeCounter, b.changeCounter);
    a.Reset(0.2, 0.8);
    ASSERT_EQ(a.GetPointCount(), 2);
    EXPECT_TRUE(a.GetPoint(0).Has(ZeEnvelopePoint::fixed));
    EXPECT_TRUE(a.GetPoint(1).Has(ZeEnvelopePoint::fixed));
    EXPECT_EQ(a.GetPoint(0).flags, 0x8D);
    EXPECT_TRUE(a.IsReset(0.2, 0.8));
    EXPECT_FALSE(a.IsReset(0.2, 0.7));
    // At the largest int32 the counter wraps to 0 instead of overflowing. Since 0 forces a build,
    // no change is lost there.
    a.changeCounter = 2147483647;
    a.Changed();
    EXPECT_EQ(a.changeCounter, 0);
}

TEST(ZeEnvelopeTest, CopyDefaultWaveAndInsertIndex)
{
    ZeEnvelope wave;
    wave.minY = -1;
    wave.changeCounter = 2147483647;
    wave.ResetToDefaultWave();
    ASSERT_EQ(wave.GetPointCount(), 4);
    const double expected[4][2] = {{0, 0}, {0.25, 1}, {0.75, -1}, {1, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(wave.GetPoint(i).x, expected[i][0]);
        EXPECT_DOUBLE_EQ(wave.GetPoint(i).y, expected[i][1]);
        EXPECT_EQ(wave.GetPoint(i).Has(ZeEnvelopePoint::fixed), i == 0 || i == 3);
    }
    // The cached copy of the points has to follow the reset as well.
    EXPECT_DOUBLE_EQ(wave.pointCache[2].y, -1.0);
    EXPECT_GE(wave.changeCounter, 0);

    // A copy holds its own points, the settings and the counter, but shares no lock.
    ZeCriticalSectionLock lock;
    wave.lock = &lock;
    wave.baseValue = -0.5;
    wave.assignable = false;
    ZeEnvelope copy(wave);
    EXPECT_EQ(copy.GetPointCount(), 4);
    // Different addresses show that the points were copied and not shared, so editing one envelope
    // leaves the other alone.
    EXPECT_NE(&copy.GetPoint(1), &wave.GetPoint(1));
    EXPECT_EQ(copy.changeCounter, wave.changeCounter);
    EXPECT_EQ(copy.lock, nullptr);
    EXPECT_DOUBLE_EQ(copy.baseValue, -0.5);
    EXPECT_DOUBLE_EQ(copy.minY, -1.0);
    EXPECT_FALSE(copy.assignable);
    EXPECT_EQ(copy.options, wave.options);
    EXPECT_DOUBLE_EQ(copy.GetValue(0.25), 1.0);
    ZeEnvelopeFunction ofCopy(copy);
    EXPECT_DOUBLE_EQ(ofCopy.GetValue(0.5), 0.0);
    EXPECT_DOUBLE_EQ(ofCopy.GetValue(0.75), -1.0);

    // Insert positions: after every point at or left of x; the count at or right of "MaxX".
    const struct
    {
        int32_t count;
        double x;
        int32_t index;
    } cases[] = {{4, -0.1, 0}, {4, 0, 1}, {4, 0.5, 2}, {4, 0.75, 3}, {4, 1, 4}, {2, 0.9, 2}, {0, 0.5, 0}};
    // The count limits how many points are considered: with 2, only those at 0 and 0.25 are, so x
    // = 0.9 goes to index 2. A point exactly at x stays on the left, which is why x = 0 gives 1.
    for (const auto& c : cases)
        EXPECT_EQ(wave.FindInsertIndex(c.count, c.x), c.index) << c.count << " " << c.x;
    wave.kind = ZeEnvelope::Bells;
    // The ordinary rule would give 2 here; a bell envelope takes the new point at index 0.
    EXPECT_EQ(wave.FindInsertIndex(4, 0.5), 0);
    // Index 9 lies beyond the four points and is refused with an exception.
    EXPECT_THROW(wave.InsertPoint(9, ZeEnvelopePoint(0.5, 0, 0)), ZeException);
}

TEST(ZeEnvelopeTest, PointSpans)
{
    ZeEnvelope e;
    for (double x : {0.0, 0.2, 0.6, 1.0})
        e.AddPoint(ZeEnvelopePoint(x, 0, 0)).flags = 0;
    double left = 0, right = 0;
    // Between the middles to the neighbours, mirrored at the ends.
    const double plain[4][2] = {{-0.1, 0.1}, {0.1, 0.4}, {0.4, 0.8}, {0.8, 1.2}};
    for (int32_t i = 0; i < 4; ++i)
    {
        e.GetPointSpan(i, left, right);
        EXPECT_NEAR(left, plain[i][0], 1e-12) << i;
        EXPECT_NEAR(right, plain[i][1], 1e-12) << i;
    }
    // A proportional point takes half the distance to the nearer neighbour on both sides.
    e.GetPoint(0).flags = ZeEnvelopePoint::proportional;
    e.GetPoint(1).flags = ZeEnvelopePoint::proportional;
    e.GetPointSpan(0, left, right);
    EXPECT_NEAR(left, -0.1, 1e-12);
    EXPECT_NEAR(right, 0.1, 1e-12);
    e.GetPointSpan(1, left, right);
    // The neighbours of the point at 0.2 are 0.2 and 0.4 away; half of the nearer distance gives
    // 0.1 on each side.
    EXPECT_NEAR(left, 0.1, 1e-12);
    EXPECT_NEAR(right, 0.3, 1e-12);
    // "Bells": 0.4 of the range around every point.
    e.kind = ZeEnvelope::Bells;
    e.maxX = 2;
    // The range is now 2, so the span is 0.8 wide, centred on 0.2, and may reach past the range's
    // left edge.
    e.GetPointSpan(1, left, right);
    EXPECT_NEAR(left, -0.2, 1e-12);
    EXPECT_NEAR(right, 0.6, 1e-12);
}

TEST(ZeEnvelopeTest, ConstraintPassAndSortOrder)
{
    ZeEnvelope e;
    for (double x : {0.5, 0.2, 0.9})
        e.AddPoint(ZeEnvelopePoint(x, 2, 0));
    e.GetPoint(0).flags |= ZeEnvelopePoint::fixed;
    // The pass goes by index and does not sort: the point at 0.2 comes after the fixed one at 0.5,
    // so it is pushed to just right of it, 1e-10 away. The point at 0.9 is already in order and
    // keeps its x.
    e.ConstrainPoints();
    EXPECT_EQ(e.GetPoint(0).x, 0.5);
    EXPECT_EQ(e.GetPoint(1).x, 0.5 + 1e-10);
    EXPECT_EQ(e.GetPoint(2).x, 0.9);
    EXPECT_EQ(e.GetPoint(2).y, 1.0); // pulled onto the border

    ZeEnvelope s;
    s.AddPoint(ZeEnvelopePoint(0.3, 0.1, 0));
    s.AddPoint(ZeEnvelopePoint(0.3, 0.2, 0)).flags |= ZeEnvelopePoint::fixed | ZeEnvelopePoint::permanent;
    s.AddPoint(ZeEnvelopePoint(0.1, 0.3, 0));
    // At equal x the fixed and permanent point comes before the plain one, although it was added
    // later. The y values serve to tell the points apart.
    s.SortPoints();
    EXPECT_EQ(s.GetPoint(0).y, 0.3);
    EXPECT_EQ(s.GetPoint(1).y, 0.2);
    EXPECT_EQ(s.GetPoint(2).y, 0.1);
}

TEST(ZeEnvelopeTest, QueriesAndLabels)
{
    ZeEnvelope e;
    // An empty envelope answers 0, which is not the index of an existing point; callers have to
    // check the count first.
    EXPECT_EQ(e.FindPointBefore(0.5), 0);
    e.Reset(0.2, 0.2);
    e.AddPoint(ZeEnvelopePoint(0.5, 0.2, 0));
    e.SortPoints();
    EXPECT_EQ(e.FindPointBefore(-0.1), -1);
    EXPECT_EQ(e.FindPointBefore(0.6), 1);
    // At the right end the result is the point count, 3, not the last index, 2, so it cannot be
    // used as an index unchecked. Left of the first point it is -1.
    EXPECT_EQ(e.FindPointBefore(1.0), 3);
    EXPECT_TRUE(e.IsFlat());
    EXPECT_TRUE(e.IsConstant(0.2));
    // The middle point lies on the straight line between its neighbours and goes; the two end
    // points stay.
    e.RemoveRedundantPoints();
    EXPECT_EQ(e.GetPointCount(), 2);

    // Percentages round to whole numbers: 25.5 becomes 26 and -12.5 becomes -12. The type with two
    // curvatures shows x before y. Repeating types show round(64 c²) with a singular or plural
    // noun: 0.1 gives 0.64 and so one stair, 0.25 gives 4 teeth. A smooth type has no label even
    // with a curvature set.
    struct Case
    {
        int32_t type;
        double c, cx;
        uint8_t flags;
        const char* label;
    } cases[] = {
        {1, 0.255, 0, 0x8C, "26%"},     {2, -0.125, 0, 0x8C, "-12%"},     {3, 0.5, -0.25, 0x8C, "-25% x 50%"},
        {8, 0.1, 0, 0x8C, "1 stair"},   {8, 0.5, 0, 0x8C, "16 stairs"},   {9, 0.5, 0, 0x8C, "16 pulses"},
        {10, 0.25, 0, 0x8C, "4 teeth"}, {11, 0.1, 0, 0x0C, "1 triangle"}, {12, 0.25, 0, 0x8C, "4 waves"},
        {6, 0.5, 0, 0x8C, ""},
    };
    for (const Case& c : cases)
    {
        ZeEnvelopePoint p(0, 0, c.c);
        p.type = c.type;
        p.curvatureX = c.cx;
        p.flags = c.flags;
        EXPECT_EQ(p.GetShapeLabel(), ZeString::FromUTF8(c.label)) << c.label;
    }
}

// ---- Storage ------------------------------------------------------------------------------------

namespace
{

ZeXMLElement* Save(ZeEnvelope& e, ZeXMLElement& root)
{
    ZeStoreContext context{ZeStoreContext::kSaving, &root};
    e.Store(context, false);
    return &root;
}

// Clearing the saving flag turns the same Store call into a load.
void Load(ZeEnvelope& e, ZeXMLElement& root)
{
    ZeStoreContext context{0, &root};
    e.Store(context, true);
}

} // namespace

TEST(ZeEnvelopeStoreTest, CompactForm)
{
    // The code packs the start value in the low two bits and the end value in the next two, where
    // 0, 1 and 2 stand for 0, 0.5 and 1. A start of 1 and an end of 0.5 give 2 + 4 x 1 = 6. A
    // value such as 0.3 has no code, so both points are written out in full.
    struct Case
    {
        double start, end;
        int32_t code; ///< -1: full form
    } cases[] = {{0, 1, 8}, {0.5, 0, 1}, {1, 0.5, 6}, {0.3, 1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        ZeEnvelope e;
        e.Reset(c.start, c.end);
        ZeXMLElement root("Envelope");
        Save(e, root);
        if (c.code < 0)
        {
            EXPECT_FALSE(root.HasAttribute("ENVPRESET"));
            EXPECT_EQ(root.GetSubItemCount(), 2);
        }
        else
        {
            ASSERT_EQ(root.GetAttributeCount(), 1);
            ASSERT_TRUE(root.HasAttribute("ENVPRESET"));
            EXPECT_EQ(root.GetAttribute().ToInt(), c.code);
        }
        ZeEnvelope loaded;
        // The extra point has to be gone after the load, which replaces the contents instead of
        // adding to them.
        loaded.AddPoint(ZeEnvelopePoint(0.4, 0.4, 0));
        Load(loaded, root);
        ASSERT_EQ(loaded.GetPointCount(), 2);
        EXPECT_TRUE(loaded.IsReset(c.start, c.end));
    }
}

TEST(ZeEnvelopeStoreTest, DamagedPresetFailsWithInvalidContent)
{
    for (const char* text : {"abc", "16", "-1", "3x", ""})
    {
        SCOPED_TRACE(text);
        ZeXMLElement root("Envelope");
        root.SetAttribute("ENVPRESET", ZeVariant(ZeString::FromUTF8(text)));
        ZeEnvelope e;
        // Values that no failing text could produce by accident, so a preset that is applied or
        // cleared before it has been checked would show.
        e.Reset(0.25, 0.75);
        try
        {
            Load(e, root);
            FAIL();
        }
        catch (const ZeException& error)
        {
            EXPECT_EQ(error.GetCode(), 256);
        }
        EXPECT_TRUE(e.IsReset(0.25, 0.75)); // nothing lost
    }
    ZeXMLElement root("Envelope");
    // 15 is 3 + 4 x 3, the largest code that fits the four bits; 16 above is the first that does
    // not.
    root.SetAttribute("ENVPRESET", ZeVariant(ZeString("15")));
    ZeEnvelope e;
    Load(e, root);
    EXPECT_TRUE(e.IsReset(0.5, 0.5)); // 3 means the middle
}

TEST(ZeEnvelopeStoreTest, PointAttributes)
{
    ZeEnvelopePoint p(0.25, 0, 0.4);
    p.type = 2;
    ZeXMLElement a("Point");
    ZeStoreContext save{ZeStoreContext::kSaving, &a};
    p.Store(save);
    // Values that a load would fill in by itself are left out: y is 0, and a stored curvature
    // without a type already means type 2. That leaves x, c and FlagsB.
    EXPECT_TRUE(a.HasAttribute("c"));
    EXPECT_FALSE(a.HasAttribute("Type"));
    EXPECT_FALSE(a.HasAttribute("y"));
    // HasAttribute also makes the attribute it finds the current one, and GetAttribute without a
    // name reads that one, so the two calls must stay in this order with no other lookup between
    // them.
    ASSERT_TRUE(a.HasAttribute("FlagsB"));
    // The flags are written as a signed byte: 0x8C is 140, and 140 - 256 = -116.
    EXPECT_EQ(a.GetAttribute().ToInt(), -116);
    EXPECT_EQ(a.GetAttributeCount(), 3);

    // With a curvature present, type 1 can no longer be left out, because a load would take the
    // point for type 2.
    p.type = 1;
    p.smoothingType = 1;
    p.smoothX1 = 0.3;
    p.smoothX2 = 0.6; // follows smoothX1 while lockSides is set: not written
    ZeXMLElement b("Point");
    save.element = &b;
    p.Store(save);
    ASSERT_TRUE(b.HasAttribute("Type"));
    EXPECT_EQ(b.GetAttribute().ToString(), ZeString("Mode 2"));
    ASSERT_TRUE(b.HasAttribute("SmoothingType"));
    EXPECT_EQ(b.GetAttribute().ToString(), ZeString("Mode 2"));
    EXPECT_FALSE(b.HasAttribute("SmoothX2"));

    // Each element carries a single attribute, so the other fields show what a load fills in. Old
    // flags of 12 gain the bit 0x80, while an element without flags ends at 0x0C. Curvature is
    // limited below at -1 but not above, and a curvature alone selects type 2. An unknown type
    // name falls back to type 1.
    struct Case
    {
        const char* name;
        const char* attribute;
        const char* value;
        uint8_t flags;
        double c;
        int32_t type;
    } cases[] = {
        {"old Flags", "Flags", "12", 0x8C, 0, 1},       {"old fixed", "fixed", "1", 0x0D, 0, 1},
        {"no flags", "x", "0.5", 0x0C, 0, 1},           {"curvature clamped below", "c", "-3", 0x0C, -1, 2},
        {"curvature kept above", "c", "3", 0x0C, 3, 2}, {"type by name, any case", "Type", "sTaIrS", 0x0C, 0, 8},
        {"unknown type", "Type", "Spiral", 0x0C, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement e("Point");
        e.SetAttribute(ZeHashedString(ZeString::FromUTF8(c.attribute)), ZeVariant(ZeString::FromUTF8(c.value)));
        ZeEnvelopePoint loaded;
        ZeStoreContext load{0, &e};
        loaded.Store(load);
        EXPECT_EQ(loaded.flags, c.flags);
        EXPECT_EQ(loaded.curvature, c.c);
        EXPECT_EQ(loaded.type, c.type);
    }
}

TEST(ZeEnvelopeStoreTest, FullFormRoundTrip)
{
    ZeEnvelope e;
    e.options |= ZeEnvelope::storeRanges;
    // The range is set before Reset, so the first point lands at x = -2.
    e.minX = -2;
    e.maxY = 5;
    e.kind = ZeEnvelope::Drawing;
    e.snapToGridY = true;
    e.overrideUnitsX = 3;
    e.assignable = false;
    e.Reset(1, 4);
    ZeEnvelopePoint& p = e.AddPoint(ZeEnvelopePoint(0.1, 2.5, -0.7));
    p.type = 11;
    // Without lockSides the right smoothing is independent of the left, so smoothX2 has to be
    // stored and must come back as 0.4.
    p.flags = ZeEnvelopePoint::proportional | ZeEnvelopePoint::selected;
    p.smoothX1 = 0.2;
    p.smoothX2 = 0.4;
    p.curvatureX = 0.3;
    e.SortPoints();
    e.Changed();
    ZeXMLElement root("Envelope");
    Save(e, root);
    // maxX still has its default value and is not written, even with storeRanges set.
    EXPECT_FALSE(root.HasAttribute("MaxX"));

    ZeEnvelope loaded;
    // The receiving envelope sets the option too, as its range also has to come from the stored
    // data.
    loaded.options |= ZeEnvelope::storeRanges;
    Load(loaded, root);
    EXPECT_EQ(loaded.kind, ZeEnvelope::Drawing);
    EXPECT_EQ(loaded.minX, -2);
    EXPECT_EQ(loaded.maxY, 5);
    EXPECT_TRUE(loaded.snapToGridY);
    EXPECT_EQ(loaded.overrideUnitsX, 3);
    EXPECT_FALSE(loaded.assignable);
    ASSERT_EQ(loaded.GetPointCount(), 3);
    const ZeEnvelopePoint& q = loaded.GetPoint(1);
    EXPECT_EQ(q.x, 0.1);
    EXPECT_EQ(q.y, 2.5);
    EXPECT_EQ(q.curvature, -0.7);
    EXPECT_EQ(q.curvatureX, 0.3);
    EXPECT_EQ(q.type, 11);
    EXPECT_EQ(q.flags, p.flags);
    EXPECT_EQ(q.smoothX2, 0.4);
    EXPECT_EQ(loaded.GetPointsText(), e.GetPointsText());
    EXPECT_EQ(e.GetPointsText(), ZeString("-2.000000,1.000000 # 0.100000,2.500000 # 1.000000,4.000000"));

    // Through the "$" text form.
    ZeEnvelope fromText;
    fromText.options |= ZeEnvelope::storeRanges;
    fromText.LoadFromText(root.SaveToString());
    EXPECT_EQ(fromText.GetPointsText(), e.GetPointsText());
}

TEST(ZeEnvelopeStoreTest, OlderKeysAndRepeatedPoints)
{
    ZeXMLElement root("Envelope");
    // Both older keys are present and disagree; DrawingMode wins over Mode.
    root.SetAttribute("Mode", ZeVariant(ZeString("Bells")));
    root.SetAttribute("DrawingMode", ZeVariant(ZeString("1")));
    for (int i = 0; i < 2; ++i)
    {
        ZeXMLElement* point = root.AddSubItem("Point");
        point->SetAttribute("x", ZeVariant(0.5));
    }
    ZeEnvelope e;
    Load(e, root);
    EXPECT_EQ(e.kind, ZeEnvelope::Drawing);
    EXPECT_EQ(e.GetPointCount(), 1);

    ZeEnvelope published;
    // The two stored points are identical and normally collapse into one. With this option the
    // repeated point is kept.
    published.options |= ZeEnvelope::publishedPoints;
    Load(published, root);
    EXPECT_EQ(published.GetPointCount(), 2);
}

TEST(ZeEnvelopeStoreTest, DroppedPointsGoInOnePass)
{
    // A million points beyond the range all become the corner (1, 1) and all but one of them go:
    // compacted once, that is about a second; removed one at a time, the load would not end
    // before the suite's time-out.
    constexpr int kOutside = 1000000;
    ZeXMLElement root("Envelope");
    ZeXMLElement* first = root.AddSubItem("Point");
    first->SetAttribute("x", ZeVariant(0.0));
    first->SetAttribute("y", ZeVariant(0.25));
    for (int i = 0; i < kOutside; ++i)
    {
        ZeXMLElement* point = root.AddSubItem("Point");
        point->SetAttribute("x", ZeVariant(2.0 + i));
        point->SetAttribute("y", ZeVariant(-3.0));
    }
    ZeEnvelope e;
    Load(e, root);
    // Each outside point is pulled to x = 1 and y = 0, so the million become equal and a single
    // one remains beside the first point.
    EXPECT_EQ(e.GetPointsText(), ZeString("0.000000,0.250000 # 1.000000,0.000000"));

    // The other clean-ups keep the same points as before, each against the last point kept.
    ZeEnvelope mixed;
    mixed.DeleteAllPoints();
    const double xs[] = {0, 0, 0.1, 0.2, 0.3, 0.3, 0.6, 1.5, 0.8, 1.0, 1.0};
    const double ys[] = {0, 0, 0.1, 0.2, 0.3, 0.3, 0.9, 0.5, -1, 1.0, 1.0};
    for (size_t i = 0; i < std::size(xs); ++i)
    {
        ZeEnvelopePoint p;
        p.x = xs[i];
        p.y = ys[i];
        mixed.AddPoint(p);
    }
    mixed.RemoveDuplicatePoints();
    // One point goes from each of the equal pairs at 0, 0.3 and 1, which leaves 8 of 11.
    EXPECT_EQ(mixed.GetPointCount(), 8);
    // Here the points at (1.5, 0.5) and (0.8, -1) are removed, not moved to the border; being
    // outside in either direction is enough.
    mixed.RemovePointsOutOfRange();
    EXPECT_EQ(mixed.GetPointsText(),
              ZeString("0.000000,0.000000 # 0.100000,0.100000 # 0.200000,0.200000 # 0.300000,0.300000 # "
                       "0.600000,0.900000 # 1.000000,1.000000"));
    // The points at 0.1 and 0.2 lie on the line from 0 to 0.3 and go. The slope changes from 1 to
    // 2 at 0.3 and from 2 to 0.25 at 0.6, so those two stay.
    mixed.RemoveRedundantPoints();
    EXPECT_EQ(mixed.GetPointsText(), ZeString("0.000000,0.000000 # 0.300000,0.300000 # 0.600000,0.900000 # "
                                              "1.000000,1.000000"));
}
