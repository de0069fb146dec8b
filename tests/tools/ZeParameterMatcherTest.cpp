// Tests of the parameter matcher: it finds a known gain of the gain plug-in within 0.1 dB in a
// fixed number of steps, a seeded search repeats exactly, the comparison modes score equal and
// silent signals as they should, a missing file starts nothing, and a threaded run writes its
// files and log and joins every worker when stopped; the machine-learning window starts, shows
// progress (the first of equal bests in colour 3), applies a result and stops its search on close.
#include "tools/matcher/ZeParameterMatcher.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListBox.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/threads/ZeLock.h"
#include "core/threads/ZeThread.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioTimeInfo.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeLockOrderWatch.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"
#include "tests/tools/ZeToolsTestKit.h"
#include "tools/maintenance/ZePluginMaintenance.h"
#include "tools/matcher/ZeMachineLearningWindow.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace matchertest
{
constexpr int32_t kRate = 48000;

/// The event lock locks, as in a running program: the search threads post their progress to the
/// global queue from several threads at once.
struct LiveFramework
{
    LiveFramework() { ZeSetFrameworkLive(true); }
    ~LiveFramework() { ZeSetFrameworkLive(false); }
};

/// The gain plug-in with one multiparameter "Level" linked to its gain, at 48 kHz stereo.
struct GainRig
{
    GainRig()
    {
        plugin = std::make_unique<ZeGainTestPlugin>(0, 1);
        plugin->SetName(ZeString("GainMPTest"));
        plugin->SetSampleRate(kRate);
        plugin->SetHostChannelCount(2);
        plugin->InitializePlugin();
        plugin->Setup();
        Level().Name = ZeString("Level");
        Level().AddLink(plugin->FindParameterObject(&plugin->gain));
    }
    ZeMultiParameter& Level() { return *ZePluginModulation(*plugin).GetMultiParameter(0); }
    /// The gain in dB with the multiparameter at value.
    double GainAt(double value)
    {
        Level().Value.SetValue(value);
        Level().ApplyValue(false, true);
        return plugin->gain.GetValue();
    }

    std::unique_ptr<ZeGainTestPlugin> plugin;
};

ZeString PathIn(const ZeTestTempFolder& folder, const char* name)
{
    return ZeString::FromUTF8(folder.Path() + "/" + name);
}

/// Half a second of seeded stereo noise at -12 dBFS.
ZeSampleBuffer Noise()
{
    ZeSampleBuffer buffer;
    buffer.SetFormat(2, kRate, kRate / 2, true);
    uint64_t state = 12345;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < buffer.GetLength(); ++i)
        {
            state = ZeRandom::Step(state);
            buffer.GetChannel(c)[i] = static_cast<float>(((state >> 16) / 4294967296.0 - 0.5) * 0.5);
        }
    return buffer;
}

/// dry.wav (noise) and ideal.wav (the noise times the linear gain).
void WriteFiles(const ZeTestTempFolder& folder, double gainDecibels)
{
    ZeSampleBuffer dry = Noise();
    dry.SetFloat(true);
    dry.SetBits(32);
    dry.SaveWAVE(PathIn(folder, "dry.wav"), ZeString());
    dry.Gain(static_cast<float>(std::pow(10.0, gainDecibels / 20.0)), 0, dry.GetLength());
    dry.SaveWAVE(PathIn(folder, "ideal.wav"), ZeString());
}

void Configure(ZeParameterMatcher& matcher, const ZeTestTempFolder& folder, uint64_t seed)
{
    matcher.settings.pathDry = PathIn(folder, "dry.wav");
    matcher.settings.pathIdeal = PathIn(folder, "ideal.wav");
    matcher.settings.threads = 1;
    matcher.settings.attemptsToConvergence = 40;
    matcher.settings.ignoreBeginning = 0.0;
    matcher.settings.levelCompensation = ZeMatcherSettings::kNoCompensation;
    matcher.settings.seed = seed;
}

/// The pass-through plug-in at 48 kHz stereo: its output is the dry signal.
std::unique_ptr<ZeCopyTestPlugin> MakeCopy()
{
    auto plugin = std::make_unique<ZeCopyTestPlugin>();
    plugin->SetSampleRate(kRate);
    plugin->SetHostChannelCount(2);
    plugin->InitializePlugin();
    plugin->Setup();
    return plugin;
}

struct FolderScope
{
    explicit FolderScope(const ZeTestTempFolder& folder) { ZeParameterMatcher::SetOutputFolder(PathIn(folder, "ml")); }
    ~FolderScope() { ZeParameterMatcher::SetOutputFolder(ZeString()); }
};
} // namespace matchertest

using namespace matchertest;

TEST(ZeParameterMatcherTest, FindsAKnownGainWithinATenthOfADecibelInAFixedNumberOfSteps)
{
    ZeTestTempFolder folder;
    FolderScope output(folder);
    GainRig rig;
    const double target = rig.GainAt(0.37);
    rig.GainAt(0.8);
    WriteFiles(folder, target);
    ZeParameterMatcher matcher(*rig.plugin);
    Configure(matcher, folder, 0x1234567);
    matcher.Prepare();
    for (int32_t i = 0; i < 400; ++i)
        matcher.Step();
    ASSERT_EQ(matcher.GetResultCount(), 1);
    EXPECT_EQ(matcher.GetResult(0).iterations, 400);
    matcher.RestoreBest(0);
    EXPECT_NEAR(rig.plugin->gain.GetValue(), target, 0.1);
    EXPECT_TRUE(ZeFile::FileExists(PathIn(folder, "ml/ML_01_out.wav"), false));
    EXPECT_TRUE(ZeFile::FileExists(PathIn(folder, "ml/ML_01_diff.wav"), false));
    EXPECT_NE(matcher.GetLog()->text.Find(ZeString("NEW RESULT FROM INSTANCE 1 OF LEVEL ")), -1);
    EXPECT_NE(matcher.GetLog()->text.Find(ZeString("    Level = ")), -1);

    // The same seed gives the same search, step for step.
    const std::vector<double> best = matcher.GetResult(0).values;
    const double score = matcher.GetResult(0).bestDifference;
    rig.GainAt(0.8);
    ZeParameterMatcher again(*rig.plugin);
    Configure(again, folder, 0x1234567);
    again.Prepare();
    for (int32_t i = 0; i < 400; ++i)
        again.Step();
    EXPECT_EQ(again.GetResult(0).values, best);
    EXPECT_EQ(again.GetResult(0).bestDifference, score);
}

// An iteration holds the plug-in as a set-up does, the plug-in lock (the one the blocks try) first:
// the user's plug-in goes on being processed by its host meanwhile, whose blocks then skip at their
// try instead of waiting for the process lock, and whose held plug-in lock must not leave the
// iteration scoring a block that was never processed.
TEST(ZeParameterMatcherTest, AnIterationHoldsThePluginLockThenTheProcessLock)
{
    ZeTestTempFolder folder;
    FolderScope output(folder);
    GainRig rig;
    WriteFiles(folder, rig.GainAt(0.37));
    rig.GainAt(0.8);
    ZeParameterMatcher matcher(*rig.plugin);
    Configure(matcher, folder, 0x1234567);
    matcher.Prepare();
    const ZeLockOrderSeen seen = ZeWatchLockOrder(*rig.plugin, [&] { matcher.Step(); });
    EXPECT_TRUE(seen.waitedForPluginLock) << "the iteration ran without the plug-in lock";
    EXPECT_FALSE(seen.heldProcessLockMeanwhile) << "the iteration took the process lock first";
    ASSERT_EQ(matcher.GetResultCount(), 1);
    EXPECT_EQ(matcher.GetResult(0).iterations, 1);
}

TEST(ZeParameterMatcherTest, ScoresByModeNormAndGuards)
{
    ZeTestTempFolder folder;
    FolderScope output(folder);
    ZeSampleBuffer noise = Noise();
    noise.SaveWAVE(PathIn(folder, "dry.wav"), ZeString());
    noise.SaveWAVE(PathIn(folder, "ideal.wav"), ZeString());
    ZeSampleBuffer silence;
    silence.SetFormat(2, kRate, kRate / 2, true);
    silence.SaveWAVE(PathIn(folder, "silence.wav"), ZeString());

    struct Case
    {
        const char* name;
        const char* dry;
        int32_t mode;
        double power;
        double ignore;
        double expected;
    };
    const double m = kRate / 2;
    const Case cases[] = {
        {"equal signals, difference", "dry.wav", ZeMatcherSettings::kPeakLevelDifference, 1.0, 0.0, 0.0},
        {"equal signals, log difference", "dry.wav", ZeMatcherSettings::kPeakLevelLogDifference, 1.0, 0.0, 0.0},
        {"equal signals, correlation", "dry.wav", ZeMatcherSettings::kCorrelation, 1.0, 0.0, std::sqrt(1.0 / m)},
        {"silent output, correlation", "silence.wav", ZeMatcherSettings::kCorrelation, 1.0, 0.0, std::sqrt(1e10 / m)},
        {"equal signals, spectrum difference", "dry.wav", ZeMatcherSettings::kSpectrumDifference, 1.0, 0.0, 0.0},
        {"ignoring more than the signal compares the last sample", "dry.wav", ZeMatcherSettings::kPeakLevelDifference,
         1.0, 5.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZeCopyTestPlugin> plugin = MakeCopy();
        ZeParameterMatcher matcher(*plugin);
        Configure(matcher, folder, 1);
        matcher.settings.pathDry = PathIn(folder, c.dry);
        matcher.settings.comparisonMode = c.mode;
        matcher.settings.power = c.power;
        matcher.settings.ignoreBeginning = c.ignore;
        matcher.Prepare();
        ZeString description;
        EXPECT_NEAR(matcher.Evaluate(description), c.expected, 1e-6 + c.expected * 1e-4);
        EXPECT_EQ(description.Find(ZeString("best ")), 0);
        EXPECT_NE(description.Find(ZeString("\nmax diff ")), -1);
    }

    // The silent output's difference is the ideal's root-mean-square level: norm 2, no compensation.
    std::unique_ptr<ZeCopyTestPlugin> plugin = MakeCopy();
    ZeParameterMatcher matcher(*plugin);
    Configure(matcher, folder, 1);
    matcher.settings.pathDry = PathIn(folder, "silence.wav");
    matcher.Prepare();
    double worst = 0.0;
    for (int32_t c = 0; c < 2; ++c)
    {
        double sum = 0.0;
        for (int32_t i = 0; i < noise.GetLength(); ++i)
            sum += double(noise.GetChannel(c)[i]) * noise.GetChannel(c)[i];
        worst = std::max(worst, std::sqrt(sum / noise.GetLength()));
    }
    ZeString description;
    EXPECT_NEAR(matcher.Evaluate(description), worst, 1e-6);

    // The whole signal reaches the plug-in as one block: it cuts it exactly as it cuts one host block of that length,
    // whatever the longest block its set-up prepared.
    for (const int32_t longest : {kRate, 10000})
    {
        SCOPED_TRACE(longest);
        std::unique_ptr<ZeCopyTestPlugin> whole = MakeCopy();
        whole->SetMaximumBlockSize(longest);
        whole->Setup();
        ZeParameterMatcher one(*whole);
        Configure(one, folder, 1);
        one.Prepare();
        whole->subBlocks.clear();
        one.Evaluate(description);

        std::unique_ptr<ZeCopyTestPlugin> host = MakeCopy();
        host->SetMaximumBlockSize(longest);
        host->Setup();
        const int32_t length = noise.GetLength();
        std::vector<float> in(static_cast<size_t>(length), 0.25f), out(static_cast<size_t>(length));
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {out.data(), out.data()};
        host->subBlocks.clear();
        host->ProcessBlock(inputs, outputs, length, ZeAudioTimeInfo());
        EXPECT_EQ(whole->subBlocks, host->subBlocks);
    }
}

// The score's sums over samples are those of the vector kernels, which form each term in single
// precision and accumulate in double: the norm's difference sum (2, 1, 3 and 4 as plain products,
// any other norm as powers), the largest difference, and the level compensation's peaks, sums and gain.
TEST(ZeParameterMatcherTest, ScoresThroughTheVectorKernelsOfTheNorm)
{
    ZeTestTempFolder folder;
    FolderScope output(folder);
    ZeSampleBuffer dry = Noise();
    dry.SetFloat(true);
    dry.SetBits(32);
    dry.SaveWAVE(PathIn(folder, "dry.wav"), ZeString());
    ZeSampleBuffer ideal = Noise();
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < ideal.GetLength(); i += 3)
            ideal.GetChannel(c)[i] *= -0.7f;
    ideal.SetFloat(true);
    ideal.SetBits(32);
    ideal.SaveWAVE(PathIn(folder, "ideal.wav"), ZeString());

    struct Case
    {
        double norm;
        int32_t compensation;
    };
    const Case cases[] = {{2.0, ZeMatcherSettings::kNoCompensation},   {1.0, ZeMatcherSettings::kNoCompensation},
                          {3.0, ZeMatcherSettings::kNoCompensation},   {4.0, ZeMatcherSettings::kNoCompensation},
                          {2.5, ZeMatcherSettings::kNoCompensation},   {2.0, ZeMatcherSettings::kAverageLevel},
                          {2.0, ZeMatcherSettings::kPoweredPeakLevel}, {2.0, ZeMatcherSettings::kPeakLevel}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "norm " << c.norm << ", compensation " << c.compensation);
        std::unique_ptr<ZeCopyTestPlugin> plugin = MakeCopy();
        ZeParameterMatcher matcher(*plugin);
        Configure(matcher, folder, 1);
        matcher.settings.norm = c.norm;
        matcher.settings.levelCompensation = c.compensation;
        matcher.settings.averageVsMaximum = 0.25;
        matcher.Prepare();
        const int32_t m = matcher.GetDry().GetLength();
        ASSERT_GT(m, 0);
        const float* d0 = matcher.GetIdeal().GetChannel(0);
        const float* x0 = matcher.GetDry().GetChannel(0);
        double gain = 1.0;
        if (c.compensation == ZeMatcherSettings::kPeakLevel)
            gain = maxAbsFloat(d0, m) / std::max(0.00001, double(maxAbsFloat(x0, m)));
        else if (c.compensation == ZeMatcherSettings::kAverageLevel)
            gain = sumAbsFloat(d0, m) / sumAbsFloat(x0, m);
        else if (c.compensation == ZeMatcherSettings::kPoweredPeakLevel)
        {
            const double g1 = sumAbsProductsWideFloat(d0, x0, m) / sumAbsProductsWideFloat(x0, x0, m);
            const double g2 = sumAbsFloat(d0, m) / sumAbsFloat(x0, m);
            gain = std::fabs(std::log(g2)) < std::fabs(std::log(g1)) ? g2 : g1;
        }
        ZeString description;
        const double score = matcher.Evaluate(description);

        std::vector<float> scaled(static_cast<size_t>(m));
        double plain = 0.0;
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            applyGainRampFloat(scaled.data(), matcher.GetDry().GetChannel(ch), m, gain, 0.0);
            const float* o = matcher.GetOutput().GetChannel(ch);
            ASSERT_TRUE(std::equal(o, o + m, scaled.data())) << "the output is the dry signal times the kernel's gain";
            const float* d = matcher.GetIdeal().GetChannel(ch);
            double sum = 0.0;
            if (c.norm == 2.0)
                sum = sumSquaredDifferencesFloat(o, d, m);
            else if (c.norm == 1.0)
                sum = sumAbsDifferencesWideFloat(o, d, m);
            else if (c.norm == 3.0)
                sum = sumCubedAbsDifferencesFloat(o, d, m);
            else if (c.norm == 4.0)
                sum = sumFourthPowerDifferencesFloat(o, d, m);
            else
                sum = sumPowerAbsDifferencesFloat(o, d, m, static_cast<float>(c.norm));
            plain = std::max(plain, sum);
        }
        const double largest = maxAbsDifferenceFloat(matcher.GetOutput().GetChannel(0), d0, m);
        EXPECT_EQ(score, 0.75 * std::pow(plain / m, 1.0 / c.norm) + 0.25 * largest);
    }
}

// The signals the search compares: a unit impulse without a dry file, both cut to the shorter one,
// their start removed, their length limited (or padded), and the ideal one turned into its running
// maximum when the window is at least two samples long.
TEST(ZeParameterMatcherTest, PreparesTheSignalsFromTheFilesAndTheSettings)
{
    ZeTestTempFolder folder;
    ZeSampleBuffer noise = Noise();
    noise.SaveWAVE(PathIn(folder, "ideal.wav"), ZeString());
    ZeSampleBuffer quarter = Noise();
    quarter.SetLength(kRate / 4, true, false);
    quarter.SaveWAVE(PathIn(folder, "quarter.wav"), ZeString());
    const int32_t half = kRate / 2;

    struct Case
    {
        const char* name;
        const char* dry;
        double removeBeginning;
        double maxLength;
        double maximize;
        int32_t length;
        int32_t shift;  // ideal sample i is the file's sample i + shift
        int32_t window; // running-maximum window of the ideal signal (1: the signal itself)
    };
    const Case cases[] = {
        {"no dry file: a unit impulse", "", 0.0, 60.0, 0.0, half, 0, 1},
        {"both cut to the shorter file", "quarter.wav", 0.0, 60.0, 0.0, kRate / 4, 0, 1},
        {"the start removed", "", 0.1, 60.0, 0.0, half - kRate / 10, kRate / 10, 1},
        {"the length limited", "", 0.0, 0.2, 0.0, kRate / 5, 0, 1},
        {"one sample of maximum is no filter", "", 0.0, 60.0, 1.0 / kRate, half, 0, 1},
        {"a maximum over 48 samples", "", 0.0, 60.0, 0.001, half, 0, 48},
    };
    FolderScope output(folder);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZeCopyTestPlugin> plugin = MakeCopy();
        ZeParameterMatcher matcher(*plugin);
        Configure(matcher, folder, 1);
        matcher.settings.pathDry = *c.dry ? PathIn(folder, c.dry) : ZeString();
        matcher.settings.removeBeginning = c.removeBeginning;
        matcher.settings.maxLength = c.maxLength;
        matcher.settings.maximize = c.maximize;
        matcher.Prepare();
        // The report folder exists before any search step (the workers of a threaded run all write
        // into it at once), and nothing is reported yet.
        EXPECT_TRUE(ZeFile::DirectoryExists(PathIn(folder, "ml"), false));
        EXPECT_FALSE(ZeFile::FileExists(PathIn(folder, "ml/ML_01_out.wav"), false));
        const ZeSampleBuffer& dry = matcher.GetDry();
        const ZeSampleBuffer& ideal = matcher.GetIdeal();
        ASSERT_EQ(dry.GetLength(), c.length);
        ASSERT_EQ(ideal.GetLength(), c.length);
        ASSERT_EQ(ideal.GetChannelCount(), 2);
        ASSERT_EQ(matcher.GetOutput().GetLength(), c.length);
        // The impulse starts the dry signal (a removed start takes it away with the rest).
        if (!*c.dry && c.shift == 0)
            for (int32_t ch = 0; ch < 2; ++ch)
            {
                EXPECT_EQ(dry.GetChannel(ch)[0], 1.0f);
                for (int32_t i = 1; i < c.length; ++i)
                    ASSERT_EQ(dry.GetChannel(ch)[i], 0.0f) << i;
            }
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < c.length; ++i)
            {
                float expected = c.window > 1 ? 0.0f : noise.GetChannel(ch)[i + c.shift];
                if (c.window > 1)
                    for (int32_t k = std::max(0, i - c.window + 1); k <= i; ++k)
                        expected = std::max(expected, std::fabs(noise.GetChannel(ch)[k + c.shift]));
                ASSERT_FLOAT_EQ(ideal.GetChannel(ch)[i], expected) << "channel " << ch << " sample " << i;
            }
    }
}

// The two choices are stored by name and read back through the shared name tables: any case, and
// a missing or unknown name gives the default (powered peak level, peak-level difference).
// The spectrum analysis of the spectrum comparison: nothing without a sample rate; otherwise the
// FFT of the chosen size, a workspace of two frames, and the first compared bin at the minimum
// frequency (within the half spectrum). Equal signals differ by nothing; a silent output differs.
TEST(ZeParameterMatcherTest, TheSpectrumAnalysisIsSetUpFromTheSettingsAndTheRate)
{
    ZeMatcherSettings settings;
    {
        ZeMatcherSpectrumAnalysis none(settings, 0.5);
        none.Setup();
        EXPECT_FALSE(none.IsReady());
        EXPECT_EQ(none.GetFFTSize(), 0);
    }
    struct Case
    {
        const char* name;
        int32_t fftSize;
        double minFrequency;
        int32_t size;
        int32_t limitBin;
    };
    const Case cases[] = {
        {"4096 points from 20 Hz", 12, 20.0, 4096, 2}, // 4096 x 20 / 48000 = 1.71
        {"256 points from 1 kHz", 8, 1000.0, 256, 5},  // 5.33
        {"a limit above the half spectrum", 10, 30000.0, 1024, 511},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings.fftSize = c.fftSize;
        settings.fftMinFrequency = c.minFrequency;
        ZeMatcherSpectrumAnalysis analysis(settings, kRate);
        analysis.Setup();
        ASSERT_TRUE(analysis.IsReady());
        EXPECT_TRUE(analysis.IsSetUpFor(kRate));
        EXPECT_FALSE(analysis.IsSetUpFor(44100.0));
        EXPECT_EQ(analysis.GetFFTSize(), c.size);
        EXPECT_EQ(analysis.GetWorkspaceLength(), c.size * ZeMatcherSpectrumAnalysis::kOverlap);
        EXPECT_EQ(analysis.GetLimitBin(), c.limitBin);
        EXPECT_EQ(analysis.GetFrameCount(), 0);
    }

    settings.fftSize = 10;
    settings.fftMinFrequency = 20.0;
    ZeMatcherSpectrumAnalysis analysis(settings, kRate);
    analysis.Setup();
    ZeSampleBuffer noise = Noise();
    ZeSampleBuffer silence;
    silence.SetFormat(noise.GetChannelCount(), kRate, noise.GetLength(), true);
    const int32_t m = 4096;
    const ZeMatcherSpectrumAnalysis::Result same = analysis.Compare(noise, noise, 0, m, 1e-4);
    EXPECT_EQ(same.total, 0.0);
    // Frames of 1024 every 512 samples over 4096: 7 per channel.
    EXPECT_EQ(same.count, 2.0 * 7 * (512 - analysis.GetLimitBin()));
    EXPECT_EQ(analysis.GetFrameCount(), 2 * 7);
    const ZeMatcherSpectrumAnalysis::Result apart = analysis.Compare(silence, noise, 0, m, 1e-4);
    EXPECT_GT(apart.total, 0.0);
    EXPECT_GT(apart.peak, 0.5) << "a silent frame against the noise's own peak";
    settings.fftSize = 11;
    EXPECT_FALSE(analysis.IsSetUpFor(kRate)) << "a changed FFT size asks for a new set-up";
}

TEST(ZeParameterMatcherTest, SettingsChoicesRoundTripByName)
{
    ZeMatcherSettings saved;
    saved.levelCompensation = ZeMatcherSettings::kAverageLevel;
    saved.comparisonMode = ZeMatcherSettings::kCorrelation;
    ZeXMLElement element(ZeString("ML"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    saved.Store(save);
    EXPECT_EQ(element.GetAttributeString(ZeHashedString(ZeString("ComparisonMode")), ZeString()),
              ZeString("Correlation"));
    ZeMatcherSettings loaded;
    ZeStoreContext load{0, &element};
    loaded.Store(load);
    EXPECT_EQ(loaded.levelCompensation, ZeMatcherSettings::kAverageLevel);
    EXPECT_EQ(loaded.comparisonMode, ZeMatcherSettings::kCorrelation);

    element.SetAttribute(ZeHashedString(ZeString("LevelCompensation")), ZeVariant(ZeString("PEAK level")));
    element.SetAttribute(ZeHashedString(ZeString("ComparisonMode")), ZeVariant(ZeString("Best")));
    loaded.Store(load);
    EXPECT_EQ(loaded.levelCompensation, ZeMatcherSettings::kPeakLevel);
    EXPECT_EQ(loaded.comparisonMode, ZeMatcherSettings::kPeakLevelDifference);
    ZeXMLElement empty(ZeString("ML"));
    ZeStoreContext loadEmpty{0, &empty};
    loaded.Store(loadEmpty);
    EXPECT_EQ(loaded.levelCompensation, ZeMatcherSettings::kPoweredPeakLevel);
}

// Run on three cores (as under "taskset -c 0-2") of a larger machine, the search runs two
// instances by default and at most two from a stored setting, whatever the machine has.
TEST(ZeParameterMatcherTest, TheThreadsFollowTheCoresTheProcessMayRunOn)
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    if (CPU_COUNT(&mine) < 4)
        GTEST_SKIP() << "needs four cores to narrow the process to three";
    std::thread(
        [&]
        {
            cpu_set_t three;
            CPU_ZERO(&three);
            for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 3; ++cpu)
                if (CPU_ISSET(cpu, &mine))
                {
                    CPU_SET(cpu, &three);
                    ++taken;
                }
            ASSERT_EQ(sched_setaffinity(0, sizeof three, &three), 0);
            ZeMatcherSettings settings;
            EXPECT_EQ(settings.threads, 2);
            ZeXMLElement element(ZeString("ML"));
            element.SetAttribute(ZeHashedString(ZeString("Threads")), ZeVariant(ZeString("14")));
            ZeStoreContext load{0, &element};
            settings.Store(load);
            EXPECT_EQ(settings.threads, 3) << "a stored count is held to the cores the process may run on";
            ZeXMLElement none(ZeString("ML"));
            ZeStoreContext loadNone{0, &none};
            settings.Store(loadNone);
            EXPECT_EQ(settings.threads, 2);
        })
        .join();
}

TEST(ZeParameterMatcherTest, AMissingFileStartsNothing)
{
    ZeTestTempFolder folder;
    GainRig rig;
    ZeParameterMatcher matcher(*rig.plugin);
    matcher.settings.pathIdeal = PathIn(folder, "missing.wav");
    matcher.settings.threads = 3;
    EXPECT_THROW(matcher.Start(), ZeException);
    EXPECT_FALSE(matcher.IsRunning());
    EXPECT_TRUE(matcher.GetCloneMatchers().empty());
}

TEST(ZeParameterMatcherTest, ThreadedRunHasOneRecordPerInstanceAndJoinsItsWorkersWhenStopped)
{
    LiveFramework live;
    ZeTestTempFolder folder;
    FolderScope output(folder);
    ZePluginFactoryRegistry registry;
    RegisterTestPlugins(registry);
    GainRig rig;
    WriteFiles(folder, rig.GainAt(0.5));
    rig.GainAt(0.1);
    ZeParameterMatcher matcher(*rig.plugin);
    matcher.SetFactory(&registry);
    Configure(matcher, folder, 99);
    matcher.settings.threads = 3;
    matcher.Start();
    ASSERT_EQ(matcher.GetResultCount(), 3);
    const std::vector<ZeParameterMatcher*> clones = matcher.GetCloneMatchers();
    ASSERT_EQ(clones.size(), 2u);
    EXPECT_EQ(clones[0]->GetInstanceNumber(), 2);
    EXPECT_EQ(clones[1]->GetInstanceNumber(), 3);
    // Each instance has a state of its own, derived from the seed alone.
    EXPECT_NE(clones[0]->settings.seed, clones[1]->settings.seed);
    EXPECT_NE(clones[0]->settings.seed, 99u);
    EXPECT_TRUE(matcher.IsRunning());
    for (int32_t wait = 0; wait < 500; ++wait)
    {
        matcher.GatherResults();
        bool all = true;
        for (int32_t i = 0; i < 3; ++i)
        {
            ZeLockGuard guard(matcher.GetResult(i).lock, true, 1);
            all = all && matcher.GetResult(i).iterations >= 3;
        }
        if (all)
            break;
        ZeThread::Sleep(10);
    }
    matcher.Stop();
    EXPECT_FALSE(matcher.IsRunning());
    EXPECT_TRUE(matcher.GetCloneMatchers().empty());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_GE(matcher.GetResult(i).iterations, 3) << i;
    for (const char* file : {"ml/ML_01_out.wav", "ml/ML_02_ideal.wav", "ml/ML_03_diff.wav"})
        EXPECT_TRUE(ZeFile::FileExists(PathIn(folder, file), false)) << file;
    EXPECT_NE(matcher.GetLog()->text.Find(ZeString("NEW RESULT FROM INSTANCE 3 OF LEVEL ")), -1);
}

// The multiparameter editors' closing (a reorder, the manager's actions, the editor's end) closes
// the plug-in's matcher window as well, since the matcher drives the multiparameters' targets.
TEST(ZeMachineLearningWindowTest, ClosingTheMultiParameterEditorsClosesTheMatcherWindow)
{
    LiveFramework live;
    controlstest::StyledScope scope;
    GainRig rig;
    GainRig other;
    // The editor's "ML" button runs the installed kit's opener: the plug-in's "Machine learning settings".
    ASSERT_NE(dynamic_cast<const ZeToolsTestKit*>(ZeEditorKit::GetInstalled()), nullptr)
        << "the program's kit has the developer tools";
    ZePluginEditorKit::Get().OpenParameterMatcher(*rig.plugin);
    new ZeMachineLearningWindow(nullptr, *other.plugin);
    ASSERT_NE(ZeMachineLearningWindow::Find(rig.plugin.get()), nullptr);
    EXPECT_EQ(ZeMachineLearningWindow::Find(rig.plugin.get())->GetCaption(), ZeString("Machine learning settings"));
    ZeCloseMultiParameterEditors(rig.plugin.get(), false);
    EXPECT_EQ(ZeMachineLearningWindow::Find(rig.plugin.get()), nullptr);
    EXPECT_NE(ZeMachineLearningWindow::Find(other.plugin.get()), nullptr) << "another plug-in's window stays";
    delete ZeMachineLearningWindow::Find(other.plugin.get());
}

// An opening always makes a new window, so a closed one is never shown again: the close (its "Ok",
// the caption's close) deletes the window with its tree once the close has run its course, instead
// of leaving it hidden until the next opening.
TEST(ZeMachineLearningWindowTest, AClosedWindowIsDeletedOnceTheCloseHasRun)
{
    LiveFramework live;
    controlstest::StyledScope scope;
    GainRig rig;
    for (const bool byOk : {true, false})
    {
        SCOPED_TRACE(byOk ? "Ok" : "close");
        auto* window = new ZeMachineLearningWindow(nullptr, *rig.plugin);
        bool deleted = false;
        window->DestroyEvent.AddHandler(window, [&deleted](ZeControlEventArgs&) { deleted = true; });
        ASSERT_EQ(ZeMachineLearningWindow::Find(rig.plugin.get()), window);
        if (byOk)
        {
            auto* ok = dynamic_cast<ZeButton*>(window->FindControl(ZeString("Ok")));
            ASSERT_NE(ok, nullptr);
            ok->clickEvent.ExecuteImmediately(ZeControlEventArgs{0, ok, {}});
        }
        else
        {
            window->CloseWindow();
        }
        EXPECT_FALSE(deleted) << "not under the handler that closed it";
        ZeGlobalEventQueue().Run();
        EXPECT_TRUE(deleted);
        EXPECT_EQ(ZeMachineLearningWindow::Find(rig.plugin.get()), nullptr);
    }
}

// Each multiparameter is listed as its group and name joined as host ids are: no second separator
// after a group that ends in a dash.
TEST(ZeMachineLearningWindowTest, TheParameterListJoinsGroupAndName)
{
    LiveFramework live;
    controlstest::StyledScope scope;
    GainRig rig;
    const struct
    {
        const char* group;
        const char* expected;
    } cases[] = {{"", "Level"}, {"Out", "Out - Level"}, {"Out - ", "Out - Level"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.group);
        rig.Level().Group = ZeString::FromUTF8(c.group);
        auto* window = new ZeMachineLearningWindow(nullptr, *rig.plugin);
        ASSERT_EQ(window->parameterList->GetItems().GetCount(), 1);
        EXPECT_EQ(window->parameterList->GetItems().GetItem(0)->GetContent().Get()->text.ToUTF8(), c.expected);
        delete window;
    }
}

TEST(ZeMachineLearningWindowTest, StartsShowsProgressAppliesAResultAndStopsOnClose)
{
    LiveFramework live;
    controlstest::StyledScope scope;
    ZeTestTempFolder folder;
    FolderScope output(folder);
    ZePluginFactoryRegistry registry;
    RegisterTestPlugins(registry);
    GainRig rig;
    ZePluginModulation(*rig.plugin).GetMultiParameter(0)->Group = ZeString("Out");
    WriteFiles(folder, rig.GainAt(0.5));
    rig.GainAt(0.1);
    std::string error;
    GetHelpHooks().showErrorBox = [&](ZeControl*, const ZeContentPtr& message, const ZeString&)
    { error = message.Get()->text.ToUTF8(); };

    auto* window = new ZeMachineLearningWindow(nullptr, *rig.plugin);
    EXPECT_EQ(window->id, ZeString("MachineLearning"));
    EXPECT_EQ(window->GetCaption(), ZeString("Machine learning settings"));
    EXPECT_FALSE(window->stopButton->flags.enabled);
    ASSERT_EQ(window->parameterList->GetItems().GetCount(), 1);
    EXPECT_EQ(window->parameterList->GetItems().GetItem(0)->GetCheck(), 1);
    ZeParameterMatcher& matcher = window->GetMatcher();
    matcher.SetFactory(&registry);
    ASSERT_GE(window->resultButtons.size(), 1u);
    for (ZeButton* button : window->resultButtons)
        EXPECT_FALSE(button->flags.visible);

    // The two choices show and take their names.
    {
        auto* level = dynamic_cast<ZeValueControl*>(window->FindControl(ZeString("LevelCompensation")));
        auto* mode = dynamic_cast<ZeValueControl*>(window->FindControl(ZeString("ComparisonMode")));
        ASSERT_TRUE(level && level->binding && mode && mode->binding);
        const int32_t levelBefore = matcher.settings.levelCompensation;
        const int32_t modeBefore = matcher.settings.comparisonMode;
        EXPECT_EQ(level->binding->GetValueText(),
                  ZeString::FromUTF8(ZeMatcherSettings::kLevelCompensationNames[levelBefore]));
        level->binding->SetText(ZeString("average LEVEL"));
        EXPECT_EQ(matcher.settings.levelCompensation, 2);
        mode->binding->SetText(ZeString("Correlation"));
        EXPECT_EQ(matcher.settings.comparisonMode, 3);
        EXPECT_EQ(mode->binding->GetValueText(), ZeString("Correlation"));
        matcher.settings.levelCompensation = levelBefore;
        matcher.settings.comparisonMode = modeBefore;
    }

    // A missing ideal file: the error box, and the window as it was.
    window->idealPath->SetText(PathIn(folder, "missing.wav"));
    window->Start();
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(window->startButton->flags.enabled);
    EXPECT_FALSE(matcher.IsRunning());

    error.clear();
    window->dryPath->SetText(PathIn(folder, "dry.wav"));
    window->idealPath->SetText(PathIn(folder, "ideal.wav"));
    if (ZeMatcherSettings::MostThreads() < 2)
        GTEST_SKIP() << "two threads need two cores the process may run on";
    // More threads than the default (on two cores, one): the window has a row for each.
    matcher.settings.threads = 2;
    matcher.settings.attemptsToConvergence = 20;
    matcher.settings.ignoreBeginning = 0.0;
    matcher.settings.levelCompensation = ZeMatcherSettings::kNoCompensation;
    window->Start();
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(matcher.IsRunning());
    EXPECT_FALSE(window->startButton->flags.enabled);
    EXPECT_TRUE(window->stopButton->flags.enabled);
    for (int32_t wait = 0; wait < 500 && matcher.GetEvaluationCount() < 3; ++wait)
        ZeThread::Sleep(10);
    window->Stop();
    EXPECT_FALSE(matcher.IsRunning());
    EXPECT_TRUE(window->startButton->flags.enabled);
    EXPECT_FALSE(window->stopButton->flags.enabled);
    ASSERT_EQ(matcher.GetResultCount(), 2);
    EXPECT_TRUE(window->resultButtons[0]->flags.visible);
    EXPECT_TRUE(window->resultButtons[1]->flags.visible);

    // Equal errors: the first is the best.
    for (int32_t i = 0; i < 2; ++i)
    {
        matcher.GetResult(i).bestDifference = 0.25;
        matcher.GetResult(i).text = ZeString("best 0.25");
        matcher.GetResult(i).iterations = 7 + i;
    }
    window->ShowProgress();
    const ZeContent* first = window->resultButtons[0]->GetContentHandle()->Get();
    const ZeContent* second = window->resultButtons[1]->GetContentHandle()->Get();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text.ToUTF8(), "best 0.25\n7 iterations");
    EXPECT_EQ(first->textColorIndex, 3);
    EXPECT_EQ(second->text.ToUTF8(), "best 0.25\n8 iterations");
    EXPECT_EQ(second->textColorIndex, 0);
    EXPECT_EQ(second->flags & ZeContent::kOwnerDrawOwned, 0);
    // The window as painted, for looking at.
    window->style = scope.style.get();
    window->flags.autoSaveState = false;
    scope.system.CreateNativeWindow(window);
    ZeTestShowWindow(scope.system, *window);
    scope.system.Frame(window);
    if (ZeBitmap* shot = scope.system.GetBackBuffer(window))
        shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("MachineLearningWindow.png")));

    // A result applies its values to the learned multiparameters only.
    matcher.GetResult(1).values = {0.5};
    window->ResultClicked(1);
    EXPECT_NEAR(rig.Level().GetValue(), 0.5, 1e-9);
    rig.Level().MachineLearningEnable = false;
    matcher.GetResult(0).values = {0.9};
    window->ResultClicked(0);
    EXPECT_NEAR(rig.Level().GetValue(), 0.5, 1e-9);
    rig.Level().MachineLearningEnable = true;

    // Closing while learning stops the search and joins its workers before the window goes.
    window->Start();
    EXPECT_TRUE(matcher.IsRunning());
    EXPECT_TRUE(window->QueryClose());
    EXPECT_FALSE(matcher.IsRunning());
    EXPECT_TRUE(matcher.GetCloneMatchers().empty());
    // So does a close that asks nothing, as when the editor that owns the window closes it.
    window->Start();
    ASSERT_TRUE(matcher.IsRunning());
    window->CloseAndNotify();
    EXPECT_FALSE(matcher.IsRunning());
    EXPECT_TRUE(window->startButton->flags.enabled);
    window->Start();
    const std::shared_ptr<ZeMatcherLog> log = matcher.GetLog();
    delete window;
    GetHelpHooks().showErrorBox = nullptr;
    EXPECT_TRUE(ZeFile::FileExists(PathIn(folder, "ml/ML log.txt"), false));
    // What the workers logged since the file was opened is in it, whole and in order (how much they
    // log before the close depends on their threads).
    std::ifstream file(PathIn(folder, "ml/ML log.txt").ToUTF8(), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string logged = log->text.ToUTF8();
    ASSERT_LE(written.size(), logged.size());
    EXPECT_EQ(logged.substr(logged.size() - written.size()), written);
}
