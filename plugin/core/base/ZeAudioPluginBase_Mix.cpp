// ZeAudioPluginBase block toolbox: channel copies, sums and gains, scaled and ramped sums, gains
// driven by a gain parameter on channels, buses and single buffers, meters, dry/wet mixes, stereo
// width, gain with balance, the balance with a pan law and dual pan.
#include "plugin/core/base/ZeAudioPluginBase.h"

#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMixKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "kernels/ZeStereoKernels.h"
#include "plugin/core/ZeValueRamp.h"
#include "plugin/core/base/ZeAudioPluginBase_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Gains, balances and per-sample steps closer together than this count as equal. The bound applies
// to the step itself, so a step of 5e-11 over 512 samples, a total move of about 2.6e-8, is
// handled as a flat gain.
constexpr double kThreshold = 1e-10;

// Rule G: dst = src x (start + k step); a flat gain of 1 copies where the buffers differ. The gain
// kernels take the start and step rounded to 32-bit floats.
void ReplaceWithGain(const float* src, float* dst, int32_t n, double start, double step) noexcept
{
    const float g = static_cast<float>(start);
    const float s = static_cast<float>(step);
    // The step is tested before the gain: a ramp that starts at exactly 1 must reach the ramp
    // kernel and not the copy below. The tests read the unrounded doubles, so a start of
    // 1.00000001 still goes through the kernel although g has become 1.0f.
    if (std::fabs(step) >= kThreshold)
        applyGainRampFloat(dst, src, n, g, s);
    else if (std::fabs(start - 1.0) >= kThreshold)
        applyGainRampFloat(dst, src, n, g, 0.0);
    else if (src != dst)
        std::memcpy(dst, src, sizeof(float) * static_cast<size_t>(n));
}

// Rule A: dst += src x (start + k step); a flat gain of 0 adds nothing.
void AddWithGain(const float* src, float* dst, int32_t n, double start, double step) noexcept
{
    const float g = static_cast<float>(start);
    const float s = static_cast<float>(step);
    // Unlike the replacing rule, a flat gain of 1 has no path of its own here; it goes through the
    // scaled add. A ramp that starts at 0 passes this first test, so it is not dropped as silence.
    if (std::fabs(step) >= kThreshold)
        addGainRampFloat(dst, src, n, g, s);
    else if (std::fabs(start) >= kThreshold)
        addScaledFloat(dst, src, n, g);
}

// dst = dstGain(x) x dst + srcGain(x) x src per channel, with x = from + k step at sample k. The
// gains are worked out a stretch at a time into the stack (this runs on the audio thread, which
// never allocates) and the mix kernel takes them as arrays.
template <class Gains>
void MixRamped(float* const* src, float* const* dst, int32_t channels, int32_t n, double from, double step,
               Gains gains) noexcept
{
    // Bounds the two stack arrays to 128 floats each whatever the block size. A block of 300
    // samples is mixed in stretches of 128, 128 and 44.
    constexpr int32_t kStretch = 128;
    float dstGains[kStretch];
    float srcGains[kStretch];
    for (int32_t start = 0; start < n; start += kStretch)
    {
        const int32_t count = std::min(kStretch, n - start);
        // The position is computed from the sample's index in the whole block, so stretches join
        // without a jump and no rounding error builds up from repeated adding. The callable must
        // fill the gain of dst first and that of src second.
        for (int32_t k = 0; k < count; ++k)
            gains(from + (start + k) * step, dstGains[k], srcGains[k]);
        // The channels share one pair of gain arrays, which is why the channel loop sits inside
        // the stretch loop: the gains are computed once per stretch, not once per channel.
        for (int32_t c = 0; c < channels; ++c)
            mixWithGainArraysInPlaceFloat(dst[c] + start, src[c] + start, count, dstGains, srcGains);
    }
}

// The test keeps memcpy from being called with identical source and destination, which it does not
// permit. Only equal pointers are caught; buffers that overlap in part must not be passed.
void CopyIfDifferent(const float* src, float* dst, int32_t n) noexcept
{
    if (src != dst)
        std::memcpy(dst, src, sizeof(float) * static_cast<size_t>(n));
}

// The balance of a block: from the last value when it changed (the change limited to the range),
// else the current value; both clamped to -1..1.
struct BalanceRun
{
    double start;
    double step;
    // Tells callers to run the kernel even when start is 0: a balance moving from 0 to 0.5 begins
    // at the centre and would otherwise look like no balance at all.
    bool changed;
};

// last keeps the raw value, without offset or clamp, and is overwritten when a change is found, so
// each change is ramped once, over one block. A balance therefore needs its own last variable, and
// n must be positive because the step divides by it.
BalanceRun TakeBalance(double value, double& last, double offset, int32_t n) noexcept
{
    if (std::fabs(value - last) >= kThreshold)
    {
        // The offset shifts the start, and the change is then cut so that start plus change stays
        // within -1..1. With last -0.5, value 1 and offset 0.25, b0 is -0.25 and the change of 1.5
        // is cut to 1.25, so the ramp ends at 1.
        const double b0 = std::clamp(last + offset, -1.0, 1.0);
        const double d = std::clamp(value - last, -1.0 - b0, 1.0 - b0);
        last = value;
        return {b0, d / n, true};
    }
    return {std::clamp(value + offset, -1.0, 1.0), 0.0, false};
}
} // namespace

void ze::detail::BalanceKernel(double g, double gStep, double b, double bStep, double c, const float* srcL,
                               const float* srcR, float* dstL, float* dstR, int32_t n, bool add) noexcept
{
    // The stereo pan kernels do the work; gains, balances and steps reach them as 32-bit floats.
    const uint8_t accumulate = add ? 1 : 0;
    const auto gain = static_cast<float>(g);
    const auto balance = static_cast<float>(b);
    // A factor this near 1 would leave the coefficients practically unchanged, so the kernels
    // without a law are used.
    const bool law = std::fabs(c - 1.0) >= 1e-5;
    // Exact comparison with zero works because callers pass a literal 0.0 for a steady value. If
    // either the gain or the balance moves, both go through the ramp kernels, the steady one with
    // a step of 0.
    if (gStep == 0.0 && bStep == 0.0)
    {
        if (law)
            panStereoLawFloat(dstL, dstR, srcL, srcR, n, gain, balance, static_cast<float>(c), accumulate, nullptr);
        else
            panStereoFloat(dstL, dstR, srcL, srcR, n, gain, balance, accumulate, nullptr);
        return;
    }
    const auto gainStep = static_cast<float>(gStep);
    const auto balanceStep = static_cast<float>(bStep);
    if (law)
        panStereoLawRampFloat(dstL, dstR, srcL, srcR, n, gain, gainStep, balance, balanceStep, static_cast<float>(c),
                              0.0f, accumulate, nullptr);
    else
        panStereoRampFloat(dstL, dstR, srcL, srcR, n, gain, gainStep, balance, balanceStep, accumulate, nullptr);
}

// A ramp with step 0 is a flat gain, so the channel mapping and the skipping of shared buffers are
// those of AddChannelsRamped, and a gain below the threshold adds nothing.
void ZeAudioPluginBase::AddChannelsScaled(float* const* src, int32_t srcCount, float* const* dst, int32_t dstCount,
                                          int32_t n, double gain)
{
    AddChannelsRamped(src, srcCount, dst, dstCount, n, gain, 0.0);
}

void ZeAudioPluginBase::AddChannelsRamped(float* const* src, int32_t srcCount, float* const* dst, int32_t dstCount,
                                          int32_t n, double start, double step)
{
    if (srcCount <= 0)
        return;
    for (int32_t i = 0; i < dstCount; ++i)
    {
        // With unequal counts the sources repeat in turn: one source feeds every destination, two
        // sources feed four as 0, 1, 0, 1, and of three sources into two destinations the third is
        // unused. The early return for srcCount of 0 also protects this modulo.
        const float* from = src[srcCount == dstCount ? i : i % srcCount];
        // With equal counts, a channel whose source is its own destination is left as it is
        // instead of being added to itself.
        if (srcCount == dstCount && from == dst[i])
            continue;
        AddWithGain(from, dst[i], n, start, step);
    }
}

void ZeAudioPluginBase::CopyRemainingChannels(float* const* src, float* const* dst, int32_t first, int32_t n) const
{
    // A negative first starts at channel 0, and a first at or past the active channel count copies
    // nothing.
    for (int32_t c = std::max(first, 0); c < m_activeChannels; ++c)
        CopyIfDifferent(src[c], dst[c], n);
}

void ZeAudioPluginBase::ApplyGainRampToBuses(float* const* src, float* const* dst, int32_t n, int32_t busCount,
                                             double start, double step) const
{
    // Channel c of bus b sits at b * m_stride + c, so with a stride of 8 the second channel of the
    // second bus is entry 9. Each channel of each bus gets the same ramp from its beginning.
    for (int32_t b = 0; b < busCount; ++b)
        for (int32_t c = 0; c < m_activeChannels; ++c)
            ReplaceWithGain(src[b * m_stride + c], dst[b * m_stride + c], n, start, step);
}

void ZeAudioPluginBase::ApplyGainSourcePower(ZeParameter& source, float* const* channels, int32_t n, double gain,
                                             double exponent) const
{
    double g0 = 1.0;
    double s = 0.0;
    // Computes x to the exponent through the logarithm, so x must not be negative, which would
    // give NaN. At x = 0 the logarithm is minus infinity, and a positive exponent then gives 0.
    auto power = [exponent](double x) { return std::exp(exponent * std::log(x)); };
    if (source.GetRamp(n, g0, s, gain))
    {
        // Only the two ends of the ramp are raised to the power; the gain runs in a straight line
        // between them. With exponent 2 and a ramp from 0.5 to 1, the gain goes from 0.25 to 1 and
        // is 0.625 halfway, where the exact curve would give 0.5625.
        const double from = power(g0);
        const double to = power(g0 + n * s);
        for (int32_t c = 0; c < m_activeChannels; ++c)
            ReplaceWithGain(channels[c], channels[c], n, from, (to - from) / n);
    }
    else if (std::fabs(g0 - 1.0) >= kThreshold)
    {
        const double g = power(g0);
        for (int32_t c = 0; c < m_activeChannels; ++c)
            ReplaceWithGain(channels[c], channels[c], n, g, 0.0);
    }
}

void ZeAudioPluginBase::ApplyGainSourceToChannels(ZeParameter& source, float* const* src, float* const* dst, int32_t n,
                                                  double gain, bool add) const
{
    double g0 = 1.0;
    double s = 0.0;
    // The ramp is fetched once, before the loop, so the channels move together.
    source.GetRamp(n, g0, s, gain);
    for (int32_t c = 0; c < m_activeChannels; ++c)
    {
        if (add)
            AddWithGain(src[c], dst[c], n, g0, s);
        else
            ReplaceWithGain(src[c], dst[c], n, g0, s);
    }
}

void ZeAudioPluginBase::ApplyGainSourceToBuses(ZeParameter& source, float* const* src, float* const* dst, int32_t n,
                                               int32_t busCount, double gain, bool add) const
{
    // Returns before the source is asked for its ramp, so without active channels no GetRamp call
    // is made for this block.
    if (m_activeChannels <= 0)
        return;
    double g0 = 1.0;
    double s = 0.0;
    source.GetRamp(n, g0, s, gain);
    for (int32_t b = 0; b < busCount; ++b)
        for (int32_t c = 0; c < m_activeChannels; ++c)
        {
            const float* from = src[b * m_stride + c];
            float* to = dst[b * m_stride + c];
            if (add)
                AddWithGain(from, to, n, g0, s);
            else
                ReplaceWithGain(from, to, n, g0, s);
        }
}

void ZeAudioPluginBase::ApplyGainToBuffer(const float* src, float* dst, int32_t n, double start, double step, bool add)
{
    // Rounding to float and back happens before the gain rules test the values. A start of
    // 1.00000001 becomes exactly 1 here and takes the copy path, whereas the channel and bus
    // methods would send it to the kernel.
    const double g = static_cast<float>(start);
    const double s = static_cast<float>(step);
    if (add)
        AddWithGain(src, dst, n, g, s);
    else
        ReplaceWithGain(src, dst, n, g, s);
}

void ZeAudioPluginBase::ApplyGainSourceToBuffer(ZeParameter& source, const float* src, float* dst, int32_t n,
                                                double gain, bool add)
{
    double g0 = 1.0;
    double s = 0.0;
    source.GetRamp(n, g0, s, gain);
    ApplyGainToBuffer(src, dst, n, g0, s, add);
}

void ZeAudioPluginBase::ApplyGainAndBalance(ZeParameter& source, ZeDoubleParameter& balance, double& lastBalance,
                                            float* const* src, float* const* dst, int32_t n, double gain, double offset,
                                            bool add)
{
    // Balance needs a left and a right. For other channel counts only the gain is applied, and
    // lastBalance stays untouched.
    if (m_activeChannels != 2)
    {
        ApplyGainSourceToChannels(source, src, dst, n, gain, add);
        return;
    }
    double g0 = 1.0;
    double s = 0.0;
    const bool ramps = source.GetRamp(n, g0, s, gain);
    const BalanceRun run = TakeBalance(balance.GetValue(), lastBalance, offset, n);
    // The kernel is needed while the balance moves or rests off centre. At rest in the centre the
    // plain gain rules give the result, including their copy at a gain of 1.
    if (run.changed || std::fabs(run.start) >= kThreshold)
        ze::detail::BalanceKernel(g0, ramps ? s : 0.0, run.start, run.step, 1.0, src[0], src[1], dst[0], dst[1], n,
                                  add);
    else
        for (int32_t c = 0; c < 2; ++c)
        {
            if (add)
                AddWithGain(src[c], dst[c], n, g0, s);
            else
                ReplaceWithGain(src[c], dst[c], n, g0, s);
        }
}

void ZeAudioPluginBase::ApplyBalanceWithLaw(ZeDoubleParameter& balance, double& lastBalance, double law,
                                            const float* srcL, const float* srcR, float* dstL, float* dstR, int32_t n,
                                            bool add)
{
    // Converts decibels relative to 6 into a factor: a law of 6 gives c = 1, and a law of 3 gives
    // about 0.708. The kernel applies the factor in proportion to |b|, so it acts in full at the
    // ends and not at all in the centre.
    const double c = std::exp((law - 6.0) * 0.11512925464970228);
    const BalanceRun run = TakeBalance(balance.GetValue(), lastBalance, 0.0, n);
    if (run.changed || std::fabs(run.start) >= kThreshold)
    {
        ze::detail::BalanceKernel(1.0, 0.0, run.start, run.step, c, srcL, srcR, dstL, dstR, n, add);
        return;
    }
    CopyIfDifferent(srcL, dstL, n);
    CopyIfDifferent(srcR, dstR, n);
}

void ZeAudioPluginBase::ApplyDualPan(ZeDoubleParameter& left, double& lastLeft, ZeDoubleParameter& right,
                                     double& lastRight, float* const* src, float* const* dst, int32_t n, bool add)
{
    // Other channel counts are passed through without panning, and neither last value is updated.
    if (m_activeChannels != 2)
    {
        if (!add)
            for (int32_t c = 0; c < m_activeChannels; ++c)
                CopyIfDifferent(src[c], dst[c], n);
        return;
    }
    const BalanceRun l = TakeBalance(left.GetValue(), lastLeft, 0.0, n);
    const BalanceRun r = TakeBalance(right.GetValue(), lastRight, 0.0, n);
    // Left at -1 and right at +1 is ordinary stereo, where each input already sits on its own
    // side. Both must also be at rest, since a pan that has just begun to move away still has this
    // start value.
    if (!l.changed && !r.changed && std::fabs(l.start + 1.0) < kThreshold && std::fabs(r.start - 1.0) < kThreshold)
    {
        if (!add)
        {
            CopyIfDifferent(src[0], dst[0], n);
            CopyIfDifferent(src[1], dst[1], n);
        }
        return;
    }
    // The left pass writes both outputs before the right pass reads the right input: keep a copy
    // of the right input when an output shares its buffer.
    constexpr int32_t kChunk = 1024;
    float rightCopy[kChunk];
    for (int32_t offset = 0; offset < n; offset += kChunk)
    {
        const int32_t m = std::min(kChunk, n - offset);
        const float* inR = src[1] + offset;
        if (dst[0] == src[1] || dst[1] == src[1])
        {
            std::memcpy(rightCopy, inR, sizeof(float) * static_cast<size_t>(m));
            inR = rightCopy;
        }
        // Each piece picks up the pan where the previous one ended; the second piece of a
        // 2048-sample block starts 1024 steps along. Without this the ramp would start over every
        // 1024 samples.
        const double lb = l.start + l.step * offset;
        const double rb = r.start + r.step * offset;
        // One input is fed to both sides of the kernel, at half gain because a full pan brings
        // both copies together: at -1 the left output gets 0.5x + 0.5x = x, and in the centre each
        // side gets 0.5x.
        ze::detail::BalanceKernel(0.5, 0.0, lb, l.step, 1.0, src[0] + offset, src[0] + offset, dst[0] + offset,
                                  dst[1] + offset, m, add);
        // Accumulates whatever add says, because the outputs already hold the left input's share
        // from the pass above.
        ze::detail::BalanceKernel(0.5, 0.0, rb, r.step, 1.0, inR, inR, dst[0] + offset, dst[1] + offset, m, true);
    }
}

void ZeAudioPluginBase::CopyChannels(float* const* src, int32_t srcCount, float* const* dst, int32_t dstCount,
                                     int32_t n)
{
    if (srcCount <= 0)
        return;
    for (int32_t i = 0; i < dstCount; ++i)
    {
        const float* from = src[srcCount == dstCount ? i : i % srcCount];
        if (from != dst[i])
            std::memcpy(dst[i], from, sizeof(float) * static_cast<size_t>(n));
    }
}

void ZeAudioPluginBase::AddChannels(float* const* src, int32_t srcCount, float* const* dst, int32_t dstCount, int32_t n)
{
    if (srcCount <= 0)
        return;
    for (int32_t i = 0; i < dstCount; ++i)
    {
        const float* from = src[srcCount == dstCount ? i : i % srcCount];
        addToFloat(dst[i], from, n);
    }
}

void ZeAudioPluginBase::AddDryInput(const float* const* inputs, float* const* outputs, int32_t n) const noexcept
{
    // A channel whose input and output share a buffer is skipped, as adding it would double the
    // signal.
    for (int32_t c = 0; c < m_activeChannels; ++c)
        if (inputs[c] != outputs[c])
            addToFloat(outputs[c], inputs[c], n);
}

void ZeAudioPluginBase::CopyChannelBuffers(const float* const* sources, float* const* destinations,
                                           int32_t length) const noexcept
{
    // Also stops a negative length, which would turn into a huge byte count once cast to size_t.
    // Null entries on either side are skipped channel by channel.
    if (length <= 0)
        return;
    for (int32_t c = 0; c < m_activeChannels; ++c)
        if (sources[c] != nullptr && destinations[c] != nullptr && sources[c] != destinations[c])
            std::memcpy(destinations[c], sources[c], sizeof(float) * static_cast<size_t>(length));
}

void ZeAudioPluginBase::ClearChannels(float* const* channels, int32_t count, int32_t n)
{
    for (int32_t i = 0; i < count; ++i)
        std::memset(channels[i], 0, sizeof(float) * static_cast<size_t>(n));
}

void ZeAudioPluginBase::ScaleChannels(float* const* channels, int32_t count, int32_t n, double gain)
{
    // The gain kernel with a flat ramp is the multiply by a constant, the gain rounded to a float.
    const double g = static_cast<float>(gain);
    for (int32_t i = 0; i < count; ++i)
        applyGainRampFloat(channels[i], channels[i], n, g, 0.0);
}

void ZeAudioPluginBase::ApplyGainRampToChannels(float* const* src, float* const* dst, int32_t count, int32_t n,
                                                double start, double step)
{
    for (int32_t c = 0; c < count; ++c)
        ReplaceWithGain(src[c], dst[c], n, start, step);
}

// Works in place on an explicit number of channels rather than on the active ones. At a flat gain
// of 1 the buffers are left untouched, since source and destination are the same.
void ZeAudioPluginBase::ApplyGainSource(ZeParameter& source, float* const* channels, int32_t count, int32_t n,
                                        double gain)
{
    double start = 0.0;
    double step = 0.0;
    source.GetRamp(n, start, step, gain);
    ApplyGainRampToChannels(channels, channels, count, n, start, step);
}

namespace
{
void WriteMeter(ZeDoubleParameter& meter, double value)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, is replaced by
    // the maximum along with values that are too large.
    if (!(value <= meter.GetMaximum()))
        value = meter.GetMaximum();
    if (value < meter.GetMinimum())
        value = meter.GetMinimum();
    // The GUI reads the meter meanwhile (its host list's undo refresh and automation send): the
    // value goes in through relaxed atomic stores.
    meter.PublishValue(value);
    meter.PostChangeEvent();
}
} // namespace

void ZeAudioPluginBase::UpdateMeterPeak(ZeDoubleParameter& meter, double level, int32_t n)
{
    // A louder level shows at once, and a quieter one lets the meter decay. The release is a
    // factor per sample raised to n, so the decay speed does not depend on block size. With a
    // meter at 0.8, a block factor of 0.5 and a level of 0.3, the result is 0.4.
    WriteMeter(meter, std::max(meter.GetValue() * std::pow(m_meterRelease, n), level));
}

void ZeAudioPluginBase::UpdateMeterFall(ZeDoubleParameter& meter, double level, int32_t n)
{
    // Falls by a fixed amount per sample instead of by a factor. The level must be in the same
    // unit as the meter's value.
    WriteMeter(meter, std::max(meter.GetValue() - m_meterFall * n, level));
}

void ZeAudioPluginBase::UpdateMeterReduction(ZeDoubleParameter& meter, double gain, int32_t n)
{
    // The meter holds decibels, but the release works on the depth, 1 minus the linear gain. From
    // -6.02 dB the depth is 0.5; a block factor of 0.5 makes it 0.25, which beats the 0.1 of a
    // gain of 0.9, and the meter shows about -2.5 dB. The floor of 1e-10 keeps the logarithm
    // finite, at -200 dB.
    const double e = std::exp(meter.GetValue() * 0.11512925464970228);
    const double q = std::max(std::pow(m_meterRelease, n) * (1.0 - e), 1.0 - gain);
    WriteMeter(meter, 20.0 * std::log10(std::max(1e-10, 1.0 - q)));
}

void ZeAudioPluginBase::MixDryWet(ZeDoubleParameter& mix, double& lastMix, float* const* src, float* const* dst,
                                  int32_t n, bool equalPower)
{
    const double m = mix.GetValue();
    const double d = lastMix;
    // dst holds the wet signal and src the dry one, so the wet gain comes first, as MixRamped
    // expects. At x = 0.25 the gains are 0.25 and 0.75, or about 0.383 and 0.924 with equal power,
    // whose squares add up to 1.
    auto gains = [equalPower](double x, float& wet, float& dry)
    {
        if (equalPower)
        {
            wet = static_cast<float>(std::sin(x * 1.5707963267948966));
            dry = static_cast<float>(std::cos(x * 1.5707963267948966));
        }
        else
        {
            wet = static_cast<float>(x);
            dry = static_cast<float>(1.0 - x);
        }
    };
    ZeValueRamp ramp{d, &m};
    double from = 0.0;
    double step = 0.0;
    if (ramp.RampStep(n, 1.0, from, step))
    {
        lastMix = ramp.last;
        MixRamped(src, dst, m_activeChannels, n, from, step, gains);
        return;
    }
    // Fully wet and at rest: dst already is the result.
    if (std::fabs(m - 1.0) < 1e-10)
        return;
    float wet = 0.0f;
    float dry = 0.0f;
    gains(m, wet, dry);
    for (int32_t c = 0; c < m_activeChannels; ++c)
        mixInPlaceFloat(dst[c], src[c], n, wet, dry);
}

void ZeAudioPluginBase::MixSum(ZeDoubleParameter& mix, double& lastMix, float* const* src, float* const* dst, int32_t n,
                               bool compensate)
{
    auto gains = [compensate](double m, float& dstGain, float& srcGain)
    {
        // The mix runs from 0 to 2, with both signals at full level in the middle: 0.5 gives gains
        // of 1 and 0.5, and 1.5 gives 0.5 and 1.
        double a = std::min(2.0 - m, 1.0);
        double b = std::min(m, 1.0);
        if (compensate)
        {
            const double d = std::fabs(m - 1.0);
            // Lowers both gains by about 3 dB at m = 1 and by nothing at 0 and 2. At m = 0.5, k is
            // about 0.854, so the gains become 0.854 and 0.427.
            const double k = 0.70710677 * (1.0 - d) + d;
            a *= k;
            b *= k;
        }
        dstGain = static_cast<float>(a);
        srcGain = static_cast<float>(b);
    };
    const double m = mix.GetValue();
    ZeValueRamp ramp{lastMix, &m};
    double from = 0.0;
    double step = 0.0;
    float a = 0.0f;
    float b = 0.0f;
    if (ramp.RampStep(n, 1.0, from, step))
    {
        lastMix = ramp.last;
        MixRamped(src, dst, m_activeChannels, n, from, step, gains);
        return;
    }
    // At 0 dst keeps a gain of 1 and src gets none, with compensation or without, so there is
    // nothing to do.
    if (std::fabs(m) < 1e-10)
        return;
    gains(m, a, b);
    for (int32_t c = 0; c < m_activeChannels; ++c)
        mixInPlaceFloat(dst[c], src[c], n, a, b);
}

double ZeAudioPluginBase::StereoWidthCompensation(double w) noexcept
{
    // ln(10) / 20 turns decibels into the exponent of e.
    constexpr double kDecibelToExponent = 0.11512925464970228;
    // Both branches give 1 at w = 0, so the gain has no jump there. At w = 1 the result is -4.3
    // dB, a factor of about 0.61; at w = -1 it is +2.3 dB, about 1.30.
    if (w >= 0.0)
        return std::exp((0.55 * w - 4.85) * w * kDecibelToExponent);
    return std::exp((2.3 - (2.3 * w + 2.3)) * kDecibelToExponent);
}

void ZeAudioPluginBase::ApplyStereoWidth(ZeDoubleParameter& width, double& lastWidth, float* const* stereo, int32_t n,
                                         bool compensate)
{
    if (m_activeChannels < 2)
        return;
    // The width kernels work in place; the width W = value + 1 and its step reach them rounded to
    // floats.
    const uint8_t constantPower = compensate ? 1 : 0;
    float* left = stereo[0];
    float* right = stereo[1];
    const double value = width.GetValue();
    if (std::fabs(value - lastWidth) >= 1e-10)
    {
        // Start and step are both taken from the old lastWidth, so it may be overwritten only
        // after them.
        const double from = static_cast<float>(lastWidth + 1.0);
        const double step = static_cast<float>((value - lastWidth) / n);
        lastWidth = value;
        widenStereoRampFloat(left, right, left, right, n, from, step, constantPower);
        return;
    }
    // A value of 0 means a width of 1, which leaves the signal as it is.
    if (std::fabs(value) < 1e-10)
        return;
    widenStereoFloat(left, right, left, right, n, static_cast<float>(value + 1.0), constantPower);
}

void ZeAudioPluginBase::ApplyBalanceConstant(double balance, const float* srcL, const float* srcR, float* dstL,
                                             float* dstR, int32_t n, bool add)
{
    const double b = std::clamp(balance, -1.0, 1.0);
    if (std::fabs(b) >= 1e-10)
    {
        ze::detail::BalanceKernel(1.0, 0.0, b, 0.0, 1.0, srcL, srcR, dstL, dstR, n, add);
        return;
    }
    if (srcL != dstL)
        std::memcpy(dstL, srcL, sizeof(float) * static_cast<size_t>(n));
    if (srcR != dstR)
        std::memcpy(dstR, srcR, sizeof(float) * static_cast<size_t>(n));
}

void ZeAudioPluginBase::ApplyBalance(ZeDoubleParameter& balance, double& lastBalance, const float* srcL,
                                     const float* srcR, float* dstL, float* dstR, int32_t n, bool add)
{
    const double v = balance.GetValue();
    if (std::fabs(v - lastBalance) >= 1e-10)
    {
        const double b0 = std::clamp(lastBalance, -1.0, 1.0);
        // Limits the change so that the ramp ends within -1..1, as TakeBalance does with an offset
        // of 0. lastBalance then takes the unclamped value, so the next block sees no change and
        // goes to ApplyBalanceConstant.
        const double d = std::clamp(v - lastBalance, -1.0 - b0, 1.0 - b0);
        lastBalance = v;
        ze::detail::BalanceKernel(1.0, 0.0, b0, d / n, 1.0, srcL, srcR, dstL, dstR, n, add);
        return;
    }
    ApplyBalanceConstant(v, srcL, srcR, dstL, dstR, n, add);
}
