// Tests of buttons: clicks posted to the next tick in order, modal buttons ending their dialog, switch and
// radio buttons, the press and release rules and the layout words.
#include "controls/ZeButton.h"

#include "ZeControlsTestSupport.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlAcceptFilesT.h"
#include "core/ZeEvent.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZePopupWindow.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

std::vector<int>* g_order = nullptr;

ZeControlMessage Mouse(int32_t code, const ZeControl& control, uint8_t modifiers = 0)
{
    ZeControlMessage m;
    m.code = code;
    m.x = control.windowPosition.x + 2;
    m.y = control.windowPosition.y + 2;
    m.modifiers = modifiers;
    return m;
}

void ClickWithMouse(ZeButton& button, uint8_t modifiers = 0)
{
    ZeControlMessage down = Mouse(ZeControlMessage::LeftDown, button, modifiers);
    button.OnMessage(down);
    ZeControlMessage up = Mouse(ZeControlMessage::LeftUp, button, modifiers);
    button.OnMessage(up);
}

struct Dialog
{
    StyledScope& scope;
    std::unique_ptr<ZeControl> window;
    ZeButton* ok = nullptr;
    ZeButton* cancel = nullptr;

    explicit Dialog(StyledScope& s)
        : scope(s)
        , window(s.MakeWindow("Dialog"))
    {
        ZeXMLElement layout;
        controlstest::Parse(layout, "<window><horizontal/></window>");
        window->LoadProperties(layout);
        ok = ZeButton::ZeButton_Standard(window.get(), ZeString("Ok"), 0);
        cancel = ZeButton::ZeButton_Standard(window.get(), ZeString("Cancel"), 1);
        window->layouts[0]->AddControl(ok);
        window->layouts[0]->AddControl(cancel);
        s.system.CreateNativeWindow(window.get());
        window->LayoutWindow();
        window->ShowWindow(); // a window not on the screen takes no clicks
        window->flags.modal = true;
    }
};

TEST(ZeButton, ADialogsOkAndCancelEndItWithOneAndTwo)
{
    StyledScope scope;
    struct Case
    {
        const char* name;
        bool okClicked;
        int32_t expected;
    };
    for (const Case& c : {Case{"Ok", true, 1}, Case{"Cancel", false, 2}})
    {
        SCOPED_TRACE(c.name);
        Dialog dialog(scope);
        int handlerRuns = 0;
        int* runs = &handlerRuns;
        ZeButton* button = c.okClicked ? dialog.ok : dialog.cancel;
        // A modal button runs its handlers at once, before the window ends.
        button->clickEvent.AddHandler(dialog.window.get(), [runs](ZeControlEventArgs&) { ++*runs; });
        ClickWithMouse(*button);
        EXPECT_EQ(handlerRuns, 1);
        scope.system.RunModalLoop(dialog.window.get());
        EXPECT_EQ(dialog.window->modalResult, c.expected);
        // The first result wins: a later click does not change it.
        ClickWithMouse(c.okClicked ? *dialog.cancel : *dialog.ok);
        EXPECT_EQ(dialog.window->modalResult, c.expected);
    }
}

// A window shown modal without blocking (a preset browser over a modal editor) ends with its modal
// button: the button's value is its result and the window closes.
TEST(ZeButton, AModalButtonClosesANonBlockingModalWindow)
{
    StyledScope scope;
    Dialog dialog(scope);
    dialog.window->ShowModalNonBlocking();
    scope.system.ProcessMessages();
    ASSERT_TRUE(dialog.window->flags.visible);
    ClickWithMouse(*dialog.ok);
    scope.system.ProcessMessages();
    EXPECT_EQ(dialog.window->modalResult, 1);
    EXPECT_FALSE(dialog.window->flags.visible);
}

// A window that is not modal (a settings window beside the editor) closes with its CLOSE or OK
// button, each time it is shown, and keeps the button's value as its result.
TEST(ZeButton, AModalButtonClosesAWindowThatIsNotModal)
{
    StyledScope scope;
    Dialog dialog(scope);
    dialog.window->flags.modal = false;
    for (ZeButton* button : {dialog.cancel, dialog.ok})
    {
        SCOPED_TRACE(button->id.ToUTF8());
        dialog.window->ShowWindow();
        scope.system.ProcessMessages();
        ASSERT_TRUE(dialog.window->flags.visible);
        ClickWithMouse(*button);
        scope.system.ProcessMessages();
        EXPECT_EQ(dialog.window->modalResult, button->modalValue);
        EXPECT_FALSE(dialog.window->flags.visible);
    }
    // A button whose own handler closes the window (the on-screen keyboard's Close) closes it once:
    // its close is announced once.
    int closes = 0;
    int* count = &closes;
    dialog.window->NotifyEvent.AddHandler(dialog.window.get(), [count](ZeControlEventArgs&) { ++*count; });
    ZeControl* window = dialog.window.get();
    dialog.cancel->clickEvent.AddHandler(window, [window](ZeControlEventArgs&) { window->CloseWindow(); });
    dialog.window->ShowWindow();
    scope.system.ProcessMessages();
    ClickWithMouse(*dialog.cancel);
    scope.system.ProcessMessages();
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(dialog.window->flags.visible);
    EXPECT_EQ(closes, 1);
}

TEST(ZeButton, ModalValueWordsIgnoreCaseAndUnknownWordsGiveNone)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window><top>"
                                "<button id=\"a\" modalvalue=\"Cancel\"/><button id=\"b\" modalvalue=\"YES\"/>"
                                "<button id=\"c\" modalvalue=\"no\"/><button id=\"d\" modalvalue=\"maybe\"/>"
                                "<button id=\"e\" showbackground=\"0\"/></top></window>");
    window->LoadProperties(layout);
    const struct
    {
        const char* id;
        int32_t modal;
        int32_t type;
    } cases[] = {{"a", 2, 8}, {"b", 3, 8}, {"c", 4, 8}, {"d", 0, 8}, {"e", 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto* b = dynamic_cast<ZeButton*>(window->FindControl(ZeString::FromUTF8(c.id)));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->modalValue, c.modal);
        EXPECT_EQ(b->controlType, c.type);
    }
    // "Cancel" in any case ends a blocking modal window with 2.
    scope.system.CreateNativeWindow(window.get());
    window->LayoutWindow();
    window->flags.modal = true;
    dynamic_cast<ZeButton*>(window->FindControl(ZeString("a")))->Click();
    scope.system.RunModalLoop(window.get());
    EXPECT_EQ(window->modalResult, 2);
}

TEST(ZeButton, PostedClicksRunInOrderAtTheNextTick)
{
    StyledScope scope;
    ZeTestTempFolder settings;
    ZeWindows windows(ZeString::FromUTF8(settings.Path() + "/GPU.xml"));
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    std::vector<int> order;
    g_order = &order;
    ZeButton* buttons[3];
    for (int i = 0; i < 3; ++i)
    {
        buttons[i] = new ZeButton(window.get(), ZeString::FromUTF8(std::to_string(i)), ZeContentPtr(ZeString("x"), 24));
        buttons[i]->clickEvent.AddHandler(window.get(), [](ZeControlEventArgs& a)
                                          { g_order->push_back(std::stoi(a.control->id.ToUTF8())); });
    }
    buttons[2]->Click();
    buttons[0]->Click();
    buttons[1]->Click();
    buttons[0]->Click();
    EXPECT_TRUE(order.empty()) << "clicks run only at the tick";
    windows.OnTimer();
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1, 0}));
    g_order = nullptr;
}

TEST(ZeButton, AClickTargetButtonChoosesItsValueInAPopup)
{
    StyledScope scope;
    controlstest::ShownOwner shown(scope);
    ZeWindows& windows = shown.windows;
    ZeControl* owner = shown.owner.get();
    auto popup = std::make_unique<ZePopupWindow>(owner, ZeString("Menu"));
    ZeButton* first = new ZeButton(popup.get(), ZeString("a"), ZeContentPtr(ZeString("A"), 24));
    ZeButton* second = new ZeButton(popup.get(), ZeString("b"), ZeContentPtr(ZeString("B"), 24));
    popup->AddLineLayoutForChildren(0, 1);
    first->SetClickTarget(popup.get(), 11);
    second->SetClickTarget(popup.get(), 12);
    std::vector<int64_t> chosen;
    auto* record = &chosen;
    popup->ItemChosenEvent.AddHandler(owner, [record](ZeControlEventArgs& a) { record->push_back(a.code); });
    popup->ShowAtCursor();
    second->Click();
    windows.OnTimer(); // the click runs and chooses
    EXPECT_EQ(popup->modalResult, 12);
    EXPECT_FALSE(popup->flags.visible);
    windows.OnTimer(); // the item event runs
    EXPECT_EQ(chosen, std::vector<int64_t>{12});
    popup.reset();
}

TEST(ZeButton, PressAndReleaseRules)
{
    StyledScope scope;
    Dialog dialog(scope);
    ZeButton& b = *dialog.ok;
    b.modalValue = 0;
    int clicks = 0;
    int* count = &clicks;
    b.clickEvent.AddHandler(dialog.window.get(), [count](ZeControlEventArgs&) { ++*count; });

    // A release outside the button after a press inside does not click.
    ZeControlMessage down = Mouse(ZeControlMessage::LeftDown, b);
    b.OnMessage(down);
    EXPECT_TRUE(b.pressed);
    EXPECT_NE(b.GetPaintState() & 8, 0);
    ZeControlMessage up = Mouse(ZeControlMessage::LeftUp, b);
    up.x = -50;
    b.OnMessage(up);
    EXPECT_FALSE(b.pressed);
    // Ctrl+Alt+click does nothing; with Shift as well it presses.
    ClickWithMouse(b, 16 | 32);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(clicks, 0);
    ClickWithMouse(b, 16 | 32 | 64);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(clicks, 1);
    // Enter clicks at its release.
    ZeControlMessage key;
    key.code = ZeControlMessage::KeyDown;
    key.key = 13;
    b.OnMessage(key);
    EXPECT_TRUE(b.enterPressed);
    key.code = ZeControlMessage::KeyUp;
    b.OnMessage(key);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(clicks, 2);
}

TEST(ZeButton, SwitchableButtonsToggleAndRadioGroupsKeepOneSelected)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* toggle = new ZeButton(window.get(), ZeString("t"), ZeContentPtr(ZeString("t"), 24));
    toggle->switchable = true;
    toggle->Click();
    EXPECT_TRUE(toggle->IsSwitched());
    toggle->Click();
    EXPECT_FALSE(toggle->IsSwitched());

    int group = 7; // matches no member: nothing selected, no member looks pressed
    ZeButton* members[3];
    for (int i = 0; i < 3; ++i)
    {
        members[i] = new ZeButton(window.get(), ZeString::FromUTF8("r" + std::to_string(i)), ZeContentPtr());
        members[i]->switchable = true;
        members[i]->SetRadioGroup(&group);
        members[i]->SetSwitchedValue(i);
    }
    for (int i = 0; i < 3; ++i)
        members[i]->SetNextInGroup(members[(i + 1) % 3]);
    for (ZeButton* m : members)
        EXPECT_EQ(m->GetPaintState() & 8, 0);
    members[1]->Click();
    EXPECT_EQ(group, 1);
    EXPECT_TRUE(members[1]->IsSwitched());
    EXPECT_FALSE(members[0]->IsSwitched());

    // Clicking the selected member without unswitchable changes nothing, yet still posts.
    int changes = 0;
    int* count = &changes;
    members[1]->ChangeEvent.AddHandler(window.get(), [count](ZeControlEventArgs&) { ++*count; });
    members[1]->clickEvent.AddHandler(window.get(), [count](ZeControlEventArgs&) { ++*count; });
    members[1]->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(group, 1);
    EXPECT_EQ(changes, 2);
    // With unswitchable the selected member switches off to its unswitched value.
    members[1]->unswitchable = true;
    members[1]->SetUnswitchedValue(-1);
    members[1]->Click();
    EXPECT_EQ(group, -1);

    // State: a radio member saves "switched" and takes it back.
    ZeXMLElement state;
    members[2]->SetSwitched(true);
    members[2]->SaveState(state);
    EXPECT_TRUE(state.GetAttributeString(ZeHashedString(ZeString("switched")), ZeString()).ToUTF8() == "1" ||
                state.GetAttributeString(ZeHashedString(ZeString("switched")), ZeString()).ToUTF8() == "true");
    group = 0;
    members[2]->LoadState(state);
    EXPECT_EQ(group, 2);
    ZeGlobalEventQueue().Run();
}
} // namespace

namespace
{
ZeControl* g_helpMenuFor = nullptr;
}

// Buttons take the keyboard and the right button as the other controls do: Tab and Shift+Tab move
// the focus through them, Space presses the focused one (Enter as well), and a right click over a
// button with help shows the help menu for it.
TEST(ZeButton, KeysAndRightClicksReachButtonsAsOtherControls)
{
    StyledScope scope;
    Dialog dialog(scope);
    ZeControl& window = *dialog.window;
    window.flags.active = true;
    const auto pump = [&] { scope.system.ProcessMessages(); };

    dialog.ok->SetFocus();
    scope.system.PostKey(&window, VK_TAB);
    pump();
    EXPECT_EQ(window.focusedControl, dialog.cancel) << "Tab";
    scope.system.PostKey(&window, VK_TAB, kModifierShift);
    pump();
    EXPECT_EQ(window.focusedControl, dialog.ok) << "Shift+Tab";

    struct Case
    {
        const char* name;
        ZeButton* focused;
        int32_t key;
        int32_t result;
    };
    for (const Case& c :
         {Case{"Space on Cancel", dialog.cancel, VK_SPACE, 2}, Case{"Space on Ok", dialog.ok, VK_SPACE, 1},
          Case{"Enter on Cancel", dialog.cancel, VK_RETURN, 2}})
    {
        SCOPED_TRACE(c.name);
        window.modalResult = 0;
        c.focused->SetFocus();
        scope.system.PostKey(&window, c.key);
        pump();
        EXPECT_EQ(window.modalResult, c.result);
    }

    auto* previous = ZeWindows::s_showHelpMenu;
    ZeWindows::s_showHelpMenu = [](ZeControl* control) { g_helpMenuFor = control; };
    dialog.ok->SetHelp(ZeString("Accepts the dialog."));
    const ZePoint inside{dialog.ok->windowPosition.x + 3, dialog.ok->windowPosition.y + 3};
    scope.system.PostClick(&window, inside, WM_RBUTTONDOWN);
    pump();
    ZeWindows::s_showHelpMenu = previous;
    EXPECT_EQ(g_helpMenuFor, dialog.ok);
    g_helpMenuFor = nullptr;
}

TEST(ZeButton, EnterThatTheFocusedControlLeavesClicksTheDefaultButton)
{
    // A default button sees what the window's tree left unhandled: Enter on a control that does
    // not take it (or with nothing focused) clicks the first default button that handles it.
    StyledScope scope;
    Dialog dialog(scope);
    ZeControl& window = *dialog.window;
    window.flags.active = true;
    auto* plain = new ZeControl(&window, ZeString("Plain"));
    window.layouts[0]->AddControl(plain);
    window.LayoutWindow();
    dialog.cancel->SetDefault();
    dialog.ok->SetDefault();
    struct Case
    {
        const char* name;
        ZeControl* focused;
    };
    for (const Case& c : {Case{"a control that does not take Enter", plain}, Case{"nothing focused", nullptr}})
    {
        SCOPED_TRACE(c.name);
        window.modalResult = 0;
        if (c.focused)
            c.focused->SetFocus();
        else
            window.focusedControl = nullptr;
        scope.system.PostKey(&window, VK_RETURN);
        scope.system.ProcessMessages();
        EXPECT_EQ(window.modalResult, 2) << "the first default button is Cancel";
    }
    // A default button that is switched off leaves Enter to the next one.
    dialog.cancel->SetEnabled(false);
    window.modalResult = 0;
    plain->SetFocus();
    scope.system.PostKey(&window, VK_RETURN);
    scope.system.ProcessMessages();
    EXPECT_EQ(window.modalResult, 1);

    // A control that takes the press of Enter keeps the release from the default buttons too.
    struct TakesEnterPress : ZeControl
    {
        using ZeControl::ZeControl;
        int32_t OnMessage(ZeControlMessage& message) override
        {
            if (message.code == ZeControlMessage::KeyDown && message.key == VK_RETURN)
                return 1;
            return ZeControl::OnMessage(message);
        }
    };
    auto* chooser = new TakesEnterPress(&window, ZeString("Chooser"));
    window.layouts[0]->AddControl(chooser);
    window.LayoutWindow();
    window.modalResult = 0;
    chooser->SetFocus();
    scope.system.PostKey(&window, VK_RETURN);
    scope.system.ProcessMessages();
    EXPECT_EQ(window.modalResult, 0);
}

TEST(ZeButton, AMenuItemIsAPlainTallEntryThatReportsItsValueToItsOwner)
{
    controlstest::StyledScope scope;
    struct Menu : ZeControl
    {
        using ZeControl::ZeControl;
        void OnItemChosen(int64_t value) override { chosen = value; }
        int64_t chosen = -1;
    };
    Menu menu(&scope.root, ZeString("Menu"));
    const ZeContentPtr caption(ZeString("Learn"), 24);
    ZeButton* item = ZeButton::ZeButton_MenuItem(&menu, ZeString("Learn"), caption, 10);
    EXPECT_EQ(item->controlType, 1) << "no button background";
    const ZeContent& content = *item->GetContentHandle()->Get();
    EXPECT_EQ(content.arrangement, 3);
    EXPECT_EQ(content.borderX, 20);
    EXPECT_EQ(content.borderY, 20);
    EXPECT_EQ(caption.Get()->borderX, 0) << "the caller's content is not changed";
    EXPECT_GE(item->minimalClientSize.height, 64);
    item->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(menu.chosen, 10);
}

// The checked state follows its holder: an outside flag is bound, a holder's own value is written
// into the flag bound now, any other holder binds the button's own storage; a holder that changes
// nothing leaves the binding unmarked.
TEST(ZeButton, BindCheckedTakesTheHoldersFlagValueOrOwnStorage)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* button = new ZeButton(window.get(), ZeString("Lock"), ZeContentPtr(ZeString("Lock"), 24));
    button->switchable = true;
    bool lockOn = true;
    bool other = false;
    struct Case
    {
        const char* name;
        ZeBoolBinding holder;
        bool* boundAfter; ///< null: the button's own storage
        bool shown;
        bool marked;
    } cases[] = {
        {"an outside flag is bound", ZeBoolBinding::Outside(&lockOn), &lockOn, true, true},
        {"the same flag again changes nothing", ZeBoolBinding::Outside(&lockOn), &lockOn, true, false},
        {"a value of its own goes into the bound flag", ZeBoolBinding::Value(false), &lockOn, false, true},
        {"the same value again changes nothing", ZeBoolBinding::Value(false), &lockOn, false, false},
        {"any other holder binds the own storage", ZeBoolBinding::Own(), nullptr, false, true},
        {"the own storage again changes nothing", ZeBoolBinding::Own(), nullptr, false, false},
        {"a value now goes into the own storage", ZeBoolBinding::Value(true), nullptr, true, true},
        {"another outside flag", ZeBoolBinding::Outside(&other), &other, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        button->switched.valueMark = false;
        button->BindChecked(c.holder);
        EXPECT_EQ(button->switched.flag, c.boundAfter != nullptr ? c.boundAfter : &button->switched.value);
        EXPECT_EQ(button->IsSwitched(), c.shown);
        EXPECT_EQ(button->switched.valueMark, c.marked);
    }
    EXPECT_FALSE(lockOn) << "the value holder wrote the lock's flag while it was bound";
}

// A button that takes dropped files: its window routes drops to it, it shows the caller's content, and
// a drop of at least one path on an enabled button runs its files-dropped event at once
// with the button and the paths.
TEST(ZeControlAcceptFilesT, TakesDropsOnlyWithPathsAndWhileEnabledUpToTheRoot)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* panel = new ZeControl(window.get(), ZeString("Panel"));
    const ZeContentPtr caption(ZeString("Drop here"), 24);
    auto* button = new ZeControlAcceptFilesT<ZeButton>(panel, ZeString("Drop"), caption);
    EXPECT_TRUE(button->flags.acceptsDroppedFiles);
    EXPECT_TRUE(window->flags.acceptsDroppedFiles);
    EXPECT_EQ(button->GetContent(nullptr, ZeSize{}).GetText(), ZeString("Drop here"));

    std::vector<ZeString> seen;
    ZeControl* sender = nullptr;
    button->FilesDroppedEvent.AddHandler(window.get(),
                                         [&](ZeFilesDroppedArgs& args)
                                         {
                                             sender = args.GetControl();
                                             for (const ZeString& path : *args.files)
                                                 seen.push_back(path);
                                         });
    ZeArray<ZeString> paths;
    EXPECT_FALSE(button->AcceptFiles(paths));
    EXPECT_TRUE(seen.empty());

    paths.Add(ZeString("/tmp/a.wav"));
    paths.Add(ZeString("/tmp/b.wav"));
    EXPECT_TRUE(button->AcceptFiles(paths));
    EXPECT_EQ(sender, button);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], ZeString("/tmp/b.wav"));

    struct Case
    {
        const char* name;
        bool buttonEnabled;
        bool panelEnabled;
        bool panelPassesItsState;
        bool accepted;
    };
    for (const Case& c :
         {Case{"disabled button", false, true, true, false}, Case{"disabled parent", true, false, true, false},
          Case{"parent that disables its children", true, true, false, false},
          Case{"everything enabled", true, true, true, true}})
    {
        SCOPED_TRACE(c.name);
        button->flags.enabled = c.buttonEnabled;
        panel->flags.enabled = c.panelEnabled;
        panel->flags.childrenEnabled = c.panelPassesItsState;
        seen.clear();
        EXPECT_EQ(button->AcceptFiles(paths), c.accepted);
        EXPECT_EQ(seen.size(), c.accepted ? 2u : 0u);
    }
}

// A button's caption keeps clear of the controls that side layouts place inside it (as the lock
// button's menu button at the right and check box at the left): it is centred in the room between
// the frame and those controls, and no letter is hidden under one. A button without visible inner
// controls centres its caption across the whole button. The caption's pixels are those that change
// between the caption and an empty one.
TEST(ZeButton, TheCaptionIsCentredInTheRoomTheInnerControlsLeave)
{
    struct Case
    {
        const char* name;
        bool left;
        bool right;
        bool top;
        bool innerShown;
    };
    int32_t plainWidth = -1;
    for (const Case& c :
         {Case{"plain", false, false, false, true}, Case{"hidden inner button", false, true, false, false},
          Case{"menu button at the right", false, true, false, true},
          Case{"check box at the left", true, false, false, true},
          Case{"both, as the lock button", true, true, false, true},
          Case{"inner button above", false, false, true, true}})
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
        auto* button = new ZeButton(window.get(), ZeString("B"), ZeContentPtr(ZeString("Lock"), 24));
        button->layoutRatio = ZePoint{0, 0};
        (new ZeSideLayout(window.get(), 2))->AddControl(button);
        std::vector<ZeControl*> inner;
        if (c.right || c.top)
        {
            auto* menu = new ZeButton(button, ZeString("Menu"), ZeContentPtr_LiteralIcon(nullptr, kZeIconMenu));
            menu->minimalClientSize.width = 24;
            menu->flags.visible = c.innerShown;
            (new ZeSideLayout(button, c.top ? 2 : 1))->AddControl(menu);
            inner.push_back(menu);
        }
        if (c.left)
        {
            auto* box = new ZeCheckBox(button, ZeString("Enable"), ZeContentPtr(ZeString(), 0),
                                       ZeCheckStateReference::Value(1));
            box->layoutRatio = ZePoint{0, 100};
            (new ZeSideLayout(button, 0))->AddControl(box);
            inner.push_back(box);
        }
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
        scope.system.Frame(window.get());
        ASSERT_EQ(button->size.width, button->minimalSize.width);

        ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
        const std::vector<uint32_t> withText(shot->GetPixels(),
                                             shot->GetPixels() + shot->GetWidth() * shot->GetHeight());
        if (c.innerShown && !inner.empty())
            shot->SavePNGFile(
                ZeString::FromUTF8(controlstest::OutputPath(std::string("button-inner-") + (c.left ? "l" : "") +
                                                            (c.right ? "r" : "") + (c.top ? "t" : "") + ".png")));
        button->SetContent(ZeContentPtr(ZeString(), 24));
        scope.system.Frame(window.get());
        shot = scope.system.GetBackBuffer(window.get());
        const int32_t width = shot->GetWidth();
        ASSERT_EQ(withText.size(), static_cast<size_t>(width * shot->GetHeight()));
        ZeRect text{INT32_MAX, INT32_MAX, -1, -1};
        for (size_t i = 0; i < withText.size(); ++i)
        {
            if (withText[i] == shot->GetPixels()[i])
                continue;
            const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(width)) - button->windowPosition.x;
            const int32_t y = static_cast<int32_t>(i / static_cast<size_t>(width)) - button->windowPosition.y;
            text = ZeRect{std::min(text.x1, x), std::min(text.y1, y), std::max(text.x2, x), std::max(text.y2, y)};
        }
        ASSERT_GE(text.x2, 0) << "the caption painted nothing";
        // Every letter shows: the caption is as wide as on a plain button.
        if (plainWidth < 0)
            plainWidth = text.GetWidth();
        EXPECT_EQ(text.GetWidth(), plainWidth);

        // The room: the frame's inside, less the strips of the visible inner controls.
        ZeRect room = button->layoutRect;
        for (const ZeControl* control : inner)
        {
            if (!control->flags.visible)
                continue;
            const ZePoint p = control->GetPositionInParent();
            const ZeRect r{p.x, p.y, p.x + control->size.width - 1, p.y + control->size.height - 1};
            EXPECT_TRUE(text.x2 < r.x1 || text.x1 > r.x2 || text.y2 < r.y1 || text.y1 > r.y2)
                << "the caption runs under " << control->id.ToUTF8();
            if (c.top)
                room.y1 = r.y2 + 1;
            else if (p.x > text.x2)
                room.x2 = r.x1 - 1;
            else
                room.x1 = r.x2 + 1;
        }
        EXPECT_NEAR(text.x1 + text.x2, room.x1 + room.x2, 2) << "centred across the room";
        if (c.top)
        {
            EXPECT_NEAR(text.y1 + text.y2, room.y1 + room.y2, 2) << "centred down the room";
        }
    }
}
