// ZePluginModulation: auto-gain, the entry point and its offline measurements (an instrument's four
// held notes K-weighted, an effect's ten seconds of pink noise through the loudness meter). It lies
// with the output gain's search, which looks at the multiparameters.
#include "modulation/ZePluginModulation.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/files/ZeWaveStreamWriter.h"
#include "audio/midi/ZeMIDIStatus.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "core/threads/ZeThread.h"
#include "dsp/ZePinkNoise.h"
#include "dsp/delays/ZeDelayLine.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "dsp/loudness/ZeLoudnessMeasurement.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZePowerKernels.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginEditorInterface.h"
#include "plugin/products/ZeProductFiles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kInstrumentBlock = 256;
constexpr int32_t kEffectBlock = 1024;

/// The diagnostics of an instrument measurement, written while "TestFeatures" is on.
class AutoGainLog
{
public:
    AutoGainLog(ZeAudioPlugin& plugin, int32_t gainIndex)
        : m_plugin(plugin)
        , m_gainIndex(gainIndex)
    {
        if (!ZeGetGlobalSettings().testFeatures)
            return;
        const ZeString& preset = plugin.GetPresetName();
        m_text = std::make_unique<ZeFileStream>(GetSpecialFolderFile(ZeString("agc.txt")),
                                                ZeFileStream::kRead | ZeFileStream::kWrite | ZeFileStream::kCreate);
        m_text->Seek(0, ZeSeekOrigin::End);
        m_text->WriteLine(
            ZeFormatter(ZeString("PRESET {0}, gain {1}")).AddString(preset).AddString(GainText()).GetText(), true);
        m_text->WriteLine(plugin.GetMultiParameterValueTexts(), true);
        ZeXMLElement tree(plugin.GetSettingsRootName());
        ZeStoreContext context{ZeStoreContext::kSaving, &tree};
        plugin.StoreSettings(context, false, false);
        ZeFileStream settings(
            GetSpecialFolderFile(ZeFormatter(ZeString("agc-{0}.zesettings")).AddString(preset).GetText()),
            ZeFileStream::kWrite | ZeFileStream::kCreate);
        settings.WriteLine(tree.SaveToString(), true);
        settings.Close();
        m_wave = std::make_unique<ZeFileStream>(
            GetSpecialFolderFile(ZeFormatter(ZeString("agc-{0}.wav")).AddString(preset).GetText()),
            ZeFileStream::kWrite | ZeFileStream::kCreate);
        m_writer.Open(*m_wave, std::max(1, plugin.GetProcessedChannelCount()), std::rint(plugin.GetSampleRate()), 32,
                      true);
        m_block.SetFormat(std::max(1, plugin.GetProcessedChannelCount()), std::rint(plugin.GetSampleRate()),
                          kInstrumentBlock, true);
    }
    ~AutoGainLog()
    {
        try
        {
            if (m_wave)
            {
                m_writer.Close();
                m_wave->Close();
            }
            if (m_text)
                m_text->Close();
        }
        catch (const ZeException&)
        {
        }
    }

    /// Appends the first bus's output channels of one block to the WAVE stream.
    void AddBlock(float* const* outputs, int32_t n)
    {
        if (!m_wave)
            return;
        for (int32_t c = 0; c < m_block.GetChannelCount(); ++c)
            std::copy_n(outputs[c], n, m_block.GetChannel(c));
        m_writer.Write(m_block);
    }
    void Finish(double factor)
    {
        if (!m_text)
            return;
        m_text->WriteLine(ZeFormatter(ZeString("  new gain {0}, requested level change {1}\n"))
                              .AddString(GainText())
                              .AddDouble(20.0 * std::log10(factor))
                              .GetText(),
                          true);
    }

private:
    ZeString GainText() const
    {
        const ZeAudioPluginBase::Parameter* record = m_gainIndex >= 0 ? m_plugin.GetRecord(m_gainIndex) : nullptr;
        return record && record->parameter ? record->parameter->GetValueText() : ZeString();
    }

    ZeAudioPlugin& m_plugin;
    int32_t m_gainIndex;
    std::unique_ptr<ZeFileStream> m_text;
    std::unique_ptr<ZeFileStream> m_wave;
    ZeWaveStreamWriter m_writer;
    ZeSampleBuffer m_block;
};

/// Holds the live AGC off while an offline measurement renders: the measurement weighs the
/// plug-in's own output, which the compensation would bring to its reference level whatever the
/// plug-in plays. The option comes back before the measurement's closing set-up. A measurement that
/// fails part-way left the plug-in set up without its AGC: the option comes back and the plug-in is
/// set up again, so that an "AGC" shown on is in force.
class LiveAGCHeldOff
{
public:
    explicit LiveAGCHeldOff(ZeAudioPlugin& plugin)
        : m_plugin(plugin)
        , m_agc(plugin.GetPluginSettings().agc)
    {
        plugin.GetPluginSettings().agc = false;
    }
    ~LiveAGCHeldOff()
    {
        if (m_restored)
            return;
        Restore();
        // The failure that unwinds through here is the one reported; a set-up failing as well
        // leaves nothing more to do.
        try
        {
            m_plugin.Setup();
        }
        catch (...)
        {
        }
    }
    LiveAGCHeldOff(const LiveAGCHeldOff&) = delete;
    LiveAGCHeldOff& operator=(const LiveAGCHeldOff&) = delete;
    void Restore() noexcept
    {
        m_plugin.GetPluginSettings().agc = m_agc;
        m_restored = true;
    }

private:
    ZeAudioPlugin& m_plugin;
    bool m_agc;
    bool m_restored = false;
};

/// The host time record of the measurements: tempo 120, positions 0, 4/4, no transport flags.
ZeAudioTimeInfo MeasurementTime()
{
    ZeAudioTimeInfo time;
    time.tempo = 120.0;
    time.beatPosition = 0.0;
    time.barStart = 0.0;
    time.samplePosition = 0;
    return time;
}
} // namespace

void ZePluginModulation::MeasureInstrumentGain()
{
    ZeAudioPlugin& plugin = m_plugin;
    // The host's blocks give silence while the measurement renders; the lock pair is taken and
    // released once so that no block is under way.
    plugin.SetSilenceOutput(true);
    struct Unsilence
    {
        ZeAudioPlugin& plugin;
        ~Unsilence() { plugin.SetSilenceOutput(false); }
    } unsilence{plugin};
    {
        // The plug-in lock first, as set-up takes them.
        ZeLockGuard locked(plugin.GetPluginLock(), true, 1);
        ZeLockGuard processing(plugin.GetProcessLock(), true, 1);
    }
    LiveAGCHeldOff heldOff(plugin);
    plugin.Setup();
    const ZeAudioTimeInfo time = MeasurementTime();
    const int32_t channels = std::max(1, plugin.GetStride());
    const int32_t buses = std::max(1, plugin.GetOutputBusCount());
    std::vector<float> store(static_cast<size_t>(channels * buses * kInstrumentBlock), 0.0f);
    std::vector<float*> outputs;
    for (int32_t i = 0; i < channels * buses; ++i)
        outputs.push_back(store.data() + static_cast<size_t>(i) * kInstrumentBlock);

    // K-weighting and a moving mean over 0.4 s, as the integrated loudness weighs a signal.
    ZeKWeightingFilter weighting;
    weighting.Setup(plugin.GetSampleRate());
    const int32_t processed = std::max(1, std::min(plugin.GetProcessedChannelCount(), channels * buses));
    std::vector<ZeKWeightingState> states(static_cast<size_t>(processed));
    ZeDelayLine mean;
    mean.SetLength(1.0);
    mean.SetLength(0.4 * plugin.GetSampleRate());
    mean.Clear();
    std::vector<float> power(kInstrumentBlock);

    const int32_t gainIndex = FindOutputGainParameter();
    AutoGainLog log(plugin, gainIndex);
    const int32_t blocksPerSecond = static_cast<int32_t>(std::rint(plugin.GetSampleRate())) / kInstrumentBlock;
    double overall = 0.0;
    for (int32_t k = 0; k < 4; ++k)
    {
        plugin.ResetArpeggiator();
        const uint8_t note[4] = {kMidiNoteOn, static_cast<uint8_t>(38 + 16 * k), 127, 0};
        plugin.ScheduleMIDIEvent(0, note);
        double best = 0.0;
        for (int32_t seconds = 0; seconds < 10; ++seconds)
        {
            double peak = 0.0;
            for (int32_t b = 0; b < blocksPerSecond; ++b)
            {
                std::fill(store.begin(), store.end(), 0.0f);
                plugin.ProcessBlockLocked(nullptr, outputs.data(), kInstrumentBlock, time);
                log.AddBlock(outputs.data(), kInstrumentBlock);
                // Each channel is weighted in place; the work block is the channels' mean square,
                // then its moving mean over the last 0.4 s.
                for (int32_t c = 0; c < processed; ++c)
                    weighting.Process(states[static_cast<size_t>(c)], outputs[static_cast<size_t>(c)],
                                      outputs[static_cast<size_t>(c)], kInstrumentBlock);
                sumSquaresScaledFloat(power.data(), outputs.data(), processed, kInstrumentBlock,
                                      1.0f / static_cast<float>(processed));
                mean.ProcessMean(power.data(), power.data(), kInstrumentBlock);
                peak = std::max(peak, static_cast<double>(*std::max_element(power.begin(), power.end())));
            }
            overall = std::max(overall, peak);
            // A note is measured while its one-second peak keeps rising, for at most ten seconds.
            if (peak <= best + 1e-6)
                break;
            best = peak;
        }
    }
    const double level = std::sqrt(overall);
    if (level > 1e-4)
    {
        const double factor = 0.2 / level;
        if (ApplyOutputGain(factor))
            log.Finish(factor);
    }
    heldOff.Restore();
    plugin.Setup();
}

void ZePluginModulation::MeasureEffectGain()
{
    ZeAudioPlugin& plugin = m_plugin;
    // The plug-in lock first, as set-up takes them.
    ZeLockGuard locked(plugin.GetPluginLock(), true, 1);
    ZeLockGuard processing(plugin.GetProcessLock(), true, 1);
    LiveAGCHeldOff heldOff(plugin);
    plugin.Setup();
    const ZeAudioTimeInfo time = MeasurementTime();
    const int32_t stride = std::max(1, plugin.GetStride());
    const int32_t inputBuses = plugin.GetInputBusCount();
    const int32_t outputBuses = std::max(1, plugin.GetOutputBusCount());
    std::vector<float> store(static_cast<size_t>(stride * (inputBuses + outputBuses) * kEffectBlock), 0.0f);
    std::vector<float*> inputs;
    std::vector<float*> outputs;
    for (int32_t i = 0; i < stride * inputBuses; ++i)
        inputs.push_back(store.data() + static_cast<size_t>(i) * kEffectBlock);
    for (int32_t i = 0; i < stride * outputBuses; ++i)
        outputs.push_back(store.data() + static_cast<size_t>(stride * inputBuses + i) * kEffectBlock);

    const int32_t channels = std::max(1, plugin.GetProcessedChannelCount());
    ZeLoudnessMeasurement meter;
    meter.SetChannelCount(channels);
    meter.SetSampleRate(plugin.GetSampleRate());
    meter.Prepare();
    ZePinkNoiseState noise{};
    const int32_t blocks = static_cast<int32_t>(std::rint(plugin.GetSampleRate())) * 10 / kEffectBlock;
    for (int32_t b = 0; b < blocks; ++b)
    {
        // One generator fills every channel of every input bus in turn: no two channels agree.
        for (float* channel : inputs)
            GeneratePinkNoise(noise, channel, kEffectBlock);
        plugin.ProcessBlockLocked(inputs.empty() ? nullptr : inputs.data(), outputs.data(), kEffectBlock, time);
        meter.Process(outputs.data(), channels, kEffectBlock);
    }
    const double power = meter.GetIntegratedPower();
    const double factor = std::exp(-1.1512925464970227 * std::log10(std::max(1e-20, power)) - 1.0717382315340784);
    ApplyOutputGain(factor);
    heldOff.Restore();
    plugin.Setup();
}

void ZePluginModulation::AutoGainIfInstrument()
{
    ZeAudioPlugin& outermost = m_plugin.GetRoot();
    if (outermost.GetInputBusCount() == 0)
        ZePluginModulation(outermost).ComputeOptimalOutputGain(false);
}

void ZePluginModulation::ComputeOptimalOutputGain(bool force)
{
    ZeAudioPlugin& plugin = m_plugin;
    if (plugin.IsBypassed())
        return;
    const bool effect = plugin.GetInputBusCount() != 0;
    if (!force && plugin.GetPluginSettings().agc && effect)
    {
        ApplyOutputGain(plugin.GetLiveAGCFactor());
        return;
    }
    ZeAudioPluginEditorInterface* editor = plugin.GetEditor();
    const std::unique_ptr<ZeAutoGainDisplay> display = editor != nullptr ? editor->MakeAutoGainDisplay() : nullptr;
    if (!effect)
    {
        MeasureInstrumentGain();
        return;
    }
    // Four seconds of the host's own signal through the live AGC, then its factor. The option is
    // on for that time only, unless it was on already (a forced measurement keeps it on).
    if (display)
        display->ShowProgress(ZeString("Computing optimal output gain using AGC"), 40.0);
    const bool agc = plugin.GetPluginSettings().agc;
    plugin.GetPluginSettings().agc = true;
    plugin.Setup();
    for (int32_t i = 0; i < 40; ++i)
    {
        if (display)
            display->Step();
        ZeThread::Sleep(100);
    }
    ApplyOutputGain(plugin.GetLiveAGCFactor());
    plugin.GetPluginSettings().agc = agc;
    plugin.Setup();
    plugin.RequestEditorUpdate(ZeAudioPlugin::kUpdateRepaint);
}
