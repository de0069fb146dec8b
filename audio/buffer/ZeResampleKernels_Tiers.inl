// The polyphase loop of high-quality resampling, once per kernel tier.
#include "audio/buffer/ZeResampleKernels.h"
#include "kernels/ZeKernelLanes.inl"

namespace ze::tier::ZE_TIER
{
namespace
{
using Lanes = Vec<float>;

// The sum of a[i] x w[i] in the order the header gives: eight lanes per bank map onto whole
// vectors, and four vector additions stay in flight on the narrowest tier.
inline float DotProduct(const float* a, const float* w, int32_t n) noexcept
{
    float sums[8] = {};
    float more[8] = {};
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        for (int32_t l = 0; l < 8; ++l)
            sums[l] += a[i + l] * w[i + l];
        for (int32_t l = 0; l < 8; ++l)
            more[l] += a[i + 8 + l] * w[i + 8 + l];
    }
    for (; i + 8 <= n; i += 8)
        for (int32_t l = 0; l < 8; ++l)
            sums[l] += a[i + l] * w[i + l];
    for (int32_t l = 0; l < 8; ++l)
        sums[l] += more[l];
    float total = ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
    for (; i < n; ++i)
        total += a[i] * w[i];
    return total;
}

// The two banks of DotProduct added lane by lane, for n a whole number of eight-lane groups.
ZE_LANE_INLINE Lanes BankSums(const float* a, const float* w, int32_t n) noexcept
{
    Lanes sums = {};
    Lanes more = {};
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        sums += Load(a + i) * Load(w + i);
        more += Load(a + i + 8) * Load(w + i + 8);
    }
    if (i + 8 <= n)
        sums += Load(a + i) * Load(w + i);
    return sums + more;
}

// BankSums of two weight rows at the same input position, which is loaded once for both.
ZE_LANE_INLINE void BankSumsPair(const float* a, const float* w0, const float* w1, int32_t n, Lanes& first,
                                 Lanes& second) noexcept
{
    Lanes sums0 = {};
    Lanes more0 = {};
    Lanes sums1 = {};
    Lanes more1 = {};
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        const Lanes x = Load(a + i);
        const Lanes y = Load(a + i + 8);
        sums0 += x * Load(w0 + i);
        more0 += y * Load(w0 + i + 8);
        sums1 += x * Load(w1 + i);
        more1 += y * Load(w1 + i + 8);
    }
    if (i + 8 <= n)
    {
        const Lanes x = Load(a + i);
        sums0 += x * Load(w0 + i);
        sums1 += x * Load(w1 + i);
    }
    first = sums0 + more0;
    second = sums1 + more1;
}

// One output further: the phase steps on, carrying into the whole position when it wraps.
ZE_LANE_INLINE void Advance(int64_t& whole, int64_t& phase, int64_t stepWhole, int64_t stepPhase,
                            int64_t phases) noexcept
{
    whole += stepWhole;
    phase += stepPhase;
    if (phase >= phases)
    {
        phase -= phases;
        ++whole;
    }
}

// Lanes l and l + 4 of two outputs' bank sums: {a0 + a4, a1 + a5, a2 + a6, a3 + a7, b0 + b4, ...}.
ZE_LANE_INLINE Lanes FoldHalves(Lanes a, Lanes b) noexcept
{
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11) +
           __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
}

// Neighbouring lanes added: {a0 + a1, a2 + a3, ..., b6 + b7}.
ZE_LANE_INLINE Lanes AddPairs(Lanes a, Lanes b) noexcept
{
    return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14) +
           __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
}
} // namespace

void resamplePolyphaseFloat(float* out, const float* in, int32_t count, const float* weights, int32_t rowTaps,
                            int64_t stepWhole, int64_t stepPhase, int64_t phases) noexcept
{
    int64_t whole = 0;
    int64_t phase = 0;
    int32_t k = 0;
    if (rowTaps % 8 == 0)
    {
        // Eight outputs at a time: their bank sums are reduced together, lanes l and l + 4 first,
        // then the pairs, then the pairs of pairs, which is DotProduct's order for each output.
        for (; k + 8 <= count; k += 8)
        {
            Lanes sums[8];
            for (int32_t o = 0; o < 8;)
            {
                const int64_t at = whole;
                const float* row = weights + phase * rowTaps;
                Advance(whole, phase, stepWhole, stepPhase, phases);
                // When the rate rises, neighbouring outputs often read from the same position.
                if (o + 1 < 8 && whole == at)
                {
                    BankSumsPair(in + at, row, weights + phase * rowTaps, rowTaps, sums[o], sums[o + 1]);
                    Advance(whole, phase, stepWhole, stepPhase, phases);
                    o += 2;
                }
                else
                {
                    sums[o] = BankSums(in + at, row, rowTaps);
                    ++o;
                }
            }
            const Lanes quarters = AddPairs(FoldHalves(sums[0], sums[1]), FoldHalves(sums[2], sums[3]));
            const Lanes others = AddPairs(FoldHalves(sums[4], sums[5]), FoldHalves(sums[6], sums[7]));
            Store(out + k, AddPairs(quarters, others));
        }
    }
    for (; k < count; ++k)
    {
        out[k] = DotProduct(in + whole, weights + phase * rowTaps, rowTaps);
        Advance(whole, phase, stepWhole, stepPhase, phases);
    }
}
} // namespace ze::tier::ZE_TIER
