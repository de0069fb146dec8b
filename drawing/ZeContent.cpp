// ZeContent: setters, copies, measuring, painting and loading of contents; the shared handle ZeContentPtr.
#include "drawing/ZeContent.h"

#include "core/ZeVariant.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeSTMLDocument.h"
#include "drawing/ZeSTMLDocument_Internal.h"
#include "drawing/ZeStdBitmapNames.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "graphics/fonts/ZeTextLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLKeywords.h"

#include <algorithm>

using ze::detail::CombineAlpha;
using ze::detail::FontHeight;
using ze::detail::Keyword;
using ze::detail::PictureSize;

namespace
{
// Returns null when the attribute is missing, so callers can leave their value as it was.
// Otherwise the pointer leads to a string shared by all calls on the same thread: the next call
// overwrites it, so use or copy the text before asking for another attribute.
const ZeString* Attribute(const ZeXMLElement& element, const char* name)
{
    const ZeXMLAttribute* a = element.FindAttribute(ZeHashedString(ZeString::FromUTF8(name)));
    static thread_local ZeString value;
    if (a == nullptr)
        return nullptr;
    value = a->GetValue().ToString();
    return &value;
}

bool Stacked(int32_t arrangement)
{
    // The numbers are those of the switch in Paint: 0 puts the picture right of the text, 1 left
    // of it, 2 below it and 3 above it. Only the last two add heights instead of widths.
    return arrangement == 2 || arrangement == 3;
}
} // namespace

// ---- Construction and setters --------------------------------------------------------------------

ZeContent::ZeContent() = default;

ZeContent::ZeContent(const ZeContent& other)
    : flags(other.flags)
    , text(other.text)
    , textFlags(other.textFlags)
    , textAlpha(other.textAlpha)
    , textColorIndex(other.textColorIndex)
    , textColor(other.textColor)
    , textCallback(other.textCallback)
    , fontIndex(other.fontIndex)
    , pictureFit(other.pictureFit)
    , pictureAlpha(other.pictureAlpha)
    , tintIndex(other.tintIndex)
    , pictureKind(other.pictureKind)
    , picture(other.picture)
    , pictureIndex(other.pictureIndex)
    , pictureCallback(other.pictureCallback)
    , arrangement(other.arrangement)
    , minimumSpacing(other.minimumSpacing)
    , ownerDrawCallback(other.ownerDrawCallback)
    , borderX(other.borderX)
    , borderY(other.borderY)
    , alignment(other.alignment)
    , m_ownedPicture(other.m_ownedPicture)
{
    // An owned object is cloned because both contents carry kOwnerDrawOwned and each destructor
    // deletes its own. An object that is not owned is shared as a plain pointer and has to outlive
    // both contents.
    if (other.m_ownerDraw != nullptr)
        m_ownerDraw = (flags & kOwnerDrawOwned) != 0 ? other.m_ownerDraw->Clone().release() : other.m_ownerDraw;
    // A unique_ptr cannot be shared, so the copy gets a document of its own.
    if (other.m_document)
        m_document = std::make_unique<ZeSTMLDocument>(*other.m_document);
}

ZeContent::~ZeContent()
{
    if ((flags & kOwnerDrawOwned) != 0)
        delete m_ownerDraw;
}

// Returns the content to its unset state, but leaves textColor, alignment and the two border
// values alone. The border flags do go, so the borders fall back to the style's metrics until they
// are set again.
void ZeContent::Clear()
{
    // Must run before flags is reset, because the ownership bit is kept there.
    if ((flags & kOwnerDrawOwned) != 0)
        delete m_ownerDraw;
    m_ownerDraw = nullptr;
    flags = 0;
    text = ZeString();
    textFlags = 0x08;
    textAlpha = 255;
    textColorIndex = 0;
    textCallback = nullptr;
    fontIndex = -1;
    pictureFit = 0;
    pictureAlpha = 255;
    tintIndex = 1;
    pictureKind = 0;
    picture = nullptr;
    pictureIndex = 0;
    pictureCallback = nullptr;
    arrangement = 1;
    minimumSpacing = 0;
    ownerDrawCallback = nullptr;
    m_document.reset();
    m_ownedPicture.Reset();
}

void ZeContent::SetText(const ZeString& newText)
{
    text = newText;
    // GetText prefers a callback over the stored text, so an old callback would hide the new text.
    textCallback = nullptr;
    // The flag is added to the others, so a picture set earlier stays and both are drawn together.
    flags |= kHasText;
}

void ZeContent::SetTextCallback(TextCallback callback)
{
    // The stored text is kept but not shown while the callback is set.
    textCallback = std::move(callback);
    flags |= kHasText;
}

void ZeContent::SetBitmap(ZeImage* newPicture)
{
    // Just the pointer is stored, so the picture has to outlive its use here; SetOwnedBitmap is
    // the variant that also holds on to it.
    picture = newPicture;
    pictureKind = 0;
    flags |= kHasPicture;
}

void ZeContent::SetTintedBitmap(ZeImage* newPicture, int32_t colorIndex)
{
    picture = newPicture;
    // An index of -1 makes PaintImage tint with textColor; any other value is looked up in the
    // drawer's style colours.
    tintIndex = colorIndex;
    pictureKind = 1;
    flags |= kHasPicture;
}

void ZeContent::SetIcon(int32_t icon)
{
    // The icon itself is not fetched yet. GetPicture asks the drawer each time, so the same
    // content can show different icons with different drawers. Kind 2 is painted in the tint
    // colour, like kind 1.
    pictureIndex = icon;
    pictureKind = 2;
    flags |= kHasPicture;
}

void ZeContent::SetStdBitmap(int32_t index)
{
    // Shares pictureIndex with SetIcon; pictureKind decides which of the drawer's two tables the
    // number refers to.
    pictureIndex = index;
    pictureKind = 3;
    flags |= kHasPicture;
}

void ZeContent::SetBitmapCallback(PictureCallback callback)
{
    pictureCallback = std::move(callback);
    pictureKind = 4;
    flags |= kHasPicture;
}

void ZeContent::SetOwnerDrawCallback(OwnerDrawCallback callback)
{
    // Clearing comes first, as it would otherwise drop the new callback and flag. It also leaves
    // m_ownerDraw null, which is how IsDrawnByCallback recognises this case.
    Clear();
    ownerDrawCallback = std::move(callback);
    flags |= kOwnerDrawn;
}

void ZeContent::SetOwnerDraw(ZeContentOwnerDraw* object, bool owned)
{
    // Deletes an object owned so far, so the new object must not be the one this content already
    // owns.
    Clear();
    m_ownerDraw = object;
    flags |= kOwnerDrawn;
    if (owned)
        flags |= kOwnerDrawOwned;
}

void ZeContent::SetSTMLText(const ZeString& markup)
{
    // Read before Clear, which puts textFlags back to its default and would lose the single-line
    // bit.
    const bool singleLine = (textFlags & 0x10) != 0;
    Clear();
    flags |= kSTML;
    m_document = std::make_unique<ZeSTMLDocument>();
    // Set before Parse so that the default is already in place when the markup is read.
    m_document->SetSingleLineDefault(singleLine);
    m_document->Parse(markup);
}

void ZeContent::SetSTML(std::unique_ptr<ZeSTMLDocument> document)
{
    Clear();
    flags |= kSTML;
    // A null document is allowed: the content still counts as STML, but the measuring methods find
    // no size for it and Paint draws nothing.
    m_document = std::move(document);
}

void ZeContent::SetOwnedBitmap(ZeImage* newPicture)
{
    // Keeps hold of the picture while SetBitmap records the pointer used for drawing. A later
    // SetBitmap does not release it; Clear or another owned picture does.
    m_ownedPicture.Reset(newPicture);
    SetBitmap(newPicture);
}

void ZeContent::SetBorder(ZePoint border)
{
    SetBorderX(border.x);
    SetBorderY(border.y);
}

void ZeContent::SetBorderX(int32_t x)
{
    // Only the low 16 bits are kept, so a border has to lie between 0 and 65535.
    borderX = static_cast<uint16_t>(x);
    // The flag, not the value, marks a border as set, so that a border of 0 can override the
    // style's.
    flags |= kOwnBorderX;
}

void ZeContent::SetBorderY(int32_t y)
{
    borderY = static_cast<uint16_t>(y);
    flags |= kOwnBorderY;
}

int32_t ZeContent::GetBorderX(ZeDrawer& drawer) const
{
    return (flags & kOwnBorderX) != 0 ? borderX : drawer.GetStyleMetric(2);
}

int32_t ZeContent::GetBorderY(ZeDrawer& drawer) const
{
    return (flags & kOwnBorderY) != 0 ? borderY : drawer.GetStyleMetric(3);
}

int32_t ZeContent::GetTextImageSpacing(ZeDrawer& drawer) const
{
    // The style gives one spacing for stacked and one for side-by-side contents. minimumSpacing
    // can raise it but not lower it: a metric of 4 with a minimum of 6 gives 6, with a minimum of
    // 2 it stays 4.
    return std::max(drawer.GetStyleMetric(Stacked(arrangement) ? 1 : 0), minimumSpacing);
}

// ---- Queries and measuring -----------------------------------------------------------------------

bool ZeContent::IsEmpty(const ZeContentPtr& handle) const
{
    // These kinds count as filled without a look at what they hold; a picture callback, for
    // example, is not asked whether it has a picture.
    if ((flags & (kHasPicture | kOwnerDrawn | kSTML)) != 0)
        return false;
    // The text is taken through the handle, so a text callback runs here.
    return (flags & kHasText) == 0 || handle.GetText().IsEmpty();
}

bool ZeContent::IsPlainText(const ZeContentPtr& handle) const
{
    // The text flag and nothing else: own borders count, only the caption mark (not a kind of its
    // own) is left out.
    return (flags & ~kCaption) == kHasText && !handle.GetText().IsEmpty();
}

bool ZeContent::DependsOnWidth(const ZeContentPtr& handle) const
{
    // Owner drawing is tested first, then STML, then text and picture. The measuring methods and
    // Paint use the same order, so they agree on what a content is.
    if ((flags & kOwnerDrawn) != 0)
        return m_ownerDraw != nullptr && m_ownerDraw->DependsOnWidth(handle);
    if ((flags & kSTML) != 0)
        return m_document && m_document->DependsOnWidth();
    if ((flags & kHasText) != 0)
        return (textFlags & 0x10) == 0;
    return false;
}

void ZeContent::ComputeSize(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t& width, int32_t& height)
{
    width = height = 0;
    if ((flags & kOwnerDrawn) != 0)
    {
        if (m_ownerDraw != nullptr)
            m_ownerDraw->ComputeSize(handle, drawer, width, height);
        // The size reported by an owner-draw object is final: unlike in GetHeightForWidth, no
        // borders are added.
        return;
    }
    if ((flags & kSTML) != 0)
    {
        if (m_document)
        {
            // The height has to be known first, as the width is then asked for exactly that
            // height.
            height = m_document->GetNaturalHeight(drawer, fontIndex);
            width = m_document->GetWidthForHeight(drawer, height, fontIndex);
        }
    }
    else
    {
        int32_t tw = 0, th = 0;
        const bool hasText = (flags & kHasText) != 0;
        if (hasText)
        {
            ZeFont* font = drawer.GetStyleFont(fontIndex);
            const ZeString shown = handle.GetDisplayText();
            // Text that is present but empty still takes the height of the font, so an empty label
            // does not collapse vertically.
            if (!shown.IsEmpty() && font != nullptr)
                font->GetTextExtent(shown, tw, th);
            else
                th = FontHeight(font);
        }
        const bool hasPicture = (flags & kHasPicture) != 0;
        const ZePoint p = hasPicture ? PictureSize(drawer, handle.GetPicture(drawer)) : ZePoint{};
        const int32_t s = GetTextImageSpacing(drawer);
        if (hasText && hasPicture)
        {
            // With a 16 x 16 picture, a text of 40 x 12 and a spacing of 4, the stacked size is 40
            // x 32 and the side-by-side size is 60 x 16.
            if (Stacked(arrangement))
            {
                width = std::max(p.x, tw);
                height = s + p.y + th;
            }
            else
            {
                width = s + p.x + tw;
                height = std::max(p.y, th);
            }
        }
        else if (hasText)
        {
            width = tw;
            height = th;
        }
        else if (hasPicture)
        {
            width = p.x;
            height = p.y;
        }
    }
    // A content without width stays at width 0, while its vertical borders are counted in any
    // case.
    if (width > 0)
        width += 2 * GetBorderX(drawer);
    height += 2 * GetBorderY(drawer);
}

bool ZeContent::IsDrawnByCallback() const noexcept
{
    // Also true for an owner-drawn content that was given a null object. Nothing can be measured
    // in either case, so the height and width methods return 0 without borders, and Paint then
    // hands out the whole rectangle.
    return (flags & kOwnerDrawn) != 0 && m_ownerDraw == nullptr;
}

int32_t ZeContent::GetHeight(const ZeContentPtr& handle, ZeDrawer& drawer)
{
    if (IsDrawnByCallback())
        return 0;
    int32_t h = 0;
    if ((flags & kOwnerDrawn) != 0)
        h = m_ownerDraw != nullptr ? m_ownerDraw->GetNaturalHeight(handle, drawer) : 0;
    else if ((flags & kSTML) != 0)
        h = m_document ? m_document->GetNaturalHeight(drawer, fontIndex) : 0;
    else
    {
        const bool hasPicture = (flags & kHasPicture) != 0;
        const int32_t ph = hasPicture ? PictureSize(drawer, handle.GetPicture(drawer)).y : 0;
        int32_t th = 0;
        const ZeString shown = handle.GetDisplayText();
        if ((flags & kHasText) != 0 && !shown.IsEmpty())
        {
            ZeFontTextSource source(shown, drawer.GetStyleFont(fontIndex));
            int32_t widest = 0;
            // The width is practically unlimited, so no line has to wrap and the result is the
            // natural height.
            th = source.GetHeightForWidth(INT32_MAX / 2, widest, 0);
        }
        if (Stacked(arrangement))
            h = ph + th + (hasPicture ? std::max(drawer.GetStyleMetric(1), minimumSpacing) : 0);
        else
            h = std::max(ph, th);
    }
    return h + 2 * GetBorderY(drawer);
}

int32_t ZeContent::GetHeightForWidth(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t width, int32_t& widest)
{
    // Set before any return, so the caller never reads a stale value.
    widest = 0;
    if (IsDrawnByCallback())
        return 0;
    const int32_t bx = GetBorderX(drawer);
    // Everything below works on the width inside the borders; they are added back to both results
    // at the end.
    const int32_t d = width - 2 * bx;
    int32_t h = 0;
    if ((flags & kOwnerDrawn) != 0)
    {
        if (m_ownerDraw != nullptr)
            h = m_ownerDraw->GetHeightForWidth(handle, drawer, d, widest);
    }
    else if ((flags & kSTML) != 0)
    {
        if (m_document)
            h = m_document->GetHeightForWidth(drawer, d, widest, fontIndex);
    }
    else
    {
        const bool hasPicture = (flags & kHasPicture) != 0;
        const ZePoint p = hasPicture ? PictureSize(drawer, handle.GetPicture(drawer)) : ZePoint{};
        const int32_t s = GetTextImageSpacing(drawer);
        const ZeString shown = handle.GetDisplayText();
        const bool hasText = (flags & kHasText) != 0 && !shown.IsEmpty();
        ZeFontTextSource source(shown, drawer.GetStyleFont(fontIndex));
        if (hasPicture)
        {
            widest = p.x;
            h = p.y;
            if (hasText)
            {
                int32_t textWidest = 0;
                if (Stacked(arrangement))
                {
                    h += s + source.GetHeightForWidth(d, textWidest, textFlags);
                    widest = std::max(p.x, textWidest);
                }
                else
                {
                    // Beside a picture the text gets what is left of the row. For a width of 100,
                    // borders of 5, a spacing of 4 and a picture 16 wide, d is 90 and the text
                    // wraps at 70.
                    h = std::max(p.y, source.GetHeightForWidth(d - s - p.x, textWidest, textFlags));
                    widest = p.x + s + textWidest;
                }
            }
        }
        else if (hasText)
            h = source.GetHeightForWidth(d, widest, textFlags);
    }
    // The caller gets the widest line as an outer width, borders included, to match the returned
    // height.
    widest += 2 * bx;
    return h + 2 * GetBorderY(drawer);
}

int32_t ZeContent::GetWidthForHeight(const ZeContentPtr& handle, ZeDrawer& drawer, int32_t height)
{
    if (IsDrawnByCallback())
        return 0;
    const int32_t d = height - 2 * GetBorderY(drawer);
    int32_t w = 0;
    if ((flags & kOwnerDrawn) != 0)
        w = m_ownerDraw != nullptr ? m_ownerDraw->GetWidthForHeight(handle, drawer, d) : 0;
    else if ((flags & kSTML) != 0)
        w = m_document ? m_document->GetWidthForHeight(drawer, d, fontIndex) : 0;
    else
    {
        const bool hasPicture = (flags & kHasPicture) != 0;
        const ZePoint p = hasPicture ? PictureSize(drawer, handle.GetPicture(drawer)) : ZePoint{};
        const int32_t s = GetTextImageSpacing(drawer);
        const ZeString shown = handle.GetDisplayText();
        w = p.x;
        if ((flags & kHasText) != 0 && !shown.IsEmpty())
        {
            ZeFontTextSource source(shown, drawer.GetStyleFont(fontIndex));
            // Side by side, the text may use the full inner height; stacked, it gets only what the
            // picture and the spacing leave.
            if (!hasPicture)
                w = source.GetWidthForHeight(d, textFlags);
            else if (Stacked(arrangement))
                w = std::max(p.x, source.GetWidthForHeight(d - p.y - s, textFlags));
            else
                w = p.x + s + source.GetWidthForHeight(d, textFlags);
        }
    }
    return w + 2 * GetBorderX(drawer);
}

int32_t ZeContent::GetMinimumWidth(const ZeContentPtr& handle, ZeDrawer& drawer)
{
    // An owner-draw object's minimum is returned as it is, without borders.
    if ((flags & kOwnerDrawn) != 0)
        return m_ownerDraw != nullptr ? m_ownerDraw->GetMinimumWidth(handle, drawer) : 0;
    int32_t w = 0;
    if ((flags & kSTML) != 0)
        w = m_document ? m_document->GetMinimumWidth(drawer, fontIndex) : 0;
    else
    {
        const bool hasPicture = (flags & kHasPicture) != 0;
        const int32_t pw = hasPicture ? PictureSize(drawer, handle.GetPicture(drawer)).x : 0;
        int32_t tw = 0;
        const ZeString shown = handle.GetDisplayText();
        if ((flags & kHasText) != 0 && !shown.IsEmpty())
        {
            ZeFontTextSource source(shown, drawer.GetStyleFont(fontIndex));
            tw = source.GetMinimumWidth(textFlags);
        }
        // Stacked parts share the width, so the wider one decides; side by side their widths add
        // up.
        if (Stacked(arrangement))
            w = std::max(pw, tw);
        else
            w = pw + tw + (hasPicture ? GetTextImageSpacing(drawer) : 0);
    }
    return w + 2 * GetBorderX(drawer);
}

// ---- Painting ------------------------------------------------------------------------------------

void ZeContent::PaintImage(ZeDrawer& drawer, ZeRect rect, ZeImage& image, uint8_t fit, uint8_t alpha)
{
    const ZeRect source{0, 0, image.GetWidth() - 1, image.GetHeight() - 1};
    auto* mask = dynamic_cast<ZeAlphaMask*>(&image);
    // An alpha mask has coverage but no colours, so it takes this path whatever its kind, even
    // when set through SetBitmap.
    if (pictureKind == 1 || pictureKind == 2 || mask != nullptr)
    {
        ZeColor tint = tintIndex == -1 ? textColor : drawer.GetStyleColor(tintIndex);
        tint.a = CombineAlpha(tint.a, alpha);
        if (mask != nullptr)
            drawer.DrawAlphaMaskFitted(rect, *mask, source, fit, tint, BlendMode::AlphaBlend, -1, -1);
        else if (auto* bitmap = dynamic_cast<ZeBitmap*>(&image))
        {
            // A tinted bitmap paints its alpha channel in the tint colour.
            ZeAlphaMask coverage(bitmap->GetWidth(), bitmap->GetHeight());
            for (int32_t y = 0; y < bitmap->GetHeight(); ++y)
                for (int32_t x = 0; x < bitmap->GetWidth(); ++x)
                    coverage.GetRow(y)[x] = bitmap->GetPixel(x, y).a;
            drawer.DrawAlphaMaskFitted(rect, coverage, source, fit, tint, BlendMode::AlphaBlend, -1, -1);
        }
        return;
    }
    // An untinted picture also takes on the alpha of style colour 1, so it fades along with that
    // colour. An image that is neither a mask nor a bitmap draws nothing.
    if (auto* bitmap = dynamic_cast<ZeBitmap*>(&image))
        drawer.PaintImageFitted(rect, *bitmap, source, fit, CombineAlpha(drawer.GetStyleColor(1).a, alpha),
                                BlendMode::AlphaBlend, -1, -1);
}

void ZeContent::Paint(const ZeContentPtr& handle, ZeDrawer& drawer, ZeRect r, int32_t alignmentOverride, uint8_t alpha)
{
    const int32_t bx = GetBorderX(drawer);
    const int32_t by = GetBorderY(drawer);
    ZeColor color = textColorIndex == -1 ? textColor : drawer.GetStyleColor(textColorIndex);
    // The colour's own alpha, the content's textAlpha and the caller's alpha all count for text.
    // The picture uses pictureAlpha in place of the first two.
    color.a = CombineAlpha(CombineAlpha(color.a, textAlpha), alpha);
    const uint8_t pa = CombineAlpha(alpha, pictureAlpha);

    // The full rectangle is kept for clipping, because r is narrowed to the aligned box below.
    const ZeRect given = r;
    const int32_t align = alignmentOverride >= 0 ? alignmentOverride : alignment;
    // A content of text alone (the common one) asks the style for its font and makes its shown text
    // once for the measuring and the painting, which for other contents each ask again.
    const bool textAlone = (flags & (kOwnerDrawn | kSTML | kHasPicture)) == 0;
    ZeFont* const textFont = textAlone ? drawer.GetStyleFont(fontIndex) : nullptr;
    const ZeString textShown = textAlone ? handle.GetDisplayText() : ZeString();
    // Alignment 5 is left (1) plus top (4). The content then starts at the rectangle's corner and
    // may use all of it, so measuring can be left out.
    if (align != 5)
    {
        const int32_t width = r.x2 - r.x1 + 1;
        const int32_t height = r.y2 - r.y1 + 1;
        int32_t widest = 0;
        int32_t h = 0;
        int32_t w = 0;
        if (textAlone)
        {
            // GetHeightForWidth and GetWidthForHeight for text alone.
            if ((flags & kHasText) != 0 && !textShown.IsEmpty())
            {
                ZeFontTextSource heightSource(textShown, textFont);
                h = heightSource.GetHeightForWidth(width - 2 * bx, widest, textFlags);
                ZeFontTextSource widthSource(textShown, textFont);
                w = widthSource.GetWidthForHeight(h, textFlags);
            }
            h += 2 * by;
            w += 2 * bx;
        }
        else
        {
            // The height at full width comes first, then the width needed for that height. This
            // gives the box that is moved around inside the rectangle.
            h = GetHeightForWidth(handle, drawer, width, widest);
            w = GetWidthForHeight(handle, drawer, h);
        }
        // A size of 0 means there is nothing to align, as with contents drawn by a callback, which
        // therefore receive the full rectangle less the borders.
        if (w >= 1 && h >= 1)
        {
            // Contents larger than the rectangle are cut to it, which keeps x and y from falling
            // before its first column and row.
            w = std::min(w, width);
            h = std::min(h, height);
            int32_t x = r.x1;
            // Bit 1 is left, bit 2 is right, neither is centred. For columns 0 to 99 and w = 31,
            // right gives x = 69 and centred gives (100 - 31 + 1) / 2 = 35.
            if ((align & 1) == 0)
                x = (align & 2) != 0 ? r.x2 - w + 1 : r.x1 + (width - w + 1) / 2;
            int32_t y = r.y1;
            // Bits 4 and 8 do the same for top and bottom.
            if ((align & 4) == 0)
                y = (align & 8) != 0 ? r.y2 - h + 1 : r.y1 + (height - h + 1) / 2;
            r = ZeRect{x, y, x + w - 1, y + h - 1};
        }
    }
    // The borders come off after aligning, because w and h were measured with them.
    r = ZeRect{r.x1 + bx, r.y1 + by, r.x2 - bx, r.y2 - by};

    ZeDrawerStateGuard clip(drawer, given);
    if (clip.IsEmpty())
        return;

    if ((flags & kOwnerDrawn) != 0)
    {
        // The callback or object gets the combined alpha as a number and has to apply it itself.
        if (ownerDrawCallback)
            ownerDrawCallback(handle, drawer, r, color.a);
        else if (m_ownerDraw != nullptr)
            m_ownerDraw->Paint(handle, drawer, r, color.a);
        return;
    }
    if ((flags & kSTML) != 0)
    {
        // The content's own colour is passed on only when textColorIndex is -1 and the combined
        // alpha is not 0; in all other cases the document starts from style colour 0.
        if (m_document)
            m_document->Paint(drawer, r, false, fontIndex,
                              textColorIndex == -1 && color.a != 0 ? color : drawer.GetStyleColor(0));
        return;
    }
    if (textAlone)
    {
        if ((flags & kHasText) != 0 && textFont != nullptr)
            drawer.AlignedTextOut(*textFont, r, textShown, textFlags, color, BlendMode::AlphaBlend);
        return;
    }
    ZeFont* font = drawer.GetStyleFont(fontIndex);
    const bool hasText = (flags & kHasText) != 0;
    ZeImage* image = (flags & kHasPicture) != 0 ? handle.GetPicture(drawer) : nullptr;
    if (hasText && (flags & kHasPicture) != 0)
    {
        const ZePoint p = PictureSize(drawer, image);
        const int32_t s = GetTextImageSpacing(drawer);
        ZeRect textRect, pictureRect;
        // The picture gets its natural extent at one side and the text what remains after the
        // spacing. For arrangement 0, columns 0 to 99, a picture 16 wide and a spacing of 4, the
        // text gets 0 to 79 and the picture 84 to 99.
        switch (arrangement)
        {
        case 0:
            textRect = {r.x1, r.y1, r.x2 - s - p.x, r.y2};
            pictureRect = {r.x2 - p.x + 1, r.y1, r.x2, r.y2};
            break;
        case 1:
            textRect = {r.x1 + s + p.x, r.y1, r.x2, r.y2};
            pictureRect = {r.x1, r.y1, r.x1 + p.x - 1, r.y2};
            break;
        case 2:
            textRect = {r.x1, r.y1, r.x2, r.y2 - s - p.y};
            pictureRect = {r.x1, r.y2 - p.y + 1, r.x2, r.y2};
            break;
        case 3:
            textRect = {r.x1, r.y1 + s + p.y, r.x2, r.y2};
            pictureRect = {r.x1, r.y1, r.x2, r.y1 + p.y - 1};
            break;
        // Any other arrangement value draws neither text nor picture.
        default: return;
        }
        if (font != nullptr)
            drawer.AlignedTextOut(*font, textRect, handle.GetDisplayText(), textFlags, color, BlendMode::AlphaBlend);
        if (image != nullptr)
            PaintImage(drawer, pictureRect, *image, pictureFit, pa);
    }
    else if (hasText)
    {
        if (font != nullptr)
            drawer.AlignedTextOut(*font, r, handle.GetDisplayText(), textFlags, color, BlendMode::AlphaBlend);
    }
    else if (image != nullptr)
        PaintImage(drawer, r, *image, pictureFit, pa);
}

// ---- Loading -------------------------------------------------------------------------------------

void ZeContent::Load(const ZeXMLElement& element)
{
    // This has to stay first: SetSTMLText clears the content, which would undo a font, border or
    // spacing loaded before it. With markup present, the text, icon and bitmap attributes are not
    // read.
    if (const ZeString* v = Attribute(element, "stml"))
        SetSTMLText(ZeString(*v));
    else
    {
        if (const ZeString* v = Attribute(element, "text"))
            SetText(ZeString(*v));
        // An icon wins over a bitmap when both are given, since a content holds one picture.
        if (const ZeString* v = Attribute(element, "icon"))
            SetIcon(ZeSTMLDocument::StdIconIndex(*v));
        else if (const ZeString* b = Attribute(element, "bitmap"))
            SetStdBitmap(Keyword(*b, kZeStdBitmapNames, 0));
    }
    if (const ZeString* v = Attribute(element, "font"))
        fontIndex = Keyword(*v, kZeStdFontNames, 0);
    if (const ZeString* v = Attribute(element, "alignment"))
    {
        // The position in the table is the alignment value itself, with left = 1, right = 2, top =
        // 4 and bottom = 8: "right,bottom" is entry 10. Entries 3 and 7 would be left and right at
        // once, so they are blank and skipped. Do not reorder the list.
        static const char* const kNames[] = {"center,center", "left,center", "right,center", "",
                                             "center,top",    "left,top",    "right,top",    "",
                                             "center,bottom", "left,bottom", "right,bottom"};
        // A name that is not in the table therefore ends up centred both ways, while a missing
        // attribute keeps the old alignment.
        alignment = 0;
        for (uint8_t i = 0; i < 11; ++i)
            if (kNames[i][0] != 0 && v->EqualsNoCase(ZeString::FromUTF8(kNames[i])))
                alignment = i;
    }
    if (const ZeString* v = Attribute(element, "borderx"))
        SetBorderX(static_cast<int16_t>(v->ToInt()));
    if (const ZeString* v = Attribute(element, "bordery"))
        SetBorderY(static_cast<int16_t>(v->ToInt()));
    if (const ZeString* v = Attribute(element, "spacebetweentextandbitmap"))
        minimumSpacing = ZeVariant(*v).ToInt();
}

// ---- The handle ----------------------------------------------------------------------------------

ZeContentPtr::ZeContentPtr(const ZeString& text, uint8_t textFlags)
{
    // The block is owned here until it is filled: a text that cannot be taken frees it again.
    auto block = std::make_unique<Block>();
    block->content.SetText(text);
    block->content.textFlags = textFlags;
    m_block = block.release();
}

ZeContentPtr::ZeContentPtr(std::unique_ptr<ZeSTMLDocument> document)
{
    auto block = std::make_unique<Block>();
    block->content.SetSTML(std::move(document));
    m_block = block.release();
}

ZeContentPtr::ZeContentPtr(const ZeContentPtr& other) noexcept
    : m_block(other.m_block)
{
    // Copying a handle shares the block; the content is duplicated only when Edit is called on a
    // shared one.
    if (m_block != nullptr)
        m_block->count.fetch_add(1);
}

ZeContentPtr& ZeContentPtr::operator=(const ZeContentPtr& other) noexcept
{
    if (other.m_block != nullptr)
        other.m_block->count.fetch_add(1);
    Release();
    m_block = other.m_block;
    return *this;
}

ZeContentPtr::~ZeContentPtr()
{
    Release();
}

void ZeContentPtr::Release() noexcept
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last handle.
    // Doing both in one atomic step ensures that just one of several threads sees the 1 and
    // deletes.
    if (m_block != nullptr && m_block->count.fetch_sub(1) == 1)
        delete m_block;
    m_block = nullptr;
}

ZeContentPtr ZeContentPtr::TintedImage(ZeImage* picture, int32_t tintIndex, uint8_t fit)
{
    ZeContentPtr handle;
    // The handle is still empty here, so Edit creates its block.
    ZeContent& content = handle.Edit();
    content.SetTintedBitmap(picture, tintIndex);
    content.pictureFit = fit;
    return handle;
}

ZeContentPtr ZeContentPtr::FromVariant(const ZeVariant& value, uint8_t textFlags)
{
    return ZeContentPtr(value.ToString(), textFlags);
}

// Copy on write: an empty handle gets a new block, a shared one its own copy, and a sole owner
// edits in place. Changes through the returned reference thus do not reach handles that shared the
// block before the call, but copies made afterwards do share it.
ZeContent& ZeContentPtr::Edit()
{
    if (m_block == nullptr)
        m_block = new Block;
    else if (m_block->count.load() > 1)
    {
        // The copy is made while this handle still holds the old block, so its content cannot
        // vanish during the copying. If copying throws, the handle is unchanged.
        Block* own = new Block(m_block->content);
        Release();
        m_block = own;
    }
    return m_block->content;
}

ZeString ZeContentPtr::GetText() const
{
    if (m_block == nullptr)
        return ZeString();
    const ZeContent& content = m_block->content;
    // A callback is run anew on each call and gets this handle, so its text can change between
    // measuring and painting.
    return content.textCallback ? content.textCallback(*this) : content.text;
}

ZeString ZeContentPtr::GetDisplayText() const
{
    ZeString text = GetText();
    CleanText(text);
    return text;
}

void ZeContentPtr::CleanText(ZeString& text)
{
    // Turns a separator standing between spaces into a single space, so "Save # as" is shown as
    // "Save as". A # without a space on both sides stays.
    text.ReplaceAll(ZeString(" # "), ZeString(" "), false);
}

void ZeContentPtr::SetText(const ZeString& text)
{
    ZeContent& content = Edit();
    content.text = text;
    content.flags |= ZeContent::kHasText;
}

ZeImage* ZeContentPtr::GetPicture(ZeDrawer& drawer) const
{
    if (m_block == nullptr)
        return nullptr;
    const ZeContent& content = m_block->content;
    // Kinds 0 and 1 hold the picture directly and differ only in how PaintImage colours it; the
    // others are resolved on each call. The result can be null.
    switch (content.pictureKind)
    {
    case 0:
    case 1: return content.picture;
    case 2: return drawer.GetStdIcon(content.pictureIndex);
    case 3: return drawer.GetStdBitmap(content.pictureIndex);
    case 4: return content.pictureCallback ? content.pictureCallback(*this, drawer) : nullptr;
    default: return nullptr;
    }
}

ZeString ZeContentPtr::Describe() const
{
    // The checks follow the drawing order, so a content with both text and picture is described by
    // its text. A text callback is only named, not run.
    const ZeContent* content = Get();
    if (content == nullptr)
        return ZeString("Unknown ZeContent value");
    if ((content->flags & ZeContent::kOwnerDrawn) != 0)
        return ZeString("Owner-draw");
    if ((content->flags & ZeContent::kSTML) != 0)
        return ZeString("STML");
    if ((content->flags & ZeContent::kHasText) != 0)
        return content->textCallback ? ZeString("Text by callback") : content->text;
    if ((content->flags & ZeContent::kHasPicture) != 0)
        return ZeString("Image");
    return ZeString("Unknown ZeContent value");
}
