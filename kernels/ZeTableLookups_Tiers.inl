// Table lookups at phases, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeTableLookups.h"

namespace ze::tier::ZE_TIER
{
namespace
{
constexpr int32_t kWavetableSize = 8192;

/// table[index[k]] in lane k.
ZE_LANE_INLINE Vec<float> Gather(const float* table, Int32x8 index) noexcept
{
    int32_t at[8];
    __builtin_memcpy(at, &index, sizeof(at));
    float r[8];
    for (int32_t k = 0; k < 8; ++k)
        r[k] = table[at[k]];
    return Load(r);
}

/// table[index[k] - 1] to table[index[k] + 2] as p0 to p3, lane k; the table has a guard entry
/// before index 0 and two after its last.
ZE_LANE_INLINE void GatherRuns(const float* table, Int32x8 index, Vec<float>& p0, Vec<float>& p1, Vec<float>& p2,
                               Vec<float>& p3) noexcept
{
    typedef float Quad __attribute__((vector_size(16)));
    __m128 r[8];
    for (int32_t k = 0; k < 8; ++k)
        r[k] = _mm_loadu_ps(table + index[k] - 1);
    _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
    _MM_TRANSPOSE4_PS(r[4], r[5], r[6], r[7]);
    p0 = __builtin_shufflevector((Quad)r[0], (Quad)r[4], 0, 1, 2, 3, 4, 5, 6, 7);
    p1 = __builtin_shufflevector((Quad)r[1], (Quad)r[5], 0, 1, 2, 3, 4, 5, 6, 7);
    p2 = __builtin_shufflevector((Quad)r[2], (Quad)r[6], 0, 1, 2, 3, 4, 5, 6, 7);
    p3 = __builtin_shufflevector((Quad)r[3], (Quad)r[7], 0, 1, 2, 3, 4, 5, 6, 7);
}

/// table[index[k]] and table[index[k] + 1] as p1 and p2, lane k; the table has a guard entry after
/// its last.
ZE_LANE_INLINE void GatherPairs(const float* table, Int32x8 index, Vec<float>& p1, Vec<float>& p2) noexcept
{
    typedef float Pair __attribute__((vector_size(8)));
    typedef float Quad __attribute__((vector_size(16)));
    int32_t at[8];
    __builtin_memcpy(at, &index, sizeof(at));
    Pair q[8];
    for (int32_t k = 0; k < 8; ++k)
        __builtin_memcpy(&q[k], table + at[k], sizeof(Pair));
    const Quad q01 = __builtin_shufflevector(q[0], q[1], 0, 1, 2, 3),
               q23 = __builtin_shufflevector(q[2], q[3], 0, 1, 2, 3);
    const Quad q45 = __builtin_shufflevector(q[4], q[5], 0, 1, 2, 3),
               q67 = __builtin_shufflevector(q[6], q[7], 0, 1, 2, 3);
    const Vec<float> a = __builtin_shufflevector(q01, q23, 0, 1, 2, 3, 4, 5, 6, 7);
    const Vec<float> b = __builtin_shufflevector(q45, q67, 0, 1, 2, 3, 4, 5, 6, 7);
    p1 = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    p2 = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
}

/// (n + k) & mask, summed without signed overflow: a phase beyond the int range truncates to
/// INT32_MIN, whose neighbour below must wrap like any other index.
ZE_LANE_INLINE int32_t Wrap(int32_t n, int32_t k, int32_t mask) noexcept
{
    return static_cast<int32_t>((static_cast<uint32_t>(n) + static_cast<uint32_t>(k)) & static_cast<uint32_t>(mask));
}

/// The same for every lane.
ZE_LANE_INLINE Int32x8 Wrap(Int32x8 n, int32_t k, int32_t mask) noexcept
{
    typedef uint32_t UInt32x8 __attribute__((vector_size(32)));
    return (Int32x8)(((UInt32x8)n + static_cast<uint32_t>(k)) & static_cast<uint32_t>(mask));
}

/// Linear interpolation at fraction t: fma(b - a, t, a). Lanes and scalars alike.
template <class V> ZE_LANE_INLINE V Linear(V a, V b, V t) noexcept
{
    return Fma(b - a, t, a);
}

/// Block grouping of the cubic: c3 = 3(p1 - p2) - p0 + p3, c2 = 2 p2 + p0 - 0.5 (5 p1 + p3), then
/// ((0.5 c3·t + c2)·t + 0.5 (p2 - p0))·t + p1, each step fused.
template <class V> ZE_LANE_INLINE V CubicBlock(V p0, V p1, V p2, V p3, V t) noexcept
{
    const V c3 = ((3.0f * (p1 - p2)) - p0) + p3;
    const V c2 = ((2.0f * p2) + p0) - 0.5f * (5.0f * p1 + p3);
    const V c1 = 0.5f * (p2 - p0);
    return Fma(Fma(Fma(0.5f * c3, t, c2), t, c1), t, p1);
}

/// Single-element grouping: p1 + (A·t² + (B·t² + C)·t), with A = 2 p2 + p0 - (2.5 p1 + 0.5 p3),
/// B = 0.5 (3 (p1 - p2) - p0) + 0.5 p3, C = 0.5 (p2 - p0); the two inner steps fused.
ZE_LANE_INLINE float CubicSingle(float p0, float p1, float p2, float p3, float t) noexcept
{
    const float a = ((2.0f * p2) + p0) - (2.5f * p1 + 0.5f * p3);
    const float b = 0.5f * ((3.0f * (p1 - p2)) - p0) + 0.5f * p3;
    const float c = 0.5f * (p2 - p0);
    const float t2 = t * t;
    return p1 + Fma(a, t2, Fma(b, t2, c) * t);
}

/// guarded: the table has the wavetable's guard entries, one before index 0 and two after the last.
template <bool kCubic, class Out>
void Lookup(const float* table, int32_t size, bool guarded, Out* out, const float* phase, int32_t count) noexcept
{
    const int32_t mask = size - 1;
    const float scale = static_cast<float>(size);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const Vec<float> x = Load(phase + i) * scale;
        const Int32x8 n = TruncInt32(x);
        const Vec<float> t = x - __builtin_convertvector(n, Vec<float>);
        Vec<float> p0{}, p1, p2, p3{};
        if (guarded)
        {
            // The neighbours of every lane in one load each (the guard entries stand in for the
            // wrapped reads), turned into vectors.
            if constexpr (kCubic)
                GatherRuns(table, n & mask, p0, p1, p2, p3);
            else
                GatherPairs(table, n & mask, p1, p2);
        }
        else
        {
            p1 = Gather(table, n & mask);
            p2 = Gather(table, Wrap(n, 1, mask));
            if constexpr (kCubic)
            {
                p0 = Gather(table, Wrap(n, -1, mask));
                p3 = Gather(table, Wrap(n, 2, mask));
            }
        }
        Vec<float> r;
        if constexpr (kCubic)
            r = CubicBlock(p0, p1, p2, p3, t);
        else
            r = Linear(p1, p2, t);
        if constexpr (sizeof(Out) == sizeof(float))
            Store(out + i, r);
        else
        {
            Store(out + i, __builtin_convertvector(__builtin_shufflevector(r, r, 0, 1, 2, 3), Vec<double>));
            Store(out + i + 4, __builtin_convertvector(__builtin_shufflevector(r, r, 4, 5, 6, 7), Vec<double>));
        }
    }
    const int32_t lanes = i + 4 <= count ? 4 : 0;
    for (int32_t k = 0; k < lanes; ++k, ++i)
    {
        const float x = phase[i] * scale;
        const int32_t n = TruncInt32(x);
        const float t = x - static_cast<float>(n);
        const float p1 = table[n & mask], p2 = table[Wrap(n, 1, mask)];
        if constexpr (kCubic)
            out[i] = static_cast<Out>(CubicBlock(table[Wrap(n, -1, mask)], p1, p2, table[Wrap(n, 2, mask)], t));
        else
            out[i] = static_cast<Out>(Linear(p1, p2, t));
    }
    for (; i < count; ++i)
    {
        const double x = static_cast<double>(phase[i]) * size;
        const int32_t n = TruncInt32(x);
        const float t = static_cast<float>(x - n);
        const float p1 = table[n & mask], p2 = table[Wrap(n, 1, mask)];
        if constexpr (kCubic)
            out[i] = static_cast<Out>(CubicSingle(table[Wrap(n, -1, mask)], p1, p2, table[Wrap(n, 2, mask)], t));
        else
            out[i] = static_cast<Out>(Linear(p1, p2, t));
    }
}
} // namespace

void wavetableLookupLinear(const float* table, float* output, const float* phase, int32_t count) noexcept
{
    Lookup<false>(table, kWavetableSize, true, output, phase, count);
}
void wavetableLookupLinearToDouble(const float* table, double* output, const float* phase, int32_t count) noexcept
{
    Lookup<false>(table, kWavetableSize, true, output, phase, count);
}
void wavetableLookupCubic(const float* table, float* output, const float* phase, int32_t count) noexcept
{
    Lookup<true>(table, kWavetableSize, true, output, phase, count);
}
void wavetableLookupCubicToDouble(const float* table, double* output, const float* phase, int32_t count) noexcept
{
    Lookup<true>(table, kWavetableSize, true, output, phase, count);
}
void tableLookupLinear(const KernelLookupTable* table, float* output, const float* phase, int32_t count) noexcept
{
    Lookup<false>(table->entries, table->size, false, output, phase, count);
}
void tableLookupLinearToDouble(const KernelLookupTable* table, double* output, const float* phase,
                               int32_t count) noexcept
{
    Lookup<false>(table->entries, table->size, false, output, phase, count);
}
void tableLookupCubic(const KernelLookupTable* table, float* output, const float* phase, int32_t count) noexcept
{
    Lookup<true>(table->entries, table->size, false, output, phase, count);
}
void tableLookupCubicToDouble(const KernelLookupTable* table, double* output, const float* phase,
                              int32_t count) noexcept
{
    Lookup<true>(table->entries, table->size, false, output, phase, count);
}
} // namespace ze::tier::ZE_TIER
