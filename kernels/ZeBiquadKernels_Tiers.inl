// Biquad sections, saturating sections, fourth-order pairs and cascades, once per kernel tier.
#include "kernels/ZeBiquadKernels.h"
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeSoftSaturation.inl"

namespace ze::tier::ZE_TIER
{
namespace
{
using D4 = Vec<double>;

constexpr double kLimit = 100000.0;
constexpr double kTightLimit = 10.0;
constexpr int32_t kChunk = 256;
/// The most sections of one wavefront pass: eight overlap their recurrences well enough that a longer
/// cascade runs in half the passes of four, while their values still live in the first-level cache.
constexpr int32_t kWide = 8;

/// The pair's lane table (twelve rows of four lanes) from its coefficients, into t (48 doubles,
/// 32-byte aligned); touches nothing of the pair.
void FillPairLanes(const ZeBiquadPair* pair, double* t) noexcept;

/// Per-sample limit: a sum not below +limit (NaN included) becomes +limit, then one below -limit -limit.
ZE_LANE_INLINE double LimitSample(double s, double limit) noexcept
{
    if (!(s < limit))
        s = limit;
    if (s < -limit)
        s = -limit;
    return s;
}

/// Lane limit: -limit as a maximum, then +limit as a minimum; a NaN passes through.
ZE_LANE_INLINE D4 LimitLanes(D4 s, double limit) noexcept
{
    const D4 low = Splat(-limit);
    const D4 high = Splat(limit);
#if defined(__AVX__)
    // max(low, s) is low > s ? low : s and min(high, s) is high < s ? high : s: the same selections.
    return _mm256_min_pd(high, _mm256_max_pd(low, s));
#else
    s = s < low ? low : s;
    s = s > high ? high : s;
    return s;
#endif
}

/// x in every lane (a plain broadcast, so a -0.0 stays -0.0).
ZE_LANE_INLINE D4 Broadcast(double x) noexcept
{
    return D4{x, x, x, x};
}

/// Lane i of v in every lane.
template <int32_t i> ZE_LANE_INLINE D4 LaneOf(D4 v) noexcept
{
    return __builtin_shufflevector(v, v, i, i, i, i);
}

/// One section sample by sample: fused sums while four or more samples remain, plain sums for the
/// last one to three.
template <class T>
ZE_LANE_INLINE void SectionPerSample(const ZeBiquad* section, ZeBiquadSectionState* state, const T* src, T* dst,
                                     int32_t count, double limit) noexcept
{
    const double b0 = section->b0, a1 = section->c1, b1 = section->b1, a2 = section->c2, b2 = section->b2;
    double y1 = state->y1, x1 = state->x1, y2 = state->y2, x2 = state->x2;
    int32_t i = 0;
    for (; count - i >= 4; ++i)
    {
        const double x = static_cast<double>(src[i]);
        double s = b0 * x;
        s = Fma(b1, x1, s);
        s = Fma(b2, x2, s);
        s = Fma(a1, y1, s);
        s = Fma(a2, y2, s);
        const double y = LimitSample(s, limit);
        dst[i] = static_cast<T>(y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    for (; i < count; ++i)
    {
        const double x = static_cast<double>(src[i]);
        const double s = ((a1 * y1 + a2 * y2) + b2 * x2) + (b0 * x + b1 * x1);
        const double y = LimitSample(s, limit);
        dst[i] = static_cast<T>(y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    *state = ZeBiquadSectionState{y1, x1, y2, x2};
}

ZE_LANE_INLINE void EnsureLanes(ZeBiquad* section) noexcept
{
    if (section->blockMatrix == nullptr || section->changed != 0)
        prepareBiquadLanes(section);
}

/// The lane path over x[0..count) (count a multiple of 4), x[-2] and x[-1] holding the history inputs:
/// four outputs per step from the lane table, handed to store(n, lanes) limited.
template <class Store>
ZE_LANE_INLINE void SectionLaneGroups(const ZeBiquad* section, const double* x, int32_t count, double& y1, double& y2,
                                      double limit, Store store) noexcept
{
    const double* t = section->blockMatrix;
    const D4 r0 = Load(t), r1 = Load(t + 4), r2 = Load(t + 8), r3 = Load(t + 12), r4 = Load(t + 16), r5 = Load(t + 20);
    const D4 b0 = Broadcast(section->b0), b1 = Broadcast(section->b1), b2 = Broadcast(section->b2);
    D4 vy1 = Broadcast(y1), vy2 = Broadcast(y2);
    for (int32_t n = 0; n < count; n += 4)
    {
        const D4 w = Fma(b2, Load(x + n - 2), Fma(b1, Load(x + n - 1), b0 * Load(x + n)));
        D4 acc = r2 * LaneOf<0>(w);
        acc = Fma(r3, LaneOf<1>(w), acc);
        acc = Fma(r4, LaneOf<2>(w), acc);
        acc = Fma(r5, LaneOf<3>(w), acc);
        acc = Fma(r0, vy2, acc);
        acc = Fma(r1, vy1, acc);
        acc = LimitLanes(acc, limit);
        store(n, acc);
        vy2 = LaneOf<2>(acc);
        vy1 = LaneOf<3>(acc);
    }
    y1 = vy1[0];
    y2 = vy2[0];
}

void SectionBlock(ZeBiquad* section, ZeBiquadSectionState* state, double* src, double* dst, int32_t count,
                  double limit) noexcept
{
    if (count <= 0)
        return;
    EnsureLanes(section);
    src[-2] = state->x2;
    src[-1] = state->x1;
    double y1 = state->y1, y2 = state->y2;
    SectionLaneGroups(section, src, count, y1, y2, limit, [dst](int32_t n, D4 out) { Store(dst + n, out); });
    *state = ZeBiquadSectionState{y1, src[count - 1], y2, src[count - 2]};
}

void SectionFloat(ZeBiquad* section, ZeBiquadSectionState* state, const float* src, float* dst, int32_t count,
                  double limit) noexcept
{
    if (count <= 0)
        return;
    if (count < 8)
        return SectionPerSample(section, state, src, dst, count, limit);
    EnsureLanes(section);
    const int32_t bulk = count - count % 4;
    alignas(64) double work[2 + kChunk];
    work[0] = state->x2;
    work[1] = state->x1;
    double y1 = state->y1, y2 = state->y2;
    for (int32_t done = 0; done < bulk;)
    {
        const int32_t chunk = bulk - done < kChunk ? bulk - done : kChunk;
        for (int32_t k = 0; k < chunk; ++k)
            work[2 + k] = static_cast<double>(src[done + k]);
        float* out = dst + done;
        SectionLaneGroups(section, work + 2, chunk, y1, y2, limit,
                          [out](int32_t n, D4 y)
                          {
                              for (int32_t k = 0; k < 4; ++k)
                                  out[n + k] = static_cast<float>(y[k]);
                          });
        work[0] = work[chunk];
        work[1] = work[chunk + 1];
        done += chunk;
    }
    *state = ZeBiquadSectionState{y1, work[1], y2, work[0]};
    SectionPerSample(section, state, src + bulk, dst + bulk, count - bulk, limit);
}

void SectionDouble(ZeBiquad* section, ZeBiquadSectionState* state, const double* src, double* dst, int32_t count,
                   double limit,
                   void (*block)(ZeBiquad*, ZeBiquadSectionState*, double*, double*, int32_t) noexcept) noexcept
{
    if (count <= 0)
        return;
    if (count < 8)
        return SectionPerSample(section, state, src, dst, count, limit);
    EnsureLanes(section);
    const int32_t bulk = count - count % 4;
    alignas(32) double in[4 + kChunk];
    alignas(32) double out[kChunk];
    for (int32_t done = 0; done < bulk;)
    {
        const int32_t chunk = bulk - done < kChunk ? bulk - done : kChunk;
        __builtin_memcpy(in + 4, src + done, sizeof(double) * chunk);
        double* target = dst + done;
        if ((reinterpret_cast<uintptr_t>(target) & 31) == 0)
            block(section, state, in + 4, target, chunk);
        else
        {
            block(section, state, in + 4, out, chunk);
            __builtin_memcpy(target, out, sizeof(double) * chunk);
        }
        done += chunk;
    }
    SectionPerSample(section, state, src + bulk, dst + bulk, count - bulk, limit);
}

template <class T>
void SaturatedSection(const ZeBiquad* section, ZeBiquadSectionState* state, const T* src, T* dst, int32_t count,
                      double drive) noexcept
{
    if (count <= 0)
        return;
    const double b0 = section->b0, a1 = section->c1, b1 = section->b1, a2 = section->c2, b2 = section->b2;
    const double oneMinusDrive = 1.0 - drive;
    double y1 = state->y1, x1 = state->x1, y2 = state->y2, x2 = state->x2;
    for (int32_t i = 0; i < count; ++i)
    {
        const double x = static_cast<double>(src[i]);
        double s = b0 * x;
        s = Fma(b1, x1, s);
        s = Fma(b2, x2, s);
        s = Fma(a1, y1, s);
        s = Fma(a2, y2, s);
        const double y = LimitSample(s, kLimit);
        dst[i] = static_cast<T>(y);
        y2 = y1;
        y1 = DriveMix(y, drive, oneMinusDrive);
        x2 = x1;
        x1 = x;
    }
    *state = ZeBiquadSectionState{y1, x1, y2, x2};
}

// ---- Fourth-order pairs ----

/// One pair sample by sample, without a limit: fused sums while four or more samples remain.
template <class T>
ZE_LANE_INLINE void PairPerSample(const ZeBiquadPair* p, ZeBiquadPairState* state, const T* src, T* dst,
                                  int32_t count) noexcept
{
    ZeBiquadPairState h = *state;
    int32_t i = 0;
    for (; i < count; ++i)
    {
        const double x = static_cast<double>(src[i]);
        double s;
        if (count - i >= 4)
        {
            s = p->B0 * x;
            s = Fma(p->B1, h.x1, s);
            s = Fma(p->B2, h.x2, s);
            s = Fma(p->B3, h.x3, s);
            s = Fma(p->B4, h.x4, s);
            s = Fma(p->A1, h.y1, s);
            s = Fma(p->A2, h.y2, s);
            s = Fma(p->A3, h.y3, s);
            s = Fma(p->A4, h.y4, s);
        }
        else
        {
            s = p->B0 * x + p->B1 * h.x1 + p->B2 * h.x2 + p->B3 * h.x3 + p->B4 * h.x4 + p->A1 * h.y1 + p->A2 * h.y2 +
                p->A3 * h.y3 + p->A4 * h.y4;
        }
        dst[i] = static_cast<T>(s);
        h = ZeBiquadPairState{x, h.x1, h.x2, h.x3, s, h.y1, h.y2, h.y3};
    }
    *state = h;
}

// ---- Cascades ----

ZE_LANE_INLINE ZeBiquad* SectionAt(ZeBiquad* sections, int32_t i) noexcept
{
    return sections + i;
}
ZE_LANE_INLINE ZeBiquad* SectionAt(ZeBiquad** sections, int32_t i) noexcept
{
    return sections[i];
}
ZE_LANE_INLINE ZeBiquadSectionState* StateAt(ZeBiquadSectionState* states, int32_t i) noexcept
{
    return states + i;
}
ZE_LANE_INLINE ZeBiquadSectionState* StateAt(ZeBiquadSectionState** states, int32_t i) noexcept
{
    return states[i];
}

/// A pair's history lives in its two sections' states: the first holds y1, x1, y2, x2, the second
/// y3, x3, y4, x4.
ZE_LANE_INLINE ZeBiquadPairState GatherPair(const ZeBiquadSectionState* first,
                                            const ZeBiquadSectionState* second) noexcept
{
    return ZeBiquadPairState{first->x1, first->x2, second->x1, second->x2,
                             first->y1, first->y2, second->y1, second->y2};
}
ZE_LANE_INLINE void ScatterPair(const ZeBiquadPairState& h, ZeBiquadSectionState* first,
                                ZeBiquadSectionState* second) noexcept
{
    *first = ZeBiquadSectionState{h.y1, h.x1, h.y2, h.x2};
    *second = ZeBiquadSectionState{h.y3, h.x3, h.y4, h.x4};
}

template <class T> ZE_LANE_INLINE void CopySamples(T* dst, const T* src, int32_t count) noexcept
{
    if (src != dst)
        __builtin_memmove(dst, src, sizeof(T) * static_cast<size_t>(count));
}

template <class T, class Sections, class States>
void CascadeTail(Sections sections, States states, int32_t stageCount, const T* src, T* dst, int32_t count,
                 uint8_t paired) noexcept
{
    if (count <= 0 || stageCount <= 0)
        return;
    if (stageCount == 1)
    {
        if constexpr (sizeof(T) == sizeof(float))
            filterBiquadFloat(SectionAt(sections, 0), StateAt(states, 0), src, dst, count);
        else
            filterBiquadDouble(SectionAt(sections, 0), StateAt(states, 0), src, dst, count);
        return;
    }
    if (stageCount > 4)
    {
        for (int32_t first = 0; first < stageCount; first += 4)
        {
            const int32_t n = stageCount - first < 4 ? stageCount - first : 4;
            CascadeTail<T>(sections + first, states + first, n, first == 0 ? src : dst, dst, count, paired);
        }
        return;
    }
    // Two to four stages: units are single sections or pairs, every sample passes them all in turn.
    struct Unit
    {
        const ZeBiquad* section;
        const ZeBiquadPair* pair;
        ZeBiquadSectionState* first;
        ZeBiquadSectionState* second;
        ZeBiquadPairState h;
    };
    Unit units[4];
    int32_t unitCount = 0;
    int32_t stage = 0;
    if (paired != 0)
    {
        for (; stage + 1 < stageCount; stage += 2)
        {
            ZeBiquadSectionState* s0 = StateAt(states, stage);
            ZeBiquadSectionState* s1 = StateAt(states, stage + 1);
            const ZeBiquadPair* p = SectionAt(sections, stage)->GetCascade(SectionAt(sections, stage + 1), s0, s1);
            if (p == nullptr)
                break; // no memory for the pair: the remaining stages run one by one
            units[unitCount++] = Unit{nullptr, p, s0, s1, GatherPair(s0, s1)};
        }
    }
    for (; stage < stageCount; ++stage)
    {
        ZeBiquadSectionState* s = StateAt(states, stage);
        units[unitCount++] = Unit{SectionAt(sections, stage), nullptr, s, nullptr,
                                  ZeBiquadPairState{s->x1, s->x2, 0.0, 0.0, s->y1, s->y2, 0.0, 0.0}};
    }
    for (int32_t i = 0; i < count; ++i)
    {
        double v = static_cast<double>(src[i]);
        for (int32_t u = 0; u < unitCount; ++u)
        {
            ZeBiquadPairState& h = units[u].h;
            double y;
            if (const ZeBiquadPair* p = units[u].pair)
            {
                y = p->B0 * v + p->B1 * h.x1 + p->B2 * h.x2 + p->B3 * h.x3 + p->B4 * h.x4 + p->A1 * h.y1 +
                    p->A2 * h.y2 + p->A3 * h.y3 + p->A4 * h.y4;
                h = ZeBiquadPairState{v, h.x1, h.x2, h.x3, y, h.y1, h.y2, h.y3};
            }
            else
            {
                const ZeBiquad* s = units[u].section;
                y = LimitSample(((s->c1 * h.y1 + s->c2 * h.y2) + s->b2 * h.x2) + (s->b0 * v + s->b1 * h.x1), kLimit);
                h = ZeBiquadPairState{v, h.x1, 0.0, 0.0, y, h.y1, 0.0, 0.0};
            }
            v = y;
        }
        dst[i] = static_cast<T>(v);
    }
    for (int32_t u = 0; u < unitCount; ++u)
    {
        const ZeBiquadPairState& h = units[u].h;
        if (units[u].pair != nullptr)
            ScatterPair(h, units[u].first, units[u].second);
        else
            *units[u].first = ZeBiquadSectionState{h.y1, h.x1, h.y2, h.x2};
    }
}

/// The running values of one section in a wavefront pass.
struct PassSection
{
    const double* rows;
    D4 b0, b1, b2;
    /// The last group of inputs (lanes 2 and 3: the two history inputs) and of outputs.
    D4 x, y;
};

/// One group of four outputs of section p from its inputs x, exactly as SectionLaneGroups computes it.
ZE_LANE_INLINE D4 PassGroup(PassSection& p, D4 x) noexcept
{
    const D4 x1 = __builtin_shufflevector(p.x, x, 3, 4, 5, 6);
    const D4 x2 = __builtin_shufflevector(p.x, x, 2, 3, 4, 5);
    p.x = x;
    const double* t = p.rows;
    // w goes through memory: its lanes come back as broadcast loads, sparing the shuffle unit.
    alignas(32) double w[4];
    Store(w, Fma(p.b2, x2, Fma(p.b1, x1, p.b0 * x)));
    asm("" : : "m"(w));
    D4 acc = Load(t + 8) * Broadcast(w[0]);
    acc = Fma(Load(t + 12), Broadcast(w[1]), acc);
    acc = Fma(Load(t + 16), Broadcast(w[2]), acc);
    acc = Fma(Load(t + 20), Broadcast(w[3]), acc);
    acc = Fma(Load(t), LaneOf<2>(p.y), acc);
    acc = Fma(Load(t + 4), LaneOf<3>(p.y), acc);
    p.y = LimitLanes(acc, kLimit);
    return p.y;
}

/// Step n of a wavefront over K sections: section k takes group n - k, the group section k - 1 made in
/// the step before (carry[k - 1]); sections run last to first so each reads the older carry. Guarded
/// steps skip the sections whose group lies outside 0..groups-1.
template <int32_t K, bool Guarded>
ZE_LANE_INLINE void PassStep(PassSection* p, D4* carry, const double* in, double* out, int32_t n,
                             int32_t groups) noexcept
{
#pragma GCC unroll 8
    for (int32_t k = K - 1; k >= 0; --k)
    {
        const int32_t g = n - k;
        if (Guarded && (g < 0 || g >= groups))
            continue;
        const D4 y = PassGroup(p[k], k == 0 ? Load(in + 4 * g) : carry[k - 1]);
        if (k == K - 1)
            Store(out + 4 * g, y);
        else
            carry[k] = y;
    }
}

/// K sections (2 to kWide) in one pass over in[0..count) (count a multiple of 4) into out, as a wavefront,
/// so the sections' recurrences overlap instead of each waiting on its own. Every section computes
/// the same values as it does alone; only the order of independent work changes.
template <int32_t K, class Sections, class States>
void SectionPass(Sections sections, States states, int32_t first, const double* in, double* out, int32_t count) noexcept
{
    PassSection p[K];
    D4 carry[K] = {};
#pragma GCC unroll 8
    for (int32_t k = 0; k < K; ++k)
    {
        ZeBiquad* section = SectionAt(sections, first + k);
        const ZeBiquadSectionState* state = StateAt(states, first + k);
        EnsureLanes(section);
        p[k] = PassSection{section->blockMatrix,
                           Broadcast(section->b0),
                           Broadcast(section->b1),
                           Broadcast(section->b2),
                           D4{0.0, 0.0, state->x2, state->x1},
                           D4{0.0, 0.0, state->y2, state->y1}};
    }
    const int32_t groups = count / 4;
    const int32_t steps = groups + K - 1;
    int32_t n = 0;
    for (; n < K - 1 && n < steps; ++n)
        PassStep<K, true>(p, carry, in, out, n, groups);
    for (; n < groups; ++n)
        PassStep<K, false>(p, carry, in, out, n, groups);
    for (; n < steps; ++n)
        PassStep<K, true>(p, carry, in, out, n, groups);
#pragma GCC unroll 8
    for (int32_t k = 0; k < K; ++k)
        *StateAt(states, first + k) = ZeBiquadSectionState{p[k].y[3], p[k].x[3], p[k].y[2], p[k].x[2]};
}

/// The running values of one fourth-order pair in a wavefront pass: its lane table, its last four
/// inputs (oldest first) and its last group of outputs.
struct PassPair
{
    const double* rows;
    alignas(32) double x[4];
    D4 y;
};

/// One group of pair p in place at x, exactly as filterBiquadPairBlockDouble computes it.
ZE_LANE_INLINE void PairGroup(PassPair& p, double* x) noexcept
{
    const double* t = p.rows;
    D4 acc = Load(t + 16) * Broadcast(x[0]);
    acc = Fma(Load(t + 20), Broadcast(x[1]), acc);
    acc = Fma(Load(t + 24), Broadcast(x[2]), acc);
    acc = Fma(Load(t + 28), Broadcast(x[3]), acc);
    acc = Fma(Load(t), Broadcast(p.x[3]), acc);
    acc = Fma(Load(t + 4), Broadcast(p.x[2]), acc);
    acc = Fma(Load(t + 8), Broadcast(p.x[1]), acc);
    acc = Fma(Load(t + 12), Broadcast(p.x[0]), acc);
    acc = Fma(Load(t + 32), LaneOf<3>(p.y), acc);
    acc = Fma(Load(t + 36), LaneOf<2>(p.y), acc);
    acc = Fma(Load(t + 40), LaneOf<1>(p.y), acc);
    acc = Fma(Load(t + 44), LaneOf<0>(p.y), acc);
    p.y = LimitLanes(acc, kLimit);
    Store(p.x, Load(x));
    Store(x, p.y);
}

/// K pairs (2 or 3) in one wavefront pass over buffer[0..count) in place (count a multiple of 4): in
/// step n pair k filters group n - k, which pair k - 1 filtered in the step before; pairs run last to
/// first so each finds its predecessor's output in place.
template <int32_t K>
void PairPass(ZeBiquadPair* const* pairs, ZeBiquadPairState* histories, double* buffer, int32_t count) noexcept
{
    PassPair p[K];
    // Where another thread is rebuilding a pair's table, this pass builds its own copy here.
    alignas(32) double scratch[K][48];
#pragma GCC unroll 4
    for (int32_t k = 0; k < K; ++k)
    {
        const ZeBiquadPairState& h = histories[k];
        p[k].rows = pairs[k]->PrepareIfChanged(&FillPairLanes, scratch[k]);
        p[k].x[0] = h.x4;
        p[k].x[1] = h.x3;
        p[k].x[2] = h.x2;
        p[k].x[3] = h.x1;
        p[k].y = D4{h.y4, h.y3, h.y2, h.y1};
    }
    const int32_t groups = count / 4;
    const auto step = [&](int32_t n, bool guarded) __attribute__((always_inline))
    {
#pragma GCC unroll 4
        for (int32_t k = K - 1; k >= 0; --k)
            if (!guarded || (n - k >= 0 && n - k < groups))
                PairGroup(p[k], buffer + 4 * (n - k));
    };
    int32_t n = 0;
    for (; n < K - 1 && n < groups + K - 1; ++n)
        step(n, true);
    for (; n < groups; ++n)
        step(n, false);
    for (; n < groups + K - 1; ++n)
        step(n, true);
#pragma GCC unroll 4
    for (int32_t k = 0; k < K; ++k)
        histories[k] =
            ZeBiquadPairState{p[k].x[3], p[k].x[2], p[k].x[1], p[k].x[0], p[k].y[3], p[k].y[2], p[k].y[1], p[k].y[0]};
}

template <class T, class Sections, class States>
void CascadeDriver(Sections sections, States states, int32_t stageCount, const T* src, T* dst, int32_t count,
                   uint8_t pair) noexcept
{
    if (count <= 0)
        return;
    if (stageCount <= 0)
        return CopySamples(dst, src, count);
    const uint8_t paired = (pair != 0 && SectionAt(sections, 0)->pairwise != 0) ? 1 : 0;
    if (count >= 8)
    {
        const int32_t bulk = count - count % 4;
        alignas(64) double bufferA[2 + kChunk];
        alignas(64) double bufferB[2 + kChunk];
        for (int32_t done = 0; done < bulk;)
        {
            const int32_t chunk = bulk - done < kChunk ? bulk - done : kChunk;
            double* current = bufferA + 2;
            double* other = bufferB + 2;
            // Double samples in sections alone go straight from src through the first pass and from
            // the last pass into dst, when those passes are wavefronts (which read each group before
            // writing it, so src may be dst).
            bool direct = false;
            if constexpr (sizeof(T) == sizeof(double))
                direct = paired == 0 && stageCount >= 2;
            if (!direct)
                for (int32_t k = 0; k < chunk; ++k)
                    current[k] = static_cast<double>(src[k]);
            bool written = false;
            int32_t stage = 0;
            if (paired != 0)
            {
                // Up to three pairs per pass, filtered in place.
                bool missing = false;
                while (!missing && stage + 1 < stageCount)
                {
                    ZeBiquadPair* p[3];
                    ZeBiquadPairState h[3];
                    int32_t taken = 0;
                    for (; taken < 3 && stage + 1 < stageCount; ++taken, stage += 2)
                    {
                        ZeBiquadSectionState* s0 = StateAt(states, stage);
                        ZeBiquadSectionState* s1 = StateAt(states, stage + 1);
                        p[taken] = SectionAt(sections, stage)->GetCascade(SectionAt(sections, stage + 1), s0, s1);
                        if (p[taken] == nullptr)
                        {
                            missing = true; // no memory for the pair: the remaining stages run one by one
                            break;
                        }
                        h[taken] = GatherPair(s0, s1);
                    }
                    if (taken == 3)
                        PairPass<3>(p, h, current, chunk);
                    else if (taken == 2)
                        PairPass<2>(p, h, current, chunk);
                    else if (taken == 1)
                        filterBiquadPairBlockDouble(p[0], h, current, chunk);
                    for (int32_t k = 0; k < taken; ++k)
                        ScatterPair(h[k], StateAt(states, stage - 2 * (taken - k)),
                                    StateAt(states, stage - 2 * (taken - k) + 1));
                }
            }
            while (stage < stageCount)
            {
                const int32_t left = stageCount - stage;
                const int32_t take = left >= kWide ? kWide : left >= 4 ? 4 : left;
                const double* in = direct && stage == 0 ? reinterpret_cast<const double*>(src) : current;
                double* out = other;
                if (direct && take >= 2 && stage + take == stageCount)
                {
                    out = reinterpret_cast<double*>(dst);
                    written = true;
                }
                if (take == kWide)
                    SectionPass<kWide>(sections, states, stage, in, out, chunk);
                else if (take == 4)
                    SectionPass<4>(sections, states, stage, in, out, chunk);
                else if (take == 3)
                    SectionPass<3>(sections, states, stage, in, out, chunk);
                else if (take == 2)
                    SectionPass<2>(sections, states, stage, in, out, chunk);
                else
                    filterBiquadBlockDouble(SectionAt(sections, stage), StateAt(states, stage), current, other, chunk);
                stage += take;
                other = current;
                current = out;
            }
            if (!written)
                for (int32_t k = 0; k < chunk; ++k)
                    dst[k] = static_cast<T>(current[k]);
            src += chunk;
            dst += chunk;
            done += chunk;
        }
        count -= bulk;
    }
    CascadeTail<T>(sections, states, stageCount, src, dst, count, paired);
}
} // namespace

void filterBiquadFloat(ZeBiquad* section, ZeBiquadSectionState* state, const float* src, float* dst,
                       int32_t count) noexcept
{
    SectionFloat(section, state, src, dst, count, kLimit);
}
void filterBiquadTightFloat(ZeBiquad* section, ZeBiquadSectionState* state, const float* src, float* dst,
                            int32_t count) noexcept
{
    SectionFloat(section, state, src, dst, count, kTightLimit);
}
void filterBiquadDouble(ZeBiquad* section, ZeBiquadSectionState* state, const double* src, double* dst,
                        int32_t count) noexcept
{
    SectionDouble(section, state, src, dst, count, kLimit, &filterBiquadBlockDouble);
}
void filterBiquadTightDouble(ZeBiquad* section, ZeBiquadSectionState* state, const double* src, double* dst,
                             int32_t count) noexcept
{
    SectionDouble(section, state, src, dst, count, kTightLimit, &filterBiquadBlockTightDouble);
}
void filterBiquadBlockDouble(ZeBiquad* section, ZeBiquadSectionState* state, double* src, double* dst,
                             int32_t count) noexcept
{
    SectionBlock(section, state, src, dst, count, kLimit);
}
void filterBiquadBlockTightDouble(ZeBiquad* section, ZeBiquadSectionState* state, double* src, double* dst,
                                  int32_t count) noexcept
{
    SectionBlock(section, state, src, dst, count, kTightLimit);
}

void prepareBiquadLanes(ZeBiquad* section) noexcept
{
    section->changed = 0;
    double* t = section->blockMatrixStorage;
    section->blockMatrix = t;
    const double a1 = section->c1;
    const double a2 = section->c2;
    const double c = a1 * a1;
    const double d = c + a2;
    const double a2a1 = a2 * a1;
    const double e = Fma(a1, c, a2a1 + a2a1);
    const double last = Fma(a2, Fma(3.0, c, a2), c * c);
    const double rows[24] = {a2,  a2 * a1, a2 * d, a2 * e, //
                             a1,  d,       e,      last,   //
                             1.0, a1,      d,      e,      //
                             0.0, 1.0,     a1,     d,      //
                             0.0, 0.0,     1.0,    a1,     //
                             0.0, 0.0,     0.0,    1.0};
    __builtin_memcpy(t, rows, sizeof(rows));
}

void filterBiquadSaturatedFloat(ZeBiquad* section, ZeBiquadSectionState* state, const float* src, float* dst,
                                int32_t count, double drive) noexcept
{
    SaturatedSection(section, state, src, dst, count, drive);
}
void filterBiquadSaturatedDouble(ZeBiquad* section, ZeBiquadSectionState* state, const double* src, double* dst,
                                 int32_t count, double drive) noexcept
{
    SaturatedSection(section, state, src, dst, count, drive);
}
void filterBiquadSaturatedTightFloat(ZeBiquad* section, ZeBiquadSectionState* state, const float* src, float* dst,
                                     int32_t count, double drive) noexcept
{
    SaturatedSection(section, state, src, dst, count, drive);
}
void filterBiquadSaturatedTightDouble(ZeBiquad* section, ZeBiquadSectionState* state, const double* src, double* dst,
                                      int32_t count, double drive) noexcept
{
    SaturatedSection(section, state, src, dst, count, drive);
}

void combineBiquadPair(ZeBiquadPair* pair, const ZeBiquad* first, const ZeBiquad* second) noexcept
{
    const double b0 = first->b0, a1 = first->c1, b1 = first->b1, a2 = first->c2, b2 = first->b2;
    const double c0 = second->b0, c1 = second->c1, d1 = second->b1, c2 = second->c2, d2 = second->b2;
    pair->B0 = c0 * b0;
    pair->B1 = Fma(b1, c0, d1 * b0);
    pair->B2 = Fma(b2, c0, Fma(b1, d1, d2 * b0));
    pair->B3 = Fma(b2, d1, d2 * b1);
    pair->B4 = d2 * b2;
    pair->A1 = c1 + a1;
    pair->A2 = Fma(-a1, c1, c2) + a2;
    pair->A3 = Fma(-a1, c2, -(c1 * a2));
    pair->A4 = -(c2 * a2);
    pair->changed = 1;
}

void prepareBiquadPairLanes(ZeBiquadPair* pair) noexcept
{
    pair->changed = 0;
    pair->blockMatrix = pair->blockMatrixStorage;
    FillPairLanes(pair, pair->blockMatrixStorage);
}

namespace
{
void FillPairLanes(const ZeBiquadPair* pair, double* t) noexcept
{
    const double B0 = pair->B0, B1 = pair->B1, B2 = pair->B2, B3 = pair->B3, B4 = pair->B4;
    const double A1 = pair->A1, A2 = pair->A2, A3 = pair->A3, A4 = pair->A4;
    const double sq = A1 * A1;
    const double cube = sq * A1;
    const double o = sq + A2;
    const double u = (cube + A3) + 2.0 * A1 * A2;
    const double r4[4] = {B0, A1 * B0 + B1, o * B0 + A1 * B1 + B2, u * B0 + o * B1 + A1 * B2 + B3};
    const double rows[48] = {
        B1,
        A1 * B1 + B2,
        A1 * B2 + o * B1 + B3,
        u * B1 + o * B2 + A1 * B3 + B4, // x1
        B2,
        A1 * B2 + B3,
        A1 * B3 + o * B2 + B4,
        u * B2 + o * B3 + A1 * B4, // x2
        B3,
        A1 * B3 + B4,
        o * B3 + A1 * B4,
        u * B3 + o * B4, // x3
        B4,
        A1 * B4,
        o * B4,
        u * B4, // x4
        r4[0],
        r4[1],
        r4[2],
        r4[3], // x[n]
        0.0,
        r4[0],
        r4[1],
        r4[2], // x[n+1]
        0.0,
        0.0,
        r4[0],
        r4[1], // x[n+2]
        0.0,
        0.0,
        0.0,
        B0, // x[n+3]
        A1,
        o,
        u,
        sq * sq + 3.0 * sq * A2 + A2 * A2 + 2.0 * A1 * A3 + A4, // y1
        A2,
        A1 * A2 + A3,
        sq * A2 + A2 * A2 + A1 * A3 + A4,
        A2 * (cube + 2.0 * A1 * A2) + A3 * (sq + 2.0 * A2) + A1 * A4, // y2
        A3,
        A1 * A3 + A4,
        o * A3 + A1 * A4,
        u * A3 + o * A4, // y3
        A4,
        A1 * A4,
        o * A4,
        u * A4, // y4
    };
    __builtin_memcpy(t, rows, sizeof(rows));
}
} // namespace

void filterBiquadPairBlockDouble(ZeBiquadPair* pair, ZeBiquadPairState* state, double* buffer, int32_t count) noexcept
{
    // Where another thread is rebuilding the pair's table, this call builds its own copy here.
    alignas(32) double scratch[48];
    const double* t = pair->PrepareIfChanged(&FillPairLanes, scratch);
    ZeBiquadPairState h = *state;
    if (count > 0 && t != nullptr)
    {
        D4 rows[12];
        for (int32_t r = 0; r < 12; ++r)
            rows[r] = Load(t + 4 * r);
        for (int32_t n = 0; n < count; n += 4)
        {
            double* x = buffer + n;
            D4 acc = rows[4] * Broadcast(x[0]);
            acc = Fma(rows[5], Broadcast(x[1]), acc);
            acc = Fma(rows[6], Broadcast(x[2]), acc);
            acc = Fma(rows[7], Broadcast(x[3]), acc);
            acc = Fma(rows[0], Broadcast(h.x1), acc);
            acc = Fma(rows[1], Broadcast(h.x2), acc);
            acc = Fma(rows[2], Broadcast(h.x3), acc);
            acc = Fma(rows[3], Broadcast(h.x4), acc);
            acc = Fma(rows[8], Broadcast(h.y1), acc);
            acc = Fma(rows[9], Broadcast(h.y2), acc);
            acc = Fma(rows[10], Broadcast(h.y3), acc);
            acc = Fma(rows[11], Broadcast(h.y4), acc);
            acc = LimitLanes(acc, kLimit);
            h = ZeBiquadPairState{x[3], x[2], x[1], x[0], acc[3], acc[2], acc[1], acc[0]};
            Store(x, acc);
        }
    }
    *state = h;
}

void filterBiquadPairFloat(ZeBiquadPair* pair, ZeBiquadPairState* state, const float* src, float* dst,
                           int32_t count) noexcept
{
    if (count <= 0)
        return;
    int32_t bulk = 0;
    if (count >= 8)
    {
        bulk = count - count % 4;
        alignas(64) double work[kChunk];
        for (int32_t done = 0; done < bulk;)
        {
            const int32_t chunk = bulk - done < kChunk ? bulk - done : kChunk;
            for (int32_t k = 0; k < chunk; ++k)
                work[k] = static_cast<double>(src[done + k]);
            filterBiquadPairBlockDouble(pair, state, work, chunk);
            for (int32_t k = 0; k < chunk; ++k)
                dst[done + k] = static_cast<float>(work[k]);
            done += chunk;
        }
    }
    PairPerSample(pair, state, src + bulk, dst + bulk, count - bulk);
}

void filterBiquadPairDouble(ZeBiquadPair* pair, ZeBiquadPairState* state, const double* src, double* dst,
                            int32_t count) noexcept
{
    if (count <= 0)
        return;
    int32_t bulk = 0;
    if (count >= 8)
    {
        bulk = count - count % 4;
        alignas(32) double work[kChunk];
        for (int32_t done = 0; done < bulk;)
        {
            const int32_t chunk = bulk - done < kChunk ? bulk - done : kChunk;
            double* target = dst + done;
            if ((reinterpret_cast<uintptr_t>(target) & 31) == 0)
            {
                CopySamples(target, src + done, chunk);
                filterBiquadPairBlockDouble(pair, state, target, chunk);
            }
            else
            {
                __builtin_memcpy(work, src + done, sizeof(double) * chunk);
                filterBiquadPairBlockDouble(pair, state, work, chunk);
                __builtin_memcpy(target, work, sizeof(double) * chunk);
            }
            done += chunk;
        }
    }
    PairPerSample(pair, state, src + bulk, dst + bulk, count - bulk);
}

void filterBiquadCascadeFloat(ZeBiquad* sections, ZeBiquadSectionState* states, int32_t stageCount, const float* src,
                              float* dst, int32_t count, uint8_t pair) noexcept
{
    CascadeDriver<float>(sections, states, stageCount, src, dst, count, pair);
}
void filterBiquadCascadeIndirectFloat(ZeBiquad** sections, ZeBiquadSectionState** states, int32_t stageCount,
                                      const float* src, float* dst, int32_t count, uint8_t pair) noexcept
{
    CascadeDriver<float>(sections, states, stageCount, src, dst, count, pair);
}
void filterBiquadCascadeDouble(ZeBiquad* sections, ZeBiquadSectionState* states, int32_t stageCount, const double* src,
                               double* dst, int32_t count, uint8_t pair) noexcept
{
    CascadeDriver<double>(sections, states, stageCount, src, dst, count, pair);
}
void filterBiquadCascadeIndirectDouble(ZeBiquad** sections, ZeBiquadSectionState** states, int32_t stageCount,
                                       const double* src, double* dst, int32_t count, uint8_t pair) noexcept
{
    CascadeDriver<double>(sections, states, stageCount, src, dst, count, pair);
}
void filterBiquadCascadeTailFloat(ZeBiquad* sections, ZeBiquadSectionState* states, int32_t stageCount,
                                  const float* src, float* dst, int32_t count, uint8_t paired) noexcept
{
    CascadeTail<float>(sections, states, stageCount, src, dst, count, paired);
}
void filterBiquadCascadeTailIndirectFloat(ZeBiquad** sections, ZeBiquadSectionState** states, int32_t stageCount,
                                          const float* src, float* dst, int32_t count, uint8_t paired) noexcept
{
    CascadeTail<float>(sections, states, stageCount, src, dst, count, paired);
}
void filterBiquadCascadeTailDouble(ZeBiquad* sections, ZeBiquadSectionState* states, int32_t stageCount,
                                   const double* src, double* dst, int32_t count, uint8_t paired) noexcept
{
    CascadeTail<double>(sections, states, stageCount, src, dst, count, paired);
}
void filterBiquadCascadeTailIndirectDouble(ZeBiquad** sections, ZeBiquadSectionState** states, int32_t stageCount,
                                           const double* src, double* dst, int32_t count, uint8_t paired) noexcept
{
    CascadeTail<double>(sections, states, stageCount, src, dst, count, paired);
}
} // namespace ze::tier::ZE_TIER
