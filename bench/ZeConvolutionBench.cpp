// Partitioned convolution on the audio thread: ZeConvolution (head plus 128/512/2048 stages, the
// larger ones on its real-time stage threads) beside zita-convolver (GPL, benchmark only; its own
// partition threads, process(sync) waiting for them) and a plain uniform-partition overlap-add on
// FFTW (128-sample partitions, everything on the audio thread). Each run streams 60 s of noise at
// 48 kHz in 128-sample blocks through a mono or a stereo response of 0.1, 1 or 5 s and times every
// block on the audio thread: counters mean_us, p999_us and max_us, over_half (blocks above half the
// 2.67 ms block period) and misses (blocks above the whole period). Runs with a third argument of 0
// are not paced to real time: the workers then get almost no time per block, and a wait for a stage
// that a worker has not finished shows as audio-thread time. With 1 each block starts at its
// deadline, one block period after the one before, as an audio callback would (the measuring thread
// asks for real-time scheduling where the system allows it, as zita-convolver's threads do); those
// runs take their 60 s of real time each.
#include "dsp/spectral/ZeConvolution.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fftw3.h>
#include <functional>
#include <memory>
#include <pthread.h>
#include <random>
#include <sched.h>
#include <thread>
#include <vector>
#include <zita-convolver.h>

namespace
{
constexpr int32_t kBlock = 128;
constexpr double kRate = 48000.0;
constexpr int32_t kBlocks = static_cast<int32_t>(60 * kRate / kBlock); // 60 s

std::vector<float> Response(int32_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> g;
    std::vector<float> r(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        r[i] = 0.1f * g(rng) * std::exp(-5.0f * static_cast<float>(i) / static_cast<float>(n));
    return r;
}

/// Runs kBlocks blocks through process(in, out) and reports the block times.
void Measure(benchmark::State& state, int32_t channels,
             const std::function<void(float* const*, float* const*)>& process)
{
    const bool paced = state.range(2) != 0;
    int policy = 0;
    sched_param previous{};
    pthread_getschedparam(pthread_self(), &policy, &previous);
    if (paced)
    {
        sched_param realTime{};
        realTime.sched_priority = sched_get_priority_max(SCHED_FIFO) - 5;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime); // best effort
    }
    const auto period =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(kBlock / kRate));
    std::vector<std::vector<float>> in(static_cast<size_t>(channels), std::vector<float>(kBlock));
    std::vector<std::vector<float>> out(static_cast<size_t>(channels), std::vector<float>(kBlock));
    float* inputs[2];
    float* outputs[2];
    for (int32_t c = 0; c < channels; ++c)
    {
        inputs[c] = in[c].data();
        outputs[c] = out[c].data();
    }
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    std::vector<double> times;
    times.reserve(kBlocks);
    for (auto _ : state)
    {
        auto deadline = std::chrono::steady_clock::now();
        for (int32_t b = 0; b < kBlocks; ++b)
        {
            if (paced)
            {
                std::this_thread::sleep_until(deadline);
                deadline += period;
            }
            for (int32_t c = 0; c < channels; ++c)
                for (float& v : in[c])
                    v = u(rng);
            const auto t0 = std::chrono::steady_clock::now();
            process(inputs, outputs);
            const auto t1 = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            benchmark::DoNotOptimize(outputs[0][0]);
        }
    }
    if (paced)
        pthread_setschedparam(pthread_self(), policy, &previous);
    std::sort(times.begin(), times.end());
    double sum = 0.0;
    for (double t : times)
        sum += t;
    const double periodMicroseconds = kBlock / kRate * 1e6;
    state.counters["mean_us"] = sum / static_cast<double>(times.size());
    state.counters["p999_us"] = times[static_cast<size_t>(0.999 * static_cast<double>(times.size() - 1))];
    state.counters["max_us"] = times.back();
    state.counters["over_half"] =
        static_cast<double>(times.end() - std::upper_bound(times.begin(), times.end(), periodMicroseconds / 2));
    state.counters["misses"] =
        static_cast<double>(times.end() - std::upper_bound(times.begin(), times.end(), periodMicroseconds));
}

int32_t LengthOf(benchmark::State& state)
{
    return static_cast<int32_t>(static_cast<double>(state.range(1)) / 10.0 * kRate);
}

void ZeConvolutionBlocks(benchmark::State& state)
{
    const auto channels = static_cast<int32_t>(state.range(0));
    const int32_t length = LengthOf(state);
    ZeConvolution engines[2];
    ZeConvolution::State states[2];
    for (int32_t c = 0; c < channels; ++c)
    {
        const auto r = Response(length, static_cast<uint32_t>(c + 1));
        engines[c].Initialize(r.data(), length, true);
        engines[c].InitializeState(states[c]);
    }
    Measure(state, channels,
            [&](float* const* in, float* const* out)
            {
                for (int32_t c = 0; c < channels; ++c)
                    engines[c].Process(states[c], in[c], out[c], kBlock);
            });
}

void ZitaConvolverBlocks(benchmark::State& state)
{
    const auto channels = static_cast<int32_t>(state.range(0));
    const int32_t length = LengthOf(state);
    Convproc conv;
    conv.set_options(0);
    if (conv.configure(channels, channels, length, kBlock, kBlock, Convproc::MAXPART, 0.0f) != 0)
    {
        state.SkipWithError("zita-convolver configure failed");
        return;
    }
    std::vector<std::vector<float>> responses;
    for (int32_t c = 0; c < channels; ++c)
    {
        responses.push_back(Response(length, static_cast<uint32_t>(c + 1)));
        conv.impdata_create(c, c, 1, responses.back().data(), 0, length);
    }
    // Real-time threads where the system allows them, ordinary ones otherwise.
    if (conv.start_process(sched_get_priority_max(SCHED_FIFO) - 10, SCHED_FIFO) != 0 &&
        conv.start_process(0, SCHED_OTHER) != 0)
    {
        state.SkipWithError("zita-convolver start failed");
        return;
    }
    Measure(state, channels,
            [&](float* const* in, float* const* out)
            {
                for (int32_t c = 0; c < channels; ++c)
                    std::memcpy(conv.inpdata(c), in[c], sizeof(float) * kBlock);
                conv.process(true);
                for (int32_t c = 0; c < channels; ++c)
                    std::memcpy(out[c], conv.outdata(c), sizeof(float) * kBlock);
            });
    conv.stop_process();
    while (!conv.check_stop())
        sched_yield();
    conv.cleanup();
}

/// The textbook engine: uniform 128-sample partitions, a frequency-domain delay line and FFTW
/// r2c/c2r transforms of 256 points, all on the audio thread.
class UniformOverlapAdd
{
public:
    UniformOverlapAdd(const std::vector<float>& response)
    {
        m_count = static_cast<int32_t>((response.size() + kBlock - 1) / kBlock);
        m_time = fftwf_alloc_real(2 * kBlock);
        m_spectrum = fftwf_alloc_complex(kBlock + 1);
        m_forward = fftwf_plan_dft_r2c_1d(2 * kBlock, m_time, m_spectrum, FFTW_MEASURE);
        m_inverse = fftwf_plan_dft_c2r_1d(2 * kBlock, m_spectrum, m_time, FFTW_MEASURE);
        m_partitions.assign(static_cast<size_t>(m_count) * (kBlock + 1) * 2, 0.0f);
        m_delayLine.assign(m_partitions.size(), 0.0f);
        for (int32_t p = 0; p < m_count; ++p)
        {
            std::fill(m_time, m_time + 2 * kBlock, 0.0f);
            for (int32_t i = 0; i < kBlock && p * kBlock + i < static_cast<int32_t>(response.size()); ++i)
                m_time[i] = response[static_cast<size_t>(p * kBlock + i)] / (2.0f * kBlock);
            fftwf_execute(m_forward);
            std::memcpy(&m_partitions[static_cast<size_t>(p) * (kBlock + 1) * 2], m_spectrum,
                        sizeof(float) * (kBlock + 1) * 2);
        }
        m_overlap.assign(kBlock, 0.0f);
        m_accumulator.assign((kBlock + 1) * 2, 0.0f);
    }
    ~UniformOverlapAdd()
    {
        fftwf_destroy_plan(m_forward);
        fftwf_destroy_plan(m_inverse);
        fftwf_free(m_time);
        fftwf_free(m_spectrum);
    }
    UniformOverlapAdd(const UniformOverlapAdd&) = delete;
    UniformOverlapAdd& operator=(const UniformOverlapAdd&) = delete;

    /// One block of output for one block of input (a latency of one block).
    void Process(const float* in, float* out)
    {
        std::memcpy(m_time, in, sizeof(float) * kBlock);
        std::fill(m_time + kBlock, m_time + 2 * kBlock, 0.0f);
        fftwf_execute(m_forward);
        const size_t stride = (kBlock + 1) * 2;
        std::memcpy(&m_delayLine[static_cast<size_t>(m_newest) * stride], m_spectrum, sizeof(float) * stride);
        std::fill(m_accumulator.begin(), m_accumulator.end(), 0.0f);
        for (int32_t p = 0; p < m_count; ++p)
        {
            const float* x = &m_delayLine[static_cast<size_t>((m_newest + p) % m_count) * stride];
            const float* h = &m_partitions[static_cast<size_t>(p) * stride];
            float* acc = m_accumulator.data();
            for (size_t k = 0; k < stride; k += 2)
            {
                acc[k] += x[k] * h[k] - x[k + 1] * h[k + 1];
                acc[k + 1] += x[k] * h[k + 1] + x[k + 1] * h[k];
            }
        }
        std::memcpy(m_spectrum, m_accumulator.data(), sizeof(float) * stride);
        fftwf_execute(m_inverse);
        for (int32_t i = 0; i < kBlock; ++i)
            out[i] = m_time[i] + m_overlap[i];
        std::memcpy(m_overlap.data(), m_time + kBlock, sizeof(float) * kBlock);
        m_newest = m_newest == 0 ? m_count - 1 : m_newest - 1;
    }

private:
    int32_t m_count = 0;
    int32_t m_newest = 0;
    float* m_time = nullptr;
    fftwf_complex* m_spectrum = nullptr;
    fftwf_plan m_forward = nullptr;
    fftwf_plan m_inverse = nullptr;
    std::vector<float> m_partitions;
    std::vector<float> m_delayLine;
    std::vector<float> m_overlap;
    std::vector<float> m_accumulator;
};

void FFTWUniformBlocks(benchmark::State& state)
{
    const auto channels = static_cast<int32_t>(state.range(0));
    const int32_t length = LengthOf(state);
    std::vector<std::unique_ptr<UniformOverlapAdd>> engines;
    for (int32_t c = 0; c < channels; ++c)
        engines.push_back(std::make_unique<UniformOverlapAdd>(Response(length, static_cast<uint32_t>(c + 1))));
    Measure(state, channels,
            [&](float* const* in, float* const* out)
            {
                for (int32_t c = 0; c < channels; ++c)
                    engines[static_cast<size_t>(c)]->Process(in[c], out[c]);
            });
}

/// Channels (1, 2) by response length in tenths of a second (1, 10, 50), unpaced (0) and paced to
/// real time (1).
void Cases(benchmark::internal::Benchmark* b)
{
    for (int64_t paced : {0, 1})
        for (int64_t channels : {1, 2})
            for (int64_t tenths : {1, 10, 50})
                b->Args({channels, tenths, paced});
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
/// The cases unpaced only: the plain engine runs everything on the audio thread, so pacing changes
/// nothing for it.
void UnpacedCases(benchmark::internal::Benchmark* b)
{
    for (int64_t channels : {1, 2})
        for (int64_t tenths : {1, 10, 50})
            b->Args({channels, tenths, 0});
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
} // namespace

BENCHMARK(ZeConvolutionBlocks)->Apply(Cases);
BENCHMARK(ZitaConvolverBlocks)->Apply(Cases);
BENCHMARK(FFTWUniformBlocks)->Apply(UnpacedCases);
