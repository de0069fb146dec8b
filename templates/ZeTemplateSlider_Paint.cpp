// ZeTemplateSlider painting: background, value range fill and highlight, thumb shadow and thumb.
#include "templates/ZeTemplateSlider.h"

#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "drawing/ZeDrawer.h"
#include "style/ZeTemplatePainting.h"
#include "templates/ZeTemplateFrames.h"
#include "templates/ZeTemplateImages.h"

#include <algorithm>
#include <cmath>

// Turns the bound value into a span between it and the default position, then paints back to front
// in one pass. The background rectangle is placed first, because the track margin, the span and
// the highlight are all measured from it. The thumb comes last and takes its place from
// GetThumbRect instead of from the span. A ZeException on the way ends the pass, and layers
// already drawn stay on the surface.
bool ZeTemplateSlider::PaintStandardLook(ZeDrawer& drawer)
{
    const int32_t w = size.width;
    const int32_t h = size.height;
    if (w <= 0 || h <= 0 || !IsVisibleWithParents(false))
        return false;
    try
    {
        // Without a binding these values stand, so the span covers the lower half of the track.
        double v = 0.5;
        double d = 0.0;
        if (binding != nullptr)
        {
            v = binding->GetNormalizedQuantized();
            d = GetTemplateDefaultPosition(binding);
        }
        // The value may lie on either side of the default: value 0.2 with default 0.5 gives the
        // span 0.2 to 0.5.
        const double lo = std::min(v, d);
        const double hi = std::max(v, d);
        const bool enabled = IsEnabledUpToRoot();
        const uint8_t g = enabled ? 255 : disabledAlpha;

        if (backgroundColor.a != 0)
        {
            ZeColor c = backgroundColor;
            c.a = MultiplyAlpha(c.a, g);
            drawer.FillRectangle(ZeRect{0, 0, w - 1, h - 1}, c, BlendMode::AlphaBlend);
        }

        const int32_t shiftX = RoundTemplate(bgShift.x * scaleX);
        const int32_t shiftY = RoundTemplate(bgShift.y * scaleY);
        const int32_t smallerX = RoundTemplate(bgSmaller.x * scaleX);
        const int32_t smallerY = RoundTemplate(bgSmaller.y * scaleY);
        // The inset counts on both sides while the shift moves the whole rectangle: width 100,
        // inset 5 and shift 2 give x from 7 to 96.
        const ZeRect b{smallerX + shiftX, smallerY + shiftY, w - 1 + shiftX - smallerX, h - 1 + shiftY - smallerY};

        double k = 1.0;
        if (!backgroundImages.IsEmpty())
            k = PaintTemplateFrame(drawer, b, backgroundImages, disabledBackgroundImages, enabled, g, bgCorner,
                                   backgroundBitmapAlpha, scaleX, w);
        // The margin at both track ends follows the factor PaintTemplateFrame returned, or stays
        // at the unscaled start when there is no background image.
        const int32_t m = RoundTemplate(start * k);

        ZeRect range;
        if (vertical)
        {
            const int32_t length = b.y2 - 2 * m - b.y1;
            // Pixel rows grow downwards, so the higher position gives the top edge. With b.y from
            // 0 to 100, m 10 and a span of 0.25 to 0.75, length is 80 and the range runs from y 30
            // to 70.
            range = ZeRect{b.x1, b.y2 - m - RoundTemplate(length * hi), b.x2, b.y2 - m - RoundTemplate(length * lo)};
        }
        else
        {
            const int32_t length = b.x2 - 2 * m - b.x1;
            range = ZeRect{b.x1 + m + RoundTemplate(length * lo), b.y1, b.x1 + m + RoundTemplate(length * hi), b.y2};
        }
        if (color.a != 0)
        {
            ZeColor c = color;
            c.a = MultiplyAlpha(c.a, g);
            drawer.FillRectangle(range, c, BlendMode::AlphaBlend);
        }

        // At the default position there is nothing to reveal, so differences below 0.001 skip the
        // highlight.
        if (!highlightImages.IsEmpty() && std::fabs(v - d) >= 0.001)
        {
            uint8_t state = 255;
            ZeImageVariants& set = ChooseTemplateSet(highlightImages, disabledHighlightImages, enabled, g, state);
            ZeDrawerStateGuard guard(drawer, range);
            if (!guard.IsEmpty())
            {
                const ZeBitmap& variant = ChooseFrameVariant(set, bgCorner.x, scaleX, w);
                // The image is laid out over the whole background rectangle and only the guard's
                // clip cuts it to the range. Drawing it into the range itself would squeeze the
                // picture as the value changes.
                PaintTemplateImageScaled(drawer, b, variant, GetNominalSize(set), bgCorner,
                                         MultiplyAlpha(MultiplyAlpha(state, highlightAlpha), backgroundBitmapAlpha),
                                         BlendMode::AlphaBlend, scaleX);
            }
        }

        if (!thumbImages.IsEmpty())
        {
            const ZeRectD t = GetThumbRect();
            const int32_t tw = RoundTemplate(t.x2 - t.x1);
            const ZeRect rounded{RoundTemplate(t.x1), RoundTemplate(t.y1), RoundTemplate(t.x2), RoundTemplate(t.y2)};
            // The shadow's alpha is (state x shadowalpha) x bitmapalpha, the thumb's bitmapalpha x state.
            auto paint = [&](ZeImageVariants& normal, ZeImageVariants& disabled, bool shadow)
            {
                uint8_t state = 255;
                ZeImageVariants& set = ChooseTemplateSet(normal, disabled, enabled, g, state);
                const ZeBitmap& variant = set.GetForSize(tw, true);
                // A variant without pixels would give a source rectangle ending at -1, so this
                // layer is skipped.
                if (variant.GetWidth() <= 0 || variant.GetHeight() <= 0)
                    return;
                const ZeRect source{0, 0, variant.GetWidth() - 1, variant.GetHeight() - 1};
                const uint8_t alpha = shadow ? MultiplyAlpha(MultiplyAlpha(state, shadowAlpha), bitmapAlpha)
                                             : MultiplyAlpha(bitmapAlpha, state);
                if (subpixel)
                    drawer.StretchBlt(t, variant, source, alpha, BlendMode::AlphaBlend);
                else
                    drawer.StretchBlt(rounded, variant, source, alpha, BlendMode::AlphaBlend);
            };
            if (!shadowImages.IsEmpty())
                paint(shadowImages, disabledShadowImages, true);
            paint(thumbImages, disabledThumbImages, false);
        }
    }
    catch (const ZeException&)
    {
        // An image that cannot be read paints nothing; painting goes on with the other controls.
    }
    return false;
}
