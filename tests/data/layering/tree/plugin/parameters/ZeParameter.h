// ZeParameter: a value of the model, two floors above the value it holds, bound to controls through
// the value bindings.
#pragma once

#include "core/ZeValue.h"
#include "bindings/ZeValueBinding.h"

class ZeKnob;

struct ZeParameter
{
    ZeValue value;
    ZeValueBinding binding;
    ZeKnob* CreateKnob();
};
