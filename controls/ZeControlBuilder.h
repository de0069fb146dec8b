// ZeControlBuilder: the standard controls' arrangements built on a parent control: labelled rows,
// the button rows of dialogs, knobs and value buttons on a binding, captioned value rows.
#pragma once

#include "core/ZeForward.h"

#include <cstdint>

class ZeButton;
class ZeCheckBox;
class ZeContentPtr;
class ZeControl;
class ZeKnob;
class ZeLabel;
class ZeSelector;
class ZeSwitcher;
class ZeTracker;
class ZeValueBinding;
class ZeValueButton;

/// Builds the standard controls' common arrangements on a control (the parent, or for the button
/// rows the window): each builder makes children of that control, puts them into its layouts and
/// answers the new control, which the control tree owns from then on. The control tree's base
/// library cannot make standard controls; its windows and panels build these rows through here.
///
/// GUI thread. A builder that adds to the control's last layout throws the layout's ZeException
/// when the control has none; it then makes no child and deletes a binding it was handed.
class ZeControlBuilder
{
public:
    ZeControlBuilder() = delete;

    // ---- A labelled control ----------------------------------------------------------------------

    /// Adds a control with a label before it: the parent's last layout (a new two-column grid when
    /// it has none) takes a `ZeLabel` with the id "<control's id>Label" showing the caption, then
    /// the control, as one row. The label keeps its size and the control takes the width (its
    /// horizontal layout ratio becomes 100); the control's `label` names the label. Answers the
    /// label, a child of the parent.
    static ZeLabel* AddWithLabel(ZeControl* parent, const ZeContentPtr& caption, ZeControl* control);
    /// AddWithLabel with a `ZeCheckBox` (the id "<control's id>Label", the caption) in front of the
    /// control instead of a label, bound to the truth value (not owned; it must outlive the box) or
    /// to the box's own state when value is null. The box becomes the control's `label`. Answers the
    /// box, a child of the parent.
    static ZeCheckBox* AddWithCheckBox(ZeControl* parent, const ZeContentPtr& caption, ZeControl* control, bool* value);

    // ---- Standard button rows (each answers the new button) --------------------------------------

    /// A modal button child of the window with the content, 24 high, added to its last layout.
    static ZeButton* AddModalButton(ZeControl* window, const ZeContentPtr& content, int32_t modalValue,
                                    bool makeDefault);
    /// "Ok" and "Cancel" in a new bottom layout put first; default index 0 or 1 names the default
    /// button; non-empty contents replace the standard ones. Answers Cancel.
    static ZeButton* AddOkCancelButtons(ZeControl* window, int32_t defaultIndex, ZeButton** okButton,
                                        const ZeContentPtr& okContent, const ZeContentPtr& cancelContent);
    /// "Close" (modal value 1, the default button) in a new bottom layout put first; a non-empty
    /// content replaces the standard one.
    static ZeButton* AddCloseButton(ZeControl* window, const ZeContentPtr& content);
    /// "Ok" as AddCloseButton makes "Close".
    static ZeButton* AddOkButton(ZeControl* window, const ZeContentPtr& content);

    // ---- Value controls on a binding (each answers the new control) ------------------------------
    // The flag hands the binding to the new control.

    /// A knob with a one-line text caption, added to the parent's last layout.
    static ZeKnob* AddKnob(ZeControl* parent, const ZeString& caption, const ZeString& id, ZeValueBinding* binding,
                           bool ownsBinding);
    /// A knob with a one-line text caption, in no layout.
    static ZeKnob* AddKnobWithCaption(ZeControl* parent, const ZeString& caption, const ZeString& id,
                                      ZeValueBinding* binding, bool ownsBinding);
    /// A knob with the caption content in the parent's last layout, or in a new two-column grid when
    /// the parent has none; it spans two cells and the grid moves on past them.
    static ZeKnob* AddKnobToGrid(ZeControl* parent, const ZeContentPtr& caption, const ZeString& id,
                                 ZeValueBinding* binding, bool ownsBinding);
    /// A value button in no layout.
    static ZeValueButton* AddValueButton(ZeControl* parent, const ZeString& id, ZeValueBinding* binding,
                                         bool ownsBinding);
    /// A value button added to the parent's last layout.
    static ZeValueButton* AddValueButtonToLayout(ZeControl* parent, const ZeString& id, ZeValueBinding* binding,
                                                 bool ownsBinding);

    // ---- Captioned rows (each answers the value control) -----------------------------------------
    // A row panel with the id, a child of the parent (added to its last layout when asked), holds a
    // caption (aligned left and bottom, on its own copy of the content) above a host panel "C" whose
    // overlay is the new value control with the id on the binding (not owned). The caption is the
    // control's twin: shown, hidden, enabled and disabled with it. The row panel and the caption are
    // handed out when asked.

    static ZeSelector* AddCaptionedSelector(ZeControl* parent, ZeContentPtr caption, const ZeString& id,
                                            ZeValueBinding* binding, bool addToLayout, ZeControl** outPanel = nullptr,
                                            ZeControl** outCaption = nullptr);
    static ZeSwitcher* AddCaptionedSwitcher(ZeControl* parent, ZeContentPtr caption, const ZeString& id,
                                            ZeValueBinding* binding, bool addToLayout, ZeControl** outPanel = nullptr,
                                            ZeControl** outCaption = nullptr);
    static ZeTracker* AddCaptionedTracker(ZeControl* parent, ZeContentPtr caption, const ZeString& id,
                                          ZeValueBinding* binding, bool addToLayout, ZeControl** outPanel = nullptr,
                                          ZeControl** outCaption = nullptr);
    static ZeValueButton* AddCaptionedValueButton(ZeControl* parent, ZeContentPtr caption, const ZeString& id,
                                                  ZeValueBinding* binding, bool addToLayout,
                                                  ZeControl** outPanel = nullptr, ZeControl** outCaption = nullptr);
};
