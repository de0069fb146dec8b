// The crossover edges: the band edges around each boundary, and how their arrays grow.
#include "dsp/filters/ZeCrossoverEdges.h"

#include <gtest/gtest.h>
#include <vector>

// Sets one object three times to check that N bands, split by N - 1 boundaries, give N entries in
// both edge arrays, whether the count grows or shrinks.
TEST(ZeCrossoverEdgesTest, EdgesAroundEachBoundary)
{
    ZeCrossoverEdges edges;
    const double boundaries[] = {100.0, 1000.0};
    edges.Set(3, boundaries, -12.0);
    EXPECT_EQ(edges.GetCount(), 3);
    EXPECT_EQ(edges.GetSlope(), 12.0);
    ASSERT_EQ(edges.GetUpperEdges().Count(), 3);
    ASSERT_EQ(edges.GetLowerEdges().Count(), 3);
    // Slope 12 moves an edge 0.5 off its boundary and slope 6 moves it 1, hence 51.0 and 99.0
    // below.
    EXPECT_EQ(edges.GetUpperEdges()[0], 100.5);
    EXPECT_EQ(edges.GetLowerEdges()[1], 999.5);
    EXPECT_EQ(edges.GetUpperEdges()[2], 0.0);
    EXPECT_EQ(edges.GetLowerEdges()[2], 0.0);

    std::vector<double> many(11, 50.0);
    edges.Set(12, many.data(), 6.0);
    EXPECT_EQ(edges.GetUpperEdges().Count(), 12);
    EXPECT_EQ(edges.GetUpperEdges().Capacity(), 16);
    EXPECT_EQ(edges.GetUpperEdges()[10], 51.0);
    edges.Set(2, boundaries, 6.0);
    EXPECT_EQ(edges.GetLowerEdges().Count(), 2);
    EXPECT_EQ(edges.GetLowerEdges()[0], 99.0);
}
