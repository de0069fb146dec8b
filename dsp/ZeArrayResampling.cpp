// Linear and Catmull-Rom array resampling.
#include "dsp/ZeArrayResampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The spline at positions start, start + step, … kept in 32.32 fixed point (each step truncated to a
// multiple of 2^-32), in single precision, reading src[idx - 1] … src[idx + 2].
void InterpolateCubicAtSteps(float* out, int32_t count, const float* src, double start, double step) noexcept
{
    int64_t position = static_cast<int64_t>(start * 4294967296.0);
    const int64_t fixedStep = static_cast<int64_t>(step * 4294967296.0);
    for (int32_t k = 0; k < count; ++k, position += fixedStep)
    {
        const int64_t i = position >> 32;
        const float t = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
        const float p0 = src[i - 1], p1 = src[i], p2 = src[i + 1], p3 = src[i + 2];
        const float c1 = 0.5f * (p2 - p0);
        const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
        out[k] = ((c3 * t + c2) * t + c1) * t + p1;
    }
}

} // namespace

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
        if (dstCount > 2)
            InterpolateCubicAtSteps(dst + 1, dstCount - 2, src, step, step);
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
