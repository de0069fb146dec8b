// Two-input mixes, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeMixKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T> void Mix(T* out, const T* in1, const T* in2, int32_t count, T gain1, T gain2) noexcept
{
    MapLanes(
        out, count,
        [=](auto a, auto b)
        {
            using V = decltype(a);
            return Fma(As<V>(gain1), a, gain2 * b);
        },
        in1, in2);
}

template <class T> void MixAdd(T* acc, const T* in1, const T* in2, int32_t count, T gain1, T gain2) noexcept
{
    MapLanes(
        acc, count,
        [=](auto a, auto b, auto c)
        {
            using V = decltype(a);
            return Fma(As<V>(gain1), a, gain2 * b) + c;
        },
        in1, in2, static_cast<const T*>(acc));
}

template <class T>
void MixWithGainArrays(T* out, const T* in1, const T* in2, int32_t count, const T* gains1, const T* gains2) noexcept
{
    MapLanes(
        out, count, [](auto a, auto b, auto g1, auto g2) { return Fma(g1, a, g2 * b); }, in1, in2, gains1, gains2);
}
} // namespace

void mixFloat(float* out, const float* in1, const float* in2, int32_t count, float gain1, float gain2) noexcept
{
    Mix(out, in1, in2, count, gain1, gain2);
}
void mixDouble(double* out, const double* in1, const double* in2, int32_t count, double gain1, double gain2) noexcept
{
    Mix(out, in1, in2, count, gain1, gain2);
}
void mixInPlaceFloat(float* io, const float* in, int32_t count, float gainIo, float gainIn) noexcept
{
    Mix(io, io, in, count, gainIo, gainIn);
}
void mixInPlaceDouble(double* io, const double* in, int32_t count, double gainIo, double gainIn) noexcept
{
    Mix(io, io, in, count, gainIo, gainIn);
}
void mixAddFloat(float* acc, const float* in1, const float* in2, int32_t count, float gain1, float gain2) noexcept
{
    MixAdd(acc, in1, in2, count, gain1, gain2);
}
void mixAddDouble(double* acc, const double* in1, const double* in2, int32_t count, double gain1, double gain2) noexcept
{
    MixAdd(acc, in1, in2, count, gain1, gain2);
}
void mixWithGainArraysFloat(float* out, const float* in1, const float* in2, int32_t count, const float* gains1,
                            const float* gains2) noexcept
{
    MixWithGainArrays(out, in1, in2, count, gains1, gains2);
}
void mixWithGainArraysDouble(double* out, const double* in1, const double* in2, int32_t count, const double* gains1,
                             const double* gains2) noexcept
{
    MixWithGainArrays(out, in1, in2, count, gains1, gains2);
}
void mixWithGainArraysInPlaceFloat(float* io, const float* in, int32_t count, const float* gainsIo,
                                   const float* gainsIn) noexcept
{
    MixWithGainArrays(io, io, in, count, gainsIo, gainsIn);
}
void mixWithGainArraysInPlaceDouble(double* io, const double* in, int32_t count, const double* gainsIo,
                                    const double* gainsIn) noexcept
{
    MixWithGainArrays(io, io, in, count, gainsIo, gainsIn);
}

namespace
{
/// Term j of sumTermsFloat at the lanes (or the element) x of its input.
template <class V> ZE_LANE_INLINE V SumTerm(uint8_t kind, V x, float gain) noexcept
{
    switch (kind)
    {
    case kSumTermScaled: return x * As<V>(gain);
    case kSumTermBipolar: return As<V>(gain) * (As<V>(2.0f) * x - As<V>(1.0f));
    case kSumTermConstant: return As<V>(gain);
    default: return x;
    }
}

/// The sum of the first Terms terms at element i (lanes when V is a vector).
template <int32_t Terms, class V>
ZE_LANE_INLINE V SumTermsAt(const float* const* in, const uint8_t* kinds, const float* gains, int32_t i) noexcept
{
    auto read = [&](int32_t j)
    {
        if (kinds[j] == kSumTermConstant)
            return As<V>(gains[j]);
        if constexpr (sizeof(V) == sizeof(float))
            return SumTerm<V>(kinds[j], in[j][i], gains[j]);
        else
            return SumTerm<V>(kinds[j], Load(in[j] + i), gains[j]);
    };
    V acc = read(0);
    for (int32_t j = 1; j < Terms; ++j)
        acc = acc + read(j);
    return acc;
}

/// Vectors per tile of SumTerms: the tile's partial sums stay in registers while each term is
/// read once per tile, its kind chosen once per tile.
constexpr int32_t kSumTile = 8;

/// Writes (Assign) or adds term (kind, x, gain) over a tile of kSumTile vectors.
template <bool Assign>
ZE_LANE_INLINE void SumTermTile(Vec<float>* acc, uint8_t kind, const float* x, float gain) noexcept
{
    using V = Vec<float>;
    constexpr int32_t L = kLanes<float>;
    auto put = [&](int32_t v, V t)
    {
        if constexpr (Assign)
            acc[v] = t;
        else
            acc[v] = acc[v] + t;
    };
    const V g = As<V>(gain);
    switch (kind)
    {
    case kSumTermScaled:
#pragma GCC unroll 8
        for (int32_t v = 0; v < kSumTile; ++v)
            put(v, Load(x + v * L) * g);
        break;
    case kSumTermBipolar:
#pragma GCC unroll 8
        for (int32_t v = 0; v < kSumTile; ++v)
            put(v, g * (As<V>(2.0f) * Load(x + v * L) - As<V>(1.0f)));
        break;
    case kSumTermConstant:
#pragma GCC unroll 8
        for (int32_t v = 0; v < kSumTile; ++v)
            put(v, g);
        break;
    default:
#pragma GCC unroll 8
        for (int32_t v = 0; v < kSumTile; ++v)
            put(v, Load(x + v * L));
        break;
    }
}

template <int32_t Terms>
void SumTerms(float* out, const float* const* in, const uint8_t* kinds, const float* gains, int32_t count, float scale,
              bool applyScale) noexcept
{
    using V = Vec<float>;
    constexpr int32_t L = kLanes<float>;
    int32_t i = 0;
    for (; i + kSumTile * L <= count; i += kSumTile * L)
    {
        V acc[kSumTile];
        SumTermTile<true>(acc, kinds[0], in[0] != nullptr ? in[0] + i : nullptr, gains[0]);
        for (int32_t j = 1; j < Terms; ++j)
            SumTermTile<false>(acc, kinds[j], in[j] != nullptr ? in[j] + i : nullptr, gains[j]);
        if (applyScale)
        {
#pragma GCC unroll 8
            for (int32_t v = 0; v < kSumTile; ++v)
                Store(out + i + v * L, acc[v] * As<V>(scale));
        }
        else
        {
#pragma GCC unroll 8
            for (int32_t v = 0; v < kSumTile; ++v)
                Store(out + i + v * L, acc[v]);
        }
    }
    if (applyScale)
    {
        for (; i + L <= count; i += L)
            Store(out + i, SumTermsAt<Terms, V>(in, kinds, gains, i) * As<V>(scale));
        for (; i < count; ++i)
            out[i] = SumTermsAt<Terms, float>(in, kinds, gains, i) * scale;
    }
    else
    {
        for (; i + L <= count; i += L)
            Store(out + i, SumTermsAt<Terms, V>(in, kinds, gains, i));
        for (; i < count; ++i)
            out[i] = SumTermsAt<Terms, float>(in, kinds, gains, i);
    }
}
} // namespace

void sumTermsFloat(float* out, const float* const* in, const uint8_t* kinds, const float* gains, int32_t terms,
                   int32_t count, float scale, bool applyScale) noexcept
{
    if (count <= 0)
        return;
    // Up to four terms in one pass; more in passes of four, each further pass adding to out.
    int32_t done = 0;
    while (done < terms)
    {
        const float* inputs[5];
        uint8_t pass[5];
        float passGains[5];
        int32_t k = 0;
        if (done > 0)
        {
            inputs[0] = out;
            pass[0] = kSumTermPlain;
            passGains[0] = 1.0f;
            k = 1;
        }
        for (; k < 5 && done < terms; ++k, ++done)
        {
            inputs[k] = in[done];
            pass[k] = kinds[done];
            passGains[k] = gains[done];
        }
        const bool last = done >= terms;
        const bool scaled = last && applyScale;
        switch (k)
        {
        case 1: SumTerms<1>(out, inputs, pass, passGains, count, scale, scaled); break;
        case 2: SumTerms<2>(out, inputs, pass, passGains, count, scale, scaled); break;
        case 3: SumTerms<3>(out, inputs, pass, passGains, count, scale, scaled); break;
        case 4: SumTerms<4>(out, inputs, pass, passGains, count, scale, scaled); break;
        default: SumTerms<5>(out, inputs, pass, passGains, count, scale, scaled); break;
        }
    }
}
} // namespace ze::tier::ZE_TIER
