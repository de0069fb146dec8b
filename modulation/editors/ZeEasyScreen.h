// The standard Easy screen of a plug-in: its multiparameters as controls in group panels, rows and
// tabs, with the notice, the device caption and the bottom mode switches.
#pragma once

#include <cstdint>

class ZeAudioPlugin;
class ZeControl;

/// Builds the Easy screen's controls into panel (the device editors panel or its background
/// control) from the plug-in's shown multiparameters (a name that is not empty and does not begin
/// with "*"); false when none is shown and nothing was built. The panel owns everything made.
/// GUI thread.
bool ZeBuildEasyScreenControls(ZeAudioPlugin& plugin, ZeControl& panel);

/// The check box a bank group of count boxes selects at value (0 to 1): (count - 1) x value, or with
/// cyclic count x value, rounded to the nearest integer, modulo count (4 banks at 1.0 select 3; cyclic 0).
int32_t ZeEasyScreenBankIndex(int32_t count, double value, bool cyclic) noexcept;
