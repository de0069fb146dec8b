// The audio thread never allocates: what a meters panel gives the audio thread (its gate, the
// silent inputs and the pitch detector's feed) runs its blocks under the allocation counter.
#include "graphs/meters/ZeMeters.h"
#include "tests/support/ZeAllocationCount.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// The blocks of these tests count what they allocate.
ZE_TEST_COUNTING_OPERATOR_NEW()

TEST(ZeMeterFeedAllocationsTest, GatesSilentInputsAndThePitchFeedAllocateNothing)
{
    ZeMeters meters;
    meters.features = ZeMeters::kDetectFeature;
    meters.SetTimeResolution(2, 48000.0);
    meters.CreatePitchDetector();
    ASSERT_NE(meters.pitchDetector, nullptr);
    meters.detect = true;
    meters.onScreen = true;
    meters.graphWidth = 500;
    constexpr int32_t kLongest = 1024;
    // The silent inputs are sized for the longest block at set-up.
    meters.GetSilentInputs(kLongest, 2);
    std::vector<float> block(kLongest);
    int64_t at = 0;
    bool fed = false;
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (int32_t n : {480, 64, 1024, 17, 512, 1000})
                for (int32_t repeat = 0; repeat < 20; ++repeat)
                {
                    for (int32_t i = 0; i < n; ++i, ++at)
                        block[i] = static_cast<float>(0.5 * std::sin(2 * 3.141592653589793 * 100.0 * at / 48000.0));
                    fed = fed || meters.IsActive();
                    const float* const* silent = meters.GetSilentInputs(n, 2);
                    fed = fed || silent[1][n - 1] != 0.0f;
                    meters.FeedPitchDetector(block.data(), n);
                }
        });
    // The first frames still allocate: the pitch detector sizes its transforms (ZeFFT::SetSize in
    // ZeFFTBlockProcessor::Run and in the period estimate), makes their work blocks and takes the
    // scratch pool's first block there. The later ones allocate nothing.
    EXPECT_EQ(counts.later, 0);
    EXPECT_FALSE(fed) << "an unbuilt panel feeds no display, and the silent inputs stay silent";
}
