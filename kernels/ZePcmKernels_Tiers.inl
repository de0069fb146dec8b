// Float to PCM conversion, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZePcmKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
constexpr float kTwo31 = 2147483648.0f;

/// trunc(x) toward zero as an int32; beyond the range the nearest limit, NaN 0.
ZE_LANE_INLINE int32_t TruncSaturated(float x) noexcept
{
    if (!(x == x))
        return 0;
    if (x >= kTwo31)
        return INT32_MAX;
    if (x < -kTwo31)
        return INT32_MIN;
    return static_cast<int32_t>(x);
}

/// min(s, 1) with NaN giving 1, then -1 below -1.
ZE_LANE_INLINE float Clip(float s) noexcept
{
    const float v = s < 1.0f ? s : 1.0f;
    return v < -1.0f ? -1.0f : v;
}

ZE_LANE_INLINE int16_t ToPcm16(float s, float c, bool clip) noexcept
{
    if (clip)
    {
        const int32_t v = TruncSaturated(Clip(s) * c);
        return static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
    }
    const float p = c * s;
    if (p >= kTwo31)
        return INT16_MAX;
    if (p < -kTwo31)
        return INT16_MIN;
    return static_cast<int16_t>(static_cast<uint16_t>(TruncSaturated(p)));
}

ZE_LANE_INLINE int32_t ToPcm32(float s, float c, bool clip) noexcept
{
    return TruncSaturated((clip ? Clip(s) : s) * c);
}

template <class T, class Convert>
ZE_LANE_INLINE void ConvertRun(T* out, const float* in, int32_t count, Convert convert) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = convert(in[i]);
}

template <class T, class Convert>
void Interleave(T* out, const float* const* channels, int32_t frames, int32_t channelCount, int32_t startFrame,
                Convert convert) noexcept
{
    if (frames <= 0 || channelCount <= 0)
        return;
    if (channelCount == 1)
    {
        ConvertRun(out, channels[0] + startFrame, frames, convert);
        return;
    }
    if (channelCount == 2)
    {
        const float* left = channels[0] + startFrame;
        const float* right = channels[1] + startFrame;
        for (int32_t i = 0; i < frames; ++i)
        {
            out[2 * i] = convert(left[i]);
            out[2 * i + 1] = convert(right[i]);
        }
        return;
    }
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t k = 0; k < channelCount; ++k)
            out[static_cast<int64_t>(i) * channelCount + k] = convert(channels[k][startFrame + i]);
}
} // namespace

void convertFloatToPcm16(int16_t* out, const float* in, int32_t count, bool clip, float scale) noexcept
{
    const float c = scale * 32765.0f;
    if (clip && Abs(c) <= 32767.0f)
        // Clipped samples times such a factor stay inside int16 (a NaN factor fails the test): no
        // saturation, and a loop the compiler widens.
        ConvertRun(out, in, count, [c](float s) { return static_cast<int16_t>(static_cast<int32_t>(Clip(s) * c)); });
    else if (clip)
        ConvertRun(out, in, count, [c](float s) { return ToPcm16(s, c, true); });
    else
        ConvertRun(out, in, count, [c](float s) { return ToPcm16(s, c, false); });
}
void convertFloatToPcm32(int32_t* out, const float* in, int32_t count, bool clip, float scale) noexcept
{
    const float c = scale * kTwo31;
    if (clip)
        ConvertRun(out, in, count, [c](float s) { return ToPcm32(s, c, true); });
    else
        ConvertRun(out, in, count, [c](float s) { return ToPcm32(s, c, false); });
}
void interleaveFloatToPcm16(int16_t* out, const float* const* channels, int32_t frames, int32_t channelCount, bool clip,
                            float scale, int32_t startFrame) noexcept
{
    const float c = scale * 32765.0f;
    if (clip)
        Interleave(out, channels, frames, channelCount, startFrame, [c](float s) { return ToPcm16(s, c, true); });
    else
        Interleave(out, channels, frames, channelCount, startFrame, [c](float s) { return ToPcm16(s, c, false); });
}
void interleaveFloatToPcm32(int32_t* out, const float* const* channels, int32_t frames, int32_t channelCount, bool clip,
                            float scale, int32_t startFrame) noexcept
{
    const float c = scale * kTwo31;
    if (clip)
        Interleave(out, channels, frames, channelCount, startFrame, [c](float s) { return ToPcm32(s, c, true); });
    else
        Interleave(out, channels, frames, channelCount, startFrame, [c](float s) { return ToPcm32(s, c, false); });
}
} // namespace ze::tier::ZE_TIER
