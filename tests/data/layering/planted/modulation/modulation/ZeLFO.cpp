#include "modulation/ZeLFO.h"

#include "controls/ZeKnob.h"
