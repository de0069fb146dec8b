// Tests of the knob look: the pointer dot's travel, bipolar centre pictures, placement variants, the client
// rectangle beside a value button, the minimal size with the dial beside the texts and the label fonts.
#include "ZeStyleTestSupport.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
// Four opaque colours that all differ, so one exact pixel comparison tells which picture, if any,
// lies on top at that spot.
constexpr ZeColor kBackground = ZeColor::FromRGBA(0, 0, 0, 255);
constexpr ZeColor kBody = ZeColor::FromRGBA(60, 60, 60, 255);
constexpr ZeColor kCentre = ZeColor::FromRGBA(0, 120, 0, 255);
constexpr ZeColor kDot = ZeColor::FromRGBA(255, 255, 255, 255);

// MakeStyle has to run before Paint, which dereferences m_style without a check; until then the
// pointer is empty.
class KnobLookTest : public ::testing::Test
{
protected:
    ZeVellumar& MakeStyle(const std::string& children)
    {
        // The body and centre pictures have the size of the 40 x 40 bitmap in Paint, while the 4 x
        // 4 dot hides little of them.
        m_style = MakePreparedStyle<ZeVellumar>(
            m_files.Path(), "", children,
            {{"body", MakeTGA(40, 40, kBody)}, {"centre", MakeTGA(40, 40, kCentre)}, {"dot", MakeTGA(4, 4, kDot)}});
        return *m_style;
    }
    ZeBitmap Paint(ZeControlType type, double value, double defaultValue, int32_t placement = 2)
    {
        ZeBitmap bitmap(40, 40);
        // Filling first gives unpainted pixels a known colour that none of the tests expects, so a
        // missing picture cannot pass.
        bitmap.Fill(kBackground);
        ZeDrawerToZeBitmap drawer(&bitmap);
        ZeStyleTarget target;
        target.controlType = static_cast<int32_t>(type);
        ZeStandardLookRequest request;
        request.target = &target;
        request.width = 40;
        request.height = 40;
        request.knobBound = true;
        request.knobValue = value;
        request.knobDefault = defaultValue;
        request.placement = placement;
        m_style->PaintStandardLook(request, drawer);
        return bitmap;
    }

    /// A request for a knob, its target in the fixture.
    ZeStandardLookRequest KnobRequest()
    {
        // The request keeps a pointer to its target, so the target is a fixture member; a local
        // one would be gone when this returns and leave the pointer dangling.
        m_target.controlType = static_cast<int32_t>(ZeControlType::Knob);
        ZeStandardLookRequest request;
        request.target = &m_target;
        return request;
    }

    // Members are destroyed in reverse order, so m_style, declared last, goes before the world and
    // the picture folder.
    StyleWorld m_world;
    ZeStyleTarget m_target;
    ZeTestTempFolder m_files;
    std::unique_ptr<ZeVellumar> m_style;
};

const char* kKnob = "<knob enablepointer=\"1\" selectorratio=\"0.8\" hascenterimage=\"1\">"
                    "<image><normal><image id=\"body\"/></normal></image>"
                    "<imagecenter><normal><image id=\"centre\"/></normal></imagecenter>"
                    "<selector><normal><image id=\"dot\"/></normal></selector></knob>";

TEST_F(KnobLookTest, PointerDotTravelsFromLowerLeftOverTheTopToLowerRight)
{
    MakeStyle(kKnob);
    // The dot's distance from the centre is 0.8 x 20 = 16. On the diagonals both offsets are 16 x
    // 0.707 = 11.3, hence 11; straight up the whole 16 counts, which gives (19, 3).
    struct Case
    {
        const char* name;
        double value;
        ZePoint dot;
    };
    // Centre (19, 19), half size 20, ratio 0.8: at 0 the angle is -pi/4 (lower left), at 0.5 pi/2 (top).
    const Case cases[] = {{"0: lower left", 0.0, {19 - 11, 19 + 11}},
                          {"0.5: top", 0.5, {19, 19 - 16}},
                          {"1: lower right", 1.0, {19 + 11, 19 + 11}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeBitmap bitmap = Paint(ZeControlType::Knob, c.value, 0.0);
        EXPECT_EQ(bitmap.GetPixel(c.dot.x, c.dot.y), kDot);
        // Looks where the dot must not be: (19, 35) while it stands at the top, (19, 3) for the
        // two ends. The first case also has the value equal to the default, 0, and still expects
        // the body, so equality alone does not bring up the centre picture.
        EXPECT_EQ(bitmap.GetPixel(19, 19 + 16 * (c.value == 0.5 ? 1 : -1)), kBody);
    }
}

TEST_F(KnobLookTest, BipolarKnobsPaintTheCentrePicture)
{
    MakeStyle(kKnob);
    // Both calls paint the value 0.5, which puts the dot at the top, clear of (19, 30). Just the
    // default differs: 0.5 gives the centre picture, 0 the body.
    EXPECT_EQ(Paint(ZeControlType::Knob, 0.5, 0.5).GetPixel(19, 30), kCentre);
    EXPECT_EQ(Paint(ZeControlType::Knob, 0.5, 0.0).GetPixel(19, 30), kBody);
}

TEST_F(KnobLookTest, PlacementVariantsNeedToBeEnabled)
{
    // The variant uses the centre picture as its ordinary image and does not set hascenterimage,
    // so this colour means that the variant was chosen, not that the knob is bipolar.
    const std::string variant = "<image><normal><image id=\"centre\"/></normal></image>";
    MakeStyle(std::string(kKnob) + "<knobincontrol>" + variant + "</knobincontrol><knobindisplay enabled=\"1\">" +
              variant + "</knobindisplay>");
    EXPECT_EQ(Paint(ZeControlType::Knob, 0.2, 0.0, 4).GetPixel(19, 30), kBody);   // present, not enabled
    EXPECT_EQ(Paint(ZeControlType::Knob, 0.2, 0.0, 5).GetPixel(19, 30), kCentre); // the display variant
    EXPECT_EQ(Paint(ZeControlType::Knob, 0.2, 0.0, 6).GetPixel(19, 30), kBody);   // no editor variant
}

TEST_F(KnobLookTest, BrightnessComesFromTheValueButtonOfThePlacementVariant)
{
    // The plain knob's value button is dark, the in-control variant's is bright.
    ZeVellumar& style = MakeStyle("<knob enablevaluebutton=\"1\"><valuebutton inversion=\"Not inverted\"/></knob>"
                                  "<knobincontrol enabled=\"1\" enablevaluebutton=\"1\">"
                                  "<valuebutton inversion=\"Inverted\"/></knobincontrol>");
    struct Case
    {
        const char* name;
        int32_t placement;
        bool bright;
    };
    // Placement 17 has no variant in this style, so the plain knob and its dark value button
    // apply.
    const Case cases[] = {{"in a window", 2, false}, {"in a control", 4, true}, {"in an edit box", 17, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeStyleTarget target;
        target.controlType = static_cast<int32_t>(ZeControlType::Knob);
        target.placement = c.placement;
        // Both the field and the argument start as the opposite of the expected result, so a call
        // that leaves the field alone or merely copies the argument fails.
        target.bright = !c.bright;
        style.UpdateControlOpacity(target, !c.bright);
        EXPECT_EQ(target.bright, c.bright);
    }
}

TEST_F(KnobLookTest, ClientRectangleBesideTheValueButtonAndLabelFonts)
{
    ZeVellumar& style = MakeStyle("<knob enablevaluebutton=\"1\"><image borderx=\"3\" bordery=\"2\"><normal>"
                                  "<image id=\"body\"/></normal></image></knob><rotator/>");
    ZeStandardLookRequest request = KnobRequest();
    request.width = 200;
    request.height = 60;
    ZeRect client;
    ZeRect content;
    style.GetClientRects(request, client, content);
    // The dial's last column is 39 and the border adds 3, so x1 is 42. Vertically the dial leaves
    // (60 - 40) / 2 = 10 above it, and the border adds 2.
    EXPECT_EQ(client.x1, 39 + 3);
    EXPECT_EQ(client.y1, 10 + 2);
    // The width is the texts' 50, two borders of 3 and the dial's 40. The height 10 + 2 x 2 = 14
    // stays below the dial, so 40 holds.
    EXPECT_EQ(style.GetMinimalSize(request, ZePoint{50, 10}), (ZePoint{50 + 6 + 40, 40}));
    // The style text names no font for either element, so these are the fonts the two kinds get by
    // default.
    EXPECT_EQ(style.GetLooks().knob.labelFont, 1);    // "bold"
    EXPECT_EQ(style.GetLooks().rotator.labelFont, 4); // "large1"
}

TEST_F(KnobLookTest, MinimalSizeHoldsTheDialBesideItsTexts)
{
    ZeVellumar& style = MakeStyle("<knob><image borderx=\"3\" bordery=\"2\"><normal>"
                                  "<image id=\"body\"/></normal></image></knob>");
    const ZeStandardLookRequest request = KnobRequest();
    // The taller of dial and bordered texts sets the height: 50 + 2 x 2 = 54 beats 40, but 10 + 4
    // = 14 does not. Without texts their borders drop out too, so the width is 40, not 46.
    struct Case
    {
        const char* name;
        ZePoint content;
        ZePoint minimal;
    };
    // The 40 x 40 dial at the left edge, the texts with their borders right of it.
    const Case cases[] = {{"texts", {50, 10}, {40 + 50 + 6, 40}},
                          {"texts taller than the dial", {20, 50}, {40 + 20 + 6, 54}},
                          {"no texts", {0, 0}, {40, 40}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(style.GetMinimalSize(request, c.content), c.minimal);
    }
}
} // namespace
