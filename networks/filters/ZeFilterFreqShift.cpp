// The frequency shifter of the filter and shaper networks.
#include "networks/filters/ZeFilterFreqShift.h"

#include "dsp/filters/ZeBiquad.h"

#include <algorithm>
#include <cmath>

namespace
{

// Moves a channel's spectrum sample by sample: the input may first pass four guard sections, then
// runs through two chains of four all-pass sections, whose results are summed with the cosine and
// sine of a running phase. Reset must come before ProcessSample, as it sizes the channel records
// and sets up the all-pass sections. Coefficients are shared by the channels of a state, while the
// phase and the section memories belong to one channel. The guard coefficients are set up on
// demand, when the shift changes.
constexpr double kTwoPi = 6.283185307179586;

inline double ClampShift(double v, double lo, double hi) noexcept
{
    return std::min(std::max(v, lo), hi);
}

const double kHilbertDesigns[4][8][2] = {
    {{11629.519168, 0.089854},
     {13678.52373, 0.282245},
     {10391.091572, 0.365443},
     {72.411621, 0.289566},
     {14284.124297, 0.186869},
     {16529.744963, 0.106929},
     {15265.468762, 0.432385},
     {222.787805, 0.342432}},
    {{3653.41648, 0.581283},
     {14245.116716, 0.410442},
     {90.659485, 0.26767},
     {3269.131597, 0.781633},
     {5442.672761, 0.558864},
     {18588.652068, 0.356319},
     {313.151032, 0.308785},
     {3217.662235, 0.936966}},
    {{3586.494248, 0.576997},
     {13956.144219, 0.407778},
     {88.003961, 0.278659},
     {3450.337761, 0.764502},
     {5114.922844, 0.549216},
     {18717.670741, 0.344937},
     {296.397423, 0.332946},
     {3492.548474, 0.966604}},
    {{3841.563842, 0.573919},
     {13864.172427, 0.427956},
     {202.512405, 0.237361},
     {3045.122682, 0.791918},
     {4423.872157, 0.555974},
     {18558.467804, 0.348683},
     {592.129864, 0.440726},
     {3797.800371, 0.986079}},
};

// The running values of one section: previous inputs and outputs.
struct SectionMemory
{
    double x1, x2, y1, y2;
};

// The feedback terms are added, so c1 and c2 must already carry the sign for that. The older
// values move first, x2 before x1 and y2 before y1, or the history would be lost.
inline double RunSection(const ZeBiquad& b, SectionMemory& m, double x) noexcept
{
    const double y = b.b0 * x + b.b1 * m.x1 + b.b2 * m.x2 + b.c2 * m.y2 + b.c1 * m.y1;
    m.x2 = m.x1;
    m.x1 = x;
    m.y2 = m.y1;
    m.y1 = y;
    return y;
}

struct ShiftChannel
{
    double phase;
    SectionMemory hilbert[8];
    SectionMemory guard[4];
};

} // namespace

// ---- Frequency shifter ---------------------------------------------------------------------------

class ZeFilterFreqShift::State final : public ZeFilterState
{
public:
    ZeBiquad hilbert[8];
    ZeBiquad guard;
    double guardShift = 0.0; // the shift the guard section is set up for (0: none yet)
    std::vector<ShiftChannel> channels;
};

const double (*ZeFilterFreqShift::GetHilbertDesign(int32_t design) noexcept)[2]
{
    return kHilbertDesigns[std::min(std::max(design, 0), 3)];
}

void ZeFilterFreqShift::SetParameters(const ZeArray<ZeString>& parameters)
{
    Bind(m_shift, parameters, 0, ZeFilterValue::Fallback::Hundredth);
}

ZeFilterState* ZeFilterFreqShift::CreateState(const ZeFilterContext&)
{
    return new State();
}

int64_t ZeFilterFreqShift::GetStateSamples(const ZeFilterContext& context) const
{
    return StateWithRecords<State, ShiftChannel>(context);
}

void ZeFilterFreqShift::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    auto& s = static_cast<State&>(*state);
    s.channels.assign(static_cast<size_t>(std::max(context.channels, 0)), ShiftChannel{});
    // The rate is the 44100 of the design table, not the context's, so the coefficients are the
    // same at every sample rate.
    const auto design = GetHilbertDesign(0);
    for (int32_t i = 0; i < 8; ++i)
        s.hilbert[i].Setup(ZeBiquad::AllPass, 0, design[i][0], 44100, design[i][1]);
    s.guardShift = 0.0;
}

float ZeFilterFreqShift::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                       const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    ShiftChannel& ch = s.channels[static_cast<size_t>(channel.channel)];
    const double sr = context.sampleRate;
    const double shift = ClampShift(m_shift->GetValue(context, channel, index), -20000, 20000);
    // A downward step is replaced by its positive equivalent, because fmod below keeps the sign of
    // its dividend: -100 Hz at 44100 Hz gives -0.01425, which becomes 6.26894.
    double w = kTwoPi * shift / sr;
    while (w < 0)
        w += kTwoPi;
    double x = in;
    if (std::fabs(shift) > 20)
    {
        // No shift that gets here can equal the initial 0, so the first one sets the section up.
        // At 44100 Hz, a shift of 1000 puts the low-pass corner at 22050 - 1000 = 21050 Hz, and
        // -1000 puts the high-pass corner at 1000 Hz.
        if (shift != s.guardShift)
        {
            // A shift at or above half the sample rate would put the corner at or below 0 Hz.
            if (shift >= 0)
                s.guard.Setup(ZeBiquad::LowPass, 0, std::max(std::min(sr / 2 - shift, 0.499 * sr), 1.0), sr, 0.7);
            else
                s.guard.Setup(ZeBiquad::HighPass, 0, std::min(-shift, 0.499 * sr), sr, 0.7);
            s.guardShift = shift;
        }
        for (SectionMemory& m : ch.guard)
            x = ClampShift(RunSection(s.guard, m, x), -100000, 100000);
    }
    double i = x, q = x;
    for (int32_t k = 0; k < 4; ++k)
    {
        i = RunSection(s.hilbert[k], ch.hilbert[k], i);
        q = RunSection(s.hilbert[k + 4], ch.hilbert[k + 4], q);
    }
    const double out = std::cos(ch.phase) * i + std::sin(ch.phase) * q;
    // The phase advances after its use, so the first sample after Reset takes the in-phase branch
    // alone. Wrapping keeps the phase small and its precision steady.
    ch.phase = std::fmod(ch.phase + w, kTwoPi);
    return static_cast<float>(out);
}
