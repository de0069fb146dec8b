// Tests of dirty rectangles, the paint walk and the per-control back buffers.
#include "core/threads/ZeLock.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "gui/ZePaintDispatch.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using guitest::ColorBox;
using guitest::HeadlessScope;

const ZeColor kA = ZeColor::FromRGBA(10, 20, 30, 255);
const ZeColor kB = ZeColor::FromRGBA(200, 0, 0, 255);
const ZeColor kC = ZeColor::FromRGBA(0, 0, 255, 255);
const ZeColor kD = ZeColor::FromRGBA(0, 200, 0, 128);
const ZeColor kE = ZeColor::FromRGBA(255, 255, 0, 255);
const ZeColor kF = ZeColor::FromRGBA(90, 90, 90, 255);

std::string ControlPaintOutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    std::string path = folder != nullptr && *folder != 0 ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

void ControlPaintExpectRect(const ZeRect& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    EXPECT_EQ(r.x1, x1);
    EXPECT_EQ(r.y1, y1);
    EXPECT_EQ(r.x2, x2);
    EXPECT_EQ(r.y2, y2);
}

// A 40 x 30 window filled with A; panel P at (5, 5), 20 x 10, filled with B in a C frame; an
// empty spacer S (type 0) at (28, 2) holding G at (1, 1), 6 x 6, half-transparent D; a hidden
// full-size child H in E that must never show.
struct PaintTree : ::testing::Test
{
    HeadlessScope scope;
    ColorBox window{&scope.root, "W", kA};
    ColorBox* p = nullptr;
    ZeControl* s = nullptr;
    ColorBox* g = nullptr;
    ColorBox* h = nullptr;

    void SetUp() override
    {
        scope.system.CreateNativeWindow(&window);
        window.minimalClientSize = {40, 30};
        window.flags.encloseChildren = false;
        p = new ColorBox(&window, "P", kB, kC);
        p->position = {5, 5};
        p->minimalClientSize = {20, 10};
        s = new ZeControl(&window, ZeString("S"));
        s->controlType = 0;
        s->position = {28, 2};
        s->minimalClientSize = {10, 20};
        g = new ColorBox(s, "G", kD);
        g->position = {1, 1};
        g->minimalClientSize = {6, 6};
        h = new ColorBox(&window, "H", kE);
        h->minimalClientSize = {40, 30};
        h->flags.visible = false;
        ZeTestShowWindow(scope.system, window);
    }

    ZeBitmap& Buffer() { return *scope.system.GetBackBuffer(&window); }
    void Frame() { scope.system.Frame(&window); }
};

TEST_F(PaintTree, PaintsTheTreeToExactBytes)
{
    Frame();
    ZeBitmap& buffer = Buffer();
    ASSERT_EQ(buffer.GetWidth(), 40);
    ASSERT_EQ(buffer.GetHeight(), 30);
    buffer.SavePNGFile(ZeString::FromUTF8(ControlPaintOutputPath("control-tree.png")));

    // The expected picture: G's colour is D blended over A by the same drawer kernel.
    ZeBitmap blend(1, 1);
    blend.Fill(kA);
    ZeDrawerToZeBitmap(&blend).FillRectangle(ZeRect{0, 0, 0, 0}, kD, BlendMode::AlphaBlend);
    ZeBitmap expected(40, 30);
    expected.Fill(kA);
    expected.FillRect(ZeRect{5, 5, 24, 14}, kC);
    expected.FillRect(ZeRect{6, 6, 23, 13}, kB);
    expected.FillRect(ZeRect{29, 3, 34, 8}, blend.GetPixel(0, 0));
    int32_t differences = 0;
    for (int32_t y = 0; y < 30; ++y)
    {
        for (int32_t x = 0; x < 40; ++x)
        {
            if (buffer.GetPixels()[y * 40 + x] != expected.GetPixels()[y * 40 + x] && differences++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " got " << buffer.GetPixels()[y * 40 + x]
                              << " want " << expected.GetPixels()[y * 40 + x];
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(h->paintCount, 0);
    EXPECT_EQ(ZePaintDispatch::GetBackBuffer(s), nullptr); // type 0 has no buffer, its child has
    EXPECT_NE(ZePaintDispatch::GetBackBuffer(g), nullptr);
}

TEST_F(PaintTree, SmallDirtyAreaRepaintsOnlyThatArea)
{
    Frame();
    const int32_t windowPaints = window.paintCount;
    p->fillColor = kF;
    p->InvalidateRect(ZeRect{2, 2, 3, 3});
    ASSERT_TRUE(window.nativeDirty);
    ControlPaintExpectRect(window.nativeDirtyRect, 7, 7, 9, 9); // window coordinates, right and bottom exclusive
    Frame();
    const ZeArray<ZeRect>* invalidations = scope.system.GetInvalidations(&window);
    EXPECT_TRUE(invalidations->IsEmpty());
    EXPECT_EQ(window.paintCount, windowPaints);
    EXPECT_EQ(p->paintCount, 2);
    for (int32_t y = 5; y <= 14; ++y)
    {
        for (int32_t x = 5; x <= 24; ++x)
        {
            const bool inside = x >= 7 && x <= 8 && y >= 7 && y <= 8;
            const bool frame = x == 5 || x == 24 || y == 5 || y == 14;
            const ZeColor want = inside ? kF : frame ? kC : kB;
            EXPECT_EQ(Buffer().GetPixel(x, y).ToUInt32(), want.ToUInt32()) << x << "," << y;
        }
    }
}

TEST_F(PaintTree, InvalidatingInsideThePendingAreaAddsNothing)
{
    p->InvalidateRect(ZeRect{0, 0, 9, 9});
    const ZeRect native = window.nativeDirtyRect;
    EXPECT_FALSE(p->AddDirtyRect(ZeRect{2, 2, 3, 3}));
    p->InvalidateRect(ZeRect{2, 2, 3, 3});
    EXPECT_EQ(window.nativeDirtyRect, native);
    ControlPaintExpectRect(p->pendingDirtyRect, 0, 0, 9, 9);
    // Outside the clip rectangle nothing is marked at all.
    EXPECT_FALSE(p->AddDirtyRect(ZeRect{}));
}

TEST_F(PaintTree, TypeZeroControlMarksItsTypedAncestor)
{
    Frame();
    s->InvalidateRect(ZeRect{0, 0, 9, 19});
    ControlPaintExpectRect(s->pendingDirtyRect, 0, 0, 9, 19);
    ControlPaintExpectRect(window.pendingDirtyRect, 28, 2, 37, 21);
    Frame();
    // G lies inside the spacer's area: the window's repaint reaches it through the distribution.
    EXPECT_EQ(g->paintCount, 2);
    g->InvalidateRect(ZeRect{0, 0, 5, 5});
    ControlPaintExpectRect(window.pendingDirtyRect, 0, 0, -1, -1); // G has a buffer of its own
}

TEST_F(PaintTree, TypeZeroMarkIsCutToTheAncestorsClip)
{
    s->position = {35, 2}; // reaches past the window's right edge
    window.RequestLayout();
    Frame();
    EXPECT_TRUE(s->AddDirtyRect(ZeRect{0, 0, 9, 19}));
    ControlPaintExpectRect(window.pendingDirtyRect, 35, 2, 39, 21);
}

TEST_F(PaintTree, HiddenChildKeepsNoPendingArea)
{
    EXPECT_TRUE(h->AddDirtyRect(ZeRect{0, 0, 3, 3}));
    window.InvalidateRect(ZeRect{0, 0, 1, 1});
    Frame();
    EXPECT_FALSE(h->pendingDirty);
    EXPECT_TRUE(h->pendingDirtyRect.IsEmpty());
    EXPECT_EQ(h->paintCount, 0);
}

TEST_F(PaintTree, FullRepaintPaintsEverythingWhole)
{
    Frame();
    window.flags.fullRepaint = true;
    EXPECT_FALSE(p->AddDirtyRect(ZeRect{0, 0, 1, 1}));
    p->InvalidateRect(ZeRect{0, 0, 1, 1});
    EXPECT_TRUE(window.nativeDirty);
    window.FlushNativeDirtyRect();
    const ZeArray<ZeRect>* invalidations = scope.system.GetInvalidations(&window);
    ASSERT_EQ(invalidations->Count(), 1);
    ControlPaintExpectRect((*invalidations)[0], 0, 0, 40, 30);
    scope.system.PaintNow(&window);
    EXPECT_EQ(window.paintCount, 2);
    EXPECT_EQ(p->paintCount, 2);
    EXPECT_EQ(g->paintCount, 2);
    EXPECT_EQ(h->paintCount, 0);
}

TEST_F(PaintTree, HidingReleasesTheBufferAndRepaintsTheParent)
{
    Frame();
    ASSERT_NE(ZePaintDispatch::GetBackBuffer(p), nullptr);
    EXPECT_TRUE(p->SetVisible(false));
    EXPECT_EQ(ZePaintDispatch::GetBackBuffer(p), nullptr);
    Frame();
    EXPECT_EQ(Buffer().GetPixel(10, 10).ToUInt32(), kA.ToUInt32());
    EXPECT_TRUE(p->SetVisible(true));
    Frame();
    EXPECT_EQ(Buffer().GetPixel(10, 10).ToUInt32(), kB.ToUInt32());
}

TEST_F(PaintTree, ReleasingStyleResourcesDropsTheBuffers)
{
    Frame();
    window.ReleaseStyleResources();
    EXPECT_EQ(ZePaintDispatch::GetBackBuffer(&window), nullptr);
    EXPECT_EQ(ZePaintDispatch::GetBackBuffer(p), nullptr);
}

// Marks from other threads merge under the paint lock while the GUI thread paints; none is lost.
TEST_F(PaintTree, MarksFromOtherThreadsAreNeverLost)
{
    Frame();
    p->fillColor = kF;
    p->frameColor = kF;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [this, t]
            {
                for (int32_t y = t; y < 10; y += 4)
                    for (int32_t x = 0; x < 20; ++x)
                        p->InvalidateRect(ZeRect{x, y, x, y});
            });
    }
    for (int i = 0; i < 50; ++i)
        Frame();
    for (std::thread& thread : threads)
        thread.join();
    Frame();
    for (int32_t y = 5; y <= 14; ++y)
        for (int32_t x = 5; x <= 24; ++x)
            ASSERT_EQ(Buffer().GetPixel(x, y).ToUInt32(), kF.ToUInt32()) << x << "," << y;
}

// The layout pass writes a control's clip rectangle and window position under the paint lock, so a
// thread that invalidates (and reads them under that lock) never sees a half-written value: the
// clip rectangle is always in control coordinates and the position one of the two the control
// takes in turn.
TEST_F(PaintTree, InvalidatingThreadsReadWholePlacements)
{
    Frame();
    std::atomic<bool> done{false};
    int32_t torn = 0;
    int32_t reads = 0;
    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                ZeRect clip;
                ZePoint at;
                {
                    ZeLockGuard guard(ZeControl::GetPaintLock(), true, 1); // exclusive
                    clip = p->clipRect;
                    at = p->windowPosition;
                }
                const bool clipWhole = clip.x1 == 0 && clip.y1 == 0 && clip.x2 == 19 && clip.y2 == 9;
                const bool atKnown = (at.x == 5 && at.y == 5) || (at.x == 12 && at.y == 15);
                if (!clipWhole || !atKnown)
                    ++torn;
                ++reads;
                p->Invalidate();
            }
        });
    for (int32_t i = 0; i < 3000; ++i)
    {
        p->position = (i & 1) != 0 ? ZePoint{5, 5} : ZePoint{12, 15};
        window.LayoutWindow();
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    p->position = {5, 5};
    window.LayoutWindow();
    Frame();
    EXPECT_EQ(Buffer().GetPixel(5, 5).ToUInt32(), kC.ToUInt32());
}

TEST(ControlPaintState, Bits)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* panel = new ZeControl(&window, ZeString("panel"));
    auto* c = new ZeControl(panel, ZeString("c"));
    struct Case
    {
        const char* name;
        void (*set)(ZeControl& w, ZeControl& panel, ZeControl& c);
        uint8_t expected;
    };
    const Case cases[] = {
        {"enabled chain", [](ZeControl&, ZeControl&, ZeControl&) {}, 1},
        {"disabled itself", [](ZeControl&, ZeControl&, ZeControl& c) { c.flags.enabled = false; }, 0},
        {"parent disabled", [](ZeControl&, ZeControl& p, ZeControl&) { p.flags.enabled = false; }, 0},
        {"children disabled", [](ZeControl&, ZeControl& p, ZeControl&) { p.flags.childrenEnabled = false; }, 0},
        {"enabled alone",
         [](ZeControl&, ZeControl& p, ZeControl& c)
         {
             p.flags.childrenEnabled = false;
             c.flags.enabledAlone = true;
         },
         1},
        {"focused", [](ZeControl& w, ZeControl&, ZeControl& c) { w.focusedControl = &c; }, 3},
        {"hover needs the state look", [](ZeControl&, ZeControl&, ZeControl& c) { c.flags.hovered = true; }, 1},
        {"hover with state look",
         [](ZeControl&, ZeControl&, ZeControl& c)
         {
             c.flags.hovered = true;
             c.flags.stateLook = true;
         },
         5},
        {"pressed", [](ZeControl&, ZeControl&, ZeControl& c) { c.flags.leftPressed = true; }, 9},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        for (ZeControl* x : {&window, panel, c})
        {
            x->flags = ZeControlFlags{};
        }
        window.focusedControl = nullptr;
        k.set(window, *panel, *c);
        EXPECT_EQ(c->GetPaintState(), k.expected);
    }
}
} // namespace

namespace
{
TEST(ControlInvalidation, IgnoredWithoutALiveNativeWindow)
{
    HeadlessScope scope;
    auto window = std::make_unique<ColorBox>(&scope.root, "W", kA);
    window->minimalClientSize = {10, 10};
    window->LayoutWindow(); // live, but without a native window
    window->InvalidateRect(ZeRect{0, 0, 3, 3});
    EXPECT_FALSE(window->nativeDirty);
    EXPECT_FALSE(window->pendingDirty);
    ZeTestShowWindow(scope.system, *window);
    scope.system.Frame(window.get());
    window->flags.layoutLive = false;
    window->InvalidateRect(ZeRect{0, 0, 3, 3});
    EXPECT_FALSE(window->nativeDirty);
    window->flags.layoutLive = true;
    window->InvalidateRect(ZeRect{0, 0, 3, 3});
    EXPECT_TRUE(window->nativeDirty);
    // Destroying the window removes its native window record.
    ZeControl* const gone = window.get();
    window.reset();
    EXPECT_EQ(scope.system.GetBackBuffer(gone), nullptr);
}
} // namespace

namespace
{
class CountingActualise : public ZeControl
{
public:
    using ZeControl::ZeControl;
    void Actualise() override { order.push_back(id.ToUTF8()); }
    static inline std::vector<std::string> order;
};

TEST(ControlRepaint, ActualiseControlsRunsInArrayOrder)
{
    ZeControl root(ZeControl::RootTag::Root, nullptr);
    ZeControl window(&root, ZeString("W"));
    auto* a = new CountingActualise(&window, ZeString("a"));
    auto* b = new CountingActualise(&window, ZeString("b"));
    ZeArray<ZeControl*> list;
    list.Add(b);
    list.Add(a);
    CountingActualise::order.clear();
    ZeControl::ActualiseControls(list);
    EXPECT_EQ(CountingActualise::order, (std::vector<std::string>{"b", "a"}));
}

TEST_F(PaintTree, RepaintNowPaintsAtOnce)
{
    Frame();
    p->fillColor = kF;
    p->RepaintNow();
    EXPECT_EQ(Buffer().GetPixel(10, 10).ToUInt32(), kF.ToUInt32());
    p->fillColor = kB;
    p->Invalidate();
    window.UpdateWindow();
    EXPECT_EQ(Buffer().GetPixel(10, 10).ToUInt32(), kB.ToUInt32());
}

TEST_F(PaintTree, MeasuringDrawerCarriesThePaintState)
{
    window.focusedControl = p;
    ZeScopedControlDrawer holder(p);
    EXPECT_EQ(holder.Get().GetPaintState(), 3);
}
} // namespace
