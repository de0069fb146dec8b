// ZeColorButton: the swatch face, the colour binding and the colour's state.
#include "controls/ZeColorButton.h"

#include "drawing/ZeDrawer.h"
#include "io/xml/ZeXMLElement.h"

namespace
{
// Shows a colour as a framed swatch and reads and writes it through m_color.target, which points
// either at the button's own value or at a caller's variable. Layout properties and saved state
// both arrive through WriteColor, which stores a differing colour and repaints without posting an
// event.
const ZeHashedString& ColorKey()
{
    static const ZeHashedString key("color");
    return key;
}
} // namespace

ZeColorButton::ZeColorButton(ZeControl* parent, const ZeString& id, const ZeValueRef<ZeColor>& color)
    : ZeColorButton(parent, id, ZeContentPtr(), color)
{
}

ZeColorButton::ZeColorButton(ZeControl* parent, const ZeString& id, const ZeContentPtr& content,
                             const ZeValueRef<ZeColor>& color)
    : ZeButton(parent, id, content)
    , m_color(color)
{
    // The white default goes into the button's own storage alone; a caller's colour is left as it
    // is.
    if (m_color.IsOwnStorage() && !m_color.assigned)
        m_color.value = ZeColor::FromRGBA(255, 255, 255, 255);
}

void ZeColorButton::SetColor(const ZeValueRef<ZeColor>& color)
{
    // An outside reference moves the target and copies no colour. A plain value is written through
    // the current target, so a bound variable changes too.
    if (!color.IsOwnStorage())
        m_color.target = color.target;
    else if (color.assigned)
    {
        if (*m_color.target == color.value)
            return;
        *m_color.target = color.value;
    }
    else
        m_color.target = &m_color.value;
    m_color.assigned = true;
    Invalidate();
}

bool ZeColorButton::WriteColor(ZeColor color)
{
    // Marked as assigned even when the colour is equal and the method answers false.
    m_color.assigned = true;
    if (*m_color.target == color)
        return false;
    *m_color.target = color;
    Invalidate();
    return true;
}

void ZeColorButton::LoadProperties(ZeXMLElement& element)
{
    ZeButton::LoadProperties(element);
    if (element.HasAttribute(ColorKey()))
        WriteColor(ZeColor::FromHexString(element.GetAttribute().ToString()));
}

ZeSize ZeColorButton::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    return ZeSize{ScaleWidth(32), ScaleHeight(16)};
}

void ZeColorButton::PaintContents(ZeDrawer& drawer)
{
    const ZeRect& c = clientRect;
    const ZeColor frame = ZeControl::GetColor(1);
    drawer.Rectangle(ZeRect{c.x1 + 4, c.y1 + 4, c.x2 - 4, c.y2 - 4}, frame, BlendMode::AlphaBlend);
    ZeColor fill = *m_color.target;
    // The swatch takes the frame's alpha on a local copy, so the stored alpha is unaffected.
    fill.a = frame.a;
    const ZeRect inner{c.x1 + 5, c.y1 + 5, c.x2 - 5, c.y2 - 5};
    if (inner.x2 >= inner.x1 && inner.y2 >= inner.y1)
        drawer.FillRectangle(inner, fill, BlendMode::AlphaBlend);
}

bool ZeColorButton::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    // Saves the target's colour with its real alpha, not the one used for painting.
    element.SetAttribute(ColorKey(), ZeVariant(*m_color.target));
    return true;
}

void ZeColorButton::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    if (element.HasAttribute(ColorKey()))
        WriteColor(ZeColor::FromHexString(element.GetAttribute().ToString()));
}
