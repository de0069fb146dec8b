// The drag of a modulation source onto a parameter: its drag text and the drop that adds a slot.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeControl;

/// The tag a modulation-source drag text starts with; the source's index in its set follows in
/// decimal digits.
inline constexpr char kZeModulationSourceDragTag[] = "aDdd";
/// The amount of the slot that a dropped source starts.
inline constexpr double kZeDroppedSourceAmount = 0.2;

/// The drag text of the source with that index in its set.
ZeString ZeModulationSourceDragText(int32_t sourceIndex);
/// The source index that a drag text carries, or -1 for a text without the tag or index.
int32_t ZeModulationSourceDragIndex(const ZeString& text);

/// A drop of a drag text on a control: when the text is a modulation-source drag and the control,
/// or the nearest parent that shows a parameter, shows a modulated parameter whose set holds that
/// source, the parameter's modulation gets a slot from the source (amount 0.2, Depth kept), its
/// modulation buttons and open modulation editors show it, and the control repaints. True when a
/// slot was added. Throws "All additive modulation slots are full." (nothing changed) when the
/// modulation has no free slot. GUI thread.
bool ZeDropModulationSource(ZeControl* target, const ZeString& text);
