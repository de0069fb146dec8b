// The 256-entry B, G, R, A palettes of palette-mode bitmaps: standard palettes, nearest-entry
// searches, the cache of answers that image conversion uses, and the two stream forms.
#pragma once

#include "core/ZeColor.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeStream;

/// Entries in every palette.
inline constexpr int32_t kPaletteEntryCount = 256;

/// The 6 x 6 x 6 web colour cube: entry r x 36 + g x 6 + b (r, g, b from 0 to 5) is red r x 51,
/// green g x 51, blue b x 51, alpha 255; entries 216 to 255 are opaque white.
void MakeWebSafePalette(ZeColor* palette) noexcept;
/// Entry i is opaque grey i.
void MakeGreyPalette(ZeColor* palette) noexcept;
/// Entry i has red, green, blue and alpha i.
void MakeGreyAlphaPalette(ZeColor* palette) noexcept;

/// The entry with the smallest largest difference over B, G and R (alpha plays no part); the
/// lowest index wins ties and an exact match ends the search.
int32_t FindNearestPaletteColor(const ZeColor* palette, ZeColor color) noexcept;
/// The same over B, G, R and alpha.
int32_t FindNearestPaletteColorWithAlpha(const ZeColor* palette, ZeColor color) noexcept;
/// The first entry equal in all four channels, or -1.
int32_t FindPaletteColor(const ZeColor* palette, ZeColor color) noexcept;

/// The 1024-byte form (B, G, R, A per entry) in one write or read. ReadPalette fills what the
/// stream gives and does not check the count, as stored palettes before it did; stream failures
/// pass through.
void WritePalette(const ZeColor* palette, ZeStream& stream);
void ReadPalette(ZeColor* palette, ZeStream& stream);
/// The 768-byte form, R, G, B per entry.
void WritePaletteRGB(const ZeColor* palette, ZeStream& stream);
/// Reads the 768-byte form with alpha 255; fewer bytes raise the stream's read error
/// ("Could not read the required data from stream.", 256) and leave the palette unchanged.
void ReadPaletteRGB(ZeColor* palette, ZeStream& stream);

/// The nearest-entry answers for one palette, remembered by colour so that an image with few
/// distinct colours searches the palette once per colour. Holds its own copy of the palette.
/// Answers are spread over 4096 buckets by the colour's low 12 bits, each kept sorted by colour;
/// once 2097152 answers are held, later colours are searched every time and not remembered.
///
/// A value of one conversion: not copyable, one thread. Nothing throws but allocation.
class ZePaletteIndexCache
{
public:
    static constexpr int32_t kBucketCount = 4096;
    static constexpr int32_t kMaxCachedCount = 2097152;

    explicit ZePaletteIndexCache(const ZeColor (&palette)[256]);
    ~ZePaletteIndexCache();
    ZePaletteIndexCache(const ZePaletteIndexCache&) = delete;
    ZePaletteIndexCache& operator=(const ZePaletteIndexCache&) = delete;

    /// The index of the entry nearest to the colour (FindNearestPaletteColor), from the cache when
    /// a colour with the same B, G and R was asked before.
    uint8_t GetIndex(ZeColor color);

    /// The palette the answers belong to (256 entries).
    const ZeColor* GetPalette() const noexcept { return m_palette; }
    /// The number of answers held.
    int32_t GetCachedCount() const noexcept { return m_cachedCount; }

private:
    struct Answer
    {
        uint32_t color; ///< B, G and R of the colour asked about (alpha cleared)
        uint8_t index;
    };

    ZeColor m_palette[256];
    std::unique_ptr<std::vector<Answer>[]> m_buckets;
    int32_t m_cachedCount = 0;
};
