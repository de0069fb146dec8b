// The rendered image strips of the Button, Selector and Menu items: one frame per state (Button),
// per selected entry (Selector) or per value image (Menu), for each size variant of an export.
//
// The strip starts fully transparent. The drawer's AlphaBlend keeps the target's alpha, so a
// rectangle or text blended onto a transparent pixel would stay invisible in the exported strip;
// they are drawn with the overlay rule instead, which gives the same colour over painted pixels
// and the shape's own alpha over transparent ones. Templates and images use the overlay rule too.
#include "controls/lists/ZeListModel.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIItem_Internal.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "modulation/multiparameters/ZeMultiParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Rounded to nearest, ties to even; a value far off the int range is held (see HeldCoordinate).
int32_t Rint(double value) noexcept
{
    return static_cast<int32_t>(std::nearbyint(ze::detail::HeldCoordinate(value)));
}

uint8_t ByteOf(double ratio) noexcept
{
    return static_cast<uint8_t>(std::clamp(std::nearbyint(ratio * 255.0), 0.0, 255.0));
}

bool HasSize(const ZeBitmap& bitmap) noexcept
{
    return bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0;
}

ZeRect Whole(const ZeBitmap& bitmap) noexcept
{
    return ZeRect::FromSize(bitmap.GetWidth(), bitmap.GetHeight());
}

ZeRect Moved(const ZeRect& r, int32_t dx, int32_t dy) noexcept
{
    return ZeRect{r.x1 + dx, r.y1 + dy, r.x2 + dx, r.y2 + dy};
}

ZeColor WithAlpha(ZeColor color, int32_t alpha) noexcept
{
    color.a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    return color;
}

// The colour with alpha float(factor) x A, clamped to 255.
ZeColor TextColor(ZeColor color, double factor) noexcept
{
    const float alpha = static_cast<float>(factor) * static_cast<float>(color.a);
    color.a = alpha >= 255.0f ? 255 : alpha <= 0.0f ? 0 : static_cast<uint8_t>(alpha);
    return color;
}

// A stored pixel operation (1 to 26) as the mode used on the strip: AlphaBlend becomes the overlay
// rule (see the file comment); an operation outside the list is AlphaBlend's.
BlendMode StripMode(int32_t op) noexcept
{
    if (op < 2 || op > 26)
        return BlendMode::Overlay;
    return static_cast<BlendMode>(op);
}

double GlobalTextOf(const ZeCustomGUI* owner) noexcept
{
    return owner != nullptr ? owner->settings.globalText : 1.0;
}

// The font of a text role for a size variant; null when the project lacks it or it has no face.
ZeFont* VariantFont(ZeCustomGUI* owner, int32_t role, int32_t sizeIndex)
{
    if (owner == nullptr || role < 0 || role >= ZeCustomGUI::kFontCount)
        return nullptr;
    ZeFont& font = owner->GetFont(role).GetFont(std::max(sizeIndex, 1));
    return font.HasFace() ? &font : nullptr;
}

// The height of a strip of count frames of height h each. A strip taller than 32 bits hold (many
// entries of a tall item) gives the largest height, which the bitmap refuses as too large.
int32_t StripHeight(int32_t count, int32_t h) noexcept
{
    return static_cast<int32_t>(std::min<int64_t>(int64_t{count} * h, INT32_MAX));
}

// A copy of the image with the colour adjustment applied; the item's own image stays untouched.
ZeBitmap Adjusted(const ZeBitmap& image, const ZeColorAdjustment& adjustment)
{
    ZeBitmap copy = image;
    if (HasSize(copy))
        copy.AdjustColors(adjustment);
    return copy;
}

// Brightness mirrored keeping hue and saturation: the value (largest channel) becomes the larger of
// 255 - value and half the saturation; black becomes white. Alpha unchanged.
ZeColor InvertedArrowColor(ZeColor c) noexcept
{
    const int32_t v = std::max({c.r, c.g, c.b});
    if (v == 0)
        return ZeColor::FromRGBA(255, 255, 255, c.a);
    const int32_t low = std::min({c.r, c.g, c.b});
    const int32_t saturation = (v - low) * 255 / v;
    const int32_t target = std::max(255 - v, saturation / 2);
    const auto scale = [&](int32_t channel) { return static_cast<uint8_t>(channel * target / v); };
    return ZeColor::FromRGBA(scale(c.r), scale(c.g), scale(c.b), c.a);
}
} // namespace

// ---- Button ----

void ZeCustomGUIButtonItem::RenderImages(int32_t sizeIndex)
{
    live = IsDrawn();
    frameCount = 2;
    strip.Clear();
    if (live)
        return;
    const ZeRect full = GetRect(1);
    const int32_t w = full.GetWidth();
    const int32_t h = full.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    // The frames are drawn at full size and resampled once, so corners and radii scale with the
    // strip (and not a second time).
    strip.SetSize(w, 2 * h);
    strip.Fill(ZeColor());
    {
        ZeDrawerToZeBitmap drawer(&strip);
        for (int32_t state = 0; state < 2; ++state)
        {
            const ZeRect frame{0, state * h, w - 1, state * h + h - 1};
            const int32_t m = ByteOf(state == 0 ? alpha0 : alpha1);
            if (rectEnable)
            {
                const ZeColor c = state == 0 ? rectColor0 : rectColor1;
                const int32_t u = ByteOf(state == 0 ? rectFilled0 : rectFilled1);
                if (u > 0)
                    drawer.FillRoundRectangle(frame, rectRound, WithAlpha(c, ((m + 1) * u / 256) * (c.a + 1) / 256),
                                              BlendMode::Overlay);
                if (u < 255)
                    drawer.RoundRectangle(frame, rectRound, WithAlpha(c, m * (c.a + 1) / 256), BlendMode::Overlay);
            }
            if (templateEnable)
            {
                // Template images are read already adjusted; the item's own ones are adjusted here.
                const ZeBitmap face =
                    custom != 0 ? Adjusted(GetStateImage(state), colorAdjustment) : GetStateImage(state);
                if (HasSize(face))
                    drawer.PaintImageWithCorners(frame, face, Whole(face), ZePoint{corner, corner}, 0, 0, 0,
                                                 static_cast<uint8_t>((m + 1) * ByteOf(templateDepth) / 256),
                                                 BlendMode::Overlay, resize);
            }
        }
    }
    const double f = GetSizeFactor(sizeIndex);
    const int32_t vw = sizeIndex > 1 ? Rint(w * f) : w;
    const int32_t vh = sizeIndex > 1 ? Rint(h * f) : h;
    if (vw != w || vh != h)
    {
        if (vw <= 0 || vh <= 0)
        {
            strip.Clear();
            return;
        }
        ZeBitmap::ResampleSmooth(strip, strip, vw, 2 * vh, ZeBitmap::kQualityBilinear);
    }
    ZeFont* font = showText ? VariantFont(owner, textFont, sizeIndex) : nullptr;
    if (font == nullptr)
        return;
    ZeDrawerToZeBitmap drawer(&strip);
    const double scale = sizeIndex > 1 ? f : 1.0;
    for (int32_t state = 0; state < 2; ++state)
    {
        const ZeRect frame = Moved(ZeRect{0, state * vh, vw - 1, state * vh + vh - 1}, Rint(textShiftX * scale),
                                   Rint(textShiftY * scale));
        const bool pressedText = state == 1 && enableTextPressed;
        const bool pressedColor = state == 1 && enableTextColorPressed;
        const ZeColor color = TextColor(pressedColor ? textColorPressed : textColor,
                                        GlobalTextOf(owner) * textDepth * (state == 0 ? alpha0 : alpha1));
        drawer.AlignedTextOut(*font, frame, textTransform.TransformText(pressedText ? textPressed : name), 9, color,
                              StripMode(pressedColor ? textOpPressed : textOp));
    }
}

// ---- Selector ----

bool ZeCustomGUISelectorItem::IsDrawn() const
{
    return !enableValueImages && ZeCustomGUIButtonItem::IsDrawn();
}

ZeArray<ZeString> ZeCustomGUISelectorItem::GetStateTexts()
{
    ZeArray<ZeString> texts;
    if (enableValueImages)
    {
        for (int32_t i = std::max(1, valueImages.Count()); i > 0; --i)
            texts.Add(ZeString());
        return texts;
    }
    texts = GetEntries();
    if (texts.Count() == 0)
    {
        texts.Add(ZeString("1"));
        texts.Add(ZeString("2"));
    }
    for (int32_t i = 0; i < texts.Count(); ++i)
        texts[i] = textTransform.TransformText(texts[i]);
    return texts;
}

void ZeCustomGUISelectorItem::RenderImages(int32_t sizeIndex)
{
    live = IsDrawn();
    const ZeArray<ZeString> texts = GetStateTexts();
    const int32_t n = texts.Count();
    frameCount = n;
    strip.Clear();
    if (live)
        return;
    const ZeRect r = GetRect(sizeIndex);
    const int32_t w = r.GetWidth();
    const int32_t h = r.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    const double f = sizeIndex > 1 ? GetSizeFactor(sizeIndex) : 1.0;
    strip.SetSize(w, StripHeight(n, h));
    strip.Fill(ZeColor());
    ZeDrawerToZeBitmap drawer(&strip);

    // Template mode reads its images already adjusted; the item's own are adjusted on a copy.
    const ZeBitmap off = custom != 0 ? Adjusted(GetStateImage(0), colorAdjustment) : GetStateImage(0);
    const ZeBitmap on = custom != 0 ? Adjusted(GetStateImage(1), colorAdjustment) : GetStateImage(1);
    const int32_t gap = Rint(spacing * f);
    const int32_t length = (vertical ? h : w) + gap;
    const auto segment = [&](int32_t frame, int32_t j)
    {
        // In 64 bits: a length of a million pixels times an entry's index passes 32 bits.
        const auto from = static_cast<int32_t>(int64_t{length} * j / n);
        const auto to = static_cast<int32_t>(int64_t{length} * (j + 1) / n) - gap - 1;
        const int32_t top = frame * h;
        return vertical ? ZeRect{0, top + from + 1, w - 1, top + to - 1} : ZeRect{from, top + 1, to, top + h - 2};
    };

    // Each value image is resampled and adjusted once, then placed in every frame.
    ZeArray<ZeBitmap> images;
    if (enableValueImages)
        for (int32_t j = 0; j < valueImages.Count(); ++j)
        {
            const ZeBitmap& source = *valueImages[j];
            ZeBitmap& image = images.Add(ZeBitmap());
            if (!HasSize(source))
                continue;
            const ZeRect box = segment(0, j);
            int32_t iw = Rint(source.GetWidth() * valueImagesResizeX * f);
            int32_t ih = Rint(source.GetHeight() * valueImagesResizeY * f);
            // Larger than its segment: shrunk to fit, keeping its proportions.
            const double fit = std::min({1.0, static_cast<double>(box.GetWidth()) / std::max(1, iw),
                                         static_cast<double>(box.GetHeight()) / std::max(1, ih)});
            iw = Rint(iw * fit);
            ih = Rint(ih * fit);
            if (iw <= 0 || ih <= 0)
                continue;
            ZeBitmap::ResampleSmooth(image, source, iw, ih, ZeBitmap::kQualityBilinear);
            image.AdjustColors(valueImagesColorAdjustment);
        }

    ZeFont* font = showText ? VariantFont(owner, textFont, sizeIndex) : nullptr;
    const int32_t radius = Rint(rectRound * f);
    for (int32_t frame = 0; frame < n; ++frame)
        for (int32_t j = 0; j < n; ++j)
        {
            const ZeRect box = segment(frame, j);
            const bool chosen = j == frame;
            if (templateEnable)
            {
                const ZeBitmap& face = chosen ? on : off;
                if (HasSize(face))
                    drawer.PaintImageWithCorners(box, face, Whole(face), ZePoint{corner, corner}, 0, 0, 0,
                                                 ByteOf(templateDepth), BlendMode::Overlay, resize * f);
            }
            if (rectEnable)
            {
                const ZeColor c = chosen ? rectColor1 : rectColor0;
                const int32_t u = ByteOf(chosen ? rectFilled1 : rectFilled0);
                if (u > 0)
                    drawer.FillRoundRectangle(box, radius, WithAlpha(c, (c.a + 1) * u / 256), BlendMode::Overlay);
                if (u < 255)
                    drawer.RoundRectangle(box, radius, c, BlendMode::Overlay);
            }
            if (j < images.Count() && HasSize(images[j]))
            {
                const ZeBitmap& image = images[j];
                const int32_t x = box.x1 + (box.GetWidth() - image.GetWidth()) / 2;
                const int32_t y = box.y1 + (box.GetHeight() - image.GetHeight()) / 2;
                const int32_t alpha = chosen ? 255 : ByteOf(nonSelectedAlpha);
                drawer.StretchBlt(ZeRect{x, y, x + image.GetWidth() - 1, y + image.GetHeight() - 1}, image,
                                  Whole(image), static_cast<uint8_t>(alpha), BlendMode::Overlay);
            }
            if (font != nullptr)
            {
                ZeRect box2 = Moved(box, Rint(textShiftX * f), Rint(textShiftY * f));
                const int32_t border = Rint(contentBorder * f);
                box2.x1 += border;
                box2.x2 -= border;
                const bool pressed = chosen && enableTextColorPressed;
                drawer.AlignedTextOut(
                    *font, box2, texts[j], 9,
                    TextColor(pressed ? textColorPressed : textColor, GlobalTextOf(owner) * textDepth),
                    StripMode(pressed ? textOpPressed : textOp));
            }
        }
}

// ---- Menu ----

void ZeCustomGUIMenuItem::RenderImages(int32_t sizeIndex)
{
    const int32_t n = std::max(1, valueImages.Count());
    const ZeRect r = GetRect(sizeIndex);
    const int32_t w = r.GetWidth();
    const int32_t h = r.GetHeight();
    valueStrip.Clear();
    if (w <= 0 || h <= 0)
        return;
    const double f = sizeIndex > 1 ? GetSizeFactor(sizeIndex) : 1.0;
    valueStrip.SetSize(w, StripHeight(n, h));
    valueStrip.Fill(ZeColor());
    ZeDrawerToZeBitmap drawer(&valueStrip);
    const ZeBitmap face = Adjusted(custom != 0 ? image : templateImage, colorAdjustment);

    effectiveArrowColor = invertArrowColors ? InvertedArrowColor(arrowColor) : arrowColor;
    effectiveArrowFillColor = invertArrowColors ? InvertedArrowColor(arrowFillColor) : arrowFillColor;
    ZeMultiParameter* mp = enableValueImages && valueImagesIncludeText ? GetClampedTarget() : nullptr;
    ZeFont* font = mp != nullptr ? VariantFont(owner, textFont, sizeIndex) : nullptr;
    for (int32_t e = 0; e < n; ++e)
    {
        const ZeRect frame{0, e * h, w - 1, e * h + h - 1};
        double s = resize * f;
        if (HasSize(face))
            s = drawer.PaintImageWithCorners(frame, face, Whole(face), ZePoint{cornerX, cornerY}, 0, 0, 0,
                                             ByteOf(templateDepth), BlendMode::Overlay, s);
        ZePoint inset = contentCorner;
        if (std::fabs(s - 1.0) >= 1e-10)
            inset = ZePoint{Rint(inset.x * s), Rint(inset.y * s)};
        if (enableValueImages && e < valueImages.Count() && HasSize(*valueImages[e]))
        {
            const ZeRect inner{frame.x1 + inset.x, frame.y1 + inset.y, frame.x2 - inset.x, frame.y2 - inset.y};
            drawer.StretchBlt(inner, *valueImages[e], Whole(*valueImages[e]), 255, BlendMode::Overlay);
            if (font != nullptr)
            {
                // The images stand for the parameter's values spread evenly over its range.
                ZeString text = mp->GetValueText(n > 1 ? static_cast<double>(e) / (n - 1) : 0.0);
                const int32_t cut = hideCategory ? text.Find(ZeString(" # ")) : -1;
                if (cut >= 0)
                    text = text.Mid(cut + 3, text.Length() - cut - 3);
                drawer.AlignedTextOut(*font, inner, textTransform.TransformText(text),
                                      static_cast<uint8_t>(8 + std::clamp(textLayout, 0, 2)),
                                      TextColor(textColor, GlobalTextOf(owner) * textDepth), BlendMode::Overlay);
            }
        }
        if (!showArrows)
            continue;
        const int32_t half = h / 2;
        const double t = half * arrowSize;
        const int32_t a = Rint(t);
        const int32_t aw = Rint(Rint(t) * arrowWidening);
        const int32_t x0 = frame.x1 + inset.x + Rint(half * arrowDistance);
        const int32_t x1 = frame.x2 - inset.x - Rint(half * arrowDistance);
        const int32_t yc = frame.y1 + (frame.GetHeight() - 1) / 2;
        if (e == 0)
        {
            arrowX = x0;
            arrowPixelWidth = aw;
            arrowPixelHeight = a;
            arrowsWidth = x0 + aw + 4;
        }
        for (const int32_t side : {1, -1})
        {
            const int32_t tip = side > 0 ? x0 : x1;
            const ZePoint p1{tip, yc};
            const ZePoint p2{tip + side * aw, yc - a};
            const ZePoint p3{tip + side * aw, yc + a};
            if (effectiveArrowFillColor.a != 0)
                drawer.FillTriangle(p1, p2, p3, effectiveArrowFillColor, BlendMode::Overlay);
            if (effectiveArrowColor.a != 0)
            {
                const ZePen pen{effectiveArrowColor, 1, BlendMode::Overlay};
                drawer.Line(p1, p2, pen);
                drawer.Line(p2, p3, pen);
                drawer.Line(p3, p1, pen);
            }
        }
    }
}
