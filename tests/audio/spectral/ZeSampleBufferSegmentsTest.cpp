// Tests of segment rendering over sample buffers.
#include "audio/spectral/ZeSampleBufferSegments.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "dsp/envelopes/ZeSegmentRendering.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace
{
// Both channels draw from one generator in turn, left before right in each frame, so the samples
// depend on this order and on the fixed seed. The unequal channels let a swap between them show up
// in the comparisons.
ZeSampleBuffer MakeRecording()
{
    ZeSampleBuffer b;
    b.SetFormat(2, 44100.0, 8000, true);
    // White noise (stretches fit best at their own places), softer on the right.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    for (int32_t i = 0; i < 8000; ++i)
    {
        b.GetChannel(0)[i] = uniform(random);
        b.GetChannel(1)[i] = 0.25f * uniform(random);
    }
    return b;
}

// Plays stretches 0, 1, 2 and so on in their own order. With N = 2 * H the last stretch ends
// exactly at regionEnd: for N 256, H 128, start 1000 and 40 segments that is 1000 + 41 * 128 =
// 6248.
ZeSegmentPlan IdentityPlan(int32_t N, int32_t H, int32_t start, int32_t segments)
{
    ZeSegmentPlan plan;
    plan.windowLength = N;
    plan.hop = H;
    plan.regionStart = start;
    plan.regionEnd = start + (segments + 1) * H;
    for (int32_t i = 0; i < segments; ++i)
        plan.indices.push_back(i);
    return plan;
}
} // namespace

TEST(ZeSampleBufferSegmentsTest, TheIdentityListRebuildsTheRecordingInEveryForm)
{
    const ZeSampleBuffer recording = MakeRecording();
    for (int32_t operation = 0; operation < 3; ++operation)
    {
        SCOPED_TRACE(operation);
        // Rebuilt in each pass, because a render call leaves the list of indices empty.
        ZeSegmentPlan plan = IdentityPlan(256, 128, 1000, 40);
        ZeSampleBuffer target;
        target.SetFormat(1, 8000.0, 10, true); // any earlier format is replaced
        bool ok = false;
        if (operation == 0)
            ok = RenderSegmentsOverlapAdd(target, recording, 256, 128, plan);
        else if (operation == 1)
            ok = RenderSegmentsWithExtension(target, recording, plan);
        else
            ok = RenderSegmentsAligned(target, recording, 256, 128, -1, plan);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(plan.indices.empty());
        ASSERT_EQ(target.GetChannelCount(), 2);
        ASSERT_EQ(target.GetLength(), 8000);
        EXPECT_EQ(target.GetSampleRate(), 44100.0);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 8000; ++i)
                ASSERT_NEAR(target.GetChannel(c)[i], recording.GetChannel(c)[i], 2e-6f) << c << " at " << i;
    }
}

TEST(ZeSampleBufferSegmentsTest, BadHopSelfRenderingAndSixteenBitSources)
{
    const ZeSampleBuffer recording = MakeRecording();
    ZeSampleBuffer target(recording);
    ZeSegmentPlan plan = IdentityPlan(256, 128, 1000, 10);
    // A hop of 0 is refused, and the refusal still uses up the plan: its storage is released, and
    // the target, a copy of 8000 frames until then, ends up empty.
    EXPECT_FALSE(RenderSegmentsOverlapAdd(target, recording, 256, 0, plan));
    EXPECT_TRUE(plan.indices.empty());
    EXPECT_EQ(plan.indices.capacity(), 0u);
    EXPECT_EQ(target.GetLength(), 0);
    plan = IdentityPlan(0, 128, 1000, 10);
    EXPECT_FALSE(RenderSegmentsWithExtension(target, recording, plan));
    EXPECT_TRUE(plan.indices.empty());

    // A buffer rendered into itself: each stretch played twice doubles the region's length in
    // stretches, and the samples before the region stay.
    ZeSampleBuffer self(recording);
    plan = IdentityPlan(256, 128, 1000, 10);
    // Ten entries, as many as the identity list had, so the length stays 8000. The region ends at
    // 1000 + 11 * 128 = 2408, which puts frame 7000 behind it, where the source must come through
    // unchanged.
    plan.indices = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    ASSERT_TRUE(RenderSegmentsOverlapAdd(self, self, 256, 128, plan));
    ASSERT_EQ(self.GetLength(), 8000);
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(self.GetChannel(0)[i], recording.GetChannel(0)[i]);
    EXPECT_EQ(self.GetChannel(1)[7000], recording.GetChannel(1)[7000]);

    // A 16-bit source is read as floats.
    ZeSampleBuffer pcm;
    pcm.SetFormat16(1, 22050.0, 3000, true);
    for (int32_t i = 0; i < 3000; ++i)
        pcm.GetChannel16(0)[i] = static_cast<int16_t>(std::lround(16000 * std::sin(i * 0.05)));
    ZeSampleBuffer fromPcm;
    plan = IdentityPlan(128, 64, 500, 20);
    ASSERT_TRUE(RenderSegmentsOverlapAdd(fromPcm, pcm, 128, 64, plan));
    ASSERT_EQ(fromPcm.GetLength(), 3000);
    EXPECT_FALSE(fromPcm.Is16Bit());
    // Full scale is 32767, so the sine peaks near 0.488. Rounding to whole 16-bit steps moves a
    // sample by up to 0.5 / 32767, about 1.5e-5, which the tolerance covers.
    for (int32_t i = 0; i < 3000; ++i)
        ASSERT_NEAR(fromPcm.GetChannel(0)[i], 16000 * std::sin(i * 0.05) / 32767.0, 1e-4) << i;
}
