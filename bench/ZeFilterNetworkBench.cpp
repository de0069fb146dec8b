// Filter networks on one second of stereo noise at 48 kHz in blocks of 128, beside the same
// processing written as a compiled C++ lambda per sample: a low-pass and high-shelf chain, and an
// expression node (a one-pole smoother) with the expression processor's per-sample lock measured
// beside the same evaluation without it. Counters report nanoseconds per sample.
#include "dsp/filters/ZeBiquad.h"
#include "networks/expressions/ZeExpression.h"
#include "networks/filters/ZeFilterParser.h"
#include "networks/filters/ZeFilterProcessor.h"
#include "networks/filters/ZeFilterValue.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{

constexpr int32_t kFilterFrames = 48000;
// Must divide kFilterFrames, since the block loops have no tail handling (48,000 / 128 = 375 whole
// blocks), and must be a power of two, since BM_ExpressionProcessorPerSample wraps its index with
// a mask.
constexpr int32_t kFilterBlock = 128;

// A linear congruential generator whose uint32_t state wraps by design. Read as signed and divided
// by 2^31 it spans -1 to 1, then is halved to -0.5 to 0.5. A seed gives the same signal each time,
// so the network and lambda runs filter identical input.
std::vector<float> FilterNoise(uint32_t seed)
{
    std::vector<float> v(kFilterFrames);
    for (float& s : v)
    {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f * 0.5f;
    }
    return v;
}

void ReportPerSample(benchmark::State& state)
{
    // Every caller must process 2 * kFilterFrames samples per iteration for this to hold. Rate
    // with invert gives seconds per sample: 100 iterations in 0.96 s are 9,600,000 samples, so
    // 1e-7 s, or 100 ns.
    state.counters["ns/sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2 * kFilterFrames,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunFilterNetwork(benchmark::State& state, const char* text)
{
    std::unique_ptr<ZeFilterProcessor> root(ZeFilterParser::Parse(ZeString::FromUTF8(text), 2));
    ZeFilterContext context;
    context.channels = 2;
    context.sampleRate = 48000;
    // The state is created from the context, so channels and sampleRate are set first.
    std::unique_ptr<ZeFilterState> s(root->CreateState(context));
    root->Reset(context, s.get());
    const std::vector<float> in[2] = {FilterNoise(1), FilterNoise(2)};
    std::vector<float> out[2] = {std::vector<float>(kFilterFrames), std::vector<float>(kFilterFrames)};
    ZeFilterChannelContext channels[2];
    channels[1].channel = 1;
    for (auto _ : state)
    {
        // The channels take turns block by block on one shared state; the channel context tells
        // ProcessBlock whose turn it is. The input is never overwritten, so each iteration filters
        // the same noise while the filter state runs on.
        for (int32_t start = 0; start < kFilterFrames; start += kFilterBlock)
            for (int32_t c = 0; c < 2; ++c)
                root->ProcessBlock(context, s.get(), channels[c], in[c].data() + start, out[c].data() + start,
                                   kFilterBlock);
        benchmark::DoNotOptimize(out[0].data());
        benchmark::ClobberMemory();
    }
    ReportPerSample(state);
}

// The processing written by hand: a per-sample lambda over a per-channel record.
template <class Step, class Record> void RunLambda(benchmark::State& state, Step step, Record initial)
{
    const std::vector<float> in[2] = {FilterNoise(1), FilterNoise(2)};
    std::vector<float> out[2] = {std::vector<float>(kFilterFrames), std::vector<float>(kFilterFrames)};
    // One record per channel, because the channels alternate every block and must not mix
    // histories.
    Record records[2] = {initial, initial};
    for (auto _ : state)
    {
        for (int32_t start = 0; start < kFilterFrames; start += kFilterBlock)
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = start; i < start + kFilterBlock; ++i)
                    out[c][static_cast<size_t>(i)] = step(records[c], in[c][static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(out[0].data());
        benchmark::ClobberMemory();
    }
    ReportPerSample(state);
}

void BM_FilterChainNetwork(benchmark::State& state)
{
    RunFilterNetwork(state, "lowpass(800;0.7)highshelf(4000;0.7;-6)");
}
BENCHMARK(BM_FilterChainNetwork);

void BM_FilterChainLambda(benchmark::State& state)
{
    // The same two sections, their coefficients from the same set-up.
    const double q = 0.05 + 99.95 * 0.7 * 0.7 * 0.7 * 0.7;
    // q is 0.05 + 99.95 * 0.2401, about 24.05. Both sections share it because both have 0.7 in the
    // text given to BM_FilterChainNetwork; a change there must be repeated here.
    ZeBiquad low, shelf;
    low.Setup(ZeBiquad::LowPass, 0, 800, 48000, q);
    shelf.Setup(ZeBiquad::HighShelf, -6, 4000, 48000, q);
    struct Sections
    {
        // Each array holds the last two inputs, then the last two outputs, newest first in each
        // pair.
        double a[4];
        double b[4];
    };
    const double l[5] = {low.b0, low.b1, low.b2, low.c1, low.c2};
    const double h[5] = {shelf.b0, shelf.b1, shelf.b2, shelf.c1, shelf.c2};
    auto step = [l, h](Sections& r, float x)
    {
        // The feedback terms are added because c1 and c2 already carry their sign. The clamped
        // value is also what enters the history, which bounds the feedback.
        const double t =
            std::clamp(l[0] * x + l[1] * r.a[0] + l[2] * r.a[1] + l[3] * r.a[2] + l[4] * r.a[3], -100000.0, 100000.0);
        // The older slot is filled first; the other way round, both would hold x.
        r.a[1] = r.a[0];
        r.a[0] = x;
        r.a[3] = r.a[2];
        r.a[2] = t;
        // The shelf receives the low-pass output rounded to float, while the low-pass keeps the
        // full double for its own feedback.
        const double u = static_cast<float>(t);
        const double v =
            std::clamp(h[0] * u + h[1] * r.b[0] + h[2] * r.b[1] + h[3] * r.b[2] + h[4] * r.b[3], -100000.0, 100000.0);
        r.b[1] = r.b[0];
        r.b[0] = u;
        r.b[3] = r.b[2];
        r.b[2] = v;
        return static_cast<float>(v);
    };
    RunLambda(state, step, Sections{});
}
BENCHMARK(BM_FilterChainLambda);

void BM_ExpressionNetwork(benchmark::State& state)
{
    RunFilterNetwork(state, "expr(1;x*0.5+y1*0.5)");
}
BENCHMARK(BM_ExpressionNetwork);

void BM_ExpressionLambda(benchmark::State& state)
{
    auto step = [](double& y1, float x)
    {
        // From rest, a constant input of 0.5 gives 0.25, 0.375, 0.4375 and so on towards 0.5.
        const double y = std::clamp(x * 0.5 + y1 * 0.5, -1.0, 1.0);
        y1 = y;
        return static_cast<float>(x + 1.0 * (y - x));
    };
    // The literal must be a double: Record is deduced from it, and step takes a double&.
    RunLambda(state, step, 0.0);
}
BENCHMARK(BM_ExpressionLambda);

// A formula as a parameter value: the expression processor asked once per sample, its lock, its
// fourteen variable stores and one evaluation included ...
void BM_ExpressionProcessorPerSample(benchmark::State& state)
{
    ZeExpressionProcessor processor(ZeString("c*0.5+1"));
    ZeFilterContext context;
    ZeFilterChannelContext channel;
    double sum = 0;
    for (auto _ : state)
    {
        // The mask keeps the index within a block: 130 & 127 is 2.
        for (int32_t i = 0; i < 2 * kFilterFrames; ++i)
            sum += processor.GetValue(context, channel, i & (kFilterBlock - 1));
        benchmark::DoNotOptimize(sum);
    }
    ReportPerSample(state);
}
BENCHMARK(BM_ExpressionProcessorPerSample);

// ... and the same evaluation with the same stores, without the lock.
void BM_ExpressionWithoutLock(benchmark::State& state)
{
    ZeExpressionVariables variables;
    double* cells[14];
    const char* names[14] = {"sr", "f",  "q",  "c",       "d",        "fb",   "p1",
                             "p2", "p3", "p4", "channel", "channels", "time", "samplerate"};
    // The variables are registered before parsing so that the formula can refer to c; the returned
    // pointers let the timed loop store values directly.
    for (int32_t k = 0; k < 14; ++k)
        cells[k] = variables.Add(ZeString::Borrow(names[k]), 0.0);
    std::unique_ptr<ZeExpressionNode> root(ZeExpression::Parse(ZeString("c*0.5+1"), variables));
    ZeExpressionProgram program;
    program.Compile(*root, variables);
    double sum = 0;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < 2 * kFilterFrames; ++i)
        {
            // Cell 3 is c, so it cycles through 0, 1, 2, 3 and the formula gives 1, 1.5, 2, 2.5.
            for (int32_t k = 0; k < 14; ++k)
                *cells[k] = static_cast<double>(i & k);
            // Makes the compiler carry out all fourteen stores for each sample, although the
            // formula reads only c.
            benchmark::ClobberMemory();
            sum += program.Evaluate();
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerSample(state);
}
BENCHMARK(BM_ExpressionWithoutLock);

} // namespace
