// ZeParameterControls: the parameters' value controls (knobs, trackers, value buttons, selectors and
// switchers with their captions, help texts and labels), their connections to the parameters, the
// group parameter's enable button and panel, and the host tempo synchronisation panel.
#include "plugin/editors/panel/ZeParameterControls.h"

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
#include "gui/layouts/ZeLayoutGrid.h"
#include "plugin/editors/panel/ZeParameterConnection.h"
#include "plugin/editors/panel/ZeParameterControls_Internal.h"
#include "plugin/parameters/ZeHostSync.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/ZePresetManagerPluginGroupBase.h"
#include "plugin/parameters/kinds/ZeFileParameter.h"
#include "plugin/parameters/kinds/ZeLabelParameter.h"
#include "plugin/parameters/kinds/ZeShapeParameters.h"

#include <algorithm>

namespace
{
// Goes with the parameter captions wrapped here, so that the knob, the captioned row, the dice
// button and the separate label all get their caption content made the same way.
constexpr uint8_t kCaptionOption = 24;

/// The integer form's controls: the bare or captioned tracker, switcher, selector or value button
/// of the kind, or null when the kind asks for none of them.
ZeControl* MakeIntegerControl(ZeControl* parent, const ZeString& id, const ZeContentPtr& caption,
                              ZeValueBinding* binding, uint8_t kind, ZeControl*& item)
{
    // The kind is a set of bits tested in a fixed order: 0x08 tracker, 0x02 switcher, 0x04
    // selector, 0x01 value button. With several set the first tested wins: 0x06 makes a switcher,
    // not a selector, and 0x4A a captioned tracker, since 0x40 only adds the caption row.
    const bool captioned = (kind & 0x40) != 0;
    ZeControl* panel = nullptr;
    ZeControl* control = nullptr;
    if ((kind & 0x08) != 0)
        control = captioned ? ZeControlBuilder::AddCaptionedTracker(parent, caption, id, binding, false, &panel)
                            : new ZeTracker(parent, id, binding, false);
    else if ((kind & 0x02) != 0)
    {
        ZeSwitcher* switcher = captioned
                                   ? ZeControlBuilder::AddCaptionedSwitcher(parent, caption, id, binding, false, &panel)
                                   : new ZeSwitcher(parent, id, binding, false, true);
        switcher->ShowArrows((kind & 0x20) != 0);
        control = switcher;
    }
    else if ((kind & 0x04) != 0)
    {
        ZeSelector* selector = captioned
                                   ? ZeControlBuilder::AddCaptionedSelector(parent, caption, id, binding, false, &panel)
                                   : new ZeSelector(parent, id, binding, false, false);
        // The same minimum height as a choice parameter's selector, so that both kinds line up in
        // a row. On the captioned form it is set on the selector, not on the row panel around it.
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
    // The layout must place the whole row, so a captioned control hands out its panel as the item,
    // while the return value stays the value control that gets the help and the connections.
    // Without a caption the two are the same.
    item = captioned ? panel : control;
    return control;
}

/// A choice's control: a selector (style 0x02) or a switcher, as captioned rows with 0x08; the help
/// without range.
ZeControl* MakeChoiceControl(ZeChoiceParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint)
{
    const uint8_t style = parameter.GetChoiceStyle();
    const ZeString& id = parameter.GetId();
    // A separate label is asked for only with control flag 0x04 and without a caption row, which
    // already shows the caption. Flag 0x04 with style 0x02 gives 2; with style 0x0A it gives 0.
    if (hint != nullptr)
        *hint = (parameter.GetControlFlags() & 0x04) == 0 || (style & 0x08) != 0 ? 0 : 2;
    const ZeContentPtr caption(parameter.GetCaption(), kCaptionOption);
    ZeValueBinding* binding = parameter.GetBinding();
    ZeControl* result = nullptr;
    const bool captioned = (style & 0x08) != 0;
    // Only bit 0x02 chooses the selector; a style without it falls through to the switcher, so
    // style 0 still makes a control. Bit 0x04 matters to the switcher alone, where it shows the
    // arrows.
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
        // The row height every parameter selector asks for.
        control->minimalClientSize.height = 24;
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
        switcher->ShowArrows((style & 0x04) != 0);
        control = switcher;
    }
    const ZeString help = parameter.GetHelpText();
    // An empty help text is not written, which leaves the control with whatever help it was built
    // with.
    if (!help.IsEmpty())
        control->SetHelp(help);
    return result;
}
} // namespace

// ---- the controls of the kinds ----

ZeControl* ZeParameterControls::CreateControl(ZeValueParameter& parameter, ZeControl* parent, ZeControl*& control,
                                              int32_t* hint)
{
    // The kinds that have controls, the more derived before their bases.
    if (auto* value = dynamic_cast<ZeDoubleParameter*>(&parameter))
        return CreateControlWithRange(parameter, parent, control, hint, value->GetBinding(), value->GetControlKind(),
                                      false, value->GetNormalisedDefault());
    if (auto* integer = dynamic_cast<ZeValueParameter_Int*>(&parameter))
    {
        // Runs before the binding is handed on, so that both the new control and the range line of
        // its help, which asks the binding for its texts, work with the binding as this call
        // leaves it.
        integer->SyncBinding();
        return CreateControlWithRange(parameter, parent, control, hint, integer->GetBinding(),
                                      integer->GetControlKind(), true, integer->GetNormalisedDefault());
    }
    if (auto* choice = dynamic_cast<ZeChoiceParameter*>(&parameter))
        return MakeChoiceControl(*choice, parent, control, hint);
    if (auto* onOff = dynamic_cast<ZeSwitchParameter*>(&parameter))
        return ze::detail::CreateSwitchControl(*onOff, parent, control, hint);
    if (auto* file = dynamic_cast<ZeFileParameter*>(&parameter))
        return ze::detail::CreateFileControl(*file, parent, control, hint);
    if (auto* label = dynamic_cast<ZeLabelParameter*>(&parameter))
        return ze::detail::CreateLabelControl(*label, parent, control, hint);
    if (auto* position = dynamic_cast<ZePositionParameter*>(&parameter))
        return ze::detail::CreatePositionControl(*position, parent, control, hint);
    // The parameter is of none of the kinds above. The hint is not written on this path, so a
    // caller that asks for it must set it beforehand, as CreateLabel does with 0.
    control = nullptr;
    return nullptr;
}

ZeControl* ZeParameterControls::CreateControlWithRange(ZeValueParameter& parameter, ZeControl* parent,
                                                       ZeControl*& control, int32_t* span, ZeValueBinding* binding,
                                                       uint8_t kind, bool integerForm, double defaultPosition)
{
    const uint8_t controlFlags = parameter.GetControlFlags();
    const ZeString& id = parameter.GetId();
    // Only a first answer, taken from the flag; the branches below decide through keepSpan whether
    // it stands. With flag 0x04 a floating kind 0x02 makes a lone tracker and keeps 2, while 0x06
    // makes a captioned row and ends with 0.
    if (span != nullptr)
        *span = (controlFlags & 0x04) != 0 ? 2 : 0;
    const ZeContentPtr caption(parameter.GetCaption(), kCaptionOption);
    ZeControl* result = nullptr;
    // Stays false for the controls that show their caption themselves (knob, rotator, dice button,
    // captioned row), so that no second caption is put beside them.
    bool keepSpan = false;
    control = nullptr;
    if (integerForm && (kind & 0x10) != 0)
    {
        // An own content rather than the shared caption, because the icon is edited into it. The
        // bit 0x10 is tested before the value kinds, so 0x11 makes this button and no value
        // button.
        ZeContentPtr content(parameter.GetCaption(), kCaptionOption);
        content.Edit().SetIcon(kZeIconRandomize);
        auto* button = new ZeButton(parent, id, content);
        // The cast is unchecked: integerForm may be true only for a ZeValueParameter_Int, as it is
        // in CreateControl's call. The click handler then works directly on that parameter.
        auto* self = static_cast<ZeValueParameter_Int*>(&parameter);
        button->clickEvent.AddHandler(&parameter, [self](ZeControlEventArgs&) { self->OnDiceButton(); });
        result = control = button;
    }
    else if (integerForm && (kind & 0x0F) != 0)
    {
        // MakeIntegerControl fills result with the item to place and returns the value control.
        // The test of 0x0F above makes sure that one of its four branches applies, so neither
        // comes back null.
        control = MakeIntegerControl(parent, id, caption, binding, kind, result);
        keepSpan = (kind & 0x40) == 0;
    }
    else if (!integerForm && (controlFlags & 0x20) != 0)
    {
        // Control flag 0x20 goes before the control kind: a floating parameter with this flag gets
        // the rotator even when its kind asks for a tracker or a value button.
        ZeKnob* knob = ZeKnob::ZeKnob_Rotator(parent, id, binding, false);
        knob->SetCaptionContent(caption);
        result = control = knob;
    }
    else if (!integerForm && (kind & 0x03) != 0)
    {
        // A tracker (0x02) or a value button (0x01): alone, or in a captioned row (0x04).
        const bool isTracker = (kind & 0x02) != 0;
        // The bits mean different things in the two forms. Here 0x04 asks for the captioned row,
        // whereas in the integer form 0x04 is the selector and 0x40 the caption. A kind value must
        // not be carried from one form to the other.
        if ((kind & 0x04) != 0)
        {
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
        // The fallback for both forms: a floating kind without bits 0x01 and 0x02, or an integer
        // kind whose low four bits and 0x10 are clear, such as 0x40. The knob carries the caption
        // itself, so the caption bit has no effect here.
        auto* knob = new ZeKnob(parent, id, binding, false);
        knob->SetCaptionContent(caption);
        if (integerForm)
            knob->valueFlags.choiceMenu = false;
        result = control = knob;
    }
    // Has to come after the branches, since each of them settles keepSpan. A caller that passes
    // null for the span is simply not told.
    if (span != nullptr && !keepSpan)
        *span = 0;
    const ZeString help = parameter.GetHelpText();
    if (control != nullptr && !help.IsEmpty())
    {
        // The range line is added only to a help text that exists; a parameter without one gets no
        // range help either. The positions are normalised, so 0.0 and 1.0 are the ends of the
        // range and the binding turns them into display text, whatever the real limits are.
        ZeString text = help;
        text.Append(ZeFormatter(ZeString("<p><range>Range: {0} to {1}, default {2}</range>"))
                        .AddString(binding->NormalizedToText(0.0))
                        .AddString(binding->NormalizedToText(1.0))
                        .AddString(binding->NormalizedToText(defaultPosition))
                        .GetText());
        control->SetHelp(text);
    }
    return result;
}

ZeControl* ZeParameterControls::AddControl(ZeValueParameter& parameter, ZeControl* parent, ZeLayout* layout)
{
    ZeControl* control = nullptr;
    ZeControl* item = CreateControl(parameter, parent, control, nullptr);
    // Tests the control and not the item: some kinds put their control into the parent themselves
    // and give no item, and such a control must still be connected. CreateLabel tests the item
    // instead and leaves such a control unconnected.
    if (control == nullptr)
        return nullptr;
    ConnectControl(parameter, control);
    UpdateControlStates(parameter);
    if (item != nullptr)
    {
        // The parent's last layout stands in for a missing one. When the parent has no layout
        // either, the item stays a child of the parent without being placed, and the control is
        // still returned.
        if (layout == nullptr && parent->layouts.Count() > 0)
            layout = parent->layouts[parent->layouts.Count() - 1];
        if (layout != nullptr)
            layout->AddControl(item);
    }
    return control;
}

ZeControl* ZeParameterControls::CreateLabel(ZeValueParameter& parameter, ZeControl* parent, ZeLayout* layout,
                                            bool connect, bool remember)
{
    ZeControl* control = nullptr;
    int32_t hint = 0;
    ZeControl* made = CreateControl(parameter, parent, control, &hint);
    if (made == nullptr)
        return nullptr;
    // Only 2 asks for the label. The other hints, 1 and 3 among them, are treated like 0: the
    // control goes in alone and takes both cells.
    if (hint == 2)
    {
        ZeString labelId = parameter.GetId();
        labelId.Append(ZeString("Label"));
        auto* label = new ZeLabel(parent, labelId, ZeContentPtr(parameter.GetCaption(), kCaptionOption), false);
        // Connected even without a layout, so that the label can be found by its role; only the
        // placing below depends on the layout.
        ZeParameterConnection::Connect(parameter, *label, ZeParameterRole::Label);
        if (layout != nullptr)
        {
            // The label goes in first and the control second, so each parameter fills two cells in
            // a row. The other branch spans two columns for the same reason: a single cell would
            // shift every later pair by one.
            layout->AddControl(label);
            layout->AddControl(made);
        }
    }
    else if (layout != nullptr)
    {
        layout->AddControl(made);
        layout->SetColumnSpan(made, 2, true);
    }
    if (connect)
    {
        // The panel may go before the parameter: the connection goes with the control.
        if (remember)
            SetMainControl(parameter, control);
        ZeControl* target = control;
        parameter.OnChange.AddHandlerUnique(target, [target](ZeParameterEventArgs&) { target->Actualise(); });
        UpdateControlStates(parameter);
    }
    return made;
}

// ---- connections ----

void ZeParameterControls::ConnectControl(ZeParameter& parameter, ZeControl* control)
{
    if (control == nullptr)
        return;
    ZeParameter* self = &parameter;
    // The two flags are read only now, at the time of connecting. Setting one later adds no
    // handler to a control already connected; it has to be connected again.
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
    // Any earlier "PARA" slot is freed before the new one goes in, so a control has one such
    // property and it points at the parameter connected last. Inserting without this would leave
    // an old entry for Find to meet.
    const int32_t slot = control->propertySlots.Find(kTag);
    if (slot >= 0)
        control->propertySlots.Free(slot);
    control->propertySlots.Insert(kTag, ZeSlotValue::Object(self, ZeSlotOwnership::Borrowed));
    // The follower role only records the tie; it does not make the control the main one, which
    // takes SetMainControl.
    ZeParameterConnection::Connect(parameter, *control, ZeParameterRole::Follower);
}

void ZeParameterControls::ConnectEditControl(ZeParameter& parameter, ZeControl* control)
{
    if (control == nullptr)
        return;
    // Written only when missing: a flag write moves the setup generation on.
    if (!parameter.HasFlag(ZeParameterFlag::NotifyOnControlChange))
        parameter.SetFlag(ZeParameterFlag::NotifyOnControlChange, true);
    // Has to follow the flag write above: ConnectControl subscribes to the control's change only
    // if NotifyOnControlChange is already set.
    ConnectControl(parameter, control);
    // Only value controls have their notification codes read as a press and a release; any other
    // control keeps the plain connection just made.
    if (dynamic_cast<ZeValueControl*>(control) == nullptr)
        return;
    ZeParameter* self = &parameter;
    control->NotifyEvent.AddHandlerUnique(self,
                                          [self](ZeControlEventArgs& a)
                                          {
                                              if (a.code == 0 || a.code == 3)
                                                  ForwardToSixthEvent(*self, a);
                                          });
}

void ZeParameterControls::ForwardToSixthEvent(ZeParameter& parameter, ZeControlEventArgs& sender)
{
    // The touch takes the code in and brings the handlers' answer out. If a press arrives with
    // code 0 and a handler sets the kind to -1, the sender leaves with -1, and whoever reads the
    // code afterwards no longer sees a press. This needs the handlers to have run before the
    // write-back, hence ExecuteImmediately.
    ZeParameterTouch touch{&parameter, static_cast<int32_t>(sender.code), 0};
    parameter.OnTouch.ExecuteImmediately(touch);
    sender.code = touch.kind;
}

ZeControl* ZeParameterControls::GetMainControl(const ZeParameter& parameter) noexcept
{
    return ZeParameterConnection::FindControl(parameter, ZeParameterRole::Main);
}

void ZeParameterControls::SetMainControl(ZeParameter& parameter, ZeControl* control)
{
    // An earlier main control is not disconnected here. GetMainControl answers the newest main
    // connection, so a control connected later takes over from it.
    if (control != nullptr)
        ZeParameterConnection::Connect(parameter, *control, ZeParameterRole::Main);
}

bool ZeParameterControls::UpdateControlStates(ZeValueParameter& parameter)
{
    // The states go to the main control alone; labels and followers are not touched. Being looked
    // up on each call, it is the newest main control at that moment.
    ZeControl* control = GetMainControl(parameter);
    if (control == nullptr)
        return false;
    bool enabled = parameter.HasFlag(ZeParameterFlag::Enabled);
    if (auto* group = dynamic_cast<ZeGroupParameter*>(&parameter))
    {
        // A group's panel also looks disabled while its switch is off.
        if (group->HasEnableSwitch())
            enabled = enabled && group->IsOn();
    }
    else if (parameter.GetKind() == 8)
    {
        // A tab's page is shown when its tab is chosen.
        return false;
    }
    // Compared first, so that an unchanged state causes no call. The result below speaks of
    // visibility only: a call that merely enables or disables the control does not show in it.
    if (control->flags.enabled != enabled)
        control->SetEnabled(enabled);
    return control->SetVisible(parameter.HasFlag(ZeParameterFlag::Visible));
}

void ZeParameterControls::DetachControls(ZeParameter& parameter) noexcept
{
    // From here on GetMainControl and GetEnableButton answer null for the parameter, and
    // UpdateControlStates does nothing until a main control is connected again.
    ZeParameterConnection::DisconnectAll(parameter);
}

// ---- groups ----

ZeCaptionButton* ZeParameterControls::CreateEnableButton(ZeGroupParameter& group, ZeControl* panel)
{
    // With kEnableIconOnly the text is null and the content has only the icon.
    const ZeContentPtr content = ZeContentPtr_LiteralIcon(
        (group.GetGroupOptions() & ZeGroupParameter::kEnableIconOnly) == 0 ? "Enable" : nullptr, kZeIconEnable);
    // The button is bound straight to the group's switch flag and has the panel as its target, so
    // a click changes the flag before any handler hears of it.
    ZeCaptionButton* button =
        ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(group.GetSwitchFlag()), panel, false, content);
    ZeParameterConnection::Connect(group, *button, ZeParameterRole::EnableButton);
    if (panel != nullptr)
        panel->AddCaptionButton(button);
    // Every change of the group, from the host or a load, brings the button's target and look up to date.
    group.OnChange.AddHandlerUnique(button,
                                    [button](ZeParameterEventArgs&)
                                    {
                                        // Apply comes first, so that the repaint asked for next
                                        // already shows the new state.
                                        button->Apply();
                                        button->InvalidateOwner();
                                    });
    ConnectEnableButton(group, button, panel);
    return button;
}

void ZeParameterControls::ConnectEnableButton(ZeGroupParameter& group, ZeCaptionButton* button, ZeControl* panel)
{
    // Held until the method returns, so that all the subscriptions below are made under one hold
    // of the event lock.
    ZeGlobalEventLock lock;
    ZeGroupParameter* self = &group;
    // The button has written the switch through its binding; the click is an edit of the group.
    button->ChangeEvent.AddHandlerUnique(self, [self](ZeControlEventArgs&) { self->OnSwitchEdited(); });
    // Without a panel there is nothing to repaint or to enable, so only the click is connected.
    if (panel == nullptr)
        return;
    // This handler is tied to the given panel. The next one is tied to the group and looks the
    // main control up at each change, so it also serves a main control connected later.
    group.OnChange.AddHandlerUnique(panel, [panel](ZeParameterEventArgs&) { panel->Invalidate(); });
    group.OnChange.AddHandlerUnique(self, [self](ZeParameterEventArgs&) { UpdateControlStates(*self); });
}

ZeCaptionButton* ZeParameterControls::GetEnableButton(const ZeGroupParameter& group) noexcept
{
    // Goes through Find, not FindControl, which answers null for a caption button's connection.
    ZeParameterConnection* connection = ZeParameterConnection::Find(group, ZeParameterRole::EnableButton);
    return connection != nullptr ? connection->GetCaptionButton() : nullptr;
}

bool ZeParameterControls::UpdateControlAndPresetBar(ZeGroupParameter& group)
{
    // The preset bar is refreshed whether or not the states changed; the answer tells only about
    // the states.
    const bool changed = UpdateControlStates(group);
    if (ZePresetManagerPluginGroupBase* presets = group.GetPresetManager())
        presets->UpdatePresetBar();
    return changed;
}

// ---- the host tempo synchronisation panel ----

void ZeParameterControls::CreatePanel(ZeHostSyncBase& sync, ZeControl* panel, bool withEnableButton)
{
    panel->SetCaption(ZeString("Sync"), 2);
    panel->SetHelp(sync.Header.GetHelpText());
    if (withEnableButton)
        CreateEnableButton(sync.Header, panel);
    // Sized for the largest number the block can give; only the first count entries are filled and
    // read.
    ZeValueParameter* parameters[ZeHostSyncBase::kMaxPanelParameters];
    const int32_t count = sync.GetPanelParameters(parameters);
    // Two cells per header column, because CreateLabel gives each parameter two: label and
    // control, or a control spanning both. A column count of 3 makes 6 cells, and 0 is raised to 1
    // and makes 2.
    ZeLayout* layout = panel->layouts.Count() > 0
                           ? panel->layouts[panel->layouts.Count() - 1]
                           : new ZeLayoutGrid(panel, 2 * std::max<int32_t>(1, sync.Header.GetColumnCount()));
    // Both flags are true, so each control follows its parameter and becomes its main control,
    // which is what lets UpdateControlStates reach it later.
    for (int32_t i = 0; i < count; ++i)
        CreateLabel(*parameters[i], panel, layout, true, true);
}

// ---- a signal generator's owner ----

void ZeParameterControls::ConnectEditorControl(void* owner, ZeSignalGeneratorSetting setting, ZeControl* control)
{
    // The cast from void neither checks nor adjusts the address: owner must have been passed as a
    // pointer to the ZeShapeParameters itself, not to one of its bases or to an object that holds
    // it.
    ZeDoubleParameter* parameter = static_cast<ZeShapeParameters*>(owner)->GetSettingParameter(setting);
    // A setting without a parameter in the set leaves the knob as it is, unconnected.
    if (parameter == nullptr)
        return;
    ConnectControl(*parameter, control);
    UpdateControlStates(*parameter);
}
