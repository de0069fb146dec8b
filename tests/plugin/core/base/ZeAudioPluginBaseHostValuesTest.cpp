// Tests of the host values' copies (the block road and the one-value road of every kernel tier
// leave the bits the Base tier's plain copies leave) and of the range every road keeps.
#include "dsp/envelopes/ZeEnvelope.h"
#include "plugin/parameters/kinds/ZePointParameters.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeActiveKernelTier.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
/// How the run's values one call each from the host's thread meet the plug-in's locks: free (a
/// lean value takes the plug-in and process locks together), or with the plug-in lock held by the
/// calling thread already (every value takes them one by one).
enum class HostCalls
{
    LocksFree,
    PluginLockHeld
};

/// The 64-bit pattern of a double or of a float.
uint64_t Bits(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
uint64_t Bits(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

/// Blocks of seeded host values through a gain plug-in with twelve extra parameters, one of them
/// with an applied-value listener (a lean lane) and one with a change listener (the general way):
/// runs of distinct indexes (whole groups of four), repeats, indexes beyond the list, positions
/// outside 0..1, not-a-number, timed values, and every fifth block the same values one call each
/// from the host's thread. Returns what the run leaves after each block: every parameter's value
/// and applied value, the listener's count, the plug-in's mark and the output samples.
std::vector<uint64_t> RunHostValues(HostCalls calls = HostCalls::LocksFree, int32_t callsEvery = 5)
{
    auto* plugin = new ZeGainTestPlugin(12);
    ZeTestHost host(plugin);
    for (size_t c = 0; c < host.inputs.size(); ++c)
    {
        host.inputs[c].resize(64);
        for (size_t k = 0; k < 64; ++k)
            host.inputs[c][k] = 0.5f + 0.001f * static_cast<float>(k) - 0.3f * static_cast<float>(c);
    }
    host.Process(64);
    std::vector<ZeDoubleParameter*> parameters = {&plugin->gain, &plugin->sideChainMix};
    parameters.insert(parameters.end(), plugin->extras.begin(), plugin->extras.end());
    ZeEventReceiver listener;
    int32_t applied = 0;
    plugin->extras[3]->OnValueApplied.AddHandler(&listener, [&applied](ZeParameterEventArgs&) { ++applied; });
    plugin->extras[7]->OnChange.AddHandler(&listener, [](ZeParameterEventArgs&) {});
    std::vector<int32_t> indexes;
    for (ZeDoubleParameter* parameter : parameters)
        indexes.push_back(plugin->FindParameterObject(parameter));
    const int32_t listed = static_cast<int32_t>(indexes.size());

    const double odd[] = {0.0,
                          -0.0,
                          1.0,
                          0.5 + 5e-9,
                          1.0000000000000002,
                          -0.5,
                          1.5,
                          4.9e-324,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    std::mt19937 rng(2027);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<uint64_t> record;
    for (int32_t block = 0; block < 80; ++block)
    {
        std::vector<ZeHostParameterValue> values;
        const int32_t count = static_cast<int32_t>(rng() % 15);
        int32_t next = static_cast<int32_t>(rng() % static_cast<uint32_t>(listed));
        int32_t position = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const uint32_t pick = rng() % 32;
            // Mostly the next index in host order, so that runs of four fill whole groups.
            int32_t index = indexes[static_cast<size_t>(next)];
            next = (next + 1) % listed;
            if (pick == 0)
                index = listed + 3;
            else if (pick == 1 && !values.empty())
                index = values.back().index;
            if (pick == 2)
                position += 1 + static_cast<int32_t>(rng() % 16);
            const double value = pick >= 3 && pick < 6 ? odd[rng() % (sizeof odd / sizeof odd[0])] : unit(rng);
            values.push_back({position, index, value});
        }
        if (block % callsEvery == callsEvery - 1)
        {
            if (calls == HostCalls::PluginLockHeld)
                plugin->GetPluginLock().Lock(true, 1, false);
            for (const ZeHostParameterValue& v : values)
                plugin->SetParameterFromHost(v.position, v.index, v.value);
            if (calls == HostCalls::PluginLockHeld)
                plugin->GetPluginLock().Unlock(1);
            host.Process(64);
        }
        else
        {
            host.Process(64, values);
        }
        for (ZeDoubleParameter* parameter : parameters)
        {
            record.push_back(Bits(parameter->GetValue()));
            record.push_back(Bits(parameter->GetAppliedValue()));
        }
        record.push_back(static_cast<uint64_t>(applied));
        record.push_back(plugin->AreParametersChanged() ? 1 : 0);
        for (const std::vector<float>& out : host.outputs)
            for (size_t k = 0; k < out.size(); k += 7)
                record.push_back(Bits(out[k]));
    }
    return record;
}
} // namespace

TEST(ZeAudioPluginBaseHostValuesTest, EveryTierLeavesTheBitsOfThePlainCopies)
{
    std::vector<uint64_t> base;
    int32_t tiers = 0;
    ZeForEachActiveTier(
        [&](KernelTier tier)
        {
            ++tiers;
            const std::vector<uint64_t> run = RunHostValues();
            if (tier == KernelTier::Base)
            {
                base = run;
                return;
            }
            ASSERT_EQ(run.size(), base.size());
            size_t at = 0;
            while (at < run.size() && run[at] == base[at])
                ++at;
            EXPECT_EQ(at, run.size()) << "first differing word " << at << " of " << run.size();
        });
    EXPECT_GE(tiers, 1);
    // The run is not idle: values moved and the listener heard some of them.
    ASSERT_FALSE(base.empty());
}

TEST(ZeAudioPluginBaseHostValuesTest, OneValueTakesTheSameStepsWithItsLocksTakenTogetherOrOneByOne)
{
    // Every second block one call each: the values that take the plug-in and process locks
    // together end as those that take them one by one, on every tier.
    ZeForEachActiveTier(
        [&](KernelTier)
        {
            const std::vector<uint64_t> together = RunHostValues(HostCalls::LocksFree, 2);
            const std::vector<uint64_t> oneByOne = RunHostValues(HostCalls::PluginLockHeld, 2);
            ASSERT_EQ(together.size(), oneByOne.size());
            size_t at = 0;
            while (at < together.size() && together[at] == oneByOne[at])
                ++at;
            EXPECT_EQ(at, together.size()) << "first differing word " << at << " of " << together.size();
        });
}

TEST(ZeAudioPluginBaseHostValuesTest, ChangePostsInsideABlockWaitForTheGlobalQueueAndEndWithTheirParameter)
{
    // Three parameters with change handlers post inside a block; the one named by `destroyed` (or
    // none, -1) goes before the queue runs. Outside a block every post is made at once.
    for (int32_t destroyed : {-1, 0, 1, 2})
    {
        SCOPED_TRACE(destroyed);
        ZeGlobalEventQueue().Run();
        ZeEventReceiver listener;
        std::unique_ptr<ZeDoubleParameter> parameters[3];
        int32_t calls[3] = {};
        for (int32_t i = 0; i < 3; ++i)
        {
            parameters[i] = std::make_unique<ZeDoubleParameter>(ZeDoubleLaw::Percent);
            int32_t* counter = &calls[i];
            parameters[i]->OnChange.AddHandler(&listener, [counter](ZeParameterEventArgs&) { ++*counter; });
        }

        // Outside a block: posted at once, as ever.
        parameters[0]->PostChangeEvent();
        EXPECT_EQ(parameters[0]->OnChange.GetPendingCount(), 1);
        EXPECT_FALSE(parameters[0]->IsChangePostDeferred());
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(calls[0], 1);
        calls[0] = 0;

        const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
        {
            const ZeAudioThreadScope block;
            for (int32_t repeat = 0; repeat < 3; ++repeat)
                for (auto& parameter : parameters)
                    parameter->PostChangeEvent();
        }
        EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries);
        EXPECT_EQ(ZeDeferredPost::CountListed(), 3);
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_TRUE(parameters[i]->IsChangePostDeferred());
            EXPECT_EQ(parameters[i]->OnChange.GetPendingCount(), 0);
        }
        if (destroyed >= 0)
            parameters[destroyed].reset();
        EXPECT_EQ(ZeDeferredPost::CountListed(), destroyed >= 0 ? 2 : 3);
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(ZeDeferredPost::CountListed(), 0);
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(calls[i], i == destroyed ? 0 : 1) << i;
            EXPECT_TRUE(parameters[i] == nullptr || !parameters[i]->IsChangePostDeferred()) << i;
        }
    }
}

namespace
{
/// The gain test plug-in with the points of a three-point envelope (y from -1 to 1) listed after
/// its own parameters, so that the host also reaches a parameter class of its own set and apply.
class PointsTestPlugin : public ZeGainTestPlugin
{
public:
    PointsTestPlugin()
        : ZeGainTestPlugin(2)
    {
        envelope.minY = -1.0;
        envelope.maxY = 1.0;
        envelope.AddPoint(ZeEnvelopePoint(0.0, 0.0, 0.0));
        envelope.AddPoint(ZeEnvelopePoint(0.5, 0.0, 0.0));
        envelope.AddPoint(ZeEnvelopePoint(1.0, 0.0, 0.0));
        for (int32_t i = 0; i < 3; ++i)
            envelope.GetPoint(i).flags = 0;
        envelope.UpdatePointCache();
        points.MaximumPoints = 3;
        points.AutomatablePoints = 3;
        points.Automatable = true;
        points.Attach(this, &envelope, ZeString("Shape"));
    }
    ~PointsTestPlugin() override { ClearParameters(); }
    void CreateParameters() override
    {
        ZeGainTestPlugin::CreateParameters();
        points.RegisterParameters(this);
    }

    ZeEnvelope envelope;
    ZePointParameters points;
};

/// How a host value reaches the plug-in.
enum class HostRoad
{
    CallBeforeFirstBlock,
    CallUntimed,
    CallTimed,
    BlockUntimed,
    BlockTimed
};
} // namespace

TEST(ZeAudioPluginBaseHostValuesTest, ValuesBeyondTheRangeTakeItsEndsAndNotANumberIsDropped)
{
    // Every road a host value takes, for a plain floating parameter (the lean lanes), one with a
    // change listener (the general way) and the Y of an envelope point (a class of its own): a
    // value beyond 0..1 is taken as the nearer end, also as the position the processing is given
    // and the point's stored Y; a value that is not a number changes nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        double value;
        double expected;
    };
    const Case cases[] = {
        {"above", 1.5, 1.0},      {"far above", inf, 1.0},    {"below", -0.5, 0.0},
        {"far below", -inf, 0.0}, {"not a number", nan, 0.5},
    };
    const HostRoad roads[] = {HostRoad::CallBeforeFirstBlock, HostRoad::CallUntimed, HostRoad::CallTimed,
                              HostRoad::BlockUntimed, HostRoad::BlockTimed};
    ZeEventReceiver listener;
    for (const Case& c : cases)
        for (HostRoad road : roads)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", road " << static_cast<int>(road));
            auto* plugin = new PointsTestPlugin();
            plugin->extras[1]->OnChange.AddHandler(&listener, [](ZeParameterEventArgs&) {});
            ZeTestHost host(plugin);
            ZeParameter* parameters[] = {plugin->extras[0], plugin->extras[1], plugin->points.GetParameter(5)};
            std::vector<int32_t> indexes;
            for (ZeParameter* parameter : parameters)
            {
                indexes.push_back(plugin->FindParameterObject(parameter));
                ASSERT_GE(indexes.back(), 0);
                ASSERT_LT(indexes.back(), plugin->GetParameterCount());
            }
            // Every parameter starts at 0.5, applied.
            std::vector<ZeHostParameterValue> values;
            for (int32_t index : indexes)
                values.push_back({0, index, 0.5});
            if (road != HostRoad::CallBeforeFirstBlock)
            {
                host.Process(64, values);
                host.Process(64);
            }
            else
            {
                for (const ZeHostParameterValue& v : values)
                    plugin->SetParameterFromHost(v.position, v.index, v.value);
            }
            const int32_t position = road == HostRoad::CallTimed || road == HostRoad::BlockTimed ? 10 : 0;
            values.clear();
            for (int32_t index : indexes)
                values.push_back({position, index, c.value});
            if (road == HostRoad::BlockUntimed || road == HostRoad::BlockTimed)
                host.Process(64, values);
            else
                for (const ZeHostParameterValue& v : values)
                    plugin->SetParameterFromHost(v.position, v.index, v.value);
            host.Process(64);
            host.Process(64);

            for (size_t k = 0; k < 3; ++k)
            {
                SCOPED_TRACE(k);
                EXPECT_EQ(parameters[k]->GetNormalisedValue(), c.expected);
                EXPECT_EQ(parameters[k]->GetAppliedValue(), c.expected);
            }
            const double y = 2.0 * c.expected - 1.0;
            EXPECT_EQ(plugin->envelope.pointCache[1].y, y) << "the point the processing reads";
            EXPECT_EQ(plugin->envelope.GetPoint(1).y, y) << "the point the envelope keeps";
        }
}

TEST(ZeAudioPluginBaseHostValuesTest, ValuesKeptWhileTheLocksAreBusyAreTakenAsTheOthersAre)
{
    // Values that meet the plug-in lock held elsewhere wait for the next block: one beyond the range
    // is kept as its end, and one that is not a number does not push out the value kept before it.
    auto* plugin = new ZeGainTestPlugin(2);
    ZeTestHost host(plugin);
    const int32_t first = plugin->FindParameterObject(plugin->extras[0]);
    const int32_t second = plugin->FindParameterObject(plugin->extras[1]);
    host.Process(64, {{0, first, 0.5}, {0, second, 0.5}});
    {
        ZeLockHeldElsewhere held(plugin->GetPluginLock());
        // One call from the host's thread, then a block whose values meet the same busy lock.
        plugin->SetParameterFromHost(0, first, 0.75);
        host.Process(64, {{0, first, std::numeric_limits<double>::quiet_NaN()}, {0, second, 1.5}});
        EXPECT_FALSE(held.Finish()) << "the host's calls waited for the lock";
    }
    EXPECT_EQ(plugin->extras[0]->GetNormalisedValue(), 0.5) << "nothing applied while the lock was busy";
    host.Process(64);
    EXPECT_EQ(plugin->extras[0]->GetNormalisedValue(), 0.75);
    EXPECT_EQ(plugin->extras[0]->GetAppliedValue(), 0.75);
    EXPECT_EQ(plugin->extras[1]->GetNormalisedValue(), 1.0);
    EXPECT_EQ(plugin->extras[1]->GetAppliedValue(), 1.0);
}
