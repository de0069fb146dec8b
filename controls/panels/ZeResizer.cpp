// ZeResizer: visibility from the window's resize flags, the triangle and the frame drag.
#include "controls/panels/ZeResizer.h"

#include "drawing/ZeDrawer.h"
#include "gui/ZeControlMessage.h"

#include <algorithm>

ZeResizer::ZeResizer(ZeControl* windowControl)
    : ZeControl(windowControl, ZeString::Borrow("Resizer"))
{
    flags.tabStop = false;
    minimalClientSize = ZeSize{10, 10};
    controlType = 1;
    // Without this the window's own grip would show along with this control.
    if (windowControl && windowControl->window)
        windowControl->window->flags.showResizeGrip = false;
}

// The bits are combined: 2 for width alone, 8 for height alone, 10 for both and 0 for a fixed
// window or none.
uint8_t ZeResizer::GetDragEdges() const noexcept
{
    const ZeControl* w = window;
    uint8_t edges = 0;
    if (w && w->flags.resizableWidth)
        edges |= 2;
    if (w && w->flags.resizableHeight)
        edges |= 8;
    return edges;
}

void ZeResizer::UpdateClipRect()
{
    // Settled before the base call, so the base class works with the current visibility.
    const bool resizable = GetDragEdges() != 0;
    if (flags.visible != resizable)
        flags.visible = resizable;
    ZeControl::UpdateClipRect();
}

void ZeResizer::PaintContents(ZeDrawer& drawer)
{
    const ZeSize s = GetShownSize();
    const int32_t x2 = s.width - 1;
    const int32_t y2 = s.height - 1;
    // The legs follow the shorter side. A 10 by 10 grip has x2 = y2 = 9 and c = 10, giving the
    // corners (9, 9), (-1, 9) and (9, -1).
    const int32_t c = std::min(x2, y2) + 1;
    drawer.FillTriangle(ZePoint{x2, y2}, ZePoint{x2 - c, y2}, ZePoint{x2, y2 - c}, ZeColor::FromRGBA(0, 0, 0, 255),
                        BlendMode::AlphaBlend);
}

int32_t ZeResizer::OnMessage(ZeControlMessage& message)
{
    if (message.code == ZeControlMessage::LeftDown && window && GetDragEdges() != 0)
    {
        window->BeginWindowDrag(ZePoint{message.x, message.y}, GetDragEdges());
        return 1;
    }
    return ZeControl::OnMessage(message);
}

int32_t ZeResizer::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    (void)point;
    (void)cursor;
    const ZeControl* w = window;
    // 11 is also the answer without a window or when neither direction is resizable.
    if (!w || !w->flags.resizableWidth)
        return 11;
    return w->flags.resizableHeight ? 10 : 12;
}
