// Tests of the graph editor: view and zoomers, stored view ranges, geometry, snapping, zoom gestures,
// keys, help, graph colours and lists, and a painted editor compared with a stored picture.
#include "graphs/ZeGraphEditor.h"

#include "controls/panels/ZeScrollBar.h"
#include "controls/panels/ZeZoomer.h"
#include "core/settings/ZeGlobalSettings.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeTransformGraph.h"
#include "graphs/ZeValueGraph.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

// A window whose client area is one graph editor.
struct EditorWindow
{
    // Owns the window; the editor is a plain pointer to a control created inside it and is not
    // deleted here, so it must not be used once the window is gone.
    std::unique_ptr<ZeControl> window;
    ZeGraphEditor* editor = nullptr;

    EditorWindow(StyledScope& scope, ZeSize clientSize)
        : window(scope.MakeWindow("Graph"))
    {
        window->minimalClientSize = clientSize;
        editor = new ZeGraphEditor(window.get(), ZeString("Editor"));
        window->SetOverlayControl(editor);
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
    }

    // Sends a message at a point in editor coordinates.
    int32_t Send(int32_t code, ZePoint at, uint8_t modifiers = 0, int32_t wheel = 0, int32_t key = 0)
    {
        // Mouse messages carry window coordinates, so the editor's own position is added first.
        // The message goes straight to the editor's OnMessage without passing through the window,
        // and the return value is the editor's answer, 1 where the tests expect it to take the
        // message.
        ZeControlMessage m;
        m.code = code;
        m.x = at.x + editor->windowPosition.x;
        m.y = at.y + editor->windowPosition.y;
        m.modifiers = modifiers;
        m.wheelDelta = wheel;
        m.key = key;
        return editor->OnMessage(m);
    }
    ZePoint Middle() const
    {
        // Read afresh on each call, because the plot rectangle can change when margins or flags
        // do.
        const ZeRect& p = editor->plotRect;
        return ZePoint{(p.x1 + p.x2) / 2, (p.y1 + p.y2) / 2};
    }
    // Repaints the editor and reads the pixels of its plot from row y1 to row y2 (editor
    // coordinates); empty when there is no picture.
    std::vector<uint32_t> PaintedPlotRows(StyledScope& scope, int32_t y1, int32_t y2)
    {
        // Without the invalidation the back buffer could still hold the picture from before the
        // change under test. Comparing two results is meaningful as long as the plot rectangle
        // stays the same, since its width sets how many pixels are read.
        editor->Invalidate();
        scope.system.Frame(window.get());
        std::vector<uint32_t> pixels;
        ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
        if (shot == nullptr)
            return pixels;
        const ZePoint at = editor->windowPosition;
        // Both limits are inclusive, as the rectangles' x2 and y2 are, so passing the same row
        // twice reads exactly one row.
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = editor->plotRect.x1; x <= editor->plotRect.x2; ++x)
                pixels.push_back(shot->GetPixel(x + at.x, y + at.y).ToUInt32());
        return pixels;
    }
};

TEST(ZeGraphEditorView, ZoomersFollowTheViewAndBadViewsAreRefused)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeGraphEditor& e = *w.editor;
    ASSERT_NE(e.zoomerX, nullptr);
    EXPECT_EQ(e.zoomerX->id.ToUTF8(), "ZoomerX");
    EXPECT_EQ(e.zoomerY->id.ToUTF8(), "ZoomerY");
    EXPECT_FALSE(e.plotRect.IsEmpty());

    e.SetViewY(0.25, 0.5);
    // For y the zoomer's position is not the start of the view: the view 0.25 to 0.5 gives
    // position 0.5, which is 1 - 0.5 counted from the top. The page size is the plain length,
    // 0.25.
    EXPECT_DOUBLE_EQ(e.zoomerY->GetPosition(), 0.5);
    EXPECT_DOUBLE_EQ(e.zoomerY->GetPageSize(), 0.25);
    EXPECT_DOUBLE_EQ(e.GetViewYStart(), 0.25);
    EXPECT_DOUBLE_EQ(e.GetViewYEnd(), 0.5);

    // Sets a valid view unlike the default 0 to 1, so that a refused call, which keeps 0.2 to 0.6,
    // can be told from a reset.
    e.SetViewX(0.2, 0.6);
    struct Bad
    {
        const char* name;
        double start, end;
    };
    // NaN needs its own case because every ordering comparison with it is false, so a plain test
    // for start >= end would let it through.
    const Bad bad[] = {{"start equal to end", 0.3, 0.3},
                       {"start after end", 0.7, 0.1},
                       {"not a number", std::nan(""), 0.5},
                       {"infinite", 0.1, INFINITY}};
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.name);
        e.SetViewX(b.start, b.end);
        EXPECT_DOUBLE_EQ(e.GetViewXStart(), 0.2);
        EXPECT_DOUBLE_EQ(e.GetViewXEnd(), 0.6);
    }

    // The same ranges change nothing; new ones reset the view.
    e.SetValueRanges(0, 1, 0, 1);
    EXPECT_DOUBLE_EQ(e.GetViewXStart(), 0.2);
    // Changed limits give the old view a different meaning, so it goes back to the whole range.
    // The limits are in data units, whereas the view stays a fraction from 0 to 1.
    e.SetValueRanges(0, 10, -1, 1);
    EXPECT_DOUBLE_EQ(e.GetViewXStart(), 0);
    EXPECT_DOUBLE_EQ(e.GetViewYEnd(), 1);
    EXPECT_DOUBLE_EQ(e.xMaximum, 10);
}

TEST(ZeGraphEditorView, StoredViewRangesAreClampedOnLoad)
{
    struct Case
    {
        const char* name;
        const char* minX;
        const char* maxX;
        double expectedMinX, expectedMaxX;
    };
    // Loading always has to end with minX below maxX, at least 1e-10 apart. For 0.6 and 0.5 the
    // end moves to 0.6 + 1e-10; for 1.0 and 1.0 there is no room above, so the start drops to
    // 0.9999999999. Texts that give no usable number, "nan" included, leave the defaults 0 and 1.
    const Case cases[] = {
        {"end before start", "0.6", "0.5", 0.6, 0.6 + 1e-10},
        {"start at the end", "1.0", "1.0", 0.9999999999, 1.0},
        {"negative start", "-3", "0.5", 0, 0.5},
        {"end beyond the range", "0.2", "7", 0.2, 1},
        {"texts that are no numbers", "abc", "nan", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement root(ZeString("state"));
        ZeXMLElement* view = root.AddSubItem(ZeString("View"));
        view->SetAttribute(ZeHashedString(ZeString("MinX")), ZeVariant(ZeString::FromUTF8(c.minX)));
        view->SetAttribute(ZeHashedString(ZeString("MaxX")), ZeVariant(ZeString::FromUTF8(c.maxX)));
        // Of the y values and locks just LY is stored, so the checks below also show that missing
        // attributes leave minY, maxY and lockX at their defaults.
        view->SetAttribute(ZeHashedString(ZeString("LY")), ZeVariant(true));
        ZeGraphViewRange range;
        ZeStoreContext load;
        load.element = &root;
        range.Store(load, ZeString("View"));
        // The tolerance must stay far below 1e-10, or the smallest gap between start and end would
        // vanish in it.
        EXPECT_NEAR(range.minX, c.expectedMinX, 1e-15);
        EXPECT_NEAR(range.maxX, c.expectedMaxX, 1e-15);
        EXPECT_DOUBLE_EQ(range.minY, 0);
        EXPECT_DOUBLE_EQ(range.maxY, 1);
        EXPECT_FALSE(range.lockX);
        EXPECT_TRUE(range.lockY);
    }

    // Saving writes what differs from the defaults and drops an element left empty.
    ZeXMLElement root(ZeString("state"));
    ZeGraphViewRange range;
    ZeStoreContext save;
    save.flags = ZeStoreContext::kSaving;
    save.element = &root;
    range.Store(save, ZeString("View"));
    EXPECT_EQ(root.FindSubItem(ZeString("View")), nullptr);
    range.minY = 0.5;
    range.lockX = true;
    range.Store(save, ZeString("View"));
    ZeXMLElement* view = root.FindSubItem(ZeString("View"));
    ASSERT_NE(view, nullptr);
    // minY and lockX are the two values that differ; the other four are at their defaults and are
    // not written.
    EXPECT_EQ(view->GetAttributeCount(), 2);
}

TEST(ZeGraphEditorView, ADamagedStateNeverLeavesZeroToOne)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeXMLElement zoomerState(ZeString("z"));
    const auto put = [&](const char* name, const char* text)
    { zoomerState.SetAttribute(ZeHashedString(ZeString::FromUTF8(name)), ZeVariant(ZeString::FromUTF8(text))); };
    // These limits form a finite interval, though far wider than the view allows, while the
    // position is no number and the page size is negative. The final view has to be valid whatever
    // the zoomer makes of them.
    put("mmin", "-5");
    put("mmax", "1e300");
    put("pos", "nan");
    put("pagesize", "-3");
    w.editor->zoomerX->LoadState(zoomerState);
    ZeXMLElement editorState(ZeString("e"));
    // The editor's own state is empty and loaded after the zoomer's, so the view checked below
    // comes from the damaged zoomer values and not from a stored editor range.
    w.editor->LoadState(editorState);
    EXPECT_GE(w.editor->GetViewXStart(), 0);
    EXPECT_LE(w.editor->GetViewXEnd(), 1);
    EXPECT_LT(w.editor->GetViewXStart(), w.editor->GetViewXEnd());
    // Reuses the same element with an infinite upper limit. Unlike 1e300 this cannot bound an
    // interval, so the total range keeps its maximum of 1.
    put("mmax", "inf");
    w.editor->zoomerY->LoadState(zoomerState);
    EXPECT_DOUBLE_EQ(w.editor->zoomerY->totalMaximum, 1) << "a range that is no interval is not taken";
}

TEST(ZeGraphEditorView, BoundViewRangeFollowsTheZoomers)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeGraphViewRange range;
    range.minX = 0.25;
    range.maxX = 0.75;
    // Binding first pushes the record into the zoomers, 0.25 to 0.75 becoming position 0.25 and
    // page 0.5; later view changes are written back into the record.
    w.editor->BindViewRange(&range);
    EXPECT_DOUBLE_EQ(w.editor->zoomerX->GetPosition(), 0.25);
    EXPECT_DOUBLE_EQ(w.editor->zoomerX->GetPageSize(), 0.5);
    w.editor->SetViewX(0.5, 0.6);
    EXPECT_DOUBLE_EQ(range.minX, 0.5);
    EXPECT_NEAR(range.maxX, 0.6, 1e-12);
    // The editor writes through the pointer it was given, and the record, declared after the
    // window, is destroyed before it. Unbinding ends that link while both still exist.
    w.editor->UnbindViewRange();
    w.editor->SetViewX(0, 1);
    EXPECT_DOUBLE_EQ(range.minX, 0.5) << "an unbound record keeps its values";
}

TEST(ZeGraphEditorGeometry, MarginsAndSnapping)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeGraphEditor& e = *w.editor;
    const ZeRect c = e.GetControlRect();
    // Clears whatever would reserve room at the left and bottom edges, so the plot reaches the
    // control's own edges there. The flags are plain fields, so UpdatePlotArea has to be called
    // after each change.
    e.flagsA &= static_cast<uint8_t>(~(ZeGraphEditor::kA_XLabels | ZeGraphEditor::kA_FirstAxisShown));
    e.flagsB &= static_cast<uint8_t>(~(ZeGraphEditor::kB_SecondAxisShown | ZeGraphEditor::kB_AxisLines));
    e.UpdatePlotArea();
    EXPECT_EQ(e.plotRect.x1, c.x1);
    EXPECT_EQ(e.plotRect.y2, c.y2);
    e.flagsB |= ZeGraphEditor::kB_AxisLines;
    e.UpdatePlotArea();
    EXPECT_EQ(e.plotRect.x1, c.x1 + 5);
    EXPECT_EQ(e.plotRect.y1, c.y1 + 5);
    EXPECT_EQ(e.plotRect.x2, c.x2 - 5);
    EXPECT_EQ(e.plotRect.y2, c.y2 - 5);
    EXPECT_EQ(e.frameRect.x1, e.plotRect.x1 - 2);

    EXPECT_DOUBLE_EQ(e.SnapX(0.123), 0.123) << "no grid painted yet";
    auto axis = ZeGraphAxis::ZeGraphAxis_Percent(0, 100, 20);
    e.xAxis = axis.get();
    // The snap positions are gathered while the grid is painted, so a frame has to run between
    // setting the axis and calling SnapX; before that SnapX returns its input unchanged.
    scope.system.Frame(w.window.get());
    EXPECT_FALSE(e.snapListX.IsEmpty());
    EXPECT_DOUBLE_EQ(e.SnapX(0.001), 0);
    EXPECT_DOUBLE_EQ(e.SnapX(0.999), 1);
    EXPECT_DOUBLE_EQ(e.SnapX(0.39), 0.4);
    // Tells the two kinds of line apart: with just the labelled lines, 20% apart, 0.43 would be
    // nearest to 0.4, but the 5% lines put 0.45 closer, 0.02 away instead of 0.03.
    EXPECT_DOUBLE_EQ(e.SnapX(0.43), 0.45) << "the plain lines are snapped to as well";
    // The axis is a local that is destroyed before the window, so the editor's pointer to it is
    // cleared first.
    e.xAxis = nullptr;
}

TEST(ZeGraphEditorInput, ZoomRectangleDragWheelAndKeys)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeGraphEditor& e = *w.editor;
    const ZeRect p = e.plotRect;

    // Alt + drag: a zoom rectangle over the middle half of the plot.
    const ZePoint a{p.x1 + (p.x2 - p.x1) / 4, p.y1 + (p.y2 - p.y1) / 4};
    const ZePoint b{p.x1 + 3 * (p.x2 - p.x1) / 4, p.y1 + 3 * (p.y2 - p.y1) / 4};
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDown, a, kModifierAlt), 1);
    EXPECT_TRUE(e.flagsA & ZeGraphEditor::kA_DragRectangle);
    EXPECT_EQ(e.GetHitTestCode(a, nullptr), 2);
    EXPECT_EQ(w.Send(ZeControlMessage::MouseMove, b, kModifierAlt), 1);
    EXPECT_EQ(w.Send(ZeControlMessage::LeftUp, b, kModifierAlt), 1);
    EXPECT_FALSE(e.flagsA & ZeGraphEditor::kA_DragRectangle);
    EXPECT_NEAR(e.GetViewXStart(), 0.25, 0.01);
    EXPECT_NEAR(e.GetViewXEnd(), 0.75, 0.01);
    EXPECT_NEAR(e.GetViewYStart(), 0.25, 0.01);
    EXPECT_NEAR(e.GetViewYEnd(), 0.75, 0.01);

    // A rectangle without width changes nothing.
    w.Send(ZeControlMessage::LeftDown, a, kModifierAlt);
    w.Send(ZeControlMessage::LeftUp, a, kModifierAlt);
    EXPECT_NEAR(e.GetViewXStart(), 0.25, 0.01);

    // Alt + Ctrl drag moves the view with the grabbed point.
    const double before = e.GetViewXStart();
    w.Send(ZeControlMessage::LeftDown, w.Middle(), kModifierAlt | kModifierControl);
    EXPECT_TRUE(e.flagsA & ZeGraphEditor::kA_ScrollDrag);
    w.Send(ZeControlMessage::MouseMove, ZePoint{w.Middle().x - 20, w.Middle().y}, kModifierAlt | kModifierControl);
    w.Send(ZeControlMessage::LeftUp, ZePoint{w.Middle().x - 20, w.Middle().y}, kModifierAlt | kModifierControl);
    EXPECT_GT(e.GetViewXStart(), before) << "dragging left shows what lies to the right";

    // Keys move the zoomers by a sixteenth of their page.
    const int32_t barBefore = e.zoomerX->scrollBar->position;
    // Keys 37 to 40 are left, up, right and down. Right followed by left must bring the scroll bar
    // back to exactly the same position, so the step may not drift through rounding.
    EXPECT_EQ(w.Send(ZeControlMessage::KeyDown, w.Middle(), 0, 0, 39), 1);
    EXPECT_GT(e.zoomerX->scrollBar->position, barBefore);
    EXPECT_EQ(w.Send(ZeControlMessage::KeyDown, w.Middle(), 0, 0, 37), 1);
    EXPECT_EQ(e.zoomerX->scrollBar->position, barBefore);
    const double yBefore = e.GetViewYEnd();
    w.Send(ZeControlMessage::KeyDown, w.Middle(), 0, 0, 38);
    EXPECT_GT(e.GetViewYEnd(), yBefore) << "Up shows higher values";
    // The releases of the arrow keys are taken too, including the one for Down, whose press is not
    // sent here.
    for (int32_t key : {37, 38, 39, 40})
        EXPECT_EQ(w.Send(ZeControlMessage::KeyUp, w.Middle(), 0, 0, key), 1);

    // The wheel: zooms about the mouse; Shift scrolls horizontally.
    e.SetViewX(0, 1);
    e.SetViewY(0, 1);
    w.Send(ZeControlMessage::Wheel, w.Middle(), 0, 120);
    EXPECT_NEAR(e.GetViewXEnd() - e.GetViewXStart(), 0.8, 1e-9);
    EXPECT_NEAR(e.GetViewYEnd() - e.GetViewYStart(), 0.8, 1e-9);
    const double x0 = e.GetViewXStart();
    // Scrolling needs the zoomed view from the step before; at the full range the view would have
    // nowhere to go.
    w.Send(ZeControlMessage::Wheel, w.Middle(), kModifierShift, -120);
    EXPECT_GT(e.GetViewXStart(), x0);
}

// Counts the left releases that reach it.
class ReleaseCountingGraph : public ZeGraph
{
public:
    // Returning 0 leaves the message unhandled, so the graph merely watches and does not alter
    // what the editor does with the drag.
    int32_t OnMessage(ZeGraphEditor&, ZeControlMessage& message) override
    {
        if (message.code == ZeControlMessage::LeftUp)
            ++releases;
        return 0;
    }
    int32_t releases = 0;
};

// The editor keeps a release only when it ends a zoom rectangle; the release that ends a view drag
// goes on to the graphs like any other.
TEST(ZeGraphEditorInput, OnlyAZoomRectanglesReleaseIsKeptFromTheGraphs)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeGraphEditor& e = *w.editor;
    ReleaseCountingGraph graph;
    e.AddGraph(&graph, false);
    // Both points are fixed before any drag, since the first case zooms the view and the second
    // starts from that result. They differ in x and y, so the rectangle has a real extent.
    const ZePoint from = w.Middle();
    const ZePoint to{from.x + 30, from.y + 20};
    struct Case
    {
        const char* name;
        uint8_t modifiers;
        int32_t expectedReleases;
    };
    const Case cases[] = {
        {"zoom rectangle", kModifierAlt, 0},
        {"view drag", kModifierAlt | kModifierControl, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One graph serves both cases, so its count must start again from zero.
        graph.releases = 0;
        w.Send(ZeControlMessage::LeftDown, from, c.modifiers);
        w.Send(ZeControlMessage::MouseMove, to, c.modifiers);
        w.Send(ZeControlMessage::LeftUp, to, c.modifiers);
        EXPECT_EQ(graph.releases, c.expectedReleases);
        EXPECT_FALSE(e.flagsA & (ZeGraphEditor::kA_DragRectangle | ZeGraphEditor::kA_ScrollDrag));
    }
    e.RemoveGraph(&graph, false);
}

TEST(ZeGraphEditorInput, WheelOverTheAxisStripsZoomsOneAxisEvenWhenLocked)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeGraphEditor& e = *w.editor;
    const ZeRect p = e.plotRect;
    e.zoomerY->lock.value = true;
    e.zoomerX->lock.value = true;
    w.Send(ZeControlMessage::Wheel, ZePoint{w.Middle().x, w.Middle().y}, 0, 120);
    EXPECT_DOUBLE_EQ(e.GetViewYEnd() - e.GetViewYStart(), 1) << "locked zoomers ignore zooming inside the plot";
    // Three pixels left of the plot lies the y axis strip. There the wheel zooms y despite the
    // lock and must leave x at its full range.
    w.Send(ZeControlMessage::Wheel, ZePoint{p.x1 - 3, w.Middle().y}, 0, 120);
    EXPECT_NEAR(e.GetViewYEnd() - e.GetViewYStart(), 0.8, 1e-9);
    EXPECT_DOUBLE_EQ(e.GetViewXEnd() - e.GetViewXStart(), 1);
    w.Send(ZeControlMessage::Wheel, ZePoint{w.Middle().x, p.y2 + 3}, 0, -120);
    EXPECT_DOUBLE_EQ(e.GetViewXEnd() - e.GetViewXStart(), 1) << "zoomed out all the way already";
    // 240 is two wheel notches in one message. Applying the factor per notch would give 0.8 * 0.8
    // = 0.64; the expected 0.8 shows that just the direction counts.
    w.Send(ZeControlMessage::Wheel, ZePoint{w.Middle().x, p.y2 + 3}, 0, 240);
    EXPECT_NEAR(e.GetViewXEnd() - e.GetViewXStart(), 0.8, 1e-9) << "one zoom step per message";
    // The same two strips have hit codes of their own, 11 to the left of the plot and 12 below it.
    EXPECT_EQ(e.GetHitTestCode(ZePoint{p.x1 - 3, w.Middle().y}, nullptr), 11);
    EXPECT_EQ(e.GetHitTestCode(ZePoint{w.Middle().x, p.y2 + 3}, nullptr), 12);
}

TEST(ZeGraphEditorHelp, ControlItemsFollowTheZoomFlags)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeXMLElement help(ZeString("help"));
    w.editor->GetHelp(help);
    EXPECT_EQ(help.GetAttributeString(ZeHashedString(ZeString("controlname")), ZeString()).ToUTF8(), "Graph editor");
    EXPECT_EQ(help.CountSubItems(ZeString("controlitem")), 4);
    // The flags are cleared one after the other and not restored, so the next check has x zooming
    // alone and the last one neither axis. Each call gets a new element, which keeps the item
    // counts separate.
    w.editor->flagsA &= static_cast<uint8_t>(~ZeGraphEditor::kA_ZoomY);
    ZeXMLElement one(ZeString("help"));
    w.editor->GetHelp(one);
    EXPECT_EQ(one.CountSubItems(ZeString("controlitem")), 1);
    w.editor->flagsA &= static_cast<uint8_t>(~ZeGraphEditor::kA_ZoomX);
    ZeXMLElement none(ZeString("help"));
    w.editor->GetHelp(none);
    EXPECT_EQ(none.CountSubItems(ZeString("controlitem")), 0);

    ZeXMLElement zoomerHelp(ZeString("help"));
    w.editor->zoomerX->GetHelp(zoomerHelp);
    EXPECT_EQ(zoomerHelp.CountSubItems(ZeString("controlitem")), 4);
    // The text ends with a space, which belongs to the expected value.
    EXPECT_EQ(zoomerHelp.GetAttributeString(ZeHashedString(ZeString("control")), ZeString()).ToUTF8(),
              "Zoomer provides a simple way to zoom and move in an enlargeable view. ");
}

TEST(ZeGraphBase, ColourRuleListAndDestruction)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeBitmap bitmap(4, 4);
    ZeStyledControlDrawer drawer(w.editor, 1);
    drawer.SetTarget(&bitmap);
    const ZeColor style = drawer.GetStyleColor(1);

    ZeGraph graph;
    graph.customColor = ZeColor::FromRGBA(10, 20, 30, 255);
    graph.opacity = 0.5f;
    const ZeColor custom = graph.GetColor(w.editor, drawer);
    EXPECT_EQ(custom.r, 10);
    // Opacity and style alpha both scale the custom colour: 255 * 0.5 is cut to 127, then (127 +
    // 1) * style.a >> 8 gives 127 for a style alpha of 255. Adding 1 before the shift makes full
    // opacity keep the style's alpha exactly.
    EXPECT_EQ(custom.a, ((127 + 1) * style.a) >> 8);
    // Alpha 0 marks the custom colour as not set, so the graph falls back to the style colour,
    // with its alpha scaled by the opacity and cut to a whole number.
    graph.customColor.a = 0;
    EXPECT_EQ(graph.GetColor(w.editor, drawer).a, static_cast<uint8_t>(style.a * 0.5));
    graph.opacity = 0;
    EXPECT_EQ(graph.GetColor(w.editor, drawer).a, 1) << "never alpha 0";

    // Allocated on the heap so that it can be destroyed while still listed; its destructor has to
    // take it out of the editor.
    auto* second = new ZeGraph();
    w.editor->AddGraph(&graph, true);
    w.editor->AddGraph(second, true);
    EXPECT_EQ(w.editor->graphs.Count(), 2);
    delete second;
    ASSERT_EQ(w.editor->graphs.Count(), 1) << "a destroyed graph leaves the list";
    w.editor->RemoveGraph(&graph, true);
    EXPECT_EQ(graph.editor, nullptr);
    // A second removal of the same graph must be harmless, with the graph's editor pointer already
    // null.
    w.editor->RemoveGraph(&graph, true);
    EXPECT_EQ(w.editor->graphs.Count(), 0);
}

TEST(ZeGraphMarkers, FineDragStaysInRangeAndLabelsAreHit)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    double level = 0.5;
    ZeVerticalMarkerGraph marker;
    // The marker works on the variable it points to, so dragging changes level directly and the
    // checks can read it there.
    marker.value = &level;
    marker.name = ZeString("Level");
    int changes = 0;
    marker.ChangedEvent.AddHandler(w.window.get(), [&changes](ZeValueGraph*&) { ++changes; });
    w.editor->AddGraph(&marker, false);
    // Takes the pixel from the marker's mapping so that the press lands on the marker itself. The
    // mapping is usable right after AddGraph, before any frame is painted.
    const int32_t x = static_cast<int32_t>(marker.mapping.PixelX(0.5));
    const ZePoint at{x, w.Middle().y};
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDown, at), 1);
    ZePoint last = at;
    for (int32_t i = 0; i < 5; ++i)
    {
        // Each move starts from the pointer the marker recorded last, so it counts as 100 pixels.
        // Five of them at 0.0002 per pixel add 0.1.
        const ZePoint next{marker.lastPointer.x + 100, at.y};
        w.Send(ZeControlMessage::MouseMove, next, kModifierControl);
        last = next;
    }
    EXPECT_NEAR(level, 0.6, 1e-9) << "500 pixels of fine drag move the value by 0.1";
    // Another 5000 pixels would add 1.0 and take the value to 1.6, so it has to stop at the upper
    // limit 1.
    for (int32_t i = 0; i < 50; ++i)
        w.Send(ZeControlMessage::MouseMove, ZePoint{marker.lastPointer.x + 100, at.y}, kModifierControl);
    EXPECT_DOUBLE_EQ(level, 1);
    EXPECT_EQ(w.Send(ZeControlMessage::LeftUp, last), 1);
    EXPECT_GT(changes, 0);

    double none = 0;
    ZeHorizontalMarkerGraph empty;
    w.editor->AddGraph(&empty, false);
    (void)none;
    EXPECT_EQ(empty.GetCursor(*w.editor, w.Middle()), -1) << "no value, no hit";
    // Both markers are locals that end before the window does, so they are taken out of the editor
    // while they still exist.
    w.editor->RemoveAllGraphs(true, false);
}
} // namespace

namespace
{
TEST(ZeGraphEditorPaint, BoxesFlipAtThePlotEdgesAndPaintControlsFollowTheGraph)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeGraphEditor& e = *w.editor;
    const ZeRect p = e.plotRect;
    const int32_t d = e.ScaleWidth(20);
    const ZeRect free = e.PlaceBox(ZePoint{p.x1 + 10, p.y1 + 10}, ZeSize{40, 20}, true, true);
    EXPECT_EQ(free.x1, p.x1 + 10 + d);
    EXPECT_EQ(free.y1, p.y1 + 10 + d);
    // With the offset d the box would cross the right and bottom edges, so it is placed on the
    // other side of the point. If d is 20, x1 becomes p.x2 - 66 and the last column, 40 wide with
    // inclusive edges, p.x2 - 27.
    const ZeRect flipped = e.PlaceBox(ZePoint{p.x2 - 5, p.y2 - 5}, ZeSize{40, 20}, true, true);
    EXPECT_EQ(flipped.x1, p.x2 - 5 - d - 40 - 1) << "a box at the right edge goes left of the point";
    EXPECT_EQ(flipped.y1, p.y2 - 5 - d - 20 - 1);

    // Without GPU drawing a graph that asks for one gets its own paint control over the graph area.
    ZeGlobalSettings& settings = ZeGetGlobalSettings();
    // The setting is global, so it is put back straight after AddGraph, which is where the paint
    // control is made. Restoring it before the assertion keeps a failure from leaving the setting
    // changed for later tests.
    const int32_t saved = settings.enable;
    settings.enable = 0;
    auto* graph = new ZeGraph();
    // Has to be set before AddGraph, since the choice of a paint control is made there.
    graph->flags |= ZeGraph::kOwnPaintControl;
    e.AddGraph(graph, false);
    settings.enable = saved;
    ASSERT_NE(graph->paintControl, nullptr);
    EXPECT_EQ(graph->paintControl->position.x, e.graphAreaRect.x1);
    EXPECT_EQ(graph->paintControl->size.width, e.graphAreaRect.GetWidth());
    const int32_t children = e.children.Count();
    delete graph;
    EXPECT_EQ(e.children.Count(), children - 1) << "the paint control goes with its graph";
    EXPECT_TRUE(e.graphs.IsEmpty());
}

// The cursor lines follow the mouse and go when it leaves: the leave notice carries the pointer's
// place outside, and the next paint draws no line where the mouse was last seen.
TEST(ZeGraphEditorPaint, CursorLinesGoWhenTheMouseLeaves)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeGraphEditor& e = *w.editor;
    const ZePoint middle = w.Middle();
    // A single row is enough: the horizontal line colours it across the plot, while the vertical
    // one crosses it at the mouse.
    const auto row = [&] { return w.PaintedPlotRows(scope, middle.y, middle.y); };
    // Taken before the cursor flags are set, as the reference for the picture after the mouse has
    // left.
    const std::vector<uint32_t> without = row();
    ASSERT_FALSE(without.empty());
    e.flagsC |= ZeGraphEditor::kC_HorizontalCursor | ZeGraphEditor::kC_VerticalCursor;
    w.Send(ZeControlMessage::MouseMove, middle);
    EXPECT_NE(row(), without) << "the horizontal cursor line crosses the plot at the mouse";
    w.Send(ZeControlMessage::CaptureLost, ZePoint{-20, -20});
    EXPECT_EQ(row(), without) << "no line is left behind where the mouse was";
    // The stored mouse position must itself move outside the plot; if it kept the last place
    // inside, a later repaint could bring the lines back.
    EXPECT_FALSE(e.plotRect.Contains(e.mousePosition.x, e.mousePosition.y));
}

// The default grids count their lines in minor divisions: with none there is no default grid on
// that axis, as if the grid were switched off.
TEST(ZeGraphEditorPaint, NoMinorDivisionsDrawNoDefaultGrid)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{300, 200});
    ZeGraphEditor& e = *w.editor;
    e.flagsB &= static_cast<uint8_t>(~ZeGraphEditor::kB_AxisLines);
    const auto picture = [&] { return w.PaintedPlotRows(scope, e.plotRect.y1, e.plotRect.y2); };
    const uint8_t grids = ZeGraphEditor::kB_VerticalGrid | ZeGraphEditor::kB_HorizontalGrid;
    // Both grids are switched off first to get a reference picture of the plot without them.
    e.flagsB &= static_cast<uint8_t>(~grids);
    const std::vector<uint32_t> plain = picture();
    ASSERT_FALSE(plain.empty());
    e.flagsB |= grids;
    EXPECT_NE(picture(), plain) << "four minor divisions draw both default grids";
    // The grid flags stay on, so the equal picture below comes from the zero counts alone. Zero is
    // the edge case for a grid that spaces its lines by a division count.
    e.minorDivisionsX = 0;
    e.minorDivisionsY = 0;
    EXPECT_EQ(picture(), plain);
}

TEST(ZeGraphEditorView, LinkedEditorsShareTheirView)
{
    StyledScope scope;
    EditorWindow a(scope, ZeSize{300, 200});
    EditorWindow b(scope, ZeSize{300, 200});
    // One call is made, on the first editor, and the test follows a change from there to the
    // second.
    a.editor->LinkViews(b.editor);
    a.editor->SetViewX(0.1, 0.3);
    EXPECT_NEAR(b.editor->GetViewXStart(), 0.1, 1e-12);
    EXPECT_NEAR(b.editor->GetViewXEnd(), 0.3, 1e-12);
}
} // namespace

TEST(ZeGraphEditorGeometry, TheGraphMappingFollowsTheZoomersOnlyWhenTheGraphAsks)
{
    StyledScope scope;
    EditorWindow w(scope, ZeSize{200, 150});
    struct Case
    {
        const char* name;
        uint8_t flags;
        double viewStart, viewEnd; // the zoomer's position and position + size
        double start, width;       // visible start and width in data units
    } cases[] = {
        {"no zoom: the whole range", 0, 0.5, 0.75, 0.0, 100.0},
        {"following the horizontal zoomer", ZeGraph::kFollowZoomX, 0.5, 0.75, 50.0, 25.0},
        {"the vertical flag leaves x alone", ZeGraph::kFollowZoomY, 0.5, 0.75, 0.0, 100.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        w.editor->SetViewX(c.viewStart, c.viewEnd);
        w.editor->SetViewY(0.0, 1.0);
        // Set by hand after the view calls, so that a layout they may cause cannot replace it. The
        // plot is then 100 pixels each way, which gives round scales.
        w.editor->plotRect = ZeRect{10, 20, 110, 120};
        ZeGraphMapping m;
        m.minX = 0;
        m.maxX = 100;
        m.minY = -1;
        m.maxY = 1;
        m.Update(*w.editor, c.flags);
        EXPECT_DOUBLE_EQ(m.xOffset, -c.start);
        EXPECT_DOUBLE_EQ(m.xOrigin, 10);
        // With the zoomer followed, 100 pixels over 25 units give 4 pixels per unit, and
        // PixelX(50) = (50 - 50) * 4 + 10 = 10. Without it the scale is 1.
        EXPECT_DOUBLE_EQ(m.xScale, 100.0 / c.width);
        EXPECT_DOUBLE_EQ(m.xInverseScale, c.width / 100.0);
        EXPECT_DOUBLE_EQ(m.PixelX(c.start), 10) << "the visible start at the left edge";
        // y grows upwards from the bottom edge.
        EXPECT_DOUBLE_EQ(m.yOrigin, 120);
        // The scale is negative because pixels grow downwards: -100 / 2 is -50 pixels per unit, so
        // going from -1 at pixel 120 up to 1 arrives at 20.
        EXPECT_DOUBLE_EQ(m.yScale, (20.0 - 120.0) / 2.0);
        EXPECT_DOUBLE_EQ(m.PixelY(1.0), 20);
        // The reciprocals belong to the full data range, not to the visible part: 1 / 100 holds
        // even when just 25 units are shown.
        EXPECT_DOUBLE_EQ(m.xRangeReciprocal, 0.01);
        EXPECT_DOUBLE_EQ(m.yRangeReciprocal, 0.5);
    }
}

// A transform layer refreshes its mapping from its own range before painting: a layer over 0..100
// in a plot from x 10 to 110 maps one unit to one pixel; the base layer keeps the range 0..1.
TEST(ZeGraphEditorGeometry, ATransformLayerMapsItsOwnRange)
{
    struct PercentLayer : ZeTransformGraph
    {
        // Overriding this is how a layer gives its own range; UpdateTransform picks it up, so the
        // test sets no limits on the mapping itself.
        void GetRange(double& minX, double& maxX, double& minY, double& maxY) override
        {
            minX = 0;
            maxX = 100;
            minY = -1;
            maxY = 1;
        }
    };
    StyledScope scope;
    EditorWindow w(scope, ZeSize{200, 150});
    w.editor->SetViewX(0.5, 0.75);
    w.editor->plotRect = ZeRect{10, 20, 110, 120};
    PercentLayer percent;
    // Clears both follow flags so that the zoomed view set above has no effect yet and the layer
    // shows its whole range.
    percent.flags &= static_cast<uint8_t>(~(ZeGraph::kFollowZoomX | ZeGraph::kFollowZoomY));
    percent.UpdateTransform(*w.editor);
    EXPECT_DOUBLE_EQ(percent.mapping.xScale, 1.0);
    EXPECT_DOUBLE_EQ(percent.mapping.xOffset, 0.0);
    EXPECT_DOUBLE_EQ(percent.mapping.PixelX(50), 60);
    EXPECT_DOUBLE_EQ(percent.mapping.PixelY(1), 20);
    // Following the horizontal zoomer: the visible part starts at 50 and is 25 wide.
    percent.flags |= ZeGraph::kFollowZoomX;
    percent.UpdateTransform(*w.editor);
    EXPECT_DOUBLE_EQ(percent.mapping.PixelX(50), 10);
    EXPECT_DOUBLE_EQ(percent.mapping.PixelX(75), 110);
    ZeTransformGraph unit;
    // Copies the flags without the horizontal follow flag, so the range 0 to 1 spans the plot
    // although the zoomer still stands at 0.5 to 0.75: PixelX(1) = 10 + 100 = 110.
    unit.flags = percent.flags & static_cast<uint8_t>(~ZeGraph::kFollowZoomX);
    unit.UpdateTransform(*w.editor);
    EXPECT_DOUBLE_EQ(unit.mapping.PixelX(1), 110);
    EXPECT_DOUBLE_EQ(unit.mapping.xRangeReciprocal, 1.0);
}
