// Sonogram columns per second: ZeSonogramRenderer over a 60 s file at 96 kHz (8,192-point columns)
// beside a plain FFTW column loop (window, r2c transform, magnitudes in dB) on the same number of
// threads, one thread per hardware thread but one.
#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/pictures/ZeSonogramRenderer.h"
#include "core/system/ZeSystem.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <fftw3.h>
#include <thread>
#include <vector>

namespace
{

// Two benchmarks each fill a 1,200 by 400 picture from one shared test signal, one through
// ZeSonogramRenderer::Render, one through an FFTW loop that splits the columns among threads. Both
// fetch the signal before their timed loop, so making it is not measured. Both report iterations
// times columns as a rate, which makes the counters comparable.
constexpr int32_t kColumns = 1200;
constexpr int32_t kRows = 400;
constexpr double kRate = 96000.0;

// Built once, on the first call. The phase grows with i squared, so the pitch rises by twice
// 0.0003 Hz a sample: from 100 Hz to about 100 + 2 * 0.0003 * 5,760,000 = 3,556 Hz.
const ZeSampleBuffer& File()
{
    static const ZeSampleBuffer buffer = []
    {
        ZeSampleBuffer b;
        const int32_t frames = static_cast<int32_t>(60 * kRate);
        b.SetFormat(1, kRate, frames, false);
        for (int32_t i = 0; i < frames; ++i)
            b.GetChannel(0)[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * (100.0 + i * 0.0003) * i / kRate));
        return b;
    }();
    return buffer;
}

int32_t Threads()
{
    return std::max(static_cast<int32_t>(ZeSystem::GetProcessorCount()) - 1, 1);
}

void ZeSonogramColumns(benchmark::State& state)
{
    const ZeSampleBuffer& file = File();
    ZeSonogramRenderer renderer;
    renderer.endSample = file.GetLength() - 1;
    renderer.minLevel = -100.0;
    ZeBitmap bitmap(kColumns, kRows);
    renderer.Render(file, bitmap);
    for (auto _ : state)
    {
        renderer.Render(file, bitmap);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    state.counters["columns_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kColumns, benchmark::Counter::kIsRate);
}

void FFTWSonogramColumns(benchmark::State& state)
{
    const ZeSampleBuffer& file = File();
    constexpr int32_t n = 8192;
    const int32_t threads = Threads();
    std::vector<float> window(n);
    for (int32_t i = 0; i < n; ++i)
        window[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / n));
    struct Worker
    {
        float* in;
        fftwf_complex* out;
        fftwf_plan plan;
        std::vector<float> levels;
    };
    std::vector<Worker> workers(static_cast<size_t>(threads));
    for (Worker& w : workers)
    {
        w.in = fftwf_alloc_real(n);
        w.out = fftwf_alloc_complex(n / 2 + 1);
        // FFTW_MEASURE overwrites both arrays, so planning comes before any input is written. The
        // planner is not thread-safe, hence one thread makes all plans; fftwf_execute may then run
        // in parallel, each worker on its own plan and buffers.
        w.plan = fftwf_plan_dft_r2c_1d(n, w.in, w.out, FFTW_MEASURE);
        w.levels.resize(n / 2);
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(kColumns) * kRows);
    const double step = static_cast<double>(file.GetLength() - 1) / (kColumns - 1);
    auto column = [&](Worker& w, int32_t i)
    {
        // Centres the column on its sample: column 0 starts at -4,096, so the first half of its
        // input lies before the file and reads as 0.
        const int64_t start = static_cast<int64_t>(std::llround(i * step)) - n / 2;
        for (int32_t k = 0; k < n; ++k)
        {
            const int64_t at = start + k;
            w.in[k] = at >= 0 && at < file.GetLength() ? file.GetChannel(0)[at] * window[static_cast<size_t>(k)] : 0.0f;
        }
        fftwf_execute(w.plan);
        for (int32_t k = 0; k < n / 2; ++k)
            w.levels[static_cast<size_t>(k)] =
                20.0f * std::log10(std::max(std::hypot(w.out[k][0], w.out[k][1]), 1e-15f));
        // Takes a single bin for each row: row 1 reads bin 10, row 399 bin 4,085. Levels of -100
        // dB or less become 0.
        for (int32_t j = 0; j < kRows; ++j)
            pixels[static_cast<size_t>(j) * kColumns + static_cast<size_t>(i)] = static_cast<uint32_t>(
                std::clamp(w.levels[static_cast<size_t>(j * (n / 2) / kRows)] + 100.0f, 0.0f, 255.0f));
    };
    for (auto _ : state)
    {
        std::vector<std::thread> running;
        for (int32_t t = 0; t < threads; ++t)
            running.emplace_back(
                [&, t]
                {
                    // Neighbouring ranges share their bound, so each column is drawn once: with 7
                    // threads 0 to 170, then 171 to 341. Threads write different pixels and need
                    // no lock.
                    for (int32_t i = kColumns * t / threads; i < kColumns * (t + 1) / threads; ++i)
                        column(workers[static_cast<size_t>(t)], i);
                });
        for (std::thread& t : running)
            t.join();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["columns_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kColumns, benchmark::Counter::kIsRate);
    for (Worker& w : workers)
    {
        fftwf_destroy_plan(w.plan);
        fftwf_free(w.in);
        fftwf_free(w.out);
    }
}

} // namespace

// Wall-clock time is needed because the CPU time of the main thread would miss the work of the
// other threads.
BENCHMARK(ZeSonogramColumns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FFTWSonogramColumns)->Unit(benchmark::kMillisecond)->UseRealTime();
