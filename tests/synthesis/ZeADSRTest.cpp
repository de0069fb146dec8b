// Tests of the ADSR envelope generator: the stage envelope, tempo quantisation, the tremolo set-up,
// custom shape mode, its stored form and its presets.
#include "synthesis/ZeADSR.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"
#include "synthesis/ZeSignalGenerator.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/synthesis/ZeSynthesisTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{

struct Point
{
    double x, y;
};

std::vector<Point> Points(const ZeEnvelope& e)
{
    std::vector<Point> points;
    for (int32_t i = 0; i < e.GetPointCount(); ++i)
        points.push_back({e.GetPoint(i).x, e.GetPoint(i).y});
    return points;
}

void ExpectPoints(const ZeEnvelope& e, const std::vector<Point>& expected)
{
    const std::vector<Point> actual = Points(e);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << i;
    }
}

void Rebuild(ZeADSR& adsr)
{
    adsr.effective = adsr.settings;
    adsr.Update();
}

} // namespace

TEST(ZeADSRTest, DefaultStagesAt48kHz)
{
    ZeADSR adsr;
    adsr.sampleRate = 48000;
    adsr.Update();
    const ZeADSRVoice& v = adsr.voiceTemplate;
    EXPECT_EQ(v.attackStart, 0);
    EXPECT_NEAR(v.attackEnd, 480, 1e-9);
    EXPECT_NEAR(v.holdEnd, 480, 1e-9);
    EXPECT_NEAR(v.decayEnd, 960, 1e-9);
    EXPECT_NEAR(v.releaseStart, 3360, 1e-9);
    EXPECT_NEAR(v.end, 5760, 1e-9);
    ExpectPoints(adsr.envelope, {{0, 0}, {480, 1}, {960, 0.5}, {3359.9999999999, 0.5}, {5760, 0}});
    EXPECT_EQ(adsr.envelope.maxX, v.end);
    // The release fade of a voice without tremolo is immediate; the build itself gives 1 / release.
    EXPECT_EQ(v.releaseFadeStep, 1.0);
    ZeADSRVoice voice;
    ZeEnvelope built;
    EXPECT_NEAR(adsr.BuildEnvelope(voice, built, adsr.effective), 1.0 / 2400, 1e-15);
    // The compiled function runs through the points (read forwards: its cursor only advances).
    EXPECT_NEAR(adsr.voiceTemplate.function.GetValue(240), 0.5, 1e-9);
    EXPECT_NEAR(adsr.voiceTemplate.function.GetValue(480), 1.0, 1e-9);
    EXPECT_NEAR(adsr.voiceTemplate.function.GetValue(2000), 0.5, 1e-9);
}

TEST(ZeADSRTest, SustainHoldAndShapeCases)
{
    struct Case
    {
        const char* name;
        void (*set)(ZeADSRSettings&);
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"full sustain and hold level: no decay point",
         [](ZeADSRSettings& s) { s.Sustain = 1.0; },
         {{0, 0}, {480, 1}, {3359.9999999999, 1}, {5760, 0}}},
        {"silent sustain adds the release level",
         [](ZeADSRSettings& s) { s.Sustain = 0.0; },
         {{0, 0}, {480, 1}, {960, 0}, {3359.9999999999, 0}, {3360, 0.5}, {5760, 0}}},
        {"hold with no attack",
         [](ZeADSRSettings& s)
         {
             s.Attack = 0;
             s.Hold = 0.5;
             s.HoldLevel = 0.8;
         },
         {{0, 0}, {0, 1}, {24000, 0.8}, {24480, 0.5}, {26879.9999999999, 0.5}, {29280, 0}}},
        {"a hold of 1e-11 s is no hold",
         [](ZeADSRSettings& s) { s.Hold = 1e-11; },
         {{0, 0}, {480, 1}, {960, 0.5}, {3359.9999999999, 0.5}, {5760, 0}}},
        {"delay",
         [](ZeADSRSettings& s) { s.Delay = 0.1; },
         {{0, 0}, {4800, 0}, {5280, 1}, {5760, 0.5}, {8159.9999999999, 0.5}, {10560, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeADSR adsr;
        adsr.sampleRate = 48000;
        c.set(adsr.settings);
        Rebuild(adsr);
        ExpectPoints(adsr.envelope, c.points);
    }
    // Shapes and smoothing go to the points that start the stages.
    ZeADSR shaped;
    shaped.sampleRate = 48000;
    shaped.settings.AttackShape = 0.5;
    shaped.settings.DecayShape = -0.25;
    shaped.settings.ReleaseShape = 0.75;
    shaped.settings.Smoothing = 0.3;
    Rebuild(shaped);
    const ZeEnvelope& e = shaped.envelope;
    EXPECT_EQ(e.GetPoint(0).curvature, -0.5);
    EXPECT_EQ(e.GetPoint(1).curvature, -0.25);
    EXPECT_EQ(e.GetPoint(1).smoothX1, 0.3);
    EXPECT_EQ(e.GetPoint(1).smoothX2, 0.3);
    EXPECT_EQ(e.GetPoint(2).smoothX1, 0.3);
    EXPECT_EQ(e.GetPoint(2).smoothX2, 0.0);
    EXPECT_EQ(e.GetPoint(3).curvature, 0.75);
    EXPECT_FALSE(e.GetPoint(1).Has(ZeEnvelopePoint::lockSides));
    EXPECT_FALSE(e.GetPoint(1).Has(ZeEnvelopePoint::proportional));
}

TEST(ZeADSRTest, TempoQuantisation)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        double seconds, expected;
    };
    const Case cases[] = {
        {"off", 0, 0.1, 0.1},
        {"1/8", 6, 0.1, 0.25},
        {"1/16", 5, 0.3, 0.375},
        {"1/4", 7, 0.6, 1.0},
        {"straight", 1, 0.1, 0.125},
        {"straight above a beat", 1, 0.7, 1.0},
        {"triplets (8) above half", 3, 0.2, 1.0 / 3},
        {"triplets (8) below half", 3, 0.1, 1.0 / 6},
        {"triplets (8) above u", 3, 0.4, 0.5},
        {"triplets (4) at half", 2, 1.0 / 3, 1.0 / 3},
        {"zero stays zero", 4, 0.0, 0.0},
    };
    ZeADSR adsr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        adsr.adsrTempoSync = c.mode;
        EXPECT_NEAR(adsr.QuantizeTime(c.seconds), c.expected, 1e-12);
    }
    // Without a positive tempo the time stays as it is; an infinite one (a beat of 0, which the
    // doubling towards the time never left) too.
    adsr.tempo = 0;
    adsr.adsrTempoSync = 1;
    EXPECT_EQ(adsr.QuantizeTime(0.1), 0.1);
    for (const int32_t mode : {1, 2, 3, 4})
    {
        adsr.adsrTempoSync = mode;
        adsr.tempo = std::numeric_limits<double>::infinity();
        EXPECT_EQ(adsr.QuantizeTime(0.1), 0.1);
        adsr.tempo = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(adsr.QuantizeTime(0.1), 0.1);
    }
    adsr.tempo = 120.0;
    adsr.adsrTempoSync = 1;
    EXPECT_EQ(adsr.QuantizeTime(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    // The attack follows the quantised time.
    ZeADSR q;
    q.sampleRate = 48000;
    q.adsrTempoSync = 6;
    q.settings.Attack = 0.1;
    Rebuild(q);
    EXPECT_NEAR(q.voiceTemplate.attackEnd, 12000, 1e-9);
}

TEST(ZeADSRTest, TremoloRatesAndTempoChanges)
{
    ZeADSR adsr;
    adsr.sampleRate = 48000;
    adsr.settings.Tremolo = 0.5;
    Rebuild(adsr);
    ZeADSRVoice& v = adsr.voiceTemplate;
    EXPECT_TRUE(v.tremoloActive);
    // Free rate: 10^rate Hz.
    EXPECT_NEAR(v.tremoloStep * 48000, 6.0, 1e-9);
    EXPECT_EQ(v.tremoloDepth, 0.5);
    struct Case
    {
        int32_t sync;
        double cyclesPerSecond;
    };
    for (const Case& c : {Case{15, 2.0}, Case{16, 3.0}, Case{1, 1.0 / 64}})
    {
        SCOPED_TRACE(ZeADSR::kTremoloSyncNames[c.sync]);
        adsr.tremoloSync = c.sync;
        adsr.SetTempoAndTremolo(v, 120);
        EXPECT_NEAR(v.tremoloStep * 48000, c.cyclesPerSecond, 1e-12);
    }
    // By sustain, random phase fade-in, own voice values.
    adsr.tremoloBySustain = true;
    adsr.tremoloRandomPhase = true;
    adsr.SetTempoAndTremolo(v, 120);
    EXPECT_EQ(v.tremoloDepth, 0.25);
    EXPECT_NEAR(v.fadeInStep, 1.0 / 960, 1e-15); // 20 ms
    ZeADSRVoice own;
    own = v;
    own.ownValues = true;
    own.depth = 1.0;
    own.sustain = 1.0;
    own.fadeIn = 0.5;
    adsr.SetTempoAndTremolo(own, 120);
    EXPECT_EQ(own.tremoloDepth, 1.0);
    EXPECT_NEAR(own.fadeInStep, 1.0 / 24000, 1e-15);
    // No tremolo: unit steps.
    ZeADSR silent;
    silent.sampleRate = 48000;
    silent.Update();
    EXPECT_FALSE(silent.voiceTemplate.tremoloActive);
    EXPECT_EQ(silent.voiceTemplate.tremoloStep, 0.0);
    EXPECT_EQ(silent.voiceTemplate.releaseFadeStep, 1.0);

    // A tempo change posts the tempo event once; below 1e-10 it does nothing.
    ZeEventReceiver receiver;
    int32_t posted = 0;
    silent.changed[15].AddHandler(&receiver, [&](ZeADSR*&) { ++posted; });
    silent.SetTempoAndTremolo(silent.voiceTemplate, 120 + 1e-11);
    EXPECT_EQ(silent.changed[15].GetPendingCount(), 0);
    silent.SetTempoAndTremolo(silent.voiceTemplate, 140);
    silent.SetTempoAndTremolo(silent.voiceTemplate, 150);
    EXPECT_EQ(silent.changed[15].GetPendingCount(), 1);
    silent.changed[15].ExecutePendingEvent();
    EXPECT_EQ(posted, 1);
    // With quantisation on, a tempo change rebuilds.
    silent.adsrTempoSync = 6;
    silent.SetTempoAndTremolo(silent.voiceTemplate, 120);
    EXPECT_NEAR(silent.voiceTemplate.attackEnd, 0.25 * 48000, 1e-9);
    silent.changed[15].ClearPending();
}

// Voices on the template take its tremolo increments every block: with the tremolo synced, a tempo
// given for any voice brings the template's increments to it, with or without quantised times.
TEST(ZeADSRTest, ASyncedTremoloBringsTheTemplateToANewTempo)
{
    const struct
    {
        const char* name;
        int32_t tremoloSync;
        double cyclesAt60; // the template's cycles per second after a voice's tempo of 60
    } cases[] = {
        {"synced to 1/4: a cycle per beat", 15, 1.0},
        {"free rate: 6 Hz whatever the tempo", 0, 6.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeADSR adsr;
        adsr.sampleRate = 48000;
        adsr.settings.Tremolo = 0.5;
        adsr.tremoloSync = c.tremoloSync;
        Rebuild(adsr);
        ZeADSRVoice voice;
        adsr.StartVoice(voice, 0.0, nullptr);
        adsr.SetTempoAndTremolo(voice, 60);
        EXPECT_NEAR(adsr.voiceTemplate.tremoloStep * 48000, c.cyclesAt60, 1e-12);
        float out[16];
        adsr.ProcessBlock(voice, out, 16, 1.0);
        EXPECT_NEAR(voice.tremoloStep * 48000, c.cyclesAt60, 1e-12) << "the voice's block takes it";
    }
}

TEST(ZeADSRTest, CustomShapeModeJoinsTheDrawnParts)
{
    ZeADSR adsr;
    adsr.sampleRate = 48000;
    adsr.customShape = true;
    Rebuild(adsr);
    const ZeADSRVoice& v = adsr.voiceTemplate;
    EXPECT_NEAR(v.attackEnd, 480, 1e-9);
    EXPECT_NEAR(v.releaseStart, 480 + 2400, 1e-9);
    EXPECT_NEAR(v.end, 2880 + 2400, 1e-9);
    const std::vector<Point> points = Points(adsr.envelope);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_NEAR(points[1].x, 240, 1e-9);
    EXPECT_NEAR(points[2].x, 480, 1e-9);
    EXPECT_NEAR(points[2].y, 0.5, 1e-9); // the attack's last level is the sustain
    EXPECT_NEAR(points[3].x, 2880, 1e-9);
    EXPECT_NEAR(points[3].y, 0.5, 1e-9); // the release starts from it
    EXPECT_NEAR(points[4].x, 5280, 1e-9);
    EXPECT_NEAR(points[4].y, 0.0, 1e-9);
    EXPECT_EQ(adsr.envelope.maxX, v.end);
}

namespace
{
/// The custom shape's envelope joined from copies of its parts: the attack stretched over the
/// attack time, the release stretched, moved, scaled to go on from the attack's last level and
/// normalised in its own level range.
ZeEnvelope JoinedCopies(const ZeADSR& adsr, const ZeADSRVoice& v)
{
    ZeEnvelope joined;
    joined = adsr.customAttack;
    joined.ScaleX(v.attackEnd, true);
    joined.minX = 0;
    joined.maxX = v.end;
    ZeEnvelope release;
    release = adsr.customRelease;
    release.ScaleX(v.end - v.releaseStart, true);
    release.Offset(v.releaseStart, 0, false);
    const int32_t attackCount = joined.GetPointCount();
    if (release.GetPointCount() > 0 && attackCount > 0)
    {
        const double first = release.GetPoint(0).y;
        const double last = joined.GetPoint(attackCount - 1).y;
        if (first >= 1e-5 && last >= 1e-5)
            release.ScaleY(last / first, true);
    }
    release.NormalizeY(true);
    for (int32_t i = 0; i < release.GetPointCount(); ++i)
        joined.AddPoint(release.GetPoint(i));
    joined.Changed();
    return joined;
}
} // namespace

TEST(ZeADSRTest, CustomShapeBuildEqualsTheJoinedCopiesOfItsParts)
{
    const struct
    {
        const char* name;
        std::vector<ZeEnvelopePoint> attack;  ///< added to the default attack part
        std::vector<ZeEnvelopePoint> release; ///< added to the default release part
        double releaseMaxY;
        double attackTime;
        double releaseTime;
    } cases[] = {
        {"default parts", {}, {}, 1.0, 0.01, 0.05},
        {"drawn points, scaled release", {{0.2, 0.9, 0.4}, {0.7, 0.2, -0.3}}, {{0.3, 0.6, 0.2}}, 1.0, 0.003, 0.02},
        {"release range of its own", {{0.6, 0.4, 0}}, {{0.5, 1.3, 0}, {0.8, 0.1, 0.5}}, 1.5, 0.02, 0.007},
        {"a point past the attack's end moved back", {{0.999, 0.3, 0}}, {{0.001, 0.2, 0}}, 1.0, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeADSR adsr;
        adsr.sampleRate = 44100;
        adsr.customShape = true;
        adsr.customRelease.maxY = c.releaseMaxY;
        for (const ZeEnvelopePoint& p : c.attack)
            adsr.customAttack.AddPoint(p);
        for (const ZeEnvelopePoint& p : c.release)
            adsr.customRelease.AddPoint(p);
        adsr.customAttack.SortPoints();
        adsr.customRelease.SortPoints();
        adsr.settings.Attack = c.attackTime;
        adsr.settings.Release = c.releaseTime;
        Rebuild(adsr);
        const ZeEnvelope expected = JoinedCopies(adsr, adsr.voiceTemplate);
        // Built twice into the same envelope: the second build reuses the points of the first.
        for (int32_t build = 0; build < 2; ++build)
        {
            ZeADSRVoice voice;
            adsr.BuildEnvelope(voice, adsr.customVoiceEnvelope, adsr.effective);
            const ZeEnvelope& built = adsr.customVoiceEnvelope;
            ASSERT_EQ(built.GetPointCount(), expected.GetPointCount());
            for (int32_t i = 0; i < built.GetPointCount(); ++i)
            {
                const ZeEnvelopePoint& a = built.GetPoint(i);
                const ZeEnvelopePoint& b = expected.GetPoint(i);
                EXPECT_EQ(a.x, b.x) << i;
                EXPECT_EQ(a.y, b.y) << i;
                EXPECT_EQ(a.curvature, b.curvature) << i;
                EXPECT_EQ(a.flags, b.flags) << i;
                EXPECT_EQ(a.type, b.type) << i;
            }
            EXPECT_EQ(built.minX, expected.minX);
            EXPECT_EQ(built.maxX, expected.maxX);
            EXPECT_EQ(built.minY, expected.minY);
            EXPECT_EQ(built.maxY, expected.maxY);
            EXPECT_EQ(built.options, expected.options);
        }
    }
}

TEST(ZeADSRTest, RebuildsUnderTheOwnersLockAndCopies)
{
    ZeCriticalSectionLock ownerLock;
    ZeADSR adsr;
    adsr.lock = &ownerLock;
    adsr.sampleRate = 44100;
    adsr.settings.Attack = 0.02;
    ZeSignalGenerator& shape = adsr.EnsureSignalGenerator();
    EXPECT_EQ(shape.lock, &ownerLock);
    shape.edited.value = 13;
    shape.ApplySettings();
    shape.Update();
    Rebuild(adsr);
    ZeADSR copy(adsr);
    EXPECT_EQ(copy.effective.Attack, 0.02);
    EXPECT_EQ(copy.settings.Attack, 0.02);
    EXPECT_EQ(copy.sampleRate, 44100);
    EXPECT_NEAR(copy.voiceTemplate.attackEnd, 882, 1e-9);
    ASSERT_TRUE(copy.tremoloShape);
    EXPECT_EQ(copy.tremoloShape->active.value, 13.0);
    EXPECT_EQ(copy.lock, nullptr);
    // Randomising keeps the tremolo in one case out of three.
    int32_t kept = 0;
    ZeGlobalRandom::SetState(1234);
    for (int32_t i = 0; i < 300; ++i)
    {
        copy.settings.Tremolo = 0.5;
        copy.PostProcess();
        kept += copy.settings.Tremolo > 0 ? 1 : 0;
    }
    EXPECT_GT(kept, 70);
    EXPECT_LT(kept, 130);
}

// A rebuild reached inside a block (a new sample rate, or a tempo change with quantised times) only
// tries the owner's lock: while another thread holds it, the block returns at once with the
// template as it was, and the rebuild is made by the next call that can take the lock, in a later
// block or on the owner's side.
TEST(ZeADSRTest, ARebuildInABlockOnlyTriesTheLockAndIsMadeLater)
{
    using Step = void (*)(ZeADSR&);
    // The owner's steps when a block notices a new sample rate.
    const Step doubleTheRate = [](ZeADSR& a)
    {
        a.sampleRate = 96000;
        a.Update();
    };
    const struct
    {
        const char* name;
        Step change;
        Step later;
        bool laterInBlock;
        int32_t tempoSync; ///< 6 is "1/8": an attack of 0.01 s lasts an eighth
        double before;     ///< attackEnd built before the change
        double after;      ///< attackEnd once the rebuild is made
    } cases[] = {
        {"a new sample rate, rebuilt by the next block's Update", doubleTheRate, [](ZeADSR& a) { a.Update(); }, true, 0,
         480, 960},
        {"a new sample rate, rebuilt by the next block's tempo step", doubleTheRate,
         [](ZeADSR& a) { a.SetTempoAndTremolo(a.voiceTemplate, a.tempo); }, true, 0, 480, 960},
        {"a new sample rate, rebuilt on the owner's side", doubleTheRate, [](ZeADSR& a) { a.Update(); }, false, 0, 480,
         960},
        {"a slower tempo with quantised times, rebuilt by the next block's tempo step",
         [](ZeADSR& a) { a.SetTempoAndTremolo(a.voiceTemplate, 60); },
         [](ZeADSR& a) { a.SetTempoAndTremolo(a.voiceTemplate, 60); }, true, 6, 0.25 * 48000, 0.5 * 48000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeCriticalSectionLock ownerLock;
        ZeADSR adsr;
        adsr.lock = &ownerLock;
        adsr.sampleRate = 48000;
        adsr.adsrTempoSync = c.tempoSync;
        Rebuild(adsr);
        ASSERT_NEAR(adsr.voiceTemplate.attackEnd, c.before, 1e-9);
        {
            ZeLockHeldElsewhere holder(ownerLock);
            const ZeAudioThreadScope block;
            c.change(adsr);
            EXPECT_FALSE(holder.Finish()) << "the block waited for the lock";
        }
        EXPECT_NEAR(adsr.voiceTemplate.attackEnd, c.before, 1e-9) << "nothing rebuilt while the lock was held";
        EXPECT_TRUE(adsr.IsUpdatePending());
        if (c.laterInBlock)
        {
            const ZeAudioThreadScope block;
            c.later(adsr);
        }
        else
        {
            c.later(adsr);
        }
        EXPECT_NEAR(adsr.voiceTemplate.attackEnd, c.after, 1e-9);
        EXPECT_FALSE(adsr.IsUpdatePending());
    }
}

// A tempo change inside a block hands the tempo event to the GUI side: the block neither enters the
// global event lock nor allocates the event's record, and the next run of the global queue posts it
// once, however many changes came before.
TEST(ZeADSRTest, ATempoChangeInABlockPostsItsEventWithoutTheGlobalLockOrAnAllocation)
{
    ZeADSR adsr;
    adsr.sampleRate = 48000;
    Rebuild(adsr);
    ZeEventReceiver receiver;
    int32_t posted = 0;
    adsr.changed[15].AddHandler(&receiver, [&](ZeADSR*&) { ++posted; });
    const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
    int32_t allocations = -1;
    {
        const ZeAllocationCount count;
        const ZeAudioThreadScope block;
        adsr.SetTempoAndTremolo(adsr.voiceTemplate, 140);
        adsr.SetTempoAndTremolo(adsr.voiceTemplate, 150);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries) << "the block entered the global event lock";
    EXPECT_EQ(adsr.changed[15].GetPendingCount(), 0);
    EXPECT_EQ(posted, 0);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(adsr.tempo, 150);
    // Outside a block the change is posted at once, as before.
    adsr.SetTempoAndTremolo(adsr.voiceTemplate, 120);
    EXPECT_EQ(adsr.changed[15].GetPendingCount(), 1);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(posted, 2);
}

// Assignment copies everything a user set: stage values, custom shape, flags, sync modes, tempo
// and the tremolo shape; the lock stays the target's own. The copy then sounds as the source does.
TEST(ZeADSRTest, AssignmentCopiesEverySetting)
{
    ZeADSR source;
    source.sampleRate = 44100;
    source.settings.Attack = 0.03;
    source.settings.Sustain = 0.25;
    source.settings.Tremolo = 0.3;
    source.customShape = true;
    source.customAttack.AddPoint(ZeEnvelopePoint(0.3, 0.8, 0));
    source.customAttack.SortPoints();
    source.immediateRelease = false;
    source.tremoloInReleaseStage = true;
    source.tremoloSync = 5;
    source.adsrTempoSync = 3;
    source.EnsureSignalGenerator().edited.value = 11;
    source.tremoloShape->ApplySettings();
    source.tremoloShape->Update();
    source.SetTempoAndTremolo(source.voiceTemplate, 90);
    Rebuild(source);

    ZeCriticalSectionLock ownLock;
    ZeADSR copy;
    copy.lock = &ownLock;
    copy = source;
    EXPECT_EQ(copy.lock, &ownLock);
    EXPECT_EQ(copy.settings.Attack, 0.03);
    EXPECT_EQ(copy.effective.Sustain, 0.25);
    EXPECT_EQ(copy.sampleRate, 44100);
    EXPECT_EQ(copy.tempo, 90);
    EXPECT_TRUE(copy.customShape);
    EXPECT_FALSE(copy.immediateRelease);
    EXPECT_TRUE(copy.tremoloInReleaseStage);
    EXPECT_EQ(copy.tremoloSync, 5);
    EXPECT_EQ(copy.adsrTempoSync, 3);
    ASSERT_TRUE(copy.tremoloShape);
    EXPECT_EQ(copy.tremoloShape->active.value, 11.0);
    ExpectPoints(copy.customAttack, Points(source.customAttack));
    ExpectPoints(copy.envelope, Points(source.envelope));

    // Same stored form, same levels from a voice.
    ZeXMLElement a, b;
    a.SetName(Z("ADSR"));
    b.SetName(Z("ADSR"));
    Save(source, a);
    Save(copy, b);
    EXPECT_EQ(a.SaveToString().ToUTF8(), b.SaveToString().ToUTF8());
    ZeADSRVoice va, vb;
    source.StartVoice(va, 0, nullptr);
    copy.StartVoice(vb, 0, nullptr);
    for (int32_t i = 0; i < 4000; ++i)
        ASSERT_EQ(source.NextValue(va, 1), copy.NextValue(vb, 1)) << i;

    // A source without tremolo shape leaves none behind; self-assignment changes nothing.
    ZeADSR plain;
    copy = plain;
    EXPECT_FALSE(copy.tremoloShape);
    EXPECT_FALSE(copy.customShape);
    copy = *&copy;
    EXPECT_FALSE(copy.customShape);
}

// FillEnvelope writes the shape of the edited settings into any envelope, whatever the effective
// values are, and leaves the ADSR's own template and envelope alone.
TEST(ZeADSRTest, FillEnvelopeDrawsTheEditedShape)
{
    ZeADSR adsr;
    adsr.sampleRate = 48000;
    adsr.Update();
    const std::vector<Point> before = Points(adsr.envelope);
    const double end = adsr.voiceTemplate.end;
    adsr.settings.Attack = 0.05;
    ZeEnvelope picture;
    adsr.FillEnvelope(picture);
    ExpectPoints(adsr.envelope, before);
    EXPECT_EQ(adsr.voiceTemplate.end, end);
    ASSERT_GE(picture.GetPointCount(), 2);
    EXPECT_NEAR(picture.GetPoint(1).x, 2400, 1e-9);
    EXPECT_EQ(picture.GetPoint(1).y, 1.0);
    EXPECT_EQ(picture.minX, 0);
    EXPECT_NEAR(picture.maxX, 2400 + 480 + 2400 + 2400, 1e-6);
    // Effective values that differ change nothing in the picture; the default settings give the
    // default points.
    adsr.effective.Attack = 0.5;
    adsr.settings = ZeADSRSettings();
    adsr.FillEnvelope(picture);
    ExpectPoints(picture, {{0, 0}, {480, 1}, {960, 0.5}, {3359.9999999999, 0.5}, {5760, 0}});
}

TEST(ZeADSRTest, StoredForm)
{
    // A default ADSR writes nothing of its own.
    ZeADSR adsr;
    ZeXMLElement e;
    e.SetName(Z("ADSR"));
    Save(adsr, e);
    EXPECT_EQ(e.GetAttributeCount(), 0);
    ASSERT_EQ(e.GetSubItemCount(), 1);
    EXPECT_EQ(e.GetFirstSubItem()->GetName().ToUTF8(), "TremoloShape");

    // Every value round-trips; ImmediateRelease is written only as false.
    ZeADSR a;
    a.settings.Attack = 0.2;
    a.settings.Delay = 0.1;
    a.settings.Sustain = 0.3;
    a.settings.Tremolo = 0.4;
    a.settings.TremoloRate = 1.0;
    a.immediateRelease = false;
    a.tremoloBySustain = true;
    a.tremoloSync = 17;
    a.adsrTempoSync = 6;
    ZeXMLElement s;
    s.SetName(Z("ADSR"));
    Save(a, s);
    EXPECT_EQ(s.GetAttributeString(ZeHashedString(Z("ADSRTempoSync")), ZeString()).ToUTF8(), "1/8");
    EXPECT_EQ(s.GetAttributeString(ZeHashedString(Z("TempoSync")), ZeString()).ToUTF8(), "1/8");
    EXPECT_EQ(s.GetAttributeString(ZeHashedString(Z("ImmediateRelease")), ZeString()).ToUTF8(), "0");
    ZeADSR b;
    b.sampleRate = 48000;
    ZeXMLElement text;
    text.LoadFromString(s.SaveToString());
    Load(b, text);
    EXPECT_EQ(b.settings.Attack, 0.2);
    EXPECT_EQ(b.effective.Delay, 0.1);
    EXPECT_EQ(b.settings.Sustain, 0.3);
    EXPECT_EQ(b.settings.TremoloRate, 1.0);
    EXPECT_FALSE(b.immediateRelease);
    EXPECT_TRUE(b.tremoloBySustain);
    EXPECT_EQ(b.tremoloSync, 17);
    EXPECT_EQ(b.adsrTempoSync, 6);
    EXPECT_TRUE(b.dirty);
    EXPECT_NEAR(b.voiceTemplate.attackStart, 0.25 * 48000, 1e-9);

    // Sync texts: any case; no name gives "Off".
    ZeXMLElement sync;
    sync.SetAttribute(ZeHashedString(Z("ADSRTempoSync")), ZeVariant(Z("1/8")));
    sync.SetAttribute(ZeHashedString(Z("TempoSync")), ZeVariant(Z("Slow")));
    Load(b, sync);
    EXPECT_EQ(b.adsrTempoSync, 6);
    EXPECT_EQ(b.tremoloSync, 0);
    EXPECT_EQ(ZeADSR::ParseAdsrSync(Z("straight & triplets (16)")), 4);

    // Custom shape: no stage values saved; loading keeps them; loading without it resets the parts.
    ZeADSR c;
    c.customShape = true;
    c.settings.Decay = 0.7;
    c.customAttack.AddPoint(ZeEnvelopePoint(0.25, 0.9, 0));
    c.customAttack.SortPoints();
    ZeXMLElement custom;
    custom.SetName(Z("ADSR"));
    Save(c, custom);
    EXPECT_EQ(custom.FindAttribute(ZeHashedString(Z("Decay"))), nullptr);
    EXPECT_NE(custom.FindSubItem(Z("EnvelopeAttack")), nullptr);
    ZeADSR d;
    d.settings.Decay = 0.4;
    Load(d, custom);
    EXPECT_TRUE(d.customShape);
    EXPECT_EQ(d.settings.Decay, 0.4);
    EXPECT_EQ(d.customAttack.GetPointCount(), 4);
    // Custom shape without its sub-items: they are added empty and load as such; nothing is left behind.
    ZeXMLElement bare;
    bare.SetAttribute(ZeHashedString(Z("CustomShape")), ZeVariant(true));
    ZeADSR e2;
    e2.sampleRate = 48000;
    EXPECT_NO_THROW(Load(e2, bare));
    EXPECT_TRUE(e2.customShape);
    EXPECT_EQ(bare.FindSubItem(Z("TremoloShape")), nullptr);
    ZeXMLElement plain;
    Load(d, plain);
    EXPECT_FALSE(d.customShape);
    EXPECT_EQ(d.customAttack.GetPointCount(), 3);
    EXPECT_EQ(d.settings.Decay, 0.01);
}

// A damaged stored value loads within the range of the editor and the owner's parameters (NaN as
// the default), so that no voice renders values that are not numbers or far beyond full scale.
TEST(ZeADSRTest, DamagedStageValuesLoadWithinTheirRanges)
{
    struct Case
    {
        const char* key;
        const char* text;
        double ZeADSRSettings::*field;
        double loaded;
    };
    const Case cases[] = {
        {"Attack", "nan", &ZeADSRSettings::Attack, 0.01},
        {"Attack", "-inf", &ZeADSRSettings::Attack, 0.0},
        {"Release", "nan", &ZeADSRSettings::Release, 0.05},
        {"Delay", "1e300", &ZeADSRSettings::Delay, 10.0},
        {"Hold", "-5", &ZeADSRSettings::Hold, 0.0},
        {"HoldLevel", "inf", &ZeADSRSettings::HoldLevel, 1.0},
        {"Decay", "nan", &ZeADSRSettings::Decay, 0.01},
        {"AttackShape", "inf", &ZeADSRSettings::AttackShape, 1.0},
        {"DecayShape", "-1e300", &ZeADSRSettings::DecayShape, -1.0},
        {"ReleaseShape", "-inf", &ZeADSRSettings::ReleaseShape, -1.0},
        {"Sustain", "1e300", &ZeADSRSettings::Sustain, 1.0},
        {"Smoothing", "inf", &ZeADSRSettings::Smoothing, 1.0},
        {"Tremolo", "inf", &ZeADSRSettings::Tremolo, 1.0},
        {"TremoloRate", "nan", &ZeADSRSettings::TremoloRate, 0.7781512503836436},
        {"TremoloFadeIn", "-1", &ZeADSRSettings::TremoloFadeIn, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        ZeXMLElement e;
        e.SetAttribute(ZeHashedString(Z(c.key)), ZeVariant(Z(c.text)));
        ZeADSR adsr;
        adsr.sampleRate = 48000.0;
        Load(adsr, e);
        EXPECT_EQ(adsr.settings.*c.field, c.loaded);
        ZeADSRVoice voice;
        adsr.StartVoice(voice, 0.0, nullptr);
        std::vector<float> out(12000, -7.0f);
        adsr.ProcessBlock(voice, out.data(), 4000, 1.0);
        adsr.ReleaseVoice(voice, 0.0, true, nullptr);
        adsr.ProcessBlock(voice, out.data() + 4000, 8000, 1.0);
        int32_t outside = 0;
        for (float v : out)
            outside += std::isfinite(v) && std::fabs(v) <= 1.0f ? 0 : 1;
        EXPECT_EQ(outside, 0);
    }
}

// A save only reads: a note-on on the audio thread reads the effective settings and the tremolo
// generator while the GUI side saves.
TEST(ZeADSRTest, ASaveOnlyReads)
{
    // One that has no tremolo generator yet (never updated) gets none from a save, which writes
    // what a default one stores.
    ZeADSR fresh;
    ZeXMLElement saved;
    saved.SetName(Z("ADSR"));
    Save(fresh, saved);
    EXPECT_EQ(fresh.tremoloShape, nullptr) << "the save made a tremolo generator";
    ZeADSR withShape;
    withShape.EnsureSignalGenerator();
    ZeXMLElement expected;
    expected.SetName(Z("ADSR"));
    Save(withShape, expected);
    ASSERT_NE(saved.FindSubItem(Z("TremoloShape")), nullptr);
    EXPECT_EQ(saved.FindSubItem(Z("TremoloShape"))->SaveToString().ToUTF8(),
              expected.FindSubItem(Z("TremoloShape"))->SaveToString().ToUTF8());

    // The effective settings keep lagging behind the edited ones: a save does not make them current.
    ZeADSR adsr;
    adsr.sampleRate = 48000;
    adsr.Update();
    const double attack = adsr.effective.Attack;
    adsr.settings.Attack = attack + 0.5;
    ZeXMLElement edited;
    edited.SetName(Z("ADSR"));
    Save(adsr, edited);
    EXPECT_EQ(adsr.effective.Attack, attack) << "the save made the edited settings current";
}

TEST(ZeADSRTest, PresetsThroughThePresetManager)
{
    ZeTestTempFolder folder;
    const ZeString path = ZeString::FromUTF8(folder.Path() + "/adsr.presets");
    ZeADSR adsr;
    adsr.sampleRate = 48000;
    adsr.presets.Setup(&adsr, Z("ZeADSR"), nullptr, path);
    adsr.settings.Attack = 0.3;
    adsr.settings.Tremolo = 0.2;
    adsr.presets.CreatePreset(nullptr, Z("Slow"), false, true);
    adsr.settings.Attack = 0.01;
    adsr.settings.Tremolo = 0.0;
    adsr.effective = adsr.settings;
    ASSERT_TRUE(adsr.presets.SelectPresetByIndex(nullptr, 0));
    EXPECT_EQ(adsr.settings.Attack, 0.3);
    EXPECT_EQ(adsr.effective.Tremolo, 0.2);
    EXPECT_NEAR(adsr.voiceTemplate.attackEnd, 0.3 * 48000, 1e-9);
    EXPECT_EQ(adsr.presets.GetCurrentPreset().name.ToUTF8(), "Slow");

    // The signal generator keeps its presets the same way; a loaded preset regenerates its spectrum.
    ZeSignalGenerator g;
    g.presets.Setup(&g, Z("ZeSignalGenerator"), nullptr, ZeString::FromUTF8(folder.Path() + "/shape.presets"));
    g.edited.value = 13;
    g.presets.CreatePreset(nullptr, Z("Saw"), false, true);
    g.edited.value = 5;
    g.ApplySettings();
    g.Update();
    ASSERT_TRUE(g.presets.SelectPresetByIndex(nullptr, 0));
    EXPECT_EQ(g.active.value, 13.0);
    EXPECT_NEAR(g.GetTable()[0], 1.0, 1e-6);
}
