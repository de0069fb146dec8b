/*
 * Returns the number that a widget shows, read through its ZeValue.
 */
#include "tests/gui/ZeWidgetProbe.h"

int ZeProbeWidget(const ZeWidget& widget)
{
    return widget.shown.value;
}
