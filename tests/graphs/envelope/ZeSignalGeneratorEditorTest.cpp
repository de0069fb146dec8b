// Tests of the signal generator editor, its viewer and shape menu, its bar graphs and its settings
// and harmonics generator windows: values reach the generator and come back.
#include "graphs/envelope/ZeSignalGeneratorEditor.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeEvent.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/settings/ZeGlobalSettings.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeBarGraph.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "graphs/envelope/ZeHarmonicsGeneratorWindow.h"
#include "graphs/envelope/ZeSignalGeneratorPreviewButton.h"
#include "graphs/envelope/ZeSignalGeneratorSettingsWindow.h"
#include "graphs/envelope/ZeStepSequencerWindow.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/layouts/ZeControlFactory.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using controlstest::StyledScope;

// An editor that owns its generator, filling a headless window, with a count of its ChangeEvent
// firings. The members' order matters: scope is declared first and so is destroyed last, after the
// window. The editor is a raw pointer that the fixture does not delete; the test that deletes it
// itself sets it to null.
struct EditorFixture
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Window");
    ZeSignalGeneratorEditor* editor = nullptr;
    int32_t changes = 0;

    EditorFixture()
    {
        // The shape tables are built before the editor, because its constructor makes a generator
        // of its own when none is passed in.
        ZeSignalShapeTables::Build();
        editor = new ZeSignalGeneratorEditor(window.get(), ZeString("Editor"));
        window->SetOverlayControl(editor);
        // The handler captures the fixture's address, so a fixture must stay where it was built.
        // Tests compare changes with a value taken just before an edit, which keeps firings during
        // the setup out of the result.
        editor->ChangeEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++changes; });
        graphstest::ShowHeadless(scope, *window);
    }
    // Follows the editor's current generator pointer at each call, so it may be used only while
    // the editor exists.
    ZeSignalGenerator& Gen() { return *editor->generator; }
    // Gives null both for an id that is not there and for a control of another class, so one
    // ASSERT_NE on the result covers the two cases.
    template <class T> T* Find(const char* id) { return dynamic_cast<T*>(editor->FindControl(ZeString::FromUTF8(id))); }
};

// [SECTION] Editor

// The two pages carry the framework's texts of their modes as help, and the editor's own help ends
// with the generator's general text.
TEST(ZeSignalGeneratorEditorTest, PagesAndEditorHelpComeFromTheFrameworkTexts)
{
    // The test sets the globals up and tears them down itself. If they were already live, its
    // TearDown would take them away from whoever made them.
    ASSERT_FALSE(ZeFrameworkGlobals::IsLive());
    ZeFrameworkGlobals& globals = ZeFrameworkGlobals::Get();
    globals.SetUp();
    {
        // The inner block ends the fixture before TearDown, so the editor is gone before the
        // globals that supplied its help texts.
        EditorFixture f;
        const struct
        {
            // The index into modePanels: 0 is the normal page, 1 the harmonics page.
            int32_t page;
            const char* key;
            const char* start;
        } pages[] = {{0, "F_SignalGenerator_Normal", "<name>Normal mode</name>"},
                     {1, "F_SignalGenerator_Harmonics", "<name>Harmonics mode</name>"}};
        for (const auto& page : pages)
        {
            SCOPED_TRACE(page.key);
            const ZeString text = globals.GetText(ZeString::FromUTF8(page.key));
            // A search backwards from position 0 can match only at position 0, so the result is 0
            // when the text begins with the given words and npos otherwise. The rest of the text
            // is left open.
            EXPECT_EQ(text.ToUTF8().rfind(page.start, 0), 0u) << text.ToUTF8();
            EXPECT_EQ(f.editor->modePanels[page.page]->help, text);
        }
        f.editor->SetHelp(ZeString("<name>Oscillator</name> shape."));
        ZeXMLElement element;
        f.editor->GetHelp(element);
        const std::string info = element.GetAttributeString(ZeString("info"), ZeString()).ToUTF8();
        const std::string general = globals.GetText(ZeString("F_SignalGenerator")).ToUTF8();
        // With an empty general text the comparison below would hold for the editor's own help
        // alone, so this makes sure there is something to append.
        EXPECT_FALSE(general.empty());
        // The two texts are joined directly, own help first, with nothing put between them.
        EXPECT_EQ(info, "<name>Oscillator</name> shape." + general);
    }
    globals.TearDown();
}

TEST(ZeSignalGeneratorEditorTest, LayoutFormOwnsAGeneratorAndShowsTheNormalPage)
{
    EditorFixture f;
    ASSERT_NE(f.editor->ownedGenerator, nullptr);
    EXPECT_EQ(f.editor->generator, f.editor->ownedGenerator.get());
    EXPECT_EQ(f.editor->controlType, 5);
    // The search starts at the editor but goes down through its children: "Custom", for example,
    // sits under "Trackers", and "Generator" lies on the harmonics page, which is hidden at this
    // point. An id is therefore found whatever page is showing.
    for (const char* id : {"ModeShape",     "ConvertToHarmonics",
                           "ModeHarmonics", "ModeNormal",
                           "Trackers",      "Shape",
                           "sin",           "tri",
                           "rect",          "saw",
                           "Custom",        "CustomShapeDepth",
                           "Step",          "StepDepth",
                           "Smooth",        "Advanced",
                           "Presets",       "Randomize",
                           "Viewer",        "Harmonics",
                           "spacer",        "Generator",
                           "Random",        "Magnitudes",
                           "Phases"})
        EXPECT_NE(f.editor->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_TRUE(f.editor->modePanels[0]->flags.visible);
    EXPECT_FALSE(f.editor->modePanels[1]->flags.visible);
    EXPECT_TRUE(f.editor->modeButtons[0]->IsSwitched());
    EXPECT_TRUE(f.editor->convertButton->flags.enabled);
    // The viewer holds the address of the generator's edited phase, so a drag writes that field
    // directly and there is no second value to keep in step.
    EXPECT_EQ(f.editor->viewer->draggedValue, &f.Gen().edited.Phase);
    EXPECT_EQ(f.editor->viewer->minimalClientSize.height, 170);
    // The quick-shape pictures are drawn: one period of each shape.
    for (const ZeAlphaMask* mask :
         {&f.editor->sineIcon, &f.editor->triangleIcon, &f.editor->rectangleIcon, &f.editor->sawIcon})
    {
        // Counts mask pixels above half strength; each comparison adds 0 or 1. More than 25 of
        // them means that a curve was drawn, without tying the test to exact pixels.
        int32_t lit = 0;
        for (int32_t y = 0; y < mask->GetHeight(); ++y)
            for (int32_t x = 0; x < mask->GetWidth(); ++x)
                lit += mask->GetRow(y)[x] > 128;
        EXPECT_GT(lit, 25);
    }

    // The layout word makes the same control.
    ZeSignalGeneratorEditor::Register();
    EXPECT_NE(ZeControlFactory::Get().FindElementCreator(ZeString("signalgeneratoreditor")), nullptr);
}

TEST(ZeSignalGeneratorEditorTest, KnobsWriteTheGeneratorAndRebuildItsTable)
{
    EditorFixture f;
    // One row per knob: the generator field it writes, the value to give it and the top of its
    // range, which starts at 0 and is needed to turn the value into a knob position.
    struct Case
    {
        const char* name;
        ZeKnob* knob;
        double* target;
        double value;
        double range;
    } cases[] = {
        {"shape", f.editor->shapeKnob, &f.Gen().edited.value, 13.0, 15.0},
        {"custom", f.editor->customKnob, &f.Gen().edited.EnvelopeDepth, 0.5, 1.0},
        {"step", f.editor->stepKnob, &f.Gen().edited.StepDepth, 0.25, 1.0},
        {"smooth", f.editor->smoothKnob, &f.Gen().edited.Smoothness, 0.75, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t before = f.changes;
        ASSERT_NE(c.knob, nullptr);
        // The binding takes a position from 0 to 1. For the shape 13.0 / 15.0 = 0.8667, which must
        // come back as 13.0 in the generator; the other three ranges end at 1, so value and
        // position are equal.
        c.knob->binding->SetNormalized(c.value / c.range);
        c.knob->FireChangeEvent();
        EXPECT_NEAR(*c.target, c.value, 1e-9);
        // One knob edit must reach the editor's listeners exactly once. A second firing would make
        // an owner handle the same edit twice.
        EXPECT_EQ(f.changes, before + 1);
    }
    // The active settings follow (the table was rebuilt from them): a saw at 13.
    EXPECT_NEAR(f.Gen().active.value, 13.0, 1e-9);
    EXPECT_NEAR(f.Gen().active.Smoothness, 0.75, 1e-9);
    EXPECT_EQ(f.editor->shapeKnob->binding->GetValueText(), ZeSignalShapeTables::FormatPosition(13.0));

    // Values set elsewhere come back into the knobs.
    f.Gen().edited.StepDepth = 1.0;
    // A plain write to the field raises no event, so the editor is asked to read its values again.
    f.editor->Actualise();
    EXPECT_NEAR(f.editor->stepKnob->binding->GetNormalized(), 1.0, 1e-9);
}

TEST(ZeSignalGeneratorEditorTest, OwnerParameterAndAssignableOnlyMarkChanged)
{
    EditorFixture f;
    // The generator only needs a non-null owner pointer here, so the address of a plain int will
    // do.
    int dummy = 0;
    f.Gen().ownerParameter = &dummy;
    f.Gen().Assignable = true;
    f.Gen().edited.StepDepth = 0.5;
    // With an owner set and Assignable on, the refresh stops after marking the generator changed:
    // the edited step depth is 0.5 while the active one stays at 0.0 until someone commits it.
    f.editor->StandardRefresh();
    EXPECT_TRUE(f.Gen().IsChanged());
    EXPECT_EQ(f.Gen().active.StepDepth, 0.0);
    // A quick shape never rebuilds a generator an owner parameter drives.
    f.Gen().Assignable = false;
    // The owner is still set, so the quick shape writes 11 into the edited settings and leaves the
    // active ones behind, even though Assignable is now off.
    f.editor->OnQuickShape(11);
    EXPECT_EQ(f.Gen().edited.value, 11.0);
    EXPECT_NE(f.Gen().active.value, 11.0);
    // Without Assignable a knob edit rebuilds the table itself.
    f.editor->StandardRefresh();
    // The owner pointer alone does not hold back a standard refresh; that takes Assignable as
    // well. The quick shape above is stricter, as an owner by itself is enough to stop its
    // rebuild.
    EXPECT_EQ(f.Gen().active.value, 11.0);
    // The step depth from the first edit is committed in the same go, since the refresh takes over
    // what is pending and not just the last change.
    EXPECT_EQ(f.Gen().active.StepDepth, 0.5);
    // The int was declared after the fixture and is destroyed before it. Clearing the pointer
    // keeps the generator from holding a dead address while the fixture goes.
    f.Gen().ownerParameter = nullptr;
}

// Counts the firings of each of a generator's own events.
struct EventCounter
{
    // The handlers are attached under this receiver and capture the counter's address, so a
    // counter must not be copied or moved once it is built.
    ZeEventReceiver receiver;
    int32_t settings[kZeSignalGeneratorSettingCount] = {};
    int32_t harmonicsGenerator[kZeHarmonicsGeneratorSettingCount] = {};
    int32_t magnitudes = 0, phases = 0;
    // The harmonic index each event carried, in order of arrival. The length of the list gives the
    // number of firings as well.
    std::vector<int32_t> levelIndexes, phaseIndexes;

    explicit EventCounter(ZeSignalGenerator& generator)
    {
        // The index is captured by value, so each handler adds to the slot of its own event. A
        // capture by reference would leave all of them pointing at the loop variable after it has
        // gone.
        for (int32_t i = 0; i < kZeSignalGeneratorSettingCount; ++i)
            generator.settingEvents[i].AddHandler(&receiver, [this, i](ZeSignalGeneratorEventArgs&) { ++settings[i]; });
        for (int32_t i = 0; i < kZeHarmonicsGeneratorSettingCount; ++i)
            generator.harmonicsGeneratorEvents[i].AddHandler(&receiver, [this, i](ZeSignalGeneratorEventArgs&)
                                                             { ++harmonicsGenerator[i]; });
        generator.OnMagnitudesChanged.AddHandler(&receiver, [this](ZeSignalGeneratorEventArgs&) { ++magnitudes; });
        generator.OnPhasesChanged.AddHandler(&receiver, [this](ZeSignalGeneratorEventArgs&) { ++phases; });
        generator.OnHarmonicLevel.AddHandler(&receiver,
                                             [this](ZeSignalGeneratorEventArgs& a) { levelIndexes.push_back(a.step); });
        generator.OnHarmonicPhase.AddHandler(&receiver,
                                             [this](ZeSignalGeneratorEventArgs& a) { phaseIndexes.push_back(a.step); });
    }
    // Uses the setting's enum value as the index, so the enum must keep the order of the
    // generator's settingEvents array.
    int32_t Of(ZeSignalGeneratorSetting setting) const { return settings[static_cast<int32_t>(setting)]; }
    // Sums the setting events of all kinds. Read together with Of, it shows that an edit ran the
    // expected event and no other: Of gives 1 while the total grows by just 1.
    int32_t Total() const
    {
        int32_t total = 0;
        for (int32_t n : settings)
            total += n;
        return total;
    }
};

TEST(ZeSignalGeneratorEditorTest, EveryEditRunsItsSettingsOwnEvent)
{
    EditorFixture f;
    EventCounter counter(f.Gen());
    struct Case
    {
        const char* name;
        ZeKnob* knob;
        ZeSignalGeneratorSetting setting;
    };
    const Case cases[] = {{"Shape", f.editor->shapeKnob, ZeSignalGeneratorSetting::Shape},
                          {"Custom", f.editor->customKnob, ZeSignalGeneratorSetting::Custom},
                          {"Step", f.editor->stepKnob, ZeSignalGeneratorSetting::Step},
                          {"Smooth", f.editor->smoothKnob, ZeSignalGeneratorSetting::Smooth}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t before = counter.Total();
        ZeKnob* knob = c.knob;
        ASSERT_NE(knob, nullptr);
        knob->binding->SetNormalized(0.5);
        knob->FireChangeEvent();
        // Runs whatever the edit put in the queue before anything is counted, so that a late or
        // doubled event would show up in the totals too.
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(counter.Of(c.setting), 1);
        EXPECT_EQ(counter.Total(), before + 1) << "only the knob's own event";
    }
    // A change of the viewer is a change of the phase, since that is the value it drags.
    f.editor->viewer->FireChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(counter.Of(ZeSignalGeneratorSetting::Phase), 1);
    f.editor->OnQuickShape(13);
    // The loop already ran the Shape event once through the knob. The quick shape makes it two and
    // the menu choice below makes it three.
    EXPECT_EQ(counter.Of(ZeSignalGeneratorSetting::Shape), 2);
    f.editor->OnShapeChosen(11);
    EXPECT_EQ(counter.Of(ZeSignalGeneratorSetting::Shape), 3);

    ZeControlEventArgs bar;
    // The magnitudes event is run once and the phases event twice, so handlers swapped between the
    // two graphs would give counts of 2 and 1 instead of 1 and 2.
    f.editor->magnitudesSource.ValueEvent.ExecuteImmediately(bar);
    f.editor->phasesSource.ValueEvent.ExecuteImmediately(bar);
    f.editor->phasesSource.ValueEvent.ExecuteImmediately(bar);
    EXPECT_EQ(counter.magnitudes, 1);
    EXPECT_EQ(counter.phases, 2);
}

TEST(ZeSignalGeneratorEditorTest, GroupChangesFromElsewhereReachTheKnobs)
{
    EditorFixture f;
    for (int32_t group = 0; group < kZeSignalGeneratorGroupCount; ++group)
    {
        SCOPED_TRACE(group);
        // Each group gets a depth of its own, 0.1 for the first, 0.2 for the second and so on. A
        // group that failed to refresh the knob would leave the previous group's value there and
        // be noticed. The step range ends at 1, so this works for up to ten groups.
        const double depth = 0.1 * (group + 1);
        f.Gen().edited.StepDepth = depth;
        f.Gen().NotifyGroupChanged(static_cast<ZeSignalGeneratorGroup>(group));
        // The knob is read after the queue has run, which lets a refresh arrive by way of the
        // queue.
        ZeGlobalEventQueue().Run();
        EXPECT_NEAR(f.editor->stepKnob->binding->GetNormalized(), depth, 1e-9);
    }
    // An edited envelope does as much.
    f.Gen().edited.Smoothness = 0.75;
    ZeEnvelope* envelope = &f.Gen().transform;
    // This event is run at once and the knob is checked straight after it, with no run of the
    // queue in between.
    f.Gen().transform.events[0].ExecuteImmediately(envelope);
    EXPECT_NEAR(f.editor->smoothKnob->binding->GetNormalized(), 0.75, 1e-9);
}

// Stands in for the owner of a generator and writes down each connection the editor asks for, in
// order.
struct OwnerRecord
{
    std::vector<std::pair<ZeSignalGeneratorSetting, ZeControl*>> connected;
    // A plain static function, so it learns its object only from the void pointer. The cast is
    // right as long as the generator's ownerParameter was set to an OwnerRecord.
    static void Connect(void* owner, ZeSignalGeneratorSetting setting, ZeControl* control)
    {
        static_cast<OwnerRecord*>(owner)->connected.emplace_back(setting, control);
    }
};

TEST(ZeSignalGeneratorEditorTest, KnobsConnectToTheOwnersParameters)
{
    StyledScope scope;
    ZeSignalShapeTables::Build();
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Window");
    ZeSignalGenerator generator;
    OwnerRecord owner;
    // Without an owner nothing is connected.
    {
        // The callback is passed here as well, so it is the missing owner parameter alone that
        // keeps the editor from connecting. The editor ends with the block, before the second one
        // is made.
        ZeSignalGeneratorEditor alone(window.get(), ZeString("Alone"), &generator, false, &OwnerRecord::Connect);
        EXPECT_TRUE(owner.connected.empty());
    }
    // The owner must be in place before the editor is built, because the connections are made in
    // the constructor: the four are expected right after it.
    generator.ownerParameter = &owner;
    ZeSignalGeneratorEditor editor(window.get(), ZeString("Editor"), &generator, false, &OwnerRecord::Connect);
    ASSERT_EQ(owner.connected.size(), 4u);
    // The order counts too: shape, custom, step, smooth.
    const std::pair<ZeSignalGeneratorSetting, ZeControl*> expected[] = {
        {ZeSignalGeneratorSetting::Shape, editor.shapeKnob},
        {ZeSignalGeneratorSetting::Custom, editor.customKnob},
        {ZeSignalGeneratorSetting::Step, editor.stepKnob},
        {ZeSignalGeneratorSetting::Smooth, editor.smoothKnob}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(owner.connected[i].first, expected[i].first) << i;
        EXPECT_EQ(owner.connected[i].second, expected[i].second) << i;
    }
    // The owner record is destroyed before the generator, which was declared earlier, so the
    // generator must not go on pointing at it.
    generator.ownerParameter = nullptr;
}

TEST(ZeSignalGeneratorEditorTest, HarmonicsGraphsZoomTogetherInTheGeneratorsZoomRecord)
{
    EditorFixture f;
    // Zooming one graph writes the range into the generator, and the other graph reads its range
    // from there. That shared record is what keeps the two together; neither graph is told about
    // the other.
    f.editor->magnitudesGraph->SetViewX(0.25, 0.5);
    EXPECT_DOUBLE_EQ(f.Gen().viewMinX, 0.25);
    EXPECT_DOUBLE_EQ(f.Gen().viewMaxX, 0.5);
    EXPECT_DOUBLE_EQ(f.editor->phasesGraph->GetViewXStart(), 0.25);
    EXPECT_DOUBLE_EQ(f.editor->phasesGraph->GetViewXEnd(), 0.5);
    // A stored zoom shows in both graphs.
    f.Gen().viewMinX = 0.5;
    f.Gen().viewMaxX = 0.75;
    // No refresh is called after the two writes: both graphs read the record when asked. The start
    // is checked on one graph and the end on the other, so each has to follow it.
    EXPECT_DOUBLE_EQ(f.editor->magnitudesGraph->GetViewXStart(), 0.5);
    EXPECT_DOUBLE_EQ(f.editor->phasesGraph->GetViewXEnd(), 0.75);
}

TEST(ZeSignalGeneratorEditorTest, QuickShapesAndTheShapeMenu)
{
    EditorFixture f;
    // The button's id and the shape position it must set on the scale from 0 to 15.
    struct Case
    {
        const char* id;
        double shape;
    } cases[] = {{"sin", 5}, {"tri", 1}, {"rect", 11}, {"saw", 13}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto* button = f.Find<ZeButton>(c.id);
        ASSERT_NE(button, nullptr);
        ZeControlEventArgs args;
        args.control = button;
        // Runs the button's click event directly, without a mouse message.
        button->clickEvent.ExecuteImmediately(args);
        EXPECT_EQ(f.Gen().edited.value, c.shape);
        // No owner parameter is set in this fixture, so a quick shape is committed at once and the
        // active value follows the edited one.
        EXPECT_EQ(f.Gen().active.value, c.shape);
    }
    // The menu lists the 16 shapes with their pictures; a choice sets the shape position.
    f.editor->OnShapeMenu();
    auto* menu = dynamic_cast<ZeMenu*>(f.editor->shapeMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetCount(), 16);
    EXPECT_EQ(menu->columnCount, 4);
    ZeBitmap* icon = f.editor->GetShapeMenuIcon(5);
    ASSERT_NE(icon, nullptr);
    // An odd width and height give the picture a true middle column and row.
    EXPECT_EQ(icon->GetWidth() % 2, 1);
    EXPECT_EQ(icon->GetHeight() % 2, 1);
    // The same bitmap comes back for a second request, so a picture is made once and kept.
    EXPECT_EQ(f.editor->GetShapeMenuIcon(5), icon);
    for (int32_t i = 0; i < 16; ++i)
    {
        const ZeContentPtr shown = menu->GetMenuItem(i)->GetContent();
        ASSERT_NE(shown.Get(), nullptr);
        // A menu item's index is its shape position: item 7 bears the name of shape 7, and
        // choosing it below sets 7.0.
        EXPECT_EQ(shown.GetText().ToUTF8(), ZeSignalShapeTables::GetMorphName(i));
        EXPECT_EQ(shown.Get()->arrangement, 3);
        EXPECT_EQ(shown.Get()->alignment, 25);
    }
    ZeControlEventArgs choice;
    choice.code = 7;
    menu->ChosenEvent.ExecuteImmediately(choice);
    EXPECT_EQ(f.Gen().edited.value, 7.0);
    EXPECT_EQ(f.Gen().active.value, 7.0);
    // Values that are not one of the shapes 0 to 15 must leave the shape as it was, here at the 7
    // chosen last.
    for (int64_t ignored : {-1, 100, 1000})
    {
        f.editor->OnShapeChosen(ignored);
        EXPECT_EQ(f.Gen().edited.value, 7.0);
    }
}

// With Ctrl held the menu's trigger puts the phase back to 0 through the phase's own event and opens
// no menu.
TEST(ZeSignalGeneratorEditorTest, CtrlOnTheShapeMenuResetsThePhase)
{
    EditorFixture f;
    f.Gen().edited.Phase = 0.4;
    int32_t phaseEvents = 0;
    f.Gen()
        .SettingEvent(ZeSignalGeneratorSetting::Phase)
        .AddHandler(f.window.get(), [&phaseEvents](ZeSignalGeneratorEventArgs&) { ++phaseEvents; });
    // The menu trigger takes no modifier argument; the editor asks the system for the keys held.
    // The state is put back to 0 right after the call so that Ctrl does not stay down for the rest
    // of the test.
    f.scope.system.modifiers = kModifierControl;
    f.editor->OnShapeMenu();
    f.scope.system.modifiers = 0;
    EXPECT_EQ(f.Gen().edited.Phase, 0.0);
    EXPECT_EQ(f.Gen().active.Phase, 0.0);
    // The count shows that the reset went through the phase's event, so listeners hear of it; a
    // bare write of 0 would leave it at 0.
    EXPECT_EQ(phaseEvents, 1);
    EXPECT_EQ(f.editor->shapeMenu, nullptr);
}

// A shape menu still open when the editor goes is deleted while the editor is whole, so that its
// destruction handler never writes the slot of an editor whose own part is gone.
TEST(ZeSignalGeneratorEditorTest, AnOpenShapeMenuGoesWhileTheEditorIsWhole)
{
    EditorFixture f;
    f.editor->OnShapeMenu();
    graphstest::ExpectMenuGoesWhileOwnerIsWhole(f.window, f.editor, f.editor->shapeMenu);
}

TEST(ZeSignalGeneratorEditorTest, ModeButtonsKeepTheHarmonicsAndOnlyConvertComputesThem)
{
    EditorFixture f;
    // A marker in the fourth harmonic. Switching modes must leave it alone, while a real
    // conversion overwrites it, so its value tells which of the two happened.
    f.Gen().editedSpectrum.magnitudes[3] = 0.5f;
    f.editor->OnModeButton(1);
    EXPECT_EQ(f.Gen().Mode, ZeSignalGenerator::Harmonics);
    EXPECT_FALSE(f.editor->modePanels[0]->flags.visible);
    EXPECT_TRUE(f.editor->modePanels[1]->flags.visible);
    EXPECT_FALSE(f.editor->convertButton->flags.enabled);
    EXPECT_TRUE(f.editor->modeButtons[1]->IsSwitched());
    EXPECT_EQ(f.Gen().editedSpectrum.magnitudes[3], 0.5f);
    // Convert does nothing on the harmonics page.
    f.editor->OnConvert();
    EXPECT_EQ(f.Gen().editedSpectrum.magnitudes[3], 0.5f);
    f.editor->OnModeButton(0);
    EXPECT_EQ(f.Gen().editedSpectrum.magnitudes[3], 0.5f);
    EXPECT_TRUE(f.editor->convertButton->flags.enabled);
    // A sine converts into (nearly) the fundamental alone.
    f.editor->OnQuickShape(5);
    f.editor->OnConvert();
    EXPECT_EQ(f.Gen().Mode, ZeSignalGenerator::Harmonics);
    // Index 0 is the fundamental and index 3 the fourth harmonic. A converted sine has its energy
    // in the first, so the marker of 0.5 has to fall below 0.05 while the fundamental rises above
    // 0.5.
    EXPECT_LT(f.Gen().editedSpectrum.magnitudes[3], 0.05f);
    EXPECT_GT(f.Gen().editedSpectrum.magnitudes[0], 0.5f);
}

// The assignable box is bound to the generator's flag: it writes it, and shows a change made elsewhere
// (a preset or a loaded state).
TEST(ZeSignalGeneratorEditorTest, AssignableBoxIsBoundToTheGeneratorFlag)
{
    EditorFixture f;
    f.Gen().Assignable = false;
    ZeCheckBox* box = f.editor->AddAssignableCheckBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsChecked());
    // The toggle must reach the flag by itself. In the other direction the box is read right after
    // the flag is written, with no refresh in between, so it keeps no state of its own.
    box->Toggle();
    EXPECT_TRUE(f.Gen().Assignable);
    f.Gen().Assignable = false;
    EXPECT_FALSE(box->IsChecked());
    f.Gen().Assignable = true;
    EXPECT_TRUE(box->IsChecked());
}

TEST(ZeSignalGeneratorEditorTest, HarmonicAxisCountAndBars)
{
    EditorFixture f;
    // The axis has one line more than there are harmonics, as the lines stand at the edges of the
    // bars: 33 lines for 32 bars at the start, 2 for 1 and 9 for 8.
    EXPECT_EQ(f.editor->harmonicAxis.GetLineCount(), 33);
    auto* count = f.Find<ZeValueButton>("Harmonics");
    ASSERT_NE(count, nullptr);
    // The count keeps 8 style units of room on each side in its row; its label stretches across
    // with text alignment code 25.
    EXPECT_EQ(count->layoutBorder.x, 8);
    auto* label = f.Find<ZeLabel>("HarmonicsLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->layoutRatio.x, 100);
    EXPECT_EQ(label->layoutPlacement, 0);
    EXPECT_EQ(label->GetContentHandle()->Get()->textFlags, 25);
    // The smallest count is the edge case: a single bar needs a line at each end, at 0.0 and at
    // 1.0.
    f.Gen().harmonicsCount = 1;
    f.editor->OnHarmonicCountChanged();
    ASSERT_EQ(f.editor->harmonicAxis.GetLineCount(), 2);
    EXPECT_EQ(f.editor->harmonicAxis.GetLine(0).position, 0.0);
    EXPECT_EQ(f.editor->harmonicAxis.GetLine(1).position, 1.0);
    f.Gen().harmonicsCount = 8;
    f.editor->OnHarmonicCountChanged();
    EXPECT_EQ(f.editor->harmonicAxis.GetLineCount(), 9);

    // A bar edit writes the edited spectrum and rebuilds.
    f.editor->OnModeButton(1);
    // The harmonics page was hidden when the fixture laid out the window. Showing it again after
    // the mode switch gives the graphs the size and place that the pointer positions below depend
    // on.
    graphstest::ShowHeadless(f.scope, *f.window);
    ZeGraphEditor& ed = *f.editor->magnitudesGraph;
    ZeBarGraph& bars = f.editor->magnitudesSource;
    bars.UpdateTransform(ed);
    const int32_t before = f.changes;
    ZeControlMessage m;
    m.code = ZeControlMessage::LeftDown;
    // Bar n spans n to n + 1 on the horizontal axis, so 2.5 is the middle of the bar with index 2.
    // The mapping gives positions within the graph editor, while messages carry window positions,
    // hence the added windowPosition.
    m.x = static_cast<int32_t>(std::lround(bars.mapping.PixelX(2.5))) + ed.windowPosition.x;
    m.y = static_cast<int32_t>(std::lround(bars.mapping.PixelY(0.75))) + ed.windowPosition.y;
    EXPECT_EQ(bars.OnMessage(ed, m), 1);
    // The pointer can hit only whole pixels, so the value read back may be a little off 0.75. The
    // tolerance allows for that rounding.
    EXPECT_NEAR(f.Gen().editedSpectrum.magnitudes[2], 0.75, 0.05);
    EXPECT_NEAR(f.Gen().activeSpectrum.magnitudes[2], 0.75, 0.05);
    EXPECT_EQ(f.changes, before + 1);
    m.code = ZeControlMessage::LeftUp;
    EXPECT_EQ(bars.OnMessage(ed, m), 1);

    // "Random" gives a new generated set.
    const ZeHarmonicSpectrum first = f.Gen().editedSpectrum;
    const uint32_t seed = f.Gen().seed;
    f.editor->OnRandomHarmonics(false);
    EXPECT_NE(f.Gen().seed, seed);
    // A new random set may repeat single bars by chance, so the test counts the bars that differ
    // and asks for at least one.
    int32_t differing = 0;
    for (int32_t i = 0; i < ZeHarmonicSpectrum::kCount; ++i)
        differing += f.Gen().editedSpectrum.magnitudes[i] != first.magnitudes[i];
    EXPECT_GT(differing, 0);
}

TEST(ZeSignalGeneratorEditorTest, ResetStateAndSavedState)
{
    EditorFixture f;
    f.Gen().edited.value = 2.5;
    f.editor->ResetState();
    // Not a return to the value before: 2.5 was set, and the reset gives the fixed starting values
    // 5, 0.25, 0.25 and 0.5.
    EXPECT_EQ(f.Gen().edited.value, 5.0);
    EXPECT_EQ(f.Gen().edited.EnvelopeDepth, 0.25);
    EXPECT_EQ(f.Gen().edited.StepDepth, 0.25);
    EXPECT_EQ(f.Gen().edited.Smoothness, 0.5);

    f.Gen().edited.value = 12.25;
    f.Gen().edited.Phase = -0.5;
    ZeXMLElement state;
    f.editor->SaveState(state);
    ASSERT_NE(state.FindSubItem(ZeString("value")), nullptr);
    // Both values are moved away from what was saved, so that finding them again proves the load
    // restored them.
    f.Gen().edited.value = 1;
    f.Gen().edited.Phase = 0;
    f.editor->LoadState(state);
    EXPECT_NEAR(f.Gen().edited.value, 12.25, 1e-9);
    // The phase is read from the active settings, so loading a state must commit it as well as
    // fill in the edited values. It also shows that a negative phase survives the round trip.
    EXPECT_NEAR(f.Gen().active.Phase, -0.5, 1e-9);
}

TEST(ZeSignalGeneratorEditorTest, AnOpenSettingsWindowSavesItsStateWhenTheEditorGoes)
{
    EditorFixture f;
    f.editor->ToggleSettingsWindow();
    ASSERT_NE(f.editor->settingsWindow, nullptr);
    graphstest::ExpectStateSavedWhenOwnerGoes(f.scope, *f.editor->settingsWindow,
                                              [&f]()
                                              {
                                                  // The editor is deleted while its window and scope
                                                  // still stand. After this the fixture's Gen and Find
                                                  // may not be called, as both go through the editor.
                                                  delete f.editor;
                                                  f.editor = nullptr;
                                              });
}

TEST(ZeSignalGeneratorEditorTest, SecondaryWindowsToggle)
{
    EditorFixture f;
    f.editor->ToggleSettingsWindow();
    ASSERT_NE(f.editor->settingsWindow, nullptr);
    ZeControl* settings = f.editor->settingsWindow.get();
    graphstest::ShowHeadless(f.scope, *settings);
    f.editor->ToggleSettingsWindow();
    // The second toggle hides the settings window and the third shows it again, and the pointer
    // stays the same throughout: this window is kept for the editor's lifetime instead of being
    // rebuilt.
    EXPECT_EQ(f.editor->settingsWindow.get(), settings);
    f.editor->ToggleSettingsWindow();
    EXPECT_EQ(f.editor->settingsWindow.get(), settings);

    // The step sequencer is built anew on every opening and deleted when hidden by its button.
    f.editor->ToggleStepSequencerWindow();
    ASSERT_NE(f.editor->stepSequencerWindow, nullptr);
    graphstest::ShowHeadless(f.scope, *f.editor->stepSequencerWindow);
    f.editor->ToggleStepSequencerWindow();
    EXPECT_EQ(f.editor->stepSequencerWindow, nullptr);

    // A window's change re-renders the generator and reaches the editor's owners.
    f.editor->ToggleHarmonicsWindow();
    ASSERT_NE(f.editor->harmonicsWindow, nullptr);
    // The comparison below asks for more than this count and not for exactly one more, as the
    // number of reports is not what is tested.
    const int32_t before = f.changes;
    // Written past the controls, so the window's change event has to be what commits it to the
    // active settings.
    f.Gen().edited.Skew = 0.5;
    f.editor->settingsWindow->FireChangeEvent();
    EXPECT_EQ(f.Gen().active.Skew, 0.5);
    EXPECT_GT(f.changes, before);
}

// [SECTION] Viewer

TEST(ZeSignalGeneratorViewerTest, DragWheelAndDoubleClickChangeThePhase)
{
    EditorFixture f;
    ZeSignalGeneratorViewer& v = *f.editor->viewer;
    // The rectangle's right edge is itself a pixel of the viewer, so the width is the difference
    // plus one.
    const int32_t width = v.clientRect.x2 - v.clientRect.x1 + 1;
    // The drag below moves by a quarter of the width in whole pixels. A very narrow viewer would
    // make that step too small to mean anything.
    ASSERT_GT(width, 20);
    const ZePoint c = graphstest::Centre(v);
    const auto send = [&](int32_t code, ZePoint p, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        ZeControlMessage m = controlstest::Message(code, p.x, p.y, modifiers);
        m.wheelDelta = wheel;
        m.param1 = 1; // no pointer moves: the drag follows the pointer
        return v.OnMessage(m);
    };
    // The code depends on the viewer's state and not on the position, so an empty point will do:
    // 12 while idle, 13 during a drag.
    EXPECT_EQ(v.GetHitTestCode(ZePoint{}, nullptr), 12);
    EXPECT_EQ(send(ZeControlMessage::LeftDown, c), 1);
    EXPECT_EQ(v.GetHitTestCode(ZePoint{}, nullptr), 13);
    const int32_t before = f.changes;
    send(ZeControlMessage::MouseMove, ZePoint{c.x + width / 4, c.y});
    // A drag across the full width is a phase change of 1. The quarter is an integer division, so
    // the expected value uses the pixels really moved: a width of 102 gives 25 pixels and 25 / 102
    // = 0.245, not 0.25.
    EXPECT_NEAR(f.Gen().edited.Phase, static_cast<double>(width / 4) / width, 1e-9);
    EXPECT_EQ(f.changes, before + 1);
    // Past the end the value stops at 1.
    send(ZeControlMessage::MouseMove, ZePoint{c.x + 4 * width, c.y});
    EXPECT_EQ(f.Gen().edited.Phase, 1.0);
    EXPECT_EQ(send(ZeControlMessage::LeftUp, c), 1);
    EXPECT_FALSE(v.dragging);
    EXPECT_EQ(f.Gen().active.Phase, 1.0);

    // A double click puts the phase back to 0, here from the 1.0 the drag ended at.
    EXPECT_EQ(send(ZeControlMessage::LeftDoubleClick, c), 1);
    EXPECT_EQ(f.Gen().edited.Phase, 0.0);
    send(ZeControlMessage::Wheel, c, 0, 240);
    // The wheel delta of 240 is two notches of 120, so one notch moves the phase by 0.01.
    EXPECT_NEAR(f.Gen().edited.Phase, 0.02, 1e-12);
    // With Ctrl the wheel is not the viewer's.
    send(ZeControlMessage::Wheel, c, kModifierControl, 240);
    EXPECT_NEAR(f.Gen().edited.Phase, 0.02, 1e-12);

    // Without a dragged value the viewer leaves the mouse alone.
    v.draggedValue = nullptr;
    send(ZeControlMessage::LeftDown, c);
    EXPECT_FALSE(v.dragging);
    EXPECT_NE(v.GetHitTestCode(ZePoint{}, nullptr), 12);
}

TEST(ZeSignalGeneratorViewerTest, HighlightColumnsAndDepthText)
{
    struct Case
    {
        const char* name;
        double position;
        int32_t expected;
    } cases[] = {{"start", 0.0, 10}, {"quarter", 0.25, 35}, {"wrapped", 2.25, 35}, {"one", 1.0, 110}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Columns 10 to 109 are 100 columns, so 0.25 falls on 10 + 25 = 35. Of 2.25 only the
        // fraction counts, which gives 35 again. Exactly 1.0 does not wrap to the start but gives
        // 110, one column past the right end.
        EXPECT_EQ(ZeSignalGeneratorViewer::HighlightColumn(c.position, 10, 109), c.expected);
    }
}

// The render options bend the drawn curve as the oscillator's transformation of that index does;
// mode 0 draws the plain table, and the highlight event repaints the viewer.
TEST(ZeSignalGeneratorViewerTest, RenderOptionsBendTheCurve)
{
    EditorFixture f;
    ZeSignalGeneratorViewer& v = *f.editor->viewer;
    // Paints the viewer and then reads the heights of the curve from the point list that the
    // painting leaves behind. The bitmap itself is not looked at; the painting is needed because
    // it fills the list.
    const auto curve = [&]
    {
        ZeBitmap shot = controlstest::PaintAlone(v, ZeSize{v.clientRect.x2 + 1, v.clientRect.y2 + 1},
                                                 ZeColor::FromRGBA(0, 0, 0, 255));
        std::vector<double> ys;
        for (int32_t k = 0; k < v.points.Count(); ++k)
            ys.push_back(v.points[k].y);
        return ys;
    };
    const std::vector<double> plain = curve();
    ASSERT_FALSE(plain.empty());
    f.editor->SetViewerRenderOptions(2, 0.8);
    EXPECT_EQ(v.renderMode, 2);
    const std::vector<double> bent = curve();
    // The bend moves points up and down but does not change how many there are, as the width is
    // the same.
    ASSERT_EQ(bent.size(), plain.size());
    EXPECT_NE(bent, plain);
    // The amount stays at 0.8, so it is the mode 0 alone that brings the plain curve back.
    f.editor->SetViewerRenderOptions(0, 0.8);
    EXPECT_EQ(curve(), plain);
    f.editor->SetViewerRenderOptions(99, 0.8); // no such transformation: the plain table
    EXPECT_EQ(curve(), plain);

    // Two frames let the paints left over from the calls above run out. The third must then paint
    // nothing, and only from that rest can a higher count be put down to the highlight event.
    f.scope.system.Frame(f.window.get());
    f.scope.system.Frame(f.window.get());
    const int32_t paints = f.scope.system.GetPaintCount(f.window.get());
    f.scope.system.Frame(f.window.get());
    ASSERT_EQ(f.scope.system.GetPaintCount(f.window.get()), paints) << "nothing left to paint";
    ZeSignalGeneratorEventArgs highlight;
    f.Gen().OnHighlight.ExecuteImmediately(highlight);
    f.scope.system.Frame(f.window.get());
    EXPECT_GT(f.scope.system.GetPaintCount(f.window.get()), paints);
}

// A narrow viewer paints only the centre line: no curve pixels away from it.
TEST(ZeSignalGeneratorViewerTest, NarrowViewerPaintsOnlyTheCentreLine)
{
    StyledScope scope;
    ZeSignalShapeTables::Build();
    ZeSignalGenerator generator;
    generator.edited.value = 11; // a rectangle reaches the top and bottom rows
    // Paints a viewer of the given size on black and counts the pixels that differ from the
    // background outside the centre row.
    const auto countOff = [&](ZeSize size)
    {
        auto window = scope.MakeWindow("Window");
        auto* viewer = new ZeSignalGeneratorViewer(window.get(), ZeString("Viewer"), &generator);
        // The viewer is not laid out by its window here, so its client rectangle is set by hand to
        // cover the whole bitmap.
        viewer->clientRect = ZeRect{0, 0, size.width - 1, size.height - 1};
        const ZeColor background = ZeColor::FromRGBA(0, 0, 0, 255);
        ZeBitmap shot = controlstest::PaintAlone(*viewer, size, background);
        // The centre row as the viewer places it inside a one-pixel margin: a height of 60 gives
        // 59 / 2 = 29 and a height of 11 gives 5.
        const int32_t ym = (1 + size.height - 2) / 2;
        int32_t off = 0;
        for (int32_t y = 0; y < size.height; ++y)
            for (int32_t x = 0; x < size.width; ++x)
                if (y != ym && shot.GetPixel(x, y) != background)
                    ++off;
        return off;
    };
    // The first size is too narrow and the second too low, so either dimension alone is enough to
    // leave the curve out.
    EXPECT_EQ(countOff(ZeSize{10, 60}), 0);
    EXPECT_EQ(countOff(ZeSize{60, 11}), 0);
    // The roomy size must show a curve. Without this the two zeros above could also come from a
    // viewer that paints nothing at all.
    EXPECT_GT(countOff(ZeSize{60, 60}), 0);
}

// [SECTION] Settings window

TEST(ZeSignalGeneratorSettingsWindowTest, ControlsWriteTheGeneratorAndRebuild)
{
    StyledScope scope;
    ZeSignalShapeTables::Build();
    ZeSignalGenerator generator;
    // Declared after the scope and the generator, so the window is destroyed before both of the
    // things it points at.
    ZeSignalGeneratorSettingsWindow window(&scope.root, &generator);
    EXPECT_EQ(window.id, ZeString("SignalGenerator_AdvancedSettings"));
    EXPECT_EQ(window.FindControl(ZeString("Position")), nullptr);
    for (const char* id :
         {"Normalize", "Invert", "Crossfading", "Interpolate10", "Depth", "Load sample", "Clear sample", "Phase",
          "Skew", "FullSkew", "Halve", "F", "1", "7phase", "Offset", "Scale", "Transform", "AmplitudeTransform"})
        EXPECT_NE(window.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    // No custom sample: "Depth" and "Clear" are disabled.
    EXPECT_FALSE(window.FindControl(ZeString("Depth"))->flags.enabled);
    EXPECT_FALSE(window.FindControl(ZeString("Clear sample"))->flags.enabled);
    int32_t changes = 0;
    window.ChangeEvent.AddHandler(&scope.root, [&changes](ZeControlEventArgs&) { ++changes; });

    auto* invert = dynamic_cast<ZeCheckBox*>(window.FindControl(ZeString("Invert")));
    ASSERT_NE(invert, nullptr);
    // One table entry taken before the toggle; inverting must give the same amount with the
    // opposite sign.
    const float before = generator.GetTable()[1000];
    invert->Toggle();
    EXPECT_TRUE(generator.Invert);
    EXPECT_NEAR(generator.GetTable()[1000], -before, 1e-5);
    EXPECT_EQ(changes, 1);

    auto* skew = dynamic_cast<ZeKnob*>(window.FindControl(ZeString("Skew")));
    ASSERT_NE(skew, nullptr);
    skew->binding->SetNormalized(0.75);
    skew->FireChangeEvent();
    // The skew runs from -1 to 1, so the position 0.75 means 2 * 0.75 - 1 = 0.5.
    EXPECT_NEAR(generator.edited.Skew, 0.5, 1e-9);
    EXPECT_NEAR(generator.active.Skew, 0.5, 1e-9);

    auto* phase3 = dynamic_cast<ZeValueButton*>(window.FindControl(ZeString("3phase")));
    ASSERT_NE(phase3, nullptr);
    phase3->binding->SetNormalized(0.25);
    phase3->FireChangeEvent();
    EXPECT_EQ(window.lastHarmonicTag, 5);
    // The control is named after harmonic number 3, which is index 2 in the arrays. Its phase runs
    // from 0 to 1, so position and value are both 0.25.
    EXPECT_NEAR(generator.active.harmonicPhases[2], 0.25, 1e-9);

    // A custom sample enables the sample controls; "Clear" disables them again.
    std::vector<float> period(512);
    for (size_t i = 0; i < period.size(); ++i)
        period[i] = static_cast<float>(std::sin(6.283185307 * i / 512.0));
    generator.LoadCustomSample(period.data(), 512, true);
    // The sample went straight into the generator without the window's buttons, so the window is
    // told to look at it again.
    window.UpdateSampleControls();
    EXPECT_TRUE(window.FindControl(ZeString("Depth"))->flags.enabled);
    window.OnClearSample();
    EXPECT_FALSE(window.FindControl(ZeString("Clear sample"))->flags.enabled);

    // Each knob runs its setting's event; an added harmonic's buttons run the level or phase event
    // with the harmonic's index; "Invert" runs its own.
    EventCounter counter(generator);
    struct KnobCase
    {
        const char* id;
        ZeSignalGeneratorSetting setting;
        // The knob position that counts as its middle. Settings that go both ways, such as the
        // skew, have it at 0.5; those that grow from nothing have it at the left end, 0.0.
        double center;
    };
    const KnobCase knobs[] = {
        {"Phase", ZeSignalGeneratorSetting::Phase, 0.5},       {"Skew", ZeSignalGeneratorSetting::Skew, 0.5},
        {"FullSkew", ZeSignalGeneratorSetting::FullSkew, 0.5}, {"Halve", ZeSignalGeneratorSetting::Halve, 0.5},
        {"Offset", ZeSignalGeneratorSetting::Offset, 0.5},     {"Scale", ZeSignalGeneratorSetting::Scale, 0.0},
        {"Depth", ZeSignalGeneratorSetting::Depth, 0.0}};
    for (const KnobCase& c : knobs)
    {
        SCOPED_TRACE(c.id);
        auto* knob = dynamic_cast<ZeKnob*>(window.FindControl(ZeString::FromUTF8(c.id)));
        ASSERT_NE(knob, nullptr);
        EXPECT_DOUBLE_EQ(knob->binding->GetCenterNormalized(), c.center);
        const int32_t before = counter.Total();
        // The value is left as it is: firing the knob is enough to run its setting's event, once
        // and without any other.
        knob->FireChangeEvent();
        EXPECT_EQ(counter.Of(c.setting), 1);
        EXPECT_EQ(counter.Total(), before + 1);
    }
    const struct
    {
        const char* id;
        double center;
    } buttons[] = {{"F", 0.5}, {"3", 0.5}, {"3phase", 0.0}};
    for (const auto& c : buttons)
        EXPECT_DOUBLE_EQ(
            dynamic_cast<ZeValueButton*>(window.FindControl(ZeString::FromUTF8(c.id)))->binding->GetCenterNormalized(),
            c.center)
            << c.id;
    counter.levelIndexes.clear();
    counter.phaseIndexes.clear();
    phase3->FireChangeEvent();
    dynamic_cast<ZeValueButton*>(window.FindControl(ZeString("3")))->FireChangeEvent();
    // The whole list is compared, so this covers the index, 2 for harmonic 3, and that the event
    // ran just once.
    EXPECT_EQ(counter.phaseIndexes, std::vector<int32_t>{2});
    EXPECT_EQ(counter.levelIndexes, std::vector<int32_t>{2});
    invert->Toggle();
    EXPECT_EQ(counter.Of(ZeSignalGeneratorSetting::Invert), 1);

    // A generator with a highlight position shows "Show position".
    generator.highlightPosition = 0.5;
    ZeSignalGeneratorSettingsWindow second(&scope.root, &generator);
    EXPECT_NE(second.FindControl(ZeString("Position")), nullptr);
}

// The boxes show the generator's flags as they stand: a flag changed elsewhere (a preset) is what
// the box shows, and a click writes the flag and renders; "Show position" reads the framework-wide
// flag again when the generator's settings move.
TEST(ZeSignalGeneratorSettingsWindowTest, CheckBoxesShowFlagsChangedElsewhere)
{
    StyledScope scope;
    ZeSignalShapeTables::Build();
    ZeSignalGenerator generator;
    // Must come before the window is built, or there would be no "Position" box to test further
    // down.
    generator.highlightPosition = 0.25;
    // The flag belongs to the class and not to one generator, so the old value is kept and put
    // back at the end; other tests would see the change otherwise.
    const bool showWas = ZeSignalGenerator::GetShowHighlightPosition();
    ZeSignalGeneratorSettingsWindow window(&scope.root, &generator);
    struct Case
    {
        const char* id;
        bool ZeSignalGenerator::*flag;
    } cases[] = {{"Normalize", &ZeSignalGenerator::Normalize},
                 {"Invert", &ZeSignalGenerator::Invert},
                 {"Crossfading", &ZeSignalGenerator::InterpolateShapeChanges},
                 {"Interpolate10", &ZeSignalGenerator::Interpolate10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto* box = dynamic_cast<ZeCheckBox*>(window.FindControl(ZeString::FromUTF8(c.id)));
        ASSERT_NE(box, nullptr);
        const bool start = generator.*c.flag;
        EXPECT_EQ(box->IsChecked(), start);
        generator.*c.flag = !start;
        // The flag was just flipped behind the box's back and nothing was refreshed, so the box
        // has to read it afresh. The toggle that follows must start from the flipped state and so
        // bring back the starting value.
        EXPECT_EQ(box->IsChecked(), !start);
        box->Toggle();
        EXPECT_EQ(generator.*c.flag, start);
    }
    auto* position = dynamic_cast<ZeCheckBox*>(window.FindControl(ZeString("Position")));
    ASSERT_NE(position, nullptr);
    ZeSignalGenerator::SetShowHighlightPosition(!position->IsChecked());
    ZeSignalGeneratorEventArgs args;
    // This box is different from the others: the class-wide flag has no event of its own here, so
    // the box is brought up to date when the generator's settings group reports a change.
    generator.GroupEvent(ZeSignalGeneratorGroup::Settings).ExecuteImmediately(args);
    EXPECT_EQ(position->IsChecked(), ZeSignalGenerator::GetShowHighlightPosition());
    ZeSignalGenerator::SetShowHighlightPosition(showWas);
}

// [SECTION] Harmonics generator window

TEST(ZeHarmonicsGeneratorWindowTest, MissingSampleFileHidesTheAnalysis)
{
    StyledScope scope;
    ZeSignalShapeTables::Build();
    ZeSignalGenerator generator;
    // A path inside the scope's own home folder where no file was written. The generator still
    // claims to have a sample, so the window has to cope with a file that has gone.
    generator.sampleFilePath = ZeString::FromUTF8((scope.home.Path() + "/gone.wav").c_str());
    generator.sampleAvailable = true;
    generator.DetectionMode = 7;
    ZeHarmonicsGeneratorWindow window(&scope.root, &generator);
    EXPECT_EQ(window.id, ZeString("SignalGenerator_Harmonics_Generator"));
    // The stored mode 7 is beyond the last one, so building the window brings it down to 2.
    EXPECT_EQ(generator.DetectionMode, 2);
    EXPECT_EQ(generator.analysedSample.GetLength(), 0);
    // Two conditions are at work: the ratio knob follows sampleAvailable, while the analysis rows
    // need a sample that was really loaded. Here the first holds and the second does not.
    EXPECT_TRUE(window.sampleRatioKnob->flags.visible);
    for (ZeControl* hidden :
         {static_cast<ZeControl*>(window.averagingKnob), static_cast<ZeControl*>(window.detectionSwitcher),
          static_cast<ZeControl*>(window.logEdit), static_cast<ZeControl*>(window.sampleEditor),
          static_cast<ZeControl*>(window.periodEditor)})
        EXPECT_FALSE(hidden->flags.visible);
    auto* label = dynamic_cast<ZeLabel*>(window.detectionSwitcher->label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetContentHandle()->GetText(), ZeString("Detection mode"));
    // The label is a control of its own beside the switcher, so it has to be hidden along with it
    // or it would stand there alone.
    EXPECT_FALSE(window.detectionSwitcher->label->flags.visible);
    generator.sampleAvailable = false;
    window.UpdateControls();
    EXPECT_FALSE(window.sampleRatioKnob->flags.visible);
}

TEST(ZeHarmonicsGeneratorWindowTest, KnobsAndSeedRegenerateTheHarmonics)
{
    StyledScope scope;
    ZeSignalShapeTables::Build();
    ZeSignalGenerator generator;
    ZeHarmonicsGeneratorWindow window(&scope.root, &generator);
    auto* fullness = dynamic_cast<ZeKnob*>(window.FindControl(ZeString("Fullness")));
    ASSERT_NE(fullness, nullptr);
    fullness->binding->SetNormalized(1.0);
    fullness->FireChangeEvent();
    EXPECT_EQ(generator.editedSpectrum.Fullness, 1.0);
    EXPECT_EQ(generator.activeSpectrum.Fullness, 1.0);

    // The generator of random numbers is read before the new seed is drawn, so the test can work
    // out the expected seed itself. This holds only while OnNewSeed draws exactly one number.
    const uint64_t state = ZeGlobalRandom::GetState();
    window.OnNewSeed();
    const uint64_t next = ZeGlobalRandom::Advance(state);
    // The draw drops the low 16 bits and takes the remainder by 4294967295, so a seed lies between
    // 0 and 4294967294.
    EXPECT_EQ(generator.seed, static_cast<uint32_t>((next >> 16) % 4294967295ull));

    auto* averaging = dynamic_cast<ZeKnob*>(window.FindControl(ZeString("SampleAveraging")));
    ASSERT_NE(averaging, nullptr);
    averaging->binding->SetNormalized(0.5);
    // No change event is fired here: setting the binding is enough to write this value into the
    // generator.
    EXPECT_NEAR(generator.SampleAveraging, 64.75, 1e-9);
}

// [SECTION] Bar graph

// Four bars at a start value in a graph editor filling a window; counts the value events.
struct BarGraphScene
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Window");
    ZeGraphEditor* ed = new ZeGraphEditor(window.get(), ZeString("graph"));
    // The graph points at this array and at count below instead of copying them, so the tests read
    // a bar's new value straight from here. Both are declared before bars and so outlive it.
    float values[4] = {};
    int32_t count = 4;
    ZeBarGraph bars;
    int32_t events = 0;
    int64_t lastBar = -1;

    explicit BarGraphScene(float start)
    {
        window->SetOverlayControl(ed);
        std::fill(std::begin(values), std::end(values), start);
        bars.values = values;
        bars.count = &count;
        bars.ValueEvent.AddHandler(window.get(),
                                   [this](ZeControlEventArgs& args)
                                   {
                                       ++events;
                                       // The event carries the index of the changed bar as its
                                       // code. The starting -1 means that no event has come yet.
                                       lastBar = args.code;
                                   });
    }
    // The graph is a member and is destroyed before the window that holds the editor. It is taken
    // off the editor here, while both still exist.
    ~BarGraphScene() { ed->RemoveAllGraphs(true, false); }
    // Kept apart from the constructor so that a test can set steps, range or default value first.
    // The transform is updated last, because the tests work out their pointer positions from the
    // mapping.
    void Show()
    {
        ed->AddGraph(&bars, true);
        graphstest::ShowHeadless(scope, *window);
        bars.UpdateTransform(*ed);
    }
};

TEST(ZeBarGraphTest, BarsFollowThePointerAndQuantise)
{
    BarGraphScene scene(0.0f);
    ZeBarGraph& bars = scene.bars;
    ZeGraphEditor* ed = scene.ed;
    const float* values = scene.values;
    // References to the scene's counters, so the checks further down see each new event and not a
    // copy of the start value.
    const int32_t& events = scene.events;
    const int64_t& lastBar = scene.lastBar;
    bars.steps = 5;
    scene.Show();
    EXPECT_EQ(bars.BarAt(ZePoint{static_cast<int32_t>(bars.mapping.PixelX(1.5)), 0}), 1);
    // Four bars cover 0 to 4, so 4.5 lies past the last one and gives -1.
    EXPECT_EQ(bars.BarAt(ZePoint{static_cast<int32_t>(bars.mapping.PixelX(4.5)), 0}), -1);
    // Five steps: 0, 0.25, 0.5, 0.75, 1.
    EXPECT_NEAR(bars.ValueAt(static_cast<int32_t>(std::lround(bars.mapping.PixelY(0.3)))), 0.25, 1e-9);
    // The value 0.5 is itself one of the five steps, so it is stored exactly and reported once for
    // bar 3.
    bars.SetBarValue(*ed, 3, 0.5);
    EXPECT_EQ(values[3], 0.5f);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(lastBar, 3);
    // There is no bar 9. The call has to be ignored without a write past the four values and
    // without an event.
    bars.SetBarValue(*ed, 9, 0.5);
    EXPECT_EQ(events, 1);
}

// The cursor: none for a graph that takes no input, the fine-drag cursor while Ctrl is held, else
// the plain one.
TEST(ZeBarGraphTest, CursorShowsTheFineDragWhileCtrlIsHeld)
{
    BarGraphScene scene(0.0f);
    scene.Show();
    struct Case
    {
        const char* name;
        bool interactive;
        uint8_t modifiers;
        // The expected cursor code. In the first row Ctrl is held as well, which shows that a
        // graph taking no input gives 0 whatever the keys say.
        int32_t expected;
    };
    const Case cases[] = {
        {"no input", false, kModifierControl, 0},
        {"plain", true, 0, 6},
        {"ctrl", true, kModifierControl, 13},
        {"shift", true, kModifierShift, 6},
    };
    const uint8_t saved = scene.bars.flags;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Changes the interactive bit only and starts from the saved flags each time, so one case
        // does not carry over into the next.
        scene.bars.flags =
            static_cast<uint8_t>(c.interactive ? saved | ZeGraph::kInteractive : saved & ~ZeGraph::kInteractive);
        scene.scope.system.modifiers = c.modifiers;
        EXPECT_EQ(scene.bars.GetCursor(*scene.ed, ZePoint{}), c.expected);
    }
    scene.scope.system.modifiers = 0;
    scene.bars.flags = saved;
}

// A drag with Ctrl held moves the pressed bar from its value by a thousandth of the range per pixel,
// whatever bar the pointer crosses; without Ctrl the bar under the pointer follows it.
TEST(ZeBarGraphTest, CtrlDragMovesThePressedBarFinely)
{
    BarGraphScene scene(0.5f);
    ZeBarGraph& bars = scene.bars;
    ZeGraphEditor* ed = scene.ed;
    // A range of 2, so that a step taken as a fixed 0.001 and one taken from the range give
    // different results.
    bars.minimum = -1.0;
    bars.maximum = 1.0;
    scene.Show();
    const auto send = [&](int32_t code, double bar, int32_t y, uint8_t modifiers)
    {
        ZeControlMessage m;
        m.code = code;
        m.x = static_cast<int32_t>(std::lround(bars.mapping.PixelX(bar))) + ed->windowPosition.x;
        m.y = y + ed->windowPosition.y;
        m.modifiers = modifiers;
        return bars.OnMessage(*ed, m);
    };
    // The height of value 0 while all bars stand at 0.5. A plain press here would pull its bar
    // down to 0, so the Ctrl press leaving it at 0.5 means something.
    const int32_t y = static_cast<int32_t>(std::lround(bars.mapping.PixelY(0.0)));
    EXPECT_EQ(send(ZeControlMessage::LeftDown, 1.5, y, kModifierControl), 1);
    EXPECT_EQ(scene.values[1], 0.5f) << "a fine press leaves the bar where it was";
    send(ZeControlMessage::MouseMove, 2.5, y - 10, kModifierControl);
    // Ten pixels up at a thousandth of the range of 2 each: 0.5 + 2 * 0.001 * 10 = 0.52. The
    // pointer is over bar 2 by now, but the bar pressed first, bar 1, is the one that moves.
    EXPECT_NEAR(scene.values[1], 0.5 + 2 * 0.001 * 10, 1e-6);
    EXPECT_EQ(scene.values[2], 0.5f);
    send(ZeControlMessage::MouseMove, 2.5, y - 2000, kModifierControl);
    // Two thousand pixels would give 0.5 + 4 = 4.5, which is held at the maximum.
    EXPECT_EQ(scene.values[1], 1.0f) << "clamped to the range";
    EXPECT_EQ(send(ZeControlMessage::LeftUp, 2.5, y, 0), 1);

    // Focus lost ends a drag: a later move is not the graph's.
    send(ZeControlMessage::LeftDown, 0.5, y, 0);
    // Without Ctrl the press takes the value under the pointer at once, so bar 0 drops from 0.5 to
    // about 0, give or take the rounding to a pixel.
    EXPECT_NEAR(scene.values[0], 0.0, 0.05);
    ZeControlMessage lost;
    lost.code = ZeControlMessage::FocusLost;
    bars.OnMessage(*ed, lost);
    EXPECT_EQ(send(ZeControlMessage::MouseMove, 3.5, y - 10, 0), 0);
    EXPECT_EQ(scene.values[3], 0.5f);
}

// Every bar gets the one bar colour, leaning towards the second colour: a plain harmonic (the
// third) is painted as the labelled octave beside it (the second).
TEST(ZeBarGraphTest, EveryBarLeansTowardsTheSecondColour)
{
    BarGraphScene scene(1.0f);
    ZeBarGraph& bars = scene.bars;
    ZeGraphEditor* ed = scene.ed;
    scene.Show();
    ZeStyledControlDrawer styled(ed, ed->GetPaintState());
    // With a second colour that is nearly transparent, bars with and without the tint would look
    // alike, and the comparison below would show nothing.
    ASSERT_GT(styled.GetStyleColor(bars.secondColorIndex).a, 2) << "the style's second colour must tint";
    const ZeColor background = ZeColor::FromRGBA(0, 0, 0, 255);
    ZeBitmap shot = controlstest::PaintAlone(*ed, ed->GetShownSize(), background);
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("bar-graph-colours.png")));
    // Just above the baseline, in the middle of each bar: clear of the centred labels.
    const auto at = [&](double bar)
    {
        // The picture is of the editor alone, so the mapping's positions are used as they are,
        // without adding the editor's place in the window.
        return shot.GetPixel(static_cast<int32_t>(std::lround(bars.mapping.PixelX(bar))),
                             static_cast<int32_t>(std::lround(bars.mapping.PixelY(0.05))));
    };
    // The bars are blended over the editor's shaded background, which may differ by a step.
    const auto near = [](ZeColor a, ZeColor b)
    { return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2; };
    // Bar 1 is the reference for the others, so it must be painted at all; otherwise bars missing
    // altogether would match one another.
    EXPECT_NE(at(1.5), background);
    for (const double bar : {0.5, 2.5, 3.5})
        EXPECT_TRUE(near(at(bar), at(1.5))) << "bar " << bar << " has the octave bar's colour";
}

// A right press on a bar opens its menu, held by the editor: "Default value" resets that bar (the
// value event runs), and "Help" is offered only while the editor has a help text.
TEST(ZeBarGraphTest, RightPressOpensTheBarMenu)
{
    BarGraphScene scene(0.5f);
    ZeBarGraph& bars = scene.bars;
    ZeGraphEditor* ed = scene.ed;
    const float* values = scene.values;
    bars.defaultValue = 0.25;
    scene.Show();
    ZeControlMessage m;
    m.code = ZeControlMessage::RightDown;
    m.x = static_cast<int32_t>(std::lround(bars.mapping.PixelX(2.5))) + ed->windowPosition.x;
    // The press is at 0.9, above the bar's value of 0.5, so the whole column of a bar counts as
    // the bar and not just its filled part.
    m.y = static_cast<int32_t>(std::lround(bars.mapping.PixelY(0.9))) + ed->windowPosition.y;
    EXPECT_EQ(bars.OnMessage(*ed, m), 1);
    auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(ed));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetCount(), 1) << "no help text, so no Help item";
    EXPECT_EQ(menu->GetMenuItem(0)->GetValue(), 1);
    m.code = ZeControlMessage::RightUp;
    EXPECT_EQ(bars.OnMessage(*ed, m), 1) << "the release belongs to the press that opened the menu";
    ZeControlEventArgs choice;
    choice.code = 1;
    menu->ChosenEvent.ExecuteImmediately(choice);
    // The item acts on the bar that was pressed, index 2, and its neighbour keeps 0.5. The value
    // event names the same bar.
    EXPECT_EQ(values[2], 0.25f);
    EXPECT_EQ(values[1], 0.5f);
    EXPECT_EQ(scene.lastBar, 2);

    // The menu is put together at each press, so a help text given now shows up in the next menu
    // as a second item with the value 2.
    ed->SetHelp(ZeString("Bars"));
    m.code = ZeControlMessage::RightDown;
    EXPECT_EQ(bars.OnMessage(*ed, m), 1);
    auto* withHelp = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(ed));
    ASSERT_NE(withHelp, nullptr);
    ASSERT_EQ(withHelp->GetCount(), 2);
    EXPECT_EQ(withHelp->GetMenuItem(1)->GetValue(), 2);
    ZeControl* helped = nullptr;
    auto saved = ZeWindows::s_showControlHelp;
    // The hook is a plain function pointer, so the lambda given to it cannot capture anything. It
    // reaches the local result through this static pointer instead.
    static ZeControl** s_helped = nullptr;
    s_helped = &helped;
    ZeWindows::s_showControlHelp = [](bool, ZeControl* control) { *s_helped = control; };
    choice.code = 2;
    withHelp->ChosenEvent.ExecuteImmediately(choice);
    // The hook is shared by the whole program, so the former one goes back before the result is
    // checked.
    ZeWindows::s_showControlHelp = saved;
    EXPECT_EQ(helped, ed);

    // Outside the bars the press is not the graph's.
    m.x = static_cast<int32_t>(std::lround(bars.mapping.PixelX(5.5))) + ed->windowPosition.x;
    EXPECT_EQ(bars.OnMessage(*ed, m), 0);
}
} // namespace

namespace
{
// [SECTION] Preview button

TEST(ZeSignalGeneratorPreviewButtonTest, PictureFollowsTheGeneratorAndDropsChain)
{
    StyledScope scope;
    ZeSignalShapeTables::Build();
    auto window = scope.MakeWindow("Window");
    ZeSignalGenerator first, second, other;
    // Each generator renders its table before a button is made on it, because the button draws its
    // first picture from it.
    for (ZeSignalGenerator* g : {&first, &second, &other})
        g->Update();
    auto* a =
        new ZeSignalGeneratorPreviewButton(window.get(), ZeString("A"), ZeString("Osc 1"), &first, ZeSize{24, 16});
    auto* b =
        new ZeSignalGeneratorPreviewButton(window.get(), ZeString("B"), ZeString("Osc 2"), &second, ZeSize{24, 16});
    auto* empty =
        new ZeSignalGeneratorPreviewButton(window.get(), ZeString("C"), ZeString("None"), &other, ZeSize{0, 0});
    // Links the buttons into a chain: files left over after the first go on to the next button's
    // generator.
    a->next = b;
    EXPECT_EQ(a->preview.GetWidth(), 24);
    EXPECT_EQ(empty->preview.GetWidth(), 0);
    // Counts the pixels that are not fully transparent, which is how a drawn curve differs from an
    // empty picture.
    const auto lit = [](const ZeBitmap& bitmap)
    {
        int32_t n = 0;
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                n += bitmap.GetPixel(x, y).a != 0;
        return n;
    };
    EXPECT_GT(lit(a->preview), 0);
    // The picture sits beside the text in the button's own copy of its content.
    const ZeContent* content = a->GetContentHandle()->Get();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->arrangement, 2);
    EXPECT_EQ(content->alignment, 25);
    // A count of 1 means that nobody else holds this content, so putting the picture into it does
    // not alter a shared one.
    EXPECT_EQ(a->GetContentHandle()->GetReferenceCount(), 1);
    // A middle click renders a generator left marked changed, and takes the mark.
    first.SetChanged();
    a->Randomize();
    EXPECT_FALSE(first.IsChanged());

    // The picture follows an update; after SetGenerator only the new generator counts.
    std::vector<uint32_t> before;
    for (int32_t x = 0; x < 24; ++x)
        for (int32_t y = 0; y < 16; ++y)
            before.push_back(a->preview.GetPixel(x, y).ToUInt32());
    first.edited.value = 11;
    // ApplySettings and Update render the new shape; the button redraws when the queued notice
    // arrives, which is why the queue is run before the pixels are read again.
    first.ApplySettings();
    first.Update();
    ZeGlobalEventQueue().Run();
    std::vector<uint32_t> after;
    for (int32_t x = 0; x < 24; ++x)
        for (int32_t y = 0; y < 16; ++y)
            after.push_back(a->preview.GetPixel(x, y).ToUInt32());
    EXPECT_NE(before, after);
    // The button lets go of its generator, and the update of the old one that follows must neither
    // reach it nor bring the pointer back.
    empty->SetGenerator(nullptr);
    other.edited.value = 1;
    other.ApplySettings();
    other.Update();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(empty->generator, nullptr);

    // Three files on A: the first to A's generator, the second to B's, the third nowhere.
    const std::string folder = scope.home.Path();
    // Writes a mono file with the given number of sine periods over its whole length and returns
    // its path. What is called frequency counts periods per file, not per second.
    const auto wave = [&](const char* name, int32_t length, double frequency)
    {
        ZeSampleBuffer buffer;
        buffer.SetFormat(1, 48000, length, true);
        for (int32_t i = 0; i < length; ++i)
            buffer.GetChannel(0)[i] = static_cast<float>(std::sin(6.283185307 * frequency * i / length));
        const ZeString path = ZeString::FromUTF8((folder + "/" + name).c_str());
        buffer.SaveWAVE(path, ZeString());
        return path;
    };
    ZeArray<ZeString> files;
    files.Add(wave("one.wav", 400, 1));
    files.Add(wave("two.wav", 400, 2));
    files.Add(wave("three.wav", 400, 3));
    EXPECT_TRUE(a->AcceptFiles(files));
    EXPECT_TRUE(first.HasCustomSample());
    EXPECT_TRUE(second.HasCustomSample());
    // A loaded file is stretched over the whole table, and index 2048 corresponds to sample 100 of
    // 400. With one period that is sin(2 pi * 0.25) = 1, and with two periods sin(2 pi * 0.5) = 0,
    // so the check also tells the two files apart.
    EXPECT_NEAR(first.GetCustomSample()[2048], 1.0f, 0.05f);  // a quarter of one period
    EXPECT_NEAR(second.GetCustomSample()[2048], 0.0f, 0.05f); // half of the second's period

    // A file of one sample is refused with the system's message; nothing is loaded from it.
    ZeString shown;
    // The error box hook is replaced to catch the message instead of showing it. It writes to a
    // local string, so it has to be put back before the string goes.
    auto previousHook = GetHelpHooks().showErrorBox;
    GetHelpHooks().showErrorBox = [&shown](ZeControl*, const ZeContentPtr& message, const ZeString&)
    { shown = message.GetText(); };
    ZeArray<ZeString> tiny;
    tiny.Add(wave("tiny.wav", 1, 1));
    b->next = empty;
    empty->SetGenerator(&other);
    // True although the file is refused: the result says that the button dealt with the files, not
    // that a sample was loaded.
    EXPECT_TRUE(empty->AcceptFiles(tiny));
    GetHelpHooks().showErrorBox = previousHook;
    EXPECT_EQ(shown.ToUTF8(), "The audio file " + folder + "/tiny.wav contains less than 2 samples.");
    EXPECT_FALSE(other.HasCustomSample());
}
} // namespace

namespace
{
TEST(ZeHarmonicsGeneratorWindowTest, EveryKnobRunsItsSettingsOwnEvent)
{
    StyledScope scope;
    ZeSignalShapeTables::Build();
    ZeSignalGenerator generator;
    ZeHarmonicsGeneratorWindow window(&scope.root, &generator);
    EventCounter counter(generator);
    // The ids stand in the order of the generator's harmonics events, since the loop uses one
    // index for both.
    const char* const ids[kZeHarmonicsGeneratorSettingCount] = {
        "Harmonicity", "Slope", "Fullness", "FundamentalMinimum", "Sharpen",
        "Noise",       "Clean", "Compress", "Harmonize",          "SampleRatio"};
    for (int32_t i = 0; i < kZeHarmonicsGeneratorSettingCount; ++i)
    {
        SCOPED_TRACE(ids[i]);
        auto* knob = dynamic_cast<ZeKnob*>(window.FindControl(ZeString::FromUTF8(ids[i])));
        ASSERT_NE(knob, nullptr);
        knob->FireChangeEvent();
        // The counts add up over the loop: after knob i the events 0 to i have run once each and
        // the later ones not at all. A knob tied to the wrong event breaks the pattern at its own
        // step.
        for (int32_t j = 0; j < kZeHarmonicsGeneratorSettingCount; ++j)
            EXPECT_EQ(counter.harmonicsGenerator[j], j <= i ? 1 : 0) << j;
    }
}
} // namespace

namespace
{
// The settings window's panels stack in two columns, so that every check box gets the room its whole
// caption needs ("Enable crossfading", not "Enable").
TEST(ZeSignalGeneratorSettingsWindowTest, CheckBoxCaptionsGetTheirRoom)
{
    StyledScope scope;
    ZeSignalShapeTables::Build();
    ZeSignalGenerator generator;
    // Brings the "Position" box into the window, so that its long caption is measured with the
    // others.
    generator.highlightPosition = 0.25;
    auto window = std::make_unique<ZeSignalGeneratorSettingsWindow>(&scope.root, &generator);
    graphstest::ShowHeadless(scope, *window);
    for (const char* id : {"Normalize", "Invert", "Crossfading", "Position", "Interpolate10"})
    {
        SCOPED_TRACE(id);
        ZeControl* box = window->FindControl(ZeString::FromUTF8(id));
        ASSERT_NE(box, nullptr);
        // The least size is worked out anew from the caption after the layout, and the width the
        // box was really given is held against it.
        box->ComputeMinimalSize();
        EXPECT_GE(box->GetShownSize().width, box->minimalSize.width);
    }
    // "Settings", "Custom sample" and "Shape" stand one under the other.
    ZeControl* settings = window->FindControl(ZeString("Settings"));
    ZeControl* sample = window->FindControl(ZeString("CustomSample"));
    ZeControl* shape = window->FindControl(ZeString("Shape"));
    EXPECT_EQ(settings->windowPosition.x, sample->windowPosition.x);
    EXPECT_LT(settings->windowPosition.y, sample->windowPosition.y);
    EXPECT_LT(sample->windowPosition.y, shape->windowPosition.y);
}
} // namespace

namespace
{
// The documentation run documents each secondary window from the button that opens it, on a
// temporary window; with "Doc" 2 the pop-ups are left out.
TEST(ZeSignalGeneratorEditorTest, TheDocumentationDocumentsTheSecondaryWindows)
{
    // This setting is global, so its value is kept here and restored at the end for the tests that
    // follow.
    const int32_t doc = ZeGetGlobalSettings().doc;
    graphstest::PopupRecorder recorder;
    ZeDocumentationContext* context = recorder.Context();
    for (int32_t mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        ZeGetGlobalSettings().doc = mode;
        recorder.Ids().clear();
        EditorFixture f;
        f.editor->advancedButton->DocumentationHook(context);
        for (ZeControl* panel : {static_cast<ZeControl*>(f.editor->modePanels[1]), f.editor->customKnob->parent,
                                 f.editor->stepKnob->parent})
        {
            // Two of the panels have a button with the id "edit", so each search starts from its
            // own panel; one from the editor could not tell them apart.
            ZeControl* button =
                panel->FindControl(ZeString::FromUTF8(panel == f.editor->modePanels[1] ? "Generator" : "edit"));
            ASSERT_NE(button, nullptr);
            button->DocumentationHook(context);
        }
        if (mode == 2)
            EXPECT_TRUE(recorder.Ids().empty());
        else
        {
            // Four windows, one for each button run above, recorded in the order of the calls: the
            // settings first, then the harmonics generator, then those of the custom and step
            // panels.
            ASSERT_EQ(recorder.Ids().size(), 4u);
            EXPECT_EQ(recorder.Ids()[0], "SignalGenerator_AdvancedSettings");
            EXPECT_EQ(recorder.Ids()[1], "SignalGenerator_Harmonics_Generator");
        }
        EXPECT_EQ(f.editor->settingsWindow, nullptr) << "the user's window is not made by the run";
        EXPECT_EQ(f.editor->harmonicsWindow, nullptr);
    }
    ZeGetGlobalSettings().doc = doc;
}

/// What the window documenter was handed, with the generator's mode and the pages as they were.
struct DocumentedWindow
{
    ZeControl* window = nullptr;
    std::string anchor;
    int32_t levelMode = 0;
    // The starting values are the opposite of what the test expects: it wants the flag 0, the
    // harmonics page shown and the normal page hidden. A field left unset is then noticed.
    uint8_t flag = 255;
    bool harmonicsShown = false;
    bool normalShown = true;
};

std::vector<DocumentedWindow>& DocumentedWindows()
{
    // The documenter below is a lambda without captures, so it can only put its records in a place
    // like this. The list lasts for the whole run and is cleared before each case.
    static std::vector<DocumentedWindow> windows;
    return windows;
}

// The harmonics page is documented in place on converted harmonics; the generator goes back to the
// normal mode without converting back, and the harmonics stay.
TEST(ZeSignalGeneratorEditorTest, DocumentPopupsDocumentsTheHarmonicsPageOnce)
{
    const int32_t doc = ZeGetGlobalSettings().doc;
    alignas(std::max_align_t) unsigned char storage[256] = {};
    auto* context = reinterpret_cast<ZeDocumentationContext*>(storage);
    const ZeWindowDocumenter previous = ZeSetWindowDocumenter(
        [](ZeControl& window, ZeDocumentationContext&, const ZeString& anchor, int32_t levelMode, uint8_t flag)
        {
            // The cast relies on the documented panel being a direct child of the editor, which
            // each case asserts before it runs the hook.
            auto* editor = static_cast<ZeSignalGeneratorEditor*>(window.parent);
            DocumentedWindows().push_back({&window, anchor.ToUTF8(), levelMode, flag,
                                           editor->modePanels[1]->flags.visible, editor->modePanels[0]->flags.visible});
        });
    struct Case
    {
        const char* name;
        int32_t doc;
        int32_t startMode;
        bool withContext;
        bool documented;
        bool converted;
    } cases[] = {{"normal mode converts first", 1, 0, true, true, true},
                 {"harmonics mode keeps its harmonics", 1, 1, true, true, false},
                 {"Doc 2 leaves it out", 2, 0, true, false, false},
                 {"no context: nothing", 1, 0, false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeGetGlobalSettings().doc = c.doc;
        DocumentedWindows().clear();
        EditorFixture f;
        f.editor->OnQuickShape(5); // a sine
        // Together with the next line this gives a spectrum that is clearly not a sine's: no
        // fundamental and a strong fourth harmonic. Whether it is turned round afterwards shows if
        // a conversion took place.
        f.Gen().editedSpectrum.magnitudes[0] = 0.0f;
        f.Gen().editedSpectrum.magnitudes[3] = 0.5f;
        if (c.startMode == 1)
            f.editor->OnModeButton(1);
        ASSERT_EQ(f.editor->modePanels[1]->parent, f.editor);
        f.editor->DocumentationHook(c.withContext ? context : nullptr);
        if (!c.documented)
        {
            EXPECT_TRUE(DocumentedWindows().empty());
            // When nothing is documented the generator stays in the mode it started with and the
            // marker harmonic is untouched, so the hook leaves no trace.
            EXPECT_EQ(f.Gen().Mode, c.startMode == 1 ? ZeSignalGenerator::Harmonics : ZeSignalGenerator::Normal);
            EXPECT_EQ(f.Gen().editedSpectrum.magnitudes[3], 0.5f);
            continue;
        }
        ASSERT_EQ(DocumentedWindows().size(), 1u);
        const DocumentedWindow& w = DocumentedWindows()[0];
        EXPECT_EQ(w.window, f.editor->modePanels[1]);
        EXPECT_EQ(w.anchor, "#");
        EXPECT_EQ(w.levelMode, 1);
        EXPECT_EQ(w.flag, 0);
        EXPECT_TRUE(w.harmonicsShown) << "documented as the harmonics page shows";
        EXPECT_FALSE(w.normalShown);
        // This holds for the case that began in harmonics mode too: the run ends on the normal
        // page whatever the starting mode was.
        EXPECT_EQ(f.Gen().Mode, ZeSignalGenerator::Normal) << "back to the normal mode";
        EXPECT_TRUE(f.editor->modePanels[0]->flags.visible);
        EXPECT_FALSE(f.editor->modePanels[1]->flags.visible);
        EXPECT_TRUE(f.editor->convertButton->flags.enabled);
        EXPECT_TRUE(f.editor->modeButtons[0]->IsSwitched());
        if (c.converted)
        {
            EXPECT_LT(f.Gen().editedSpectrum.magnitudes[3], 0.05f) << "the sine's harmonics, kept";
            EXPECT_GT(f.Gen().editedSpectrum.magnitudes[0], 0.5f);
        }
        else
            EXPECT_EQ(f.Gen().editedSpectrum.magnitudes[3], 0.5f);
    }
    ZeSetWindowDocumenter(previous);
    ZeGetGlobalSettings().doc = doc;
}
} // namespace

namespace
{
/// A secondary window on a generator of its own, and a preset element to save into.
template <class Window> struct WindowOnGenerator
{
    // The order of the members matters: the window takes the address of the generator and the
    // store context that of the preset, so each stands after what it points at and is destroyed
    // before it.
    StyledScope scope;
    ZeSignalGenerator generator;
    Window window{&scope.root, &generator};
    ZeXMLElement preset{ZeString("Preset")};
    ZeStoreContext save{ZeStoreContext::kSaving, &preset};
};

// The advanced settings' presets carry the waveform transforms only; loading one re-renders.
TEST(ZeSignalGeneratorSettingsWindowTest, PresetsHoldTheTransformsOnly)
{
    WindowOnGenerator<ZeSignalGeneratorSettingsWindow> f;
    ZeSignalGenerator& generator = f.generator;
    ZeSignalGeneratorSettingsWindow& window = f.window;
    StyledScope& scope = f.scope;
    ZeXMLElement& preset = f.preset;
    EXPECT_EQ(window.presets.GetPresetName(), ZeString("ZeOscillator_AdvancedSettings"));
    generator.edited.Skew = 0.5;
    generator.edited.PostScale = 2.0;
    window.transformPresets.Store(f.save);
    // The two transforms are moved off the stored values, so that only a working load can bring
    // back 0.5 and 2.0.
    generator.edited.Skew = 0.0;
    generator.edited.PostScale = 1.0;
    generator.edited.value = 11.0; // not a transform: a preset leaves it
    int32_t changes = 0;
    window.ChangeEvent.AddHandler(&scope.root, [&changes](ZeControlEventArgs&) { ++changes; });
    ASSERT_TRUE(window.transformPresets.LoadPreset(preset, &window));
    // The change is counted after the queue has run, and has to come to exactly one for the whole
    // preset, not one for each restored value.
    ZeGlobalEventQueue().Run();
    EXPECT_DOUBLE_EQ(generator.edited.Skew, 0.5);
    EXPECT_DOUBLE_EQ(generator.active.Skew, 0.5) << "committed";
    EXPECT_DOUBLE_EQ(generator.active.PostScale, 2.0);
    EXPECT_DOUBLE_EQ(generator.edited.value, 11.0);
    EXPECT_EQ(changes, 1);
    // The handler refers to the local counter, which goes before the window in the fixture does,
    // so it is taken off first.
    window.ChangeEvent.RemoveHandlersOf(&scope.root);
}

// The harmonics generator's presets carry its settings; a random one drops the sample.
TEST(ZeHarmonicsGeneratorWindowTest, PresetsHoldTheGeneratorSettings)
{
    WindowOnGenerator<ZeHarmonicsGeneratorWindow> f;
    ZeSignalGenerator& generator = f.generator;
    ZeHarmonicsGeneratorWindow& window = f.window;
    EXPECT_EQ(window.presets.GetPresetName(), ZeString("ZeOscillator_HarmonicGenerator"));
    generator.editedSpectrum.Harmonicity = -0.25;
    window.harmonicPresets.Store(f.save);
    generator.editedSpectrum.Harmonicity = 0.5;
    ASSERT_TRUE(window.harmonicPresets.LoadPreset(f.preset, &window));
    EXPECT_DOUBLE_EQ(generator.editedSpectrum.Harmonicity, -0.25);
    // The load marks the generator as changed, and the new harmonics still wait to be rendered at
    // this point.
    EXPECT_TRUE(generator.IsChanged()) << "the harmonics were generated again";

    const uint32_t seed = generator.seed;
    window.harmonicPresets.PostProcess();
    EXPECT_NE(generator.seed, seed) << "a fully random generator";
    EXPECT_EQ(generator.analysedSample.GetLength(), 0);
}

// A sample loaded into a shown window brings the analysis rows, the labelled switcher among them,
// and the window's least size grows to hold the two graphs; clearing it shrinks the window back.
TEST(ZeHarmonicsGeneratorWindowTest, ALoadedSampleGrowsTheShownWindow)
{
    WindowOnGenerator<ZeHarmonicsGeneratorWindow> f;
    ZeHarmonicsGeneratorWindow& window = f.window;
    graphstest::ShowHeadless(f.scope, window);
    const ZeSize empty = window.minimalSize;
    // Only the length matters: 4800 samples count as a loaded sample, whatever they hold.
    f.generator.analysedSample.SetFormat(1, 48000, 4800, true);
    window.UpdateControls();
    EXPECT_TRUE(window.detectionSwitcher->flags.visible);
    EXPECT_TRUE(window.detectionSwitcher->label->flags.visible);
    // The height must grow by more than 150, which a single further row of controls would hardly
    // reach but two graphs do.
    EXPECT_GT(window.minimalSize.height, empty.height + 150);
    f.generator.analysedSample.Clear();
    window.UpdateControls();
    EXPECT_EQ(window.minimalSize.height, empty.height);
}

// Cancelling the file question changes nothing: the loaded sample, its path and the shown analysis
// rows stay.
TEST(ZeHarmonicsGeneratorWindowTest, ACancelledFileQuestionKeepsTheLoadedSample)
{
    WindowOnGenerator<ZeHarmonicsGeneratorWindow> f;
    ZeHarmonicsGeneratorWindow& window = f.window;
    f.generator.analysedSample.SetFormat(1, 48000, 4800, true);
    f.generator.sampleFilePath = ZeString("/kept.wav");
    window.UpdateControls();
    bool asked = false;
    // The question is modal, so it has to be answered from inside: the hook closes the window with
    // the code 2, the cancel answer, as soon as it is shown.
    ZeGetFileSelectorWindowHooks().windowShown = [&asked](ZeFileSelectorWindow* w)
    {
        asked = true;
        w->EndModal(2);
    };
    window.OnLoadFile();
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    // Without this the test would also pass if the question had never come up, as nothing would
    // have changed then either.
    EXPECT_TRUE(asked);
    EXPECT_EQ(f.generator.analysedSample.GetLength(), 4800);
    EXPECT_EQ(f.generator.sampleFilePath, ZeString("/kept.wav"));
    EXPECT_TRUE(window.sampleEditor->flags.visible);
}
} // namespace

// The layout word of the shape binding: its own storage holding 5 (the sine), the shape names as
// texts, a fine step of 0.01, and values snapped to the step a layout element gives.
TEST(ZeSignalGeneratorEditorTest, TheShapeValueWordMakesASnappedShapeBinding)
{
    ZeSignalShapeTables::Build();
    ZeSignalGeneratorEditor::Register();
    auto parse = [](ZeXMLElement& e, const char* text)
    {
        ZeMemoryStream stream;
        stream.Write(text, static_cast<int64_t>(std::strlen(text)));
        // Writing leaves the stream at its end, so it goes back to the start before the XML is
        // read.
        stream.Seek(0, ZeSeekOrigin::Begin);
        e.LoadXML(stream);
    };
    ZeXMLElement plain;
    parse(plain, "<value type=\"SignalGeneratorShape\"/>");
    std::unique_ptr<ZeValueBinding> shape = ZeControl::CreateValueBinding(plain);
    ASSERT_NE(shape, nullptr);
    auto* stepped = dynamic_cast<ZeValueBindingStepDouble*>(shape.get());
    ASSERT_NE(stepped, nullptr);
    EXPECT_DOUBLE_EQ(stepped->GetValue(), 5.0);
    EXPECT_DOUBLE_EQ(stepped->GetDefault(), 5.0);
    EXPECT_DOUBLE_EQ(stepped->GetMaximum(), 15.0);
    EXPECT_DOUBLE_EQ(stepped->GetFineStep(), 0.01);
    EXPECT_DOUBLE_EQ(stepped->GetCoarseStep(), 0.1);
    EXPECT_EQ(shape->GetValueText(), ZeSignalShapeTables::FormatPosition(5.0));
    // The text for a position comes from the value behind it: 13 / 15 of the range up to 15 is
    // shape 13.
    EXPECT_EQ(shape->NormalizedToText(13.0 / 15.0), ZeSignalShapeTables::FormatPosition(13.0));
    stepped->SetValue(7.123);
    // The fine step of 0.01 also serves as the grid when the layout gives none, so 7.123 becomes
    // 7.12.
    EXPECT_NEAR(stepped->GetValue(), 7.12, 1e-12);

    ZeXMLElement coarse;
    // The type is spelt in small letters here and with capitals above, and both must make the same
    // kind of binding.
    parse(coarse, "<value type=\"signalgeneratorshape\" step=\"0.5\" value=\"7.3\"/>");
    std::unique_ptr<ZeValueBinding> half = ZeControl::CreateValueBinding(coarse);
    auto* halfStepped = dynamic_cast<ZeValueBindingStepDouble*>(half.get());
    ASSERT_NE(halfStepped, nullptr);
    EXPECT_DOUBLE_EQ(halfStepped->GetStep(), 0.5);
    halfStepped->Validate();
    // Validate snaps the value from the layout to the step: 7.3 / 0.5 = 14.6 rounds to 15, and 15
    // * 0.5 = 7.5.
    EXPECT_DOUBLE_EQ(halfStepped->GetValue(), 7.5);
}

TEST(ZeSignalGeneratorEditorTest, TheCompactFormPutsTheRowsStraightIntoTheTrackers)
{
    struct Case
    {
        const char* name;
        bool compact;
    };
    for (const Case& c : {Case{"normal", false}, Case{"compact", true}})
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        ZeSignalShapeTables::Build();
        ZeSignalGenerator generator;
        std::unique_ptr<ZeControl> window = scope.MakeWindow("Window");
        // The last argument picks the form. The generator is the test's own and is declared before
        // the window, so it outlives the editor that uses it.
        auto* editor = new ZeSignalGeneratorEditor(window.get(), ZeString("Editor"), &generator, c.compact);
        window->SetOverlayControl(editor);
        graphstest::ShowHeadless(scope, *window);
        ZeControl* trackers = editor->FindControl(ZeString("Trackers"));
        ASSERT_NE(trackers, nullptr);
        for (const char* id : {"Custom", "Step", "Smooth"})
        {
            ZeControl* row = editor->FindControl(ZeString::FromUTF8(id));
            ASSERT_NE(row, nullptr) << id;
            ZeControl* holder = row->parent;
            if (c.compact)
                EXPECT_EQ(holder, trackers) << id;
            else
            {
                ASSERT_NE(holder, nullptr);
                // In the normal form each row sits one level deeper, in a container without an id
                // whose parent is "Trackers". Code that walks up from a row therefore finds a
                // different parent in the two forms.
                EXPECT_NE(holder, trackers) << id;
                EXPECT_TRUE(holder->id.IsEmpty()) << id << " sits in the unnamed row container";
                EXPECT_EQ(holder->parent, trackers) << id;
            }
        }
        EXPECT_EQ(editor->generator, &generator) << "the caller's generator, not owned";
    }
}
