// Tests of the small controls: image statics and links, the repeater and drag-source buttons, the
// resizer grip and the factory's lazy creation.
#include "controls/ZeImageStatic.h"

#include "ZeControlsTestSupport.h"
#include "ZeStyleModuleScope.h"
#include "controls/ZeRepeaterButton.h"
#include "controls/panels/ZeResizer.h"
#include "drawing/ZeTimer.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeControlFactory.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::Message;
using controlstest::StyledScope;

// A plain global, because the open hook is a function pointer and so cannot capture a test's
// locals. Each entry pairs the address with the mail flag the link passed; the test empties the
// list before it counts.
std::vector<std::pair<std::string, bool>> g_opened;
void RecordOpen(const ZeString& address, bool mail)
{
    g_opened.emplace_back(address.ToUTF8(), mail);
}
} // namespace

TEST(ZeImageStaticTest, SizesPaintsAndOpensLinks)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Images");
    ZeBitmap picture(40, 20);
    picture.Fill(ZeColor::FromRGBA(200, 0, 0, 255));
    auto* image = new ZeImageStatic(window.get(), ZeString("image"));
    // Starting at -1 makes the zeros below prove that GetContentSize writes both values even when
    // no bitmap is set.
    int32_t w = -1;
    int32_t h = -1;
    image->GetContentSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    image->bitmap = &picture;
    // Width and height are scaled and rounded separately. At a scale of 1.5 the 40 x 20 picture
    // would need 60 x 30.
    const double s = ZeImageScaleOf(image);
    image->GetContentSize(w, h);
    EXPECT_EQ(w, static_cast<int32_t>(std::lround(40 * s)));
    EXPECT_EQ(h, static_cast<int32_t>(std::lround(20 * s)));
    EXPECT_EQ(image->minimalSize, (ZeSize{w, h}));

    // A link control narrower than its image shows it squeezed; the left press opens the link.
    auto* link = new ZeImageLink(window.get(), ZeString("link"));
    link->bitmap = &picture;
    // The 40 x 20 picture must fill the whole 6 x 6 control. Kept in proportion it would cover
    // only 6 x 3 and leave at least one of the two corners in the black background.
    ZeBitmap painted = controlstest::PaintAlone(*link, ZeSize{6, 6}, ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_EQ(painted.GetPixel(0, 0), ZeColor::FromRGBA(200, 0, 0, 255));
    EXPECT_EQ(painted.GetPixel(5, 5), ZeColor::FromRGBA(200, 0, 0, 255));
    // With no address set the link must not answer with code 4; once it has one, the same point
    // gives 4.
    EXPECT_EQ(link->GetHitTestCode(ZePoint{1, 1}, nullptr) == 4, false);

    // The hook is static and outlives the test, so it is saved here and put back after the loop.
    // Only EXPECT checks stand in between, so a failed check cannot skip the restore.
    auto* savedHook = ZeImageLink::s_openHook;
    ZeImageLink::s_openHook = &RecordOpen;
    g_opened.clear();
    ZeControlMessage press = Message(ZeControlMessage::LeftDown, 1, 1);
    link->OnMessage(press);
    EXPECT_TRUE(g_opened.empty()) << "an empty link opens nothing";
    // The last address has nothing after its @ and still has to be reported as mail.
    for (const char* address : {"https://example.org/a", "someone@example.org", "x@"})
    {
        link->link = ZeString::FromUTF8(address);
        EXPECT_EQ(link->GetHitTestCode(ZePoint{1, 1}, nullptr), 4);
        link->OnMessage(press);
    }
    ZeImageLink::s_openHook = savedHook;
    // ASSERT rather than EXPECT, since the checks below index the first three entries.
    ASSERT_EQ(g_opened.size(), 3u);
    EXPECT_FALSE(g_opened[0].second);
    EXPECT_TRUE(g_opened[1].second);
    EXPECT_TRUE(g_opened[2].second);
}

TEST(ZeRepeaterButtonTest, RepeatsFasterWhileHeldAndStopsOnReleaseOrRelayout)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Repeat");
    auto* layout = new ZeSideLayout(window.get(), 2);
    auto* button = new ZeRepeaterButton(window.get(), ZeString("more"), ZeContentPtr(ZeString("+"), 24));
    layout->AddControl(button);
    scope.system.CreateNativeWindow(window.get());
    // The layout gives the button its window position, which press and release read to aim their
    // messages.
    window->LayoutWindow();
    std::vector<int64_t> clicks;
    int64_t now = 0;
    // The handler stamps a click with the simulated time at which the event queue runs, not at
    // which the click was posted. The queue therefore has to run before now moves on, or the
    // recorded gaps would be wrong.
    button->ChangeEvent.AddHandler(button, [&](ZeControlEventArgs&) { clicks.push_back(now); });

    // Each click posts the change event; the test runs the queue as the frame tick would.
    const auto press = [&]
    {
        ZeControlMessage down =
            Message(ZeControlMessage::LeftDown, button->windowPosition.x + 2, button->windowPosition.y + 2);
        controlstest::Send(*button, down);
        ZeTimer::DispatchDue(now); // anchors the timer at the press
        ZeGlobalEventQueue().Run();
    };
    const auto release = [&]
    {
        ZeControlMessage up =
            Message(ZeControlMessage::LeftUp, button->windowPosition.x + 2, button->windowPosition.y + 2);
        controlstest::Send(*button, up);
        ZeGlobalEventQueue().Run();
    };
    press();
    release();
    EXPECT_EQ(clicks, (std::vector<int64_t>{0})) << "a short click clicks once";

    clicks.clear();
    now = 10000;
    press();
    // One step is one millisecond. The waits after the press are 500, 450 and 405, so clicks fall
    // at 0, 500, 950 and 1355 from the press. The next wait would be about 364, putting a fifth
    // click near 1719, beyond the 1400 covered here.
    for (now = 10001; now <= 11400; ++now)
    {
        // A message loop asks for the next due time after each dispatch; that anchors a restarted timer.
        ZeTimer::DispatchDue(now);
        ZeTimer::NextDue(now);
        ZeGlobalEventQueue().Run();
    }
    ASSERT_GE(clicks.size(), 4u);
    EXPECT_EQ(clicks[1] - clicks[0], 500);
    EXPECT_EQ(clicks[2] - clicks[0], 950);
    EXPECT_EQ(clicks[3] - clicks[0], 1355);
    // A relayout stops the repetition.
    window->UpdateClipRectsRecursive();
    EXPECT_FALSE(button->IsRepeating());
    const size_t count = clicks.size();
    // Time goes on from 11401 to 12000, past about 11719 where the next click would have been due,
    // so a repetition that had not stopped would show up.
    for (; now <= 12000; ++now)
        ZeTimer::DispatchDue(now);
    // Clicks are posted as events, so a stray one would reach the list only once the queue has
    // run.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(clicks.size(), count);
    release();
    EXPECT_EQ(clicks.size(), count) << "the release does not click";

    // The period shrinks by a tenth down to the minimum.
    button->SetPeriods(40, 500);
    press();
    // The ticks are called directly, without the clock. From 500, a tenth less each time reaches
    // 40 after about 24 ticks, so 60 go well past the limit and show that the period stays there.
    for (int i = 0; i < 60; ++i)
        button->OnTimer();
    EXPECT_EQ(button->GetPeriod(), 40);
    release();
    EXPECT_FALSE(button->IsRepeating());
    ZeGlobalEventQueue().Run();

    // The drag-source button starts a drag of its text on a left press.
    auto* source = new ZeDragSourceButton(window.get(), ZeString("drag"), ZeContentPtr(ZeString("D"), 24));
    source->dragText = ZeString("payload");
    source->Register();
    EXPECT_EQ(source->controlType, 1);
    ZeControlMessage down = Message(ZeControlMessage::LeftDown);
    source->OnMessage(down);
    EXPECT_EQ(ZeWindows::s_dragSource, source);
    EXPECT_EQ(ZeWindows::s_dragText, ZeString("payload"));
    // The drag state is static. Left set, it would point to a button that is gone after this test.
    ZeWindows::s_dragSource = nullptr;
    ZeWindows::s_dragText = ZeString();
}

TEST(ZeDragSourceButtonTest, RepaintsAtEveryFrameTickOnlyWhileItsDataIsDragged)
{
    stylescopetest::ModuleScope scope;
    auto window = scope.MakeWindow("Drag");
    new ZeLineLayout(window.get(), 0);
    auto* source = new ZeDragSourceButton(window.get(), ZeString("drag"), ZeContentPtr(ZeString("D"), 24));
    window->layouts[0]->AddControl(source);
    source->Register();
    scope.system->CreateNativeWindow(window.get());
    window->ShowWindow();
    window->LayoutWindow();
    struct Case
    {
        const char* name;
        bool dragged;
        bool repainted;
    };
    const Case cases[] = {{"no drag runs", false, false}, {"its data is dragged", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Showing and laying out the window, or the case before, may have left it dirty. It is
        // flushed first so that a dirty flag after the tick can only come from the tick.
        window->FlushNativeDirtyRect();
        ASSERT_FALSE(window->nativeDirty);
        // In the undragged case the source is the window, not null, so the button has to recognise
        // itself as the source and not merely see that some drag runs.
        ZeWindows::s_dragSource = c.dragged ? source : window.get();
        ZeTimerEventArgs tick;
        // The handlers run before this call returns, so the dirty flag can be read on the next
        // line.
        ZeWindows::Get()->TickEvent.ExecuteImmediately(tick);
        EXPECT_EQ(window->nativeDirty, c.repainted);
        if (c.repainted)
        {
            EXPECT_EQ(window->nativeDirtyRect.x1, source->windowPosition.x);
        }
    }
    ZeWindows::s_dragSource = nullptr;
    ZeWindows::Get()->RemoveWindow(window.get());
}

TEST(ZeResizerTest, FollowsTheWindowsResizeFlags)
{
    StyledScope scope;
    auto window = scope.MakeWindow("Grip");
    auto* grip = new ZeResizer(window.get());
    EXPECT_EQ(grip->id, ZeString("Resizer"));
    EXPECT_FALSE(window->flags.showResizeGrip);
    struct Case
    {
        const char* name;
        bool width, height;
        bool visible;
        // The hidden grip gives 11 just as the vertical one does, so this code alone does not tell
        // whether the grip can be used.
        int32_t cursor;
        // A bit mask: 2 is set when the width can change and 8 when the height can, so both
        // together give 10.
        uint8_t edges;
    };
    const Case cases[] = {
        {"both ways", true, true, true, 10, 2 | 8},
        {"only vertically", false, true, true, 11, 8},
        {"only horizontally", true, false, true, 12, 2},
        {"not at all", false, false, false, 11, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        window->flags.resizableWidth = c.width;
        window->flags.resizableHeight = c.height;
        // Has to follow the flag changes, since visibility is expected to match the window's flags
        // once the clip rectangle has been updated.
        grip->UpdateClipRect();
        EXPECT_EQ(grip->flags.visible, c.visible);
        EXPECT_EQ(grip->GetHitTestCode(ZePoint{}, nullptr), c.cursor);
        EXPECT_EQ(grip->GetDragEdges(), c.edges);
    }
    // The last case left the grip hidden, but PaintAlone calls Paint directly, so it is drawn all
    // the same. The mark has to reach the lower right corner and leave the upper left one as
    // background.
    ZeBitmap painted = controlstest::PaintAlone(*grip, ZeSize{10, 10}, ZeColor::FromRGBA(255, 255, 255, 255));
    EXPECT_EQ(painted.GetPixel(9, 9), ZeColor::FromRGBA(0, 0, 0, 255));
    EXPECT_EQ(painted.GetPixel(0, 0), ZeColor::FromRGBA(255, 255, 255, 255));

    // The factory is made once: a second call keeps the first.
    ZeControlFactory* first = &EnsureControlFactory();
    EXPECT_EQ(&EnsureControlFactory(), first);
    EXPECT_NE(first->FindElementCreator(ZeString("repeaterbutton")), nullptr);
}
