// ZePalette and ZeNearestColorCache: helpers over 256-entry B, G, R, A palettes and the cache of
// nearest-entry answers that palette conversion uses.
#pragma once

#include "core/ZeColor.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The nearest-entry answers for one palette, remembered by colour so that an image with few
/// distinct colours searches the palette once per colour. Holds its own copy of the palette.
/// Answers are spread over 4096 buckets by the colour's low 12 bits, each kept sorted by colour;
/// once 2097152 answers are held, later colours are searched every time and not remembered.
///
/// A value of one conversion: not copyable, one thread. Nothing throws but allocation.
class ZeNearestColorCache
{
public:
    static constexpr int32_t kBucketCount = 4096;
    static constexpr int32_t kMaxCachedCount = 2097152;

    explicit ZeNearestColorCache(const ZeColor (&palette)[256]);
    ~ZeNearestColorCache();
    ZeNearestColorCache(const ZeNearestColorCache&) = delete;
    ZeNearestColorCache& operator=(const ZeNearestColorCache&) = delete;

    /// The palette the answers belong to (256 entries).
    const ZeColor* GetPalette() const noexcept { return m_palette; }
    /// The number of answers held.
    int32_t GetCachedCount() const noexcept { return m_cachedCount; }

private:
    friend struct ZePalette;

    struct Answer
    {
        uint32_t color; ///< B, G and R of the colour asked about (alpha cleared)
        uint8_t index;
    };

    ZeColor m_palette[256];
    std::unique_ptr<std::vector<Answer>[]> m_buckets;
    int32_t m_cachedCount = 0;
};

/// Helpers over the 256-entry palettes of palette-mode bitmaps. Stateless; any thread (a cache
/// belongs to the one thread that uses it).
struct ZePalette
{
    /// Entries in every palette.
    static constexpr int32_t kEntryCount = 256;

    /// The 6 x 6 x 6 web colour cube: entry r x 36 + g x 6 + b (r, g, b from 0 to 5) is red r x 51,
    /// green g x 51, blue b x 51, alpha 255; entries 216 to 255 are opaque white.
    static void FillWebColors(ZeColor* palette) noexcept;

    /// The index of the cache's palette entry nearest to the colour: the smallest largest
    /// difference of B, G and R (alpha plays no part), the first such entry on ties.
    static uint8_t NearestIndex(ZeNearestColorCache& cache, ZeColor color);
};
