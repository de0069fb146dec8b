// Float to PCM conversion, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZePcmKernels.h"

#include <type_traits>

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
namespace
{
/// The nearest step of x at full scale High: NaN 0; the sample limited to [-1, +1], so -1.05 gives
/// -High as +1.05 gives High. Only a sample that rounds to the lowest step -High - 1 (the import of
/// that step) keeps it, so a loaded file saves bit for bit.
template <int32_t High> ZE_LANE_INLINE int32_t NearestStep(float x) noexcept
{
    const double v = static_cast<double>(x) * static_cast<double>(High);
    if (!(v == v))
        return 0;
    if (v >= High)
        return High;
    if (v <= -High - 0.5)
        return v > -High - 1.5 ? -High - 1 : -High;
    if (v <= -High)
        return -High;
    return _mm_cvtsd_si32(_mm_set_sd(v)); // halves to even, the processor's default rounding
}

template <int32_t High> ZE_LANE_INLINE void StoreNearest(int16_t* out, float x) noexcept
{
    *out = static_cast<int16_t>(NearestStep<High>(x));
}
template <int32_t High> ZE_LANE_INLINE void StoreNearest(uint8_t* out, float x) noexcept
{
    const int32_t v = NearestStep<High>(x);
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
}

#if defined(__AVX2__)
/// The nearest steps of four samples as four int32: the same double arithmetic as NearestStep (a NaN
/// made 0 first, the limits and the lowest step applied before the rounding, which cannot cross them).
template <int32_t High> ZE_LANE_INLINE __m128i NearestSteps4(const float* in) noexcept
{
    __m256d v = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(in)), _mm256_set1_pd(High));
    v = _mm256_and_pd(v, _mm256_cmp_pd(v, v, _CMP_ORD_Q));
    const __m256d lowest = _mm256_and_pd(_mm256_cmp_pd(v, _mm256_set1_pd(-High - 0.5), _CMP_LE_OQ),
                                         _mm256_cmp_pd(v, _mm256_set1_pd(-High - 1.5), _CMP_GT_OQ));
    v = _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(-static_cast<double>(High))), _mm256_set1_pd(High));
    v = _mm256_blendv_pd(v, _mm256_set1_pd(-High - 1.0), lowest);
    return _mm256_cvtpd_epi32(v);
}

/// Four int32 samples (each within 24 bits) as their twelve low-order bytes in order.
ZE_LANE_INLINE void Store24x4(uint8_t* out, __m128i v) noexcept
{
    const __m128i packed = _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    const int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
    __builtin_memcpy(out + 8, &last, 4);
}
#endif

template <int32_t High, class T>
void InterleaveNearest(T* out, const float* const* channels, int32_t frames, int32_t channelCount) noexcept
{
    if (frames <= 0 || channelCount <= 0)
        return;
    constexpr int32_t kWidth = std::is_same_v<T, int16_t> ? 1 : 3; // elements of T a sample
    int32_t i = 0;
    if (channelCount == 1)
    {
        const float* in = channels[0];
#if defined(__AVX2__)
        for (; i + 8 <= frames; i += 8)
        {
            const __m128i a = NearestSteps4<High>(in + i), b = NearestSteps4<High>(in + i + 4);
            if constexpr (kWidth == 1)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
            else
            {
                Store24x4(out + 3 * i, a);
                Store24x4(out + 3 * i + 12, b);
            }
        }
#endif
        for (; i < frames; ++i)
            StoreNearest<High>(out + kWidth * i, in[i]);
        return;
    }
    if (channelCount == 2)
    {
        const float* left = channels[0];
        const float* right = channels[1];
#if defined(__AVX2__)
        for (; i + 4 <= frames; i += 4)
        {
            const __m128i l = NearestSteps4<High>(left + i), r = NearestSteps4<High>(right + i);
            const __m128i first = _mm_unpacklo_epi32(l, r), second = _mm_unpackhi_epi32(l, r);
            if constexpr (kWidth == 1)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(first, second));
            else
            {
                Store24x4(out + 6 * i, first);
                Store24x4(out + 6 * i + 12, second);
            }
        }
#endif
        for (; i < frames; ++i)
        {
            StoreNearest<High>(out + kWidth * 2 * i, left[i]);
            StoreNearest<High>(out + kWidth * (2 * i + 1), right[i]);
        }
        return;
    }
    for (; i < frames; ++i)
        for (int32_t k = 0; k < channelCount; ++k)
            StoreNearest<High>(out + kWidth * (static_cast<int64_t>(i) * channelCount + k), channels[k][i]);
}
} // namespace

void interleaveFloatToPcmNearest16(int16_t* out, const float* const* channels, int32_t frames,
                                   int32_t channelCount) noexcept
{
    InterleaveNearest<32767>(out, channels, frames, channelCount);
}
void interleaveFloatToPcmNearest24(uint8_t* out, const float* const* channels, int32_t frames,
                                   int32_t channelCount) noexcept
{
    InterleaveNearest<8388607>(out, channels, frames, channelCount);
}
} // namespace ze::tier::ZE_TIER
