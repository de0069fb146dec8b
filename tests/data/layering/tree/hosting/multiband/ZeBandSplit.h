// ZeBandSplit: the bands of a multiband plug-in.
#pragma once

#include "modulation/ZeLFO.h"

struct ZeBandSplit
{
    ZeLFO sweep;
};
