// ZeParameter: a value of the model, two floors above the value it holds.
#pragma once

#include "core/ZeValue.h"

class ZeKnob;

struct ZeParameter
{
    ZeValue value;
    ZeKnob* CreateKnob();
};
