// The polyphase rate-change loops, once per kernel tier.
#include "kernels/ZeRateChangeKernels.h"

#include "kernels/ZeKernelLanes.inl"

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

template <int32_t i>
ZE_LANE_INLINE D4 LaneOf(D4 v) noexcept
{
    return __builtin_shufflevector(v, v, i, i, i, i);
}

ZE_LANE_INLINE void StoreFloats(float* out, D4 v) noexcept
{
    const F4 f = __builtin_convertvector(v, F4);
    __builtin_memcpy(out, &f, sizeof(f));
}

// ---- All-pole pairs ----

/// One group of four outputs of a pair from its inputs v and its previous group prev (lanes y[n-4] ..
/// y[n-1]). The oldest history and the inputs go into one sum, the two latest outputs into another,
/// so the step from one group to the next waits on two products instead of four.
ZE_LANE_INLINE D4 AllPoleGroup(const double* t, D4 v, D4 prev) noexcept
{
    D4 a = Load(t) * LaneOf<0>(v);
    a = Fma(Load(t + 4), LaneOf<1>(v), a);
    a = Fma(Load(t + 8), LaneOf<2>(v), a);
    a = Fma(Load(t + 12), LaneOf<3>(v), a);
    a = Fma(Load(t + 28), LaneOf<0>(prev), a);
    a = Fma(Load(t + 24), LaneOf<1>(prev), a);
    D4 b = Load(t + 16) * LaneOf<3>(prev);
    b = Fma(Load(t + 20), LaneOf<2>(prev), b);
    return a + b;
}

/// K pairs over groups whole groups of buffer in place, as a wavefront: in step n pair k takes group
/// n - k, made by pair k - 1 in the step before; pairs run last to first so each reads the older carry.
template <int32_t K>
void AllPolePass(const double* table, double* history, double* buffer, int32_t groups) noexcept
{
    D4 prev[K];
    D4 carry[K] = {};
#pragma GCC unroll 5
    for (int32_t k = 0; k < K; ++k)
    {
        const double* h = history + 4 * k;
        prev[k] = D4{h[3], h[2], h[1], h[0]};
    }
    const auto step = [&](int32_t n, bool guarded) __attribute__((always_inline)) {
#pragma GCC unroll 5
        for (int32_t k = K - 1; k >= 0; --k)
        {
            const int32_t g = n - k;
            if (guarded && (g < 0 || g >= groups))
                continue;
            const D4 v = k == 0 ? Load(buffer + 4 * g) : carry[k - 1];
            prev[k] = AllPoleGroup(table + kZeAllPolePairStride * k, v, prev[k]);
            if (k == K - 1)
                Store(buffer + 4 * g, prev[k]);
            else
                carry[k] = prev[k];
        }
    };
    int32_t n = 0;
    for (; n < K - 1 && n < groups + K - 1; ++n)
        step(n, true);
    for (; n < groups; ++n)
        step(n, false);
    for (; n < groups + K - 1; ++n)
        step(n, true);
#pragma GCC unroll 5
    for (int32_t k = 0; k < K; ++k)
    {
        double* h = history + 4 * k;
        h[0] = prev[k][3];
        h[1] = prev[k][2];
        h[2] = prev[k][1];
        h[3] = prev[k][0];
    }
}

/// The plain recurrence of one pair over a few samples in place.
ZE_LANE_INLINE void AllPolePerSample(const double* t, double* h, double* x, int32_t count) noexcept
{
    const double a1 = t[32], a2 = t[33], a3 = t[34], a4 = t[35];
    for (int32_t i = 0; i < count; ++i)
    {
        double s = Fma(a4, h[3], x[i]);
        s = Fma(a3, h[2], s);
        s = Fma(a2, h[1], s);
        s = Fma(a1, h[0], s);
        h[3] = h[2];
        h[2] = h[1];
        h[1] = h[0];
        h[0] = s;
        x[i] = s;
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

void filterAllPolePairsDouble(const double* table, double* history, int32_t pairs, double* buffer,
                              int32_t count) noexcept
{
    if (count <= 0 || pairs <= 0)
        return;
    const int32_t groups = count / 4;
    // Five pairs at most in one pass (a tenth-order all-pole cascade per pass); longer ones in turns.
    for (int32_t first = 0; first < pairs && groups > 0; first += 5)
    {
        const int32_t n = pairs - first < 5 ? pairs - first : 5;
        const double* t = table + kZeAllPolePairStride * first;
        double* h = history + 4 * first;
        switch (n)
        {
        case 1: AllPolePass<1>(t, h, buffer, groups); break;
        case 2: AllPolePass<2>(t, h, buffer, groups); break;
        case 3: AllPolePass<3>(t, h, buffer, groups); break;
        case 4: AllPolePass<4>(t, h, buffer, groups); break;
        default: AllPolePass<5>(t, h, buffer, groups); break;
        }
    }
    const int32_t rest = count - 4 * groups;
    if (rest > 0)
        for (int32_t k = 0; k < pairs; ++k)
            AllPolePerSample(table + kZeAllPolePairStride * k, history + 4 * k, buffer + 4 * groups, rest);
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
} // namespace ze::tier::ZE_TIER
