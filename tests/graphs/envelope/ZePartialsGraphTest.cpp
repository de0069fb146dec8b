// Tests of the partials graph's pointer handling: the hit test's first-in-list rule, click and
// Shift-click selection with their events, the rubber band in both directions, and the pending
// changes reported at the release.
#include "core/ZeException.h"
#include "core/threads/ZeLock.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeSampleHarmonicAnalyzerWindow.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "platform/ZeWindowMessages.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace partialsgraphtest
{
struct Shown
{
    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Editor");
    ZeGraphEditor* editor = nullptr;
    ZePartialsGraph graph;
    std::vector<ZePartial> points;
    std::vector<std::string> log;

    explicit Shown(std::vector<std::pair<double, double>> partials)
    {
        for (auto [f, db] : partials)
        {
            ZePartial p;
            p.frequency = f;
            p.level = std::pow(10.0, db / 20.0);
            points.push_back(p);
        }
        window->minimalClientSize = ZeSize{400, 300};
        editor = new ZeGraphEditor(window.get(), ZeString("Spectrum"));
        window->SetOverlayControl(editor);
        graph.partials = &points;
        editor->AddGraph(&graph, true);
        graphstest::ShowHeadless(scope, *window);
        auto record = [this](const char* name)
        { return [this, name](ZeControlEventArgs& args) { log.push_back(name + std::to_string(args.code)); }; };
        graph.ChangeEvent.AddHandler(editor, record("change"));
        graph.SelectionEvent.AddHandler(editor, record("select"));
        graph.DoubleClickEvent.AddHandler(editor, record("double"));
    }
    /// A partial's position in window coordinates.
    ZePoint At(size_t i)
    {
        graph.UpdateTransform(*editor);
        const ZePartial& p = points[i];
        return ZePoint{static_cast<int32_t>(std::lround(graph.mapping.PixelX(std::log10(p.frequency)))) +
                           editor->windowPosition.x,
                       static_cast<int32_t>(std::lround(graph.mapping.PixelY(20 * std::log10(p.level)))) +
                           editor->windowPosition.y};
    }
    int32_t Send(int32_t code, ZePoint at, uint8_t modifiers = 0)
    {
        ZeControlMessage m;
        m.code = code;
        m.x = at.x;
        m.y = at.y;
        m.modifiers = modifiers;
        return graph.OnMessage(*editor, m);
    }
    std::string Selected()
    {
        std::string s;
        for (const ZePartial& p : points)
            s += p.selected ? '1' : '0';
        return s;
    }
    std::string Log()
    {
        std::string s;
        for (const std::string& e : log)
            s += e + " ";
        log.clear();
        return s;
    }
};
} // namespace partialsgraphtest

using namespace partialsgraphtest;

TEST(ZePartialsGraphTest, HitTestTakesTheFirstPointInReach)
{
    Shown s({{1000.0, -20.0}, {1001.0, -20.0}, {100.0, -60.0}});
    const ZePoint a = s.At(0);
    EXPECT_EQ(s.graph.HitTestPoint(*s.editor, a.x - s.editor->windowPosition.x, a.y - s.editor->windowPosition.y), 0);
    const ZePoint c = s.At(2);
    const int32_t reach = s.graph.pointRadius * 3 / 2;
    EXPECT_EQ(
        s.graph.HitTestPoint(*s.editor, c.x - s.editor->windowPosition.x + reach, c.y - s.editor->windowPosition.y), 2);
    EXPECT_EQ(
        s.graph.HitTestPoint(*s.editor, c.x - s.editor->windowPosition.x + reach + 1, c.y - s.editor->windowPosition.y),
        -1);
}

TEST(ZePartialsGraphTest, ClickAndShiftClickSelect)
{
    Shown s({{100.0, -20.0}, {1000.0, -40.0}, {5000.0, -10.0}});
    int32_t current = -7;
    s.graph.currentPoint = &current;
    EXPECT_EQ(s.Send(ZeControlMessage::LeftDown, s.At(1)), 1);
    EXPECT_EQ(s.Selected(), "010");
    EXPECT_EQ(current, 1);
    EXPECT_EQ(s.Log(), "change1 select1 ");
    s.Send(ZeControlMessage::LeftUp, s.At(1));
    EXPECT_EQ(current, -1);
    s.Log();

    s.Send(ZeControlMessage::LeftDown, s.At(2), kModifierShift);
    EXPECT_EQ(s.Selected(), "011");
    EXPECT_EQ(s.Log(), "change2 select2 ");
    s.Send(ZeControlMessage::LeftUp, s.At(2));
    s.Log();
    // Shift-click on a selected point deselects it without a selection event.
    s.Send(ZeControlMessage::LeftDown, s.At(2), kModifierShift);
    EXPECT_EQ(s.Selected(), "010");
    EXPECT_EQ(s.Log(), "change2 ");
    s.Send(ZeControlMessage::LeftUp, s.At(2));
    s.Log();

    // A drag of a point with two selected reports both at the release.
    s.Send(ZeControlMessage::LeftDown, s.At(0), kModifierShift);
    s.Log();
    s.Send(ZeControlMessage::MouseMove, ZePoint{s.At(0).x + 3, s.At(0).y});
    EXPECT_EQ(s.Log(), "");
    s.Send(ZeControlMessage::LeftUp, s.At(0));
    EXPECT_EQ(s.Log(), "change0 change1 change0 ");
}

namespace partialsgraphtest
{
// A lock of the list that its filler holds: every attempt fails, the others are counted.
class FillerLock final : public ZeLock
{
public:
    bool Lock(bool, int32_t, bool) override
    {
        ++attempts;
        return !held;
    }
    void Unlock(int32_t) override { ++releases; }
    bool held = false;
    int32_t attempts = 0;
    int32_t releases = 0;
};
} // namespace partialsgraphtest

// A drag and a double click wait for the list's lock before they report; one that cannot be had
// fails with the graph's message before anything is reported, and the press stays as it was.
TEST(ZePartialsGraphTest, DragsAndDoubleClicksSynchroniseWithTheListsLock)
{
    Shown s({{100.0, -20.0}, {1000.0, -40.0}});
    FillerLock lock;
    s.graph.lock = &lock;
    s.graph.pointerOptions |= ZePartialsGraph::kReportAtOnce;
    bool changed = true;
    s.graph.changedFlag = &changed;
    ZeControlEventArgs mouse;
    s.graph.MouseEvent.AddHandler(s.editor, [&mouse](ZeControlEventArgs& args) { mouse = args; });
    const ZePoint a = s.At(1);
    s.Send(ZeControlMessage::LeftDown, a);
    EXPECT_EQ(mouse.code, 1);
    EXPECT_EQ(mouse.control, s.editor);
    EXPECT_EQ(mouse.point.x, a.x - s.editor->windowPosition.x);
    s.Log();
    s.Send(ZeControlMessage::MouseMove, ZePoint{a.x + 2, a.y});
    EXPECT_EQ(lock.attempts, 1);
    EXPECT_EQ(lock.releases, 1);
    EXPECT_FALSE(changed);
    EXPECT_EQ(s.Log(), "change1 ");

    lock.held = true;
    changed = true;
    try
    {
        s.Send(ZeControlMessage::MouseMove, ZePoint{a.x + 4, a.y});
        ADD_FAILURE() << "the drag went on without the lock";
    }
    catch (const ZeException& failure)
    {
        EXPECT_EQ(failure.GetMessage().ToUTF8(), "Could not acquire lock.");
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(s.Log(), "");
    // The press survived the failure: with the lock back the drag reports again.
    lock.held = false;
    s.Send(ZeControlMessage::MouseMove, ZePoint{a.x + 6, a.y});
    EXPECT_EQ(s.Log(), "change1 ");
    s.Send(ZeControlMessage::LeftUp, a);
    s.Log();

    lock.held = true;
    EXPECT_THROW(s.Send(ZeControlMessage::LeftDoubleClick, a), ZeException);
    EXPECT_EQ(s.Log(), "");
    lock.held = false;
    EXPECT_EQ(s.Send(ZeControlMessage::LeftDoubleClick, a), 1);
    EXPECT_EQ(s.Log(), "double1 ");
}

TEST(ZePartialsGraphTest, RubberBandSelectsInsideEitherWay)
{
    Shown s({{100.0, -20.0}, {1000.0, -40.0}, {5000.0, -10.0}});
    const ZePoint a = s.At(0);
    const ZePoint b = s.At(1);
    const ZePoint from{a.x - 10, std::min(a.y, b.y) - 10};
    const ZePoint to{b.x + 10, std::max(a.y, b.y) + 10};
    for (bool reverse : {false, true})
    {
        EXPECT_EQ(s.Send(ZeControlMessage::LeftDown, reverse ? to : from), 0);
        EXPECT_EQ(s.Selected(), "000");
        EXPECT_EQ(s.Send(ZeControlMessage::MouseMove, reverse ? from : to), 1);
        EXPECT_EQ(s.Selected(), "110") << reverse;
        s.Send(ZeControlMessage::LeftUp, reverse ? from : to);
    }
    // No band with a modifier held.
    s.Send(ZeControlMessage::LeftDown, from, kModifierControl);
    EXPECT_EQ(s.Send(ZeControlMessage::MouseMove, to), 0);
    EXPECT_EQ(s.Selected(), "000");
}

namespace partialsgraphtest
{
/// The shown window painted once more, its back buffer.
ZeBitmap& Painted(Shown& s)
{
    s.window->Invalidate();
    s.scope.system.Frame(s.window.get());
    return *s.scope.system.GetBackBuffer(s.window.get());
}

bool Near(ZeColor c, int r, int g, int b)
{
    return std::abs(c.r - r) < 40 && std::abs(c.g - g) < 40 && std::abs(c.b - b) < 40;
}
} // namespace partialsgraphtest

TEST(ZePartialsGraphTest, HandlesAreRedForTheFundamentalGreenAtOctavesAndNumbered)
{
    Shown s({{200.0, -20.0}, {804.0, -30.0}, {600.0, -50.0}, {2000.0, -40.0}});
    // The fundamental; a ratio 4.02 lies within 0.01 octave of 4; a ratio of 3 does not.
    s.points[0].fundamental = true;
    s.points[0].ratio = 1;
    s.points[1].ratio = 4.02;
    s.points[2].ratio = 3;
    s.points[3].ratio = 10;
    s.points[3].selected = true;
    s.graph.pointRadius = 10;
    s.graph.guideFlags = ZePartialsGraph::kGuideLeft | ZePartialsGraph::kGuideRight;
    ZeBitmap& shot = Painted(s);
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("partials-graph-handles.png")));
    const auto pixel = [&](size_t i, int32_t dx, int32_t dy)
    {
        const ZePoint c = s.At(i);
        return shot.GetPixel(c.x + dx, c.y + dy);
    };
    EXPECT_TRUE(Near(pixel(0, -7, 0), 255, 0, 0)) << pixel(0, -7, 0).ToHexString().ToUTF8();
    EXPECT_TRUE(Near(pixel(1, -7, 0), 0, 255, 0)) << pixel(1, -7, 0).ToHexString().ToUTF8();
    const ZeColor plain = pixel(2, -7, 0);
    EXPECT_FALSE(Near(plain, 255, 0, 0) || Near(plain, 0, 255, 0)) << plain.ToHexString().ToUTF8();
    // The handle's number sits in its middle, in the contrast of the graph colour: the centre
    // column of each handle holds a pixel unlike the disc around it.
    for (size_t i = 0; i < 4; ++i)
    {
        const ZeColor disc = pixel(i, -7, 0);
        bool number = false;
        for (int32_t dy = -5; dy <= 5; ++dy)
            for (int32_t dx = -3; dx <= 3; ++dx)
                number = number || !Near(pixel(i, dx, dy), disc.r, disc.g, disc.b);
        EXPECT_TRUE(number) << i;
    }
    // A selected handle glows in a ring just outside it (8 pixels wide); an unselected one leaves
    // the ring as the graph's background.
    const ZeColor ring = pixel(2, 0, -13);
    const ZeColor beyond = pixel(2, 0, -19);
    s.points[2].selected = true;
    Painted(s);
    EXPECT_NE(pixel(2, 0, -13), ring);
    EXPECT_EQ(pixel(2, 0, -19), beyond);
    s.points[2].selected = false;
    Painted(s);
    // Both horizontal guide bits draw one line across the whole plot.
    const ZeRect plot = s.editor->plotRect;
    const int32_t y = s.At(0).y;
    EXPECT_NE(shot.GetPixel(plot.x1 + s.editor->windowPosition.x + 1, y),
              shot.GetPixel(plot.x1 + s.editor->windowPosition.x + 1, y - 3));
    EXPECT_NE(shot.GetPixel(plot.x2 + s.editor->windowPosition.x - 1, y),
              shot.GetPixel(plot.x2 + s.editor->windowPosition.x - 1, y - 3));
}

TEST(ZePartialsGraphTest, TheHintFollowsThePartialUnderTheMouse)
{
    Shown s({{1000.0, -20.0}, {100.0, -60.0}});
    Painted(s);
    const auto move = [&](ZePoint at)
    { controlstest::Send(*s.editor, controlstest::Message(ZeControlMessage::MouseMove, at.x, at.y)); };
    move(s.At(1));
    EXPECT_EQ(s.graph.mousePoint, 1);
    Painted(s);
    // Without a hint source the editor's frequency and level texts.
    const std::string readout = s.editor->GetReadoutText(ZePointD{2.0, -60.0}).ToUTF8();
    EXPECT_EQ(s.editor->hintText.ToUTF8(), readout);
    s.graph.hintSource = [](const ZePartial& p) { return ZeString::FromInteger(static_cast<int64_t>(p.frequency)); };
    Painted(s);
    EXPECT_EQ(s.editor->hintText.ToUTF8(), "100");
    ZeBitmap& shot = Painted(s);
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("partials-graph-hint.png")));
    // Away from every partial the hint goes; a highlighted partial has it without the mouse.
    move(ZePoint{s.At(0).x + 60, s.At(0).y + 60});
    EXPECT_EQ(s.graph.mousePoint, -1);
    Painted(s);
    EXPECT_TRUE(s.editor->hintText.IsEmpty());
    s.graph.highlighted[1] = 0;
    Painted(s);
    EXPECT_EQ(s.editor->hintText.ToUTF8(), "1000");
}
