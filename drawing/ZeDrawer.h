// ZeDrawer: the paint device every control, content and style paints through, its value records and its scoped
// clip guard.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeForward.h"
#include "core/ZeObject.h"
#include "core/ZeRect.h"
#include "drawing/kernels/ZeBlendModes.h"

#include <cstdint>

class ZeAlphaMask;
class ZeArcRuns;
class ZeBitmap;
class ZeFont;

/// What the line primitives take: colour, width (used by GPU drawers only; the bitmap drawer's
/// lines are one pixel wide) and blend mode. A plain value.
struct ZePen
{
    ZeColor color;
    int32_t width = 1;
    BlendMode blend = BlendMode::AlphaBlend;
};

/// The colours a graph fill asks for by relative position (0 to 1) along the graph.
class ZeGraphColorSource
{
public:
    virtual ~ZeGraphColorSource() = default;
    /// True when the graph and its base line have one colour.
    virtual bool IsSingleColor() = 0;
    virtual ZeColor GetColor(float position) = 0;
    /// The colour of the base line; the drawers ask at position 0.
    virtual ZeColor GetBaseColor(float position) = 0;
};

/// The graph colours the framework uses: a graph colour and a base colour, whatever the position.
class ZeGraphColorPair final : public ZeGraphColorSource
{
public:
    ZeGraphColorPair(ZeColor color, ZeColor baseColor) noexcept
        : m_color(color)
        , m_baseColor(baseColor)
    {
    }
    bool IsSingleColor() override { return m_color == m_baseColor; }
    ZeColor GetColor(float) override { return m_color; }
    ZeColor GetBaseColor(float) override { return m_baseColor; }
    /// Multiplies the alpha of both colours by the factor, clamped to 0..255 and truncated.
    void ScaleAlpha(double factor) noexcept
    {
        m_color.a = ScaledAlpha(m_color.a, factor);
        m_baseColor.a = ScaledAlpha(m_baseColor.a, factor);
    }
    static uint8_t ScaledAlpha(uint8_t alpha, double factor) noexcept
    {
        const double a = static_cast<double>(alpha) * factor;
        return static_cast<uint8_t>(a >= 255.0 ? 255.0 : (a > 0.0 ? a : 0.0));
    }

private:
    ZeColor m_color;
    ZeColor m_baseColor;
};

/// A rectangle as panels, displays and selections paint it (ZeDrawer::PaintShapedRectangle). A colour
/// whose alpha is 0 is not painted. Shape types 0 to 11: 0 plain, 1 rounded, 2 frame with round outer
/// corners, 3 left bar, 4 right bar, 5 both side bars, 6 top bar, 7 bottom bar, 8 top and bottom
/// bars, 9 bevelled corners, 10 bevelled frame, 11 fill only. Gradient styles as
/// ZeDrawer::FillRectangleGradientStyle.
struct ZeShapedRectangle
{
    ZeRect rect;
    BlendMode borderBlend = BlendMode::AlphaBlend;
    BlendMode fillBlend = BlendMode::AlphaBlend;
    int32_t borderWidth = 0;
    int32_t cornerSize = 0;
    ZeColor borderColor;
    ZeColor fillColor;
    ZeColor fillColor2;
    int32_t gradientStyle = 0;
    int32_t shapeType = 0;
};

/// The paint device: every primitive the GUI paints with, the style questions painting code asks
/// (fonts, colours, images, masks, metrics, scale) and the clip rectangle. Painting code never
/// knows which drawer it has.
///
/// Geometry is in target pixels; rectangles are inclusive and empty when x2 < x1 or y2 < y1 (the
/// rectangle and round-rectangle primitives swap such corners first). Blend modes outside 1 to 26,
/// empty rectangles, empty bitmaps and colours of alpha 0 (for the alpha modes) paint nothing.
/// Primitives report no errors; the operations written once here reach the target only through
/// the virtual slots, so a drawer that overrides a slot changes what they paint.
///
/// The style slots (GetStdIcon to SetPaintState) forward to the target drawer; a drawer bound to a
/// control answers them itself. A drawer without a target drawer must not be asked them.
///
/// Ownership: a drawer owns nothing; bitmaps, masks, fonts, the target drawer, the control and the
/// style belong to their owners. GUI thread; one pass of painting or measuring.
class ZeDrawer : public ZeObject
{
public:
    ZeDrawer() noexcept = default;
    ZeDrawer(const ZeDrawer&) = delete;
    ZeDrawer& operator=(const ZeDrawer&) = delete;
    ~ZeDrawer() override;

    // ---- Size and style questions ----
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    /// The style's standard icon (painted tinted through AlphaMask); may be null.
    virtual ZeAlphaMask* GetStdIcon(int32_t index);
    /// The style's standard bitmap; may be null.
    virtual ZeBitmap* GetStdBitmap(int32_t index);
    /// -1 is the bound control's own font index.
    virtual ZeFont* GetStyleFont(int32_t index);
    /// Colour 0 "text", 1 "shape", 2 "red", 3 "green", 4 "blue", adapted to the control and paint state.
    virtual ZeColor GetStyleColor(int32_t index);
    virtual ZeColor AdjustColor(ZeColor color);
    /// One of the 50 named metrics (kStyleMetricNames).
    virtual int32_t GetStyleMetric(int32_t index);
    virtual int32_t ScaleX(int32_t length);
    virtual int32_t ScaleY(int32_t length);
    virtual uint8_t GetPaintState();
    virtual void SetPaintState(uint8_t state);

    // ---- Clip rectangle ----
    virtual ZeRect GetClipRect() = 0;
    /// Bounded to the target by the drawer; may come out empty.
    virtual void SetClipRect(ZeRect rect) = 0;

    // ---- Blits (alpha 0..255 modulates the source; the blit colour is white with that alpha) ----
    /// Tiles the source rectangle over dst from dst's top-left corner.
    virtual void PatBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) = 0;
    /// Copies the dst-sized area at sourcePosition 1:1.
    virtual void BitBlt(ZeRect dst, const ZeBitmap& source, ZePoint sourcePosition, uint8_t alpha, BlendMode blend) = 0;
    /// Paints the colour through the mask from maskPosition on.
    virtual void AlphaMask(ZeRect dst, const ZeAlphaMask& mask, ZePoint maskPosition, ZeColor color,
                           BlendMode blend) = 0;
    /// Scales the source rectangle onto dst.
    virtual void StretchBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) = 0;
    /// With a fractional destination; this form rounds each coordinate to the nearest integer (halves
    /// to even) and calls the integer form. A coordinate that is NaN paints nothing; huge ones saturate.
    virtual void StretchBlt(ZeRectD dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend);
    /// Stretches horizontally only, repeating the source rows downwards.
    virtual void StretchBltH(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) = 0;
    /// Stretches vertically only, repeating the source columns rightwards.
    virtual void StretchBltV(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend) = 0;
    /// The source rectangle turned by angle (radians) about dst's centre.
    virtual void RotatedBlt(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, float angle, uint8_t alpha,
                            BlendMode blend) = 0;
    /// A stretched copy limited to the sector between the two angles (0 straight down, clockwise).
    virtual void StretchBltArc(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, double angleFrom, double angleTo,
                               uint8_t alpha, BlendMode blend) = 0;
    /// StretchBltArc for a caller that draws the same sector again and again: runs (the caller's, kept
    /// between calls) may be prepared for dst's size and the angles and then reused while they stay the
    /// same. The pixels are those of StretchBltArc; this form calls it and leaves runs alone.
    virtual void StretchBltArcRuns(ZeRect dst, const ZeBitmap& source, ZeRect sourceRect, ZeArcRuns& runs,
                                   double angleFrom, double angleTo, uint8_t alpha, BlendMode blend);
    /// Text laid out and aligned in rect, without shadow and without the origin offset: the slot
    /// that AlignedTextOut calls. Flags as AlignedTextOut.
    virtual void AlignedTextOutDirect(ZeFont& font, ZeRect rect, const ZeString& text, uint8_t flags, ZeColor color,
                                      BlendMode blend) = 0;

    // ---- Lines and paths ----
    /// A path is LineTo calls closed by LineToF(): the first point only places the int pen, every
    /// later one draws from the pen to the point in the pen's colour and blend mode.
    virtual void LineTo(ZePoint point, ZePen pen) = 0;
    virtual void Line(ZePoint from, ZePoint to, ZePen pen) = 0;
    /// As LineTo with the double pen and an anti-aliased line; shares LineTo's path.
    virtual void LineToF(ZePointD point, ZePen pen) = 0;
    virtual void Line(ZePointD from, ZePointD to, ZePen pen) = 0;
    /// Ends the current path.
    virtual void LineToF() = 0;

    // ---- Shapes ----
    /// One-pixel outline.
    virtual void Rectangle(ZeRect rect, ZeColor color, BlendMode blend) = 0;
    virtual void FillRectangle(ZeRect rect, ZeColor color, BlendMode blend) = 0;
    /// Direction 1 horizontal (first colour at the left), any other vertical (first at the top).
    virtual void FillRectangleGradient(ZeRect rect, ZeColor first, ZeColor second, int32_t direction,
                                       BlendMode blend) = 0;
    virtual void RoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend) = 0;
    virtual void FillRoundRectangle(ZeRect rect, int32_t radius, ZeColor color, BlendMode blend) = 0;
    virtual void Circle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend) = 0;
    virtual void FillCircle(ZePoint centre, int32_t radius, ZeColor color, BlendMode blend) = 0;
    virtual void FillTriangle(ZePoint p1, ZePoint p2, ZePoint p3, ZeColor color, BlendMode blend) = 0;

    // ---- Point arrays (offset added to every point) ----
    virtual void PolyLine(const ZeArray<ZePoint>& points, ZePen pen, ZePoint offset) = 0;
    virtual void PolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset) = 0;
    virtual void FillPolygon(const ZeArray<ZePoint>& points, ZeColor color, BlendMode blend, ZePoint offset) = 0;
    virtual void FillPolygon(const ZeArray<ZePointD>& points, ZeColor color, BlendMode blend, ZePoint offset) = 0;
    /// A polyline whose x rises point by point.
    virtual void PaintHorizontalPolyLine(const ZeArray<ZePointD>& points, ZePen pen, ZePoint offset) = 0;
    /// The area between the graph and the base line y. The array gets two points appended for the
    /// duration of the call and has its former content afterwards.
    virtual void PaintHorizontalGraph(ZeArray<ZePointD>& points, int32_t baseLineY, ZeGraphColorSource& colors,
                                      BlendMode blend, ZePoint offset) = 0;
    /// The band between an upper and a lower graph. The upper array gets the lower points appended
    /// for the duration of the call and has its former content afterwards.
    virtual void PaintHorizontalIntervalGraph(ZeArray<ZePointD>& upper, const ZeArray<ZePointD>& lower, ZeColor color,
                                              BlendMode blend, ZePoint offset) = 0;
    /// Replaces the pixel (no blending) inside the clip rectangle.
    virtual void SetPixel(ZePoint point, ZeColor color) = 0;

    // ---- Operations written once on the slots (ZeDrawer_Base.cpp) ----

    /// Text alignment flags: bit 0 centred, bit 1 right, both justified; 8 middle, 4 bottom; 0x10 one line.
    static constexpr uint8_t kAlignCentre = 0x01;
    static constexpr uint8_t kAlignRight = 0x02;
    static constexpr uint8_t kAlignJustify = 0x03;
    static constexpr uint8_t kAlignBottom = 0x04;
    static constexpr uint8_t kAlignMiddle = 0x08;
    static constexpr uint8_t kAlignOneLine = 0x10;

    /// The text entry of painting code: nothing for alpha 0 or a font without a face; the rectangle
    /// moves by the origin offset; with a text shadow alpha and a line height above 10 pixels the
    /// shadow (inverted colour) is painted one pixel down and right first. Never throws.
    void AlignedTextOut(ZeFont& font, ZeRect rect, const ZeString& text, uint8_t flags, ZeColor color,
                        BlendMode blend) noexcept;

    /// Layout flags of a bitmap part: 0 stretch (StretchBlt), 1 stretch vertically and repeat
    /// horizontally (StretchBltV), 2 the other way (StretchBltH), 3 tile (PatBlt); bit 2 set paints
    /// nothing. Other values throw ZeException "Invalid bitmap layout flags specified for processing.".
    void PaintImageLayout(ZeRect destination, const ZeBitmap& source, ZeRect sourceRect, int32_t layout, uint8_t alpha,
                          BlendMode blend);
    /// A nine-part image: corners of cornerSize keep their size (scaled down, never up, when the
    /// destination cannot hold two of them or scale is not 1), edges and centre painted by their
    /// layout flags. Returns the scale used. Throws what PaintImageLayout throws.
    double PaintImageWithCorners(ZeRect destination, const ZeBitmap& source, ZeRect sourceRect, ZePoint cornerSize,
                                 int32_t centreLayout, int32_t topBottomLayout, int32_t leftRightLayout, uint8_t alpha,
                                 BlendMode blend, double scale);
    /// Fits the image (imageWidth x imageHeight, or the source rectangle when imageWidth < 0) into
    /// target keeping its proportions, never enlarging: flags 0x04 stretch to the width, else 0x01
    /// left, 0x02 right, else centred; 0x20 stretch to the height, else 0x08 top, 0x10 bottom, else
    /// centred. Returns the rectangle painted, (0, 0, -1, -1) when nothing was.
    ZeRect PaintImageFitted(ZeRect target, const ZeBitmap& source, ZeRect sourceRect, uint8_t flags, uint8_t alpha,
                            BlendMode blend, int32_t imageWidth, int32_t imageHeight);
    /// The same fit for an alpha mask painted in a colour; size -1 wide means the source rectangle.
    ZeRect DrawAlphaMaskFitted(ZeRect target, ZeAlphaMask& mask, ZeRect sourceRect, uint8_t flags, ZeColor color,
                               BlendMode blend, int32_t imageWidth, int32_t imageHeight);
    /// The whole image 1:1 centred on the point: its first pixel at centre - size / 2 (halves
    /// rounded toward zero).
    void BitBltCentered(ZePoint centre, const ZeBitmap& image, uint8_t alpha, BlendMode blend);
    /// Covers the destination with unscaled tiles of the source rectangle, the last ones cut.
    void TileBitBlt(ZeRect destination, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend);
    /// The whole bitmap stretched to width x height around the centre.
    void StretchBltCentered(ZePoint centre, const ZeBitmap& source, int32_t width, int32_t height, uint8_t alpha,
                            BlendMode blend);
    /// The bitmap stretched to the destination's width with its proportions, less cutRows at the
    /// bottom; below it the last cut rows stretched, or a fill in the colour. Returns the destination.
    ZeRect StretchBltFitWidth(ZeRect destination, const ZeBitmap& source, int32_t cutRows, ZeColor color, uint8_t alpha,
                              BlendMode blend);
    /// The source rectangle stretched across the width and repeated down the height in bands.
    void StretchBltTileV(ZeRect destination, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend);
    /// The source rectangle stretched down the height and repeated across the width in bands.
    void StretchBltTileH(ZeRect destination, const ZeBitmap& source, ZeRect sourceRect, uint8_t alpha, BlendMode blend);
    /// One-pixel lines by FillRectangle; the ends in either order.
    void HorizontalLine(int32_t x1, int32_t y, int32_t x2, ZeColor color, BlendMode blend);
    void VerticalLine(int32_t x, int32_t y1, int32_t y2, ZeColor color, BlendMode blend);
    /// A rubber-band selection: the corners ordered in place, a fill at about a fifth of the colour's
    /// alpha and an opaque outline. The first form takes a colour as 0x00BBGGRR.
    void DrawSelectionRect(ZeRect& rect, uint32_t color);
    void DrawSelectionRect(ZeRect& rect, ZeColor color);
    /// A two-colour gradient as one FillRectangle per visible column (direction 1) or row.
    void FillGradientByLines(ZeRect rect, ZeColor first, ZeColor second, int32_t direction, BlendMode blend);
    /// First half (up to the middle) first to second, the rest back; direction 2 splits rows.
    void FillRectangleMirroredGradient(ZeRect rect, ZeColor a, ZeColor b, int32_t direction, BlendMode blend);
    /// Styles 0 vertical A-B, 1 B-A, 2 A-B-A, 3 B-A-B, 4 to 7 the same horizontally; others nothing.
    void FillRectangleGradientStyle(ZeRect rect, ZeColor a, ZeColor b, int32_t style, BlendMode blend);
    void PaintShapedRectangle(const ZeShapedRectangle& shape);
    void PaintSideBars(const ZeShapedRectangle& shape, int32_t inset, bool left, bool right);
    void PaintTopBottomBars(const ZeShapedRectangle& shape, int32_t inset, bool top, bool bottom);

    // ---- State ----
    ZeDrawer* GetTargetDrawer() const noexcept { return m_targetDrawer; }
    void SetTargetDrawer(ZeDrawer* drawer) noexcept { m_targetDrawer = drawer; }
    ZePoint GetOrigin() const noexcept { return m_origin; }
    void SetOrigin(ZePoint origin) noexcept { m_origin = origin; }
    /// 0 in a dimension means the target drawer's size less the origin.
    ZePoint GetSizeOverride() const noexcept { return m_sizeOverride; }
    void SetSizeOverride(ZePoint size) noexcept { m_sizeOverride = size; }
    uint8_t GetTextShadowAlpha() const noexcept { return m_textShadowAlpha; }
    void SetTextShadowAlpha(uint8_t alpha) noexcept { m_textShadowAlpha = alpha; }

    /// The names of the style metrics, indexed as GetStyleMetric takes them.
    static constexpr int32_t kStyleMetricCount = 50;
    static const char* const kStyleMetricNames[kStyleMetricCount];

protected:
    /// The target drawer, asserted present (the style slots need one).
    ZeDrawer& RequireTargetDrawer() const noexcept;

private:
    ZeDrawer* m_targetDrawer = nullptr;
    ZePoint m_origin;
    ZePoint m_sizeOverride;
    uint8_t m_textShadowAlpha = 0;
};

/// Narrows a drawer's clip rectangle for a scope: keeps the current clip, sets its intersection
/// with the requested rectangle, and gives the kept clip back when it ends. When the intersection
/// is empty nothing is set and IsEmpty() tells the caller to skip painting. The drawer must
/// outlive the guard. Never throws.
class ZeDrawerStateGuard
{
public:
    ZeDrawerStateGuard(ZeDrawer& drawer, const ZeRect& clip) noexcept;
    ~ZeDrawerStateGuard();
    ZeDrawerStateGuard(const ZeDrawerStateGuard&) = delete;
    ZeDrawerStateGuard& operator=(const ZeDrawerStateGuard&) = delete;

    bool IsEmpty() const noexcept { return m_empty; }
    /// Gives the kept clip back now (once).
    void Restore() noexcept;

private:
    ZeDrawer& m_drawer;
    ZeRect m_kept;
    bool m_empty = false;
    bool m_armed = false;
};
