// Helpers of the custom GUI item tests: stored forms written as text.
#pragma once

#include "core/files/ZeFile_Internal.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "io/xml/ZeXMLElement.h"
#include "templates/ZeTemplateCollection.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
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

/// Saves the shot under test-output and expects it to equal the stored picture of that name in the
/// custom GUI test data, pixel for pixel.
inline void ExpectStoredPicture(ZeBitmap& shot, const std::string& name)
{
    std::filesystem::create_directories("test-output");
    const std::string actual = "test-output/" + name;
    shot.SavePNGFile(ZeString::FromUTF8(actual));
    ZeBitmap expected;
    expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/customgui/" + name));
    ASSERT_EQ(expected.GetWidth(), shot.GetWidth());
    ASSERT_EQ(expected.GetHeight(), shot.GetHeight());
    int32_t differing = 0;
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x)
            if (shot.GetPixel(x, y) != expected.GetPixel(x, y) && differing++ == 0)
                ADD_FAILURE() << "first difference at " << x << "," << y << "; see " << actual;
    EXPECT_EQ(differing, 0);
}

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
