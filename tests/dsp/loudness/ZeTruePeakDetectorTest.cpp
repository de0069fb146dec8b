// Tests of the true-peak detector: its oversampled peaks against a plain polyphase filter of the same
// taps, at rates of every kind of oversampling factor, block by block.
#include "dsp/loudness/ZeLoudnessMeasurement.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
/// One channel filtered the plain way: every phase's sum in tap order, one phase after another.
struct PlainDetector
{
    static constexpr int32_t T = ZeTruePeakDetector::kTapsPerPhase;
    std::vector<float> taps;
    int32_t factor = 1;
    // Twice the taps of one phase, so that the newest T samples can be read as one unbroken run
    // from any start below T.
    std::vector<float> history = std::vector<float>(2 * T, 0.0f);
    int32_t at = 0;

    // Returns the peak of this block alone, 0 for an empty one, while the history carries over to
    // the next call, so the blocks of a channel must come in order.
    float Process(const float* samples, int32_t n)
    {
        float peak = 0.0f;
        for (int32_t i = 0; i < n; ++i)
        {
            // At factor 1 the peak is that of the samples themselves; neither the taps nor the
            // history is used.
            if (factor <= 1)
            {
                peak = std::max(peak, std::fabs(samples[i]));
                continue;
            }
            // The start steps backwards and wraps: the first sample goes to T - 1, the next to T -
            // 2, and after 0 comes T - 1 again.
            at = (at + T - 1) % T;
            // Each sample is stored in both halves, which keeps at to at + T - 1 contiguous with
            // the newest sample first, so tap j meets the sample j steps back.
            history[static_cast<size_t>(at)] = history[static_cast<size_t>(at + T)] = samples[i];
            for (int32_t p = 0; p < factor; ++p)
            {
                float y = 0.0f;
                // The order of the additions matters: float sums round differently when regrouped,
                // and the test compares for exact equality.
                for (int32_t j = 0; j < T; ++j)
                    y += taps[static_cast<size_t>(p * T + j)] * history[static_cast<size_t>(at + j)];
                peak = std::max(peak, std::fabs(y));
            }
        }
        return peak;
    }
};
} // namespace

TEST(ZeTruePeakDetectorTest, PeaksEqualAPlainPolyphaseFilterToTheBit)
{
    struct Case
    {
        const char* name;
        double rate;
        int32_t factor;
    };
    // Factors 1, 2, 3, 4 (whole groups of four phases), 5 (a group and one more) and 9.
    const Case cases[] = {
        {"192 kHz", 192000.0, 1}, {"96 kHz", 96000.0, 2},   {"88.2 kHz", 88200.0, 3},
        {"48 kHz", 48000.0, 4},   {"44.1 kHz", 44100.0, 5}, {"22.05 kHz", 22050.0, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTruePeakDetector detector;
        detector.Prepare(2, c.rate);
        ASSERT_EQ(detector.GetFactor(), c.factor);
        PlainDetector plain[2];
        for (PlainDetector& p : plain)
        {
            // The taps are the detector's own, so this checks the filtering and not the design of
            // the coefficients.
            p.taps = detector.GetCoefficients();
            p.factor = c.factor;
        }
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::uniform_int_distribution<int32_t> length(1, 300);
        // Random lengths, then blocks of several chunks (read where they lie past the first).
        std::vector<int32_t> lengths;
        for (int32_t block = 0; block < 40; ++block)
            lengths.push_back(length(random));
        lengths.insert(lengths.end(), {256, 257, 1100, 31, 2049});
        for (size_t block = 0; block < lengths.size(); ++block)
        {
            const int32_t n = lengths[block];
            // The channels take turns block by block with different noise, so history mixed up
            // between them would change a peak.
            for (int32_t channel = 0; channel < 2; ++channel)
            {
                std::vector<float> samples(static_cast<size_t>(n));
                for (float& s : samples)
                    s = value(random);
                const float expected = plain[channel].Process(samples.data(), n);
                ASSERT_EQ(detector.Process(channel, samples.data(), n), expected)
                    << "block " << block << ", channel " << channel << ", length " << n;
            }
        }
    }
}

TEST(ZeTruePeakDetectorTest, ProcessAllocatesNothing)
{
    ZeTruePeakDetector detector;
    detector.Prepare(2, 44100.0);
    std::vector<float> samples(1000);
    // The first crest lies near sample 31 (0.05 * 31 = 1.55 radians), so the blocks of 256 and
    // more contain it.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin(0.05f * static_cast<float>(i));
    int32_t allocations = 0;
    float peak = 0.0f;
    for (int32_t n : {1, 17, 256, 513, 1000})
    {
        const ZeAllocationCount count;
        peak = std::max({peak, detector.Process(0, samples.data(), n), detector.Process(1, samples.data(), n)});
        allocations += count.Count();
    }
    EXPECT_EQ(allocations, 0);
    // Shows that the counted calls really measured the sine.
    EXPECT_GT(peak, 0.99f);
}
