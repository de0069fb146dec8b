// The analyzer settings window on the headless window system: which controls the analyzer's
// capabilities and the full-settings flag give, the reactions that reach the analysis, the copy,
// CSV export and paste of an analysis, the two preset kinds, and pictures of the five pages.
#include "hosting/editors/multiband/ZeAnalyzerSettingsWindow.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeEvent.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"
#include "hosting/editors/multiband/ZeAnalyzerButtons.h"
#include "hosting/multiband/ZeSpectralAnalyzer.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace modulargridtest
{
// Shared with the modular grid's pictures (ZeModularGridTest.cpp): tests/data/hosting/name.
void ExpectStoredPicture(ZeBitmap& bitmap, const std::string& name);
} // namespace modulargridtest

namespace
{
/// Counts what the window asks of the analysis; its curve holds two tones.
struct CountingTarget final : ZeAnalyzerSettingsTarget
{
    int32_t graphSettings = 0;
    int32_t repaints = 0;
    int32_t setups = 0;    // applied set-ups at the current FFT size
    int32_t tunings = 0;   // set-ups without applying
    int32_t fftSetups = 0; // set-ups at the settings' FFT size
    int32_t prefilters = 0;
    int32_t timeResolutions = 0;
    int32_t resets = 0;
    void ApplyGraphSettings() override { ++graphSettings; }
    void RepaintViews() override { ++repaints; }
    // Each kind has its own counter, so a test can tell which set-up a control asked for and not
    // merely that one ran. The counters are not reset between steps, so the expected numbers in
    // the tests are running totals.
    void SetupAnalysis(ZeAnalyzerSetup kind) override
    {
        switch (kind)
        {
        case ZeAnalyzerSetup::Tuning: ++tunings; break;
        case ZeAnalyzerSetup::Apply: ++setups; break;
        case ZeAnalyzerSetup::NewFFTSize: ++fftSetups; break;
        case ZeAnalyzerSetup::Prefilter: ++prefilters; break;
        }
    }
    void ApplyTimeResolution() override { ++timeResolutions; }
    void ResetAnalysis() override { ++resets; }
    bool GetGraphCurve(int32_t graph, float* curve) override
    {
        for (int32_t i = 0; i < 1024; ++i)
            curve[i] = i == 300 || i == 700 ? 1.0f : 0.001f * static_cast<float>(graph + 1);
        return true;
    }
};

// Holds all that a settings window needs, in the order of dependence: the owner is made by the
// scope, and the window is given the owner, the analyzer and the target. Keep the window last, as
// members are destroyed in reverse order.
struct SettingsWindow
{
    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> owner = scope.MakeWindow("Owner");
    ZeSpectralAnalyzer analyzer;
    CountingTarget target;
    std::unique_ptr<ZeAnalyzerSettingsWindow> window;

    // Building is a step of its own because the window picks its controls from the analyzer's
    // state. A test sets flags such as CapabilityFlags or HideSmoothness first and calls this
    // afterwards.
    void Build(bool full)
    {
        window = std::make_unique<ZeAnalyzerSettingsWindow>(owner.get(), ZeString("AnalyzerSettings"), &analyzer, full,
                                                            &target);
    }
    ~SettingsWindow()
    {
        // The window goes while the owner, the analyzer and the target it was given still exist.
        window.reset();
        // The hooks are global and the callback set by the CSV test captures that test's locals by
        // reference, so it must not stay installed once the test has ended.
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    }
    // Stands in for a user's move of a control: the position, from 0 to 1, is written through the
    // control's binding, and then the change event is raised by hand so that the window's reaction
    // runs before this returns. The id must name a ZeValueControl, as the cast is unchecked. A
    // failed assertion leaves this method but not the calling test.
    void Change(const char* id, double position)
    {
        auto* control = static_cast<ZeValueControl*>(window->FindControl(id));
        ASSERT_NE(control, nullptr) << id;
        control->GetBinding(false)->SetNormalized(position);
        ZeControlEventArgs args;
        args.control = control;
        control->ChangeEvent.ExecuteImmediately(args);
    }
};

void AddPrefilterPoint(ZeSpectralAnalyzer& analyzer, double hz, double db)
{
    ZeEnvelopePoint point;
    // The curve's horizontal axis is the decimal logarithm of the frequency: 1000 Hz is stored as
    // 3.0 and 20 Hz as about 1.3. The frequency must be above zero.
    point.x = std::log10(hz);
    point.y = db;
    analyzer.PrefilterEnvelope.AddPoint(point);
}

const ZeContentPtr& ContentOf(ZeButton& button)
{
    return *button.GetContentHandle();
}

/// The standard icon of a button's content, -1 without one.
int32_t IconOf(ZeButton& button)
{
    const ZeContent* content = ContentOf(button).Get();
    // The index is read just for picture kind 2, so -1 also stands for a content whose picture is
    // of another kind.
    return content != nullptr && content->pictureKind == 2 ? content->pictureIndex : -1;
}

// Accepts a null control and then gives null, which lets a test look for a button on a panel that
// may not exist, such as the comparison panel.
ZeCaptionButton* FindCaptionButton(ZeControl* control, const char* id)
{
    if (control != nullptr)
        for (ZeCaptionButton* button : control->captionButtons)
            if (button->id == ZeString::FromUTF8(id))
                return button;
    return nullptr;
}
/// What the documentation run is handed: the pop-up's id, whether it is a window of its own and
/// whether it holds the full settings; and whether the window a click opened is still open.
std::vector<std::string> g_documentedPopups;
// Has to be set before the documenter runs, because RecordDocumentedPopup uses it to look up the
// window that is already open.
const ZeSpectralAnalyzer* g_documentedAnalyzer = nullptr;

// Turns the pop-up into one line of text, for example "AnalyzerSettings window reduced". The full
// settings are recognised by the Smoothness knob. The suffix "(the open one)" appears when the run
// was handed the window a click had opened instead of one of its own.
void RecordDocumentedPopup(ZeControl& popup, ZeDocumentationContext&)
{
    g_documentedPopups.push_back(
        popup.id.ToUTF8() + (popup.IsWindow() ? " window" : "") +
        (popup.FindControl("Smoothness") != nullptr ? " full" : " reduced") +
        (ZeAnalyzerSettingsWindow::Find(g_documentedAnalyzer) != &popup ? "" : " (the open one)"));
    // As the run does: shown for its capture, closed again (the builder deletes it afterwards).
    popup.ShowWindow();
    popup.CloseWindow();
}
} // namespace

TEST(ZeAnalyzerSettingsWindowTest, TheSourceSelectorOffersTheAnalyzersStages)
{
    struct Case
    {
        const char* name;
        uint8_t flags;
        int32_t source;
        int32_t items; // 0: no selector
        int32_t sourceAfter;
        const char* firstItem;
    };
    // Bit 2 of the flags gives the input stage and bit 1 the side-chain, and bit 7 is set in all
    // four cases. Valid sources run from 0 to items - 1: with three items source 3 becomes 2, with
    // six items source 5 stays. Without a selector the source falls back to 0.
    const Case cases[] = {
        {"neither stage", 0x80, 1, 0, 0, ""},
        {"input only, Source 3 clamped", 0x84, 3, 3, 2, "Input"},
        {"side-chain only", 0x82, 1, 3, 1, "Output"},
        {"both", 0x86, 5, 6, 5, "Input"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, as building the window may change the analyzer's Source.
        SettingsWindow s;
        s.analyzer.CapabilityFlags = c.flags;
        s.analyzer.Source = c.source;
        s.Build(true);
        // A null result stays null through the cast, so the case without a selector can be checked
        // below.
        auto* selector = static_cast<ZeValueControl*>(s.window->GetSourceSelector());
        EXPECT_EQ(s.analyzer.Source, c.sourceAfter);
        if (c.items == 0)
        {
            EXPECT_EQ(selector, nullptr);
            EXPECT_EQ(s.window->FindControl("Source"), nullptr);
            continue;
        }
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->GetBinding(false)->GetCount(), c.items);
        // Position 0.0 is the first entry of the list. It reads "Output" when the input stage is
        // not offered.
        EXPECT_EQ(selector->GetBinding(false)->NormalizedToText(0.0).ToUTF8(), c.firstItem);
    }
}

TEST(ZeAnalyzerSettingsWindowTest, FullSettingsAndTheAnalysisCapabilityChooseTheControls)
{
    for (const bool full : {false, true})
    {
        SCOPED_TRACE(full ? "full settings" : "reduced settings");
        SettingsWindow s;
        s.Build(full);
        EXPECT_EQ(s.window->GetCaption().ToUTF8(), "Analyzer settings");
        // These three controls depend on the full-settings flag, so their presence is compared
        // with the flag itself. The ids in the loop below must be found in both modes.
        EXPECT_EQ(s.window->FindControl("enabled") != nullptr, full);
        EXPECT_EQ(s.window->FindControl("Smoothness") != nullptr, full);
        EXPECT_EQ(s.window->FindControl("Averaging") != nullptr, full);
        for (const char* id : {"freeze",         "Normalize",   "NormalizeAbove0", "Reset",   "ViewType",
                               "Resolution",     "ChannelMode", "Decay",           "Slope",   "Gain",
                               "TimeResolution", "Deharmonize", "FFTSize",         "Overlap", "WindowType",
                               "AxisColor",      "GridColor",   "Colors",          "Depth",   "Prefiltering"})
            EXPECT_NE(s.window->FindControl(id), nullptr) << id;
        EXPECT_EQ(static_cast<ZeTabSet*>(s.window->GetTabSet())->GetTabCount(), 5);
    }

    // An owner that hides smoothing keeps the knob away even with the full settings.
    SettingsWindow hidden;
    // Set before Build, since the knob is left out while the window is being made.
    hidden.analyzer.HideSmoothness = true;
    hidden.Build(true);
    EXPECT_EQ(hidden.window->FindControl("Smoothness"), nullptr);

    // Capability bit 7 gives each graph a Copy analysis button and the comparison panel with Paste.
    for (const bool analyses : {false, true})
    {
        SCOPED_TRACE(analyses ? "with analyses" : "without analyses");
        SettingsWindow s;
        // The two values differ in bit 7 alone, so a difference between the two passes comes from
        // that capability.
        s.analyzer.CapabilityFlags = analyses ? 0xD9 : 0x59;
        s.Build(true);
        for (int32_t i = 0; i < 5; ++i)
        {
            ASSERT_NE(s.window->GetGraphPanel(i), nullptr);
            EXPECT_EQ(FindCaptionButton(s.window->GetGraphPanel(i), "Copy") != nullptr, analyses) << i;
            EXPECT_NE(FindCaptionButton(s.window->GetGraphPanel(i), "Enable"), nullptr) << i;
        }
        EXPECT_EQ(s.window->GetComparisonPanel() != nullptr, analyses);
        // Without analyses the panel is null, which FindCaptionButton answers with null, so both
        // sides are false.
        EXPECT_EQ(FindCaptionButton(s.window->GetComparisonPanel(), "Paste") != nullptr, analyses);
    }
}

// The steps share one window and one target, and the expected counts build on each other. Adding,
// removing or moving a step can shift the numbers after it.
TEST(ZeAnalyzerSettingsWindowTest, EachControlRunsItsReaction)
{
    SettingsWindow s;
    s.Build(true);
    CountingTarget& t = s.target;

    s.Change("FFTSize", 1.0);
    // The field holds the exponent: 18 stands for 2^18 = 262144 points.
    EXPECT_EQ(s.analyzer.FFTSizePow, 18) << "the switcher steps powers of two";
    EXPECT_EQ(t.fftSetups, 1) << "a new FFT size sets up at the settings' size";
    s.Change("Slope", 0.0);
    EXPECT_DOUBLE_EQ(s.analyzer.Slope, -9.0);
    EXPECT_EQ(t.tunings, 1) << "a tuning keeps the graph analysers";
    s.Change("Resolution", 0.0);
    EXPECT_EQ(s.analyzer.ResolutiondB, -180);
    EXPECT_EQ(t.graphSettings, 1) << "the view range goes to the views";
    s.Change("TimeResolution", 0.5);
    EXPECT_EQ(t.timeResolutions, 1);
    s.Change("WindowType", 0.0);
    EXPECT_EQ(s.analyzer.WindowType, 0);
    EXPECT_EQ(t.tunings, 2);
    s.Change("ChannelMode", 1.0);
    EXPECT_EQ(s.analyzer.AnalyzerChannelMode, 3);
    EXPECT_EQ(t.setups, 1) << "the channel mode goes to the channel states";
    s.Change("Depth", 0.5);
    EXPECT_DOUBLE_EQ(s.analyzer.PrefilterDepth, 0.5);
    EXPECT_EQ(t.prefilters, 1);
    ZeEnvelope* edited = &s.analyzer.PrefilterEnvelope;
    // The curve's event is raised directly with the envelope as its argument, in place of an edit
    // in the graph editor.
    s.analyzer.PrefilterEnvelope.events[0].ExecuteImmediately(edited);
    EXPECT_EQ(t.prefilters, 2) << "an edit of the prefilter curve";

    s.analyzer.Smoothness = 0.1;
    s.Change("Smoothness", 0.5);
    // The expected width is 1024 * 0.1 = 102.4. The knob asks for a repaint and no Apply set-up,
    // as the set-up count of 2 at the end of the test confirms.
    EXPECT_DOUBLE_EQ(s.analyzer.SmoothingWidth, 1024.0 * 0.1) << "the smoothing widths follow the knob";
    EXPECT_EQ(t.repaints, 1);

    ZeControl* reset = s.window->FindControl("Reset");
    ASSERT_NE(reset, nullptr);
    ZeControlEventArgs args;
    args.control = reset;
    reset->ClickEvent.ExecuteImmediately(args);
    EXPECT_EQ(t.resets, 1);

    // Switching a graph on through its panel's Enable runs the full set-up and opens the panel.
    ZePanel* maximum = s.window->GetGraphPanel(2);
    EXPECT_TRUE(maximum->IsCollapsed()) << "a disabled graph's panel starts collapsed";
    ZeCaptionButton* enable = FindCaptionButton(maximum, "Enable");
    ASSERT_NE(enable, nullptr);
    // Raising the event by hand does not switch the button, so the flag is set first; the handler
    // then finds the graph enabled and opens the panel.
    s.analyzer.GraphEnabled[2] = true;
    ZeControlEventArgs change;
    enable->ChangeEvent.ExecuteImmediately(change);
    EXPECT_FALSE(maximum->IsCollapsed());
    // One set-up came from the channel mode, the second from this button.
    EXPECT_EQ(t.setups, 2);
}

TEST(ZeAnalyzerSettingsWindowTest, AnalysesGoToTheClipboardOrACSVFileAndComeBackAsComparison)
{
    SettingsWindow s;
    s.Build(true);
    // A known text makes a copy that does nothing visible: it must still be there after the call
    // for the disabled graph.
    ZeClipboard::SetText(ZeString("nothing"));
    s.analyzer.GraphEnabled[3] = false;
    s.window->OnCopyAnalysis(3, false);
    EXPECT_EQ(ZeClipboard::GetText().ToUTF8(), "nothing") << "a disabled graph copies nothing";

    s.window->OnCopyAnalysis(-1, false);
    EXPECT_EQ(ZeClipboard::GetText().ToUTF8().substr(0, 1), "$") << "the first enabled graph";
    // Reads back the text the copy has just put on the clipboard, so the two calls must stay in
    // this order.
    s.window->OnPasteAnalysis();
    EXPECT_TRUE(s.analyzer.ComparisonEnable);
    EXPECT_FLOAT_EQ(s.analyzer.ComparisonCurve[300], 1.0f);
    // The floor of 0.001 shows that graph 0 was copied; graph 1 would have given 0.002.
    EXPECT_FLOAT_EQ(s.analyzer.ComparisonCurve[10], 0.001f);

    // With ctrl the analysis is saved as CSV; a cancelled dialog writes nothing.
    const std::string path = s.scope.home.Path() + "/analysis.csv";
    // The cancelled pass comes first. After the saving pass the file would exist and the check
    // that nothing was written could not hold.
    for (const bool accept : {false, true})
    {
        SCOPED_TRACE(accept ? "saved" : "cancelled");
        std::string title;
        // Called when the file window is shown. It operates the dialog from inside OnCopyAnalysis,
        // with 1 to accept and 2 to cancel. The title is taken here, which also proves that the
        // dialog appeared in both passes.
        ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* fileWindow)
        {
            title = fileWindow->GetCaption().ToUTF8();
            fileWindow->SetFullFilePath(ZeString::FromUTF8(path), false);
            fileWindow->ConfirmAndAccept(accept ? 1 : 2);
        };
        s.window->OnCopyAnalysis(0, true);
        EXPECT_EQ(title, "Save analysis as CSV");
        EXPECT_EQ(std::filesystem::exists(path), accept);
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // One line for each of the curve's 1024 values and no heading, so the line index equals the
    // curve index.
    ASSERT_EQ(lines.size(), 1024u);
    // The value 1.0 is written as a level in decibels: 20 * log10(1) = 0. The comma in the search
    // text matters, because the floor's -60.0000 also contains "0.0000".
    EXPECT_NE(lines[300].find(",0.0000"), std::string::npos) << "the peaks at their lines: " << lines[300];
    EXPECT_NE(lines[700].find(",0.0000"), std::string::npos) << lines[700];
    EXPECT_EQ(lines[10].find(",0.0000"), std::string::npos) << lines[10];
}

TEST(ZeAnalyzerSettingsWindowTest, PresetsOfTheSettingsAndOfThePrefilteringCurve)
{
    SettingsWindow s;
    s.Build(true);
    s.analyzer.Slope = 6.0;
    s.analyzer.AxisColor = 0xFF112233u;
    // Clears the points the curve starts with, so that it holds just the three added below.
    s.analyzer.PrefilterEnvelope.DeleteAllPoints();
    AddPrefilterPoint(s.analyzer, 20.0, 0.0);
    AddPrefilterPoint(s.analyzer, 1000.0, -6.0);
    AddPrefilterPoint(s.analyzer, 20000.0, 0.0);
    ZeXMLElement settings(ZeString("Preset"));
    ZeStoreContext save{ZeStoreContext::kSaving, &settings};
    s.window->settingsPresetObject.Store(save);
    ZeXMLElement prefilter(ZeString("Preset"));
    ZeStoreContext savePrefilter{ZeStoreContext::kSaving, &prefilter};
    s.window->prefilterPresetObject.Store(savePrefilter);
    EXPECT_DOUBLE_EQ(s.analyzer.Slope, 6.0) << "saving leaves the analyzer as it was";
    // Both presets have been stored by now, and neither store ran an Apply or a Tuning set-up.
    EXPECT_EQ(s.target.setups + s.target.tunings, 0);

    // Overwrites the stored values, so that the checks after loading can pass only if the preset
    // brings them back.
    s.analyzer.Slope = 0.0;
    s.analyzer.AxisColor = 0;
    const int32_t points = s.analyzer.PrefilterEnvelope.GetPointCount();
    // With an empty curve the later comparison of the counts would be 0 against 0 and prove
    // nothing.
    ASSERT_GE(points, 1);
    s.analyzer.PrefilterEnvelope.DeleteAllPoints();
    int32_t changes = 0;
    s.window->ChangeEvent.AddHandler(s.owner.get(), [&](ZeControlEventArgs&) { ++changes; });
    ASSERT_TRUE(s.window->settingsPresets.ApplyPreset(settings, s.window.get()));
    EXPECT_DOUBLE_EQ(s.analyzer.Slope, 6.0);
    EXPECT_EQ(s.analyzer.AxisColor, 0xFF112233u);
    EXPECT_EQ(s.target.setups, 1) << "a loaded preset re-runs the set-up";
    EXPECT_GE(s.target.graphSettings, 1) << "and hands the looks to the views";
    ASSERT_TRUE(s.window->prefilterPresets.ApplyPreset(prefilter, s.window.get()));
    EXPECT_EQ(s.analyzer.PrefilterEnvelope.GetPointCount(), points) << "the curve comes back";
    EXPECT_EQ(s.target.prefilters, 1);
    // The change events are posted and not run at once, so the queue has to be run before they can
    // be counted.
    for (int32_t i = 0; i < 4; ++i)
        ZeGlobalEventQueue().Run();
    EXPECT_EQ(changes, 2) << "each load posts the window's change event";
}

// The curve's preset buttons sit in the curve editor's own caption bar, below the depth tracker,
// so that they read as the curve's and not as the page's.
TEST(ZeAnalyzerSettingsWindowTest, TheCurvePresetButtonsSitOnTheCurveEditorBelowTheDepth)
{
    SettingsWindow s;
    s.Build(true);
    s.scope.system.CreateNativeWindow(s.window.get());
    // Page 4 is the prefiltering page. The positions compared below need it selected and the
    // window shown.
    s.window->SelectPage(4);
    ZeTestShowWindow(s.scope.system, *s.window);
    ZeGraphEditor* editor = s.window->GetPrefilterEditor();
    ASSERT_NE(editor, nullptr);
    ZeControl* page = editor->parent;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(editor->GetCaption().ToUTF8(), "Prefiltering");
    EXPECT_EQ(editor->id.ToUTF8(), "Prefiltering");
    ZeCaptionButton* presets = FindCaptionButton(editor, "Presets");
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(FindCaptionButton(page, "Presets"), nullptr) << "the page itself carries no preset buttons";
    EXPECT_TRUE(page->GetCaption().IsEmpty());
    ZeControl* depth = s.window->FindControl("Depth");
    ASSERT_NE(depth, nullptr);
    // Guards the comparison below: if the tracker had no height, the editor could lie over it and
    // the check would still pass.
    ASSERT_GT(depth->size.height, 0);
    EXPECT_GE(editor->windowPosition.y, depth->windowPosition.y + depth->size.height)
        << "the caption bar lies between the tracker and the curve";
    // The button opens the curve's presets, not the whole settings' ones.
    EXPECT_EQ(s.window->prefilterPresets.GetPresetsButton(), presets);
}

TEST(ZeAnalyzerSettingsWindowTest, PicturesOfTheFivePages)
{
    SettingsWindow s;
    s.analyzer.CapabilityFlags = 0xDF;
    s.analyzer.GraphEnabled[1] = true;
    s.analyzer.PrefilterEnvelope.DeleteAllPoints();
    // The curve is 0 dB at both ends, -10 dB at 100 Hz and +5 dB at 3000 Hz, so the picture of the
    // prefiltering page shows a dip and a rise.
    for (const double hz : {20.0, 100.0, 3000.0, 20000.0})
        AddPrefilterPoint(s.analyzer, hz, hz == 100.0 ? -10.0 : hz == 3000.0 ? 5.0 : 0.0);
    s.Build(true);
    ZeTestShowWindow(s.scope.system, *s.window);
    const char* const names[5] = {"main", "advanced", "graphs", "sonogram", "prefiltering"};
    for (int32_t page = 0; page < 5; ++page)
    {
        s.window->SelectPage(page);
        // The newly selected page is laid out before the frame is drawn, and the back buffer is
        // read after that.
        s.window->LayoutWindow();
        s.scope.system.Frame(s.window.get());
        ZeBitmap* shot = s.scope.system.GetBackBuffer(s.window.get());
        ASSERT_NE(shot, nullptr);
        // These pictures are saved for viewing. The comparison with a stored picture is made for
        // the main page below.
        shot->SavePNGFile(
            ZeString::FromUTF8(controlstest::OutputPath(std::string("analyzer-settings-") + names[page] + ".png")));
    }
    // The loop leaves the last page in the back buffer, so the main page is selected and drawn
    // again.
    s.window->SelectPage(0);
    s.window->LayoutWindow();
    s.scope.system.Frame(s.window.get());
    modulargridtest::ExpectStoredPicture(*s.scope.system.GetBackBuffer(s.window.get()), "analyzer-settings-main.png");
}

TEST(ZeAnalyzerSettingsWindowTest, TheAnalyzerButtonsByStyleAndTheirHandlers)
{
    SettingsWindow s;
    std::unique_ptr<ZeControl> row(s.scope.MakeWindow("Row"));
    new ZeLineLayout(row.get(), 0);
    ZeSpectralAnalyzer& a = s.analyzer;

    // Style 1: icon and caption; 2: a check box without help; others: the icon alone, 24 wide.
    auto* withIcon = dynamic_cast<ZeButton*>(ZeAnalyzerButton_Normalize(row.get(), a, 1));
    ASSERT_NE(withIcon, nullptr);
    EXPECT_EQ(ContentOf(*withIcon).GetText().ToUTF8(), "Normalize");
    EXPECT_EQ(IconOf(*withIcon), 120);
    auto* box = dynamic_cast<ZeCheckBox*>(ZeAnalyzerButton_Normalize(row.get(), a, 2));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->help.IsEmpty());
    auto* iconOnly = dynamic_cast<ZeButton*>(ZeAnalyzerButton_Pause(row.get(), a, 0));
    ASSERT_NE(iconOnly, nullptr);
    EXPECT_TRUE(ContentOf(*iconOnly).GetText().IsEmpty());
    EXPECT_EQ(IconOf(*iconOnly), 67);
    EXPECT_EQ(iconOnly->minimalClientSize.width, 24);
    EXPECT_TRUE(iconOnly->switchable);

    // Without a sonogram there is neither "Fill" nor "Sonogram".
    a.CapabilityFlags = 0xD8;
    EXPECT_EQ(ZeAnalyzerButton_Fill(row.get(), a, &s.target, 1), nullptr);
    EXPECT_EQ(ZeAnalyzerButton_Sonogram(row.get(), a, &s.target, 1), nullptr);
    // Bit 0 is the sonogram capability, the one bit in which 0xD8 and 0xD9 differ. It is needed
    // again for the buttons made below.
    a.CapabilityFlags = 0xD9;

    // "Fill" switched on also switches the analyzer on; switched off it leaves the analyzer.
    ZeControl* fill = ZeAnalyzerButton_Fill(row.get(), a, &s.target, 1);
    ASSERT_NE(fill, nullptr);
    ZeControlEventArgs args;
    args.control = fill;
    a.Enabled = false;
    // Raising the click by hand does not switch the button, so the flag is set beforehand and the
    // handler reads it: true turns the analyzer on, false leaves Enabled alone. Both clicks run a
    // set-up.
    a.GraphStyles[0].ShowColorValuesFill = true;
    fill->ClickEvent.ExecuteImmediately(args);
    EXPECT_TRUE(a.Enabled);
    EXPECT_EQ(s.target.setups, 1);
    a.GraphStyles[0].ShowColorValuesFill = false;
    fill->ClickEvent.ExecuteImmediately(args);
    EXPECT_TRUE(a.Enabled);
    EXPECT_EQ(s.target.setups, 2);

    ZeControl* analyzer = ZeAnalyzerButton_Analyzer(row.get(), a, &s.target, 2);
    args.control = analyzer;
    // Style 2 is a check box, whose handler listens to the change event and not to the click.
    analyzer->ChangeEvent.ExecuteImmediately(args);
    EXPECT_EQ(s.target.setups, 3) << "the check box's change sets the analysis up again";

    // "Sonogram" sets the analysis up again; when the analysis lost its sonogram after the button
    // was made, the click first tells the owner's notice in an information box.
    ZeControl* sonogram = ZeAnalyzerButton_Sonogram(row.get(), a, &s.target, 1);
    ASSERT_NE(sonogram, nullptr);
    args.control = sonogram;
    // Empties the record of message boxes, so that the check after the click sees just what this
    // click has shown.
    ZeTestMessageBoxes::Clear();
    sonogram->ClickEvent.ExecuteImmediately(args);
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
    EXPECT_EQ(s.target.setups, 4);
    a.SonogramNotice = ZeString("The sonogram needs a mono or stereo signal.");
    a.CapabilityFlags = 0xD8;
    sonogram->ClickEvent.ExecuteImmediately(args);
    // Restored after the click, because the handler looks at the capability when it is clicked and
    // not when the button was made.
    a.CapabilityFlags = 0xD9;
    const std::vector<ZeMessageBoxRequest> told = ZeTestMessageBoxes::Take();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, "The sonogram needs a mono or stereo signal.");
    EXPECT_EQ(s.target.setups, 5) << "then the analysis is set up again";

    // "Settings" opens the analyzer's window, and a second click replaces it.
    ZeControl* settings = ZeAnalyzerButton_Settings(row.get(), a, &s.target, false, true);
    args.control = settings;
    settings->ClickEvent.ExecuteImmediately(args);
    ZeAnalyzerSettingsWindow* first = ZeAnalyzerSettingsWindow::Find(&a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FindControl("Smoothness"), nullptr) << "the button's reduced settings";
    settings->ClickEvent.ExecuteImmediately(args);
    // The second click has replaced the window, so the pointer in first must not be used any more;
    // the current one is looked up again.
    EXPECT_NE(ZeAnalyzerSettingsWindow::Find(&a), nullptr);

    // The documentation run gets a window of its own like the one a click opens (the open one stays
    // open and is not documented), and nothing without a run or a documenter.
    g_documentedPopups.clear();
    g_documentedAnalyzer = &a;
    ZeAnalyzerSettingsWindow* open = ZeAnalyzerSettingsWindow::Find(&a);
    alignas(std::max_align_t) unsigned char storage[256] = {};
    auto* context = reinterpret_cast<ZeDocumentationContext*>(storage);
    // The hook is called three times: without a documenter, without a context, and with both. The
    // single entry expected below comes from the third call.
    settings->DocumentationHook(context); // no documenter installed
    const ZePopupDocumenter previous = ZeSetPopupDocumenter(&RecordDocumentedPopup);
    settings->DocumentationHook(nullptr); // no run
    settings->DocumentationHook(context);
    // The documenter is global, so the previous one is put back before the checks.
    ZeSetPopupDocumenter(previous);
    // The text ends without "(the open one)", so the run was handed a separate window.
    EXPECT_EQ(g_documentedPopups, (std::vector<std::string>{"AnalyzerSettings window reduced"}));
    EXPECT_EQ(ZeAnalyzerSettingsWindow::Find(&a), open) << "the documented window is gone again";

    ZeAnalyzerSettingsWindow::Close(&a);
    EXPECT_EQ(ZeAnalyzerSettingsWindow::Find(&a), nullptr);

    // A row as an editor shows it, for the eye.
    std::unique_ptr<ZeControl> bar(s.scope.MakeWindow("Bar"));
    bar->minimalClientSize = ZeSize{640, 32};
    new ZeLineLayout(bar.get(), 0);
    ZeAnalyzerButton_Analyzer(bar.get(), a, &s.target, 1);
    ZeAnalyzerButton_Fill(bar.get(), a, &s.target, 1);
    ZeAnalyzerButton_Normalize(bar.get(), a, 0);
    ZeAnalyzerButton_Pause(bar.get(), a, 0);
    ZeAnalyzerButton_Settings(bar.get(), a, &s.target, true, true);
    ZeAnalyzerButton_Sonogram(bar.get(), a, &s.target, 2);
    s.scope.system.CreateNativeWindow(bar.get());
    ZeTestShowWindow(s.scope.system, *bar);
    s.scope.system.Frame(bar.get());
    ASSERT_NE(s.scope.system.GetBackBuffer(bar.get()), nullptr);
    // Saved without a comparison; the test itself only requires that a back buffer exists.
    s.scope.system.GetBackBuffer(bar.get())->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("analyzer-buttons.png")));
}

// A settings control's content needs 96 by 24 at the control's scale, whatever it holds: the
// style's horizontally and vertically scaled sizes.
TEST(ZeAnalyzerSettingsWindowTest, ASettingsControlNeedsTheStylesScaledMinimalSize)
{
    SettingsWindow w;
    w.Build(true);
    auto* control = new ZeAnalyzerSettingsControl(w.window.get(), ZeString("SettingsControl"));
    // The empty size passed in shows that the minimum does not come from the space offered.
    const ZeSize needed = control->GetContentMinimalSize(ZeSize{});
    EXPECT_EQ(needed.width, control->ScaleWidth(96));
    EXPECT_EQ(needed.height, control->ScaleHeight(24));
    // If the scaled sizes were 0, the two comparisons above would hold without saying anything.
    EXPECT_GT(needed.width, 0);
    control->ComputeMinimalSize();
    // The control as a whole may need more than its content, so this is a lower bound and not an
    // exact size.
    EXPECT_GE(control->minimalSize.width, needed.width);
    EXPECT_GE(control->minimalSize.height, needed.height);
}
