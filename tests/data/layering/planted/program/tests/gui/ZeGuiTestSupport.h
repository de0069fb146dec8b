// Helpers of the widget tests (header only: checked for each program that includes it).
#pragma once

#include "controls/ZeKnob.h"
#include "gui/ZeWidget.h"
