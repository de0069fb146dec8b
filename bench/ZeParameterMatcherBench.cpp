// The parameter matcher's throughput: evaluations per second of 2 s of 48 kHz stereo through the
// gain plug-in, on 1, 2 and 4 worker threads (one plug-in instance each). The counter "evals/s" is
// the sum over the instances; the goal is at least 1.7 times the one-worker rate on two workers.
#include "audio/buffer/ZeSampleBuffer.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/threads/ZeThread.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"
#include "tools/matcher/ZeParameterMatcher.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>

namespace
{
// Each iteration lets the matcher run for a fixed time and counts what it achieved, so the result
// is the evals/s counter; the time per iteration stays near 1.5 s whatever the thread count.
void BM_ParameterMatcherEvaluations(benchmark::State& state)
{
    const int32_t threads = static_cast<int32_t>(state.range(0));
    ZeTestTempFolder folder;
    ZeParameterMatcher::SetOutputFolder(ZeString::FromUTF8(folder.Path() + "/ml"));
    ZePluginFactoryRegistry registry;
    RegisterTestPlugins(registry);
    std::unique_ptr<ZeAudioPlugin> made = registry.CreatePluginForHost(ZeString("GainMPTest"), nullptr);
    // The cast is unchecked: the name passed to the registry must stay one that yields a
    // ZeGainTestPlugin.
    auto& plugin = static_cast<ZeGainTestPlugin&>(*made);
    plugin.SetName(ZeString("GainMPTest"));
    plugin.SetSampleRate(48000.0);
    plugin.SetHostChannelCount(2);
    plugin.InitializePlugin();
    plugin.Setup();
    ZeMultiParameter& level = *ZePluginModulation(plugin).GetMultiParameter(0);
    level.Name = ZeString("Level");
    level.AddLink(plugin.FindParameterObject(&plugin.gain));

    ZeSampleBuffer dry;
    // 96000 frames at 48 kHz are the 2 s of audio.
    dry.SetFormat(2, 48000.0, 96000, true);
    // A fixed start value gives the same noise in every run. It is not reset between the channels,
    // so the second continues the sequence.
    uint64_t random = 1;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < dry.GetLength(); ++i)
        {
            random = ZeRandom::Step(random);
            // The last two steps centre and halve the quotient: 0 becomes -0.25 and 0.75 becomes
            // 0.125.
            dry.GetChannel(c)[i] = static_cast<float>(((random >> 16) / 4294967296.0 - 0.5) * 0.5);
        }
    dry.SetFloat(true);
    dry.SetBits(32);
    const ZeString dryPath = ZeString::FromUTF8(folder.Path() + "/dry.wav");
    const ZeString idealPath = ZeString::FromUTF8(folder.Path() + "/ideal.wav");
    dry.SaveWAVE(dryPath, ZeString());
    // The dry file must be saved before this, since the same buffer is halved in place. The ideal
    // file is then the dry one at half level, a sample of 0.2 becoming 0.1.
    dry.Gain(0.5f, 0, dry.GetLength());
    dry.SaveWAVE(idealPath, ZeString());

    ZeParameterMatcher matcher(plugin);
    // The registry is declared before the matcher and so outlives it.
    matcher.SetFactory(&registry);
    matcher.settings.pathDry = dryPath;
    matcher.settings.pathIdeal = idealPath;
    matcher.settings.threads = threads;
    matcher.settings.ignoreBeginning = 0.0;
    matcher.settings.seed = 5;
    double evaluations = 0.0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        matcher.Start();
        // The clock starts after Start() returns and is read before Stop(), so neither call counts
        // in the rate.
        const auto start = std::chrono::steady_clock::now();
        ZeThread::Sleep(1500);
        matcher.GatherResults();
        for (int32_t i = 0; i < matcher.GetResultCount(); ++i)
        {
            ZeMachineLearningResult& record = matcher.GetResult(i);
            // The matcher is not stopped yet, so each record is read under its own lock, released
            // before the next record is taken.
            ZeLockGuard guard(record.lock, true, 1);
            evaluations += record.iterations;
        }
        // The elapsed time is measured, not assumed to be 1.5 s, because a sleep can overrun and
        // gathering takes time too.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        matcher.Stop();
    }
    state.counters["evals/s"] = evaluations / seconds;
    // The folder is set on the class, not on this matcher, so the setting would otherwise outlast
    // the temporary folder.
    ZeParameterMatcher::SetOutputFolder(ZeString());
}
// Real time is used because the benchmark's own thread mostly sleeps while the workers compute;
// two iterations bound a run that sleeps 1.5 s in each.
BENCHMARK(BM_ParameterMatcherEvaluations)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace
