// The signal generator's table rendered from 256 harmonics beside FFTW's inverse real transform of the
// same spectrum (both build the spectrum from magnitudes and phases, transform and normalise), and
// the ADSR envelope built and read over 10 s at 48 kHz.
#include "synthesis/ZeADSR.h"
#include "synthesis/ZeSignalGenerator.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <fftw3.h>
#include <vector>

namespace
{

constexpr int32_t N = ZeSignalGenerator::kLength;
constexpr int32_t H = ZeHarmonicSpectrum::kCount;

void FillSpectrum(ZeHarmonicSpectrum& s)
{
    for (int32_t k = 0; k < H; ++k)
    {
        s.magnitudes[k] = 1.0f / std::sqrt(static_cast<float>(k + 1));
        s.phases[k] = static_cast<float>((k * 37) % 100) * 0.01f;
    }
}

void ZeHarmonicsRender(benchmark::State& state)
{
    ZeSignalGenerator g;
    g.Mode = ZeSignalGenerator::Harmonics;
    g.harmonicsCount = H;
    FillSpectrum(g.editedSpectrum);
    std::vector<float> out(N);
    for (auto _ : state)
    {
        g.RenderHarmonics(out.data(), g.editedSpectrum.magnitudes, g.editedSpectrum.phases, false);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(ZeHarmonicsRender);

void FFTWHarmonicsRender(benchmark::State& state)
{
    ZeHarmonicSpectrum s;
    FillSpectrum(s);
    float* out = fftwf_alloc_real(N);
    fftwf_complex* spectrum = fftwf_alloc_complex(N / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(N, spectrum, out, FFTW_MEASURE);
    for (auto _ : state)
    {
        std::fill(&spectrum[0][0], &spectrum[0][0] + 2 * (N / 2 + 1), 0.0f);
        for (int32_t k = 0; k < H; ++k)
        {
            const double a = double(s.magnitudes[k]) * s.magnitudes[k];
            const double phi = 6.283185307179586 * s.phases[k];
            spectrum[k + 1][0] = static_cast<float>(a * std::sin(phi));
            spectrum[k + 1][1] = static_cast<float>(-a * std::cos(phi));
        }
        fftwf_execute(plan);
        // The peak found as the generator finds it (eight lanes), so only the transforms differ.
        float lanes[8] = {};
        for (int32_t i = 0; i < N; i += 8)
            for (int32_t l = 0; l < 8; ++l)
            {
                const float v = std::fabs(out[i + l]);
                lanes[l] = v > lanes[l] ? v : lanes[l];
            }
        const float peak = *std::max_element(lanes, lanes + 8);
        const float scale = 1.0f / peak;
        for (int32_t i = 0; i < N; ++i)
            out[i] *= scale;
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
    fftwf_destroy_plan(plan);
    fftwf_free(spectrum);
    fftwf_free(out);
}
BENCHMARK(FFTWHarmonicsRender);

// Build the stage envelope of a 10-second note and read it sample by sample in blocks of 256.
void ZeADSRBuildAndRead(benchmark::State& state)
{
    constexpr int32_t kSamples = 480000;
    ZeADSR adsr;
    adsr.sampleRate = 48000;
    adsr.settings.Delay = 0.5;
    adsr.settings.Attack = 1.5;
    adsr.settings.Hold = 1.0;
    adsr.settings.Decay = 2.0;
    adsr.settings.Release = 4.95;
    adsr.settings.AttackShape = 0.4;
    adsr.settings.DecayShape = -0.3;
    adsr.settings.Smoothing = 0.2;
    std::vector<float> block(256);
    for (auto _ : state)
    {
        adsr.effective = adsr.settings;
        adsr.Update();
        ZeEnvelopeFunction& f = adsr.voiceTemplate.function;
        for (int32_t start = 0; start < kSamples; start += 256)
        {
            f.Render(block.data(), start, 1.0, 256);
            benchmark::DoNotOptimize(block.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(ZeADSRBuildAndRead)->Unit(benchmark::kMillisecond);

} // namespace
