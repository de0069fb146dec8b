// ZeVectorEditor: binding, normalising, painting, drags, layout properties, state and help.
#include "graphs/special/ZeVectorEditor.h"

#include "core/text/format/ZeFormatScanner.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>

namespace
{
// Edits a 2D direction held as a pair of doubles, either the editor's own or one that belongs to
// the caller and is changed in place. Pointer input goes through OnMessage to SetFromPoint, while
// layout values and saved state go through AssignQuietly; both paths end in Normalise and a
// repaint. PaintContents reads the stored pair back and draws it as a line inside a circle. Change
// events come from OnMessage alone, so values set by code or loaded from a file post none here.
bool Differs(double a, double b) noexcept
{
    return std::fabs(a - b) >= 1e-10;
}

// GetAttribute takes no name: it reads the attribute that HasAttribute has just found, so the two
// calls must stay together and in this order.
double ReadComponent(ZeXMLElement& element, const char* key, double fallback)
{
    const ZeHashedString name{ZeString::FromUTF8(key)};
    return element.HasAttribute(name) ? element.GetAttribute().ToDouble() : fallback;
}
} // namespace

ZeVectorEditor::ZeVectorEditor(ZeControl* parent, const ZeString& id, const ZeVectorBinding& vector)
    : ZeControl(parent, id)
    , m_vector(vector)
{
    controlType = 5;
    // With an outside binding this already writes to the caller's pair: a bound (3, 4) becomes
    // (0.6, 0.8) on construction.
    Normalise();
}

void ZeVectorEditor::Normalise() noexcept
{
    double* v = m_vector.target;
    const double sum = v[0] * v[0] + v[1] * v[1];
    // A zero vector has no length to divide by, so it stays as it is.
    if (sum == 0.0)
        return;
    // Squares of very large components overflow; such a vector still has a direction, so it is
    // brought into range first by its larger component.
    if (std::isinf(sum))
    {
        // For finite components the larger one becomes 1 or -1, so the next sum lies between 1 and
        // 2 and the recursion ends after one more level.
        const double larger = std::max(std::fabs(v[0]), std::fabs(v[1]));
        v[0] /= larger;
        v[1] /= larger;
        Normalise();
        return;
    }
    const double length = std::sqrt(sum);
    v[0] /= length;
    v[1] /= length;
}

void ZeVectorEditor::BindVector(const ZeVectorBinding& vector)
{
    if (!vector.IsOwn())
        m_vector.target = vector.target;
    else
    {
        // The target is the editor's own array, not the one in the passed binding, which may be a
        // temporary.
        m_vector.target = m_vector.own;
        // An own binding that was not set keeps the value the own pair had before, so returning
        // from an outside pair does not reset the direction.
        if (vector.set && (Differs(vector.own[0], m_vector.own[0]) || Differs(vector.own[1], m_vector.own[1])))
        {
            m_vector.own[0] = vector.own[0];
            m_vector.own[1] = vector.own[1];
            m_vector.set = true;
        }
    }
    Normalise();
    Invalidate();
}

void ZeVectorEditor::AssignQuietly(double x, double y)
{
    // A damaged state or layout value (NaN, infinity) names no direction: the vector stays.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    double* v = m_vector.target;
    // Equal values return before the set flag and the repaint. The comparison is with the stored
    // unit vector, so (3, 4) against (0.6, 0.8) counts as different and is normalised to the same
    // pair again.
    if (!Differs(x, v[0]) && !Differs(y, v[1]))
        return;
    v[0] = x;
    v[1] = y;
    m_vector.set = true;
    Normalise();
    Invalidate();
}

ZePoint ZeVectorEditor::Centre() const noexcept
{
    const ZeSize s = GetShownSize();
    // Pixel coordinates start at 0, so a width of 64 gives (64 - 1) / 2 = 31.
    return ZePoint{(s.width - 1) / 2, (s.height - 1) / 2};
}

int32_t ZeVectorEditor::Radius() const noexcept
{
    const ZeSize s = GetShownSize();
    // The shorter side decides: 64 x 100 gives (63 + 1) / 2 = 32.
    return (std::min(s.width - 1, s.height - 1) + 1) / 2;
}

void ZeVectorEditor::SetFromPoint(ZePoint point)
{
    const ZePoint c = Centre();
    const double dx = point.x - c.x;
    // With bit 0 a pointer 10 pixels above the centre gives dy = +10, without it -10.
    // PaintContents applies the same flip in reverse, so both must change together.
    const double dy = (vectorFlags & 1) ? c.y - point.y : point.y - c.y;
    double* v = m_vector.target;
    v[0] = dx;
    v[1] = dy;
    // A click exactly on the centre gives the zero vector, and that too counts as set.
    m_vector.set = true;
    Normalise();
    Invalidate();
}

void ZeVectorEditor::LoadProperties(ZeXMLElement& element)
{
    ZeControl::LoadProperties(element);
    const ZeHashedString valueKey("value");
    if (!element.HasAttribute(valueKey))
        return;
    const ZeString text = element.GetAttribute().ToString();
    double x = 0.0, y = 0.0;
    {
        ZeFormatScanner scan(ZeString::Borrow("{0},{1}"), text);
        scan.ReadDouble(x).ReadDouble(y);
        if (scan.GetMatchCount() < 2)
        {
            // The comma scan may have stored the first number of a text such as "0.6;0.8" before
            // it failed, so both start from zero again.
            x = 0.0;
            y = 0.0;
            ZeFormatScanner semicolon(ZeString::Borrow("{0};{1}"), text);
            semicolon.ReadDouble(x).ReadDouble(y);
        }
    }
    AssignQuietly(x, y);
}

ZeSize ZeVectorEditor::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    return ZeSize{ScaleWidth(64), ScaleHeight(64)};
}

void ZeVectorEditor::PaintContents(ZeDrawer& drawer)
{
    const ZePoint c = Centre();
    const int32_t r = Radius();
    const ZeColor color = GetColor(1);
    ZeColor faint = color;
    // Scales the alpha to 120/256 of itself: 255 becomes 120, and 0 stays 0.
    faint.a = static_cast<uint8_t>(((color.a + 1) * 120) / 256);
    drawer.FillCircle(c, 3, faint, BlendMode::AlphaBlend);
    drawer.Circle(c, r, faint, BlendMode::AlphaBlend);
    const double x = GetX();
    const double y = (vectorFlags & 1) ? -GetY() : GetY();
    // With the centre at 31, radius 32 and x = 0.6 the line ends at 31 + 19.2, cut to 50. A zero
    // vector ends at the centre itself.
    const ZePoint end{static_cast<int32_t>(std::trunc(c.x + r * x)), static_cast<int32_t>(std::trunc(c.y + r * y))};
    drawer.Line(c, end, ZePen{color, 1, BlendMode::AlphaBlend});
}

void ZeVectorEditor::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Vector editor")));
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Vector editor is a simple control used to specify a 2D vector.")));
    element.AddSubItem(ZeString("controlitem"))
        ->SetValue(ZeVariant(
            ZeString("<control>Click and drag using the left mouse button</control> to set the vector direction.")));
}

int32_t ZeVectorEditor::OnMessage(ZeControlMessage& message)
{
    if (message.code != ZeControlMessage::LeftDown && message.code != ZeControlMessage::MouseMove)
        return ZeControl::OnMessage(message);
    Invalidate();
    // Moves without the button only repaint; they are still answered with 1 and do not reach the
    // base class.
    if (flags.leftPressed)
    {
        // Messages carry coordinates outside the control's own system, and SetFromPoint expects
        // them relative to the control.
        SetFromPoint(ZePoint{message.x - windowPosition.x, message.y - windowPosition.y});
        ZeControlEventArgs args;
        args.control = this;
        ChangeEvent.Post(args);
    }
    return 1;
}

bool ZeVectorEditor::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    element.SetAttribute(ZeHashedString("x"), ZeVariant(GetX()));
    element.SetAttribute(ZeHashedString("y"), ZeVariant(GetY()));
    return true;
}

void ZeVectorEditor::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    // A missing key falls back to the current component, so both are read before the vector
    // changes. With (1, 0) shown and only y = 1 stored, the result is (1, 1) normalised.
    const double y = ReadComponent(element, "y", GetY());
    const double x = ReadComponent(element, "x", GetX());
    AssignQuietly(x, y);
}
