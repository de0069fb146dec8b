// ZeCursorReadout: the graph of a side-chain equalizer's editor through which the user drags the
// equalizer's probe.
#pragma once

#include "graphs/ZeGraph.h"

class ZeSideChainEqualizer;

/// A graph without drawing of its own that takes the probe drags of the editor it lies in: a left
/// press inside the plot area starts one while the equalizer's probe switch is on or Shift is held,
/// every move then places the probe, and the release ends it. Other messages go on to the editor.
/// The equalizer is borrowed and must outlive the graph. GUI thread.
class ZeCursorReadout : public ZeGraph
{
public:
    explicit ZeCursorReadout(ZeSideChainEqualizer* equalizer);

    /// Positions are the editor's coordinates (the editor hands its graphs such).
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    /// Places the probe at the point (editor coordinates): the frequency 20 x 1000^x Hz of the
    /// point's position x on the view (0 at the plot's left edge, clamped to 0 to 1) and the level
    /// of its height on the vertical view (clamped to 0 to 1); marks it moved and repaints.
    void DragProbe(ZeGraphEditor& editor, ZePoint point);

private:
    ZeSideChainEqualizer* m_equalizer;
};
