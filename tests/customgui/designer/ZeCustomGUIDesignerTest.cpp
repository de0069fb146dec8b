// Tests of the custom GUI designer window: the item interface it relies on, the item list
// commands, the project file and style import, and the window opened from the plug-in.
#include "customgui/designer/ZeCustomGUIDesigner.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/panels/ZeScroller.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeValueButton.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "customgui/designer/ZeCustomGUIItemWindow.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "customgui/runtime/ZeCustomPlugin.h"
#include "customgui/runtime/ZeCustomPluginEditor.h"
#include "dialogs/files/ZeDirectorySelectorWindow.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "graphs/special/ZeFontSelector.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeClipboard.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "platform/ZeMessageBox.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZeCategorizer.h"
#include "presets/ZeDeviceInfo.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/customgui/model/ZeCustomGUIItemTestSupport.h"
#include "tests/io/ZeMemoryLimitSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
// Every box is recorded; questions get the answer set here.
std::vector<std::string> g_boxes;
// Index of the button a question returns: the delete test uses 0 for "Yes" and 1 for "No". The
// fixture does not reset it, so a test that reaches a question sets it first.
int32_t g_answer = 0;
// A free function has no fixture to reach, which is why the recorded texts live at namespace
// level.
void RecordBox(const ZeMessageBoxRequest& request)
{
    g_boxes.push_back(request.text);
}
// Questions land in the same list as plain boxes, so a count of g_boxes covers both kinds.
int32_t AnswerQuestion(const ZeMessageBoxRequest& request)
{
    g_boxes.push_back(request.text);
    return g_answer;
}

// The fixture's designer has no plug-in. Tests about targets, devices or the run time build their
// own plug-in and host, and either make a second designer or replace this one.
class ZeCustomGUIDesignerTest : public ::testing::Test
{
protected:
    // Both hooks are in place before the designer is constructed, so a box raised during
    // construction is recorded too and cannot wait for a user.
    ZeCustomGUIDesignerTest()
    {
        g_boxes.clear();
        m_box = ZeMessageBox::SetHook(&RecordBox);
        m_question = ZeMessageBox::SetQuestionHook(&AnswerQuestion);
        designer = std::make_unique<ZeCustomGUIDesigner>(scope.module.GetRootWindow(), nullptr);
    }
    // The designer goes first, while the recording hooks still stand and the style module is
    // alive. After that the hooks found at the start are put back for the next test.
    ~ZeCustomGUIDesignerTest() override
    {
        designer.reset();
        ZeMessageBox::SetHook(m_box);
        ZeMessageBox::SetQuestionHook(m_question);
    }
    // Asks the designer each time because several tests replace it. A reference kept from before
    // such a replacement would dangle.
    ZeCustomGUI& Project() { return designer->GetProject(); }
    // The designer laid out at 1200 x 900 and painted; the picture is written under test-output.
    ZeBitmap* Shoot(const char* name)
    {
        // The far corner of a window rectangle is inclusive: 0 to 1199 is 1200 pixels wide and 0
        // to 899 is 900 high.
        ZeTestShowWindow(*scope.system, *designer);
        designer->SetWindowRect(ZeRect{0, 0, 1199, 899});
        designer->LayoutWindow();
        scope.system->Frame(designer.get());
        // A null buffer skips the file and is handed on, so callers that read pixels assert on the
        // result first.
        ZeBitmap* shot = scope.system->GetBackBuffer(designer.get());
        if (shot != nullptr)
            shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath(name)));
        return shot;
    }
    // Items of the given types appended in order, each height 10 * (row + 1), named by their row.
    void Fill(std::initializer_list<const char*> types)
    {
        // Row 0 gets height 10 and row 5 gets 60, so a height tells which row an item came from.
        // The common y of 100 gives the duplicate test a known start.
        for (const char* type : types)
        {
            ZeCustomGUIItem* item = Project().AddItem(ZeCustomGUIItem::Create(ZeString::FromUTF8(type)));
            // Counts from the end of the project, not from the start of this call: with one item
            // already present, the next one is named "1" and is 20 high.
            const int32_t row = Project().GetItemCount() - 1;
            item->name = ZeString::FromInteger(row);
            item->height = 10 * (row + 1);
            item->y = 100;
        }
    }
    // Joins the names in list order with a star after each selected one, as in "5* 9* 0". An item
    // with an empty name shows as nothing or as a bare star.
    std::string Names()
    {
        std::string text;
        for (int32_t i = 0; i < Project().GetItemCount(); ++i)
            text += (i ? " " : "") + Project().GetItem(i)->name.ToUTF8() + (Project().GetItem(i)->selected ? "*" : "");
        return text;
    }

    // Declared before the designer so that the module, its windows and the temporary data folder
    // outlive it. The destructor resets the designer explicitly as well.
    stylescopetest::ModuleScope scope;
    cguitest::DataScope data;
    std::unique_ptr<ZeCustomGUIDesigner> designer;

private:
    // What SetHook and SetQuestionHook returned at the start, kept for the destructor to
    // reinstall.
    ZeMessageBoxHook m_box = nullptr;
    ZeQuestionBoxHook m_question = nullptr;
};
} // namespace

// What the designer asks of each item type: whether it has a target, takes a style, and makes a
// new item of its own type.
TEST(ZeCustomGUIDesignerItemTest, TypesAnswerTheDesignersQuestions)
{
    // One row per item type with the answers a freshly created item gives. Properties that change
    // an answer are tested after the loop.
    struct Case
    {
        const char* type;
        bool hasTarget;
        bool takesStyle;
    };
    const Case cases[] = {
        {"Analyzer", false, true}, {"Tuner", false, true}, {"Panel", false, true}, {"Image", false, false},
        {"Text", true, true},      {"Knob", true, true},   {"Button", true, true}, {"Selector", true, true},
        {"Menu", true, true},      {"Units", true, true},  {"Slider", true, true}, {"XYPad", true, true},
        {"Order", true, true},     {"Meter", true, true},  {"Needle", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The type is passed in lower case while the expected name keeps its capitals: Create
        // ignores case and the item reports the proper spelling.
        ZeString lower = ZeString::FromUTF8(c.type);
        lower.MakeLower();
        std::unique_ptr<ZeCustomGUIItem> item = ZeCustomGUIItem::Create(lower);
        EXPECT_EQ(item->typeName.ToUTF8(), std::string(c.type));
        EXPECT_EQ(item->HasTarget(), c.hasTarget);
        EXPECT_EQ(item->TakesStyle(), c.takesStyle);
        // 7 marks the source item. CreateNew has to return the type's own defaults, so a result
        // that is 7 wide would mean the item was copied.
        item->width = 7;
        std::unique_ptr<ZeCustomGUIItem> fresh = item->CreateNew();
        EXPECT_EQ(fresh->typeName, item->typeName);
        EXPECT_NE(fresh->width, 7);
    }
    // An image that stays off the background is a control; a text that renders into the background
    // and does not control is none.
    auto image = ZeCustomGUIItem::Create(ZeString("Image"));
    image->renderToBackground = false;
    EXPECT_TRUE(image->HasTarget());
    auto text = ZeCustomGUIItem::Create(ZeString("Text"));
    static_cast<ZeCustomGUITextItem*>(text.get())->controlIfPossible = false;
    EXPECT_FALSE(text->HasTarget());

    // A text without its own text follows an edited name; with one it does not.
    int32_t changes = 0;
    // Counts the change events: AfterEdit raises one while the text is empty, because the shown
    // name changed. Once "Gain" is set the name is not what is shown, so the count stays at 1.
    ZeEventReceiver receiver;
    text->changedEvent.AddHandler(&receiver, [&changes](ZeCustomGUIItemEventArgs&) { ++changes; });
    text->AfterEdit();
    EXPECT_EQ(changes, 1);
    static_cast<ZeCustomGUITextItem*>(text.get())->text = ZeString("Gain");
    text->AfterEdit();
    EXPECT_EQ(changes, 1);

    // Type defaults the designer's users see first.
    auto knob = ZeCustomGUIItem::Create(ZeString("Knob"));
    auto slider = ZeCustomGUIItem::Create(ZeString("Slider"));
    EXPECT_EQ(static_cast<ZeCustomGUIKnobItem*>(knob.get())->units.ToUTF8(), "Min;Max");
    EXPECT_EQ(static_cast<ZeCustomGUISliderItem*>(slider.get())->units.ToUTF8(), "Silence;;;0dBFS");
    auto selector = ZeCustomGUIItem::Create(ZeString("Selector"));
    EXPECT_EQ(selector->width, 256);
    EXPECT_EQ(selector->height, 64);
    // The list text gives position and size in one bracket. Position 0,0 and size 256x64 are what
    // a new Menu starts with.
    EXPECT_EQ(ZeCustomGUIItem::Create(ZeString("Menu"))->GetListText().ToUTF8(), "Menu  (0,0  256x64)");
}

TEST_F(ZeCustomGUIDesignerTest, ANewDesignerShowsABlackBackgroundAndNoItems)
{
    // Other tests calculate from this starting size, among them the centring, resizing and row
    // wrapping ones. Changing the default means reworking their expected numbers.
    EXPECT_EQ(Project().background.GetWidth(), 1400);
    EXPECT_EQ(Project().background.GetHeight(), 1000);
    EXPECT_EQ(Project().background.GetPixel(700, 500), ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_EQ(Project().sizeText.ToUTF8(), "Size: 1400 x 1000");
    EXPECT_EQ(Project().GetItemCount(), 0);
    EXPECT_EQ(Project().settings.snap, 8);
    EXPECT_EQ(Project().settings.subSizeCount, 2);
    EXPECT_EQ(designer->colorMarkers[8], ZeColor::FromRGBA(0x80, 0x80, 0x80, 255));
    // An opaque alpha matters because a marker's colour is copied into the items as it stands.
    EXPECT_EQ(designer->colorMarkers[0].a, 255);
    EXPECT_EQ(designer->GetItemsList()->GetCount(), 0);
}

// Each tick of the animation timer advances the two phases by the speed (the second at 0.73987562
// of it), wraps a phase past 1.1 to -0.1, and hands them to the items as the values they show; a
// speed below 0.00001, or one that is not a number, leaves the phases alone and the items still.
TEST_F(ZeCustomGUIDesignerTest, TheAnimationTimerSweepsTheItemsPreviewValues)
{
    // The phase and the shown value are separate columns because the phase runs outside 0 to 1. In
    // "past the top" three ticks of 0.4 give 1.2, which exceeds 1.1 and wraps to -0.1, and the
    // knob shows that as 0.0. The second phase reaches only 1.2 x 0.73987562, about 0.888, and
    // does not wrap.
    struct Case
    {
        const char* name;
        double speed;
        int32_t ticks;
        double phase1;
        double phase2;
        double shown1;
        double shown2;
    };
    const Case cases[] = {
        {"still", 0.0, 5, 0.0, 0.0, 0.5, 0.5},
        {"below the threshold", 0.000009, 5, 0.0, 0.0, 0.5, 0.5},
        {"not a number", std::nan(""), 5, 0.0, 0.0, 0.5, 0.5},
        {"two ticks", 0.25, 2, 0.5, 0.5 * 0.73987562, 0.5, 0.5 * 0.73987562},
        {"past the top", 0.4, 3, -0.1, 1.2 * 0.73987562, 0.0, 1.2 * 0.73987562},
    };
    // One knob serves all cases. It holds no state of its own between them; the phases and preview
    // values are reset at the top of the loop.
    ZeCustomGUIItem* knob = Project().AddItem(ZeCustomGUIItem::Create(ZeString("Knob")));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        designer->animationPhase[0] = designer->animationPhase[1] = 0.0;
        // 0.5 is the still value, which the first three cases must go on showing.
        Project().previewValue = Project().previewValue2 = 0.5;
        Project().settings.animate = c.speed;
        for (int32_t i = 0; i < c.ticks; ++i)
            designer->OnAnimationTimer();
        // The phases are sums of floating point steps, so they are compared with a tiny tolerance.
        EXPECT_NEAR(designer->animationPhase[0], c.phase1, 1e-12);
        EXPECT_NEAR(designer->animationPhase[1], c.phase2, 1e-12);
        EXPECT_NEAR(knob->GetShownValue(false), c.shown1, 1e-12);
        EXPECT_NEAR(knob->GetShownValue(true), c.shown2, 1e-12);
    }
    // Stopped after it ran, the phases stay where they are and the items show the still value.
    designer->animationPhase[0] = designer->animationPhase[1] = 0.0;
    // Two ticks of 0.25 bring the first phase to 0.5, which equals the still value. The second
    // phase is then about 0.37, so it is the second shown value that proves the knob left the
    // phases and went back to the still value.
    Project().settings.animate = 0.25;
    designer->OnAnimationTimer();
    designer->OnAnimationTimer();
    Project().settings.animate = 0.0;
    designer->OnAnimationTimer();
    EXPECT_NEAR(designer->animationPhase[0], 0.5, 1e-12);
    EXPECT_EQ(knob->GetShownValue(false), 0.5);
    EXPECT_EQ(knob->GetShownValue(true), 0.5);
}

// A first opening shows the column and a wide canvas beside it; the window can be resized (the
// desktop is given no maximum), the canvas takes what it gains, and the next opening comes back at
// the size the window was left at (its state "CustomGUIDesigner").
TEST_F(ZeCustomGUIDesignerTest, TheWindowOpensWithItsCanvasShownAndResizesAndKeepsItsSize)
{
    // Sizes are compared as whole ZeSize values: the first opening, the size after dragging, and
    // the "no limit" answer.
    const ZeSize first{1270, 1000};
    const ZeSize enlarged{1470, 1050};
    const ZeSize none{0, 0};
    designer->ShowWindow();
    scope.system->Frame(designer.get());
    EXPECT_EQ(designer->size, first);
    // Belongs to the designer, so it must not be used after the reset below.
    ZeControl* canvas = designer->FindControl(ZeString("Canvas"));
    ASSERT_NE(canvas, nullptr);
    EXPECT_GE(canvas->size.width, 500);
    ZeSize minSize;
    ZeSize maxSize;
    scope.system->GetSizeLimits(designer.get(), minSize, maxSize);
    EXPECT_EQ(maxSize, none) << "no maximum";
    EXPECT_LT(minSize.width, 1270);
    EXPECT_LT(minSize.height, 1000);

    const int32_t canvasWidth = canvas->size.width;
    // The inclusive corner makes this 1470 x 1050. The window gains 200 pixels in width over 1270
    // and the canvas has to receive all of them, the column none.
    designer->SetWindowRect(ZeRect{0, 0, 1469, 1049});
    scope.system->Frame(designer.get());
    EXPECT_EQ(designer->size, enlarged);
    EXPECT_EQ(canvas->size.width, canvasWidth + 200);
    // The window is closed and the designer destroyed before the next one is made, so the size
    // seen there can only come from stored state.
    designer->CloseWindow();
    designer.reset();

    designer = std::make_unique<ZeCustomGUIDesigner>(scope.module.GetRootWindow(), nullptr);
    designer->ShowWindow();
    scope.system->Frame(designer.get());
    EXPECT_EQ(designer->size, enlarged);
}

// Resizing the window shows the design rendered again at its full size: an item changed behind the
// designer's back appears once the window takes its new size.
TEST_F(ZeCustomGUIDesignerTest, AResizedWindowRendersTheDesignAgain)
{
    designer->ShowWindow();
    scope.system->Frame(designer.get());
    // Made directly as its own type, not through Create, so that the picture can be filled without
    // a cast.
    auto item = std::make_unique<ZeCustomGUIImageItem>();
    item->x = 100;
    item->y = 100;
    item->width = 40;
    item->height = 40;
    item->image.SetSize(4, 4);
    item->image.Fill(ZeColor::FromRGBA(255, 0, 0, 255));
    // Taken before the move. The project owns the item afterwards, and this pointer stays good
    // while the item is in the list.
    ZeCustomGUIImageItem* image = item.get();
    designer->AddItem(std::move(item));
    // Adding an item opened its settings window, which is of no use here and is closed again.
    Project().itemSettingsWindow.reset();
    // The item covers 100 to 139 in both directions, so (120, 120) is its centre, away from any
    // softened edge.
    EXPECT_GT(Project().workingBackground.GetPixel(120, 120).r, 200);

    // Writing the pixels directly raises no change event, so the rendered background keeps the old
    // red until something else causes a render.
    image->image.Fill(ZeColor::FromRGBA(0, 255, 0, 255));
    EXPECT_GT(Project().workingBackground.GetPixel(120, 120).r, 200) << "nothing re-rendered yet";
    designer->SetWindowRect(ZeRect{0, 0, 1399, 1049});
    scope.system->Frame(designer.get());
    // Read anew after the frame. Low red together with high green shows that the picture was
    // replaced, not blended over.
    const ZeColor shown = Project().workingBackground.GetPixel(120, 120);
    EXPECT_LT(shown.r, 50);
    EXPECT_GT(shown.g, 200);
    EXPECT_TRUE(Project().renderError.IsEmpty());
    designer->CloseWindow();
}

TEST_F(ZeCustomGUIDesignerTest, NewItemsGoOnTopAndAloneSelected)
{
    Fill({"Knob", "Text"});
    // Preselected so that the test shows the old selection being cleared and not merely the new
    // item being selected.
    Project().GetItem(1)->selected = true;
    // Starts at a value no row has, so a callback that is not called cannot pass for row 0.
    int32_t opened = -2;
    Project().openItemSettings = [&opened](int32_t index) { opened = index; };
    designer->AddItem(ZeCustomGUIItem::Create(ZeString("Slider")));
    EXPECT_EQ(Project().GetItem(0)->typeName.ToUTF8(), "Slider");
    // The new item has no name, so it appears as the bare star in front of "0 1".
    EXPECT_EQ(Names(), "* 0 1");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(designer->GetItemsList()->GetCount(), 3);
    // A row holds the name the user gave the item: drawn as written, not in the style's capitals.
    EXPECT_FALSE(designer->GetItemsList()->flags.captionTextOption);
}

// The Items list: a new item, a double click and a right click on a row each open that item's
// settings window (one at a time); dragging rows reorders the items and an unticked row leaves the
// background, both re-rendered at once.
TEST_F(ZeCustomGUIDesignerTest, TheItemsListOpensSettingsReordersAndReRenders)
{
    // Builds a 40 x 40 item of one plain colour from a 4 x 4 picture, so that one pixel tells
    // which item is on top.
    const auto image = [this](ZeColor color, int32_t x)
    {
        auto item = std::make_unique<ZeCustomGUIImageItem>();
        item->x = x;
        item->y = 100;
        item->width = 40;
        item->height = 40;
        item->image.SetSize(4, 4);
        item->image.Fill(color);
        return item;
    };
    // Null stands both for no window and for a window of another kind, so one check covers the
    // two.
    const auto opened = [this]() -> ZeCustomGUIItem*
    {
        auto* window = dynamic_cast<ZeCustomGUIItemWindow*>(Project().itemSettingsWindow.get());
        return window != nullptr ? &window->GetItem() : nullptr;
    };
    // Blue covers x 120 to 159 and red, added next, 100 to 139. They share 120 to 139, so the
    // pixel at x 130 shows the upper one and x 150 belongs to blue alone.
    designer->AddItem(image(ZeColor::FromRGBA(0, 0, 255, 255), 120));
    ASSERT_NE(opened(), nullptr) << "a new item opens its settings window";
    EXPECT_EQ(opened(), Project().GetItem(0));
    designer->AddItem(image(ZeColor::FromRGBA(255, 0, 0, 255), 100));
    EXPECT_EQ(opened(), Project().GetItem(0)) << "the window of the older item was replaced";
    ZeCustomGUIItem* red = Project().GetItem(0);
    ZeCustomGUIItem* blue = Project().GetItem(1);
    Shoot("designer-items-list.png");
    // The list's handlers are queued, so the events have to run before a check can see what a
    // click did.
    const auto tick = [] { ZeGlobalEventQueue().Run(); };
    // Earlier rows lie on top: the overlap is red.
    EXPECT_GT(Project().workingBackground.GetPixel(130, 120).r, 200);

    ZeListBox& list = *designer->GetItemsList();
    // Turns a row into a point inside it in window coordinates. The rectangle is fetched at each
    // call, so the point follows the list after rows move.
    const auto row = [&list](int32_t index)
    {
        const ZeRect r = list.GetItemRect(index);
        return ZePoint{list.windowPosition.x + r.x1 + 30, list.windowPosition.y + r.y1 + 4};
    };
    // Sends a mouse message straight to the list at the given point.
    const auto send = [&list](int32_t code, ZePoint p)
    { controlstest::Send(list, controlstest::Message(code, p.x, p.y)); };
    // The full sequence of a double click: press, release, double click in place of the second
    // press, release.
    send(ZeControlMessage::LeftDown, row(1));
    send(ZeControlMessage::LeftUp, row(1));
    send(ZeControlMessage::LeftDoubleClick, row(1));
    send(ZeControlMessage::LeftUp, row(1));
    tick();
    EXPECT_EQ(opened(), blue) << "a double click on a row";
    send(ZeControlMessage::RightDown, row(0));
    send(ZeControlMessage::RightUp, row(0));
    tick();
    EXPECT_EQ(opened(), red) << "a right click on a row";
    // A right click also selects its row and clears the row the double click had selected.
    EXPECT_TRUE(red->selected);
    EXPECT_FALSE(blue->selected);

    // The red row dragged below the blue one: blue is drawn on top now.
    send(ZeControlMessage::LeftDown, row(0));
    // The move to the second row has to come between press and release. Without it this would be a
    // plain click on row 0.
    send(ZeControlMessage::MouseMove, row(1));
    send(ZeControlMessage::LeftUp, row(1));
    tick();
    // Reordering moves the rows and keeps the item objects, so both pointers still identify their
    // items.
    EXPECT_EQ(Project().GetItem(0), blue);
    EXPECT_EQ(Project().GetItem(1), red);
    EXPECT_GT(Project().workingBackground.GetPixel(130, 120).b, 200);
    EXPECT_LT(Project().workingBackground.GetPixel(130, 120).r, 50);

    // Unticking the blue row takes it out of the background.
    list.ToggleItemCheck(0, true);
    // With blue out of the picture the overlap shows red again, and x 150, which blue alone
    // covered, falls back to the black background.
    tick();
    EXPECT_FALSE(blue->enabled);
    EXPECT_GT(Project().workingBackground.GetPixel(130, 120).r, 200);
    EXPECT_EQ(Project().workingBackground.GetPixel(150, 120), ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_TRUE(g_boxes.empty());
}

// Each item type button adds a new item of its type at the top and opens its settings window
// titled with the type.
TEST_F(ZeCustomGUIDesignerTest, EachTypeButtonAddsItsItemAndOpensItsSettings)
{
    // These names are used both as control ids to find the buttons and as the type names to
    // expect, so the two have to match.
    const char* const types[] = {"Knob", "Slider", "Units", "Button",   "Menu",  "Selector", "Image", "Panel",
                                 "Text", "Order",  "XYPad", "Analyzer", "Meter", "Needle",   "Tuner"};
    for (const char* type : types)
    {
        SCOPED_TRACE(type);
        auto* button = dynamic_cast<ZeButton*>(designer->FindControl(ZeString::FromUTF8(type)));
        ASSERT_NE(button, nullptr);
        g_boxes.clear();
        // Runs the handlers within the call, so no pass of the event queue is needed before the
        // checks.
        button->clickEvent.ExecuteImmediately(ZeControlEventArgs{});
        EXPECT_EQ(Project().GetItem(0)->typeName.ToUTF8(), type);
        // Each press replaces the previous settings window, so the item behind the window must be
        // the one just added at row 0.
        auto* window = dynamic_cast<ZeCustomGUIItemWindow*>(Project().itemSettingsWindow.get());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(&window->GetItem(), Project().GetItem(0));
        // Types that need a template may report that one is missing. Any other box fails, and no
        // box at all is fine.
        for (const std::string& box : g_boxes)
            EXPECT_EQ(box, "Requested template does not exist.") << "the test installs no templates";
    }
    EXPECT_EQ(Project().GetItemCount(), 15);
}

// Selecting a row repaints the canvas, which boxes the selected items, also while no animation
// repaints it.
TEST_F(ZeCustomGUIDesignerTest, SelectingARowRepaintsTheCanvas)
{
    Fill({"Text", "Image"});
    // A running animation would repaint the canvas by itself and hide a missing repaint.
    Project().settings.animate = 0.0;
    Shoot("designer-select-row.png");
    // One more frame after the one in Shoot, so that the dirty area read below comes from the
    // click and not from the first layout.
    scope.system->Frame(designer.get());
    ZeListBox& list = *designer->GetItemsList();
    ZeControl* canvas = designer->FindControl(ZeString("Canvas"));
    ASSERT_NE(canvas, nullptr);
    // A precondition of the last check: the canvas has to lie to the right of the list, or a
    // repaint of the list alone could reach past its left edge.
    ASSERT_GT(canvas->windowPosition.x, list.windowPosition.x + list.size.width);
    const ZeRect row = list.GetItemRect(1);
    const ZePoint p{list.windowPosition.x + row.x1 + 30, list.windowPosition.y + row.y1 + 4};
    controlstest::Send(list, controlstest::Message(ZeControlMessage::LeftDown, p.x, p.y));
    controlstest::Send(list, controlstest::Message(ZeControlMessage::LeftUp, p.x, p.y));
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(Project().GetItem(1)->selected);
    EXPECT_TRUE(designer->nativeDirty);
    // The dirty rectangle has to extend into the canvas. The list's own repaint ends to the left
    // of it.
    EXPECT_GT(designer->nativeDirtyRect.x2, canvas->windowPosition.x) << "the canvas is to be painted";
}

TEST_F(ZeCustomGUIDesignerTest, DuplicateCopiesTheSelectionToTheTopShiftedByTheFirstHeight)
{
    // Ten rows give heights from 10 to 100. Row 5 is 60 high and row 9 is 100 high, which the
    // shifts below depend on.
    Fill({"Knob", "Text", "Panel", "Knob", "Knob", "Button", "Knob", "Knob", "Knob", "Image"});
    // Nothing selected: the error box, nothing changes.
    designer->OnDuplicateItems();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "There are no selected items.");
    EXPECT_EQ(Project().GetItemCount(), 10);

    Project().GetItem(5)->selected = true;
    Project().GetItem(9)->selected = true;
    // Close to the bottom so that the shifted copy would leave the background: 990 + 60 = 1050,
    // held at 1000 - 32 = 968 so that a strip of 32 pixels can still be seen and grabbed.
    Project().GetItem(9)->y = 990;
    Project().GetItem(5)->targetId = ZeString("Gain");
    designer->DuplicateItems();
    // The copies keep their names and their order, and the selection moves from the originals to
    // them.
    EXPECT_EQ(Names(), "5* 9* 0 1 2 3 4 5 6 7 8 9");
    EXPECT_EQ(Project().GetItem(0)->y, 100 + 60) << "the first copy's own height";
    EXPECT_EQ(Project().GetItem(1)->y, 1000 - 32) << "kept on the background";
    EXPECT_EQ(Project().GetItem(1)->height, 100);
    EXPECT_EQ(Project().GetItem(0)->targetId.ToUTF8(), "Gain");
    // Two rows were inserted above, so the original of row 5 now stands at 7. The copy has to be
    // an object of its own.
    EXPECT_NE(Project().GetItem(0), Project().GetItem(7));
    // A copy is a full member of the project, with the owner set as for any item added in the
    // usual way.
    EXPECT_EQ(Project().GetItem(0)->owner, &Project());
}

TEST_F(ZeCustomGUIDesignerTest, DeleteAsksAndRemovesExactlyTheSelectedRows)
{
    Fill({"Knob", "Text", "Panel", "Knob"});
    // With nothing selected the command stops at the error box and does not ask its question.
    designer->OnDeleteItems();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "There are no selected items.");

    Project().GetItem(1)->selected = true;
    Project().GetItem(2)->selected = true;
    g_answer = 1; // "No"
    designer->OnDeleteItems();
    // The question comes up even though the answer is "No", and that answer leaves all four rows
    // in place.
    EXPECT_EQ(g_boxes.back(), "Are you sure you want to delete the item(s)?");
    EXPECT_EQ(Project().GetItemCount(), 4);
    // Set and cleared again: what counts is the flag at the time of the command, so row 3
    // survives.
    Project().GetItem(3)->selected = true;
    Project().GetItem(3)->selected = false;
    g_answer = 0; // "Yes"
    designer->OnDeleteItems();
    // The names show which rows went. A count of two would also fit the removal of the wrong ones.
    EXPECT_EQ(Names(), "0 3");
    EXPECT_EQ(designer->GetItemsList()->GetCount(), 2);
    // The Delete key does the same.
    Project().GetItem(0)->selected = true;
    // Sent to the designer itself here. The return value 1 reports the key as used, so it is not
    // passed on.
    ZeControlMessage key;
    key.code = ZeControlMessage::KeyDown;
    key.key = 0x2E;
    EXPECT_EQ(designer->OnMessage(key), 1);
    EXPECT_EQ(Names(), "3");
    // Also when it reaches the window while the Items list has the focus (after a click on a row).
    Fill({"Text"});
    // Fill named the new row "1" because one item was left. Deleting it must leave "3" as before.
    Project().GetItem(1)->selected = true;
    // The window has to be shown before a control in it can take the focus.
    Shoot("designer-delete-key.png");
    designer->GetItemsList()->SetFocus();
    ASSERT_TRUE(designer->GetItemsList()->IsFocused());
    g_boxes.clear();
    // Goes through the window's routing, so the focused list gets its chance first. The key must
    // still end up at the delete command, and exactly once.
    designer->RouteMessage(key);
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Are you sure you want to delete the item(s)?");
    EXPECT_EQ(Names(), "3");
}

TEST_F(ZeCustomGUIDesignerTest, CopyAndPasteCarryItemsThroughTheClipboard)
{
    Fill({"Knob", "Text", "Slider"});
    designer->OnCopyItems();
    // The one box is the complaint about an empty selection.
    EXPECT_EQ(g_boxes.size(), 1u) << "nothing selected";
    Project().GetItem(0)->selected = true;
    Project().GetItem(2)->selected = true;
    // The target and x are changed from their defaults so that the paste can show they were
    // carried over.
    Project().GetItem(2)->target = 3;
    Project().GetItem(2)->x = 44;
    designer->OnCopyItems();
    const ZeString text = ZeClipboard::GetText();
    ASSERT_FALSE(text.IsEmpty());
    // The copied text starts with a dollar sign and so is not bare markup. The paste further down
    // takes bare markup as well.
    EXPECT_EQ(text[0], u'$');

    // A second designer with its own empty project: whatever arrives in it came by way of the
    // clipboard.
    ZeCustomGUIDesigner other(scope.module.GetRootWindow(), nullptr);
    other.OnPasteItems();
    // Pasting twice gives rows 0 and 1 from the first time and 2 and 3 from the second. The second
    // paste has to drop the selection left by the first.
    other.OnPasteItems();
    ASSERT_EQ(other.GetProject().GetItemCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(other.GetProject().GetItem(i)->selected, i >= 2) << "only the rows pasted last";
    // Row 3 is the slider of the second paste. It was row 2 in the source project, hence the name
    // "2" and the height 30.
    ZeCustomGUIItem* pasted = other.GetProject().GetItem(3);
    EXPECT_EQ(pasted->typeName.ToUTF8(), "Slider");
    EXPECT_EQ(pasted->name.ToUTF8(), "2");
    EXPECT_EQ(pasted->target, 3);
    EXPECT_EQ(pasted->x, 44);
    EXPECT_EQ(pasted->height, 30);
    EXPECT_NE(other.GetProject().GetItem(1), pasted);

    // A clipboard with an unknown type fails with the store's message.
    ZeClipboard::SetText(ZeString("<Items><Item Type=\"Dial\"/></Items>"));
    // OnPasteItems lets the exception through to its caller, so the test catches it to compare the
    // message. Reaching the line after the call counts as a failure.
    try
    {
        other.OnPasteItems();
        ADD_FAILURE() << "pasted";
    }
    catch (const ZeException& error)
    {
        EXPECT_EQ(error.GetMessage().ToUTF8(), "Unknown item type: Dial");
    }
    // An empty clipboard deselects and adds nothing.
    ZeClipboard::SetText(ZeString());
    other.OnPasteItems();
    // Still four, which also shows that the failed paste before it left nothing behind.
    EXPECT_EQ(other.GetProject().GetItemCount(), 4);
    EXPECT_FALSE(other.GetProject().GetItem(0)->selected);
}

TEST_F(ZeCustomGUIDesignerTest, ColorMarkersColourAndSelectTheirItems)
{
    Fill({"Knob", "Text", "Slider", "Panel"});
    // The marker works on the selection, so it complains like the other item commands when there
    // is none.
    designer->OnColorMarker(2);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "There are no selected items.");
    Project().GetItem(1)->selected = true;
    Project().GetItem(3)->selected = true;
    designer->OnColorMarker(2);
    // The marker's current colour is stored in the items, and SelectByColorMarker later finds them
    // by that colour.
    EXPECT_EQ(Project().GetItem(1)->itemColor, designer->colorMarkers[2]);
    EXPECT_EQ(Project().GetItem(3)->itemColor, designer->colorMarkers[2]);
    EXPECT_NE(Project().GetItem(0)->itemColor, designer->colorMarkers[2]);

    Project().GetItem(0)->selected = true;
    Project().GetItem(3)->selected = false;
    // Without Ctrl the selection is replaced: row 0 loses its star and rows 1 and 3, which carry
    // the colour, get one.
    designer->SelectByColorMarker(2, false);
    EXPECT_EQ(Names(), "0 1* 2 3*");
    // With Ctrl the first row of that colour decides for all of them.
    Project().GetItem(3)->selected = false;
    Project().GetItem(0)->selected = true;
    // Row 1 is the first with this colour and is selected, so rows 1 and 3 are both switched off.
    // Row 0 has another colour and keeps its selection. The next call finds row 1 off and switches
    // both on.
    designer->SelectByColorMarker(2, true);
    EXPECT_EQ(Names(), "0* 1 2 3");
    designer->SelectByColorMarker(2, true);
    EXPECT_EQ(Names(), "0* 1* 2 3*");
    // No item has this colour, so replacing the selection leaves nothing selected.
    designer->SelectByColorMarker(5, false);
    EXPECT_EQ(Names(), "0 1 2 3");
}

TEST_F(ZeCustomGUIDesignerTest, AutoAndCenterArrangeTheSelectedItems)
{
    Fill({"Panel", "Panel", "Panel", "Panel"});
    // Rows 0 to 2 are selected and 50 wide. The gaps are 100 - 50 = 50 and 500 - 150 = 350, on
    // average 200, which puts the middle one at 0 + 50 + 200 = 250 while the outer two stay.
    const int32_t xs[] = {0, 100, 500, 900};
    for (int32_t i = 0; i < 4; ++i)
    {
        Project().GetItem(i)->x = xs[i];
        Project().GetItem(i)->width = 50;
        Project().GetItem(i)->selected = i != 3;
    }
    // The first false asks for the horizontal direction, the second leaves snapping out. With
    // snapping the result would depend on the grid of 8.
    designer->AutoSpace(false, false);
    EXPECT_EQ(Project().GetItem(0)->x, 0);
    EXPECT_EQ(Project().GetItem(1)->x, 250);
    EXPECT_EQ(Project().GetItem(2)->x, 500);
    EXPECT_EQ(Project().GetItem(3)->x, 900) << "not selected";
    designer->CenterSelection(false);
    // The three form a block from 0 to 550 that moves as one, to (1400 - 550) / 2 = 425. The
    // distances within it stay the same, as the next check shows.
    EXPECT_EQ(Project().GetItem(0)->x, (1400 - 550) / 2);
    EXPECT_EQ(Project().GetItem(2)->x - Project().GetItem(0)->x, 500);
}

TEST_F(ZeCustomGUIDesignerTest, InvertColorsTwiceRestoresTheItemsAndKeepsTheBackground)
{
    Fill({"Text", "Panel"});
    auto* text = static_cast<ZeCustomGUITextItem*>(Project().GetItem(0));
    // A strongly coloured value with unequal channels, so that both the change and the way back
    // can be seen in each of them.
    text->color = ZeColor::FromRGBA(200, 10, 20, 255);
    designer->OnInvertColors();
    EXPECT_NE(text->color, ZeColor::FromRGBA(200, 10, 20, 255));
    designer->OnInvertColors();
    // Back up to the rounding of the hue-keeping inversion.
    EXPECT_NEAR(text->color.r, 200, 3);
    EXPECT_NEAR(text->color.g, 10, 3);
    EXPECT_NEAR(text->color.b, 20, 3);
    // The background is a picture and not an item's colour: it stays black through both
    // inversions.
    EXPECT_EQ(Project().background.GetPixel(3, 3), ZeColor::FromRGBA(0, 0, 0, 255));
}

TEST_F(ZeCustomGUIDesignerTest, AProjectThatFailsToLoadKeepsTheOpenProjectAndItsFile)
{
    // Each project file of this test lives here. The folder is also listed at the end to look for
    // leftovers.
    ZeTestTempFolder folder;
    const ZeString path = ZeString::FromUTF8(folder.Path() + "/Amp.zecustomgui");
    Fill({"Knob", "Text"});
    // Saving makes this the project's own path, which the failed loads below must not change.
    designer->SaveProject(path);
    EXPECT_EQ(Project().filePath, path);
    const auto size = std::filesystem::file_size(folder.Path() + "/Amp.zecustomgui");

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Three different ways to fail: content that does not parse, a well-formed tree with a type
    // nobody knows, and an empty file. The second one fails after parsing, when the items are
    // made.
    const Case cases[] = {
        {"not a tree", "not a tree"},
        {"unknown type", "<CustomGUI><Item Type=\"Dial\"/></CustomGUI>"},
        {"empty", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bad = folder.Path() + "/Bad.zecustomgui";
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the project is read.
        std::ofstream(bad, std::ios::binary) << c.bytes;
        EXPECT_THROW(designer->LoadProject(ZeString::FromUTF8(bad)), ZeException);
        EXPECT_EQ(Project().filePath, path) << "the next Save must not write over the damaged file";
        // Both rows are still there after each failure, so a file is not allowed to empty the
        // project before it has proved readable.
        EXPECT_EQ(Names(), "0 1");
    }
    // The project loads back with its items in order and none selected; saving again replaces the
    // file whole.
    Project().GetItem(1)->selected = true;
    // The selection set just before is not part of what a load brings back, so no name has a star.
    designer->LoadProject(path);
    EXPECT_EQ(Names(), "0 1");
    designer->SaveProject(path);
    // Equal size after a second save: the content was replaced, not appended, and the round trip
    // lost nothing that shows in the length.
    EXPECT_EQ(std::filesystem::file_size(folder.Path() + "/Amp.zecustomgui"), size);
    int32_t files = 0;
    // rfind at position 0 tests for a prefix, so a leftover such as "Amp" with some extra ending
    // would be counted too.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.path().filename().string().rfind("Amp", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1) << "no temporary file left beside the project";
    EXPECT_TRUE(g_boxes.empty());
}

// A loaded project lays the window out again: its panels open and close as the file stored them.
TEST_F(ZeCustomGUIDesignerTest, ALoadedProjectShowsThePanelsAsStored)
{
    ZeTestTempFolder folder;
    const ZeString path = ZeString::FromUTF8(folder.Path() + "/Panels.zecustomgui");
    // The file gets one state of the two flags and the open project the opposite one right after,
    // so both panels have to change when the file is loaded.
    Project().settings.creatorCollapsed = true;
    Project().settings.settingsAdvancedCollapsed = false;
    designer->SaveProject(path);
    Project().settings.creatorCollapsed = false;
    Project().settings.settingsAdvancedCollapsed = true;
    Shoot("designer-before-load.png");
    // The same controls are read again after the load, which lays the existing panels out anew.
    ZeControl* creator = designer->FindControl(ZeString("Creator"));
    ZeControl* advanced = designer->FindControl(ZeString("Advanced"));
    ASSERT_NE(creator, nullptr);
    ASSERT_NE(advanced, nullptr);
    ZeControl* settings = designer->FindControl(ZeString("Settings"));
    ZeControl* fonts = designer->FindControl(ZeString("Fonts"));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(fonts, nullptr);
    // Where the panels below them stand shows how the column was laid out.
    const int32_t settingsTop = settings->windowPosition.y;
    // Measured as a distance, because the Settings panel itself moves up when the Creator panel
    // closes.
    const int32_t fontsBelowSettings = fonts->windowPosition.y - settingsTop;
    designer->LoadProject(path);
    scope.system->Frame(designer.get());
    EXPECT_TRUE(creator->IsCollapsed());
    // The margin of 100 pixels asks for the room of a whole panel body, so a shift of a few pixels
    // does not pass.
    EXPECT_LT(settings->windowPosition.y, settingsTop - 100) << "the closed Creator panel gave up its room";
    EXPECT_FALSE(advanced->IsCollapsed());
    EXPECT_GT(fonts->windowPosition.y - settings->windowPosition.y, fontsBelowSettings + 100)
        << "the open Advanced group takes room in the Settings panel";
    ZeBitmap* shot = scope.system->GetBackBuffer(designer.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("designer-after-load.png")));
    EXPECT_TRUE(g_boxes.empty());
}

// Commands that change the project's settings repaint the Settings panel that shows them, not only
// the canvas.
TEST_F(ZeCustomGUIDesignerTest, CommandsThatChangeSettingsRepaintTheSettingsPanel)
{
    ZeTestTempFolder folder;
    {
        // Limited to this block, so the second designer is gone before the first one is shown.
        // What remains is the saved file with a blur radius of 40.
        ZeCustomGUIDesigner style(scope.module.GetRootWindow(), nullptr);
        style.GetProject().settings.blurRadius = 40;
        style.SaveProject(ZeString::FromUTF8(folder.Path() + "/Style.zecustomgui"));
    }
    // The "Blur radius" button sits in this group and has pixels to compare only while the group
    // is open.
    Project().settings.settingsAdvancedCollapsed = false;
    Shoot("designer-settings-repaint.png");
    ZeControl* blur = designer->FindControl(ZeString("Blur radius"));
    ASSERT_NE(blur, nullptr);
    // The pixels of the "Blur radius" button as the last frame left them.
    const auto shownBlur = [this, blur]
    {
        // Fetches the back buffer at every call and copies the button's rectangle out of it, so
        // that two frames can be compared after the buffer has been painted over.
        const ZeBitmap& shot = *scope.system->GetBackBuffer(designer.get());
        std::vector<ZeColor> pixels;
        for (int32_t y = blur->windowPosition.y; y < blur->windowPosition.y + blur->size.height; ++y)
            for (int32_t x = blur->windowPosition.x; x < blur->windowPosition.x + blur->size.width; ++x)
                pixels.push_back(shot.GetPixel(x, y));
        return pixels;
    };
    // The command is a std::function because the rows capture the fixture and the folder.
    struct Case
    {
        const char* name;
        std::function<void()> command;
        int32_t blurRadius;
    };
    // Ratio 0.5 scales the settings along with the picture. The folder holds the one style
    // project, so the random choice has to bring its 40.
    const Case cases[] = {
        {"resize", [this] { designer->ResizeBackground(0.5, 0, 0); }, 8},
        {"random style", [this, &folder] { designer->LoadStyleRandomly(ZeString::FromUTF8(folder.Path())); }, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Paints whatever is still outstanding. The frame after the command then repaints just
        // what that command marked.
        scope.system->Frame(designer.get());
        c.command();
        EXPECT_EQ(Project().settings.blurRadius, c.blurRadius);
        scope.system->Frame(designer.get());
        // First the picture after the command's own repaint, then the one after a full repaint.
        // Had the command not marked the button, the first would still show the old number and the
        // two would differ.
        const std::vector<ZeColor> shown = shownBlur();
        // A repaint of the whole window draws the button as it should be.
        designer->Invalidate();
        scope.system->Frame(designer.get());
        EXPECT_TRUE(shown == shownBlur()) << "the button shows the new blur radius";
    }
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ZeCustomGUIDesignerTest, ImportStyleTakesLooksAndKeepsPlacesAndTheTitleFont)
{
    ZeTestTempFolder folder;
    const ZeString path = ZeString::FromUTF8(folder.Path() + "/Style.zecustomgui");
    {
        // The style project. Its items are the candidates that the open project's items are
        // matched against.
        ZeCustomGUIDesigner style(scope.module.GetRootWindow(), nullptr);
        ZeCustomGUI& project = style.GetProject();
        project.settings.blurRadius = 40;
        // Two text styles are changed: 0, the title, which an import leaves alone, and 3, which it
        // takes over.
        project.GetFont(0).height = 50.0;
        project.GetFont(3).height = 33.0;
        // The open project's text is 250 wide, so these lie 150, 50 and 50 away. The tie between
        // the last two goes to the earlier one, whose red is 2.
        const int32_t widths[] = {100, 300, 300};
        const uint8_t reds[] = {1, 2, 3};
        for (int32_t i = 0; i < 3; ++i)
        {
            auto* text = static_cast<ZeCustomGUITextItem*>(project.AddItem(ZeCustomGUIItem::Create(ZeString("Text"))));
            text->width = widths[i];
            text->color = ZeColor::FromRGBA(reds[i], 0, 0, 255);
        }
        // Another text role does not style a text.
        auto* other = static_cast<ZeCustomGUITextItem*>(project.AddItem(ZeCustomGUIItem::Create(ZeString("Text"))));
        // Only 10 away from 250 and so the closest of all, but it uses font 4. It would win if the
        // match looked at the width alone.
        other->width = 260;
        other->font = 4;
        auto* image = static_cast<ZeCustomGUIImageItem*>(project.AddItem(ZeCustomGUIItem::Create(ZeString("Image"))));
        // Differs from the 1.0 expected later, so an image that took a style by mistake would be
        // noticed.
        image->depth = 0.25;
        style.SaveProject(path);
    }
    // (No knob: the text styles re-render the project, and the test has no knob templates.)
    Fill({"Text", "Image", "Panel"});
    auto* text = static_cast<ZeCustomGUITextItem*>(Project().GetItem(0));
    // Width, position and target belong to the item's place and purpose, not to its look. All
    // three must survive the import.
    text->width = 250;
    text->x = 17;
    text->target = 2;
    const double title = Project().GetFont(0).height;
    // Opens the settings window on an item that is about to be restyled. The import closes it.
    Project().OpenSettingsOfItem(0);
    ASSERT_NE(Project().itemSettingsWindow, nullptr);
    designer->ImportStyle(path);
    EXPECT_EQ(Project().itemSettingsWindow, nullptr) << "the item settings window closes";
    EXPECT_EQ(text->color, ZeColor::FromRGBA(2, 0, 0, 255)) << "the first of the two closest widths";
    EXPECT_EQ(text->width, 250);
    EXPECT_EQ(text->x, 17);
    EXPECT_EQ(text->target, 2);
    EXPECT_EQ(text->name.ToUTF8(), "0");
    EXPECT_EQ(static_cast<ZeCustomGUIImageItem*>(Project().GetItem(1))->depth, 1.0) << "images take no style";
    EXPECT_EQ(Project().settings.blurRadius, 40);
    // Compared with the height read before the import, so a changed default does not break the
    // check.
    EXPECT_EQ(Project().GetFont(0).height, title);
    EXPECT_EQ(Project().GetFont(3).height, 33.0);
    EXPECT_EQ(Project().GetItemCount(), 3);

    // A stored width beyond a million pixels counts as a million: 4294967546 is no near match for a
    // width of 250 (cut to 32 bits it would read as 250).
    {
        ZeXMLElement root;
        root.SetName(ZeString("CustomGUI"));
        // The first width counts as 1,000,000 and lies 999,750 away from 250, the second only 750.
        // So the second wins and its colour, with red 0x0B = 11, is expected.
        const char* const sizes[][2] = {{"4294967546,64", "0A0000FF"}, {"1000,64", "0B0000FF"}};
        for (const auto& [size, color] : sizes)
        {
            ZeXMLElement* item = root.AddSubItem(ZeString("Item"));
            item->SetAttribute(ZeHashedString("Type"), ZeVariant(ZeString("Text")));
            item->SetAttribute(ZeHashedString("Size"), ZeVariant(ZeString::FromLatin1(size)));
            item->SetAttribute(ZeHashedString("Color"), ZeVariant(ZeString::FromLatin1(color)));
        }
        // Beside the random style's folder, so that its draw below stays among the first projects.
        ZeTestTempFolder hugeFolder;
        const ZeString huge = ZeString::FromUTF8(hugeFolder.Path() + "/Huge.zecustomgui");
        // Written through the XML class and not by a designer, because no designer would store
        // such a width.
        root.SaveToFile(huge, false);
        designer->ImportStyle(huge);
        EXPECT_EQ(text->color, ZeColor::FromRGBA(11, 0, 0, 255));
        EXPECT_EQ(text->width, 250);
    }

    // The random style draws among the projects below a folder.
    const ZeString empty = ZeString::FromUTF8(folder.Path() + "/none");
    std::filesystem::create_directories(folder.Path() + "/none");
    // The folder exists but holds nothing, so the command reports it and names the path that was
    // searched.
    designer->LoadStyleRandomly(empty);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "There are no custom GUI projects in '" + empty.ToUTF8() + "'.");
    // The computer view ("Root") is no folder: it holds no projects, and says so.
    g_boxes.clear();
    designer->LoadStyleRandomly(ZeString());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "There are no custom GUI projects in ''.");
    text->color = ZeColor::FromRGBA(9, 9, 9, 255);
    // A known state makes the draw repeatable. Being exactly one Advance further afterwards shows
    // that the command draws once, whatever the number of candidates.
    ZeGlobalRandom::SetState(12345);
    designer->LoadStyleRandomly(ZeString::FromUTF8(folder.Path()));
    EXPECT_EQ(text->color, ZeColor::FromRGBA(2, 0, 0, 255));
    EXPECT_EQ(ZeGlobalRandom::GetState(), ZeGlobalRandom::Advance(12345));
}

// A style that cannot be read is reported, and the canvas is rendered again all the same.
// "Random style" is a folder window whose button may be pressed again and again; what a press has
// to say is shown over that window, which is the one the user works in, not over the designer below it.
TEST_F(ZeCustomGUIDesignerTest, RandomStyleButtonReportsOverTheFolderWindowOnEveryPress)
{
    // RecordBox keeps only the text. This test also needs to know over which window a message was
    // shown.
    struct Box
    {
        ZeControl* owner;
        std::string text;
    };
    std::vector<Box> boxes;
    ZeHelpHooks& hooks = GetHelpHooks();
    const auto previousBox = hooks.showErrorBox;
    // Replaces the error display of the help hooks, a different route from the message box hook.
    // That is why g_boxes stays empty to the end.
    hooks.showErrorBox = [&boxes](ZeControl* owner, const ZeContentPtr& message, const ZeString&) {
        boxes.push_back({owner, message.GetDisplayText().ToUTF8()});
    };
    ZeDirectorySelectorWindow* seen = nullptr;
    std::string caption;
    ZeButton* load = nullptr;
    // Called once the window is up. It presses the button twice and then ends the modal state,
    // without which OnStyleRandomly would not return.
    ZeGetDirectorySelectorHooks().windowShown = [&](ZeDirectorySelectorWindow* w)
    {
        seen = w;
        caption = w->GetCaption().ToUTF8();
        load = dynamic_cast<ZeButton*>(w->FindControl(ZeString("LoadRandomStyle")));
        if (load != nullptr)
            for (int32_t press = 0; press < 2; ++press)
                load->clickEvent.ExecuteImmediately(ZeControlEventArgs{});
        w->EndModal(1);
    };
    designer->OnStyleRandomly();
    // Both hooks capture locals of this test, so they are taken down before the test ends.
    ZeGetDirectorySelectorHooks().windowShown = nullptr;
    hooks.showErrorBox = previousBox;

    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(caption, "Load style from a random GUI project");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->fontIndex, 4);
    EXPECT_EQ(load->minimalClientSize.height, 48);
    // The window starts at the computer view, which holds no projects: each press says so.
    ASSERT_EQ(boxes.size(), 2u);
    // Two presses give two messages. The owner has to be the folder window each time, so a press
    // must not close it.
    for (const Box& box : boxes)
    {
        EXPECT_EQ(box.owner, seen);
        EXPECT_EQ(box.text, "There are no custom GUI projects in ''.");
    }
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ZeCustomGUIDesignerTest, AStyleThatFailsIsReportedAndTheCanvasIsRenderedAgain)
{
    ZeTestTempFolder folder;
    const std::string damaged = folder.Path() + "/Damaged.zecustomgui";
    // The temporary stream writes and closes within this statement, so the file is complete when
    // the commands read it.
    std::ofstream(damaged) << "not a project";
    struct Case
    {
        const char* name;
        std::function<void()> command;
    };
    // The folder contains nothing but the damaged file, so the random choice cannot miss it.
    const Case cases[] = {
        {"chosen style", [&] { designer->ApplyStyle(ZeString::FromUTF8(damaged)); }},
        {"random style", [&] { designer->LoadStyleRandomly(ZeString::FromUTF8(folder.Path())); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_boxes.clear();
        // Shrinks the rendered picture to a size no render would give it. Finding the background's
        // full size afterwards proves that a render ran in spite of the error.
        Project().workingBackground.SetSize(3, 3);
        c.command();
        // One box per command: the failure is shown here and does not reach the test as an
        // exception.
        ASSERT_EQ(g_boxes.size(), 1u) << "the failure is shown";
        EXPECT_EQ(Project().workingBackground.GetWidth(), Project().background.GetWidth())
            << "the canvas was rendered again";
        EXPECT_EQ(Project().workingBackground.GetHeight(), Project().background.GetHeight());
    }
    g_boxes.clear();
}

// The plug-in's designer command opens the designer window, one per plug-in, and a painted frame
// shows the panels and the canvas.
TEST_F(ZeCustomGUIDesignerTest, ThePluginsDesignerCommandOpensTheOneDesignerWindow)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    plugin->Setup();
    // A static pointer to this test's module, set for the editor to make its windows in. It goes
    // back to null below, before the module is destroyed.
    ZeAudioPluginEditor::s_editorModule = &scope.module;
    // The first toggle makes and shows the window, the second hides it and the third shows the
    // same object again.
    ZeAudioPluginEditor::Of(plugin)->ToggleCustomGUIDesigner();
    auto* window = dynamic_cast<ZeCustomGUIDesigner*>(ZeCustomPluginEditor::Of(*plugin).designerWindow.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsNativeWindowVisible());
    // Opened from a plug-in, the project knows it, unlike the one in the fixture's designer.
    EXPECT_EQ(window->GetProject().plugin, plugin);
    ZeAudioPluginEditor::Of(plugin)->ToggleCustomGUIDesigner();
    EXPECT_FALSE(window->IsNativeWindowVisible());
    ZeAudioPluginEditor::Of(plugin)->ToggleCustomGUIDesigner();
    EXPECT_EQ(ZeCustomPluginEditor::Of(*plugin).designerWindow.get(), window);
    // The editor menu's "Custom GUI designer" shows the same window and never hides it.
    ZeAudioPluginEditor::Of(plugin)->ToggleCustomGUIDesigner();
    ASSERT_FALSE(window->IsNativeWindowVisible());
    // Called once on the hidden window and once on the visible one. A toggle would hide it the
    // second time.
    ZeAudioPluginEditor::Of(plugin)->OnPluginMenu(1006);
    EXPECT_TRUE(window->IsNativeWindowVisible());
    ZeAudioPluginEditor::Of(plugin)->OnPluginMenu(1006);
    EXPECT_TRUE(window->IsNativeWindowVisible());
    EXPECT_EQ(ZeCustomPluginEditor::Of(*plugin).designerWindow.get(), window);

    ZeCustomGUIItem* knob = window->GetProject().AddItem(ZeCustomGUIItem::Create(ZeString("Panel")));
    knob->x = 100;
    knob->y = 100;
    knob->width = 400;
    knob->height = 300;
    // Filling the pixels tells nobody, so Rerender has to be called for the canvas to show them.
    window->GetProject().background.Fill(ZeColor::FromRGBA(60, 90, 120, 255));
    window->Rerender();
    window->SetSize(ZeSize{1200, 900});
    window->LayoutWindow();
    window->Invalidate();
    scope.system->Frame(window);
    ZeBitmap* shot = scope.system->GetBackBuffer(window);
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("custom-gui-designer.png")));
    // Both are worked out when the canvas is painted, so positive values show that the frame
    // really drew the picture.
    EXPECT_GT(window->GetProject().canvasScale, 0.0);
    EXPECT_GT(window->GetProject().imageRect.x2, window->GetProject().imageRect.x1);

    ZeAudioPluginEditor::s_editorModule = nullptr;
    // Destroys the window while the plug-in, its host and the style module are still there.
    ZeCustomPluginEditor::Of(*plugin).designerWindow.reset();
}

namespace
{
// A designer on a plug-in with the multiparameters "Gain", "Drive", "*Hidden" and "Mix".
struct TargetsRig
{
    // The order matters: the host takes the plug-in, and the designer comes last so that it is
    // destroyed before either.
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(0, 4);
    ZeTestHost host{plugin};
    std::unique_ptr<ZeCustomGUIDesigner> designer;

    // Setup runs before the multiparameters are named, and the names are in place before the
    // designer is made on the plug-in.
    explicit TargetsRig(ZeControl* root)
    {
        plugin->Setup();
        // A leading asterisk marks a hidden multiparameter. The reports below leave number 3 out
        // for that reason.
        const char* names[] = {"Gain", "Drive", "*Hidden", "Mix"};
        for (int32_t i = 0; i < 4; ++i)
            ZePluginModulation(*plugin).GetMultiParameter(i)->Name = ZeString::FromLatin1(names[i]);
        designer = std::make_unique<ZeCustomGUIDesigner>(root, plugin);
    }
    // Sets the index and the text id independently, so a test can make them agree, contradict each
    // other or leave the id empty. The target counts from 0, while the report counts from 1.
    ZeCustomGUIItem* Add(const char* type, const char* name, int32_t target, const char* id, bool enabled = true)
    {
        ZeCustomGUIItem* item = designer->GetProject().AddItem(ZeCustomGUIItem::Create(ZeString::FromUTF8(type)));
        item->name = ZeString::FromUTF8(name);
        item->target = target;
        item->targetId = ZeString::FromUTF8(id);
        item->enabled = enabled;
        return item;
    }
};
} // namespace

TEST_F(ZeCustomGUIDesignerTest, TheTargetsReportCountsUsesAndListsTheUnusedTargets)
{
    TargetsRig rig(scope.module.GetRootWindow());
    // An empty project: no uses, and each visible target is unused.
    EXPECT_EQ(rig.designer->BuildTargetsReport().ToUTF8(),
              "CONTROLS & TARGETS:\n\n\nUNUSED TARGETS:\n\n1 : Gain\n2 : Drive\n4 : Mix");
    // Four items for four rules. An item named like its target adds to the count but is not listed
    // by name. "gain" matches "Gain", since case is ignored. The Panel has no target, so Drive
    // stays unused. A disabled knob is reported all the same.
    rig.Add("Knob", "Gain", 0, "Gain");
    rig.Add("Knob", "Other", 0, "gain");
    rig.Add("Panel", "Back", 1, "Drive", false);
    rig.Add("Knob", "Off", 3, "Wrong", false);
    EXPECT_EQ(rig.designer->BuildTargetsReport().ToUTF8(),
              "CONTROLS & TARGETS:\n\n1 : Gain   2x     (Other)\n4 : Mix     (Off, "
              "ID mismatch (should be Wrong) !!!)\n\nUNUSED TARGETS:\n\n2 : Drive");

    // Fixing: the mismatched ID moves its item, an older item gets its ID, matching ones stay.
    ZeCustomGUIItem* old = rig.Add("Slider", "Old", 1, "");
    // "drive" belongs to index 1 while the item points at 3. The id wins and the index is moved.
    // The slider has no id, so there the index wins and supplies the id.
    rig.designer->GetProject().GetItem(3)->targetId = ZeString("drive");
    // These messages give the plain indices, 3 and 1, where the report would print 4 and 2.
    EXPECT_EQ(rig.designer->FixTargets().ToUTF8(), "Control Off with ID drive remapped from 3 to 1\n"
                                                   "Control Old had no text ID (older version), set to Drive\n");
    EXPECT_EQ(rig.designer->GetProject().GetItem(3)->target, 1);
    EXPECT_EQ(old->targetId.ToUTF8(), "Drive");
    // A second run finds nothing left to change, so the first one left index and id in agreement
    // on each item.
    EXPECT_EQ(rig.designer->FixTargets().ToUTF8(), "");
    rig.designer->FixAllTargets();
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_EQ(g_boxes.back(), "Nothing to fix.");
}

// Fixing the targets with the settings window of a remapped item open: its Target button shows the
// new target's label, no longer the mismatch.
TEST_F(ZeCustomGUIDesignerTest, FixingTargetsRelabelsTheOpenSettingsWindow)
{
    TargetsRig rig(scope.module.GetRootWindow());
    // Index 3 is "Mix" and the id names "Drive", so the settings window opens with a mismatch.
    rig.Add("Knob", "Off", 3, "drive");
    ZeCustomGUI& project = rig.designer->GetProject();
    project.OpenSettingsOfItem(0);
    ASSERT_NE(project.itemSettingsWindow, nullptr);
    // "Clear" sits inside the Target button, so the button is reached as its parent.
    ZeControl* clear = project.itemSettingsWindow->FindControl(ZeString("Clear"));
    ASSERT_NE(clear, nullptr);
    auto* target = dynamic_cast<ZeButton*>(clear->parent);
    ASSERT_NE(target, nullptr);
    // Reads the content at each call, since relabelling may put another object in its place.
    const auto caption = [target] { return target->GetContentHandle()->Get(); };
    ASSERT_NE(caption(), nullptr);
    // Formatted content has an STML part and a plain label has none, so null or not null tells the
    // two states apart.
    EXPECT_NE(caption()->GetSTML(), nullptr) << "the mismatch in red";
    EXPECT_FALSE(rig.designer->FixTargets().IsEmpty());
    EXPECT_EQ(project.GetItem(0)->target, 1);
    ASSERT_NE(caption(), nullptr);
    EXPECT_EQ(caption()->GetSTML(), nullptr) << "a plain label";
    // The label of index 1, where the id "drive" has moved the item.
    EXPECT_EQ(caption()->text, ZePluginModulation(*rig.plugin).GetMultiParameter(1)->GetLabel(false, true));
}

// Export and Clear of the device the plug-in has loaded (a device folder's "Warm.device") reach the
// running plug-in at once: after Export the device has its custom GUI, after Clear it has none,
// without the device being picked again.
TEST_F(ZeCustomGUIDesignerTest, ExportAndClearOfTheLoadedDeviceReachTheRunningPlugin)
{
    ZeInstallDeviceFolderTestData();
    auto* plugin = new ZeDeviceFolderTestPlugin();
    ZeTestHost host(plugin);
    // The starting point has to be a loaded device without a GUI. Otherwise the check after Export
    // would prove nothing.
    ASSERT_TRUE(plugin->LoadDevice(ZeString("Warm.device"), false));
    ASSERT_FALSE(plugin->DeviceHasGUI());
    // A designer of its own, because the fixture's has no plug-in to inform.
    auto local = std::make_unique<ZeCustomGUIDesigner>(scope.module.GetRootWindow(), plugin);
    ZeCustomGUI& project = local->GetProject();
    // The same name as the loaded device, so neither command has to ask whether another device is
    // meant.
    project.settings.output = ZeString("Warm.device");
    project.background.SetSize(40, 20);
    // Finds a button by its id and runs its handlers at once. A failed assertion leaves only this
    // lambda, so the checks after the call still run.
    const auto click = [&local](const char* id)
    {
        auto* button = dynamic_cast<ZeButton*>(local->FindControl(ZeString::FromUTF8(id)));
        ASSERT_NE(button, nullptr) << id;
        button->clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    };
    g_boxes.clear();
    click("Export");
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
    EXPECT_TRUE(plugin->DeviceHasGUI()) << "the exported GUI is the loaded device's now";
    // Clear follows in the same session: it has to undo exactly what Export made known to the
    // plug-in.
    click("Clear");
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
    EXPECT_FALSE(plugin->DeviceHasGUI());
    local.reset();
}

TEST_F(ZeCustomGUIDesignerTest, ClearDeletesTheExportedDefinitionAndImagesOnly)
{
    TargetsRig rig(scope.module.GetRootWindow());
    ZeCustomGUI& project = rig.designer->GetProject();
    ZeTestTempFolder folder;
    // Points the project at a temporary folder, so no file of the real device folder can be
    // deleted.
    project.deviceFolder = ZeString::FromUTF8(folder.Path());
    // Runs ClearExport and expects an exception with exactly this message. Returning normally
    // counts as a failure.
    const auto fails = [&](const char* message)
    {
        try
        {
            rig.designer->ClearExport();
            ADD_FAILURE() << "cleared";
        }
        catch (const ZeException& error)
        {
            EXPECT_EQ(error.GetMessage().ToUTF8(), message);
        }
    };
    // No output has been set yet, and that is noticed before any file is looked for.
    fails("Output path has not been defined yet.");
    const std::string base = folder.Path();
    // An export of Amp consists of "Amp.xml" and the image folder ".Amp". The device file beside
    // them and the definition of another device must stay.
    std::filesystem::create_directories(base + "/.Amp");
    std::ofstream(base + "/.Amp/knob.zimg") << "x";
    std::ofstream(base + "/Amp.xml") << "<device/>";
    std::ofstream(base + "/Amp.zedevice") << "device";
    std::ofstream(base + "/Other.xml") << "<device/>";
    // An output outside the device folder is no device of it.
    g_answer = 0;
    // A path that climbs out, an absolute one and a name inside the folder without a file all get
    // the same message. The answer is "Yes" here, so it is not a question that prevents the
    // deletion.
    for (const char* outside : {"../Amp.zedevice", "/etc/passwd", "Missing.zedevice"})
    {
        SCOPED_TRACE(outside);
        project.settings.output = ZeString::FromUTF8(outside);
        fails("The output device doesn't exist.");
    }
    // Another device than the loaded one: "No" keeps everything.
    project.settings.output = ZeString("Amp.zedevice");
    g_answer = 1;
    g_boxes.clear();
    rig.designer->ClearExport();
    ASSERT_EQ(g_boxes.size(), 1u);
    // The plug-in is not on "Amp.zedevice", so the command asks first. Part of the text is enough
    // to recognise the question.
    EXPECT_NE(g_boxes[0].find("isn't the same as loaded device"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(base + "/Amp.xml"));
    g_answer = 0;
    // The same command again with "Yes" as the answer.
    rig.designer->ClearExport();
    EXPECT_FALSE(std::filesystem::exists(base + "/Amp.xml"));
    EXPECT_FALSE(std::filesystem::exists(base + "/.Amp"));
    EXPECT_TRUE(std::filesystem::exists(base + "/Amp.zedevice"));
    EXPECT_TRUE(std::filesystem::exists(base + "/Other.xml"));
}

// Export writes the GUI of a device that has no file when the plug-in lists its devices from its own
// "Devices" folder; Clear takes that GUI away again. Any other plug-in needs the device file.
TEST_F(ZeCustomGUIDesignerTest, ClearOfAPluginWithItsOwnDeviceListNeedsNoDeviceFile)
{
    // Four flags in one row: what the plug-in offers and whether the GUI may be cleared without a
    // device file. Only a plug-in with both properties gets there.
    struct Case
    {
        const char* name;
        bool hasDevices;
        bool deviceList;
        bool cleared;
    };
    const Case cases[] = {
        {"no plug-in devices", false, true, false},
        {"device-folder mode", true, false, false},
        {"own device list", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeGainTestPlugin();
        ZeTestHost host(plugin);
        plugin->SetOffersDevices(c.hasDevices);
        plugin->SetUsesDeviceList(c.deviceList);
        // The plug-in carries the name in the output, so the question about another device does
        // not come up and the device rule is tested alone.
        plugin->SetName(ZeString("New.dev"));
        auto local = std::make_unique<ZeCustomGUIDesigner>(scope.module.GetRootWindow(), plugin);
        ZeCustomGUI& project = local->GetProject();
        ZeTestTempFolder folder;
        const std::string base = folder.Path();
        project.deviceFolder = ZeString::FromUTF8(base);
        project.settings.output = ZeString("New.dev");
        // The exported definition and images are there but no "New.dev" is written. That missing
        // file is the point of the test.
        std::filesystem::create_directories(base + "/.New");
        std::ofstream(base + "/.New/knob.zimg") << "x";
        std::ofstream(base + "/New.xml") << "<device/>";
        g_boxes.clear();
        // Stays empty when ClearExport returns normally, so one comparison covers success and
        // failure.
        std::string message;
        try
        {
            local->ClearExport();
        }
        catch (const ZeException& error)
        {
            message = error.GetMessage().ToUTF8();
        }
        EXPECT_TRUE(g_boxes.empty()) << "the output names the loaded device";
        EXPECT_EQ(message, c.cleared ? "" : "The output device doesn't exist.");
        // Definition and image folder share their fate: both go or both stay.
        EXPECT_EQ(std::filesystem::exists(base + "/New.xml"), !c.cleared);
        EXPECT_EQ(std::filesystem::exists(base + "/.New"), !c.cleared);
        // A name that leaves the folder is refused whatever the plug-in.
        project.settings.output = ZeString("../New.dev");
        // The name is changed along with the output so that the two still agree, and the refusal
        // can only come from the path.
        plugin->SetName(ZeString("../New.dev"));
        try
        {
            local->ClearExport();
            ADD_FAILURE() << "cleared outside the folder";
        }
        catch (const ZeException& error)
        {
            EXPECT_EQ(error.GetMessage().ToUTF8(), "The output device doesn't exist.");
        }
        local.reset();
    }
}

namespace
{
// The items as "Type:name:target" (target2 after "/" for pads), in list order.
std::string Layout(ZeCustomGUI& project)
{
    // Gives the whole result of a layout as one string, so an expected row of items can be
    // compared and read at a glance. A target of -1 means the item has none.
    std::string text;
    for (int32_t i = 0; i < project.GetItemCount(); ++i)
    {
        const ZeCustomGUIItem& item = *project.GetItem(i);
        text += (i ? " " : "") + item.typeName.ToUTF8() + ":" + item.name.ToUTF8() + ":" + std::to_string(item.target);
        if (item.hasTarget2)
            text += "/" + std::to_string(item.target2);
    }
    return text;
}
} // namespace

TEST_F(ZeCustomGUIDesignerTest, CreateItemsFromDeviceLaysOutOneItemPerNamedMultiparameter)
{
    // The part of a multiparameter the layout depends on: the name, the group with an optional tab
    // before "#", and the editor mode that decides the item type.
    struct Parameter
    {
        const char* name;
        const char* group;
        int32_t editorMode;
    };
    struct Case
    {
        const char* name;
        std::vector<Parameter> parameters;
        bool useTabs;
        const char* tabName;
        const char* expected;
    };
    // With tabs in use, "Main#Filter" is section "Filter" on tab "Main", and only the tab named in
    // the settings is laid out, so "Other" on "Side" is left out. Without tabs the whole group
    // text becomes the title. A pad takes the next parameter as its second target. Mode 28 opens a
    // run of Units items that mode 30 closes, which is why B2 with mode 0 is part of it.
    const Case cases[] = {
        {"hidden only", {{"*A", "", 0}, {"*B", "", 0}}, true, "", ""},
        {"tabs",
         {{"Cut", "Main#Filter", 0}, {"Res", "Main#Filter", 5}, {"Rate", "Main#LFO", 12}, {"Other", "Side#X", 0}},
         true,
         "Main",
         "Text:Amp:-1 Text:Filter:-1 Knob:Cut:0 Text:Res:1 Slider:Res:1 Text:LFO:-1 Text:Rate:2 Menu:Rate:2"},
        {"tabs, another tab name", {{"Cut", "Main#Filter", 0}}, true, "", ""},
        {"no tabs", {{"Cut", "Main#Filter", 0}}, false, "", "Text:Amp:-1 Text:Main#Filter:-1 Knob:Cut:0"},
        {"pad takes the next one",
         {{"X", "", 18}, {"Y", "", 0}, {"Z", "", 0}},
         true,
         "",
         "Text:Amp:-1 Text:X:0 XYPad:Y:0/1 Knob:Z:2"},
        {"bars run",
         {{"B1", "", 28}, {"B2", "", 0}, {"B3", "", 30}, {"K", "", 1}},
         true,
         "",
         "Text:Amp:-1 Text:B1:0 Units:B1:0 Text:B2:1 Units:B2:1 Text:B3:2 Units:B3:2 Knob:K:3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // As many multiparameters as the case has rows, so none is left over with a name of its
        // own.
        auto* plugin = new ZeGainTestPlugin(0, static_cast<int32_t>(c.parameters.size()));
        ZeTestHost host(plugin);
        plugin->Setup();
        for (size_t i = 0; i < c.parameters.size(); ++i)
        {
            ZeMultiParameter* mp = ZePluginModulation(*plugin).GetMultiParameter(static_cast<int32_t>(i));
            mp->Name = ZeString::FromUTF8(c.parameters[i].name);
            mp->Group = ZeString::FromUTF8(c.parameters[i].group);
            mp->GUIEditorMode = c.parameters[i].editorMode;
        }
        // Hides the fixture's designer on purpose: this one is tied to the case's plug-in and goes
        // before it at the end of the pass.
        ZeCustomGUIDesigner designer(scope.module.GetRootWindow(), plugin);
        // The title text "Amp" in the expected strings is this name without its ending.
        designer.GetProject().settings.output = ZeString("Amp.zedevice");
        designer.GetProject().settings.tabName = ZeString::FromUTF8(c.tabName);
        // No expected string contains this Panel, so the command has to drop the existing items.
        // That also holds when there is nothing to lay out.
        designer.GetProject().AddItem(ZeCustomGUIItem::Create(ZeString("Panel")));
        ZeCustomGUIDesigner::DeviceItemsOptions options;
        options.useTabs = c.useTabs;
        // Three labels on each knob are written as one text with two separators, which is what the
        // count below looks for.
        options.unitsPerKnob = 3;
        designer.CreateItemsFromDevice(options);
        EXPECT_EQ(Layout(designer.GetProject()), c.expected);
        EXPECT_EQ(designer.GetProject().settings.globalText, 0.8);
        for (int32_t i = 0; i < designer.GetProject().GetItemCount(); ++i)
        {
            ZeCustomGUIItem& item = *designer.GetProject().GetItem(i);
            // Generated items need their owner as much as items added by hand.
            EXPECT_EQ(item.owner, &designer.GetProject());
            if (item.typeName == ZeString("Knob"))
            {
                const std::string units = static_cast<ZeCustomGUIKnobItem&>(item).units.ToUTF8();
                EXPECT_EQ(std::count(units.begin(), units.end(), ';'), 2) << units;
            }
        }
    }
}

TEST_F(ZeCustomGUIDesignerTest, CreatedRowsWrapBeforeTheItemThatWouldPassTheWidth)
{
    // Twenty knobs of 160 need 3200 pixels, so a background of 1400 forces several rows.
    auto* plugin = new ZeGainTestPlugin(0, 20);
    ZeTestHost host(plugin);
    plugin->Setup();
    for (int32_t i = 0; i < 20; ++i)
    {
        ZePluginModulation(*plugin).GetMultiParameter(i)->Name = ZeString::FromInteger(i);
        ZePluginModulation(*plugin).GetMultiParameter(i)->GUIEditorMode = 1; // big knobs, 160 wide
    }
    ZeCustomGUIDesigner designer(scope.module.GetRootWindow(), plugin);
    ZeCustomGUIDesigner::DeviceItemsOptions options;
    options.threeD = false;
    designer.CreateItemsFromDevice(options);
    ZeCustomGUI& project = designer.GetProject();
    // The title and one knob per parameter. Knob number n therefore stands at index n.
    ASSERT_EQ(project.GetItemCount(), 21);
    // 1400 pixels hold eight knobs of 160: the ninth starts the next row.
    EXPECT_EQ(project.GetItem(8)->x, 1120);
    // The eighth knob runs from 1120 to 1280. A ninth in the same row would end at 1440, beyond
    // 1400, so it starts again at x 0.
    EXPECT_EQ(project.GetItem(9)->x, 0);
    EXPECT_GT(project.GetItem(9)->y, project.GetItem(8)->y);
    EXPECT_EQ(project.settings.globalText, 1.0);
    // With threeD off the units go inside the knobs, and the knobs have no shadow.
    EXPECT_TRUE(static_cast<ZeCustomGUIKnobItem*>(project.GetItem(1))->showUnitsInside);
    EXPECT_FALSE(project.GetItem(1)->showShadow);
    // The rows spread down to the background's bottom.
    const ZeCustomGUIItem& last = *project.GetItem(20);
    // The tolerance is coarse because only the spreading matters: three rows set close together
    // would end far above the bottom.
    EXPECT_NEAR(last.y + last.height, 1000, 200);
    // As with an item added by hand, row 0 alone is selected afterwards.
    EXPECT_TRUE(project.GetItem(0)->selected);
    EXPECT_FALSE(project.GetItem(1)->selected);
}

// ---- text styles, backgrounds, reload and the window's layout ----

namespace
{
// Stands for the dialog that asks for a preset's name. It supplies a name that looks like a path
// out of the folder, and returning true means the user confirmed.
bool NamePresetEscaping(ZeControl*, const ZeString&, ZeString& name, const ZeString&, ZeString&)
{
    name = ZeString("../../Escape");
    return true;
}

// A w x h picture whose top half is red and bottom half blue, opaque unless alpha says otherwise.
void WritePicture(const std::string& path, int32_t w, int32_t h, uint8_t alpha = 255)
{
    // SetSize gives the picture its pixels, which Fill and FillRect then write. The corners of the
    // rectangle are inclusive, so the blue half runs from row h / 2 to row h - 1.
    ZeBitmap picture;
    picture.SetSize(w, h);
    picture.Fill(ZeColor::FromRGBA(255, 0, 0, alpha));
    picture.FillRect(ZeRect{0, h / 2, w - 1, h - 1}, ZeColor::FromRGBA(0, 0, 255, alpha));
    picture.SavePNGFile(ZeString::FromUTF8(path));
}
} // namespace

TEST_F(ZeCustomGUIDesignerTest, TheElevenTextStylesStartByRoleAndSitInThreeRows)
{
    // In index order. The same texts are the style names and the ids of the buttons, and there
    // must be kFontCount of them.
    const char* roles[] = {"Title",   "Section", "Parameter 1",    "Parameter 2", "Background units",
                           "Units 1", "Units 2", "Units in knobs", "Misc 1",      "Misc 2",
                           "Misc 3"};
    const double heights[] = {96, 48, 32, 24, 20, 20, 24, 20, 20, 20, 20};
    for (int32_t i = 0; i < ZeCustomGUI::kFontCount; ++i)
    {
        SCOPED_TRACE(roles[i]);
        const ZeCustomGUIFont& font = Project().GetFont(i);
        EXPECT_EQ(font.styleName.ToUTF8(), roles[i]);
        EXPECT_EQ(font.face.ToUTF8(), "Roboto");
        EXPECT_EQ(font.height, heights[i]);
        EXPECT_EQ(font.includeGlobalFonts, i == 0);
        EXPECT_EQ(designer->GetFontButton(i)->id.ToUTF8(), roles[i]);
    }
    // Saved against their file defaults: "Height" where it is not 20, and the global fonts flag
    // written false for the roles 1 to 4, whose default is on.
    ZeXMLElement root;
    // Saves into an element in memory, so the test can see which attributes were written and which
    // were left out.
    ZeStoreContext saving{ZeStoreContext::kSaving, &root};
    Project().StoreFonts(saving);
    for (int32_t i = 0; i < ZeCustomGUI::kFontCount; ++i)
    {
        SCOPED_TRACE(roles[i]);
        ZeXMLElement* element = root.FindSubItem(ZeCustomGUI::GetFontElementName(i));
        ASSERT_NE(element, nullptr);
        // 20 is the height a reader assumes when the attribute is missing, so only the five other
        // heights are written.
        EXPECT_EQ(element->HasAttribute(ZeHashedString("Height")), heights[i] != 20);
        // "-" is returned for a missing attribute and tells it apart from a stored "0". Role 0 is
        // on, as its default is, and roles 5 to 10 are off, as theirs is, so neither is written.
        EXPECT_EQ(element->GetAttributeString(ZeHashedString("IncludeGlobalFonts"), ZeString("-")).ToUTF8(),
                  i >= 1 && i <= 4 ? "0" : "-");
    }

    // Rows of four, four and three buttons, in role order.
    Shoot("designer-fonts.png");
    const auto top = [this](int32_t i) { return designer->GetFontButton(i)->windowPosition.y; };
    const auto left = [this](int32_t i) { return designer->GetFontButton(i)->windowPosition.x; };
    for (int32_t i = 0; i < ZeCustomGUI::kFontCount; ++i)
    {
        SCOPED_TRACE(roles[i]);
        // Integer division gives the first button of the row: for i = 6 it is 6 / 4 * 4 = 4.
        const int32_t first = i / 4 * 4;
        EXPECT_EQ(top(i), top(first));
        if (i != first)
        {
            EXPECT_GT(left(i), left(i - 1));
        }
    }
    // The tops within a row are equal, so comparing the first buttons puts the rows in order.
    EXPECT_GT(top(4), top(0));
    EXPECT_GT(top(8), top(4));
}

TEST_F(ZeCustomGUIDesignerTest, FontSetPresetsRoundTripInsideThePresetsFolder)
{
    ZePresetManager& presets = designer->GetFontPresets();
    // Two styles are changed in different fields: a number and a flag in one, a text and a flag in
    // the other.
    Project().GetFont(2).height = 41.0;
    Project().GetFont(2).bold = true;
    Project().GetFont(9).face = ZeString("DejaVu Sans");
    Project().GetFont(9).includeGlobalFonts = true;
    presets.CreatePreset(designer.get(), ZeString("Clean"), false, true);
    // The styles are set to other values after the preset is made. Loading it then has something
    // to bring back.
    Project().GetFont(2).height = 12.0;
    Project().GetFont(2).bold = false;
    Project().GetFont(9).face = ZeString("Roboto");
    Project().GetFont(9).includeGlobalFonts = false;
    // An open settings window follows what the preset loads.
    Project().GetFont(9).ShowSettingsWindow(designer->GetFontButton(9));
    ASSERT_NE(Project().GetFont(9).GetFontList(), nullptr);
    EXPECT_FALSE(Project().GetFont(9).GetFontList()->includeAll);
    // The only preset so far is "Clean", at index 0. Loading it changes the style and the list in
    // the open settings window alike.
    ASSERT_TRUE(presets.SelectPresetByIndex(designer.get(), 0));
    EXPECT_TRUE(Project().GetFont(9).includeGlobalFonts);
    EXPECT_TRUE(Project().GetFont(9).GetFontList()->includeAll);
    EXPECT_EQ(Project().GetFont(2).height, 41.0);
    EXPECT_TRUE(Project().GetFont(2).bold);
    EXPECT_EQ(Project().GetFont(9).face.ToUTF8(), "DejaVu Sans");
    EXPECT_EQ(Project().GetFont(0).height, 96.0) << "untouched styles load back as they were";

    // A typed name is a preset's name inside the one presets file, never a path: a name that
    // climbs out of the folder writes nothing outside it.
    const ZePresetNameDialog old = ZePresetObject::SetNameDialog(&NamePresetEscaping);
    // The name comes from the replaced dialog. The real one is put back right after this call,
    // before any check can end the test.
    presets.AddPreset(designer.get(), ZeString());
    ZePresetObject::SetNameDialog(old);
    const std::string file = presets.GetPresetFilePath(false).ToUTF8();
    EXPECT_EQ(std::filesystem::path(file).filename().string(), "CustomGUIDesigner_Fonts.presets");
    EXPECT_TRUE(std::filesystem::exists(file));
    // "Clean" and the one with the odd name: it was accepted as a plain name and stored next to
    // the other.
    EXPECT_EQ(presets.GetPresetCount(), 2);
    int32_t files = 0;
    // Searches the whole temporary home, not just the presets folder, for a file bearing the
    // climbing name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.home.Path()))
        files += entry.path().filename().string().find("Escape") != std::string::npos ? 1 : 0;
    EXPECT_EQ(files, 0);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "no temporary file left";
}

TEST_F(ZeCustomGUIDesignerTest, LoadBackgroundSizesFillsAndAdjustsThePicture)
{
    ZeTestTempFolder folder;
    const std::string wide = folder.Path() + "/wide.png";
    WritePicture(wide, 3000, 1000);
    const std::string clear = folder.Path() + "/clear.png";
    WritePicture(clear, 700, 350, 0);
    // The path is a pointer to one of the two strings above, which outlive the table.
    struct Case
    {
        const char* name;
        const std::string* path;
        int32_t width;
        int32_t height;
        double contrast;
        int32_t expectedWidth;
        int32_t expectedHeight;
        ZeColor topLeft;
    };
    const ZeColor red = ZeColor::FromRGBA(255, 0, 0, 255);
    // Proportions are kept by cutting off: 1000 x 1400 / 3000 = 466.7 gives 466. For 1000 x 500
    // the picture is taken as 2:1, so its sides are trimmed, not squeezed. A height of 200 gives
    // 200 x 3 = 600. The clear picture doubles to 1400 x 700.
    const Case cases[] = {
        {"width only keeps the proportions", &wide, 1400, 0, 1.0, 1400, 466, red},
        {"both take the centred part", &wide, 1000, 500, 1.0, 1000, 500, red},
        {"height only", &wide, 0, 200, 1.0, 600, 200, red},
        {"neither keeps the picture", &wide, 0, 0, 1.0, 3000, 1000, red},
        {"transparent pixels get the fill colour", &clear, 1400, 0, 1.0, 1400, 700, ZeColor::FromRGBA(0, 128, 0, 255)},
        {"contrast 0 greys every channel", &wide, 1400, 0, 0.0, 1400, 466, ZeColor::FromRGBA(127, 127, 127, 255)},
    };
    // The alpha of 0 is deliberate: the fill has to come out opaque anyway, and the stored colour
    // is checked for that at the end.
    designer->backgroundLoad.fillColor = ZeColor::FromRGBA(0, 128, 0, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // LoadBackground takes its wishes from these fields and not from arguments, so each case
        // sets all that it depends on.
        designer->backgroundLoad.width = c.width;
        designer->backgroundLoad.height = c.height;
        designer->backgroundLoad.contrast = c.contrast;
        EXPECT_TRUE(designer->LoadBackground(ZeString::FromUTF8(*c.path)));
        EXPECT_EQ(Project().background.GetWidth(), c.expectedWidth);
        EXPECT_EQ(Project().background.GetHeight(), c.expectedHeight);
        // The canvas shows the picture made opaque (the filtered scaling may round a channel down
        // by a step or two).
        const ZeColor shown = Project().workingBackground.GetPixel(2, 2);
        EXPECT_EQ(shown.a, 255);
        EXPECT_NEAR(shown.r, c.topLeft.r, 2);
        EXPECT_NEAR(shown.g, c.topLeft.g, 2);
        EXPECT_NEAR(shown.b, c.topLeft.b, 2);
        EXPECT_EQ(Project().sizeText.ToUTF8(),
                  "Size: " + std::to_string(c.expectedWidth) + " x " + std::to_string(c.expectedHeight));
    }
    EXPECT_EQ(designer->backgroundLoad.fillColor.a, 0xFF) << "the fill colour used is made opaque";
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ZeCustomGUIDesignerTest, AnItemPresetLoadsTheLookAndRepaintsTheCanvas)
{
    Fill({"Knob", "Knob"});
    // Two knobs, so source and target are of one type and the preset fits.
    ZeCustomGUIItem& source = *Project().GetItem(0);
    ZeCustomGUIItem& target = *Project().GetItem(1);
    source.itemColor = ZeColor::FromRGBA(10, 20, 30, 255);
    ZeXMLElement preset;
    ZeStoreContext saving{ZeStoreContext::kSaving, &preset};
    // Stored without identity and for all groups, the form a preset has. That keeps the name of
    // the target out of it.
    source.Store(saving, false, ZeCustomGUIGroup::kAll);
    int32_t repaints = 0;
    // Takes the place of the designer's own handler, so the count is of requests and nothing is
    // drawn.
    Project().repaintRequested = [&repaints] { ++repaints; };
    EXPECT_TRUE(target.LoadPreset(preset, nullptr));
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(target.name.ToUTF8(), "1") << "a preset carries the look, not the identity";
}

TEST_F(ZeCustomGUIDesignerTest, TheLoadBackgroundWindowPreviewsEveryHighlightedPicture)
{
    // The window browses the computer, whose drives are "/" and the home folder.
    const std::string pictures = data.home.Path() + "/Pictures";
    std::filesystem::create_directories(pictures);
    // Two pictures of different proportions. At the widths set below they give 1400 x 500 and 700
    // x 560, so the size alone tells which one was loaded and with which settings.
    const std::string wide = pictures + "/wide.png";
    WritePicture(wide, 2800, 1000);
    const std::string small = pictures + "/small.png";
    WritePicture(small, 100, 80);
    for (const bool accept : {true, false})
    {
        SCOPED_TRACE(accept ? "Ok" : "Cancel");
        // A new designer for each round, so the "Cancel" round does not start from the picture
        // that "Ok" left.
        designer = std::make_unique<ZeCustomGUIDesigner>(scope.module.GetRootWindow(), nullptr);
        std::string seen;
        // Runs while OnLoadBackground waits in the window, and has to end by closing it.
        ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
        {
            seen = window->id.ToUTF8() + " " + window->GetCaption().ToUTF8();
            EXPECT_NE(window->FindControl(ZeString("BgColor")), nullptr);
            for (const char* id : {"Width", "Height", "Brightness", "Contrast", "Hue", "Saturation"})
                EXPECT_NE(dynamic_cast<ZeValueButton*>(window->FindControl(ZeString::FromUTF8(id))), nullptr) << id;
            // Highlighting a picture loads it at once with the settings of the window (which it
            // remembers from the last "Ok", so they are set here).
            designer->backgroundLoad.width = 1400;
            window->SelectFileInRoot(ZeString::FromUTF8(wide), false);
            // Raises the click event by hand after the selection, since that event is what loads
            // the highlighted picture.
            window->selector->FileClicked.ExecuteImmediately(ZeControlEventArgs{});
            EXPECT_EQ(Project().background.GetWidth(), 1400);
            EXPECT_EQ(Project().background.GetHeight(), 500);
            // The width changes and another file is selected, but without a click event. So only
            // confirming can load the small picture at 700.
            designer->backgroundLoad.width = 700;
            window->SelectFileInRoot(ZeString::FromUTF8(small), false);
            window->ConfirmAndAccept(accept ? 1 : 2);
        };
        designer->OnLoadBackground();
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
        EXPECT_EQ(seen, "File_CustomGUIDesigner_LoadBackgroundImage Load background image");
        // "Ok" loads the chosen picture a last time; "Cancel" keeps what the last highlight made.
        EXPECT_EQ(Project().background.GetWidth(), accept ? 700 : 1400);
        EXPECT_EQ(Project().background.GetHeight(), accept ? 560 : 500);
    }
    EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
}

TEST_F(ZeCustomGUIDesignerTest, ABackgroundThatCannotBeReadKeepsTheOldOne)
{
    ZeTestTempFolder folder;
    const std::string damaged = folder.Path() + "/damaged.png";
    WritePicture(damaged, 64, 64);
    // The signature and header of a PNG take 33 bytes, so at 60 the file still starts out as a
    // proper picture and breaks off later. The reader gets to the pixels before it fails.
    std::filesystem::resize_file(damaged, 60);
    const std::string text = folder.Path() + "/notes.png";
    std::ofstream(text) << "not a picture at all";
    const std::string unknown = folder.Path() + "/picture.xyz";
    std::ofstream(unknown) << "GIF89a";
    // A single pixel in a colour of its own. It shows that the old picture was kept, which its
    // size alone would not prove.
    Project().background.FillRect(ZeRect{5, 5, 5, 5}, ZeColor::FromRGBA(1, 2, 3, 255));
    for (const std::string& path : {damaged, text, unknown, folder.Path() + "/missing.png"})
    {
        SCOPED_TRACE(path);
        g_boxes.clear();
        // Reported twice, by the result for the caller and by one box for the user, with the path
        // in it.
        EXPECT_FALSE(designer->LoadBackground(ZeString::FromUTF8(path)));
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], "Error loading file \"" + path + "\".");
        EXPECT_EQ(Project().background.GetWidth(), 1400);
        EXPECT_EQ(Project().background.GetHeight(), 1000);
        EXPECT_EQ(Project().background.GetPixel(5, 5), ZeColor::FromRGBA(1, 2, 3, 255));
    }
}

TEST_F(ZeCustomGUIDesignerTest, TheGeneratorDrawsTheSamePictureFromTheSameSeed)
{
    struct Bound
    {
        int32_t complexity;
        int32_t radius;
    };
    // The pairs follow 700 divided by the whole part of the square root, with 100 as the lower
    // limit: 3 gives 700 / 1, 8 gives 700 / 2, 9 gives 700 / 3 = 233, and 100 would give 70 and is
    // raised to 100.
    for (const Bound& b : {Bound{1, 700}, Bound{3, 700}, Bound{4, 350}, Bound{8, 350}, Bound{9, 233}, Bound{100, 100}})
        EXPECT_EQ(ZeCustomGUIDesigner::GetGeneratorRadiusBound(b.complexity), b.radius) << b.complexity;

    ZeCustomGUIDesigner::BackgroundGeneratorSettings settings;
    settings.height = 600;
    settings.complexity = 12;
    settings.blur = 0.02;
    const uint64_t seed = 0x123456789ABCull;
    ZeBitmap first;
    ZeBitmap second;
    // The generator draws from the shared random state, so that state is set before each picture.
    ZeRandom::SetState(seed);
    ZeCustomGUIDesigner::PaintGeneratedBackground(first, settings);
    // Six draws per disc and nothing else.
    uint64_t expected = seed;
    // Twelve discs at six draws are 72 steps. An additional draw anywhere would move all later
    // ones and change the pictures that existing seeds give.
    for (int32_t i = 0; i < 6 * settings.complexity; ++i)
        expected = ZeRandom::Step(expected);
    EXPECT_EQ(ZeRandom::GetState(), expected);
    ZeRandom::SetState(seed);
    ZeCustomGUIDesigner::PaintGeneratedBackground(second, settings);
    ASSERT_EQ(first.GetWidth(), 1400);
    ASSERT_EQ(first.GetHeight(), 600);
    int32_t differing = 0;
    // Looks at every third pixel both ways, which is enough to notice a disc in another place and
    // cheaper than all of them.
    for (int32_t y = 0; y < 600; y += 3)
        for (int32_t x = 0; x < 1400; x += 3)
            differing += first.GetPixel(x, y) != second.GetPixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // A neighbouring seed has to give another picture. The counter is still 0 at this point, so it
    // can be used again.
    ZeRandom::SetState(seed + 1);
    ZeCustomGUIDesigner::PaintGeneratedBackground(second, settings);
    for (int32_t y = 0; y < 600; y += 3)
        for (int32_t x = 0; x < 1400; x += 3)
            differing += first.GetPixel(x, y) != second.GetPixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, 0);
    first.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("designer-generated-background.png")));

    // The designer's own command: 1400 wide whatever the background was, the chosen height.
    designer->ResizeBackground(0.5, 0, 0);
    designer->backgroundGenerator.height = 512;
    designer->GenerateBackground();
    EXPECT_EQ(Project().background.GetWidth(), 1400);
    EXPECT_EQ(Project().background.GetHeight(), 512);
    EXPECT_EQ(Project().sizeText.ToUTF8(), "Size: 1400 x 512");

    // "Generate background" shows its one tool window and hides it again; a change of any of its
    // controls draws afresh.
    designer->OnGenerateBackground();
    // The command makes the window on first use. Afterwards the pointer stays the same while the
    // window is shown and hidden.
    ZeControl* window = designer->GetGeneratorWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->id.ToUTF8(), "CustomGUIDesigner_GenerateBackground");
    EXPECT_EQ(window->GetCaption().ToUTF8(), "Generate background image");
    EXPECT_TRUE(window->IsNativeWindowVisible());
    for (const char* id : {"Height", "Color", "Blur", "HVar", "SVar", "VVar", "Complexity", "Generate"})
        EXPECT_NE(window->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    designer->backgroundGenerator.height = 300;
    // The event comes from one control, but the new picture takes all the settings, so the height
    // of 300 set directly above shows up.
    window->FindControl(ZeString("Complexity"))->ChangeEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(Project().background.GetHeight(), 300);
    designer->OnGenerateBackground();
    EXPECT_FALSE(window->IsNativeWindowVisible());
    designer->OnGenerateBackground();
    EXPECT_EQ(designer->GetGeneratorWindow(), window) << "made once and kept";
}

// The "Resize background" window: a "Ratio" knob captioned so (it showed only its value) starting
// at 100 %, and Width and Height reading "Off".
TEST_F(ZeCustomGUIDesignerTest, TheResizeWindowShowsItsCaptionedRatioAndOffSizes)
{
    // The test makes the window itself and has the designer fill it, so the controls can be read
    // without running it modally.
    ZeControl window(scope.module.GetRootWindow(), ZeString("CustomGUIDesigner_ResizeBackground"));
    window.InitializeAsWindow(nullptr, ZeString("Resize background"));
    // These are the starting values the controls show: a ratio of 1.0 reads "100.0%" and a size of
    // 0 reads "Off".
    double ratio = 1.0;
    int32_t width = 0;
    int32_t height = 0;
    designer->BuildResizeWindow(window, ratio, width, height);
    auto* knob = dynamic_cast<ZeKnob*>(window.FindControl(ZeString("Ratio")));
    ASSERT_NE(knob, nullptr);
    // The caption is content of its own, separate from the value text that the binding gives.
    const ZeContent* caption = knob->GetCaptionHandle()->Get();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text.ToUTF8(), "Ratio");
    EXPECT_EQ(knob->GetBinding(false)->GetText().ToUTF8(), "100.0%");
    for (const char* id : {"Width", "Height"})
    {
        auto* value = dynamic_cast<ZeValueButton*>(window.FindControl(ZeString::FromUTF8(id)));
        ASSERT_NE(value, nullptr) << id;
        EXPECT_EQ(value->GetBinding(false)->GetText().ToUTF8(), "Off") << id;
    }
}

TEST_F(ZeCustomGUIDesignerTest, ResizeScalesTheBackgroundWithEveryItemAndStyle)
{
    // The factor column is what items, text styles and settings are scaled by. It need not equal
    // the ratio given, nor the change in width.
    struct Case
    {
        const char* name;
        double ratio;
        int32_t width;
        int32_t height;
        int32_t expectedWidth;
        int32_t expectedHeight;
        double factor;
    };
    // With a width alone the height follows: 1000 x 700 / 1400 = 500. With both given, the picture
    // is 700 x 700 and the factor is that of the height, 700 / 1000 = 0.7, so an x of 200 becomes
    // 140 although the width was halved.
    const Case cases[] = {
        {"width", 1.0, 700, 0, 700, 500, 0.5},
        {"both sizes, the factor of the height", 1.0, 700, 700, 700, 700, 0.7},
        {"ratio", 1.5, 0, 0, 2100, 1500, 1.5},
        {"nothing to do", 1.0, 0, 0, 1400, 1000, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs the starting size again, so it gets a designer of its own.
        designer = std::make_unique<ZeCustomGUIDesigner>(scope.module.GetRootWindow(), nullptr);
        Fill({"Knob", "Text"});
        ZeCustomGUIItem& knob = *Project().GetItem(0);
        knob.x = 200;
        knob.y = 100;
        knob.width = 100;
        knob.height = 100;
        // Values other than 0, since a 0 stays 0 under any factor and would hide a setting that
        // was not scaled.
        Project().GetFont(3).spaceBetweenChars = 2.0;
        Project().GetFont(3).verticalShift = 10;
        Project().settings.blurRadius = 20;
        Project().settings.bottomStretchSize = 40;
        Project().settings.overrideHeight = 800;
        designer->ResizeBackground(c.ratio, c.width, c.height);
        EXPECT_EQ(Project().background.GetWidth(), c.expectedWidth);
        EXPECT_EQ(Project().background.GetHeight(), c.expectedHeight);
        // Whole pixel values are rounded to the nearest, as 10 x 0.7 = 7 for the shift.
        const auto scaled = [&c](int32_t v) { return static_cast<int32_t>(std::lround(v * c.factor)); };
        EXPECT_EQ(knob.x, scaled(200));
        EXPECT_EQ(knob.y, scaled(100));
        EXPECT_EQ(knob.width, scaled(100));
        // Text heights are not rounded: 24 x 0.7 stays 16.8.
        EXPECT_NEAR(Project().GetFont(3).height, 24 * c.factor, 1e-9);
        EXPECT_NEAR(Project().GetFont(3).spaceBetweenChars, 2 * c.factor, 1e-9);
        EXPECT_EQ(Project().GetFont(3).verticalShift, scaled(10));
        EXPECT_EQ(Project().settings.blurRadius, scaled(20));
        EXPECT_EQ(Project().settings.bottomStretchSize, scaled(40));
        EXPECT_EQ(Project().settings.overrideHeight, scaled(800));
        EXPECT_EQ(Project().workingBackground.GetWidth(), c.expectedWidth) << "re-rendered";
    }
}

// A resize the memory cannot hold (ratio 10 of a 1400 x 1000 background asks for 560 MB) shows the
// system's error and leaves the background and the items as they were. Run in a child process
// whose address space is limited to what it maps now plus 300 MB.
TEST_F(ZeCustomGUIDesignerTest, AResizeBeyondTheMemoryShowsTheErrorAndKeepsTheProject)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators stop the process when a limited address space runs out instead of
    // failing the allocation.
    GTEST_SKIP() << "the address-space limit needs the plain allocator";
#endif
    // In this style the child starts the test program afresh and runs this test up to the
    // statement below, so threads of the parent cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Fill({"Knob"});
    ZeCustomGUIItem& knob = *Project().GetItem(0);
    knob.x = 200;
    const auto run = [&]
    {
        // The limit counts what is mapped already, so it is set relative to that. The 300 MB on
        // top are well below the 14000 x 10000 x 4 = 560,000,000 bytes of the new picture.
        const long long mapped = ze::test::MappedBytesNow();
        const long long allowed = mapped + 300LL * 1024 * 1024;
        const rlimit limit = {static_cast<rlim_t>(allowed), static_cast<rlim_t>(allowed)};
        // Exit code 3 means the limit could not be set. It differs from the 1 of a failed check,
        // so the two can be told apart.
        if (mapped < 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(3);
        const auto previous = scope.system->routeMessage;
        // Nobody can operate the modal window here, so the first message routed to it sets the
        // ratio to the top of its range and confirms. The test on modalResult keeps this from
        // happening a second time.
        scope.system->routeMessage = [&](ZeControl* window, ZeControlMessage& message) -> int32_t
        {
            if (window->id.ToUTF8() == "CustomGUIDesigner_ResizeBackground" && window->modalResult == 0)
            {
                if (auto* ratio = dynamic_cast<ZeValueControl*>(window->FindControl(ZeString("Ratio"))))
                    ratio->GetBinding(false)->SetNormalized(1.0);
                window->EndModal(1);
                return 1;
            }
            return previous ? previous(window, message) : 0;
        };
        g_boxes.clear();
        designer->OnResizeBackground();
        // Copied so that the checks and the printed text look at the same list.
        const std::vector<std::string> boxes = g_boxes;
        const bool told = boxes.size() == 1 && boxes[0] == "Not enough memory to finish the command.";
        const bool kept =
            Project().background.GetWidth() == 1400 && Project().background.GetHeight() == 1000 && knob.x == 200;
        // Test assertions in the child do not reach the parent, so the details go to stderr, which
        // a failed EXPECT_EXIT prints.
        if (!told || !kept)
            std::fprintf(stderr, "boxes %zu '%s', background %d x %d, knob x %d\n", boxes.size(),
                         boxes.empty() ? "" : boxes[0].c_str(), Project().background.GetWidth(),
                         Project().background.GetHeight(), knob.x);
        // Leaves at once, without destructors or exit handlers, which might need memory the limit
        // no longer grants.
        _exit(told && kept ? 0 : 1);
    };
    // The empty pattern accepts any output; the exit code alone decides.
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

TEST_F(ZeCustomGUIDesignerTest, TheResizeWindowStartsAtRatioOneAndAppliesItsSizesOnOk)
{
    std::string seen;
    // The handler in place before is called for all other messages and is put back after each
    // command.
    const auto previous = scope.system->routeMessage;
    scope.system->routeMessage = [&](ZeControl* window, ZeControlMessage& message) -> int32_t
    {
        if (window->id.ToUTF8() == "CustomGUIDesigner_ResizeBackground" && window->modalResult == 0)
        {
            auto* ratio = dynamic_cast<ZeValueControl*>(window->FindControl(ZeString("Ratio")));
            auto* width = dynamic_cast<ZeValueButton*>(window->FindControl(ZeString("Width")));
            auto* height = dynamic_cast<ZeValueButton*>(window->FindControl(ZeString("Height")));
            // The text is collected before anything is changed, so it shows what the user finds on
            // opening the window.
            if (ratio != nullptr && width != nullptr && height != nullptr)
                seen = window->GetCaption().ToUTF8() + " " + ratio->GetBinding(false)->GetText().ToUTF8() + " " +
                       width->GetBinding(false)->GetText().ToUTF8() + " " +
                       height->GetBinding(false)->GetText().ToUTF8();
            // Typing a width alone leaves the ratio at 1 and the height off: 350 of 1400 is a
            // quarter, so the height becomes 250.
            if (width != nullptr)
                width->GetBinding(false)->SetText(ZeString("350"));
            // Result 1 is "Ok" and applies the sizes. The device window below ends with 2, which
            // is "Cancel".
            window->EndModal(1);
            return 1;
        }
        return previous ? previous(window, message) : 0;
    };
    designer->OnResizeBackground();
    scope.system->routeMessage = previous;
    EXPECT_EQ(seen, "Resize background 100.0% Off Off");
    EXPECT_EQ(Project().background.GetWidth(), 350);
    EXPECT_EQ(Project().background.GetHeight(), 250);

    // The options window of "Create items from device" is a window of its own as well; "Cancel"
    // leaves the items.
    Fill({"Text"});
    // Emptied so that the text seen below can only come from the second window.
    seen.clear();
    scope.system->routeMessage = [&](ZeControl* window, ZeControlMessage& message) -> int32_t
    {
        if (window->id.ToUTF8() == "CustomGUIDesigner_CreateItemsFromDevice" && window->modalResult == 0)
        {
            seen = window->GetCaption().ToUTF8();
            window->EndModal(2);
            return 1;
        }
        return previous ? previous(window, message) : 0;
    };
    // This window would replace the items on "Ok", so the one text still being there shows that
    // "Cancel" stopped the command.
    designer->OnCreateItemsFromDevice();
    scope.system->routeMessage = previous;
    EXPECT_EQ(seen, "Create items from device");
    EXPECT_EQ(Names(), "0");
}

TEST_F(ZeCustomGUIDesignerTest, LoadDeviceLoadsTheOutputDeviceOrSaysItIsMissing)
{
    auto* plugin = new ZeGainTestPlugin(4, 8);
    // Offers devices but keeps no list of its own: the devices come from the folder set below.
    plugin->SetOffersDevices(true);
    plugin->SetUsesDeviceList(false);
    ZeTestHost host(plugin);
    ZeTestTempFolder devices;
    // A temporary folder, empty apart from the one device stored below.
    plugin->SetDeviceBrowserFolder(ZeString::FromUTF8(devices.Path().c_str()));
    plugin->SetupDeviceBrowser();
    const std::string text = "<ActivePreset><MultiParameters><MultiParameter0 Name=\"Drive\" Value=\"0.7\"/>"
                             "</MultiParameters></ActivePreset>";
    ZeMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    // Writing leaves the position at the end. Without going back to the start there would be
    // nothing to read.
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement device;
    device.LoadFromStream(stream);
    // Stored through the plug-in's own device browser, so the device is in the place where the
    // command looks for it.
    plugin->GetDeviceBrowserState().categorizer.StoreItem(ZeString("Amp.device"), ZeCategoryState(), ZeDeviceInfo(),
                                                          device);
    // Replaces the fixture's designer, so that Project, Fill and Names work on the one with the
    // plug-in.
    designer = std::make_unique<ZeCustomGUIDesigner>(scope.module.GetRootWindow(), plugin);
    Fill({"Text"});

    designer->ReloadFromOutputDevice();
    EXPECT_TRUE(g_boxes.empty()) << "an empty Output does nothing";
    Project().settings.output = ZeString("Missing.device");
    // A name without a device gives the message and leaves both plug-in and project as they are.
    designer->ReloadFromOutputDevice();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "The output device doesn't exist.");
    EXPECT_EQ(Names(), "0");
    g_boxes.clear();
    Project().settings.output = ZeString("Amp.device");
    designer->ReloadFromOutputDevice();
    EXPECT_TRUE(g_boxes.empty());
    // Name and value come from the stored text above, so the device reached the plug-in and was
    // not merely found.
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->Name.ToUTF8(), "Drive");
    EXPECT_NEAR(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), 0.7, 1e-12);
    EXPECT_EQ(Names(), "0") << "the project keeps its items";
    // The fixture would keep this designer longer than the plug-in and the host, which are locals
    // of this test. It has to go before them.
    designer.reset();
}

TEST_F(ZeCustomGUIDesignerTest, TheSettingsPanelEditsOutputTabNameAndTheAdvancedGroup)
{
    ZeControl* advanced = designer->FindControl(ZeString("Advanced"));
    ASSERT_NE(advanced, nullptr);
    EXPECT_TRUE(Project().settings.settingsAdvancedCollapsed);
    // A missing button gives "(none)", so the comparison fails with a readable text instead of
    // using a null pointer.
    const auto valueText = [this](const char* id)
    {
        auto* button = dynamic_cast<ZeValueButton*>(designer->FindControl(ZeString::FromUTF8(id)));
        return button != nullptr ? button->GetBinding(false)->GetText().ToUTF8() : std::string("(none)");
    };
    // Two of the settings read as percentages, and the sizes that are switched off read "Off"
    // instead of a number.
    EXPECT_EQ(valueText("Export quality"), "85.0%");
    EXPECT_EQ(valueText("Disabled control opacity"), "12.0%");
    EXPECT_EQ(valueText("Override height"), "Off");
    EXPECT_EQ(valueText("Bottom stretch size"), "Off");
    EXPECT_EQ(valueText("Snap"), "8");
    EXPECT_EQ(valueText("Export sizes"), "2");
    // Opened, the group shows its three captioned grids.
    Project().settings.settingsAdvancedCollapsed = false;
    Project().settings.creatorCollapsed = true;
    ASSERT_NE(Shoot("designer-advanced-settings.png"), nullptr);
    // A height above 0 shows that the control was given room in the layout. It exists while the
    // group is closed as well.
    EXPECT_GT(designer->FindControl(ZeString("Export quality"))->size.height, 0);

    // Typed texts reach the project, and a loaded project's texts show in the lines.
    auto* tab = dynamic_cast<ZeEdit*>(designer->FindControl(ZeString("TabName")));
    ASSERT_NE(tab, nullptr);
    // The text is set and its change event run by hand, which is the path a typed text takes to
    // the project.
    tab->SetText(ZeString("Main"));
    tab->ChangeEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_EQ(Project().settings.tabName.ToUTF8(), "Main");
    ZeTestTempFolder folder;
    const ZeString path = ZeString::FromUTF8(folder.Path() + "/Tabs.zecustomgui");
    Project().settings.output = ZeString("Amp.device");
    designer->SaveProject(path);
    // Overwritten after saving, so the "Main" found after the load has to come from the file, by
    // way of the project, into the line.
    tab->SetText(ZeString("Other"));
    tab->ChangeEvent.ExecuteImmediately(ZeControlEventArgs{});
    designer->LoadProject(path);
    EXPECT_EQ(tab->GetText().ToUTF8(), "Main");
    auto* output = dynamic_cast<ZeFilePathSelector*>(designer->FindControl(ZeString("Output device")));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetPath().ToUTF8(), "Amp.device");
}

TEST_F(ZeCustomGUIDesignerTest, TheLeftColumnFitsA1200By900Window)
{
    ZeBitmap* shot = Shoot("designer-1200x900.png");
    ASSERT_NE(shot, nullptr);
    // The window keeps its size, the toolbar column ends inside it and the canvas has the rest.
    EXPECT_EQ(shot->GetWidth(), 1200);
    EXPECT_EQ(shot->GetHeight(), 900);
    ZeControl* toolbar = designer->FindControl(ZeString("Toolbar"));
    ZeControl* canvas = designer->FindControl(ZeString("Canvas"));
    ASSERT_NE(toolbar, nullptr);
    ASSERT_NE(canvas, nullptr);
    // The toolbar has to end within the 900 rows. The column below it may be taller than its room
    // because it scrolls.
    EXPECT_LE(toolbar->windowPosition.y + toolbar->size.height, 900);
    EXPECT_GT(canvas->size.width, 300);
    // The column scrolls: its last control, the marker buttons, can be brought into view.
    auto* column = dynamic_cast<ZeScroller*>(designer->FindControl(ZeString("Column")));
    ASSERT_NE(column, nullptr);
    ZeControl* markers = designer->FindControl(ZeString("ItemCommands"));
    ASSERT_NE(markers, nullptr);
    column->EnsureVisible(markers);
    // The positions are worked out by the layout, so it has to run after the scrolling and before
    // they are read.
    designer->LayoutWindow();
    // Both ends are checked: the commands must lie wholly inside the visible part of the column.
    EXPECT_LE(markers->windowPosition.y + markers->size.height, column->windowPosition.y + column->size.height);
    EXPECT_GE(markers->windowPosition.y, column->windowPosition.y);
    scope.system->Frame(designer.get());
    // Fetched again after the second frame, so that the stored picture is the scrolled one.
    shot = scope.system->GetBackBuffer(designer.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("designer-1200x900-scrolled.png")));
}
