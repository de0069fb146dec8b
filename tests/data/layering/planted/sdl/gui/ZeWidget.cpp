#include "gui/ZeWidget.h"

#include "SDL.h"
