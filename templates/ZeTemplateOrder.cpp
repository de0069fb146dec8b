// ZeTemplateOrder: loading the items and painting one item.
#include "templates/ZeTemplateOrder.h"

#include "core/ZeException.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeColorAdjustment.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeTemplatePainting.h"
#include "templates/ZeTemplateFrames.h"
#include "templates/ZeTemplateImages.h"

#include <algorithm>

namespace
{
// Builds an order control's items from an element and paints them one by one, either as coloured
// boxes with text or as frames of one image strip. Whether images is empty selects the mode, and
// loading, font preparation and PaintItem all test it. LoadItems creates the items before it
// resets the permutation to their count and syncs with the binding. PaintStandardLook prepares the
// font that the text branch of PaintItem draws with.
ZeString UnusableCount()
{
    return ZeString("Unusable number of items for order control.");
}

// An off item keeps about 31 % of its alpha.
uint8_t OffAlpha(uint8_t alpha) noexcept
{
    // The sum is computed as int, so it cannot overflow the byte: 255 gives 1280 >> 4 = 80, and 0
    // stays 0.
    return static_cast<uint8_t>((5 * alpha + 5) >> 4);
}
} // namespace

ZeTemplateOrder::ZeTemplateOrder(ZeControl* parent, const ZeString& id, ZeValueBinding* binding)
    : ZeOrderControl(parent, id, nullptr)
{
    orderBinding = binding;
}

void ZeTemplateOrder::LoadItems(ZeXMLElement& element, ZeDeferredImageMap* imageMap)
{
    const ZeString verticalText = element.GetAttributeString(ZeHashedString("vertical"), ZeString());
    // Only the first character counts: "0" clears the flag, other non-empty text sets it, and a
    // missing key clears it.
    if (!verticalText.IsEmpty() && verticalText[0] != u'0')
        options |= kVertical;
    else
        options &= static_cast<uint8_t>(~kVertical);
    ReadTemplateSize(element, *this);
    disabledAlpha = GetTemplateDisabledAlpha(element);
    backgroundAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "bgalpha", 160));
    selectedBackgroundAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "bgalphaselected", 160));
    const ZeColorAdjustment neutral;
    LoadTemplateImageKey(images, element, "image", imageMap, neutral, ZeString());
    LoadTemplateImageKey(disabledImages, element, "imagedisabled", imageMap, neutral, ZeString());
    // Frames of a strip join without gaps. The text template and the corner rounding are read only
    // in text mode, since image mode does not use them.
    if (!images.IsEmpty())
        spacing = 0;
    else
    {
        textTemplate.Load(element);
        round = ReadTemplateInt(element, "round", 0);
    }

    // Items that already exist are kept; a repeated load then refreshes only the looks, the size
    // and the permutation.
    if (GetItemCount() == 0)
    {
        if (!images.IsEmpty())
        {
            // The order record holds twelve places: a strip of more frames cannot be ordered.
            const int32_t count = element.GetRequiredAttribute(ZeHashedString("count")).ToInt();
            if (count < 2 || count > ZeOrderPermutation::kMaxCount)
                throw ZeException("ZeTemplateOrder::LoadItems", UnusableCount());
            for (int32_t i = 0; i < count; ++i)
                AddItem(ZeContentPtr(ZeString::FromInteger(i), 24), ZeColor::FromRGBA(0, 0, 0, 0));
        }
        else
        {
            ZeString text = element.GetAttributeString(ZeHashedString("items"), ZeString());
            if (ReadTemplateInt(element, "spaceisnewline", 0) != 0)
                text.ReplaceChar(u' ', u'\n');
            // Line breaks are put in before the split, so they end up inside the items: "A^B;C"
            // gives two items, the first with two lines.
            text.ReplaceChar(u'^', u'\n');
            ZeArray<ZeString> parts;
            text.SplitByChar(u';', parts);
            if (parts.Count() < 2 || parts.Count() > ZeOrderPermutation::kMaxCount)
                throw ZeException("ZeTemplateOrder::LoadItems", UnusableCount());
            ZeArray<ZeString> colors;
            const ZeString colorText = element.GetAttributeString(ZeHashedString("itemcolors"), ZeString());
            if (!colorText.IsEmpty())
                colorText.SplitByChar(u';', colors);
            // Colours are all or none: either no list, or exactly one colour for each item. The
            // check runs before the first AddItem, so a mismatch adds no items.
            if (colors.Count() > 0 && colors.Count() != parts.Count())
                throw ZeException("ZeTemplateOrder::LoadItems", "Incorrect number of item colors for order control.");
            for (int32_t i = 0; i < parts.Count(); ++i)
            {
                ZeColor color;
                if (colors.Count() > 0)
                    color = ZeColor::FromHexString(colors[i]);
                else
                {
                    // Steps the hue by 47 for each item so that neighbours differ: item 0 gets
                    // 255, item 1 gets 208 and item 5 gets 20. The modulo keeps it in a byte, so
                    // item 6 gets 229.
                    color.SetHSV(static_cast<uint8_t>(255 - ((47 * i) % 256)), 128, 128);
                    color.a = 255;
                }
                AddItem(ZeContentPtr(parts[i], 24), color);
            }
        }
    }
    // The reset needs the final item count, and the sync comes after it so that the reset cannot
    // undo what the sync sets.
    GetPermutation().Reset(GetItemCount());
    SyncFromBinding();
}

bool ZeTemplateOrder::PaintStandardLook(ZeDrawer&)
{
    if (images.IsEmpty())
    {
        try
        {
            textTemplate.PrepareFont(scaleX, scaleY);
        }
        catch (const ZeException&)
        {
            // The items paint their boxes; AlignedTextOut skips a font without a face.
        }
    }
    return true;
}

void ZeTemplateOrder::PaintItem(ZeDrawer& drawer, int32_t position, int32_t element, ZeRect rect, bool selected)
{
    // The on state is looked up by position, while the colour, text and frame go by element;
    // swapping the two would dim the wrong item.
    const bool on = IsItemEnabled(position);
    Item& item = GetItem(element);
    if (images.IsEmpty())
    {
        ZeColor box = item.color;
        // An off item is faded first, and the background alpha for its selection state is applied
        // on top of that.
        box.a = MultiplyAlpha(on ? box.a : OffAlpha(box.a), selected ? selectedBackgroundAlpha : backgroundAlpha);
        drawer.FillRoundRectangle(rect, round, box, BlendMode::AlphaBlend);
        const ZeString text = textTemplate.TransformText(item.content.GetText());
        const ZePoint f = textTemplate.GetScaledShift(scaleX, scaleY);
        ZeColor textColor = textTemplate.color;
        if (!on)
            textColor.a = OffAlpha(textColor.a);
        drawer.AlignedTextOut(textTemplate.font, ZeRect{rect.x1 + f.x, rect.y1 + f.y, rect.x2 + f.x, rect.y2 + f.y},
                              text, textTemplate.layout, textColor, BlendMode::AlphaBlend);
        return;
    }
    try
    {
        uint8_t state = 255;
        ZeImageVariants& set =
            ChooseTemplateSet(images, disabledImages, IsEnabledUpToRoot() && on, disabledAlpha, state);
        // The wanted width comes from the normal images even when the disabled set was chosen, so
        // both states ask for the same size.
        const ZeBitmap& variant = set.GetForSize(RoundTemplate(GetNominalSize(images).x * scaleX), true);
        // Frames share the height equally, and rows left over by the division are not used. A
        // strip 120 high with 4 items has frames of 30 rows, so element 2 takes rows 60 to 89. The
        // max guards against dividing by zero.
        const int32_t fh = variant.GetHeight() / std::max(1, GetItemCount());
        // A strip without pixels, or shorter than one row per item, has no frames to paint.
        if (variant.GetWidth() <= 0 || fh <= 0)
            return;
        drawer.StretchBlt(rect, variant, ZeRect{0, element * fh, variant.GetWidth() - 1, (element + 1) * fh - 1}, state,
                          BlendMode::AlphaBlend);
    }
    catch (const ZeException&)
    {
        // An image that cannot be read paints nothing.
    }
}
