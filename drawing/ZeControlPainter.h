// ZeControlPainter: the forwarding drawer that paints one control into its window's drawer, in the control's
// own coordinates.
#pragma once

#include "drawing/ZeDrawer.h"

#include <cstdint>

class ZeControl;
class ZeVellumar;

/// Passes every primitive to the target drawer (the window's drawer) with the origin offset (the
/// control's position in the window) added to every position: rectangles, points and the offset
/// argument of the polyline, polygon and graph slots; other arguments pass unchanged. Text passes
/// without the offset, because ZeDrawer::AlignedTextOut has already added it. The clip rectangle
/// reads back less the offset and is set plus the offset; the size is the size override, or the
/// target's size less the offset where the override is 0. Additions saturate, so huge positions
/// cannot overflow.
///
/// The painter keeps the painted control, its paint state and the style (none owned; the control
/// may be null); the paint state slots answer from its own byte, the other style slots forward to
/// the target drawer. A target drawer must be set before anything is painted. GUI thread.
class ZeControlPainter : public ZeDrawer
{
public:
    ZeControlPainter() noexcept = default;
    ZeControlPainter(ZeDrawer* target, ZeControl* control, ZeVellumar* style, uint8_t paintState) noexcept;
    ~ZeControlPainter() override;

    ZeControl* GetControl() const noexcept { return m_control; }
    ZeVellumar* GetStyle() const noexcept { return m_style; }

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    uint8_t GetPaintState() override { return m_paintState; }
    void SetPaintState(uint8_t state) override { m_paintState = state; }
    ZeRect GetClipRect() override;
    void SetClipRect(ZeRect rect) override;

    void PatBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void BitBlt(ZeRect dst, const ZeBitmap& source, ZePoint sourcePosition, uint8_t alpha, BlendMode blend) override;
    void AlphaMask(ZeRect dst, const ZeAlphaMask& mask, ZePoint maskPosition, ZeColor color, BlendMode blend) override;
    void StretchBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    /// Forwarded with the fraction kept, so a GPU target can use it.
    void StretchBlt(ZeRectD dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void StretchBltH(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void StretchBltV(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) override;
    void RotatedBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, float angle, uint8_t alpha,
                    BlendMode blend) override;
    void StretchBltArc(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, double angleFrom, double angleTo,
                       uint8_t alpha, BlendMode blend) override;
    void StretchBltArcRuns(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, ZeArcRuns& runs, double angleFrom,
                           double angleTo, uint8_t alpha, BlendMode blend) override;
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
    ZeRect Moved(ZeRect rect) const noexcept;
    ZePoint Moved(ZePoint point) const noexcept;
    ZePointD Moved(ZePointD point) const noexcept;

    ZeControl* m_control = nullptr;
    uint8_t m_paintState = 0;
    ZeVellumar* m_style = nullptr;
};
