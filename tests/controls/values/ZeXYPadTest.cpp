// Tests of the XY pad: the point layouts and weights, drags (fine, held axes, circular), Escape,
// right clicks, the exponent binding and a painted pad.
#include "controls/values/ZeXYPad.h"

#include "bindings/ZeValueBinding.h"
#include "core/settings/ZeGlobalSettings.h"
#include "graphics/ZeBitmap.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using controlstest::Message;
using controlstest::Send;
using controlstest::StyledScope;

struct Pad
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    double x = 0.5;
    double y = 0.5;
    ZeXYPad* pad;

    explicit Pad(int32_t points, int32_t width = 150, int32_t height = 150)
    {
        pad = new ZeXYPad(window.get(), ZeString("Pad"), ZeString("Cutoff"),
                          new ZeValueBindingDouble(ZeValueRef<double>(&x), 0, 1, 0.5), ZeString("Resonance"),
                          new ZeValueBindingDouble(ZeValueRef<double>(&y), 0, 1, 0.5), true, true, points);
        pad->size = ZeSize{width, height};
        pad->clientRect = ZeRect{0, 0, width - 1, height - 1};
    }
};

TEST(ZeXYPad, PointLayoutsAndWeightsFollowTheWorkedCases)
{
    double w[4];
    ZeXYPad::ComputeWeights(4, 0.25, 0.5, w, nullptr, 2.0);
    EXPECT_DOUBLE_EQ(w[0], 0.375);
    EXPECT_DOUBLE_EQ(w[1], 0.125);
    EXPECT_DOUBLE_EQ(w[2], 0.375);
    EXPECT_DOUBLE_EQ(w[3], 0.125);

    double p[6];
    ZeXYPad::GetPointLayout(3, p);
    const double expected[6] = {0.5, 0.0, 0.067, 0.75, 0.933, 0.75};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(p[i], expected[i], 5e-4) << i;

    // On a point of a circular pad that point takes almost the whole weight.
    double w3[3];
    ZeXYPad::ComputeWeights(3, 0.5, 0.0, w3, nullptr, 2.0);
    EXPECT_GT(w3[0], 0.999999);
    // The weights always sum to 1, whatever the exponent.
    for (double e : {0.5, 1.0, 2.0, 3.0, 4.0, 1.7})
    {
        double w5[5];
        ZeXYPad::ComputeWeights(5, 0.3, 0.6, w5, nullptr, e);
        double sum = 0;
        for (double v : w5)
            sum += v;
        EXPECT_NEAR(sum, 1.0, 1e-12) << e;
    }
}

TEST(ZeXYPad, ANewPadWeighsWithExponentTwoAndBindsAnother)
{
    Pad p(5);
    // The pad's own exponent starts at 2, so a circular pad weighs by inverse squared distance.
    EXPECT_EQ(p.pad->GetExponent(), 2.0);
    double shared = 3.0;
    p.pad->BindExponent(ZeDoubleReference::Outside(&shared));
    EXPECT_EQ(p.pad->GetExponent(), 3.0);
    p.pad->BindExponent(ZeDoubleReference::Value(4.0));
    EXPECT_EQ(shared, 4.0);
    p.pad->BindExponent(ZeDoubleReference());
    EXPECT_EQ(p.pad->GetExponent(), 2.0);
    EXPECT_TRUE(p.pad->shape & ZeXYPad::kCircular);
    p.pad->SetPointCount(4);
    EXPECT_FALSE(p.pad->shape & ZeXYPad::kCircular);
    EXPECT_EQ(p.pad->pointColors.size(), 4u);
}

TEST(ZeXYPad, DragsMoveByTheWidthOfAtLeast200Pixels)
{
    struct Case
    {
        const char* name;
        ZePoint from;
        ZePoint to;
        uint8_t downModifiers;
        uint8_t moveModifiers;
        double x;
        double y;
    };
    const Case cases[] = {
        {"100 px right on a 150 px pad", {20, 140}, {120, 140}, 0, 0, 1.0, 0.5},
        {"with Ctrl a fifth", {20, 140}, {120, 140}, 0, kModifierControl, 0.6, 0.5},
        {"50 px up raises Y", {100, 140}, {100, 90}, 0, 0, 0.5, 0.75},
        {"Alt in the lower-right half holds Y", {140, 140}, {40, 40}, kModifierAlt, 0, 0.0, 0.5},
        {"Alt in the upper-left half holds X", {10, 10}, {110, 60}, kModifierAlt, 0, 0.5, 0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pad p(4);
        Send(*p.pad, Message(ZeControlMessage::LeftDown, c.from.x, c.from.y, c.downModifiers));
        Send(*p.pad, Message(ZeControlMessage::MouseMove, c.to.x, c.to.y, c.moveModifiers));
        EXPECT_NEAR(p.x, c.x, 1e-12);
        EXPECT_NEAR(p.y, c.y, 1e-12);
        Send(*p.pad, Message(ZeControlMessage::LeftUp, c.to.x, c.to.y));
    }
}

TEST(ZeXYPad, ACircularDragStopsAtTheCircleAndEscapeRestores)
{
    Pad p(6, 200, 200);
    Send(*p.pad, Message(ZeControlMessage::LeftDown, 100, 100));
    Send(*p.pad, Message(ZeControlMessage::MouseMove, 300, 300));
    double x = 0;
    double y = 0;
    p.pad->GetPosition(x, y);
    const double u = 2 * p.x - 1;
    const double v = 2 * p.y - 1;
    EXPECT_NEAR(u * u + v * v, 1.0, 1e-9);
    EXPECT_GT(p.x, 0.8);
    ZeControlMessage esc = Message(ZeControlMessage::KeyDown);
    esc.key = 27;
    EXPECT_EQ(p.pad->OnMessage(esc), 1);
    EXPECT_EQ(p.x, 0.5);
    EXPECT_EQ(p.y, 0.5);
    Send(*p.pad, Message(ZeControlMessage::LeftUp, 300, 300));
    // Without a drag Escape is passed on and restores nothing.
    p.x = 0.9;
    p.pad->OnMessage(esc);
    EXPECT_EQ(p.x, 0.9);
}

// A drag step sets both values, each with its own change event, even when one axis is held; on a
// circular pad the circle pulls a held axis in with the other.
TEST(ZeXYPad, ADragStepSetsBothValuesAndTheCircleMovesAHeldAxis)
{
    struct Case
    {
        const char* name;
        int32_t points;
        double x;
        ZePoint from;
        ZePoint to;
        double expectedX;
        double expectedY;
    };
    const double u = 0.8 / std::sqrt(0.8 * 0.8 + 1.0);
    const double v = 1.0 / std::sqrt(0.8 * 0.8 + 1.0);
    const Case cases[] = {
        {"square pad, X held", 4, 0.9, {10, 10}, {10, -90}, 0.9, 1.0},
        {"square pad, Y held", 4, 0.5, {190, 190}, {90, 190}, 0.0, 0.5},
        {"circular pad, X held, the circle pulls X in", 6, 0.9, {10, 10}, {10, -90}, u / 2 + 0.5, v / 2 + 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pad p(c.points, 200, 200);
        p.x = c.x;
        int32_t changes = 0;
        p.pad->ChangeEvent.AddHandler(p.pad, [&](ZeControlEventArgs&) { ++changes; });
        Send(*p.pad, Message(ZeControlMessage::LeftDown, c.from.x, c.from.y, kModifierAlt));
        Send(*p.pad, Message(ZeControlMessage::MouseMove, c.to.x, c.to.y));
        EXPECT_NEAR(p.x, c.expectedX, 1e-12);
        EXPECT_NEAR(p.y, c.expectedY, 1e-12);
        EXPECT_EQ(changes, 2);
        Send(*p.pad, Message(ZeControlMessage::LeftUp, c.to.x, c.to.y));
    }
}

// The drag holds the pointer at its last point; releasing the button elsewhere puts it back there,
// and a release without a drag leaves the pointer alone.
TEST(ZeXYPad, ReleasingADragPutsThePointerBackAtItsLastPoint)
{
    Pad p(4);
    ZeTestShowWindow(p.scope.system, *p.window);
    Send(*p.pad, Message(ZeControlMessage::LeftDown, 20, 140));
    p.scope.system.cursorScreen = ZePoint{0, 0};
    Send(*p.pad, Message(ZeControlMessage::MouseMove, 120, 140));
    // Where the drag step put the pointer: the press point on the screen.
    const ZePoint held = p.scope.system.cursorScreen;
    ASSERT_NE(held, (ZePoint{0, 0}));
    p.scope.system.cursorScreen = ZePoint{0, 0};
    Send(*p.pad, Message(ZeControlMessage::LeftUp, 60, 140));
    EXPECT_EQ(p.scope.system.cursorScreen, held);

    // A press that started no drag (as Shift with text entry) leaves the pointer where it is released.
    p.scope.system.cursorScreen = ZePoint{0, 0};
    p.pad->flags.leftPressed = true;
    Send(*p.pad, Message(ZeControlMessage::LeftUp, 60, 140));
    EXPECT_EQ(p.scope.system.cursorScreen, (ZePoint{0, 0}));
}

TEST(ZeXYPad, RightClicksResetByTheSettingAndAlwaysFireTheChange)
{
    Pad p(4);
    int32_t changes = 0;
    p.pad->ChangeEvent.AddHandler(p.pad, [&](ZeControlEventArgs&) { ++changes; });
    ZeGetGlobalSettings().rightClickDefault = false;
    p.x = 0.1;
    p.y = 0.9;
    Send(*p.pad, Message(ZeControlMessage::RightUp, 75, 75));
    EXPECT_EQ(p.x, 0.1);
    EXPECT_EQ(changes, 1);
    // Ctrl with Alt in the lower-right half resets only X.
    Send(*p.pad, Message(ZeControlMessage::RightUp, 140, 140, kModifierControl | kModifierAlt));
    EXPECT_EQ(p.x, 0.5);
    EXPECT_EQ(p.y, 0.9);
    Send(*p.pad, Message(ZeControlMessage::RightUp, 75, 75, kModifierControl));
    EXPECT_EQ(p.y, 0.5);
    EXPECT_EQ(changes, 3);
}

TEST(ZeXYPad, PaintsAMorphPad)
{
    Pad p(5, 160, 160);
    p.pad->SetupMorphPad(5);
    p.x = 0.3;
    p.y = 0.7;
    ZeBitmap bitmap = controlstest::PaintAlone(*p.pad, ZeSize{160, 160}, ZeColor::FromRGBA(30, 30, 30, 255));
    bitmap.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("xypad_morph.png")));
    // The handle is drawn at the position (Y grows upwards).
    const ZePoint h = p.pad->GetHandlePixel();
    EXPECT_EQ(h.x, 48);
    EXPECT_EQ(h.y, 48);
    EXPECT_NE(bitmap.GetPixel(h.x, h.y), ZeColor::FromRGBA(30, 30, 30, 255));
}
} // namespace
