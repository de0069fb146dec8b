// The slider, units display, menu display, order control, XY pad, needle and text item painted side
// by side at scale 1 and 2, compared with stored pictures (made by this test and checked by eye).
#include "ZeTemplateTestSupport.h"
#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "templates/ZeNeedle.h"
#include "templates/ZeTemplateMenu.h"
#include "templates/ZeTemplateOrder.h"
#include "templates/ZeTemplateSlider.h"
#include "templates/ZeTemplateText.h"
#include "templates/ZeTemplateXYPad.h"
#include "templates/ZeUnitsDisplay.h"

#include <gtest/gtest.h>

namespace
{
using templatetest::TemplateScope;

// A rounded plate with a lighter rim: the background of displays, pads and tracks.
ZeBitmap Plate(int32_t width, int32_t height, ZeColor rim, ZeColor face)
{
    // The callback gets the rectangle to fill and ignores its index, since a plate looks the same
    // in any frame.
    return templatetest::DrawStrip(
        width, height, 1,
        [&](int32_t, ZeDrawer& d, ZeRect r)
        {
            // The rim is filled first and the face over it, inset by 2 on each side, so a 2 pixel
            // border of the rim colour stays visible. In the other order the rim would cover the
            // face. Copy mode replaces pixels instead of blending them.
            d.FillRoundRectangle(r, 6, rim, BlendMode::Copy);
            d.FillRoundRectangle(ZeRect{r.x1 + 2, r.y1 + 2, r.x2 - 2, r.y2 - 2}, 4, face, BlendMode::Copy);
        });
}

// Collects the painted controls in one row, so a single stored picture per scale covers them all.
// Positions are kept in unscaled units and multiplied by the scale only when a control is placed,
// which gives both pictures the same layout.
struct Sheet
{
    ZeBitmap bitmap;
    // Left edge of the next column in unscaled units, before the margin of 4 is added.
    int32_t x = 0;
    int32_t scale = 1;

    Sheet(int32_t width, int32_t height, int32_t s)
        : bitmap(width * s, height * s)
        , scale(s)
    {
        // This is the same colour that Add passes to PaintAlone, so the area a control leaves
        // unpainted blends into the sheet without a visible edge.
        bitmap.Fill(ZeColor::FromRGBA(24, 26, 30, 255));
    }
    // Paints the control at the scale and places it at the next column.
    void Add(ZeControl& control, int32_t width, int32_t height)
    {
        // The size passed here is in device pixels, so a 24 x 120 slider is painted into 48 x 240
        // at scale 2. The control's own scaleX and scaleY must already be set to match, because
        // Add does not touch them.
        const ZeBitmap painted = controlstest::PaintAlone(control, ZeSize{width * scale, height * scale},
                                                          ZeColor::FromRGBA(24, 26, 30, 255));
        ZeDrawerToZeBitmap drawer(&bitmap);
        // Rectangles include their right and bottom edges, hence the minus 1 here and in the copy
        // below.
        drawer.SetClipRect(ZeRect{0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1});
        // At scale 2 the slider starts at (0 + 4) * 2 = 8 and ends at 55. The units display
        // follows at x = 30, so it starts at (30 + 4) * 2 = 68.
        const int32_t left = (x + 4) * scale;
        // Source and destination have the same size, so the copy is pixel for pixel and no
        // resampling can blur the comparison.
        drawer.StretchBlt(ZeRect{left, 4 * scale, left + painted.GetWidth() - 1, 4 * scale + painted.GetHeight() - 1},
                          painted, ZeRect{0, 0, painted.GetWidth() - 1, painted.GetHeight() - 1}, 255, BlendMode::Copy);
        // Seven controls of 554 units in total, each followed by 6, bring x to 596, which fits the
        // 600 wide sheet. Another control needs a wider sheet and new stored pictures.
        x += width + 6;
    }
};

TEST(ZeTemplateDisplaysPicture, AllNewControlsAtScaleOneAndTwo)
{
    TemplateScope scope;
    ZeBitmap track = Plate(24, 120, ZeColor::FromRGBA(90, 96, 110, 255), ZeColor::FromRGBA(40, 44, 52, 255));
    // The names given here are the ones the items below use in their image attributes, so the
    // pictures have to be in the map before any control loads.
    scope.AddToMap("track", track);
    ZeBitmap glow = Plate(24, 120, ZeColor::FromRGBA(255, 170, 40, 255), ZeColor::FromRGBA(120, 80, 20, 255));
    scope.AddToMap("glow", glow);
    ZeBitmap thumb = Plate(24, 12, ZeColor::FromRGBA(230, 230, 235, 255), ZeColor::FromRGBA(170, 175, 185, 255));
    scope.AddToMap("thumb", thumb);
    ZeBitmap lcd = Plate(90, 28, ZeColor::FromRGBA(70, 120, 90, 255), ZeColor::FromRGBA(20, 40, 30, 255));
    scope.AddToMap("lcd", lcd);
    ZeBitmap field = Plate(100, 100, ZeColor::FromRGBA(80, 90, 120, 255), ZeColor::FromRGBA(30, 34, 48, 255));
    scope.AddToMap("field", field);
    ZeBitmap dot = templatetest::Ring(14, ZeColor::FromRGBA(250, 210, 60, 255));
    scope.AddToMap("dot", dot);

    for (const int32_t scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        Sheet sheet(600, 128, scale);
        // Generic, so that one helper serves the slider, units display, menu and pad. The parsed
        // element lives only as long as the call.
        auto load = [](auto& control, const char* text, ZeDeferredImageMap* map)
        {
            ZeXMLElement item;
            controlstest::Parse(item, text);
            control.LoadTemplate(item, map);
        };

        // The binding works on this variable through its address, so the variable is declared
        // before the control and outlives it. The other controls with values follow the same
        // order.
        double level = 0.7;
        ZeTemplateSlider slider(scope.window.get(), new ZeValueBindingDouble(ZeValueRef<double>(&level), 0, 1, 0.2),
                                ZeString("s"), true);
        load(slider,
             "<i imagebg=\"track\" imagehighlight=\"glow\" image=\"thumb\" bgcorner=\"6,6\" start=\"6\""
             " subpixel=\"0\"/>",
             &scope.map);
        slider.scaleX = slider.scaleY = scale;
        sheet.Add(slider, 24, 120);

        double gain = 0.6;
        ZeUnitsDisplay units(scope.window.get(), new ZeValueBindingDouble(ZeValueRef<double>(&gain), 0, 1, 0.25),
                             ZeString("u"), true);
        load(units, "<i image=\"lcd\" corner=\"6,6\" color=\"90F0B0\" fontheight=\"14\" hlcorner=\"4,4\"/>",
             &scope.map);
        units.scaleX = units.scaleY = scale;
        sheet.Add(units, 90, 28);

        int32_t choice = 1;
        ZeTemplateMenu menu(scope.window.get(),
                            new ZeValueBindingEnum(ZeValueRef<int32_t>(&choice), ZeNameTableId::HorizontalObjectLayout),
                            ZeString("m"), true);
        load(menu,
             "<i image=\"lcd\" corner=\"6,6\" contentcorner=\"14,0\" color=\"FFFFFF\" fontheight=\"13\""
             " showarrows=\"1\" arrowcolor=\"FFFFFF\" arrowfillcolor=\"FFAA2880\" arrowx=\"5\" arroww=\"6\""
             " arrowh=\"5\" arrowwidth=\"16\"/>",
             &scope.map);
        menu.scaleX = menu.scaleY = scale;
        sheet.Add(menu, 90, 28);

        ZeTemplateOrder order(scope.window.get(), ZeString("o"), nullptr);
        ZeXMLElement orderItem;
        controlstest::Parse(orderItem, "<i size=\"120,24\" items=\"EQ;Comp;Gate\" round=\"4\" color=\"FFFFFF\""
                                       " fontheight=\"12\" bgalpha=\"220\"/>");
        // The item names no image, so no map is passed.
        order.LoadItems(orderItem, nullptr);
        order.scaleX = order.scaleY = scale;
        // The client rectangle is in device pixels and has to be scaled by hand: 0 to 239 by 0 to
        // 47 at scale 2. The spacing below is scaled by hand too.
        order.clientRect = ZeRect{0, 0, 120 * scale - 1, 24 * scale - 1};
        order.spacing = 2 * scale;
        sheet.Add(order, 120, 24);

        double px = 0.3;
        double py = 0.7;
        // The pad gets the addresses of these two local bindings, so they must be declared before
        // it to be destroyed after it.
        ZeValueBindingDouble xb(ZeValueRef<double>(&px), 0, 1, 0.5);
        ZeValueBindingDouble yb(ZeValueRef<double>(&py), 0, 1, 0.5);
        ZeTemplateXYPad pad(scope.window.get(), ZeString("p"), &xb, &yb);
        load(pad, "<i image=\"dot\" imagebg=\"field\" corner=\"6,6\" size=\"100,100\" border=\"3,3\"/>", &scope.map);
        pad.scaleX = pad.scaleY = scale;
        pad.clientRect = ZeRect{0, 0, 100 * scale - 1, 100 * scale - 1};
        sheet.Add(pad, 100, 100);

        // With min at the left and max at the right, 0.65 makes the needle lean a little to the
        // right of upright.
        double meter = 0.65;
        ZeValueBindingDouble mb(ZeValueRef<double>(&meter), 0, 1, 0);
        ZeNeedle needle(scope.window.get(), ZeString("n"), &mb);
        ZeXMLElement needleItem;
        controlstest::Parse(needleItem, "<i size=\"80,60\" center=\"40,56\" min=\"6,40\" max=\"74,40\""
                                        " color=\"F04030\" linewidth=\"2\"/>");
        needle.LoadProperties(needleItem);
        needle.scaleX = needle.scaleY = scale;
        sheet.Add(needle, 80, 60);

        ZeTemplateText text(scope.window.get(), ZeString("t"));
        ZeXMLElement textItem;
        controlstest::Parse(textItem, "<i text=\"Drive^Tone\" size=\"50,40\" color=\"C0D0FF\" fontheight=\"13\"/>");
        text.LoadProperties(textItem);
        text.scaleX = text.scaleY = scale;
        sheet.Add(text, 50, 40);

        const std::string name = "template_displays_x" + std::to_string(scale) + ".png";
        const std::string actual = controlstest::OutputPath(name);
        // Saved before any check, so the picture is there to look at even when the sizes differ
        // and the test stops.
        sheet.bitmap.SavePNGFile(ZeString::FromUTF8(actual));
        ZeBitmap expected;
        expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/templates/" + name));
        // The sizes must agree before the loop reads both bitmaps at the same coordinates. A
        // failed ASSERT leaves the whole test, so scale 2 is then not run.
        ASSERT_EQ(expected.GetWidth(), sheet.bitmap.GetWidth());
        ASSERT_EQ(expected.GetHeight(), sheet.bitmap.GetHeight());
        int32_t differing = 0;
        // Each comparison adds 0 or 1, without tolerance. Counting first gives one failure with a
        // total instead of up to 600 * 128 = 76800 separate ones.
        for (int32_t y = 0; y < expected.GetHeight(); ++y)
            for (int32_t x = 0; x < expected.GetWidth(); ++x)
                differing += expected.GetPixel(x, y) != sheet.bitmap.GetPixel(x, y);
        EXPECT_EQ(differing, 0) << "see " << actual;
    }
}
} // namespace
