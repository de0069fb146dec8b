// ZeModulatorDetectors: set-up and block processing of a modulator's level and pitch detectors.
#include "modulation/ZeModulatorDetectors.h"

#include "networks/algorithms/ZeAlgorithmPitch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
/// The window time of the modulator's transient measure (seconds).
constexpr double kTransientWindowTime = 0.05;

bool SameLevelSettings(const ZeLevelDetectorSettings& a, const ZeLevelDetectorSettings& b) noexcept
{
    return a.sampleRate == b.sampleRate && a.attack == b.attack && a.release == b.release &&
           a.rmsLength == b.rmsLength && a.peakHold == b.peakHold && a.releaseTimeMode == b.releaseTimeMode &&
           a.minimumLevel == b.minimumLevel && a.releaseMin == b.releaseMin &&
           a.autoReleaseSpeed == b.autoReleaseSpeed && a.threshold == b.threshold && a.trueRMS == b.trueRMS &&
           a.trueHold == b.trueHold && a.limitLevel == b.limitLevel && a.attackMode == b.attackMode &&
           a.releaseMode == b.releaseMode;
}
} // namespace

ZeModulatorDetectors::ZeModulatorDetectors()
    : m_transient(std::make_unique<ZeTransientDetector>())
{
    // The filter's equalizer content (where the plug-in layer installs one) and every channel's
    // equalizer state exist from the start, so that switching the equalizer on in the "Advanced
    // settings" window never makes the audio thread allocate.
    m_filter.Initialize(this);
    for (int32_t c = 0; c < kFilteredChannels; ++c)
    {
        m_filterChannels[c].equalizer = std::make_unique<ZeSideChainSectionsState>();
        m_filterChannels[c].equalizer->sections.reserve(kEqualizerStates);
        m_filterChannels[c].channelIndex = c;
    }
}

void ZeModulatorDetectors::SetLock(ZeLock* lock) noexcept
{
    m_level.lock = lock;
    m_filter.equalizer.lock = lock;
}

ZeModulatorDetectors::~ZeModulatorDetectors() = default;

bool ZeModulatorDetectors::IsLevelConfigured(const ZeLevelDetectorSettings& settings) const noexcept
{
    return m_levelReady && SameLevelSettings(settings, m_levelSettings);
}

void ZeModulatorDetectors::ConfigureLevel(const ZeLevelDetectorSettings& settings)
{
    if (IsLevelConfigured(settings))
        return;
    m_levelReady = false;
    m_level.Setup(settings);
    m_channel.Clear();
    m_level.ResetChannel(m_channel);
    m_levelSettings = settings;
    // The transient measure compares the means of two 0.05 s windows (its sensitivity and boost
    // cap follow the rate and that time); its windows start empty with the level detector's.
    *m_transient = ZeTransientDetector();
    m_transient->windowTime = kTransientWindowTime;
    if (settings.sampleRate >= 1.0)
        m_transient->Setup(settings.sampleRate);
    m_levelReady = settings.sampleRate >= 1.0;
}

bool ZeModulatorDetectors::IsBandpassConfigured(double sampleRate, double minimum, double maximum,
                                                double q) const noexcept
{
    const double wanted[4] = {sampleRate, minimum, maximum, q};
    for (int32_t i = 0; i < 4; ++i)
        if (std::fabs(wanted[i] - m_bandpass[i]) >= 1e-10)
            return false;
    return true;
}

void ZeModulatorDetectors::ConfigureBandpass(double sampleRate, double minimum, double maximum, double q)
{
    if (IsBandpassConfigured(sampleRate, minimum, maximum, q))
        return;
    m_filter.enabled = true;
    m_filter.minimumFrequency = minimum;
    m_filter.maximumFrequency = maximum;
    m_filter.resonance = q;
    m_filter.maximumQ = q;
    // A new rate sets the preprocessing filters and the equalizer's sections up as well.
    if (sampleRate >= 1.0 && sampleRate != m_filter.sampleRate)
        m_filter.SetSampleRate(sampleRate);
    else if (sampleRate >= 1.0)
        m_filter.SetupBandLimits(sampleRate);
    for (int32_t c = 0; c < kFilteredChannels; ++c)
    {
        m_filter.ResetChannel(m_filterChannels[c]);
        m_filterChannels[c].channelIndex = c;
    }
    m_bandpass[0] = sampleRate;
    m_bandpass[1] = minimum;
    m_bandpass[2] = maximum;
    m_bandpass[3] = q;
}

void ZeModulatorDetectors::ConfigureDelay(int32_t samples)
{
    samples = std::max(samples, 0);
    if (samples == GetDelay())
        return;
    std::vector<float> line(static_cast<size_t>(samples), 0.0f);
    m_delayLine.swap(line);
    m_delayPosition = 0;
}

void ZeModulatorDetectors::ConfigurePitch(const PitchSettings& settings)
{
    if (IsPitchConfigured(settings))
        return;
    m_pitchReady = false;
    ZePitchDetector& d = m_pitch.m_detector;
    d.m_minimumLevel = settings.minimumLevel;
    d.m_minimumFrequency = settings.minimumFrequency;
    d.m_maximumFrequency = settings.maximumFrequency;
    d.m_mode = settings.mode;
    d.m_stabilisationTime = settings.stabilisation;
    d.m_smoothing = settings.smoothing;
    m_pitch.m_overlap.m_overlapRatio = settings.overlap;
    if (settings.sampleRate >= 1.0)
    {
        // Sets the detector up with every array and transform its frames use.
        m_pitch.SetSampleRate(settings.sampleRate, settings.blockSizeAt48k);
    }
    // The auto-tune corrector counts its glide and smoothing times in samples.
    m_autoTune = ZePitchQuantizer();
    m_autoTune.m_timeScale = std::max(settings.sampleRate, 0.0);
    m_autoTune.UpdateCoefficients();
    m_pitchSettings = settings;
    m_pitchReady = settings.sampleRate >= 1.0;
}

void ZeModulatorDetectors::ResetLevelDefaults()
{
    m_advanced.SetDefaults();
    m_level.ResetShapes();
    m_filter.ResetSettings();
    InvalidateLevel();
}

void ZeModulatorDetectors::ClearPitch()
{
    if (!m_pitchReady)
        return;
    ZePitchDetector& d = m_pitch.m_detector;
    d.Setup(m_pitch.m_overlap.m_overlapRatio, m_pitchSettings.sampleRate, m_pitch.GetBlockSize());
    m_pitch.Reset();
    const double timeScale = m_autoTune.m_timeScale;
    m_autoTune = ZePitchQuantizer();
    m_autoTune.m_timeScale = timeScale;
    m_autoTune.UpdateCoefficients();
}

double ZeModulatorDetectors::DetectLevel(float* const* inputs, int32_t n, int32_t channels, bool maximize,
                                         double threshold, Gate* gate, const ZeInputModulation* modulation) noexcept
{
    double level = m_channel.level;
    if (!m_levelReady || inputs == nullptr || channels <= 0)
        return level;
    const float scale = 1.0f / static_cast<float>(channels);
    bool scanning = gate != nullptr;
    if (gate != nullptr)
        gate->changed = false;
    for (int32_t start = 0; start < n; start += kChunk)
    {
        const int32_t k = std::min(kChunk, n - start);
        std::memset(m_block, 0, sizeof(float) * static_cast<size_t>(k));
        const bool filter = m_filter.IsActive();
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* in = inputs[c] != nullptr ? inputs[c] + start : nullptr;
            if (in == nullptr)
                continue;
            if (filter && c < kFilteredChannels)
            {
                // The channels' equalizer states exist from construction, so nothing allocates here.
                m_filter.Process(m_filterChannels[c], in, m_filtered, k, false);
                in = m_filtered;
            }
            for (int32_t i = 0; i < k; ++i)
                m_block[i] += in[i] * in[i];
        }
        for (int32_t i = 0; i < k; ++i)
        {
            const float power = m_block[i] * scale;
            m_block[i] = maximize ? (power < threshold ? 0.0f : 1.0f) : power;
        }
        const bool transient = modulation != nullptr && ApplyInputModulation(m_block, k, *modulation);
        m_level.ProcessBlock(m_channel, m_block, k);
        if (!m_delayLine.empty())
        {
            // The detected level comes out of the line as many samples later as the line is long.
            const size_t length = m_delayLine.size();
            for (int32_t i = 0; i < k; ++i)
            {
                std::swap(m_block[i], m_delayLine[m_delayPosition]);
                if (++m_delayPosition == length)
                    m_delayPosition = 0;
            }
        }
        // The transient measure is a level of levels: squared, it reads on the scale of the power.
        if (transient)
            for (int32_t i = 0; i < k; ++i)
                m_block[i] *= m_block[i];
        level = m_block[k - 1];
        for (int32_t i = 0; scanning && i < k; ++i)
        {
            const bool open = gate->open ? !(m_block[i] < gate->off) : m_block[i] > gate->on;
            if (open != gate->open)
            {
                gate->open = open;
                gate->changed = true;
                scanning = false;
            }
        }
    }
    return level;
}

double ZeModulatorDetectors::DetectFrequency(const float* samples, int32_t n) noexcept
{
    if (!m_pitchReady || samples == nullptr || n <= 0)
        return -1.0;
    try
    {
        m_pitch.Process(samples, n);
    }
    catch (...)
    {
        // Set up before use, the processor allocates nothing here; a failure keeps the last result.
    }
    return m_pitch.m_detector.GetDetectedFrequency();
}

bool ZeModulatorDetectors::ApplyInputModulation(float* block, int32_t n, const ZeInputModulation& modulation) noexcept
{
    constexpr double kFloor = 1e-4;
    const double b = modulation.pitchAmount;
    if (std::fabs(b) >= 1e-10)
    {
        double d = modulation.pitch;
        if (d >= 0.0)
            d *= d;
        if (std::fabs(b - 1.0) < 1e-10)
            std::fill(block, block + n, static_cast<float>(d));
        else
        {
            // A weighted geometric mean of the level and the pitch value.
            const double pitchTerm = b * std::log(std::max(d, kFloor));
            for (int32_t i = 0; i < n; ++i)
                block[i] = static_cast<float>(
                    std::exp((1.0 - b) * std::log(std::max(static_cast<double>(block[i]), kFloor)) + pitchTerm));
        }
    }
    const double t = modulation.transientAmount;
    const int32_t mode = modulation.transientMode;
    if (t == 0.0 || mode < 0 || mode > 3)
        return false;
    // Modes 0 and 2 weigh the measure by the input; modes 2 and 3 hear rising levels only.
    const bool weighted = mode == 0 || mode == 2;
    const bool risingOnly = mode >= 2;
    ZeTransientDetector& detector = *m_transient;
    const double sensitivity = detector.sensitivity;
    const double cap = detector.maximumBoost > 0.0 ? detector.maximumBoost : 1.0;
    const bool full = std::fabs(t - 1.0) < 1e-10;
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = block[i];
        // A short mean of the block, its root into a long mean: their step ratio measures change.
        const double before = detector.second.Mean();
        const double shortMean = detector.first.Push(static_cast<float>(x));
        const double after = detector.second.Push(static_cast<float>(std::sqrt(shortMean)));
        const double ratio = std::max(after, 1e-8) / std::max(before, 1e-8);
        double r = 0.0;
        if (!risingOnly)
            r = (std::max(ratio, 1.0 / ratio) - 1.0) * sensitivity;
        else if (ratio > 1.0)
            r = (ratio - 1.0) * sensitivity;
        r = std::min(r, cap) / cap;
        if (weighted)
            r *= x;
        block[i] = static_cast<float>(
            full ? std::max(r, kFloor)
                 : std::exp((1.0 - t) * std::log(std::max(x, kFloor)) + t * std::log(std::max(r, kFloor))));
    }
    return true;
}

double ZeModulatorDetectors::CorrectNote(double note, int32_t n, double speed, double depth) noexcept
{
    // Depth is the corrector's smoothness: at 1 the deviation is taken whole and the note lands
    // exactly on the scale; lower depths smooth it, so the output keeps more of the input's drift.
    if (speed != m_autoTune.m_speed || depth != m_autoTune.m_smoothness)
    {
        m_autoTune.m_speed = speed;
        m_autoTune.m_smoothness = depth;
        m_autoTune.UpdateCoefficients();
    }
    m_autoTune.Process(note, std::max(n, 1));
    return m_autoTune.m_output;
}
