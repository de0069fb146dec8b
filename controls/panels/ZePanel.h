// ZePanel: the plain container, with or without the style's panel frame, and ZeFramedPanel, a panel that
// paints its own shaped frame and can act as a toggle or a command button.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>

struct ZeControlMessage;

/// The container of dialogs and editors: with a caption it is a panel framed by the style (control
/// type 3), without one an invisible grouping (control type 0) that uses its parent's help. Either
/// way it is passive: the cursor over it is its parent's choice. Owns nothing beyond the control
/// base. GUI thread.
class ZePanel : public ZeControl
{
public:
    ZePanel(ZeControl* parent, const ZeString& id, bool withCaption);
    /// A framed panel with the caption text and caption type.
    static ZePanel* ZePanel_Caption(ZeControl* parent, const ZeString& id, const ZeString& caption,
                                    int32_t captionType);
    /// Splits the parent into a left and a right pane: each a plain panel ("L", "R") or, when
    /// collapsible, the container of a collapsible panel ("Left", "Right") with its title; with a
    /// splitter ("Splitter", two columns, the parent's client-layout control) between them, else
    /// side by side in a new horizontal line layout of the parent. The panes are the parent's
    /// descendants; left and right receive them.
    static void AddTwoPanes(ZeControl* parent, ZeControl*& left, ZeControl*& right, bool withSplitter,
                            const ZeString& leftTitle, const ZeString& rightTitle, bool leftCollapsible,
                            bool rightCollapsible);

    /// Shows (type 3) or hides (type 0) the panel frame; the mouse transparency stays.
    void SetCaptionVisible(bool visible) noexcept { controlType = visible ? 3 : 0; }
    /// Posts the change event with the panel as sender.
    void OnCollapsedChanged(const ZeBoolBinding& binding) override;
};

/// A panel that paints a shaped rectangle (fill and frame from explicit colours or style colours)
/// and may act as a toggle (the pressed-look flag) or run a command on a click. With help it carries
/// a flat "Help" button. The callbacks are plain functions, not owned. GUI thread.
class ZeFramedPanel : public ZeControl
{
public:
    ZeFramedPanel(ZeControl* parent, const ZeString& id, bool withHelp);

    /// Toggle mode: selects (force) or inverts the selection and recolours the fill; otherwise runs
    /// the command callback.
    void Activate(bool force);
    /// A left press activates the panel.
    int32_t OnMessage(ZeControlMessage& message) override;
    void OnCollapsedChanged(const ZeBoolBinding& binding) override;
    void PaintContents(ZeDrawer& drawer) override;

    /// Toggle mode (the pressed-look flag of the panel).
    bool toggleMode = false;
    void (*onToggle)() = nullptr;
    void (*onClick)(const ZeString& command) = nullptr;
    int32_t fillColorIndex = 1;
    int32_t borderColorIndex = 1;
    uint8_t fillAlpha = 255;
    uint8_t borderAlpha = 0;
    ZeColor fillColor;
    ZeColor borderColor;
    int32_t cornerStyle = 0;
    int32_t cornerSize = 0;
    bool selected = false;
    ZeString command;
};
