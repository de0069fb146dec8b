// ZeBiquadCascade, ZeBiquadState, the K-weighting pair and the psycho-acoustic weighting.
#include "dsp/filters/ZeBiquadCascade.h"

#include "kernels/ZeBiquadKernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Designs chains of second-order sections and runs them over blocks of samples. Coefficients and
// history are kept apart: a set-up chain is paired with a state from the caller, section i using
// history i, so each stream needs its own state. A set-up function has to run before Process,
// which hands both arrays to the block kernel. Set-up does not touch the histories; Clear resets
// those of a cascade.
void ZeBiquadState::Clear() noexcept
{
    for (ZeBiquadSectionState& s : sections)
        s = ZeBiquadSectionState{};
}

// Takes the Q from the pole angle (2k - 1) x pi / (4 x row). For row 2, i = 1 gives k = 2 and Q =
// 1.307, and i = 2 gives k = 1 and Q = 0.541.
double ZeBiquadCascade::ButterworthQ(int32_t row, int32_t i) noexcept
{
    // Listed from i = row down to 1, so the first section has the largest Q.
    const int32_t k = row - i + 1;
    return 1.0 / (2.0 * std::cos((2.0 * k - 1.0) * std::numbers::pi / (4.0 * row)));
}

void ZeBiquadCascade::SetupButterworth(int32_t type, double frequency, double sampleRate, int32_t row)
{
    // The row divides the angle in ButterworthQ and bounds the loop over the section array, so it
    // must lie in 1..10.
    row = std::clamp(row, 1, kMaxSections);
    count = row;
    for (int32_t i = 0; i < row; ++i)
        sections[i].Setup(type, 0.0, frequency, sampleRate, ButterworthQ(row, i + 1));
}

void ZeBiquadCascade::SetupLowpass(double frequency, double sampleRate, int32_t order)
{
    if (order <= 0)
    {
        count = 0;
        return;
    }
    if (order == 1)
    {
        count = 1;
        sections[0].Setup(ZeBiquad::LowPass6, 0.0, frequency, sampleRate, 0.7071067811865476);
        return;
    }
    // Order 2 gives row 1, a single section with Q 0.707; order 3 gives row 2 with two sections.
    SetupButterworth(ZeBiquad::LowPass, frequency, sampleRate, std::min(order - 1, kMaxSections));
}

void ZeBiquadCascade::PreparePairs() noexcept
{
    // An odd last section has no partner: with count 5 the pairs are 0-1 and 2-3, and section 4
    // stays single.
    for (int32_t i = 0; i + 1 < count; i += 2)
        sections[i].GetCascade(&sections[i + 1], nullptr, nullptr);
}

void ZeBiquadCascade::Process(ZeBiquadState& state, const float* src, float* dst, int32_t n) noexcept
{
    filterBiquadCascadeFloat(sections, state.sections, count, src, dst, n, 0);
}

void ZeKWeightingFilter::Setup(double sampleRate)
{
    Setup(sections, sampleRate);
}

void ZeKWeightingFilter::Process(ZeKWeightingState& state, const float* src, float* dst, int32_t n) noexcept
{
    filterBiquadCascadeFloat(sections, state.sections, 2, src, dst, n, 0);
}

void ZeKWeightingFilter::Setup(ZeBiquad* s, double sampleRate)
{
    s[0].Setup(ZeBiquad::HighShelf, 4.0, 1501.5, sampleRate, 0.7072);
    s[1].Setup(ZeBiquad::HighPass, 0.0, 38.05, sampleRate, 0.5);
    constexpr double kScale = 1.0049859725991726;
    // Only the numerator is scaled, which raises the gain by about 0.043 dB at every frequency and
    // leaves the poles alone. The arguments alternate between b and c coefficients.
    s[1].SetCoefficients(s[1].b0 * kScale, s[1].c1, s[1].b1 * kScale, s[1].c2, s[1].b2 * kScale);
}

namespace
{
void SetupWeightingSections(ZeBiquad* sections, double sampleRate)
{
    struct Row
    {
        int32_t type;
        double q;
        // The corner frequency is 10 to this power: 3.805944 gives about 6397 Hz.
        double exponent;
        double gain;
    };
    static constexpr Row kRows[4] = {
        {ZeBiquad::HighPass, 0.273167, 1.973123, 0.0},
        {ZeBiquad::LowShelf, 0.457839, 1.347759, -17.494531},
        {ZeBiquad::Peak, 2.248291, 3.137128, -3.0},
        {ZeBiquad::HighShelf, 0.41, 3.805944, 13.152},
    };
    for (int32_t i = 0; i < 4; ++i)
    {
        const double f = std::pow(10.0, kRows[i].exponent);
        // At a rate of 8000 the limit is 4000 Hz, so only the last row becomes a unit gain
        // section, which keeps the count at four.
        if (f > sampleRate / 2)
            sections[i].SetCoefficients(1, 0, 0, 0, 0);
        else
            sections[i].Setup(kRows[i].type, kRows[i].gain, f, sampleRate, kRows[i].q);
    }
}
} // namespace

void SetupPsychoAcousticFilter(ZeBiquadCascade& cascade, double sampleRate)
{
    cascade.count = 4;
    SetupWeightingSections(cascade.sections, sampleRate);
}

void ZeWeightingFilter::SetSampleRate(double rate)
{
    count = 4;
    SetupWeightingSections(sections, rate);
}

void ZeWeightingFilter::Process(ZeBiquadState& state, const float* src, float* dst, int32_t n) noexcept
{
    filterBiquadCascadeFloat(sections, state.sections, count, src, dst, n, 0);
}
