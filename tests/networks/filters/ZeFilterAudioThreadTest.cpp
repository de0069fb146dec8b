// The audio thread never allocates and never waits for a lock: a filter and shaper network of
// every kind, once its state is made and reset, runs its blocks (the first one after the reset
// included) under the allocation counter, and a formula value whose lock another thread holds
// answers at once.
#include "core/threads/ZeLock.h"
#include "networks/filters/ZeFilterParser.h"
#include "networks/filters/ZeFilterProcessor.h"
#include "networks/filters/ZeFilterValue.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// A network of two channels at 48 kHz with its state made and reset (no state when the text does
// not parse).
struct ResetNetwork
{
    std::unique_ptr<ZeFilterProcessor> root;
    std::unique_ptr<ZeFilterState> state;
    ZeFilterContext context;

    explicit ResetNetwork(const char* text)
        : root(ZeFilterParser::Parse(ZeString::FromUTF8(text), 2))
    {
        context.channels = 2;
        context.sampleRate = 48000;
        context.timeStep = 1.0 / 48000;
        if (!root)
            return;
        state.reset(root->CreateState(context));
        root->Reset(context, state.get());
    }
};
} // namespace

TEST(ZeFilterAudioThreadTest, EveryKindRunsItsBlocksWithoutAllocating)
{
    const char* const texts[] = {
        "lowpass(800;0.7)highshelf(4000;0.7;-6)",
        "lpfast(1200;0.5);notchfast(50)",
        "p[comb(3;500;0.3);delay(0.01)]",
        "compressor(-20;4;0.01;0.1)",
        "clip;sat(6;1);satcomp(3;2)",
        "ezshaper(1;0;0;0;-1;-1;1;1);shaper",
        "hyst",
        "compander(1;0;0.01;0.1;-20;4)[lp(2000)]",
        "feedback(0.5;0.02)[lp(3000)]",
        "feedback(0.5;0.01;d)[hp(100)]",
        "fb1(0.3)[lp(500)];fbcomb(0.5;441)[ap(800)]",
        "bitredu(8);srredu(4)",
        "ratio(1;0.5)[lp(500);hp(500)]",
        "expr(1;x*0.5+y1*0.25)",
        "channel[lp(500);hp(500)]",
        "freqshift(100)",
        "shaper(1;0;0;0;0;0;0;0.5;0.7;1;0.2;1;1;1;0);ezshaper(d;0.5;1;1;-1;0;0.5;1)",
        "compressor(d*-10;4;0.001;0.05);sat(d;3;0.5;-6;3;-3);satcomp(d;2;0.3;-3)",
        "hyst(1;0.5;1;1;2;6;0.3;0.1;1;0.1;0;1;0.5;0.2;0.1;0.2;0.3)",
        "delay(0.01*d);comb(1;0;20;f;q;f*2;q)",
        "srredu(1;f*0.5;0.5);bitredu(1;d*8;0.1);level(d*-3);levelc(c+0.5)",
        "peak(f;q;c*6;0.2;0.1);lpfast(f*2;q;0;0.3;0.2)[hp(50)]",
        // Sections with drive, constant and read per interval: the saturating block path.
        "lp(1000;0.5;0;1);peak(f;q;c*6;d)",
        // Ten smooth segments: more than the curve keeps room for inline.
        "shaper(1;0;0;0;0;6;0;0.1;0.2;6;0;0.2;0.3;6;0;0.3;0.5;7;0;0.4;0.55;6;0;0.5;0.6;7;0;0.6;0.7;6;0;0.7;0.75;7;0;"
        "0.8;0.9;6;0;0.9;0.95;7;0;1;1;6;0)",
    };
    const float f = 1000, q = 0.5f, c = 0, d = 1, fb = 0.5f;
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        ResetNetwork network(text);
        ASSERT_TRUE(network.root);
        ZeFilterProcessor* const root = network.root.get();
        ZeFilterState* const state = network.state.get();
        const ZeFilterContext& context = network.context;
        std::vector<float> in(512), out(512);
        int32_t at = 0;
        const ZeBlockPassCounts counts = ZeCountBlockPasses(
            [&]
            {
                const ZeAudioThreadScope audio;
                for (int32_t n : {256, 17, 512, 64})
                {
                    for (int32_t k = 0; k < n; ++k, ++at)
                        in[static_cast<size_t>(k)] = (at % 480) == 0 ? 0.8f : 0.01f;
                    for (int32_t channel = 0; channel < 2; ++channel)
                    {
                        const ZeFilterChannelContext ch{
                            .channel = channel, .f = &f, .q = &q, .c = &c, .d = &d, .fb = &fb};
                        if (n == 17)
                        {
                            for (int32_t k = 0; k < n; ++k)
                                out[static_cast<size_t>(k)] =
                                    root->ProcessSample(context, state, ch, k, in[static_cast<size_t>(k)]);
                        }
                        else
                            root->ProcessBlock(context, state, ch, in.data(), out.data(), n);
                    }
                }
            });
        EXPECT_EQ(counts.first, 0);
        EXPECT_EQ(counts.later, 0);
    }
}

TEST(ZeFilterAudioThreadTest, ACompanderWhoseSettingsMoveRunsWithoutAllocating)
{
    // Every piece of a block and every sample brings new detector settings, so the detector is set
    // up again and its channels prepared again each time; threshold and ratio move too, so the
    // curve is rebuilt each time: with a threshold below -76 dB (where the stage's range ends below
    // the curve's top) and a ratio from 20 on (unlimited) in the second network.
    for (const char* text : {"compander(c;c*6;c*-30;c*8+1;c*0.01;c+0.01)[sat(1;1;0;-6;6;0)]",
                             "compander(1;c*-3;c*-93;c*28+1;0.001;0.1)[clip]"})
    {
        SCOPED_TRACE(text);
        ResetNetwork network(text);
        ASSERT_TRUE(network.root);
        ZeFilterProcessor* const root = network.root.get();
        ZeFilterState* const state = network.state.get();
        const ZeFilterContext& context = network.context;
        std::vector<float> in(512), out(512), c(512);
        for (size_t k = 0; k < in.size(); ++k)
        {
            in[k] = (k % 48) == 0 ? 2.0f : 0.05f;
            c[k] = static_cast<float>(k % 7) / 7.0f;
        }
        const ZeBlockPassCounts counts = ZeCountBlockPasses(
            [&]
            {
                const ZeAudioThreadScope audio;
                for (int32_t channel = 0; channel < 2; ++channel)
                {
                    const ZeFilterChannelContext ch{.channel = channel, .c = c.data(), .cShift = 0};
                    root->ProcessBlock(context, state, ch, in.data(), out.data(), 512);
                    for (int32_t k = 0; k < 64; ++k)
                        out[static_cast<size_t>(k)] =
                            root->ProcessSample(context, state, ch, k, in[static_cast<size_t>(k)]);
                }
            });
        EXPECT_EQ(counts.first, 0);
        EXPECT_EQ(counts.later, 0);
        for (float v : out)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(ZeFilterAudioThreadTest, AVariableMaximumDelaySizesTheLoopAsItsConstantDoes)
{
    // Reset makes the lines of a loop whose maximum delay is a formula with room for 10 seconds;
    // the first sample then gives them the size of the value it reads, so the loop sounds as with
    // that value written as a number.
    const auto run = [](const char* text)
    {
        std::unique_ptr<ZeFilterProcessor> root(ZeFilterParser::Parse(ZeString::FromUTF8(text), 1));
        ZeFilterContext context;
        context.sampleRate = 48000;
        context.timeStep = 1.0 / 48000;
        std::unique_ptr<ZeFilterState> state(root->CreateState(context));
        root->Reset(context, state.get());
        const float d = 1, fb = 0.5f;
        ZeFilterChannelContext ch;
        ch.d = &d;
        ch.fb = &fb;
        std::vector<float> out(160000);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] =
                root->ProcessSample(context, state.get(), ch, static_cast<int32_t>(i % 4096), i == 0 ? 0.5f : 0.0f);
        return out;
    };
    struct Pair
    {
        const char* variable;
        const char* constant;
        size_t echo;
    };
    for (const Pair& pair : {Pair{"feedback(0.6;1.5;d*2)", "feedback(0.6;1.5;2)", 72000},
                             Pair{"fbcomb(0.6;0.5;d*0.7)", "fbcomb(0.6;0.5;0.7)", 33600}})
    {
        SCOPED_TRACE(pair.variable);
        const std::vector<float> variable = run(pair.variable);
        EXPECT_EQ(variable, run(pair.constant));
        EXPECT_NE(variable[pair.echo], 0.0f); // the first echo: 1.5 s, and 1 Hz held at 0.7 s
        EXPECT_EQ(variable[pair.echo - 2], 0.0f);
    }
}

TEST(ZeFilterAudioThreadTest, AFormulaValueInABlockDoesNotWaitForItsLock)
{
    ZeExpressionProcessor value(ZeString("c*0.5+1"));
    ZeFilterContext context;
    float c = 4;
    ZeFilterChannelContext ch;
    ch.c = &c;
    EXPECT_EQ(value.GetValue(context, ch, 0), 3.0);
    c = 8;
    {
        ZeLockHeldElsewhere held(value.GetLock());
        const ZeAudioThreadScope audio;
        EXPECT_EQ(value.GetValue(context, ch, 0), 3.0); // the last value, at once
        EXPECT_FALSE(held.Finish());
        EXPECT_EQ(value.GetValue(context, ch, 0), 5.0); // the lock free again: evaluated
    }
    // Before any evaluation the last value is the formula at the initial variables (c = 0).
    ZeExpressionProcessor fresh(ZeString("c*0.5+1"));
    ZeLockHeldElsewhere held(fresh.GetLock());
    const ZeAudioThreadScope audio;
    EXPECT_EQ(fresh.GetValue(context, ch, 0), 1.0);
    EXPECT_FALSE(held.Finish());
}
