// Tests of the oscillator shape parameters: the four main parameters, the advanced block on
// demand, the registered counts and groups, and the binding to the generator's values.
#include "plugin/parameters/kinds/ZeShapeParameters.h"

#include "controls/values/ZeKnob.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/parameters/ZeParameter.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <gtest/gtest.h>
#include <memory>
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
    ASSERT_NE(generator.connectOwnerControl, nullptr);
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Window");
    auto* editor = new ZeSignalGeneratorEditor(window.get(), ZeString("Editor"), &generator, false);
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
