// ZeKnob: a widget turned by the mouse.
#pragma once

#include "gui/ZeWidget.h"

struct ZeKnob : ZeWidget
{
};
