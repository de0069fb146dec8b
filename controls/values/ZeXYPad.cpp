// ZeXYPad: positions and weights, the drag and key model, painting and help.
#include "controls/values/ZeXYPad.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeStandardControls_Internal.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
using namespace ze::detail;

// Floor for distances and sums that are divided by in the weight code, and the threshold below
// which a reference coordinate counts as zero.
constexpr double kTiny = 1e-10;

// Scales the alpha by factor / 256. Adding 1 first lets a full alpha yield the factor itself: 255
// with factor 40 gives 256 * 40 / 256 = 40, and 127 gives 20. An alpha of 0 stays 0 for factors
// below 256.
ZeColor WithAlpha(ZeColor c, int32_t factor) noexcept
{
    c.a = static_cast<uint8_t>(((c.a + 1) * factor) / 256);
    return c;
}

// Scales (2x - 1, 2y - 1) back onto the unit circle when it lies outside.
void KeepInCircle(double& x, double& y) noexcept
{
    // The unit square is mapped to -1..1 so that the circle's centre is the origin. The corner (1,
    // 1) has length 1.414, is scaled to (0.707, 0.707) and comes back as about (0.854, 0.854); a
    // point on or inside the circle is unchanged.
    double u = 2.0 * x - 1.0;
    double v = 2.0 * y - 1.0;
    const double length = std::sqrt(u * u + v * v);
    if (length > 1.0)
    {
        u /= length;
        v /= length;
    }
    x = u / 2.0 + 0.5;
    y = v / 2.0 + 0.5;
}

const char* const kHalves =
    "If the mouse cursor is in the lower/right half of the XY pad, only X value will be edited. "
    "If it is in the upper/left half, only Y value will be edited.";

// Appends the shared sentence about the two halves, so the passed text has to end with a space.
void AddHalvesItem(ZeXMLElement& element, const char* text)
{
    AddHelpItem(element, (std::string(text) + kHalves).c_str());
}
} // namespace

ZeXYPad::ZeXYPad(ZeControl* parent, const ZeString& id, const ZeString& xAxisName, ZeValueBinding* xBinding,
                 const ZeString& yAxisName, ZeValueBinding* yBinding, bool ownsX, bool ownsY, int32_t pointCount)
    : ZeValueControl(parent, id, xBinding, ownsX, yBinding, ownsY)
    , xName(xAxisName)
    , yName(yAxisName)
{
    valueFlags.keepOrder = true;
    Actualise();
    controlType = 5;
    layoutPlacement = 0;
    flags.layoutSaveRatioX = true;
    flags.layoutSaveRatioY = true;
    // Its texts keep their case whatever the style's capitals setting.
    flags.captionTextOption = false;
    // Fills the per-point contents and colours and picks the square or circular shape. The colour
    // list is still empty here, so the early return for an unchanged count cannot skip this first
    // setup.
    SetPointCount(pointCount);
}

ZeXYPad::~ZeXYPad() = default;

// Changes the number of points; a negative count becomes 0. Four points make a square pad, any
// other count a circular one, whose positions are kept inside the circle. When the count changes,
// every point colour is replaced, so custom colours must be set after this call.
void ZeXYPad::SetPointCount(int32_t count)
{
    count = std::max(count, 0);
    if (count == GetPointCount() && !pointColors.empty())
        return;
    if (count != 4)
        shape |= kCircular;
    else
        shape &= static_cast<uint8_t>(~kCircular);
    // Points that remain keep their contents; only added ones start with an empty text.
    pointContents.resize(static_cast<size_t>(count), ZeContentPtr(ZeString(), 24));
    pointColors.assign(static_cast<size_t>(count), ZeColor::FromRGBA(0, 0, 0, 0));
    SetPointColors(0.5, 0.5);
}

// Switches to a pad that shows contents at its points instead of value texts and axis names.
// PaintPad draws those contents only for four points, so with another count they are stored but
// not painted.
void ZeXYPad::SetupMorphPad(int32_t count)
{
    SetPointCount(count);
    options &= static_cast<uint8_t>(~(kShowValueText | kNamedValueText | kShowAxisNames));
    options |= kShowPointContents;
    shape &= static_cast<uint8_t>(~kReferenceLines);
}

void ZeXYPad::SetPointColors(double saturation, double value)
{
    const int32_t n = GetPointCount();
    for (int32_t i = 0; i < n; ++i)
    {
        ZeColor c = ZeColor::FromRGBA(0, 0, 0, 255);
        // The hues are spread evenly over i / n, which stays below 1, so the last point does not
        // repeat the first one's hue. Four points get 0, 0.25, 0.5 and 0.75.
        c.SetHSVFloat(static_cast<float>(static_cast<double>(i) / n), static_cast<float>(saturation),
                      static_cast<float>(value));
        pointColors[static_cast<size_t>(i)] = c;
    }
}

// Selects where the distance exponent lives. A reference to an outside variable is kept as a
// pointer, so that variable has to outlive its use by the pad. A plain value is written through
// the current pointer, which may still be an outside variable bound earlier. A reference with
// neither returns to the pad's own exponent.
void ZeXYPad::BindExponent(const ZeDoubleReference& reference)
{
    if (reference.target != &reference.value)
    {
        m_exponent = reference.target;
        m_exponentChanged = true;
    }
    else if (reference.assigned)
    {
        if (*m_exponent != reference.value)
            *m_exponent = reference.value;
        m_exponentChanged = true;
    }
    else
        m_exponent = &m_ownExponent;
}

// Gives the position in screen orientation, with y growing downwards, or (-1, -1) unless both
// bindings exist. The circle limit is applied to the returned pair only; the bindings keep their
// values.
void ZeXYPad::GetPosition(double& x, double& y)
{
    if (!binding || !maxBinding)
    {
        x = y = -1.0;
        return;
    }
    x = binding->GetNormalized();
    y = maxBinding->GetNormalized();
    // With upward Y, a normalized value of 0.2 is shown at 0.8 of the height from the top.
    if (shape & kYUpwards)
        y = 1.0 - y;
    if (shape & kCircular)
        KeepInCircle(x, y);
}

ZePoint ZeXYPad::PositionToPixel(double x, double y)
{
    // Pad rectangles include their last pixel, hence the + 1 in the size: for x1 = 0 and x2 = 99,
    // a position of 0.5 lands on pixel 50.
    const ZeRect r = GetPadRect();
    return ZePoint{r.x1 + static_cast<int32_t>((r.x2 - r.x1 + 1) * x),
                   r.y1 + static_cast<int32_t>((r.y2 - r.y1 + 1) * y)};
}

ZePoint ZeXYPad::GetHandlePixel()
{
    if (!binding || !maxBinding)
        return ZePoint{-1, -1};
    double x = 0.0;
    double y = 0.0;
    GetPosition(x, y);
    return PositionToPixel(x, y);
}

double ZeXYPad::DistancePower(double d, double e) noexcept
{
    return ZeDistancePower(d, e);
}

// Writes n pairs of x and y in 0..1, so out needs room for 2 * n doubles. PaintPad and
// ComputeWeights both rely on this point order.
void ZeXYPad::GetPointLayout(int32_t n, double* out)
{
    if (n == 4)
    {
        // Order: top left, top right, bottom left, bottom right. Bit 0 of the index means right
        // and bit 1 means bottom, which PaintPad uses to place the corner contents.
        const double corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        std::copy(corners, corners + 8, out);
        return;
    }
    const double pi = std::numbers::pi;
    // Three points start at the top and go on to the lower left and the lower right: (0.5, 0),
    // about (0.07, 0.75) and (0.93, 0.75). Other counts start at the right edge, (1, 0.5), and run
    // clockwise on the screen, since y grows downwards.
    const double start = n == 3 ? -pi / 2.0 : 0.0;
    const double step = n == 3 ? -2.0 * pi / n : 2.0 * pi / std::max(n, 1);
    for (int32_t i = 0; i < n; ++i)
    {
        const double angle = start + i * step;
        out[2 * i] = 0.5 + 0.5 * std::cos(angle);
        out[2 * i + 1] = 0.5 + 0.5 * std::sin(angle);
    }
}

// Computes how much each point contributes at (x, y). weights must hold n values; points may be
// null or must hold 2 * n values and then also receives the layout. With n of 0 or less nothing is
// written.
void ZeXYPad::ComputeWeights(int32_t n, double x, double y, double* weights, double* points, double exponent)
{
    if (n <= 0)
        return;
    if (n == 4)
    {
        // Four points use bilinear weights, which add up to 1 and ignore the exponent. At x = 0.25
        // and y = 0.5 they are 0.375, 0.125, 0.375 and 0.125.
        weights[0] = (1 - x) * (1 - y);
        weights[1] = x * (1 - y);
        weights[2] = (1 - x) * y;
        weights[3] = x * y;
        if (points)
            GetPointLayout(4, points);
        return;
    }
    std::vector<double> own;
    if (!points)
    {
        own.resize(static_cast<size_t>(2 * n));
        points = own.data();
    }
    GetPointLayout(n, points);
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const double dx = x - points[2 * i];
        const double dy = y - points[2 * i + 1];
        double d = DistancePower(std::sqrt(dx * dx + dy * dy), exponent);
        // A handle right on a point would divide by zero. The negated comparison also catches NaN.
        // The floor gives that point a raw weight of 1e10, so it outweighs points at ordinary
        // distances almost completely.
        if (!(d >= kTiny))
            d = kTiny;
        weights[i] = 1.0 / d;
        sum += weights[i];
    }
    // Raw weights become shares of their sum: powered distances of 0.5, 0.5 and 1 give 2, 2 and 1,
    // then 0.4, 0.4 and 0.2. The floor keeps the division defined if all raw weights vanish.
    sum = std::max(sum, kTiny);
    for (int32_t i = 0; i < n; ++i)
        weights[i] /= sum;
}

// The area for positions, as opposed to the whole client rectangle. Outside axis names take a
// strip at the left for Y and at the bottom for X, each one text line high, because the Y name is
// drawn vertically. Painting, dragging and the test for the halves share this rectangle, so they
// stay aligned.
ZeRect ZeXYPad::GetPadRect()
{
    ZeRect r = clientRect;
    if ((options & kShowAxisNames) && (options & kAxisNamesOutside))
    {
        ZeFont* font = GetFont();
        int32_t w = 0;
        int32_t fontHeight = 0;
        if (font)
            font->GetTextExtent(ZeString("Ag"), w, fontHeight);
        const int32_t room = fontHeight + ScaleSize(1);
        if (!yName.IsEmpty())
            r.x1 += room;
        if (!xName.IsEmpty())
            r.y2 -= room;
    }
    return r;
}

int32_t ZeXYPad::ScaleSize(int32_t size)
{
    return ScaleWidth(size);
}

void ZeXYPad::PaintGrid(ZeDrawer& drawer, ZeColor color, ZeRect r)
{
    const ZeColor c = WithAlpha(color, 40);
    const int32_t w = r.x2 - r.x1 + 1;
    const int32_t h = r.y2 - r.y1 + 1;
    // Five lines per direction include both borders. Multiplying before dividing spreads the
    // rounding: a width of 10 gives offsets 0, 2, 5, 7 and 10.
    for (int32_t k = 0; k <= 4; ++k)
        drawer.VerticalLine(r.x1 + w * k / 4, r.y1, r.y2, c, BlendMode::AlphaBlend);
    for (int32_t k = 0; k <= 4; ++k)
        drawer.HorizontalLine(r.x1, r.y2 - h * k / 4, r.x2, c, BlendMode::AlphaBlend);
}

void ZeXYPad::ReleaseStyleResources() noexcept
{
    ZeValueControl::ReleaseStyleResources();
    // PaintNames renders the vertical name only when the mask is empty, so clearing it here makes
    // the next painting use the current font.
    yNameMask.Clear();
}

void ZeXYPad::PaintContents(ZeDrawer& drawer)
{
    PaintPad(drawer, drawer.GetStyleColor(1), true, true);
}

void ZeXYPad::PaintNames(ZeDrawer& drawer, ZeFont& font, ZeColor color, ZeRect r, bool reference, int32_t rx,
                         int32_t ry)
{
    if (!yName.IsEmpty() && (yNameMask.GetWidth() <= 0 || yNameMask.GetHeight() <= 0))
        font.RenderVerticalText(yName, yNameMask, true);
    const bool outside = (options & kAxisNamesOutside) != 0;
    // With a reference point, inside names are confined to the part right of and above the
    // reference lines; otherwise they may use the whole pad with a margin of 2 pixels.
    ZeRect xRect =
        reference ? ZeRect{rx + 2, r.y1 + 2, r.x2 - 2, ry - 2} : ZeRect{r.x1 + 2, r.y1 + 2, r.x2 - 2, r.y2 - 2};
    ZeRect yRect = xRect;
    if (outside)
    {
        // These are the strips that GetPadRect left free: X below the pad, Y to its left. Neither
        // covers the lower left corner, so the names cannot overlap there.
        xRect = ZeRect{r.x1, r.y2 + 1, clientRect.x2, clientRect.y2};
        yRect = ZeRect{clientRect.x1, clientRect.y1, r.x1 - 1, r.y2};
    }
    if (!xName.IsEmpty())
        drawer.AlignedTextOut(font, xRect, xName, 22, color, BlendMode::AlphaBlend);
    if (yNameMask.GetWidth() > 0 && yNameMask.GetHeight() > 0)
        drawer.DrawAlphaMaskFitted(yRect, yNameMask, ZeRect{0, 0, yNameMask.GetWidth() - 1, yNameMask.GetHeight() - 1},
                                   0x01 | 0x08, color, BlendMode::AlphaBlend, -1, -1);
}

// Paints the pad from back to front and returns the handle's pixel for the caller. Returns (0, 0)
// without painting when a binding is absent or there are fewer than three points.
ZePoint ZeXYPad::PaintPad(ZeDrawer& drawer, ZeColor color, bool coloredPoints, bool drawHandle)
{
    const int32_t n = GetPointCount();
    if (!binding || !maxBinding || n < 3)
        return ZePoint{0, 0};
    const ZeRect r = GetPadRect();
    ZeFont* font = GetFont();
    double x = 0.0;
    double y = 0.0;
    GetPosition(x, y);
    const ZePoint h{r.x1 + static_cast<int32_t>((r.x2 - r.x1 + 1) * x),
                    r.y1 + static_cast<int32_t>((r.y2 - r.y1 + 1) * y)};
    std::vector<double> weights(static_cast<size_t>(n));
    std::vector<double> points(static_cast<size_t>(2 * n));
    ComputeWeights(n, x, y, weights.data(), points.data(), *m_exponent);
    double sum = 0.0;
    for (double w : weights)
        sum += w;
    if (sum > kTiny)
        for (double& w : weights)
            w /= sum;
    const bool circular = (shape & kCircular) != 0;
    if (!circular)
    {
        const int32_t t = ScaleSize(2);
        const ZePen pen{color, 1, BlendMode::AlphaBlend};
        // One nonzero coordinate is enough to use the reference point. With both at zero the axes
        // run along the left and bottom edges instead.
        const bool reference = std::fabs(referenceX) >= kTiny || std::fabs(referenceY) >= kTiny;
        const int32_t rx = r.x1 + static_cast<int32_t>(std::lround((r.x2 - r.x1 + 1) * referenceX));
        // The reference follows the Y direction: it is measured from the bottom when Y grows
        // upwards, otherwise from the top.
        const int32_t ry = (shape & kYUpwards)
                               ? r.y2 - static_cast<int32_t>(std::lround((r.y2 - r.y1 + 1) * referenceY))
                               : r.y1 + static_cast<int32_t>(std::lround((r.y2 - r.y1 + 1) * referenceY));
        if (shape & kReferenceLines)
        {
            auto head = [&](ZePoint tip, ZePoint a, ZePoint b)
            {
                drawer.Line(a, tip, pen);
                drawer.Line(b, tip, pen);
            };
            if (reference)
            {
                drawer.Line(ZePoint{rx, r.y1}, ZePoint{rx, r.y2}, pen);
                drawer.Line(ZePoint{r.x1, ry}, ZePoint{r.x2, ry}, pen);
                head(ZePoint{rx, r.y1}, ZePoint{rx - t, r.y1 + t}, ZePoint{rx + t, r.y1 + t});
                head(ZePoint{rx, r.y2}, ZePoint{rx - t, r.y2 - t}, ZePoint{rx + t, r.y2 - t});
                head(ZePoint{r.x2, ry}, ZePoint{r.x2 - t, ry - t}, ZePoint{r.x2 - t, ry + t});
                head(ZePoint{r.x1, ry}, ZePoint{r.x1 + t, ry - t}, ZePoint{r.x1 + t, ry + t});
            }
            else
            {
                drawer.Line(ZePoint{r.x1, r.y1}, ZePoint{r.x1, r.y2}, pen);
                drawer.Line(ZePoint{r.x1, r.y2}, ZePoint{r.x2, r.y2}, pen);
                head(ZePoint{r.x1, r.y1}, ZePoint{r.x1 - t, r.y1 + t}, ZePoint{r.x1 + t, r.y1 + t});
                head(ZePoint{r.x2, r.y2}, ZePoint{r.x2 - t, r.y2 - t}, ZePoint{r.x2 - t, r.y2 + t});
            }
        }
        PaintGrid(drawer, color, r);
        if ((options & kShowAxisNames) && font)
            PaintNames(drawer, *font, color, r, reference, rx, ry);
    }
    if (n != 4)
        drawer.Circle(ZePoint{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2}, (std::min(r.x2 - r.x1, r.y2 - r.y1) + 1) / 2,
                      WithAlpha(color, 50), BlendMode::AlphaBlend);
    for (int32_t i = 0; i < n; ++i)
    {
        const ZeColor own = pointColors[static_cast<size_t>(i)];
        // An alpha of 0 marks a point without a colour of its own; it is painted in the pad's
        // colour.
        const ZeColor c = coloredPoints && own.a != 0 ? own : color;
        const ZePoint p{static_cast<int32_t>(std::lround(r.x1 + (r.x2 - r.x1 + 1) * points[2 * i])),
                        static_cast<int32_t>(std::lround(r.y1 + (r.y2 - r.y1 + 1) * points[2 * i + 1]))};
        if (n != 4)
            drawer.FillCircle(p, ScaleSize(6), c, BlendMode::AlphaBlend);
        const double w = weights[static_cast<size_t>(i)];
        if (w >= 1e-5)
        {
            ZeColor line = c;
            // The line to the handle fades with the weight: an opaque point with weight 0.25 gets
            // alpha 63. Lines whose alpha rounds down to 0 are not drawn.
            line.a = static_cast<uint8_t>(std::min(255.0, w * c.a));
            if (line.a != 0)
                drawer.Line(p, h, ZePen{line, 1, BlendMode::AlphaBlend});
        }
    }
    if (n == 4 && (options & kShowPointContents))
        for (int32_t i = 0; i < 4; ++i)
        {
            ZeContentPtr& content = pointContents[static_cast<size_t>(i)];
            if (content.Get() == nullptr || content.IsEmpty())
                continue;
            int32_t w = 0;
            int32_t hh = 0;
            content.Edit().ComputeSize(content, drawer, w, hh);
            const int32_t left = (i & 1) ? r.x2 - w + 1 : r.x1;
            const int32_t top = (i & 2) ? r.y2 - hh + 1 : r.y1;
            content.Edit().Paint(content, drawer, ZeRect{left, top, left + w - 1, top + hh - 1}, -1, 255);
        }
    if (drawHandle)
        drawer.FillCircle(h, ScaleSize(4), color, BlendMode::AlphaBlend);
    if ((options & kShowValueText) && font)
    {
        ZeString text;
        if (options & kNamedValueText)
            text = ZeFormatter(ZeString("{0} = {1}\n{2} = {3}"))
                       .AddString(xName)
                       .AddString(binding->GetValueText())
                       .AddString(yName)
                       .AddString(maxBinding->GetValueText())
                       .GetText();
        else
            text = ZeFormatter(ZeString("{0}\n{1}"))
                       .AddString(binding->GetValueText())
                       .AddString(maxBinding->GetValueText())
                       .GetText();
        int32_t tw = 0;
        int32_t th = 0;
        font->GetTextExtent(text, tw, th);
        const int32_t m = (r.y1 + r.y2) / 2;
        const int32_t hr = ScaleSize(4);
        const ZeColor c = WithAlpha(color, 150);
        // The text goes into the half the handle is not in, so the two do not cover each other. On
        // a low pad the gap to the middle shrinks to leave 1.25 text heights: with rows 0..79, a
        // text height of 30 and hr = 4, the top is min(55, 42) = 42.
        if (h.y < m)
            drawer.AlignedTextOut(*font, ZeRect{r.x1, std::min(m + 4 * hr, r.y2 - 5 * th / 4), r.x2, r.y2}, text, 1, c,
                                  BlendMode::AlphaBlend);
        else
            drawer.AlignedTextOut(*font, ZeRect{r.x1, r.y1, r.x2, std::max(m - 4 * hr, r.y1 + 5 * th / 4)}, text, 5, c,
                                  BlendMode::AlphaBlend);
    }
    return h;
}

// Splits the pad along a 45 degree line from its top right corner by comparing the distance to the
// top with the distance to the right edge. On a pad of 0..99 by 0..99, (20, 30) is in the upper
// left half as 30 < 79, while (80, 30) is not. Points on the line count as lower right.
bool ZeXYPad::InUpperLeftHalf(ZePoint point)
{
    const ZeRect r = GetPadRect();
    return point.y - r.y1 < r.x2 - point.x;
}

// Sets one normalized value, clamped to 0..1; a null target is ignored. The change event is fired
// even when SetNormalized reports no change.
void ZeXYPad::SetAxis(ZeValueBinding* target, double position)
{
    if (!target)
        return;
    if (target->SetNormalized(std::clamp(position, 0.0, 1.0)))
        Actualise();
    FireChangeEvent();
}

// Turns the pointer movement since lastPoint into a relative change of both values. It uses the
// bindings unchecked, so OnMessage must have ruled out null ones first.
void ZeXYPad::DragStep(const ZeControlMessage& message)
{
    const ZePoint point = ToControl(message);
    const ZeRect r = GetPadRect();
    // Small pads are treated as 200 pixels wide and high, which keeps them from being too
    // sensitive: 20 pixels on a pad of 100 change the value by 0.1, not 0.2. With Ctrl or the
    // middle button the change is 0.02.
    const double wp = std::max(200, r.x2 - r.x1 + 1);
    const double hp = std::max(200, r.y2 - r.y1 + 1);
    double dx = lastPoint.x - point.x;
    double dy = lastPoint.y - point.y;
    if ((message.modifiers & kModifierControl) || m_middleDrag)
    {
        dx *= 0.2;
        dy *= 0.2;
    }
    double x = binding->GetNormalized();
    double y = maxBinding->GetNormalized();
    if (!(options & kXHeld))
        x -= dx / wp;
    // dy is positive when the pointer moves up, so it raises the value only if Y grows upwards.
    if (!(options & kYHeld))
        y += (shape & kYUpwards) ? dy / hp : -dy / hp;
    // A held axis keeps its value unless the circle pulls the position back in; both are set, so
    // that the pair always stays inside the circle.
    if (shape & kCircular)
        KeepInCircle(x, y);
    SetAxis(binding, x);
    SetAxis(maxBinding, y);
    // The returned point is the base of the next step, so the movement just applied is not counted
    // again.
    if (point.x != lastPoint.x || point.y != lastPoint.y)
        lastPoint = SetCursorPosition(lastPoint, point, message.pointerId > 0);
}

int32_t ZeXYPad::OnMessage(ZeControlMessage& message)
{
    if (!binding || !maxBinding)
        return ZeControl::OnMessage(message);
    const uint8_t m = message.modifiers;
    const bool ctrl = (m & kModifierControl) != 0;
    const bool alt = (m & kModifierAlt) != 0;
    const bool shift = (m & kModifierShift) != 0;
    const ZePoint point = ToControl(message);
    const bool upperLeft = InUpperLeftHalf(point);
    const bool dragging = (options & kDragging) != 0;
    auto clearDragging = [this]() { options &= static_cast<uint8_t>(~kDragging); };
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    case ZeControlMessage::MiddleDown:
        clearDragging();
        // Shift and the left button are reserved for text entry, which opens on release. No drag
        // may start here, since LeftUp opens the text only when not dragging.
        if (valueFlags.textEntry && shift && message.code == ZeControlMessage::LeftDown)
            return 1;
        options |= kDragging;
        options &= static_cast<uint8_t>(~(kXHeld | kYHeld));
        m_middleDrag = message.code == ZeControlMessage::MiddleDown;
        lastPoint = point;
        // Remembered for Escape and Backspace, which put these values back during the drag.
        startX = binding->GetNormalized();
        startY = maxBinding->GetNormalized();
        // Alt edits one axis for the whole drag, chosen by where it began: the upper left half
        // holds X and changes Y, the other half does the opposite.
        if (alt)
            options |= upperLeft ? kXHeld : kYHeld;
        return 1;
    case ZeControlMessage::RightDown:
    case ZeControlMessage::RightDoubleClick: return 1;
    case ZeControlMessage::LeftUp:
    case ZeControlMessage::MiddleUp:
        if (message.code == ZeControlMessage::LeftUp && !flags.leftPressed)
            return ZeControl::OnMessage(message);
        // The drag keeps the pointer at its last point; a release elsewhere puts it back there.
        if (dragging && (point.x != lastPoint.x || point.y != lastPoint.y))
            lastPoint = SetCursorPosition(lastPoint, point, message.pointerId > 0);
        if (!dragging && valueFlags.textEntry && shift)
            EnterValueByText(upperLeft);
        clearDragging();
        return 1;
    case ZeControlMessage::RightUp:
    {
        clearDragging();
        // The setting decides whether a plain right click or one with Ctrl restores the defaults:
        // when it is on, Ctrl suppresses the reset; when it is off, Ctrl is required.
        if (ZeGetGlobalSettings().rightClickDefault != ctrl)
        {
            // Without Alt both values are reset. With Alt only Y is in the upper left half and
            // only X in the lower right one.
            if (!(alt && upperLeft))
                binding->ResetToDefault();
            if (!(alt && !upperLeft))
                maxBinding->ResetToDefault();
        }
        FireChangeEvent();
        Actualise();
        return 1;
    }
    case ZeControlMessage::LeftDoubleClick:
        clearDragging();
        if (!valueFlags.textEntry)
            return ZeControl::OnMessage(message);
        EnterValueByText(upperLeft);
        return 1;
    case ZeControlMessage::MouseMove:
        if (!dragging)
            return ZeControl::OnMessage(message);
        DragStep(message);
        return 1;
    case ZeControlMessage::Wheel:
        if (m & (kModifierControl | kModifierAlt | kModifierShift))
            return ZeControl::OnMessage(message);
        StepValue(4 * message.GetWheelSteps(), upperLeft);
        return 1;
    case ZeControlMessage::KeyDown:
        switch (message.key)
        {
        case VK_BACK:
        case VK_ESCAPE:
            if (!dragging)
                return ZeControl::OnMessage(message);
            // The drag flag stays set, so moving on with the button held continues from the
            // restored values.
            binding->SetNormalized(startX);
            maxBinding->SetNormalized(startY);
            FireChangeEvent();
            Actualise();
            return 1;
        case VK_END:
        // The axis depends on the half under the pointer, while the arrow keys choose it by their
        // direction.
        case VK_HOME: SetAxis(upperLeft ? maxBinding : binding, message.key == VK_END ? 1.0 : 0.0); return 1;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        {
            const bool onX = message.key == VK_LEFT || message.key == VK_RIGHT;
            const bool up = message.key == VK_RIGHT || message.key == VK_UP;
            ZeValueBinding* target = onX ? binding : maxBinding;
            // Ctrl makes the step ten times finer: 1 instead of 10.
            if (target->StepBy((up ? 1 : -1) * (ctrl ? 1 : 10), 0))
                Actualise();
            FireChangeEvent();
            return 1;
        }
        default: return ZeControl::OnMessage(message);
        }
    case ZeControlMessage::KeyUp:
        if (message.key == VK_BACK || message.key == VK_ESCAPE)
            return dragging ? 1 : ZeControl::OnMessage(message);
        // The virtual key codes from End through Home, Left, Up and Right to Down are consecutive,
        // so this range covers exactly the keys handled on KeyDown.
        if (message.key >= VK_END && message.key <= VK_DOWN)
            return 1;
        return ZeControl::OnMessage(message);
    // Losing the focus ends the drag but keeps the values reached so far.
    case ZeControlMessage::FocusLost: clearDragging(); return ZeControl::OnMessage(message);
    default: return ZeControl::OnMessage(message);
    }
}

int32_t ZeXYPad::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    (void)point;
    (void)cursor;
    // The same Shift and text entry condition as in LeftDown, so the hit code announces what a
    // click would do. The window is tested before its flags are read, as it may be null.
    if (valueFlags.textEntry && window && window->flags.hasNativeWindow && (GetModifierKeys() & kModifierShift))
        return 4;
    return (options & kDragging) ? 13 : 9;
}

void ZeXYPad::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(
        ZeHashedString(ZeString("control")),
        ZeVariant(ZeString("XY pad lets you edit 2 values at once using the 2 dimensions of the screen.")));
    AddHelpItem(element, "<control>Click and drag using the left mouse button</control> to change the values.");
    AddHalvesItem(element, "<control>Hold Alt and click and drag using the left mouse button</control> to change only "
                           "one of the values. ");
    AddHelpItem(element, "<control>Hold Ctrl and click and drag using the left mouse button</control>, or use "
                         "<control>arrow keys</control> or <control>mouse wheel</control> to modify the values more "
                         "precisely.");
    AddHelpItem(element, "<control>Click using the right mouse button</control> the select the default values.");
    AddHalvesItem(element, "<control>Hold Alt and click using the right mouse button</control> the select the default "
                           "value for one of the coordinates. ");
    AddHalvesItem(element, "<control>Home key</control> sets the minimal possible value, conversely <control>end "
                           "key</control> sets the maximal one. ");
    AddHelpItem(element, "<control>Esc or Backspace keys</control> restore the original value when either one is "
                         "pressed during dragging.");
    // Text entry is described only when it is enabled, matching the checks in OnMessage.
    if (valueFlags.textEntry)
        AddHalvesItem(element, "<control>Shift + left mouse button</control> or <control>double-click using left mouse "
                               "button</control> lets you edit the values as text. You can use the virtual keyboard or "
                               "type on your computer keyboard. ");
}
