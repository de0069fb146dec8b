// The multiband plug-in's linear-phase split against a plain FFTW overlap-add of the same band
// kernels: 48 kHz stereo in 256-sample blocks, 4 and 6 bands, band plug-ins at unity. The
// plug-in's whole block (split, band plug-ins, sum) should cost at most 1.5 times the plain
// overlap-add per band. Also one editor frame of the band graph over the live crossover analyzer.
#include "bench/ZeStyledBenchSupport.h"
#include "graphics/ZeBitmap.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/multiband/ZeAnalyzerView.h"
#include "hosting/editors/multiband/ZeBandGraph.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"
#include "tests/hosting/multiband/ZeMBTestPlugin.h"

#include <benchmark/benchmark.h>
#include <complex>
#include <fftw3.h>
#include <vector>

namespace
{
constexpr int32_t kBlock = 256;

std::unique_ptr<ZeTestHost> MakeHost(int32_t bands)
{
    auto host = std::make_unique<ZeTestHost>(new ZeMBTestPlugin(6, false));
    auto& mb = static_cast<ZeMBTestPlugin&>(host->plugin());
    mb.SetBandCount(bands, false);
    // Stereo only: the side-chain bus (silent here) is not split like the main bus.
    mb.FilterSideChain = false;
    mb.SetType(ZeAudioPluginMB::LinearPhase);
    return host;
}

void BM_MultibandLinearPhase(benchmark::State& state)
{
    const int32_t bands = static_cast<int32_t>(state.range(0));
    std::unique_ptr<ZeTestHost> host = MakeHost(bands);
    ZeAudioPlugin& plugin = host->plugin();
    const std::vector<float> noise = Noise(kBlock, 1);
    std::vector<std::vector<float>> in(4, noise);
    in[2].assign(kBlock, 0.0f);
    in[3].assign(kBlock, 0.0f);
    std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
    float* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    for (auto _ : state)
    {
        plugin.ProcessBlock(inputs, outputs, kBlock, plugin.GetTimeInfo());
        benchmark::DoNotOptimize(out[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["bands"] = bands;
}
BENCHMARK(BM_MultibandLinearPhase)->Arg(4)->Arg(6);

/// The peer: per channel, 256-sample blocks queued into hops of half the FFT length; each hop is
/// transformed once, multiplied by every band's kernel spectrum, transformed back and overlap-added,
/// and the bands are summed into the output.
void BM_FFTWOverlapAdd(benchmark::State& state)
{
    const int32_t bands = static_cast<int32_t>(state.range(0));
    std::unique_ptr<ZeTestHost> host = MakeHost(bands);
    auto& mb = static_cast<ZeMBTestPlugin&>(host->plugin());
    const int32_t length = mb.FIRCrossover[0].GetFFTLength();
    const int32_t hop = length / 2;
    const int32_t bins = length / 2 + 1;
    float* time = fftwf_alloc_real(static_cast<size_t>(length));
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<size_t>(bins));
    fftwf_complex* product = fftwf_alloc_complex(static_cast<size_t>(bins));
    float* back = fftwf_alloc_real(static_cast<size_t>(length));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(length, time, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(length, product, back, FFTW_MEASURE);
    std::vector<std::vector<std::complex<float>>> kernels(static_cast<size_t>(bands));
    for (int32_t b = 0; b < bands; ++b)
    {
        std::fill(time, time + length, 0.0f);
        const std::vector<float>& taps = mb.FIRCrossover[b].Kernel();
        std::copy(taps.begin(), taps.end(), time);
        fftwf_execute(forward);
        kernels[static_cast<size_t>(b)].resize(static_cast<size_t>(bins));
        for (int32_t k = 0; k < bins; ++k)
            kernels[static_cast<size_t>(b)][static_cast<size_t>(k)] =
                std::complex<float>(spectrum[k][0], spectrum[k][1]) / static_cast<float>(length);
    }
    struct Channel
    {
        std::vector<float> pending;
        std::vector<float> overlap;
        std::vector<float> ready;
        int32_t filled = 0;
        int32_t readPosition = 0;
    };
    std::vector<Channel> channels(2);
    for (Channel& c : channels)
    {
        c.pending.assign(static_cast<size_t>(hop), 0.0f);
        c.overlap.assign(static_cast<size_t>(length), 0.0f);
        c.ready.assign(static_cast<size_t>(hop), 0.0f);
    }
    const std::vector<float> noise = Noise(kBlock, 1);
    std::vector<float> out(kBlock);
    for (auto _ : state)
    {
        for (Channel& c : channels)
        {
            for (int32_t k = 0; k < kBlock; ++k)
            {
                c.pending[static_cast<size_t>(c.filled + k)] = noise[static_cast<size_t>(k)];
                out[static_cast<size_t>(k)] = c.ready[static_cast<size_t>(c.readPosition + k)];
            }
            c.filled += kBlock;
            c.readPosition += kBlock;
            if (c.filled == hop)
            {
                std::copy(c.pending.begin(), c.pending.end(), time);
                std::fill(time + hop, time + length, 0.0f);
                fftwf_execute(forward);
                std::fill(c.ready.begin(), c.ready.end(), 0.0f);
                for (int32_t b = 0; b < bands; ++b)
                {
                    // Written out: std::complex's product checks for infinities on every bin.
                    const float* h = reinterpret_cast<const float*>(kernels[static_cast<size_t>(b)].data());
                    for (int32_t k = 0; k < bins; ++k)
                    {
                        const float xr = spectrum[k][0];
                        const float xi = spectrum[k][1];
                        product[k][0] = xr * h[2 * k] - xi * h[2 * k + 1];
                        product[k][1] = xr * h[2 * k + 1] + xi * h[2 * k];
                    }
                    fftwf_execute(inverse);
                    // The band's hop, overlap-added, into the sum of the bands.
                    for (int32_t k = 0; k < length; ++k)
                        c.overlap[static_cast<size_t>(k)] += back[k];
                }
                std::copy(c.overlap.begin(), c.overlap.begin() + hop, c.ready.begin());
                std::copy(c.overlap.begin() + hop, c.overlap.end(), c.overlap.begin());
                std::fill(c.overlap.begin() + hop, c.overlap.end(), 0.0f);
                c.filled = 0;
                c.readPosition = 0;
            }
            benchmark::DoNotOptimize(out[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["bands"] = bands;
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(time);
    fftwf_free(spectrum);
    fftwf_free(product);
    fftwf_free(back);
}
BENCHMARK(BM_FFTWOverlapAdd)->Arg(4)->Arg(6);
} // namespace

// ---- the band graph over the live crossover analyzer ----------------------------------------------
// One editor frame of the multiband band graph: the analyzer's newest spectrum pulled into the
// curve and a sonogram row, then the whole 800 x 240 view repainted (six bands, their handles and
// switches, the curve with its peak labels and the sonogram behind). The budget is one 25 ms frame.

namespace
{
void BM_MultibandBandGraphFrame(benchmark::State& state)
{
    // The plug-in outlives the window, whose view reads its analysis.
    ZeTestHost host(new ZeMBTestPlugin(6, false));
    zebench::StyledWorld world;
    world.window->minimalClientSize = ZeSize{800, 240};
    auto& mb = static_cast<ZeMBTestPlugin&>(host.plugin());
    mb.SetBandCount(6, false);
    mb.SetType(ZeAudioPluginMB::LinearPhase);
    mb.CrossoverAnalyzer.SonogramEnabled = true;
    mb.CrossoverAnalyzer.Alpha = 1.0f;
    auto* view = new ZeAnalyzerView(world.window.get(), &mb.CrossoverAnalyzer, mb.CrossoverAnalysis.get());
    world.window->SetOverlayControl(view);
    world.window->LayoutWindow();
    view->AddGraph(ZeAudioPluginMBEditor::Of(mb).BandGraph.get(), false);
    view->AddAnalyzerGraphs();
    ZeAudioPluginMBEditor::Of(mb).InitBandGraph();
    // Noise with two tones, played long enough for the analysis to settle.
    std::vector<float> signal = Noise(48000, 3);
    for (size_t k = 0; k < signal.size(); ++k)
        signal[k] =
            static_cast<float>(0.3 * signal[k] + 0.4 * std::sin(0.026 * double(k)) + 0.2 * std::sin(0.39 * double(k)));
    RunSignal(host, signal, kBlock);
    ZeBitmap bitmap(view->size.width, view->size.height);
    for (auto _ : state)
    {
        view->Refresh();
        bitmap.Fill(ZeColor::FromRGBA(40, 42, 46, 255));
        ZeStyledControlDrawer drawer(view, view->GetPaintState());
        drawer.SetTarget(&bitmap);
        drawer.SetClipRect(ZeRect::FromSize(bitmap.GetWidth(), bitmap.GetHeight()));
        view->Paint(drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    view->RemoveAllGraphs(true, false);
}
BENCHMARK(BM_MultibandBandGraphFrame)->Unit(benchmark::kMillisecond);
} // namespace
