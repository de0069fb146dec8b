// ZeControl's builders of knobs and value buttons on a value binding (they make ZeKnob and
// ZeValueButton children, which the control tree cannot create itself).
#include "controls/ZeKnob.h"
#include "controls/ZeValueButton.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"
#include "gui/ZeLayout.h"
#include "gui/ZeValueBinding.h"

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
} // namespace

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
