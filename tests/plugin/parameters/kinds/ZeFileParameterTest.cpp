// The file parameter: file list positions, "~/" records of the documents folder, other presentations.
#include "plugin/parameters/kinds/ZeFileParameter.h"

#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
// Sets up file parameters on temporary folders or plain path texts, stores them into an XML record
// and loads that record into another parameter. In the file list form the path's folder supplies
// the entries, and the position from 0 to 1 selects one of them. Paths under the documents folder
// are saved with "~" so that a record can move between machines, while paths under a base folder
// are kept relative to it. Source and target need the same names in Setup, because the record's
// attribute name is derived from the parameter.
ZeString Text(const std::string& text)
{
    return ZeString::FromUTF8(text);
}

// Does not create folders, so the parent must exist already. The file is closed when the statement
// ends.
void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

// A documents folder with Samples/{a,b,c}.wav and an empty folder.
struct Documents
{
    // temp is declared further down but is already constructed when this body runs. Each object
    // has a folder of its own, so two of them can play two machines.
    Documents()
    {
        std::filesystem::create_directories(temp.Path() + "/Documents/Samples");
        std::filesystem::create_directories(temp.Path() + "/Documents/Empty");
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            Touch(temp.Path() + "/Documents/Samples/" + name);
    }
    std::string Folder() const { return temp.Path() + "/Documents"; }

    ZeTestTempFolder temp;
};

// The documents folder is set explicitly; otherwise the parameter would look up the real user's
// folder and the results would depend on the machine.
void SetUpList(ZeFileParameter& parameter, const Documents& documents, const std::string& path)
{
    parameter.Setup(nullptr, Text("Sample"), Text("sample"), ZeString(), Text(path), ZeFilePresentation::FileList,
                    nullptr);
    parameter.SetDocumentsFolder(Text(documents.Folder()));
}
} // namespace

TEST(ZeFileParameterTest, FileListPositionsAndTexts)
{
    Documents documents;
    ZeFileParameter parameter;
    SetUpList(parameter, documents, documents.Folder() + "/Samples/b.wav");
    EXPECT_EQ(parameter.GetFileCount(), 3);
    // b.wav is entry 1 of 0 to 2, so its position is 1 / 2 = 0.5.
    EXPECT_DOUBLE_EQ(parameter.GetNormalisedValue(), 0.5);
    EXPECT_EQ(parameter.GetValueTextAt(1.0), "c");
    // 0.6 * 2 = 1.2 rounds to entry 1, which is already selected, so false means that nothing
    // changed. The next call reaches entry 2 and returns true.
    EXPECT_FALSE(parameter.SetNormalizedValue(0.6)) << "the same rounded index";
    EXPECT_TRUE(parameter.SetNormalizedValue(1.0));
    EXPECT_EQ(parameter.GetPath(), Text(documents.Folder() + "/Samples/c.wav"));

    ZeFileParameter missing;
    SetUpList(missing, documents, documents.Folder() + "/Samples/zzz.wav");
    EXPECT_EQ(missing.GetCurrentIndex(), 0) << "a file not in the folder selects entry 0";

    ZeFileParameter empty;
    SetUpList(empty, documents, documents.Folder() + "/Empty/none.wav");
    // With no files there is no entry for a position to select, so the text is a fixed word, the
    // position is 0 and setting one is refused.
    EXPECT_EQ(empty.GetValueTextAt(0.5), "Undefined");
    EXPECT_EQ(empty.GetNormalisedValue(), 0.0);
    EXPECT_FALSE(empty.SetNormalizedValue(1.0));
}

TEST(ZeFileParameterTest, DocumentsPathsAreStoredWithATilde)
{
    Documents documents;
    ZeFileParameter parameter;
    SetUpList(parameter, documents, documents.Folder() + "/Samples/a.wav");
    // Set before saving so that the load further down can show that the mark travels with the
    // record.
    parameter.SetCustomPath(true);
    const ZeHashedString key(parameter.GetReferenceText(true));
    ZeXMLElement record(Text("Plugin"));
    ZeStoreContext save{ZeStoreContext::kSaving, &record};
    parameter.Store(save, false);
    // GetAttribute takes no name and returns the attribute that HasAttribute has just found, so
    // this check has to come first.
    ASSERT_TRUE(record.HasAttribute(key));
    EXPECT_EQ(record.GetAttribute().ToString(), "~/Samples/a.wav");

    // Another machine: the same record resolves against its own documents folder.
    Documents other;
    ZeFileParameter loaded;
    SetUpList(loaded, other, "");
    ZeStoreContext load{ZeStoreContext::kCompactNames, &record};
    loaded.Store(load, false);
    EXPECT_EQ(loaded.GetPath(), Text(other.Folder() + "/Samples/a.wav"));
    EXPECT_TRUE(loaded.IsCustomPath());

    struct Case
    {
        const char* name;
        std::string stored;
        std::string expected;
    };
    // Whole ".." steps are what matters: "Samples/../.." goes one level down and two up and so
    // leaves the documents folder, whereas "a..b.wav" is a single file name and is kept. An
    // absolute path is loaded unchanged.
    const Case cases[] = {
        {"absolute path outside the documents", "/opt/sounds/kick.wav", "/opt/sounds/kick.wav"},
        {"climbing out of the documents", "~/../../etc/passwd", ""},
        {"climbing out in the middle", "~/Samples/../../secret", ""},
        {"dots in a name are fine", "~/Samples/a..b.wav", other.Folder() + "/Samples/a..b.wav"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement stored(Text("Plugin"));
        stored.SetAttribute(key, ZeVariant(Text(c.stored)));
        ZeStoreContext loadStored{ZeStoreContext::kCompactNames, &stored};
        // The same parameter is loaded again for each case, so a load has to replace the path left
        // by the previous one.
        loaded.Store(loadStored, false);
        EXPECT_EQ(loaded.GetPath(), Text(c.expected));
        // The mark was true after the first record. These records hold only the path, so loading
        // has to reset it.
        EXPECT_FALSE(loaded.IsCustomPath());
    }
}

TEST(ZeFileParameterTest, OtherPresentationsKeepThePathAsItIs)
{
    ZeFileParameter parameter;
    parameter.Setup(nullptr, Text("Folder"), Text("folder"), ZeString(), ZeString(), ZeFilePresentation::EditBox,
                    nullptr);
    parameter.SetBaseFolder(Text("/data/base"));
    // The base folder and its separator are cut off, which leaves "sub/x.txt" and makes the path
    // relative.
    parameter.SetPath(Text("/data/base/sub/x.txt"));
    EXPECT_FALSE(parameter.IsAbsolute());
    EXPECT_EQ(parameter.GetPath(), "sub/x.txt");
    parameter.SetPath(Text("/data/basement/x.txt"));
    EXPECT_TRUE(parameter.IsAbsolute()) << "a folder that only begins with the base's name is outside it";
    EXPECT_EQ(parameter.GetValueTextAt(0.5), "");

    const ZeHashedString key(parameter.GetReferenceText(true));
    ZeXMLElement record(Text("Plugin"));
    ZeStoreContext save{ZeStoreContext::kSaving, &record};
    parameter.Store(save, false);
    ASSERT_TRUE(record.HasAttribute(key));
    EXPECT_EQ(record.GetAttribute().ToString(), "/data/basement/x.txt");
    // A record without the attribute clears the path instead of keeping the earlier one. This
    // matches the save below, which writes no attribute for an empty path, so "no path" survives a
    // round trip.
    ZeXMLElement empty(Text("Plugin"));
    ZeStoreContext load{ZeStoreContext::kCompactNames, &empty};
    parameter.Store(load, false);
    EXPECT_TRUE(parameter.GetPath().IsEmpty());
    ZeStoreContext saveEmpty{ZeStoreContext::kSaving, &empty};
    parameter.Store(saveEmpty, false);
    EXPECT_EQ(empty.GetAttributeCount(), 0) << "an empty path writes nothing";
}

// The full path is the path under the base folder (a path outside it stands alone), in the uniform
// form: absolute, '/' only, no trailing '/'.
TEST(ZeFileParameterTest, TheFullPathIsAbsoluteAndUniform)
{
    // A relative base folder is resolved against the process's current directory, so the expected
    // text has to be built from it at run time.
    const std::string current = ZeFile::GetCurrentDirectory().ToUTF8();
    const struct
    {
        const char* name;
        const char* base;
        const char* path;
        std::string expected;
    } cases[] = {
        {"under the base", "/data/base", "/data/base/sub/x.txt", "/data/base/sub/x.txt"},
        {"outside the base", "/data/base", "/other/x.txt", "/other/x.txt"},
        {"a folder with a trailing separator", "/data/base", "/data/base/sub/", "/data/base/sub"},
        {"a relative base folder", "presets", "presets/x.txt", current + "/presets/x.txt"},
        {"no path", "/data/base", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeFileParameter parameter;
        parameter.Setup(nullptr, Text("Folder"), Text("folder"), ZeString(), ZeString(), ZeFilePresentation::EditBox,
                        nullptr);
        parameter.SetBaseFolder(Text(c.base));
        parameter.SetPath(Text(c.path));
        // GetFullPath joins the base folder and the relative rest again, so the first case gets
        // back exactly the path that SetPath shortened.
        EXPECT_EQ(parameter.GetFullPath().ToUTF8(), c.expected);
    }
}

TEST(ZeFileParameterTest, DocumentsFolderComesFromTheUserDirsElseHome)
{
    ZeTestTempFolder temp;
    std::filesystem::create_directories(temp.Path() + "/config");
    std::filesystem::create_directories(temp.Path() + "/Docs");
    // Points the lookup at a folder of the test, so the settings of the user running it are not
    // read.
    ZeTestEnvironment config("XDG_CONFIG_HOME", (temp.Path() + "/config").c_str());
    ZeFileParameter parameter;
    // The stream is a temporary and is closed at the semicolon, so the next line finds the
    // complete entry.
    std::ofstream(temp.Path() + "/config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << temp.Path() << "/Docs\"\n";
    EXPECT_EQ(parameter.GetDocumentsFolder(), Text(temp.Path() + "/Docs"));
    std::filesystem::remove(temp.Path() + "/config/user-dirs.dirs");
    // The same parameter now gives another answer, so the folder is looked up on each call and not
    // remembered from the first.
    EXPECT_EQ(parameter.GetDocumentsFolder(), ZeFile::GetSpecialPath(ZeSpecialPath::UserProfile));
}

// A stored path reloads to the same full path, whatever the parameter held before the load: a path
// kept under the base folder is relative to it, any other stands alone.
TEST(ZeFileParameterTest, AReloadedPathKeepsItsFullPath)
{
    const struct
    {
        const char* name;
        const char* before;
        const char* saved;
    } cases[] = {
        {"under the base, into a fresh parameter", "", "/data/base/sub/x.txt"},
        {"outside the base, into one that held a path under it", "/data/base/a.txt", "/other/x.txt"},
        {"under the base, into one that held a path outside it", "/other/a.txt", "/data/base/sub/x.txt"},
        {"no path", "/data/base/a.txt", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Source and target are built alike, with the same names and base folder, so the target
        // finds the attribute and reads a relative path against the same base.
        const auto make = []
        {
            auto parameter = std::make_unique<ZeFileParameter>();
            parameter->Setup(nullptr, Text("Folder"), Text("folder"), ZeString(), ZeString(),
                             ZeFilePresentation::EditBox, nullptr);
            parameter->SetBaseFolder(Text("/data/base"));
            return parameter;
        };
        const auto source = make();
        source->SetPath(Text(c.saved));
        ZeXMLElement record(Text("Plugin"));
        ZeStoreContext save{ZeStoreContext::kSaving, &record};
        source->Store(save, false);

        const auto target = make();
        // Rows without an earlier path skip SetPath, so the load meets a parameter just as Setup
        // left it.
        if (*c.before != '\0')
            target->SetPath(Text(c.before));
        ZeStoreContext load{ZeStoreContext::kCompactNames, &record};
        target->Store(load, false);
        // Full paths are compared because they depend on both the text and whether it is relative.
        // If the target kept its earlier state, "sub/x.txt" would stand alone after
        // "/other/a.txt", or "/other/x.txt" would be placed under the base.
        EXPECT_EQ(target->GetFullPath().ToUTF8(), source->GetFullPath().ToUTF8());
    }
}
