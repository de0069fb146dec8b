#include "gui/ZeWidget.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/gui/ZeWidgetProbe.h"
