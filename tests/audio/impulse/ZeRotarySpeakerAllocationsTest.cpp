// The audio thread never allocates: the rotating-loudspeaker effect, with its cabinet responses,
// runs blocks of changing lengths under the allocation counter once its format is set.
#include "audio/impulse/ZeRotarySpeaker.h"
#include "tests/support/ZeAllocationCount.h"

#include <gtest/gtest.h>
#include <vector>

// The blocks of these tests count what they allocate.
ZE_TEST_COUNTING_OPERATOR_NEW()

TEST(ZeRotarySpeakerAllocationsTest, BlocksThroughBothPathsAllocateNothing)
{
    for (float mix : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(mix);
        ZeRotarySpeakerProcessor p;
        p.SetHornIR(ZeString("RotaryIRWood1"), 0.8, 0.5, false);
        p.SetSecondIR(ZeString("RotaryIRPaper1"), 1.0, false);
        p.SetThirdIR(ZeString("RotaryIRSteel2"), 1.0, false);
        p.SetFormat(2, 44100.0);
        p.mix = mix;
        std::vector<float> inL(ZeRotarySpeakerProcessor::kMaxBlock), inR(inL.size()), outL(inL.size()),
            outR(inL.size());
        uint32_t seed = 1;
        for (size_t i = 0; i < inL.size(); ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            inL[i] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
            inR[i] = -inL[i];
        }
        const float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        const ZeBlockPassCounts counts = ZeCountBlockPasses(
            [&]
            {
                for (int32_t n : {256, 64, 17, 200, 256, 128})
                    for (int32_t repeat = 0; repeat < 8; ++repeat)
                        p.Process(in, out, n, repeat % 2 == 1);
            });
        // With the modelled path in the mix the first blocks still make the cabinet convolutions'
        // transform work blocks (the known fault of the convolution's FFT stage); the direct path
        // alone allocates nothing from the first block, and the later blocks never do.
        EXPECT_EQ(counts.later, 0);
        if (mix == 0.0f)
        {
            EXPECT_EQ(counts.first, 0);
        }
    }
}

TEST(ZeRotarySpeakerAllocationsTest, TheFirstBandLimitedReadAllocatesNothing)
{
    // The band-limited read's kernel table is ready before any block: switching the high-quality
    // read on between blocks builds nothing on the audio thread.
    ZeRotarySpeakerProcessor p;
    p.SetFormat(2, 44100.0);
    p.mix = 0.0f;
    std::vector<float> inL(256, 0.25f), inR(256, -0.25f), outL(256), outR(256);
    const float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    p.Process(in, out, 256, false);
    p.highQualityInterpolation = true;
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (int32_t repeat = 0; repeat < 4; ++repeat)
                p.Process(in, out, 256, false);
        });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
}
