// Helpers of the categorizer tests: a device folder of their own and a categorizer set up on it.
#pragma once

#include "core/ZeException.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeCategorizer.h"
#include "tests/presets/ZePresetTestSupport.h"

#include <initializer_list>

/// A test with an empty device folder and a categorizer on it: extension "dev", three categories
/// of 3, 5 and 2 flags, a key text and the version "1".
class ZeCategorizerTest : public ZePresetTest
{
protected:
    ZeCategorizerTest()
    {
        m_folder = m_temp.Path() + "/Devices";
        std::filesystem::create_directories(m_folder);
        Configure(m_categorizer);
    }

    void Configure(ZeCategorizer& categorizer) const
    {
        categorizer.SetFolder(Z(m_folder));
        categorizer.SetDefaultExtensions("dev");
        categorizer.SetKeyText("Categorizer test key");
        categorizer.SetVersion("1");
        static const char* const kType[] = {"Bass", "Lead", "Pad", nullptr};
        static const char* const kMood[] = {"Dark", "Bright", "Warm Soft", "Cold", "Wide", nullptr};
        static const char* const kUse[] = {"Live", "Studio", nullptr};
        categorizer.AddCategory("Type", kType);
        categorizer.AddCategory("Mood / Tone 2", kMood);
        categorizer.AddCategory("Use", kUse);
    }

    std::string Folder(const std::string& name) const { return m_folder + "/" + name; }

    /// Stores an item with the given include bits of category 0 and a "Device" content.
    ZeCategorizerItem* Store(const std::string& name, uint64_t type = 0, uint64_t mood = 0)
    {
        ZeCategoryState state;
        state.include[0] = type;
        state.include[1] = mood;
        ZeDeviceInfo info;
        info.Author = Z("Author of " + name);
        ZeXMLElement content(ZeString("Device"));
        content.SetAttribute("Gain", ZeVariant(int32_t(3)));
        return m_categorizer.StoreItem(Z(name), state, info, content);
    }

    /// The item names in list order, joined by ",".
    std::string ItemNames(const ZeCategorizer& categorizer) const
    {
        std::string names;
        for (int32_t i = 0; i < categorizer.GetItemCount(); ++i)
            names += (i ? "," : "") + U(categorizer.GetItem(i)->name);
        return names;
    }

    std::string m_folder;
    ZeCategorizer m_categorizer;
};
