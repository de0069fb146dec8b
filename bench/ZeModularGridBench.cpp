// The modular designer's grid repainted whole: 8 lanes of 16 rows, every cell holding a gain module
// wired into the next row, with its connection lines, output row and labels, through the built-in
// style's drawer. Budget: one 25 ms frame.
#include "bench/ZeStyledBenchSupport.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeStyledControlDrawer.h"
#include "hosting/ZeAudioPluginModular.h"
#include "hosting/editors/ZeModularGrid.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
ZeProcessorType GridGainType()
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

class GridBenchModular : public ZeAudioPluginModular
{
public:
    GridBenchModular()
    {
        static const ZeProcessorType type = GridGainType();
        AddProcessorType(&type);
    }
};

void ZeModularGridRepaint8x16(benchmark::State& state)
{
    zebench::StyledWorld world;
    auto* plugin = new GridBenchModular();
    ZeTestHost host(plugin);
    GridBenchModular& modular = *plugin;
    // The grid takes its new width at the next set-up.
    modular.LaneCount = 8;
    modular.Setup();
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t lane = 0; lane < 8; ++lane)
            modular.PlaceModule(lane, row, *modular.GetProcessorTypes()[0], false);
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
