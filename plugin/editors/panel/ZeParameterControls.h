// The editor library's bodies of the parameters' control members, which the parameters call through
// ZeParameterControlHooks once ZeInstallParameterControls ran.
#pragma once

#include <cstdint>

class ZeChoiceParameter;
class ZeControl;
class ZeFileParameter;
class ZeGroupParameter;
class ZeLabelParameter;
class ZeParameter;
class ZeParameterModulation;
class ZePositionParameter;
class ZeSwitchParameter;
class ZeTabParameter;
class ZeValueBinding;
class ZeValueParameter;

/// Fills ZeParameterControlHooks::s_installed with the functions below, so that the parameters make
/// and connect their editor controls. Called when the plug-in editor kit is installed
/// (ZePluginEditorKit's OnInstall); idempotent. GUI thread.
void ZeInstallParameterControls() noexcept;

// Each of these is the member named in its comment, taking the object; the controls it makes belong
// to their parents. GUI thread.
/// ZeValueParameter::CreateControlWithRange.
ZeControl* ZeCreateControlWithRange(ZeValueParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* span,
                                    ZeValueBinding* binding, uint8_t kind, bool integerForm, double defaultPosition);
/// ZeChoiceParameter::CreateControl.
ZeControl* ZeCreateChoiceControl(ZeChoiceParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint);
/// ZeFileParameter::CreateControl.
ZeControl* ZeCreateFileControl(ZeFileParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint);
/// ZeSwitchParameter::CreateControl.
ZeControl* ZeCreateSwitchControl(ZeSwitchParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint);
/// ZeLabelParameter::CreateControl.
ZeControl* ZeCreateLabelControl(ZeLabelParameter& parameter, ZeControl* parent, ZeControl*& control, int32_t* hint);
/// ZePositionParameter::CreateControl.
ZeControl* ZeCreatePositionControl(ZePositionParameter& parameter, ZeControl* parent, ZeControl*& control,
                                   int32_t* hint);
/// ZeParameter::ConnectControl, for a control that is not null.
void ZeConnectParameterControl(ZeParameter& parameter, ZeControl* control);
/// ZeGroupParameter::UpdateControlStates.
bool ZeUpdateGroupControlStates(ZeGroupParameter& group);
/// ZeValueParameter::UpdateControlStates, for any kind but groups and tabs.
bool ZeUpdateValueControlStates(ZeValueParameter& parameter);
/// ZeTabParameter::SelectTab.
void ZeSelectParameterTab(ZeTabParameter& tab);
/// What ~ZeParameterModulation asks of the editor: the modulation's buttons still shown forget it.
void ZeForgetModulationButtons(ZeParameterModulation& modulation) noexcept;
/// The editors that the modulation's buttons have open show its freshly loaded settings.
void ZeRefreshModulationEditors(ZeParameterModulation& modulation);
/// What ZeEqualizer::InstallDetectorContent (shown) and RemoveDetectorContent ask of the editor: the
/// level detector panels opened from now on show the side-chain equalizer's editor, or not.
void ZeShowDetectorEditors(bool shown) noexcept;
