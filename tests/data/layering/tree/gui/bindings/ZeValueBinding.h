// ZeValueBinding: a value a control shows, bound without a control or a window.
#pragma once

#include "core/ZeValue.h"

struct ZeValueBinding
{
    ZeValue* bound = nullptr;
};
