// Tests of the template slider: orientation and size from items and templates, the errors of its
// loader, and the thumb rectangle on straight tracks and paths.
#include "templates/ZeTemplateSlider.h"

#include "ZeTemplateTestSupport.h"
#include "bindings/ZeValueBinding.h"

#include <gtest/gtest.h>

namespace
{
using templatetest::TemplateScope;

// Loads sliders from short XML items and compares the orientation, size, error text and thumb
// rectangle they end up with against tables of expected values. Each test opens a TemplateScope,
// writes its images and template collections into the scope's folder or image map, and then makes
// a new slider for each row, so no row inherits state from the one before. This helper turns the
// loader's ZeException into its message and returns an empty string on success, which lets rows
// that load and rows that fail share one comparison.
std::string TemplateSliderLoadError(ZeTemplateSlider& slider, ZeXMLElement& item, ZeDeferredImageMap* map)
{
    try
    {
        slider.LoadTemplate(item, map);
    }
    catch (const ZeException& e)
    {
        return e.GetMessage().ToUTF8();
    }
    return "";
}

TEST(ZeTemplateSlider, OrientationSizeAndErrors)
{
    TemplateScope scope;
    // The thumb is 40 wide and 20 high on purpose: with unequal sides a width taken from the image
    // cannot be mistaken for a height. A vertical slider takes 40 as its width, a horizontal one
    // takes 20 as its height.
    ZeBitmap thumb = templatetest::Solid(40, 20, ZeColor::FromRGBA(200, 0, 0, 255));
    scope.AddToMap("thumb", thumb);
    scope.SaveImage("vthumb.png", thumb);
    ZeBitmap track = templatetest::Solid(30, 150, ZeColor::FromRGBA(0, 0, 200, 255));
    scope.SaveImage("track.png", track);
    scope.WriteFile("SLIDERS.xml", "<s><slider id=\"Fader\"><V image=\"vthumb.png\"/></slider></s>");
    scope.WriteFile("SlidersBg.xml", "<s><slider id=\"Groove\"><V imagebg=\"track.png\" start=\"4\"/></slider></s>");
    struct Case
    {
        const char* item;
        bool vertical;
        int32_t width, height;
        const char* error;
    };
    // With a size and no vertical attribute the longer side decides, so 40,200 is vertical and
    // 200,40 is not; an explicit attribute wins over the size. Template ids match without regard
    // to case, as "fader" finds "Fader" and "GROOVE" finds "Groove".
    const Case cases[] = {
        {"<i size=\"40,200\"/>", true, 40, 200, ""},
        {"<i size=\"200,40\"/>", false, 200, 40, ""},
        {"<i size=\"200,40\" vertical=\"1\"/>", true, 200, 40, ""},
        {"<i image=\"thumb\" height=\"120\"/>", true, 40, 120, ""},
        {"<i image=\"thumb\" vertical=\"0\" width=\"90\"/>", false, 90, 20, ""},
        {"<i image=\"thumb\"/>", true, 0, 0, "Could not find required attribute (height)."},
        {"<i/>", true, 0, 0, "Slider requires size if there are no images."},
        {"<i template=\"fader\" height=\"99\"/>", true, 40, 99, ""},
        {"<i template=\"fader\" templatebg=\"GROOVE\"/>", true, 30, 150, ""},
        // The template has no horizontal part: no images, and no size to fall back on.
        {"<i template=\"fader\" vertical=\"0\"/>", false, 0, 0, "Slider requires size if there are no images."},
        {"<i template=\"Knob\"/>", true, 0, 0,
         "Slider template (Knob) is not available. Please install the newest version of the software."},
        {"<i template=\"fader\" templatebg=\"x\"/>", true, 0, 0,
         "Slider background template (x) is not available. Please install the newest version of the software."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeTemplateSlider slider(scope.window.get(), nullptr, ZeString("s"));
        EXPECT_EQ(TemplateSliderLoadError(slider, item, &scope.map), std::string(c.error));
        // Rows that expect an error stop here, so their orientation and size columns are not
        // compared.
        if (*c.error)
            continue;
        EXPECT_EQ(slider.vertical, c.vertical);
        EXPECT_EQ(slider.size.width, c.width);
        EXPECT_EQ(slider.size.height, c.height);
    }
    ZeXMLElement merged;
    controlstest::Parse(merged, "<i template=\"fader\" templatebg=\"groove\" border=\"3\" bitmapalpha=\"90\""
                                " color=\"FF000080\"/>");
    ZeTemplateSlider slider(scope.window.get(), nullptr, ZeString("s"));
    slider.LoadTemplate(merged, &scope.map);
    // The item itself has no start attribute; the 4 comes from the background template, while
    // border and bitmapalpha come from the item.
    EXPECT_EQ(slider.start, 4);
    EXPECT_EQ(slider.border, 3);
    EXPECT_EQ(slider.bitmapAlpha, 90);
    // The colour text is read as red, green, blue, alpha: FF 00 00 80 gives 255, 0, 0, 128.
    EXPECT_EQ(slider.color, ZeColor::FromRGBA(255, 0, 0, 128));
    EXPECT_EQ(slider.backgroundColor.a, 0);
}

TEST(ZeTemplateSlider, ThumbRectangles)
{
    TemplateScope scope;
    ZeBitmap thumb = templatetest::Solid(40, 20, ZeColor::FromRGBA(200, 0, 0, 255));
    scope.AddToMap("thumb", thumb);
    ZeBitmap square = templatetest::Solid(20, 20, ZeColor::FromRGBA(200, 0, 0, 255));
    scope.AddToMap("square", square);
    scope.map.Insert(ZeString("empty"), std::make_unique<ZeDeferredImage>());
    double value = 0.0;
    struct Case
    {
        const char* item;
        double value;
        ZeRectD rect;
    };
    // Rectangles include their last pixel. With height 200, border 10 and a thumb 20 high, value 0
    // puts the top at 200 - 10 - 20 = 170 and the bottom at 189; value 1 puts the top at 10. On
    // the path, 0.25 is the middle of the first of two equally long segments, (25,75), and the
    // thumb reaches 10 to each side: 15,65 to 35,85.
    const Case cases[] = {
        {"<i image=\"thumb\" size=\"40,200\" border=\"10\" imagebg=\"thumb\"/>", 0.0, {0, 170, 39, 189}},
        {"<i image=\"thumb\" size=\"40,200\" border=\"10\" imagebg=\"thumb\"/>", 1.0, {0, 10, 39, 29}},
        {"<i image=\"thumb\" size=\"40,200\"/>", 0.5, {0, 90, 39, 109}},
        {"<i image=\"thumb\" size=\"200,20\"/>", 0.0, {0, 0, 39, 19}},
        {"<i image=\"thumb\" size=\"200,20\"/>", 1.0, {160, 0, 199, 19}},
        {"<i image=\"square\" size=\"120,120\" pos0=\"0,100\" pos1=\"50;50\" pos2=\"100,100\"/>",
         0.25,
         {15, 65, 35, 85}},
        {"<i image=\"square\" size=\"120,120\" pos0=\"0,100\" pos1=\"50;50\" pos2=\"100,100\"/>",
         1.0,
         {90, 90, 110, 110}},
        // A thumb without pixels: nothing to divide by.
        {"<i image=\"empty\" size=\"40,200\"/>", 0.0, {0, 200, 39, 199}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.item << " at " << c.value);
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeTemplateSlider slider(scope.window.get(), new ZeValueBindingDouble(ZeValueRef<double>(&value), 0.0, 1.0, 0.0),
                                ZeString("s"), true);
        slider.LoadTemplate(item, &scope.map);
        // The binding refers to this variable, so setting it after loading is enough to move the
        // thumb; the slider needs no further call.
        value = c.value;
        const ZeRectD r = slider.GetThumbRect();
        EXPECT_DOUBLE_EQ(r.x1, c.rect.x1);
        EXPECT_DOUBLE_EQ(r.y1, c.rect.y1);
        EXPECT_DOUBLE_EQ(r.x2, c.rect.x2);
        EXPECT_DOUBLE_EQ(r.y2, c.rect.y2);
    }
}
} // namespace
