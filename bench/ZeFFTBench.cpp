// The real FFT in Perm order beside FFTW's single-precision r2c/c2r (FFTW_MEASURE), both on
// 64-byte aligned arrays, forward and inverse, at 64, 256, 512, 4,096, 8,192 and 65,536 points.
// FFTW's inverse overwrites its input, so each inverse (ours too, to keep the caches alike) starts
// from the input restored outside the timed part.
#include "dsp/spectral/ZeFFT.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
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
    float* kept = fftwf_alloc_real(n);
    float* src = fftwf_alloc_real(n);
    float* data = fftwf_alloc_real(n);
    Fill(src, n);
    ZeFFT fft;
    fft.SetSize(n);
    fft.WorkBuffer();
    // The inverse runs on the spectrum of the same signal.
    fft.Forward(src, kept);
    if (Inverse)
        std::memcpy(src, kept, sizeof(float) * static_cast<size_t>(n));
    for (auto _ : state)
    {
        if (Inverse)
        {
            std::memcpy(src, kept, sizeof(float) * static_cast<size_t>(n));
            benchmark::ClobberMemory();
            const auto start = std::chrono::steady_clock::now();
            fft.Inverse(src, data);
            benchmark::DoNotOptimize(data);
            benchmark::ClobberMemory();
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        else
        {
            fft.Forward(src, data);
            benchmark::DoNotOptimize(data);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_free(data);
    fftwf_free(src);
    fftwf_free(kept);
}

template <bool Inverse> void FFTWRealFFT(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    float* in = fftwf_alloc_real(n + 2);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan =
        Inverse ? fftwf_plan_dft_c2r_1d(n, out, in, FFTW_MEASURE) : fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    Fill(in, n);
    // A spectrum of the same kind as ours (the forward transform of the same signal), kept aside.
    fftwf_complex* kept = fftwf_alloc_complex(n / 2 + 1);
    {
        float* signal = fftwf_alloc_real(n + 2);
        Fill(signal, n);
        fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, signal, kept, FFTW_ESTIMATE);
        fftwf_execute(forward);
        fftwf_destroy_plan(forward);
        fftwf_free(signal);
    }
    const size_t spectrumBytes = sizeof(fftwf_complex) * static_cast<size_t>(n / 2 + 1);
    std::memcpy(out, kept, spectrumBytes);
    for (auto _ : state)
    {
        if (Inverse)
        {
            std::memcpy(out, kept, spectrumBytes);
            benchmark::ClobberMemory();
            const auto start = std::chrono::steady_clock::now();
            fftwf_execute(plan);
            benchmark::DoNotOptimize(in);
            benchmark::ClobberMemory();
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        else
        {
            fftwf_execute(plan);
            benchmark::DoNotOptimize(in);
            benchmark::DoNotOptimize(out);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_free(kept);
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
BENCHMARK(BM_ZeFFTInverse)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_FFTWInverse)->Apply(Sizes)->UseManualTime();
} // namespace
