// ZeFrequencyBandRow storage.
#include "dsp/ZeFrequencyBandRow.h"

#include "io/xml/ZeXMLElement.h"

#include <algorithm>

namespace
{

// Each frequency lives in a sub-item of its own, so saving and loading share one key. A load
// changes value only if both the sub-item and its attribute exist.
void StoreFrequency(ZeStoreContext& context, const ZeString& key, double& value)
{
    if (context.IsSaving())
    {
        context.element->FindOrAddSubItem(key)->SetAttribute("value", ZeVariant(value));
        return;
    }
    if (!context.element->HasSubItem(key))
        return;
    // GetSubItem and GetAttribute take no key here and rely on the Has call just before them, so
    // each pair must stay together.
    ZeXMLElement* item = context.element->GetSubItem();
    // A stored 5.0 loads as 4.30103; saving does not clamp.
    if (item->HasAttribute("value"))
        value = std::clamp(item->GetAttribute().ToDouble(), ZeFrequencyBandRow::kMinimumLog,
                           ZeFrequencyBandRow::kMaximumLog);
}

} // namespace

void ZeFrequencyBandRow::Store(ZeStoreContext& context)
{
    StoreFrequency(context, ZeString("Min"), minimum);
    StoreFrequency(context, ZeString("Max"), maximum);
    ZeXMLElement& e = *context.element;
    if (context.IsSaving())
    {
        e.SetAttribute("Color", ZeVariant(color.ToHexString()));
        // Of the four flags, this one alone is stored.
        e.SetAttribute("Enabled", ZeVariant(static_cast<int32_t>(IsEnabled() ? 1 : 0)));
        e.SetAttribute("Row", ZeVariant(row));
        e.SetAttribute("Height", ZeVariant(height));
        e.SetAttribute("Name", ZeVariant(name));
        return;
    }
    color = e.GetAttributeColor("Color", color);
    // A missing Enabled switches the row on, where the other fields keep their present value.
    SetEnabled(e.HasAttribute("Enabled") ? e.GetAttribute().ToInt() != 0 : true);
    if (e.HasAttribute("Row"))
        row = e.GetAttribute().ToInt();
    if (e.HasAttribute("Height"))
        height = e.GetAttribute().ToInt();
    if (e.HasAttribute("Name"))
        name = e.GetAttribute().ToString();
}
