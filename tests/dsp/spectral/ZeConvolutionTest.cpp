#include "dsp/spectral/ZeConvolution.h"

#include "dsp/spectral/ZeIRConvolver.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<float> ConvolutionNoise(int32_t n, uint32_t seed, float decaySamples)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[i] = u(rng) * (decaySamples > 0 ? std::exp(-static_cast<float>(i) / decaySamples) : 1.0f);
    return v;
}

/// Runs a whole signal through a fresh state in host blocks of the given size.
std::vector<float> Convolve(ZeConvolution& engine, const std::vector<float>& input, int32_t block)
{
    ZeConvolution::State state;
    engine.InitializeState(state);
    std::vector<float> out(input.size());
    for (size_t at = 0; at < input.size(); at += static_cast<size_t>(block))
    {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), input.size() - at));
        engine.Process(state, input.data() + at, out.data() + at, n);
    }
    return out;
}

/// y[t] = sum x[t - j] h[j] in double.
double DirectAt(const std::vector<float>& x, const std::vector<float>& h, int64_t t)
{
    double sum = 0.0;
    const int64_t last = std::min<int64_t>(t, static_cast<int64_t>(h.size()) - 1);
    for (int64_t j = 0; j <= last; ++j)
        sum += static_cast<double>(x[t - j]) * h[j];
    return sum;
}

struct Plan
{
    int32_t length;
    bool useHead;
    int32_t headLength;
    int32_t partitions[3];
    int32_t delays[3];
};
} // namespace

TEST(ZeConvolutionTest, InitializeFollowsThePartitionPlan)
{
    const Plan plans[] = {
        {200, true, 208, {0, 0, 0}, {0, 0, 0}},      {300, true, 256, {1, 0, 0}, {0, 0, 0}},
        {2000, false, 0, {8, 2, 0}, {0, 0, 0}},      {10000, false, 0, {11, 9, 2}, {0, 3, 3}},
        {10000, true, 256, {9, 9, 2}, {0, 3, 3}},    {1, false, 0, {1, 0, 0}, {0, 0, 0}},
        {1, true, 16, {0, 0, 0}, {0, 0, 0}},         {256, true, 256, {0, 0, 0}, {0, 0, 0}},
        {240000, true, 256, {9, 6, 115}, {0, 3, 0}},
    };
    ZeConvolution engine;
    for (const Plan& plan : plans)
    {
        SCOPED_TRACE(plan.length);
        const auto response = ConvolutionNoise(plan.length, 7, 0.0f);
        engine.Initialize(response.data(), plan.length, plan.useHead);
        EXPECT_EQ(engine.GetHeadLength(), plan.headLength);
        int32_t stages = 0;
        for (int32_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ(engine.GetPartitionCount(k), plan.partitions[k]) << "stage " << k;
            EXPECT_EQ(engine.GetStageDelay(k), plan.delays[k]) << "stage " << k;
            if (plan.partitions[k] > 0)
                stages = k + 1;
        }
        EXPECT_EQ(engine.GetStageCount(), stages);
        // The head holds the first samples, padded with zeros up to its length.
        const int32_t h = std::min(plan.length, 256);
        for (int32_t i = 0; i < plan.headLength; ++i)
            ASSERT_EQ(engine.GetHead()[i], i < h ? response[i] : 0.0f) << i;
    }
    // 10000 samples: the last 2048-partition holds 1936 samples, the plan covers 10112.
    const auto response = ConvolutionNoise(10000, 3, 0.0f);
    engine.Initialize(response.data(), 10000, true);
    EXPECT_EQ(engine.GetPartition(2, 1).sampleCount, 1936);

    // Without the head a single sample is one stage-0 partition: the transform of the sample and 255 zeros.
    const float one = 0.5f;
    engine.Initialize(&one, 1, false);
    ASSERT_EQ(engine.GetStageCount(), 1);
    ASSERT_EQ(engine.GetPartitionCount(0), 1);
    EXPECT_EQ(engine.GetPartition(0, 0).sampleCount, 1);
    for (int32_t i = 0; i < 256; i += 2)
        EXPECT_FLOAT_EQ(engine.GetPartition(0, 0).spectrum[i], 0.5f) << i;

    // Re-initialising shorter frees the stages no longer used; empty frees everything.
    engine.Initialize(response.data(), 10000, true);
    engine.Initialize(response.data(), 2000, true);
    EXPECT_EQ(engine.GetPartitionCount(2), 0);
    engine.Initialize(response.data(), 0, true);
    EXPECT_EQ(engine.GetStageCount(), 0);
    EXPECT_EQ(engine.GetHeadLength(), 0);
    for (int32_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(engine.GetPartitionCount(k), 0);
        EXPECT_EQ(engine.GetStageDelay(k), 0);
    }
}

// The engine against a double direct convolution, for responses from one sample to five seconds at
// 48 kHz and host blocks from 1 to 1000 samples, with and without worker threads (bit for bit the
// same for one blocking; the head's kernel groups its sums by the block length). The reference is computed at a spread
// of output indices (all of the first 600) because a full direct convolution of five seconds would take minutes.
TEST(ZeConvolutionTest, MatchesDirectConvolutionForEveryLengthAndBlocking)
{
    const int32_t lengths[] = {1, 256, 4800, 48000, 240000};
    double worst = 0.0;
    const int32_t blocks[] = {1, 31, 128, 1000};
    for (int32_t length : lengths)
    {
        SCOPED_TRACE(length);
        const auto response = ConvolutionNoise(length, 11u + static_cast<uint32_t>(length), length / 5.0f);
        const int32_t inputLength = std::min(length + 3000, 60000);
        const auto input = ConvolutionNoise(inputLength, 5, 0.0f);
        std::vector<int64_t> at;
        for (int64_t t = 0; t < std::min<int64_t>(600, inputLength); ++t)
            at.push_back(t);
        for (int64_t t = 600; t < inputLength; t += 97)
            at.push_back(t);
        std::vector<double> reference;
        for (int64_t t : at)
            reference.push_back(DirectAt(input, response, t));

        ZeConvolution engine;
        engine.Initialize(response.data(), length, true);
        // Five seconds' last stage splits its blocks in two parts, which the threaded runs below may
        // compute on two threads at once.
        ZeConvolution::State probe;
        engine.InitializeState(probe);
        if (!probe.stages.empty())
        {
            const int32_t partitions = engine.GetPartitionCount(engine.GetStageCount() - 1);
            EXPECT_EQ(probe.stages.back()->GetTailStart() < partitions, length >= 240000);
        }
        for (int32_t block : blocks)
        {
            std::vector<float> first;
            for (bool threading : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "block " << block << (threading ? " threaded" : " inline"));
                engine.SetThreading(threading);
                const auto out = Convolve(engine, input, block);
                double error = 0.0, energy = 0.0;
                for (size_t i = 0; i < at.size(); ++i)
                {
                    const double d = out[static_cast<size_t>(at[i])] - reference[i];
                    error += d * d;
                    energy += reference[i] * reference[i];
                }
                EXPECT_LT(std::sqrt(error / energy), 1e-5);
                worst = std::max(worst, std::sqrt(error / energy));
                if (first.empty())
                {
                    first = out;
                }
                else
                {
                    EXPECT_TRUE(out == first) << "threading must not change a bit";
                }
            }
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", worst);
    RecordProperty("worst_relative_rms_error", text);
}

// Several audio threads post blocks of their own engines to the shared stage threads at once; each
// gets bit for bit what it computes inline.
TEST(ZeConvolutionTest, SeveralThreadsShareTheStageThreads)
{
    EXPECT_GE(ZeConvolution::GetStageThreadCount(), 1);
    EXPECT_LE(ZeConvolution::GetStageThreadCount(), 4);
    constexpr int32_t kThreads = 4;
    std::vector<float> expected[kThreads];
    std::vector<float> threaded[kThreads];
    std::vector<float> responses[kThreads];
    const auto input = ConvolutionNoise(30000, 21, 0.0f);
    for (int32_t i = 0; i < kThreads; ++i)
    {
        responses[i] = ConvolutionNoise(20000 + 5000 * i, 30u + static_cast<uint32_t>(i), 8000.0f);
        ZeConvolution engine;
        engine.Initialize(responses[i].data(), static_cast<int32_t>(responses[i].size()), true);
        engine.SetThreading(false);
        expected[i] = Convolve(engine, input, 128);
    }
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                ZeConvolution engine;
                engine.Initialize(responses[i].data(), static_cast<int32_t>(responses[i].size()), true);
                threaded[i] = Convolve(engine, input, 128);
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t i = 0; i < kThreads; ++i)
        EXPECT_TRUE(threaded[i] == expected[i]) << "thread " << i;
}

// Stopping a stage takes back a block that no thread has started or waits for the running one, and
// leaves it idle with no post outstanding, so that a state can be cleared in the middle of a stream.
TEST(ZeConvolutionTest, ClearingAStateMidStreamStopsItsStages)
{
    const auto response = ConvolutionNoise(48000, 8, 10000.0f);
    const auto input = ConvolutionNoise(128, 2, 0.0f);
    ZeConvolution engine;
    engine.Initialize(response.data(), 48000, true);
    ASSERT_EQ(engine.GetStageCount(), 3);
    std::vector<float> out(128);
    for (int32_t round = 0; round < 50; ++round)
    {
        ZeConvolution::State state;
        engine.InitializeState(state);
        for (int32_t b = 0; b <= round % 20; ++b)
            engine.Process(state, input.data(), out.data(), 128);
        for (auto& stage : state.stages)
        {
            stage->StopThread();
            EXPECT_EQ(stage->GetJobState(), ZeConvolution::FFTStage::kIdle);
        }
        ZeConvolution::ClearState(state);
        EXPECT_TRUE(state.stages.empty());
    }
}

// Deleting a channel's state while its stages still have blocks on the stage threads: the
// destructor takes them back or waits for them before the stage buffers go (the sanitizer build
// watches the buffers), and the engine carries on with a fresh state as if nothing had happened.
TEST(ZeConvolutionTest, DeletingAStateWhileItsStagesRunWaitsForThem)
{
    const auto response = ConvolutionNoise(48000, 8, 10000.0f);
    const auto input = ConvolutionNoise(128, 2, 0.0f);
    ZeConvolution engine;
    engine.Initialize(response.data(), 48000, true);
    ASSERT_EQ(engine.GetStageCount(), 3);
    ZeConvolution reference;
    reference.Initialize(response.data(), 48000, true);
    reference.SetThreading(false);
    std::vector<float> out(128), expected(128);
    for (int32_t round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        auto state = std::make_unique<ZeConvolution::State>();
        engine.InitializeState(*state);
        for (int32_t b = 0; b <= round % 20; ++b)
            engine.Process(*state, input.data(), out.data(), 128);
        state.reset(); // no StopThread first: the destructor must do it
        ZeConvolution::State fresh, plain;
        engine.InitializeState(fresh);
        reference.InitializeState(plain);
        for (int32_t b = 0; b < 4; ++b)
        {
            engine.Process(fresh, input.data(), out.data(), 128);
            reference.Process(plain, input.data(), expected.data(), 128);
            ASSERT_TRUE(out == expected) << "block " << b;
        }
    }
}

TEST(ZeConvolutionTest, EmptyPassesThroughAndTheHeadHasNoLatency)
{
    ZeConvolution engine;
    const auto input = ConvolutionNoise(500, 9, 0.0f);
    EXPECT_EQ(Convolve(engine, input, 64), input);

    // A response no longer than the head: an impulse comes out at once.
    std::vector<float> response(256, 0.0f);
    response[0] = 1.0f;
    response[255] = 0.25f;
    engine.Initialize(response.data(), 256, true);
    EXPECT_EQ(engine.GetStageCount(), 0);
    std::vector<float> impulse(400, 0.0f);
    impulse[0] = 1.0f;
    const auto out = Convolve(engine, impulse, 7);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[255], 0.25f);
    EXPECT_EQ(out[256], 0.0f);

    // In place gives the same as out of place.
    const auto longResponse = ConvolutionNoise(5000, 4, 1000.0f);
    engine.Initialize(longResponse.data(), 5000, true);
    const auto expected = Convolve(engine, input, 100);
    ZeConvolution::State state;
    engine.InitializeState(state);
    auto inPlace = input;
    for (int32_t at = 0; at < 500; at += 100)
        engine.Process(state, inPlace.data() + at, inPlace.data() + at, 100);
    EXPECT_EQ(inPlace, expected);
}

namespace
{
/// A convolver whose response is a scaled unit impulse (its gain chosen by the test).
class GainConvolver final : public ZeIRConvolver
{
public:
    ~GainConvolver() override { CancelRebuild(); }
    void GenerateIR(ConvolutionSet& set) override
    {
        std::vector<float> response(static_cast<size_t>(length), 0.0f);
        response[0] = gain.load();
        for (auto& convolution : set.convolutions)
            convolution->Initialize(response.data(), length, true);
        builds.fetch_add(1);
    }
    std::atomic<float> gain{1.0f};
    int32_t length = 3000;
    std::atomic<int32_t> builds{0};
};
} // namespace

TEST(ZeIRConvolverTest, RebuildsOnAWorkerAndCrossfadesOverTheFadeTime)
{
    GainConvolver convolver;
    convolver.SetCrossfadeTime(0.1);
    convolver.Setup(2, 48000.0, true);
    EXPECT_EQ(convolver.builds.load(), 1);
    std::vector<float> ones(512, 1.0f), left(512), right(512);
    const float* in[2] = {ones.data(), ones.data()};
    float* out[2] = {left.data(), right.data()};
    convolver.Process(in, out, 512);
    EXPECT_FLOAT_EQ(left[100], 1.0f);

    convolver.gain = 0.0f;
    convolver.RequestRebuild();
    convolver.Process(in, out, 512); // queues the build; the old set keeps playing
    EXPECT_FLOAT_EQ(left[511], 1.0f);
    while (!convolver.IsFading())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        convolver.Process(in, out, 512);
        if (!convolver.IsFading())
        {
            EXPECT_FLOAT_EQ(left[0], 1.0f);
        }
    }
    // The fade started in the last block: 4800 samples from gain 1 to 0.
    EXPECT_EQ(convolver.GetFadeSamplesLeft(), 4800 - 512);
    EXPECT_NEAR(left[0], 1.0f, 1e-6f);
    EXPECT_NEAR(left[511], 1.0f - 511.0f / 4800.0f, 1e-5f);
    // A request during the fade waits for the swap.
    convolver.gain = 0.5f;
    convolver.RequestRebuild();
    int32_t blocks = 1;
    while (convolver.IsFading())
    {
        convolver.Process(in, out, 512);
        ++blocks;
        EXPECT_FALSE(convolver.IsRebuilding());
    }
    EXPECT_EQ(blocks, 10); // ceil(4800 / 512)
    EXPECT_NEAR(left[4800 - 9 * 512 - 1], 1.0f / 4800.0f, 1e-5f);
    EXPECT_NEAR(left[4800 - 9 * 512 + 1], 0.0f, 1e-6f); // the new set's own output after the fade
    EXPECT_EQ(right[511], 0.0f);
    convolver.Process(in, out, 512); // now the waiting request is queued
    EXPECT_TRUE(convolver.IsRebuilding());
}

// The crossfade to a rebuilt set runs on the audio thread too: it allocates nothing and takes no
// lock, also for blocks longer than its scratch room (which it fades in pieces), and the pieces give
// the same signal as one whole-block fade would: the ramp then the new set's own output.
TEST(ZeIRConvolverTest, CrossfadeAllocatesNothingInBlocksOfAnyLength)
{
    GainConvolver convolver;
    convolver.SetCrossfadeTime(0.1);
    convolver.Setup(2, 48000.0, true);
    const int32_t n = 3000; // longer than the fade's scratch room
    std::vector<float> ones(n, 1.0f), left(n), right(n);
    const float* in[2] = {ones.data(), ones.data()};
    float* out[2] = {left.data(), right.data()};
    convolver.Process(in, out, n);
    convolver.gain = 0.0f;
    convolver.RequestRebuild();
    std::vector<float> played;
    int32_t allocations = 0;
    bool faded = false;
    while (!faded)
    {
        const bool before = convolver.IsFading();
        {
            const ZeAllocationCount count;
            convolver.Process(in, out, n);
            allocations += count.Count();
        }
        if (convolver.IsFading() || before)
            played.insert(played.end(), left.begin(), left.end());
        faded = before && !convolver.IsFading();
        if (!convolver.IsFading() && !faded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(allocations, 0);
    // 4800 samples of falling gain (the old set passes 1, the new one 0), then the new set's 0.
    ASSERT_EQ(played.size(), 2u * n);
    for (int32_t i = 0; i < 2 * n; ++i)
    {
        const float expected = i < 4800 ? 1.0f - static_cast<float>(i) / 4800.0f : 0.0f;
        ASSERT_NEAR(played[static_cast<size_t>(i)], expected, 2e-5f) << i;
    }
    EXPECT_EQ(left, right);
}

namespace
{
/// Holds the pool's lock from a worker: the pool asks a queued task whether it is ready under its
/// lock, and this one answers only when released (or after a generous limit, so that code that
/// waits for the lock makes its test fail instead of hanging the suite).
class PoolLockHolder final : public ZeTask
{
public:
    void Execute(ZeThreadPool*, ZeThreadPool::Worker*) override {}
    bool IsReady() override
    {
        holding.store(true);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!release.load())
        {
            if (std::chrono::steady_clock::now() > limit)
            {
                gaveUp.store(true);
                break;
            }
            std::this_thread::yield();
        }
        return true;
    }
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::atomic<bool> gaveUp{false};
};
} // namespace

// The audio thread queues a requested rebuild under one try of the pool's lock: while another
// thread holds it the block plays on at once and the request waits for a later block.
TEST(ZeIRConvolverTest, ARebuildRequestDoesNotWaitForABusyPool)
{
    GainConvolver convolver;
    convolver.Setup(1, 48000.0, true);
    std::vector<float> ones(256, 1.0f), played(256);
    const float* in[1] = {ones.data()};
    float* out[1] = {played.data()};
    convolver.gain = 0.5f;
    convolver.RequestRebuild();

    PoolLockHolder holder;
    ZeConvolution::GetPool().AddTask(&holder, 0, false);
    while (!holder.holding.load())
        std::this_thread::yield();
    convolver.Process(in, out, 256);
    const bool queuedWhileBusy = convolver.IsRebuilding();
    holder.release.store(true);
    holder.Wait(false);
    EXPECT_FALSE(holder.gaveUp.load());
    EXPECT_FALSE(queuedWhileBusy);
    EXPECT_EQ(played[10], 1.0f); // the current response plays on

    // The pool is free again, but its worker may still hold the lock for a moment as it ends the
    // holder's turn: a later block queues the request, without waiting for the lock either.
    for (int32_t block = 0; block < 10000 && !convolver.IsRebuilding(); ++block)
    {
        convolver.Process(in, out, 256);
        if (!convolver.IsRebuilding())
            std::this_thread::yield();
    }
    EXPECT_TRUE(convolver.IsRebuilding());
    while (!convolver.IsFading())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        convolver.Process(in, out, 256);
    }
    EXPECT_EQ(convolver.builds.load(), 2);
}

// Swaps responses every few blocks while audio runs, with threaded stages, under whatever checker
// the build has (ThreadSanitizer in the sanitizer build): the output must always be a blend of the
// responses in play, and destruction must wait for a running build.
TEST(ZeIRConvolverTest, StressSwapsResponsesWhileProcessing)
{
    for (int32_t round = 0; round < 3; ++round)
    {
        auto convolver = std::make_unique<GainConvolver>();
        convolver->length = 12000; // three stages, the larger ones on workers
        convolver->SetCrossfadeTime(0.002);
        convolver->Setup(2, 48000.0, true);
        std::vector<float> ones(256, 1.0f), left(256), right(256);
        const float* in[2] = {ones.data(), ones.data()};
        float* out[2] = {left.data(), right.data()};
        for (int32_t block = 0; block < 400; ++block)
        {
            if (block % 3 == 0)
            {
                convolver->gain = static_cast<float>(block % 2);
                convolver->RequestRebuild();
            }
            convolver->Process(in, out, 256);
            for (float v : left)
                ASSERT_TRUE(v >= -1e-5f && v <= 1.0f + 1e-5f) << v;
            ASSERT_EQ(left, right);
        }
        convolver->RequestRebuild();
        convolver->Process(in, out, 256);
        convolver.reset(); // waits for the build it may have queued
    }
}

TEST(ZeIRConvolverTest, NoiseResponseIsSeededDecayingAndNormalised)
{
    ZeConvolutionNoise noise;
    noise.length = 4800;
    noise.responseSampleRate = 48000.0;
    noise.seed = 3;
    std::vector<float> a, b;
    noise.GenerateResponse(a);
    noise.GenerateResponse(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], 0.0f);
    float peak = 0.0f, early = 0.0f, late = 0.0f;
    for (int32_t i = 0; i < 4800; ++i)
    {
        peak = std::max(peak, std::fabs(a[i]));
        if (i < 480)
            early = std::max(early, std::fabs(a[i]));
        if (i >= 4320)
            late = std::max(late, std::fabs(a[i]));
    }
    // Long noise has sqrt(energy) above the peak squared: the gain is peak / sqrt(energy).
    EXPECT_GT(peak, 0.01f);
    EXPECT_LT(peak, 1.0f);
    EXPECT_LT(late, early * 0.01f); // about 54 dB down over the last tenth
    // The peak and the energy (a float dot product) come from the vector kernels: the response's bits
    // are stored (a digest of their bytes). Against the in-order float sum of the
    // squares, the gain moves by 2.1e-6 of itself.
    EXPECT_EQ(ZeTestFloatDigest(a.data(), a.size()), "ece2fb00c0f47496");
    noise.seed = 4;
    noise.GenerateResponse(b);
    EXPECT_NE(a, b);
}

namespace
{
// The bytes the calling thread's heap holds in use, mapped blocks included (glibc's main arena;
// under a sanitizer's allocator both read 0, and the test below proves nothing there).
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
} // namespace

// Processing allocates nothing on the audio thread, from the first block on: every stage's buffers
// (the transforms' work buffers included) are made at set-up, with and without stage threads.
TEST(ZeConvolutionTest, ProcessingAllocatesNothingFromTheFirstBlock)
{
    const auto response = ConvolutionNoise(48000, 3, 9600.0f);
    const auto input = ConvolutionNoise(4096, 4, 0.0f);
    std::vector<float> out(input.size());
    for (bool threading : {false, true})
    {
        SCOPED_TRACE(threading ? "stage threads" : "inline");
        ZeConvolution engine;
        engine.Initialize(response.data(), static_cast<int32_t>(response.size()), true);
        engine.SetThreading(threading);
        ZeConvolution::State state;
        engine.InitializeState(state);
        const size_t before = HeapInUse();
        for (size_t at = 0; at < input.size(); at += 64)
            engine.Process(state, input.data() + at, out.data() + at, 64);
        const size_t after = HeapInUse();
        EXPECT_EQ(after, before);
    }
}
