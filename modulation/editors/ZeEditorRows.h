// Small builders the modulation editor windows share: a captioned panel on a side of its parent,
// a control after its label on a row of its own, and the transformation shape editor of a link.
#pragma once

#include <cstdint>
#include <functional>

class ZeCheckBox;
class ZeControl;
class ZePanel;
class ZeParameterLink;

/// A panel named id (captioned when caption is not null) in a new side layout of the parent.
ZePanel* ZeAddSidePanel(ZeControl* parent, const char* id, const char* caption, int32_t side);
/// The control after its label (none for null), on a new row along the top of the parent.
ZeControl* ZeAddLabelledRow(ZeControl* parent, const char* label, ZeControl* control);
template <class Control> Control* ZeAddRow(ZeControl* parent, const char* label, Control* control)
{
    ZeAddLabelledRow(parent, label, control);
    return control;
}

/// The "Assignable parameter ranges" check box of a link owner's editor, showing checked, in a new
/// side layout of the parent; the caller handles its change. No box (null) while the global
/// automation compatibility mode for V10 is on: every link parameter exists then.
ZeCheckBox* ZeAddAssignableRangesBox(ZeControl* parent, int32_t side, bool checked);

/// Runs the modal envelope editor id ("Transformation shape") over the link's shape, with the
/// "Enable" caption button on the link's shape flag. shapeChanged runs at every edit of the shape
/// and once more after the window closed; enableChanged at every flip of the button; shown (when
/// set) sees the laid-out window before the modal loop starts. owner receives the events.
void ZeRunTransformationShapeEditor(ZeControl* owner, const char* id, ZeParameterLink& link,
                                    const std::function<void()>& shapeChanged,
                                    const std::function<void()>& enableChanged,
                                    const std::function<void(ZeControl& window)>& shown);
