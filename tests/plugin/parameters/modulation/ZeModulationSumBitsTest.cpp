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

/// How the engine asks for its voices' blocks: one call per voice, or all voices in one call.
enum class Form
{
    PerVoice,
    AllVoices,
};

/// The modulation of the contexts' voices over one block of n samples, in voice order.
std::vector<float> RenderBlock(ZeParameterModulation& m, const std::vector<const ZeVoiceContext*>& contexts, int32_t n,
                               Form form)
{
    std::vector<float> all(contexts.size() * static_cast<size_t>(n), -7.0f);
    std::vector<float*> outs;
    for (size_t v = 0; v < contexts.size(); ++v)
        outs.push_back(all.data() + v * static_cast<size_t>(n));
    if (form == Form::AllVoices)
        m.ComputeModulationBuffers(contexts.data(), outs.data(), static_cast<int32_t>(contexts.size()), n);
    else
        for (size_t v = 0; v < contexts.size(); ++v)
            m.ComputeModulationBuffer(contexts[v], outs[v], n);
    return all;
}

/// Every voice's modulation over blocks of the given lengths, one after the other.
std::vector<float> Render(FourSlotEngine& e, const std::vector<int32_t>& blocks, Form form = Form::PerVoice)
{
    std::vector<float> all;
    ZeParameterModulation& m = *e.target.GetModulation();
    std::vector<const ZeVoiceContext*> contexts;
    for (ZeVoiceModulationState& voice : e.voices)
        contexts.push_back(&voice.context);
    for (int32_t n : blocks)
    {
        e.set.ProcessGlobal(n);
        std::vector<float> out(static_cast<size_t>(n));
        if (form == Form::AllVoices)
        {
            // The engine readies every voice's sources, then asks for the parameter's blocks.
            for (ZeVoiceModulationState& voice : e.voices)
                e.set.ProcessVoice(voice, n);
            const std::vector<float> block = RenderBlock(m, contexts, n, form);
            all.insert(all.end(), block.begin(), block.end());
            continue;
        }
        for (ZeVoiceModulationState& voice : e.voices)
        {
            e.set.ProcessVoice(voice, n);
            m.ComputeModulationBuffer(&voice.context, out.data(), n);
            all.insert(all.end(), out.begin(), out.end());
        }
    }
    return all;
}

/// The bits of two runs of floats are the same; else the first place where they differ.
::testing::AssertionResult SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "value " << i << ": " << a[i] << " against " << b[i];
    return ::testing::AssertionSuccess();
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
        // The voices-at-once form: the same bits from an engine of its own.
        FourSlotEngine again(c.randomPerTarget);
        c.setUp(*again.target.GetModulation());
        const uint64_t allVoices = HashBits(Render(again, {256, 256, 1500, 7, 64, 256}, Form::AllVoices));
        EXPECT_EQ(allVoices, c.hash) << c.name << ", all voices at once: 0x" << std::hex << allVoices;
    }
}

TEST(ZeModulationSumBitsTest, AllVoicesAtOnceMatchOneCallPerVoiceWhateverTheVoice)
{
    // A run that mixes the engine's voices with a missing context, a voice without state and one
    // whose sources are beyond its block, with a per-target source: each block of each voice has the
    // bits of the per-voice calls, also when the block is asked for again (the sources' buffers are
    // then rendered already, and the per-target source renders anew).
    struct Case
    {
        const char* name;
        std::function<void(FourSlotEngine&)> setUp;
    };
    const Case cases[] = {
        {"common slots", [](FourSlotEngine&) {}},
        {"bipolar slots",
         [](FourSlotEngine& e)
         {
             e.target.GetModulation()->SetUpAndDown(1, true);
             e.target.GetModulation()->SetUpAndDown(2, true);
         }},
        {"a disabled source", [](FourSlotEngine& e) { e.key.GetEnableSwitch()->SetOn(false); }},
        {"two slots on one source", [](FourSlotEngine& e) { e.target.GetModulation()->GetSource(3, 0).index = 1; }},
        {"analog drift",
         [](FourSlotEngine& e)
         {
             e.set.GetDriftSettings().enabled = true;
             e.set.GetDriftSettings().depth = 0.5;
             e.target.GetModulation()->SetDriftDepth(0.7);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FourSlotEngine perVoice(true);
        FourSlotEngine allVoices(true);
        c.setUp(perVoice);
        c.setUp(allVoices);
        ZeVoiceModulationState stateless[2];
        ZeVoiceModulationState fewSources[2];
        ZeModulatorSet smaller;
        ZeEnvelopeSource only;
        only.Setup(nullptr, ZeString());
        smaller.Add(&only, ZeString("Env 1"), ZeString());
        for (ZeVoiceModulationState& voice : fewSources)
        {
            smaller.AllocateVoiceState(voice);
            smaller.StartVoice(voice);
        }
        const auto contextsOf = [&](FourSlotEngine& e, int32_t which)
        {
            std::vector<const ZeVoiceContext*> contexts;
            for (int32_t v = 0; v < kVoices; ++v)
            {
                contexts.push_back(&e.voices[v].context);
                if (v == 2)
                    contexts.push_back(nullptr);
                if (v == 5)
                    contexts.push_back(&stateless[which].context);
                if (v == 8)
                    contexts.push_back(&fewSources[which].context);
            }
            return contexts;
        };
        for (int32_t n : {256, 64, 1500, 256})
        {
            perVoice.set.ProcessGlobal(n);
            allVoices.set.ProcessGlobal(n);
            for (int32_t v = 0; v < kVoices; ++v)
            {
                perVoice.set.ProcessVoice(perVoice.voices[v], n);
                allVoices.set.ProcessVoice(allVoices.voices[v], n);
            }
            for (int32_t ask = 0; ask < 2; ++ask)
            {
                const std::vector<float> expected =
                    RenderBlock(*perVoice.target.GetModulation(), contextsOf(perVoice, 0), n, Form::PerVoice);
                const std::vector<float> values =
                    RenderBlock(*allVoices.target.GetModulation(), contextsOf(allVoices, 1), n, Form::AllVoices);
                EXPECT_TRUE(SameBits(values, expected)) << "block of " << n << ", ask " << ask;
            }
        }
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

TEST(ZeModulationSumBitsTest, TheVoicesAtOnceFormAllocatesNothing)
{
    FourSlotEngine engine(true);
    ZeParameterModulation& m = *engine.target.GetModulation();
    std::vector<float> out(static_cast<size_t>(kVoices) * 256);
    const ZeVoiceContext* contexts[kVoices];
    float* outs[kVoices];
    for (int32_t v = 0; v < kVoices; ++v)
    {
        contexts[v] = &engine.voices[v].context;
        outs[v] = out.data() + static_cast<size_t>(v) * 256;
    }
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            engine.set.ProcessGlobal(256);
            for (ZeVoiceModulationState& voice : engine.voices)
                engine.set.ProcessVoice(voice, 256);
            m.ComputeModulationBuffers(contexts, outs, kVoices, 256);
        });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
}

// An engine hands a voice the block it worked out for it with the other voices: the voice's first
// ask of that modulation at that length takes it (through either buffer form); a second ask, an ask
// of another length or of another modulation computes as before.
TEST(ZeModulationSumBitsTest, AGatheredBlockIsTakenOnceByTheFirstAskOfItsModulationAndLength)
{
    FourSlotEngine engine(false);
    ZeParameterModulation& m = *engine.target.GetModulation();
    ZeParameterModulation other;
    ZeVoiceModulationState& voice = engine.voices[3];
    engine.set.ProcessGlobal(64);
    engine.set.ProcessVoice(voice, 64);
    std::vector<float> own(64);
    m.ComputeModulationBuffer(&voice.context, own.data(), 64);
    // A block no computation makes, so that a taken block cannot pass for a computed one.
    std::vector<float> handed(64, 42.0f);
    for (bool copyForm : {false, true})
    {
        SCOPED_TRACE(copyForm ? "into the caller's buffer" : "the block itself");
        ZeGatheredModulation entries[2] = {{&other, handed.data(), 64, false}, {&m, handed.data(), 64, false}};
        voice.SetGatheredModulations(entries, 2);
        std::vector<float> scratch(64, -1.0f);
        ASSERT_NE(m.TakeOrComputeModulationBuffer(&voice.context, scratch.data(), 32), handed.data()) << "length 32";
        EXPECT_FALSE(entries[1].taken);
        if (copyForm)
        {
            m.ComputeModulationBuffer(&voice.context, scratch.data(), 64);
            EXPECT_EQ(scratch, handed);
        }
        else
        {
            EXPECT_EQ(m.TakeOrComputeModulationBuffer(&voice.context, scratch.data(), 64), handed.data());
        }
        EXPECT_TRUE(entries[1].taken);
        EXPECT_FALSE(entries[0].taken) << "another modulation's block";
        const float* again = m.TakeOrComputeModulationBuffer(&voice.context, scratch.data(), 64);
        EXPECT_EQ(again, scratch.data());
        EXPECT_TRUE(SameBits(scratch, own));
        voice.SetGatheredModulations(nullptr, 0);
    }
}

namespace
{
/// A source whose values the voice's own rendering writes.
class ZeRenderFedSource : public ZeModulationSource
{
public:
    void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float* out, int32_t n) noexcept override
    {
        std::fill(out, out + n, 0.25f);
    }
    bool IsSettledBeforeTheVoiceRenders() override { return false; }
};
} // namespace

// Only the common modulation of sources that are settled before a voice renders may be worked out
// ahead of the voice.
TEST(ZeModulationSumBitsTest, OnlyTheCommonModulationOfSettledSourcesIsGatheredAhead)
{
    const struct Case
    {
        const char* name;
        std::function<void(FourSlotEngine&, ZeParameterModulation&)> change;
        int32_t n;
        bool ahead;
    } cases[] = {
        {"the four slots", nullptr, 256, true},
        {"no samples", nullptr, 0, false},
        {"past the longest chunk", nullptr, 1500, false},
        {"an output shape", [](FourSlotEngine&, ZeParameterModulation& m) { m.transformationEnabled = true; }, 256,
         false},
        {"analog drift",
         [](FourSlotEngine& e, ZeParameterModulation& m)
         {
             e.set.GetDriftSettings().enabled = true;
             e.set.GetDriftSettings().depth = 1.0;
             m.SetDriftDepth(0.5);
         },
         256, false},
        {"an inverted source", [](FourSlotEngine&, ZeParameterModulation& m) { m.GetSource(1, 0).invert = true; }, 256,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FourSlotEngine engine(false);
        ZeParameterModulation& m = *engine.target.GetModulation();
        if (c.change)
            c.change(engine, m);
        EXPECT_EQ(m.CanBeGatheredAhead(c.n), c.ahead);
    }
    // A slot on a source that the voice's rendering feeds.
    ZeRenderFedSource fed;
    ZeModulatorSet set;
    set.Add(&fed, ZeString("Fed"), ZeString());
    set.RebuildNameIndex();
    fed.SetFlags(static_cast<uint8_t>(fed.GetFlags() | kModulationSourceAlwaysActive));
    set.BindEngine(nullptr);
    ZeDoubleParameter target;
    target.SetupRange(nullptr, ZeString("Cutoff"), ZeString("Cutoff"), ZeString(), 0.0, 1.0, 0.5);
    target.SetModulatable(&set, true);
    target.GetModulation()->AddSlot(0, 0.5, 1.0);
    EXPECT_FALSE(target.GetModulation()->CanBeGatheredAhead(256));
}
