// The loudness kinds of the plug-in meters: loudness (LU), loudness range (LU-R) and the
// peak-to-loudness ratio (PLR), after ITU-R BS.1770 and EBU R128.
#pragma once

#include "dsp/delays/ZeDelayLine.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "dsp/loudness/ZeLoudnessMeasurement.h"
#include "plugin/editors/meters/ZePluginMeterSource.h"

#include <algorithm>
#include <vector>

/// "Output loudness": momentary (0.4 s), short-term (3 s), short-term maximum or gated integrated
/// loudness relative to a target, on a display of -36..+18 LU. GUI-thread set-up and settings;
/// Process on the audio thread without allocation.
class ZeLoudnessMeterSource : public ZePluginMeterSource
{
public:
    static constexpr int32_t kModeCount = 4;
    /// The stored names of the modes, in index order.
    static const char* const kModeNames[kModeCount];

    ZeLoudnessMeterSource();
    void Process(const float* const* data, int32_t count, int32_t n) noexcept override;
    void SetLevel(double level, int32_t n) noexcept override;
    double GetMainValue() const noexcept override { return GetLevel(); }
    double MapToDisplay(double level) const noexcept override;
    ZeString GetValueText(double value, bool withUnit) const override;
    bool HasSettings(const ZeStoreContext& context) const override;
    /// The display's "Maximum value" is offered unless the meter is fixed to the integrated
    /// loudness, whose running value never falls back.
    bool OffersMaximumItem(int32_t request) const override;
    void Store(ZeStoreContext& context) override;
    /// Selects a mode and prepares its windows (GUI thread; under the panel's lock when it has one).
    void SetMode(int32_t newMode);
    /// The loudness in LU relative to the target of the last block.
    double GetRelativeLoudness() const noexcept { return m_relative; }

    double displayMinimum = -36.0;
    double displayMaximum = 18.0;
    double target = -23.0;
    double tolerance = 3.0;
    int32_t mode = 0;
    bool modeSelectable = true;
    bool prefiltering = true;
    ZeLoudnessMeasurement integrated;

protected:
    void PrepareKind() override;
    void ResetKind() noexcept override;

private:
    ZeKWeightingFilter m_filter;
    std::vector<ZeKWeightingState> m_states;
    std::vector<ZeDelayLine> m_momentary;
    std::vector<ZeDelayLine> m_shortTerm;
    double m_relative = -200.0;
};

/// "Output loudness range": the low and high loudness of the range statistics of EBU Tech 3342 as
/// two levels (two histories) and their difference in LU.
class ZeLoudnessRangeMeterSource : public ZePluginMeterSource
{
public:
    ZeLoudnessRangeMeterSource() { hasSecondHistory = true; }
    void Process(const float* const* data, int32_t count, int32_t n) noexcept override;
    void SetLevel(double level, int32_t n) noexcept override
    {
        own.meanSquare = level * level;
        (void)n;
    }
    double GetPeakLevel() const noexcept override;
    /// The range in LU, which the value box shows.
    double GetMainValue() const noexcept override { return range; }
    double GetHoldValue() const noexcept override { return range; }
    double MapToDisplay(double level) const noexcept override;
    ZeString GetValueText(double value, bool withUnit) const override;

    double displayMinimum = -36.0;
    double displayMaximum = 18.0;
    double target = -23.0;
    double tolerance = 3.0;
    double range = 0.0;
    ZeLoudnessMeasurement measurement;

protected:
    void PrepareKind() override;
    void ResetKind() noexcept override;
};

/// "Output PLR": the true peak since reset over the integrated loudness, 0..20 dB on the display.
class ZePLRMeterSource : public ZePluginMeterSource
{
public:
    void Process(const float* const* data, int32_t count, int32_t n) noexcept override;
    void SetLevel(double level, int32_t n) noexcept override;
    double GetMainValue() const noexcept override { return GetLevel(); }
    double GetHoldValue() const noexcept override { return GetLevel(); }
    double MapToDisplay(double level) const noexcept override { return ClampToDisplay(level); }
    ZeString GetValueText(double value, bool withUnit) const override;
    /// PLR in dB of a true peak and an integrated power.
    static double Ratio(double truePeak, double power) noexcept;

    float truePeak = 0.0f;
    ZeLoudnessMeasurement measurement;

protected:
    void PrepareKind() override;
    void ResetKind() noexcept override;

private:
    ZeTruePeakDetector m_detector;
};
