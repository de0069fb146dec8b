// ZeColorSelectButton: the click that runs the picker, previews and the result.
#include "controls/ZeColorSelectButton.h"

namespace
{
// Holds one picker function shared by all these buttons, which Click runs on a copy of the colour.
// While it runs, PreviewColor can write trial colours straight into the bound variable; Click then
// stores the final one and posts the change event.
ZeColorSelectButton::ColorEditor g_colorEditor = nullptr;
} // namespace

ZeColorSelectButton::ZeColorSelectButton(ZeControl* parent, const ZeString& id, const ZeValueRef<ZeColor>& color)
    : ZeColorButton(parent, id, color)
{
}

ZeColorSelectButton::ZeColorSelectButton(ZeControl* parent, const ZeString& id, const ZeString& caption,
                                         const ZeValueRef<ZeColor>& color)
    : ZeColorButton(parent, id, ZeContentPtr(caption, 24), color)
{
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
    // The write comes first in the condition, so the colour is stored even when notify is false.
    if (!WriteColor(color) || !notify)
        return;
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
}

void ZeColorSelectButton::PreviewColor(ZeColor color)
{
    WriteColor(color);
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
}

void ZeColorSelectButton::Click()
{
    ZeButton::Click();
    if (!g_colorEditor)
        return;
    // Kept by value because previews overwrite the bound colour. On cancel this copy is written
    // back, whatever the picker left in edited.
    const ZeColor old = GetColor();
    ZeColor edited = old;
    const ZeColor result = g_colorEditor(this, edited) ? edited : old;
    WriteColor(result);
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
}
