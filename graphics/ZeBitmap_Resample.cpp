// ZeBitmap resampling: exact 2 x 2 halving, resizing through the stretched copy, and repeated halving.
#include "graphics/ZeBitmap.h"

#include "graphics/ZeBitmapRows.h"

#include <algorithm>
#include <cstring>

namespace
{

// A stretched copy of the whole source onto the whole target with opaque white (alpha unchanged).
void StretchWhole(ZeBitmap& target, const ZeBitmap& source, int32_t quality) noexcept
{
    if (target.IsEmpty() || source.IsEmpty())
        return;
    target.ResetClipRect();
    ZeRect whole = target.GetBounds();
    target.StretchCopy(whole, source, 0.0f, 0.0f, static_cast<float>(source.GetWidth() - 1),
                       static_cast<float>(source.GetHeight() - 1), ZeColor::FromRGBA(255, 255, 255, 255), quality);
}

} // namespace

void ZeBitmap::HalveFrom(const ZeBitmap& source)
{
    if (&source == this)
    {
        ZeBitmap half;
        half.HalveFrom(source);
        TakeOver(half);
        return;
    }
    const int32_t width = source.GetWidth() / 2;
    const int32_t height = source.GetHeight() / 2;
    if (width <= 0 || height <= 0)
    {
        Clear();
        SetModified();
        return;
    }
    const int64_t sourceWidth = source.GetWidth();

    if (source.m_paletteMode)
    {
        SetSizePalette(width, height);
        std::memcpy(GetPalette(), source.GetPalette(), kPaletteBytes);
        const uint8_t* in = source.GetIndexPlane();
        uint8_t* out = GetIndexPlane();
        for (int32_t y = 0; y < height; ++y)
        {
            const uint8_t* row = in + 2 * y * sourceWidth;
            for (int32_t x = 0; x < width; ++x)
                *out++ = row[2 * x];
        }
        SetModified();
        return;
    }

    SetSize(width, height);
    const uint32_t* in = source.GetPixels();
    uint32_t* out = GetPixels();
    for (int32_t y = 0; y < height; ++y)
    {
        const uint32_t* upper = in + 2 * y * sourceWidth;
        halveRow(out + static_cast<int64_t>(y) * width, upper, upper + sourceWidth, width);
    }
    SetModified();
}

void ZeBitmap::ResampleFrom(const ZeBitmap& source, int32_t width, int32_t height, int32_t quality)
{
    if (&source == this)
    {
        const ZeBitmap copy(source);
        ResampleFrom(copy, width, height, quality);
        return;
    }
    if (width == source.GetWidth() && height == source.GetHeight())
    {
        Clear();
        CopyFrom(source);
    }
    else if (width == source.GetWidth() / 2 && height == source.GetHeight() / 2)
    {
        HalveFrom(source);
    }
    else
    {
        SetSize(width, height);
        // Enlarging the width with nearest-pixel sampling would show blocks: bilinear at least.
        if (width > source.GetWidth() && quality < kQualityBicubic)
            quality = std::max(quality, kQualityBilinear);
        StretchWhole(*this, source, quality);
    }
    SetModified();
}

void ZeBitmap::Resample(int32_t width, int32_t height, int32_t quality)
{
    if (width == GetWidth() && height == GetHeight())
        return;
    ZeBitmap result;
    // A request of 0 x 0 keeps the image: the result is a plain copy of it.
    if (width <= 0 && height <= 0)
        result.CopyFrom(*this);
    else
        result.ResampleFrom(*this, width, height, quality);
    Clear();
    TakeOver(result);
    SetModified();
}

void ZeBitmap::ResampleSmooth(ZeBitmap& target, const ZeBitmap& source, int32_t width, int32_t height, int32_t quality)
{
    if (width == source.GetWidth() && height == source.GetHeight())
    {
        if (&target != &source)
        {
            target.Clear();
            target.CopyFrom(source);
        }
        else
        {
            target.SetModified();
        }
        return;
    }

    // Halve while either side is at least twice the request; both sides halve at each step, so one
    // may end up below its requested size. A side of 1 would halve to nothing and leave no pixel to
    // stretch (a blank result): halving stops before that. Every step shrinks both sides, so the
    // loop ends.
    const int64_t needWidth = std::max<int64_t>(2 * static_cast<int64_t>(width), 1);
    const int64_t needHeight = std::max<int64_t>(2 * static_cast<int64_t>(height), 1);
    ZeBitmap halves[2];
    const ZeBitmap* current = &source;
    int next = 0;
    while ((current->GetWidth() >= needWidth || current->GetHeight() >= needHeight) && current->GetWidth() >= 2 &&
           current->GetHeight() >= 2)
    {
        halves[next].HalveFrom(*current);
        current = &halves[next];
        next ^= 1;
    }
    if (current == &target)
    {
        // Only when target is source and no halving took place: sizing target would free its pixels.
        halves[next].CopyFrom(source);
        current = &halves[next];
    }
    target.SetSize(width, height);
    StretchWhole(target, *current, quality);
    target.SetModified();
}
