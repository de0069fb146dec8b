// ZeXMLElement typed attribute readers (colour, point, keyword enumerations) and the indexed-double
// store of ZeStoreContext.
#include "io/xml/ZeXMLElement.h"

#include "core/text/format/ZeFormatScanner.h"
#include "core/text/search/ZeKeywordSwitch.h"
#include "io/xml/ZeXMLKeywords.h"

#include <cmath>

namespace
{
// The keyword readers share one shape: missing gives the caller's default, empty or unknown the
// table's fallback.
template <int N>
int32_t ReadKeyword(ZeXMLElement& element, const ZeHashedString& name, int32_t defaultIndex,
                    ZeKeywordSwitch<N>& keywords, int32_t fallback)
{
    // HasAttribute leaves the attribute it found as the one GetAttribute() returns, so no other
    // lookup on the element may come between the two calls.
    if (!element.HasAttribute(name))
        return defaultIndex;
    const ZeString text = element.GetAttribute().ToString();
    if (text.IsEmpty())
        return fallback;
    // A negative index means no keyword matched; 0 is a valid match, hence the test against 0.
    const int32_t index = keywords.Find(text);
    return index >= 0 ? index : fallback;
}

// The value of one indexed key: a sub-item's required "value" first, then the attribute.
bool ReadIndexedText(ZeXMLElement& element, const ZeString& key, ZeString& text)
{
    // A sub-item named key hides an attribute of the same name, which is then not looked at.
    if (element.HasSubItem(key))
    {
        text = element.GetSubItem()->GetRequiredAttribute(ZeHashedString("value")).ToString();
        return true;
    }
    const ZeHashedString name(key);
    // On false, text is left as the caller passed it; the 32-value store relies on this.
    if (!element.HasAttribute(name))
        return false;
    text = element.GetAttribute().ToString();
    return true;
}

// The number is appended without padding: base "Item" and number 3 give "Item3".
ZeString IndexedKey(const ZeString& baseName, int32_t number)
{
    ZeString key = baseName;
    key.Append(ZeString::FromInteger(number));
    return key;
}
} // namespace

ZeColor ZeXMLElement::GetAttributeColor(const ZeHashedString& name, ZeColor defaultColor)
{
    // The default covers only an absent attribute; one that is present but empty still goes to
    // FromHexString.
    if (!HasAttribute(name))
        return defaultColor;
    return ZeColor::FromHexString(GetAttribute().ToString());
}

ZePoint ZeXMLElement::GetAttributePoint(const ZeHashedString& name, ZePoint defaultPoint)
{
    if (!HasAttribute(name))
        return defaultPoint;
    return ParsePointText(GetAttribute().ToString());
}

// Accepts "3,4" and, when that form does not yield both numbers, "3;4".
ZePoint ZeXMLElement::ParsePointText(const ZeString& text)
{
    ZePoint point;
    ZeFormatScanner comma("{0},{1}", text);
    if (comma.ReadInteger(point.x).ReadInteger(point.y).GetMatchCount() != 2)
    {
        // The comma attempt may already have filled x, so the point is cleared before the second
        // attempt.
        point = ZePoint{};
        ZeFormatScanner semicolon("{0};{1}", text);
        semicolon.ReadInteger(point.x).ReadInteger(point.y);
    }
    return point;
}

int32_t ZeXMLElement::GetAttributeInversion(const ZeHashedString& name, int32_t defaultIndex)
{
    // Built on the first call and shared by all later ones.
    static ZeKeywordSwitch keywords(kZeInversionNames);
    // With defaultIndex 0, a missing attribute gives 0, while an empty or unknown keyword gives 3.
    return ReadKeyword(*this, name, defaultIndex, keywords, 3);
}

int32_t ZeXMLElement::GetAttributeCornerType(const ZeHashedString& name, int32_t defaultIndex)
{
    static ZeKeywordSwitch keywords(kZeCornerTypeNames);
    return ReadKeyword(*this, name, defaultIndex, keywords, 1);
}

int32_t ZeXMLElement::GetAttributeGradientType(const ZeHashedString& name, int32_t defaultIndex)
{
    static ZeKeywordSwitch keywords(kZeGradientTypeNames);
    return ReadKeyword(*this, name, defaultIndex, keywords, 2);
}

int32_t ZeXMLElement::GetAttributeStdFont(const ZeHashedString& name, int32_t defaultIndex)
{
    static ZeKeywordSwitch keywords(kZeStdFontNames);
    return ReadKeyword(*this, name, defaultIndex, keywords, 0);
}

void ZeStoreContext::StoreIndexedDoubles(double (&values)[4], const ZeString& baseName, int32_t firstNumber,
                                         double defaultValue)
{
    // The explicit count selects the pointer overload, which does the work.
    StoreIndexedDoubles(values, 4, baseName, firstNumber, defaultValue);
}

void ZeStoreContext::StoreIndexedItems(ZeIndexedStoreItem* const* items, int32_t count, const ZeString& baseName,
                                       int32_t firstNumber)
{
    for (int32_t i = 0; i < count; ++i)
    {
        ZeIndexedStoreItem* item = items[i];
        const ZeString key = IndexedKey(baseName, firstNumber + i);
        if (IsSaving())
        {
            // A skipped item still uses up its number, so keys stay tied to positions: with
            // firstNumber 1 and only items 0 and 2 stored, the keys end in 1 and 3.
            if (!item->IsStoredItem())
                continue;
            ZeStoreContext sub{kSaving, element->FindOrAddSubItem(key)};
            item->StoreItem(sub);
            continue;
        }
        if (ZeXMLElement* stored = element->FindSubItem(key))
        {
            ZeStoreContext sub = Sub(stored);
            item->StoreItem(sub);
        }
        else
        {
            // No sub-item means the item was skipped on saving, so it must drop whatever it held
            // before the load.
            item->ResetItem();
        }
    }
}

void ZeStoreContext::StoreIndexedDoubles(double* values, int32_t count, const ZeString& baseName, int32_t firstNumber,
                                         double defaultValue)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const ZeString key = IndexedKey(baseName, firstNumber + i);
        if (IsSaving())
        {
            // A value within 1e-10 of the default is not written: 1.00000000005 with default 1.0
            // loads back as exactly 1.0. Loading must therefore pass the same default as saving.
            if (std::fabs(values[i] - defaultValue) >= 1e-10)
                element->SetAttribute(ZeHashedString(key), ZeVariant(values[i]));
            continue;
        }
        ZeString text;
        values[i] = ReadIndexedText(*element, key, text) ? text.ToDouble() : defaultValue;
    }
}

void ZeStoreContext::StoreIndexedDoubles(double (&values)[32], const ZeString& baseName, int32_t firstNumber)
{
    for (int32_t i = 0; i < 32; ++i)
    {
        const ZeString key = IndexedKey(baseName, firstNumber + i);
        if (IsSaving())
        {
            // This overload has no default, so every value is written, whatever it is.
            element->SetAttribute(ZeHashedString(key), ZeVariant(values[i]));
            continue;
        }
        ZeString text;
        // The result can be ignored because a missing key leaves text empty, and it is converted
        // like any other text.
        ReadIndexedText(*element, key, text);
        values[i] = text.ToDouble();
    }
}

void ZeStoreContext::StoreNameStyle()
{
    const ZeHashedString kMark(ZeString("#"));
    if (IsSaving())
    {
        element->SetAttribute(kMark, ZeVariant(true));
        return;
    }
    // Only the lowest bit counts: 3 reads as compact, 2 does not.
    const bool compact = element->HasAttribute(kMark) && (element->GetAttribute().ToInt64() & 1) != 0;
    // Both outcomes set the bit explicitly, so a missing mark also clears a kCompactNames left
    // from earlier.
    flags = compact ? (flags | kCompactNames) : (flags & ~kCompactNames);
}

// The parameter flags hides the context's own flags member, which StoreNameStyle changes.
void ZeStoreContext::StoreFlagArray(uint8_t (&flags)[16], const ZeString& prefix, int32_t firstNumber,
                                    bool defaultValue)
{
    for (int32_t i = 0; i < 16; ++i)
    {
        const ZeString key = IndexedKey(prefix, firstNumber + i);
        if (IsSaving())
        {
            // Flags are compared as true or false: a 5 with default true is not written and loads
            // back as 1.
            if ((flags[i] != 0) != defaultValue)
                element->SetAttribute(ZeHashedString(key), ZeVariant(static_cast<int8_t>(flags[i])));
            continue;
        }
        ZeString text;
        // Only the first character decides: "0" and "01" give 0, "1" and "2" give 1. An empty text
        // gives 0 even when the default is true.
        if (!ReadIndexedText(*element, key, text))
            flags[i] = defaultValue ? 1 : 0;
        else
            flags[i] = (text.IsEmpty() || text[0] == u'0') ? 0 : 1;
    }
}
