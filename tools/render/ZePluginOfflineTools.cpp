// ZePluginOfflineTools: batch processing, the impulse-response generator and the CPU benchmark.
#include "tools/render/ZePluginOfflineTools.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/midi/ZeMIDIStatus.h"
#include "bindings/ZeValueBinding.h"
#include "controls/values/ZeKnob.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "core/threads/ZeThread.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "dialogs/ZeProcessingDialog.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"
#include "io/ZeTextHelpers.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/settings/ZePluginSettingsWindow.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tools/render/ZePluginRenderTest.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kOfflineBlock = 1024;
constexpr double kSilence = 1e-7;

/// Keeps the plug-in's rate and channel count for the length of a run and puts them back (with a
/// set-up) when the run changed them.
class OfflineFormatGuard
{
public:
    explicit OfflineFormatGuard(ZeAudioPlugin& plugin)
        : m_plugin(plugin)
        , m_rate(plugin.GetSampleRate())
        , m_channels(plugin.GetHostChannelCount())
    {
    }
    ~OfflineFormatGuard()
    {
        try
        {
            if (std::fabs(m_plugin.GetSampleRate() - m_rate) >= 1e-10 || m_plugin.GetHostChannelCount() != m_channels)
            {
                m_plugin.SetSampleRate(m_rate);
                m_plugin.SetHostChannelCount(m_channels);
                m_plugin.Setup();
            }
        }
        catch (const ZeException&)
        {
        }
    }
    OfflineFormatGuard(const OfflineFormatGuard&) = delete;
    OfflineFormatGuard& operator=(const OfflineFormatGuard&) = delete;

private:
    ZeAudioPlugin& m_plugin;
    double m_rate;
    int32_t m_channels;
};

/// Pointers for every bus and channel slot of the plug-in: the buffer's channel of the slot's index
/// (modulo the buffer's channels with wrap, else the scratch block).
std::vector<float*> OfflinePointers(ZeAudioPlugin& plugin, ZeSampleBuffer& buffer, float* scratch, bool wrap)
{
    const int32_t stride = std::max(1, plugin.GetStride());
    const int32_t buses = std::max({1, plugin.GetInputBusCount(), plugin.GetOutputBusCount()});
    std::vector<float*> pointers(static_cast<size_t>(stride * buses), scratch);
    for (int32_t b = 0; b < buses; ++b)
        for (int32_t c = 0; c < stride; ++c)
        {
            const int32_t channel = wrap ? c % buffer.GetChannelCount() : c;
            if (channel < buffer.GetChannelCount())
                pointers[static_cast<size_t>(b * stride + c)] = buffer.GetChannel(channel);
        }
    return pointers;
}

/// Processes frames [from, from + n) of the buffer in place, in blocks of at most 1024.
void ProcessInPlace(ZeAudioPlugin& plugin, ZeSampleBuffer& buffer, int32_t from, int32_t n)
{
    std::vector<float> scratch(kOfflineBlock, 0.0f);
    std::vector<float*> pointers = OfflinePointers(plugin, buffer, scratch.data(), false);
    std::vector<float*> block(pointers.size());
    ZeAudioTimeInfo time;
    for (int32_t done = 0; done < n;)
    {
        const int32_t length = std::min(kOfflineBlock, n - done);
        for (size_t i = 0; i < pointers.size(); ++i)
            block[i] = pointers[i] == scratch.data() ? scratch.data() : pointers[i] + from + done;
        std::fill(scratch.begin(), scratch.end(), 0.0f);
        plugin.ProcessBlock(block.data(), block.data(), length, time);
        done += length;
    }
}

/// The analysis pass: the region [start, end) in a loop until at least the plug-in's analysis length
/// and the file's length have been heard, into a scratch output.
void AnalyseFile(ZeAudioPlugin& plugin, ZeSampleBuffer& buffer, double startSeconds, double maximumSeconds)
{
    const double t = plugin.GetAnalysisLength();
    if (t <= 0.0 || buffer.GetLength() <= 0)
        return;
    const double rate = buffer.GetSampleRate();
    const int32_t length = buffer.GetLength();
    int32_t start = static_cast<int32_t>(std::rint(rate * startSeconds));
    const int32_t limit =
        maximumSeconds < 3600.0 - 1e-10 ? static_cast<int32_t>(std::rint(rate * maximumSeconds)) : length;
    const int32_t end = std::min(limit, length);
    // A maximum length of no sample leaves nothing to loop over: the file is not analysed.
    if (end < 1)
        return;
    if (start >= end)
        start = end - 1;
    start = std::max(start, 0);
    plugin.SetAnalysisMode(true);
    int64_t remaining = std::max<int64_t>(static_cast<int64_t>(std::rint(rate * t)), length);
    std::vector<float> scratch(kOfflineBlock, 0.0f);
    std::vector<float*> inputs = OfflinePointers(plugin, buffer, scratch.data(), false);
    const size_t slots = inputs.size();
    std::vector<std::vector<float>> outputStore(slots, std::vector<float>(kOfflineBlock));
    std::vector<float*> outputs(slots);
    for (size_t i = 0; i < slots; ++i)
        outputs[i] = outputStore[i].data();
    std::vector<float*> block(slots);
    ZeAudioTimeInfo time;
    int32_t position = start;
    while (remaining > 0)
    {
        const int32_t n = std::min(end - position, kOfflineBlock);
        for (size_t i = 0; i < slots; ++i)
            block[i] = inputs[i] == scratch.data() ? scratch.data() : inputs[i] + position;
        plugin.ProcessBlock(block.data(), outputs.data(), n, time);
        remaining -= n;
        position += n;
        if (position >= end)
            position = start;
    }
    plugin.SetAnalysisMode(false);
    plugin.Setup();
}

/// The name after the last '\' or '/'.
ZeString OfflineFileName(const ZeString& path)
{
    const int32_t cut = std::max(path.ReverseFindChar(u'\\', path.Length()), path.ReverseFindChar(u'/', path.Length()));
    return path.Mid(cut + 1, path.Length());
}

/// Whether a file name's extension is "wav" (in any case).
bool IsWaveName(const ZeString& name)
{
    const int32_t dot = name.ReverseFindChar(u'.', name.Length());
    return dot >= 0 && name.Mid(dot + 1, name.Length()).EqualsNoCase(ZeString("wav"));
}

/// Where the batch writes each file (empty for a file it leaves out), with a note per file written
/// under another name or left out. A WAVE input is rewritten in place; any other file gets a WAVE
/// file of its base name beside it, unless that would overwrite an input of the run, an output made
/// earlier in it or a file that was there before the run: then the file's whole name with ".wav"
/// appended ("tone.flac.wav"; " (2)" and on before the extension while that is taken too). A file
/// listed twice goes through once.
ZeArray<ZeString> BatchTargets(const ZeArray<ZeString>& files, ZeString& notes)
{
    ZeArray<ZeString> taken;
    for (int32_t f = 0; f < files.Count(); ++f)
        taken.Add(ZeFile::ResolvePath(files[f]));
    const auto isRunFile = [&](const ZeString& path, int32_t self)
    {
        for (int32_t i = 0; i < taken.Count(); ++i)
            if (i != self && taken[i] == ZeFile::ResolvePath(path))
                return true;
        return false;
    };
    // Whatever is there already and is not an input of the run belongs to the user: never replaced.
    const auto isTaken = [&](const ZeString& path, int32_t self)
    { return isRunFile(path, self) || ZeFile::Exists(path, false); };
    ZeArray<ZeString> targets;
    for (int32_t f = 0; f < files.Count(); ++f)
    {
        const ZeString& path = files[f];
        bool repeated = false;
        for (int32_t i = 0; i < f; ++i)
            repeated = repeated || taken[i] == taken[f];
        if (repeated)
        {
            notes.Append(path).Append(ZeString(": The file is listed more than once; it was processed once.\n"));
            targets.Add(ZeString());
            continue;
        }
        if (IsWaveName(OfflineFileName(path)))
        {
            targets.Add(path);
            continue;
        }
        const ZeString plain = ZeFile::ChangeExtension(path, ZeString("wav"));
        ZeString target = plain;
        for (int32_t n = 1; isTaken(target, f); ++n)
            target =
                n == 1
                    ? ZeString(path).Append(ZeString(".wav"))
                    : ZeString(path).Append(ZeString(" (")).Append(ZeString::FromInteger(n)).Append(ZeString(").wav"));
        if (!(target == plain))
            notes.Append(path)
                .Append(ZeString(": written to "))
                .Append(OfflineFileName(target))
                .Append(ZeString(", since "))
                .Append(OfflineFileName(plain))
                .Append(isRunFile(plain, f) ? ZeString(" is another file of this run.\n")
                                            : ZeString(" already exists.\n"));
        // Outputs made before this one are taken too.
        taken.Add(ZeFile::ResolvePath(target));
        targets.Add(target);
    }
    return targets;
}

/// The largest magnitude over every channel of frames [from, to).
float OfflinePeak(const ZeSampleBuffer& buffer, int32_t from, int32_t to)
{
    float peak = 0.0f;
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
        for (int32_t i = from; i < to; ++i)
            peak = std::max(peak, std::fabs(buffer.GetChannel(c)[i]));
    return peak;
}
/// Seconds, "Off" at the range's top (no limit).
class AnalysisLengthBinding : public ZeValueBindingDouble
{
public:
    using ZeValueBindingDouble::ZeValueBindingDouble;

protected:
    ZeString FormatValue(double value) override
    {
        return value >= GetMaximum() - 1e-10 ? ZeString("Off") : ZeValueBindingDouble::FormatValue(value);
    }
};
} // namespace

std::function<void(ZeControl& window)> ZePluginOfflineTools::s_analysisWindowShown;

void ZePluginOfflineTools::AskAnalysisSettings(ZeAudioPlugin& plugin, double& start, double& maximumLength)
{
    ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    auto window = std::make_unique<ZeControl>(ze::detail::DialogRootFor(editor), ZeString("WAVAnalysisSettings"));
    ZeMakePluginWindow(*window, editor, ZeString("Analysis settings"));
    auto* row = new ZeSideLayout(window.get(), 2);
    auto* startKnob = new ZeKnob(window.get(), ZeString("Start"),
                                 new ZeValueBindingDouble(ZeValueRef<double>(&start), 0.0, 3600.0, 0.0), true);
    startKnob->SetCaptionContent(ZeContentPtr(ZeString("Start"), 0));
    auto* lengthKnob =
        new ZeKnob(window.get(), ZeString("MaxLength"),
                   new AnalysisLengthBinding(ZeValueRef<double>(&maximumLength), 0.0, 3600.0, 3600.0), true);
    lengthKnob->SetCaptionContent(ZeContentPtr(ZeString("Max length"), 0));
    row->AddControl(startKnob);
    row->AddControl(lengthKnob);
    // Closing the window in any way goes on with the run.
    if (s_analysisWindowShown)
        s_analysisWindowShown(*window);
    else
        window->RunModal();
}

namespace
{
/// A plug-in that asks for a least batch length (its tail, say) gets a shorter file lengthened
/// with silence to that length, so that what it makes after the file's end is written too.
void LengthenToBatchMinimum(ZeAudioPlugin& plugin, ZeSampleBuffer& buffer)
{
    const double seconds = plugin.GetBatchMinimumLength();
    if (!(seconds > 0.0))
        return;
    // Kept well inside the buffer's 32-bit length, whatever a plug-in answers.
    constexpr double kMostSamples = 1 << 30;
    const double samples = std::min(std::ceil(seconds * buffer.GetSampleRate()), kMostSamples);
    if (samples > buffer.GetLength())
        buffer.SetLength(static_cast<int32_t>(samples), true, false);
}
} // namespace

int32_t ZePluginOfflineTools::CountDistinctFiles(const ZeArray<ZeString>& files)
{
    ZeArray<ZeString> seen;
    for (int32_t f = 0; f < files.Count(); ++f)
    {
        const ZeString path = ZeFile::ResolvePath(files[f]);
        bool known = false;
        for (int32_t i = 0; i < seen.Count() && !known; ++i)
            known = seen[i] == path;
        if (!known)
            seen.Add(path);
    }
    return seen.Count();
}

ZeString ZePluginOfflineTools::ProcessAudioFiles(ZeAudioPlugin& plugin, const ZeArray<ZeString>& files, bool write,
                                                 bool analyse, double start, double maximumLength)
{
    if (plugin.IsBypassed())
        return ZeString("The bypass is enabled, disable it to make batch processing work.");
    if (analyse && ZeAudioPluginEditor::Of(plugin).GetEditorWindow())
        AskAnalysisSettings(plugin, start, maximumLength);
    // The wait cursor lasts for the whole run and is lifted before the caller shows the result.
    ZeWaitCursorGuard wait;
    std::unique_ptr<ZeProcessingDialog> dialog;
    if (ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow())
    {
        dialog = std::make_unique<ZeProcessingDialog>(editor, ZeContentPtr(ZeString("Processing files"), 0), 0.0,
                                                      static_cast<double>(files.Count()), 0.0, false, 1, ZeString());
        dialog->Show();
    }
    ZeLockGuard locked(plugin.GetPluginLock(), true, 1);
    ZeLockGuard processing(plugin.GetProcessLock(), true, 1);
    OfflineFormatGuard format(plugin);
    int32_t processed = 0;
    ZeString errors;
    ZeString notes;
    // Every output's name is settled before any file is written, so that none overwrites another file of the run.
    const ZeArray<ZeString> targets = BatchTargets(files, notes);
    for (int32_t f = 0; f < files.Count(); ++f)
    {
        const ZeString& path = files[f];
        const ZeString name = OfflineFileName(path);
        if (targets[f].IsEmpty())
        {
            if (dialog)
                dialog->AdvanceProgress(1.0, 0, false);
            continue;
        }
        try
        {
            if (dialog)
                dialog->SetText(ZeContentPtr(ZeString("Loading ").Append(name), 0), 0, true);
            ZeSampleBuffer buffer;
            buffer.LoadFile(path);
            if (buffer.GetChannelCount() > plugin.GetStride())
                throw ZeException(ZeString(), ZeString("Too many channels."));
            if (dialog)
                dialog->SetText(ZeContentPtr(ZeString("Processing ").Append(name), 0), 0, true);
            plugin.SetSampleRate(buffer.GetSampleRate());
            plugin.SetHostChannelCount(buffer.GetChannelCount());
            plugin.Setup();
            if (analyse)
                AnalyseFile(plugin, buffer, start, maximumLength);
            LengthenToBatchMinimum(plugin, buffer);
            const int32_t original = buffer.GetLength();
            const int32_t latency = write ? plugin.GetLatency() : 0;
            if (latency > 0)
                buffer.SetLength(original + latency, true, false);
            ProcessInPlace(plugin, buffer, 0, buffer.GetLength());
            if (write)
            {
                if (latency > 0)
                    buffer.RemoveFromStart(latency);
                const ZeString& target = targets[f];
                if (!IsWaveName(name))
                    buffer.SetBits(32);
                if (dialog)
                    dialog->SetText(ZeContentPtr(ZeString("Saving ").Append(OfflineFileName(target)), 0), 0, true);
                buffer.SaveWAVE(target, ZeString());
            }
            ++processed;
        }
        catch (const ZeException& failure)
        {
            errors.Append(path).Append(ZeString(": ")).Append(failure.GetMessage());
        }
        if (dialog)
            dialog->AdvanceProgress(1.0, 0, false);
    }
    ZeString result = ZeFormatter(ZeString("{0} files have been processed successfully.\n{1}"))
                          .AddInteger(processed)
                          .AddString(errors)
                          .GetText();
    if (!notes.IsEmpty())
        result.Append(errors.IsEmpty() ? ZeString() : ZeString("\n")).Append(notes);
    return result;
}

namespace
{
/// The editor shows what the processing has done so far.
void BringEditorUpToDate(ZeAudioPlugin& plugin)
{
    plugin.ProcessUpdate();
    if (ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow())
    {
        editor->ProcessMessages();
        editor->UpdateWindow();
    }
}
} // namespace

void ZePluginOfflineTools::PlayFileThroughPlugin(ZeAudioPlugin& plugin, const ZeString& path)
{
    BringEditorUpToDate(plugin);
    ZeSampleBuffer buffer;
    buffer.LoadFile(path);
    if (buffer.GetChannelCount() < 1)
        return;
    std::vector<float> unused;
    const std::vector<float*> pointers = OfflinePointers(plugin, buffer, unused.data(), true);
    std::vector<float*> block(pointers.size());
    plugin.Setup();
    ZeAudioTimeInfo time;
    // The editor is brought up to date when more than this many samples went through since the last
    // time: with blocks of 1024 after 47 blocks (48128 samples).
    constexpr int32_t kUpdateInterval = 48000;
    int32_t sinceUpdate = 0;
    for (int32_t done = 0; done < buffer.GetLength();)
    {
        const int32_t n = std::min(kOfflineBlock, buffer.GetLength() - done);
        for (size_t i = 0; i < pointers.size(); ++i)
            block[i] = pointers[i] + done;
        plugin.ProcessBlock(block.data(), block.data(), n, time);
        done += n;
        sinceUpdate += n;
        if (sinceUpdate > kUpdateInterval || done >= buffer.GetLength())
        {
            BringEditorUpToDate(plugin);
            sinceUpdate = 0;
        }
    }
}

ZeString ZePluginOfflineTools::GetTestLoopPath()
{
    return ZeFile::CombinePath(ZePluginRenderTest::GetTestFolder(), ZeString("loop.wav"));
}

void ZePluginOfflineTools::PlayTestLoop(ZeAudioPlugin& plugin)
{
    PlayFileThroughPlugin(plugin, GetTestLoopPath());
}

void ZePluginOfflineTools::GenerateImpulseResponse(ZeAudioPlugin& plugin, const ZeString& path)
{
    if (plugin.IsBypassed())
        throw ZeException(ZeString(), ZeString("The bypass is enabled, disable it to make the IR generator work."));
    ZeLockGuard locked(plugin.GetPluginLock(), true, 1);
    ZeLockGuard processing(plugin.GetProcessLock(), true, 1);
    const double rate = std::rint(plugin.GetSampleRate());
    const int32_t second = static_cast<int32_t>(rate);
    ZeSampleBuffer response;
    response.SetFormat(std::max(1, plugin.GetHostChannelCount()), rate, 60 * second, true);
    for (int32_t c = 0; c < response.GetChannelCount(); ++c)
        response.GetChannel(c)[0] = 1.0f;
    plugin.Setup();

    std::vector<float> scratch(kOfflineBlock, 0.0f);
    const std::vector<float*> pointers = OfflinePointers(plugin, response, scratch.data(), false);
    std::vector<float*> block(pointers.size());
    ZeAudioTimeInfo time;
    int32_t done = 0;
    int32_t left = response.GetLength();
    while (left > 0)
    {
        std::fill(scratch.begin(), scratch.end(), 0.0f);
        const int32_t n = std::min(left, kOfflineBlock);
        for (size_t i = 0; i < pointers.size(); ++i)
            block[i] = pointers[i] == scratch.data() ? scratch.data() : pointers[i] + done;
        plugin.ProcessBlock(block.data(), block.data(), n, time);
        if (done > second && OfflinePeak(response, done, done + n) < kSilence)
        {
            response.SetLength(done, false, false);
            break;
        }
        done += n;
        left -= n;
    }
    // The tail ends after the last sample above the silence threshold; sample 0 always stays.
    int32_t last = 0;
    for (int32_t i = response.GetLength() - 1; i >= 1 && last == 0; --i)
        for (int32_t c = 0; c < response.GetChannelCount(); ++c)
            if (std::fabs(response.GetChannel(c)[i]) > kSilence)
            {
                last = i;
                break;
            }
    if (response.GetLength() > 0)
        response.SetLength(last + 1, false, false);
    if (response.GetChannelCount() == 2)
    {
        bool same = true;
        for (int32_t i = 0; i < response.GetLength() && same; ++i)
            same = std::fabs(response.GetChannel(0)[i] - response.GetChannel(1)[i]) <= 1e-6f;
        if (same)
            response.SetChannelCount(1);
    }
    if (response.GetLength() == 0)
        throw ZeException(ZeString(), ZeString("The impulse response does nothing."));
    const float peak = OfflinePeak(response, 0, response.GetLength());
    const double decibels = peak > 0.0f ? 20.0 * std::log10(static_cast<double>(peak)) : -1e300;
    response.SetBits(decibels >= -40.0 && decibels <= 0.0 ? 24 : 32);
    response.SaveWAVE(path, ZeString());
}

void ZePluginOfflineTools::BenchmarkWorker(ZeAudioPlugin& plugin, Benchmark& result)
{
    result.seconds = -1.0;
    try
    {
        ZeLockGuard locked(plugin.GetPluginLock(), true, 1);
        ZeLockGuard processing(plugin.GetProcessLock(), true, 1);
        OfflineFormatGuard format(plugin);
        plugin.Setup();
        ZeThread::SetCurrentThreadPriority(5);
        constexpr int32_t kBlock = 256;
        const int32_t stride = std::max(1, plugin.GetStride());
        const int32_t inputBuses = plugin.GetInputBusCount();
        const int32_t outputBuses = std::max(1, plugin.GetOutputBusCount());
        std::vector<std::vector<float>> inputStore(static_cast<size_t>(inputBuses * stride),
                                                   std::vector<float>(kBlock));
        uint64_t state = ZeGlobalRandom::GetState();
        for (auto& channel : inputStore)
            for (float& sample : channel)
            {
                state = ZeGlobalRandom::Advance(state);
                const uint64_t u = state >> 16;
                sample = static_cast<float>(static_cast<double>(u + u / 4294967295u) * 4.656612874161595e-10 - 1.0);
            }
        std::vector<std::vector<float>> outputStore(static_cast<size_t>(outputBuses * stride),
                                                    std::vector<float>(kBlock, 0.0f));
        std::vector<float*> inputs(static_cast<size_t>(std::max(inputBuses, 1) * stride), nullptr);
        std::vector<float*> outputs;
        for (size_t i = 0; i < inputStore.size(); ++i)
            inputs[i] = inputStore[i].data();
        for (auto& channel : outputStore)
            outputs.push_back(channel.data());
        if (inputBuses == 0)
        {
            const uint8_t note[4] = {kMidiNoteOn, 40, 127, 0};
            plugin.ScheduleMIDIEvent(0, note);
        }
        const int32_t blocks = static_cast<int32_t>(std::rint(plugin.GetSampleRate())) * 30 / kBlock;
        ZeAudioTimeInfo time;
        const auto begin = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < blocks; ++i)
        {
            plugin.ProcessBlock(inputBuses > 0 ? inputs.data() : nullptr, outputs.data(), kBlock, time);
            result.progress = static_cast<double>(i) / blocks;
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
        result.seconds = static_cast<double>(static_cast<float>(elapsed.count()) * 1e-6f);
        plugin.Setup();
    }
    catch (const ZeException& failure)
    {
        result.seconds = -1.0;
        result.failure = failure.GetMessage();
    }
}

ZeString ZePluginOfflineTools::FormatBenchmarkResult(double t)
{
    return ZeFormatter(ZeString("Audio stream length: <l1>{0.2} seconds</l1><p><p>Processing time: <l1>{1.2} "
                                "seconds</l1><p><p>Single core CPU usage: <l1>{2.2}%</l1><p><p>Single core can run: "
                                "<l1>{3.1} instances</l1><p><p>The presented results are performing processing in the "
                                "main thread, so the results in your host may be different depending on "
                                "multithreading settings. The results are also affected by your current project "
                                "settings, background applications etc. The benchmark does NOT take into account "
                                "multi-core capabilities of your system as these are controlled solely by the host."))
        .AddInteger(30)
        .AddDouble(t)
        .AddDouble(t * 3.3333333333333335)
        .AddDouble(30.0 / t)
        .GetText();
}

void ZePluginOfflineTools::RunBenchmark(ZeAudioPlugin& plugin)
{
    Benchmark result;
    ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    std::unique_ptr<ZeProcessingDialog> dialog;
    if (editor)
    {
        dialog = std::make_unique<ZeProcessingDialog>(editor, ZeContentPtr(ZeString("Performing benchmark"), 0), 0.0,
                                                      1.0, 0.0, false, 1, ZeString());
        dialog->Show();
    }
    {
        // The wait cursor lasts while the measurement runs, and ends before the dialog closes.
        ZeWaitCursorGuard wait;
        ZeThread thread;
        thread.SetBody(
            [&plugin, &result]
            {
                BenchmarkWorker(plugin, result);
                return 0;
            });
        thread.SetPriority(5);
        thread.Start();
        // The progress bar moves once a second; the end of the run is noticed sooner.
        auto shown = std::chrono::steady_clock::now();
        while (thread.GetState() == ZeThread::kStarted)
        {
            ZeThread::Sleep(20);
            if (dialog && std::chrono::steady_clock::now() - shown >= std::chrono::seconds(1))
            {
                shown = std::chrono::steady_clock::now();
                dialog->SetTextAndRange(ZeContentPtr(ZeString("Performing benchmark"), 0), 0.0, 1.0,
                                        result.progress.load(), 0, true);
            }
        }
        thread.Stop();
    }
    dialog.reset();
    // A failed measurement (locks busy, an exception) keeps its time of -1 and is reported as such:
    // -1 seconds, -3.33 % and -30.0 instances.
    const ZeString markup = FormatBenchmarkResult(result.seconds.load());
    ZeContentPtr content;
    content.Edit().SetSTMLText(markup);
    // Without a window of ours the box is the platform's, which shows plain text only: the content keeps the same
    // lines without their markup beside the document (not painted, only read as the content's text).
    ZeString plain = markup;
    plain.ReplaceAll(ZeString("<p>"), ZeString("\n"), false);
    ZeHTMLToText(plain);
    content.Edit().text = plain;
    ShowInformationBox(editor, content, ZeString("Benchmark results"));
}

void ZePluginOfflineTools::RunRenderTool(ZeAudioPlugin& plugin, int32_t tool)
{
    // The caption buttons of the compact editor ask for their files themselves, then run the same
    // actions as the toolbar's file buttons.
    ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
    ZeArray<ZeString> files;
    if (tool == 2)
    {
        // One group of one extension: a typed "ir" is saved as "ir.wav".
        ZeFileTypeFilterList waveFiles;
        waveFiles.Add(ZeString("WAV files"), ZeString("wav"));
        ZeString path;
        if (ZeSelectFile(editor, ZeString("ImpulseResponse"), true, ZeString("Generate impulse response"), &waveFiles,
                         ZeString(), path))
        {
            files.Add(path);
            ZeAudioPluginEditor::Of(plugin).OnGenerateImpulseResponse(files);
        }
        return;
    }
    // Every file marked in the window (Ctrl+click, Shift+click) goes through the batch in list order.
    if (!ZeSelectFiles(editor, ZeString("BatchProcessing"), plugin.GetEditorOptions().batchSaveMode,
                       ZeString::FromUTF8(tool == 0 ? "Process audio files" : "Analyse and process audio files"),
                       &ZeFileTypeFilterList::AudioFiles(), ZeString(), files))
        return;
    if (tool == 0)
        ZeAudioPluginEditor::Of(plugin).OnProcessAudioFiles(files);
    else
        ZeAudioPluginEditor::Of(plugin).OnAnalyseAndProcessAudioFiles(files);
}
