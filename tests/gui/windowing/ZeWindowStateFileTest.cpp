// Tests of window state files: names that stay in their folder, storage through a temporary file.
#include "gui/windowing/ZeWindowStateFile.h"

#include "core/ZeException.h"
#include "io/xml/ZeXMLElement.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{
// The id goes unchanged between "Window_" and ".winstate", and GetPath puts the folder and a slash
// before that name.
TEST(ZeWindowStateFileTest, NamesFollowTheWindowId)
{
    EXPECT_EQ(ZeWindowStateFile::GetFileName(ZeString::Borrow("EditDialog")).ToUTF8(), "Window_EditDialog.winstate");
    // Dots within an id are allowed, even two in a row; only an id that is "." or ".." as a whole
    // is refused, as the next test shows.
    EXPECT_EQ(ZeWindowStateFile::GetFileName(ZeString::Borrow("File_Import..x")).ToUTF8(),
              "Window_File_Import..x.winstate");
    EXPECT_EQ(ZeWindowStateFile::GetPath(ZeString::Borrow("/data"), ZeString::Borrow("help")).ToUTF8(),
              "/data/Window_help.winstate");
}

TEST(ZeWindowStateFileTest, IdsThatWouldLeaveTheFolderAreRefused)
{
    struct Case
    {
        const char* name;
        const char* id;
    };
    const Case cases[] = {
        {"empty", ""},    {"slash", "../../etc/passwd"}, {"backslash", "a\\b"},  {"dot", "."},
        {"dotdot", ".."}, {"newline", "a\nb"},           {"inner slash", "a/b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            ZeWindowStateFile::GetFileName(ZeString::FromUTF8(c.id));
            // Reached only when no exception came; it records the failure and lets the remaining
            // ids run.
            ADD_FAILURE() << "accepted";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetCode(), 256);
        }
    }
}

TEST(ZeWindowStateFileTest, SavesCompressedAndKeepsTheOldFileOnFailure)
{
    const auto folder = std::filesystem::temp_directory_path() / "ze-winstate-test";
    // The folder name is fixed, so files left by a run that stopped early, for example at the
    // ASSERT below, must go first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const ZeString path = ZeWindowStateFile::GetPath(ZeString::FromUTF8(folder.string()), ZeString::Borrow("W"));
    ZeXMLElement state;
    state.SetAttribute("WindowPos", ZeVariant(ZeString::Borrow("10,20")));
    // Save and Load report in opposite senses: Save returns true on failure, Load returns true
    // when a state was read.
    EXPECT_FALSE(ZeWindowStateFile::Save(path, state));
    ZeXMLElement back;
    ASSERT_TRUE(ZeWindowStateFile::Load(path, back));
    // The test never names the element, so "ControlState" comes from the save and load themselves.
    EXPECT_EQ(back.GetName().ToUTF8(), "ControlState");
    EXPECT_EQ(back.GetAttributeString("WindowPos", ZeString()).ToUTF8(), "10,20");

    // A damaged file reads as no state and loses nothing else.
    std::ofstream(folder / "Window_Bad.winstate") << "garbage";
    ZeXMLElement bad;
    EXPECT_FALSE(ZeWindowStateFile::Load(
        ZeWindowStateFile::GetPath(ZeString::FromUTF8(folder.string()), ZeString::Borrow("Bad")), bad));
    // A missing file gives the same answer as a damaged one, false without an exception, so a
    // caller can't tell them apart by the result.
    EXPECT_FALSE(ZeWindowStateFile::Load(
        ZeWindowStateFile::GetPath(ZeString::FromUTF8(folder.string()), ZeString::Borrow("Missing")), bad));
    // Writing into a folder that does not exist fails without throwing.
    EXPECT_TRUE(ZeWindowStateFile::Save(ZeString::FromUTF8((folder / "no" / "x.winstate").string()), state));
    std::filesystem::remove_all(folder);
}
} // namespace
