// Evaluating a 64-point envelope at 1,048,576 positions: Render (evenly spaced) and ProcessBuffer
// (given positions), beside the hand-written alternative a user would pick instead, a binary search
// for each position plus linear interpolation (std::upper_bound over the point x values).
#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
// Three benchmarks evaluate the envelope from MakeEnvelope at the same positions, i / kCount. Two
// go through a ZeEnvelopeFunction built before timing; the third searches plain arrays of the
// points. As kCount is 2^20, these positions are exact in float, and the last lies just below 1.
constexpr int32_t kCount = 1048576;

// The inner points run from i = 1 to 62. Since 37 is odd, i * 37 % 64 gives each a different
// height in a jagged order: 37/64, then 10/64, then 47/64.
void MakeEnvelope(ZeEnvelope& e)
{
    e.Reset(0, 1);
    for (int32_t i = 1; i < 63; ++i)
        e.AddPoint(ZeEnvelopePoint(i / 63.0, (i * 37 % 64) / 64.0, 0));
    e.SortPoints();
    e.Changed();
}

void EnvelopeRender(benchmark::State& state)
{
    ZeEnvelope e;
    MakeEnvelope(e);
    ZeEnvelopeFunction f;
    f.Build(e, false, false);
    std::vector<float> out(kCount);
    for (auto _ : state)
    {
        f.Render(out.data(), 0, 1.0 / kCount, kCount);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(EnvelopeRender);

void EnvelopeProcessBuffer(benchmark::State& state)
{
    ZeEnvelope e;
    MakeEnvelope(e);
    ZeEnvelopeFunction f;
    f.Build(e, false, false);
    std::vector<float> positions(kCount), out(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        positions[i] = static_cast<float>(i) / kCount;
    for (auto _ : state)
    {
        f.ProcessBuffer(out.data(), positions.data(), kCount);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(EnvelopeProcessBuffer);

void PeerBinarySearchInterpolation(benchmark::State& state)
{
    ZeEnvelope e;
    MakeEnvelope(e);
    // Copying the coordinates first keeps the accessor calls out of the timing.
    std::vector<double> xs, ys;
    for (int32_t i = 0; i < e.GetPointCount(); ++i)
    {
        xs.push_back(e.GetPoint(i).x);
        ys.push_back(e.GetPoint(i).y);
    }
    std::vector<float> positions(kCount), out(kCount);
    for (int32_t i = 0; i < kCount; ++i)
        positions[i] = static_cast<float>(i) / kCount;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kCount; ++i)
        {
            const double x = positions[i];
            // k is the first point with x greater than the position, so the segment runs from k -
            // 1 to k. Its width is above zero even where points share an x. At x = 1.5/63, halfway
            // between heights 37/64 and 10/64, the result is about 0.367.
            const size_t k = std::upper_bound(xs.begin(), xs.end(), x) - xs.begin();
            if (k == 0)
                out[i] = static_cast<float>(ys.front());
            else if (k == xs.size())
                out[i] = static_cast<float>(ys.back());
            else
                out[i] = static_cast<float>(ys[k - 1] + (ys[k] - ys[k - 1]) * (x - xs[k - 1]) / (xs[k] - xs[k - 1]));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(PeerBinarySearchInterpolation);
} // namespace
