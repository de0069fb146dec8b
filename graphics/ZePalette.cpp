// The palette helpers and ZePaletteIndexCache.
#include "graphics/ZePalette.h"

#include "core/streams/ZeStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// Fills, searches and streams 256-entry colour tables, and remembers search answers by colour.
// Both nearest-entry searches run one template, whose flag decides at compile time whether alpha
// counts. The cache copies its palette when built; GetIndex then looks in a sorted bucket first
// and falls back to the search that ignores alpha. The free functions take a bare pointer, so the
// caller must provide room for all 256 entries.
template <bool WithAlpha> int32_t SearchNearest(const ZeColor* palette, ZeColor color) noexcept
{
    int32_t best = 0;
    // One above the largest channel difference, 255, so entry 0 is always taken first and the
    // result is a real index.
    int32_t bestDistance = 256;
    for (int32_t i = 0; i < kPaletteEntryCount; ++i)
    {
        const ZeColor entry = palette[i];
        // The worst channel alone counts: for colour (10, 10, 10), entry (10, 10, 40) is at 30 and
        // loses to (25, 25, 25) at 15.
        int32_t distance =
            std::max({std::abs(int32_t(entry.b) - int32_t(color.b)), std::abs(int32_t(entry.g) - int32_t(color.g)),
                      std::abs(int32_t(entry.r) - int32_t(color.r))});
        if constexpr (WithAlpha)
            distance = std::max(distance, std::abs(int32_t(entry.a) - int32_t(color.a)));
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

} // namespace

void MakeWebSafePalette(ZeColor* palette) noexcept
{
    // White goes in first because the cube then overwrites only 6 x 6 x 6 = 216 entries. For
    // example r 5, g 0, b 2 lands at 182 as (255, 0, 102).
    for (int32_t i = 0; i < kPaletteEntryCount; ++i)
        palette[i] = ZeColor::FromRGBA(255, 255, 255, 255);
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t g = 0; g < 6; ++g)
            for (int32_t b = 0; b < 6; ++b)
                palette[r * 36 + g * 6 + b] = ZeColor::FromRGBA(
                    static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51), 255);
}

void MakeGreyPalette(ZeColor* palette) noexcept
{
    for (int32_t i = 0; i < kPaletteEntryCount; ++i)
    {
        const uint8_t v = static_cast<uint8_t>(i);
        palette[i] = ZeColor::FromRGBA(v, v, v, 255);
    }
}

void MakeGreyAlphaPalette(ZeColor* palette) noexcept
{
    for (int32_t i = 0; i < kPaletteEntryCount; ++i)
    {
        const uint8_t v = static_cast<uint8_t>(i);
        palette[i] = ZeColor::FromRGBA(v, v, v, v);
    }
}

int32_t FindNearestPaletteColor(const ZeColor* palette, ZeColor color) noexcept
{
    return SearchNearest<false>(palette, color);
}

int32_t FindNearestPaletteColorWithAlpha(const ZeColor* palette, ZeColor color) noexcept
{
    return SearchNearest<true>(palette, color);
}

int32_t FindPaletteColor(const ZeColor* palette, ZeColor color) noexcept
{
    for (int32_t i = 0; i < kPaletteEntryCount; ++i)
        if (palette[i] == color)
            return i;
    return -1;
}

void WritePalette(const ZeColor* palette, ZeStream& stream)
{
    // The entries are written as raw memory, so the byte count is right only while a colour takes
    // exactly four bytes.
    static_assert(sizeof(ZeColor) == 4);
    stream.Write(palette, kPaletteEntryCount * 4);
}

void ReadPalette(ZeColor* palette, ZeStream& stream)
{
    stream.Read(palette, kPaletteEntryCount * 4);
}

void WritePaletteRGB(const ZeColor* palette, ZeStream& stream)
{
    uint8_t bytes[kPaletteEntryCount * 3];
    for (int32_t i = 0; i < kPaletteEntryCount; ++i)
    {
        bytes[i * 3] = palette[i].r;
        bytes[i * 3 + 1] = palette[i].g;
        bytes[i * 3 + 2] = palette[i].b;
    }
    stream.Write(bytes, sizeof bytes);
}

void ReadPaletteRGB(ZeColor* palette, ZeStream& stream)
{
    uint8_t bytes[kPaletteEntryCount * 3];
    // Reading into a local buffer lets a short read throw before any palette entry is touched.
    if (stream.Read(bytes, sizeof bytes) < static_cast<int64_t>(sizeof bytes))
        ZeStream::ThrowReadError();
    for (int32_t i = 0; i < kPaletteEntryCount; ++i)
        palette[i] = ZeColor::FromRGBA(bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 255);
}

ZePaletteIndexCache::ZePaletteIndexCache(const ZeColor (&palette)[256])
    : m_buckets(std::make_unique<std::vector<Answer>[]>(kBucketCount))
{
    std::memcpy(m_palette, palette, sizeof m_palette);
}

ZePaletteIndexCache::~ZePaletteIndexCache() = default;

uint8_t ZePaletteIndexCache::GetIndex(ZeColor color)
{
    // Alpha plays no part in the answer, so colours that differ only there share one.
    const uint32_t key = color.ToUInt32() & 0x00FFFFFFu;
    // The mask picks a bucket only because the bucket count is a power of two: key 0x123456 goes
    // to bucket 0x456.
    std::vector<Answer>& bucket = m_buckets[key & (kBucketCount - 1)];
    // Finds either the match or the place where the key belongs, so the insertion below keeps the
    // bucket sorted. The bucket must not change in between, or the iterator would no longer be
    // valid.
    const auto at =
        std::lower_bound(bucket.begin(), bucket.end(), key, [](const Answer& a, uint32_t k) { return a.color < k; });
    if (at != bucket.end() && at->color == key)
        return at->index;
    // The search returns 0 to 255, so the narrowing loses nothing.
    const uint8_t index = static_cast<uint8_t>(FindNearestPaletteColor(m_palette, color));
    if (m_cachedCount < kMaxCachedCount)
    {
        bucket.insert(at, Answer{key, index});
        ++m_cachedCount;
    }
    return index;
}
