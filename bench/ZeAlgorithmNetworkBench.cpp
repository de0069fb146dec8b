// Reverb networks on one second of stereo noise at 48 kHz in blocks of 128: a reverb of four
// four-line units and a comb/allpass network, beside sox's reverb effect run through libsox on the
// same input (its samples converted to and from sox's 32-bit integers, as a user of libsox would).
// Then each node kind alone in such a network (kind_...); the spectral kinds stand beside a plain
// short-time FFT loop on FFTW with the same block size (1024), hop (256) and window, which analyses
// and resynthesises unchanged.
#include "networks/algorithms/ZeAlgorithmNetwork.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <fftw3.h>
#include <sox.h>
#include <vector>

namespace
{

constexpr int32_t kFrames = 48000;
// 48000 / 128 is exactly 375, so with these values the std::min in the block loops does not
// shorten a block.
constexpr int32_t kBlock = 128;

std::vector<float> Noise(uint32_t seed)
{
    std::vector<float> v(kFrames);
    for (float& s : v)
    {
        // The unsigned arithmetic wraps modulo 2^32, which is well defined. Reading the result as
        // signed and dividing by 2^31 gives -1 to 1, and the last factor halves that. Seed 1 gives
        // 1015568748 first, which becomes about 0.236. Equal seeds give equal noise, so every
        // benchmark that asks for seeds 1 and 2 gets the same input.
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f * 0.5f;
    }
    return v;
}

// Building the network and filling the buffers happen before the timed loop, so only Process is
// measured. The network is not rebuilt between iterations; each pass feeds the same second of
// noise to the same object.
void RunNetwork(benchmark::State& state, const char* text, int32_t size)
{
    ZeAlgorithmNetworkSettings settings;
    settings.channels = 2;
    settings.sampleRate = 48000.0;
    settings.reverbTime = 2.0;
    settings.size = size;
    settings.seed = 7;
    ZeAlgorithmNetwork network;
    network.Build(ZeString::FromUTF8(text), settings);
    const std::vector<float> in[2] = {Noise(1), Noise(2)};
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (auto _ : state)
    {
        for (int32_t start = 0; start < kFrames; start += kBlock)
        {
            // The vectors are const and reused by every iteration, so the network may only read
            // through these pointers. The cast merely fits them into an array of non-const
            // pointers.
            float* i[2] = {const_cast<float*>(in[0].data()) + start, const_cast<float*>(in[1].data()) + start};
            float* o[2] = {out[0].data() + start, out[1].data() + start};
            network.Process(i, o, std::min(kBlock, kFrames - start));
        }
        // Makes the output pointer visible to the optimiser as used, so the rendering cannot be
        // discarded as dead work.
        benchmark::DoNotOptimize(out[0].data());
    }
    // Counts stereo frames, not single samples: one iteration adds 48000 although 96000 values are
    // written. The other benchmarks here count the same way, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void NetworkReverbFourUnits(benchmark::State& state)
{
    RunNetwork(state, "reverb", 4);
}

void NetworkCombAllpass(benchmark::State& state)
{
    RunNetwork(state, "p[4comb];allpass(0.6;5);allpass(-0.6;1.7)", 1);
}

void SoxReverb(benchmark::State& state)
{
    // A function-local static runs sox_init once per process, although the benchmark library may
    // call this function several times while it looks for an iteration count. Later calls reuse
    // the stored result.
    static const bool started = sox_init() == SOX_SUCCESS;
    if (!started)
    {
        state.SkipWithError("libsox could not start");
        return;
    }
    sox_effect_t* effect = sox_create_effect(sox_find_effect("reverb"));
    // The options are passed as argv-style strings of type char*, hence the casts on the literals.
    // The count in the next call must match this array.
    char* arguments[] = {const_cast<char*>("50"), const_cast<char*>("50"), const_cast<char*>("100")};
    sox_effect_options(effect, 3, arguments);
    // The effect is driven directly and not through a sox effects chain, so the signal format is
    // filled in by hand. It must be complete before start, which sets the effect up from it.
    effect->in_signal.rate = 48000;
    effect->in_signal.channels = 2;
    effect->in_signal.precision = 32;
    effect->out_signal = effect->in_signal;
    if (effect->handler.start(effect) != SOX_SUCCESS)
    {
        state.SkipWithError("sox's reverb did not start");
        sox_delete_effect(effect);
        return;
    }
    const std::vector<float> in[2] = {Noise(1), Noise(2)};
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    // One block of both channels, left and right alternating: 2 x 128 = 256 samples.
    std::vector<sox_sample_t> interleaved(2 * kBlock);
    std::vector<sox_sample_t> result(2 * kBlock);
    for (auto _ : state)
    {
        for (int32_t start = 0; start < kFrames; start += kBlock)
        {
            const int32_t n = std::min(kBlock, kFrames - start);
            // The conversion to and from integers is inside the timed loop and counts towards
            // sox's time. As a float, 2147483647.0f rounds to 2^31, so a sample of 1.0 would not
            // fit the 32-bit type; Noise stays within 0.5, which gives at most 2^30 in magnitude.
            for (int32_t k = 0; k < n; ++k)
                for (int32_t c = 0; c < 2; ++c)
                    interleaved[static_cast<size_t>(2 * k + c)] =
                        static_cast<sox_sample_t>(std::lrint(in[c][static_cast<size_t>(start + k)] * 2147483647.0f));
            // Both counts are in samples over all channels, 256 for a full block, and not in
            // frames. Flow overwrites them with what it consumed and produced, so they are set
            // anew for every block.
            size_t isamp = static_cast<size_t>(2 * n);
            size_t osamp = static_cast<size_t>(2 * n);
            effect->handler.flow(effect, interleaved.data(), result.data(), &isamp, &osamp);
            // Reads back only what flow reported as written; 256 samples make 128 frames.
            for (size_t k = 0; k < osamp / 2; ++k)
                for (size_t c = 0; c < 2; ++c)
                    out[c][static_cast<size_t>(start) + k] =
                        static_cast<float>(result[2 * k + c]) * (1.0f / 2147483648.0f);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    effect->handler.stop(effect);
    sox_delete_effect(effect);
}

// The peer of the spectral kinds: Hann-windowed blocks of 1024 every 256 samples, a real forward
// and inverse FFT each, overlap-added, on both channels.
void FftwShortTimeLoop(benchmark::State& state)
{
    constexpr int32_t n = 1024;
    constexpr int32_t hop = 256;
    // FFTW's allocators give memory aligned for its vector code, and it has to go back through
    // fftwf_free. A real transform of 1024 points needs only 1024 / 2 + 1 = 513 complex bins,
    // since the others mirror them.
    float* time = fftwf_alloc_real(n);
    fftwf_complex* spectrum = fftwf_alloc_complex(n / 2 + 1);
    // FFTW_MEASURE runs trial transforms that overwrite both arrays, so the plans are made before
    // any samples are stored there. Planning is slow and stays outside the timed loop.
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, time, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, time, FFTW_MEASURE);
    // Dividing by n and not n - 1 makes the window periodic: it is 0 at k = 0 and peaks at 1 for k
    // = 512, with no second zero at the end.
    std::vector<float> window(n);
    for (int32_t k = 0; k < n; ++k)
        window[static_cast<size_t>(k)] = static_cast<float>(0.5 - 0.5 * std::cos(6.283185307179586 * k / n));
    const std::vector<float> in[2] = {Noise(3), Noise(4)};
    std::vector<float> out[2] = {std::vector<float>(kFrames + n), std::vector<float>(kFrames + n)};
    for (auto _ : state)
    {
        // Only whole blocks are taken. The last start is 183 x 256 = 46848, so each channel gets
        // 184 blocks and the final 128 input samples are not read.
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t start = 0; start + n <= kFrames; start += hop)
            {
                for (int32_t k = 0; k < n; ++k)
                    time[k] = in[c][static_cast<size_t>(start + k)] * window[static_cast<size_t>(k)];
                fftwf_execute(forward);
                // FFTW leaves its transforms unscaled, so forward and inverse together multiply by
                // n; the n in the factor below takes that out. The inverse may destroy the
                // spectrum, which does no harm because the next forward run refills it.
                fftwf_execute(inverse);
                for (int32_t k = 0; k < n; ++k)
                    out[c][static_cast<size_t>(start + k)] += time[k] * (1.0f / (1.5f * n));
            }
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(time);
    fftwf_free(spectrum);
}

} // namespace

BENCHMARK(NetworkReverbFourUnits)->Unit(benchmark::kMicrosecond);
BENCHMARK(NetworkCombAllpass)->Unit(benchmark::kMicrosecond);
BENCHMARK(SoxReverb)->Unit(benchmark::kMicrosecond);
// BENCHMARK_CAPTURE binds the arguments after the name to RunNetwork's text and size, and the row
// is reported as RunNetwork/kind_fdn8. A new node kind needs only another line like this one; all
// the kind_ rows use size 8.
BENCHMARK_CAPTURE(RunNetwork, kind_fdn8, "fdn(8)", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_xfdn16, "xfdn(16)", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_circularcomb, "cc[a;lc(1);a;lc(1);a;lc(1);a;lc(1)]", 8)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_circularallpass, "ca[a;lc(1);a;lc(1)]", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_serialtapfb, "stfb(0.5;30)[a;a;lc(1)]", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_level, "level(-6)", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_levelc, "levelc(0.5)", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_swap, "swap", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_mono, "mono", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_lrtoms, "lrtoms", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_mstolr, "mstolr", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_widening, "widening(1)", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_filter, "filter(1000;LowPass;0.7)", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_filterl, "filterl(1;1)", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_filtera, "filtera", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_filteramod, "filteramod", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_crossover3, "cross(24;300;3000)[lc(1);lc(1);lc(1)]", 8)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_crossoverlp3, "crosslp(24;512;300;3000)[lc(1);lc(1);lc(1)]", 8)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_tremolo, "tremolo", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_vibrato, "vibrato", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_freqshift, "freqshift(1000;100)", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_transient, "transient", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_noise, "noise", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_convonoise, "convonoise", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_autopan, "autopan", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_saturation, "sat(0.5;4)", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_pitch, "pitch(1024;7;0)", 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunNetwork, kind_spectral, "spectral(1024)", 8)->Unit(benchmark::kMicrosecond);
// Benchmarks of one file run in the order of registration, so this row follows kind_pitch and
// kind_spectral directly.
BENCHMARK(FftwShortTimeLoop)->Unit(benchmark::kMicrosecond);
