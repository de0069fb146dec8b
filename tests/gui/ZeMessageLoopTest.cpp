// Tests of the message loops, the window procedure and modal runs on the headless window system.
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeClock.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using guitest::ColorBox;
using guitest::HeadlessScope;

struct Loops : ::testing::Test
{
    HeadlessScope scope;
    ColorBox window{&scope.root, "W", ZeColor::FromRGBA(1, 2, 3, 255)};
    std::vector<ZeControlMessage> routed;
    ZeMessageQueue& Queue() { return scope.system.GetQueue(); }
    uintptr_t H(ZeControl* w) { return ZeWindowSystem::HandleOf(w); }

    void SetUp() override
    {
        scope.system.CreateNativeWindow(&window);
        window.minimalClientSize = {40, 30};
        ZeTestShowWindow(scope.system, window);
        window.ShowWindow();
        window.flags.active = true; // has the focus: presses do not activate it first
        scope.system.routeMessage = [this](ZeControl*, ZeControlMessage& m) -> int32_t
        {
            routed.push_back(m);
            return m.code == ZeControlMessage::LeftDoubleClick ? 0 : 1;
        };
        ZeMessage m;
        while (Queue().Peek(m)) // drop what the layout and the show queued
            if (m.message == WM_PAINT)
                Queue().Validate(m.window);
    }
};

TEST_F(Loops, PumpStopsAt1024AndLosesNothing)
{
    for (int i = 0; i < 2000; ++i)
        Queue().Post(H(&window), WM_MOUSEMOVE, 0, ZeMakePointParam(i % 40, 1));
    EXPECT_EQ(scope.system.ProcessMessages(), 1024);
    EXPECT_EQ(Queue().GetPostedCount(), 2000 - 1024);
    EXPECT_EQ(scope.system.ProcessMessages(), 2000 - 1024);
}

TEST_F(Loops, PumpStopsAfterEleventhPaintInARow)
{
    // The routed paint never validates this handle-less mark, so paint keeps coming.
    scope.system.routeMessage = nullptr;
    Queue().Invalidate(12345);
    EXPECT_EQ(scope.system.ProcessMessages(), 11);
}

TEST_F(Loops, PumpDoesNothingWhileDisabledOrOffTheGuiThread)
{
    Queue().Post(H(&window), WM_MOUSEMOVE);
    ZeWindowSystem::s_pumpEnable = 0;
    EXPECT_EQ(scope.system.ProcessMessages(), 0);
    ZeWindowSystem::s_pumpEnable = 1;
    int32_t fromOther = -1;
    std::thread([&] { fromOther = scope.system.ProcessMessages(); }).join();
    EXPECT_EQ(fromOther, 0);
    EXPECT_EQ(scope.system.ProcessMessages(), 1);
}

TEST_F(Loops, MouseKeysAndWheelBecomeControlMessages)
{
    const uint64_t wheel = (static_cast<uint64_t>(static_cast<uint16_t>(-240)) << 16) | kModifierShift;
    Queue().Post(H(&window), WM_LBUTTONDOWN, kModifierLeftButton | kModifierControl, ZeMakePointParam(3, 4));
    Queue().Post(H(&window), WM_LBUTTONUP, kModifierControl, ZeMakePointParam(3, 4));
    Queue().Post(H(&window), WM_MOUSEWHEEL, wheel, ZeMakePointParam(5, 6));
    Queue().Post(H(&window), WM_LBUTTONDBLCLK, 0, ZeMakePointParam(7, 8));
    Queue().Post(H(&window), WM_KEYDOWN, VK_TAB, kModifierShift);
    Queue().Post(H(&window), WM_CHAR, u'\u00e9');
    scope.system.ProcessMessages();
    ASSERT_EQ(routed.size(), 7u);
    EXPECT_EQ(routed[0].code, ZeControlMessage::LeftDown);
    EXPECT_EQ(routed[0].x, 3);
    EXPECT_EQ(routed[0].y, 4);
    EXPECT_EQ(routed[0].modifiers, kModifierLeftButton | kModifierControl);
    EXPECT_EQ(routed[0].target, &window);
    EXPECT_EQ(routed[1].code, ZeControlMessage::LeftUp);
    EXPECT_EQ(routed[2].code, ZeControlMessage::Wheel);
    EXPECT_EQ(routed[2].wheelDelta, -240);
    EXPECT_EQ(routed[2].GetWheelSteps(), -2);
    // A double click nobody takes comes again as a press.
    EXPECT_EQ(routed[3].code, ZeControlMessage::LeftDoubleClick);
    EXPECT_EQ(routed[4].code, ZeControlMessage::LeftDown);
    EXPECT_EQ(routed[5].code, ZeControlMessage::KeyDown);
    EXPECT_EQ(routed[5].key, VK_TAB);
    EXPECT_EQ(routed[5].modifiers, kModifierShift);
    EXPECT_EQ(routed[6].code, ZeControlMessage::Character);
    EXPECT_EQ(routed[6].character, u'\u00e9');
}

TEST_F(Loops, WheelStepsRoundTowardZeroButNeverVanish)
{
    struct Case
    {
        int32_t delta;
        int32_t steps;
    };
    for (const Case& c : {Case{120, 1}, Case{-120, -1}, Case{30, 1}, Case{-1, -1}, Case{0, 0}, Case{359, 2}})
    {
        ZeControlMessage m;
        m.wheelDelta = c.delta;
        EXPECT_EQ(m.GetWheelSteps(), c.steps) << c.delta;
    }
}

TEST_F(Loops, MessagesForDestroyedWindowsAreDropped)
{
    Queue().Post(H(&window), WM_LBUTTONDOWN);
    scope.system.DestroyNativeWindow(&window);
    Queue().Post(H(&window), WM_LBUTTONDOWN); // a late post from elsewhere
    scope.system.ProcessMessages();
    EXPECT_TRUE(routed.empty());
}

TEST_F(Loops, InvalidationPaintsThroughTheQueue)
{
    const int32_t before = scope.system.GetPaintCount(&window);
    window.InvalidateRect(ZeRect{0, 0, 9, 9});
    window.FlushNativeDirtyRect();
    EXPECT_EQ(scope.system.ProcessMessages(), 1);
    EXPECT_EQ(scope.system.GetPaintCount(&window), before + 1);
    EXPECT_FALSE(Queue().NeedsPaint(H(&window)));
}

// A wait keeps the program answering: the pump runs (posted input reaches the window) and the
// global event queue runs, and it returns only once the time has passed.
TEST_F(Loops, WaitWithMessagesPumpsAndRunsPostedEventsUntilTheTimeHasPassed)
{
    Queue().Post(H(&window), WM_MOUSEMOVE, 0, ZeMakePointParam(5, 5));
    ZeEvent<ZeControlEventArgs> posted;
    int32_t runs = 0;
    posted.AddHandler(&window, [&runs](ZeControlEventArgs&) { ++runs; });
    ASSERT_TRUE(posted.Post(ZeGlobalEventQueue(), ZeControlEventArgs{}));
    const uint64_t start = ZeClock::MonotonicMilliseconds();
    window.WaitWithMessages(25);
    EXPECT_GE(ZeClock::MonotonicMilliseconds() - start, 25u);
    EXPECT_EQ(runs, 1);
    ASSERT_FALSE(routed.empty());
    EXPECT_EQ(routed[0].code, ZeControlMessage::MouseMove);
}

TEST_F(Loops, ModalLoopEndsWithTheFirstResult)
{
    window.flags.modal = true;
    scope.system.routeMessage = [&](ZeControl* w, ZeControlMessage& m) -> int32_t
    {
        if (m.code == ZeControlMessage::LeftDown)
        {
            scope.system.EndModalLoop(w, 3);
            scope.system.EndModalLoop(w, 4);
        }
        return 1;
    };
    Queue().Post(H(&window), WM_LBUTTONDOWN);
    Queue().Post(H(&window), WM_USER + 99); // never reached
    scope.system.RunModalLoop(&window);
    EXPECT_EQ(window.modalResult, 3);
    EXPECT_GE(Queue().GetPostedCount(), 1);
}

TEST_F(Loops, AModalRunThatNothingCanEndFailsInsteadOfWaitingForEver)
{
    window.flags.modal = true;
    scope.system.modalIdleLimitMs = 1;
    Queue().SetTimer(H(&window), 7, 10); // the manual clock stands still: this timer never comes
    try
    {
        scope.system.RunModalLoop(&window);
        FAIL() << "the run came back without a result";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "A modal run waits on an empty message queue that nothing can end.");
    }
    EXPECT_FALSE(scope.system.IsInModalRun());

    // A post from another thread still ends a waiting run, however long it takes to come.
    scope.system.modalIdleLimitMs = -1;
    std::thread poster([&] { scope.system.EndModalLoop(&window, 5); });
    scope.system.RunModalLoop(&window);
    poster.join();
    EXPECT_EQ(window.modalResult, 5);
    EXPECT_FALSE(scope.system.IsInModalRun());
}

TEST_F(Loops, NativeCloseOfAModalWindowAsksFirstAndEndsWithoutAResult)
{
    window.flags.modal = true;
    int asked = 0;
    bool allow = false;
    scope.system.queryClose = [&](ZeControl*)
    {
        ++asked;
        return allow;
    };
    Queue().Post(H(&window), WM_CLOSE);
    scope.system.ProcessMessages();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Queue().GetPostedCount(), 0); // refused: no end request
    EXPECT_EQ(window.modalResult, 0);
    allow = true;
    Queue().Post(H(&window), WM_CLOSE);
    scope.system.RunModalLoop(&window);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(window.modalResult, 0) << "the close box ends a dialog without a result";
    EXPECT_EQ(Queue().GetPostedCount(), 0) << "the end request is consumed";
}

TEST_F(Loops, NativeCloseKeepsAResultAlreadySetAndClosesWindowsWithoutALoop)
{
    struct Case
    {
        const char* name;
        bool modal;
        bool nonBlocking;
        int32_t presetResult;
        int32_t expectedResult;
        bool expectClosed;
    };
    const Case cases[] = {
        {"blocking modal, result set before the close", true, false, 1, 1, false},
        {"non-blocking modal closes with 2", true, true, 0, 2, true},
        {"plain window closes", false, false, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        window.flags.modal = c.modal;
        window.flags.nonBlockingModal = c.nonBlocking;
        window.modalResult = 0;
        int closed = 0;
        scope.system.closeWindow = [&](ZeControl* w)
        {
            ++closed;
            w->CloseWindow();
        };
        if (c.presetResult)
            scope.system.EndModalLoop(&window, c.presetResult);
        Queue().Post(H(&window), WM_CLOSE);
        if (c.modal && !c.nonBlocking)
            scope.system.RunModalLoop(&window);
        else
            scope.system.ProcessMessages();
        EXPECT_EQ(window.modalResult, c.expectedResult);
        EXPECT_EQ(closed, c.expectClosed ? 1 : 0);
        ZeMessage m;
        while (Queue().Peek(m))
        {
        }
    }
}

TEST_F(Loops, EndRequestForOuterWindowIsNotLostInInnerLoop)
{
    ColorBox inner{&scope.root, "I", ZeColor::FromRGBA(0, 0, 0, 255)};
    scope.system.CreateNativeWindow(&inner);
    inner.flags.active = true;
    int outerRuns = 0;
    scope.system.routeMessage = [&](ZeControl* w, ZeControlMessage& m) -> int32_t
    {
        if (w == &window && m.code == ZeControlMessage::LeftDown)
        {
            // The outer window opens an inner one; a request to end the outer arrives meanwhile
            // with no result, then the inner ends.
            Queue().Post(H(&window), WM_USER, 0, static_cast<int64_t>(H(&window)));
            Queue().Post(H(&inner), WM_LBUTTONDOWN);
            scope.system.RunModalLoop(&inner);
            ++outerRuns;
        }
        if (w == &inner && m.code == ZeControlMessage::LeftDown)
            scope.system.EndModalLoop(&inner, 1);
        return 1;
    };
    Queue().Post(H(&window), WM_LBUTTONDOWN);
    Queue().Post(H(&window), WM_USER + 7);
    scope.system.RunModalLoop(&window);
    EXPECT_EQ(outerRuns, 1);
    EXPECT_EQ(inner.modalResult, 1);
    EXPECT_EQ(Queue().GetPostedCount(), 1); // the outer loop ended before WM_USER + 7
}

TEST_F(Loops, QuitEndsTheModalLoopAndIsConsumed)
{
    Queue().PostQuit();
    scope.system.RunModalLoop(&window);
    ZeMessage m;
    EXPECT_FALSE(Queue().Peek(m));
}

// A request to end the program (a termination signal, a lost display) arriving while a dialog runs
// over the main window ends both loops, unlike a quit, and both windows save their state on the way
// out as a normal close does; a loop started afterwards ends at once.
TEST_F(Loops, TerminationEndsEveryModalLoopAndWindowsSaveTheirState)
{
    ColorBox inner{&scope.root, "Inner", ZeColor::FromRGBA(0, 0, 0, 255)};
    inner.ownerWindow = &window;
    scope.system.CreateNativeWindow(&inner);
    inner.minimalClientSize = {20, 20};
    window.id = ZeString("Outer");
    int innerRuns = 0;
    scope.system.routeMessage = [&](ZeControl* w, ZeControlMessage& m) -> int32_t
    {
        if (m.code != ZeControlMessage::LeftDown)
            return 1;
        if (w == &window)
        {
            Queue().Post(H(&inner), WM_LBUTTONDOWN);
            inner.RunModal();
            ++innerRuns;
            // Whatever the dialog's caller posts afterwards must not keep the outer loop alive.
            Queue().Post(H(&window), WM_MOUSEMOVE);
        }
        else if (w == &inner)
            Queue().RequestTermination(0);
        return 1;
    };
    Queue().Post(H(&window), WM_LBUTTONDOWN);
    EXPECT_EQ(window.RunModal(), 0);
    EXPECT_EQ(innerRuns, 1);
    EXPECT_TRUE(Queue().IsTerminating());
    EXPECT_EQ(Queue().GetTerminationCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(window.GetStateFilePath().ToUTF8()));
    EXPECT_TRUE(std::filesystem::exists(inner.GetStateFilePath().ToUTF8()));

    // The request stays: a later loop does not wait, and the first code is kept.
    Queue().RequestTermination(1);
    EXPECT_EQ(scope.system.RunModalLoop(&window), 0);
    scope.system.RunUntilQuit();
    EXPECT_EQ(Queue().GetTerminationCode(), 0);
    scope.system.DestroyNativeWindow(&inner);
}

TEST_F(Loops, FocusLossOfAFreshCloseOnDeactivateModalIsIgnored)
{
    window.flags.modal = true;
    window.flags.closeOnDeactivate = true;
    scope.system.clockMs = 500;
    scope.system.ShowNativeWindow(&window);
    scope.system.clockMs = 550;
    Queue().Post(H(&window), WM_KILLFOCUS);
    scope.system.ProcessMessages();
    EXPECT_TRUE(routed.empty());
    ColorBox other{&scope.root, "O", ZeColor::FromRGBA(0, 0, 0, 255)};
    scope.system.CreateNativeWindow(&other);
    scope.system.clockMs = 600;
    Queue().Post(H(&window), WM_KILLFOCUS, H(&other));
    scope.system.ProcessMessages();
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].code, ZeControlMessage::Activation);
    EXPECT_EQ(routed[0].param1, 0);
    EXPECT_EQ(routed[0].param2, reinterpret_cast<intptr_t>(&other));
}
} // namespace

namespace
{
TEST_F(Loops, WindowProcRefusesWhileAnotherThreadIsInsideTheWindowSystem)
{
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool release = false;
    std::thread other(
        [&]
        {
            ZeMessageLoopGuard guard(&scope.system, ZeMessageLoopGuard::Mode::Counting);
            std::unique_lock lock(m);
            held = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return held; });
    }
    // A message dispatched outside the pump (which would make this thread the owner again).
    Queue().Send(H(&window), WM_LBUTTONDOWN);
    EXPECT_TRUE(routed.empty());
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    other.join();
    Queue().Send(H(&window), WM_LBUTTONDOWN);
    EXPECT_EQ(routed.size(), 1u);
}

TEST_F(Loops, ExceptionsOfHandlersStayInsideTheWindowProcedure)
{
    scope.system.routeMessage = [](ZeControl*, ZeControlMessage&) -> int32_t
    { throw ZeException(ZeString(), ZeString::Borrow("handler failed")); };
    Queue().Post(H(&window), WM_KEYDOWN, VK_ESCAPE);
    Queue().Post(H(&window), WM_KEYUP, VK_ESCAPE);
    EXPECT_EQ(scope.system.ProcessMessages(), 2);
}

TEST(ZeWindowSystemClipboard, HeadlessKeepsTextInsideTheProcess)
{
    HeadlessScope scope;
    scope.system.SetClipboardText(ZeString::FromUTF8("caf\xc3\xa9 \xf0\x9f\x8e\xb5"));
    EXPECT_EQ(scope.system.GetClipboardText().ToUTF8(), "caf\xc3\xa9 \xf0\x9f\x8e\xb5");
}
} // namespace

namespace
{
using guitest::FileTarget;

TEST(ZeWindowProcDrop, DroppedFilesGoAbsoluteToTheControlUnderThePointer)
{
    HeadlessScope scope;
    ColorBox window{&scope.root, "W", ZeColor::FromRGBA(1, 2, 3, 255)};
    scope.system.CreateNativeWindow(&window);
    window.minimalClientSize = {40, 30};
    window.flags.encloseChildren = false;
    auto* target = new FileTarget(&window, "T", ZeColor::FromRGBA(5, 5, 5, 255));
    target->minimalClientSize = {10, 10};
    ZeTestShowWindow(scope.system, window);
    ASSERT_TRUE(target->ContainsPoint(ZePoint{0, 0}));
    scope.system.SetNativeCursorPosition(&window, ZePoint{0, 0});
    ZeArray<ZeString> paths;
    paths.Add(ZeString::Borrow("/tmp/a.wav"));
    paths.Add(ZeString::Borrow("rel/c.wav"));
    scope.system.PostDroppedFiles(&window, paths);
    scope.system.ProcessMessages();
    EXPECT_TRUE(target->received.empty()); // the window does not take files
    target->SetAcceptsDroppedFiles(true);  // the window takes files for it from now on
    scope.system.PostDroppedFiles(&window, paths);
    scope.system.ProcessMessages();
    ASSERT_EQ(target->received.size(), 2u);
    EXPECT_EQ(target->received[0], "/tmp/a.wav");
    EXPECT_EQ(target->received[1], std::filesystem::current_path().string() + "/rel/c.wav");
    EXPECT_TRUE(scope.system.TakeDroppedFiles(1).IsEmpty());
}

// The native window is a drop target exactly while its window takes files: from the moment the
// flag changes, from the next paint when the flag was written directly, and when a control that
// takes files comes into the window.
TEST(ZeWindowProcDrop, TheNativeWindowIsADropTargetWhileItsWindowTakesFiles)
{
    HeadlessScope scope;
    ColorBox window{&scope.root, "W", ZeColor::FromRGBA(1, 2, 3, 255)};
    window.minimalClientSize = {40, 30};
    scope.system.CreateNativeWindow(&window);
    ZeTestShowWindow(scope.system, window);
    EXPECT_FALSE(scope.system.IsDropTarget(&window));
    auto* target = new FileTarget(&window, "T", ZeColor::FromRGBA(5, 5, 5, 255));
    target->SetAcceptsDroppedFiles(true);
    EXPECT_TRUE(scope.system.IsDropTarget(&window));
    window.SetAcceptsDroppedFiles(false);
    EXPECT_FALSE(scope.system.IsDropTarget(&window));

    window.flags.acceptsDroppedFiles = true;
    window.InvalidateRect(ZeRect{0, 0, 39, 29});
    window.FlushNativeDirtyRect();
    scope.system.ProcessMessages();
    EXPECT_TRUE(scope.system.IsDropTarget(&window));

    // A second window gets the flag when the control moves into it.
    ColorBox second{&scope.root, "S", ZeColor::FromRGBA(1, 2, 3, 255)};
    scope.system.CreateNativeWindow(&second);
    EXPECT_FALSE(scope.system.IsDropTarget(&second));
    target->SetParent(&second);
    EXPECT_TRUE(second.flags.acceptsDroppedFiles);
    EXPECT_TRUE(scope.system.IsDropTarget(&second));
}
} // namespace

namespace
{
struct Questions : ::testing::Test
{
    HeadlessScope scope;
    void SetUp() override { ZeTestMessageBoxes::Clear(); }
    void TearDown() override
    {
        ZeTestMessageBoxes::SetAnswer(-1);
        ZeTestMessageBoxes::Clear();
    }
};

TEST_F(Questions, AskWithButtonsShowsAtMostEightAndAnswersTheIndexChosen)
{
    ZeArray<ZeString> buttons;
    for (int i = 0; i < 10; ++i)
        buttons.Add(ZeString::FromUTF8(("B" + std::to_string(i)).c_str()));
    struct Case
    {
        const char* name;
        int32_t userAnswer;
        int32_t defaultButton;
        const char* title;
        int32_t expected;
        int32_t expectedDefault;
        const char* expectedTitle;
    };
    const Case cases[] = {
        {"third button", 2, 1, "Pick", 2, 1, "Pick"},
        {"closed without a button", -1, 0, "", -1, 0, "Question"},
        {"an answer past the buttons shown", 9, 9, "T", -1, -1, "T"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestMessageBoxes::SetAnswer(c.userAnswer);
        EXPECT_EQ(ZeWindowSystem::AskQuestionWithButtons(nullptr, ZeString("Which?"), buttons, c.defaultButton,
                                                         ZeString::FromUTF8(c.title)),
                  c.expected);
        const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Which?");
        EXPECT_EQ(boxes[0].caption, c.expectedTitle);
        ASSERT_EQ(boxes[0].buttons.size(), 8u);
        EXPECT_EQ(boxes[0].buttons[7], "B7");
        EXPECT_EQ(boxes[0].defaultButton, c.expectedDefault);
    }
}

TEST_F(Questions, ConfirmCloseAsksAndOnlyYesCloses)
{
    struct Case
    {
        const char* name;
        bool confirm;
        int32_t answer;
        bool expectClosed;
        size_t expectedQuestions;
    };
    const Case cases[] = {
        {"no confirmation asked", false, -1, true, 0},
        {"Yes", true, 0, true, 1},
        {"No", true, 1, false, 1},
        {"box closed", true, -1, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ColorBox window{&scope.root, "W", ZeColor::FromRGBA(1, 2, 3, 255)};
        scope.system.CreateNativeWindow(&window);
        window.minimalClientSize = {40, 30};
        window.flags.confirmClose = c.confirm;
        window.ShowWindow();
        ZeTestMessageBoxes::SetAnswer(c.answer);
        // The native close box takes the same way as the framework's own close.
        scope.system.GetQueue().Post(ZeWindowSystem::HandleOf(&window), WM_CLOSE);
        scope.system.ProcessMessages();
        EXPECT_EQ(!window.flags.visible, c.expectClosed);
        const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
        ASSERT_EQ(boxes.size(), c.expectedQuestions);
        if (!boxes.empty())
        {
            EXPECT_EQ(boxes[0].text, "Are you sure you want to close the application?");
            EXPECT_EQ(boxes[0].caption, "Question");
            EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"Yes", "No"}));
            EXPECT_EQ(boxes[0].defaultButton, 0);
        }
    }
}
} // namespace
