// The double-precision real FFT beside FFTW's double r2c and c2r at every power of two from 2 to 65,536
// points, and the FFT filter streaming a 2,047-tap kernel over one second at 48 kHz. FFTW plans with
// FFTW_MEASURE, the flag a user picks for repeated transforms of one size (it times its candidate plans once,
// at set-up, outside the timing). FFTW's inverse overwrites its input, so both inverses run on a copy of the
// spectrum made outside the timing.
#include "dsp/spectral/ZeFFTFilter.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <fftw3.h>
#include <vector>

namespace
{
void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t n = 2; n <= 65536; n *= 2)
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

// The inverses run on a batch of copies of the spectrum (enough for some 8,192 values), restored
// before each timed batch; items are points per transform.
int32_t DoubleInverseBatch(int32_t n)
{
    return n >= 8192 ? 1 : 8192 / n;
}

template <class Restore, class Run>
void TimeDoubleInverses(benchmark::State& state, int32_t n, int32_t batch, Restore restore, Run run)
{
    for (auto _ : state)
    {
        for (int32_t b = 0; b < batch; ++b)
            restore(b);
        const auto begin = std::chrono::steady_clock::now();
        for (int32_t b = 0; b < batch; ++b)
            run(b);
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    state.SetItemsProcessed(state.iterations() * batch * n);
    state.counters["batch"] = batch;
}

void ZeRealFFTDoubleInverse(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const int32_t batch = DoubleInverseBatch(n);
    double* kept = fftw_alloc_real(n);
    double* data = fftw_alloc_real(n);
    for (int32_t i = 0; i < n; ++i)
        data[i] = static_cast<double>((i * 7919) % 1000) * 0.001 - 0.5;
    ZeFFTDouble fft;
    fft.SetSize(n);
    fft.Forward(data, kept);
    std::vector<double*> spectra(static_cast<size_t>(batch));
    for (double*& s : spectra)
        s = fftw_alloc_real(n);
    TimeDoubleInverses(
        state, n, batch,
        [&](int32_t b) { std::memcpy(spectra[static_cast<size_t>(b)], kept, sizeof(double) * static_cast<size_t>(n)); },
        [&](int32_t b)
        {
            fft.Inverse(spectra[static_cast<size_t>(b)], data);
            benchmark::DoNotOptimize(data);
        });
    for (double* s : spectra)
        fftw_free(s);
    fftw_free(data);
    fftw_free(kept);
}

void FFTWRealFFTDoubleInverse(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const int32_t batch = DoubleInverseBatch(n);
    const int32_t bins = n / 2 + 1;
    double* signal = fftw_alloc_real(n + 2);
    fftw_complex* kept = fftw_alloc_complex(bins);
    std::vector<fftw_complex*> spectra(static_cast<size_t>(batch));
    for (fftw_complex*& s : spectra)
        s = fftw_alloc_complex(bins);
    fftw_plan plan = fftw_plan_dft_c2r_1d(n, spectra[0], signal, FFTW_MEASURE);
    for (int32_t i = 0; i < n; ++i)
        signal[i] = static_cast<double>((i * 7919) % 1000) * 0.001 - 0.5;
    fftw_plan forward = fftw_plan_dft_r2c_1d(n, signal, kept, FFTW_ESTIMATE);
    fftw_execute(forward);
    fftw_destroy_plan(forward);
    TimeDoubleInverses(
        state, n, batch,
        [&](int32_t b)
        { std::memcpy(spectra[static_cast<size_t>(b)], kept, sizeof(fftw_complex) * static_cast<size_t>(bins)); },
        [&](int32_t b)
        {
            fftw_execute_dft_c2r(plan, spectra[static_cast<size_t>(b)], signal);
            benchmark::DoNotOptimize(signal);
        });
    fftw_destroy_plan(plan);
    for (fftw_complex* s : spectra)
        fftw_free(s);
    fftw_free(kept);
    fftw_free(signal);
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
BENCHMARK(ZeRealFFTDoubleInverse)->Apply(Sizes)->UseManualTime();
BENCHMARK(FFTWRealFFTDoubleInverse)->Apply(Sizes)->UseManualTime();
BENCHMARK(ZeFFTFilterStream);
