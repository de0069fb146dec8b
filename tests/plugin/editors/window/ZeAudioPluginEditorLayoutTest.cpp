// Tests of a plug-in editor's layout on the headless window system: the toolbar's tree and rows per
// feature set, its toggles and slots, the refresh of its buttons, the left and right panels with and
// without the splitter, the preset bar, the Contact and Menu buttons, the parameter editor's split
// layouts, its group preset buttons and randomizer, and the collapse rings of joined groups.
#include "controls/ZeButton.h"
#include "controls/ZeProgressBar.h"
#include "controls/ZeStatic.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeSplitter.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeSelector.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/module/ZeModule.h"
#include "core/settings/ZeGlobalSettings.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/layouts/ZeLayout.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/editors/ZeModulationEditorKit.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZePluginPart.h"
#include "plugin/editors/meters/ZePluginMeterSet.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/panel/ZePluginEditorPanel.h"
#include "plugin/editors/panel/ZeToggleButton.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "plugin/editors/window/ZeProgressReporter.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/ZePresetManagerPluginGroupBase.h"
#include "plugin/parameters/kinds/ZeLabelParameter.h"
#include "plugin/parameters/kinds/ZeTabParameter.h"
#include "plugin/products/ZeProductFiles.h"
#include "presets/ZePresetManager.h"
#include "style/ZeVellumar.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeObservingEditorKit.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeEditorKitScope.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Publishes the module to the editors for one test. The destructor's body runs before the base
// destroys the module, so the static pointer is cleared while its target still exists. Tests
// declare the scope ahead of their hosts, so the plug-ins are gone by then.
struct EditorScope : stylescopetest::ModuleScope
{
    EditorScope() { ZeAudioPluginEditor::s_editorModule = &module; }
    ~EditorScope() { ZeAudioPluginEditor::s_editorModule = nullptr; }
};

// Searches depth first, the control itself before its children, and returns the first match. Null
// in gives null out, so lookups can be nested without a check between them. It follows the
// children alone, so caption buttons need CaptionById.
ZeControl* Find(ZeControl* control, const std::string& id)
{
    if (control == nullptr)
        return nullptr;
    if (control->id.ToUTF8() == id)
        return control;
    for (ZeControl* child : control->children)
        if (ZeControl* found = Find(child, id))
            return found;
    return nullptr;
}

/// The ids of the controls in each of the panel's layouts, one text per layout ("a b").
std::vector<std::string> Rows(ZeControl* panel)
{
    std::vector<std::string> rows;
    for (ZeLayout* layout : panel->layouts)
    {
        std::string row;
        // A control without an id is written as "<>", as the toolbar's lower panel is. Controls of
        // one layout are parted by a space, and a layout without controls gives an empty text, so
        // the row count still matches.
        for (ZeControl* control : layout->controls)
            row += (row.empty() ? "" : " ") + (control->id.IsEmpty() ? std::string("<>") : control->id.ToUTF8());
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> CaptionIds(ZeControl* window)
{
    std::vector<std::string> ids;
    // A button without an id is listed by its text in angle brackets: the text "Copy" would give
    // "<Copy>". That keeps such a button visible in a comparison of the whole caption.
    for (ZeCaptionButton* button : window->captionButtons)
        ids.push_back(button->id.IsEmpty() ? "<" + button->content.GetText().ToUTF8() + ">" : button->id.ToUTF8());
    return ids;
}

// Returns null when the id is not there, which the tests use to prove that a button is absent.
ZeCaptionButton* CaptionById(ZeControl* window, const std::string& id)
{
    for (ZeCaptionButton* button : window->captionButtons)
        if (button->id.ToUTF8() == id)
            return button;
    return nullptr;
}

// Raises the click event itself, without pointer input, so the handlers have run on return but
// nothing else of a real press happens. A null control fails the test, yet the assertion leaves
// just this helper and the caller goes on.
void Click(ZeControl* control)
{
    ASSERT_NE(control, nullptr);
    ZeControlEventArgs args;
    control->ClickEvent.ExecuteImmediately(args);
}

void Click(ZeCaptionButton* button)
{
    ASSERT_NE(button, nullptr);
    ZeControlEventArgs args;
    button->ClickEvent.ExecuteImmediately(args);
}

/// The gain plug-in with the full toolbar and the tool answers a test sets.
class ToolbarGainPlugin : public ZeGainTestPlugin
{
public:
    // Options and record are read while the window is built, so they are set here, before a test
    // can call ShowEditor. Tests that change an option do so between construction and ShowEditor
    // for the same reason.
    ToolbarGainPlugin()
    {
        GetEditorOptions().showToolbar = true;
        GetEditorRecord().pluginToolbarCollapsed = false;
    }
    void Setup_Locked() override
    {
        // Counted before the real set-up runs, so a test can tell that a click reached the set-up
        // without knowing what it changed.
        ++setups;
        ZeGainTestPlugin::Setup_Locked();
    }
    // The toolbar shows its "WAV+" button for an answer above 0; both 0 and the default of -1
    // leave it out.
    int32_t QueryBatchAnalysis() override { return batchAnalysis; }
    // Counts the call and does nothing else, so a click on "Set" leaves the gain as it is.
    void OnAutoGainSet() override { ++autoGainSets; }
    int32_t GetModulatorCount() const override { return modulators; }
    /// Puts the plug-in below parent, as a hosted plug-in stands below its host.
    void SetParentPlugin(ZeAudioPlugin* parent) noexcept { m_parent = parent; }
    int32_t batchAnalysis = -1;
    int32_t autoGainSets = 0;
    int32_t setups = 0;
    int32_t modulators = 0;
};

/// The toolbar's content panel (the collapsible panel's container).
ZeControl* ToolbarPanel(ZeAudioPlugin& plugin)
{
    // A missing link anywhere ends in null: no container makes Find return null, the cast keeps it
    // null, and the caller's assertion reports it.
    auto* toolbar =
        dynamic_cast<ZeCollapsiblePanel*>(Find(ZeAudioPluginEditor::Of(plugin).GetToolbarContainer(), "Toolbar"));
    return toolbar != nullptr ? toolbar->container : nullptr;
}
} // namespace

// [SECTION] toolbar ----------------------------------------------------------------------------------------

TEST(ZeAudioPluginEditorLayoutTest, TheFullToolbarTakesTheRightEdgeWithItsRowsAndSlots)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    raw->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(raw)->GetPluginWindow();
    ZeControl* container = ZeAudioPluginEditor::Of(raw)->GetToolbarContainer();
    ASSERT_NE(container, nullptr);
    // First among the window's layouts, so that it takes the right edge before the rest.
    ASSERT_GE(window->layouts.Count(), 1);
    // The container is alone in that layout. A second control there would share the edge with the
    // toolbar.
    ASSERT_EQ(window->layouts[0]->controls.Count(), 1);
    EXPECT_EQ(window->layouts[0]->controls[0], container);
    EXPECT_EQ(container->layouts.Count(), 2) << "the resizer's bottom layout and the recorded left layout";
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetToolbarLeftLayout(), container->layouts[1]);
    EXPECT_NE(Find(container, "Resizer"), nullptr);

    ZeControl* panel = ToolbarPanel(*raw);
    ASSERT_NE(panel, nullptr);
    // One button a row; the A-H selector fills the rest, the lower panel takes the later rows.
    EXPECT_EQ(Rows(panel), (std::vector<std::string>{"Oversampling", "ChannelMode", "AGC", "Limiter", "<>"}));
    ZeSelector* slots = ZeAudioPluginEditor::Of(raw)->GetAHSelector();
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->id.ToUTF8(), "AH");
    // Eight slots in two columns make four rows; index 7 is the last letter.
    EXPECT_EQ(slots->GetItemCount(), 8);
    EXPECT_EQ(slots->GetItemContent(7).GetText().ToUTF8(), "H");
    EXPECT_EQ(slots->columns, 2);
    EXPECT_NE(slots->options & ZeSelector::kGridMode, 0);
    EXPECT_EQ(slots->fontIndex, 1);
    ASSERT_GE(panel->layouts.Count(), 5);
    // The fifth row holds a single control without an id, the "<>" of the list above. The count is
    // asserted first because this line indexes into it.
    ZeControl* lower = panel->layouts[4]->controls[0];
    // A top-level plug-in takes MIDI unless its class says otherwise, so the MIDI button has its row.
    EXPECT_EQ(Rows(lower), (std::vector<std::string>{"AB", "CopyPaste", "UndoRedo", "MIDI", "WAV"}));
    // Copy, paste and morph sit side by side in one layout of their own small panel, hence one row
    // with three ids.
    EXPECT_EQ(Rows(Find(lower, "CopyPaste")), (std::vector<std::string>{"Morph Copy Paste"}));
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetToolbarOversamplingButton()->GetContentHandle()->GetText().ToUTF8(),
              "1x");

    // The caption keeps none of the compact form's buttons.
    EXPECT_EQ(CaptionById(window, "Copy"), nullptr);
    EXPECT_EQ(CaptionById(window, "MIDI"), nullptr);
    EXPECT_EQ(CaptionById(window, "ChannelMode"), nullptr);

    raw->DestroyPluginWindow();
    // The editor object outlives its window. After the window is destroyed its getters have to
    // answer null, or later refreshes would reach controls that no longer exist.
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetToolbarContainer(), nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetToolbarLeftLayout(), nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetAHSelector(), nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetToolbarOversamplingButton(), nullptr);
}

TEST(ZeAudioPluginEditorLayoutTest, TheSlotSelectorFollowsEverySlotChange)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    raw->ShowEditor();
    ZeSelector* slots = ZeAudioPluginEditor::Of(raw)->GetAHSelector();
    ASSERT_NE(slots, nullptr);
    struct Step
    {
        const char* name;
        std::function<void()> change;
        int32_t expected;
    };
    // The steps build on each other, so their order counts. Program 10 selects slot 2, A/B then
    // returns to the slot used before it (0) and forth again to 2, and the last step starts from
    // there.
    const Step steps[] = {
        {"a program change", [raw] { raw->ProcessProgramChange(10, 0); }, 2},
        {"A/B back", [raw] { raw->OnAHPresetAB(); }, 0},
        {"A/B forth", [raw] { raw->OnAHPresetAB(); }, 2},
        {"the selector itself", [slots] { slots->SetSelection(5, true); }, 5},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        // Changes may still be waiting as events, so the queue is emptied before the selector is
        // compared with the plug-in.
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(raw->GetAHCurrent(), step.expected);
        EXPECT_EQ(slots->GetSelection(), step.expected);
    }
    raw->DestroyPluginWindow();
}

TEST(ZeAudioPluginEditorLayoutTest, PresetStepsAfterTheEditorClosedLeaveItsWindowAlone)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    raw->SetName(ZeString("GainTest"));
    raw->SetTakesMIDI(true);
    raw->ShowEditor();
    ZePresetManager& manager = raw->GetPluginPresetManager();
    // Both are checked while the window is open, so that the null window further down is known to
    // come from closing the editor.
    ASSERT_TRUE(manager.IsAttached());
    ASSERT_NE(manager.GetWindow(), nullptr);
    raw->DestroyPluginWindow();
    // The manager stays attached to the plug-in after the window is gone, so the preset step still
    // reaches it. It must cope without the window that it knew before.
    ZePluginEventArgs step{raw, 1};
    raw->OnPresetStep.ExecuteImmediately(step);
    EXPECT_EQ(manager.GetWindow(), nullptr) << "the manager no longer refers to the destroyed window";
    EXPECT_TRUE(manager.IsAttached());
}

TEST(ZeAudioPluginEditorLayoutTest, RowsPerFeatureSet)
{
    EditorScope scope;
    struct Case
    {
        const char* name;
        bool twoPerRow;
        bool channelMode;
        bool ahPresets;
        bool diff;
        // Just 0 has an effect: it takes the audio input away. With 1 the plug-in keeps the buses
        // it has.
        int32_t inputs;
        int32_t batchAnalysis;
        bool impulseResponse;
        std::vector<std::string> panelRows;
        // Compared in the case with A-H slots alone; elsewhere there is no lower panel and the
        // list stays empty.
        std::vector<std::string> lowerRows;
    };
    // Two buttons a row fill up in order: without the channel mode, AGC moves up beside the
    // oversampling and the limiter is left alone. The tools do not fill such a gap but start a new
    // row, so "Diff" stands alone above "MIDI WAV".
    const Case cases[] = {
        {"one button a row",
         false,
         true,
         false,
         false,
         1,
         -1,
         false,
         {"Oversampling", "ChannelMode", "AGC", "Limiter", "MIDI", "WAV"},
         {}},
        {"two buttons a row: oversampling and channel mode share the first",
         true,
         true,
         false,
         true,
         1,
         -1,
         false,
         {"Oversampling ChannelMode", "AGC Limiter", "Diff", "MIDI WAV"},
         {}},
        {"WAV+ when the batch analysis answers more than 0, then IR",
         false,
         false,
         false,
         false,
         1,
         1,
         true,
         {"Oversampling", "AGC", "Limiter", "MIDI", "WAV", "WAV+", "IR"},
         {}},
        {"batch analysis 0 hides WAV+",
         false,
         false,
         false,
         false,
         1,
         0,
         false,
         {"Oversampling", "AGC", "Limiter", "MIDI", "WAV"},
         {}},
        {"no audio input: no file tools",
         false,
         false,
         false,
         false,
         0,
         1,
         true,
         {"Oversampling", "AGC", "Limiter", "MIDI"},
         {}},
        {"the tool rows go to the lower panel of the slots",
         true,
         false,
         true,
         false,
         1,
         -1,
         false,
         {"Oversampling AGC", "Limiter", "<>"},
         {"AB", "CopyPaste", "UndoRedo", "MIDI WAV"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new plug-in per case, since the rows are settled by the options that hold when the
        // window is built.
        auto* raw = new ToolbarGainPlugin();
        ZeTestHost host(raw);
        raw->GetEditorOptions().twoButtonsPerRow = c.twoPerRow;
        raw->GetEditorOptions().showChannelModeButton = c.channelMode;
        raw->GetEditorOptions().showAHPresets = c.ahPresets;
        raw->GetEditorOptions().showDiffButton = c.diff;
        raw->GetEditorOptions().showImpulseResponse = c.impulseResponse;
        raw->SetTakesMIDI(true);
        raw->batchAnalysis = c.batchAnalysis;
        if (c.inputs == 0)
            raw->SetBusCounts(0, 1);
        raw->ShowEditor();
        ZeControl* panel = ToolbarPanel(*raw);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Rows(panel), c.panelRows);
        if (c.ahPresets)
        {
            // With two buttons a row the selector doubles its columns as well: eight slots take
            // two rows of four instead of four rows of two.
            EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetAHSelector()->columns, c.twoPerRow ? 4 : 2);
            // The lower panel is the one control in the last layout, whatever number of rows
            // stands above it.
            EXPECT_EQ(Rows(panel->layouts[panel->layouts.Count() - 1]->controls[0]), c.lowerRows);
        }
        else
        {
            EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetAHSelector(), nullptr);
        }
        raw->DestroyPluginWindow();
    }
}

TEST(ZeAudioPluginEditorLayoutTest, SetSitsInsideTheAGCButtonOrInARowOfItsOwnWithoutAudioInput)
{
    EditorScope scope;
    for (const bool agc : {true, false})
    {
        SCOPED_TRACE(agc ? "with AGC" : "without AGC, no audio input");
        auto* raw = new ToolbarGainPlugin();
        ZeTestHost host(raw);
        // The "Set" button depends on the plug-in having an output gain; the end of the test
        // covers a plug-in without one.
        raw->SetOutputGainParameter(&raw->gain);
        // The AGC button and the audio input are switched off together, so the second pass covers
        // the row form for a plug-in that has neither.
        raw->GetEditorOptions().showAutoGainButton = agc;
        if (!agc)
            raw->SetBusCounts(0, 1);
        raw->ShowEditor();
        ZeControl* panel = ToolbarPanel(*raw);
        ZeControl* set = Find(panel, "Set");
        ASSERT_NE(set, nullptr);
        if (agc)
        {
            // Inside the AGC button "Set" is a child of that button and not a row of the panel,
            // which is why the lookup goes by id through the whole tree.
            EXPECT_EQ(set->parent, Find(panel, "AGC"));
            EXPECT_EQ(set->fontIndex, 3);
            EXPECT_EQ(set->layoutPlacement, 0);
        }
        else
        {
            EXPECT_EQ(set->parent, panel);
            EXPECT_EQ(set->minimalClientSize.height, 12) << "a small row button";
            EXPECT_EQ(set->fontIndex, 3);
        }
        Click(set);
        EXPECT_EQ(raw->autoGainSets, 1);
        raw->DestroyPluginWindow();
    }
    // Without an output-gain parameter there is no Set button.
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    raw->ShowEditor();
    EXPECT_EQ(Find(ToolbarPanel(*raw), "Set"), nullptr);
    // A host parameter flagged as the output gain is one (as the hosting plug-ins' "Gain").
    auto* flagged = new ToolbarGainPlugin();
    ZeTestHost flaggedHost(flagged);
    // The second way to name the output gain: a flag on the parameter, in place of
    // SetOutputGainParameter. It has to be set before the editor is built.
    flagged->gain.SetFlag(ZeParameterFlag::OutputGain, true);
    flagged->ShowEditor();
    EXPECT_NE(Find(ToolbarPanel(*flagged), "Set"), nullptr);
    flagged->DestroyPluginWindow();
}

TEST(ZeAudioPluginEditorLayoutTest, TogglesFlipTheirFlagsAndRunTheSetUpAndTheSlotsSwitch)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    raw->GetEditorOptions().showDiffButton = true;
    raw->ShowEditor();
    ZeControl* panel = ToolbarPanel(*raw);
    for (const char* id : {"AGC", "Limiter", "Diff"})
    {
        SCOPED_TRACE(id);
        auto* button = dynamic_cast<ZeButton*>(Find(panel, id));
        ASSERT_NE(button, nullptr);
        EXPECT_NE(dynamic_cast<ZeToggleButton*>(button), nullptr);
        EXPECT_TRUE(button->switchable);
        EXPECT_FALSE(button->IsSwitched());
        // The count is compared with "greater than", because one click may run the set-up more
        // than once.
        const int32_t before = raw->setups;
        // Click raises the event but does not flip the button as a real press would, so the new
        // state is set by hand first.
        button->SetSwitched(true);
        Click(button);
        EXPECT_GT(raw->setups, before) << "a click runs the set-up";
        // Bound to the plug-in's flag: a rebuild shows the state again.
        ZeAudioPluginEditor::Of(raw)->ReCreatePluginWindow(false);
        // The rebuild makes the toolbar anew. The panel has to be fetched again here, or the next
        // pass would search the old one.
        panel = ToolbarPanel(*raw);
        EXPECT_TRUE(static_cast<ZeButton*>(Find(panel, id))->IsSwitched());
    }

    ZeSelector* slots = ZeAudioPluginEditor::Of(raw)->GetAHSelector();
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->GetSelection(), 0);
    // With false the selection changes without raising the event, which is then raised by hand
    // below. The slot test above passes true and leaves that to the selector.
    slots->SetSelection(2, false);
    ZeControlEventArgs args;
    slots->ChangeEvent.ExecuteImmediately(args);
    EXPECT_EQ(raw->GetAHCurrent(), 2);
    // A/B goes back to the slot before.
    Click(Find(panel, "AB"));
    // Slot 0 was current before the selector chose 2, so it is the one that A/B returns to.
    EXPECT_EQ(raw->GetAHCurrent(), 0);
    // A rebuilt toolbar shows the current slot.
    ZeAudioPluginEditor::Of(raw)->ReCreatePluginWindow(false);
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetAHSelector()->GetSelection(), raw->GetAHCurrent());
}

TEST(ZeAudioPluginEditorLayoutTest, ChannelModeAndOversamplingButtonsFollowTheirSettings)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    raw->GetEditorOptions().showChannelModeButton = true;
    raw->ShowEditor();
    ZeButton* mode = ZeAudioPluginEditor::Of(raw)->GetToolbarChannelModeButton();
    ZeButton* factor = ZeAudioPluginEditor::Of(raw)->GetToolbarOversamplingButton();
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(factor, nullptr);
    EXPECT_EQ(mode->GetContentHandle()->GetText().ToUTF8(), "L+R");
    // Setting the factor does not promise a new button text; the refresh below is what carries the
    // 4 into "4x".
    raw->SetOversamplingFactor(4);
    ZeAudioPluginEditor::Of(raw)->ActualiseOversamplingButton();
    EXPECT_EQ(factor->GetContentHandle()->GetText().ToUTF8(), "4x");
    // Both caption twins stay absent in the full form.
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetChannelModeButton(), nullptr);
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetOversamplingButton(), nullptr);
}

// In the compact form the channel-mode and oversampling caption buttons keep 32 pixels and the sleep
// indicator 56, whatever their short texts ("L+R", "1x", "Active") would need.
TEST(ZeAudioPluginEditorLayoutTest, CompactCaptionButtonsKeepTheirLeastWidths)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    // Switching the toolbar off gives the compact form, in which these buttons live in the
    // caption.
    raw->GetEditorOptions().showToolbar = false;
    raw->GetEditorOptions().showChannelModeButton = true;
    raw->GetEditorOptions().sleepSupported = true;
    raw->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(raw)->GetPluginWindow();
    ASSERT_NE(window, nullptr);
    ZeCaptionButton* sleep = ZeAudioPluginEditor::Of(raw)->GetSleepIndicator();
    ASSERT_NE(sleep, nullptr);
    // The indicator has to be visible to take part in the layout and get its panel button, whose
    // width is measured below.
    sleep->SetVisible(true);
    // No builder step makes the oversampling twin; a plug-in class may add it to its window.
    ZeAudioPluginEditor::Of(raw)->CreateOversamplingButton(window);
    // One caption button was added after the window had been laid out, so the layout runs again
    // before the widths are read.
    window->LayoutWindow();
    struct Case
    {
        const char* name;
        ZeCaptionButton* button;
        int32_t least;
    };
    const Case cases[] = {{"channel mode", ZeAudioPluginEditor::Of(raw)->GetChannelModeButton(), 32},
                          {"oversampling", ZeAudioPluginEditor::Of(raw)->GetOversamplingButton(), 32},
                          {"sleep indicator", sleep, 56}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        // Two things are checked: the least width that was asked for, and the width that the
        // layout gave the button on screen, which may be larger but not smaller.
        EXPECT_EQ(c.button->minimalWidth, c.least);
        ASSERT_NE(c.button->panelButton, nullptr);
        EXPECT_GE(c.button->panelButton->size.width, c.least);
    }
    window->Invalidate();
    scope.system->Frame(window);
    ASSERT_NE(scope.system->GetBackBuffer(window), nullptr);
    // The picture is written for a person to look at. The test itself relies on the widths above.
    scope.system->GetBackBuffer(window)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("plugin-editor-compact-caption.png")));
}

TEST(ZeAudioPluginEditorLayoutTest, TheCollapsedStateIsThePluginsAndTheGlobalSwitchForcesTheToolbar)
{
    EditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    // The switch is global. It is on just while the editor is built and goes back to false at
    // once, so a failing assertion below cannot leave it on for other tests.
    ZeGetGlobalSettings().toolbarAlways = true;
    plugin.GetEditorRecord().pluginToolbarCollapsed = true;
    plugin.ShowEditor();
    ZeGetGlobalSettings().toolbarAlways = false;
    ASSERT_NE(ZeAudioPluginEditor::Of(plugin).GetToolbarContainer(), nullptr)
        << "\"ToolbarAlways\" switches the toolbar on";
    auto* toolbar =
        dynamic_cast<ZeCollapsiblePanel*>(Find(ZeAudioPluginEditor::Of(plugin).GetToolbarContainer(), "Toolbar"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->IsPanelCollapsed());
    // The state belongs to the plug-in's editor record and not to the panel, so a change made
    // there shows after the next rebuild.
    plugin.GetEditorRecord().pluginToolbarCollapsed = false;
    ZeAudioPluginEditor::Of(plugin).ReCreatePluginWindow(false);
    toolbar = dynamic_cast<ZeCollapsiblePanel*>(Find(ZeAudioPluginEditor::Of(plugin).GetToolbarContainer(), "Toolbar"));
    EXPECT_FALSE(toolbar->IsPanelCollapsed());
}

// [SECTION] side panels ------------------------------------------------------------------------------------

TEST(ZeAudioPluginEditorLayoutTest, SidePanelsPlainCollapsibleAndInTheSplitter)
{
    EditorScope scope;
    struct Case
    {
        const char* name;
        bool fixed;
        bool splitter;
        bool collapsible;
        int32_t modulators;
        // Compared for the collapsible cases alone. Modulators add utilities to the panel, and its
        // title then names them too.
        const char* title;
    };
    const Case cases[] = {
        {"plain, the left panel keeps its width", false, false, false, 0, ""},
        {"plain, the right panel keeps its width", true, false, false, 0, ""},
        {"collapsible", false, false, true, 0, "Meters"},
        {"splitter", true, true, false, 0, ""},
        {"collapsible in the splitter", true, true, true, 1, "Meters & Utilities"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* raw = new ToolbarGainPlugin();
        ZeTestHost host(raw);
        raw->GetEditorOptions().showToolbar = false;
        raw->GetEditorOptions().hasRightPanel = true;
        raw->GetEditorOptions().rightPanelFixed = c.fixed;
        raw->GetEditorOptions().rightPanelSplitter = c.splitter;
        raw->GetEditorOptions().rightPanelCollapsible = c.collapsible;
        raw->modulators = c.modulators;
        raw->ShowEditor();
        ZeControl* window = ZeAudioPluginEditor::Of(raw)->GetPluginWindow();
        ZeControl* left = ZeAudioPluginEditor::Of(raw)->GetLeftPanel();
        ZeControl* right = ZeAudioPluginEditor::Of(raw)->GetRightPanel();
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(left->id.ToUTF8(), "LeftPanel");
        // The parameter editor is in the left panel; the empty user-controls panel is hidden.
        EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetParameterEditor()->parent, left);
        ZeControl* user = Find(window, "UserControls");
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->parent, right);
        EXPECT_FALSE(user->flags.visible);
        // outer is the control that carries the id and takes part in the layout, right is the
        // panel that receives the content. They differ in the collapsible form, where right is the
        // container inside outer.
        ZeControl* outer = Find(window, "RightPanel");
        ASSERT_NE(outer, nullptr);
        if (c.collapsible)
        {
            auto* panel = dynamic_cast<ZeCollapsiblePanel*>(outer);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->container, right) << "the content area is the right panel";
            EXPECT_EQ(panel->title.ToUTF8(), c.title);
        }
        auto* splitter = dynamic_cast<ZeSplitter*>(Find(window, "LeftRightSplitter"));
        if (c.splitter)
        {
            // The cells hold the two panels as they are placed, so for a collapsible panel the
            // second cell has the outer control and not its content.
            ASSERT_NE(splitter, nullptr);
            EXPECT_EQ(splitter->GetColumnCount(), 2);
            EXPECT_EQ(splitter->GetCell(0, 0).control, left);
            EXPECT_EQ(splitter->GetCell(1, 0).control, outer);
            EXPECT_EQ(outer->layoutRatio.x, 1);
            // The column sizes are the plug-in's stored values, laid out from the ratios.
            EXPECT_EQ(splitter->columns[0].size.value, &raw->GetEditorRecord().splitterSize1);
            // Addresses are compared and not numbers: the column has to be bound to the field in
            // the plug-in's record, so that a size changed by dragging is stored there without a
            // further step.
            EXPECT_EQ(splitter->columns[1].size.value, &raw->GetEditorRecord().splitterSize2);
            EXPECT_EQ(splitter->columns[0].userSize.value, ZeAudioPluginEditor::Of(*raw).GetOtherScreenSplitterSize(0));
            // Both sizes have been filled in by the layout; a 0 would mean that the stored value
            // was never given a width.
            EXPECT_GT(raw->GetEditorRecord().splitterSize1, 0.0);
            EXPECT_GT(raw->GetEditorRecord().splitterSize2, 0.0);
        }
        else
        {
            EXPECT_EQ(splitter, nullptr);
            // A ratio of 100 takes the spare width and 0 keeps the panel's own. The fixed panel
            // gets 0 and its neighbour 100, so the two lines mirror each other.
            EXPECT_EQ(left->layoutRatio.x, c.fixed ? 100 : 0);
            EXPECT_EQ(outer->layoutRatio.x, c.fixed ? 0 : 100);
        }
        // Modulators give the utilities container with its "Map" button.
        ZeControl* utilities = ZeAudioPluginEditor::Of(raw)->GetUtilitiesContainer();
        if (c.modulators > 0)
        {
            ASSERT_NE(utilities, nullptr);
            EXPECT_EQ(utilities->id.ToUTF8(), "MultiLFOContainer");
            // "Map" sits in the container's caption and the other two are child controls, hence
            // the two kinds of lookup.
            EXPECT_NE(CaptionById(utilities, "Map"), nullptr);
            EXPECT_NE(Find(utilities, "LFOs"), nullptr);
            EXPECT_NE(Find(utilities, "ML"), nullptr) << "a plug-in with audio input gets machine learning";
            // Its click opens the parameter matcher through the kit of the program's developer tools.
            struct MatcherKit : ZeModulationEditorKit
            {
                void OpenParameterMatcher(ZeAudioPlugin& plugin) const override { opened = &plugin; }
                // Mutable because the overridden method is const and still has to note which
                // plug-in it was called for.
                mutable ZeAudioPlugin* opened = nullptr;
            };
            const MatcherKit matcher;
            {
                // The kit is installed for this block alone. The queue runs inside it as well, so
                // an opening that the click posts as an event still finds this kit.
                const ZeEditorKitScope kitScope(matcher);
                Click(Find(utilities, "ML"));
                ZeGlobalEventQueue().Run();
            }
            EXPECT_EQ(matcher.opened, raw);
        }
        else
        {
            EXPECT_EQ(utilities, nullptr);
        }
        raw->DestroyPluginWindow();
        // The editor object is still there after its window, and its panel getters must not keep
        // the old addresses.
        EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetLeftPanel(), nullptr);
        EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetRightPanel(), nullptr);
    }
}

// The parameter editor keeps its own width (it does not take the width the caption bar or the panel
// beside it leaves) unless a fixed right panel makes the left panel the one that stretches, or a host
// plug-in places it.
TEST(ZeAudioPluginEditorLayoutTest, TheParameterEditorKeepsItsWidthUnlessTheRightPanelIsFixedOrAHostPlacesIt)
{
    EditorScope scope;
    struct Case
    {
        const char* name;
        bool rightPanel;
        bool fixed;
        bool hosted;
        // The expected horizontal ratio of the parameter editor: 0 keeps its least width, 100
        // fills the cell.
        int32_t ratio;
    };
    const Case cases[] = {
        {"no right panel", false, false, false, 0},
        {"the left panel keeps its width", true, false, false, 0},
        {"the right panel keeps its width", true, true, false, 100},
        {"below a host plug-in", false, false, true, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Serves as a parent to point at and is never shown. Declared before the test host, it is
        // destroyed after it, so the parent pointer does not outlive its target.
        ZeGainTestPlugin host;
        auto* raw = new ToolbarGainPlugin();
        ZeTestHost testHost(raw);
        raw->GetEditorOptions().showToolbar = false;
        raw->GetEditorOptions().hasRightPanel = c.rightPanel;
        raw->GetEditorOptions().rightPanelFixed = c.fixed;
        if (c.hosted)
            raw->SetParentPlugin(&host);
        raw->ShowEditor();
        ZeControl* editor = ZeAudioPluginEditor::Of(raw)->GetParameterEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->layoutRatio.x, c.ratio);
        // Kept at its least width, at the left of its cell; otherwise it fills the cell.
        const ZeControl* cell = editor->parent;
        // The cell is the area that the parent lays its controls out in, so the comparison does
        // not depend on the parent's caption or border.
        const int32_t cellWidth = cell->layoutRect.GetWidth();
        EXPECT_EQ(editor->position.x, cell->layoutRect.x1);
        if (c.ratio == 0)
        {
            // Exactly the least width is expected and not merely a smaller one than the cell's, so
            // spare width given to the editor by mistake would show.
            EXPECT_EQ(editor->GetShownSize().width, editor->minimalSize.width);
        }
        else
        {
            EXPECT_EQ(editor->GetShownSize().width, cellWidth);
        }
        // The link to the parent is taken back before the window and the plug-ins go, so no step
        // of the clean-up follows it.
        raw->SetParentPlugin(nullptr);
        raw->DestroyPluginWindow();
    }
}

TEST(ZeAudioPluginEditorLayoutTest, UserControlsLeftAndMetersInTheRightPanel)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    // Without a kind of meter there would be nothing to build; the check of the control's children
    // further down depends on this line.
    raw->SetMeterKinds(ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterOutput);
    raw->GetEditorOptions().hasRightPanel = true;
    raw->GetEditorOptions().userControlsLeft = true;
    raw->GetEditorOptions().metersInRightPanel = true;
    raw->ShowEditor();
    ZeControl* user = Find(ZeAudioPluginEditor::Of(raw)->GetPluginWindow(), "UserControls");
    ASSERT_NE(user, nullptr);
    // With the option the user controls hang in the left panel. The test of the side panels, which
    // leaves it off, finds them in the right one.
    EXPECT_EQ(user->parent, ZeAudioPluginEditor::Of(raw)->GetLeftPanel());
    ZeControl* meters = Find(ZeAudioPluginEditor::Of(raw)->GetRightPanel(), "Meters");
    ASSERT_NE(meters, nullptr);
    EXPECT_EQ(meters->controlType, 5);
    EXPECT_FALSE(meters->children.IsEmpty()) << "the meters are built in the control";
    EXPECT_NE(ZePluginMeterSet::Of(*raw), nullptr);
    EXPECT_EQ(user->layoutBorder.x, 6);
}

TEST(ZeAudioPluginEditorLayoutTest, TheEditorsHelpIsThePluginsBuiltInText)
{
    EditorScope scope;
    for (const char* key : {"F_PluginSettings", ""})
    {
        SCOPED_TRACE(key);
        auto* raw = new ToolbarGainPlugin();
        ZeTestHost host(raw);
        raw->GetEditorOptions().helpKey = ZeString::FromLatin1(key);
        raw->ShowEditor();
        // The expected text comes from the same lookup by key, so the test pins the link from the
        // option to the window and not the wording of the help.
        const ZeString expected = ZeFrameworkGlobals::Get().GetText(raw->GetEditorOptions().helpKey);
        // Shows that the key really finds a text. Otherwise two empty texts would be equal below
        // and prove nothing.
        EXPECT_EQ(expected.IsEmpty(), *key == 0) << "a key of the built-in texts";
        EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetPluginWindow()->help, expected);
        raw->DestroyPluginWindow();
    }
}

TEST(ZeAudioPluginEditorLayoutTest, ParameterEditorOnlyHasTheStandardCaptionButtonsAlone)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    // Wins over the toolbar option, which this plug-in's constructor has switched on.
    raw->GetEditorOptions().parameterEditorOnly = true;
    raw->ShowEditor();
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetToolbarContainer(), nullptr);
    // The preset bar belongs to the standard buttons of a plug-in that takes MIDI, as every plug-in does by default.
    EXPECT_EQ(CaptionIds(ZeAudioPluginEditor::Of(raw)->GetPluginWindow()),
              (std::vector<std::string>{"Presets", "Previous", "Next", "Random", "Create", "Bypass", "MissingFiles"}));
    // The editor hangs directly in the window here, with no left panel between them.
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetParameterEditor()->parent,
              ZeAudioPluginEditor::Of(raw)->GetPluginWindow());
}

// [SECTION] preset bar, Contact and Menu -------------------------------------------------------------------

TEST(ZeAudioPluginEditorLayoutTest, AMIDIPluginOwnsAPresetManagerBehindItsPresetBar)
{
    EditorScope scope;
    struct Case
    {
        const char* name;
        bool noSave;
        bool randomIcon;
        // The ids at the start of the caption; the buttons after the preset bar are not part of
        // the list.
        std::vector<std::string> bar;
    };
    const Case cases[] = {
        {"full bar", false, false, {"Presets", "Previous", "Next", "Random", "Create"}},
        {"no save", true, false, {"Presets", "Previous", "Next", "Random"}},
        {"random icon: the editor's random only", false, true, {"Presets", "Previous", "Next", "Create"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* raw = new ToolbarGainPlugin();
        ZeTestHost host(raw);
        raw->SetName(ZeString("GainTest"));
        raw->SetTakesMIDI(true);
        raw->GetEditorOptions().noPresetSave = c.noSave;
        raw->GetEditorOptions().randomIcon = c.randomIcon;
        raw->ShowEditor();
        std::vector<std::string> ids = CaptionIds(ZeAudioPluginEditor::Of(raw)->GetPluginWindow());
        // Cuts the caption down to the length of the bar, since other buttons follow it. A caption
        // with too few buttons is padded with empty texts instead, and the comparison fails.
        ids.resize(c.bar.size());
        EXPECT_EQ(ids, c.bar);
        ZePresetManager& manager = raw->GetPluginPresetManager();
        EXPECT_TRUE(manager.IsAttached());
        // The manager has to know the very button in this window's caption, so the two pointers
        // are compared and not just the ids.
        EXPECT_EQ(manager.GetPresetsButton(), CaptionById(ZeAudioPluginEditor::Of(raw)->GetPluginWindow(), "Presets"));
        raw->DestroyPluginWindow();
    }
}

TEST(ZeAudioPluginEditorLayoutTest, ContactAndMenuButtonsRunTheirMenus)
{
    EditorScope scope;
    std::vector<int32_t> actions;
    // The hook is static and the lambda refers to the local vector, so it has to be cleared before
    // the test returns; otherwise a later test could write into a vector that is gone.
    ZeAudioPluginEditor::s_pluginMenuAction = [&actions](ZeAudioPlugin&, int32_t value) { actions.push_back(value); };
    {
        auto* raw = new ToolbarGainPlugin();
        ZeTestHost host(raw);
        raw->GetEditorOptions().menuButton = true;
        raw->ShowEditor();
        ZeControl* window = ZeAudioPluginEditor::Of(raw)->GetPluginWindow();
        EXPECT_EQ(CaptionIds(window),
                  (std::vector<std::string>{"Presets", "Previous", "Next", "Random", "Create", "Bypass", "MissingFiles",
                                            "Panic", "Settings", "Contact", "Menu"}));
        EXPECT_EQ(CaptionById(window, "Contact")->content.Get()->pictureIndex, 95);
        Click(CaptionById(window, "Contact"));
        // The menu is a window of its own and not a child of this one. It is found through the
        // slot that its owner keeps, and null means that none has popped up.
        auto* contact = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(window));
        ASSERT_NE(contact, nullptr) << "the Contact menu pops up";
        EXPECT_EQ(contact->GetMenuItem(0)->GetValue(), 0) << "its first entry checks for updates";
        ZeCaptionButton* menuButton = CaptionById(window, "Menu");
        EXPECT_EQ(menuButton->content.GetText().ToUTF8(), "Menu");
        Click(menuButton);
        // The same slot is asked again after the second click and now gives the menu that belongs
        // to that button.
        auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(window));
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetCount(), 1);
        EXPECT_EQ(menu->GetMenuItem(0)->GetValue(), 910);
        ZeControlEventArgs args;
        args.code = 910;
        // The choice is raised by hand with the entry's value as its code. The handler passes it
        // on to the static hook, so 910 arrives in the list.
        menu->ChosenEvent.ExecuteImmediately(args);
        EXPECT_EQ(actions, (std::vector<int32_t>{910}));
    }
    {
        // A hosted plug-in has neither Contact nor Menu unless its class asks for the menu.
        ZeGetGlobalSettings().secretFeatures = true;
        // The flag is set in a constructor of a derived class, so it already holds when the editor
        // is built and looks at it.
        struct Hosted : ToolbarGainPlugin
        {
            Hosted()
            {
                m_isSubPlugin = true;
                GetEditorOptions().showToolbar = false;
            }
        };
        for (const bool subMenu : {false, true})
        {
            auto* raw = new Hosted();
            ZeTestHost host(raw);
            raw->GetEditorOptions().subPluginMenu = subMenu;
            raw->ShowEditor();
            ZeControl* window = ZeAudioPluginEditor::Of(raw)->GetPluginWindow();
            EXPECT_EQ(CaptionById(window, "Contact"), nullptr);
            // Comparing two truth values covers both passes: the button has to be there with the
            // option and missing without it.
            EXPECT_EQ(CaptionById(window, "Menu") != nullptr, subMenu);
        }
        // Global settings outlast the test, so the switch is put back for the others.
        ZeGetGlobalSettings().secretFeatures = false;
    }
    ZeAudioPluginEditor::s_pluginMenuAction = nullptr;
}

// [SECTION] parameter editor: split layouts, group presets, collapse rings ---------------------------------

namespace
{
/// Three values, then two collapsible groups joined in one row (the first with presets and two
/// values), a third group that ends the row, and a tab whose group follows it.
class GroupsPlugin : public ZeAudioPlugin
{
public:
    // The order of the Setup calls is the order of the parameters, and a group takes the values
    // that follow it: "First Group" owns A and B, "Second Group" C, and "Paged Group" D. "Free"
    // comes before any group.
    GroupsPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        free.SetupRange(this, ZeString("Free"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        first.Setup(this, ZeString("First Group"), ZeString(), ZeString(), false);
        // The bit is added to the options that Setup has given. The cast is needed because the
        // operator widens both bytes to int.
        first.SetGroupOptions(static_cast<uint8_t>(first.GetGroupOptions() | ZeGroupParameter::kCollapsible));
        a.SetupRange(this, ZeString("A"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        b.SetupRange(this, ZeString("B"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        // The last argument is true for a group that joins the row of the group before it; the
        // other two groups pass false.
        second.Setup(this, ZeString("Second Group"), ZeString(), ZeString(), true);
        second.SetGroupOptions(static_cast<uint8_t>(second.GetGroupOptions() | ZeGroupParameter::kCollapsible));
        second.SetFlag(ZeParameterFlag::EndsGroup, true);
        c.SetupRange(this, ZeString("C"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        tab.Setup(this, ZeString("Page"), ZeString(), ZeString(), 0);
        // Asks for the two random buttons in the tab's header. They act on the group that follows
        // the tab, which is why "Paged Group" is set up directly after it.
        tab.TabFlags = static_cast<uint8_t>(tab.TabFlags | ZeTabParameter::kRandomButtons);
        tab.SetFlag(ZeParameterFlag::EndsGroup, true);
        paged.Setup(this, ZeString("Paged Group"), ZeString(), ZeString(), false);
        d.SetupRange(this, ZeString("D"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        // Two of the three groups get a preset manager. "Second Group" stays without one, so that
        // a test can check that its caption has no preset bar.
        ZePresetManagerPluginGroupBase::Create(first, ZeString("FirstGroupTest"), 0);
        ZePresetManagerPluginGroupBase::Create(paged, ZeString("PagedGroupTest"), 0);
    }
    // The parameters are members of this class and are destroyed before the base destructor runs.
    // They are taken out of the plug-in's list first, so that the base does not meet pointers to
    // dead objects.
    ~GroupsPlugin() override { ClearParameters(); }
    void ProcessBasicPlugin(float**, float**, int32_t) override {}

    ZeDoubleParameter free{ZeDoubleLaw::Percent};
    ZeGroupParameter first;
    ZeDoubleParameter a{ZeDoubleLaw::Percent};
    ZeDoubleParameter b{ZeDoubleLaw::Percent};
    ZeGroupParameter second;
    ZeDoubleParameter c{ZeDoubleLaw::Percent};
    ZeTabParameter tab;
    ZeGroupParameter paged;
    ZeDoubleParameter d{ZeDoubleLaw::Percent};
};
} // namespace

namespace
{
// The length is passed separately in the call that uses this list, so a new entry needs the 3
// there changed as well.
const char* const kModes[] = {"Soft", "Hard", "Wild"};

/// A parameter of every kind and layout hint the parameter editor knows: values before the first
/// group (the top container), a modulated one (the modulation column), a choice beside its label,
/// spans, column counts, a moved one and a spacer; groups at the top, to the left, nested, joined,
/// collapsible, with presets and an enable switch, hosting the advanced button in its caption; tabs
/// in new sets, fitted, as an overlay and with random buttons; an integer, and values that the
/// advanced window shows (one on the main editor as well).
class EveryLayoutPlugin : public ZeAudioPlugin
{
public:
    EveryLayoutPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        // Some parameters get this help and others an empty one, because the layout depends on it:
        // "Top Group" shows a Help button in its caption and "Joined Group" does not.
        const ZeString help("<name>Help</name> of a parameter.");
        free.SetupRange(this, ZeString("Free"), ZeString(), help, 0.0, 1.0, 0.5);
        free.SetModulatable(nullptr, true);
        mode.SetupChoice(this, ZeString("Mode"), ZeString("Mode"), help, kModes, 3, 1);
        // A span of 2 gives the choice two cells in its row. The label "Note" takes one cell, and
        // a test compares the two widths.
        mode.editorHints.columnCount = 2;
        mode.editorHints.columnSpan = 2;
        mode.editorHints.gridFlag = true;
        mode.editorHints.spacerAfter = true;
        note.Setup(this, ZeString("Note"), ZeString("Note"), ZeString(), ZeLabelParameter::kPlain, 0,
                   ZeColor::FromRGBA(0x80, 0x80, 0x80, 0));
        toggle.SetupSwitch(this, ZeString("Toggle"), ZeString(), ZeString(), true);
        toggle.editorHints.minWidth = 90;
        toggle.editorHints.layoutRatioX = 50;
        toggle.editorHints.colour = ZeColor::FromRGBA(0x20, 0x90, 0x40, 0xFF);
        toggle.editorHints.helpToParent = false;
        toggle.editorHints.moveBy = -1;
        top.Setup(this, ZeString("Top Group"), ZeString(), help, false);
        top.SetGroupOptions(static_cast<uint8_t>(top.GetGroupOptions() | 0x01 | ZeGroupParameter::kCollapsible));
        top.SetLayoutFlags(static_cast<uint8_t>(top.GetLayoutFlags() | ZeGroupParameter::kEnableButton));
        top.editorHints.colour = ZeColor::FromRGBA(0x90, 0x30, 0x30, 0x80);
        top.editorHints.minWidth = 200;
        a.SetupRange(this, ZeString("A"), ZeString(), ZeString(), 0.0, 1.0, 0.25);
        a.editorHints.columnSpan = 3;
        left.Setup(this, ZeString("Left Group"), ZeString(), ZeString(), false);
        left.SetLayoutFlags(static_cast<uint8_t>(left.GetLayoutFlags() | 0x02));
        left.SetColumnCount(3);
        b.SetupRange(this, ZeString("B"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        nested.Setup(this, ZeString("Nested Group"), ZeString(), help, false);
        nested.SetLayoutFlags(static_cast<uint8_t>(nested.GetLayoutFlags() | ZeGroupParameter::kNested));
        c.SetupRange(this, ZeString("C"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        c.editorHints.helpToParent = false;
        joined.Setup(this, ZeString("Joined Group"), ZeString(), ZeString(), true);
        joined.SetGroupOptions(static_cast<uint8_t>(joined.GetGroupOptions() | ZeGroupParameter::kCollapsible));
        d.SetupRange(this, ZeString("D"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        host.Setup(this, ZeString("Host Group"), ZeString(), ZeString(), false);
        // One bit is cleared and another set in a single step; the remaining bits keep what Setup
        // gave them.
        host.SetGroupOptions(static_cast<uint8_t>((host.GetGroupOptions() & ~0x10) | 0x20));
        host.SetLayoutFlags(static_cast<uint8_t>(host.GetLayoutFlags() | 0x01));
        e.SetupRange(this, ZeString("E"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        // Moves the value to the advanced window and so makes that window exist. The tests that
        // ask for GetAdvancedWindow depend on this parameter and the next.
        e.editorHints.showInAdvancedWindow = true;
        shared.SetupRange(this, ZeString("Shared"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        shared.editorHints.showInAdvancedWindow = true;
        // Without this hint the value would be shown in the advanced window alone, like "E" above.
        shared.editorHints.alsoOnMainEditor = true;
        firstPage.Setup(this, ZeString("First Page"), ZeString(), help, 0);
        // Opens a new tab set. The page set up after it has no such flag and therefore joins this
        // set as its second tab.
        firstPage.TabFlags = static_cast<uint8_t>(firstPage.TabFlags | ZeTabParameter::kNewSet |
                                                  ZeTabParameter::kFitAllButtons | ZeTabParameter::kPageHelpToParent);
        f.SetupRange(this, ZeString("F"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        f.editorHints.columnCount = 1;
        secondPage.Setup(this, ZeString("Second Page"), ZeString(), ZeString(), 0);
        // No new set here, so this page shares the header with "First Page" and stays hidden until
        // its tab is chosen.
        secondPage.TabFlags = static_cast<uint8_t>(secondPage.TabFlags | ZeTabParameter::kRandomButtons);
        secondPage.editorHints.columnCount = 2;
        paged.Setup(this, ZeString("Paged Group"), ZeString(), ZeString(), false);
        g.SetupRange(this, ZeString("G"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        overlayPage.Setup(this, ZeString("Overlay Page"), ZeString(), ZeString(), 0);
        // A second tab set begins here, so the integer that follows is on a page of its own and
        // not behind the first two tabs.
        overlayPage.TabFlags =
            static_cast<uint8_t>(overlayPage.TabFlags | ZeTabParameter::kNewSet | ZeTabParameter::kOverlay);
        steps.SetupRange_Int(this, ZeString("Steps"), ZeString("Steps"), help, 1, 16, 4);
        ZePresetManagerPluginGroupBase::Create(top, ZeString("TopGroupTest"), 0);
        ZePresetManagerPluginGroupBase::Create(paged, ZeString("PagedGroupTest"), 0);
    }
    // The list is cleared before the members go, as in GroupsPlugin.
    ~EveryLayoutPlugin() override { ClearParameters(); }
    void ProcessBasicPlugin(float**, float**, int32_t) override {}

    ZeDoubleParameter free{ZeDoubleLaw::Percent};
    ZeChoiceParameter mode;
    ZeLabelParameter note;
    ZeSwitchParameter toggle;
    ZeGroupParameter top;
    ZeDoubleParameter a{ZeDoubleLaw::Percent};
    ZeGroupParameter left;
    ZeDoubleParameter b{ZeDoubleLaw::Percent};
    ZeGroupParameter nested;
    ZeDoubleParameter c{ZeDoubleLaw::Percent};
    ZeGroupParameter joined;
    ZeDoubleParameter d{ZeDoubleLaw::Percent};
    ZeGroupParameter host;
    ZeDoubleParameter e{ZeDoubleLaw::Percent};
    ZeDoubleParameter shared{ZeDoubleLaw::Percent};
    ZeTabParameter firstPage;
    ZeDoubleParameter f{ZeDoubleLaw::Percent};
    ZeTabParameter secondPage;
    ZeGroupParameter paged;
    ZeDoubleParameter g{ZeDoubleLaw::Percent};
    ZeTabParameter overlayPage;
    ZeValueParameter_Int steps;
};
} // namespace

// The parameter editor's tree and picture for every kind and layout hint, in the plain, split and
// column layouts, with the advanced window's tree: pinned to a reference, so that a change of the
// layout shows as the controls it changes.
TEST(ZeAudioPluginEditorLayoutTest, EveryKindAndHintLaysOutAsItsReference)
{
    EditorScope scope;
    struct Case
    {
        const char* name;
        bool groupsFirst;
        uint8_t options;
    };
    const Case cases[] = {
        {"every kind", false, 0},
        {"every kind, split", false, ZeAudioPluginBase::kEditorSplit},
        {"every kind, columns", false, ZeAudioPluginBase::kEditorSplit | ZeAudioPluginBase::kEditorColumns},
        {"groups", true, 0},
    };
    // The cases are gathered into one text and compared once at the end, so a difference in one of
    // them does not keep the later ones from being described.
    std::string text;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both branches are cast to the common base, because a conditional expression needs one
        // type for two unrelated plug-in classes.
        ZeAudioPlugin* raw = c.groupsFirst ? static_cast<ZeAudioPlugin*>(new GroupsPlugin())
                                           : static_cast<ZeAudioPlugin*>(new EveryLayoutPlugin());
        ZeTestHost host(raw);
        // The case's bits are added to the plug-in's own options and have to be there before
        // ShowEditor, which builds the layout from them.
        raw->editorOptions = static_cast<uint8_t>(raw->editorOptions | c.options);
        raw->ShowEditor();
        ZePluginEditorPanel* editor = ZeAudioPluginEditor::Of(raw)->GetParameterEditor();
        ASSERT_NE(editor, nullptr);
        ZeControl* window = ZeAudioPluginEditor::Of(raw)->GetPluginWindow();
        // The back buffer holds a picture once a frame has been drawn, so the window is marked for
        // painting and a frame run before its pixels are described.
        window->Invalidate();
        scope.system->Frame(window);
        ASSERT_NE(scope.system->GetBackBuffer(window), nullptr);
        text += std::string("== ") + c.name + " pixels " +
                controlstest::DescribePixels(*scope.system->GetBackBuffer(window)) + '\n';
        text += controlstest::DescribeTree(*editor);
        // Null for a plug-in without advanced values, as GroupsPlugin is; such a case adds no
        // section to the text.
        if (ZePluginEditorPanel* advanced = editor->GetAdvancedWindow())
        {
            // Opened as the user opens it, so that it is laid out as it shows.
            editor->OnAdvancedButton();
            text += std::string("== ") + c.name + " advanced window\n" + controlstest::DescribeTree(*advanced);
        }
        raw->DestroyPluginWindow();
    }
    // The names of the cases and their order are part of the text, so renaming or moving a case
    // changes the reference as much as a change of the layout does.
    ZeTestExpectReferenceText(std::string(ZE_TEST_DATA_DIR) + "/plugin/editor-layouts.txt", text);
}

// A parameter's Visible and Enabled flags reach its control (and label) when the editor refreshes
// after a set-up; the pages of a tab set stay with their tabs.
TEST(ZeAudioPluginEditorLayoutTest, ParametersShowTheirVisibleAndEnabledFlagsOnTheirControls)
{
    EditorScope scope;
    auto* raw = new EveryLayoutPlugin();
    ZeTestHost host(raw);
    raw->ShowEditor();
    // The map from parameter to control is filled by the build, so the pointers are fetched after
    // ShowEditor and stay good until the window is rebuilt.
    ZeControl* mode = ZeParameterControls::GetMainControl(raw->mode);
    ZeControl* free = ZeParameterControls::GetMainControl(raw->free);
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(free, nullptr);
    ASSERT_NE(mode->twin, nullptr) << "the choice has its label";
    ZeControl* secondPage = ZeParameterControls::GetMainControl(raw->secondPage);
    ASSERT_NE(secondPage, nullptr);
    EXPECT_TRUE(mode->flags.visible);
    EXPECT_TRUE(free->flags.enabled);
    EXPECT_FALSE(secondPage->flags.visible) << "the first page is chosen";
    // The result tells whether the layout has to be done again. Directly after the build flags and
    // controls agree, so the answer is false.
    EXPECT_FALSE(raw->UpdateParameterControls()) << "nothing to change after the build";

    raw->mode.SetFlag(ZeParameterFlag::Visible, false);
    raw->free.SetFlag(ZeParameterFlag::Enabled, false);
    // Changing a flag touches just the parameter. The set-up announces it, and the queue then
    // carries the refresh to the controls, so both steps come before the checks.
    raw->Setup();
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(mode->flags.visible);
    EXPECT_FALSE(mode->twin->flags.visible);
    EXPECT_FALSE(free->flags.enabled);
    // The two flags are independent: a disabled control is greyed but keeps its place in the
    // layout.
    EXPECT_TRUE(free->flags.visible);
    // The page's own Visible flag was not changed and yet it stays hidden. The refresh must leave
    // pages to the tab set, or both pages would show at once.
    EXPECT_FALSE(secondPage->flags.visible);

    raw->mode.SetFlag(ZeParameterFlag::Visible, true);
    EXPECT_TRUE(raw->UpdateParameterControls()) << "a control shown again changes the layout";
    EXPECT_TRUE(mode->flags.visible);
    EXPECT_TRUE(mode->twin->flags.visible);
    // The second call finds nothing left to change, so the true above was for the one flag and the
    // update does not repeat itself.
    EXPECT_FALSE(raw->UpdateParameterControls());
}

// The tab set's pages may pop out into windows of their own and its changes reach its holder; a
// group panel without help shows no Help button in its caption; a label takes one cell of its span.
TEST(ZeAudioPluginEditorLayoutTest, TabSetsGroupPanelsAndLabelsAsTheEditorMakesThem)
{
    EditorScope scope;
    auto* raw = new EveryLayoutPlugin();
    ZeTestHost host(raw);
    raw->ShowEditor();
    ZeControl* editor = ZeAudioPluginEditor::Of(raw)->GetParameterEditor();
    ZeTabSet* tabSet = ZeParameterControls::GetTabSet(raw->firstPage);
    ASSERT_NE(tabSet, nullptr);
    EXPECT_NE(tabSet->options & ZeTabSet::kPopOut, 0);
    EXPECT_EQ(tabSet->options & ZeTabSet::kVertical, 0);
    // The cast is unchecked and relies on the editor placing its tab sets in a holder.
    auto* holder = static_cast<ZeTabSetHolder*>(tabSet->parent);
    EXPECT_FALSE(holder->pagePanel->flags.helpCountsForParent);
    EXPECT_TRUE(ZeParameterControls::GetMainControl(raw->firstPage)->flags.helpCountsForParent) << "the tab's own flag";
    int32_t changes = 0;
    // The counter is a local captured by reference; the handler is used while this test still
    // runs.
    holder->ChangeEvent.AddHandler(holder, [&changes](ZeControlEventArgs&) { ++changes; });
    tabSet->SetSelection(1, true);
    // The queue runs twice, so that an event which a handler posts during the first run gets its
    // turn as well.
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_GE(changes, 1) << "the holder hears of the tab set's change";

    ZeControl* withHelp = Find(editor, "GroupTopGroup");
    ZeControl* withoutHelp = Find(editor, "GroupJoinedGroup");
    ASSERT_NE(withHelp, nullptr);
    ASSERT_NE(withoutHelp, nullptr);
    EXPECT_NE(withHelp->captionButtonSet & 8, 0);
    // 23 is 16 + 4 + 2 + 1 and lacks the 8 that the line above finds in the group with help.
    EXPECT_EQ(withoutHelp->captionButtonSet, 23);

    ZeControl* note = ZeParameterControls::GetMainControl(raw->note);
    ZeControl* mode = ZeParameterControls::GetMainControl(raw->mode);
    ASSERT_NE(note, nullptr);
    ASSERT_NE(mode, nullptr);
    EXPECT_LT(note->size.width, mode->size.width) << "one cell, the rest of the row left empty";
}

TEST(ZeAudioPluginEditorLayoutTest, SplitLayoutsMakeTheStandardUserAndRightPanels)
{
    EditorScope scope;
    struct Case
    {
        const char* name;
        uint8_t options;
        const char* standardParent;
        // The right panel's expected horizontal ratio. The fixed option brings it down to 0 in the
        // column layout, while in the plain split it stays at 100.
        int32_t rightRatio;
    };
    const Case cases[] = {
        {"split, right panel as the overlay", ZeAudioPluginBase::kEditorSplit, "FillContainer", 100},
        {"split, right panel fixed", ZeAudioPluginBase::kEditorSplit | ZeAudioPluginBase::kEditorRightFixed,
         "FillContainer", 100},
        {"columns", ZeAudioPluginBase::kEditorSplit | ZeAudioPluginBase::kEditorColumns, "PluginBasicEditor_Left", 100},
        {"columns, right fixed",
         ZeAudioPluginBase::kEditorSplit | ZeAudioPluginBase::kEditorColumns | ZeAudioPluginBase::kEditorRightFixed,
         "PluginBasicEditor_Left", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* raw = new GroupsPlugin();
        ZeTestHost host(raw);
        // Adds the case's bits and leaves the plug-in's default options in place.
        raw->editorOptions = static_cast<uint8_t>(raw->editorOptions | c.options);
        raw->ShowEditor();
        ZePluginEditorPanel* editor = ZeAudioPluginEditor::Of(raw)->GetParameterEditor();
        ASSERT_NE(editor, nullptr);
        ZeControl* standard = editor->GetStandardPanel();
        EXPECT_EQ(standard->id.ToUTF8(), "PluginBasicEditor_Standard");
        EXPECT_EQ(standard->parent->id.ToUTF8(), c.standardParent);
        // The user panel has no controls and is hidden, so the standard panel is the one that
        // takes the spare height.
        EXPECT_EQ(standard->layoutRatio.y, 100) << "the empty user panel gives the standard one the height";
        EXPECT_EQ(editor->GetUserPanel()->id.ToUTF8(), "PluginBasicEditor_User");
        EXPECT_FALSE(editor->GetUserPanel()->flags.visible);
        ZeControl* right = Find(editor, "PluginBasicEditor_Right");
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(right->layoutRatio.x, c.rightRatio);
        // The groups are laid out in the standard panel.
        EXPECT_NE(Find(standard, "GroupFirstGroup"), nullptr);
        raw->DestroyPluginWindow();
    }
}

TEST(ZeAudioPluginEditorLayoutTest, JoinedCollapsibleGroupsCollapseTogetherAndKeepTheirState)
{
    EditorScope scope;
    auto* raw = new GroupsPlugin();
    ZeTestHost host(raw);
    raw->ShowEditor();
    ZeControl* editor = ZeAudioPluginEditor::Of(raw)->GetParameterEditor();
    // The id is the word "Group" and the group's name without its space: "First Group" becomes
    // "GroupFirstGroup".
    ZeControl* first = Find(editor, "GroupFirstGroup");
    ZeControl* second = Find(editor, "GroupSecondGroup");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // What the editor paints: the two joined groups side by side, the tab with its two buttons.
    ZeControl* window = ZeAudioPluginEditor::Of(raw)->GetPluginWindow();
    window->Invalidate();
    scope.system->Frame(window);
    ASSERT_NE(scope.system->GetBackBuffer(window), nullptr);
    scope.system->GetBackBuffer(window)->SavePNGFile(
        ZeString::FromUTF8(controlstest::OutputPath("plugin-editor-joined-groups.png")));
    // The joined group shares the first one's row; the group after the tab starts its own.
    EXPECT_EQ(second->ownerLayout, first->ownerLayout);
    EXPECT_NE(Find(editor, "GroupPagedGroup")->ownerLayout, first->ownerLayout);
    // The ring is closed: each of the two groups leads to the other, so a walk from either one
    // meets both and comes back to its start.
    EXPECT_EQ(first->collapseRingNext, second);
    EXPECT_EQ(second->collapseRingNext, first);
    // Set on the first panel alone. The second follows through the ring, and both states are then
    // read from the group parameters and not from the panels.
    first->SetCollapsed(ZeBoolBinding::Value(true));
    EXPECT_TRUE(raw->first.IsCollapsed()) << "the panel's state is the group's";
    EXPECT_TRUE(raw->second.IsCollapsed()) << "the ring collapses the joined group too";
    ZeAudioPluginEditor::Of(raw)->ReCreatePluginWindow(false);
    // The rebuild makes the controls anew, so the old pointers are not used and the group is
    // looked up again. It comes back collapsed because the state is kept in the parameter.
    EXPECT_TRUE(Find(ZeAudioPluginEditor::Of(raw)->GetParameterEditor(), "GroupSecondGroup")->IsCollapsed());
}

TEST(ZeAudioPluginEditorLayoutTest, GroupPresetButtonsAndTheGroupRandomizer)
{
    EditorScope scope;
    auto* raw = new GroupsPlugin();
    ZeTestHost host(raw);
    raw->ShowEditor();
    ZeControl* editor = ZeAudioPluginEditor::Of(raw)->GetParameterEditor();
    ZeControl* first = Find(editor, "GroupFirstGroup");
    ASSERT_NE(first, nullptr);
    // "Random" appears twice: the first is the group's randomizer, the last belongs to the preset
    // bar. The click below goes by position for that reason, as a search by id would be ambiguous.
    EXPECT_EQ(CaptionIds(first), (std::vector<std::string>{"Random", "Presets", "Previous", "Next", "Random"}));
    EXPECT_TRUE(CaptionIds(Find(editor, "GroupSecondGroup")).empty()) << "a group without presets has no bar";

    // The group's random button randomises the group's values only and switches the group on.
    EXPECT_FALSE(raw->first.IsOn());
    Click(first->captionButtons[0]);
    EXPECT_TRUE(raw->first.IsOn());
    // One changed value is enough, since a random draw may leave one of the two where it was.
    EXPECT_TRUE(raw->a.GetValue() != 0.5 || raw->b.GetValue() != 0.5);
    EXPECT_DOUBLE_EQ(raw->free.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(raw->c.GetValue(), 0.5) << "the second group ends the first";
    EXPECT_DOUBLE_EQ(raw->d.GetValue(), 0.5);

    // The tab whose group runs to the end gets the group's two buttons.
    ZeTabItem* item = ZeParameterControls::GetTabItem(raw->tab);
    ASSERT_NE(item, nullptr);
    // The size is asserted before the indexing below. The two buttons come from the tab's
    // random-button flag and act on the group behind the tab.
    ASSERT_EQ(item->buttons.size(), 2u);
    EXPECT_EQ(item->buttons[0]->id.ToUTF8(), "Randomizer");
    EXPECT_EQ(item->buttons[1]->id.ToUTF8(), "RandomPreset");
    // Each button finds its group under the tag "PPPT".
    for (ZeControl* button : item->buttons)
    {
        const int32_t slot = button->propertySlots.Find(ZeMakeTag("PPPT"));
        ASSERT_GE(slot, 0);
        // The slot holds the group's address as a plain integer, so the pointer is converted for
        // the comparison. Exact identity matters, because the click acts on the group found here.
        EXPECT_EQ(button->propertySlots.GetValue(slot).GetPlain(), reinterpret_cast<std::intptr_t>(&raw->paged));
    }
    // A caption button keeps its values in slots and a control in propertySlots, but the tag is
    // the same.
    const int32_t captionSlot = first->captionButtons[0]->slots.Find(ZeMakeTag("PPPT"));
    ASSERT_GE(captionSlot, 0);
    EXPECT_EQ(first->captionButtons[0]->slots.GetValue(captionSlot).GetPlain(),
              reinterpret_cast<std::intptr_t>(&raw->first));
    // The group was off and D stood at its default of 0.5, so both checks below can be put down to
    // this click.
    Click(item->buttons[0]);
    EXPECT_TRUE(raw->paged.IsOn());
    EXPECT_NE(raw->d.GetValue(), 0.5);

    // With Ctrl the presets button picks a random preset of the group, which switches it on.
    raw->paged.SetOn(false);
    // Makes the window system report Ctrl as held during the click, and the line after it lets go
    // again, so that later clicks are plain ones.
    scope.system->modifiers = kModifierControl;
    Click(item->buttons[1]);
    scope.system->modifiers = 0;
    EXPECT_TRUE(raw->paged.IsOn());
}

TEST(ZeAudioPluginEditorLayoutTest, SetupGUIRefreshesTheButtonsAndTheSleepIndicator)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    raw->GetEditorOptions().sleepSupported = true;
    raw->GetEditorOptions().showChannelModeButton = true;
    raw->ShowEditor();
    ZeCaptionButton* sleep = ZeAudioPluginEditor::Of(raw)->GetSleepIndicator();
    ASSERT_NE(sleep, nullptr);
    // The sleep switch is static and shared by the plug-ins, so its value is kept here and put
    // back when the last check of the indicator is done.
    const bool saved = ZeAudioPlugin::s_pluginSleepOnSilence;
    // The order matters: the loop ends with the switch on, so when the indicator is hidden below,
    // the reason is the plug-in and not the switch.
    for (const bool on : {false, true})
    {
        ZeAudioPlugin::s_pluginSleepOnSilence = on;
        ZeAudioPluginEditor::Of(raw)->SetupGUI();
        EXPECT_EQ(sleep->shown, on);
    }
    raw->SetSleepAllowed(false);
    ZeAudioPluginEditor::Of(raw)->SetupGUI();
    EXPECT_FALSE(sleep->shown) << "a plug-in that may not sleep hides the indicator";
    ZeAudioPlugin::s_pluginSleepOnSilence = saved;
    // The toolbar's oversampling button follows a changed factor at the next refresh.
    raw->SetOversamplingFactor(2);
    ZeAudioPluginEditor::Of(raw)->SetupGUI();
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetToolbarOversamplingButton()->GetContentHandle()->GetText().ToUTF8(),
              "2x");
    // The parameter editor is built once per build.
    ZePluginEditorPanel* editor = ZeAudioPluginEditor::Of(raw)->GetParameterEditor();
    // A second call must find the panel that the build has made. The same pointer before and after
    // shows that no other was put in its place.
    ZeAudioPluginEditor::Of(raw)->EnsurePluginEditor();
    EXPECT_EQ(ZeAudioPluginEditor::Of(raw)->GetParameterEditor(), editor);
}

// The sleep indicator follows the blocks: two seconds of silence and the editor's next frame show
// "Sleeping", a sounding block and the next frame "Active" again.
TEST(ZeAudioPluginEditorLayoutTest, TheSleepIndicatorShowsTheSleepingStateAtTheNextFrame)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    raw->GetEditorOptions().sleepSupported = true;
    raw->ShowEditor();
    ZeCaptionButton* sleep = ZeAudioPluginEditor::Of(raw)->GetSleepIndicator();
    ASSERT_NE(sleep, nullptr);
    EXPECT_FALSE(sleep->IsSwitched()) << "a new plug-in shows \"Active\"";
    // At 48000 samples a second 144000 / 512 gives at most 281 blocks, a little under three
    // seconds. Two seconds of silence are reached after 188, so the loop has room to spare and
    // still ends if the plug-in does not fall asleep.
    for (int32_t i = 0; i < 48000 * 3 / 512 && !raw->IsSleepingFlag(); ++i)
        host.Process(512);
    ASSERT_TRUE(raw->IsSleepingFlag()) << "three seconds of silence put the gain to sleep";
    EXPECT_FALSE(sleep->IsSwitched()) << "the blocks do not touch the editor";
    // The tick is called by hand in place of a frame. It is the step that carries the audio side's
    // flag to the button.
    ZeAudioPluginEditor::Of(raw)->EditorTick();
    EXPECT_TRUE(sleep->IsSwitched()) << "the frame after the fall asleep shows \"Sleeping\"";
    EXPECT_TRUE(sleep->twoState);
    // Reads the button in the caption afresh at each call. The text depends on the switched state,
    // so it is asked for with GetContent and not taken from the caption button's own content.
    auto shownText = [&]
    {
        auto* button = dynamic_cast<ZeButton*>(sleep->panelButton);
        return button != nullptr ? button->GetContent(nullptr, ZeSize{}).GetText() : ZeString("(no button)");
    };
    EXPECT_EQ(shownText(), ZeString("Sleeping")) << "the caption's button shows the second state";

    // Fills the input channels with a steady 0.5, far from silence, so a single block is enough to
    // wake the plug-in.
    for (auto& channel : host.inputs)
        std::fill(channel.begin(), channel.end(), 0.5f);
    host.Process(512);
    ASSERT_FALSE(raw->IsSleepingFlag());
    ZeAudioPluginEditor::Of(raw)->EditorTick();
    EXPECT_FALSE(sleep->IsSwitched()) << "and the frame after the wake-up \"Active\"";
    EXPECT_EQ(shownText(), ZeString("Active"));
}

TEST(ZeAudioPluginEditorLayoutTest, AHostedPluginsToolbarHasNoResizerNorUndo)
{
    EditorScope scope;
    struct Hosted : ToolbarGainPlugin
    {
        // The flag has to be in place before ShowEditor, since the toolbar leaves out its rows
        // while it is being built.
        Hosted() { m_isSubPlugin = true; }
    };
    auto* raw = new Hosted();
    ZeTestHost host(raw);
    raw->ShowEditor();
    ZeControl* container = ZeAudioPluginEditor::Of(raw)->GetToolbarContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(Find(container, "Resizer"), nullptr);
    EXPECT_EQ(Find(container, "UndoRedo"), nullptr);
    EXPECT_EQ(Find(container, "WAV"), nullptr) << "no file tools in a hosted plug-in";
    // Copy and paste work on the plug-in itself, so they stay in a hosted one; finding them also
    // shows that the lower panel was built at all.
    EXPECT_NE(Find(container, "CopyPaste"), nullptr);
}

// [SECTION] progress reporter ------------------------------------------------------------------------------

namespace
{
// The time lives in a global because the reporter's clock is a plain function pointer, which
// cannot carry a captured value.
int64_t g_audioPluginEditorLayoutNow = 0;
int64_t AudioPluginEditorLayoutFakeClock()
{
    return g_audioPluginEditorLayoutNow;
}
} // namespace

TEST(ZeAudioPluginEditorLayoutTest, TheProgressLabelRepaintsAtMostEvery100MsUnlessForced)
{
    EditorScope scope;
    ASSERT_NE(scope.module.GetRootWindow(), nullptr);
    auto panel = std::make_unique<ZePanel>(scope.module.GetRootWindow(), ZeString("Panel"), false);
    auto* label = new ZeStatic(panel.get(), ZeString("Info"), ZeContentPtr());
    auto* bar = new ZeProgressBar(panel.get(), ZeString("Bar"), 0.0, 100.0);
    // The clock is static. It is kept here and put back at the end, so that other reporters get
    // real time again.
    auto* const saved = ZeProgressReporter::s_clock;
    ZeProgressReporter::s_clock = &AudioPluginEditorLayoutFakeClock;
    ZeProgressReporter reporter;
    reporter.label = label;
    reporter.progressBar = bar;
    struct Step
    {
        int64_t at;
        bool force;
        int64_t lastRepaint;
    };
    // The steps share one reporter, so each is measured from the last repaint. At 1050 and 1099
    // less than 100 ms have passed since 1000, 1100 is exactly enough, and 1120 repaints by force.
    // At 900 the clock has gone back, which counts as due, so the label cannot freeze until the
    // old time is reached again.
    const Step steps[] = {{1000, false, 1000}, {1050, false, 1000}, {1099, false, 1000},
                          {1100, false, 1100}, {1120, true, 1120},  {900, false, 900}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.at);
        g_audioPluginEditorLayoutNow = step.at;
        reporter.SetText(ZeString::FromInteger(static_cast<int32_t>(step.at)), step.force);
        // The stored time stands for the repaint: it moves on when one was made and keeps its
        // value when the step was too early.
        EXPECT_EQ(reporter.lastRepaint, step.lastRepaint);
        EXPECT_EQ(label->GetContentHandle()->GetText().ToUTF8(), std::to_string(step.at)) << "the text is always set";
    }
    g_audioPluginEditorLayoutNow = 5000;
    reporter.SetProgress(ZeString("Copying"), 0.0, 10.0, 4.0, false);
    EXPECT_DOUBLE_EQ(bar->value, 4.0);
    // The bar was made for 0 to 100, and 4 would be 0.04 there. The 0.4 shows that the call also
    // gave it the new range of 0 to 10.
    EXPECT_DOUBLE_EQ(bar->GetFraction(), 0.4);
    ZeProgressReporter::s_clock = saved;
}

TEST(ZeAudioPluginEditorLayoutTest, InstallFactoryDataAppearsWhileRequiredAddonDataIsMissing)
{
    EditorScope scope;
    const std::string samples = scope.home.Path() + "/Samples";
    const std::string pack = samples + "/KorvantaProduction/ZeQuillonEssentials/Essentials";
    // The drum data counts where its configuration file says it is, not at a fixed place.
    const std::string kestrin = scope.home.Path() + "/Drums";
    SetDrumDataPath(ZeString::FromUTF8(kestrin));
    std::filesystem::create_directories(pack);
    // The temporary stream is closed at the end of the statement, so the file is on disk before an
    // editor looks for it.
    std::ofstream(pack + "/Essentials.zesamples") << "pack";
    // The settings folder is there from the start and the samples folder is not: data that is
    // present in part has to count as missing.
    std::filesystem::create_directories(kestrin + "/RhythmGeneratorSettings");
    const ZeString savedRoot = ZeGetGlobalSettings().sampleRoot;
    ZeGetGlobalSettings().sampleRoot = ZeString::FromUTF8(samples);
    struct Case
    {
        const char* name;
        bool quillon;
        bool kestrin;
        bool kestrinSamples;
        bool shown;
    };
    // The order counts, since the cases share one folder tree: the third case creates the samples
    // folder and it stays, so the case that needs it missing has to come before.
    const Case cases[] = {
        {"nothing required", false, false, false, false},
        {"both required, the second's samples missing", true, true, false, true},
        {"both required and present", true, true, true, false},
        {"the first required and present", true, false, false, false},
    };
    int32_t notices = 0;
    struct NoticePlugin : ToolbarGainPlugin
    {
        struct Editor : ZeAudioPluginEditor
        {
            explicit Editor(NoticePlugin& plugin)
                : ZeAudioPluginEditor(plugin)
                , notices(plugin)
            {
            }
            // Takes the place of the real notice. A call without the skip flag adds 1 and one with
            // it adds 100, so the sum tells both how often and in which form it was asked for.
            void ShowMissingSamplesNotice(bool skip) override { *notices.count += skip ? 100 : 1; }
            NoticePlugin& notices;
        };
        // The plug-in makes its editor through this method, so overriding it is what brings the
        // counting editor into the window.
        std::unique_ptr<ZeAudioPluginEditorInterface> CreateEditorObject() override
        {
            return std::make_unique<Editor>(*this);
        }
        // Null until the test sets it. That is done right after construction, since the overridden
        // notice writes through it unchecked.
        int32_t* count = nullptr;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.kestrinSamples)
            std::filesystem::create_directories(kestrin + "/Samples");
        auto* raw = new NoticePlugin();
        ZeTestHost host(raw);
        raw->count = &notices;
        raw->GetEditorOptions().zeQuillonEssentialsRequired = c.quillon;
        raw->GetEditorOptions().zeKestrinEssentialsRequired = c.kestrin;
        raw->ShowEditor();
        ZeCaptionButton* install = nullptr;
        // The button is looked for by its text. The pointer stays null when the loop finds none,
        // which is the expected result for most of the cases.
        for (ZeCaptionButton* button : ZeAudioPluginEditor::Of(raw)->GetPluginWindow()->captionButtons)
            if (button->content.GetText().ToUTF8() == "Install factory data")
                install = button;
        EXPECT_EQ(install != nullptr, c.shown);
        if (install != nullptr)
        {
            const int32_t before = notices;
            Click(install);
            EXPECT_EQ(notices, before + 1) << "the notice without the skip flag";
        }
    }
    // An empty "SampleRoot" counts as missing data.
    ZeGetGlobalSettings().sampleRoot = ZeString();
    auto* raw = new NoticePlugin();
    ZeTestHost host(raw);
    raw->GetEditorOptions().zeQuillonEssentialsRequired = true;
    // The question is put to the editor directly, without a window, because the answer depends on
    // the settings and folders alone.
    EXPECT_TRUE(ZeAudioPluginEditor::Of(raw)->IsFactoryDataMissing());
    // The sample root is a global setting and goes back to what it was before the first case.
    ZeGetGlobalSettings().sampleRoot = savedRoot;
}

TEST(ZeAudioPluginEditorLayoutTest, AnEditorTooBigForTheScreenMayChangeTheModulesStyle)
{
    const ZeHashedString resize(ZeString("Resize"));
    for (const bool allowed : {false, true})
    {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        EditorScope scope;
        // The scope is new in each pass and takes its changed style with it, but this switch is
        // static and has to be put back by hand.
        const bool saved = ZeAudioPlugin::s_allowStyleChangeToFit;
        // The module's style painting at 120 %.
        ZeXMLElement configuration;
        // The present configuration is written out first and a single attribute changed in it, so
        // that applying it leaves the rest of the style as it was.
        scope.module.WriteStyleConfiguration(configuration);
        configuration.SetAttribute(resize, ZeVariant(1.2));
        ZeGuiStyleServices::Get()->ApplyConfiguration(*scope.module.GetStyle(), configuration, &scope.module);
        scope.module.UpdateStyle(nullptr);
        ZeTestHost host(new ToolbarGainPlugin());
        ZeAudioPlugin& plugin = host.plugin();
        // The editor's size at that factor, then a screen a little narrower than that.
        ZeAudioPlugin::s_allowStyleChangeToFit = false;
        plugin.ShowEditor();
        // Measured at 120 % with the fitting switched off, so that it is the full size and not one
        // already brought down.
        const ZeSize needed = ZeAudioPluginEditor::Of(plugin).GetPluginWindow()->minimalSize;
        plugin.DestroyPluginWindow();
        // The width alone is made too small, and the height gets 200 to spare. For a needed width
        // of 1200 the screen offers 1080: about 1100 at a factor of 1.1 would still be too wide,
        // about 1000 at 1.0 fits.
        scope.system->workArea = ZeRect{0, 0, needed.width * 9 / 10, needed.height + 200};
        ZeAudioPlugin::s_allowStyleChangeToFit = allowed;
        plugin.ShowEditor();
        // The fitting steps the style's resize factor down until the editor fits.
        ZeXMLElement after;
        scope.module.WriteStyleConfiguration(after);
        // GetAttribute() is called without a name, so it depends on the HasAttribute call just
        // before it. A missing attribute means the plain factor of 1.
        const double factor = after.HasAttribute(resize) ? after.GetAttribute().ToDouble() : 1.0;
        EXPECT_NEAR(factor, allowed ? 1.0 : 1.2, 1e-9);
        // One pixel is granted for rounding. Comparing the result with the switch checks both
        // ways: without permission the window has to stay too wide.
        EXPECT_EQ(ZeAudioPluginEditor::Of(plugin).GetPluginWindow()->minimalSize.width <= needed.width * 9 / 10 + 1,
                  allowed);
        plugin.DestroyPluginWindow();
        ZeAudioPlugin::s_allowStyleChangeToFit = saved;
    }
}

TEST(ZeAudioPluginEditorLayoutTest, TheMIDIEntriesOfTheParameterMenuOpenTheMIDISettings)
{
    EditorScope scope;
    // Declared before the kit, whose callback refers to it, so the vector is destroyed after the
    // callback.
    std::vector<int32_t> opened;
    ZeObservingEditorKit kit;
    kit.showMIDISettings = [&opened](ZeAudioPlugin&, int32_t controller) { opened.push_back(controller); };
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    raw->ShowEditor();
    const int32_t index = raw->FindParameterObject(&raw->gain);
    // The two menu entries end in the same call, and both pass -1 as the controller.
    ZeAudioPluginEditor::Of(raw)->OnParameterMenu(index, 2);
    ZeAudioPluginEditor::Of(raw)->OnParameterMenu(index, 3);
    EXPECT_EQ(opened, (std::vector<int32_t>{-1, -1}));
}

namespace
{
/// A multiparameter part whose kit (installed with it) counts what the editor asks of the kit for
/// it: refreshes of its controls, closes of its windows and the forgetting of its controls.
struct CountingPart final : ZePluginPart
{
    explicit CountingPart(int32_t items)
        : count(items)
    {
        // The kit's hooks may be called for other parts as well, so just the calls about this
        // object are counted. The lambdas hold its address, so the part must not be moved or
        // copied; the tests keep it on the heap.
        kit.actualiseEditorControls = [this](ZePluginPart& part) { refreshes += &part == this ? 1 : 0; };
        kit.closeEditorWindows = [this](ZePluginPart& part) { closed += &part == this ? 1 : 0; };
        kit.destroyEditorControls = [this](ZePluginPart& part) { destroyed += &part == this ? 1 : 0; };
    }
    void Store(ZeStoreContext&) override {}
    int32_t GetCount() const noexcept override { return count; }
    ZeObservingEditorKit kit;
    int32_t count;
    int32_t refreshes = 0;
    int32_t closed = 0;
    int32_t destroyed = 0;
};
} // namespace

// The multiparameter panel's collapse and expand refresh the multiparameters' controls: what they
// show depends on the panel's state.
TEST(ZeAudioPluginEditorLayoutTest, CollapsingTheMultiParameterPanelRefreshesTheMultiParameterControls)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    auto part = std::make_unique<CountingPart>(2);
    // The plain pointer stays valid after the move below, because that hands over the ownership
    // and not the object. It ends when the part is replaced by null.
    CountingPart* counter = part.get();
    raw->AdoptMultiParameters(nullptr, std::move(part));
    raw->GetEditorOptions().hasRightPanel = true;
    raw->GetEditorOptions().hasMultiParameterPanel = true;
    raw->GetEditorRecord().multiParametersCollapsed = false;
    raw->ShowEditor();
    auto* panel =
        dynamic_cast<ZeCollapsiblePanel*>(Find(ZeAudioPluginEditor::Of(raw)->GetPluginWindow(), "MultiParameters"));
    ASSERT_NE(panel, nullptr);
    // Opening the editor may have posted refreshes of its own. They are run first, so that the
    // count taken next is a fixed starting point.
    ZeGlobalEventQueue().Run();
    const int32_t before = counter->refreshes;
    ZeControlEventArgs args;
    // The toggle learns from the sender which way to go, so the argument names the collapse button
    // here and the expand button further down.
    args.control = panel->collapseButton;
    panel->OnToggle(args);
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(raw->GetEditorRecord().multiParametersCollapsed);
    // Exactly one refresh for the collapse and one more for the expand: the panel must neither
    // miss a change nor report it twice.
    EXPECT_EQ(counter->refreshes, before + 1);
    args.control = panel->expandButton;
    panel->OnToggle(args);
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(raw->GetEditorRecord().multiParametersCollapsed);
    EXPECT_EQ(counter->refreshes, before + 2);
    raw->DestroyPluginWindow();
    // Taken out after the window is destroyed, so that the controls made for the part are gone
    // before the part is.
    raw->AdoptMultiParameters(nullptr, nullptr);
}

// Hiding the editor (the host closes its window) closes the windows that belong to it and keeps its
// controls: shown again, the editor has its multiparameter rows.
TEST(ZeAudioPluginEditorLayoutTest, HidingTheEditorClosesItsToolWindowsAndKeepsItsControls)
{
    EditorScope scope;
    auto* raw = new ToolbarGainPlugin();
    ZeTestHost host(raw);
    auto part = std::make_unique<CountingPart>(1);
    CountingPart* counter = part.get();
    raw->AdoptMultiParameters(nullptr, std::move(part));
    raw->ShowEditor();
    // Hides the editor and leaves the window in existence. The two counters below separate this
    // from DestroyPluginWindow, which drops the controls as well.
    raw->SetEditorShown(false);
    EXPECT_EQ(counter->closed, 1) << "the part's windows close";
    EXPECT_EQ(counter->destroyed, 0) << "its controls in the editor stay";
    raw->DestroyPluginWindow();
    // Still 0 after hiding and 1 now, so the controls were forgotten once, by the destruction
    // alone.
    EXPECT_EQ(counter->destroyed, 1);
    raw->AdoptMultiParameters(nullptr, nullptr);
}

namespace
{
struct DocumentedPopup
{
    ZeControl* popup;
    std::string anchor;
    int32_t level;
};
// Filled by the hook below and shared by the runs of the test, so it is cleared before each of
// them.
std::vector<DocumentedPopup> g_documentedPopups;

// A free function, since the hook takes a plain function pointer; that is also why the results go
// into a global. The context is not looked at.
void RecordNamedPopup(ZeControl& popup, ZeDocumentationContext&, const ZeString& anchor, int32_t level)
{
    g_documentedPopups.push_back({&popup, anchor.ToUTF8(), level});
}
} // namespace

// The manual's page of the parameter editor carries the "Advanced settings" window as a pop-up of
// its own section, and a saved window state leaves the parameter controls out (the editor rebuilds
// them from the plug-in).
TEST(ZeAudioPluginEditorLayoutTest, TheAdvancedWindowIsDocumentedAndTheControlsStatesAreNotSaved)
{
    EditorScope scope;
    auto* raw = new EveryLayoutPlugin();
    ZeTestHost host(raw);
    raw->ShowEditor();
    ZePluginEditorPanel* editor = ZeAudioPluginEditor::Of(raw)->GetParameterEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->GetAdvancedWindow(), nullptr);

    alignas(std::max_align_t) unsigned char storage[256] = {};
    auto* context = reinterpret_cast<ZeDocumentationContext*>(storage);
    g_documentedPopups.clear();
    // The setter hands back the hook that was there before, and that one is put in again as soon
    // as the page has been documented.
    const ZeNamedPopupDocumenter previous = ZeSetNamedPopupDocumenter(&RecordNamedPopup);
    editor->DocumentationHook(context);
    ZeSetNamedPopupDocumenter(previous);
    // Asserted and not just expected, because the lines below read the first entry.
    ASSERT_EQ(g_documentedPopups.size(), 1u);
    EXPECT_EQ(g_documentedPopups[0].popup, editor->GetAdvancedWindow());
    EXPECT_EQ(g_documentedPopups[0].anchor, "");
    EXPECT_EQ(g_documentedPopups[0].level, 0);

    // A plug-in without advanced parameters has no window to document.
    auto* plain = new ToolbarGainPlugin();
    ZeTestHost plainHost(plain);
    plain->ShowEditor();
    ZePluginEditorPanel* plainEditor = ZeAudioPluginEditor::Of(plain)->GetParameterEditor();
    ASSERT_NE(plainEditor, nullptr);
    g_documentedPopups.clear();
    // The recording hook is installed for this run too. Without it the empty list below would be
    // empty for any plug-in and show nothing.
    ZeSetNamedPopupDocumenter(&RecordNamedPopup);
    plainEditor->DocumentationHook(context);
    ZeSetNamedPopupDocumenter(previous);
    EXPECT_TRUE(g_documentedPopups.empty());

    ZeXMLElement state(ZeString("State"));
    editor->SaveState(state);
    // The controls are rebuilt from the plug-in's values, so a state kept for them here would be a
    // second copy that could disagree.
    EXPECT_EQ(state.GetSubItemCount(), 0) << "no parameter control's state is saved with the window";
    plain->DestroyPluginWindow();
    raw->DestroyPluginWindow();
}

// A save takes the size the user gave the open editor window, even where no host took the
// window's resize (a plug-in shown on its own), so the next opening has it back.
TEST(ZeAudioPluginEditorLayoutTest, SavingTakesTheOpenWindowsSizeAsTheEditorSize)
{
    EditorScope scope;
    // Held by a pointer of its own and given to no test host, so there is nobody to take note of
    // the window's new size before the save.
    auto plugin = std::make_unique<ToolbarGainPlugin>();
    plugin->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(*plugin).GetPluginWindow();
    ASSERT_NE(window, nullptr);
    scope.system->Frame(window);
    // Clearly larger than the present size, so that the saved numbers cannot be the old ones.
    // Dividing and multiplying by 2 in integers makes both even: a width of 801 becomes 921 / 2 *
    // 2 = 920.
    const ZeSize size{(window->size.width + 120) / 2 * 2, (window->size.height + 80) / 2 * 2};
    window->SetSize(size);
    scope.system->Frame(window);
    // Makes sure that the window kept the size through a frame; otherwise the comparison below
    // would test another size than the one saved.
    ASSERT_EQ(window->size, size);

    ZeXMLElement saved(ZeString("Settings"));
    ZeStoreContext saving{ZeStoreContext::kSaving, &saved};
    plugin->Store(saving);
    // The size is stored as width and height with a comma between, such as "920,680".
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString(ZeString("EditorSize")), ZeString()).ToUTF8(),
              std::to_string(size.width) + "," + std::to_string(size.height));
    plugin->DestroyPluginWindow();

    // With no window open the remembered size is saved as it stands.
    ZeXMLElement closed(ZeString("Settings"));
    ZeStoreContext savingClosed{ZeStoreContext::kSaving, &closed};
    // A second element is used, so the text can come from this save alone. With the window gone
    // there is nothing to measure, and the size taken before has to be written again.
    plugin->Store(savingClosed);
    EXPECT_EQ(closed.GetAttributeString(ZeHashedString(ZeString("EditorSize")), ZeString()).ToUTF8(),
              std::to_string(size.width) + "," + std::to_string(size.height));
}
