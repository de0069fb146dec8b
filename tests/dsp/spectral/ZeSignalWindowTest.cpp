// Tests of the window tables: values of each type, complement, sums and the rebuild rule.
#include "dsp/spectral/ZeSignalWindow.h"

#include "core/ZeException.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Returns a copy, so a table can still be compared after the window has been rebuilt.
std::vector<float> Table(const ZeSignalWindow& w)
{
    return std::vector<float>(w.GetTable(), w.GetTable() + w.GetSize());
}
} // namespace

TEST(ZeSignalWindowTest, ValuesOfEveryType)
{
    const double s1 = std::sin(1.0);
    struct Case
    {
        const char* name;
        int32_t type;
        int32_t size;
        std::vector<double> expected;
    };
    // The Kaiser shape is I0(beta * sqrt(1 - r * r)) / I0(beta), with beta = 0.1102 * (170 - 8.7)
    // = 17.77526. At the edge r is 1 and I0(0) is 1, which leaves 1 / I0(beta).
    const double kaiserEnd = 1.0 / BesselI0(0.1102 * (170.0 - 8.7));
    // Most rows are symmetric with both end points included: Hann at size 4 is sin^2(pi * i / 3),
    // giving 0, 0.75, 0.75, 0. The Kaiser row peaks at index size / 2 instead, so its last point
    // is not an end value: index 1 and index 3 both have r = 1/2 and sqrt(0.75).
    const Case cases[] = {
        {"rectangular", 0, 3, {1, 1, 1}},
        {"Hamming", 1, 3, {0.53836 - 0.46164, 1.0, 0.07672}},
        {"Hann", 2, 4, {0, 0.75, 0.75, 0}},
        {"Hann below three points", 2, 2, {1, 1}},
        {"Blackman", 3, 5, {0.0, 0.34, 1.0, 0.34, 0.0}},
        {"sine", 4, 3, {0, 1, 0}},
        {"sinc", 5, 3, {s1, 1, s1}},
        {"Bartlett", 6, 5, {0, 0.5, 1, 0.5, 0}},
        {"Bartlett even", 6, 4, {0, 2.0 / 3, 2.0 / 3, 0}},
        {"Gaussian", 7, 3, {std::exp(-3.125), 1, std::exp(-3.125)}},
        {"Kaiser 170 dB",
         8,
         4,
         {kaiserEnd, BesselI0(17.77526 * std::sqrt(0.75)) * kaiserEnd, 1.0,
          BesselI0(17.77526 * std::sqrt(0.75)) * kaiserEnd}},
        {"one point", 1, 1, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSignalWindow w;
        w.Build(c.size, c.type, false);
        const std::vector<float> t = Table(w);
        // Has to stop the test on a mismatch, because the loop below indexes the expected values
        // by the table's size.
        ASSERT_EQ(t.size(), c.expected.size());
        // Accumulated in double from the stored floats, so the sums are checked against the table
        // itself and not against the ideal values.
        double sum = 0, squares = 0;
        for (size_t i = 0; i < t.size(); ++i)
        {
            EXPECT_NEAR(t[i], c.expected[i], 1e-6 * std::fmax(1.0, std::fabs(c.expected[i]))) << i;
            sum += t[i];
            squares += static_cast<double>(t[i]) * t[i];
        }
        EXPECT_FLOAT_EQ(w.GetSum(), static_cast<float>(sum));
        EXPECT_FLOAT_EQ(w.GetSumOfSquares(), static_cast<float>(squares));
    }
}

TEST(ZeSignalWindowTest, TheSumOfSquaresIsTheExactDotProductRounded)
{
    // Every type at sizes around and past the pieces the dot product runs in, both ways of the
    // complement: the stored float is the exact sum of the squares (long double holds each square of
    // a float exactly and these sums to far more bits than a float) rounded once.
    for (int32_t type = 0; type <= 8; ++type)
        for (int32_t size : {1, 3, 7, 64, 255, 256, 257, 1000, 1024, 4096, 8192, 10000, 65536})
            for (bool complement : {false, true})
            {
                SCOPED_TRACE(::testing::Message()
                             << "type " << type << ", size " << size << ", complement " << complement);
                // A new window for each combination, so no earlier table can be kept in place of a
                // build.
                ZeSignalWindow w;
                w.Build(size, type, complement);
                long double exact = 0;
                for (float v : Table(w))
                    exact += static_cast<long double>(v) * v;
                EXPECT_EQ(w.GetSumOfSquares(), static_cast<float>(exact));
            }
}

TEST(ZeSignalWindowTest, KaiserAtLowAttenuationIsFlat)
{
    ZeSignalWindow w;
    // The attenuation is set before Build, which uses it for type 8. The limit is 20 dB: exactly
    // 20 still gives a shaped window, while 19.99 gives all ones.
    w.SetKaiserAttenuation(20.0);
    w.Build(8, 8, false);
    EXPECT_NE(Table(w), std::vector<float>(8, 1.0f));
    w.SetKaiserAttenuation(19.99);
    w.Build(8, 8, false);
    EXPECT_EQ(Table(w), std::vector<float>(8, 1.0f));
    EXPECT_NEAR(BesselI0(0.0), 1.0, 0);
    EXPECT_NEAR(BesselI0(1.0), 1.2660658777520082, 1e-8);
}

TEST(ZeSignalWindowTest, ComplementMakesHalfOverlapsAddToOne)
{
    ZeSignalWindow w;
    w.Build(16, 2, true);
    const std::vector<float> t = Table(w);
    // Exact equality is intended. A plain symmetric 16-point Hann would miss it: at i = 0 it gives
    // 0 + sin^2(8 * pi / 15), about 0.989.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(t[i] + t[i + 8], 1.0f) << i;

    // The complement flag alone never rebuilds.
    w.Set(16, 2, false);
    EXPECT_EQ(Table(w), t);
    // A new type does rebuild the table, unlike the call above with the same size and type.
    w.Set(16, 3, false);
    EXPECT_NE(Table(w), t);
}

TEST(ZeSignalWindowTest, SizeZeroAndUnknownTypes)
{
    ZeSignalWindow w;
    w.Build(8, 2, false);
    // Size 0 is accepted even with an unknown type and empties the window. The 8-point build
    // before it makes sure there is a size and a sum to clear.
    w.Build(0, 99, false);
    EXPECT_EQ(w.GetSize(), 0);
    EXPECT_EQ(w.GetSum(), 0.0f);

    try
    {
        // Type 9 is one past the highest type built in these tests, and with a non-zero size it
        // must throw.
        w.Build(5, 9, false);
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_STREQ(e.GetMessage().ToUTF8().c_str(), "Unknown signal window type.");
    }
    // The type and size are stored before the throw, so afterwards they describe the failed
    // request and not the last successful build.
    EXPECT_EQ(w.GetType(), 9);
    EXPECT_EQ(w.GetSize(), 5);
}
