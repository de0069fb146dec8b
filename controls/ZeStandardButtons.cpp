// ZeControl's builders of the standard button rows of dialogs (they make ZeButton children).
#include "controls/ZeButton.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"

namespace
{
constexpr int32_t kBottom = 3;

ZeContentPtr StandardContent(const char* text, int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon(text, icon, 1, 24);
    return content;
}

bool HasContent(const ZeContentPtr& content)
{
    return content.Get() != nullptr;
}

// The row takes the bottom strip before every other layout of the control.
void MoveToFront(ZeControl* control, ZeLayout* row)
{
    for (int32_t i = control->layouts.Count() - 1; i > 0; --i)
    {
        if (control->layouts[i] == row)
        {
            control->layouts.RemoveAt(i, true, false);
            control->layouts.Insert(0, row);
            return;
        }
    }
}

// One default modal button with value 1 in a bottom row of its own.
ZeButton* AddSingleButton(ZeControl* control, const ZeContentPtr& standard, const ZeContentPtr& content)
{
    ZeLayout* row = new ZeSideLayout(control, kBottom);
    ZeButton* button = control->AddModalButton(standard, 1, true);
    if (HasContent(content))
        button->SetContentNoRepaint(content);
    MoveToFront(control, row);
    return button;
}
} // namespace

ZeButton* ZeControl::AddModalButton(const ZeContentPtr& content, int32_t modalValue, bool makeDefault)
{
    // The layout is looked up first, so a control without one gets the error and no stray child.
    ZeLayout* layout = ZeLayout::GetLastLayout(this);
    auto* button = new ZeButton(this, ZeString(), content);
    button->minimalClientSize.height = 24;
    button->modalValue = modalValue;
    if (makeDefault)
        button->SetDefault();
    layout->AddControl(button);
    return button;
}

ZeButton* ZeControl::AddOkCancelButtons(int32_t defaultIndex, ZeButton** okButton, const ZeContentPtr& okContent,
                                        const ZeContentPtr& cancelContent)
{
    ZeLayout* row = new ZeSideLayout(this, kBottom);
    ZeButton* ok = AddModalButton(StandardContent("Ok", 45), 1, defaultIndex == 0);
    if (okButton)
        *okButton = ok;
    if (HasContent(okContent))
        ok->SetContentNoRepaint(okContent);
    ZeButton* cancel = AddModalButton(StandardContent("Cancel", 46), 2, defaultIndex == 1);
    if (HasContent(cancelContent))
        cancel->SetContentNoRepaint(cancelContent);
    MoveToFront(this, row);
    return cancel;
}

ZeButton* ZeControl::AddCloseButton(const ZeContentPtr& content)
{
    return AddSingleButton(this, StandardContent("Close", 26), content);
}

ZeButton* ZeControl::AddOkButton(const ZeContentPtr& content)
{
    return AddSingleButton(this, StandardContent("Ok", 45), content);
}
