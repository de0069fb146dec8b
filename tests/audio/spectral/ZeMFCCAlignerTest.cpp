// Tests of the alignment of two recordings by dynamic time warping.
#include "audio/spectral/ZeMFCCAligner.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/spectral/ZeMFCCAnalysis.h"
#include "dsp/ZePinkNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double kMFCCAlignerPi = 3.14159265358979323846;
constexpr double kMFCCAlignerRate = 16000.0;
constexpr int32_t kFrame = 1024;
constexpr int32_t kHop = 256;
constexpr int32_t kCoefficients = 13;

/// One note of the test recording: times in seconds of the reference.
struct Note
{
    double start = 0.0;
    double duration = 0.0;
    double frequency = 0.0;
    double glide = 1.0;       ///< frequency ratio from the note's start to its end
    double harmonics[6] = {}; ///< amplitudes
};

/// A seeded melody of notes of varied timbre and slight glide after 100 ms of silence. The notes
/// hold long enough for stretches that change little: holding a reference frame is avoided where
/// the reference changes quickly, so a copy's stretch is taken up inside notes.
std::vector<Note> MakeMelody(uint32_t seed, double length)
{
    const auto next = [&seed]
    {
        seed = seed * 214013u + 2531011u;
        return ((seed >> 16) & 32767u) / 32767.0;
    };
    std::vector<Note> notes;
    for (double t = 0.1; t < length;)
    {
        Note n;
        n.start = t;
        n.duration = 0.15 + 0.25 * next();
        n.frequency = 150.0 * std::pow(8.0, next());
        n.glide = std::pow(1.03, 2.0 * next() - 1.0);
        for (double& h : n.harmonics)
            h = next() * next();
        n.harmonics[0] += 0.2;
        notes.push_back(n);
        t += n.duration;
    }
    return notes;
}

/// Renders the melody delayed by delay seconds and slowed down by stretch (the pitch unchanged),
/// over a pink-noise floor of its own seed at about -65 dB.
void Render(ZeSampleBuffer& out, const std::vector<Note>& notes, double delay, double stretch, uint64_t noiseSeed)
{
    const double end = notes.back().start + notes.back().duration;
    const int32_t length = static_cast<int32_t>((delay + stretch * end + 0.05) * kMFCCAlignerRate);
    out.SetFormat(1, kMFCCAlignerRate, length, true);
    float* samples = out.GetChannel(0);
    ZePinkNoiseState noise;
    noise.seed = noiseSeed;
    GeneratePinkNoise(noise, samples, length);
    for (int32_t i = 0; i < length; ++i)
        samples[i] *= 0.003f;
    for (const Note& n : notes)
    {
        const int32_t first = static_cast<int32_t>((delay + stretch * n.start) * kMFCCAlignerRate);
        const int32_t count = static_cast<int32_t>(stretch * n.duration * kMFCCAlignerRate);
        double phase = 0.0;
        for (int32_t i = 0; i < count && first + i < length; ++i)
        {
            const double tau = static_cast<double>(i) / count;
            const double frequency = n.frequency * std::pow(n.glide, tau);
            const double envelope = std::min(1.0, i / (0.005 * kMFCCAlignerRate)) * std::exp(-1.5 * tau);
            double value = 0.0;
            for (int32_t h = 0; h < 6; ++h)
                if ((h + 1) * frequency < 0.45 * kMFCCAlignerRate)
                    value += n.harmonics[h] * std::sin((h + 1) * phase);
            samples[first + i] += static_cast<float>(0.2 * envelope * value);
            phase += 2.0 * kMFCCAlignerPi * frequency / kMFCCAlignerRate;
        }
    }
}

void Analyze(ZeMFCCAnalysis& analysis, const ZeSampleBuffer& buffer, int32_t hop = kHop)
{
    analysis.Setup(buffer, 0, buffer.GetLength(), kFrame, hop, kCoefficients);
    ASSERT_TRUE(analysis.Analyze());
}

/// The reference frame whose centre lies at the time the follower frame's centre shows.
double ExpectedReferenceFrame(int32_t followerFrame, double delay, double stretch)
{
    const double centre = followerFrame * kHop + kFrame / 2.0;
    return ((centre - delay * kMFCCAlignerRate) / stretch - kFrame / 2.0) / kHop;
}
} // namespace

TEST(ZeMFCCAlignerTest, DelayedAndStretchedCopyAlignsBack)
{
    constexpr double kDelay = 0.25;
    constexpr double kStretch = 1.03;
    const std::vector<Note> melody = MakeMelody(17, 2.6);
    ZeSampleBuffer reference;
    ZeSampleBuffer follower;
    Render(reference, melody, 0.0, 1.0, 3);
    Render(follower, melody, kDelay, kStretch, 11);
    ZeMFCCAnalysis a;
    ZeMFCCAnalysis b;
    Analyze(a, reference);
    Analyze(b, follower);
    const int32_t referenceFrames = a.GetFrameCount();
    const int32_t followerFrames = b.GetFrameCount();
    ASSERT_GT(followerFrames - referenceFrames, 16); // the delay plus the stretch

    ZeMFCCAligner aligner(&a, &b);
    struct Case
    {
        double penalty;
        bool followerSilence;
        bool referenceSilence;
    };
    for (const Case c : {Case{1.0, false, false}, Case{0.5, false, false}, Case{1.0, true, true}})
    {
        std::vector<int32_t> result;
        ASSERT_TRUE(aligner.Align(result, c.penalty, 40, 8, 0.05, c.followerSilence, c.referenceSilence));
        ASSERT_EQ(static_cast<int32_t>(result.size()), followerFrames);
        int32_t worst = 0;
        double total = 0.0;
        int32_t checked = 0;
        for (int32_t i = 0; i < followerFrames; ++i)
        {
            // Frames that show the melody (from its first note on, within the reference).
            const double expected = ExpectedReferenceFrame(i, kDelay, kStretch);
            if (expected < 0.1 * kMFCCAlignerRate / kHop + 1.0 || expected > referenceFrames - 1)
                continue;
            ASSERT_GE(result[static_cast<size_t>(i)], 0) << i;
            const double error = std::fabs(result[static_cast<size_t>(i)] - expected);
            worst = std::max(worst, static_cast<int32_t>(std::lround(error)));
            total += error;
            ++checked;
        }
        EXPECT_GT(checked, 150);
        EXPECT_LE(worst, 2) << c.penalty << " " << c.followerSilence;
        EXPECT_LT(total / checked, 0.75) << c.penalty << " " << c.followerSilence;
        // The follower's leading silence maps to the reference's start or, cleaned, to nothing.
        EXPECT_LE(result[0], 2);
        EXPECT_EQ(result.back(), referenceFrames - 1);
    }
}

TEST(ZeMFCCAlignerTest, IdenticalRecordingsAndRefusals)
{
    const std::vector<Note> melody = MakeMelody(5, 0.8);
    ZeSampleBuffer buffer;
    Render(buffer, melody, 0.0, 1.0, 7);
    ZeMFCCAnalysis a;
    ZeMFCCAnalysis b;
    Analyze(a, buffer);
    Analyze(b, buffer);
    const int32_t frames = a.GetFrameCount();
    ZeMFCCAligner aligner(&a, &b);
    // Identical analyses: every follower frame maps to itself, whatever the diagonal's price.
    for (const double penalty : {0.0, 1.0})
    {
        std::vector<int32_t> result;
        ASSERT_TRUE(aligner.Align(result, penalty, 8, 4, 0.0, false, false));
        ASSERT_EQ(static_cast<int32_t>(result.size()), frames);
        for (int32_t i = 0; i < frames; ++i)
            EXPECT_EQ(result[static_cast<size_t>(i)], i);
    }
    // The full width finds the same path.
    std::vector<ZeAlignmentPair> path;
    ASSERT_TRUE(aligner.ComputePath(path, 0, {{0, 1.0}}, 0.0, false, false, 1 << 30));
    ASSERT_EQ(static_cast<int32_t>(path.size()), frames);
    EXPECT_EQ(path.back(), (ZeAlignmentPair{frames - 1, frames - 1}));
    EXPECT_EQ(GetPathMaxDeviation(path), 0);

    std::vector<int32_t> result{1, 2, 3};
    // A different hop: refused with the result emptied.
    ZeMFCCAnalysis c;
    Analyze(c, buffer, kHop / 2);
    ZeMFCCAligner mismatched(&a, &c);
    EXPECT_FALSE(mismatched.Align(result, 1.0, 8, 4, 0.0, false, false));
    EXPECT_TRUE(result.empty());
    // A band too narrow to hold the pair of last frames, or a negative half-width: no path.
    ZeMFCCAnalysis d;
    d.Setup(buffer, 0, buffer.GetLength() - 4 * kHop, kFrame, kHop, kCoefficients);
    ASSERT_TRUE(d.Analyze());
    ZeMFCCAligner narrow(&a, &d);
    result = {1};
    EXPECT_FALSE(narrow.Align(result, 1.0, 3, 4, 0.0, false, false));
    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(narrow.Align(result, 1.0, 4, 4, 0.0, false, false));
    EXPECT_EQ(static_cast<int32_t>(result.size()), frames - 4);
    EXPECT_FALSE(narrow.ComputePath(path, 0, {}, 0.0, false, false, -1));
    EXPECT_TRUE(path.empty());
    // A channel the analyses lack, and a detached aligner.
    EXPECT_FALSE(aligner.ComputePath(path, 1, {}, 0.0, false, false, 8));
    aligner.Detach();
    EXPECT_FALSE(aligner.Align(result, 1.0, 8, 4, 0.0, false, false));
}

TEST(ZeMFCCAlignerTest, MeasuresAndSilentStretches)
{
    // Ten frames of a buffer whose levels are then set by hand.
    ZeSampleBuffer buffer;
    buffer.SetFormat(1, kMFCCAlignerRate, kFrame + 9 * kHop, true);
    ZeMFCCAnalysis a;
    ZeMFCCAnalysis b;
    a.Setup(buffer, 0, buffer.GetLength(), kFrame, kHop, kCoefficients);
    b.Setup(buffer, 0, buffer.GetLength(), kFrame, kHop, kCoefficients);
    ASSERT_EQ(a.m_frames, 10);
    ZeMFCCAligner aligner(&a, &b);

    // Novelty: a silent reference has none; then every frame is (0, 1) except frame 5, (2, 1).
    EXPECT_EQ(aligner.GetNovelty(5, 0), 0.0);
    for (int32_t f = 0; f < 10; ++f)
        a.m_coefficients[static_cast<size_t>(f * kCoefficients + 1)] = 1.0f;
    a.m_coefficients[5 * kCoefficients] = 2.0f;
    EXPECT_NEAR(aligner.GetNovelty(5, 0), std::sqrt(4.0 / 5.0), 1e-6); // relative to its own magnitude
    EXPECT_NEAR(aligner.GetNovelty(4, 0), 2.0, 1e-6);
    EXPECT_NEAR(aligner.GetNovelty(3, 0), 2.0, 1e-6); // two frames away still counts
    EXPECT_EQ(aligner.GetNovelty(8, 0), 0.0);
    EXPECT_NEAR(aligner.GetFrameDistance({0, 5}, 0), std::sqrt(5.0), 1e-6); // b's frames are all zero

    // Levels: the follower loud except where stated, the reference loud or silent throughout.
    struct Case
    {
        std::vector<int32_t> silentFollower;
        bool referenceSilent;
        std::vector<int32_t> expectedY;
    };
    const Case cases[] = {
        {{2, 3, 4}, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},      // three entries: left alone
        {{2, 3, 4, 5}, false, {0, 1, 2, -1, -1, 5, 6, 7, 8, 9}}, // four: the inner ones cleared
        {{2, 3, 4, 5}, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},    // silence against silence kept
        {{0, 1, 2, 3, 4, 5, 6}, false, {0, -1, -1, -1, -1, -1, 6, 7, 8, 9}},
    };
    for (const Case& c : cases)
    {
        std::fill(a.m_levels.begin(), a.m_levels.end(), c.referenceSilent ? 0.0f : 1.0f);
        std::fill(b.m_levels.begin(), b.m_levels.end(), 1.0f);
        for (const int32_t i : c.silentFollower)
            b.m_levels[static_cast<size_t>(i)] = 0.01f;
        std::vector<ZeAlignmentPair> path;
        for (int32_t i = 0; i < 10; ++i)
            path.push_back({i, i});
        std::vector<ZeAlignmentPair> unchanged = path;
        aligner.CleanSilentPath(path, 0, 0.1, false); // flag off: nothing
        EXPECT_EQ(path, unchanged);
        aligner.CleanSilentPath(path, 0, 0.1, true);
        std::vector<int32_t> ys;
        for (const ZeAlignmentPair& p : path)
            ys.push_back(p.y);
        EXPECT_EQ(ys, c.expectedY);
        EXPECT_TRUE(aligner.IsSilent({c.silentFollower[0], 9}, 0, 0.1, true, false));
        EXPECT_FALSE(aligner.IsSilent({c.silentFollower[0], 9}, 0, 0.1, false, false));
    }
    b.m_levels[3] = 0.5f;
    a.m_levels[4] = 2.0f;
    EXPECT_DOUBLE_EQ(aligner.GetLevelRatio({3, 4}, 0), 0.25);
    a.m_levels[4] = 0.0f;
    EXPECT_EQ(aligner.GetLevelRatio({3, 4}, 0), 0.0);
}
