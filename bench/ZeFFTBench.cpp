// The real FFT in Perm order beside FFTW's single-precision r2c/c2r (FFTW_MEASURE), both on
// 64-byte aligned arrays, forward and inverse, at 64, 256, 512, 4,096, 8,192 and 65,536 points.
// FFTW's inverse overwrites its input, so the inverses (ours alike) run on copies of the spectrum
// restored outside the timed part, a batch of copies at a time (see InverseBatch).
#include "dsp/spectral/ZeFFT.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <fftw3.h>
#include <vector>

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

void ZeRealForward(benchmark::State& state)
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
        fft.Forward(src, data);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_free(data);
    fftwf_free(src);
}

void FFTWRealForward(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    float* in = fftwf_alloc_real(n + 2);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    Fill(in, n);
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

/// Copies of the spectrum restored before each timed batch: enough that the clock's own cost (tens of
/// nanoseconds) is shared by 4,096 points of work, 16 KB of spectra that stay in the first-level
/// cache. The time reported is a batch's (both sides run batches of the same size).
int32_t InverseBatch(int32_t n)
{
    return std::max(1, 4096 / n);
}

template <class Restore, class Run>
void TimeInverseBatches(benchmark::State& state, int32_t batch, Restore restore, Run run)
{
    for (auto _ : state)
    {
        for (int32_t b = 0; b < batch; ++b)
            restore(b);
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        for (int32_t b = 0; b < batch; ++b)
            run(b);
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * batch * state.range(0));
    state.counters["batch"] = batch;
}

void ZeRealInverse(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const int32_t batch = InverseBatch(n);
    float* kept = fftwf_alloc_real(n);
    float* data = fftwf_alloc_real(n);
    Fill(data, n);
    ZeFFT fft;
    fft.SetSize(n);
    fft.WorkBuffer();
    fft.Forward(data, kept); // the spectrum of the same signal as FFTW's
    std::vector<float*> spectra(static_cast<size_t>(batch));
    for (float*& s : spectra)
        s = fftwf_alloc_real(n);
    const size_t bytes = sizeof(float) * static_cast<size_t>(n);
    TimeInverseBatches(
        state, batch, [&](int32_t b) { std::memcpy(spectra[static_cast<size_t>(b)], kept, bytes); },
        [&](int32_t b)
        {
            fft.Inverse(spectra[static_cast<size_t>(b)], data);
            benchmark::DoNotOptimize(data);
        });
    for (float* s : spectra)
        fftwf_free(s);
    fftwf_free(data);
    fftwf_free(kept);
}

void FFTWRealInverse(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const int32_t batch = InverseBatch(n);
    float* signal = fftwf_alloc_real(n + 2);
    const int32_t bins = n / 2 + 1;
    fftwf_complex* kept = fftwf_alloc_complex(bins);
    std::vector<fftwf_complex*> spectra(static_cast<size_t>(batch));
    for (fftwf_complex*& s : spectra)
        s = fftwf_alloc_complex(bins);
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(n, spectra[0], signal, FFTW_MEASURE);
    Fill(signal, n);
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, signal, kept, FFTW_ESTIMATE);
    fftwf_execute(forward);
    fftwf_destroy_plan(forward);
    const size_t bytes = sizeof(fftwf_complex) * static_cast<size_t>(bins);
    TimeInverseBatches(
        state, batch, [&](int32_t b) { std::memcpy(spectra[static_cast<size_t>(b)], kept, bytes); },
        [&](int32_t b)
        {
            fftwf_execute_dft_c2r(plan, spectra[static_cast<size_t>(b)], signal);
            benchmark::DoNotOptimize(signal);
        });
    fftwf_destroy_plan(plan);
    for (fftwf_complex* s : spectra)
        fftwf_free(s);
    fftwf_free(kept);
    fftwf_free(signal);
}

void BM_ZeFFTForward(benchmark::State& state)
{
    ZeRealForward(state);
}
void BM_FFTWForward(benchmark::State& state)
{
    FFTWRealForward(state);
}
void BM_ZeFFTInverse(benchmark::State& state)
{
    ZeRealInverse(state);
}
void BM_FFTWInverse(benchmark::State& state)
{
    FFTWRealInverse(state);
}
BENCHMARK(BM_ZeFFTForward)->Apply(Sizes);
BENCHMARK(BM_FFTWForward)->Apply(Sizes);
BENCHMARK(BM_ZeFFTInverse)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_FFTWInverse)->Apply(Sizes)->UseManualTime();
} // namespace
