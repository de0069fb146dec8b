// The polyphase loop of high-quality resampling, once per kernel tier.
#include "audio/buffer/ZeResampleKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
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
} // namespace

void resamplePolyphaseFloat(float* out, const float* in, int32_t count, const float* weights, int32_t rowTaps,
                            int64_t stepWhole, int64_t stepPhase, int64_t phases) noexcept
{
    int64_t whole = 0;
    int64_t phase = 0;
    for (int32_t k = 0; k < count; ++k)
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
