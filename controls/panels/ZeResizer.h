// ZeResizer: the triangular grip in a window's bottom-right corner that resizes the window.
#pragma once

#include "gui/ZeControl.h"

/// Resizes its window by dragging, in the directions the window may be resized; hidden while the
/// window cannot be resized at all. Switches off the grip the style would paint. Id "Resizer". GUI
/// thread.
class ZeResizer : public ZeControl
{
public:
    explicit ZeResizer(ZeControl* windowControl);

    /// Visible exactly while the window is resizable one way or the other.
    void UpdateClipRect() override;
    /// An opaque black triangle in the bottom-right corner.
    void PaintContents(ZeDrawer& drawer) override;
    /// A left press starts the window's frame drag on the edges it may move.
    int32_t OnMessage(ZeControlMessage& message) override;
    /// 10 both ways, 11 only vertically, 12 only horizontally.
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    /// Bit 1 right edge when horizontally resizable, bit 3 bottom edge when vertically.
    uint8_t GetDragEdges() const noexcept;
};
