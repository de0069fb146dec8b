// ZeCustomGUIArrangement: the arrangement actions of the custom GUI designer's tool bar ("Auto X",
// "Auto Y", "Center X", "Center Y") and the size rules of the knob, button and selector items.
#pragma once

#include "core/containers/ZeArray.h"
#include "gui/ZeForward.h"

#include <cstdint>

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

/// The designer's arrangement operations over the items' geometry (the project hands its items'
/// places in and takes them back). Stateless; GUI thread; nothing throws.
class ZeCustomGUIArrangement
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
};
