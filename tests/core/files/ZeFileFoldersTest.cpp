// Tests of ZeFile's extension texts, special folders, folder enumeration, file lists and searches.
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileFinder.h"
#include "core/files/ZeFile_Internal.h"
#include "platform/ZeDirectory.h"
#include "platform/ZeFileHandle.h"
#include "tests/core/ZeFileTestSupport.h"

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace
{
using ZeFileFoldersTest = ZeFileServicesTest;

// Points the special folders at a scope's environment: the cache is emptied on entry and exit.
struct SpecialPathScope
{
    // Both tests declare the scope after their environment variables, so the first lookup is
    // computed from the test's values. Emptying the cache again at the end keeps these folders
    // from being returned to later tests.
    SpecialPathScope() { ze::detail::ResetSpecialPathCache(); }
    ~SpecialPathScope() { ze::detail::ResetSpecialPathCache(); }
};

std::vector<std::string> Texts(const ZeArray<ZeString>& list)
{
    // The list's order is kept, so comparisons with the result also check how the list was sorted.
    std::vector<std::string> texts;
    for (const ZeString& s : list)
        texts.push_back(U(s));
    return texts;
}

ZeArray<ZeString> Array(std::initializer_list<const char*> texts)
{
    ZeArray<ZeString> array;
    for (const char* t : texts)
        array.Add(Z(t));
    return array;
}

// Every entry a finder yields, sorted by name (the system's order is its own).
std::vector<std::string> Listed(const ZeString& path, bool folders, bool files, ZeFileFilter* filter = nullptr)
{
    std::vector<std::string> names;
    ZeFileFinder finder(path, folders, files, filter);
    ZeFileEntry entry;
    while (finder.Next(entry))
        names.push_back(U(entry.GetName()) + (entry.IsFolder() ? "/" : ""));
    // A finder that has reached its end must keep answering false when asked again.
    EXPECT_FALSE(finder.Next(entry));
    std::sort(names.begin(), names.end());
    return names;
}

// Accepts names with the extension; counts what it was asked.
class ExtensionFilter : public ZeFileFilter
{
public:
    explicit ExtensionFilter(const char* extension)
        : m_extension(Z(extension))
    {
    }
    bool Accept(const ZeString& name) override
    {
        ++asked;
        // The comparison ignores case, so "wav" accepts b.WAV as well.
        return ZeFile::GetFileExtension(name).EqualsNoCase(m_extension);
    }
    int asked = 0;

private:
    ZeString m_extension;
};

class RefuseFolder : public ZeFolderVisitor
{
public:
    explicit RefuseFolder(std::string refused)
        : m_refused(std::move(refused))
    {
    }
    // The refusal compares the full path, so a folder of the same name elsewhere would still be
    // entered.
    bool Visit(const ZeString& folderPath) override { return U(folderPath) != m_refused; }

private:
    std::string m_refused;
};
} // namespace

TEST(ZeFilePathTextTest, ExtensionsAndWindowsSeparators)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* withoutExtension;
    };
    // The extension begins after the last dot of the file name, so a dot in a folder name does not
    // count and a.tar.gz gives gz. A name that starts with its sole dot is all extension. In
    // x\y.z/w the split is made at the backslash: the name is y.z/w, and the slash stays in the
    // extension.
    const Case cases[] = {
        {"/x.y/readme", "", "readme"},  {"a.tar.gz", "gz", "a.tar"},
        {"/a/b.tar.gz", "gz", "b.tar"}, {"/a/name.", "", "name"},
        {"/a/.profile", "profile", ""}, {"/a/readme", "", "readme"},
        {"x\\y.z/w", "z/w", "y"},       {"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(U(ZeFile::GetFileExtension(Z(c.path))), c.extension);
        EXPECT_EQ(U(ZeFile::GetFileNameWithoutExtension(Z(c.path))), c.withoutExtension);
    }
    EXPECT_EQ(U(ZeFile::ToWindowsPath(Z("C:/a/b"))), "C:\\a\\b");
    EXPECT_EQ(U(ZeFile::ToWindowsPath(Z("plain"))), "plain");
}

TEST_F(ZeFileFoldersTest, SpecialFoldersOfTheUser)
{
    MakeFolder("home/.config");
    // The three entries cover the cases: $HOME is replaced by the home folder, an absolute path is
    // taken as it is, and a relative path is ignored, so Pictures falls back to its default below.
    Write("home/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                         "XDG_MUSIC_DIR=\"/srv/music\"\n"
                                         "XDG_PICTURES_DIR=\"relative/ignored\"\n");
    const std::string home = P("home");
    ZeTestEnvironment homeVariable("HOME", home.c_str());
    // With both variables passed as null, the expected paths use the defaults below HOME,
    // .local/share for data and .config for the settings file written above.
    ZeTestEnvironment dataHome("XDG_DATA_HOME", nullptr);
    ZeTestEnvironment configHome("XDG_CONFIG_HOME", nullptr);
    // The trailing slash is deliberate: the expected Temp path comes without it.
    ZeTestEnvironment tmp("TMPDIR", (P("tmp") + "/").c_str());
    SpecialPathScope scope;
    const std::string data = home + "/.local/share";
    struct Case
    {
        ZeSpecialPath kind;
        std::string expected;
    };
    // Videos and Downloads have no entry in the settings file and so show the default names. The
    // kinds without a counterpart here, such as Windows, give an empty text rather than an error.
    const Case cases[] = {
        {ZeSpecialPath::UserData, data + "/KorvantaProduction"},
        {ZeSpecialPath::CommonData, data + "/KorvantaProduction/Common"},
        {ZeSpecialPath::CommonLibrary, data + "/KorvantaProduction/Common/LIB"},
        {ZeSpecialPath::UserProfile, home},
        {ZeSpecialPath::UserDocuments, home + "/Documents"},
        {ZeSpecialPath::CommonDocuments, home + "/Documents"},
        {ZeSpecialPath::UserDesktop, home + "/Schreibtisch"},
        {ZeSpecialPath::Music, "/srv/music"},
        {ZeSpecialPath::Pictures, home + "/Pictures"},
        {ZeSpecialPath::Videos, home + "/Videos"},
        {ZeSpecialPath::Downloads, home + "/Downloads"},
        {ZeSpecialPath::UserPrograms, data + "/applications"},
        {ZeSpecialPath::CommonPrograms, "/usr/share/applications"},
        {ZeSpecialPath::Fonts, "/usr/share/fonts"},
        {ZeSpecialPath::Temp, P("tmp")},
        {ZeSpecialPath::Windows, ""},
        {ZeSpecialPath::CommonDesktop, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(U(ZeFile::GetSpecialPath(c.kind)), c.expected);
    }
    // Documents was looked up twice above, so a lookup that created its folder would have left it
    // here.
    EXPECT_FALSE(Has("home/Documents")) << "special folders are not created";
}

TEST_F(ZeFileFoldersTest, FinderSkipsDotNamesButListsHiddenEntries)
{
    // A leading dot alone does not hide a name: .x, ..y and ... are dropped, while .hidden and the
    // folder .git are listed.
    for (const char* name : {".x", "..y", "...", ".hidden", "plain.txt"})
        Write(name);
    MakeFolder("sub");
    MakeFolder(".git");
    EXPECT_EQ(Listed(ZP(), true, true), (std::vector<std::string>{".git/", ".hidden", "plain.txt", "sub/"}));
    EXPECT_EQ(Listed(ZP("sub"), true, true), std::vector<std::string>{});
    EXPECT_EQ(Listed(ZP(), false, true), (std::vector<std::string>{".hidden", "plain.txt"}));
    EXPECT_EQ(Listed(ZP(), true, false), (std::vector<std::string>{".git/", "sub/"}));
}

TEST_F(ZeFileFoldersTest, FinderAsksTheFilterAboutFilesOnly)
{
    Write("a.wav");
    Write("b.WAV");
    Write("c.txt");
    MakeFolder("d.txt");
    // The folder d.txt does not match "wav" but is listed all the same, and with files switched
    // off the filter is never asked.
    ExtensionFilter onlyFolders("wav");
    EXPECT_EQ(Listed(ZP(), true, false, &onlyFolders), std::vector<std::string>{"d.txt/"});
    EXPECT_EQ(onlyFolders.asked, 0);
    ExtensionFilter filter("wav");
    EXPECT_EQ(Listed(ZP(), true, true, &filter), (std::vector<std::string>{"a.wav", "b.WAV", "d.txt/"}));
    // The count covers the three files; a fourth call would mean the folder had been put to the
    // filter.
    EXPECT_EQ(filter.asked, 3);
}

TEST_F(ZeFileFoldersTest, FinderFillsSizesAndTimes)
{
    Write("five", "12345");
    const ZeDateTime modified(2019, 9, 8, 7, 6, 5);
    // The second of the three times is the modification time, which the check reads back through
    // GetModified.
    ZeFile::SetFileTimes(ZP("five"), nullptr, &modified, nullptr);
    ZeFileFinder finder(ZP(), true, true, nullptr);
    ZeFileInfo info;
    // The test folder holds just this one file, so the first entry must be it and the next call
    // must end the list.
    ASSERT_TRUE(finder.Next(info));
    EXPECT_EQ(U(info.GetName()), "five");
    EXPECT_FALSE(info.IsFolder() || info.IsExtra() || info.IsSpecialFolder());
    EXPECT_EQ(info.GetSize(), 5);
    EXPECT_EQ(info.GetModified(), modified);
    EXPECT_FALSE(finder.Next(info));
}

TEST_F(ZeFileFoldersTest, NamesAndKindsListingAgreesWithTheFullOne)
{
    // Every kind whose answer could differ between the listed kind and a status call.
    Write("file.wav");
    Write(".hidden");
    MakeFolder("folder");
    MakeFolder(".hidden-folder");
    std::filesystem::create_directory_symlink(P("folder"), P("link-to-folder"));
    std::filesystem::create_symlink(P("file.wav"), P("link-to-file"));
    std::filesystem::create_symlink(P("missing"), P("broken"));
    std::filesystem::create_symlink(P("loop"), P("loop"));
    // A link takes the kind of its target, so link-to-folder counts as a folder. The broken link
    // and the one that points to itself cannot be resolved; they are listed as files and must not
    // end the listing.
    const std::vector<std::string> expected = {".hidden", ".hidden-folder/", "broken",          "file.wav",
                                               "folder/", "link-to-file",    "link-to-folder/", "loop"};

    // The reader, with the listed kinds and with every entry asked about (a file system that
    // reports no kinds).
    for (const bool ignoreKinds : {false, true})
    {
        SCOPED_TRACE(ignoreKinds);
        ZeDirectoryReader reader;
        ASSERT_EQ(reader.Open(P()), 0);
        // The mode is set before the first entry is read, so the whole listing is made in one way.
        // Both rounds must give the same names and kinds.
        reader.IgnoreListedKinds(ignoreKinds);
        std::vector<std::string> names;
        std::string name;
        bool folder = false;
        while (reader.NextKind(name, folder))
            if (name != "." && name != "..")
                names.push_back(name + (folder ? "/" : ""));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
    }

    // The finder in both modes, with folders and files apart as the file list asks for them.
    for (const auto& [folders, files] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}})
    {
        // The message shows the two switches as digits, so "10" stands for folders without files.
        SCOPED_TRACE(testing::Message() << folders << files);
        std::vector<std::string> quick;
        ZeFileFinder finder(ZP(), folders, files, nullptr);
        // The quick mode is chosen before the first Next. The result is compared with Listed,
        // which leaves the finder in its default mode, so the two ways of finding an entry's kind
        // are checked against each other.
        finder.SetNamesAndKindsOnly(true);
        ZeFileEntry entry;
        while (finder.Next(entry))
            quick.push_back(U(entry.GetName()) + (entry.IsFolder() ? "/" : ""));
        std::sort(quick.begin(), quick.end());
        EXPECT_EQ(quick, Listed(ZP(), folders, files));
    }
}

TEST_F(ZeFileFoldersTest, FinderRefusesFilesAndMissingFolders)
{
    Write("file");
    struct Case
    {
        std::string path;
        std::string reason;
    };
    // The reasons are the system's own texts for an entry that is no folder and for one that does
    // not exist.
    const Case cases[] = {
        {P("file"), "Not a directory"},
        {P("missing"), "No such file or directory"},
        {"relative", "No such file or directory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // The lambda only constructs the finder, so the error has to come from opening the folder
        // and not from the first Next.
        EXPECT_EQ(MessageOf([&] { ZeFileFinder finder(Z(c.path), true, true, nullptr); }),
                  "Could not access path \"" + c.path + "\" to get file list. " + c.reason);
    }
}

TEST_F(ZeFileFoldersTest, TheEmptyPathListsRootsThenSpecialFolders)
{
    // HOME points at the test folder, so the special folders below have paths the test can
    // predict.
    ZeTestEnvironment home("HOME", P().c_str());
    ZeTestEnvironment configHome("XDG_CONFIG_HOME", nullptr);
    SpecialPathScope scope;
    {
        ZeFileFinder finder(ZeString(), true, true, nullptr);
        std::vector<std::pair<std::string, bool>> entries;
        ZeFileEntry entry;
        while (finder.Next(entry))
        {
            EXPECT_TRUE(entry.IsFolder());
            EXPECT_EQ(entry.IsExtra(), entry.IsSpecialFolder());
            entries.emplace_back(U(entry.GetName()), entry.IsSpecialFolder());
        }
        // The home folder appears twice, first as a plain root and then as a special folder.
        // Desktop, Documents and Downloads are listed although this test creates none of them. The
        // comparison is unsorted because roots must come before special folders.
        const std::vector<std::pair<std::string, bool>> expected = {
            {"/", false},         {P(), false},           {P(), true},
            {P("Desktop"), true}, {P("Documents"), true}, {P("Downloads"), true},
        };
        EXPECT_EQ(entries, expected);
    }
    // All entries of the empty path are folders, so asking for files alone yields nothing.
    EXPECT_EQ(Listed(ZeString(), false, true), std::vector<std::string>{});
}

TEST_F(ZeFileFoldersTest, FileListsAreRelativeOrFullAndInNaturalOrder)
{
    Write("a.txt");
    Write("b/c.txt");
    Write("Take 10");
    Write("take 1");
    Write("Take 2");
    ZeArray<ZeString> relative;
    // Names are given relative to the third argument, while the fourth is the folder that is
    // walked. Natural order compares digits as numbers and ignores case, so take 1, Take 2 and
    // Take 10 follow each other, and a folder stands directly before its contents.
    ZeFile::GetFileList(true, true, ZP(), ZP(), true, relative, nullptr, nullptr);
    EXPECT_EQ(Texts(relative), (std::vector<std::string>{"a.txt", "b", "b/c.txt", "take 1", "Take 2", "Take 10"}));

    // The list is not cleared by the call. This item was there first and ends up last, so the new
    // entries are put in order together with the old ones.
    ZeArray<ZeString> full = Array({"zzz earlier item"});
    // An empty base gives full paths, and the slash at the end of the folder must not show up
    // doubled in them. Without recursion b/c.txt is missing too.
    ZeFile::GetFileList(false, true, ZeString(), Z(P() + "/"), false, full, nullptr, nullptr);
    EXPECT_EQ(Texts(full),
              (std::vector<std::string>{P("a.txt"), P("take 1"), P("Take 2"), P("Take 10"), "zzz earlier item"}));

    ZeArray<ZeString> foldersOnly;
    ZeFile::GetFileList(true, false, ZP(), ZP(), true, foldersOnly, nullptr, nullptr);
    EXPECT_EQ(Texts(foldersOnly), std::vector<std::string>{"b"});

    // The root's entries relative to the root are plain names, as any folder's are.
    ZeArray<ZeString> root;
    ZeFile::GetFileList(true, false, ZeString("/"), ZeString("/"), false, root, nullptr, nullptr);
    // The root is the one folder whose path already ends in a slash, so cutting the base from an
    // entry needs its own check: "/usr" must become "usr", not "/usr".
    const std::vector<std::string> rootNames = Texts(root);
    EXPECT_NE(std::find(rootNames.begin(), rootNames.end(), "usr"), rootNames.end());
    for (const std::string& name : rootNames)
        EXPECT_NE(name.front(), '/') << name;
}

TEST_F(ZeFileFoldersTest, FileListOfAFileOrAMissingPath)
{
    Write("dir/song.wav", "1234");
    ZeArray<ZeString> list;
    // When the path names a file, the list gets that file itself, still relative to the base
    // folder.
    ZeFile::GetFileList(true, true, ZP("dir"), ZP("dir/song.wav"), true, list, nullptr, nullptr);
    EXPECT_EQ(Texts(list), std::vector<std::string>{"song.wav"});
    // A missing path adds nothing and raises no error, unlike a finder opened on it.
    ZeFile::GetFileList(true, true, ZP("dir"), ZP("dir/missing"), true, list, nullptr, nullptr);
    ExtensionFilter filter("mp3");
    // The filter also applies to a file named directly, so song.wav is refused by "mp3". The one
    // check below covers this call and the one before it, since both must leave the list as it
    // was.
    ZeFile::GetFileList(true, true, ZP("dir"), ZP("dir/song.wav"), true, list, &filter, nullptr);
    EXPECT_EQ(Texts(list), std::vector<std::string>{"song.wav"});

    ZeArray<ZeFileInfo> infos;
    ZeFile::GetFileInfoList(false, true, ZeString(), ZP("dir/song.wav"), false, infos, nullptr, nullptr);
    ASSERT_EQ(infos.Count(), 1);
    // The empty base turns the item name into the full path.
    EXPECT_EQ(U(infos[0].GetName()), P("dir/song.wav"));
    EXPECT_EQ(infos[0].GetSize(), 4);
}

TEST_F(ZeFileFoldersTest, VisitorLeavesAFolderOutButItsParentListsIt)
{
    Write("keep/a");
    Write("skip/b");
    Write("skip/deeper/c");
    // The visitor is given full paths, so the refused folder is named by its full path here too.
    RefuseFolder visitor(P("skip"));
    ZeArray<ZeString> list;
    ZeFile::GetFileList(true, true, ZP(), ZP(), true, list, nullptr, &visitor);
    // The entry "skip" comes from listing its parent, which was allowed. Refusing the folder stops
    // the walk from opening it, so neither b nor anything in deeper appears.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"keep", "keep/a", "skip"}));
}

TEST_F(ZeFileFoldersTest, InfoListsCarrySizesUnderItemNames)
{
    // Each of these two files is as long as the number in its name, so a size attached to the
    // wrong entry after sorting would show.
    Write("x 10", "1234567890");
    Write("x 9", "123456789");
    Write("sub/y", "");
    ZeArray<ZeFileInfo> list;
    ZeFile::GetFileInfoList(true, true, ZP(), ZP(), true, list, nullptr, nullptr);
    ASSERT_EQ(list.Count(), 4);
    // Natural order puts "x 9" before "x 10"; comparing character by character would reverse them
    // and the sizes with them.
    const char* names[] = {"sub", "sub/y", "x 9", "x 10"};
    const int64_t sizes[] = {0, 0, 9, 10};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(U(list[i].GetName()), names[i]);
        // The folder reports size 0, the same as the empty file, so the kind is checked separately
        // below.
        EXPECT_EQ(list[i].GetSize(), sizes[i]);
        EXPECT_EQ(list[i].IsFolder(), i == 0);
    }
}

TEST_F(ZeFileFoldersTest, UnreadableSubfoldersAreLeftOut)
{
    // Root can read a folder with no permissions, so the walk would list locked/b and the
    // expectation would fail.
    if (!PermissionsAreEnforced())
        GTEST_SKIP() << "the process ignores permissions (root)";
    Write("open/a");
    Write("locked/b");
    std::filesystem::permissions(P("locked"), std::filesystem::perms::none);
    ZeArray<ZeString> list;
    ZeFile::GetFileList(true, true, ZP(), ZP(), true, list, nullptr, nullptr);
    // The permissions come back before the check, so the folder is accessible again whatever the
    // result.
    std::filesystem::permissions(P("locked"), std::filesystem::perms::owner_all);
    // The locked folder is still named, since its parent could be read; only its contents are
    // missing, and the walk goes on to the next folder.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"locked", "open", "open/a"}));
}

TEST_F(ZeFileFoldersTest, FindFirstFileTakesAFoldersFilesBeforeItsSubfolders)
{
    Write("sub/deep.wav");
    Write("top.wav");
    Write("notes.txt");
    ExtensionFilter filter("wav");
    // The name sub sorts before top.wav, so a walk in plain name order would return sub/deep.wav
    // first.
    EXPECT_EQ(U(ZeFile::FindFirstFile(ZP(), &filter)), P("top.wav"));
    EXPECT_EQ(U(ZeFile::FindFirstFile(ZP("sub"), &filter)), P("sub/deep.wav"));
    ExtensionFilter none("mp3");
    // Finding nothing gives an empty path, while a start folder that cannot be opened is an error,
    // as the next check shows.
    EXPECT_EQ(U(ZeFile::FindFirstFile(ZP(), &none)), "");
    EXPECT_EQ(MessageOf([&] { ZeFile::FindFirstFile(ZP("missing"), &filter); }),
              "Could not access path \"" + P("missing") + "\" to get file list. No such file or directory");
}

TEST_F(ZeFileFoldersTest, SearchForFileIgnoresCaseAndPassesOverMissingFolders)
{
    Write("a/b/readme.TXT");
    Write("a/other.txt");
    // The result carries the spelling found on disk, not the one searched for.
    EXPECT_EQ(U(ZeFile::SearchForFile(ZP(), Z("README.txt"))), P("a/b/readme.TXT"));
    EXPECT_EQ(U(ZeFile::SearchForFile(ZP(), Z("b"))), "") << "folder names never match";
    // A missing start folder counts as nothing found here, whereas FindFirstFile reports it as an
    // error.
    EXPECT_EQ(U(ZeFile::SearchForFile(ZP("missing"), Z("readme.txt"))), "");
}

TEST_F(ZeFileFoldersTest, SearchFilesByIncludedAndExcludedTexts)
{
    Write("Drums/kick.wav");
    Write("Drums/old/kick.wav");
    Write("Bass/sub.wav");
    Write("Keys/piano.wav");
    Write("Bass/notes.txt");
    ZeArray<ZeString> results;
    // One include text is enough for a match, and one exclude text rules a file out. The texts are
    // looked for in the path, ignoring case: "drum" matches kick.wav through its folder Drums,
    // while the copy in Drums/old is dropped by "old".
    ZeFile::SearchFiles(Array({"drum", "bass"}), Array({"old"}), ZP(), ZeString(), results, true, nullptr);
    std::vector<std::string> found = Texts(results);
    // The results are sorted here, so these checks do not depend on the order in which the search
    // reports them.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Bass/notes.txt", "Bass/sub.wav", "Drums/kick.wav"}));

    // Without include texts every file counts that holds none of the exclude texts.
    ZeArray<ZeString> unlisted;
    ZeFile::SearchFiles(ZeArray<ZeString>(), Array({"OLD"}), ZP(), ZeString(), unlisted, true, nullptr);
    found = Texts(unlisted);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Bass/notes.txt", "Bass/sub.wav", "Drums/kick.wav", "Keys/piano.wav"}));

    ZeArray<ZeString> filtered;
    ExtensionFilter filter("wav");
    // The fourth argument limits the search to that subfolder, but the results stay relative to
    // the third, so they still begin with Bass/.
    ZeFile::SearchFiles(ZeArray<ZeString>(), ZeArray<ZeString>(), ZP(), Z("Bass"), filtered, false, &filter);
    EXPECT_EQ(Texts(filtered), std::vector<std::string>{"Bass/sub.wav"});
}

TEST(ZeFileListTest, FilterByExtensions)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> list;
        const char* extensions;
        bool strip;
        std::vector<std::string> expected;
    };
    // Extensions are separated by semicolons and compared without case. Stripping may leave equal
    // names, and both stay. An empty extension text switches the whole step off, so nothing is
    // stripped even when asked. An empty part, as in ";txt", accepts names without an extension;
    // a.b/c is one, since its dot belongs to the folder.
    const Case cases[] = {
        {"strip", {"song.WAV", "song.mp3", "notes.txt"}, "wav;mp3", true, {"song", "song"}},
        {"keep", {"song.WAV", "song.mp3", "notes.txt"}, "WAV", false, {"song.WAV"}},
        {"empty keeps all", {"song.WAV", "readme"}, "", true, {"song.WAV", "readme"}},
        {"empty part matches no extension",
         {"notes.txt", "readme", "a.b/c"},
         ";txt",
         true,
         {"notes", "readme", "a.b/c"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeArray<ZeString> list = Array(c.list);
        // The list is filtered in place, so each case works on a fresh one.
        ZeFile::FilterByExtensions(list, Z(c.extensions), c.strip);
        EXPECT_EQ(Texts(list), c.expected);
    }
}

TEST_F(ZeFileFoldersTest, FindInFoldersTakesTheFirstThatHasTheName)
{
    Write("two/x");
    Write("three/x");
    const ZeArray<ZeString> folders;
    ZeArray<ZeString> list;
    // This folder is never created, so the search has to pass over it and go on to the next.
    list.Add(ZP("one"));
    list.Add(ZP("two"));
    list.Add(ZP("three"));
    // Both two and three hold an x; the order of the list decides.
    EXPECT_EQ(U(ZeFile::FindInFolders(Z("x"), list)), P("two/x"));
    // A name found nowhere comes back unchanged, so a result that is not empty does not prove that
    // the file exists. An empty folder list gives the same answer.
    EXPECT_EQ(U(ZeFile::FindInFolders(Z("y"), list)), "y");
    EXPECT_EQ(U(ZeFile::FindInFolders(Z("x"), folders)), "x");
}

namespace
{
// Lists below the test folder recursively (folders included) in a child process with 20 s of
// processor time, so that a walk that never ends fails instead of hanging the tests; the child
// exits 0 when the list is exactly expected.
[[noreturn]] void ExitListingWithin(const std::string& folder, const std::vector<std::string>& expected)
{
    // If a walk does not end, SIGALRM kills the child. That is no exit with code 0, so the test
    // fails instead of waiting.
    alarm(20);
    ZeArray<ZeString> relative;
    ZeFile::GetFileList(true, true, Z(folder), Z(folder), true, relative, nullptr, nullptr);
    ZeArray<ZeFileInfo> infos;
    ZeFile::GetFileInfoList(true, true, Z(folder), Z(folder), true, infos, nullptr, nullptr);
    std::vector<std::string> infoNames;
    for (const ZeFileInfo& info : infos)
        infoNames.push_back(U(info.GetName()));
    // The info list is compared by content alone, so both sides are sorted; the name list below is
    // compared in its own order.
    std::sort(infoNames.begin(), infoNames.end());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    // Searching for a name that does not exist must walk the whole tree, which makes it the
    // hardest case for links that form a circle. FindFirstFile without a filter accepts any file
    // and must find one.
    const bool found = ZeFile::SearchForFile(Z(folder), Z("nowhere.txt")).IsEmpty() &&
                       !ZeFile::FindFirstFile(Z(folder), nullptr).IsEmpty();
    // Using _exit ends the child at once, without static destructors or exit handlers, so the
    // process reports nothing but the result of this comparison.
    _exit(Texts(relative) == expected && infoNames == sorted && found ? 0 : 1);
}
} // namespace

TEST_F(ZeFileFoldersTest, RecursiveWalksListLinksToFoldersWithoutEnteringThem)
{
    // In this style the child starts the test program anew and runs this test again up to the
    // tested statement, instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A link back to the parent, a link to the folder itself, and two folders linking each other.
    Write("one/a.txt");
    MakeFolder("one/sub");
    // A relative target is resolved from the folder that holds the link, so ".." in one/sub leads
    // back to one. Following it would give sub/loop/sub/loop and so on.
    std::filesystem::create_directory_symlink("..", P("one/sub/loop"));
    EXPECT_EXIT(ExitListingWithin(P("one"), {"a.txt", "sub", "sub/loop"}), testing::ExitedWithCode(0), "");

    Write("two/a.txt");
    std::filesystem::create_directory_symlink(".", P("two/self"));
    EXPECT_EXIT(ExitListingWithin(P("two"), {"a.txt", "self"}), testing::ExitedWithCode(0), "");

    Write("three/a/x.txt");
    Write("three/b/y.txt");
    std::filesystem::create_directory_symlink("../b", P("three/a/toB"));
    // Entering either link would lead into the other folder and its link back, so a walk that only
    // guards against a folder linking to itself would still not end. One link is relative and the
    // other absolute.
    std::filesystem::create_directory_symlink(P("three/a"), P("three/b/toA"));
    EXPECT_EXIT(ExitListingWithin(P("three"), {"a", "a/toB", "a/x.txt", "b", "b/toA", "b/y.txt"}),
                testing::ExitedWithCode(0), "");
}

namespace
{
// The log hook is installed as a plain function address and cannot carry a test's local state, so
// the texts are collected in a global that the test clears first.
std::vector<std::string> g_logged;
void KeepLogged(const ZeString& text)
{
    g_logged.push_back(U(text));
}
} // namespace

TEST_F(ZeFileFoldersTest, NamesThatAreNotUTF8AreLeftOutWithALoggedReason)
{
    Write("good.txt");
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so a name holding one cannot be turned
    // into text and back to the same file.
    Write("bad\xff.txt");
    Write("folder\xfe/inner.txt");
    Write("fine/\xc3\xa9t\xc3\xa9.txt"); // valid UTF-8 stays
    g_logged.clear();
    const ZeDebugLogFunction previous = ZeSetDebugLogFunction(&KeepLogged);
    ZeArray<ZeString> relative;
    ZeFile::GetFileList(true, true, ZP(), ZP(), true, relative, nullptr, nullptr);
    // The previous log function is put back before the checks, because a failing ASSERT leaves the
    // test at once and would otherwise leave the hook installed.
    ZeSetDebugLogFunction(previous);
    EXPECT_EQ(Texts(relative), (std::vector<std::string>{"fine", "fine/\xc3\xa9t\xc3\xa9.txt", "good.txt"}));
    // Two messages, not three: the badly named folder is left out as a whole, so inner.txt is
    // neither listed nor reported.
    ASSERT_EQ(g_logged.size(), 2u);
    // The folder is read in the system's order, so the messages are sorted to make their positions
    // fixed.
    std::sort(g_logged.begin(), g_logged.end());
    // The bytes EF BF BD are the replacement character U+FFFD, which stands in for the invalid
    // byte so that the message itself is valid UTF-8.
    EXPECT_EQ(g_logged[0],
              "The name \"bad\xef\xbf\xbd.txt\" in \"" + P() + "\" is not valid UTF-8; it is left out of the list.");
    EXPECT_EQ(g_logged[1],
              "The name \"folder\xef\xbf\xbd\" in \"" + P() + "\" is not valid UTF-8; it is left out of the list.");
    // Every listed name opens.
    for (const ZeString& name : relative)
        EXPECT_TRUE(ZeFile::Exists(ZeFile::CombinePath(ZP(), name), true)) << U(name);
}
