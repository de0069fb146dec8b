// MakePolyLineNormals: segment directions, quarter turn, joint bisectors and scaling, as array passes
// through the pair kernels (unit length, quarter turn) and the scaling kernel.
#include "drawing/kernels/ZePolyLineNormals.h"

#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <cmath>

// Works in place in the output array: item i first holds the segment from point i - 1 to i, then
// its unit normal, then the joint's bisector.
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
    double* pairs = &v[0].x;
    normalizePairsDouble(pairs + 2, pairs + 2, n - 1);
    // Has to precede the rotation, which turns all n items.
    v[0] = v[1];
    rotatePairs90Double(pairs, pairs, n);
    // Going upwards, v[i + 1] still holds its plain segment normal when v[i] is overwritten.
    for (int32_t i = 1; i + 1 < n; ++i)
    {
        const ZePointD sum{v[i].x + v[i + 1].x, v[i].y + v[i + 1].y};
        // A right-angle turn gives (0, 1) + (-1, 0) = (-1, 1), and 2 > 0.5 accepts it; a reversal
        // sums to about zero, so v[i] stays.
        if (std::fabs(sum.x) + std::fabs(sum.y) > 0.5)
            v[i] = sum;
    }
    normalizePairsDouble(pairs + 2, pairs + 2, n - 2);
    if (std::fabs(s - 1.0) >= 1e-10)
        scaleConvertDoubleToDouble(pairs, pairs, 2 * n, s);
}
