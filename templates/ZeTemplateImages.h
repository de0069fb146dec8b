// ZeTemplateImages: loading the image sets of template controls, reading their sizes, and the small
// readers and roundings all template controls share.
#pragma once

#include "core/ZeRect.h"
#include "graphics/ZeDeferredImage.h"

class ZeXMLElement;

/// Adds the named image and its numbered smaller sizes to the set (ZeImageVariants::AddNumberedImages)
/// from the map, the global map or the folder. An empty name adds nothing. A name that would leave
/// the folder or the package (absolute, with a ".." part or a backslash) is refused with
/// "Image name ({0}) leads outside its folder." before anything is looked up; reading errors pass.
void LoadTemplateImageSet(ZeImageVariants& set, const ZeString& name, ZeDeferredImageMap* map,
                          const ZeColorAdjustment& adjustment, const ZeString& folder);

/// The same with the text of the element's attribute (default empty).
void LoadTemplateImageKey(ZeImageVariants& set, ZeXMLElement& element, const char* key, ZeDeferredImageMap* map,
                          const ZeColorAdjustment& adjustment, const ZeString& folder);

/// The size of the set's named (largest) image, (0, 0) for an empty set.
ZePoint GetNominalSize(const ZeImageVariants& set) noexcept;

/// The attribute as a number (ZeVariant::ToInt, non-zero for a flag), or the default when missing
/// (and, for a double, when not a finite number).
bool ReadTemplateFlag(ZeXMLElement& element, const char* key, bool defaultValue);
int32_t ReadTemplateInt(ZeXMLElement& element, const char* key, int32_t defaultValue);
double ReadTemplateDouble(ZeXMLElement& element, const char* key, double defaultValue);

/// Rounds to the nearest integer, halves to the even neighbour (the rounding of every template
/// painter); beyond int the nearest int, not a number 0.
int32_t RoundTemplate(double value) noexcept;

/// The alpha product of two bytes: ((a + 1) x b) >> 8.
constexpr uint8_t MultiplyAlpha(uint32_t a, uint32_t b) noexcept
{
    return static_cast<uint8_t>(((a + 1) * b) >> 8);
}
