// The companion program's launch from the plug-in's windows: request, start and what the user is told.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeControl;

/// Writes the add-on request file; a failure is shown in an error box over owner. Never throws.
void ZeWriteAddonRequest(ZeControl* owner, const ZeString& list);

/// Writes the request (when not empty; a failure there is shown and does not stop the launch), then
/// starts the companion program once (ZeStartCompanionProgram). Running already: "Another instance of
/// ZeTrovalin is already running!", followed by "Requested addons are queued and will be installed
/// automatically." with a request, in an information box. A failed start is shown in an error box.
/// Answers 1 when the program was started, else 0. Never throws. GUI thread.
int32_t ZeRunCompanionProgram(ZeControl* owner, const ZeString& request);
