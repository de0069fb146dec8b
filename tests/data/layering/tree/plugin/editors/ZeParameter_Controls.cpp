// The knob of a parameter: the editors may use the controls.
#include "plugin/parameters/ZeParameter.h"

#include "controls/ZeKnob.h"

ZeKnob* ZeParameter::CreateKnob()
{
    return new ZeKnob;
}
