// Tests of the modulator set (names, uses, per-voice state and dispatch) and of a parameter's
// modulation over it: slots, combine operations, Depth, drift, the stored form and the block road.
#include "plugin/parameters/modulation/ZeModulatorSet.h"

#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeBlendKernels.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "presets/ZePresetObject.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// A per-voice state of the test source: a counter stepped at every render.
struct CounterState : ZeModulationVoiceState
{
    // Counts the renders made with this one voice's state, whereas the source's own counter runs
    // over all voices.
    int32_t renders = 0;
};

/// A source of constant value with an optional per-voice state; it records the order of its voice
/// starts in a shared log and counts its renders.
class TestSource : public ZeModulationSource
{
public:
    TestSource(float v, bool withState, std::string* startLog = nullptr, char tag = '?')
        : value(v)
        , state(withState)
        , log(startLog)
        , name(tag)
    {
    }
    // With null memory it only reports the size; with memory it also constructs the state there,
    // so the caller keeps ownership of the block. A source without state returns 0 in both cases
    // and constructs nothing.
    int32_t InitVoiceState(void* memory) override
    {
        if (!state)
            return 0;
        if (memory != nullptr)
            new (memory) CounterState();
        return sizeof(CounterState);
    }
    // The log may be null, in which case only startedWithState is set. Sources that share one
    // string append their tags to it, so its text is the order of the starts.
    void VoiceStart(ZeVoiceModulationState*, ZeModulationVoiceState* s) override
    {
        if (log != nullptr)
            log->push_back(name);
        startedWithState = s != nullptr;
    }
    bool IsPerTarget() override { return perTarget; }
    bool IsConstantForBlock(ZeVoiceModulationState*, ZeModulationVoiceState*, int32_t) override { return constant; }
    void Render(ZeVoiceModulationState* voice, ZeModulationVoiceState* s, ZeParameter* target, float* out,
                int32_t n) noexcept override
    {
        if (state && s == nullptr)
            return; // a voice without state: the output stays as it is
        // Counted after the early return above, so a call that lacks its state is not taken for a
        // render.
        ++renders;
        if (s != nullptr)
            ++static_cast<CounterState*>(s)->renders;
        for (int32_t i = 0; i < n; ++i)
            out[i] = value;
        // The last sample of the block becomes the source's last value. An empty block has none,
        // and out[n - 1] would then lie before the buffer.
        if (n > 0)
            StoreLastValue(voice, target, out[n - 1]);
    }

    float value;
    bool state;
    std::string* log;
    char name;
    // This and the next flag are plain fields, so a test can change the kind of source after the
    // engine has been built, even in the middle of a block.
    bool perTarget = false;
    bool constant = false;
    bool startedWithState = false;
    int32_t renders = 0;
};

/// An engine with one modulatable parameter over a set of sources.
struct Engine
{
    // The order of the set-up counts: sources are added and indexed, the parameter gets its
    // modulation over the set, the engine is bound, and the voice state is allocated last, when
    // the set holds every source. Sources take their names by position, so the list may hold at
    // most five. They are not owned, so they must outlive the engine.
    explicit Engine(std::vector<TestSource*> list)
        : sources(std::move(list))
    {
        const char* names[] = {"Env 1", "Random", "Key", "Velocity", "Process"};
        for (size_t i = 0; i < sources.size(); ++i)
            set.Add(sources[i], ZeString::FromUTF8(names[i]), ZeString());
        set.RebuildNameIndex();
        plugin.gain.SetModulatable(&set, true);
        set.BindEngine(&plugin);
        modulation = plugin.gain.GetModulation();
        set.AllocateVoiceState(voice);
        // A fixed seed makes whatever the voice draws repeat from run to run.
        voice.SetSeed(12345);
    }
    ZeGainTestPlugin plugin;
    std::vector<TestSource*> sources;
    ZeModulatorSet set;
    // Fetched from the gain parameter once SetModulatable has run, and not freed here.
    ZeParameterModulation* modulation = nullptr;
    ZeVoiceModulationState voice;
};

// The single-value form of the modulation for the engine's own voice, the counterpart of
// ComputeModulationBuffer.
double Modulation(Engine& e)
{
    return e.modulation->ComputeModulation(&e.voice.context, 1);
}
} // namespace

TEST(ZeModulatorSetTest, FindByNameIgnoresCaseAndKnowsTheNotePrefix)
{
    TestSource a(0, false), b(0, false);
    ZeModulatorSet set;
    set.Add(&a, ZeString("Env 1"), ZeString());
    set.Add(&b, ZeString("Velocity"), ZeString());
    set.RebuildNameIndex();
    // "Note Velocity" finds the source that was added as "Velocity", at index 1. The prefix alone,
    // with or without its blank, finds nothing, and neither does an empty name.
    struct Case
    {
        const char* name;
        int32_t expected;
    } cases[] = {{"Env 1", 0}, {"ENV 1", 0}, {"velocity", 1}, {"note velocity", 1}, {"Note Velocity", 1}, {"Note ", -1},
                 {"Note", -1}, {"Lfo", -1},  {"", -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(set.FindByName(ZeString::FromUTF8(c.name)), c.expected);
    }
}

TEST(ZeModulatorSetTest, ActiveSourcesFollowUsesEnableAndAlwaysActive)
{
    TestSource a(0.5f, false), b(0.25f, false), c(1.0f, false);
    // The flag is added to those already set, and before the engine is bound, so the first count
    // of active sources includes it.
    c.SetFlags(static_cast<uint8_t>(c.GetFlags() | kModulationSourceAlwaysActive));
    Engine e({&a, &b, &c});
    EXPECT_EQ(e.set.GetActiveCount(), 1) << "only the always-active source";
    EXPECT_EQ(e.set.GetActive(0), &c);
    // Being always active is not a use: the source is in the active list with a use count of 0.
    EXPECT_EQ(c.GetUseCount(), 0);

    // Source 0 gets its first use and joins the always active one, which makes two; b is in no
    // slot and stays out. AddSlot brings the counts up to date, as no UpdateActiveModulators call
    // follows.
    e.modulation->AddSlot(0, 1.0, 0.5);
    EXPECT_EQ(a.GetUseCount(), 1);
    EXPECT_EQ(e.set.GetActiveCount(), 2);

    // A source without "Enable" counts as enabled; switching it off removes its uses.
    TestSource bare(0, false);
    EXPECT_TRUE(bare.IsEnabled());
    // The switch's name is put together from the group given here, the name the source has in the
    // set, and "Enable".
    a.Setup(nullptr, ZeString("Mods"));
    EXPECT_EQ(a.GetEnableSwitch()->GetNameText(), ZeString("Mods - Env 1 - Enable"));
    a.GetEnableSwitch()->SetOn(false);
    // The uses are counted again after the switch has moved. The slot itself stays in place, which
    // is why switching on again brings the second active source back without another AddSlot.
    e.set.UpdateActiveModulators();
    EXPECT_EQ(a.GetUseCount(), 0);
    EXPECT_EQ(e.set.GetActiveCount(), 1);
    a.GetEnableSwitch()->SetOn(true);
    e.set.UpdateActiveModulators();
    EXPECT_EQ(e.set.GetActiveCount(), 2);

    std::vector<ZeString> lines;
    e.modulation->ListMappings(lines, ZeString("Gain"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], ZeString("Env 1   >>>   Gain"));
    // A modulation that is off lists no mapping, although its slot is still filled.
    e.modulation->enabled = false;
    lines.clear();
    e.modulation->ListMappings(lines, ZeString("Gain"));
    EXPECT_TRUE(lines.empty());
}

TEST(ZeModulatorSetTest, VoiceStartOrderStatesAndBuffers)
{
    std::string log;
    TestSource first(0.5f, true, &log, 'a'), second(0.25f, false, &log, 'b'), unused(0.75f, true, &log, 'c');
    // "First" has the lower index and would come first by position. All three lose the start-first
    // flag below, which leaves the note-start flag as the difference that puts "second" ahead of
    // it.
    second.SetFlags(static_cast<uint8_t>(second.GetFlags() | kModulationSourceNoteStart));
    first.SetFlags(static_cast<uint8_t>(first.GetFlags() & ~kModulationSourceStartFirst));
    second.SetFlags(static_cast<uint8_t>(second.GetFlags() & ~kModulationSourceStartFirst));
    unused.SetFlags(static_cast<uint8_t>(unused.GetFlags() & ~kModulationSourceStartFirst));
    Engine e({&first, &second, &unused});
    e.modulation->AddSlot(0, 1.0, 1.0);
    // 1.7e308 as the depth is the marker for keeping the Depth as it is, so the 1.0 set by the
    // slot before stays.
    e.modulation->AddSlot(1, 1.0, 1.7e308);
    // The engine allocated the voice before it had any slot. It is allocated again here, with the
    // uses known, before the voice starts.
    e.set.AllocateVoiceState(e.voice);
    e.set.StartVoice(e.voice);
    EXPECT_EQ(log, "ba") << "the early source starts first; the unused one not at all";
    EXPECT_TRUE(first.startedWithState);
    EXPECT_FALSE(second.startedWithState) << "a source of size 0 gets a null state";

    e.set.ProcessVoice(e.voice, 16);
    // Both asks fall within one block, so the second returns the buffer of the first without a
    // render.
    float* a = e.set.GetBuffer(&e.voice, nullptr, 0, 16);
    float* again = e.set.GetBuffer(&e.voice, nullptr, 0, 16);
    EXPECT_EQ(a, again);
    EXPECT_EQ(first.renders, 1) << "rendered once per sub-block";
    // The block's buffer is already rendered at this point, yet the source must render again,
    // since a per-target source may give each target different values.
    first.perTarget = true;
    e.set.GetBuffer(&e.voice, nullptr, 0, 16);
    EXPECT_EQ(first.renders, 2) << "a per-target source renders for each call";
    // Source 2 is in no slot. It gives a block of zeros, not null, and its value 0.75 never shows
    // because its Render is not called.
    float* zeros = e.set.GetBuffer(&e.voice, nullptr, 2, 16);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(zeros[0], 0.0f);
    EXPECT_EQ(unused.renders, 0);
    // The counter inside the voice's state agrees with the source's own, so both renders were
    // given this voice's state.
    EXPECT_EQ(static_cast<CounterState*>(e.voice.GetSourceState(0))->renders, 2);

    // A voice without a state block gets no buffer and a value of 0.
    ZeVoiceModulationState bare;
    EXPECT_EQ(e.set.GetBuffer(&bare, nullptr, 0, 16), nullptr);
    EXPECT_EQ(e.set.GetValue(&bare, nullptr, 0, 16), 0.0);
    // A source with state asked without one leaves the output untouched.
    float out[4] = {7, 7, 7, 7};
    first.Render(&bare, nullptr, nullptr, out, 4);
    EXPECT_EQ(out[0], 7.0f);
}

TEST(ZeModulatorSetTest, AddSlotFillsFourSlotsAndSetsDepthOnce)
{
    TestSource a(1.0f, false);
    Engine e({&a});
    ZeParameterModulation& m = *e.modulation;
    EXPECT_TRUE(m.enabled);
    m.AddSlot(0, 2.0, 0.5);
    EXPECT_EQ(m.count, 1);
    EXPECT_DOUBLE_EQ(m.GetSource(0, 0).amount->GetValue(), 1.0) << "an amount of 2 is stored as 1";
    EXPECT_DOUBLE_EQ(m.GetDepth()->GetValue(), 0.5);
    m.AddSlot(0, 1.0, 0.8);
    EXPECT_DOUBLE_EQ(m.GetDepth()->GetValue(), 0.5) << "the depth is set only while it is 0";
    // These two calls fill the third and fourth slots, which is all there are.
    m.AddSlot(0, 1.0, 0.8);
    m.AddSlot(0, 1.0, 0.8);
    EXPECT_EQ(m.count, 4);
    // A slot filled by AddSlot holds one source; further ones have to be asked for with
    // SetSourceCount.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(m.GetSourceCount(i), 1);
    // The failure line is reached only when no exception comes. The count is checked again after
    // the catch, so a refused slot must leave it at 4.
    try
    {
        m.AddSlot(0, 1.0, 0.8);
        ADD_FAILURE() << "a fifth slot";
    }
    catch (const ZeException& x)
    {
        EXPECT_EQ(x.GetMessage(), ZeString("All additive modulation slots are full."));
    }
    EXPECT_EQ(m.count, 4);

    // The Depth of this fresh modulation is still 0, the one state in which AddSlot would set it.
    // That it stays 0 is therefore the work of the marker.
    ZeGainTestPlugin other;
    ZeModulatorSet set;
    other.gain.SetModulatable(&set, true);
    other.gain.GetModulation()->AddSlot(0, 1.0, 1.7e308);
    EXPECT_DOUBLE_EQ(other.gain.GetModulation()->GetDepth()->GetValue(), 0.0) << "the keep marker";
    EXPECT_TRUE(ZeParameterModulation().IsConstant()) << "empty, no drift";
}

TEST(ZeModulatorSetTest, SlotArithmeticFollowsTheCases)
{
    // A slot gives source x amount x depth. Up and down first maps 0..1 to -1..1, so a source of 0
    // gives (2 x 0 - 1) x 0.5 x 0.5 = -0.25 and a source of 1 gives 0.25. A second source is
    // blended in by its own amount: the maximum of 0.5 and 0.8 is 0.8, and with an amount of 0.5
    // the result stops half way, at 0.65.
    struct Case
    {
        const char* name;
        float first;
        double amount;
        bool upAndDown;
        double depth;
        int32_t op; // -1: no second source
        float second;
        double secondAmount;
        double expected;
    } cases[] = {
        {"constant 1 x 0.5 x depth 0.5", 1.0f, 0.5, false, 0.5, -1, 0, 0, 0.25},
        {"up and down of 1", 1.0f, 0.5, true, 0.5, -1, 0, 0, 0.25},
        {"up and down of 0", 0.0f, 0.5, true, 0.5, -1, 0, 0, -0.25},
        {"max, amount 1", 0.5f, 1.0, false, 1.0, ZeParameterModulation::Max, 0.8f, 1.0, 0.8},
        {"max, amount 0.5", 0.5f, 1.0, false, 1.0, ZeParameterModulation::Max, 0.8f, 0.5, 0.65},
        {"mul", 0.5f, 1.0, false, 1.0, ZeParameterModulation::Mul, 0.5f, 1.0, 0.25},
        {"add", 0.5f, 1.0, false, 1.0, ZeParameterModulation::Add, 0.25f, 1.0, 0.75},
        {"sub", 0.5f, 1.0, false, 1.0, ZeParameterModulation::Sub, 0.25f, 1.0, 0.25},
        {"min", 0.5f, 1.0, false, 1.0, ZeParameterModulation::Min, 0.25f, 1.0, 0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSource a(c.first, false), b(c.second, false);
        Engine e({&a, &b});
        ZeParameterModulation& m = *e.modulation;
        m.AddSlot(0, c.amount, c.depth);
        m.SetUpAndDown(0, c.upAndDown);
        if (c.op >= 0)
        {
            // The count is raised first, which opens the slot's second place. That place is then
            // pointed at source 1 of the set.
            m.SetSourceCount(0, 2);
            m.GetSource(0, 1).index = 1;
            m.GetSource(0, 1).op = c.op;
            m.GetSource(0, 1).amount->SetValue(c.secondAmount);
            // The index was written straight into the slot, so the uses have to be counted again.
            // Without this the second source would count as unused, and an unused source gives
            // zeros.
            e.set.UpdateActiveModulators();
        }
        e.set.StartVoice(e.voice);
        e.set.ProcessVoice(e.voice, 8);
        EXPECT_NEAR(Modulation(e), c.expected, 1e-6);
        // Both sources are flat, so the last of the eight samples is enough to compare the block
        // form with the single value.
        float buffer[8];
        m.ComputeModulationBuffer(&e.voice.context, buffer, 8);
        EXPECT_NEAR(buffer[7], c.expected, 1e-6) << "the block form";
    }
}

TEST(ZeModulatorSetTest, TheBlockFormCombinesThroughTheBlendKernels)
{
    // Values whose blends round differently in a plain loop and in the kernels' fused floats: the
    // block form of every operation, with a rendered and with a constant second source, must give
    // what the operation's blend kernel gives, bit for bit.
    constexpr int32_t n = 64;
    struct Case
    {
        const char* name;
        int32_t op;
        bool constant;
    };
    const Case cases[] = {
        {"mul", ZeParameterModulation::Mul, false},          {"add", ZeParameterModulation::Add, false},
        {"sub", ZeParameterModulation::Sub, false},          {"max", ZeParameterModulation::Max, false},
        {"min", ZeParameterModulation::Min, false},          {"mul, constant", ZeParameterModulation::Mul, true},
        {"add, constant", ZeParameterModulation::Add, true}, {"sub, constant", ZeParameterModulation::Sub, true},
        {"max, constant", ZeParameterModulation::Max, true}, {"min, constant", ZeParameterModulation::Min, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The second source lies above the first for the maximum, below it for the minimum.
        const float x = 0.3713f;
        const float y = c.op == ZeParameterModulation::Min ? 0.1931f : 0.5871f;
        const float amount = 0.6173f;
        TestSource a(x, false), b(y, false);
        // A source that is constant for the block enters the blend as one value, so these rows are
        // compared with the scalar kernels where there is one below.
        b.constant = c.constant;
        Engine e({&a, &b});
        ZeParameterModulation& m = *e.modulation;
        m.AddSlot(0, 1.0, 1.0);
        m.SetSourceCount(0, 2);
        m.GetSource(0, 1).index = 1;
        m.GetSource(0, 1).op = c.op;
        m.GetSource(0, 1).amount->SetValue(amount);
        e.set.UpdateActiveModulators();
        e.set.StartVoice(e.voice);
        e.set.ProcessVoice(e.voice, n);
        std::vector<float> got(n);
        {
            // Only the buffer call is counted; the output was sized before the counter started.
            const ZeAllocationCount allocations;
            m.ComputeModulationBuffer(&e.voice.context, got.data(), n);
            EXPECT_EQ(allocations.Count(), 0);
        }
        // The reference starts as the first source unscaled, because its amount and the Depth are
        // both 1. The kernel then blends the second source into it in place.
        std::vector<float> want(n, x);
        const std::vector<float> second(n, y);
        // The amount is read back from its parameter and narrowed to float, so the reference
        // kernel gets the value the slot holds.
        const auto a32 = static_cast<float>(m.GetSource(0, 1).amount->GetValue());
        switch (c.op)
        {
        case ZeParameterModulation::Add:
            c.constant ? blendAddScalarFloat(want.data(), n, y, a32)
                       : blendAddArrayFloat(want.data(), second.data(), n, a32);
            break;
        case ZeParameterModulation::Sub:
            c.constant ? blendSubtractScalarFloat(want.data(), n, y, a32)
                       : blendSubtractArrayFloat(want.data(), second.data(), n, a32);
            break;
        case ZeParameterModulation::Max:
            c.constant ? blendMaxScalarFloat(want.data(), n, y, a32)
                       : blendMaxArrayFloat(want.data(), second.data(), n, a32);
            break;
        case ZeParameterModulation::Min:
            c.constant ? blendMinScalarFloat(want.data(), n, y, a32)
                       : blendMinArrayFloat(want.data(), second.data(), n, a32);
            break;
        // Multiplication has no scalar branch here: the row with a constant second source is also
        // compared with the array kernel, fed with equal values.
        default: blendMultiplyArrayFloat(want.data(), second.data(), n, a32); break;
        }
        // The samples are compared exactly, without a tolerance. The loop stops at the first
        // difference, so a failing operation is reported once and not 64 times.
        for (int32_t k = 0; k < n; ++k)
            if (got[k] != want[k])
            {
                ADD_FAILURE() << "sample " << k << ": " << got[k] << " instead of " << want[k];
                break;
            }
    }
}

TEST(ZeModulatorSetTest, ApplyToValueDomainsAndInversion)
{
    TestSource a(0.25f, false);
    Engine e({&a});
    ZeParameterModulation& m = *e.modulation;
    m.AddSlot(0, 1.0, 1.0);
    m.GetSource(0, 0).invert = true;
    e.set.StartVoice(e.voice);
    EXPECT_NEAR(Modulation(e), 0.75, 1e-9) << "an inverted 0.25 gives 0.75";
    m.GetSource(0, 0).invert = false;
    m.GetDepth()->SetValue(0.004);
    // In this domain the modulation is added in hertz and the result returns to a log scale.
    // Normalised 0 is 20 Hz; 10 Hz more makes 30 Hz, a factor of 1.5, and log(1.5) / log(1000) is
    // about 0.0587.
    m.domain = ZeParameterModulation::kFrequencyDomain;
    // 0.25 x 0.004 = 0.001: 20 Hz + 10 Hz.
    EXPECT_NEAR(m.ApplyToValue(0.0, &e.voice.context), std::log(1.5) / std::log(1000.0), 1e-6);
    m.domain = 0;
    m.GetDepth()->SetValue(1.0);
    // A circular value wraps round: 1.0 + 0.25 = 1.25 comes back as 0.25. With the flag off the
    // same sum is held at 1.0.
    m.circular = true;
    EXPECT_NEAR(m.ApplyToValue(1.0, &e.voice.context), 0.25, 1e-9);
    m.circular = false;
    EXPECT_NEAR(m.ApplyToValue(1.0, &e.voice.context), 1.0, 1e-9);
}

TEST(ZeModulatorSetTest, DriftMovesEachVoiceAndRepeatsWithItsSeed)
{
    TestSource a(0.0f, false);
    Engine e({&a});
    ZeParameterModulation& m = *e.modulation;
    EXPECT_FALSE(m.IsDriftActive()) << "off until the engine turns drift on";
    e.set.GetDriftSettings() = {true, false, 0.5, 0.5};
    m.SetDriftDepth(0.2);
    EXPECT_TRUE(m.IsDriftActive());
    EXPECT_FALSE(m.IsConstant());
    // The modulation's own drift depth of 0.2 times the engine's 0.5.
    EXPECT_NEAR(m.GetDriftAmount(), 0.1, 1e-12);

    // The slots are off, the drift still moves the block; it stays within +-(depth x amount).
    auto render = [&](uint64_t seed)
    {
        // Each call plays a new voice, so nothing carries over from an earlier run. The seed is
        // set before the first block, which is where the drift draws its first points.
        ZeVoiceModulationState voice;
        e.set.AllocateVoiceState(voice);
        voice.SetSeed(seed);
        e.set.StartVoice(voice);
        std::vector<float> out(4096);
        // Sixteen blocks of 256 fill the 4096 samples one behind the other, so the comparison also
        // covers the drift's position carried from block to block.
        for (int32_t block = 0; block < 16; ++block)
        {
            e.set.ProcessVoice(voice, 256);
            m.ComputeModulationBuffer(&voice.context, out.data() + block * 256, 256);
        }
        return out;
    };
    const std::vector<float> first = render(77), again = render(77), other = render(78);
    EXPECT_EQ(first, again) << "a fixed seed repeats sample for sample";
    EXPECT_NE(first, other);
    // Both bounds start at the wrong end of the range, so the first sample replaces them.
    float lo = 1, hi = -1;
    for (float v : first)
        lo = std::min(lo, v), hi = std::max(hi, v);
    EXPECT_GE(lo, -0.1f);
    EXPECT_LE(hi, 0.1f);
    EXPECT_LT(lo, hi);

    // Reference from the formulas: the first entry's points are the seed's first four draws.
    ZeVoiceModulationState seedOnly;
    seedOnly.SetSeed(77);
    ZeDriftPoints points;
    points.Initialize(seedOnly);
    // At position 0 the spline passes through its second point, so the first sample depends on p1
    // alone: a p1 of 0.5 gives 0 and a p1 of 1 gives 2 x 0.1 x 0.5 = 0.1.
    const double y = std::clamp(static_cast<double>(points.p1), 0.0, 1.0);
    EXPECT_NEAR(first[0], 2.0 * 0.1 * (y - 0.5), 1e-6);

    // Two modulations drawing drift in one voice and block use two entries.
    ZeDoubleParameter second;
    second.SetupRange(nullptr, ZeString("Second"), ZeString("Second"), ZeString(), 0, 1, 0);
    second.SetModulatable(&e.set, true);
    second.GetModulation()->SetDriftDepth(0.2);
    // Both modulations are asked within this one block, so the first takes one drift entry and the
    // second the next. Equal drift depths leave the entries as the reason why their values differ.
    e.set.ProcessVoice(e.voice, 8);
    float b1[8], b2[8];
    m.ComputeModulationBuffer(&e.voice.context, b1, 8);
    second.GetModulation()->ComputeModulationBuffer(&e.voice.context, b2, 8);
    EXPECT_EQ(e.voice.GetDriftEntryCount(), 2);
    EXPECT_NE(b1[0], b2[0]);
}

TEST(ZeModulatorSetTest, StoreWritesOnlyWhatDiffersAndLoadsBack)
{
    TestSource a(0, false), b(0, false);
    Engine e({&a, &b});
    ZeParameterModulation& m = *e.modulation;
    {
        ZeXMLElement root(ZeString("MOD"));
        ZeStoreContext save{ZeStoreContext::kSaving, &root};
        // The modulation is untouched, so every setting has its default and the tree stays empty.
        m.Store(save);
        EXPECT_EQ(root.GetAttributeCount(), 0);
        EXPECT_EQ(root.GetSubItemCount(), 0);
    }
    // Slot 0 takes source 1 and slot 1 takes source 0. Slot number and source index differ, so a
    // load that mixed them up would be noticed.
    m.AddSlot(1, 0.5, 0.25);
    m.AddSlot(0, 1.0, 1.7e308);
    m.SetSourceCount(1, 2);
    m.GetSource(1, 1).index = 1;
    m.GetSource(1, 1).op = ZeParameterModulation::Max;
    m.GetSource(1, 1).invert = true;
    m.SetUpAndDown(0, true);
    m.circular = true;
    m.domain = ZeParameterModulation::kFrequencyDomain;
    m.enabled = false;
    ZeXMLElement root(ZeString("MOD"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    m.Store(save);
    EXPECT_EQ(root.GetAttributeString(ZeHashedString(ZeString("Enabled")), ZeString()).ToUTF8(), "0");
    EXPECT_EQ(root.GetAttributeString(ZeHashedString(ZeString("Domain")), ZeString()), ZeString("Linear frequency"));
    EXPECT_EQ(root.GetAttributeString(ZeHashedString(ZeString("Count")), ZeString()), ZeString("2"));
    // Each slot is a child named R and its number, and the digit behind src and op is the place of
    // the source within the slot. Sources are written by name, so "Random" is what leads back to
    // index 1 on loading.
    ZeXMLElement* r1 = root.FindSubItem(ZeString("R1"));
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->GetAttributeString(ZeHashedString(ZeString("src1")), ZeString()), ZeString("Random"));
    EXPECT_EQ(r1->GetAttributeString(ZeHashedString(ZeString("op1")), ZeString()), ZeString("Max"));

    TestSource c(0, false), d(0, false);
    Engine f({&c, &d});
    ZeParameterModulation& n = *f.modulation;
    // The loading side starts with three slots, one more than the tree holds, so the load has to
    // clear the third as well as fill the first two.
    n.AddSlot(1, 1.0, 1.0);
    n.AddSlot(1, 1.0, 1.0);
    n.AddSlot(1, 1.0, 1.0);
    // Without the saving flag the same Store call reads the tree.
    ZeStoreContext load{0, &root};
    n.Store(load);
    EXPECT_FALSE(n.enabled);
    EXPECT_TRUE(n.circular);
    EXPECT_EQ(n.domain, ZeParameterModulation::kFrequencyDomain);
    EXPECT_EQ(n.count, 2);
    EXPECT_EQ(n.GetSource(0, 0).index, 1);
    EXPECT_DOUBLE_EQ(n.GetSource(0, 0).amount->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(n.GetDepth()->GetValue(), 0.25);
    // GetUpAndDown gives two answers: the return value tells whether the slot has the setting, the
    // argument carries it. The variable starts as false, so the true checked below comes from the
    // call. The cleared slot 2 further down answers false.
    bool upAndDown = false;
    EXPECT_TRUE(n.GetUpAndDown(0, upAndDown));
    EXPECT_TRUE(upAndDown);
    EXPECT_EQ(n.GetSourceCount(1), 2);
    EXPECT_EQ(n.GetSource(1, 1).op, ZeParameterModulation::Max);
    EXPECT_TRUE(n.GetSource(1, 1).invert);
    // An index of -1 marks a place that takes no source.
    EXPECT_EQ(n.GetSource(2, 0).index, -1) << "slots past the count are reset";
    EXPECT_EQ(n.GetSourceCount(2), 0);
    EXPECT_FALSE(n.GetUpAndDown(2, upAndDown));

    // A tree without "Enabled" loads enabled; an unknown source name loads the first source; a
    // count outside 0..4 is clamped; unknown op names load as "Mul".
    ZeXMLElement odd(ZeString("MOD"));
    odd.SetAttribute(ZeHashedString(ZeString("Count")), ZeVariant(9));
    ZeXMLElement* slot = odd.FindOrAddSubItem(ZeString("R0"));
    slot->SetAttribute(ZeHashedString(ZeString("Count")), ZeVariant(2));
    slot->SetAttribute(ZeHashedString(ZeString("src0")), ZeVariant(ZeString("Nothing")));
    slot->SetAttribute(ZeHashedString(ZeString("op1")), ZeVariant(ZeString("sideways")));
    ZeStoreContext oddLoad{0, &odd};
    // This loads over the state left by the load before: enabled was false and the count 2. The
    // values checked below therefore come from this tree or from the defaults for what it lacks.
    n.Store(oddLoad);
    EXPECT_TRUE(n.enabled);
    EXPECT_EQ(n.count, 4);
    EXPECT_EQ(n.GetSource(0, 0).index, 0);
    EXPECT_EQ(n.GetSource(0, 1).index, 0) << "a missing name loads as \"Env 1\", the first source";
    EXPECT_EQ(n.GetSource(0, 1).op, ZeParameterModulation::Mul);
    EXPECT_EQ(n.GetSource(0, 2).index, -1);

    // Names are read without regard to case, through the shared name tables.
    ZeXMLElement typed(ZeString("MOD"));
    typed.SetAttribute(ZeHashedString(ZeString("Domain")), ZeVariant(ZeString("LINEAR frequency")));
    typed.SetAttribute(ZeHashedString(ZeString("Count")), ZeVariant(1));
    // This row has no "src" names at all, only an operation in lower case, which must replace the
    // Mul left by the load before.
    ZeXMLElement* row = typed.FindOrAddSubItem(ZeString("R0"));
    row->SetAttribute(ZeHashedString(ZeString("Count")), ZeVariant(2));
    row->SetAttribute(ZeHashedString(ZeString("op1")), ZeVariant(ZeString("min")));
    ZeStoreContext typedLoad{0, &typed};
    n.Store(typedLoad);
    EXPECT_EQ(n.domain, ZeParameterModulation::kFrequencyDomain);
    EXPECT_EQ(n.GetSource(0, 1).op, ZeParameterModulation::Min);
}

TEST(ZeModulatorSetTest, SourceTransformationsRoundTrip)
{
    TestSource a(0.25f, false);
    Engine e({&a});
    ZeParameterModulation& m = *e.modulation;
    m.AddSlot(0, 1.0, 1.0);
    // A stored transformation that is disabled is written with its shape and loads back disabled.
    ZeXMLElement root(ZeString("MOD"));
    ZeXMLElement* r0 = root.FindOrAddSubItem(ZeString("R0"));
    r0->SetAttribute(ZeHashedString(ZeString("Count")), ZeVariant(1));
    r0->SetAttribute(ZeHashedString(ZeString("src0")), ZeVariant(ZeString("Env 1")));
    // The child is there but empty. Its presence alone creates the transformation, while the
    // missing "Enabled" leaves it switched off.
    r0->FindOrAddSubItem(ZeString("Transformation0"));
    root.SetAttribute(ZeHashedString(ZeString("Count")), ZeVariant(1));
    ZeStoreContext load{0, &root};
    m.Store(load);
    ASSERT_NE(m.GetSource(0, 0).transformation, nullptr);
    EXPECT_FALSE(m.GetSource(0, 0).transformationEnabled);
    ZeXMLElement saved(ZeString("MOD"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    m.Store(save);
    ZeXMLElement* t = saved.FindSubItem(ZeString("R0"))->FindSubItem(ZeString("Transformation0"));
    ASSERT_NE(t, nullptr);
    // A missing "Enabled" means off on loading, so a disabled shape is stored without the
    // attribute and still comes back disabled.
    EXPECT_EQ(t->FindAttribute(ZeHashedString(ZeString("Enabled"))), nullptr);
    // With the shape on (the identity from (0, 0) to (1, 1)) the value passes unchanged. The shape
    // was made ready as it loaded: the first block that meets it allocates nothing.
    m.GetSource(0, 0).transformationEnabled = true;
    m.GetDepth()->SetValue(1.0); // the load took the missing "Depth" as its default 0
    e.set.StartVoice(e.voice);
    double modulated = 0.0;
    // It starts at -1, so a count that was never taken cannot pass for zero allocations.
    int32_t allocations = -1;
    {
        const ZeAllocationCount count;
        modulated = Modulation(e);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_NEAR(modulated, 0.25, 1e-9);

    // A shape loaded over it takes effect: the falling line maps 0.25 to 0.75.
    ZeEnvelope falling;
    falling.minY = -1.0;
    falling.maxY = 1.0;
    // The line runs from 1 down to 0, so at 0.25 it stands at 1 - 0.25 = 0.75.
    falling.Reset(1.0, 0.0);
    // The child belongs to the tree of the first load, so loading that tree again meets the new
    // shape, this time with "Enabled" set.
    ZeXMLElement* shape = r0->FindSubItem(ZeString("Transformation0"));
    shape->SetAttribute(ZeHashedString(ZeString("Enabled")), ZeVariant(true));
    {
        ZeStoreContext writing{ZeStoreContext::kSaving, shape};
        falling.Store(writing, false);
    }
    ZeStoreContext reload{0, &root};
    m.Store(reload);
    ASSERT_TRUE(m.GetSource(0, 0).transformationEnabled);
    // The reload took the missing "Depth" as 0 once more, which would make the result 0 whatever
    // the shape.
    m.GetDepth()->SetValue(1.0);
    e.set.StartVoice(e.voice);
    EXPECT_NEAR(Modulation(e), 0.75, 1e-9);
}

TEST(ZeModulatorSetTest, TheBlockRoadAllocatesNothing)
{
    // From the first block on, blocks longer than any before them included: the voice's buffers
    // were made when its state was built, for the set's block capacity.
    TestSource a(0.5f, true), b(0.25f, false);
    // One source asks for the full buffer and the other does not, so both kinds of voice buffer
    // pass through the loop.
    a.SetFlags(static_cast<uint8_t>(a.GetFlags() | kModulationSourceNeedsFullBuffer));
    Engine e({&a, &b});
    ZeParameterModulation& m = *e.modulation;
    m.AddSlot(0, 1.0, 1.0);
    m.AddSlot(1, 0.5, 1.7e308);
    e.set.GetDriftSettings() = {true, false, 0.5, 0.5};
    m.SetDriftDepth(0.1);
    e.set.AllocateVoiceState(e.voice);
    e.set.StartVoice(e.voice);
    std::vector<float> out(1024);
    // Refusals are tallied here and checked after the loop, so no test macro runs while
    // allocations are counted.
    int32_t refused = 0;
    // The counter starts after the voice has been allocated and started and the output sized,
    // since that is where allocation is allowed.
    const ZeAllocationCount count;
    // The lengths grow, shrink and repeat: 512 after 16, and 1000 and 1024 after 64, are the
    // places where a buffer grown on demand would have to allocate.
    for (int32_t n : {16, 512, 64, 1000, 1024, 1024, 17, 1024})
    {
        e.set.ProcessGlobal(n);
        e.set.ProcessVoice(e.voice, n);
        m.ComputeModulationBuffer(&e.voice.context, out.data(), n);
        m.ApplyToValue(0.5, &e.voice.context);
        m.AdvanceVoice(&e.voice.context, n);
        for (int32_t source = 0; source < 2; ++source)
            if (e.set.GetBuffer(&e.voice, nullptr, source, n) == nullptr)
                ++refused;
    }
    EXPECT_EQ(count.Count(), 0);
    EXPECT_EQ(refused, 0) << "every block up to the capacity renders into the voice's own buffers";
}

TEST(ZeModulatorSetTest, PerTargetLastValuesOfManyTargetsAreKeptWithoutAllocating)
{
    // A per-target source that more parameters use than the first room for last values holds: the
    // room is made when the uses are counted, so the blocks only fill it.
    TestSource source(0.5f, false);
    source.perTarget = true;
    ZeGainTestPlugin plugin(24);
    ZeModulatorSet set;
    set.Add(&source, ZeString("LFO 1"), ZeString());
    set.RebuildNameIndex();
    for (ZeDoubleParameter* extra : plugin.extras)
        extra->SetModulatable(&set, true);
    set.BindEngine(&plugin);
    for (ZeDoubleParameter* extra : plugin.extras)
        extra->GetModulation()->AddSlot(0, 1.0, 1.0);
    // One slot in each of the 24 parameters makes 24 uses, and the room for last values follows
    // this count.
    ASSERT_EQ(source.GetUseCount(), 24);
    ZeVoiceModulationState voice;
    set.AllocateVoiceState(voice);
    voice.reporting = true;

    std::vector<int32_t> indices;
    // Reserved ahead, so that the push_back calls inside the counted scope do not allocate
    // themselves.
    indices.reserve(plugin.extras.size());
    int32_t allocations = -1;
    {
        const ZeAllocationCount count;
        // Each target stores a value of its own, 0.01 x i, so two targets that shared a place
        // would show.
        for (size_t i = 0; i < plugin.extras.size(); ++i)
            indices.push_back(source.StoreLastValue(&voice, plugin.extras[i], 0.01 * static_cast<double>(i)));
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    for (size_t i = 0; i < plugin.extras.size(); ++i)
    {
        SCOPED_TRACE(i);
        // StoreLastValue returns the place it used. Each target is new at its call, so the places
        // run from 0 to 23 in the order of the calls.
        EXPECT_EQ(indices[i], static_cast<int32_t>(i));
        EXPECT_DOUBLE_EQ(source.GetLastValue(plugin.extras[i]), 0.01 * static_cast<double>(i));
    }
}

TEST(ZeModulatorSetTest, VoiceBuffersAreMadeOnTheSetUpSideAndABlockOnlyTakesThem)
{
    TestSource used(0.5f, true), always(0.25f, false), full(0.75f, false), unused(0.125f, false);
    always.SetFlags(static_cast<uint8_t>(always.GetFlags() | kModulationSourceAlwaysActive));
    full.SetFlags(static_cast<uint8_t>(full.GetFlags() | kModulationSourceNeedsFullBuffer));
    Engine e({&used, &always, &full, &unused});
    e.modulation->AddSlot(0, 1.0, 1.0);
    // Set before the voice is allocated, because the allocation sizes the buffers by this
    // capacity.
    e.set.SetBlockCapacity(256);
    e.set.AllocateVoiceState(e.voice);
    e.set.StartVoice(e.voice);
    struct Case
    {
        const char* name;
        int32_t source;
        int32_t capacity;
    };
    // Used twice, before and after the uses change. It reads the voice's header of each source,
    // where a capacity of 0 means that the source has no buffer of its own.
    const auto expectCapacities = [&e](std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(e.voice.GetHeader(c.source)->capacity, c.capacity);
        }
    };
    expectCapacities({
        {"a source in use: the block capacity", 0, 256},
        {"an always active source: the block capacity", 1, 256},
        {"an unused source that needs the full buffer: 1024", 2, 1024},
        {"an unused source: no buffer of its own", 3, 0},
    });

    // A block takes what was made and nothing more: beyond the capacity an active source gets no
    // buffer and renders nothing, and an unused source's zeros come from the block all voices share.
    float* own = nullptr;
    float* longer = nullptr;
    float* zeros = nullptr;
    float* beyond = nullptr;
    int32_t rendersBefore = 0;
    int32_t allocations = 0;
    {
        const ZeAllocationCount count;
        // 256 is the capacity itself, the longest block still accepted; 257 below is the first
        // that is refused.
        e.set.ProcessVoice(e.voice, 256);
        own = e.set.GetBuffer(&e.voice, nullptr, 0, 256);
        // Taken between the accepted and the refused block, so a render in the second would raise
        // the count above this value.
        rendersBefore = used.renders;
        e.set.ProcessVoice(e.voice, 257);
        longer = e.set.GetBuffer(&e.voice, nullptr, 0, 257);
        // The zeros do not depend on this voice's capacity of 256: an unused source still gets the
        // full kMaxBlockCapacity samples, and one sample more is refused here too.
        zeros = e.set.GetBuffer(&e.voice, nullptr, 3, ZeModulatorSet::kMaxBlockCapacity);
        beyond = e.set.GetBuffer(&e.voice, nullptr, 3, ZeModulatorSet::kMaxBlockCapacity + 1);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own[255], 0.5f);
    EXPECT_EQ(longer, nullptr);
    EXPECT_EQ(used.renders, rendersBefore) << "a refused block renders nothing";
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(std::count(zeros, zeros + ZeModulatorSet::kMaxBlockCapacity, 0.0f), ZeModulatorSet::kMaxBlockCapacity);
    EXPECT_EQ(beyond, nullptr);
    EXPECT_EQ(unused.renders, 0);

    // The uses change (the slot now takes the unused source) and the set-up side sizes the buffers
    // again: the newly used source gets the capacity, the one no longer used gives its buffer back.
    e.modulation->GetSource(0, 0).index = 3;
    // The uses are counted first, then the capacity changes, and only then are the buffers sized,
    // because ReserveVoiceBuffers depends on both.
    e.set.UpdateActiveModulators();
    e.set.SetBlockCapacity(512);
    e.set.ReserveVoiceBuffers(e.voice);
    expectCapacities({
        {"no longer used: no buffer", 0, 0},
        {"always active: the new capacity", 1, 512},
        {"the full buffer stays", 2, 1024},
        {"now used: the new capacity", 3, 512},
    });

    // The capacity stays within 1..kMaxBlockCapacity.
    e.set.SetBlockCapacity(0);
    EXPECT_EQ(e.set.GetBlockCapacity(), 1);
    // 1 << 20 is 1048576 samples, far beyond the upper bound, just as the 0 above was below the
    // lower one.
    e.set.SetBlockCapacity(1 << 20);
    EXPECT_EQ(e.set.GetBlockCapacity(), ZeModulatorSet::kMaxBlockCapacity);
}

namespace
{
/// Drift-only modulations over one set, each with its own analog drift amount, played by one voice:
/// listed ones are parameters of the set's engine, loose ones are not (the set does not know them).
struct DriftRig
{
    // The listed parameters go into the list first and the loose ones after them. Render walks
    // that list in every block, so parameter k is the k-th to draw, which the reference relies on.
    DriftRig(int32_t listed, int32_t loose)
        : plugin(listed)
        , source(0.5f, true)
    {
        set.Add(&source, ZeString("Env 1"), ZeString());
        set.RebuildNameIndex();
        for (ZeDoubleParameter* extra : plugin.extras)
            parameters.push_back(extra);
        for (int32_t i = 0; i < loose; ++i)
        {
            auto parameter = std::make_unique<ZeDoubleParameter>();
            parameter->SetupRange(nullptr, ZeString("Loose"), ZeString("Loose"), ZeString(), 0, 1, 0);
            // The raw pointer stays valid when looseParameters grows, since only the unique_ptr
            // moves and not the parameter it owns.
            parameters.push_back(parameter.get());
            looseParameters.push_back(std::move(parameter));
        }
        for (size_t k = 0; k < parameters.size(); ++k)
        {
            parameters[k]->SetModulatable(&set, true);
            // Every parameter gets an amount of its own, from 0.1 up to 0.7 for the 21st, so
            // swapped drift entries would give wrong values.
            parameters[k]->GetModulation()->SetDriftDepth(0.1 + 0.03 * static_cast<double>(k));
        }
        set.BindEngine(&plugin);
        // The fastest drift at a low rate: several new points a block, so that every entry keeps
        // drawing from the voice's seed and the order of the draws shows in every value.
        set.GetDriftSettings() = {true, false, 0.5, 1.0};
        set.GetTimeInfo().sampleRate = 1000.0;
        // Allocated only now that the set is bound to its engine, since room for the drift entries
        // of the engine's modulations has to be made before the first block.
        set.AllocateVoiceState(voice);
        voice.SetSeed(4242);
        set.StartVoice(voice);
    }

    /// Each parameter's modulation, block after block, parameter after parameter within a block.
    std::vector<std::vector<float>> Render(const std::vector<int32_t>& blocks, int32_t& allocations)
    {
        int32_t total = 0;
        for (int32_t n : blocks)
            total += n;
        // The results are sized for the sum of all blocks before the counter below starts, so the
        // loop only writes into them.
        std::vector<std::vector<float>> out(parameters.size(), std::vector<float>(static_cast<size_t>(total)));
        const ZeAllocationCount count;
        int32_t offset = 0;
        for (int32_t n : blocks)
        {
            set.ProcessGlobal(n);
            set.ProcessVoice(voice, n);
            // The order of the parameters must stay the same in every block, because entries are
            // handed out by order of asking and all draw from one seed.
            for (size_t k = 0; k < parameters.size(); ++k)
                parameters[k]->GetModulation()->ComputeModulationBuffer(&voice.context, out[k].data() + offset, n);
            offset += n;
        }
        allocations = count.Count();
        return out;
    }

    ZeGainTestPlugin plugin;
    TestSource source;
    ZeModulatorSet set;
    std::vector<std::unique_ptr<ZeDoubleParameter>> looseParameters;
    // Points into the plug-in's extra parameters and into looseParameters, and owns neither.
    std::vector<ZeDoubleParameter*> parameters;
    ZeVoiceModulationState voice;
};

/// The drift of the first drawers of each block from the formulas alone: entry k belongs to the k-th
/// drawer of every block and takes its four first points from the seed when first drawn; each sample
/// whose position reaches 1 shifts in a new point; the Catmull-Rom spline through the points, less
/// its middle, scaled by 2 x depth x amount.
std::vector<std::vector<float>> ReferenceDrift(uint64_t seed, const std::vector<double>& amounts, double depth,
                                               double step, const std::vector<int32_t>& blocks)
{
    ZeVoiceModulationState voice;
    voice.SetSeed(seed);
    std::vector<ZeDriftPoints> entries;
    std::vector<std::vector<float>> out(amounts.size());
    // All entries share one stream of draws, so the nesting is part of the reference: block, then
    // drawer, then sample. Another order would hand the same random numbers to other entries.
    for (int32_t n : blocks)
        for (size_t k = 0; k < amounts.size(); ++k)
        {
            // An entry comes into being when its drawer is first reached, within the first block.
            // Its four points are thus drawn after all the draws the drawers before it made in
            // that block.
            if (k == entries.size())
                entries.emplace_back().Initialize(voice);
            // Taken after the possible emplace_back, which may move the entries and leave an
            // earlier reference dangling.
            ZeDriftPoints& e = entries[k];
            // The clamp matters at block edges: a position that ended the last block at 1.008
            // enters as 1.0, so the first sample shifts the points and starts from 0, not from
            // 0.008.
            double v = std::clamp(e.phase, 0.0, 1.0);
            for (int32_t i = 0; i < n; ++i)
            {
                // With a step of 0.016 the position is 0.992 after 62 samples and 1.008 after 63.
                // The points then move up by one, a new one is drawn, and within a block the
                // position goes on from 0.008.
                if (v >= 1.0)
                {
                    e.p0 = e.p1, e.p1 = e.p2, e.p2 = e.p3;
                    e.p3 = static_cast<float>(voice.NextUniform());
                    v -= std::floor(v);
                }
                const double p0 = e.p0, p1 = e.p1, p2 = e.p2, p3 = e.p3;
                // The curve gives p1 at position 0 and p2 at position 1, so it runs on without a
                // jump when the points shift. Between them it can overshoot its points, hence the
                // clamp to 0..1.
                const double y = std::clamp(p1 + v * (p2 - p0) / 2.0 + v * v * (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) +
                                                v * v * v * (3.0 * (p1 - p2) - p0 + p3) / 2.0,
                                            0.0, 1.0);
                out[k].push_back(static_cast<float>(2.0 * depth * amounts[k] * (y - 0.5)));
                v += step;
            }
            e.phase = v;
        }
    return out;
}
} // namespace

// More modulations draw drift in a sub-block than a voice has room for from its construction: the
// set makes room for every modulation of its engine on the set-up side, so that no block grows the
// voice's entries, and every modulation drifts exactly as it would with entries grown on demand.
// Modulations the set cannot know of find no room once it is used up and go without drift, while
// the first ones stay as the formulas give them.
TEST(ZeModulatorSetTest, MoreDriftingParametersThanTheInlineEntriesDriftWithoutAllocating)
{
    const std::vector<int32_t> blocks = {256, 100, 256, 17, 1024, 256};
    // That is 0.016 of the way to the next point per sample, so a block of 256 samples draws about
    // four new points for each entry.
    const double step = 2.0 * 8.0 / 1000.0; // 8 Hz at speed 1, at 1 kHz
    struct Case
    {
        const char* name;
        int32_t listed;
        int32_t loose;
        int32_t drifting; // the drawers that find an entry
    } cases[] = {
        {"21 parameters of the engine: room for all of them", 21, 0, 21},
        {"1 of the engine and 20 unknown to the set: 16 drift, 5 do not", 1, 20, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DriftRig rig(c.listed, c.loose);
        int32_t allocations = -1;
        const std::vector<std::vector<float>> out = rig.Render(blocks, allocations);
        EXPECT_EQ(allocations, 0);
        // All 21 modulations ask in both cases, so this number tells how many of them found room.
        EXPECT_EQ(rig.voice.GetDriftEntryCount(), c.drifting);

        std::vector<double> amounts;
        // Entries go to the first that ask, so the amounts of the first c.drifting parameters are
        // the ones the reference needs.
        for (int32_t k = 0; k < c.drifting; ++k)
            amounts.push_back(rig.parameters[static_cast<size_t>(k)]->GetModulation()->GetAnalogDrift()->GetValue());
        const std::vector<std::vector<float>> expected = ReferenceDrift(4242, amounts, 0.5, step, blocks);
        for (size_t k = 0; k < out.size(); ++k)
        {
            SCOPED_TRACE("parameter " + std::to_string(k));
            const std::vector<float> none(out[k].size(), 0.0f);
            // A modulation without an entry must stay at exactly the zero block, as it has no slot
            // either. The reference holds only c.drifting rows, so the condition also keeps k
            // within it.
            const std::vector<float>& want = static_cast<int32_t>(k) < c.drifting ? expected[k] : none;
            ASSERT_EQ(out[k].size(), want.size());
            int32_t differing = 0;
            for (size_t i = 0; i < want.size(); ++i)
            {
                // The second condition is evaluated only for a sample that differs, so differing
                // counts them all while just the first is reported in full.
                if (std::fabs(out[k][i] - want[i]) > 1e-6f && differing++ == 0)
                {
                    ADD_FAILURE() << "first difference at sample " << i << ": " << out[k][i] << " vs " << want[i];
                }
            }
            EXPECT_EQ(differing, 0);
            if (static_cast<int32_t>(k) < c.drifting)
            {
                // The drift must really move, which rules out a match between two flat runs.
                EXPECT_NE(*std::min_element(out[k].begin(), out[k].end()),
                          *std::max_element(out[k].begin(), out[k].end()));
            }
        }
    }
}

TEST(ZeModulatorSetTest, ModulatedValueNowAndOneValueRanges)
{
    TestSource a(0.25f, false);
    Engine e({&a});
    ZeDoubleParameter& gain = e.plugin.gain;
    const double plain = gain.GetValue();
    EXPECT_DOUBLE_EQ(gain.GetModulatedValueNow(&e.voice.context), plain) << "no slot: the plain value";
    e.modulation->AddSlot(0, 1.0, 1.0);
    e.set.StartVoice(e.voice);
    ZeValueBindingDouble& binding = gain.GetDoubleBinding();
    // The modulation acts on the normalised value: the plain value is normalised, 0.25 x 1 x 1 is
    // added, the sum is held within 0..1 and turned back into the parameter's own range.
    const double expected = binding.NormalizedToValue(std::clamp(binding.ValueToNormalized(plain) + 0.25, 0.0, 1.0));
    EXPECT_NEAR(gain.GetModulatedValueNow(&e.voice.context), expected, 1e-9);
    e.modulation->enabled = false;
    EXPECT_DOUBLE_EQ(gain.GetModulatedValueNow(&e.voice.context), plain);

    // An integer range of one value: one step, normalised value and default 1.0.
    ZeValueParameter_Int single;
    // With minimum and maximum both 3 the range has no width, and (3 - 3) / (3 - 3) has no value,
    // so the normalised value has to be fixed.
    single.SetupRange_Int(nullptr, ZeString("One"), ZeString("One"), ZeString(), 3, 3, 3);
    EXPECT_EQ(single.GetStepCount(), 1);
    EXPECT_EQ(single.GetNormalisedValue(), 1.0);
    EXPECT_EQ(single.GetNormalisedDefault(), 1.0);
    ZeValueParameter_Int range;
    range.SetupRange_Int(nullptr, ZeString("Four"), ZeString("Four"), ZeString(), 0, 4, 1);
    EXPECT_DOUBLE_EQ(range.GetNormalisedValue(), 0.25);
    // A host counts the values a stepped parameter takes: five for 0..4, as for five choices.
    EXPECT_EQ(range.GetStepCount(), 5);
    ZeValueParameter_Int reversed;
    // The range runs downwards from 4 to 0, and the count goes by its width whatever the
    // direction: 4 + 1 = 5.
    reversed.SetupRange_Int(nullptr, ZeString("Down"), ZeString("Down"), ZeString(), 4, 0, 1);
    EXPECT_EQ(reversed.GetStepCount(), 5);
}

namespace
{
// Answers the name question at once: the name goes back through the reference, and true means that
// it was accepted.
bool AcceptPresetName(ZeControl*, const ZeString&, ZeString& name, const ZeString&, ZeString&)
{
    name = ZeString("Wide");
    return true;
}
// Leaves the name untouched and returns false, as a cancelled dialog does.
bool CancelPresetName(ZeControl*, const ZeString&, ZeString&, const ZeString&, ZeString&)
{
    return false;
}
} // namespace

TEST(ZeModulatorSetTest, AModulationSavesLoadsAndRandomizesItsPresets)
{
    TestSource a(0, false), b(0, false);
    Engine e({&a, &b});
    ZeParameterModulation& m = *e.modulation;
    m.AddSlot(1, 0.5, 0.25);
    m.circular = true;

    // Saving names the preset first; a cancelled name writes nothing.
    ZeXMLElement cancelled(ZeString("preset"));
    // SetNameDialog returns the function that was set before. It is kept here and put back after
    // the second save, so that later tests do not get these answers.
    const ZePresetNameDialog old = ZePresetObject::SetNameDialog(&CancelPresetName);
    EXPECT_FALSE(m.SavePreset(cancelled, 0, nullptr, false, ZeString()));
    EXPECT_EQ(cancelled.GetSubItemCount() + cancelled.GetAttributeCount(), 0);
    ZePresetObject::SetNameDialog(&AcceptPresetName);
    ZeXMLElement preset(ZeString("preset"));
    EXPECT_TRUE(m.SavePreset(preset, 0, nullptr, false, ZeString()));
    ZePresetObject::SetNameDialog(old);
    EXPECT_EQ(preset.GetAttributeString(ZeHashedString("name"), ZeString()).ToUTF8(), "Wide");

    TestSource c(0, false), d(0, false);
    Engine f({&c, &d});
    ZeParameterModulation& n = *f.modulation;
    EXPECT_TRUE(n.LoadPreset(preset, nullptr));
    EXPECT_TRUE(n.circular);
    // The preset holds the source's name. This engine gave its second source the same name, so the
    // load finds index 1 again.
    EXPECT_EQ(n.GetSource(0, 0).index, 1);
    EXPECT_DOUBLE_EQ(n.GetDepth()->GetValue(), 0.25);

    // Randomize loads a blend of the presets of the "ParameterModulation" file (two alike here).
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable("HOME", home.Path().c_str());
    // XDG_DATA_HOME takes precedence over the .local/share folder below HOME, so a value from the
    // surrounding system would lead away from the temporary folder.
    ZeTestEnvironment xdg("XDG_DATA_HOME", nullptr);
    // Paths looked up earlier may be cached, so the cache is emptied once the variables have
    // changed and before the presets are read.
    ze::detail::ResetSpecialPathCache();
    const std::string folder = home.Path() + "/.local/share/KorvantaProduction";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before Randomize reads it. Both presets hold the same settings, which makes the result
    // certain whatever the blend.
    std::ofstream(folder + "/ParameterModulation.presets")
        << "<?xml version=\"1.0\"?><ParameterModulation><preset name=\"One\" Domain=\"Linear frequency\" "
           "Circular=\"1\"/><preset name=\"Two\" Domain=\"Linear frequency\" Circular=\"1\"/>"
           "</ParameterModulation>";
    TestSource g(0, false), h(0, false);
    Engine r({&g, &h});
    ZeParameterModulation::Randomize(*r.modulation);
    EXPECT_EQ(r.modulation->domain, ZeParameterModulation::kFrequencyDomain);
    EXPECT_TRUE(r.modulation->circular);
    // What was cached since the change leads into the temporary folder, so it is dropped before
    // other tests look up a path.
    ze::detail::ResetSpecialPathCache();
}

TEST(ZeModulatorSetTest, RegisterWithModulationListsTheModulationsParametersAfterTheParameter)
{
    // A plug-in that registers a modulated parameter of its own while its host list is built.
    struct ModulatedPlugin : ZeGainTestPlugin
    {
        // SetupRange gets no plug-in; the parameter enters the list through RegisterWithModulation
        // in CreateParameters, so the test sees that call's work.
        ModulatedPlugin()
        {
            cutoff.SetupRange(nullptr, ZeString("Cutoff"), ZeString("Cut"), ZeString(), 0.0, 1.0, 0.5);
            cutoff.SetOwner(this);
        }
        // Members are destroyed before the base class, so the list is cleared in the destructor's
        // body, while cutoff still exists.
        ~ModulatedPlugin() override { ClearParameters(); }
        void CreateParameters() override
        {
            ZeAudioPlugin::CreateParameters();
            cutoff.RegisterWithModulation(this, ZeString("Filter"));
        }
        // Declared before cutoff, so it is destroyed after the parameter whose modulation uses it.
        ZeModulatorSet set;
        ZeDoubleParameter cutoff{ZeDoubleLaw::Percent};
    };

    // This plug-in never calls SetModulatable. Its record count is the baseline for the second
    // one, which differs only in having a modulation.
    ModulatedPlugin plain;
    plain.InitializePlugin();
    const int32_t withoutModulation = plain.GetRecordCount();
    ASSERT_GE(plain.FindParameterIndex(ZeString("Filter - Cutoff")), 0);
    EXPECT_LT(plain.FindParameterIndex(ZeString("Filter - Cutoff mod  - Depth")), 0)
        << "without a modulation only the parameter is listed";

    ModulatedPlugin plugin;
    // The modulation has to exist before InitializePlugin, since it is registered while the list
    // is built.
    plugin.cutoff.SetModulatable(&plugin.set, true);
    plugin.InitializePlugin();
    EXPECT_EQ(plugin.GetRecordCount(), withoutModulation + 18) << "Depth, Analog drift and sixteen amounts";
    const int32_t cutoff = plugin.FindParameterIndex(ZeString("Filter - Cutoff"));
    ASSERT_GE(cutoff, 0);
    ZeParameterModulation& m = *plugin.cutoff.GetModulation();
    std::vector<ZeParameter*> expected = {m.GetDepth(), m.GetAnalogDrift()};
    for (int32_t slot = 0; slot < ZeParameterModulation::kSlotCount; ++slot)
        for (int32_t source = 0; source < ZeParameterModulation::kSourcesPerSlot; ++source)
            expected.push_back(m.GetSource(slot, source).amount.get());
    // The records are filtered in list order and then compared with the expected sequence, so the
    // test checks order and completeness without fixing the positions in the whole list.
    std::vector<ZeParameter*> listed;
    for (int32_t i = 0; i < plugin.GetRecordCount(); ++i)
        if (std::find(expected.begin(), expected.end(), plugin.GetRecord(i)->parameter) != expected.end())
            listed.push_back(plugin.GetRecord(i)->parameter);
    EXPECT_EQ(listed, expected) << "in the order Depth, Analog drift, A1 .. D4";
    // The name has two blanks between "mod" and the dash, and the lookup needs both.
    const int32_t depth = plugin.FindParameterIndex(ZeString("Filter - Cutoff mod  - Depth"));
    ASSERT_GE(depth, 0) << "the modulation's parameters carry the parameter's group";
    EXPECT_FALSE(plugin.GetRecord(depth)->parameter->HasFlag(ZeParameterFlag::Automatable))
        << "listed, so links and the parameter selector find them, but never automated";
    // The drift amount is a square-law value: half way on its control is a quarter of the range.
    ZeDoubleParameter& drift = *m.GetAnalogDrift();
    EXPECT_EQ(drift.GetShortName().ToUTF8(), "Analog");
    drift.SetNormalizedValue(0.5);
    EXPECT_NEAR(drift.GetValue(), 0.25, 1e-12);
    drift.SetValue(1.0);
    EXPECT_NEAR(drift.GetNormalisedValue(), 1.0, 1e-12);
    // The Depth was never set here, so its value is 0. That 0 reads as 0.5 on the control shows a
    // range reaching as far below zero as above it.
    EXPECT_NEAR(m.GetDepth()->GetNormalisedValue(), 0.5, 1e-12) << "the Depth stays linear, 0 in the middle";
}
