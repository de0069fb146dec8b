#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/impulse/ZeFIRFilter.h"
#include "audio/impulse/ZeImpulseResponseExtractor.h"
#include "audio/impulse/ZeImpulseResponseTools.h"
#include "audio/impulse/ZeSampleSet.h"
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeMeasureKernels.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeKernelTiers.h"
#include "tests/support/ZeTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
ZeSampleBuffer ImpulseResponseMakeBuffer(const std::vector<std::vector<float>>& channels, double rate)
{
    ZeSampleBuffer b;
    b.SetFormat(static_cast<int32_t>(channels.size()), rate, static_cast<int32_t>(channels[0].size()), true);
    for (size_t c = 0; c < channels.size(); ++c)
        std::copy(channels[c].begin(), channels[c].end(), b.GetChannel(static_cast<int32_t>(c)));
    return b;
}

std::string ErrorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const ZeException& e)
    {
        return e.GetMessage().ToUTF8();
    }
    return "";
}
} // namespace

TEST(ZeImpulseResponseToolsTest, PeakEnergyAndLoudnessGains)
{
    const float two = 2.0f;
    const float* one[1] = {&two};
    EXPECT_FLOAT_EQ(PeakAndEnergyNormalizationGain(one, 1, 1), 0.25f);
    std::vector<float> ones(16, 1.0f);
    const float* sixteen[1] = {ones.data()};
    EXPECT_FLOAT_EQ(PeakAndEnergyNormalizationGain(sixteen, 16, 1), 0.125f);
    std::vector<float> zeros(16, 0.0f);
    const float* silent[1] = {zeros.data()};
    EXPECT_EQ(PeakAndEnergyNormalizationGain(silent, 16, 1), 1.0f);

    for (int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        const float unit = 1.0f, quarter = 0.25f;
        EXPECT_NEAR(LoudnessMatchingGain(8000.0, &unit, 1, mode), 1.0, 1e-5);
        EXPECT_NEAR(LoudnessMatchingGain(8000.0, &quarter, 1, mode), 4.0, 4e-5);
        EXPECT_EQ(LoudnessMatchingGain(8000.0, zeros.data(), 16, mode), 1.0);
        // The noise restarts on every call.
        std::vector<float> response(40);
        for (size_t i = 0; i < response.size(); ++i)
            response[i] = std::exp(-0.1f * static_cast<float>(i)) * ((i % 3) ? 0.5f : -1.0f);
        EXPECT_EQ(LoudnessMatchingGain(8000.0, response.data(), 40, mode),
                  LoudnessMatchingGain(8000.0, response.data(), 40, mode));
    }

    // Peak mode: a peak of 0.8 becomes 0.5; a silent buffer stays.
    ZeSampleBuffer b = ImpulseResponseMakeBuffer({{0.1f, -0.8f, 0.4f}, {0.2f, 0.0f, 0.0f}}, 48000.0);
    NormalizeImpulseResponse(b, true);
    EXPECT_FLOAT_EQ(b.GetChannel(0)[1], -0.5f);
    EXPECT_FLOAT_EQ(b.GetChannel(1)[0], 0.125f);
    ZeSampleBuffer quiet = ImpulseResponseMakeBuffer({{0.0f, 0.0f}}, 48000.0);
    NormalizeImpulseResponse(quiet, true);
    EXPECT_EQ(quiet.GetChannel(0)[0], 0.0f);
    // Loudness mode scales every channel by the gain of channel 0.
    ZeSampleBuffer l = ImpulseResponseMakeBuffer({{0.25f, 0.0f}, {1.0f, 0.0f}}, 8000.0);
    NormalizeImpulseResponse(l, false);
    EXPECT_NEAR(l.GetChannel(0)[0], 1.0f, 1e-4f);
    EXPECT_NEAR(l.GetChannel(1)[0], 4.0f, 4e-4f);
}

// A sweep played through a known filter: the extractor returns the filter's response (scaled to
// peak 0.5), except for what lies outside the band the sweep excites.
TEST(ZeImpulseResponseExtractorTest, RecoversAFilterFromASweep)
{
    const double rate = 48000.0;
    const int32_t sweepLength = 24000;
    std::vector<float> sweep(sweepLength);
    const double f0 = 10.0, f1 = 23000.0, t1 = sweepLength / rate, k = std::log(f1 / f0);
    for (int32_t i = 0; i < sweepLength; ++i)
    {
        const double t = (i + 1) / rate; // no leading zero: the test signal is trimmed
        sweep[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * f0 * t1 / k * (std::exp(t / t1 * k) - 1.0)));
    }
    // Two decaying resonances (1 and 3 kHz): a response that lies inside the band the sweep excites.
    std::vector<float> filter(256);
    for (size_t i = 0; i < filter.size(); ++i)
    {
        const double t = static_cast<double>(i);
        filter[i] = static_cast<float>(std::exp(-t / 40.0) * std::sin(2 * M_PI * 1000.0 * t / rate + 0.3) +
                                       0.5 * std::exp(-t / 20.0) * std::sin(2 * M_PI * 3000.0 * t / rate + 1.0));
    }
    float filterPeak = 0.0f;
    for (float v : filter)
        filterPeak = std::max(filterPeak, std::fabs(v));
    const int32_t tail = 2000;
    std::vector<float> recorded(sweepLength + tail, 0.0f);
    for (int32_t i = 0; i < sweepLength; ++i)
        for (size_t j = 0; j < filter.size(); ++j)
            recorded[i + j] += sweep[i] * filter[j];
    ZeSampleBuffer recording = ImpulseResponseMakeBuffer({recorded, recorded}, rate);
    ZeSampleBuffer test = ImpulseResponseMakeBuffer({sweep}, rate);
    ZeSampleBuffer out;
    ZeImpulseResponseExtractor extractor;
    extractor.StartThreshold = 1.0f;
    extractor.EndThreshold = 1.0f;
    extractor.flags = 0;
    extractor.Extract(recording, test, out);
    ASSERT_EQ(out.GetChannelCount(), 2);
    ASSERT_EQ(out.GetLength(), tail);
    EXPECT_EQ(out.GetBits(), 24);
    const float scale = 0.5f / filterPeak;
    double error = 0.0, energy = 0.0;
    for (int32_t i = 0; i < tail; ++i)
    {
        const double want = i < 256 ? filter[i] * scale : 0.0;
        error += (out.GetChannel(0)[i] - want) * (out.GetChannel(0)[i] - want);
        energy += want * want;
    }
    const double relative = std::sqrt(error / energy);
    RecordProperty("relative_rms_error", std::to_string(relative));
    EXPECT_LT(relative, 0.005) << relative; // 0.0033 measured
    EXPECT_EQ(std::vector<float>(out.GetChannel(0), out.GetChannel(0) + tail),
              std::vector<float>(out.GetChannel(1), out.GetChannel(1) + tail));
}

TEST(ZeImpulseResponseExtractorTest, BadInputLeavesTheOutputAlone)
{
    ZeImpulseResponseExtractor extractor;
    ZeSampleBuffer out = ImpulseResponseMakeBuffer({{1.0f, 2.0f, 3.0f}}, 48000.0);
    ZeSampleBuffer recording = ImpulseResponseMakeBuffer({std::vector<float>(100, 0.1f)}, 48000.0);
    ZeSampleBuffer silent = ImpulseResponseMakeBuffer({std::vector<float>(10, 1e-12f)}, 48000.0);
    EXPECT_EQ(ErrorOf([&] { extractor.Extract(recording, silent, out); }), "Test signal is empty.");
    ZeSampleBuffer sameLength = ImpulseResponseMakeBuffer({std::vector<float>(100, 0.5f)}, 48000.0);
    EXPECT_EQ(ErrorOf([&] { extractor.Extract(recording, sameLength, out); }), "Deconvolution stream is too short.");
    EXPECT_EQ(out.GetLength(), 3);
    EXPECT_EQ(out.GetChannel(0)[2], 3.0f);
    // A test signal whose every spectral value is zero in its imaginary and real parts at some bin
    // cannot happen with the regularisation; a test signal of one sample copies the recording.
    ZeSampleBuffer single = ImpulseResponseMakeBuffer({{1.0f}}, 48000.0);
    extractor.StartThreshold = 1.0f;
    extractor.EndThreshold = 1.0f;
    extractor.flags = 0;
    extractor.Extract(recording, single, out);
    EXPECT_EQ(out.GetLength(), 100);
    EXPECT_EQ(out.GetChannel(0)[50], 0.1f);
    // Post-processing: trims below the thresholds and fades out linearly.
    ZeSampleBuffer b = ImpulseResponseMakeBuffer({{0.0001f, 0.5f, 0.2f, 0.1f, 0.0f, 0.0f, 0.0f}}, 48000.0);
    extractor.StartThreshold = 0.001f;
    extractor.EndThreshold = 0.05f;
    extractor.FadeOutStart = 0.5;
    extractor.PostProcess(b);
    ASSERT_EQ(b.GetLength(), 4); // 0.5 0.2 0.1 and one more sample
    EXPECT_FLOAT_EQ(b.GetChannel(0)[0], 0.5f);
    EXPECT_FLOAT_EQ(b.GetChannel(0)[1], 0.2f);
    EXPECT_FLOAT_EQ(b.GetChannel(0)[3], 0.0f);
}

TEST(ZeFIRFilterTest, FiltersWithReversedResponsesCyclically)
{
    ZeFIRFilter fir;
    // Two responses; three channels: channel 2 uses response 0 with a history of its own.
    ZeSampleBuffer responses = ImpulseResponseMakeBuffer({{0.0f, 0.0f, 1.0f}, {3.0f, 2.0f, 1.0f}}, 48000.0);
    fir.LoadResponses(responses, 3);
    EXPECT_EQ(fir.GetHistoryCount(), 3);
    ZeSampleBuffer in = ImpulseResponseMakeBuffer({{1, 0, 0, 0, 5}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, 48000.0);
    ZeSampleBuffer out = ImpulseResponseMakeBuffer({{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 48000.0);
    fir.Process(in, out);
    // Response played backwards: channel 0 gets the unit impulse, channel 1 sees 1, 2, 3.
    EXPECT_EQ(std::vector<float>(out.GetChannel(0), out.GetChannel(0) + 5), (std::vector<float>{1, 0, 0, 0, 5}));
    EXPECT_EQ(std::vector<float>(out.GetChannel(1), out.GetChannel(1) + 5), (std::vector<float>{1, 2, 3, 0, 0}));
    EXPECT_EQ(std::vector<float>(out.GetChannel(2), out.GetChannel(2) + 5), (std::vector<float>{0, 1, 0, 0, 0}));
    fir.NormalizeGains();
    EXPECT_FLOAT_EQ(fir.GetGain(0), 1.0f);
    EXPECT_FLOAT_EQ(fir.GetGain(1), 1.0f / 6.0f);
    // Unchanged sizes keep the histories: the 5 of channel 0 is still there... then Reset clears.
    fir.Setup(2, 3, 3);
    ZeSampleBuffer zero = ImpulseResponseMakeBuffer({{0}, {0}, {0}}, 48000.0);
    ZeSampleBuffer o1 = ImpulseResponseMakeBuffer({{0}, {0}, {0}}, 48000.0);
    fir.Process(zero, o1);
    EXPECT_EQ(o1.GetChannel(1)[0], 0.0f);
    fir.Reset();
    ZeSampleBuffer zeroTaps = ImpulseResponseMakeBuffer({{0.0f, 0.0f}}, 48000.0);
    fir.LoadResponses(zeroTaps, 1);
    fir.NormalizeGains();
    EXPECT_EQ(fir.GetGain(0), 1.0f);
    // A unit response of length 1 passes the signal.
    ZeSampleBuffer unit = ImpulseResponseMakeBuffer({{1.0f}}, 48000.0);
    fir.LoadResponses(unit, 1);
    ZeSampleBuffer x = ImpulseResponseMakeBuffer({{0.5f, -1.0f, 2.0f}}, 48000.0);
    fir.Process(x, x);
    EXPECT_EQ(std::vector<float>(x.GetChannel(0), x.GetChannel(0) + 3), (std::vector<float>{0.5f, -1.0f, 2.0f}));
}

TEST(ZeSampleSetTest, LoadsAFolderAndStreamsAndConvolves)
{
    ZeTestTempFolder folder;
    const ZeString path = ZeString::FromUTF8(folder.Path().c_str());
    // Two WAVE files at 44.1 kHz (one shorter) and a text file that is not a WAVE.
    ImpulseResponseMakeBuffer({std::vector<float>(441, 0.25f)}, 44100.0)
        .SaveWAVE(ZeString::FromUTF8((folder.Path() + "/b.wav").c_str()), ZeString());
    ImpulseResponseMakeBuffer({std::vector<float>(300, -0.5f), std::vector<float>(300, 0.9f)}, 44100.0)
        .SaveWAVE(ZeString::FromUTF8((folder.Path() + "/A.WAV").c_str()), ZeString());
    FILE* f = std::fopen((folder.Path() + "/c.wav").c_str(), "wb");
    std::fputs("not a wave", f);
    std::fclose(f);

    ZeSampleSet set;
    set.LoadFolder(path, 48000.0, true);
    ASSERT_EQ(set.count, 2);
    EXPECT_EQ(set.length, 480);                  // trunc(441 x 48000 / 44100)
    EXPECT_NEAR(set.samples[100], -0.5f, 0.02f); // "A.WAV" sorts first, its first channel
    EXPECT_EQ(set.samples[479], 0.0f);           // padded
    EXPECT_NEAR(set.samples[480 + 200], 0.25f, 0.01f);

    // Stream round trip, and the resampling read.
    ZeMemoryStream stream;
    set.SaveStream(stream);
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeSampleSet same;
    same.LoadStream(stream, 48000.0, true);
    EXPECT_EQ(same.samples, set.samples);
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeSampleSet other;
    other.LoadStream(stream, 44100.0, true);
    EXPECT_EQ(other.length, 441);
    ZeMemoryStream shortStream;
    shortStream.Write("\x44\xac\0\0", 4);
    shortStream.Seek(0, ZeSeekOrigin::Begin);
    EXPECT_NE(ErrorOf([&] { other.LoadStream(shortStream, 48000.0, true); }), "");

    // Gains 1 and 3 become 0.5 and 1.5.
    ZeMemoryStream gainStream;
    const int32_t n = 2;
    const float values[2] = {1.0f, 3.0f};
    gainStream.Write(&n, 4);
    gainStream.Write(values, 8);
    gainStream.Seek(0, ZeSeekOrigin::Begin);
    set.LoadGains(gainStream);
    EXPECT_FLOAT_EQ(set.gains[0], 0.5f);
    EXPECT_FLOAT_EQ(set.gains[1], 1.5f);

    // Row rate 0: a plain convolution with row 0 scaled by 44100 / rate x (depth + (1 - depth) gain).
    ZeSampleSet tiny;
    tiny.samples = {1.0f, 0.5f, 0.0f, 0.0f, 2.0f, 2.0f};
    tiny.count = 2;
    tiny.length = 3;
    tiny.gains = {0.5f, 1.0f};
    tiny.sampleRate = 44100.0;
    tiny.gainDepth = 0.5;
    ZeSampleSetVoice voice;
    std::vector<float> x = {1.0f, 0.0f, 0.0f, 2.0f, 0.0f}, y(5);
    tiny.Process(voice, x.data(), y.data(), 5);
    const float w = 0.75f;
    EXPECT_EQ(y, (std::vector<float>{w, 0.5f * w, 0.0f, 2 * w, w}));
    // No rows: a copy.
    ZeSampleSet empty;
    empty.LoadFolder(ZeString::FromUTF8((folder.Path() + "/none").c_str()), 48000.0, true);
    EXPECT_EQ(empty.count, 0);
    std::vector<float> copy(5);
    empty.Process(voice, x.data(), copy.data(), 5);
    EXPECT_EQ(copy, x);
    EXPECT_EQ(CeilDiv100(101.0), 2);
}

// Blends of neighbouring rows: halfway between two rows the linear blend and the cubic one (over rows
// j - 1 to j + 2 of two rows) both give half of each weighted row; once the accumulator is grown the
// blocks allocate nothing (the audio thread calls Process).
TEST(ZeSampleSetTest, LinearAndCubicBlendsOfRows)
{
    for (const int32_t interpolation : {1, 2})
    {
        SCOPED_TRACE(interpolation);
        ZeSampleSet set;
        set.samples = {1.0f, 0.5f, 0.0f, 0.0f, 2.0f, 2.0f};
        set.count = 2;
        set.length = 3;
        set.gains = {0.5f, 1.0f};
        set.sampleRate = 44100.0;
        set.gainDepth = 0.5;
        set.interpolation = interpolation;
        ZeSampleSetVoice voice;
        voice.phase = 0.25; // u = 0.5: row 0, fraction 0.5
        std::vector<float> x = {1.0f, 0.0f, 0.0f}, y(3);
        set.Process(voice, x.data(), y.data(), 1);
        {
            const ZeAllocationCount count;
            set.Process(voice, x.data() + 1, y.data() + 1, 2);
            EXPECT_EQ(count.Count(), 0);
        }
        // 0.5 x 0.75 x row 0 + 0.5 x 1 x row 1.
        EXPECT_EQ(y, (std::vector<float>{0.375f, 1.1875f, 1.0f}));
    }
}

// The cubic blend is the four-row Hermite blend whose end tangents are the full differences of the
// neighbouring rows (not the halved ones of Catmull-Rom): rows on a straight line 0, 1, 2, 3 give
// 1 + 2f - 3f^2 + 2f^3 at fraction f of row 1 (about 1.384 at 0.3, where Catmull-Rom gives 1.3); at
// fractions 0 and 0.5 it meets the line.
TEST(ZeSampleSetTest, CubicBlendUsesFullDifferenceTangents)
{
    struct Case
    {
        double phase; // u = 4·phase: row 1 and the fraction
        float expected;
    };
    const Case cases[] = {{0.25, 1.0f}, {0.375, 1.5f}, {0.325, 1.384f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.phase);
        ZeSampleSet set;
        set.samples = {0.0f, 1.0f, 2.0f, 3.0f};
        set.count = 4;
        set.length = 1;
        set.gains = {1.0f, 1.0f, 1.0f, 1.0f};
        set.sampleRate = 44100.0;
        set.interpolation = 2;
        ZeSampleSetVoice voice;
        voice.phase = c.phase;
        const float x = 1.0f;
        float y = 0.0f;
        set.Process(voice, &x, &y, 1);
        EXPECT_NEAR(y, c.expected, 1e-5f);
    }
}

// A set in a resource library: the rate-named resource, the 44100 fallback and the gains.
TEST(ZeSampleSetTest, LoadsFromAResourceLibraryWithFallbacks)
{
    ZeTestTempFolder folder;
    ZeSampleSet stored;
    stored.samples = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
    stored.count = 2;
    stored.length = 4;
    stored.sampleRate = 44100.0;
    ZeMemoryStream set44100, gain;
    stored.SaveStream(set44100);
    const int32_t n = 2;
    const float values[2] = {0.5f, 1.5f};
    gain.Write(&n, 4);
    gain.Write(values, 8);
    auto save = [&](const char* name, ZeMemoryStream& data)
    {
        FILE* f = std::fopen((folder.Path() + "/" + name).c_str(), "wb");
        std::fwrite(data.GetData(), 1, static_cast<size_t>(data.GetSize()), f);
        std::fclose(f);
    };
    save("set44100.bin", set44100);
    save("gain.bin", gain);
    ZeXMLElement definition(ZeString("lib"));
    ZeXMLElement* resources = definition.AddSubItem(ZeString("resources"));
    ZeXMLElement* a = resources->AddSubItem(ZeString("resource"));
    a->SetAttribute("id", "Hall44100");
    a->SetAttribute("filename", "set44100.bin");
    ZeXMLElement* b = resources->AddSubItem(ZeString("resource"));
    b->SetAttribute("id", "HallGain");
    b->SetAttribute("filename", "gain.bin");
    ZeMemoryStream built;
    ZeResourceLibrary::BuildFromDefinition(ZeString::FromUTF8(folder.Path().c_str()), definition, built);
    built.Seek(0, ZeSeekOrigin::Begin);
    ZeResourceLibrary library;
    library.LoadFromStream(built);

    ZeSampleSet set;
    set.Load(library, ZeString("Hall"), 44100.0); // found by its own rate
    EXPECT_EQ(set.samples, stored.samples);
    EXPECT_FLOAT_EQ(set.gains[0], 0.5f);
    EXPECT_FLOAT_EQ(set.gains[1], 1.5f);
    set.Load(library, ZeString("Hall"), 88200.0); // "Hall88200" is missing: 44100, resampled
    EXPECT_EQ(set.length, 8);
    EXPECT_EQ(set.count, 2);
    EXPECT_THROW(set.Load(library, ZeString("Room"), 48000.0), ZeException);
}

// Seeded blocks with stored gains: the peaks, the dot products and the spectral products run through
// the vector kernels, so these bits hold whichever kernel copy the processor picks.
TEST(ZeImpulseResponseToolsTest, GainsOfSeededBlocksKeepTheirBits)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<std::vector<float>> channels(3, std::vector<float>(257));
    const float scales[3] = {1.0f, 0.5f, 2.0f};
    for (int c = 0; c < 3; ++c)
        for (float& v : channels[c])
            v = uniform(rng) * scales[c];
    const float* pointers[3] = {channels[0].data(), channels[1].data(), channels[2].data()};
    const float stored = 0x1.afaa6cp-5f;
    EXPECT_EQ(PeakAndEnergyNormalizationGain(pointers, 257, 3), stored);
    // The same gain from each kernel copy this processor runs: the largest peak and the largest
    // dot product, then 0.5 / max(P, sqrt(E) / P).
    for (const KernelTier tier : {KernelTier::Base, KernelTier::AVX2})
    {
        if (!ZeTierRuns(tier))
            continue;
        SCOPED_TRACE(static_cast<int>(tier));
        float peak = 0.0f, energy = 0.0f;
        for (const float* x : pointers)
        {
            peak = std::max(peak, maxAbsFloat.TierEntry(tier)(x, 257));
            energy = std::max(energy, static_cast<float>(sumAbsProductsWideFloat.TierEntry(tier)(x, x, 257)));
        }
        const float r = std::sqrt(energy) / (peak * peak);
        EXPECT_EQ(static_cast<float>(r > 1.0f ? 0.5 / (static_cast<double>(r) * peak) : 0.5 / peak), stored);
    }

    std::mt19937 rng2(11);
    std::vector<float> response(300);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = uniform(rng2) * std::exp(-0.02f * static_cast<float>(i));
    struct Case
    {
        const char* name;
        double rate;
        int32_t mode;
        double expected;
    } cases[] = {
        {"pink, K-weighted, 8 kHz", 8000.0, 0, 0x1.310ba39dfe68dp-2},
        {"white, 8 kHz", 8000.0, 1, 0x1.3b0d240437916p-2},
        {"pink, K-weighted, 44.1 kHz", 44100.0, 0, 0x1.4a004bd49e477p-2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoudnessMatchingGain(c.rate, response.data(), 300, c.mode), c.expected);
    }

    // Peak mode: every sample times the single-precision 0.5 / peak, the peak stored on the buffer.
    ZeSampleBuffer b = ImpulseResponseMakeBuffer({channels[0], channels[1], channels[2]}, 48000.0);
    NormalizeImpulseResponse(b, true);
    float peak = 0.0f;
    for (const auto& x : channels)
        for (float v : x)
            peak = std::max(peak, std::fabs(v));
    EXPECT_EQ(b.GetPeak(), peak);
    const float g = 0.5f / peak;
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 257; ++i)
            ASSERT_EQ(b.GetChannel(c)[i], channels[c][i] * g) << c << " " << i;
}

// A seeded noise through a seeded decaying filter, extracted with a loose and a strict regularisation
// and post-processed at the defaults: the conversions, the test magnitudes and their largest, the peak
// and its scaling run through the vector kernels, and the bits of the result are stored (as the
// first sample and a digest of their bytes).
TEST(ZeImpulseResponseExtractorTest, SeededExtractionKeepsItsBits)
{
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> test(1000), filter(64);
    for (float& v : test)
        v = uniform(rng) * 0.5f;
    for (size_t j = 0; j < filter.size(); ++j)
        filter[j] = uniform(rng) * std::exp(-0.05f * static_cast<float>(j));
    std::vector<float> recorded(1300, 0.0f);
    for (size_t i = 0; i < test.size(); ++i)
        for (size_t j = 0; j < filter.size(); ++j)
            recorded[i + j] += test[i] * filter[j];
    struct Case
    {
        double regularization;
        float first;
        const char* digest;
    } cases[] = {
        {0.001, 0x1.44e98p-1f, "784a1fe8dcf27164"},
        {0.2, 0x1.35d7acp-1f, "0d045a18fca91b38"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.regularization);
        ZeSampleBuffer recording = ImpulseResponseMakeBuffer({recorded}, 44100.0);
        ZeSampleBuffer testSignal = ImpulseResponseMakeBuffer({test}, 44100.0);
        ZeSampleBuffer out;
        ZeImpulseResponseExtractor extractor;
        extractor.Regularization = c.regularization;
        extractor.Extract(recording, testSignal, out);
        ASSERT_EQ(out.GetLength(), 300);
        EXPECT_EQ(out.GetChannel(0)[0], c.first);
        EXPECT_EQ(ZeTestFloatDigest(out.GetChannel(0), static_cast<size_t>(out.GetLength())), c.digest);
    }
}
