// Tests of the spectral reducer: window lengths, learning, reduction and its depth, quiet input,
// and the settings panel.
#include "graphs/analysis/ZeSpectralReducer.h"

#include "bindings/ZeValueBinding.h"
#include "platform/ZeWindowMessages.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestSupport.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::StyledScope;

// A packed spectrum of N floats whose every bin has the magnitude m (real part m, imaginary 0).
std::vector<float> Flat(int32_t n, float m)
{
    std::vector<float> s(static_cast<size_t>(n), 0.0f);
    s[1] = m;
    for (int32_t k = 0; k < n; k += 2)
        s[static_cast<size_t>(k)] = m;
    return s;
}

TEST(ZeSpectralReducer, WindowLengthsFollowLengthAndFrequency)
{
    ZeSpectralReducerSettings settings;
    ZeSpectralReducer r;
    r.Setup(settings, 48000.0);
    EXPECT_EQ(r.GetBlockSize(), 1024);
    EXPECT_EQ(r.m_overlap.Hop(), 64);
    struct Case
    {
        double frequency;
        int32_t frames;
    };
    const Case cases[] = {{0.0, 750}, {20.0, 750}, {2000.0, 379}, {20000.0, 376}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        EXPECT_EQ(r.WindowFrames(c.frequency), c.frames);
    }
    EXPECT_EQ(r.GetWarmUpFrames(), 750);
    // A new length reaches the windows at once.
    settings.length = 2.0;
    r.Setup(settings, 48000.0);
    EXPECT_EQ(r.WindowFrames(0.0), 1500);
    EXPECT_EQ(r.GetWarmUpFrames(), 1500);
}

TEST(ZeSpectralReducer, LouderLevelsArePulledDownByDepthAfterLearning)
{
    ZeSpectralReducerSettings settings;
    settings.length = 0.02; // 15 frames at 48 kHz with a hop of 64
    settings.smoothing = 0.0;
    struct Case
    {
        double depth;
        float quiet, loud;
        double gain;
    };
    // Magnitudes of 1 or less pass; a remembered level below 1 (a negative logarithm) gives the
    // gain 0 rather than a negative one.
    const Case cases[] = {{0.0, std::exp(2.0f), std::exp(4.0f), 1.0},
                          {1.0, std::exp(2.0f), std::exp(4.0f), 0.5},
                          {0.5, std::exp(2.0f), std::exp(4.0f), 0.75},
                          {1.0, 0.5f, 1.0f, 1.0},
                          {1.0, 0.5f, std::exp(1.0f), 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.loud);
        settings.depth = c.depth;
        ZeSpectralReducer r;
        r.Setup(settings, 48000.0);
        const int32_t n = r.GetBlockSize();
        const int32_t learn = r.GetWarmUpFrames();
        for (int32_t i = 0; i < learn; ++i)
        {
            std::vector<float> s = Flat(n, c.quiet);
            r.ProcessSpectrum(n, s.data());
            EXPECT_EQ(s[10], c.quiet);
        }
        std::vector<float> loud = Flat(n, c.loud);
        r.ProcessSpectrum(n, loud.data());
        // DC and Nyquist stay; a middle bin gets the gain ln(quiet) / ln(loud) = 0.5.
        EXPECT_EQ(loud[0], c.loud);
        EXPECT_EQ(loud[1], c.loud);
        EXPECT_NEAR(loud[200] / c.loud, c.gain, 1e-4);
        EXPECT_EQ(loud[201], 0.0f);
    }
}

TEST(ZeSpectralReducer, SeededSpectraKeepTheirBits)
{
    // Seeded spectra through learning and reduction, with smoothing: the reduced frames are pinned
    // bit for bit, and no frame allocates.
    ZeSpectralReducerSettings settings;
    settings.length = 0.02;
    settings.smoothing = 0.01;
    settings.depth = 0.7;
    ZeSpectralReducer r;
    r.Setup(settings, 48000.0);
    const int32_t n = r.GetBlockSize();
    const int32_t frames = r.GetWarmUpFrames() + 4;
    uint32_t state = 5;
    std::vector<float> reduced;
    for (int32_t f = 0; f < frames; ++f)
    {
        std::vector<float> s(static_cast<size_t>(n));
        for (float& v : s)
        {
            state = state * 1664525u + 1013904223u;
            v = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) * 0x1p-19f;
        }
        {
            // Learning and reducing alike run on the audio thread: no frame allocates, the first
            // one included (the set-up sized the work buffers).
            const ZeAllocationCount count;
            r.ProcessSpectrum(n, s.data());
            EXPECT_EQ(count.Count(), 0) << f;
        }
        if (f >= frames - 4)
            reduced.insert(reduced.end(), s.begin(), s.end());
    }
    EXPECT_EQ(ZeTestFloatDigest(reduced.data(), reduced.size()), "3242dffa46d94055");
}

TEST(ZeSpectralReducer, PanelHoldsTheFiveControls)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Reducer"));
    ZeSpectralReducerSettings settings;
    settings.CreateControls(window.get());
    for (const char* id : {"Depth", "Length", "FFTSize", "Smoothing", "LengthByFrequency"})
        EXPECT_NE(window->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_EQ(settings.fftSizeBinding->GetText(), ZeString("1024"));
}

// The panel's controls edit the settings in place: the wheel over each of them, down over the
// Depth knob at its maximum, up over the others.
TEST(ZeSpectralReducer, PanelControlsWriteTheSettingsUnderTheWheel)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Reducer"));
    ZeSpectralReducerSettings settings;
    settings.CreateControls(window.get());
    graphstest::ShowHeadless(scope, *window);
    window->ShowWindow();
    struct Case
    {
        const char* id;
        int32_t wheel;
        std::function<double()> value;
        double before;
        int32_t direction;
    };
    const Case cases[] = {
        {"Depth", -120, [&] { return settings.depth; }, 1.0, -1},
        {"Length", 120, [&] { return settings.length; }, 1.0, 1},
        {"FFTSize", 120, [&] { return double(settings.fftSize); }, 10.0, 1},
        {"Smoothing", 120, [&] { return settings.smoothing; }, 0.005, 1},
        {"LengthByFrequency", -120, [&] { return settings.lengthByFrequency; }, 0.5, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.value(), c.before);
        ZeControl* control = window->FindControl(ZeString::FromUTF8(c.id));
        ASSERT_NE(control, nullptr);
        const ZePoint at = graphstest::Centre(*control);
        scope.system.PostMouse(window.get(), WM_MOUSEMOVE, at);
        scope.system.PostMouse(window.get(), WM_MOUSEWHEEL, at, 0, c.wheel);
        scope.system.ProcessMessages();
        ZeGlobalEventQueue().Run();
        if (c.direction > 0)
            EXPECT_GT(c.value(), c.before);
        else
            EXPECT_LT(c.value(), c.before);
    }
    EXPECT_EQ(settings.fftSize, 11);
    EXPECT_EQ(settings.fftSizeBinding->GetText(), ZeString("2048"));
}
} // namespace
