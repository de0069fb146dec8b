// The real FFT in Perm order beside FFTW's single-precision r2c/c2r (FFTW_MEASURE), both on
// 64-byte aligned arrays, forward and inverse, at 64, 256, 512, 4,096, 8,192 and 65,536 points.
#include "dsp/spectral/ZeFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

namespace
{
void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {64, 256, 512, 4096, 8192, 65536})
        b->Arg(n);
}

void Fill(float* x, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>((i * 7919) % 1000) * 0.001f - 0.5f;
}

template <bool Inverse> void ZeRealFFT(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    float* src = fftwf_alloc_real(n);
    float* data = fftwf_alloc_real(n);
    Fill(src, n);
    ZeFFT fft;
    fft.SetSize(n);
    fft.WorkBuffer();
    for (auto _ : state)
    {
        if (Inverse)
            fft.Inverse(src, data);
        else
            fft.Forward(src, data);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_free(data);
    fftwf_free(src);
}

template <bool Inverse> void FFTWRealFFT(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    float* in = fftwf_alloc_real(n + 2);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan =
        Inverse ? fftwf_plan_dft_c2r_1d(n, out, in, FFTW_MEASURE) : fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    Fill(in, n);
    for (int32_t i = 0; i <= n / 2; ++i)
        out[i][0] = out[i][1] = 0.25f;
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(in);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

void BM_ZeFFTForward(benchmark::State& state)
{
    ZeRealFFT<false>(state);
}
void BM_FFTWForward(benchmark::State& state)
{
    FFTWRealFFT<false>(state);
}
void BM_ZeFFTInverse(benchmark::State& state)
{
    ZeRealFFT<true>(state);
}
void BM_FFTWInverse(benchmark::State& state)
{
    FFTWRealFFT<true>(state);
}
BENCHMARK(BM_ZeFFTForward)->Apply(Sizes);
BENCHMARK(BM_FFTWForward)->Apply(Sizes);
BENCHMARK(BM_ZeFFTInverse)->Apply(Sizes);
BENCHMARK(BM_FFTWInverse)->Apply(Sizes);
} // namespace
