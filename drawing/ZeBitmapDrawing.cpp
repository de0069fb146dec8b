// ZeBitmapDrawing: constant-alpha blends, tilings, nine-slices, copies and focus frames through the blend kernels.
#include "drawing/ZeBitmapDrawing.h"

#include "core/ZeColor.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeKernelSource.h"
#include "drawing/kernels/ZeKernelTarget.h"
#include "graphics/ZeBitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

// Geometry is worked out in 64 bits (corner sums of extreme rectangles would overflow 32) and
// saturated back; the kernels clip what they are given, so saturation never moves a drawn pixel.
int32_t Saturate(int64_t value) noexcept
{
    // The clamp runs while the value is still 64 bits wide, so the narrowing cast cannot wrap:
    // 3000000000 becomes 2147483647, not a negative coordinate.
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Corners are inclusive, as in ZeRect, so a rectangle with x2 = x1 - 1 has width 0 and is empty.
// The nine-slice code relies on this: a slice with no room comes out as such a rectangle and Blend
// drops it.
struct Rect64
{
    int64_t x1, y1, x2, y2;

    Rect64(int64_t left, int64_t top, int64_t right, int64_t bottom) noexcept
        : x1(left)
        , y1(top)
        , x2(right)
        , y2(bottom)
    {
    }
    explicit Rect64(const ZeRect& r) noexcept
        : Rect64(r.x1, r.y1, r.x2, r.y2)
    {
    }
    // Inclusive corners need the + 1: columns 0 to 9 are 10 wide. For an empty rectangle the
    // result is zero or negative, which the tile loops test before using it as a step.
    int64_t Width() const noexcept { return x2 - x1 + 1; }
    int64_t Height() const noexcept { return y2 - y1 + 1; }
    bool IsEmpty() const noexcept { return x2 < x1 || y2 < y1; }
    // Each corner is saturated on its own, so an extreme rectangle can change its size here.
    // Compare sizes on the Rect64, before converting.
    ZeRect ToRect() const noexcept { return ZeRect{Saturate(x1), Saturate(y1), Saturate(x2), Saturate(y2)}; }
};

// One blending call's state: the target view, the source view (the bitmap itself, or an opaque
// copy of the source rectangle when the source's alpha is ignored, shifted by the copy's corner)
// and the constant alpha as the colour of the AlphaBlend kernels.
class Blender
{
public:
    // False when nothing can be drawn (empty or palette-mode images, nothing of the source
    // rectangle inside the source when it is copied).
    bool Prepare(ZeBitmap& target, const ZeBitmap& source, const ZeRect& sourceRect, uint8_t alpha, bool useSourceAlpha)
    {
        m_target = ZeKernelTarget::Of(target);
        m_source = ZeKernelSource::Of(source);
        // These tests come before the opaque copy, so a call that cannot draw allocates nothing.
        if (m_target.pixels == nullptr || m_target.clip.IsEmpty() || m_source.IsEmpty())
            return false;
        m_colour = ZeColor::FromRGBA(255, 255, 255, alpha);
        if (!useSourceAlpha)
        {
            // The copy covers the source rectangle cut to the bitmap. For a rectangle with columns
            // -3 to 9 on a source 8 pixels wide, x1 is 0 and x2 is 7, so 8 columns are copied.
            const int64_t x1 = std::max<int64_t>(sourceRect.x1, 0);
            const int64_t y1 = std::max<int64_t>(sourceRect.y1, 0);
            const int64_t x2 = std::min<int64_t>(sourceRect.x2, m_source.width - 1);
            const int64_t y2 = std::min<int64_t>(sourceRect.y2, m_source.height - 1);
            if (x2 < x1 || y2 < y1)
                return false;
            // The narrowing loses nothing: after the cut both sizes are at most the source's own,
            // which are 32-bit.
            const int32_t width = static_cast<int32_t>(x2 - x1 + 1);
            const int32_t height = static_cast<int32_t>(y2 - y1 + 1);
            // The factors are widened before the multiplication so the pixel count is not computed
            // in 32 bits. If the allocation throws, it does so before the target has been written
            // to.
            m_opaque.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (int32_t y = 0; y < height; ++y)
            {
                const uint32_t* in = m_source.Row(static_cast<int32_t>(y1) + y) + x1;
                uint32_t* out = m_opaque.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
                // The OR fills the top byte, the alpha, and leaves the other 24 bits alone:
                // 0x40112233 becomes 0xFF112233.
                for (int32_t x = 0; x < width; ++x)
                    out[x] = in[x] | 0xFF000000u;
            }
            // From here on the source view lies over m_opaque's own storage, so the vector must
            // not be resized or moved to other memory while Blend can still be called. The width
            // and height of the original source are no longer available after this line.
            m_source = ZeKernelSource::Whole(m_opaque.data(), width, height);
            // The copy's first pixel stands for (x1, y1) of the bitmap. With x1 = 5, bitmap column
            // 7 is column 2 of the copy, which Blend works out by subtracting the shift.
            m_shiftX = x1;
            m_shiftY = y1;
        }
        return true;
    }

    // The destination clip for the tile loops.
    const ZeRect& Clip() const noexcept { return m_target.clip; }

    // Source rectangle s (bitmap coordinates) onto destination d: 1:1 at equal sizes, else stretched.
    void Blend(const Rect64& d, const Rect64& s) const noexcept
    {
        // The tilings and the nine-slice pass slices that may have shrunk to nothing, so this test
        // is part of their logic and not only a shortcut.
        if (d.IsEmpty())
            return;
        // Callers speak in bitmap coordinates whether or not the opaque copy is in use; without
        // the copy both shifts are 0 and this changes nothing.
        const Rect64 shifted{s.x1 - m_shiftX, s.y1 - m_shiftY, s.x2 - m_shiftX, s.y2 - m_shiftY};
        const ZeRect rect = d.ToRect();
        // Sizes are compared in 64 bits, not on the saturated rect. In the 1:1 case the kernel
        // needs just the source's top-left corner, since the size follows from the destination.
        if (d.Width() == s.Width() && d.Height() == s.Height())
        {
            ZeBitmapBlender<BlendMode::AlphaBlend>::BitBlt(
                m_target, rect, m_source, ZePoint{Saturate(shifted.x1), Saturate(shifted.y1)}, m_colour);
            return;
        }
        // The stretch kernel gets the first and last source coordinates, both inclusive, rather
        // than a position and a size.
        ZeBitmapBlender<BlendMode::AlphaBlend>::StretchBlt(
            m_target, rect, m_source, static_cast<float>(shifted.x1), static_cast<float>(shifted.y1),
            static_cast<float>(shifted.x2), static_cast<float>(shifted.y2), m_colour, 0);
    }

    // Bands as high as the source rectangle from d's top, each stretched across; the last is cut.
    void TiledV(const Rect64& d, const Rect64& s) const noexcept
    {
        // The source height is also the band height in the destination, so bands are never scaled
        // vertically. A step of zero or less must be turned away, because the loop below would not
        // advance.
        const int64_t step = s.Height();
        if (d.IsEmpty() || step <= 0)
            return;
        const int64_t last = std::min<int64_t>(d.y2, m_target.clip.y2);
        for (int64_t ty = FirstTile(d.y1, m_target.clip.y1, step); ty <= last; ty += step)
        {
            // With a destination of rows 0 to 24 and a step of 10, the bands are 0-9, 10-19 and
            // 20-24. The last one takes just the first 5 source rows, so source and destination
            // heights stay equal and the cut does not become a squeeze.
            const int64_t e = std::min(ty + step - 1, d.y2);
            Blend(Rect64{d.x1, ty, d.x2, e}, Rect64{s.x1, s.y1, s.x2, s.y1 + (e - ty)});
        }
    }

    // Bands as wide as the source rectangle from d's left edge, each stretched down; the last is cut.
    void TiledH(const Rect64& d, const Rect64& s) const noexcept
    {
        const int64_t step = s.Width();
        if (d.IsEmpty() || step <= 0)
            return;
        const int64_t last = std::min<int64_t>(d.x2, m_target.clip.x2);
        for (int64_t tx = FirstTile(d.x1, m_target.clip.x1, step); tx <= last; tx += step)
        {
            const int64_t e = std::min(tx + step - 1, d.x2);
            // Both rectangles are e - tx + 1 columns wide, so any scaling is vertical. Shortening
            // the source together with the destination keeps the last band cut instead of
            // compressed.
            Blend(Rect64{tx, d.y1, e, d.y2}, Rect64{s.x1, s.y1, s.x1 + (e - tx), s.y2});
        }
    }

    // Unscaled tiles both ways from d's top-left corner; the last row and column are cut.
    void Tiled(const Rect64& d, const Rect64& s) const noexcept
    {
        const int64_t stepX = s.Width();
        const int64_t stepY = s.Height();
        if (d.IsEmpty() || stepX <= 0 || stepY <= 0)
            return;
        const int64_t lastX = std::min<int64_t>(d.x2, m_target.clip.x2);
        const int64_t lastY = std::min<int64_t>(d.y2, m_target.clip.y2);
        for (int64_t ty = FirstTile(d.y1, m_target.clip.y1, stepY); ty <= lastY; ty += stepY)
        {
            const int64_t ey = std::min(ty + stepY - 1, d.y2);
            for (int64_t tx = FirstTile(d.x1, m_target.clip.x1, stepX); tx <= lastX; tx += stepX)
            {
                const int64_t ex = std::min(tx + stepX - 1, d.x2);
                // Source and destination are cut by the same amounts, so the sizes match for every
                // tile and Blend takes its 1:1 path.
                Blend(Rect64{tx, ty, ex, ey}, Rect64{s.x1, s.y1, s.x1 + (ex - tx), s.y1 + (ey - ty)});
            }
        }
    }

private:
    // The start of the first tile that reaches the clip edge: tiles before it would draw nothing,
    // and skipping them keeps the loop bounded by the visible area.
    static int64_t FirstTile(int64_t start, int64_t clipStart, int64_t step) noexcept
    {
        // Whole steps are skipped, so the pattern keeps its phase relative to start. With start 0,
        // clipStart 25 and step 10 the result is 20: the tile 20-29 is the first to reach column
        // 25. The division truncates, which rounds down here because the difference is positive.
        return clipStart <= start ? start : start + (clipStart - start) / step * step;
    }

    ZeKernelTarget m_target;
    ZeKernelSource m_source;
    ZeColor m_colour;
    // The shifts are written only when Prepare makes the opaque copy, so a Blender is meant for
    // one Prepare; each operation below creates its own.
    int64_t m_shiftX = 0;
    int64_t m_shiftY = 0;
    // Backs m_source when the source's alpha is ignored and stays empty otherwise. It has to live
    // as long as the Blender.
    std::vector<uint32_t> m_opaque;
};

} // namespace

void ZeBitmapDrawing::AlphaBlend(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                 const ZeRect& sourceRect, uint8_t alpha, bool useSourceAlpha)
{
    Blender blender;
    // The empty destination is tested first, so Prepare does not build an opaque copy that nothing
    // would use.
    if (destination.IsEmpty() || !blender.Prepare(target, source, sourceRect, alpha, useSourceAlpha))
        return;
    blender.Blend(Rect64(destination), Rect64(sourceRect));
    // The kernels do not report whether a pixel changed, so the flag is also set when the
    // destination lies wholly outside the clip rectangle.
    target.SetModified();
}

void ZeBitmapDrawing::AlphaBlendUnscaled(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                         int32_t sx, int32_t sy, uint8_t alpha, bool useSourceAlpha)
{
    // An empty destination must leave here, since the source corner is derived from d.x2 - d.x1.
    // For sx = 10 and destination columns 100 to 104 the source columns are 10 to 14.
    const Rect64 d(destination);
    if (d.IsEmpty())
        return;
    // Clamping keeps the source rectangle in 32 bits; an area beyond the range lies outside every
    // bitmap anyway.
    const Rect64 s{sx, sy, int64_t{sx} + (d.x2 - d.x1), int64_t{sy} + (d.y2 - d.y1)};
    AlphaBlend(target, destination, source, s.ToRect(), alpha, useSourceAlpha);
}

void ZeBitmapDrawing::AlphaBlendTiledV(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                       const ZeRect& sourceRect, uint8_t alpha, bool useSourceAlpha)
{
    Blender blender;
    if (destination.IsEmpty() || !blender.Prepare(target, source, sourceRect, alpha, useSourceAlpha))
        return;
    blender.TiledV(Rect64(destination), Rect64(sourceRect));
    target.SetModified();
}

void ZeBitmapDrawing::AlphaBlendTiledH(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                       const ZeRect& sourceRect, uint8_t alpha, bool useSourceAlpha)
{
    Blender blender;
    if (destination.IsEmpty() || !blender.Prepare(target, source, sourceRect, alpha, useSourceAlpha))
        return;
    blender.TiledH(Rect64(destination), Rect64(sourceRect));
    target.SetModified();
}

void ZeBitmapDrawing::AlphaBlendTiled(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                      const ZeRect& sourceRect, uint8_t alpha, bool useSourceAlpha)
{
    Blender blender;
    if (destination.IsEmpty() || !blender.Prepare(target, source, sourceRect, alpha, useSourceAlpha))
        return;
    blender.Tiled(Rect64(destination), Rect64(sourceRect));
    target.SetModified();
}

void ZeBitmapDrawing::AlphaBlendNineSlice(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                          const ZeRect& sourceRect, int32_t cornerWidth, int32_t cornerHeight,
                                          uint8_t alpha, bool useSourceAlpha, NineSlice form)
{
    Blender blender;
    if (destination.IsEmpty() || !blender.Prepare(target, source, sourceRect, alpha, useSourceAlpha))
        return;
    const Rect64 d(destination);
    const Rect64 s(sourceRect);
    // At equal sizes every slice would land 1:1 in its own place, so a single blend does the work
    // and the form makes no difference.
    if (d.Width() == s.Width() && d.Height() == s.Height())
    {
        blender.Blend(d, s);
        target.SetModified();
        return;
    }
    int64_t l = cornerWidth;
    int64_t m = cornerHeight;
    // Corners are cut so they cannot overlap. For cornerWidth 10 and a destination 15 wide, l
    // becomes 7 and one middle column is left; at width 14, l is also 7 and the middle is empty.
    // The source corners use the same l and m, so they keep their outer edges and lose their inner
    // part.
    if (d.Width() < 2 * l)
        l = d.Width() / 2;
    if (d.Height() < 2 * m)
        m = d.Height() / 2;

    // Corners, unscaled.
    blender.Blend(Rect64{d.x1, d.y1, d.x1 + l - 1, d.y1 + m - 1}, Rect64{s.x1, s.y1, s.x1 + l - 1, s.y1 + m - 1});
    blender.Blend(Rect64{d.x2 - l + 1, d.y1, d.x2, d.y1 + m - 1}, Rect64{s.x2 - l + 1, s.y1, s.x2, s.y1 + m - 1});
    blender.Blend(Rect64{d.x1, d.y2 - m + 1, d.x1 + l - 1, d.y2}, Rect64{s.x1, s.y2 - m + 1, s.x1 + l - 1, s.y2});
    blender.Blend(Rect64{d.x2 - l + 1, d.y2 - m + 1, d.x2, d.y2}, Rect64{s.x2 - l + 1, s.y2 - m + 1, s.x2, s.y2});

    // Edges and centre begin exactly where the corners end. The slices must not overlap: a pixel
    // blended twice with a partial alpha would come out different from its neighbours.
    const Rect64 top{d.x1 + l, d.y1, d.x2 - l, d.y1 + m - 1};
    const Rect64 topSource{s.x1 + l, s.y1, s.x2 - l, s.y1 + m - 1};
    const Rect64 bottom{d.x1 + l, d.y2 - m + 1, d.x2 - l, d.y2};
    const Rect64 bottomSource{s.x1 + l, s.y2 - m + 1, s.x2 - l, s.y2};
    const Rect64 left{d.x1, d.y1 + m, d.x1 + l - 1, d.y2 - m};
    const Rect64 leftSource{s.x1, s.y1 + m, s.x1 + l - 1, s.y2 - m};
    const Rect64 right{d.x2 - l + 1, d.y1 + m, d.x2, d.y2 - m};
    const Rect64 rightSource{s.x2 - l + 1, s.y1 + m, s.x2, s.y2 - m};
    const Rect64 centre{d.x1 + l, d.y1 + m, d.x2 - l, d.y2 - m};
    const Rect64 centreSource{s.x1 + l, s.y1 + m, s.x2 - l, s.y2 - m};

    switch (form)
    {
    case NineSlice::Stretched:
        blender.Blend(top, topSource);
        blender.Blend(bottom, bottomSource);
        blender.Blend(left, leftSource);
        blender.Blend(right, rightSource);
        blender.Blend(centre, centreSource);
        break;
    case NineSlice::TiledCentre:
        blender.Blend(top, topSource);
        blender.Blend(bottom, bottomSource);
        blender.Blend(left, leftSource);
        blender.Blend(right, rightSource);
        blender.Tiled(centre, centreSource);
        break;
    // The left, right and centre strips start at the same row and their sources have the same
    // height, so the seams of their bands line up.
    case NineSlice::TiledV:
        blender.Blend(top, topSource);
        blender.Blend(bottom, bottomSource);
        blender.TiledV(left, leftSource);
        blender.TiledV(right, rightSource);
        blender.TiledV(centre, centreSource);
        break;
    // The same holds sideways: top, bottom and centre share their first column and their source
    // width, so their tiles meet at the same columns.
    case NineSlice::TiledH:
        blender.Blend(left, leftSource);
        blender.Blend(right, rightSource);
        blender.TiledH(top, topSource);
        blender.TiledH(bottom, bottomSource);
        blender.TiledH(centre, centreSource);
        break;
    }
    target.SetModified();
}

void ZeBitmapDrawing::BitBlt(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                             ZePoint sourcePosition) noexcept
{
    if (destination.IsEmpty())
        return;
    // The bitmaps go straight to the kernel and not through a Blender, so no opaque copy is made
    // and the source's alpha bytes are copied as they are.
    ZeBitmapBlender<BlendMode::Copy>::BitBlt(target, destination, source, sourcePosition,
                                             ZeColor::FromRGBA(255, 255, 255, 255));
    target.SetModified();
}

void ZeBitmapDrawing::StretchBlt(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                 const ZeRect& sourceRect) noexcept
{
    if (destination.IsEmpty())
        return;
    ZeBitmapBlender<BlendMode::Copy>::StretchBlt(
        target, destination, source, static_cast<float>(sourceRect.x1), static_cast<float>(sourceRect.y1),
        static_cast<float>(sourceRect.x2), static_cast<float>(sourceRect.y2), ZeColor::FromRGBA(255, 255, 255, 255), 0);
    target.SetModified();
}

void ZeBitmapDrawing::DrawFocusRect(ZeBitmap& target, const ZeRect& rect) noexcept
{
    const ZeKernelTarget view = ZeKernelTarget::Of(target);
    if (rect.IsEmpty() || view.pixels == nullptr || view.clip.IsEmpty())
        return;
    const ZeRect& clip = view.clip;
    const ZeColor opaque = ZeColor::FromRGBA(255, 255, 255, 255);
    auto invert = [&](int32_t x, int32_t y)
    {
        // The pattern is tied to bitmap coordinates, not to the rectangle's corner, so a redrawn
        // or partly clipped frame hits the same pixels. (3, 5) sums to 8 and is inverted, (4, 5)
        // is not. The sum is taken in 64 bits so that it cannot overflow.
        if (((int64_t{x} + y) & 1) == 0)
            ZeBitmapBlender<BlendMode::Invert>::PutPixel(opaque, view, x, y, 255);
    };
    // Rows: the top row, and the bottom row when it is another one; only their visible parts.
    const int32_t columnFirst = std::max(rect.x1, clip.x1);
    const int32_t columnLast = std::min(rect.x2, clip.x2);
    // In a rectangle one pixel high, top and bottom are the same row; a second pass would invert
    // it back and erase it.
    const int32_t rowCount = rect.y2 == rect.y1 ? 1 : 2;
    for (int32_t i = 0; i < rowCount; ++i)
    {
        const int32_t y = i == 0 ? rect.y1 : rect.y2;
        if (y < clip.y1 || y > clip.y2)
            continue;
        for (int32_t x = columnFirst; x <= columnLast; ++x)
            invert(x, y);
    }
    // Columns between the two rows: the left one, and the right one when it is another one.
    if (int64_t{rect.y2} - rect.y1 >= 2)
    {
        const int32_t rowFirst = std::max(rect.y1 + 1, clip.y1);
        const int32_t rowLast = std::min(rect.y2 - 1, clip.y2);
        // A rectangle one pixel wide has a single side column, which two passes would restore to
        // its old state.
        const int32_t columnCount = rect.x2 == rect.x1 ? 1 : 2;
        for (int32_t i = 0; i < columnCount; ++i)
        {
            const int32_t x = i == 0 ? rect.x1 : rect.x2;
            if (x < clip.x1 || x > clip.x2)
                continue;
            for (int32_t y = rowFirst; y <= rowLast; ++y)
                invert(x, y);
        }
    }
    target.SetModified();
}
