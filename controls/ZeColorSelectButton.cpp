// ZeColorSelectButton: the colour face, the colour editor hook and the colour's state.
#include "controls/ZeColorSelectButton.h"

#include "drawing/ZeDrawer.h"
#include "io/ZeXMLElement.h"

#include <algorithm>

namespace
{
ZeColorSelectButton::ColorEditor g_colorEditor = nullptr;

const ZeHashedString& ColorKey()
{
    static const ZeHashedString key("color");
    return key;
}
} // namespace

ZeColorSelectButton::ZeColorSelectButton(ZeControl* parent, const ZeString& id, const ZeValueRef<ZeColor>& color)
    : ZeButton(parent, id, ZeContentPtr(ZeString(), 24))
    , m_color(color)
{
    if (m_color.IsOwnStorage() && !m_color.assigned)
        m_color.value = ZeColor::FromRGBA(255, 255, 255, 255);
}

ZeColorSelectButton* ZeColorSelectButton::ZeColorSelectButton_Bound(ZeControl* parent, const ZeString& id,
                                                                    ZeColor* color)
{
    return new ZeColorSelectButton(parent, id, ZeValueRef<ZeColor>(color));
}

ZeColorSelectButton::ColorEditor ZeColorSelectButton::SetColorEditor(ColorEditor editor) noexcept
{
    const ColorEditor previous = g_colorEditor;
    g_colorEditor = editor;
    return previous;
}

void ZeColorSelectButton::SetColor(ZeColor color, bool notify)
{
    if (*m_color.target == color)
        return;
    m_color.Set(color);
    RequestRepaint();
    if (notify)
    {
        ZeControlEventArgs args;
        args.control = this;
        ChangeEvent.Post(args);
    }
}

void ZeColorSelectButton::Click()
{
    ZeButton::Click();
    if (!g_colorEditor)
        return;
    ZeColor edited = *m_color.target;
    if (g_colorEditor(this, edited))
        SetColor(edited, true);
}

void ZeColorSelectButton::LoadProperties(ZeXMLElement& element)
{
    ZeButton::LoadProperties(element);
    if (element.HasAttribute(ColorKey()))
        m_color.Set(ZeColor::FromHexString(element.GetAttribute().ToString()));
}

ZeSize ZeColorSelectButton::GetContentMinimalSize(ZeSize size)
{
    const ZeSize text = ZeButton::GetContentMinimalSize(size);
    return ZeSize{std::max(text.width, 24), std::max(text.height, 12)};
}

void ZeColorSelectButton::PaintContents(ZeDrawer& drawer)
{
    const ZeSize s = GetShownSize();
    const int32_t inset = std::max(3, std::min(s.width, s.height) / 6);
    const ZeRect face{inset, inset, s.width - 1 - inset, s.height - 1 - inset};
    if (face.x2 >= face.x1 && face.y2 >= face.y1)
    {
        // A colour with transparency shows over a checker, so its alpha can be seen.
        const ZeColor color = *m_color.target;
        if (color.a != 255)
        {
            const int32_t cell = 4;
            for (int32_t y = face.y1; y <= face.y2; y += cell)
                for (int32_t x = face.x1; x <= face.x2; x += cell)
                {
                    const bool dark = (((x - face.x1) / cell + (y - face.y1) / cell) & 1) != 0;
                    const uint8_t v = dark ? 96 : 160;
                    drawer.FillRectangle(ZeRect{x, y, std::min(face.x2, x + cell - 1), std::min(face.y2, y + cell - 1)},
                                         ZeColor::FromRGBA(v, v, v, 255), BlendMode::AlphaBlend);
                }
        }
        drawer.FillRectangle(face, color, BlendMode::AlphaBlend);
        ZeColor frame = drawer.GetStyleColor(1);
        frame.a = static_cast<uint8_t>((frame.a + 1) * 160 / 256);
        drawer.Rectangle(face, frame, BlendMode::AlphaBlend);
    }
    ZeButton::PaintContents(drawer);
}

bool ZeColorSelectButton::SaveState(ZeXMLElement& element)
{
    ZeButton::SaveState(element);
    element.SetAttribute(ColorKey(), ZeVariant(m_color.target->ToHexString()));
    return true;
}

void ZeColorSelectButton::LoadState(ZeXMLElement& element)
{
    ZeButton::LoadState(element);
    if (element.HasAttribute(ColorKey()))
        SetColor(ZeColor::FromHexString(element.GetAttribute().ToString()), false);
}
