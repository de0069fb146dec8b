#include "core/ZeValue.h"

#include <gui/ZeWidget.h>
#include <string>
