// ZeColorButton: a push button whose face is a colour swatch.
#pragma once

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"

/// A button that paints a colour inside a frame: its own colour (opaque white until set), or a
/// caller's colour it is bound to. It clicks like a `ZeButton`. The swatch shows the colour at the
/// frame's strength, so a transparent colour stays visible. Reads the layout word "color"
/// (RRGGBBAA, or RRGGBB as opaque) and keeps the colour in the window state as "color".
///
/// The bound colour belongs to the caller and must outlive the button. GUI thread.
class ZeColorButton : public ZeButton
{
public:
    ZeColorButton(ZeControl* parent, const ZeString& id, const ZeValueRef<ZeColor>& color);

    ZeColor GetColor() const noexcept { return *m_color.target; }
    /// Binds to an outside colour, writes a value (nothing happens when it is the same), or goes
    /// back to the own colour; repaints. Posts nothing.
    void SetColor(const ZeValueRef<ZeColor>& color);

    void LoadProperties(ZeXMLElement& element) override;
    /// 32 x 16, scaled by the style.
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

protected:
    ZeColorButton(ZeControl* parent, const ZeString& id, const ZeContentPtr& content, const ZeValueRef<ZeColor>& color);
    /// Writes the colour into the bound variable when it differs and repaints; answers whether it did.
    bool WriteColor(ZeColor color);

    ZeValueRef<ZeColor> m_color;
};
