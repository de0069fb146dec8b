// ZeGUIDefinition: a stored custom GUI, read by the run-time and written by the items.
#pragma once

#include "core/ZeValue.h"

struct ZeGUIDefinition
{
    ZeValue version;
};
