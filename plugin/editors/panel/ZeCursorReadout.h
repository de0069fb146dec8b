// ZeCursorReadout: the graph of a side-chain equalizer's editor that reads out the frequency under
// the pointer and through which the user drags the equalizer's probe.
#pragma once

#include "graphs/ZeGraph.h"

class ZeEqualizerEditor;
class ZeSideChainEqualizer;

/// A graph without drawing of its own. In an equalizer editor that shows the cursor readout (a side
/// chain's), its paint makes the editor's hint the frequency under the pointer and its nearest note
/// ("1000 Hz", line feed, "B5 (+14 cents)") while no band handle is under the pointer or dragged.
/// It takes the probe drags: a left press inside the plot area starts one while the probe switch is
/// on or Shift is held (a press on a band handle stays the handle's, so Shift still drags a band at
/// its gain), every move then places the probe, and the release ends it. Other messages go on to
/// the editor. The equalizer is the editor's own (its sideChainEqualizer), or one that is borrowed
/// and must outlive the graph. GUI thread.
class ZeCursorReadout : public ZeGraph
{
public:
    /// The readout of an equalizer editor (the owner, which outlives the graph).
    explicit ZeCursorReadout(ZeEqualizerEditor& owner);
    /// A readout of a plain graph editor: the probe drags only.
    explicit ZeCursorReadout(ZeSideChainEqualizer* equalizer);

    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    /// Positions are the editor's coordinates (the editor hands its graphs such).
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    /// Places the probe at the point (editor coordinates): the frequency 20 x 1000^x Hz of the
    /// point's position x on the view (0 at the plot's left edge, clamped to 0 to 1) and the level
    /// of its height on the vertical view (clamped to 0 to 1); marks it moved and repaints.
    void DragProbe(ZeGraphEditor& editor, ZePoint point);
    /// The equalizer whose probe the readout drags: null while the owner shows no readout or has
    /// no equalizer.
    ZeSideChainEqualizer* GetEqualizer() const noexcept;

private:
    ZeEqualizerEditor* m_owner = nullptr;
    ZeSideChainEqualizer* m_equalizer = nullptr;
};
