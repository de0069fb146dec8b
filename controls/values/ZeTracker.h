// ZeTracker: the horizontal slider, and with a second binding the interval tracker.
#pragma once

#include "controls/values/ZeValueControl.h"

#include <cstdint>

/// A value control whose handle is dragged along a horizontal track. With a maximum binding it
/// edits an interval: the left button moves the bottom limit, the right button the top limit. The
/// style paints the track, range, handle and value text and maps pointer positions to values, so
/// the handle follows the pointer on whatever geometry the style draws.
///
/// Ownership as `ZeValueControl`. GUI thread. Without a value binding every step is a no-op.
class ZeTracker : public ZeValueControl
{
public:
    ZeTracker(ZeControl* parent, const ZeString& id, ZeValueBinding* binding, bool ownsBinding,
              ZeValueBinding* maxBinding = nullptr, bool ownsMaxBinding = false);

    uint8_t GetResizeFlags() override { return 1; }
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    void FillLookRequest(ZeStandardLookRequest& request) override;
    void PaintContents(ZeDrawer& drawer) override;

    /// The normalised position (not clamped) for an x coordinate in control coordinates.
    double GetPositionAt(int32_t x);
    /// The style's value-text rectangle in control coordinates (empty without one).
    ZeRect GetValueTextRect();

    /// Bit 0: precise drag running; bit 1: direct drag running.
    uint8_t dragState = 0;
    ZePoint referencePoint;
    double savedPosition = 0.0;

private:
    bool CanEnterText(ZePoint point, uint8_t modifiers);
    ZeValueBinding* TargetOf(uint8_t modifiers) const noexcept;
    void ApplyPosition(ZeValueBinding* target, double position);
    void PreciseStep(const ZeControlMessage& message);
    void PaintValueText(ZeDrawer& drawer);
};
