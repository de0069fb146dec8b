// ZeDrawer: the operations written once on the slots (shadowed text, nine-part and fitted images, tilings,
// gradients and shaped rectangles).
#include "drawing/ZeDrawer.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "drawing/ZeDrawer_Internal.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"

#include <algorithm>
#include <cmath>

using ze::detail::SaturateToInt32;

namespace
{
/// Where a fitted image lands: the placed rectangle, or nothing.
struct FittedPlacement
{
    // Corners are inclusive and already saturated; meaningful only when painted is true.
    ZeRect rect;
    bool painted = false;
    // True when the placed extents equal those of the source rectangle, so the callers can copy
    // pixels instead of scaling.
    bool unscaled = false;
};

/// The fit shared by PaintImageFitted and DrawAlphaMaskFitted. Extents are x2 - x1 (one less than the
/// pixel count); the image is scaled down with its proportions, never up, then placed by the flags.
FittedPlacement FitImage(const ZeRect& target, const ZeRect& sourceRect, uint8_t flags, int32_t imageWidth,
                         int32_t imageHeight)
{
    FittedPlacement result;
    const int64_t sourceW = static_cast<int64_t>(sourceRect.x2) - sourceRect.x1;
    const int64_t sourceH = static_cast<int64_t>(sourceRect.y2) - sourceRect.y1;
    // A negative imageWidth selects the source extents for both axes, and imageHeight is then
    // ignored. Otherwise the given pixel counts become extents by subtracting one.
    int64_t w = imageWidth < 0 ? sourceW : static_cast<int64_t>(imageWidth) - 1;
    int64_t h = imageWidth < 0 ? sourceH : static_cast<int64_t>(imageHeight) - 1;
    const int64_t tw = static_cast<int64_t>(target.x2) - target.x1;
    const int64_t th = static_cast<int64_t>(target.y2) - target.y1;
    // An extent of 0 is a single pixel, so an image or target only one pixel wide or high is not
    // placed at all.
    if (w <= 0 || h <= 0 || tw <= 0 || th <= 0)
        return result;
    // Cross-multiplying finds the tighter axis without fractions. Source extents 199 by 99 in a
    // target of 99 by 49: 199 * 49 = 9751 is less than 99 * 99 = 9801, so height decides, and the
    // result is 9751 / 99 = 98 by 49.
    if (w > tw || h > th)
    {
        // Products of two 33-bit extents fit in 64 bits.
        if (w * th >= h * tw)
        {
            h = h * tw / w;
            w = tw;
        }
        else
        {
            w = w * th / h;
            h = th;
        }
    }
    int64_t x = target.x1;
    // The first matching flag wins: 0x04 stretches to the full width, 0x01 keeps to the left, 0x02
    // to the right, and none of them centres. The + 1 rounds an odd remainder to the right: extent
    // 98 in 99 starts one pixel in.
    if (flags & 0x04)
        w = tw;
    else if (flags & 0x01)
        x = target.x1;
    else if (flags & 0x02)
        x = target.x2 - w;
    else
        x = target.x1 + (tw - w + 1) / 2;
    int64_t y = target.y1;
    // The same choice for the vertical axis: 0x20 full height, then 0x08 top, then 0x10 bottom,
    // otherwise centred. Stretching on one axis alone gives up the proportions found above.
    if (flags & 0x20)
        h = th;
    else if (flags & 0x08)
        y = target.y1;
    else if (flags & 0x10)
        y = target.y2 - h;
    else
        y = target.y1 + (th - h + 1) / 2;
    result.rect = ZeRect{SaturateToInt32(x), SaturateToInt32(y), SaturateToInt32(x + w), SaturateToInt32(y + h)};
    result.painted = true;
    // Measured after the flags have been applied, because stretching can change an extent that had
    // needed no scaling.
    result.unscaled = w == sourceW && h == sourceH;
    return result;
}

// Mixes all four channels, alpha included, by weight m from 0 (a) to 255 (b). For channels 200 and
// 100 with m = 128: (200 * 127 + 100 * 128) >> 8 = 149.
ZeColor MixColors(ZeColor a, ZeColor b, uint32_t m) noexcept
{
    // The two ends return early to stay exact: the weights add up to 255 but the shift divides by
    // 256, so a channel of 255 would come out as 254.
    if (m == 0)
        return a;
    if (m == 255)
        return b;
    auto mix = [m](uint8_t ca, uint8_t cb) { return static_cast<uint8_t>((ca * (255 - m) + cb * m) >> 8); };
    ZeColor c;
    c.b = mix(a.b, b.b);
    c.g = mix(a.g, b.g);
    c.r = mix(a.r, b.r);
    c.a = mix(a.a, b.a);
    return c;
}

/// The index range [first, last] of bands of size step laid from origin that meet [low, high]; false
/// when none does. Bands past limit (the destination's end) are not counted.
bool VisibleBands(int64_t origin, int64_t limit, int64_t step, int64_t low, int64_t high, int64_t& first, int64_t& last)
{
    // After this, low is at least origin, so the divisions below never see a negative distance.
    // Origin 10, limit 99, step 20 and a clip of 35 to 70 give bands 1 to 3, starting at 30, 50
    // and 70.
    low = std::max(low, origin);
    high = std::min(high, limit);
    if (high < low || step <= 0)
        return false;
    first = (low - origin) / step;
    last = (high - origin) / step;
    return true;
}
} // namespace

// Applies the drawer's origin, then paints the text up to twice through AlignedTextOutDirect,
// which gets coordinates with the origin already added. Being noexcept, it has to catch and log
// whatever the font or the drawing throws.
void ZeDrawer::AlignedTextOut(ZeFont& font, ZeRect rect, const ZeString& text, uint8_t flags, ZeColor color,
                              BlendMode blend) noexcept
{
    try
    {
        if (color.a == 0 || !font.HasFace())
            return;
        rect = ze::detail::OffsetRect(rect, m_origin.x, m_origin.y);
        // The shadow is the inverse of the text colour, and its alpha scales with that of the
        // text: at alpha 255 it is exactly m_textShadowAlpha, since 256 * a >> 8 is a.
        ZeColor shadow;
        shadow.b = static_cast<uint8_t>(255 - color.b);
        shadow.g = static_cast<uint8_t>(255 - color.g);
        shadow.r = static_cast<uint8_t>(255 - color.r);
        shadow.a = static_cast<uint8_t>(((color.a + 1) * m_textShadowAlpha) >> 8);
        // Lines of height 10 or less get no shadow. The shadow goes first, one pixel right and
        // down, so that the text covers it where they overlap.
        if (font.GetFace()->GetLineHeight() > 10 && shadow.a != 0)
            AlignedTextOutDirect(font, ze::detail::OffsetRect(rect, 1, 1), text, flags, shadow, blend);
        AlignedTextOutDirect(font, rect, text, flags, color, blend);
    }
    catch (...)
    {
        ZeLogSystemException("ZeDrawer::AlignedTextOut");
    }
}

// Bit 0 of the layout tiles horizontally and bit 1 vertically; an axis without its bit is
// stretched. Bit 2 means leave this part unpainted, and is tested before the switch, so 4 to 7
// return quietly while a value such as 8 throws.
void ZeDrawer::PaintImageLayout(ZeRect destination, const ZeBitmap& source, ZeRect sourceRect, int32_t layout,
                                uint8_t alpha, BlendMode blend)
{
    if (source.GetWidth() < 1 || source.GetHeight() < 1 || (layout & 4) != 0)
        return;
    switch (layout)
    {
    case 0: StretchBlt(destination, source, sourceRect, alpha, blend); break;
    case 1: StretchBltV(destination, source, sourceRect, alpha, blend); break;
    case 2: StretchBltH(destination, source, sourceRect, alpha, blend); break;
    case 3: PatBlt(destination, source, sourceRect, alpha, blend); break;
    default: throw ZeException(ZeString(), ZeString("Invalid bitmap layout flags specified for processing."));
    }
}

// Cuts source and destination into nine parts: corners keep their shape, edges and centre follow
// their own layouts. Returns the scale that FitCorners settled on, or 1.0 when the image was
// painted without corner handling or not at all.
double ZeDrawer::PaintImageWithCorners(ZeRect d, const ZeBitmap& source, ZeRect s, ZePoint cornerSize,
                                       int32_t centreLayout, int32_t topBottomLayout, int32_t leftRightLayout,
                                       uint8_t alpha, BlendMode blend, double scale)
{
    if (source.IsEmpty())
        return 1.0;
    // At equal size every part would land on its own pixels, so one copy does the work of nine. A
    // corner scale other than 1 rules this out unless there are no corners.
    if (d.GetWidth() == s.GetWidth() && d.GetHeight() == s.GetHeight() &&
        ((cornerSize.x == 0 && cornerSize.y == 0) || std::fabs(scale - 1.0) < 1e-10) && !d.IsEmpty())
    {
        BitBlt(d, source, ZePoint{s.x1, s.y1}, alpha, blend);
        return 1.0;
    }
    // The cap keeps the two corners from meeting in the bitmap: a width of 10 allows (10 - 1) / 2
    // = 4, leaving two columns between them.
    const int32_t cx = std::min(cornerSize.x, (source.GetWidth() - 1) / 2);
    const int32_t cy = std::min(cornerSize.y, (source.GetHeight() - 1) / 2);
    if (cx <= 0 && cy <= 0)
    {
        PaintImageLayout(d, source, s, centreLayout, alpha, blend);
        return 1.0;
    }
    // One axis may still be without corners here; its negative or zero size counts as 0, and the
    // parts that need it are skipped below.
    ZePoint corner{std::max(cx, 0), std::max(cy, 0)};
    bool scaled = false;
    // From here on two sizes are in use: cx and cy are cut from the source, while t and u, read
    // from corner after the fit, are the size on the destination. Mixing them up would shift the
    // seams whenever the corners are scaled.
    scale = d.FitCorners(corner, scale, scaled);
    const int32_t t = corner.x;
    const int32_t u = corner.y;
    // Coordinates are formed in 64 bits and saturated, so huge destinations cannot overflow.
    auto r = [](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        return ZeRect{SaturateToInt32(x1), SaturateToInt32(y1), SaturateToInt32(x2), SaturateToInt32(y2)};
    };
    const int64_t dx1 = d.x1, dy1 = d.y1, dx2 = d.x2, dy2 = d.y2;
    const int64_t sx1 = s.x1, sy1 = s.y1, sx2 = s.x2, sy2 = s.y2;
    if (u > 0)
    {
        // The top edge, then the bottom edge, both without the corner columns. Rectangles are
        // inclusive, hence the - 1 and + 1 at the seams: with dy1 = 0 and u = 4 the edge covers
        // rows 0 to 3, and the middle starts at row 4.
        PaintImageLayout(r(dx1 + t, dy1, dx2 - t, dy1 + u - 1), source, r(sx1 + cx, sy1, sx2 - cx, sy1 + cy - 1),
                         topBottomLayout, alpha, blend);
        PaintImageLayout(r(dx1 + t, dy2 - u + 1, dx2 - t, dy2), source, r(sx1 + cx, sy2 - cy + 1, sx2 - cx, sy2),
                         topBottomLayout, alpha, blend);
        // Corners exist only when both sizes are positive.
        if (t > 0)
        {
            // Order is top left, top right, bottom left, bottom right; sources and from below must
            // keep it, as the loops pair them by index.
            const ZeRect targets[4] = {r(dx1, dy1, dx1 + t - 1, dy1 + u - 1), r(dx2 - t + 1, dy1, dx2, dy1 + u - 1),
                                       r(dx1, dy2 - u + 1, dx1 + t - 1, dy2), r(dx2 - t + 1, dy2 - u + 1, dx2, dy2)};
            if (scaled)
            {
                const ZeRect sources[4] = {
                    r(sx1, sy1, sx1 + cx - 1, sy1 + cy - 1), r(sx2 - cx + 1, sy1, sx2, sy1 + cy - 1),
                    r(sx1, sy2 - cy + 1, sx1 + cx - 1, sy2), r(sx2 - cx + 1, sy2 - cy + 1, sx2, sy2)};
                for (int32_t i = 0; i < 4; ++i)
                    StretchBlt(targets[i], source, sources[i], alpha, blend);
            }
            else
            {
                const ZePoint from[4] = {{s.x1, s.y1},
                                         {SaturateToInt32(sx2 - t + 1), s.y1},
                                         {s.x1, SaturateToInt32(sy2 - u + 1)},
                                         {SaturateToInt32(sx2 - t + 1), SaturateToInt32(sy2 - u + 1)}};
                for (int32_t i = 0; i < 4; ++i)
                    BitBlt(targets[i], source, from[i], alpha, blend);
            }
        }
    }
    // The left and right edges span only the rows between the corners, so no pixel is shared with
    // the parts painted above and a translucent image is blended once.
    if (t > 0)
    {
        PaintImageLayout(r(dx1, dy1 + u, dx1 + t - 1, dy2 - u), source, r(sx1, sy1 + cy, sx1 + cx - 1, sy2 - cy),
                         leftRightLayout, alpha, blend);
        PaintImageLayout(r(dx2 - t + 1, dy1 + u, dx2, dy2 - u), source, r(sx2 - cx + 1, sy1 + cy, sx2, sy2 - cy),
                         leftRightLayout, alpha, blend);
    }
    PaintImageLayout(r(dx1 + t, dy1 + u, dx2 - t, dy2 - u), source, r(sx1 + cx, sy1 + cy, sx2 - cx, sy2 - cy),
                     centreLayout, alpha, blend);
    return scale;
}

// Returns the rectangle the image was given, or a default one when nothing was painted, so the
// caller can tell where it landed.
ZeRect ZeDrawer::PaintImageFitted(ZeRect target, const ZeBitmap& source, ZeRect sourceRect, uint8_t flags,
                                  uint8_t alpha, BlendMode blend, int32_t imageWidth, int32_t imageHeight)
{
    const FittedPlacement fit = FitImage(target, sourceRect, flags, imageWidth, imageHeight);
    if (!fit.painted)
        return ZeRect{};
    if (fit.unscaled)
        BitBlt(fit.rect, source, ZePoint{sourceRect.x1, sourceRect.y1}, alpha, blend);
    else
        StretchBlt(fit.rect, source, sourceRect, alpha, blend);
    return fit.rect;
}

ZeRect ZeDrawer::DrawAlphaMaskFitted(ZeRect target, ZeAlphaMask& mask, ZeRect sourceRect, uint8_t flags, ZeColor color,
                                     BlendMode blend, int32_t imageWidth, int32_t imageHeight)
{
    const FittedPlacement fit = FitImage(target, sourceRect, flags, imageWidth, imageHeight);
    if (!fit.painted)
        return ZeRect{};
    if (fit.unscaled)
        AlphaMask(fit.rect, mask, ZePoint{sourceRect.x1, sourceRect.y1}, color, blend);
    else
        StretchBlt(fit.rect, mask.GetColouredBitmap(color), sourceRect, 255, blend);
    return fit.rect;
}

void ZeDrawer::BitBltCentered(ZePoint centre, const ZeBitmap& image, uint8_t alpha, BlendMode blend)
{
    const int32_t w = image.GetWidth();
    const int32_t h = image.GetHeight();
    // Halves are rounded down, so an even size leans left and up: width 4 around x = 10 covers 8
    // to 11.
    const int32_t x1 = centre.x - w / 2;
    const int32_t y1 = centre.y - h / 2;
    BitBlt(ZeRect{x1, y1, x1 + w - 1, y1 + h - 1}, image, ZePoint{0, 0}, alpha, blend);
}

// Repeats the source rectangle at its own size from the top left of the destination, cutting the
// last column and row of tiles at its edge.
void ZeDrawer::TileBitBlt(ZeRect d, const ZeBitmap& source, ZeRect s, uint8_t alpha, BlendMode blend)
{
    if (source.IsEmpty() || d.IsEmpty() || s.IsEmpty())
        return;
    const int64_t sw = static_cast<int64_t>(s.x2) - s.x1 + 1;
    const int64_t sh = static_cast<int64_t>(s.y2) - s.y1 + 1;
    // Only the tiles that meet the clip rectangle are drawn; the others would paint nothing.
    const ZeRect clip = GetClipRect();
    int64_t col0, col1, row0, row1;
    if (!VisibleBands(d.x1, d.x2, sw, clip.x1, clip.x2, col0, col1) ||
        !VisibleBands(d.y1, d.y2, sh, clip.y1, clip.y2, row0, row1))
        return;
    for (int64_t row = row0; row <= row1; ++row)
    {
        // Positions count from the destination's corner, not from the clip rectangle, so the
        // pattern stays in place when only a part is repainted.
        const int64_t y = d.y1 + row * sh;
        for (int64_t col = col0; col <= col1; ++col)
        {
            const int64_t x = d.x1 + col * sw;
            // VisibleBands stops at d.x2 and d.y2, so each tile starts inside the destination and
            // the narrowing casts lose nothing. Only the far edges can pass it, and they are cut.
            const ZeRect tile{static_cast<int32_t>(x), static_cast<int32_t>(y),
                              static_cast<int32_t>(std::min<int64_t>(x + sw - 1, d.x2)),
                              static_cast<int32_t>(std::min<int64_t>(y + sh - 1, d.y2))};
            BitBlt(tile, source, ZePoint{s.x1, s.y1}, alpha, blend);
        }
    }
}

void ZeDrawer::StretchBltCentered(ZePoint centre, const ZeBitmap& source, int32_t width, int32_t height, uint8_t alpha,
                                  BlendMode blend)
{
    const int64_t x1 = static_cast<int64_t>(centre.x) - width / 2;
    const int64_t y1 = static_cast<int64_t>(centre.y) - height / 2;
    // Saturated because a centre near the end of the int32_t range plus half the size can leave
    // it. Width 5 around x = 10 gives 8 to 12.
    const ZeRect rect{SaturateToInt32(x1), SaturateToInt32(y1), SaturateToInt32(x1 + width - 1),
                      SaturateToInt32(y1 + height - 1)};
    StretchBlt(rect, source, source.GetBounds(), alpha, blend);
}

// Scales the image to the destination's width, leaving out its last cutRows rows, and fills what
// remains below with those rows stretched or, without a cut, with the colour. Returns the
// destination as given.
ZeRect ZeDrawer::StretchBltFitWidth(ZeRect d, const ZeBitmap& source, int32_t cutRows, ZeColor color, uint8_t alpha,
                                    BlendMode blend)
{
    if (source.IsEmpty() || d.IsEmpty())
        return d;
    const int64_t w = source.GetWidth();
    const int64_t h = source.GetHeight();
    // At least one source row always stays in the upper part, whatever the caller asks for.
    const int64_t cut = std::clamp<int64_t>(cutRows, 0, h - 1);
    const int64_t dw = static_cast<int64_t>(d.x2) - d.x1 + 1;
    // A 100 by 50 source on a destination 200 wide and 150 high from row 0, with 10 rows cut:
    // height is 100, cutScaled 20, so the image ends at row 79 and the cut rows fill 80 to 149.
    const int64_t height = dw * h / w;
    const int64_t cutScaled = dw * cut / w;
    const int64_t imageBottom = std::min<int64_t>(static_cast<int64_t>(d.y1) + height - cutScaled - 1, d.y2);
    // Integer division can leave no rows at all for a very wide, flat image; the upper part is
    // then skipped.
    if (imageBottom >= d.y1)
        StretchBlt(ZeRect{d.x1, d.y1, d.x2, static_cast<int32_t>(imageBottom)}, source,
                   ZeRect{0, 0, static_cast<int32_t>(w - 1), static_cast<int32_t>(h - 1 - cut)}, alpha, blend);
    if (imageBottom >= d.y2)
        return d;
    // The max keeps the lower part from starting above the destination when the upper part came
    // out empty.
    const ZeRect below{d.x1, static_cast<int32_t>(std::max<int64_t>(imageBottom + 1, d.y1)), d.x2, d.y2};
    if (cut > 0)
        StretchBlt(below, source,
                   ZeRect{0, static_cast<int32_t>(h - cut), static_cast<int32_t>(w - 1), static_cast<int32_t>(h - 1)},
                   alpha, blend);
    else if (color.a != 0)
    {
        ZeColor fill = color;
        // FillRectangle has no separate alpha, so it is worked into the colour; the + 1 makes
        // alpha 255 leave color.a unchanged for the opaque case, and 255 with alpha 128 gives 128.
        fill.a = static_cast<uint8_t>(((color.a + 1) * alpha) >> 8);
        FillRectangle(below, fill, blend);
    }
    return d;
}

// Stretches across the width and repeats down the height, painting just the bands that meet the
// clip rectangle.
void ZeDrawer::StretchBltTileV(ZeRect d, const ZeBitmap& source, ZeRect s, uint8_t alpha, BlendMode blend)
{
    if (source.IsEmpty() || d.IsEmpty() || s.IsEmpty())
        return;
    const int64_t sh = static_cast<int64_t>(s.y2) - s.y1 + 1;
    const ZeRect clip = GetClipRect();
    int64_t first, last;
    if (!VisibleBands(d.y1, d.y2, sh, clip.y1, clip.y2, first, last))
        return;
    for (int64_t band = first; band <= last; ++band)
    {
        const int64_t y = d.y1 + band * sh;
        const int64_t bottom = std::min<int64_t>(y + sh - 1, d.y2);
        // The last band takes only as many source rows as it has left, so its vertical scale stays
        // 1. With 10 source rows on rows 0 to 24, the third band covers 20 to 24 and uses the
        // first 5 rows.
        StretchBlt(ZeRect{d.x1, static_cast<int32_t>(y), d.x2, static_cast<int32_t>(bottom)}, source,
                   ZeRect{s.x1, s.y1, s.x2, static_cast<int32_t>(s.y1 + (bottom - y))}, alpha, blend);
    }
}

// The counterpart of StretchBltTileV: stretched over the height, repeated along the width.
void ZeDrawer::StretchBltTileH(ZeRect d, const ZeBitmap& source, ZeRect s, uint8_t alpha, BlendMode blend)
{
    if (source.IsEmpty() || d.IsEmpty() || s.IsEmpty())
        return;
    const int64_t sw = static_cast<int64_t>(s.x2) - s.x1 + 1;
    const ZeRect clip = GetClipRect();
    int64_t first, last;
    if (!VisibleBands(d.x1, d.x2, sw, clip.x1, clip.x2, first, last))
        return;
    for (int64_t band = first; band <= last; ++band)
    {
        const int64_t x = d.x1 + band * sw;
        const int64_t right = std::min<int64_t>(x + sw - 1, d.x2);
        // A cut last band also cuts the source columns, so the pattern is cropped there rather
        // than squeezed.
        StretchBlt(ZeRect{static_cast<int32_t>(x), d.y1, static_cast<int32_t>(right), d.y2}, source,
                   ZeRect{s.x1, s.y1, static_cast<int32_t>(s.x1 + (right - x)), s.y2}, alpha, blend);
    }
}

// The ends may come in either order and are both painted; equal y values make a rectangle one
// pixel high.
void ZeDrawer::HorizontalLine(int32_t x1, int32_t y, int32_t x2, ZeColor color, BlendMode blend)
{
    FillRectangle(ZeRect{std::min(x1, x2), y, std::max(x1, x2), y}, color, blend);
}

void ZeDrawer::DrawSelectionRect(ZeRect& rect, uint32_t color)
{
    // 0x00BBGGRR carries no alpha: the selection is drawn as an opaque colour.
    DrawSelectionRect(rect, ZeColor::FromRGBA(static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                                              static_cast<uint8_t>(color >> 16), 255));
}

// Orders the corners in the caller's own rectangle, which therefore stays normalised after the
// call.
void ZeDrawer::DrawSelectionRect(ZeRect& rect, ZeColor color)
{
    if (rect.x2 < rect.x1)
        std::swap(rect.x1, rect.x2);
    if (rect.y2 < rect.y1)
        std::swap(rect.y1, rect.y2);
    ZeColor fill = color;
    // About a fifth of the colour's alpha: 255 gives 256 * 50 >> 8 = 50.
    fill.a = static_cast<uint8_t>(((color.a + 1) * 50) >> 8);
    FillRectangle(rect, fill, BlendMode::AlphaBlend);
    ZeColor outline = color;
    outline.a = 255;
    // Drawn after the fill and fully opaque, so the edge hides the tint beneath it.
    Rectangle(rect, outline, BlendMode::AlphaBlend);
}

void ZeDrawer::VerticalLine(int32_t x, int32_t y1, int32_t y2, ZeColor color, BlendMode blend)
{
    FillRectangle(ZeRect{x, std::min(y1, y2), x, std::max(y1, y2)}, color, blend);
}

// Direction 1 varies the colour from column to column, any other value from row to row. Each line
// is a FillRectangle call, so blending and clipping are those of the concrete drawer.
void ZeDrawer::FillGradientByLines(ZeRect rect, ZeColor first, ZeColor second, int32_t direction, BlendMode blend)
{
    if (rect.IsEmpty())
        return;
    const ZeRect clip = GetClipRect();
    const bool columns = direction == 1;
    const int64_t start = columns ? rect.x1 : rect.y1;
    const int64_t end = columns ? rect.x2 : rect.y2;
    // Only the loop bounds are clipped; the colour below is still measured from start, so a
    // partial repaint matches the full one.
    const int64_t from = std::max<int64_t>(start, columns ? clip.x1 : clip.y1);
    const int64_t to = std::min<int64_t>(end, columns ? clip.x2 : clip.y2);
    // At least 1, because a rectangle one line thick would otherwise divide by zero; that line
    // gets the first colour.
    const int64_t span = std::max<int64_t>(1, end - start);
    for (int64_t i = from; i <= to; ++i)
    {
        // The last line gets exactly the second colour. Over rows 0 to 100, row 50 has weight 50 *
        // 255 / 100 = 127.
        const ZeColor c = MixColors(first, second, static_cast<uint32_t>((i - start) * 255 / span));
        const int32_t line = static_cast<int32_t>(i);
        FillRectangle(columns ? ZeRect{line, rect.y1, line, rect.y2} : ZeRect{rect.x1, line, rect.x2, line}, c, blend);
    }
}

// Runs from a to b in the first half and back to a in the second, so both halves meet at b. Rows 0
// to 9 split into 0 to 4 and 5 to 9.
void ZeDrawer::FillRectangleMirroredGradient(ZeRect rect, ZeColor a, ZeColor b, int32_t direction, BlendMode blend)
{
    ZeRect firstHalf = rect;
    ZeRect secondHalf = rect;
    if (direction == 2)
    {
        const int32_t middle = static_cast<int32_t>((static_cast<int64_t>(rect.y1) + rect.y2) / 2);
        firstHalf.y2 = middle;
        secondHalf.y1 = ze::detail::AddSaturated(middle, 1);
    }
    else
    {
        const int32_t middle = static_cast<int32_t>((static_cast<int64_t>(rect.x1) + rect.x2) / 2);
        firstHalf.x2 = middle;
        secondHalf.x1 = ze::detail::AddSaturated(middle, 1);
    }
    FillRectangleGradient(firstHalf, a, b, direction, blend);
    // When the first half already reaches the end, as with a single row, the second half would
    // start past its own end, so it is left out.
    if (!(direction == 2 ? firstHalf.y2 == rect.y2 : firstHalf.x2 == rect.x2))
        FillRectangleGradient(secondHalf, b, a, direction, blend);
}

// Styles 0 to 3 vary by rows and 4 to 7 by columns; within each four come plain, swapped, mirrored
// and mirrored swapped. Any other style paints nothing.
void ZeDrawer::FillRectangleGradientStyle(ZeRect rect, ZeColor a, ZeColor b, int32_t style, BlendMode blend)
{
    switch (style)
    {
    case 0: FillRectangleGradient(rect, a, b, 2, blend); break;
    case 1: FillRectangleGradient(rect, b, a, 2, blend); break;
    case 2: FillRectangleMirroredGradient(rect, a, b, 2, blend); break;
    case 3: FillRectangleMirroredGradient(rect, b, a, 2, blend); break;
    case 4: FillRectangleGradient(rect, a, b, 1, blend); break;
    case 5: FillRectangleGradient(rect, b, a, 1, blend); break;
    case 6: FillRectangleMirroredGradient(rect, a, b, 1, blend); break;
    case 7: FillRectangleMirroredGradient(rect, b, a, 1, blend); break;
    default: break;
    }
}

// Paints vertical bars borderWidth wide just inside the left and right edges. The inset shortens
// them at both ends, leaving room for corners or for the top and bottom bars.
void ZeDrawer::PaintSideBars(const ZeShapedRectangle& shape, int32_t inset, bool left, bool right)
{
    const ZeRect& r = shape.rect;
    const int64_t n = shape.borderWidth;
    const int32_t top = ze::detail::AddSaturated(r.y1, inset);
    const int32_t bottom = SaturateToInt32(static_cast<int64_t>(r.y2) - inset);
    if (left)
        FillRectangle(ZeRect{r.x1, top, SaturateToInt32(r.x1 + n - 1), bottom}, shape.borderColor, shape.borderBlend);
    if (right)
        FillRectangle(ZeRect{SaturateToInt32(r.x2 - n + 1), top, r.x2, bottom}, shape.borderColor, shape.borderBlend);
}

// The horizontal counterpart of PaintSideBars: the inset here shortens the bars at left and right.
void ZeDrawer::PaintTopBottomBars(const ZeShapedRectangle& shape, int32_t inset, bool top, bool bottom)
{
    const ZeRect& r = shape.rect;
    const int64_t n = shape.borderWidth;
    const int32_t left = ze::detail::AddSaturated(r.x1, inset);
    const int32_t right = SaturateToInt32(static_cast<int64_t>(r.x2) - inset);
    if (top)
        FillRectangle(ZeRect{left, r.y1, right, SaturateToInt32(r.y1 + n - 1)}, shape.borderColor, shape.borderBlend);
    if (bottom)
        FillRectangle(ZeRect{left, SaturateToInt32(r.y2 - n + 1), right, r.y2}, shape.borderColor, shape.borderBlend);
}

// Tries the special shapes first, then paints a fill and a border by shape type. Fills come before
// borders throughout, so the border lies on top where they meet.
void ZeDrawer::PaintShapedRectangle(const ZeShapedRectangle& shape)
{
    const bool borderVisible = shape.borderColor.a != 0;
    const bool fillVisible = shape.fillColor.a != 0;
    if (!borderVisible && !fillVisible)
        return;
    const ZeRect& r = shape.rect;
    const int32_t n = shape.borderWidth;
    const int32_t b = shape.cornerSize;
    const int32_t type = shape.shapeType;
    const int64_t x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
    auto p = [](int64_t x, int64_t y) { return ZePoint{SaturateToInt32(x), SaturateToInt32(y)}; };

    bool special = false;
    // Types 1, 9 and 11 depend on a corner size, the others up to 10 on a border thicker than one
    // pixel. When the condition fails, the shape falls back to the common fill and border below,
    // except that 3 to 8 keep their bars.
    if (type == 1 || type == 9 || type == 11)
        special = b > 0;
    else if (type >= 2 && type <= 10)
        special = static_cast<int64_t>(n) - 1 > 0;

    if (special && type == 1)
    {
        // Neither borderWidth nor the gradient plays a part in this type: the outline depends on
        // the corner size alone, and the fill uses the first colour only.
        if (fillVisible)
            FillRoundRectangle(r, b, shape.fillColor, shape.fillBlend);
        if (borderVisible)
            RoundRectangle(r, b, shape.borderColor, shape.borderBlend);
        return;
    }
    // Cut corners: an octagon whose slanted edges start cornerSize from each corner. It needs the
    // border to be narrower than the corner.
    if (special && type == 9 && n < b)
    {
        ZeArray<ZePoint> points;
        if (n > 1)
        {
            // The fill is an octagon moved in by about the border width, so a translucent border
            // does not blend over a full fill.
            if (fillVisible)
            {
                for (const ZePoint& q :
                     {p(x1 + n, y1 + b), p(x1 + n, y2 - b), p(x1 + b, y2 - n), p(x2 - b, y2 - n), p(x2 - n + 1, y2 - b),
                      p(x2 - n + 1, y1 + b), p(x2 - b, y1 + n - 1), p(x1 + b, y1 + n - 1)})
                    points.Add(q);
                FillPolygon(points, shape.fillColor, shape.fillBlend, ZePoint{});
            }
            if (borderVisible)
            {
                const ZePoint corners[4][4] = {
                    {p(x1, y1 + b), p(x1 + n, y1 + b), p(x1 + b + 1, y1 + n), p(x1 + b + 1, y1)},
                    {p(x1, y2 - b - 1), p(x1 + n, y2 - b - 1), p(x1 + b + 1, y2 - n), p(x1 + b + 1, y2)},
                    {p(x2, y2 - b - 1), p(x2 - n, y2 - b - 1), p(x2 - b, y2 - n), p(x2 - b, y2)},
                    {p(x2, y1 + b), p(x2 - n, y1 + b), p(x2 - b, y1 + n), p(x2 - b, y1)},
                };
                // One four-sided piece per slanted corner. The array is emptied each time because
                // it still holds the fill's points or the previous corner.
                for (const auto& corner : corners)
                {
                    points.Truncate(0, false);
                    for (const ZePoint& q : corner)
                        points.Add(q);
                    FillPolygon(points, shape.borderColor, shape.borderBlend, ZePoint{});
                }
                // The straight bars begin one pixel past the corner size, where the corner pieces
                // end.
                const int32_t inset = ze::detail::AddSaturated(b, 1);
                PaintSideBars(shape, inset, true, true);
                PaintTopBottomBars(shape, inset, true, true);
            }
        }
        else
        {
            for (const ZePoint& q : {p(x1, y1 + b), p(x1, y2 - b), p(x1 + b, y2), p(x2 - b, y2), p(x2, y2 - b),
                                     p(x2, y1 + b), p(x2 - b, y1), p(x1 + b, y1)})
                points.Add(q);
            if (fillVisible)
                FillPolygon(points, shape.fillColor, shape.fillBlend, ZePoint{});
            if (borderVisible)
            {
                // PolyLine joins only successive points, so the first is repeated to close the
                // outline. This comes after the fill, which takes the eight points alone.
                points.Add(points[0]);
                PolyLine(points, ZePen{shape.borderColor, 1, shape.borderBlend}, ZePoint{});
            }
        }
        return;
    }

    // The fill: the whole rectangle, moved in by the border width when the border shows.
    if (fillVisible)
    {
        const ZeRect fillRect = borderVisible ? ZeRect{SaturateToInt32(x1 + n), SaturateToInt32(y1 + n),
                                                       SaturateToInt32(x2 - n), SaturateToInt32(y2 - n)}
                                              : r;
        if (shape.fillColor2 == shape.fillColor)
            FillRectangle(fillRect, shape.fillColor, shape.fillBlend);
        else
            FillRectangleGradientStyle(fillRect, shape.fillColor, shape.fillColor2, shape.gradientStyle,
                                       shape.fillBlend);
    }
    if (!borderVisible)
        return;

    // Bars on chosen sides only: 3 left, 4 right, 5 both; 6 top, 7 bottom, 8 both. They stop n
    // pixels short of each end: with n = 2 on rows 0 to 19, a side bar covers rows 2 to 17.
    if (type >= 3 && type <= 8)
    {
        PaintSideBars(shape, n, type == 3 || type == 5, type == 4 || type == 5);
        PaintTopBottomBars(shape, n, type == 6 || type == 8, type == 7 || type == 8);
        return;
    }
    if (special && type == 2)
    {
        const ZeRect squares[4] = {{r.x1, r.y1, SaturateToInt32(x1 + n - 1), SaturateToInt32(y1 + n - 1)},
                                   {SaturateToInt32(x2 - n + 1), r.y1, r.x2, SaturateToInt32(y1 + n - 1)},
                                   {r.x1, SaturateToInt32(y2 - n + 1), SaturateToInt32(x1 + n - 1), r.y2},
                                   {SaturateToInt32(x2 - n + 1), SaturateToInt32(y2 - n + 1), r.x2, r.y2}};
        const ZePoint centres[4] = {p(x1 + n, y1 + n), p(x2 - n, y1 + n), p(x1 + n, y2 - n), p(x2 - n, y2 - n)};
        for (int32_t i = 0; i < 4; ++i)
        {
            // Each round corner is a full circle of radius n limited to its n by n square, so just
            // the outer quarter shows. The guard lives for one pass of the loop, so the squares do
            // not add up.
            ZeDrawerStateGuard guard(*this, squares[i]);
            if (!guard.IsEmpty())
                FillCircle(centres[i], n, shape.borderColor, shape.borderBlend);
        }
        PaintSideBars(shape, n, true, true);
        PaintTopBottomBars(shape, n, true, true);
        return;
    }
    if (special && type == 10)
    {
        // Only the rows that meet the clip rectangle are filled: a huge border costs no more than
        // the visible rows.
        const ZeRect clip = GetClipRect();
        // Row i stands for both y1 + i and y2 - i, so the range must cover the visible rows of
        // either strip. With y1 = 0, y2 = 99, n = 30 and a clip of rows 10 to 19, the top needs 10
        // to 19 and the bottom 80 to 89; the loop runs from 10 to 29.
        const int64_t lo = std::max<int64_t>(0, std::min<int64_t>(clip.y1 - y1, y2 - clip.y2));
        const int64_t hi =
            std::min<int64_t>(static_cast<int64_t>(n) - 1, std::max<int64_t>(clip.y2 - y1, y2 - clip.y1));
        for (int64_t i = lo; i <= hi; ++i)
        {
            // Each step inward widens the row by one pixel at both ends, which gives the slanted
            // corners.
            const int32_t left = SaturateToInt32(x1 + n - i - 1);
            const int32_t right = SaturateToInt32(x2 - n + i);
            FillRectangle(ZeRect{left, SaturateToInt32(y1 + i), right, SaturateToInt32(y1 + i)}, shape.borderColor,
                          shape.borderBlend);
            FillRectangle(ZeRect{left, SaturateToInt32(y2 - i), right, SaturateToInt32(y2 - i)}, shape.borderColor,
                          shape.borderBlend);
        }
        // The side bars take the rows between the two stepped strips, without overlapping them.
        PaintSideBars(shape, n, true, true);
        return;
    }
    if (special)
        return; // 9 with a border at least as wide as the corner, and 11: no border
    // A width of 0 also ends here, so a visible border colour gives at least a one-pixel outline.
    if (n <= 1)
    {
        Rectangle(r, shape.borderColor, shape.borderBlend);
        return;
    }
    // The side bars run the full height and the other two are shortened by n, so each corner
    // square is painted once; a translucent border would otherwise show darker or denser corners.
    PaintSideBars(shape, 0, true, true);
    PaintTopBottomBars(shape, n, true, true);
}
