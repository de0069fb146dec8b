#include "controls/ZeKnob.h"
