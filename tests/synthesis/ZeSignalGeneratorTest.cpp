// Tests of the signal generator object and its "Normal" rendering against double references of the
// formulas, lookups by phase, the custom sample and the in-place table operations.
#include "synthesis/ZeSignalGenerator.h"

#include "core/ZeColor.h"
#include "core/ZeException.h"
#include "core/ZeRect.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "io/xml/ZeXMLElement.h"
#include "synthesis/ZeSignalShapeTables.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr int32_t SignalGeneratorN = ZeSignalGenerator::kLength;
constexpr double kSignalGeneratorTwoPi = 6.283185307179586;

double Peak(const float* t)
{
    double p = 0;
    for (int32_t i = 0; i < SignalGeneratorN; ++i)
        p = std::max(p, std::fabs(static_cast<double>(t[i])));
    return p;
}

// The morph of two built-in tables at a fraction, in double.
std::vector<double> Morph(int32_t index, double fraction)
{
    std::vector<double> w(SignalGeneratorN);
    const float* a = ZeSignalShapeTables::GetMorphTable(index);
    const float* b = ZeSignalShapeTables::GetMorphTable(index + 1);
    for (int32_t i = 0; i < SignalGeneratorN; ++i)
        w[i] = a[i] * (1 - fraction) + b[i] * fraction;
    return w;
}

// The table against a reference normalised as the render does (by max(peak, 0.1)); references of the
// steps after normalisation give their peak already.
void ExpectNormalisedEqual(const float* table, std::vector<double> reference, double tolerance, bool normalise)
{
    double peak = 0;
    for (double v : reference)
        peak = std::max(peak, std::fabs(v));
    peak = normalise ? std::max(peak, 0.1) : 1.0;
    for (int32_t i = 0; i < SignalGeneratorN; ++i)
        ASSERT_NEAR(table[i], reference[i] / peak, tolerance) << "sample " << i;
}

void Render(ZeSignalGenerator& g)
{
    g.ApplySettings();
    g.Update();
}

} // namespace

TEST(ZeSignalGeneratorTest, AFreshGeneratorHoldsASineOfPeakOne)
{
    ZeSignalGenerator g;
    EXPECT_EQ(g.Mode, ZeSignalGenerator::Normal);
    EXPECT_EQ(g.edited.value, 5.0);
    const float* t = g.GetTable();
    for (int32_t i = 0; i < SignalGeneratorN; i += 97)
        ASSERT_NEAR(t[i], std::sin(kSignalGeneratorTwoPi * i / SignalGeneratorN), 1e-6) << i;
    EXPECT_NEAR(Peak(t), 1.0, 1e-7);
    // Guards of a periodic table.
    EXPECT_EQ(t[-1], t[SignalGeneratorN - 1]);
    EXPECT_EQ(t[SignalGeneratorN], t[0]);
    EXPECT_EQ(t[SignalGeneratorN + 1], t[1]);
}

TEST(ZeSignalGeneratorTest, LookupsWrapThePhase)
{
    ZeSignalGenerator g;
    EXPECT_EQ(g.GetValue(1.0), g.GetValue(0.0));
    EXPECT_EQ(g.GetValue(-0.25), g.GetValue(0.75));
    EXPECT_NEAR(g.GetValue(0.25), 1.0, 1e-6);
    EXPECT_NEAR(g.GetValue(3.75), -1.0, 1e-6);
    // Between samples: a linear blend; the last sample blends towards sample 0.
    const float* t = g.GetTable();
    EXPECT_NEAR(g.GetValue(100.5 / SignalGeneratorN), (t[100] + t[101]) / 2, 1e-7);
    EXPECT_NEAR(g.GetValue((SignalGeneratorN - 0.5) / SignalGeneratorN), (t[SignalGeneratorN - 1] + t[0]) / 2, 1e-7);
    EXPECT_NEAR(g.GetSlope(100.0 / SignalGeneratorN), (t[101] - t[100]) * 2048.0f, 1e-4);
    // Not periodic: the end holds instead of blending towards the start.
    g.Interpolate10 = false;
    g.Update();
    EXPECT_EQ(g.GetTable()[SignalGeneratorN], g.GetTable()[SignalGeneratorN - 1]);
    EXPECT_NEAR(g.GetValue((SignalGeneratorN - 0.5) / SignalGeneratorN), g.GetTable()[SignalGeneratorN - 1], 1e-7);
}

TEST(ZeSignalGeneratorTest, NormalRenderingMatchesTheFormulas)
{
    ZeSignalShapeTables::Build();
    struct Case
    {
        const char* name;
        void (*set)(ZeSignalGenerator&);
        std::vector<double> (*reference)(const ZeSignalGenerator&);
    };
    const Case cases[] = {
        {"half sine half harmonics", [](ZeSignalGenerator& g) { g.edited.value = 5.5; },
         [](const ZeSignalGenerator&) { return Morph(5, 0.5); }},
        {"custom envelope", [](ZeSignalGenerator& g) { g.edited.EnvelopeDepth = 1.0; },
         [](const ZeSignalGenerator&)
         {
             // The default shape: 0, 1 at a quarter, -1 at three quarters, 0; linear segments.
             std::vector<double> w(SignalGeneratorN);
             for (int32_t i = 0; i < SignalGeneratorN; ++i)
             {
                 const double x = double(i) / SignalGeneratorN;
                 w[i] = x < 0.25 ? x * 4 : (x < 0.75 ? 1 - (x - 0.25) * 4 : -1 + (x - 0.75) * 4);
             }
             return w;
         }},
        {"steps at half depth", [](ZeSignalGenerator& g) { g.edited.StepDepth = 0.5; },
         [](const ZeSignalGenerator&)
         {
             // Half the morph plus the steps, which carry the depth twice: +-0.25.
             std::vector<double> w = Morph(5, 0.0);
             for (int32_t i = 0; i < SignalGeneratorN; ++i)
                 w[i] = w[i] * 0.5 + 0.5 * (0.5 * ((i * 8 / SignalGeneratorN) % 2 == 0 ? 1.0 : -1.0));
             return w;
         }},
        {"phase a quarter", [](ZeSignalGenerator& g) { g.edited.Phase = 0.25; },
         [](const ZeSignalGenerator&)
         {
             std::vector<double> w = Morph(5, 0.0), r(SignalGeneratorN);
             for (int32_t i = 0; i < SignalGeneratorN; ++i)
                 r[(i + 2048) % SignalGeneratorN] = w[i];
             return r;
         }},
        {"full skew", [](ZeSignalGenerator& g) { g.edited.FullSkew = 0.3; },
         [](const ZeSignalGenerator&)
         {
             std::vector<double> w = Morph(5, 0.0), r(SignalGeneratorN);
             const double u = std::pow(10.0, 0.3);
             for (int32_t i = 0; i < SignalGeneratorN; ++i)
             {
                 const double p = std::pow(i / 8191.0, u) * 8191.0;
                 const int32_t k = int32_t(std::floor(p));
                 r[i] = w[k % SignalGeneratorN] + (p - k) * (w[(k + 1) % SignalGeneratorN] - w[k % SignalGeneratorN]);
             }
             return r;
         }},
        {"added harmonics with a fundamental level",
         [](ZeSignalGenerator& g)
         {
             g.edited.harmonicLevels[1] = 0.5; // harmonic 3
             g.edited.harmonicPhases[1] = 0.25;
             g.fundamentalLevel = 0.5;
         },
         [](const ZeSignalGenerator&)
         {
             std::vector<double> w = Morph(5, 0.0), r(SignalGeneratorN);
             for (int32_t i = 0; i < SignalGeneratorN; ++i)
                 r[i] = 0.5 * w[i] + 0.5 * w[(3 * i + 2048) % SignalGeneratorN];
             return r;
         }},
        {"post scale clips",
         [](ZeSignalGenerator& g)
         {
             g.edited.PostEnable = true;
             g.edited.PostScale = 2.0;
         },
         [](const ZeSignalGenerator&)
         {
             std::vector<double> w = Morph(5, 0.0);
             for (double& v : w)
                 v = std::clamp(2 * v, -1.0, 1.0);
             return w;
         }},
        {"post wrap folds",
         [](ZeSignalGenerator& g)
         {
             g.edited.PostEnable = true;
             g.edited.PostWrap = true;
             g.edited.PostScale = 1.5;
             g.edited.PostAdd = 0.1;
         },
         [](const ZeSignalGenerator&)
         {
             std::vector<double> w = Morph(5, 0.0);
             for (double& v : w)
             {
                 v = v * 1.5 + 0.1 * 1.5 + 0.1;
                 v -= 2 * std::nearbyint(v / 2);
             }
             return w;
         }},
        {"invert", [](ZeSignalGenerator& g) { g.Invert = true; },
         [](const ZeSignalGenerator&)
         {
             std::vector<double> w = Morph(5, 0.0);
             for (double& v : w)
                 v = -v;
             return w;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSignalGenerator g;
        c.set(g);
        Render(g);
        ExpectNormalisedEqual(g.GetTable(), c.reference(g), 2e-5, !g.edited.PostEnable);
    }
}

// The step and custom-sample sources are crossfaded into the morphed shape by their depth d with the
// two-input mix: work = fma(1 - d, work, round(d x source)) in float, bit for bit.
TEST(ZeSignalGeneratorTest, SourcesCrossfadeThroughTheTwoInputMix)
{
    ZeSignalShapeTables::Build();
    std::vector<float> custom(SignalGeneratorN);
    for (int32_t i = 0; i < SignalGeneratorN; ++i)
        custom[i] = static_cast<float>(0.7 * std::sin(3 * kSignalGeneratorTwoPi * i / SignalGeneratorN));
    for (const double d : {0.3, 0.61})
        for (const bool steps : {true, false})
        {
            SCOPED_TRACE(testing::Message() << d << (steps ? " steps" : " custom sample"));
            ZeSignalGenerator g;
            g.Normalize = false;
            g.LoadCustomSample(custom.data(), SignalGeneratorN, true);
            ZeSignalShapeSettings settings = g.edited;
            settings.value = 5.3;
            settings.Depth = 0;
            settings.StepDepth = 0;
            std::vector<float> morph(SignalGeneratorN), source(SignalGeneratorN), out(SignalGeneratorN);
            g.RenderShapes(morph.data(), settings, false);
            if (steps)
            {
                settings.StepDepth = d;
                g.RenderSteps(settings, source.data(), d);
            }
            else
            {
                settings.Depth = d;
                source = custom;
            }
            g.RenderShapes(out.data(), settings, false);
            const auto keep = static_cast<float>(1.0 - d), take = static_cast<float>(d);
            int32_t differing = 0;
            for (int32_t i = 0; i < SignalGeneratorN; ++i)
                differing += out[i] == std::fma(keep, morph[i], take * source[i]) ? 0 : 1;
            EXPECT_EQ(differing, 0);
        }
}

TEST(ZeSignalGeneratorTest, PhaseHalveAndNormalisationEdges)
{
    ZeSignalGenerator g;
    g.edited.Phase = 0.25;
    Render(g);
    EXPECT_NEAR(g.GetTable()[4096], 1.0, 1e-6); // the peak moved from 2048 to 4096
    // Halve 0.5: t = -2047, the first half stretched over 6143 samples, its peak now at 3071.
    ZeSignalGenerator h;
    h.edited.Halve = 0.5;
    Render(h);
    EXPECT_NEAR(h.GetTable()[3071], 1.0, 1e-3);
    EXPECT_NEAR(h.GetTable()[6143], 0.0, 1e-3);
    EXPECT_NEAR(h.GetTable()[6143 + 1024], -1.0, 1e-3);
    // A quiet custom sample (peak 0.05) is raised by at most ten times.
    std::vector<float> quiet(SignalGeneratorN);
    for (int32_t i = 0; i < SignalGeneratorN; ++i)
        quiet[i] = static_cast<float>(0.05 * std::sin(kSignalGeneratorTwoPi * i / SignalGeneratorN));
    ZeSignalGenerator q;
    q.LoadCustomSample(quiet.data(), SignalGeneratorN, true);
    EXPECT_EQ(q.edited.Depth, 1.0);
    Render(q);
    EXPECT_NEAR(Peak(q.GetTable()), 0.5, 1e-5);
}

TEST(ZeSignalGeneratorTest, SmoothingIsPeriodicAndSkewKeepsTheEnds)
{
    ZeSignalGenerator g;
    g.edited.value = ZeSignalShapeTables::kRectanglePosition;
    g.edited.Smoothness = 0.2; // 51 taps each side: the FFT path
    Render(g);
    // A periodic smoothing keeps the square's odd symmetry across the seam.
    const float* t = g.GetTable();
    for (int32_t i = 1; i < 200; ++i)
        ASSERT_NEAR(t[i], -t[SignalGeneratorN - 1 - i], 1e-4) << i;
    EXPECT_LT(std::fabs(t[0]), 0.05);
    ZeSignalGenerator s;
    s.edited.value = ZeSignalShapeTables::kSawPosition;
    s.edited.Skew = 0.5;
    Render(s);
    EXPECT_NEAR(s.GetTable()[0], 1.0, 1e-6);
}

TEST(ZeSignalGeneratorTest, CustomSampleAndTableOperations)
{
    ZeSignalGenerator g;
    ZeSampleBuffer empty;
    try
    {
        g.SetCustomSample(empty);
        FAIL() << "an empty sample must be refused";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "The specified sample is empty.");
    }
    EXPECT_FALSE(g.HasCustomSample());
    // A loud sample of another length is resampled and scaled to a peak of 1.
    std::vector<float> loud(1000);
    for (int32_t i = 0; i < 1000; ++i)
        loud[i] = static_cast<float>(3.0 * std::sin(kSignalGeneratorTwoPi * i / 1000.0));
    g.LoadCustomSample(loud.data(), 1000, true);
    EXPECT_TRUE(g.HasCustomSample());
    EXPECT_TRUE(g.IsChanged());
    EXPECT_NEAR(Peak(g.GetCustomSample()), 1.0, 1e-3);
    g.ClearCustomSample();
    EXPECT_FALSE(g.HasCustomSample());

    ZeSignalGenerator s;
    s.edited.value = ZeSignalShapeTables::kRectanglePosition;
    Render(s);
    s.Integrate(true);
    EXPECT_TRUE(s.IsIntegrated());
    // The integral of a square is a triangle spanning -1 ... 1.
    EXPECT_NEAR(*std::max_element(s.GetTable(), s.GetTable() + SignalGeneratorN), 1.0f, 1e-6);
    EXPECT_NEAR(*std::min_element(s.GetTable(), s.GetTable() + SignalGeneratorN), -1.0f, 1e-6);
    EXPECT_NEAR(s.GetTable()[4096], 1.0, 2e-3);
    // Integrating again starts from the rendered shape, not from the triangle.
    std::vector<float> once(s.GetTable(), s.GetTable() + SignalGeneratorN);
    s.Integrate(true);
    for (int32_t i = 0; i < SignalGeneratorN; i += 101)
        ASSERT_EQ(s.GetTable()[i], once[i]);
    s.Update();
    EXPECT_FALSE(s.IsIntegrated());
}

TEST(ZeSignalGeneratorTest, UpdatePostsTheUpdatedEventAndPreviewLeavesTheTable)
{
    ZeSignalGenerator g;
    ZeEventReceiver receiver;
    int32_t updates = 0;
    g.OnUpdated.AddHandler(&receiver,
                           [&](ZeSignalGeneratorEventArgs& args)
                           {
                               EXPECT_EQ(args.generator, &g);
                               ++updates;
                           });
    g.Update();
    EXPECT_EQ(g.OnUpdated.GetPendingCount(), 1);
    g.OnUpdated.ExecutePendingEvent();
    EXPECT_EQ(updates, 1);
    g.edited.value = ZeSignalShapeTables::kSawPosition;
    std::vector<float> preview(SignalGeneratorN);
    g.RenderPreview(preview.data());
    EXPECT_NEAR(preview[0], 1.0, 1e-6);
    EXPECT_NEAR(g.GetTable()[2048], 1.0, 1e-6); // still the sine
}

TEST(ZeSignalGeneratorTest, PaintWaveformDrawsOnePeriod)
{
    ZeSignalGenerator g;
    g.edited.value = ZeSignalShapeTables::kSawPosition;
    g.ApplySettings();
    g.SetChanged(); // painting updates a changed generator first
    ZeBitmap picture(1001, 101);
    ZeDrawerToZeBitmap drawer(&picture);
    drawer.FillRectangle(ZeRect::FromSize(1001, 101), ZeColor::FromRGBA(255, 255, 255, 255), BlendMode::Copy);
    g.PaintWaveform(drawer, 0, 0, 1000, 100, ZeColor::FromRGBA(0, 0, 0, 255), false);
    EXPECT_FALSE(g.IsChanged());
    const auto dark = [&](int32_t x, int32_t y)
    { return (picture.GetPixels()[static_cast<int64_t>(y) * picture.GetWidth() + x] & 0xFF) < 128; };
    // The saw starts at the top, crosses the middle halfway and ends low before the closing line.
    EXPECT_TRUE(dark(1, 0) || dark(1, 1));
    EXPECT_TRUE(dark(500, 50));
    EXPECT_TRUE(dark(999, 100) || dark(999, 99));
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    const std::string path = std::string(folder != nullptr && *folder != 0 ? folder : "test-output");
    std::filesystem::create_directories(path);
    picture.SavePNGFile(ZeString::FromUTF8(path + "/signal-waveform.png"));
    // Nothing is drawn into a rectangle one pixel wide.
    g.PaintWaveform(drawer, 5, 0, 5, 100, ZeColor::FromRGBA(255, 0, 0, 255), false);
}

// The change event is posted only with listeners and while notifications are not suspended; the
// changed flag is set either way.
TEST(ZeSignalGeneratorTest, ChangeNotificationsCanBeSuspended)
{
    ZeSignalGenerator g;
    ZeEventReceiver listener;
    int32_t calls = 0;
    g.OnChange.AddHandler(&listener, [&](ZeSignalGeneratorEventArgs& a) { calls += a.generator == &g ? 1 : 0; });
    g.notificationSuspendCount = 1;
    g.SetChanged();
    g.SetHarmonicsChanged();
    EXPECT_EQ(g.OnChange.GetPendingCount(), 0);
    EXPECT_TRUE(g.IsChanged());
    g.notificationSuspendCount = 0;
    g.SetHarmonicsChanged();
    EXPECT_EQ(g.OnChange.GetPendingCount(), 1);
    g.OnChange.ExecutePendingEvent();
    EXPECT_EQ(calls, 1);
    g.OnChange.RemoveHandlersOf(&listener);
}

// A kept reset state is what Reset returns to: settings, mode, steps and the rendered table; without
// one Reset gives the defaults, and loading always starts from the defaults.
TEST(ZeSignalGeneratorTest, ResetReturnsToTheKeptResetState)
{
    ZeSignalGenerator g;
    EXPECT_FALSE(g.HasResetState());
    g.edited.value = 11.0;
    g.edited.StepDepth = 0.5;
    g.stepCount = 12;
    g.stepTypes[3] = 4;
    g.Invert = true;
    g.ApplySettings();
    g.Update();
    const std::vector<float> kept(g.GetTable(), g.GetTable() + ZeSignalGenerator::kLength);
    const uint32_t seed = g.seed;
    g.StoreResetState();
    ASSERT_TRUE(g.HasResetState());

    g.edited.value = 2.0;
    g.stepCount = 3;
    g.Invert = false;
    g.Mode = ZeSignalGenerator::Harmonics;
    g.ApplySettings();
    g.Update();
    g.Reset(true);
    EXPECT_EQ(g.Mode, ZeSignalGenerator::Normal);
    EXPECT_DOUBLE_EQ(g.edited.value, 11.0);
    EXPECT_DOUBLE_EQ(g.active.StepDepth, 0.5);
    EXPECT_EQ(g.stepCount, 12);
    EXPECT_EQ(g.stepTypes[3], 4);
    EXPECT_TRUE(g.Invert);
    EXPECT_EQ(g.seed, seed) << "the kept seed, not a fresh one";
    EXPECT_EQ(std::vector<float>(g.GetTable(), g.GetTable() + ZeSignalGenerator::kLength), kept);

    // Loading an empty element gives the defaults, not the kept state.
    ZeXMLElement empty;
    empty.SetName(ZeString("Shape"));
    ZeStoreContext loading{0, &empty};
    g.Store(loading);
    EXPECT_DOUBLE_EQ(g.edited.value, 5.0);
    EXPECT_EQ(g.stepCount, 8);
    EXPECT_FALSE(g.Invert);
    ZeSignalGenerator fresh;
    fresh.Reset(true);
    EXPECT_DOUBLE_EQ(fresh.edited.value, 5.0) << "no kept state: the defaults";
}
