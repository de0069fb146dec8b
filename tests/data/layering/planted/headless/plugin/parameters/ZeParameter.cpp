#include "plugin/parameters/ZeParameter.h"

#include "controls/ZeKnob.h"
