// Small builders the modulation editor windows share: a captioned panel on a side of its parent
// and a control after its label on a row of its own.
#pragma once

#include <cstdint>

class ZeControl;
class ZePanel;

/// A panel named id (captioned when caption is not null) in a new side layout of the parent.
ZePanel* ZeAddSidePanel(ZeControl* parent, const char* id, const char* caption, int32_t side);
/// The control after its label (none for null), on a new row along the top of the parent.
ZeControl* ZeAddLabelledRow(ZeControl* parent, const char* label, ZeControl* control);
template <class Control> Control* ZeAddRow(ZeControl* parent, const char* label, Control* control)
{
    ZeAddLabelledRow(parent, label, control);
    return control;
}
