// ZeValueButton: construction and help of the value button.
#include "controls/values/ZeValueButton.h"

#include "io/xml/ZeXMLElement.h"

// Configures a compact value control whose dragging, keys and menu come from ZeDragValueControl.
// The constructor only assigns appearance and layout fields once the base is built, and GetHelp
// extends the base's help with a description of the button.
ZeValueButton::ZeValueButton(ZeControl* parent, const ZeString& id, ZeValueBinding* valueBinding, bool ownsBinding)
    : ZeDragValueControl(parent, id, valueBinding, ownsBinding)
{
    controlType = 19;
    layoutRatio.y = 0;
    valueBar = -1;
    valueAlphaIndex = 43;
    valueColorIndex = 47;
    contentAlpha = 180;
}

void ZeValueButton::GetHelp(ZeXMLElement& element) const
{
    // The base fills the element first, so the two attributes below are set last.
    ZeDragValueControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Value button is an alternative to the knobs and its main advantage is "
                                            "that it is very small. In some cases the button simply serves as a "
                                            "clickable item and a menu is shown when clicked. However the mouse "
                                            "wheel and other controls still do work.")));
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Value button")));
}
