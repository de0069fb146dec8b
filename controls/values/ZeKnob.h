// ZeKnob: the rotary knob and the rotator, turned by vertical drags, the wheel and the keys.
#pragma once

#include "controls/values/ZeValueControl.h"

#include <cstdint>

/// The main control for editing a bound value: a knob that the style draws with its caption (the
/// parameter's name) and its value text. It takes drag, wheel, keys and taps from the drag-value
/// base; the rotator is the same class with control type 13 and the large font.
///
/// Ownership as `ZeValueControl`; the knob holds one reference of its caption content. GUI thread.
/// SetCaptionContent throws "Could not acquire lock." when the control's lock cannot be taken.
class ZeKnob : public ZeDragValueControl
{
public:
    ZeKnob(ZeControl* parent, const ZeString& id, ZeValueBinding* binding, bool ownsBinding);
    /// A knob with the rotator's look (control type 13, font index 4).
    static ZeKnob* ZeKnob_Rotator(ZeControl* parent, const ZeString& id, ZeValueBinding* binding, bool ownsBinding);

    /// Shares the content as the caption, made private and centred on one line (alignment 25).
    void SetCaptionContent(const ZeContentPtr& content);
    /// The caption handle itself, which the style may read and change in place.
    virtual ZeContentPtr* GetCaptionHandle() noexcept { return &m_knobCaption; }

    /// Also reads "label" as the caption.
    void LoadProperties(ZeXMLElement& element) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override { return 1; }
    /// The style draws the whole knob; nothing here.
    void PaintContents(ZeDrawer& drawer) override { (void)drawer; }
    void GetHelp(ZeXMLElement& element) const override;
    /// The caption, so that prompts name the value by it.
    ZeContentPtr GetNameContent() override { return m_knobCaption; }
    /// Right of the square of the control's height at its left edge, inside the control.
    bool IsOnTextArea(ZePoint point) override;
    void FillLookRequest(ZeStandardLookRequest& request) override;

    /// Bit 0: the knob has a caption.
    uint8_t captionFlags = 1;

private:
    ZeContentPtr m_knobCaption;
    // The texts handed to the style for one paint or measurement.
    ZeString m_labelText;
    ZeString m_valueText;
};
