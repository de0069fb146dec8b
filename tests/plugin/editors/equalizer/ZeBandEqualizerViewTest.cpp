// Tests of the band equalizer's graph view: its axes and graphs, the band graph's hit codes, the
// picks that select bands, dragging a band, the listening handle, the side filters' lines and a
// picture.
#include "plugin/editors/equalizer/ZeBandEqualizerView.h"

#include "graphs/ZeGraphAxis.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/equalizer/ZeBandEqualizer.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::StyledScope;
// SetupChoice gets the number of these names as a literal 5, so adding or removing an entry means
// changing that call too.
const char* const kOrders[] = {"Off", "6", "12", "18", "24"};

// Three bands (100 Hz -6 dB, 1 kHz +9 dB, 6 kHz +4 dB) of a stereo analyzer equalizer at 48 kHz
// with its side-filter parameters, in a view of 480 x 300 on a shown window.
struct ViewRig
{
    // The order of the members matters. The window's initializer calls scope.MakeWindow, so scope
    // has to be built first. Members are destroyed in reverse, so the window goes while the
    // equalizer and the parameters still exist.
    StyledScope scope;
    ZeDoubleParameter highFrequency{ZeDoubleLaw::Plain};
    ZeDoubleParameter lowFrequency{ZeDoubleLaw::Plain};
    ZeChoiceParameter highOrder;
    ZeChoiceParameter lowOrder;
    ZeFilterBandAnalyzer eq;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Bands");
    // A plain pointer that the rig never deletes; the view is made with the window as its parent.
    ZeBandEqualizerView* view = nullptr;

    ViewRig()
    {
        // These parameters hold the decimal logarithm of a frequency, so 0 to 5 spans 1 Hz to 100
        // kHz. The two values set below are about 1.60 and 4.18.
        for (ZeDoubleParameter* p : {&highFrequency, &lowFrequency})
            p->SetRange(0.0, 5.0);
        for (ZeChoiceParameter* p : {&highOrder, &lowOrder})
            p->SetupChoice(nullptr, ZeString("Order"), ZeString(), ZeString(), kOrders, 5, 2);
        // The names follow the filter and not the pitch: highFrequency goes to the high pass and
        // holds the lower value, 40 Hz, while lowFrequency goes to the low pass and holds 15 kHz.
        highFrequency.SetValue(std::log10(40.0));
        lowFrequency.SetValue(std::log10(15000.0));
        eq.bandCount = 3;
        // Band frequencies are logarithms as well: 2.0 is 100 Hz, 3.0 is 1 kHz and the last is
        // about 3.78. Gains are plain decibels.
        const double frequencies[3] = {2.0, 3.0, std::log10(6000.0)};
        const double gains[3] = {-6.0, 9.0, 4.0};
        for (int32_t i = 0; i < 3; ++i)
        {
            eq.bands[static_cast<size_t>(i)].frequency = frequencies[i];
            eq.bands[static_cast<size_t>(i)].gain = gains[i];
        }
        eq.Prepare(48000.0, 2);
        eq.Setup();
        view = new ZeBandEqualizerView(window.get(), eq);
        view->minimalClientSize = ZeSize{480, 300};
        window->SetOverlayControl(view);
        graphstest::ShowHeadless(scope, *window);
        Paint();
    }
    // Invalidates the whole window first, so the frame has something to paint even when nothing
    // has changed since the last one.
    ZeBitmap* Paint()
    {
        window->Invalidate();
        scope.system.Frame(window.get());
        // Done after the frame, so that the graph positions a test asks for next belong to the
        // layout just shown.
        view->bandGraph.UpdateTransform(*view);
        return scope.system.GetBackBuffer(window.get());
    }
    // Graph positions are relative to the view, while posted mouse messages are relative to the
    // window. With the view at (10, 20), the point (5, 5) becomes (15, 25).
    ZePoint InWindow(ZePoint p) const { return ZePoint{p.x + view->windowPosition.x, p.y + view->windowPosition.y}; }
    // Delivers the posted messages first and then runs the event queue, so events that a message
    // handler queues are handled within the same call.
    void Pump()
    {
        scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
    }
    // The modifiers stay set until Pump has delivered the click, then go back to 0 so that the
    // next click is a plain one.
    void Click(ZePoint at, uint32_t down = WM_LBUTTONDOWN, uint8_t modifiers = 0)
    {
        scope.system.modifiers = modifiers;
        scope.system.PostClick(window.get(), InWindow(at), down);
        Pump();
        scope.system.modifiers = 0;
    }
    // The four pointers have to be set before the view is told to attach. The constructor leaves
    // this step out, so a test can also look at the view without side filters.
    void AttachSideFilters()
    {
        eq.highPassFrequency = &highFrequency;
        eq.lowPassFrequency = &lowFrequency;
        eq.highPassOrder = &highOrder;
        eq.lowPassOrder = &lowOrder;
        view->AttachSideFilterParameters();
    }
};
} // namespace

TEST(ZeBandEqualizerView, AxesGraphsAndHelp)
{
    ViewRig rig;
    ZeBandEqualizerView& v = *rig.view;
    EXPECT_EQ(v.id.ToUTF8(), "BandEqualizerGraph");
    EXPECT_DOUBLE_EQ(v.xMinimum, std::log10(20.0));
    EXPECT_DOUBLE_EQ(v.xMaximum, std::log10(20000.0));
    EXPECT_DOUBLE_EQ(v.yMinimum, -24.0);
    EXPECT_DOUBLE_EQ(v.yMaximum, 24.0);
    ASSERT_NE(v.xAxis, nullptr);
    ASSERT_NE(v.firstAxis, nullptr);
    const ZeGraph* order[] = {&v.bandGraph, &v.highPassLine, &v.lowPassLine, &v.handleGraph, &v.cursorGraph};
    ASSERT_EQ(v.graphs.Count(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(v.graphs[i], order[i]) << i;
    EXPECT_FLOAT_EQ(v.highPassLine.opacity, 0.4f);
    EXPECT_FLOAT_EQ(v.lowPassLine.opacity, 0.4f);
    // The cursor overlay's construction values and the band graph's solo pointers.
    EXPECT_EQ(v.cursorGraph.equalizer, &rig.eq);
    EXPECT_EQ(v.cursorGraph.view, &v);
    EXPECT_EQ(v.cursorGraph.size, 20);
    EXPECT_EQ(v.cursorGraph.state, 0);
    EXPECT_TRUE(v.cursorGraph.shown);
    EXPECT_DOUBLE_EQ(v.cursorGraph.alpha, 0.5);
    EXPECT_DOUBLE_EQ(v.cursorGraph.scale, 1.0);
    EXPECT_TRUE(v.cursorGraph.IsVisible());
    EXPECT_EQ(v.bandGraph.soloBand, &rig.eq.soloBand);
    EXPECT_EQ(v.bandGraph.solo, &rig.eq.graphSolo);
    const std::string help = "<control>Right mouse button</control> can be used to change filter type of a band.";
    EXPECT_EQ(v.help.ToUTF8(), help);
    ZeXMLElement element(ZeString("help"));
    v.bandGraph.GetHelp(element);
    ASSERT_NE(element.GetFirstSubItem(), nullptr);
    EXPECT_EQ(element.GetFirstSubItem()->GetValue().ToString().ToUTF8(), help);
}

TEST(ZeBandEqualizerView, HitCodesOfPointsHandlesAndDrags)
{
    ViewRig rig;
    ZeBandEqualizerBandGraph& g = rig.view->bandGraph;
    // A plain click selects band 1 in the graph: its handles appear.
    rig.Click(g.PointOf(1));
    EXPECT_EQ(g.selected, 1);
    // A spot 40 pixels right of and 60 below the first band's point, chosen to lie on no point or
    // handle.
    const ZePoint empty{g.PointOf(0).x + 40, g.PointOf(0).y + 60};
    struct Case
    {
        const char* where;
        ZePoint at;
        int32_t code;
    };
    // The point case uses band 2, which is not selected; the two handles are those of band 1,
    // which the click above selected.
    for (const Case& c : {Case{"point", g.PointOf(2), 9}, Case{"width handle", g.WidthHandleOf(1), 12},
                          Case{"gain handle", g.GainHandleOf(1), 11}, Case{"nothing", empty, -1}})
        EXPECT_EQ(g.GetCursor(*rig.view, c.at), c.code) << c.where;
    // While a drag is on, 13 wherever the pointer is.
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONDOWN, rig.InWindow(g.GainHandleOf(1)), 1);
    rig.Pump();
    EXPECT_EQ(g.gainBand, 1);
    // Asked at the spot that gave -1 before: a running drag overrides whatever lies under the
    // pointer.
    EXPECT_EQ(g.GetCursor(*rig.view, empty), 13);
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONUP, rig.InWindow(g.GainHandleOf(1)));
    rig.Pump();
    EXPECT_EQ(g.GetCursor(*rig.view, empty), -1);
}

// Two selections are kept apart here: the graph's own (g.selected) and the equalizer's
// (eq.selectedBand, -1 for none). Each step checks which gesture reaches the second one.
TEST(ZeBandEqualizerView, RightClicksCtrlPressesAndTheSelectionFlagSelectBands)
{
    ViewRig rig;
    ZeBandEqualizerBandGraph& g = rig.view->bandGraph;
    EXPECT_EQ(rig.eq.selectedBand, -1);
    // A plain left click selects in the graph only.
    rig.Click(g.PointOf(2));
    EXPECT_EQ(g.selected, 2);
    EXPECT_EQ(rig.eq.selectedBand, -1);
    // A right click on a point selects the band.
    rig.Click(g.PointOf(1), WM_RBUTTONDOWN);
    EXPECT_EQ(rig.eq.selectedBand, 1);
    // A Ctrl press on a point.
    rig.Click(g.PointOf(0), WM_LBUTTONDOWN, kModifierControl);
    EXPECT_EQ(g.selected, 0);
    EXPECT_EQ(rig.eq.selectedBand, 0);
    // With the selection flag a plain click that selects a band in the graph selects it.
    rig.eq.selectionFlag = true;
    rig.Click(g.PointOf(2));
    EXPECT_EQ(rig.eq.selectedBand, 2);
    // A right click beside the points selects nothing.
    rig.Click(ZePoint{g.PointOf(0).x + 40, g.PointOf(0).y + 60}, WM_RBUTTONDOWN);
    // The earlier selection stays; a miss does not reset it to -1.
    EXPECT_EQ(rig.eq.selectedBand, 2);
}

TEST(ZeBandEqualizerView, DraggingAPointRedesignsTheFiltersAndRepaints)
{
    ViewRig rig;
    ZeBandEqualizerBandGraph& g = rig.view->bandGraph;
    rig.eq.active = true;
    // Cleared beforehand, so that finding it set afterwards shows the drag did it.
    rig.eq.redrawNeeded = false;
    const double b0 = rig.eq.filters[1].section.b0;
    const ZePoint from = g.PointOf(1);
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONDOWN, rig.InWindow(from), 1);
    rig.scope.system.PostMouse(rig.window.get(), WM_MOUSEMOVE, rig.InWindow(ZePoint{from.x + 50, from.y + 30}), 1);
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONUP, rig.InWindow(ZePoint{from.x + 50, from.y + 30}));
    rig.Pump();
    // Pixel y grows downwards, so moving 50 right and 30 down raises the frequency above 3.0 (1
    // kHz) and lowers the gain below 9 dB.
    EXPECT_GT(rig.eq.bands[1].frequency, 3.0);
    EXPECT_LT(rig.eq.bands[1].gain, 9.0);
    EXPECT_NE(rig.eq.filters[1].section.b0, b0) << "the band's filter follows";
    EXPECT_TRUE(rig.eq.redrawNeeded);
    // A double click on a point switches the band off, and the filters leave it out.
    const int32_t before = rig.eq.filtersInUse;
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONDBLCLK, rig.InWindow(g.PointOf(0)), 1);
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONUP, rig.InWindow(g.PointOf(0)));
    rig.Pump();
    EXPECT_FALSE(rig.eq.bands[0].on);
    EXPECT_EQ(rig.eq.filtersInUse, before - 1);
    // The change event repaints the view.
    rig.Paint();
    // Counted after a fresh paint. The frame below runs without Invalidate, so a higher count has
    // to come from the change event, which the queue must deliver before that frame.
    const int32_t paints = rig.scope.system.GetPaintCount(rig.window.get());
    rig.eq.UpdateSideFilters();
    ZeGlobalEventQueue().Run();
    rig.scope.system.Frame(rig.window.get());
    EXPECT_GT(rig.scope.system.GetPaintCount(rig.window.get()), paints);
}

TEST(ZeBandEqualizerView, TheListeningHandleFollowsAPressInThePlotOfALiveEqualizer)
{
    ViewRig rig;
    ZeBandEqualizerView& v = *rig.view;
    ZeBandEqualizerBandGraph& g = v.bandGraph;
    const ZePoint spot{g.PointOf(0).x + 60, g.PointOf(0).y + 70};
    // Not live: a press beside the points does nothing.
    rig.Click(spot);
    EXPECT_FALSE(rig.eq.singleFilterMode);
    double finished = 0.0;
    // The handler writes to a local by reference and is registered under the view's address, which
    // is the key the last line uses to remove it. The local goes before the rig does, so the
    // handler must not outlive the test body.
    rig.eq.handleDragFinished.AddHandler(&v, [&finished](double& at) { finished = at; });
    rig.eq.active = true;
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONDOWN, rig.InWindow(spot), 1);
    rig.Pump();
    EXPECT_TRUE(rig.eq.singleFilterMode);
    EXPECT_TRUE(rig.eq.IsHandleDragActive());
    // singleFilterFrequency is in Hz while the graph's axis is logarithmic, hence the log10. The
    // finished event further down passes the logarithm itself and is compared directly.
    EXPECT_NEAR(std::log10(rig.eq.singleFilterFrequency), g.mapping.DataX(spot.x), 1e-9);
    EXPECT_EQ(rig.eq.filtersInUse, 1) << "the listening filter alone";
    rig.Paint();
    const ZePoint moved{spot.x + 80, spot.y};
    rig.scope.system.PostMouse(rig.window.get(), WM_MOUSEMOVE, rig.InWindow(moved), 1);
    rig.Pump();
    EXPECT_NEAR(std::log10(rig.eq.singleFilterFrequency), g.mapping.DataX(moved.x), 1e-9);
    ZeBitmap* shot = rig.Paint();
    ASSERT_NE(shot, nullptr);
    // The picture is written for looking at; no check compares it.
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("band-equalizer-listening.png")));
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONUP, rig.InWindow(moved));
    rig.Pump();
    EXPECT_FALSE(rig.eq.singleFilterMode);
    EXPECT_FALSE(rig.eq.IsHandleDragActive());
    EXPECT_NEAR(finished, g.mapping.DataX(moved.x), 1e-9);
    // After the release the three bands' filters are back in place of the single listening filter.
    EXPECT_EQ(rig.eq.filtersInUse, 3);
    // A press that carries the forcing flag acts on an equalizer that is not live; outside the plot
    // nothing happens.
    rig.eq.active = false;
    ZeControlMessage forced =
        controlstest::Message(ZeControlMessage::LeftDown, spot.x, spot.y, ZeEqualizerHandleGraph::kForcedPress);
    // This message goes straight to the graph and not through the window, so it takes view
    // coordinates without InWindow. The answer is 1 for a press that was taken and 0 for one that
    // was not.
    EXPECT_EQ(v.handleGraph.OnMessage(v, forced), 1);
    ZeControlMessage outside = controlstest::Message(ZeControlMessage::LeftDown, v.plotRect.x2 + 5, spot.y,
                                                     ZeEqualizerHandleGraph::kForcedPress);
    // Ends the drag that the forced press began, so the press outside the plot is judged with no
    // drag running.
    rig.eq.EndHandleDrag(0.0);
    EXPECT_EQ(v.handleGraph.OnMessage(v, outside), 0);
    rig.eq.handleDragFinished.RemoveHandlersOf(&v);
}

TEST(ZeBandEqualizerView, TheSideFilterLinesSetTheirParameters)
{
    ViewRig rig;
    ZeBandEqualizerView& v = *rig.view;
    EXPECT_EQ(v.highPassLine.parameter, nullptr) << "attached later by the owner";
    EXPECT_FALSE(rig.eq.highPassActive);
    rig.AttachSideFilters();
    EXPECT_EQ(v.highPassLine.parameter, &rig.highFrequency);
    // Attaching also takes over the parameter's current value, 40 Hz.
    EXPECT_DOUBLE_EQ(v.highPassLine.shown, std::log10(40.0));
    // The line's change sets its parameter and the side filters.
    v.highPassLine.shown = std::log10(200.0);
    // Plays the part of a drag on the line: the value is written by hand and the event raised
    // directly. The handlers run at once, so no Pump is needed before the checks.
    v.highPassLine.ChangedEvent.ExecuteImmediately(static_cast<ZeValueGraph*>(&v.highPassLine));
    EXPECT_DOUBLE_EQ(rig.highFrequency.GetValue(), std::log10(200.0));
    EXPECT_TRUE(rig.eq.highPassActive);
    ZeBitmap* shot = rig.Paint();
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("band-equalizer-view.png")));
}
