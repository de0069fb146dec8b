// ZeDynamicsProcessor::BuildCurve: threshold/ratio stages worked out in decibels and written as
// envelope points of output level over input level.
#include "dsp/dynamics/ZeDynamicsProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kFloorDb = -140.0;
constexpr double kInfinite = 1.7e308;

struct WorkingPoint
{
    double x;         ///< input dB
    double expansion; ///< expansion ratio, -1 = none
    double divisor;   ///< slope divisor of the segment that starts here
    double smoothing;
    double range;
    double y; ///< output dB
};

double ToDb(double linear) noexcept
{
    return std::log(linear) * 8.685889638065037;
}

double FromDb(double db) noexcept
{
    return db <= -139.9999999999 ? 0.0 : std::exp(db * 0.11512925464970228);
}

bool IsFullRange(double range) noexcept
{
    return std::abs(range - 96.0) < 1e-10;
}

// The working points live inside the builder up to eight of them (one stage with a gate needs
// six), so that a curve rebuilt on the audio thread allocates nothing.
using WorkingPoints = ZeSmallArray<WorkingPoint, 8>;

/// Removes the points first to last - 1.
void RemoveRange(WorkingPoints& p, int32_t first, int32_t last)
{
    for (int32_t k = first; k < last; ++k)
        p.RemoveAt(first, true, false);
}
} // namespace

void ZeDynamicsProcessor::BuildCurve(const ZeDynamicsStage* stages, int32_t count, const double* extra,
                                     ZeEnvelope& target, double topLevelDb, bool extend)
{
    ZeEnvelopePoint start(0, 0, 0);
    start.flags &= static_cast<uint8_t>(~0x03);
    target.AddPoint(start);

    WorkingPoints p;
    p.Add({kFloorDb, -1, 1, 0, 96, kFloorDb});
    for (int32_t s = 0; s < count; ++s)
    {
        const ZeDynamicsStage& stage = stages[s];
        const double ratio = std::abs(stage.ratio - 20.0) < 1e-10 ? kInfinite : stage.ratio;
        WorkingPoint w{ToDb(stage.threshold), -1, 1, stage.smoothing, stage.range, 0};
        if (stage.compression)
            w.divisor = ratio;
        else
            w.expansion = ratio;
        p.Add(w);
    }
    p.Add({topLevelDb, -1, 1, 0, 96, 0});
    // Stable, as a merge sort is, and without a scratch block.
    p.InsertionSort(0, p.Count() - 1, [](const WorkingPoint& a, const WorkingPoint& b) { return a.x > b.x ? 1 : 0; });

    for (int32_t i = 1; i < p.Count(); ++i)
    {
        p[i].y = p[i - 1].y + (p[i].x - p[i - 1].x) / p[i - 1].divisor;
        const double a = p[i].expansion;
        if (a > 0)
        {
            const double lower = IsFullRange(p[i].range) ? kFloorDb : p[i].x - p[i].range;
            const double xc = p[i].x - (p[i].y - kFloorDb) / a;
            if (p[i - 1].x >= lower - 1e-10 && std::abs(p[i - 1].divisor - 1.0) < 1e-10)
            {
                const double v = p[i].y - a * (p[i].x - p[i - 1].x);
                if (v >= kFloorDb)
                {
                    p[i - 1].divisor = a;
                    const double shift = v - p[i - 1].y;
                    for (int32_t j = 0; j < i; ++j)
                        p[j].y += shift;
                }
                else
                {
                    // The expansion reaches the floor inside the segment: it starts at xc.
                    const WorkingPoint corner{xc, -1, a, p[i].smoothing, 96, kFloorDb};
                    p.Insert(i, corner);
                    RemoveRange(p, 1, i);
                    i = 2;
                }
            }
            else
            {
                const double xm = std::max(lower, (p[i].x + p[i - 1].x) / 2);
                const double v = p[i].y - a * (p[i].x - xm);
                if (v > kFloorDb)
                {
                    const double shift = std::min(0.0, v - (p[i].y + p[i - 1].y) / 2);
                    p[i].divisor = p[i - 1].divisor;
                    const WorkingPoint knee{xm, -1, a, p[i].smoothing, 96, v};
                    p.Insert(i, knee);
                    for (int32_t j = 0; j < i; ++j)
                        p[j].y += shift;
                    ++i;
                }
                else
                {
                    RemoveRange(p, 1, i);
                    const WorkingPoint corner{xc, -1, a, p[1].smoothing, 96, kFloorDb};
                    p.Insert(1, corner);
                    i = 2;
                }
            }
            continue;
        }
        if (p[i].divisor > 0 && i + 1 < p.Count() && p[i].x + p[i].range < p[i + 1].x - 1e-10)
        {
            // The ratio applies only over the stage's range; above it the earlier slope returns.
            const WorkingPoint end{p[i].x + p[i].range, -1, p[i - 1].divisor, p[i].smoothing, 96, 0};
            p.Insert(i + 1, end);
        }
    }

    // Floor: nothing below -140 dB.
    int32_t first = 0;
    while (first < p.Count() && p[first].y < kFloorDb - 1e-10)
        ++first;
    if (first > 0 && first < p.Count())
    {
        WorkingPoint& before = p[first - 1];
        const WorkingPoint& at = p[first];
        if (std::abs(at.y - before.y) >= 1e-300)
            before.x += (kFloorDb - before.y) * (at.x - before.x) / (at.y - before.y);
        for (int32_t j = 0; j < first; ++j)
            p[j].y = kFloorDb;
    }

    if (extra)
    {
        const double u = ToDb(extra[0]);
        const double fall = extra[2];
        const double floorDb = ToDb(std::max(1e-40, extra[3]));
        int32_t e = 0;
        while (e < p.Count() && p[e].x + 1e-10 < u)
            ++e;
        double yu;
        if (e == 0)
            yu = p[0].y;
        else if (e >= p.Count())
            yu = p[p.Count() - 1].y;
        else
        {
            const double dx = p[e].x - p[e - 1].x;
            yu = std::abs(dx) < 1e-300 ? p[e].y : p[e - 1].y + (u - p[e - 1].x) * (p[e].y - p[e - 1].y) / dx;
        }
        // Every point below the gate goes; the gate falls from its threshold to the floor.
        if (e > 1)
            RemoveRange(p, 1, std::min(e, p.Count()));
        const WorkingPoint low{u - fall, -1, 1, extra[1], 96, floorDb};
        const WorkingPoint high{u, -1, 1, extra[1], 96, yu};
        p.Insert(1, high);
        p.Insert(1, low);
        p[0].y = std::min(p[0].y, floorDb);
    }

    for (const WorkingPoint& w : p)
    {
        ZeEnvelopePoint point(FromDb(w.x), FromDb(w.y), 0);
        point.smoothX1 = point.smoothX2 = w.smoothing;
        target.AddPoint(point);
    }
    if (extend && p.Count() >= 2)
    {
        const WorkingPoint& a = p[p.Count() - 2];
        const WorkingPoint& b = p[p.Count() - 1];
        if (std::abs(b.x - a.x) >= 1e-10)
        {
            const double slope = (b.y - a.y) / (b.x - a.x);
            target.AddPoint(ZeEnvelopePoint(1584.893192461113, FromDb(b.y + slope * (64.0 - b.x)), 0));
        }
    }
    target.SortPoints();
    target.RemoveDuplicatePoints();
    const int32_t n = target.GetPointCount();
    if (n > 0)
    {
        target.GetPoint(0).flags |= 0x01;
        target.GetPoint(n - 1).flags |= 0x01;
    }
}
