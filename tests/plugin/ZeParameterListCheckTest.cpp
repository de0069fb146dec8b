// Tests of the parameter-list check: the first check stores the reference, an unchanged list
// repeats itself, a parameter inserted in the middle makes errors for the indexes that now find
// another parameter (and one warning), the order suffix is ignored, and file errors are absorbed.
#include "plugin/core/ZeParameterListCheck.h"

#include "core/files/ZeFile.h"
#include "core/files/ZeFile_Internal.h"
#include "core/settings/ZeGlobalSettings.h"
#include "io/ZeFileStream.h"
#include "platform/ZeMessageBox.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_listWarnings;
void RecordListWarning(const ZeMessageBoxRequest& request)
{
    g_listWarnings.push_back(request.text);
}

std::string ListText(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    return file.ReadAllTextUTF8(false).ToUTF8();
}

/// A gain plug-in with extra percent parameters "1".."n".
std::unique_ptr<ZeGainTestPlugin> ListedPlugin(int32_t extras)
{
    auto plugin = std::make_unique<ZeGainTestPlugin>(extras);
    plugin->InitializePlugin();
    return plugin;
}

struct ListFolder
{
    ZeTestTempFolder folder;
    ZeTestEnvironment tmp{"TMPDIR", folder.Path().c_str()};
    ZeMessageBoxHook previous;
    ListFolder()
    {
        ze::detail::ResetSpecialPathCache();
        g_listWarnings.clear();
        previous = ZeMessageBox::SetHook(&RecordListWarning);
    }
    ~ListFolder()
    {
        ZeMessageBox::SetHook(previous);
        ze::detail::ResetSpecialPathCache();
    }
    ZeString Path(const std::string& name) const { return ZeString::FromUTF8(folder.Path() + "/" + name); }
};
} // namespace

TEST(ZeParameterListCheck, TheFirstCheckStoresTheReferenceAndAnUnchangedListRepeatsIt)
{
    ListFolder t;
    auto plugin = ListedPlugin(2);
    ZeCheckParameterList(*plugin, ZeString("Listed"), t.Path("lists"));
    const std::string stored = ListText(t.Path("lists/Listed.txt"));
    EXPECT_EQ(stored.rfind("0 - ", 0), 0u) << stored;
    EXPECT_NE(stored.find("\n\nNEW PARAMETERS\n\n\nNONAUTOMATED PARAMETERS\n\n"), std::string::npos) << stored;
    EXPECT_FALSE(ZeFile::FileExists(t.Path("lists/Listed.txt.new"), false));
    EXPECT_TRUE(ZeFile::FileExists(t.Path("parameters.txt"), false));
    EXPECT_TRUE(ZeFile::FileExists(t.Path("parameters_sorted.txt"), false));

    ZeCheckParameterList(*plugin, ZeString("Listed"), t.Path("lists"));
    const std::string compare = ListText(t.Path("lists/Listed.txt.new.compare"));
    EXPECT_EQ(compare.find("=>"), std::string::npos) << compare;
    EXPECT_EQ(ListText(t.Path("lists/Listed.txt")), stored) << "the reference is never overwritten";
    EXPECT_TRUE(g_listWarnings.empty());
}

TEST(ZeParameterListCheck, AnInsertedParameterMakesErrorsAndOneWarning)
{
    ListFolder t;
    auto before = ListedPlugin(3);
    ZeCheckParameterList(*before, ZeString("Listed"), t.Path("lists"));
    const int32_t second = before->FindParameterObject(before->extras[1]);
    // The stored list as a version with the parameters "1" and "2" swapped, and an order suffix.
    std::string stored = ListText(t.Path("lists/Listed.txt"));
    const std::string a = std::to_string(second - 1) + " - " + before->GetParameterID(second - 1).ToUTF8();
    const std::string b = std::to_string(second) + " - " + before->GetParameterID(second).ToUTF8();
    const size_t at = stored.find(a + "\n");
    ASSERT_NE(at, std::string::npos) << stored;
    stored.replace(at, a.size() + 1 + b.size(),
                   std::to_string(second - 1) + " - " + before->GetParameterID(second).ToUTF8() + " @ 7\n" +
                       std::to_string(second) + " - " + before->GetParameterID(second - 1).ToUTF8());
    {
        ZeFileStream file(t.Path("lists/Listed.txt"), ZeFileStream::kWrite | ZeFileStream::kCreate);
        file.WriteText(ZeString::FromUTF8(stored));
        file.Close();
    }
    ZeCheckParameterList(*before, ZeString("Listed"), t.Path("lists"));
    const std::string compare = ListText(t.Path("lists/Listed.txt.new.compare"));
    EXPECT_NE(compare.find("  =>  "), std::string::npos) << compare;
    EXPECT_NE(compare.find("************ERROR************\n\t\tWAS: "), std::string::npos) << compare;
    EXPECT_NE(compare.find("\t\tMAPPED TO: "), std::string::npos) << compare;
    ASSERT_EQ(g_listWarnings.size(), 1u);
    EXPECT_EQ(g_listWarnings[0], "Automation backward compatibility problems in Listed");
}

TEST(ZeParameterListCheck, FileErrorsEndTheirStepWithoutAReport)
{
    // A place taken by a plain file: nothing can be made below it.
    struct Case
    {
        const char* name;
        const char* blocked;   // the path in the test folder made a plain file
        const char* temporary; // the temporary folder, in the test folder
        const char* lists;     // the list folder, in the test folder
        bool plainLists;       // "parameters.txt" is written
        bool reference;        // the stored list is written
    };
    const Case cases[] = {
        {"the list folder cannot be made", "lists", "", "lists", true, false},
        {"the list folder's parent is a file", "lists", "", "lists/below", true, false},
        {"the temporary folder cannot be made", "temp", "temp/below", "lists", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ListFolder t;
        auto plugin = ListedPlugin(1);
        {
            ZeFileStream blocker(t.Path(c.blocked), ZeFileStream::kWrite | ZeFileStream::kCreate);
            blocker.WriteText(ZeString("x"));
            blocker.Close();
        }
        const std::string temporary = t.folder.Path() + (c.temporary[0] != 0 ? "/" : "") + c.temporary;
        ZeTestEnvironment tmp{"TMPDIR", temporary.c_str()};
        ze::detail::ResetSpecialPathCache();
        EXPECT_NO_THROW(ZeCheckParameterList(*plugin, ZeString("Listed"), t.Path(c.lists)));
        EXPECT_TRUE(g_listWarnings.empty()) << g_listWarnings.front();
        EXPECT_EQ(
            ZeFile::FileExists(ZeFile::CombinePath(ZeString::FromUTF8(temporary), ZeString("parameters.txt")), false),
            c.plainLists);
        EXPECT_EQ(ZeFile::FileExists(t.Path(std::string(c.lists) + "/Listed.txt"), false), c.reference);
    }
}

TEST(ZeParameterListCheck, BuildingAPluginsListChecksItWhileTheGlobalSettingAsks)
{
    // Every plug-in takes part unless it turns it off: with "CompatibilityCheck" on, building the
    // host-parameter list writes the plain lists and the reference of the plug-in; with it off, or
    // for a plug-in that turned it off, nothing is written.
    ListFolder t;
    ZeTestEnvironment home{"HOME", t.folder.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ze::detail::ResetSpecialPathCache();
    const bool saved = ZeGetGlobalSettings().compatibilityCheck;
    for (const bool on : {false, true})
        for (const bool takesPart : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "setting " << on << ", taking part " << takesPart);
            std::filesystem::remove(t.folder.Path() + "/parameters.txt");
            ZeGetGlobalSettings().compatibilityCheck = on;
            auto plugin = std::make_unique<ZeGainTestPlugin>(1);
            EXPECT_TRUE(plugin->m_writeParameterLists) << "on from the construction";
            plugin->m_writeParameterLists = takesPart;
            plugin->InitializePlugin();
            EXPECT_EQ(ZeFile::FileExists(t.Path("parameters.txt"), false), on && takesPart);
            const ZeString reference = ZeFile::CombinePath(plugin->GetParameterListFolder(),
                                                           ZeString(plugin->GetName()).Append(ZeString(".txt")));
            EXPECT_EQ(ZeFile::FileExists(reference, false), on && takesPart) << reference.ToUTF8();
        }
    ZeGetGlobalSettings().compatibilityCheck = saved;
}
