/*
 * Includes a control's header through a macro that it defines itself.
 */
#include "plugin/parameters/ZeParameter.h"

#define ZE_PROBE_H "controls/ZeKnob.h"
#include ZE_PROBE_H
