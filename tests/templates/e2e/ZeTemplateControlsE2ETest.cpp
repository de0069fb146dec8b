// End-to-end test: template knobs, buttons and a slider on a real SDL2 window under X (Xvfb when no display is
// set), with software drawing, at scale 1 and 2. A knob is dragged and a button step pressed by
// XTest input; the screen is compared with stored pictures before and after.
#include "bindings/ZeValueBinding.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "templates/ZeTemplateButton.h"
#include "templates/ZeTemplateKnob.h"
#include "templates/ZeTemplateSlider.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/support/ZeE2ESupport.h"
#include "tests/support/ZeTestInput.h"
#include "tests/support/ZeTestWindows.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
// Shows a real window holding a knob, a button and a slider, sends it mouse input and compares the
// screen with stored pictures, once at scale 1 and once at scale 2. The knob's faces are drawn
// here, saved as a PNG and reached through an image map, as an item's image attribute expects.
// Input is sent from a second thread while the test's own thread pumps messages, because the
// window reacts only while its messages are handled. This side length sets the frame size of the
// strip and the knob's size in the window.
constexpr int32_t kSide = 48;

// A strip of 31 knob faces: a ring, a disc and a pointer turned by the frame (drawn with Copy on a
// transparent strip).
ZeBitmap KnobStrip()
{
    // This count has to agree with the count attribute of the knob item in the test, which tells
    // the control how many frames the strip holds.
    constexpr int32_t count = 31;
    ZeBitmap strip(kSide, kSide * count);
    strip.Fill(ZeColor::FromRGBA(0, 0, 0, 0));
    ZeDrawerToZeBitmap drawer(&strip);
    drawer.SetClipRect(ZeRect{0, 0, kSide - 1, kSide * count - 1});
    for (int32_t k = 0; k < count; ++k)
    {
        const ZePoint c{kSide / 2, k * kSide + kSide / 2};
        drawer.FillCircle(c, kSide / 2 - 4, ZeColor::FromRGBA(200, 210, 230, 255), BlendMode::Copy);
        drawer.FillCircle(c, kSide / 2 - 6, ZeColor::FromRGBA(60, 70, 90, 255), BlendMode::Copy);
        // The angle starts at 0.698 and ends at 5.585 radians, about 40 and 320 degrees measured
        // clockwise from straight down, which leaves a gap at the bottom. Frame 15 of 0 to 30
        // gives 0.698 + 4.887 / 2 = 3.1415, so its pointer stands upright.
        const double a = 0.698 + (6.283 - 1.396) * k / (count - 1);
        const ZePoint tip{c.x - static_cast<int32_t>(std::sin(a) * (kSide / 2 - 8)),
                          c.y + static_cast<int32_t>(std::cos(a) * (kSide / 2 - 8))};
        drawer.Line(c, tip, ZePen{ZeColor::FromRGBA(255, 200, 40, 255), 3, BlendMode::Copy});
    }
    return strip;
}

void Parse(ZeXMLElement& e, const char* text)
{
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    // Writing leaves the position at the end of the stream; without the rewind the loader would
    // find nothing to read.
    stream.Seek(0, ZeSeekOrigin::Begin);
    e.LoadXML(stream);
}

TEST(ZeTemplateControlsE2E, DragAKnobAndPressAButtonAtTwoScales)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    ZeE2EHome home;
    ZeE2EGpuMode software(0);
    ZeSdlWindowSystem system;
    system.Initialize();
    ZeWindowSystem::SetCurrent(&system);
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeFont::InitializeLibrary();

    ZeBitmap strip = KnobStrip();
    const std::string stripPath = home.Path() + "/face.png";
    strip.SavePNGFile(ZeString::FromUTF8(stripPath));
    ZeDeferredImageMap map;
    auto face = std::make_unique<ZeDeferredImage>();
    face->SetFile(ZeString::FromUTF8(stripPath), ZeColorAdjustment{}, false);
    map.Insert(ZeString("face"), std::move(face));

    // The answer to an empty command decides whether the drag and the click run at all. Without
    // input only the start pictures are compared.
    const bool haveInput = ZeTestInput("");
    for (const int32_t scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        double knobValue = 0.0;
        int32_t step = 0;
        guitest::ColorBox window{&root, "W", ZeColor::FromRGBA(40, 40, 48, 255)};
        window.windowPosition = {50, 60};
        window.flags.encloseChildren = false;
        auto* layout = new ZeLineLayout(&window, 0);
        auto* knob = new ZeTemplateKnob(&window, new ZeValueBindingDouble(ZeValueRef<double>(&knobValue), 0.0, 1.0),
                                        ZeString("knob"), true);
        ZeXMLElement knobItem;
        Parse(knobItem, "<i image=\"face\" count=\"31\" blend=\"1\"/>");
        knob->LoadTemplate(knobItem, &map);
        knob->scaleX = knob->scaleY = scale;
        // The scale and the fixed size are set together: at scale 2 the 48 pixel face needs a
        // control of 96 by 96.
        knob->SetFixedSize(ZeSize{kSide * scale, kSide * scale});
        layout->AddControl(knob);
        auto* button = new ZeTemplateButton(&window, new ZeValueBindingInt(ZeValueRef<int32_t>(&step), 0, 2),
                                            ZeString("button"), true);
        ZeXMLElement buttonItem;
        Parse(buttonItem, "<i rectenable=\"1\" size=\"90,24\" text=\" ; ; \" spacing=\"6\" rectround=\"4\""
                          " rectcolor0=\"5060A0\" rectcolor1=\"FFB030\" rectfilled0=\"96\"/>");
        button->LoadTemplate(buttonItem, &map);
        button->scaleX = button->scaleY = scale;
        button->SetFixedSize(ZeSize{90 * scale, 24 * scale});
        layout->AddControl(button);
        double sliderValue = 0.4;
        auto* slider =
            new ZeTemplateSlider(&window, new ZeValueBindingDouble(ZeValueRef<double>(&sliderValue), 0.0, 1.0, 0.1),
                                 ZeString("slider"), true);
        ZeXMLElement sliderItem;
        Parse(sliderItem, "<i size=\"16,64\" color=\"30C060FF\" colorbg=\"202838FF\" start=\"2\"/>");
        slider->LoadTemplate(sliderItem, &map);
        slider->scaleX = slider->scaleY = scale;
        slider->SetFixedSize(ZeSize{16 * scale, 64 * scale});
        layout->AddControl(slider);

        system.CreateNativeWindow(&window);
        ZeTestShowWindow(system, window);
        const ZeSize shown = window.GetShownSize();
        ASSERT_GT(shown.width, 0);
        // Rectangles include their last pixel, hence the - 1. The same origin, 50,60, is added
        // again below whenever a control's position is turned into a screen position.
        system.SetRect(&window, ZeRect{50, 60, 50 + shown.width - 1, 60 + shown.height - 1});
        system.ShowNativeWindow(&window);
        const auto pump = [&](int32_t ms) { ZeE2EPumpMessages(system, ms); };
        // The screen is compared exactly with the stored picture (made this way and checked by eye).
        auto shoot = [&](const std::string& name)
        {
            window.InvalidateRect(ZeRect{0, 0, shown.width - 1, shown.height - 1});
            window.FlushNativeDirtyRect();
            pump(300);
            ZeBitmap shot;
            EXPECT_TRUE(ZeE2EReadScreen(ZeRect{50, 60, 50 + shown.width - 1, 60 + shown.height - 1}, shot));
            EXPECT_EQ(ZeE2ECompareWithStored(shot, std::string(ZE_TEST_DATA_DIR) + "/templates/" + name, name, 0), 0)
                << name;
        };
        pump(400);
        const std::string prefix = "template_controls_x" + std::to_string(scale);
        shoot(prefix + "_start.png");

        if (haveInput)
        {
            // Drag the knob up by 30 pixels and press the button's last step.
            const ZePoint k{50 + knob->windowPosition.x + knob->size.width / 2,
                            60 + knob->windowPosition.y + knob->size.height / 2};
            const std::string drag = "mousemove " + std::to_string(k.x) + " " + std::to_string(k.y) +
                                     " mousedown 1 sleep 0.1 mousemove " + std::to_string(k.x) + " " +
                                     std::to_string(k.y - 15) + " sleep 0.1 mousemove " + std::to_string(k.x) + " " +
                                     std::to_string(k.y - 30) + " sleep 0.1 mouseup 1";
            // The drag lasts about 0.3 seconds because of its three sleeps, and the 900 ms of
            // pumping cover it. Joining before the messages are pumped would leave the drag unseen
            // until it was over.
            std::thread dragging([&] { EXPECT_TRUE(ZeTestInput(drag)); });
            pump(900);
            dragging.join();
            pump(200);
            // Only a clear movement is asked for, since the exact value depends on how the drag's
            // steps arrive.
            EXPECT_GT(knobValue, 0.05);
            // Five sixths of the width is the middle of the last of three parts: 75 of 90 pixels
            // at scale 1, 150 of 180 at scale 2.
            const ZePoint b{50 + button->windowPosition.x + button->size.width * 5 / 6,
                            60 + button->windowPosition.y + button->size.height / 2};
            const std::string click = "mousemove " + std::to_string(b.x) + " " + std::to_string(b.y) + " click 1";
            std::thread clicking([&] { EXPECT_TRUE(ZeTestInput(click)); });
            pump(500);
            clicking.join();
            pump(200);
            EXPECT_EQ(step, 1); // click switches: the next step
            // A fixed value replaces whatever the drag produced, so that the picture can be
            // compared exactly.
            knobValue = 0.6;
            shoot(prefix + "_pressed.png");
        }
        // The native window goes before the control it belongs to, which ends with this pass; the
        // next scale builds its own.
        system.DestroyNativeWindow(&window);
    }
    ZeWindowSystem::SetCurrent(nullptr);
    ZeFont::ReleaseLibrary();
}
} // namespace
