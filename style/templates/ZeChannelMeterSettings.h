// ZeChannelMeterSettings: the settings and display part of a multi-channel level meter, fed by a
// meter source, and the range markers that show each channel's level and peak.
#pragma once

#include "core/ZeString.h"

#include <cstdint>
#include <vector>

class ZeStatic;

/// What a level meter reads its values from (the meters' audio side implements it). A one-channel
/// source answers -1 for the per-channel operations. Values are source values until
/// ToDisplayValue makes them display values (0..1 on the bar).
class ZeMeterSource
{
public:
    virtual ~ZeMeterSource() = default;
    virtual int32_t GetChannelCount() = 0;
    /// Level and peak of a one-channel source.
    virtual double GetLevel() = 0;
    virtual double GetPeak() = 0;
    virtual double GetChannelLevel(int32_t channel) = 0;
    virtual double GetChannelPeak(int32_t channel) = 0;
    /// The current value and the held maximum of the whole meter.
    virtual double GetCurrentValue() = 0;
    virtual double GetHeldMaximum() = 0;
    virtual double GetChannelCurrentValue(int32_t channel) = 0;
    virtual double GetChannelHeldMaximum(int32_t channel) = 0;
    virtual double ToDisplayValue(double value) = 0;
    /// The text of a value; format is the owner's text format flag.
    virtual ZeString GetValueText(double value, bool format) = 0;
};

/// A range marker of two colour bands split at one threshold: a bar from start to end.
struct ZeRangeMarkerTwoZones
{
    double start = 0.0;
    double end = 0.0;
    bool startChanged = false;
    bool endChanged = false;
    double threshold = 0.0;
};

/// A range marker of three colour bands split at two thresholds.
struct ZeRangeMarkerThreeZones
{
    double start = 0.0;
    double end = 0.0;
    bool startChanged = false;
    bool endChanged = false;
    double threshold1 = 0.0;
    double threshold2 = 0.0;
};

/// One bar per channel, an optional value label for the whole meter and optional labels per
/// channel, all refreshed from the source. The bars are shown by two optional marker sets (the
/// two-zone set on by default, the three-zone set off), a level and a peak marker per channel.
///
/// The source and the labels are not owned and must outlive the settings. GUI thread.
class ZeChannelMeterSettings
{
public:
    /// Owner display flags.
    static constexpr uint8_t kShowValueLabel = 0x01;
    static constexpr uint8_t kShowChannelLabels = 0x02;
    static constexpr uint8_t kTextFormat = 0x04;
    static constexpr double kLowThreshold = 0.5;
    static constexpr double kHighThreshold = 8.0 / 9.0;

    explicit ZeChannelMeterSettings(ZeMeterSource* source);
    virtual ~ZeChannelMeterSettings();

    /// Moves the bars to the source's levels and peaks and rewrites the labels.
    virtual void Refresh();
    /// The text of a value (the source's text operation).
    virtual ZeString GetValueText(double value, bool format);
    /// The bar position of a display value (the value itself here).
    virtual double GetBarPosition(double displayValue);
    /// Sets bar i to a level and a peak position (the channel's markers here).
    virtual void SetBar(int32_t index, double level, double peak);
    /// Refreshes the channel's thresholds, ends its level marker at the level and makes its peak
    /// marker a thin band from the peak.
    virtual void SetChannelValues(int32_t channel, double level, double peak);
    /// Gives the channel's markers their thresholds: 8/9 in the two-zone set, 0.5 and 8/9 in the
    /// three-zone set.
    void ResetChannelMarkers(int32_t channel);
    /// The number of bars (markers and channel label slots follow it).
    void SetBarCount(int32_t count);
    int32_t GetBarCount() const noexcept { return m_barCount; }

    ZeMeterSource* source = nullptr;
    uint8_t displayFlags = 0;
    bool showMaximum = false;
    ZeStatic* valueLabel = nullptr;
    std::vector<ZeStatic*> channelLabels;
    bool twoZoneMarkers = true;
    bool threeZoneMarkers = false;
    std::vector<ZeRangeMarkerTwoZones> levelMarkers;
    std::vector<ZeRangeMarkerTwoZones> peakMarkers;
    std::vector<ZeRangeMarkerThreeZones> levelMarkers3;
    std::vector<ZeRangeMarkerThreeZones> peakMarkers3;

private:
    int32_t m_barCount = 0;
};
