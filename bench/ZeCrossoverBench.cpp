// A 4-band Linkwitz-Riley crossover (two Butterworth sections per set, each set twice) on 48,000
// stereo samples in blocks of 512: ZeCrossoverFilter's streaming form beside the plain way a user
// would write it, every band from the input through its own cascade of direct-form biquads.
#include "dsp/filters/ZeCrossoverFilter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kFrames = 48000;
constexpr int32_t kBlock = 512;
constexpr int32_t kBands = 4;
constexpr double kFrequencies[3] = {200, 1500, 7000};

std::vector<float> Signal(int32_t channel)
{
    std::vector<float> v(kFrames);
    uint32_t x = 12345u + static_cast<uint32_t>(channel);
    for (float& s : v)
    {
        x = x * 1664525u + 1013904223u;
        s = static_cast<float>(static_cast<int32_t>(x)) / 2147483648.0f;
    }
    return v;
}

void CrossoverStreaming(benchmark::State& state)
{
    ZeCrossoverFilter filter;
    filter.Setup(kBands, kFrequencies, 48000, 4);
    const std::vector<float> in[2] = {Signal(0), Signal(1)};
    std::vector<float> out(kBands * kBlock);
    ZeCrossoverState states[2];
    for (auto _ : state)
    {
        for (int32_t start = 0; start < kFrames; start += kBlock)
        {
            const int32_t n = std::min(kBlock, kFrames - start);
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t b = 0; b < kBands; ++b)
                    filter.ProcessBand(states[c], b, in[c].data() + start, out.data() + b * kBlock, n);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * 2);
}
BENCHMARK(CrossoverStreaming)->Unit(benchmark::kMicrosecond);

// The peer: direct-form biquads (double state, float samples), one cascade per band, each band
// computed from the input with the same sections the crossover uses.
struct PlainSection
{
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Run(const float* in, float* out, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double x = in[i];
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            out[i] = static_cast<float>(y);
        }
    }
};

PlainSection FromBiquad(const ZeBiquad& s)
{
    PlainSection p{s.b0, s.b1, s.b2, -s.c1, -s.c2};
    return p;
}

void PeerPlainBiquadCascades(benchmark::State& state)
{
    ZeCrossoverFilter filter;
    filter.Setup(kBands, kFrequencies, 48000, 4);
    // Per channel and band, the band path as a list of sections (all-passes, high-pass, low-passes).
    std::vector<PlainSection> paths[2][kBands];
    for (auto& channel : paths)
        for (int32_t b = 0; b < kBands; ++b)
        {
            auto add = [&](const ZeCrossoverSectionSet& set, int32_t times)
            {
                for (int32_t t = 0; t < times; ++t)
                    for (int32_t i = 0; i < set.sectionCount; ++i)
                        channel[b].push_back(FromBiquad(set.sections[i]));
            };
            for (int32_t k = 0; k <= b - 2; ++k)
                add(filter.allPassSets[k], 1);
            if (b >= 1)
                add(filter.highPassSets[b - 1], 2);
            for (int32_t k = b; k <= kBands - 2; ++k)
                add(filter.lowPassSets[k], 2);
        }
    const std::vector<float> in[2] = {Signal(0), Signal(1)};
    std::vector<float> out(kBands * kBlock);
    for (auto _ : state)
    {
        for (int32_t start = 0; start < kFrames; start += kBlock)
        {
            const int32_t n = std::min(kBlock, kFrames - start);
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t b = 0; b < kBands; ++b)
                {
                    float* o = out.data() + b * kBlock;
                    const float* src = in[c].data() + start;
                    for (PlainSection& s : paths[c][b])
                    {
                        s.Run(src, o, n);
                        src = o;
                    }
                }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * 2);
}
BENCHMARK(PeerPlainBiquadCascades)->Unit(benchmark::kMicrosecond);

} // namespace
