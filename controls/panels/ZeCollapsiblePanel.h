// ZeCollapsiblePanel: a panel whose content folds away behind an Expand button.
#pragma once

#include "controls/panels/ZePanel.h"

#include <cstdint>

class ZeButton;
class ZeLayout;
class ZeSplitter;
class ZeXMLElement;

/// A panel that holds an inner container for the caller's controls, a "Collapse" button beside it
/// and an "Expand" button that stands in for the whole panel while it is collapsed. The state is
/// the panel's own bool or one bound to the caller's (which must outlive the panel); it is saved
/// with the window state as "CollapsedState". A toggle posts the panel's change event and, with
/// option bit 0, shrinks the window by what the panel gave up (and grows it back).
///
/// The container and the buttons are child controls (the Expand button may be a child of another
/// control the caller names); the side layout belongs to the panel. The splitter, the linked
/// control and the expand layout are not owned. GUI thread.
class ZeCollapsiblePanel : public ZePanel
{
public:
    /// side: the side layout's direction of the Collapse button (0 left, 1 right, 2 top, 3 bottom);
    /// orientation 0 to 3 (0 and 1 fold sideways, 2 and 3 upward); expandParent (may be null) takes
    /// the Expand button, expandLayout (may be null) places it.
    ZeCollapsiblePanel(ZeControl* parent, const ZeString& id, const ZeString& title, int32_t side, int32_t orientation,
                       ZeControl* expandParent, ZeLayout* expandLayout, bool titleOnCollapseButton,
                       bool labelOnExpandButton);

    /// Binds the state to an outside flag, writes a value into the state in use, or binds back to
    /// the panel's own flag (ZeBoolBinding::Outside, ::Value, ::Own).
    void BindCollapsed(const ZeBoolBinding& binding);
    /// Puts the panel into a splitter's cell: column in the low 32 bits, row in the high ones.
    void PlaceInSplitter(ZeSplitter* cellSplitter, int64_t cell);
    /// Whether the buttons' help counts for their parent's help.
    void SetButtonsFlag(bool flag) noexcept;
    /// Makes visibility, client layout and layout ratios agree with the state.
    void ApplyCollapsedState();
    /// The click of either button: toggles the state and resizes the window.
    void OnToggle(ZeControlEventArgs& args);
    bool IsPanelCollapsed() const noexcept { return *collapsedFlag; }

    /// Saves the layout ratios of both states on the first measurement and applies the state, so
    /// that the measurement sees what the state shows.
    void UpdateBorders() override;
    /// Folded, the panel still answers what its contents would: the bar that stands for them
    /// stretches where they did, so that a window the user enlarged stays enlarged when a panel in
    /// it folds (the layout's ratios say which way the folded panel takes room).
    uint8_t GetResizeFlags() override;
    void Actualise() override;
    void ResetState() override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    ZePanel* container = nullptr;
    ZeButton* collapseButton = nullptr;
    ZeButton* expandButton = nullptr;
    ZeString title;
    bool horizontalBar = false;
    /// The panel's own state, and the bool in use (own or the caller's). Named apart from the
    /// control base's collapse, which is a different state.
    bool ownCollapsedFlag = false;
    bool* collapsedFlag = &ownCollapsedFlag;
    bool stateTouched = true;
    bool appliedCollapsed = false;
    ZeSize windowGrowth{-1, -1};
    bool expandOutside = false;
    ZeSplitter* splitter = nullptr;
    int64_t splitterCell = 0;
    bool ratiosSaved = false;
    ZePoint collapsedRatios;
    ZePoint expandedRatios;
    ZeControl* linkedControl = nullptr;
    ZePoint linkedCollapsedRatios;
    ZePoint linkedExpandedRatios;
    ZeLayout* expandLayout = nullptr;
    /// Bit 0: a toggle resizes the window; bit 1: the Expand button is a bar.
    uint8_t options = 1;

private:
    bool m_applying = false;
};
