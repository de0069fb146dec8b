// A test program may include through a macro the build defines.
#include "gui/ZeWidget.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/gui/ZeWidgetProbe.h"
#include ZE_TEST_EXTRA_HEADER
