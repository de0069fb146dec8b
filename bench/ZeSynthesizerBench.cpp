// The instrument's 256-voice render per block against real time: 256 voices of one wavetable
// oscillator, the global ADSR and two modulated parameters, 128- and 512-sample blocks at 48 kHz,
// on the audio thread alone and on a worker pool of 2 and 4 workers. Reported as the render time
// per block over the block's duration (median of interleaved rounds), and the pool's speed-up over
// the audio thread alone.
#include "bench/ZePluginBenchSupport.h"
#include "core/threads/ZeThreadPool.h"
#include "hosting/instruments/ZeSynthesizer.h"
#include "kernels/ZeOscillatorKernels.h"
#include "plugin/core/ZeVoiceState.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
/// The phase of one voice's oscillator.
class BenchOscillatorState : public ZeVoiceState
{
public:
    BenchOscillatorState() noexcept
        : ZeVoiceState(nullptr)
    {
    }
    double phase = 0.0;
};

class BenchSynthesizer;

/// One wavetable oscillator per voice (a band-limited saw of 8192 entries, read linearly), its level
/// and its detune modulated per voice.
class BenchOscillatorGenerator : public ZeSynthesizerGenerator
{
public:
    explicit BenchOscillatorGenerator(BenchSynthesizer& owner);
    std::unique_ptr<ZeVoiceState> CreateGeneratorVoice() override { return std::make_unique<BenchOscillatorState>(); }
    bool OnVoiceStart(ZeSynthesizerVoice&, ZeVoiceState* state) override
    {
        static_cast<BenchOscillatorState*>(state)->phase = 0.0;
        return true;
    }
    int32_t RenderVoice(ZeSynthesizerVoice& voice, ZeVoiceState* state, float* const* buffers, int32_t buses,
                        int32_t channels, int32_t n, bool inTask) noexcept override;
    /// The level's block is asked for once per voice: the instrument may gather it.
    int32_t GetVoiceModulatedParameters(ZeParameter** parameters, int32_t capacity) override;

private:
    BenchSynthesizer& m_owner;
    std::vector<float> m_table;
    WavetableOwner m_wavetable{};
};

class BenchSynthesizer : public ZeSynthesizer
{
public:
    /// fourSlots: the level is modulated by velocity, key, note random and the global envelope.
    explicit BenchSynthesizer(bool fourSlots = false)
        : generator(*this)
    {
        SetupGlobals();
        level.SetupRange(this, ZeString("Level"), ZeString("Level"), ZeString(), 0.0, 1.0, 0.5);
        detune.SetupRange(this, ZeString("Detune"), ZeString("Detune"), ZeString(), -100.0, 100.0, 0.0);
        level.SetModulatable(&GetModulators(), true);
        detune.SetModulatable(&GetModulators(), true);
        level.GetModulation()->AddSlot(GetModulators().FindByName(ZeString("Velocity")), 0.5, 1.0);
        if (fourSlots)
        {
            level.GetModulation()->AddSlot(GetModulators().FindByName(ZeString("Key")), 0.25, 1.0);
            level.GetModulation()->AddSlot(GetModulators().FindByName(ZeString("Note random 2")), 0.125, 1.0);
            level.GetModulation()->AddSlot(GetModulators().FindByName(ZeString("Global Env")), 0.125, 1.0);
        }
        detune.GetModulation()->AddSlot(GetModulators().FindByName(ZeString("Note random 1")), 0.3, 1.0);
        voicingMode.SetIndex(kPolyphonic);
        maxVoices.SetIndex(12);
        SetGenerator(nullptr, &generator);
    }
    ZeDoubleParameter level{ZeDoubleLaw::Plain};
    ZeDoubleParameter detune{ZeDoubleLaw::Plain};
    BenchOscillatorGenerator generator;
};

BenchOscillatorGenerator::BenchOscillatorGenerator(BenchSynthesizer& owner)
    : m_owner(owner)
    , m_table(8192 + 3)
{
    // Entry -1 at index 0, entries 0..8191 from index 1, then the two guards.
    for (int32_t i = 0; i < 8192; ++i)
    {
        double v = 0.0;
        for (int32_t h = 1; h <= 32; ++h)
            v += std::sin(6.283185307179586 * h * i / 8192.0) / h;
        m_table[static_cast<size_t>(i + 1)] = static_cast<float>(0.5 * v);
    }
    m_table[0] = m_table[8192];
    m_table[8193] = m_table[1];
    m_table[8194] = m_table[2];
    m_wavetable.table = m_table.data() + 1;
}

int32_t BenchOscillatorGenerator::GetVoiceModulatedParameters(ZeParameter** parameters, int32_t capacity)
{
    if (capacity < 1)
        return 0;
    parameters[0] = &m_owner.level;
    return 1;
}

int32_t BenchOscillatorGenerator::RenderVoice(ZeSynthesizerVoice& voice, ZeVoiceState* state, float* const* buffers,
                                              int32_t buses, int32_t channels, int32_t n, bool) noexcept
{
    auto& s = *static_cast<BenchOscillatorState*>(state);
    float level[ZeSynthesizerVoice::kMaxBlock];
    m_owner.level.RenderModulatedBuffer(&voice.context, n, level);
    const double cents = m_owner.detune.GetModulatedValue(&voice.context, n);
    const double f = voice.frequency * voice.pitchFactor * std::exp(cents * 0.0005776226504666211);
    const double increment = f / 48000.0 * 4294967296.0;
    float* out = buffers[0];
    s.phase = renderWavetableLinear(&m_wavetable, out, s.phase, increment, n);
    for (int32_t i = 0; i < n; ++i)
        out[i] *= level[i];
    for (int32_t k = 1; k < buses * channels; ++k)
        std::copy(out, out + n, buffers[k]);
    return 0;
}

/// One configuration: a synthesizer with 256 sounding voices, rendered block after block.
struct BenchRig
{
    BenchRig(int32_t block, ZeThreadPool* pool, bool fourSlots = false, bool gathered = true)
        : n(block)
        , synth(new BenchSynthesizer(fourSlots))
    {
        zebench::AttachForBench(host, synth);
        host.ApplyChannelConfiguration(false);
        synth->SetVoiceModulationGathered(gathered);
        synth->m_multiThreaded = pool != nullptr;
        if (pool != nullptr)
            synth->SetWorkerPool(pool);
        synth->Setup();
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t note = 0; note < 128; ++note)
                synth->NoteOn(ZeMIDINoteEvent{0, 0.0, static_cast<uint8_t>(c), static_cast<uint8_t>(note),
                                              ZeMIDINoteEvent::kNoteOn, 0.4 + note / 256.0, 0, 0, false},
                              0.0);
        synth->WakeUp(true);
        for (auto& channel : outputs)
            channel.assign(static_cast<size_t>(n), 0.0f);
        pointers[0] = outputs[0].data();
        pointers[1] = outputs[1].data();
        for (int32_t i = 0; i < 8; ++i)
            Block();
    }
    void Block() { host.ProcessAudio(nullptr, pointers, n, nullptr, 0); }
    /// Seconds per block over a round of blocks.
    double Round(int32_t blocks)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < blocks; ++i)
            Block();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / blocks;
    }

    int32_t n;
    zebench::NullHost host;
    BenchSynthesizer* synth;
    std::vector<float> outputs[2];
    float* pointers[2] = {};
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void SynthesizerVoices(benchmark::State& state)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    ZeThreadPool pool2;
    pool2.SetWorkerCount(false, 2);
    ZeThreadPool pool4;
    pool4.SetWorkerCount(false, 4);
    BenchRig single(block, nullptr);
    BenchRig two(block, &pool2);
    BenchRig four(block, &pool4);
    if (single.synth->GetActiveCount() != 256 || two.synth->GetActiveCount() != 256)
        state.SkipWithError("not every voice sounds");
    const int32_t blocks = std::max(8, 8192 / block);
    std::vector<double> times[3];
    for (auto _ : state)
    {
        // Interleaved rounds, so that a slow moment of the machine touches every configuration.
        for (int32_t round = 0; round < 9; ++round)
        {
            times[0].push_back(single.Round(blocks));
            times[1].push_back(two.Round(blocks));
            times[2].push_back(four.Round(blocks));
        }
    }
    const double duration = block / 48000.0;
    const double t1 = Median(times[0]);
    const double t2 = Median(times[1]);
    const double t4 = Median(times[2]);
    auto spread = [duration](std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return (v.back() - v.front()) / duration;
    };
    state.counters["single_fraction"] = t1 / duration;
    state.counters["pool2_fraction"] = t2 / duration;
    state.counters["pool4_fraction"] = t4 / duration;
    state.counters["pool2_speedup"] = t1 / t2;
    state.counters["pool4_speedup"] = t1 / t4;
    state.counters["single_spread"] = spread(times[0]);
    state.counters["pool2_spread"] = spread(times[1]);
    state.counters["pool2_fallbacks"] = two.synth->GetPoolFallbacks();
}

// The instrument's block of 256 voices with the level modulated through four slots, 256 samples at
// 48 kHz on the audio thread alone: the modulation gathered for the voices at once (gathered:1) and
// asked for by each voice as it renders (gathered:0, the path before the gathering).
void SynthesizerFourSlotVoices(benchmark::State& state)
{
    BenchRig rig(256, nullptr, true, state.range(0) != 0);
    if (rig.synth->GetActiveCount() != 256)
        state.SkipWithError("not every voice sounds");
    for (auto _ : state)
    {
        rig.Block();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
    state.counters["gathered_per_block"] =
        static_cast<double>(rig.synth->GetGatheredModulationCount()) / static_cast<double>(state.iterations() + 8);
}
} // namespace

BENCHMARK(SynthesizerFourSlotVoices)->ArgName("gathered")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SynthesizerVoices)->Arg(128)->Arg(512)->Iterations(1)->Unit(benchmark::kMillisecond);
