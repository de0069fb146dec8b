// ZeBitmap geometry and content operations: mirrors, turns, rotation, crops, rectangle copies and
// fills, blur, smoothing and colour bleeding.
#include "graphics/ZeBitmap.h"

#include "graphics/ZeBitmapRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Changes geometry and content on whole planes: one 32-bit word per pixel, or one index byte per
// pixel in palette mode. Work that changes the size or cannot overwrite its own input builds a
// second bitmap and hands it over with TakeOver; the rest edits rows in place. Rotate, Blur and
// Smooth convert to true colour first, whereas CopyRect, FillRect and BleedColour leave a palette
// bitmap as it is. Rectangles include both their end columns and rows. BleedColour uses this word
// to tag transparent pixels that have no colour yet.
constexpr uint32_t kBleedMarker = 0x00FF0000u; // B 0, G 0, R 255, A 0

enum class Turn
{
    Clockwise,
    CounterClockwise,
};

// Turns a plane of T (pixels or index bytes) a quarter: clockwise source (x, y) goes to
// (height - 1 - y, x), counter-clockwise to (y, width - 1 - x); the target is height x width.
template <typename T> void TurnPlane(const T* in, T* out, int32_t width, int32_t height, Turn turn) noexcept
{
    const int64_t w = width;
    const int64_t h = height;
    for (int64_t y = 0; y < h; ++y)
    {
        const T* row = in + y * w;
        if (turn == Turn::Clockwise)
        {
            // Source row y becomes target column h - 1 - y, written downwards with stride h, the
            // target's width. In a 3 x 2 source, pixel (2, 0) lands at 1 + 2 * 2 = 5, which is
            // column 1 of row 2.
            T* column = out + (h - 1 - y);
            for (int64_t x = 0; x < w; ++x)
                column[x * h] = row[x];
        }
        else
        {
            // Starts in the target's bottom row and climbs, so the source's left end finishes at
            // the bottom: in a 3 x 2 source, pixel (0, 0) goes to 2 * 2 + 0 = 4, column 0 of the
            // last row.
            T* column = out + (w - 1) * h + y;
            for (int64_t x = 0; x < w; ++x)
                column[-x * h] = row[x];
        }
    }
}

// The quarter turn of source into target (target height x width, palette kept); into itself through
// a temporary bitmap.
void TurnInto(const ZeBitmap& source, ZeBitmap& target, Turn turn)
{
    // Resizing the target would destroy the pixels still to be read, so a self-turn goes through a
    // temporary. The recursion is one level deep, because the temporary is never the source.
    if (&target == &source)
    {
        ZeBitmap turned;
        TurnInto(source, turned, turn);
        target.TakeOver(turned);
        return;
    }
    if (source.IsEmpty())
    {
        target.Clear();
    }
    else if (source.IsPaletteMode())
    {
        // The target must have its new size and mode before its palette and plane pointers are
        // fetched. The indices only move, so the palette has to come along unchanged for them to
        // keep their colours.
        target.SetSizePalette(source.GetHeight(), source.GetWidth());
        std::memcpy(target.GetPalette(), source.GetPalette(), ZeBitmap::kPaletteBytes);
        TurnPlane(source.GetIndexPlane(), target.GetIndexPlane(), source.GetWidth(), source.GetHeight(), turn);
    }
    else
    {
        target.SetSize(source.GetHeight(), source.GetWidth());
        TurnPlane(source.GetPixels(), target.GetPixels(), source.GetWidth(), source.GetHeight(), turn);
    }
    target.SetModified();
}

} // namespace

void ZeBitmap::MirrorVertically() noexcept
{
    if (IsEmpty())
        return;
    // Rows are swapped as raw bytes, so one loop serves both modes; the palette itself is not
    // touched.
    const int64_t rowBytes = m_paletteMode ? GetWidth() : static_cast<int64_t>(GetWidth()) * 4;
    uint8_t* plane = m_paletteMode ? GetIndexPlane() : m_storage.get();
    // The two rows close in on each other and stop when they meet, which leaves the middle row of
    // an odd height in place.
    for (int64_t top = 0, bottom = GetHeight() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(plane + top * rowBytes, plane + (top + 1) * rowBytes, plane + bottom * rowBytes);
    SetModified();
}

void ZeBitmap::RotateClockwiseInto(ZeBitmap& target) const
{
    TurnInto(*this, target, Turn::Clockwise);
}

void ZeBitmap::RotateCounterClockwiseInto(ZeBitmap& target) const
{
    TurnInto(*this, target, Turn::CounterClockwise);
}

// Passing the bitmap as its own target selects the temporary-bitmap path of TurnInto.
void ZeBitmap::RotateClockwise()
{
    RotateClockwiseInto(*this);
}

void ZeBitmap::RotateCounterClockwise()
{
    RotateCounterClockwiseInto(*this);
}

// Turns the image about its centre by an angle in radians and keeps the size, so corners that
// swing outside are lost. RotatedCopy refuses a bitmap as its own source, hence the second one.
void ZeBitmap::Rotate(float angle)
{
    ConvertToTrueColor();
    if (IsEmpty())
        return;
    ZeBitmap turned(GetWidth(), GetHeight());
    // RotatedCopy writes only pixels whose source point lies inside the source rectangle. The
    // others keep what is set here, transparent black, so the clearing has to come first.
    std::memset(turned.GetPixels(), 0, static_cast<size_t>(GetWidth()) * static_cast<size_t>(GetHeight()) * 4);
    ZeRect whole = turned.GetBounds();
    // The source rectangle runs to width - 1 and height - 1 because both ends are sample
    // positions. The colour's alpha of 255 leaves the source's alpha unscaled.
    turned.RotatedCopy(whole, *this, 0.0f, 0.0f, static_cast<float>(GetWidth() - 1),
                       static_cast<float>(GetHeight() - 1), angle, ZeColor::FromRGBA(255, 255, 255, 255));
    TakeOver(turned);
}

// Cuts the bitmap down to rect in either mode. The rectangle is also an output: the caller gets it
// back clipped to the image.
void ZeBitmap::Crop(ZeRect& rect)
{
    if (rect == GetBounds())
        return;
    rect.x1 = std::max(rect.x1, 0);
    rect.y1 = std::max(rect.y1, 0);
    rect.x2 = std::min(rect.x2, GetWidth() - 1);
    rect.y2 = std::min(rect.y2, GetHeight() - 1);

    ZeBitmap area;
    // A rectangle wholly outside the image is empty after clipping; area then stays empty and the
    // bitmap ends up without pixels.
    if (!rect.IsEmpty())
    {
        const int32_t width = rect.GetWidth();
        const int32_t height = rect.GetHeight();
        const int64_t pixelBytes = m_paletteMode ? 1 : 4;
        const uint8_t* plane;
        uint8_t* out;
        if (m_paletteMode)
        {
            area.SetSizePalette(width, height);
            std::memcpy(area.GetPalette(), GetPalette(), kPaletteBytes);
            plane = GetIndexPlane();
            out = area.GetIndexPlane();
        }
        else
        {
            area.SetSize(width, height);
            plane = m_storage.get();
            out = area.m_storage.get();
        }
        const int64_t rowBytes = GetWidth() * pixelBytes;
        const int64_t areaRowBytes = width * pixelBytes;
        // Source and target rows differ in length, so each row is copied separately. The start
        // adds rect.x1 in bytes: 4 per column in true colour, 1 in palette mode.
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(out + y * areaRowBytes, plane + (rect.y1 + y) * rowBytes + rect.x1 * pixelBytes,
                        static_cast<size_t>(areaRowBytes));
    }
    TakeOver(area);
}

// Trims the fully transparent border but keeps up to the given margins around the content. Returns
// where the new top left corner lay in the old image, so that callers can keep the picture in
// position.
ZePoint ZeBitmap::CropToContent(int32_t marginX, int32_t marginY)
{
    const ZeRect bounds = GetContentBounds();
    // Without a visible pixel nothing is worth keeping: the bitmap is cleared, and marked modified
    // only if it had pixels to lose.
    if (IsEmpty() || bounds.IsEmpty())
    {
        const bool hadPixels = !IsEmpty();
        Clear();
        if (hadPixels)
            SetModified();
        return ZePoint{0, 0};
    }
    ZeRect area;
    // The sums are made in 64 bits so that a huge margin cannot overflow before it is limited to
    // the image. With content in columns 10 to 20, a margin of 15 and a width of 30, the area
    // spans columns 0 to 29.
    area.x1 = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(bounds.x1) - marginX, 0));
    area.y1 = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(bounds.y1) - marginY, 0));
    area.x2 = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(bounds.x2) + marginX, GetWidth() - 1));
    area.y2 = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(bounds.y2) + marginY, GetHeight() - 1));
    // Taken before Crop, which receives the area by reference and may change it.
    const ZePoint origin{area.x1, area.y1};
    // Always a new bitmap, even when the area is the whole image (Crop would keep the image then).
    if (area == GetBounds())
    {
        ZeBitmap copy(*this);
        TakeOver(copy);
    }
    else
    {
        Crop(area);
    }
    return origin;
}

// Finds the smallest rectangle holding every pixel whose alpha is not 0.
ZeRect ZeBitmap::GetContentBounds() const noexcept
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // Starts inverted, so that the first visible pixel sets all four sides. If none is found it
    // stays inverted, for example {4, 3, 0, 0} for a 4 x 3 image, which callers recognise as
    // empty.
    ZeRect bounds{width, height, 0, 0};
    if (IsEmpty())
        return bounds;
    for (int32_t y = 0; y < height; ++y)
    {
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t x = 0; x < width; ++x)
        {
            if ((PixelWord(x, y) >> 24) != 0)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        bounds.x1 = std::min(bounds.x1, first);
        bounds.x2 = std::max(bounds.x2, last);
        bounds.y1 = std::min(bounds.y1, y);
        // Rows are visited from the top, so the latest row with content is the lowest so far and
        // needs no comparison.
        bounds.y2 = y;
    }
    return bounds;
}

// Overwrites pixels, alpha included, without blending. The result is true when nothing was copied
// and false after a copy. Both positions are by-value parameters, so clipping does not reach the
// caller.
bool ZeBitmap::CopyRect(ZeRect destination, const ZeBitmap& source, ZePoint sourcePoint) noexcept
{
    if (m_paletteMode || IsEmpty() || ClipBlit(destination, source, sourcePoint))
        return true;
    const int32_t width = destination.GetWidth();
    const int32_t height = destination.GetHeight();
    const int64_t targetWidth = GetWidth();
    uint32_t* pixels = GetPixels();
    if (source.m_paletteMode)
    {
        for (int32_t y = 0; y < height; ++y)
        {
            uint32_t* out = pixels + (destination.y1 + y) * targetWidth + destination.x1;
            // Indices mean nothing in a true-colour target, so each one is resolved to its colour
            // word.
            for (int32_t x = 0; x < width; ++x)
                out[x] = source.PixelWord(sourcePoint.x + x, sourcePoint.y + y);
        }
    }
    else
    {
        // Rows are moved (not copied) and taken bottom-up when a bitmap copies onto itself further
        // down, so that an overlapping area reads every row before it is overwritten.
        const int64_t sourceWidth = source.GetWidth();
        const uint32_t* in = source.GetPixels();
        // Copying rows 0 to 4 onto rows 2 to 6 of the same bitmap starts with row 4 to row 6; from
        // the top, row 2 would be overwritten before it was read. Overlap within a single row is
        // left to memmove.
        const bool bottomUp = &source == this && sourcePoint.y < destination.y1;
        for (int32_t i = 0; i < height; ++i)
        {
            const int32_t y = bottomUp ? height - 1 - i : i;
            std::memmove(pixels + (destination.y1 + y) * targetWidth + destination.x1,
                         in + (sourcePoint.y + y) * sourceWidth + sourcePoint.x, static_cast<size_t>(width) * 4);
        }
    }
    SetModified();
    return false;
}

// Replaces the pixels with the colour word, alpha included; it does not blend.
void ZeBitmap::FillRect(ZeRect rect, ZeColor color) noexcept
{
    if (m_paletteMode || IsEmpty() || ClipRect(rect))
        return;
    const uint32_t word = color.ToUInt32();
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
        ZeFillWords(GetRow(y) + rect.x1, rect.x2 - rect.x1 + 1, word);
    SetModified();
}

// Approximates a Gaussian blur with four rounds of horizontal and vertical box blurs. The four
// bytes of a pixel are averaged independently, so alpha is blurred just like the colours.
void ZeBitmap::Blur(int32_t radius)
{
    ConvertToTrueColor();
    if (IsEmpty())
        return;
    // The radius serves as sigma, held between 0 and half the shorter side.
    const int64_t sigma = std::max<int64_t>(0, std::min(radius, std::min(GetWidth(), GetHeight()) / 2));
    // Every pass of radius 0 copies: nothing to do.
    if (sigma == 0)
        return;

    // Four box sizes whose repeated passes approximate a Gaussian of that sigma: w for the first m
    // passes, w + 2 for the rest.
    const int64_t c = 12 * sigma * sigma;
    int64_t w = static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(c / 4 + 1))));
    // Only an odd box has a centre pixel, and r below relies on that.
    if (w % 2 == 0)
        --w;
    // For sigma 2, c is 48, w is floor(sqrt(13)) = 3 and m is (48 - 96) / -16 = 3: three passes of
    // size 3 and one of size 5, that is radii 1, 1, 1 and 2.
    const double m =
        std::nearbyint(static_cast<double>(c - (4 * w * (w + 4) + 12)) / static_cast<double>(-4 * (w + 1)));

    ZeBitmap buffer(GetWidth(), GetHeight());
    for (int32_t pass = 0; pass < 4; ++pass)
    {
        const int64_t size = pass < m ? w : w + 2;
        const auto r = static_cast<int32_t>((size - 1) / 2);
        // The kernels do nothing when source and target are the same bitmap or differ in size, so
        // a buffer of equal size is needed. Each round ends with its result back in this bitmap.
        BoxBlurH(buffer, r);
        buffer.BoxBlurV(*this, r);
    }
    SetModified();
}

// Moves each inner pixel towards the average of its four direct neighbours; amount 0 changes
// nothing and 1 replaces the pixel entirely.
void ZeBitmap::Smooth(float amount)
{
    ConvertToTrueColor();
    const float scaled = std::nearbyint(amount * 255.0f);
    // Amounts outside 0..1 are held to the byte's range.
    const uint32_t k = scaled >= 255.0f ? 255u : scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0u;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // The outermost rows and columns lack a neighbour and stay unchanged, so an image under 3
    // pixels either way has nothing to smooth.
    if (k == 0 || width < 3 || height < 3)
        return;

    // Works in place: the left and upper neighbours already hold smoothed values while the right
    // and lower ones are still original. Another scan order, or reading from a copy, would give
    // different pixels.
    for (int32_t y = 1; y < height - 1; ++y)
    {
        const uint32_t* up = GetRow(y - 1);
        uint32_t* row = GetRow(y);
        const uint32_t* down = GetRow(y + 1);
        for (int32_t x = 1; x < width - 1; ++x)
        {
            const uint32_t around[4] = {row[x - 1], row[x + 1], up[x], down[x]};
            uint32_t alphaSum = 0;
            for (uint32_t p : around)
                alphaSum += p >> 24;
            uint32_t n;
            // Four opaque neighbours need no weighting; this shortcut gives the same bytes as the
            // weighted branch.
            if (alphaSum == 4 * 255)
            {
                uint32_t b = 0, g = 0, r = 0;
                for (uint32_t p : around)
                {
                    b += p & 0xFF;
                    g += (p >> 8) & 0xFF;
                    r += (p >> 16) & 0xFF;
                }
                n = 0xFF000000u | (r >> 2) << 16 | (g >> 2) << 8 | (b >> 2);
            }
            else if (alphaSum > 0)
            {
                // Colours are weighted by alpha so that transparent neighbours do not tint the
                // result. One neighbour with alpha 255 and red 200 beside three with alpha 0 gives
                // red 200 and alpha 255 >> 2 = 63.
                uint32_t b = 0, g = 0, r = 0;
                for (uint32_t p : around)
                {
                    const uint32_t a = p >> 24;
                    b += (p & 0xFF) * a;
                    g += ((p >> 8) & 0xFF) * a;
                    r += ((p >> 16) & 0xFF) * a;
                }
                n = (alphaSum >> 2) << 24 | (r / alphaSum) << 16 | (g / alphaSum) << 8 | (b / alphaSum);
            }
            else
            {
                // With no visible neighbour there is no weight to divide by; the result is
                // transparent with the left neighbour's colour.
                n = around[0] & 0x00FFFFFFu;
            }

            // Full strength stores n directly, since the mix below divides by 256 and would turn
            // 255 into 254.
            if (k == 255)
            {
                row[x] = n;
                continue;
            }
            const uint32_t p = row[x];
            uint32_t mixed = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                const uint32_t nb = (n >> shift) & 0xFF;
                const uint32_t pb = (p >> shift) & 0xFF;
                mixed |= ((nb * k + pb * (255 - k)) >> 8) << shift;
            }
            row[x] = mixed;
        }
    }
    SetModified();
}

// Gives fully transparent pixels the colour of nearby visible ones while their alpha stays 0, so
// that filtering across an edge picks up no foreign colour. Visible pixels are never changed.
void ZeBitmap::BleedColour()
{
    if (m_paletteMode || IsEmpty())
        return;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    uint32_t* pixels = GetPixels();
    const int64_t total = static_cast<int64_t>(width) * height;
    bool changed = false;

    for (int64_t i = 0; i < total; ++i)
    {
        // Whatever colour a transparent pixel had is dropped here, so afterwards alpha 0 means
        // "still to be filled".
        if ((pixels[i] >> 24) == 0 && pixels[i] != kBleedMarker)
        {
            pixels[i] = kBleedMarker;
            changed = true;
        }
    }

    // Seeds: marker pixels beside a visible one take the colour of their most opaque neighbour
    // (the first met, columns from the left and each column from the top, on ties).
    std::vector<int32_t> reached;
    for (int32_t x = 0; x < width; ++x)
    {
        for (int32_t y = 0; y < height; ++y)
        {
            const int64_t index = static_cast<int64_t>(y) * width + x;
            if (pixels[index] != kBleedMarker)
                continue;
            uint32_t best = 0;
            uint32_t bestAlpha = 0;
            for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx)
            {
                for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny)
                {
                    const uint32_t p = pixels[static_cast<int64_t>(ny) * width + nx];
                    // The strict comparison keeps the first of equal alphas and ignores alpha 0.
                    // Seeds written earlier in this scan have alpha 0 too, so they cannot act as
                    // sources here.
                    if ((p >> 24) > bestAlpha)
                    {
                        bestAlpha = p >> 24;
                        best = p;
                    }
                }
            }
            if (bestAlpha == 0)
                continue;
            uint32_t colour = best & 0x00FFFFFFu;
            // Pure red would read as the marker again: store it one step darker.
            if (colour == kBleedMarker)
                colour = 0x00FE0000u;
            pixels[index] = colour;
            reached.push_back(static_cast<int32_t>(index));
            changed = true;
        }
    }

    // Spread: each reached pixel hands its colour (alpha 0) to its marker neighbours, which join the
    // list; neighbours in the same column-major order as above.
    for (size_t i = 0; i < reached.size() && static_cast<int64_t>(i) < total; ++i)
    {
        const int32_t index = reached[i];
        const int32_t x = index % width;
        const int32_t y = index / width;
        const uint32_t colour = pixels[index];
        for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx)
        {
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny)
            {
                const int64_t n = static_cast<int64_t>(ny) * width + nx;
                if (pixels[n] != kBleedMarker)
                    continue;
                pixels[n] = colour;
                reached.push_back(static_cast<int32_t>(n));
            }
        }
    }
    if (changed)
        SetModified();
}
