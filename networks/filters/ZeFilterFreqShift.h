// The frequency shifter of the filter and shaper networks.
#pragma once

#include "networks/filters/ZeFilterProcessor.h"

/// Shifts every frequency by a number of Hz (-20000..20000): a 90-degree all-pass network splits the
/// signal into an in-phase and a quadrature part, which a rotating phase recombines. Above 20 Hz of
/// shift the input is first low-passed (high-passed for a downward shift) four times so that
/// nothing folds over the Nyquist frequency or 0 Hz. The all-pass sections live in the state, so
/// states of one node may run on different threads.
class ZeFilterFreqShift final : public ZeFilterProcessor
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;

    /// The (frequency, Q) pairs of a 90-degree network design (0 to 3): entries 0 to 3 make one
    /// branch, 4 to 7 the other; the sections are all-passes at 44100 Hz.
    static const double (*GetHilbertDesign(int32_t design) noexcept)[2];

private:
    class State;
    std::unique_ptr<ZeFilterValue> m_shift;
};
