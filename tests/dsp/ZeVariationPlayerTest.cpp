// Tests of ZeVariationPlayer: silence without variations, whole variations with crossfade 0, pitch
// from ranges and scales, level and pan, streamed and computed voices, reproducible streams.
#include "dsp/ZeVariationPlayer.h"

#include "dsp/ZeArrayResampling.h"
#include "dsp/ZeGrainPitchSequence.h"
#include "tests/support/ZeAllocationCount.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// Fills channel c with the ramp base + i + 1000 * c, so an output value tells which variation,
// channel and position it came from. With base 1 the first sample is 1 and sample 99 is 100. The
// tests own the variations and hand the player raw pointers, so they declare them before the
// player, which is then destroyed first.
std::unique_ptr<ZeVariationSample> Variation(int32_t length, int32_t crossfade, float base, int32_t channels = 1)
{
    auto s = std::make_unique<ZeVariationSample>();
    s->length = length;
    s->crossfade = crossfade;
    s->channels.assign(channels, std::vector<float>(length));
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < length; ++i)
            s->channels[c][i] = base + static_cast<float>(i) + 1000.0f * c;
    return s;
}

// Runs a mono player for n samples in blocks and joins the output. The default of 97 divides none
// of the variation lengths used here, so variations start and end in the middle of blocks. The
// last block is cut to what remains: 1000 samples are ten blocks of 97 and one of 30. The queue is
// a reference because Process takes the variations out of it.
std::vector<float> Play(ZeVariationPlayer& player, std::vector<ZeVariationSample*>& queue, int32_t n,
                        int32_t block = 97)
{
    std::vector<float> out(n);
    for (int32_t start = 0; start < n; start += block)
    {
        float* o[1] = {out.data() + start};
        player.Process(queue, o, std::min(block, n - start), 1);
    }
    return out;
}

} // namespace

TEST(ZeVariationPlayerTest, SilenceWithoutVariations)
{
    ZeVariationPlayer player;
    player.Reset(1);
    // After Reset the player first runs through 64 silent samples of its own, which is why the
    // other tests look for the first variation at index 64.
    EXPECT_EQ(player.length, 64);
    EXPECT_EQ(player.currentPosition, 0);
    std::vector<ZeVariationSample*> queue;
    const std::vector<float> out = Play(player, queue, 1000);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

TEST(ZeVariationPlayerTest, CrossfadeZeroPlaysVariationsWholeOneAfterAnother)
{
    auto a = Variation(100, 0, 1.0f);
    // The values of a run from 1 to 100 and those of b from 5000 to 5149, so a single sample is
    // enough to tell them apart.
    auto b = Variation(150, 0, 5000.0f);
    ZeVariationPlayer player;
    player.keepCount = 2;
    player.seed = 1234;
    player.Reset(1);
    std::vector<ZeVariationSample*> queue = {a.get(), b.get()};
    const std::vector<float> out = Play(player, queue, 3000);
    EXPECT_TRUE(queue.empty());
    // One reference remains once the queue is empty, the one of the player's list. Voices this
    // short are computed up front and hold none.
    EXPECT_EQ(a->references.load(), 1);
    // 64 silent samples, then whole variations back to back.
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(out[i], 0.0f);
    int32_t i = 64, seenA = 0, seenB = 0;
    // The bound uses the longer length, 150, so whichever variation starts at i can be compared to
    // its end without reading past the output.
    while (i + 150 <= 3000)
    {
        // Any first sample other than 1 is taken for b, and the next check then fails unless it is
        // 5000.
        const ZeVariationSample& v = out[i] == 1.0f ? *a : *b;
        ASSERT_EQ(out[i], v.channels[0][0]) << i;
        for (int32_t k = 0; k < v.length; ++k)
            ASSERT_EQ(out[i + k], v.channels[0][k]) << i + k;
        (v.length == 100 ? seenA : seenB)++;
        // Stepping by the length lands on the next first sample only if there is neither a gap nor
        // an overlap between the variations.
        i += v.length;
    }
    EXPECT_GT(seenA, 0);
    EXPECT_GT(seenB, 0);

    // The same seed gives the same stream.
    ZeVariationPlayer again;
    again.keepCount = 2;
    again.seed = 1234;
    again.Reset(1);
    std::vector<ZeVariationSample*> queue2 = {a.get(), b.get()};
    // Blocks of 333 instead of 97 also show that the random draws don't depend on how the output
    // is cut into blocks.
    EXPECT_EQ(Play(again, queue2, 3000, 333), out);
}

TEST(ZeVariationPlayerTest, PitchRangeOfAnOctavePlaysAtHalfLength)
{
    auto a = Variation(200, 0, 1.0f);
    ZeVariationPlayer player;
    // Equal ends make the random draw a fixed one. 12 semitones double the speed, so 200 samples
    // last 100 and the 64 silent ones last 32.
    player.pitchRange[0] = player.pitchRange[1] = 12.0;
    player.Reset(1);
    std::vector<ZeVariationSample*> queue = {a.get()};
    const std::vector<float> out = Play(player, queue, 32 + 300);
    std::vector<float> expected(100);
    // The reference uses the same cubic resampler for the whole variation at once. The only
    // variation repeats, hence the index k % 100 over three rounds.
    ResampleCubic(expected.data(), 100, a->channels[0].data(), 200);
    // The player's own 64 silent samples are pitched too: 32 of them come first.
    for (int32_t k = 0; k < 32; ++k)
        ASSERT_EQ(out[k], 0.0f);
    for (int32_t k = 0; k < 300; ++k)
        ASSERT_FLOAT_EQ(out[32 + k], expected[k % 100]) << k;
}

TEST(ZeVariationPlayerTest, ScalesPickOffsets)
{
    ZeVariationScale scale;
    scale.rowCount = 1;
    scale.drawsPerRow = 1;
    // A row has 49 entries for the offsets -24 to 24 in semitones, with offset 0 at index 24. The
    // entry 24 + 7 therefore allows 7 semitones up.
    scale.rows.assign(49, 0);
    scale.rows[24 + 7] = 1;
    ZeVariationPlayer player;
    player.scale = &scale;
    player.pitchRange[0] = -24;
    player.pitchRange[1] = 24;
    // With one allowed offset inside the range, each pick mode can only return 7, however it
    // chooses.
    for (int32_t mode : {1, 2, 3, 4, 5, 6})
    {
        scale.pickMode = mode;
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(player.NextPitch(), 7.0) << mode;
    }
    // Now 0, 4 and 7 are allowed, and the modes differ: mode 3 is expected to give the highest, 7,
    // and mode 2 the lowest, 0.
    scale.rows[24] = scale.rows[24 + 4] = 1;
    scale.pickMode = 3;
    EXPECT_EQ(player.NextPitch(), 7.0);
    scale.pickMode = 2;
    EXPECT_EQ(player.NextPitch(), 0.0);
    // Modes 1 to 3 look inside the range first, then anywhere in the row.
    player.pitchRange[0] = 1;
    // Of 0, 4 and 7 only 4 lies between 1 and 5, so mode 2 returns 4 although 0 is lower.
    player.pitchRange[1] = 5;
    EXPECT_EQ(player.NextPitch(), 4.0);
    // No allowed offset lies between 8 and 9, so the search falls back to the whole row and mode 2
    // gives 0.
    player.pitchRange[0] = 8;
    player.pitchRange[1] = 9;
    EXPECT_EQ(player.NextPitch(), 0.0);

    // Two rows, three draws each: draws 1 to 3 use row 0, 4 to 6 row 1.
    ZeVariationScale rows;
    rows.rowCount = 2;
    rows.drawsPerRow = 3;
    rows.pickMode = 2;
    rows.rows.assign(98, 0);
    rows.rows[24 + 1] = 1;
    // Rows are stored one after another, so row 1 starts at index 49 and this entry is its offset
    // 2.
    rows.rows[49 + 24 + 2] = 1;
    ZeVariationPlayer p2;
    p2.scale = &rows;
    p2.pitchRange[0] = -24;
    p2.pitchRange[1] = 24;
    // The seventh draw is back at row 0, as the rows start over after 2 * 3 draws.
    const double expected[7] = {1, 1, 1, 2, 2, 2, 1};
    for (double e : expected)
        EXPECT_EQ(p2.NextPitch(), e);
}

TEST(ZeVariationPlayerTest, LevelAndPan)
{
    auto a = Variation(100, 0, 1.0f, 2);
    ZeVariationPlayer player;
    player.levelRange[0] = player.levelRange[1] = -6.0;
    player.Reset(2);
    std::vector<ZeVariationSample*> queue = {a.get()};
    std::vector<float> l(264), r(264);
    float* out[2] = {l.data(), r.data()};
    player.Process(queue, out, 264, 2);
    // The level is in decibels: -6 gives a gain of about 0.501, the same for both channels.
    const float g = static_cast<float>(std::pow(10.0, -6.0 / 20));
    for (int32_t k = 0; k < 200; ++k)
    {
        ASSERT_FLOAT_EQ(l[64 + k], g * a->channels[0][k % 100]);
        ASSERT_FLOAT_EQ(r[64 + k], g * a->channels[1][k % 100]);
    }

    ZeVariationPlayer panned;
    // A pan of 0.5 moves half of the left channel to the right and leaves the right one whole. At
    // k = 0 the inputs 1 and 1001 become 0.5 and 1001.5.
    panned.panRange[0] = panned.panRange[1] = 0.5;
    panned.Reset(2);
    std::vector<ZeVariationSample*> queue2 = {a.get()};
    // The buffers still hold the first player's output, so the checks also need Process to
    // overwrite them and not add to them.
    panned.Process(queue2, out, 264, 2);
    for (int32_t k = 0; k < 200; ++k)
    {
        const float left = a->channels[0][k % 100], right = a->channels[1][k % 100];
        ASSERT_FLOAT_EQ(l[64 + k], 0.5f * left);
        ASSERT_FLOAT_EQ(r[64 + k], right + 0.5f * left);
    }
}

// The player runs on the audio thread: once its voices have held the longest variation, further
// variations, pitched, panned, computed or streamed, start and play without allocating.
TEST(ZeVariationPlayerTest, BlocksAllocateNothingOnceTheVoicesHaveGrown)
{
    auto a = Variation(3000, 400, 1.0f, 2);
    // Three semitones change a length by a factor of at most about 1.19. The 3000 samples of a
    // thus stay below the 5000 from which voices stream, and the 7000 of b stay above it, so both
    // kinds of voice run.
    auto b = Variation(7000, 900, 5000.0f, 2);
    ZeVariationPlayer player;
    player.keepCount = 2;
    player.seed = 77;
    player.pitchRange[0] = -3.0;
    player.pitchRange[1] = 3.0;
    player.panRange[0] = -0.5;
    player.panRange[1] = 0.5;
    player.levelRange[0] = -6.0;
    player.levelRange[1] = 0.0;
    player.Reset(2);
    std::vector<ZeVariationSample*> queue = {a.get(), b.get()};
    std::vector<float> l(256), r(256);
    float* out[2] = {l.data(), r.data()};
    // Warm-up: 400 blocks are 102400 samples, while the longest voice, b at -3 semitones, has
    // about 8300. The voices' buffers can grow here, before the counter below exists.
    for (int32_t i = 0; i < 400; ++i)
        player.Process(queue, out, 256, 2);
    const ZeAllocationCount count;
    for (int32_t i = 0; i < 400; ++i)
        player.Process(queue, out, 256, 2);
    EXPECT_EQ(count.Count(), 0);
}

TEST(ZeVariationPlayerTest, LongVoicesStreamAndShortOnesAreComputed)
{
    // The two lengths on either side of the limit: 4999 is still computed, 5000 is the first to
    // stream. Both must give the same exact samples.
    for (int32_t length : {4999, 5000})
    {
        SCOPED_TRACE(length);
        auto a = Variation(length, 0, 1.0f);
        ZeVariationPlayer player;
        player.Reset(1);
        std::vector<ZeVariationSample*> queue = {a.get()};
        const std::vector<float> out = Play(player, queue, 64 + 2 * length, 511);
        EXPECT_EQ(player.current->streaming, length == 5000);
        // The list's reference, and one for each voice that streams from it.
        EXPECT_EQ(a->references.load(), length == 5000 ? 3 : 1);
        for (int32_t k = 0; k < 2 * length; ++k)
            ASSERT_EQ(out[64 + k], a->channels[0][k % length]) << k;
    }
}

TEST(ZeVariationPlayerTest, CrossfadesRampBothVoices)
{
    // Constant variations with a crossfade: during the fade the two ramps add up to the level.
    auto a = Variation(1000, 100, 0.0f);
    // Both voices of a fade then play the same value 1, so the output is the sum of their two
    // ramps, and a dip or bump in it shows directly.
    for (float& v : a->channels[0])
        v = 1.0f;
    ZeVariationPlayer player;
    player.Reset(1);
    std::vector<ZeVariationSample*> queue = {a.get()};
    const std::vector<float> out = Play(player, queue, 4000);
    // From the second variation on, every sample is 1 within rounding, also inside the fades.
    for (int32_t k = 64 + 1000; k < 4000; ++k)
        ASSERT_NEAR(out[k], 1.0f, 1e-5) << k;
}

TEST(ZeVariationPlayerTest, EnvelopesWarpTheTimeCourse)
{
    // Curve 0 of the transform set falls from 1 to 0: the variation plays backwards.
    ZeTransformCurveSet curves;
    auto a = Variation(400, 0, 1.0f);
    ZeVariationPlayer player;
    player.envelopes = curves.Curves();
    player.envelopeMode = 2;
    player.Reset(1);
    std::vector<ZeVariationSample*> queue = {a.get()};
    const std::vector<float> out = Play(player, queue, 64 + 400);
    // The ramp holds position + 1, so the output reveals the position read: 399 at j = 0 is
    // position 398, and 200 at j = 200 is position 199. The tolerance leaves room for
    // interpolation in the curve and the variation.
    for (int32_t j = 0; j < 400; ++j)
        ASSERT_NEAR(out[64 + j], 1.0 + (1.0 - j / 400.0) * 398.0, 2e-3) << j;
}
