// ZeBitmapBlender: the per-blend-mode kernels of the software drawer and their dispatch by mode.
#pragma once

#include "core/ZeRect.h"
#include "drawing/kernels/ZeBlendModes.h"
#include "drawing/kernels/ZeKernelSource.h"
#include "drawing/kernels/ZeKernelTarget.h"

#include <cstdint>

class ZeArcRuns;
class ZeBitmap;
struct ZeColor;
// [shapes] types of the line, circle, polygon and round-rectangle members.
struct ZePoint;
struct ZePointD;
struct ZeRect;
struct ZePolygonEdge;
template <class T> class ZeArray;
template <class T, int K> class ZeAlignedArray;
// [/shapes]

/// The kernels of one blend mode: every member applies ZeBlendOp<Mode> (drawing/kernels/ZeBlendOp.h)
/// to the pixels it reaches, so the mode is chosen once per call and never per pixel. All members
/// are static and stateless; they clip to the target's clip rectangle (PutPixel and BlendPixel
/// leave clipping to their caller), run on the caller's thread, never allocate and never throw.
/// The caller owns the target's pixels for the duration of a call; colours are only read.
///
/// Member bodies live in ZeBitmapBlender.inl and are instantiated for all 26 modes in the kernel
/// sources; other code calls the instances, or ZeBlendKernels to pick one by a mode number.
template <BlendMode Mode> class ZeBitmapBlender
{
public:
    ZeBitmapBlender() = delete;

    /// The coverage operation: pixel (x, y), which the caller has clipped, gets the mode's
    /// operation with the effective alpha ((A + 1) x (coverage & 255)) >> 8.
    static void PutPixel(const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                         int32_t coverage) noexcept;

    /// The one-pixel blit form: a = ((As + 1) x Ac) >> 8 from the source pixel's alpha As and the
    /// colour's alpha Ac (its only byte read); a is written into the source pixel's alpha byte, and
    /// pixel (x, y), which the caller has clipped, gets the mode's operation with the source's B, G, R.
    static void BlendPixel(const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                           uint32_t& sourcePixel) noexcept;

    /// Row y from x1 to x2, both included, the ends in either order, at full coverage.
    static void HLine(const ZeKernelTarget& target, int32_t x1, int32_t y, int32_t x2, const ZeColor& colour) noexcept;

    /// Column x from y1 to y2, both included, the ends in either order, at full coverage.
    static void VLine(const ZeKernelTarget& target, int32_t x, int32_t y1, int32_t y2, const ZeColor& colour) noexcept;

    /// Every pixel of the rectangle (x1 <= x2, y1 <= y2 expected; corners are not reordered) at full
    /// coverage, row by row. The rectangle is clipped in place and keeps the clipped corners.
    static void FillRectangle(const ZeKernelTarget& target, ZeRect& rect, const ZeColor& colour) noexcept;

    // ---- Blits: masks, 1:1 copies, tiles, rotation and stretching (ZeBitmapBlender_Blits.inl) ----
    //
    // The blits read a source image and weight each source pixel by a = ((As + 1) x Ac) >> 8, its own
    // alpha As and the colour's alpha Ac (the colour's only byte read); AlphaMask paints the colour
    // through a mask with a = ((Ac + 1) x m) >> 8. The target rectangle (corners inclusive) is taken
    // by value: each kernel clips its own copy, and clipping never moves the picture, it only
    // decides which target pixels are written. Source areas outside the source image are cut off,
    // never read; an empty source, mask or rectangle draws nothing. Each view-based kernel has a
    // ZeBitmap form that draws into the bitmap's clip rectangle (without marking it modified).

    /// Paints the colour through the mask: target (x, y) of the rectangle gets mask byte
    /// (maskPosition + (x, y) - the rectangle's top-left corner).
    static void AlphaMask(const ZeKernelTarget& target, ZeRect rect, const ZeKernelMask& mask, ZePoint maskPosition,
                          const ZeColor& colour) noexcept;

    /// Copies 1:1: target (x, y) of the rectangle gets source (sourcePosition + (x, y) - the
    /// rectangle's top-left corner). Copy writes the source's four bytes unchanged and ignores the
    /// colour; overlapping areas of one image are copied as if the source were read first.
    static void BitBlt(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source, ZePoint sourcePosition,
                       const ZeColor& colour) noexcept;
    static void BitBlt(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, ZePoint sourcePosition,
                       const ZeColor& colour) noexcept;

    /// Tiles sourceRect (the part inside the source image) over the rectangle, its top-left pixel
    /// on (originX, originY) and repeated in both directions from there.
    static void PatBlt(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source, ZeRect sourceRect,
                       const ZeColor& colour, int32_t originX, int32_t originY) noexcept;
    static void PatBlt(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, ZeRect sourceRect, const ZeColor& colour,
                       int32_t originX, int32_t originY) noexcept;

    /// Draws the source rectangle (sx1, sy1)-(sx2, sy2) scaled onto the rectangle and turned by angle
    /// (radians, positive = anticlockwise on screen) about its centre, sampled bilinearly; target
    /// pixels whose source point falls outside the source rectangle (or the source image) are kept.
    /// A rectangle one pixel wide or high draws nothing.
    static void RotatedBlt(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source, float sx1,
                           float sy1, float sx2, float sy2, float angle, const ZeColor& colour) noexcept;
    static void RotatedBlt(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, float sy1, float sx2,
                           float sy2, float angle, const ZeColor& colour) noexcept;

    /// Stretches the source rectangle onto the rectangle (nearest pixel) but draws only the pixels
    /// whose direction from the rectangle's centre lies between angle1 and angle2 (either order;
    /// radians, 0 straight down, growing clockwise on screen, every pixel in (0, 2 pi]).
    static void StretchBltArc(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source, float sx1,
                              float sy1, float sx2, float sy2, double angle1, double angle2,
                              const ZeColor& colour) noexcept;
    static void StretchBltArc(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, float sy1, float sx2,
                              float sy2, double angle1, double angle2, const ZeColor& colour) noexcept;
    /// StretchBltArc with the sector's pixels read from runs prepared for the rectangle's size and these
    /// angles (the same pixels, without finding them again); runs that do not fit are not used.
    static void StretchBltArc(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source, float sx1,
                              float sy1, float sx2, float sy2, const ZeArcRuns& runs, double angle1, double angle2,
                              const ZeColor& colour) noexcept;

    /// Stretches the source rectangle onto the rectangle: the first and last target columns (rows)
    /// sample at sx1 and sx2 (sy1, sy2). Filter 0 nearest, 1 bilinear, 2 bicubic, any other value
    /// draws nothing; a source image one pixel wide or high is always sampled nearest.
    static void StretchBlt(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source, float sx1,
                           float sy1, float sx2, float sy2, const ZeColor& colour, int32_t filter) noexcept;
    static void StretchBlt(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, float sy1, float sx2,
                           float sy2, const ZeColor& colour, int32_t filter) noexcept;

    /// Stretches horizontally (bilinear, nearest for a source under 2 x 2) and tiles the source rows
    /// sy1..sy2 (the part inside the source image) downwards from the rectangle's unclipped top.
    static void StretchBltH(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source, float sx1,
                            int32_t sy1, float sx2, int32_t sy2, const ZeColor& colour) noexcept;
    static void StretchBltH(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, int32_t sy1, float sx2,
                            int32_t sy2, const ZeColor& colour) noexcept;

    /// Stretches vertically and tiles the source columns sx1..sx2 rightwards from the rectangle's
    /// unclipped left edge; otherwise as StretchBltH.
    static void StretchBltV(const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source, int32_t sx1,
                            float sy1, int32_t sx2, float sy2, const ZeColor& colour) noexcept;
    static void StretchBltV(ZeBitmap& target, ZeRect rect, const ZeBitmap& source, int32_t sx1, float sy1, int32_t sx2,
                            float sy2, const ZeColor& colour) noexcept;
    // ---- end of blits ----

    // [shapes] Lines, circles, polygons and round rectangles (ZeBitmapBlender_Lines/_Circles/_Polygons/
    // _RoundRects.cpp). Each pixel is clip-tested and gets the mode's operation with the coverage
    // byte the shape gives it; full-coverage runs are clamped to the clip rectangle once.

    /// A one-pixel line between integer points, lightly anti-aliased: a Bresenham walk shares 255
    /// units of coverage per step between the nearest pixel and its neighbour across the minor
    /// axis; both ends at full coverage. The points are first clipped to the clip rectangle
    /// (copies; the caller's stay as they are). Line(a, b) draws what Line(b, a) draws.
    static void Line(const ZeKernelTarget& target, ZePoint p1, ZePoint p2, const ZeColor& colour) noexcept;
    /// Line from the bitmap's integer pen to point, then the pen moves to point (unclipped). A
    /// point equal to the pen draws nothing and leaves the pen.
    static void LineTo(ZeBitmap& target, const ZePoint& point, const ZeColor& colour) noexcept;

    /// An anti-aliased one-pixel line between double points: samples one unit apart, each spread
    /// over its four pixels with bilinear weights (a pixel shared by two samples is blended twice).
    /// The points are working copies: they come back clipped and ordered by x. Lines with a
    /// non-finite coordinate, and clip rectangles one pixel wide or high, draw nothing.
    static void Line(const ZeKernelTarget& target, ZePointD& p1, ZePointD& p2, const ZeColor& colour) noexcept;
    /// Line from the bitmap's double pen to point, then the pen moves to point; a point within
    /// 1e-10 of the pen in both coordinates draws nothing and leaves the pen.
    static void LineToF(ZeBitmap& target, const ZePointD& point, const ZeColor& colour) noexcept;

    /// The anti-aliased outline of a circle one pixel thick, by an eight-way symmetric walk in
    /// single precision. Radius 0 blends the centre four times; a negative radius draws the circle
    /// of its magnitude only when the signed bounding square meets the clip rectangle.
    static void Circle(const ZeKernelTarget& target, const ZePoint& centre, int32_t radius,
                       const ZeColor& colour) noexcept;
    /// A filled disc with an anti-aliased rim, each pixel blended once; radius 0 or less draws nothing.
    static void FillCircle(const ZeKernelTarget& target, const ZePoint& centre, int32_t radius,
                           const ZeColor& colour) noexcept;

    /// Fills the triangle points[0..2] under the non-zero winding rule, outline included.
    /// Throws std::bad_alloc when the edge lists cannot be allocated (nothing is drawn then).
    static void FillTriangle(const ZeKernelTarget& target, const ZePoint* points, const ZeColor& colour);
    /// Fills the polygon of points + offset (coordinates saturate to the 32-bit range). Throws
    /// std::bad_alloc as FillTriangle.
    static void FillPolygon(const ZeKernelTarget& target, const ZeArray<ZePoint>& points, const ZePoint& offset,
                            const ZeColor& colour);
    /// Fills the polygon of points + offset, each sum truncated toward zero (saturating); a point
    /// with a NaN coordinate draws nothing. Throws std::bad_alloc as FillTriangle.
    static void FillPolygon(const ZeKernelTarget& target, const ZeArray<ZePointD>& points, const ZePoint& offset,
                            const ZeColor& colour);
    /// The scan converter behind the fills: sorts edges (by y1, xFixed, x2, x1, stably) and fills
    /// every pixel between an opening and a closing crossing of each row under the non-zero rule,
    /// each pixel at most once. The list must describe closed outlines. Throws std::bad_alloc when
    /// its working lists cannot be allocated.
    static void FillPolygonEdges(const ZeKernelTarget& target, ZeAlignedArray<ZePolygonEdge, 0>& edges,
                                 const ZeColor& colour);

    /// A filled rectangle (x1 <= x2, y1 <= y2 expected) with anti-aliased corners of the radius
    /// clamped to half the smaller side; a negative radius counts as 0.
    static void FillRoundRectangle(const ZeKernelTarget& target, const ZeRect& rect, int32_t radius,
                                   const ZeColor& colour) noexcept;
    /// The one-pixel outline of the same shape, corners drawn as anti-aliased arcs; the radius is
    /// clamped as for FillRoundRectangle.
    static void RoundRectangle(const ZeKernelTarget& target, const ZeRect& rect, int32_t radius,
                               const ZeColor& colour) noexcept;
    // [/shapes]
};

#define ZE_BLEND_EXTERN_TEMPLATE(value, name) extern template class ZeBitmapBlender<BlendMode::name>;
ZE_BLEND_MODES(ZE_BLEND_EXTERN_TEMPLATE)
#undef ZE_BLEND_EXTERN_TEMPLATE

/// Picks the ZeBitmapBlender instance by a mode number (the drawer's dispatch). A mode outside
/// 1 to 26 draws nothing. Same contracts as the members of the same name.
struct ZeBlendKernels
{
    ZeBlendKernels() = delete;

    static void PutPixel(int32_t mode, const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                         int32_t coverage) noexcept;
    static void BlendPixel(int32_t mode, const ZeColor& colour, const ZeKernelTarget& target, int32_t x, int32_t y,
                           uint32_t& sourcePixel) noexcept;
    static void HLine(int32_t mode, const ZeKernelTarget& target, int32_t x1, int32_t y, int32_t x2,
                      const ZeColor& colour) noexcept;
    static void VLine(int32_t mode, const ZeKernelTarget& target, int32_t x, int32_t y1, int32_t y2,
                      const ZeColor& colour) noexcept;
    static void FillRectangle(int32_t mode, const ZeKernelTarget& target, ZeRect& rect, const ZeColor& colour) noexcept;

    // ---- Blits (same contracts as the ZeBitmapBlender members of the same name) ----
    static void AlphaMask(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelMask& mask,
                          ZePoint maskPosition, const ZeColor& colour) noexcept;
    static void AlphaMask(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeAlphaMask& mask, ZePoint maskPosition,
                          const ZeColor& colour) noexcept;
    static void BitBlt(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                       ZePoint sourcePosition, const ZeColor& colour) noexcept;
    static void BitBlt(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, ZePoint sourcePosition,
                       const ZeColor& colour) noexcept;
    static void PatBlt(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                       ZeRect sourceRect, const ZeColor& colour, int32_t originX, int32_t originY) noexcept;
    static void PatBlt(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, ZeRect sourceRect,
                       const ZeColor& colour, int32_t originX, int32_t originY) noexcept;
    static void RotatedBlt(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                           float sx1, float sy1, float sx2, float sy2, float angle, const ZeColor& colour) noexcept;
    static void RotatedBlt(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, float sy1,
                           float sx2, float sy2, float angle, const ZeColor& colour) noexcept;
    static void StretchBltArc(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                              float sx1, float sy1, float sx2, float sy2, double angle1, double angle2,
                              const ZeColor& colour) noexcept;
    static void StretchBltArc(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, float sy1,
                              float sx2, float sy2, double angle1, double angle2, const ZeColor& colour) noexcept;
    static void StretchBltArc(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                              float sx1, float sy1, float sx2, float sy2, const ZeArcRuns& runs, double angle1,
                              double angle2, const ZeColor& colour) noexcept;
    static void StretchBltArc(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, float sy1,
                              float sx2, float sy2, const ZeArcRuns& runs, double angle1, double angle2,
                              const ZeColor& colour) noexcept;
    static void StretchBlt(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                           float sx1, float sy1, float sx2, float sy2, const ZeColor& colour, int32_t filter) noexcept;
    static void StretchBlt(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, float sy1,
                           float sx2, float sy2, const ZeColor& colour, int32_t filter) noexcept;
    static void StretchBltH(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                            float sx1, int32_t sy1, float sx2, int32_t sy2, const ZeColor& colour) noexcept;
    static void StretchBltH(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, float sx1, int32_t sy1,
                            float sx2, int32_t sy2, const ZeColor& colour) noexcept;
    static void StretchBltV(int32_t mode, const ZeKernelTarget& target, ZeRect rect, const ZeKernelSource& source,
                            int32_t sx1, float sy1, int32_t sx2, float sy2, const ZeColor& colour) noexcept;
    static void StretchBltV(int32_t mode, ZeBitmap& target, ZeRect rect, const ZeBitmap& source, int32_t sx1, float sy1,
                            int32_t sx2, float sy2, const ZeColor& colour) noexcept;
    // ---- end of blits ----

    // [shapes]
    static void Line(int32_t mode, const ZeKernelTarget& target, ZePoint p1, ZePoint p2,
                     const ZeColor& colour) noexcept;
    static void LineTo(int32_t mode, ZeBitmap& target, const ZePoint& point, const ZeColor& colour) noexcept;
    static void Line(int32_t mode, const ZeKernelTarget& target, ZePointD& p1, ZePointD& p2,
                     const ZeColor& colour) noexcept;
    static void LineToF(int32_t mode, ZeBitmap& target, const ZePointD& point, const ZeColor& colour) noexcept;
    static void Circle(int32_t mode, const ZeKernelTarget& target, const ZePoint& centre, int32_t radius,
                       const ZeColor& colour) noexcept;
    static void FillCircle(int32_t mode, const ZeKernelTarget& target, const ZePoint& centre, int32_t radius,
                           const ZeColor& colour) noexcept;
    static void FillTriangle(int32_t mode, const ZeKernelTarget& target, const ZePoint* points, const ZeColor& colour);
    static void FillPolygon(int32_t mode, const ZeKernelTarget& target, const ZeArray<ZePoint>& points,
                            const ZePoint& offset, const ZeColor& colour);
    static void FillPolygon(int32_t mode, const ZeKernelTarget& target, const ZeArray<ZePointD>& points,
                            const ZePoint& offset, const ZeColor& colour);
    static void FillRoundRectangle(int32_t mode, const ZeKernelTarget& target, const ZeRect& rect, int32_t radius,
                                   const ZeColor& colour) noexcept;
    static void RoundRectangle(int32_t mode, const ZeKernelTarget& target, const ZeRect& rect, int32_t radius,
                               const ZeColor& colour) noexcept;
    // [/shapes]
};
