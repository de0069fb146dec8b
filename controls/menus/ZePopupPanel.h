// ZePopupPanel: a pop-up window filled row by row with labelled buttons that end it with a value.
#pragma once

#include "gui/windowing/ZePopupWindow.h"

#include <cstdint>

class ZeButton;
class ZeLineLayout;

/// A popup (control type 23) with an optional caption and a "Close" button row, filled row by row:
/// each row shows a label, and the buttons added after it end the panel with their value (Finish).
/// Rows, buttons, spacers and controls are children of the panel (deleted with it); the layouts
/// belong to the panel's and the rows' layout lists.
///
/// Ownership: whoever creates the panel deletes it, as any popup. GUI thread.
class ZePopupPanel : public ZePopupWindow
{
public:
    /// A panel owned by the owner's window; a non-empty caption is shown (caption type 2).
    ZePopupPanel(ZeControl* owner, const ZeString& caption);

    /// Ends the panel with the value as modal result and posts ItemChosenEvent with it.
    virtual void Finish(int64_t value);
    /// Buttons made by AddButton report here; it runs Finish.
    void OnItemChosen(int64_t value) override;

    /// A new row (its id the content's text) showing the content as its "Label"; later buttons,
    /// spacers and controls go into it. Answers the row.
    ZeControl* AddRow(const ZeContentPtr& content);
    /// A button in the current row (its id the content's text) that finishes the panel with the
    /// value; null when no row was added yet.
    ZeButton* AddButton(const ZeContentPtr& content, int64_t value);
    /// An empty gap 8 wide in the current row.
    ZeControl* AddSpacer();
    /// A plain control in the current row for the caller to fill; null when no row was added yet.
    ZeControl* AddControl(const ZeString& id);

    ZeControl* currentRow = nullptr;
    ZeLineLayout* currentLine = nullptr;
    ZeLineLayout* mainLayout = nullptr;
    /// Room around a button's content, across and along.
    int32_t buttonMarginX = 8;
    int32_t buttonMarginY = 2;

private:
    /// A control in the current row: not a tab stop, control type 0, using the panel's help.
    ZeControl* AddToRow(const ZeString& id);
};
