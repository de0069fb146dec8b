// Tests of the level bar: orientation, the text button, and the exact pixels of small bars (zones
// clipped to the range, two-colour splits, pixel, two-pixel and four-row blocks).
#include "graphs/meters/ZeLevelBar.h"

#include "controls/ZeButton.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

const ZeColor kBackground = ZeColor::FromRGBA(20, 40, 60, 255);
const ZeColor kRed = ZeColor::FromRGBA(255, 0, 0, 255);
const ZeColor kBlue = ZeColor::FromRGBA(0, 0, 255, 255);

// The partner colour of a block: the largest channel moves 32 towards the middle, the others keep
// their ratio (written out here for the colours the cases use).
ZeColor Shade(ZeColor c)
{
    // With kRed, m is 255 and s is 223, giving (223, 0, 0). A dark colour moves the other way: a
    // largest channel of 60 becomes 92.
    const int m = std::max({c.r, c.g, c.b});
    const int s = m < 128 ? std::min(255, m + 32) : m - 32;
    // Black has no ratio to keep and would divide by zero below, so it becomes the grey (32, 32,
    // 32).
    if (m == 0)
        return ZeColor::FromRGBA(static_cast<uint8_t>(s), static_cast<uint8_t>(s), static_cast<uint8_t>(s), c.a);
    return ZeColor::FromRGBA(static_cast<uint8_t>(c.r * s / m), static_cast<uint8_t>(c.g * s / m),
                             static_cast<uint8_t>(c.b * s / m), c.a);
}

// The window is created first because the bar takes it as its parent; bar is a plain pointer that
// this struct never deletes.
struct BarWindow
{
    std::unique_ptr<ZeControl> window;
    ZeLevelBar* bar = nullptr;

    explicit BarWindow(StyledScope& scope, bool withButton = false)
        : window(scope.MakeWindow("Bars"))
    {
        bar = new ZeLevelBar(window.get(), ZeString("Bar"), withButton);
    }
};

// One painted bar. The longer side gives the length of expected, and every pixel across the bar
// must match its character.
struct Case
{
    const char* name;
    int32_t width, height;
    int32_t step;
    bool twoColours;
    // Zone bounds as values on the bar's range, which the cases leave at its default: 0.25 to 0.75
    // on 12 columns covers columns 3 to 8.
    double start, end;
    // One character per column (horizontal) or row from the top (vertical): ' ' untouched, '.' the
    // background band, ',' its shade, 'A' colour A over the band, 'a' A's shade over the band's
    // shade, 'B' colour B over the band, 'X' A then B over the band.
    const char* expected;
};

TEST(ZeLevelBarPaint, SmallBarsPaintExactPixels)
{
    // Declared before the window so that it is destroyed after it.
    StyledScope scope;
    BarWindow w(scope);
    ZeLevelBar& bar = *w.bar;
    ZeLevelBar::SolidZone solid;
    // The number pairs the colour with a style colour. The expectation below takes red, green and
    // blue from kRed but alpha from style colour 2, so the two numbers must stay in step; the same
    // holds for 3 and kBlue.
    solid.colorA = {2, kRed};
    ZeLevelBar::TwoColourZone two;
    two.colorA = {2, kRed};
    two.colorB = {3, kBlue};

    // Partly covered columns count as painted: 0.2 to 0.8 on 12 columns is 2.4 to 9.6, which gives
    // columns 2 to 9. Column 6, at the split, gets both colours, hence the X.
    const Case cases[] = {
        {"horizontal pixels", 12, 3, 1, false, 0.25, 0.75, "...AAAAAA..."},
        {"below the minimum paints nothing", 12, 3, 1, false, -0.5, -0.1, "............"},
        {"above the maximum paints nothing", 12, 3, 1, false, 1.2, 1.5, "............"},
        {"overlapping the maximum is clipped", 12, 3, 1, false, 0.5, 1.5, "......AAAAAA"},
        {"start equal to end paints nothing", 12, 3, 1, false, 0.4, 0.4, "............"},
        {"two colours below the split: only A", 12, 3, 1, true, 0.2, 0.4, "..AAA......."},
        {"two colours across the split", 12, 3, 1, true, 0.2, 0.8, "..AAAAXBBB.."},
        {"vertical pixels grow upwards", 3, 12, 1, false, 0.0, 0.25, "........AAAA"},
        {"two-pixel columns", 12, 3, 2, false, 0.0, 0.5, "A A A A . . "},
        {"four-row blocks, full", 3, 13, 4, false, 0.0, 1.0, "a aAa aAa aAa"},
        {"four-row blocks reach a row above the top", 3, 13, 4, false, 0.0, 0.5, ", aAa aAa aAa"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cast gives both branches the common type Zone&, so the bounds are written into the
        // chosen zone itself and not into a copy.
        ZeLevelBar::Zone& zone = c.twoColours ? static_cast<ZeLevelBar::Zone&>(two) : solid;
        zone.boundStart = ZeValueRef<double>(c.start);
        zone.boundEnd = ZeValueRef<double>(c.end);
        // Without this the zone of the previous case would be painted as well.
        bar.zones.Clear();
        bar.zones.Add(&zone);
        bar.step = c.step;
        ZeBitmap shot = controlstest::PaintAlone(bar, ZeSize{c.width, c.height}, kBackground);

        // The expected colours, composed with the same drawer on one pixel.
        ZeStyledControlDrawer probe(&bar, bar.GetPaintState());
        // The expected strings hold for zero in these three metrics, so a style with other values
        // stops here instead of showing up as a pixel mismatch.
        ASSERT_EQ(probe.GetStyleMetric(29), 0);
        ASSERT_EQ(probe.GetStyleMetric(30), 0);
        ASSERT_EQ(probe.GetStyleMetric(31), 0);
        // Only single-pixel bars (step 1) have their alpha scaled by 200/256: 255 becomes 200.
        // Larger steps keep the alpha unchanged.
        const auto weigh = [&](ZeColor col)
        {
            if (c.step == 1)
                col.a = static_cast<uint8_t>((col.a + 1) * 200 / 256);
            return col;
        };
        ZeColor band = probe.GetStyleColor(1);
        // An opaque style colour gives 256 / 8 = 32, which weigh then lowers to 33 * 200 / 256 =
        // 25 at step 1.
        band.a = static_cast<uint8_t>((band.a + 1) / 8);
        band = weigh(band);
        ZeColor a = kRed;
        a.a = probe.GetStyleColor(2).a;
        a = weigh(a);
        ZeColor b = kBlue;
        b.a = probe.GetStyleColor(3).a;
        b = weigh(b);
        // Blends the layers in order over the background. Using the bar's own kind of drawer gives
        // the same rounding, so colours can be compared exactly. An empty list returns the plain
        // background, which is what ' ' expects.
        const auto compose = [&](std::vector<ZeColor> layers)
        {
            ZeBitmap pixel(1, 1);
            pixel.Fill(kBackground);
            ZeStyledControlDrawer drawer(&bar, bar.GetPaintState());
            drawer.SetTarget(&pixel);
            for (ZeColor layer : layers)
                drawer.FillRectangle(ZeRect{0, 0, 0, 0}, layer, BlendMode::AlphaBlend);
            return pixel.GetPixel(0, 0);
        };
        // Repeats the automatic orientation rule, as the cases leave the bar's orientation alone.
        const bool vertical = c.height > c.width;
        const int32_t length = vertical ? c.height : c.width;
        // Guards the indexing below against a string shorter than the bar.
        ASSERT_EQ(static_cast<int32_t>(std::string(c.expected).size()), length);
        for (int32_t i = 0; i < length; ++i)
        {
            std::vector<ZeColor> layers;
            switch (c.expected[i])
            {
            case '.': layers = {band}; break;
            case ',': layers = {Shade(band)}; break;
            case 'A': layers = {band, a}; break;
            case 'a': layers = {Shade(band), Shade(a)}; break;
            case 'B': layers = {band, b}; break;
            case 'X': layers = {band, a, b}; break;
            default: break;
            }
            const auto want = compose(layers);
            const int32_t across = vertical ? c.width : c.height;
            for (int32_t j = 0; j < across; ++j)
            {
                const int32_t x = vertical ? j : i;
                const int32_t y = vertical ? i : j;
                // ASSERT leaves the whole test, so the first wrong pixel also skips the remaining
                // cases.
                ASSERT_EQ(shot.GetPixel(x, y), want) << "at " << x << "," << y << " ('" << c.expected[i] << "')";
            }
        }
    }
}

// Orientation 0 follows the longer side, 1 forces horizontal and 2 forces vertical, whatever the
// size.
TEST(ZeLevelBarLayout, OrientationFollowsTheSizeUnlessSet)
{
    StyledScope scope;
    BarWindow w(scope);
    ZeLevelBar& bar = *w.bar;
    struct Orientation
    {
        const char* name;
        int32_t width, height, orientation;
        bool horizontal;
    } cases[] = {
        {"wide automatic", 100, 20, 0, true},
        {"tall automatic", 20, 100, 0, false},
        {"tall forced horizontal", 20, 100, 1, true},
        {"wide forced vertical", 100, 20, 2, false},
    };
    for (const Orientation& c : cases)
    {
        SCOPED_TRACE(c.name);
        bar.size = ZeSize{c.width, c.height};
        bar.orientation = c.orientation;
        EXPECT_EQ(bar.IsHorizontal(), c.horizontal);
    }
    // The last case is still in force here: 100 by 20, forced vertical.
    EXPECT_EQ(bar.GetContentMinimalSize(ZeSize{}), (ZeSize{10, 10}));
    EXPECT_EQ(bar.GetResizeFlags(), 3);
    EXPECT_EQ(bar.GetTextWidth(), 0);
    // This bar was made without a button; nothing is checked afterwards, the call only has to
    // return.
    bar.SetText(ZeString("ignored"));
}

// A click on the inner button must reach handlers of the bar's own clickEvent, with the bar as
// sender.
TEST(ZeLevelBarLayout, TextButtonShowsTextAndForwardsClicks)
{
    StyledScope scope;
    BarWindow w(scope, true);
    ZeLevelBar& bar = *w.bar;
    ASSERT_NE(bar.textButton, nullptr);
    EXPECT_EQ(bar.textButton->id.ToUTF8(), "text");
    EXPECT_EQ(bar.GetTextWidth(), 40);
    int clicks = 0;
    ZeControl* sender = nullptr;
    bar.clickEvent.AddHandler(w.window.get(),
                              [&clicks, &sender](ZeControlEventArgs& args)
                              {
                                  ++clicks;
                                  sender = args.control;
                              });
    ZeControlEventArgs args;
    // Starts with the button as sender, so the check against &bar below proves that the bar
    // replaces it on the way.
    args.control = bar.textButton;
    bar.textButton->clickEvent.ExecuteImmediately(args);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, &bar);
    bar.SetTextNoRepaint(ZeString("-6.0"));
    // Checks only that the button has some content, not that it reads "-6.0".
    ASSERT_NE(bar.textButton->GetContentHandle()->Get(), nullptr);
}
} // namespace
