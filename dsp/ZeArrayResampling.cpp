// Linear and Catmull-Rom array resampling.
#include "dsp/ZeArrayResampling.h"

#include "kernels/ZeTableLookupKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void ResampleLinear(float* dst, int32_t dstCount, const float* src, int32_t srcCount) noexcept
{
    if (dstCount <= 0 || srcCount <= 0)
        return;
    if (srcCount == 1 || dstCount == 1)
    {
        std::fill(dst, dst + dstCount, src[0]);
        return;
    }
    if (srcCount == dstCount)
    {
        std::memcpy(dst, src, static_cast<size_t>(dstCount) * sizeof(float));
        return;
    }
    const double step = static_cast<double>(srcCount - 1) / (dstCount - 1);
    dst[0] = src[0];
    double position = step;
    for (int32_t i = 1; i < dstCount - 1; ++i, position += step)
    {
        const int32_t idx = static_cast<int32_t>(position);
        const double t = position - idx;
        dst[i] = static_cast<float>(src[idx] + t * (static_cast<double>(src[idx + 1]) - src[idx]));
    }
    dst[dstCount - 1] = src[srcCount - 1];
}

void ResampleCubic(float* dst, int32_t dstCount, const float* src, int32_t srcCount) noexcept
{
    if (dstCount <= 0 || srcCount <= 0)
        return;
    if (srcCount <= 3)
    {
        ResampleLinear(dst, dstCount, src, srcCount);
        return;
    }
    if (srcCount == dstCount)
    {
        std::memcpy(dst, src, static_cast<size_t>(dstCount) * sizeof(float));
        return;
    }
    const double step = (srcCount - 1) * (1.0 / (dstCount - 1));
    dst[0] = src[0];
    if (dstCount < srcCount)
    {
        // The step exceeds 1, so every read of the spline kernel stays inside the source. Its stop
        // is set one past the last index: a step rounded up by its last bit could otherwise carry
        // the successor of the last inner position just past the last index and zero that element.
        if (dstCount > 2)
            interpolateCubicAtSteps(dst + 1, dstCount - 2, src, srcCount, step, step);
    }
    else
    {
        double position = step;
        for (int32_t i = 1; i < dstCount - 1; ++i, position += step)
        {
            const int32_t idx = static_cast<int32_t>(position);
            const double t = position - idx;
            const double p0 = src[std::max(idx - 1, 0)];
            const double p1 = src[idx];
            const double p2 = src[idx + 1];
            const double p3 = src[std::min(idx + 2, srcCount - 1)];
            const double a = 2.0 * p2 + p0 - (2.5 * p1 + 0.5 * p3);
            const double b = 0.5 * (3.0 * (p1 - p2) - p0) + 0.5 * p3;
            const double c = 0.5 * (p2 - p0);
            const double t2 = t * t;
            dst[i] = static_cast<float>(a * t2 + (b * t2 + c) * t + p1);
        }
    }
    dst[dstCount - 1] = src[srcCount - 1];
}
