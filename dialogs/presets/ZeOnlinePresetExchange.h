// ZeOnlinePresetExchange: the windows around one exchange of a preset manager with the online preset
// exchange: the question, the progress window and the reports.
#pragma once

#include <cstdint>

class ZeControl;
class ZePresetManager;
class ZeXMLElement;

/// The online preset exchange of a preset manager, with its windows: the question before a
/// submission, the progress window while the request runs beside the GUI thread, and the reports.
/// The protocol itself is ZePresetExchange's. GUI thread.
class ZeOnlinePresetExchange
{
public:
    ZeOnlinePresetExchange() = delete;

    /// Submits the preset (when given) and downloads the presets others submitted since the last
    /// exchange into the manager's "ONLINE EXCHANGE" folder, saving the file when any arrived.
    /// Answers how many arrived; every failure is shown at the window and answers 0.
    static int32_t ExchangePresets(ZePresetManager& manager, ZeXMLElement* preset, ZeControl* window);
};
