// Tests of the template buttons: steps chosen by presses, arrows and click switches, presses passed
// through transparent parts, resets, flashes, and the painting of steps, rectangles and texts; the
// text button's posted click.
#include "templates/ZeTemplateButton.h"

#include "ZeTemplateTestSupport.h"
#include "bindings/ZeValueBinding.h"
#include "platform/ZeWindowMessages.h"
#include "templates/ZeTemplateImages.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace
{
using controlstest::Message;
using templatetest::PixelAt;
using templatetest::TemplateScope;

/// A control that counts the presses it gets.
struct PressCounter : ZeControl
{
    using ZeControl::ZeControl;
    int32_t presses = 0;
    // Returns 1 for whatever message arrives but counts left presses alone, so a test can tell a
    // press handed on by the button above from other traffic.
    int32_t OnMessage(ZeControlMessage& message) override
    {
        if (message.code == ZeControlMessage::LeftDown)
            ++presses;
        return 1;
    }
};

// Buttons made from one fixture share its value and its click counter. What one button leaves
// there is what the next one starts from, so tests set value again or compare with an earlier
// count where the start matters.
struct ButtonFixture
{
    TemplateScope scope;
    // Bound by reference into the button that Make builds: a test writes it to choose the step and
    // reads it back to see what a message did.
    int32_t value = 0;
    int32_t clicks = 0;
    int32_t changes = 0;
    ZeEventReceiver receiver;

    ButtonFixture()
    {
        // A round, half-transparent-edged state image pair: opaque in the middle, alpha 100 at the
        // left edge.
        ZeBitmap off = templatetest::Solid(30, 30, ZeColor::FromRGBA(0, 0, 255, 255));
        ZeBitmap on = templatetest::Solid(30, 30, ZeColor::FromRGBA(255, 0, 0, 255));
        // Columns 0 to 4 of both images get alpha 100 and columns 5 to 29 stay opaque. A press at
        // x = 2 therefore meets the soft edge and one at x = 15 the solid middle.
        for (ZeBitmap* b : {&off, &on})
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = 0; x < 5; ++x)
                    b->GetPixels()[y * 30 + x] = ZeColor::FromRGBA(255, 255, 255, 100).ToUInt32();
        scope.SaveImage("off.png", off);
        scope.SaveImage("on.png", on);
        // The ids are written "Pill" and "Escape" while the tests ask for "pill" and "escape", so
        // each use also relies on the lookup ignoring case. The image of "Escape" points above its
        // folder for the refusal test.
        scope.WriteFile("BUTTONS.xml", "<b><button id=\"Pill\" image0=\"off.png\" image1=\"on.png\"/>"
                                       "<button id=\"Escape\" image0=\"../off.png\"/></b>");
    }

    // The binding runs from 0 to maximum, so a maximum of 1 gives two steps and 2 gives three. The
    // button is allocated here and handed out by reference; a test that is done with it deletes it
    // through its address.
    ZeTemplateButton& Make(const char* itemText, int32_t maximum)
    {
        ZeXMLElement item;
        controlstest::Parse(item, itemText);
        auto* button = new ZeTemplateButton(
            scope.window.get(), new ZeValueBindingInt(ZeValueRef<int32_t>(&value), 0, maximum, 0), ZeString("b"), true);
        button->LoadTemplate(item, &scope.map);
        // LoadTemplate has to come first, since it reads the size from the item. Both corners of
        // the rectangle are inclusive: a size of 30,30 gives 0 to 29.
        button->clipRect = ZeRect{0, 0, button->size.width - 1, button->size.height - 1};
        button->ClickEvent.AddHandler(&receiver, [this](ZeControlEventArgs&) { ++clicks; });
        button->ChangeEvent.AddHandler(&receiver, [this](ZeControlEventArgs&) { ++changes; });
        return *button;
    }
};

TEST(ZeTemplateButton, PressesChooseStepsByTheButtonsRules)
{
    ButtonFixture f;
    ZeTemplateButton& toggle = f.Make("<i template=\"pill\" size=\"30,30\" text=\"Off;On\" minclickalpha=\"128\"/>", 1);
    EXPECT_EQ(toggle.GetStepCount(), 2);
    ASSERT_EQ(toggle.stepTexts.Count(), 2);
    EXPECT_EQ(toggle.stepTexts[1], ZeString("On"));
    struct Press
    {
        int32_t x;
        int32_t value, clicks;
    };
    // Starting from 0, the presses lead to 1, back to 0 and to 1 again. The click count goes 1, 1,
    // 2: a press that arrives at step 0 changes the value without raising the click event.
    for (const Press& p : {Press{15, 1, 1}, Press{15, 0, 1}, Press{15, 1, 2}})
    {
        controlstest::Send(toggle, Message(ZeControlMessage::LeftDown, p.x, 15));
        EXPECT_EQ(f.value, p.value);
        EXPECT_EQ(f.clicks, p.clicks);
    }
    // A press on a pixel of alpha 100 under a minimum of 128 belongs to the control below.
    PressCounter below(f.scope.window.get(), ZeString("below"));
    // Covers the same 30 by 30 area as the toggle, so a press the toggle lets through at x = 2
    // lands here.
    below.clipRect = ZeRect{0, 0, 29, 29};
    controlstest::Send(toggle, Message(ZeControlMessage::LeftDown, 2, 15));
    EXPECT_EQ(below.presses, 1);
    EXPECT_EQ(f.value, 1);
    // The hit test follows the same alpha rule as the press: -1 over the edge of alpha 100, which
    // is below 128, and 4 over the opaque part.
    EXPECT_EQ(toggle.GetHitTestCode(ZePoint{2, 15}, nullptr), -1);
    EXPECT_EQ(toggle.GetHitTestCode(ZePoint{20, 15}, nullptr), 4);
    delete &toggle;

    // Three steps without click switches or arrows: the step under the pointer.
    ZeTemplateButton& row = f.Make("<i rectenable=\"1\" size=\"90,20\" text=\"A;B;C\" clickswitch=\"0\"/>", 2);
    // The width of 90 is split into three parts of 30, so x = 10, 45 and 80 fall into steps 0, 1
    // and 2. The step is set directly, whatever the value was before.
    for (const auto& [x, step] : {std::pair{10, 0}, std::pair{45, 1}, std::pair{80, 2}})
    {
        controlstest::Send(row, Message(ZeControlMessage::LeftDown, x, 5));
        EXPECT_EQ(f.value, step);
    }
    delete &row;

    // Arrows: the right half steps up, wrapping from the last step to the first.
    ZeTemplateButton& arrows = f.Make("<i rectenable=\"1\" size=\"90,20\" text=\"A;B;C\" arrows=\"1\"/>", 2);
    // Starts on the last step, so the first press on the right half has to wrap to 0. The press on
    // the left half then wraps the other way, from 0 back to 2.
    f.value = 2;
    controlstest::Send(arrows, Message(ZeControlMessage::LeftDown, 80, 5));
    EXPECT_EQ(f.value, 0);
    controlstest::Send(arrows, Message(ZeControlMessage::LeftDown, 10, 5));
    EXPECT_EQ(f.value, 2);
    delete &arrows;

    // Items choose their value; a press beside every item sets the lowest position.
    ZeTemplateButton& areas = f.Make("<i rectenable=\"1\" size=\"90,20\" text=\"A;B;C\">"
                                     "<item value=\"2\" pos=\"0,0\" size=\"10,10\"/>"
                                     "<item value=\"1\" pos=\"50;0\" size=\"10,10\"/></i>",
                                     2);
    // The two positions are written with a comma and with a semicolon, and both are read. The
    // second item covers x from 50 to 59, which is why the press at 55 belongs to it.
    ASSERT_EQ(areas.items.Count(), 2);
    controlstest::Send(areas, Message(ZeControlMessage::LeftDown, 5, 5));
    EXPECT_EQ(f.value, 2);
    controlstest::Send(areas, Message(ZeControlMessage::LeftDown, 55, 5));
    EXPECT_EQ(f.value, 1);
    // The point 30,15 lies right of the first item and below both, and the value is 1 at this
    // moment, so the 0 comes from this press.
    controlstest::Send(areas, Message(ZeControlMessage::LeftDown, 30, 15));
    EXPECT_EQ(f.value, 0);
    EXPECT_EQ(areas.GetHitTestCode(ZePoint{5, 5}, nullptr), 4);
    delete &areas;

    // A push button that springs back: press sets 1 and clicks, release sets 0.
    ZeTemplateButton& push = f.Make("<i template=\"pill\" size=\"30,30\"/>", 1);
    push.toggleBackOnRelease = true;
    // The counter still holds the clicks of the buttons above, so the checks compare with this
    // snapshot instead of a fixed number.
    const int32_t clicksBefore = f.clicks;
    f.value = 0;
    controlstest::Send(push, Message(ZeControlMessage::LeftDown, 15, 15));
    EXPECT_EQ(f.value, 1);
    EXPECT_EQ(f.clicks, clicksBefore + 1);
    // The release takes the value back to 0 without a second click, so one press and release count
    // as one click.
    controlstest::Send(push, Message(ZeControlMessage::LeftUp, 15, 15));
    EXPECT_EQ(f.value, 0);
    EXPECT_EQ(f.clicks, clicksBefore + 1);
    delete &push;
}

TEST(ZeTemplateButton, ResetsByCtrlOrByTheRightClickSetting)
{
    ButtonFixture f;
    ZeTemplateButton& one = f.Make("<i template=\"pill\" size=\"30,30\"/>", 1);
    f.value = 1;
    // A plain right press leaves the value at 1. The same press with Ctrl resets it to 0.
    controlstest::Send(one, Message(ZeControlMessage::RightDown, 15, 15));
    EXPECT_EQ(f.value, 1);
    controlstest::Send(one, Message(ZeControlMessage::RightDown, 15, 15, kModifierControl));
    EXPECT_EQ(f.value, 0);
    delete &one;

    ZeTemplateButton& row = f.Make("<i rectenable=\"1\" size=\"90,20\" text=\"A;B;C\" arrows=\"1\"/>", 2);
    struct Case
    {
        bool setting;
        uint8_t modifiers;
        int32_t after;
    };
    // Setting and Ctrl act as an exclusive or: the value is reset when exactly one of them is on.
    // With both off or both on it stays at 2.
    for (const Case& c :
         {Case{false, 0, 2}, Case{false, kModifierControl, 0}, Case{true, 0, 0}, Case{true, kModifierControl, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.setting << " " << int(c.modifiers));
        f.scope.runtime.rightClickDefault = c.setting;
        // Set again in each round, because a round that resets leaves 0 behind and the next one
        // could not show a difference.
        f.value = 2;
        controlstest::Send(row, Message(ZeControlMessage::RightUp, 10, 10, c.modifiers));
        EXPECT_EQ(f.value, c.after);
    }
    delete &row;

    // With click switches and no arrows, a right release steps back.
    ZeTemplateButton& switches = f.Make("<i rectenable=\"1\" size=\"90,20\" text=\"A;B;C\"/>", 2);
    f.value = 0;
    // The setting is still true from the last case above, yet this plain right release does not
    // reset the value. It steps back from 0 and wraps to the last step, 2.
    controlstest::Send(switches, Message(ZeControlMessage::RightUp, 10, 10));
    EXPECT_EQ(f.value, 2);
}

TEST(ZeTemplateButton, PaintsStepsRectanglesFlashesAndDisabledLooks)
{
    ButtonFixture f;
    ZeTemplateButton& row = f.Make("<i rectenable=\"1\" size=\"90,20\" text=\"A;B;C\" spacing=\"6\""
                                   " rectcolor0=\"00FF00\" rectcolor1=\"FF0000\"/>",
                                   2);
    f.value = 1;
    ZeBitmap painted = templatetest::Paint(row);
    struct Column
    {
        int32_t x;
        ZeColor color;
    };
    const ZeColor green = ZeColor::FromRGBA(0, 255, 0, 255);
    const ZeColor red = ZeColor::FromRGBA(255, 0, 0, 255);
    const ZeColor black = ZeColor::FromRGBA(0, 0, 0, 255);
    // Two gaps of 6 leave 78 of the 90 pixels, so a step is 26 wide: columns 0 to 25, 32 to 57 and
    // 64 to 89. The samples sit on both sides of the borders, and the middle step is red because
    // the value is 1.
    for (const Column& c : {Column{1, green}, Column{25, green}, Column{26, black}, Column{31, black}, Column{32, red},
                            Column{57, red}, Column{58, black}, Column{64, green}, Column{89, green}})
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(PixelAt(painted, c.x, 1), c.color);
    }
    // A flash shows every step pressed for 100 ms.
    f.scope.runtime.now = 5000;
    row.Flash();
    painted = templatetest::Paint(row);
    EXPECT_EQ(PixelAt(painted, 1, 1), red);
    f.scope.runtime.now = 5099;
    EXPECT_EQ(PixelAt(templatetest::Paint(row), 64, 1), red);
    f.scope.runtime.now = 5100;
    EXPECT_EQ(PixelAt(templatetest::Paint(row), 64, 1), green);
    row.Stop();
    delete &row;

    // Fills: 128 is half transparent with an outline, 255 has no outline, 0 is only the outline.
    struct Fill
    {
        const char* item;
        int32_t inside, edge;
    };
    for (const Fill& c :
         {Fill{"<i rectenable=\"1\" size=\"20,20\" text=\"x\" rectcolor0=\"FFFFFF\" rectfilled0=\"128\""
               " fontheight=\"1\"/>",
               128, 255},
          Fill{"<i rectenable=\"1\" size=\"20,20\" text=\"x\" rectcolor0=\"FFFFFF\" fontheight=\"1\"/>", 255, 255},
          Fill{"<i rectenable=\"1\" size=\"20,20\" text=\"x\" rectcolor0=\"FFFFFF\" rectfilled0=\"0\""
               " fontheight=\"1\"/>",
               0, 255}})
    {
        SCOPED_TRACE(c.item);
        // Value 0 selects the look whose attributes end in 0, the ones the cases set.
        f.value = 0;
        ZeTemplateButton& b = f.Make(c.item, 1);
        const ZeBitmap p = templatetest::Paint(b);
        // White at a fill of 128 over the black ground gives about 128, and without the attribute
        // the fill is full. The small font height keeps the letter away from the sampled points.
        EXPECT_NEAR(PixelAt(p, 4, 14).r, c.inside, 1);
        EXPECT_EQ(PixelAt(p, 10, 0).r, c.edge);
        delete &b;
    }

    // A vertical row paints step 0 at the top; disabled, the state images fade to the disabled alpha.
    ZeTemplateButton& column = f.Make("<i rectenable=\"1\" size=\"20,60\" text=\"A;B;C\" vertical=\"1\""
                                      " rectcolor0=\"00FF00\" rectcolor1=\"FF0000\"/>",
                                      2);
    f.value = 0;
    // Each step is 20 high, so y = 1 lies in the topmost one. It is red because step 0 is chosen;
    // a row counted from the bottom would show green here.
    EXPECT_EQ(PixelAt(templatetest::Paint(column), 10, 1), red);
    delete &column;
    ZeTemplateButton& pill = f.Make("<i template=\"pill\" size=\"30,30\"/>", 1);
    f.value = 1;
    EXPECT_EQ(PixelAt(templatetest::Paint(pill), 20, 15), red);
    pill.flags.enabled = false;
    // The point is outside the soft edge, so the drop from 255 to about 30 over black is due to
    // the disabled alpha and not to the image.
    EXPECT_NEAR(PixelAt(templatetest::Paint(pill), 20, 15).r, 30, 1);
}

TEST(ZeTemplateButton, RefusesUnknownTemplatesAndEscapingImagesAndIncompleteItems)
{
    ButtonFixture f;
    struct Case
    {
        const char* item;
        const char* error;
    };
    // The first name is missing from the file. The second is found and fails at its image, and the
    // message repeats the name as written. The third has an item with a position but no size.
    for (const Case& c :
         {Case{"<i template=\"Round\"/>",
               "Button template (Round) is not available. Please install the newest version of the software."},
          Case{"<i template=\"escape\"/>", "Image name (../off.png) leads outside its folder."},
          Case{"<i rectenable=\"1\" size=\"9,9\"><item value=\"1\" pos=\"0,0\"/></i>",
               "Could not find required attribute (size)."}})
    {
        SCOPED_TRACE(c.item);
        ZeXMLElement item;
        controlstest::Parse(item, c.item);
        // Made anew for each case, so that nothing a failed load leaves behind reaches the next
        // one. No binding is needed, since the error comes from LoadTemplate.
        ZeTemplateButton button(f.scope.window.get(), nullptr, ZeString("b"));
        try
        {
            button.LoadTemplate(item, &f.scope.map);
            ADD_FAILURE() << "no error";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8(), std::string(c.error));
        }
    }
}

// Numbers of a damaged template file stay inside what the painters can take: item rectangles keep
// within int, a size factor that is not finite reads as its default, and a rounding beyond int
// gives the nearest int rather than an undefined conversion.
TEST(ZeTemplateButton, DamagedNumbersStayInsideInt)
{
    ButtonFixture f;
    ZeTemplateButton& areas = f.Make("<i rectenable=\"1\" size=\"90,20\" text=\"A;B\">"
                                     "<item value=\"1\" pos=\"2147483647,0\" size=\"2147483647,10\"/>"
                                     "<item value=\"0\" pos=\"-2147483648,-5\" size=\"10,-2147483648\"/></i>",
                                     1);
    ASSERT_EQ(areas.items.Count(), 2);
    // Position and size are limited to a million either way before they are added. The right edge
    // is 1000000 + 1000000 - 1 = 1999999 and the bottom 0 + 10 - 1 = 9.
    EXPECT_EQ(areas.items[0].rect, (ZeRect{1000000, 0, 1999999, 9}));
    // A negative size is kept, so the bottom lies above the top: -5 - 1000000 - 1 = -1000006. The
    // right edge is -1000000 + 10 - 1 = -999991.
    EXPECT_EQ(areas.items[1].rect, (ZeRect{-1000000, -5, -999991, -1000006}));
    delete &areas;

    // The last text is an ordinary number in form but too large for a double, so it has to be
    // caught like the written infinities.
    for (const char* text : {"nan", "inf", "-inf", "1e999"})
    {
        SCOPED_TRACE(text);
        ZeXMLElement element;
        controlstest::Parse(element, (std::string("<i resize=\"") + text + "\"/>").c_str());
        EXPECT_EQ(ReadTemplateDouble(element, "resize", 1.0), 1.0);
    }
    struct Rounding
    {
        double value;
        int32_t rounded;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 and -3.5 gives -4. Values beyond the range
    // stop at its ends, and a value that is not a number gives 0.
    for (const Rounding& r : {Rounding{2.5, 2}, Rounding{-3.5, -4}, Rounding{1e300, INT32_MAX},
                              Rounding{-1e300, INT32_MIN}, Rounding{std::nan(""), 0}})
    {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(RoundTemplate(r.value), r.rounded);
    }
}

TEST(ZeTemplateTextButton, PostsItsClickOnReleaseAndShowsItsTexts)
{
    ButtonFixture f;
    ZeXMLElement item;
    controlstest::Parse(item, "<i template=\"pill\" size=\"60,30\" text=\"Preset\" textpressed=\"Pressed\""
                              " color=\"FFFFFF\"/>");
    ZeTemplateTextButton button(f.scope.window.get(), nullptr, ZeString("t"));
    button.LoadTemplate(item, &f.scope.map);
    EXPECT_EQ(button.size.width, 60);
    EXPECT_EQ(button.text, ZeString("Preset"));
    EXPECT_EQ(button.pressedText, ZeString("Pressed"));
    int32_t clicks = 0;
    ZeEventReceiver receiver;
    button.ClickEvent.AddHandler(&receiver,
                                 [&](ZeControlEventArgs& args)
                                 {
                                     ++clicks;
                                     // The handler runs later, from the queue, so the point has to
                                     // travel with the posted event.
                                     EXPECT_EQ(args.point, (ZePoint{12, 7}));
                                 });
    controlstest::Send(button, Message(ZeControlMessage::LeftDown, 12, 7));
    // Running the queue after the press shows that the press alone posts nothing. After the
    // release the count stays 0 until the queue runs again, so the click is not raised inside the
    // message.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(clicks, 0);
    controlstest::Send(button, Message(ZeControlMessage::LeftUp, 12, 7));
    EXPECT_EQ(clicks, 0);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(clicks, 1);

    // Normal and pressed texts differ; disabled, the image and the text fade.
    const ZeBitmap normal = templatetest::Paint(button);
    EXPECT_NEAR(PixelAt(normal, 55, 2).b, 255, 4);
    EXPECT_EQ(PixelAt(normal, 55, 2).r, 0);
    // Set directly instead of by a message, so that painting is tested without posting another
    // click. The sample turns from the blue of the first image to the red of the second.
    button.flags.leftPressed = true;
    const ZeBitmap pressed = templatetest::Paint(button);
    EXPECT_NEAR(PixelAt(pressed, 55, 2).r, 255, 4);
    EXPECT_EQ(PixelAt(pressed, 55, 2).b, 0);
    button.flags.leftPressed = false;
    button.flags.enabled = false;
    EXPECT_NEAR(PixelAt(templatetest::Paint(button), 55, 2).b, 30, 3);
}
} // namespace
