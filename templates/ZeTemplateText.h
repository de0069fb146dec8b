// ZeTemplateText and ZeValueSetButton: the fixed text item and the click area that sets a
// parameter to a fixed value.
#pragma once

#include "gui/ZeControl.h"
#include "templates/ZeTextTemplate.h"

#include <cstdint>

class ZeValueBinding;

/// A fixed text in the font, colour and layout of a text template; no input. The run-time creates
/// it, calls LoadProperties and writes the scale factors. GUI thread; LoadProperties throws the
/// required-attribute error, painting never throws.
class ZeTemplateText : public ZeControl
{
public:
    ZeTemplateText(ZeControl* parent, const ZeString& id);

    /// Reads the text template, "text" (stored transformed) and the required "size".
    virtual void LoadProperties(ZeXMLElement& element);
    bool PaintStandardLook(ZeDrawer& drawer) override;

    ZeTextTemplate textTemplate;
    ZeString text;
    double scaleX = 1.0;
    double scaleY = 1.0;
};

/// The parameter a value-set item drives: the plug-in parameter of the item's multiparameter
/// implements it; ZeValueSetBindingTarget drives a value binding instead.
class ZeValueSetTarget
{
public:
    virtual ~ZeValueSetTarget() = default;
    /// The position (0..1) the text stands for.
    virtual double TextToPosition(const ZeString& text) = 0;
    /// Sets the value to the position (a change below 1e-8 is ignored) and takes it as the set
    /// value.
    virtual void SetPosition(double position) = 0;
    /// Announces the change: recompute, fire the second change event, queue the listeners' event.
    virtual void NotifyChange(bool recompute, bool fireSecond, bool queue) = 0;
};

/// A value-set target on a value binding (not owned): the binding's text conversion and position;
/// NotifyChange does nothing (the control repaints its window).
class ZeValueSetBindingTarget : public ZeValueSetTarget
{
public:
    explicit ZeValueSetBindingTarget(ZeValueBinding* binding) noexcept
        : m_binding(binding)
    {
    }
    double TextToPosition(const ZeString& text) override;
    void SetPosition(double position) override;
    void NotifyChange(bool recompute, bool fireSecond, bool queue) override;

private:
    ZeValueBinding* m_binding;
};

/// A click area: a left press sets the target to "ratio" (when 0 or more) or to the position of
/// "value", then announces the change with all three flags. Other messages take the standard
/// control handling; the hit test always answers 4. The target is not owned and may be null (the
/// press is still consumed). GUI thread.
class ZeValueSetButton : public ZeControl
{
public:
    ZeValueSetButton(ZeControl* parent, const ZeString& id, ZeValueSetTarget* target);

    /// Reads the required "value", the optional "ratio" and the required "size".
    virtual void LoadProperties(ZeXMLElement& element);
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;

    ZeValueSetTarget* target = nullptr;
    ZeString value;
    double ratio = -1.0;
};
