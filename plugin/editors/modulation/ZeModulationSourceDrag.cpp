// The modulation-source drag: parsing its text and adding the dropped source to the parameter.
#include "plugin/editors/modulation/ZeModulationSourceDrag.h"

#include "core/containers/ZeTaggedSlots.h"
#include "gui/ZeControl.h"
#include "plugin/editors/modulation/ZeModulationButton.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

namespace
{
// Characters in kZeModulationSourceDragTag without its terminator; the parser compares this many
// and reads digits after them, so the tag and this number must change together.
constexpr int32_t kTagLength = 4;

// The parameter a control shows: the "PARA" property of the control or of its nearest parent.
ZeValueParameter* ShownParameter(ZeControl* control)
{
    constexpr uint32_t kTag = ZeMakeTag("PARA");
    // The nearest control with the property ends the search: if its object is no ZeValueParameter
    // the cast gives null, and parents further up are not tried.
    for (ZeControl* c = control; c != nullptr; c = c->parent)
    {
        const int32_t slot = c->propertySlots.Find(kTag);
        if (slot >= 0)
            return dynamic_cast<ZeValueParameter*>(c->propertySlots.GetValue(slot).GetObject());
    }
    return nullptr;
}
} // namespace

ZeString ZeModulationSourceDragText(int32_t sourceIndex)
{
    return ZeString(kZeModulationSourceDragTag).Append(ZeString::FromInteger(sourceIndex));
}

int32_t ZeModulationSourceDragIndex(const ZeString& text)
{
    const int32_t length = text.Length();
    // One to nine digits must follow the tag. The largest, 999999999, fits an int32_t, so the sum
    // below cannot overflow.
    if (length <= kTagLength || length > kTagLength + 9)
        return -1;
    for (int32_t i = 0; i < kTagLength; ++i)
        if (text[i] != static_cast<char16_t>(kZeModulationSourceDragTag[i]))
            return -1;
    int32_t index = 0;
    for (int32_t i = kTagLength; i < length; ++i)
    {
        // A sign is refused like any other non-digit, so a parsed index is never negative and -1
        // can only mean failure.
        if (text[i] < u'0' || text[i] > u'9')
            return -1;
        // For "aDdd12" the index goes 0, 1, 12.
        index = index * 10 + (text[i] - u'0');
    }
    return index;
}

bool ZeAddDroppedModulationSource(ZeParameterModulation& modulation, const ZeString& text)
{
    const int32_t index = ZeModulationSourceDragIndex(text);
    // The index comes from text, so the set must exist and hold such a source before a slot is
    // made.
    if (index < 0 || modulation.GetModulatorSet() == nullptr ||
        modulation.GetModulatorSet()->GetSource(index) == nullptr)
        return false;
    // Comes before the repaints: if it throws, no button or editor has been touched.
    modulation.AddSlot(index, kZeDroppedSourceAmount, ZeParameterModulation::kKeepDepth);
    // The buttons show the number of slots in use; an open editor shows the new slot.
    for (ZeControl* button : {static_cast<ZeControl*>(ZeParameterControls::GetButton(modulation)),
                              static_cast<ZeControl*>(ZeParameterControls::GetLargeButton(modulation)),
                              static_cast<ZeControl*>(ZeParameterControls::GetTemplateButton(modulation))})
        if (button != nullptr)
            button->Invalidate();
    ZeParameterControls::RefreshModulationEditors(modulation);
    return true;
}

bool ZeDropModulationSource(ZeControl* target, const ZeString& text)
{
    // Other drag texts are turned away before the parents are walked.
    if (ZeModulationSourceDragIndex(text) < 0)
        return false;
    ZeValueParameter* parameter = ShownParameter(target);
    ZeParameterModulation* modulation = parameter != nullptr ? parameter->GetModulation() : nullptr;
    if (modulation == nullptr || !ZeAddDroppedModulationSource(*modulation, text))
        return false;
    // Not null here, since a null target would have given no parameter. The control dropped on
    // repaints, even when a parent supplied the parameter.
    target->Invalidate();
    return true;
}
