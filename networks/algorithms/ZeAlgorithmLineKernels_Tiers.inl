// The line mixing of the multi-line network nodes, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "networks/algorithms/ZeAlgorithmLineKernels.h"

namespace ze::tier::ZE_TIER
{

void algorithmLinesWeightedSum(float* out, const float* rows, int32_t stride, const float* g, int32_t d,
                               int32_t count) noexcept
{
    const float g0 = g[0];
    for (int32_t k = 0; k < count; ++k)
        out[k] = g0 * rows[k];
    for (int32_t r = 1; r < d; ++r)
    {
        const float* row = rows + static_cast<int64_t>(r) * stride;
        const float gr = g[r];
        for (int32_t k = 0; k < count; ++k)
            out[k] = Fma(gr, row[k], out[k]);
    }
}

void algorithmLinesMatrixRow(float* out, const float* x, float b, const float* rows, int32_t stride, const float* m,
                             int32_t d, int32_t count) noexcept
{
    for (int32_t k = 0; k < count; ++k)
        out[k] = b * x[k];
    for (int32_t r = 0; r < d; ++r)
    {
        const float* row = rows + static_cast<int64_t>(r) * stride;
        const float mr = m[r];
        for (int32_t k = 0; k < count; ++k)
            out[k] = Fma(mr, row[k], out[k]);
    }
}

} // namespace ze::tier::ZE_TIER
