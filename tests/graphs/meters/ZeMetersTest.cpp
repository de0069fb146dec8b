// Tests of the meters panel and its displays: channels and rate, gates, display updates, stored
// settings, views, buttons and the pop-up, the time scale with its tempo sync and the position
// marker, and the audio thread feeding while the GUI thread updates.
#include "graphs/meters/ZeMeters.h"

#include "controls/ZeButton.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeSTMLDocument.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "graphs/meters/ZeTimeGraphSettings.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePopupDocumenter.h"
#include "platform/ZeWindowMessages.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/graphs/ZeMetersTestSupport.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using controlstest::StyledScope;
using meterstest::PeakRmsSource;
using meterstest::RecordingGraphMeter;

// An owner's window with a meters panel built into its client area.
struct PanelWindow
{
    // Declared before the meters and so destroyed after them: the panel's controls live in this
    // window.
    std::unique_ptr<ZeControl> window;
    ZeControl* host = nullptr;
    ZeMeters meters;

    explicit PanelWindow(StyledScope& scope, ZeSize clientSize = ZeSize{360, 220})
        : window(scope.MakeWindow("Plugin"))
    {
        window->minimalClientSize = clientSize;
        host = new ZePanel(window.get(), ZeString("MetersHost"), false);
        window->SetOverlayControl(host);
        scope.system.CreateNativeWindow(window.get());
    }
    // The GUI goes first, while window and host are still there. This also runs for tests that
    // never built this panel or tore it down themselves, so DestroyGUI has to cope with such
    // panels too.
    ~PanelWindow() { meters.DestroyGUI(); }

    // A stereo level display "Input level" on a peak/RMS source, and a graph meter of the same name.
    PeakRmsSource* AddInputLevel(int32_t channels = 2)
    {
        auto* source = new PeakRmsSource(channels);
        meters.AddSource(source);
        auto* meter = new ZeChannelMeterSettings(ZeString("Input level"));
        meter->source = source;
        meters.AddMeter(meter);
        // Level display and graph share one name and one source, so their stored keys differ only
        // in the last letter, and one feed serves both. The 17 comes back as the marker's position
        // in the position marker test.
        auto* graph = new RecordingGraphMeter(ZeString("Input level"), 17);
        graph->source = source;
        meters.AddGraphMeter(graph);
        return source;
    }
    // Comes last, after Build and after the sources and displays have been added. Settings that
    // were stored before the build have taken effect once this has run.
    void Finish()
    {
        meters.FinishBuild();
        window->ShowWindow();
    }
    /// The panel of one "Input level" at 48 kHz, built and laid out.
    void BuildWithInputLevel()
    {
        meters.Build(host, 1);
        AddInputLevel();
        meters.SetTimeResolution(2, 48000.0);
        Finish();
    }
    ZeControl* Find(const char* id) const { return window->FindControl(ZeString::FromUTF8(id)); }
};

// Lists only the direct children, in their order, so comparing two lists catches a missing
// control, an extra one and a changed order.
std::vector<std::string> ChildIds(const ZeControl& control)
{
    std::vector<std::string> ids;
    for (const ZeControl* c : control.children)
        ids.push_back(c->id.ToUTF8());
    return ids;
}

// The assertions here end only this helper. A control that is missing or is no button fails the
// test without being dereferenced, and the calling test then goes on.
void Click(ZeControl* control)
{
    ASSERT_NE(control, nullptr);
    auto* button = dynamic_cast<ZeButton*>(control);
    ASSERT_NE(button, nullptr);
    button->Click();
    ZeControlEventArgs args;
    args.control = button;
    // A click posts its event; run what it posted now.
    button->clickEvent.ExecutePendingEvent();
}

// [Channels, rate and gates]

TEST(ZeMetersChannels, TimeResolutionCapsChannelsAndSetsSamplesPerPixel)
{
    ZeMeters meters;
    auto* source = new PeakRmsSource(2);
    meters.AddSource(source);
    // Twelve channels are asked for and eight are kept, and the source is told the capped number.
    // 48000 samples per second times the default 0.005 seconds per pixel gives 240 samples per
    // pixel.
    meters.SetTimeResolution(12, 48000.0);
    EXPECT_EQ(meters.channelCount, 8);
    EXPECT_EQ(meters.firstChannel, 0);
    EXPECT_EQ(meters.samplesPerPixel, 240);
    EXPECT_EQ(source->lastChannels, 8);
    EXPECT_DOUBLE_EQ(source->lastRate, 48000.0);
    EXPECT_EQ(source->owner, &meters);

    const float* const* silent = meters.GetSilentInputs(64, 3);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_EQ(silent[c][i], 0.0f);
}

// With a rate of 0 the source is not told of any channels, and an update neither reaches the graph
// nor sets onScreen, although the panel is built and shown.
TEST(ZeMetersChannels, ZeroRatePushesNothingAndUpdatesNothing)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    PeakRmsSource* source = w.AddInputLevel();
    w.meters.SetTimeResolution(2, 0.0);
    w.Finish();
    EXPECT_EQ(source->lastChannels, 0);
    auto* graph = static_cast<RecordingGraphMeter*>(w.meters.GetGraphMeters()[0]);
    w.meters.UpdateDisplay();
    EXPECT_EQ(graph->updates, 0);
    EXPECT_FALSE(w.meters.onScreen);
}

TEST(ZeMetersGates, FreezeAndDisableStopFeedingAndUpdates)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    PeakRmsSource* source = w.AddInputLevel();
    w.meters.SetTimeResolution(2, 48000.0);
    w.Finish();
    ZeMeterSettings& meter = *w.meters.GetMeters()[0];
    ZeMeterSettings& graph = *w.meters.GetGraphMeters()[0];
    // The gates depend on onScreen, which this update sets on a shown panel, so it has to run
    // before they are asked.
    w.meters.UpdateDisplay();
    ASSERT_TRUE(w.meters.onScreen);
    EXPECT_TRUE(w.meters.IsMeterFed(meter));
    EXPECT_FALSE(w.meters.IsGraphFed(graph)) << "graphs are fed only while the time graph is shown";

    const float block[4] = {0.5f, -0.5f, 0.5f, -0.5f};
    const float* inputs[2] = {block, block};
    source->Feed(inputs, 4, 2);
    w.meters.UpdateDisplay();
    auto* display = static_cast<ZeChannelMeterSettings*>(&meter);
    const double level = display->levelZones[0]->boundEnd.Get();
    // The block alternates between 0.5 and -0.5, so its RMS is 0.5, or -6.02 dB. The display maps
    // -40 dB to 0 and 0 dB to 1: (-6.02 + 40) / 40 is about 0.85.
    EXPECT_NEAR(level, (20 * std::log10(0.5) + 40) / 40, 1e-12);

    w.meters.freeze = true;
    EXPECT_FALSE(w.meters.IsMeterFed(meter));
    const float loud[4] = {1, 1, 1, 1};
    const float* loudInputs[2] = {loud, loud};
    // The source takes blocks whatever the gate says; asking IsMeterFed is up to the feeding code.
    // The loud block therefore does reach the source, and the unchanged bar shows that a frozen
    // panel does not read it when it updates.
    source->Feed(loudInputs, 4, 2);
    w.meters.UpdateDisplay();
    EXPECT_EQ(display->levelZones[0]->boundEnd.Get(), level) << "a frozen panel keeps its displays";
    w.meters.freeze = false;
    w.meters.enabled = false;
    EXPECT_FALSE(w.meters.IsMeterFed(meter));
    EXPECT_FALSE(w.meters.IsActive());
}

TEST(ZeMetersGates, PanelWithoutParentFeedsMetersAndGraphs)
{
    StyledScope scope;
    PanelWindow w(scope);
    ZeGraphEditor* editor = new ZeGraphEditor(w.host, ZeString("External"));
    // Here the graphs go into an editor handed in from outside, and there is no parent control.
    // With neither a switch nor a pop-up to change the view, level displays and graphs are both
    // fed.
    w.meters.BuildInto(w.host, editor, true, 2);
    w.AddInputLevel();
    w.meters.SetTimeResolution(2, 44100.0);
    w.Finish();
    w.meters.onScreen = true;
    EXPECT_EQ(w.meters.parentControl, nullptr);
    EXPECT_TRUE(w.meters.IsMeterFed(*w.meters.GetMeters()[0]));
    EXPECT_TRUE(w.meters.IsGraphFed(*w.meters.GetGraphMeters()[0]));
    EXPECT_EQ(w.Find("TimeGraphSwitch"), nullptr);
    EXPECT_EQ(w.Find("MetersPopup"), nullptr);
    w.meters.UpdateDisplay();
    EXPECT_EQ(static_cast<RecordingGraphMeter*>(w.meters.GetGraphMeters()[0])->updates, 1);
}

// A lock that is never free.
class TakenLock final : public ZeLock
{
public:
    // Fails at once and takes nothing, whatever is asked, so a caller must check the result before
    // it changes anything.
    bool Lock(bool, int32_t, bool) override { return false; }
    void Unlock(int32_t) override {}
};

// ResetMeters, ResetHistory and PrepareTimeGraphs have to take the lock before they change
// anything, and throw when they cannot get it.
TEST(ZeMetersLocks, AResetWithoutTheLockChangesNothing)
{
    ZeMeters meters;
    auto* source = new PeakRmsSource(2);
    meters.AddSource(source);
    TakenLock taken;
    meters.lock = &taken;
    try
    {
        meters.ResetMeters();
        FAIL() << "the reset ran without the lock";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not acquire lock.");
    }
    EXPECT_EQ(source->resets, 0);
    EXPECT_THROW(meters.ResetHistory(), ZeException);
    // -2 is what restartedAt holds as long as no history restart has reached the source.
    EXPECT_EQ(source->restartedAt, -2);
    EXPECT_THROW(meters.PrepareTimeGraphs(100), ZeException);
    // Without a lock the panel works unguarded, and the reset goes through. This also drops the
    // pointer to the local lock, which is destroyed before the panel.
    meters.lock = nullptr;
    meters.ResetMeters();
    EXPECT_EQ(source->resets, 1);
}

// [Displays]

TEST(ZeMeterDisplays, BarsFollowTheSourceChannels)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    w.meters.SetTimeResolution(2, 48000.0);
    auto* mono = new PeakRmsSource(1);
    w.meters.AddSource(mono);
    auto* monoMeter = new ZeChannelMeterSettings(ZeString("Mono"));
    monoMeter->source = mono;
    w.meters.AddMeter(monoMeter);
    w.AddInputLevel(2);
    w.Finish();
    // A display makes its bars up front: one for the mono source, and for the stereo source eight,
    // the cap on a panel's channels. The channel count then only decides how many of them are
    // visible.
    EXPECT_EQ(monoMeter->bars.Count(), 1);
    auto* stereo = static_cast<ZeChannelMeterSettings*>(w.meters.GetMeters()[1]);
    ASSERT_EQ(stereo->bars.Count(), 8);
    int32_t visible = 0;
    for (ZeLevelBar* bar : stereo->bars)
        visible += bar->flags.visible ? 1 : 0;
    EXPECT_EQ(visible, 2);
    EXPECT_EQ(stereo->panel->layoutRatio.x, 100);
    EXPECT_EQ(stereo->bars[0]->orientation, 2);
    ASSERT_NE(stereo->valueBox, nullptr);
    EXPECT_EQ(stereo->valueBox->id.ToUTF8(), "Content");

    w.meters.SetTimeResolution(1, 48000.0);
    w.meters.Relayout();
    EXPECT_EQ(stereo->panel->layoutRatio.x, 100) << "one channel still takes 100";
    EXPECT_TRUE(stereo->bars[0]->flags.visible);
    EXPECT_FALSE(stereo->bars[1]->flags.visible);
    EXPECT_TRUE(monoMeter->bars[0]->flags.visible);
    // No Relayout follows here: setting the channel count is enough to show the bars of the added
    // channels.
    w.meters.SetTimeResolution(4, 48000.0);
    EXPECT_TRUE(stereo->bars[3]->flags.visible) << "a later channel count shows its bars";
}

TEST(ZeMeterDisplays, ValueBoxAndChannelTextsExcludeEachOther)
{
    StyledScope scope;
    PanelWindow w(scope);
    // Both kinds of value text are asked for at once. The channel texts win and the value box is
    // not made. The bars have orientation 1 here, where a panel with the default flags gives them
    // 2.
    w.meters.displayFlags = ZeMeters::kValueBox | ZeMeters::kChannelTexts | ZeMeters::kRows;
    w.meters.Build(w.host, 1);
    w.meters.SetTimeResolution(2, 48000.0);
    PeakRmsSource* source = w.AddInputLevel(2);
    w.Finish();
    auto* display = static_cast<ZeChannelMeterSettings*>(w.meters.GetMeters()[0]);
    EXPECT_EQ(display->valueBox, nullptr);
    ASSERT_NE(display->bars[0]->textButton, nullptr);
    EXPECT_EQ(display->bars[0]->orientation, 1);

    const float block[2] = {0.1f, 0.1f};
    const float* inputs[2] = {block, block};
    source->Feed(inputs, 2, 2);
    w.meters.UpdateDisplay();
    // 0.1 is -20 dB, which the display maps to (-20 + 40) / 40 = 0.5. The tolerance covers 0.1f,
    // which is not exactly 0.1. The peak is a marker 1e-5 long.
    EXPECT_NEAR(display->peakZones[1]->boundStart.Get(), 0.5, 1e-7);
    EXPECT_NEAR(display->peakZones[1]->boundEnd.Get() - display->peakZones[1]->boundStart.Get(), 1e-5, 1e-12);
}

// A click on a display's value box starts every meter of the panel afresh; with Ctrl held only
// that display's own source.
TEST(ZeMeterDisplays, AValueBoxClickResetsEveryMeterAndCtrlOnlyItsOwn)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    w.meters.SetTimeResolution(2, 48000.0);
    PeakRmsSource* first = w.AddInputLevel(2);
    PeakRmsSource* second = w.AddInputLevel(2);
    w.Finish();
    auto* display = static_cast<ZeChannelMeterSettings*>(w.meters.GetMeters()[0]);
    ASSERT_EQ(display->source, first);
    ASSERT_NE(display->valueBox, nullptr);

    // The click handler finds the modifier keys in the test system, so the value stays in force
    // until it is set back below.
    scope.system.modifiers = kModifierControl;
    Click(display->valueBox);
    EXPECT_EQ(first->resets, 1);
    EXPECT_EQ(second->resets, 0) << "Ctrl resets the clicked display only";

    scope.system.modifiers = 0;
    Click(display->valueBox);
    // Compared with GT, as the counter already stands at 1 from the Ctrl click and only a further
    // reset matters, not how many a plain click makes.
    EXPECT_GT(first->resets, 1);
    EXPECT_GT(second->resets, 0) << "a plain click resets the other meters too";
}

TEST(ZeMeterDisplays, RefreshShowsCurrentValuesOrHeldMaximaInTheChannelTexts)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.displayFlags = ZeMeters::kChannelTexts | ZeMeters::kRows;
    w.meters.Build(w.host, 1);
    w.meters.SetTimeResolution(2, 48000.0);
    PeakRmsSource* source = w.AddInputLevel(2);
    w.Finish();
    auto* display = static_cast<ZeChannelMeterSettings*>(w.meters.GetMeters()[0]);
    ASSERT_GE(display->bars.Count(), 2);
    auto text = [&](int32_t bar) { return display->bars[bar]->textButton->GetContentHandle()->GetText().ToUTF8(); };

    const float loud[2] = {0.5f, 0.5f};
    const float quiet[2] = {0.1f, 0.1f};
    const float* inputs[2] = {loud, quiet};
    source->Feed(inputs, 2, 2);
    // Both channels are now quiet, but the first had 0.5 before. Its current value is 0.1, or -20
    // dB, while its held maximum stays 0.5, or -6.0 dB; the second never had more than 0.1.
    inputs[0] = quiet;
    source->Feed(inputs, 2, 2);
    display->Refresh();
    EXPECT_EQ(text(0), "-20.0 dB") << "the current value";
    EXPECT_EQ(text(1), "-20.0 dB");
    display->displayMaximum = true;
    display->Refresh();
    EXPECT_EQ(text(0), "-6.0 dB") << "the held maximum";
    EXPECT_EQ(text(1), "-20.0 dB");
    // Showing the maximum changes only the text; the level bar goes on following the current 0.1.
    EXPECT_NEAR(display->levelZones[0]->boundEnd.Get(), source->TransformLevel(0.1), 1e-7);
}

TEST(ZeMeterDisplays, MaximumValueItemTogglesAndIsStored)
{
    StyledScope scope;
    ZeChannelMeterSettings meter(ZeString("Output"));
    PeakRmsSource source(2);
    meter.source = &source;
    ZeMenu menu(nullptr, ZeString("Menu"));
    meter.AddMenuItems(menu, 0);
    ASSERT_EQ(menu.GetCount(), 1);
    EXPECT_EQ(menu.GetMenuItem(0)->GetValue(), ZeMeterSettings::kMaximumValueCommand);

    // The return value says whether the command was taken: 999 is not one of the display's
    // commands, 1000 is the maximum switch added above.
    EXPECT_FALSE(meter.OnMenuCommand(999));
    EXPECT_TRUE(meter.OnMenuCommand(1000));
    ZeXMLElement saved(ZeString("OutputM"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    meter.Store(save);
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString(ZeString("DisplayMaximum")), ZeString()).ToUTF8(), "1");
    // Taken a second time the command switches back, and a setting at its default is not written,
    // so the element ends up without attributes.
    EXPECT_TRUE(meter.OnMenuCommand(1000));
    ZeXMLElement again(ZeString("OutputM"));
    ZeStoreContext saveAgain{ZeStoreContext::kSaving, &again};
    meter.Store(saveAgain);
    EXPECT_EQ(again.GetAttributeCount(), 0);
}

TEST(ZeMeterDisplays, ADisplayWithASecondaryValueOffersItsSwitchAfterTheMaximum)
{
    StyledScope scope;
    ZeChannelMeterSettings meter(ZeString("Output"));
    PeakRmsSource source(2);
    meter.source = &source;
    meter.hasSecondaryValue = true;
    ZeMenu menu(nullptr, ZeString("Menu"));
    meter.AddMenuItems(menu, 0);
    ASSERT_EQ(menu.GetCount(), 2);
    EXPECT_EQ(menu.GetMenuItem(1)->GetValue(), ZeMeterSettings::kSecondaryValueCommand);
    // Each row carries its hint under the caption.
    ZeContent secondary;
    // The expected row is built with the same helper and compared as a dump of its tree, which
    // covers caption, hint and the unchecked icon in one check.
    secondary.SetSTMLText(ZeSTMLDocument::MakeIconTextRow(ZeString("Secondary value"),
                                                          ZeString::FromUTF8(ZeMeterSettings::kSecondaryValueHint),
                                                          kZeIconCheckBoxOff, false));
    EXPECT_EQ(menu.GetMenuItem(1)->GetContent().Get()->GetSTML()->DumpTree(), secondary.GetSTML()->DumpTree());
    EXPECT_TRUE(meter.OnMenuCommand(1001));
    EXPECT_TRUE(meter.displaySecondary);
    // The command depends on the flag at the time of the call, not on the menu built earlier, so a
    // late command is refused.
    meter.hasSecondaryValue = false;
    EXPECT_FALSE(meter.OnMenuCommand(1001)) << "no secondary value, no switch";
}

TEST(ZeMeterDisplays, ReadSourceLevelReadsTheValueAndStartsAfresh)
{
    StyledScope scope;
    ZeChannelMeterSettings meter(ZeString("Output"));
    EXPECT_EQ(meter.ReadSourceLevel(0, 0, 0), 0.0) << "no source: nothing to read";

    PeakRmsSource source(2);
    meter.source = &source;
    struct Case
    {
        const char* name;
        float amplitude;
        int32_t channel;
        int32_t mode;
        int32_t flags;
    } cases[] = {{"a full-scale block", 1.0f, 0, 0, 0},
                 {"a quieter block, other values handed on", 0.25f, 1, 2, 3},
                 {"silence", 0.0f, -1, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> left(64, c.amplitude);
        // The right channel runs at half the level, so a read of the wrong channel would show: in
        // the second case channel 1 is asked for, and 0.25 rather than 0.125 comes back.
        std::vector<float> right(64, c.amplitude * 0.5f);
        const float* inputs[] = {left.data(), right.data()};
        source.Feed(inputs, 64, 2);
        // The source is shared by the cases and its counter keeps rising, so only the difference
        // counts: one read makes exactly one reset.
        const int32_t resetsBefore = source.resets;
        const double read = meter.ReadSourceLevel(c.channel, c.mode, c.flags);
        EXPECT_DOUBLE_EQ(read, c.amplitude) << "the single-channel value (RMS of channel 0)";
        EXPECT_DOUBLE_EQ(source.lastValueRead, read);
        EXPECT_EQ(source.resets, resetsBefore + 1);
        EXPECT_EQ(source.GetPeak(), 0.0) << "what was accumulated is cleared";
        EXPECT_EQ(source.GetMaximum(1), 0.0);
        EXPECT_EQ(meter.ReadSourceLevel(c.channel, c.mode, c.flags), 0.0) << "a second read finds nothing new";
    }
}

TEST(ZeMeterDisplays, GetValueTextIsTheSourcesTextAndNothingWithoutOne)
{
    StyledScope scope;
    ZeChannelMeterSettings meter(ZeString("Output"));
    // The text is preset, so that a call without a source can be seen to leave it alone while
    // still returning the same object.
    ZeString out = ZeString("kept");
    EXPECT_EQ(&meter.GetValueText(out, 0.1, false), &out);
    EXPECT_EQ(out.ToUTF8(), "kept") << "no source: the text stays";
    PeakRmsSource source(2);
    meter.source = &source;
    EXPECT_EQ(meter.GetValueText(out, 0.1, false).ToUTF8(), "-20.0 dB");
    // The last argument leaves out the unit: -20.0 instead of -20.0 dB.
    EXPECT_EQ(meter.GetValueText(out, 0.1, true).ToUTF8(), "-20.0");
}

// [Settings]

TEST(ZeMetersStore, DefaultsWriteNothingAndKeysDropSpaces)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.BuildWithInputLevel();
    ZeXMLElement saved(ZeString("Meters"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    w.meters.Store(save);
    EXPECT_EQ(saved.GetAttributeCount(), 0);
    EXPECT_EQ(saved.GetSubItemCount(), 0);

    w.meters.GetMeters()[0]->displayMaximum = true;
    w.meters.GetGraphMeters()[0]->shown = false;
    w.meters.guideValues[2] = 0.25;
    w.meters.secondsPerPixel = 0.01;
    ZeXMLElement changed(ZeString("Meters"));
    ZeStoreContext saveChanged{ZeStoreContext::kSaving, &changed};
    w.meters.Store(saveChanged);
    // A key is the display's name without its spaces, slashes and hyphens, plus one letter for the
    // kind. "Input level" gives InputlevelM for the level display and InputlevelT for the graph,
    // so the two do not collide.
    EXPECT_NE(changed.FindSubItem(ZeString("InputlevelM")), nullptr);
    EXPECT_NE(changed.FindSubItem(ZeString("InputlevelT")), nullptr);
    EXPECT_EQ(changed.GetAttributeString(ZeHashedString(ZeString("Guide2")), ZeString()).ToUTF8(), "0.25");
    EXPECT_EQ(ZeMeters::GetStoreKey(ZeString("L/R  peak-1"), 'T').ToUTF8(), "LRpeak1T");
}

TEST(ZeMetersStore, SettingsWaitForTheBuildAndSurviveTheTeardown)
{
    StyledScope scope;
    ZeXMLElement stored(ZeString("Meters"));
    // The document holds both forms of a guide: an attribute for Guide1 and a sub-element with a
    // value for Guide3.
    controlstest::Parse(stored, "<Meters SecondsPerPixel=\"0.02\" Enabled=\"0\" Guide1=\"0.5\">"
                                "<Guide3 value=\"0.75\"/><InputlevelT Shown=\"0\"/></Meters>");
    PanelWindow w(scope);
    ZeStoreContext load{0, &stored};
    w.meters.Store(load);
    EXPECT_TRUE(w.meters.pendingSet);
    EXPECT_DOUBLE_EQ(w.meters.secondsPerPixel, 0.005) << "nothing applies before the build";

    w.meters.Build(w.host, 1);
    w.AddInputLevel();
    w.meters.SetTimeResolution(2, 48000.0);
    w.Finish();
    EXPECT_DOUBLE_EQ(w.meters.secondsPerPixel, 0.02);
    // 0.02 seconds per pixel at 48 kHz are 960 samples, so applying the settings also works out
    // this derived number again.
    EXPECT_EQ(w.meters.samplesPerPixel, 960);
    EXPECT_FALSE(w.meters.enabled);
    EXPECT_DOUBLE_EQ(w.meters.guideValues[1], 0.5);
    EXPECT_DOUBLE_EQ(w.meters.guideValues[3], 0.75);
    EXPECT_FALSE(w.meters.GetGraphMeters()[0]->shown);
    EXPECT_TRUE(w.Find("Disabled")->flags.visible);

    // Changed right before the teardown: what Store writes afterwards has to be this value, not
    // the state loaded at the start.
    w.meters.guideValues[0] = 0.125;
    w.meters.DestroyGUI();
    EXPECT_FALSE(w.meters.built);
    EXPECT_EQ(w.meters.GetMeters().Count(), 0);
    ZeXMLElement saved(ZeString("Meters"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    w.meters.Store(save);
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString(ZeString("Guide0")), ZeString()).ToUTF8(), "0.125");
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString(ZeString("SecondsPerPixel")), ZeString()).ToUTF8(), "0.02");
}

TEST(ZeMetersStore, ADamagedTimeScaleLoadsWithinTheRangeOfTheSpeedSteps)
{
    StyledScope scope;
    struct Case
    {
        const char* stored;
        double secondsPerPixel;
        int32_t samplesPerPixel;
    };
    // A nan falls back to 0.005, and values beyond the range go to the nearer end: 1e300 and
    // infinity to 1.0, -5 to 1e-6. There 48000 * 1e-6 is only 0.048 samples, so the samples per
    // pixel are held at 1.
    const Case cases[] = {
        {"nan", 0.005, 240}, {"1e300", 1.0, 48000}, {"inf", 1.0, 48000}, {"-5", 1e-6, 1}, {"0.02", 0.02, 960},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        PanelWindow w(scope);
        w.meters.Build(w.host, 1);
        w.AddInputLevel();
        w.meters.SetTimeResolution(2, 48000.0);
        w.Finish();
        ZeXMLElement stored(ZeString("Meters"));
        stored.SetAttribute(ZeHashedString(ZeString("SecondsPerPixel")), ZeVariant(ZeString::FromUTF8(c.stored)));
        // The guides, as an attribute and as a sub-element's "value", take the same damage.
        stored.SetAttribute(ZeHashedString(ZeString("Guide0")), ZeVariant(ZeString::FromUTF8(c.stored)));
        stored.FindOrAddSubItem(ZeString("Guide1"))
            ->SetAttribute(ZeHashedString(ZeString("value")), ZeVariant(ZeString::FromUTF8(c.stored)));
        ZeStoreContext load{0, &stored};
        w.meters.Store(load);
        EXPECT_DOUBLE_EQ(w.meters.secondsPerPixel, c.secondsPerPixel);
        EXPECT_EQ(w.meters.samplesPerPixel, c.samplesPerPixel);
        // Guides are not cut to a range here; they only need to be finite. 1e300 and -5 come
        // through as stored, while nan and inf become 1.0.
        const double guide = std::isfinite(std::strtod(c.stored, nullptr)) ? std::strtod(c.stored, nullptr) : 1.0;
        EXPECT_DOUBLE_EQ(w.meters.guideValues[0], guide);
        EXPECT_DOUBLE_EQ(w.meters.guideValues[1], guide);
        // The speed steps go on from there.
        w.meters.OnSpeedStep(-1);
        // A step of -1 divides by 0.75, so from 1.0 it would reach 1.33; the step has to keep to
        // the range as the loading does.
        EXPECT_TRUE(w.meters.secondsPerPixel >= 1e-6 && w.meters.secondsPerPixel <= 1.0) << w.meters.secondsPerPixel;
    }
}

// [Views, buttons and the pop-up]

TEST(ZeMetersViews, ButtonsFollowTheButtonBits)
{
    StyledScope scope;
    // The lists hold ids in child order. Help is there even with no bit set. The time controls
    // depend on the mode as well: a panel built in time-graph mode has them without any bit,
    // though without the settings button.
    struct ButtonCase
    {
        const char* name;
        uint8_t buttons;
        bool mode;
        std::vector<std::string> controls;
        std::vector<std::string> timeGraphControls;
    } cases[] = {
        {"all",
         0x1F,
         false,
         {"TimeGraphSwitch", "Freeze", "MetersPopup", "Enable", "Help"},
         {"TimePlus", "TimeMinus", "StaticMode", "TimeGraphSettings"}},
        {"none", 0x00, false, {"Help"}, {}},
        {"none in time-graph mode", 0x00, true, {"Help"}, {"TimePlus", "TimeMinus", "StaticMode"}},
    };
    for (const ButtonCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PanelWindow w(scope);
        w.meters.buttons = c.buttons;
        w.meters.SetMode(c.mode);
        w.meters.Build(w.host, 1);
        w.meters.FinishBuild();
        EXPECT_EQ(ChildIds(*w.meters.controlsPanel), c.controls);
        EXPECT_EQ(ChildIds(*w.meters.timeGraphControlsPanel), c.timeGraphControls);
    }
}

TEST(ZeMetersViews, EnabledAndModeChooseTheView)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.BuildWithInputLevel();
    ZeControl* meters = w.meters.metersPanel;
    ZeControl* editor = w.meters.timeGraphEditor;
    ZeControl* disabled = w.meters.disabledPanel;
    EXPECT_TRUE(meters->flags.visible);
    EXPECT_FALSE(editor->flags.visible);

    // The switch changes the mode and the Enable button the enabled flag. On a disabled panel the
    // disabled view takes the place of the editor, and the settings button is switched off too.
    Click(w.Find("TimeGraphSwitch"));
    EXPECT_TRUE(w.meters.GetMode());
    EXPECT_TRUE(editor->flags.visible);
    EXPECT_FALSE(meters->flags.visible);
    EXPECT_TRUE(w.Find("TimeGraphSettings")->flags.enabled);

    Click(w.Find("Enable"));
    EXPECT_FALSE(w.meters.enabled);
    EXPECT_TRUE(disabled->flags.visible);
    EXPECT_FALSE(editor->flags.visible);
    EXPECT_FALSE(w.Find("TimeGraphSettings")->flags.enabled);
}

namespace
{
// Filled by RecordPopup and cleared for each documentation mode. It stands at namespace level
// because a plain function, with no object to hold state, does the recording.
std::vector<std::string> g_documentedPopups;

void RecordPopup(ZeControl& popup, ZeDocumentationContext&)
{
    g_documentedPopups.push_back(dynamic_cast<ZeTimeGraphSettings*>(&popup) ? "settings" : "other");
}
} // namespace

// The documentation run asks the settings button for the window it opens: a settings window is
// built for the run, documented and destroyed; the panel's own window is left alone. With "Doc" 2
// the button has no such request.
TEST(ZeMetersViews, SettingsButtonDocumentsTheSettingsWindow)
{
    StyledScope scope;
    // The documenter and the doc setting are global, so the previous values are kept and put back
    // at the end for the tests that follow.
    const ZePopupDocumenter before = ZeSetPopupDocumenter(&RecordPopup);
    const int32_t doc = ZeGetGlobalSettings().doc;
    int dummy = 0;
    // The context only has to be non-null to mean that a documentation run is on. It points to a
    // plain int, so nothing may read through it; RecordPopup does not touch it.
    auto* context = reinterpret_cast<ZeDocumentationContext*>(&dummy);
    for (int32_t mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        ZeGetGlobalSettings().doc = mode;
        g_documentedPopups.clear();
        PanelWindow w(scope);
        w.meters.buttons = 0x1F;
        w.meters.Build(w.host, 1);
        w.AddInputLevel();
        w.Finish();
        ZeControl* button = w.Find("TimeGraphSettings");
        ASSERT_NE(button, nullptr);
        // Counted before the hook to notice a settings window that was left behind as a child of
        // the controls panel.
        const int32_t children = w.meters.controlsPanel->children.Count();
        button->DocumentationHook(context);
        EXPECT_EQ(g_documentedPopups, mode == 2 ? std::vector<std::string>{} : std::vector<std::string>{"settings"});
        EXPECT_EQ(w.meters.settingsWindow, nullptr);
        EXPECT_EQ(w.meters.controlsPanel->children.Count(), children) << "the documented window stayed";
        // Without a documentation run nothing is built.
        button->DocumentationHook(nullptr);
        EXPECT_EQ(g_documentedPopups.size(), mode == 2 ? 0u : 1u);
    }
    ZeGetGlobalSettings().doc = doc;
    ZeSetPopupDocumenter(before);
}

TEST(ZeMetersViews, TimeGraphOnlyHasNoSwitchAndNoMetersView)
{
    StyledScope scope;
    PanelWindow w(scope);
    // Puts the panel into time-graph mode by itself; no SetMode is needed, and there is no meters
    // view to switch to.
    w.meters.BuildTimeGraphOnly(w.host, 2);
    w.meters.FinishBuild();
    EXPECT_TRUE(w.meters.GetMode());
    EXPECT_EQ(w.Find("TimeGraphSwitch"), nullptr);
    EXPECT_EQ(w.Find("Meters"), nullptr);
    EXPECT_TRUE(w.meters.timeGraphEditor->flags.visible);
    EXPECT_NE(w.Find("TimePlus"), nullptr);
}

TEST(ZeMetersViews, PopupTwiceLeavesEveryControlInPlace)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.BuildWithInputLevel();
    // The ids and the number of layouts are taken before the first opening. Two rounds are run
    // because something a close leaves behind, such as an extra layout, may do its harm only at
    // the next opening.
    const std::vector<std::string> before = ChildIds(*w.host);
    const int32_t layoutsBefore = w.host->layouts.Count();
    for (int round = 0; round < 2; ++round)
    {
        Click(w.Find("MetersPopup"));
        ASSERT_TRUE(w.meters.IsPopupOpen());
        // Opening moves the panel's controls out of the host into the pop-up, so the host is empty
        // meanwhile; closing has to bring them back in the same order.
        EXPECT_EQ(w.meters.hostControl, w.meters.popupWindow);
        EXPECT_TRUE(w.host->children.Count() == 0);
        EXPECT_TRUE(w.meters.IsActive()) << "the pop-up counts as on screen";
        w.meters.TogglePopup();
        EXPECT_FALSE(w.meters.IsPopupOpen());
        EXPECT_EQ(ChildIds(*w.host), before);
        EXPECT_EQ(w.host->layouts.Count(), layoutsBefore);
        EXPECT_EQ(w.meters.hostControl, w.host);
    }
}

TEST(ZeMetersViews, GroupsStackDisplaysAndEndGroupReturnsToThePanel)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.displayFlags |= ZeMeters::kRows;
    w.meters.Build(w.host, 1);
    w.meters.SetTimeResolution(2, 48000.0);
    ZeCollapsiblePanel* group = w.meters.BeginGroup(ZeString("Inputs"));
    ASSERT_NE(group, nullptr);
    // While a group is open, GetContainer is the group's inner container, and displays added then
    // belong there; after EndGroup it is the meters panel again.
    EXPECT_EQ(w.meters.GetContainer(), static_cast<ZeControl*>(group->container));
    w.AddInputLevel();
    w.meters.EndGroup();
    EXPECT_EQ(w.meters.GetContainer(), w.meters.metersPanel);
    auto* source = new PeakRmsSource(1);
    w.meters.AddSource(source);
    auto* after = new ZeChannelMeterSettings(ZeString("After"));
    after->source = source;
    w.meters.AddMeter(after);
    EXPECT_EQ(after->panel->parent, w.meters.metersPanel);
    EXPECT_EQ(w.meters.GetMeters()[0]->owner, &w.meters);
    w.Finish();
}

// [Time graph]

TEST(ZeTimeGraph, SpeedButtonsAndCtrlWheelScaleTheTime)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    w.meters.SetTimeResolution(2, 48000.0);
    w.Finish();
    EXPECT_EQ(w.meters.samplesPerPixel, 240);
    // Plus shows a shorter time and multiplies by 0.75: 0.005 becomes 0.00375, or 180 samples.
    // Minus divides by 0.75, which gives 0.00667 and 320 samples.
    Click(w.Find("TimePlus"));
    EXPECT_DOUBLE_EQ(w.meters.secondsPerPixel, 0.00375);
    EXPECT_EQ(w.meters.samplesPerPixel, 180);
    w.meters.secondsPerPixel = 0.005;
    Click(w.Find("TimeMinus"));
    EXPECT_NEAR(w.meters.secondsPerPixel, 0.005 / 0.75, 1e-15);
    EXPECT_EQ(w.meters.samplesPerPixel, 320);

    // A notch is 120. Twice that makes two steps, and 60, less than a notch, still makes one. Ctrl
    // must be held without Shift: with no Ctrl, or with Shift added, the wheel leaves the time
    // scale alone.
    struct Wheel
    {
        const char* name;
        int32_t delta;
        uint8_t modifiers;
        double factor;
    } wheels[] = {
        {"two notches", 240, kModifierControl, 0.75 * 0.75},
        {"a small delta is one step", 60, kModifierControl, 0.75},
        {"backwards", -120, kModifierControl, 1 / 0.75},
        {"no Ctrl", 120, 0, 1.0},
        {"Ctrl with Shift", 120, kModifierControl | kModifierShift, 1.0},
    };
    for (const Wheel& c : wheels)
    {
        SCOPED_TRACE(c.name);
        w.meters.secondsPerPixel = 0.005;
        ZeControlMessage m = controlstest::Message(ZeControlMessage::Wheel, 0, 0, c.modifiers);
        m.wheelDelta = c.delta;
        w.meters.timeGraphEditor->OnMessage(m);
        EXPECT_NEAR(w.meters.secondsPerPixel, 0.005 * c.factor, 1e-15);
    }
    // Both ends of the range are held: 0.9 / 0.75^3 would be 2.13, and 2e-6 * 0.75^5 would be
    // 4.7e-7.
    w.meters.secondsPerPixel = 0.9;
    w.meters.OnSpeedStep(-3);
    EXPECT_DOUBLE_EQ(w.meters.secondsPerPixel, 1.0);
    w.meters.secondsPerPixel = 2e-6;
    w.meters.OnSpeedStep(5);
    EXPECT_DOUBLE_EQ(w.meters.secondsPerPixel, 1e-6);
}

TEST(ZeTimeGraph, TempoSyncFitsWholeCyclesIntoTheWidth)
{
    ZeMeters meters;
    meters.features = ZeMeters::kTempoSyncFeature;
    meters.SetTimeResolution(2, 48000.0);
    // The rate counts cycles per whole note: 0.5 makes a cycle two whole notes long, 0.75 makes it
    // 4/3 of one. The values 0 and 25 select no rate and give 0.
    EXPECT_DOUBLE_EQ(ZeMeters::GetTempoSyncRate(9), 0.5);
    EXPECT_DOUBLE_EQ(ZeMeters::GetTempoSyncRate(10), 0.75);
    EXPECT_DOUBLE_EQ(ZeMeters::GetTempoSyncRate(0), 0.0);
    EXPECT_DOUBLE_EQ(ZeMeters::GetTempoSyncRate(25), 0.0);

    // Two whole notes take 4 s here, 192000 samples. Over 500 pixels that is exactly 384 samples
    // per pixel. Over 700 it would be 274.3, so the cycle shrinks to 676 pixels, where 192000 /
    // 676 is 284.02, close to a whole number. The seconds per pixel come from the unrounded
    // quotient.
    struct Fit
    {
        const char* name;
        int32_t value, width;
        int32_t cycle, samplesPerPixel;
        double secondsPerPixel;
    } fits[] = {
        {"2 whole notes in 500 px", 9, 500, 500, 384, 0.008},
        {"2 whole notes in 700 px", 9, 700, 676, 284, 192000.0 / 676 / 48000},
        {"2 T whole notes in 500 px", 10, 500, 500, 256, 128000.0 / 500 / 48000},
    };
    for (const Fit& c : fits)
    {
        SCOPED_TRACE(c.name);
        meters.tempoSyncValue = c.value;
        meters.cycleLength = 0;
        meters.PrepareTimeGraphs(c.width);
        EXPECT_EQ(meters.cycleLength, c.cycle);
        EXPECT_EQ(meters.samplesPerPixel, c.samplesPerPixel);
        EXPECT_NEAR(meters.secondsPerPixel, c.secondsPerPixel, 1e-12);
    }
    // The sync is on and the width is new, but without a tempo there is no cycle to fit: the 500
    // pixels and 256 samples of the last case stay. A sync value of 0, set afterwards, clears the
    // cycle.
    meters.tempo = 0.0;
    meters.tempoSyncValue = 9;
    meters.PrepareTimeGraphs(700);
    EXPECT_EQ(meters.cycleLength, 500) << "a tempo of 0 changes nothing";
    EXPECT_EQ(meters.samplesPerPixel, 256);
    meters.tempoSyncValue = 0;
    meters.PrepareTimeGraphs(700);
    EXPECT_EQ(meters.cycleLength, 0);
}

TEST(ZeTimeGraph, PositionMarkerShowsOnlyInStaticModeAtUsableSpeeds)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.BuildWithInputLevel();
    auto* graph = static_cast<RecordingGraphMeter*>(w.meters.GetGraphMeters()[0]);
    EXPECT_EQ(graph->attachedTo, w.meters.timeGraphEditor);
    // The first row meets all the conditions for the marker and each other row breaks one of them,
    // so a wrong result points at its condition.
    struct Marker
    {
        const char* name;
        bool enabled, staticMode;
        double secondsPerPixel;
        bool visible;
    } cases[] = {
        {"static mode", true, true, 0.005, true},
        {"scrolling", true, false, 0.005, false},
        {"disabled", false, true, 0.005, false},
        {"too fast", true, true, 0.0009, false},
    };
    for (const Marker& c : cases)
    {
        SCOPED_TRACE(c.name);
        w.meters.enabled = c.enabled;
        w.meters.staticMode = c.staticMode;
        w.meters.secondsPerPixel = c.secondsPerPixel;
        // Has to follow the fields set above: it works out from them whether the marker shows and,
        // on an enabled panel, hands the width to the graph as its history length.
        w.meters.PrepareTimeGraphs(300);
        EXPECT_EQ(w.meters.positionMarker.IsVisible(), c.visible);
        if (c.visible)
        {
            // 17 is the position given to the graph in AddInputLevel; the marker takes its place
            // from the graph.
            EXPECT_EQ(w.meters.positionMarker.position, 17);
        }
        EXPECT_EQ(graph->historyLength, c.enabled ? 300 : graph->historyLength);
    }
}

TEST(ZeTimeGraph, PitchLockFitsPeriodsOfTheDetectedTone)
{
    ZeMeters meters;
    meters.features = ZeMeters::kDetectFeature;
    meters.SetTimeResolution(1, 48000.0);
    // Feeding before there is a detector is allowed, even with a null block of no samples, and
    // does not make one.
    meters.FeedPitchDetector(nullptr, 0);
    EXPECT_EQ(meters.pitchDetector, nullptr) << "the detector is made on first use of Detect";
    meters.CreatePitchDetector();
    ASSERT_NE(meters.pitchDetector, nullptr);
    // No GUI is built here, so the state that a shown time graph would have is set by hand.
    meters.detect = true;
    meters.onScreen = true;
    meters.graphWidth = 500;
    std::vector<float> block(480);
    // 200 blocks of 480 samples are 2 s of sound, and each block holds exactly one period of the
    // 100 Hz tone.
    for (int32_t b = 0; b < 200; ++b)
    {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] =
                static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * 100.0 * double(b * 480 + int(i)) / 48000));
        meters.FeedPitchDetector(block.data(), 480);
    }
    // A 100 Hz period is 480 samples, so two periods are 960 samples or 0.02 s. Spread over 500
    // pixels that makes 0.00004 s and 1.92 samples per pixel, of which the whole number 1 is kept.
    // The time may be off by 1 percent.
    EXPECT_EQ(meters.samplesPerPixel, 1);
    EXPECT_NEAR(meters.secondsPerPixel, 0.00004, 4e-7);
    EXPECT_NEAR(meters.cycleLength, 500, 3) << "two periods over the width";
}

// [Threads]

TEST(ZeMetersThreads, AudioThreadFeedsWhileTheGuiUpdates)
{
    StyledScope scope;
    // Declared before the panel, so it is still there when the panel's teardown runs.
    ZeCriticalSectionLock processing;
    PanelWindow w(scope);
    w.meters.lock = &processing;
    w.meters.Build(w.host, 1);
    PeakRmsSource* source = w.AddInputLevel();
    w.meters.SetTimeResolution(2, 48000.0);
    w.Finish();
    // Marks the panel as on screen; without it IsMeterFed would stay false, the audio thread would
    // feed nothing, and the wait for 50 blocks below would never end.
    w.meters.UpdateDisplay();
    ASSERT_TRUE(w.meters.IsActive());

    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            std::vector<float> left(256), right(256);
            for (int block = 0; !stop.load(); ++block)
            {
                for (size_t i = 0; i < left.size(); ++i)
                    left[i] = right[i] = static_cast<float>(0.25 * std::sin(0.01 * double(block * 256 + int(i))));
                const float* inputs[2] = {left.data(), right.data()};
                // The lock is the one the panel takes for its resets. Holding it over the whole
                // loop means that a reset cannot fall between the gate and the feed.
                processing.Lock(true, 1, false);
                for (ZeMeterSettings* m : w.meters.GetMeters())
                    if (w.meters.IsMeterFed(*m) && m->source)
                        m->source->Feed(inputs, 256, std::min(2, w.meters.maximumChannels));
                processing.Unlock(1);
            }
        });
    while (source->feeds.load() < 50)
        std::this_thread::yield();
    for (int i = 0; i < 200; ++i)
    {
        w.meters.UpdateDisplay();
        if (i % 50 == 0)
            w.meters.ResetMeters();
    }
    // The last reset may have come after the audio thread's last block; the meters show a level
    // only once a block has been fed after it.
    const int32_t fedBeforeStop = source->feeds.load();
    // One block may already have been under way when the count was read. Waiting for two makes
    // sure that one began after it, and so after the last reset.
    while (source->feeds.load() < fedBeforeStop + 2)
        std::this_thread::yield();
    // The thread uses the panel and locals of this test, so it must be joined before they go; the
    // checks after the join then run with no second thread.
    stop = true;
    audio.join();
    w.meters.UpdateDisplay();
    auto* display = static_cast<ZeChannelMeterSettings*>(w.meters.GetMeters()[0]);
    EXPECT_GT(display->peakZones[0]->boundStart.Get(), 0.0);
    EXPECT_LE(source->GetPeak(0), 0.25 + 1e-6);
}

// [Settings window]

TEST(ZeTimeGraphSettingsWindow, GroupsSoloAndShowTheirGraphs)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    auto* first = new RecordingGraphMeter(ZeString("In meter"));
    // Group lists are split at commas, and a name found in both graphs makes one group: Input and
    // Output, in the order in which they first appear.
    first->groupList = ZeString("Input,Output");
    auto* second = new RecordingGraphMeter(ZeString("Out meter"));
    second->groupList = ZeString("Output");
    first->hasColor = true;
    w.meters.AddGraphMeter(first);
    w.meters.AddGraphMeter(second);
    w.meters.SetTimeResolution(2, 48000.0);
    w.Finish();

    w.meters.ToggleSettingsWindow();
    auto* settings = dynamic_cast<ZeTimeGraphSettings*>(w.meters.settingsWindow);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetCaption().ToUTF8(), "Time-graph settings");
    ASSERT_EQ(settings->groups.Count(), 2);
    EXPECT_EQ(settings->groups[0].ToUTF8(), "Input");
    EXPECT_EQ(settings->groups[1].ToUTF8(), "Output");
    ASSERT_NE(settings->FindControl(ZeString("Groups")), nullptr);
    EXPECT_NE(settings->FindControl(ZeString("Groups"))->captionType, 0) << "\"Groups\" shows its caption";
    EXPECT_NE(settings->FindControl(ZeString("InmeterColor")), nullptr);
    EXPECT_EQ(settings->FindControl(ZeString("OutmeterColor")), nullptr) << "a graph without a colour gets no button";
    EXPECT_NE(settings->FindControl(ZeString("OutmeterOpacity")), nullptr);
    // Solo shows the graphs of one group and hides the others. Group 1, Output, holds both graphs;
    // group 0, Input, only the first.
    settings->OnGroupSolo(1);
    EXPECT_TRUE(first->shown);
    EXPECT_TRUE(second->shown);
    settings->OnGroupSolo(0);
    EXPECT_TRUE(first->shown);
    EXPECT_FALSE(second->shown);
    // Before this call the first graph is shown and the second hidden. Both end up hidden, so the
    // toggle sets one common state and does not flip each graph for itself.
    settings->OnGroupShow(1);
    EXPECT_FALSE(first->shown) << "the first graph of the group decides: shown, so all are hidden";
    EXPECT_FALSE(second->shown);
    settings->OnGroupShow(1);
    EXPECT_TRUE(first->shown);
    EXPECT_TRUE(second->shown);

    w.meters.ToggleSettingsWindow();
    EXPECT_EQ(w.meters.settingsWindow, nullptr) << "the second toggle closes it";
}

TEST(ZeTimeGraphSettingsWindow, AnOpenWindowSavesItsStateWhenTheMetersGo)
{
    // Taken down with the meters while on the screen, the window saves its state as a closed one
    // does.
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    w.meters.AddGraphMeter(new RecordingGraphMeter(ZeString("In meter")));
    w.Finish();
    w.meters.ToggleSettingsWindow();
    ASSERT_NE(w.meters.settingsWindow, nullptr);
    ASSERT_TRUE(w.meters.settingsWindow->flags.visible);
    const std::string path = w.meters.settingsWindow->GetStateFilePath().ToUTF8();
    // A file left from an earlier run would satisfy the check below, so it is removed first. The
    // path was read beforehand, as the window is gone after DestroyGUI.
    std::filesystem::remove(path);
    w.meters.DestroyGUI();
    EXPECT_EQ(w.meters.settingsWindow, nullptr);
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST(ZeMetersViews, AnOpenPopupSavesItsStateWhenTheMetersGo)
{
    // Taken down with the panel's GUI or with the meters themselves while on the screen, the pop-up
    // saves its state as a closed one does, and does not close back into the panel on the way.
    for (const bool wholeMeters : {false, true})
    {
        SCOPED_TRACE(wholeMeters ? "the meters' destructor" : "DestroyGUI");
        StyledScope scope;
        PanelWindow w(scope);
        // Declared after the window, so destroyed before it. When it is the one under test, the
        // panel inside PanelWindow is never built.
        auto own = std::make_unique<ZeMeters>();
        ZeMeters& meters = wholeMeters ? *own : w.meters;
        meters.Build(w.host, 1);
        meters.FinishBuild();
        w.window->ShowWindow();
        meters.TogglePopup();
        ASSERT_TRUE(meters.IsPopupOpen());
        ZeControl* popup = meters.popupWindow;
        ASSERT_TRUE(popup->flags.visible);
        // Read while the pop-up still exists; after the teardown this pointer must not be used.
        const std::string path = popup->GetStateFilePath().ToUTF8();
        std::filesystem::remove(path);
        if (wholeMeters)
            own.reset();
        else
        {
            meters.DestroyGUI();
            EXPECT_FALSE(meters.IsPopupOpen());
        }
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
}

TEST(ZeTimeGraphSettingsWindow, CategoriesSubstringGroupsAndPresetGuides)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    const char* categories[] = {"Level", "Level", "Loudness"};
    std::vector<RecordingGraphMeter*> graphs;
    for (int i = 0; i < 3; ++i)
    {
        auto* g = new RecordingGraphMeter(ZeString::FromUTF8("Graph " + std::to_string(i)));
        g->category = ZeString::FromUTF8(categories[i]);
        g->groupList = ZeString::FromUTF8(i == 2 ? "Input" : "Output");
        w.meters.AddGraphMeter(g);
        graphs.push_back(g);
    }
    auto* hiddenOne = new RecordingGraphMeter(ZeString("Unavailable"));
    hiddenOne->available = false;
    w.meters.AddGraphMeter(hiddenOne);
    w.meters.SetTimeResolution(2, 48000.0);
    w.Finish();
    w.meters.ToggleSettingsWindow();
    auto* settings = dynamic_cast<ZeTimeGraphSettings*>(w.meters.settingsWindow);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->graphs.Count(), 3) << "only available graphs are listed";
    EXPECT_NE(settings->FindControl(ZeString("Level")), nullptr);
    EXPECT_NE(settings->FindControl(ZeString("Loudness")), nullptr);
    EXPECT_NE(settings->FindControl(ZeString("Groups")), nullptr);
    int32_t presetButtons = 0;
    for (ZeCaptionButton* button : settings->captionButtons)
        presetButtons += button->content.GetText() == ZeString("Presets");
    EXPECT_EQ(presetButtons, 1) << "the window's presets have their caption buttons";

    // The collected groups are replaced by the fragment In. It is found in Input, the list of the
    // third graph, and not in Output.
    settings->groups.Clear();
    settings->groups.Add(ZeString("In"));
    settings->OnGroupSolo(0);
    EXPECT_FALSE(graphs[0]->shown);
    EXPECT_TRUE(graphs[2]->shown) << "a group matches a part of the group list";

    w.meters.guideValues[1] = 0.25;
    ZeXMLElement preset(ZeString("Preset"));
    ASSERT_TRUE(settings->SavePreset(preset, 0, nullptr, true, ZeString()));
    // Both values are moved away from the saved ones, so that the checks can pass only if the
    // preset brings them back.
    w.meters.guideValues[1] = 1.0;
    w.meters.secondsPerPixel = 0.5;
    ASSERT_TRUE(settings->LoadPreset(preset, nullptr));
    EXPECT_DOUBLE_EQ(w.meters.guideValues[1], 0.25);
    EXPECT_DOUBLE_EQ(w.meters.secondsPerPixel, 0.005);
    EXPECT_EQ(w.meters.samplesPerPixel, 240);

    // A damaged preset written as plain attributes: a resolution and an opacity that are no numbers.
    ASSERT_NE(preset.FindSubItem(ZeString("state")), nullptr);
    // Without the state element the preset is read from plain attributes instead. The resolution
    // then ends at 0.005 and not at the 0.5 set before, and the opacity keeps its 0.5: the nan
    // reaches neither of them.
    preset.RemoveSubItem(preset.FindSubItem(ZeString("state")));
    graphs[0]->opacity = 0.5;
    preset.SetAttribute(ZeHashedString(ZeString("Resolution")), ZeVariant(ZeString("nan")));
    preset.SetAttribute(ZeHashedString(ZeString("Graph0Opacity")), ZeVariant(ZeString("nan")));
    w.meters.secondsPerPixel = 0.5;
    ASSERT_TRUE(settings->LoadPreset(preset, nullptr));
    EXPECT_DOUBLE_EQ(w.meters.secondsPerPixel, 0.005);
    EXPECT_EQ(w.meters.samplesPerPixel, 240);
    EXPECT_DOUBLE_EQ(graphs[0]->opacity, 0.5);
    w.meters.ToggleSettingsWindow();
}

// The first element named `name` in the tree under `element`, depth first; null when there is none.
ZeXMLElement* FindElementNamed(ZeXMLElement& element, const char* name)
{
    // Only what lies below the element is searched, not the element itself. A match is returned
    // before its own children are looked at.
    for (ZeXMLElement* sub = element.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
    {
        if (sub->GetName() == ZeString::FromUTF8(name))
            return sub;
        if (ZeXMLElement* found = FindElementNamed(*sub, name))
            return found;
    }
    return nullptr;
}

TEST(ZeTimeGraphSettingsWindow, PresetsKeepTheControlsStateAndOlderAttributePresetsStillLoad)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    std::vector<RecordingGraphMeter*> graphs;
    for (int i = 0; i < 2; ++i)
    {
        auto* g = new RecordingGraphMeter(ZeString::FromUTF8("Graph " + std::to_string(i)));
        w.meters.AddGraphMeter(g);
        graphs.push_back(g);
    }
    w.meters.SetTimeResolution(2, 48000.0);
    w.Finish();
    w.meters.ToggleSettingsWindow();
    auto* settings = dynamic_cast<ZeTimeGraphSettings*>(w.meters.settingsWindow);
    ASSERT_NE(settings, nullptr);

    // An older preset keeps the settings as attributes of its element; it still loads.
    ZeXMLElement flat(ZeString("Preset"));
    // The keys are the graph's name without its space plus the setting, so these two concern only
    // the second graph; the first, which the preset does not mention, stays shown.
    flat.SetAttribute(ZeHashedString(ZeString("Graph1Enable")), ZeVariant(false));
    flat.SetAttribute(ZeHashedString(ZeString("Graph1Opacity")), ZeVariant(0.25));
    flat.SetAttribute(ZeHashedString(ZeString("Resolution")), ZeVariant(0.02));
    flat.SetAttribute(ZeHashedString(ZeString("Guide2")), ZeVariant(0.5));
    ASSERT_TRUE(settings->LoadPreset(flat, nullptr));
    EXPECT_DOUBLE_EQ(w.meters.secondsPerPixel, 0.02);
    EXPECT_DOUBLE_EQ(graphs[1]->opacity, 0.25);
    EXPECT_FALSE(graphs[1]->shown);
    EXPECT_TRUE(graphs[0]->shown);

    // Saved again, the settings are the controls' state under "state"; the guides stay attributes.
    ZeXMLElement saved(ZeString("Preset"));
    ASSERT_TRUE(settings->SavePreset(saved, 0, nullptr, true, ZeString()));
    ZeXMLElement* state = saved.FindSubItem(ZeString("state"));
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(saved.HasAttribute(ZeHashedString(ZeString("Resolution")))) << "no setting beside the state";
    EXPECT_TRUE(saved.HasAttribute(ZeHashedString(ZeString("Guide2"))));
    EXPECT_FALSE(saved.HasAttribute(ZeHashedString(ZeString("Guide0")))) << "a guide at 1.0 is not written";
    ASSERT_NE(FindElementNamed(*state, "Resolution"), nullptr);
    ASSERT_NE(FindElementNamed(*state, "Graph1Opacity"), nullptr);

    w.meters.secondsPerPixel = 0.5;
    w.meters.guideValues[2] = 1.0;
    graphs[1]->opacity = 1.0;
    graphs[1]->shown = true;
    ASSERT_TRUE(settings->LoadPreset(saved, nullptr));
    EXPECT_DOUBLE_EQ(w.meters.secondsPerPixel, 0.02);
    EXPECT_EQ(w.meters.samplesPerPixel, 960);
    EXPECT_DOUBLE_EQ(w.meters.guideValues[2], 0.5);
    EXPECT_DOUBLE_EQ(graphs[1]->opacity, 0.25);
    EXPECT_FALSE(graphs[1]->shown) << "the loaded show box reaches its graph";
    EXPECT_TRUE(graphs[0]->shown);

    // A guide held as a sub-element with a "value" still loads.
    {
        ZeXMLElement held(ZeString("Preset"));
        held.FindOrAddSubItem(ZeString("Guide3"))->SetAttribute(ZeHashedString(ZeString("value")), ZeVariant(0.125));
        ASSERT_TRUE(settings->LoadPreset(held, nullptr));
        EXPECT_DOUBLE_EQ(w.meters.guideValues[3], 0.125);
    }

    // Damaged numbers in either form load bounded values: the resolution inside its range, the
    // guides finite, samples per pixel at least 1.
    struct Case
    {
        const char* text;
        double resolution;
    };
    // A resolution of -1 marks text for which no exact value is demanded, only the range below.
    // Finite numbers outside the range go to its nearer end: 1e300 to 1.0 and -5 to 1e-6.
    const Case cases[] = {{"nan", -1.0},  {"inf", -1.0}, {"-inf", -1.0},
                          {"1e300", 1.0}, {"-5", 1e-6},  {"garbage", -1.0}};
    for (const Case& c : cases)
    {
        for (const bool stateForm : {true, false})
        {
            SCOPED_TRACE(std::string(c.text) + (stateForm ? " in the state" : " as an attribute"));
            ZeXMLElement damaged;
            // Each round damages its own copy, so the saved preset stays intact for the next one.
            damaged.Assign(saved);
            if (stateForm)
            {
                ZeXMLElement* knob = FindElementNamed(*damaged.FindSubItem(ZeString("state")), "Resolution");
                ASSERT_NE(knob, nullptr);
                ZeXMLElement* value = knob->FindSubItem(ZeString("Value"));
                ASSERT_NE(value, nullptr);
                ASSERT_NE(value->GetFirstAttribute(), nullptr);
                // The number is the first attribute of the knob's Value element; its name is taken
                // from the element, so only the text changes.
                value->SetAttribute(value->GetFirstAttribute()->GetName(), ZeVariant(ZeString::FromUTF8(c.text)));
            }
            else
            {
                // In the attribute form the state is removed, leaving the damaged attribute as the
                // only resolution in the preset.
                damaged.RemoveSubItem(damaged.FindSubItem(ZeString("state")));
                damaged.SetAttribute(ZeHashedString(ZeString("Resolution")), ZeVariant(ZeString::FromUTF8(c.text)));
            }
            damaged.SetAttribute(ZeHashedString(ZeString("Guide0")), ZeVariant(ZeString::FromUTF8(c.text)));
            damaged.FindOrAddSubItem(ZeString("Guide1"))
                ->SetAttribute(ZeHashedString(ZeString("value")), ZeVariant(ZeString::FromUTF8(c.text)));
            w.meters.secondsPerPixel = 0.5;
            ASSERT_TRUE(settings->LoadPreset(damaged, nullptr));
            const double spp = w.meters.secondsPerPixel;
            EXPECT_GE(spp, 1e-6);
            EXPECT_LE(spp, 1.0);
            if (c.resolution > 0)
            {
                EXPECT_DOUBLE_EQ(spp, c.resolution);
            }
            EXPECT_GE(w.meters.samplesPerPixel, 1);
            for (const double guide : w.meters.guideValues)
                EXPECT_TRUE(std::isfinite(guide)) << guide;
        }
    }
    w.meters.ToggleSettingsWindow();
}

// The fill of the first rectangle in an STML tree, or transparent black when there is none.
ZeColor FirstRectangleColour(const ZeSTMLBlock& block)
{
    if (const auto* rectangle = dynamic_cast<const ZeSTMLRectangle*>(&block))
        return rectangle->fill;
    if (const auto* list = dynamic_cast<const ZeSTMLBlockList*>(&block))
        for (const auto& child : list->children)
        {
            // Goes on to the next child when nothing visible was found. Alpha 0 is the sign for
            // that, so a fully transparent rectangle inside a list is passed over too.
            const ZeColor found = FirstRectangleColour(*child);
            if (found.a != 0)
                return found;
        }
    return ZeColor::FromRGBA(0, 0, 0, 0);
}

TEST(ZeTimeGraphSettingsWindow, CategoryPanelsShowTheFirstColourStartCollapsedAndCollapseByRows)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    struct Graph
    {
        const char* name;
        const char* category;
        ZeColor color;
    };
    // Two graphs share Level, so the caption check can tell the first colour, that of Peak, from
    // the later one of RMS.
    const Graph rows[] = {{"Peak", "Level", ZeColor::FromRGBA(200, 10, 20, 255)},
                          {"RMS", "Level", ZeColor::FromRGBA(0, 0, 255, 255)},
                          {"Short", "Loudness", ZeColor::FromRGBA(0, 128, 0, 255)},
                          {"Width", "Stereo", ZeColor::FromRGBA(50, 60, 70, 255)}};
    for (const Graph& row : rows)
    {
        auto* g = new RecordingGraphMeter(ZeString::FromUTF8(row.name));
        g->category = ZeString::FromUTF8(row.category);
        g->hasColor = true;
        g->color = row.color;
        w.meters.AddGraphMeter(g);
    }
    w.meters.SetTimeResolution(2, 48000.0);
    w.Finish();
    w.meters.ToggleSettingsWindow();
    ZeControl* settings = w.meters.settingsWindow;
    ASSERT_NE(settings, nullptr);
    ZeControl* level = settings->FindControl(ZeString("Level"));
    ZeControl* loudness = settings->FindControl(ZeString("Loudness"));
    ZeControl* stereo = settings->FindControl(ZeString("Stereo"));
    ASSERT_TRUE(level && loudness && stereo);

    const struct
    {
        ZeControl* panel;
        ZeColor color;
    } captions[] = {{level, rows[0].color}, {loudness, rows[2].color}, {stereo, rows[3].color}};
    for (const auto& c : captions)
    {
        SCOPED_TRACE(c.panel->GetCaption().ToUTF8());
        const ZeContentPtr caption = c.panel->GetCaptionContent();
        ASSERT_NE(caption.Get(), nullptr);
        ASSERT_NE(caption.Get()->GetSTML(), nullptr) << "the caption is a row with a colour rectangle";
        EXPECT_EQ(FirstRectangleColour(*caption.Get()->GetSTML()).ToHexString(), c.color.ToHexString());
        EXPECT_NE(c.panel->captionType, 0) << "the caption strip is shown, so it can be clicked open";
        EXPECT_TRUE(c.panel->IsCollapsed());
        EXPECT_TRUE(c.panel->CanCollapse());
    }
    ASSERT_NE(settings->FindControl(ZeString("Graphs")), nullptr);
    EXPECT_NE(settings->FindControl(ZeString("Graphs"))->captionType, 0) << "\"Graphs\" shows its caption";

    // Level and Loudness share a grid row; Stereo starts the next one.
    level->SetCollapsed(ZeBoolBinding::Value(false));
    EXPECT_FALSE(level->IsCollapsed());
    EXPECT_FALSE(loudness->IsCollapsed());
    EXPECT_TRUE(stereo->IsCollapsed());
    // The reverse is driven from the other panel of the row: collapsing Loudness closes Level with
    // it, while Stereo, opened here first, stays open in its own row.
    stereo->SetCollapsed(ZeBoolBinding::Value(false));
    loudness->SetCollapsed(ZeBoolBinding::Value(true));
    EXPECT_TRUE(level->IsCollapsed());
    EXPECT_FALSE(stereo->IsCollapsed());
    w.meters.ToggleSettingsWindow();
}

TEST(ZeTimeGraphSettingsWindow, APanelWithoutGroupsShowsNoGroupsPanel)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    w.meters.AddGraphMeter(new RecordingGraphMeter(ZeString("Alone")));
    w.meters.SetTimeResolution(2, 48000.0);
    w.Finish();
    w.meters.ToggleSettingsWindow();
    ASSERT_NE(w.meters.settingsWindow, nullptr);
    EXPECT_EQ(w.meters.settingsWindow->FindControl(ZeString("Groups")), nullptr);
    EXPECT_NE(w.meters.settingsWindow->FindControl(ZeString("AloneEnable")), nullptr);
}
} // namespace

// [Display updates repaint what changed]

TEST(ZeMetersDisplayUpdates, RepaintOnlyTheBarsAndTextsWhoseLookChanged)
{
    StyledScope scope;
    PanelWindow w(scope);
    w.meters.Build(w.host, 1);
    PeakRmsSource* source = w.AddInputLevel();
    w.meters.SetTimeResolution(2, 48000.0);
    w.Finish();
    ZeControl* window = w.window.get();
    auto* display = static_cast<ZeChannelMeterSettings*>(w.meters.GetMeters()[0]);
    ASSERT_GE(display->bars.Count(), 2);
    ASSERT_NE(display->valueBox, nullptr);
    // Paints what building and showing the window had marked, so that the first tick counts only
    // its own marks.
    scope.system.Frame(window);
    scope.system.Frame(window);

    // What one periodic update marks for painting, after the window painted what the earlier
    // updates marked: the controls marked dirty, and the rectangles the window invalidated.
    struct Marked
    {
        std::vector<ZeControl*> controls;
        int32_t rectangles = 0;
    };
    auto tick = [&](float level)
    {
        // The frame comes first and paints the marks of the tick before; feeding and updating
        // follow, and then the fresh marks are collected before another frame clears them.
        scope.system.Frame(window);
        // A block alternating between level and -level has an RMS and a peak of just that level,
        // so repeating a level repeats the values the display gets.
        const float block[4] = {level, -level, level, -level};
        const float* inputs[2] = {block, block};
        source->Feed(inputs, 4, 2);
        w.meters.UpdateDisplay();
        Marked marked;
        // Visits the whole window and not only the display, so a mark on an unrelated control is
        // found as well.
        std::vector<ZeControl*> walk{window};
        while (!walk.empty())
        {
            ZeControl* c = walk.back();
            walk.pop_back();
            if (c->pendingDirty)
                marked.controls.push_back(c);
            for (ZeControl* child : c->children)
                walk.push_back(child);
        }
        // The window gathers dirty areas until this flush hands them to the system, where they are
        // counted; no list means no rectangle.
        window->FlushNativeDirtyRect();
        if (const ZeArray<ZeRect>* list = scope.system.GetInvalidations(window))
            marked.rectangles = list->Count();
        return marked;
    };
    // A bar, the value box or a control inside one of them.
    auto partOfTheDisplay = [&](const ZeControl* c)
    {
        for (; c; c = c->parent)
        {
            if (c == display->valueBox)
                return true;
            for (int32_t i = 0; i < display->bars.Count(); ++i)
                if (c == display->bars[i])
                    return true;
        }
        return false;
    };

    struct Case
    {
        const char* name;
        float level;
        bool changes;
    };
    // The peak holds the largest level since the reset: after 0.5 it stays, and only the level
    // zone and the value text follow the signal.
    const Case cases[] = {
        {"a first level", 0.5f, true},
        {"the same level again", 0.5f, false},
        {"a lower level", 0.25f, true},
        {"the lower level held", 0.25f, false},
        {"silence", 0.0f, true},
        {"silence after the meters settled", 0.0f, false},
        {"silence, a tick later", 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Marked marked = tick(c.level);
        if (!c.changes)
        {
            // The message reads the first control of the list. It is put together only when the
            // check fails, and then the list has an entry.
            EXPECT_TRUE(marked.controls.empty()) << marked.controls[0]->id.ToUTF8();
            EXPECT_EQ(marked.rectangles, 0);
            continue;
        }
        EXPECT_FALSE(marked.controls.empty());
        EXPECT_GT(marked.rectangles, 0);
        for (const ZeControl* m : marked.controls)
            EXPECT_TRUE(partOfTheDisplay(m)) << m->id.ToUTF8() << " was marked";
    }

    // What the updates painted piece by piece is what a whole repaint paints.
    scope.system.Frame(window);
    const ZeBitmap* buffer = scope.system.GetBackBuffer(window);
    ASSERT_NE(buffer, nullptr);
    // Copied, as the second repaint goes into the same back buffer and would change these pixels.
    const std::vector<uint32_t> pieces(buffer->GetPixels(),
                                       buffer->GetPixels() + int64_t(buffer->GetWidth()) * buffer->GetHeight());
    // Marks the whole window, so that the next frame paints it all afresh and a place the partial
    // updates missed shows as a difference.
    window->Invalidate();
    window->FlushNativeDirtyRect();
    scope.system.Frame(window);
    const std::vector<uint32_t> whole(buffer->GetPixels(),
                                      buffer->GetPixels() + int64_t(buffer->GetWidth()) * buffer->GetHeight());
    EXPECT_TRUE(pieces == whole);
}
