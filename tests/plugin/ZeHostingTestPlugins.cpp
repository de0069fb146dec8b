/*
 * Supplies processor types for a host to register, and two helpers that push steady input through
 * a ZeTestHost. Each type is a function-local static that MakeType fills on the first call, and
 * its factory allocates a new test plug-in per call. AddTestProcessorTypes hands the host the
 * addresses of these statics, which stay the same for the rest of the run. RunConstantBlocks
 * reports how the last block came out, and CountBlockAllocations uses it as a warm-up before it
 * counts.
 */
#include "tests/plugin/ZeHostingTestPlugins.h"

#include "tests/plugin/ZeAllocationCount.h"

namespace
{
// One name fills all three name fields, so a lookup by any of them finds the same text. The output
// count is fixed at 1; the inputs range from 0 (SineTest) to 2 (GainTest).
ZeProcessorType MakeType(const char* name, int32_t inputs, ZeAudioPluginWithFX::Factory factory)
{
    ZeProcessorType type;
    type.displayName = ZeString::FromUTF8(name);
    type.typeName = ZeString::FromUTF8(name);
    type.baseName = ZeString::FromUTF8(name);
    type.inputCount = inputs;
    type.outputCount = 1;
    type.factory = factory;
    return type;
}
} // namespace

const ZeProcessorType& ZeGainTestType()
{
    static const ZeProcessorType type = MakeType(
        "GainTest", 2, [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); });
    return type;
}

const ZeProcessorType& ZeSineTestType()
{
    static const ZeProcessorType type = MakeType(
        "SineTest", 0, [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeSineTestPlugin(); });
    return type;
}

const ZeProcessorType& ZeCopyTestType()
{
    static const ZeProcessorType type = MakeType(
        "CopyTest", 1, [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeCopyTestPlugin(); });
    return type;
}

const ZeProcessorType& ZeDelayTestType()
{
    static const ZeProcessorType type = MakeType(
        "DelayTest", 1, [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeDelayTestPlugin(); });
    return type;
}

void AddTestProcessorTypes(ZeAudioPluginProcessorHost& host)
{
    host.AddProcessorType(&ZeGainTestType());
    host.AddProcessorType(&ZeSineTestType());
    host.AddProcessorType(&ZeCopyTestType());
    host.AddProcessorType(&ZeDelayTestType());
}

ZeMultiTestPlugin::ZeMultiTestPlugin()
{
    // Gain and Trim both create a ZeGainTestPlugin, so their names are what tells these two
    // modules apart.
    new Module(*this, ZeString("Gain"), ZeString("Gain"),
               [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); });
    new Module(*this, ZeString("Delay"), ZeString("Delay"),
               [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeDelayTestPlugin(); });
    new Module(*this, ZeString("Trim"), ZeString("Trim"),
               [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); });
}

// Needs blocks and n of at least 1, because the result is read at index n - 1 of the last block.
ZeConstantBlockResult RunConstantBlocks(ZeTestHost& host, int32_t blocks, int32_t n, float left, float right)
{
    ZeConstantBlockResult result;
    for (int32_t b = 0; b < blocks; ++b)
    {
        for (size_t i = 0; i < host.inputs.size(); ++i)
        {
            const float value = i == 0 ? left : i == 1 ? right : 0.0f;
            host.inputs[i].assign(static_cast<size_t>(n), value);
        }
        host.Process(n);
    }
    result.left = host.outputs[0][static_cast<size_t>(n - 1)];
    result.right = host.outputs.size() > 1 ? host.outputs[1][static_cast<size_t>(n - 1)] : 0.0f;
    for (int32_t k = 0; k < n; ++k)
    {
        // The last sample is the reference and the comparison is exact, so a ramp still moving
        // inside the last block clears flat.
        if (host.outputs[0][static_cast<size_t>(k)] != result.left)
            result.flat = false;
        if (host.outputs.size() > 1 && host.outputs[1][static_cast<size_t>(k)] != result.right)
            result.flat = false;
    }
    return result;
}

int32_t CountBlockAllocations(ZeTestHost& host, int32_t n)
{
    // The warm-up lets buffers reach their size before counting, and leaves n input samples for
    // the counted blocks to read.
    RunConstantBlocks(host, 2, n, 0.5f, 0.25f);
    ZeAudioPlugin& plugin = host.plugin();
    ZeAllocationCount count;
    for (int32_t b = 0; b < 4; ++b)
        plugin.ProcessBlock(plugin.GetInputBusCount() > 0 ? host.inputPointers.data() : nullptr,
                            host.outputPointers.data(), n, plugin.GetTimeInfo());
    return count.Count();
}
