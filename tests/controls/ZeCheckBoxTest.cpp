// Tests of check boxes and radio groups: state cycles, bound bytes, the right-click rule and menu,
// window state, the layout word, and groups that outlive or die before their members.
#include "controls/ZeCheckBox.h"

#include "ZeControlsTestSupport.h"
#include "controls/ZeControlBuilder.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeSTMLDocument.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeElementLooks.h"
#include "tests/support/ZeMenuTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
using controlstest::Message;
using controlstest::StyledScope;

ZeContentPtr Caption(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}

// The box is its own receiver, and the handler holds the counter by reference, so the counter must
// outlive the last change event. The returned number is a copy taken at registration; the tests
// read their own variable instead.
int32_t CountChanges(ZeCheckBox& box, int32_t& counter)
{
    box.ChangeEvent.AddHandler(&box, [&counter](ZeControlEventArgs&) { ++counter; });
    return counter;
}

// The message carries no position beyond what Message gives it. Enter needs two of these, a
// KeyDown and a KeyUp with the same key.
ZeControlMessage KeyMessage(int32_t code, int32_t key)
{
    ZeControlMessage m = Message(code);
    m.key = key;
    return m;
}

// A window with a top layout holding three boxes, laid out on the headless system.
struct BoxWindow
{
    std::unique_ptr<ZeControl> window;
    // Plain pointers to children of the window, in layout order. A test that deletes a box sets
    // its entry to null.
    ZeCheckBox* boxes[3] = {};

    explicit BoxWindow(StyledScope& scope)
        : window(scope.MakeWindow("Boxes"))
    {
        auto* layout = new ZeSideLayout(window.get(), 2);
        for (int i = 0; i < 3; ++i)
        {
            boxes[i] = new ZeCheckBox(window.get(), ZeString::FromUTF8(("Box" + std::to_string(i)).c_str()),
                                      Caption("Option"));
            layout->AddControl(boxes[i]);
        }
        // The boxes are in the layout before the window is created and shown, so their
        // windowPosition is set by the time a test aims a click.
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
    }
    // Aims two pixels inside the box in window coordinates: a box at (10, 40) gets its press at
    // (12, 42). It reads the position at each call, so the window must be laid out first.
    ZeControlMessage InsideLeftDown(int i) const
    {
        return Message(ZeControlMessage::LeftDown, boxes[i]->windowPosition.x + 2, boxes[i]->windowPosition.y + 2);
    }
};
} // namespace

TEST(ZeCheckBoxTest, TogglesThroughItsStatesOnClicksAndEnter)
{
    StyledScope scope;
    BoxWindow w(scope);
    ZeCheckBox& box = *w.boxes[0];
    int32_t changes = 0;
    // Registered once for all steps, so the counter keeps growing and each step compares it with
    // the value it had just before.
    CountChanges(box, changes);

    struct Step
    {
        const char* name;
        bool threeState;
        uint8_t start;
        bool useEnter;
        uint8_t expected;
    };
    // The third step covers a box left at 2 after losing its third state: it goes to 0, not on to
    // 1. With three states the cycle is 0, 1, 2 and back to 0.
    const Step steps[] = {
        {"two states, click 0->1", false, 0, false, 1},    {"two states, Enter 1->0", false, 1, true, 0},
        {"two states holding 2 -> 0", false, 2, false, 0}, {"three states 0->1", true, 0, false, 1},
        {"three states 1->2", true, 1, true, 2},           {"three states 2->0", true, 2, false, 0},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        box.SetThreeState(s.threeState);
        box.SetState(ZeCheckStateReference::Value(s.start));
        // Read after SetState, so a change event raised by preparing the step is not counted as
        // the user's.
        const int32_t before = changes;
        if (s.useEnter)
        {
            ZeControlMessage down = KeyMessage(ZeControlMessage::KeyDown, 13);
            EXPECT_NE(box.OnMessage(down), 0);
            // The state is checked after the release, and press and release together must give a
            // single change event.
            ZeControlMessage up = KeyMessage(ZeControlMessage::KeyUp, 13);
            EXPECT_NE(box.OnMessage(up), 0);
        }
        else
        {
            // No LeftUp follows: a check box toggles on the press itself, unlike a push button,
            // which waits for the release.
            ZeControlMessage down = w.InsideLeftDown(0);
            EXPECT_NE(box.OnMessage(down), 0);
        }
        EXPECT_EQ(box.GetState(), s.expected);
        EXPECT_EQ(changes, before + 1);
    }
    // A press outside the box is taken but changes nothing.
    box.SetState(ZeCheckStateReference::Value(0));
    ZeControlMessage outside = Message(ZeControlMessage::LeftDown, -50, -50);
    EXPECT_NE(box.OnMessage(outside), 0);
    EXPECT_EQ(box.GetState(), 0);
}

TEST(ZeCheckBoxTest, BoundBytesAreNormalisedAndSharedAndImagesCheckTheirState)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Bound");
    uint8_t high = 5;
    // Binding writes the normalised value back into the caller's byte: 5 becomes 2, the highest
    // state. The default is then taken from that corrected value.
    auto* a = new ZeCheckBox(window.get(), ZeString("a"), Caption("a"), ZeCheckStateReference::Outside(&high));
    EXPECT_EQ(high, 2);
    EXPECT_EQ(a->defaultState, 2);
    // As a uint8_t this is 255, yet it ends as 1 while 5 ended as 2. So normalising is not a plain
    // cut to the highest state: the byte form of -1 counts as checked.
    uint8_t negative = static_cast<uint8_t>(-1);
    auto* b = new ZeCheckBox(window.get(), ZeString("b"), Caption("b"), ZeCheckStateReference::Outside(&negative));
    EXPECT_EQ(negative, 1);
    // Writing goes to the bound byte; binding back to the own byte leaves the caller's alone.
    b->SetState(ZeCheckStateReference::Value(0));
    EXPECT_EQ(negative, 0);
    // Own() drops the outside byte. The write of 1 that follows must land in the box's own
    // storage, which the untouched 0 in the caller's byte proves.
    b->SetState(ZeCheckStateReference::Own());
    EXPECT_TRUE(b->HasOwnState());
    b->SetState(ZeCheckStateReference::Value(1));
    EXPECT_EQ(negative, 0);
    // A value passed at construction is just a starting state; there is no outside byte to keep
    // alive.
    auto* c = new ZeCheckBox(window.get(), ZeString("c"), Caption("c"), ZeCheckStateReference::Value(1));
    EXPECT_EQ(c->GetState(), 1);

    EXPECT_EQ(a->GetImage(0), nullptr);
    // The arguments run checked, unchecked, third, while GetImage takes the state number: 1 gives
    // the first, 0 the second and 2 the third.
    a->SetImages(Caption("on"), Caption("off"), Caption("third"));
    ASSERT_NE(a->GetImage(2), nullptr);
    EXPECT_EQ(a->GetImage(2)->GetText(), ZeString("third"));
    try
    {
        // Caught by hand rather than with EXPECT_THROW so that the message text can be checked
        // too.
        a->GetImage(3);
        FAIL() << "a state of 3 has no image";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Invalid checkbox state to get image to."));
    }
}

TEST(ZeCheckBoxTest, RightClickOpensTheMenuOrResetsAsRightClickDefaultDecides)
{
    StyledScope scope;
    BoxWindow w(scope);
    ZeCheckBox& box = *w.boxes[0];
    // The default differs from the state of 1 that each case starts with, so a reset shows as a
    // change to 0.
    box.defaultState = 0;
    ZeGlobalSettings& settings = ZeGetGlobalSettings();
    // The settings are shared by the whole process, so the value is put back after the cases for
    // the tests that follow.
    const bool saved = settings.rightClickDefault;
    struct Case
    {
        const char* name;
        bool rightClickDefault;
        uint8_t modifiers;
        bool menu;
    };
    // The setting picks what a plain right click does, and Ctrl alone picks the other action. Ctrl
    // with Shift does not count as Ctrl alone: with the setting off it opens the menu, as a plain
    // click does.
    const Case cases[] = {
        {"plain release, setting off: menu", false, 0, true},
        {"Ctrl release, setting off: reset", false, kModifierControl, false},
        {"Ctrl+Shift release, setting off: menu", false, kModifierControl | kModifierShift, true},
        {"plain release, setting on: reset", true, 0, false},
        {"Ctrl release, setting on: menu", true, kModifierControl, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings.rightClickDefault = c.rightClickDefault;
        box.SetState(ZeCheckStateReference::Value(1));
        // The release decides; no RightDown is sent before it.
        ZeControlMessage up = Message(ZeControlMessage::RightUp, 0, 0, c.modifiers);
        EXPECT_NE(box.OnMessage(up), 0);
        // The menu is looked up by its owner, the box. When the click reset the box there is none,
        // and the cast of null stays null.
        auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(&box));
        EXPECT_EQ(menu != nullptr, c.menu);
        EXPECT_EQ(box.GetState(), c.menu ? 1 : 0);
        if (menu)
        {
            // Without a help text the menu has no "Help" item.
            ASSERT_EQ(menu->GetCount(), 1);
            EXPECT_EQ(menu->GetMenuItem(0)->GetValue(), 1);
            // The menu is ended and deleted before the next case, or a reset case would still find
            // the old one. The pointer must not be used after this.
            menu->Cancel();
            ZeMenuOwnerSlot::DeleteEnded();
        }
    }
    settings.rightClickDefault = saved;

    // With help, "Help" follows "Default value"; choosing "Default value" resets the box.
    box.SetHelp(ZeString("Switches the thing."));
    box.SetState(ZeCheckStateReference::Value(1));
    box.ShowMenu();
    auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(&box));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), 2);
    EXPECT_EQ(menu->GetMenuItem(1)->GetValue(), 2);
    // Each row carries its caption and its description line.
    const auto rowText = [&](int32_t i) { return ZeMenuRowText(*menu, i); };
    EXPECT_NE(rowText(0).find("Default value"), std::string::npos) << rowText(0);
    EXPECT_NE(rowText(0).find("Resets the parameter to its default value."), std::string::npos) << rowText(0);
    EXPECT_NE(rowText(1).find("Help"), std::string::npos) << rowText(1);
    EXPECT_NE(rowText(1).find("Displays information about the parameter."), std::string::npos) << rowText(1);
    // Stands in for choosing the first row: the code equals that item's value, 1, and the handlers
    // run at once instead of waiting for a tick.
    ZeControlEventArgs args;
    args.code = 1;
    menu->ChosenEvent.ExecuteImmediately(args);
    EXPECT_EQ(box.GetState(), 0);
    menu->Cancel();
    ZeMenuOwnerSlot::DeleteEnded();
}

TEST(ZeCheckBoxTest, WindowStateAndLayoutWord)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Words");
    ZeXMLElement layout;
    // "check" and "default" differ on purpose: the box must start at 0 and still remember 1 as its
    // default.
    controlstest::Parse(layout, "<window><vertical><checkbox id=\"box\" text=\"Loud\" threestate=\"1\" default=\"1\" "
                                "check=\"0\" radiobutton=\"1\"/><progressbar id=\"bar\" min=\"10\" max=\"20\" "
                                "value=\"15\"/></vertical></window>");
    window->LoadProperties(layout);
    auto* box = dynamic_cast<ZeCheckBox*>(window->FindControl(ZeString("box")));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsThreeState());
    EXPECT_TRUE(box->IsRadio());
    EXPECT_EQ(box->defaultState, 1);
    EXPECT_EQ(box->GetState(), 0);
    EXPECT_EQ(box->controlType, 10);

    ZeXMLElement state;
    box->SetState(ZeCheckStateReference::Value(2));
    EXPECT_TRUE(box->SaveState(state));
    EXPECT_TRUE(state.HasAttribute(ZeHashedString(ZeString("check"))));
    // GetAttribute takes no name: it reads the attribute that HasAttribute has just found, so the
    // two calls must stay in this order.
    EXPECT_EQ(state.GetAttribute().ToInt(), 2);
    // Moved away from 2 first, so that the 2 expected below can come only from the loaded state.
    box->SetState(ZeCheckStateReference::Value(0));
    box->LoadState(state);
    EXPECT_EQ(box->GetState(), 2);
    // A state without "check" restores the default.
    ZeXMLElement empty;
    box->LoadState(empty);
    EXPECT_EQ(box->GetState(), 1);
    box->SetState(ZeCheckStateReference::Value(0));
    box->LoadDefaultState();
    EXPECT_EQ(box->GetState(), 1);
}

TEST(ZeRadioGroupTest, KeepsOneMemberCheckedAndSurvivesEitherDestructionOrder)
{
    StyledScope scope;
    BoxWindow w(scope);
    {
        ZeRadioGroup group;
        // Two boxes are checked before they join, to show that the first one added keeps the
        // selection.
        w.boxes[0]->SetState(ZeCheckStateReference::Value(1));
        w.boxes[1]->SetState(ZeCheckStateReference::Value(1));
        group.Add(w.boxes[0]);
        group.Add(w.boxes[1]);
        group.Add(w.boxes[2]);
        // A checked newcomer to a group with a selection is unchecked.
        EXPECT_EQ(w.boxes[1]->GetState(), 0);
        EXPECT_EQ(group.GetSelected(), w.boxes[0]);
        EXPECT_TRUE(w.boxes[2]->IsRadio());

        // Setting a member to 0 leaves it checked and unchecks the others.
        w.boxes[2]->SetState(ZeCheckStateReference::Value(0));
        EXPECT_EQ(w.boxes[2]->GetState(), 0);
        // Box 0 holds the selection here, so writing 0 to the unselected boxes 1 and 2 leaves them
        // at 0. The write of 1 below is what moves the selection from box 0 to box 1.
        w.boxes[1]->SetState(ZeCheckStateReference::Value(0));
        EXPECT_EQ(w.boxes[1]->GetState(), 0);
        w.boxes[1]->SetState(ZeCheckStateReference::Value(1));
        EXPECT_EQ(w.boxes[0]->GetState(), 0);
        EXPECT_EQ(w.boxes[1]->GetState(), 1);
        EXPECT_EQ(group.GetSelected(), w.boxes[1]);

        // Clicking the checked member keeps it checked and still fires the change event.
        int32_t changes = 0;
        CountChanges(*w.boxes[1], changes);
        // A click cannot empty the group: where a lone two-state box would go from 1 to 0, the
        // selected member stays at 1.
        ZeControlMessage down = w.InsideLeftDown(1);
        w.boxes[1]->OnMessage(down);
        EXPECT_EQ(w.boxes[1]->GetState(), 1);
        EXPECT_EQ(changes, 1);

        // A member destroyed before its group leaves it.
        delete w.boxes[2];
        // Cleared because the window's other boxes are still used through this array. The count of
        // 2 shows that the deleted box took itself out of the group.
        w.boxes[2] = nullptr;
        EXPECT_EQ(group.Count(), 2);
        group.Select(w.boxes[0]);
        EXPECT_EQ(w.boxes[0]->GetState(), 1);
        EXPECT_EQ(w.boxes[1]->GetState(), 0);
    }
    // The group went first: no member points at it, and the boxes still work alone.
    EXPECT_EQ(w.boxes[0]->radioGroup, nullptr);
    EXPECT_EQ(w.boxes[1]->radioGroup, nullptr);
    // Box 0 was the selected member, and now that it has no group it can be unchecked directly.
    w.boxes[0]->SetState(ZeCheckStateReference::Value(0));
    EXPECT_EQ(w.boxes[0]->GetState(), 0);

    // Clear forgets the members the same way.
    ZeRadioGroup group;
    group.Add(w.boxes[0]);
    group.Clear();
    EXPECT_EQ(w.boxes[0]->radioGroup, nullptr);
    EXPECT_EQ(group.Count(), 0);
}

TEST(ZeCheckBoxTest, DescribedBoxShowsABoldTitleAndItsDescription)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Described");
    uint8_t flag = 1;
    ZeCheckBox* box =
        ZeCheckBox::ZeCheckBox_Described(window.get(), ZeString("gpu"), ZeString("Use the GPU"),
                                         ZeString("Draws with OpenGL."), ZeCheckStateReference::Outside(&flag));
    const ZeContent* content = box->GetContentHandle()->Get();
    ASSERT_NE(content, nullptr);
    EXPECT_NE(content->GetSTML(), nullptr);
    EXPECT_EQ(content->alignment, 1);
    EXPECT_EQ(box->GetState(), 1);
    // The box is bound to the caller's flag, so toggling from 1 writes 0 straight into it.
    box->Toggle();
    EXPECT_EQ(flag, 0);
}

// A control added with a check box in front: the box takes the label's place ("<id>Label", the
// control's label) and is bound to the caller's truth value, or to its own state without one.
TEST(ZeCheckBoxTest, AddWithCheckBoxPutsABoundBoxBeforeTheControl)
{
    StyledScope scope;
    auto window = scope.MakeWindow("W");
    bool pressedColor = true;
    // A check box serves here as the control to be labelled; its own state plays no part in the
    // test.
    auto* color = new ZeCheckBox(window.get(), ZeString("Color"), Caption("x"));
    ZeCheckBox* box = ZeControlBuilder::AddWithCheckBox(window.get(), Caption("Color pressed"), color, &pressedColor);
    EXPECT_EQ(box->id, ZeString("ColorLabel"));
    EXPECT_EQ(box->parent, window.get());
    EXPECT_EQ(color->label, box);
    EXPECT_EQ(color->layoutRatio.x, 100);
    EXPECT_TRUE(box->IsChecked());
    // The box works on the caller's bool itself, so no copying back is needed after a toggle.
    box->Toggle();
    EXPECT_FALSE(pressedColor);
    ASSERT_EQ(window->layouts.Count(), 1);
    ASSERT_EQ(window->layouts[0]->controls.Count(), 2);
    EXPECT_EQ(window->layouts[0]->controls[0], box);
    EXPECT_EQ(window->layouts[0]->controls[1], color);

    auto* other = new ZeCheckBox(window.get(), ZeString("Other"), Caption("y"));
    ZeCheckBox* own = ZeControlBuilder::AddWithCheckBox(window.get(), Caption("Other"), other, nullptr);
    EXPECT_TRUE(own->HasOwnState());
    // The second call adds to the layout made by the first instead of creating another.
    EXPECT_EQ(window->layouts.Count(), 1);
    // The label dies before its control, which must then drop its pointer to it.
    delete box;
    EXPECT_EQ(color->label, nullptr);
}

TEST(ZeCheckBoxTest, TheCaptionStartsRightAfterTheBoxColumn)
{
    // The built-in look: border 2, a 16-pixel box and the content space 4 before the caption.
    StyledScope scope;
    BoxWindow w(scope);
    for (ZeCheckBox* box : w.boxes)
    {
        SCOPED_TRACE(box->id.ToUTF8());
        // The sum is 22: pixels 0 to 21 belong to the border, box and space, and the caption
        // starts at the next one.
        EXPECT_EQ(box->clientRect.x1, 2 + 16 + 4);
        // The caption runs to the right border (2 + the other half of the column), and the laid-out box
        // is as wide as its minimal size.
        EXPECT_EQ(box->clientRect.x2, box->size.width - 1 - 2);
        EXPECT_EQ(box->size.width, box->minimalSize.width);
    }
}

TEST(ZeCheckBoxTest, AnOwnPictureOfTheStateIsMeasuredForTheBoxColumn)
{
    // The pictures are not owned by the contents: they outlive the window.
    ZeBitmap wide(30, 10);
    ZeBitmap narrow(4, 10);
    StyledScope scope;
    BoxWindow w(scope);
    ZeCheckBox& box = *w.boxes[0];
    ZeContentPtr on;
    on.Edit().SetBitmap(&wide);
    ZeContentPtr off;
    off.Edit().SetBitmap(&narrow);
    // Without the content's own margin the measured width is the picture's.
    on.Edit().SetBorder(ZePoint{0, 0});
    off.Edit().SetBorder(ZePoint{0, 0});
    ZeBitmap target(64, 32);
    // The paint state is read once, before the cases change the box, so the widths below must
    // follow the box's current state and not the drawer.
    ZeStyledControlDrawer drawer(&box, box.GetPaintState());
    drawer.SetTarget(&target);
    struct Case
    {
        const char* name;
        bool images;
        uint8_t state;
        int32_t width;
    };
    // The case without pictures has to come first, because the loop sets the pictures and does not
    // take them away again.
    const Case cases[] = {
        {"no pictures: the style's box", false, 1, 0},
        {"the wide picture of the checked state", true, 1, 30},
        {"the narrow picture of the unchecked state", true, 0, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.images)
            box.SetImages(on, off, ZeContentPtr());
        box.SetState(ZeCheckStateReference::Value(c.state));
        // A fresh request for each case, so no width or paint function is left over from the one
        // before.
        ZeStandardLookRequest request;
        box.FillLookRequest(request, drawer);
        // A width of 0 means no picture was measured and the style's own box is used; otherwise it
        // is the width of the picture for the current state, 30 or 4.
        EXPECT_EQ(request.checkContentWidth, c.width);
        EXPECT_EQ(request.paintCheckContent != nullptr, c.images);
    }
}
