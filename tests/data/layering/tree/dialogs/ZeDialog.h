// ZeDialog: a window of controls asking for something.
#pragma once

#include "controls/ZeKnob.h"

struct ZeDialog
{
    ZeKnob knob;
};
