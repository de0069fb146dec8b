// ZeToggleButton: a switchable button whose switched look is its caption.
#pragma once

#include "controls/ZeButton.h"

/// A push button that stays down while its state is on: switchable, with a copy of its caption as
/// its switched content, so that only the style's switched frame tells the states apart. Bind the
/// state to an outside flag with BindSwitched. The parent owns it. GUI thread.
class ZeToggleButton : public ZeButton
{
public:
    ZeToggleButton(ZeControl* parent, const ZeString& id, const ZeContentPtr& caption)
        : ZeButton(parent, id, caption)
    {
        switchable = true;
        SetSwitchedContentNoRepaint(caption);
    }
};
