// ZeLFO: a modulator of parameters.
#pragma once

#include <plugin/parameters/ZeParameter.h>

struct ZeLFO
{
    ZeParameter rate;
};
