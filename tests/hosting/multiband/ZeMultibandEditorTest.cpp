// The multiband plug-in's editor on the headless window system: the band graph (layout, drags with
// their modifier keys, switches, resets, the menu request), the band menu's actions (insertion,
// default bands, resets, the band clipboard with its refusals, limits from the analyzer), the band
// panels with Prev and Next, the global comparison switches, and pictures of the band graph and of
// the analyzer curve behind it.
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeException.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "graphics/ZeAlphaMask.h"
#include "graphs/ZeGraphAxis.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/multiband/ZeAnalyzerSettingsWindow.h"
#include "hosting/editors/multiband/ZeAnalyzerView.h"
#include "hosting/editors/multiband/ZeBandGraph.h"
#include "hosting/editors/multiband/ZeBandMenu.h"
#include "hosting/editors/multiband/ZeMultibandMeterSet.h"
#include "hosting/editors/multiband/ZeMultibandSettingsPanel.h"
#include "hosting/editors/multiband/ZeValueToColor.h"
#include "hosting/multiband/ZeSpectralAnalyzer.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeModulatorsPanel.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/equalizer/ZeBandEqualizerView.h"
#include "plugin/editors/meters/ZeMeterSlot.h"
#include "plugin/editors/meters/ZePluginMeterSet.h"
#include "plugin/editors/meters/ZePluginMeterSource.h"
#include "plugin/editors/meters/ZeSpectrumCurveGraph.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"
#include "plugin/parameters/equalizer/ZeBandEqualizer.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/hosting/multiband/ZeMBTestPlugin.h"
#include "tests/support/ZeAllocationCount.h"
// The plug-in classes come before the editor scope that names them.
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/hosting/editors/ZeHostEditorScope.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace modulargridtest
{
// Shared with the modular grid's pictures (ZeModularGridTest.cpp): tests/data/hosting/name.
void ExpectStoredPicture(ZeBitmap& bitmap, const std::string& name);
} // namespace modulargridtest

namespace
{
/// The plug-in's band meter set; the tests ask for it once the editor built its meters.
ZeMultibandMeterSet& Bands(ZeAudioPluginMB& mb)
{
    // Needs a meter set that already exists: the tests that call this open MBEditor with its
    // meters argument true. The set itself outlives the editor window, so it may still be asked
    // after DestroyPluginWindow, when its band meters are gone.
    ZeMultibandMeterSet* set = ZeMultibandMeterSet::Of(mb);
    EXPECT_NE(set, nullptr) << "the meters panel makes the band meters";
    return *set;
}
// The base-10 logarithm of 20. Band limits are held as log10 of hertz and the graph spans three
// decades, so a position p from 0 to 1 is the limit kLog20 + 3 p: 0 gives 20 Hz, 1/3 gives 200 Hz
// and 1 gives 20 kHz.
constexpr double kLog20 = 1.3010299956639813;

/// A multiband test plug-in with its editor open on the headless window system, confirmations
/// off and every message box recorded.
struct MBEditor
{
    // Static, because Record is installed as a hook without an instance and still has to reach the
    // list. One list therefore serves every MBEditor of the process, and the constructor empties
    // it so that a test does not see boxes of an earlier one.
    static std::vector<std::string>& Boxes()
    {
        static std::vector<std::string> boxes;
        return boxes;
    }
    static void Record(const ZeMessageBoxRequest& request) { Boxes().push_back(request.text); }

    // The order of these members matters. The scope is built before the host whose editor lives on
    // its window system, and is destroyed after it, as members go in reverse order. The reference
    // mb points into host, so it has to follow it.
    ZeHostEditorScope scope;
    ZeTestHost host;
    ZeMBTestPlugin& mb;
    // This member initialiser runs before the constructor's body switches confirmations off, so it
    // holds the value from before the test, which the destructor puts back. The hook in the next
    // member is kept for the same purpose.
    bool confirmations = ZeAudioPlugin::s_confirmationEnabled;
    ZeMessageBoxHook previous = ZeMessageBox::SetHook(&Record);

    // The argument bands is the number of band plug-ins made, used the number of bands switched
    // into use; a test of unused slots makes them differ, as in 4 and 2. The configure callback
    // runs before the editor is built, so layout flags set in it shape the editor. It is a plain
    // function pointer, so a lambda passed here cannot capture.
    explicit MBEditor(int32_t bands = 4, int32_t used = 4, bool fixed = false, bool meters = false,
                      void (*configure)(ZeMBTestPlugin&) = nullptr)
        : host(new ZeMBTestPlugin(bands, true))
        , mb(static_cast<ZeMBTestPlugin&>(host.plugin()))
    {
        Boxes().clear();
        ZeAudioPlugin::s_confirmationEnabled = false;
        mb.FixedBands = fixed;
        if (configure != nullptr)
            configure(mb);
        // The meters go into the right panel, so asking for them also asks for that panel. The
        // "or" in the next line keeps a right panel that configure or the plug-in had already
        // asked for.
        mb.GetEditorOptions().metersInRightPanel = meters;
        mb.GetEditorOptions().hasRightPanel = mb.GetEditorOptions().hasRightPanel || meters;
        // Band count first, crossover second, editor last: the editor is built from the finished
        // band layout and not from the one the plug-in was constructed with.
        mb.SetBandCount(used, false);
        mb.ReInitializeCrossover(true, true);
        mb.ShowEditor();
        // With FixedBands there is no band graph and the view is null. Otherwise the window is
        // laid out at once, since the helpers below turn windowPosition and plotRect into mouse
        // positions before anything has been painted.
        if (ZeAnalyzerView* view = ZeAudioPluginMBEditor::Of(mb).GetBandGraphView())
            view->window->LayoutWindow();
    }
    // The window goes first, while the recording hook is still in place, so a message box raised
    // during the teardown is recorded too. After that the process-wide hook and switch return to
    // their earlier values for the next test.
    ~MBEditor()
    {
        mb.DestroyPluginWindow();
        ZeMessageBox::SetHook(previous);
        ZeAudioPlugin::s_confirmationEnabled = confirmations;
    }
    ZeAnalyzerView& View() { return *ZeAudioPluginMBEditor::Of(mb).GetBandGraphView(); }
    ZeBandGraph& Graph() { return *ZeAudioPluginMBEditor::Of(mb).BandGraph; }
    /// A message at a point of the view (editor coordinates).
    int32_t Send(int32_t code, ZePoint at, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        // The message goes straight to the view without the window's routing. The caller's point
        // is relative to the view, so the view's window position is added: with the view at (10,
        // 40), the point (5, 5) is sent as (15, 45). The view's own return value comes back, 1
        // where a test expects the message to be taken.
        ZeControlMessage m;
        m.code = code;
        m.x = at.x + View().windowPosition.x;
        m.y = at.y + View().windowPosition.y;
        m.modifiers = modifiers;
        m.wheelDelta = wheel;
        return View().OnMessage(m);
    }
    // One press, one move and one release, with the same modifier keys on all three. The whole
    // distance arrives in a single move, so the expected values can be computed from b - a without
    // rounding of steps in between.
    void Drag(ZePoint a, ZePoint b, uint8_t modifiers)
    {
        Send(ZeControlMessage::LeftDown, a, modifiers);
        Send(ZeControlMessage::MouseMove, b, modifiers);
        Send(ZeControlMessage::LeftUp, b, modifiers);
    }
    // A point on the limit's line at half the plot's height. It is computed from the present
    // limit, so it has to be asked again after a drag moved that limit.
    ZePoint LimitPoint(int32_t limit) { return ZePoint{Graph().LimitPixel(limit), (Plot().y1 + Plot().y2) / 2}; }
    const ZeRect& Plot() { return View().plotRect; }
    // Gives the limit as a fraction of the graph's width, so that a change in it can be compared
    // directly with pixels divided by the plot's width.
    double Position(int32_t limit) { return ZeBandGraph::LimitPosition(mb.BandLimits[limit]->GetValue()); }
};

using hosteditortest::CaptionButton;
using hosteditortest::Find;

/// The open band menu's panel "Create default bands", or null.
ZeControl* DefaultBandsPanel(ZeAudioPluginMB& mb)
{
    // Looks among the menu's direct children by caption and stops at the first match. A band menu
    // has to be open, as the returned pointer of GetBandMenu is followed at once.
    for (ZeControl* child : ZeAudioPluginMBEditor::Of(mb).GetBandMenu()->children)
        if (child->GetCaption().ToUTF8() == "Create default bands")
            return child;
    return nullptr;
}

void Click(ZeControl* control)
{
    // A fatal assertion leaves only this helper, not the test that called it: a missing control is
    // reported and the test goes on without the click.
    ASSERT_NE(control, nullptr);
    ZeControlEventArgs args;
    args.control = control;
    // Runs the click handlers before returning, so callers may check their effect in the next
    // line. No mouse message is involved; a test that needs the press and release themselves sends
    // them to the control.
    control->ClickEvent.ExecuteImmediately(args);
}

/// The view's part of the editor window's picture.
ZeBitmap ViewPicture(MBEditor& e)
{
    ZeControl* window = e.View().window;
    // The layout has to precede the frame, and the frame the copy: the back buffer holds what the
    // last frame painted, at the positions of the last layout.
    window->LayoutWindow();
    e.scope.system->Frame(window);
    ZeBitmap* shot = e.scope.system->GetBackBuffer(window);
    const ZeSize size = e.View().GetShownSize();
    const ZePoint at = e.View().windowPosition;
    ZeBitmap part(size.width, size.height);
    // Cuts the view's rectangle out of the picture of the whole window. Both bitmaps are stored
    // row by row, so pixel (x, y) of the part comes from index (at.y + y) * shot width + at.x + x.
    // With a shot 800 wide and the view at (10, 40), its first pixel is index 32010.
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x)
            part.GetPixels()[y * size.width + x] = shot->GetPixels()[(at.y + y) * shot->GetWidth() + at.x + x];
    return part;
}
} // namespace

TEST(ZeMultibandEditorTest, TheBandGraphFollowsTheBandLayout)
{
    // Four band plug-ins of which three are in use. The graph must follow the second number: three
    // bands, and the two limits that separate them.
    MBEditor e(4, 3);
    e.mb.BandMutes[1]->SetOn(true);
    ZeAudioPluginMBEditor::Of(e.mb).InitBandGraph();
    ZeBandGraph& g = e.Graph();
    ASSERT_EQ(g.limits.size(), 2u);
    ASSERT_EQ(g.bands.size(), 3u);
    EXPECT_NE(g.bands[0].gain, nullptr);
    EXPECT_EQ(g.bands[1].gain, nullptr) << "a muted band has no gain and panorama handle";
    EXPECT_EQ(g.bands[1].panorama, nullptr);
    EXPECT_NE(g.bands[2].gain, nullptr);
    // Three switches for each of the three bands. The muted band lost its two handles but keeps
    // its switches, which is how it can be unmuted from the graph.
    EXPECT_EQ(g.switches.size(), 9u);
    EXPECT_EQ(g.bands[2].color.ToUInt32(), ZeColor::FromIndex(2, 255, 96).ToUInt32());
    EXPECT_EQ(e.View().id.ToUTF8(), "Graph");
}

TEST(ZeMultibandEditorTest, DragsOfLimitsAndBandHandlesWithTheirModifierKeys)
{
    struct Case
    {
        const char* name;
        bool limit;
        int32_t dx, dy;
        uint8_t modifiers;
        bool gainMoves, panoramaMoves;
        // The share of the pointer's movement that counts: 1 for a plain drag and 0.1 with Ctrl
        // held. It multiplies the pixel distance in the expected values below.
        double scale;
    };
    const Case cases[] = {
        {"limit", true, 30, 0, 0, false, false, 1.0},
        {"limit, Ctrl ten times finer", true, 30, 0, kModifierControl, false, false, 0.1},
        {"band handle", false, 10, -20, 0, true, true, 1.0},
        {"band handle, Ctrl", false, 10, -20, kModifierControl, true, true, 0.1},
        {"band handle, Shift keeps the panorama", false, 10, -20, kModifierShift, true, false, 1.0},
        {"band handle, Alt keeps the gain", false, 10, -20, kModifierAlt, false, true, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every row gets a new editor, so the gain and the panorama start at 0 and the value after
        // the drag is the change itself.
        MBEditor e(4, 4);
        const double width = e.Plot().x2 - e.Plot().x1;
        const double height = e.Plot().y2 - e.Plot().y1;
        if (c.limit)
        {
            const double before = e.Position(1);
            e.Drag(e.LimitPoint(1), ZePoint{e.LimitPoint(1).x + c.dx, e.LimitPoint(1).y}, c.modifiers);
            // A limit moves by the same share of the graph as the pointer. On a plot 600 pixels
            // wide, 30 pixels are 0.05 of the width, and 0.005 with Ctrl.
            EXPECT_NEAR(e.Position(1) - before, c.dx * c.scale / width, 1e-9);
            continue;
        }
        const ZePoint handle = e.Graph().BandHandlePixel(1);
        int32_t left = 0, right = 0;
        // The span is needed because the panorama's sensitivity depends on the band's width,
        // unlike that of the gain, which uses the plot's height.
        e.Graph().BandSpan(1, left, right);
        e.Drag(handle, ZePoint{handle.x + c.dx, handle.y + c.dy}, c.modifiers);
        EXPECT_EQ(e.mb.SelectedBand, 1) << "the dragged band is selected";
        const double gain = e.mb.BandGains[1]->GetValue();
        const double pan = e.mb.BandPanoramas[1]->GetValue();
        // The plot's height stands for 48 dB and pixels count downwards, hence the minus sign. On
        // a plot 480 pixels high, a drag of 20 pixels up (dy = -20) gives 20 * 48 / 480 = 2 dB,
        // with Ctrl 0.2 dB.
        if (c.gainMoves)
            EXPECT_NEAR(gain, -c.dy * c.scale * 48.0 / height, 1e-9);
        else
            EXPECT_DOUBLE_EQ(gain, 0.0);
        // Full panorama is reached 10 pixels before half the band's width. For a band 220 pixels
        // wide that is 110 - 10 = 100 pixels, so a drag of 10 pixels gives 0.1 and with Ctrl 0.01.
        if (c.panoramaMoves)
            EXPECT_NEAR(pan, c.dx * c.scale / ((right - left) * 0.5 - 10), 1e-9);
        else
            EXPECT_DOUBLE_EQ(pan, 0.0);
    }
}

TEST(ZeMultibandEditorTest, LimitsStayBetweenTheirNeighbours)
{
    MBEditor e(4, 4);
    // The pointer goes almost to the right end, past limit 2 and limit 3. The dragged limit stops
    // exactly at limit 2 instead of pushing it along or changing places with it.
    e.Drag(e.LimitPoint(1), ZePoint{e.Plot().x2 - 2, e.LimitPoint(1).y}, 0);
    EXPECT_NEAR(e.Position(1), e.Position(2), 1e-12);
    // The other end of the range: the lowest limit has no left neighbour, so the graph's own start
    // at position 0 is what bounds it.
    e.Drag(e.LimitPoint(0), ZePoint{e.Plot().x1 + 1, e.LimitPoint(0).y}, 0);
    EXPECT_GE(e.Position(0), 0.0);
    EXPECT_LE(e.mb.BandLimits[0]->GetValue(), e.mb.BandLimits[1]->GetValue());
}

TEST(ZeMultibandEditorTest, SwitchesResetsAndTheMenuRequest)
{
    MBEditor e(4, 4);
    // Presses and releases in the middle of one switch of one band. The kinds are 0 for mute, 1
    // for solo and 2 for bypass, as the checks after each click show.
    const auto click = [&](int32_t band, int32_t kind)
    {
        const ZeRect r = e.Graph().SwitchRect(band, kind);
        e.Send(ZeControlMessage::LeftDown, ZePoint{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2});
        e.Send(ZeControlMessage::LeftUp, ZePoint{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2});
    };
    // Solo works through the mutes: soloing band 2 switches on the mutes of bands 0, 1 and 3 and
    // leaves its own off. It also selects the band.
    click(2, 1);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(e.mb.BandMutes[i]->IsOn(), i != 2) << i;
    EXPECT_TRUE(e.mb.BandSolos[2]);
    EXPECT_EQ(e.mb.SelectedBand, 2);
    // The second click on the same solo switch takes the solo back and clears the mutes it had set
    // on the other bands.
    click(2, 1);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(e.mb.BandMutes[i]->IsOn()) << i;
    click(0, 2);
    EXPECT_TRUE(e.mb.BandBypasses[0]->IsOn());
    click(3, 0);
    EXPECT_TRUE(e.mb.BandMutes[3]->IsOn());
    // The graph was not initialised by hand here, so the missing gain handle shows that a click on
    // the mute switch rebuilds the graph itself.
    EXPECT_EQ(e.Graph().bands[3].gain, nullptr);

    // A double-click on a band handle puts the gain back to 0 dB, with Shift the panorama.
    e.mb.BandGains[1]->SetValue(6.0);
    e.mb.BandPanoramas[1]->SetValue(0.5);
    e.Send(ZeControlMessage::LeftDoubleClick, e.Graph().BandHandlePixel(1));
    EXPECT_DOUBLE_EQ(e.mb.BandGains[1]->GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(e.mb.BandPanoramas[1]->GetValue(), 0.5);
    e.Send(ZeControlMessage::LeftDoubleClick, e.Graph().BandHandlePixel(1), kModifierShift);
    EXPECT_DOUBLE_EQ(e.mb.BandPanoramas[1]->GetValue(), 0.0);

    // The wheel over a band changes its gain.
    e.Send(ZeControlMessage::Wheel, e.Graph().BandHandlePixel(1), 0, 240);
    // The wheel travelled 240, which is two standard notches of 120, and the gain stood at 0 after
    // the double-click above. One decibel for two notches makes half a decibel a notch.
    EXPECT_DOUBLE_EQ(e.mb.BandGains[1]->GetValue(), 1.0);

    // The right button opens the band's menu; outside the plot nothing opens.
    e.Send(ZeControlMessage::RightUp, ZePoint{e.Plot().x1 - 3, e.Plot().y1 + 5});
    EXPECT_EQ(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu(), nullptr);
    e.Send(ZeControlMessage::RightUp, e.Graph().BandHandlePixel(1));
    ASSERT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu(), nullptr);
    // Bands are counted from 0 in the code and from 1 in the texts: index 1 is captioned "Band 2".
    EXPECT_EQ(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->GetBand(), 1);
    EXPECT_EQ(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->id.ToUTF8(), "BandMenu");
    EXPECT_EQ(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->GetCaption().ToUTF8(), "Band 2 configuration");
}

// The crossover's knobs in the band menu read their short captions, while the parameters keep their
// keys for the store and the host.
TEST(ZeMultibandEditorTest, CrossoverKnobsShowTheirCaptionsAndKeepTheirKeys)
{
    MBEditor e(6, 3);
    e.Send(ZeControlMessage::RightUp, e.Graph().BandHandlePixel(1));
    ZeBandMenu* menu = ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu();
    ASSERT_NE(menu, nullptr);
    // The order of this list is the index that GetCrossoverControl takes, so a knob added or moved
    // there has to be added or moved here.
    const char* const captions[7] = {"Level",     "Level slope", "Transient release",  "Transient resolution",
                                     "Smoothing", "Tone",        "Spectral resolution"};
    for (int32_t i = 0; i < 7; ++i)
    {
        // GetCrossoverControl hands out a general control; the cast makes sure that the entry is a
        // value control before its name text is read.
        auto* knob = dynamic_cast<ZeValueControl*>(menu->GetCrossoverControl(i));
        ASSERT_NE(knob, nullptr) << i;
        EXPECT_EQ(knob->GetNameContent().GetText().ToUTF8(), captions[i]) << i;
    }
    // The name shown in the menu is a text of the knob and not a renamed parameter. The short name
    // with its prefix must stay, since stored states look parameters up by it.
    EXPECT_EQ(e.mb.CSSmoothing.GetShortName().ToUTF8(), "CSSmoothing");
    EXPECT_EQ(e.mb.InputGain.GetCaption().ToUTF8(), "Input");
    EXPECT_EQ(e.mb.OutputGain.GetCaption().ToUTF8(), "Output");
}

TEST(ZeMultibandEditorTest, BandMenuInsertsBetweenTheTwoLimitsAndKeepsThemOrdered)
{
    MBEditor e(6, 3);
    const double low = e.mb.BandLimits[0]->GetValue();
    const double high = e.mb.BandLimits[1]->GetValue();
    int32_t left = 0, right = 0;
    e.Graph().BandSpan(1, left, right);
    // Two thirds into band 1, off its centre, so that the new limit cannot be mistaken for a plain
    // halving. For a band from pixel 100 to 400 this is (100 + 800) / 3 = 300.
    const ZePoint at{(left + 2 * right) / 3, e.Plot().y1 + 20};
    e.Send(ZeControlMessage::RightUp, at);
    ASSERT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu(), nullptr);
    // Asks the editor which limit belongs to that pixel instead of computing it here, so the
    // inserted limit can later be compared exactly. The two assertions make sure that the point
    // really lies inside band 1.
    const double split = ZeAudioPluginMBEditor::Of(e.mb).LimitAtPixel(at.x);
    ASSERT_GT(split, low);
    ASSERT_LT(split, high);
    // Band 1 is split at the pointer: it keeps the part from low to split, and the new band 2
    // takes the part from split to high. The old second limit moves from slot 1 to slot 2, which
    // keeps the limits in ascending order.
    Click(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("InsertAfter"));
    ASSERT_EQ(e.mb.BandCount, 4);
    EXPECT_DOUBLE_EQ(e.mb.BandLimits[0]->GetValue(), low);
    EXPECT_DOUBLE_EQ(e.mb.BandLimits[1]->GetValue(), split);
    EXPECT_DOUBLE_EQ(e.mb.BandLimits[2]->GetValue(), high);
    EXPECT_EQ(e.mb.SelectedBand, 2) << "the new band on the right";
    EXPECT_EQ(e.Graph().limits.size(), 3u) << "the graph follows";

    // Buttons that cannot act are disabled at build time.
    e.mb.SetBandCount(6, false);
    // The menu is opened anew after the band count changed, because its buttons take their enabled
    // state while it is built. All six band plug-ins are now in use, so neither insertion has a
    // free one left.
    ZeAudioPluginMBEditor::Of(e.mb).OnBandGraphMenu(at);
    EXPECT_FALSE(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("InsertBefore")->flags.enabled);
    EXPECT_FALSE(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("InsertAfter")->flags.enabled);
    e.mb.SetBandCount(1, false);
    ZeAudioPluginMBEditor::Of(e.mb).InitBandGraph();
    ZeAudioPluginMBEditor::Of(e.mb).OnBandGraphMenu(at);
    // With one band there is no other band to leave over, to solo against or to divide the
    // spectrum with, so these three are off. Inserting still works, as five band plug-ins are
    // free.
    for (const char* id : {"Delete", "Expand", "Autoset"})
        EXPECT_FALSE(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl(id)->flags.enabled) << id;
    EXPECT_TRUE(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("InsertAfter")->flags.enabled);
}

// "Process side-chain" is a check box showing the plug-in's switch as the menu opens; each toggle
// writes it.
TEST(ZeMultibandEditorTest, TheBandMenuSwitchesTheSideChainFilteringWithACheckBox)
{
    MBEditor e(6, 3);
    // Both start values are tried, since a box that was just unchecked by default would pass with
    // the switch off. The menu is opened inside the loop so that it reads the switch each time.
    for (const bool before : {false, true})
    {
        SCOPED_TRACE(before ? "on before" : "off before");
        e.mb.FilterSideChain = before;
        ZeAudioPluginMBEditor::Of(e.mb).OnBandGraphMenu(e.Graph().BandHandlePixel(1));
        ZeBandMenu* menu = ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu();
        ASSERT_NE(menu, nullptr);
        auto* box = dynamic_cast<ZeCheckBox*>(menu->FindControl("FilterSideChain"));
        ASSERT_NE(box, nullptr) << "a check box, not a switch button";
        EXPECT_EQ(box->IsChecked(), before);
        // Toggled twice: the first shows that the box writes the switch, the second that it
        // follows the box back and does not just get set once.
        box->Toggle();
        EXPECT_EQ(e.mb.FilterSideChain, !before);
        box->Toggle();
        EXPECT_EQ(e.mb.FilterSideChain, before);
    }
}

TEST(ZeMultibandEditorTest, ExpandDefaultBandsAndResets)
{
    MBEditor e(6, 4);
    // Expanding a band also solos it, and the second call for the same band undoes both. An
    // ExpandedBand of -1 means that no band is expanded.
    ZeAudioPluginMBEditor::Of(e.mb).ToggleExpandBand(1);
    EXPECT_EQ(e.mb.ExpandedBand, 1);
    EXPECT_TRUE(e.mb.BandSolos[1]);
    ZeAudioPluginMBEditor::Of(e.mb).ToggleExpandBand(1);
    EXPECT_EQ(e.mb.ExpandedBand, -1);
    EXPECT_FALSE(e.mb.BandMutes[0]->IsOn());

    // Fills all six slots although four are in use; the reset of all bands further down has to
    // reach the two spare ones as well.
    for (int32_t i = 0; i < 6; ++i)
        e.mb.BandPanoramas[i]->SetValue(0.25);
    // The arguments are the band, whether the panorama (true) or the gain (false) is meant, and
    // whether all bands are. This call touches band 1 alone, and band 2 keeps its 0.25.
    ZeAudioPluginMBEditor::Of(e.mb).ResetBandValue(1, true, false);
    EXPECT_DOUBLE_EQ(e.mb.BandPanoramas[1]->GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(e.mb.BandPanoramas[2]->GetValue(), 0.25);
    ZeAudioPluginMBEditor::Of(e.mb).ResetBandValue(1, true, true);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(e.mb.BandPanoramas[i]->GetValue(), 0.0) << "every slot, beyond the bands in use too";
    // A gain whose range leaves 0 out is reset to its nearest bound.
    e.mb.BandGains[2]->SetRange(3.0, 12.0);
    e.mb.BandGains[2]->SetValue(8.0);
    ZeAudioPluginMBEditor::Of(e.mb).ResetBandValue(2, false, false);
    // The reset aims at 0 dB and the range 3 to 12 does not contain it, so the value goes from 8
    // to 3, the bound next to 0.
    EXPECT_DOUBLE_EQ(e.mb.BandGains[2]->GetValue(), 3.0);
    e.mb.BandGains[2]->SetRange(-24.0, 24.0);

    e.mb.BandGains[0]->SetValue(5.0);
    // There are two gains per band: the crossover's own in BandGains and the one inside the band
    // plug-in. Both are moved away from 0 so that the default bands must reset both.
    e.mb.band(0).gain.SetValue(-6.0);
    ZeAudioPluginMBEditor::Of(e.mb).OnBandGraphMenu(e.Graph().BandHandlePixel(0));
    // The "3" of the panel of default bands (the colour map's buttons are numbered too).
    ZeControl* defaults = DefaultBandsPanel(e.mb);
    ASSERT_NE(defaults, nullptr);
    // The search starts at the panel and not at the menu, as "3" is also the name of a button
    // elsewhere in the menu.
    Click(Find(defaults, "3"));
    EXPECT_EQ(e.mb.BandCount, 3);
    EXPECT_DOUBLE_EQ(e.mb.BandGains[0]->GetValue(), 0.0);
    EXPECT_NEAR(e.mb.band(0).gain.GetValue(), 0.0, 1e-12) << "the band plug-ins are reset";
    EXPECT_EQ(e.Graph().bands.size(), 3u);
}

TEST(ZeMultibandEditorTest, TheAllBandsResetAndTheDefaultBandsAskFirstUnlessConfirmationsAreOff)
{
    MBEditor e(6, 3);
    // The framework's own question window, answered by clicks.
    const ZeMessageBoxHook boxes = ZeMessageBox::SetHook(nullptr);
    // Both hooks are taken out, so that neither the recorder nor a question hook answers in place
    // of the real dialog. The old ones are put back at the end, before the destructor of the
    // editor restores its own.
    const ZeQuestionBoxHook questions = ZeMessageBox::SetQuestionHook(nullptr);
    std::vector<std::string> asked;
    bool tick = false;
    bool yes = false;
    // Posts a real mouse click at the middle of the control. The system's clock is moved on by a
    // second first, so that two clicks in a row lie a second apart.
    const auto click = [&](ZeControl* window, ZeControl* control)
    {
        e.scope.system->clockMs += 1000;
        e.scope.system->PostClick(window, ZePoint{control->windowPosition.x + control->size.width / 2,
                                                  control->windowPosition.y + control->size.height / 2});
    };
    // Called as soon as the question window is shown; it notes the text and posts the answer that
    // the waiting window then receives. It refers to the local variables above, which is why it is
    // taken out before the test ends.
    ZeGetMessageDialogHooks().dialogShown = [&](ZeMessageDialog* box)
    {
        asked.push_back(box->info->GetContentHandle()->GetText().ToUTF8());
        // Positions are known only after a layout, and the clicks below are computed from them.
        box->LayoutWindow();
        // The box has to be ticked before the answer is clicked, since the answer closes the
        // window.
        if (tick)
        {
            ZeControl* never = box->FindControl(ZeString("NeverAgain"));
            ASSERT_NE(never, nullptr);
            click(box, never);
        }
        // Button 0 is Yes and button 1 is No.
        click(box, box->buttons[yes ? 0 : 1]);
    };
    struct Case
    {
        const char* name;
        bool confirmations;
        bool tick;
        bool yes;
        bool asks;
        bool resets;
        bool confirmationsAfter;
    };
    // The tick has an effect only together with Yes: the second row ticks it, answers No, and
    // confirmations stay on. The last row ticks it with Yes and switches them off for good.
    const Case cases[] = {
        {"confirmations off: no question", false, false, false, false, true, false},
        {"No with the box ticked changes nothing", true, true, false, true, false, true},
        {"Yes", true, false, true, true, true, true},
        {"Yes with the box ticked turns the questions off", true, true, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set for every row, because a row may change this switch and the next one must not depend
        // on it.
        ZeAudioPlugin::s_confirmationEnabled = c.confirmations;
        tick = c.tick;
        yes = c.yes;
        asked.clear();
        for (int32_t i = 0; i < 6; ++i)
            e.mb.BandPanoramas[i]->SetValue(0.25);
        ZeAudioPluginMBEditor::Of(e.mb).OnBandGraphMenu(e.Graph().BandHandlePixel(0));
        Click(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("Input panorama of all bands"));
        // This count has to be right before the text is read: with an empty list the index 0 below
        // would not exist.
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (c.asks)
        {
            EXPECT_EQ(asked[0], "Are you sure you want to reset the panorama of all bands?");
        }
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(e.mb.BandPanoramas[i]->GetValue(), c.resets ? 0.0 : 0.25) << "slot " << i;
        EXPECT_EQ(ZeAudioPlugin::s_confirmationEnabled, c.confirmationsAfter);
    }
    // The other questions' texts; No leaves everything as it was.
    ZeAudioPlugin::s_confirmationEnabled = true;
    tick = false;
    yes = false;
    asked.clear();
    e.mb.BandGains[1]->SetValue(4.0);
    ZeAudioPluginMBEditor::Of(e.mb).OnBandGraphMenu(e.Graph().BandHandlePixel(0));
    // Two questions answered No, one after the other. The list compared below must hold both in
    // this order, and the second text carries the number of bands asked for.
    Click(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("Input gain of all bands"));
    ZeControl* defaults = DefaultBandsPanel(e.mb);
    ASSERT_NE(defaults, nullptr);
    Click(Find(defaults, "5"));
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "Are you sure you want to reset the input gain of all bands?",
                         "Are you sure you want to clear the current band settings and create 5 default bands?"}));
    EXPECT_DOUBLE_EQ(e.mb.BandGains[1]->GetValue(), 4.0);
    EXPECT_EQ(e.mb.BandCount, 3);
    // Taken out before the local variables it refers to end. The two message box hooks follow,
    // which lets the editor's destructor find what it had installed.
    ZeGetMessageDialogHooks().dialogShown = nullptr;
    ZeMessageBox::SetQuestionHook(questions);
    ZeMessageBox::SetHook(boxes);
}

TEST(ZeMultibandEditorTest, LimitsFromTheAnalyzerSpectrum)
{
    struct Case
    {
        const char* name;
        int32_t bands;
        float level;
        // The display points, of 1024, on which the limits are expected. There is one fewer than
        // there are bands.
        std::vector<int32_t> bins;
    };
    // The limits divide the level into equal shares. Four bands over 1024 equal points take 256
    // each. For three bands a share is 341.33 points, each band takes 342 whole ones, and the
    // limits are 342 and 684. Silence has nothing to divide, and the limits end up one point
    // apart, in order.
    const Case cases[] = {
        {"equal energy, four bands", 4, 1.0f, {256, 512, 768}},
        {"equal energy, three bands", 3, 1.0f, {342, 684}},
        {"silence", 4, 0.0f, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MBEditor e(6, c.bands);
        std::vector<float> spectrum(1024, c.level);
        e.mb.SetLimitsFromSpectrum(spectrum.data());
        // Turns a display point into a limit: point 256 is 1.30103 + 256 * 3 / 1024 = 2.05103,
        // about 112 Hz.
        for (size_t k = 0; k < c.bins.size(); ++k)
            EXPECT_NEAR(e.mb.BandLimits[k]->GetValue(), kLog20 + c.bins[k] * 3.0 / 1024, 1e-12) << k;
    }
    MBEditor e(6, 4);
    const double before = e.mb.BandLimits[0]->GetValue();
    // Switched off, or with no graph shown, there is no analysis to take the limits from.
    for (bool graphs : {true, false})
    {
        SCOPED_TRACE(graphs ? "analyzer off" : "no graph shown");
        // The first pass switches the analyzer off and leaves the graphs on; the second switches
        // it on again and takes all graphs away. The order cannot be turned round, because the
        // line below can clear a graph but not bring it back.
        e.mb.CrossoverAnalyzer.Enabled = !graphs;
        for (bool& shown : e.mb.CrossoverAnalyzer.GraphEnabled)
            shown = shown && graphs;
        // A try block and not EXPECT_THROW, since the text of the exception is checked as well.
        // FAIL is reached if nothing was thrown.
        try
        {
            e.mb.AutoSetLimitsByAnalyzer();
            FAIL() << "no analysis";
        }
        catch (const ZeException& error)
        {
            EXPECT_EQ(error.GetMessage().ToUTF8(), "Analysis is not enabled.");
        }
        // A refused request must not have moved a limit before it threw.
        EXPECT_DOUBLE_EQ(e.mb.BandLimits[0]->GetValue(), before);
    }
}

// The limits come from the first graph shown, whichever averaging kind it shows: with only the
// maximum graph on, the first limit settles at a low tone (about 100 Hz, display point 238 of
// 1024) instead of at the lowest bins, as a spectrum of nothing would put it.
TEST(ZeMultibandEditorTest, LimitsComeFromTheFirstShownGraph)
{
    MBEditor e(6, 4);
    ZeSpectralAnalyzer& settings = e.mb.CrossoverAnalyzer;
    // Graph 0 is on by default and would come first, so it is switched off to make graph 3 the
    // first one shown.
    settings.GraphEnabled[0] = false;
    settings.GraphEnabled[3] = true;
    // The analysis learns which kinds it has to average only in the set-up, so this comes before
    // the signal.
    e.mb.SetupCrossoverAnalysis();
    // Half a second at 48 kHz. The sine of 100 Hz gathers nearly all the level in a few points,
    // which is where an equal division must put the limits.
    std::vector<float> tone(24000);
    for (size_t k = 0; k < tone.size(); ++k)
        tone[k] = static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * 100.0 * k / 48000.0));
    RunSignal(e.host, tone, 512);
    e.mb.AutoSetLimitsByAnalyzer();
    const double first = e.mb.BandLimits[0]->GetValue();
    // Points 150 and 330 lie on either side of the tone's point 238; they are about 55 Hz and 185
    // Hz. An analysis without data would leave the limit near point 1.
    EXPECT_GT(first, kLog20 + 150 * 3.0 / 1024) << "the limit reaches the tone";
    EXPECT_LT(first, kLog20 + 330 * 3.0 / 1024) << "and stops there";
}

// The band menu's "Paste analysis" shows the clipboard's curve as the comparison and sets the
// crossover analysis up again, as the analyzer settings window's paste does: settings changed
// since the last set-up reach the analysis.
TEST(ZeMultibandEditorTest, PastingAnAnalysisFromTheBandMenuSetsTheAnalysisUpAgain)
{
    MBEditor e(6, 4);
    ZeSpectralAnalyzer& settings = e.mb.CrossoverAnalyzer;
    // Makes the analysis and the settings agree before the test lets them drift apart below.
    e.mb.SetupCrossoverAnalysis();
    ZeAudioPluginMBEditor::Of(e.mb).OnBandGraphMenu(e.Graph().BandHandlePixel(0));
    ASSERT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu(), nullptr);
    std::vector<float> curve(ZeSpectrumAnalyzer::kPoints, 0.25f);
    ZeAnalyzerSettingsWindow::CopySpectrum(curve.data());
    settings.ComparisonEnable = false;
    // A marker: this point holds 0 until the paste overwrites it with the curve's 0.25. Without it
    // a comparison curve that happened to be there could pass.
    settings.ComparisonCurve[100] = 0.0f;
    // Changed behind the analysis's back: only a set-up hands them over.
    settings.Freeze = !e.mb.CrossoverAnalysis->freeze;
    // Chooses an order that surely differs from the present one: 13 if it is 12, otherwise 12.
    // Together with the negated Freeze, both values can agree afterwards only if they were handed
    // over.
    settings.FFTSizePow = e.mb.CrossoverAnalysis->fftOrder == 12 ? 13 : 12;
    Click(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("Paste analysis"));
    EXPECT_TRUE(settings.ComparisonEnable);
    EXPECT_FLOAT_EQ(settings.ComparisonCurve[100], 0.25f);
    EXPECT_EQ(e.mb.CrossoverAnalysis->freeze, settings.Freeze);
    EXPECT_EQ(e.mb.CrossoverAnalysis->fftOrder, settings.FFTSizePow);
}

TEST(ZeMultibandEditorTest, BandSettingsThroughTheClipboard)
{
    MBEditor e(6, 4);
    e.mb.BandGains[2]->SetValue(-3.5);
    e.mb.BandPanoramas[1]->SetValue(-0.5);
    e.mb.BandLimits[0]->SetValue(2.0);
    // The plain text is kept as the reference for the rest of the test: it is pasted back, and
    // after each refused paste a new copy is compared with it.
    const ZeString text = e.mb.CopyBandsText(false);
    EXPECT_EQ(text.ToUTF8().substr(0, 1), "<") << "plain XML text";
    EXPECT_NE(text.ToUTF8().find("<Bands"), std::string::npos);
    EXPECT_EQ(e.mb.CopyBandsText(true).ToUTF8().substr(0, 1), "$") << "the compact form";

    // Moves everything away first: two default bands instead of four, with other gains, panoramas
    // and limits. What is checked next can come only from the pasted text.
    ZeAudioPluginMBEditor::Of(e.mb).CreateDefaultBands(2);
    e.mb.PasteBandsText(text);
    EXPECT_EQ(e.mb.BandCount, 4);
    EXPECT_DOUBLE_EQ(e.mb.BandGains[2]->GetValue(), -3.5);
    EXPECT_DOUBLE_EQ(e.mb.BandPanoramas[1]->GetValue(), -0.5);
    EXPECT_DOUBLE_EQ(e.mb.BandLimits[0]->GetValue(), 2.0);
    EXPECT_EQ(e.Graph().bands.size(), 4u);

    // Texts that cannot be pasted change nothing and raise the error; the menu shows it.
    const char* const bad[] = {"not an element <<", "<Other BandCount=\"2\"/>", "<Bands BandCount=\"7\"/>",
                               "<Bands BandCount=\"0\"/>"};
    for (const char* b : bad)
    {
        SCOPED_TRACE(b);
        EXPECT_THROW(e.mb.PasteBandsText(ZeString::FromUTF8(b)), ZeException);
        // Compares the complete band settings and not just the count, so a paste that applied a
        // part before it threw would be noticed.
        EXPECT_EQ(e.mb.CopyBandsText(false).ToUTF8(), text.ToUTF8());
    }
    ZeAudioPluginMBEditor::Of(e.mb).OnBandGraphMenu(e.Graph().BandHandlePixel(0));
    // Nine bands for six band plug-ins. Through the menu the error ends in a message box instead
    // of an exception that leaves the click.
    ZeClipboard::SetText(ZeString::FromUTF8("<Bands BandCount=\"9\"/>"));
    MBEditor::Boxes().clear();
    Click(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("Paste bands"));
    ASSERT_EQ(MBEditor::Boxes().size(), 1u);
    EXPECT_NE(MBEditor::Boxes()[0].find("more bands"), std::string::npos) << MBEditor::Boxes()[0];
    EXPECT_EQ(e.mb.BandCount, 4);
    ZeClipboard::SetText(text);
    // Again two bands first, so that the count of four afterwards is the work of the menu's paste.
    ZeAudioPluginMBEditor::Of(e.mb).CreateDefaultBands(2);
    Click(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("Paste bands"));
    EXPECT_EQ(e.mb.BandCount, 4);

    // "Copy bands" reads the keys as it runs: Shift held copies the compact form, no key plain XML.
    struct Keys
    {
        uint8_t held;
        const char* first;
    };
    for (const Keys& k : {Keys{kModifierShift, "$"}, Keys{0, "<"}})
    {
        SCOPED_TRACE(k.first);
        // Emptied before each copy, so that the text of the previous round cannot satisfy the
        // check.
        ZeClipboard::SetText(ZeString());
        // The keys have to be held while the click runs, because the button looks at them at that
        // moment. They are released straight after, so that later steps do not inherit Shift.
        e.scope.system->modifiers = k.held;
        Click(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("Copy bands"));
        e.scope.system->modifiers = 0;
        EXPECT_EQ(ZeClipboard::GetText().ToUTF8().substr(0, 1), k.first);
    }
}

TEST(ZeMultibandEditorTest, PreviousAndNextBand)
{
    struct Case
    {
        int32_t count;
        int32_t selected;
        int32_t next;
        int32_t previous;
    };
    // Without bands the selection is left alone.
    const Case cases[] = {{4, -1, 0, 2}, {4, 0, 1, 3}, {4, 3, 0, 2}, {1, 0, 0, 0}, {3, 5, 0, 1}, {0, 2, 2, 2}};
    MBEditor e(6, 4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count * 100 + c.selected);
        // Written straight into the fields, because the rows need states such as no bands or a
        // selection beyond the last band.
        e.mb.BandCount = c.count;
        e.mb.SelectedBand = c.selected;
        ZeAudioPluginMBEditor::Of(e.mb).SelectNextBand();
        EXPECT_EQ(e.mb.SelectedBand, c.next);
        // Set again, as the step forward has just changed it and the step back has to begin at the
        // same band.
        e.mb.SelectedBand = c.selected;
        ZeAudioPluginMBEditor::Of(e.mb).SelectPreviousBand();
        EXPECT_EQ(e.mb.SelectedBand, c.previous);
    }
}

namespace
{
// A band plug-in that, while its settings load, asks from another thread whether the processing
// lock of its host could be taken: a load the audio thread may overlap would let it.
class LockProbeBand : public ZeGainTestPlugin
{
public:
    void Store(ZeStoreContext& context) override
    {
        // Counts loads only, and only of a band that already sits in a host plug-in: without a
        // parent there is no outer processing lock to ask about.
        if (!context.IsSaving() && m_parent != nullptr)
        {
            ++loads;
            ZeLock& process = GetRoot().GetProcessLock();
            // The attempt has to come from another thread. The loading thread may own the lock
            // itself, and its own attempt would then say nothing about whether the audio thread is
            // kept out.
            std::thread probe(
                [&]
                {
                    // Success means that nobody held the lock during the load. It is given back at
                    // once and the load is counted as an unlocked one.
                    if (process.Lock(false, 1, false))
                    {
                        process.Unlock(1);
                        ++unlockedLoads;
                    }
                });
            // Waits for the answer before the load goes on. The question is therefore asked in the
            // middle of a load, and the counter written by the other thread may be read here
            // without a lock of its own.
            probe.join();
        }
        ZeGainTestPlugin::Store(context);
    }
    int32_t loads = 0;
    int32_t unlockedLoads = 0;
};

class LockProbeMB : public ZeMBTestPlugin
{
public:
    LockProbeMB()
        : ZeMBTestPlugin(0, false)
    {
        // The base class is told to make no bands and no master, so the four probes added here are
        // all the bands there are. That is what makes the cast in probe() valid.
        for (int32_t i = 0; i < 4; ++i)
            AddBandPlugin(new LockProbeBand());
    }
    LockProbeBand& probe(int32_t i) { return static_cast<LockProbeBand&>(*BandPlugins[static_cast<size_t>(i)]); }
};
} // namespace

// The Reset caption button loads the default band state the way a hosted plug-in's settings load:
// under its host's locks, so the audio thread never meets half-loaded settings, and only that band.
TEST(ZeMultibandEditorTest, ResettingABandLoadsItsDefaultsUnderTheHostLocks)
{
    ZeHostEditorScope scope;
    const bool confirmations = ZeAudioPlugin::s_confirmationEnabled;
    // MBEditor makes its own plug-in and cannot take this one, so the test saves, replaces and
    // restores the hook and the confirmation switch itself.
    const ZeMessageBoxHook previous = ZeMessageBox::SetHook(&MBEditor::Record);
    ZeTestHost host(new LockProbeMB());
    auto& mb = static_cast<LockProbeMB&>(host.plugin());
    mb.SetBandCount(4, false);
    mb.ShowEditor();
    // The host's set-up reads the configuration; the reset is asked without a question here.
    ZeAudioPlugin::s_confirmationEnabled = false;
    mb.probe(1).gain.SetValue(6.0);
    mb.probe(2).gain.SetValue(-3.0);
    // Loads may have happened while the plug-in was set up, so the count before the reset is the
    // one to compare with.
    const int32_t before = mb.probe(1).loads;
    ZeAudioPluginMBEditor::Of(mb).ResetBandSettings(1);
    EXPECT_GT(mb.probe(1).loads, before);
    // The count covers every load of this band since it was made, not just the one of the reset.
    EXPECT_EQ(mb.probe(1).unlockedLoads, 0) << "the load ran with the processing lock free";
    EXPECT_DOUBLE_EQ(mb.probe(1).gain.GetValue(), 0.0) << "the band's defaults";
    EXPECT_DOUBLE_EQ(mb.probe(2).gain.GetValue(), -3.0) << "other bands are not touched";
    mb.DestroyPluginWindow();
    ZeMessageBox::SetHook(previous);
    ZeAudioPlugin::s_confirmationEnabled = confirmations;
}

TEST(ZeMultibandEditorTest, BandPanelsMasterPanelAndComparisonButtons)
{
    {
        MBEditor e(4, 2);
        // Every band plug-in gets its panel when the editor is built, in use or not; of the four
        // only the selected band's is visible.
        ASSERT_EQ(ZeAudioPluginMBEditor::Of(e.mb).GetBandPanels().size(), 4u) << "a panel for every band plug-in";
        for (int32_t i = 0; i < 4; ++i)
        {
            ZePanel* panel = ZeAudioPluginMBEditor::Of(e.mb).GetBandPanels()[static_cast<size_t>(i)];
            EXPECT_EQ(panel->id.ToUTF8(), "Band" + std::to_string(i + 1));
            EXPECT_EQ(panel->GetCaption().ToUTF8(), "Band " + std::to_string(i + 1));
            EXPECT_EQ(panel->flags.visible.Get(), i == 0) << "band 0 selected";
            for (const char* id : {"Reset", "Link", "Prev", "Next"})
                EXPECT_NE(CaptionButton(panel, id), nullptr) << id;
            EXPECT_FALSE(panel->children.IsEmpty()) << "the band plug-in's editor";
        }
        ZeCaptionButton* next = CaptionButton(ZeAudioPluginMBEditor::Of(e.mb).GetBandPanels()[0], "Next");
        ZeControlEventArgs args;
        next->ClickEvent.ExecuteImmediately(args);
        EXPECT_EQ(e.mb.SelectedBand, 1);
        EXPECT_TRUE(ZeAudioPluginMBEditor::Of(e.mb).GetBandPanels()[1]->flags.visible.Get());
        EXPECT_FALSE(ZeAudioPluginMBEditor::Of(e.mb).GetBandPanels()[0]->flags.visible.Get());
        // The same button of panel 0 is pressed again, although band 1 is selected now. It steps
        // on from the selected band and not from the band of its own panel, so it goes from 1 back
        // to 0.
        next->ClickEvent.ExecuteImmediately(args);
        EXPECT_EQ(e.mb.SelectedBand, 0) << "two bands in use: wraps";

        ASSERT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetMasterPanel(), nullptr);
        EXPECT_NE(CaptionButton(ZeAudioPluginMBEditor::Of(e.mb).GetMasterPanel(), "Enable"), nullptr);

        // The band graph's mute, solo and bypass switches show the editor's three icons.
        for (int32_t kind = 0; kind < 3; ++kind)
        {
            const ZeAlphaMask* icon = ZeAudioPluginMBEditor::Of(e.mb).GetSwitchIcon(kind);
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->GetWidth(), 12);
            EXPECT_EQ(icon->GetHeight(), 12);
            // The graph draws with the editor's own icon objects: the pointers are equal, so the
            // icons have to live as long as the graph uses them.
            EXPECT_EQ(ZeAudioPluginMBEditor::Of(e.mb).BandGraph->switchIcons[kind], icon);
        }
        // The first pixel of the fourth row of a mask 12 wide. That it is not 0 shows that the
        // icon has content and is not an empty mask of the right size.
        EXPECT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetSwitchIcon(0)->GetBytes()[3 * 12], 0) << "the speaker";

        // Looked up by name in the global panel; the casts rely on both controls being buttons,
        // and the null checks follow before either is used.
        auto* zero =
            static_cast<ZeButton*>(Find(ZeAudioPluginMBEditor::Of(e.mb).GetGlobalParametersPanel(), "drywetb0"));
        auto* full =
            static_cast<ZeButton*>(Find(ZeAudioPluginMBEditor::Of(e.mb).GetGlobalParametersPanel(), "drywetb100"));
        ASSERT_NE(zero, nullptr);
        ASSERT_NE(full, nullptr);
        // The global panel is a grid of three columns: labels, value buttons, and the dry/wet
        // comparison pair together in a small panel beside its value button; a gain spans the last two.
        ZeControl* globals = ZeAudioPluginMBEditor::Of(e.mb).GetGlobalParametersPanel();
        ASSERT_NE(dynamic_cast<ZeLayoutGrid*>(ZeLayout::GetLastLayout(globals)), nullptr);
        EXPECT_EQ(zero->parent, full->parent);
        EXPECT_EQ(zero->parent->parent, globals);
        EXPECT_EQ(ZeLayout::GetCellLow(zero->parent), 1);
        int32_t wide = 0;
        ZeControl* first = nullptr;
        // Picks the children that the grid places up to its column 2, leaving out the pair's
        // panel. The first one found serves as the measure for the positions below.
        for (ZeControl* child : globals->children)
            if (child->flags.layoutManaged && child != zero->parent && ZeLayout::GetCellLow(child) == 2)
            {
                first = first != nullptr ? first : child;
                ++wide;
            }
        EXPECT_EQ(wide, 2) << "the input and output gains each span two columns";
        ASSERT_NE(first, nullptr);
        EXPECT_LT(zero->parent->windowPosition.x, first->windowPosition.x + first->clientRect.x2)
            << "the pair lies in the columns the gains span";
        EXPECT_GT(zero->parent->windowPosition.x, first->windowPosition.x) << "beside the value button";
        // Both are set by hand, a state that the buttons themselves do not leave. The click on the
        // 100 % button must clear the other flag and keep its own.
        e.mb.DryWet0 = true;
        e.mb.DryWet100 = true;
        Click(full);
        EXPECT_FALSE(e.mb.DryWet0) << "at most one of the pair";
        EXPECT_TRUE(e.mb.DryWet100);
    }
    {
        // FixedBands is read when the editor is built, so this needs a second editor. The graph
        // and the band panels go, while the master and the global parameters stay.
        MBEditor e(4, 2, true);
        EXPECT_EQ(ZeAudioPluginMBEditor::Of(e.mb).GetBandGraphView(), nullptr) << "FixedBands: no band graph";
        EXPECT_TRUE(ZeAudioPluginMBEditor::Of(e.mb).GetBandPanels().empty());
        EXPECT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetMasterPanel(), nullptr);
        EXPECT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetGlobalParametersPanel(), nullptr);
    }
}

// The band editor's captioned controls: the global parameters and the master panel stack from the
// top of the plug-in parameter container with their help texts; a control attached to a caption
// control becomes its content, and lends it its help when none is given.
TEST(ZeMultibandEditorTest, CaptionedControlsGoToTheTopOfTheBandEditor)
{
    MBEditor e(4, 2);
    ZeAudioPluginMBEditor& editor = ZeAudioPluginMBEditor::Of(e.mb);
    ZePanel* master = editor.GetMasterPanel();
    ZeControl* globals = editor.GetGlobalParametersPanel();
    ASSERT_NE(master, nullptr);
    ASSERT_NE(globals, nullptr);
    ZeControl* container = master->parent;
    EXPECT_EQ(container->id.ToUTF8(), "PluginParametersContainer");
    EXPECT_EQ(globals->parent, container);
    auto* layout = dynamic_cast<ZeSideLayout*>(ZeLayout::GetLastLayout(container));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->direction, 2) << "from the top";
    EXPECT_TRUE(master->flags.layoutManaged);
    EXPECT_LE(globals->windowPosition.y, master->windowPosition.y) << "the global parameters first";
    // A search from the end limited to position 0 finds the text only at the very beginning, so
    // this means "starts with".
    EXPECT_EQ(master->help.ToUTF8().rfind("<name>Master panel</name> contains parameters of the master effect", 0), 0u);

    struct Case
    {
        const char* name;
        const char* controlHelp;
        const char* givenHelp;
        const char* expected;
    };
    // The help that is given wins; the control's own help is used when the given one is empty.
    const Case cases[] = {
        {"the given help", "<name>Own</name>", "<name>Given</name>", "<name>Given</name>"},
        {"the control's own help", "<name>Own</name>", "", "<name>Own</name>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* caption = new ZePanel(container, ZeString("Extra"), true);
        auto* content = new ZePanel(caption, ZeString("ExtraContent"), false);
        content->SetHelp(ZeString::FromUTF8(c.controlHelp));
        // The caption panel becomes the part of the container's layout and the content fills it as
        // its overlay control, which the checks below follow in this order.
        editor.AttachBandControl(content, caption, ZeString::FromUTF8(c.givenHelp));
        EXPECT_EQ(caption->overlayControl, content);
        EXPECT_TRUE(caption->flags.layoutManaged);
        EXPECT_EQ(caption->help.ToUTF8(), c.expected);
    }
}

TEST(ZeMultibandEditorTest, TheBandGraphLiesInTheCrossoverPanelWhoseStateALoadShows)
{
    {
        MBEditor e(4, 2);
        ZeCollapsiblePanel* panel = ZeAudioPluginMBEditor::Of(e.mb).GetCrossoverPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->id.ToUTF8(), "BandsContainer");
        EXPECT_EQ(panel->title.ToUTF8(), "Crossover");
        ASSERT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetBandGraphView(), nullptr);
        // The view's parent is the inner container of the panel, the part that folds away, and not
        // the panel itself.
        EXPECT_EQ(ZeAudioPluginMBEditor::Of(e.mb).GetBandGraphView()->parent, panel->container);
        EXPECT_FALSE(panel->IsPanelCollapsed());

        // A loaded state folds the panel and switches the master off, and the editor shows both.
        ZeXMLElement state(ZeString("state"));
        ZeStoreContext save{ZeStoreContext::kSaving, &state};
        // Saves the plug-in's whole state and then changes two attributes in it. All the rest
        // loads back as it was, so what the editor shows afterwards comes from these two.
        e.mb.Store(save);
        state.SetAttribute(ZeString("CollapsedBandEditor"), ZeVariant(true));
        state.SetAttribute(ZeString("MasterEnabled"), ZeVariant(false));
        ZeStoreContext load{0, &state};
        e.mb.Store(load);
        // Loading changes the plug-in alone; the open editor takes over the folded panel and the
        // master's switch with this call.
        e.mb.RefreshAfterLoad();
        EXPECT_TRUE(panel->IsPanelCollapsed());
        EXPECT_TRUE(panel->appliedCollapsed) << "the panel shows its folded state";
        ASSERT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetMasterEnableButton(), nullptr);
        EXPECT_FALSE(ZeAudioPluginMBEditor::Of(e.mb).GetMasterEnableButton()->IsSwitched());
        EXPECT_FALSE(ZeAudioPluginMBEditor::Of(e.mb).GetMasterPanel()->flags.enabled)
            << "the master's controls follow its switch";
    }
    {
        // The flag has to be set before the editor is built, which is what the configure callback
        // is for. Without the collapsible panel there is no crossover panel, yet the graph must
        // still be there.
        MBEditor e(4, 2, false, false, [](ZeMBTestPlugin& mb) { mb.CollapsibleBandEditor = false; });
        EXPECT_EQ(ZeAudioPluginMBEditor::Of(e.mb).GetCrossoverPanel(), nullptr);
        ASSERT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetBandGraphView(), nullptr)
            << "the band graph sits in the editor itself";
    }
}

TEST(ZeMultibandEditorTest, PicturesOfTheBandGraphAndTheAnalyzer)
{
    MBEditor e(6, 4);
    e.mb.BandGains[0]->SetValue(6.0);
    e.mb.BandGains[2]->SetValue(-9.0);
    e.mb.BandPanoramas[2]->SetValue(0.6);
    e.mb.BandMutes[3]->SetOn(true);
    // The mute was set directly on its parameter, so the solo states and then the graph are
    // brought up to date by hand before the picture is taken.
    e.mb.UpdateSolos();
    ZeAudioPluginMBEditor::Of(e.mb).InitBandGraph();
    ZeBitmap bands = ViewPicture(e);

    // Two tones through the plug-in, then the analyzer's curve behind the bands.
    e.mb.BandMutes[3]->SetOn(false);
    e.mb.CrossoverAnalyzer.Alpha = 1.0f;
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    ZeAudioPluginMBEditor::Of(e.mb).InitBandGraph();
    // Two tones over a quiet noise floor, so that the curve runs across the whole graph.
    std::vector<float> tones = Noise(48000, 7);
    // The noise of -0.5 to 0.5 is halved, and the tones of 200 Hz and 3 kHz are added at 0.5 and
    // 0.25. The fixed seed makes the signal, and with it the stored picture, the same in every
    // run.
    for (size_t k = 0; k < tones.size(); ++k)
        tones[k] = static_cast<float>(0.5 * tones[k] + 0.5 * std::sin(2 * 3.141592653589793 * 200.0 * k / 48000.0) +
                                      0.25 * std::sin(2 * 3.141592653589793 * 3000.0 * k / 48000.0));
    RunSignal(e.host, tones, 512);
    // Refresh says whether the view took over a curve. Without one the second picture would show
    // the bands alone, so the test stops here.
    ASSERT_TRUE(e.View().Refresh());
    ZeBitmap analyzer = ViewPicture(e);
    // Both pictures are complete before either is compared, so a difference in the first does not
    // keep the second from being made.
    modulargridtest::ExpectStoredPicture(bands, "mb-band-graph.png");
    modulargridtest::ExpectStoredPicture(analyzer, "mb-analyzer-view.png");
}

// Over a frequency crossover the analysis says how the band graph labels its levels: dB texts on
// the first value axis, its level scale with the same texts on a second one, and the horizontal
// grid beside that second axis only when asked; the other crossovers keep their own axes.
TEST(ZeMultibandEditorTest, TheAnalysisFlagsChooseTheBandGraphsLevelAxes)
{
    MBEditor e;
    ZeSpectralAnalyzer& analysis = e.mb.CrossoverAnalyzer;
    ZeAnalyzerView& view = e.View();
    struct Case
    {
        const char* name;
        int32_t type;
        bool levelTexts, secondAxis, grid;
        const char* firstText; // the first value axis' text of 6
        bool secondShown, gridShown;
    };
    // The three switches act on the four frequency crossovers in the first rows. The third row
    // shows that the grid switch counts only beside a second axis: without that axis the grid
    // stays. The last row repeats settings that would hide the texts, over a level crossover,
    // where they change nothing.
    const Case cases[] = {
        {"all on (the plug-in's own)", ZeAudioPluginMB::Analog, true, true, true, "+6.00 dB", true, true},
        {"no grid beside the second axis", ZeAudioPluginMB::Hybrid, true, true, false, "+6.00 dB", true, false},
        {"no second axis keeps the grid", ZeAudioPluginMB::LinearPhase, true, false, false, "+6.00 dB", false, true},
        {"no level texts", ZeAudioPluginMB::AnalogLP, false, true, true, nullptr, true, true},
        {"a level crossover ignores them", ZeAudioPluginMB::Level, false, true, false, "+6.00 dB", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        analysis.LevelAxisTexts = c.levelTexts;
        analysis.SecondLevelAxis = c.secondAxis;
        analysis.GridWithSecondAxis = c.grid;
        // The type is changed before the view is configured, since the choice of axes depends on
        // both the type and the three switches.
        e.mb.SetType(c.type);
        ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
        view.ActualiseGraphs();
        const std::string first = view.GetYValueText(6.0).ToUTF8();
        // A null firstText means that the first axis must not speak of dB at all; its exact text
        // is then left open.
        if (c.firstText != nullptr)
            EXPECT_EQ(first, c.firstText);
        else
            EXPECT_EQ(first.find("dB"), std::string::npos) << first;
        EXPECT_EQ((view.flagsB & ZeGraphEditor::kB_SecondAxisShown) != 0, c.secondShown);
        EXPECT_EQ((view.flagsB & ZeGraphEditor::kB_HorizontalGrid) != 0, c.gridShown);
        if (c.secondShown)
        {
            // Turns the readout to the second axis and marks the first as not shown, so that the
            // text asked for next comes from the second axis.
            view.flagsB |= ZeGraphEditor::kB_ReadoutSecondAxis;
            view.flagsA &= static_cast<uint8_t>(~ZeGraphEditor::kA_FirstAxisShown);
            EXPECT_EQ(view.GetValueAxisText(6.0).ToUTF8(), "+6.00 dB") << "the second axis reads dB texts too";
        }
    }
    analysis.LevelAxisTexts = analysis.SecondLevelAxis = analysis.GridWithSecondAxis = true;
    e.mb.SetType(ZeAudioPluginMB::Analog);
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
}

TEST(ZeMultibandEditorTest, TheShownSonogramFollowsTheAnalyzersFrames)
{
    MBEditor e;
    // The lowest bit of the capability flags says that a sonogram is offered at all; switching it
    // on without that bit would show nothing.
    e.mb.CrossoverAnalyzer.CapabilityFlags |= 1;
    e.mb.CrossoverAnalyzer.SonogramEnabled = true;
    e.mb.SetupCrossoverAnalysis();
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    // The first paint gives the rows their count; from then on rows come from the frames the
    // blocks complete, without the view's refresh.
    ViewPicture(e);
    ASSERT_GT(e.View().GetSonogram().GetHistoryLength(), 0);
    // Frames may have been analysed before the paint, so the number of new ones is taken as a
    // difference.
    const int64_t before = e.mb.CrossoverAnalysis->GetFrameCount(0);
    RunSignal(e.host, Noise(24000, 3), 512);
    const int64_t frames = e.mb.CrossoverAnalysis->GetFrameCount(0) - before;
    ASSERT_GT(frames, 0);
    // Each completed frame adds one row, and the waiting rows are limited to kMaxPending, hence
    // the smaller of the two numbers.
    EXPECT_EQ(e.View().GetSonogram().GetPendingCount(), std::min<int64_t>(frames, Sonogram::kMaxPending));
    // Switched off, it takes no more; the analysis set up again clears what it held.
    e.mb.CrossoverAnalyzer.SonogramEnabled = false;
    e.mb.SetupCrossoverAnalysis();
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    EXPECT_EQ(e.View().GetSonogram().GetPendingCount(), 0);
    // The signal goes on running after the sonogram was switched off; a listener left behind would
    // let the count grow again.
    RunSignal(e.host, Noise(24000, 4), 512);
    EXPECT_EQ(e.View().GetSonogram().GetPendingCount(), 0);
    // Shown again, but over a crossover without a frequency axis: no sonogram, no rows either.
    e.mb.CrossoverAnalyzer.SonogramEnabled = true;
    // The sonogram is switched on in the settings here, but the type has no frequency axis, and
    // that alone must keep rows from coming in.
    e.mb.SetType(ZeAudioPluginMB::Level);
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    RunSignal(e.host, Noise(24000, 6), 512);
    EXPECT_EQ(e.View().GetSonogram().GetPendingCount(), 0);
    e.mb.SetType(ZeAudioPluginMB::Analog);
    // A closed editor leaves the engine no listener to call.
    e.mb.CrossoverAnalyzer.SonogramEnabled = true;
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    // The view that was listening is destroyed with the window.
    e.mb.DestroyPluginWindow();
    // Counts one open view by hand, so that the analysis still runs without an editor and would
    // call a listener that was left behind. The count is lowered again after the blocks.
    ++e.mb.CrossoverAnalysis->openViews;
    RunSignal(e.host, Noise(24000, 5), 512);
    --e.mb.CrossoverAnalysis->openViews;
}

TEST(ZeMultibandEditorTest, ASonogramSwitchedOffForgetsItsRows)
{
    MBEditor e;
    e.mb.CrossoverAnalyzer.CapabilityFlags |= 1;
    e.mb.CrossoverAnalyzer.SonogramEnabled = true;
    e.mb.SetupCrossoverAnalysis();
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    ViewPicture(e);
    RunSignal(e.host, Noise(24000, 3), 512);
    // The sonogram must hold rows before it is switched off, otherwise the zeros checked at the
    // end would prove nothing.
    ASSERT_GT(e.View().GetSonogram().GetPendingCount(), 0);
    ASSERT_GT(e.View().GetSonogram().GetHistoryLength(), 0);
    // Only the graphs change (no set-up of the analysis): the sonogram is cleared all the same.
    e.mb.CrossoverAnalyzer.SonogramEnabled = false;
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    // All three are emptied: the rows waiting, the history already taken in and the picture tiles
    // made from it.
    EXPECT_EQ(e.View().GetSonogram().GetPendingCount(), 0);
    EXPECT_EQ(e.View().GetSonogram().GetHistoryLength(), 0);
    EXPECT_EQ(e.View().GetSonogram().GetTileCount(), 0);
}

TEST(ZeMultibandEditorTest, TheChannelModeAndTheGraphSwitchesReachTheAnalysisAndItsView)
{
    MBEditor e;
    ZeSpectralAnalyzer& settings = e.mb.CrossoverAnalyzer;
    // Counts over both signals and all graphs, so it gives the number of enabled graphs times the
    // number of signals analysed.
    const auto shownCurves = [&]
    {
        int32_t n = 0;
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t k = 0; k < ZeAnalyzerView::kGraphs; ++k)
                n += e.View().IsShown(e.View().GetCurve(c, k)) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shownCurves(), 2) << "input and output (the default of two input buses): two curves of graph 0";
    settings.Source = 1;
    // The two calls go together and in this order: the first hands the settings to the analysis,
    // the second lets the view choose its curves by them.
    e.mb.SetupCrossoverAnalysis();
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    EXPECT_EQ(shownCurves(), 1) << "the mix of one stage: one curve";

    // "Left and right" of one stage analyses both channels and shows a second curve; a second
    // graph switched on shows its curves too.
    settings.AnalyzerChannelMode = 3;
    settings.GraphEnabled[2] = true;
    e.mb.SetupCrossoverAnalysis();
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    EXPECT_EQ(e.mb.CrossoverAnalysis->channelMode, 3);
    EXPECT_TRUE(e.View().IsShown(e.View().GetCurve(1, 0)));
    EXPECT_TRUE(e.View().IsShown(e.View().GetCurve(1, 2)));
    // Graphs 0 and 2, each with a left and a right curve.
    EXPECT_EQ(shownCurves(), 4);
    RunSignal(e.host, Noise(24000, 9), 512);
    // Index 1 is the second channel. That it completed frames shows that the right signal is
    // analysed and not just given a curve to draw.
    EXPECT_GT(e.mb.CrossoverAnalysis->GetFrameCount(1), 0);
    ASSERT_TRUE(e.View().Refresh());
    const float* right = e.View().GetCurve(1, 0).curve;
    EXPECT_GT(*std::max_element(right, right + ZeSpectrumCurveGraph::kPoints), 0.0f);

    // Back to the mix: one channel, so one curve per graph again.
    settings.AnalyzerChannelMode = 2;
    e.mb.SetupCrossoverAnalysis();
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    EXPECT_EQ(shownCurves(), 2);
}

TEST(ZeMultibandEditorTest, TheViewTiltsItsCurvesByTheSlopeAndShowsTheViewType)
{
    MBEditor e;
    ZeSpectralAnalyzer& settings = e.mb.CrossoverAnalyzer;
    settings.Freeze = false;
    settings.SmoothingWidth = settings.SmoothingMinWidth = 0.0; // no smoothing until set up
    // The one signal of this test; from here on only settings change, so differences between the
    // curves below come from the display and not from new frames.
    RunSignal(e.host, Noise(24000, 11), 512);
    // Sets the three values, refreshes the view and returns a copy. The copy is needed because
    // every refresh overwrites the view's own curve.
    const auto curve = [&](double slope, double gain, bool normalize)
    {
        settings.Slope = slope;
        settings.Gain = gain;
        settings.Normalize = normalize;
        EXPECT_TRUE(e.View().Refresh());
        const float* c = e.View().GetCurve().curve;
        return std::vector<float>(c, c + ZeSpectrumCurveGraph::kPoints);
    };
    const std::vector<float> flat = curve(0.0, 0.0, true);
    const std::vector<float> tilted = curve(6.0, 0.0, true);
    // 6 dB per octave turns about 1 kHz: about 20 dB up at 20 kHz, 34 dB down at 20 Hz.
    EXPECT_NEAR(20.0 * std::log10(tilted[1023] / flat[1023]), 6.0 * std::log2(20.0), 0.1);
    // At 20 kHz, 4.32 octaves above 1 kHz, 6 dB an octave give +25.9 dB; at 20 Hz, 5.64 octaves
    // below it, they give -33.9 dB. Points 1023 and 0 are these two ends.
    EXPECT_NEAR(20.0 * std::log10(tilted[0] / flat[0]), -6.0 * std::log2(50.0), 0.1);
    // The gain counts only while the curves are not normalised.
    EXPECT_EQ(curve(0.0, 6.0, true), flat);
    const std::vector<float> louder = curve(0.0, 6.0, false);
    // This curve was refreshed without normalisation and is compared with one refreshed with it.
    // They still differ by just the 6 dB of gain, as normalising works through a separate scale
    // and leaves the points alone.
    EXPECT_NEAR(20.0 * std::log10(louder[500] / flat[500]), 6.0, 1e-3);

    // The smoothing widths the settings set up smooth the curve (noise: a rough curve before).
    const auto roughness = [](const std::vector<float>& c)
    {
        // Adds up the steps between neighbouring points in logarithms, so a jump counts the same
        // at a low as at a high level. The tiny 1e-20 keeps the logarithm finite where a point is
        // 0.
        double sum = 0;
        for (size_t i = 1; i < c.size(); ++i)
            sum += std::fabs(std::log(c[i] + 1e-20) - std::log(c[i - 1] + 1e-20));
        return sum;
    };
    settings.Smoothness = 0.05;
    settings.MinSmoothness = 1.0;
    // Turns the two smoothness settings into the widths that the view uses. The widths were set to
    // 0 above, so without this call nothing would be smoothed.
    settings.SetupSmoothing();
    const std::vector<float> smooth = curve(0.0, 0.0, true);
    EXPECT_LT(roughness(smooth), 0.5 * roughness(flat));

    settings.ViewType = 1;
    // From 20 Hz to 20 kHz are almost 10 octaves, and three bars to the octave make 30.
    EXPECT_EQ(e.View().GetCurve().ResolveBarCount(), 30) << "third-octave bars";
}

namespace
{
/// The analyzer graphs in the view's list, as (graph, curve) pairs; the comparison is (5, 0).
std::vector<std::pair<int32_t, int32_t>> ShownAnalyzerGraphs(ZeAnalyzerView& view)
{
    std::vector<std::pair<int32_t, int32_t>> shown;
    // Walks the view's own list and recognises the analyzer's graphs by their addresses; other
    // graphs in the list are passed over. The pairs come in the order of the list, so comparing
    // them also checks the order.
    for (ZeGraph* graph : view.graphs)
    {
        for (int32_t e = 0; e < ZeAnalyzerView::kGraphs; ++e)
            for (int32_t k = 0; k < 2; ++k)
                if (graph == &view.GetCurve(k, e))
                    shown.emplace_back(e, k);
        if (graph == &view.GetComparison())
            shown.emplace_back(5, 0);
    }
    return shown;
}

/// Offers the input stage but no side-chain (Source 0 "Input", 1 "Output", 2 "Input & Output").
void OfferInputOnly(ZeSpectralAnalyzer& a)
{
    // Clears the bit 0x02 of the side-chain and sets the bit 0x04 of the input. What is offered
    // decides how Source is numbered, so this has to be fixed before a source is chosen.
    a.CapabilityFlags = static_cast<uint8_t>((a.CapabilityFlags & ~0x02) | 0x04);
}

/// The output alone, in a channel mode.
void AnalyseTheOutput(ZeSpectralAnalyzer& a, int32_t channelMode)
{
    // The source 1 means the output only after the side-chain was taken out of the offer, hence
    // the order of these lines.
    OfferInputOnly(a);
    a.Source = 1;
    a.AnalyzerChannelMode = channelMode;
}

/// Runs different left and right signals through the host in blocks of n.
void RunStereo(ZeTestHost& host, const std::vector<float>& left, const std::vector<float>& right, int32_t n)
{
    // Runs whole blocks only; a rest shorter than n is dropped. Of 48000 samples in blocks of 512,
    // 93 blocks or 47616 samples are run.
    for (size_t start = 0; start + static_cast<size_t>(n) <= left.size(); start += static_cast<size_t>(n))
    {
        for (size_t c = 0; c < host.inputs.size(); ++c)
        {
            // All input channels get a block of silence first, so those beyond the first two, such
            // as a side-chain, carry no samples of an earlier run.
            host.inputs[c].assign(static_cast<size_t>(n), 0.0f);
            if (c < 2)
                for (int32_t k = 0; k < n; ++k)
                    host.inputs[c][static_cast<size_t>(k)] = (c == 0 ? left : right)[start + static_cast<size_t>(k)];
        }
        host.Process(n);
    }
}

std::vector<float> Tone(double frequency, size_t length, double amplitude)
{
    // The phase is counted from the start of the signal at 48 kHz, so two calls of different
    // length begin with the same samples.
    std::vector<float> v(length);
    for (size_t k = 0; k < length; ++k)
        v[k] = static_cast<float>(amplitude * std::sin(2 * 3.141592653589793 * frequency * k / 48000.0));
    return v;
}

double PeakFrequency(const float* curve)
{
    // The position of the highest of the 1024 display points, turned into hertz. An empty curve
    // would give point 0, the lower end, and not an error.
    return ZeSpectrumAnalyzer::PointFrequency(static_cast<double>(std::max_element(curve, curve + 1024) - curve));
}
} // namespace

TEST(ZeMultibandEditorTest, EnabledAnalyzerGraphsShowTheirCurvesWithTheirLooks)
{
    MBEditor e;
    ZeSpectralAnalyzer& a = e.mb.CrossoverAnalyzer;
    OfferInputOnly(a);
    // Every graph gets values of its own, so a look handed to the wrong graph shows up. The peak
    // marks are on for graphs 0, 2 and 4.
    for (int32_t i = 0; i < 5; ++i)
    {
        ZeAnalyzerGraphStyle& style = a.GraphStyles[i];
        style.Fill = 0.1f * static_cast<float>(i + 1);
        style.Line = 0.5f + 0.1f * static_cast<float>(i);
        style.LineWidth = i + 1;
        style.Peaks = i % 2 == 0;
    }
    a.Alpha = 0.6f;
    using Shown = std::vector<std::pair<int32_t, int32_t>>;
    struct Case
    {
        const char* name;
        bool enabled[5];
        int32_t source;
        int32_t channelMode;
        bool analyzer;
        bool comparison;
        Shown expected;
    };
    // A second curve appears when two signals are analysed: in channel mode 3 (left and right) or
    // with source 2 (input and output). One channel or one stage alone gives a single curve,
    // numbered 0. The comparison does not depend on the analyzer and stays when it is off.
    const Case cases[] = {
        {"the first graph of the output", {true, false, false, false, false}, 1, 2, true, false, {{0, 0}}},
        {"two graphs, left and right",
         {true, false, true, false, false},
         1,
         3,
         true,
         false,
         {{0, 0}, {0, 1}, {2, 0}, {2, 1}}},
        {"the right channel alone is one curve", {false, true, false, false, false}, 1, 1, true, false, {{1, 0}}},
        {"input and output in mix mode", {false, false, false, false, true}, 2, 2, true, false, {{4, 0}, {4, 1}}},
        {"all five of the input",
         {true, true, true, true, true},
         0,
         0,
         true,
         true,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {"the analyzer off keeps the comparison", {true, true, false, false, false}, 1, 3, false, true, {{5, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The whole set of switches is replaced for each row, so no graph stays on from the row
        // before.
        std::copy(std::begin(c.enabled), std::end(c.enabled), std::begin(a.GraphEnabled));
        a.Source = c.source;
        a.AnalyzerChannelMode = c.channelMode;
        a.Enabled = c.analyzer;
        a.ComparisonEnable = c.comparison;
        e.mb.SetupCrossoverAnalysis();
        ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
        EXPECT_EQ(ShownAnalyzerGraphs(e.View()), c.expected);
        for (const auto& [entry, second] : c.expected)
        {
            // The comparison has no entry among the curves of the view; its index 5 must not reach
            // GetCurve.
            if (entry == 5)
                continue;
            const ZeAnalyzerGraphStyle& style = a.GraphStyles[entry];
            const ZeSpectrumCurveGraph& graph = e.View().GetCurve(second, entry);
            EXPECT_FLOAT_EQ(graph.opacity, 0.6f);
            EXPECT_FLOAT_EQ(graph.fillOpacity, style.Fill);
            EXPECT_FLOAT_EQ(graph.lineOpacity, style.Line);
            EXPECT_EQ(graph.lineWidth, style.LineWidth);
            EXPECT_EQ(graph.peakLabels, second == 0 && style.Peaks) << "only first curves mark their peaks";
            // The first and the second curve of one graph share its style except for the colour:
            // the second takes Color1. That is what tells left from right.
            const uint32_t color = second == 1 ? style.Color1 : style.Color0;
            EXPECT_EQ(graph.customColor.ToUInt32(), color) << entry << "/" << second;
        }
    }
}

// The frequency crossovers' view reads the analyzer's levels on its right scale, from the
// resolution to 0 dB, made again only when the resolution changes; the band gains keep the left
// one, and a level crossover, which shows no analyzer, has no right scale.
TEST(ZeMultibandEditorTest, TheAnalyzersLevelScaleFollowsItsResolution)
{
    MBEditor e;
    ZeSpectralAnalyzer& a = e.mb.CrossoverAnalyzer;
    ZeAudioPluginMBEditor& editor = ZeAudioPluginMBEditor::Of(e.mb);
    // Joins the labels of the level axis into one text to search in. Lines without a label add
    // nothing, and without an axis the text stays empty.
    const auto scale = [&e]
    {
        std::string text;
        const ZeGraphAxis* axis = e.View().GetLevelAxis();
        for (int32_t i = 0; axis != nullptr && i < axis->lines.Count(); ++i)
            text += axis->lines[i]->label.Get() != nullptr ? axis->lines[i]->label.Get()->text.ToUTF8() + " " : "";
        return text;
    };
    a.ResolutiondB = -60;
    editor.ConfigureBandGraph();
    ASSERT_NE(e.View().GetLevelAxis(), nullptr);
    EXPECT_EQ(e.View().secondAxis, e.View().GetLevelAxis());
    EXPECT_NE(e.View().firstAxis, e.View().GetLevelAxis()) << "the band gains keep the left scale";
    const std::string sixty = scale();
    EXPECT_NE(sixty.find("-60"), std::string::npos) << sixty;
    // The number of times the scale was built. Configuring again with -60 must not raise it, and
    // the change to -90 must raise it by one.
    const int32_t builds = e.View().GetLevelAxisBuilds();
    editor.ConfigureBandGraph();
    EXPECT_EQ(e.View().GetLevelAxisBuilds(), builds) << "the same resolution keeps the scale";
    a.ResolutiondB = -90;
    editor.ConfigureBandGraph();
    EXPECT_EQ(e.View().GetLevelAxisBuilds(), builds + 1);
    EXPECT_NE(scale().find("-90"), std::string::npos) << scale();

    // Only the choice is changed and the crossover is not rebuilt, which is enough for the view to
    // pick its axes.
    e.mb.CrossoverTypeChoice.SetIndex(ZeAudioPluginMB::Level);
    editor.ConfigureBandGraph();
    EXPECT_EQ(e.View().secondAxis, nullptr);
}

TEST(ZeMultibandEditorTest, MicroSonogramRowsAndAutomaticColours)
{
    MBEditor e;
    ZeSpectralAnalyzer& a = e.mb.CrossoverAnalyzer;
    AnalyseTheOutput(a, 3);
    // Switched off for every graph and the comparison first, so that the rows numbered below are
    // those switched on here and no default ones.
    for (ZeAnalyzerGraphStyle& style : a.GraphStyles)
        style.ShowColorValues = false;
    // Rows number the graphs that draw a row, in graph order; a filled one draws no row; the
    // comparison takes the next number without using it up.
    a.GraphStyles[1].ShowColorValues = true;
    // Graph 1 gets row 0. Graph 2 is filled and takes no number, so graph 3 gets row 1 and the
    // comparison row 2. A curve without a row has the number -1.
    a.GraphStyles[2].ShowColorValues = true;
    a.GraphStyles[2].ShowColorValuesFill = true;
    a.GraphStyles[3].ShowColorValues = true;
    a.GraphStyles[5].ShowColorValues = true;
    // Colours without alpha give the automatic looks.
    a.GraphStyles[1].Color1 = 0x00000000u;
    a.GraphStyles[3].Color0 = 0x00FF0000u;
    a.GraphStyles[5].Color0 = 0x00123456u;
    a.SonogramAlpha = 0.5f;
    a.Alpha = 0.6f;
    a.RainbowAlpha = 0.25f;
    // Applies the looks directly; no signal is run and no analysis is set up, as these checks read
    // the graphs' properties only.
    e.View().ActualiseGraphs();
    ZeAnalyzerView& v = e.View();
    // The rainbow graph is on by default; every curve and the comparison take its opacity.
    for (ZeSpectrumCurveGraph* curve : {&v.GetCurve(0, 0), &v.GetCurve(1, 4), &v.GetComparison()})
    {
        EXPECT_TRUE(curve->rainbow);
        EXPECT_FLOAT_EQ(curve->rainbowOpacity, 0.25f);
    }
    a.RainbowEnabled = false;
    e.View().ActualiseGraphs();
    EXPECT_FALSE(v.GetCurve(0, 2).rainbow);
    EXPECT_EQ(v.GetCurve(0, 0).labelNumber, -1);
    EXPECT_EQ(v.GetCurve(0, 1).labelNumber, 0);
    EXPECT_EQ(v.GetCurve(0, 2).labelNumber, -1) << "a filled micro-sonogram has no row";
    EXPECT_EQ(v.GetCurve(0, 3).labelNumber, 1);
    EXPECT_EQ(v.GetComparison().labelNumber, 2);
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(v.GetCurve(1, i).labelNumber, -1) << "second curves draw no row";
    }
    // The colour is decided for each curve alone. Graph 1 had the second colour without alpha, so
    // its second curve is automatic, while its first keeps the colour of the style.
    EXPECT_EQ(v.GetCurve(1, 1).customColor.ToUInt32(), ZeAnalyzerView::kAutomaticCurveColor);
    EXPECT_EQ(v.GetCurve(0, 1).customColor.ToUInt32(), a.GraphStyles[1].Color0);
    EXPECT_EQ(v.GetCurve(0, 3).customColor.ToUInt32(), ZeAnalyzerView::kAutomaticCurveColor);
    EXPECT_EQ(v.GetComparison().customColor.ToUInt32(), ZeAnalyzerView::kAutomaticComparisonColor);
    // The sonogram's opacity is its own times that of all graphs.
    EXPECT_FLOAT_EQ(v.GetSonogram().opacity, 0.3f);
}

TEST(ZeMultibandEditorTest, TheSharedMaximumNormalisesTheShownGraphsTogether)
{
    MBEditor e;
    ZeSpectralAnalyzer& a = e.mb.CrossoverAnalyzer;
    AnalyseTheOutput(a, 2);
    a.GraphEnabled[0] = a.GraphEnabled[2] = true;
    ZeAnalyzerView& v = e.View();
    // Writes straight into a curve: all 0 but for one point, at a place of its own for each graph.
    // The curve's maximum is then exactly the given value, without a signal.
    auto peak = [&](int32_t entry, int32_t second, float value)
    {
        float* curve = v.GetCurve(second, entry).curve;
        std::fill(curve, curve + 1024, 0.0f);
        curve[100 + 50 * entry] = value;
    };
    // Without the two decoys the maximum is 0.5. The 8 sits in a graph that is switched off and
    // must not count at all; the 4 sits in a second curve and counts in some rows.
    peak(0, 0, 0.5f);
    peak(2, 0, 0.25f);
    peak(1, 0, 8.0f); // graph 1 is not enabled
    peak(0, 1, 4.0f); // a second curve counts only while two signals are analysed
    struct Case
    {
        const char* name;
        int32_t source;
        int32_t channelMode;
        bool normalize;
        bool above0;
        bool global;
        float maximum;
        float scale0;
        float scale2;
    };
    // The scale is 1 divided by the maximum: 0.5 gives 2 and 4 gives 0.25. A maximum above 1 is
    // left alone when normalising above 0 dB is off. With separate maxima graph 2 uses its own
    // 0.25 and gets 4. The maximum is reported even when nothing is normalised.
    const Case cases[] = {
        {"one curve each", 1, 2, true, true, true, 0.5f, 2.0f, 2.0f},
        {"left and right counts the second curves", 1, 3, true, true, true, 4.0f, 0.25f, 0.25f},
        {"so does input and output (mapped source 3)", 2, 2, true, true, true, 4.0f, 0.25f, 0.25f},
        {"the input alone does not", 0, 2, true, true, true, 0.5f, 2.0f, 2.0f},
        {"above 0 dB left as it is", 1, 3, true, false, true, 4.0f, 1.0f, 1.0f},
        {"each graph by its own maximum", 1, 2, true, true, false, 0.5f, 2.0f, 4.0f},
        {"no normalisation", 1, 2, false, true, true, 0.5f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        a.Source = c.source;
        a.AnalyzerChannelMode = c.channelMode;
        // The source and the channel mode decide whether second curves count, and the set-up
        // passes them on. The three switches after it are read by the call that computes the
        // maximum.
        e.mb.SetupCrossoverAnalysis();
        a.Normalize = c.normalize;
        a.NormalizeAbove0 = c.above0;
        a.UsePeakMax = c.global;
        EXPECT_FLOAT_EQ(v.UpdateSharedMaximum(), c.maximum);
        EXPECT_FLOAT_EQ(v.GetCurve(0, 0).levelScale, c.scale0);
        EXPECT_FLOAT_EQ(v.GetCurve(0, 2).levelScale, c.scale2);
    }
    // Silence normalises nothing.
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t k = 0; k < 2; ++k)
            peak(i, k, 0.0f);
    a.UsePeakMax = true;
    // A maximum of 0 must not be divided by; the scale stays 1.
    EXPECT_FLOAT_EQ(v.UpdateSharedMaximum(), 0.0f);
    EXPECT_FLOAT_EQ(v.GetCurve(0, 0).levelScale, 1.0f);
}

TEST(ZeMultibandEditorTest, LeftAndRightShowEachChannelInItsOwnCurve)
{
    MBEditor e;
    ZeSpectralAnalyzer& a = e.mb.CrossoverAnalyzer;
    AnalyseTheOutput(a, 3);
    // Graph 0 is a moving average and graph 3 the maximum, so two kinds of averaging are checked
    // for each channel.
    a.GraphEnabled[0] = a.GraphEnabled[3] = true;
    a.Alpha = 1.0f;
    a.GraphStyles[0].Fill = 0.4f;
    a.GraphStyles[3].Fill = 0.0f;
    a.GraphStyles[3].LineWidth = 2;
    // Colours that tell the channels apart in the picture: green left, yellow right.
    a.GraphStyles[0].Color0 = 0xFF40FF40u;
    a.GraphStyles[0].Color1 = 0xFFFFFF40u;
    e.mb.SetupCrossoverAnalysis();
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    EXPECT_EQ(e.mb.CrossoverAnalysis->channelMode, 3) << "the settings' channel mode reaches the analysis";
    // Each tone over a quiet noise floor of its own, so that both curves run across the graph.
    std::vector<float> left = Tone(200.0, 48000, 0.5), right = Tone(3000.0, 48000, 0.25);
    const std::vector<float> noiseLeft = Noise(48000, 11), noiseRight = Noise(48000, 12);
    for (size_t k = 0; k < left.size(); ++k)
    {
        // The noise of up to 0.5 is scaled by 0.02 to at most 0.01, far below the tones. Each side
        // has a seed of its own, so the floors differ as well.
        left[k] += 0.02f * noiseLeft[k];
        right[k] += 0.02f * noiseRight[k];
    }
    RunStereo(e.host, left, right, 512);
    // Both channels are analysed on the audio thread without allocating.
    EXPECT_EQ(CountBlockAllocations(e.host, 256), 0);
    // Takes the curves from the analysis into the view; without it the buffers read below would be
    // those of an earlier state.
    ASSERT_TRUE(e.View().Refresh());
    for (const int32_t entry : {0, 3})
    {
        SCOPED_TRACE(entry);
        // Each tone was played on one side only. A curve that showed the wrong channel or a mix of
        // both would not peak at its own frequency.
        EXPECT_NEAR(PeakFrequency(e.View().GetCurve(0, entry).curve), 200.0, 20.0) << "left";
        EXPECT_NEAR(PeakFrequency(e.View().GetCurve(1, entry).curve), 3000.0, 300.0) << "right";
    }
    // Both channels of both graphs are normalised by their common maximum.
    float largest = 0.0f;
    // The largest of four curves, two graphs by two channels. Each of them must be scaled by this
    // one value, or left and right could no longer be compared by height.
    for (const int32_t entry : {0, 3})
        for (const int32_t channel : {0, 1})
            largest = std::max(largest, e.View().GetCurve(channel, entry).GetMaximum());
    EXPECT_FLOAT_EQ(e.View().GetSharedMaximum(), largest);
    EXPECT_FLOAT_EQ(e.View().GetCurve(0, 0).levelScale, 1.0f / largest);
    EXPECT_FLOAT_EQ(e.View().GetCurve(1, 3).levelScale, 1.0f / largest);
    float curve[1024];
    EXPECT_TRUE(e.mb.GetCrossoverCurve(curve, 3)) << "each graph's curve can be copied";
    // There are five graphs, numbered 0 to 4, so 5 is refused by the return value.
    EXPECT_FALSE(e.mb.GetCrossoverCurve(curve, 5));
    // The picture, for the eye: each channel in its own colour.
    ZeBitmap picture = ViewPicture(e);
    picture.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("mb-analyzer-left-and-right.png")));
}

// A channel listed with the crossover analyzer analyses the plug-in's signal with the kinds of its
// own mask, whichever graphs the band graph shows, and starts afresh with the analyzer's Reset.
TEST(ZeMultibandEditorTest, AListedChannelOfTheCrossoverAnalyzerAveragesItsOwnKinds)
{
    MBEditor e(6, 4);
    ZeSpectralAnalyzer& settings = e.mb.CrossoverAnalyzer;
    ASSERT_FALSE(settings.GraphEnabled[3]);
    // Listed channels come after the two main ones, so this first one is channel 2 of the
    // analysis.
    settings.ListedChannels.push_back({0x4, 0});
    e.mb.SetupCrossoverAnalysis();
    std::vector<float> tone(24000);
    for (size_t k = 0; k < tone.size(); ++k)
        tone[k] = static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * 1000.0 * k / 48000.0));
    RunSignal(e.host, tone, 512);
    ZeSpectrumAnalyzer& analysis = *e.mb.CrossoverAnalysis;
    float curve[1024];
    // The same kind is asked of both channels. The main channel does not average it, as no graph
    // shows it; the listed one does by its own mask.
    EXPECT_FALSE(analysis.GetDisplaySpectrum(0, curve, 3)) << "no graph shows the maximum";
    ASSERT_TRUE(analysis.GetDisplaySpectrum(2, curve, 3));
    EXPECT_NEAR(PeakFrequency(curve), 1000.0, 100.0);
    EXPECT_GT(analysis.GetFrameCount(2), 0);

    // The settings window's Reset clears it with the main analysis.
    const ZePoint limit = e.LimitPoint(0);
    e.Send(ZeControlMessage::RightUp, ZePoint{limit.x + 10, limit.y});
    ASSERT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu(), nullptr);
    Click(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("Settings"));
    ZeAnalyzerSettingsWindow* window = ZeAnalyzerSettingsWindow::Find(&settings);
    ASSERT_NE(window, nullptr);
    Click(window->FindControl("Reset"));
    // Reset clears the data of both channels and nothing else: the next check shows that the
    // listed channel still averages the same kind.
    EXPECT_EQ(analysis.GetFrameCount(2), 0);
    EXPECT_EQ(analysis.GetFrameCount(0), 0);
    EXPECT_TRUE(analysis.AveragesKind(2, 3));
    EXPECT_EQ(CountBlockAllocations(e.host, 64), 0) << "the listed channel is fed without allocating";
}

TEST(ZeMultibandEditorTest, TheAnalysisGoesToTheClipboardOrToACSVFile)
{
    // The file window runs on its own here, answered by the test before it shows.
    controlstest::StyledScope scope;
    // No editor is shown in this test, and the plug-in has no master.
    ZeTestHost host(new ZeMBTestPlugin(4, false));
    auto& mb = static_cast<ZeMBTestPlugin&>(host.plugin());
    // Without an open view the analysis would have no reason to run, so one is counted by hand
    // until the end of the test.
    ++mb.CrossoverAnalysis->openViews;
    std::vector<float> tone(32768);
    for (size_t k = 0; k < tone.size(); ++k)
        tone[k] = static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * 1000.0 * k / 48000.0));
    RunSignal(host, tone, 512);
    float curve[1024];
    // There must be an analysis before it can be copied or saved; the two commands below use the
    // same curve.
    ASSERT_TRUE(mb.GetCrossoverCurve(curve));

    ZeAudioPluginMBEditor::Of(mb).CopyCrossoverAnalysis(nullptr);
    EXPECT_EQ(ZeClipboard::GetText().ToUTF8().substr(0, 1), "$");

    const std::string path = scope.home.Path() + "/crossover.csv";
    // Cancelling comes first. After the saving pass the file exists, and "writes nothing" could no
    // longer be told by its absence.
    for (const bool accept : {false, true})
    {
        SCOPED_TRACE(accept ? "saved" : "cancelled");
        std::string id;
        std::string title;
        // Runs when the file window appears and answers it, so nobody has to. It refers to
        // variables of this pass of the loop and is therefore removed before the pass ends.
        ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
        {
            id = window->id.ToUTF8();
            title = window->GetCaption().ToUTF8();
            window->SetFullFilePath(ZeString::FromUTF8(path), false);
            // 1 accepts the dialog and 2 cancels it. The path is filled in for both, so a
            // cancelled dialog had a valid name and still must not write.
            window->ConfirmAndAccept(accept ? 1 : 2);
        };
        ZeAudioPluginMBEditor::Of(mb).SaveCrossoverAnalysisAsCSV(nullptr);
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
        EXPECT_EQ(id, "File_SaveAnalysisAsCSV");
        EXPECT_EQ(title, "Save analysis as CSV");
        EXPECT_EQ(std::filesystem::exists(path), accept) << "a cancelled dialog writes nothing";
    }
    std::ifstream in(path, std::ios::binary);
    int32_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    // One line for each display point and no heading line.
    EXPECT_EQ(lines, 1024);
    --mb.CrossoverAnalysis->openViews;
}

TEST(ZeMultibandEditorTest, ColourMapGradientPreviewsAndButtons)
{
    // The default sonogram map over a 200-pixel bar: transparent black blending towards the second
    // colour from the start, and the last fifth white.
    const uint32_t* map = ZeValueToColor::kDefaultMap;
    EXPECT_EQ(ZeValueToColor::ColumnColor(map, 0, 0, 199), 0x00000000u);
    // The five colours start at the fifths of the bar. Column 4 of 200 lies 4 / 200 * 5 = 0.1 into
    // the first fifth, and 0.1 * 255 = 25.5 is rounded to 26.
    const uint32_t l = 26; // the nearest byte to 5 x 4 / 200 x 255
    uint32_t expected = 0;
    // Blends the four bytes one by one. Colour 0 is all zero and adds nothing, so each byte is
    // that of colour 1 times 26, divided by 256: a byte of 255 becomes 25.
    for (int32_t shift = 0; shift < 32; shift += 8)
        expected |= ((((map[1] >> shift) & 0xFF) * l) >> 8) << shift;
    EXPECT_EQ(ZeValueToColor::ColumnColor(map, 4, 0, 199), expected);
    EXPECT_EQ(ZeValueToColor::ColumnColor(map, 80, 0, 199), map[2]) << "two fifths in: colour 2 alone";
    // There is no sixth colour to blend towards, so from column 160 on the last fifth is colour 4
    // alone.
    for (int32_t x : {160, 180, 199})
        EXPECT_EQ(ZeValueToColor::ColumnColor(map, x, 0, 199), 0xFFFFFFFFu) << x;

    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Colors"));
    window->minimalClientSize = ZeSize{300, 150};
    uint32_t palette[5];
    // The control writes changed colours back into the map it was given, so it gets a copy and not
    // the shared default.
    std::copy(std::begin(ZeValueToColor::kDefaultMap), std::end(ZeValueToColor::kDefaultMap), palette);
    auto* colors = new ZeValueToColor(window.get(), ZeString("Colors"), palette);
    window->SetOverlayControl(colors);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    scope.system.Frame(window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    modulargridtest::ExpectStoredPicture(*shot, "mb-colour-map.png");
    // The scale is the control's rectangle shrunk by 4: its first column is colour 0 (transparent,
    // the checker shows), its last fifth colour 4 alone, and nothing is painted outside it.
    const ZePoint at = colors->windowPosition;
    const ZeRect& client = colors->clientRect;
    const ZeRect scale{at.x + client.x1 + 4, at.y + client.y1 + 4, at.x + client.x2 - 4, at.y + client.y2 - 4};
    // The right edge belongs to the scale, hence the + 1.
    const int32_t width = scale.x2 - scale.x1 + 1;
    const int32_t row = (scale.y1 + scale.y2) / 2;
    // Starts at four fifths of the width, rounded up: for a scale 283 wide, 226.4 becomes column
    // 227. A start rounded down could meet a column that is still blended.
    for (int32_t x = scale.x1 + (width * 4 + 4) / 5; x <= scale.x2; ++x)
        EXPECT_EQ(shot->GetPixel(x, row).ToUInt32() | 0xFF000000u, 0xFFFFFFFFu) << x;
    // Colour 0 is transparent, so what shows here is the pattern behind it and not white.
    EXPECT_NE(shot->GetPixel(scale.x1, row).ToUInt32() & 0xFFFFFFu, 0xFFFFFFu) << "colour 0 over the checker";
    EXPECT_NE(shot->GetPixel(scale.x2 + 1, row).ToUInt32() & 0xFFFFFFu, 0xFFFFFFu) << "the scale ends 4 pixels in";

    // A preset holding only "Color2" previews with the default map's other four colours.
    ZeXMLElement preset(ZeString("Preset"));
    preset.SetAttribute(ZeString("Color2"), ZeVariant(ZeString("00FF00FF")));
    std::unique_ptr<ZeBitmap> preview(colors->MakePresetPreview(preset));
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->GetWidth(), 200);
    ASSERT_EQ(preview->GetHeight(), 24);
    // The preset's text gives red, green, blue and alpha in this order, while a pixel holds alpha
    // first: 00FF00FF is the opaque green 0xFF00FF00. Column 80 of 200 begins the third fifth,
    // where colour 2 stands unblended.
    EXPECT_EQ(preview->GetPixels()[80], 0xFF00FF00u) << "colour 2 from the preset";
    EXPECT_EQ(preview->GetPixels()[199], 0xFFFFFFFFu) << "colour 4 of the default map";
    preview->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("mb-colour-preview.png")));

    // A colour changed through its button reaches the map and fires the change event once.
    int32_t changes = 0;
    colors->ChangeEvent.AddHandler(window.get(), [&](ZeControlEventArgs&) { ++changes; });
    auto* button = static_cast<ZeColorSelectButton*>(hosteditortest::Find(colors, "3"));
    ASSERT_NE(button, nullptr);
    // The colour is set and then the button's change event is run by hand, so the count of 1
    // stands for that one event.
    button->SetColor(ZeColor::FromUInt32(0xFF102030u), false);
    ZeControlEventArgs args;
    args.control = button;
    button->ChangeEvent.ExecuteImmediately(args);
    EXPECT_EQ(changes, 1);
    // The array handed to the constructor has changed: the control works on the caller's map,
    // which therefore has to outlive it.
    EXPECT_EQ(palette[3], 0xFF102030u);

    // Without a map the control paints nothing of its own and its presets neither save nor load.
    ZeValueToColor unbound(window.get(), ZeString("Unbound"), nullptr);
    EXPECT_EQ(unbound.GetMap(), nullptr);
}

TEST(ZeMultibandEditorTest, BandGainMetersShowWhatTheBandPluginsReport)
{
    // Band meters show gain reduction only if the band switch is set and the plug-in has that kind
    // of meter; both are needed before the editor builds the meters.
    const auto gainKind = [](ZeMBTestPlugin& mb)
    {
        mb.BandMetersGainReduction = true;
        mb.SetMeterKinds(mb.GetMeterKinds() | ZeAudioPlugin::kMeterGainReduction);
    };
    MBEditor e(4, 3, false, true, gainKind);
    for (int32_t i = 0; i < 4; ++i)
    {
        ZeMeterSlot* gain = Bands(e.mb).GetBandGainMeter(i);
        ASSERT_NE(gain, nullptr) << i;
        EXPECT_EQ(gain->name.ToUTF8(), "Gain reduction " + std::to_string(i + 1));
        ASSERT_NE(Bands(e.mb).GetBandLevelDetectorMeter(i), nullptr) << i;
        // One two-source bar shows the band's peak and its gain change; each has its graph view.
        auto* dual = dynamic_cast<ZeDualSourceMeterSlot*>(gain);
        ASSERT_NE(dual, nullptr) << i;
        ASSERT_NE(dual->bar, nullptr);
        // The meters exist for all four bands, but those of band 3, which is out of use, are not
        // shown.
        EXPECT_EQ(dual->bar->shown, i < 3) << i;
        for (ZeMeterSettings* meter : dual->group.meters)
        {
            EXPECT_EQ(meter->available, i < 3) << "a band out of use takes its three meters out";
            EXPECT_EQ(meter->category.ToUTF8(), "Band " + std::to_string(i + 1)) << "the band is their category";
            EXPECT_EQ(meter->textB.ToUTF8(), "Gain reduction") << "each of the three names what the band shows";
        }
        EXPECT_EQ(dual->bar->secondaryCaption.ToUTF8(), "Show gain reduction value");
        EXPECT_EQ(dual->bar->textA.ToUTF8(), "Band " + std::to_string(i + 1)) << "the band's group caption";
        ASSERT_NE(dual->firstView, nullptr);
        EXPECT_EQ(dual->firstView->name.ToUTF8(), "Peak " + std::to_string(i + 1));
        EXPECT_EQ(Bands(e.mb).GetBandMeter(i), nullptr) << "the peak is the two-source meter's first source";
    }
    // Gains are linear factors: 0.5 and 0.8 are reductions, 1 is no change. The 0.25 is used as a
    // detector level.
    std::vector<float> half(64, 0.5f), most(64, 0.8f), level(64, 0.25f);
    const float* halves[2] = {half.data(), half.data()};
    const float* mosts[2] = {most.data(), most.data()};
    const float* levels[2] = {level.data(), level.data()};
    ZeAudioPlugin& band0 = *e.mb.BandPlugins[0];
    ZeAudioPlugin& band1 = *e.mb.BandPlugins[1];
    ZePluginMeterSet* own = ZePluginMeterSet::Of(e.mb);
    ASSERT_NE(own, nullptr);
    e.scope.system->Frame(e.View().window);
    // Without it the meters would not know that they are visible and would take no samples.
    e.mb.ProcessUpdate(); // the panel learns that it is on screen

    // The meters take whole display pixels of samples: each report is sent for a while.
    const auto report = [](ZeAudioPlugin& band, const float* const* curves)
    {
        for (int32_t k = 0; k < 64; ++k)
            band.SetMeterGain(&band, curves, 64, 0);
    };
    // A band plug-in's gains travel up to its band's meter; the plug-in's own gains keep the
    // strongest reduction of the bands at each sample.
    report(band0, halves);
    // The reductions of the bands are not multiplied: from 0.5 and 0.8 the plug-in keeps the
    // smaller factor, 0.5. Each band's own meter still shows its own value.
    report(band1, mosts);
    EXPECT_NEAR(Bands(e.mb).GetBandGainMeter(0)->source->GetLevel(), 0.5, 1e-6);
    EXPECT_NEAR(Bands(e.mb).GetBandGainMeter(1)->source->GetLevel(), 0.8, 1e-6);
    EXPECT_EQ(own->gainBuffers[0][10], 0.5f);
    EXPECT_EQ(own->gainBuffers[1][63], 0.5f);
    // Band 0 bypassed by its own switch: the plug-in's gains are band 1's.
    band0.GetBypassParameter().SetNormalizedValue(1.0);
    report(band0, halves);
    report(band1, mosts);
    // The bypassed band's 0.5 is left out although it was reported first, and 0.8 remains.
    EXPECT_EQ(own->gainBuffers[0][10], 0.8f);
    band0.GetBypassParameter().SetNormalizedValue(0.0);
    // With the mix fully dry the plug-in's gains show no change; half wet shows half of it.
    e.mb.DryWet0 = true;
    report(band0, halves);
    // A gain of 1 is no change: what the bands do cannot be heard in a fully dry mix.
    EXPECT_EQ(own->gainBuffers[0][10], 1.0f);
    e.mb.DryWet0 = false;
    e.mb.DryWet.SetValue(0.5);
    report(band0, halves);
    // The dry half counts with a gain of 1 and the wet half with 0.5, so 0.5 * 1 + 0.5 * 0.5 =
    // 0.75.
    EXPECT_EQ(own->gainBuffers[0][10], 0.75f);
    e.mb.DryWet.SetValue(1.0);
    // A multiband plug-in that is itself a band of a parent reports its merged gains on, as a band
    // plug-in reports its own.
    struct Recorder : ZeGainTestPlugin
    {
        void ReportGainReduction(ZeAudioPlugin& child, const float* const* gains, int32_t count,
                                 int32_t channels) noexcept override
        {
            ++reports;
            from = &child;
            // Keeps the last sample of the second channel, but only for a report of the expected
            // size; otherwise -1, which is no possible gain here.
            last = gains != nullptr && count == 64 && channels == 2 ? gains[1][63] : -1.0f;
        }
        int32_t reports = 0;
        const ZeAudioPlugin* from = nullptr;
        float last = 0.0f;
    } parent;
    // Fills the gains again after the mix went back to fully wet, so that 0.5 and not 0.75 is
    // passed on.
    report(band0, halves);
    // The parent is a local variable, so it is taken away again right after the one call that
    // needs it.
    e.mb.SetParentPlugin(&parent);
    e.mb.FeedGainMeters(2, 64);
    e.mb.SetParentPlugin(nullptr);
    EXPECT_EQ(parent.reports, 1);
    EXPECT_EQ(parent.from, &e.mb);
    EXPECT_EQ(parent.last, 0.5f);
    // A band bypassed in the multiband plug-in shows no gain change on its meter.
    e.mb.BandBypasses[1]->SetNormalizedValue(1.0);
    report(band1, mosts);
    // The band goes on reporting 0.8, but its bypass in the multiband plug-in makes the meter show
    // 1.
    EXPECT_NEAR(Bands(e.mb).GetBandGainMeter(1)->source->GetLevel(), 1.0, 1e-6);
    e.mb.BandBypasses[1]->SetNormalizedValue(0.0);
    // The level detector signal reaches the band's detector meter; a band out of use is ignored.
    // (The detector is a graph meter: fed while graphs are, hidden ones too here.)
    own->meters->processHiddenGraphs = true;
    for (int32_t k = 0; k < 64; ++k)
        band1.FeedLevelDetectorMeter(&band1, levels, 64, 2);
    EXPECT_NEAR(Bands(e.mb).GetBandLevelDetectorMeter(1)->source->GetLevel(), 0.25, 1e-6);
    ZeAudioPlugin& band3 = *e.mb.BandPlugins[3];
    report(band3, halves);
    // Band 3 is not in use: its report of 0.5 is ignored and the meter stays at no change.
    EXPECT_NEAR(Bands(e.mb).GetBandGainMeter(3)->source->GetLevel(), 1.0, 1e-6);

    // Reporting on the audio thread allocates nothing.
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (int32_t k = 0; k < 20; ++k)
            {
                band0.SetMeterGain(&band0, halves, 64, 0);
                band1.FeedLevelDetectorMeter(&band1, levels, 64, 2);
            }
        });
    EXPECT_EQ(counts.first + counts.later, 0);
    e.scope.system->Frame(e.View().window);
    e.scope.system->GetBackBuffer(e.View().window)
        ->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("mb-band-gain-meters.png")));
}

TEST(ZeMultibandEditorTest, TheBandGainMeterShowsThePeakAndTheGainChangeInOneBar)
{
    const auto gainKind = [](ZeMBTestPlugin& mb)
    {
        mb.BandMetersGainReduction = true;
        // The band meters are unfolded here so that they are seen in the picture and not just
        // built.
        mb.CollapsedMultiBandMeters = false;
        mb.SetMeterKinds(mb.GetMeterKinds() | ZeAudioPlugin::kMeterGainReduction);
    };
    MBEditor e(4, 2, false, true, gainKind);
    auto* dual = dynamic_cast<ZeDualSourceMeterSlot*>(Bands(e.mb).GetBandGainMeter(0));
    ASSERT_NE(dual, nullptr);
    // The band's peak item and its gain item keep their own keys.
    ASSERT_NE(dual->firstView, nullptr);
    ASSERT_NE(dual->graphView, nullptr);
    EXPECT_EQ(dual->firstView->groupList.ToUTF8(), "Band peak,Peak meter");
    EXPECT_EQ(dual->graphView->groupList.ToUTF8(), "Gain reduction");
    e.scope.system->Frame(e.View().window);
    e.mb.ProcessUpdate(); // the panel learns that it is on screen
    std::vector<float> signal(64, 0.5f), gain(64, 0.25f);
    // The band's input is passed as plain float pointers and the gains as const ones, as the two
    // feeding calls ask for.
    float* signals[2] = {signal.data(), signal.data()};
    const float* gains[2] = {gain.data(), gain.data()};
    ZeMultibandMeterSet& bands = Bands(e.mb);
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            // Input and gains alternate block by block, as the two sources belong to one bar that
            // shows them together.
            for (int32_t k = 0; k < 64; ++k)
            {
                bands.FeedBandInput(0, signals, 2, 64);
                bands.FeedBandGains(0, gains, 64, 2);
            }
        });
    EXPECT_EQ(counts.first + counts.later, 0) << "feeding both sources allocates nothing";
    // The two values did not get mixed up: the first source holds the level of 0.5 and the second
    // the gain of 0.25.
    EXPECT_NEAR(dual->firstSource->GetLevel(), 0.5, 1e-6);
    EXPECT_NEAR(dual->source->GetLevel(), 0.25, 1e-6);

    // The bar runs between the two values; the menu switches its text to the gain change.
    dual->bar->Update();
    const ZeDualSourceMeter::BarRecord* bar = dual->bar->GetBar(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->mode == 2 || bar->mode == 3);
    EXPECT_LT(bar->lower, bar->upper);
    // The gain change (12 dB) hangs from the peak on the 40 dB of the band group's scale (less the
    // bar's 0.01 of a line at the peak), and the band's sources map -20 dB to that scale's middle.
    EXPECT_NEAR(bar->upper - bar->lower, 20.0 * std::log10(4.0) / 40.0 - 0.01, 1e-6);
    for (const ZePluginMeterSource* source :
         {dual->firstSource, dual->source, bands.GetBandLevelDetectorMeter(0)->source})
    {
        // On a scale of 40 dB that ends at 0 dB, 0.1 is -20 dB and lies in the middle. The three
        // sources of a band share this scale, or their heights in one bar could not be compared.
        EXPECT_NEAR(source->MapFixed(0.1), 0.5, 1e-12);
        EXPECT_NEAR(source->MapFixed(1.0), 1.0, 1e-12);
    }
    EXPECT_FALSE(dual->bar->displaySecondary);
    // A command is answered with true when the meter knows it; the unknown number 1002 below is
    // left for others to handle.
    EXPECT_TRUE(dual->HandleMenuCommand(ZeMeterSettings::kSecondaryValueCommand));
    EXPECT_TRUE(dual->bar->displaySecondary);
    EXPECT_FALSE(dual->HandleMenuCommand(1002));
    ZeMenu menu(e.View().window, ZeString("Menu"));
    dual->AddMenuItems(menu);
    // The bar's entries: "Maximum value" and the switch captioned "Show gain reduction value".
    bool offered = false;
    // Searches by the value of the item and not by its place, so other entries may be added
    // without breaking this.
    for (int32_t i = 0; i < menu.GetItems().GetCount(); ++i)
        offered = offered || menu.GetMenuItem(i)->GetValue() == ZeMeterSettings::kSecondaryValueCommand;
    EXPECT_TRUE(offered);
    EXPECT_EQ(dual->bar->secondaryCaption.ToUTF8(), "Show gain reduction value");
    e.scope.system->Frame(e.View().window);
    e.scope.system->GetBackBuffer(e.View().window)
        ->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("mb-band-two-source-meters.png")));
}

TEST(ZeMultibandEditorTest, NumberedBandMetersShowTheBandsInUse)
{
    MBEditor e(4, 2, false, true);
    for (int32_t i = 0; i < 4; ++i)
    {
        ZeMeterSlot* meter = Bands(e.mb).GetBandMeter(i);
        ASSERT_NE(meter, nullptr) << "a meter for every band plug-in";
        EXPECT_EQ(meter->name.ToUTF8(), "Peak " + std::to_string(i + 1));
        ASSERT_NE(meter->display, nullptr);
        EXPECT_EQ(meter->display->shown, i < 2) << i;
        const std::string caption = "Band " + std::to_string(i + 1);
        EXPECT_EQ(meter->display->textA.ToUTF8(), caption);
        ZeMeterSlot* waveform = Bands(e.mb).GetBandWaveformMeter(i);
        ASSERT_NE(waveform, nullptr);
        ASSERT_NE(waveform->graphView, nullptr);
        EXPECT_EQ(waveform->graphView->textA.ToUTF8(), caption) << "every meter of a band carries its caption";
        EXPECT_EQ(meter->display->textB.ToUTF8(), "Band peak") << "and below it what it shows";
        EXPECT_EQ(waveform->graphView->textB.ToUTF8(), "Band waveform");
    }
    // A third band shows the third band's existing meter.
    ZeMeterSlot* third = Bands(e.mb).GetBandMeter(2);
    e.mb.SetBandCount(3, false);
    e.mb.ReInitializeCrossover(true, true);
    // The pointer is the same as before the band count rose: the meter was there all along,
    // hidden, and is now shown, not made anew.
    EXPECT_EQ(Bands(e.mb).GetBandMeter(2), third);
    EXPECT_TRUE(third->display->shown);
    EXPECT_NE(e.mb.GetMetersHelp().ToUTF8().find("Numbered band meters"), std::string::npos);
    ZeControl* window = e.View().window;
    window->LayoutWindow();
    e.scope.system->Frame(window);
    e.scope.system->GetBackBuffer(window)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("mb-band-meters.png")));

    // Blocks feed the meters without allocating; the teardown leaves nothing to feed.
    RunConstantBlocks(e.host, 8, 256, 0.5f, 0.5f);
    EXPECT_EQ(CountBlockAllocations(e.host, 256), 0);
    // The meter set stays but its band meters are gone, so the blocks run after this must find
    // nothing to feed.
    e.mb.DestroyPluginWindow();
    EXPECT_EQ(Bands(e.mb).GetBandMeter(0), nullptr);
    RunConstantBlocks(e.host, 2, 256, 0.5f, 0.5f);
}

TEST(ZeMultibandEditorTest, TheBandMetersShowTheirHeldMaximaAndTheStandardMetersTheirLevels)
{
    const auto inputsAndOutputs = [](ZeMBTestPlugin& mb)
    { mb.SetMeterKinds(mb.GetMeterKinds() | ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterOutput); };
    MBEditor e(4, 2, false, true, inputsAndOutputs);
    for (int32_t i = 0; i < 4; ++i)
    {
        ASSERT_NE(Bands(e.mb).GetBandMeter(i), nullptr);
        EXPECT_TRUE(Bands(e.mb).GetBandMeter(i)->display->displayMaximum) << i;
        EXPECT_TRUE(Bands(e.mb).GetBandMeter(i)->display->displayMaximumDefault) << i;
    }
    const ZePluginMeterSet* set = ZePluginMeterSet::Of(e.mb);
    ASSERT_NE(set, nullptr);
    for (const ZeMeterSlot* base : {&set->input, &set->output})
    {
        // The band meters show their held maximum by default and the input and output meters do
        // not; both the present state and the default to return to are checked.
        ASSERT_NE(base->display, nullptr) << base->name.ToUTF8();
        EXPECT_FALSE(base->display->displayMaximum) << base->name.ToUTF8();
        EXPECT_FALSE(base->display->displayMaximumDefault) << base->name.ToUTF8();
    }
}

// The input meters of a multiband plug-in show its input after its "Input gain".
TEST(ZeMultibandEditorTest, TheInputMetersShowTheInputAfterTheInputGain)
{
    const auto inputsAndOutputs = [](ZeMBTestPlugin& mb)
    { mb.SetMeterKinds(mb.GetMeterKinds() | ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterOutput); };
    const struct Case
    {
        const char* name;
        double decibels;
        double maximum;
    } cases[] = {{"0 dB", 0.0, 0.5}, {"-6 dB", -6.0, 0.5 * 0.5011872}, {"+6 dB", 6.0, 0.5 * 1.9952623}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MBEditor e(4, 2, false, true, inputsAndOutputs);
        // Keeps the plug-in processing, so that every one of the blocks below reaches the meter.
        e.mb.SetSleepAllowed(false);
        e.mb.InputGain.SetValue(c.decibels);
        e.scope.system->Frame(e.View().window);
        e.mb.ProcessUpdate(); // the panel learns that it is on screen
        const ZePluginMeterSet* set = ZePluginMeterSet::Of(e.mb);
        ASSERT_NE(set, nullptr);
        // Checked before the blocks run: a meter that is not live takes no samples, and its
        // maximum would say nothing about the gain.
        ASSERT_TRUE(set->input.IsLive());
        RunConstantBlocks(e.host, 8, 256, 0.5f, 0.5f);
        EXPECT_NEAR(set->input.source->GetSourceMaximum(), c.maximum, 1e-3);
    }
}

TEST(ZeMultibandEditorTest, SelectingABandRefreshesTheBandMetersAndTheGraph)
{
    MBEditor e(4, 2, false, true);
    ASSERT_NE(Bands(e.mb).GetBandMeter(2), nullptr);
    ASSERT_FALSE(Bands(e.mb).GetBandMeter(2)->display->shown);
    // A third band comes into use and the type changes without the editor hearing of either.
    e.mb.BandCount = 3;
    // The text at the middle of the x axis stands for the kind of axis shown, and is compared
    // before and after each step.
    const ZeString frequency = e.View().GetXValueText(0.5);
    e.mb.SetType(ZeAudioPluginMB::Panorama);
    // Changing the type does not reach the graph by itself; it still labels frequencies until a
    // band is selected.
    EXPECT_EQ(e.View().GetXValueText(0.5).ToUTF8(), frequency.ToUTF8());

    ZeAudioPluginMBEditor::Of(e.mb).SelectBand(2);
    EXPECT_EQ(e.mb.SelectedBand, 2);
    EXPECT_TRUE(Bands(e.mb).GetBandMeter(2)->display->shown) << "the meters follow the bands in use";
    EXPECT_FALSE(Bands(e.mb).GetBandMeter(3)->display->shown);
    const ZeString panorama = e.View().GetXValueText(0.5);
    EXPECT_NE(panorama.ToUTF8(), frequency.ToUTF8()) << "the graph follows the crossover type";
    // A full configuration after the selection changes nothing more, so the selection had already
    // done the whole work.
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    EXPECT_EQ(e.View().GetXValueText(0.5).ToUTF8(), panorama.ToUTF8());

    // A hidden editor only takes the selection.
    e.mb.SetEditorShown(false);
    e.mb.BandCount = 2;
    ZeAudioPluginMBEditor::Of(e.mb).SelectBand(1);
    EXPECT_EQ(e.mb.SelectedBand, 1);
    // One band fewer is in use, but the hidden editor did not refresh its meters, so the third one
    // is still marked as shown.
    EXPECT_TRUE(Bands(e.mb).GetBandMeter(2)->display->shown);
    e.mb.ShowEditor();
}

TEST(ZeMultibandEditorTest, TheLineLayoutEditorPutsTheParameterContainerInARow)
{
    struct Case
    {
        const char* name;
        bool lineLayout;
        bool collapsible;
    };
    const Case cases[] = {
        {"side layout", false, true}, {"line layout", true, true}, {"line layout, bare view", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The configure callback is a plain function pointer and its lambda cannot capture the
        // row. The static pointer carries the row into it and is set anew before each editor is
        // built.
        static const Case* current = nullptr;
        current = &c;
        MBEditor e(4, 3, false, false,
                   [](ZeMBTestPlugin& mb)
                   {
                       mb.LineLayoutEditor = current->lineLayout;
                       mb.CollapsibleBandEditor = current->collapsible;
                   });
        ZeControl* parameters = Find(ZeAudioPluginEditor::Of(e.mb).GetEditorWindow(), "PluginParametersContainer");
        ASSERT_NE(parameters, nullptr);
        ZeControl* client = parameters->parent;
        // Without the collapsible panel the view itself is what lies in the row.
        ZeControl* graphRow =
            c.collapsible ? static_cast<ZeControl*>(ZeAudioPluginMBEditor::Of(e.mb).GetCrossoverPanel()) : &e.View();
        ASSERT_NE(graphRow, nullptr);
        // In the line layout the graph and the parameters are rows of one layout. In the side
        // layout the parameters fill the rest of the client area as its overlay control, and the
        // graph belongs to no line layout.
        if (c.lineLayout)
        {
            EXPECT_NE(client->overlayControl, parameters);
            ASSERT_NE(parameters->ownerLayout, nullptr);
            EXPECT_NE(dynamic_cast<ZeLineLayout*>(parameters->ownerLayout), nullptr);
            EXPECT_EQ(graphRow->ownerLayout, parameters->ownerLayout) << "the graph and the parameters share the rows";
        }
        else
        {
            EXPECT_EQ(client->overlayControl, parameters);
            EXPECT_EQ(dynamic_cast<ZeLineLayout*>(graphRow->ownerLayout), nullptr);
        }
        // Either way the parameters lie below the band graph once laid out.
        e.View().window->LayoutWindow();
        // Compares the top of the parameters with the bottom of the graph, its position plus its
        // shown height.
        EXPECT_GE(parameters->windowPosition.y, graphRow->windowPosition.y + graphRow->GetShownSize().height);
    }
}

TEST(ZeMultibandEditorTest, AltLinksAnEditToTheOtherBands)
{
    MBEditor e(4, 3);
    const int32_t first = e.mb.FindParameterByID(ZeString("Band 1 - Gain"));
    ASSERT_GE(first, 0);
    // Sets the value and then reports the change. Only the report tells the plug-in that a user
    // edit took place, and linking starts from there.
    const auto edit = [&](double position)
    {
        e.mb.GetRecord(first)->parameter->SetNormalizedValue(position);
        e.mb.ReportParameterChange(first, position);
    };
    // The first edit makes band 0 differ from the rest, so that the equality after the second one
    // must come from the link.
    edit(0.25);
    EXPECT_NE(e.mb.band(1).gain.GetValue(), e.mb.band(0).gain.GetValue()) << "no Link, no Alt: band 1 alone";
    e.scope.system->modifiers = kModifierAlt;
    edit(0.75);
    // The keys are released before anything is checked, so that they do not act on later edits.
    e.scope.system->modifiers = 0;
    EXPECT_EQ(e.mb.band(1).gain.GetValue(), e.mb.band(0).gain.GetValue());
    EXPECT_EQ(e.mb.band(2).gain.GetValue(), e.mb.band(0).gain.GetValue());
    EXPECT_NE(e.mb.band(3).gain.GetValue(), e.mb.band(0).gain.GetValue()) << "only the bands in use";
}

// Each crossover type gives the band graph its axis along x (the gain axis stays), Level adds the
// level display, and the parallel and serial types show no limits to drag.
TEST(ZeMultibandEditorTest, TheBandGraphTakesTheAxisAndTheDisplaysOfTheCrossoverType)
{
    MBEditor e(4, 3);
    ZeAudioPluginMBEditor& editor = ZeAudioPluginMBEditor::Of(e.mb);
    struct Case
    {
        int32_t type;
        const char* firstLabel;
        bool levelDisplay;
        bool limits;
    } cases[] = {
        {ZeAudioPluginMB::Analog, "20", false, true},      {ZeAudioPluginMB::Level, nullptr, true, true},
        {ZeAudioPluginMB::Spectrum, nullptr, false, true}, {ZeAudioPluginMB::Parallel, "0%", false, false},
        {ZeAudioPluginMB::Serial, "0%", false, false},     {ZeAudioPluginMB::TonalTransient, "0%", false, true},
        {ZeAudioPluginMB::Panorama, nullptr, false, true}, {ZeAudioPluginMB::MidSide, nullptr, false, true},
    };
    // One entry for each of the eleven crossover types, indexed by the type; entries of types not
    // tried stay null.
    const ZeGraphAxis* seen[11] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        e.mb.SetType(c.type);
        editor.ConfigureBandGraph();
        auto* axis = dynamic_cast<ZeGraphAxis*>(e.View().xAxis);
        ASSERT_NE(axis, nullptr);
        ASSERT_GT(axis->GetLineCount(), 0);
        if (c.firstLabel != nullptr)
        {
            // Read from the first line of the axis. Types whose row has no label are checked for
            // the other properties only.
            EXPECT_EQ(axis->GetLine(0).label.GetText().ToUTF8(), c.firstLabel);
        }
        seen[c.type] = axis;
        auto* gain = dynamic_cast<ZeGraphAxis*>(e.View().firstAxis);
        ASSERT_NE(gain, nullptr);
        // The last line of the value axis still speaks of dB: only the axis along x depends on the
        // type.
        EXPECT_NE(gain->GetLine(gain->GetLineCount() - 1).label.GetText().ToUTF8().find("dB"), std::string::npos);
        ASSERT_NE(editor.GetLevelDisplay(), nullptr);
        EXPECT_EQ(e.View().IsShown(*editor.GetLevelDisplay()), c.levelDisplay);
        EXPECT_EQ(editor.BandGraph->LimitsShown, c.limits);
        // The limit's position can be computed even when it is not shown. A hit test there must
        // find the limit for the types that show limits and nothing for the others.
        EXPECT_EQ(editor.BandGraph->HitLimit(e.LimitPoint(0)) >= 0, c.limits);
    }
    // Types that read the same quantity share one axis object, while panorama and mid/side have
    // one each.
    EXPECT_EQ(seen[ZeAudioPluginMB::Level], seen[ZeAudioPluginMB::Spectrum]) << "both read decibels";

    // With the Level crossover built, every periodic update repaints the graph for its level display.
    e.mb.SetType(ZeAudioPluginMB::Level);
    editor.ConfigureBandGraph();
    ASSERT_EQ(e.mb.BuiltCrossoverType, ZeAudioPluginMB::Level);
    ZeControl* window = e.View().window;
    e.scope.system->Frame(window);
    // The window must have nothing left to repaint, otherwise the repaint counted below could stem
    // from an earlier change.
    ASSERT_TRUE(e.scope.system->GetInvalidations(window) == nullptr ||
                e.scope.system->GetInvalidations(window)->Count() == 0);
    e.mb.CrossoverLevelValue.SetValue(0.5);
    editor.OnPeriodicUpdate();
    // Repaints are collected in the window first; this passes them to the system, where the test
    // can count them.
    window->FlushNativeDirtyRect();
    ASSERT_NE(e.scope.system->GetInvalidations(window), nullptr);
    EXPECT_GT(e.scope.system->GetInvalidations(window)->Count(), 0) << "the level display shows the new value";
    EXPECT_NE(seen[ZeAudioPluginMB::Panorama], seen[ZeAudioPluginMB::MidSide]);
    std::string labels;
    // Takes the labels of level 0, the main lines, and leaves out finer lines in between.
    for (int32_t i = 0; i < seen[ZeAudioPluginMB::Parallel]->GetLineCount(); ++i)
        if (seen[ZeAudioPluginMB::Parallel]->GetLine(i).level == 0)
            labels += seen[ZeAudioPluginMB::Parallel]->GetLine(i).label.GetText().ToUTF8() + " ";
    EXPECT_EQ(labels, "0% 20% 40% 60% 80% 100% ") << "main lines from 0 % to 100 % every 20 %";
}

TEST(ZeMultibandEditorTest, TheCrossoverControlsFollowTheType)
{
    struct Case
    {
        int32_t type;
        bool slope;
        bool enabled[7];
    };
    using MB = ZeAudioPluginMB;
    // The seven flags follow the order of the menu's crossover controls: level, level slope,
    // transient release, transient resolution, smoothing, tone and spectral resolution. The filter
    // slope has a flag of its own, since it belongs to the analogue type alone among these four.
    const Case cases[] = {
        {MB::Analog, true, {false, false, false, false, false, false, false}},
        {MB::Level, false, {true, true, false, false, false, false, false}},
        {MB::Spectrum, false, {false, true, false, false, true, true, true}},
        {MB::TonalTransient, false, {false, true, true, true, true, true, true}},
    };
    MBEditor e(4, 3);
    ZeAudioPluginMBEditor::Of(e.mb).OnBandGraphMenu(e.Graph().BandHandlePixel(0));
    ZeBandMenu& menu = *ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu();
    menu.LayoutWindow();
    e.scope.system->Frame(&menu);
    if (ZeBitmap* shot = e.scope.system->GetBackBuffer(&menu))
        shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("mb-band-menu.png")));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        e.mb.SetType(c.type);
        // The menu was opened once, before the loop. The type is changed behind its back here, so
        // it is told to bring its controls up to date.
        menu.UpdateCrossoverControls();
        ASSERT_NE(menu.GetSlopeControl(), nullptr);
        EXPECT_EQ(menu.GetSlopeControl()->flags.enabled, c.slope);
        for (int32_t i = 0; i < 7; ++i)
        {
            ASSERT_NE(menu.GetCrossoverControl(i), nullptr) << i;
            EXPECT_EQ(menu.GetCrossoverControl(i)->flags.enabled, c.enabled[i]) << i;
        }
    }
}

TEST(ZeMultibandEditorTest, TheBandMenuOffersTheElevenCrossoverTypesAndItsChoiceRebuildsTheCrossover)
{
    MBEditor e(4, 3);
    ZeAudioPluginMBEditor::Of(e.mb).OnBandGraphMenu(e.Graph().BandHandlePixel(0));
    ZeBandMenu& menu = *ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu();
    auto* type = dynamic_cast<ZeValueControl*>(menu.GetTypeControl());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->id.ToUTF8(), "CrossoverType");
    ZeValueBinding* binding = type->GetBinding(false);
    // The number of items decides which normalised value belongs to which type, so a reserved type
    // slipping in would shift the others.
    ASSERT_EQ(binding->GetCount(), 11) << "the three reserved types are not offered";
    EXPECT_EQ(binding->GetItemContent(0).GetText().ToUTF8(), "Analog");
    EXPECT_EQ(binding->GetItemContent(10).GetText().ToUTF8(), "Serial");
    // A click on the "Level" cell: the plug-in takes the type, rebuilds the crossover and the menu's
    // crossover controls follow.
    ASSERT_EQ(e.mb.CrossoverTypeChoice.GetIndex(), ZeAudioPluginMB::Analog);
    auto* selector = dynamic_cast<ZeSelector*>(type);
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->GetItemCount(), 11);
    menu.LayoutWindow();
    // Sends a press and a release to the middle of a cell. The change then travels through the
    // global event queue, which has to be run before its effects can be seen.
    const auto clickCell = [&](int32_t cell)
    {
        const ZeRect r = selector->GetItemRect(cell);
        const ZePoint at{selector->windowPosition.x + (r.x1 + r.x2) / 2,
                         selector->windowPosition.y + (r.y1 + r.y2) / 2};
        controlstest::Send(*selector, controlstest::Message(ZeControlMessage::LeftDown, at.x, at.y));
        controlstest::Send(*selector, controlstest::Message(ZeControlMessage::LeftUp, at.x, at.y));
        // A handler may queue another event, so one run may not be enough. The limit of four keeps
        // the test from hanging if events go on producing events.
        for (int32_t tick = 0; tick < 4 && ZeGlobalEventQueue().Count() > 0; ++tick)
            ZeGlobalEventQueue().Run();
    };
    clickCell(ZeAudioPluginMB::Level);
    EXPECT_EQ(e.mb.CrossoverTypeChoice.GetIndex(), ZeAudioPluginMB::Level);
    // The choice and the crossover in use are two values: the first follows the click, the second
    // shows that the crossover was really rebuilt for it.
    EXPECT_EQ(e.mb.BuiltCrossoverType, ZeAudioPluginMB::Level);
    EXPECT_FALSE(menu.GetSlopeControl()->flags.enabled);
    EXPECT_TRUE(menu.GetCrossoverControl(0)->flags.enabled) << "the level controls of the new type";
    clickCell(ZeAudioPluginMB::Serial);
    EXPECT_EQ(e.mb.CrossoverTypeChoice.GetIndex(), ZeAudioPluginMB::Serial);
    // A type set elsewhere shows in the selector.
    e.mb.CrossoverTypeChoice.SetIndex(ZeAudioPluginMB::Hybrid);
    // A change made outside the selector reaches it by this notice; after the queue has run, the
    // binding shows the new text.
    e.mb.CrossoverTypeChoice.NotifyChange(true, false, true);
    for (int32_t tick = 0; tick < 4 && ZeGlobalEventQueue().Count() > 0; ++tick)
        ZeGlobalEventQueue().Run();
    EXPECT_EQ(binding->GetValueText().ToUTF8(), "Hybrid");
}

// Over a crossover without a frequency axis the analysis offers no sonogram: the "Sonogram" button of
// a band menu opened before the switch tells why, a menu opened after it has no sonogram button, and
// a frequency crossover (or the editor's end) gives the sonogram back.
TEST(ZeMultibandEditorTest, WithoutAFrequencyAxisTheSonogramButtonSaysWhy)
{
    MBEditor e(4, 3);
    ZeSpectralAnalyzer& analysis = e.mb.CrossoverAnalyzer;
    ASSERT_NE(analysis.CapabilityFlags & 1, 0);
    ZeAudioPluginMBEditor& editor = ZeAudioPluginMBEditor::Of(e.mb);
    // Changes the type the way a control does, by choice, notice and queued events, so that the
    // editor hears of it. The SetType of the test plug-in would go past the editor.
    const auto setType = [&](int32_t type)
    {
        e.mb.CrossoverTypeChoice.SetIndex(type);
        e.mb.CrossoverTypeChoice.NotifyChange(true, false, true);
        for (int32_t tick = 0; tick < 4 && ZeGlobalEventQueue().Count() > 0; ++tick)
            ZeGlobalEventQueue().Run();
    };
    editor.OnBandGraphMenu(e.Graph().BandHandlePixel(0));
    // This button is kept and pressed again after the type has changed; the menu it sits in stays
    // open until the next one is opened.
    ZeControl* sonogram = Find(editor.GetBandMenu(), "Sonogram");
    ASSERT_NE(sonogram, nullptr);
    MBEditor::Boxes().clear();
    Click(sonogram);
    EXPECT_TRUE(MBEditor::Boxes().empty()) << "a frequency crossover shows its sonogram";

    setType(ZeAudioPluginMB::Level);
    // The editor takes the sonogram's bit out of the offer for the time of such a crossover. Menus
    // built meanwhile look at this bit.
    EXPECT_EQ(analysis.CapabilityFlags & 1, 0);
    Click(sonogram);
    // The old button is still there and cannot act, so it explains itself in a message box; the
    // frequency crossover above raised none.
    ASSERT_EQ(MBEditor::Boxes().size(), 1u);
    EXPECT_EQ(MBEditor::Boxes()[0],
              "The sonogram is shown with the crossover types Analog, Analog LP, Linear-phase and Hybrid only.");
    editor.OnBandGraphMenu(e.Graph().BandHandlePixel(0));
    EXPECT_EQ(Find(editor.GetBandMenu(), "Sonogram"), nullptr) << "a menu opened now offers none";

    setType(ZeAudioPluginMB::Hybrid);
    EXPECT_NE(analysis.CapabilityFlags & 1, 0);
    editor.OnBandGraphMenu(e.Graph().BandHandlePixel(0));
    EXPECT_NE(Find(editor.GetBandMenu(), "Sonogram"), nullptr);

    // The plug-in outlives its editor: closed over a level crossover, the sonogram is offered again.
    setType(ZeAudioPluginMB::Level);
    EXPECT_EQ(analysis.CapabilityFlags & 1, 0);
    e.mb.DestroyPluginWindow();
    // The bit belongs to the plug-in's settings and was only lent to the editor; it is given back
    // when the window closes.
    EXPECT_NE(analysis.CapabilityFlags & 1, 0);
    // An owner without a sonogram keeps that whatever the type.
    analysis.CapabilityFlags &= static_cast<uint8_t>(~1);
    e.mb.ShowEditor();
    // Giving back must not become giving: the bit was off before the editor opened, and a
    // frequency type does not switch it on.
    setType(ZeAudioPluginMB::Analog);
    EXPECT_EQ(analysis.CapabilityFlags & 1, 0);
}

namespace
{
bool HasAttributeAnywhere(const ZeXMLElement& element, const char* name)
{
    // HasAttribute cannot be called on a const element, hence the cast; the element is only read.
    if (const_cast<ZeXMLElement&>(element).HasAttribute(ZeHashedString(ZeString::FromUTF8(name))))
        return true;
    // Goes through the sub-elements depth first and stops at the first hit, so the test need not
    // know in which element the attribute is stored.
    for (const ZeXMLElement* sub = element.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        if (HasAttributeAnywhere(*sub, name))
            return true;
    return false;
}
} // namespace

TEST(ZeMultibandEditorTest, TheSettingsWindowChoosesWhatDryWetBlends)
{
    MBEditor e;
    ZeAudioPluginEditor::Of(e.mb).OpenPluginSettingsWindow();
    auto* window = dynamic_cast<ZeMultibandSettingsPanel*>(ZeAudioPluginEditor::Of(e.mb).GetPluginSettingsWindow());
    ASSERT_NE(window, nullptr) << "the multiband plug-in's own settings window";
    ZePanel* panel = window->GetDryWetPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetCaption().ToUTF8(), "Dry/Wet affects...");
    // The settings window may or may not have its native window at this point; a second one must
    // not be made for it.
    if (e.scope.system->GetBackBuffer(window) == nullptr)
        e.scope.system->CreateNativeWindow(window);
    ZeTestShowWindow(*e.scope.system, *window);
    e.scope.system->Frame(window);
    ASSERT_NE(e.scope.system->GetBackBuffer(window), nullptr);
    e.scope.system->GetBackBuffer(window)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("mb-settings-window.png")));
    struct Case
    {
        const char* caption;
        // A pointer to the member lets each row name the switch of the plug-in that its box has to
        // write.
        bool ZeAudioPluginMB::*flag;
        uint8_t shown;
    };
    const Case cases[] = {{"Band gain", &ZeAudioPluginMB::DryWetAffectsInputGain, 1},
                          {"Band panorama", &ZeAudioPluginMB::DryWetAffectsInputPan, 1},
                          {"Global input gain", &ZeAudioPluginMB::MBDryWetAffectsInputGain, 0},
                          {"Global output gain", &ZeAudioPluginMB::MBDryWetAffectsOutputGain, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        auto* box = dynamic_cast<ZeCheckBox*>(Find(panel, c.caption));
        ASSERT_NE(box, nullptr);
        // The check boxes start from the switches of a new plug-in: all on but the global input
        // gain.
        EXPECT_EQ(box->GetState(), c.shown) << "the defaults of a new plug-in";
        EXPECT_FALSE(box->help.IsEmpty());
        box->Toggle();
        // After one toggle each switch is the opposite of what was shown. The loop leaves them
        // like this, which the check of the saved state below builds on.
        EXPECT_EQ(e.mb.*c.flag, c.shown == 0) << "the box writes its switch";
    }

    // The global input gain is stored only while it differs from the class default.
    const auto saved = [&]
    {
        // Saves into a new element each time, so an attribute from the previous save cannot be
        // found again.
        ZeXMLElement root(ZeString("state"));
        ZeStoreContext save{ZeStoreContext::kSaving, &root};
        e.mb.StoreSettingsFull(save);
        return HasAttributeAnywhere(root, "MBDryWetAffectsInputGain");
    };
    EXPECT_TRUE(saved());
    // The second toggle brings the value back to its default, and the attribute is no longer
    // written.
    dynamic_cast<ZeCheckBox*>(Find(panel, "Global input gain"))->Toggle();
    EXPECT_FALSE(saved());
    ZeAudioPluginEditor::Of(e.mb).DeleteSettingsWindow();
}

// The band menu's Analyzer panel holds the analyzer's own buttons in their order, and its "Fill"
// switches the analyzer on as it fills the curve.
TEST(ZeMultibandEditorTest, TheBandMenusAnalyzerPanelHoldsTheAnalyzerButtons)
{
    MBEditor e;
    e.mb.CrossoverAnalyzer.CapabilityFlags |= 1;
    e.mb.CrossoverAnalyzer.Enabled = false;
    const ZePoint limit = e.LimitPoint(0);
    // Ten pixels to the right of the first limit, that is in the next band and off the limit's
    // line.
    e.Send(ZeControlMessage::RightUp, ZePoint{limit.x + 10, limit.y});
    ZeBandMenu* menu = ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu();
    ASSERT_NE(menu, nullptr);
    ZeControl* fill = menu->FindControl("Fill");
    ASSERT_NE(fill, nullptr);
    std::string ids;
    // Collects the names of everything beside the Fill button, in order, with a bar between them.
    // The check asks for the beginning only, so more buttons may follow.
    for (ZeControl* child : fill->parent->children)
        ids += child->id.ToUTF8() + "|";
    EXPECT_EQ(ids.rfind("Analyzer|Fill|Sonogram|Pause|Normalize|Settings|", 0), 0u) << ids;
    EXPECT_NE(fill->help.ToUTF8().find("Fill"), std::string::npos) << fill->help.ToUTF8();
    ASSERT_NE(dynamic_cast<ZeButton*>(fill), nullptr);
    // A left click: the button switches as its mouse button goes up, then its click event runs.
    static_cast<ZeButton*>(fill)->Click();
    // Two steps, because switching the button and its click event are separate; the queue is run
    // afterwards for what the handlers left in it.
    Click(fill);
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(e.mb.CrossoverAnalyzer.GraphStyles[0].ShowColorValuesFill);
    // The analyzer was switched off at the start of the test, so it was the Fill button that
    // switched it on.
    EXPECT_TRUE(e.mb.CrossoverAnalyzer.Enabled) << "filling needs the analysis";
}

TEST(ZeMultibandEditorTest, TheBandMenuOpensTheAnalyzerSettingsWhichGoWithTheEditor)
{
    MBEditor e;
    const ZePoint limit = e.LimitPoint(0);
    e.Send(ZeControlMessage::RightUp, ZePoint{limit.x + 10, limit.y});
    ASSERT_NE(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu(), nullptr);
    Click(ZeAudioPluginMBEditor::Of(e.mb).GetBandMenu()->FindControl("Settings"));
    ZeAnalyzerSettingsWindow* window = ZeAnalyzerSettingsWindow::Find(&e.mb.CrossoverAnalyzer);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetTarget(), nullptr);

    // A changed FFT size reaches the crossover analysis through the window's set-up.
    auto* fft = static_cast<ZeValueControl*>(window->FindControl("FFTSize"));
    ASSERT_NE(fft, nullptr);
    // The lowest setting is the order 10, an FFT of 2^10 = 1024 points. The change event is then
    // run by hand, as moving the binding alone does not start the window's handler.
    fft->GetBinding(false)->SetNormalized(0.0);
    ZeControlEventArgs args;
    args.control = fft;
    fft->ChangeEvent.ExecuteImmediately(args);
    EXPECT_EQ(e.mb.CrossoverAnalyzer.FFTSizePow, 10);
    EXPECT_EQ(e.mb.CrossoverAnalysis->fftOrder, 10);

    // The normalisation switches show at once, also while the analysis is paused.
    e.mb.CrossoverAnalyzer.Freeze = true;
    std::fill(std::begin(e.View().GetCurve().curve), std::end(e.View().GetCurve().curve), 0.0f);
    // One point of 0.5 in an empty curve needs the scale 2 to reach 1. With the analysis paused no
    // new frame can overwrite the point.
    e.View().GetCurve().curve[300] = 0.5f;
    window->OnAnalyzerViewsRepaint();
    EXPECT_FLOAT_EQ(e.View().GetCurve().levelScale, 2.0f);
    e.mb.CrossoverAnalyzer.Normalize = false;
    window->OnAnalyzerViewsRepaint();
    // Without normalisation the scale is 1 again, although the curve is the same.
    EXPECT_FLOAT_EQ(e.View().GetCurve().levelScale, 1.0f);

    // A second opening replaces the first window; the editor's teardown closes the window.
    ZeAudioPluginMBEditor::Of(e.mb).OpenCrossoverAnalyzerSettings(e.View().window);
    EXPECT_NE(ZeAnalyzerSettingsWindow::Find(&e.mb.CrossoverAnalyzer), nullptr);
    e.mb.DestroyPluginWindow();
    // The window works on the plug-in's settings and analysis, and the search by these settings
    // finds none once the editor is gone.
    EXPECT_EQ(ZeAnalyzerSettingsWindow::Find(&e.mb.CrossoverAnalyzer), nullptr);
}

TEST(ZeMultibandEditorTest, InputAndOutputBandMetersBandWaveformsAndLoudness)
{
    MBEditor e(4, 2, false, true);
    EXPECT_EQ(Bands(e.mb).GetBandOutputMeter(0), nullptr) << "the plain kind has no output meters";
    ASSERT_NE(Bands(e.mb).GetBandWaveformMeter(0), nullptr) << "every kind has the band waveforms";
    EXPECT_EQ(Bands(e.mb).GetBandLoudnessMeter(0), nullptr) << "no loudness metering, no band loudness";
    e.mb.BandMetersInputOutput = true;
    e.mb.CollapsedMultiBandMeters = false;
    e.mb.SetMeterKinds(e.mb.GetMeterKinds() | ZeAudioPlugin::kMeterLoudness);
    // The kinds of band meters are chosen when the editor is built, so the changed switches show
    // only after closing and opening it again.
    e.mb.DestroyPluginWindow();
    e.mb.ShowEditor();
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i + 1);
        // The band's input and output peaks are the two sources of one meter.
        ZeMeterSlot* output = Bands(e.mb).GetBandOutputMeter(i);
        ZeMeterSlot* waveform = Bands(e.mb).GetBandWaveformMeter(i);
        // The band's own meter slot is empty for this kind: its place is taken by the first source
        // of the meter that shows input and output in one bar.
        EXPECT_EQ(Bands(e.mb).GetBandMeter(i), nullptr) << "the input is the two-source meter's first source";
        ASSERT_NE(output, nullptr);
        ASSERT_NE(waveform, nullptr);
        auto* dual = dynamic_cast<ZeDualSourceMeterSlot*>(output);
        ASSERT_NE(dual, nullptr);
        ASSERT_NE(dual->firstView, nullptr);
        EXPECT_EQ(dual->firstView->name.ToUTF8(), "Input " + n);
        EXPECT_EQ(output->name.ToUTF8(), "Output " + n);
        // Each of the two items keeps its own key: the input's and the output's.
        EXPECT_EQ(dual->firstView->groupList.ToUTF8(), "Band input,Peak meter");
        ASSERT_NE(dual->graphView, nullptr);
        EXPECT_EQ(dual->graphView->groupList.ToUTF8(), "Band output,Peak meter");
        EXPECT_EQ(waveform->name.ToUTF8(), "Waveform " + n);
        ASSERT_NE(Bands(e.mb).GetBandLoudnessMeter(i), nullptr);
        EXPECT_EQ(Bands(e.mb).GetBandLoudnessMeter(i)->name.ToUTF8(), "Loudness " + n);
        ASSERT_NE(dual->bar, nullptr);
        EXPECT_EQ(dual->bar->shown, i < 2) << "only the bands in use";
    }
    EXPECT_NE(e.mb.GetMetersHelp().ToUTF8().find("input and output levels"), std::string::npos);
    ZeControl* window = e.View().window;
    window->LayoutWindow();
    e.scope.system->Frame(window);
    e.scope.system->GetBackBuffer(window)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("mb-band-meters-io.png")));

    // The band outputs are fed on the audio thread without allocating.
    RunConstantBlocks(e.host, 8, 256, 0.5f, 0.5f);
    EXPECT_EQ(CountBlockAllocations(e.host, 256), 0);
    // The bypassed path is checked as well, since the output meters have to be fed there too; a
    // block runs first so that the change has been taken in.
    for (const int32_t bypass : {0, 1})
    {
        e.mb.BandBypasses[0]->SetNormalizedValue(bypass);
        RunConstantBlocks(e.host, 2, 256, 0.5f, 0.5f);
        EXPECT_EQ(CountBlockAllocations(e.host, 256), 0) << bypass;
    }
}

// The modulators' menu of a multiband plug-in ends with its four band modulations (values 10 to 13
// after a separator); choosing "Randomize band gains" gives the modulators the band gains.
TEST(ZeMultibandEditorTest, TheModulatorMenuOffersTheBandModulations)
{
    MBEditor e(4, 3, false, false, [](ZeMBTestPlugin& mb) { mb.CreateModulators(3); });
    ZeModulatorBank& bank = *e.mb.GetModulatorBank();
    ZeModulatorsPanel panel(ZeAudioPluginEditor::Of(e.mb).GetPluginWindow(), e.mb, bank, false, 2);
    panel.ShowBankMenu();
    ASSERT_NE(panel.bankMenu, nullptr);
    // Four entries of the bank's own, the separator at index 4 and the four band modulations at 5
    // to 8.
    ASSERT_EQ(panel.bankMenu->GetCount(), 9);
    EXPECT_EQ(panel.bankMenu->GetMenuItem(4)->GetValue(), 0) << "the separator";
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(panel.bankMenu->GetMenuItem(5 + i)->GetValue(), 10 + i);

    // The value 12 is the third of the band modulations, which begin with 10.
    panel.OnBankMenu(12);
    // Gathers the targets of all links of the modulators that are switched on. Which modulator
    // gets which band is left open, so both lists are sorted before they are compared. Equal lists
    // mean each band gain once and nothing else.
    std::vector<int32_t> targets;
    for (int32_t t = 0; t < 3; ++t)
        if (ZePluginModulation(e.mb).GetModulator(t)->Enabled.IsOn())
            for (int32_t c = 0; c < ZePluginModulation(e.mb).GetModulator(t)->GetLinkCount(); ++c)
                targets.push_back(ZePluginModulation(e.mb).GetModulator(t)->GetLink(c)->GetTargetIndex());
    std::sort(targets.begin(), targets.end());
    std::vector<int32_t> gains;
    for (const char* name : {"Band gain 1", "Band gain 2", "Band gain 3"})
        gains.push_back(e.mb.FindParameterByID(ZeString::FromUTF8(name)));
    std::sort(gains.begin(), gains.end());
    EXPECT_EQ(targets, gains);
    // A value of no band modulation only switches the modulators off.
    panel.OnBankMenu(15);
    for (int32_t t = 0; t < 3; ++t)
        EXPECT_FALSE(ZePluginModulation(e.mb).GetModulator(t)->Enabled.IsOn()) << t;
}

// The random modulation of a multiband plug-in picks one of three outcomes by one draw x: every
// modulator off (x mod 6 = 0), the bank's randomisation of a few (1), or a band modulation (2 to
// 5), whose targets are then band limits, gains or panoramas of the bands in use.
TEST(ZeMultibandEditorTest, TheRandomModulationOfAMultibandPluginTargetsItsBands)
{
    MBEditor e(4, 3, false, false, [](ZeMBTestPlugin& mb) { mb.CreateModulators(3); });
    // With three bands in use there are two limits, three gains and three panoramas. Parameters of
    // the fourth, unused band are left out on purpose, so a modulation aimed at one fails.
    std::vector<int32_t> bandTargets;
    for (const char* name : {"Band limit 1", "Band limit 2", "Band gain 1", "Band gain 2", "Band gain 3",
                             "Band panorama 1", "Band panorama 2", "Band panorama 3"})
        bandTargets.push_back(e.mb.FindParameterByID(ZeString::FromUTF8(name)));
    bool sawBands = false;
    bool sawOff = false;
    for (uint64_t seed = 1; seed <= 24; ++seed)
    {
        SCOPED_TRACE(seed);
        // The generator is set to the same state twice: first to learn the number x that the
        // plug-in will draw, then to let it draw it. The expected outcome is thus known for every
        // seed.
        ZeRandom::SetState(seed);
        const uint32_t x = ZeRandom::Next();
        ZeRandom::SetState(seed);
        e.mb.GenerateRandomLFOSettings();
        int32_t enabled = 0;
        for (int32_t t = 0; t < 3; ++t)
        {
            ZeLFO& lfo = *ZePluginModulation(e.mb).GetModulator(t);
            if (!lfo.Enabled.IsOn())
                continue;
            ++enabled;
            // With x mod 6 = 1 the bank picks its targets freely, so only the number of modulators
            // could be looked at and the targets are not checked.
            if (x % 6 < 2)
                continue;
            for (int32_t c = 0; c < lfo.GetLinkCount(); ++c)
            {
                const int32_t target = lfo.GetLink(c)->GetTargetIndex();
                EXPECT_NE(std::find(bandTargets.begin(), bandTargets.end(), target), bandTargets.end()) << target;
            }
        }
        if (x % 6 == 0)
        {
            EXPECT_EQ(enabled, 0);
            sawOff = true;
        }
        else if (x % 6 >= 2)
        {
            EXPECT_GT(enabled, 0);
            sawBands = true;
        }
    }
    // Makes sure that the 24 seeds met both outcomes; otherwise the checks in the loop might not
    // have run at all.
    EXPECT_TRUE(sawBands);
    EXPECT_TRUE(sawOff);
}

namespace
{
/// Runs a main signal on the first input bus and a side-chain signal on the second (left = right
/// on each) in blocks of n.
void RunWithSideChain(ZeTestHost& host, const std::vector<float>& main, const std::vector<float>& side, int32_t n)
{
    ASSERT_GE(host.inputs.size(), 4u) << "two input buses";
    // Whole blocks only, counted by the length of the main signal; the side-chain signal therefore
    // has to be at least as long.
    for (size_t start = 0; start + static_cast<size_t>(n) <= main.size(); start += static_cast<size_t>(n))
    {
        for (size_t c = 0; c < host.inputs.size(); ++c)
        {
            // Channels 0 and 1 are the first bus and all later ones take the side-chain signal.
            const std::vector<float>& from = c < 2 ? main : side;
            host.inputs[c].assign(from.begin() + static_cast<std::ptrdiff_t>(start),
                                  from.begin() + static_cast<std::ptrdiff_t>(start) + n);
        }
        host.Process(n);
    }
}

double CurveDb(const float* curve, double frequency)
{
    // The 1024 display points are spread evenly over the logarithm from 20 Hz to 20 kHz. For 200
    // Hz that is 1023 * ln 10 / ln 1000 = 341. The floor of 1e-30 turns a point of 0 into -600 dB
    // instead of minus infinity.
    const auto point = static_cast<size_t>(std::lround(1023.0 * std::log(frequency / 20.0) / std::log(1000.0)));
    return 20.0 * std::log10(std::max(double(curve[point]), 1e-30));
}

/// The largest level in dB within a few points of the frequency.
double CurvePeakDb(const float* curve, double frequency)
{
    const auto point = static_cast<int32_t>(std::lround(1023.0 * std::log(frequency / 20.0) / std::log(1000.0)));
    float m = 0.0f;
    // Looks four points to each side and stays within the curve at both ends. A tone between two
    // points, or one widened by the analysis, is still found by its top.
    for (int32_t i = std::max(0, point - 4); i <= std::min(1023, point + 4); ++i)
        m = std::max(m, curve[i]);
    return 20.0 * std::log10(std::max(double(m), 1e-30));
}
} // namespace

TEST(ZeMultibandEditorTest, TheSecondInputBusIsTheSideChainTheSourceCanChoose)
{
    MBEditor e;
    ZeSpectralAnalyzer& settings = e.mb.CrossoverAnalyzer;
    ASSERT_EQ(settings.CapabilityFlags & 0x06, 0x06) << "two input buses offer the side-chain";
    // 24576 samples are 48 blocks of 512, so nothing of the two tones is dropped. They differ
    // between the buses, which lets the peak tell which bus a curve shows.
    const std::vector<float> main = Tone(200.0, 24576, 0.5), side = Tone(3000.0, 24576, 0.5);
    struct Case
    {
        int32_t source;
        double first;
        double second;
    };
    // "Side-chain" alone, "Input & Side-chain", "Output & Side-chain" (the bands pass the input).
    const Case cases[] = {{2, 3000.0, 0.0}, {4, 200.0, 3000.0}, {5, 200.0, 3000.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        settings.Source = c.source;
        e.mb.SetupCrossoverAnalysis();
        ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
        RunWithSideChain(e.host, main, side, 512);
        ASSERT_TRUE(e.View().Refresh());
        EXPECT_NEAR(PeakFrequency(e.View().GetCurve(0, 0).curve), c.first, c.first * 0.03);
        // A second frequency of 0 marks the row that analyses one stage only and has no second
        // curve.
        if (c.second > 0.0)
        {
            ASSERT_TRUE(e.View().IsShown(e.View().GetCurve(1, 0)));
            EXPECT_NEAR(PeakFrequency(e.View().GetCurve(1, 0).curve), c.second, c.second * 0.03);
        }
    }

    // The blocks analyse both stages with every setting the frames use, and feed the sonogram,
    // without allocating.
    settings.CapabilityFlags |= 1;
    settings.SonogramEnabled = true;
    settings.PeakDetection = 0.5;
    settings.Deharmonize = 1.0;
    settings.PrefilterEnvelope.Reset(6.0, -6.0);
    settings.OverlapPow = 4;
    e.mb.SetupCrossoverAnalysis();
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    // The sonogram takes frames once a paint has given it its rows.
    ViewPicture(e);
    ASSERT_TRUE(e.mb.CrossoverAnalysis->HasDisplayWeighting());
    const std::vector<float> shortMain(main.begin(), main.begin() + 8192), shortSide(side.begin(), side.begin() + 8192);
    // The same blocks run once before the counted run, so that buffers made on first use do not
    // count as allocations of the steady state.
    RunWithSideChain(e.host, shortMain, shortSide, 512);
    const int64_t frames = e.mb.CrossoverAnalysis->GetFrameCount(1);
    const ZeBlockPassCounts counts = ZeCountBlockPasses([&] { RunWithSideChain(e.host, shortMain, shortSide, 512); });
    EXPECT_EQ(counts.first + counts.later, 0);
    // Shows that frames of the second stage were completed during the counted blocks; without any,
    // finding no allocation would mean nothing.
    EXPECT_GT(e.mb.CrossoverAnalysis->GetFrameCount(1), frames);
    EXPECT_GT(e.View().GetSonogram().GetPendingCount(), 0);
}

TEST(ZeMultibandEditorTest, TheCurvesFallByTheDecayAfterTheSignalStops)
{
    MBEditor e;
    ZeSpectralAnalyzer& settings = e.mb.CrossoverAnalyzer;
    settings.Alpha = 1.0f;
    settings.Normalize = false;
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    // 94 blocks of 512 samples, just over a second. The normalisation is off, as it would lift the
    // falling curve back up.
    const std::vector<float> tone = Tone(2500.0, 48128, 0.5), silence(48128, 0.0f);
    struct Case
    {
        double decay;
        const char* picture;
    };
    // The same signal runs with a decay and without. The second row has no picture, and the null
    // also selects the check that belongs to it.
    for (const Case c : {Case{0.9, "mb-analyzer-decay-after.png"}, Case{0.0, nullptr}})
    {
        SCOPED_TRACE(c.decay);
        settings.Decay = c.decay;
        e.mb.SetupCrossoverAnalysis();
        RunSignal(e.host, tone, 512);
        ASSERT_TRUE(e.View().Refresh());
        // The level while the tone is still there is the reference; the level after the silence is
        // judged by its distance from it.
        const double before = CurvePeakDb(e.View().GetCurve().curve, 2500.0);
        if (c.picture != nullptr)
            ViewPicture(e).SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("mb-analyzer-decay-before.png")));
        // A second of silence: the moving average of 0.3 s has long forgotten the tone.
        RunSignal(e.host, silence, 512);
        ASSERT_TRUE(e.View().Refresh());
        const double after = CurvePeakDb(e.View().GetCurve().curve, 2500.0);
        if (c.picture != nullptr)
        {
            ViewPicture(e).SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath(c.picture)));
            // 20 (1 - 0.9) / 0.9 = 2.22 dB a second.
            EXPECT_NEAR(after - before, -2.22, 0.3);
        }
        else
            EXPECT_LT(after - before, -60.0) << "no decay: the silence at once";
    }
}

TEST(ZeMultibandEditorTest, PeakDetectionAndDeharmonizeReachTheAnalysisWithoutASetUp)
{
    MBEditor e;
    ZeSpectralAnalyzer& settings = e.mb.CrossoverAnalyzer;
    settings.Normalize = false;
    settings.Slope = 0.0;
    settings.SmoothingWidth = settings.SmoothingMinWidth = 0.0;
    // A harmonic series (300 Hz and its multiples) over quiet noise.
    std::vector<float> x = Noise(48128, 21);
    for (size_t k = 0; k < x.size(); ++k)
    {
        const double t = double(k) / 48000.0;
        x[k] = static_cast<float>(0.002 * x[k] + 0.4 * std::sin(2 * 3.141592653589793 * 300.0 * t) +
                                  0.2 * std::sin(2 * 3.141592653589793 * 600.0 * t) +
                                  0.1 * std::sin(2 * 3.141592653589793 * 900.0 * t));
    }
    RunSignal(e.host, x, 512);
    ASSERT_TRUE(e.View().Refresh());
    // A copy, since each later refresh writes into the view's buffer and all comparisons below go
    // back to this state.
    const std::vector<float> plain(e.View().GetCurve().curve, e.View().GetCurve().curve + 1024);
    ViewPicture(e).SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("mb-analyzer-deharmonize-before.png")));

    // The knobs change the settings only; the next refresh hands them on, the frames after it
    // show them.
    settings.Deharmonize = 1.0;
    // The first refresh only hands the changed setting to the analysis. New frames have to be run
    // with it, and the second refresh then brings them into the view.
    ASSERT_TRUE(e.View().Refresh());
    EXPECT_EQ(e.mb.CrossoverAnalysis->deharmonize, 1.0);
    RunSignal(e.host, x, 512);
    ASSERT_TRUE(e.View().Refresh());
    const std::vector<float> deharmonized(e.View().GetCurve().curve, e.View().GetCurve().curve + 1024);
    ViewPicture(e).SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("mb-analyzer-deharmonize-after.png")));
    EXPECT_NEAR(CurvePeakDb(deharmonized.data(), 300.0), CurvePeakDb(plain.data(), 300.0), 0.5)
        << "the fundamental stays";
    EXPECT_LT(CurvePeakDb(deharmonized.data(), 600.0) - CurvePeakDb(plain.data(), 600.0), -60.0) << "harmonics go";
    EXPECT_LT(CurvePeakDb(deharmonized.data(), 900.0) - CurvePeakDb(plain.data(), 900.0), -60.0);
    // 5000 Hz is 16.7 times 300 Hz and so between two harmonics; the noise there may change by 3
    // dB at most.
    EXPECT_NEAR(CurveDb(deharmonized.data(), 5000.0), CurveDb(plain.data(), 5000.0), 3.0) << "noise of no harmonic";

    // Peak detection lowers what is no separate peak, the noise, by 120 dB.
    settings.Deharmonize = 0.0;
    // The other setting was taken back just before, so what is lowered now is the work of peak
    // detection alone.
    settings.PeakDetection = 1.0;
    ASSERT_TRUE(e.View().Refresh());
    EXPECT_EQ(e.mb.CrossoverAnalysis->peakDetection, 1.0);
    RunSignal(e.host, x, 512);
    ASSERT_TRUE(e.View().Refresh());
    const float* shown = e.View().GetCurve().curve;
    // The noise at 5 kHz must fall by more than 60 dB, whereas the tone at 600 Hz, a real peak,
    // may lose less than 30.
    EXPECT_LT(CurveDb(shown, 5000.0) - CurveDb(plain.data(), 5000.0), -60.0);
    EXPECT_GT(CurvePeakDb(shown, 600.0), CurvePeakDb(plain.data(), 600.0) - 30.0) << "the harmonics are peaks";
}

TEST(ZeMultibandEditorTest, GlobalNormalizationScalesTheGraphsTogether)
{
    MBEditor e;
    ZeSpectralAnalyzer& settings = e.mb.CrossoverAnalyzer;
    settings.GraphEnabled[3] = true;
    e.mb.SetupCrossoverAnalysis();
    ZeAudioPluginMBEditor::Of(e.mb).ConfigureBandGraph();
    // A loud burst, then a quieter tone: the infinite maximum holds the burst above the average.
    RunSignal(e.host, Tone(1000.0, 8192, 0.9), 512);
    RunSignal(e.host, Tone(1000.0, 24576, 0.1), 512);
    ASSERT_TRUE(e.View().Refresh());
    ZeSpectrumCurveGraph& average = e.View().GetCurve(0, 0);
    ZeSpectrumCurveGraph& maximum = e.View().GetCurve(0, 3);
    // The test needs two curves of clearly different height, or one scale for both could not be
    // told from two. The burst is nine times as loud as the tone that follows.
    ASSERT_GT(maximum.GetMaximum(), 2.0f * average.GetMaximum());
    settings.UsePeakMax = true;
    e.View().UpdateSharedMaximum();
    EXPECT_FLOAT_EQ(average.levelScale, maximum.levelScale) << "one scale for all";
    // The common scale brings the higher curve to 1, which is 0 dB, and the average stays below it
    // by its real distance.
    EXPECT_NEAR(maximum.GetMaximum() * maximum.levelScale, 1.0, 1e-5);
    settings.UsePeakMax = false;
    ASSERT_TRUE(e.View().Refresh());
    // With separate maxima both curves reach 1, and their distance can no longer be seen.
    EXPECT_NEAR(average.GetMaximum() * average.levelScale, 1.0, 1e-5) << "each curve to 0 dB";
    EXPECT_NEAR(maximum.GetMaximum() * maximum.levelScale, 1.0, 1e-5);
}

TEST(ZeMultibandEditorTest, AnalyticalSmoothingKeepsTheHeightOfATone)
{
    MBEditor e;
    ZeSpectralAnalyzer& settings = e.mb.CrossoverAnalyzer;
    settings.Normalize = false;
    settings.Smoothness = 0.1;
    settings.SetupSmoothing();
    std::vector<float> x = Tone(2000.0, 48128, 0.5);
    const std::vector<float> noise = Noise(48128, 5);
    for (size_t k = 0; k < x.size(); ++k)
        x[k] += 0.01f * noise[k];
    RunSignal(e.host, x, 512);
    // Refreshes with one of the two kinds of smoothing and returns the height of the tone. No
    // samples are run in between, so the three heights come from the same frames.
    const auto peakAfterRefresh = [&](bool maximized)
    {
        settings.MaximizedSmoothing = maximized;
        EXPECT_TRUE(e.View().Refresh());
        return CurvePeakDb(e.View().GetCurve().curve, 2000.0);
    };
    const double normal = peakAfterRefresh(false);
    const double analytical = peakAfterRefresh(true);
    ViewPicture(e).SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("mb-analyzer-analytical-smoothing.png")));
    // Widths of 0 switch the smoothing off; this gives the true height that the other two are
    // compared with.
    settings.SmoothingWidth = settings.SmoothingMinWidth = 0.0;
    const double unsmoothed = peakAfterRefresh(false);
    EXPECT_LT(normal, unsmoothed - 3.0) << "normal smoothing spreads the tone's energy";
    EXPECT_NEAR(analytical, unsmoothed, 0.1) << "the weighted maximum keeps its height";
}

namespace
{
/// The amplitude of the tone of frequency f (Hz, at 48 kHz) in the second half of a signal.
double ToneLevel(const std::vector<float>& signal, double f)
{
    // Compares the signal with a cosine and a sine of the frequency; using both makes the result
    // independent of the phase. The first half is left out, as filters and fades may still be
    // settling there.
    double re = 0.0, im = 0.0;
    const size_t start = signal.size() / 2;
    for (size_t k = start; k < signal.size(); ++k)
    {
        const double phase = 2 * 3.141592653589793 * f * static_cast<double>(k) / 48000.0;
        re += signal[k] * std::cos(phase);
        im += signal[k] * std::sin(phase);
    }
    // A sine of amplitude A over N samples sums up to A * N / 2, hence the factor 2 / N. For 0.25
    // and 12000 samples the sum is 1500, and 2 * 1500 / 12000 = 0.25.
    return 2.0 * std::hypot(re, im) / static_cast<double>(signal.size() - start);
}
} // namespace

TEST(ZeMultibandEditorTest, TheMiddleButtonOnTheCrossoverViewPlaysOnlyTheBandUnderThePointer)
{
    MBEditor e;
    ZeAnalyzerListening& listening = e.mb.CrossoverAnalyzer.Listening;
    EXPECT_EQ(listening.GetEqualizer(), nullptr) << "made on demand";
    std::vector<float> tones(24000);
    for (size_t k = 0; k < tones.size(); ++k)
        tones[k] = static_cast<float>(0.25 * std::sin(2 * 3.141592653589793 * 80.0 * k / 48000.0) +
                                      0.25 * std::sin(2 * 3.141592653589793 * 2000.0 * k / 48000.0));
    // The levels before listening begins. They are the reference for what is heard during it and
    // after it, and include whatever the plug-in itself does to the tones.
    const std::vector<float> open = RunSignal(e.host, tones, 512);
    const double low = ToneLevel(open, 80.0);
    const double high = ToneLevel(open, 2000.0);
    ASSERT_GT(low, 0.1);
    ASSERT_GT(high, 0.1);

    // Pressed at 20 Hz x 1000^x: the band around 2 kHz (x = 2/3), at half width.
    const ZeRect& plot = e.Plot();
    // Turns fractions of the plot into a pixel. The second fraction counts from the bottom, while
    // pixels count from the top, so it is subtracted from y2.
    const auto at = [&](double x, double y)
    {
        return ZePoint{plot.x1 + static_cast<int32_t>(std::lround(x * (plot.x2 - plot.x1))),
                       plot.y2 - static_cast<int32_t>(std::lround(y * (plot.y2 - plot.y1)))};
    };
    EXPECT_EQ(e.Send(ZeControlMessage::MiddleDown, at(2.0 / 3.0, 0.5)), 1);
    ASSERT_TRUE(listening.IsListening());
    ZeFilterBandAnalyzer* equalizer = listening.GetEqualizer();
    ASSERT_NE(equalizer, nullptr);
    // At x = 2/3 the frequency is 20 * 1000^(2/3) = 2000 Hz. The tolerance leaves room for the
    // pointer's rounding to whole pixels.
    EXPECT_NEAR(equalizer->singleFilterFrequency, 2000.0, 60.0);
    // The height of the pointer sets the width of the band: half way up is 0.5.
    EXPECT_NEAR(equalizer->singleFilterWidth, 0.5, 0.02);
    ASSERT_NE(e.View().GetListeningCursor(), nullptr);
    EXPECT_TRUE(e.View().IsShown(*e.View().GetListeningCursor()));
    const std::vector<float> heard = RunSignal(e.host, tones, 512);
    // The tone at 80 Hz must fall below a tenth, while the one at 2 kHz, inside the band, keeps
    // more than half of its level.
    EXPECT_LT(ToneLevel(heard, 80.0), 0.1 * low) << "the band elsewhere is not heard";
    EXPECT_GT(ToneLevel(heard, 2000.0), 0.5 * high);
    // The band listened to, marked over the crossover view, for looking at.
    ZeBitmap marked = ViewPicture(e);
    marked.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("mb-listening.png")));

    // The drag follows the pointer; the block filter allocates nothing.
    EXPECT_EQ(e.Send(ZeControlMessage::MouseMove, at(1.0 / 3.0, 0.5)), 1);
    // At x = 1/3 the frequency is 20 * 10 = 200 Hz. The same filter object follows the drag, so
    // the pointer taken above is still the right one.
    EXPECT_NEAR(equalizer->singleFilterFrequency, 200.0, 8.0);
    {
        std::vector<float> left(512, 0.5f), right(512, -0.5f);
        float* channels[2] = {left.data(), right.data()};
        // Counting begins after the buffers were made, so only the filter's own work on the block
        // is measured.
        ZeAllocationCount count;
        listening.Process(channels, 2, 512);
        EXPECT_EQ(count.Count(), 0);
    }

    // Released: everything is heard again.
    EXPECT_EQ(e.Send(ZeControlMessage::MiddleUp, at(1.0 / 3.0, 0.5)), 1);
    EXPECT_FALSE(listening.IsListening());
    const std::vector<float> after = RunSignal(e.host, tones, 512);
    // The low tone is back to within 5 % of its first level, so nothing of the filter stays in the
    // signal path.
    EXPECT_NEAR(ToneLevel(after, 80.0), low, 0.05 * low);
    // A press outside the plot does not listen.
    EXPECT_NE(e.Send(ZeControlMessage::MiddleDown, ZePoint{plot.x1 - 5, plot.y1 - 5}), 1);
    EXPECT_FALSE(listening.IsListening());
}
