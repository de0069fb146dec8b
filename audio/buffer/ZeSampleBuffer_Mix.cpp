// ZeSampleBuffer mixing: rendering one buffer into a range of another, 1:1, at a fractional step or
// at a speed that follows a pitch envelope, with an optional gain envelope.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/buffer/ZeSampleKernels_Internal.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "kernels/ZeBlendKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace ze::detail::audio;

namespace
{
// Capacity of the stack blocks for gains, work samples and positions. The three mix methods cut
// longer requests down to this size before they fill any of them, so no inner count may exceed it.
constexpr int32_t kBlockFrames = 1024;

void ZeroFrames(ZeSampleBuffer& target, int32_t start, int32_t count) noexcept
{
    target.ZeroSamples(start, count);
}

// Pan 0 with width 1 is the neutral setting. Within the tolerance a stereo target skips the pan
// kernel and takes the plain channel paths.
bool IsPanned(float pan, float width) noexcept
{
    return std::fabs(pan) >= 1e-10f || std::fabs(width - 1.0f) >= 1e-10f;
}

/// out (+)= in x gains[i] (a gain block) or in x gain.
void ApplyChannel(float* out, const float* in, int32_t n, float gain, const float* gains, bool mix) noexcept
{
    if (gains == nullptr)
    {
        if (mix)
            MultiplyAdd(out, in, n, gain);
        else
            MultiplyTo(out, in, n, gain);
        return;
    }
    if (mix)
        multiplyScaledAddFloat(out, in, gains, n, 1.0f);
    else
        multiplyScaledFloat(out, in, gains, n, 1.0f);
}

/// A mono source into both channels of a target: replace or add, gain or gain block.
void SpreadMono(float* left, float* right, const float* in, int32_t n, float gain, const float* gains,
                bool mix) noexcept
{
    if (gains == nullptr)
    {
        if (mix)
            addScaledToTwoFloat(left, right, in, n, gain);
        else
            scaleToTwoFloat(left, right, in, n, gain);
        return;
    }
    if (mix)
        addProductToTwoFloat(left, right, in, gains, n);
    else
        multiplyToTwoFloat(left, right, in, gains, n);
}

/// Routes n frames of the source channels into the target from targetStart: stereo pan and width,
/// mono spreading, or channel i from source channel i modulo the source's count. With a gain block
/// (the envelope times the gain) the per-sample gains take the place of gain.
void RouteBlock(ZeSampleBuffer& target, int32_t targetStart, const float* const* source, int32_t sourceChannels,
                int32_t n, float gain, float pan, float width, const float* gains, bool mix) noexcept
{
    // The channel check also protects the modulo below and the read of source[0], both of which
    // need at least one source channel.
    if (n <= 0 || sourceChannels <= 0)
        return;
    const int32_t targetChannels = target.GetChannelCount();
    if (targetChannels == 2 && IsPanned(pan, width))
    {
        // The gain block multiplies both inputs inside the pan kernel.
        const float* left = source[0];
        const float* right = sourceChannels >= 2 ? source[1] : source[0];
        // The gain block already contains the gain, so the scalar passed beside it must be 1;
        // passing both would apply the gain twice.
        StereoPan(target.GetChannel(0) + targetStart, target.GetChannel(1) + targetStart, left, right, n,
                  gains != nullptr ? 1.0f : gain, pan, width, mix, gains);
        return;
    }
    if (targetChannels == 2 && sourceChannels == 1)
    {
        SpreadMono(target.GetChannel(0) + targetStart, target.GetChannel(1) + targetStart, source[0], n, gain, gains,
                   mix);
        return;
    }
    // Source channels repeat when the target has more: four target channels fed from stereo take
    // 0, 1, 0, 1. A mono target takes source channel 0 alone, with no downmix.
    for (int32_t c = 0; c < targetChannels; ++c)
        ApplyChannel(target.GetChannel(c) + targetStart, source[c % sourceChannels], n, gain, gains, mix);
}

void ScaleGains(float* gains, int32_t n, float gain) noexcept
{
    MultiplyConstant(gains, n, gain);
}
} // namespace

// Copies or adds at one source sample per target frame. The request is trimmed at both ends to the
// frames that exist in both buffers, and in replace mode the trimmed parts are silenced instead of
// keeping their old content.
void ZeSampleBuffer::MixFrom(int32_t targetStart, int32_t count, const ZeSampleBuffer& source, int32_t sourceStart,
                             float gain, float pan, float width, ZeEnvelopeFunction* envelope, bool mix)
{
    // Each inner call gets exactly one full block, so the recursion is one level deep. The last 1
    // to 1024 frames fall through to the code below.
    while (count > kBlockFrames)
    {
        MixFrom(targetStart, kBlockFrames, source, sourceStart, gain, pan, width, envelope, mix);
        targetStart += kBlockFrames;
        sourceStart += kBlockFrames;
        count -= kBlockFrames;
    }
    if (count <= 0 || !HasStorage())
        return;
    // This count is still measured from the untrimmed start. With targetStart -10, count 100 and a
    // 50-sample source read from 0, n is 50 and skip is 10; after the shift 40 frames are rendered
    // at target 0, and the 50 left over are silenced from frame 40.
    int32_t n = std::max(0, std::min({count, m_length - targetStart, source.m_length - sourceStart}));
    // The larger of the two negative starts decides, since both sides must move by the same amount
    // to stay aligned.
    const int32_t skip = std::max({0, -targetStart, -sourceStart});
    if (skip >= count)
    {
        if (!mix)
            ZeroFrames(*this, targetStart, count);
        return;
    }
    if (!mix && skip > 0)
        ZeroFrames(*this, targetStart, skip);
    targetStart += skip;
    sourceStart += skip;
    n -= skip;
    if (n > 0 && source.HasStorage())
    {
        alignas(32) float gains[kBlockFrames];
        if (envelope != nullptr)
        {
            // The envelope is read at source positions, not target positions, so the gain shape
            // stays attached to the material wherever it is placed.
            envelope->Render(gains, sourceStart, 1.0, n);
            ScaleGains(gains, n, gain);
        }
        ZeSmallArray<const float*, 8> channels;
        for (int32_t c = 0; c < source.m_channels; ++c)
            channels.Add(source.m_samples[c] + sourceStart);
        RouteBlock(*this, targetStart, channels.Items(), source.m_channels, n, gain, pan, width,
                   envelope != nullptr ? gains : nullptr, mix);
    }
    // The skip can exceed what the source offers: 5 readable frames less a skip of 10 leave -5.
    // Without this floor the silence below would start before targetStart.
    n = std::max(n, 0);
    if (!mix && skip + n < count)
        ZeroFrames(*this, targetStart + n, count - skip - n);
}

// Reads the source at a constant step with interpolation and returns the play position after the
// last rendered frame. Callers, including the block loop here, pass that value back in to continue
// without a jump.
double ZeSampleBuffer::MixFromResampled(int32_t targetStart, int32_t count, const ZeSampleBuffer& source,
                                        double position, double step, float gain, float pan, float width,
                                        ZeEnvelopeFunction* envelope, bool mix)
{
    while (count > kBlockFrames)
    {
        position = MixFromResampled(targetStart, kBlockFrames, source, position, step, gain, pan, width, envelope, mix);
        targetStart += kBlockFrames;
        count -= kBlockFrames;
    }
    // A zero or negative step returns the position unchanged and leaves the target untouched, in
    // replace mode too.
    if (count <= 0 || !HasStorage() || step <= 0.0)
        return position;
    if (position < 0.0)
    {
        // Counts the steps until the position is no longer negative: from -2.5 at step 1.0 that is
        // 3 frames, limited to the frames requested.
        const int32_t k = static_cast<int32_t>(std::min<double>(count, std::ceil(-position / step)));
        if (!mix)
            ZeroFrames(*this, targetStart, k);
        targetStart += k;
        count -= k;
        position = std::max(0.0, position + k * step);
        if (count <= 0)
            return position;
    }
    if (targetStart < 0)
    {
        // Frames before the target's first one are not written; the play position passes over them.
        const int32_t k = std::min(count, -targetStart);
        position += k * step;
        targetStart += k;
        count -= k;
        if (count <= 0)
            return position;
    }
    // Keeps the last read at least one step short of the final sample. For 100 samples from
    // position 0 at step 2.0 this gives trunc(49.5) = 49 frames, the last one at 96.
    const double readable = std::trunc((source.m_length - position - 1.0) / step);
    // The limit to count is applied while the value is still a double, because a tiny step gives a
    // quotient too large for int32_t.
    int32_t n = static_cast<int32_t>(std::max(0.0, std::min<double>(count, readable)));
    n = std::min(n, std::max(0, m_length - targetStart));
    if (n > 0 && source.HasStorage())
    {
        alignas(32) float gains[kBlockFrames];
        const float* gainBlock = nullptr;
        if (envelope != nullptr)
        {
            // Gains are taken at the same position and step as the samples, so the envelope
            // stretches with the playback speed.
            envelope->Render(gains, position, step, n);
            ScaleGains(gains, n, gain);
            gainBlock = gains;
        }
        alignas(32) float work[2][kBlockFrames];
        const int32_t sourceChannels = source.m_channels;
        if (m_channels == 2 && IsPanned(pan, width))
        {
            source.ReadInterpolated(work[0], n, 0, position, step);
            source.ReadInterpolated(work[1], n, sourceChannels >= 2 ? 1 : 0, position, step);
            const float* channels[2] = {work[0], work[1]};
            RouteBlock(*this, targetStart, channels, 2, n, gain, pan, width, gainBlock, mix);
        }
        else
        {
            // One target channel at a time, each from its routed source channel.
            for (int32_t c = 0; c < m_channels; ++c)
            {
                const int32_t from = (m_channels == 2 && sourceChannels == 1) ? 0 : c % sourceChannels;
                source.ReadInterpolated(work[0], n, from, position, step);
                ApplyChannel(m_samples[c] + targetStart, work[0], n, gain, gainBlock, mix);
            }
        }
    }
    if (!mix && n < count)
        ZeroFrames(*this, targetStart + n, count - n);
    // Only rendered frames move the position; silence written after the source ran out does not.
    return position + n * step;
}

// Works in two passes: first it lists the source position of each frame while the pitch envelope
// sets the speed, then it reads samples and gains at those positions. Rendering ends at endSample
// or at the target's end.
double ZeSampleBuffer::MixFromPitched(int32_t targetStart, int32_t count, const ZeSampleBuffer& source, double position,
                                      double endSample, float gain, float pan, float width,
                                      ZeEnvelopeFunction& pitchEnvelope, ZeEnvelopeFunction* envelope, bool mix)
{
    while (count > kBlockFrames)
    {
        position = MixFromPitched(targetStart, kBlockFrames, source, position, endSample, gain, pan, width,
                                  pitchEnvelope, envelope, mix);
        targetStart += kBlockFrames;
        count -= kBlockFrames;
    }
    if (count <= 0 || !HasStorage())
        return position;
    if (position < 0.0)
    {
        // The pitch envelope is not consulted before the source starts, so the lead-in counts one
        // source sample per frame.
        const int32_t k = static_cast<int32_t>(std::min<double>(count, std::ceil(-position)));
        if (!mix)
            ZeroFrames(*this, targetStart, k);
        targetStart += k;
        count -= k;
        position = std::max(0.0, position + k);
        if (count <= 0)
            return position;
    }
    // Positions in 32.32 fixed point; the pitch is evaluated once per group of 8 frames. Positions
    // past the source read zeros; the end and the steps saturate instead of overflowing.
    static constexpr double kFixedLimit = 9.2e18;
    const int32_t limitFrames = std::min(count, std::max(0, m_length - targetStart));
    auto toFixed = [](double samples) noexcept
    {
        // One sample is 2^32 units, so 1.5 becomes 6442450944. Negative values and NaN fail the
        // comparison below and become 0, and the cap stays under INT64_MAX so that the cast is
        // defined.
        const double v = samples * 4294967296.0;
        return v > 0 ? static_cast<int64_t>(std::min(v, kFixedLimit)) : int64_t{0};
    };
    const int64_t endFixed = toFixed(endSample);
    int64_t fixed = toFixed(position);
    alignas(32) int64_t positions[kBlockFrames];
    alignas(32) float floatPositions[kBlockFrames];
    int32_t n = 0;
    while (n < limitFrames && fixed < endFixed)
    {
        // The envelope value is in octaves: 0 plays at normal speed, 1 at double and -1 at half.
        // It is looked up at the source position reached so far.
        const double speed = std::exp2(pitchEnvelope.GetValue(static_cast<double>(fixed) * (1.0 / 4294967296.0)));
        const double stepValue = std::min(speed * 4294967296.0, kFixedLimit);
        const int64_t step = stepValue > 0 ? static_cast<int64_t>(stepValue) : 0;
        for (int32_t g = 0; g < 8 && n < limitFrames && fixed < endFixed; ++g)
        {
            positions[n] = fixed;
            floatPositions[n] = static_cast<float>(static_cast<double>(fixed) * (1.0 / 4294967296.0));
            ++n;
            // The test subtracts instead of adding first, since the sum itself could overflow a
            // signed integer.
            fixed = step > INT64_MAX - fixed ? INT64_MAX : fixed + step;
        }
        // A speed too small for one fixed-point unit can never advance, so the listing stops after
        // this group instead of repeating one position until the block is full.
        if (step == 0)
            break;
    }
    // Frames before the target's first one are stepped over like the others but not written.
    const int32_t first = std::clamp(-targetStart, 0, n);
    // Keeps the count from before the drop, for the tail below. With targetStart -3, count 10 and
    // 8 positions listed, 5 frames are written from 0 and the remaining 2 are silenced from frame
    // 5.
    const int32_t rendered = n;
    targetStart += first;
    n -= first;
    const int64_t* framePositions = positions + first;
    if (n > 0 && source.HasStorage())
    {
        alignas(32) float gains[kBlockFrames];
        const float* gainBlock = nullptr;
        if (envelope != nullptr)
        {
            // Steps vary between groups, so the envelope gets the explicit position list, offset
            // by the dropped frames to stay in line with the samples.
            envelope->ProcessBuffer(gains, floatPositions + first, n);
            ScaleGains(gains, n, gain);
            gainBlock = gains;
        }
        alignas(32) float work[2][kBlockFrames];
        const int32_t sourceChannels = source.m_channels;
        const int64_t limit = source.m_length - 2;
        if (m_channels == 2 && IsPanned(pan, width))
        {
            ReadCubicAt(work[0], n, source.m_samples[0], limit, framePositions);
            ReadCubicAt(work[1], n, source.m_samples[sourceChannels >= 2 ? 1 : 0], limit, framePositions);
            const float* channels[2] = {work[0], work[1]};
            RouteBlock(*this, targetStart, channels, 2, n, gain, pan, width, gainBlock, mix);
        }
        else
        {
            for (int32_t c = 0; c < m_channels; ++c)
            {
                const int32_t from = (m_channels == 2 && sourceChannels == 1) ? 0 : c % sourceChannels;
                ReadCubicAt(work[0], n, source.m_samples[from], limit, framePositions);
                ApplyChannel(m_samples[c] + targetStart, work[0], n, gain, gainBlock, mix);
            }
        }
    }
    if (!mix && rendered < count)
        ZeroFrames(*this, targetStart + n, count - rendered);
    // Includes the frames dropped before the target's start, so the next block continues at the
    // right source position.
    return static_cast<double>(fixed) * (1.0 / 4294967296.0);
}
