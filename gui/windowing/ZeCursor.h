// ZeCursor: a pointer shape that a control supplies itself.
#pragma once

#include "core/ZeObject.h"
#include "core/ZeRect.h"
#include "graphics/ZeBitmap.h"

#include <cstdint>
#include <memory>

/// A pointer shape of a control's own, handed out by a `ZeControl::GetHitTestCode` override in place
/// of the style's cursor for the hit-test code: a BGRA picture, its hotspot, and the alpha below
/// which a pixel is see-through. The control keeps it (the window system only shows it, and must
/// not keep the pointer beyond the next cursor change). GUI thread.
class ZeCursor : public ZeObject
{
public:
    ZeCursor() = default;
    ZeCursor(std::unique_ptr<ZeBitmap> picture, ZePoint hotspotPoint, uint8_t threshold = 50)
        : image(std::move(picture))
        , hotspot(hotspotPoint)
        , alphaThreshold(threshold)
    {
    }

    std::unique_ptr<ZeBitmap> image;
    ZePoint hotspot;
    uint8_t alphaThreshold = 50;
};
