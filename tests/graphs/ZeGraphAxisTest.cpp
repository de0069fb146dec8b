// Tests of the graph axes: grid subdivision, the builders, the axis kinds and the label layout.
#include "graphs/ZeGraphAxis.h"

#include "graphs/ZeGraphEditor.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{
using controlstest::StyledScope;

std::string Label(const ZeGraphAxisLine& line)
{
    return line.label.GetText().ToUTF8();
}

std::string Label(const ZeGraphAxis& axis, int32_t index)
{
    return Label(axis.GetLine(index));
}

// Pins three related rules: how a step splits into three finer sizes, which level a value gets
// from that split, and which step suits a range. The percent axis in the builders test expects the
// same grading.
TEST(ZeGraphAxisGrid, SubdivisionAndLevels)
{
    struct Case
    {
        int32_t step, a, b, c;
    };
    // In each row a divides the step, b divides a and c divides b, so the lines of a coarser size
    // coincide with lines of the finer ones. Step 180 splits into 60, 10 and 2. Prime steps show
    // two outcomes: 7 falls to 1 at once, while 11 keeps itself as all three sizes.
    const Case cases[] = {{180, 60, 10, 2}, {7, 1, 1, 1},   {40, 8, 1, 1},  {11, 11, 11, 11}, {120, 24, 4, 1},
                          {30, 6, 1, 1},    {24, 4, 1, 1},  {36, 6, 1, 1},  {10, 2, 1, 1},    {12, 2, 1, 1},
                          {25, 5, 1, 1},    {50, 10, 2, 1}, {60, 20, 5, 1}, {100, 20, 5, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        int32_t a = 0, b = 0, f = 0;
        ZeGraphAxis::GetSubdivisions(c.step, a, b, f);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(f, c.c);
    }
    EXPECT_EQ(ZeGraphAxis::GetGridLevel(40, 20), 0);
    EXPECT_EQ(ZeGraphAxis::GetGridLevel(-45, 20), 1) << "negative values grade like positive ones";
    EXPECT_EQ(ZeGraphAxis::GetGridLevel(3, 20), 2);
    // 3 is no multiple of 180, 60 or 10, which leaves level 3. In the next check 70 is a multiple
    // of 10 but not of 60, so it gets level 2.
    EXPECT_EQ(ZeGraphAxis::GetGridLevel(3, 180), 3);
    EXPECT_EQ(ZeGraphAxis::GetGridLevel(70, 180), 2);
    EXPECT_DOUBLE_EQ(ZeGraphAxis::GetNiceStep(0, 1, 10), 0.1);
    // The third argument is not an exact line count: 0 to 1 yields ten steps of 0.1, but 0 to
    // 10000 yields a hundred steps of 100.
    EXPECT_DOUBLE_EQ(ZeGraphAxis::GetNiceStep(0, 10000, 10), 100);
}

TEST(ZeGraphAxisBuilders, IntegerPercentFrequencyAndDecibels)
{
    // The first line lies on a multiple of the step, not on the range's start: -7 moves up to -5,
    // and one line per integer from -5 to 20 makes 26.
    ZeGraphAxis db(-7, 20, 5, ZeString("dB"));
    ASSERT_EQ(db.GetLineCount(), 26);
    EXPECT_EQ(Label(db, 0), "-5 dB");
    EXPECT_EQ(Label(db, 25), "20 dB");
    EXPECT_EQ(db.GetLine(0).level, 0);
    EXPECT_EQ(db.GetLine(1).level, 1) << "below 10 every integer is a step-1 line";
    // Positions are fractions of the requested range, not of the span between first and last line:
    // (-5 - -7) / (20 - -7) = 2 / 27.
    EXPECT_NEAR(db.GetLine(0).position, 2.0 / 27, 1e-12);

    ZeGraphAxis empty(3, 3, 1, ZeString());
    EXPECT_EQ(empty.GetLineCount(), 0) << "a degenerate range leaves the axis empty";

    auto percent = ZeGraphAxis::ZeGraphAxis_Percent(0, 100, 20);
    ASSERT_EQ(percent->GetLineCount(), 101);
    EXPECT_EQ(Label(*percent, 0), "0%");
    EXPECT_EQ(Label(*percent, 100), "100%");
    for (int32_t v = 0; v <= 100; ++v)
    {
        SCOPED_TRACE(v);
        // A step of 20 splits into 5 and then 1, so 40 has level 0, 45 level 1 and 43 level 2. The
        // line index equals the percentage because the axis has one line per percent from 0.
        const uint8_t expected = v % 20 == 0 ? 0 : v % 5 == 0 ? 1 : 2;
        EXPECT_EQ(percent->GetLine(v).level, expected);
    }

    auto wide = ZeGraphAxis::ZeGraphAxis_Frequency(20, 20000);
    EXPECT_EQ(Label(*wide, 0), "20");
    EXPECT_EQ(Label(*wide, wide->GetLineCount() - 1), "20k");
    EXPECT_NEAR(wide->GetLine(wide->GetLineCount() - 1).position, 1, 1e-12);
    // The limits 25 and 1000 get labelled lines at both ends, so a range need not start at a power
    // of ten.
    auto narrow = ZeGraphAxis::ZeGraphAxis_Frequency(25, 1000);
    EXPECT_EQ(Label(*narrow, 0), "25");
    EXPECT_EQ(Label(*narrow, narrow->GetLineCount() - 1), "1k");

    auto bipolar = ZeGraphAxis::ZeGraphAxis_DecibelBipolar(0);
    for (int32_t i = 1; i < bipolar->GetLineCount(); ++i)
        EXPECT_LE(bipolar->GetLine(i - 1).position, bipolar->GetLine(i).position) << "sorted at " << i;

    auto notes = ZeGraphAxis::ZeGraphAxis_Notes();
    EXPECT_EQ(notes->GetLineCount(), 128);
    // Fixes the octave numbering: note 60 is C4, that is 60 / 12 - 1 = 4. Shifting the names by an
    // octave would fail here.
    EXPECT_EQ(Label(*notes, 60), "C4");

    auto beats = ZeGraphAxis::ZeGraphAxis_Beats();
    // Four bars of four beats give 16 lines, plus one that closes the last bar. A bar's first beat
    // shows just the bar number, so index 4 reads "2", and the closing line has an empty label.
    ASSERT_EQ(beats->GetLineCount(), 17);
    EXPECT_EQ(Label(*beats, 1), "1.2");
    EXPECT_EQ(Label(*beats, 4), "2");
    EXPECT_EQ(Label(*beats, 16), "");

    ZeGraphAxis time;
    time.SetTimeLines(0, 2, 1, 1.7e308);
    EXPECT_EQ(Label(time, 0), "0 s");
    EXPECT_EQ(Label(time, time.GetLineCount() - 1), "2 s");
    // The axis still holds the lines from 0 to 2 s here, so a count of 0 also shows that the
    // builder drops earlier lines before it finds the range empty.
    time.SetTimeLines(1, 1, 1, 1.7e308);
    EXPECT_EQ(time.GetLineCount(), 0);
}

// Ranges and lengths from files (an envelope's limits as percent lines, a sample of a million frames
// at one frame a second as time lines) asked for billions of lines: past kMaxLines the builders leave
// out the finer subdivisions, and then stop.
TEST(ZeGraphAxisBuilders, HugeRangesBuildAtMostTheLargestLineCount)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::function<void(ZeGraphAxis&)> build;
        int32_t count;  // -1: the largest count
        uint8_t finest; // the finest level left (3: any)
    };
    // The limits differ in kind: INT32_MIN to INT32_MAX is wider than an int32_t can hold, and
    // infinity makes any count computed from the range infinite. For 600 seconds the 20 ms lines
    // number 600 / 0.02 + 1 = 30001 and must survive, while a million seconds already has ten
    // million steps of 100 ms, so nothing finer than level 0 may remain.
    const Case cases[] = {
        {"percent of the whole int range", [](ZeGraphAxis& a) { a.AddPercentLines(INT32_MIN, INT32_MAX, 20); }, -1, 3},
        {"integers of the whole int range", [](ZeGraphAxis& a) { a.Build(-3e9, 3e9, 20, ZeString("dB")); }, -1, 0},
        {"a million seconds in 100 ms steps", [](ZeGraphAxis& a) { a.SetTimeLines(0, 1e6, 0.1, 1.7e308); }, -1, 0},
        {"600 seconds in 100 ms steps: the 20 ms lines stay",
         [](ZeGraphAxis& a) { a.SetTimeLines(0, 600, 0.1, 1.7e308); }, 30001, 1},
        {"an endless time in odd steps", [](ZeGraphAxis& a) { a.SetTimeLines(0, 1e300, 0.0001234, 1.7e308); }, -1, 3},
        {"decimals of an endless range", [inf](ZeGraphAxis& a) { a.SetDecimalLines(0, inf, 10, 10); }, -1, 3},
        {"percent lines of 0 to 100 as before", [](ZeGraphAxis& a) { a.AddPercentLines(0, 100, 20); }, 101, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeGraphAxis axis;
        c.build(axis);
        if (c.count < 0)
        {
            // The lower bound keeps a builder from passing by giving up early with an empty or
            // nearly empty axis; the exact count reached is left open.
            EXPECT_GT(axis.GetLineCount(), ZeGraphAxis::kMaxLines / 100);
            EXPECT_LE(axis.GetLineCount(), ZeGraphAxis::kMaxLines);
        }
        else
        {
            EXPECT_EQ(axis.GetLineCount(), c.count);
        }
        // Stays 0 for an axis without lines, so the level check proves nothing on its own and
        // relies on the count checks before it.
        uint8_t finest = 0;
        for (int32_t i = 0; i < axis.GetLineCount(); ++i)
            finest = std::max<uint8_t>(finest, axis.GetLine(i).level);
        EXPECT_LE(finest, c.finest);
    }
}

TEST(ZeGraphAxisKinds, ValueTextsOfEachKind)
{
    struct Case
    {
        int32_t kind;
        double value;
        const char* expected;
    };
    // The unit of the input depends on the kind. Kind 1 takes a fraction, so 0.5 reads 50.0%, and
    // for kind 3 the value 1 reads 0.00 dB, as a linear gain does. Kind 4 takes decibels as they
    // are and adds a plus sign, but 1e-12 rounds to zero and must show neither sign nor stray
    // digits.
    const Case cases[] = {
        {4, 3.5, "+3.50 dB"},  {5, -12.25, "-12.25 dB"}, {6, 0, "0.00 dB"}, {4, 1e-12, "0.00 dB"},
        {7, -6.5, "-6.50 LU"}, {9, 3, "3.00 LU"},        {1, 0.5, "50.0%"}, {3, 1, "0.00 dB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.value));
        ZeString text;
        // The second argument is null, so these formatters have to work from the value alone.
        ZeTimeGraphAxis::GetKindFormatter(c.kind)(text, nullptr, c.value);
        EXPECT_EQ(text.ToUTF8(), c.expected);
    }
}

TEST(ZeGraphAxisKinds, StoreApplyAndLayoutOfKindNone)
{
    ZeTimeGraphAxis kinds;
    ZeXMLElement element(ZeString("e"));
    ZeStoreContext load;
    load.element = &element;
    // Any kind other than 0 serves here: starting from 0, a kept value and a reset one would look
    // the same.
    kinds.kind = 5;
    kinds.Store(load, ZeString("Axis"));
    EXPECT_EQ(kinds.kind, 5) << "a missing attribute keeps the kind";
    // The attribute holds the kind's name, not its number, so renaming a kind would make stored
    // states unreadable. A name that is not found gives 0, unlike a missing attribute, which
    // changes nothing.
    element.SetAttribute(ZeHashedString(ZeString("Axis")), ZeVariant(ZeString("EBU +18")));
    kinds.Store(load, ZeString("Axis"));
    EXPECT_EQ(kinds.kind, 8);
    element.SetAttribute(ZeHashedString(ZeString("Axis")), ZeVariant(ZeString("no such kind")));
    kinds.Store(load, ZeString("Axis"));
    EXPECT_EQ(kinds.kind, 0);
    kinds.kind = 2;
    ZeStoreContext save;
    save.flags = ZeStoreContext::kSaving;
    save.element = &element;
    kinds.Store(save, ZeString("Axis"));
    EXPECT_EQ(element.GetAttributeString(ZeHashedString(ZeString("Axis")), ZeString()).ToUTF8(), "-100% to 100%");
    ASSERT_NE(kinds.GetAxis(), nullptr);
    EXPECT_EQ(kinds.GetAxis()->GetLineCount(), 201);
    // An axis was just built for kind 2. GetAxis has to follow the current kind and return null,
    // not hand out the axis from before.
    kinds.kind = 0;
    EXPECT_EQ(kinds.GetAxis(), nullptr);
}

// A styled drawer for measuring labels.
struct LayoutFixture
{
    // The order of these members matters: the window is made by the scope, and the drawer is built
    // on the window and draws into the bitmap. Members are destroyed in reverse, so the drawer
    // goes before what it uses.
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeBitmap bitmap{600, 100};
    ZeStyledControlDrawer drawer{window.get(), 1};

    LayoutFixture() { drawer.SetTarget(&bitmap); }
};

TEST(ZeGraphAxisLayout, LevelsAppearAsTheViewZoomsIn)
{
    LayoutFixture f;
    auto axis = ZeGraphAxis::ZeGraphAxis_Percent(0, 100, 20);
    const ZeRect strip{0, 80, 599, 99};
    ZeGraphAxisStyle style;

    ZeGraphAxisLayout whole;
    EXPECT_TRUE(axis->LayoutLabels(f.drawer, strip, 1, whole, style, 0, 1, 3));
    for (ZeGraphAxisLine* label : whole.labels)
        EXPECT_EQ(label->level, 0) << Label(*label);
    EXPECT_EQ(whole.labels.Count(), 6);
    EXPECT_EQ(Label(*whole.labels[0]), "0%");
    EXPECT_EQ(Label(*whole.labels[5]), "100%");
    // Multiples of 5 from 0 to 100 make 21 lines; the 6 multiples of 20 carry labels, which leaves
    // 15. The single-percent lines, about 6 pixels apart, are left out altogether.
    EXPECT_EQ(whole.plainLines.Count(), 15) << "the level-1 lines are plain lines";
    for (int32_t i = 1; i < whole.labels.Count(); ++i)
        EXPECT_LT(whole.labels[i - 1]->pixel, whole.labels[i]->pixel);
    EXPECT_EQ(whole.labels[0]->labelRect.y1, 80);
    EXPECT_EQ(whole.labels[0]->labelRect.y2, 99);

    ZeGraphAxisLayout zoomed;
    // A fifth of the axis now fills the strip, so the 5% lines move from about 30 to about 150
    // pixels apart and have room for labels.
    const bool worth = axis->LayoutLabels(f.drawer, strip, 1, zoomed, style, 0.4, 0.6, 3);
    int32_t deeper = 0;
    for (ZeGraphAxisLine* label : zoomed.labels)
        deeper += label->level > 0 ? 1 : 0;
    EXPECT_GT(deeper, 0) << "finer levels get labels when zoomed in";
    EXPECT_TRUE(worth);
    for (const ZePointD& plain : zoomed.plainLines)
    {
        // A plain line's y holds its position on the axis from 0 to 1, not a pixel, so it compares
        // directly with the view's limits. The small tolerance absorbs rounding at the edges.
        EXPECT_GE(plain.y, 0.4 - 1e-9);
        EXPECT_LT(plain.y, 0.6 + 1e-9);
    }
}

TEST(ZeGraphAxisLayout, CrowdedLabelsBecomePlainLinesAndVerticalFlips)
{
    LayoutFixture f;
    auto axis = ZeGraphAxis::ZeGraphAxis_Percent(0, 100, 20);
    ZeGraphAxisStyle style;
    ZeGraphAxisLayout narrow;
    axis->LayoutLabels(f.drawer, ZeRect{0, 0, 59, 19}, 1, narrow, style, 0, 1, 3);
    EXPECT_EQ(narrow.labels.Count(), 2) << "only the first and last fit";
    // The lines at 20, 40, 60 and 80% lose their labels but are still drawn, so these 4 join the
    // 15 lines of level 1.
    EXPECT_EQ(narrow.plainLines.Count(), 4 + 15);

    ZeGraphAxisLayout vertical;
    axis->LayoutLabels(f.drawer, ZeRect{0, 10, 40, 209}, 2, vertical, style, 0, 1, 3);
    ASSERT_GE(vertical.labels.Count(), 2);
    const ZeGraphAxisLine* zero = nullptr;
    for (ZeGraphAxisLine* label : vertical.labels)
        if (Label(*label) == "0%")
            zero = label;
    ASSERT_NE(zero, nullptr);
    EXPECT_DOUBLE_EQ(zero->pixel, 209) << "position 0 sits at the strip's bottom edge";

    ZeGraphAxis none;
    ZeGraphAxisLayout nothing;
    EXPECT_FALSE(none.LayoutLabels(f.drawer, ZeRect{0, 0, 99, 9}, 1, nothing, style, 0, 1, -1));
}
} // namespace

namespace
{
TEST(ZeGraphAxisControlPaint, MirroredTicksStandAlongTheTopEdge)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("A");
    auto axis = ZeGraphAxis::ZeGraphAxis_Percent(0, 100, 20);
    auto* control = new ZeGraphAxisControl(window.get(), ZeString("axis"), axis.get());
    control->axisStyle.showLabels = false;
    const ZeColor background = ZeColor::FromRGBA(0, 0, 0, 255);
    for (bool mirror : {false, true})
    {
        SCOPED_TRACE(mirror);
        control->axisStyle.mirror = mirror;
        // At 101 pixels wide, position 0 falls on column 0 and position 1 on column 100, so each
        // percent has its own column and the 20% tick is expected at x = 20. With labels hidden,
        // no text can colour the pixels tested.
        ZeBitmap bitmap = controlstest::PaintAlone(*control, ZeSize{101, 20}, background);
        const int32_t tickRow = mirror ? 0 : 19;
        const int32_t otherRow = mirror ? 19 : 0;
        EXPECT_NE(bitmap.GetPixel(20, tickRow), background) << "a tick at the 20% line";
        EXPECT_EQ(bitmap.GetPixel(20, otherRow), background);
        EXPECT_EQ(bitmap.GetPixel(21, tickRow), background);
    }
}
} // namespace

namespace
{
TEST(ZeGraphAxisGrid, ALineSharesItsLabelUntilItIsDeleted)
{
    const ZeContentPtr label(ZeString("1 kHz"), 0);
    ASSERT_EQ(label.GetReferenceCount(), 1);
    // Created with new so that the test decides when the line ends and can read the count on both
    // sides of the delete.
    auto* line = new ZeGraphAxisLine(0.25, label, 2);
    EXPECT_EQ(label.GetReferenceCount(), 2);
    EXPECT_EQ(line->label.GetReferenceCount(), 2) << "the same content, not a copy";
    EXPECT_DOUBLE_EQ(line->position, 0.25);
    EXPECT_EQ(line->level, 2);
    EXPECT_DOUBLE_EQ(line->pixel, 0.0);
    EXPECT_EQ(line->labelExtent, 0);
    EXPECT_GT(line->labelRect.x1, line->labelRect.x2) << "no label span before the layout";
    delete line;
    EXPECT_EQ(label.GetReferenceCount(), 1);
}
} // namespace
