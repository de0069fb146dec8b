// ZeControlBuilder: labelled rows, the standard button rows of dialogs, knobs and value buttons on a
// value binding, and captioned value rows, made of the standard controls on a parent control.
#include "controls/ZeControlBuilder.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"

#include <memory>

namespace
{
// Makes label the control's label and adds both, as one row, to the parent's last layout (a new
// two-column grid when it has none); the control takes the row's width.
void PlaceLabelled(ZeControl* parent, ZeControl* label, ZeControl* control)
{
    ZeLayout* layout = ZeLayout::LastOrNewGrid(parent, 2);
    control->layoutRatio.x = 100;
    if (control->label && control->label->labelled == control)
        control->label->labelled = nullptr;
    control->label = label;
    label->labelled = control;
    layout->AddControl(label);
    layout->AddControl(control);
}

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
    ZeButton* button = ZeControlBuilder::AddModalButton(control, standard, 1, true);
    if (HasContent(content))
        button->SetContentNoRepaint(content);
    MoveToFront(control, row);
    return button;
}

// Caption texts of knobs are one-line text contents.
constexpr uint32_t kCaptionTextOption = 24;

// The control's last layout, looked up before any child is made so that a refusal leaves no stray
// child; a binding that the new control was to own is deleted with the refusal.
ZeLayout* LastLayoutOrRelease(ZeControl* control, ZeValueBinding* binding, bool ownsBinding)
{
    std::unique_ptr<ZeValueBinding> handed(ownsBinding ? binding : nullptr);
    ZeLayout* layout = ZeLayout::GetLastLayout(control);
    (void)handed.release();
    return layout;
}

// A plain panel of a captioned row: control type 0, transparent, not focusable.
ZePanel* RowPanel(ZeControl* parent, const ZeString& id)
{
    auto* panel = new ZePanel(parent, id, false);
    panel->controlType = 0;
    panel->flags.transparent = true;
    panel->flags.tabStop = false;
    return panel;
}

// The shared steps of the captioned builders: the row panel, its caption and the host panel "C";
// make(host) creates the value control, which becomes the host's overlay and the caption's twin.
template <class Control, class Make>
Control* AddCaptionedRow(ZeControl* owner, ZeContentPtr caption, const ZeString& id, bool addToLayout,
                         ZeControl** outPanel, ZeControl** outCaption, Make make)
{
    ZePanel* row = RowPanel(owner, id);
    if (outPanel)
        *outPanel = row;
    if (addToLayout)
        ZeLayout::GetLastLayout(owner)->AddControl(row);
    // The alignment is set on a copy of a shared content, never on the other holders' one.
    ZeContent& content = caption.Edit();
    content.alignment = 9;
    ZeStatic* label = ZeStatic::ZeStatic_Caption(row, ZeString(), caption, false);
    if (outCaption)
        *outCaption = label;
    label->layoutRatio.y = 100;
    label->layoutPlacement = 9;
    auto* axis = new ZeLineLayout(row, 1);
    axis->AddControl(label);
    ZePanel* host = RowPanel(row, ZeString("C"));
    axis->AddControl(host);
    Control* control = make(host);
    control->twin = label;
    host->SetOverlayControl(control);
    control->layoutPlacement = 4;
    control->layoutRatio.y = 0;
    return control;
}
} // namespace

// [SECTION] A labelled control

ZeLabel* ZeControlBuilder::AddWithLabel(ZeControl* parent, const ZeContentPtr& caption, ZeControl* control)
{
    ZeString id = control->id;
    id.AppendAscii("Label", 5);
    auto* label = new ZeLabel(parent, id, caption, false);
    label->layoutRatio = {0, 0};
    PlaceLabelled(parent, label, control);
    return label;
}

ZeCheckBox* ZeControlBuilder::AddWithCheckBox(ZeControl* parent, const ZeContentPtr& caption, ZeControl* control,
                                              bool* value)
{
    ZeString id = control->id;
    id.AppendAscii("Label", 5);
    // A two-state box only ever stores 0 or 1, which are a bool's own representations; the byte
    // view of a bool is what the box binds.
    const ZeCheckStateReference state = value != nullptr
                                            ? ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(value))
                                            : ZeCheckStateReference::Own();
    auto* box = new ZeCheckBox(parent, id, caption, state);
    PlaceLabelled(parent, box, control);
    return box;
}

// [SECTION] Standard button rows

ZeButton* ZeControlBuilder::AddModalButton(ZeControl* window, const ZeContentPtr& content, int32_t modalValue,
                                           bool makeDefault)
{
    // The layout is looked up first, so a control without one gets the error and no stray child.
    ZeLayout* layout = ZeLayout::GetLastLayout(window);
    auto* button = new ZeButton(window, ZeString(), content);
    button->minimalClientSize.height = 24;
    button->modalValue = modalValue;
    if (makeDefault)
        button->SetDefault();
    layout->AddControl(button);
    return button;
}

ZeButton* ZeControlBuilder::AddOkCancelButtons(ZeControl* window, int32_t defaultIndex, ZeButton** okButton,
                                               const ZeContentPtr& okContent, const ZeContentPtr& cancelContent)
{
    ZeLayout* row = new ZeSideLayout(window, kBottom);
    ZeButton* ok = AddModalButton(window, StandardContent("Ok", 45), 1, defaultIndex == 0);
    if (okButton)
        *okButton = ok;
    if (HasContent(okContent))
        ok->SetContentNoRepaint(okContent);
    ZeButton* cancel = AddModalButton(window, StandardContent("Cancel", 46), 2, defaultIndex == 1);
    if (HasContent(cancelContent))
        cancel->SetContentNoRepaint(cancelContent);
    MoveToFront(window, row);
    return cancel;
}

ZeButton* ZeControlBuilder::AddCloseButton(ZeControl* window, const ZeContentPtr& content)
{
    return AddSingleButton(window, StandardContent("Close", 26), content);
}

ZeButton* ZeControlBuilder::AddOkButton(ZeControl* window, const ZeContentPtr& content)
{
    return AddSingleButton(window, StandardContent("Ok", 45), content);
}

// [SECTION] Value controls on a binding

ZeKnob* ZeControlBuilder::AddKnobWithCaption(ZeControl* parent, const ZeString& caption, const ZeString& id,
                                             ZeValueBinding* binding, bool ownsBinding)
{
    auto* knob = new ZeKnob(parent, id, binding, ownsBinding);
    knob->SetCaptionContent(ZeContentPtr(caption, kCaptionTextOption));
    return knob;
}

ZeKnob* ZeControlBuilder::AddKnob(ZeControl* parent, const ZeString& caption, const ZeString& id,
                                  ZeValueBinding* binding, bool ownsBinding)
{
    ZeLayout* layout = LastLayoutOrRelease(parent, binding, ownsBinding);
    ZeKnob* knob = AddKnobWithCaption(parent, caption, id, binding, ownsBinding);
    layout->AddControl(knob);
    return knob;
}

ZeKnob* ZeControlBuilder::AddKnobToGrid(ZeControl* parent, const ZeContentPtr& caption, const ZeString& id,
                                        ZeValueBinding* binding, bool ownsBinding)
{
    auto* knob = new ZeKnob(parent, id, binding, ownsBinding);
    knob->SetCaptionContent(caption);
    ZeLayout* layout = ZeLayout::LastOrNewGrid(parent, 2);
    layout->AddControl(knob);
    layout->SetColumnSpan(knob, 2, true);
    return knob;
}

ZeValueButton* ZeControlBuilder::AddValueButton(ZeControl* parent, const ZeString& id, ZeValueBinding* binding,
                                                bool ownsBinding)
{
    return new ZeValueButton(parent, id, binding, ownsBinding);
}

ZeValueButton* ZeControlBuilder::AddValueButtonToLayout(ZeControl* parent, const ZeString& id, ZeValueBinding* binding,
                                                        bool ownsBinding)
{
    ZeLayout* layout = LastLayoutOrRelease(parent, binding, ownsBinding);
    ZeValueButton* button = AddValueButton(parent, id, binding, ownsBinding);
    layout->AddControl(button);
    return button;
}

// [SECTION] Captioned rows

ZeSelector* ZeControlBuilder::AddCaptionedSelector(ZeControl* parent, ZeContentPtr caption, const ZeString& id,
                                                   ZeValueBinding* binding, bool addToLayout, ZeControl** outPanel,
                                                   ZeControl** outCaption)
{
    return AddCaptionedRow<ZeSelector>(parent, std::move(caption), id, addToLayout, outPanel, outCaption,
                                       [&](ZeControl* host) { return new ZeSelector(host, id, binding, false, true); });
}

ZeSwitcher* ZeControlBuilder::AddCaptionedSwitcher(ZeControl* parent, ZeContentPtr caption, const ZeString& id,
                                                   ZeValueBinding* binding, bool addToLayout, ZeControl** outPanel,
                                                   ZeControl** outCaption)
{
    return AddCaptionedRow<ZeSwitcher>(parent, std::move(caption), id, addToLayout, outPanel, outCaption,
                                       [&](ZeControl* host) { return new ZeSwitcher(host, id, binding, false, true); });
}

ZeTracker* ZeControlBuilder::AddCaptionedTracker(ZeControl* parent, ZeContentPtr caption, const ZeString& id,
                                                 ZeValueBinding* binding, bool addToLayout, ZeControl** outPanel,
                                                 ZeControl** outCaption)
{
    return AddCaptionedRow<ZeTracker>(parent, std::move(caption), id, addToLayout, outPanel, outCaption,
                                      [&](ZeControl* host) { return new ZeTracker(host, id, binding, false); });
}

ZeValueButton* ZeControlBuilder::AddCaptionedValueButton(ZeControl* parent, ZeContentPtr caption, const ZeString& id,
                                                         ZeValueBinding* binding, bool addToLayout,
                                                         ZeControl** outPanel, ZeControl** outCaption)
{
    return AddCaptionedRow<ZeValueButton>(parent, std::move(caption), id, addToLayout, outPanel, outCaption,
                                          [&](ZeControl* host) { return new ZeValueButton(host, id, binding, false); });
}
