// The ADSR editor over a plug-in's modulated ADSR parameters: each stage control is the parameter's
// own control with its modulation button.
#include "controls/panels/ZePanel.h"
#include "graphs/envelope/ZeADSREditor.h"
#include "plugin/editors/modulation/ZeModulationButton.h"
#include "plugin/editors/panel/ZeADSRParameterControls.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeADSRParameters.h"
#include "plugin/parameters/modulation/ZeModulatedParameter.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "synthesis/ZeADSR.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using controlstest::StyledScope;

// Fills an ADSR parameter block with modulated parameters, hands the stage controls made from it
// to an editor, and looks the results up in the shown window. For a sample of stages, the panel
// found by key must hold both the parameter's modulation button and a control tagged with that
// same parameter. The last step takes modulation away and checks that the stage controls report
// it.
TEST(ZeADSREditorParameters, ModulatedStagesShowTheParametersControls)
{
    StyledScope scope;
    ZeSignalShapeTables::Build();
    ZeADSR adsr;
    adsr.sampleRate = 48000;
    adsr.Update();
    ZeADSRParameters block(adsr);
    std::vector<std::unique_ptr<ZeDoubleParameter>> owned;
    for (int32_t i = 0; i < ZeADSRParameterBlock::kCount; ++i)
    {
        auto parameter = std::make_unique<ZeDoubleParameter>(ZeDoubleLaw::Percent);
        // The parameters get only their index as text, so keys such as "Delay" used below cannot
        // come from them.
        parameter->SetupRange(nullptr, ZeString::FromInteger(i), ZeString(), ZeString(), 0.0, 1.0, 0.5);
        parameter->SetModulation(std::make_unique<ZeParameterModulation>());
        // The block gets a raw pointer, taken before the move on the next line empties the local;
        // the vector keeps the parameter alive.
        block.SetParameter(i, parameter.get());
        owned.push_back(std::move(parameter));
    }
    auto stageControls = ZeADSRParameterControls::For(&block);
    ASSERT_NE(stageControls, nullptr);
    // The reference outlives the move into the editor below, because moving a unique_ptr leaves
    // the object where it is. It is valid only while its new owner keeps it.
    ZeADSRStageControls& stages = *stageControls;
    ASSERT_TRUE(stages.HasModulationControls());
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Window");
    auto* editor = new ZeADSREditor(window.get(), ZeString("ADSR"), &adsr, nullptr, std::move(stageControls));
    window->SetOverlayControl(editor);
    graphstest::ShowHeadless(scope, *window);
    struct Case
    {
        const char* key;
        int32_t index;
    };
    const Case cases[] = {{"Delay", ZeADSRParameters::Delay},
                          {"Sustain", ZeADSRParameters::Sustain},
                          {"HoldLevel", ZeADSRParameters::HoldLevel},
                          {"Smoothing", ZeADSRParameters::Smoothing},
                          {"TremoloRate", ZeADSRParameters::TremoloRate}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        auto* panel = dynamic_cast<ZePanel*>(editor->normalPage->FindControl(ZeString::FromUTF8(c.key)));
        ASSERT_NE(panel, nullptr);
        ZeDoubleParameter* parameter = block.GetParameter(c.index);
        ZeControl* modulation = ZeParameterControls::GetModulationControl(*parameter);
        ASSERT_NE(modulation, nullptr);
        EXPECT_NE(dynamic_cast<ZeModulationButton*>(modulation), nullptr);
        EXPECT_EQ(modulation->parent, panel);
        // The panel's other control is the parameter's own.
        bool own = false;
        // Find gives a negative slot for a child without the tag, so the check has to come before
        // GetValue.
        for (ZeControl* child : panel->children)
            if (child != modulation && child->propertySlots.Find(ZeMakeTag("PARA")) >= 0)
                own = child->propertySlots.GetValue(child->propertySlots.Find(ZeMakeTag("PARA"))).GetObject() ==
                      parameter;
        EXPECT_TRUE(own);
    }
    // Without modulation the editor keeps its own value buttons.
    block.GetParameter(0)->SetModulation(nullptr);
    EXPECT_FALSE(stages.HasModulationControls());
    // Comes after the last use of stages, whose owner sits inside this window.
    window.reset();
}
} // namespace
