// The bands' editor, in an editors/ folder one level down: it may use the controls.
#include "controls/ZeKnob.h"
#include "hosting/multiband/ZeBandSplit.h"
