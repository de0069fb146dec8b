// MakePolyLineNormals: segment directions, quarter turn, joint bisectors and scaling, as array passes.
#include "drawing/kernels/ZePolyLineNormals.h"

#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"

#include <cmath>

namespace
{
// v x (1 / sqrt(max(|v|^2, 1e-10))): a zero vector stays zero, a tiny one grows by at most 1e5.
void Normalize(ZePointD* v, int32_t n) noexcept
{
    for (int32_t i = 0; i < n; ++i)
    {
        const double scale = 1.0 / std::sqrt(std::fmax(std::fma(v[i].y, v[i].y, v[i].x * v[i].x), 1e-10));
        v[i].x *= scale;
        v[i].y *= scale;
    }
}
} // namespace

void MakePolyLineNormals(ZeAlignedArray<ZePointD, 0>& normals, const ZeArray<ZePointD>& points, double s)
{
    const int32_t n = points.Count();
    if (n < 2)
        return;
    if (normals.Count() < n)
    {
        normals.Reserve(n);
        while (normals.Count() < n)
            normals.AddEmpty();
    }
    const ZePointD* p = points.Items();
    ZePointD* v = normals.Items();
    for (int32_t i = 1; i < n; ++i)
        v[i] = ZePointD{p[i].x - p[i - 1].x, p[i].y - p[i - 1].y};
    Normalize(v + 1, n - 1);
    v[0] = v[1];
    for (int32_t i = 0; i < n; ++i)
        v[i] = ZePointD{-v[i].y, v[i].x};
    for (int32_t i = 1; i + 1 < n; ++i)
    {
        const ZePointD sum{v[i].x + v[i + 1].x, v[i].y + v[i + 1].y};
        if (std::fabs(sum.x) + std::fabs(sum.y) > 0.5)
            v[i] = sum;
    }
    Normalize(v + 1, n - 2);
    if (std::fabs(s - 1.0) >= 1e-10)
        for (int32_t i = 0; i < n; ++i)
        {
            v[i].x *= s;
            v[i].y *= s;
        }
}
