// ZeHistogram: level stretch tables.
#include "graphics/ZeHistogram.h"

#include <algorithm>
#include <cmath>

namespace
{

// Entry v = clamp(rint((v - lo) x (255 / (hi - lo))), 0, 255); hi > lo.
void WriteStretch(uint8_t* table, int32_t lo, int32_t hi) noexcept
{
    const double scale = 255.0 / static_cast<double>(hi - lo);
    for (int32_t v = 0; v < 256; ++v)
        table[v] = static_cast<uint8_t>(std::clamp(std::nearbyint(static_cast<double>(v - lo) * scale), 0.0, 255.0));
}

// The first value from 0 up to limit whose count reaches threshold; limit when none does.
int32_t FirstReaching(const ZeHistogramChannel& channel, int64_t threshold, int32_t limit) noexcept
{
    for (int32_t v = 0; v <= limit; ++v)
        if (channel.counts[v] >= threshold)
            return v;
    return limit;
}

// The first value from 255 down to limit whose count reaches threshold; limit when none does.
int32_t LastReaching(const ZeHistogramChannel& channel, int64_t threshold, int32_t limit) noexcept
{
    for (int32_t v = 255; v >= limit; --v)
        if (channel.counts[v] >= threshold)
            return v;
    return limit;
}

} // namespace

void ZeHistogram::GetLevelsPerChannel(uint8_t (&tables)[768]) const noexcept
{
    const ZeHistogramChannel* channels[3] = {&red, &green, &blue};
    for (int32_t c = 0; c < 3; ++c)
    {
        const ZeHistogramChannel& channel = *channels[c];
        const int64_t threshold = channel.largestCount / 64;
        const int32_t lo = FirstReaching(channel, threshold, channel.meanValue);
        int32_t hi = LastReaching(channel, threshold, channel.meanValue);
        if (lo == hi)
            hi = lo + 1;
        WriteStretch(tables + 256 * c, lo, hi);
    }
}

void ZeHistogram::GetLevels(uint8_t (&tables)[768]) const noexcept
{
    const ZeHistogramChannel* channels[3] = {&red, &green, &blue};
    int32_t lo = 255;
    int32_t hi = 0;
    for (const ZeHistogramChannel* channel : channels)
    {
        const int64_t threshold = channel->largestCount / 64;
        lo = std::min(lo, FirstReaching(*channel, threshold, 255));
        hi = std::max(hi, LastReaching(*channel, threshold, 0));
    }
    // hi < lo only for counts that never reach the threshold, which cannot happen; keep hi > lo.
    if (hi <= lo)
        hi = lo + 1;
    for (int32_t c = 0; c < 3; ++c)
        WriteStretch(tables + 256 * c, lo, hi);
}
