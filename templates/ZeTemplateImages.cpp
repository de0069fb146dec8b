// ZeTemplateImages: image sets of the template controls, with names kept inside their folder.
#include "templates/ZeTemplateImages.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Names come from template files and custom GUI items: they may name files below the folder, never
// above it or elsewhere.
bool LeavesFolder(const ZeString& name) noexcept
{
    if (name.Length() > 0 && name[0] == u'/')
        return true;
    if (name.FindChar(u'\\') >= 0)
        return true;
    int32_t start = 0;
    while (start <= name.Length())
    {
        int32_t end = name.FindChar(u'/', start);
        if (end < 0)
            end = name.Length();
        if (end - start == 2 && name[start] == u'.' && name[start + 1] == u'.')
            return true;
        start = end + 1;
    }
    return false;
}
} // namespace

void LoadTemplateImageSet(ZeImageVariants& set, const ZeString& name, ZeDeferredImageMap* map,
                          const ZeColorAdjustment& adjustment, const ZeString& folder)
{
    if (name.IsEmpty())
        return;
    if (LeavesFolder(name))
        throw ZeException("LoadTemplateImageSet",
                          ZeFormatter("Image name ({0}) leads outside its folder.").AddString(name));
    set.AddNumberedImages(name, map, adjustment, folder);
}

void LoadTemplateImageKey(ZeImageVariants& set, ZeXMLElement& element, const char* key, ZeDeferredImageMap* map,
                          const ZeColorAdjustment& adjustment, const ZeString& folder)
{
    LoadTemplateImageSet(set, element.GetAttributeString(ZeHashedString(ZeString::FromLatin1(key)), ZeString()), map,
                         adjustment, folder);
}

ZePoint GetNominalSize(const ZeImageVariants& set) noexcept
{
    if (set.IsEmpty())
        return ZePoint{};
    const ZeDeferredImage* image = set.GetImage(set.Count() - 1);
    return ZePoint{image->GetWidth(), image->GetHeight()};
}

int32_t RoundTemplate(double value) noexcept
{
    // Sizes and positions come from template files: a value beyond int (or not a number) must not
    // reach the conversion, whose result would be undefined.
    const double rounded = std::nearbyint(value);
    if (std::isnan(rounded))
        return 0;
    return static_cast<int32_t>(std::clamp(rounded, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

bool ReadTemplateFlag(ZeXMLElement& element, const char* key, bool defaultValue)
{
    const ZeHashedString name(ZeString::FromLatin1(key));
    return element.HasAttribute(name) ? element.GetAttribute().ToInt() != 0 : defaultValue;
}

int32_t ReadTemplateInt(ZeXMLElement& element, const char* key, int32_t defaultValue)
{
    const ZeHashedString name(ZeString::FromLatin1(key));
    return element.HasAttribute(name) ? element.GetAttribute().ToInt() : defaultValue;
}

double ReadTemplateDouble(ZeXMLElement& element, const char* key, double defaultValue)
{
    const ZeHashedString name(ZeString::FromLatin1(key));
    if (!element.HasAttribute(name))
        return defaultValue;
    // A damaged file's "nan" or "inf" would carry on into every size the template derives.
    const double value = element.GetAttribute().ToDouble();
    return std::isfinite(value) ? value : defaultValue;
}
