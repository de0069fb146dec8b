// examplegain_check: "ExampleGain" made by name and run by the example's host adapter, headless (it
// links the plug-in model only): a block of 0.5 at the default gain of 50 % comes out at 0.25.
#include "ZeExampleHost.h"
#include "ZeExamplePlugin.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZePluginFactoryRegistry.h"

#include <cstdio>
#include <vector>

int main()
{
    ZePluginFactoryRegistry registry;
    RegisterExamplePlugins(registry);
    ZeExampleHost host;
    // The host interface owns the plug-in from here on.
    ZeAudioPlugin* plugin = registry.CreatePluginForHost(ZeString("ExampleGain"), &host).release();
    plugin->SetHostChannelCount(2);
    host.AttachPlugin(plugin, ZeString("Example"));
    host.SetSampleRate(48000.0);
    host.SetChannelCounts(2, 2);
    host.ApplyChannelConfiguration(false);

    constexpr int32_t n = 64;
    std::vector<float> left(n, 0.5f), right(n, 0.5f), outLeft(n, 1.0f), outRight(n, 1.0f);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    host.ProcessAudio(inputs, outputs, n);
    for (int32_t k = 0; k < n; ++k)
        if (outLeft[k] != 0.25f || outRight[k] != 0.25f)
        {
            std::printf("ExampleGain: sample %d is %g and %g, not 0.25\n", k, outLeft[k], outRight[k]);
            return 1;
        }
    std::printf("ExampleGain: OK\n");
    return 0;
}
