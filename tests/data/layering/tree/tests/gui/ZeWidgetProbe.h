// ZeWidgetProbe: a test program's helper with a source of its own, compiled into that program.
#pragma once

#include "gui/ZeWidget.h"

int ZeProbeWidget(const ZeWidget& widget);
