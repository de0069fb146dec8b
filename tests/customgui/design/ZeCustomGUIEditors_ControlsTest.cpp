// The Button, Selector and Menu items' rendered strips for every size variant, and the editors of
// the Knob, Button, Selector, Units and Menu items.
#include "controls/lists/ZeListModel.h"
#include "customgui/design/ZeCustomGUIButtonItem.h"
#include "customgui/design/ZeCustomGUIFont.h"
#include "customgui/design/ZeCustomGUIUnitsItem.h"
#include "customgui/items/ZeCustomGUI.h"
#include "tests/customgui/design/ZeCustomGUIItemTestSupport.h"
#include "tests/templates/ZeTemplateTestSupport.h"

#include <gtest/gtest.h>

namespace cguicontrols
{
namespace
{
constexpr ZeColor kRed = ZeColor::FromRGBA(230, 40, 40, 255);
constexpr ZeColor kGreen = ZeColor::FromRGBA(40, 200, 60, 255);
constexpr ZeColor kBlue = ZeColor::FromRGBA(40, 80, 230, 255);

ZeColor Pixel(const ZeBitmap& bitmap, int32_t x, int32_t y)
{
    return ZeColor::FromUInt32(bitmap.GetRow(y)[x]);
}

// Within 5 per channel: stretched blits round their alpha a little below 255.
void ExpectNear(ZeColor actual, ZeColor expected, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, 5) << what;
    EXPECT_NEAR(actual.g, expected.g, 5) << what;
    EXPECT_NEAR(actual.b, expected.b, 5) << what;
    EXPECT_NEAR(actual.a, expected.a, 5) << what;
}

template <class T> T& Add(ZeCustomGUI& project, int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto item = std::make_unique<T>();
    item->x = x;
    item->y = y;
    item->width = width;
    item->height = height;
    item->showShadow = false;
    return static_cast<T&>(*project.AddItem(std::move(item)));
}

template <class T> void AddValueImage(T& item, const ZeBitmap& image, const char* name)
{
    item.valueImages.Add(new ZeBitmap(image));
    item.valueImageNames.Add(new ZeListBoxItem(ZeString::FromLatin1(name)));
}

// A project of two size variants (1 and 0.5) on a plain background.
struct Project
{
    cguitest::DataScope data;
    ZeCustomGUI project;
    Project()
    {
        project.settings.subSizeCount = 2;
        project.background = templatetest::Solid(200, 100, ZeColor::FromRGBA(20, 20, 20, 255));
    }
};
} // namespace

// A Selector of three value images in custom mode: every frame shows all three segments, the
// selected one at full opacity and the others at the non-selected alpha, at full and half size.
TEST(ZeCustomGUIControlImagesTest, SelectorOfThreeValueImages)
{
    Project p;
    auto& selector = Add<ZeCustomGUISelectorItem>(p.project, 10, 10, 120, 40);
    selector.custom = 1;
    selector.spacing = 6;
    selector.images[0] = templatetest::Solid(8, 8, ZeColor::FromRGBA(70, 70, 70, 255));
    selector.images[1] = templatetest::Solid(8, 8, ZeColor::FromRGBA(230, 230, 230, 255));
    selector.corner = 2;
    selector.enableValueImages = true;
    selector.nonSelectedAlpha = 0.25;
    AddValueImage(selector, templatetest::Solid(16, 16, kRed), "Red");
    AddValueImage(selector, templatetest::Ring(16, kGreen), "Green");
    // Larger than its segment: shrunk to fit, keeping its proportions.
    AddValueImage(selector, templatetest::Solid(60, 20, kBlue), "Blue");

    struct Case
    {
        int32_t sizeIndex;
        int32_t w, h;
        const char* picture;
    };
    for (const Case c : {Case{1, 120, 40, "selector-values-size1.png"}, Case{2, 60, 20, "selector-values-size2.png"}})
    {
        SCOPED_TRACE(c.sizeIndex);
        p.project.RenderBackground(c.sizeIndex);
        EXPECT_FALSE(selector.live);
        EXPECT_EQ(selector.frameCount, 3);
        ASSERT_EQ(selector.strip.GetWidth(), c.w);
        ASSERT_EQ(selector.strip.GetHeight(), 3 * c.h);
        // Segment j runs from L j / 3 to L (j + 1) / 3 - spacing - 1 with L = w + spacing.
        const int32_t gap = c.sizeIndex == 1 ? 6 : 3;
        const int32_t length = c.w + gap;
        for (int32_t frame = 0; frame < 3; ++frame)
        {
            const int32_t cy = frame * c.h + c.h / 2;
            const int32_t red = (length * 1 / 3 - gap - 1) / 2;
            const ZeColor selectedRed = Pixel(selector.strip, red, cy);
            // Selected: over the light "on" look at full opacity; else over the dark one at alpha 64.
            EXPECT_NEAR(selectedRed.r, frame == 0 ? kRed.r : (kRed.r * 64 + 191 * 70) >> 8, 5) << frame;
            // Between the segments the strip stays transparent.
            EXPECT_EQ(Pixel(selector.strip, length / 3 - 2, cy).a, 0) << frame;
        }
        // The blue image (60 x 20, three times as wide as high) keeps its proportions in its segment.
        const int32_t from = length * 2 / 3;
        const int32_t to = c.w - 1;
        const int32_t mid = (from + to) / 2;
        EXPECT_NEAR(Pixel(selector.strip, mid, 2 * c.h + c.h / 2).b, kBlue.b, 5);
        int32_t blueRows = 0;
        for (int32_t y = 2 * c.h; y < 3 * c.h; ++y)
        {
            const ZeColor c2 = Pixel(selector.strip, mid, y);
            blueRows += c2.a > 0 && c2.r < 100 ? 1 : 0;
        }
        const int32_t segmentWidth = to - from + 1;
        EXPECT_EQ(blueRows, segmentWidth / 3);
        cguitest::ExpectStoredPicture(selector.strip, c.picture);
    }
}

// A Selector without a target, entries or value images has the two states "1" and "2".
TEST(ZeCustomGUIControlImagesTest, SelectorWithoutEntriesHasTwoStates)
{
    ZeCustomGUISelectorItem selector;
    const ZeArray<ZeString> texts = selector.GetStateTexts();
    ASSERT_EQ(texts.Count(), 2);
    EXPECT_EQ(texts[0], ZeString("1"));
    EXPECT_EQ(texts[1], ZeString("2"));
    selector.enableValueImages = true;
    EXPECT_EQ(selector.GetStateTexts().Count(), 1);
    EXPECT_TRUE(selector.GetStateTexts()[0].IsEmpty());
}

// A Menu with arrows and its own face: one frame without value images, one per image with them,
// the arrows at both ends, at full and half size.
TEST(ZeCustomGUIControlImagesTest, MenuWithArrows)
{
    Project p;
    auto& menu = Add<ZeCustomGUIMenuItem>(p.project, 10, 50, 120, 40);
    menu.custom = 1;
    menu.image = templatetest::Solid(12, 12, ZeColor::FromRGBA(90, 90, 110, 255));
    menu.cornerX = 3;
    menu.cornerY = 3;
    menu.showArrows = true;
    menu.arrowSize = 0.5;
    menu.arrowWidening = 1.0;
    menu.arrowColor = ZeColor::FromRGBA(255, 255, 255, 255);
    menu.arrowFillColor = ZeColor::FromRGBA(250, 200, 40, 255);

    p.project.RenderBackground(1);
    ASSERT_EQ(menu.valueStrip.GetWidth(), 120);
    ASSERT_EQ(menu.valueStrip.GetHeight(), 40) << "no value images: one frame";
    // half = 20, a = round(20 x 0.5) = 10, aw = 10; the left arrow points left from x 0.
    EXPECT_EQ(menu.arrowX, 0);
    EXPECT_EQ(menu.arrowPixelWidth, 10);
    EXPECT_EQ(menu.arrowPixelHeight, 10);
    EXPECT_EQ(menu.arrowsWidth, 14);
    ExpectNear(Pixel(menu.valueStrip, 7, 19), menu.arrowFillColor, "left arrow");
    ExpectNear(Pixel(menu.valueStrip, 112, 19), menu.arrowFillColor, "right arrow");
    ExpectNear(Pixel(menu.valueStrip, 60, 19), ZeColor::FromRGBA(90, 90, 110, 255), "face");

    menu.enableValueImages = true;
    AddValueImage(menu, templatetest::Solid(10, 10, kRed), "Red");
    AddValueImage(menu, templatetest::Solid(10, 10, kGreen), "Green");
    menu.invertArrowColors = true;
    for (const int32_t sizeIndex : {1, 2})
    {
        SCOPED_TRACE(sizeIndex);
        p.project.RenderBackground(sizeIndex);
        const int32_t h = sizeIndex == 1 ? 40 : 20;
        ASSERT_EQ(menu.valueStrip.GetHeight(), 2 * h);
        ExpectNear(Pixel(menu.valueStrip, menu.valueStrip.GetWidth() / 2, h / 2), kRed, "image 0");
        ExpectNear(Pixel(menu.valueStrip, menu.valueStrip.GetWidth() / 2, h + h / 2), kGreen, "image 1");
        cguitest::ExpectStoredPicture(menu.valueStrip,
                                      sizeIndex == 1 ? "menu-arrows-size1.png" : "menu-arrows-size2.png");
    }
    // Inverted: white becomes black (value 255 - 255 = 0, no saturation); the yellow keeps its hue.
    EXPECT_EQ(menu.effectiveArrowColor, ZeColor::FromRGBA(0, 0, 0, 255));
    const ZeColor yellow = menu.effectiveArrowFillColor;
    EXPECT_EQ(yellow.r, 107);
    EXPECT_EQ(yellow.g, 85);
    EXPECT_EQ(yellow.b, 17);
}

// The Button: exported as a control when the run time can draw it; otherwise two frames, and a
// round rectangle on its own is visible in the strip (it keeps its alpha over transparent pixels).
TEST(ZeCustomGUIControlImagesTest, ButtonFramesOrControl)
{
    Project p;
    auto& button = Add<ZeCustomGUIButtonItem>(p.project, 10, 10, 40, 20);
    button.showText = false;
    button.templateEnable = false;
    button.controlIfPossible = true;
    p.project.GetFont(button.textFont).includeGlobalFonts = false;
    p.project.RenderBackground(1);
    EXPECT_TRUE(button.live);
    EXPECT_EQ(button.strip.GetWidth(), 0);

    button.controlIfPossible = false;
    button.rectEnable = true;
    button.rectFilled0 = 0.0;
    button.alpha1 = 0.5;
    for (const int32_t sizeIndex : {1, 2})
    {
        SCOPED_TRACE(sizeIndex);
        p.project.RenderBackground(sizeIndex);
        EXPECT_FALSE(button.live);
        const int32_t h = sizeIndex == 1 ? 20 : 10;
        ASSERT_EQ(button.strip.GetHeight(), 2 * h);
        // State 0 is an outline only, state 1 filled in dark red at about half opacity.
        EXPECT_EQ(Pixel(button.strip, button.strip.GetWidth() / 2, h / 2).a, 0);
        const ZeColor on = Pixel(button.strip, button.strip.GetWidth() / 2, h + h / 2);
        EXPECT_EQ(on.r, 128);
        EXPECT_NEAR(on.a, 128, 2);
        if (sizeIndex == 1)
        {
            EXPECT_EQ(Pixel(button.strip, 0, 5).a, 255) << "the outline of state 0";
        }
    }
}
} // namespace cguicontrols
