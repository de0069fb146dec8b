#include "gui/ZeWidget.h"
#include "tests/gui/ZeGuiTestSupport.h"
