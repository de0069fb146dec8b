// ZeMeterSource: the level mapping shared by level sources.
#include "graphs/meters/ZeMeterSource.h"

#include "graphs/meters/ZeMeters.h"

#include <algorithm>
#include <cmath>

double ZeMeterSource::TransformLevel(double level) const noexcept
{
    const double floor = owner ? owner->levelFloor : -40.0;
    if (floor >= 0.0)
        return level > 0.0 ? 1.0 : 0.0;
    return (20.0 * std::log10(std::max(level, 1e-20)) - floor) / -floor;
}
