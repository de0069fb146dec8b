// The filter nodes of the filter and shaper networks: biquad sections and fast state-variable filters.
#pragma once

#include "networks/filters/ZeFilterProcessor.h"

/// The soft saturation curve of the filter nodes: close to tanh up to 2.65, then rising slowly
/// (0.016643 per unit); odd.
double ZeSoftSaturation(double t) noexcept;

/// The five parameters both filter kinds share (frequency "f", Q "q", gain 20 x "c", drive 0,
/// feedback 0) and their mapping at a control point.
struct ZeFilterSectionValues
{
    std::unique_ptr<ZeFilterValue> frequency;
    std::unique_ptr<ZeFilterValue> q;
    std::unique_ptr<ZeFilterValue> gain;
    std::unique_ptr<ZeFilterValue> saturation;
    std::unique_ptr<ZeFilterValue> feedback;

    struct Mapped
    {
        double frequency; // 1 .. 0.49999 x sample rate
        double q;         // 0.05 + 99.95 r^4 for the resonance r in 0..1
        double gain;      // -100 .. 100 dB
        double drive;     // 0 .. 1, raised to the fourth power
        double feedback;  // -1 .. 1
    };

    void Bind(const ZeArray<ZeString>& parameters);
    Mapped Read(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index) const;
    /// Frequency, Q, gain and drive all constant.
    bool IsShapeConstant() const noexcept;
    /// Frequency, Q, gain and drive each the same over the channel's next count samples.
    bool IsShapeConstantOver(const ZeFilterChannelContext& channel, int32_t count) const noexcept;
};

/// What the two filter kinds share: their kind, their five parameters, and the making and resetting
/// of a state of child states followed by per-channel records.
class ZeFilterSectionNode : public ZeFilterSerial
{
public:
    explicit ZeFilterSectionNode(int32_t kind) noexcept
        : m_kind(kind)
    {
    }
    int32_t GetKind() const noexcept { return m_kind; }
    void SetParameters(const ZeArray<ZeString>& parameters) override;

protected:
    /// True when a block may skip the per-sample path: no children and a constant feedback of 0.
    bool CanProcessPlainBlock(const ZeFilterContext& context, const ZeFilterChannelContext& channel) const;
    template <class State> ZeFilterState* CreateSectionState(const ZeFilterContext& context)
    {
        auto state = std::make_unique<State>();
        CreateChildStates(context, *state);
        return state.release();
    }
    template <class State> int64_t GetSectionStateSamples(const ZeFilterContext& context) const
    {
        using Record = typename decltype(State::records)::value_type;
        return Saturated(BlockSamples(1, sizeof(State)) + BlockSamples(ChannelsOf(context), sizeof(Record)) +
                         GetChildStateSamples(context));
    }
    template <class State> void ResetSectionState(const ZeFilterContext& context, State& state)
    {
        const ResetScope scope(*this, context);
        ZeFilterSerial::Reset(context, &state);
        state.records.assign(static_cast<size_t>(context.channels > 0 ? context.channels : 0),
                             typename decltype(state.records)::value_type{});
        state.control.ready = false;
    }

    int32_t m_kind;
    ZeFilterSectionValues m_values;
};

/// A second- (or first-) order section of the type its keyword names (the ZeBiquad types 0 to 11,
/// 14 and 15), with saturation inside the recursion, a feedback path and up to three children as
/// inserts: child 0 in the feedback path, child 1 on the output, child 2 on the older output.
class ZeFilterBiquad final : public ZeFilterSectionNode
{
public:
    explicit ZeFilterBiquad(int32_t kind) noexcept
        : ZeFilterSectionNode(kind)
    {
    }

    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;
    bool PreparePlainSection(const ZeFilterContext& context, ZeFilterState* state,
                             const ZeFilterChannelContext& channel, int32_t count,
                             ZeFilterPlainSection& section) override;

private:
    class State;
    double ProcessFeedbackSample(const ZeFilterContext& context, State& state, const ZeFilterChannelContext& channel,
                                 int32_t index, double x);
};

/// A trapezoidal state-variable filter: 0 bell, 1 low-pass, 2 high-pass, 3 band-pass, 4 notch;
/// drive, feedback and children as for ZeFilterBiquad (child 1 sits before the integrators).
class ZeFilterFast final : public ZeFilterSectionNode
{
public:
    explicit ZeFilterFast(int32_t kind) noexcept
        : ZeFilterSectionNode(kind)
    {
    }

    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

private:
    class State;
    double ProcessFeedbackSample(const ZeFilterContext& context, State& state, const ZeFilterChannelContext& channel,
                                 int32_t index, double x);
};
