// ZePopupWindow: a window that pops up at the pointer and reports the item chosen in it.
#pragma once

#include "gui/ZeControl.h"

/// A window without caption that pops up (menus are built on it): it is owned by the window of the
/// control that opens it, takes the activation on any click, and closes with modal result 2 when
/// another window is activated. Choosing an item (OnItemChosen, e.g. from a button made with
/// ZeButton::SetClickTarget) ends it with the item's value and posts ItemChosenEvent.
///
/// Ownership: whoever creates it deletes it (often a NotifyEvent handler); it does not own its
/// owner. GUI thread.
class ZePopupWindow : public ZeControl
{
public:
    /// A popup named name, owned by owner's window (no owner for null); given a native window
    /// when a window system is current.
    ZePopupWindow(ZeControl* owner, const ZeString& name);
    ~ZePopupWindow() override;

    /// Takes the minimal size, moves to the pointer (kept inside the work area) and shows itself
    /// modal without blocking.
    void ShowAtCursor();
    /// Ends the popup with the value as modal result and posts ItemChosenEvent (code: the value).
    void OnItemChosen(int64_t value) override;

    /// Posted once per item chosen; its record's code is the value.
    ZeControlEvent ItemChosenEvent;
};
