// ZePopupPanel: construction, rows, buttons and the finish.
#include "controls/menus/ZePopupPanel.h"

#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "gui/layouts/ZeLayout.h"

namespace
{
// Builds a pop-up window from rows of controls and ends it with the value of the button pressed.
// AddRow must come first: it sets currentRow and currentLine, which the other adding methods use
// as parent and layout. A click travels from the button to OnItemChosen, then to the virtual
// Finish and on to the base class.
constexpr int32_t kLabelFont = 4;
constexpr int32_t kRowSpacerWidth = 100;
constexpr int32_t kSpacerWidth = 8;
} // namespace

ZePopupPanel::ZePopupPanel(ZeControl* owner, const ZeString& caption)
    : ZePopupWindow(owner, ZeString("PopupPanel"))
{
    if (!caption.IsEmpty())
        SetCaption(caption, 2);
    else
    {
        SetCaptionType(0);
        Invalidate();
    }
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());
    mainLayout = new ZeLineLayout(this, 1);
}

void ZePopupPanel::Finish(int64_t value)
{
    // The qualified call is needed: a plain OnItemChosen would reach the override below, which
    // calls Finish again without end.
    ZePopupWindow::OnItemChosen(value);
}

void ZePopupPanel::OnItemChosen(int64_t value)
{
    // Finish is virtual, so a derived panel that overrides it sees each button's value before the
    // window ends.
    Finish(value);
}

ZeControl* ZePopupPanel::AddRow(const ZeContentPtr& content)
{
    auto* row = new ZeControl(this, content.GetText());
    row->flags.tabStop = false;
    row->controlType = 0;
    row->flags.useParentHelp = true;
    row->layoutRatio.x = 0;
    mainLayout->AddControl(row);
    // From here on additions go to this row; earlier rows stay in the main layout but can no
    // longer be added to through the panel.
    currentRow = row;
    currentLine = new ZeLineLayout(row, 0);
    auto* label = new ZeStatic(row, ZeString("Label"), content);
    label->SetFont(kLabelFont);
    label->controlType = 1;
    label->layoutRatio = ZePoint{100, 0};
    currentLine->AddControl(label);
    auto* spacer = new ZeControl(row, ZeString());
    spacer->flags.tabStop = false;
    spacer->controlType = 0;
    spacer->minimalClientSize = ZeSize{kRowSpacerWidth, 0};
    currentLine->AddControl(spacer);
    return row;
}

ZeControl* ZePopupPanel::AddToRow(const ZeString& id)
{
    // AddRow sets currentRow and currentLine together, so this one test covers both.
    if (!currentRow)
        return nullptr;
    auto* control = new ZeControl(currentRow, id);
    control->flags.tabStop = false;
    control->controlType = 0;
    control->flags.useParentHelp = true;
    currentLine->AddControl(control);
    return control;
}

ZeButton* ZePopupPanel::AddButton(const ZeContentPtr& content, int64_t value)
{
    if (!currentRow)
        return nullptr;
    ZeContentPtr shown = content;
    // The margins are read now, so changing buttonMarginX or buttonMarginY affects only buttons
    // added afterwards.
    ZeContent& edited = shown.Edit();
    // The content's own border, not the style's, so the margins are what the button measures and paints with.
    edited.SetBorder(ZePoint{buttonMarginX, buttonMarginY});
    auto* button = new ZeButton(currentRow, content.GetText(), shown);
    button->controlType = 1;
    button->layoutRatio.y = 0;
    // Ties the click to the panel with this value, which arrives as the argument of OnItemChosen.
    button->SetClickTarget(this, value);
    currentLine->AddControl(button);
    return button;
}

ZeControl* ZePopupPanel::AddSpacer()
{
    ZeControl* spacer = AddToRow(ZeString());
    // AddToRow answers null before the first row, and that null is passed on. The gap also drops
    // the parent help that AddToRow switched on.
    if (spacer)
    {
        spacer->flags.useParentHelp = false;
        spacer->minimalClientSize = ZeSize{kSpacerWidth, 0};
    }
    return spacer;
}

ZeControl* ZePopupPanel::AddControl(const ZeString& id)
{
    return AddToRow(id);
}
