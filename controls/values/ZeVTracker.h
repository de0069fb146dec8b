// ZeVTracker and ZeArrowSlider: the vertical slider, dragged like a knob, and the tiny arrow slider
// that sits beside a graph's axis.
#pragma once

#include "controls/values/ZeValueControl.h"

#include <cstdint>

/// The vertical slider (layout word "vtracker"): a drag-value control that the style draws with its
/// vertical tracker element. It is operated like a knob, by relative vertical drags, wheel and keys;
/// a click on the style's value text opens the text entry. Ownership as `ZeValueControl`. GUI thread.
class ZeVTracker : public ZeDragValueControl
{
public:
    ZeVTracker(ZeControl* parent, const ZeString& id, ZeValueBinding* binding, bool ownsBinding);

    /// Inside the style's value-text rectangle of the vertical tracker (false when it is empty).
    bool IsOnTextArea(ZePoint point) override;
    uint8_t GetResizeFlags() override { return 1; }
    void GetHelp(ZeXMLElement& element) const override;
    void FillLookRequest(ZeStandardLookRequest& request) override;
    void PaintContents(ZeDrawer& drawer) override;

private:
    ZeRect GetValueTextRect();
};

/// One filled triangle at the value's position along an edge, dragged relatively (four units a
/// pixel, sixteen with Ctrl or the middle button); needs no style element. Orientation: 0 at the
/// left edge pointing left, 1 at the top pointing up, 2 at the right pointing right, 3 at the bottom
/// pointing down; 0 and 2 move vertically (the value 1 at the bottom), 1 and 3 horizontally.
/// Ownership as `ZeValueControl`. GUI thread.
class ZeArrowSlider : public ZeValueControl
{
public:
    ZeArrowSlider(ZeControl* parent, const ZeString& id, ZeValueBinding* binding, bool ownsBinding);

    /// The minimal client size (9 x 9) stands: the content is not measured.
    ZeSize GetContentMinimalSize(ZeSize size) override { return size; }
    uint8_t GetResizeFlags() override { return orientation == 0 || orientation == 2 ? 2 : 1; }
    void PaintContents(ZeDrawer& drawer) override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;

    /// The three corners of the arrow in a client rectangle for a position 0..1 and arrow size.
    void GetArrow(ZeRect client, double position, int32_t arrowSize, ZePoint corners[3]) const noexcept;

    ZePoint referencePoint;
    bool dragging = false;
    int32_t orientation = 1;

private:
    void Changed(bool changed);
    bool m_middleDrag = false;
};
