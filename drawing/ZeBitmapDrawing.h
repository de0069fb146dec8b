// ZeBitmapDrawing: the blits, tilings, nine-slices and focus frames that a system drawing context would offer, on
// bitmap pixels.
#pragma once

#include "core/ZeRect.h"

#include <cstdint>

class ZeBitmap;

/// Drawing operations on a true-colour ZeBitmap that take the place of a system drawing context's
/// calls: the constant-alpha blend of a source rectangle (1:1 or stretched), its vertical,
/// horizontal and two-way tilings, the four nine-slice forms built on them, plain copies and the
/// self-erasing dotted focus frame. Everything goes through the blend kernels (drawing/kernels/),
/// whose pixels are the reference: blending is the AlphaBlend mode (1) with the constant alpha as
/// the colour's alpha, stretching samples the nearest pixel, copies are the Copy mode (12).
///
/// Rectangles are inclusive (x1, y1)-(x2, y2); a rectangle with x2 < x1 or y2 < y1 draws nothing.
/// Every write stays inside the target's clip rectangle and every read inside the source; what a
/// source rectangle holds outside its bitmap is cut off, never read. Tilings stop at the target's
/// clip rectangle, so a huge destination costs only the visible tiles. An empty or palette-mode
/// bitmap draws nothing and is drawn into by nothing. Each call that may change pixels sets the
/// target's modified flag.
///
/// All members are static and run on the caller's thread. They never throw, except that a blend
/// that ignores the source's alpha works on an opaque copy of the source rectangle (so it reads
/// nothing outside that rectangle) and throws std::bad_alloc when the copy cannot be allocated
/// (nothing is drawn then).
class ZeBitmapDrawing
{
public:
    ZeBitmapDrawing() = delete;

    /// Blends the source rectangle onto the destination with the constant alpha, weighting each
    /// source pixel by its own alpha too when useSourceAlpha is set (otherwise every source pixel
    /// counts as opaque). Equal sizes blit 1:1, others stretch (nearest pixel; the destination's
    /// first and last columns and rows sample the source rectangle's first and last ones).
    static void AlphaBlend(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                           const ZeRect& sourceRect, uint8_t alpha, bool useSourceAlpha);
    /// AlphaBlend from the source area of the destination's size at (sx, sy).
    static void AlphaBlendUnscaled(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source, int32_t sx,
                                   int32_t sy, uint8_t alpha, bool useSourceAlpha);
    /// Repeats the source rectangle downwards from the destination's top, each band as high as the
    /// source rectangle and stretched to the destination's width; the last band is cut (it shows
    /// the source's first rows), not squeezed.
    static void AlphaBlendTiledV(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                 const ZeRect& sourceRect, uint8_t alpha, bool useSourceAlpha);
    /// Repeats the source rectangle rightwards, each band stretched to the destination's height.
    static void AlphaBlendTiledH(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                 const ZeRect& sourceRect, uint8_t alpha, bool useSourceAlpha);
    /// Repeats the source rectangle both ways, unscaled, from the destination's top-left corner;
    /// the last row and column of tiles are cut.
    static void AlphaBlendTiled(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                const ZeRect& sourceRect, uint8_t alpha, bool useSourceAlpha);

    /// How the edges and the centre of a nine-slice are drawn.
    enum class NineSlice : uint8_t
    {
        Stretched,   ///< edges and centre stretched
        TiledCentre, ///< edges stretched, centre tiled both ways
        TiledV,      ///< top and bottom stretched; left, right and centre tiled downwards
        TiledH,      ///< left and right stretched; top, bottom and centre tiled rightwards
    };

    /// Draws the source rectangle into the destination as nine slices: four unscaled corners of
    /// cornerWidth x cornerHeight (cut to half the destination's width or height when it is
    /// smaller than two corners), edges and centre as the form says. A destination of the source
    /// rectangle's size is one unscaled blend.
    static void AlphaBlendNineSlice(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                                    const ZeRect& sourceRect, int32_t cornerWidth, int32_t cornerHeight, uint8_t alpha,
                                    bool useSourceAlpha, NineSlice form);

    /// Copies the source area at sourcePosition 1:1 into the destination, all four bytes.
    static void BitBlt(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                       ZePoint sourcePosition) noexcept;
    /// Copies the source rectangle stretched (nearest pixel) onto the destination, all four bytes.
    static void StretchBlt(ZeBitmap& target, const ZeRect& destination, const ZeBitmap& source,
                           const ZeRect& sourceRect) noexcept;

    /// The dotted focus frame: inverts B, G and R of every other pixel of the rectangle's one-pixel
    /// border (those whose x + y is even; alpha kept), each border pixel at most once. Drawing the
    /// same frame twice restores the pixels.
    static void DrawFocusRect(ZeBitmap& target, const ZeRect& rect) noexcept;
};
