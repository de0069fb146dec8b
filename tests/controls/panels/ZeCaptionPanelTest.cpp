// Tests of the caption panel: the row of a captioned control (text area, item buttons, standard
// buttons), its clicks, its release, the frame layout around it and a painted captioned panel.
#include "controls/panels/ZeCaptionPanel.h"

#include "controls/ZeButton.h"
#include "controls/ZeStatic.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeEvent.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeVellumar.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

// Builds a caption item that carries an icon and no text. The item comes back as a raw pointer,
// and the tests hand it on through AddCaptionButton. With a null flag the item keeps its own
// switch state; otherwise it is bound to the caller's bool, which a click on a switchable item
// then changes.
ZeCaptionButton* Item(const char* id, bool* flag, int16_t position, int32_t icon)
{
    ZeContentPtr content(ZeString(), 24);
    content.Edit().SetIcon(icon);
    auto* item = new ZeCaptionButton(ZeString::FromUTF8(id), content, false,
                                     flag ? ZeBoolBinding::Outside(flag) : ZeBoolBinding::Own());
    item->position = position;
    return item;
}

// The ids of the caption row's visible members, in row order.
std::string Row(const ZeControl& control)
{
    const ZeCaptionPanel* panel = ZeCaptionPanel::Find(control);
    if (!panel || !panel->panelControl)
        return "<none>";
    std::string out;
    // Walks the strip's layout, not its child list, because the expectations are about the order
    // in which the members are laid out.
    for (ZeControl* c : panel->panelControl->layouts[0]->controls)
    {
        if (!c->flags.visible)
            continue;
        // A member without an id is written as "_", so it still shows in the comparison: a gap
        // item appears as "Gap,_".
        out += (out.empty() ? "" : ",") + (c->id.IsEmpty() ? std::string("_") : c->id.ToUTF8());
    }
    return out;
}

// Fixture with a captioned window that holds a captioned panel, which in turn holds one static
// text. Tests change the settings they need, call Layout() and then look at the resulting caption
// rows.
struct CaptionPanel : ::testing::Test
{
    // Declared before the window so that it is destroyed after it; the window's teardown still
    // finds the styled system in place.
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("CaptionWindow");
    // Plain pointers into the window's tree. They are valid only as long as the window's children
    // are not deleted.
    ZePanel* panel = nullptr;
    ZeStatic* inside = nullptr;

    // Builds the tree from the outside in and creates the native window last. No layout happens
    // here, so caption rows are looked up only after a test has called Layout().
    void SetUp() override
    {
        window->SetCaption(ZeString("Mixer"), 2);
        window->minimalClientSize = {220, 0};
        auto* layout = new ZeSideLayout(window.get(), 2);
        panel = ZePanel::ZePanel_Caption(window.get(), ZeString("fx"), ZeString("Effects"), 2);
        panel->layoutBorder = {4, 4};
        layout->AddControl(panel);
        inside = new ZeStatic(panel, ZeString("inside"), ZeContentPtr(ZeString("Reverb"), 24));
        new ZeSideLayout(panel, 2);
        panel->layouts[0]->AddControl(inside);
        scope.system.CreateNativeWindow(window.get());
    }

    void Layout()
    {
        // Tests write fields such as minimalClientSize and captionButtonSet directly, so the
        // stored minimal size has to be marked stale, or a second layout in the same test could
        // work with the old one.
        window->flags.minimalSizeValid = false;
        ZeTestShowWindow(scope.system, *window);
    }
};

// The set asks for buttons, but the window's own state also has a say: the first and third cases
// share the set 0x0F, and the one that cannot be resized loses Maximize.
TEST_F(CaptionPanel, WindowRowShowsTheStandardButtonsInOrder)
{
    struct Case
    {
        const char* name;
        uint8_t set;
        bool collapsable;
        bool resizable;
        const char* row;
    } const cases[] = {
        {"all but collapse", 0x0F, false, true, "Dummy,Help,Minimize,Maximize,Close"},
        {"collapse between help and minimize", 0x1F, true, true, "Dummy,Help,Collapse,Minimize,Maximize,Close"},
        {"not resizable: no maximize", 0x0F, false, false, "Dummy,Help,Minimize,Close"},
        {"close only", 0x01, false, true, "Dummy,Close"},
    };
    // The help text is there for every case, yet the last row has no Help, since its set 0x01 does
    // not ask for it.
    window->SetHelp(ZeString("The mixer."));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        window->captionButtonSet = c.set;
        window->flags.collapsable = c.collapsable;
        // Cleared for each case, so the cases differ in their sizing only by the two flags set
        // next.
        window->flags.resizeFromTree = false;
        window->flags.resizableWidth = window->flags.resizableHeight = c.resizable;
        Layout();
        EXPECT_EQ(Row(*window), c.row);
        // Only the case with the fullest row, the one that has Collapse, is saved as a picture.
        if (c.collapsable)
        {
            scope.system.Frame(window.get());
            scope.system.GetBackBuffer(window.get())
                ->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("caption-window-buttons.png")));
        }
    }
}

// The caption row takes the tint the captioned control shows: none when tinting is off for the
// control's kind, even where it is on for the kind of the row's buttons.
TEST_F(CaptionPanel, TheRowTakesTheTintOfTheCaptionedControlsKind)
{
    // The two switches are varied separately. The expected alpha is either the 200 given to the
    // window's tint or 0 for no tint, and it follows the first switch in all three cases.
    struct Case
    {
        const char* name;
        bool otherKinds;
        bool kindsAbove6;
        uint8_t alpha;
    } const cases[] = {
        {"tinting on", true, true, 200},
        {"off for the window's kind", false, true, 0},
        {"off for the buttons' kind only", true, false, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scope.system.colorizeOtherTypes = c.otherKinds;
        scope.system.colorizeTypesAbove6 = c.kindsAbove6;
        window->colorize = ZeColor::FromRGBA(200, 40, 40, 200);
        Layout();
        const ZeCaptionPanel* caption = ZeCaptionPanel::Find(*window);
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(caption->closeButton, nullptr);
        // Both the strip and a button in it are checked: the button has to agree with the
        // captioned control even when the switch for its own kind says otherwise.
        EXPECT_EQ(caption->panelControl->colorize.a, c.alpha);
        EXPECT_EQ(caption->closeButton->colorize.a, c.alpha);
    }
    // The last case leaves the second switch off, so both are turned on again at the end.
    scope.system.colorizeOtherTypes = scope.system.colorizeTypesAbove6 = true;
}

// The second and third cases differ only in captionTextYields, which shows that this flag, and not
// being a main window, lets the title be cut.
TEST_F(CaptionPanel, OnlyAYieldingWindowsTitleGivesWayToItsCaptionButtons)
{
    const ZeString title("A caption far longer than everything the window holds, to be cut or to widen it");
    window->SetCaption(title, 2);
    // A small minimum, so that a window wider than the title gets its width from the caption and
    // not from this setting.
    window->minimalClientSize = {100, 0};
    // Positions 150 to 155 keep the six items together and in the order b0 to b5, which the row
    // check at the end looks for.
    for (int16_t i = 0; i < 6; ++i)
        window->AddCaptionButton(Item(("b" + std::to_string(i)).c_str(), nullptr, static_cast<int16_t>(150 + i), 8));
    struct Case
    {
        const char* name;
        bool mainWindow;
        bool yields;
        bool wholeTitleCounts;
    };
    const Case cases[] = {{"an ordinary window fits its title", false, false, true},
                          {"a main window fits its title as well", true, false, true},
                          {"a yielding window cuts its title", true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        window->flags.mainWindow = c.mainWindow;
        window->flags.captionTextYields = c.yields;
        Layout();
        const ZeCaptionPanel* caption = ZeCaptionPanel::Find(*window);
        ASSERT_NE(caption, nullptr);
        ZeFont* font = scope.style->GetFont(1, nullptr); // the normal caption's bold font
        ASSERT_NE(font, nullptr);
        // Measured with the font the caption uses; another font would give a width that cannot be
        // compared with the text panel's.
        const int32_t titleWidth = font->GetTextWidth(title);
        EXPECT_EQ(caption->textPanel->minimalSize.width >= titleWidth, c.wholeTitleCounts);
        // Strictly greater, because the window has to hold the caption buttons beside the whole
        // title.
        EXPECT_EQ(window->minimalSize.width > titleWidth, c.wholeTitleCounts);
        // Every caption button keeps its place in the row.
        EXPECT_EQ(Row(*window).find("b0,b1,b2,b3,b4,b5") != std::string::npos, true);
    }
}

// A window whose contents are built again deletes its children from the first on; once the caption
// row stands first it goes with them, and the next layout makes the row afresh, with the window's
// own caption buttons.
TEST_F(CaptionPanel, TheRowComesBackAfterTheChildrenAreDeletedFromTheFirstOn)
{
    // Help text together with the set 0x09 gives Help and Close. The item Presets comes before
    // them, as items precede the standard buttons in the row.
    window->SetHelp(ZeString("The mixer."));
    window->captionButtonSet = 0x09;
    window->AddCaptionButton(Item("Presets", nullptr, 5, 30));
    Layout();
    const std::string row = Row(*window);
    EXPECT_EQ(row, "Dummy,Presets,Help,Close");
    // Several rounds are needed because the caption row's place among the children may differ
    // after a rebuild; each round must end with the same row as the first layout.
    for (const char* rebuild : {"first rebuild", "second rebuild", "third rebuild"})
    {
        SCOPED_TRACE(rebuild);
        // From here on the fixture's panel and inside point to deleted controls, so the rest of
        // the test goes through the window alone.
        window->DeleteChildren(0);
        auto* layout = new ZeSideLayout(window.get(), 2);
        layout->AddControl(new ZeStatic(window.get(), ZeString("inside"), ZeContentPtr(ZeString("Reverb"), 24)));
        Layout();
        EXPECT_EQ(Row(*window), row);
    }
}

TEST_F(CaptionPanel, ChildPanelGetsNoWindowButtons)
{
    // Asks for standard buttons as a window would. The row still holds nothing but Dummy, the
    // entry that opens every caption row in these tests, because the panel is a child and not a
    // window.
    panel->captionButtonSet = 0x07;
    Layout();
    EXPECT_EQ(Row(*panel), "Dummy");
}

// The items are added as Late 5, PinA 1, PinB 1, Gap 0, Hidden 2. Sorting gives Gap, PinA, PinB,
// Hidden, Late, and the first layout leaves Hidden out.
TEST_F(CaptionPanel, ItemsAreSortedByPositionWithGapsAndHiddenItemsLeftOut)
{
    bool pinned = false;
    panel->AddCaptionButton(Item("Late", nullptr, 5, 30));
    panel->AddCaptionButton(Item("PinA", &pinned, 1, 31));
    panel->AddCaptionButton(Item("PinB", nullptr, 1, 31)); // equal positions keep list order
    ZeCaptionButton* gap = Item("Gap", nullptr, 0, 29);
    // A gap item adds a second member without an id right after its button, the "_" in the
    // expected rows.
    gap->gap = true;
    panel->AddCaptionButton(gap);
    ZeCaptionButton* hidden = Item("Hidden", nullptr, 2, 29);
    hidden->shown = false;
    panel->AddCaptionButton(hidden);
    Layout();
    EXPECT_EQ(Row(*panel), "Dummy,Gap,_,PinA,PinB,Late");
    EXPECT_NE(ZeCaptionPanel::GetCaptionItemButton(*gap), nullptr);
    EXPECT_EQ(ZeCaptionPanel::GetCaptionItemButton(*gap)->controlType, 9);

    // A later layout shows the hidden item and reuses every button.
    ZeControl* before = gap->panelButton;
    // At position 2 the item must appear between PinB at 1 and Late at 5, not at the end of the
    // row.
    hidden->shown = true;
    Layout();
    EXPECT_EQ(Row(*panel), "Dummy,Gap,_,PinA,PinB,Hidden,Late");
    EXPECT_EQ(gap->panelButton, before);
}

TEST_F(CaptionPanel, ItemsThatMayOverflowLeaveAShortRowForTheOverflowMenu)
{
    std::vector<ZeCaptionButton*> bar;
    for (int16_t i = 0; i < 14; ++i)
    {
        // Positions 0 to 13 make the row order equal to the index, so m13 is the last of the items
        // that may overflow. The icons merely cycle through four values.
        bar.push_back(Item(("m" + std::to_string(i)).c_str(), nullptr, i, 8 + i % 4));
        bar.back()->mayOverflow = true;
        panel->AddCaptionButton(bar.back());
    }
    // Position 20 puts this item behind all the others. It is not marked mayOverflow and so has to
    // stay visible in the short row.
    panel->AddCaptionButton(Item("Pin", nullptr, 20, 31));
    window->minimalClientSize = {170, 0};
    Layout();
    const ZeCaptionPanel* caption = ZeCaptionPanel::Find(*panel);
    ASSERT_NE(caption, nullptr);
    const ZeControl* row = caption->panelControl;
    // The items that may overflow do not widen the panel: its row needs the text, the overflow
    // button and the fixed item only.
    EXPECT_LT(panel->minimalSize.width, 14 * bar[0]->panelButton->minimalSize.width);
    // The row must begin with Dummy and m0 and end its items with the overflow button just before
    // Pin. How many items fit in between is left open, as it depends on the measured sizes.
    std::string shown = Row(*panel);
    EXPECT_EQ(shown.rfind("Dummy,m0,", 0), 0u) << shown;
    EXPECT_NE(shown.find(",Overflow,Pin"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("m13"), std::string::npos) << "the last items leave first: " << shown;
    // What stays in the row fits inside it.
    for (ZeControl* c : row->children)
    {
        if (!c->flags.visible)
            continue;
        EXPECT_LE(c->position.x + c->size.width, row->size.width) << c->id.ToUTF8();
    }

    // The overflow menu lists the hidden items in row order and runs the chosen one's click.
    int clicks = 0;
    // Attached to the last item, which is hidden in the short row, so its click can come only
    // through the menu.
    bar[13]->ClickEvent.AddHandler(panel, [&clicks](ZeControlEventArgs&) { ++clicks; });
    auto* overflow = dynamic_cast<ZeButton*>(caption->overflowButton);
    ASSERT_NE(overflow, nullptr);
    overflow->Click();
    // Click() merely posts the event; the menu exists after the queue has run.
    ZeGlobalEventQueue().Run();
    // The menu is registered under the caption strip as its owner, not under the panel or the
    // overflow button.
    auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(caption->panelControl));
    ASSERT_NE(menu, nullptr);
    int hidden = 0;
    // Hidden items keep their panel buttons, only invisible, so each pointer can be followed here.
    // The count must match the number of menu entries.
    for (ZeCaptionButton* item : bar)
        hidden += item->panelButton->flags.visible ? 0 : 1;
    ASSERT_EQ(menu->GetCount(), hidden);
    // Entries follow the row order and the last items leave first, so the last entry, at index
    // hidden - 1, is m13.
    EXPECT_EQ(menu->GetMenuItem(hidden - 1)->content.GetText(), ZeString("m13"));
    menu->SelectIndex(hidden - 1, false);
    menu->ChooseCurrent();
    // Run twice, so that an event posted while the first run handles the menu's choice is
    // delivered as well before the clicks are counted.
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(clicks, 1);
    // Clears away the ended menu before the strip is laid out again; the menu pointer is not used
    // after this.
    ZeMenuOwnerSlot::DeleteEnded();

    // A wide row shows every item and no overflow button.
    window->minimalClientSize = {900, 0};
    Layout();
    shown = Row(*panel);
    EXPECT_EQ(shown.find("Overflow"), std::string::npos) << shown;
    EXPECT_NE(shown.find("m12,m13,Pin"), std::string::npos) << shown;
}

TEST_F(CaptionPanel, ClickOnAnItemButtonSwitchesTheBoundFlagAndRunsTheItemClick)
{
    bool pinned = false;
    ZeCaptionButton* pin = Item("Pin", &pinned, 0, 31);
    pin->switchable = true;
    panel->AddCaptionButton(pin);
    int clicks = 0;
    // Starts at a value that differs from the expected code, so the check also fails when the
    // handler stores nothing.
    int64_t lastCode = -1;
    pin->ClickEvent.AddHandler(panel,
                               [&clicks, &lastCode](ZeControlEventArgs& args)
                               {
                                   ++clicks;
                                   lastCode = args.code;
                               });
    Layout();
    auto* button = dynamic_cast<ZeButton*>(pin->panelButton);
    ASSERT_NE(button, nullptr);
    button->Click();
    EXPECT_EQ(clicks, 0); // posted to the next tick
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(clicks, 1);
    // The code 1 goes with the flag being switched on by this first click.
    EXPECT_EQ(lastCode, 1);
    EXPECT_TRUE(pinned);
    EXPECT_TRUE(button->IsSwitched()); // the button shows the bound flag
    button->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(pinned);
    EXPECT_EQ(clicks, 2);
}

TEST_F(CaptionPanel, CollapseButtonAndDoubleClickToggleACollapsiblePanel)
{
    panel->flags.collapsable = true;
    Layout();
    ZeCaptionPanel* caption = ZeCaptionPanel::Find(*panel);
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->collapseButton, nullptr);
    // The button's click goes through the event queue, so the panel's state changes with the run
    // that follows.
    caption->collapseButton->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(panel->IsCollapsed());
    // Collapsed, the panel keeps its caption strip only.
    Layout();
    EXPECT_EQ(panel->GetShownSize().height, panel->collapsedSize.height);
    EXPECT_GT(panel->collapsedSize.height, 0);
    // The 30 equals a caption of 22 plus a border of 4 above and below. Staying under the child's
    // height plus that amount shows that the child no longer counts towards the panel's height.
    EXPECT_LT(panel->collapsedSize.height, inside->GetShownSize().height + 30);

    // Sent straight to the strip, without mouse input or hit testing. The panel expands within the
    // call, so no queue run is needed before the check.
    ZeControlMessage message;
    message.code = ZeControlMessage::LeftDoubleClick;
    caption->panelControl->OnMessage(message);
    EXPECT_FALSE(panel->IsCollapsed());
}

// The middle of a control in its window's coordinates.
ZePoint MiddleInWindow(const ZeControl& c)
{
    // Relies on windowPosition and size, so the control must have been laid out before.
    return ZePoint{c.windowPosition.x + c.size.width / 2, c.windowPosition.y + c.size.height / 2};
}

TEST_F(CaptionPanel, DoubleClickOnTheCaptionTextCollapsesAndExpandsThePanel)
{
    panel->flags.collapsable = true;
    Layout();
    ZeCaptionPanel* caption = ZeCaptionPanel::Find(*panel);
    ASSERT_NE(caption, nullptr);
    const ZePoint text = MiddleInWindow(*caption->textPanel);
    // Makes sure the point really hits the text panel; otherwise the mouse messages would exercise
    // some other control.
    ASSERT_EQ(window->FindDeepestChildAt(text, false), caption->textPanel);
    // The text point is worked out once and used for both passes, which relies on the caption text
    // staying in place when the panel collapses.
    for (const bool collapsedAfter : {true, false})
    {
        SCOPED_TRACE(collapsedAfter ? "collapse" : "expand");
        scope.system.PostClick(window.get(), text);
        // Windows sends a double click as press, release, double-click message, release; the
        // double-click message stands in for the second press.
        scope.system.PostMouse(window.get(), WM_LBUTTONDBLCLK, text, kModifierLeftButton);
        scope.system.PostMouse(window.get(), WM_LBUTTONUP, text);
        scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(panel->IsCollapsed(), collapsedAfter);
        Layout();
    }
    // A double click on the Collapse button toggles once per click, never again through the caption.
    const ZePoint button = MiddleInWindow(*caption->collapseButton);
    // Starting expanded, two button clicks collapse and expand the panel again. A further toggle
    // through the caption would leave it collapsed and fail the check.
    scope.system.PostClick(window.get(), button);
    scope.system.PostMouse(window.get(), WM_LBUTTONDBLCLK, button, kModifierLeftButton);
    scope.system.PostMouse(window.get(), WM_LBUTTONUP, button);
    scope.system.ProcessMessages();
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(panel->IsCollapsed());
}

TEST_F(CaptionPanel, PressOnTheWindowCaptionTextMovesTheWindow)
{
    Layout();
    ZeCaptionPanel* caption = ZeCaptionPanel::Find(*window);
    ASSERT_NE(caption, nullptr);
    const ZePoint text = MiddleInWindow(*caption->textPanel);
    const ZePoint before = window->position;
    scope.system.PostMouse(window.get(), WM_LBUTTONDOWN, text, kModifierLeftButton);
    scope.system.ProcessMessages();
    // The press alone starts the move, before the mouse has gone anywhere.
    EXPECT_TRUE(window->flags.moving);
    // The window must follow the pointer exactly: 30 right and 20 down from the point of the
    // press, wherever in the caption that point lies.
    scope.system.PostMouse(window.get(), WM_MOUSEMOVE, ZePoint{text.x + 30, text.y + 20}, kModifierLeftButton);
    scope.system.PostMouse(window.get(), WM_LBUTTONUP, ZePoint{text.x + 30, text.y + 20});
    scope.system.ProcessMessages();
    EXPECT_FALSE(window->flags.moving);
    EXPECT_EQ(window->position.x, before.x + 30);
    EXPECT_EQ(window->position.y, before.y + 20);

    // A press on the caption of a panel inside moves nothing.
    ZeCaptionPanel* inner = ZeCaptionPanel::Find(*panel);
    ASSERT_NE(inner, nullptr);
    const ZePoint panelText = MiddleInWindow(*inner->textPanel);
    scope.system.PostMouse(window.get(), WM_LBUTTONDOWN, panelText, kModifierLeftButton);
    scope.system.ProcessMessages();
    EXPECT_FALSE(window->flags.moving);
    // Releases the button so that the press does not stay open when the test ends.
    scope.system.PostMouse(window.get(), WM_LBUTTONUP, panelText);
    scope.system.ProcessMessages();
}

TEST_F(CaptionPanel, ReleaseLeavesNoItemPointingToAButton)
{
    ZeCaptionButton* items[3] = {Item("A", nullptr, 0, 29), Item("B", nullptr, 0, 30), Item("C", nullptr, 0, 31)};
    for (ZeCaptionButton* item : items)
        panel->AddCaptionButton(item);
    Layout();
    for (ZeCaptionButton* item : items)
        EXPECT_NE(item->panelButton, nullptr);
    // Counted with the caption row in place. The release must take away exactly one child, the
    // strip, as the item buttons live inside it and not directly in the panel.
    const int32_t children = panel->children.Count();
    panel->ReleaseStyleResources();
    // The items themselves outlive the release and are still attached to the panel; only their
    // links to the deleted buttons are cleared. The next layout uses the same items to make new
    // buttons.
    for (ZeCaptionButton* item : items)
        EXPECT_EQ(item->panelButton, nullptr);
    EXPECT_EQ(ZeCaptionPanel::Find(*panel), nullptr);
    EXPECT_EQ(panel->children.Count(), children - 1);
    // The next layout makes a new caption panel.
    Layout();
    EXPECT_NE(ZeCaptionPanel::Find(*panel), nullptr);
    EXPECT_NE(items[0]->panelButton, nullptr);
}

TEST_F(CaptionPanel, FrameAndCaptionStripKeepChildrenInsideTheClientArea)
{
    Layout();
    const ZeCaptionPanel* caption = ZeCaptionPanel::Find(*panel);
    ASSERT_NE(caption, nullptr);
    const ZeControl* strip = caption->panelControl;
    // The child lies below the caption strip and inside the frame's borders.
    const ZePoint at = inside->GetPositionInParent();
    EXPECT_GE(at.y, strip->position.y + strip->size.height);
    EXPECT_GT(at.x, 0);
    EXPECT_LT(at.x + inside->size.width, panel->size.width);
    EXPECT_LT(at.y + inside->size.height, panel->size.height);
    EXPECT_EQ(panel->layoutRect.y1, 22); // the panel's normal caption height
    // The window's own client area starts below its caption.
    EXPECT_GE(panel->GetPositionInParent().y, 24);
}

// Bright pixels in the caption text area of a captioned control, after a frame.
int32_t BrightCaptionPixels(ZeBitmap& shot, const ZeControl& control)
{
    const ZePoint origin = control.windowPosition;
    const ZeCaptionPanel* caption = ZeCaptionPanel::Find(control);
    // The -1 fits neither the check for no bright pixels nor the one for more than 20, so a
    // missing caption row fails both.
    if (!caption)
        return -1;
    const ZeControl& strip = *caption->panelControl;
    const ZeControl& area = *caption->textPanel;
    int32_t bright = 0;
    // Covers the width of the text area but the full height of the strip, so the buttons beside
    // the text add nothing. The origin is added because the shot is in window coordinates; a frame
    // must have been painted first.
    for (int32_t y = 0; y < strip.size.height; ++y)
        for (int32_t x = 0; x < area.size.width; ++x)
            bright +=
                shot.GetPixel(origin.x + strip.position.x + area.position.x + x, origin.y + strip.position.y + y).r >
                160;
    return bright;
}

TEST_F(CaptionPanel, RichCaptionIsMeasuredAndPaintedInPlaceOfTheText)
{
    // An empty caption of the same type still gets its row. It gives the baseline: no bright
    // pixels and the text panel's width without any text.
    panel->SetCaption(ZeString(), 2);
    Layout();
    scope.system.Frame(window.get());
    EXPECT_EQ(BrightCaptionPixels(*scope.system.GetBackBuffer(window.get()), *panel), 0);
    // Kept as a number, because the next layout measures the text panel again.
    const int32_t plainWidth = ZeCaptionPanel::Find(*panel)->textPanel->minimalClientSize.width;

    panel->SetCaptionContent(ZeContentPtr(ZeString("Rich caption"), 24));
    Layout();
    // The window has already been painted once, so it is marked for painting again before the
    // second frame.
    window->Invalidate();
    scope.system.Frame(window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("caption-panel-rich.png")));
    EXPECT_GT(ZeCaptionPanel::Find(*panel)->textPanel->minimalClientSize.width, plainWidth + 40);
    EXPECT_GT(BrightCaptionPixels(*shot, *panel), 20);
}

// Each axis takes the larger of the control's own border and the style's: own {6, 1} against the
// style's {4, 4} gives {6, 4}.
TEST_F(CaptionPanel, LayoutBorderIsRaisedToTheStylesBorderOfTheKind)
{
    struct Case
    {
        const char* name;
        int32_t controlType;
        ZePoint own;
        ZePoint expected;
    } const cases[] = {
        {"panel takes the style's 4", 3, {0, 0}, {4, 4}},
        {"own larger border wins", 3, {6, 1}, {6, 4}},
        {"control kind: 2", 4, {0, 0}, {2, 2}},
        {"frameless element: none", 0, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A temporary child of the panel, destroyed at the end of each pass while the panel still
        // lives. UpdateBorders() is called directly, so no layout is needed.
        ZeControl probe(panel, ZeString("probe"));
        probe.controlType = c.controlType;
        probe.layoutBorder = c.own;
        probe.UpdateBorders();
        EXPECT_EQ(probe.effectiveBorder.x, c.expected.x);
        EXPECT_EQ(probe.effectiveBorder.y, c.expected.y);
    }
}

TEST_F(CaptionPanel, PaintedCaptionShowsTextAndButtons)
{
    // Starts out switched on, so the saved picture shows the Pin button in its switched state.
    bool pinned = true;
    ZeCaptionButton* pin = Item("Pin", &pinned, 0, 31);
    pin->switchable = true;
    panel->AddCaptionButton(pin);
    panel->AddCaptionButton(Item("Info", nullptr, 1, 30));
    Layout();
    scope.system.Frame(window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    // The picture is where the buttons can be looked at; the pixel check that follows covers the
    // caption text alone.
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("caption-panel.png")));

    // Bright text pixels lie in the panel's caption text area.
    EXPECT_GT(BrightCaptionPixels(*shot, *panel), 20);
}
} // namespace
