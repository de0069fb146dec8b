// Tests of the offline tools: impulse responses (length, latency, mono, sample format, bypass),
// batch processing (latency alignment, formats, failures, analysis region, the write switch) and the
// CPU benchmark (block count, result text, a failure shown as an error); files dropped on the
// editor's file buttons ("WAV", "WAV+", "IR") reaching the tools, with and without the save mode.
#include "tools/render/ZePluginOfflineTools.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "controls/edit/ZeEdit.h"
#include "controls/values/ZeValueControl.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "dialogs/files/ZeFileListBox.h"
#include "dialogs/files/ZeFileSelector.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "modulation/ZePluginModulation.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/editors/panel/ZeFileButton.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeLockOrderWatch.h"
#include "tests/support/ZeTestSupport.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
template <typename Plugin, typename... Args> std::unique_ptr<Plugin> MakeOffline(Args... args)
{
    auto plugin = std::make_unique<Plugin>(args...);
    plugin->SetName(ZeString("OfflineTest"));
    plugin->SetSampleRate(48000.0);
    plugin->SetHostChannelCount(2);
    plugin->InitializePlugin();
    plugin->Setup();
    return plugin;
}

ZeString OfflinePath(const ZeTestTempFolder& folder, const std::string& name)
{
    return ZeString::FromUTF8(folder.Path() + "/" + name);
}

/// A stereo ramp file of n frames at the rate.
void WriteRamp(const ZeString& path, int32_t n, double rate, int32_t bits)
{
    ZeSampleBuffer buffer;
    buffer.SetFormat(2, rate, n, true);
    buffer.SetBits(bits);
    for (int32_t i = 0; i < n; ++i)
    {
        buffer.GetChannel(0)[i] = static_cast<float>((i % 100) / 200.0);
        buffer.GetChannel(1)[i] = -static_cast<float>((i % 50) / 200.0);
    }
    buffer.SaveWAVE(path, ZeString());
}

/// An echo: the input comes back after a delay of 1000 samples, which it does not report as
/// latency; it asks the batch for a least length.
class EchoPlugin : public ZeDelayTestPlugin
{
public:
    EchoPlugin()
        : ZeDelayTestPlugin(1000)
    {
    }
    int32_t GetProcessingLatency() override { return 0; }
    double GetBatchMinimumLength() override { return leastSeconds; }

    double leastSeconds = -1.0;
};

/// A gain plug-in that asks for an analysis pass and counts what it hears in it.
class AnalysingGainPlugin : public ZeGainTestPlugin
{
public:
    double GetAnalysisLength() override { return analysisSeconds; }
    void SetAnalysisMode(bool on) override { analysing = on; }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        if (analysing)
        {
            heard += n;
            first = first < 0.0f ? inputs[0][0] : first;
        }
        ZeGainTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
    }
    double analysisSeconds = 0.0;
    bool analysing = false;
    int64_t heard = 0;
    float first = -1.0f;
};

/// A gain plug-in that notes, at every editor update, how many samples it had processed, and
/// whether its two input channels carried the same samples in its first block.
class UpdateCountingPlugin : public ZeGainTestPlugin
{
public:
    void ProcessUpdate() override
    {
        updates.push_back(processed);
        ZeGainTestPlugin::ProcessUpdate();
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        if (processed == 0)
            sameInputs = inputs[0][0] == inputs[1][0] && inputs[0][n - 1] == inputs[1][n - 1] && inputs[0][0] != 0.0f;
        processed += n;
        ZeGainTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
    }
    std::vector<int64_t> updates;
    int64_t processed = 0;
    bool sameInputs = false;
};

/// A plug-in whose set-up fails.
class FailingSetupPlugin : public ZeCopyTestPlugin
{
public:
    void Setup_Locked() override
    {
        if (const ZeWindows* windows = ZeWindows::Get())
            cursorInSetup = windows->GetForcedCursor();
        if (fail)
            throw ZeException(ZeString(), ZeString("The set-up failed."));
        ZeCopyTestPlugin::Setup_Locked();
    }
    bool fail = false;
    int32_t cursorInSetup = -2;
};

/// The user takes the window's tree to the folder (as the drive and favourite menus do), clicks
/// "one.wav", adds "two.wav" with Ctrl+click and presses Ok.
void MarkOneAndTwo(ZeFileSelectorWindow& window, const ZeTestTempFolder& folder)
{
    window.selector->SetBasePath(ZeString::FromUTF8(folder.Path()), false);
    window.selector->Refresh(ZeString());
    window.LayoutWindow();
    window.LayoutWindow();
    ZeFileListBox& list = *window.selector->list;
    for (const char* name : {"one.wav", "two.wav"})
    {
        const uint8_t modifiers = name[1] == 'w' ? kModifierControl : 0;
        const ZeRect r = list.GetItemRect(list.FindByFileName(ZeString::FromUTF8(name)));
        const ZePoint p{list.windowPosition.x + r.x1 + 20, list.windowPosition.y + r.y1 + 4};
        controlstest::Send(list, controlstest::Message(ZeControlMessage::LeftDown, p.x, p.y, modifiers));
        controlstest::Send(list, controlstest::Message(ZeControlMessage::LeftUp, p.x, p.y, modifiers));
    }
    window.OnOkClicked();
    if (window.modalResult == 0)
        window.EndModal(2); // never left waiting for a user
}
} // namespace

TEST(ZePluginOfflineTools, ImpulseResponsesOfPassThroughDelayAndGain)
{
    ZeTestTempFolder folder;
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ZeAudioPlugin>()> make;
        int32_t length;
        int32_t channels;
        int32_t bits;
        int32_t impulseAt;
    };
    const Case cases[] = {
        {"pass-through", [] { return MakeOffline<ZeCopyTestPlugin>(); }, 1, 1, 24, 0},
        {"latency 100", [] { return MakeOffline<ZeDelayTestPlugin>(100); }, 101, 1, 24, 100},
        {"gain above 0 dBFS",
         []
         {
             auto gain = MakeOffline<ZeGainTestPlugin>();
             gain->gain.SetValue(6.0);
             return gain;
         },
         1, 1, 32, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZeAudioPlugin> plugin = c.make();
        const ZeString path = OfflinePath(folder, std::string(c.name) + ".wav");
        ZePluginOfflineTools::GenerateImpulseResponse(*plugin, path);
        ZeSampleBuffer response;
        response.LoadWAVE(path);
        EXPECT_EQ(response.GetLength(), c.length);
        EXPECT_EQ(response.GetChannelCount(), c.channels);
        EXPECT_EQ(response.GetBits(), c.bits);
        EXPECT_GT(std::fabs(response.GetChannel(0)[c.impulseAt]), 0.99f);
    }
}

TEST(ZePluginOfflineTools, AFilePlayedThroughThePluginBringsItsEditorUpToDateEvery48000SamplesAndAtTheEnd)
{
    ZeTestTempFolder folder;
    // A mono file of 100000 frames at 44.1 kHz: it feeds both channels, at the plug-in's own rate.
    ZeSampleBuffer mono;
    mono.SetFormat(1, 44100.0, 100000, true);
    for (int32_t i = 0; i < mono.GetLength(); ++i)
        mono.GetChannel(0)[i] = static_cast<float>(0.1 + (i % 100) / 200.0);
    const ZeString path = OfflinePath(folder, "loop.wav");
    mono.SaveWAVE(path, ZeString());
    auto plugin = MakeOffline<UpdateCountingPlugin>();
    ZePluginOfflineTools::PlayFileThroughPlugin(*plugin, path);
    // Before the first block, after 47 blocks of 1024 (the first count above 48000), after 94, and
    // after the last.
    EXPECT_EQ(plugin->updates, (std::vector<int64_t>{0, 48128, 96256, 100000}));
    EXPECT_TRUE(plugin->sameInputs);
    EXPECT_DOUBLE_EQ(plugin->GetSampleRate(), 48000.0);
    // A file that cannot be read ends the play with the loader's error, before any block.
    plugin->updates.clear();
    plugin->processed = 0;
    EXPECT_THROW(ZePluginOfflineTools::PlayFileThroughPlugin(*plugin, OfflinePath(folder, "missing.wav")), ZeException);
    EXPECT_EQ(plugin->processed, 0);
}

TEST(ZePluginOfflineTools, ABypassedPluginMakesNoResponseAndNoBatch)
{
    ZeTestTempFolder folder;
    auto plugin = MakeOffline<ZeCopyTestPlugin>();
    plugin->SetBypass(true);
    try
    {
        ZePluginOfflineTools::GenerateImpulseResponse(*plugin, OfflinePath(folder, "ir.wav"));
        ADD_FAILURE() << "no error";
    }
    catch (const ZeException& failure)
    {
        EXPECT_EQ(failure.GetMessage().ToUTF8(), "The bypass is enabled, disable it to make the IR generator work.");
    }
    EXPECT_FALSE(ZeFile::FileExists(OfflinePath(folder, "ir.wav"), false));
    ZeArray<ZeString> files;
    files.Add(OfflinePath(folder, "a.wav"));
    EXPECT_EQ(ZePluginOfflineTools::ProcessAudioFiles(*plugin, files, true, false).ToUTF8(),
              "The bypass is enabled, disable it to make batch processing work.");
}

TEST(ZePluginOfflineTools, BatchProcessingAlignsForLatencyAndReportsEachFailure)
{
    ZeTestTempFolder folder;
    auto plugin = MakeOffline<ZeDelayTestPlugin>(512);
    const ZeString first = OfflinePath(folder, "first.WAV");
    const ZeString third = OfflinePath(folder, "third");
    WriteRamp(first, 3000, 44100.0, 16);
    WriteRamp(third, 2000, 48000.0, 24);
    ZeSampleBuffer before;
    before.LoadWAVE(first);
    ZeArray<ZeString> files;
    files.Add(first);
    files.Add(OfflinePath(folder, "missing.wav"));
    files.Add(third);
    const std::string result = ZePluginOfflineTools::ProcessAudioFiles(*plugin, files, true, false).ToUTF8();
    EXPECT_EQ(result.rfind("2 files have been processed successfully.\n" + folder.Path() + "/missing.wav: ", 0), 0u)
        << result;

    // A WAVE input (any case of the extension) is overwritten in its own format, aligned with itself.
    ZeSampleBuffer after;
    after.LoadWAVE(first);
    EXPECT_EQ(after.GetLength(), 3000);
    EXPECT_EQ(after.GetBits(), 16);
    for (int32_t i = 0; i < 3000; i += 250)
        EXPECT_FLOAT_EQ(after.GetChannel(0)[i], before.GetChannel(0)[i]) << i;
    // An input without the extension gets a 32-bit float WAVE file beside it.
    ZeSampleBuffer beside;
    beside.LoadWAVE(OfflinePath(folder, "third.wav"));
    EXPECT_EQ(beside.GetLength(), 2000);
    EXPECT_EQ(beside.GetBits(), 32);
    // The plug-in's own format is back.
    EXPECT_DOUBLE_EQ(plugin->GetSampleRate(), 48000.0);
    EXPECT_EQ(plugin->GetHostChannelCount(), 2);
}

// A plug-in's least batch length lengthens a shorter file with silence, so that its echo past the
// file's end is written; a longer file, or no least length, keeps its length.
TEST(ZePluginOfflineTools, BatchProcessingGoesOnForThePluginsLeastLength)
{
    const struct
    {
        const char* name;
        double leastSeconds;
        int32_t frames;
        int32_t expected;
    } cases[] = {
        {"none", -1.0, 2000, 2000},
        {"zero", 0.0, 2000, 2000},
        {"longer than the file", 0.1, 2000, 4800},
        {"shorter than the file", 0.01, 2000, 2000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestTempFolder folder;
        auto plugin = MakeOffline<EchoPlugin>();
        plugin->leastSeconds = c.leastSeconds;
        const ZeString path = OfflinePath(folder, "echo.wav");
        WriteRamp(path, c.frames, 48000.0, 24);
        ZeSampleBuffer before;
        before.LoadWAVE(path);
        ZeArray<ZeString> files;
        files.Add(path);
        EXPECT_EQ(ZePluginOfflineTools::ProcessAudioFiles(*plugin, files, true, false).ToUTF8(),
                  "1 files have been processed successfully.\n");
        ZeSampleBuffer after;
        after.LoadWAVE(path);
        ASSERT_EQ(after.GetLength(), c.expected);
        // The echo of the file's last sample lies 1000 samples after it: written only past the end.
        const int32_t lastEcho = c.frames - 1 + 1000;
        if (lastEcho < after.GetLength())
        {
            EXPECT_NEAR(after.GetChannel(0)[lastEcho], before.GetChannel(0)[c.frames - 1], 1e-6);
        }
        EXPECT_NEAR(after.GetChannel(0)[1000 + 99], before.GetChannel(0)[99], 1e-6) << "the echo inside the file";
        if (c.expected > c.frames)
        {
            EXPECT_EQ(after.GetChannel(0)[c.expected - 1], 0.0f) << "silence after the echo";
        }
    }
}

TEST(ZePluginOfflineTools, BatchProcessingRunsUnderTheWaitCursor)
{
    ZeTestTempFolder folder;
    auto plugin = MakeOffline<FailingSetupPlugin>();
    const ZeString file = OfflinePath(folder, "cursor.wav");
    WriteRamp(file, 500, 48000.0, 16);
    ZeArray<ZeString> files;
    files.Add(file);
    controlstest::StyledScope scope;
    ZeWindows windows(ZeString::FromUTF8(scope.home.Path() + "/GPU.xml"));
    const std::string result = ZePluginOfflineTools::ProcessAudioFiles(*plugin, files, true, false).ToUTF8();
    EXPECT_EQ(result.rfind("1 files have been processed successfully.", 0), 0u) << result;
    EXPECT_EQ(plugin->cursorInSetup, 1) << "the file's set-up ran under the wait cursor";
    EXPECT_EQ(windows.GetForcedCursor(), -1);
}

TEST(ZePluginOfflineTools, BatchOutputsNeverOverwriteAnInputOrAnotherOutputOfTheRun)
{
    ZeTestTempFolder folder;
    auto plugin = MakeOffline<ZeCopyTestPlugin>();
    // tone.wav (3000 frames, 16-bit) and tone.flac (1000 frames): the FLAC's plain output name is
    // the WAVE input's, and tone.flac.wav is the output of tone.flac.flac.
    const ZeString wave = OfflinePath(folder, "tone.wav");
    const ZeString flac = OfflinePath(folder, "tone.flac");
    WriteRamp(wave, 3000, 48000.0, 16);
    ZeSampleBuffer source;
    source.SetFormat(2, 48000.0, 1000, true);
    source.SetBits(16);
    source.SaveFLAC(flac);
    const ZeString second = OfflinePath(folder, "tone.flac.flac");
    source.SetLength(500, false, false);
    source.SaveFLAC(second);
    ZeArray<ZeString> files;
    files.Add(wave);
    files.Add(second);
    files.Add(flac);
    files.Add(OfflinePath(folder, "./tone.wav"));
    const std::string result = ZePluginOfflineTools::ProcessAudioFiles(*plugin, files, true, false).ToUTF8();
    const std::string base = folder.Path() + "/";
    EXPECT_EQ(result.rfind("3 files have been processed successfully.\n", 0), 0u) << result;
    EXPECT_NE(result.find(base + "./tone.wav: The file is listed more than once; it was processed once."),
              std::string::npos)
        << result;
    EXPECT_NE(
        result.find(base + "tone.flac: written to tone.flac (2).wav, since tone.wav is another file of this run.\n"),
        std::string::npos)
        << result;
    // The WAVE input was rewritten in place (once) and keeps its length and format.
    ZeSampleBuffer rewritten;
    rewritten.LoadWAVE(wave);
    EXPECT_EQ(rewritten.GetLength(), 3000);
    EXPECT_EQ(rewritten.GetBits(), 16);
    ZeSampleBuffer beside;
    beside.LoadWAVE(OfflinePath(folder, "tone.flac (2).wav"));
    EXPECT_EQ(beside.GetLength(), 1000);
    EXPECT_EQ(beside.GetBits(), 32);
    ZeSampleBuffer secondOutput;
    secondOutput.LoadWAVE(OfflinePath(folder, "tone.flac.wav"));
    EXPECT_EQ(secondOutput.GetLength(), 500);
}

TEST(ZePluginOfflineTools, TheAnalysisPassLoopsItsRegionAndTheWriteSwitchLeavesFiles)
{
    ZeTestTempFolder folder;
    auto plugin = MakeOffline<AnalysingGainPlugin>();
    plugin->analysisSeconds = 30.0;
    plugin->gain.SetValue(-6.0);
    const ZeString path = OfflinePath(folder, "ten.wav");
    WriteRamp(path, 80000, 8000.0, 32); // 10 s
    ZeArray<ZeString> files;
    files.Add(path);
    ZePluginOfflineTools::ProcessAudioFiles(*plugin, files, false, true, 2.0, 5.0);
    // The region 2 s .. 5 s in a loop until 30 s were heard, starting at 2 s.
    EXPECT_GE(plugin->heard, 30 * 8000);
    EXPECT_LT(plugin->heard, 30 * 8000 + 1024);
    EXPECT_FLOAT_EQ(plugin->first, static_cast<float>((16000 % 100) / 200.0));
    EXPECT_FALSE(plugin->analysing);
    // Without the write switch nothing was written.
    ZeSampleBuffer unchanged;
    unchanged.LoadWAVE(path);
    EXPECT_FLOAT_EQ(unchanged.GetChannel(0)[99], 99 / 200.0f);
}

// An analysis region without samples (a maximum length that rounds to no sample) is not fed to
// the analysis: the batch goes on with the file instead of looping over nothing.
TEST(ZePluginOfflineTools, AnAnalysisRegionWithoutSamplesIsNotFed)
{
    struct Case
    {
        const char* name;
        double start;
        double maximumLength;
    };
    const Case cases[] = {
        {"no maximum length", 0.0, 0.0},
        {"a maximum length below one sample", 0.0, 0.00001},
        {"a start beyond a maximum length of nothing", 4.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestTempFolder folder;
        auto plugin = MakeOffline<AnalysingGainPlugin>();
        plugin->analysisSeconds = 3.0;
        const ZeString path = OfflinePath(folder, "one.wav");
        WriteRamp(path, 8000, 8000.0, 32);
        ZeArray<ZeString> files;
        files.Add(path);
        const std::string result =
            ZePluginOfflineTools::ProcessAudioFiles(*plugin, files, false, true, c.start, c.maximumLength).ToUTF8();
        EXPECT_EQ(result, "1 files have been processed successfully.\n");
        EXPECT_EQ(plugin->heard, 0);
        EXPECT_FALSE(plugin->analysing);
    }
}

TEST(ZePluginOfflineTools, TheBenchmarkTimesThirtySecondsAndReportsAFailureAsMinusOneSecond)
{
    auto plugin = MakeOffline<FailingSetupPlugin>();
    ZePluginOfflineTools::Benchmark result;
    ZePluginOfflineTools::BenchmarkWorker(*plugin, result);
    EXPECT_GT(result.seconds.load(), 0.0);
    int64_t samples = 0;
    for (int32_t n : plugin->subBlocks)
        samples += n;
    EXPECT_EQ(samples, 5625 * 256);
    EXPECT_NEAR(result.progress.load(), 5624.0 / 5625.0, 1e-12);

    const std::string text = ZePluginOfflineTools::FormatBenchmarkResult(3.0).ToUTF8();
    EXPECT_NE(text.find("<l1>30 seconds</l1>"), std::string::npos) << text;
    EXPECT_NE(text.find("<l1>3.00 seconds</l1>"), std::string::npos) << text;
    EXPECT_NE(text.find("<l1>10.00%</l1>"), std::string::npos) << text;
    EXPECT_NE(text.find("<l1>10.0 instances</l1>"), std::string::npos) << text;

    // A failed run shows no error box: the result box reports the time of -1 seconds.
    std::string error;
    GetHelpHooks().showErrorBox = [&error](ZeControl*, const ZeContentPtr& message, const ZeString&)
    { error = message.GetText().ToUTF8(); };
    static std::vector<ZeMessageBoxRequest> s_boxes;
    s_boxes.clear();
    ZeMessageBox::SetHook([](const ZeMessageBoxRequest& request) { s_boxes.push_back(request); });
    plugin->fail = true;
    {
        controlstest::StyledScope scope;
        ZeWindows windows(ZeString::FromUTF8(scope.home.Path() + "/GPU.xml"));
        ZePluginOfflineTools::RunBenchmark(*plugin);
        // The wait cursor is shown while the measurement runs and lifted afterwards.
        EXPECT_EQ(plugin->cursorInSetup, 1);
        EXPECT_EQ(windows.GetForcedCursor(), -1);
    }
    GetHelpHooks().showErrorBox = nullptr;
    ZeMessageBox::SetHook(nullptr);
    EXPECT_EQ(error, "");
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0].caption, "Benchmark results") << s_boxes[0].text;
    // The platform's box (no editor window) gets the result as plain lines.
    EXPECT_EQ(s_boxes[0].text.rfind("Audio stream length: 30 seconds\n\nProcessing time: -1.00 seconds\n\n", 0), 0u)
        << s_boxes[0].text;
    EXPECT_NE(s_boxes[0].text.find("Single core can run: -30.0 instances\n\nThe presented results"), std::string::npos)
        << s_boxes[0].text;
    const std::string failed = ZePluginOfflineTools::FormatBenchmarkResult(-1.0).ToUTF8();
    for (const char* shown : {"<l1>-1.00 seconds</l1>", "<l1>-3.33%</l1>", "<l1>-30.0 instances</l1>"})
        EXPECT_NE(failed.find(shown), std::string::npos) << failed;
}

TEST(ZePluginOfflineTools, TheAnalysisSettingsWindowAsksForTheRegion)
{
    controlstest::StyledScope scope;
    auto plugin = MakeOffline<ZeGainTestPlugin>();
    double start = 0.0;
    double length = 3600.0;
    std::string lengthText;
    std::string caption;
    ZePluginOfflineTools::s_analysisWindowShown = [&](ZeControl& window)
    {
        EXPECT_EQ(window.id.ToUTF8(), "WAVAnalysisSettings");
        caption = window.GetCaption().ToUTF8();
        auto* startKnob = dynamic_cast<ZeValueControl*>(window.FindControl(ZeString("Start")));
        auto* lengthKnob = dynamic_cast<ZeValueControl*>(window.FindControl(ZeString("MaxLength")));
        ASSERT_NE(startKnob, nullptr);
        ASSERT_NE(lengthKnob, nullptr);
        lengthText = lengthKnob->GetBinding(false)->GetValueText().ToUTF8();
        // The user turns Start to 2 s and Max length to 5 s.
        startKnob->GetBinding(false)->SetNormalized(2.0 / 3600.0);
        lengthKnob->GetBinding(false)->SetNormalized(5.0 / 3600.0);
    };
    ZePluginOfflineTools::AskAnalysisSettings(*plugin, start, length);
    ZePluginOfflineTools::s_analysisWindowShown = nullptr;
    EXPECT_EQ(caption, "Analysis settings");
    EXPECT_EQ(lengthText, "Off") << "no limit at the top of the range";
    EXPECT_NEAR(start, 2.0, 1e-9);
    EXPECT_NEAR(length, 5.0, 1e-9);
}

TEST(ZePluginOfflineTools, TheWAVToolProcessesEveryMarkedFileAndTheIRToolWritesAWaveFile)
{
    controlstest::StyledScope scope;
    ZeTestTempFolder folder;
    auto plugin = MakeOffline<ZeGainTestPlugin>();
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        WriteRamp(OfflinePath(folder, name), 1000, 48000.0, 16);
    static std::vector<std::string> s_boxes;
    s_boxes.clear();
    ZeMessageBox::SetHook([](const ZeMessageBoxRequest& request) { s_boxes.push_back(request.text); });
    std::string title;
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
    {
        title = window->GetCaption().ToUTF8();
        MarkOneAndTwo(*window, folder);
    };
    ZePluginEditorKit::Get().RunRenderTool(*plugin, 0);

    // "IR" asks for a WAVE file to write: a typed name gets the extension.
    std::string filter;
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
    {
        filter = window->GetFilterCaption(0).ToUTF8();
        window->selector->SetBasePath(ZeString::FromUTF8(folder.Path()), false);
        window->selector->Refresh(ZeString());
        window->fileNameEdit->SetText(ZeString("response"));
        window->OnOkClicked();
        if (window->modalResult == 0)
            window->EndModal(2); // never left waiting for a user
    };
    ZePluginEditorKit::Get().RunRenderTool(*plugin, 2);
    EXPECT_EQ(filter, "WAV files (wav)");
    EXPECT_TRUE(ZeFile::FileExists(OfflinePath(folder, "response.wav"), false));
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    ZeMessageBox::SetHook(nullptr);
    EXPECT_EQ(title, "Process audio files");
    ASSERT_GE(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], "2 files have been processed successfully.\n");
}

namespace filetooltest
{
std::vector<std::string> g_boxes;
std::vector<std::string> g_questions;
int32_t g_answer = 0; // 0 "Yes", 1 "No"

void RecordBox(const ZeMessageBoxRequest& request)
{
    g_boxes.push_back(request.text);
}

int32_t AnswerQuestion(const ZeMessageBoxRequest& request)
{
    g_questions.push_back(request.text);
    return g_answer;
}

/// The editor of a gain plug-in with its toolbar open ("WAV", "WAV+" and "IR" in it) on the headless
/// window system, the program's kit with the developer tools, and every box recorded.
struct FileToolScope : stylescopetest::ModuleScope
{
    class Plugin : public ZeGainTestPlugin
    {
    public:
        Plugin()
        {
            GetEditorOptions().showToolbar = true;
            GetEditorRecord().pluginToolbarCollapsed = false;
            GetEditorOptions().showImpulseResponse = true;
        }
        int32_t QueryBatchAnalysis() override { return 1; }
    };

    explicit FileToolScope(bool batchSaveMode)
    {
        ZeAudioPluginEditor::s_editorModule = &module;
        ZeMessageBox::SetHook(&RecordBox);
        ZeMessageBox::SetQuestionHook(&AnswerQuestion);
        g_boxes.clear();
        g_questions.clear();
        plugin->GetEditorOptions().batchSaveMode = batchSaveMode;
        plugin->gain.SetValue(-20.0 * std::log10(2.0)); // halves every sample
        plugin->ShowEditor();
        window = ZeAudioPluginEditor::Of(plugin)->GetPluginWindow();
        window->LayoutWindow();
    }
    ~FileToolScope()
    {
        plugin->DestroyPluginWindow();
        ZeMessageBox::SetQuestionHook(nullptr);
        ZeMessageBox::SetHook(nullptr);
        ZeAudioPluginEditor::s_editorModule = nullptr;
    }
    ZeFileButton* Button(const char* id) const
    {
        return dynamic_cast<ZeFileButton*>(window->FindControl(ZeString::FromUTF8(id)));
    }
    /// Drops the files over the middle of the button, as the window system hands a drop over.
    void Drop(ZeControl* button, const std::vector<ZeString>& paths)
    {
        ZeArray<ZeString> list;
        for (const ZeString& path : paths)
            list.Add(path);
        system->SetNativeCursorPosition(window, ZePoint{button->windowPosition.x + button->size.width / 2,
                                                        button->windowPosition.y + button->size.height / 2});
        system->PostDroppedFiles(window, list);
        system->ProcessMessages();
    }

    ZeTestTempFolder folder;
    Plugin* plugin = new Plugin();
    ZeTestHost host{plugin};
    ZeControl* window = nullptr;
};

std::string FileBytes(const ZeString& path)
{
    std::ifstream in(path.ToUTF8(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace filetooltest

using namespace filetooltest;

TEST(ZePluginOfflineTools, TwoFilesDroppedOnTheWAVButtonAreBothProcessed)
{
    FileToolScope scope(false);
    ZeFileButton* wav = scope.Button("WAV");
    ASSERT_NE(wav, nullptr);
    EXPECT_FALSE(wav->IsSaveMode());
    EXPECT_EQ(wav->fontIndex, 3);
    const ZeString one = OfflinePath(scope.folder, "one.wav");
    const ZeString two = OfflinePath(scope.folder, "two.wav");
    const ZeString notes = OfflinePath(scope.folder, "notes.txt");
    WriteRamp(one, 1000, 48000.0, 32);
    WriteRamp(two, 700, 44100.0, 32);
    std::ofstream(notes.ToUTF8()) << "not audio";
    scope.Drop(wav, {one, notes, two});

    // One run over the two audio files; the text file is no file of the button's group.
    EXPECT_TRUE(g_questions.empty()) << "no question without the save mode";
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "2 files have been processed successfully.\n");
    ASSERT_EQ(wav->GetFiles().Count(), 2);
    for (const ZeString& path : {one, two})
    {
        ZeSampleBuffer processed;
        processed.LoadWAVE(path);
        EXPECT_NEAR(processed.GetChannel(0)[99], 99 / 400.0f, 1e-6) << path.ToUTF8();
    }
    EXPECT_EQ(FileBytes(notes), "not audio");
    // A drop of nothing the button takes reaches no tool.
    scope.Drop(wav, {notes});
    EXPECT_EQ(g_boxes.size(), 1u);

    // Two files marked in the window that a click opens go through the batch once more, after the
    // click's event is delivered.
    WriteRamp(OfflinePath(scope.folder, "three.wav"), 300, 48000.0, 32);
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
    { MarkOneAndTwo(*window, scope.folder); };
    wav->Click();
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    ASSERT_EQ(wav->GetFiles().Count(), 2);
    EXPECT_EQ(wav->GetFiles()[0].ToUTF8(), one.ToUTF8());
    EXPECT_EQ(wav->GetFiles()[1].ToUTF8(), two.ToUTF8());
    scope.system->ProcessMessages();
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[1], "2 files have been processed successfully.\n");
    ZeSampleBuffer twice;
    twice.LoadWAVE(two);
    EXPECT_NEAR(twice.GetChannel(0)[99], 99 / 800.0f, 1e-6);
}

TEST(ZePluginOfflineTools, TheBatchSaveModeAsksBeforeDroppedFilesAreRewritten)
{
    struct Case
    {
        const char* name;
        const char* button;
        bool batchSaveMode;
        int32_t answer;
        bool asked;
        bool rewritten;
    };
    const Case cases[] = {
        {"WAV without the save mode: at once", "WAV", false, 1, false, true},
        {"WAV in save mode, Yes", "WAV", true, 0, true, true},
        {"WAV in save mode, No", "WAV", true, 1, true, false},
        {"WAV+ in save mode, No", "WAV+", true, 1, true, false},
        {"IR always asks, Yes", "IR", false, 0, true, true},
        {"IR always asks, No: nothing generated", "IR", false, 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileToolScope scope(c.batchSaveMode);
        ZePluginOfflineTools::s_analysisWindowShown = [](ZeControl&) {};
        ZeFileButton* button = scope.Button(c.button);
        ASSERT_NE(button, nullptr);
        const bool impulse = std::string(c.button) == "IR";
        EXPECT_EQ(button->IsSaveMode(), impulse || c.batchSaveMode);
        const ZeString path = OfflinePath(scope.folder, "take.wav");
        WriteRamp(path, 500, 48000.0, 32);
        const std::string before = FileBytes(path);
        g_answer = c.answer;
        scope.Drop(button, {path});
        ZePluginOfflineTools::s_analysisWindowShown = nullptr;
        ASSERT_EQ(g_questions.size(), c.asked ? 1u : 0u);
        if (c.asked)
        {
            EXPECT_EQ(g_questions[0], "Are you sure you want to rewrite the file(s)?");
        }
        EXPECT_EQ(FileBytes(path) != before, c.rewritten);
        EXPECT_EQ(button->GetFiles().Count(), c.rewritten ? 1 : 0) << "a refused drop keeps the old list";

        // A click opens the file selection window in the same mode, with the button's title.
        uint8_t flags = 0;
        std::string title;
        ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
        {
            flags = window->windowFlags;
            title = window->GetCaption().ToUTF8();
            window->EndModal(2);
        };
        button->Click();
        ZeGetFileSelectorWindowHooks().windowShown = nullptr;
        EXPECT_EQ((flags & ZeFileSelectorWindow::kSaveMode) != 0, button->IsSaveMode());
        EXPECT_EQ((flags & ZeFileSelectorWindow::kMultipleFiles) != 0, !impulse);
        EXPECT_EQ(title, impulse ? "Generate impulse response"
                                 : (std::string(c.button) == "WAV" ? "Process audio files"
                                                                   : "Analyse and process audio files"));
        EXPECT_EQ(button->GetFiles().Count(), c.rewritten ? 1 : 0) << "a cancelled window keeps the old list";
    }
}

TEST(ZePluginOfflineTools, TheFileButtonsInTheToolbar)
{
    FileToolScope scope(false);
    ZeControl* wav = scope.Button("WAV");
    ASSERT_NE(wav, nullptr);
    scope.window->Invalidate();
    scope.system->Frame(scope.window);
    ZeBitmap* back = scope.system->GetBackBuffer(scope.window);
    ASSERT_NE(back, nullptr);
    back->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("plugin-editor-file-tools.png")));
    for (const char* id : {"WAV", "WAV+", "IR"})
    {
        ZeControl* button = scope.Button(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_GT(button->size.width, 0) << id;
        EXPECT_EQ(button->controlType, 1) << id << " is drawn without button look";
    }
}

// The tools that process a plug-in take its two locks in the one order of every thread, the plug-in
// lock (the one the blocks try) first: the benchmark's worker and a GUI-side change (set-up, a preset
// load) would otherwise each hold one lock and wait for the other.
TEST(ZePluginOfflineTools, ToolsTakeThePluginLockBeforeTheProcessLock)
{
    ZeTestTempFolder folder;
    struct Case
    {
        const char* name;
        std::function<void(ZeAudioPlugin&)> run;
    };
    const Case cases[] = {
        {"impulse response",
         [&](ZeAudioPlugin& p) { ZePluginOfflineTools::GenerateImpulseResponse(p, OfflinePath(folder, "ir.wav")); }},
        {"benchmark",
         [](ZeAudioPlugin& p)
         {
             ZePluginOfflineTools::Benchmark result;
             ZePluginOfflineTools::BenchmarkWorker(p, result);
         }},
        {"effect gain", [](ZeAudioPlugin& p) { ZePluginModulation(p).MeasureEffectGain(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto plugin = MakeOffline<ZeCopyTestPlugin>();
        const ZeLockOrderSeen seen = ZeWatchLockOrder(*plugin, [&] { c.run(*plugin); });
        EXPECT_TRUE(seen.waitedForPluginLock) << "the tool ran without the plug-in lock";
        EXPECT_FALSE(seen.heldProcessLockMeanwhile) << "the tool took the process lock first";
    }
    EXPECT_TRUE(ZeFile::FileExists(OfflinePath(folder, "ir.wav"), false))
        << "the response was made once the lock was free";
}
