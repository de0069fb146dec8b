// Small float-array steps shared by the FFT block processors: growing, zeroing, products and moves.
#pragma once

#include "core/containers/ZeArray.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <cstdint>
#include <cstring>

namespace ze::detail
{
/// Grows the array to n values (new ones zero); never shrinks.
inline void GrowFloats(ZeAlignedArray<float>& a, int32_t n)
{
    if (a.Count() >= n)
        return;
    a.Reserve(n);
    while (a.Count() < n)
        *a.AddEmpty() = 0.0f;
}

/// Sets the array to exactly n values: drops the ones past n, or adds zeros up to n.
inline void ResizeFloats(ZeAlignedArray<float>& a, int32_t n)
{
    if (a.Count() > n)
        a.Truncate(n, true);
    else
        GrowFloats(a, n);
}

inline void ZeroFloats(ZeAlignedArray<float>& a) noexcept
{
    if (a.Count() > 0)
        std::memset(a.Items(), 0, sizeof(float) * static_cast<size_t>(a.Count()));
}

inline void ZeroFloats(float* dst, int32_t n) noexcept
{
    if (n > 0)
        std::memset(dst, 0, sizeof(float) * static_cast<size_t>(n));
}

// The element-wise steps go through the vector kernels; each is one or two rounded IEEE operations
// per element, so the kernels give the bits of the plain loop.

/// out[i] = a[i] × b[i]; out may be a or b.
inline void MultiplyFloats(float* out, const float* a, const float* b, int32_t n) noexcept
{
    multiplyScaledFloat(out, a, b, n, 1.0f);
}

/// acc[i] += in[i].
inline void AddFloats(float* acc, const float* in, int32_t n) noexcept
{
    addToFloat(acc, in, n);
}

/// acc[i] += a[i] × b[i], the product rounded before the sum.
inline void AddProductFloats(float* acc, const float* a, const float* b, int32_t n) noexcept
{
    multiplyScaledAddFloat(acc, a, b, n, 1.0f);
}

/// The sum of a[i] × b[i] in single precision, through the dot-product kernel (its sixteen float
/// lanes, then the rest in order).
inline float DotFloats(const float* a, const float* b, int32_t n) noexcept
{
    return dotProductFloat(a, b, n);
}

/// x[i] *= scale.
inline void ScaleFloats(float* x, float scale, int32_t n) noexcept
{
    scaleConvertFloatToFloat(x, x, n, scale);
}

/// Copies n floats between arrays that do not overlap; nothing for n <= 0.
inline void CopyFloats(float* dst, const float* src, int32_t n) noexcept
{
    if (n > 0)
        std::memcpy(dst, src, sizeof(float) * static_cast<size_t>(n));
}

/// Copies n floats between arrays that may overlap; nothing for n <= 0.
inline void MoveFloats(float* dst, const float* src, int32_t n) noexcept
{
    if (n > 0)
        std::memmove(dst, src, sizeof(float) * static_cast<size_t>(n));
}
} // namespace ze::detail
