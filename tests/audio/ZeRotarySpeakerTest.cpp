/*
 * Checks the impulse responses behind the rotary speaker effect, from the stored package up to the
 * whole processor. The first test reads the packaged WAVE data; the next two take a node from
 * SetIR through BuildResponse or Setup to Process, where a name and length become the convolutions
 * of a stereo set. The last drives a complete processor, whose delays, control smoothing and phase
 * carry over from one step to the next, so the order of its steps matters.
 */
#include "audio/impulse/ZeRotarySpeaker.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "io/ZeResourceLibrary.h"
#include "io/ZeXMLElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

TEST(ZeRotarySpeakerTest, BuiltInPackageHoldsSixtyFourMonoResponses)
{
    ZeResourceLibrary& package = ZeRotarySpeaker::GetPackage();
    ASSERT_EQ(package.GetEntryCount(), 64);
    EXPECT_TRUE(package.HasResource(ZeString("RotaryIRAmbWood1")));
    EXPECT_TRUE(package.HasResource(ZeString("RotaryIRWood7B")));
    EXPECT_TRUE(package.HasResource(ZeString("rotaryirglass2a"))); // ids compare without case
    // The start values lie outside the expected lengths, so the first entry replaces both.
    int32_t shortest = 1 << 30, longest = 0;
    for (int32_t i = 0; i < package.GetEntryCount(); ++i)
    {
        ZeResourceEntry& entry = package.GetEntry(i);
        EXPECT_TRUE(entry.GetItem()->GetName().EqualsNoCase(ZeString("resourceRotaryIR")));
        ZeSampleBuffer b;
        auto stream = entry.CreateStream();
        b.ReadWAVE(*stream);
        ASSERT_EQ(b.GetChannelCount(), 1);
        EXPECT_EQ(b.GetSampleRate(), 44100.0);
        EXPECT_EQ(b.GetBits(), 24);
        shortest = std::min(shortest, b.GetLength());
        longest = std::max(longest, b.GetLength());
    }
    EXPECT_EQ(shortest, 2504);
    EXPECT_EQ(longest, 8672);
}

TEST(ZeRotarySpeakerTest, ResponseIsResampledToneShapedAndFadedOnce)
{
    ZeRotarySpeaker node;
    node.SetIR(ZeString("RotaryIRWood1A"), 1.0);
    ZeSampleBuffer at44, at48;
    node.BuildResponse(44100.0, at44);
    node.BuildResponse(48000.0, at48);
    // The resampled length is cut, not rounded up: 2504 samples would become 2725.44 and so 2725.
    EXPECT_EQ(at48.GetLength(), static_cast<int32_t>(at44.GetLength() * 48000.0 / 44100.0));
    EXPECT_EQ(at48.GetSampleRate(), 48000.0);

    // IR length 0 keeps the 5 ms fade (220 samples at 44.1 kHz), faded once by the falling half Hann.
    node.SetIR(ZeString("RotaryIRWood1A"), 0.0);
    ZeSampleBuffer faded;
    node.BuildResponse(44100.0, faded);
    ASSERT_EQ(faded.GetLength(), 220);
    const int32_t n = 220;
    for (int32_t i : {0, 3, 50, 110, 219})
    {
        // The angle runs from pi at i = 0 to 2 pi at i = 219, so the curve falls from 1 to 0 and
        // is about 0.496 at i = 110. A second fade would square it, to about 0.246 there.
        const double curve = 0.5 * (1.0 - std::cos((n - 1 + i) * 2 * M_PI / (2.0 * n - 2.0)));
        EXPECT_NEAR(faded.GetChannel(0)[i], at44.GetChannel(0)[i] * curve, 1e-6) << i;
    }

    // A tone darkens: less energy in the differences (the highs), the same length.
    node.SetIR(ZeString("RotaryIRWood1A"), 1.0);
    node.tone = 1.0;
    ZeSampleBuffer dark;
    node.BuildResponse(44100.0, dark);
    // The loop below indexes both buffers by the length of one, so a mismatch has to end the test
    // here.
    ASSERT_EQ(dark.GetLength(), at44.GetLength());
    double highsBefore = 0.0, highsAfter = 0.0;
    for (int32_t i = 1; i < dark.GetLength(); ++i)
    {
        // The squared step between neighbours weighs fast changes: a constant signal adds 0, one
        // alternating between 1 and -1 adds 4 per sample.
        highsBefore += std::pow(at44.GetChannel(0)[i] - at44.GetChannel(0)[i - 1], 2);
        highsAfter += std::pow(dark.GetChannel(0)[i] - dark.GetChannel(0)[i - 1], 2);
    }
    EXPECT_LT(highsAfter, highsBefore * 0.5);

    node.SetIR(ZeString("RotaryIRNoSuchThing"), 1.0);
    try
    {
        node.BuildResponse(48000.0, dark);
        // FAIL returns from the test, so the Setup check further down is reached only after the
        // expected exception.
        FAIL() << "no error";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Cannot find requested resource (RotaryIRNoSuchThing)."));
    }
    // GenerateIR swallows the failure (logged): the set keeps what it had.
    node.Setup(2, 48000.0, true);
    EXPECT_EQ(node.GetCurrentSet().Count(), 2);
}

TEST(ZeRotarySpeakerTest, MonoResponseFeedsBothChannelsAndEmptyNameClears)
{
    ZeRotarySpeaker node;
    node.SetIR(ZeString("RotaryIRSteel1"), 0.5);
    node.Setup(2, 48000.0, true);
    auto& set = node.GetCurrentSet();
    ASSERT_EQ(set.Count(), 2);
    EXPECT_GT(set.convolutions[0]->GetHeadLength(), 0);
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(set.convolutions[0]->GetHead()[i], set.convolutions[1]->GetHead()[i]);
    std::vector<float> impulse(512, 0.0f), left(512), right(512);
    impulse[0] = 1.0f;
    // Both inputs are the same impulse, so a difference between the outputs can come only from the
    // node.
    const float* in[2] = {impulse.data(), impulse.data()};
    float* out[2] = {left.data(), right.data()};
    node.Process(in, out, 512);
    EXPECT_EQ(left, right);
    node.SetIR(ZeString(), 0.25);
    EXPECT_EQ(node.GetIRLength(), 0.5); // an empty name leaves the length alone
    node.Setup(2, 48000.0, true);
    EXPECT_EQ(node.GetCurrentSet().convolutions[0]->GetHeadLength(), 0);
    node.Process(in, out, 512);
    // The exact match also rules out a gain, a delay or a tail left over from the first Process
    // call.
    EXPECT_EQ(left, impulse); // no response: the input passes
}

TEST(ZeRotarySpeakerProcessorTest, FormatNamesSmoothingAndProcessing)
{
    ZeRotarySpeakerProcessor p;
    p.SetHornIR(ZeString("RotaryIRWood1"), 0.8, 0.5, false);
    p.SetSecondIR(ZeString("RotaryIRPaper1"), 1.0, false);
    p.SetThirdIR(ZeString("RotaryIRSteel2"), 1.0, false);
    p.SetFormat(2, 44100.0);
    // 3528 samples are 80 ms at 44100 Hz. The usable length stays 5 below the buffer size: 8192 -
    // 5 = 8187.
    EXPECT_EQ(p.maxDelay, 3528);
    EXPECT_EQ(p.delays[0].buffer.size(), 8192u);
    EXPECT_EQ(p.delays[0].usableLength, 8187);
    EXPECT_EQ(p.hornA.GetIRName(), ZeString("RotaryIRWood1A"));
    EXPECT_EQ(p.hornB.GetIRName(), ZeString("RotaryIRWood1B"));
    EXPECT_EQ(p.hornB.tone, 0.5);
    EXPECT_EQ(p.hornA.tone, 0.0);
    EXPECT_EQ(p.hornA.GetIRLength(), 0.8);
    // The same name in another case, length and tone: nothing changes, no rebuild.
    p.SetHornIR(ZeString("rotaryirwood1"), 0.8, 0.5, true);
    EXPECT_EQ(p.hornIRName, ZeString("RotaryIRWood1"));
    ZeRotarySpeakerProcessor quiet;
    // A rate of zero still leaves a small buffer rather than an empty one.
    quiet.SetFormat(2, 0.0);
    EXPECT_EQ(quiet.delays[0].buffer.size(), 8u);

    // Slew limit of 0.03 per sample with amount 1.
    p.smoothingMode = 1;
    p.smoothing = 1.0;
    float x[4] = {1.0f, 1.0f, -1.0f, 0.0f};
    // The array is smoothed in place. From 0 the value climbs 0.03 twice towards 1, steps back to
    // 0.03 on the way to -1, then reaches the target 0 exactly one step away.
    p.SmoothControl(0, 0, x, 4);
    EXPECT_NEAR(x[0], 0.03f, 1e-6f);
    EXPECT_NEAR(x[1], 0.06f, 1e-6f);
    EXPECT_NEAR(x[2], 0.03f, 1e-6f);
    EXPECT_NEAR(x[3], 0.0f, 1e-6f);
    p.smoothingMode = 2;
    p.smoothing = 0.0;

    // A block of noise through both paths: finite, non-silent, the phase kept in [0, 2 pi).
    std::vector<float> inL(256), inR(256), outL(256), outR(256);
    uint32_t seed = 1;
    for (int32_t i = 0; i < 256; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits, divided by 2^23, span 0 to just under 2, so the noise lies in [-1,
        // 1). The first seed, 1015568748, gives about -0.527. The fixed start repeats the same
        // noise on every run.
        inL[i] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        // With opposite channels, a plain sum of the inputs would be silent and miss the energy
        // check.
        inR[i] = -inL[i];
    }
    const float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (float mix : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(mix);
        p.mix = mix;
        double energy = 0.0;
        // 40 blocks are 10240 samples, more than the 8192 of a delay buffer.
        for (int32_t block = 0; block < 40; ++block)
        {
            p.Process(in, out, 256, false);
            for (int32_t i = 0; i < 256; ++i)
            {
                ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i]));
                energy += outL[i] * outL[i] + outR[i] * outR[i];
            }
            ASSERT_GE(p.phase, 0.0);
            ASSERT_LT(p.phase, 2 * M_PI);
        }
        EXPECT_GT(energy, 1.0);
    }
    // Reverse turns the other way.
    p.reverse = true;
    // Starting at 1.0 leaves room to turn back: from 0 a backward step would wrap to just below 2
    // pi and the comparison would fail.
    p.phase = 1.0;
    p.mix = 0.0f;
    p.Process(in, out, 10, false);
    EXPECT_LT(p.phase, 1.0);
}
