// Tests of the template order control and the template XY pad.
#include "ZeTemplateTestSupport.h"
#include "bindings/ZeValueBinding.h"
#include "templates/ZeTemplateOrder.h"
#include "templates/ZeTemplateXYPad.h"

#include <gtest/gtest.h>

namespace
{
using templatetest::PixelAt;
using templatetest::TemplateScope;

// Runs the call and returns the message of a ZeException, or an empty string if there was none.
// Other exceptions are not caught and fail the test.
template <class F> std::string TemplateOrderPadErrorOf(F&& call)
{
    try
    {
        call();
    }
    catch (const ZeException& e)
    {
        return e.GetMessage().ToUTF8();
    }
    return "";
}

TEST(ZeTemplateOrder, ItemsColoursCountsAndErrors)
{
    TemplateScope scope;
    ZeBitmap strip = templatetest::GreyStrip(10, 10, 3, 100);
    scope.AddToMap("strip", strip);
    struct Case
    {
        const char* item;
        const char* error;
        int32_t count;
        bool vertical;
    };
    // Two to twelve items are accepted, whether they come from text or from a strip. A '^' inside
    // a part adds no item. The colours must match the items in number, and a strip must give its
    // count because it is not derived from the image. An empty vertical or one of "0x" means
    // horizontal, "yes" means vertical.
    const Case cases[] = {
        {"<i size=\"120,20\" items=\"A;B;C\"/>", "", 3, false},
        {"<i size=\"120,20\" items=\"1;2;3;4;5;6;7;8;9;10;11;12\" vertical=\"\"/>", "", 12, false},
        {"<i size=\"120,20\" items=\"1;2;3;4;5;6;7;8;9;10;11;12;13\"/>", "Unusable number of items for order control.",
         0, false},
        {"<i size=\"120,20\" items=\"one\"/>", "Unusable number of items for order control.", 0, false},
        {"<i size=\"20,120\" items=\"A^a;B\" vertical=\"yes\"/>", "", 2, true},
        {"<i size=\"20,120\" items=\"A;B\" vertical=\"0x\"/>", "", 2, false},
        {"<i size=\"120,20\" items=\"A;B\" itemcolors=\"FF0000\"/>",
         "Incorrect number of item colors for order control.", 0, false},
        {"<i items=\"A;B\"/>", "Could not find required attribute (size).", 0, false},
        {"<i size=\"120,20\" image=\"strip\" count=\"3\"/>", "", 3, false},
        {"<i size=\"120,20\" image=\"strip\"/>", "Could not find required attribute (count).", 0, false},
        // The order record holds twelve places: a larger strip count is refused, not written past them.
        {"<i size=\"120,20\" image=\"strip\" count=\"13\"/>", "Unusable number of items for order control.", 0, false},
        {"<i size=\"120,20\" image=\"strip\" count=\"1\"/>", "Unusable number of items for order control.", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeTemplateOrder order(scope.window.get(), ZeString("o"), nullptr);
        EXPECT_EQ(TemplateOrderPadErrorOf([&] { order.LoadItems(item, &scope.map); }), c.error);
        // After a refused load the control's contents are not examined.
        if (*c.error)
            continue;
        EXPECT_EQ(order.GetItemCount(), c.count);
        // The permutation must cover exactly the loaded items, as painting walks the places
        // through it.
        EXPECT_EQ(order.GetPermutation().count, c.count);
        EXPECT_EQ((order.options & ZeOrderControl::kVertical) != 0, c.vertical);
    }

    // Two parts, the first with a '^': two items, the first of two lines; hue-wheel colours.
    ZeXMLElement item;
    controlstest::Parse(item, "<i size=\"120,20\" items=\"A^a;B;C\"/>");
    ZeTemplateOrder order(scope.window.get(), ZeString("o"), nullptr);
    order.LoadItems(item, nullptr);
    // The '^' turns into a line break inside the one item.
    EXPECT_EQ(order.GetItem(0).content.GetText().ToUTF8(), "A\na");
    // Without itemcolors the hues are spread by position, falling by 47 from item to item, and the
    // colours are opaque. The tolerance of 1 allows for the conversion to RGB and back.
    const uint8_t hues[] = {255, 208, 161};
    for (int32_t i = 0; i < 3; ++i)
    {
        uint8_t h = 0, s = 0, v = 0;
        order.GetItem(i).color.ToHSV(h, s, v);
        EXPECT_NEAR(h, hues[i], 1);
        EXPECT_EQ(order.GetItem(i).color.a, 255);
    }
}

TEST(ZeTemplateOrder, PaintsStripFramesAndOffItemsFaded)
{
    TemplateScope scope;
    ZeBitmap strip = templatetest::GreyStrip(10, 10, 3, 100);
    scope.AddToMap("strip", strip);
    ZeXMLElement item;
    // 90 / 3 gives cells 30 wide for frames only 10 wide, so the frames are stretched; the samples
    // below lie at the cell centres 15, 45 and 75.
    controlstest::Parse(item, "<i size=\"90,10\" image=\"strip\" count=\"3\"/>");
    ZeTemplateOrder order(scope.window.get(), ZeString("o"), nullptr);
    order.LoadItems(item, &scope.map);
    // Set by hand, since the control is not laid out by its window here. The right and bottom
    // edges belong to the rectangle, so this is 90 x 10.
    order.clientRect = ZeRect{0, 0, 89, 9};
    ZeBitmap b = templatetest::Paint(order);
    // Item i shows frame i (grey i x 100) in the identity order, side by side without gaps.
    EXPECT_EQ(PixelAt(b, 15, 5).r, 0);
    EXPECT_EQ(PixelAt(b, 45, 5).r, 100);
    EXPECT_EQ(PixelAt(b, 75, 5).r, 200);

    // Text mode: an item that is off paints its box at about 31 % of its alpha.
    struct Off : ZeOrderSwitch
    {
        // A value of 0 means off. The other two overrides are empty because painting only reads
        // the switch.
        double GetValue() override { return 0.0; }
        void SetValueFromUserInterface(double) override {}
        void NotifyChange(bool, bool, bool) override {}
    } off;
    ZeXMLElement textItem;
    controlstest::Parse(textItem, "<i size=\"90,10\" items=\"A;B\" itemcolors=\"FFFFFFFF;FFFFFFFF\" bgalpha=\"255\""
                                  " bgalphaselected=\"255\"/>");
    ZeTemplateOrder boxes(scope.window.get(), ZeString("o"), nullptr);
    boxes.LoadItems(textItem, nullptr);
    // One entry per item; null means the item has no switch and counts as on. The control keeps
    // only the address, and off is declared earlier, so it outlives boxes.
    boxes.switches = {nullptr, &off};
    boxes.clientRect = ZeRect{0, 0, 89, 9};
    b = templatetest::Paint(boxes);
    EXPECT_EQ(PixelAt(b, 2, 1).r, 255);
    // An alpha of 80 over black gives (81 x 255) >> 8 = 80, against 255 for the first item. Both
    // samples lie near the outer ends of the boxes, clear of the letters.
    EXPECT_NEAR(PixelAt(b, 88, 1).r, ((80 + 1) * 255) >> 8, 1);
}

TEST(ZeTemplateXYPad, LoadsTemplatesAndInsetsTheMoveArea)
{
    TemplateScope scope;
    ZeBitmap handle = templatetest::Solid(10, 10, ZeColor::FromRGBA(255, 0, 0, 255));
    // Saved as a file for the templates, which name files, and added to the map for items that
    // name the image directly.
    scope.SaveImage("handle.png", handle);
    scope.AddToMap("handle", handle);
    ZeBitmap back = templatetest::Solid(50, 50, ZeColor::FromRGBA(0, 0, 255, 255));
    scope.SaveImage("back.png", back);
    scope.AddToMap("back", back);
    scope.WriteFile("XYPADS.xml", "<x><xypad id=\"Dot\" image=\"handle.png\" corner=\"1,1\"/></x>");
    scope.WriteFile("DISPLAYS.xml", "<d><display id=\"Field\" image=\"back.png\" corner=\"3,4\"/></d>");
    struct Case
    {
        const char* item;
        bool withMap;
        const char* error;
        int32_t cornerY;
    };
    // The corner shows which source won: the handle template gives 1, the background template read
    // after it replaces that with 4, and without either it stays 0. Ids match regardless of case,
    // and a size may be split by a comma or a semicolon. The two template kinds have separate
    // messages.
    const Case cases[] = {
        {"<i image=\"handle\" size=\"101;101\"/>", true, "", 0},
        {"<i template=\"dot\" size=\"101,101\"/>", true, "", 1},
        {"<i template=\"dot\" templatebg=\"FIELD\" size=\"101,101\"/>", true, "", 4},
        // Without a package "template" is ignored: the item itself has no image.
        {"<i template=\"dot\" size=\"101,101\"/>", false, "No images are available for an XY pad.", 0},
        {"<i template=\"Star\" size=\"101,101\"/>", true,
         "XYPad template (Star) is not available. Please install the newest version of the software.", 0},
        {"<i template=\"dot\" templatebg=\"Sky\" size=\"101,101\"/>", true,
         "XYPad background template (Sky) is not available. Please install the newest version of the software.", 0},
        {"<i size=\"101,101\"/>", true, "No images are available for an XY pad.", 0},
        {"<i image=\"handle\"/>", true, "Could not find required attribute (size).", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        ZeTemplateXYPad pad(scope.window.get(), ZeString("p"), nullptr, nullptr);
        EXPECT_EQ(TemplateOrderPadErrorOf([&] { pad.LoadTemplate(item, c.withMap ? &scope.map : nullptr); }), c.error);
        if (*c.error)
            continue;
        EXPECT_EQ(pad.size.width, 101);
        EXPECT_EQ(pad.corner.y, c.cornerY);
    }

    // The handle centre moves in the pad inset by half the handle and the border.
    double x = 0.0;
    double y = 0.0;
    ZeValueBindingDouble xb(ZeValueRef<double>(&x), 0.0, 1.0, 0.0);
    ZeValueBindingDouble yb(ZeValueRef<double>(&y), 0.0, 1.0, 0.0);
    ZeTemplateXYPad pad(scope.window.get(), ZeString("p"), &xb, &yb);
    ZeXMLElement item;
    controlstest::Parse(item, "<i image=\"handle\" imagebg=\"back\" size=\"101,101\" border=\"5,5\"/>");
    pad.LoadTemplate(item, &scope.map);
    pad.clientRect = ZeRect{0, 0, 100, 100};
    ZeBitmap b = templatetest::Paint(pad);
    // Half the handle's width of 10 plus the border of 5.
    EXPECT_EQ(pad.handleInset.x, 10);
    pad.scaleX = 1.5;
    // 3 x 1.5 = 4.5 gives 4, not 5. The scale is put back at once because the checks that follow
    // count on unscaled insets.
    EXPECT_EQ(pad.ScaleSize(3), 4);
    pad.scaleX = 1.0;
    EXPECT_EQ(pad.GetMoveArea().x1, pad.ZeXYPad::GetPadRect().x1 + 10);
    // X 0 is left, Y 0 the bottom: the handle sits in the lower left corner, inset by 10.
    const ZeRect area = pad.GetMoveArea();
    // Bitmap rows grow downwards, so the lowest Y value lies at the area's y2. Red there is the
    // handle, painted around that point.
    EXPECT_EQ(PixelAt(b, area.x1, area.y2 - 1).r, 255);
    // The middle of the pad is far from the handle and shows the blue background alone.
    EXPECT_EQ(PixelAt(b, 50, 50).b, 255);
    EXPECT_EQ(PixelAt(b, 50, 50).r, 0);
    // Disabled without disabled images: the handle and background at the disabled alpha (30).
    pad.flags.enabled = false;
    b = templatetest::Paint(pad);
    // (31 x 255) >> 8 = 30, the same default fading as for a knob without disabled images.
    EXPECT_NEAR(PixelAt(b, 50, 50).b, 30, 1);
    // A square pad draws no lines whatever "paintlines" says.
    pad.paintLines = true;
    // Only checks that painting with the flag set goes through; the picture is not compared.
    EXPECT_NO_THROW(templatetest::Paint(pad));
}

TEST(ZeTemplateOrderPad, ImagesWithoutPixelsPaintNothingAndDivideByNothing)
{
    TemplateScope scope;
    scope.map.Insert(ZeString("empty"), std::make_unique<ZeDeferredImage>());
    ZeXMLElement orderItem;
    // The count is given, so loading needs no dimensions from the image. The missing pixels matter
    // only when a frame's height would be worked out for painting.
    controlstest::Parse(orderItem, "<i size=\"90,10\" image=\"empty\" count=\"3\"/>");
    ZeTemplateOrder order(scope.window.get(), ZeString("o"), nullptr);
    order.LoadItems(orderItem, &scope.map);
    order.clientRect = ZeRect{0, 0, 89, 9};
    EXPECT_EQ(PixelAt(templatetest::Paint(order), 45, 5).r, 0);

    // Both values at the middle put the handle at the centre of the pad, where the last check
    // samples.
    double x = 0.5;
    double y = 0.5;
    ZeValueBindingDouble xb(ZeValueRef<double>(&x), 0.0, 1.0, 0.0);
    ZeValueBindingDouble yb(ZeValueRef<double>(&y), 0.0, 1.0, 0.0);
    ZeTemplateXYPad pad(scope.window.get(), ZeString("p"), &xb, &yb);
    ZeXMLElement padItem;
    // Handle and background both lack pixels, so the pad's size can only come from the item, and
    // the handle adds nothing to the inset.
    controlstest::Parse(padItem, "<i image=\"empty\" imagebg=\"empty\" size=\"40,40\"/>");
    pad.LoadTemplate(padItem, &scope.map);
    pad.clientRect = ZeRect{0, 0, 39, 39};
    // Black at the centre: neither the background nor the handle has left a trace.
    EXPECT_EQ(PixelAt(templatetest::Paint(pad), 20, 20).r, 0);
}

} // namespace
