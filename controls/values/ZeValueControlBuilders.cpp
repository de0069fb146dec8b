// ZeControl's builders of knobs and value buttons on a value binding (they make ZeKnob and
// ZeValueButton children, which the control tree cannot create itself).
#include "bindings/ZeValueBinding.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"

#include <memory>

namespace
{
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

ZeSelector* ZeControl::AddCaptionedSelector(ZeContentPtr caption, const ZeString& id, ZeValueBinding* binding,
                                            bool addToLayout, ZeControl** outPanel, ZeControl** outCaption)
{
    return AddCaptionedRow<ZeSelector>(this, std::move(caption), id, addToLayout, outPanel, outCaption,
                                       [&](ZeControl* host) { return new ZeSelector(host, id, binding, false, true); });
}

ZeSwitcher* ZeControl::AddCaptionedSwitcher(ZeContentPtr caption, const ZeString& id, ZeValueBinding* binding,
                                            bool addToLayout, ZeControl** outPanel, ZeControl** outCaption)
{
    return AddCaptionedRow<ZeSwitcher>(this, std::move(caption), id, addToLayout, outPanel, outCaption,
                                       [&](ZeControl* host) { return new ZeSwitcher(host, id, binding, false, true); });
}

ZeTracker* ZeControl::AddCaptionedTracker(ZeContentPtr caption, const ZeString& id, ZeValueBinding* binding,
                                          bool addToLayout, ZeControl** outPanel, ZeControl** outCaption)
{
    return AddCaptionedRow<ZeTracker>(this, std::move(caption), id, addToLayout, outPanel, outCaption,
                                      [&](ZeControl* host) { return new ZeTracker(host, id, binding, false); });
}

ZeValueButton* ZeControl::AddCaptionedValueButton(ZeContentPtr caption, const ZeString& id, ZeValueBinding* binding,
                                                  bool addToLayout, ZeControl** outPanel, ZeControl** outCaption)
{
    return AddCaptionedRow<ZeValueButton>(this, std::move(caption), id, addToLayout, outPanel, outCaption,
                                          [&](ZeControl* host) { return new ZeValueButton(host, id, binding, false); });
}

ZeKnob* ZeControl::AddKnobWithCaption(const ZeString& caption, const ZeString& id, ZeValueBinding* binding,
                                      bool ownsBinding)
{
    auto* knob = new ZeKnob(this, id, binding, ownsBinding);
    knob->SetCaptionContent(ZeContentPtr(caption, kCaptionTextOption));
    return knob;
}

ZeKnob* ZeControl::AddKnob(const ZeString& caption, const ZeString& id, ZeValueBinding* binding, bool ownsBinding)
{
    ZeLayout* layout = LastLayoutOrRelease(this, binding, ownsBinding);
    ZeKnob* knob = AddKnobWithCaption(caption, id, binding, ownsBinding);
    layout->AddControl(knob);
    return knob;
}

ZeKnob* ZeControl::AddKnobToGrid(const ZeContentPtr& caption, const ZeString& id, ZeValueBinding* binding,
                                 bool ownsBinding)
{
    auto* knob = new ZeKnob(this, id, binding, ownsBinding);
    knob->SetCaptionContent(caption);
    ZeLayout* layout = ZeLayout::LastOrNewGrid(this, 2);
    layout->AddControl(knob);
    layout->SetColumnSpan(knob, 2, true);
    return knob;
}

ZeValueButton* ZeControl::AddValueButton(const ZeString& id, ZeValueBinding* binding, bool ownsBinding)
{
    return new ZeValueButton(this, id, binding, ownsBinding);
}

ZeValueButton* ZeControl::AddValueButtonToLayout(const ZeString& id, ZeValueBinding* binding, bool ownsBinding)
{
    ZeLayout* layout = LastLayoutOrRelease(this, binding, ownsBinding);
    ZeValueButton* button = AddValueButton(id, binding, ownsBinding);
    layout->AddControl(button);
    return button;
}
