// The render test of members of the plug-in test family: two renderings of the half-second test
// signal and their comparison, against the signal's own duration. The counter "realtime" is the
// seconds of audio rendered per second; the goal is at least 20 for every member, so that CI's run
// of all of them stays well under a minute.
#include "tests/hosting/multiband/ZeMBTestPlugin.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"
#include "tools/render/ZePluginRenderTest.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
#ifdef ZE_PLUGIN_TOOLS
// The driver's run as CI makes it: a new "render-test" process per member of the test family, from
// its start to its exit, in a test folder whose references the first run made. The counter
// "realtime" is the same as above: the second of audio its two renderings make, per second.
const char* const kFamily[] = {"GainTest",  "GainMPTest",    "SineTest",         "SineMIDITest", "SineArpTest",
                               "CopyTest",  "DelayTest",     "DeviceFolderTest", "DeviceTest",   "FXChainTest",
                               "MultiTest", "SineSynthTest", "OrderTest",        "SelectorTest", "ModularTest",
                               "MBTest",    "ExampleGain"};

/// Runs "render-test" of the member in the folder; true when it said OK. ZE_BENCH_PLUGIN_TOOLS may
/// name another build's tools program, to compare with it.
bool RunDriver(const std::string& folder, const char* member)
{
    const char* other = std::getenv("ZE_BENCH_PLUGIN_TOOLS");
    const char* tools = other != nullptr && *other != 0 ? other : ZE_PLUGIN_TOOLS;
    const std::string reference = folder + "/" + member + ".wav";
    const pid_t pid = fork();
    if (pid == 0)
    {
        setenv("HOME", (folder + "/home").c_str(), 1);
        setenv("TMPDIR", folder.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            _exit(126);
        execl(tools, tools, "render-test", "--plugin", member, "--reference", reference.c_str(), "--folder",
              folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_RenderTestProcess(benchmark::State& state)
{
    const char* member = kFamily[state.range(0)];
    static const ZeTestTempFolder s_folder;
    const std::string folder = s_folder.Path();
    std::filesystem::create_directories(folder + "/home");
    // The first run makes the reference (and a member's installed data); later runs compare with it.
    if (!RunDriver(folder, member))
        state.SkipWithError("the first run failed");
    for (auto _ : state)
        if (!RunDriver(folder, member))
        {
            state.SkipWithError("a run failed");
            break;
        }
    state.counters["realtime"] =
        benchmark::Counter(1.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(member);
}
BENCHMARK(BM_RenderTestProcess)
    ->DenseRange(0, static_cast<int64_t>(std::size(kFamily)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.3);
#endif

BENCHMARK(BM_RenderTestGain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTestSine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTestDelay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTestMultiband)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
