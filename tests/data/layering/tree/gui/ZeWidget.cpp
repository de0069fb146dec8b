#include "gui/ZeWidget.h"
