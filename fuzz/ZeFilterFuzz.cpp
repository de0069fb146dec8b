// libFuzzer target: arbitrary bytes as a filter and shaper network text, parsed for one channel
// and run sample by sample and as a block; every refusal (of the text, or of its state past the
// memory budget) is the language's own error.
#include "core/ZeException.h"
#include "networks/filters/ZeFilterParser.h"
#include "networks/filters/ZeFilterProcessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::unique_ptr<ZeFilterProcessor> root;
    try
    {
        root.reset(
            ZeFilterParser::Parse(ZeString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size)), 1));
    }
    catch (const ZeException&)
    {
        return 0;
    }
    if (!root)
        return 0;
    ZeFilterContext context;
    context.channels = 1;
    context.sampleRate = 48000;
    context.timeStep = 1.0 / 48000;
    std::unique_ptr<ZeFilterState> state(root->CreateState(context));
    try
    {
        // A tree past the state budget is refused here, before anything is allocated.
        root->Reset(context, state.get());
    }
    catch (const ZeException&)
    {
        return 0;
    }
    // The modulation values the nodes read: cut-off, resonance, the two controls and feedback.
    const float values[5] = {1000.0f, 0.5f, 0.0f, 1.0f, 0.5f};
    ZeFilterChannelContext channel{.f = &values[0],
                                   .q = &values[1],
                                   .c = &values[2],
                                   .d = &values[3],
                                   .fb = &values[4],
                                   .p1 = 1,
                                   .p2 = 1,
                                   .p3 = 1,
                                   .p4 = 1};
    float in[128] = {1.0f};
    float out[128];
    for (int32_t i = 0; i < 128; ++i)
        out[i] = root->ProcessSample(context, state.get(), channel, i, in[i]);
    root->ProcessBlock(context, state.get(), channel, in, out, 128);
    return 0;
}
