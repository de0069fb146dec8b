// The level kinds of the plug-in meters: peak, true peak, waveform, mid and side, width, crest,
// gain reduction, saturation, gain and level detector.
#pragma once

#include "dsp/delays/ZeDelayLine.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "dsp/loudness/ZeLoudnessMeasurement.h"
#include "plugin/editors/meters/ZePluginMeterSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

/// Peak meters ("Input", "Output", "Side-chain"): the largest absolute sample of each channel kept
/// per channel, their maximum held for four pixels and released by a 20 ms decay.
class ZePeakMeterSource : public ZePluginMeterSource
{
public:
    ZePeakMeterSource();
    void Process(const float* const* data, int32_t count, int32_t n) noexcept override;
    void SetLevel(double level, int32_t n) noexcept override;
    double GetLevel() const noexcept override;
    double GetPeakLevel() const noexcept override;

    ZeMeterDecay decay;

protected:
    void PrepareKind() override;
    void ResetKind() noexcept override { decay.heldSquare = 0.0; }
};

/// "True peak": the peak kind on the oversampled signal (factor 4 at 48 kHz, 1 at 192 kHz).
class ZeTruePeakMeterSource : public ZePeakMeterSource
{
public:
    float MeasureBlock(int32_t channel, const float* samples, int32_t count) noexcept override;
    int32_t GetOversamplingFactor() const noexcept { return m_detector.GetFactor(); }

protected:
    void PrepareKind() override;
    void ResetKind() noexcept override;

private:
    ZeTruePeakDetector m_detector;
};

/// The waveform meters: the range of absolute values that a pixel's samples cover, as two levels
/// with two histories.
class ZeWaveformMeterSource : public ZePluginMeterSource
{
public:
    ZeWaveformMeterSource() { hasSecondHistory = true; }
    void Process(const float* const* data, int32_t count, int32_t n) noexcept override;
    /// A signed range to the covered absolute range: first level, then second level.
    void SetLevelRange(double minimum, double maximumValue, int32_t n) noexcept;
    double GetPeakLevel() const noexcept override;
};

/// "Output Mid" or "Output Side": the peak of L + R or L - R, halved, with a 5 ms decay.
class ZeMidSideMeterSource : public ZePluginMeterSource
{
public:
    explicit ZeMidSideMeterSource(bool sideSignal)
        : m_side(sideSignal)
    {
        fixedRange = 80.0;
    }
    void Process(const float* const* data, int32_t count, int32_t n) noexcept override;
    void SetLevel(double level, int32_t n) noexcept override;
    double GetLevel() const noexcept override { return std::sqrt(std::max(0.0, decay.heldSquare)); }

    ZeMeterDecay decay;
    /// The second held peak with its own hold and release.
    ZeMeterDecay heldPeak;

protected:
    void PrepareKind() override;
    void ResetKind() noexcept override { decay.heldSquare = heldPeak.heldSquare = 0.0; }

private:
    bool m_side;
};

class ZeMidMeterSource : public ZeMidSideMeterSource
{
public:
    ZeMidMeterSource()
        : ZeMidSideMeterSource(false)
    {
    }
};

class ZeSideMeterSource : public ZeMidSideMeterSource
{
public:
    ZeSideMeterSource()
        : ZeMidSideMeterSource(true)
    {
    }
};

/// "Output width": 0 for mono, 0.75 for equal mid and side, 1 for pure side, as a 0.4 s mean square.
class ZeWidthMeterSource : public ZePluginMeterSource
{
public:
    void Process(const float* const* data, int32_t count, int32_t n) noexcept override;
    void SetLevel(double level, int32_t n) noexcept override;
    double GetMainValue() const noexcept override { return GetLevel(); }
    double GetHoldValue() const noexcept override { return GetLevel(); }
    double MapToDisplay(double level) const noexcept override { return ClampToDisplay(level); }
    ZeString GetValueText(double value, bool withUnit) const override;
    bool HasSettings(const ZeStoreContext& context) const override;
    void Store(ZeStoreContext& context) override;
    /// The width value of one block's mid and side peaks.
    static double WidthOf(double midPeak, double sidePeak) noexcept;

    bool prefiltering = true;
    ZeDelayLine window;

protected:
    void PrepareKind() override;
    void ResetKind() noexcept override;

private:
    ZeKWeightingFilter m_filter;
    ZeKWeightingState m_states[2]{};
};

/// The base of the kinds that show a gain below 1 as its reduction: levels become 1 / gain (at most
/// 100000) and are read back as gains.
class ZeReciprocalMeterSource : public ZePluginMeterSource
{
public:
    ZeReciprocalMeterSource();
    void Process(const float* const* data, int32_t count, int32_t n) noexcept override;
    void SetLevel(double level, int32_t n) noexcept override;
    double GetLevel() const noexcept override;
    double GetPeakLevel() const noexcept override;
    double GetHoldValue() const noexcept override;
    double GetChannelLevel(int32_t channel) const noexcept override;
    /// The fixed scale, clamped to the bar.
    double MapToDisplay(double level) const noexcept override;
    /// 1 / min(max(v, 1), 1e10).
    static double Inverse(double v) noexcept { return 1.0 / std::min(std::max(v, 1.0), 1e10); }
    /// The reduction factor of a gain: 1 / max(min(gain, 1), 1e-5).
    static double Reduction(double gain) noexcept { return 1.0 / std::max(std::min(gain, 1.0), 1e-5); }

protected:
    /// The kinds with a hold (crest) set it.
    bool m_hold = false;
};

/// "Gain reduction": the smallest of the channels' lowest gains.
class ZeGainReductionMeterSource : public ZeReciprocalMeterSource
{
public:
    ZeGainReductionMeterSource()
    {
        channelUpdate = ChannelUpdate::LimitedReduction;
        fixedRange = 20.0;
    }
    float MeasureBlock(int32_t channel, const float* samples, int32_t count) noexcept override;
};

/// "Saturation": 1 / max(1, peak) of each channel, the smallest of them.
class ZeSaturationMeterSource : public ZeReciprocalMeterSource
{
public:
    float MeasureBlock(int32_t channel, const float* samples, int32_t count) noexcept override;
};

/// "Output crest": the RMS over the peak (held, with a 0.1 s decay) of each channel, the smallest
/// of them; 1.0 for silence and for a square wave, about 0.707 for a sine.
class ZeCrestMeterSource : public ZeReciprocalMeterSource
{
public:
    ZeCrestMeterSource();
    float MeasureBlock(int32_t channel, const float* samples, int32_t count) noexcept override;
    double GetHoldValue() const noexcept override { return GetPeakLevel(); }
    bool HasSettings(const ZeStoreContext& context) const override;
    void Store(ZeStoreContext& context) override;

    bool prefiltering = true;
    /// The RMS window in seconds.
    double rmsLength = 0.1;
    /// The AES-17 calibration: a sine's RMS reads +3 dB.
    bool plus3dB = false;

protected:
    void PrepareKind() override;
    void ResetKind() noexcept override;

private:
    ZeKWeightingFilter m_filter;
    std::vector<ZeDelayLine> m_windows;
    std::vector<ZeMeterDecay> m_decays;
    std::vector<ZeKWeightingState> m_states;
};

/// "Gain": the largest of the channels' gains, shown on the plug-in's gain range in dB.
class ZeGainMeterSource : public ZePluginMeterSource
{
public:
    ZeGainMeterSource();
    void Process(const float* const* data, int32_t count, int32_t n) noexcept override;
    void SetLevel(double level, int32_t n) noexcept override;
    double GetPeakLevel() const noexcept override;
    /// The gain range, clamped to the bar.
    double MapToDisplay(double level) const noexcept override;
    /// (d - lo) / (hi - lo) over the gain range, unclamped; both mappings.
    double MapFixed(double level) const noexcept override { return MapToRange(level); }
    double MapToRange(double level) const noexcept override;

    double minimumDecibels = -48.0;
    double maximumDecibels = 48.0;
};

/// "Level detector ": the largest detector level of the channels, with its running maximum.
class ZeLevelDetectorMeterSource : public ZePluginMeterSource
{
public:
    ZeLevelDetectorMeterSource() { fixedRange = 40.0; }
    void Process(const float* const* data, int32_t count, int32_t n) noexcept override;
    float MeasureBlock(int32_t channel, const float* samples, int32_t count) noexcept override;
};

/// A modulator's detector level on its editor's time graph: the level detector's reading on the
/// 80 dB fixed scale of the plug-in's level meters.
class ZeModulatorLevelMeterSource final : public ZeLevelDetectorMeterSource
{
public:
    ZeModulatorLevelMeterSource() { fixedRange = 80.0; }
};

/// A modulator's value (its output -1..1 fed as 0..1) on its editor's time graph, read against the
/// graph's percent axis: both display mappings are the identity, and the display only clamps to
/// the scale.
class ZeModulatorValueMeterSource final : public ZeLevelDetectorMeterSource
{
public:
    ZeModulatorValueMeterSource() { fixedRange = 0.0; }
    double MapToDisplay(double level) const noexcept override;
};
