// Tests of the tuning display and its settings window: texts while off, click toggling, the
// automatic string view, the colours, the deviation bar, the settings window's controls and
// handlers, and painted pictures.
#include "graphs/tuner/ZeTuningDisplay.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeCheckBox.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "graphs/tuner/ZePolyTuningDetector.h"
#include "graphs/tuner/ZeTuningSettingsWindow.h"
#include "gui/ZePopupDocumenter.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

constexpr double kTuningDisplayPi = 3.14159265358979323846;

// A shown window with one tuning display as its overlay control. The scope and the detectors are
// held by reference or pointer, so a test declares them before its Tuner and they outlive it.
struct Tuner
{
    std::unique_ptr<ZeControl> window;
    ZeTuningDisplay* display;
    StyledScope& scope;

    // Members are initialised in declaration order, so window exists by the time window.get() is
    // passed to the display; keep window declared above display.
    Tuner(StyledScope& s, ZePolyTuningDetector* poly, ZeTuningPitchDetector* single, ZeSize size = {300, 100})
        : window(s.MakeWindow("Tuners"))
        , display(new ZeTuningDisplay(window.get(), ZeString("Tuner"), poly, single))
        , scope(s)
    {
        display->SetFixedSize(size);
        window->SetOverlayControl(display);
        // With null the display still has settings to work on: tests read and toggle GetSettings()
        // without giving a record. A test that wants its own record calls SetSettings again
        // afterwards.
        display->SetSettings(nullptr);
        ZeTestShowWindow(s.system, *window);
    }
    ~Tuner()
    {
        // The destructor body runs before the members are destroyed, so a settings window that a
        // test left open is closed while the display and its parent window still exist.
        if (ZeTuningSettingsWindow* w = display->GetSettingsWindow())
            w->CloseWindow();
    }
    // Invalidates the window, runs one frame and hands out the system's back buffer, which covers
    // the whole window and not just the display. Callers check it for null before reading pixels.
    ZeBitmap* Paint()
    {
        window->Invalidate();
        scope.system.Frame(window.get());
        return scope.system.GetBackBuffer(window.get());
    }
    void Press(int32_t code)
    {
        // The press lands 10 pixels inside the display's top left corner. Message positions are in
        // window coordinates, hence the added windowPosition.
        controlstest::Send(*display,
                           controlstest::Message(code, display->windowPosition.x + 10, display->windowPosition.y + 10));
    }
};

// A tone at 110 Hz shifted by the deviation (semitones) with two harmonics, one second at 48 kHz.
void FeedTone(ZeTuningPitchDetector& d, double deviation)
{
    d.SetSampleRate(48000.0);
    // Twelve semitones double the frequency: a deviation of 0.3 gives 110 * 2^0.025, about 111.92
    // Hz.
    const double tone = 110.0 * std::pow(2.0, deviation / 12.0);
    std::vector<float> samples(48000);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double p = 2.0 * kTuningDisplayPi * tone * static_cast<double>(i) / 48000.0;
        // The three amplitudes add up to 0.6 at most, so the samples stay within -1 to 1.
        samples[i] = static_cast<float>(0.3 * std::sin(p) + 0.2 * std::sin(2.0 * p) + 0.1 * std::sin(3.0 * p));
    }
    // Settings must have reached the detector before this call, since the whole second is analysed
    // here. At a block of 4096 samples it holds more than eleven blocks.
    d.Process(samples.data(), 48000);
}

TEST(ZeTuningDisplay, OffTextsNameTheTunersThatExist)
{
    StyledScope scope;
    ZePolyTuningDetector poly;
    ZeTuningPitchDetector single;
    struct Case
    {
        const char* name;
        bool withPoly, withSingle;
        const char* text;
    };
    // With both tuners present the text is the plain "Disabled", although the click clears just
    // the single-note flag and the string tuner stays enabled.
    const Case cases[] = {{"both", true, true, "Disabled"},
                          {"strings only", true, false, "PolyTuner Disabled"},
                          {"single only", false, true, "Tuner Disabled"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tuner t(scope, c.withPoly ? &poly : nullptr, c.withSingle ? &single : nullptr);
        EXPECT_TRUE(t.display->GetDisabledText().IsEmpty());
        t.Press(ZeControlMessage::LeftDown);
        EXPECT_EQ(t.display->GetDisabledText().ToUTF8(), c.text);
        // Only the shown tuner's flag changes: the single-note one whenever it exists.
        EXPECT_EQ(t.display->GetSettings().tunerEnabled, !c.withSingle);
        // Without a single-note tuner the click falls to the string tuner: for "strings only",
        // tunerEnabled stays true and polyTunerEnabled becomes false.
        EXPECT_EQ(t.display->GetSettings().polyTunerEnabled, c.withSingle);
        // A double click toggles just as a single press does, so it switches the tuner on again
        // and the text disappears.
        t.Press(ZeControlMessage::LeftDoubleClick);
        EXPECT_TRUE(t.display->GetDisabledText().IsEmpty());
    }
}

TEST(ZeTuningDisplay, ChordSwitchesToTheStringViewAboveFourStrings)
{
    StyledScope scope;
    ZePolyTuningDetector poly;
    ZeTuningPitchDetector single;
    Tuner t(scope, &poly, &single);
    // The detection flags are set by hand, so the view choice is tested without feeding audio.
    // Four detected strings still leave the single-note view; the fifth switches it.
    for (int32_t s = 1; s <= 4; ++s)
        poly.m_detected[s] = true;
    EXPECT_FALSE(t.display->ShowsStrings());
    poly.m_detected[5] = true;
    EXPECT_TRUE(t.display->ShowsStrings());
    // A slot without a note does not count.
    poly.m_detected[5] = false;
    // Slot 0 has no note by default (its target is -1), so the count stays at four although five
    // flags are set.
    poly.m_detected[0] = true;
    EXPECT_FALSE(t.display->ShowsStrings());
    // kColumns forces the string view even with four counted strings. The next step adds
    // kSingleOnly to it, which shows that kSingleOnly wins when both are set.
    t.display->displayFlags = ZeTuningDisplay::kColumns;
    EXPECT_TRUE(t.display->ShowsStrings());
    t.display->displayFlags |= ZeTuningDisplay::kSingleOnly;
    EXPECT_FALSE(t.display->ShowsStrings());
    // A click toggles the single-note tuner also while the strings are shown.
    t.display->displayFlags = ZeTuningDisplay::kColumns;
    t.Press(ZeControlMessage::LeftDown);
    EXPECT_FALSE(t.display->GetSettings().tunerEnabled);
    EXPECT_TRUE(t.display->GetSettings().polyTunerEnabled);
}

TEST(ZeTuningDisplay, DeviationColours)
{
    struct Case
    {
        double d;
        ZeColor state, gradient;
    };
    // The state colour jumps between green, blue for sharp and red for flat, while the gradient
    // blends and reaches the full colour by 0.125. At -0.03 the blend is 0.03 / 0.125 = 0.24, so
    // red is 63 + 0.24 * 64 = 78.36, stored as 78. Blended channels may end one below the exact
    // value, hence 62 and the alpha of 254.
    const Case cases[] = {
        {0.0, ZeColor::FromRGBA(63, 127, 75), ZeColor::FromRGBA(63, 127, 75)},
        {0.02, ZeColor::FromRGBA(63, 127, 75), ZeColor::FromRGBA(62, 122, 83, 254)},
        {0.0625, ZeColor::FromRGBA(63, 100, 127), ZeColor::FromRGBA(62, 113, 100, 254)},
        {0.3, ZeColor::FromRGBA(63, 100, 127), ZeColor::FromRGBA(63, 100, 127)},
        {-0.03, ZeColor::FromRGBA(127, 64, 64), ZeColor::FromRGBA(78, 111, 72, 254)},
        {-0.125, ZeColor::FromRGBA(127, 64, 64), ZeColor::FromRGBA(127, 64, 64)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(ZeTuningDisplay::DeviationStateColor(c.d).ToUInt32(), c.state.ToUInt32());
        EXPECT_EQ(ZeTuningDisplay::DeviationColor(c.d).ToUInt32(), c.gradient.ToUInt32());
    }
}

TEST(ZeTuningDisplay, SharpToneDrawsTheBarRightOfTheCentre)
{
    StyledScope scope;
    ZeTuningPitchDetector single;
    ZeTuningSettings settings;
    settings.minFrequency = 40.0;
    Tuner t(scope, nullptr, &single);
    t.display->SetSettings(&settings);
    // The detector takes over the shared record here, before the tone is fed, so that the lower
    // limit of 40 Hz already holds for the analysis.
    single.ApplySettings();
    FeedTone(single, 0.3);
    double f = 0, d = 0;
    ZeString note;
    ASSERT_TRUE(single.GetNote(f, d, note));
    ASSERT_NEAR(d, 0.3, 0.01);
    ZeBitmap* shot = t.Paint();
    ASSERT_NE(shot, nullptr);
    const ZeRect r = t.display->clientRect;
    const int32_t w = r.x2 - r.x1;
    const int32_t m = std::max(1, t.display->ScaleWidth(5));
    // Uses the measured d instead of 0.3, because 0.01 semitones already move the end by about 3
    // pixels. With w = 300, m = 5 and d = 0.3 the bar is 291 * 0.3 = 87.3, rounded to 87 pixels.
    const int32_t bar = static_cast<int32_t>(std::nearbyint((w - 2 * m + 1) * d));
    const int32_t cx = t.display->windowPosition.x + (r.x1 + r.x2) / 2;
    // Three quarters of the way down the display: row 75 of a height of 100.
    const int32_t y = t.display->windowPosition.y + (r.y1 + r.y2) / 2 + (r.y2 - r.y1) / 4;
    // The sharp colour (63, 100, 127) passes, as 127 exceeds both 63 + 30 and 100. The in-tune
    // green (63, 127, 75) fails on both conditions.
    const auto blue = [](ZeColor c) { return c.b > c.r + 30 && c.b > c.g; };
    // The bar starts m pixels right of the centre. The three probes are its last pixel, a point
    // just past its end and the mirrored side, which must stay empty for a sharp tone.
    EXPECT_TRUE(blue(shot->GetPixel(cx + m + bar - 1, y)));
    EXPECT_FALSE(blue(shot->GetPixel(cx + m + bar + 3, y)));
    EXPECT_FALSE(blue(shot->GetPixel(cx - m - 3, y)));
    graphstest::ExpectStoredPicture(*shot, "tuning-display-note.png");
}

TEST(ZeTuningDisplay, StringViewMatchesTheStoredPicture)
{
    StyledScope scope;
    ZePolyTuningDetector poly;
    Tuner t(scope, &poly, nullptr, ZeSize{300, 120});
    // Indexed by slot like the detector's arrays. The first and last entries are fillers, since
    // the loop runs over slots 1 to 6.
    const double deviations[8] = {0, 0.2, -0.1, 0.005, 0.3, -0.4, 0.05, 0};
    for (int32_t s = 1; s <= 6; ++s)
    {
        // String 3 gets a deviation but no detection, so the picture also covers an undetected
        // string. Writing the results directly keeps the picture independent of the analysis.
        poly.m_detected[s] = s != 3;
        poly.m_deviation[s] = deviations[s];
    }
    ZeBitmap* shot = t.Paint();
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "tuning-display-strings.png");
}

/// Both detectors at 48 kHz and the settings record that a display shares with them.
struct Detectors
{
    ZeTuningPitchDetector single;
    ZePolyTuningDetector poly;
    ZeTuningSettings settings;
    Detectors()
    {
        single.SetSampleRate(48000.0);
        poly.SetSampleRate(48000.0);
    }
    /// The display's settings become the record, and the single-note detector follows it.
    void Share(Tuner& t)
    {
        t.display->SetSettings(&settings);
        // Refresh makes the block length follow the record: at 48 kHz, 16384 samples without
        // highAccuracy and 4096 with it.
        single.Refresh();
    }
};

TEST(ZeTuningSettingsWindow, RightClickOpensTheWindowOnceAndItsControlsReachTheDetectors)
{
    StyledScope scope;
    Detectors d;
    ZeTuningSettings& settings = d.settings;
    ZeTuningPitchDetector& single = d.single;
    ZePolyTuningDetector& poly = d.poly;
    // Deliberately beyond the last mode, 2, to show below that opening the window brings the
    // stored value into range.
    settings.pitchDetectionMode = 5;
    settings.highAccuracy = false;
    Tuner t(scope, &poly, &single);
    d.Share(t);
    EXPECT_EQ(single.GetBlockSize(), 16384);
    t.Press(ZeControlMessage::RightDown);
    ZeTuningSettingsWindow* w = t.display->GetSettingsWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->id, ZeString("TunerSettings"));
    EXPECT_EQ(w->GetCaption(), ZeString("Tuner settings"));
    t.Press(ZeControlMessage::RightDown);
    // A second right click keeps the window that is already open; the same pointer proves that no
    // new one was made.
    EXPECT_EQ(t.display->GetSettingsWindow(), w);
    // A stored mode out of range is kept as the last mode once bound.
    EXPECT_EQ(settings.pitchDetectionMode, 2);
    EXPECT_TRUE(w->tunerPanel->flags.enabled);
    EXPECT_TRUE(w->polyTunerPanel->flags.enabled);

    auto* knob = dynamic_cast<ZeKnob*>(w->FindControl(ZeString("BaseFrequency")));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetBinding(false)->GetText(), ZeString("440.00 Hz"));
    // The normalised value 1.0 is the top of the knob's range, 480 Hz, and it is written straight
    // into the shared record.
    knob->GetBinding(false)->SetNormalized(1.0);
    EXPECT_EQ(settings.baseFrequency, 480.0);

    // High accuracy: the detector's block becomes 4096 samples at once.
    w->highAccuracyBox->SetState(ZeCheckStateReference::Value(1));
    // The test calls the handler itself, which covers the path from the box to the record and on
    // to the detector's block length.
    w->OnHighAccuracyChanged();
    EXPECT_TRUE(settings.highAccuracy);
    EXPECT_EQ(single.GetBlockSize(), 4096);

    // Notes: -1 shows "Off" and empties the slot, 40 shows "40 (E2)".
    ZeValueBinding* note1 = w->noteButtons[0]->GetBinding(false);
    note1->SetText(ZeString("-1"));
    note1->Validate();
    EXPECT_EQ(note1->GetText(), ZeString("Off"));
    note1->SetText(ZeString("40"));
    // Note 40 is 3 * 12 + 4: the remainder 4 is E and the octave is 3 - 1 = 2.
    EXPECT_EQ(note1->GetText(), ZeString("40 (E2)"));
    // Written past the binding, so the handler alone has to carry the change to the string
    // detector. An empty slot gets the target -1 instead of a frequency.
    settings.notes[1] = -1;
    w->OnNoteChanged();
    EXPECT_EQ(poly.m_targets[1], -1.0);

    ZeValueBinding* mode = w->modeSwitcher->GetBinding(false);
    EXPECT_EQ(mode->GetText(), ZeString("Loudest frequency"));
    // An unknown text selects mode 0; it does not keep the mode 2 that was set before.
    mode->SetText(ZeString("no such mode"));
    EXPECT_EQ(settings.pitchDetectionMode, 0);
}

// A preset keeps the whole record; applying one writes the settings, reaches both detectors at once
// and shows the new values in the window's controls.
TEST(ZeTuningSettingsWindow, AppliedPresetReachesTheDetectorsAndTheControls)
{
    StyledScope scope;
    Detectors d;
    Tuner t(scope, &d.poly, &d.single);
    d.Share(t);
    EXPECT_EQ(d.single.GetBlockSize(), 4096);
    t.display->OpenSettingsWindow();
    ZeTuningSettingsWindow* w = t.display->GetSettingsWindow();
    ASSERT_NE(w, nullptr);

    ZeTuningSettings stored;
    stored.baseFrequency = 432.0;
    stored.highAccuracy = false;
    stored.pitchDetectionMode = 2;
    stored.notes[0] = 52;
    ZeXMLElement preset(ZeString("Preset"));
    ZeStoreContext save{ZeStoreContext::kSaving, &preset};
    // Storing leaves out a highAccuracy of false, and loading reads the missing key as false. This
    // is why the preset still changes the block from 4096 to 16384 samples.
    stored.Store(save);
    ASSERT_TRUE(w->presets.ApplyPreset(preset, w));

    EXPECT_EQ(d.settings.baseFrequency, 432.0);
    EXPECT_EQ(d.settings.pitchDetectionMode, 2);
    EXPECT_EQ(d.single.GetBlockSize(), 16384);
    // Slot 0, empty by default, now has a target: note 52 lies 17 semitones below A4, so 432 *
    // 2^(-17/12) is about 161.82 Hz.
    EXPECT_NEAR(d.poly.m_targets[0], 432.0 * std::pow(2.0, (52 - 69) / 12.0), 1e-9);
    // These texts and the box state are read from the controls, so they fail if the record changes
    // without the window being brought up to date.
    EXPECT_EQ(w->baseFrequencyKnob->GetBinding(false)->GetText(), ZeString("432.00 Hz"));
    EXPECT_EQ(w->modeSwitcher->GetBinding(false)->GetText(), ZeString("Loudest frequency"));
    EXPECT_EQ(w->highAccuracyBox->GetState(), 0);
    EXPECT_EQ(w->noteButtons[0]->GetBinding(false)->GetText(), ZeString("52 (E3)"));
}

// Both panels exist whichever detector is missing; the one without a detector is merely disabled.
// The inner blocks end each Tuner, and with it its settings window, before the next is built.
TEST(ZeTuningSettingsWindow, PanelsOfMissingDetectorsAreDisabled)
{
    StyledScope scope;
    ZePolyTuningDetector poly;
    ZeTuningPitchDetector single;
    {
        Tuner t(scope, &poly, nullptr);
        t.display->OpenSettingsWindow();
        EXPECT_FALSE(t.display->GetSettingsWindow()->tunerPanel->flags.enabled);
        EXPECT_TRUE(t.display->GetSettingsWindow()->polyTunerPanel->flags.enabled);
    }
    {
        Tuner t(scope, nullptr, &single);
        t.display->OpenSettingsWindow();
        EXPECT_TRUE(t.display->GetSettingsWindow()->tunerPanel->flags.enabled);
        EXPECT_FALSE(t.display->GetSettingsWindow()->polyTunerPanel->flags.enabled);
    }
}
} // namespace

namespace
{
// Global because the documenter is installed as a plain function pointer and so cannot carry a
// test's local state. The test clears it first, as entries would otherwise remain from an earlier
// run.
std::vector<std::string> g_tuningDisplayDocumentedPopups;
void TuningDisplayRecordPopup(ZeControl& popup, ZeDocumentationContext&)
{
    // The suffix records whether the popup itself is a window, so one string checks both its id
    // and its kind.
    g_tuningDisplayDocumentedPopups.push_back(popup.id.ToUTF8() + (popup.IsWindow() ? " window" : ""));
}
} // namespace

TEST(ZeTuningDisplay, TheDocumentationRunDocumentsTheSettingsWindowAsAPopup)
{
    StyledScope scope;
    ZePolyTuningDetector poly;
    ZeTuningPitchDetector single;
    Tuner t(scope, &poly, &single);
    g_tuningDisplayDocumentedPopups.clear();
    // The recording documenter never reads the context; the run's own is any non-null one.
    alignas(std::max_align_t) unsigned char storage[256] = {};
    auto* context = reinterpret_cast<ZeDocumentationContext*>(storage);
    t.display->DocumentationHook(context); // no documenter installed: nothing is built
    EXPECT_TRUE(g_tuningDisplayDocumentedPopups.empty());
    const ZePopupDocumenter previous = ZeSetPopupDocumenter(&TuningDisplayRecordPopup);
    t.display->DocumentationHook(nullptr);
    EXPECT_TRUE(g_tuningDisplayDocumentedPopups.empty()) << "no run without a context";
    t.display->DocumentationHook(context);
    // Restored before the assertions: a failing ASSERT leaves the test at once and would keep the
    // recorder installed for later tests.
    ZeSetPopupDocumenter(previous);
    ASSERT_EQ(g_tuningDisplayDocumentedPopups.size(), 1u);
    EXPECT_EQ(g_tuningDisplayDocumentedPopups[0], "TunerSettings window");
    EXPECT_EQ(t.display->GetSettingsWindow(), nullptr) << "the display's own window is not made by the run";
}
