#include "plugin/core/channels/ZeSurroundSettings.h"

#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>

void ZeSurroundSettings::Reset(int32_t channels)
{
    enabled.assign(static_cast<size_t>(std::max(0, channels)), 1);
    volumes.assign(static_cast<size_t>(std::max(0, channels)), 1.0);
}

int32_t ZeSurroundSettings::GetAmbisonicsChannels() const noexcept
{
    static const int32_t kChannels[7] = {4, 9, 16, 25, 36, 49, 64};
    if (ambisonicsOrder >= 7)
        return ambisonicsCustomChannels;
    return kChannels[std::clamp(ambisonicsOrder, 0, 6)];
}

void ZeSurroundSettings::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    const int32_t count = static_cast<int32_t>(enabled.size());
    if (context.IsSaving())
    {
        if (std::find(enabled.begin(), enabled.end(), 0) != enabled.end())
        {
            ZeString text;
            for (uint8_t on : enabled)
                text.AppendChar(on != 0 ? u'1' : u'0');
            element.SetAttribute(ZeHashedString(ZeString("SurroundChannelsEnable")), ZeVariant(text));
        }
        if (ambisonicsOrder != 0)
            element.SetAttribute(ZeHashedString(ZeString("AmbisonicsOrder")), ZeVariant(ambisonicsOrder));
        if (ambisonicsCustomChannels != 10)
            element.SetAttribute(ZeHashedString(ZeString("AmbisonicsCustomChannels")),
                                 ZeVariant(ambisonicsCustomChannels));
        ZeXMLElement* volumeItem = element.FindOrAddSubItem(ZeString("SurroundVolume"));
        ZeStoreContext{context.flags & 0x03u, volumeItem}.StoreIndexedDoubles(
            volumes.data(), static_cast<int32_t>(volumes.size()), ZeString("Channel"), 0, 1.0);
        return;
    }
    if (element.HasAttribute(ZeHashedString(ZeString("SurroundChannelsEnable"))))
    {
        const ZeString text = element.GetAttribute().ToString();
        for (int32_t c = 0; c < count && c < text.Length(); ++c)
            enabled[static_cast<size_t>(c)] = text[c] != u'0' ? 1 : 0;
    }
    else
    {
        std::fill(enabled.begin(), enabled.end(), 1);
    }
    // The order index (0 to 6, 7 for the custom count) and the custom count of 1 to 64 channels,
    // as the ambisonics window offers them: a damaged count would size the processing to a
    // negative or unbounded number of channels.
    ambisonicsOrder = element.HasAttribute(ZeHashedString(ZeString("AmbisonicsOrder")))
                          ? static_cast<int32_t>(std::clamp<int64_t>(element.GetAttribute().ToInt64(), 0, 7))
                          : 0;
    ambisonicsCustomChannels =
        element.HasAttribute(ZeHashedString(ZeString("AmbisonicsCustomChannels")))
            ? static_cast<int32_t>(std::clamp<int64_t>(element.GetAttribute().ToInt64(), 1, kMaxAmbisonicsChannels))
            : 10;
    // Each volume multiplies its channel's output: a damaged number is brought into the range the
    // channel controls offer (0 to 2), and one that is no number at all back to the default; also
    // for the volumes read before a load fails.
    struct BoundVolumes
    {
        std::vector<double>& volumes;
        ~BoundVolumes()
        {
            for (double& volume : volumes)
                volume = std::isnan(volume) ? 1.0 : std::clamp(volume, 0.0, 2.0);
        }
    } bound{volumes};
    // A channel's sub-element must carry its "value"; one without it fails the load.
    if (ZeXMLElement* volumeItem = element.FindSubItem(ZeString("SurroundVolume")))
        ZeStoreContext{context.flags & 0x03u, volumeItem}.StoreIndexedDoubles(
            volumes.data(), static_cast<int32_t>(volumes.size()), ZeString("Channel"), 0, 1.0);
    else
        std::fill(volumes.begin(), volumes.end(), 1.0);
}
