// ZeScrollBar: the scroll bar control, its range arithmetic and its mouse and keyboard logic.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>

struct ZeControlMessage;

/// A horizontal (control type 15) or vertical (type 16) scroll bar over the integer range
/// minimum..maximum, showing page size units from position on. The style paints it and measures its
/// arrows; the bar does the arithmetic: thumb geometry, hit zones and position changes. Every
/// change is reported at once through the control's change event; owners read the position back.
/// Owns nothing beyond the control base. GUI thread.
class ZeScrollBar : public ZeControl
{
public:
    /// Orientation 1 is horizontal, any other value vertical. The position is clamped; the
    /// availability is not updated.
    ZeScrollBar(ZeControl* parent, const ZeString& id, int32_t orientation, int32_t minimum, int32_t maximum,
                int32_t position, int32_t pageSize);

    /// Sets all four at once, updates availability and repaints; with notify the change event runs
    /// whether or not anything changed.
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize, bool notify);
    /// Clamps and stores the position; false when it did not change.
    bool SetPosition(int32_t position, bool notify);
    /// The change event runs only with notify and when a limit changed.
    void SetMinMax(int32_t minimum, int32_t maximum, bool notify);
    /// The size is stored as given (not clamped to the range).
    void SetPageSize(int32_t pageSize, bool notify);
    void SetOrientation(int32_t orientation) noexcept;
    bool IsVertical() const noexcept { return controlType != kHorizontalType; }
    /// Shows or enables the bar when the page does not cover the range, else hides or disables it.
    void UpdateAvailability();
    bool IsNeeded() const noexcept { return maximum >= minimum + pageSize; }
    /// Scrolls just enough that the units first..last come into the page.
    void EnsureVisible(int32_t first, int32_t last, bool notify);
    /// Range 0..100 with page 100, then hidden or disabled.
    void Reset(bool notify);
    /// Places the thumb for the arrow length and the minimal thumb length (the style's painter
    /// calls it before it draws the bar).
    void ComputeThumb(int32_t arrowLength, int32_t minimumThumbLength) noexcept;
    /// The mouse logic along the bar; the style calls it with the arrow length of its look.
    void HandleMouse(int32_t arrowLength, const ZeControlMessage& message);
    /// The standard cursor for a point in control coordinates: 9 on the thumb or while dragging,
    /// 4 on an arrow, else 0.
    int32_t GetPartCursor(int32_t arrowLength, ZePoint point) const noexcept;
    /// page size / 16, at least 1.
    int32_t GetStep() const noexcept;
    /// The bar's length along its axis.
    int32_t GetLength() const noexcept;

    void LoadProperties(ZeXMLElement& element) override;
    /// Keeps the position.
    void ResetState() override {}
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    static constexpr int32_t kHorizontalType = 15;
    static constexpr int32_t kVerticalType = 16;

    int32_t position = 0;
    int32_t pageSize = 10;
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t thumbStart = 0;
    int32_t thumbEnd = -1;
    /// From the thumb start to the point where the thumb was grabbed; -1 without a drag.
    int32_t dragOffset = -1;
    bool dragging = false;
    /// An unneeded bar is hidden when set, disabled when clear.
    bool hideWhenUnneeded = false;

private:
    /// Minimum first, then the end of the page.
    int32_t Clamp(int32_t value) const noexcept;
    /// One page towards the coordinate on a left press; any other message only ends a drag.
    void Page(int32_t coordinate, int32_t code);
    void Repaint();
};
