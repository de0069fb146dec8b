// ZeTemplateFrames: image set and frame choices, default positions and item readers.
#include "templates/ZeTemplateFrames.h"

#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "graphics/ZeColorAdjustment.h"
#include "gui/ZeControl.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeTemplatePainting.h"
#include "templates/ZeTemplateCollection.h"
#include "templates/ZeTemplateImages.h"

#include <algorithm>

namespace
{
// Tries one value type. The flag is needed because 0.0 is also a valid default position, so the
// result alone cannot tell a match from a binding of another type; without a match the flag is
// left as it was.
template <class T> double DefaultOf(ZeValueBinding& binding, bool& found)
{
    if (auto* numeric = dynamic_cast<ZeValueBindingNumeric<T>*>(&binding))
    {
        found = true;
        return numeric->ValueToNormalized(static_cast<double>(numeric->GetDefault()));
    }
    return 0.0;
}
} // namespace

// Disabled images take precedence over dimming: with them stateAlpha stays 255, and the disabled
// alpha is handed out only when the normal set has to stand in.
ZeImageVariants& ChooseTemplateSet(ZeImageVariants& normal, ZeImageVariants& disabled, bool enabled,
                                   uint8_t disabledAlpha, uint8_t& stateAlpha) noexcept
{
    stateAlpha = 255;
    if (enabled)
        return normal;
    if (!disabled.IsEmpty())
        return disabled;
    stateAlpha = disabledAlpha;
    return normal;
}

const ZeBitmap& ChooseFrameVariant(ZeImageVariants& set, int32_t cornerX, double scale, int32_t width)
{
    // Only the horizontal corner decides. With one, a nominal width of 80 at a scale of 1.5 asks
    // for 120 and the passed width is ignored.
    if (cornerX != 0)
        return set.GetForSize(RoundTemplate(GetNominalSize(set).x * scale), false);
    return set.GetForSize(width, true);
}

// Returns 0.0 when there is no normal image or when an image cannot be made, so a caller cannot
// tell these two cases apart. An empty normal set paints nothing even if disabled images exist.
double PaintTemplateFrame(ZeDrawer& drawer, ZeRect target, ZeImageVariants& normal, ZeImageVariants& disabled,
                          bool enabled, uint8_t disabledAlpha, ZePoint corner, uint8_t bitmapAlpha, double scale,
                          int32_t variantWidth) noexcept
{
    if (normal.IsEmpty())
        return 0.0;
    try
    {
        uint8_t state = 255;
        ZeImageVariants& set = ChooseTemplateSet(normal, disabled, enabled, disabledAlpha, state);
        // A negative variantWidth stands for the target's own width; both edges are inclusive, so
        // 10 to 59 gives 50.
        const ZeBitmap& variant =
            ChooseFrameVariant(set, corner.x, scale, variantWidth >= 0 ? variantWidth : target.x2 - target.x1 + 1);
        return PaintTemplateImageScaled(drawer, target, variant, GetNominalSize(set), corner,
                                        MultiplyAlpha(bitmapAlpha, state), BlendMode::AlphaBlend, scale);
    }
    catch (const ZeException&)
    {
        return 0.0;
    }
}

ZeXMLElement& ChooseDisplaySource(ZeXMLElement& element, ZeDeferredImageMap* imageMap, ZeString& folder)
{
    static const ZeHashedString kTemplate("template");
    // Without an image map or a template attribute the element describes itself, and the caller's
    // folder stays as it was.
    if (imageMap == nullptr || !element.HasAttribute(kTemplate))
        return element;
    const ZeString id = element.GetAttribute().ToString();
    ZeTemplateCollection& displays = ZeTemplateCollection::GetDisplays();
    ZeXMLElement& source = displays.FindTemplate(
        id, "Display template ({0}) is not available. Please install the newest version of the software.");
    // Set only after the lookup has succeeded, since an unknown id throws above and then leaves
    // folder unchanged.
    folder = displays.GetFolder();
    return source;
}

ZeColorAdjustment ReadTemplateColorAdjustment(ZeXMLElement& element)
{
    ZeColorAdjustment adjustment;
    ZeStoreContext context;
    context.element = &element;
    adjustment.Store(context);
    return adjustment;
}

// Tries the numeric types one after another until one matches the binding, and returns its default
// as a position.
double GetTemplateDefaultPosition(ZeValueBinding* binding)
{
    if (binding == nullptr)
        return 0.0;
    bool found = false;
    double position = DefaultOf<double>(*binding, found);
    if (!found)
        position = DefaultOf<float>(*binding, found);
    if (!found)
        position = DefaultOf<int32_t>(*binding, found);
    if (!found)
        position = DefaultOf<int64_t>(*binding, found);
    if (!found)
        position = DefaultOf<int16_t>(*binding, found);
    // Bindings without a numeric default (lists, names) start at their first choice.
    return found ? std::clamp(position, 0.0, 1.0) : 0.0;
}

// The size is mandatory: a missing attribute throws before the control is touched, so its old size
// remains.
void ReadTemplateSize(ZeXMLElement& element, ZeControl& control)
{
    static const ZeHashedString kSize("size");
    const ZePoint p = ZeXMLElement::ParsePointText(element.GetRequiredAttribute(kSize).ToString());
    control.size = ZeSize{p.x, p.y};
}

ZePoint ReadTemplatePoint(ZeXMLElement& element, const char* key, ZePoint defaultPoint)
{
    // The key varies from call to call, so its hash is built each time instead of being kept in a
    // static as for the fixed keys above.
    return element.GetAttributePoint(ZeHashedString(ZeString::FromLatin1(key)), defaultPoint);
}

ZeColor ReadTemplateColor(ZeXMLElement& element, const char* key, ZeColor defaultColor)
{
    return element.GetAttributeColor(ZeHashedString(ZeString::FromLatin1(key)), defaultColor);
}
