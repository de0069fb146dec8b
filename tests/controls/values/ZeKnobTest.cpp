// Tests of knobs and rotators: caption from the layout, text area, turning by choices, help, sizes.
#include "controls/values/ZeKnob.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeStandardControls_Internal.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::StyledScope;

TEST(ZeKnob, LayoutWordsBuildKnobsAndRotatorsWithTheirCaptions)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement layout;
    // The second word is in capitals and is recognised all the same. Both words build a ZeKnob;
    // controlType tells them apart, 14 for the knob and 13 for the rotator.
    controlstest::Parse(layout, "<window><top>"
                                "<knob id=\"k\" label=\"Gain\"><value type=\"int\" min=\"0\" max=\"2\"/></knob>"
                                "<ROTATOR id=\"r\" label=\"Cutoff\"/></top></window>");
    window->LoadProperties(layout);
    auto* knob = dynamic_cast<ZeKnob*>(window->FindControl(ZeString("k")));
    auto* rotator = dynamic_cast<ZeKnob*>(window->FindControl(ZeString("r")));
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(rotator, nullptr);
    EXPECT_EQ(knob->controlType, 14);
    EXPECT_EQ(knob->unitsPerStep, 333);
    EXPECT_EQ(knob->GetCaptionHandle()->GetText(), ZeString("Gain"));
    EXPECT_EQ(knob->GetCaptionHandle()->Get()->textFlags, 25);
    EXPECT_EQ(knob->GetNameContent().GetText(), ZeString("Gain"));
    EXPECT_EQ(knob->layoutRatio, (ZePoint{100, 0}));
    EXPECT_EQ(rotator->controlType, 13);
    EXPECT_EQ(rotator->fontIndex, 4);
    // The rotator has no value element in the layout, so it gets no binding and its unitsPerStep
    // is 1.
    EXPECT_EQ(rotator->binding, nullptr);
    EXPECT_EQ(rotator->unitsPerStep, 1);
    ZeXMLElement help;
    rotator->GetHelp(help);
    EXPECT_EQ(help.FindAttribute(ZeHashedString(ZeString("controlname")))->GetValue().ToString(), ZeString("Knob"));

    // The style measures the knob around its texts: at least the knob's picture, wider with a long label.
    const ZeSize plain = knob->GetContentMinimalSize(ZeSize{});
    EXPECT_GT(plain.width, 0);
    EXPECT_GT(plain.height, 0);
    knob->SetCaptionContent(ZeContentPtr(ZeString("A much longer knob caption"), 24));
    EXPECT_GT(knob->GetContentMinimalSize(ZeSize{}).width, plain.width);
}

TEST(ZeKnob, PlainPressesAnywhereTurnTheKnobAndShiftPressesEnterText)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    // The hooks are shared by all value controls, so they are copied here and put back at the end.
    // An ASSERT in between would leave the test before that, whereas the EXPECT checks go on after
    // a failure.
    ZeValueControlHooks saved = ZeGetValueControlHooks();
    int32_t entries = 0;
    int32_t menus = 0;
    ZeGetValueControlHooks().enterText = [&](ZeControl&, const ZeString&, const ZeString&, ZeString&)
    {
        ++entries;
        return false;
    };
    // The number returned counts as the choice made in the menu, which is how i becomes 7 below.
    ZeGetValueControlHooks().showChoices = [&](ZeControl&, ZeValueBinding&)
    {
        ++menus;
        return 7;
    };
    int32_t i = 5;
    auto* knob = new ZeKnob(window.get(), ZeString("k"), new ZeValueBindingInt(ZeValueRef<int32_t>(&i), 0, 9), true);
    // The square of the knob is 40 by 40 at the left end, so x = 41 in the cases below is just
    // right of it.
    knob->size = ZeSize{120, 40};
    // The caption and the value text are drawn over the knob across its width: a plain press anywhere
    // on it turns the knob; Shift makes the press one for the text (here: the menu of the values).
    struct Case
    {
        const char* name;
        ZePoint point;
    };
    for (const Case& c : {Case{"on the square", {20, 20}}, Case{"right of the square", {41, 20}},
                          Case{"at the right end", {118, 38}}, Case{"on the value text", {80, 35}}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(knob->IsOnTextArea(c.point));
        ZeControlMessage down;
        down.code = ZeControlMessage::LeftDown;
        down.x = c.point.x;
        down.y = c.point.y;
        // Set by hand, since the message goes straight to OnMessage.
        knob->flags.leftPressed = true;
        knob->OnMessage(down);
        EXPECT_TRUE(knob->dragging);
        // The release has the position of the press, so this is a click without movement. It ends
        // the drag and, as the count after the loop shows, opens no menu.
        ZeControlMessage up = down;
        up.code = ZeControlMessage::LeftUp;
        knob->OnMessage(up);
        EXPECT_FALSE(knob->dragging);
    }
    EXPECT_EQ(menus, 0);
    ZeControlMessage press;
    press.code = ZeControlMessage::LeftDown;
    press.x = 80;
    press.y = 20;
    press.modifiers = 0x40; // Shift
    // A plain press at x = 80 starts a drag in the loop above; with Shift it must not. The menu is
    // counted after the release.
    knob->flags.leftPressed = true;
    knob->OnMessage(press);
    EXPECT_FALSE(knob->dragging);
    ZeControlMessage release = press;
    release.code = ZeControlMessage::LeftUp;
    knob->OnMessage(release);
    // A stepped value shows the menu of its values instead of the text entry.
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(i, 7);
    // Back to 5, so that the result of the drag cannot be confused with the 7 from the menu.
    i = 5;
    press.modifiers = 0;

    // On the square a press drags: 10 choices move one choice per 25 pixels.
    press.x = 20;
    knob->OnMessage(press);
    EXPECT_TRUE(knob->dragging);
    ZeControlMessage move = press;
    move.code = ZeControlMessage::MouseMove;
    // From y = 20 to y = -5 is 25 pixels upwards, which is one choice, so 5 becomes 6. The point
    // lies above the control: a drag goes on outside it.
    move.y = -5;
    knob->OnMessage(move);
    EXPECT_EQ(i, 6);
    // The lambdas above refer to locals of this test, so they must be gone from the hooks before
    // it returns.
    ZeGetValueControlHooks() = saved;
}
} // namespace

TEST(ZeKnob, ItsPlacementIsTheNearestFrameAroundIt)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    // Each control made here belongs to its parent, so the plain pointer is enough and nothing is
    // deleted by hand.
    auto frame = [](ZeControl* parent, ZeControlType type)
    {
        auto* c = new ZeControl(parent, ZeString("f"));
        c->controlType = static_cast<int32_t>(type);
        return c;
    };
    struct Case
    {
        const char* name;
        std::vector<ZeControlType> frames; // outermost first, below the window
        int32_t placement;
    };
    // Seen from the knob outwards, the first frame that counts decides: a display inside a control
    // gives the display's 5, not the control's 4. An Empty panel is passed over, so a knob in one
    // still gets the 4 of the control around it. With no frame at all the result is 2.
    const Case cases[] = {{"directly in the window", {}, 2},
                          {"in a control", {ZeControlType::Control}, 4},
                          {"in a display inside a control", {ZeControlType::Control, ZeControlType::Display}, 5},
                          {"in an untyped panel inside a control", {ZeControlType::Control, ZeControlType::Empty}, 4},
                          {"in an edit box inside a control", {ZeControlType::Control, ZeControlType::Edit}, 17},
                          {"in a menu inside a display", {ZeControlType::Display, ZeControlType::Menu}, 23}};
    double value = 0.5;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeControl* parent = window.get();
        // Each frame becomes the parent of the next, so the last one listed holds the knob
        // directly.
        for (ZeControlType type : c.frames)
            parent = frame(parent, type);
        auto* knob =
            new ZeKnob(parent, ZeString("k"), new ZeValueBindingDouble(ZeValueRef<double>(&value), 0, 1), true);
        EXPECT_EQ(ze::detail::KnobPlacementOf(knob), c.placement);
        // The style target carries it, so that the knob's brightness follows the variant it is painted with.
        ZeVellumar* style = ze::detail::StyleOf(knob);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(ze::detail::StyleTargetOf(*style, *knob, knob->GetPaintState()).placement, c.placement);
    }
}

TEST(ZeKnob, TheLabelStaysBesideTheKnobPicture)
{
    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    double value = 0.3;
    // Both knobs show the same value and differ in the caption alone, so a differing pixel comes
    // from the label.
    auto make = [&](const char* label)
    {
        auto* knob =
            new ZeKnob(window.get(), ZeString("k"), new ZeValueBindingDouble(ZeValueRef<double>(&value), 0, 1), true);
        knob->SetCaptionContent(ZeContentPtr(ZeString::FromUTF8(label), 25));
        return knob;
    };
    ZeKnob* labelled = make("Cutoff frequency");
    ZeKnob* plain = make("");
    // Both knobs are painted at one size, taken from the labelled one, because the pixels are
    // compared position by position.
    const ZeSize size{160, labelled->GetContentMinimalSize(ZeSize{0, 0}).height};
    const ZeColor background = ZeColor::FromRGBA(30, 30, 36, 255);
    ZeBitmap withLabel = controlstest::PaintAlone(*labelled, size, background);
    ZeBitmap without = controlstest::PaintAlone(*plain, size, background);
    withLabel.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("knob_label.png")));
    // The knob picture (at the left edge) looks the same with and without the label, and the label is
    // painted right of it.
    int32_t pictureRight = -1;
    // The picture is searched for in a square at the left end, as wide as the knob is high.
    // pictureRight ends as the last column with a painted pixel, or stays -1 if nothing was
    // painted.
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.height; ++x)
            if (without.GetPixel(x, y) != background)
                pictureRight = std::max(pictureRight, x);
    // A blank painting would leave -1, and the comparison below would then have no columns to
    // check.
    ASSERT_GT(pictureRight, 10);
    // Counts the pixels that the label changes right of the picture, in the upper half alone. Up
    // to pictureRight no pixel may differ, and the ASSERT there stops at the first one instead of
    // reporting them all.
    int32_t labelPixels = 0;
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x)
        {
            if (x <= pictureRight)
                ASSERT_EQ(withLabel.GetPixel(x, y), without.GetPixel(x, y)) << x << "," << y;
            else if (y < size.height / 2)
                labelPixels += withLabel.GetPixel(x, y) != without.GetPixel(x, y);
        }
    EXPECT_GT(labelPixels, 50);
}
