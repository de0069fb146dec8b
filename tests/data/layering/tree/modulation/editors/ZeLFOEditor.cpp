// The LFO's editor: the editors may use the controls, the dialogs and the plug-in's editors.
#include "controls/ZeKnob.h"
#include "modulation/ZeLFO.h"
#include "plugin/editors/ZeParameterEditor.h"
