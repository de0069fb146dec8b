// Tests of the grain recorder: lengths and crossfades, recording, cuts, reference counts, snapshots
// and picking; and of the grain pitch sequence and transform curves with their storage.
#include "dsp/ZeGrain.h"

#include "dsp/ZeGrainPitchSequence.h"
#include "io/xml/ZeXMLElement.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// Each sample equals its own index, so a value found in a grain tells which input sample it came
// from. The inputs here are short enough for float to hold every index exactly.
std::vector<float> Ramp(int32_t n)
{
    std::vector<float> x(n);
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(i);
    return x;
}

} // namespace

TEST(ZeGrainTest, SetLengthAndRandomSteps)
{
    ZeGrainRecorderSettings s;
    // The randomness is set before SetLength, which then turns the requested 1000 into 1250.
    // Minimum and maximum coincide, so the length does not vary, and the crossfade is a quarter of
    // it, 312.5 without its fraction.
    s.randomness = 0.5;
    s.SetLength(1000);
    EXPECT_EQ(s.minLength, 1250);
    EXPECT_EQ(s.maxLength, 1250);
    EXPECT_EQ(s.crossfade, 312);
    s.ResetSeed(true);
    const uint32_t kept = s.pickSeed;
    EXPECT_EQ(s.pickSeed, kept);
    s.ResetSeed(false);
    EXPECT_EQ(s.pickSeed, 0u);
    // The generator keeps its state in the caller's variable and returns bits 16 to 30 of the new
    // state. From 0 the state becomes 2531011, and the returned number is 38.
    uint32_t seed = 0;
    EXPECT_EQ(NextGrainRandom(seed), (2531011u >> 16) & 0x7FFF);
    EXPECT_EQ(seed, 2531011u);
}

TEST(ZeGrainTest, RecordingCompletesGrainsWithTheirOverlap)
{
    ZeGrainRecorderSettings s;
    ZeGrainPool pool;
    pool.Reset(s, 2, false);
    EXPECT_EQ(s.crossfade, 5120);
    const std::vector<float> x = Ramp(25000);
    const float* in[2] = {x.data(), x.data()};
    // The first grain takes 10240 new samples and each later one 5120, after its copied overlap.
    // Three grains therefore end at input sample 20480, and the remaining 4520 follow the 5120
    // copied into the fourth: position 9640.
    pool.Record(s, in, 25000, 2, 0);
    ASSERT_EQ(pool.finished.Count(), 3);
    EXPECT_EQ(pool.position, 9640);
    EXPECT_EQ(pool.grains.size(), 4u);
    // Each new grain starts with the last 5120 samples of the one before.
    EXPECT_EQ(pool.finished[1]->channels[0][0], 10240.0f - 5120.0f);
    EXPECT_EQ(pool.finished[2]->channels[1][5119], 15359.0f);
    EXPECT_EQ(pool.current->channels[0][5120], 20480.0f);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(pool.finished[i]->length, 10240);
}

// If a new grain were filled entirely by its overlap, it would be complete before taking any
// input, and recording could go on for ever without advancing.
TEST(ZeGrainTest, RecordingGetsThroughTheInputWhenTheOverlapWouldFillAGrain)
{
    struct Case
    {
        const char* name;
        int32_t length;
        double randomness;
    };
    // Grains of no length, and a crossfade as long as the grains: each new grain still takes input.
    const Case cases[] = {{"zero length", 0, 1.0}, {"randomness 2", 100, 2.0}, {"randomness 3", 100, 3.0}};
    const std::vector<float> x = Ramp(1000);
    const float* in[1] = {x.data()};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeGrainRecorderSettings s;
        s.randomness = c.randomness;
        s.SetLength(c.length);
        ZeGrainPool pool;
        pool.Reset(s, 1, false);
        pool.Record(s, in, 1000, 1, 0);
        ASSERT_GT(pool.finished.Count(), 0);
        ASSERT_NE(pool.current, nullptr);
        // A full grain has to be replaced before Record returns, so the write position is always
        // inside the current grain.
        EXPECT_LT(pool.position, pool.current->length);
        // The whole input went in: its last sample ends the grain being recorded (recorded or
        // copied as its overlap) or, when that grain has just begun, the last finished one.
        const ZeGrain& last = *pool.finished[pool.finished.Count() - 1];
        // At position 0 the current grain has no last sample to read, and index -1 would lie
        // outside the channel; the check then looks at the last finished grain.
        const float end =
            pool.position > 0 ? pool.current->channels[0][pool.position - 1] : last.channels[0][last.length - 1];
        EXPECT_EQ(end, 999.0f);
    }
}

TEST(ZeGrainTest, CutsEndTheGrainOnceWhenTheyFit)
{
    ZeGrainRecorderSettings s;
    ZeGrainPool pool;
    pool.Reset(s, 1, false);
    const std::vector<float> x = Ramp(20000);
    const float* in[1] = {x.data()};
    // Too long for the samples of this call: ignored.
    pool.Record(s, in, 100, 1, 200);
    EXPECT_EQ(pool.current->length, 10240);
    EXPECT_EQ(pool.position, 100);
    // Fits: the grain ends 50 samples later.
    pool.Record(s, in, 1000, 1, 50);
    // The 100 samples already recorded and the 50 before the cut make 150. The crossfade shrinks
    // with the grain, from 5120 to half of 150. The other 950 samples go into the next grain
    // without cutting again, so only one grain is finished.
    ASSERT_EQ(pool.finished.Count(), 1);
    EXPECT_EQ(pool.finished[0]->length, 150);
    EXPECT_EQ(pool.finished[0]->crossfade, 75);
    // A fresh grain: a cut leaving fewer than 16 samples is ignored.
    ZeGrainPool other;
    other.Reset(s, 1, false);
    // The cut lies within this call's 100 samples, but the grain would be only 10 long, so
    // recording continues as if no cut had been asked for.
    other.Record(s, in, 100, 1, 10);
    EXPECT_EQ(other.finished.Count(), 0);
    EXPECT_EQ(other.position, 100);
}

TEST(ZeGrainTest, SnapshotsKeepGrainsFromReuse)
{
    ZeGrainRecorderSettings s;
    s.SetLength(100);
    ZeGrainPool pool;
    pool.Reset(s, 1, false);
    const std::vector<float> x = Ramp(1000);
    const float* in[1] = {x.data()};
    pool.Record(s, in, 160, 1, 0);
    ASSERT_EQ(pool.finished.Count(), 1);
    ZeGrain* held = pool.finished[0];
    ZeGrainSnapshot snapshot;
    snapshot.Assign(pool.finished);
    // One reference belongs to the pool's finished list and one to the snapshot.
    EXPECT_EQ(held->references.load(), 2);
    // The next calls release the finished list; the snapshot's reference keeps the grain.
    for (int32_t i = 0; i < 10; ++i)
    {
        pool.Record(s, in, 160, 1, 0);
        for (int32_t j = 0; j < pool.finished.Count(); ++j)
            EXPECT_NE(pool.finished[j], held);
        EXPECT_NE(pool.current, held);
    }
    EXPECT_EQ(held->references.load(), 1);
    snapshot.Release();
    // The grain can still be read at a count of zero: the pool keeps its storage and only becomes
    // free to record into it again.
    EXPECT_EQ(held->references.load(), 0);
    bool reused = false;
    for (int32_t i = 0; i < 4 && !reused; ++i)
    {
        pool.Record(s, in, 160, 1, 0);
        // The freed grain may be still recording or already completed within the same call, so
        // both the current grain and the finished list are searched. The test leaves open which of
        // the four calls takes it.
        reused = pool.current == held;
        for (int32_t j = 0; j < pool.finished.Count(); ++j)
            reused = reused || pool.finished[j] == held;
    }
    EXPECT_TRUE(reused);
}

TEST(ZeGrainTest, PickGrainsByProbability)
{
    ZeGrainRecorderSettings s;
    ZeGrain a, b;
    ZeGrainList listA, listB;
    for (int32_t i = 0; i < 50; ++i)
    {
        listA.Append(&a);
        listB.Append(&b);
    }
    // At 0 and 1 the result must not depend on the random draws: all 50 places come from the first
    // list or all from the second.
    for (double p : {0.0, 1.0})
    {
        ZeGrainList out;
        PickGrains(s, listA, listB, out, p);
        ASSERT_EQ(out.Count(), 50);
        for (int32_t i = 0; i < 50; ++i)
            EXPECT_EQ(out[i], p == 0.0 ? &a : &b);
        out.Forget();
    }
    // listA still holds 50 pointers to this grain, yet its count is 0, so appending to a list
    // takes no reference by itself.
    EXPECT_EQ(a.references.load(), 0);
    listA.Forget();
    listB.Forget();
}

TEST(ZeGrainPitchSequenceTest, DefaultsSaveAsTheirKeys)
{
    ZeGrainPitchSequence sequence;
    ZeXMLElement e;
    ZeStoreContext saving{ZeStoreContext::kSaving, &e};
    sequence.Store(saving);
    EXPECT_EQ(e.GetAttributeString("Count", ZeString()), ZeString("1"));
    EXPECT_EQ(e.GetAttributeString("GrainsPerInc", ZeString()), ZeString("1"));
    EXPECT_EQ(e.GetAttributeString("RandomMode", ZeString()), ZeString("Any pitch (no sequencer)"));
    // One bit per pitch, every twelfth of the 49 allowed. The shifts need a 64-bit one, as bits 36
    // and 48 do not fit an int; the attribute reads 281543712968705.
    const int64_t mask =
        (int64_t(1) << 0) | (int64_t(1) << 12) | (int64_t(1) << 24) | (int64_t(1) << 36) | (int64_t(1) << 48);
    // All sixteen steps are written, although the count is only 1.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(e.GetAttributeString(ZeHashedString(ZeString("Step").Append(ZeString::FromInteger(i))), ZeString()),
                  ZeString::FromInteger(mask));
}

TEST(ZeGrainPitchSequenceTest, LoadingModesAndSteps)
{
    struct Case
    {
        const char* name;
        const char* mode;
        int32_t expected;
    };
    // Mode names match regardless of case, and a name that is not recognised, the empty one
    // included, loads as mode 1.
    const Case cases[] = {{"lower case", "highest (unlimited)", 6}, {"unknown", "Sideways", 1}, {"empty", "", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeGrainPitchSequence sequence;
        ZeXMLElement e;
        e.SetAttribute("RandomMode", ZeVariant(ZeString::FromLatin1(c.mode)));
        e.SetAttribute("Count", ZeVariant(int32_t(3)));
        // -1 sets all 64 bits, more than the 49 pitches a step has.
        e.SetAttribute("Step0", ZeVariant(int64_t(-1)));
        ZeStoreContext loading{0, &e};
        sequence.Store(loading);
        EXPECT_EQ(sequence.randomMode, c.expected);
        EXPECT_EQ(sequence.count, 3);
        EXPECT_EQ(sequence.grainsPerIncrement, 1);
        // Bits above 48 are ignored; a missing step allows no pitch.
        for (int32_t k = 0; k < 49; ++k)
        {
            // A new sequence allows every twelfth pitch in each step, so an empty step 3 shows
            // that loading cleared the default instead of leaving it in place.
            EXPECT_TRUE(sequence.steps[0][k]);
            EXPECT_FALSE(sequence.steps[3][k]);
        }
    }
}

TEST(ZeGrainPitchSequenceTest, TransformCurvesAndTheirSubItems)
{
    ZeTransformCurveSet set;
    EXPECT_EQ(set[0].GetPointCount(), 2);
    EXPECT_EQ(set[4].GetPointCount(), 4);
    EXPECT_EQ(set[9].GetPoint(1).y, 0.51);
    // Curves 11 to 14 each have two points, ending at (1, 1), and differ in the curvature held by
    // the first point.
    const double curvatures[4] = {0.1, -0.1, 0.9, -0.9};
    for (int32_t i = 11; i <= 14; ++i)
    {
        EXPECT_EQ(set[i].GetPointCount(), 2);
        EXPECT_EQ(set[i].GetPoint(0).curvature, curvatures[i - 11]);
        EXPECT_EQ(set[i].GetPoint(1).x, 1.0);
        EXPECT_EQ(set[i].GetPoint(1).y, 1.0);
    }
    ZeXMLElement e;
    ZeStoreContext saving{ZeStoreContext::kSaving, &e};
    set.Store(saving);
    EXPECT_EQ(e.GetSubItemCount(), 16);
    EXPECT_NE(e.FindSubItem(ZeString("Transform15")), nullptr);

    ZeTransformCurveSet loaded;
    // The curve is emptied first; otherwise the three points found after loading could be the ones
    // the constructor made.
    loaded[15].DeleteAllPoints();
    ZeStoreContext loading{0, &e};
    loaded.Store(loading);
    ASSERT_EQ(loaded[15].GetPointCount(), 3);
    EXPECT_NEAR(loaded[15].GetPoint(1).curvature, -0.2, 1e-9);
}
