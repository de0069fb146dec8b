// The block form of a parameter's modulation over four slots keeps its bits: a table of slot set-ups
// (amounts, bipolar slots, an amount of one, an inverted or a two-source slot among plain ones, an
// output shape, a depth) over voices of the engine's real sources, each pinned by a hash of every
// sample's bits as the slot-by-slot sums computed them.
#include "tests/plugin/parameters/modulation/ZeFourSlotEngine.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int32_t kVoices = 12;

/// The engine of the cases: 12 voices on notes 36, 43, 50 ..., amounts 0.5, 0.25, -0.375, 0.125.
struct FourSlotEngine : ZeFourSlotEngine<kVoices>
{
    explicit FourSlotEngine(bool randomPerTarget)
        : ZeFourSlotEngine<kVoices>({0.5, 0.25, -0.375, 0.125}, 7, 128, randomPerTarget)
    {
    }
};

/// FNV-1a over the bits of the floats.
uint64_t HashBits(const std::vector<float>& values)
{
    uint64_t h = 14695981039346656037ull;
    for (float v : values)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof(bits));
        for (int32_t b = 0; b < 4; ++b)
        {
            h ^= (bits >> (8 * b)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

/// Every voice's modulation over blocks of the given lengths, one after the other.
std::vector<float> Render(FourSlotEngine& e, const std::vector<int32_t>& blocks)
{
    std::vector<float> all;
    ZeParameterModulation& m = *e.target.GetModulation();
    for (int32_t n : blocks)
    {
        e.set.ProcessGlobal(n);
        std::vector<float> out(static_cast<size_t>(n));
        for (ZeVoiceModulationState& voice : e.voices)
        {
            e.set.ProcessVoice(voice, n);
            m.ComputeModulationBuffer(&voice.context, out.data(), n);
            all.insert(all.end(), out.begin(), out.end());
        }
    }
    return all;
}
} // namespace

TEST(ZeModulationSumBitsTest, EverySlotSetUpKeepsItsBits)
{
    struct Case
    {
        const char* name;
        bool randomPerTarget;
        std::function<void(ZeParameterModulation&)> setUp;
        uint64_t hash;
    };
    const Case cases[] = {
        {"amounts", false, [](ZeParameterModulation&) {}, 0xe9e07a30e34a76aeull},
        {"random per target", true, [](ZeParameterModulation&) {}, 0x39cc3c5409dc9033ull},
        {"bipolar slots", true,
         [](ZeParameterModulation& m)
         {
             m.SetUpAndDown(0, true);
             m.SetUpAndDown(3, true);
         },
         0xee8c83c80bc2228bull},
        {"an amount of one", false, [](ZeParameterModulation& m) { m.GetSource(1, 0).amount->SetValue(1.0); },
         0xae8add83d69d220full},
        {"an inverted slot among plain ones", true, [](ZeParameterModulation& m) { m.GetSource(1, 0).invert = true; },
         0x19aacfe067f37863ull},
        {"a two-source first slot", true,
         [](ZeParameterModulation& m)
         {
             m.SetSourceCount(0, 2);
             m.GetSource(0, 1).index = 1;
             m.GetSource(0, 1).op = ZeParameterModulation::Add;
             m.GetSource(0, 1).amount->SetValue(0.5);
         },
         0x518a8c1d99c54c78ull},
        {"a depth", false, [](ZeParameterModulation& m) { m.GetDepth()->SetValue(0.3); }, 0xe9ab28d1461bfba7ull},
        {"an output shape", true, [](ZeParameterModulation& m) { m.transformationEnabled = true; },
         0xf0820e6cfc36daf6ull},
    };
    for (const Case& c : cases)
    {
        FourSlotEngine engine(c.randomPerTarget);
        c.setUp(*engine.target.GetModulation());
        const std::vector<float> values = Render(engine, {256, 256, 1500, 7, 64, 256});
        const uint64_t hash = HashBits(values);
        // The set-up moves the value within blocks and between voices, so the hash pins real sums.
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        EXPECT_LT(*lo, *hi) << c.name;
        EXPECT_EQ(hash, c.hash) << c.name << ": 0x" << std::hex << hash;
    }
}

TEST(ZeModulationSumBitsTest, TheBlockFormAllocatesNothing)
{
    FourSlotEngine engine(true);
    ZeParameterModulation& m = *engine.target.GetModulation();
    m.GetSource(1, 0).invert = true;
    std::vector<float> out(1500);
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            engine.set.ProcessGlobal(1500);
            for (ZeVoiceModulationState& voice : engine.voices)
            {
                engine.set.ProcessVoice(voice, 1500);
                m.ComputeModulationBuffer(&voice.context, out.data(), 1500);
            }
        });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
}
