// ZeParameterControls: the editor's builders of the parameters' controls, their connections to the
// parameters and the modulation buttons.
#pragma once

#include <cstdint>

enum class ZeSignalGeneratorSetting : int32_t;
class ZeCaptionButton;
class ZeControl;
struct ZeControlEventArgs;
class ZeFileParameter;
class ZeGroupParameter;
class ZeHostSyncBase;
class ZeLayout;
class ZeModulationButton;
class ZeModulationMeterButton;
class ZeModulationTemplateButton;
class ZeParameter;
class ZeParameterModulation;
class ZeSwitchParameter;
class ZeTabItem;
class ZeTabParameter;
class ZeTabSet;
class ZeValueBinding;
class ZeValueParameter;

/// Makes the editor's controls of the parameters and connects them: each member takes the parameter
/// (or its modulation) it works for, dispatches on the parameter's kind, and ties what it makes to
/// the parameter through a ZeParameterConnection, which belongs to the control. The parameters know
/// nothing of it: a control follows its parameter through the parameter's change events, and the
/// editor finds a parameter's controls by their connections. Every control made belongs to its
/// parent (a caption button to the control whose caption shows it). GUI thread.
class ZeParameterControls
{
public:
    ZeParameterControls() = delete;

    // ---- the controls of the kinds ----
    /// The parameter's editor control under the parent, by kind: the floating kinds a knob, a value
    /// button or a tracker (ZeDoubleParameter::GetControlKind), the integer kind by its control
    /// kind, a choice a selector or a switcher, a switch by its display style, a file parameter by
    /// its presentation, a label its text and a position parameter its place holder; other kinds
    /// none. Answers the item to place (for captioned rows the row panel) or null; control receives
    /// the value control; hint (when asked) 2 when the control wants a separate label (3 for the
    /// file list's path panel, 1 for labels and place holders). A switch of display style 1 and a
    /// captioned edit box go into the parent themselves and answer null.
    static ZeControl* CreateControl(ZeValueParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint);
    /// The value control of a floating (integerForm false) or integer parameter by its control kind
    /// on the binding: span (when given) 2 for the separate-label flag 0x04, reset to 0 for knobs,
    /// rotators, random buttons and captioned rows. With help, the control's help is the help
    /// followed by the range line of the binding's texts at 0, 1 and the default.
    static ZeControl* CreateControlWithRange(ZeValueParameter& parameter, ZeControl* parent, ZeControl*& control,
                                             int32_t* span, ZeValueBinding* binding, uint8_t kind, bool integerForm,
                                             double defaultPosition);
    /// CreateControl, a "Label" beside it when the control asks for one, both into the layout (the
    /// control alone spans two columns); with connect the control follows OnChange (remember: it
    /// becomes the main control). Null, the layout untouched, when no control is made.
    static ZeControl* CreateLabel(ZeValueParameter& parameter, ZeControl* parent, ZeLayout* layout, bool connect,
                                  bool remember);
    /// CreateControl, then the control connected to the parameter (ConnectControl), its enabled and
    /// visible state brought up to date, and the made item added to the layout (null: the parent's
    /// last layout, when it has one). The value control, or null (nothing added) when none is made.
    static ZeControl* AddControl(ZeValueParameter& parameter, ZeControl* parent, ZeLayout* layout);

    // ---- connections ----
    /// Connects a value control: with NotifyOnControlChange its change announces the parameter's
    /// change, with ForwardControlEdits its edit notification fires OnEdited; the control refreshes
    /// on OnChange; its "PARA" property points at the parameter. Each subscription is made once,
    /// however often the control is connected. Nothing for a null control.
    static void ConnectControl(ZeParameter& parameter, ZeControl* control);
    /// ConnectControl for a control the user edits the parameter with: sets NotifyOnControlChange
    /// first, so that each change of the control is the parameter's edit (its route to processing,
    /// the report to the host, undo and learning), and makes a value control's edit gesture (its
    /// press and release, NotifyEvent codes 0 and 3) the parameter's touch, which opens and closes
    /// the host's edit gesture. Each subscription once.
    static void ConnectEditControl(ZeParameter& parameter, ZeControl* control);
    /// An event handler's body that passes a control's gesture on as the parameter's touch: OnTouch
    /// runs at once with the parameter as the item and the sender's code as the kind; what the
    /// handlers leave in the kind (-1: consumed) is written back into the sender's code.
    static void ForwardToSixthEvent(ZeParameter& parameter, ZeControlEventArgs& sender);
    /// Makes a control the parameter's: the control's help becomes the parameter's help text, a
    /// change of the control is the parameter's change made through its control (the value route,
    /// OnEdited, the posted OnChange), and second (when given) repaints at every OnChange.
    static void AttachControl(ZeParameter& parameter, ZeControl* control, ZeControl* second);
    /// The same for a caption button: its click is the parameter's change.
    static void AttachControl(ZeParameter& parameter, ZeCaptionButton* button, ZeControl* second);
    /// The control that shows the parameter's states (its newest main connection), or null.
    static ZeControl* GetMainControl(const ZeParameter& parameter) noexcept;
    /// Makes the control the parameter's main control.
    static void SetMainControl(ZeParameter& parameter, ZeControl* control);
    /// Shows the Enabled and Visible flags on the main control: a group's panel also takes the
    /// group's switch as its enabled look. True when the control was shown or hidden by it, false
    /// without a main control. A tab's page is left to its tab set.
    static bool UpdateControlStates(ZeValueParameter& parameter);
    /// Ends every connection of the parameter (its controls stay, and no longer count as its own).
    static void DetachControls(ZeParameter& parameter) noexcept;

    // ---- switches and groups ----
    /// A caption button of the parent showing the short name, switched with the value: a click
    /// writes the value and announces the change, a change of the value shows on the button, and
    /// unless kNoPulse the click pulses the switch. The parent owns the button.
    static ZeCaptionButton* CreateCaptionButton(ZeSwitchParameter& parameter, ZeControl* parent);
    /// The "Enable" caption button of the parent showing the switch: it enables or disables target
    /// with the value, now and at every change (a click, the host, a load); a click is the switch's
    /// change made through its control and, unless kNoPulse, pulses it. The parent owns the button.
    static ZeCaptionButton* CreateEnableButton(ZeSwitchParameter& parameter, ZeControl* parent, ZeControl* target);
    /// The caption button of the group's switch (icon 47, with the text "Enable" unless
    /// kEnableIconOnly), bound to the switch and connected as the group's enable button; attached
    /// to the panel's caption when a panel is given (the panel then owns it, else the caller does).
    /// Every change of the group re-applies the switch to the button's target and repaints it;
    /// then ConnectEnableButton.
    static ZeCaptionButton* CreateEnableButton(ZeGroupParameter& group, ZeControl* panel);
    /// Makes a click of the button a change of the group made through its control; with a panel,
    /// the panel repaints and its states follow the group (UpdateControlStates) at every change.
    /// Each subscription once.
    static void ConnectEnableButton(ZeGroupParameter& group, ZeCaptionButton* button, ZeControl* panel);
    /// The group's newest enable button, or null.
    static ZeCaptionButton* GetEnableButton(const ZeGroupParameter& group) noexcept;
    /// UpdateControlStates, then the group's preset bar (when it has presets).
    static bool UpdateControlAndPresetBar(ZeGroupParameter& group);

    // ---- tabs ----
    /// Connects the tab set and this page's tab to the tab parameter: a change of the parameter (a
    /// load, the host) selects its page in the tab set connected last. The tab's switch shows the
    /// switch of a group or a switch parameter given as SwitchParameter (a click on it is a change
    /// of that parameter made through its control), else SwitchValue when there is one.
    static void AttachTab(ZeTabParameter& tab, ZeTabSet* tabSet, ZeTabItem* tabItem);
    /// Selects the parameter's page in the tab set connected last, with notification (nothing
    /// without one).
    static void SelectTab(ZeTabParameter& tab);
    /// The tab set and the page's tab connected last (null without).
    static ZeTabSet* GetTabSet(const ZeTabParameter& tab) noexcept;
    static ZeTabItem* GetTabItem(const ZeTabParameter& tab) noexcept;

    // ---- files ----
    /// Shows the path on the parameter's control: the path panel repaints (or lists another folder),
    /// the selector and the edit box take the text.
    static void UpdateControl(ZeFileParameter& parameter);
    /// File list: scans the folder again; the panel rebuilds its list (rebuild) or refreshes it
    /// with no file selected.
    static void Rescan(ZeFileParameter& parameter, bool rebuild);

    // ---- the host tempo synchronisation panel ----
    /// Makes the panel the block's "Sync" panel (caption type 2, the header's help), when asked puts
    /// the header's enable button in its caption, then makes the controls of the block's parameters
    /// with their labels in the panel's last layout (a new grid of two cells per header column when
    /// it has none); each control follows its parameter.
    static void CreatePanel(ZeHostSyncBase& sync, ZeControl* panel, bool withEnableButton);

    // ---- a signal generator's owner ----
    /// The knob connector of a signal generator editor over a generator that a shape parameter set
    /// drives (owner: its ZeShapeParameters): the knob of one of the four main settings follows its
    /// parameter (ConnectControl) and shows its states.
    static void ConnectEditorControl(void* owner, ZeSignalGeneratorSetting setting, ZeControl* control);

    // ---- modulation buttons ----
    /// With a modulation: its small "Modulation" button, connected as the parameter's modulation
    /// control. Without: an 8 by 8 "spacer" that keeps rows of controls aligned, not connected. Null
    /// for the kinds without modulation (all but the floating kinds and ZeModulatedParameter).
    static ZeControl* CreateModulationButton(ZeValueParameter& parameter, ZeControl* parent);
    /// With a modulation: its large "Modulation" button, connected as the modulation control;
    /// without, or for a kind without modulation, null.
    static ZeControl* CreateModulationPanel(ZeValueParameter& parameter, ZeControl* parent);
    /// With a modulation: its template "Modulation" button repainting attached (may be null),
    /// connected as the modulation control; without, or for a kind without modulation, null.
    static ZeControl* CreateModulationTemplateButton(ZeValueParameter& parameter, ZeControl* parent,
                                                     ZeControl* attached);
    /// The modulation control made last for the parameter while it stands for the parameter's
    /// modulation, or null.
    static ZeControl* GetModulationControl(const ZeValueParameter& parameter) noexcept;
    /// The modulation's small "Modulation" button for the parameter under the parent. compact asks
    /// for the small form of its depth display. One button of each kind acts on a modulation: an
    /// older small button still shown stops acting on it.
    static ZeModulationButton* CreateButton(ZeParameterModulation& modulation, ZeControl* parent,
                                            ZeValueParameter* parameter, bool compact);
    /// The large "Modulation" button, drawn over a value display (the older large one stops acting).
    static ZeModulationMeterButton* CreateLargeButton(ZeParameterModulation& modulation, ZeControl* parent,
                                                      ZeValueParameter* parameter, bool compact);
    /// The "Modulation" button painted by the button template, repainting attached (may be null)
    /// with it (the older template button stops acting).
    static ZeModulationTemplateButton* CreateTemplateButton(ZeParameterModulation& modulation, ZeControl* parent,
                                                            ZeValueParameter* parameter, bool compact,
                                                            ZeControl* attached);
    /// The modulation's small, large and template button that act on it now, or null.
    static ZeModulationButton* GetButton(const ZeParameterModulation& modulation) noexcept;
    static ZeModulationMeterButton* GetLargeButton(const ZeParameterModulation& modulation) noexcept;
    static ZeModulationTemplateButton* GetTemplateButton(const ZeParameterModulation& modulation) noexcept;
    /// The modulation is going (its OnDestroyed, to which each button made here listens): each of its
    /// buttons forgets it (and its parameter), and none counts as a modulation control any more.
    static void ForgetButtons(ZeParameterModulation& modulation) noexcept;
    /// The modulation's settings were loaded: the editors its buttons have open close their pop-up,
    /// show the loaded slots and lay themselves out again.
    static void RefreshModulationEditors(ZeParameterModulation& modulation);
};
