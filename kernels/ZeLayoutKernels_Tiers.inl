// Running sums, layout moves, resampling and array utilities, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeLayoutKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T> ZE_LANE_INLINE T Integrate(T* out, const T* increments, int32_t count, T v) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = v;
        v = v + increments[i + 1];
    }
    return v;
}

template <class T> ZE_LANE_INLINE T Difference(T* out, const T* in, int32_t count, T p) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T x = in[i];
        out[i] = x - p;
        p = x;
    }
    return p;
}

template <class T>
ZE_LANE_INLINE void SecondDifference(T* out, const T* in, int32_t count, T* previousValue,
                                     T* previousDifference) noexcept
{
    T pv = *previousValue, pd = *previousDifference;
    for (int32_t i = 0; i < count; ++i)
    {
        const T x = in[i];
        const T d = x - pv;
        out[i] = d - pd;
        pd = d;
        pv = x;
    }
    *previousValue = pv;
    *previousDifference = pd;
}

template <class T> ZE_LANE_INLINE void Copy(T* out, const T* in, int32_t count) noexcept
{
    if (count > 0 && out != in)
        __builtin_memmove(out, in, sizeof(T) * static_cast<size_t>(count));
}

template <class T> ZE_LANE_INLINE void Deinterleave(T* left, T* right, const T* interleaved, int32_t count) noexcept
{
    const int32_t frames = count / 2;
    for (int32_t i = 0; i < frames; ++i)
    {
        left[i] = interleaved[2 * i];
        right[i] = interleaved[2 * i + 1];
    }
}

template <class T> ZE_LANE_INLINE void Interleave(T* interleaved, const T* left, const T* right, int32_t count) noexcept
{
    const int32_t frames = count / 2;
    for (int32_t i = 0; i < frames; ++i)
    {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
}

template <class T> ZE_LANE_INLINE void Duplicate(T* out, const T* in, int32_t count) noexcept
{
    if (out == in)
    {
        // In place: from the top down, so that every source element is read before its slots are written.
        for (int32_t i = count - 1; i >= 0; --i)
        {
            const T x = in[i];
            out[2 * static_cast<int64_t>(i)] = x;
            out[2 * static_cast<int64_t>(i) + 1] = x;
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        out[2 * static_cast<int64_t>(i)] = in[i];
        out[2 * static_cast<int64_t>(i) + 1] = in[i];
    }
}

template <class T> ZE_LANE_INLINE void TakeEven(T* out, const T* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = in[2 * static_cast<int64_t>(i)];
}

template <class T> ZE_LANE_INLINE void Decimate(T* out, const T* in, int32_t count, int32_t factor) noexcept
{
    if (factor == 1)
        return Copy(out, in, count);
    for (int32_t i = 0; i < count; ++i)
        out[i] = in[static_cast<int64_t>(i) * factor];
}

template <class T> ZE_LANE_INLINE void DecimateAdd(T* acc, const T* in, int32_t count, int32_t factor) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        acc[i] = in[static_cast<int64_t>(i) * factor] + acc[i];
}

template <class T> ZE_LANE_INLINE void ZeroStuff(T* out, const T* in, int32_t count, int32_t factor) noexcept
{
    if (count <= 0 || factor <= 0)
        return;
    const int64_t total = static_cast<int64_t>(count) * factor;
    if (factor == 1)
        return Copy(out, in, count);
    const T gain = static_cast<T>(factor);
    for (int64_t j = 0; j < total; ++j)
        out[j] = T(0);
    for (int32_t i = 0; i < count; ++i)
        out[static_cast<int64_t>(i) * factor] = gain * in[i];
}

template <class T>
ZE_LANE_INLINE void UpsampleLinear(T* out, const T* in, int32_t count, int32_t factor, T* state) noexcept
{
    if (count <= 0)
        return;
    if (factor == 1)
        return Copy(out, in, count);
    if (factor <= 0)
    {
        *state = in[count - 1];
        return;
    }
    const double c = 1.0 / factor;
    double p = static_cast<double>(*state);
    for (int32_t i = 0; i < count; ++i)
    {
        const double x = static_cast<double>(in[i]);
        T* group = out + static_cast<int64_t>(i) * factor;
        for (int32_t k = 0; k < factor; ++k)
        {
            const double wPrev = static_cast<double>(factor - 1 - k) * c;
            const double wCur = 1.0 - wPrev;
            group[k] = static_cast<T>(Fma(x, wCur, p * wPrev));
        }
        p = x;
    }
    *state = static_cast<T>(p);
}

template <class T> ZE_LANE_INLINE void Swap(T* a, T* b, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T x = a[i];
        a[i] = b[i];
        b[i] = x;
    }
}

template <class T> ZE_LANE_INLINE void MultiplySquare(T* c, const T* a, const T* b, int32_t n) noexcept
{
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
        {
            T sum = T(0);
            for (int32_t k = 0; k < n; ++k)
                sum = sum + a[static_cast<int64_t>(i) * n + k] * b[static_cast<int64_t>(k) * n + j];
            c[static_cast<int64_t>(i) * n + j] = sum;
        }
}

template <class T> ZE_LANE_INLINE void Geometric(T* out, const T* in, int32_t count, double ratio) noexcept
{
    double p = 1.0;
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<T>(static_cast<double>(in[i]) * p);
        p = p * ratio;
    }
}
} // namespace

#define ZE_LAYOUT_KERNELS(Suffix, T)                                                                                   \
    T integrate##Suffix(T* out, const T* increments, int32_t count, T start) noexcept                                  \
    {                                                                                                                  \
        return Integrate(out, increments, count, start);                                                               \
    }                                                                                                                  \
    T difference##Suffix(T* out, const T* in, int32_t count, T previous) noexcept                                      \
    {                                                                                                                  \
        return Difference(out, in, count, previous);                                                                   \
    }                                                                                                                  \
    void secondDifference##Suffix(T* out, const T* in, int32_t count, T* previousValue,                                \
                                  T* previousDifference) noexcept                                                      \
    {                                                                                                                  \
        SecondDifference(out, in, count, previousValue, previousDifference);                                           \
    }                                                                                                                  \
    void deinterleaveStereo##Suffix(T* left, T* right, const T* interleaved, int32_t count) noexcept                   \
    {                                                                                                                  \
        Deinterleave(left, right, interleaved, count);                                                                 \
    }                                                                                                                  \
    void interleaveStereo##Suffix(T* interleaved, const T* left, const T* right, int32_t count) noexcept               \
    {                                                                                                                  \
        Interleave(interleaved, left, right, count);                                                                   \
    }                                                                                                                  \
    void duplicateSamples##Suffix(T* out, const T* in, int32_t count) noexcept                                         \
    {                                                                                                                  \
        Duplicate(out, in, count);                                                                                     \
    }                                                                                                                  \
    void takeEvenSamples##Suffix(T* out, const T* in, int32_t count) noexcept                                          \
    {                                                                                                                  \
        TakeEven(out, in, count);                                                                                      \
    }                                                                                                                  \
    void decimate##Suffix(T* out, const T* in, int32_t count, int32_t factor) noexcept                                 \
    {                                                                                                                  \
        Decimate(out, in, count, factor);                                                                              \
    }                                                                                                                  \
    void decimateAdd##Suffix(T* acc, const T* in, int32_t count, int32_t factor) noexcept                              \
    {                                                                                                                  \
        DecimateAdd(acc, in, count, factor);                                                                           \
    }                                                                                                                  \
    void upsampleZeroStuff##Suffix(T* out, const T* in, int32_t count, int32_t factor) noexcept                        \
    {                                                                                                                  \
        ZeroStuff(out, in, count, factor);                                                                             \
    }                                                                                                                  \
    void upsampleLinear##Suffix(T* out, const T* in, int32_t count, int32_t factor, T* state) noexcept                 \
    {                                                                                                                  \
        UpsampleLinear(out, in, count, factor, state);                                                                 \
    }                                                                                                                  \
    void swapArrays##Suffix(T* a, T* b, int32_t count) noexcept                                                        \
    {                                                                                                                  \
        Swap(a, b, count);                                                                                             \
    }                                                                                                                  \
    void multiplySquareMatrices##Suffix(T* c, const T* a, const T* b, int32_t n) noexcept                              \
    {                                                                                                                  \
        MultiplySquare(c, a, b, n);                                                                                    \
    }                                                                                                                  \
    void multiplyGeometric##Suffix(T* out, const T* in, int32_t count, double ratio) noexcept                          \
    {                                                                                                                  \
        Geometric(out, in, count, ratio);                                                                              \
    }

ZE_LAYOUT_KERNELS(Float, float)
ZE_LAYOUT_KERNELS(Double, double)
#undef ZE_LAYOUT_KERNELS
} // namespace ze::tier::ZE_TIER
