// Helpers of the meters tests: a meter source that measures the peak and the RMS of what it is fed,
// and a graph meter that records what the panel asks of it.
#pragma once

#include "core/ZeVariant.h"
#include "core/text/ZeString.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "graphs/meters/ZeMeterSource.h"
#include "graphs/meters/ZeMeters.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

namespace meterstest
{
/// Per channel: the level is the RMS of the last block, the peak the largest magnitude since the
/// last reset, the maximum the largest RMS since the last reset. Values are written by the feeding
/// thread and read by the GUI thread without a lock, as the panel does (relaxed atomics).
class PeakRmsSource : public ZeMeterSource
{
public:
    explicit PeakRmsSource(int32_t channels)
        : m_channels(channels)
        , m_values(static_cast<size_t>(kMaximumChannels) * 3)
    {
    }

    void Feed(const float* const* inputs, int32_t length, int32_t channels) override
    {
        ++feeds;
        for (int32_t c = 0; c < std::min(channels, kMaximumChannels); ++c)
        {
            double sum = 0.0;
            double peak = 0.0;
            for (int32_t i = 0; i < length; ++i)
            {
                sum += double(inputs[c][i]) * inputs[c][i];
                peak = std::max(peak, double(std::fabs(inputs[c][i])));
            }
            const double rms = length > 0 ? std::sqrt(sum / length) : 0.0;
            Store(c, 0, rms);
            Store(c, 1, std::max(Load(c, 1), peak));
            Store(c, 2, std::max(Load(c, 2), rms));
        }
    }
    void SetChannels(int32_t channels, double sampleRate) override
    {
        lastChannels = channels;
        lastRate = sampleRate;
    }
    void Reset() override
    {
        ++resets;
        for (auto& v : m_values)
            v.store(0.0, std::memory_order_relaxed);
    }
    void RestartHistory(int32_t position) override { restartedAt = position; }
    int32_t GetChannelCount() const override { return m_channels; }
    void FormatValue(ZeString& out, double value, bool compact) const override
    {
        char text[32];
        std::snprintf(text, sizeof text, compact ? "%.1f" : "%.1f dB", 20.0 * std::log10(std::max(value, 1e-20)));
        out = ZeString::FromUTF8(text);
    }
    double TransformValue(double value) const override { return TransformLevel(value); }
    double GetValue() const override { return Load(0, 0); }
    double GetPeak() const override { return Load(0, 1); }
    double GetDisplayValue() const override { return Load(0, 0); }
    double GetMaximum() const override { return Load(0, 2); }
    double GetValue(int32_t c) const override { return Load(c, 0); }
    double GetPeak(int32_t c) const override { return Load(c, 1); }
    double GetDisplayValue(int32_t c) const override { return Load(c, 0); }
    double GetMaximum(int32_t c) const override { return Load(c, 2); }

    std::atomic<int32_t> feeds{0};
    int32_t resets = 0;
    int32_t restartedAt = -2;
    int32_t lastChannels = 0;
    double lastRate = 0.0;

private:
    static constexpr int32_t kMaximumChannels = 8;
    void Store(int32_t c, int32_t kind, double v)
    {
        m_values[size_t(c * 3 + kind)].store(v, std::memory_order_relaxed);
    }
    double Load(int32_t c, int32_t kind) const
    {
        if (c < 0 || c >= kMaximumChannels)
            return 0.0;
        return m_values[size_t(c * 3 + kind)].load(std::memory_order_relaxed);
    }

    int32_t m_channels;
    std::vector<std::atomic<double>> m_values;
};

/// A graph meter that records the history lengths it is given and reports a write position.
class RecordingGraphMeter : public ZeGraphMeterSettings
{
public:
    explicit RecordingGraphMeter(const ZeString& meterName, int32_t reportedPosition = -1)
        : ZeGraphMeterSettings(meterName)
        , m_reportedPosition(reportedPosition)
    {
    }
    void AttachToEditor(ZeGraphEditor* editor) override { attachedTo = editor; }
    void SetHistoryLength(int32_t pixels) override
    {
        historyLength = pixels;
        if (owner && m_reportedPosition >= 0)
            owner->position = m_reportedPosition;
    }
    void Update() override { ++updates; }
    void Reset() override { ++resets; }
    void Store(ZeStoreContext& context) override
    {
        ZeMeterSettings::Store(context);
        ZeXMLElement& e = *context.element;
        const ZeHashedString key(ZeString("Shown"));
        if (context.IsSaving())
        {
            if (shown != shownDefault)
                e.SetAttribute(key, ZeVariant(shown));
        }
        else
            shown = e.HasAttribute(key) ? e.GetAttribute().ToBool() : shownDefault;
    }

    ZeGraphEditor* attachedTo = nullptr;
    int32_t historyLength = -1;
    int32_t updates = 0;
    int32_t resets = 0;

private:
    int32_t m_reportedPosition;
};
} // namespace meterstest
