// ZeDrawerToZeBitmap: the software drawer that paints every primitive into a ZeBitmap through the blend kernels.
#pragma once

#include "drawing/ZeDrawer.h"

#include <cstdint>

/// Paints into a target ZeBitmap (a window's back buffer or any off-screen image) by handing each
/// primitive to the kernel of its blend mode (drawing/kernels/): the mode is resolved once per
/// call, the kernels clip to the target's clip rectangle, and a mode outside 1 to 26 paints
/// nothing. Copy-mode BitBlt and opaque FillRectangle are plain row copies and fills.
///
/// The clip rectangle is the target's: SetClipRect bounds it to the bitmap. The int and double pen
/// positions of LineTo, LineToF and PolyLine live in the target bitmap, so every drawer on one
/// bitmap shares them; the path point count lives here.
///
/// Every primitive changes only pixels inside the clip rectangle and, except SetPixel, marks the
/// target modified when it may have changed pixels. Without a target nothing is painted and the
/// size and clip are empty. Primitives never throw: a failure of a service they call (memory for
/// a polygon's edges, a glyph's rendering) is logged as "SYSTEM EXCEPTION! ZeDrawerToZeBitmap::"
/// and the primitive's name, and the primitive returns with what it had painted.
///
/// The target is borrowed (not owned). Style questions forward to the target drawer (ZeDrawer).
class ZeDrawerToZeBitmap : public ZeDrawer
{
public:
    ZeDrawerToZeBitmap() noexcept = default;
    explicit ZeDrawerToZeBitmap(ZeBitmap* target) noexcept
        : m_target(target)
    {
    }
    ~ZeDrawerToZeBitmap() override;

    ZeBitmap* GetTarget() const noexcept { return m_target; }
    void SetTarget(ZeBitmap* target) noexcept { m_target = target; }
    /// Allows a system drawing path for opaque round shapes; no such path exists here, so the
    /// kernels paint every shape and the flag is only kept.
    bool GetGDIShapes() const noexcept { return m_gdiShapes != 0; }
    void SetGDIShapes(bool on) noexcept { m_gdiShapes = on ? 1 : 0; }
    /// LineTo and LineToF points given since the current path began.
    int32_t GetPathPointCount() const noexcept { return m_pathPointCount; }

    /// False for an empty (or palette-mode) source, which then paints nothing; sources need no
    /// other preparation here.
    static bool PrepareBitmap(const ZeBitmap& source) noexcept;
    /// The target pixel inside the clip rectangle, opaque black (0, 0, 0, 255) outside it.
    ZeColor GetPixel(ZePoint point) const noexcept;

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    ZeRect GetClipRect() override;
    void SetClipRect(ZeRect rect) override;

    void PatBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void BitBlt(ZeRect dst, const ZeBitmap& source, ZePoint sourcePosition, uint8_t alpha, BlendMode blend) override;
    void AlphaMask(ZeRect dst, const ZeAlphaMask& mask, ZePoint maskPosition, ZeColor color, BlendMode blend) override;
    using ZeDrawer::StretchBlt;
    void StretchBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void StretchBltH(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void StretchBltV(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void RotatedBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, float angle, uint8_t alpha,
                    BlendMode blend) override;
    void StretchBltArc(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, double angleFrom, double angleTo,
                       uint8_t alpha, BlendMode blend) override;
    void StretchBltArcRuns(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, ZeArcRuns& runs, double angleFrom,
                           double angleTo, uint8_t alpha, BlendMode blend) override;
    /// One AlphaMask kernel call per glyph that has an image, at the glyph's box; lines that would
    /// start below the rectangle are not painted. Coordinates beyond +-2^30 are pulled in to it.
    void AlignedTextOutDirect(ZeFont& font, ZeRect rect, const ZeString& text, uint8_t flags, ZeColor color,
                              BlendMode blend) override;

    void LineTo(ZePoint point, ZePen pen) override;
    void Line(ZePoint from, ZePoint to, ZePen pen) override;
    void LineToF(ZePointD point, ZePen pen) override;
    void Line(ZePointD from, ZePointD to, ZePen pen) override;
    void LineToF() override;

    void Rectangle(ZeRect rect, ZeColor color, BlendMode blend) override;
    void FillRectangle(ZeRect rect, ZeColor color, BlendMode blend) override;
    void FillRectangleGradient(ZeRect rect, ZeColor first, ZeColor second, int32_t direction, BlendMode blend) override;
    void RoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend) override;
    /// The radius is capped at (min(width, height) - 1) / 2 first.
    void FillRoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend) override;
    void Circle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend) override;
    void FillCircle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend) override;
    void FillTriangle(ZePoint p1, ZePoint p2, ZePoint p3, ZeColor color, BlendMode blend) override;

    void PolyLine(const ZeArray<ZePoint>& points, ZePen pen, ZePoint offset) override;
    void PolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset) override;
    void FillPolygon(const ZeArray<ZePoint>& points, ZeColor color, BlendMode blend, ZePoint offset) override;
    void FillPolygon(const ZeArray<ZePointD>& points, ZeColor color, BlendMode blend, ZePoint offset) override;
    void PaintHorizontalPolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset) override;
    void PaintHorizontalGraph(ZeArray<ZePointD>& points, int32_t baseLineY, ZeGraphColorSource& colors, BlendMode blend,
                              ZePoint offset) override;
    void PaintHorizontalIntervalGraph(ZeArray<ZePointD>& upper, const ZeArray<ZePointD>& lower, ZeColor color,
                                      BlendMode blend, ZePoint offset) override;
    void SetPixel(ZePoint point, ZeColor color) override;

private:
    /// The target ready for a kernel of this mode: null when there is none, it is empty, or the
    /// mode paints nothing.
    ZeBitmap* Paintable(BlendMode blend) const noexcept;

    ZeBitmap* m_target = nullptr;
    uint8_t m_gdiShapes = 0;
    int32_t m_pathPointCount = 0;
};
