// ZeCustomEditor: the run-time's editor window, built from the items.
#pragma once

#include "controls/ZeKnob.h"
#include "customgui/model/ZeCustomGUIItem.h"

struct ZeCustomEditor : ZeKnob
{
    ZeCustomGUIItem shown;
};
