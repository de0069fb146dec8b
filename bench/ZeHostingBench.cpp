// The modular plug-in's plan against plain calls: 16 gain modules on 4 lanes (4 rows each), 256-sample
// stereo blocks through the modular plug-in, against the 16 gain plug-ins' ProcessBlock called in
// sequence on plain buffers. The plan should cost at most 1.3 times the plain calls. And the
// modular designer's grid repainted whole: 8 lanes of 16 rows, every cell a gain module wired into
// the next row, with its connection lines, output row and labels, through the built-in style's
// drawer, against the 25 ms frame budget.
#include "bench/ZeStyledBenchSupport.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeStyledControlDrawer.h"
#include "hosting/ZeAudioPluginModular.h"
#include "hosting/editors/ZeModularGrid.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kBlock = 256;
constexpr int32_t kLanes = 4;
constexpr int32_t kRows = 4;

ZeProcessorType GainType()
{
    ZeProcessorType type;
    type.displayName = ZeString("GainTest");
    type.typeName = ZeString("GainTest");
    type.baseName = ZeString("GainTest");
    type.inputCount = 2;
    type.outputCount = 1;
    type.factory = [](const ZePluginCreationContext&) -> ZeAudioPlugin* { return new ZeGainTestPlugin(); };
    return type;
}

class BenchModular : public ZeAudioPluginModular
{
public:
    BenchModular() { AddProcessorType(&s_type); }
    static const ZeProcessorType s_type;
};
const ZeProcessorType BenchModular::s_type = GainType();

void FillInput(std::vector<std::vector<float>>& channels)
{
    for (auto& channel : channels)
        for (int32_t k = 0; k < kBlock; ++k)
            channel[static_cast<size_t>(k)] = 0.25f * static_cast<float>((k % 17) - 8) / 8.0f;
}

void BM_ModularSixteenGains(benchmark::State& state)
{
    auto* modular = new BenchModular();
    ZeTestHost host(modular);
    for (int32_t lane = 0; lane < kLanes; ++lane)
        for (int32_t row = 0; row < kRows; ++row)
            modular->PlaceModule(lane, row, BenchModular::s_type, false);
    modular->RebuildLocked();
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock));
    std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
    FillInput(in);
    float* inputs[4] = {in[0].data(), in[1].data(), nullptr, nullptr};
    float* outputs[2] = {out[0].data(), out[1].data()};
    for (auto _ : state)
    {
        host.adapter.ProcessAudio(inputs, outputs, kBlock, nullptr, 0);
        benchmark::DoNotOptimize(out[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ModularSixteenGains);

void BM_SixteenGainsInSequence(benchmark::State& state)
{
    std::vector<std::unique_ptr<ZeTestHost>> hosts;
    for (int32_t i = 0; i < kLanes * kRows; ++i)
        hosts.push_back(std::make_unique<ZeTestHost>(new ZeGainTestPlugin()));
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock));
    std::vector<std::vector<float>> a(2, std::vector<float>(kBlock));
    std::vector<std::vector<float>> b(2, std::vector<float>(kBlock));
    FillInput(in);
    // The module type has two inputs and the plan wires a module's second input to its first one's
    // lane, so every module mixes its own input in as its side chain: the plain calls do the same,
    // each plug-in's side-chain bus being its main input.
    float* inputs[4] = {in[0].data(), in[1].data(), in[0].data(), in[1].data()};
    float* first[4] = {a[0].data(), a[1].data(), a[0].data(), a[1].data()};
    float* second[4] = {b[0].data(), b[1].data(), b[0].data(), b[1].data()};
    for (auto _ : state)
    {
        // Four chains of four, as the lanes are: each chain starts from the input.
        for (int32_t lane = 0; lane < kLanes; ++lane)
        {
            float** from = inputs;
            float** to = first;
            for (int32_t row = 0; row < kRows; ++row)
            {
                ZeAudioPlugin& plugin = hosts[static_cast<size_t>(lane * kRows + row)]->plugin();
                plugin.ProcessBlock(from, to, kBlock, plugin.GetTimeInfo());
                from = to;
                to = to == first ? second : first;
            }
        }
        benchmark::DoNotOptimize(a[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_SixteenGainsInSequence);

void ZeModularGridRepaint8x16(benchmark::State& state)
{
    zebench::StyledWorld world;
    auto* plugin = new BenchModular();
    ZeTestHost host(plugin);
    BenchModular& modular = *plugin;
    // The grid takes its new width at the next set-up.
    modular.LaneCount = 8;
    modular.Setup();
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t lane = 0; lane < 8; ++lane)
            modular.PlaceModule(lane, row, BenchModular::s_type, false);
    modular.RebuildLocked();
    auto* grid = new ZeModularGrid(world.window.get(), modular);
    const ZeSize size{800, 600};
    grid->size = size;
    grid->clientRect = ZeRect::FromSize(size.width, size.height);
    grid->clipRect = grid->clientRect;
    grid->ComputeSpans();
    ZeBitmap bitmap(size.width, size.height);
    for (auto _ : state)
    {
        bitmap.Fill(ZeColor::FromRGBA(40, 42, 46, 255));
        ZeStyledControlDrawer drawer(grid, grid->GetPaintState());
        drawer.SetTarget(&bitmap);
        drawer.SetClipRect(ZeRect::FromSize(size.width, size.height));
        grid->Paint(drawer);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    state.counters["connections"] = static_cast<double>(modular.GetConnections().size());
    state.counters["budget_ms"] = 25;
    delete grid;
}
BENCHMARK(ZeModularGridRepaint8x16)->Unit(benchmark::kMillisecond);
} // namespace
