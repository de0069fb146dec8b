// Tests of the template image control: its size from the images, and the alphas of its enabled and
// disabled looks.
#include "templates/ZeTemplateImage.h"

#include "ZeTemplateTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using templatetest::PixelAt;
using templatetest::TemplateScope;

TEST(ZeTemplateImage, SizesAndAlphasOfEnabledAndDisabledLooks)
{
    // The scope is declared first, so it is destroyed last, after the images built on its window
    // and the elements parsed here.
    TemplateScope scope;
    ZeBitmap white = templatetest::Solid(40, 20, ZeColor::FromRGBA(255, 255, 255, 255));
    scope.AddToMap("white", white);
    ZeBitmap grey = templatetest::Solid(40, 20, ZeColor::FromRGBA(100, 100, 100, 255));
    scope.AddToMap("grey", grey);
    ZeXMLElement gui;
    // The gui's disabledalpha of 60 serves the images that give none of their own; the third image
    // overrides it with 128.
    controlstest::Parse(gui, "<gui disabledalpha=\"60\">"
                             "<image image=\"white\" alpha=\"200\"/>"
                             "<image image=\"white\" imagedisabled=\"grey\" alpha=\"200\"/>"
                             "<image image=\"white\" disabledalpha=\"128\"/>"
                             "<image/></gui>");
    ZeArray<ZeXMLElement*> items;
    gui.GetSubItems(ZeString("image"), items);
    struct Case
    {
        // An index into items, which follow document order; item 3, without an image, is kept for
        // the last check.
        int32_t item;
        bool enabled;
        // Expected red over black. Item 0 disabled: (201 x 60) >> 8 = 47. Item 1 has its own
        // disabled image of grey 100, so 60 plays no part and alpha 200 leaves about 79. Item 2
        // disabled: (256 x 128) >> 8 = 128.
        int32_t red;
    };
    // Alphas: ((alpha + 1) x state) >> 8 over black.
    for (const Case& c : {Case{0, true, 200}, Case{0, false, 47}, Case{1, false, 79}, Case{2, false, 128}})
    {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.enabled);
        ZeTemplateImage image(scope.window.get(), ZeString("i"));
        EXPECT_EQ(image.controlType, 7);
        EXPECT_FALSE(image.flags.tabStop);
        image.LoadTemplate(*items[c.item], &scope.map);
        EXPECT_EQ(image.size, (ZeSize{40, 20}));
        image.flags.enabled = c.enabled;
        EXPECT_NEAR(PixelAt(templatetest::Paint(image), 20, 10).r, c.red, 1);
    }
    // An item without an image still loads, gets size 0 x 0, and its paint call returns false with
    // nothing to draw.
    ZeTemplateImage empty(scope.window.get(), ZeString("e"));
    empty.LoadTemplate(*items[3], &scope.map);
    EXPECT_EQ(empty.size, (ZeSize{0, 0}));
    ZeStyledControlDrawer drawer(&empty, 0);
    ZeBitmap target(4, 4);
    drawer.SetTarget(&target);
    EXPECT_FALSE(empty.PaintStandardLook(drawer));
}
} // namespace
