// ZePalette: helpers over 256-entry B, G, R, A palettes.
#include "dsp/ZePalette.h"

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
