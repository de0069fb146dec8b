// Tests of the built-in shape tables: their formulas at chosen samples, names, position labels, and a
// contact sheet of every shape for a look by eye.
#include "synthesis/ZeSignalShapeTables.h"

#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Returns a path inside the folder named by ZE_TEST_OUTPUT, or inside "test-output" under the
// working directory when the variable is unset or empty. The folder is created on the way, so a
// caller can write to the result at once.
std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    // getenv gives null for an unset variable, so the null check has to come before the first
    // character is read.
    std::string path = folder != nullptr && *folder != 0 ? folder : "test-output";
    // Creates missing parents too and accepts a folder that already exists; a failure throws and
    // ends the test.
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

// Converts the label to a UTF-8 std::string so that the tests can compare it with plain literals.
std::string Label(double position)
{
    return ZeSignalShapeTables::FormatPosition(position).ToUTF8();
}

} // namespace

TEST(ZeSignalShapeTablesTest, MorphTablesFollowTheirFormulas)
{
    ZeSignalShapeTables::Build();
    struct Case
    {
        const char* name;
        int32_t table;
        int32_t sample;
        double expected;
    };
    // The sine one sample after its zero, about 0.000767. So close to zero the exponent shows
    // clearly: the power 0.2 gives about 0.238, where a true fourth root would give about 0.166.
    const double s1 = std::sin(6.283185307179586 * 1 / 8192);
    // Samples count along a period of 8192, so 1024 is an eighth of it and 2048 a quarter. The
    // rectangle's edges are ramps of 15 samples: 0 at sample 0, 1/15 at 1, full level at 15.
    // "Mess" maps a remainder below 1000000 to -1 up to just under 1; for sample 0 the remainder
    // is 39906, which gives 39906 x 0.000002 - 1 = -0.920188.
    const Case cases[] = {
        {"sine peak", 5, 2048, 1.0},
        {"sine trough", 5, 6144, -1.0},
        {"sine first", 5, 1, s1},
        {"triangle middle", 1, 4096, 0.0},
        {"triangle peak", 1, 2048, 1.0},
        {"triangle quarter", 1, 1024, 0.5},
        {"exponential", 0, 1024, 0.0625},
        {"sine power 8", 2, 1024, std::pow(std::sqrt(0.5), 8.0)},
        {"sine 4-root uses 0.2", 10, 1, std::pow(s1, 0.2)},
        {"rectangle start", 11, 0, 0.0},
        {"rectangle ramp", 11, 1, 1.0 / 15.0},
        {"rectangle top", 11, 15, 1.0},
        {"rectangle back down", 11, 4095, 0.0},
        {"rectangle low ramp", 11, 4097, -1.0 / 15.0},
        {"rect-saw flat", 12, 100, 1.0},
        {"rect-saw middle", 12, 4096, 0.0},
        {"rect-saw low", 12, 8000, -1.0},
        {"saw start", 13, 0, 1.0},
        {"saw middle", 13, 4096, 0.0},
        {"disharmonics faded", 8, 0, 0.0},
        {"mess 0", 15, 0, ((0u ^ 0xCCDD1122u) % 1000000u) * 0.000002 - 1.0},
        {"mess 1", 15, 1, ((1111917978u ^ 0xCCDD1122u) % 1000000u) * 0.000002 - 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ZeSignalShapeTables::GetMorphTable(c.table)[c.sample], c.expected, 1e-6);
    }
    // Noise: the 32-bit generator from 0.
    uint32_t state = 0;
    // The state advances before the first sample is taken, and unsigned arithmetic wraps at 32
    // bits. From 0 it becomes 2531011; shifted right by 16 that is 38, so the sample is 38 x 2 /
    // 32767 - 1, about -0.99768.
    state = state * 214013u + 2531011u;
    // The remainder by 32767 turns a draw of 32767 into 0, which keeps the result below 1.
    const double first = (((state >> 16) & 32767u) % 32767u) * 2.0 / 32767.0 - 1.0;
    EXPECT_NEAR(ZeSignalShapeTables::GetMorphTable(14)[0], first, 1e-6);
    // "More harmonics" adds to the stored floats of "Harmonics".
    const float* harmonics = ZeSignalShapeTables::GetMorphTable(6);
    const float* more = ZeSignalShapeTables::GetMorphTable(7);
    const double th = 6.283185307179586 * 300 / 8192;
    // The reference starts from the float already stored in table 6, because a sum recomputed
    // wholly in double could round differently.
    EXPECT_FLOAT_EQ(more[300], static_cast<float>(harmonics[300] + 0.05 * std::sin(8 * th) + 0.02 * std::sin(16 * th)));
    // The hard square has no ramps.
    EXPECT_EQ(ZeSignalShapeTables::GetHardSquare()[0], 1.0f);
    EXPECT_EQ(ZeSignalShapeTables::GetHardSquare()[4096], -1.0f);
}

TEST(ZeSignalShapeTablesTest, StepShapesNamesAndWellKnownPositions)
{
    ZeSignalShapeTables::Build();
    // Tables 13 and 14 are two indices with the same content, compared sample for sample.
    const float* left = ZeSignalShapeTables::GetStepTable(13);
    const float* right = ZeSignalShapeTables::GetStepTable(14);
    for (int32_t i = 0; i < ZeSignalShapeTables::kStepLength; ++i)
        ASSERT_EQ(left[i], right[i]) << i;
    EXPECT_EQ(ZeSignalShapeTables::GetStepTable(0)[500], 1.0f);
    EXPECT_FLOAT_EQ(ZeSignalShapeTables::GetStepTable(2)[0], 1.0f); // reversed linear up
    EXPECT_EQ(ZeSignalShapeTables::GetStepTable(15)[511], 0.0f);
    EXPECT_EQ(ZeSignalShapeTables::GetStepTable(15)[512], 1.0f);
    EXPECT_FLOAT_EQ(ZeSignalShapeTables::GetStepTable(17)[0], 0.0f);
    // Wobble 2: frac(2x)^1.6 x (0.8 + 0.2x) at x = 300 / 1023.
    const double x = 300.0 / 1023.0;
    EXPECT_FLOAT_EQ(ZeSignalShapeTables::GetStepTable(22)[300],
                    static_cast<float>(std::pow(2 * x - std::floor(2 * x), 1.6) * (0.8 + 0.2 * x)));
    // Table 29 begins with the value on which table 21 ends, as a mirrored shape does.
    EXPECT_FLOAT_EQ(ZeSignalShapeTables::GetStepTable(29)[0], ZeSignalShapeTables::GetStepTable(21)[1023]);
    // The names are C strings, so STREQ compares their characters; EXPECT_EQ would compare the
    // pointers.
    EXPECT_STREQ(ZeSignalShapeTables::GetStepName(25), "Wobble 1");
    EXPECT_STREQ(ZeSignalShapeTables::GetStepName(36), "Wobble 4 mirror");
    EXPECT_STREQ(ZeSignalShapeTables::GetMorphName(10), "Sine 4-root");
    // Each position is the index of a pure morph table: sine 5, saw 13, rectangle 11 and triangle
    // 1.
    EXPECT_EQ(ZeSignalShapeTables::GetWellKnownPosition(0), 5.0);
    EXPECT_EQ(ZeSignalShapeTables::GetWellKnownPosition(1), 13.0);
    EXPECT_EQ(ZeSignalShapeTables::GetWellKnownPosition(2), 11.0);
    EXPECT_EQ(ZeSignalShapeTables::GetWellKnownPosition(3), 1.0);
    // Building again changes nothing.
    const float before = ZeSignalShapeTables::GetMorphTable(14)[77];
    ZeSignalShapeTables::Build();
    EXPECT_EQ(ZeSignalShapeTables::GetMorphTable(14)[77], before);
}

TEST(ZeSignalShapeTablesTest, PositionLabels)
{
    EXPECT_EQ(Label(5), "Sine");
    // The fraction is the share of the upper table: 5.25 takes 25% of table 6.
    EXPECT_EQ(Label(5.25), "75% Sine, 25% Harmonics");
    // A share of only 0.1% for the lower table is left out of the label. Positions outside the
    // range, such as 20 and -3 below, take the name of the nearest end.
    EXPECT_EQ(Label(14.999), "Mess");
    EXPECT_EQ(Label(20), "Mess");
    EXPECT_EQ(Label(-3), "Exponential");
    int32_t index = 0;
    double fraction = 0;
    // The top position splits into 14 and 1.0 rather than 15 and 0, so a blend of index and index
    // + 1 never reaches past table 15.
    ZeSignalShapeTables::SplitPosition(15.0, index, fraction);
    EXPECT_EQ(index, 14);
    EXPECT_EQ(fraction, 1.0);
}

TEST(ZeSignalShapeTablesTest, ContactSheetOfAllShapes)
{
    ZeSignalShapeTables::Build();
    constexpr int32_t cellW = 160, cellH = 80, columns = 8;
    // The extra one is the hard square, placed between the morph and the step shapes.
    const int32_t count = ZeSignalShapeTables::kMorphCount + 1 + ZeSignalShapeTables::kStepCount;
    // Division rounded up, so a partly filled last row gets its space: 17 shapes would need (17 +
    // 7) / 8 = 3 rows.
    const int32_t rows = (count + columns - 1) / columns;
    ZeBitmap sheet(cellW * columns, cellH * rows);
    ZeDrawerToZeBitmap drawer(&sheet);
    drawer.FillRectangle(ZeRect::FromSize(cellW * columns, cellH * rows), ZeColor::FromRGBA(255, 255, 255, 255),
                         BlendMode::Copy);
    for (int32_t n = 0; n < count; ++n)
    {
        // The comparison includes kMorphCount itself because the hard square has the length and
        // range of a morph table. This flag picks the length below, and the longer one would read
        // past the end of a step table.
        const bool morph = n <= ZeSignalShapeTables::kMorphCount;
        const float* table = n < ZeSignalShapeTables::kMorphCount ? ZeSignalShapeTables::GetMorphTable(n)
                             : n == ZeSignalShapeTables::kMorphCount
                                 ? ZeSignalShapeTables::GetHardSquare()
                                 : ZeSignalShapeTables::GetStepTable(n - ZeSignalShapeTables::kMorphCount - 1);
        const int32_t length = morph ? ZeSignalShapeTables::kTableLength : ZeSignalShapeTables::kStepLength;
        // Leaves a margin of 4 pixels on each side, so the plot is 152 by 72. Shape 9 stands in
        // column 1 of row 1, with its corner at (164, 84).
        const int32_t x0 = (n % columns) * cellW + 4, y0 = (n / columns) * cellH + 4;
        const int32_t w = cellW - 8, h = cellH - 8;
        const ZePen axis{ZeColor::FromRGBA(200, 200, 200, 255), 1, BlendMode::AlphaBlend};
        // Morph shapes span -1 ... 1, step shapes 0 ... 1 (drawn on the lower half as -1 ... 1 too).
        drawer.Line(ZePoint{x0, y0 + h / 2}, ZePoint{x0 + w, y0 + h / 2}, axis);
        const ZePen pen{morph ? ZeColor::FromRGBA(20, 60, 200, 255) : ZeColor::FromRGBA(200, 60, 20, 255), 1,
                        BlendMode::AlphaBlend};
        // Starts anew for each cell, so that no line joins two shapes.
        ZePointD previous{};
        for (int32_t x = 0; x <= w; ++x)
        {
            // At x = w the product gives length itself, one past the end, hence the limit.
            const double v = table[std::min(length - 1, x * length / w)];
            // Pixel rows grow downwards, so the value is subtracted: 1 lands at y0 + 1, 0 on the
            // axis at y0 + 36 and -1 at y0 + 71.
            const double y = y0 + h / 2.0 - v * (h / 2.0 - 1);
            const ZePointD point{double(x0 + x), y};
            if (x > 0)
                drawer.Line(previous, point, pen);
            previous = point;
        }
    }
    const std::string path = OutputPath("signal-shapes.png");
    sheet.SavePNGFile(ZeString::FromUTF8(path));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(ZeSignalShapeTablesTest, ShapeFunctionsMeetTheirTable)
{
    // All phases are multiples of 1/16, which float holds exactly even after the 3.0 is added
    // below.
    const double phases[9] = {0, 1.0 / 16, 1.0 / 8, 1.0 / 4, 3.0 / 8, 1.0 / 2, 5.0 / 8, 3.0 / 4, 7.0 / 8};
    // One row per shape and one column per phase, rounded to three decimals, which the tolerance
    // of 0.005 allows for. Where a shape jumps, the phase on the edge belongs to the part that
    // follows: row 10 is 1 at phase 0 and -1 at 1/2. Row 11 rises from -1, unlike morph table 13,
    // which falls from 1.
    const double expected[12][9] = {
        {0, 0.383, 0.707, 1, 0.707, 0, -0.707, -1, -0.707},
        {0, 0.619, 0.970, 0.568, -0.167, 0, 0.167, -0.568, -0.970},
        {0, 0.805, 0.966, 0, 0.166, 0, -0.166, 0, -0.966},
        {0, 0.146, 0.5, 1, 0.5, 0, -0.5, -1, -0.5},
        {0, 0.667, 0.922, 1, 0.922, 0, -0.922, -1, -0.922},
        {0, 0.819, 0.974, 0.998, 0.974, 0, -0.974, -0.998, -0.974},
        {0, 0.25, 0.5, 1, 0.5, 0, -0.5, -1, -0.5},
        {0.077, 0.616, 0.843, 1.001, 0.843, -0.077, -0.843, -1.001, -0.843},
        {1, 0.812, 0.625, 0.25, -0.125, -0.5, -0.875, -0.75, -0.375},
        {0, 0.383, 0.707, 1, 0.707, -1, -1, -1, -1},
        {1, 1, 1, 1, 1, -1, -1, -1, -1},
        {-1, -0.875, -0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75},
    };
    for (int32_t shape = 0; shape < 12; ++shape)
    {
        SCOPED_TRACE(shape);
        ZeSignalShapeFunctions f;
        SelectShapeFunctions(shape, f);
        // An assertion that stops the test, since the calls below go through these pointers.
        ASSERT_NE(f.scalarDouble, nullptr);
        float fromDouble[9];
        float fromFloat[9];
        float floatPhases[9];
        for (int32_t i = 0; i < 9; ++i)
            floatPhases[i] = static_cast<float>(phases[i] + 3.0); // whole periods are ignored
        // The block variants write float for both phase types. Only the float block gets the
        // phases shifted by three periods.
        f.vectorDouble(fromDouble, phases, 9);
        f.vectorFloat(fromFloat, floatPhases, 9);
        for (int32_t i = 0; i < 9; ++i)
        {
            EXPECT_NEAR(f.scalarDouble(phases[i]), expected[shape][i], 0.005) << i;
            EXPECT_NEAR(f.scalarFloat(static_cast<float>(phases[i])), expected[shape][i], 0.005) << i;
            EXPECT_NEAR(fromDouble[i], expected[shape][i], 0.005) << i;
            EXPECT_NEAR(fromFloat[i], expected[shape][i], 0.005) << i;
        }
    }
    ZeSignalShapeFunctions none;
    // Index 12 is one past the last shape and must end with no function selected.
    SelectShapeFunctions(12, none);
    EXPECT_EQ(none.vectorFloat, nullptr);
}
