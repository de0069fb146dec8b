// The parameters' editor controls: knobs, trackers, value buttons, selectors and switchers with their
// captions, help texts and labels, and the hooks through which the parameters' members make them.
#include "plugin/parameters/ZeParameter.h"

#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "plugin/editors/modulation/ZeModulationButton.h"
#include "plugin/editors/modulation/ZeModulationControls_Internal.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/ZeParameterControlHooks.h"
#include "plugin/parameters/modulation/ZeModulatedParameter.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

namespace
{
// Second argument of every caption content built below, so that knobs, rows, labels and the dice
// button treat their captions alike.
constexpr uint8_t kCaptionOption = 24;
} // namespace

// Wires a control so that its edits count as edits of this parameter. A null control is ignored,
// so a caller can pass on a failed creation unchecked.
void ZeParameter::ConnectEditControl(ZeControl* control)
{
    if (control == nullptr)
        return;
    // Written only when missing: a flag write moves the setup generation on.
    if (!HasFlag(ZeParameterFlag::NotifyOnControlChange))
        SetFlag(ZeParameterFlag::NotifyOnControlChange, true);
    // The flag has to be set before this call: ZeConnectParameterControl reads it once, while
    // connecting, and subscribes to the control's ChangeEvent only if it is set by then.
    ConnectControl(control);
    // Only value controls go on to forward touches; any other control is left with the plain
    // connection.
    if (dynamic_cast<ZeValueControl*>(control) == nullptr)
        return;
    control->NotifyEvent.AddHandlerUnique(this,
                                          [this](ZeControlEventArgs& a)
                                          {
                                              // Other codes pass by untouched. For these two the
                                              // arguments go by reference, and ForwardToSixthEvent
                                              // may replace the code in them.
                                              if (a.code == 0 || a.code == 3)
                                                  ForwardToSixthEvent(a);
                                          });
}

namespace
{
/// The integer form's controls: the bare or captioned tracker, switcher, selector or value button
/// of the kind, or null when the kind asks for none of them.
ZeControl* MakeIntegerControl(ZeControl* parent, const ZeString& id, const ZeContentPtr& caption,
                              ZeValueBinding* binding, uint8_t kind, ZeControl*& item)
{
    // Bit 0x40 wraps the control in a captioned row. The panel is then what a layout places, while
    // the returned control is still the inner one that holds the value.
    const bool captioned = (kind & 0x40) != 0;
    ZeControl* panel = nullptr;
    ZeControl* control = nullptr;
    // The kind bits are tested in the order 0x08, 0x02, 0x04, 0x01 and the first match wins. A
    // kind of 0x0A therefore makes a tracker, and 0x42 a switcher in a captioned row.
    if ((kind & 0x08) != 0)
        control = captioned ? ZeControlBuilder::AddCaptionedTracker(parent, caption, id, binding, false, &panel)
                            : new ZeTracker(parent, id, binding, false);
    else if ((kind & 0x02) != 0)
    {
        ZeSwitcher* switcher = captioned
                                   ? ZeControlBuilder::AddCaptionedSwitcher(parent, caption, id, binding, false, &panel)
                                   : new ZeSwitcher(parent, id, binding, false, true);
        // Bit 0x20 matters to the switcher alone; the other branches do not read it.
        switcher->ShowArrows((kind & 0x20) != 0);
        control = switcher;
    }
    else if ((kind & 0x04) != 0)
    {
        ZeSelector* selector = captioned
                                   ? ZeControlBuilder::AddCaptionedSelector(parent, caption, id, binding, false, &panel)
                                   : new ZeSelector(parent, id, binding, false, false);
        // Set in the integer form only; the selector of ZeCreateChoiceControl keeps its own
        // minimal height.
        selector->minimalClientSize.height = 24;
        control = selector;
    }
    else if ((kind & 0x01) != 0)
    {
        auto* button = captioned
                           ? ZeControlBuilder::AddCaptionedValueButton(parent, caption, id, binding, false, &panel)
                           : new ZeValueButton(parent, id, binding, false);
        // No value menu: a double click types the value instead.
        button->valueFlags.choiceMenu = false;
        control = button;
    }
    // The caller lays out item and connects the returned control, so the two differ exactly when a
    // captioned row was made. If no kind bit matched, both stay null.
    item = captioned ? panel : control;
    return control;
}
} // namespace

// Picks the control in a fixed order: dice button, integer kinds, rotator, tracker or value
// button, and a knob when nothing else fits. The return value is the item to lay out, and control
// receives the part that shows the value; they differ for captioned rows. The kind bits mean
// different things in the two forms: 0x02 is a switcher in the integer form and a tracker
// otherwise, and the caption bit is 0x40 or 0x04.
ZeControl* ZeCreateControlWithRange(ZeValueParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* span,
                                    ZeValueBinding* binding, uint8_t kind, bool integerForm, double defaultPosition)
{
    const uint8_t controlFlags = parameter.GetControlFlags();
    const ZeString& id = parameter.GetId();
    // A first guess from the parameter's flags: 2 asks CreateLabel for a separate label beside the
    // control. It is withdrawn further down when the control made carries its own caption.
    if (span != nullptr)
        *span = (controlFlags & 0x04) != 0 ? 2 : 0;
    const ZeContentPtr caption(parameter.GetCaption(), kCaptionOption);
    ZeControl* result = nullptr;
    bool keepSpan = false;
    control = nullptr;
    // Tested ahead of the other integer kinds, so a kind of 0x11 gives the dice button and not a
    // value button.
    if (integerForm && (kind & 0x10) != 0)
    {
        // A second content is built because the icon is added to it, while the shared caption is
        // const.
        ZeContentPtr content(parameter.GetCaption(), kCaptionOption);
        content.Edit().SetIcon(kZeIconRandomize);
        auto* button = new ZeButton(parent, id, content);
        // The cast is unchecked. integerForm may be true together with bit 0x10 only for a
        // ZeValueParameter_Int.
        auto* self = static_cast<ZeValueParameter_Int*>(&parameter);
        button->clickEvent.AddHandler(&parameter, [self](ZeControlEventArgs&) { self->OnDiceButton(); });
        result = control = button;
    }
    else if (integerForm && (kind & 0x0F) != 0)
    {
        control = MakeIntegerControl(parent, id, caption, binding, kind, result);
        // A bare control shows no caption, so the label request in span has to survive; a
        // captioned row already has one.
        keepSpan = (kind & 0x40) == 0;
    }
    else if (!integerForm && (controlFlags & 0x20) != 0)
    {
        // The control flag 0x20 outranks the kind bits here, so a non-integer parameter with that
        // flag gets the rotator even if its kind asks for a tracker.
        ZeKnob* knob = ZeKnob::ZeKnob_Rotator(parent, id, binding, false);
        knob->SetCaptionContent(caption);
        result = control = knob;
    }
    else if (!integerForm && (kind & 0x03) != 0)
    {
        // A tracker (0x02) or a value button (0x01): alone, or in a captioned row (0x04).
        const bool isTracker = (kind & 0x02) != 0;
        if ((kind & 0x04) != 0)
        {
            // Both builder calls return the inner control and hand the surrounding row out through
            // panel.
            ZeControl* panel = nullptr;
            if (isTracker)
                control = ZeControlBuilder::AddCaptionedTracker(parent, caption, id, binding, false, &panel);
            else
                control = ZeControlBuilder::AddCaptionedValueButton(parent, caption, id, binding, false, &panel);
            result = panel;
        }
        else
        {
            if (isTracker)
                control = new ZeTracker(parent, id, binding, false);
            else
                control = new ZeValueButton(parent, id, binding, false);
            result = control;
            keepSpan = true;
        }
    }
    else
    {
        // Reached by an integer kind with none of the bits 0x1F, and by a non-integer one with
        // neither 0x01 nor 0x02. A non-integer kind of 0x04 alone also ends here, since that bit
        // only adds a caption to one of the other two.
        auto* knob = new ZeKnob(parent, id, binding, false);
        knob->SetCaptionContent(caption);
        // Matches the integer value button, which also goes without the choice menu.
        if (integerForm)
            knob->valueFlags.choiceMenu = false;
        result = control = knob;
    }
    // With control flag 0x04 set, a non-integer kind of 0x02 keeps span at 2 and gets a label
    // beside it. Kind 0x06 makes a captioned row and span drops to 0, otherwise the caption would
    // appear twice.
    if (span != nullptr && !keepSpan)
        *span = 0;
    // A parameter without help text gets no range line either. With one, binding is used unchecked
    // and must not be null, even for the dice button, which does not use it otherwise.
    if (control != nullptr && !parameter.m_help.IsEmpty())
    {
        // Works on a copy, so the range line is not added again to the parameter's own text each
        // time a control is made.
        ZeString help = parameter.m_help;
        // The binding turns the normalized ends 0.0 and 1.0 and the default position into text, so
        // the help shows them as the value itself is displayed. The text is fixed at this moment
        // and does not follow later changes of the range.
        help.Append(ZeFormatter(ZeString("<p><range>Range: {0} to {1}, default {2}</range>"))
                        .AddString(binding->NormalizedToText(0.0))
                        .AddString(binding->NormalizedToText(1.0))
                        .AddString(binding->NormalizedToText(defaultPosition))
                        .GetText());
        control->SetHelp(help);
    }
    return result;
}

// Creates the control, connects it and places it in one step. It returns the inner control and not
// the row that went into the layout, unlike CreateLabel, which returns the item.
ZeControl* ZeValueParameter::AddControl(ZeControl* parent, ZeLayout* layout)
{
    ZeControl* item = nullptr;
    ZeControl* control = nullptr;
    // No span is asked for, so no separate label is made here, whatever the control flags say.
    item = CreateControl(parent, control, nullptr);
    if (control == nullptr)
        return nullptr;
    ConnectControl(control);
    UpdateControlStates();
    if (item != nullptr)
    {
        // Without a layout given, the one added to the parent last is used. If the parent has
        // none, the item stays a child without a place in a layout, and the control is still
        // returned. The parent must not be null on this path.
        if (layout == nullptr && parent->layouts.Count() > 0)
            layout = parent->layouts[parent->layouts.Count() - 1];
        if (layout != nullptr)
            layout->AddControl(item);
    }
    return control;
}

// Style bit 0x02 chooses a selector, otherwise a switcher is made; 0x08 adds the captioned row and
// 0x04 the switcher's arrows. A style of 0x0C gives a switcher with arrows in a captioned row. As
// in ZeCreateControlWithRange, the return value is the item to lay out and control the part
// inside.
ZeControl* ZeCreateChoiceControl(ZeChoiceParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint)
{
    const uint8_t style = parameter.m_style;
    const ZeString& id = parameter.GetId();
    // The hint is 2 only if the control flag 0x04 is set and the style has no caption of its own.
    // CreateLabel then adds the label.
    if (hint != nullptr)
        *hint = (parameter.GetControlFlags() & 0x04) == 0 || (style & 0x08) != 0 ? 0 : 2;
    const ZeContentPtr caption(parameter.GetCaption(), kCaptionOption);
    ZeValueBinding* binding = parameter.GetBinding();
    ZeControl* result = nullptr;
    const bool captioned = (style & 0x08) != 0;
    if ((style & 0x02) != 0)
    {
        if (captioned)
        {
            ZeControl* panel = nullptr;
            control = ZeControlBuilder::AddCaptionedSelector(parent, caption, id, binding, false, &panel);
            result = panel;
            if (hint != nullptr)
                *hint = 0;
        }
        else
        {
            result = control = new ZeSelector(parent, id, binding, false, false);
        }
    }
    else
    {
        ZeSwitcher* switcher = nullptr;
        if (captioned)
        {
            ZeControl* panel = nullptr;
            switcher = ZeControlBuilder::AddCaptionedSwitcher(parent, caption, id, binding, false, &panel);
            result = panel;
            if (hint != nullptr)
                *hint = 0;
        }
        else
        {
            switcher = new ZeSwitcher(parent, id, binding, false, false);
            result = switcher;
        }
        // Arrows are set on the switcher itself, with or without a row around it.
        switcher->ShowArrows((style & 0x04) != 0);
        control = switcher;
    }
    // Both branches have set control by now, so it needs no null check. No range line is added, as
    // the help of value controls has.
    if (!parameter.m_help.IsEmpty())
        control->SetHelp(parameter.m_help);
    return result;
}

// Always returns a control to lay out. remembered is written only for a real button, so the spacer
// never ends up there and the caller's earlier value stays when there is no modulation.
ZeControl* ZeMakeModulationButton(ZeParameterModulation* modulation, ZeValueParameter* parameter, ZeControl* parent,
                                  bool compact, ZeControl*& remembered)
{
    if (modulation != nullptr)
    {
        remembered = modulation->CreateButton(parent, parameter, compact);
        return remembered;
    }
    // Stands in for the button so that rows with and without modulation line up.
    auto* spacer = new ZeControl(parent, ZeString("spacer"));
    spacer->SetFixedSize(ZeSize{8, 8});
    return spacer;
}

// Without modulation this gives null and no spacer, so the caller has to check the result;
// remembered is then left as it was.
ZeControl* ZeMakeModulationPanel(ZeParameterModulation* modulation, ZeValueParameter* parameter, ZeControl* parent,
                                 bool compact, ZeControl*& remembered)
{
    if (modulation == nullptr)
        return nullptr;
    remembered = modulation->CreateLargeButton(parent, parameter, compact);
    return remembered;
}

// Same contract as ZeMakeModulationPanel, with the attached control passed on to the new button.
ZeControl* ZeMakeModulationTemplateButton(ZeParameterModulation* modulation, ZeValueParameter* parameter,
                                          ZeControl* parent, bool compact, ZeControl* attached, ZeControl*& remembered)
{
    if (modulation == nullptr)
        return nullptr;
    remembered = modulation->CreateTemplateButton(parent, parameter, compact, attached);
    return remembered;
}

// Fills one row of a two-column layout: label and control, or an item across both columns. With
// connect set, the control only follows the parameter's changes; its own edits are not subscribed
// to here.
ZeControl* ZeValueParameter::CreateLabel(ZeControl* parent, ZeLayout* layout, bool connect, bool remember)
{
    ZeControl* control = nullptr;
    int32_t hint = 0;
    ZeControl* made = CreateControl(parent, control, &hint);
    if (made == nullptr)
        return nullptr;
    if (hint == 2)
    {
        // The label's id comes from the parameter's, so "Gain" gives "GainLabel".
        ZeString labelId = m_id;
        labelId.Append(ZeString("Label"));
        auto* label = new ZeLabel(parent, labelId, ZeContentPtr(GetCaption(), kCaptionOption), false);
        m_labelControl = label;
        if (layout != nullptr)
        {
            // The label goes in first so that it comes before its control in the row.
            layout->AddControl(label);
            layout->AddControl(made);
        }
    }
    else if (layout != nullptr)
    {
        layout->AddControl(made);
        // Without a label the item takes both columns; with one column only, the next item would
        // move up into this row.
        layout->SetColumnSpan(made, 2, true);
    }
    if (connect)
    {
        if (remember)
        {
            // Stored before UpdateControlStates runs below, because ZeUpdateValueControlStates
            // works on the main control.
            m_mainControl = control;
            // The panel may go before the parameter: the parameter then forgets the control.
            control->DestroyEvent.AddHandler(this,
                                             [this](ZeControlEventArgs& args)
                                             {
                                                 // The parameter may have been given a newer main
                                                 // control since. The comparison keeps the end of the
                                                 // old one from clearing it.
                                                 if (m_mainControl == args.GetControl())
                                                     m_mainControl = nullptr;
                                             });
        }
        ZeControl* target = control;
        OnChange.AddHandlerUnique(target, [target](ZeParameterEventArgs&) { target->Actualise(); });
        UpdateControlStates();
    }
    return made;
}

// The connections of a parameter to its controls, and the group parameter's enable button and panel.

void ZeParameter::ForwardToSixthEvent(ZeControlEventArgs& sender)
{
    // The control's event code becomes the kind of the touch. The handlers run within this call,
    // so the touch can live on the stack.
    ZeParameterTouch touch{this, static_cast<int32_t>(sender.code), 0};
    OnTouch.ExecuteImmediately(touch);
    // Whatever kind holds after the handlers goes back to the control's event, so the rest of that
    // event sees the possibly changed code.
    sender.code = touch.kind;
}

// Joins both directions: the control's events reach the parameter, and the parameter's changes
// refresh the control. The flags are read here once, so setting one later has no effect on a
// control that is already connected.
void ZeConnectParameterControl(ZeParameter& parameter, ZeControl* control)
{
    ZeParameter* self = &parameter;
    if (self->HasFlag(ZeParameterFlag::NotifyOnControlChange))
        control->ChangeEvent.AddHandlerUnique(self,
                                              [self](ZeControlEventArgs&) { self->NotifyChange(true, false, true); });
    if (self->HasFlag(ZeParameterFlag::ForwardControlEdits))
        control->NotifyEvent.AddHandlerUnique(self,
                                              [self](ZeControlEventArgs&)
                                              {
                                                  ZeParameterEventArgs args{self};
                                                  self->OnEdited.ExecuteImmediately(args);
                                              });
    self->OnChange.AddHandlerUnique(control, [control](ZeParameterEventArgs&) { control->Actualise(); });
    // The control's "PARA" property points at the parameter without owning it.
    constexpr uint32_t kTag = ZeMakeTag("PARA");
    // An entry left from an earlier connection is freed first, so the property names the parameter
    // connected last.
    const int32_t slot = control->propertySlots.Find(kTag);
    if (slot >= 0)
        control->propertySlots.Free(slot);
    control->propertySlots.Insert(kTag, ZeSlotValue::Object(self, ZeSlotOwnership::Borrowed));
}

// Makes the button that switches the group on and off. The panel may be null: the button is then
// made and remembered but not placed on a caption.
ZeCaptionButton* ZeGroupParameter::CreateEnableButton(ZeControl* panel)
{
    const ZeContentPtr content =
        ZeContentPtr_LiteralIcon((m_groupOptions & kEnableIconOnly) == 0 ? "Enable" : nullptr, kZeIconEnable);
    // The binding points straight at m_value, so a click changes the group's value without passing
    // through a setter, and the button must not be used after the group is gone.
    ZeCaptionButton* button =
        ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(&m_value), panel, false, content);
    m_enableButton = button;
    if (panel != nullptr)
        panel->AddCaptionButton(button);
    // Every change of the group, from the host or a load, brings the button's target and look up to date.
    OnChange.AddHandlerUnique(button,
                              [button](ZeParameterEventArgs&)
                              {
                                  button->Apply();
                                  button->InvalidateOwner();
                              });
    ConnectEnableButton(button, panel);
    return button;
}

void ZeGroupParameter::ConnectEnableButton(ZeCaptionButton* button, ZeControl* panel)
{
    // Held until the function returns, so it covers each subscription made here.
    ZeGlobalEventLock lock;
    // The button has written the switch through its binding; the click is an edit of the group.
    button->ChangeEvent.AddHandlerUnique(this, [this](ZeControlEventArgs&) { OnSwitchEdited(); });
    // Without a panel there is nothing to repaint or enable, and the click handler above is
    // enough.
    if (panel == nullptr)
        return;
    OnChange.AddHandlerUnique(panel, [panel](ZeParameterEventArgs&) { panel->Invalidate(); });
    // The switch takes part in whether the panel is enabled, so a change of the value has to
    // recompute the states as well as repaint.
    OnChange.AddHandlerUnique(this, [this](ZeParameterEventArgs&) { UpdateControlStates(); });
}

// The panel is enabled only when the group's flag is set and its switch, if it has one, is on. A
// group with the flag set but switched off stays visible with a disabled panel. The result is that
// of SetVisible; a change of the enabled state alone does not show in it.
bool ZeUpdateGroupControlStates(ZeGroupParameter& group)
{
    ZeControl* panel = group.GetMainControl();
    if (panel == nullptr)
        return false;
    bool enabled = group.HasFlag(ZeParameterFlag::Enabled);
    if (group.HasEnableSwitch())
        enabled = enabled && group.IsOn();
    if (panel->flags.enabled != enabled)
        panel->SetEnabled(enabled);
    return panel->SetVisible(group.HasFlag(ZeParameterFlag::Visible));
}

// Counterpart of ZeUpdateGroupControlStates for single controls, without a switch to consider; the
// result again speaks for visibility only.
bool ZeUpdateValueControlStates(ZeValueParameter& parameter)
{
    ZeControl* control = parameter.GetMainControl();
    // A tab's page is shown when its tab is chosen.
    if (control == nullptr || parameter.GetKind() == 8)
        return false;
    const bool enabled = parameter.HasFlag(ZeParameterFlag::Enabled);
    if (control->flags.enabled != enabled)
        control->SetEnabled(enabled);
    return control->SetVisible(parameter.HasFlag(ZeParameterFlag::Visible));
}

// Fills the one static table through which parameters reach their controls. These are plain
// assignments, so calling it again changes nothing.
void ZeInstallParameterControls() noexcept
{
    ZeParameterControlHooks& hooks = ZeParameterControlHooks::s_installed;
    hooks.createControlWithRange = &ZeCreateControlWithRange;
    hooks.createChoiceControl = &ZeCreateChoiceControl;
    hooks.createFileControl = &ZeCreateFileControl;
    hooks.createSwitchControl = &ZeCreateSwitchControl;
    hooks.createModulationButton = &ZeMakeModulationButton;
    hooks.createModulationPanel = &ZeMakeModulationPanel;
    hooks.createModulationTemplateButton = &ZeMakeModulationTemplateButton;
    hooks.createLabelControl = &ZeCreateLabelControl;
    hooks.createPositionControl = &ZeCreatePositionControl;
    hooks.connectControl = &ZeConnectParameterControl;
    hooks.updateGroupControlStates = &ZeUpdateGroupControlStates;
    hooks.updateControlStates = &ZeUpdateValueControlStates;
    hooks.selectTab = &ZeSelectParameterTab;
    hooks.forgetModulationButtons = &ZeForgetModulationButtons;
    hooks.refreshModulationEditors = &ZeRefreshModulationEditors;
    hooks.showDetectorEditors = &ZeShowDetectorEditors;
}
