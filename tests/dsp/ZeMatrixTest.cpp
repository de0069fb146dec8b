// Tests of matrix products, the Gauss-Jordan solver and polynomial fitting.
#include "dsp/ZeMatrix.h"

#include "core/ZeException.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace
{
// Stores the values row by row, so {1, 2, 3, 4, 5, 6} as 2 x 3 gives the rows (1, 2, 3) and (4, 5,
// 6). The list must not hold more than rows * columns values, since nothing checks the index.
void Fill(ZeMatrix& m, int32_t rows, int32_t columns, std::initializer_list<double> values)
{
    m.Resize(rows, columns);
    int32_t i = 0;
    for (double v : values)
        m.GetData()[i++] = v;
}

// Turns the outcome of a call into a string, so one comparison checks both that a ZeException came
// and which one. Exceptions of other types pass through to the test framework.
std::string MessageOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const ZeException& e)
    {
        return e.GetMessage().ToUTF8();
    }
    return "no exception";
}
} // namespace

TEST(ZeMatrixTest, ProductShapesAndMismatch)
{
    ZeMatrix a, b, c;
    Fill(a, 2, 3, {1, 2, 3, 4, 5, 6});
    Fill(b, 3, 1, {1, 0, -1});
    c.Multiply(a, b);
    ASSERT_EQ(c.GetRows(), 2);
    ASSERT_EQ(c.GetColumns(), 1);
    // Row 0 gives 1*1 + 2*0 - 3*1 = -2 and row 1 gives 4*1 + 5*0 - 6*1 = -2.
    EXPECT_EQ(c.At(0, 0), -2.0);
    EXPECT_EQ(c.At(1, 0), -2.0);

    ZeMatrix d;
    Fill(d, 1, 1, {7});
    EXPECT_EQ(MessageOf([&] { d.Multiply(a, a); }), "Matrices do not have corresponding dimensions.");
    // The 7 survives only if the dimensions are checked before the destination is resized or
    // written.
    EXPECT_EQ(d.At(0, 0), 7.0);
    EXPECT_EQ(MessageOf([&] { d.Solve(a, b); }), "Matrices do not have corresponding dimensions.");
}

TEST(ZeMatrixTest, TiledProductEqualsThePlainOne)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> small(-8, 8);
    const int32_t n = 100;
    ZeMatrix a(n, n), b(n, n), c;
    for (int32_t i = 0; i < n * n; ++i)
    {
        a.GetData()[i] = small(rng);
        b.GetData()[i] = small(rng);
    }
    c.Multiply(a, b);
    // Small integers: every order of summation gives the exact product.
    for (int32_t r = 0; r < n; r += 7)
        for (int32_t col = 0; col < n; col += 3)
        {
            double sum = 0;
            for (int32_t k = 0; k < n; ++k)
                sum += a.At(r, k) * b.At(k, col);
            EXPECT_EQ(c.At(r, col), sum);
        }
}

TEST(ZeMatrixTest, SolveSwapsRowsForAZeroPivot)
{
    ZeMatrix a, b, x;
    // The top left entry is 0, so elimination can't start without a row swap. The solution (1, 1,
    // 3) checks as 2 + 3 = 5, 1 + 1 + 3 = 5 and 2 + 1 + 9 = 12.
    Fill(a, 3, 3, {0, 2, 1, 1, 1, 1, 2, 1, 3});
    Fill(b, 3, 1, {5, 5, 12});
    EXPECT_FALSE(x.Solve(a, b));
    EXPECT_NEAR(x.At(0, 0), 1.0, 1e-12);
    EXPECT_NEAR(x.At(1, 0), 1.0, 1e-12);
    EXPECT_NEAR(x.At(2, 0), 3.0, 1e-12);
}

TEST(ZeMatrixTest, BackSubstitutionDividesByTheScaledPivot)
{
    // 49 · (1/49) rounds below 1; the rows above are cleared with that scaled pivot divided out,
    // which leaves the first unknown exactly 0.
    ZeMatrix a, b, x;
    Fill(a, 2, 2, {1, 1, 0, 49});
    Fill(b, 2, 1, {1, 49});
    EXPECT_FALSE(x.Solve(a, b));
    // Subtracting the second unknown from 1 directly would leave about 1.1e-16, so the exact
    // comparison pins the order of operations.
    EXPECT_EQ(x.At(0, 0), 0.0);
    EXPECT_EQ(x.At(1, 0), 49.0 * (1.0 / 49.0));
}

TEST(ZeMatrixTest, SolveReportsSingularAndNonSquareSystems)
{
    ZeMatrix a, b, x;
    Fill(b, 2, 1, {1, 2});
    Fill(a, 2, 2, {0, 1, 0, 2});
    EXPECT_TRUE(x.Solve(a, b)) << "a zero column";
    // Dependent rows leave a zero in the last pivot only.
    Fill(a, 2, 2, {1, 1, 1, 1});
    EXPECT_TRUE(x.Solve(a, b)) << "dependent rows";
    Fill(a, 2, 3, {1, 0, 0, 0, 1, 0});
    // A non-square system with matching row counts is reported by the return value, while
    // differing row counts throw.
    EXPECT_TRUE(x.Solve(a, b)) << "not square";
}

TEST(ZePolynomialTest, FitsAndEvaluates)
{
    ZePolynomial p;
    const double xs[] = {0, 1, 2};
    const double ys[] = {1, 3, 11};
    p.FitRaw(3, xs, ys, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(p.Evaluate(xs[i]), ys[i], 1e-9);
    // Coefficients are stored by ascending power, so index 2 belongs to x².
    EXPECT_NEAR(p.GetCoefficients().GetData()[2], 3.0, 1e-9); // 3x² - x + 1

    double normal[] = {10, 20, 30, 40};
    const double line[] = {1, 3, 5, 7};
    // Rewrites the x values in place as (x - 10) / 30, which takes 20 to 1/3.
    p.FitNormalized(4, normal, line, 1);
    EXPECT_EQ(normal[0], 0.0);
    EXPECT_EQ(normal[3], 1.0);
    EXPECT_NEAR(normal[1], 1.0 / 3, 1e-15);
    // Evaluate takes x in the units from before the scaling: 25 becomes 0.5, halfway between 3 and
    // 5.
    EXPECT_NEAR(p.Evaluate(25.0), 4.0, 1e-9);

    Fill(p.GetCoefficients(), 2, 2, {1, 2, 3, 4});
    EXPECT_EQ(MessageOf([&] { p.Evaluate(1.0); }), "The matrix does not have appropriate dimensions.");
    // A column with no coefficients is a valid polynomial and evaluates to 0, unlike the 2 x 2
    // shape above.
    p.GetCoefficients().Resize(0, 1);
    EXPECT_EQ(p.Evaluate(3.0), 0.0);
}
