// The MIDI parts per 64-sample block at 48 kHz: 128 MIDI controllers fed four control changes and a
// pitch bend per block, against a plain table look-up per event (source and channel compared, the
// value scaled into the range and written through the same normalised-value path); and the
// arpeggiator with 16 held notes playing every note on every sixteenth, against queueing the same
// notes from a precomputed table. Budget: 1 % of one core is 13.3 us per block.
#include "bench/ZePluginBenchSupport.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/midi/ZeArp.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kControllers = 128;
constexpr int32_t kBlock = 64;

class TargetPlugin : public ZeAudioPlugin
{
public:
    TargetPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        SetSetupMIDIControllerCount(kControllers);
        SetHasArpeggiator(true);
        for (ZeDoubleParameter& p : targets)
            p.SetupRange(this, ZeString::FromInteger(&p - targets), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    }
    ~TargetPlugin() override { ClearParameters(); }

    ZeDoubleParameter targets[kControllers];
};

struct Rig
{
    Rig()
    {
        plugin = new TargetPlugin();
        zebench::AttachForBench(host, plugin);
        plugin->Setup();
        ZeMIDIControllerSet& set = *plugin->GetMIDIControllerSet();
        for (int32_t i = 0; i < kControllers; ++i)
        {
            ZeMIDIController& c = set.GetController(i);
            c.Assign(i % 2 == 0 ? 1 : 129, ZeString::FromInteger(i), 0.1, 0.9);
            indexes.push_back(c.targetIndex);
        }
        // The plug-in's periodic update hands the settings to the MIDI handling.
        set.RefreshMappings();
    }

    zebench::NullHost host;
    TargetPlugin* plugin = nullptr;
    std::vector<int32_t> indexes;
};

const uint8_t kMessages[5][3] = {{0xB0, 1, 10}, {0xB0, 1, 80}, {0xE0, 0, 0x50}, {0xB0, 1, 120}, {0xB0, 1, 30}};

void BM_MIDIControllers(benchmark::State& state)
{
    Rig rig;
    ZeMIDIControllerSet& set = *rig.plugin->GetMIDIControllerSet();
    for (auto _ : state)
    {
        // Timed by hand: pausing the benchmark's own timer reads the thread's processor time, a
        // system call whose cost would land in the block.
        const auto start = std::chrono::steady_clock::now();
        for (const uint8_t(&m)[3] : kMessages)
        {
            const uint8_t message[4] = {m[0], m[1], m[2], 0};
            set.ProcessMIDIMessage(message);
        }
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The GUI thread's share (the reports handed to the host and the undo history) is not the
        // audio thread's: it is measured on its own below.
        set.ProcessIdle();
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_MIDIControllers)->UseManualTime();

void BM_MIDIControllerReports(benchmark::State& state)
{
    Rig rig;
    ZeMIDIControllerSet& set = *rig.plugin->GetMIDIControllerSet();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (const uint8_t(&m)[3] : kMessages)
        {
            const uint8_t message[4] = {m[0], m[1], m[2], 0};
            set.ProcessMIDIMessage(message);
        }
        state.ResumeTiming();
        set.ProcessIdle();
    }
}
BENCHMARK(BM_MIDIControllerReports);

void BM_ControllerTableLookUp(benchmark::State& state)
{
    Rig rig;
    struct Entry
    {
        int32_t source;
        int32_t channel;
        int32_t index;
        double minimum;
        double maximum;
    };
    std::vector<Entry> table;
    for (int32_t i = 0; i < kControllers; ++i)
        table.push_back(Entry{i % 2 == 0 ? 1 : 129, 0, rig.indexes[static_cast<size_t>(i)], 0.1, 0.9});
    for (auto _ : state)
    {
        for (const uint8_t(&m)[3] : kMessages)
        {
            const bool bend = (m[0] & 0xF0) == 0xE0;
            const int32_t source = bend ? 129 : m[1];
            const double x = bend ? (m[2] * 128.0 + m[1]) / 16383.0 : m[2] / 127.0;
            for (const Entry& e : table)
                if (e.source == source && (e.channel == 0 || e.channel == (m[0] & 0x0F) + 1))
                    rig.plugin->SetParameterValue(e.index, e.minimum + x * (e.maximum - e.minimum));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_ControllerTableLookUp);

void HoldSixteen(ZeArp& arp)
{
    arp.Enabled.SetOn(true);
    arp.Rate.SetIndex(4);
    ZeArpMatrixSet& set = arp.GetMatrixSet();
    for (int32_t s = 0; s < ZeArpMatrixSet::kSteps; ++s)
        set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowAll, s)] = 1;
    for (int32_t k = 0; k < 16; ++k)
        arp.ProcessNote(40 + 2 * k, true, 0.8);
}

void BM_Arpeggiator(benchmark::State& state)
{
    Rig rig;
    ZeArp& arp = *rig.plugin->GetArp();
    HoldSixteen(arp);
    std::vector<ZeMIDIQueueEntry>& queue = rig.plugin->GetBlockMIDIQueue();
    for (auto _ : state)
    {
        arp.ProcessBlock(nullptr, kBlock);
        queue.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Arpeggiator);

void BM_ArpNoteTable(benchmark::State& state)
{
    Rig rig;
    std::vector<ZeMIDIQueueEntry>& queue = rig.plugin->GetBlockMIDIQueue();
    // The same notes as the arpeggiator's: 17 notes (the up row and all 16) on and off every 6000
    // samples, queued from a table at their block.
    std::vector<ZeMIDIQueueEntry> table;
    for (int32_t k = 0; k < 17; ++k)
        table.push_back(ZeMIDIQueueEntry{0, {0x90, static_cast<uint8_t>(40 + 2 * (k % 16)), 102, 1}});
    int64_t sample = 0;
    for (auto _ : state)
    {
        if (sample % 6000 < kBlock)
            for (int32_t pass = 0; pass < 2; ++pass)
                for (const ZeMIDIQueueEntry& e : table)
                    if (queue.size() < queue.capacity())
                        queue.push_back(e);
        sample += kBlock;
        queue.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ArpNoteTable);
} // namespace
