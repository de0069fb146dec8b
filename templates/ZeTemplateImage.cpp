// ZeTemplateImage: loading and painting the image control.
#include "templates/ZeTemplateImage.h"

#include "core/ZeException.h"
#include "drawing/ZeDrawer.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeTemplatePainting.h"
#include "templates/ZeTemplateImages.h"

// Keeps a normal and a disabled image set, read once from a template element, and stretches one of
// them over the control when it paints. LoadTemplate has to run before painting, because it also
// gives the control its size, and that width both picks the variant and sets the target. Painting
// answers false on each path, whether or not something was drawn.
ZeTemplateImage::ZeTemplateImage(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
    controlType = 7;
    flags.tabStop = false;
    flags.interactive = false;
}

void ZeTemplateImage::LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap)
{
    const ZeColorAdjustment neutral;
    LoadTemplateImageKey(images, element, "image", imageMap, neutral, ZeString());
    LoadTemplateImageKey(disabledImages, element, "imagedisabled", imageMap, neutral, ZeString());
    static const ZeHashedString kAlpha("alpha");
    alpha = element.HasAttribute(kAlpha) ? static_cast<uint8_t>(element.GetAttribute().ToInt()) : 255;
    disabledAlpha = GetTemplateDisabledAlpha(element);
    // The disabled image gives the size only when there is no normal one; with neither, the
    // control becomes 0 by 0.
    const ZePoint nominal = GetNominalSize(!images.IsEmpty() ? images : disabledImages);
    size = ZeSize{nominal.x, nominal.y};
}

bool ZeTemplateImage::PaintStandardLook(ZeDrawer& drawer)
{
    ZeImageVariants* set = &images;
    uint8_t state = 255;
    if (!IsEnabledUpToRoot())
    {
        if (!disabledImages.IsEmpty())
            set = &disabledImages;
        else
            state = disabledAlpha;
    }
    if (set->IsEmpty())
        return false;
    try
    {
        const ZeBitmap& variant = set->GetForSize(size.width, true);
        if (variant.GetWidth() <= 0 || variant.GetHeight() <= 0)
            return false;
        // Both alphas apply: 128 with a state of 30 gives (129 x 30) >> 8 = 15.
        drawer.StretchBlt(ZeRect{0, 0, size.width - 1, size.height - 1}, variant,
                          ZeRect{0, 0, variant.GetWidth() - 1, variant.GetHeight() - 1}, MultiplyAlpha(alpha, state),
                          BlendMode::AlphaBlend);
    }
    catch (const ZeException&)
    {
        // An image that cannot be read paints nothing; its loader reported the error once.
    }
    return false;
}
