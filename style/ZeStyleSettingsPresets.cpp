// ZeStyleSettingsPresets: the colour scheme presets of a style and their previews.
#include "style/ZeStyleSettingsPresets.h"

#include "graphics/ZeBitmap.h"
#include "io/xml/ZeXMLElement.h"

// Connects a preset manager to the preset object it holds as a member, and draws a stored scheme
// as a strip of swatches read straight from the preset's attributes, without touching the style.
ZeStyleSettingsPresets::ZeStyleSettingsPresets(ZeXMLStyle* style)
    : m_object(style)
{
    Setup(&m_object, ZeString("StyleSettings"), nullptr, ZeString());
}

std::unique_ptr<ZeBitmap> ZeStyleSettingsPresets::MakePreview(ZeXMLElement& preset) const
{
    const int32_t w = swatchWidth > 0 ? swatchWidth : 1;
    const int32_t h = swatchHeight > 0 ? swatchHeight : 1;
    auto bitmap = std::make_unique<ZeBitmap>(5 * w, h);
    for (int32_t k = 0; k < ZeXMLStyle::kMainColorCount; ++k)
    {
        ZeString key("MainColor");
        key.Append(ZeString::FromInteger(k));
        ZeColor color = ZeColor::FromRGBA(255, 255, 255, 255);
        // HasAttribute also selects the attribute that GetAttribute then reads, so the two calls
        // must stay together.
        if (preset.HasAttribute(ZeHashedString(key)))
            color = ZeColor::FromHexString(preset.GetAttribute().ToString());
        // Edges are inclusive: at width 24, swatch 1 covers x 24 to 47.
        bitmap->FillRect(ZeRect{k * w, 0, (k + 1) * w - 1, h - 1}, color);
    }
    return bitmap;
}
