// ZeScroller: the scrolling container with its two scroll bars and the inner panel that holds the
// scrolled controls.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>

class ZeContentPtr;
class ZePanel;
class ZeScrollBar;
class ZeStatic;
struct ZeControlMessage;

/// A control with a horizontal and a vertical scroll bar and an inner panel, the container, that
/// holds the scrolled controls (owners create them with `container` as parent). The container is
/// laid out at its minimal size; where that is larger than the visible area in a scrolling
/// direction, that direction's bar gets a range and the container is shifted by the bar's position.
/// Owns its bars and its container as child controls. GUI thread.
class ZeScroller : public ZeControl
{
public:
    static constexpr uint8_t kHorizontal = 0x01;
    static constexpr uint8_t kVertical = 0x02;
    /// Options: scrolling on; recompute the container's clip rectangles and minimal sizes after its
    /// width is set; the wheel scrolls without Ctrl, Alt or Shift.
    static constexpr uint8_t kScrollingOn = 0x01;
    static constexpr uint8_t kRecomputeAfterWidth = 0x02;
    static constexpr uint8_t kPlainWheel = 0x04;

    /// Directions is kHorizontal and/or kVertical; control type 0 ("empty") in most uses.
    ZeScroller(ZeControl* parent, const ZeString& id, uint8_t directions, int32_t controlType);

    /// The text view of the information viewer: a vertically scrolling panel whose container shows
    /// the content (its text allowed to wrap) in one caption static "static". With fit, the static
    /// and the view request the fitted size: a box of the work area's proportions whose area is
    /// the text's, at most half the work area each way, in style units.
    static ZeScroller* ZeScroller_Text(ZeControl* parent, const ZeString& id, const ZeContentPtr& content, bool fit);

    /// Scrolls each active direction just enough that the control (inside the container) is in
    /// the page.
    void EnsureVisible(ZeControl* control);
    bool IsScrolling(uint8_t direction) const noexcept
    {
        return (options & kScrollingOn) != 0 && (directions & direction) != 0;
    }

    void LoadProperties(ZeXMLElement& element) override;
    /// Non-scrolling directions: the container's minimal size; scrolling ones are left as passed.
    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    /// The same answer for the minimal-size pass, so that a non-scrolling direction still needs
    /// the container's size.
    ZeSize GetContentMinimalSize(ZeSize size) override;
    /// Shows the bars of the active directions, sizes the container and sets the bars' ranges.
    void UpdateClipRect() override;
    void Actualise() override;
    int32_t OnMessage(ZeControlMessage& message) override;

    uint8_t directions = 0;
    ZeScrollBar* verticalBar = nullptr;
    ZeScrollBar* horizontalBar = nullptr;
    ZePanel* container = nullptr;
    uint8_t options = kScrollingOn;

private:
    void OnBarChanged();
    void RecomputeContainer();
    void MoveLoadedContent(int32_t childrenBefore, int32_t layoutsBefore);
};
