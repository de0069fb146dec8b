#include "plugin/parameters/ZeParameter.h"

#include "gui/ZeWidget.h"
