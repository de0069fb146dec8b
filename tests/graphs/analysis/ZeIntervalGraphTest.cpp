// Tests of the interval graph: limit order, drags, wheel, selection, buttons, text entry by Shift +
// click, cursors, help, and a painted graph.
#include "graphs/analysis/ZeIntervalGraph.h"

#include "controls/edit/ZeEdit.h"
#include "dialogs/ZeEditDialog.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::StyledScope;

// A shown editor with one interval graph, whose three limits cut the range 0 to 1 into four
// intervals. The graph edits the plain arrays here through bindings and its events are logged, so
// a test can send mouse messages and then read both. The values, bindings and records are declared
// before the graph because it points to them and must be destroyed first.
struct Bands
{
    StyledScope& scope;
    std::unique_ptr<ZeControl> window;
    ZeGraphEditor* editor;
    double limitValues[3] = {0.25, 0.5, 0.75};
    double levels[4] = {0.6, 0.4, 0.8, 0.2};
    double positions[4] = {0.5, 0.25, 0.75, 0.5};
    std::vector<std::unique_ptr<ZeValueBindingDouble>> bindings;
    ZeIntervalGraph::Interval records[4];
    ZeIntervalGraph::IntervalButton button{ZeContentPtr(ZeString("M"), 24), 5};
    ZeIntervalGraph graph;
    std::vector<std::pair<const char*, int32_t>> events;

    explicit Bands(StyledScope& s)
        : scope(s)
        , window(s.MakeWindow("Bands"))
        , editor(new ZeGraphEditor(window.get(), ZeString("Editor")))
    {
        editor->minimalClientSize = ZeSize{400, 200};
        window->SetOverlayControl(editor);
        for (double& v : limitValues)
            graph.limits.Add(Make(&v));
        for (int32_t i = 0; i < 4; ++i)
        {
            records[i].level = Make(&levels[i]);
            records[i].position = Make(&positions[i]);
            graph.intervals.Add(&records[i]);
        }
        // Interval 1 alone has a button, so a click on it is logged as 1 * 10 + 0 = 10.
        records[1].buttons.Add(&button);
        records[2].hasColor = true;
        records[2].color = ZeColor::FromRGBA(200, 120, 40, 255);
        // The fine drag test grabs its interval at this level, through Y(0.0).
        graph.handleLevel = 0.0;
        editor->AddGraph(&graph, false);
        const auto track = [this](const char* name, ZeEvent<ZeIntervalGraphArgs>& event)
        {
            // An entry packs both indices into one number, index * 10 + second, and a negative
            // second counts as 0. The scope's root is the handlers' owner, by which the destructor
            // finds them again.
            event.AddHandler(&this->scope.root, [this, name](ZeIntervalGraphArgs& a)
                             { events.emplace_back(name, a.index * 10 + std::max(a.second, 0)); });
        };
        track("limit", graph.OnLimitChange);
        track("level", graph.OnLevelChange);
        track("position", graph.OnPositionChange);
        track("select", graph.OnSelect);
        track("button", graph.OnButtonClick);
        s.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(s.system, *window);
        // Painting has to come last in the set-up: it brings the mapping behind X and Y up to date
        // and gives the button the rectangle that the click test aims at.
        Paint();
    }
    // The handlers capture this object, while their owner belongs to the scope and lives longer,
    // so they are removed by hand. The editor must forget the graph because the graph is destroyed
    // before the window.
    ~Bands()
    {
        for (auto* e : {&graph.OnLimitChange, &graph.OnLevelChange, &graph.OnPositionChange, &graph.OnSelect,
                        &graph.OnButtonClick})
            e->RemoveHandlersOf(&scope.root);
        editor->ForgetGraph(&graph);
    }
    // The bindings are allocated one by one, so the returned pointer stays valid when the vector
    // grows. Each binding covers the range 0 to 1.
    ZeValueBinding* Make(double* v)
    {
        bindings.push_back(std::make_unique<ZeValueBindingDouble>(ZeValueRef<double>(v), 0.0, 1.0));
        return bindings.back().get();
    }
    ZeBitmap* Paint()
    {
        window->Invalidate();
        scope.system.Frame(window.get());
        graph.UpdateTransform(*editor);
        return scope.system.GetBackBuffer(window.get());
    }
    // The cast drops the fraction of a pixel, so a value dragged to X or Y comes back slightly
    // off. Tests of dragged values therefore allow 0.01.
    int32_t X(double v) const { return static_cast<int32_t>(graph.mapping.PixelX(v)); }
    int32_t Y(double v) const { return static_cast<int32_t>(graph.mapping.PixelY(v)); }
    // Hands the message straight to the graph, past the window's own routing, then runs the event
    // queue so that posted events are in the log on return. The answer is the graph's own: 1 if it
    // took the message, 0 if not.
    int32_t Send(int32_t code, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        ZeControlMessage m = controlstest::Message(code, x, y, modifiers);
        m.wheelDelta = wheel;
        const int32_t answer = graph.OnMessage(*editor, m);
        ZeGlobalEventQueue().Run();
        return answer;
    }
};

TEST(ZeIntervalGraph, LimitsArePushedAlongAndStayOrdered)
{
    StyledScope scope;
    Bands b(scope);
    struct Case
    {
        const char* name;
        double start[3];
        int32_t dragged;
        double to;
        double expected[3];
    };
    // Neighbours keep a gap of 0.00001. The dragged limit normally keeps its value and pushes the
    // others: 0.9 for limit 0 gives 0.90001 and 0.90002. A value below the gap leaves no room
    // underneath, so there the dragged limit itself moves, to just above its lower neighbour: 0.3
    // + 0.00001 = 0.30001.
    const Case cases[] = {
        {"pushes the next ones up", {0.25, 0.5, 0.75}, 0, 0.9, {0.9, 0.90001, 0.90002}},
        {"pushes the earlier ones down", {0.25, 0.5, 0.75}, 2, 0.1, {0.09998, 0.09999, 0.1}},
        {"below the gap: limit 0 stays, the rest go above it", {0.3, 0.5, 0.75}, 1, 0.000005, {0.3, 0.30001, 0.75}},
        {"below the gap further up", {0.5, 0.6, 0.7}, 2, 0.000005, {0.5, 0.6, 0.60001}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int32_t k = 0; k < 3; ++k)
            b.limitValues[k] = c.start[k];
        // The value is written past the graph, so the order is broken until EnforceOrder is told
        // which limit moved.
        b.limitValues[c.dragged] = c.to;
        b.graph.EnforceOrder(c.dragged);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_NEAR(b.limitValues[k], c.expected[k], 1e-12) << k;
    }
}

TEST(ZeIntervalGraph, DragsWheelAndSelection)
{
    StyledScope scope;
    Bands b(scope);
    const int32_t y = b.Y(0.5);
    // Drag limit 1 to the right past limit 2.
    EXPECT_EQ(b.Send(ZeControlMessage::LeftDown, b.X(0.5), y), 1);
    // The cursor is asked for in the middle of the drag: 12 for a limit, and 11 for the level line
    // further down.
    EXPECT_EQ(b.graph.GetCursor(*b.editor, ZePoint{b.X(0.5), y}), 12);
    b.Send(ZeControlMessage::MouseMove, b.X(0.8), y);
    b.Send(ZeControlMessage::LeftUp, b.X(0.8), y);
    EXPECT_NEAR(b.limitValues[1], 0.8, 0.01);
    // Limit 2 started at 0.75, below the new place of limit 1, so it was pushed to one gap above
    // it.
    EXPECT_NEAR(b.limitValues[2], b.limitValues[1] + 0.00001, 1e-9);
    ASSERT_GE(b.events.size(), 1u);
    EXPECT_EQ(b.events[0].first, std::string("limit"));

    // The wheel changes the level under the pointer: 240 by 0.02, 60 by 0.01.
    const double before = b.levels[0];
    b.Send(ZeControlMessage::Wheel, b.X(0.1), b.Y(0.3), 0, 240);
    EXPECT_NEAR(b.levels[0], before + 0.02, 1e-12);
    // Half a notch of 120 still moves the level by a whole step of 0.01.
    b.Send(ZeControlMessage::Wheel, b.X(0.1), b.Y(0.3), 0, 60);
    EXPECT_NEAR(b.levels[0], before + 0.03, 1e-12);
    // With Ctrl the graph answers 0 and leaves the wheel message to others.
    EXPECT_EQ(b.Send(ZeControlMessage::Wheel, b.X(0.1), b.Y(0.3), kModifierControl, 120), 0);

    // Dragging a level line.
    b.Paint();
    EXPECT_EQ(b.Send(ZeControlMessage::LeftDown, b.X(0.1), b.Y(b.levels[0])), 1);
    EXPECT_EQ(b.graph.GetCursor(*b.editor, ZePoint{b.X(0.1), b.Y(b.levels[0])}), 11);
    b.Send(ZeControlMessage::MouseMove, b.X(0.1), b.Y(0.3));
    b.Send(ZeControlMessage::LeftUp, b.X(0.1), b.Y(0.3));
    EXPECT_NEAR(b.levels[0], 0.3, 0.01);

    // A click selects; a second click keeps it selected unless deselecting is on.
    b.Paint();
    // Limit 2 now stands near 0.8, so 0.9 is inside interval 3, and the height 0.9 is far from its
    // level line at 0.2.
    const ZePoint inside{b.X(0.9), b.Y(0.9)};
    b.Send(ZeControlMessage::LeftDown, inside.x, inside.y);
    b.Send(ZeControlMessage::LeftUp, inside.x, inside.y);
    EXPECT_EQ(b.graph.GetSelected(), 3);
    b.Send(ZeControlMessage::LeftDown, inside.x, inside.y);
    b.Send(ZeControlMessage::LeftUp, inside.x, inside.y);
    EXPECT_EQ(b.graph.GetSelected(), 3);
    b.graph.intervalFlags |= ZeIntervalGraph::kDeselectOnClick;
    b.Send(ZeControlMessage::LeftDown, inside.x, inside.y);
    b.Send(ZeControlMessage::LeftUp, inside.x, inside.y);
    EXPECT_EQ(b.graph.GetSelected(), -1);
}

// A fine (Ctrl) drag of an interval puts the pointer back where the step started, so the drag
// goes on past the screen's edge and each step counts from that point.
TEST(ZeIntervalGraph, AFineIntervalDragPutsThePointerBack)
{
    StyledScope scope;
    Bands b(scope);
    // Halfway between limits 0 and 1, so the drag takes interval 1 and moves both of its limits by
    // the same amount.
    const ZePoint centre{(b.X(0.25) + b.X(0.5)) / 2, b.Y(0.0)};
    ASSERT_EQ(b.Send(ZeControlMessage::LeftDown, centre.x, centre.y), 1);
    for (int32_t step = 1; step <= 2; ++step)
    {
        SCOPED_TRACE(step);
        // Both steps send the same position. If the pointer were not put back, the second would
        // count as no movement and the limits would stay at 0.252 and 0.502.
        b.Send(ZeControlMessage::MouseMove, centre.x + 10, centre.y, kModifierControl);
        EXPECT_EQ(b.editor->GetCursorPositionInControl(), centre);
        EXPECT_NEAR(b.limitValues[0], 0.25 + step * 0.002, 1e-9);
        EXPECT_NEAR(b.limitValues[1], 0.5 + step * 0.002, 1e-9);
    }
    b.Send(ZeControlMessage::LeftUp, centre.x + 10, centre.y, kModifierControl);
}

TEST(ZeIntervalGraph, ButtonsPostTheirClickAndShiftClickOpensTheEntryDialog)
{
    StyledScope scope;
    Bands b(scope);
    const ZeRect r = b.button.rect;
    // The rectangle comes from the painting done in the set-up; without it the centre computed
    // below would hit nothing meaningful.
    ASSERT_GE(r.x2, r.x1) << "the button was not painted";
    const ZePoint at{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    EXPECT_EQ(b.graph.GetCursor(*b.editor, at), 4);
    b.Send(ZeControlMessage::LeftDown, at.x, at.y);
    b.Send(ZeControlMessage::LeftUp, at.x, at.y);
    ASSERT_FALSE(b.events.empty());
    EXPECT_EQ(b.events.back().first, std::string("button"));
    EXPECT_EQ(b.events.back().second, 10);

    // Shift + click on a limit: it does not move; the release opens "Enter new value".
    const int32_t y = b.Y(0.5);
    b.Send(ZeControlMessage::LeftDown, b.X(0.25), y, kModifierShift);
    b.Send(ZeControlMessage::MouseMove, b.X(0.4), y, kModifierShift);
    EXPECT_DOUBLE_EQ(b.limitValues[0], 0.25);
    b.Send(ZeControlMessage::LeftUp, b.X(0.4), y, kModifierShift);
    ZeEditDialog* dialog = b.graph.GetTextDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->id, ZeString("ValueByText"));
    EXPECT_EQ(dialog->GetCaption(), ZeString("Enter new value"));
    // The entry takes the characters the limit's value can be written with, as a value control's does.
    ASSERT_NE(dialog->editor, nullptr);
    // The addresses are compared: the entry has to use the binding's own filter object, not an
    // equal one.
    EXPECT_EQ(dialog->editor->GetFilter(), &b.graph.limits[0]->GetInputFilter());
    ZeTextEventArgs args;
    args.text = ZeString("0.3");
    // Stands in for the user accepting the text. 0.3 is still below limit 1 at 0.5, so no other
    // limit is pushed.
    dialog->accepted.ExecuteImmediately(args);
    EXPECT_DOUBLE_EQ(b.limitValues[0], 0.3);
    EXPECT_EQ(b.events.back().first, std::string("limit"));
    dialog->CloseWindow();
    ZeGlobalEventQueue().Run();
}

TEST(ZeIntervalGraph, TheEntryDialogGoesWithTheGraph)
{
    // The dialog's own deletion waits for a frame tick; a graph that goes first takes it along.
    StyledScope scope;
    // The flag and the watcher are declared outside the block because the handler runs while the
    // graph inside it is being destroyed.
    bool destroyed = false;
    ZeEventReceiver watcher;
    {
        Bands b(scope);
        const int32_t y = b.Y(0.5);
        b.Send(ZeControlMessage::LeftDown, b.X(0.25), y, kModifierShift);
        b.Send(ZeControlMessage::LeftUp, b.X(0.25), y, kModifierShift);
        ZeEditDialog* dialog = b.graph.GetTextDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->DestroyEvent.AddHandler(&watcher, [&destroyed](ZeControlEventArgs&) { destroyed = true; });
    }
    EXPECT_TRUE(destroyed);
}

TEST(ZeIntervalGraph, HelpItemsAndPicture)
{
    StyledScope scope;
    Bands b(scope);
    ZeXMLElement help;
    b.graph.GetHelp(help);
    EXPECT_EQ(help.GetSubItemCount(), 3);
    // The fourth help item appears only with this flag, so the help follows what a click really
    // does.
    b.graph.intervalFlags |= ZeIntervalGraph::kDeselectOnClick;
    ZeXMLElement more;
    b.graph.GetHelp(more);
    EXPECT_EQ(more.GetSubItemCount(), 4);

    // Interval 2 is the one with its own colour, so the picture shows a selected interval and a
    // custom colour together, besides the button on interval 1.
    b.graph.selected.Set(2);
    ZeBitmap* shot = b.Paint();
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "interval-graph.png");
}
} // namespace
