// ZeColorSelectButton: a colour button that edits its colour in the colour picker window.
#pragma once

#include "controls/ZeColorButton.h"

/// A `ZeColorButton` whose click opens the colour picker (the installed picker hook; without one the
/// colour stays). The picker previews each change in the bound colour through PreviewColor; after
/// it closes the button holds the accepted colour or the old one again, and posts its change event
/// once more either way.
///
/// The bound colour belongs to the caller and must outlive the button. GUI thread.
class ZeColorSelectButton : public ZeColorButton
{
public:
    /// The picker: runs modally for the button and answers true with the accepted colour in color,
    /// false when cancelled. It may call PreviewColor on the button while it runs.
    using ColorEditor = bool (*)(ZeColorSelectButton* button, ZeColor& color);

    ZeColorSelectButton(ZeControl* parent, const ZeString& id, const ZeValueRef<ZeColor>& color);
    /// A button showing a caption beside its swatch.
    ZeColorSelectButton(ZeControl* parent, const ZeString& id, const ZeString& caption,
                        const ZeValueRef<ZeColor>& color);
    /// A button on the caller's colour.
    static ZeColorSelectButton* ZeColorSelectButton_Bound(ZeControl* parent, const ZeString& id, ZeColor* color);

    /// Sets the colour; with notify and a change, posts the change event.
    void SetColor(ZeColor color, bool notify);
    using ZeColorButton::SetColor;
    /// A picker's preview: writes the colour when it differs and posts the change event in any case.
    void PreviewColor(ZeColor color);

    /// Installs the picker (null: none); answers the previous one.
    static ColorEditor SetColorEditor(ColorEditor editor) noexcept;

    void Click() override;
};
