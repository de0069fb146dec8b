#include "modulation/ZeLFO.h"

#include "plugin/editors/ZeParameterEditor.h"
