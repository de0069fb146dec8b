// Rendering of custom GUI items into the working background (the drop shadow every kind shares and
// the contributions of the Image, Text, Panel, Slider and Knob kinds) and the designer canvas paint
// of the kinds that need no template.
//
// [SECTION] helpers
// [SECTION] the drop shadow
// [SECTION] Image
// [SECTION] Text
// [SECTION] Panel
// [SECTION] Slider scale
// [SECTION] Knob scale, name and border images
// [SECTION] canvas paint of the kinds that need no template
#include "customgui/model/ZeCustomGUIItem.h"

#include "core/ZeException.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIItem_Internal.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/fonts/ZeFont.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "templates/ZeTemplateCollection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

// [SECTION] helpers

namespace
{
// The alpha byte is the top one of a packed pixel, the same layout MultiplyAlphaByMask shifts by
// 24 bits to reach.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// rint(value x 255) clamped to 0..255.
uint8_t Alpha255(double value) noexcept
{
    // Clamping comes before the cast because converting a double outside the byte's range is
    // undefined. A depth of 0.5 gives 127.5 and rounds to the even 128; a depth of 1.2 gives 306
    // and is held at 255.
    return static_cast<uint8_t>(std::clamp(std::nearbyint(value * 255.0), 0.0, 255.0));
}

// A length of the design size times the variant's factor, rounded to nearest, ties to even.
int32_t Scaled(int32_t length, double factor) noexcept
{
    // At a factor of 0.5 a length of 5 becomes 2.5 and rounds to 2, while 7 becomes 3.5 and rounds
    // to 4. Short lengths can therefore reach 0, and callers that need a visible line apply their
    // own minimum.
    return static_cast<int32_t>(std::nearbyint(length * factor));
}

// The colour with alpha min(factor x A, 255), computed in single precision and truncated.
ZeColor WithAlpha(ZeColor color, double factor) noexcept
{
    // Unlike Alpha255 this truncates: a factor of 0.5 on an alpha of 255 gives 127, not 128. A
    // factor above 1 may raise the alpha, so 100 with a factor of 2 becomes 200, and both ends are
    // tested before the narrowing cast.
    const float alpha = static_cast<float>(factor) * static_cast<float>(color.a);
    color.a = alpha >= 255.0f ? 255 : alpha <= 0.0f ? 0 : static_cast<uint8_t>(alpha);
    return color;
}

// A stored blend mode number as a mode; anything outside 1..26 draws nothing.
BlendMode Mode(int32_t op) noexcept
{
    return IsDrawingBlendMode(op) ? static_cast<BlendMode>(op) : BlendMode::None;
}

[[noreturn]] void ThrowNoDisplayTemplate()
{
    throw ZeException(ZeString(), ZeString("Requested template does not exist."), 0);
}

// Labels of a ';'-separated list, empty ones kept.
ZeArray<ZeString> SplitLabels(const ZeString& text)
{
    ZeArray<ZeString> labels;
    text.SplitByChar(u';', labels);
    return labels;
}

// The text's coverage laid out in a mask of size width x height: white glyphs drawn on opaque
// black, whose red channel is then the coverage.
void DrawTextMask(ZeFont& font, int32_t width, int32_t height, const ZeString& text, uint8_t flags, ZeAlphaMask& mask)
{
    // The canvas must start opaque and black: any other backdrop would leave its own red in the
    // channel that is read back as coverage.
    ZeBitmap canvas(width, height);
    canvas.Fill(ZeColor::FromRGBA(0, 0, 0, 255));
    ZeDrawerToZeBitmap drawer(&canvas);
    drawer.AlignedTextOutDirect(font, ZeRect::FromSize(width, height), text, flags,
                                ZeColor::FromRGBA(255, 255, 255, 255), BlendMode::AlphaBlend);
    canvas.CopyChannelToMask(mask, true);
}

// A filled circle of the colour, diameter the bitmap's smaller side, centred, on transparency.
void FillDisc(ZeBitmap& target, const ZeRect& rect, ZeColor color)
{
    // Centre and diameter come from the rectangle, and distances are measured from pixel centres.
    // In a 4 x 4 rectangle starting at 0 the centre is 2 and the squared radius 4, so corner pixel
    // (0,0) at 1.5² + 1.5² = 4.5 stays empty while (0,1) at 2.5 is filled. Rows are written
    // directly, without clipping, so the rectangle must lie inside the bitmap.
    const double diameter = std::min(rect.GetWidth(), rect.GetHeight());
    const double cx = (rect.x1 + rect.x2 + 1) / 2.0;
    const double cy = (rect.y1 + rect.y2 + 1) / 2.0;
    const double radius2 = diameter * diameter / 4.0;
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
    {
        uint32_t* row = target.GetRow(y);
        for (int32_t x = rect.x1; x <= rect.x2; ++x)
        {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= radius2)
                row[x] = color.ToUInt32();
        }
    }
}

// Every byte of the mask = max(mask - other, 0); both of the same size.
void SubtractMask(ZeAlphaMask& mask, const ZeAlphaMask& other) noexcept
{
    // Subtracting the glyph mask from its own blurred or dilated copy leaves only the fringe
    // outside the letters. A byte of 200 minus 60 gives 140; 60 minus 200 stops at 0 instead of
    // wrapping round.
    uint8_t* bytes = mask.GetBytes();
    const uint8_t* minus = other.GetBytes();
    for (int64_t i = 0; i < mask.GetByteCount(); ++i)
        bytes[i] = bytes[i] > minus[i] ? static_cast<uint8_t>(bytes[i] - minus[i]) : 0;
}

// Each pixel's alpha becomes (m x (alpha + 1)) >> 8 for its mask byte m (the full-opacity form of
// the framework's alpha-by-mask product); the mask has the bitmap's size.
void MultiplyAlphaByMask(ZeBitmap& bitmap, const ZeAlphaMask& mask) noexcept
{
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
    {
        uint32_t* row = bitmap.GetRow(y);
        const uint8_t* m = mask.GetRow(y);
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        {
            // The added 1 makes full alpha pass the mask through exactly: mask 128 with alpha 255
            // gives (128 x 256) >> 8 = 128, and 255 with 255 stays 255. A zero in either factor
            // gives 0.
            const uint32_t alpha = (m[x] * ((row[x] >> 24) + 1)) >> 8;
            row[x] = (row[x] & 0x00FFFFFFu) | (alpha << 24);
        }
    }
}

// Grows a bounding box by a rectangle.
void Include(ZeRect& box, const ZeRect& rect) noexcept
{
    // Works on a box seeded with INT_MAX in x1 and y1: the first rectangle then replaces both,
    // whatever its position.
    box.x1 = std::min(box.x1, rect.x1);
    box.y1 = std::min(box.y1, rect.y1);
    box.x2 = std::max(box.x2, rect.x2);
    box.y2 = std::max(box.y2, rect.y2);
}

ZeRect Moved(ZeRect rect, int32_t dx, int32_t dy) noexcept
{
    return ZeRect{rect.x1 + dx, rect.y1 + dy, rect.x2 + dx, rect.y2 + dy};
}

// Returns a pointer into the owner's font table, or null when there is no owner, the role is out
// of range or the font has no face. Callers do not own it and must test it before drawing or
// measuring.
ZeFont* StyleFont(ZeCustomGUI* owner, int32_t role, int32_t sizeIndex)
{
    if (owner == nullptr || role < 0 || role >= ZeCustomGUI::kFontCount)
        return nullptr;
    // Size index 0, the canvas paint, and index 1 both mean the design size, so both share one
    // font.
    ZeFont& font = owner->GetFont(role).GetFont(std::max(sizeIndex, 1));
    return font.HasFace() ? &font : nullptr;
}

bool StyleIncludesGlobalFonts(ZeCustomGUI* owner, int32_t role)
{
    return owner != nullptr && role >= 0 && role < ZeCustomGUI::kFontCount && owner->GetFont(role).includeGlobalFonts;
}

double GlobalText(const ZeCustomGUI* owner) noexcept
{
    // Without an owner the factor is the neutral 1.0, so an item on its own renders at its own
    // depth.
    return owner != nullptr ? owner->settings.globalText : 1.0;
}
} // namespace

// ---- [SECTION] the drop shadow ----

double ZeCustomGUIItem::GetSizeFactor(int32_t sizeIndex) const noexcept
{
    // Indices 0 and 1 both stand for the design size and skip the lookup; only the further sizes
    // depend on the owner's count of sub-sizes.
    if (sizeIndex <= 1 || owner == nullptr)
        return 1.0;
    return ZeCustomGUI::GetSizeFactor(sizeIndex, owner->settings.subSizeCount);
}

// The shape that casts the shadow, painted by UpdateShadow before blurring. The plain item casts
// its full rectangle; the Image and Knob kinds override this with the picture's transparency and a
// disc.
void ZeCustomGUIItem::PaintSilhouette(ZeBitmap& target, const ZeRect& rect)
{
    target.FillRect(rect, ZeColor::FromUInt32(kOpaqueBlack));
}

// Brings shadowImage and shadowRect up to date for one size. It has two stages: the costly blurred
// image, kept until its size or softness changes, and the cheap position, computed on each call.
// RenderToBackground and Paint both call it before reading either field.
void ZeCustomGUIItem::UpdateShadow(int32_t sizeIndex)
{
    if (!showShadow)
        return;
    const ZeRect r = GetRect(sizeIndex);
    const int32_t w = r.GetWidth();
    const int32_t h = r.GetHeight();
    if (w <= 0 || h <= 0)
    {
        shadowImage.Clear();
        shadowRect = ZeRect{};
        // A width of -1 can never equal a valid one, so the next call with a real size is forced
        // to build the image again.
        m_shadowWidth = -1;
        return;
    }
    // Only the silhouette's size and softness shape the blurred image; where it lies (item
    // position, distance, direction) is worked out afresh each time without blurring again.
    if (w != m_shadowWidth || h != m_shadowHeight || std::abs(shadowSize - renderedShadowSize) > 1e-10 ||
        std::abs(shadowDiffusion - renderedShadowDiffusion) > 1e-10)
    {
        m_shadowWidth = w;
        m_shadowHeight = h;
        renderedShadowSize = shadowSize;
        renderedShadowDiffusion = shadowDiffusion;
        // The silhouette centred on a canvas four times the item's size, which leaves the blur room
        // to spread, then cut down to what the blur left visible.
        const int32_t sw = static_cast<int32_t>(std::nearbyint(w * shadowSize));
        const int32_t sh = static_cast<int32_t>(std::nearbyint(h * shadowSize));
        const int32_t blur = std::max(0, static_cast<int32_t>(std::nearbyint(std::max(w, h) * shadowDiffusion * 0.4)));
        shadowImage.SetSize(4 * w, 4 * h);
        shadowImage.Fill(ZeColor());
        if (sw > 0 && sh > 0)
        {
            const int32_t sx = (4 * w - sw) / 2;
            const int32_t sy = (4 * h - sh) / 2;
            PaintSilhouette(shadowImage, ZeRect{sx, sy, sx + sw - 1, sy + sh - 1});
            if (blur > 0)
                shadowImage.Blur(blur);
        }
        // Cropping moves the image's top left corner, so the offset is kept in a member: later
        // calls that reuse the image still need it to place the shadow.
        m_shadowOrigin = shadowImage.CropToContent(0, 0);
    }
    if (shadowImage.GetWidth() == 0 || shadowImage.GetHeight() == 0)
    {
        shadowRect = ZeRect{};
        return;
    }
    // The whole canvas sits centred on the item's centre moved away from the light by the smaller
    // side times the distance; the cut-down image keeps its place on that canvas.
    const double angle = shadowDirection * std::numbers::pi / 180.0;
    const double reach = std::min(w, h) * shadowDistance;
    const auto dx = static_cast<int32_t>(std::cos(angle) * reach);
    const auto dy = static_cast<int32_t>(std::sin(angle) * reach);
    // The uncropped canvas is 4w wide, so its left edge lies 2w before the item's centre. For x1 =
    // 200 and w = 100 that is 200 + 50 - 200 = 50, and the canvas covers 50 to 449 around the
    // centre at 250; the crop offset is added to that.
    const int32_t left = r.x1 + w / 2 - 2 * w + dx + m_shadowOrigin.x;
    const int32_t top = r.y1 + h / 2 - 2 * h + dy + m_shadowOrigin.y;
    shadowRect = ZeRect{left, top, left + shadowImage.GetWidth() - 1, top + shadowImage.GetHeight() - 1};
}

// Bakes the shadow into the background when ShadowInBackground() says so. Paint tests the opposite
// condition, so a shadow is drawn by one of the two and not by both. The Image, Panel, Slider and
// Knob overrides call this for their own shadow; Text does not.
void ZeCustomGUIItem::RenderToBackground(ZeBitmap& target, int32_t sizeIndex)
{
    if (!shadowSupport || !showShadow || !ShadowInBackground())
        return;
    UpdateShadow(sizeIndex);
    if (shadowImage.GetWidth() == 0 || shadowImage.GetHeight() == 0)
        return;
    const double global = owner != nullptr ? owner->settings.globalShadows : 1.0;
    ZeDrawerToZeBitmap drawer(&target);
    // shadowRect has exactly the image's size, so no scaling is needed here. The depth is applied
    // only while drawing, which is why it is not among the values that trigger a new blur.
    drawer.BitBlt(shadowRect, shadowImage, ZePoint{0, 0}, Alpha255(global * shadowDepth), BlendMode::AlphaBlend);
}

// ---- [SECTION] Image ----

void ZeCustomGUIImageItem::PaintSilhouette(ZeBitmap& target, const ZeRect& rect)
{
    // With no picture there is no transparency to take a shape from, so the shadow falls back to
    // the full rectangle.
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
    {
        ZeCustomGUIItem::PaintSilhouette(target, rect);
        return;
    }
    ZeDrawerToZeBitmap drawer(&target);
    // The picture is copied together with its alpha, then all colours are turned black. What
    // remains is a black shape as transparent as the picture, so a cut-out picture casts a cut-out
    // shadow.
    drawer.StretchBlt(rect, image, ZeRect::FromSize(image.GetWidth(), image.GetHeight()), 255, BlendMode::Copy);
    target.SetRGB(ZeColor::FromRGBA(0, 0, 0, 255));
}

// Draws the shadow first so that the picture lies on top of it, then builds the stretched, masked
// and colour-adjusted picture in rendered. That image is either blended into the target here or
// kept for Paint, depending on renderToBackground.
void ZeCustomGUIImageItem::RenderToBackground(ZeBitmap& target, int32_t sizeIndex)
{
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
    {
        rendered.Clear();
        return;
    }
    ZeCustomGUIItem::RenderToBackground(target, sizeIndex);
    const ZeRect r = GetRect(sizeIndex);
    renderedRect = r;
    if (r.IsEmpty())
    {
        rendered.Clear();
        return;
    }
    const int32_t w = r.GetWidth();
    const int32_t h = r.GetHeight();
    const uint8_t alpha = Alpha255(depth);
    // True only when the picture could be copied pixel for pixel: full depth, the same size, no
    // palette, no mask and no colour adjustment. Anything newly added to the steps below that
    // alters pixels must be added to this test as well, or it would be skipped for such pictures.
    const bool unchanged = alpha == 255 && image.GetWidth() == w && image.GetHeight() == h && !image.IsPaletteMode() &&
                           mask.GetWidth() == 0 && !colorAdjustment.IsActive();
    if (unchanged && renderToBackground)
    {
        // The working image would be the picture itself, and only the canvas and the export of a
        // picture kept out of the background read it: the picture goes straight into the target.
        rendered.Clear();
        ZeDrawerToZeBitmap(&target).BitBlt(r, image, ZePoint{0, 0}, 255, Mode(op));
        return;
    }
    if (unchanged)
        rendered = image; // the stretch at full opacity would copy it unchanged
    else
    {
        rendered.SetSize(w, h);
        rendered.Fill(ZeColor());
        ZeDrawerToZeBitmap drawer(&rendered);
        drawer.StretchBlt(ZeRect::FromSize(w, h), image, ZeRect::FromSize(image.GetWidth(), image.GetHeight()), alpha,
                          BlendMode::Copy);
    }
    // MultiplyAlphaByMask walks the mask by the bitmap's width and height, so a mask of another
    // size has to be resampled to w x h first; otherwise rows would be read past their end.
    if (mask.GetWidth() > 0 && mask.GetHeight() > 0)
    {
        if (mask.GetWidth() == w && mask.GetHeight() == h)
            MultiplyAlphaByMask(rendered, mask);
        else
        {
            ZeAlphaMask resized;
            resized.ResampleFrom(mask, w, h, 1);
            MultiplyAlphaByMask(rendered, resized);
        }
    }
    rendered.AdjustColors(colorAdjustment);
    // A picture kept out of the background stops here with op not yet applied; Paint applies it
    // when it draws rendered.
    if (renderToBackground)
    {
        ZeDrawerToZeBitmap drawer(&target);
        drawer.BitBlt(r, rendered, ZePoint{0, 0}, 255, Mode(op));
    }
}

// ---- [SECTION] Text ----

ZeString ZeCustomGUITextItem::GetShownText() const
{
    // The name stands in for an empty text before the transform runs, so the transform applies to
    // it as well.
    return textTransform.TransformText(text.IsEmpty() ? name : text);
}

// Chooses between three outcomes: live text that Paint sets itself, text blended straight into the
// target, or text drawn into textLayer for later. The stages that draw run from back to front:
// background, glow, outline, glyphs.
void ZeCustomGUITextItem::RenderToBackground(ZeBitmap& target, int32_t sizeIndex)
{
    // Live text is plain text only. An outline, a background, a glow, a font style with global
    // fonts or a blend mode other than AlphaBlend forces the text to be rendered into pixels.
    if (controlIfPossible && !outlineEnabled && !backgroundEnabled && !glowEnabled &&
        !StyleIncludesGlobalFonts(owner, font) && op == static_cast<int32_t>(BlendMode::AlphaBlend))
    {
        // A textLayer from an earlier render may remain, but Paint tests live first and does not
        // draw it.
        live = true;
        return;
    }
    live = false;
    const ZeRect r = GetRect(sizeIndex);
    const int32_t w = r.GetWidth();
    const int32_t h = r.GetHeight();
    if (w <= 0 || h <= 0)
    {
        textLayer.Clear();
        return;
    }
    ZeBitmap* destination = &target;
    ZeRect area = r;
    // The layer has its own origin at 0,0, so area changes along with the destination. Glow,
    // outline and glyphs use Overlay there, because they build up a transparent image; their
    // chosen modes apply only when drawing straight into the target.
    const bool intoLayer = !renderToBackground;
    if (intoLayer)
    {
        textLayer.SetSize(w, h);
        textLayer.Fill(ZeColor());
        textLayerRect = r;
        destination = &textLayer;
        area = ZeRect::FromSize(w, h);
    }
    else
        textLayer.Clear();
    ZeDrawerToZeBitmap drawer(destination);

    if (backgroundEnabled)
        drawer.FillRectangle(area, WithAlpha(backgroundColor, backgroundDepth), Mode(backgroundOp));

    ZeAlphaMask textMask(w, h);
    textMask.Clear();
    // Without a usable font the mask stays zero: the background box is still painted and the later
    // stages add nothing. The flag is 8, 9 or 10 for layouts 0 to 2, the same formula Paint uses
    // for live text.
    if (ZeFont* face = StyleFont(owner, font, sizeIndex))
        DrawTextMask(*face, w, h, GetShownText(), static_cast<uint8_t>(8 + std::clamp(layout, 0, 2)), textMask);

    const double factor = GetSizeFactor(sizeIndex);
    // The upper limit for glow and outline sizes is half the smaller side, but at least 1, since
    // std::clamp needs its lower bound not to exceed the upper. A 40 x 10 item limits them to 5;
    // one that is a single pixel high still gets 1.
    const int32_t half = std::max(1, std::min(w, h) / 2);
    const ZePoint origin{0, 0};
    if (glowEnabled)
    {
        ZeAlphaMask glow(textMask);
        glow.Blur(std::clamp(Scaled(glowSize, factor), 1, half));
        // Taking the glyphs out of the glow keeps it from showing through text that is itself
        // partly transparent. The outline below is cut the same way.
        SubtractMask(glow, textMask);
        drawer.AlphaMask(area, glow, origin, WithAlpha(glowColor, glowDepth),
                         intoLayer ? BlendMode::Overlay : Mode(glowOp));
    }
    if (outlineEnabled)
    {
        ZeAlphaMask outline(textMask);
        outline.Dilate(std::clamp(Scaled(outlineSize, factor), 1, half));
        SubtractMask(outline, textMask);
        drawer.AlphaMask(area, outline, origin, WithAlpha(outlineColor, outlineDepth),
                         intoLayer ? BlendMode::Overlay : Mode(outlineOp));
    }
    drawer.AlphaMask(area, textMask, origin, WithAlpha(color, depth * GlobalText(owner)),
                     intoLayer ? BlendMode::Overlay : Mode(op));
}

// ---- [SECTION] Panel ----

void ZeCustomGUIPanelItem::RenderToBackground(ZeBitmap& target, int32_t sizeIndex)
{
    // The order is shadow, template, then a layer that copies what lies below and is altered and
    // put back. Because the layer is copied after the first two are drawn, its adjustment and fill
    // also act on the shadow and the template.
    ZeCustomGUIItem::RenderToBackground(target, sizeIndex);
    const double k = GetSizeFactor(sizeIndex);
    const ZeRect r = GetRect(sizeIndex);
    if (r.IsEmpty())
        return;
    const int32_t a = Scaled(round, k);
    const int32_t bw = Scaled(borderWidth, k);
    ZeDrawerToZeBitmap drawer(&target);

    if (enableTemplate)
    {
        // The template is loaded only when its index changes, so rendering the same panel at
        // several sizes does not read the picture again.
        if (templateIndex != loadedTemplateIndex)
        {
            loadedTemplateIndex = templateIndex;
            const ZeTemplateCollection& displays = ZeTemplateCollection::GetDisplays();
            const bool inside = templateIndex >= 0 && templateIndex < displays.Count();
            templateName = inside ? displays.GetItem(templateIndex).id : ZeString();
            if (!inside)
                ThrowNoDisplayTemplate();
            ZeXMLElement& element = *displays.GetItem(templateIndex).element;
            const ZeString corner = element.GetAttributeString(ZeHashedString("corner"), ZeString());
            templateCorner = corner.IsEmpty() ? ZePoint{0, 0} : ZeXMLElement::ParsePointText(corner);
            LoadTemplateImage(templateImage, displays.GetFolder(),
                              element.GetAttributeString(ZeHashedString("image"), ZeString()));
        }
        if (templateImage.GetWidth() > 0 && templateImage.GetHeight() > 0)
        {
            // The colours are adjusted on a copy. Adjusting templateImage itself would add the
            // change again at each render, as the loaded picture is kept between calls.
            ZeBitmap adjusted(templateImage);
            adjusted.AdjustColors(colorAdjustment);
            drawer.PaintImageWithCorners(r, adjusted, ZeRect::FromSize(adjusted.GetWidth(), adjusted.GetHeight()),
                                         templateCorner, 0, 0, 0, Alpha255(templateDepth), BlendMode::AlphaBlend,
                                         resize * k);
        }
    }

    const int32_t cx = Scaled(compressX, k);
    const int32_t cy = Scaled(compressY, k);
    // Compression takes the amount off both sides and the shift then moves the result. A side from
    // 0 to 99 with compression 10 and shift 5 becomes 15 to 94, which is 80 pixels. Compression
    // beyond half the size leaves an empty rectangle, and only shadow and template are drawn.
    const ZeRect q = Moved(ZeRect{r.x1 + cx, r.y1 + cy, r.x2 - cx, r.y2 - cy}, Scaled(shiftX, k), Scaled(shiftY, k));
    if (q.IsEmpty())
        return;
    const int32_t w = q.GetWidth();
    const int32_t h = q.GetHeight();
    const ZeRect all = ZeRect::FromSize(w, h);
    ZeBitmap layer(w, h);
    layer.Fill(ZeColor());
    layer.CopyRect(all, target, ZePoint{q.x1, q.y1});
    ZeDrawerToZeBitmap layerDrawer(&layer);

    // The blurred background covers the whole GUI, so it is read from the panel's own position.
    // Without an owner or a blurred image the step is skipped and the sharp copy remains.
    if (enableBlur && owner != nullptr)
    {
        const ZeBitmap& blurred = owner->GetBlurredBackground(sizeIndex);
        if (blurred.GetWidth() > 0)
            layerDrawer.BitBlt(all, blurred, ZePoint{q.x1, q.y1}, Alpha255(blurAmount), Mode(blurOp));
    }
    // Runs before the fill, so it changes only the copied backdrop and leaves the fill and border
    // colours as chosen.
    if (enableAdjustment)
    {
        layer.AdjustBrightnessContrast(contrast, brightness);
        layer.AdjustHSV(hue, saturation, 0.0);
    }
    if (enableFill)
    {
        const ZeColor first = WithAlpha(fillColor1, fillDepth);
        const ZeColor second = WithAlpha(fillColor2, fillDepth);
        if (enableGradient)
            layerDrawer.FillRectangleGradientStyle(all, first, second, gradientType, Mode(fillOp));
        else
            layerDrawer.FillRectangle(all, first, Mode(fillOp));
    }
    if (a > 0)
    {
        // Clears the alpha everywhere and restores it to 255 inside the rounded shape, so the
        // final blend leaves the target's corners untouched. It has to follow the fill, whose
        // blending would otherwise write into the cleared corners.
        layer.SetAlpha(0);
        layer.SetAlphaRoundRect(all, a, 255);
    }
    if (enableBorder && bw > 0)
    {
        const ZeColor colour = WithAlpha(borderColor, borderDepth);
        const BlendMode mode = Mode(borderOp);
        if (a > 0)
        {
            // The ring between the outer rounded rectangle and the inner one inset by the width.
            ZeAlphaMask ring(w, h);
            // The first subtraction leaves 255 only outside the outer shape, and the inversion
            // turns that into 255 inside it. Subtracting the inset shape then leaves the ring.
            ring.Fill(255);
            ring.SubtractRoundRect(all, a, 255);
            ring.Invert();
            // The inner corner is rounded less than the outer one: a radius of 10 with a border of
            // 4 gives (20 - 4) / 2 = 8. When the border is wider than the radius it is half the
            // radius, so 3 with a border of 8 gives 1.
            const int32_t inner = a < bw ? a / 2 : (2 * a - bw) / 2;
            ring.SubtractRoundRect(ZeRect{bw, bw, w - 1 - bw, h - 1 - bw}, inner, 255);
            layerDrawer.AlphaMask(all, ring, ZePoint{0, 0}, colour, mode);
        }
        else
        {
            // The four strips do not overlap, or a half-transparent colour would be blended twice
            // in the corners. For 100 x 50 with a border of 2 the top takes rows 0 to 1, the sides
            // 2 to 47 and the bottom 48 to 49.
            layerDrawer.FillRectangle(ZeRect{0, 0, w - 1, bw - 1}, colour, mode);
            layerDrawer.FillRectangle(ZeRect{0, bw, bw - 1, h - bw - 1}, colour, mode);
            layerDrawer.FillRectangle(ZeRect{w - bw, bw, w - 1, h - bw - 1}, colour, mode);
            layerDrawer.FillRectangle(ZeRect{0, h - bw, w - 1, h - 1}, colour, mode);
        }
    }
    drawer.BitBlt(q, layer, ZePoint{0, 0}, 255, BlendMode::AlphaBlend);
}

// ---- [SECTION] Slider scale ----

void ZeCustomGUISliderItem::RenderToBackground(ZeBitmap& target, int32_t sizeIndex)
{
    const ZeArray<ZeString> labels = SplitLabels(units);
    const int32_t n = labels.Count();
    // At least two labels are needed, as the marks are spaced by dividing through n - 1. With
    // fewer, only the shadow at the end is drawn.
    if (showUnits && n >= 2)
    {
        const double k = GetSizeFactor(sizeIndex);
        ZeRect r = GetRect(sizeIndex);
        // Decided on the design size rather than the scaled rectangle, so rounding cannot turn the
        // scale round at one size only. A square slider counts as vertical.
        const bool horizontal = height < width;
        const int32_t border = Scaled(unitBorder, k);
        if (horizontal)
        {
            r.x1 += border;
            r.x2 -= border;
        }
        else
        {
            r.y1 += border;
            r.y2 -= border;
        }
        const int32_t d = Scaled(unitDistance, k);
        const int32_t textDistance = Scaled(unitTextDistance, k);
        // Lines keep at least one pixel, because a thin line would vanish at a small factor: 1 x
        // 0.4 rounds to 0 and is raised to 1. The distances have no such minimum.
        const int32_t mw = std::max(1, Scaled(unitWidth, k));
        const int32_t ml = std::max(1, Scaled(unitLength, k));
        const int32_t sw = std::max(1, Scaled(unitSmallWidth, k));
        const int32_t sl = std::max(1, Scaled(unitSmallLength, k));
        const double global = GlobalText(owner);
        const ZeColor textColour = WithAlpha(unitTextColor, global * unitTextDepth);
        const ZeColor lineColour = WithAlpha(unitLineColor, global * unitLineDepth);
        const ZeColor smallColour = WithAlpha(unitLineColor, global * unitSmallDepth);
        const BlendMode mode = Mode(unitOp);
        ZeFont* face = StyleFont(owner, unitsFont, sizeIndex);
        ZeDrawerToZeBitmap drawer(&target);

        // Start of a line of the given length on one side: the right or bottom side, or the other.
        const auto start = [&](bool rightBottom, int32_t length) {
            // Lines run from their start towards larger coordinates on both sides, so only the
            // left or top side has to subtract the length as well as the distance.
            return horizontal ? (rightBottom ? r.y2 + d : r.y1 - length - d)
                              : (rightBottom ? r.x2 + d : r.x1 - length - d);
        };
        // A line across position p (width thickness from p - thickness / 2) from s, length long.
        const auto line = [&](int32_t p, int32_t thickness, int32_t s, int32_t length, ZeColor colour)
        {
            // An odd thickness is centred on the position and an even one leans towards the start:
            // at p = 50 a thickness of 3 covers 49 to 51 and 2 covers 49 to 50.
            const int32_t p1 = p - thickness / 2;
            const ZeRect rect = horizontal ? ZeRect{p1, s, p1 + thickness - 1, s + length - 1}
                                           : ZeRect{s, p1, s + length - 1, p1 + thickness - 1};
            drawer.FillRectangle(rect, colour, mode);
        };

        ZeArray<int32_t> positions;
        for (int32_t j = 0; j < n; ++j)
        {
            // In 64 bits: a span of a million pixels times a mark's index passes 32 bits.
            const int64_t span = horizontal ? int64_t{r.x2} - r.x1 + 1 : int64_t{r.y2} - r.y1 + 1;
            // Multiplying before dividing spreads the remainder over the marks instead of adding
            // it up. A span of 100 with five labels gives offsets 0, 25, 50, 75 and 100. Vertical
            // sliders subtract the offset, so the first label is at the bottom.
            const auto offset = static_cast<int32_t>(span * j / (n - 1));
            const int32_t p = horizontal ? r.x1 + offset : r.y2 - offset;
            const int32_t s = start(unitRightBottom, ml);
            if (showUnitLines)
            {
                line(p, mw, s, ml, lineColour);
                if (unitBothSides)
                    line(p, mw, start(!unitRightBottom, ml), ml, lineColour);
                // Positions are recorded only for marks that are drawn; the small marks below are
                // placed between neighbours in this list.
                positions.Add(p);
            }
            // An empty label still takes up its position and gets its line, so a text such as
            // "0;;10" leaves the middle mark unlabelled. The label goes on the chosen side only,
            // even when lines are drawn on both.
            if (showUnitText && face != nullptr && !labels[j].IsEmpty())
            {
                ZeRect box;
                uint8_t flags = 0;
                if (horizontal)
                {
                    if (unitRightBottom)
                    {
                        const int32_t top = s + ml + textDistance;
                        // The box is 2000 pixels each way so that it does not limit the label. Its
                        // placement matters only at the edge facing the mark and, along the
                        // slider, at its middle on p. The other three cases are built the same
                        // way.
                        box = ZeRect{p - 1000, top, p + 999, top + 1999};
                        flags = 1;
                    }
                    else
                    {
                        const int32_t bottom = s - textDistance;
                        box = ZeRect{p - 1000, bottom - 1999, p + 999, bottom};
                        flags = 5;
                    }
                }
                else if (unitRightBottom)
                {
                    const int32_t left = s + ml + textDistance;
                    box = ZeRect{left, p - 1000, left + 1999, p + 999};
                    flags = 8;
                }
                else
                {
                    const int32_t right = s - textDistance;
                    box = ZeRect{right - 1999, p - 1000, right, p + 999};
                    flags = 10;
                }
                drawer.AlignedTextOutDirect(*face, box, labels[j], flags, textColour, mode);
            }
        }
        const int32_t c = unitSmallCount;
        if (showUnitLines && c > 0 && positions.Count() >= 2)
            for (int32_t j = 0; j + 1 < positions.Count(); ++j)
            {
                const int32_t p0 = positions[j];
                const int32_t p1 = positions[j + 1];
                for (int32_t i = 1; i <= c; ++i)
                {
                    // Divides the gap into c + 1 equal parts: between 0 and 25 four small marks
                    // fall on 5, 10, 15 and 20. On a vertical slider p1 is less than p0 and the
                    // steps become negative. The sum c + 1 is made in 64 bits so that a huge count
                    // cannot overflow.
                    const int32_t p = p0 + static_cast<int32_t>((int64_t{p1} - p0) * i / (int64_t{c} + 1));
                    line(p, sw, start(unitRightBottom, sl), sl, smallColour);
                    if (unitBothSides)
                        line(p, sw, start(!unitRightBottom, sl), sl, smallColour);
                }
            }
    }
    // Called outside the condition, so a slider without a scale still gets its shadow. It is drawn
    // after the scale and therefore lies over it.
    ZeCustomGUIItem::RenderToBackground(target, sizeIndex);
}

// ---- [SECTION] Knob scale, name and border images ----

void ZeCustomGUIKnobItem::PaintSilhouette(ZeBitmap& target, const ZeRect& rect)
{
    FillDisc(target, rect, ZeColor::FromUInt32(kOpaqueBlack));
}

// Measures first and draws second: the rectangles of name, marks, labels and border images are
// gathered along with a box around them, then a transparent layer of that size is filled. The
// layer is blended into the target or kept, cropped, for a later paint.
void ZeCustomGUIKnobItem::RenderToBackground(ZeBitmap& target, int32_t sizeIndex)
{
    if (!showName && !showUnits && !showShadow && !borders[0].show && !borders[1].show)
    {
        textLayer.Clear();
        return;
    }
    ZeCustomGUIItem::RenderToBackground(target, sizeIndex);
    UpdateImages();
    // A layer kept out of the background is built at the design size only. For further sizes the
    // shadow above has already been drawn for that size and the existing layer is left alone.
    if (!renderToBackground && sizeIndex > 1)
        return;

    const double k = GetSizeFactor(sizeIndex);
    const ZeRect r = GetRect(sizeIndex);
    // The centre is in pixel coordinates and may fall between two pixels: a side from 0 to 99 has
    // its centre at 49.5.
    const double cx = (r.x1 + r.x2) / 2.0;
    const double cy = (r.y1 + r.y2) / 2.0;
    const int32_t dotSize = Scaled(unitDotSize, k);
    const int32_t dotLength = Scaled(unitDotLength, k);
    const int32_t dotDistance = Scaled(unitDotDistance, k);
    const int32_t centreShift = Scaled(unitCenterShift, k);
    const int32_t unitDistanceScaled = Scaled(unitDistance, k);
    const int32_t w = Scaled(width, k);
    const int32_t shiftNameX = Scaled(nameShiftX, k);
    const int32_t shiftNameY = Scaled(nameShiftY, k);
    ZeFont* nameFace = StyleFont(owner, nameFont, sizeIndex);
    ZeFont* unitFace = StyleFont(owner, unitsFont, sizeIndex);
    const int32_t unitLineHeight =
        unitFace != nullptr && unitFace->GetFace() != nullptr ? unitFace->GetFace()->GetLineHeight() : 0;
    const double global = GlobalText(owner);
    const ZeColor nameColour = WithAlpha(nameColor, global * nameDepth);
    const ZeColor unitColour = WithAlpha(unitColor, global * unitDepth);
    const ZeColor dotColour = WithAlpha(unitDotColor, global * unitDepth);

    // An inverted box, waiting for its first rectangle. If nothing is added it stays inverted, its
    // width comes out negative, and the size test further down clears the layer. The zeros mean
    // that the right and bottom edges never fall below 0.
    ZeRect box{INT_MAX, INT_MAX, 0, 0};
    const ZeString shownName = nameUpperCase ? ze::detail::AsciiUpper(name) : name;
    nameRect = ZeRect{};
    if (showName)
    {
        // A live name is left out of the layer further down, but its rectangle is still computed
        // and counted in the box.
        nameLive = controlIfPossible && !StyleIncludesGlobalFonts(owner, nameFont) &&
                   nameOp == static_cast<int32_t>(BlendMode::AlphaBlend);
        int32_t tw = 0;
        int32_t th = 0;
        if (nameFace != nullptr)
            nameFace->GetTextExtent(shownName, tw, th);
        int32_t ny = r.y2 + 2;
        if (nameAbove)
        {
            // A name above the knob also clears the scale. With r.y1 = 100, a text height of 12,
            // dots taking 7 and a unit line of 14, it starts at 100 - 12 - 7 - 14 = 67.
            ny = r.y1 - th;
            if (showUnits)
            {
                if (showUnitDots)
                    ny -= dotSize + dotLength + dotDistance;
                if (showUnitText)
                    ny -= unitLineHeight;
            }
        }
        // The rectangle is 64 pixels wider and 16 higher than the measured text, half of that on
        // each side, so the centred name keeps its place and has room to spare.
        const int32_t left = static_cast<int32_t>(std::nearbyint(cx)) + shiftNameX - tw / 2 - 32;
        nameRect = ZeRect{left, ny + shiftNameY - 8, left + tw + 63, ny + shiftNameY + th + 7};
        box = ZeRect{nameRect.x1, nameRect.y1, std::max(nameRect.x2, 0), std::max(nameRect.y2, 0)};
    }

    struct Dot
    {
        ZeRect rect;
    };
    struct Stroke
    {
        ZePointD from;
        ZePointD to;
    };
    struct Label
    {
        ZeRect rect;
        ZeString text;
    };
    // Collected here rather than drawn at once, because the layer's size and origin are known only
    // when everything has been measured.
    ZeArray<Dot> dots;
    ZeArray<Stroke> strokes;
    ZeArray<Label> texts;
    ZeBitmap dotImage;
    const ZeArray<ZeString> labels = SplitLabels(units);
    const int32_t n = labels.Count();
    if (showUnits && n >= 2)
    {
        const double b = baseAngle * std::numbers::pi / 180.0;
        // The scale leaves a gap of baseAngle on either side of straight down. An angle of 0
        // points down and growing angles run clockwise, so a base of 45 degrees with three labels
        // gives 45, 180 and 315: lower left, top and lower right.
        const double range = 2.0 * std::numbers::pi - 2.0 * b;
        if (showUnitDots && dotSize > 0)
        {
            dotImage.SetSize(dotSize, dotSize);
            if (dotSize > 1)
            {
                // An anti-aliased disc on transparency: the rim's coverage goes into the alpha, so
                // the dot's edge blends smoothly into whatever the layer is drawn on.
                dotImage.Fill(ZeColor());
                ZeDrawerToZeBitmap(&dotImage).FillCircle(ZePoint{dotSize / 2, dotSize / 2}, dotSize / 2, dotColour,
                                                         BlendMode::Overlay);
            }
            else
                dotImage.Fill(dotColour);
        }
        // Measured from the knob's centre to the mark. With a width of 50, dot size 4, no length
        // and a distance of 3 this is 2 + 25 + 3 + 2 = 32.
        const int32_t dotRadius = (dotSize + dotLength) / 2 + w / 2 + dotDistance + 2;
        for (int32_t j = 0; j < n; ++j)
        {
            const double t = j * range / (n - 1) + b;
            const double dirX = -std::sin(t);
            const double dirY = std::cos(t);
            // Any length other than zero turns the mark into a stroke; round dots are used only at
            // length zero. The box grows by dotSize on each side because the stroke is drawn with
            // a pen that wide.
            if (showUnitDots && dotLength != 0)
            {
                const ZePointD from{cx + dotRadius * dirX, cy + dotRadius * dirY};
                const ZePointD to{cx + (dotRadius + dotLength) * dirX, cy + (dotRadius + dotLength) * dirY};
                strokes.Add(Stroke{from, to});
                Include(box, ZeRect{static_cast<int32_t>(std::min(from.x, to.x)) - dotSize,
                                    static_cast<int32_t>(std::min(from.y, to.y)) - dotSize,
                                    static_cast<int32_t>(std::max(from.x, to.x)) + dotSize,
                                    static_cast<int32_t>(std::max(from.y, to.y)) + dotSize});
            }
            else if (showUnitDots && dotSize > 0)
            {
                const auto centreX = static_cast<int32_t>(ze::detail::HeldCoordinate(cx + dotRadius * dirX));
                const auto centreY = static_cast<int32_t>(ze::detail::HeldCoordinate(cy + dotRadius * dirY));
                const ZeRect rect{centreX - dotSize / 2, centreY - dotSize / 2, centreX - dotSize / 2 + dotSize - 1,
                                  centreY - dotSize / 2 + dotSize - 1};
                dots.Add(Dot{rect});
                Include(box, rect);
            }
            if (showUnitText && unitFace != nullptr)
            {
                // Labels go beyond the dots when these are shown. A width of 50, distance 5, dots
                // of 3 + 4 and a line height of 14 give 25 + 5 + 7 + 7 = 44.
                const double radius = w / 2 + unitDistanceScaled +
                                      (showUnitDots ? dotDistance + dotSize + dotLength : 0) + unitLineHeight / 2;
                // A stretch far off its range places the label beyond any picture.
                const auto ax =
                    static_cast<int32_t>(ze::detail::HeldCoordinate(cx - std::sin(t) * unitXStretch * radius));
                const auto ay = static_cast<int32_t>(ze::detail::HeldCoordinate(cy + std::cos(t) * radius));
                int32_t tl = 0;
                int32_t th = 0;
                unitFace->GetTextExtent(labels[j], tl, th);
                ZeRect rect;
                // With an odd count the middle label is at the top and is centred on its point;
                // only this one takes the centre shift. Labels of the first half end at their
                // point and those of the second half begin there, so text grows away from the
                // knob. With four labels, 0 and 1 go left, 2 and 3 right.
                if (n % 2 == 1 && j == n / 2)
                {
                    const int32_t left = ax - tl / 2;
                    const int32_t top = ay - th / 2 + centreShift - unitLineHeight / 5;
                    rect = ZeRect{left, top, left + tl - 1, top + th - 1};
                }
                else if (j < n / 2.0)
                    rect = ZeRect{ax - tl, ay - th / 2, ax - 1, ay - th / 2 + th - 1};
                else
                    rect = ZeRect{ax, ay - th / 2, ax + tl - 1, ay - th / 2 + th - 1};
                texts.Add(Label{rect, labels[j]});
                Include(box, rect);
            }
        }
    }
    box = ZeRect{box.x1 - 16, box.y1 - 16, box.x2 + 16, box.y2 + 16};

    for (int32_t i = 0; i < 2; ++i)
    {
        ZeCustomGUIBorderImage& border = borders[i];
        if (!border.show || border.image.GetWidth() == 0)
            continue;
        // The size is a multiple of the knob's. For a side from 0 to 99 and a size of 1.2 the
        // width is 120 and, unshifted, the image covers 49 - 60 = -11 to 108.
        const int32_t bw = static_cast<int32_t>(std::nearbyint((r.x2 - r.x1 + 1) * border.size));
        const int32_t bh = static_cast<int32_t>(std::nearbyint((r.y2 - r.y1 + 1) * border.size));
        const int32_t left = static_cast<int32_t>(cx) + border.shiftX - bw / 2;
        const int32_t top = static_cast<int32_t>(cy) + border.shiftY - bh / 2;
        borderRects[i] = ZeRect{left, top, left + bw - 1, top + bh - 1};
        Include(box, borderRects[i]);
    }

    // The design size fixes the layer's rectangle and further sizes scale it, so it keeps its
    // proportions although fonts measure differently at each size. The design size must therefore
    // be rendered first. Scaling x2 + 1 and then taking 1 off keeps the width right: 10 to 29 at
    // 1.5 becomes 15 to 44, 30 pixels.
    if (sizeIndex <= 1)
    {
        textLayerRect = box;
        designLayerRect = box;
    }
    else
        textLayerRect = ZeRect{Scaled(designLayerRect.x1, k), Scaled(designLayerRect.y1, k),
                               Scaled(designLayerRect.x2 + 1, k) - 1, Scaled(designLayerRect.y2 + 1, k) - 1};
    const int32_t lw = textLayerRect.GetWidth();
    const int32_t lh = textLayerRect.GetHeight();
    if (lw <= 0 || lh <= 0)
    {
        textLayer.Clear();
        return;
    }
    textLayer.SetSize(lw, lh);
    textLayer.Fill(ZeColor());
    // Everything was measured in GUI coordinates; these offsets move it to the layer's own origin.
    // From here the order is back to front: border images, dots, strokes, labels, name.
    const int32_t ox = -textLayerRect.x1;
    const int32_t oy = -textLayerRect.y1;
    ZeDrawerToZeBitmap layer(&textLayer);
    const double borderAlphaFactor = owner != nullptr ? owner->settings.globalKnobBorders : 1.0;
    for (int32_t i = 0; i < 2; ++i)
    {
        ZeCustomGUIBorderImage& border = borders[i];
        if (!border.show || border.image.GetWidth() == 0)
            continue;
        // A copy again, so that the stored border image stays unadjusted for the next render.
        ZeBitmap adjusted(border.image);
        adjusted.AdjustColors(border.colorAdjustment);
        layer.StretchBlt(Moved(borderRects[i], ox, oy), adjusted,
                         ZeRect::FromSize(adjusted.GetWidth(), adjusted.GetHeight()),
                         Alpha255(border.depth * borderAlphaFactor), BlendMode::Overlay);
    }
    for (const Dot& dot : dots)
        layer.BitBlt(Moved(dot.rect, ox, oy), dotImage, ZePoint{0, 0}, 255, BlendMode::Overlay);
    for (const Stroke& stroke : strokes)
        layer.Line(ZePointD{stroke.from.x + ox, stroke.from.y + oy}, ZePointD{stroke.to.x + ox, stroke.to.y + oy},
                   ZePen{dotColour, std::max(1, dotSize), BlendMode::Overlay});
    if (unitFace != nullptr)
        for (const Label& label : texts)
            layer.AlignedTextOutDirect(*unitFace, Moved(label.rect, ox, oy), label.text, 25, unitColour,
                                       BlendMode::Overlay);
    if (showName && !nameLive && nameFace != nullptr)
        layer.AlignedTextOutDirect(*nameFace, Moved(nameRect, ox, oy), shownName, 9, nameColour, BlendMode::Overlay);

    if (renderToBackground)
    {
        ZeDrawerToZeBitmap(&target).BitBlt(textLayerRect, textLayer, ZePoint{0, 0}, 255, BlendMode::AlphaBlend);
        // Once the layer is part of the background it is emptied, so it cannot be drawn a second
        // time.
        textLayer.Clear();
    }
    else
    {
        // Cutting off the transparent margin shifts the origin by the returned offset. The new
        // rectangle is built completely from the old one before it is assigned, so the order of
        // its parts does not matter.
        const ZePoint offset = textLayer.CropToContent(0, 0);
        textLayerRect = ZeRect{textLayerRect.x1 + offset.x, textLayerRect.y1 + offset.y,
                               textLayerRect.x1 + offset.x + textLayer.GetWidth() - 1,
                               textLayerRect.y1 + offset.y + textLayer.GetHeight() - 1};
    }
}

// ---- [SECTION] canvas paint of the kinds that need no template ----

ZeRect ZeCustomGUIItem::GetCanvasRect(const ZeRect& guiRect, double scale) const
{
    // Position and size are rounded separately, so an item keeps its size on the canvas wherever
    // it stands. At a scale of 0.5, x = 3 and a width of 5 give a left edge of 2 and a width of 2.
    const auto scaled = [scale](int32_t v) { return static_cast<int32_t>(std::nearbyint(v * scale)); };
    const int32_t left = guiRect.x1 + scaled(x);
    const int32_t top = guiRect.y1 + scaled(y);
    return ZeRect{left, top, left + scaled(width) - 1, top + scaled(height) - 1};
}

// Draws only a shadow that is not baked into the background, so that it is not painted twice. The
// overrides call it first, which puts the shadow beneath the item.
void ZeCustomGUIItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    if (!shadowSupport || !showShadow || ShadowInBackground())
        return;
    // Index 0 requests the design size; the resulting image is stretched to the canvas scale below
    // instead of being blurred again for each zoom level.
    UpdateShadow(0);
    if (shadowImage.GetWidth() == 0 || shadowImage.GetHeight() == 0)
        return;
    const auto scaled = [scale](int32_t v) { return static_cast<int32_t>(std::nearbyint(v * scale)); };
    const int32_t left = guiRect.x1 + scaled(shadowRect.x1);
    const int32_t top = guiRect.y1 + scaled(shadowRect.y1);
    const ZeRect destination{left, top, left + scaled(shadowRect.GetWidth()) - 1,
                             top + scaled(shadowRect.GetHeight()) - 1};
    const double global = owner != nullptr ? owner->settings.globalShadows : 1.0;
    drawer.StretchBlt(destination, shadowImage, ZeRect::FromSize(shadowImage.GetWidth(), shadowImage.GetHeight()),
                      Alpha255(global * shadowDepth), BlendMode::AlphaBlend);
}

void ZeCustomGUIAnalyzerItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    // The area is only marked with a translucent rectangle: an alpha of 0x64 is 100 of 255, so the
    // background still shows through. The tuner is marked the same way.
    drawer.FillRectangle(GetCanvasRect(guiRect, scale), ZeColor::FromUInt32(0x640000FFu), BlendMode::AlphaBlend);
}

void ZeCustomGUITunerItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    drawer.FillRectangle(GetCanvasRect(guiRect, scale), ZeColor::FromUInt32(0x640000FFu), BlendMode::AlphaBlend);
}

void ZeCustomGUIImageItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    // A picture rendered into the background is already on the canvas, and drawing it here would
    // blend it twice.
    if (renderToBackground || rendered.GetWidth() == 0 || rendered.GetHeight() == 0)
        return;
    drawer.StretchBlt(GetCanvasRect(guiRect, scale), rendered,
                      ZeRect::FromSize(rendered.GetWidth(), rendered.GetHeight()), 255, Mode(op));
}

void ZeCustomGUITextItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    const ZeRect r = GetCanvasRect(guiRect, scale);
    // Live text is set directly at the canvas scale, so it is not stretched from a smaller image.
    // Otherwise the kept layer is stretched; it is empty when the text went into the background,
    // and then nothing is drawn.
    if (live)
    {
        if (owner == nullptr || font < 0 || font >= ZeCustomGUI::kFontCount)
            return;
        ZeCustomGUIFont& style = owner->GetFont(font);
        // The canvas font has to be prepared for this scale before it is fetched on the next line.
        style.PrepareCanvasFont(scale);
        drawer.AlignedTextOut(style.GetCanvasFont(), r, GetShownText(),
                              static_cast<uint8_t>(8 + std::clamp(layout, 0, 2)),
                              WithAlpha(color, GlobalText(owner) * depth), BlendMode::AlphaBlend);
    }
    else if (textLayer.GetWidth() > 0 && textLayer.GetHeight() > 0)
        drawer.StretchBlt(r, textLayer, ZeRect::FromSize(textLayer.GetWidth(), textLayer.GetHeight()), 255,
                          BlendMode::AlphaBlend);
}

void ZeCustomGUINeedleItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    const int32_t count = owner != nullptr && owner->plugin != nullptr ? owner->plugin->GetMultiParameterCount() : 0;
    // The stored target itself is corrected, not just a local copy: a target of 5 with three
    // multiparameters becomes 2, and with none, or without a plugin, it becomes -1 and no needle
    // is drawn.
    target = std::max(-1, std::min(target, count - 1));
    if (target < 0)
        return;
    const ZeRect r = GetCanvasRect(guiRect, scale);
    // The guard has to stay in scope until the line is drawn, as it limits drawing to the item's
    // rectangle.
    const ZeDrawerStateGuard clip(drawer, r);
    if (clip.IsEmpty())
        return;
    const double w = std::nearbyint(width * scale);
    const double h = std::nearbyint(height * scale);
    const auto at = [&](double fx, double fy) {
        return ZePointD{std::nearbyint(w * fx + r.x1), std::nearbyint(h * fy + r.y1)};
    };
    const ZePointD centre = at(centerX, centerY);
    const ZePointD minimum = at(minX, minY);
    const ZePointD maximum = at(maxX, maxY);
    // owner needs no test here: a target of 0 or more means the count was at least 1, which
    // requires an owner with a plugin.
    const double v = std::clamp(owner->previewValue, 0.0, 1.0);
    // Blends the two end directions and then stretches the result to the length of the minimum
    // arm, so the tip follows an arc, not the straight line between the ends. With arms (-40, 0)
    // and (0, -40) the value 0.5 gives (-20, -20), lengthened from 28.3 to 40. The maximum point
    // thus sets a direction only.
    const double dx = (1 - v) * (minimum.x - centre.x) + v * (maximum.x - centre.x);
    const double dy = (1 - v) * (minimum.y - centre.y) + v * (maximum.y - centre.y);
    const double length = std::hypot(minimum.x - centre.x, minimum.y - centre.y);
    // When both ends lie exactly opposite, the middle value gives a zero vector. The lower limit
    // avoids dividing by zero, and the needle shrinks to a point at the centre.
    const double norm = std::max(1e-10, std::hypot(dx, dy));
    const ZePointD end{centre.x + dx / norm * length, centre.y + dy / norm * length};
    drawer.Line(
        centre, end,
        ZePen{color, std::max(1, static_cast<int32_t>(std::nearbyint(lineSize * scale))), BlendMode::AlphaBlend});
}
