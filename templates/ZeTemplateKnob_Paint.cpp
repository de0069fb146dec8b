// ZeTemplateKnob painting: filler clip, frame strip (optionally cross-faded), arc, rotated image,
// highlight and value text.
#include "templates/ZeTemplateKnob.h"

#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "drawing/ZeDrawer.h"
#include "templates/ZeTemplateImages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Paints a knob from the position of its value and the position of its default, both in 0..1.
// PaintStandardLook turns the value into an optional clip, then has PaintLayers draw the strip,
// arc, rotated image and highlight in that order, and PaintValueText put the text on top. Each
// layer asks ChooseLayer for its set and state alpha, so a disabled knob may mix real disabled
// images with faded normal ones. Sizes, frames and fillers must already have been loaded.
ZeImageVariants& ZeTemplateKnob::ChooseLayer(ZeImageVariants& normal, ZeImageVariants& disabled,
                                             uint8_t& stateAlpha) const noexcept
{
    if (IsEnabledUpToRoot())
    {
        stateAlpha = 255;
        return normal;
    }
    if (!disabled.IsEmpty())
    {
        stateAlpha = 255;
        return disabled;
    }
    stateAlpha = GetDisabledAlpha();
    return normal;
}

bool ZeTemplateKnob::PaintStandardLook(ZeDrawer& drawer)
{
    // True is answered only here, for a knob with neither images nor a value text; each later path
    // answers false.
    if (images.IsEmpty() && rotatedImages.IsEmpty() && arcImages.IsEmpty() && highlightImages.IsEmpty() && !unitsInside)
        return true;
    const int32_t w = size.width;
    const int32_t h = size.height;
    if (w <= 0 || h <= 0 || !IsVisibleWithParents(false))
        return false;
    try
    {
        const double d = GetPosition();
        const double e = GetDefaultPosition();

        // The filler clip: the part of the control the value reveals.
        ZeRect filler{0, 0, w - 1, h - 1};
        const bool fillerActive = fillerX.Count() > 0 || fillerY.Count() > 0;
        if (fillerX.Count() > 0)
        {
            const int32_t n = fillerX.Count();
            // A single entry makes the edge move smoothly: width 101 at 0.25 gives 25. A list
            // moves in steps: with 5 entries, 0.6 gives index 2, since 2.4 rounds down. List
            // entries are in unscaled pixels and so need the scale, while w already is the
            // control's real width.
            const double m = n == 1 ? (w - 1) * d : fillerX[RoundTemplate((n - 1) * d)] * scaleX;
            (fillerInverted ? filler.x1 : filler.x2) = RoundTemplate(m);
        }
        if (fillerY.Count() > 0)
        {
            const int32_t n = fillerY.Count();
            // Vertical positions count from the top, so the smooth form uses 1 - d. With entries
            // 100, 75, 50, 25, 0 and height 100 at scale 1, position 0.5 gives 50 and rows 50 to
            // 99 show.
            const double m = n == 1 ? (h - 1) * (1.0 - d) : fillerY[RoundTemplate((n - 1) * d)] * scaleY;
            if (fillerInverted)
                filler.y2 = filler.y1 + RoundTemplate(m);
            else
                filler.y1 = RoundTemplate(m);
        }
        if (fillerActive)
        {
            if (filler.IsEmpty())
                return false;
            // The guard has to outlive both calls below, so that the value text is clipped along
            // with the images.
            ZeDrawerStateGuard guard(drawer, filler);
            if (guard.IsEmpty())
                return false;
            PaintLayers(drawer, d, e);
            PaintValueText(drawer);
            return false;
        }
        PaintLayers(drawer, d, e);
        PaintValueText(drawer);
    }
    catch (const ZeException&)
    {
        // An image that cannot be read paints nothing; painting goes on with the other controls.
    }
    return false;
}

void ZeTemplateKnob::PaintLayers(ZeDrawer& drawer, double d, double e)
{
    const int32_t w = size.width;
    const int32_t h = size.height;
    const ZeRect control{0, 0, w - 1, h - 1};
    const bool halving = corner == ZePoint{};

    if (!images.IsEmpty())
    {
        uint8_t s = 255;
        ZeImageVariants& set = ChooseLayer(images, disabledImages, s);
        const ZeBitmap& variant = set.GetForSize(w, halving);
        const int32_t vw = variant.GetWidth();
        const int32_t vh = variant.GetHeight();
        // A variant without pixels has no frames to pick (and nothing to divide by).
        if (vw > 0 && vh > 0)
        {
            // Each variant is counted by its own proportions, as a smaller copy need not have
            // exactly the nominal ones.
            if (squareFrames)
                frameCount = std::max(1, vh / vw);
            const int32_t c = std::max(1, frameCount);
            // Rows left over by the division stay unpainted at the bottom: 645 rows in 10 frames
            // give 64 each and leave 5.
            const int32_t fh = vh / c;
            const double g = (c - 1) * d;
            auto frame = [&](int32_t k, uint8_t alpha)
            {
                const ZeRect source{0, k * fh, vw - 1, k * fh + fh - 1};
                drawer.PaintImageWithCorners(control, variant, source, corner, 0, 0, 0, alpha, BlendMode::AlphaBlend,
                                             scaleX);
            };
            if (fh > 0)
            {
                if (blend && c >= 2)
                {
                    // Held to c - 2 so that frame k + 1 exists at the top end: with 10 frames at
                    // position 1, k is 8 and frame 9 covers it at full weight.
                    const int32_t k = std::min(static_cast<int32_t>(g), c - 2);
                    // The fraction is the weight of the next frame, laid over the current one: 10
                    // frames at position 0.5 give g = 4.5, so frame 4 is drawn fully and frame 5
                    // at 128.
                    const uint8_t q = static_cast<uint8_t>(RoundTemplate((g - k) * 255.0));
                    frame(k, MultiplyAlpha(bitmapAlpha, s));
                    frame(k + 1, MultiplyAlpha(bitmapAlpha, MultiplyAlpha(s, q)));
                }
                else
                    frame(std::clamp(RoundTemplate(g), 0, c - 1), MultiplyAlpha(bitmapAlpha, s));
            }
        }
    }

    const double b = baseAngle;
    if (!arcImages.IsEmpty())
    {
        uint8_t s = 255;
        ZeImageVariants& set = ChooseLayer(arcImages, disabledArcImages, s);
        const ZeBitmap& variant = set.GetForSize(w, true);
        if (variant.GetWidth() > 0 && variant.GetHeight() > 0)
        {
            // With a base angle of 40 degrees the span is 280, and position 0.5 lies at 40 + 140 =
            // 180 degrees.
            const double span = 2.0 * std::numbers::pi - 2.0 * b;
            const double valueAngle = b + span * d;
            const double defaultAngle = b + span * e;
            double from = defaultAngle;
            double to = valueAngle;
            if (alwaysShowArc)
            {
                // Widened on both sides by 90 degrees over the width, so a sliver stays visible
                // when value and default meet: 3.6 degrees in all for a width of 50.
                from = std::min(valueAngle, defaultAngle) - (std::numbers::pi / 2.0) / w;
                to = std::max(valueAngle, defaultAngle) + (std::numbers::pi / 2.0) / w;
            }
            // The arc's runs stay with the knob: a repaint at the same value and size reuses them.
            drawer.StretchBltArcRuns(control, variant, ZeRect{0, 0, variant.GetWidth() - 1, variant.GetHeight() - 1},
                                     arcRuns, from, to, MultiplyAlpha(bitmapAlpha, s), BlendMode::AlphaBlend);
        }
    }

    if (!rotatedImages.IsEmpty())
    {
        uint8_t s = 255;
        ZeImageVariants& set = ChooseLayer(rotatedImages, disabledRotatedImages, s);
        const ZeBitmap& variant = set.GetForSize(w, true);
        // The image is unrotated at position 0 and turns through the same span as the arc, with a
        // negative angle.
        if (variant.GetWidth() > 0 && variant.GetHeight() > 0)
            drawer.RotatedBlt(control, variant, ZeRect{0, 0, variant.GetWidth() - 1, variant.GetHeight() - 1},
                              static_cast<float>((2.0 * b - 2.0 * std::numbers::pi) * d), MultiplyAlpha(bitmapAlpha, s),
                              BlendMode::AlphaBlend);
    }

    // Rectangles include their last pixel, so without this test a value at its default would still
    // paint a line one pixel wide.
    if (!highlightImages.IsEmpty() && std::fabs(e - d) >= 0.001)
    {
        uint8_t s = 255;
        ZeImageVariants& set = ChooseLayer(highlightImages, disabledHighlightImages, s);
        const ZeBitmap& variant = set.GetForSize(w, halving);
        if (variant.GetWidth() > 0 && variant.GetHeight() > 0)
        {
            const double lo = std::min(d, e);
            const double hi = std::max(d, e);
            ZeRect source{0, 0, variant.GetWidth() - 1, variant.GetHeight() - 1};
            ZeRect target = control;
            // The variant's shape decides the direction; a square one grows upwards.
            if (variant.GetWidth() > variant.GetHeight())
            {
                // The range grows to the right.
                const int32_t sx2 = source.x2;
                const int32_t dx2 = target.x2;
                // Source and target are cut at the same fractions, so the picture keeps its place
                // as the range changes. For 0.25 to 0.75, a source 200 wide gives 50 to 149 and a
                // control 100 wide gives 25 to 74.
                source.x1 = RoundTemplate(sx2 * lo);
                source.x2 = RoundTemplate(sx2 * hi);
                target.x1 = RoundTemplate(dx2 * lo);
                target.x2 = RoundTemplate(dx2 * hi);
            }
            else
            {
                // The range grows upwards.
                const int32_t sy2 = source.y2;
                const int32_t dy2 = target.y2;
                // Position 0 is the bottom row, so the higher position gives the upper edge: for
                // the same range a target 100 high gives rows 25 to 74.
                source.y1 = sy2 - RoundTemplate(sy2 * hi);
                source.y2 = sy2 - RoundTemplate(sy2 * lo);
                target.y1 = dy2 - RoundTemplate(dy2 * hi);
                target.y2 = dy2 - RoundTemplate(dy2 * lo);
            }
            drawer.PaintImageWithCorners(target, variant, source, corner, 0, 0, 0, MultiplyAlpha(bitmapAlpha, s),
                                         BlendMode::AlphaBlend, scaleX);
        }
    }
}

void ZeTemplateKnob::PaintValueText(ZeDrawer& drawer)
{
    if (!unitsInside)
        return;
    const bool dragged = dragging || (partner != nullptr && partner->dragging);
    if (unitsInsideWhenDragging && !dragged)
        return;
    ZeString text;
    // A provider takes precedence even when its text is empty; the binding is then not asked and
    // nothing is painted.
    if (textProvider != nullptr)
        text = textProvider->GetText();
    else if (binding != nullptr)
        text = binding->GetValueText();
    if (text.IsEmpty())
        return;
    textTemplate.PrepareFont(scaleX, scaleY);
    const uint8_t depth = dragged ? 255 : unitsDepthWhenNotDragging;
    ZeColor textColor = unitsColor;
    ZeColor background = unitsBackgroundColor;
    // The factors add up: an alpha of 255 at depth 128 gives 128, and a disabled alpha of 30 then
    // brings it to 15.
    textColor.a = MultiplyAlpha(textColor.a, depth);
    background.a = MultiplyAlpha(background.a, depth);
    if (!IsEnabledUpToRoot())
    {
        textColor.a = MultiplyAlpha(textColor.a, GetDisabledAlpha());
        background.a = MultiplyAlpha(background.a, GetDisabledAlpha());
    }
    const int32_t w = size.width;
    const int32_t h = size.height;
    const int32_t p = RoundTemplate(unitsBorder.x * scaleX);
    const int32_t m = RoundTemplate(unitsBorder.y * scaleY);
    const ZePoint shift = textTemplate.GetScaledShift(scaleX, scaleY);
    // The border shrinks the box on both sides while the shift moves it whole: width 100, border 4
    // and no shift give columns 4 to 95.
    const ZeRect rect{p + shift.x, m + shift.y, shift.x + w - p - 1, shift.y + h - m - 1};
    if (background.a != 0)
        drawer.FillRectangle(rect, background, BlendMode::AlphaBlend);
    if (textColor.a != 0)
        drawer.AlignedTextOut(textTemplate.font, rect, textTemplate.TransformText(text), textTemplate.layout, textColor,
                              BlendMode::AlphaBlend);
}
