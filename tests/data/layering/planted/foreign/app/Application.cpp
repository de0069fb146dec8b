#include "app/Application.h"

#include "controls/ZeKnob.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/gui/ZeWidgetProbe.h"
