// The device information record and its "CategoryItemInfo" element.
#include "presets/ZeDeviceInfo.h"

#include "io/xml/ZeXMLElement.h"

namespace
{
// Ties a stored key to the member it fills, so that Store, Clear and Compare walk the same table;
// a text without a row would be neither stored, cleared nor compared.
struct Field
{
    const char* key;
    ZeString ZeDeviceInfo::*text;
};

// The order in which the keys are stored; readers do not rely on it.
constexpr Field kFields[] = {
    {"Author", &ZeDeviceInfo::Author}, {"WWW", &ZeDeviceInfo::WWW},
    {"EMail", &ZeDeviceInfo::EMail},   {"Requirements", &ZeDeviceInfo::Requirements},
    {"Info", &ZeDeviceInfo::Info},
};

int32_t CompareNoCase(const ZeString& a, const ZeString& b) noexcept
{
    return a.CompareNoCase(0, b, 0, 2147483647);
}
} // namespace

void ZeDeviceInfo::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    for (const Field& field : kFields)
    {
        ZeString& text = this->*field.text;
        const ZeString keyText = ZeString::FromLatin1(field.key);
        const ZeHashedString key(keyText);
        // GetAttribute below takes no key: it reads the attribute found by the HasAttribute call
        // just before it, so no other lookup may come between the two.
        if (context.IsSaving())
        {
            if (CompareNoCase(text, ZeString()) != 0)
                element.SetAttribute(key, ZeVariant(text));
        }
        else if (element.HasAttribute(key))
            text = element.GetAttribute().ToString();
        else
            text = ZeString();
    }
}

void ZeDeviceInfo::Clear()
{
    for (const Field& field : kFields)
        this->*field.text = ZeString();
}

// The first row that differs decides, so the order of kFields is also the sort priority. Authors
// "ann" and "Ann" count as equal, and WWW is looked at next.
int32_t ZeDeviceInfo::Compare(const ZeDeviceInfo& a, const ZeDeviceInfo& b) noexcept
{
    for (const Field& field : kFields)
    {
        const int32_t result = CompareNoCase(a.*field.text, b.*field.text);
        if (result != 0)
            return result;
    }
    return 0;
}

void SaveCategoryItemInfo(const ZeDeviceInfo& info, ZeXMLElement& element)
{
    ZeStoreContext context{ZeStoreContext::kSaving, element.FindOrAddSubItem(ZeString("CategoryItemInfo"))};
    // Store also loads and is therefore not const; the copy lets a const record be saved.
    ZeDeviceInfo copy = info;
    copy.Store(context);
}

void LoadCategoryItemInfo(ZeDeviceInfo& info, ZeXMLElement& element)
{
    ZeStoreContext context{0, element.FindOrAddSubItem(ZeString("CategoryItemInfo"))};
    info.Store(context);
}
