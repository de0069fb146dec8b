// ZeAxisPanel and its range and width forms.
#include "plugin/editors/meters/ZeAxisPanel.h"

ZeAxisPanel::ZeAxisPanel(ZeControl* parent)
    : ZePanel(parent, ZeString("Axis"), false)
{
    minimalClientSize = ZeSize{28, 40};
    layoutRatio = {0, 100};
}

ZeAxisRangePanel::ZeAxisRangePanel(ZeControl* parent, double minimum, double maximum, int32_t steps,
                                   const ZeString& unit)
    : ZeAxisPanel(parent)
{
    axis.Build(minimum, maximum, steps, unit);
    SetOverlayControl(new ZeGraphAxisControl(this, ZeString("dB"), &axis));
}

ZeWidthAxisPanel::ZeWidthAxisPanel(ZeControl* parent)
    : ZeAxisPanel(parent)
{
    axis.AddLine(ZeString("mono"), 0.0, 0);
    axis.AddLine(ZeString("33%"), 0.25, 0);
    axis.AddLine(ZeString("66%"), 0.5, 0);
    axis.AddLine(ZeString("100%"), 0.75, 0);
    axis.AddLine(ZeString("inv"), 1.0, 0);
    SetOverlayControl(new ZeGraphAxisControl(this, ZeString("WAxis"), &axis));
}
