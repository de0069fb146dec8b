// ZeParameterControlHooks: how the parameters reach the editor library that builds their controls.
#pragma once

#include <cstdint>

class ZeChoiceParameter;
class ZeControl;
class ZeFileParameter;
class ZeGroupParameter;
class ZeLabelParameter;
class ZeParameter;
class ZeParameterModulation;
class ZeSwitchParameter;
class ZePositionParameter;
class ZeTabParameter;
class ZeValueBinding;
class ZeValueParameter;

/// The bodies of the parameters' members that build or touch editor controls. The model keeps the
/// members (CreateControl, ConnectControl, CreateModulationButton ...) and calls through these; the
/// plug-in editor library fills them when its kit is installed (ZePluginEditorKit). A program that
/// installs no editor leaves them null, and its parameters are headless: CreateControl and the
/// modulation buttons answer null, ConnectControl, SelectTab and the rest do nothing. Plain function
/// pointers, written once at start on the GUI thread and only read afterwards.
struct ZeParameterControlHooks
{
    /// ZeValueParameter::CreateControlWithRange.
    ZeControl* (*createControlWithRange)(ZeValueParameter& parameter, ZeControl* parent, ZeControl*& control,
                                         int32_t* span, ZeValueBinding* binding, uint8_t kind, bool integerForm,
                                         double defaultPosition) = nullptr;
    /// ZeChoiceParameter::CreateControl.
    ZeControl* (*createChoiceControl)(ZeChoiceParameter& parameter, ZeControl* parent, ZeControl*& control,
                                      int32_t* hint) = nullptr;
    /// ZeFileParameter::CreateControl.
    ZeControl* (*createFileControl)(ZeFileParameter& parameter, ZeControl* parent, ZeControl*& control,
                                    int32_t* hint) = nullptr;
    /// The small modulation button of the floating kinds and ZeModulatedParameter (their
    /// CreateModulationButton): the modulation's button kept in remembered, or the spacer without one.
    ZeControl* (*createModulationButton)(ZeParameterModulation* modulation, ZeValueParameter* parameter,
                                         ZeControl* parent, bool compact, ZeControl*& remembered) = nullptr;
    /// The large modulation button of the same kinds (their CreateModulationPanel).
    ZeControl* (*createModulationPanel)(ZeParameterModulation* modulation, ZeValueParameter* parameter,
                                        ZeControl* parent, bool compact, ZeControl*& remembered) = nullptr;
    /// The template modulation button of the same kinds (their CreateModulationTemplateButton),
    /// repainting attached with it: the modulation's button kept in remembered, or null without one.
    ZeControl* (*createModulationTemplateButton)(ZeParameterModulation* modulation, ZeValueParameter* parameter,
                                                 ZeControl* parent, bool compact, ZeControl* attached,
                                                 ZeControl*& remembered) = nullptr;
    /// ZeSwitchParameter::CreateControl.
    ZeControl* (*createSwitchControl)(ZeSwitchParameter& parameter, ZeControl* parent, ZeControl*& control,
                                      int32_t* hint) = nullptr;
    /// ZeLabelParameter::CreateControl.
    ZeControl* (*createLabelControl)(ZeLabelParameter& parameter, ZeControl* parent, ZeControl*& control,
                                     int32_t* hint) = nullptr;
    /// ZePositionParameter::CreateControl.
    ZeControl* (*createPositionControl)(ZePositionParameter& parameter, ZeControl* parent, ZeControl*& control,
                                        int32_t* hint) = nullptr;
    /// ZeParameter::ConnectControl (the control is never null).
    void (*connectControl)(ZeParameter& parameter, ZeControl* control) = nullptr;
    /// ZeGroupParameter::UpdateControlStates.
    bool (*updateGroupControlStates)(ZeGroupParameter& parameter) = nullptr;
    /// ZeValueParameter::UpdateControlStates.
    bool (*updateControlStates)(ZeValueParameter& parameter) = nullptr;
    /// ZeTabParameter::SelectTab.
    void (*selectTab)(ZeTabParameter& parameter) = nullptr;
    /// A modulation being destroyed: its buttons still shown forget it.
    void (*forgetModulationButtons)(ZeParameterModulation& modulation) noexcept = nullptr;
    /// A modulation's settings were loaded: the editors its buttons have open close their pop-up,
    /// show the loaded slots and lay themselves out again.
    void (*refreshModulationEditors)(ZeParameterModulation& modulation) = nullptr;
    /// ZeEqualizer::InstallDetectorContent (shown) and RemoveDetectorContent (not shown): whether
    /// level detector panels opened from now on show the side-chain equalizer's editor.
    void (*showDetectorEditors)(bool shown) noexcept = nullptr;

    /// The hooks in use; all null until the editor library is installed.
    static ZeParameterControlHooks s_installed;
};
