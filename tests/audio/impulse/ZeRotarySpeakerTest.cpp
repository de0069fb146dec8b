#include "audio/impulse/ZeRotarySpeaker.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "core/ZeException.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/support/ZeTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(ZeRotarySpeakerTest, BuiltInPackageHoldsSixtyFourMonoResponses)
{
    ZeResourceLibrary& package = ZeRotarySpeaker::GetPackage();
    ASSERT_EQ(package.GetEntryCount(), 64);
    EXPECT_TRUE(package.HasResource(ZeString("RotaryIRAmbWood1")));
    EXPECT_TRUE(package.HasResource(ZeString("RotaryIRWood7B")));
    EXPECT_TRUE(package.HasResource(ZeString("rotaryirglass2a"))); // ids compare without case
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
        const double curve = 0.5 * (1.0 - std::cos((n - 1 + i) * 2 * M_PI / (2.0 * n - 2.0)));
        EXPECT_NEAR(faded.GetChannel(0)[i], at44.GetChannel(0)[i] * curve, 1e-6) << i;
    }

    // A tone darkens: less energy in the differences (the highs), the same length.
    node.SetIR(ZeString("RotaryIRWood1A"), 1.0);
    node.tone = 1.0;
    ZeSampleBuffer dark;
    node.BuildResponse(44100.0, dark);
    ASSERT_EQ(dark.GetLength(), at44.GetLength());
    double highsBefore = 0.0, highsAfter = 0.0;
    for (int32_t i = 1; i < dark.GetLength(); ++i)
    {
        highsBefore += std::pow(at44.GetChannel(0)[i] - at44.GetChannel(0)[i - 1], 2);
        highsAfter += std::pow(dark.GetChannel(0)[i] - dark.GetChannel(0)[i - 1], 2);
    }
    EXPECT_LT(highsAfter, highsBefore * 0.5);

    node.SetIR(ZeString("RotaryIRNoSuchThing"), 1.0);
    try
    {
        node.BuildResponse(48000.0, dark);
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
    const float* in[2] = {impulse.data(), impulse.data()};
    float* out[2] = {left.data(), right.data()};
    node.Process(in, out, 512);
    EXPECT_EQ(left, right);
    node.SetIR(ZeString(), 0.25);
    EXPECT_EQ(node.GetIRLength(), 0.5); // an empty name leaves the length alone
    node.Setup(2, 48000.0, true);
    EXPECT_EQ(node.GetCurrentSet().convolutions[0]->GetHeadLength(), 0);
    node.Process(in, out, 512);
    EXPECT_EQ(left, impulse); // no response: the input passes
}

TEST(ZeRotarySpeakerProcessorTest, FormatNamesSmoothingAndProcessing)
{
    ZeRotarySpeakerProcessor p;
    p.SetHornIR(ZeString("RotaryIRWood1"), 0.8, 0.5, false);
    p.SetSecondIR(ZeString("RotaryIRPaper1"), 1.0, false);
    p.SetThirdIR(ZeString("RotaryIRSteel2"), 1.0, false);
    p.SetFormat(2, 44100.0);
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
    quiet.SetFormat(2, 0.0);
    EXPECT_EQ(quiet.delays[0].buffer.size(), 8u);

    // Slew limit of 0.03 per sample with amount 1.
    p.smoothingMode = 1;
    p.smoothing = 1.0;
    float x[4] = {1.0f, 1.0f, -1.0f, 0.0f};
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
        inL[i] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        inR[i] = -inL[i];
    }
    const float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (float mix : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(mix);
        p.mix = mix;
        double energy = 0.0;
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
    p.phase = 1.0;
    p.mix = 0.0f;
    p.Process(in, out, 10, false);
    EXPECT_LT(p.phase, 1.0);
}

namespace
{
struct RotaryCase
{
    float mix;
    int32_t depthModel;
    int32_t smoothingMode;
    double filterAmount;
    bool reverse;
    bool highQuality;
    bool mixIndirectFirst;
    bool add;
    double sumSquares; ///< of both outputs over six blocks
};

/// Runs six blocks of seeded noise (block lengths 256, 100, 1, 256, 37, 256) through a processor
/// set up for the case and returns the sum of squares of both outputs.
// The sum of the squares of the outputs; collected (when given) receives every output sample.
double RunRotaryCase(const RotaryCase& c, std::vector<float>* collected = nullptr)
{
    ZeRotarySpeakerProcessor p;
    p.SetHornIR(ZeString("RotaryIRWood1"), 0.5, 0.3, false);
    p.SetSecondIR(ZeString("RotaryIRPaper1"), 0.5, false);
    p.SetThirdIR(ZeString("RotaryIRSteel2"), 0.5, false);
    p.highQualityInterpolation = c.highQuality;
    p.SetFormat(2, 48000.0);
    p.mix = c.mix;
    p.depthModel = c.depthModel;
    p.smoothingMode = c.smoothingMode;
    p.smoothing = 0.4;
    p.filterAmount = c.filterAmount;
    p.reverse = c.reverse;
    p.mixIndirectFirst = c.mixIndirectFirst;
    p.speed = 6.5;
    std::vector<float> inL(256), inR(256), outL(256), outR(256);
    uint32_t seed = 7;
    double sum = 0.0;
    for (int32_t n : {256, 100, 1, 256, 37, 256})
    {
        for (int32_t i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            inL[i] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
            inR[i] = 0.5f * inL[i] + 0.25f;
            outL[i] = 0.125f;
            outR[i] = -0.125f;
        }
        const float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        p.Process(in, out, n, c.add);
        for (int32_t i = 0; i < n; ++i)
            sum += static_cast<double>(outL[i]) * outL[i] + static_cast<double>(outR[i]) * outR[i];
        if (collected != nullptr)
        {
            collected->insert(collected->end(), outL.begin(), outL.begin() + n);
            collected->insert(collected->end(), outR.begin(), outR.begin() + n);
        }
    }
    return sum;
}
} // namespace

TEST(ZeRotarySpeakerProcessorTest, BlockOutputsOverTheSettings)
{
    // Reference energies of the block processing over mixes, depth models, smoothing modes,
    // stage amounts, directions, interpolation and mixing orders.
    const RotaryCase cases[] = {
        {0.0f, 1, 2, 0.5, false, false, true, false, 778.096656},
        {0.5f, 1, 2, 0.5, false, false, true, false, 53036.5241},
        {1.0f, 1, 2, 0.5, false, false, true, false, 108253.07},
        {1.0f, 0, 1, 0.0, false, false, true, false, 723.341059},
        {1.0f, 2, 0, 1.0, true, false, false, false, 25956.5856},
        {0.7f, 2, 2, 0.3, true, true, false, true, 1228.60785},
        {0.3f, 0, 0, 1.0, false, true, true, true, 234644.303},
        {1e-6f, 1, 2, 0.5, false, false, true, true, 716.854589},
    };
    for (const RotaryCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mix << " model " << c.depthModel << " smoothing " << c.smoothingMode);
        EXPECT_NEAR(RunRotaryCase(c), c.sumSquares, c.sumSquares * 2e-5);
    }
}

TEST(ZeRotarySpeakerProcessorTest, ModelledBlocksKeepTheirBits)
{
    // The modelled path's routes (distances, attenuations, delays) in both interpolations.
    const struct
    {
        RotaryCase c;
        const char* digest;
    } cases[] = {
        {{1.0f, 1, 2, 0.5, false, false, true, false, 0.0}, "061edf5d45489922"},
        {{0.7f, 2, 1, 0.3, true, true, false, true, 0.0}, "c7e860509a494cde"},
    };
    for (const auto& k : cases)
    {
        std::vector<float> out;
        RunRotaryCase(k.c, &out);
        EXPECT_EQ(ZeTestFloatDigest(out.data(), out.size()), k.digest);
    }
}

// A block is always a stereo pair: a one-channel set-up gives the right channel its own delay
// line, so the block renders both channels as the stereo set-up does.
TEST(ZeRotarySpeakerProcessorTest, AOneChannelSetUpStillRendersAStereoBlock)
{
    ZeRotarySpeakerProcessor mono, stereo;
    mono.SetFormat(1, 48000.0);
    stereo.SetFormat(2, 48000.0);
    EXPECT_EQ(mono.delays[1].buffer.size(), stereo.delays[1].buffer.size());
    std::vector<float> in(128), monoOut(256), stereoOut(256);
    for (int32_t i = 0; i < 128; ++i)
        in[i] = static_cast<float>(std::sin(i * 0.2));
    const float* inputs[2] = {in.data(), in.data()};
    for (float mix : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(mix);
        mono.mix = stereo.mix = mix;
        float* a[2] = {monoOut.data(), monoOut.data() + 128};
        float* b[2] = {stereoOut.data(), stereoOut.data() + 128};
        mono.Process(inputs, a, 128, false);
        stereo.Process(inputs, b, 128, false);
        EXPECT_EQ(monoOut, stereoOut);
    }
}

// The interpolation quality is read at every block: switched after the set-up, the next block
// reads as a processor set up with it does.
TEST(ZeRotarySpeakerProcessorTest, TheQualitySwitchTakesEffectWithTheNextBlock)
{
    std::vector<float> in(200);
    for (int32_t i = 0; i < 200; ++i)
        in[i] = static_cast<float>(std::sin(i * 0.3) * std::cos(i * 0.011));
    const float* inputs[2] = {in.data(), in.data()};
    auto render = [&](bool qualityAtSetUp, bool qualityAtBlock)
    {
        ZeRotarySpeakerProcessor p;
        p.highQualityInterpolation = qualityAtSetUp;
        p.SetFormat(2, 48000.0);
        p.highQualityInterpolation = qualityAtBlock;
        p.mix = 0.5f;
        p.speed = 6.0;
        std::vector<float> out(400);
        float* outputs[2] = {out.data(), out.data() + 200};
        p.Process(inputs, outputs, 200, false);
        return out;
    };
    EXPECT_EQ(render(false, true), render(true, true));
    EXPECT_EQ(render(true, false), render(false, false));
    EXPECT_NE(render(true, true), render(false, false)) << "the two reads differ at all";
}

TEST(ZeRotarySpeakerProcessorTest, DelayLineReadsAtNegativeDelays)
{
    // A ramp: every read lands on its own position's value, also between samples.
    for (bool highQuality : {false, true})
    {
        SCOPED_TRACE(highQuality);
        ZeRotarySpeakerProcessor::DelayLine line;
        line.SetMaxDelay(100, highQuality);
        EXPECT_EQ(line.buffer.size(), highQuality ? 256u : 128u);
        EXPECT_EQ(line.margin, highQuality ? 39 : 5);
        EXPECT_EQ(line.baseReadOffset, line.buffer.size() - line.margin + line.margin / 2);
        for (int32_t i = 0; i < 300; ++i)
            line.Write(static_cast<float>(i));
        // The newest reachable sample lies half a margin (and one) behind the last written one.
        const double newest = 299.0 - (line.margin - line.margin / 2 - 1);
        for (double delay : {0.0, -1.0, -10.25, -57.5, -99.0})
        {
            const float expected = static_cast<float>(newest + delay);
            if (highQuality)
                EXPECT_NEAR(line.Read(delay), expected, 0.05f) << delay;
            else
                EXPECT_NEAR(line.ReadAt(delay), expected, 1e-4f) << delay;
        }
    }
    ZeRotarySpeakerProcessor::DelayLine line;
    line.SetMaxDelay(4, false);
    for (float v : {0.0f, 1.0f, 0.0f, 0.0f})
        line.Write(v);
    // Catmull-Rom through an impulse: 1 at the sample, the cubic's value half-way.
    EXPECT_FLOAT_EQ(line.ReadCubic(1, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(line.ReadCubic(1, 0.5f), 0.5625f);
    EXPECT_FLOAT_EQ(line.ReadCubic(0, 0.5f), 0.5625f);
}

TEST(ZeRotarySpeakerProcessorTest, DepthMixesPhaseAndBypass)
{
    ZeRotarySpeakerProcessor depth;
    depth.depthModel = 0;
    depth.depthShape = 0.0;
    EXPECT_DOUBLE_EQ(depth.GetDelayDepth(), 0.0001);
    depth.depthShape = 10.0;
    EXPECT_DOUBLE_EQ(depth.GetDelayDepth(), 0.004);
    depth.depthModel = 3;
    EXPECT_EQ(depth.GetDelayDepth(), 0.0);
    depth.depthModel = 1;
    depth.depthShape = 0.3;
    EXPECT_GT(depth.GetDelayDepth(), 0.0);
    EXPECT_LE(depth.GetDelayDepth(), 0.004);

    // One block through a fresh processor per setting.
    std::vector<float> inL(200), inR(200);
    for (int32_t i = 0; i < 200; ++i)
    {
        inL[i] = static_cast<float>(std::sin(i * 0.11));
        inR[i] = static_cast<float>(std::cos(i * 0.07));
    }
    auto render = [&](float mix, double filterAmount, bool withResponses, double* phase)
    {
        ZeRotarySpeakerProcessor p;
        if (withResponses)
        {
            p.SetHornIR(ZeString("RotaryIRWood1"), 0.5, 0.3, false);
            p.SetSecondIR(ZeString("RotaryIRPaper1"), 0.5, false);
            p.SetThirdIR(ZeString("RotaryIRSteel2"), 0.5, false);
        }
        p.SetFormat(2, 48000.0);
        p.mix = mix;
        p.filterAmount = filterAmount;
        p.speed = 5.0;
        p.phase = 6.2;
        std::vector<float> out(400, 0.0f);
        const float* in[2] = {inL.data(), inR.data()};
        float* o[2] = {out.data(), out.data() + 200};
        p.Process(in, o, 200, false);
        if (phase)
            *phase = p.phase;
        return out;
    };
    // Half way, both paths at cos and sin of pi / 4.
    const std::vector<float> direct = render(0.0f, 0.5, true, nullptr);
    const std::vector<float> modelled = render(1.0f, 0.5, true, nullptr);
    const std::vector<float> both = render(0.5f, 0.5, true, nullptr);
    const auto g = static_cast<float>(std::sqrt(0.5));
    for (size_t i = 0; i < both.size(); ++i)
        ASSERT_NEAR(both[i], g * direct[i] + g * modelled[i], 1e-5f) << i;
    // At or below 1e-5 the modelled path only turns the rotor on.
    double phase = 0.0;
    const std::vector<float> nearlyDirect = render(1e-5f, 0.5, true, &phase);
    EXPECT_NEAR(phase, std::fmod(6.2 + 200 * 2 * M_PI * 5.0 / 48000.0, 2 * M_PI), 1e-12);
    for (size_t i = 0; i < both.size(); ++i)
        ASSERT_NEAR(nearlyDirect[i], direct[i], 1e-5f) << i;
    // With a stage amount of 0 the cabinet stages are bypassed: their responses change nothing.
    const std::vector<float> bypassed = render(1.0f, 0.0, true, nullptr);
    const std::vector<float> withoutResponses = render(1.0f, 0.0, false, nullptr);
    EXPECT_EQ(bypassed, withoutResponses);
    EXPECT_NE(bypassed, modelled);
}
