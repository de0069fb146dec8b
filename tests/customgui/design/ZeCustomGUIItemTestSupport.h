// Helpers of the custom GUI item tests: stored forms written as text.
#pragma once

#include "core/files/ZeFile_Internal.h"
#include "customgui/design/ZeCustomGUIItem.h"
#include "io/xml/ZeXMLElement.h"
#include "templates/ZeTemplateCollection.h"
#include "tests/support/ZeTestSupport.h"

#include <string>

namespace cguitest
{
/// A temporary home for the data folders (the stores look the templates up in the machine-wide
/// one), with the template collections read afresh.
struct DataScope
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};

    DataScope()
    {
        ze::detail::ResetSpecialPathCache();
        ClearCollections();
    }
    ~DataScope()
    {
        ClearCollections();
        ze::detail::ResetSpecialPathCache();
    }
    static void ClearCollections()
    {
        for (ZeTemplateCollection* c : {ZeTemplateCollection::s_knobs, ZeTemplateCollection::s_buttons,
                                        ZeTemplateCollection::s_displays, ZeTemplateCollection::s_sliders,
                                        ZeTemplateCollection::s_sliderBackgrounds, ZeTemplateCollection::s_xyPads})
            if (c != nullptr)
                c->Clear();
    }
};

/// The attributes of an element in their order, "Key=value" joined by blanks.
inline std::string Attributes(const ZeXMLElement& element)
{
    std::string text;
    for (ZeXMLAttribute* a = element.GetFirstAttribute(); a != nullptr; a = a->GetNext())
    {
        if (!text.empty())
            text += ' ';
        text += a->GetName().Text().ToUTF8() + "=" + a->GetValue().ToString().ToUTF8();
    }
    return text;
}

/// The names of the sub-elements in their order, joined by blanks.
inline std::string SubElements(const ZeXMLElement& element)
{
    std::string text;
    for (ZeXMLElement* e = element.GetFirstSubItem(); e != nullptr; e = e->GetNext())
    {
        if (!text.empty())
            text += ' ';
        text += e->GetName().ToUTF8();
    }
    return text;
}

/// Saves the item into the element (a fresh "Item").
inline void Save(ZeCustomGUIItem& item, ZeXMLElement& element, bool withIdentity, int32_t group)
{
    element.Clear();
    element.SetName(ZeString("Item"));
    ZeStoreContext context{ZeStoreContext::kSaving, &element};
    item.Store(context, withIdentity, group);
}

inline void Load(ZeCustomGUIItem& item, ZeXMLElement& element, bool withIdentity, int32_t group)
{
    ZeStoreContext context{0, &element};
    item.Store(context, withIdentity, group);
}
} // namespace cguitest
