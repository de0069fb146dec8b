// ZeSwitcher: a value control for values with a few steps, stepped by arrows, keys and the wheel.
#pragma once

#include "controls/values/ZeValueControl.h"

#include <cstdint>

class ZeRepeaterButton;

/// Shows the bound value's text, steps it up and down with two optional arrow buttons (which repeat
/// while held), the Up and Down keys and the wheel, and opens the menu of all values on a click.
/// Layout word "switcher".
///
/// Ownership as `ZeValueControl`; the arrow buttons are child controls. A switcher used from the
/// keys, wheel or arrows must have a binding (without one those do nothing). GUI thread.
class ZeSwitcher : public ZeValueControl
{
public:
    ZeSwitcher(ZeControl* parent, const ZeString& id, ZeValueBinding* binding, bool ownsBinding, bool arrows);

    /// Shows or hides both arrow buttons; nothing without arrows.
    void ShowArrows(bool show);
    /// Vertical: "Right" shows the down triangle and "Left" the up one; else right and left triangles.
    void SetArrowIcons(bool vertical);
    /// One fine step up or down; actualises and fires the change event when the value changed.
    void StepUp();
    void StepDown();

    uint8_t GetResizeFlags() override { return 1; }
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;

    ZeRepeaterButton* rightButton = nullptr;
    ZeRepeaterButton* leftButton = nullptr;

private:
    ZeRepeaterButton* AddArrow(const char* id, int32_t icon, bool up);
    void Step(int32_t steps);
    bool ArrowsShown() const noexcept;
};
