// End-to-end tests of dragging a file out of the program: the protocol against a recording drop
// target of "another program", and a drag from one of the program's windows onto another, under X
// (Xvfb when no display is set), with the pointer and keys made by the server (XTest).
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "platform/ZeFileDragSource.h"
#include "platform/ZeSdlVideo.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/gui/e2e/ZeX11Probe.h"
#include "tests/gui/e2e/ZeXdndTestTarget.h"
#include "tests/support/ZeE2ESupport.h"
#include "tests/support/ZeTestInput.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A path with a space and a non-ASCII letter, which the URI must carry percent-encoded.
const std::string kPath = "/tmp/ze drag \xC3\xA9t\xC3\xA9/take 1.wav";
const std::string kUriList = "file:///tmp/ze%20drag%20%C3%A9t%C3%A9/take%201.wav\r\n";

int Count(const std::vector<std::string>& list, const char* item)
{
    return static_cast<int>(std::count(list.begin(), list.end(), item));
}

TEST(ZeFileDragE2E, TheTargetsAnswerDecidesTheDropAndEscapeCancels)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    using Answer = ZeXdndTestTarget::Answer;
    struct Case
    {
        const char* name;
        Answer answer;
        bool throughProxy;
        // The pointer's way after the press at (30, 30), in the input tool's words.
        const char* way;
        ZeFileDragOutcome outcome;
        const char* lastMessage; // "" for none at all
    };
    const char* const overTarget = "sleep 0.3 mousemove 240 190 sleep 0.3 mousemove 260 200 sleep 0.3 ";
    const std::string released = std::string(overTarget) + "mouseup 1";
    const std::string escaped = std::string(overTarget) + "key Escape sleep 0.3 mouseup 1";
    const Case cases[] = {
        {"accepted and finished", Answer::Accept, false, released.c_str(), ZeFileDragOutcome::Dropped, "drop"},
        {"through a proxy", Answer::Accept, true, released.c_str(), ZeFileDragOutcome::Dropped, "drop"},
        {"refused: left, not dropped", Answer::Refuse, false, released.c_str(), ZeFileDragOutcome::Refused, "leave"},
        {"never finished: the wait ends", Answer::NeverFinish, false, released.c_str(), ZeFileDragOutcome::Unanswered,
         "drop"},
        {"Escape cancels", Answer::Accept, false, escaped.c_str(), ZeFileDragOutcome::Cancelled, "leave"},
        {"let go beside every target", Answer::Accept, false, "sleep 0.3 mousemove 60 40 sleep 0.3 mouseup 1",
         ZeFileDragOutcome::Refused, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXdndTestTarget target(200, 150, 120, 100, c.answer, c.throughProxy);
        ASSERT_TRUE(target.Ready());
        if (!ZeTestInput("mousemove 30 30 mousedown 1"))
            GTEST_SKIP() << "the display takes no XTest input";
        // The rest of the way runs beside the drag and has ended before the next case begins.
        bool moved = false;
        std::thread input([&] { moved = ZeTestInput(c.way); });
        ZeFileDragSource::Options options;
        options.pump = [&] { target.Pump(); };
        options.answerWaitMs = 1500;
        const ZeFileDragOutcome outcome = ZeFileDragSource::Run(kPath, options);
        input.join();
        ASSERT_TRUE(moved);
        EXPECT_EQ(outcome, c.outcome);
        target.Pump();
        const std::vector<std::string>& m = target.messages;
        if (*c.lastMessage == 0)
        {
            EXPECT_TRUE(m.empty());
            continue;
        }
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(m.front(), "enter");
        EXPECT_EQ(m.back(), c.lastMessage);
        EXPECT_EQ(Count(m, "enter"), 1);
        EXPECT_GE(Count(m, "position"), 1);
        EXPECT_EQ(Count(m, "drop"), std::string(c.lastMessage) == "drop" ? 1 : 0);
        EXPECT_EQ(Count(m, "leave"), std::string(c.lastMessage) == "leave" ? 1 : 0);
        EXPECT_EQ(target.offeredTypes, std::vector<std::string>{"text/uri-list"});
        EXPECT_EQ(target.version, 5);
        EXPECT_TRUE(target.namedTheWindow);
        EXPECT_EQ(target.received, c.outcome == ZeFileDragOutcome::Dropped ? kUriList : "");
    }
}

// Starts dragging a file out on its first left press, as a file list would.
class FileSource : public guitest::ColorBox
{
public:
    using ColorBox::ColorBox;
    int32_t OnMessage(ZeControlMessage& m) override
    {
        codes.push_back(m.code);
        const int32_t handled = ColorBox::OnMessage(m);
        if (m.code == ZeControlMessage::LeftDown && !dragged)
        {
            dragged = true;
            pressedAtStart = flags.leftPressed;
            StartFileDragDrop(ZeString::FromUTF8(kPath));
        }
        return handled;
    }
    std::vector<int32_t> codes;
    bool dragged = false;
    bool pressedAtStart = false;
};

void Place(ZeSdlWindowSystem& system, ZeControl& window, ZeRect rect)
{
    window.windowPosition = {rect.x1, rect.y1};
    window.minimalClientSize = {rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1};
    window.flags.encloseChildren = false;
    system.CreateNativeWindow(&window);
    ZeTestShowWindow(system, window);
    system.SetRect(&window, rect);
    system.ShowNativeWindow(&window);
}

// SDL's windows take drops themselves: the program's file drop arrives at the other window with the
// path, the press of the source ends, and the next click on the source arrives as a click.
TEST(ZeFileDragE2E, AFileDraggedFromOneWindowIsDroppedOnAnother)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    ZeE2EGpuMode software(0);
    guitest::DataFolderScope data;
    ZeSdlWindowSystem system;
    system.Initialize();
    ZeWindowSystem::SetCurrent(&system);
    {
        ZeControl root{ZeControl::RootTag::Root, nullptr};
        // The file is dragged from a control in a window, as from a file list.
        guitest::ColorBox sourceWindow{&root, "W", ZeColor::FromRGBA(90, 90, 90, 255)};
        auto* layout = new guitest::StackLayout(&sourceWindow);
        auto* source = new FileSource(&sourceWindow, "S", ZeColor::FromRGBA(200, 40, 10, 255));
        source->minimalClientSize = {120, 100};
        layout->AddControl(source);
        guitest::FileTarget target{&root, "T", ZeColor::FromRGBA(10, 120, 200, 255)};
        Place(system, sourceWindow, ZeRect{40, 40, 159, 139});
        Place(system, target, ZeRect{300, 60, 459, 199});
        target.SetAcceptsDroppedFiles(true);
        ZeE2EPumpMessages(system, 400);

        ZeTestInputLater("mousemove 100 90 sleep 0.3 mousedown 1 sleep 0.4 mousemove 250 120 sleep 0.3 "
                         "mousemove 370 130 sleep 0.3 mousemove 380 140 sleep 0.4 mouseup 1");
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (target.received.empty() && std::chrono::steady_clock::now() < giveUp)
            ZeE2EPumpMessages(system, 50);
        ZeE2EPumpMessages(system, 200);
        ASSERT_TRUE(source->dragged) << "the press never reached the source";
        EXPECT_TRUE(source->pressedAtStart);
        ASSERT_EQ(target.received.size(), 1u);
        EXPECT_EQ(target.received[0], kPath);
        EXPECT_FALSE(source->flags.leftPressed);
        EXPECT_FALSE(source->HoldsCapture());
        // The drag took the release: the source sees none.
        EXPECT_EQ(std::count(source->codes.begin(), source->codes.end(), ZeControlMessage::LeftUp), 0);

        // The program's pointer state knows the button was let go: the next press arrives.
        const size_t before = source->codes.size();
        ASSERT_TRUE(ZeTestInput("mousemove 100 90 sleep 0.1 click 1"));
        ZeE2EPumpMessages(system, 500);
        const std::vector<int32_t> later(source->codes.begin() + static_cast<ptrdiff_t>(before), source->codes.end());
        const bool pressed = std::count(later.begin(), later.end(), ZeControlMessage::LeftDown) +
                                 std::count(later.begin(), later.end(), ZeControlMessage::LeftDoubleClick) >=
                             1;
        EXPECT_TRUE(pressed);
        EXPECT_EQ(std::count(later.begin(), later.end(), ZeControlMessage::LeftUp), 1);
        system.DestroyNativeWindow(&target);
        system.DestroyNativeWindow(&sourceWindow);
    }
    ZeWindowSystem::SetCurrent(nullptr);
}

// Only a window that takes files is a drop target: over one that does not, the drag source finds
// no target and learns that nothing was dropped, and nothing arrives. The window's flag decides at
// any time, whatever windows are made after it.
TEST(ZeFileDragE2E, AWindowTakesDroppedFilesOnlyWhileItAcceptsThem)
{
    ZE_E2E_DISPLAY(x, "640x480x24");
    if (!ZeTestInput("mousemove 20 440"))
        GTEST_SKIP() << "the display takes no XTest input";
    ZeE2EGpuMode software(0);
    guitest::DataFolderScope data;
    ZeSdlWindowSystem system;
    system.Initialize();
    ZeWindowSystem::SetCurrent(&system);
    {
        ZeControl root{ZeControl::RootTag::Root, nullptr};
        guitest::FileTarget target{&root, "T", ZeColor::FromRGBA(10, 120, 200, 255)};
        Place(system, target, ZeRect{300, 60, 459, 199});
        // A window made later that takes files leaves the first one as it is.
        guitest::FileTarget other{&root, "O", ZeColor::FromRGBA(10, 200, 120, 255)};
        other.SetAcceptsDroppedFiles(true);
        Place(system, other, ZeRect{40, 300, 139, 379});
        ZeE2EPumpMessages(system, 300);
        const unsigned long targetId = ZeSdlVideo::GetNativeId(system.GetNativeWindowId(&target));
        ASSERT_NE(targetId, 0u);
        EXPECT_FALSE(ZeX11IsDropAware(targetId));
        EXPECT_TRUE(ZeX11IsDropAware(ZeSdlVideo::GetNativeId(system.GetNativeWindowId(&other))));
        // Marked a drop target behind the framework's back (SDL does so to all its windows when
        // its own drag-and-drop switch turns), the window is no target again at the next events.
        ASSERT_TRUE(ZeX11MarkDropAware(targetId));
        const auto unmarked = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (ZeX11IsDropAware(targetId) && std::chrono::steady_clock::now() < unmarked)
            ZeE2EPumpMessages(system, 20);
        EXPECT_FALSE(ZeX11IsDropAware(targetId));

        struct Case
        {
            const char* name;
            bool accept;
        };
        const Case cases[] = {{"made without the flag", false}, {"given it", true}, {"without it again", false}};
        bool first = true;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            if (!first)
                target.SetAcceptsDroppedFiles(c.accept);
            first = false;
            target.received.clear();
            // Pressed beside every window, let go over the target.
            ASSERT_TRUE(ZeTestInput("mousemove 20 440 mousedown 1"));
            bool moved = false;
            std::thread input(
                [&] {
                    moved = ZeTestInput("sleep 0.3 mousemove 370 130 sleep 0.3 mousemove 380 140 sleep 0.3 mouseup 1");
                });
            const bool dropped = system.DragFileOut(ZeString::FromUTF8(kPath));
            input.join();
            ASSERT_TRUE(moved);
            EXPECT_EQ(dropped, c.accept);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.accept ? 5000 : 400);
            while (target.received.empty() && std::chrono::steady_clock::now() < giveUp)
                ZeE2EPumpMessages(system, 50);
            EXPECT_EQ(target.received, c.accept ? std::vector<std::string>{kPath} : std::vector<std::string>{});
        }
        EXPECT_TRUE(other.received.empty());
        system.DestroyNativeWindow(&other);
        system.DestroyNativeWindow(&target);
    }
    ZeWindowSystem::SetCurrent(nullptr);
}
} // namespace
