// Tests of the message boxes on the headless window system: a table of box kinds with their
// buttons, default, colours and the answers to Enter, Escape and a close by the window manager;
// the never-again box, the question window with caller buttons, the routing of the close
// confirmation and the preset hooks, and the platform hooks that replace the boxes in tests.
#include "dialogs/ZeMessageDialog.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeInformationViewer.h"
#include "controls/ZeStatic.h"
#include "dialogs/ZeEditDialog.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZePaintDispatch.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "presets/ZePresetManager.h"
#include "style/ZeVellumar.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

// The ways a test ends a box. Enter and Escape post a key; NativeClose posts none, so that the
// closing message, which is posted in every case, is what ends the box.
enum class MessageDialogInput
{
    Enter,
    Escape,
    NativeClose,
};

// What the box looked like when it opened.
struct MessageDialogSeen
{
    std::string title;
    std::vector<std::string> buttons;
    // One entry per button, in the same order as the captions: alpha, red, green and blue packed
    // into one number, or 0 for a button without a colour.
    std::vector<uint32_t> colors;
    // Index of the focused button, or -1 if no button has the focus, as with two buttons and the
    // default 7.
    int32_t focused = -1;
    bool sawBox = false;
};

std::string MessageDialogUtf8(const ZeString& s)
{
    return s.ToUTF8();
}

// Installs the shown hook for the scope: it records the box and posts the input.
struct BoxDriver
{
    // Held by reference, so the scope has to outlive the driver. The tests declare it first, which
    // makes it the last to be destroyed.
    StyledScope& scope;
    MessageDialogSeen seen;
    // Read anew each time a box opens, so a test can change it between two boxes of the same
    // driver.
    MessageDialogInput input = MessageDialogInput::Enter;
    // Optional step of the test, run after the box is recorded and before any input is posted: it
    // finds the box open and unanswered.
    std::function<void(ZeMessageDialog*)> extra;

    // The test program's recorders would take the boxes: they go for the scope, so the real box
    // windows open (and this hook answers them).
    explicit BoxDriver(StyledScope& s)
        : scope(s)
    {
        ZeMessageBox::SetHook(nullptr);
        ZeMessageBox::SetQuestionHook(nullptr);
        ZeRegisterStandardDialogs();
        // The hook keeps a pointer to this driver, so the driver must stay where it is until its
        // destructor removes the hook.
        ZeGetMessageDialogHooks().dialogShown = [this](ZeMessageDialog* d) { OnShown(d); };
    }
    // Takes out the shown hook, which would otherwise point to a dead driver, clears the question
    // window, the error box and the preset hooks, and gives the message boxes back to the
    // recorders, so that later tests do not open real boxes.
    ~BoxDriver()
    {
        ZeGetMessageDialogHooks().dialogShown = nullptr;
        ZeWindowSystem::s_questionWindow = nullptr;
        SetBuiltInErrorBox(nullptr);
        ZePresetManager::SetDialogHooks(ZePresetDialogHooks{});
        ZeTestMessageBoxes::Install();
    }

    // Called while the box is open and waiting. It records the box, runs the test's extra step and
    // then posts the input. The messages are only queued here; the box handles them after this
    // method has returned.
    void OnShown(ZeMessageDialog* d)
    {
        // Starts from an empty record, so captions and colours do not pile up when a driver sees
        // several boxes. After a series of boxes only the last one can be read.
        seen = MessageDialogSeen{};
        seen.sawBox = true;
        seen.title = MessageDialogUtf8(d->GetCaption());
        for (int32_t i = 0; i < d->buttonCount; ++i)
        {
            seen.buttons.push_back(MessageDialogUtf8(d->buttons[i]->GetContentHandle()->GetText()));
            const ZeColor c = d->buttons[i]->colorize;
            // An alpha of 0 counts as no colour, whatever the other parts hold. Otherwise the
            // result compares directly with the colour constants: alpha 255, red 16, green 32 and
            // blue 48 give 0xFF102030.
            seen.colors.push_back(c.a == 0 ? 0u
                                           : (uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b));
            if (d->focusedControl == d->buttons[i])
                seen.focused = i;
        }
        if (extra)
            extra(d);
        switch (input)
        {
        case MessageDialogInput::Enter: scope.system.PostKey(d, VK_RETURN); break;
        case MessageDialogInput::Escape: scope.system.PostKey(d, VK_ESCAPE); break;
        case MessageDialogInput::NativeClose: break;
        }
        // A box that ignores the key is then closed by the window manager, so no test waits.
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    }
};

ZeContentPtr Text(const char* text)
{
    return ZeContentPtr(ZeString::FromUTF8(text), 24);
}

// Short names that keep the table readable: G is the colour of the recommended answer, R that of
// the other answers, and a plain 0 in the table is a button without a colour.
constexpr uint32_t G = kZeRecommendedColor;
constexpr uint32_t R = kZeOtherAnswerColor;
} // namespace

// Opens every kind in the table three times, once for each input, and compares its look and its
// answer. The look is checked each time, as it must not depend on how the box is ended.
TEST(ZeMessageDialogTest, EveryBoxKindHasItsButtonsDefaultColoursAndAnswers)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(owner.get());
    BoxDriver driver(scope);
    ZeControl* o = owner.get();

    struct Case
    {
        const char* name;
        // Opens the box and returns its answer, which is known only once the box has closed. Kinds
        // that answer nothing return 0, so they pass through the same comparison.
        std::function<int32_t()> run;
        const char* title;
        std::vector<std::string> buttons;
        std::vector<uint32_t> colors;
        int32_t focused;
        // Expected answers for the three inputs. They can all differ: yes/no/cancel with choice 1
        // gives 3 for Enter on Yes, 2 for Escape, the same as Cancel, and 0 when the window
        // manager closes it.
        int32_t enter, escape, close;
    };
    // Passed as the title where a row expects the box's own one, such as Error or Question. The
    // rows' lambdas refer to it, so it has to live as long as the table.
    const ZeString none;
    const Case cases[] = {
        {"error",
         [&]
         {
             ShowErrorBox(o, Text("Bad"), none);
             return 0;
         },
         "Error",
         {"Close"},
         {0},
         0,
         0,
         0,
         0},
        {"information",
         [&]
         {
             ShowInformationBox(o, Text("Note"), none);
             return 0;
         },
         "Information",
         {"Close"},
         {0},
         0,
         0,
         0,
         0},
        {"information ok",
         [&]
         {
             // A title given by the caller replaces the box's own, so this row expects "Mine"
             // instead of "Information".
             ShowInformationBoxOk(o, Text("Note"), ZeString("Mine"));
             return 0;
         },
         "Mine",
         {"Ok"},
         {0},
         0,
         0,
         0,
         0},
        {"yes recommended",
         [&] { return int32_t(AskQuestion(o, Text("Go?"), true, none)); },
         "Question",
         {"Yes", "No"},
         {G, R},
         0,
         1,
         0,
         0},
        {"no recommended",
         [&] { return int32_t(AskQuestion(o, Text("Go?"), false, none)); },
         "Question",
         {"Yes", "No"},
         {R, G},
         1,
         0,
         0,
         0},
        {"yes/no/ignore choice 1",
         [&] { return AskQuestionYesNoIgnore(o, Text("Rewrite?"), 1, none); },
         "Question",
         {"Yes", "No", "Ignore"},
         {G, R, 0},
         1,
         0,
         0,
         0},
        {"yes/no/ignore choice 0",
         [&] { return AskQuestionYesNoIgnore(o, Text("Rewrite?"), 0, none); },
         "Question",
         {"Yes", "No", "Ignore"},
         {R, G, 0},
         0,
         1,
         0,
         0},
        {"yes/no/ignore choice 2",
         [&] { return AskQuestionYesNoIgnore(o, Text("Rewrite?"), 2, none); },
         "Question",
         {"Yes", "No", "Ignore"},
         {G, R, 0},
         2,
         -1,
         0,
         0},
        {"yes/no/cancel choice 1",
         [&] { return AskQuestionYesNoCancel(o, Text("Save?"), 1, none); },
         "Question",
         {"Yes", "No", "Cancel"},
         {G, R, R},
         0,
         3,
         2,
         0},
        {"ok/cancel choice 0",
         [&] { return AskQuestionOkCancel(o, Text("Go?"), 0, none); },
         "Question",
         {"Ok", "Cancel"},
         {G, R},
         1,
         2,
         2,
         0},
        {"ok/cancel choice 1",
         [&] { return AskQuestionOkCancel(o, Text("Go?"), 1, none); },
         "Question",
         {"Ok", "Cancel"},
         {R, G},
         0,
         1,
         2,
         0},
        {"ok/cancel choice 5",
         [&] { return AskQuestionOkCancel(o, Text("Go?"), 5, none); },
         "Question",
         {"Ok", "Cancel"},
         {R, R},
         0,
         1,
         2,
         0},
        {"message with button",
         [&]
         {
             ShowMessageWithButton(o, Text("Hi"), Text("Fine"), none);
             return 0;
         },
         "Info",
         {"Fine"},
         {0},
         0,
         0,
         0,
         0},
        {"two buttons",
         [&] { return AskQuestionTwoButtons(o, Text("Which?"), Text("A"), Text("B"), 1, none); },
         "Question",
         {"A", "B"},
         {R, G},
         1,
         2,
         2,
         0},
        {"two buttons, default 7",
         [&] { return AskQuestionTwoButtons(o, Text("Which?"), Text("A"), Text("B"), 7, none); },
         "Question",
         {"A", "B"},
         {R, R},
         -1,
         0,
         2,
         0},
        {"three buttons",
         [&]
         { return AskQuestionThreeButtons(o, Text("Import"), Text("Add"), Text("Replace"), Text("Cancel"), 2, none); },
         "Question",
         {"Add", "Replace", "Cancel"},
         {R, R, G},
         2,
         3,
         0,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Pairs each input with its column of the row, so that the loop below needs no case
        // distinction.
        const struct
        {
            MessageDialogInput input;
            int32_t expected;
        } answers[] = {{MessageDialogInput::Enter, c.enter},
                       {MessageDialogInput::Escape, c.escape},
                       {MessageDialogInput::NativeClose, c.close}};
        for (const auto& a : answers)
        {
            SCOPED_TRACE(static_cast<int>(a.input));
            driver.input = a.input;
            // Returns only after the driver's hook has recorded the box and the posted input has
            // closed it, so the record is complete in the lines below.
            const int32_t result = c.run();
            ASSERT_TRUE(driver.seen.sawBox);
            EXPECT_EQ(driver.seen.title, c.title);
            EXPECT_EQ(driver.seen.buttons, c.buttons);
            EXPECT_EQ(driver.seen.colors, c.colors);
            EXPECT_EQ(driver.seen.focused, c.focused);
            EXPECT_EQ(result, a.expected);
            // Without this reset, a call that opens no box would pass on the record of the
            // previous one.
            driver.seen.sawBox = false;
        }
    }
}

// A wait cursor forced by a running operation gives way to the controls' own cursors while a box,
// the information viewer or an edit dialog waits for its answer, also in the window under the
// pointer, and is back once it is closed.
TEST(ZeMessageDialogTest, ABoxLiftsTheWaitCursorUntilItIsAnswered)
{
    StyledScope scope;
    // Holds the forced cursor that this test reads, and is created before any box or wait cursor
    // guard.
    ZeWindows windows(ZeString::FromUTF8(scope.home.Path() + "/GPU.xml"));
    auto owner = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(owner.get());
    BoxDriver driver(scope);
    // One entry per box in the order they open, so that an index here is also an index into the
    // table of boxes.
    std::vector<int32_t> forcedInBox;
    std::vector<int32_t> shownInBox;
    // Records the forced cursor and the cursor shown with the pointer over the box.
    const auto look = [&](ZeControl* d)
    {
        forcedInBox.push_back(windows.GetForcedCursor());
        const ZeRect r = d->GetWindowRect();
        // Puts the pointer four pixels inside the window's upper left corner, so that the cursor
        // update has this window under the pointer.
        scope.system.cursorScreen = ZePoint{r.x1 + 4, r.y1 + 4};
        // A marker that is no expected cursor: if the update sets nothing, it is still there
        // afterwards and the check at the end of the test notices.
        scope.system.cursorKind = -5;
        d->UpdateCursor();
        shownInBox.push_back(scope.system.cursorKind);
    };
    // The viewer and the edit dialog have hooks of their own and do not pass through the driver,
    // so nobody else would post the message that ends them.
    const auto lookAndClose = [&](ZeControl* d)
    {
        look(d);
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    };
    // Only looks and does not close: the driver itself posts Enter and the closing message after
    // this step.
    driver.extra = look;
    ZeGetMessageDialogHooks().viewerShown = lookAndClose;
    ZeGetEditDialogHooks().dialogShown = lookAndClose;
    const std::vector<std::function<void()>> boxes = {
        [&] { ShowErrorBox(owner.get(), Text("Failed"), ZeString()); },
        [&] { ShowInformationBox(owner.get(), Text("Note"), ZeString()); },
        [&] { AskQuestion(owner.get(), Text("Sure?"), true, ZeString()); },
        [&] { AskQuestionYesNoCancel(owner.get(), Text("Save?"), 0, ZeString()); },
        [&]
        {
            ZeArray<ZeString> answers;
            answers.Add(ZeString::FromUTF8("One"));
            answers.Add(ZeString::FromUTF8("Two"));
            // Goes through the window system instead of a box function, which works here because
            // the driver has registered the standard dialogs.
            ZeWindowSystem::AskQuestionWithButtons(owner.get(), ZeString::FromUTF8("Which?"), answers, 0, ZeString());
        },
        [&] { ShowInformationViewer(owner.get(), Text("Long"), ZeString(), true, ZeContentPtr(), ZeContentPtr()); },
        [&]
        {
            ZeString text = ZeString::FromUTF8("Name");
            EditDialog(owner.get(), ZeString::FromUTF8("Rename"), text);
        },
    };
    {
        // Forces the wait cursor, number 1, for this block. The boxes open one after another under
        // the same guard, so each has to lift the cursor and put it back.
        ZeWaitCursorGuard wait;
        for (const auto& box : boxes)
        {
            box();
            // The box has closed but the guard still lives, so the wait cursor must be forced
            // again before the next box opens.
            EXPECT_EQ(windows.GetForcedCursor(), 1);
        }
    }
    // The driver's destructor clears only the message dialog's hook. These two refer to locals of
    // this test and have to be removed here.
    ZeGetMessageDialogHooks().viewerShown = nullptr;
    ZeGetEditDialogHooks().dialogShown = nullptr;
    // Every box must have been seen exactly once. A missing one would shift the entries and let
    // the loop below read past the end.
    ASSERT_EQ(forcedInBox.size(), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        SCOPED_TRACE(i);
        // -1 means that no cursor is forced. The two checks after it say that the shown cursor is
        // neither the wait cursor nor the untouched marker.
        EXPECT_EQ(forcedInBox[i], -1);
        EXPECT_NE(shownInBox[i], 1);
        EXPECT_NE(shownInBox[i], -5);
    }
}

TEST(ZeMessageDialogTest, NeverAgainQuestionWindowAndLayout)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(owner.get());
    BoxDriver driver(scope);

    // The never-again box hands its state back; it sits in the extra row above the buttons.
    bool never = false;
    driver.extra = [&](ZeMessageDialog* d)
    {
        auto* box = dynamic_cast<ZeCheckBox*>(d->FindControl(ZeString("NeverAgain")));
        // A failed assertion leaves only this lambda. The driver still posts its input afterwards,
        // so the box closes and the test ends.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetContentHandle()->GetText(), ZeString("Never show this window again."));
        EXPECT_GT(box->windowPosition.y, d->info->windowPosition.y);
        EXPECT_LT(box->windowPosition.y, d->buttons[0]->windowPosition.y);
        // The box starts unchecked, as the variable passed in is false; one toggle has to bring it
        // back as true, together with the answer Yes from Enter.
        box->Toggle();
    };
    EXPECT_TRUE(AskQuestionNeverAgain(owner.get(), Text("Delete?"), never, true, ZeString()));
    EXPECT_TRUE(never);
    // Removed because the boxes that follow have no such check box, and the step would report that
    // as a failure.
    driver.extra = nullptr;

    // The question with caller buttons: ids, the index answered, and -1 for a dismissed box.
    ZeArray<ZeString> answers;
    for (const char* a : {"One", "Two", "Three"})
        answers.Add(ZeString::FromUTF8(a));
    driver.extra = [&](ZeMessageDialog* d)
    {
        // Ids count from zero, so the third button is Button2.
        EXPECT_EQ(d->buttons[2]->id, ZeString("Button2"));
        EXPECT_EQ(d->FindControl(ZeString("Image")), d->image);
        EXPECT_EQ(d->FindControl(ZeString("Info")), d->info);
    };
    driver.input = MessageDialogInput::Enter;
    ZeRegisterStandardDialogs();
    // The answer is the zero-based index of the button: 2 is the default here, so Enter answers 2,
    // for "Three".
    EXPECT_EQ(ZeWindowSystem::AskQuestionWithButtons(owner.get(), ZeString("Pick"), answers, 2, ZeString()), 2);
    EXPECT_EQ(driver.seen.colors, (std::vector<uint32_t>{R, R, G}));
    driver.input = MessageDialogInput::Escape;
    // The default is button 1, but Escape does not choose it: the answer is -1, which cannot be
    // mistaken for any button's index.
    EXPECT_EQ(ZeWindowSystem::AskQuestionWithButtons(owner.get(), ZeString("Pick"), answers, 1, ZeString()), -1);
    driver.input = MessageDialogInput::NativeClose;
    EXPECT_EQ(ZeWindowSystem::AskQuestionWithButtons(owner.get(), ZeString("Pick"), answers, 0, ZeString()), -1);
    driver.extra = nullptr;

    // The close confirmation asks through the same window: "Yes" closes, a dismissed box keeps it open.
    owner->flags.confirmClose = true;
    driver.input = MessageDialogInput::Enter;
    // Enter presses the focused "Yes", so the owner may close. With the input changed to a plain
    // close, the same question returns false and the owner stays.
    EXPECT_TRUE(owner->QueryClose());
    EXPECT_EQ(driver.seen.buttons, (std::vector<std::string>{"Yes", "No"}));
    driver.input = MessageDialogInput::NativeClose;
    EXPECT_FALSE(owner->QueryClose());
    owner->flags.confirmClose = false;

    // The preset manager's hooks now ask with the boxes: the damaged-file question focuses "No".
    const ZePresetDialogHooks& hooks = ZePresetManager::GetDialogHooks();
    ASSERT_NE(hooks.askYesNoIgnore, nullptr);
    driver.input = MessageDialogInput::Enter;
    // Enter presses the focused button, index 1, and so answers No. A dismissed box below gives No
    // as well, so a damaged file is not rewritten unless the user picks Yes.
    EXPECT_EQ(hooks.askYesNoIgnore(owner.get(), ZeString("Rewrite?")), ZePresetAnswer::No);
    EXPECT_EQ(driver.seen.focused, 1);
    driver.input = MessageDialogInput::NativeClose;
    EXPECT_EQ(hooks.askYesNoIgnore(owner.get(), ZeString("Rewrite?")), ZePresetAnswer::No);
    ASSERT_NE(hooks.showError, nullptr);
    hooks.showError(owner.get(), ZeString("It broke."));
    EXPECT_EQ(driver.seen.title, "Error");
    ZeWindowSystem::s_questionWindow = nullptr;
    SetBuiltInErrorBox(nullptr);
    ZePresetManager::SetDialogHooks(ZePresetDialogHooks{});
}

TEST(ZeMessageDialogTest, WidthIsCappedAndLongMessagesWrap)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    std::string longText;
    // Builds 410 characters in one line, "word0 " to "word59 ", which is far too much for the
    // capped width.
    for (int i = 0; i < 60; ++i)
        longText += "word" + std::to_string(i) + " ";
    // Built but never run: the constructor alone sets the sizes and buttons checked here. The
    // default 5 lies outside the two buttons, so neither may become the default.
    ZeMessageDialog wide(owner.get(), ZeString("T"), Text(longText.c_str()), ZeContentPtr(), 2, 5);
    EXPECT_EQ(wide.minimalClientSize.width, wide.ScaleWidth(800));
    // A one-line message content is made to wrap.
    EXPECT_EQ(wide.info->GetContentHandle()->Get()->textFlags, 8);
    EXPECT_EQ(wide.buttons[0]->modalValue, 1);
    EXPECT_FALSE(wide.buttons[0]->isDefault);
    EXPECT_FALSE(wide.buttons[1]->isDefault);
    EXPECT_FALSE(wide.flags.autoSaveState);
    // The other end of the range: no buttons at all and a short message. The width must then come
    // from the content and stay below the cap.
    ZeMessageDialog narrow(owner.get(), ZeString("T"), Text("Short"), ZeContentPtr(), 0, 0);
    EXPECT_GT(narrow.minimalClientSize.width, 0);
    EXPECT_LT(narrow.minimalClientSize.width, narrow.ScaleWidth(800));
    EXPECT_EQ(narrow.buttonCount, 0);
}

TEST(ZeMessageDialogTest, AResizedStyleCapsTheWidthAt800ScaledPixelsOnce)
{
    StyledScope scope;
    std::string longText;
    for (int i = 0; i < 60; ++i)
        longText += "word" + std::to_string(i) + " ";
    for (const double resize : {1.0, 1.5})
    {
        SCOPED_TRACE(resize);
        // The factor is written into the style before the owner and the dialog are built, so both
        // take their sizes from it.
        scope.style->GetDefinition().GetIndex().SetAttribute(ZeHashedString(ZeString("Resize")), ZeVariant(resize));
        // Has to follow the change of the attribute, so that the elements are prepared with the
        // new factor.
        scope.style->PrepareElements(nullptr);
        auto owner = scope.MakeWindow("Owner");
        ZeMessageDialog wide(owner.get(), ZeString("T"), Text(longText.c_str()), ZeContentPtr(), 2, 5);
        // 800 at factor 1.0 and 1200 at 1.5. A dialog that stored the 1200 as its minimal size
        // would be scaled again to 1800, which the last check of the loop would catch.
        const int32_t cap = static_cast<int32_t>(std::lround(800 * resize));
        ASSERT_EQ(wide.ScaleWidth(800), cap);
        // The minimal client size is in style units: the layout's scaling gives the cap back.
        EXPECT_NEAR(wide.ScaleWidth(wide.minimalClientSize.width), cap, 1);
    }
}

TEST(ZeMessageDialogTest, ButtonsAreNumberedFromZeroAndOnlyAnIndexInsideTheRowIsTheDefault)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    struct Case
    {
        const char* name;
        int32_t count;
        int32_t defaultIndex;
        // Index of the button that should be marked, or -1 for none. As no index in the loop is
        // -1, every button is then expected to be unmarked.
        int32_t expectedDefault;
    };
    const Case cases[] = {{"eight buttons, the last one default", 8, 7, 7},
                          {"a negative default marks none", 3, -1, -1},
                          {"a default equal to the count marks none", 3, 3, -1},
                          {"more than eight are cut to eight", 11, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMessageDialog box(owner.get(), ZeString("T"), Text("Message"), ZeContentPtr(), c.count, c.defaultIndex);
        // The expected number after the cut: 11 requested buttons leave 8, while 3 stay 3.
        const int32_t shown = std::min(c.count, ZeMessageDialog::kMaxButtons);
        // Asserted, not just expected, because the loop below uses this number to index the button
        // array.
        ASSERT_EQ(box.buttonCount, shown);
        for (int32_t i = 0; i < shown; ++i)
        {
            ASSERT_NE(box.buttons[i], nullptr);
            EXPECT_EQ(MessageDialogUtf8(box.buttons[i]->id), "Button" + std::to_string(i));
            // The same value for every button, so it does not tell which one was pressed; the
            // numbered ids do.
            EXPECT_EQ(box.buttons[i]->modalValue, 1);
            EXPECT_EQ(box.buttons[i]->isDefault, i == c.expectedDefault);
        }
        EXPECT_EQ(MessageDialogUtf8(box.info->id), "Info");
        EXPECT_EQ(MessageDialogUtf8(box.image->id), "Image");
    }
}

// An error naming a file: the box is as wide as its line beside the picture (not a column that
// wraps it word by word), low, and shows the path as written, whatever the style's capitals.
TEST(ZeMessageDialogTest, AnErrorNamingAFileKeepsItsLineAndThePathAsWritten)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(owner.get());
    BoxDriver driver(scope);
    // A short message, and two sentences that take more than one line beside the picture.
    const char* const messages[] = {
        "Error loading file \"/home/me/images/fake.png\".",
        "Settings cannot be saved: the folder \"/home/me/.local/share\" cannot be written. "
        "The editor works, but what you change is kept only until it closes.",
    };
    for (const char* message : messages)
    {
        SCOPED_TRACE(message);
        ZeSize boxSize;
        ZeSize infoSize;
        int32_t lineWidth = 0;
        // Starts as true, the wrong value, so that the check fails if the step below never runs.
        bool capitals = true;
        driver.extra = [&](ZeMessageDialog* d)
        {
            // The sizes are copied out while the box is open, because the box no longer exists
            // when they are checked.
            boxSize = d->size;
            infoSize = d->info->size;
            capitals = d->info->flags.captionTextOption;
            // Measures the message as a single unwrapped line. The result is the width it would
            // need at most, against which the width it was really given is compared.
            ZeContentPtr oneLine = *d->info->GetContentHandle();
            oneLine.Edit().textFlags = 24;
            // Measuring needs a drawer, and this one belongs to the info control, so the text is
            // measured for the control that shows it.
            ZeScopedControlDrawer measuring(d->info);
            int32_t h = 0;
            oneLine.Edit().ComputeSize(oneLine, measuring.Get(), lineWidth, h);
        };
        ShowErrorBox(owner.get(), Text(message), ZeString());
        ASSERT_TRUE(driver.seen.sawBox);
        EXPECT_FALSE(capitals);
        // Goes into the failure messages, for example "520x160, text 400x20", so that a failing
        // size can be judged without running the test again.
        const std::string shape = std::to_string(boxSize.width) + "x" + std::to_string(boxSize.height) + ", text " +
                                  std::to_string(infoSize.width) + "x" + std::to_string(infoSize.height);
        // The line fits beside the picture, or the box takes its widest and wraps within it.
        EXPECT_GE(infoSize.width, std::min(lineWidth, boxSize.width * 3 / 4)) << shape;
        EXPECT_LE(boxSize.width, owner->ScaleWidth(800) + 200) << shape;
        // A column that wraps word by word would pass the upper limit on the width, but it would
        // grow tall and fail here.
        EXPECT_LT(boxSize.height, 400) << shape;
    }
}

namespace
{
// Kept outside the test because the recorders are plain functions that cannot capture its locals.
// The test clears the list before it starts.
std::vector<ZeMessageBoxRequest> g_requests;
// What the recorder answers to the next question: the zero-based index of a button, or -1 for a
// box closed without an answer.
int32_t g_answer = 0;
void RecordBox(const ZeMessageBoxRequest& r)
{
    g_requests.push_back(r);
}
int32_t RecordQuestion(const ZeMessageBoxRequest& r)
{
    g_requests.push_back(r);
    return g_answer;
}
} // namespace

// Uses no driver: the calls must return through the recorders without opening a window, so there
// is nothing to post a key to.
TEST(ZeMessageDialogTest, PlatformHooksReplaceTheBoxesSoNoTestWaits)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    g_requests.clear();
    ZeMessageBox::SetHook(&RecordBox);
    ZeMessageBox::SetQuestionHook(&RecordQuestion);
    ShowInformationBox(owner.get(), Text("Note"), ZeString());
    g_answer = 1;
    // Index 1 is the second button, No, and becomes this function's own answer code 4. The caller
    // never sees the index; Yes is 3 and Cancel is 2 in the same numbering.
    EXPECT_EQ(AskQuestionYesNoCancel(owner.get(), Text("Save?"), 1, ZeString("Saving")), 4);
    g_answer = -1;
    // A box without an answer counts as No, even though Yes is the recommended button here.
    EXPECT_FALSE(AskQuestion(owner.get(), Text("Go?"), true, ZeString()));
    // Done before the assertion below, which can end the test early, so that the standard
    // recorders are back in either case.
    ZeTestMessageBoxes::Install();
    ASSERT_EQ(g_requests.size(), 3u);
    EXPECT_EQ(g_requests[0].caption, "Information");
    EXPECT_EQ(g_requests[0].text, "Note");
    EXPECT_EQ(g_requests[1].caption, "Saving");
    EXPECT_EQ(g_requests[1].buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    // The choice 1 given above means Yes and arrives as button 0: the request counts buttons from
    // zero.
    EXPECT_EQ(g_requests[1].defaultButton, 0);
    EXPECT_EQ(g_requests[2].defaultButton, 0);
}

TEST(ZeMessageDialogTest, InformationViewerAnswersItsFirstButton)
{
    StyledScope scope;
    auto owner = scope.MakeWindow("Owner");
    scope.system.CreateNativeWindow(owner.get());
    BoxDriver driver(scope);
    // Read by the click lambda each time a viewer opens, so changing it between two calls selects
    // the other button.
    bool clickOk = true;
    ZeControl* seen = nullptr;
    // Clicks the first button (clickOk) or the second, then closes the viewer.
    const auto click = [&](ZeInformationViewer* info)
    {
        ZeButton* b = clickOk ? info->firstButton : info->secondButton;
        // Aims at the middle of the button, half its size from its upper left corner: a button at
        // x 100 with a width of 80 is clicked at x 140.
        scope.system.PostClick(
            info, ZePoint{b->windowPosition.x + b->size.width / 2, b->windowPosition.y + b->size.height / 2});
        // Queued behind the click. If the click misses, the viewer still closes and the test fails
        // on its result instead of waiting.
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(info), WM_CLOSE);
    };
    // The viewer has its own hook, separate from the one the driver uses for message dialogs, so
    // the driver neither records nor closes it.
    ZeGetMessageDialogHooks().viewerShown = [&](ZeControl* viewer)
    {
        seen = viewer;
        EXPECT_EQ(viewer->id, ZeString("help"));
        EXPECT_GE(viewer->size.width, 500);
        EXPECT_FALSE(viewer->flags.autoSaveState);
        auto* info = dynamic_cast<ZeInformationViewer*>(viewer);
        ASSERT_NE(info, nullptr);
        click(info);
    };
    EXPECT_TRUE(
        ShowInformationViewer(owner.get(), Text("Long text"), ZeString(), true, ZeContentPtr(), ZeContentPtr()));
    // Shows that the hook really ran; without it, the checks inside the hook could be skipped
    // unnoticed.
    EXPECT_NE(seen, nullptr);
    clickOk = false;
    EXPECT_FALSE(
        ShowInformationViewer(owner.get(), Text("Long text"), ZeString(), true, ZeContentPtr(), ZeContentPtr()));

    // Buttons with contents of their own: an empty content keeps the button's.
    ZeGetMessageDialogHooks().viewerShown = [&](ZeControl* viewer)
    {
        auto* info = dynamic_cast<ZeInformationViewer*>(viewer);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetCaption().ToUTF8(), "Errors");
        EXPECT_EQ(info->firstButton->GetContentHandle()->GetDisplayText().ToUTF8(), "Find");
        EXPECT_EQ(info->secondButton->GetContentHandle()->GetDisplayText().ToUTF8(), "Cancel");
        click(info);
    };
    // Only the first button gets this content. The second receives an empty one and is expected to
    // keep its own text, "Cancel".
    const ZeContentPtr find(ZeString("Find"), 24);
    clickOk = true;
    EXPECT_TRUE(
        ShowInformationViewerWithButtons(owner.get(), Text("Missing"), ZeString("Errors"), find, ZeContentPtr()));
    clickOk = false;
    EXPECT_FALSE(
        ShowInformationViewerWithButtons(owner.get(), Text("Missing"), ZeString("Errors"), find, ZeContentPtr()));
    // The hook refers to locals of this test, and the driver does not clear it.
    ZeGetMessageDialogHooks().viewerShown = nullptr;
}

// A box without an owner, in a program whose windows belong to a GUI module, paints with that
// module's style (before, it had none and showed as an empty black window).
TEST(ZeMessageDialogTest, ABoxWithoutAnOwnerTakesTheStyleOfTheProgramsModule)
{
    // Here the style belongs to a module. The driver works only with the other kind of scope, so
    // this test removes the recorders, registers the dialogs and cleans up by itself.
    stylescopetest::ModuleScope scope;
    auto main = scope.MakeWindow("Main");
    scope.system->CreateNativeWindow(main.get());
    ZeMessageBox::SetHook(nullptr);
    ZeMessageBox::SetQuestionHook(nullptr);
    ZeRegisterStandardDialogs();
    ZeObject* style = nullptr;
    ZeBitmap painted;
    ZeGetMessageDialogHooks().dialogShown = [&](ZeMessageDialog* d)
    {
        style = d->GetStyle();
        d->Invalidate();
        // Draws a frame at once, after the whole box has been marked for repainting, so that the
        // back buffer holds its picture before the closing message is handled.
        scope.system->Frame(d);
        if (const ZeBitmap* back = scope.system->GetBackBuffer(d))
            painted = *back;
        scope.system->GetQueue().Post(ZeWindowSystem::HandleOf(d), WM_CLOSE);
    };
    // No owner is passed, so there is no parent window to take a style from; the module's own is
    // expected instead.
    ShowErrorBox(nullptr, Text("Nothing to save."), ZeString());
    ZeGetMessageDialogHooks().dialogShown = nullptr;
    ZeTestMessageBoxes::Install();
    EXPECT_EQ(style, scope.module.GetStyle());
    // A box that was never painted leaves an empty bitmap, on which the count below would say
    // nothing.
    ASSERT_GT(painted.GetWidth(), 0);
    // Counts opaque black pixels. In a box of 400 by 100, fewer than 20000 of the 40000 may be
    // black; a window painted without a style would be black almost everywhere.
    int32_t black = 0;
    for (int32_t y = 0; y < painted.GetHeight(); ++y)
        for (int32_t x = 0; x < painted.GetWidth(); ++x)
            black += painted.GetPixel(x, y) == ZeColor(0, 0, 0, 255);
    EXPECT_LT(black, painted.GetWidth() * painted.GetHeight() / 2);
    painted.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("message-box-without-owner.png")));
}

TEST(ZeMessageDialogTest, AResizedStyleScalesTheWholeBoxOnce)
{
    // The box's width follows its one-line message: at 150 % the whole box, measured text and frame
    // together, is half as wide again, not scaled a second time by the layout.
    ZeSize sizes[2];
    ZeSize infos[2];
    const double resizes[2] = {1.0, 1.5};
    // The scope is created inside the loop, so each factor starts with a style of its own, while
    // the sizes are kept outside it for the comparison at the end.
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(resizes[i]);
        StyledScope scope;
        scope.style->GetDefinition().GetIndex().SetAttribute(ZeHashedString(ZeString("Resize")), ZeVariant(resizes[i]));
        scope.style->PrepareElements(nullptr);
        auto owner = scope.MakeWindow("Owner");
        scope.system.CreateNativeWindow(owner.get());
        BoxDriver driver(scope);
        driver.extra = [&](ZeMessageDialog* d)
        {
            // Shown before the sizes are read, so that they are those of the box on the screen.
            d->ShowWindow();
            sizes[i] = d->size;
            infos[i] = d->info->size;
            scope.system.Frame(d);
            // Only the enlarged box, the second pass, is saved as a picture.
            if (ZeBitmap* shot = scope.system.GetBackBuffer(d); shot != nullptr && i == 1)
                shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("message-box-resized.png")));
        };
        ShowInformationBox(owner.get(),
                           Text("Do you want to save the changes of this preset before you load another one?"),
                           ZeString());
        ASSERT_TRUE(driver.seen.sawBox);
    }
    // The tolerance is 3 % of the unscaled width: a box 400 wide has to become 600, give or take
    // 12. Scaled twice, it would be 900.
    EXPECT_NEAR(sizes[1].width, sizes[0].width * 1.5, sizes[0].width * 0.03);
    // Text height does not grow evenly, so a tenth is allowed: 20 becomes 30, give or take 2. A
    // message that wrapped into a second line would be far above that.
    EXPECT_NEAR(infos[1].height, infos[0].height * 1.5, infos[0].height * 0.1) << "the message keeps its one line";
}
