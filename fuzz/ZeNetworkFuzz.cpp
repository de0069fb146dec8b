// libFuzzer target: arbitrary bytes as a modulation and reverb network text, built for two
// channels and run for one block; every refusal is the language's own error.
#include "core/ZeException.h"
#include "networks/algorithms/ZeAlgorithmNetwork.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    ZeAlgorithmNetworkSettings settings;
    settings.channels = 2;
    ZeAlgorithmNetwork network;
    try
    {
        network.Build(ZeString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size)), settings);
    }
    catch (const ZeException&)
    {
        return 0;
    }
    float left[256] = {1.0f};
    float right[256] = {0.5f};
    float* channels[2] = {left, right};
    network.Process(channels, channels, 256);
    return 0;
}
