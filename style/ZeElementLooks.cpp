// ZeElementLooks: loading the looks of a style definition, the kind metrics, and painting frames and captions.
//
// [SECTION] Captions and frames
// [SECTION] Buttons, check boxes, item lists
// [SECTION] Scroll bars
// [SECTION] Trackers and progress bars
// [SECTION] Knobs and rotators
// [SECTION] The whole record
#include "style/ZeElementLooks.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "core/text/ZeString.h"
#include "drawing/ZeDrawer.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLKeywords.h"
#include "style/ZeXMLStyle.h"
#include "style/ZeXMLStyle_Internal.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// GetAttribute() takes no name: it returns the attribute that the HasAttribute call before it
// found, so no other lookup on the element may come between the two.
int32_t ReadInt(ZeXMLElement& element, const char* name, int32_t defaultValue)
{
    return element.HasAttribute(ZeHashedString(ZeString::FromUTF8(name))) ? element.GetAttribute().ToInt()
                                                                          : defaultValue;
}

/// A length, or an amount added to one, within ze::detail::kMaxStyleLength.
int32_t ReadLength(ZeXMLElement& element, const char* name, int32_t defaultValue)
{
    return element.HasAttribute(ZeHashedString(ZeString::FromUTF8(name))) ? ze::detail::StyleLengthAttribute(element)
                                                                          : defaultValue;
}

/// A ratio or an angle, within ze::detail::kMaxStyleFactor.
double ReadFactor(ZeXMLElement& element, const char* name, double defaultValue)
{
    return element.HasAttribute(ZeHashedString(ZeString::FromUTF8(name)))
               ? ze::detail::StyleFactorAttribute(element, defaultValue)
               : defaultValue;
}

bool ReadBool(ZeXMLElement& element, const char* name, bool defaultValue)
{
    return ReadInt(element, name, defaultValue ? 1 : 0) != 0;
}

// A missing sub-item is added to the definition, so loaders can run on an empty element and take
// their defaults. Where absence itself matters, the callers use FindSubItem instead, which leaves
// the tree as it is.
ZeXMLElement& Sub(ZeXMLElement& element, const char* name)
{
    return *element.FindOrAddSubItem(ZeString::FromUTF8(name));
}

/// Clears the states, then reads them from the named sub-item (added when missing).
void LoadStates(ZeElementStates& states, ZeXMLElement& element, const char* name, ZeXMLStyle& style, int32_t mode)
{
    states.Clear();
    states.Load(Sub(element, name), style, mode);
}

/// An element that is present and has at least one attribute or sub-item.
bool HasContent(ZeXMLElement* element) noexcept
{
    // Lets an empty element count as absent, so that an empty "vtracker" still gets the turned
    // horizontal look.
    return element != nullptr && (element->GetAttributeCount() > 0 || element->GetSubItemCount() > 0);
}
} // namespace

// [SECTION] Captions and frames

int32_t ZeCaptionLook::FontFromName(const ZeString& name) noexcept
{
    // The index in kZeStdFontNames is the font number; an unknown name ends at 0, the normal font.
    for (int32_t i = 0; i < kZeStdFontCount; ++i)
        if (name.EqualsNoCase(ZeString::FromUTF8(kZeStdFontNames[i])))
            return i;
    return 0;
}

// The factor f is the oversampling of the frame picture's first layer, passed in by
// ZeFrameLook::Load. Below 2 the picture's fixed edges keep their size and what lies beyond them
// is scaled; from 2 up each measure is scaled whole and divided by f. The states are loaded first
// because the fixed edges come from their normal shape.
void ZeCaptionLook::Load(ZeXMLElement& e, ZeXMLStyle& style, int32_t f)
{
    states.Clear();
    states.Load(e, style, f > 1 ? 1 : 0);
    textColorBW = ReadBool(e, "captiontextcolorbw", true);
    captionFont = FontFromName(e.GetAttributeString(ZeHashedString("captionfont"), ZeString("normal")));
    const int32_t h0 = ReadLength(e, "captionheight", 0);
    topBorder = ReadLength(e, "topborder", 0);
    // Falls back to the caption height just read, so a style that gives one height uses it for
    // both.
    const int32_t i0 = ReadLength(e, "captionimageheight", h0);
    contentTopBorder = ReadLength(e, "contenttopborder", 0);
    contentBottomBorder = ReadLength(e, "contentbottomborder", 0);
    contentLeftBorder = ReadLength(e, "contentleftborder", 0);
    contentRightBorder = ReadLength(e, "contentrightborder", 0);
    // The four resize flags have an effect in the branch for f below 2; oversampled pictures scale
    // without them.
    const bool resizeLeft = ReadBool(e, "resizeleftborder", true);
    const bool resizeRight = ReadBool(e, "resizerightborder", true);
    const bool resizeTop = ReadBool(e, "resizetopborder", false);
    const bool resizeBottom = ReadBool(e, "resizebottomborder", false);
    captionHeight = h0;
    captionImageHeight = i0;
    if (f < 2)
    {
        const ZeShapeSettings& shape = states.GetImage(ZeElementStates::Normal).shape;
        // The fixed left edge of the shape. A content border at least this wide keeps the edge and
        // scales the rest: with an edge of 4 and a border of 10, and ScaleX turning 6 into 9, the
        // result is 13. A narrower border lies inside the edge and stays unscaled.
        const int32_t l = shape.rectangleOffsetX + shape.rectangleBorderX;
        if (resizeLeft && contentLeftBorder >= l)
            contentLeftBorder = l + style.ScaleX(contentLeftBorder - l);
        // The offset is subtracted here and added on the left: moving the rectangle to the right
        // widens one side by what the other loses.
        const int32_t r = shape.rectangleBorderX - shape.rectangleOffsetX;
        if (resizeRight && contentRightBorder >= r)
            contentRightBorder = r + style.ScaleX(contentRightBorder - r);
        // The part of the caption picture between its top and bottom content borders; it scales
        // while both borders keep their size. Height 30 with borders 4 and 2 leaves 24, and at
        // double scale gives 6 + 48 = 54. This must run before the two borders are rescaled below,
        // or they would count with their new sizes.
        const int32_t t = captionImageHeight - contentTopBorder - contentBottomBorder;
        if (t >= 0)
            captionImageHeight = contentTopBorder + contentBottomBorder + style.ScaleY(t);
        // What the caption has beyond its picture scales separately and is added to the finished
        // picture height. A caption of 34 over a picture of 30 adds 8 at double scale; a picture
        // higher than the caption adds nothing.
        captionHeight = captionImageHeight + style.ScaleY(std::max(0, h0 - i0));
        const int32_t a = shape.rectangleOffsetY + shape.rectangleBorderY;
        if (resizeTop && contentTopBorder >= a)
            contentTopBorder = a + style.ScaleY(contentTopBorder - a);
        // The bottom has no fixed edge to keep, so the whole border scales.
        if (resizeBottom)
            contentBottomBorder = style.ScaleY(contentBottomBorder);
        topBorder = style.ScaleY(topBorder);
    }
    else
    {
        // Scaling before dividing loses less to integer division: 25 at double scale and f = 2
        // gives 50 / 2 = 25, while dividing first would give 12 and then 24.
        captionHeight = style.ScaleY(captionHeight) / f;
        topBorder = style.ScaleY(topBorder) / f;
        captionImageHeight = style.ScaleY(captionImageHeight) / f;
        contentTopBorder = style.ScaleY(contentTopBorder) / f;
        contentBottomBorder = style.ScaleY(contentBottomBorder) / f;
        contentLeftBorder = style.ScaleX(contentLeftBorder) / f;
        contentRightBorder = style.ScaleX(contentRightBorder) / f;
    }
    // Read after the scaling steps and kept in the units of the style definition.
    captionTextOffset = ReadLength(e, "captiontextoffset", 0);
    backgroundUnderCaption = ReadBool(e, "backgroundundercaption", false);
    paintHighCaption = ReadBool(e, "painthighcaption", true);
    centerText = ReadBool(e, "centertext", true);
}

// Empties the pictures and leaves the captions' measures and flags alone; ZeCaptionLook::Load
// assigns those anew.
void ZeFrameLook::Clear() noexcept
{
    image.Clear();
    for (ZeCaptionLook& caption : captions)
        caption.states.Clear();
}

// The frame picture has to be loaded before the captions, since the oversampling of its first
// layer decides how they scale. A picture without layers counts as not oversampled.
void ZeFrameLook::Load(ZeXMLElement& e, ZeXMLStyle& style)
{
    Clear();
    image.Load(Sub(e, "image"), style, 0);
    ZeStateImage& normal = image.GetImage(ZeElementStates::Normal);
    const int32_t f = normal.HasLayers() ? normal.GetLayer(0).geometry.oversampling : 1;
    captions[0].Load(Sub(e, "smallcaption"), style, f);
    captions[1].Load(Sub(e, "normalcaption"), style, f);
    captions[2].Load(Sub(e, "largecaption"), style, f);
}

// Types 1, 2 and 3 are the small, normal and large caption. Any other type gives null, which Paint
// takes as a frame without a caption.
ZeCaptionLook* ZeFrameLook::GetCaption(int32_t captionType) noexcept
{
    return captionType >= 1 && captionType <= 3 ? &captions[captionType - 1] : nullptr;
}

// Widens the border by as much as a distance of 8 grows under the style's scale: if 8 becomes 12,
// the border gains 4 on that axis. Frames with an oversampled picture keep their border. The
// metrics must already hold the frame's own border, because the growth is added to it.
void ZeFrameLook::AdjustCaptionArea(ZeKindMetrics& metrics, ZeXMLStyle& style)
{
    ZeStateImage& normal = image.GetImage(ZeElementStates::Normal);
    if (normal.HasLayers() && normal.GetLayer(0).geometry.oversampling > 1)
        return;
    const int32_t sx = style.ScaleX(8);
    const int32_t sy = style.ScaleY(8);
    // With no growth on either axis the border stays as loaded.
    if (sx <= 8 && sy <= 8)
        return;
    metrics.border = {metrics.border.x + sx - 8, metrics.border.y + sy - 8};
}

// Paints the frame and its caption in one of two ways: side by side without overlap, or the
// caption laid over a full-size frame. The result is 0 on every path.
int32_t ZeFrameLook::Paint(const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect r, uint8_t flags, int32_t captionType,
                           bool collapsed) noexcept
{
    ZeCaptionLook* caption = GetCaption(captionType);
    if (caption == nullptr)
    {
        image.Paint(target, drawer, r, flags, true);
        return 0;
    }
    const int32_t h = caption->captionImageHeight;
    const ZeRect captionRect{r.x1, r.y1, r.x2, h - 1};
    // Here the two pictures share no row: the caption ends at row h - 1 and the frame picture
    // starts at row h. A collapsed frame shows its caption alone.
    if (caption->backgroundUnderCaption)
    {
        caption->states.Paint(target, drawer, captionRect, flags, true);
        if (!collapsed)
            image.Paint(target, drawer, ZeRect{r.x1, h, r.x2, r.y2}, flags, true);
        return 0;
    }
    // The frame goes first over the whole rectangle, because the caption is painted on top of it.
    image.Paint(target, drawer, r, flags, true);
    const ZeRect oldClip = drawer.GetClipRect();
    // Intersected with the clip already set, so that a partial redraw does not paint outside its
    // own area.
    const ZeRect clip{std::max(oldClip.x1, captionRect.x1), std::max(oldClip.y1, captionRect.y1),
                      std::min(oldClip.x2, captionRect.x2), std::min(oldClip.y2, captionRect.y2)};
    // Leaves before the clip is changed, so there is nothing to restore on this path.
    if (clip.IsEmpty())
        return 0;
    drawer.SetClipRect(clip);
    // A high caption is laid out over 257 rows, since both end rows belong to a rectangle, and the
    // clip shows the part within the caption. The picture is thus cut off at the caption's lower
    // edge instead of being fitted to its height.
    const ZeRect painted = caption->paintHighCaption ? ZeRect{r.x1, r.y1, r.x2, r.y1 + 256} : captionRect;
    caption->states.Paint(target, drawer, painted, flags, true);
    // Painting after this caption relies on the caller's clip being back in place.
    drawer.SetClipRect(oldClip);
    return 0;
}

// [SECTION] Buttons, check boxes, item lists

void ZeButtonLook::Load(ZeXMLElement& e, ZeXMLStyle& style)
{
    LoadStates(image, e, "image", style, 0);
    contentMoveX = ReadLength(e, "contentmovex", 0);
    contentMoveY = ReadLength(e, "contentmovey", 0);
}

void ZeCheckLook::Load(ZeXMLElement& e, ZeXMLStyle& style)
{
    LoadStates(image, e, "image", style, 0);
    LoadStates(on, e, "on", style, 1);
    LoadStates(off, e, "off", style, 1);
    LoadStates(grayed, e, "grayed", style, 1);
    // Kept unscaled; ZeStyleLooks::Load counts it together with the width of the "on" mark when it
    // makes room beside the text.
    contentSpace = ReadLength(e, "contentspace", 2);
}

// State 1 is on and 2 is grayed; 0 and any unknown value show the off mark.
ZeElementStates& ZeCheckLook::ForCheckState(int32_t state) noexcept
{
    return state == 1 ? on : state == 2 ? grayed : off;
}

void ZeItemListLook::Load(ZeXMLElement& e, ZeXMLStyle& style)
{
    LoadStates(image, e, "image", style, 0);
    LoadStates(item, e, "item", style, 0);
    LoadStates(selectedItem, e, "selecteditem", style, 0);
}

// [SECTION] Scroll bars

void ZeScrollBarLook::Clear() noexcept
{
    for (ZeElementStates* states : {&image, &locator, &darkImage, &darkLocator})
        states->Clear();
    // The dark variants are loaded when the style has them, so without this reset a reload could
    // keep the flags of the style loaded before.
    hasDarkImage = hasDarkLocator = false;
}

void ZeScrollBarLook::Load(ZeXMLElement& e, ZeXMLStyle& style)
{
    Clear();
    image.Load(Sub(e, "image"), style, 1);
    locator.Load(Sub(e, "locator"), style, 1);
    // Without dark variants the ordinary states paint on dark parents too (ImageFor, LocatorFor).
    if (ZeXMLElement* item = e.FindSubItem(ZeString("imagedark")))
    {
        // Looked up without being added: a missing element has to stay distinguishable from an
        // empty one, and the flag records which it was.
        darkImage.Load(*item, style, 1);
        hasDarkImage = true;
    }
    if (ZeXMLElement* item = e.FindSubItem(ZeString("locatordark")))
    {
        darkLocator.Load(*item, style, 1);
        hasDarkLocator = true;
    }
    // One number serves both directions; the two results differ when the style scales its axes
    // differently.
    const int32_t a = ReadLength(e, "arrowsize", 16);
    arrowSize = {style.ScaleX(a), style.ScaleY(a)};
    scrollBarSize = style.ScaleX(ReadLength(e, "scrollbarsize", 12));
    ZeStateImage& normal = locator.GetImage(ZeElementStates::Normal);
    // The locator may not shrink below its own picture, nor below 16 on either axis: a picture of
    // 10 by 40 gives 16 by 40 before scaling. Without a picture it is 16 by 16.
    int32_t w = 16;
    int32_t h = 16;
    if (normal.HasLayers())
    {
        w = normal.GetLayer(0).picture.GetWidth();
        h = normal.GetLayer(0).picture.GetHeight();
    }
    locatorMinimum = {style.ScaleX(std::max(16, w)), style.ScaleY(std::max(16, h))};
}

// [SECTION] Trackers and progress bars

void ZeTrackerLook::Clear() noexcept
{
    image.Clear();
    selector.Clear();
    valueButton.Clear();
    pointer.Clear();
}

void ZeTrackerLook::Load(ZeXMLElement& e, ZeXMLStyle& style)
{
    Clear();
    image.Load(Sub(e, "image"), style, 0);
    selector.Load(Sub(e, "selector"), style, 0);
    selectorOverlay = ReadLength(e, "selectoroverlay", 0);
    borderSize = ReadLength(e, "bordersize", 0);
    valueBorderSize = ReadLength(e, "valuebordersize", 0);
    valueButtonEnabled = ReadBool(e, "enablevaluebutton", false);
    if (valueButtonEnabled)
    {
        valueButton.Load(Sub(e, "valuebutton"), style, 0);
        ZeStateImage& normal = valueButton.GetImage(ZeElementStates::Normal);
        // The floor of 60 applies before scaling, so 45 becomes 60 and 80 stays 80, each then
        // scaled. The layer and the shape both get it, because ComputeGeometry takes the button's
        // width from the shape size.
        if (normal.HasLayers())
            normal.GetLayer(0).geometry.minWidth = style.ScaleX(std::max(normal.GetLayer(0).geometry.minWidth, 60));
        normal.shape.width = style.ScaleX(std::max(normal.shape.width, 60));
    }
    pointerEnabled = ReadBool(e, "enablepointer", false);
    if (pointerEnabled)
    {
        // Without a pointer these two keep their former values; the code that uses them checks
        // pointerEnabled first.
        resizePointerX = ReadInt(e, "resizepointerx", 1);
        resizePointerY = ReadInt(e, "resizepointery", 1);
        pointer.Load(Sub(e, "pointer"), style, 0);
    }
}

// Value 0 gives start, and the fraction is cut off: with start 10 and end 110, value 0.5 gives 10
// + 49 = 59. For an upright tracker end lies above start, so the product is negative and larger
// values stand higher.
int32_t ZeTrackerLook::Geometry::PositionOf(double value) const noexcept
{
    return start + static_cast<int32_t>((end - start - 1) * value);
}

// Divides the rectangle in steps, each working on what the one before left: the value button is
// cut off, then the border, and then the travel from start to end is shortened for the pointer and
// the value border. Paint calls it on each run and keeps no geometry between calls.
ZeTrackerLook::Geometry ZeTrackerLook::ComputeGeometry(ZeRect r, bool show, ZeXMLStyle& style) noexcept
{
    Geometry g;
    if (show && valueButtonEnabled)
    {
        const ZePoint size = valueButton.GetImage(ZeElementStates::Normal).GetShapeSize();
        if (vertical)
        {
            // An upright tracker has its button at the bottom over the full width, never lower
            // than the scaled 16, and the track ends one row above it.
            const int32_t h = std::max(style.ScaleY(16), size.y);
            g.valueButton = ZeRect{r.x1, r.y2 - h, r.x2, r.y2};
            r.y2 = g.valueButton.y1 - 1;
        }
        else if (size.x * 1.3 <= r.GetWidth())
        {
            // Reached when the control is at least 1.3 times as wide as the button, so a button of
            // 100 needs 130. In a narrower control the button's rectangle stays empty, Paint
            // leaves it out and the track gets the whole width.
            g.valueButton = ZeRect{r.x2 - size.x, r.y1, r.x2, r.y2};
            r.x2 = g.valueButton.x1 - 1;
        }
    }
    if (vertical)
    {
        r.y1 += borderSize;
        r.y2 -= borderSize;
        // Start is the bottom and end the top, so that values grow upwards; the steps below
        // therefore move start up and end down.
        g.start = r.y2;
        g.end = r.y1;
    }
    else
    {
        r.x1 += borderSize;
        r.x2 -= borderSize;
        g.start = r.x1;
        g.end = r.x2;
    }
    if (pointerEnabled)
    {
        ZePoint size = pointer.GetImage(ZeElementStates::Normal).GetShapeSize();
        if (vertical)
        {
            const int32_t w = r.GetWidth();
            // A pointer thinner than the track is enlarged to the track's width; a thicker one
            // keeps its size. The test for a positive width also protects the division below.
            if (resizePointerX != 0 && size.x > 0 && size.x < w)
            {
                // The length grows in proportion and has to be computed before size.x is
                // overwritten, since it divides by the old width. A pointer of 20 by 40 on a track
                // 30 wide becomes (30 * 41 - 1) / 20 = 61 long.
                if (resizePointerY != 0)
                    size.y = (w * (size.y + 1) - 1) / size.x;
                size.x = w;
            }
            // Half the pointer's length is taken from both ends of the travel, because the pointer
            // is centred on its position and would otherwise stick out of the track.
            g.start -= size.y / 2;
            g.end += size.y / 2;
        }
        else
        {
            const int32_t h = r.GetHeight();
            if (resizePointerY != 0 && size.y > 0 && size.y < h)
            {
                if (resizePointerX != 0)
                    size.x = ((size.x + 1) * h - 1) / size.y;
                size.y = h;
            }
            g.start += size.x / 2;
            g.end -= size.x / 2;
        }
        // Paint draws with this size, so the pointer matches the travel that was shortened for it.
        g.pointerSize = size;
    }
    if (vertical)
    {
        // Shortens the travel and not the track, which is painted up to its ends.
        g.start -= valueBorderSize;
        g.end += valueBorderSize;
    }
    else
    {
        g.start += valueBorderSize;
        g.end -= valueBorderSize;
    }
    g.track = r;
    return g;
}

namespace
{
/// Paints the states over rect, clipped to the part (nothing when the part misses the clip).
void PaintClipped(ZeElementStates& states, const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, ZeRect part,
                  uint8_t flags) noexcept
{
    // The states are laid out over the full rectangle and the clip picks the visible part. Parts
    // painted by separate calls thus fit together at their seams, where fitting the picture into
    // each part would distort it.
    const ZeRect old = drawer.GetClipRect();
    const ZeRect clip{std::max(old.x1, part.x1), std::max(old.y1, part.y1), std::min(old.x2, part.x2),
                      std::min(old.y2, part.y2)};
    if (clip.IsEmpty())
        return;
    drawer.SetClipRect(clip);
    states.Paint(target, drawer, rect, flags, true);
    drawer.SetClipRect(old);
}
} // namespace

// Paints the value button, the track, the selected range and then the pointers. The range runs
// from x to a, and kNoValue leaves that side open. Returns true when no pointers were painted and
// the contents are still to be drawn; returns false after the pointers, when the contents
// callback, if there is one, has already run.
bool ZeTrackerLook::Paint(const ZeStandardLookRequest& request, ZeDrawer& drawer, double x, double a, ZeRect rect,
                          uint8_t flags, bool show, bool progressBar, ZeXMLStyle& style) noexcept
{
    ZeStyleTarget fallback;
    // A request without a target is painted with a default one, which has to live as long as the
    // reference.
    const ZeStyleTarget& target = request.target != nullptr ? *request.target : fallback;
    const Geometry g = ComputeGeometry(rect, show, style);
    if (!g.valueButton.IsEmpty())
        valueButton.Paint(target, drawer, g.valueButton, flags, true);
    ZeRect track = g.track;
    int32_t c = 0;
    int32_t d = 0;
    if (vertical)
    {
        // An open side extends to the edge of the track. Upright, c is the upper edge and so comes
        // from a, the horizontal far end, while d comes from x. Horizontally, with x missing and a
        // at pixel 60, the range runs from track.x1 to 60.
        c = a != kNoValue ? g.PositionOf(a) : track.y1;
        d = x != kNoValue ? g.PositionOf(x) : track.y2;
    }
    else
    {
        c = x != kNoValue ? g.PositionOf(x) : track.x1;
        d = a != kNoValue ? g.PositionOf(a) : track.x2;
    }
    if (pointerEnabled && resizePointerY == 0)
    {
        // The track keeps its picture's natural thickness, centred across the axis.
        const ZePoint natural = image.GetImage(ZeElementStates::Normal).GetShapeSize();
        if (vertical)
        {
            // The 1 is added because both end pixels belong to the rectangle: a track from 0 to 29
            // with a natural width of 10 gives (0 + 29 + 1 - 10) / 2 = 10, so it covers 10 to 19.
            track.x1 = (track.x1 + track.x2 + 1 - natural.x) / 2;
            track.x2 = track.x1 + natural.x - 1;
        }
        else
        {
            track.y1 = (track.y1 + track.y2 + 1 - natural.y) / 2;
            track.y2 = track.y1 + natural.y - 1;
        }
    }
    // The parts before and after stop one pixel short of c and d, so the three rectangles cover
    // the track without overlapping.
    const ZeRect before =
        vertical ? ZeRect{track.x1, track.y1, track.x2, c - 1} : ZeRect{track.x1, track.y1, c - 1, track.y2};
    const ZeRect after =
        vertical ? ZeRect{track.x1, d + 1, track.x2, track.y2} : ZeRect{d + 1, track.y1, track.x2, track.y2};
    const ZeRect selected = vertical ? ZeRect{track.x1, c, track.x2, d} : ZeRect{c, track.y1, d, track.y2};
    // With overlay the track picture also lies under the selector; otherwise it is left out there,
    // which shows when the selector is partly transparent.
    if (selectorOverlay != 0)
        image.Paint(target, drawer, track, flags, true);
    else
    {
        PaintClipped(image, target, drawer, track, before, flags);
        PaintClipped(image, target, drawer, track, after, flags);
    }
    PaintClipped(selector, target, drawer, track, selected, flags);
    // Progress bars stop here even if their style enables a pointer.
    if (!pointerEnabled || progressBar)
        return true;
    auto paintPointer = [&](int32_t position)
    {
        const ZePoint size = g.pointerSize;
        // The position along the axis is fixed first and the pointer is centred on it; the other
        // axis is centred on the track, which may have been narrowed above.
        ZeRect r = vertical ? ZeRect{0, position - size.y / 2, 0, 0} : ZeRect{position - size.x / 2, 0, 0, 0};
        if (vertical)
        {
            r.x1 = (track.x1 + track.x2 + 1 - size.x) / 2;
            r.y2 = r.y1 + size.y - 1;
        }
        else
        {
            r.y1 = (track.y1 + track.y2 + 1 - size.y) / 2;
            r.x2 = r.x1 + size.x - 1;
        }
        r.x2 = r.x1 + size.x - 1;
        r.y2 = r.y1 + size.y - 1;
        pointer.Paint(target, drawer, r, flags, true);
    };
    if (x != kNoValue || a != kNoValue)
        paintPointer(vertical ? c : d);
    // With both values set, the pointer of x is painted after that of a and covers it where they
    // meet.
    if (x != kNoValue && a != kNoValue)
        paintPointer(vertical ? d : c);
    // The value text goes over the pointers: a pointer standing on it must not hide the value.
    if (request.paintContents != nullptr)
        request.paintContents(request.paintContext, drawer);
    return false;
}

// [SECTION] Knobs and rotators

void ZeKnobLook::Clear() noexcept
{
    // The flags are reset together with the pictures, as Load fills several of the pictures on
    // condition and Paint goes by the flags.
    for (ZeElementStates* states : {&image, &center, &selector, &arc, &background, &valueButton})
        states->Clear();
    hasCenter = hasArc = hasBackground = valueButtonEnabled = pointerEnabled = multiImage = false;
}

void ZeKnobLook::Load(ZeXMLElement& e, ZeXMLStyle& style, bool rotator)
{
    Clear();
    if (ZeXMLElement* item = e.FindSubItem(ZeString("image")))
    {
        image.Load(*item, style, -1);
        ZeXMLElement* centerItem = e.FindSubItem(ZeString("imagecenter"));
        // The centre picture needs both the flag and its element, and is looked for when there is
        // a main picture; the flag alone would leave Paint with an empty picture.
        hasCenter = ReadBool(e, "hascenterimage", false) && centerItem != nullptr;
        if (hasCenter)
            center.Load(*centerItem, style, -1);
    }
    if (ZeXMLElement* item = e.FindSubItem(ZeString("selector")))
        selector.Load(*item, style, -1);
    enabled = ReadBool(e, "enabled", false);
    hasArc = ReadBool(e, "hasarc", false);
    if (hasArc)
        arc.Load(Sub(e, "imagearc"), style, 1);
    hasBackground = ReadBool(e, "hasbackground", false);
    if (hasBackground)
        background.Load(Sub(e, "imagebackground"), style, 1);
    // The default is a quarter of pi, or 45 degrees, left free on both sides of the bottom, so the
    // value sweeps 360 - 2 * 45 = 270 degrees.
    baseAngle = ReadFactor(e, "baseangle", 0.7853981633974483);
    selectorRatio = ReadFactor(e, "selectorratio", 0.5);
    valueButtonEnabled = ReadBool(e, "enablevaluebutton", false);
    pointerEnabled = ReadBool(e, "enablepointer", false);
    multiImage = ReadBool(e, "enablemultiimage", false);
    const bool rotation = ReadBool(e, "enablerotation", false);
    centerText = ReadBool(e, "centertext", true);
    upperCaseName = ReadBool(e, "uppercasename", true);
    valueButtonOffsetX = ReadLength(e, "valuebuttonoffsetx", 0);
    valueButtonOffsetY = ReadLength(e, "valuebuttonoffsety", 0);
    // large1 for a rotator, bold for a knob; units in the normal font.
    labelFont = e.GetAttributeStdFont(ZeHashedString("fontlabel"), rotator ? 4 : 1);
    unitsFont = e.GetAttributeStdFont(ZeHashedString("fontunits"), 0);
    const ZeImageRecolor fresh;
    ZeImageRecolor::Load(labelRecolor, e, style, fresh, "label");
    ZeImageRecolor::Load(unitsRecolor, e, style, fresh, "units");
    valueAlpha = static_cast<uint8_t>(ReadInt(e, "valuealpha", 255));
    valueLightness = ReadLength(e, "valuelightness", 0);
    if (valueButtonEnabled)
    {
        valueButton.Load(Sub(e, "valuebutton"), style, 0);
        ZeStateImage& normal = valueButton.GetImage(ZeElementStates::Normal);
        if (normal.HasLayers())
            normal.GetLayer(0).geometry.minWidth = style.ScaleX(std::max(normal.GetLayer(0).geometry.minWidth, 60));
        normal.shape.width = style.ScaleX(std::max(normal.shape.width, 60));
    }
    // The states are given the addresses of this look's own value fields, which Paint fills before
    // painting. A look that is moved or copied afterwards would leave them pointing at the old
    // object.
    image.SetRotation(&currentValue, &currentDefault, rotation, false, baseAngle);
    if (hasCenter)
        center.SetRotation(&currentValue, &currentDefault, rotation, false, baseAngle);
    // The arc does not turn with the value; it gets the other flag instead.
    if (hasArc)
        arc.SetRotation(&currentValue, &currentDefault, false, true, baseAngle);
    for (ZeElementStates* states : {&image, &center})
        for (int32_t i = 0; i < ZeElementStates::StateCount; ++i)
        {
            // Scaling 100 shows how the style scales. Pictures in several sizes have their
            // oversampling reduced at 100 or below, and single pictures are scaled at anything but
            // 100. In the two remaining cases the layers stay as loaded.
            if (multiImage && style.ScaleX(100) <= 100)
                ZeStateImage::ReduceOversampling(states->GetImage(i));
            else if (!multiImage && style.ScaleX(100) != 100)
                ZeStateImage::ScaleLayers(states->GetImage(i), style);
        }
}

// The picture's height without its oversampling, then scaled: 256 rows at oversampling 4 give 64
// before the scale. The client rectangle, the minimal size and Paint all use this value, so they
// agree on where the dial ends.
int32_t ZeKnobLook::GetKnobSize(ZeXMLStyle& style) noexcept
{
    ZeStateImage& normal = image.GetImage(ZeElementStates::Normal);
    if (!normal.HasLayers())
        return style.ScaleY(0);
    const ZeStateImageLayer& layer = normal.GetLayer(0);
    // Keeps the division valid when the oversampling is 0.
    const int32_t o = std::max(layer.geometry.oversampling, 1);
    // A strip of frames is as high as it is wide.
    const int32_t height = normal.GetNominalSize().y;
    return style.ScaleY(height / o);
}

// The area for the contents has the dial's height and is centred in the control: height 60 and a
// dial of 40 give rows 10 to 49. With a value button it starts at the dial's last column,
// otherwise at the left edge, and the scaled border is taken off all sides.
ZeRect ZeKnobLook::GetClientRect(ZeXMLStyle& style, const ZeStandardLookRequest& request, ZePoint border) noexcept
{
    const int32_t k = GetKnobSize(style);
    const int32_t top = (request.height - k) / 2;
    ZeRect r{valueButtonEnabled ? k - 1 : 0, top, request.width - 1, top + k - 1};
    const int32_t bx = style.ScaleX(border.x);
    const int32_t by = style.ScaleY(border.y);
    return ZeRect{r.x1 + bx, r.y1 + by, r.x2 - bx, r.y2 - by};
}

// The border is scaled here while the content size is taken as given. A dial of 40, content of 50
// by 12 and scaled borders of 2 give a width of 40 + 54 = 94 and a height of 40, the dial being
// higher than 12 + 4.
ZePoint ZeKnobLook::GetMinimalSize(ZeXMLStyle& style, ZePoint border, ZePoint content) noexcept
{
    const int32_t k = GetKnobSize(style);
    const int32_t bx = style.ScaleX(border.x);
    const int32_t by = style.ScaleY(border.y);
    // The dial stands at the left edge and the texts (or the value button) beside it, so the
    // control is as wide as both; a knob with nothing beside its dial is as wide as the dial.
    const int32_t beside = valueButtonEnabled || content.x > 0 ? content.x + 2 * bx : 0;
    return {k + beside, std::max(content.y + 2 * by, k)};
}

void ZeKnobLook::Paint(ZeXMLStyle& style, ZeDrawer& drawer, const ZeStandardLookRequest& request,
                       uint8_t flags) noexcept
{
    ZeStyleTarget fallback;
    const ZeStyleTarget& target = request.target != nullptr ? *request.target : fallback;
    // A knob bound to no value is painted at 0; bound values are limited to the range from 0 to 1
    // on which the angles are based.
    const double v = request.knobBound ? std::clamp(request.knobValue, 0.0, 1.0) : 0.0;
    const double d0 = request.knobBound ? std::clamp(request.knobDefault, 0.0, 1.0) : 0.0;
    const int32_t k = GetKnobSize(style);
    const int32_t y0 = (request.height - k) / 2;
    const int32_t y1 = y0 + k - 1;
    const int32_t cy = (y0 + y1) / 2;
    ZeRect square;
    if (valueButtonEnabled)
    {
        square = ZeRect{0, y0, k - 1, y1};
        // The button is centred on the dial's middle row, moved by its offsets, and reaches from
        // the dial's last column to the right edge of the control.
        const int32_t bh = style.ScaleY(valueButton.GetImage(ZeElementStates::Normal).shape.height);
        const int32_t top = cy + valueButtonOffsetY - bh / 2;
        valueButton.Paint(target, drawer, ZeRect{k - 1 + valueButtonOffsetX, top, request.width - 1, top + bh - 1},
                          flags, true);
    }
    else
    {
        // The knob stands at the left edge: its caption and value text go beside it (the area right
        // of the square is the knob's text area), never over the picture. A control narrower than the
        // knob centres it.
        const int32_t x0 = std::min(0, (request.width - k) / 2);
        square = ZeRect{x0, y0, x0 + k - 1, y1};
    }
    // Taken from the square and not from the control, so picture and pointer follow a dial that
    // stands at the left.
    const int32_t cx = (square.x1 + square.x2) / 2;
    if (hasBackground)
        background.Paint(target, drawer, square, flags, true);

    // The picture fitted into the square, centred on the middle row but not above the square.
    ZeStateImage& normal = image.GetImage(ZeElementStates::Normal);
    int32_t pw = 0;
    int32_t ph = 0;
    if (normal.HasLayers())
    {
        const ZePoint size = normal.GetNominalSize();
        const int32_t o = std::max(normal.GetLayer(0).geometry.oversampling, 1);
        pw = size.x / o;
        ph = size.y / o;
    }
    int32_t a = pw;
    int32_t b = ph;
    if (pw > 0 && ph > 0 && square.GetWidth() > 0 && square.GetHeight() > 0)
    {
        // The larger of the two ratios makes the picture fit on both axes and keeps its
        // proportions: 80 by 40 in a square of 40 gives scale 2 and 40 by 20. A smaller picture is
        // enlarged in the same way. The sizes are tested first because each serves as a divisor
        // here or below.
        const double scale =
            std::max(static_cast<double>(pw) / square.GetWidth(), static_cast<double>(ph) / square.GetHeight());
        a = static_cast<int32_t>(pw / scale);
        b = static_cast<int32_t>(ph / scale);
    }
    const int32_t top = std::max(cy - b / 2, y0);
    const int32_t left = cx - a / 2;
    const ZeRect picture{left, top, left + a - 1, top + b - 1};
    // These must be set before the pictures are painted, as the states read them through the
    // pointers given in Load.
    currentValue = v;
    currentDefault = d0;
    // The centre picture is for values that go both ways from the middle, that is with a default
    // of one half; the tolerance absorbs rounding in the stored default.
    const bool bipolar = hasCenter && request.knobBound && std::fabs(d0 - 0.5) < 1e-5;
    (bipolar ? center : image).Paint(target, drawer, picture, flags, true);
    if (hasArc)
        arc.Paint(target, drawer, picture, flags, true);
    if (pointerEnabled)
    {
        const double pi = 3.14159265358979323846;
        // The angle starts at the left and runs clockwise on the screen. With the default base
        // angle, value 0 gives -45 degrees, at the lower left, 0.5 gives 90 degrees, straight up,
        // and 1 gives 225 degrees, at the lower right.
        const double theta = baseAngle + v * (2 * pi - 2 * baseAngle) - pi / 2;
        const ZePoint size = selector.GetImage(ZeElementStates::Normal).GetShapeSize();
        // The offset is cut to whole pixels before the ratio is applied, and the product is then
        // rounded. With a = 40, value 0 and the default angle, -14.14 becomes -14, and a ratio of
        // 0.5 gives -7.
        const int32_t dx =
            static_cast<int32_t>(std::nearbyint(static_cast<int32_t>(-(a / 2) * std::cos(theta)) * selectorRatio));
        const int32_t dy =
            static_cast<int32_t>(std::nearbyint(static_cast<int32_t>(-(b / 2) * std::sin(theta)) * selectorRatio));
        const int32_t x = cx + dx - size.x / 2;
        const int32_t y = cy + dy - size.y / 2;
        selector.Paint(target, drawer, ZeRect{x, y, x + size.x - 1, y + size.y - 1}, flags, true);
    }
}

// [SECTION] The whole record

ZeKnobLook& ZeStyleLooks::GetKnobLook(bool rotator, int32_t placement) noexcept
{
    // Controls, displays and editors (types 4 to 6) have variants; other placements the plain look.
    if (placement >= 4 && placement <= 6)
        return rotator ? *effectiveRotators[placement - 4] : *effectiveKnobs[placement - 4];
    // The parameter hides the member of the same name, so the member needs "this".
    return rotator ? this->rotator : knob;
}

// Displays and editors go through pointers that Load sets to their own look or to the control's.
// Kinds without a frame give null, which the caller has to expect.
ZeFrameLook* ZeStyleLooks::GetFrameLook(int32_t type) noexcept
{
    switch (static_cast<ZeControlType>(type))
    {
    case ZeControlType::Window: return &window;
    case ZeControlType::Panel: return &panel;
    case ZeControlType::Control: return &control;
    case ZeControlType::Display: return effectiveDisplay;
    case ZeControlType::Editor: return effectiveEditor;
    case ZeControlType::Edit: return &edit;
    case ZeControlType::Menu: return &menu;
    default: return nullptr;
    }
}

// Loads each look from its element of the root and then derives the metrics from the loaded looks,
// so the metrics have to come last. The effective pointers refer to members of this same object; a
// plain copy of it would still point into the original.
void ZeStyleLooks::Load(ZeXMLElement& root, ZeXMLStyle& style, int32_t (&layoutBorders)[25][2])
{
    window.Load(Sub(root, "window"), style);
    panel.Load(Sub(root, "panel"), style);
    control.Load(Sub(root, "control"), style);
    // Looked up without being added, so that a style without this element gets the control's look
    // instead of an empty one.
    if (ZeXMLElement* e = root.FindSubItem(ZeString("display")))
    {
        display.Load(*e, style);
        effectiveDisplay = &display;
    }
    else
        effectiveDisplay = &control;
    if (ZeXMLElement* e = root.FindSubItem(ZeString("editor")))
    {
        editor.Load(*e, style);
        effectiveEditor = &editor;
    }
    else
        effectiveEditor = &control;
    edit.Load(Sub(root, "edit"), style);
    // Cleared first so that nothing from a style loaded before remains, with the edit field's
    // picture standing in until an own element is found.
    value.Clear();
    effectiveValue = &edit.image;
    if (ZeXMLElement* e = root.FindSubItem(ZeString("value")))
    {
        value.Load(*e, style, 0);
        effectiveValue = &value;
    }
    selector.Clear();
    effectiveSelector = &edit.image;
    if (ZeXMLElement* e = root.FindSubItem(ZeString("selector")))
    {
        selector.Load(*e, style, 0);
        effectiveSelector = &selector;
    }
    ZeXMLElement& menuElement = Sub(root, "menu");
    menu.Load(menuElement, style);
    button.Load(Sub(root, "button"), style);
    captionButton.Load(Sub(root, "captionbutton"), style);
    radioButton.Load(Sub(root, "radiobutton"), style);
    checkBox.Load(Sub(root, "checkbox"), style);
    tracker.Load(Sub(root, "tracker"), style);
    // ComputeGeometry and Paint choose the axis by this flag, which ZeTrackerLook::Load does not
    // touch.
    vtracker.vertical = true;
    ZeXMLElement* vertical = root.FindSubItem(ZeString("vtracker"));
    if (HasContent(vertical))
        vtracker.Load(*vertical, style);
    else
    {
        // The horizontal look turned upright; its value button stays as it is.
        vtracker.Load(Sub(root, "tracker"), style);
        // The turn has to follow the load, which refills the pictures in their horizontal form.
        vtracker.image.SwapAxes();
        vtracker.selector.SwapAxes();
        vtracker.pointer.SwapAxes();
    }
    progressBar.Load(Sub(root, "progressbar"), style);
    knob.Load(Sub(root, "knob"), style, false);
    rotator.Load(Sub(root, "rotator"), style, true);
    // Placement variants stand in only when the style has them and enables them.
    struct Variant
    {
        const char* name;
        ZeKnobLook& look;
        ZeKnobLook*& effective;
        ZeKnobLook& plain;
        bool rotator;
    };
    const Variant variants[] = {{"knobincontrol", knobInControl, effectiveKnobs[0], knob, false},
                                {"knobindisplay", knobInDisplay, effectiveKnobs[1], knob, false},
                                {"knobineditor", knobInEditor, effectiveKnobs[2], knob, false},
                                {"rotatorincontrol", rotatorInControl, effectiveRotators[0], rotator, true},
                                {"rotatorindisplay", rotatorInDisplay, effectiveRotators[1], rotator, true},
                                {"rotatorineditor", rotatorInEditor, effectiveRotators[2], rotator, true}};
    for (const Variant& v : variants)
    {
        ZeXMLElement* e = root.FindSubItem(ZeString::FromUTF8(v.name));
        // The plain look is set first, so a missing or disabled variant needs no further step. A
        // disabled one is not loaded at all.
        v.effective = &v.plain;
        if (e != nullptr && ReadBool(*e, "enabled", false))
        {
            v.look.Load(*e, style, v.rotator);
            v.effective = &v.look;
        }
    }
    hScrollBar.Load(Sub(root, "hscrollbar"), style);
    vScrollBar.Load(Sub(root, "vscrollbar"), style);
    tabSet.Load(Sub(root, "tabset"), style);
    menuBar.Load(Sub(root, "menubar"), style);
    {
        // The icons are required: a definition without them cannot paint check boxes in lists and trees.
        ZeXMLElement& icons = Sub(root, "controlcheckbox");
        // Read in the order on, off, grayed; kept by check state (off, on, grayed).
        const char* const names[3] = {"iconon", "iconoff", "icongrayed"};
        // Matches the numbering in ZeCheckLook::ForCheckState: "iconon" goes to slot 1, "iconoff"
        // to 0 and "icongrayed" to 2.
        const int32_t slots[3] = {1, 0, 2};
        ZeString ids[3];
        // All three names are read before the first picture is loaded, so a missing name is
        // noticed while the present icons are still untouched.
        for (int32_t i = 0; i < 3; ++i)
            ids[i] = icons.GetRequiredAttribute(ZeHashedString(ZeString::FromUTF8(names[i]))).ToString();
        for (int32_t i = 0; i < 3; ++i)
            style.LoadAlphaMaskResource(checkIcons[slots[i]], ids[i], true);
        checkIconAlpha = static_cast<uint8_t>(ReadInt(icons, "alpha", 255));
    }
    ZeXMLElement& list = Sub(root, "listcontrol");
    LoadStates(listSelector, list, "selector", style, 0);
    LoadStates(listSelectedItem, list, "selecteditem", style, 0);
    LoadStates(menuSelector, menuElement, "selector", style, 0);
    LoadStates(menuSelectedItem, menuElement, "selecteditem", style, 0);
    ZeXMLElement& tree = Sub(root, "treecontrol");
    treeInvertLineColor = ReadBool(tree, "invertlinecolor", false);
    treeParentCrossOffset = ReadLength(tree, "parentcrossoffset", 3);
    ZeXMLElement& splitter = Sub(root, "splitter");
    LoadStates(splitterV, splitter, "vimage", style, 0);
    LoadStates(splitterH, splitter, "himage", style, 0);

    // Kind metrics: border, offset and invert-clicked flag of the states that paint each kind.
    for (ZeKindMetrics& m : metrics)
        m = ZeKindMetrics{};
    // The numbers come from one set of states, while the stored pointer names the set that paints;
    // the two differ, for example, for tab sets and menu bars, which store their selected item.
    // Without the layout flag the caller's entry in layoutBorders stays as it was.
    auto set = [&](ZeControlType type, ZeElementStates& from, ZeElementStates& painted, bool layout)
    {
        ZeKindMetrics& m = metrics[static_cast<int32_t>(type)];
        m.border = from.border;
        m.contentOffset = from.contentOffset;
        m.invertClicked = from.invertClicked;
        m.states = &painted;
        if (layout)
        {
            layoutBorders[static_cast<int32_t>(type)][0] = from.defaultLayoutBorder.x;
            layoutBorders[static_cast<int32_t>(type)][1] = from.defaultLayoutBorder.y;
        }
    };
    auto frame = [&](ZeControlType type, ZeFrameLook& look, bool layout)
    {
        set(type, look.image, look.image, layout);
        // Has to follow the call above, which overwrites the border that this one widens.
        look.AdjustCaptionArea(metrics[static_cast<int32_t>(type)], style);
    };
    frame(ZeControlType::Window, window, false);
    frame(ZeControlType::Panel, panel, true);
    frame(ZeControlType::Control, control, true);
    frame(ZeControlType::Display, *effectiveDisplay, true);
    frame(ZeControlType::Editor, *effectiveEditor, true);
    set(ZeControlType::Button, button.image, button.image, true);
    set(ZeControlType::CaptionButton, captionButton.image, captionButton.image, true);
    set(ZeControlType::CheckBox, checkBox.image, checkBox.image, true);
    {
        ZeKindMetrics& m = metrics[static_cast<int32_t>(ZeControlType::CheckBox)];
        // Room for the mark and its space, half of it added to the border and the same to the
        // content offset. The 1 rounds an odd sum up: a mark of 13 and a space of 2 give 16 / 2 =
        // 8. This works on the metrics just set for check boxes, so it must stay after them.
        const int32_t grow =
            (checkBox.on.GetImage(ZeElementStates::Normal).shape.width + checkBox.contentSpace + 1) / 2;
        m.border.x += grow;
        m.contentOffset.x += grow;
    }
    set(ZeControlType::Tracker, tracker.image, tracker.MetricStates(), true);
    set(ZeControlType::VTracker, vtracker.image, vtracker.MetricStates(), true);
    set(ZeControlType::ProgressBar, progressBar.image, progressBar.MetricStates(), true);
    set(ZeControlType::Rotator, rotator.image, rotator.MetricStates(), true);
    set(ZeControlType::Knob, knob.image, knob.MetricStates(), true);
    set(ZeControlType::HScrollBar, hScrollBar.image, hScrollBar.image, true);
    set(ZeControlType::VScrollBar, vScrollBar.image, vScrollBar.image, true);
    set(ZeControlType::Edit, edit.image, edit.image, true);
    set(ZeControlType::Switcher, *effectiveValue, *effectiveValue, true);
    set(ZeControlType::Value, *effectiveValue, *effectiveValue, true);
    set(ZeControlType::Selector, *effectiveSelector, *effectiveSelector, true);
    set(ZeControlType::TabSet, tabSet.image, tabSet.selectedItem, true);
    // As with windows, the layout border of menus is left to the caller.
    frame(ZeControlType::Menu, menu, false);
    set(ZeControlType::MenuBar, menuBar.image, menuBar.selectedItem, true);
}
