// ZeColorField: the hue/saturation/value plane and strip of the colour editor.
#pragma once

#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"

#include <cstdint>

/// A 256 x 256 plane showing two HSV components and, 16 pixels to its right, a 24 x 256 strip showing
/// the third; `mode` picks the strip's component (0 hue, 1 saturation, 2 value). Dragging with the
/// left button sets the components and posts the change event. The field holds three HSV bytes and
/// no alpha. GUI thread.
class ZeColorField : public ZeControl
{
public:
    ZeColorField(ZeControl* parent, const ZeString& id);

    /// 312 x 256 pixels, not scaled by the style.
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;
    int32_t OnMessage(ZeControlMessage& message) override;

    /// The colour of the three bytes, opaque.
    ZeColor GetColor() const noexcept;
    /// Takes the colour's HSV bytes; a grey keeps the hue, black keeps hue and saturation.
    void SetColor(ZeColor color);
    void RebuildStrip();
    void RebuildPlane();

    uint8_t hue = 0;
    uint8_t saturation = 128;
    uint8_t value = 128;
    int32_t mode = 0;
    ZeBitmap plane;
    ZeBitmap strip;

    /// The strip's left edge, and the first column that belongs to the strip for the mouse.
    static constexpr int32_t kStripX = 272;
    static constexpr int32_t kStripHitX = 264;
};
