// ZeBitmap members that make alpha masks from bitmaps.
#include "graphics/ZeBitmap.h"

#include "graphics/ZeAlphaMask.h"

// Resizes the mask to the bitmap, then fills it with one byte per pixel, the red or the alpha
// channel, looking indexes up in the palette first in palette mode. A pixel of 0x80FF2010 gives
// 0xFF for red and 0x80 otherwise.
void ZeBitmap::CopyChannelToMask(ZeAlphaMask& mask, bool red) const
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    mask.SetSize(width, height);
    const int32_t shift = red ? 16 : 24;
    uint8_t* out = mask.GetBytes();
    const int64_t count = static_cast<int64_t>(width) * height;
    if (IsPaletteMode())
    {
        const ZeColor* palette = GetPalette();
        const uint8_t* indexes = GetIndexPlane();
        for (int64_t i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(palette[indexes[i]].ToUInt32() >> shift);
        return;
    }
    const uint32_t* pixels = GetPixels();
    for (int64_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(pixels[i] >> shift);
}
