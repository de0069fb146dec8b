#include "customgui/items/ZeCustomGUI.h"

#include "core/text/ZeFormatter.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"

void ZeCustomGUI::RemapTarget(ZeAudioPlugin& plugin, int32_t& index, ZeString& id, const ZeString& itemName,
                              const std::function<void(ZeMultiParameter&)>& attached, ZeString& report)
{
    if (index < 0)
        return;
    const int32_t count = plugin.GetMultiParameterCount();
    ZeMultiParameter* current = index < count ? plugin.GetMultiParameter(index) : nullptr;
    const ZeString currentName = current != nullptr ? current->GetFullName() : ZeString();
    if (current != nullptr && currentName.EqualsNoCase(id))
        return;
    if (id.IsEmpty() && current != nullptr)
    {
        id = currentName;
        report.Append(ZeFormatter(ZeString("Control {0} had no text ID (older version), set to {1}\n"))
                          .AddString(itemName)
                          .AddString(id)
                          .GetText());
        return;
    }
    bool matched = false;
    for (int32_t i = 0; i < count; ++i)
    {
        ZeMultiParameter* mp = plugin.GetMultiParameter(i);
        if (mp == nullptr || !mp->GetFullName().EqualsNoCase(id))
            continue;
        // Every match remaps in turn: the last one wins.
        matched = true;
        report.Append(ZeFormatter(ZeString("Control {0} with ID {1} remapped from {2} to {3}\n"))
                          .AddString(itemName)
                          .AddString(id)
                          .AddInteger(index)
                          .AddInteger(mp->GetIndex())
                          .GetText());
        index = mp->GetIndex();
        if (attached)
            attached(*mp);
    }
    if (!matched)
        report.Append(ZeFormatter(ZeString("Control {0} with ID {1} (but currently {2}) cannot be remapped !!! No such "
                                           "MP found !!!\n"))
                          .AddString(itemName)
                          .AddString(id)
                          .AddString(currentName)
                          .GetText());
}
