#include "app/Application.h"

#include "controls/ZeKnob.h"
