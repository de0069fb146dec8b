// ZeCaptionPanel: the row in a captioned control's caption strip that holds the caption text area, the
// buttons of the control's caption-button items and the standard caption buttons.
#pragma once

#include "controls/ZeButton.h"
#include "controls/panels/ZePanel.h"

#include <cstdint>
#include <vector>

class ZeCaptionButton;
class ZeVellumar;
struct ZeCaptionLook;

/// A button of a caption panel: a standard caption button or the button of a caption-button item
/// (`item`, not owned). Control type 9 ("captionbutton"), or 1 for items without background. The
/// spacer that follows a gap item belongs to the caption panel control like the button. GUI thread.
class ZeCaptionPanelButton : public ZeButton
{
public:
    ZeCaptionPanelButton(ZeControl* panelControl, const ZeString& id, const ZeContentPtr& content);
    ~ZeCaptionPanelButton() override;
    /// A two-state item's content follows its bound value; else the button's own.
    ZeContentPtr GetContent(ZeDrawer* drawer, ZeSize available) override;

    /// The caption panel control that holds the button.
    ZeControl* panelControl;
    /// The item the button shows, or null for a standard button.
    ZeCaptionButton* item = nullptr;
    /// The spacer placed after the button, or null.
    ZeControl* spacer = nullptr;
    /// The row was too short for the button: it is hidden and listed in the overflow menu.
    bool overflowed = false;
};

/// The caption panel of one captioned control: made when the style first prepares a control whose
/// type and caption type have a caption look, kept in the control's property slots under "CCDE"
/// (owned by the slot), refreshed at every preparation and dropped when the control releases its
/// style resources. The panel control ("CaptionPanel") and everything in it are children of the
/// captioned control and die with it; the object itself only points at them. GUI thread.
class ZeCaptionPanel : public ZeEventReceiver
{
public:
    static constexpr uint32_t kTag = ZeMakeTag("CCDE");

    /// Builds the panel control and its text area for the control under the caption look.
    ZeCaptionPanel(ZeControl* control, ZeVellumar& style, ZeCaptionLook* look);
    ~ZeCaptionPanel() override;

    /// Places the panel in the caption strip and rebuilds its row: the text area, the items' buttons
    /// by ascending position, then the standard buttons whose conditions hold. The text area needs
    /// the caption's width, except in a program's main window, whose caption text is cut rather
    /// than widening the window. Items that may overflow do not count into the control's minimal
    /// width: when the row is short they leave it, last first, for the overflow button "»", whose
    /// menu runs their clicks. Answers whether a caption is shown (false hides the panel).
    bool Update(ZeVellumar& style, ZeControl* control);
    /// Fits the row into the panel's width: shows every item button that fits and moves the others
    /// into the overflow menu. Run before the row is placed.
    void FitRow();
    /// Lowers a minimal width measured with every item button to the width the row needs with the
    /// overflowing items in the menu.
    void ReduceMinimalWidth(int32_t& width);
    /// Opens the menu of the item buttons that did not fit under the overflow button.
    void ShowOverflowMenu();
    /// The caption panel of a control, or null.
    static ZeCaptionPanel* Find(const ZeControl& control) noexcept;
    /// Attaches, refreshes or leaves alone the control's caption panel as its caption look asks.
    static void Prepare(ZeControl& control, ZeVellumar& style);
    /// Frees the items' links to their buttons, deletes the panel control and frees the slot.
    static void Release(ZeControl& control) noexcept;
    /// The panel button of an item, or null.
    static ZeControl* GetCaptionItemButton(const ZeCaptionButton& item) noexcept;

    /// A left double click on the caption: collapses or expands, else maximises or restores.
    void OnDoubleClick(ZeControlEventArgs& args);
    /// The mouse handler of the caption text area: a left press there starts moving a captioned
    /// top-level window (one that may be moved and is not maximised) and is taken; other messages go
    /// on, so that a double click reaches the caption panel control.
    void OnCaptionMouse(ZeControlEventArgs& args);

    /// The developer tools' handler of the Help and Collapse buttons, installed by the tools above
    /// this library (null: none). Called with the captioned control, whether the Help button was
    /// clicked and the modifier byte of the click (0 when the window has no native window);
    /// answers true when it took the click, so that the button's own action does not run.
    static bool (*s_developerClick)(ZeControl* control, bool helpButton, uint8_t modifiers);

    ZeControl* control;
    ZeControl* panelControl = nullptr;
    ZePanel* textPanel = nullptr;
    /// The text area's width in pixels with the whole caption as it is painted (a rich caption
    /// measured in the caption font), plus 8, also where a window's text yields.
    int32_t wholeTextWidth = 0;
    ZeCaptionPanelButton* closeButton = nullptr;
    ZeCaptionPanelButton* minimizeButton = nullptr;
    ZeCaptionPanelButton* maximizeButton = nullptr;
    ZeCaptionPanelButton* helpButton = nullptr;
    ZeCaptionPanelButton* collapseButton = nullptr;
    ZeCaptionPanelButton* overflowButton = nullptr;
    int32_t buttonCount = 0;

private:
    ZeCaptionPanelButton* AddItemButton(ZeCaptionPanelButton*& slot, bool show, const ZeString& id,
                                        const ZeContentPtr& content, ZeCaptionButton* item, bool spacer);
    void AddStandardButton(ZeCaptionPanelButton*& slot, bool show, const char* id, int32_t icon);
    /// An item's button switches the item (when it switches) and runs its click; a standard button
    /// does its action on the captioned control.
    void OnButtonClick(ZeCaptionPanelButton& button);
    /// The minimal width of the row as it is now shown.
    int32_t MeasureRow() const;
    /// The item buttons of the row that may overflow, shown or in the menu, in row order.
    std::vector<ZeCaptionPanelButton*> MovableButtons() const;
    /// Shows or hides an item button with its spacer.
    static void ShowItemButton(ZeCaptionPanelButton& button, bool show) noexcept;

    /// What the panel's minimal width holds beyond its row (frame and borders).
    int32_t m_rowOverhead = 0;
};
