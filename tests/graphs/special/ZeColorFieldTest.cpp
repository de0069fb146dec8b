// Tests of the colour field: the bitmaps of a new field, drags in the plane and the strip with
// clamping, the grey and black rules of SetColor, the marker colour and presses without the button.
#include "graphs/special/ZeColorField.h"

#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

// The tests send mouse messages straight to a field inside a laid-out window and read back its
// hue, saturation and value, the pixels of its two bitmaps and the number of change events.
// Because the messages bypass the window system, the tests set the field's leftPressed flag
// themselves; the field follows the mouse only while that flag is set. Many tests also write the
// components directly and then either drag or paint. Vertical positions run upside down
// throughout: row 0 stands for 255 and row 255 for 0.
struct FieldWindow
{
    std::unique_ptr<ZeControl> window;
    ZeColorField* field = nullptr;
    int32_t changes = 0;

    explicit FieldWindow(StyledScope& scope)
        : window(scope.MakeWindow("Field"))
    {
        field = new ZeColorField(window.get(), ZeString("field"));
        window->SetOverlayControl(field);
        scope.system.CreateNativeWindow(window.get());
        window->LayoutWindow();
        field->ChangeEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++changes; });
    }

    // A press (or, with down clear, a move) at a point relative to the field's client origin.
    void Drag(int32_t x, int32_t y, bool down = true)
    {
        // Message positions are relative to the window, so the field's position and client origin
        // are added. The layout in the constructor has to come first, as it sets both.
        ZeControlMessage m = controlstest::Message(down ? ZeControlMessage::LeftDown : ZeControlMessage::MouseMove,
                                                   x + field->windowPosition.x + field->clientRect.x1,
                                                   y + field->windowPosition.y + field->clientRect.y1);
        // The field answers 1 even when the button is not held and nothing changes. The queue is
        // run at once, so that the counter is current when this returns.
        EXPECT_EQ(field->OnMessage(m), 1);
        ZeGlobalEventQueue().Run();
    }
};

ZeColor HSV(uint8_t h, uint8_t s, uint8_t v)
{
    ZeColor c = ZeColor::FromRGBA(255, 255, 255, 255);
    c.SetHSV(h, s, v);
    return c;
}

TEST(ZeColorField, ANewFieldShowsTheHueStripAndThePlaneOfHueZero)
{
    StyledScope scope;
    FieldWindow w(scope);
    ZeColorField& f = *w.field;
    EXPECT_EQ(f.GetContentMinimalSize(ZeSize{}), (ZeSize{312, 256}));
    EXPECT_EQ(f.controlType, 1);
    EXPECT_EQ(f.hue, 0);
    EXPECT_EQ(f.saturation, 128);
    EXPECT_EQ(f.value, 128);
    // The strip's hue is 255 minus the row: hue 0 at the bottom, hue 255 at the top.
    EXPECT_EQ(f.strip.GetPixel(0, 255), HSV(0, 255, 255));
    EXPECT_EQ(f.strip.GetPixel(23, 0), HSV(255, 255, 255));
    // In mode 0 saturation grows to the right and value grows upwards. That puts the pure hue at
    // the top right, white at the top left and black along the whole bottom row.
    EXPECT_EQ(f.plane.GetPixel(255, 0), ZeColor::FromRGBA(255, 0, 0, 255));
    EXPECT_EQ(f.plane.GetPixel(0, 0), ZeColor::FromRGBA(255, 255, 255, 255));
    EXPECT_EQ(f.plane.GetPixel(10, 255), ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_EQ(f.GetColor().a, 255);
}

TEST(ZeColorField, DragsSetTheComponentsOfTheirModeAndClamp)
{
    // The mode decides which component the strip holds: 0 hue, 1 saturation, 2 value. The plane
    // takes the other two, with hue across if it is one of them. In mode 0 the point (40, 55)
    // gives saturation 40 and value 255 - 55 = 200; in mode 1 the point (30, 5) gives hue 30 and
    // value 250. Points outside clamp: (260, 400) lies in the gap before the strip and counts as
    // the plane's corner (255, 255), so saturation is 255 and value 0.
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t x, y;
        int32_t hue, saturation, value;
    };
    // Start: hue 0, saturation 128, value 128.
    const Case cases[] = {
        {"plane, mode 0", 0, 40, 55, 0, 40, 200},
        {"left of and above the plane", 0, -30, -9, 0, 0, 255},
        {"below the plane, in the gap", 0, 260, 400, 0, 255, 0},
        {"strip, mode 0, top", 0, 264, -5, 255, 128, 128},
        {"strip, mode 0, bottom", 0, 300, 300, 0, 128, 128},
        {"plane, mode 1", 1, 30, 5, 30, 128, 250},
        {"strip, mode 1", 1, 280, 55, 0, 200, 128},
        {"plane, mode 2", 2, 77, 0, 77, 255, 128},
        {"strip, mode 2", 2, 290, 255, 0, 128, 0},
    };
    StyledScope scope;
    FieldWindow w(scope);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeColorField& f = *w.field;
        // The components are reset for each case, so the ones a drag must not touch can be
        // compared with known values.
        f.hue = 0;
        f.saturation = 128;
        f.value = 128;
        f.mode = c.mode;
        f.flags.leftPressed = true;
        const int32_t before = w.changes;
        w.Drag(c.x, c.y);
        EXPECT_EQ(f.hue, c.hue);
        EXPECT_EQ(f.saturation, c.saturation);
        EXPECT_EQ(f.value, c.value);
        // A change is posted even when the component stays the same, as in the case at the strip's
        // bottom, where hue 0 is set again.
        EXPECT_EQ(w.changes, before + 1);
    }
}

TEST(ZeColorField, StripDragsRebuildThePlaneAndPlaneDragsTheStrip)
{
    StyledScope scope;
    FieldWindow w(scope);
    ZeColorField& f = *w.field;
    f.flags.leftPressed = true;
    w.Drag(264, 255 - 85); // hue 85: green
    EXPECT_EQ(f.hue, 85);
    EXPECT_EQ(f.plane.GetPixel(255, 0), HSV(85, 255, 255));
    f.mode = 1;
    // Writing the mode directly does not redraw the strip, so the test asks for it.
    f.RebuildStrip();
    // A move, not a press, yet it counts as a drag because leftPressed is still set.
    w.Drag(100, 0, false); // hue 100, value 255: the saturation strip follows
    EXPECT_EQ(f.strip.GetPixel(0, 0), HSV(100, 255, 255));
}

TEST(ZeColorField, WithoutTheButtonHeldNothingChanges)
{
    StyledScope scope;
    FieldWindow w(scope);
    ZeColorField& f = *w.field;
    f.flags.leftPressed = false;
    w.Drag(10, 10, false);
    // Even a press message changes nothing here: the flag decides, not the kind of message.
    w.Drag(270, 10, true);
    EXPECT_EQ(f.saturation, 128);
    EXPECT_EQ(f.value, 128);
    EXPECT_EQ(f.hue, 0);
    EXPECT_EQ(w.changes, 0);
}

TEST(ZeColorField, GreyKeepsTheHueAndBlackKeepsHueAndSaturation)
{
    StyledScope scope;
    FieldWindow w(scope);
    ZeColorField& f = *w.field;
    f.SetColor(ZeColor::FromRGBA(0, 0, 255, 255));
    // Blue lies at 240 of 360 degrees, which is 170 on the scale of 0 to 255.
    EXPECT_EQ(f.hue, 170);
    EXPECT_EQ(f.saturation, 255);
    EXPECT_EQ(f.value, 255);
    f.SetColor(ZeColor::FromRGBA(100, 100, 100, 255));
    EXPECT_EQ(f.hue, 170);
    EXPECT_EQ(f.saturation, 0);
    EXPECT_EQ(f.value, 100);
    // The grey left saturation at 0, the same as a plain reset would give. With 90 the next check
    // can tell that black keeps it.
    f.saturation = 90;
    f.SetColor(ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_EQ(f.hue, 170);
    EXPECT_EQ(f.saturation, 90);
    EXPECT_EQ(f.value, 0);
    // The plane still shows the remembered hue, although the colour itself is black.
    EXPECT_EQ(f.plane.GetPixel(255, 0), HSV(170, 255, 255));
}

TEST(ZeColorField, TheMarkerIsBlackOverBrightAndWhiteOverDarkPixels)
{
    StyledScope scope;
    FieldWindow w(scope);
    ZeColorField& f = *w.field;
    struct Case
    {
        uint8_t saturation, value;
        uint8_t level;
    };
    // Top left: white, marker black; top right: pure red (luminance 76), marker white.
    const Case cases[] = {{0, 255, 0}, {255, 255, 255}, {0, 0, 255}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.saturation));
        f.saturation = c.saturation;
        f.value = c.value;
        // The bitmap has the field's exact size, so its pixel coordinates are also those of the
        // plane.
        ZeBitmap shot = controlstest::PaintAlone(f, ZeSize{312, 256}, ZeColor::FromRGBA(40, 40, 40, 255));
        const int32_t px = c.saturation;
        const int32_t py = 255 - c.value;
        // The circle of radius 4 passes 4 pixels beside the centre; pick the side inside the plane.
        const int32_t x = px >= 4 ? px - 4 : px + 4;
        // A centre at column 255 is checked at 251, one at column 0 at column 4, both on the row
        // of the centre.
        EXPECT_EQ(shot.GetPixel(x, py), ZeColor::FromRGBA(c.level, c.level, c.level, 255));
    }
}

TEST(ZeColorFieldPicture, TheFieldPaintsPlaneStripMarkerAndTicks)
{
    StyledScope scope;
    FieldWindow w(scope);
    ZeColorField& f = *w.field;
    f.SetColor(ZeColor::FromRGBA(40, 160, 220, 255));
    ZeBitmap shot = controlstest::PaintAlone(f, ZeSize{312, 256}, ZeColor::FromRGBA(40, 40, 40, 255));
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("color-field.png")));
    EXPECT_EQ(shot.GetPixel(0, 0), ZeColor::FromRGBA(255, 255, 255, 255));
    // Row 245 of the strip is hue 10.
    EXPECT_EQ(shot.GetPixel(280, 255 - 10), HSV(10, 255, 255));
    // Column 262 lies between the plane, which ends at 255, and the strip, which starts at 264, so
    // the background must show through.
    EXPECT_EQ(shot.GetPixel(262, 100), ZeColor::FromRGBA(40, 40, 40, 255));
}
} // namespace
