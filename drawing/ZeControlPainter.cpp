// ZeControlPainter: forwarding with the origin offset; ZeControlDrawerToZeBitmap's out-of-line members.
#include "drawing/ZeControlPainter.h"

#include "drawing/ZeControlDrawerToZeBitmap.h"
#include "drawing/ZeDrawer_Internal.h"

#include <algorithm>

ZeControlDrawerToZeBitmap::~ZeControlDrawerToZeBitmap() = default;

ZeControlPainter::ZeControlPainter(ZeDrawer* target, ZeControl* control, ZeVellumar* style, uint8_t paintState) noexcept
    : m_control(control)
    , m_paintState(paintState)
    , m_style(style)
{
    SetTargetDrawer(target);
}

ZeControlPainter::~ZeControlPainter() = default;

ZeRect ZeControlPainter::Moved(ZeRect rect) const noexcept
{
    return ze::detail::OffsetRect(rect, GetOrigin().x, GetOrigin().y);
}

ZePoint ZeControlPainter::Moved(ZePoint point) const noexcept
{
    return ze::detail::OffsetPoint(point, GetOrigin().x, GetOrigin().y);
}

ZePointD ZeControlPainter::Moved(ZePointD point) const noexcept
{
    return ZePointD{point.x + GetOrigin().x, point.y + GetOrigin().y};
}

int32_t ZeControlPainter::GetWidth()
{
    if (GetSizeOverride().x != 0)
        return GetSizeOverride().x;
    return ze::detail::AddSaturated(RequireTargetDrawer().GetWidth(), -std::max(GetOrigin().x, -INT32_MAX));
}

int32_t ZeControlPainter::GetHeight()
{
    if (GetSizeOverride().y != 0)
        return GetSizeOverride().y;
    return ze::detail::AddSaturated(RequireTargetDrawer().GetHeight(), -std::max(GetOrigin().y, -INT32_MAX));
}

ZeRect ZeControlPainter::GetClipRect()
{
    const ZePoint o = GetOrigin();
    return ze::detail::OffsetRect(RequireTargetDrawer().GetClipRect(), -std::max(o.x, -INT32_MAX),
                                  -std::max(o.y, -INT32_MAX));
}

void ZeControlPainter::SetClipRect(ZeRect rect)
{
    RequireTargetDrawer().SetClipRect(Moved(rect));
}

void ZeControlPainter::PatBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend)
{
    RequireTargetDrawer().PatBlt(Moved(dst), source, sourceRect, alpha, blend);
}

void ZeControlPainter::BitBlt(ZeRect dst, const ZeBitmap& source, ZePoint sourcePosition, uint8_t alpha,
                              BlendMode blend)
{
    RequireTargetDrawer().BitBlt(Moved(dst), source, sourcePosition, alpha, blend);
}

void ZeControlPainter::AlphaMask(ZeRect dst, const ZeAlphaMask& mask, ZePoint maskPosition, ZeColor color,
                                 BlendMode blend)
{
    RequireTargetDrawer().AlphaMask(Moved(dst), mask, maskPosition, color, blend);
}

void ZeControlPainter::StretchBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend)
{
    RequireTargetDrawer().StretchBlt(Moved(dst), source, sourceRect, alpha, blend);
}

void ZeControlPainter::StretchBlt(ZeRectD dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha,
                                  BlendMode blend)
{
    const double ox = GetOrigin().x;
    const double oy = GetOrigin().y;
    RequireTargetDrawer().StretchBlt(ZeRectD{dst.x1 + ox, dst.y1 + oy, dst.x2 + ox, dst.y2 + oy}, source, sourceRect,
                                     alpha, blend);
}

void ZeControlPainter::StretchBltH(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha,
                                   BlendMode blend)
{
    RequireTargetDrawer().StretchBltH(Moved(dst), source, sourceRect, alpha, blend);
}

void ZeControlPainter::StretchBltV(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha,
                                   BlendMode blend)
{
    RequireTargetDrawer().StretchBltV(Moved(dst), source, sourceRect, alpha, blend);
}

void ZeControlPainter::RotatedBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, float angle, uint8_t alpha,
                                  BlendMode blend)
{
    RequireTargetDrawer().RotatedBlt(Moved(dst), source, sourceRect, angle, alpha, blend);
}

void ZeControlPainter::StretchBltArc(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, double angleFrom,
                                     double angleTo, uint8_t alpha, BlendMode blend)
{
    RequireTargetDrawer().StretchBltArc(Moved(dst), source, sourceRect, angleFrom, angleTo, alpha, blend);
}

void ZeControlPainter::StretchBltArcRuns(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, ZeArcRuns& runs,
                                         double angleFrom, double angleTo, uint8_t alpha, BlendMode blend)
{
    RequireTargetDrawer().StretchBltArcRuns(Moved(dst), source, sourceRect, runs, angleFrom, angleTo, alpha, blend);
}

void ZeControlPainter::AlignedTextOutDirect(ZeFont& font, ZeRect rect, const ZeString& text, uint8_t flags,
                                            ZeColor color, BlendMode blend)
{
    RequireTargetDrawer().AlignedTextOutDirect(font, rect, text, flags, color, blend);
}

void ZeControlPainter::LineTo(ZePoint point, ZePen pen)
{
    RequireTargetDrawer().LineTo(Moved(point), pen);
}

void ZeControlPainter::Line(ZePoint from, ZePoint to, ZePen pen)
{
    RequireTargetDrawer().Line(Moved(from), Moved(to), pen);
}

void ZeControlPainter::LineToF(ZePointD point, ZePen pen)
{
    RequireTargetDrawer().LineToF(Moved(point), pen);
}

void ZeControlPainter::Line(ZePointD from, ZePointD to, ZePen pen)
{
    RequireTargetDrawer().Line(Moved(from), Moved(to), pen);
}

void ZeControlPainter::LineToF()
{
    RequireTargetDrawer().LineToF();
}

void ZeControlPainter::Rectangle(ZeRect rect, ZeColor color, BlendMode blend)
{
    RequireTargetDrawer().Rectangle(Moved(rect), color, blend);
}

void ZeControlPainter::FillRectangle(ZeRect rect, ZeColor color, BlendMode blend)
{
    RequireTargetDrawer().FillRectangle(Moved(rect), color, blend);
}

void ZeControlPainter::FillRectangleGradient(ZeRect rect, ZeColor first, ZeColor second, int32_t direction,
                                             BlendMode blend)
{
    RequireTargetDrawer().FillRectangleGradient(Moved(rect), first, second, direction, blend);
}

void ZeControlPainter::RoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend)
{
    RequireTargetDrawer().RoundRectangle(Moved(rect), radius, color, blend);
}

void ZeControlPainter::FillRoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend)
{
    RequireTargetDrawer().FillRoundRectangle(Moved(rect), radius, color, blend);
}

void ZeControlPainter::Circle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend)
{
    RequireTargetDrawer().Circle(Moved(centre), radius, color, blend);
}

void ZeControlPainter::FillCircle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend)
{
    RequireTargetDrawer().FillCircle(Moved(centre), radius, color, blend);
}

void ZeControlPainter::FillTriangle(ZePoint p1, ZePoint p2, ZePoint p3, ZeColor color, BlendMode blend)
{
    RequireTargetDrawer().FillTriangle(Moved(p1), Moved(p2), Moved(p3), color, blend);
}

void ZeControlPainter::PolyLine(const ZeArray<ZePoint>& points, ZePen pen, ZePoint offset)
{
    RequireTargetDrawer().PolyLine(points, pen, Moved(offset));
}

void ZeControlPainter::PolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset)
{
    RequireTargetDrawer().PolyLine(points, pen, Moved(offset));
}

void ZeControlPainter::FillPolygon(const ZeArray<ZePoint>& points, ZeColor color, BlendMode blend, ZePoint offset)
{
    RequireTargetDrawer().FillPolygon(points, color, blend, Moved(offset));
}

void ZeControlPainter::FillPolygon(const ZeArray<ZePointD>& points, ZeColor color, BlendMode blend, ZePoint offset)
{
    RequireTargetDrawer().FillPolygon(points, color, blend, Moved(offset));
}

void ZeControlPainter::PaintHorizontalPolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset)
{
    RequireTargetDrawer().PaintHorizontalPolyLine(points, pen, Moved(offset));
}

void ZeControlPainter::PaintHorizontalGraph(ZeArray<ZePointD>& points, int32_t baseLineY, ZeGraphColorSource& colors,
                                            BlendMode blend, ZePoint offset)
{
    RequireTargetDrawer().PaintHorizontalGraph(points, baseLineY, colors, blend, Moved(offset));
}

void ZeControlPainter::PaintHorizontalIntervalGraph(ZeArray<ZePointD>& upper, const ZeArray<ZePointD>& lower,
                                                    ZeColor color, BlendMode blend, ZePoint offset)
{
    RequireTargetDrawer().PaintHorizontalIntervalGraph(upper, lower, color, blend, Moved(offset));
}

void ZeControlPainter::SetPixel(ZePoint point, ZeColor color)
{
    RequireTargetDrawer().SetPixel(Moved(point), color);
}
