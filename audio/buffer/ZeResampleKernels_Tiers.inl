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
            for (int32_t o = 0; o < 8; ++o)
            {
                sums[o] = BankSums(in + whole, weights + phase * rowTaps, rowTaps);
                whole += stepWhole;
                phase += stepPhase;
                if (phase >= phases)
                {
                    phase -= phases;
                    ++whole;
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
        whole += stepWhole;
        phase += stepPhase;
        if (phase >= phases)
        {
            phase -= phases;
            ++whole;
        }
    }
}
} // namespace ze::tier::ZE_TIER
