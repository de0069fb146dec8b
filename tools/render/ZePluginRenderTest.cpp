// ZePluginRenderTest: renders a plug-in reproducibly and compares the renderings with a reference.
#include "tools/render/ZePluginRenderTest.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/files/ZeWaveStreamWriter.h"
#include "audio/midi/ZeMIDIFile.h"
#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileFinder.h"
#include "core/module/ZeModule.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/ZeHashedString.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "core/threads/ZeRaisedPriority.h"
#include "core/threads/ZeThread.h"
#include "dialogs/ZeEditDialog.h"
#include "dialogs/ZeProcessingDialog.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tools/maintenance/ZeProcessingSettingsGuard.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
ZeString g_testFolderOverride;

constexpr int32_t kRenderBlockCapacity = 1024;
constexpr double kRenderTempo = 120.0;

/// The parts one after the other.
template <typename... Parts> ZeString RenderText(const Parts&... parts)
{
    ZeString text;
    (text.Append(parts), ...);
    return text;
}

/// Rounds to the nearest integer, halves to even.
int32_t RoundEven(double x)
{
    return static_cast<int32_t>(std::nearbyint(x));
}

/// One MIDI event of the test sequence: its sample position and bytes.
struct RenderEvent
{
    int32_t position;
    std::array<uint8_t, 3> bytes;
    /// The velocity the MIDI file gives a note-off (the note's own).
    uint8_t fileVelocity;
};

/// The fixed sequence: controller 1, centre bend, ten chords with controller moves, two bends.
std::vector<RenderEvent> BuildSequence(int32_t n, bool hasInputs, bool pitchBend)
{
    std::vector<RenderEvent> events;
    events.push_back({0, {kMidiControlChange, 1, static_cast<uint8_t>(RoundEven(69.85))}, 0});
    if (pitchBend)
        events.push_back({0, {kMidiPitchBend, 0, 64}, 0});
    const int32_t v = n / 11;
    const int32_t s = n / 256;
    const int32_t k = hasInputs ? 1 : 0;
    for (int32_t i = 0; i < 10; ++i)
    {
        const int32_t h = (i % 2 == 0) ? 1 : -1;
        const auto velocity = static_cast<uint8_t>(RoundEven(127.0 * (0.66666 + 0.0333333 * h * i)));
        for (int32_t t = 0; t <= i % 4; ++t)
        {
            const auto note = static_cast<uint8_t>(64 - 4 * h * i + 6 * t);
            events.push_back({v * (i + k) + 1024 + t * s, {kMidiNoteOn, note, velocity}, velocity});
            events.push_back({v * (i + k + 1) + t * s, {kMidiNoteOff, note, 0}, velocity});
        }
        const auto value = static_cast<uint8_t>(std::min(RoundEven(63.5 + 31.75 * (i % 3)), 127));
        events.push_back({(i + 1) * (n / 13), {kMidiControlChange, 1, value}, value});
    }
    if (pitchBend)
    {
        events.push_back({RoundEven(0.7 * n), {kMidiPitchBend, 0, 0}, 0});
        events.push_back({RoundEven(0.8 * n), {kMidiPitchBend, 127, 127}, 127});
    }
    return events;
}

/// The largest absolute sample of channels 0 and 1 over frames [first, last).
float PeakOf(const ZeSampleBuffer& buffer, int32_t first, int32_t last)
{
    float peak = 0.0f;
    for (int32_t c = 0; c < std::min(2, buffer.GetChannelCount()); ++c)
    {
        const float* x = buffer.GetChannel(c);
        for (int32_t i = first; i < last; ++i)
            peak = std::max(peak, std::fabs(x[i]));
    }
    return peak;
}

/// The plug-in's multiparameters (none when it has no list).
ZeMultiParameterList* MultiParametersOf(ZeAudioPlugin& plugin)
{
    return plugin.GetMultiParameters();
}

/// Step 3 of a pass: every named multiparameter but a randomizer trigger ends its transition and
/// applies its value (unless it drives other multiparameters).
void SettleMultiParameters(ZeAudioPlugin& plugin)
{
    ZeMultiParameterList* list = MultiParametersOf(plugin);
    if (!list)
        return;
    for (int32_t i = 0; i < list->GetCount(); ++i)
    {
        ZeMultiParameter& multi = list->Get(i);
        if (multi.Name.IsEmpty() || (multi.Mode == ZeMultiParameter::kTrigger && multi.Randomizer))
            continue;
        multi.ResetTransition();
        if (!multi.ControlsMPs)
            multi.ApplyValue(false, false);
    }
}

/// The three moved multiparameters (-1: none) of a plug-in: from the name-and-device seed.
std::array<int32_t, 3> ChooseMoves(ZeAudioPlugin& plugin, uint64_t& seed)
{
    std::array<int32_t, 3> slots{-1, -1, -1};
    std::vector<int32_t> candidates;
    if (ZeMultiParameterList* list = MultiParametersOf(plugin))
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (!list->Get(i).Name.IsEmpty() && list->Get(i).GUIRandomizable)
                candidates.push_back(i);
    // The plug-in's name followed by its current device's: each device of a plug-in moves its own
    // multiparameters to values of its own, the same in every run.
    seed = ZeHashedString(ZeString(plugin.GetName()).Append(plugin.GetCurrentDeviceName())).Hash();
    const auto count = static_cast<int32_t>(candidates.size());
    for (int32_t j = 0; j < 3; ++j)
    {
        if (count <= 3)
        {
            if (j < count)
                slots[static_cast<size_t>(j)] = candidates[static_cast<size_t>(j)];
            continue;
        }
        seed = ZeGlobalRandom::Advance(seed);
        slots[static_cast<size_t>(j)] = candidates[static_cast<size_t>((seed >> 16) % uint64_t(count - 1))];
    }
    return slots;
}

/// The settings of the plug-in saved into (or loaded from) the tree.
void StoreTestSettings(ZeAudioPlugin& plugin, ZeXMLElement& tree, bool saving)
{
    ZeStoreContext context{saving ? ZeStoreContext::kSaving : 0u, &tree};
    plugin.StoreSettings(context, true, true);
}

/// Writes the bytes as the scratch file at path unless the file already holds exactly these bytes:
/// the run's MIDI sequence and settings are the same run after run, and a file replaced by its own
/// bytes only costs the disk the old file's release.
void WriteScratchFileIfChanged(const ZeString& path, ZeMemoryStream& bytes)
{
    const int64_t size = bytes.GetSize();
    if (ZeFile::FileExists(path, false))
    {
        ZeFileStream old(path, ZeFileStream::kRead);
        if (old.GetSize() == size)
        {
            std::vector<uint8_t> held(static_cast<size_t>(size));
            if (old.Read(held.data(), size) == size &&
                (size == 0 || std::memcmp(held.data(), bytes.GetData(), static_cast<size_t>(size)) == 0))
                return;
        }
    }
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    file.SetDurability(ZeFileStream::Durability::Scratch);
    file.Write(bytes.GetData(), size);
    file.Close();
}

/// Writes the two channels of the rendering to path as a 32-bit float WAVE file.
void WriteRendering(const ZeSampleBuffer& rendering, const ZeString& path, ZeFileStream::Durability durability)
{
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    file.SetDurability(durability);
    ZeWaveStreamWriter writer;
    writer.Open(file, 2, rendering.GetSampleRate(), 32, true);
    writer.Write(rendering);
    writer.Close();
    file.Close();
}

/// One rendering of the test into rendering (two channels of 32-bit floats, as its file stores
/// them), with the sequence's MIDI file written as a scratch file, which need not wait for the disk.
void RenderPass(ZeAudioPlugin& plugin, const ZeSampleBuffer& signal, const ZeSampleBuffer& sideChain,
                ZeSampleBuffer& rendering)
{
    const int32_t n = signal.GetLength();
    const double fs = signal.GetSampleRate();
    rendering.SetFormat(2, fs, n, true);
    rendering.SetBits(32);

    plugin.SetSampleRate(fs);
    plugin.SetHostChannelCount(2);
    SettleMultiParameters(plugin);
    ZeGlobalRandom::SetState(0);
    plugin.Setup();

    // The sequence goes to the plug-in's queue and, at 2 x position / fs quarter notes, to the file.
    const bool pitchBend = plugin.GetName().FindNoCase(ZeString("ZeKestrin")) < 0;
    const std::vector<RenderEvent> events = BuildSequence(n, plugin.GetInputBusCount() != 0, pitchBend);
    {
        ZeMemoryStream midiFile;
        ZeMIDIFileWriter midi;
        midi.Begin(midiFile, 4, kRenderTempo);
        bool dispatched = false;
        for (const RenderEvent& e : events)
        {
            if (!dispatched && e.position > 0)
            {
                plugin.ProcessQueuedMIDIEvents(0, false);
                dispatched = true;
            }
            const uint8_t message[4] = {e.bytes[0], e.bytes[1], e.bytes[2], 0};
            plugin.ScheduleMIDIEvent(e.position, message);
            ZeMIDIMessage m;
            m.status = e.bytes[0];
            m.data1 = e.bytes[1];
            m.data2 = (e.bytes[0] & kMidiKindMask) == kMidiNoteOff ? e.fileVelocity : e.bytes[2];
            midi.AddEvent(2.0 * e.position / fs, m);
        }
        midi.Finish();
        WriteScratchFileIfChanged(
            ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::Temp), ZeString("plugintest.mid")), midiFile);
    }

    uint64_t seed = 0;
    const std::array<int32_t, 3> moves = ChooseMoves(plugin, seed);
    const std::array<int32_t, 3> moveTimes{static_cast<int32_t>(0.25 * n), static_cast<int32_t>(0.5 * n),
                                           static_cast<int32_t>(0.75 * n)};

    const int32_t stride = std::max(plugin.GetStride(), 2);
    const int32_t buses = std::max(plugin.GetInputBusCount(), 2);
    std::vector<std::vector<float>> inputStore(static_cast<size_t>(stride * buses),
                                               std::vector<float>(kRenderBlockCapacity, 0.0f));
    std::vector<std::vector<float>> outputStore(static_cast<size_t>(stride),
                                                std::vector<float>(kRenderBlockCapacity, 0.0f));
    std::vector<float*> inputs;
    std::vector<float*> outputs;
    for (auto& channel : inputStore)
        inputs.push_back(channel.data());
    for (auto& channel : outputStore)
        outputs.push_back(channel.data());

    ZeAudioTimeInfo time;
    time.tempo = kRenderTempo;
    time.flags = ZeAudioTimeInfo::kPlaying;
    uint64_t u = 0;
    size_t nextMove = 0;
    for (int32_t p = 0; p < n;)
    {
        if (nextMove < moves.size() && p > moveTimes[nextMove])
        {
            if (moves[nextMove] >= 0)
            {
                seed = ZeGlobalRandom::Advance(seed);
                uint32_t x = static_cast<uint32_t>(seed >> 16);
                if (x == 0xFFFFFFFFu)
                    x = 0;
                const double value = static_cast<double>(x) * 4294967297.0 / 18446744073709551616.0;
                ZeMultiParameter& multi = MultiParametersOf(plugin)->Get(moves[nextMove]);
                multi.SetValue(value);
                multi.ApplyValue(true, true);
            }
            ++nextMove;
        }
        u = ZeGlobalRandom::Advance(u);
        const int32_t length = std::max(1, std::min(n - p, static_cast<int32_t>((u >> 16) % 1024)));
        for (int32_t c = 0; c < 2; ++c)
        {
            std::copy_n(signal.GetChannel(c) + p, length, inputStore[static_cast<size_t>(c)].data());
            std::copy_n(sideChain.GetChannel(c) + p, length, inputStore[static_cast<size_t>(stride + c)].data());
        }
        plugin.ProcessBlock(inputs.data(), outputs.data(), length, time);
        for (int32_t c = 0; c < 2; ++c)
            std::copy_n(outputStore[static_cast<size_t>(c)].data(), length, rendering.GetChannel(c) + p);
        p += length;
    }
}

/// "" when the rendering matches the reference within the threshold (no file of it is left at
/// path), else the failure text, with the rendering saved at path and the difference beside it.
ZeString Compare(const ZeSampleBuffer& reference, const ZeSampleBuffer& rendering, const ZeString& path, int32_t n,
                 float threshold)
{
    if (rendering.GetChannelCount() < 2 || rendering.GetLength() < n)
        throw ZeException(ZeString(), ZeString("Invalid file contents."), ZeErrorCode::InvalidContent);
    ZeSampleBuffer difference;
    difference.SetFormat(2, rendering.GetSampleRate(), n, true);
    difference.SetBits(32);
    for (int32_t c = 0; c < 2; ++c)
    {
        const float* a = rendering.GetChannel(c);
        const float* b = reference.GetChannel(c);
        float* d = difference.GetChannel(c);
        for (int32_t i = 0; i < n; ++i)
            d[i] = a[i] - b[i];
    }
    const ZeString diffPath = RenderText(path, ZeString(".diff.wav"));
    if (PeakOf(difference, 0, n) <= threshold)
    {
        // A rendering that matches is not kept (one of an earlier failed run goes).
        if (ZeFile::FileExists(path, false))
            ZeFile::Delete(path);
        if (ZeFile::FileExists(diffPath, false))
            ZeFile::Delete(diffPath);
        return ZeString();
    }
    ZeString log;
    for (int32_t j = 0; j < 10; ++j)
    {
        if (j > 0)
            log.Append(ZeString(", "));
        const float m = PeakOf(difference, j * n / 10, (j + 1) * n / 10);
        if (m > threshold)
            log.Append(ZeString::FromInteger(std::lround(std::log(double(m)) * 8.685889638065037)));
    }
    int64_t above = 0;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < n; ++i)
            above += std::fabs(difference.GetChannel(c)[i]) > threshold ? 1 : 0;
    const double share = 100.0 * static_cast<double>(above) / (2.0 * n);
    WriteRendering(rendering, path, ZeFileStream::Durability::Scratch);
    difference.SaveWAVE(diffPath, ZeString());
    return ZeFormatter(ZeString("Maximum differenece exceeded, chance {0.4}%, log : {1}"))
        .AddDouble(share)
        .AddString(log)
        .GetText();
}

/// The millisecond clock of the timing table.
uint32_t Milliseconds()
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
} // namespace

ZeString ZePluginRenderTest::GetTestFolder()
{
    if (!g_testFolderOverride.IsEmpty())
        return g_testFolderOverride;
    const ZeString& setting = ZeGetGlobalSettings().renderTestFolder;
    if (!setting.IsEmpty())
        return setting;
    return ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::UserData), ZeString("RenderTests"));
}

void ZePluginRenderTest::SetTestFolder(const ZeString& folder)
{
    g_testFolderOverride = folder;
}

void ZePluginRenderTest::WriteTestSignal(const ZeString& path)
{
    constexpr double kRate = 48000.0;
    constexpr int32_t kLength = 24000;
    ZeSampleBuffer signal;
    signal.SetFormat(2, kRate, kLength, true);
    signal.SetBits(32);
    // A logarithmic chirp of a quarter second from 40 Hz to 16 kHz at -12 dBFS.
    const double f0 = 40.0;
    const double f1 = 16000.0;
    const double rate = std::log(f1 / f0);
    const double amplitude = std::pow(10.0, -12.0 / 20.0);
    for (int32_t i = 0; i < 12000; ++i)
    {
        // t runs from 0 to 1 over the sweep's 0.25 s; the frequency is f0 e^(rate t).
        const double t = i / 12000.0;
        const double phase = 2.0 * 3.14159265358979323846 * f0 * 0.25 * (std::exp(rate * t) - 1.0) / rate;
        signal.GetChannel(0)[i] = static_cast<float>(amplitude * std::sin(phase));
        signal.GetChannel(1)[i] = static_cast<float>(amplitude * std::cos(phase));
    }
    // An eighth of a second of seeded noise at -18 dBFS, then silence.
    uint64_t state = 12345;
    const double noise = std::pow(10.0, -18.0 / 20.0);
    for (int32_t i = 12000; i < 18000; ++i)
        for (int32_t c = 0; c < 2; ++c)
        {
            state = ZeGlobalRandom::Advance(state);
            const double u = static_cast<double>(state >> 16) / 4294967296.0;
            signal.GetChannel(c)[i] = static_cast<float>(noise * (2.0 * u - 1.0));
        }
    ZeFile::CreatePath(ZeFile::GetDirectory(path));
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    signal.WriteWAVE(file, ZeString());
    file.Close();
}

ZeString ZePluginRenderTest::EnsureTestSignal()
{
    const ZeString path = ZeFile::CombinePath(GetTestFolder(), ZeString("testsignal.wav"));
    if (!ZeFile::FileExists(path, false))
        WriteTestSignal(path);
    return path;
}

ZeString ZePluginRenderTest::RunRenderTest(ZeAudioPlugin& plugin, const ZeString& referencePath)
{
    ZeEnableDenormalFlush();
    ZeXMLElement saved(ZeString("TestSettings"));
    try
    {
        ZeSampleBuffer signal;
        signal.LoadWAVE(ZeFile::CombinePath(GetTestFolder(), ZeString("testsignal.wav")));
        if (signal.GetChannelCount() < 2)
            throw ZeException(ZeString(), ZeString("The test signal must have two channels."));
        ZeSampleBuffer sideChain;
        sideChain.SetFormatLike(signal, false);
        for (int32_t c = 0; c < signal.GetChannelCount(); ++c)
            std::copy_n(signal.GetChannel(c), signal.GetLength(), sideChain.GetChannel(c));
        const int32_t n = signal.GetLength();

        const bool hadReference = ZeFile::FileExists(referencePath, false);
        const ZeString first = hadReference ? RenderText(referencePath, ZeString(".B.wav")) : referencePath;
        const ZeString second = RenderText(referencePath, ZeString(".C.wav"));

        StoreTestSettings(plugin, saved, true);
        plugin.m_testMode = true;
        ZeSampleBuffer firstRendering;
        ZeSampleBuffer secondRendering;
        RenderPass(plugin, signal, sideChain, firstRendering);
        // The first run's rendering becomes the reference, on the disk before it counts.
        if (!hadReference)
            WriteRendering(firstRendering, referencePath, ZeFileStream::Durability::Durable);
        StoreTestSettings(plugin, saved, false);
        {
            // The settings of the run, for a look after a failure: a scratch file.
            ZeMemoryStream settings;
            saved.SaveXML(settings, false, false);
            WriteScratchFileIfChanged(
                ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::Temp), ZeString("testsettings.xml")),
                settings);
        }
        RenderPass(plugin, signal, sideChain, secondRendering);
        StoreTestSettings(plugin, saved, false);

        ZeSampleBuffer reference;
        reference.LoadWAVE(referencePath);
        if (reference.GetChannelCount() < 2 || reference.GetLength() < n)
            throw ZeException(ZeString(), ZeString("Invalid file contents."), ZeErrorCode::InvalidContent);
        const float threshold = std::max(1e-10f, PeakOf(reference, 0, reference.GetLength())) * 1e-4f;
        ZeString result;
        if (hadReference)
            result = Compare(reference, firstRendering, first, n, threshold);
        if (result.IsEmpty())
            result = Compare(reference, secondRendering, second, n, threshold);
        else
            WriteRendering(secondRendering, second, ZeFileStream::Durability::Scratch); // kept for a look
        plugin.m_testMode = false;
        return result;
    }
    catch (const ZeException& failure)
    {
        // The settings stay as the failed rendering left them, for a look at what failed.
        plugin.m_testMode = false;
        return RenderText(ZeString("EXCEPTION: "), failure.GetMessage());
    }
}

void ZePluginRenderTest::SaveRenderTest(ZeAudioPlugin& plugin)
{
    try
    {
        ZeLockGuard locked(plugin.GetPluginLock(), true, 1);
        ZeLockGuard processing(plugin.GetProcessLock(), true, 1);
        ZeProcessingSettingsGuard format(plugin);
        const ZeString reference =
            ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::Temp), ZeString("testout.wav"));
        if (ZeFile::FileExists(reference, false))
            ZeFile::Delete(reference);
        const ZeString result = RunRenderTest(plugin, reference);
        if (!result.IsEmpty())
            ShowErrorBox(ZeAudioPluginEditor::Of(plugin).GetEditorWindow(), ZeContentPtr(result, 0), ZeString());
    }
    catch (const ZeException& failure)
    {
        ShowErrorBox(ZeAudioPluginEditor::Of(plugin).GetEditorWindow(), ZeContentPtr(failure.GetMessage(), 0),
                     ZeString());
    }
}

ZeString ZePluginRenderTest::RunRenderTests(ZeAudioPlugin& plugin, bool show, ZeStream* timing, const ZeString& prefix)
{
    // Best effort: the run's timings mean more when nothing else takes the core. The priority
    // comes back down when the run ends, so a refused or finished raise leaves nothing behind.
    ZeRaisedPriority raised(5);
    // Loading the settings files opens no "Parameter replacement log" window during the run.
    const bool showLog = plugin.ShowsReplacementLog();
    plugin.SetShowsReplacementLog(false);
    struct LogSwitch
    {
        ZeAudioPlugin& plugin;
        bool on;
        ~LogSwitch() { plugin.SetShowsReplacementLog(on); }
    } logSwitch{plugin, showLog};
    ZeLockGuard locked(plugin.GetPluginLock(), true, 1);
    ZeLockGuard processing(plugin.GetProcessLock(), true, 1);
    ZeProcessingSettingsGuard format(plugin);
    const ZeString folder = ZeFile::CombinePath(GetTestFolder(), plugin.GetName());
    if (!ZeFile::DirectoryExists(folder, false))
        return ZeString();

    ZeFileStream log(ZeFile::CombinePath(folder, ZeString("log.txt")), ZeFileStream::kWrite | ZeFileStream::kCreate);
    ZeArray<ZeString> files;
    ZeFile::GetFileList(false, true, ZeString(), folder, false, files, nullptr, nullptr);
    ZeFile::FilterByExtensions(files, ZeString("FXP;zesettings"), false);

    std::unique_ptr<ZeProcessingDialog> dialog;
    if (ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow())
    {
        dialog = std::make_unique<ZeProcessingDialog>(editor, ZeContentPtr(plugin.GetName(), 0), 0.0,
                                                      static_cast<double>(files.Count()), 0.0, false, 1,
                                                      RenderText(ZeString("Testing "), plugin.GetName()));
        dialog->Show();
    }
    ZeString summary;
    for (int32_t i = 0; i < files.Count(); ++i)
    {
        ZeString path = files[i];
        const uint32_t start = Milliseconds();
        log.WriteText(path);
        log.Flush();
        if (ZeFile::GetFileExtension(path).EqualsNoCase(ZeString("fxp")))
        {
            // An fxp file is the settings behind a 60-byte chunk header; it becomes a settings file.
            // The fxp file goes only once its settings file is written: a failed write ends the
            // run with its error and leaves the fxp file.
            ZeFileStream fxp(path, ZeFileStream::kRead);
            fxp.Seek(60, ZeSeekOrigin::Begin);
            ZeXMLElement tree;
            tree.LoadFromStream(fxp);
            fxp.Close();
            StoreTestSettings(plugin, tree, false);
            const ZeString converted = ZeFile::ChangeExtension(path, ZeString("zesettings"));
            plugin.WriteSettingsFile(converted, true);
            ZeFile::Delete(path);
            path = converted;
        }
        plugin.LoadSettingsFile(path);
        const uint32_t loaded = Milliseconds() - start;
        const ZeString result = RunRenderTest(plugin, RenderText(path, ZeString(".wav")));
        if (!result.IsEmpty())
        {
            summary.Append(
                RenderText(ZeString("    \""), ZeFile::GetFileName(path), ZeString("\" : "), result, ZeString("\n")));
            log.WriteLine(RenderText(ZeString("    : "), result), true);
        }
        else
            log.WriteLine(ZeString(), true);
        if (timing)
            timing->WriteLine(RenderText(prefix, ZeString(";"), ZeFile::GetFileNameWithoutExtension(path),
                                         ZeString(";"), ZeString::FromInteger(loaded), ZeString(";"),
                                         ZeString::FromInteger(Milliseconds() - start)),
                              true);
        if (dialog)
            dialog->AdvanceProgress(1.0, 0, false);
    }
    dialog.reset();
    log.Close();
    if (show && !summary.IsEmpty())
        ShowTextDialog(ZeAudioPluginEditor::Of(plugin).GetEditorWindow(),
                       ZeString("Testing finished with following results"), summary);
    return summary;
}

ZePluginSkipList ZePluginRenderTest::s_neverTested;

bool ZePluginSkipList::Skips(const ZeString& name, PrefixRule rule) const
{
    for (const ZeString& skipped : names)
        if (name.EqualsNoCase(skipped))
            return true;
    for (const ZeString& prefix : prefixes)
    {
        // A prefix is the product's name as it is spelled: compared with regard to case.
        const int32_t length = prefix.Length();
        if (length == 0 || name.Length() < length || name.Mid(0, length) != prefix)
            continue;
        if (rule == PrefixRule::NameItselfToo || name.Length() > length)
            return true;
    }
    return false;
}

ZeString ZePluginRenderTest::RunRenderTestsForAllPlugins(ZeAudioPlugin* current,
                                                         const ZePluginFactoryRegistry& registry, bool show)
{
    ZeLockGuard locked(current ? &current->GetPluginLock() : nullptr, true, 1);
    ZeLockGuard processing(current ? &current->GetProcessLock() : nullptr, true, 1);
    std::unique_ptr<ZeProcessingSettingsGuard> format;
    if (current)
        format = std::make_unique<ZeProcessingSettingsGuard>(*current);
    const ZeString folder = GetTestFolder();
    for (int32_t i = 0; i < registry.GetCount(); ++i)
    {
        const ZeString log = ZeFile::CombinePath(ZeFile::CombinePath(folder, registry.GetName(i)), ZeString("log.txt"));
        if (ZeFile::FileExists(log, false))
            ZeFile::Delete(log);
    }
    ZeString summary;
    ZeFileStream timing(ZeFile::CombinePath(folder, ZeString("testallplugins_performance.csv")),
                        ZeFileStream::kWrite | ZeFileStream::kCreate);
    const uint32_t runStart = Milliseconds();
    uint32_t testSum = 0;
    // The run can take long: its progress goes over the registered names, the one under test named.
    std::unique_ptr<ZeProcessingDialog> dialog;
    if (ZeControl* editor = current ? ZeAudioPluginEditor::Of(current)->GetEditorWindow() : nullptr)
    {
        const ZeString title("Testing all plugins");
        dialog = std::make_unique<ZeProcessingDialog>(editor, ZeContentPtr(title, 0), 0.0,
                                                      static_cast<double>(registry.GetCount()), 0.0, false, 1, title);
        dialog->Show();
    }
    for (int32_t i = 0; i < registry.GetCount(); ++i)
    {
        const ZeString name = registry.GetName(i);
        if (dialog)
            dialog->AdvanceProgress(1.0, 0, false);
        if (s_neverTested.Skips(name, ZePluginSkipList::PrefixRule::NameItselfToo) ||
            !ZeFile::DirectoryExists(ZeFile::CombinePath(folder, name), false))
            continue;
        if (dialog)
            dialog->SetText(ZeContentPtr(name, 0), 0, true);
        const uint32_t totalStart = Milliseconds();
        uint32_t testTime = 0;
        // A plug-in that cannot be made, or whose run fails outside its rendering (an unreadable file, an unwritable
        // log), ends the whole run; the guards and locks are given back on the way out.
        {
            std::unique_ptr<ZeAudioPlugin> plugin = registry.CreatePluginForHost(name, nullptr);
            if (plugin->GetName().IsEmpty())
                plugin->SetName(name);
            plugin->InitializePlugin();
            const uint32_t testStart = Milliseconds();
            const ZeString result = RunRenderTests(*plugin, false, &timing, name);
            testTime = Milliseconds() - testStart;
            plugin.reset();
            summary.Append(result.IsEmpty() ? RenderText(name, ZeString(": OK\n"))
                                            : RenderText(name, ZeString(":\n"), result, ZeString("\n")));
        }
        timing.WriteLine(RenderText(name, ZeString(";;"), ZeString::FromInteger(testTime), ZeString(";"),
                                    ZeString::FromInteger(Milliseconds() - totalStart)),
                         true);
        testSum += testTime;
    }
    dialog.reset();
    timing.WriteLine(RenderText(ZeString("Total;"), ZeString::FromInteger(testSum), ZeString(";"),
                                ZeString::FromInteger(Milliseconds() - runStart)),
                     true);
    timing.Close();
    if (show && !summary.IsEmpty())
    {
        ShowTextDialog(current ? ZeAudioPluginEditor::Of(current)->GetEditorWindow() : nullptr,
                       ZeString("Testing finished with following results"), summary);
        ZeFileStream text(ZeFile::CombinePath(folder, ZeString("testallplugins.txt")),
                          ZeFileStream::kWrite | ZeFileStream::kCreate);
        text.WriteText(summary);
        text.Close();
    }
    return summary;
}

void ZePluginRenderTest::RunDeveloperTool(ZeAudioPlugin& plugin, const ZeString& tool,
                                          const ZePluginFactoryRegistry* registry)
{
    if (tool == ZeString("Save test"))
        SaveRenderTest(plugin);
    else if (tool == ZeString("Test"))
        RunRenderTests(plugin, true, nullptr, ZeString());
    else if (tool == ZeString("Test all plugins") && registry)
        RunRenderTestsForAllPlugins(&plugin, *registry, true);
}
