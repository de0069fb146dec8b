// The audio thread never allocates: ADSR voices (started, retriggered and released, with the
// template's envelope or their own values, with and without the tremolo), wavetable reads through
// the phase warps and the band-limited copies of a generator run their blocks under the allocation
// counter once set up.
#include "core/threads/ZeLock.h"
#include "kernels/ZeOscillatorKernels.h"
#include "synthesis/ZeADSR.h"
#include "synthesis/ZeShapeBlock.h"
#include "synthesis/ZeSignalGenerator.h"
#include "tests/support/ZeAllocationCount.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The blocks of these tests count what they allocate.
ZE_TEST_COUNTING_OPERATOR_NEW()

namespace
{
constexpr int32_t kVoiceBlockLengths[] = {512, 64, 17, 1024, 256, 1000, 128, 512};
constexpr int32_t kVoiceLongestBlock = 1024;

using VoiceBlock = std::function<void(float* out, int32_t n)>;
struct VoiceCase
{
    const char* name;
    std::function<VoiceBlock()> setUp;
};

std::shared_ptr<ZeADSR> PreparedADSR(double tremolo)
{
    auto adsr = std::make_shared<ZeADSR>();
    adsr->sampleRate = 48000.0;
    adsr->settings.Tremolo = tremolo;
    adsr->effective = adsr->settings;
    adsr->Update();
    return adsr;
}

/// A voice started at every block and released in its middle, rendered block-wise; with own
/// values the voice builds its own envelope from them.
VoiceBlock ADSRVoice(double tremolo, bool ownValues)
{
    auto adsr = PreparedADSR(tremolo);
    auto voice = std::make_shared<ZeADSRVoice>();
    auto values = std::make_shared<ZeADSRSettings>(adsr->effective);
    values->Attack = 0.002;
    values->Release = 0.004;
    return [adsr, voice, values, ownValues](float* out, int32_t n)
    {
        adsr->StartVoice(*voice, 0.0, nullptr, ownValues ? values.get() : nullptr);
        adsr->ProcessBlock(*voice, out, n / 2, 1.0);
        adsr->ReleaseVoice(*voice, 0.0, true, nullptr);
        adsr->ProcessBlock(*voice, out + n / 2, n - n / 2, 1.0);
        adsr->ProcessBlockPerSample(*voice, out, n, 1.0);
    };
}

/// A generator's table with a shape of its own.
std::shared_ptr<ZeSignalGenerator> Generator(int32_t shape)
{
    auto generator = std::make_shared<ZeSignalGenerator>();
    generator->edited.value = shape;
    generator->ApplySettings();
    generator->Update();
    return generator;
}

VoiceBlock ShapeBlock(int32_t warp, bool cubic)
{
    auto generator = Generator(13);
    auto owner = std::make_shared<WavetableOwner>();
    owner->table = generator->GetTable();
    auto phase = std::make_shared<double>(0.0);
    return [generator, owner, phase, warp, cubic](float* out, int32_t n)
    { *phase = RenderShapeBlock(owner.get(), warp, out, *phase, 0.0123, 0.2, 0.0004, n, cubic); };
}

const VoiceCase kVoiceCases[] = {
    {"ADSR voice from the template", [] { return ADSRVoice(0.0, false); }},
    {"ADSR voice with tremolo", [] { return ADSRVoice(0.5, false); }},
    {"ADSR voice with its own values", [] { return ADSRVoice(0.0, true); }},
    {"ADSR voice with its own values and tremolo", [] { return ADSRVoice(0.5, true); }},
    {"plain wavetable read", [] { return ShapeBlock(0, false); }},
    {"pulse-width warp, cubic", [] { return ShapeBlock(1, true); }},
    {"warp 11 with a ramped amount", [] { return ShapeBlock(11, false); }},
    {"the last warp", [] { return ShapeBlock(kShapeWarpCount - 1, true); }},
    {"generator table and band-limited copies read per note",
     []() -> VoiceBlock
     {
         auto generator = Generator(13);
         generator->CreateBandLimitedTables();
         // Every copy built once at set-up; the notes then only pick them.
         for (int32_t i = 0; i < generator->GetBandLimitedTableCount(); ++i)
             generator->GetBandLimitedTable(i);
         auto note = std::make_shared<int32_t>(0);
         return [generator, note](float* out, int32_t n)
         {
             const double frequency = 55.0 * (1 + *note % 40);
             ++*note;
             const int32_t index = generator->SelectBandLimitedTable(frequency, 48000.0, false);
             const ZeBandLimitedTable* table = generator->GetBandLimitedTable(index);
             const float* samples = table != nullptr ? table->GetTable() : generator->GetTable();
             double phase = 0.0;
             for (int32_t k = 0; k < n; ++k)
             {
                 out[k] =
                     samples[static_cast<int32_t>(phase * ZeSignalGenerator::kLength)] + generator->GetValue(phase);
                 phase += frequency / 48000.0;
                 phase -= static_cast<int32_t>(phase);
             }
         };
     }},
};
} // namespace

TEST(ZeVoiceAllocationsTest, VoicesAndWavetablesRenderTheirBlocksWithoutAllocating)
{
    std::vector<float> out(kVoiceLongestBlock);
    for (const VoiceCase& c : kVoiceCases)
    {
        SCOPED_TRACE(c.name);
        const VoiceBlock block = c.setUp();
        const ZeBlockPassCounts counts = ZeCountBlockPasses(
            [&]
            {
                for (int32_t n : kVoiceBlockLengths)
                    block(out.data(), n);
            });
        EXPECT_EQ(counts.first, 0);
        EXPECT_EQ(counts.later, 0);
    }
}

namespace
{
/// The values of the notes in turn: each note has another number of stages than the one before
/// (delay, hold, a sustain at full level, a silent sustain, all of them, smoothed corners) and other
/// attack and release times.
void NoteValues(ZeADSRSettings& values, int32_t note)
{
    values = ZeADSRSettings();
    values.Attack = 0.001 * (1 + note % 3);
    values.Release = 0.002 * (1 + note % 4);
    switch (note % 8)
    {
    case 1: values.Delay = 0.001; break;
    case 2: values.Hold = 0.001; break;
    case 3: values.Sustain = values.HoldLevel = 1.0; break;
    case 4: values.Sustain = 0.0, values.Delay = 0.0005; break;
    case 5: values.Hold = 0.0005, values.Delay = 0.0005; break;
    case 6: values.Sustain = 0.0, values.Hold = 0.0005, values.Delay = 0.0005, values.HoldLevel = 0.7; break;
    case 7: values.Smoothing = 0.6, values.Hold = 0.0005, values.Delay = 0.0005, values.HoldLevel = 0.7; break;
    default: break;
    }
}

struct NoteStartCase
{
    const char* name;
    /// The owner's set-up before the notes.
    void (*setUp)(ZeADSR& adsr);
};

const NoteStartCase kNoteStartCases[] = {
    {"stage envelopes", [](ZeADSR&) {}},
    {"custom shape", [](ZeADSR& adsr) { adsr.customShape = true; }},
    {"custom shape with drawn points",
     [](ZeADSR& adsr)
     {
         adsr.customShape = true;
         adsr.customAttack.AddPoint(ZeEnvelopePoint(0.25, 0.7, 0.3));
         adsr.customAttack.SortPoints();
         adsr.customAttack.Changed();
         adsr.customRelease.AddPoint(ZeEnvelopePoint(0.4, 0.3, 0));
         adsr.customRelease.SortPoints();
         adsr.customRelease.Changed();
     }},
};
} // namespace

// Voices of their own values build their envelopes at each note start: the first note of each voice
// and notes whose stage count differs from the note before take points the ADSR keeps.
TEST(ZeVoiceAllocationsTest, ADSRNoteStartsOfEveryShapeAllocateNothing)
{
    std::vector<float> out(256);
    for (const NoteStartCase& c : kNoteStartCases)
    {
        SCOPED_TRACE(c.name);
        ZeADSR adsr;
        adsr.sampleRate = 48000.0;
        c.setUp(adsr);
        adsr.effective = adsr.settings;
        adsr.Update();
        ZeADSRVoice voices[4];
        for (ZeADSRVoice& voice : voices)
            adsr.PrepareVoice(voice);
        ZeADSRSettings values;
        const ZeAllocationCount count;
        const ZeAudioThreadScope audioThread;
        for (int32_t note = 0; note < 32; ++note)
        {
            ZeADSRVoice& voice = voices[note % 4];
            NoteValues(values, note);
            adsr.StartVoice(voice, 0.0, nullptr, &values);
            adsr.ProcessBlock(voice, out.data(), 128, 1.0);
            adsr.ReleaseVoice(voice, 0.0, true, nullptr);
            adsr.ProcessBlock(voice, out.data() + 128, 128, 1.0);
        }
        EXPECT_EQ(count.Count(), 0);
    }
}
