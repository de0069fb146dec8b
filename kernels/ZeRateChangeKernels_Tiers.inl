// The polyphase rate-change loops and the polyphase peak, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeRateChangeKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
using D4 = Vec<double>;
typedef float F4 __attribute__((vector_size(16)));

/// x in every lane (a plain broadcast, so a -0.0 stays -0.0).
ZE_LANE_INLINE D4 Broadcast(double x) noexcept
{
    return D4{x, x, x, x};
}

ZE_LANE_INLINE void StoreFloats(float* out, D4 v) noexcept
{
    const F4 f = __builtin_convertvector(v, F4);
    __builtin_memcpy(out, &f, sizeof(f));
}

// ---- All-pole recurrence ----

template <int32_t i> ZE_LANE_INLINE D4 LaneOf(D4 v) noexcept
{
    return __builtin_shufflevector(v, v, i, i, i, i);
}

/// Whole groups of the all-pole recurrence of order 4 H in place. The inputs and the outputs of three
/// and more groups back are read from memory as broadcasts into one sum; the last two groups stay in
/// registers and join through short sums of their own, so that no group waits on a long chain of
/// products behind the one before it or the one before that.
template <int32_t H> void AllPoleGroups(const double* t, double* x, int32_t groups) noexcept
{
    constexpr int32_t order = 4 * H;
    const double* history = t + 16;
    const auto weight = [history](int32_t r) __attribute__((always_inline))
    {
        return Load(history + 4 * (r - 1));
    };
    D4 last = Load(x - 4);
    D4 before = H >= 2 ? Load(x - 8) : D4{};
    for (int32_t g = 0; g < groups; ++g, x += 4)
    {
        D4 a = Load(t) * Broadcast(x[0]);
        a = Fma(Load(t + 4), Broadcast(x[1]), a);
        a = Fma(Load(t + 8), Broadcast(x[2]), a);
        a = Fma(Load(t + 12), Broadcast(x[3]), a);
#pragma GCC unroll 12
        for (int32_t r = order; r > 8; --r)
            a = Fma(weight(r), Broadcast(x[-r]), a);
        // The group before last (y[n-8] .. y[n-5]) and the last (y[n-4] .. y[n-1]).
        D4 c = D4{};
        if constexpr (H >= 2)
        {
            const D4 c1 = Fma(weight(7), LaneOf<1>(before), weight(8) * LaneOf<0>(before));
            const D4 c2 = Fma(weight(5), LaneOf<3>(before), weight(6) * LaneOf<2>(before));
            c = c1 + c2;
        }
        const D4 near = Fma(weight(2), LaneOf<2>(last), Fma(weight(3), LaneOf<1>(last), c));
        const D4 far = Fma(weight(1), LaneOf<3>(last), Fma(weight(4), LaneOf<0>(last), a));
        before = last;
        last = far + near;
        Store(x, last);
    }
}

// ---- FIR halves ----

/// G interpolation groups from g0 (types 1 or 2 when Types is, any when Types is 0; g0 a multiple of
/// Types), each four outputs kept in full.
template <int32_t G, int32_t Types>
ZE_LANE_INLINE void InterpolateGroups(const double* table, int32_t types, int32_t taps, int32_t factor,
                                      const double* input, D4* acc, int32_t g0) noexcept
{
    const double* rows[G];
    const double* in[G];
#pragma GCC unroll 8
    for (int32_t q = 0; q < G; ++q)
    {
        const int32_t g = g0 + q;
        const int32_t type = Types == 1 ? 0 : Types == 2 ? q % 2 : g % types;
        rows[q] = table + 4 * taps * (Types == 2 ? (g0 + type) % types : type);
        in[q] = input + (4 * g + 3) / factor;
        acc[q] = Load(rows[q]) * Broadcast(in[q][0]);
    }
    for (int32_t i = 1; i < taps; ++i)
    {
#pragma GCC unroll 8
        for (int32_t q = 0; q < G; ++q)
            acc[q] = Fma(Load(rows[q] + 4 * i), Broadcast(in[q][-i]), acc[q]);
    }
}

template <int32_t Types>
void Interpolate(const double* table, int32_t types, int32_t taps, int32_t factor, const double* input, float* out,
                 int32_t count) noexcept
{
    constexpr int32_t G = 8;
    const int32_t whole = count / 4;
    int32_t g = 0;
    for (; g + G <= whole; g += G)
    {
        D4 acc[G];
        InterpolateGroups<G, Types>(table, types, taps, factor, input, acc, g);
#pragma GCC unroll 8
        for (int32_t q = 0; q < G; ++q)
            StoreFloats(out + 4 * (g + q), acc[q]);
    }
    for (; g < (count + 3) / 4; ++g)
    {
        D4 acc[1];
        InterpolateGroups<1, 0>(table, types, taps, factor, input, acc, g);
        if (g < whole)
            StoreFloats(out + 4 * g, acc[0]);
        else
        {
            alignas(16) float last[4];
            StoreFloats(last, acc[0]);
            for (int32_t l = 0; l < count - 4 * g; ++l)
                out[4 * g + l] = last[l];
        }
    }
}

/// G decimation groups from g0, sharing each table row.
template <int32_t G>
ZE_LANE_INLINE void DecimateGroups(const double* table, int32_t rows, int32_t factor, const double* input, D4* acc,
                                   int32_t g0) noexcept
{
    const double* in[G];
    const D4 first = Load(table);
#pragma GCC unroll 8
    for (int32_t q = 0; q < G; ++q)
    {
        in[q] = input + static_cast<int64_t>(4 * (g0 + q) + 3) * factor;
        acc[q] = first * Broadcast(in[q][0]);
    }
    for (int32_t i = 1; i < rows; ++i)
    {
        const D4 r = Load(table + 4 * i);
#pragma GCC unroll 8
        for (int32_t q = 0; q < G; ++q)
            acc[q] = Fma(r, Broadcast(in[q][-i]), acc[q]);
    }
}
} // namespace

void filterAllPoleDouble(const double* table, int32_t order, double* buffer, int32_t count) noexcept
{
    if (count <= 0 || order < 4 || order > 20 || order % 4 != 0)
        return;
    const int32_t groups = count / 4;
    switch (order / 4)
    {
    case 1: AllPoleGroups<1>(table, buffer, groups); break;
    case 2: AllPoleGroups<2>(table, buffer, groups); break;
    case 3: AllPoleGroups<3>(table, buffer, groups); break;
    case 4: AllPoleGroups<4>(table, buffer, groups); break;
    default: AllPoleGroups<5>(table, buffer, groups); break;
    }
    const double* A = table + 16 + 4 * order;
    for (int32_t i = 4 * groups; i < count; ++i)
    {
        double s = buffer[i];
        for (int32_t r = order; r >= 1; --r)
            s = Fma(A[r - 1], buffer[i - r], s);
        buffer[i] = s;
    }
}

void interpolateByRowsDouble(const double* table, int32_t types, int32_t taps, int32_t factor, const double* input,
                             float* out, int32_t count) noexcept
{
    if (count <= 0 || taps <= 0 || types <= 0 || factor <= 0)
        return;
    if (types == 1)
        Interpolate<1>(table, types, taps, factor, input, out, count);
    else if (types == 2)
        Interpolate<2>(table, types, taps, factor, input, out, count);
    else
        Interpolate<0>(table, types, taps, factor, input, out, count);
}

void decimateByRowsDouble(const double* table, int32_t rows, int32_t factor, const double* input, double* out,
                          int32_t count) noexcept
{
    if (count <= 0 || rows <= 0 || factor <= 0)
        return;
    constexpr int32_t G = 8;
    const int32_t whole = count / 4;
    int32_t g = 0;
    for (; g + G <= whole; g += G)
    {
        D4 acc[G];
        DecimateGroups<G>(table, rows, factor, input, acc, g);
#pragma GCC unroll 8
        for (int32_t q = 0; q < G; ++q)
            Store(out + 4 * (g + q), acc[q]);
    }
    for (; g < (count + 3) / 4; ++g)
    {
        D4 acc[1];
        DecimateGroups<1>(table, rows, factor, input, acc, g);
        if (g < whole)
            Store(out + 4 * g, acc[0]);
        else
            for (int32_t l = 0; l < count - 4 * g; ++l)
                out[4 * g + l] = acc[0][l];
    }
}

// ---- Polyphase peak ----

namespace
{
using F8 = Vec<float>;

/// Vectors of eight inputs summed side by side: two where the tier has sixteen 256-bit registers
/// (eight sums, two inputs and a tap in registers), one on the Base tier, whose vectors are pairs of
/// 128-bit halves. Each sum keeps its own order of additions either way.
#if defined(__AVX__)
constexpr int32_t kPeakVectors = 2;
#else
constexpr int32_t kPeakVectors = 1;
#endif

/// x in every lane, a plain broadcast (from memory where x is read from it: Splat's 0 + x would take
/// an adder of its own).
ZE_LANE_INLINE F8 Broadcast(float x) noexcept
{
    return F8{x, x, x, x, x, x, x, x};
}

/// Raises peak to |y| lane by lane where peak < |y| (a NaN stays out).
ZE_LANE_INLINE F8 RaisePeak(F8 peak, F8 y) noexcept
{
    const F8 v = Abs(y);
    return peak < v ? v : peak;
}

/// The sums of G phases (taps from c, length each) for the B vectors of eight inputs from newest on,
/// input by input the tap order of the plain sum; their magnitudes are folded into peak. The inputs
/// of a tap are loaded once for the G phases, and G·B independent sums hide the adder's latency.
template <int32_t G, int32_t B>
ZE_LANE_INLINE void PhasePeaks(const float* newest, const float* c, int32_t length, F8& peak) noexcept
{
    F8 sum[G][B] = {};
#pragma GCC unroll 4
    for (int32_t j = 0; j < length; ++j)
    {
        F8 x[B];
#pragma GCC unroll 2
        for (int32_t b = 0; b < B; ++b)
            x[b] = Load(newest - j + 8 * b);
#pragma GCC unroll 4
        for (int32_t q = 0; q < G; ++q)
        {
            const F8 tap = Broadcast(c[q * length + j]);
#pragma GCC unroll 2
            for (int32_t b = 0; b < B; ++b)
                sum[q][b] = sum[q][b] + tap * x[b];
        }
    }
#pragma GCC unroll 4
    for (int32_t q = 0; q < G; ++q)
#pragma GCC unroll 2
        for (int32_t b = 0; b < B; ++b)
            peak = RaisePeak(peak, sum[q][b]);
}

/// Every phase, four at a time, for the B vectors of inputs from newest on.
template <int32_t B>
ZE_LANE_INLINE void AllPhasePeaks(const float* newest, const float* taps, int32_t phases, int32_t length,
                                  F8& peak) noexcept
{
    int32_t p = 0;
    for (; p + 4 <= phases; p += 4)
        PhasePeaks<4, B>(newest, taps + p * length, length, peak);
    const float* c = taps + p * length;
    switch (phases - p)
    {
    case 3: PhasePeaks<3, B>(newest, c, length, peak); break;
    case 2: PhasePeaks<2, B>(newest, c, length, peak); break;
    case 1: PhasePeaks<1, B>(newest, c, length, peak); break;
    default: break;
    }
}
} // namespace

float polyphasePeakFloat(const float* line, int32_t count, const float* taps, int32_t phases, int32_t length,
                         float peak) noexcept
{
    if (count <= 0 || phases <= 0 || length <= 0)
        return peak;
    const float* x = line + length - 1;
    F8 peaks = Broadcast(peak);
    int32_t m = 0;
    for (; m + 8 * kPeakVectors <= count; m += 8 * kPeakVectors)
        AllPhasePeaks<kPeakVectors>(x + m, taps, phases, length, peaks);
    if constexpr (kPeakVectors > 1)
        for (; m + 8 <= count; m += 8)
            AllPhasePeaks<1>(x + m, taps, phases, length, peaks);
    for (int32_t l = 0; l < 8; ++l)
        peak = peak < peaks[l] ? peaks[l] : peak;
    // The last inputs one at a time, as the plain sum.
    for (; m < count; ++m)
        for (int32_t p = 0; p < phases; ++p)
        {
            const float* c = taps + p * length;
            float y = 0.0f;
            for (int32_t j = 0; j < length; ++j)
                y += c[j] * x[m - j];
            const float v = Abs(y);
            peak = peak < v ? v : peak;
        }
    return peak;
}
} // namespace ze::tier::ZE_TIER
