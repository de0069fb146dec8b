// The multiparameter buttons panel of a plug-in's editor: one row per multiparameter (group
// heading, number button, menu button, value button, switch button) and its refresh.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeAudioPlugin;
class ZeControl;

/// Builds one row per multiparameter into parent (nothing without multiparameters), then refreshes
/// them. The rows are the plug-in's until ZeClearMultiParameterButtons; a plug-in's editor builds
/// them from its CreateMultiParameterControls. GUI thread.
void ZeCreateMultiParameterButtons(ZeAudioPlugin& plugin, ZeControl* parent);
/// The rows brought up to date: group headings (shown where the shown group changes, ignoring case,
/// only the part after a "#"), the number buttons' labels ("REC" while learning or the quick-learn
/// target, else the colour cell and the label) and colours, and the value or switch button by mode.
void ZeActualiseMultiParameterControls(ZeAudioPlugin& plugin, bool full);
/// Forgets the rows (the editor destroys their controls).
void ZeClearMultiParameterButtons(const ZeAudioPlugin& plugin);
/// Lets every multiparameter list make its rows and its documented window, refresh them and close
/// its windows (ZeMultiParameterList::s_editorHooks); called by ZeInstallModulationParts.
void ZeInstallMultiParameterControls();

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
