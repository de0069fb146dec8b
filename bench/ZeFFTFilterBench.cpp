// The double-precision real FFT beside FFTW's double r2c (FFTW_MEASURE) at 4,096 and 65,536 points,
// and the FFT filter streaming a 2,047-tap kernel over one second at 48 kHz.
#include "dsp/spectral/ZeFFTFilter.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <vector>

namespace
{
void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {4096, 65536})
        b->Arg(n);
}

void ZeRealFFTDouble(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    double* src = fftw_alloc_real(n);
    double* data = fftw_alloc_real(n);
    for (int32_t i = 0; i < n; ++i)
        src[i] = static_cast<double>((i * 7919) % 1000) * 0.001 - 0.5;
    ZeFFTDouble fft;
    fft.SetSize(n);
    for (auto _ : state)
    {
        fft.Forward(src, data);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_free(data);
    fftw_free(src);
}

void FFTWRealFFTDouble(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    double* in = fftw_alloc_real(n + 2);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    for (int32_t i = 0; i < n; ++i)
        in[i] = static_cast<double>((i * 7919) % 1000) * 0.001 - 0.5;
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}

void ZeFFTFilterStream(benchmark::State& state)
{
    ZeFFTFilter filter;
    filter.DesignLowpass(20000, 96000, 2046, -1.0, true);
    filter.Prepare();
    ZeFFTFilterState stream;
    std::vector<float> block(512, 0.25f);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < 48000 / 512; ++i)
            filter.Process(stream, block.data(), block.data(), 512);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * (48000 / 512) * 512);
}
} // namespace

BENCHMARK(ZeRealFFTDouble)->Apply(Sizes);
BENCHMARK(FFTWRealFFTDouble)->Apply(Sizes);
BENCHMARK(ZeFFTFilterStream);
