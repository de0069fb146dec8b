// Tests of the concrete modulation sources against references computed from their formulas, their
// stored forms, and of the sine test plug-in's gain modulated by an envelope and a random source.
#include "modulation/ZeModulationSources.h"

#include "core/settings/ZeGlobalDefaults.h"
#include "core/threads/ZeLock.h"
#include "dsp/ZeGainRamps.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/parameters/kinds/ZeADSRParameters.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "synthesis/ZeSignalGenerator.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace
{
/// One source in a set of its own with one voice, as an engine would run it.
struct SourceRig
{
    explicit SourceRig(ZeModulationSource& s, uint64_t seed = 1)
        : source(s)
    {
        source.Setup(nullptr, ZeString());
        set.Add(&source, ZeString("Source"), ZeString());
        set.RebuildNameIndex();
        source.SetFlags(static_cast<uint8_t>(source.GetFlags() | kModulationSourceAlwaysActive));
        set.BindEngine(nullptr);
        set.AllocateVoiceState(voice);
        voice.SetSeed(seed);
    }
    /// n values in sub-blocks of at most the set's block capacity, as an engine cuts its blocks.
    std::vector<float> Render(int32_t n)
    {
        std::vector<float> out(static_cast<size_t>(n), -9.0f);
        for (int32_t done = 0; done < n; done += set.GetBlockCapacity())
        {
            const int32_t l = std::min(set.GetBlockCapacity(), n - done);
            set.ProcessGlobal(l);
            set.ProcessVoice(voice, l);
            if (const float* buffer = set.GetBuffer(&voice, nullptr, 0, l))
                std::copy(buffer, buffer + l, out.begin() + done);
        }
        return out;
    }
    ZeModulationSource& source;
    ZeModulatorSet set;
    ZeVoiceModulationState voice;
};

/// The random source's stream computed from its formulas with its own copy of the voice seed.
std::vector<float> RandomReference(uint64_t seed, double smoothness, double g, double tempo, int32_t n)
{
    uint64_t s = seed & ZeRandom::kMask;
    auto next = [&]()
    {
        s = ZeRandom::Step(s);
        return static_cast<uint32_t>(s >> 16);
    };
    auto uniform = [&]() { return static_cast<float>((next() % 4294967295u) / 4294967295.0); };
    float p[4];
    for (float& v : p)
        v = uniform();
    uint64_t last = next() % 4294967295u;
    double phase = 0.0;
    const double increment = g * (1.0 / 48000.0) * (tempo > 0 ? tempo : 120.0) / 60.0;
    const float sm = static_cast<float>(smoothness);
    const float r = std::nearbyint(sm);
    const bool exact = std::fabs(sm - r) < 1e-10f;
    std::vector<float> out;
    for (int32_t i = 0; i < n; ++i)
    {
        const uint64_t w = static_cast<uint64_t>(phase);
        if (w != last)
        {
            last = w;
            const float q = uniform();
            p[0] = p[1], p[1] = p[2], p[2] = p[3], p[3] = q;
        }
        const float f = static_cast<float>(phase - std::floor(phase));
        const float lin = p[1] + f * (p[2] - p[1]);
        const float cr =
            std::clamp(p[1] + 0.5f * (p[2] - p[0]) * f + (p[0] - 2.5f * p[1] + 2.0f * p[2] - 0.5f * p[3]) * f * f +
                           (0.5f * (p[3] - p[0]) + 1.5f * (p[1] - p[2])) * f * f * f,
                       0.0f, 1.0f);
        float y;
        if (exact && r == -1.0f)
            y = p[1];
        else if (exact && r == 0.0f)
            y = lin;
        else if (exact)
            y = cr;
        else if (sm >= 0.0f)
            y = std::clamp(lin + sm * (cr - lin), 0.0f, 1.0f);
        else
            y = p[1] + (1.0f + sm) * f * (p[2] - p[1]);
        out.push_back(y);
        phase += increment;
    }
    return out;
}

/// A source without settings of its own (and without "Enable": never set up).
class TestQuietSource : public ZeModulationSource
{
public:
    void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float* out, int32_t n) noexcept override
    {
        std::fill(out, out + n, 0.0f);
    }
};

void SetValue(ZeDoubleParameter& parameter, double value)
{
    parameter.SetValue(value);
    parameter.Snapshot();
}
} // namespace

TEST(ZeModulationSourcesTest, RandomSmoothnessBranchesMatchTheFormulas)
{
    const double cases[] = {-1.0, 0.0, 1.0, -0.5, 0.5};
    for (double smoothness : cases)
    {
        SCOPED_TRACE(smoothness);
        ZeRandomSource random;
        SourceRig rig(random, 4242);
        random.randomTarget.SetOn(false);
        SetValue(random.smoothness, smoothness);
        SetValue(random.speed, 5.0); // 32 points per beat
        rig.set.GetTimeInfo().tempo = 120.0;
        rig.set.StartVoice(rig.voice);
        std::vector<float> actual = rig.Render(1024);
        const std::vector<float> more = rig.Render(1024);
        actual.insert(actual.end(), more.begin(), more.end());
        const std::vector<float> expected = RandomReference(4242, smoothness, 32.0, 120.0, 2048);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR(actual[i], expected[i], 2e-6) << "sample " << i;
    }
}

TEST(ZeModulationSourcesTest, RandomTempoTargetsBipolarAndLevel)
{
    auto render = [](double tempo, uint64_t seed)
    {
        ZeRandomSource random;
        SourceRig rig(random, seed);
        random.randomTarget.SetOn(false);
        SetValue(random.speed, 3.0);
        rig.set.GetTimeInfo().tempo = tempo;
        rig.set.StartVoice(rig.voice);
        return rig.Render(512);
    };
    EXPECT_EQ(render(0.0, 9), render(120.0, 9)) << "a tempo of 0 runs at 120";
    EXPECT_EQ(render(-1.0, 9), render(120.0, 9));
    EXPECT_NE(render(120.0, 9), render(120.0, 10)) << "each voice's seed gives its own stream";

    ZeRandomSource random;
    SourceRig rig(random, 5);
    SetValue(random.speed, 3.0);
    rig.set.StartVoice(rig.voice);
    // Per target: two calls in one block get two streams; off: the embedded stream moves on.
    float a[64], b[64];
    rig.set.ProcessVoice(rig.voice, 64);
    random.Render(&rig.voice, rig.voice.GetSourceState(0), nullptr, a, 64);
    random.Render(&rig.voice, rig.voice.GetSourceState(0), nullptr, b, 64);
    EXPECT_NE(a[0], b[0]);
    EXPECT_TRUE(random.IsPerTarget());

    random.bipolar = true;
    SetValue(random.level, -1.0);
    rig.set.StartVoice(rig.voice);
    rig.set.ProcessVoice(rig.voice, 64);
    random.Render(&rig.voice, rig.voice.GetSourceState(0), nullptr, a, 64);
    EXPECT_TRUE(random.HasFlag(kModulationSourceBipolar));
    for (float v : a)
    {
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
    // A voice without state: the output is left as it was.
    float untouched[4] = {3, 3, 3, 3};
    random.Render(&rig.voice, nullptr, nullptr, untouched, 4);
    EXPECT_EQ(untouched[0], 3.0f);
}

TEST(ZeModulationSourcesTest, KeyScaleVelocityAndVelocityOff)
{
    struct Case
    {
        const char* name;
        int32_t note;
        double bend;
        bool follow;
        double expected;
    } cases[] = {
        {"note 0", 0, 1.0, false, 0.0},
        {"note 127", 127, 1.0, false, 1.0},
        {"note 64", 64, 1.0, false, 64.0 / 127.0},
        {"bend ignored", 60, 2.0, false, 60.0 / 127.0},
        {"bent up an octave", 60, 2.0, true, 72.0 / 127.0},
        {"bent above 127", 120, 2.0, true, 1.0},
        {"bent below 0", 5, 0.25, true, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeKeyScaleSource key;
        SourceRig rig(key);
        key.followPitchBend = c.follow;
        rig.voice.note = c.note;
        rig.voice.pitchBend = c.bend;
        rig.set.StartVoice(rig.voice);
        EXPECT_NEAR(rig.set.GetValue(&rig.voice, nullptr, 0, 16), c.expected, 1e-6);
        EXPECT_EQ(key.IsConstantForBlock(&rig.voice, nullptr, 16), !c.follow);
        EXPECT_NEAR(rig.Render(8)[7], c.expected, 1e-6);
    }
    ZeVelocityOffScaleSource off;
    SourceRig rig(off);
    rig.voice.releaseVelocity = 0.25;
    rig.set.StartVoice(rig.voice);
    rig.voice.releaseVelocity = 0.75;
    EXPECT_NEAR(rig.Render(4)[0], 0.25, 1e-6) << "held from the voice start";
    ZeVelocityScaleSource velocity;
    SourceRig v(velocity);
    v.voice.velocity = 0.5;
    v.set.StartVoice(v.voice);
    EXPECT_NEAR(v.Render(4)[3], 0.5, 1e-6);
    EXPECT_TRUE(velocity.HasFlag(kModulationSourceNoteStart));
    EXPECT_FALSE(off.HasFlag(kModulationSourceNoteStart));
}

TEST(ZeModulationSourcesTest, ProcessSourceLevelsOffsetsAndSmooths)
{
    ZeProcessSource process;
    SourceRig rig(process);
    SetValue(process.input, 0.3);
    SetValue(process.level, 2.0);
    SetValue(process.offset, 0.1);
    rig.set.StartVoice(rig.voice);
    EXPECT_NEAR(rig.Render(16)[15], 0.7, 1e-6) << "Input x Level + Offset";
    process.transformEnabled = false;
    SetValue(process.input, 1.0);
    SetValue(process.level, 10.0);
    SetValue(process.offset, 0.0);
    EXPECT_NEAR(rig.Render(4)[3], 10.0, 1e-5) << "not clamped";

    // Release 1 s: a fall decays with a one-pole time constant of one second; rises follow at once.
    SetValue(process.level, 1.0);
    SetValue(process.release, 1.0);
    rig.set.StartVoice(rig.voice);
    rig.Render(4);
    SetValue(process.input, 0.0);
    const std::vector<float> fall = rig.Render(48000);
    EXPECT_NEAR(fall[47999], std::exp(-1.0), 1e-3);
    SetValue(process.input, 1.0);
    EXPECT_NEAR(rig.Render(2)[0], 1.0, 1e-6);

    // Stored without the two switches: both load enabled; an empty "Envelope" gives the identity.
    ZeXMLElement root(ZeString("Process"));
    root.FindOrAddSubItem(ZeString("Envelope"));
    process.smoothingEnabled = false;
    process.transformEnabled = false;
    ZeStoreContext load{0, &root};
    process.Store(load);
    EXPECT_TRUE(process.smoothingEnabled);
    EXPECT_TRUE(process.transformEnabled);
    EXPECT_NEAR(process.transformation.Evaluate(0.3), 0.3, 1e-9);
}

TEST(ZeModulationSourcesTest, EnvelopeRendersTheADSRPerVoiceAndReleases)
{
    ZeEnvelopeSource envelope;
    SourceRig rig(envelope);
    rig.set.GetTimeInfo().sampleRate = 48000.0;
    rig.set.StartVoice(rig.voice);
    // The reference: the same ADSR driven directly.
    ZeADSR adsr;
    adsr.sampleRate = 48000.0;
    adsr.effective = adsr.settings;
    adsr.Update();
    ZeADSRVoice reference;
    adsr.StartVoice(reference, 0.0, nullptr);
    std::vector<float> expected(2048);
    adsr.ProcessBlock(reference, expected.data(), 2048, 1.0);
    EXPECT_EQ(rig.Render(2048), expected);
    EXPECT_FALSE(envelope.IsFinished(rig.voice.GetSourceState(0)));
    rig.set.ReleaseVoice(rig.voice);
    std::vector<float> tail;
    for (int32_t block = 0; block < 10; ++block)
        tail = rig.Render(1024);
    EXPECT_NEAR(tail[1023], 0.0f, 1e-6) << "released to silence";
    // Time 1 doubles every time.
    SetValue(envelope.time, 1.0);
    rig.set.StartVoice(rig.voice);
    const std::vector<float> slow = rig.Render(960);
    EXPECT_NEAR(slow[958], expected[479], 1e-6) << "sample 2k of the slow envelope is sample k";
}

// A block that notices a new engine rate rebuilds the envelope's ADSR there; while another thread
// holds the ADSR's lock the block does not wait for it, and a later block makes the rebuild.
TEST(ZeModulationSourcesTest, EnvelopeTakesANewRateInABlockWithoutWaitingForItsLock)
{
    ZeCriticalSectionLock lock;
    ZeEnvelopeSource envelope;
    envelope.adsr.lock = &lock;
    SourceRig rig(envelope);
    rig.set.GetTimeInfo().sampleRate = 48000.0;
    {
        const ZeAudioThreadScope block;
        rig.set.ProcessGlobal(64);
    }
    ASSERT_NEAR(envelope.adsr.voiceTemplate.attackEnd, 480, 1e-9);
    rig.set.GetTimeInfo().sampleRate = 96000.0;
    {
        ZeLockHeldElsewhere holder(lock);
        const ZeAudioThreadScope block;
        rig.set.ProcessGlobal(64);
        EXPECT_FALSE(holder.Finish()) << "the block waited for the ADSR's lock";
    }
    EXPECT_NEAR(envelope.adsr.voiceTemplate.attackEnd, 480, 1e-9) << "nothing rebuilt while the lock was held";
    {
        const ZeAudioThreadScope block;
        rig.set.ProcessGlobal(64);
    }
    EXPECT_NEAR(envelope.adsr.voiceTemplate.attackEnd, 960, 1e-9) << "the next block rebuilt it";
    EXPECT_FALSE(envelope.adsr.IsUpdatePending());
}

// Stages quantised to a quarter note last one beat of the host's tempo: the attack of 0.1 s peaks
// a beat after the start, and the same source follows a tempo change at its next note. An unknown
// tempo leaves the times as they are.
TEST(ZeModulationSourcesTest, EnvelopeStagesFollowTheHostTempo)
{
    const struct
    {
        const char* name;
        double tempo;
        int32_t peak; // the sample of the attack's end
    } cases[] = {
        {"120 BPM", 120.0, 24000},         {"60 BPM: twice as long", 60.0, 48000},       {"90 BPM", 90.0, 32000},
        {"back to 120 BPM", 120.0, 24000}, {"unknown tempo: not quantised", -1.0, 4800},
    };
    ZeEnvelopeSource envelope;
    envelope.adsr.adsrTempoSync = 7; // "1/4"
    envelope.adsr.settings.Attack = 0.1;
    envelope.adsr.effective = envelope.adsr.settings;
    envelope.adsr.Update();
    SourceRig rig(envelope);
    rig.set.GetTimeInfo().sampleRate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        rig.set.GetTimeInfo().tempo = c.tempo;
        rig.set.StartVoice(rig.voice);
        const std::vector<float> out = rig.Render(50000);
        const auto peak = std::max_element(out.begin(), out.end());
        EXPECT_EQ(*peak, 1.0f);
        EXPECT_EQ(peak - out.begin(), c.peak);
    }
}

// A tremolo synced to a quarter note runs at the host's tempo (one cycle per beat), also when the
// tempo changes during the note: the source renders as its ADSR driven directly at that tempo.
TEST(ZeModulationSourcesTest, EnvelopeTremoloFollowsTheHostTempo)
{
    constexpr int32_t kHalf = 24000;
    const struct
    {
        const char* name;
        double before;
        double after; // from sample kHalf on
    } cases[] = {
        {"60 BPM", 60.0, 60.0},
        {"120 BPM", 120.0, 120.0},
        {"120 BPM, then 60 during the note", 120.0, 60.0},
    };
    auto configure = [](ZeADSR& adsr)
    {
        adsr.tremoloSync = 15; // "1/4": a cycle per beat
        adsr.settings.Tremolo = 0.5;
        adsr.settings.Sustain = 1.0;
        adsr.effective = adsr.settings;
    };
    std::vector<std::vector<float>> renders;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeEnvelopeSource envelope;
        configure(envelope.adsr);
        envelope.adsr.Update();
        SourceRig rig(envelope);
        rig.set.GetTimeInfo().sampleRate = 48000.0;
        rig.set.GetTimeInfo().tempo = c.before;
        rig.set.StartVoice(rig.voice);
        std::vector<float> out = rig.Render(kHalf);
        rig.set.GetTimeInfo().tempo = c.after;
        const std::vector<float> rest = rig.Render(kHalf);
        out.insert(out.end(), rest.begin(), rest.end());

        ZeADSR reference;
        reference.sampleRate = 48000.0;
        configure(reference);
        reference.tempo = c.before;
        reference.Update();
        ZeADSRVoice voice;
        reference.StartVoice(voice, 0.0, nullptr);
        // In the rig's blocks, the tempo changed between the halves.
        std::vector<float> expected(2 * kHalf);
        const int32_t block = rig.set.GetBlockCapacity();
        for (int32_t half = 0; half < 2; ++half)
        {
            if (half == 1)
            {
                reference.tempo = c.after;
                reference.Update();
            }
            for (int32_t done = 0; done < kHalf; done += block)
                reference.ProcessBlock(voice, expected.data() + half * kHalf + done, std::min(block, kHalf - done),
                                       1.0);
        }
        ASSERT_TRUE(voice.tremoloActive);
        float worst = 0.0f;
        for (size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(out[i] - expected[i]));
        EXPECT_LT(worst, 1e-6f);
        renders.push_back(out);
    }
    EXPECT_NE(renders[0], renders[1]) << "the tremolo's rate depends on the tempo";
}

// While another thread holds the ADSR's lock (the settings window changing the curve), a block
// neither waits for it nor allocates: the voice renders on with the tempo and tremolo it had, and
// a Retrigger edge waits. The next block takes the new tempo and the edge.
TEST(ZeModulationSourcesTest, EnvelopeBlockDoesNotWaitForItsHeldLock)
{
    auto setUp = [](ZeEnvelopeSource& envelope)
    {
        envelope.adsr.tremoloSync = 15;
        envelope.adsr.settings.Tremolo = 0.5;
        envelope.adsr.effective = envelope.adsr.settings;
        envelope.adsr.Update();
    };
    ZeEnvelopeSource envelope, twin;
    setUp(envelope);
    setUp(twin);
    SourceRig rig(envelope), free(twin);
    ASSERT_EQ(envelope.adsr.lock, &envelope.adsrLock) << "the source gives its ADSR a lock";
    for (SourceRig* r : {&rig, &free})
    {
        r->set.GetTimeInfo().tempo = 120.0;
        r->set.StartVoice(r->voice);
        r->Render(4096); // in the sustain
    }
    constexpr int32_t kBlock = 256;
    // One block of the voice, counted; the buffer stays the set's until its next block.
    auto block = [](SourceRig& r, int32_t& allocations)
    {
        const ZeAllocationCount count;
        const ZeAudioThreadScope scope;
        r.set.ProcessGlobal(kBlock);
        r.set.ProcessVoice(r.voice, kBlock);
        const float* out = r.set.GetBuffer(&r.voice, nullptr, 0, kBlock);
        allocations = count.Count();
        return out;
    };
    int32_t allocations = -1;
    // The twin shows how the voice goes on at the tempo it had.
    const float* out = block(free, allocations);
    ASSERT_NE(out, nullptr);
    const std::vector<float> kept(out, out + kBlock);
    {
        ZeLockHeldElsewhere holder(envelope.adsrLock);
        rig.set.GetTimeInfo().tempo = 60.0;
        SetValue(envelope.retrigger, 1.0);
        out = block(rig, allocations);
        EXPECT_FALSE(holder.Finish()) << "the block waited for the ADSR's lock";
    }
    EXPECT_EQ(allocations, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<float>(out, out + kBlock), kept) << "the voice rendered on as before";
    EXPECT_GT(*std::max_element(kept.begin(), kept.end()), 0.05f) << "the sustain sounds";
    EXPECT_EQ(envelope.adsr.tempo, 120.0) << "the tempo waits for the next block";

    out = block(rig, allocations);
    EXPECT_EQ(allocations, 0) << "with the rebuild for the new tempo";
    EXPECT_EQ(envelope.adsr.tempo, 60.0) << "the next block took the tempo";
    ASSERT_NE(out, nullptr);
    EXPECT_GT(out[kBlock - 1] - out[0], 0.3f) << "and the edge, which restarted the attack";
}

TEST(ZeModulationSourcesTest, SineGainFollowsEnvelopeAndRandomWithAFixedSeed)
{
    auto render = [](uint64_t seed)
    {
        ZeSineTestPlugin* sine = new ZeSineTestPlugin();
        ZeTestHost host(sine);
        sine->SetupGainModulation(seed);
        const uint8_t on[3] = {0x90, 69, 127};
        sine->ProcessMIDIEvent(on);
        std::vector<float> out;
        for (int32_t block = 0; block < 8; ++block)
        {
            host.Process(256);
            out.insert(out.end(), host.outputs[0].begin(), host.outputs[0].end());
        }
        return out;
    };
    const std::vector<float> first = render(31), again = render(31);
    EXPECT_EQ(first, again) << "a fixed seed repeats sample for sample";
    EXPECT_NE(first, render(32));

    // The reference from the formulas: gain = clamp(1 + Depth x (env - 0.5 x random)) per sample,
    // with the sources run on their own voice of the same seed, times the sine.
    ZeEnvelopeSource envelope;
    ZeRandomSource random;
    envelope.Setup(nullptr, ZeString());
    random.Setup(nullptr, ZeString());
    ZeModulatorSet set;
    set.Add(&envelope, ZeString("Env 1"), ZeString());
    set.Add(&random, ZeString("Random"), ZeString());
    set.RebuildNameIndex();
    envelope.SetFlags(static_cast<uint8_t>(envelope.GetFlags() | kModulationSourceAlwaysActive));
    random.SetFlags(static_cast<uint8_t>(random.GetFlags() | kModulationSourceAlwaysActive));
    set.BindEngine(nullptr);
    ZeVoiceModulationState voice;
    set.AllocateVoiceState(voice);
    voice.SetSeed(31);
    set.StartVoice(voice);
    double phase = 0.0;
    for (int32_t block = 0; block < 8; ++block)
    {
        set.ProcessVoice(voice, 256);
        const float* e = set.GetBuffer(&voice, nullptr, 0, 256);
        const float* r = set.GetBuffer(&voice, nullptr, 1, 256);
        for (int32_t k = 0; k < 256; ++k)
        {
            const float m = e[k] + (-0.5f) * r[k];
            const float g = std::clamp(1.0f + m, 0.0f, 1.0f);
            const double expected = 1.0 * g * std::sin(6.283185307179586 * phase);
            phase += 440.0 / 48000.0;
            if (phase >= 1.0)
                phase -= 1.0;
            ASSERT_NEAR(first[static_cast<size_t>(block * 256 + k)], expected, 2e-6) << block << ":" << k;
        }
    }
}

TEST(ZeModulationSourcesTest, SineBlocksAllocateNothing)
{
    ZeSineTestPlugin* sine = new ZeSineTestPlugin();
    ZeTestHost host(sine);
    sine->SetupGainModulation(7);
    const uint8_t on[3] = {0x90, 60, 100};
    sine->ProcessMIDIEvent(on);
    host.Process(256);
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    const ZeAllocationCount count;
    for (int32_t block = 0; block < 16; ++block)
        sine->ProcessBasicPlugin(nullptr, outputs, 256);
    EXPECT_EQ(count.Count(), 0);
}

TEST(ZeModulationSourcesTest, ControllerSmoothingAndTimer)
{
    double controller = 0.0;
    uint8_t linear = 0;
    ZeControllerSource wheel;
    wheel.valueSource = &controller;
    wheel.linearMode = &linear;
    SourceRig rig(wheel);
    rig.set.StartVoice(rig.voice);
    rig.set.ProcessVoice(rig.voice, 64);
    EXPECT_TRUE(wheel.IsConstantForBlock(&rig.voice, rig.voice.GetSourceState(0), 64)) << "not moved";
    controller = 1.0;
    EXPECT_FALSE(wheel.IsConstantForBlock(&rig.voice, rig.voice.GetSourceState(0), 64));
    const std::vector<float> glide = rig.Render(481);
    EXPECT_EQ(glide[0], 0.0f);
    EXPECT_NEAR(glide[480], 1.0 - std::pow(std::exp(-1.0 / 480.0), 480), 1e-6) << "0.63 after 480 samples";

    controller = 0.0;
    linear = 1;
    rig.set.StartVoice(rig.voice);
    controller = 1.0;
    const std::vector<float> ramp = rig.Render(600);
    EXPECT_NEAR(ramp[240], 0.5, 1e-6);
    EXPECT_EQ(ramp[480], 1.0f) << "480 samples and no overshoot";
    EXPECT_EQ(ramp[599], 1.0f);

    wheel.smoothingTime = 0.0;
    controller = 0.0;
    const std::vector<float> jump = rig.Render(2);
    EXPECT_EQ(jump[1], 0.0f) << "no smoothing: the new value after one sample";

    for (double rate : {44100.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        ZeTimerSource timer;
        SourceRig t(timer);
        t.set.GetTimeInfo().sampleRate = rate;
        t.set.StartVoice(t.voice);
        EXPECT_EQ(t.set.GetValue(&t.voice, nullptr, 0, 256), 0.0) << "the value at the block start";
        std::vector<float> last;
        const int32_t blocks = static_cast<int32_t>(rate * 10.0 / 256.0) + 1;
        for (int32_t b = 0; b < blocks; ++b)
            last = t.Render(256);
        EXPECT_GT(last[255], 1.0f) << "keeps rising after 10 s";
        EXPECT_NEAR(last[255], (256.0 + (blocks * 256.0 - 1)) * 0.1 / rate, 1e-5);
    }
}

// The glide's pace is worked out from each block's own sample rate and smoothing time: one source
// whose blocks come at another rate (a host that changes it, with no reset between) glides over
// the same time, not over the sample count of an earlier rate.
TEST(ZeModulationSourcesTest, AControllerGlideTakesItsTimeAtTheSampleRateOfItsBlocks)
{
    struct Case
    {
        double rate;
        bool linear;
    } cases[] = {
        {48000.0, false}, {96000.0, false}, {96000.0, true}, {44100.0, true}, {44100.0, false}, {48000.0, true},
    };
    double controller = 0.0;
    uint8_t linear = 0;
    ZeControllerSource wheel;
    wheel.valueSource = &controller;
    wheel.linearMode = &linear;
    SourceRig rig(wheel);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << (c.linear ? " linear" : " exponential"));
        rig.set.GetTimeInfo().sampleRate = c.rate;
        linear = c.linear ? 1 : 0;
        controller = 0.0;
        rig.set.StartVoice(rig.voice);
        controller = 1.0;
        // The smoothing time of 10 ms in samples at this rate.
        const auto n = static_cast<int32_t>(std::lround(wheel.smoothingTime * c.rate));
        const std::vector<float> glide = rig.Render(n + 1);
        EXPECT_EQ(glide[0], 0.0f);
        if (c.linear)
        {
            EXPECT_NEAR(glide[static_cast<size_t>(n / 2)], static_cast<double>(n / 2) / n, 1e-6);
            EXPECT_LT(glide[static_cast<size_t>(n - 1)], 1.0f) << "still on its way one sample short";
            EXPECT_EQ(glide[static_cast<size_t>(n)], 1.0f);
        }
        else
        {
            EXPECT_NEAR(glide[static_cast<size_t>(n)], 1.0 - std::pow(std::exp(-1.0 / n), n), 1e-6)
                << "0.63 after one smoothing time";
        }
    }
}

TEST(ZeModulationSourcesTest, ALinearGlideWithoutSmoothingTimeTakesAnySwingInOneSample)
{
    struct Case
    {
        const char* name;
        double from;
        double to;
    } cases[] = {
        {"a bend from the bottom to the top", -1.0, 1.0},
        {"a bend from the top to the bottom", 1.0, -1.0},
        {"a wheel swing", 0.0, 1.0},
        {"a value beyond one swing", 0.0, 127.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double controller = c.from;
        uint8_t linear = 1;
        ZeControllerSource bend;
        bend.valueSource = &controller;
        bend.linearMode = &linear;
        bend.smoothingTime = 0.0;
        SourceRig rig(bend);
        rig.set.StartVoice(rig.voice);
        controller = c.to;
        const std::vector<float> out = rig.Render(4);
        EXPECT_EQ(out[0], static_cast<float>(c.from)) << "the voice's value at the block start";
        for (int32_t i = 1; i < 4; ++i)
            EXPECT_EQ(out[static_cast<size_t>(i)], static_cast<float>(c.to)) << "sample " << i;
    }
}

namespace
{
/// A ramped source's three steps made visible: the mapping doubles, the smoother adds 0.5 and
/// carries its last value on, the post-processing adds 100.
class DoublingRamp : public ZeVoiceSourceRamp
{
protected:
    double MapRampValue(const Context&, double value) noexcept override { return 2.0 * value; }
    void SmoothRamp(Context& context, double* buffer, int32_t k) noexcept override
    {
        for (int32_t i = 0; i < k; ++i)
            buffer[i] += 0.5;
        context.held = buffer[k - 1];
    }
    void PostProcessRamp(const Context&, double* buffer, int32_t k) noexcept override
    {
        for (int32_t i = 0; i < k; ++i)
            buffer[i] += 100.0;
    }
};
} // namespace

TEST(ZeModulationSourcesTest, RampRendererFollowsItsSwitches)
{
    struct Case
    {
        const char* name;
        bool smoothing;
        bool ramp;
        double start;
        double end;
        double expected[4];
    } cases[] = {
        {"smoothed ramp", true, true, 0.0, 1.0, {100.5, 101.0, 101.5, 102.0}},
        {"smoothed, ramp off: the mapped start held", true, false, 0.0, 1.0, {100.5, 100.5, 100.5, 100.5}},
        {"unsmoothed ramps even with the ramp off", false, false, 0.0, 1.0, {100.0, 100.5, 101.0, 101.5}},
        {"unsmoothed ramp", false, true, 0.0, 1.0, {100.0, 100.5, 101.0, 101.5}},
        {"flat block", false, true, 1.0, 1.0, {102.0, 102.0, 102.0, 102.0}},
        {"a step below 1e-10 holds the start", true, true, 0.0, 1e-11, {100.5, 100.5, 100.5, 100.5}},
        {"falling ramp", false, true, 1.0, 0.0, {102.0, 101.5, 101.0, 100.5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DoublingRamp ramp;
        ramp.smoothingEnabled = c.smoothing;
        ramp.rampEnabled = c.ramp;
        ZeVoiceSourceRamp::Context context;
        context.start = c.start;
        context.end = c.end;
        context.held = -7.0;
        double out[4] = {};
        const ZeAllocationCount count;
        ramp.Render(context, 4, out);
        EXPECT_EQ(count.Count(), 0);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(out[i], c.expected[i]) << i;
        EXPECT_EQ(context.held, c.smoothing ? c.expected[3] - 100.0 : -7.0) << "only the smoother moves it";
    }
}

TEST(ZeModulationSourcesTest, ControllerBlocksAllocateNothingAndSettleOnTheValue)
{
    for (uint8_t linear : {uint8_t(0), uint8_t(1)})
    {
        SCOPED_TRACE(int(linear));
        double controller = 0.25;
        ZeControllerSource wheel;
        wheel.valueSource = &controller;
        wheel.linearMode = &linear;
        wheel.smoothingTime = 0.001;
        SourceRig rig(wheel);
        rig.set.StartVoice(rig.voice);
        controller = 0.75;
        std::vector<float> out(256);
        const ZeAllocationCount count;
        for (int32_t block = 0; block < 8; ++block)
        {
            rig.set.ProcessGlobal(256);
            rig.set.ProcessVoice(rig.voice, 256);
            const float* buffer = rig.set.GetBuffer(&rig.voice, nullptr, 0, 256);
            ASSERT_NE(buffer, nullptr);
            std::copy(buffer, buffer + 256, out.begin());
        }
        EXPECT_EQ(count.Count(), 0);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.75f; }))
            << "the glide of 48 samples has ended on the value itself";
    }
}

TEST(ZeModulationSourcesTest, EnvelopeVoiceEventsFollowItsSwitches)
{
    struct Case
    {
        const char* name;
        bool trigger;
        bool releaseOnNoteOff;
        bool ris1;
        double pedal;
        bool noteOff;
        bool released; // the level has left the sustain of 0.5 after 4096 samples
    } cases[] = {
        {"plain: no release without one", false, false, true, 0.0, false, false},
        {"trigger mode releases by itself", true, false, true, 0.0, false, true},
        {"note-off ignored without release on note-off", false, false, true, 0.95, true, false},
        {"note-off releases with the pedal on and RIS1", false, true, true, 0.95, true, true},
        {"RIS1 off keeps it", false, true, false, 0.95, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeEnvelopeSource envelope;
        SourceRig rig(envelope);
        envelope.trigger = c.trigger;
        envelope.releaseOnNoteOff = c.releaseOnNoteOff;
        envelope.releaseIfSustainOn = c.ris1;
        rig.set.GetTimeInfo().sustain = c.pedal;
        rig.set.StartVoice(rig.voice);
        rig.Render(1024);
        if (c.noteOff)
            rig.set.NoteOffVoice(rig.voice);
        std::vector<float> out;
        for (int32_t b = 0; b < 8; ++b)
            out = rig.Render(512);
        EXPECT_EQ(out[511] < 0.25f, c.released) << out[511];
    }
}

// The ten shape values an envelope start takes for its voice.
constexpr int32_t kEnvelopeStartShapes[] = {ZeADSRParameters::Delay,      ZeADSRParameters::Attack,
                                            ZeADSRParameters::Hold,       ZeADSRParameters::Decay,
                                            ZeADSRParameters::Release,    ZeADSRParameters::Sustain,
                                            ZeADSRParameters::Smoothing,  ZeADSRParameters::AttackShape,
                                            ZeADSRParameters::DecayShape, ZeADSRParameters::ReleaseShape};

/// An envelope source whose set (with a key source after it) is known at its set-up, as an
/// instrument's is: its output and shape parameters are modulatable.
struct ModulatedEnvelope
{
    ModulatedEnvelope()
    {
        set.Add(&envelope, ZeString("Env"), ZeString());
        set.Add(&key, ZeString("Key"), ZeString());
        envelope.Setup(nullptr, ZeString());
        key.Setup(nullptr, ZeString());
        set.RebuildNameIndex();
    }
    ZeDoubleParameter& Shape(int32_t index) { return *envelope.shapeParameters.GetMember(index); }
    ZeModulatorSet set;
    ZeEnvelopeSource envelope;
    ZeKeyScaleSource key;
};

TEST(ZeModulationSourcesTest, TheEnvelopeKeepsTheModulationsOfItsParametersAndReadsItsShapeAtNoteStart)
{
    ModulatedEnvelope saved;
    ZeEnvelopeSource& envelope = saved.envelope;
    ASSERT_EQ(envelope.adsr.parameters, &envelope.shapeParameters.GetVoiceValues()) << "the voices read the block";
    for (ZeDoubleParameter* parameter : std::initializer_list<ZeDoubleParameter*>{
             &envelope.level, &envelope.levelOnTrigger, &envelope.time, &envelope.retrigger})
        ASSERT_NE(parameter->GetModulation(), nullptr) << parameter->GetNameText().ToUTF8();
    ASSERT_NE(saved.Shape(ZeADSRParameters::TremoloRate).GetModulation(), nullptr) << "all fourteen";
    EXPECT_TRUE(saved.Shape(ZeADSRParameters::Attack).GetModulation()->readAtNoteStart);

    // One slot on an output parameter and on the first, a middle and the last shape parameter.
    envelope.level.GetModulation()->AddSlot(1, -0.25, 1.0);
    envelope.retrigger.GetModulation()->AddSlot(1, 0.75, 1.0);
    saved.Shape(ZeADSRParameters::Delay).GetModulation()->AddSlot(1, 0.5, 1.0);
    saved.Shape(ZeADSRParameters::Release).GetModulation()->AddSlot(1, 0.125, 1.0);
    saved.Shape(ZeADSRParameters::TremoloRate).GetModulation()->AddSlot(1, -1.0, 1.0);
    envelope.SetCustomRun(true);
    EXPECT_FALSE(saved.Shape(ZeADSRParameters::Attack).GetModulation()->readAtNoteStart)
        << "in custom-run mode the gate starts the envelope at any time";
    ZeXMLElement root(ZeString("Env"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    envelope.Store(save);

    ModulatedEnvelope loaded;
    ZeStoreContext load{0, &root};
    loaded.envelope.Store(load);
    EXPECT_EQ(loaded.envelope.customRun, 1);
    const struct
    {
        const char* name;
        ZeDoubleParameter* parameter;
        double amount;
    } cases[] = {
        {"Level", &loaded.envelope.level, -0.25},
        {"Retrigger", &loaded.envelope.retrigger, 0.75},
        {"Delay", &loaded.Shape(ZeADSRParameters::Delay), 0.5},
        {"Release", &loaded.Shape(ZeADSRParameters::Release), 0.125},
        {"Tremolo rate", &loaded.Shape(ZeADSRParameters::TremoloRate), -1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeParameterModulation& m = *c.parameter->GetModulation();
        ASSERT_EQ(m.count, 1);
        EXPECT_EQ(m.GetSource(0, 0).index, 1);
        EXPECT_DOUBLE_EQ(m.GetSource(0, 0).amount->GetValue(), c.amount);
    }
    EXPECT_EQ(loaded.envelope.levelOnTrigger.GetModulation()->count, 0);
    EXPECT_EQ(loaded.Shape(ZeADSRParameters::Attack).GetModulation()->count, 0);
    for (int32_t i = 0; i < ZeADSRParameterBlock::kCount; ++i)
        EXPECT_FALSE(loaded.Shape(i).GetModulation()->readAtNoteStart) << "loaded in custom-run mode: " << i;

    // An element without "CustomRun" turns it off, and the shape is read at note start again.
    ZeXMLElement plain(ZeString("Env"));
    ZeStoreContext loadPlain{0, &plain};
    loaded.envelope.Store(loadPlain);
    EXPECT_EQ(loaded.envelope.customRun, 0);
    for (int32_t i = 0; i < ZeADSRParameterBlock::kCount; ++i)
        EXPECT_TRUE(loaded.Shape(i).GetModulation()->readAtNoteStart) << i;
    EXPECT_EQ(loaded.envelope.level.GetModulation()->count, 0) << "a missing modulation loads as none";
}

TEST(ZeModulationSourcesTest, EachSourceModulatesItsOwnParametersAndKeepsTheirModulations)
{
    // Per source: its modulatable parameters with their drift and note-start mark; the others
    // have no modulation.
    struct Member
    {
        const char* name;
        double drift;
        bool readAtNoteStart;
    };
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ZeModulationSource>()> make;
        std::function<std::vector<ZeDoubleParameter*>(ZeModulationSource&)> parameters;
        std::vector<Member> members; // in the order of parameters; null name: not modulatable
    };
    const auto as = [](auto* source) { return std::unique_ptr<ZeModulationSource>(source); };
    const Case cases[] = {
        {"random",
         [&] { return as(new ZeRandomSource()); },
         [](ZeModulationSource& s)
         {
             auto& r = static_cast<ZeRandomSource&>(s);
             return std::vector<ZeDoubleParameter*>{&r.level, &r.speed, &r.smoothness};
         },
         {{"Level", 0.0, false}, {nullptr, 0.0, false}, {nullptr, 0.0, false}}},
        {"process",
         [&] { return as(new ZeProcessSource()); },
         [](ZeModulationSource& s)
         {
             auto& r = static_cast<ZeProcessSource&>(s);
             return std::vector<ZeDoubleParameter*>{&r.input, &r.level, &r.offset, &r.attack, &r.release, &r.rms};
         },
         {{"Input", 0.0, false},
          {"Level", 0.0, false},
          {"Offset", 0.0, false},
          {"Attack", 0.1, false},
          {"Release", 0.1, false},
          {"RMS", 0.1, false}}},
        {"attack",
         [&] { return as(new ZeAttackSource()); },
         [](ZeModulationSource& s)
         {
             auto& r = static_cast<ZeAttackSource&>(s);
             return std::vector<ZeDoubleParameter*>{&r.level, &r.time};
         },
         {{"Level", 0.0, false}, {"Time", 0.1, false}}},
        {"oscillator",
         [&] { return as(new ZeOscillatorSource()); },
         [](ZeModulationSource& s)
         {
             auto& r = static_cast<ZeOscillatorSource&>(s);
             return std::vector<ZeDoubleParameter*>{&r.level,  &r.rate,  &r.initialPhase, &r.delay,
                                                    &r.fadeIn, &r.depth, &r.semitones,    &r.cents};
         },
         {{"Level", 0.0, false},
          {"Rate", 0.05, false},
          {"Initial phase", 1.0, true},
          {"Delay", 0.0, true},
          {"Fade-in", 0.0, true},
          {"Depth", 0.0, false},
          {"Semitones", 0.0, false},
          {"Cents", 0.2, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto rig = [&](ZeModulatorSet& set, ZeKeyScaleSource& key)
        {
            std::unique_ptr<ZeModulationSource> source = c.make();
            set.Add(source.get(), ZeString("Source"), ZeString());
            set.Add(&key, ZeString("Key"), ZeString());
            source->Setup(nullptr, ZeString());
            set.RebuildNameIndex();
            return source;
        };
        ZeModulatorSet set;
        ZeKeyScaleSource key;
        std::unique_ptr<ZeModulationSource> source = rig(set, key);
        const std::vector<ZeDoubleParameter*> parameters = c.parameters(*source);
        ASSERT_EQ(parameters.size(), c.members.size());
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            ZeParameterModulation* modulation = parameters[i]->GetModulation();
            if (c.members[i].name == nullptr)
            {
                EXPECT_EQ(modulation, nullptr) << i;
                continue;
            }
            SCOPED_TRACE(c.members[i].name);
            ASSERT_NE(modulation, nullptr);
            EXPECT_NEAR(modulation->GetAnalogDrift()->GetValue(), c.members[i].drift, 1e-12);
            EXPECT_EQ(modulation->readAtNoteStart, c.members[i].readAtNoteStart);
            modulation->AddSlot(1, 0.25 + 0.0625 * static_cast<double>(i), 1.0);
        }
        ZeXMLElement root(ZeString("Source"));
        ZeStoreContext save{ZeStoreContext::kSaving, &root};
        source->Store(save);

        ZeModulatorSet loadedSet;
        ZeKeyScaleSource loadedKey;
        std::unique_ptr<ZeModulationSource> loaded = rig(loadedSet, loadedKey);
        ZeStoreContext load{0, &root};
        loaded->Store(load);
        const std::vector<ZeDoubleParameter*> loadedParameters = c.parameters(*loaded);
        for (size_t i = 0; i < loadedParameters.size(); ++i)
        {
            if (c.members[i].name == nullptr)
                continue;
            SCOPED_TRACE(c.members[i].name);
            ZeParameterModulation& m = *loadedParameters[i]->GetModulation();
            ASSERT_EQ(m.count, 1) << "the modulation was kept";
            EXPECT_EQ(m.GetSource(0, 0).index, 1);
            EXPECT_DOUBLE_EQ(m.GetSource(0, 0).amount->GetValue(), 0.25 + 0.0625 * static_cast<double>(i));
        }
        // A voice of the source with every modulation in use starts and plays without allocating.
        loaded->SetFlags(static_cast<uint8_t>(loaded->GetFlags() | kModulationSourceAlwaysActive));
        loadedSet.BindEngine(nullptr);
        ZeVoiceModulationState voice;
        loadedSet.AllocateVoiceState(voice);
        voice.note = 84;
        int32_t allocations = -1;
        {
            const ZeAllocationCount count;
            const ZeAudioThreadScope scope;
            loadedSet.StartVoice(voice);
            for (int32_t block = 0; block < 3; ++block)
            {
                loadedSet.ProcessGlobal(128);
                loadedSet.ProcessVoice(voice, 128);
                (void)loadedSet.GetBuffer(&voice, nullptr, 0, 128);
            }
            allocations = count.Count();
        }
        EXPECT_EQ(allocations, 0);
    }
    // Without a set at set-up a source's parameters stay unmodulated.
    ZeRandomSource alone;
    alone.Setup(nullptr, ZeString());
    EXPECT_EQ(alone.level.GetModulation(), nullptr);
}

TEST(ZeModulationSourcesTest, AnEnvelopeWithAModulatedShapeStartsAndRendersItsVoicesWithoutAllocating)
{
    ModulatedEnvelope f;
    f.Shape(ZeADSRParameters::Attack).GetModulation()->AddSlot(1, 1.0, 1.0);
    f.Shape(ZeADSRParameters::Release).GetModulation()->AddSlot(1, -0.5, 1.0);
    f.envelope.level.GetModulation()->AddSlot(1, 0.5, 1.0);
    f.envelope.SetFlags(static_cast<uint8_t>(f.envelope.GetFlags() | kModulationSourceAlwaysActive));
    f.set.BindEngine(nullptr);
    ZeVoiceModulationState voice;
    f.set.AllocateVoiceState(voice);
    voice.note = 96;
    int32_t allocations = -1;
    {
        const ZeAllocationCount count;
        const ZeAudioThreadScope scope;
        f.set.StartVoice(voice);
        for (int32_t block = 0; block < 4; ++block)
        {
            f.set.ProcessGlobal(256);
            f.set.ProcessVoice(voice, 256);
            (void)f.set.GetBuffer(&voice, nullptr, 0, 256);
        }
        f.set.ReleaseVoice(voice);
        f.set.ProcessGlobal(256);
        f.set.ProcessVoice(voice, 256);
        (void)f.set.GetBuffer(&voice, nullptr, 0, 256);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
}

// A start of the primary voice's envelope shows, on Level on trigger and on the ten shape values a
// start takes, the values the voice took (a parameter whose modulation does nothing shows none);
// its release clears them, and so does a start in custom-run mode. Another voice leaves them.
TEST(ZeModulationSourcesTest, AnEnvelopeStartShowsTheValuesItTookUntilItsRelease)
{
    ModulatedEnvelope f;
    ZeEnvelopeSource& envelope = f.envelope;
    std::vector<ZeDoubleParameter*> shown{&envelope.levelOnTrigger};
    for (int32_t index : kEnvelopeStartShapes)
        shown.push_back(&f.Shape(index));
    // The key scale moves Level on trigger, Attack and Decay; the others are left without drift, so
    // that their modulations do nothing.
    for (ZeDoubleParameter* parameter : shown)
        parameter->GetModulation()->SetDriftDepth(0.0);
    envelope.levelOnTrigger.GetModulation()->AddSlot(1, -0.5, 1.0);
    f.Shape(ZeADSRParameters::Attack).GetModulation()->AddSlot(1, 1.0, 1.0);
    f.Shape(ZeADSRParameters::Decay).GetModulation()->AddSlot(1, -0.5, 1.0);
    envelope.SetFlags(static_cast<uint8_t>(envelope.GetFlags() | kModulationSourceAlwaysActive));
    f.set.BindEngine(nullptr);
    // A value left from an earlier modulated start.
    f.Shape(ZeADSRParameters::Hold).GetModulation()->NotePrimaryVoiceValue(nullptr, 0.25);
    ZeVoiceModulationState voice;
    f.set.AllocateVoiceState(voice);
    voice.note = 96;
    const auto expectNone = [&shown](const char* when)
    {
        for (ZeDoubleParameter* parameter : shown)
            EXPECT_EQ(parameter->GetModulation()->GetPrimaryVoiceValue(), ZeParameterModulation::kNoValue)
                << when << ": " << parameter->GetNameText().ToUTF8();
    };

    int32_t allocations = -1;
    {
        const ZeAllocationCount count;
        const ZeAudioThreadScope scope;
        f.set.StartVoice(voice);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    const auto* state = voice.GetSourceState(0);
    ASSERT_NE(state, nullptr);
    std::vector<double> started;
    for (ZeDoubleParameter* parameter : shown)
    {
        SCOPED_TRACE(parameter->GetNameText().ToUTF8());
        const double value = parameter->GetModulation()->GetPrimaryVoiceValue();
        started.push_back(value);
        if (parameter == &envelope.levelOnTrigger || parameter == &f.Shape(ZeADSRParameters::Attack) ||
            parameter == &f.Shape(ZeADSRParameters::Decay))
        {
            ASSERT_NE(value, ZeParameterModulation::kNoValue);
            if (parameter != &envelope.levelOnTrigger)
            {
                EXPECT_DOUBLE_EQ(value, parameter->GetLastModulatedPosition()) << "the value the voice took";
            }
        }
        else
        {
            EXPECT_EQ(value, ZeParameterModulation::kNoValue);
        }
    }
    // Blocks leave them; another voice's start does too.
    for (int32_t block = 0; block < 4; ++block)
    {
        f.set.ProcessGlobal(256);
        f.set.ProcessVoice(voice, 256);
        (void)f.set.GetBuffer(&voice, nullptr, 0, 256);
    }
    ZeVoiceModulationState other;
    f.set.AllocateVoiceState(other);
    other.context.voice = 1;
    other.note = 30;
    f.set.StartVoice(other);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i]->GetModulation()->GetPrimaryVoiceValue(), started[i]) << shown[i]->GetNameText().ToUTF8();
    {
        const ZeAllocationCount count;
        const ZeAudioThreadScope scope;
        f.set.ReleaseVoice(voice);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    expectNone("released");

    // A custom-run start waits for the gate and shows nothing.
    f.set.StartVoice(voice);
    ASSERT_NE(f.Shape(ZeADSRParameters::Attack).GetModulation()->GetPrimaryVoiceValue(),
              ZeParameterModulation::kNoValue);
    envelope.SetCustomRun(true);
    f.set.StartVoice(voice);
    expectNone("custom run");
}

// A retrigger starts the envelope from the shared settings and works none of the voice's shape values
// out for the sound; for the primary voice it still shows their values modulated for the voice. The
// display draws nothing from the voice's random stream that the voice would notice: a voice that
// shows (voice 0) and one that does not (voice 1) render bit for bit alike, through the retrigger
// and through the next start, which takes exactly the values the retrigger showed.
TEST(ZeModulationSourcesTest, ARetriggerShowsTheVoiceValuesWithoutChangingTheSound)
{
    struct Rig
    {
        explicit Rig(int32_t index)
        {
            ZeEnvelopeSource& envelope = f.envelope;
            // The key scale moves Delay and Attack; Attack, Decay, Release, Sustain and the three
            // shapes drift by default; Hold is left without drift, so that its modulation does
            // nothing.
            f.Shape(ZeADSRParameters::Delay).GetModulation()->AddSlot(1, 0.5, 1.0);
            f.Shape(ZeADSRParameters::Attack).GetModulation()->AddSlot(1, 1.0, 1.0);
            f.Shape(ZeADSRParameters::Hold).GetModulation()->SetDriftDepth(0.0);
            // The times a little way up their ranges, so that no modulated one is clamped at 0 (the
            // delay stays short, so that the envelope sounds in every block).
            for (int32_t index : {ZeADSRParameters::Attack, ZeADSRParameters::Decay, ZeADSRParameters::Release})
            {
                f.Shape(index).SetNormalizedValue(0.25);
                f.Shape(index).Snapshot();
            }
            envelope.SetFlags(static_cast<uint8_t>(envelope.GetFlags() | kModulationSourceAlwaysActive));
            f.set.BindEngine(nullptr);
            f.set.GetDriftSettings() = {true, false, 0.5, 0.5};
            f.set.AllocateVoiceState(voice);
            voice.SetSeed(0x1234567);
            voice.context.voice = index;
            voice.note = 90;
        }
        void Render(std::vector<float>& out, int32_t n)
        {
            f.set.ProcessGlobal(n);
            f.set.ProcessVoice(voice, n);
            const float* buffer = f.set.GetBuffer(&voice, nullptr, 0, n);
            ASSERT_NE(buffer, nullptr);
            out.insert(out.end(), buffer, buffer + n);
        }
        std::vector<double> Shown()
        {
            std::vector<double> values;
            for (int32_t index : kEnvelopeStartShapes)
                values.push_back(f.Shape(index).GetModulation()->GetPrimaryVoiceValue());
            return values;
        }
        ModulatedEnvelope f;
        ZeVoiceModulationState voice;
        std::vector<float> out;
    };
    Rig shown(0);
    Rig hidden(1);
    const auto none = ZeParameterModulation::kNoValue;
    const std::vector<double> moved = {1, 1, 0, 1, 1, 1, 0, 1, 1, 1}; // 1: the modulation moves it

    for (Rig* rig : {&shown, &hidden})
    {
        rig->f.set.StartVoice(rig->voice);
        rig->Render(rig->out, 512);
        rig->f.set.ReleaseVoice(rig->voice);
        rig->Render(rig->out, 512);
    }
    for (double value : shown.Shown())
        ASSERT_EQ(value, none) << "the release cleared them";

    // A retrigger call, then a rising Retrigger gate inside a block.
    int32_t allocations = -1;
    std::vector<double> afterRetrigger;
    for (Rig* rig : {&shown, &hidden})
    {
        {
            const ZeAllocationCount count;
            const ZeAudioThreadScope scope;
            rig->f.set.RetriggerVoice(rig->voice);
            allocations = count.Count();
        }
        EXPECT_EQ(allocations, 0);
        if (rig == &shown)
            afterRetrigger = shown.Shown();
        rig->Render(rig->out, 256);
        rig->f.set.ReleaseVoice(rig->voice);
        rig->Render(rig->out, 256);
        SetValue(rig->f.envelope.retrigger, 1.0);
        {
            const ZeAllocationCount count;
            const ZeAudioThreadScope scope;
            rig->Render(rig->out, 256);
            allocations = count.Count();
        }
        EXPECT_EQ(allocations, 0);
    }
    const std::vector<double> afterGate = shown.Shown();
    for (size_t i = 0; i < moved.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(afterRetrigger[i] != none, moved[i] != 0);
        EXPECT_EQ(afterGate[i] != none, moved[i] != 0);
    }
    EXPECT_EQ(afterRetrigger, afterGate) << "nothing drew from the stream between the two";

    for (double value : hidden.Shown())
        EXPECT_EQ(value, none) << "another voice shows nothing";

    // The next start takes what the gate's retrigger showed: the display left the stream as it was.
    // (The gate goes off first, so that the start renders from the values it took.)
    for (Rig* rig : {&shown, &hidden})
    {
        SetValue(rig->f.envelope.retrigger, 0.0);
        rig->Render(rig->out, 256);
    }
    shown.f.set.StartVoice(shown.voice);
    EXPECT_EQ(shown.Shown(), afterGate);
    hidden.f.set.StartVoice(hidden.voice);
    for (Rig* rig : {&shown, &hidden})
        rig->Render(rig->out, 512);
    EXPECT_EQ(shown.voice.seed, hidden.voice.seed);
    ASSERT_EQ(shown.out.size(), hidden.out.size());
    for (size_t i = 0; i < shown.out.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(shown.out[i]), std::bit_cast<uint32_t>(hidden.out[i])) << "sample " << i;
}

// A modulation reads a moving source when one of the sources it would read moves when read: a
// source of its slots (the envelope moves on as it renders, the key scale holds its value) or of its
// direct slots; a switched-off modulation reads no slot.
TEST(ZeModulationSourcesTest, AModulationKnowsWhetherItReadsASourceThatMovesWhenRead)
{
    EXPECT_TRUE(ZeEnvelopeSource().ReadMovesState());
    EXPECT_FALSE(ZeKeyScaleSource().ReadMovesState());
    const struct Case
    {
        const char* name;
        std::vector<int32_t> slots; // set indices: 0 the envelope, 1 the key scale
        bool directEnvelope;
        bool switchedOff;
        bool reads;
    } cases[] = {
        {"no slot", {}, false, false, false},
        {"the key scale", {1}, false, false, false},
        {"the key scale and the envelope", {1, 0}, false, false, true},
        {"the envelope, switched off", {0}, false, true, false},
        {"a direct slot on the envelope", {1}, true, false, true},
        {"a direct slot, switched off", {}, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModulatedEnvelope f;
        ZeParameterModulation& modulation = *f.Shape(ZeADSRParameters::Decay).GetModulation();
        for (int32_t index : c.slots)
            modulation.AddSlot(index, 0.5, 1.0);
        if (c.directEnvelope)
        {
            modulation.directSlots.push_back({&f.envelope, 0.5f});
            modulation.directCount = 1;
        }
        if (c.switchedOff)
            modulation.enabled = false;
        EXPECT_EQ(modulation.ReadsAMovingSource(), c.reads);
    }
}

TEST(ZeModulationSourcesTest, EnvelopeRetriggerCustomRunAndLevelOnTrigger)
{
    ZeEnvelopeSource envelope;
    SourceRig rig(envelope);
    rig.set.StartVoice(rig.voice);
    rig.Render(4096); // in the sustain
    SetValue(envelope.retrigger, 0.5);
    EXPECT_NEAR(rig.Render(16)[0], 0.5, 1e-6) << "0.5 counts as off";
    SetValue(envelope.retrigger, 0.51);
    EXPECT_GT(rig.Render(600)[479], 0.7f) << "a rising gate restarts the attack from the current level";

    // Custom run: nothing until the gate rises; a voice without it reports finished and outputs zeros.
    ZeEnvelopeSource custom;
    SourceRig c(custom);
    custom.customRun = true;
    c.set.StartVoice(c.voice);
    const std::vector<float> silent = c.Render(256);
    EXPECT_EQ(silent[255], 0.0f);
    EXPECT_TRUE(custom.IsFinished(c.voice.GetSourceState(0)));
    SetValue(custom.retrigger, 1.0);
    EXPECT_GT(c.Render(600)[479], 0.9f);
    SetValue(custom.retrigger, 0.0);
    std::vector<float> tail;
    for (int32_t b = 0; b < 8; ++b)
        tail = c.Render(1024);
    EXPECT_NEAR(tail[1023], 0.0f, 1e-6) << "the falling gate released it";

    // Level on trigger is taken at the start and kept.
    ZeEnvelopeSource held;
    SourceRig h(held);
    SetValue(held.levelOnTrigger, 0.5);
    h.set.StartVoice(h.voice);
    SetValue(held.levelOnTrigger, 2.0);
    EXPECT_NEAR(h.Render(4096)[4095], 0.25, 1e-6);

    // Stored without "RIS0": release if sustain off is on.
    ZeXMLElement root(ZeString("Env1"));
    held.releaseIfSustainOff = false;
    ZeStoreContext load{0, &root};
    held.Store(load);
    EXPECT_TRUE(held.releaseIfSustainOff);
    EXPECT_FALSE(held.customRun);
}

// The note sources and the attack curve keep one number per voice in the shared basic record: each
// asks for its size, and the record starts at zero whatever the memory held before.
TEST(ZeModulationSourcesTest, NoteAndAttackSourcesKeepTheBasicVoiceRecord)
{
    ZeKeyScaleSource key;
    ZeVelocityScaleSource velocity;
    ZeVelocityOffScaleSource releaseVelocity;
    ZeAttackSource attack;
    struct Case
    {
        const char* name;
        ZeModulationSource* source;
    } cases[] = {{"key scale", &key},
                 {"velocity scale", &velocity},
                 {"release velocity scale", &releaseVelocity},
                 {"attack", &attack}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        alignas(16) unsigned char memory[sizeof(ZeBasicVoiceState)];
        std::memset(memory, 0x5A, sizeof memory);
        EXPECT_EQ(c.source->InitVoiceState(nullptr), static_cast<int32_t>(sizeof(ZeBasicVoiceState)));
        EXPECT_EQ(memory[0], 0x5A) << "asking for the size writes nothing";
        EXPECT_EQ(c.source->InitVoiceState(memory), static_cast<int32_t>(sizeof(ZeBasicVoiceState)));
        auto* state = std::launder(reinterpret_cast<ZeBasicVoiceState*>(memory));
        EXPECT_EQ(state->value, 0.0);
        for (uint64_t word : state->words)
            EXPECT_EQ(word, 0u);
        state->~ZeBasicVoiceState();
    }
}

TEST(ZeModulationSourcesTest, VoiceStatesStartWithTheirMarks)
{
    ZeEnvelopeSource envelope;
    ZeRandomSource random;
    ZeProcessSource process;
    for (ZeModulationSource* source :
         {static_cast<ZeModulationSource*>(&envelope), static_cast<ZeModulationSource*>(&random),
          static_cast<ZeModulationSource*>(&process)})
    {
        alignas(16) unsigned char memory[4096];
        std::memset(memory, 0x5A, sizeof memory);
        const int32_t size = source->InitVoiceState(nullptr);
        EXPECT_GT(size, 0);
        EXPECT_LE(size, 4096);
        EXPECT_EQ(memory[0], 0x5A) << "asking for the size writes nothing";
        EXPECT_EQ(source->InitVoiceState(memory), size);
        reinterpret_cast<ZeModulationVoiceState*>(memory)->~ZeModulationVoiceState();
    }
    alignas(16) unsigned char memory[4096];
    std::memset(memory, 0x5A, sizeof memory);
    envelope.InitVoiceState(memory);
    auto* state = reinterpret_cast<ZeEnvelopeVoiceState*>(memory);
    ZeModulatorSet set;
    set.Add(&envelope, ZeString("Env 1"), ZeString());
    EXPECT_TRUE(envelope.IsFinished(reinterpret_cast<ZeModulationVoiceState*>(state))) << "never started";
    reinterpret_cast<ZeModulationVoiceState*>(memory)->~ZeModulationVoiceState();
    // The record's marks: position -1e50 and countdown 1e50, whatever the memory held.
    ZeADSRVoice fresh;
    EXPECT_EQ(fresh.position, -1e50);
    EXPECT_EQ(fresh.countdown, 1e50);
}

// "Random for each target" gives each target of a voice its own stream, in the room reserved when
// the voice state is built (sixteen at least): a block with more targets than that allocates
// nothing, the extra targets sharing the voice's one stream.
TEST(ZeModulationSourcesTest, RandomStreamsPerTargetNeverGrowInABlock)
{
    ZeRandomSource random;
    SourceRig rig(random, 3);
    ASSERT_TRUE(random.randomTarget.IsOn());
    rig.set.StartVoice(rig.voice);
    std::vector<std::unique_ptr<ZeDoubleParameter>> targets;
    for (int32_t i = 0; i < 20; ++i)
        targets.push_back(std::make_unique<ZeDoubleParameter>());
    std::vector<float> first(targets.size());
    {
        const ZeAllocationCount count;
        for (int32_t block = 0; block < 3; ++block)
        {
            rig.set.ProcessGlobal(64);
            rig.set.ProcessVoice(rig.voice, 64);
            for (size_t t = 0; t < targets.size(); ++t)
                if (const float* out = rig.set.GetBuffer(&rig.voice, targets[t].get(), 0, 64))
                    first[t] = out[0];
        }
        EXPECT_EQ(count.Count(), 0);
    }
    // The first sixteen targets play sixteen streams of their own.
    std::set<float> distinct(first.begin(), first.begin() + 16);
    EXPECT_EQ(distinct.size(), 16u);
}

TEST(ZeModulationSourcesTest, SetAndSourceStoresRoundTrip)
{
    ZeRandomSource random;
    ZeKeyScaleSource key;
    random.Setup(nullptr, ZeString());
    key.Setup(nullptr, ZeString());
    ZeModulatorSet set;
    set.Add(&random, ZeString("Random 1"), ZeString());
    set.Add(&key, ZeString("Key scale"), ZeString());
    set.RebuildNameIndex();
    SetValue(random.speed, 2.0);
    SetValue(random.smoothness, -0.5);
    random.bipolar = true;
    random.randomTarget.SetOn(false);
    key.followPitchBend = true;
    ZeXMLElement root(ZeString("Modulators"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    set.Store(save);
    ZeXMLElement* item = root.FindSubItem(ZeString("Random1"));
    ASSERT_NE(item, nullptr) << "the sub-item is named by the letters and digits of the name";
    EXPECT_NE(root.FindSubItem(ZeString("Keyscale")), nullptr);

    ZeRandomSource loadedRandom;
    ZeKeyScaleSource loadedKey;
    loadedRandom.Setup(nullptr, ZeString());
    loadedKey.Setup(nullptr, ZeString());
    ZeModulatorSet loaded;
    loaded.Add(&loadedRandom, ZeString("Random 1"), ZeString());
    loaded.Add(&loadedKey, ZeString("Key scale"), ZeString());
    ZeStoreContext load{0, &root};
    loaded.Store(load);
    EXPECT_DOUBLE_EQ(loadedRandom.speed.GetValue(), 2.0);
    EXPECT_DOUBLE_EQ(loadedRandom.smoothness.GetValue(), -0.5);
    EXPECT_TRUE(loadedRandom.bipolar);
    EXPECT_FALSE(loadedRandom.randomTarget.IsOn());
    EXPECT_TRUE(loadedKey.followPitchBend);

    // A source that writes nothing leaves no empty sub-item behind.
    TestQuietSource quiet;
    ZeModulatorSet quietSet;
    quietSet.Add(&quiet, ZeString("Quiet"), ZeString());
    ZeXMLElement empty(ZeString("Modulators"));
    ZeStoreContext saveEmpty{ZeStoreContext::kSaving, &empty};
    quietSet.Store(saveEmpty);
    EXPECT_EQ(empty.GetSubItemCount(), 0);
}

TEST(ZeModulationSourcesTest, TheAttackCurveRunsOverItsTimeOrItsSyncedLength)
{
    struct Case
    {
        const char* name;
        bool sync;
        double tempo;
        double time;
        double level;
        int32_t length; // samples to the curve's end
    };
    const Case cases[] = {
        {"Time 0.1 s at 48 kHz", false, 120.0, 0.1, 1.0, 4800},
        {"Time 1 s, level 0.5", false, 120.0, 1.0, 0.5, 48000},
        {"synchronised to the default quarter note at 120 bpm", true, 120.0, 0.1, 1.0, 24000},
        {"synchronised, tempo unknown: at its end at once", true, -1.0, 0.1, 1.0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeAttackSource attack;
        SourceRig rig(attack);
        SetValue(attack.time, c.time);
        SetValue(attack.level, c.level);
        attack.sync.Header.SetNormalizedValue(c.sync ? 1.0 : 0.0);
        rig.set.GetTimeInfo().sampleRate = 48000.0;
        rig.set.GetTimeInfo().tempo = c.tempo;
        rig.set.StartVoice(rig.voice);
        std::vector<float> out;
        const int32_t total = std::max(c.length, 1) + 512;
        while (static_cast<int32_t>(out.size()) < total)
        {
            const std::vector<float> block = rig.Render(512);
            out.insert(out.end(), block.begin(), block.end());
        }
        // The line from 1 to 0: 1 - i / length, then 0 from the curve's end on.
        if (c.length > 0)
        {
            EXPECT_NEAR(out[0], c.level, 1e-6);
            EXPECT_NEAR(out[static_cast<size_t>(c.length / 2)], 0.5 * c.level, 1e-4);
            EXPECT_NEAR(out[static_cast<size_t>(c.length / 4)], 0.75 * c.level, 1e-4);
        }
        EXPECT_NEAR(out[static_cast<size_t>(c.length)], 0.0, 1e-4);
        EXPECT_NEAR(out.back(), 0.0, 1e-6) << "the curve holds its end value";
    }
}

TEST(ZeModulationSourcesTest, AnAttackRestartsOnALegatoNoteOnlyWithMonoRestart)
{
    for (const bool restart : {false, true})
    {
        SCOPED_TRACE(restart ? "mono restart" : "no mono restart");
        ZeAttackSource attack;
        SourceRig rig(attack);
        SetValue(attack.time, 0.1);
        attack.monoRestart = restart;
        rig.set.GetTimeInfo().sampleRate = 48000.0;
        rig.set.StartVoice(rig.voice);
        rig.Render(2400);
        rig.set.RetriggerVoice(rig.voice);
        const std::vector<float> next = rig.Render(16);
        EXPECT_NEAR(next[0], restart ? 1.0 : 0.5, 1e-4);
    }
}

TEST(ZeModulationSourcesTest, TheAttackStoresItsSettingsAndCurveAndRendersWithoutAllocating)
{
    ZeAttackSource attack;
    attack.Setup(nullptr, ZeString());
    SetValue(attack.level, 0.25);
    SetValue(attack.time, 2.0);
    attack.monoRestart = true;
    attack.sync.Header.SetNormalizedValue(1.0);
    attack.curve.GetEnvelope().Reset(0.0, 1.0);
    ZeXMLElement root(ZeString("Attack"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    attack.Store(save);
    EXPECT_NE(root.FindSubItem(ZeString("Envelope")), nullptr);

    ZeAttackSource loaded;
    SourceRig rig(loaded);
    ZeStoreContext load{0, &root};
    loaded.Store(load);
    EXPECT_DOUBLE_EQ(loaded.level.GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(loaded.time.GetValue(), 2.0);
    EXPECT_TRUE(loaded.monoRestart);
    EXPECT_TRUE(loaded.sync.IsOn());
    loaded.curve.Rebuild();
    EXPECT_NEAR(loaded.curve.Evaluate(0.25), 0.25, 1e-9) << "the rising curve came back";

    // A state without the curve gives the line from 1 to 0 again.
    root.RemoveSubItems(ZeString("Envelope"));
    ZeStoreContext again{0, &root};
    loaded.Store(again);
    loaded.curve.Rebuild();
    EXPECT_NEAR(loaded.curve.Evaluate(0.25), 0.75, 1e-9);

    loaded.sync.Header.SetNormalizedValue(0.0);
    rig.set.StartVoice(rig.voice);
    rig.Render(256);
    const ZeAllocationCount count;
    for (int32_t block = 0; block < 8; ++block)
    {
        rig.set.ProcessGlobal(256);
        rig.set.ProcessVoice(rig.voice, 256);
        rig.set.GetBuffer(&rig.voice, nullptr, 0, 256);
    }
    EXPECT_EQ(count.Count(), 0);
}

namespace
{
/// An oscillator source in a rig of its own at 48 kHz, its voice started.
struct OscillatorRig
{
    explicit OscillatorRig(uint64_t seed = 1)
        : rig(source, seed)
    {
        rig.set.GetTimeInfo().sampleRate = 48000.0;
    }
    void Start() { rig.set.StartVoice(rig.voice); }
    /// The plain shape, mapped to 0 .. 1, at phase start + i x increment.
    float Expected(double start, double increment, int32_t i)
    {
        const double x = start + i * increment;
        return 0.5f * source.GetGenerator().GetValue(x - std::floor(x)) + 0.5f;
    }
    ZeOscillatorSource source;
    SourceRig rig;
};
} // namespace

TEST(ZeModulationSourcesTest, TheOscillatorPlaysItsShapeAtItsRateWithDelayFadeInAndCycles)
{
    const double inc = 100.0 / 48000.0; // 480 samples a cycle
    struct Case
    {
        const char* name;
        double delay;
        double fadeIn;
        int32_t cycles;
        bool bipolar;
    };
    const Case cases[] = {
        {"plain", 0.0, 0.0, 64, false},
        {"bipolar", 0.0, 0.0, 64, true},
        {"delayed by 10 ms", 0.01, 0.0, 64, false},
        {"faded in over 10 ms", 0.0, 0.01, 64, false},
        {"two cycles", 0.0, 0.0, 2, false},
        {"two cycles, bipolar", 0.0, 0.0, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OscillatorRig o;
        SetValue(o.source.rate, 100.0);
        SetValue(o.source.delay, c.delay);
        SetValue(o.source.fadeIn, c.fadeIn);
        o.source.cycles.SetValue(c.cycles);
        o.source.bipolar = c.bipolar;
        o.Start();
        std::vector<float> out;
        for (int32_t block = 0; block < 6; ++block)
        {
            const std::vector<float> b = o.rig.Render(256);
            out.insert(out.end(), b.begin(), b.end());
        }
        const int32_t delayed = static_cast<int32_t>(std::lround(c.delay * 48000.0));
        const int32_t fade = static_cast<int32_t>(std::lround(c.fadeIn * 48000.0));
        for (int32_t i = 0; i < static_cast<int32_t>(out.size()); i += 7)
        {
            // Silence inside the delay; after the last cycle the shape's zero level (0.5, 0 when bipolar).
            float expected = i >= delayed && !c.bipolar ? 0.5f : 0.0f;
            if (i >= delayed && (c.cycles >= 64 || i < c.cycles * 480))
            {
                expected = o.Expected(0.0, inc, i - delayed);
                if (c.bipolar)
                    expected = 2.0f * expected - 1.0f;
                if (i < fade)
                    expected *= static_cast<float>((i + 1.0) / (fade + 1.0));
            }
            ASSERT_NEAR(out[static_cast<size_t>(i)], expected, 2e-4) << "sample " << i;
        }
        EXPECT_EQ(o.source.HasFlag(kModulationSourceBipolar), c.bipolar);
    }
}

TEST(ZeModulationSourcesTest, TheOscillatorsFadeInIsTheGainRampUpToItsEndAndFullLevelAfter)
{
    // 10 ms at 48 kHz: 480 faded samples, ending inside the second block of 256.
    OscillatorRig plain;
    OscillatorRig faded;
    for (OscillatorRig* o : {&plain, &faded})
    {
        SetValue(o->source.rate, 100.0);
        SetValue(o->source.fadeIn, o == &faded ? 0.01 : 0.0);
        o->Start();
    }
    const int32_t fade = 480;
    double gain = 1.0 / (fade + 1);
    int32_t left = fade;
    for (int32_t block = 0; block < 3; ++block)
    {
        SCOPED_TRACE(block);
        std::vector<float> expected = plain.rig.Render(256);
        const std::vector<float> out = faded.rig.Render(256);
        const int32_t k = std::min(256, left);
        gain = ApplyGainRamp(expected.data(), expected.data(), k, gain, 1.0 / (fade + 1));
        left -= k;
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_EQ(out[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]) << "sample " << block * 256 + i;
    }
}

TEST(ZeModulationSourcesTest, TheOscillatorsPhaseIsRandomAtItsTopPerVoiceAndSharedWhenFreeRunning)
{
    // Initial phase at its top draws the phase from the voice's own generator.
    const auto firstValue = [](uint64_t seed, double initial)
    {
        OscillatorRig o(seed);
        SetValue(o.source.initialPhase, initial);
        o.Start();
        return o.rig.Render(4)[0];
    };
    EXPECT_EQ(firstValue(5, 1.0), firstValue(5, 1.0)) << "a fixed seed repeats";
    EXPECT_NE(firstValue(5, 1.0), firstValue(6, 1.0));
    OscillatorRig quarter;
    SetValue(quarter.source.initialPhase, 0.25);
    quarter.Start();
    EXPECT_NEAR(quarter.rig.Render(4)[0], quarter.Expected(0.25, 0.0, 0), 1e-6);

    // Free running: every voice plays the phase the voices share, block after block.
    OscillatorRig shared;
    SetValue(shared.source.rate, 100.0);
    SetValue(shared.source.initialPhase, 0.5);
    shared.source.freeRunning.SetNormalizedValue(1.0);
    ZeVoiceModulationState other;
    shared.rig.set.AllocateVoiceState(other);
    shared.Start();
    SetValue(shared.source.initialPhase, 0.0);
    shared.rig.set.StartVoice(other);
    std::vector<float> a(128), b(128), first;
    for (int32_t block = 0; block < 3; ++block)
    {
        shared.rig.set.ProcessGlobal(128);
        shared.rig.set.ProcessVoice(shared.rig.voice, 128);
        const float* one = shared.rig.set.GetBuffer(&shared.rig.voice, nullptr, 0, 128);
        a.assign(one, one + 128);
        shared.rig.set.ProcessVoice(other, 128);
        const float* two = shared.rig.set.GetBuffer(&other, nullptr, 0, 128);
        b.assign(two, two + 128);
        EXPECT_EQ(a, b) << "block " << block;
        first.insert(first.end(), a.begin(), a.end());
    }
    for (int32_t i = 0; i < 384; i += 17)
        EXPECT_NEAR(first[static_cast<size_t>(i)], shared.Expected(0.0, 100.0 / 48000.0, i), 2e-4);

    // Stopped at note-off: the value where the voice was released, held.
    OscillatorRig stop;
    SetValue(stop.source.rate, 100.0);
    stop.source.stopAtNoteOff.SetNormalizedValue(1.0);
    stop.Start();
    stop.rig.Render(100);
    stop.rig.voice.released = true;
    const std::vector<float> held = stop.rig.Render(64);
    EXPECT_NEAR(held.front(), stop.Expected(0.0, 100.0 / 48000.0, 100), 2e-4);
    EXPECT_EQ(held.front(), held.back());
}

// The output parameters of the sources read as their kinds: the levels as percentages whose bar
// starts from the middle, the envelope's Time as the time factor it stands for (a typed factor
// sets the exponent), its Retrigger gate as "On" or "Off", the random source's values in percent.
TEST(ZeModulationSourcesTest, TheSourcesOutputParametersReadAsTheirKinds)
{
    ZeEnvelopeSource envelope;
    ZeRandomSource random;
    ZeAttackSource attack;
    ZeOscillatorSource oscillator;
    for (ZeModulationSource* source :
         std::initializer_list<ZeModulationSource*>{&envelope, &random, &attack, &oscillator})
        source->Setup(nullptr, ZeString());
    const struct Case
    {
        const char* name;
        ZeDoubleParameter* parameter;
        double value;
        const char* text;
    } cases[] = {
        {"envelope level", &envelope.level, 1.0, "100.0%"},
        {"level on trigger", &envelope.levelOnTrigger, -2.0, "-200.0%"},
        {"time at 0", &envelope.time, 0.0, "1.00x"},
        {"time at 4", &envelope.time, 4.0, "16.00x"},
        {"time at -1", &envelope.time, -1.0, "0.50x"},
        {"retrigger at 0.5", &envelope.retrigger, 0.5, "Off"},
        {"retrigger at 0.51", &envelope.retrigger, 0.51, "On"},
        {"random level", &random.level, 1.0, "100.0%"},
        {"random speed", &random.speed, -5.0, "-500.0%"},
        {"speed multiply", &random.speedMultiply, 4.0, "400.0%"},
        {"smoothness", &random.smoothness, -1.0, "-100.0%"},
        {"attack level", &attack.level, 1.0, "100.0%"},
        {"oscillator level", &oscillator.level, 0.5, "50.0%"},
        {"initial phase at its top", &oscillator.initialPhase, 1.0, "Random"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetValue(*c.parameter, c.value);
        EXPECT_EQ(c.parameter->GetValueText().ToUTF8(), c.text);
        EXPECT_DOUBLE_EQ(c.parameter->GetValue(), c.value) << "the value itself is the plain number";
    }
    for (ZeDoubleParameter* level : std::initializer_list<ZeDoubleParameter*>{
             &envelope.level, &envelope.levelOnTrigger, &random.level, &attack.level, &oscillator.level})
        EXPECT_DOUBLE_EQ(level->GetDoubleBinding().GetCenterPosition(), 0.5) << level->GetNameText().ToUTF8();
    // A typed factor: 2 sets the exponent 1, 0.25 the exponent -2.
    EXPECT_DOUBLE_EQ(envelope.time.NormalizedFromText(ZeString("2")), 5.0 / 8.0);
    EXPECT_DOUBLE_EQ(envelope.time.NormalizedFromText(ZeString("0.25")), 2.0 / 8.0);
    // The initial phase's top is "Random", typed too; below it the plain phase.
    EXPECT_EQ(oscillator.initialPhase.GetValueTextAt(1.0).ToUTF8(), "Random");
    EXPECT_NE(oscillator.initialPhase.GetValueTextAt(0.5).ToUTF8(), "Random");
    EXPECT_DOUBLE_EQ(oscillator.initialPhase.NormalizedFromText(ZeString("random")), 1.0);
}

// The oscillator's pitch-follow group: "Pitch mode" with its three items and help, the offsets'
// help texts, Cents' own drift; "Normal" follows the voice's note and bend, "Constant" plays as if
// every note were A4; the mode is stored by its text and an unknown or missing one loads "Normal".
TEST(ZeModulationSourcesTest, TheOscillatorsPitchModeFollowsTheNoteOrStandsAtA4)
{
    OscillatorRig o;
    ZeOscillatorSource& source = o.source;
    EXPECT_EQ(source.pitchMode.GetShortName().ToUTF8(), "PitchMode");
    ASSERT_EQ(source.pitchMode.GetCount(), 3);
    const char* const items[] = {"Normal", "Constant", "Ignore glide"};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(source.pitchMode.GetValueTextAt(i / 2.0).ToUTF8(), items[i]);
    EXPECT_EQ(source.pitchMode.GetHelpText().ToUTF8().rfind(
                  "<name>Mode</name> controls the way the current pitch is determined. <p><value>Normal</value>", 0),
              0u);
    EXPECT_EQ(source.octaves.GetHelpText().ToUTF8(),
              "<name>Octaves</name> defines the oscillator pitch change (in octaves).");
    EXPECT_EQ(source.semitones.GetHelpText().ToUTF8(),
              "<name>Semitones</name> defines the oscillator pitch change (in semitones).");
    EXPECT_EQ(source.cents.GetHelpText().ToUTF8(),
              "<name>Cents</name> defines the oscillator pitch change (in cents of a semitone). The actual pitch "
              "change is the sum of these 3 control values.");
    EXPECT_EQ(source.initialPhase.GetCaption().ToUTF8(), "Init phase");

    source.followNote.SetNormalizedValue(1.0);
    o.rig.voice.note = 81; // A5, 880 Hz
    o.rig.voice.pitchBend = 1.5;
    const struct Case
    {
        int32_t mode;
        double hertz;
    } cases[] = {{0, 880.0 * 1.5}, {1, 440.0}, {2, 880.0 * 1.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(items[c.mode]);
        source.pitchMode.SetIndex(c.mode);
        o.Start();
        const std::vector<float> out = o.rig.Render(200);
        for (int32_t i = 0; i < 200; i += 9)
            ASSERT_NEAR(out[static_cast<size_t>(i)], o.Expected(0.0, c.hertz / 48000.0, i), 2e-4) << i;
    }

    ZeXMLElement root(ZeString("LFO"));
    source.pitchMode.SetIndex(1);
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    source.Store(save);
    EXPECT_EQ(root.GetAttributeString(ZeHashedString("PitchMode"), ZeString()).ToUTF8(), "Constant");
    OscillatorRig loaded;
    ZeStoreContext load{0, &root};
    loaded.source.Store(load);
    EXPECT_EQ(loaded.source.pitchMode.GetIndex(), 1);
    for (bool unknown : {true, false})
    {
        if (unknown)
            root.SetAttribute(ZeHashedString("PitchMode"), ZeVariant(ZeString("Sideways")));
        else
            root.RemoveAttribute(ZeHashedString("PitchMode"));
        ZeStoreContext again{0, &root};
        loaded.source.Store(again);
        EXPECT_EQ(loaded.source.pitchMode.GetIndex(), 0) << (unknown ? "unknown" : "missing");
    }
    source.pitchMode.SetIndex(0);
    ZeXMLElement plain(ZeString("LFO"));
    ZeStoreContext savePlain{ZeStoreContext::kSaving, &plain};
    source.Store(savePlain);
    EXPECT_FALSE(plain.HasAttribute(ZeHashedString("PitchMode"))) << "the first item is not written";
}

TEST(ZeModulationSourcesTest, TheOscillatorStoresItsSettingsAndRendersWithoutAllocating)
{
    ZeOscillatorSource source;
    source.Setup(nullptr, ZeString());
    SetValue(source.rate, 3.0);
    SetValue(source.delay, 0.5);
    source.cycles.SetValue(4);
    source.freeRunning.SetNormalizedValue(1.0);
    source.mode.SetIndex(13);
    SetValue(source.depth, 0.25);
    source.bipolar = true;
    ZeXMLElement root(ZeString("LFO"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    source.Store(save);
    EXPECT_EQ(root.GetAttributeString(ZeHashedString("PWMMode"), ZeString()).ToUTF8(), "Mirror");

    OscillatorRig loaded;
    ZeStoreContext load{0, &root};
    loaded.source.Store(load);
    EXPECT_DOUBLE_EQ(loaded.source.rate.GetValue(), 3.0);
    EXPECT_DOUBLE_EQ(loaded.source.delay.GetValue(), 0.5);
    EXPECT_EQ(loaded.source.cycles.GetValue(), 4);
    EXPECT_TRUE(loaded.source.freeRunning.IsOn());
    EXPECT_EQ(loaded.source.mode.GetIndex(), 13);
    EXPECT_DOUBLE_EQ(loaded.source.depth.GetValue(), 0.25);
    EXPECT_TRUE(loaded.source.bipolar);

    // An unknown transformation loads as "Disabled"; a state without "Bipolar" is unipolar.
    root.SetAttribute(ZeHashedString("PWMMode"), ZeVariant(ZeString("Wobble")));
    root.RemoveAttribute(ZeHashedString("Bipolar"));
    ZeStoreContext again{0, &root};
    loaded.source.Store(again);
    EXPECT_EQ(loaded.source.mode.GetIndex(), 0);
    EXPECT_FALSE(loaded.source.bipolar);

    loaded.source.mode.SetIndex(1);
    loaded.Start();
    loaded.rig.Render(256);
    const ZeAllocationCount count;
    for (int32_t block = 0; block < 8; ++block)
    {
        loaded.rig.set.ProcessGlobal(256);
        loaded.rig.set.ProcessVoice(loaded.rig.voice, 256);
        loaded.rig.set.GetBuffer(&loaded.rig.voice, nullptr, 0, 256);
    }
    EXPECT_EQ(count.Count(), 0);
}

namespace
{
/// A source that moves within a block: 0.1 x sin(0.05 i) at sample i of every block.
class WaveSource : public ZeModulationSource
{
public:
    void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float* out, int32_t n) noexcept override
    {
        for (int32_t i = 0; i < n; ++i)
            out[i] = static_cast<float>(0.1 * std::sin(0.05 * i));
    }
};

/// Gives a source parameter a modulation by the wave (in the normalised linear domain).
void ModulateByWave(ZeDoubleParameter& parameter, ZeModulationSource& wave, float amount = 1.0f)
{
    auto modulation = std::make_unique<ZeParameterModulation>();
    modulation->enabled = true;
    modulation->directSlots.push_back({&wave, amount});
    modulation->directCount = 1;
    parameter.SetModulation(std::move(modulation));
}

/// The parameter's value at sample i while the wave moves it: its normalised position plus the wave.
double WaveValue(const ZeDoubleParameter& parameter, int32_t i, double amount = 1.0)
{
    const double lo = parameter.GetMinimum();
    const double span = parameter.GetMaximum() - lo;
    const double x = std::clamp((parameter.GetValue() - lo) / span + amount * 0.1 * std::sin(0.05 * i), 0.0, 1.0);
    return lo + x * span;
}
} // namespace

TEST(ZeModulationSourcesTest, ModulatedLevelTimeAndRateAreReadPerSample)
{
    constexpr int32_t kBlock = 256;
    WaveSource wave;
    {
        SCOPED_TRACE("attack: Level and Time per sample");
        ZeAttackSource attack;
        SourceRig rig(attack);
        SetValue(attack.time, 0.01);
        SetValue(attack.level, 1.0);
        ModulateByWave(attack.level, wave);
        ModulateByWave(attack.time, wave, 1e-4f); // 0.01 s +- 0.6 ms
        rig.set.GetTimeInfo().sampleRate = 48000.0;
        rig.set.StartVoice(rig.voice);
        const std::vector<float> out = rig.Render(kBlock);
        double x = 0.0;
        for (int32_t i = 0; i < kBlock; i += 17)
        {
            // The line from 1 to 0 read at the phase that each sample's own length advanced to.
            double phase = 0.0;
            for (int32_t k = 0; k < i; ++k)
                phase += 1.0 / (static_cast<float>(WaveValue(attack.time, k, 1e-4)) * 48000.0);
            x = std::min(phase, 1.0);
            EXPECT_NEAR(out[static_cast<size_t>(i)], (1.0 - x) * WaveValue(attack.level, i), 2e-4) << i;
        }
        EXPECT_LT(x, 1.0) << "the samples checked lie on the curve";
    }
    {
        SCOPED_TRACE("envelope: Level per sample on the sustained level");
        ZeEnvelopeSource envelope;
        SourceRig rig(envelope);
        rig.set.GetTimeInfo().sampleRate = 48000.0;
        rig.set.StartVoice(rig.voice);
        for (int32_t b = 0; b < 400; ++b)
            rig.Render(kBlock); // past the attack and the decay: the sustain holds still
        const float sustain = rig.Render(kBlock)[kBlock - 1];
        ASSERT_GT(sustain, 0.01f);
        SetValue(envelope.level, 1.0);
        ModulateByWave(envelope.level, wave);
        const std::vector<float> out = rig.Render(kBlock);
        for (int32_t i = 0; i < kBlock; i += 13)
            EXPECT_NEAR(out[static_cast<size_t>(i)], sustain * WaveValue(envelope.level, i), 1e-4) << i;
    }
    {
        SCOPED_TRACE("random: Level per sample");
        ZeRandomSource plain;
        ZeRandomSource modulated;
        SourceRig plainRig(plain, 7);
        SourceRig modulatedRig(modulated, 7);
        SetValue(modulated.level, 1.0);
        ModulateByWave(modulated.level, wave);
        plainRig.set.StartVoice(plainRig.voice);
        modulatedRig.set.StartVoice(modulatedRig.voice);
        const std::vector<float> reference = plainRig.Render(kBlock);
        const std::vector<float> out = modulatedRig.Render(kBlock);
        for (int32_t i = 0; i < kBlock; i += 11)
            EXPECT_NEAR(out[static_cast<size_t>(i)], reference[static_cast<size_t>(i)] * WaveValue(modulated.level, i),
                        1e-4)
                << i;
    }
    {
        SCOPED_TRACE("oscillator: Rate per sample");
        OscillatorRig o;
        SetValue(o.source.rate, 2000.0);
        ModulateByWave(o.source.rate, wave);
        o.Start();
        const std::vector<float> out = o.rig.Render(kBlock);
        double phase = 0.0;
        for (int32_t i = 0; i < kBlock; ++i)
        {
            EXPECT_NEAR(out[static_cast<size_t>(i)], o.Expected(phase, 0.0, 0), 2e-3) << i;
            phase += static_cast<float>(WaveValue(o.source.rate, i)) / 48000.0;
            phase -= std::floor(phase);
        }
    }
    {
        SCOPED_TRACE("oscillator: a note-following pitch whose Semitones move, per sample");
        OscillatorRig o;
        o.source.followNote.SetNormalizedValue(1.0);
        ModulateByWave(o.source.semitones, wave);
        o.rig.voice.note = 69;
        o.Start();
        const std::vector<float> out = o.rig.Render(kBlock);
        double phase = 0.0;
        for (int32_t i = 0; i < kBlock; ++i)
        {
            if (i % 13 == 0)
            {
                EXPECT_NEAR(out[static_cast<size_t>(i)], o.Expected(phase, 0.0, 0), 2e-3) << i;
            }
            phase += 440.0 * std::exp2(static_cast<float>(WaveValue(o.source.semitones, i)) / 12.0) / 48000.0;
            phase -= std::floor(phase);
        }
    }
    {
        SCOPED_TRACE("oscillator: a transformation's Depth per sample");
        OscillatorRig o;
        SetValue(o.source.rate, 200.0);
        o.source.mode.SetIndex(13); // "Mirror"
        SetValue(o.source.depth, 0.3);
        ModulateByWave(o.source.depth, wave, 2.0f);
        o.Start();
        const std::vector<float> out = o.rig.Render(kBlock);
        for (int32_t i = 0; i < kBlock; i += 17)
        {
            // The same oscillator with that sample's depth held for the whole block.
            OscillatorRig held;
            SetValue(held.source.rate, 200.0);
            held.source.mode.SetIndex(13);
            SetValue(held.source.depth, WaveValue(o.source.depth, i, 2.0));
            held.Start();
            EXPECT_NEAR(out[static_cast<size_t>(i)], held.rig.Render(i + 1)[static_cast<size_t>(i)], 2e-4) << i;
        }
    }
    {
        SCOPED_TRACE("the per-sample blocks allocate nothing");
        ZeAttackSource attack;
        SourceRig rig(attack);
        ModulateByWave(attack.level, wave);
        ModulateByWave(attack.time, wave);
        rig.set.GetTimeInfo().sampleRate = 48000.0;
        rig.set.StartVoice(rig.voice);
        rig.Render(kBlock);
        OscillatorRig o;
        o.source.mode.SetIndex(13);
        ModulateByWave(o.source.depth, wave);
        ModulateByWave(o.source.rate, wave);
        o.Start();
        o.rig.Render(kBlock);
        const ZeAllocationCount count;
        for (int32_t block = 0; block < 8; ++block)
        {
            for (SourceRig* each : {&rig, &o.rig})
            {
                each->set.ProcessGlobal(kBlock);
                each->set.ProcessVoice(each->voice, kBlock);
                each->set.GetBuffer(&each->voice, nullptr, 0, kBlock);
            }
        }
        EXPECT_EQ(count.Count(), 0);
    }
}

// The process source reads each of its parameters per sample while its modulation moves: Input and
// Offset on their linear positions, Level on its square law; its marker takes the block's largest
// input to the shape, and only while the shape is on.
TEST(ZeModulationSourcesTest, ProcessSourceReadsModulatedParametersPerSample)
{
    constexpr int32_t kBlock = 256;
    WaveSource wave;
    ZeProcessSource process;
    SourceRig rig(process);
    rig.voice.reporting = true;
    process.transformEnabled = false;
    SetValue(process.input, 0.5);
    SetValue(process.level, 2.5);
    SetValue(process.offset, 0.1);
    ModulateByWave(process.input, wave);
    rig.set.StartVoice(rig.voice);
    std::vector<float> out = rig.Render(kBlock);
    for (int32_t i = 0; i < kBlock; i += 11)
        EXPECT_NEAR(out[static_cast<size_t>(i)], WaveValue(process.input, i) * 2.5 + 0.1, 1e-5) << i;
    EXPECT_EQ(process.inputMarker.load(), -1.0) << "no marker without the shape";

    process.input.SetModulation(nullptr);
    ModulateByWave(process.offset, wave);
    ModulateByWave(process.level, wave);
    const auto expected = [&](int32_t i)
    {
        // Level's position is the square root of its share of 0..10.
        const double position = std::clamp(std::sqrt(2.5 / 10.0) + 0.1 * std::sin(0.05 * i), 0.0, 1.0);
        return 0.5 * 10.0 * position * position + WaveValue(process.offset, i);
    };
    out = rig.Render(kBlock);
    double largest = -1e9;
    for (int32_t i = 0; i < kBlock; ++i)
    {
        EXPECT_NEAR(out[static_cast<size_t>(i)], expected(i), 1e-4) << i;
        largest = std::max(largest, expected(i));
    }

    process.transformEnabled = true;
    out = rig.Render(kBlock);
    EXPECT_NEAR(process.inputMarker.load(), largest, 1e-4) << "the block's largest input to the shape";
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 1.0f) << "the shape ends at 1";
    const ZeAllocationCount count;
    for (int32_t block = 0; block < 4; ++block)
    {
        rig.set.ProcessGlobal(kBlock);
        rig.set.ProcessVoice(rig.voice, kBlock);
        rig.set.GetBuffer(&rig.voice, nullptr, 0, kBlock);
    }
    EXPECT_EQ(count.Count(), 0);
}

namespace
{
/// A gate that flips at the given positions of every block (ascending), off before the first.
class GateSource : public ZeModulationSource
{
public:
    void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float* out, int32_t n) noexcept override
    {
        size_t next = 0;
        bool on = false;
        for (int32_t i = 0; i < n; ++i)
        {
            while (next < edges.size() && edges[next] <= i)
                on = !on, ++next;
            out[i] = on ? 1.0f : 0.0f;
        }
    }
    std::vector<int32_t> edges;
};
} // namespace

// A Retrigger that moves within a block is read per sample: every edge that acts ends a segment of
// the block and acts from that segment's start, as the same ADSR driven segment by segment shows.
TEST(ZeModulationSourcesTest, EnvelopeRetriggerEdgesSplitTheBlock)
{
    enum Action
    {
        None,
        Restart, // a retrigger: from the current level, or from zero when brutal
        Start,   // custom run: the gate starts the envelope
        Release, // custom run: the gate releases it
    };
    struct Segment
    {
        Action action;
        int32_t length;
    };
    enum Option
    {
        kPlain = 0,
        kBrutal = 1,
        kCustomRun = 2,
        kTimePerSample = 4, // Time modulated within the block
        kLockHeld = 8,      // the ADSR's lock is held by another thread during the block
    };
    const struct
    {
        const char* name;
        int32_t options;
        std::vector<int32_t> edges;
        std::vector<Segment> segments;
    } cases[] = {
        {"a pulse inside the block restarts from its segment's start",
         kPlain,
         {100, 150},
         {{Restart, 101}, {None, 155}}},
        {"each rising edge restarts, brutally from zero",
         kBrutal,
         {40, 60, 200},
         {{Restart, 41}, {Restart, 160}, {None, 55}}},
        {"the segments keep their own speeds",
         kBrutal | kTimePerSample,
         {40, 60, 200},
         {{Restart, 41}, {Restart, 160}, {None, 55}}},
        {"custom run: the pulse starts and releases the envelope",
         kCustomRun,
         {50, 120},
         {{Start, 51}, {Release, 70}, {None, 135}}},
        {"while the ADSR's lock is held elsewhere the edges wait", kLockHeld, {100, 150}, {{None, 256}}},
    };
    constexpr int32_t kBlock = 256;
    WaveSource wave;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeEnvelopeSource envelope;
        SourceRig rig(envelope);
        envelope.brutal = (c.options & kBrutal) != 0;
        envelope.customRun = (c.options & kCustomRun) != 0;
        GateSource gate;
        ModulateByWave(envelope.retrigger, gate);
        const bool timePerSample = (c.options & kTimePerSample) != 0;
        if (timePerSample)
            ModulateByWave(envelope.time, wave, 0.05f);
        rig.set.GetTimeInfo().sampleRate = 48000.0;
        rig.set.StartVoice(rig.voice);
        rig.Render(4096); // no edges yet: in the sustain (custom run: not started)

        ZeADSR adsr;
        adsr.sampleRate = 48000.0;
        adsr.effective = adsr.settings;
        adsr.Update();
        ZeADSRVoice reference;
        std::vector<float> expected(4096 + kBlock);
        if (!envelope.customRun)
        {
            adsr.StartVoice(reference, 0.0, nullptr);
            adsr.ProcessBlock(reference, expected.data(), 4096, 1.0);
        }
        float speeds[kBlock];
        for (int32_t i = 0; i < kBlock; ++i)
            speeds[i] =
                static_cast<float>(std::exp(-static_cast<float>(WaveValue(envelope.time, i, 0.05)) * 0.6931472));
        int32_t p = 0;
        for (const Segment& segment : c.segments)
        {
            if (segment.action == Restart && envelope.brutal)
                reference = ZeADSRVoice();
            if (segment.action == Restart || segment.action == Start)
                adsr.StartVoice(reference, 0.0, nullptr);
            if (segment.action == Release)
                adsr.ReleaseVoice(reference, 0.0, true, nullptr);
            float* out = expected.data() + 4096 + p;
            if (envelope.customRun && reference.position <= -1e10)
                std::fill(out, out + segment.length, 0.0f);
            else if (timePerSample)
                adsr.ProcessBlockWithSteps(reference, out, segment.length, speeds + p);
            else
                adsr.ProcessBlock(reference, out, segment.length, 1.0);
            p += segment.length;
        }
        ASSERT_EQ(p, kBlock);

        gate.edges = c.edges;
        int32_t allocations = -1;
        std::vector<float> actual;
        {
            std::unique_ptr<ZeLockHeldElsewhere> holder;
            if ((c.options & kLockHeld) != 0)
                holder = std::make_unique<ZeLockHeldElsewhere>(envelope.adsrLock);
            const ZeAllocationCount count;
            const ZeAudioThreadScope scope;
            rig.set.ProcessGlobal(kBlock);
            rig.set.ProcessVoice(rig.voice, kBlock);
            const float* out = rig.set.GetBuffer(&rig.voice, nullptr, 0, kBlock);
            allocations = count.Count();
            ASSERT_NE(out, nullptr);
            actual.assign(out, out + kBlock);
            if (holder)
            {
                EXPECT_FALSE(holder->Finish()) << "the block waited for the ADSR's lock";
            }
        }
        EXPECT_EQ(allocations, 0);
        for (int32_t i = 0; i < kBlock; ++i)
            ASSERT_NEAR(actual[static_cast<size_t>(i)], expected[static_cast<size_t>(4096 + i)], 1e-5)
                << "sample " << i;
    }
}

// A note-on makes the ADSR's edited settings current: a voice that reads its values from them, or
// one on the shared envelope rebuilt because the ADSR was marked changed, plays the new attack,
// while the note already held keeps the one it started with.
TEST(ZeModulationSourcesTest, ANoteOnTakesTheEditedSettingsAndAHeldNoteKeepsItsOwn)
{
    const struct
    {
        const char* name;
        bool readsValues; // the voices read their values through a parameter block
        bool marked;      // the ADSR is marked changed
        bool lockHeld;    // another thread holds the ADSR's lock at the note-on
        int32_t newPeak;  // the sample at which the new note's attack ends
    } cases[] = {
        {"a voice reading its values takes the edited attack", true, false, false, 2400},
        {"a changed ADSR is rebuilt for the new note", false, true, false, 2400},
        {"unmarked, a voice on the shared envelope keeps it", false, false, false, 480},
        {"while the lock is held elsewhere the edit waits", true, true, true, 480},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeEnvelopeSource envelope;
        ZeADSRParameters values(envelope.adsr); // no parameters: every value is the ADSR's current one
        SourceRig rig(envelope);
        // In place of the source's own block (installed by its set-up), or none at all.
        envelope.adsr.parameters = c.readsValues ? &values : nullptr;
        ZeVoiceModulationState held;
        rig.set.AllocateVoiceState(held);
        ZeVoiceModulationState& started = rig.voice;
        auto render = [&](ZeVoiceModulationState& voice, std::vector<float>& out, int32_t n)
        {
            for (int32_t done = 0; done < n; done += 256)
            {
                rig.set.ProcessGlobal(256);
                rig.set.ProcessVoice(voice, 256);
                const float* buffer = rig.set.GetBuffer(&voice, nullptr, 0, 256);
                out.insert(out.end(), buffer, buffer + 256);
            }
        };
        std::vector<float> heldOut, startedOut;
        rig.set.StartVoice(held);
        render(held, heldOut, 256);

        envelope.adsr.settings.Attack = 0.05;
        envelope.adsr.dirty = c.marked;
        int32_t allocations = -1;
        {
            std::unique_ptr<ZeLockHeldElsewhere> holder;
            if (c.lockHeld)
                holder = std::make_unique<ZeLockHeldElsewhere>(envelope.adsrLock);
            const ZeAllocationCount count;
            const ZeAudioThreadScope scope;
            rig.set.StartVoice(started);
            allocations = count.Count();
            if (holder)
            {
                EXPECT_FALSE(holder->Finish()) << "the note-on waited for the ADSR's lock";
            }
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(envelope.adsr.dirty, c.lockHeld) << "the mark is cleared once taken";
        for (int32_t block = 0; block < 12; ++block)
        {
            render(held, heldOut, 256);
            render(started, startedOut, 256);
        }
        const auto peak = [](const std::vector<float>& out)
        { return std::max_element(out.begin(), out.end()) - out.begin(); };
        EXPECT_EQ(peak(heldOut), 480) << "the held note keeps its attack";
        EXPECT_EQ(peak(startedOut), c.newPeak);
    }
}

// The display state is the ADSR state of the last reporting voice that rendered a block, until
// that voice stops or the voice states are built anew. Each voice is told by its position, the
// samples it has rendered (until it holds at its sustain, at sample 960).
TEST(ZeModulationSourcesTest, TheEnvelopesDisplayStateFollowsTheLastReportingVoice)
{
    ZeEnvelopeSource envelope;
    SourceRig rig(envelope);
    ZeVoiceModulationState& first = rig.voice;
    ZeVoiceModulationState second;
    rig.set.AllocateVoiceState(second);
    auto block = [&](ZeVoiceModulationState& voice)
    {
        rig.set.ProcessGlobal(256);
        rig.set.ProcessVoice(voice, 256);
        rig.set.GetBuffer(&voice, nullptr, 0, 256);
    };
    rig.set.StartVoice(first);
    rig.set.StartVoice(second);
    EXPECT_EQ(envelope.GetDisplayState(), nullptr) << "nothing shown before a block";
    block(first);
    EXPECT_EQ(envelope.GetDisplayState(), nullptr) << "a voice without the reporting flag is not shown";

    const struct
    {
        const char* name;
        std::function<void()> step;
        double shownPosition; // -1: nothing shown
    } steps[] = {
        {"a reporting voice's block shows it",
         [&]
         {
             first.reporting = true;
             block(first);
         },
         512.0},
        {"a block of another voice without the flag leaves it", [&] { block(second); }, 512.0},
        {"the last reporting voice that rendered is shown",
         [&]
         {
             second.reporting = true;
             block(first);
             block(second);
             block(second);
         },
         512.0 + 256.0},
        {"the first voice again, held at its sustain", [&] { block(first); }, 960.0},
        {"a voice not shown stops: no change", [&] { rig.set.StopVoice(second); }, 960.0},
        {"the shown voice stops: nothing shown", [&] { rig.set.StopVoice(first); }, -1.0},
        {"a new note of a reporting voice",
         [&]
         {
             rig.set.StartVoice(second);
             block(second);
         },
         256.0},
        {"voice states built anew: nothing shown", [&] { rig.set.AllocateVoiceState(second); }, -1.0},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.name);
        s.step();
        const ZeADSRVoice* shown = envelope.GetDisplayState();
        EXPECT_EQ(*envelope.GetDisplayStateSlot(), shown);
        if (s.shownPosition < 0.0)
        {
            EXPECT_EQ(shown, nullptr);
        }
        else
        {
            ASSERT_NE(shown, nullptr);
            EXPECT_DOUBLE_EQ(shown->position, s.shownPosition);
        }
    }
    // A reporting block allocates nothing.
    rig.set.StartVoice(first);
    const ZeAllocationCount count;
    block(first);
    EXPECT_EQ(count.Count(), 0);
    EXPECT_NE(envelope.GetDisplayState(), nullptr);
}

TEST(ZeModulationSourcesTest, TheOscillatorsSyncStandsForItsSyncedIncrement)
{
    OscillatorRig o;
    o.rig.set.GetTimeInfo().tempo = 120.0;
    o.rig.set.ProcessGlobal(64);
    EXPECT_EQ(o.source.sync.GetSyncedValue(), 0.0) << "sync off";
    o.source.sync.Header.SetNormalizedValue(1.0);
    o.rig.set.ProcessGlobal(64);
    // The default quarter note at 120 bpm: two cycles a second.
    EXPECT_NEAR(o.source.sync.GetSyncedValue(), 2.0 / 48000.0, 1e-12);

    ZeTempoSyncDelay delay;
    const double seconds = 0.25;
    delay.SetSyncedValue(&seconds);
    EXPECT_EQ(delay.GetSyncedValue(), 0.0);
    delay.Header.SetNormalizedValue(1.0);
    EXPECT_EQ(delay.GetSyncedValue(), 0.25);
}

TEST(ZeModulationSourcesTest, AShapedSourceOffersItsPointsWhileItsShapeIsAssignable)
{
    // The sources outlive the plug-in that their parameters are registered with.
    ZeRandomSource random;
    ZeKeyScaleSource key;
    ZeProcessSource process;
    ZeAttackSource attack;
    ZeModulatorSet set;
    ZeSineTestPlugin* sine = new ZeSineTestPlugin();
    ZeTestHost host(sine);
    struct Shaped
    {
        ZeModulationSource* source;
        ZeModulationShape* shape;
    };
    const Shaped shaped[] = {{&random, &random.transformation},
                             {&key, &key.transformation},
                             {&process, &process.transformation},
                             {&attack, &attack.curve}};
    for (const Shaped& s : shaped)
    {
        s.source->Setup(sine, ZeString("Mods"));
        set.Add(s.source, ZeString("Source"), ZeString());
    }
    EXPECT_FALSE(set.UpdateParameterSet()) << "no shape is assignable at first: no point parameters";
    for (const Shaped& s : shaped)
        EXPECT_EQ(s.shape->GetPoints().GetParameterCount(), 0);

    key.transformation.GetEnvelope().assignable = true;
    EXPECT_TRUE(set.UpdateParameterSet());
    ZePointParameters& points = key.transformation.GetPoints();
    ASSERT_EQ(points.GetParameterCount(), 128) << "4 per point, 32 points";
    EXPECT_EQ(points.GetParameter(0)->GetName(false).ToUTF8(), "Point 1 X");
    EXPECT_EQ(points.GetParameter(127)->GetName(false).ToUTF8(), "Point 32 smoothness");
    EXPECT_EQ(random.transformation.GetPoints().GetParameterCount(), 0) << "the others stay without";

    // The host moves the first point's Y: the shape's function follows at once.
    EXPECT_NEAR(key.transformation.Evaluate(0.0), 0.0, 1e-9);
    points.GetParameter(1)->ApplyNormalizedValue(0.25);
    EXPECT_NEAR(key.transformation.Evaluate(0.0), 0.25, 1e-9);
    EXPECT_NEAR(key.transformation.Evaluate(1.0), 1.0, 1e-9);

    // Nothing of the root targets the points: the shape stops being assignable and drops them.
    set.Actualise(*sine);
    EXPECT_FALSE(key.transformation.GetEnvelope().assignable);
    EXPECT_TRUE(set.UpdateParameterSet()) << "the drop changes the set";
    EXPECT_EQ(points.GetParameterCount(), 0);
    EXPECT_FALSE(set.UpdateParameterSet());
}

// After a load the shaped sources step back from a state older than their shapes' point options:
// an unused source's shape stops offering its points (the oscillator: its generator's option). The
// "Version" this system writes counts as current.
TEST(ZeModulationSourcesTest, AnOldStateLeavesTheShapesOfUnusedSourcesUnassignable)
{
    EXPECT_EQ(ZePluginSharedState::kWrittenVersion, 65536);
    const struct
    {
        int32_t version;
        bool old;
    } versions[] = {{0, true},       {65535, true},    {65536, false},      {65537, true},
                    {0xF01FF, true}, {0xF0200, false}, {0x7FFFFFFF, false}, {-1, true}};
    for (const auto& v : versions)
    {
        SCOPED_TRACE(v.version);
        EXPECT_EQ(ZeModulationSource::IsOldStateVersion(v.version), v.old);
        ZeRandomSource random;
        ZeKeyScaleSource key;
        ZeProcessSource process;
        ZeAttackSource attack;
        ZeOscillatorSource oscillator;
        ZeModulatorSet set;
        auto* sine = new ZeSineTestPlugin();
        ZeTestHost host(sine);
        for (ZeModulationSource* source :
             std::initializer_list<ZeModulationSource*>{&random, &key, &process, &attack, &oscillator})
        {
            source->Setup(sine, ZeString("Mods"));
            set.Add(source, ZeString("Source"), ZeString());
        }
        for (ZeModulationShape* shape :
             {&random.transformation, &key.transformation, &process.transformation, &attack.curve})
            shape->GetEnvelope().assignable = true;
        oscillator.GetGenerator().Assignable = true;
        sine->GetSharedState().storedVersion = v.version;
        set.AfterLoad();
        EXPECT_EQ(random.transformation.GetEnvelope().assignable, !v.old);
        EXPECT_EQ(key.transformation.GetEnvelope().assignable, !v.old);
        EXPECT_EQ(attack.curve.GetEnvelope().assignable, !v.old);
        EXPECT_EQ(oscillator.GetGenerator().Assignable, !v.old);
        EXPECT_TRUE(process.transformation.GetEnvelope().assignable) << "the process source keeps its shape";
    }
}

// Through a whole load: an old state drops the points of the unused random source's shape from the
// list; a source that modulates a parameter keeps them, and so does any state this system wrote.
TEST(ZeModulationSourcesTest, AnOldLoadKeepsTheShapePointsOfAUsedSource)
{
    const struct
    {
        const char* version; // nullptr: the state carries none
        bool used;
        bool assignable;
    } cases[] = {{"65536", false, true},
                 {nullptr, false, false},
                 {"983551", false, false},
                 {"983552", false, true},
                 {nullptr, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.version != nullptr ? c.version : "none") << (c.used ? " used" : ""));
        auto* source = new ZeSineTestPlugin();
        ZeTestHost sourceHost(source);
        source->SetupGainModulation(7);
        if (!c.used)
        {
            // The gain keeps only the envelope.
            source->gain.GetModulation()->Reset();
            source->gain.GetModulation()->AddSlot(0, 1.0, 1.0);
        }
        source->random.transformation.GetEnvelope().assignable = true;
        ZeXMLElement tree(ZeString("state"));
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        source->StoreSettings(save, true, true);
        const ZeHashedString version(ZeString("Version"));
        if (c.version != nullptr)
            tree.SetAttribute(version, ZeVariant(static_cast<int32_t>(std::atoi(c.version))));
        else
            tree.RemoveAttribute(version);

        auto* sine = new ZeSineTestPlugin();
        ZeTestHost host(sine);
        sine->SetupGainModulation(7);
        sine->RebuildParameterSet();
        const int32_t plain = sine->GetRecordCount();
        ZeStoreContext load{0, &tree};
        sine->StoreSettings(load, true, true);
        EXPECT_EQ(sine->random.transformation.GetEnvelope().assignable, c.assignable);
        EXPECT_EQ(sine->GetRecordCount(), plain + (c.assignable ? 128 : 0));
    }
}

namespace
{
/// The host index of the random source's point parameter n in the plug-in's list, or -1.
int32_t RandomPointIndex(ZeSineTestPlugin& sine, int32_t n)
{
    ZePointParameter* point = sine.random.transformation.GetPoints().GetParameter(n);
    return point != nullptr ? sine.FindParameterObject(point) : -1;
}
} // namespace

// A running plug-in reaches the points of an assignable shape: a load that brings the shape
// assignable builds the host list with its 128 point parameters, a value set through the list moves
// the shape (between blocks too, without an allocation), and the points leave the list again when
// the shape stops being assignable.
TEST(ZeModulationSourcesTest, AssignableShapePointsJoinTheRunningPluginsList)
{
    auto* source = new ZeSineTestPlugin();
    ZeTestHost sourceHost(source);
    source->SetupGainModulation(7);
    source->RebuildParameterSet();
    const int32_t plain = source->GetRecordCount();
    EXPECT_EQ(RandomPointIndex(*source, 1), -1) << "no shape is assignable at first";
    // The state of a plug-in whose random shape offers its points.
    source->random.transformation.GetEnvelope().assignable = true;
    source->RebuildParameterSet();
    EXPECT_EQ(source->GetRecordCount(), plain + 128);
    ZeXMLElement tree(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    source->StoreSettings(save, true, true);

    auto* sine = new ZeSineTestPlugin();
    ZeTestHost host(sine);
    sine->SetupGainModulation(7);
    sine->RebuildParameterSet();
    ASSERT_EQ(sine->GetRecordCount(), plain);
    ZeStoreContext load{0, &tree};
    sine->StoreSettings(load, true, true);
    EXPECT_TRUE(sine->random.transformation.GetEnvelope().assignable);
    ASSERT_EQ(sine->GetRecordCount(), plain + 128) << "the load built the list with the points";
    const int32_t y1 = RandomPointIndex(*sine, 1);
    ASSERT_GE(y1, 0);
    EXPECT_EQ(sine->GetParameterID(y1).ToUTF8(), "Random - Point 1 Y") << "grouped under the source's name";
    EXPECT_EQ(sine->FindParameterIndex(sine->GetParameterID(y1)), y1) << "found again by its id";

    // The first point's Y set through the list: the shape the random values pass through follows.
    const int32_t gainIndex = sine->FindParameterObject(&sine->gain);
    EXPECT_NEAR(sine->random.transformation.Evaluate(0.0), 0.0, 1e-9);
    sine->SetParameterValue(y1, 0.25);
    EXPECT_NEAR(sine->random.transformation.Evaluate(0.0), 0.25, 1e-9);

    // Between blocks, as a MIDI controller or a link moves a parameter of the list (the points are
    // not host-automatable: they would shift the host's indexes): nothing allocates once the
    // voice's buffers have grown, and the shape takes each value.
    const uint8_t on[3] = {0x90, 60, 100};
    sine->ProcessMIDIEvent(on);
    host.Process(256);
    EXPECT_EQ(sine->GetRecord(y1)->parameter->HasFlag(ZeParameterFlag::Automatable), false);
    int32_t allocations = 0;
    double shaped[4] = {};
    {
        const ZeAllocationCount count;
        for (int32_t block = 0; block < 4; ++block)
        {
            sine->SetParameterValue(y1, 0.5 + 0.1 * block);
            host.Process(256);
            shaped[block] = sine->random.transformation.Evaluate(0.0);
        }
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    for (int32_t block = 0; block < 4; ++block)
        EXPECT_NEAR(shaped[block], 0.5 + 0.1 * block, 1e-9) << block;

    // Not assignable any more: the points leave the list, the rest keeps its place.
    sine->random.transformation.GetEnvelope().assignable = false;
    sine->RebuildParameterSet();
    EXPECT_EQ(sine->GetRecordCount(), plain);
    EXPECT_EQ(RandomPointIndex(*sine, 1), -1);
    EXPECT_EQ(sine->FindParameterObject(&sine->gain), gainIndex);
    EXPECT_EQ(sine->random.transformation.GetPoints().GetParameterCount(), 0);
}

// Inside a block a point parameter only tries the shape's lock: while another thread holds it, the
// value is kept instead of waited for, and the next move that gets the lock applies it first.
TEST(ZeModulationSourcesTest, APointMovedInABlockNeverWaitsForTheShapesLock)
{
    ZeRandomSource random;
    random.Setup(nullptr, ZeString("Mods"));
    random.transformation.GetEnvelope().assignable = true;
    ASSERT_TRUE(random.UpdateParameterSet());
    ZePointParameters& points = random.transformation.GetPoints();
    ZeLock& lock = *random.transformation.GetEnvelope().lock;

    std::atomic<int32_t> stage{0};
    std::thread holder(
        [&]
        {
            lock.Lock(true, 1, false);
            stage.store(1);
            while (stage.load() != 2)
                std::this_thread::yield();
            lock.Unlock(1);
            stage.store(3);
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    {
        const ZeAudioThreadScope block;
        points.GetParameter(1)->ApplyNormalizedValue(0.25); // the first point's Y, on the cache
        EXPECT_FALSE(points.SetValue(5, 0.75)) << "the second point's Y is kept, not set";
    }
    stage.store(2);
    while (stage.load() != 3)
        std::this_thread::yield();
    holder.join();
    EXPECT_NEAR(points.GetValue(5), 1.0, 1e-12) << "nothing moved while the lock was held";

    // The next move, in a block too, takes the lock and applies the kept values first.
    {
        const ZeAudioThreadScope block;
        points.GetParameter(4)->ApplyNormalizedValue(1.0);
    }
    EXPECT_NEAR(points.GetValue(5), 0.75, 1e-12);
    EXPECT_NEAR(random.transformation.Evaluate(0.0), 0.25, 1e-9) << "the shape took the kept cache value";
}

TEST(ZeModulationSourcesTest, AProcessSourceStoredWithoutItsSwitchesLoadsThemSwitchedOn)
{
    ZeProcessSource process;
    process.Setup(nullptr, ZeString());
    process.smoothingEnabled = false;
    process.transformEnabled = false;
    ZeXMLElement saved(ZeString("Process"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    process.Store(save);
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("SmoothingEnabled"), ZeString()), ZeString("0"));
    EXPECT_EQ(saved.GetAttributeString(ZeHashedString("TransformEnabled"), ZeString()), ZeString("0"));

    // An element of an older state, without the two switches, loads both switched on.
    ZeXMLElement older(ZeString("Process"));
    ZeStoreContext load{0, &older};
    process.Store(load);
    EXPECT_TRUE(process.smoothingEnabled);
    EXPECT_TRUE(process.transformEnabled);
}
