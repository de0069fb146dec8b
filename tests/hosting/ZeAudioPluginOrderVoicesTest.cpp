// The list hosts' voices: the order plug-in plays its chain per voice in the order the voice was
// built under, the selector plays the module latched at the voice's start.
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
/// One voice's buffers: a constant stereo input of 0.5 and two output channels.
struct VoiceBuffers
{
    explicit VoiceBuffers(int32_t n)
        : in(4, std::vector<float>(static_cast<size_t>(n), 0.5f))
        , out(2, std::vector<float>(static_cast<size_t>(n), -1.0f))
    {
        for (size_t i = 0; i < in.size(); ++i)
            inputs[i] = in[i].data();
        for (size_t i = 0; i < out.size(); ++i)
            outputs[i] = out[i].data();
    }
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    float* inputs[4] = {};
    float* outputs[2] = {};
};

int32_t Render(ZeAudioPlugin& host, const ZeVoiceNote& note, ZeVoiceState& state, VoiceBuffers& buffers, int32_t n)
{
    return host.ProcessVoiceLocked(note, &state, buffers.inputs, buffers.outputs, n, false);
}
} // namespace

TEST(ZeAudioPluginOrderVoicesTest, TheChainPlaysInTheOrderTheVoiceWasBuiltUnder)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.AddModuleLast(ZeVoiceCounterTestType());
    order.AddModuleLast(ZeVoiceDoubleTestType());
    const ZeVoiceNote note;
    std::unique_ptr<ZeVoiceState> state = order.CreateVoiceState();
    ASSERT_TRUE(order.StartVoice(note, state.get()));
    VoiceBuffers buffers(16);
    ASSERT_EQ(Render(order, note, *state, buffers, 16), 0);
    EXPECT_EQ(buffers.out[0][0], 2.0f) << "the counter, then the doubling";
    EXPECT_EQ(buffers.out[1][15], 32.0f);
    // Another order: the voice of the old one ends; a new voice runs doubling, then the counter.
    order.SetOrderCode(1);
    ASSERT_EQ((std::vector<int32_t>{order.GetPermutation().positions[0], order.GetPermutation().positions[1]}),
              (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(Render(order, note, *state, buffers, 16), 3);
    std::unique_ptr<ZeVoiceState> fresh = order.CreateVoiceState();
    ASSERT_TRUE(order.StartVoice(note, fresh.get()));
    ASSERT_EQ(Render(order, note, *fresh, buffers, 16), 0);
    EXPECT_EQ(buffers.out[0][0], 1.0f);
    // A switched-off module is left out of the chain.
    order.SetOrderCode(0);
    order.GetModule(1).Enabled.SetOn(false);
    std::unique_ptr<ZeVoiceState> third = order.CreateVoiceState();
    ASSERT_TRUE(order.StartVoice(note, third.get()));
    ASSERT_EQ(Render(order, note, *third, buffers, 16), 0);
    EXPECT_EQ(buffers.out[0][3], 4.0f);
}

TEST(ZeAudioPluginOrderVoicesTest, TheOrdersVoicesAllocateNothing)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.AddModuleLast(ZeVoiceDoubleTestType());
    order.AddModuleLast(ZeVoiceDoubleTestType());
    const ZeVoiceNote note;
    std::unique_ptr<ZeVoiceState> state = order.CreateVoiceState();
    ASSERT_TRUE(order.StartVoice(note, state.get()));
    VoiceBuffers buffers(512);
    ASSERT_EQ(Render(order, note, *state, buffers, 512), 0);
    EXPECT_EQ(buffers.out[0][511], 2.0f) << "0.5, doubled twice";
    const ZeAllocationCount count;
    for (int32_t i = 0; i < 4; ++i)
        Render(order, note, *state, buffers, 512);
    EXPECT_EQ(count.Count(), 0);
}

TEST(ZeAudioPluginOrderVoicesTest, TheSelectorPlaysTheModuleLatchedAtTheVoicesStart)
{
    ZeTestHost test(new ZeSelectorTestPlugin());
    auto& selector = static_cast<ZeSelectorTestPlugin&>(test.plugin());
    selector.AddSelectorModule(ZeVoiceCounterTestType());
    selector.AddSelectorModule(ZeVoiceDoubleTestType());
    selector.SetSelected(0);
    const ZeVoiceNote note;
    std::unique_ptr<ZeVoiceState> first = selector.CreateVoiceState();
    ASSERT_TRUE(selector.StartVoice(note, first.get()));
    selector.SetSelected(1);
    std::unique_ptr<ZeVoiceState> second = selector.CreateVoiceState();
    ASSERT_TRUE(selector.StartVoice(note, second.get()));
    VoiceBuffers buffers(8);
    ASSERT_EQ(Render(selector, note, *first, buffers, 8), 0);
    EXPECT_EQ(buffers.out[0][7], 8.0f) << "still the counter";
    ASSERT_EQ(Render(selector, note, *second, buffers, 8), 0);
    EXPECT_EQ(buffers.out[0][7], 1.0f) << "the doubling of 0.5";
    // A switched-off latched module passes the input.
    selector.GetModule(0).Enabled.SetOn(false);
    ASSERT_EQ(Render(selector, note, *first, buffers, 8), 0);
    EXPECT_EQ(buffers.out[1][0], 0.5f);
    // A state that latched nothing ends.
    std::unique_ptr<ZeVoiceState> unstarted = selector.CreateVoiceState();
    EXPECT_EQ(Render(selector, note, *unstarted, buffers, 8), 3);
}

// A module busy with its set-up elsewhere makes the voice's start answer false, so that the caller
// starts the voice again; once the module is free the start succeeds.
TEST(ZeAudioPluginOrderVoicesTest, AStartMeetingABusyModuleAnswersFalse)
{
    ZeTestHost test(new ZeOrderTestPlugin());
    auto& order = static_cast<ZeOrderTestPlugin&>(test.plugin());
    order.AddModuleLast(ZeVoiceCounterTestType());
    order.AddModuleLast(ZeVoiceDoubleTestType());
    const ZeVoiceNote note;
    std::unique_ptr<ZeVoiceState> state = order.CreateVoiceState();
    for (const int32_t busyModule : {0, 1})
    {
        SCOPED_TRACE(busyModule);
        const ZeLockHeldElsewhere busy(order.GetModule(busyModule).GetPlugin().GetPluginLock());
        EXPECT_FALSE(order.StartVoice(note, state.get()));
    }
    EXPECT_TRUE(order.StartVoice(note, state.get()));
    VoiceBuffers buffers(16);
    ASSERT_EQ(Render(order, note, *state, buffers, 16), 0);
    EXPECT_EQ(buffers.out[0][0], 2.0f);
}
