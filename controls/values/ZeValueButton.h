// ZeValueButton: the smallest value control, a button face showing the value with its value bar.
#pragma once

#include "controls/values/ZeValueControl.h"

/// A button-shaped face that shows the bound value as text over a value bar and changes it like a
/// knob (vertical drag, wheel, keys, text entry, menu). Used where a knob would not fit.
///
/// Ownership as `ZeValueControl`. GUI thread.
class ZeValueButton : public ZeDragValueControl
{
public:
    ZeValueButton(ZeControl* parent, const ZeString& id, ZeValueBinding* binding, bool ownsBinding);

    uint8_t GetResizeFlags() override { return 1; }
    void GetHelp(ZeXMLElement& element) const override;
};
