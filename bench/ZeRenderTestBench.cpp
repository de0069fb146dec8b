// The render test of members of the plug-in test family: two renderings of the half-second test
// signal and their comparison, against the signal's own duration. The counter "realtime" is the
// seconds of audio rendered per second; the goal is at least 20 for every member, so that CI's run
// of all of them stays well under a minute.
#include "tests/hosting/multiband/ZeMBTestPlugin.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"
#include "tools/render/ZePluginRenderTest.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace
{
void RunRenderBench(benchmark::State& state, const std::function<ZeAudioPlugin*()>& make)
{
    ZeTestTempFolder folder;
    ZePluginRenderTest::SetTestFolder(ZeString::FromUTF8(folder.Path()));
    ZePluginRenderTest::EnsureTestSignal();
    std::unique_ptr<ZeAudioPlugin> plugin(make());
    plugin->SetName(ZeString("BenchTest"));
    plugin->InitializePlugin();
    const ZeString reference = ZeString::FromUTF8(folder.Path() + "/reference.wav");
    if (!ZePluginRenderTest::RunRenderTest(*plugin, reference).IsEmpty())
        state.SkipWithError("the first run failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(ZePluginRenderTest::RunRenderTest(*plugin, reference));
    // Two renderings of 0.5 s each per run.
    state.counters["realtime"] =
        benchmark::Counter(1.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ZePluginRenderTest::SetTestFolder(ZeString());
}

void BM_RenderTestGain(benchmark::State& state)
{
    RunRenderBench(state, [] { return new ZeGainTestPlugin(); });
}
void BM_RenderTestSine(benchmark::State& state)
{
    RunRenderBench(state, [] { return new ZeSineTestPlugin(); });
}
void BM_RenderTestDelay(benchmark::State& state)
{
    RunRenderBench(state, [] { return new ZeDelayTestPlugin(); });
}
void BM_RenderTestMultiband(benchmark::State& state)
{
    RunRenderBench(state, [] { return new ZeMBTestPlugin(3, true); });
}
BENCHMARK(BM_RenderTestGain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTestSine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTestDelay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTestMultiband)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
