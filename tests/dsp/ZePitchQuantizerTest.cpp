// Tests of the pitch quantizer and the scale masks.
#include "dsp/ZePitchQuantizer.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(ZePitchQuantizerTest, ScaleMasks)
{
    struct Case
    {
        int32_t scale;
        int32_t root;
        const char* expected; // pitch classes 0 .. 11
    };
    const Case cases[] = {
        {0, 5, "111111111111"}, {1, 0, "101011010101"}, {2, 0, "101101011010"},
        {3, 0, "101010010100"}, {1, 2, "011010110101"}, {3, 11, "010100101001"},
    };
    for (const Case& c : cases)
    {
        bool mask[12];
        BuildScaleMask(mask, c.scale, c.root);
        for (int32_t k = 0; k < 12; ++k)
            EXPECT_EQ(mask[k], c.expected[k] == '1') << c.scale << "/" << c.root << " class " << k;
    }
}

TEST(ZePitchQuantizerTest, NearestNotesAndGlide)
{
    ZePitchQuantizer q;
    // Only C: 61.4 tries 62, then 60.
    for (bool& b : q.m_noteMask)
        b = false;
    q.m_noteMask[0] = true;
    EXPECT_EQ(q.NearestNote(61.4), 60);
    EXPECT_EQ(q.NearestNote(66.0), 60); // not above its rounding: 65, 67, 64, ... 60 (the last try)
    EXPECT_EQ(q.NearestNote(65.6), 60);
    EXPECT_EQ(q.NearestNote(66.2), 72); // above: 67, 65, ... 72
    // Only B: 0.2 searches below 0 and finds -1 (no note).
    q.m_noteMask[0] = false;
    q.m_noteMask[11] = true;
    EXPECT_EQ(q.NearestNote(0.2), -1);
    q.Process(0.2, 64);
    EXPECT_EQ(q.m_output, 0.2);
    EXPECT_EQ(q.m_currentNote, -1);
    // An empty mask leaves every input unchanged.
    q.m_noteMask[11] = false;
    q.Process(61.3, 64);
    EXPECT_EQ(q.m_output, 61.3);

    // Default time scale 0: the first step after a note change passes the input, every later step
    // on that note snaps onto it.
    ZePitchQuantizer c;
    c.Process(-3.0, 64);
    EXPECT_EQ(c.m_output, -3.0);
    EXPECT_EQ(c.m_currentNote, -1);
    c.Process(60.3, 64);
    EXPECT_EQ(c.m_output, 60.3);
    EXPECT_EQ(c.m_currentNote, 60);
    c.Process(60.2, 64);
    EXPECT_DOUBLE_EQ(c.m_output, 60.0);
    c.Process(61.4, 64);
    EXPECT_EQ(c.m_output, 61.4);

    // A glide: time scale 1000, speed 0.5: step 1 / (1 + 1000 / 16) per unit; after one block of
    // 64 the progress is about 0.5 and the output moves half-way (with instant smoothing).
    ZePitchQuantizer g;
    g.m_timeScale = 1000.0;
    g.m_smoothness = 1.0;
    g.UpdateCoefficients();
    EXPECT_DOUBLE_EQ(g.m_progressStep, 1.0 / 63.5);
    EXPECT_EQ(g.m_smoothingTime, 0.0);
    g.Process(60.4, 64);
    EXPECT_EQ(g.m_output, 60.4);
    EXPECT_NEAR(g.m_progress, 64.0 / 63.5 > 1.0 ? 1.0 : 64.0 / 63.5, 1e-12);
    g.Process(60.4, 32);
    EXPECT_NEAR(g.m_output, 60.0, 1e-9);

    ZePitchQuantizer h;
    h.m_timeScale = 4000.0;
    h.m_smoothness = 0.5;
    h.UpdateCoefficients();
    EXPECT_DOUBLE_EQ(h.m_smoothingTime, 250.0);
    h.Process(50.3, 100);
    h.Process(50.3, 100);
    const double gain = std::exp(-1.0 / 2.5);
    const double first = (1.0 - gain) * 0.3; // smoothed from 0 at the note change
    const double second = gain * first + (1.0 - gain) * 0.3;
    EXPECT_NEAR(h.m_output, 50.3 - h.m_progressStep * 100.0 * second, 1e-12);
}
