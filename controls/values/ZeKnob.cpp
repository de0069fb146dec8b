// ZeKnob: caption, measuring, text area and help of knobs and rotators.
#include "controls/values/ZeKnob.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeStandardControls_Internal.h"
#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint8_t kCaptionFlags = 24;
constexpr uint8_t kCentredFlags = 25;
} // namespace

ZeKnob::ZeKnob(ZeControl* parent, const ZeString& id, ZeValueBinding* valueBinding, bool ownsBinding)
    : ZeDragValueControl(parent, id, valueBinding, ownsBinding)
    , m_knobCaption(ZeString(), kCaptionFlags)
{
    controlType = 14;
    layoutRatio = {100, 0};
}

ZeKnob* ZeKnob::ZeKnob_Rotator(ZeControl* parent, const ZeString& id, ZeValueBinding* valueBinding, bool ownsBinding)
{
    auto* knob = new ZeKnob(parent, id, valueBinding, ownsBinding);
    knob->controlType = 13;
    knob->fontIndex = 4;
    return knob;
}

void ZeKnob::SetCaptionContent(const ZeContentPtr& content)
{
    // The guard throws "Could not acquire lock." when the lock cannot be taken.
    ZeLockGuard guard(m_lock, true, ze::detail::kLockExclusive);
    m_knobCaption = content;
    ContentChanged(m_knobCaption);
    m_knobCaption.Edit().textFlags = kCentredFlags;
    Invalidate();
}

void ZeKnob::LoadProperties(ZeXMLElement& element)
{
    ZeDragValueControl::LoadProperties(element);
    const ZeHashedString label(ZeString::Borrow("label"));
    if (element.HasAttribute(label))
        SetCaptionContent(ZeContentPtr(element.GetAttribute().ToString(), kCaptionFlags));
}

void ZeKnob::FillLookRequest(ZeStandardLookRequest& request)
{
    UpdateFromBinding();
    m_labelText = m_knobCaption.GetText();
    m_valueText = GetContentHandle()->GetText();
    request.knobBound = binding != nullptr;
    if (binding)
    {
        // Positions are clamped and NaN-free before they reach the painter.
        request.knobValue = ze::detail::SafePosition(binding->GetNormalized());
        request.knobDefault = ze::detail::SafePosition(binding->GetCenterNormalized());
    }
    request.placement = ze::detail::KnobPlacementOf(this);
    request.knobLabel = &m_labelText;
    request.knobValueText = &m_valueText;
    request.knobShowsUnits = true;
}

ZeSize ZeKnob::GetContentMinimalSize(ZeSize size)
{
    ZeVellumar* style = ze::detail::StyleOf(this);
    if (!style)
        return ZeDragValueControl::GetContentMinimalSize(size);
    ZeStyleTarget target = ze::detail::StyleTargetOf(*style, *this, GetPaintState());
    ZeStandardLookRequest request;
    request.target = &target;
    FillLookRequest(request);
    int32_t width = 0;
    int32_t height = 0;
    style->MeasureKnobText(request, width, height);
    // Label above, value text below.
    const ZePoint outer = style->GetMinimalSize(request, ZePoint{width, 2 * height});
    return ZeSize{outer.x, outer.y};
}

bool ZeKnob::IsOnTextArea(ZePoint point)
{
    // A knob turns wherever it is pressed, on its dial or on the caption and value text beside it:
    // there is no area where a press would rather type than turn. Shift and a double click still
    // open the text.
    (void)point;
    return false;
}

void ZeKnob::GetHelp(ZeXMLElement& element) const
{
    ZeDragValueControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Knob simulates physical knobs used to edit various values.")));
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Knob")));
}
