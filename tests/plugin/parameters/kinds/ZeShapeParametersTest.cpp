// Tests of the oscillator shape parameters: the four main parameters, the advanced block on
// demand, the registered counts and groups, and the binding to the generator's values.
#include "plugin/parameters/kinds/ZeShapeParameters.h"

#include "controls/values/ZeKnob.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeEvent.h"
#include "core/threads/ZeLock.h"
#include "graphs/ZeBarGraph.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeHarmonicsGeneratorWindow.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "graphs/envelope/ZeSignalGeneratorSettingsWindow.h"
#include "graphs/envelope/ZeStepSequencerWindow.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZePluginModulation.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/ZeParameter.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{
/// The ids the plug-in's host list gained since count.
std::vector<std::string> AddedIds(ZeAudioPluginBase& plugin, int32_t count)
{
    std::vector<std::string> ids;
    for (int32_t i = count; i < plugin.GetRecordCount(); ++i)
        ids.push_back(plugin.GetRecord(i)->id);
    return ids;
}
} // namespace

TEST(ZeShapeParametersTest, WithoutTheOptionOnlyTheFourMainParametersRegister)
{
    ZeGainTestPlugin plugin;
    ZeSignalGenerator generator;
    generator.Assignable = false;
    ZeShapeParameters shape;
    shape.Attach(&plugin, &generator, ZeString("LFO 1"));
    EXPECT_FALSE(shape.HasBlock());
    const int32_t before = plugin.GetRecordCount();
    shape.RegisterParameters(&plugin);
    EXPECT_EQ(AddedIds(plugin, before), (std::vector<std::string>{"LFO 1 - Shape", "LFO 1 - Custom morph",
                                                                  "LFO 1 - Step sequencer", "LFO 1 - Smoothness"}));
    EXPECT_FALSE(shape.UpdateParameters()) << "no block, none made";
    generator.Assignable = true;
    EXPECT_TRUE(shape.UpdateParameters());
    EXPECT_TRUE(shape.HasBlock());
    generator.Assignable = false;
    EXPECT_TRUE(shape.UpdateParameters()) << "the block was deleted";
    EXPECT_FALSE(shape.HasBlock());
    plugin.ClearParameters();
}

TEST(ZeShapeParametersTest, TheFullBlockRegistersItsCountsUnderTheirGroups)
{
    ZeGainTestPlugin plugin;
    ZeSignalGenerator generator;
    generator.Assignable = true;
    ZeShapeParameters shape;
    shape.Features = 0x01;
    shape.Attach(&plugin, &generator, ZeString());
    EXPECT_EQ(shape.GetBlockParameterCount(), 32 + 32 + 1 + 5 + 14 + 2 + 10 + 128);
    const int32_t before = plugin.GetRecordCount();
    shape.RegisterParameters(&plugin);
    const std::vector<std::string> ids = AddedIds(plugin, before);
    ASSERT_EQ(ids.size(), 4u + 224u) << "without feature bit 1 no envelope points";
    EXPECT_EQ(ids[4], "Custom sample");
    EXPECT_EQ(ids[5], "Step sequencer - Value 1") << "an empty group text gives the bare group";
    EXPECT_EQ(ids[37], "Step sequencer - Shape 1");
    EXPECT_EQ(ids[69], "Transformations - Phase");
    EXPECT_EQ(ids[73], "Transformations - Invert");
    EXPECT_EQ(ids[74], "Shape harmonics - Level 1");
    EXPECT_EQ(ids[75], "Shape harmonics - Phase 1");
    EXPECT_EQ(ids[88], "Shape post-processing - Scale");
    EXPECT_EQ(ids[90], "Generator - Harmonicity");
    EXPECT_EQ(ids[95], "Post-processor - Sharpen");
    EXPECT_EQ(ids[100], "Harmonics - Level 1");
    EXPECT_EQ(ids[227], "Harmonics - Phase 64");

    // Fewer plug-in options, fewer parameters.
    ZeGainTestPlugin lean;
    lean.GetSharedState().stepSequencerParameters = false;
    lean.GetSharedState().harmonicsParameters = false;
    ZeShapeParameters small;
    small.Features = 0x01;
    small.Attach(&lean, &generator, ZeString());
    EXPECT_EQ(small.GetBlockParameterCount(), 1 + 5 + 14 + 2 + 10);
    plugin.ClearParameters();
}

TEST(ZeShapeParametersTest, TheCompatibilityModeKeepsTheBlockInEveryLayout)
{
    struct Case
    {
        const char* name;
        bool compatibility;
        int32_t layout;
        bool block;
        bool automatable;
    };
    const Case cases[] = {
        {"mode off", false, 110000, false, false},
        {"mode on, old layout", true, 110000, true, true},
        {"mode on, new layout", true, 130000, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeGainTestPlugin plugin;
        plugin.SetAutomationCompatibilityV10(c.compatibility);
        plugin.SetParameterLayoutVersion(c.layout);
        ZeSignalGenerator generator;
        generator.Assignable = false;
        ZeShapeParameters shape;
        shape.Attach(&plugin, &generator, ZeString("LFO 1"));
        ASSERT_EQ(shape.HasBlock(), c.block);
        EXPECT_EQ(shape.UpdateParameters(), c.block);
        if (c.block)
        {
            const ZeParameter* phase = shape.FindBlockParameter(ZeString("Phase"));
            ASSERT_NE(phase, nullptr);
            EXPECT_EQ(phase->HasFlag(ZeParameterFlag::Automatable), c.automatable);
        }
    }
}

TEST(ZeShapeParametersTest, AGroupTextEndingInADashTakesNoSecondSeparator)
{
    ZeGainTestPlugin plugin;
    ZeSignalGenerator generator;
    generator.Assignable = true;
    ZeShapeParameters shape;
    shape.Features = 0x01;
    shape.Attach(&plugin, &generator, ZeString("Osc - "));
    const int32_t before = plugin.GetRecordCount();
    shape.RegisterParameters(&plugin);
    const std::vector<std::string> ids = AddedIds(plugin, before);
    ASSERT_EQ(ids.size(), 4u + 224u);
    EXPECT_EQ(ids[0], "Osc - Shape");
    EXPECT_EQ(ids[5], "Osc - Step sequencer - Value 1") << "the sub-groups join as the main parameters do";
    EXPECT_EQ(ids[69], "Osc - Transformations - Phase");
    EXPECT_EQ(ids[227], "Osc - Harmonics - Phase 64");
    EXPECT_EQ(plugin.FindParameterIndex(ZeString("Osc - Step sequencer - Value 1")), before + 5);
    plugin.ClearParameters();
}

TEST(ZeShapeParametersTest, ParametersWorkOnTheGeneratorsValues)
{
    ZeGainTestPlugin plugin;
    ZeSignalGenerator generator;
    generator.Assignable = true;
    ZeShapeParameters shape;
    shape.OrderValue = 100;
    shape.Attach(&plugin, &generator, ZeString("Osc"));
    ZeParameter* phase = shape.FindBlockParameter(ZeString("Phase"));
    ASSERT_NE(phase, nullptr);
    EXPECT_FALSE(phase->HasFlag(ZeParameterFlag::Stored)) << "the generator stores its values";
    EXPECT_EQ(phase->GetOrderValue(), 100) << "the larger of 78 and the group's order";
    EXPECT_TRUE(phase->SetNormalizedValue(1.0));
    EXPECT_DOUBLE_EQ(generator.edited.Phase, 1.0);
    phase->Snapshot();
    EXPECT_DOUBLE_EQ(generator.active.Phase, 1.0) << "applied into the working value";
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(generator.IsChanged());

    ZeParameter* invert = shape.FindBlockParameter(ZeString("Invert"));
    ASSERT_NE(invert, nullptr);
    EXPECT_EQ(invert->GetOrderValue(), 150000);
    EXPECT_TRUE(invert->SetNormalizedValue(1.0));
    EXPECT_TRUE(generator.Invert);
    ZeParameter* stepShape = shape.FindBlockParameter(ZeString("Shape 3"));
    ASSERT_NE(stepShape, nullptr);
    EXPECT_EQ(stepShape->GetStepCount(), 37);
    EXPECT_TRUE(stepShape->SetNormalizedValue(1.0));
    EXPECT_EQ(generator.stepTypes[2], 36);
    EXPECT_FALSE(shape.FindBlockParameter(ZeString("Custom sample"))->HasFlag(ZeParameterFlag::Automatable))
        << "never automated";
    shape.GetCustomMorph().SetNormalizedValue(0.5);
    EXPECT_DOUBLE_EQ(generator.edited.EnvelopeDepth, 0.5);

    // A harmonic changed elsewhere without a parameter: the working value takes the stored one.
    generator.editedSpectrum.magnitudes[100] = 0.25f;
    shape.OnHarmonicLevelChanged(100);
    EXPECT_FLOAT_EQ(generator.activeSpectrum.magnitudes[100], 0.25f);
}

namespace
{
/// A plug-in whose modulators target one parameter object.
class TargetingPlugin : public ZeGainTestPlugin
{
public:
    bool IsParameterTargeted(const ZeParameter* parameter) override { return parameter == target; }
    const ZeParameter* target = nullptr;
};
} // namespace

// Every bound parameter stays out of the stores, takes the group's order (at least its own) and
// shows the generator's value; its default is the value the generator held when the block was
// made, except the steps, which reset to 0.
TEST(ZeShapeParametersTest, BoundParametersDefaultToTheGeneratorsValueAndStayOutOfTheStores)
{
    ZeGainTestPlugin plugin;
    plugin.GetSharedState().stepSequencerParameters = true;
    plugin.GetSharedState().harmonicsParameters = true;
    ZeSignalGenerator generator;
    generator.Assignable = true;
    generator.edited.value = 6.0;
    generator.edited.Phase = 0.3;
    generator.edited.stepValues[1] = 0.6;
    generator.editedSpectrum.magnitudes[9] = 0.4f;
    generator.Invert = true;
    ZeShapeParameters shape;
    shape.OrderValue = 100;
    shape.Features = 0x01;
    shape.Attach(&plugin, &generator, ZeString("Osc"));
    // Positions: the phase and the steps run from -1 to 1, the harmonics' levels from 0 to 1.
    struct Case
    {
        const char* name;
        double position;
        double defaultPosition;
        int32_t order;
    };
    const Case cases[] = {
        {"Phase", 0.65, 0.65, 100},
        {"Value 2", 0.8, 0.5, 100},
        {"Level 10", 0.4, 0.4, 90000}, // a generator that is not band-limited lists its harmonics late
        {"Invert", 1.0, 0.0, 150000},  // the generator's state, off when reset
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeParameter* p = shape.FindBlockParameter(ZeString::FromUTF8(c.name));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetListName(false).ToUTF8(), c.name);
        EXPECT_FALSE(p->HasFlag(ZeParameterFlag::Stored));
        EXPECT_EQ(p->GetOrderValue(), c.order);
        EXPECT_NEAR(p->GetNormalisedValue(), c.position, 1e-6);
        EXPECT_NEAR(p->GetNormalisedDefault(), c.defaultPosition, 1e-6);
    }
    // The four main parameters: the same rules with the group's own order.
    ZeDoubleParameter& main = shape.GetShape();
    EXPECT_FALSE(main.HasFlag(ZeParameterFlag::Stored));
    EXPECT_EQ(main.GetOrderValue(), 100);
    EXPECT_DOUBLE_EQ(main.GetDefault(), 6.0);
    EXPECT_TRUE(main.SetValue(7.0));
    EXPECT_DOUBLE_EQ(generator.edited.value, 7.0) << "the parameter edits the generator's value";
    plugin.ClearParameters();
}

TEST(ZeShapeParametersTest, ATargetedParameterKeepsTheBlockAlive)
{
    TargetingPlugin plugin;
    ZeSignalGenerator generator;
    generator.Assignable = true;
    ZeShapeParameters shape;
    shape.Attach(&plugin, &generator, ZeString());
    // The third shape-harmonics phase is the one a modulator moves.
    plugin.target = shape.FindBlockParameter(ZeString("Phase 3"));
    ASSERT_NE(plugin.target, nullptr);
    EXPECT_TRUE(shape.IsAnyTargeted(plugin));
    EXPECT_TRUE(generator.Assignable);

    plugin.target = nullptr;
    EXPECT_FALSE(shape.IsAnyTargeted(plugin)) << "nothing uses the block";
    EXPECT_FALSE(generator.Assignable) << "the option is switched off";
    EXPECT_TRUE(shape.UpdateParameters());
    EXPECT_FALSE(shape.HasBlock());
    EXPECT_FALSE(shape.IsAnyTargeted(plugin));
}

TEST(ZeShapeParametersTest, AnEditorsKnobsFollowTheFourMainParameters)
{
    controlstest::StyledScope scope;
    ZeSignalShapeTables::Build();
    ZeGainTestPlugin plugin;
    ZeSignalGenerator generator;
    generator.Assignable = false;
    ZeShapeParameters shape;
    shape.Attach(&plugin, &generator, ZeString("LFO 1"));
    shape.RegisterParameters(&plugin);
    EXPECT_EQ(generator.ownerParameter, &shape);
    ASSERT_EQ(shape.GetSettingParameter(ZeSignalGeneratorSetting::Shape), &shape.GetShape());
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Window");
    auto* editor = new ZeSignalGeneratorEditor(window.get(), ZeString("Editor"), &generator, false,
                                               &ZeParameterControls::ConnectEditorControl);
    const std::pair<ZeKnob*, ZeParameter*> cases[] = {{editor->shapeKnob, &shape.GetShape()},
                                                      {editor->customKnob, &shape.GetCustomMorph()},
                                                      {editor->stepKnob, &shape.GetStepSequencer()},
                                                      {editor->smoothKnob, &shape.GetSmoothness()}};
    for (const auto& [knob, parameter] : cases)
    {
        SCOPED_TRACE(parameter->GetName(false).ToUTF8());
        const int slot = knob->propertySlots.Find(ZeMakeTag("PARA"));
        ASSERT_GE(slot, 0);
        EXPECT_EQ(knob->propertySlots.GetValue(slot).GetObject(), parameter);
    }
    window.reset();
    plugin.ClearParameters();
}

// Keeping a shape parameter's reset value keeps the generator's whole state: a parameter reset and
// the generator's reset both come back to it, and a new default drops the kept value.
TEST(ZeShapeParametersTest, KeepingAResetValueKeepsTheGeneratorsResetState)
{
    ZeGainTestPlugin plugin;
    ZeSignalGenerator generator;
    ZeShapeParameters shape;
    shape.Attach(&plugin, &generator, ZeString("Osc"));
    ZeDoubleParameter& smoothness = shape.GetSmoothness();
    ASSERT_TRUE(smoothness.SetValue(0.25));
    generator.stepCount = 5;
    smoothness.StoreResetValue();
    EXPECT_TRUE(smoothness.HasResetValue());
    ASSERT_TRUE(generator.HasResetState());

    ASSERT_TRUE(smoothness.SetValue(0.75));
    generator.stepCount = 9;
    smoothness.ResetToDefault();
    EXPECT_DOUBLE_EQ(smoothness.GetValue(), 0.25) << "the kept value, not the default 0";
    generator.Reset(true);
    EXPECT_DOUBLE_EQ(generator.edited.Smoothness, 0.25);
    EXPECT_EQ(generator.stepCount, 5);

    smoothness.SetDefault(0.5);
    EXPECT_FALSE(smoothness.HasResetValue());
    smoothness.ResetToDefault();
    EXPECT_DOUBLE_EQ(smoothness.GetValue(), 0.5);
}

namespace
{
/// A gain plug-in in the V10 automation layout (the shape block automatable), with, when given
/// feature bits, a shape of its own (the modulators' shapes have none: no harmonics parameters, and
/// the harmonic operations left out of automation), registered in its host list under "Osc".
class ShapeOwnerPlugin final : public ZeGainTestPlugin
{
public:
    explicit ShapeOwnerPlugin(uint8_t features)
    {
        m_automationCompatibilityV10 = true;
        m_parameterLayoutVersion = 110000;
        if (features == 0)
            return;
        shape = std::make_unique<ZeShapeParameters>();
        shape->Features = features;
        shape->Attach(this, &generator, ZeString("Osc"));
    }
    ~ShapeOwnerPlugin() override { ClearParameters(); }
    void CreateParameters() override
    {
        ZeGainTestPlugin::CreateParameters();
        if (shape)
            shape->RegisterParameters(this);
    }

    ZeSignalGenerator generator;
    std::unique_ptr<ZeShapeParameters> shape;
};

/// The plug-in above on the null host, with one modulator when it has no shape of its own, and the
/// signal generator editor of the shape (its own, else the modulator's), shown headless.
struct ShapeEditRig
{
    explicit ShapeEditRig(uint8_t features = 0)
        : host(plugin = MakePlugin(features))
    {
        if (features == 0)
            plugin->CreateModulators(1);
        plugin->Setup();
        plugin->m_undoSuspension = 0;
        editor = new ZeSignalGeneratorEditor(window.get(), ZeString("Editor"), &Generator(), false);
        window->SetOverlayControl(editor);
        graphstest::ShowHeadless(scope, *window);
    }
    ~ShapeEditRig()
    {
        window.reset();
        ZeGlobalEventQueue().Run();
    }
    static ShapeOwnerPlugin* MakePlugin(uint8_t features)
    {
        ZeSignalShapeTables::Build();
        return new ShapeOwnerPlugin(features);
    }
    ZeSignalGenerator& Generator()
    {
        return plugin->shape ? plugin->generator : ZePluginModulation(*plugin).GetModulator(0)->GetGenerator();
    }
    int32_t IndexOf(const char* id) { return plugin->FindParameterByID(ZeString::FromUTF8(id)); }
    /// A press and release of the left button at a point of a control (window coordinates).
    static void Click(ZeControl& control, ZePoint at)
    {
        controlstest::Send(control, controlstest::Message(ZeControlMessage::LeftDown, at.x, at.y));
        controlstest::Send(control, controlstest::Message(ZeControlMessage::LeftUp, at.x, at.y));
    }
    /// A drag of a value control upwards by some pixels from the middle of its left square.
    static void DragUp(ZeControl& control, int32_t pixels)
    {
        const ZeSize size = control.GetShownSize();
        const int32_t side = std::min(size.width, size.height) / 2;
        const ZePoint from{control.windowPosition.x + side, control.windowPosition.y + side};
        controlstest::Send(control, controlstest::Message(ZeControlMessage::LeftDown, from.x, from.y));
        controlstest::Send(control, controlstest::Message(ZeControlMessage::MouseMove, from.x, from.y - pixels));
        controlstest::Send(control, controlstest::Message(ZeControlMessage::LeftUp, from.x, from.y - pixels));
    }
    /// The step sequencer window as the editor opens it, shown.
    ZeStepSequencerWindow& Steps()
    {
        if (!editor->stepSequencerWindow)
            editor->ToggleStepSequencerWindow();
        graphstest::ShowHeadless(scope, *editor->stepSequencerWindow);
        return *editor->stepSequencerWindow;
    }
    /// The settings and harmonics generator windows as the editor opens them, shown.
    ZeControl& Settings()
    {
        if (!editor->settingsWindow)
            editor->ToggleSettingsWindow();
        graphstest::ShowHeadless(scope, *editor->settingsWindow);
        return *editor->settingsWindow;
    }
    ZeControl& HarmonicsWindow()
    {
        if (!editor->harmonicsWindow)
            editor->ToggleHarmonicsWindow();
        graphstest::ShowHeadless(scope, *editor->harmonicsWindow);
        return *editor->harmonicsWindow;
    }
    /// A click into the step graph on step (0-based) at a value.
    void ClickStep(int32_t step, double value)
    {
        ZeStepSequencerWindow& window = Steps();
        ZeGraphEditor& ed = *window.editor;
        ZeStepSequenceGraph& graph = window.graph;
        graph.UpdateTransform(ed);
        ZeControlMessage m;
        m.x = static_cast<int32_t>(std::lround(graph.mapping.PixelX(step + 1.5))) + ed.windowPosition.x;
        m.y = static_cast<int32_t>(std::lround(graph.mapping.PixelY(value))) + ed.windowPosition.y;
        m.code = ZeControlMessage::LeftDown;
        graph.OnMessage(ed, m);
        m.code = ZeControlMessage::LeftUp;
        graph.OnMessage(ed, m);
    }
    template <class T> static T& Find(ZeControl& in, const char* id)
    {
        auto* found = dynamic_cast<T*>(in.FindControl(ZeString::FromUTF8(id)));
        if (found == nullptr)
            throw std::runtime_error(std::string("no control ") + id);
        return *found;
    }

    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Window");
    ShapeOwnerPlugin* plugin = nullptr;
    ZeTestHost host;
    ZeSignalGeneratorEditor* editor = nullptr;
};
} // namespace

// An edit made with the mouse in the generator's own windows (the editor's knobs and bars, the step
// sequencer, the settings and harmonics generator windows) writes the generator's value itself; the
// shape parameter bound to that value announces it: the host hears the new value and the undo
// history takes it back.
TEST(ZeShapeParametersTest, EditsInTheGeneratorsWindowsReachTheHostAndTheUndoHistory)
{
    struct Case
    {
        const char* name;
        uint8_t features;
        const char* id;
        void (*edit)(ShapeEditRig& rig);
        double (*read)(ShapeEditRig& rig);
    };
    static const Case cases[] = {
        {"a drag of the editor's shape knob", 0, "Modulators - Mod 1 - Shape - Shape",
         [](ShapeEditRig& r) { ShapeEditRig::DragUp(*r.editor->shapeKnob, 40); },
         [](ShapeEditRig& r) { return r.Generator().edited.value; }},
        {"a click on a step in the step sequencer", 0, "Modulators - Mod 1 - Shape - Step sequencer - Value 3",
         [](ShapeEditRig& r) { r.ClickStep(2, 0.5); },
         [](ShapeEditRig& r) { return r.Generator().edited.stepValues[2]; }},
        {"a step shape chosen, then a click on the step", 0, "Modulators - Mod 1 - Shape - Step sequencer - Shape 5",
         [](ShapeEditRig& r)
         {
             ZeControl& type = ShapeEditRig::Find<ZeControl>(r.Steps(), "Type3");
             ShapeEditRig::Click(type, graphstest::Centre(type));
             r.ClickStep(4, 0.25);
         },
         [](ShapeEditRig& r) { return static_cast<double>(r.Generator().stepTypes[4]); }},
        {"a click on a harmonic's bar", 0x01, "Osc - Harmonics - Level 6",
         [](ShapeEditRig& r)
         {
             r.editor->OnModeButton(1);
             graphstest::ShowHeadless(r.scope, *r.window);
             ZeGraphEditor& ed = *r.editor->magnitudesGraph;
             ZeBarGraph& bars = r.editor->magnitudesSource;
             bars.UpdateTransform(ed);
             ZeControlMessage m;
             m.x = static_cast<int32_t>(std::lround(bars.mapping.PixelX(5.5))) + ed.windowPosition.x;
             m.y = static_cast<int32_t>(std::lround(bars.mapping.PixelY(0.5))) + ed.windowPosition.y;
             m.code = ZeControlMessage::LeftDown;
             bars.OnMessage(ed, m);
             m.code = ZeControlMessage::LeftUp;
             bars.OnMessage(ed, m);
         },
         [](ShapeEditRig& r) { return static_cast<double>(r.Generator().editedSpectrum.magnitudes[5]); }},
        {"a drag of an added harmonic's level in the settings window", 0x08, "Osc - Shape harmonics - Level 3",
         [](ShapeEditRig& r) { ShapeEditRig::DragUp(ShapeEditRig::Find<ZeValueButton>(r.Settings(), "3"), 20); },
         [](ShapeEditRig& r) { return r.Generator().edited.harmonicLevels[2]; }},
        {"a drag of the settings window's skew knob", 0, "Modulators - Mod 1 - Shape - Transformations - Skew",
         [](ShapeEditRig& r) { ShapeEditRig::DragUp(ShapeEditRig::Find<ZeKnob>(r.Settings(), "Skew"), 20); },
         [](ShapeEditRig& r) { return r.Generator().edited.Skew; }},
        {"a drag of the harmonics generator window's slope knob", 0x01, "Osc - Generator - Slope",
         [](ShapeEditRig& r) { ShapeEditRig::DragUp(ShapeEditRig::Find<ZeKnob>(r.HarmonicsWindow(), "Slope"), 20); },
         [](ShapeEditRig& r) { return r.Generator().editedSpectrum.Slope; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShapeEditRig rig(c.features);
        const int32_t index = rig.IndexOf(c.id);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, rig.plugin->GetParameterCount()) << "automatable in the V10 layout";
        const double before = c.read(rig);
        const double normalisedBefore = rig.plugin->GetRecord(index)->parameter->GetNormalisedValue();
        rig.host.adapter.log.clear();
        rig.host.adapter.values.clear();
        c.edit(rig);
        const double after = c.read(rig);
        ASSERT_NE(after, before) << "the window changed the generator";
        const double normalised = rig.plugin->GetRecord(index)->parameter->GetNormalisedValue();
        const std::string automate = "automate " + std::to_string(index);
        const auto found = std::find(rig.host.adapter.log.begin(), rig.host.adapter.log.end(), automate);
        ASSERT_NE(found, rig.host.adapter.log.end()) << "the host heard of the edit";
        ASSERT_TRUE(rig.plugin->CanUndo());
        rig.plugin->Undo();
        EXPECT_NEAR(c.read(rig), before, 1e-6) << "undo takes the edit back";
        EXPECT_NEAR(rig.plugin->GetRecord(index)->parameter->GetNormalisedValue(), normalisedBefore, 1e-6);
        EXPECT_NE(normalised, normalisedBefore);
    }
}

// A point of the generator's drawn shape moved by the host marks the generator changed, so that
// its table is rendered again from the moved point: at once on the GUI side, inside a block by the
// GUI side's next run of the queue (the block neither posts nor allocates).
TEST(ZeShapeParametersTest, AHostMovedShapePointRebuildsTheGeneratorsTable)
{
    ZeSignalShapeTables::Build();
    ZeGainTestPlugin plugin;
    ZeSignalGenerator generator;
    generator.Assignable = true;
    generator.edited.EnvelopeDepth = 1.0;
    generator.ApplySettings();
    generator.Update();
    ZeShapeParameters shape;
    shape.Features = 0x02;
    shape.Attach(&plugin, &generator, ZeString("Osc"));
    shape.RegisterParameters(&plugin);
    const int32_t index = plugin.FindParameterByID(ZeString("Osc - Custom shape - Point 2 Y"));
    ASSERT_GE(index, 0);
    ZeParameter* pointY = plugin.GetRecord(index)->parameter;
    generator.UpdateIfChanged();
    ASSERT_FALSE(generator.IsChanged());

    const std::vector<float> before(generator.GetTable(), generator.GetTable() + ZeSignalGenerator::kLength);
    pointY->ApplyNormalizedValue(pointY->GetNormalisedProcessingValue() > 0.5 ? 0.0 : 1.0);
    EXPECT_TRUE(generator.IsChanged()) << "marked on the GUI side at once";
    generator.UpdateIfChanged();
    EXPECT_FALSE(std::equal(before.begin(), before.end(), generator.GetTable())) << "rendered from the moved point";

    int32_t allocations = 0;
    {
        const ZeAudioThreadScope audioThread;
        const ZeAllocationCount count;
        pointY->ApplyNormalizedValue(0.5);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_FALSE(generator.IsChanged()) << "a block leaves the mark to the GUI side";
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(generator.IsChanged());
    plugin.ClearParameters();
}

// The jump of a shape parameter's processing value to its current one commits the generator's edited
// settings as its active ones; the step shape and the inversion, which have no processing value of
// their own, only commit.
TEST(ZeShapeParametersTest, AJumpCommitsTheGeneratorsEditedSettings)
{
    for (const char* name : {"Phase", "Shape 3", "Invert", "Level 5", "Level 20"})
    {
        SCOPED_TRACE(name);
        ZeGainTestPlugin plugin;
        ZeSignalGenerator generator;
        generator.Assignable = true;
        ZeShapeParameters shape;
        shape.Features = 0x01;
        shape.Attach(&plugin, &generator, ZeString());
        ZeParameter* parameter = shape.FindBlockParameter(ZeString::FromUTF8(name));
        ASSERT_NE(parameter, nullptr);
        // An edit the generator's editor made without applying it yet.
        generator.edited.Skew = 0.5;
        const double processing = parameter->GetNormalisedProcessingValue();
        parameter->Snapshot();
        EXPECT_DOUBLE_EQ(generator.active.Skew, 0.5) << "committed";
        EXPECT_DOUBLE_EQ(parameter->GetNormalisedProcessingValue(), processing);
    }
}

// A value the host sets on a shape parameter marks the generator changed and tells the windows that
// show the parameter's section; a harmonics generator setting also has the active spectrum made
// again from it (nothing else does).
TEST(ZeShapeParametersTest, AHostValueTellsTheWindowsOfItsSection)
{
    struct Case
    {
        const char* id;
        ZeSignalGeneratorGroup section;
    };
    const Case cases[] = {
        {"Osc - Shape", ZeSignalGeneratorGroup::Normal},
        {"Osc - Step sequencer - Value 2", ZeSignalGeneratorGroup::Steps},
        {"Osc - Step sequencer - Shape 2", ZeSignalGeneratorGroup::Steps},
        {"Osc - Transformations - Skew", ZeSignalGeneratorGroup::Settings},
        {"Osc - Transformations - Invert", ZeSignalGeneratorGroup::Settings},
        {"Osc - Shape harmonics - Phase 2", ZeSignalGeneratorGroup::Settings},
        {"Osc - Generator - Slope", ZeSignalGeneratorGroup::HarmonicsGenerator},
        {"Osc - Harmonics - Level 4", ZeSignalGeneratorGroup::Harmonics},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ZeSignalShapeTables::Build();
        ZeGainTestPlugin plugin;
        ZeSignalGenerator generator;
        generator.Assignable = true;
        generator.Mode = ZeSignalGenerator::Harmonics;
        ZeShapeParameters shape;
        shape.Features = 0x01;
        shape.Attach(&plugin, &generator, ZeString("Osc"));
        shape.RegisterParameters(&plugin);
        generator.ApplySettings();
        generator.Update();
        ZeGlobalEventQueue().Run();
        int32_t told[kZeSignalGeneratorGroupCount] = {};
        ZeEventReceiver windows;
        for (int32_t i = 0; i < kZeSignalGeneratorGroupCount; ++i)
            generator.groupEvents[i].AddHandler(&windows, [&told, i](ZeSignalGeneratorEventArgs&) { ++told[i]; });
        const ZeHarmonicSpectrum spectrum = generator.activeSpectrum;

        const int32_t index = plugin.FindParameterByID(ZeString::FromUTF8(c.id));
        ASSERT_GE(index, 0);
        ZeParameter* parameter = plugin.GetRecord(index)->parameter;
        plugin.SetParameterValue(index, parameter->GetNormalisedValue() > 0.5 ? 0.1 : 0.9);
        // The parameter's change event at the first tick, the section's event it posts at the next.
        ZeGlobalEventQueue().Run();
        ZeGlobalEventQueue().Run();
        for (int32_t i = 0; i < kZeSignalGeneratorGroupCount; ++i)
            EXPECT_EQ(told[i], i == static_cast<int32_t>(c.section) ? 1 : 0) << "section " << i;
        EXPECT_TRUE(generator.IsChanged());
        generator.UpdateIfChanged();
        // (A harmonic's own level writes its spectrum value itself.)
        if (c.section != ZeSignalGeneratorGroup::Harmonics)
        {
            const bool regenerated = !std::equal(std::begin(spectrum.magnitudes), std::end(spectrum.magnitudes),
                                                 std::begin(generator.activeSpectrum.magnitudes));
            EXPECT_EQ(regenerated, c.section == ZeSignalGeneratorGroup::HarmonicsGenerator);
        }
        plugin.ClearParameters();
    }
}
