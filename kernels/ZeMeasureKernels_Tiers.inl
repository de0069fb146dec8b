// Searches, reductions and sliding-window measures, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeMeasureKernels.h"

#include <limits>

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T> ZE_LANE_INLINE int32_t FindFirstValue(const T* data, int32_t count, T threshold) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        if (!(threshold > data[i]))
            return i;
    return -1;
}
template <class T> ZE_LANE_INLINE int32_t FindFirstMagnitude(const T* data, int32_t count, T threshold) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        if (Abs(data[i]) >= threshold)
            return i;
    return -1;
}
template <class T> ZE_LANE_INLINE int32_t FindLastValue(const T* data, int32_t count, T threshold) noexcept
{
    for (int32_t i = count - 1; i >= 0; --i)
        if (!(threshold > data[i]))
            return i;
    return -1;
}
template <class T> ZE_LANE_INLINE int32_t FindLastMagnitude(const T* data, int32_t count, T threshold) noexcept
{
    for (int32_t i = count - 1; i >= 0; --i)
        if (Abs(data[i]) >= threshold)
            return i;
    return -1;
}

/// Sum in double of term(i): whole groups of 8 into lane sums P0..P7, (s2 + s3) + (s0 + s1) with
/// s_j = P(j+4) + P(j), then the rest one by one. fused: the lane sums add fma-fused terms
/// (laneTerm(i, P) returns the new lane sum), the rest add restTerm(i).
template <class LaneStep, class Rest>
ZE_LANE_INLINE double SumInEightLanes(int32_t count, LaneStep laneStep, Rest rest) noexcept
{
    double sum = 0.0;
    int32_t i = 0;
    if (count >= 8)
    {
        double p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (; i + 8 <= count; i += 8)
            for (int32_t k = 0; k < 8; ++k)
                p[k] = laneStep(i + k, p[k]);
        const double s0 = p[4] + p[0], s1 = p[5] + p[1], s2 = p[6] + p[2], s3 = p[7] + p[3];
        sum = (s2 + s3) + (s0 + s1);
    }
    for (; i < count; ++i)
        sum = sum + rest(i);
    return sum;
}
template <class Term> ZE_LANE_INLINE double SumInEightLanes(int32_t count, Term term) noexcept
{
    return SumInEightLanes(
        count, [&](int32_t i, double p) { return p + static_cast<double>(term(i)); },
        [&](int32_t i) { return static_cast<double>(term(i)); });
}

/// Sum in float: groups of 16 into float lane sums, s_j = P(j+8) + P(j),
/// ((s4 + s5) + (s6 + s7)) + ((s0 + s1) + (s2 + s3)), then the rest one by one.
template <class Term> ZE_LANE_INLINE float SumInSixteenFloatLanes(int32_t count, Term term) noexcept
{
    float sum = 0.0f;
    int32_t i = 0;
    if (count >= 16)
    {
        float p[16] = {};
        for (; i + 16 <= count; i += 16)
            for (int32_t k = 0; k < 16; ++k)
                p[k] = p[k] + term(i + k);
        float s[8];
        for (int32_t j = 0; j < 8; ++j)
            s[j] = p[j + 8] + p[j];
        sum = ((s[4] + s[5]) + (s[6] + s[7])) + ((s[0] + s[1]) + (s[2] + s[3]));
    }
    for (; i < count; ++i)
        sum = sum + term(i);
    return sum;
}

/// The element type's plain sum: sixteen float lanes for float, eight double lanes for double.
template <class T, class Term> ZE_LANE_INLINE T SumInElementType(int32_t count, Term term) noexcept
{
    if constexpr (sizeof(T) == 4)
        return SumInSixteenFloatLanes(count, term);
    else
        return SumInEightLanes(count, term);
}

template <class Term> ZE_LANE_INLINE double SumInFourLanes(int32_t count, Term term) noexcept
{
    double sum = 0.0;
    int32_t i = 0;
    if (count >= 4)
    {
        double p[4] = {0, 0, 0, 0};
        for (; i + 4 <= count; i += 4)
            for (int32_t k = 0; k < 4; ++k)
                p[k] = p[k] + static_cast<double>(term(i + k));
        sum = (p[2] + p[3]) + (p[0] + p[1]);
    }
    for (; i < count; ++i)
        sum = sum + static_cast<double>(term(i));
    return sum;
}

template <class R, class Term> ZE_LANE_INLINE R SumOneByOne(int32_t count, Term term) noexcept
{
    R sum = R(0);
    for (int32_t i = 0; i < count; ++i)
        sum = sum + static_cast<R>(term(i));
    return sum;
}

ZE_LANE_INLINE float Pow(float x, float y) noexcept
{
    return __builtin_powf(x, y);
}
ZE_LANE_INLINE double Pow(double x, double y) noexcept
{
    return __builtin_pow(x, y);
}

template <class T, bool Max> ZE_LANE_INLINE T ExtremeAbsDifference(const T* a, const T* b, int32_t count) noexcept
{
    if (count <= 0)
        return T(0);
    T m = Abs(a[0] - b[0]);
    for (int32_t i = 1; i < count; ++i)
    {
        const T t = Abs(a[i] - b[i]);
        m = Max ? (t > m ? t : m) : (t < m ? t : m);
    }
    return m;
}

template <class T> ZE_LANE_INLINE T MaxAbs(const T* data, int32_t count) noexcept
{
    T m = T(0);
    for (int32_t i = 0; i < count; ++i)
    {
        const T t = Abs(data[i]);
        m = t > m ? t : m;
    }
    return m;
}

template <class T> ZE_LANE_INLINE void MinMax(const T* data, int32_t count, T* low, T* high) noexcept
{
    // Start from the far ends so that a NaN, which loses every comparison, is never taken.
    T lo = std::numeric_limits<T>::infinity();
    T hi = -std::numeric_limits<T>::infinity();
    for (int32_t i = 0; i < count; ++i)
    {
        const T t = data[i];
        lo = t < lo ? t : lo;
        hi = t > hi ? t : hi;
    }
    if (lo > hi)
        lo = hi = T(0);
    *low = lo;
    *high = hi;
}

/// The first places of the smallest and the largest value, as a scan from data[0] that moves only to
/// a strictly smaller (larger) value finds them: the values first, then their first places.
template <class T>
ZE_LANE_INLINE void MinMaxIndex(const T* data, int32_t count, int32_t* minIndex, int32_t* maxIndex) noexcept
{
    if (count <= 0)
    {
        *minIndex = *maxIndex = -1;
        return;
    }
    T lo = data[0], hi = data[0];
    for (int32_t i = 1; i < count; ++i)
    {
        const T t = data[i];
        lo = t < lo ? t : lo;
        hi = t > hi ? t : hi;
    }
    // A NaN never wins a comparison: the extremes are NaN only when data[0] is, and the scan stays there.
    int32_t l = 0, h = 0;
    if (lo == lo)
        while (!(data[l] == lo))
            ++l;
    if (hi == hi)
        while (!(data[h] == hi))
            ++h;
    *minIndex = l;
    *maxIndex = h;
}

template <class T> ZE_LANE_INLINE double MaxRatio(const T* a, const T* b, int32_t count) noexcept
{
    if (count <= 0)
        return 1.0;
    double m = static_cast<double>(a[0]) / static_cast<double>(b[0]);
    for (int32_t i = 1; i < count; ++i)
    {
        const double r = static_cast<double>(a[i]) / static_cast<double>(b[i]);
        m = r > m ? r : m;
    }
    return m;
}

template <class T> ZE_LANE_INLINE double SumSquaredDifferences(const T* a, const T* b, int32_t count) noexcept
{
    const auto d = [=](int32_t i) { return a[i] - b[i]; };
    if constexpr (sizeof(T) == 4)
        return SumInEightLanes(count, [=](int32_t i) { return d(i) * d(i); });
    else
        return SumInEightLanes(
            count, [=](int32_t i, double p) { return Fma(d(i), d(i), p); }, [=](int32_t i) { return d(i) * d(i); });
}

template <class T> ZE_LANE_INLINE double SumFourthPowerDifferences(const T* a, const T* b, int32_t count) noexcept
{
    const auto d = [=](int32_t i) { return a[i] - b[i]; };
    const auto rest = [=](int32_t i)
    {
        const T e = d(i);
        return static_cast<double>((e * e) * (e * e));
    };
    if constexpr (sizeof(T) == 4)
        return SumInEightLanes(
            count,
            [=](int32_t i, double p)
            {
                const float e = d(i);
                return p + static_cast<double>(((e * e) * e) * e);
            },
            rest);
    else
        return SumInEightLanes(
            count,
            [=](int32_t i, double p)
            {
                const double e = d(i);
                return Fma((e * e) * e, e, p);
            },
            rest);
}

/// d' of the floored kernels: both elements raised to floor first (a NaN element becomes floor).
template <class T> ZE_LANE_INLINE T FlooredDifference(T a, T b, T floor) noexcept
{
    return FMax(floor, a) - FMax(floor, b);
}

// Sliding windows. Term is the value or its square in the element type.
template <class T, bool Squares> ZE_LANE_INLINE T WindowTerm(T x) noexcept
{
    return Squares ? x * x : x;
}
/// The entering term minus the leaving one, in the element type (squares: the leaving square rounded,
/// the rest fused).
template <class T, bool Squares> ZE_LANE_INLINE T WindowShift(T entering, T leaving) noexcept
{
    if constexpr (Squares)
        return Fma(entering, entering, -(leaving * leaving));
    else
        return entering - leaving;
}

template <class T, bool Squares> void WindowSums(T* out, const T* in, int32_t count, int32_t window) noexcept
{
    const int32_t h = window / 2;
    const int32_t l = (window + 1) / 2;
    const int32_t first = l < count ? l : count;
    double right = 0.0;
    for (int32_t k = 0; k < first; ++k)
        right = right + static_cast<double>(WindowTerm<T, Squares>(in[k]));
    right = static_cast<double>(static_cast<T>(right));
    double left = 0.0;
    if (count >= window)
    {
        int32_t i = 0;
        for (; i < h; ++i)
        {
            out[i] = static_cast<T>(left + right);
            left = left + static_cast<double>(WindowTerm<T, Squares>(in[i]));
            right = right + static_cast<double>(WindowShift<T, Squares>(in[i + l], in[i]));
        }
        for (; i < count - l; ++i)
        {
            out[i] = static_cast<T>(left + right);
            left = left + static_cast<double>(WindowShift<T, Squares>(in[i], in[i - h]));
            right = right + static_cast<double>(WindowShift<T, Squares>(in[i + l], in[i]));
        }
        for (; i < count; ++i)
        {
            out[i] = static_cast<T>(left + right);
            left = left + static_cast<double>(WindowShift<T, Squares>(in[i], in[i - h]));
            right = right - static_cast<double>(WindowTerm<T, Squares>(in[i]));
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<T>(left + right);
        left = left + static_cast<double>(WindowTerm<T, Squares>(in[i]));
        if (i - h >= 0)
            left = left - static_cast<double>(WindowTerm<T, Squares>(in[i - h]));
        right = right - static_cast<double>(WindowTerm<T, Squares>(in[i]));
        if (i + l < count)
            right = right + static_cast<double>(WindowTerm<T, Squares>(in[i + l]));
    }
}

template <class T>
void MovingAverage(T* out, const T* in, int32_t count, int32_t window, uint8_t clipNegatives) noexcept
{
    if (count <= 0 || window <= 0)
        return;
    WindowSums<T, false>(out, in, count, window);
    const T scale = static_cast<T>(1.0 / window);
    for (int32_t i = 0; i < count; ++i)
        out[i] = out[i] * scale;
    if (clipNegatives)
        for (int32_t i = 0; i < count; ++i)
            out[i] = out[i] < T(0) ? T(0) : out[i];
}

template <class T> void MovingRootSumSquares(T* out, const T* in, int32_t count, int32_t window) noexcept
{
    if (count <= 0 || window <= 0)
        return;
    WindowSums<T, true>(out, in, count, window);
    const T scale = static_cast<T>(1.0 / window);
    for (int32_t i = 0; i < count; ++i)
        out[i] = Sqrt(FMax(out[i], T(0))) * scale;
}

template <class T>
void Amdf(T* values, int32_t lagCount, const T* signal, int32_t length, const T* reference, int32_t window) noexcept
{
    for (int32_t lag = 0; lag < lagCount; ++lag)
    {
        const int32_t m = window < length - lag ? window : length - lag;
        const T* s = signal + lag;
        const auto term = [=](int32_t k) { return static_cast<double>(Abs(s[k] - reference[k])); };
        double sum = 0.0;
        int32_t k = 0;
        if (m >= 8)
        {
            double p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            for (; k + 8 <= m; k += 8)
                for (int32_t j = 0; j < 8; ++j)
                    p[j] = p[j] + term(k + j);
            sum = ((p[2] + p[6]) + (p[3] + p[7])) + ((p[0] + p[4]) + (p[1] + p[5]));
        }
        for (; k < m; ++k)
            sum = sum + term(k);
        values[lag] = static_cast<T>(sum / m);
    }
}
} // namespace

#define ZE_SEARCHES(Suffix, T)                                                                                         \
    bool hasValueAtLeast##Suffix(const T* data, int32_t count, T threshold) noexcept                                   \
    {                                                                                                                  \
        return FindFirstValue(data, count, threshold) >= 0;                                                            \
    }                                                                                                                  \
    bool hasMagnitudeAtLeast##Suffix(const T* data, int32_t count, T threshold) noexcept                               \
    {                                                                                                                  \
        return FindFirstMagnitude(data, count, threshold) >= 0;                                                        \
    }                                                                                                                  \
    int32_t findFirstAtLeast##Suffix(const T* data, int32_t count, T threshold) noexcept                               \
    {                                                                                                                  \
        return FindFirstValue(data, count, threshold);                                                                 \
    }                                                                                                                  \
    int32_t findFirstMagnitudeAtLeast##Suffix(const T* data, int32_t count, T threshold) noexcept                      \
    {                                                                                                                  \
        return FindFirstMagnitude(data, count, threshold);                                                             \
    }                                                                                                                  \
    int32_t findLastAtLeast##Suffix(const T* data, int32_t count, T threshold) noexcept                                \
    {                                                                                                                  \
        return FindLastValue(data, count, threshold);                                                                  \
    }                                                                                                                  \
    int32_t findLastMagnitudeAtLeast##Suffix(const T* data, int32_t count, T threshold) noexcept                       \
    {                                                                                                                  \
        return FindLastMagnitude(data, count, threshold);                                                              \
    }

#define ZE_REDUCTIONS(Suffix, T)                                                                                       \
    T minAbsDifference##Suffix(const T* a, const T* b, int32_t count) noexcept                                         \
    {                                                                                                                  \
        return ExtremeAbsDifference<T, false>(a, b, count);                                                            \
    }                                                                                                                  \
    T maxAbsDifference##Suffix(const T* a, const T* b, int32_t count) noexcept                                         \
    {                                                                                                                  \
        return ExtremeAbsDifference<T, true>(a, b, count);                                                             \
    }                                                                                                                  \
    T maxAbs##Suffix(const T* data, int32_t count) noexcept                                                            \
    {                                                                                                                  \
        return MaxAbs(data, count);                                                                                    \
    }                                                                                                                  \
    void minMax##Suffix(const T* data, int32_t count, T* low, T* high) noexcept                                        \
    {                                                                                                                  \
        MinMax(data, count, low, high);                                                                                \
    }                                                                                                                  \
    void minMaxIndex##Suffix(const T* data, int32_t count, int32_t* minIndex, int32_t* maxIndex) noexcept              \
    {                                                                                                                  \
        MinMaxIndex(data, count, minIndex, maxIndex);                                                                  \
    }                                                                                                                  \
    double maxRatio##Suffix(const T* a, const T* b, int32_t count) noexcept                                            \
    {                                                                                                                  \
        return MaxRatio(a, b, count);                                                                                  \
    }                                                                                                                  \
    double sum##Suffix(const T* data, int32_t count) noexcept                                                          \
    {                                                                                                                  \
        return SumInEightLanes(count, [=](int32_t i) { return data[i]; });                                             \
    }                                                                                                                  \
    double sumAbs##Suffix(const T* data, int32_t count) noexcept                                                       \
    {                                                                                                                  \
        return SumInEightLanes(count, [=](int32_t i) { return Abs(data[i]); });                                        \
    }                                                                                                                  \
    T sumAbsProducts##Suffix(const T* a, const T* b, int32_t count) noexcept                                           \
    {                                                                                                                  \
        return SumInElementType<T>(count, [=](int32_t i) { return Abs(a[i] * b[i]); });                                \
    }                                                                                                                  \
    double sumAbsProductsWide##Suffix(const T* a, const T* b, int32_t count) noexcept                                  \
    {                                                                                                                  \
        return SumInEightLanes(count, [=](int32_t i) { return Abs(a[i] * b[i]); });                                    \
    }                                                                                                                  \
    T dotProduct##Suffix(const T* a, const T* b, int32_t count) noexcept                                               \
    {                                                                                                                  \
        return SumInElementType<T>(count, [=](int32_t i) { return a[i] * b[i]; });                                     \
    }                                                                                                                  \
    double dotProductWide##Suffix(const T* a, const T* b, int32_t count) noexcept                                      \
    {                                                                                                                  \
        return SumInEightLanes(count, [=](int32_t i) { return a[i] * b[i]; });                                         \
    }                                                                                                                  \
    T sumAbsDifferences##Suffix(const T* a, const T* b, int32_t count) noexcept                                        \
    {                                                                                                                  \
        return SumInElementType<T>(count, [=](int32_t i) { return Abs(a[i] - b[i]); });                                \
    }                                                                                                                  \
    double sumAbsDifferencesWide##Suffix(const T* a, const T* b, int32_t count) noexcept                               \
    {                                                                                                                  \
        return SumInEightLanes(count, [=](int32_t i) { return Abs(a[i] - b[i]); });                                    \
    }                                                                                                                  \
    double sumSquaredDifferences##Suffix(const T* a, const T* b, int32_t count) noexcept                               \
    {                                                                                                                  \
        return SumSquaredDifferences(a, b, count);                                                                     \
    }                                                                                                                  \
    double sumCubedAbsDifferences##Suffix(const T* a, const T* b, int32_t count) noexcept                              \
    {                                                                                                                  \
        return SumInEightLanes(count,                                                                                  \
                               [=](int32_t i)                                                                          \
                               {                                                                                       \
                                   const T d = a[i] - b[i];                                                            \
                                   return Abs((d * d) * d);                                                            \
                               });                                                                                     \
    }                                                                                                                  \
    double sumFourthPowerDifferences##Suffix(const T* a, const T* b, int32_t count) noexcept                           \
    {                                                                                                                  \
        return SumFourthPowerDifferences(a, b, count);                                                                 \
    }                                                                                                                  \
    double sumPowerAbsDifferences##Suffix(const T* a, const T* b, int32_t count, T exponent) noexcept                  \
    {                                                                                                                  \
        return SumInFourLanes(count, [=](int32_t i) { return Pow(Abs(a[i] - b[i]), exponent); });                      \
    }                                                                                                                  \
    T sumAbsDifferencesFloored##Suffix(const T* a, const T* b, int32_t count, T floor) noexcept                        \
    {                                                                                                                  \
        return SumOneByOne<T>(count, [=](int32_t i) { return Abs(FlooredDifference(a[i], b[i], floor)); });            \
    }                                                                                                                  \
    double sumAbsDifferencesFlooredWide##Suffix(const T* a, const T* b, int32_t count, T floor) noexcept               \
    {                                                                                                                  \
        return SumOneByOne<double>(count, [=](int32_t i) { return Abs(FlooredDifference(a[i], b[i], floor)); });       \
    }                                                                                                                  \
    double sumSquaredDifferencesFloored##Suffix(const T* a, const T* b, int32_t count, T floor) noexcept               \
    {                                                                                                                  \
        return SumOneByOne<double>(count,                                                                              \
                                   [=](int32_t i)                                                                      \
                                   {                                                                                   \
                                       const T d = FlooredDifference(a[i], b[i], floor);                               \
                                       return d * d;                                                                   \
                                   });                                                                                 \
    }                                                                                                                  \
    double sumCubedAbsDifferencesFloored##Suffix(const T* a, const T* b, int32_t count, T floor) noexcept              \
    {                                                                                                                  \
        return SumOneByOne<double>(count,                                                                              \
                                   [=](int32_t i)                                                                      \
                                   {                                                                                   \
                                       const T d = FlooredDifference(a[i], b[i], floor);                               \
                                       return Abs((d * d) * d);                                                        \
                                   });                                                                                 \
    }                                                                                                                  \
    double sumFourthPowerDifferencesFloored##Suffix(const T* a, const T* b, int32_t count, T floor) noexcept           \
    {                                                                                                                  \
        return SumOneByOne<double>(count,                                                                              \
                                   [=](int32_t i)                                                                      \
                                   {                                                                                   \
                                       const T d = FlooredDifference(a[i], b[i], floor);                               \
                                       return (d * d) * (d * d);                                                       \
                                   });                                                                                 \
    }                                                                                                                  \
    double sumPowerAbsDifferencesFloored##Suffix(const T* a, const T* b, int32_t count, T exponent, T floor) noexcept  \
    {                                                                                                                  \
        return SumOneByOne<double>(count, [=](int32_t i)                                                               \
                                   { return Pow(Abs(FlooredDifference(a[i], b[i], floor)), exponent); });              \
    }

#define ZE_WINDOWS(Suffix, T)                                                                                          \
    void filterMovingAverage##Suffix(T* out, const T* in, int32_t count, int32_t window,                               \
                                     uint8_t clipNegatives) noexcept                                                   \
    {                                                                                                                  \
        MovingAverage(out, in, count, window, clipNegatives);                                                          \
    }                                                                                                                  \
    void filterMovingRootSumSquares##Suffix(T* out, const T* in, int32_t count, int32_t window) noexcept               \
    {                                                                                                                  \
        MovingRootSumSquares(out, in, count, window);                                                                  \
    }                                                                                                                  \
    void computeAmdf##Suffix(T* values, int32_t lagCount, const T* signal, int32_t length, const T* reference,         \
                             int32_t window) noexcept                                                                  \
    {                                                                                                                  \
        Amdf(values, lagCount, signal, length, reference, window);                                                     \
    }

ZE_SEARCHES(Float, float)
ZE_SEARCHES(Double, double)
ZE_REDUCTIONS(Float, float)
ZE_REDUCTIONS(Double, double)
ZE_WINDOWS(Float, float)
ZE_WINDOWS(Double, double)

#undef ZE_SEARCHES
#undef ZE_REDUCTIONS
#undef ZE_WINDOWS

int64_t sumBytes(const uint8_t* data, int32_t count) noexcept
{
    int64_t sum = 0;
    int32_t i = 0;
    // psadbw against zero adds each half of sixteen bytes into a 64-bit lane.
    for (; i + 16 <= count; i += 16)
    {
        __m128i bytes;
        __builtin_memcpy(&bytes, data + i, 16);
        const __m128i halves = _mm_sad_epu8(bytes, _mm_setzero_si128());
        sum += _mm_cvtsi128_si64(halves) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves));
    }
    for (; i < count; ++i)
        sum += data[i];
    return sum;
}
} // namespace ze::tier::ZE_TIER
