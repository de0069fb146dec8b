// Layout benchmarks: measuring and placing the 500 controls of a window through its layouts (the
// layout part of a window's layout pass), against the 25 ms frame. No layout engine that a user
// would pick instead is packaged for this system, so the figure stands against the frame alone.
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
// A window of 500 controls: a top strip of 20, a left strip of 30, a 4-column grid of 400 label and
// value pairs, and a bottom line of 50.
struct LayoutWindow
{
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::unique_ptr<ZeControl> window = std::make_unique<ZeControl>(&root, ZeString("Main"));

    LayoutWindow()
    {
        auto add =
            [this](ZeLayout* layout, int32_t count, int32_t width, int32_t height, int32_t ratioX, int32_t ratioY)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                auto* c = new ZeControl(window.get(), ZeString("C"));
                c->minimalSize = {width + i % 7, height};
                c->size = c->minimalSize;
                c->layoutRatio = {ratioX * (i % 3), ratioY};
                layout->AddControl(c);
            }
        };
        add(ZeSideLayout::ZeSideLayout_Top(window.get()), 20, 40, 22, 100, 0);
        add(ZeSideLayout::ZeSideLayout_Left(window.get()), 30, 120, 18, 0, 100);
        add(new ZeLayoutGrid(window.get(), 4), 400, 60, 20, 100, 0);
        add(ZeLineLayout::ZeLineLayout_Horizontal(window.get()), 50, 12, 16, 100, 100);
    }

    int32_t Pass()
    {
        ZeLayoutMeasure measure;
        for (ZeLayout* layout : window->layouts)
            layout->MeasureMinimal(window.get(), measure);
        ZeRect rect{0, 0, 799 + measure.requiredWidth % 2, 599};
        for (ZeLayout* layout : window->layouts)
            rect = layout->Place(window.get(), rect);
        return measure.consumedHeight + rect.x1;
    }
};

void BM_LayoutMeasureAndPlace500(benchmark::State& state)
{
    LayoutWindow w;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.Pass());
}
BENCHMARK(BM_LayoutMeasureAndPlace500)->Unit(benchmark::kMicrosecond);
} // namespace
