// The spectrogram picture of a stereo analysis: its size, the colour ramp of a pixel, the rising
// sweep, the signal it draws and the empty picture of silence.
#include "graphs/analysis/ZeStereoSpectrogram.h"

#include "core/ZeColor.h"
#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"
#include "networks/analysis/ZeStereoFeatureExtractor.h"
#include "tests/networks/analysis/ZeStereoFeatureTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double kRate = ze::test::kStereoTestRate;

/// The features of a two-second sweep from 100 Hz to 10 kHz, the same on both channels.
ZeStereoFeatures SweepFeatures()
{
    ZeStereoFeatureExtractor extractor;
    extractor.Initialize(kRate, ze::test::StereoTestSettings());
    const int32_t n = 96000;
    std::vector<float> sweep(n);
    double phase = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        phase += 2 * 3.14159265358979 * (100.0 * std::pow(100.0, double(i) / n)) / kRate;
        sweep[i] = static_cast<float>(0.5 * std::sin(phase));
    }
    ZeStereoFeatures f;
    extractor.Extract(sweep.data(), sweep.data(), n, f);
    return f;
}

/// The picture's row of a frame's crest density curve.
double CrestRow(const ZeStereoFeatureFrame& frame)
{
    return 512.0 - 512.0 * std::clamp(frame.crestDensity, 0.0, 1.0);
}
} // namespace

TEST(ZeStereoSpectrogramTest, SweepPicture)
{
    const ZeStereoFeatures f = SweepFeatures();
    ZeBitmap picture;
    ZeRenderStereoSpectrogram(f, 0, picture);
    ASSERT_EQ(picture.GetWidth(), f.activeFrames);
    ASSERT_EQ(picture.GetHeight(), 512);
    if (const char* folder = std::getenv("ZE_TEST_PICTURES"))
        picture.SavePNGFile(ZeString::FromUTF8(std::string(folder) + "/stereo_spectrogram.png"));
    // A pixel away from the crest curve follows the colour ramp of its point's value.
    const ZeStereoFeatureFrame& frame = *f.channels[0].frames[10];
    const int32_t row = 100;
    const float v = frame.points[511 - row];
    const float level = std::max(std::min(4.0f * v * v, 3.0f), 0.0f);
    const uint32_t pixel = picture.GetPixels()[row * picture.GetWidth() + 10];
    if (std::abs(CrestRow(frame) - row) > 3)
    {
        const ZeColor c = ZeColor::FromUInt32(pixel);
        EXPECT_EQ(c.a, 255);
        if (level < 1.0f)
        {
            EXPECT_EQ(c.b, static_cast<uint8_t>((std::lround(level * 255) * 255) >> 8));
        }
    }
    // The sweep rises: its brightest row climbs (falls in the picture) from the first to the last
    // active frame.
    auto brightest = [&](int32_t column)
    {
        int32_t best = 0;
        float value = -1;
        for (int32_t k = 0; k < 512; ++k)
            if (f.channels[0].frames[column]->points[k] > value)
            {
                value = f.channels[0].frames[column]->points[k];
                best = k;
            }
        return best;
    };
    EXPECT_LT(brightest(5), brightest(f.activeFrames - 5));
}

TEST(ZeStereoSpectrogramTest, ChannelChoiceAndSilence)
{
    // Identical channels have a silent side signal: its picture is black away from the crest curve,
    // where the mid signal's picture of the same analysis is not.
    const ZeStereoFeatures f = SweepFeatures();
    const uint32_t black = ZeColor::FromRGBA(0, 0, 0, 255).ToUInt32();
    for (const int32_t channel : {2, 3})
    {
        SCOPED_TRACE(channel);
        ZeBitmap picture;
        ZeRenderStereoSpectrogram(f, channel, picture);
        ASSERT_EQ(picture.GetWidth(), f.activeFrames);
        int32_t lit = 0;
        for (int32_t i = 0; i < picture.GetWidth(); ++i)
            for (int32_t j = 0; j < 512; ++j)
                if (std::abs(CrestRow(*f.channels[channel].frames[i]) - j) > 3 &&
                    picture.GetPixels()[j * picture.GetWidth() + i] != black)
                    ++lit;
        if (channel == 3)
            EXPECT_EQ(lit, 0);
        else
            EXPECT_GT(lit, 0);
    }

    // Silence has no active frame: the picture is left empty.
    ZeStereoFeatures silent;
    ZeBitmap picture;
    picture.SetSize(4, 4);
    ZeRenderStereoSpectrogram(silent, 0, picture);
    EXPECT_EQ(picture.GetWidth(), 0);
}
