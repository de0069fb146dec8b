// ZeControl: the sizing queries the layouts use (resize flags, style scaling, plastic extents and
// the placement of a control inside its cell).
#include "gui/ZeControl.h"
#include "gui/ZeLayout.h"

#include <algorithm>
#include <climits>

uint8_t ZeControl::GetResizeFlags()
{
    uint8_t bits = 0;
    if (overlayControl && overlayControl->flags.visible)
    {
        bits = overlayControl->GetResizeFlags();
        if (bits == 3)
            return bits;
    }
    for (ZeLayout* layout : layouts)
        bits |= layout->GetResizeFlags();
    return bits;
}

// Until the style model exists, style units are pixels: a scale of 1 leaves every length as it is.
int32_t ZeControl::ScaleWidth(int32_t length) const noexcept
{
    return length;
}

int32_t ZeControl::ScaleHeight(int32_t length) const noexcept
{
    return length;
}

// The style's frame conversions (inner from outer and back) are identities until the style model
// exists, so the control's own plastic size answers directly.
int32_t ZeControl::GetPlasticExtent(int32_t axis, int32_t outerExtent)
{
    return ComputePlasticSize(outerExtent, axis != 0);
}

void ZeControl::PlaceOverlayControl(ZeRect rect) noexcept
{
    const int32_t bx = effectiveBorder.x;
    const int32_t by = effectiveBorder.y;
    const uint8_t placement = layoutPlacement;
    if (flags.layoutSaveRatioX && flags.layoutSaveRatioY && minimalSize.width > 0 && minimalSize.height > 0)
    {
        // Keep the minimal size's aspect, as large as the box allows, centred.
        const int32_t l = rect.x1 + bx;
        const int32_t t = rect.y1 + by;
        const int32_t r = rect.x2 - bx;
        const int32_t b = rect.y2 - by;
        const int64_t boxWidth = int64_t(r) - l + 1;
        const int64_t boxHeight = int64_t(b) - t + 1;
        const int64_t m = std::min(boxWidth * minimalSize.height, boxHeight * minimalSize.width);
        const int32_t w = static_cast<int32_t>(m / minimalSize.height);
        const int32_t h = static_cast<int32_t>(m / minimalSize.width);
        position.x = std::max((l + r) / 2 - (w + 1) / 2, l);
        position.y = std::max((t + b) / 2 - (h + 1) / 2, t);
        size = {w, h};
        return;
    }
    if (placement == 16 || flags.layoutSaveRatioX || flags.layoutSaveRatioY)
    {
        position = {rect.x1 + bx, rect.y1 + by};
        size = {rect.x2 - rect.x1 + 1 - 2 * bx, rect.y2 - rect.y1 + 1 - 2 * by};
        return;
    }
    const bool isCollapsed = *collapsed;
    int32_t w = isCollapsed ? std::max(size.width, collapsedSize.width) : size.width;
    int32_t x;
    if (layoutRatio.x != 0 || flags.plastic)
    {
        w = rect.x2 - rect.x1 + 1 - 2 * bx;
        x = rect.x1 + bx;
    }
    else if (placement & 1)
        x = rect.x1 + bx;
    else if (placement & 2)
        x = rect.x2 - bx - w + 1;
    else
        x = rect.x1 + (rect.x2 - rect.x1 - w + 1) / 2;
    size.width = w;
    position.x = x;

    int32_t h = isCollapsed ? collapsedSize.height : size.height;
    int32_t y;
    if (layoutRatio.y != 0 || flags.plastic)
    {
        h = rect.y2 - rect.y1 + 1 - 2 * by;
        y = rect.y1 + by;
    }
    else if (placement & 4)
        y = rect.y1 + by;
    else if (placement & 8)
        y = rect.y2 - by - h + 1;
    else
        y = rect.y1 + (rect.y2 - rect.y1 - h + 1) / 2;
    if (!isCollapsed)
        size.height = h;
    position.y = y;
}
