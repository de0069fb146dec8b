// The multiparameter buttons panel of a plug-in's editor: one row per multiparameter (group
// heading, number button, menu button, value button, switch button) and its refresh; and
// ZeMultiParameterControls, what the controls made for a multiparameter do.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeAudioPlugin;
class ZeControl;
struct ZeControlEventArgs;
class ZeMultiParameter;
class ZeOrderControl;

/// Builds one row per multiparameter into parent (nothing without multiparameters), then refreshes
/// them. The rows are the plug-in's until ZeClearMultiParameterButtons; a plug-in's editor builds
/// them into its multiparameter panel (ZeModulationEditorKit::CreateEditorControls). GUI thread.
void ZeCreateMultiParameterButtons(ZeAudioPlugin& plugin, ZeControl* parent);
/// The rows brought up to date: group headings (shown where the shown group changes, ignoring case,
/// only the part after a "#"), the number buttons' labels ("REC" while learning or the quick-learn
/// target, else the colour cell and the label) and colours, and the value or switch button by mode.
void ZeActualiseMultiParameterControls(ZeAudioPlugin& plugin, bool full);
/// Forgets the rows (the editor destroys their controls).
void ZeClearMultiParameterButtons(const ZeAudioPlugin& plugin);

/// The row controls of multiparameter index (null when there are none), for the tests and the
/// documentation.
struct ZeMultiParameterRow
{
    ZeControl* group = nullptr;
    ZeControl* number = nullptr;
    ZeControl* menu = nullptr;
    ZeControl* value = nullptr;
    ZeControl* toggle = nullptr;
    /// The STML text the number button shows.
    ZeString label;
};
ZeMultiParameterRow ZeGetMultiParameterRow(const ZeAudioPlugin& plugin, int32_t index);

/// What the controls made for a multiparameter do (the editor's rows, the Easy screen's controls, a
/// custom GUI's): their clicks, the settings gesture on them and the order controls built from a
/// multiparameter. The multiparameter must belong to a plug-in and outlive the controls. GUI
/// thread.
class ZeMultiParameterControls
{
public:
    /// The click on the multiparameter's switch or trigger button (ZeMultiParameter::PressSwitch),
    /// after which the controls follow and a switch that moves announces its value. "Could not
    /// acquire lock." when the plug-in's locks cannot be had.
    static void OnSwitchClicked(ZeMultiParameter& multi);
    /// A lock button's click: locks the value in the plug-in's parameter lock when nothing locks it
    /// yet (and switches the lock on), else unlocks it; the multiparameters sharing its lock
    /// indicator follow, and the indicator shows the new state; the lock's window and the lock
    /// buttons follow. Nothing without a parameter lock. "Could not acquire lock." when the lock's
    /// list cannot be taken.
    static void ToggleLock(ZeMultiParameter& multi);
    /// The settings gesture on one of the multiparameter's controls (their MessageEvent): a
    /// left-button release with Ctrl and Alt held opens the settings window of this multiparameter,
    /// or, on a bar graph, of the bar's multiparameter under the pointer, and stops the message.
    /// Nothing while the plug-in blocks editing, off the bars, or for a bar whose multiparameter is
    /// not the plug-in's; every other message passes on.
    static void OnControlMouse(ZeMultiParameter& multi, ZeControlEventArgs& args);
    /// Subscribes OnControlMouse to the control's messages, once per control (the control owns the
    /// subscription). The Easy screen and the custom GUI do it for the controls they make.
    static void SubscribeControlMouse(ZeMultiParameter& multi, ZeControl& control);
    /// Fills an order control from the multiparameter's Info (false, nothing done, when it is
    /// empty): the items are the ";"-separated parts before the first "<", which starts the
    /// control's help. A part's "#" gives its colour (a category name, else hex digits; without one,
    /// the colour of its number) and its "*" the 1-based number of a multiparameter whose value
    /// switches the item; the first part decides whether the items have switches at all. The text
    /// is what comes before either mark. At most 12 items; the order is then read from the
    /// control's bound value.
    static bool FillOrderControl(ZeMultiParameter& multi, ZeOrderControl& control);
    /// Appends the multiparameter's value as the control's next item switch (the control owns the
    /// switch) and repaints the control whenever the value changes.
    static void AttachOrderSwitch(ZeMultiParameter& multi, ZeOrderControl& control);
};
