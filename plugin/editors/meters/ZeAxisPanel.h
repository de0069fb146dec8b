// ZeAxisPanel, ZeAxisRangePanel and ZeWidthAxisPanel: the scale strips beside the plug-in's meters.
#pragma once

#include "controls/panels/ZePanel.h"
#include "graphs/ZeGraphAxis.h"

/// A panel named "Axis" without a caption frame beside a row of meters. GUI thread; the control
/// tree owns it.
class ZeAxisPanel : public ZePanel
{
public:
    explicit ZeAxisPanel(ZeControl* parent);

    ZeGraphAxis axis;
};

/// An axis panel with graded lines from minimum to maximum, one label every `steps` units, and its
/// axis control "dB".
class ZeAxisRangePanel : public ZeAxisPanel
{
public:
    ZeAxisRangePanel(ZeControl* parent, double minimum, double maximum, int32_t steps, const ZeString& unit);
};

/// The stereo width scale: "mono" at 0, "33%", "66%", "100%" at 0.75 and "inv" at 1, in the axis
/// control "WAxis".
class ZeWidthAxisPanel : public ZeAxisPanel
{
public:
    explicit ZeWidthAxisPanel(ZeControl* parent);
};
