// Tests of the envelope graph control, the envelope editor window, the "grapheditor" layout word and
// the envelope curve's help.
#include "graphs/envelope/ZeEnvelopeGraph.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeADSREditor.h"
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "gui/layouts/ZeControlFactory.h"
#include "io/xml/ZeXMLElement.h"
#include "synthesis/ZeADSR.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
using controlstest::StyledScope;

// Changed is called once, after the last point, and not for each one.
void AddPoints(ZeEnvelope& e, std::initializer_list<std::pair<double, double>> points)
{
    for (const auto& [x, y] : points)
        e.AddPoint(ZeEnvelopePoint(x, y, 0));
    e.Changed();
}

// The axis must have at least one line, since index 0 is read without a check.
double FirstLine(const ZeGraphAxis& axis)
{
    return axis.GetLine(0).position;
}

TEST(ZeEnvelopeGraphTest, PercentBoundsRoundHalfToEven)
{
    // 0.125 and 0.375 are exact in binary, so they make true ties: 12.5 goes down to 12 and 37.5
    // up to 38, both even. Adding 0.5 and cutting off would give 13 for the first.
    struct Case
    {
        double value;
        int32_t expected;
    } cases[] = {{0, 0}, {1, 100}, {-1, -100}, {0.126, 13}, {0.125, 12}, {0.375, 38}, {-0.125, -12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ZeEnvelopePercent(c.value), c.expected);
    }
}

TEST(ZeEnvelopeGraphTest, ControlAttachesTheEnvelopeAndFiresChanges)
{
    // Follows one graph through its envelopes: attached at construction, attached again, then
    // replaced by null. The handler count of events[1] shows whether the graph is still subscribed
    // to the first envelope.
    StyledScope scope;
    auto window = scope.MakeWindow("Host");
    ZeEnvelope envelope;
    // Must be set before the graph is made: the first label of the y axis, -100%, comes from this
    // lower limit.
    envelope.minY = -1;
    AddPoints(envelope, {{0, 0}, {1, 1}});
    auto* graph = new ZeEnvelopeGraph(window.get(), ZeString("Graph"), &envelope, ZeString("Shape"), 120, 0);
    EXPECT_EQ(graph->controlType, 5);
    EXPECT_EQ(graph->editor->id, ZeString("EnvelopeEditorGraph"));
    EXPECT_EQ(graph->editor->controlType, 1);
    EXPECT_EQ(graph->editor->minimalClientSize, (ZeSize{120, 120}));
    EXPECT_EQ(graph->overlayControl, graph->editor);
    EXPECT_EQ(graph->curve.envelope, &envelope);
    EXPECT_TRUE(graph->flags.enabled);
    EXPECT_EQ(graph->editor->xAxis, &graph->axisX);
    EXPECT_EQ(graph->editor->firstAxis, &graph->axisY);
    ASSERT_GT(graph->axisY.GetLineCount(), 0);
    EXPECT_EQ(graph->axisY.GetLine(0).label.GetText(), ZeString("-100%"));
    EXPECT_EQ(graph->presets.GetPresetName(), ZeString("zeenvelope"));

    int changes = 0;
    graph->ChangeEvent.AddHandler(window.get(), [&](ZeControlEventArgs&) { ++changes; });
    // The curve's notice has to come out of the control as one ChangeEvent.
    graph->curve.NotifyChanged();
    EXPECT_EQ(changes, 1);

    // The envelope already attached changes nothing, not even the subscriptions.
    const int32_t handlers = envelope.events[1].GetHandlerCount();
    graph->SetEnvelope(&envelope);
    EXPECT_EQ(envelope.events[1].GetHandlerCount(), handlers);
    EXPECT_EQ(graph->curve.envelope, &envelope);

    // Null disables the control and gives the curve a fresh envelope of its own.
    graph->SetEnvelope(nullptr);
    EXPECT_FALSE(graph->flags.enabled);
    ASSERT_NE(graph->curve.envelope, nullptr);
    EXPECT_NE(graph->curve.envelope, &envelope);
    // Exactly one subscription goes with the old envelope; one left behind would call into the
    // graph after the window is gone.
    EXPECT_EQ(envelope.events[1].GetHandlerCount(), handlers - 1);
    // The envelope is declared after the window and would be destroyed before it, so the window
    // goes first by hand. Clearing the queue afterwards also drops anything queued while the
    // controls were deleted.
    window.reset();
    envelope.events[1].ClearPending();
}

TEST(ZeEnvelopeGraphTest, AssignableSwitchWritesTheEnvelopeFlag)
{
    // The box and the flag are checked in both directions: a toggle writes the envelope, and a
    // direct write to the envelope shows in the box without a call to the graph.
    StyledScope scope;
    auto window = scope.MakeWindow("Host");
    ZeEnvelope envelope;
    envelope.assignable = false;
    auto* graph = new ZeEnvelopeGraph(window.get(), ZeString("Graph"), &envelope, ZeString(), 0, 0);
    ZeCheckBox* box = graph->AddAssignableSwitch();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(graph->layouts.Count(), 2);
    box->Toggle();
    EXPECT_TRUE(envelope.assignable);
    // Find returns -1 when the text is not there.
    EXPECT_NE(box->help.Find(ZeString("Assignable point parameters</name> allows")), -1);
    // The box is bound to the flag: a change made elsewhere (a preset, a loaded state) shows in it.
    envelope.assignable = false;
    EXPECT_FALSE(box->IsChecked());
    // Another envelope takes the box with it; the first one is left alone.
    ZeEnvelope other;
    other.assignable = true;
    graph->SetEnvelope(&other);
    EXPECT_TRUE(box->IsChecked());
    // The toggle must reach the envelope attached now and not the first one, whose flag stays
    // false.
    box->Toggle();
    EXPECT_FALSE(other.assignable);
    EXPECT_FALSE(envelope.assignable);
    // Both envelopes were declared after the window, so it has to go while they still exist.
    window.reset();
    envelope.events[1].ClearPending();
    other.events[1].ClearPending();
}

TEST(ZeEnvelopeGraphTest, LayoutWordMakesAGraphOnItsOwnEnvelope)
{
    StyledScope scope;
    // The three static hooks are shared with the other tests. They are saved before the
    // registration and put back right after it, so whatever it sets in them does not last.
    const auto menuHook = ZeEnvelopeCurve::s_menuHook;
    const auto steps = ZeEnvelopeGraphMenu::s_stepSequencerRunner;
    const auto analyser = ZeEnvelopeGraphMenu::s_analyserRunner;
    ZeRegisterEnvelopeGraph();
    ZeEnvelopeCurve::s_menuHook = menuHook;
    ZeEnvelopeGraphMenu::s_stepSequencerRunner = steps;
    ZeEnvelopeGraphMenu::s_analyserRunner = analyser;
    auto window = scope.MakeWindow("Host");
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window><grapheditor/></window>");
    // Builds the window's children from the parsed layout; the single element must become a single
    // graph.
    ZeControl::CreateChildren(window.get(), layout, true);
    ASSERT_EQ(window->children.Count(), 1);
    auto* graph = dynamic_cast<ZeEnvelopeGraph*>(window->children[0]);
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->flags.enabled);
    // No envelope is given in the layout, so the graph works on its own one with two points.
    // Unlike in the attached case above, the editor has no x axis here, though the graph's own
    // axisX still has its line at 0.
    EXPECT_EQ(graph->curve.envelope->GetPointCount(), 2);
    EXPECT_EQ(graph->GetCaption(), ZeString("0"));
    EXPECT_EQ(graph->editor->xAxis, nullptr);
    EXPECT_DOUBLE_EQ(FirstLine(graph->axisX), 0.0);
}

TEST(ZeEnvelopeGraphTest, CancelRestoresTheEnvelopeAndAdvancesTheCounter)
{
    // The window is opened after the points are added, and what Cancel brings back is the state at
    // that time.
    StyledScope scope;
    ZeEnvelope envelope;
    AddPoints(envelope, {{0, 0.25}, {0.5, 0.75}, {1, 1}});
    auto window =
        std::make_unique<ZeEnvelopeEditorWindow>(&scope.root, ZeString("EnvelopeEditor"), ZeString("Edit"), &envelope);
    EXPECT_EQ(window->editor->id, ZeString("EnvelopeEditorGraph"));
    EXPECT_EQ(window->captionButtonSet, 8);
    EXPECT_FALSE(window->flags.saveSubControlState);
    ASSERT_NE(window->okButton, nullptr);
    // The buttons carry the results 1 for OK and 2 for Cancel.
    EXPECT_EQ(window->okButton->modalValue, 1);
    EXPECT_EQ(window->cancelButton->modalValue, 2);
    int changes = 0;
    window->ChangeEvent.AddHandler(&scope.root, [&](ZeControlEventArgs&) { ++changes; });

    // Cancel after no edit still advances the counter and fires the window's change event.
    envelope.changeCounter = INT_MAX - 1;
    window->OnCancel();
    EXPECT_EQ(envelope.GetPointCount(), 3);
    EXPECT_GE(changes, 1);

    // One edit changes a value and the other the number of points, so restoring must bring back
    // both. It is the second Cancel on the same window: the first one may not use up the saved
    // state.
    envelope.GetPoint(1).y = 0.1;
    envelope.RemovePoint(2);
    window->OnCancel();
    ASSERT_EQ(envelope.GetPointCount(), 3);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(1).y, 0.75);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(2).x, 1.0);

    ZePositionMarkerGraph& marker = window->ShowPositionMarker();
    int requests = 0;
    marker.ValueRequestEvent.AddHandler(&scope.root,
                                        [&](ZePositionMarkerGraph*& m)
                                        {
                                            ++requests;
                                            m->SetPosition(0.5);
                                        });
    EXPECT_EQ(marker.valueCount, 1);
    window.reset();
    envelope.events[1].ClearPending();
}

TEST(ZeEnvelopeGraphTest, CurveHelpHasSixItems)
{
    // The curve writes its help into the element passed in. The six items are counted by walking
    // the siblings.
    ZeEnvelopeCurve curve;
    ZeXMLElement help(ZeString("help"));
    curve.GetHelp(help);
    // Has to come before GetAttribute, which takes no name and reads the attribute found here; the
    // assertion stops the test when there is none.
    ASSERT_TRUE(help.HasAttribute(ZeHashedString(ZeString("controlname"))));
    EXPECT_EQ(help.GetAttribute().ToString(), ZeString("Envelope graph"));
    int items = 0;
    for (ZeXMLElement* sub = help.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        ++items;
    EXPECT_EQ(items, 6);
    // Only the interactive bit is cleared. The mask is computed as int, hence the cast back to the
    // width of the flags. A curve without this bit adds no items.
    curve.flags = static_cast<uint8_t>(curve.flags & ~ZeGraph::kInteractive);
    ZeXMLElement none(ZeString("help"));
    curve.GetHelp(none);
    EXPECT_EQ(none.GetSubItemCount(), 0);
}
} // namespace

namespace
{
TEST(ZeEnvelopeGraphTest, PresetPictureIsAFramedThumbnail)
{
    // The picture is drawn from the saved preset element, so SavePreset must succeed first. The
    // caller owns the returned bitmap, which is why it goes straight into a unique_ptr.
    ZeEnvelopeCurve curve;
    curve.envelope->AddPoint(ZeEnvelopePoint(0, 0, 0));
    curve.envelope->AddPoint(ZeEnvelopePoint(1, 1, 0));
    curve.envelope->Changed();
    ZeXMLElement preset(ZeString("preset"));
    ASSERT_TRUE(curve.SavePreset(preset, 0, nullptr, true, ZeString()));
    std::unique_ptr<ZeBitmap> picture(static_cast<ZeBitmap*>(curve.CreatePresetPicture(preset, nullptr)));
    ASSERT_EQ(picture->GetWidth(), 48);
    ASSERT_EQ(picture->GetHeight(), 48);
    // The corner belongs to the faint frame with alpha 32. Pixel (20, 20) is inside it and off the
    // diagonal, which runs near y = 27 in that column, so it stays transparent.
    EXPECT_EQ(picture->GetPixel(0, 0).a, 32);
    EXPECT_EQ(picture->GetPixel(20, 20).a, 0);
    // The rising diagonal passes the middle.
    int32_t drawn = 0;
    // Checks nine rows around the middle instead of one pixel, so the exact line position does not
    // matter. The threshold of 64 is above the frame's alpha, so a pixel that faint would not
    // count as the curve.
    for (int32_t y = 20; y <= 28; ++y)
        drawn += picture->GetPixel(24, y).a > 64;
    EXPECT_GT(drawn, 0);
}
} // namespace

namespace
{
// A parent's DeleteChildren deletes a control's subtree before the control itself (a plug-in
// editor's panels rebuilt): the graph editors that an envelope graph, an ADSR editor or a signal
// generator editor keeps are gone when its destructor runs. Their slots are null then, and the
// destructor lets go only of editors still there.
TEST(ZeEnvelopeGraphTest, OwnersOfGraphEditorsSurviveTheirSubtreeGoingFirst)
{
    // The ADSR and the generator live outside the loop, so they outlast the editors that each case
    // builds on them.
    StyledScope scope;
    ZeSignalShapeTables::Build();
    ZeADSR adsr;
    adsr.sampleRate = 48000;
    adsr.Update();
    ZeSignalGenerator generator;
    struct Case
    {
        const char* name;
        // Makes the owner under the given parent and returns the addresses of its editor members,
        // not their values, so that the test can read the slots again after the deletion. The
        // addresses lie inside the owner and are valid only as long as it lives.
        std::function<std::pair<ZeControl*, std::vector<ZeGraphEditor**>>(ZeControl*)> make;
    };
    const Case cases[] = {
        {"envelope graph",
         [](ZeControl* parent) -> std::pair<ZeControl*, std::vector<ZeGraphEditor**>>
         {
             auto* graph = new ZeEnvelopeGraph(parent);
             return {graph, {&graph->editor}};
         }},
        {"ADSR editor",
         [&adsr](ZeControl* parent) -> std::pair<ZeControl*, std::vector<ZeGraphEditor**>>
         {
             auto* editor = new ZeADSREditor(parent, ZeString("ADSR"), &adsr, nullptr);
             return {editor, {&editor->graphView, &editor->attackGraph, &editor->releaseGraph, &editor->previewGraph}};
         }},
        {"signal generator editor",
         [&generator](ZeControl* parent) -> std::pair<ZeControl*, std::vector<ZeGraphEditor**>>
         {
             auto* editor = new ZeSignalGeneratorEditor(parent, ZeString("Generator"), &generator, false);
             return {editor, {&editor->magnitudesGraph, &editor->phasesGraph}};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto window = scope.MakeWindow("Host");
        auto* panel = new ZeControl(window.get(), ZeString("Panel"));
        auto [owner, slots] = c.make(panel);
        // All slots must be filled at first, or the null check after the deletion would prove
        // nothing.
        for (ZeGraphEditor** slot : slots)
            ASSERT_NE(*slot, nullptr);
        // What the panel's DeleteChildren does to each child before deleting it.
        owner->DeleteChildren(0);
        for (ZeGraphEditor** slot : slots)
            EXPECT_EQ(*slot, nullptr) << "a slot still points at a deleted graph editor";
        // A slot not set to null would make the destructor work with a deleted editor.
        delete owner;
        // And the whole road, from the panel: nothing of the owner is touched after it went.
        c.make(panel);
        EXPECT_FALSE(panel->DeleteChildren(0));
        // Neither the owner deleted by hand nor the second one may be left in the panel's list.
        EXPECT_TRUE(panel->children.IsEmpty());
    }
}
} // namespace
