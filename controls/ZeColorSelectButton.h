// ZeColorSelectButton: a push button that shows a colour and edits it with the colour editor.
#pragma once

#include "controls/ZeButton.h"
#include "gui/ZeValueBinding.h"

/// A button whose face is a colour: its own, or a caller's colour it is bound to. A click opens the
/// colour editor (the installed editor hook; without one the colour stays) and, when the colour
/// changed, posts the change event. Reads the layout word "color" (RRGGBBAA) and keeps the colour in
/// the window state as "color".
///
/// The bound colour belongs to the caller and must outlive the button. GUI thread.
class ZeColorSelectButton : public ZeButton
{
public:
    /// The colour editor: shows color to the user on the parent and answers true with the edited
    /// colour written back, false when cancelled.
    using ColorEditor = bool (*)(ZeControl* parent, ZeColor& color);

    ZeColorSelectButton(ZeControl* parent, const ZeString& id, const ZeValueRef<ZeColor>& color);
    /// A button on the caller's colour.
    static ZeColorSelectButton* ZeColorSelectButton_Bound(ZeControl* parent, const ZeString& id, ZeColor* color);

    ZeColor GetColor() const noexcept { return *m_color.target; }
    /// Sets the colour; with notify and a change, posts the change event.
    void SetColor(ZeColor color, bool notify);

    /// Installs the colour editor "ColorEditor" (null: none); answers the previous one.
    static ColorEditor SetColorEditor(ColorEditor editor) noexcept;

    void Click() override;
    void LoadProperties(ZeXMLElement& element) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

private:
    ZeValueRef<ZeColor> m_color;
};
