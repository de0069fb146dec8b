// The drag of a modulation source onto a parameter: its drag text and the drop that adds a slot.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

class ZeControl;
class ZeParameterModulation;

/// The tag a modulation-source drag text starts with; the source's index in its set follows in
/// decimal digits.
inline constexpr char kZeModulationSourceDragTag[] = "aDdd";
/// The amount of the slot that a dropped source starts.
inline constexpr double kZeDroppedSourceAmount = 0.2;

/// The drag text of the source with that index in its set.
ZeString ZeModulationSourceDragText(int32_t sourceIndex);
/// The source index that a drag text carries, or -1 for a text without the tag or index.
int32_t ZeModulationSourceDragIndex(const ZeString& text);

/// A dropped drag text on a modulation: when it is a modulation-source drag whose source the
/// modulation's set holds, the modulation gets a slot from the source (amount 0.2, Depth kept), its
/// modulation buttons repaint and the modulation editors open on it show the slot. True when a slot
/// was added. Throws "All additive modulation slots are full." (nothing changed) when the
/// modulation has no free slot. GUI thread.
bool ZeAddDroppedModulationSource(ZeParameterModulation& modulation, const ZeString& text);
/// A drop of a drag text on a control: ZeAddDroppedModulationSource on the modulation of the
/// parameter that the control, or its nearest parent that shows a parameter, shows; the control
/// repaints. False (nothing changed) without a modulated parameter. Throws as
/// ZeAddDroppedModulationSource does. GUI thread.
bool ZeDropModulationSource(ZeControl* target, const ZeString& text);
