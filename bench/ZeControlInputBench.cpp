// Benchmark of input routing: pointer moves over a window of 20 controls, posted as native
// messages and routed through the window procedure into the control tree (hover changes on the
// way), on the headless window system.
#include "gui/ZeControl.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kMoves = 1000;

void BM_RoutePointerMoves20Controls(benchmark::State& state)
{
    guitest::HeadlessScope scope;
    ZeControl window{&scope.root, ZeString::Borrow("Bench")};
    window.flags.autoSaveState = false;
    scope.system.CreateNativeWindow(&window);
    auto* layout = new guitest::StackLayout(&window);
    for (int i = 0; i < 20; ++i)
    {
        auto* c = new ZeControl(&window, ZeString::Borrow("c"));
        c->minimalClientSize = {200, 10};
        layout->AddControl(c);
    }
    window.ShowWindow();
    while (scope.system.ProcessMessages() > 0)
    {
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kMoves; ++i)
            scope.system.PostMouse(&window, WM_MOUSEMOVE, ZePoint{100, (i * 7) % 200});
        while (scope.system.ProcessMessages() > 0)
        {
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_RoutePointerMoves20Controls);
} // namespace
