// ZeCustomGUI: the designer's custom GUI project; here its re-attaching of item targets by their
// text IDs, the arrangement actions of the designer's tool bar and the size rules of the items.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "gui/ZeForward.h"

#include <cstdint>
#include <functional>

class ZeAudioPlugin;
class ZeMultiParameter;

/// The geometry of one designer item that the arrangement actions move: position and size in
/// pixels of the GUI at its first size, and whether the item is selected.
struct ZeCustomGUIItemPlace
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool selected = false;
};

/// The designer's project and canvas. GUI thread.
class ZeCustomGUI
{
public:
    /// "Auto X" (vertical false) and "Auto Y": the selected items (three at least), in the order of
    /// their start, get equal gaps between them, the first staying; with snapToGrid (Ctrl held)
    /// the gap is rounded to a multiple of snap.
    static void AutoSpace(ZeArray<ZeCustomGUIItemPlace>& items, bool vertical, bool snapToGrid, int32_t snap);
    /// "Center X" and "Center Y": the selected items move together so that their common extent is
    /// centred in the design area's width (height).
    static void CenterSelection(ZeArray<ZeCustomGUIItemPlace>& items, bool vertical, int32_t area);
    /// A knob item is square: both sides the smaller one.
    static ZeSize ConstrainKnobSize(ZeSize size) noexcept;
    /// A button or selector item keeps its image's aspect ratio (height from the width); without an
    /// image of both sides the size stays.
    static ZeSize ConstrainImageItemSize(ZeSize size, ZeSize image) noexcept;

    /// Moves an item's target index to the multiparameter whose full name equals the target ID
    /// (without regard to case), appending one line per change to report. An index below 0 is
    /// left alone; an index that no multiparameter has counts as a failed lookup. attached (may be
    /// empty) is the item's target-changed operation.
    static void RemapTarget(ZeAudioPlugin& plugin, int32_t& index, ZeString& id, const ZeString& itemName,
                            const std::function<void(ZeMultiParameter&)>& attached, ZeString& report);
};
