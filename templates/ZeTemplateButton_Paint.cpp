// ZeTemplateButton and ZeTemplateTextButton painting: steps with state images, rounded rectangles
// and texts.
#include "templates/ZeTemplateButton.h"

#include "core/ZeException.h"
#include "drawing/ZeDrawer.h"
#include "style/ZeTemplatePainting.h"
#include "templates/ZeTemplateImages.h"

#include <algorithm>

namespace
{
// The variant of a state set and how it is scaled: with a corner the nominal width times the scale
// without half-size copies, otherwise the control's width with them.
const ZeBitmap& StateVariant(ZeImageVariants& set, uint8_t corner, double scale, int32_t width)
{
    // With a corner, a nominal width of 200 at a scale of 0.5 asks for 100, whatever the control's
    // width. Without one the scale plays no part here and the control's width alone picks the
    // variant.
    const ZePoint nominal = GetNominalSize(set);
    if (corner != 0)
        return set.GetForSize(RoundTemplate(nominal.x * scale), false);
    return set.GetForSize(width, true);
}
} // namespace

// Picks by enabled state first: a disabled control with disabled images shows that one set for
// pressed and released steps alike, at factor 255. Only without such images does the normal state
// set come back together with the disabled alpha, so the caller has to apply the factor.
ZeImageVariants& ZeTemplateButton::ChooseStateSet(bool pressed, uint8_t& factor)
{
    ZeImageVariants& set = pressed ? stateImages1 : stateImages0;
    factor = 255;
    if (IsEnabledUpToRoot())
        return set;
    if (!disabledImages.IsEmpty())
        return disabledImages;
    factor = GetDisabledAlpha();
    return set;
}

// Paints step by step, and within a step the image, then the rectangle, then the text, so each
// covers what came before it.
bool ZeTemplateButton::PaintStandardLook(ZeDrawer& drawer)
{
    if (!templateUsed && !rectangles)
        return ZeTemplateKnob::PaintStandardLook(drawer);
    try
    {
        const double g = GetPosition();
        const int32_t c = frameCount;
        // The position selects one step of a row: with 4 steps a position of 0.67 gives 3 * 0.67 =
        // 2.01, so step 2 is pressed. A single step ignores k and counts as pressed from 0.5 on.
        const int32_t k = RoundTemplate((c - 1) * g);
        const int32_t w = size.width;
        const int32_t h = size.height;
        const int32_t sp = RoundTemplate(spacing * scaleX);
        // One extra gap is added so that each step can give up a gap at its end and the last one
        // still reaches the edge. Width 100, gap 4 and 4 steps give a length of 104 and the steps
        // 0-21, 26-47, 52-73 and 78-99.
        const int32_t length = (vertical ? h : w) + sp;
        const bool flashing = IsFlashing();
        const bool enabled = IsEnabledUpToRoot();
        for (int32_t i = 0; i < c; ++i)
        {
            const bool pressed = flashing || (c > 1 ? i == k : g >= 0.5);
            ZeRect step{0, 0, w - 1, h - 1};
            if (c > 1)
            {
                // Multiplying before dividing spreads the remainder over the steps instead of
                // leaving it all at the end.
                const int32_t a = length * i / c;
                const int32_t b = length * (i + 1) / c - sp - 1;
                step = vertical ? ZeRect{0, a, w - 1, b} : ZeRect{a, 0, b, h - 1};
            }
            const uint8_t t = pressed ? alpha1 : alpha0;

            // The step's own state set decides whether an image is painted at all; disabled images
            // only replace one that exists.
            if (!(pressed ? stateImages1 : stateImages0).IsEmpty())
            {
                uint8_t f = 255;
                ZeImageVariants& set = ChooseStateSet(pressed, f);
                const double scale = resize * scaleX;
                const ZePoint nominal = GetNominalSize(set);
                const ZeBitmap& variant = StateVariant(set, corner, scale, w);
                const int32_t vw = variant.GetWidth();
                const int32_t vh = variant.GetHeight();
                // A state image without pixels (or nominal size) has nothing to scale by.
                if (vw > 0 && vh > 0 && nominal.x > 0 && nominal.y > 0)
                {
                    // Two alphas are joined here and the state factor f comes in below as (u * (f
                    // + 1)) >> 8: f = 255 leaves u unchanged, and f = 127 turns 200 into 100.
                    const uint8_t u = MultiplyAlpha(bitmapAlpha, t);
                    // The corner is given in nominal pixels and converted to the variant's: 10 of
                    // a nominal 200 becomes 5 in a variant 100 wide. The last argument turns
                    // variant pixels into painted ones, here 200 / 100 * 0.5 = 1 at a scale of
                    // 0.5.
                    drawer.PaintImageWithCorners(step, variant, ZeRect{0, 0, vw - 1, vh - 1},
                                                 ZePoint{corner * vw / nominal.x, corner * vh / nominal.y}, 0, 0, 0,
                                                 static_cast<uint8_t>((u * (f + 1)) >> 8), BlendMode::AlphaBlend,
                                                 static_cast<double>(std::max(nominal.x, 1)) / std::max(vw, 1) * scale);
                }
            }

            if (rectangles)
            {
                ZeColor color = pressed ? rectColor1 : rectColor0;
                const uint8_t q = MultiplyAlpha(color.a, t);
                const uint8_t e = pressed ? rectFill1 : rectFill0;
                const int32_t radius = RoundTemplate(rectRounding * scaleX);
                // The fill value also selects the style: 0 draws only the outline, 255 only the
                // fill, and values between draw a fill weakened by that value under an outline at
                // the full alpha q.
                if (e != 0)
                {
                    ZeColor fill = color;
                    fill.a = MultiplyAlpha(q, e);
                    drawer.FillRoundRectangle(step, radius, fill, BlendMode::AlphaBlend);
                }
                if (e != 255)
                {
                    color.a = q;
                    drawer.RoundRectangle(step, radius, color, BlendMode::AlphaBlend);
                }
            }

            // The list may be shorter than the number of steps; the steps past its end get no
            // text.
            if (i < stepTexts.Count())
            {
                // A font that cannot be made leaves the step without its text; the other steps
                // still paint.
                try
                {
                    textTemplate.PrepareFont(scaleX, scaleY);
                }
                catch (const ZeException&)
                {
                    // Text is the last part of a step, so going on to the next step skips nothing
                    // else.
                    continue;
                }
                ZeColor color = pressed ? pressedTextColor : textTemplate.color;
                // Disabled alpha and step alpha both apply, one after the other, so a disabled
                // step with a low alpha gets a doubly weakened text.
                if (!enabled)
                    color.a = MultiplyAlpha(color.a, GetDisabledAlpha());
                color.a = MultiplyAlpha(color.a, t);
                // The shift moves both edges equally, so the text's rectangle keeps the step's
                // size.
                const ZePoint shift = textTemplate.GetScaledShift(scaleX, scaleY);
                const ZeRect rect{step.x1 + shift.x, step.y1 + shift.y, step.x2 + shift.x, step.y2 + shift.y};
                // The pressed text replaces the normal one only on a single-step button; in a row
                // each choice keeps its own label, also during a flash.
                const ZeString& text = pressed && c == 1 && !pressedText.IsEmpty() ? pressedText : stepTexts[i];
                drawer.AlignedTextOut(textTemplate.font, rect, text, textTemplate.layout, color, BlendMode::AlphaBlend);
            }
        }
    }
    catch (const ZeException&)
    {
        // An image or font that cannot be made paints nothing more; other controls still paint.
    }
    return false;
}

// An empty text, not a missing image, hands the painting to the knob. With a text but no state
// images, the text is painted alone.
bool ZeTemplateTextButton::PaintStandardLook(ZeDrawer& drawer)
{
    if (text.IsEmpty())
        return ZeTemplateKnob::PaintStandardLook(drawer);
    try
    {
        const bool pressed = GetPosition() >= 0.5;
        const int32_t w = size.width;
        const int32_t h = size.height;
        ZeImageVariants& state = pressed ? stateImages1 : stateImages0;
        if (!state.IsEmpty())
        {
            // A pointer is used because the disabled set may take the state set's place, which a
            // reference could not follow.
            ZeImageVariants* set = &state;
            uint8_t f = 255;
            if (!IsEnabledUpToRoot())
            {
                if (!disabledImages.IsEmpty())
                    set = &disabledImages;
                else
                    f = GetDisabledAlpha();
            }
            const double scale = resize * scaleX;
            const ZeBitmap& variant = StateVariant(*set, corner, scale, w);
            PaintTemplateImageScaled(drawer, ZeRect{0, 0, w - 1, h - 1}, variant, GetNominalSize(*set),
                                     ZePoint{corner, corner}, f, BlendMode::AlphaBlend, scale);
        }
        // This comes after the image, so a font that fails to prepare ends in the catch below with
        // the image already painted.
        textTemplate.PrepareFont(scaleX, scaleY);
        ZeColor color = pressed ? pressedTextColor : textTemplate.color;
        if (!IsEnabledUpToRoot())
            color.a = MultiplyAlpha(color.a, GetDisabledAlpha());
        const ZePoint shift = textTemplate.GetScaledShift(scaleX, scaleY);
        drawer.AlignedTextOut(textTemplate.font, ZeRect{shift.x, shift.y, w - 1 + shift.x, h - 1 + shift.y},
                              pressed && !pressedText.IsEmpty() ? pressedText : text, textTemplate.layout, color,
                              BlendMode::AlphaBlend);
    }
    catch (const ZeException&)
    {
    }
    return false;
}
