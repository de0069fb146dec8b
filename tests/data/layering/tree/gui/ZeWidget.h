// ZeWidget: a widget showing a value.
#pragma once

#include "core/ZeValue.h"

struct ZeWidget
{
    ZeValue shown;
};
