// Tests of the parameter modulation editor: the slot states, the source selector and its apply step
// that keeps the rows compact, the depth text, the meters, the transformation editors and the
// Modulation button opening and closing the editor.
#include "plugin/editors/modulation/ZeModulationEditor.h"

#include "controls/ZeButton.h"
#include "controls/values/ZeSwitcher.h"
#include "core/ZeException.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphics/ZeBitmap.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZePopupWindow.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/modulation/ZeModulationButton.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using controlstest::StyledScope;

/// A source reporting one value (its last value is set through StoreLastValue).
class ModEditorSource : public ZeModulationSource
{
public:
    explicit ModEditorSource(bool editor)
        : m_editor(editor)
    {
    }
    void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float* out, int32_t n) noexcept override
    {
        for (int32_t i = 0; i < n; ++i)
            out[i] = 0.5f;
    }
    bool HasEditor() override { return m_editor; }

private:
    bool m_editor;
};

/// A percent parameter "Cutoff" of a plug-in, modulated over a set of three sources in two groups; it
/// belongs to a plug-in with its editor object, which hears of what the modulation loads.
struct ModEditorFixture
{
    StyledScope scope;
    ZeAudioPluginBase plugin;
    ZeGainTestPlugin owner;
    ModEditorSource env{true};
    ModEditorSource lfo{false};
    ModEditorSource random{true};
    ModEditorSource namedOff{true};
    ZeModulatorSet set;
    ZeDoubleParameter parameter{ZeDoubleLaw::Percent};
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Editor");

    ModEditorFixture()
    {
        set.Add(&env, ZeString("Env 1"), ZeString("The first envelope."));
        set.Add(&lfo, ZeString("LFO 1"), ZeString("The first oscillator."));
        set.Add(&random, ZeString("Random 1"), ZeString("The first random source."));
        set.Add(&namedOff, ZeString("Off"), ZeString("A source that is named like none."));
        set.RebuildNameIndex();
        env.Setup(nullptr, ZeString("Envelopes"));
        lfo.Setup(nullptr, ZeString("Oscillators"));
        random.Setup(nullptr, ZeString("Oscillators"));
        namedOff.Setup(nullptr, ZeString("Oscillators"));
        parameter.SetupRange(nullptr, ZeString("Cutoff"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        owner.EnsureEditor();
        parameter.SetOwner(&owner);
        parameter.SetModulation(std::make_unique<ZeParameterModulation>(&set, &parameter, nullptr));
        Modulation().enabled = true;
        plugin.AddToParameterList(&parameter);
        set.BindEngine(&plugin);
        graphstest::ShowHeadless(scope, *window);
    }
    ZeParameterModulation& Modulation() { return *parameter.GetModulation(); }
    std::unique_ptr<ZeModulationEditor> Open()
    {
        auto editor = std::make_unique<ZeModulationEditor>(window.get(), &Modulation());
        graphstest::ShowHeadless(scope, *editor);
        return editor;
    }
};

/// Which slots' source buttons are enabled, as a 4 x 4 picture of '#' (enabled) and '.'.
std::string ModEditorAvailability(ZeModulationEditor& editor)
{
    std::string s;
    for (int32_t r = 0; r < 4; ++r)
    {
        for (int32_t c = 0; c < 4; ++c)
            s += editor.sourceButtons[r][c]->flags.enabled ? '#' : '.';
        s += r < 3 ? "|" : "";
    }
    return s;
}
} // namespace

TEST(ZeModulationEditorTest, SlotStatesFollowTheRows)
{
    ModEditorFixture f;
    auto editor = f.Open();
    EXPECT_EQ(editor->id, ZeString("Modulation"));
    EXPECT_EQ(editor->GetCaption(), ZeString("Mod: Cutoff"));
    // No rows: only A1, "Off", and nothing of it but the source button.
    EXPECT_EQ(ModEditorAvailability(*editor), "#...|....|....|....");
    EXPECT_EQ(editor->sourceButtons[0][0]->GetContentHandle()->GetText(), ZeString("Off"));
    EXPECT_FALSE(editor->invertButtons[0][0]->flags.enabled);
    EXPECT_FALSE(editor->transformationButtons[0][0]->flags.enabled);
    EXPECT_FALSE(editor->upAndDownButtons[0]->enabled);

    // Three sources in row A: A1..A4 (A4 as the next free one) and B1.
    ZeParameterModulation& m = f.Modulation();
    for (int32_t c = 0; c < 3; ++c)
        ZeModulationEditor::ApplySourceChoice(m, c, 0, c, 3);
    editor->ActualiseSlots();
    EXPECT_EQ(ModEditorAvailability(*editor), "####|#...|....|....");
    EXPECT_EQ(editor->sourceButtons[0][1]->GetContentHandle()->GetText(), ZeString("LFO 1"));
    EXPECT_EQ(editor->sourceButtons[0][3]->GetContentHandle()->GetText(), ZeString("Off"));
    EXPECT_TRUE(editor->operationSwitchers[0][0]->flags.enabled);
    EXPECT_FALSE(editor->operationSwitchers[0][2]->flags.enabled) << "A4 has no source yet";
    EXPECT_TRUE(editor->upAndDownButtons[0]->enabled);
    EXPECT_FALSE(editor->upAndDownButtons[1]->enabled);
    // The settings pop-up only for sources with settings.
    EXPECT_TRUE(editor->popupButtons[0][0]->flags.enabled);
    EXPECT_FALSE(editor->popupButtons[0][1]->flags.enabled);
    // "Off" slots are red; a source named "Off" counts as none.
    EXPECT_EQ(editor->sourceButtons[0][0]->colorize.a, 0);
    EXPECT_EQ(editor->sourceButtons[0][3]->colorize, ZeColor::FromRGBA(255, 0, 0, 255));
    ZeModulationEditor::ApplySourceChoice(m, 0, 1, 3, 4);
    editor->ActualiseSlots();
    EXPECT_EQ(editor->sourceButtons[1][0]->colorize, ZeColor::FromRGBA(255, 0, 0, 255));
    EXPECT_FALSE(editor->invertButtons[1][0]->flags.enabled);
    EXPECT_TRUE(editor->upAndDownButtons[1]->enabled);
    // Each cell button carries its column and row.
    EXPECT_EQ(ZeModulationEditor::GetCellTag(*editor->sourceButtons[2][3], 0), 3);
    EXPECT_EQ(ZeModulationEditor::GetCellTag(*editor->sourceButtons[2][3], 1), 2);
    EXPECT_EQ(ZeModulationEditor::GetCellTag(*editor->transformationButtons[1][2], 0), 2);
}

TEST(ZeModulationEditorTest, ASourceBeyondTheRowsInUseIsShownDisabledButNotRed)
{
    ModEditorFixture f;
    auto editor = f.Open();
    ZeParameterModulation& m = f.Modulation();
    for (int32_t c = 0; c < 2; ++c)
        ZeModulationEditor::ApplySourceChoice(m, c, 0, c, 2);
    // The record still names the sources of row A while no row is in use.
    m.count = 0;
    editor->ActualiseSlots();
    EXPECT_EQ(ModEditorAvailability(*editor), "#...|....|....|....");
    EXPECT_EQ(editor->sourceButtons[0][1]->GetContentHandle()->GetText(), ZeString("LFO 1"));
    EXPECT_EQ(editor->sourceButtons[0][1]->colorize.a, 0);
    EXPECT_FALSE(editor->invertButtons[0][1]->flags.enabled);
    EXPECT_EQ(editor->sourceButtons[0][2]->colorize, ZeColor::FromRGBA(255, 0, 0, 255));
}

TEST(ZeModulationEditorTest, ApplyStepKeepsTheRowsCompact)
{
    ModEditorFixture f;
    ZeParameterModulation& m = f.Modulation();
    const int32_t off = f.set.GetCount();

    // A source in slot 3 of an empty row 2 (index 1): its count 3, rows at least 2, slots 1 and 2 "Off".
    ZeModulationEditor::ApplySourceChoice(m, 2, 1, 1, off);
    EXPECT_EQ(m.GetSourceCount(1), 3);
    EXPECT_EQ(m.count, 2);
    EXPECT_EQ(m.GetSource(1, 0).index, -1);
    EXPECT_EQ(m.GetSource(1, 1).index, -1);
    EXPECT_EQ(m.GetSource(1, 2).index, 1);

    // "Off" on an "Off" slot of an empty row changes nothing.
    ZeModulationEditor::ApplySourceChoice(m, 0, 3, off, off);
    EXPECT_EQ(m.count, 2);
    EXPECT_EQ(m.GetSourceCount(3), 0);

    // "Off" in the middle of a row moves the right neighbours left and clears the last.
    ZeParameterModulation& n = m;
    ZeModulationEditor::ApplySourceChoice(n, 0, 0, 0, off);
    ZeModulationEditor::ApplySourceChoice(n, 1, 0, 1, off);
    ZeModulationEditor::ApplySourceChoice(n, 2, 0, 2, off);
    n.GetSource(0, 2).invert = true;
    n.GetSource(0, 2).op = ZeParameterModulation::Max;
    n.GetSource(0, 2).amount->SetValue(0.25);
    ZeModulationEditor::ApplySourceChoice(n, 1, 0, off, off);
    EXPECT_EQ(n.GetSourceCount(0), 2);
    EXPECT_EQ(n.GetSource(0, 0).index, 0);
    EXPECT_EQ(n.GetSource(0, 1).index, 2);
    EXPECT_TRUE(n.GetSource(0, 1).invert);
    EXPECT_EQ(n.GetSource(0, 1).op, ZeParameterModulation::Max);
    EXPECT_DOUBLE_EQ(n.GetSource(0, 1).amount->GetValue(), 0.25);
    EXPECT_EQ(n.GetSource(0, 2).index, -1);
    EXPECT_FALSE(n.GetSource(0, 2).invert);
    EXPECT_EQ(n.GetSource(0, 2).op, ZeParameterModulation::Mul);
    EXPECT_DOUBLE_EQ(n.GetSource(0, 2).amount->GetValue(), 1.0);

    // "Off" on the free slot after a row's sources (the one the editor offers next) removes none of
    // them.
    ZeModulationEditor::ApplySourceChoice(n, 2, 0, off, off);
    EXPECT_EQ(n.GetSourceCount(0), 2);
    EXPECT_EQ(n.GetSource(0, 0).index, 0);
    EXPECT_EQ(n.GetSource(0, 1).index, 2);
    EXPECT_TRUE(n.GetSource(0, 1).invert);

    // A row left with one source emptied: the rows below move up and the last is reset.
    ZeModulationEditor::ApplySourceChoice(m, 0, 2, 2, off);
    ASSERT_EQ(m.count, 3);
    ZeModulationEditor::ApplySourceChoice(m, 0, 1, off, off); // row B: 3 -> 2 sources
    ZeModulationEditor::ApplySourceChoice(m, 0, 1, off, off); // 2 -> 1
    ZeModulationEditor::ApplySourceChoice(m, 0, 1, off, off); // 1 -> 0: row C moves up
    EXPECT_EQ(m.count, 2);
    EXPECT_EQ(m.GetSourceCount(1), 1);
    EXPECT_EQ(m.GetSource(1, 0).index, 2);
    EXPECT_EQ(m.GetSourceCount(2), 0);
    EXPECT_EQ(m.GetSource(2, 0).index, -1);
}

TEST(ZeModulationEditorTest, SelectorListsTheSourcesByGroupWithUseCounts)
{
    ModEditorFixture f;
    auto editor = f.Open();
    ZeParameterModulation& m = f.Modulation();
    ZeModulationEditor::ApplySourceChoice(m, 0, 0, 1, 3);
    ZeModulationEditor::ApplySourceChoice(m, 0, 1, 1, 3);
    EXPECT_EQ(ZeModulationEditor::SourceItemText(ZeString("LFO 1"), 2), ZeString("<cgreen>LFO 1 <i>(used 2x)"));
    EXPECT_EQ(ZeModulationEditor::SourceItemText(ZeString("Env 1"), 0), ZeString("Env 1"));

    editor->OpenSourceSelector(0, 2);
    ZePopupWindow* popup = editor->GetSourceSelector();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->id, ZeString("SelectSource"));
    EXPECT_EQ(f.lfo.GetUseCount(), 2) << "the counts are refreshed when the selector opens";
    EXPECT_NE(popup->FindControl(ZeString("Off")), nullptr);
    for (const char* id : {"0", "1", "2", "Envelopes", "Oscillators"})
        EXPECT_NE(popup->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_EQ(popup->FindControl(ZeString("1"))->help, ZeString("The first oscillator."));
    // Choosing an item writes the recorded slot (C1) and refreshes the editor.
    editor->ApplySource(2);
    EXPECT_EQ(m.count, 3);
    EXPECT_EQ(m.GetSource(2, 0).index, 2);
    EXPECT_EQ(editor->sourceButtons[2][0]->GetContentHandle()->GetText(), ZeString("Random 1"));
    EXPECT_TRUE(editor->sourceButtons[3][0]->flags.enabled);
}

TEST(ZeModulationEditorTest, ASettingReadAtNoteStartOffersOnlyTheSourcesKnownThen)
{
    ModEditorFixture f;
    // Env 1 is known at note start, Random 1 at note off, LFO 1 and "Off" at neither.
    f.env.SetFlags(static_cast<uint8_t>(f.env.GetFlags() | kModulationSourceNoteStart));
    f.random.SetFlags(static_cast<uint8_t>(f.random.GetFlags() | kModulationSourceNoteOff));
    struct Case
    {
        const char* name;
        bool readAtNoteStart;
        bool allowsNoteOff;
        const char* offered; // per source index: '#' enabled, '.' disabled
    } cases[] = {
        {"read continuously: every source", false, false, "####"},
        {"the second mark alone changes nothing", false, true, "####"},
        {"read at note start: the note-start source", true, false, "#..."},
        {"with the second mark also the note-off source", true, true, "#.#."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeParameterModulation& m = f.Modulation();
        m.readAtNoteStart = c.readAtNoteStart;
        m.readAtNoteStartAllowsNoteOff = c.allowsNoteOff;
        auto editor = f.Open();
        editor->OpenSourceSelector(0, 0);
        ZePopupWindow* popup = editor->GetSourceSelector();
        ASSERT_NE(popup, nullptr);
        std::string offered;
        for (int32_t i = 0; i < f.set.GetCount(); ++i)
        {
            ZeControl* item = popup->FindControl(ZeString::FromInteger(i));
            ASSERT_NE(item, nullptr) << i;
            offered += item->flags.enabled ? '#' : '.';
            EXPECT_EQ(m.OffersSource(*f.set.GetSource(i)), item->flags.enabled) << i;
        }
        EXPECT_EQ(offered, c.offered);
        EXPECT_TRUE(popup->FindControl(ZeString("Off"))->flags.enabled) << "a slot can always be emptied";
    }
}

TEST(ZeModulationEditorTest, DepthTextShowsTheMaximumReached)
{
    ModEditorFixture f;
    ZeParameterModulation& m = f.Modulation();
    struct Case
    {
        const char* name;
        double value;
        double x;
        bool circular;
        double reached; // the normalised value whose text is the maximum
        const char* percent;
    } cases[] = {
        {"middle", 0.3, 0.5, false, 0.3, "0.00%"},
        {"full, clamped", 0.5, 1.0, false, 1.0, "100.00%"},
        {"full, circular wraps", 0.5, 1.0, true, 0.5, "100.00%"},
        {"down to nothing", 0.5, 0.0, false, 0.0, "-100.00%"},
        {"quarter", 0.5, 0.75, false, 1.0, "50.00%"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.parameter.SetValue(c.value);
        m.circular = c.circular;
        ZeString expected = ZeString::FromUTF8(c.percent);
        expected.Append(ZeString(" , max "));
        expected.Append(f.parameter.GetValueTextAt(c.reached));
        EXPECT_EQ(ZeModulationEditor::DepthText(m, c.x), expected);
    }
}

TEST(ZeModulationEditorTest, MetersShowTheMiddleForZero)
{
    ModEditorFixture f;
    auto editor = f.Open();
    EXPECT_DOUBLE_EQ(editor->indicator->GetLevel(), 0.5);
    EXPECT_DOUBLE_EQ(editor->rowMeters[1]->GetLevel(), 0.5);
    EXPECT_DOUBLE_EQ(editor->slotMeters[2][3]->GetLevel(), 0.5);
    struct Case
    {
        double value;
        double level;
    } cases[] = {{-1.0, 0.0}, {1.0, 1.0}, {3.0, 1.0}, {-7.0, 0.0}, {0.5, 0.75}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ZeModulationLevelMeter::ToLevel(c.value), c.level) << c.value;
}

TEST(ZeModulationEditorTest, TransformationButtonsToggleOneEditor)
{
    ModEditorFixture f;
    auto editor = f.Open();
    ZeParameterModulation& m = f.Modulation();
    ZeModulationEditor::ApplySourceChoice(m, 0, 0, 0, 3);
    ZeModulationEditor::ApplySourceChoice(m, 1, 0, 1, 3);
    editor->ActualiseSlots();
    ASSERT_EQ(m.GetSource(0, 0).transformation, nullptr);

    // A slot's editor: the shape is made on first use, the editor is the slot's.
    editor->ToggleTransformation(0, 0);
    ZeEnvelopeEditorWindow* open = editor->GetTransformationEditor();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->id, ZeString("TransformationEditor"));
    EXPECT_EQ(open->GetCaption(), ZeString("Transformation"));
    ASSERT_NE(m.GetSource(0, 0).transformation, nullptr);
    EXPECT_EQ(open->curve->GetEnvelope(), m.GetSource(0, 0).transformation.get());
    // A new shape is a drawing under the slot's lock.
    EXPECT_EQ(m.GetSource(0, 0).transformation->kind, ZeEnvelope::Drawing);
    EXPECT_EQ(m.GetSource(0, 0).transformation->lock, m.GetSource(0, 0).lock.get());
    ASSERT_NE(open->enableButton, nullptr);
    open->enableButton->SetSwitched(true);
    EXPECT_TRUE(m.GetSource(0, 0).transformationEnabled);
    // The same button again closes it.
    editor->ToggleTransformation(0, 0);
    EXPECT_EQ(editor->GetTransformationEditor(), nullptr);
    // Another slot's button while one is open only closes the open one.
    editor->ToggleTransformation(0, 0);
    editor->ToggleTransformation(1, 0);
    EXPECT_EQ(editor->GetTransformationEditor(), nullptr);
    EXPECT_EQ(m.GetSource(0, 1).transformation, nullptr);
    // The output's editor edits the output shape.
    editor->ToggleTransformation(-1, 0);
    ASSERT_NE(editor->GetTransformationEditor(), nullptr);
    EXPECT_EQ(editor->GetTransformationEditor()->curve->GetEnvelope(), m.GetOutputTransformation());
}

// The editor's own switch of the output transformation repaints the open pop-up; the link goes with
// the pop-up, and a pop-up the user closed is replaced by the next click.
TEST(ZeModulationEditorTest, TheEditorsTransformationSwitchRepaintsTheOpenPopup)
{
    ModEditorFixture f;
    auto editor = f.Open();
    ZeButton* enable = editor->outputTransformationEnable;
    ASSERT_NE(enable, nullptr);
    const int32_t before = enable->clickEvent.GetHandlerCount();
    editor->ToggleTransformation(-1, 0);
    ZeEnvelopeEditorWindow* popup = editor->GetTransformationEditor();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(enable->clickEvent.GetHandlerCount(), before + 1);
    f.scope.system.Frame(popup);
    EXPECT_FALSE(popup->nativeDirty);
    enable->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(f.Modulation().transformationEnabled);
    EXPECT_TRUE(popup->nativeDirty) << "the switch repainted the pop-up";

    // Closed by the user: the next click opens a fresh pop-up, still linked once.
    popup->HideWindow();
    editor->ToggleTransformation(-1, 0);
    ASSERT_NE(editor->GetTransformationEditor(), nullptr);
    EXPECT_EQ(enable->clickEvent.GetHandlerCount(), before + 1);
    editor->ToggleTransformation(-1, 0);
    EXPECT_EQ(editor->GetTransformationEditor(), nullptr) << "an open pop-up closes";
    EXPECT_EQ(enable->clickEvent.GetHandlerCount(), before);
}

namespace
{
/// A level meter showing the level the test sets.
class FixedLevelMeter : public ZeModulationLevelMeter
{
public:
    explicit FixedLevelMeter(ZeControl* parent)
        : ZeModulationLevelMeter(parent, ZeString("Fixed"), nullptr, 3)
    {
    }
    double GetLevel() override { return level; }
    double level = 0.5;
};

/// Records the filled rectangles and colours.
class FillRecorder : public ZeDrawerToZeBitmap
{
public:
    using ZeDrawerToZeBitmap::ZeDrawerToZeBitmap;
    void FillRectangle(ZeRect rect, ZeColor color, BlendMode blend) override
    {
        fills.push_back(rect);
        colors.push_back(color);
        ZeDrawerToZeBitmap::FillRectangle(rect, color, blend);
    }
    std::vector<ZeRect> fills;
    std::vector<ZeColor> colors;
};
} // namespace

// A level bar lies along its longer side (upwards when square) and runs from its start level to the
// level, either way.
TEST(ZeModulationEditorTest, ALevelBarFillsFromItsStartToItsLevel)
{
    ModEditorFixture f;
    FixedLevelMeter meter(f.window.get());
    EXPECT_EQ(meter.controlType, 19);
    struct Case
    {
        const char* name;
        int32_t width, height;
        double start, level;
        ZeRect expected;
    } cases[] = {
        {"left of the middle", 100, 10, 0.5, 0.25, {25, 0, 50, 9}},
        {"right of the middle", 100, 10, 0.5, 0.75, {50, 0, 74, 9}},
        {"upwards", 10, 100, 0.5, 0.75, {0, 25, 9, 49}},
        {"downwards", 10, 100, 0.5, 0.25, {0, 49, 9, 74}},
        {"square is vertical", 20, 20, 0.0, 1.0, {0, 0, 19, 19}},
        {"from zero", 100, 10, 0.0, 0.5, {0, 0, 50, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        meter.size = ZeSize{c.width, c.height};
        meter.startLevel = c.start;
        meter.level = c.level;
        ZeBitmap target;
        target.SetSize(c.width, c.height);
        FillRecorder drawer(&target);
        meter.PaintContents(drawer);
        ASSERT_EQ(drawer.fills.size(), 1u);
        EXPECT_EQ(drawer.fills[0], c.expected);
        EXPECT_EQ(drawer.colors[0], meter.GetColor(3));
    }
}

TEST(ZeModulationEditorTest, ModulationButtonOpensAndClosesTheEditor)
{
    ModEditorFixture f;
    auto* button =
        dynamic_cast<ZeModulationButton*>(ZeParameterControls::CreateModulationButton(f.parameter, f.window.get()));
    ASSERT_NE(button, nullptr);
    f.window->LayoutWindow();
    button->Click();
    ZeModulationEditor* editor = button->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetModulation(), &f.Modulation());
    EXPECT_TRUE(editor->IsShown());
    // The user moves it; a click hides it and keeps it, the next shows it again where it was.
    editor->MoveWindowTo(ZePoint{37, 41});
    const ZePoint moved = editor->position;
    button->Click();
    EXPECT_EQ(button->GetEditor(), editor);
    EXPECT_FALSE(editor->IsShown());
    button->Click();
    ASSERT_EQ(button->GetEditor(), editor) << "the same editor";
    EXPECT_TRUE(editor->IsShown());
    EXPECT_EQ(editor->position.x, moved.x);
    EXPECT_EQ(editor->position.y, moved.y);
    button->Click();
    EXPECT_FALSE(editor->IsShown());
    // Ctrl+click switches the modulation without showing the editor.
    f.scope.system.modifiers = 16;
    button->Click();
    f.scope.system.modifiers = 0;
    EXPECT_FALSE(f.Modulation().enabled);
    EXPECT_EQ(button->GetEditor(), editor);
    EXPECT_FALSE(editor->IsShown());
    delete button;
}

TEST(ZeModulationEditorTest, AnOpenEditorShowsSettingsLoadedFromElsewhere)
{
    ModEditorFixture f;
    auto* button =
        dynamic_cast<ZeModulationButton*>(ZeParameterControls::CreateModulationButton(f.parameter, f.window.get()));
    ASSERT_NE(button, nullptr);
    f.window->LayoutWindow();
    button->Click();
    ZeModulationEditor* editor = button->GetEditor();
    ASSERT_NE(editor, nullptr);
    ZeParameterModulation& m = f.Modulation();
    ZeModulationEditor::ApplySourceChoice(m, 0, 0, 0, 3);
    editor->Refresh();
    editor->OpenSourceSelector(1, 0);
    ASSERT_NE(editor->GetSourceSelector(), nullptr);

    // A state loaded behind the editor's back (an undo step, the host's state): two rows, the first
    // with two sources, the second disabled in the editor's picture until now.
    ZeXMLElement root(ZeString("MOD"));
    root.SetAttribute(ZeHashedString(ZeString("Count")), ZeVariant(2));
    ZeXMLElement* r0 = root.FindOrAddSubItem(ZeString("R0"));
    r0->SetAttribute(ZeHashedString(ZeString("Count")), ZeVariant(2));
    r0->SetAttribute(ZeHashedString(ZeString("src0")), ZeVariant(ZeString("LFO 1")));
    r0->SetAttribute(ZeHashedString(ZeString("src1")), ZeVariant(ZeString("Random 1")));
    ZeXMLElement* r1 = root.FindOrAddSubItem(ZeString("R1"));
    r1->SetAttribute(ZeHashedString(ZeString("Count")), ZeVariant(1));
    r1->SetAttribute(ZeHashedString(ZeString("src0")), ZeVariant(ZeString("Env 1")));
    ZeStoreContext load{0, &root};
    m.Store(load);

    EXPECT_EQ(editor->GetSourceSelector(), nullptr) << "the selector's slot may be gone: it closes";
    EXPECT_EQ(editor->sourceButtons[0][0]->GetContentHandle()->GetText(), ZeString("LFO 1"));
    EXPECT_EQ(editor->sourceButtons[0][1]->GetContentHandle()->GetText(), ZeString("Random 1"));
    EXPECT_EQ(editor->sourceButtons[1][0]->GetContentHandle()->GetText(), ZeString("Env 1"));
    EXPECT_EQ(ModEditorAvailability(*editor), "###.|##..|#...|....");

    // Saving touches nothing on screen; a hidden editor is kept and follows a load too, so that it
    // shows the loaded settings when it opens again.
    editor->OpenSourceSelector(2, 0);
    ZeXMLElement saved(ZeString("MOD"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    m.Store(save);
    EXPECT_NE(editor->GetSourceSelector(), nullptr);
    button->Click();
    ASSERT_EQ(button->GetEditor(), editor);
    EXPECT_FALSE(editor->IsShown());
    ZeStoreContext again{0, &saved};
    m.Store(again);
    EXPECT_EQ(m.GetSource(0, 0).index, 1);
    EXPECT_EQ(editor->GetSourceSelector(), nullptr);
    EXPECT_EQ(editor->sourceButtons[0][0]->GetContentHandle()->GetText(), ZeString("LFO 1"));
    delete button;
}

TEST(ZeModulationEditorTest, TheDepthBarShowsTheReachAndItsDragSetsTheDepth)
{
    ModEditorFixture f;
    ZeParameterModulation& m = f.Modulation();
    auto* button =
        dynamic_cast<ZeModulationButton*>(ZeParameterControls::CreateModulationButton(f.parameter, f.window.get()));
    ASSERT_NE(button, nullptr);
    ZeModulationDepthBar* bar = button->GetDepthBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parent, button);
    // A negative amount on a unipolar source reaches below the value only; on a bipolar source, or
    // on an up-and-down row, both ways.
    m.AddSlot(1, -0.5, 1.0);
    double positive = 0.0, negative = 0.0;
    ZeModulationDepthBar::ComputeReach(m, positive, negative);
    EXPECT_DOUBLE_EQ(positive, 0.0);
    EXPECT_DOUBLE_EQ(negative, -0.5);
    f.lfo.SetFlags(static_cast<uint8_t>(f.lfo.GetFlags() | kModulationSourceBipolar));
    ZeModulationDepthBar::ComputeReach(m, positive, negative);
    EXPECT_DOUBLE_EQ(positive, 0.5);
    EXPECT_DOUBLE_EQ(negative, -0.5);
    f.lfo.SetFlags(static_cast<uint8_t>(f.lfo.GetFlags() & ~kModulationSourceBipolar));
    m.AddSlot(0, 0.25, ZeParameterModulation::kKeepDepth);
    m.SetUpAndDown(1, true);
    ZeModulationDepthBar::ComputeReach(m, positive, negative);
    EXPECT_DOUBLE_EQ(positive, 0.25);
    EXPECT_DOUBLE_EQ(negative, -0.75);
    // A vertical drag on the bar moves Depth, as a knob does.
    button->minimalClientSize = ZeSize{48, 32};
    (new ZeSideLayout(f.window.get(), 0))->AddControl(button);
    f.window->flags.minimalSizeValid = false;
    graphstest::ShowHeadless(f.scope, *f.window);
    EXPECT_GT(bar->GetShownSize().height, 8);
    EXPECT_EQ(bar->GetShownSize().width, 12);
    EXPECT_GE(bar->GetShownSize().height, 20) << "the full form is at least 20 high";
    m.GetDepth()->SetValue(0.5);
    controlstest::Send(*bar, controlstest::Message(ZeControlMessage::LeftDown, 2, 6));
    controlstest::Send(*bar, controlstest::Message(ZeControlMessage::MouseMove, 2, -14));
    controlstest::Send(*bar, controlstest::Message(ZeControlMessage::LeftUp, 2, -14));
    EXPECT_GT(m.GetDepth()->GetValue(), 0.5);
    // The picture of the button with the bar of an active modulation.
    f.window->Invalidate();
    f.scope.system.Frame(f.window.get());
    f.scope.system.GetBackBuffer(f.window.get())
        ->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("ModulationButtonDepthBar.png")));
    delete button;
}

// The depth bar stands on the parameter's value: a change of it repaints the bar also while the
// modulation rests (the frame tick then leaves the bar alone).
TEST(ZeModulationEditorTest, TheDepthBarRepaintsWhenTheParametersValueChanges)
{
    ModEditorFixture f;
    f.Modulation().enabled = false;
    auto* button =
        dynamic_cast<ZeModulationButton*>(ZeParameterControls::CreateModulationButton(f.parameter, f.window.get()));
    ASSERT_NE(button, nullptr);
    button->minimalClientSize = ZeSize{48, 32};
    (new ZeSideLayout(f.window.get(), 0))->AddControl(button);
    f.window->flags.minimalSizeValid = false;
    graphstest::ShowHeadless(f.scope, *f.window);
    f.scope.system.Frame(f.window.get());
    ASSERT_FALSE(f.window->nativeDirty);
    ZeGlobalEventQueue().Run();
    f.scope.system.Frame(f.window.get());
    ASSERT_FALSE(f.window->nativeDirty) << "a resting modulation costs no repaint per frame";
    f.parameter.SetValue(0.8);
    f.parameter.NotifyChange(false, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(f.window->nativeDirty);
    delete button;
}

// The bar's bright band runs from the parameter's value to the primary voice's modulated value that
// the blocks left; other voices do not move it, and without an active modulation it falls back to
// the value plus the modulation's output.
TEST(ZeModulationEditorTest, TheDepthBarShowsThePrimaryVoicesModulatedValue)
{
    ModEditorFixture f;
    ZeParameterModulation& m = f.Modulation();
    m.AddSlot(1, 0.5, 1.0);
    EXPECT_EQ(m.GetPrimaryVoiceValue(), ZeParameterModulation::kNoValue) << "no block yet";
    float values[8];
    std::fill(std::begin(values), std::end(values), 0.25f);
    ZeVoiceContext primary;
    m.ProcessBuffer(&primary, values, 8);
    EXPECT_DOUBLE_EQ(m.GetPrimaryVoiceValue(), double(values[7]));
    const double left = m.GetPrimaryVoiceValue();
    ZeVoiceContext second;
    second.voice = 1;
    std::fill(std::begin(values), std::end(values), 0.75f);
    m.ProcessBuffer(&second, values, 8);
    EXPECT_DOUBLE_EQ(m.GetPrimaryVoiceValue(), left) << "another voice leaves it";

    auto* button =
        dynamic_cast<ZeModulationButton*>(ZeParameterControls::CreateModulationButton(f.parameter, f.window.get()));
    ASSERT_NE(button, nullptr);
    ZeModulationDepthBar* bar = button->GetDepthBar();
    ASSERT_NE(bar, nullptr);
    bar->size = ZeSize{12, 101};
    auto middleBand = [&]
    {
        ZeBitmap target;
        target.SetSize(12, 101);
        FillRecorder drawer(&target);
        bar->PaintContents(drawer);
        // The outline's fill first, then the range band, then the middle half.
        return drawer.fills.empty() ? ZeRect{} : drawer.fills.back();
    };
    const double d = f.parameter.GetNormalisedValue();
    auto row = [](double v) { return 100 - static_cast<int32_t>(std::lrint(100 * v)); };
    ZeRect band = middleBand();
    EXPECT_EQ(band.x1, 3);
    EXPECT_EQ(band.x2, 8);
    EXPECT_EQ(band.y1, std::min(row(left), row(d)));
    EXPECT_EQ(band.y2, std::max(row(left), row(d)));

    m.enabled = false;
    m.ProcessBuffer(&primary, values, 8);
    EXPECT_EQ(m.GetPrimaryVoiceValue(), ZeParameterModulation::kNoValue) << "an inactive modulation has none";
    band = middleBand();
    const double g = d + m.GetDisplayTotal(true);
    EXPECT_EQ(band.y1, std::min(row(g), row(d)));
    EXPECT_EQ(band.y2, std::max(row(g), row(d)));
    delete button;
}

TEST(ZeModulationEditorTest, TheIndicatorFollowsThePlayedValueAndElseTheSourcesLevel)
{
    ModEditorFixture f;
    ZeParameterModulation& m = f.Modulation();
    m.AddSlot(1, 0.5, 1.0);
    auto editor = f.Open();
    // Before any block: the sources' summed level on the 0..1 bar.
    EXPECT_DOUBLE_EQ(editor->indicator->GetLevel(), ZeModulationLevelMeter::ToLevel(m.GetDisplayTotal(true)));

    float values[8];
    std::fill(std::begin(values), std::end(values), 0.25f);
    ZeVoiceContext primary;
    m.ProcessBuffer(&primary, values, 8);
    ASSERT_NE(m.GetPrimaryVoiceValue(), ZeParameterModulation::kNoValue);
    EXPECT_DOUBLE_EQ(editor->indicator->GetLevel(), double(values[7])) << "the value the block moved the parameter to";

    m.enabled = false;
    m.ProcessBuffer(&primary, values, 8);
    EXPECT_DOUBLE_EQ(editor->indicator->GetLevel(), ZeModulationLevelMeter::ToLevel(m.GetDisplayTotal(true)))
        << "a switched-off modulation shows the sources' level again";
}

TEST(ZeModulationEditorTest, PictureOfTwoRows)
{
    ModEditorFixture f;
    ZeParameterModulation& m = f.Modulation();
    ZeModulationEditor::ApplySourceChoice(m, 0, 0, 0, 3);
    ZeModulationEditor::ApplySourceChoice(m, 1, 0, 1, 3);
    ZeModulationEditor::ApplySourceChoice(m, 0, 1, 2, 3);
    m.GetSource(0, 1).op = ZeParameterModulation::Add;
    m.GetDepth()->SetValue(0.5);
    auto editor = f.Open();
    editor->Invalidate();
    f.scope.system.Frame(editor.get());
    ZeBitmap shot = *f.scope.system.GetBackBuffer(editor.get());
    EXPECT_GT(shot.GetWidth(), 200);
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("ModulationEditorTwoRows.png")));
}

TEST(ZeModulationEditorTest, ActionsAreUndoStepsAndFailuresGoToTheErrorBox)
{
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    controlstest::StyledScope scope;
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    plugin->Setup();
    ModEditorSource source(false);
    ZeModulatorSet set;
    set.Add(&source, ZeString("Env 1"), ZeString());
    source.Setup(nullptr, ZeString());
    set.BindEngine(plugin);
    ZeDoubleParameter parameter;
    parameter.SetupRange(nullptr, ZeString("Drive"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
    parameter.SetModulation(std::make_unique<ZeParameterModulation>(&set, &parameter, nullptr));
    auto window = scope.MakeWindow("Editor");
    ZeModulationEditor editor(window.get(), parameter.GetModulation());

    const int32_t before = plugin->GetUndoHistory().GetCount();
    const int32_t suspension = plugin->m_undoSuspension.load();
    editor.RunAction(
        [&]
        {
            editor.RunAction([&] { plugin->gain.SetValue(3.0); });
            plugin->gain.SetValue(6.0);
        });
    EXPECT_EQ(plugin->GetUndoHistory().GetCount(), before + 1) << "a nested action is part of the same step";
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());

    editor.RunAction([] { throw ZeException(ZeString(), ZeString("Could not acquire lock.")); });
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not acquire lock.");
    EXPECT_EQ(plugin->m_undoSuspension.load(), suspension) << "the failed action ended its step";
}

// The editor of a plug-in's parameter carries the per-voice "Map" caption button, which shows the
// plug-in's per-voice mappings over the editor; Depth's own texts, in every control of it, tell
// the value the depth reaches.
TEST(ZeModulationEditorTest, ThePluginsEditorHasTheMapButtonAndDepthTellsItsReach)
{
    controlstest::StyledScope scope;
    auto* sine = new ZeSineTestPlugin();
    ZeTestHost host(sine);
    sine->SetupGainModulation(1);
    auto window = scope.MakeWindow("Editor");
    ZeParameterModulation& m = *sine->gain.GetModulation();
    ZeModulationEditor editor(window.get(), &m);
    ZeCaptionButton* map = nullptr;
    for (ZeCaptionButton* button : editor.captionButtons)
        if (button->id == ZeString("Map"))
            map = button;
    ASSERT_NE(map, nullptr);
    ZeControlEventArgs click{0, &editor, {}};
    map->ClickEvent.ExecuteImmediately(click);
    ZeAudioPluginEditor& pluginEditor = ZeAudioPluginEditor::Of(*sine);
    ASSERT_NE(pluginEditor.m_reportWindow, nullptr);
    EXPECT_EQ(pluginEditor.m_reportWindow->caption.ToUTF8(), "All current per-voice mappings");
    pluginEditor.m_reportWindow.reset();

    sine->gain.SetValue(0.25);
    ZeDoubleParameter& depth = *m.GetDepth();
    for (const double value : {0.0, 0.5, -1.0})
    {
        SCOPED_TRACE(value);
        depth.SetValue(value);
        const double x = 0.5 * value + 0.5;
        EXPECT_EQ(depth.GetBinding()->GetValueText(), m.GetDepthText(x));
        EXPECT_EQ(depth.GetValueTextAt(x), m.GetDepthText(x));
    }
    EXPECT_EQ(m.GetDepthText(0.75).ToUTF8(), "50.00% , max " + sine->gain.GetValueTextAt(0.75).ToUTF8());
}

// A modulation source dragged onto the modulation editor's window gets a slot of the edited
// modulation at 20 %, shown on the slots at once; a drag of a source the set does not have, or of
// anything else, changes nothing.
TEST(ZeModulationEditorTest, ASourceDroppedOnTheEditorGetsASlot)
{
    ModEditorFixture f;
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    auto editor = f.Open();
    ZeButton* target = editor->sourceButtons[0][0];
    const ZeSize size = target->GetShownSize();
    const ZePoint at{target->windowPosition.x + size.width / 2, target->windowPosition.y + size.height / 2};
    const auto drop = [&](const char* text)
    {
        ZeControl::StartDragDrop(f.window.get(), ZeString::FromUTF8(text));
        f.scope.system.PostMouse(target->window, WM_MOUSEMOVE, at, kModifierLeftButton);
        f.scope.system.PostMouse(target->window, WM_LBUTTONUP, at);
        f.scope.system.ProcessMessages();
        EXPECT_EQ(ZeWindows::s_dragSource, nullptr) << text;
    };
    drop("aDdd2");
    ASSERT_EQ(f.Modulation().count, 1);
    EXPECT_EQ(f.Modulation().GetSource(0, 0).index, 2);
    EXPECT_NEAR(f.Modulation().GetSource(0, 0).amount->GetValue(), 0.2, 1e-12);
    EXPECT_EQ(editor->sourceButtons[0][0]->GetContentHandle()->GetText(), ZeString("Random 1"));
    EXPECT_EQ(ModEditorAvailability(*editor), "##..|#...|....|....") << "the next source and row open";
    for (const char* text : {"aDdd4", "Random 1"})
        drop(text);
    EXPECT_EQ(f.Modulation().count, 1);
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
}

// The Enable switch turns the window's contents off with the modulation, never the window: its
// caption row stays live, so the modulation can be switched on again from the same window.
TEST(ZeModulationEditorTest, TheEnableSwitchKeepsItsCaptionRowLive)
{
    ModEditorFixture f;
    ZeParameterModulation& m = f.Modulation();
    m.enabled = false;
    ZeModulationEditor::ApplySourceChoice(m, 0, 0, 0, 3); // a used slot: its depth is live when on
    auto editor = f.Open();
    editor->ActualiseSlots();
    ASSERT_NE(editor->enableButton, nullptr);
    ASSERT_NE(editor->depthControls[0][0], nullptr);
    EXPECT_TRUE(editor->flags.enabled);
    EXPECT_FALSE(editor->depthControls[0][0]->IsEnabledUpToRoot()) << "a switched-off modulation opens disabled";
    editor->LayoutWindow();
    ASSERT_NE(editor->enableButton->panelButton, nullptr);
    EXPECT_TRUE(editor->enableButton->panelButton->IsEnabledUpToRoot());

    EXPECT_TRUE(editor->enableButton->SetSwitched(true));
    EXPECT_TRUE(m.enabled);
    EXPECT_TRUE(editor->depthControls[0][0]->IsEnabledUpToRoot());
    EXPECT_TRUE(editor->enableButton->SetSwitched(false));
    EXPECT_FALSE(editor->depthControls[0][0]->IsEnabledUpToRoot());
    EXPECT_TRUE(editor->enableButton->panelButton->IsEnabledUpToRoot()) << "the switch itself stays usable";

    // A modulation switched on elsewhere (a preset, an undo) shows at the next refresh.
    m.enabled = true;
    editor->Refresh();
    EXPECT_TRUE(editor->depthControls[0][0]->IsEnabledUpToRoot());
}
