// Tests of the tracker look: value geometry, value buttons, selected ranges of trackers and progress bars.
#include "ZeStyleTestSupport.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
constexpr ZeColor kTrackerLookBackground = ZeColor::FromRGBA(0, 0, 255, 255);
constexpr ZeColor kTrack = ZeColor::FromRGBA(50, 50, 50, 255);
constexpr ZeColor kSelector = ZeColor::FromRGBA(250, 150, 0, 255);

class TrackerLookTest : public ::testing::Test
{
protected:
    /// A style whose tracker and progress bar paint grey tracks and orange selectors, with the extra keys.
    ZeVellumar& MakeStyle(const std::string& trackerKeys, const std::string& extra = "")
    {
        const std::string track = "<image><normal><image id=\"track\"/></normal></image>"
                                  "<selector><normal><image id=\"sel\"/></normal></selector>";
        m_style = MakePreparedStyle<ZeVellumar>(m_files.Path(), "",
                                                "<tracker " + trackerKeys + ">" + track + extra +
                                                    "</tracker><progressbar>" + track + "</progressbar>",
                                                {{"track", MakeTGA(4, 4, kTrack)}, {"sel", MakeTGA(4, 4, kSelector)}});
        return *m_style;
    }
    ZeBitmap Paint(ZeControlType type, int32_t width, int32_t height, double first, double second)
    {
        ZeBitmap bitmap(width, height);
        bitmap.Fill(kTrackerLookBackground);
        ZeDrawerToZeBitmap drawer(&bitmap);
        ZeStyleTarget target;
        target.controlType = static_cast<int32_t>(type);
        ZeStandardLookRequest request;
        request.target = &target;
        request.width = width;
        request.height = height;
        request.firstValue = first;
        request.secondValue = second;
        m_style->PaintStandardLook(request, drawer);
        return bitmap;
    }

    StyleWorld m_world;
    ZeTestTempFolder m_files;
    std::unique_ptr<ZeVellumar> m_style;
};

constexpr double kNone = ZeTrackerLook::kNoValue;

/// Which picture covers a pixel ('s' selector, 't' track, '-' neither); the stretch kernel may round a
/// channel by a few steps, so the colours are told apart by their red.
char Part(ZeColor c)
{
    return c == kTrackerLookBackground ? '-' : c.r > 200 ? 's' : c.r < 80 ? 't' : '?';
}

TEST_F(TrackerLookTest, BorderSizeSetsTheValueRange)
{
    ZeVellumar& style = MakeStyle("bordersize=\"4\"");
    const ZeTrackerLook::Geometry g = style.GetLooks().tracker.ComputeGeometry(ZeRect{0, 0, 99, 9}, false, style);
    EXPECT_EQ(g.start, 4);
    EXPECT_EQ(g.end, 95);
    EXPECT_EQ(g.PositionOf(1.0), 94);
    ZeStandardLookRequest request;
    request.width = 100;
    request.height = 10;
    EXPECT_LT(style.GetTrackerValueAt(request, 0), 0.0);
    // The pointer mapping is the painter's inverse: the pixel of the value 1 answers 1, and every
    // pixel of the track maps back onto itself.
    EXPECT_DOUBLE_EQ(style.GetTrackerValueAt(request, 94), 1.0);
    for (int32_t x = g.start; x < g.end; ++x)
        EXPECT_EQ(g.PositionOf(style.GetTrackerValueAt(request, x)), x) << x;
}

// A track whose value range has no length (narrower than its borders) answers 0 instead of dividing by zero.
TEST_F(TrackerLookTest, ValueAtOnATrackWithoutRange)
{
    ZeVellumar& style = MakeStyle("");
    ZeStandardLookRequest request;
    request.width = 1;
    request.height = 10;
    EXPECT_EQ(style.GetTrackerValueAt(request, 5), 0.0);
}

TEST_F(TrackerLookTest, ValueButtonNeedsRoom)
{
    ZeVellumar& style = MakeStyle("enablevaluebutton=\"1\"", "<valuebutton><normal width=\"80\"/></valuebutton>");
    ZeStyleTarget target;
    target.controlType = static_cast<int32_t>(ZeControlType::Tracker);
    ZeStandardLookRequest request;
    request.target = &target;
    request.showValueButton = true;
    request.height = 20;
    struct Case
    {
        const char* name;
        int32_t width;
        bool button;
    };
    // 80 x 1.3 = 104: a 100-wide tracker has no room, a 110-wide one has.
    const Case cases[] = {{"100 wide", 100, false}, {"110 wide", 110, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        request.width = c.width;
        const ZeRect button = style.GetTrackerValueButtonRect(request, false);
        EXPECT_EQ(!button.IsEmpty(), c.button);
        ZeRect client;
        ZeRect content;
        style.GetClientRects(request, client, content);
        if (c.button)
            EXPECT_EQ(client.x1, c.width - 1 - 80);
        else
            EXPECT_EQ(client.x1, style.GetKindBorder(target.controlType).x); // the default rectangles
    }
}

TEST_F(TrackerLookTest, SelectedRangesOfTrackersAndProgressBars)
{
    MakeStyle("");
    {
        SCOPED_TRACE("horizontal at 0.5: track outside, selector inside");
        const ZeBitmap bitmap = Paint(ZeControlType::Tracker, 100, 10, kNone, 0.5);
        // Selected range: columns 0 to 0 + trunc(98 x 0.5) = 49.
        EXPECT_EQ(Part(bitmap.GetPixel(0, 5)), 's');
        EXPECT_EQ(Part(bitmap.GetPixel(49, 5)), 's');
        EXPECT_EQ(Part(bitmap.GetPixel(50, 5)), 't');
        EXPECT_EQ(Part(bitmap.GetPixel(99, 5)), 't');
    }
    {
        SCOPED_TRACE("vertical at 0: one row at the bottom");
        const ZeBitmap bitmap = Paint(ZeControlType::VTracker, 10, 50, kNone, 0.0);
        EXPECT_EQ(Part(bitmap.GetPixel(5, 49)), 's');
        EXPECT_EQ(Part(bitmap.GetPixel(5, 48)), 't');
    }
    {
        SCOPED_TRACE("progress bar at 0: one column at the start");
        const ZeBitmap bitmap = Paint(ZeControlType::ProgressBar, 100, 10, kNone, 0.0);
        EXPECT_EQ(Part(bitmap.GetPixel(0, 5)), 's');
        EXPECT_EQ(Part(bitmap.GetPixel(1, 5)), 't');
    }
}
} // namespace
