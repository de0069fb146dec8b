// The delay nodes of the filter and shaper networks: delay, comb bank and feedback loops.
#pragma once

#include "networks/filters/ZeFilterProcessor.h"

/// A float ring of a power-of-two size read at fractional delays (per channel in the delay, comb
/// and feedback nodes). Sized by Resize (allocates), then read and written without allocation.
struct ZeFilterDelayLine
{
    std::vector<float> ring;
    int32_t mask = 0;
    int32_t write = 0;

    /// A cleared ring of the next power of two at or above minimum samples (at least 8).
    void Resize(int32_t minimum);
    void Write(float x) noexcept
    {
        ring[static_cast<size_t>(write)] = x;
        write = (write + 1) & mask;
    }
    /// The sample written d samples ago (d >= 1).
    float ReadInteger(int32_t d) const noexcept { return ring[static_cast<size_t>((write - d) & mask)]; }
    /// 4-point Catmull-Rom read at the fractional delay d.
    double ReadCubic(double d) const noexcept;
    /// Linear read at the fractional delay d.
    double ReadLinear(double d) const noexcept;
};

/// A delay in seconds: a constant time (0..60 s, whole samples) uses one line per channel sized by
/// Reset; a modulated one (0..1 s) uses one-second lines.
class ZeFilterDelay final : public ZeFilterProcessor
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;

private:
    class State;
    /// The constant delay in whole samples (0..60 s) for the context.
    int64_t ConstantDelay(const ZeFilterContext& context) const;
    std::unique_ptr<ZeFilterValue> m_time;
};

/// A bank of comb lines sharing one delay line per channel: gain "c", saturation "c", the lowest
/// frequency (a plain number, at least 0.01, default 20), then frequency "f" and level "q" per line.
class ZeFilterComb final : public ZeFilterProcessor
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;

    int32_t GetLineCount() const noexcept { return static_cast<int32_t>(m_lines.size()); }
    double GetLowestFrequency() const noexcept { return m_lowest; }

private:
    class State;
    struct Line
    {
        std::unique_ptr<ZeFilterValue> frequency;
        std::unique_ptr<ZeFilterValue> level;
    };
    std::unique_ptr<ZeFilterValue> m_gain;
    std::unique_ptr<ZeFilterValue> m_saturation;
    std::vector<Line> m_lines;
    double m_lowest = 20.0;
    double m_weight = 0.0;
};

/// A loop through the children with a delay in seconds (at most 10, at least one sample, at most
/// the maximum delay); ZeFilterFeedbackComb tunes the delay by a frequency instead.
class ZeFilterFeedback : public ZeFilterSerial
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;

    /// Binds the delay parameter from parameters[index].
    virtual void SetUpDelay(const ZeArray<ZeString>& parameters, int32_t index);
    /// The loop delay in samples for this sample; meaningful after the first processed sample.
    virtual double GetDelaySamples(const ZeFilterContext& context, ZeFilterState* state,
                                   const ZeFilterChannelContext& channel, int32_t index);

protected:
    class State;
    /// The seconds Reset gives each line room for: the maximum delay when it is a constant, else 10.
    double GetLongestDelay(const ZeFilterContext& context) const;
    /// Sizes and clears each channel's line (made by Reset) for the maximum delay (the third
    /// parameter, 0.1 to 10 s), and reads the clip flag (the fourth, above 0.5); run at the first
    /// sample after a reset, within the room Reset gave the lines.
    void PrepareLines(const ZeFilterContext& context, State& state, const ZeFilterChannelContext& channel,
                      int32_t index);
    std::unique_ptr<ZeFilterValue> m_feedback;
    std::unique_ptr<ZeFilterValue> m_delay;
    std::unique_ptr<ZeFilterValue> m_maximum;
    std::unique_ptr<ZeFilterValue> m_clamp;
};

class ZeFilterFeedbackComb final : public ZeFilterFeedback
{
public:
    void SetUpDelay(const ZeArray<ZeString>& parameters, int32_t index) override;
    double GetDelaySamples(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                           int32_t index) override;

private:
    std::unique_ptr<ZeFilterValue> m_frequency;
};
