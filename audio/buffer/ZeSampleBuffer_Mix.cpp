// ZeSampleBuffer mixing: rendering one buffer into a range of another, 1:1 or at a fractional step.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/buffer/ZeSampleKernels_Internal.h"

#include <cmath>
#include <cstring>

using namespace ze::detail::audio;

namespace
{
constexpr int32_t kBlockFrames = 1024;

void ZeroFrames(ZeSampleBuffer& target, int32_t start, int32_t count) noexcept
{
    target.ZeroSamples(start, count);
}

/// Routes n frames of the source channels into the target from targetStart: stereo pan and width,
/// mono spreading, or channel i from source channel i modulo the source's count.
void RouteBlock(ZeSampleBuffer& target, int32_t targetStart, const float* const* source, int32_t sourceChannels,
                int32_t n, float gain, float pan, float width, bool mix) noexcept
{
    if (n <= 0 || sourceChannels <= 0)
        return;
    const int32_t targetChannels = target.GetChannelCount();
    const bool panned = std::fabs(pan) >= 1e-10f || std::fabs(width - 1.0f) >= 1e-10f;
    if (targetChannels == 2 && panned)
    {
        const float* right = sourceChannels >= 2 ? source[1] : source[0];
        StereoPan(target.GetChannel(0) + targetStart, target.GetChannel(1) + targetStart, source[0], right, n, gain,
                  pan, width, mix);
        return;
    }
    for (int32_t c = 0; c < targetChannels; ++c)
    {
        const float* in = source[targetChannels == 2 && sourceChannels == 1 ? 0 : c % sourceChannels];
        float* out = target.GetChannel(c) + targetStart;
        if (mix)
            MultiplyAdd(out, in, n, gain);
        else
            MultiplyTo(out, in, n, gain);
    }
}
} // namespace

void ZeSampleBuffer::MixFrom(int32_t targetStart, int32_t count, const ZeSampleBuffer& source, int32_t sourceStart,
                             float gain, float pan, float width, bool mix)
{
    while (count > kBlockFrames)
    {
        MixFrom(targetStart, kBlockFrames, source, sourceStart, gain, pan, width, mix);
        targetStart += kBlockFrames;
        sourceStart += kBlockFrames;
        count -= kBlockFrames;
    }
    if (count <= 0 || !HasStorage())
        return;
    int32_t n = std::max(0, std::min({count, m_length - targetStart, source.m_length - sourceStart}));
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
        ZeSmallArray<const float*, 8> channels;
        for (int32_t c = 0; c < source.m_channels; ++c)
            channels.Add(source.m_samples[c] + sourceStart);
        RouteBlock(*this, targetStart, channels.Items(), source.m_channels, n, gain, pan, width, mix);
    }
    n = std::max(n, 0);
    if (!mix && skip + n < count)
        ZeroFrames(*this, targetStart + n, count - skip - n);
}

double ZeSampleBuffer::MixFromResampled(int32_t targetStart, int32_t count, const ZeSampleBuffer& source,
                                        double position, double step, float gain, float pan, float width, bool mix)
{
    while (count > kBlockFrames)
    {
        position = MixFromResampled(targetStart, kBlockFrames, source, position, step, gain, pan, width, mix);
        targetStart += kBlockFrames;
        count -= kBlockFrames;
    }
    if (count <= 0 || !HasStorage() || step <= 0.0)
        return position;
    if (position < 0.0)
    {
        const int32_t k = static_cast<int32_t>(std::min<double>(count, std::ceil(-position / step)));
        if (!mix)
            ZeroFrames(*this, targetStart, k);
        targetStart += k;
        count -= k;
        position = std::max(0.0, position + k * step);
        if (count <= 0)
            return position;
    }
    const double readable = std::trunc((source.m_length - position - 1.0) / step);
    int32_t n = static_cast<int32_t>(std::max(0.0, std::min<double>(count, readable)));
    n = std::min(n, std::max(0, m_length - targetStart));
    if (n > 0 && source.HasStorage())
    {
        alignas(32) float work[2][kBlockFrames];
        const int32_t sourceChannels = source.m_channels;
        const bool panned = std::fabs(pan) >= 1e-10f || std::fabs(width - 1.0f) >= 1e-10f;
        if (m_channels == 2 && panned)
        {
            source.ReadInterpolated(work[0], n, 0, position, step);
            source.ReadInterpolated(work[1], n, sourceChannels >= 2 ? 1 : 0, position, step);
            const float* channels[2] = {work[0], work[1]};
            RouteBlock(*this, targetStart, channels, 2, n, gain, pan, width, mix);
        }
        else
        {
            // One target channel at a time, each from its routed source channel.
            for (int32_t c = 0; c < m_channels; ++c)
            {
                const int32_t from = (m_channels == 2 && sourceChannels == 1) ? 0 : c % sourceChannels;
                source.ReadInterpolated(work[0], n, from, position, step);
                float* out = m_samples[c] + targetStart;
                if (mix)
                    MultiplyAdd(out, work[0], n, gain);
                else
                    MultiplyTo(out, work[0], n, gain);
            }
        }
    }
    if (!mix && n < count)
        ZeroFrames(*this, targetStart + n, count - n);
    return position + n * step;
}
