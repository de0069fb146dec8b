// Tests of the equalizer editor's graphs and its band panel: how the editor attaches its graphs,
// the overlays that follow the two display switches, picking a band with a click to open and
// close its panel, the panel's preset saving and documentation, and the colour alpha scaling.
#include "controls/ZeButton.h"
#include "controls/menus/ZeMenu.h"
#include "controls/values/ZeSelector.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "drawing/ZeDrawer.h"
#include "dsp/dynamics/ZeSideChainFilter.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/editors/equalizer/ZeEqBandSettingsWindow.h"
#include "plugin/editors/equalizer/ZeEqualizerEditor.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::StyledScope;

// Which editor the rig makes: the equalizer's own, or a side chain's.
enum class RigEditor
{
    Plain,
    SideChain
};

// Four enabled bands at 48 kHz with their parameters, in an editor of 480 x 300 on a shown window.
struct PanelRig
{
    StyledScope scope;
    ZeAudioPluginBase plugin;
    ZeSideChainFilter sideChain;
    ZeEqualizer eq;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Eq");
    ZeEqualizerEditor* editor = nullptr;

    explicit PanelRig(bool channels = false, RigEditor kind = RigEditor::Plain)
    {
        eq.SetWantedBandCount(4);
        eq.SetBandCount(true);
        eq.CreateBandParameters(&plugin, ZeString());
        eq.SetSampleRate(48000.0);
        eq.offersChannelSelection = channels;
        const double frequencies[4] = {2.0, 2.7, 3.3, 3.9};
        const double gains[4] = {-6.0, 8.0, -4.0, 5.0};
        for (int32_t i = 0; i < 4; ++i)
        {
            ZeEqualizerBand& band = eq.GetBand(i);
            band.enabled = true;
            band.type = 0;
            band.frequency = frequencies[i];
            band.gain = gains[i];
        }
        eq.UpdateFilters(false);
        if (kind == RigEditor::SideChain)
        {
            sideChain.Initialize(nullptr);
            sideChain.SetSampleRate(48000.0);
            editor = ZeEqualizerEditor::CreateSideChainEditor(eq, window.get(), sideChain, nullptr);
        }
        else
            editor = ZeEqualizerEditor::CreateEditor(eq, window.get());
        editor->minimalClientSize = ZeSize{480, 300};
        window->SetOverlayControl(editor);
        graphstest::ShowHeadless(scope, *window);
        Paint();
    }
    ZeBitmap* Paint()
    {
        window->Invalidate();
        scope.system.Frame(window.get());
        editor->handles.UpdateTransform(*editor);
        return scope.system.GetBackBuffer(window.get());
    }
    // Where band i's handle is, in the window's coordinates.
    ZePoint HandleInWindow(int32_t i) const
    {
        const ZePoint c = editor->handles.HandleCentre(i);
        return ZePoint{c.x + editor->windowPosition.x, c.y + editor->windowPosition.y};
    }
    void Pump()
    {
        scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
    }
    // A left click on band i's handle, through the window's messages.
    void ClickBand(int32_t i)
    {
        scope.system.PostClick(window.get(), HandleInWindow(i));
        Pump();
    }
    int32_t PanelBand() const
    {
        const ZeEqBandSettingsWindow* panel = editor->GetBandSettingsWindow();
        return panel != nullptr ? panel->bandIndex : -1;
    }
};
} // namespace

TEST(ZeEqBandPanel, AttachingAddsTheOverlaysTheSumTheBandsAndTheAreasWithTheirViews)
{
    // The framework's texts are there while it is live.
    struct Live
    {
        Live() { ZeFrameworkGlobals::Get().SetUp(); }
        ~Live() { ZeFrameworkGlobals::Get().TearDown(); }
    } live;
    PanelRig rig;
    ZeEqualizerEditor& ed = *rig.editor;
    EXPECT_TRUE(ed.IsAttached());
    // Messages reach the readout, the handles and the selected band's curve first; the overlays,
    // the sum curve and the areas follow in this order.
    const ZeGraph* expected[] = {&ed.readout,     &ed.handles,    &ed.bandCurve, &ed.curve,
                                 &ed.secondCurve, &ed.bandCurves, &ed.sumCurve,  &ed.areaGraph};
    ASSERT_EQ(ed.graphs.Count(), 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(ed.graphs[i], expected[i]) << i;
    EXPECT_EQ(ed.overlays[0], &ed.curve);
    EXPECT_EQ(ed.overlays[1], &ed.secondCurve);
    EXPECT_EQ(ed.overlays[2], &ed.bandCurves);
    // The first and third overlays, the sum and the areas are drawn on top; the second is not.
    for (const ZeGraph* graph : {static_cast<const ZeGraph*>(&ed.curve), static_cast<const ZeGraph*>(&ed.bandCurves),
                                 static_cast<const ZeGraph*>(&ed.sumCurve), static_cast<const ZeGraph*>(&ed.areaGraph)})
        EXPECT_NE(graph->flags & ZeGraph::kOnTop, 0) << graph->name.ToUTF8();
    EXPECT_EQ(ed.secondCurve.flags & ZeGraph::kOnTop, 0);
    // One view per band: its palette colour at full saturation through the byte HSV form (which
    // shifts a saturated colour by a level or two: 60,0,120 becomes 57,0,120), shown on top, line
    // and fill 0.4.
    const ZeColor viewColors[] = {ZeColor::FromRGBA(57, 0, 120, 255), ZeColor::FromRGBA(0, 15, 60, 255),
                                  ZeColor::FromRGBA(0, 120, 118, 255), ZeColor::FromRGBA(0, 60, 13, 255)};
    ASSERT_EQ(ed.bandViews.size(), 4u);
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const ZeEqualizerEditor::BandView& view = ed.bandViews[static_cast<size_t>(i)];
        const ZeColor& want = viewColors[i];
        EXPECT_EQ(view.color.r, want.r);
        EXPECT_EQ(view.color.g, want.g);
        EXPECT_EQ(view.color.b, want.b);
        EXPECT_EQ(view.color.a, want.a);
        EXPECT_EQ(view.flags, ZeGraph::kOnTop | ZeGraph::kVisible);
        EXPECT_FLOAT_EQ(view.lineOpacity, 0.4f);
        EXPECT_FLOAT_EQ(view.fillOpacity, 0.4f);
    }
    // Ranges, value texts and the framework's help text.
    EXPECT_DOUBLE_EQ(ed.xMinimum, 1.3010299956639813);
    EXPECT_DOUBLE_EQ(ed.xMaximum, 4.301029995663981);
    EXPECT_DOUBLE_EQ(ed.yMinimum, -24.0);
    EXPECT_DOUBLE_EQ(ed.yMaximum, 24.0);
    EXPECT_EQ(ed.GetXValueText(3.0).ToUTF8(), ZeEqualizer::FrequencyText(3.0).ToUTF8());
    const ZeString help = ZeFrameworkGlobals::Get().GetText(ZeString("E_EqGraph"));
    EXPECT_FALSE(help.IsEmpty());
    EXPECT_EQ(ed.help, help);
}

TEST(ZeEqBandPanel, TheOverlaysFollowTheSecondOverlaysOptionAndTheOverlaySwitch)
{
    PanelRig rig;
    ZeEqualizerEditor& ed = *rig.editor;
    struct Case
    {
        uint8_t option, overlay;
        bool bandsShown, sumShown;
        int32_t bandsMode;
    };
    const Case cases[] = {{0, 0, false, false, ZeEqCurveGraph::kDrawLine},
                          {0, 1, true, false, ZeEqCurveGraph::kDrawLine},
                          {1, 0, false, false, ZeEqCurveGraph::kDrawBoth},
                          {1, 1, true, true, ZeEqCurveGraph::kDrawBoth}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "option " << int(c.option) << ", switch " << int(c.overlay));
        ed.secondCurve.option = c.option;
        rig.eq.overlaySwitch = c.overlay;
        ed.bandCurves.secondaryOption = true;
        ed.sumCurve.secondaryOption = true;
        ed.UpdateOverlays();
        EXPECT_EQ(ed.bandCurves.IsVisible(), c.bandsShown);
        EXPECT_EQ(ed.sumCurve.IsVisible(), c.sumShown);
        EXPECT_EQ(ed.bandCurves.drawMode, c.bandsMode);
        EXPECT_FALSE(ed.bandCurves.secondaryOption);
        if (c.option != 0)
        {
            EXPECT_EQ(ed.bandCurves.customColor, ZeColor::FromRGBA(160, 0, 80, 255));
            EXPECT_EQ(ed.sumCurve.customColor, ZeColor::FromRGBA(0, 160, 80, 255));
            EXPECT_EQ(ed.sumCurve.drawMode, ZeEqCurveGraph::kDrawFill);
            EXPECT_FALSE(ed.sumCurve.secondaryOption);
        }
    }
}

TEST(ZeEqBandPanel, TheBandMenuSwitchesTheBandCurvesAndTheTwoChannelDisplayShowsTheSum)
{
    // An equalizer whose bands may process one channel shows its channels apart.
    PanelRig rig(true);
    ZeEqualizerEditor& ed = *rig.editor;
    EXPECT_EQ(ed.secondCurve.option, 1);
    EXPECT_FALSE(ed.bandCurves.IsVisible());
    EXPECT_FALSE(ed.sumCurve.IsVisible());
    rig.eq.GetBand(1).secondChannel = 0;
    rig.eq.UpdateFilters(false);
    // "Show band curves" in the band menu is the overlay switch.
    ZeMenu menu(&ed, ZeString("Probe"));
    ed.BuildBandMenu(menu, 0);
    bool found = false;
    for (int32_t i = 0; i < menu.GetCount(); ++i)
        if (menu.GetMenuItem(i)->GetValue() == ZeEqualizerEditor::kShowBandCurves)
            found = menu.GetMenuItem(i)->GetCheck() == 0;
    EXPECT_TRUE(found);
    ed.RunBandCommand(0, ZeEqualizerEditor::kShowBandCurves);
    EXPECT_EQ(rig.eq.overlaySwitch, 1);
    EXPECT_TRUE(ed.bandCurves.IsVisible());
    EXPECT_TRUE(ed.sumCurve.IsVisible());
    EXPECT_EQ(ed.sumCurve.drawMode, ZeEqCurveGraph::kDrawFill);
    // The sum is the mean of the channels: band 1 is heard on the first channel only.
    ASSERT_TRUE(ed.sumCurve.CollectSections());
    ASSERT_TRUE(ed.curve.CollectSections());
    ASSERT_TRUE(ed.secondCurve.CollectSections());
    const double x = 2.7;
    EXPECT_NEAR(ed.sumCurve.GetResponse(x), 0.5 * (ed.curve.GetResponse(x) + ed.secondCurve.GetResponse(x)), 1e-9);
    EXPECT_GT(ed.curve.GetResponse(x) - ed.secondCurve.GetResponse(x), 6.0);
    ZeBitmap* shot = rig.Paint();
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("equalizer-overlays.png")));
    // Under the sum's green fill at band 1 the picture holds green; at 20 kHz the curves meet 0 dB.
    const ZePoint c = ed.handles.HandleCentre(1);
    const int32_t zero = static_cast<int32_t>(std::lround(ed.handles.mapping.PixelY(0.0)));
    const ZeColor under = shot->GetPixel(c.x + ed.windowPosition.x, (c.y + zero) / 2 + ed.windowPosition.y + 6);
    EXPECT_GT(under.g, under.b);
    ed.RunBandCommand(0, ZeEqualizerEditor::kShowBandCurves);
    EXPECT_EQ(rig.eq.overlaySwitch, 0);
    EXPECT_FALSE(ed.bandCurves.IsVisible());
    EXPECT_FALSE(ed.sumCurve.IsVisible());
}

TEST(ZeEqBandPanel, AClickOnABandOpensItsPanelAndASecondClickClosesIt)
{
    PanelRig rig;
    ZeEqualizerEditor& ed = *rig.editor;
    rig.ClickBand(1);
    EXPECT_EQ(rig.PanelBand(), 1);
    EXPECT_EQ(ed.GetSelectedBand(), 1);
    EXPECT_TRUE(rig.eq.bandPanelOpen);
    ASSERT_NE(ed.GetBandSettingsWindow(), nullptr);
    EXPECT_TRUE(ed.GetBandSettingsWindow()->flags.visible);
    // Another band: the open panel goes, the other band's opens.
    rig.ClickBand(3);
    EXPECT_EQ(rig.PanelBand(), 3);
    EXPECT_EQ(ed.GetSelectedBand(), 3);
    // The same band again: its panel closes and no band stays selected.
    rig.ClickBand(3);
    EXPECT_EQ(ed.GetBandSettingsWindow(), nullptr);
    EXPECT_EQ(ed.GetSelectedBand(), -1);
    EXPECT_FALSE(rig.eq.bandPanelOpen);
}

TEST(ZeEqBandPanel, AnOpenPanelSavesItsStateWhenTheEditorGoes)
{
    PanelRig rig;
    rig.ClickBand(1);
    ZeEqBandSettingsWindow* panel = rig.editor->GetBandSettingsWindow();
    ASSERT_NE(panel, nullptr);
    graphstest::ExpectStateSavedWhenOwnerGoes(rig.scope, *panel,
                                              [&rig]()
                                              {
                                                  delete rig.editor;
                                                  rig.editor = nullptr;
                                              });
}

TEST(ZeEqBandPanel, ADragMovesTheBandWithoutOpeningItsPanel)
{
    PanelRig rig;
    ZeEqualizerEditor& ed = *rig.editor;
    const double before = rig.eq.GetBand(2).frequency;
    const ZePoint from = rig.HandleInWindow(2);
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONDOWN, from, 1);
    rig.scope.system.PostMouse(rig.window.get(), WM_MOUSEMOVE, ZePoint{from.x + 30, from.y}, 1);
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONUP, ZePoint{from.x + 30, from.y});
    rig.Pump();
    EXPECT_GT(rig.eq.GetBand(2).frequency, before);
    EXPECT_EQ(ed.GetSelectedBand(), 2);
    EXPECT_EQ(ed.GetBandSettingsWindow(), nullptr);
}

TEST(ZeEqBandPanel, AnOpenPanelFollowsTheBandBeingDragged)
{
    PanelRig rig;
    ZeEqualizerEditor& ed = *rig.editor;
    rig.ClickBand(1);
    ASSERT_EQ(rig.PanelBand(), 1);
    // Dragging another band: the panel goes over to it once the drag is done.
    const double before = rig.eq.GetBand(2).frequency;
    const ZePoint from = rig.HandleInWindow(2);
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONDOWN, from, 1);
    rig.scope.system.PostMouse(rig.window.get(), WM_MOUSEMOVE, ZePoint{from.x + 30, from.y}, 1);
    rig.scope.system.PostMouse(rig.window.get(), WM_LBUTTONUP, ZePoint{from.x + 30, from.y});
    rig.Pump();
    EXPECT_GT(rig.eq.GetBand(2).frequency, before);
    EXPECT_EQ(rig.PanelBand(), 2);
    EXPECT_EQ(ed.GetSelectedBand(), 2);
    // A click on the band whose panel is open still closes it.
    rig.ClickBand(2);
    EXPECT_EQ(ed.GetBandSettingsWindow(), nullptr);
}

// A right click on a band, through the window's messages, selects it and opens the band menu with
// the filter types; choosing one gives the band that type.
TEST(ZeEqBandPanel, ARightClickOnABandOpensTheBandMenu)
{
    PanelRig rig;
    ZeEqualizerEditor& ed = *rig.editor;
    rig.scope.system.PostClick(rig.window.get(), rig.HandleInWindow(2), WM_RBUTTONDOWN);
    rig.Pump();
    ASSERT_NE(ed.GetBandMenu(), nullptr);
    EXPECT_EQ(ed.GetSelectedBand(), 2);
    EXPECT_EQ(ed.GetBandSettingsWindow(), nullptr) << "the menu, not the panel";
    ZeControlEventArgs choice;
    choice.code = ZeEqualizerEditor::kTypeCommand + 8;
    ed.GetBandMenu()->ChosenEvent.ExecuteImmediately(choice);
    EXPECT_EQ(rig.eq.GetBand(2).type, 8);
    EXPECT_EQ(rig.eq.GetParameterSet(2).type.GetIndex(), 8);
}

TEST(ZeEqBandPanel, ClosingThePanelLetsItGoAndWithoutTheEqualizerPickingOnlyCloses)
{
    PanelRig rig;
    ZeEqualizerEditor& ed = *rig.editor;
    rig.ClickBand(0);
    ZeEqBandSettingsWindow* panel = ed.GetBandSettingsWindow();
    ASSERT_NE(panel, nullptr);
    // The panel's own close: the editor lets it go; the band stays selected.
    panel->CloseWindow();
    rig.Pump();
    EXPECT_EQ(ed.GetBandSettingsWindow(), nullptr);
    EXPECT_FALSE(rig.eq.bandPanelOpen);
    EXPECT_EQ(ed.GetSelectedBand(), 0);
    // The band menu's "Band settings" picks the band too.
    ed.RunBandCommand(2, ZeEqualizerEditor::kBandSettings);
    EXPECT_EQ(rig.PanelBand(), 2);
    // Once the equalizer lets the editor go, picking a band only closes the open panel.
    rig.eq.ReleaseEditor();
    EXPECT_FALSE(ed.IsAttached());
    ed.SelectBand(1);
    EXPECT_EQ(ed.GetBandSettingsWindow(), nullptr);
    ed.SelectBand(1);
    EXPECT_EQ(ed.GetBandSettingsWindow(), nullptr);
}

TEST(ZeEqBandPanel, AHighPass6PanelEnablesTheOrderAloneAndMarksItsTypeWithoutABackground)
{
    PanelRig rig;
    ZeEqualizerEditor& ed = *rig.editor;
    rig.eq.GetBand(1).type = 7;
    rig.ClickBand(1);
    ZeEqBandSettingsWindow* panel = ed.GetBandSettingsWindow();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->slopeSelector->flags.enabled);
    EXPECT_FALSE(panel->gainControl->flags.enabled);
    EXPECT_FALSE(panel->qControl->flags.enabled);
    for (int32_t t = 0; t < ZeEqualizer::kBandTypeCount; ++t)
        EXPECT_EQ(panel->typeButtons[t]->controlType, t == 7 ? 1 : 8) << t;
    // Its type buttons switch the type; the look follows.
    panel->typeButtons[0]->clickEvent.ExecuteImmediately(*std::make_unique<ZeControlEventArgs>());
    EXPECT_EQ(rig.eq.GetBand(1).type, 0);
    EXPECT_EQ(panel->typeButtons[0]->controlType, 1);
    EXPECT_EQ(panel->typeButtons[7]->controlType, 8);
    EXPECT_TRUE(panel->gainControl->flags.enabled);
    rig.Paint();
    rig.scope.system.Frame(panel);
    if (ZeBitmap* shot = rig.scope.system.GetBackBuffer(panel))
        shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("equalizer-band-panel.png")));
}

TEST(ZeEqBandPanel, SavingAPresetNeedsABandAndStoresIt)
{
    PanelRig rig;
    ZeEqBandSettingsWindow panel(rig.window.get(), &rig.eq.GetBand(2), &rig.eq, 2);
    ZeXMLElement preset(ZeString("Preset"));
    // Already named: the base naming agrees, the band is stored.
    EXPECT_TRUE(panel.bandPresets.SavePreset(preset, 0, nullptr, true, ZeString("Mine")));
    EXPECT_GT(preset.GetAttributeCount() + preset.GetSubItemCount(), 0);
    ZeXMLElement other(ZeString("Preset"));
    panel.band = nullptr;
    EXPECT_FALSE(panel.bandPresets.SavePreset(other, 0, nullptr, true, ZeString("Mine")));
    EXPECT_EQ(other.GetAttributeCount() + other.GetSubItemCount(), 0);
}

TEST(ZeEqBandPanel, TheDocumentationRunGetsAPanelOfTheFirstBand)
{
    PanelRig rig;
    graphstest::PopupRecorder recorder;
    rig.editor->DocumentationHook(recorder.Context());
    ASSERT_EQ(graphstest::PopupRecorder::Ids().size(), 1u);
    EXPECT_EQ(graphstest::PopupRecorder::Ids()[0], "EqBandSettings");
    // The user's panel is not touched.
    EXPECT_EQ(rig.editor->GetBandSettingsWindow(), nullptr);
    // Without a documentation run nothing is built.
    rig.editor->DocumentationHook(nullptr);
    EXPECT_EQ(graphstest::PopupRecorder::Ids().size(), 1u);
}

TEST(ZeEqBandPanel, ScaleAlphaMultipliesAndClampsBothColours)
{
    struct Case
    {
        uint8_t alpha;
        double factor;
        uint8_t expected;
    };
    for (const Case& c : {Case{200, 2.0, 255}, Case{201, 0.5, 100}, Case{255, 1.0, 255}, Case{100, 0.0, 0},
                          Case{100, -1.0, 0}, Case{7, 0.4, 2}})
    {
        SCOPED_TRACE(testing::Message() << int(c.alpha) << " x " << c.factor);
        ZeGraphColorPair pair(ZeColor::FromRGBA(10, 20, 30, c.alpha), ZeColor::FromRGBA(1, 2, 3, c.alpha));
        pair.ScaleAlpha(c.factor);
        EXPECT_EQ(pair.GetColor(0.0f).a, c.expected);
        EXPECT_EQ(pair.GetBaseColor(0.0f).a, c.expected);
        EXPECT_EQ(pair.GetColor(0.0f).r, 10);
    }
}

TEST(ZeEqBandPanel, TheHandlesNineColoursScaleTheirAlphaAndADisabledEditorFadesThem)
{
    ZeEqGraphColors set;
    set.colors[ZeEqGraphColors::kHalo].a = 200;
    set.colors[ZeEqGraphColors::kMarker].a = 201;
    set.colors[ZeEqGraphColors::kText].a = 0;
    ZeEqGraphColors doubled = set;
    doubled.ScaleAlpha(2.0);
    EXPECT_EQ(doubled.colors[ZeEqGraphColors::kHalo].a, 255);
    EXPECT_EQ(doubled.colors[ZeEqGraphColors::kText].a, 0);
    ZeEqGraphColors halved = set;
    halved.ScaleAlpha(0.5);
    EXPECT_EQ(halved.colors[ZeEqGraphColors::kMarker].a, 100);
    EXPECT_EQ(halved.colors[ZeEqGraphColors::kHalo].a, 100);
    // A band-tinted entry takes the band's colour with its own alpha.
    const ZeColor tint = ZeColor::FromRGBA(10, 20, 30, 255);
    EXPECT_EQ(halved.Get(ZeEqGraphColors::kMarker, tint), ZeColor::FromRGBA(10, 20, 30, 100));
    EXPECT_EQ(halved.Get(ZeEqGraphColors::kHalo, tint).r, 255);

    // The editor disabled: the band's handle is painted fainter over the same background.
    PanelRig rig;
    const ZePoint at = rig.HandleInWindow(1);
    const ZeColor shown = rig.Paint()->GetPixel(at.x, at.y);
    rig.editor->SetEnabled(false);
    const ZeColor faded = rig.Paint()->GetPixel(at.x, at.y);
    EXPECT_NE(shown, faded);
    EXPECT_LT(static_cast<int32_t>(faded.r) + faded.g + faded.b, static_cast<int32_t>(shown.r) + shown.g + shown.b);
}

// The gestures on a band handle and what they do to the band panel and to the band: on a side
// chain's editor a plain click only selects, a click that selects another band moves an open panel
// to it, a Ctrl-click and a right click open or close the band's panel; double clicks switch bands
// on and off as on every equalizer. The last row is the equalizer's own editor, where a click picks.
TEST(ZeEqBandPanel, TheGesturesOnTheBandsOfASideChainAndOfAnEqualizer)
{
    enum class Gesture
    {
        Click,
        CtrlClick,
        RightClick,
        DoubleClick,
        DoubleClickBeside
    };
    struct Case
    {
        const char* name;
        RigEditor editor;
        Gesture gesture;
        bool selectedBefore; // band 2 is the selected band before the gesture
        int32_t panelBefore; // the band whose panel is open before (-1 none)
        bool offBefore;      // band 2 is switched off before
        int32_t panelAfter;
        bool onAfter;
    };
    constexpr RigEditor kSide = RigEditor::SideChain;
    const Case cases[] = {
        {"a plain click only selects", kSide, Gesture::Click, false, -1, false, -1, true},
        {"a click that selects the band moves an open panel to it", kSide, Gesture::Click, false, 0, false, 2, true},
        {"a click on the selected band leaves the open panel", kSide, Gesture::Click, true, 0, false, 0, true},
        {"a Ctrl-click opens the band's panel", kSide, Gesture::CtrlClick, true, -1, false, 2, true},
        {"a Ctrl-click on the band whose panel is open closes it", kSide, Gesture::CtrlClick, true, 2, false, -1, true},
        // The selection moves the open panel to the band first, then the Ctrl-click toggles it.
        {"a Ctrl-click that selects the band with another's panel open", kSide, Gesture::CtrlClick, false, 0, false, -1,
         true},
        {"a right click opens the band's panel", kSide, Gesture::RightClick, false, -1, false, 2, true},
        {"a right click on the band whose panel is open closes it", kSide, Gesture::RightClick, false, 2, false, -1,
         true},
        {"a double click switches the band off", kSide, Gesture::DoubleClick, false, -1, false, -1, false},
        {"a double click beside the bands brings the band back", kSide, Gesture::DoubleClickBeside, false, -1, true, -1,
         true},
        {"an equalizer's editor picks the band on a plain click", RigEditor::Plain, Gesture::Click, false, -1, false, 2,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PanelRig rig(false, c.editor);
        ZeEqualizerEditor& ed = *rig.editor;
        auto& system = rig.scope.system;
        if (c.selectedBefore)
            ed.SetSelectedBand(2);
        if (c.panelBefore >= 0)
            ed.OpenBandSettings(c.panelBefore);
        if (c.offBefore)
        {
            rig.eq.GetBand(2).enabled = false;
            rig.Paint();
        }
        const ZePoint band = rig.HandleInWindow(2);
        const ZePoint beside{band.x + 40, rig.HandleInWindow(0).y - 40};
        switch (c.gesture)
        {
        case Gesture::Click: system.PostClick(rig.window.get(), band); break;
        case Gesture::CtrlClick:
            system.modifiers = kModifierControl;
            system.PostClick(rig.window.get(), band);
            break;
        case Gesture::RightClick: system.PostClick(rig.window.get(), band, WM_RBUTTONDOWN); break;
        case Gesture::DoubleClick:
        case Gesture::DoubleClickBeside:
        {
            const ZePoint at = c.gesture == Gesture::DoubleClick ? band : beside;
            system.PostClick(rig.window.get(), at);
            system.PostMouse(rig.window.get(), WM_LBUTTONDBLCLK, at, kModifierLeftButton);
            system.PostMouse(rig.window.get(), WM_LBUTTONUP, at);
            break;
        }
        }
        rig.Pump();
        system.modifiers = 0;
        EXPECT_EQ(rig.PanelBand(), c.panelAfter);
        EXPECT_EQ(rig.eq.GetBand(2).enabled, c.onAfter);
        EXPECT_EQ(rig.eq.GetParameterSet(2).enable.IsOn(), c.onAfter) << "the band's switch tells its parameter";
        if (c.gesture == Gesture::DoubleClickBeside)
        {
            EXPECT_NEAR(rig.eq.GetBand(2).frequency, ed.handles.mapping.DataX(beside.x - ed.windowPosition.x), 1e-9);
        }
        if (c.editor == kSide)
        {
            EXPECT_EQ(ed.GetBandMenu(), nullptr) << "a side chain has no band menu";
        }
    }

    // The help of each: the point graph's four lines; the equalizer's own adds its band menu.
    for (const RigEditor kind : {RigEditor::SideChain, RigEditor::Plain})
    {
        PanelRig rig(false, kind);
        ZeXMLElement help(ZeString("help"));
        rig.editor->handles.GetHelp(help);
        ZeArray<ZeXMLElement*> items;
        help.GetSubItems(ZeString("controlitem"), items);
        EXPECT_EQ(items.Count(), kind == RigEditor::SideChain ? 4 : 5);
    }
}
