// Vector kernels per tier beside a plain loop built with the project's -O2 and a memcpy of the same
// bytes (the memory-bandwidth limit), in elements per second, at 64, 1024 and 1,048,576 elements.
#include "dsp/kernels/ZeGainKernels.h"
#include "dsp/kernels/ZeMapKernels.h"
#include "dsp/kernels/ZeMixKernels.h"
#include "dsp/kernels/ZeScrambler.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace
{
bool TierRuns(KernelTier tier)
{
    return tier == KernelTier::Base ||
           (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi2"));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {64, 1024, 1048576})
        b->Arg(n);
}

template <class Body>
void Run(benchmark::State& state, Body body)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> a(n, 0.5f), b(n, 0.25f), out(n, 0.0f);
    for (auto _ : state)
    {
        body(out.data(), a.data(), b.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The memory-bandwidth limit: a memcpy of one float array.
void BM_MemcpyFloats(benchmark::State& state)
{
    Run(state, [](float* out, const float* a, const float*, int32_t n) { std::memcpy(out, a, sizeof(float) * n); });
}
BENCHMARK(BM_MemcpyFloats)->Apply(Sizes);

template <KernelTier Tier>
void BM_ScaleOffsetFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = scaleOffsetFloat.TierEntry(Tier);
    Run(state, [entry](float* out, const float* a, const float*, int32_t n) { entry(out, a, n, 1.5f, 0.25f); });
}
void BM_ScaleOffsetPlainLoop(benchmark::State& state)
{
    Run(state, [](float* out, const float* a, const float*, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            out[i] = a[i] * 1.5f + 0.25f;
    });
}
BENCHMARK(BM_ScaleOffsetFloat<KernelTier::Base>)->Apply(Sizes);
BENCHMARK(BM_ScaleOffsetFloat<KernelTier::AVX2>)->Apply(Sizes);
BENCHMARK(BM_ScaleOffsetFloat<KernelTier::AVX512>)->Apply(Sizes);
BENCHMARK(BM_ScaleOffsetPlainLoop)->Apply(Sizes);

template <KernelTier Tier>
void BM_ClampFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = clampFloat.TierEntry(Tier);
    Run(state, [entry](float* out, const float* a, const float*, int32_t n) { entry(out, a, n, 0.0f, 1.0f); });
}
void BM_ClampPlainLoop(benchmark::State& state)
{
    Run(state, [](float* out, const float* a, const float*, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
        {
            const float y = a[i] < 1.0f ? a[i] : 1.0f;
            out[i] = y < 0.0f ? 0.0f : y;
        }
    });
}
BENCHMARK(BM_ClampFloat<KernelTier::Base>)->Apply(Sizes);
BENCHMARK(BM_ClampFloat<KernelTier::AVX2>)->Apply(Sizes);
BENCHMARK(BM_ClampFloat<KernelTier::AVX512>)->Apply(Sizes);
BENCHMARK(BM_ClampPlainLoop)->Apply(Sizes);

template <KernelTier Tier>
void BM_AddScaledFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = addScaledFloat.TierEntry(Tier);
    Run(state, [entry](float* out, const float* a, const float*, int32_t n) { entry(out, a, n, 1e-3f); });
}
void BM_AddScaledPlainLoop(benchmark::State& state)
{
    Run(state, [](float* out, const float* a, const float*, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            out[i] = a[i] * 1e-3f + out[i];
    });
}
BENCHMARK(BM_AddScaledFloat<KernelTier::Base>)->Apply(Sizes);
BENCHMARK(BM_AddScaledFloat<KernelTier::AVX2>)->Apply(Sizes);
BENCHMARK(BM_AddScaledFloat<KernelTier::AVX512>)->Apply(Sizes);
BENCHMARK(BM_AddScaledPlainLoop)->Apply(Sizes);

template <KernelTier Tier>
void BM_MixFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = mixFloat.TierEntry(Tier);
    Run(state, [entry](float* out, const float* a, const float* b, int32_t n) { entry(out, a, b, n, 0.3f, 0.7f); });
}
void BM_MixPlainLoop(benchmark::State& state)
{
    Run(state, [](float* out, const float* a, const float* b, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            out[i] = a[i] * 0.3f + b[i] * 0.7f;
    });
}
BENCHMARK(BM_MixFloat<KernelTier::Base>)->Apply(Sizes);
BENCHMARK(BM_MixFloat<KernelTier::AVX2>)->Apply(Sizes);
BENCHMARK(BM_MixFloat<KernelTier::AVX512>)->Apply(Sizes);
BENCHMARK(BM_MixPlainLoop)->Apply(Sizes);

template <KernelTier Tier>
void BM_ScrambleBytes(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = scrambleBytes.TierEntry(Tier);
    Run(state, [entry](float* out, const float*, const float*, int32_t n) {
        uint8_t s = 0x5A;
        entry(reinterpret_cast<uint8_t*>(out), n * 4, &s);
    });
}
void BM_ScramblePlainLoop(benchmark::State& state)
{
    Run(state, [](float* out, const float*, const float*, int32_t n) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
        uint8_t s = 0x5A;
        for (int32_t i = 0; i < n * 4; ++i)
        {
            bytes[i] = static_cast<uint8_t>(bytes[i] ^ s);
            s = static_cast<uint8_t>(static_cast<uint8_t>(s + 0x3B) ^ 0xA6);
        }
    });
}
BENCHMARK(BM_ScrambleBytes<KernelTier::Base>)->Apply(Sizes);
BENCHMARK(BM_ScrambleBytes<KernelTier::AVX2>)->Apply(Sizes);
BENCHMARK(BM_ScramblePlainLoop)->Apply(Sizes);
} // namespace
