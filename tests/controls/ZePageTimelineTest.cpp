// Tests of the page timeline: dot places, the empty timeline and a painted strip.
#include "controls/ZePageTimeline.h"

#include "ZeControlsTestSupport.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::StyledScope;

TEST(ZePageTimeline, DotsSitInTheMiddleOfEqualParts)
{
    StyledScope scope;
    auto window = scope.MakeWindow("W");
    std::vector<ZeContentPtr> pages = {ZeContentPtr(ZeString("Source"), 25), ZeContentPtr(ZeString("Options"), 25),
                                       ZeContentPtr(ZeString("Finish"), 25)};
    auto* timeline = new ZePageTimeline(window.get(), ZeString("TimeLine"), &pages);
    const ZeRect client{10, 0, 310, 40};
    // Three pages share a width of 300, so each part is 100 wide and its middle 50 further: 10 +
    // 50 = 60, then 160 and 260.
    EXPECT_EQ(timeline->GetDotCentre(client, 0).x, 60);
    EXPECT_EQ(timeline->GetDotCentre(client, 1).x, 160);
    EXPECT_EQ(timeline->GetDotCentre(client, 2).x, 260);
    // The dots sit 8 above the lower edge: 40 - 8 = 32.
    EXPECT_EQ(timeline->GetDotCentre(client, 2).y, 32);
    EXPECT_EQ(timeline->layoutBorder.y, 10);
    EXPECT_FALSE(timeline->flags.tabStop);

    timeline->currentPage = 1;
    timeline->clientRect = ZeRect{0, 0, 300, 40};
    const ZeColor background = ZeColor::FromRGBA(10, 10, 10, 255);
    // The client rectangle includes its last pixel, so 0 to 300 by 0 to 40 needs a bitmap of 301 x
    // 41.
    ZeBitmap bitmap = controlstest::PaintAlone(*timeline, ZeSize{301, 41}, background);
    bitmap.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("pagetimeline.png")));
    // The current page's dot has radius 4, the others 2.
    EXPECT_NE(bitmap.GetPixel(150, 36), background);
    // Both centres lie at y = 32, so row 36 is 4 below them. The current dot at x = 150 just
    // reaches it, while the one at x = 50 ends at 34.
    EXPECT_EQ(bitmap.GetPixel(50, 36), background);
    const ZeSize size = timeline->GetContentMinimalSize(ZeSize{0, 0});
    EXPECT_GT(size.width, 0);
    EXPECT_GT(size.height, 16);

    // Without pages the timeline measures nothing and paints nothing.
    std::vector<ZeContentPtr> none;
    // The timeline gets a valid but empty vector, not a null pointer.
    auto* empty = new ZePageTimeline(window.get(), ZeString("Empty"), &none);
    EXPECT_EQ(empty->GetContentMinimalSize(ZeSize{0, 0}).width, 0);
    EXPECT_EQ(empty->GetContentMinimalSize(ZeSize{0, 0}).height, 0);
}
} // namespace
