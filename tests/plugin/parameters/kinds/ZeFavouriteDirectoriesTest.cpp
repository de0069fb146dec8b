// Favourite folders of path parameters: the menu, create and delete, damaged and missing files.
#include "plugin/parameters/kinds/ZeFavouriteDirectories.h"

#include "core/ZeVariant.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace
{
// Runs the favourites menu against XML files in temporary folders, in the order a user would
// cause. Open gets the path being edited, reads the file and builds the menu, whose last entry
// creates or deletes depending on whether that path is already a favourite. Choose then acts on
// that menu: an index hands a favourite back through the two reference arguments, and kToggleValue
// adds or removes one and saves. The menu and the current index are therefore checked only after
// another Open, and the helpers below look at the saved text itself.
ZeString Utf8(const std::string& text)
{
    return ZeString::FromUTF8(text);
}

// A file that cannot be opened gives an empty text, so a search for a saved word fails the test
// instead of passing unnoticed.
std::string FavouriteDirectoriesReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// next line reads it. Existing content is replaced.
void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// Returns the entries in menu order, so comparing the whole list also catches a wrong order or an
// extra entry.
std::vector<std::string> FavouriteDirectoriesTexts(const ZeFavouriteDirectories& favourites)
{
    std::vector<std::string> texts;
    for (const ZeFavouriteMenuItem& item : favourites.GetMenuItems())
        texts.push_back(item.text.ToUTF8());
    return texts;
}
} // namespace

TEST(ZeFavouriteDirectoriesTest, MissingFileCreateChooseAndDelete)
{
    ZeTestTempFolder temp;
    // The "data" folder is not created here, so reading the saved text back below also shows that
    // saving works when the folder is named only in the path.
    const std::string file = temp.Path() + "/data/FavoriteDirectories.xml";
    ZeFavouriteDirectories favourites(Utf8(file));
    EXPECT_TRUE(favourites.Open(Utf8("/music/loops"), true).IsEmpty()) << "a missing file is no error";
    EXPECT_EQ(FavouriteDirectoriesTexts(favourites), std::vector<std::string>{"Create new favorite"});

    ZeString path = Utf8("/music/loops");
    bool custom = true;
    EXPECT_TRUE(favourites.Choose(ZeFavouriteDirectories::kToggleValue, path, custom));
    EXPECT_NE(FavouriteDirectoriesReadAll(file).find("FavoriteDirectories"), std::string::npos) << "saved as XML text";

    favourites.Open(Utf8(""), false);
    favourites.Choose(ZeFavouriteDirectories::kToggleValue, path, custom);
    favourites.Open(Utf8("/MUSIC/Loops"), false);
    EXPECT_EQ(favourites.GetCurrent(), 0) << "letter case does not count";
    EXPECT_EQ(FavouriteDirectoriesTexts(favourites),
              (std::vector<std::string>{"/music/loops", "default", "Delete this favorite"}));

    // Fresh variables that start as empty and false, so the values checked below can only have
    // come from Choose.
    ZeString chosen;
    bool chosenCustom = false;
    EXPECT_TRUE(favourites.Choose(0, chosen, chosenCustom));
    EXPECT_EQ(chosen, "/music/loops");
    EXPECT_TRUE(chosenCustom);

    // The last Open found a current favourite, so the same kToggleValue that created an entry
    // above now deletes it.
    EXPECT_TRUE(favourites.Choose(ZeFavouriteDirectories::kToggleValue, path, custom));
    favourites.Open(Utf8("/elsewhere"), false);
    EXPECT_EQ(FavouriteDirectoriesTexts(favourites), (std::vector<std::string>{"default", "Create new favorite"}));
}

TEST(ZeFavouriteDirectoriesTest, FileForms)
{
    ZeTestTempFolder temp;
    const std::string file = temp.Path() + "/FavoriteDirectories.xml";
    // A folder may stand in the Path attribute or as the element's text, and both forms load in
    // file order: /a at 0, /b at 1, /a again at 2. The Other element is no favourite and takes no
    // index.
    Write(file, "<FavoriteDirectories><Dir Path=\"/a\" Global=\"1\"/><Other Keep=\"1\"/><Dir>/b</Dir>"
                "<Dir Path=\"/a\"/></FavoriteDirectories>");
    ZeFavouriteDirectories favourites(Utf8(file));
    EXPECT_TRUE(favourites.Open(Utf8("/a"), false).IsEmpty());
    EXPECT_EQ(FavouriteDirectoriesTexts(favourites),
              (std::vector<std::string>{"/a", "/b", "/a", "Delete this favorite"}));
    EXPECT_EQ(favourites.GetCurrent(), 2) << "the last match is the current favourite";

    ZeString path = Utf8("/a");
    bool custom = false;
    // Deletes index 2, the current one, and not every entry with the same path. The first /a stays
    // at 0, which the next Open finds as the only match.
    favourites.Choose(ZeFavouriteDirectories::kToggleValue, path, custom);
    favourites.Open(Utf8("/a"), false);
    EXPECT_EQ(FavouriteDirectoriesTexts(favourites), (std::vector<std::string>{"/a", "/b", "Delete this favorite"}));
    EXPECT_EQ(favourites.GetCurrent(), 0) << "only the later copy went";
    ZeString chosen;
    bool chosenCustom = false;
    favourites.Choose(0, chosen, chosenCustom);
    EXPECT_TRUE(chosenCustom);
    EXPECT_NE(FavouriteDirectoriesReadAll(file).find("Other"), std::string::npos) << "other children are kept";
}

TEST(ZeFavouriteDirectoriesTest, DamagedFileIsReportedOnceAndKeptUntilTheUserSaves)
{
    ZeTestTempFolder temp;
    const std::string file = temp.Path() + "/FavoriteDirectories.xml";
    // The text breaks off inside the Dir tag, so it is not well-formed XML although the path can
    // be read by eye.
    const std::string damaged = "<FavoriteDirectories><Dir Path=\"/a\"";
    Write(file, damaged);
    ZeFavouriteDirectories favourites(Utf8(file));
    EXPECT_FALSE(favourites.Open(Utf8("/a"), false).IsEmpty());
    EXPECT_EQ(FavouriteDirectoriesTexts(favourites), std::vector<std::string>{"Create new favorite"});
    EXPECT_TRUE(favourites.Open(Utf8("/a"), false).IsEmpty()) << "reported once";
    EXPECT_EQ(FavouriteDirectoriesReadAll(file), damaged) << "reading leaves the file alone";

    ZeString path = Utf8("/a");
    bool custom = false;
    // This toggle is the first step that may overwrite the damaged text. Nothing was loaded from
    // it, so the new list holds just the added folder.
    favourites.Choose(ZeFavouriteDirectories::kToggleValue, path, custom);
    favourites.Open(Utf8("/a"), false);
    EXPECT_EQ(FavouriteDirectoriesTexts(favourites), (std::vector<std::string>{"/a", "Delete this favorite"}));
}

TEST(ZeFavouriteDirectoriesTest, OnlyTheFirst128FavouritesCanBeCurrent)
{
    ZeTestTempFolder temp;
    const std::string file = temp.Path() + "/FavoriteDirectories.xml";
    std::string text = "<FavoriteDirectories>";
    // Writes /f0 to /f128, whose indexes equal their numbers. The last one, 128, lies just past
    // the limit and 127 just inside it.
    for (int i = 0; i < 129; ++i)
        text += "<Dir Path=\"/f" + std::to_string(i) + "\"/>";
    Write(file, text + "</FavoriteDirectories>");
    ZeFavouriteDirectories favourites(Utf8(file));
    favourites.Open(Utf8("/f128"), false);
    EXPECT_EQ(favourites.GetCurrent(), -1);
    // Without a current favourite the menu offers to create one, even though /f128 is in the file.
    EXPECT_EQ(FavouriteDirectoriesTexts(favourites).back(), "Create new favorite");
    favourites.Open(Utf8("/f127"), false);
    EXPECT_EQ(favourites.GetCurrent(), 127);
}

// Its own suite: registering and removing the application module ends the framework's live period.
TEST(ZeFavouriteDirectoriesModuleTest, TheFileLivesInTheApplicationsDataFolder)
{
    guitest::DataFolderScope data;
    // Remembers whether this test did the registering, so that the end removes only its own module
    // and leaves one registered earlier in place.
    const bool registered = ZeModuleFind(ZeString()) == nullptr;
    if (registered)
    {
        auto module = std::make_unique<ZeModule>();
        module->SetApplicationName(Utf8("FavouritesApp"));
        ZeModuleRegister(ZeString(), std::move(module));
    }
    // The unique_ptr was moved into the registry, so the module is looked up again; this also
    // covers the case where it was registered before.
    const ZeModule* module = ZeModuleFind(ZeString());
    ASSERT_NE(module, nullptr);
    const ZeString expected = module->GetDataPath_File_User(Utf8("FavoriteDirectories.xml"), false);
    ZeFavouriteDirectories favourites{ZeString()};
    EXPECT_EQ(favourites.GetFilePath().ToUTF8(), expected.ToUTF8());
    EXPECT_EQ(std::filesystem::path(expected.ToUTF8()).parent_path().filename().string(),
              module->GetApplicationName().ToUTF8());

    // Favourites an earlier version kept at the data root are read until the application's own
    // file exists; the next save writes them to the application's folder.
    const std::string oldPath = ZeModule::GetRootDataPath_File_User(Utf8("FavoriteDirectories.xml"), false).ToUTF8();
    // If both paths were equal, the write below would create the application's own file and the
    // fallback to the old place would not be tested.
    ASSERT_NE(oldPath, expected.ToUTF8());
    Write(oldPath, "<FavoriteDirectories><Dir Path=\"/old/one\" Global=\"0\"/></FavoriteDirectories>");
    EXPECT_TRUE(favourites.Open(Utf8("/new/two"), true).IsEmpty());
    EXPECT_EQ(favourites.GetCount(), 1);
    ZeString path = Utf8("/new/two");
    bool custom = true;
    EXPECT_TRUE(favourites.Choose(ZeFavouriteDirectories::kToggleValue, path, custom));
    EXPECT_NE(FavouriteDirectoriesReadAll(expected.ToUTF8()).find("/old/one"), std::string::npos);
    EXPECT_NE(FavouriteDirectoriesReadAll(expected.ToUTF8()).find("/new/two"), std::string::npos);
    // Two entries now: the one carried over from the old file and the one just added.
    favourites.Open(Utf8("/new/two"), true);
    EXPECT_EQ(favourites.GetCount(), 2);
    if (registered)
        ZeModuleUnregister(ZeString());
}
