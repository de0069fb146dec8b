// Integer array kernels, once per kernel tier. Each kernel is one template over the element type;
// the arithmetic runs in the unsigned twin of the type so that wrapping is defined.
#include "kernels/ZeIntegerKernels.h"
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeLaneRoutines.h"

#include <type_traits>

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T> using Bits = std::make_unsigned_t<T>;

template <class T> ZE_LANE_INLINE T Add(T a, T b) noexcept
{
    return static_cast<T>(static_cast<Bits<T>>(a) + static_cast<Bits<T>>(b));
}
template <class T> ZE_LANE_INLINE T Sub(T a, T b) noexcept
{
    return static_cast<T>(static_cast<Bits<T>>(a) - static_cast<Bits<T>>(b));
}
template <class T> ZE_LANE_INLINE T Mul(T a, T b) noexcept
{
    return static_cast<T>(static_cast<Bits<T>>(a) * static_cast<Bits<T>>(b));
}
template <class T> ZE_LANE_INLINE T Neg(T a) noexcept
{
    return Sub(T{0}, a);
}
/// |x| with wrap-around: the most negative value stays itself.
template <class T> ZE_LANE_INLINE T Mag(T a) noexcept
{
    return a < 0 ? Neg(a) : a;
}
template <class T> ZE_LANE_INLINE T Min(T a, T b) noexcept
{
    return b < a ? b : a;
}
/// lower when y < lower, else y.
template <class T> ZE_LANE_INLINE T Lower(T y, T lower) noexcept
{
    return y < lower ? lower : y;
}

template <class T, class F> ZE_LANE_INLINE void Map(T* out, const T* in, int32_t count, F f) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = f(in[i]);
}
template <class T, class F> ZE_LANE_INLINE void Map2(T* out, const T* a, const T* b, int32_t count, F f) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = f(a[i], b[i]);
}
template <class T, class F>
ZE_LANE_INLINE void Map3(T* out, const T* a, const T* b, const T* c, int32_t count, F f) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = f(a[i], b[i], c[i]);
}

template <bool Magnitude, class T> ZE_LANE_INLINE bool Meets(T x, T threshold) noexcept
{
    return (Magnitude ? Mag(x) : x) >= threshold;
}
template <bool Magnitude, class T> bool HasAtLeast(const T* data, int32_t count, T threshold) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        if (Meets<Magnitude>(data[i], threshold))
            return true;
    return false;
}
template <bool Magnitude, class T> int32_t FindFirst(const T* data, int32_t count, T threshold) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        if (Meets<Magnitude>(data[i], threshold))
            return i;
    return -1;
}
template <bool Magnitude, class T> int32_t FindLast(const T* data, int32_t count, T threshold) noexcept
{
    for (int32_t i = count - 1; i >= 0; --i)
        if (Meets<Magnitude>(data[i], threshold))
            return i;
    return -1;
}
template <bool Largest, class T> T MinMaxAbsDifference(const T* a, const T* b, int32_t count) noexcept
{
    if (count <= 0)
        return 0;
    T m = Mag(Sub(a[0], b[0]));
    for (int32_t i = 1; i < count; ++i)
    {
        const T d = Mag(Sub(a[i], b[i]));
        m = Largest ? (d > m ? d : m) : (d < m ? d : m);
    }
    return m;
}
/// Kind 0: |a·b|; 1: |a - b|; 2: |max(floor, a) - max(floor, b)|.
template <int Kind, class T> T SumAbs(const T* a, const T* b, int32_t count, T floor) noexcept
{
    T sum = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        T term;
        if constexpr (Kind == 0)
            term = Mul(a[i], b[i]);
        else if constexpr (Kind == 1)
            term = Sub(a[i], b[i]);
        else
            term = Sub(Lower(a[i], floor), Lower(b[i], floor));
        sum = Add(sum, Mag(term));
    }
    return sum;
}

template <class T> void FlagNegative(uint8_t* flags, const T* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        flags[i] = in[i] < 0 ? 1 : 0;
}
template <class T> void SplitMagnitudeSign(uint8_t* flags, T* out, const T* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T x = in[i];
        flags[i] = x <= 0 ? 1 : 0;
        out[i] = Mag(x);
    }
}
template <class T> void ApplySignFlags(T* out, const T* in, const uint8_t* flags, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = flags[i] ? Neg(in[i]) : in[i];
}

// The ramps run one element at a time in int64 and store the running value's low bits.
template <class T> int64_t FillRampLimited(T* out, int32_t count, int64_t v, int64_t step, int64_t limit) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<T>(v);
        v = Min(Add(v, step), limit);
    }
    return v;
}
template <class T>
int64_t FillRampUntil(T* out, int32_t count, int64_t v, int64_t step, int64_t limit, int32_t* written) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<T>(v);
        v = Add(v, step);
        if (v > limit)
        {
            *written = i;
            return v;
        }
    }
    *written = count;
    return v;
}
template <class T>
int64_t FillRampBounded(T* out, int32_t count, int64_t v, int64_t step, int64_t lower, int64_t upper) noexcept
{
    if (step >= 0)
        return FillRampLimited(out, count, v, step, upper);
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<T>(v);
        v = Lower(Add(v, step), lower);
    }
    return v;
}
template <class T>
int64_t FillRampBoundedUntil(T* out, int32_t count, int64_t v, int64_t step, int64_t lower, int64_t upper,
                             int32_t* written) noexcept
{
    if (step >= 0)
        return FillRampUntil(out, count, v, step, upper, written);
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<T>(v);
        v = Add(v, step);
        if (v < lower)
        {
            *written = i;
            return v;
        }
    }
    *written = count;
    return v;
}
template <class T> void AddRampInPlace(T* data, int32_t count, T r, T step) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        data[i] = Add(data[i], r);
        r = Add(r, step);
    }
}

template <class T> void ClampToLimits(T* out, const T* in, int32_t count, const T* limits) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T limit = limits[i];
        out[i] = Lower(Min(in[i], limit), Neg(limit));
    }
}
template <class T> void HoldPeakMagnitude(T* peaks, const T* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T m = Mag(in[i]);
        peaks[i] = m > peaks[i] ? m : peaks[i];
    }
}

template <class T> T Integrate(T* out, const T* increments, int32_t count, T v) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = v;
        v = Add(v, increments[i + 1]);
    }
    return v;
}
template <class T> T Difference(T* out, const T* in, int32_t count, T p) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T x = in[i];
        out[i] = Sub(x, p);
        p = x;
    }
    return p;
}
template <class T>
void SecondDifference(T* out, const T* in, int32_t count, T* previousValue, T* previousDifference) noexcept
{
    if (count <= 0)
        return;
    T pv = *previousValue, pd = *previousDifference;
    for (int32_t i = 0; i < count; ++i)
    {
        const T x = in[i];
        const T d = Sub(x, pv);
        out[i] = Sub(d, pd);
        pd = d;
        pv = x;
    }
    *previousValue = pv;
    *previousDifference = pd;
}
template <class T> void Deinterleave(T* left, T* right, const T* interleaved, int32_t count) noexcept
{
    for (int32_t i = 0; i < count / 2; ++i)
    {
        left[i] = interleaved[2 * i];
        right[i] = interleaved[2 * i + 1];
    }
}
template <class T> void Interleave(T* interleaved, const T* left, const T* right, int32_t count) noexcept
{
    for (int32_t i = 0; i < count / 2; ++i)
    {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
}
template <class T> void DuplicateSamples(T* out, const T* in, int32_t count) noexcept
{
    // In place the last input goes first, so none is overwritten before it is read.
    if (out == in)
        for (int64_t i = int64_t{count} - 1; i >= 0; --i)
            out[2 * i] = out[2 * i + 1] = in[i];
    else
        for (int64_t i = 0; i < count; ++i)
            out[2 * i] = out[2 * i + 1] = in[i];
}
template <class T> void Decimate(T* out, const T* in, int32_t count, int32_t factor) noexcept
{
    if (factor < 1)
        return;
    for (int64_t i = 0; i < count; ++i)
        out[i] = in[i * factor];
}
template <class T> void DecimateAdd(T* acc, const T* in, int32_t count, int32_t factor) noexcept
{
    if (factor < 1)
        return;
    for (int64_t i = 0; i < count; ++i)
        acc[i] = Add(acc[i], in[i * factor]);
}
template <class T> void UpsampleZeroStuff(T* out, const T* in, int32_t count, int32_t factor) noexcept
{
    if (factor < 1 || count <= 0)
        return;
    const int64_t n = int64_t{count} * factor;
    for (int64_t i = 0; i < n; ++i)
        out[i] = 0;
    for (int64_t i = 0; i < count; ++i)
        out[i * factor] = Mul(static_cast<T>(factor), in[i]);
}

/// Accumulate adds to the outputs; Product multiplies in1 by in2, else in1 by gain.
template <bool Accumulate, class T>
void ToTwo(T* out1, T* out2, const T* in1, const T* in2, int32_t count, T gain, bool product) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T y = product ? Mul(in1[i], in2[i]) : Mul(gain, in1[i]);
        out1[i] = Accumulate ? Add(out1[i], y) : y;
        out2[i] = Accumulate ? Add(out2[i], y) : y;
    }
}
template <bool Accumulate, class T>
void BlockGains(T* out, const T* in, const T* gains, int32_t count, int32_t shift) noexcept
{
    // A shift beyond 31 would be undefined on an int32 index; every index then maps to gain 0.
    const int32_t s = shift < 0 ? 0 : shift > 31 ? 31 : shift;
    for (int32_t i = 0; i < count; ++i)
    {
        const T y = Mul(gains[i >> s], in[i]);
        out[i] = Accumulate ? Add(out[i], y) : y;
    }
}
template <class T>
void MixGainArrays(T* out, const T* in1, const T* in2, int32_t count, const T* gains1, const T* gains2) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = Add(Mul(in1[i], gains1[i]), Mul(in2[i], gains2[i]));
}

ZE_LANE_INLINE void MultiplyArrays(int32_t* o, const int32_t* a, const int32_t* b, int32_t n) noexcept
{
    multiplyInt32Arrays(o, a, b, n);
}
ZE_LANE_INLINE void MultiplyArrays(int64_t* o, const int64_t* a, const int64_t* b, int32_t n) noexcept
{
    multiplyInt64Arrays(o, a, b, n);
}
ZE_LANE_INLINE void MultiplyAddArrays(int32_t* o, const int32_t* a, const int32_t* b, int32_t n) noexcept
{
    multiplyAddInt32Arrays(o, a, b, n);
}
ZE_LANE_INLINE void MultiplyAddArrays(int64_t* o, const int64_t* a, const int64_t* b, int32_t n) noexcept
{
    multiplyAddInt64Arrays(o, a, b, n);
}
ZE_LANE_INLINE void MultiplyByConstant(int32_t* o, int32_t n, int32_t g) noexcept
{
    multiplyInt32ByConstant(o, n, g);
}
ZE_LANE_INLINE void MultiplyByConstant(int64_t* o, int32_t n, int64_t g) noexcept
{
    multiplyInt64ByConstant(o, n, g);
}

/// One channel and two are formed directly; more start from the first channel's squares and add
/// each further channel's through the shared lane routines.
template <class T>
void SumSquares(T* out, const T* const* inputs, int32_t channels, int32_t count, T gain, bool scaled) noexcept
{
    if (count <= 0)
        return;
    if (channels <= 2)
    {
        const T* a = inputs[0];
        const T* b = channels == 2 ? inputs[1] : nullptr;
        for (int32_t i = 0; i < count; ++i)
        {
            T s = Mul(a[i], a[i]);
            if (b)
                s = Add(s, Mul(b[i], b[i]));
            out[i] = scaled ? Mul(gain, s) : s;
        }
        return;
    }
    // out may be one of the channels: the channel loops would overwrite a later channel with the
    // first one's squares before reading it, so then every element sums all its channels first.
    // Wrapping sums are exact, so both orders give the same results.
    for (int32_t k = 1; k < channels; ++k)
        if (inputs[k] == out)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                T s = 0;
                for (int32_t c = 0; c < channels; ++c)
                    s = Add(s, Mul(inputs[c][i], inputs[c][i]));
                out[i] = scaled ? Mul(gain, s) : s;
            }
            return;
        }
    MultiplyArrays(out, inputs[0], inputs[0], count);
    for (int32_t k = 1; k < channels; ++k)
        MultiplyAddArrays(out, inputs[k], inputs[k], count);
    if (scaled)
        MultiplyByConstant(out, count, gain);
}

template <class T> void SwapArrays(T* a, T* b, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}
template <class T> void MultiplySquareMatrices(T* c, const T* a, const T* b, int32_t n) noexcept
{
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j)
        {
            T sum = 0;
            for (int64_t k = 0; k < n; ++k)
                sum = Add(sum, Mul(a[i * n + k], b[k * n + j]));
            c[i * n + j] = sum;
        }
}
} // namespace

bool hasValueAtLeastInt32(const int32_t* data, int32_t count, int32_t threshold) noexcept
{
    return HasAtLeast<false>(data, count, threshold);
}
bool hasValueAtLeastInt64(const int64_t* data, int32_t count, int64_t threshold) noexcept
{
    return HasAtLeast<false>(data, count, threshold);
}
bool hasMagnitudeAtLeastInt32(const int32_t* data, int32_t count, int32_t threshold) noexcept
{
    return HasAtLeast<true>(data, count, threshold);
}
bool hasMagnitudeAtLeastInt64(const int64_t* data, int32_t count, int64_t threshold) noexcept
{
    return HasAtLeast<true>(data, count, threshold);
}
int32_t findFirstAtLeastInt32(const int32_t* data, int32_t count, int32_t threshold) noexcept
{
    return FindFirst<false>(data, count, threshold);
}
int32_t findFirstAtLeastInt64(const int64_t* data, int32_t count, int64_t threshold) noexcept
{
    return FindFirst<false>(data, count, threshold);
}
int32_t findFirstMagnitudeAtLeastInt32(const int32_t* data, int32_t count, int32_t threshold) noexcept
{
    return FindFirst<true>(data, count, threshold);
}
int32_t findFirstMagnitudeAtLeastInt64(const int64_t* data, int32_t count, int64_t threshold) noexcept
{
    return FindFirst<true>(data, count, threshold);
}
int32_t findLastAtLeastInt32(const int32_t* data, int32_t count, int32_t threshold) noexcept
{
    return FindLast<false>(data, count, threshold);
}
int32_t findLastAtLeastInt64(const int64_t* data, int32_t count, int64_t threshold) noexcept
{
    return FindLast<false>(data, count, threshold);
}
int32_t findLastMagnitudeAtLeastInt32(const int32_t* data, int32_t count, int32_t threshold) noexcept
{
    return FindLast<true>(data, count, threshold);
}
int32_t findLastMagnitudeAtLeastInt64(const int64_t* data, int32_t count, int64_t threshold) noexcept
{
    return FindLast<true>(data, count, threshold);
}
int32_t minAbsDifferenceInt32(const int32_t* a, const int32_t* b, int32_t count) noexcept
{
    return MinMaxAbsDifference<false>(a, b, count);
}
int64_t minAbsDifferenceInt64(const int64_t* a, const int64_t* b, int32_t count) noexcept
{
    return MinMaxAbsDifference<false>(a, b, count);
}
int32_t maxAbsDifferenceInt32(const int32_t* a, const int32_t* b, int32_t count) noexcept
{
    return MinMaxAbsDifference<true>(a, b, count);
}
int64_t maxAbsDifferenceInt64(const int64_t* a, const int64_t* b, int32_t count) noexcept
{
    return MinMaxAbsDifference<true>(a, b, count);
}
int32_t sumAbsProductsInt32(const int32_t* a, const int32_t* b, int32_t count) noexcept
{
    return SumAbs<0>(a, b, count, int32_t{});
}
int64_t sumAbsProductsInt64(const int64_t* a, const int64_t* b, int32_t count) noexcept
{
    return SumAbs<0>(a, b, count, int64_t{});
}
int32_t sumAbsDifferencesInt32(const int32_t* a, const int32_t* b, int32_t count) noexcept
{
    return SumAbs<1>(a, b, count, int32_t{});
}
int64_t sumAbsDifferencesInt64(const int64_t* a, const int64_t* b, int32_t count) noexcept
{
    return SumAbs<1>(a, b, count, int64_t{});
}
int32_t sumAbsDifferencesFlooredInt32(const int32_t* a, const int32_t* b, int32_t count, int32_t floor) noexcept
{
    return SumAbs<2>(a, b, count, floor);
}
int64_t sumAbsDifferencesFlooredInt64(const int64_t* a, const int64_t* b, int32_t count, int64_t floor) noexcept
{
    return SumAbs<2>(a, b, count, floor);
}

void negateInPlaceInt32(int32_t* data, int32_t count) noexcept
{
    Map(data, data, count, [](int32_t x) { return Neg(x); });
}
void negateInPlaceInt64(int64_t* data, int32_t count) noexcept
{
    Map(data, data, count, [](int64_t x) { return Neg(x); });
}
void negateInt32(int32_t* out, const int32_t* in, int32_t count) noexcept
{
    Map(out, in, count, [](int32_t x) { return Neg(x); });
}
void negateInt64(int64_t* out, const int64_t* in, int32_t count) noexcept
{
    Map(out, in, count, [](int64_t x) { return Neg(x); });
}
void complementInPlaceInt32(int32_t* data, int32_t count) noexcept
{
    Map(data, data, count, [](int32_t x) { return Sub(int32_t{1}, x); });
}
void complementInPlaceInt64(int64_t* data, int32_t count) noexcept
{
    Map(data, data, count, [](int64_t x) { return Sub(int64_t{1}, x); });
}
void complementInt32(int32_t* out, const int32_t* in, int32_t count) noexcept
{
    Map(out, in, count, [](int32_t x) { return Sub(int32_t{1}, x); });
}
void complementInt64(int64_t* out, const int64_t* in, int32_t count) noexcept
{
    Map(out, in, count, [](int64_t x) { return Sub(int64_t{1}, x); });
}
void flagNegativeInt32(uint8_t* flags, const int32_t* in, int32_t count) noexcept
{
    FlagNegative(flags, in, count);
}
void flagNegativeInt64(uint8_t* flags, const int64_t* in, int32_t count) noexcept
{
    FlagNegative(flags, in, count);
}
void splitMagnitudeSignInt32(uint8_t* flags, int32_t* out, const int32_t* in, int32_t count) noexcept
{
    SplitMagnitudeSign(flags, out, in, count);
}
void splitMagnitudeSignInt64(uint8_t* flags, int64_t* out, const int64_t* in, int32_t count) noexcept
{
    SplitMagnitudeSign(flags, out, in, count);
}
void applySignFlagsInt32(int32_t* out, const int32_t* in, const uint8_t* flags, int32_t count) noexcept
{
    ApplySignFlags(out, in, flags, count);
}
void applySignFlagsInt64(int64_t* out, const int64_t* in, const uint8_t* flags, int32_t count) noexcept
{
    ApplySignFlags(out, in, flags, count);
}
int64_t fillRampLimitedInt32(int32_t* out, int32_t count, int64_t value, int64_t step, int64_t limit) noexcept
{
    return FillRampLimited(out, count, value, step, limit);
}
int64_t fillRampLimitedInt64(int64_t* out, int32_t count, int64_t value, int64_t step, int64_t limit) noexcept
{
    return FillRampLimited(out, count, value, step, limit);
}
int64_t fillRampUntilInt32(int32_t* out, int32_t count, int64_t value, int64_t step, int64_t limit,
                           int32_t* written) noexcept
{
    return FillRampUntil(out, count, value, step, limit, written);
}
int64_t fillRampUntilInt64(int64_t* out, int32_t count, int64_t value, int64_t step, int64_t limit,
                           int32_t* written) noexcept
{
    return FillRampUntil(out, count, value, step, limit, written);
}
int64_t fillRampBoundedInt32(int32_t* out, int32_t count, int64_t value, int64_t step, int64_t lower,
                             int64_t upper) noexcept
{
    return FillRampBounded(out, count, value, step, lower, upper);
}
int64_t fillRampBoundedInt64(int64_t* out, int32_t count, int64_t value, int64_t step, int64_t lower,
                             int64_t upper) noexcept
{
    return FillRampBounded(out, count, value, step, lower, upper);
}
int64_t fillRampBoundedUntilInt32(int32_t* out, int32_t count, int64_t value, int64_t step, int64_t lower,
                                  int64_t upper, int32_t* written) noexcept
{
    return FillRampBoundedUntil(out, count, value, step, lower, upper, written);
}
int64_t fillRampBoundedUntilInt64(int64_t* out, int32_t count, int64_t value, int64_t step, int64_t lower,
                                  int64_t upper, int32_t* written) noexcept
{
    return FillRampBoundedUntil(out, count, value, step, lower, upper, written);
}
void addRampInPlaceInt32(int32_t* data, int32_t count, int32_t start, int32_t step) noexcept
{
    AddRampInPlace(data, count, start, step);
}
void addRampInPlaceInt64(int64_t* data, int32_t count, int64_t start, int64_t step) noexcept
{
    AddRampInPlace(data, count, start, step);
}
void subtractFromScalarInt32(int32_t* out, const int32_t* in, int32_t count, int32_t value) noexcept
{
    Map(out, in, count, [value](int32_t x) { return Sub(value, x); });
}
void subtractFromScalarInt64(int64_t* out, const int64_t* in, int32_t count, int64_t value) noexcept
{
    Map(out, in, count, [value](int64_t x) { return Sub(value, x); });
}

void clampInt32(int32_t* out, const int32_t* in, int32_t count, int32_t lower, int32_t upper) noexcept
{
    Map(out, in, count, [=](int32_t x) { return Lower(Min(x, upper), lower); });
}
void clampInt64(int64_t* out, const int64_t* in, int32_t count, int64_t lower, int64_t upper) noexcept
{
    Map(out, in, count, [=](int64_t x) { return Lower(Min(x, upper), lower); });
}
void clampSymmetricInt32(int32_t* out, const int32_t* in, int32_t count, int32_t limit) noexcept
{
    Map(out, in, count, [=](int32_t x) { return Lower(Min(x, limit), Neg(limit)); });
}
void clampSymmetricInt64(int64_t* out, const int64_t* in, int32_t count, int64_t limit) noexcept
{
    Map(out, in, count, [=](int64_t x) { return Lower(Min(x, limit), Neg(limit)); });
}
void clampToLimitsInt32(int32_t* out, const int32_t* in, int32_t count, const int32_t* limits) noexcept
{
    ClampToLimits(out, in, count, limits);
}
void clampToLimitsInt64(int64_t* out, const int64_t* in, int32_t count, const int64_t* limits) noexcept
{
    ClampToLimits(out, in, count, limits);
}
void zeroBelowInt32(int32_t* out, const int32_t* in, int32_t count, int32_t threshold) noexcept
{
    Map(out, in, count, [=](int32_t x) { return x < threshold ? int32_t{0} : x; });
}
void zeroBelowInt64(int64_t* out, const int64_t* in, int32_t count, int64_t threshold) noexcept
{
    Map(out, in, count, [=](int64_t x) { return x < threshold ? int64_t{0} : x; });
}
void zeroNegativeInt32(int32_t* out, const int32_t* in, int32_t count) noexcept
{
    Map(out, in, count, [](int32_t x) { return x < 0 ? int32_t{0} : x; });
}
void zeroNegativeInt64(int64_t* out, const int64_t* in, int32_t count) noexcept
{
    Map(out, in, count, [](int64_t x) { return x < 0 ? int64_t{0} : x; });
}
void replaceSmallInt32(int32_t* out, const int32_t* in, int32_t count, int32_t threshold, int32_t replacement) noexcept
{
    Map(out, in, count, [=](int32_t x) { return Mag(x) < threshold ? replacement : x; });
}
void replaceSmallInt64(int64_t* out, const int64_t* in, int32_t count, int64_t threshold, int64_t replacement) noexcept
{
    Map(out, in, count, [=](int64_t x) { return Mag(x) < threshold ? replacement : x; });
}
void replaceSmallInPlaceInt32(int32_t* data, int32_t count, int32_t threshold, int32_t replacement) noexcept
{
    Map(data, data, count, [=](int32_t x) { return Mag(x) < threshold ? replacement : x; });
}
void replaceSmallInPlaceInt64(int64_t* data, int32_t count, int64_t threshold, int64_t replacement) noexcept
{
    Map(data, data, count, [=](int64_t x) { return Mag(x) < threshold ? replacement : x; });
}
void holdPeakMagnitudeInt32(int32_t* peaks, const int32_t* in, int32_t count) noexcept
{
    HoldPeakMagnitude(peaks, in, count);
}
void holdPeakMagnitudeInt64(int64_t* peaks, const int64_t* in, int32_t count) noexcept
{
    HoldPeakMagnitude(peaks, in, count);
}

int32_t integrateInt32(int32_t* out, const int32_t* increments, int32_t count, int32_t start) noexcept
{
    return Integrate(out, increments, count, start);
}
int64_t integrateInt64(int64_t* out, const int64_t* increments, int32_t count, int64_t start) noexcept
{
    return Integrate(out, increments, count, start);
}
int32_t differenceInt32(int32_t* out, const int32_t* in, int32_t count, int32_t previous) noexcept
{
    return Difference(out, in, count, previous);
}
int64_t differenceInt64(int64_t* out, const int64_t* in, int32_t count, int64_t previous) noexcept
{
    return Difference(out, in, count, previous);
}
void secondDifferenceInt32(int32_t* out, const int32_t* in, int32_t count, int32_t* previousValue,
                           int32_t* previousDifference) noexcept
{
    SecondDifference(out, in, count, previousValue, previousDifference);
}
void secondDifferenceInt64(int64_t* out, const int64_t* in, int32_t count, int64_t* previousValue,
                           int64_t* previousDifference) noexcept
{
    SecondDifference(out, in, count, previousValue, previousDifference);
}
void deinterleaveStereoInt32(int32_t* left, int32_t* right, const int32_t* interleaved, int32_t count) noexcept
{
    Deinterleave(left, right, interleaved, count);
}
void deinterleaveStereoInt64(int64_t* left, int64_t* right, const int64_t* interleaved, int32_t count) noexcept
{
    Deinterleave(left, right, interleaved, count);
}
void interleaveStereoInt32(int32_t* interleaved, const int32_t* left, const int32_t* right, int32_t count) noexcept
{
    Interleave(interleaved, left, right, count);
}
void interleaveStereoInt64(int64_t* interleaved, const int64_t* left, const int64_t* right, int32_t count) noexcept
{
    Interleave(interleaved, left, right, count);
}
void duplicateSamplesInt32(int32_t* out, const int32_t* in, int32_t count) noexcept
{
    DuplicateSamples(out, in, count);
}
void duplicateSamplesInt64(int64_t* out, const int64_t* in, int32_t count) noexcept
{
    DuplicateSamples(out, in, count);
}
void takeEvenSamplesInt32(int32_t* out, const int32_t* in, int32_t count) noexcept
{
    Decimate(out, in, count, 2);
}
void takeEvenSamplesInt64(int64_t* out, const int64_t* in, int32_t count) noexcept
{
    Decimate(out, in, count, 2);
}
void decimateInt32(int32_t* out, const int32_t* in, int32_t count, int32_t factor) noexcept
{
    Decimate(out, in, count, factor);
}
void decimateInt64(int64_t* out, const int64_t* in, int32_t count, int32_t factor) noexcept
{
    Decimate(out, in, count, factor);
}
void decimateAddInt32(int32_t* acc, const int32_t* in, int32_t count, int32_t factor) noexcept
{
    DecimateAdd(acc, in, count, factor);
}
void decimateAddInt64(int64_t* acc, const int64_t* in, int32_t count, int32_t factor) noexcept
{
    DecimateAdd(acc, in, count, factor);
}
void upsampleZeroStuffInt32(int32_t* out, const int32_t* in, int32_t count, int32_t factor) noexcept
{
    UpsampleZeroStuff(out, in, count, factor);
}
void upsampleZeroStuffInt64(int64_t* out, const int64_t* in, int32_t count, int32_t factor) noexcept
{
    UpsampleZeroStuff(out, in, count, factor);
}

void addScaledInt32(int32_t* acc, const int32_t* in, int32_t count, int32_t gain) noexcept
{
    Map2(acc, acc, in, count, [=](int32_t a, int32_t x) { return Add(a, Mul(gain, x)); });
}
void addScaledInt64(int64_t* acc, const int64_t* in, int32_t count, int64_t gain) noexcept
{
    Map2(acc, acc, in, count, [=](int64_t a, int64_t x) { return Add(a, Mul(gain, x)); });
}
void offsetScaleInt32(int32_t* out, const int32_t* in, int32_t count, int32_t offset, int32_t scale) noexcept
{
    Map(out, in, count, [=](int32_t x) { return Mul(Add(x, offset), scale); });
}
void offsetScaleInt64(int64_t* out, const int64_t* in, int32_t count, int64_t offset, int64_t scale) noexcept
{
    Map(out, in, count, [=](int64_t x) { return Mul(Add(x, offset), scale); });
}
void offsetScaleClampInt32(int32_t* out, const int32_t* in, int32_t count, int32_t offset, int32_t scale, int32_t lower,
                           int32_t upper) noexcept
{
    Map(out, in, count, [=](int32_t x) { return Lower(Min(Mul(Add(x, offset), scale), upper), lower); });
}
void offsetScaleClampInt64(int64_t* out, const int64_t* in, int32_t count, int64_t offset, int64_t scale, int64_t lower,
                           int64_t upper) noexcept
{
    Map(out, in, count, [=](int64_t x) { return Lower(Min(Mul(Add(x, offset), scale), upper), lower); });
}
void scaleOffsetInt32(int32_t* out, const int32_t* in, int32_t count, int32_t scale, int32_t offset) noexcept
{
    Map(out, in, count, [=](int32_t x) { return Add(Mul(x, scale), offset); });
}
void scaleOffsetInt64(int64_t* out, const int64_t* in, int32_t count, int64_t scale, int64_t offset) noexcept
{
    Map(out, in, count, [=](int64_t x) { return Add(Mul(x, scale), offset); });
}
void scaleToTwoInt32(int32_t* out1, int32_t* out2, const int32_t* in, int32_t count, int32_t gain) noexcept
{
    ToTwo<false>(out1, out2, in, in, count, gain, false);
}
void scaleToTwoInt64(int64_t* out1, int64_t* out2, const int64_t* in, int32_t count, int64_t gain) noexcept
{
    ToTwo<false>(out1, out2, in, in, count, gain, false);
}
void addScaledToTwoInt32(int32_t* acc1, int32_t* acc2, const int32_t* in, int32_t count, int32_t gain) noexcept
{
    ToTwo<true>(acc1, acc2, in, in, count, gain, false);
}
void addScaledToTwoInt64(int64_t* acc1, int64_t* acc2, const int64_t* in, int32_t count, int64_t gain) noexcept
{
    ToTwo<true>(acc1, acc2, in, in, count, gain, false);
}
void multiplyToTwoInt32(int32_t* out1, int32_t* out2, const int32_t* in1, const int32_t* in2, int32_t count) noexcept
{
    ToTwo<false>(out1, out2, in1, in2, count, int32_t{1}, true);
}
void multiplyToTwoInt64(int64_t* out1, int64_t* out2, const int64_t* in1, const int64_t* in2, int32_t count) noexcept
{
    ToTwo<false>(out1, out2, in1, in2, count, int64_t{1}, true);
}
void addProductToTwoInt32(int32_t* acc1, int32_t* acc2, const int32_t* in1, const int32_t* in2, int32_t count) noexcept
{
    ToTwo<true>(acc1, acc2, in1, in2, count, int32_t{1}, true);
}
void addProductToTwoInt64(int64_t* acc1, int64_t* acc2, const int64_t* in1, const int64_t* in2, int32_t count) noexcept
{
    ToTwo<true>(acc1, acc2, in1, in2, count, int64_t{1}, true);
}
void multiplyScaledInt32(int32_t* out, const int32_t* in1, const int32_t* in2, int32_t count, int32_t gain) noexcept
{
    Map2(out, in1, in2, count, [=](int32_t a, int32_t b) { return Mul(Mul(a, b), gain); });
}
void multiplyScaledInt64(int64_t* out, const int64_t* in1, const int64_t* in2, int32_t count, int64_t gain) noexcept
{
    Map2(out, in1, in2, count, [=](int64_t a, int64_t b) { return Mul(Mul(a, b), gain); });
}
void multiplyScaledAddInt32(int32_t* acc, const int32_t* in1, const int32_t* in2, int32_t count, int32_t gain) noexcept
{
    Map3(acc, acc, in1, in2, count, [=](int32_t s, int32_t a, int32_t b) { return Add(s, Mul(Mul(gain, a), b)); });
}
void multiplyScaledAddInt64(int64_t* acc, const int64_t* in1, const int64_t* in2, int32_t count, int64_t gain) noexcept
{
    Map3(acc, acc, in1, in2, count, [=](int64_t s, int64_t a, int64_t b) { return Add(s, Mul(Mul(gain, a), b)); });
}
void multiplyBlockGainsInt32(int32_t* out, const int32_t* in, const int32_t* gains, int32_t count,
                             int32_t shift) noexcept
{
    BlockGains<false>(out, in, gains, count, shift);
}
void multiplyBlockGainsInt64(int64_t* out, const int64_t* in, const int64_t* gains, int32_t count,
                             int32_t shift) noexcept
{
    BlockGains<false>(out, in, gains, count, shift);
}
void multiplyBlockGainsAddInt32(int32_t* acc, const int32_t* in, const int32_t* gains, int32_t count,
                                int32_t shift) noexcept
{
    BlockGains<true>(acc, in, gains, count, shift);
}
void multiplyBlockGainsAddInt64(int64_t* acc, const int64_t* in, const int64_t* gains, int32_t count,
                                int32_t shift) noexcept
{
    BlockGains<true>(acc, in, gains, count, shift);
}
void mixInt32(int32_t* out, const int32_t* in1, const int32_t* in2, int32_t count, int32_t gain1,
              int32_t gain2) noexcept
{
    Map2(out, in1, in2, count, [=](int32_t a, int32_t b) { return Add(Mul(a, gain1), Mul(b, gain2)); });
}
void mixInt64(int64_t* out, const int64_t* in1, const int64_t* in2, int32_t count, int64_t gain1,
              int64_t gain2) noexcept
{
    Map2(out, in1, in2, count, [=](int64_t a, int64_t b) { return Add(Mul(a, gain1), Mul(b, gain2)); });
}
void mixInPlaceInt32(int32_t* io, const int32_t* in, int32_t count, int32_t gainIo, int32_t gainIn) noexcept
{
    Map2(io, io, in, count, [=](int32_t a, int32_t b) { return Add(Mul(a, gainIo), Mul(b, gainIn)); });
}
void mixInPlaceInt64(int64_t* io, const int64_t* in, int32_t count, int64_t gainIo, int64_t gainIn) noexcept
{
    Map2(io, io, in, count, [=](int64_t a, int64_t b) { return Add(Mul(a, gainIo), Mul(b, gainIn)); });
}
void mixAddInt32(int32_t* acc, const int32_t* in1, const int32_t* in2, int32_t count, int32_t gain1,
                 int32_t gain2) noexcept
{
    Map3(acc, acc, in1, in2, count,
         [=](int32_t s, int32_t a, int32_t b) { return Add(s, Add(Mul(a, gain1), Mul(b, gain2))); });
}
void mixAddInt64(int64_t* acc, const int64_t* in1, const int64_t* in2, int32_t count, int64_t gain1,
                 int64_t gain2) noexcept
{
    Map3(acc, acc, in1, in2, count,
         [=](int64_t s, int64_t a, int64_t b) { return Add(s, Add(Mul(a, gain1), Mul(b, gain2))); });
}
void mixWithGainArraysInt32(int32_t* out, const int32_t* in1, const int32_t* in2, int32_t count, const int32_t* gains1,
                            const int32_t* gains2) noexcept
{
    MixGainArrays(out, in1, in2, count, gains1, gains2);
}
void mixWithGainArraysInt64(int64_t* out, const int64_t* in1, const int64_t* in2, int32_t count, const int64_t* gains1,
                            const int64_t* gains2) noexcept
{
    MixGainArrays(out, in1, in2, count, gains1, gains2);
}
void mixWithGainArraysInPlaceInt32(int32_t* io, const int32_t* in, int32_t count, const int32_t* gainsIo,
                                   const int32_t* gainsIn) noexcept
{
    MixGainArrays(io, io, in, count, gainsIo, gainsIn);
}
void mixWithGainArraysInPlaceInt64(int64_t* io, const int64_t* in, int32_t count, const int64_t* gainsIo,
                                   const int64_t* gainsIn) noexcept
{
    MixGainArrays(io, io, in, count, gainsIo, gainsIn);
}
void cubeInt32(int32_t* out, const int32_t* in, int32_t count) noexcept
{
    Map(out, in, count, [](int32_t x) { return Mul(Mul(x, x), x); });
}
void cubeInt64(int64_t* out, const int64_t* in, int32_t count) noexcept
{
    Map(out, in, count, [](int64_t x) { return Mul(Mul(x, x), x); });
}
void raiseToFourthInt32(int32_t* out, const int32_t* in, int32_t count) noexcept
{
    Map(out, in, count,
        [](int32_t x)
        {
            const int32_t s = Mul(x, x);
            return Mul(s, s);
        });
}
void raiseToFourthInt64(int64_t* out, const int64_t* in, int32_t count) noexcept
{
    Map(out, in, count,
        [](int64_t x)
        {
            const int64_t s = Mul(x, x);
            return Mul(s, s);
        });
}
void sumSquaresInt32(int32_t* out, const int32_t* const* inputs, int32_t channels, int32_t count) noexcept
{
    SumSquares(out, inputs, channels, count, int32_t{1}, false);
}
void sumSquaresInt64(int64_t* out, const int64_t* const* inputs, int32_t channels, int32_t count) noexcept
{
    SumSquares(out, inputs, channels, count, int64_t{1}, false);
}
void sumSquaresScaledInt32(int32_t* out, const int32_t* const* inputs, int32_t channels, int32_t count,
                           int32_t gain) noexcept
{
    SumSquares(out, inputs, channels, count, gain, true);
}
void sumSquaresScaledInt64(int64_t* out, const int64_t* const* inputs, int32_t channels, int32_t count,
                           int64_t gain) noexcept
{
    SumSquares(out, inputs, channels, count, gain, true);
}

void swapArraysInt32(int32_t* a, int32_t* b, int32_t count) noexcept
{
    SwapArrays(a, b, count);
}
void swapArraysInt64(int64_t* a, int64_t* b, int32_t count) noexcept
{
    SwapArrays(a, b, count);
}
void multiplySquareMatricesInt32(int32_t* c, const int32_t* a, const int32_t* b, int32_t n) noexcept
{
    MultiplySquareMatrices(c, a, b, n);
}
void multiplySquareMatricesInt64(int64_t* c, const int64_t* a, const int64_t* b, int32_t n) noexcept
{
    MultiplySquareMatrices(c, a, b, n);
}

void copyAndClearInt32(int32_t* dst, int32_t* cleared, const int32_t* src, int32_t count) noexcept
{
    if (count <= 0)
        return;
    __builtin_memcpy(dst, src, static_cast<size_t>(count) * sizeof(int32_t));
    __builtin_memset(cleared, 0, static_cast<size_t>(count) * sizeof(int32_t));
}
} // namespace ze::tier::ZE_TIER
