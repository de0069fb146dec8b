// ZeXMLStyle: standard icons and cursors unpacked on first use, message bitmaps and image resources of the definition.
#include "style/ZeXMLStyle.h"

#include "core/ZeException.h"
#include "drawing/ZeStandardIconNames.h"
#include "drawing/ZeStdBitmapNames.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeStandardIcons.h"

namespace
{
// Supplies the style's icons, cursors and bitmaps. Icons and cursors are unpacked on first request
// and kept in member arrays, while LoadMessageBitmaps loads its whole set at once from the
// definition's resources. ChooseStandardIcons has to run before GetStandardIcon can unpack
// anything, and again after a change of the resize factor, since it picks the icon table and size
// and empties the cache. A picture that cannot be decoded does not stop the caller: a bitmap
// becomes a single pixel, an icon an empty mask.
void MakeEmptyBitmap(ZeBitmap& bitmap)
{
    bitmap.SetSize(1, 1);
    bitmap.Fill(ZeColor{});
}
} // namespace

static_assert(ZeXMLStyle::kIconCount == kZeStandardIconCount, "one icon per standard icon name");
static_assert(ZeXMLStyle::kBitmapCount == kZeStdBitmapCount, "one bitmap per message bitmap name");

const char* ZeXMLStyle::GetStandardIconName(int32_t index) noexcept
{
    return index >= 0 && index < kIconCount ? ZeStandardIconNames[index] : "";
}

int32_t ZeXMLStyle::FindStandardIcon(const ZeString& name) noexcept
{
    // An unknown name gives 0, the same answer as a match on the first icon, so callers cannot
    // tell the two apart.
    for (int32_t i = 0; i < kIconCount; ++i)
        if (name.EqualsNoCase(ZeString::FromUTF8(ZeStandardIconNames[i])))
            return i;
    return 0;
}

void ZeXMLStyle::ChooseStandardIcons()
{
    // At a factor of 1 the size is 13 and the small table is used; at 1.5 it is 19.5, rounded to
    // 20, and the large one is used.
    const int32_t size = ScaleY(13);
    m_iconTable = size < 18 ? g_zeSmallStandardIcons : g_zeLargeStandardIcons;
    m_iconSize = size;
    // An empty mask is what GetStandardIcon takes as not yet unpacked, so clearing forces each
    // icon to be made again at the new size.
    for (ZeAlphaMask& icon : m_icons)
        icon.Clear();
}

ZeAlphaMask* ZeXMLStyle::GetStandardIcon(int32_t index)
{
    ZeAlphaMask& mask = m_icons[index];
    if (mask.GetWidth() != 0 && mask.GetHeight() != 0)
        return &mask;
    if (!m_iconTable)
        return &mask;
    try
    {
        const ZeStandardIconData& data = m_iconTable[index];
        ZeMemoryStream bytes;
        bytes.AttachBuffer(const_cast<uint8_t*>(data.bytes), data.length);
        ZeZLIBStream inflater;
        inflater.Open(&bytes, false, 100);
        mask.ReadFromStream(inflater);
        mask.SetScalable(false);
        mask.Resample(m_iconSize, m_iconSize, 2);
    }
    catch (const ZeException&)
    {
        // A partly read mask could have a size and pass for a finished one on the next call.
        // Cleared, it is returned empty and tried again next time.
        mask.Clear();
    }
    return &mask;
}

ZeStyleCursor* ZeXMLStyle::GetCursor(int32_t index)
{
    ZeStyleCursor& cursor = m_cursors[index];
    if (cursor.bitmap)
        return &cursor;
    try
    {
        const ZeStandardCursorData& row = g_zeStandardCursors[index];
        // Decoded into a local bitmap first, because a set cursor.bitmap marks the cursor as
        // loaded. After a failed decode the pointer stays null and the next call tries again.
        auto bitmap = std::make_unique<ZeBitmap>();
        bitmap->LoadTGAFromCompressedMemory(row.bytes, row.length, true);
        bitmap->SetResolution(2);
        cursor.slots.Reset();
        cursor.bitmap = std::move(bitmap);
        cursor.hotspotX = static_cast<int16_t>(row.hotspotX);
        cursor.hotspotY = static_cast<int16_t>(row.hotspotY);
        cursor.alphaThreshold = 50;
        cursor.slots.Insert(0x53637269u /* "Scri" */, ZeSlotValue::Plain(index));
    }
    catch (const ZeException&)
    {
    }
    return &cursor;
}

void ZeXMLStyle::LoadBitmapResource(ZeBitmap& bitmap, const ZeString& name, bool scale)
{
    ZeResourceLibrary& definition = GetDefinition();
    if (definition.HasResource(name))
    {
        ZeResourceEntry& entry = definition.GetResource(name);
        try
        {
            bitmap.LoadTGAFromResource(entry, true);
        }
        catch (const ZeException&)
        {
            // Not a TGA image: a JPEG, or something this style cannot show. An image that cannot
            // be decoded is left out like a missing one, so one bad picture never stops the
            // style from loading.
            try
            {
                bitmap.LoadJPEG(entry.GetStream());
            }
            catch (const ZeException&)
            {
                MakeEmptyBitmap(bitmap);
            }
        }
        // Covers a decoder that returns without throwing but leaves no pixels, so the scaling
        // below has a real size to work from.
        if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
            MakeEmptyBitmap(bitmap);
    }
    else
        MakeEmptyBitmap(bitmap);
    if (scale)
    {
        const double f = m_resizeFactor;
        // Factors from 1 to just below 1.5 keep the bitmap's own size, the others resample it. A
        // width of 20 stays 20 at 1.25, but becomes 30 at 1.5 and 16 at 0.8.
        if (!(f >= 0.9999999999 && f + 1e-10 < 1.5))
            bitmap.Resample(ScaleX(bitmap.GetWidth()), ScaleY(bitmap.GetHeight()), 0);
    }
    bitmap.SetScalable(false);
}

void ZeXMLStyle::LoadAlphaMaskResource(ZeAlphaMask& mask, const ZeString& name, bool scale)
{
    ZeResourceLibrary& definition = GetDefinition();
    if (definition.HasResource(name))
    {
        try
        {
            mask.ReadFromStream(definition.GetResource(name).GetStream());
        }
        catch (const ZeException&)
        {
        }
    }
    else
        mask.Clear();
    // Unlike bitmaps, masks have no range of factors up to 1.5 that is left out: a width of 20
    // becomes 25 at 1.25.
    if (scale && mask.GetWidth() > 0)
        mask.Resample(ScaleX(mask.GetWidth()), ScaleY(mask.GetHeight()), 0);
    mask.SetScalable(false);
}

void ZeXMLStyle::LoadMessageBitmaps(ZeXMLElement& root)
{
    const bool invert = root.HasAttribute(ZeHashedString("invertbitmaps")) && root.GetAttribute().ToInt() != 0;
    for (int32_t i = 0; i < kBitmapCount; ++i)
    {
        LoadBitmapResource(m_bitmaps[i], ZeString::FromUTF8(kZeStdBitmapResourceNames[i]), true);
        // The bitmap has just been loaded anew, so a repeated call does not turn the colours back.
        if (invert)
            m_bitmaps[i].InvertColors();
    }
}
