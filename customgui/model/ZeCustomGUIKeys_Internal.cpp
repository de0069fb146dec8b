// The key conventions of the custom GUI item stores.
#include "customgui/model/ZeCustomGUIKeys_Internal.h"

#include "core/text/format/ZeFormatScanner.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeColorAdjustment.h"
#include "presets/ZeCurrentPreset.h"
#include "templates/ZeTemplateCollection.h"

#include <algorithm>
#include <cmath>

namespace ze::detail
{
namespace
{
// Moves item settings between fields and the attributes of one XML element, in the direction the
// context sets at construction. When loading, Has looks the key up and GetAttribute then reads the
// attribute just found, so no other lookup may come between the two. When saving, most calls leave
// out a value that equals the default, so that default must be the same one the loading call
// passes. The range and length variants run the plain call first and limit the result on load
// only. Presets and images get a context on a sub-element and store themselves there.
ZeString IntPairText(int32_t x, int32_t y)
{
    ZeString text = ZeString::FromInteger(x);
    text.Append(ZeString(","));
    text.Append(ZeString::FromInteger(y));
    return text;
}
} // namespace

bool ZeCustomGUIKeys::Has(const char* key)
{
    m_name = ZeHashedString(ZeString::FromLatin1(key));
    return m_element.HasAttribute(m_name);
}

void ZeCustomGUIKeys::Bool(const char* key, bool& value, bool defaultValue)
{
    if (m_saving)
    {
        // A default value leaves the element untouched, so its meaning rests on the default passed
        // at the next load: changing that default changes what such files load as.
        if (value != defaultValue)
            m_element.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(value));
    }
    else
        value = Has(key) ? m_element.GetAttribute().ToBool() : defaultValue;
}

void ZeCustomGUIKeys::Int(const char* key, int32_t& value, int32_t defaultValue)
{
    if (m_saving)
    {
        if (value != defaultValue)
            m_element.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(value));
    }
    else
        value = Has(key) ? m_element.GetAttribute().ToInt() : defaultValue;
}

// The limit applies to a missing key's default as well, and low must not exceed high, as
// std::clamp requires. With 0..10, a stored 25 loads as 10; a value of 25 in the field is still
// saved as 25.
void ZeCustomGUIKeys::IntWithin(const char* key, int32_t& value, int32_t defaultValue, int32_t low, int32_t high)
{
    Int(key, value, defaultValue);
    if (!m_saving)
        value = std::clamp(value, low, high);
}

void ZeCustomGUIKeys::Length(const char* key, int32_t& value, int32_t defaultValue)
{
    Int(key, value, defaultValue);
    if (!m_saving)
        value = ClampDesignLength(value);
}

void ZeCustomGUIKeys::Real(const char* key, double& value, double defaultValue)
{
    if (m_saving)
    {
        // With a default of 0.5, a value off by 1e-11 is not written and loads back as exactly
        // 0.5. NaN fails the comparison too, so it is never written here.
        if (std::fabs(value - defaultValue) >= 1e-10)
            m_element.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(value));
    }
    else
        value = Has(key) ? m_element.GetAttribute().ToDouble() : defaultValue;
}

void ZeCustomGUIKeys::RealWithin(const char* key, double& value, double defaultValue, double low, double high)
{
    Real(key, value, defaultValue);
    // Only NaN differs from itself. The test is needed because std::clamp would hand NaN through:
    // both of its comparisons would be false. An infinity is clamped to the nearer bound.
    if (!m_saving)
        value = value == value ? std::clamp(value, low, high) : defaultValue;
}

void ZeCustomGUIKeys::Color(const char* key, ZeColor& value, ZeColor defaultValue)
{
    if (m_saving)
    {
        if (value != defaultValue)
            m_element.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(value.ToHexString()));
    }
    else
        value = Has(key) ? ZeColor::FromHexString(m_element.GetAttribute().ToString()) : defaultValue;
}

void ZeCustomGUIKeys::ColorAlways(const char* key, ZeColor& value)
{
    // There is no default to fall back on, so the caller's colour must already be set before a
    // load.
    if (m_saving)
        m_element.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(value.ToHexString()));
    else if (Has(key))
        value = ZeColor::FromHexString(m_element.GetAttribute().ToString());
}

void ZeCustomGUIKeys::Text(const char* key, ZeString& value, const ZeString& defaultText)
{
    if (m_saving)
    {
        // A text that differs from the default only in case is not written, so it comes back with
        // the default's spelling.
        if (!value.EqualsNoCase(defaultText))
            m_element.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(value));
    }
    else
        value = Has(key) ? m_element.GetAttribute().ToString() : defaultText;
}

void ZeCustomGUIKeys::TextAlways(const char* key, ZeString& value)
{
    if (m_saving)
        m_element.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(value));
    else if (Has(key))
        value = m_element.GetAttribute().ToString();
}

void ZeCustomGUIKeys::PairAlways(const char* key, int32_t& x, int32_t& y)
{
    if (m_saving)
        m_element.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(IntPairText(x, y)));
    else if (Has(key))
        ReadLengthPair(x, y);
}

void ZeCustomGUIKeys::Pair(const char* key, int32_t& x, int32_t& y)
{
    if (m_saving)
    {
        // One number that is not 0 is enough to write both: 0 and 5 give "0,5".
        if (x != 0 || y != 0)
            m_element.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(IntPairText(x, y)));
    }
    else if (Has(key))
        ReadLengthPair(x, y);
    else
        x = y = 0;
}

void ZeCustomGUIKeys::ReadLengthPair(int32_t& x, int32_t& y)
{
    const ZePoint point = ZeXMLElement::ParsePointText(m_element.GetAttribute().ToString());
    x = ClampDesignLength(point.x);
    y = ClampDesignLength(point.y);
}

void ZeCustomGUIKeys::ReadRealPair(const ZeString& text, double& x, double& y)
{
    // The caller's numbers are dropped before scanning, so a key that is present but unreadable
    // does not keep the old pair.
    x = y = 0.0;
    ZeFormatScanner comma("{0},{1}", text);
    if (comma.ReadDouble(x).ReadDouble(y).GetMatchCount() == 2)
        return;
    // The older form has a semicolon between the numbers.
    x = y = 0.0;
    // This is the last form tried and its match count is not checked. "0.5;0.25" fails the comma
    // form and is read here as 0.5 and 0.25.
    ZeFormatScanner semicolon("{0};{1}", text);
    semicolon.ReadDouble(x).ReadDouble(y);
}

ZeString ZeCustomGUIKeys::WriteRealPair(double x, double y)
{
    // The comma form is the one ReadRealPair tries first. Rounding means 1/3 is stored as 0.333333
    // and does not come back exactly.
    return ZeFormatter("{0.6},{1.6}").AddDouble(x).AddDouble(y).GetText();
}

void ZeCustomGUIKeys::RealPair(const char* key, double& x, double& y, double defaultX, double defaultY, bool always,
                               bool keepWhenMissing)
{
    if (m_saving)
    {
        // This threshold is finer than the six decimals written: an x of 0.50000001 with default
        // 0.5 does write the key, but as 0.500000.
        if (always || std::fabs(x - defaultX) >= 1e-10 || std::fabs(y - defaultY) >= 1e-10)
            m_element.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(WriteRealPair(x, y)));
    }
    else if (Has(key))
        ReadRealPair(m_element.GetAttribute().ToString(), x, y);
    else if (!keepWhenMissing)
    {
        x = defaultX;
        y = defaultY;
    }
}

void ZeCustomGUIKeys::Name(const char* key, int32_t& index, ZeCustomGUIEnum table)
{
    const int32_t defaultIndex = ZeCustomGUIDefaultIndex(table);
    if (m_saving)
    {
        // An index outside the table differs from the default, so the key is written, with the
        // default's name; the next load then gives the default index.
        if (index != defaultIndex)
            m_element.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)),
                                   ZeVariant(ZeCustomGUIIndexToName(table, index)));
    }
    else
        index = Has(key) ? ZeCustomGUINameToIndex(table, m_element.GetAttribute().ToString()) : defaultIndex;
}

void ZeCustomGUIKeys::ColorizeGroup(bool& collapsed, ZeColorAdjustment& adjustment)
{
    Bool("ColorizeCollapsed", collapsed, false);
    adjustment.Store(m_context);
}

void ZeCustomGUIKeys::Template(const char* key, ZeString& name, int32_t& index, const ZeTemplateCollection& collection,
                               ZeListBox* list)
{
    TextAlways(key, name);
    // The name decides and the index follows from it, when saving too, so an index changed without
    // its name is lost at the next store. A name the collection lacks gives index 0 but stays in
    // the field and is saved again.
    index = std::max(0, collection.FindByName(name));
    // An open item editor shows the loaded template (a preset, a pasted or copied group).
    if (!m_saving)
        ZeCustomGUIItem::ReselectTemplateList(list, index);
}

ZeStoreContext ZeCustomGUIKeys::Sub(const ZeString& name) const
{
    // Adding happens in either mode, so even a load can add an empty sub-element to the tree,
    // although this method is const.
    return m_context.Sub(m_element.FindOrAddSubItem(name));
}

void ZeCustomGUIKeys::Preset(const char* key, ZeCurrentPreset& preset)
{
    ZeStoreContext sub = Sub(ZeString::FromLatin1(key));
    preset.Store(sub);
}

void ZeCustomGUIKeys::Image(const char* key, ZeBitmap& bitmap)
{
    ZeStoreContext sub = Sub(ZeString::FromLatin1(key));
    bitmap.Store(sub);
}
} // namespace ze::detail
