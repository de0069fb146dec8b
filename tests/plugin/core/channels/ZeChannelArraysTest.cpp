// Tests of the per-channel state arrays and of the harmonic emphasis of a spectrum.
#include "plugin/core/channels/ZeChannelArrays.h"

#include "dsp/ZeGaussianSmoother.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{
TEST(ZeChannelArraysTest, AChannelBlockPointsEachGroupsChannelsAtTheirStretchesAndPadsTheSlots)
{
    ZeChannelBlock block;
    block.Setup(2, 2, 4, 64);
    float* b = block.GetData();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 32, 0u);
    const std::vector<float*> expected{b, b + 64, nullptr, nullptr, b + 128, b + 192, nullptr, nullptr};
    EXPECT_EQ(std::vector<float*>(block.GetPointers(), block.GetPointers() + 8), expected);
    // The same total at a shorter length keeps the block; a longer one makes it anew.
    block.Setup(2, 2, 2, 32);
    EXPECT_EQ(block.GetData(), b);
    EXPECT_EQ(block.GetGroup(1)[0], b + 64);
    block.Setup(2, 2, 2, 128);
    EXPECT_EQ(block.GetReservedLength(), 128);
    block.Setup(0, 0, 0, 0);
    EXPECT_EQ(block.GetData(), nullptr);
}

TEST(ZeChannelArraysTest, ChannelValuesResizeOnACountChangeAndSetTheFirstChannels)
{
    ZeChannelValues values;
    EXPECT_TRUE(values.Resize(4, 0.5)) << "a new count resizes and sets 0";
    EXPECT_EQ(values.GetCount(), 4);
    EXPECT_EQ(std::vector<float>(values.GetValues(), values.GetValues() + 4), std::vector<float>(4, 0.0f));
    EXPECT_FALSE(values.Resize(4, 0.5));
    EXPECT_EQ(values.GetValues()[3], 0.5f);
    // Fewer than two channels always resizes and keeps one value, which it leaves as it was.
    EXPECT_TRUE(values.Resize(0, 0.7));
    EXPECT_EQ(values.GetCount(), 1);
    EXPECT_TRUE(values.Resize(0, 0.7));
    EXPECT_EQ(values.GetValues()[0], 0.5f);
    EXPECT_FALSE(values.Resize(1, 0.7));
    EXPECT_EQ(values.GetValues()[0], 0.7f);
}

// The three owned lists grow by fresh entries and keep the ones they had; only with the shrink
// flag does a longer list lose its entries from n on (a negative n empties it).
TEST(ZeChannelArraysTest, TheStateListsGrowByFreshEntriesAndShrinkOnlyWhenAsked)
{
    std::vector<std::unique_ptr<ZeSmootherState>> smoothers;
    std::vector<std::unique_ptr<ZeBitmap>> bitmaps;
    std::vector<std::unique_ptr<ZeChannelFilterState>> filters;
    const struct
    {
        int32_t n;
        bool shrink;
        size_t size;
    } steps[] = {{3, false, 3}, {2, false, 3}, {5, false, 5}, {2, true, 2}, {2, true, 2}, {-4, true, 0}, {1, true, 1}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.n << (step.shrink ? " shrink" : ""));
        const ZeSmootherState* firstSmoother = smoothers.empty() ? nullptr : smoothers[0].get();
        ZeResizeSmootherStates(smoothers, step.n, step.shrink);
        ZeResizeBitmaps(bitmaps, step.n, step.shrink);
        ZeResizeFilterStates(filters, step.n, step.shrink);
        EXPECT_EQ(smoothers.size(), step.size);
        EXPECT_EQ(bitmaps.size(), step.size);
        EXPECT_EQ(filters.size(), step.size);
        if (firstSmoother != nullptr && !smoothers.empty())
        {
            EXPECT_EQ(smoothers[0].get(), firstSmoother) << "kept entries stay";
        }
        if (step.shrink)
        {
            EXPECT_EQ(bitmaps.capacity(), bitmaps.size());
        }
    }
    ASSERT_EQ(smoothers.size(), 1u);
    EXPECT_EQ(smoothers[0]->smoother->GetWidth(), 1.0);
    EXPECT_EQ(smoothers[0]->value, 0.0);
    EXPECT_EQ(bitmaps[0]->GetWidth(), 0);
    EXPECT_EQ(filters[0]->first.Count(), 0);
    EXPECT_EQ(filters[0]->second.Count(), 0);
}

TEST(ZeChannelArraysTest, HarmonicEmphasisWeightsBinsByTheirHarmonicsAndKeepsThePeak)
{
    // Strength 0 and an all-but-silent spectrum change nothing.
    std::vector<float> spectrum(64);
    for (size_t i = 0; i < spectrum.size(); ++i)
        spectrum[i] = 0.1f + 0.01f * static_cast<float>(i % 7);
    std::vector<float> kept = spectrum;
    EmphasizeHarmonics(spectrum.data(), 64, 0.0);
    EXPECT_EQ(spectrum, kept);
    std::vector<float> quiet(64, 1e-6f);
    EmphasizeHarmonics(quiet.data(), 64, 1.0);
    EXPECT_EQ(quiet, std::vector<float>(64, 1e-6f));

    // Full strength: bin 0 and the bins beyond about n/3 go to 0, the peak is restored.
    const float peak = *std::max_element(spectrum.begin(), spectrum.end());
    EmphasizeHarmonics(spectrum.data(), 64, 1.0);
    EXPECT_EQ(spectrum[0], 0.0f);
    for (size_t i = 22; i < 64; ++i)
        EXPECT_EQ(spectrum[i], 0.0f) << i;
    EXPECT_FLOAT_EQ(*std::max_element(spectrum.begin(), spectrum.end()), peak);
    // Bin j was weighted by bins 2j - 1 .. 2j and then by 3j - 2 .. 3j of the copy.
    const float j5 = kept[5] * (kept[9] + kept[10]) * (kept[13] + kept[14] + kept[15]);
    const float j6 = kept[6] * (kept[11] + kept[12]) * (kept[16] + kept[17] + kept[18]);
    EXPECT_NEAR(spectrum[5] / spectrum[6], j5 / j6, 1e-5);
}
} // namespace

TEST(ZeChannelArraysTest, TheSpectrumCurveIsCopiedOutOnlyWhenValidAndShown)
{
    struct Case
    {
        const char* name;
        bool first;
        bool second;
        bool valid;
        bool copied;
    };
    const Case cases[] = {
        {"both options off", false, false, true, false}, {"shown but not valid", true, false, false, false},
        {"the first option", true, false, true, true},   {"the second option", false, true, true, true},
        {"both options", true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSpectrumCurveSource source;
        for (int32_t i = 0; i < ZeSpectrumCurveSource::kCurvePoints; ++i)
            source.curve[i] = static_cast<float>(i) / 1024.0f;
        source.displayOptions[0] = c.first;
        source.displayOptions[1] = c.second;
        source.curveValid = c.valid;
        std::vector<float> out(ZeSpectrumCurveSource::kCurvePoints, -1.0f);
        source.CopyCurve(out.data());
        EXPECT_FLOAT_EQ(out[0], c.copied ? 0.0f : -1.0f);
        EXPECT_FLOAT_EQ(out[1023], c.copied ? 1023.0f / 1024.0f : -1.0f);
        EXPECT_FALSE(source.Update()) << "the base computes nothing";
    }
}
