// ZePresetCaptionButton: the "Presets" caption button of a preset bar, which tells its owner when it goes.
#pragma once

#include "core/ZeEvent.h"
#include "gui/ZeCaptionButton.h"

#include <cstdint>

class ZePresetCaptionButton;

/// The argument record of the "Presets" button's destruction event.
struct ZePresetCaptionButtonArgs
{
    int64_t first = 0;
    ZePresetCaptionButton* button = nullptr;
    int64_t third = 0;
};

/// The "Presets" caption button of a preset bar. The window's caption owns it like any caption
/// button; the preset manager that made it keeps a pointer to it and learns of its destruction
/// through DestroyEvent, run at once (with 0, the button, 0) before anything of the button goes.
/// GUI thread.
class ZePresetCaptionButton : public ZeCaptionButton
{
public:
    ZePresetCaptionButton(const ZeString& id, const ZeContentPtr& content, ZeControl* owningControl);
    ~ZePresetCaptionButton() override;

    /// The control whose caption shows the button (not owned).
    ZeControl* owningControl = nullptr;
    ZeEvent<ZePresetCaptionButtonArgs> DestroyEvent;
};
