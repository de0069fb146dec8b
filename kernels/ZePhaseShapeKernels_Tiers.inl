// Waveform shapes on arrays of phases, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZePhaseShapeKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
// Coefficients c0..c10 in double; the float kernels round each to float.
constexpr double kSine[] = {1.94836393348e-05, 6.281013433355838, 0.0715436041355133, -42.33681356906891,
                            7.34691047668457,  49.57352828979492, 86.69763946533203,  -223.643087387085,
                            149.1551132202148, -33.14589858055115};
constexpr double kTwoPartial[] = {-0.000386587562616, 10.77744632704707, -2.951118705561385, -157.9690218567848,
                                  -496.5385845303535, 4094.337607860565, -7313.053806841373, 4153.345938801765};
constexpr double kThreePartial[] = {-0.00217813531026,  15.54238540434744, -23.72043751180172,
                                    -78.52240949869156, -5843.01166844368, 46294.69298839569,
                                    -135110.7682609558, 176101.9672737122, -86588.6831111908};
constexpr double kSineSquared[] = {5.60864109502e-05,  -0.01227416342590004, 40.13345730677247,
                                   -14.86465382575989, -342.5326375961304,   -1216.809664726257,
                                   7726.418827056885,  -11854.65312957764,   5927.329271316528};
constexpr double kSaturatedSine[] = {-0.00172824366928,  13.27321751741692,  -1.764189966022968,
                                     -1109.267942547798, 9964.538717269897,  -42558.28446578979,
                                     99390.99978637695,  -121746.5825653076, 60873.33271026611};
constexpr double kRoundedSquare[] = {-0.00251787592424, 19.24928307533264,  4.501797437667847, -3836.169494628906,
                                     53642.45861816406, -381356.8491210938, 1640148.65625,     -4429079.109375,
                                     7348953.25,        -6847862.3125,      2740490.4140625};
constexpr double kSineRoot[] = {0.0772532201663,   20.12915208935738, -423.4564397335052, 6762.522514343262,
                                -68240.4937133789, 437396.2431640625, -1809959.19140625,  4812304.78125,
                                -7931131.921875,   7368836.265625,    -2949029.10546875};

/// The polynomial's coefficients in the element type.
template <class T, int N> struct Poly
{
    T c[N];
    constexpr explicit Poly(const double (&d)[N]) noexcept
        : c{}
    {
        for (int k = 0; k < N; ++k)
            c[k] = static_cast<T>(d[k]);
    }
};

/// c0 + c1·t + ... as a chain of fused steps over the powers of t, the highest term first; lanes and
/// scalars alike.
template <class T, int N, class V> ZE_LANE_INLINE V Evaluate(const Poly<T, N>& p, V t) noexcept
{
    V powers[N];
    powers[1] = t;
    for (int k = 2; k < N; ++k)
        powers[k] = powers[k - 1] * t;
    V s = p.c[N - 1] * powers[N - 1];
    for (int k = N - 2; k >= 1; --k)
        s = Fma(As<V>(p.c[k]), powers[k], s);
    return s + p.c[0];
}

ZE_LANE_INLINE int64_t TruncInt64(float x) noexcept
{
    return _mm_cvttss_si64(_mm_set_ss(x));
}
ZE_LANE_INLINE int64_t TruncInt64(double x) noexcept
{
    return _mm_cvttsd_si64(_mm_set_sd(x));
}

template <class V> ZE_LANE_INLINE V Fraction(V x) noexcept
{
    return x - Floor(x);
}

enum class Symmetry : uint8_t
{
    Plain,
    Mirrored,
    Repeated,
};

template <class T, int N>
ZE_LANE_INLINE void Shape(const T* in, T* out, int32_t count, const double (&coefficients)[N],
                          Symmetry symmetry) noexcept
{
    const Poly<T, N> p(coefficients);
    if (symmetry == Symmetry::Plain)
        return MapLanes(
            out, count, [&](auto x) { return Evaluate(p, Fraction(x)); }, in);
    const bool mirrored = symmetry == Symmetry::Mirrored;
    // The first half as it is; the second half mirrored or repeated, negated.
    MapLanes(
        out, count,
        [&](auto x)
        {
            const auto f = Fraction(x);
            const auto first = f < T(0.5);
            const auto v = Evaluate(p, first ? f : (mirrored ? T(1) - f : f - T(0.5)));
            return first ? v : -v;
        },
        in);
}

template <class T, class Op> ZE_LANE_INLINE void Map(const T* in, T* out, int32_t count, Op op) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = op(in[i]);
}

/// As Map, lanes at a time: op computes a lane as it computes an element.
template <class T, class Op> ZE_LANE_INLINE void MapWide(const T* in, T* out, int32_t count, Op op) noexcept
{
    MapLanes(out, count, op, in);
}
} // namespace

#define ZE_PHASE_SHAPES(Suffix, T)                                                                                     \
    void evaluateSinePhase##Suffix(const T* in, T* out, int32_t count) noexcept                                        \
    {                                                                                                                  \
        Shape(in, out, count, kSine, Symmetry::Plain);                                                                 \
    }                                                                                                                  \
    void evaluateTwoPartialPhase##Suffix(const T* in, T* out, int32_t count) noexcept                                  \
    {                                                                                                                  \
        Shape(in, out, count, kTwoPartial, Symmetry::Mirrored);                                                        \
    }                                                                                                                  \
    void evaluateThreePartialPhase##Suffix(const T* in, T* out, int32_t count) noexcept                                \
    {                                                                                                                  \
        Shape(in, out, count, kThreePartial, Symmetry::Mirrored);                                                      \
    }                                                                                                                  \
    void evaluateSineSquaredPhase##Suffix(const T* in, T* out, int32_t count) noexcept                                 \
    {                                                                                                                  \
        Shape(in, out, count, kSineSquared, Symmetry::Repeated);                                                       \
    }                                                                                                                  \
    void evaluateSaturatedSinePhase##Suffix(const T* in, T* out, int32_t count) noexcept                               \
    {                                                                                                                  \
        Shape(in, out, count, kSaturatedSine, Symmetry::Repeated);                                                     \
    }                                                                                                                  \
    void evaluateRoundedSquarePhase##Suffix(const T* in, T* out, int32_t count) noexcept                               \
    {                                                                                                                  \
        Shape(in, out, count, kRoundedSquare, Symmetry::Repeated);                                                     \
    }                                                                                                                  \
    void evaluateSineRootPhase##Suffix(const T* in, T* out, int32_t count) noexcept                                    \
    {                                                                                                                  \
        Shape(in, out, count, kSineRoot, Symmetry::Repeated);                                                          \
    }                                                                                                                  \
    void evaluateTrianglePhase##Suffix(const T* in, T* out, int32_t count) noexcept                                    \
    {                                                                                                                  \
        MapWide(in, out, count,                                                                                        \
                [](auto x)                                                                                             \
                { return T(1) - Abs(Fma(As<decltype(x)>(T(4)), Fraction(x + T(0.25)), As<decltype(x)>(T(-2)))); });    \
    }                                                                                                                  \
    void evaluateSkewedVPhase##Suffix(const T* in, T* out, int32_t count) noexcept                                     \
    {                                                                                                                  \
        MapWide(in, out, count,                                                                                        \
                [](auto x)                                                                                             \
                { return T(2) * Abs(Fma(As<decltype(x)>(T(-1.5)), Fraction(x), As<decltype(x)>(T(1)))) - T(1); });     \
    }                                                                                                                  \
    void evaluateHalfSinePhase##Suffix(const T* in, T* out, int32_t count) noexcept                                    \
    {                                                                                                                  \
        const Poly<T, 10> p(kSine);                                                                                    \
        Map(in, out, count, [&](T x) { return (TruncInt32(T(2) * x) & 1) ? T(-1) : Evaluate(p, Fraction(x)); });       \
    }                                                                                                                  \
    void evaluateSquarePhase##Suffix(const T* in, T* out, int32_t count) noexcept                                      \
    {                                                                                                                  \
        Map(in, out, count, [](T x) { return (TruncInt64(T(2) * x) & 1) ? T(-1) : T(1); });                            \
    }                                                                                                                  \
    void evaluateSawPhase##Suffix(const T* in, T* out, int32_t count) noexcept                                         \
    {                                                                                                                  \
        MapWide(in, out, count,                                                                                        \
                [](auto x) { return Fma(As<decltype(x)>(T(2)), Fraction(x), As<decltype(x)>(T(-1))); });               \
    }

ZE_PHASE_SHAPES(Float, float)
ZE_PHASE_SHAPES(Double, double)
#undef ZE_PHASE_SHAPES
} // namespace ze::tier::ZE_TIER
