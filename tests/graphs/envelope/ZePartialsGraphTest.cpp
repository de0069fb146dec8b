// Tests of the partials graph's pointer handling: the hit test's first-in-list rule, click and
// Shift-click selection with their events, the rubber band in both directions, and the pending
// changes reported at the release.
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
