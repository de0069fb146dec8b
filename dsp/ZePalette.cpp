// ZePalette: helpers over 256-entry B, G, R, A palettes; ZeNearestColorCache, the answers of NearestIndex.
#include "dsp/ZePalette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// The entry whose largest channel difference from the colour is smallest; the first one wins ties,
// and an exact match ends the search at once.
uint8_t SearchNearest(const ZeColor* palette, ZeColor color) noexcept
{
    int32_t best = 0;
    int32_t bestDistance = 256;
    for (int32_t i = 0; i < ZePalette::kEntryCount; ++i)
    {
        const ZeColor entry = palette[i];
        const int32_t distance =
            std::max({std::abs(int32_t(entry.b) - int32_t(color.b)), std::abs(int32_t(entry.g) - int32_t(color.g)),
                      std::abs(int32_t(entry.r) - int32_t(color.r))});
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return static_cast<uint8_t>(best);
}

} // namespace

ZeNearestColorCache::ZeNearestColorCache(const ZeColor (&palette)[256])
    : m_buckets(std::make_unique<std::vector<Answer>[]>(kBucketCount))
{
    std::memcpy(m_palette, palette, sizeof m_palette);
}

ZeNearestColorCache::~ZeNearestColorCache() = default;

void ZePalette::FillWebColors(ZeColor* palette) noexcept
{
    for (int32_t i = 0; i < kEntryCount; ++i)
        palette[i] = ZeColor::FromRGBA(255, 255, 255, 255);
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t g = 0; g < 6; ++g)
            for (int32_t b = 0; b < 6; ++b)
                palette[r * 36 + g * 6 + b] = ZeColor::FromRGBA(
                    static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51), 255);
}

uint8_t ZePalette::NearestIndex(ZeNearestColorCache& cache, ZeColor color)
{
    // Alpha plays no part in the answer, so colours that differ only there share one.
    const uint32_t key = color.ToUInt32() & 0x00FFFFFFu;
    std::vector<ZeNearestColorCache::Answer>& bucket = cache.m_buckets[key & (ZeNearestColorCache::kBucketCount - 1)];
    const auto at = std::lower_bound(bucket.begin(), bucket.end(), key,
                                     [](const ZeNearestColorCache::Answer& a, uint32_t k) { return a.color < k; });
    if (at != bucket.end() && at->color == key)
        return at->index;
    const uint8_t index = SearchNearest(cache.m_palette, color);
    if (cache.m_cachedCount < ZeNearestColorCache::kMaxCachedCount)
    {
        bucket.insert(at, ZeNearestColorCache::Answer{key, index});
        ++cache.m_cachedCount;
    }
    return index;
}
