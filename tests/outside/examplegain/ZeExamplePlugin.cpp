// The README's worked example: a plug-in built on the framework, compiled and tested as it is quoted
// (the README's block between the marker lines must equal this file's, which a suite entry checks).
#include "ZeExamplePlugin.h"

// [README example begin]
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "plugin/parameters/ZeParameter.h"

/// A gain in a group "Output" whose enable switch is on by default: while it is off, the signal passes.
class ZeExampleGainPlugin : public ZeAudioPlugin
{
public:
    ZeExampleGainPlugin()
    {
        SetBusCounts(1, 1); // one input bus, one output bus (stereo at the host's channel count)
        // Parameters join the plug-in's list in the order they are set up; a group holds those after
        // its group parameter, up to the next group that carries EndsGroup (or the end).
        output.Setup(this, ZeString("Output"), ZeString(), ZeString("The <name>Output</name> stage."), false);
        output.SetLayoutFlags(ZeGroupParameter::kEnableButton);
        output.SetDefault(true);
        output.SetOn(true);
        gain.SetupRange(this, ZeString("Gain"), ZeString("Gain"), ZeString("<name>Gain</name> of the signal."), 0.0,
                        1.0, 0.5);
        // What the editor shows: a gain needs no safety limiter and no audition of the difference.
        GetEditorOptions().showLimiterButton = false;
        GetEditorOptions().showDiffButton = false;
    }
    // The parameters are members: the list lets go of them before they die.
    ~ZeExampleGainPlugin() override { ClearParameters(); }

    // Audio thread, once per sub-block: no allocation, no lock (only tries), no file, nothing that waits.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        const float g = output.IsOn() ? static_cast<float>(gain.GetValue()) : 1.0f;
        for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
            for (int32_t k = 0; k < n; ++k)
                outputs[c][k] = inputs != nullptr && inputs[c] != nullptr ? inputs[c][k] * g : 0.0f;
    }

    ZeGroupParameter output;
    ZeDoubleParameter gain{ZeDoubleLaw::Percent};
};

void RegisterExamplePlugins(ZePluginFactoryRegistry& registry)
{
    registry.Register(ZeString("ExampleGain"),
                      [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeExampleGainPlugin(); });
}
// [README example end]
