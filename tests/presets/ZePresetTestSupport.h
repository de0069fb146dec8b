// Helpers of the preset tests: a data folder of their own, a recording preset owner, tree builders.
#pragma once

#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

inline ZeString Z(const std::string& utf8)
{
    return ZeString::FromUTF8(utf8);
}

inline std::string U(const ZeString& s)
{
    return s.ToUTF8();
}

/// An owner that stores one attribute "Value" and records what it was asked to load.
class ZeTestPresetOwner : public ZePresetObject
{
public:
    std::string value = "v";
    bool storeNothing = false;
    bool failLoad = false;
    std::vector<std::string> loaded;
    std::vector<bool> rootFlagWhileLoading;

    bool SavePreset(ZeXMLElement& preset, int32_t index, ZeControl* parent, bool named, const ZeString& name) override
    {
        if (!ZePresetObject::SavePreset(preset, index, parent, named, name))
            return false;
        if (storeNothing)
            return false;
        preset.AddSubItem(ZeString("Settings"))->SetAttribute("Value", ZeVariant(Z(value)));
        return true;
    }
    bool LoadPreset(ZeXMLElement& preset, ZeControl*) override
    {
        rootFlagWhileLoading.push_back(preset.GetRootFlag() != 0);
        if (failLoad)
            throw ZeException("", "cannot load");
        ZeXMLElement* settings = preset.FindSubItem(ZeString("Settings"));
        loaded.push_back(settings ? U(settings->GetAttributeString("Value", ZeString())) : std::string("?"));
        return true;
    }
};

/// A test with its own per-user data folder (HOME points at a temporary folder).
class ZePresetTest : public ::testing::Test
{
protected:
    ZePresetTest()
        : m_home("HOME", m_temp.Path().c_str())
        , m_xdg("XDG_DATA_HOME", nullptr)
    {
        ze::detail::ResetSpecialPathCache();
        m_data = m_temp.Path() + "/.local/share/KorvantaProduction";
        std::filesystem::create_directories(m_data);
    }
    ~ZePresetTest() override
    {
        ze::detail::ResetSpecialPathCache();
        ZeXMLElement::SetDisableZBL(false);
    }

    /// Full path of a file in the per-user data folder.
    std::string Data(const std::string& name) const { return m_data + "/" + name; }
    void WriteFile(const std::string& path, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    ZeTestTempFolder m_temp;
    ZeTestEnvironment m_home;
    ZeTestEnvironment m_xdg;
    std::string m_data;
};

/// Parses XML text into a tree.
inline void ParseXML(ZeXMLElement& tree, const std::string& xml)
{
    ZeMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    tree.LoadXML(stream);
}

/// The names ("name", else "Name") of the direct sub-items, joined by ",".
inline std::string Names(const ZeXMLElement& folder)
{
    std::string names;
    for (ZeXMLElement* item = folder.GetFirstSubItem(); item; item = item->GetNext())
    {
        if (!names.empty())
            names += ",";
        names += U(item->GetAttributeString("name", item->GetAttributeString("Name", ZeString())));
    }
    return names;
}
