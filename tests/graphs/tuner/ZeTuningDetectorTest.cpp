// Tests of the tuning settings, the single-note tuning detector and the polyphonic tuning detector.
#include "dsp/ZePinkNoise.h"
#include "graphs/tuner/ZePolyTuningDetector.h"
#include "graphs/tuner/ZeTuningPitchDetector.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
constexpr double kTuningDetectorPi = 3.14159265358979323846;

void StoreInto(ZeTuningSettings& s, ZeXMLElement& element, bool saving)
{
    ZeStoreContext context;
    context.flags = saving ? ZeStoreContext::kSaving : 0;
    context.element = &element;
    s.Store(context);
}
} // namespace

TEST(ZeTuningSettingsTest, StoredFormWritesOnlyChangesAndRoundTrips)
{
    ZeTuningSettings defaults;
    ZeXMLElement plain(ZeString("Tuning"));
    StoreInto(defaults, plain, true);
    EXPECT_EQ(plain.GetAttributeCount(), 2);
    EXPECT_EQ(plain.GetAttributeString(ZeHashedString("PitchDetectionMode"), ZeString()), ZeString("Robust"));
    EXPECT_TRUE(plain.HasAttribute(ZeHashedString("HighAccuracy")));
    defaults.highAccuracy = false;
    ZeXMLElement coarse(ZeString("Tuning"));
    StoreInto(defaults, coarse, true);
    EXPECT_EQ(coarse.GetAttributeCount(), 1);

    ZeTuningSettings changed;
    changed.baseFrequency = 442.0;
    changed.minFrequency = 30.0;
    changed.maxFrequency = 1500.0;
    changed.stabilization = 0.25;
    changed.pitchDetectionMode = 2;
    changed.notes[0] = 35;
    changed.notes[6] = -1;
    changed.levelThreshold = 0.1;
    changed.minAverageLevel = 0.02;
    changed.harmonicCount = 5;
    changed.maxHarmonicDeviation = 0.03;
    changed.tunerEnabled = false;
    ZeXMLElement element(ZeString("Tuning"));
    StoreInto(changed, element, true);
    EXPECT_EQ(element.GetAttributeString(ZeHashedString("PitchDetectionMode"), ZeString()),
              ZeString("Loudest frequency"));
    EXPECT_TRUE(element.HasAttribute(ZeHashedString("Note0")));
    EXPECT_FALSE(element.HasAttribute(ZeHashedString("Note1")));
    EXPECT_FALSE(element.HasAttribute(ZeHashedString("PolyTunerEnabled")));

    ZeTuningSettings loaded;
    StoreInto(loaded, element, false);
    EXPECT_EQ(loaded.baseFrequency, 442.0);
    EXPECT_TRUE(loaded.highAccuracy);
    EXPECT_EQ(loaded.minFrequency, 30.0);
    EXPECT_EQ(loaded.maxFrequency, 1500.0);
    EXPECT_EQ(loaded.stabilization, 0.25);
    EXPECT_EQ(loaded.pitchDetectionMode, 2);
    EXPECT_EQ(loaded.notes[0], 35);
    EXPECT_EQ(loaded.notes[1], 40);
    EXPECT_EQ(loaded.notes[6], -1);
    EXPECT_EQ(loaded.levelThreshold, 0.1);
    EXPECT_EQ(loaded.minAverageLevel, 0.02);
    EXPECT_EQ(loaded.harmonicCount, 5);
    EXPECT_EQ(loaded.maxHarmonicDeviation, 0.03);
    EXPECT_FALSE(loaded.tunerEnabled);
    EXPECT_TRUE(loaded.polyTunerEnabled);

    // An element without any key: the defaults, except the block length, which loads as coarse.
    ZeXMLElement empty(ZeString("Tuning"));
    empty.SetAttribute(ZeHashedString("PitchDetectionMode"), ZeVariant(ZeString("Unknown")));
    StoreInto(loaded, empty, false);
    EXPECT_FALSE(loaded.highAccuracy);
    EXPECT_EQ(loaded.pitchDetectionMode, 0);
    EXPECT_EQ(loaded.baseFrequency, 440.0);
    EXPECT_EQ(loaded.notes[6], 64);
    EXPECT_TRUE(loaded.tunerEnabled);
}

TEST(ZeTuningPitchDetectorTest, NoteTextsAndDeviations)
{
    struct Case
    {
        double frequency;
        double base;
        const char* text;
        double deviation;
        double tolerance;
    };
    const double quarter = 440.0 * std::pow(2.0, 1.0 / 24.0);
    const Case cases[] = {
        {442.0, 442.0, "A4", 0.0, 1e-12},
        {884.0, 442.0, "A5", 0.0, 1e-12},
        {440.0, 440.0, "A4", 0.0, 1e-12},
        {0.5, 440.0, "B-2", 0.0, 0.0},
        {466.1638, 440.0, "A#4", 0.0, 1e-4},
        {quarter - 0.001, 440.0, "A4", 0.4999, 1e-4},
        {quarter + 0.001, 440.0, "A#4", -0.4999, 1e-4},
        {261.6256, 440.0, "C4", 0.0, 1e-4},
        {27.5, 440.0, "A0", 0.0, 1e-12},
        {8.1758, 440.0, "C-1", 0.0, 1e-4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        double deviation = 9.0;
        ZeString text;
        ZeTuningPitchDetector::FrequencyToNote(c.frequency, c.base, deviation, text);
        EXPECT_EQ(text, ZeString::FromLatin1(c.text));
        EXPECT_NEAR(deviation, c.deviation, c.tolerance);
    }
}

TEST(ZeTuningPitchDetectorTest, BlockLengthsAndATone)
{
    ZeTuningPitchDetector t;
    double f = 0.0, deviation = 0.0;
    ZeString text;
    EXPECT_FALSE(t.GetNote(f, deviation, text));
    t.SetSampleRate(48000.0);
    EXPECT_EQ(t.GetBlockSize(), 4096);
    EXPECT_EQ(t.m_overlap.m_overlapSamples, 3276);
    t.GetSettings()->highAccuracy = false;
    t.Refresh();
    EXPECT_EQ(t.GetBlockSize(), 16384);
    t.SetSampleRate(24000.0);
    EXPECT_EQ(t.GetBlockSize(), 8192);
    t.GetSettings()->highAccuracy = true;
    t.Refresh();
    EXPECT_EQ(t.GetBlockSize(), 2048);

    // A 110 Hz tone a fifth of a semitone sharp, at 48 kHz: A2, +0.2.
    ZeTuningSettings mine;
    mine.minFrequency = 40.0;
    t.AssignSettings(&mine);
    t.ApplySettings();
    t.SetSampleRate(48000.0);
    const double tone = 110.0 * std::pow(2.0, 0.2 / 12.0);
    std::vector<float> samples(48000);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double p = 2.0 * kTuningDetectorPi * tone * static_cast<double>(i) / 48000.0;
        samples[i] = static_cast<float>(0.3 * std::sin(p) + 0.2 * std::sin(2.0 * p) + 0.1 * std::sin(3.0 * p));
    }
    t.Process(samples.data(), 48000);
    ASSERT_TRUE(t.GetNote(f, deviation, text));
    EXPECT_EQ(text, ZeString("A2"));
    EXPECT_NEAR(deviation, 0.2, 0.01);
    EXPECT_NEAR(f, tone, 0.1);
}

namespace
{
/// A strum of strings: each string a plucked tone (harmonics falling as 1 / h, decaying) at its
/// note plus the given deviation in semitones, entering 15 ms after the previous one, with pink
/// noise 50 dB down.
std::vector<float> Strum(const int32_t* notes, const double* deviations, int32_t strings, double rate, int32_t count)
{
    std::vector<float> out(static_cast<size_t>(count), 0.0f);
    for (int32_t s = 0; s < strings; ++s)
    {
        const double f = 440.0 * std::pow(2.0, (notes[s] - 69 + deviations[s]) / 12.0);
        const int32_t start = static_cast<int32_t>(0.015 * s * rate);
        for (int32_t i = start; i < count; ++i)
        {
            const double t = (i - start) / rate;
            double v = 0.0;
            for (int32_t h = 1; h <= 12 && h * f < 0.45 * rate; ++h)
                v += std::sin(2.0 * kTuningDetectorPi * h * f * t) / h * std::exp(-t * (0.5 + 0.3 * h));
            out[static_cast<size_t>(i)] += static_cast<float>(0.08 * v);
        }
    }
    ZePinkNoiseState noise;
    noise.seed = 4242;
    std::vector<float> n(static_cast<size_t>(count));
    GeneratePinkNoise(noise, n.data(), count);
    for (int32_t i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] += 0.003f * n[static_cast<size_t>(i)];
    return out;
}
} // namespace

TEST(ZePolyTuningDetectorTest, MarksTheStringsOfAStrum)
{
    // Harmonics of different strings that nearly coincide (the fourth of A2 and the third of D3)
    // merge into one peak at a 16384-point frame, and a string then reads between the two: the
    // strings of a strum are detuned alike (as a guitar tuned to another reference), or by a few
    // cents.
    struct Case
    {
        const char* name;
        double deviations[6];
        double tolerance;
    };
    const Case cases[] = {
        {"all sharp", {0.12, 0.12, 0.12, 0.12, 0.12, 0.12}, 0.02},
        {"all flat", {-0.3, -0.3, -0.3, -0.3, -0.3, -0.3}, 0.02},
        {"a few cents apart", {0.04, -0.03, 0.0, 0.05, -0.04, 0.02}, 0.03},
    };
    const int32_t notes[6] = {40, 45, 50, 55, 59, 64};
    for (const Case& c : cases)
        for (double rate : {44100.0, 48000.0})
        {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rate);
            ZePolyTuningDetector d;
            d.SetSampleRate(rate);
            EXPECT_EQ(d.m_overlap.m_blockSize, 16384);
            EXPECT_NEAR(d.m_targets[1], 82.4069, 1e-3);
            EXPECT_EQ(d.m_targets[0], -1.0);
            const int32_t count = static_cast<int32_t>(1.5 * rate);
            const std::vector<float> strum = Strum(notes, c.deviations, 6, rate, count);
            d.Process(strum.data(), count);
            EXPECT_FALSE(d.m_detected[0]);
            EXPECT_FALSE(d.m_detected[7]);
            for (int32_t s = 0; s < 6; ++s)
            {
                SCOPED_TRACE(s);
                EXPECT_TRUE(d.m_detected[s + 1]);
                EXPECT_NEAR(d.m_deviation[s + 1], c.deviations[s], c.tolerance);
            }

            // Silence (after the frames that still hold the strum): nothing detected, the shown
            // deviations stay.
            d.Reset();
            std::vector<float> silence(static_cast<size_t>(count), 0.0f);
            d.Process(silence.data(), count);
            for (int32_t s = 0; s < 8; ++s)
                EXPECT_FALSE(d.m_detected[s]);
            EXPECT_NEAR(d.m_deviation[4], c.deviations[3], c.tolerance);
        }

    // Only A2, G3 and E4 sound: their slots are marked, the other strings' are not.
    const int32_t three[3] = {45, 55, 64};
    const double tuned[3] = {0.1, -0.1, 0.2};
    ZePolyTuningDetector d;
    d.SetSampleRate(48000.0);
    const std::vector<float> strum = Strum(three, tuned, 3, 48000.0, 72000);
    d.Process(strum.data(), 72000);
    const bool expected[8] = {false, false, true, false, true, false, true, false};
    for (int32_t s = 0; s < 8; ++s)
        EXPECT_EQ(d.m_detected[s], expected[s]) << s;
    EXPECT_NEAR(d.m_deviation[2], 0.1, 0.03);
    EXPECT_NEAR(d.m_deviation[4], -0.1, 0.03);
    EXPECT_NEAR(d.m_deviation[6], 0.2, 0.03);
}

// The detectors are fed on the audio thread (the custom GUI's tuner behind its plug-in's output),
// so once their first frames have sized the transforms an analysis allocates nothing, also with a
// stored harmonic count beyond the eight harmonics a string is matched on.
TEST(ZePolyTuningDetectorTest, AnalysesAllocateNothingOnceRunning)
{
    const int32_t notes[6] = {40, 45, 50, 55, 59, 64};
    const double deviations[6] = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
    const int32_t count = 48000;
    const std::vector<float> strum = Strum(notes, deviations, 6, 48000.0, count);
    for (const int32_t harmonics : {4, 1000})
    {
        SCOPED_TRACE(harmonics);
        ZeTuningSettings settings;
        settings.harmonicCount = harmonics;
        ZePolyTuningDetector poly;
        poly.AssignSettings(&settings);
        poly.UpdateNoteFrequencies();
        poly.SetSampleRate(48000.0);
        ZeTuningPitchDetector single;
        single.AssignSettings(&settings);
        single.SetSampleRate(48000.0);
        const ZeBlockPassCounts counts = ZeCountBlockPasses(
            [&]
            {
                for (int32_t at = 0; at + 480 <= count; at += 480)
                {
                    poly.Process(strum.data() + at, 480);
                    single.Process(strum.data() + at, 480);
                }
            });
        EXPECT_EQ(counts.later, 0);
        if (harmonics == 4)
        {
            EXPECT_TRUE(poly.m_detected[1]) << "the analysis ran through to a string";
        }
    }
}

// The feed from the audio thread only tries the detector's lock: while the GUI thread holds it to
// change the block length, blocks are passed over instead of waited for (or processed into arrays
// being resized); once it is free the tone is detected.
TEST(ZeTuningPitchDetectorTest, TheFeedPassesOverBlocksWhileTheLockIsHeld)
{
    ZeTuningPitchDetector t;
    ZeTuningSettings mine;
    mine.minFrequency = 40.0;
    t.AssignSettings(&mine);
    t.ApplySettings();
    t.SetSampleRate(48000.0);
    std::vector<float> samples(48000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<float>(0.3 * std::sin(2.0 * kTuningDetectorPi * 220.0 * static_cast<double>(i) / 48000.0));
    double f = 0.0, deviation = 0.0;
    ZeString text;
    {
        ZeLockHeldElsewhere held(t.GetLock());
        for (int32_t at = 0; at + 480 <= 48000; at += 480)
            t.Feed(samples.data() + at, 480);
        EXPECT_FALSE(held.Finish()) << "the feed never waits for the lock";
    }
    EXPECT_FALSE(t.GetNote(f, deviation, text)) << "nothing was processed while the lock was held";
    for (int32_t at = 0; at + 480 <= 48000; at += 480)
        t.Feed(samples.data() + at, 480);
    ASSERT_TRUE(t.GetNote(f, deviation, text));
    EXPECT_EQ(text, ZeString("A3"));
}
// A stored base frequency that names no note (0, below 0, NaN, infinite) gives no note text rather
// than an index outside the note names; a tiny or huge one still names a note.
TEST(ZeTuningPitchDetectorTest, ABaseFrequencyThatIsNoFrequencyNamesNoNote)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double base : {0.0, -440.0, std::nan(""), inf})
    {
        SCOPED_TRACE(base);
        double deviation = 9.0;
        ZeString text(ZeString("A4"));
        EXPECT_FALSE(ZeTuningPitchDetector::FrequencyToNote(440.0, base, deviation, text));
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(deviation, 0.0);
    }
    double deviation = 9.0;
    ZeString text;
    EXPECT_TRUE(ZeTuningPitchDetector::FrequencyToNote(440.0, 1e300, deviation, text));
    EXPECT_EQ(text.ToUTF8(), "B-984");
    EXPECT_TRUE(ZeTuningPitchDetector::FrequencyToNote(440.0, 440.0, deviation, text));
    EXPECT_EQ(text.ToUTF8(), "A4");

    // Through the detector: a tone is detected, but a damaged base frequency shows no note.
    ZeTuningSettings settings;
    ZeXMLElement element;
    element.SetAttribute(ZeHashedString("BaseFrequency"), ZeVariant(ZeString("nan")));
    StoreInto(settings, element, false);
    ZeTuningPitchDetector t;
    t.AssignSettings(&settings);
    t.SetSampleRate(48000.0);
    std::vector<float> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            static_cast<float>(0.5 * std::sin(2.0 * kTuningDetectorPi * 440.0 * static_cast<double>(i) / 48000.0));
    t.Process(tone.data(), static_cast<int32_t>(tone.size()));
    double f = 0.0;
    EXPECT_FALSE(t.GetNote(f, deviation, text));
    EXPECT_NEAR(f, 440.0, 2.0) << "the frequency is still reported";
    EXPECT_TRUE(text.IsEmpty());
}
