/*
 * Keeps an on flag and a volume per channel plus an ambisonics choice, and moves them to and from
 * an XML element. Store goes by the sizes of the two arrays and resizes neither, so they must have
 * their channel count, which Reset gives them, before a load. Saving leaves out values equal to
 * their defaults and loading puts those defaults back for absent attributes, so both halves of
 * Store have to agree on them.
 */
#include "plugin/core/ZeSurroundSettings.h"

#include "io/ZeXMLElement.h"

#include <algorithm>
#include <cmath>

namespace
{
ZeString ChannelName(int32_t channel)
{
    ZeString name("Channel");
    name.Append(ZeString::FromInteger(channel));
    return name;
}
} // namespace

void ZeSurroundSettings::Reset(int32_t channels)
{
    enabled.assign(static_cast<size_t>(std::max(0, channels)), 1);
    volumes.assign(static_cast<size_t>(std::max(0, channels)), 1.0);
}

int32_t ZeSurroundSettings::GetAmbisonicsChannels() const noexcept
{
    // Entry n is (n + 2) squared: order 0 gives 4 channels, order 6 gives 64. The clamp below
    // turns a negative order into 0.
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
        // One character per channel, written only when some channel is off: four channels with the
        // second off give "1011".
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
        for (size_t c = 0; c < volumes.size(); ++c)
            if (std::fabs(volumes[c] - 1.0) >= 1e-10)
                volumeItem->SetAttribute(ZeHashedString(ChannelName(static_cast<int32_t>(c))), ZeVariant(volumes[c]));
        return;
    }
    if (element.HasAttribute(ZeHashedString(ZeString("SurroundChannelsEnable"))))
    {
        // GetAttribute takes no name and returns what the HasAttribute call just before it found,
        // so no other lookup may come between them.
        const ZeString text = element.GetAttribute().ToString();
        // Stops at the shorter of the text and the channel count, so a text from a wider layout
        // cannot write past the array.
        for (int32_t c = 0; c < count && c < text.Length(); ++c)
            enabled[static_cast<size_t>(c)] = text[c] != u'0' ? 1 : 0;
    }
    else
    {
        std::fill(enabled.begin(), enabled.end(), 1);
    }
    ambisonicsOrder = element.HasAttribute(ZeHashedString(ZeString("AmbisonicsOrder")))
                          ? static_cast<int32_t>(element.GetAttribute().ToInt64())
                          : 0;
    ambisonicsCustomChannels = element.HasAttribute(ZeHashedString(ZeString("AmbisonicsCustomChannels")))
                                   ? static_cast<int32_t>(element.GetAttribute().ToInt64())
                                   : 10;
    ZeXMLElement* volumeItem = element.FindSubItem(ZeString("SurroundVolume"));
    for (size_t c = 0; c < volumes.size(); ++c)
    {
        double volume = 1.0;
        const ZeString name = ChannelName(static_cast<int32_t>(c));
        if (volumeItem != nullptr)
        {
            // Two forms are read: a sub-item per channel with a "value" attribute, which wins, and
            // the plain attribute that saving writes. With neither, the volume is 1.
            ZeXMLElement* channel = volumeItem->FindSubItem(name);
            if (channel != nullptr && channel->HasAttribute(ZeHashedString(ZeString("value"))))
                volume = channel->GetAttribute().ToDouble();
            else if (volumeItem->HasAttribute(ZeHashedString(name)))
                volume = volumeItem->GetAttribute().ToDouble();
        }
        volumes[c] = volume;
    }
}
