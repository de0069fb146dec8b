// ZeAxisPanel, ZeAxisRangePanel and ZeWidthAxisPanel: the scale strips beside the plug-in's meters.
#pragma once

#include "controls/panels/ZePanel.h"
#include "graphs/ZeGraphAxis.h"

class ZeGraphAxisControl;
class ZeMeters;

/// A panel named "Axis" without a caption frame beside a row of meters of a ZeMeters panel. Its
/// side layout runs as the meters do (from the top for columns of meters, from the left for rows)
/// and holds spacers that line the axis up with the meters' bars: "NameSpace" where the meters
/// show their names (when asked for) and "ContentSpace" where they show their value boxes or
/// channel texts. The axis control fills what is left. The meters panel is read at construction
/// only (may be null: no spacers). GUI thread; the control tree owns the panel.
class ZeAxisPanel : public ZePanel
{
public:
    enum class NameSpace
    {
        Without,
        With,
    };

    ZeAxisPanel(const ZeMeters* meters, ZeControl* parent, NameSpace nameSpace);

    /// Appends a main line at value (0..1 along the axis) labelled by the caption, under the axis
    /// lock taken exclusively (throws "Could not acquire lock." when it cannot be taken).
    void AddAxisLine(double value, const ZeContentPtr& caption);

    ZeGraphAxis axis;

protected:
    /// Makes the axis control (id) on the axis and lets it fill the panel between the spacers.
    ZeGraphAxisControl* AddAxisControl(const ZeString& id);
};

/// An axis panel with graded lines from minimum to maximum, one label every `steps` units, and its
/// axis control "dB".
class ZeAxisRangePanel : public ZeAxisPanel
{
public:
    ZeAxisRangePanel(const ZeMeters* meters, ZeControl* parent, double minimum, double maximum, int32_t steps,
                     const ZeString& unit, NameSpace nameSpace = NameSpace::With);

    /// Adds the gain scale (-36 to 18, a label every 6) to the meters panel's current row as a meter
    /// control and returns it (owned by the panel).
    static ZeAxisRangePanel* AddGainScale(ZeMeters& meters, NameSpace nameSpace = NameSpace::With);
    /// Adds the level scale (-80 to 0, a label every 10) likewise.
    static ZeAxisRangePanel* AddLevelScale(ZeMeters& meters, NameSpace nameSpace = NameSpace::With);
};

/// The stereo width scale: "mono" at 0, "33%", "66%", "100%" at 0.75 and "inv" at 1, in the axis
/// control "WAxis".
class ZeWidthAxisPanel : public ZeAxisPanel
{
public:
    ZeWidthAxisPanel(const ZeMeters* meters, ZeControl* parent, NameSpace nameSpace = NameSpace::With);
};
