// Benchmarks of the GUI thread's message flow: messages per second posted and dispatched through
// our queue and, beside it, through SDL's own event queue (SDL_PushEvent / SDL_PollEvent, what a
// program on SDL alone would use); and the cost of one frame tick with 20 windows open, each with
// one deferred invalidation, painted through the headless window system.
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
constexpr int kBatch = 1000;

void BM_ZeMessageQueuePostDispatch(benchmark::State& state)
{
    ZeMessageQueue queue;
    int64_t sum = 0;
    queue.dispatcher = [&sum](const ZeMessage& m) -> int64_t
    {
        sum += m.lParam;
        return 0;
    };
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            queue.Post(1, WM_MOUSEMOVE, 0, i);
        ZeMessage m;
        while (queue.Peek(m))
            queue.Dispatch(m);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ZeMessageQueuePostDispatch);

void BM_SdlEventQueuePushPoll(benchmark::State& state)
{
    // The event queue alone: no video subsystem is needed for user events.
    if (SDL_Init(SDL_INIT_EVENTS) != 0)
    {
        state.SkipWithError("SDL events could not start");
        return;
    }
    const uint32_t type = SDL_RegisterEvents(1);
    int64_t sum = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            SDL_Event e{};
            e.type = type;
            e.user.code = i;
            SDL_PushEvent(&e);
        }
        SDL_Event e;
        while (SDL_PollEvent(&e))
            sum += e.user.code;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kBatch);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
BENCHMARK(BM_SdlEventQueuePushPoll);

void BM_FrameTick20Windows(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() / "ze-bench-frame-tick";
    std::filesystem::create_directories(folder);
    ZeWindows windows(ZeString::FromUTF8((folder / "GPU.xml").string()));
    auto owned = std::make_unique<ZeHeadlessWindowSystem>();
    ZeHeadlessWindowSystem* system = owned.get();
    windows.InitializeWindowSystem(std::move(owned));
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    std::vector<std::unique_ptr<guitest::ColorBox>> list;
    for (int i = 0; i < 20; ++i)
    {
        list.push_back(std::make_unique<guitest::ColorBox>(&root, "W", ZeColor::FromRGBA(20, 40, 60, 255)));
        system->CreateNativeWindow(list.back().get());
        list.back()->minimalClientSize = {200, 150};
        list.back()->LayoutWindow();
    }
    while (system->ProcessMessages() > 0)
    {
    }
    for (auto _ : state)
    {
        for (auto& w : list)
            windows.AddDeferredInvalidate(w.get());
        windows.OnTimer();
        while (system->ProcessMessages() > 0)
        {
        }
    }
    for (auto& w : list)
        system->DestroyNativeWindow(w.get());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FrameTick20Windows)->Unit(benchmark::kMicrosecond);
} // namespace
