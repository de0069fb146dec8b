// Tests of ZeFile's existence tests, hidden entries, sizes and file times, and of the entry records.
#include "core/ZeDateTime.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileFinder.h"
#include "platform/ZeDirectory.h"
#include "tests/core/ZeFileTestSupport.h"

#include <string>
#include <vector>

namespace
{
using ZeFileInfoTest = ZeFileServicesTest;

// Asks GetFileTimes for the modification time alone. The null pointers mark times the caller does
// not want, and GetFileTimes accepts them in either place.
ZeDateTime Modified(const ZeString& path)
{
    ZeDateTime value;
    ZeFile::GetFileTimes(path, nullptr, &value, nullptr);
    return value;
}
} // namespace

TEST_F(ZeFileInfoTest, ExistenceOfFilesFoldersAndTheEmptyPath)
{
    Write("file.txt");
    MakeFolder("folder");
    // The target "missing" is not created, so the link dangles. The table expects such a link to
    // exist and to count as a file, so a true answer from FileExists does not mean that the
    // contents can be opened.
    std::filesystem::create_symlink(P("missing"), P("broken"));
    struct Case
    {
        const char* name;
        ZeString path;
        bool exists;
        bool file;
        bool folder;
    };
    // The empty path counts as an existing folder, not as a missing entry. The last row needs a
    // case-sensitive file system below the test folder: only "file.txt" was written, so "FILE.TXT"
    // must not be found.
    const Case cases[] = {
        {"empty path", ZeString(), true, false, true},    {"file", ZP("file.txt"), true, true, false},
        {"folder", ZP("folder"), true, false, true},      {"missing", ZP("missing"), false, false, false},
        {"broken link", ZP("broken"), true, true, false}, {"exact case only", ZP("FILE.TXT"), false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This fixture installs no virtual file hooks, so both values of the flag must give the
        // same answers. The hooks have their own fixture further down.
        for (const bool includeVirtual : {false, true})
        {
            EXPECT_EQ(ZeFile::Exists(c.path, includeVirtual), c.exists);
            EXPECT_EQ(ZeFile::FileExists(c.path, includeVirtual), c.file);
            EXPECT_EQ(ZeFile::DirectoryExists(c.path, includeVirtual), c.folder);
        }
    }
    // The empty path is accepted here as it is by DirectoryExists, although the relative path
    // "folder" below is refused.
    EXPECT_TRUE(ZeFile::DirectoryExistsOnReadyDrive(ZeString(), false));
    EXPECT_TRUE(ZeFile::DirectoryExistsOnReadyDrive(ZP("folder"), false));
    EXPECT_FALSE(ZeFile::DirectoryExistsOnReadyDrive(ZP("file.txt"), false));
    // A relative path names no place on a mounted file system.
    EXPECT_FALSE(ZeFile::DirectoryExistsOnReadyDrive(Z("folder"), false));
}

TEST_F(ZeFileInfoTest, HiddenEntriesStartWithADot)
{
    Write(".hidden");
    Write("visible");
    // The leading dot decides, not the disk: ".not-on-disk" was not written and is still hidden.
    // An empty name counts as hidden too, while the same ".hidden" directly below "/" does not.
    EXPECT_TRUE(ZeFile::IsHiddenSystemEntry(ZP(), Z(".hidden")));
    EXPECT_TRUE(ZeFile::IsHiddenSystemEntry(ZP(), Z(".not-on-disk")));
    EXPECT_TRUE(ZeFile::IsHiddenSystemEntry(ZP(), ZeString()));
    EXPECT_FALSE(ZeFile::IsHiddenSystemEntry(ZP(), Z("visible")));
    EXPECT_FALSE(ZeFile::IsHiddenSystemEntry(Z("/"), Z(".hidden")));
    // There is no attribute to set: the entry stays where and as it is.
    ZeFile::SetHidden(ZP("visible"), true);
    EXPECT_TRUE(Has("visible"));
}

TEST_F(ZeFileInfoTest, FileSizes)
{
    Write("empty", "");
    Write("five", "12345");
    MakeFolder("folder");
    // An empty file gives 0, and whatever has no file size (a missing entry, a folder, the empty
    // path) gives -1. Callers must check for the negative value before they add sizes up.
    EXPECT_EQ(ZeFile::GetFileSize(ZP("empty")), 0);
    EXPECT_EQ(ZeFile::GetFileSize(ZP("five")), 5);
    EXPECT_EQ(ZeFile::GetFileSize(ZP("missing")), -1);
    EXPECT_EQ(ZeFile::GetFileSize(ZP("folder")), -1);
    EXPECT_EQ(ZeFile::GetFileSize(ZeString()), -1);
}

TEST_F(ZeFileInfoTest, FileTimesRoundTripAsUtc)
{
    Write("f");
    struct Case
    {
        const char* name;
        ZeDateTime modified;
        ZeDateTime accessed;
    };
    // Times before 1970 are negative counts of seconds in Unix time, so the second row fails if a
    // conversion is unsigned. The last second of 2022 and 29 February catch errors at the edges of
    // the calendar.
    const Case cases[] = {
        {"recent", ZeDateTime(2021, 3, 4, 5, 6, 7), ZeDateTime(2022, 12, 31, 23, 59, 59)},
        {"before 1970", ZeDateTime(1969, 7, 20, 20, 17, 40), ZeDateTime(1950, 1, 2, 0, 0, 0)},
        {"leap day", ZeDateTime(2024, 2, 29, 12, 0, 0), ZeDateTime(2000, 1, 1, 0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same file serves every row, so a time that was not written would still hold the
        // value of the row before and show up as a mismatch.
        ZeFile::SetFileTimes(ZP("f"), nullptr, &c.modified, &c.accessed);
        ZeDateTime modified;
        ZeDateTime accessed;
        ZeFile::GetFileTimes(ZP("f"), nullptr, &modified, &accessed);
        EXPECT_EQ(modified, c.modified);
        EXPECT_EQ(accessed, c.accessed);
    }
    // The fraction of a second is not kept, and what is read has microseconds 0.
    const ZeDateTime fraction(2020, 5, 6, 7, 8, 9, 654321);
    ZeFile::SetFileTimes(ZP("f"), nullptr, &fraction, nullptr);
    EXPECT_EQ(Modified(ZP("f")), ZeDateTime(2020, 5, 6, 7, 8, 9));
}

TEST_F(ZeFileInfoTest, SetFileTimesChangesOnlyTheGivenTimes)
{
    Write("f");
    const ZeDateTime accessed(2010, 1, 1, 1, 1, 1);
    // Gives the access time a known value first. The later call passes null for it, and a null
    // pointer must leave the stored time alone instead of setting it to now.
    ZeFile::SetFileTimes(ZP("f"), nullptr, nullptr, &accessed);
    ZeDateTime createdBefore;
    // Read after the access time was set and before the modification time is, so the comparison at
    // the end covers just the second SetFileTimes call.
    ZeFile::GetFileTimes(ZP("f"), &createdBefore, nullptr, nullptr);

    const ZeDateTime modified(2015, 6, 7, 8, 9, 10);
    ZeFile::SetFileTimes(ZP("f"), nullptr, &modified, nullptr);
    ZeDateTime created;
    ZeDateTime modifiedRead;
    ZeDateTime accessedRead;
    ZeFile::GetFileTimes(ZP("f"), &created, &modifiedRead, &accessedRead);
    EXPECT_EQ(modifiedRead, modified);
    EXPECT_EQ(accessedRead, accessed);
    // The birth time is the file system's own (ext4, btrfs, tmpfs and xfs keep it).
    EXPECT_EQ(created, createdBefore);
}

TEST_F(ZeFileInfoTest, FileTimesIgnoreTheTimeZone)
{
    Write("f");
    // In the POSIX form of TZ the sign is reversed: "EET-2" lies two hours east of UTC. If local
    // time slipped into the conversion, the hour read below would be 5 instead of 3.
    ZeTestEnvironment zone("TZ", "EET-2");
    // 2020-01-02 03:04:05 UTC as the system stores it.
    const ZeFileStamp stamp{1577934245, 0};
    // Stores the stamp through ZeDirectory and not through ZeFile::SetFileTimes. In a round trip,
    // a zone error made when writing could cancel the same error made when reading.
    ASSERT_EQ(ZeDirectory::SetTimes(P("f"), &stamp, nullptr), 0);
    EXPECT_EQ(Modified(ZP("f")), ZeDateTime(2020, 1, 2, 3, 4, 5));
}

TEST_F(ZeFileInfoTest, FileTimeFailuresNameThePathAndTheReason)
{
    const ZeDateTime when(2020, 1, 1);
    ZeDateTime value;
    // The whole text is compared, including the two spaces after "of". Reading and writing have
    // different wordings, and both end with the system's own reason.
    EXPECT_EQ(MessageOf([&] { ZeFile::GetFileTimes(ZP("missing"), &value, nullptr, nullptr); }),
              "Cannot retrieve file time of  \"" + P("missing") + "\". No such file or directory");
    EXPECT_EQ(MessageOf([&] { ZeFile::SetFileTimes(ZP("missing"), nullptr, &when, nullptr); }),
              "Cannot change file time for \"" + P("missing") + "\". No such file or directory");

    Write("f");
    // A time that cannot be converted gives another message than a file that cannot be reached.
    // The year 1950 is accepted in the round trip test above, while 1500 is refused.
    const ZeDateTime tooEarly(1500, 1, 1);
    EXPECT_EQ(MessageOf([&] { ZeFile::SetFileTimes(ZP("f"), nullptr, &tooEarly, nullptr); }),
              "Could not set system times to " + P("f") + ". Invalid argument");
    // The value is built outside MessageOf, so the test relies on the constructor taking month 13
    // without an exception. It is SetFileTimes that has to report it.
    const ZeDateTime badMonth(2020, 13, 1);
    EXPECT_EQ(MessageOf([&] { ZeFile::SetFileTimes(ZP("f"), nullptr, nullptr, &badMonth); }),
              "Could not set system times to " + P("f") + ". Invalid argument");
}

TEST_F(ZeFileInfoTest, SetFileTimesNeedsTheRightToChangeTheFile)
{
    // Root passes permission checks, so the call below would succeed and there would be no message
    // to compare.
    if (!PermissionsAreEnforced())
        GTEST_SKIP() << "the process ignores permissions (root)";
    MakeFolder("locked");
    Write("locked/f");
    // Without the search right on the folder, the lookup of "locked/f" fails before the file
    // itself is reached. The file's own permissions are not touched.
    std::filesystem::permissions(P("locked"), std::filesystem::perms::none);
    const ZeDateTime when(2020, 1, 1);
    const std::string message = MessageOf([&] { ZeFile::SetFileTimes(ZP("locked/f"), nullptr, &when, nullptr); });
    // The rights come back before the check, so the folder can be entered and removed again
    // whatever the comparison gives.
    std::filesystem::permissions(P("locked"), std::filesystem::perms::owner_all);
    EXPECT_EQ(message, "Cannot change file time for \"" + P("locked/f") + "\". Permission denied");
}

TEST(ZeFileEntryTest, CompareNamesPutsSpecialFoldersLast)
{
    ZeFileEntry a;
    a.SetName(Z("alpha"));
    ZeFileEntry b;
    b.SetName(Z("ALPHA"));
    // Names are compared without regard to case, so "alpha" and "ALPHA" count as equal.
    EXPECT_EQ(a.CompareNames(b), 0);
    b.SetName(Z("beta"));
    EXPECT_LT(a.CompareNames(b), 0);
    ZeFileEntry special;
    // One call sets the path as the name together with the flags; the two tests below see the
    // entry as extra and as a folder.
    special.SetSpecialFolder(Z("/home/aaa"), true, true);
    EXPECT_TRUE(special.IsExtra());
    EXPECT_TRUE(special.IsFolder());
    // By its text "/home/aaa" would come before "beta", since '/' has a lower code than 'b'. The
    // result 1 therefore comes from the special folder flag, and the swapped call must give -1 to
    // keep the order consistent for sorting.
    EXPECT_EQ(special.CompareNames(b), 1);
    EXPECT_EQ(b.CompareNames(special), -1);
}

TEST(ZeFileEntryTest, CompareContentsTellsWhetherAFileChanged)
{
    // Builds a record from a size and three days of January 2020. For example, file(5, 1, 2, 3)
    // has 5 bytes, was created on the 1st, modified on the 2nd and accessed on the 3rd.
    const auto file = [](int64_t size, int createdDay, int modifiedDay, int accessedDay)
    {
        ZeFileInfo info;
        info.SetSize(size);
        info.SetTimes(ZeDateTime(2020, 1, createdDay), ZeDateTime(2020, 1, modifiedDay),
                      ZeDateTime(2020, 1, accessedDay));
        return info;
    };
    struct Case
    {
        const char* name;
        ZeFileInfo a;
        ZeFileInfo b;
        int32_t expected;
    };
    // Each row after the first changes a single value, so the sign of the result can be traced to
    // that value. The table is not const because one name is changed below.
    Case cases[] = {
        {"same", file(5, 1, 2, 3), file(5, 1, 2, 3), 0},
        {"only the access time differs", file(5, 1, 2, 3), file(5, 1, 2, 9), 0},
        {"smaller", file(4, 1, 2, 3), file(5, 1, 2, 3), -1},
        {"created later", file(5, 2, 2, 3), file(5, 1, 2, 3), 1},
        {"modified earlier", file(5, 1, 1, 3), file(5, 1, 2, 3), -1},
    };
    // The pair with equal contents gets different names and must still give 0: the name takes no
    // part in CompareContents.
    cases[0].b.SetName(Z("other name"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.CompareContents(c.b), c.expected);
    }
    ZeFileInfo folderA = file(1, 1, 1, 1);
    ZeFileInfo folderB = file(9, 5, 6, 7);
    folderA.SetFolder(true);
    folderB.SetFolder(true);
    // Two folders are equal here although their sizes and times all differ. Against a file with
    // the very same numbers the folder gives 1, so the folder flag counts before size and times.
    EXPECT_EQ(folderA.CompareContents(folderB), 0);
    EXPECT_EQ(folderA.CompareContents(file(1, 1, 1, 1)), 1);
}

TEST(ZeFileEntryTest, ANewInfoHasTheDefaultDateAndNoFlags)
{
    const ZeFileInfo info;
    EXPECT_TRUE(info.GetName().IsEmpty());
    EXPECT_FALSE(info.IsFolder() || info.IsExtra() || info.IsSpecialFolder());
    EXPECT_EQ(info.GetSize(), 0);
    // Times that were not set read as 1 January 1980, so a caller cannot recognise them by an
    // empty or zero date.
    EXPECT_EQ(info.GetCreated(), ZeDateTime(1980, 1, 1));
    EXPECT_EQ(info.GetModified(), ZeDateTime(1980, 1, 1));
    EXPECT_EQ(info.GetAccessed(), ZeDateTime(1980, 1, 1));
}

TEST(ZeFileEntryTest, FillFromFindDataTakesFolderSizeAndTheThreeTimesInOrder)
{
    // 05:06:07 UTC on 4 March 2021, 2022 and 2023, with sub-second parts that are dropped.
    ZeFileStatus status;
    status.isFolder = false;
    // Equals 12884901893 bytes. If the upper 32 bits were lost on the way, the size would read as
    // 5.
    status.size = (int64_t(3) << 32) | 5;
    // The second number is one nanosecond short of a full second, so rounding would give 05:06:08
    // where 05:06:07 is expected. The three years differ, so two swapped times would be noticed.
    status.created = {1614834367, 999999999};
    status.modified = {1646370367, 500000000};
    status.accessed = {1677906367, 1000};

    ZeFileInfo info;
    info.FillFromFindData(status);
    EXPECT_FALSE(info.IsFolder());
    EXPECT_EQ(info.GetSize(), (int64_t(3) << 32) | 5);
    EXPECT_EQ(info.GetCreated(), ZeDateTime(2021, 3, 4, 5, 6, 7));
    EXPECT_EQ(info.GetModified(), ZeDateTime(2022, 3, 4, 5, 6, 7));
    EXPECT_EQ(info.GetAccessed(), ZeDateTime(2023, 3, 4, 5, 6, 7));
    EXPECT_EQ(info.GetCreated().time.microseconds, 0);

    // The plain entry takes only the folder flag.
    status.isFolder = true;
    ZeFileEntry entry;
    entry.FillFromFindData(status);
    EXPECT_TRUE(entry.IsFolder());
}

TEST(ZeFileEntryTest, AssignmentCopiesTheNameEveryFlagTheSizeAndTheTimes)
{
    ZeFileInfo source;
    source.SetSpecialFolder(Z("/home/user/Desktop"), true, true);
    source.SetSize(1234);
    source.SetTimes(ZeDateTime(2001, 2, 3), ZeDateTime(2004, 5, 6), ZeDateTime(2007, 8, 9));

    ZeFileInfo copy;
    // The target starts with a name of its own, so the assignment has to replace a value and not
    // just fill an empty one.
    copy.SetName(Z("old"));
    copy = source;
    // Changes the source after the assignment. If both records shared the text of the name, the
    // copy would now show the new one.
    source.SetName(Z("changed afterwards"));
    EXPECT_EQ(copy.GetName(), Z("/home/user/Desktop"));
    EXPECT_TRUE(copy.IsFolder() && copy.IsExtra() && copy.IsSpecialFolder());
    EXPECT_EQ(copy.GetSize(), 1234);
    EXPECT_EQ(copy.GetCreated(), ZeDateTime(2001, 2, 3));
    EXPECT_EQ(copy.GetModified(), ZeDateTime(2004, 5, 6));
    EXPECT_EQ(copy.GetAccessed(), ZeDateTime(2007, 8, 9));
}

namespace
{
// A stand-in for the package registry: one virtual folder and one virtual file below the test
// folder, and the paths it was asked about.
struct FakePackages
{
    // The hooks are plain function pointers to static members, so what the fake needs to know has
    // to be static too. It outlives a single test, which is why SetUp sets the folder and empties
    // the list each time.
    static inline ZeString s_folder;
    static inline std::vector<std::string> s_asked;

    static bool IsFolder(const ZeString& path)
    {
        // The question is recorded before it is answered, so the list also holds paths that the
        // fake does not know.
        s_asked.push_back("folder " + path.ToUTF8());
        return path == ZeFile::CombinePath(s_folder, Z("pkg"));
    }
    static bool IsFile(const ZeString& path)
    {
        s_asked.push_back("file " + path.ToUTF8());
        return path == ZeFile::CombinePath(s_folder, Z("pkg/item.txt"));
    }
};

// Installs the fake hooks for one test and takes them away again.
class ZeVirtualFileHooksTest : public ZeFileServicesTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because ZP() in the next line names the folder of the running
        // test. The folder and the list are set before the hooks are installed, so no call can
        // meet the values of an earlier test.
        ZeFileServicesTest::SetUp();
        FakePackages::s_folder = ZP();
        FakePackages::s_asked.clear();
        ZeVirtualFileHooks hooks;
        hooks.isFolder = &FakePackages::IsFolder;
        hooks.isFile = &FakePackages::IsFile;
        ZeFile::SetVirtualFileHooks(hooks);
    }
    void TearDown() override
    {
        // The hooks belong to ZeFile as a whole, not to the fixture. Left in place, they would
        // answer in later tests too, such as the one that expects a null isFolder.
        ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
        ZeFileServicesTest::TearDown();
    }
};
} // namespace

TEST_F(ZeVirtualFileHooksTest, ExistenceTestsAskTheHooksOnlyWithTheVirtualFlag)
{
    struct Case
    {
        const char* name;
        std::string path;
        bool exists, fileExists, directoryExists;
    };
    // None of these paths is written to disk, so a true answer can come only from the hooks. The
    // fake compares with the path in its '/' form, so the third row passes only if ZeFile brings
    // the text into that form before it asks.
    const Case cases[] = {
        {"virtual folder", P("pkg"), true, false, true},
        {"virtual file", P("pkg/item.txt"), true, true, false},
        {"uniform form: '\\' and a trailing '/'", P("pkg\\item.txt/"), true, true, false},
        {"neither", P("pkg/other.txt"), false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeString path = Z(c.path);
        EXPECT_EQ(ZeFile::Exists(path, true), c.exists);
        EXPECT_EQ(ZeFile::FileExists(path, true), c.fileExists);
        EXPECT_EQ(ZeFile::DirectoryExists(path, true), c.directoryExists);
        EXPECT_EQ(ZeFile::DirectoryExistsOnReadyDrive(path, true), c.directoryExists);
        // Without the flag the same paths are unknown, even though the hooks are still installed.
        EXPECT_FALSE(ZeFile::Exists(path, false));
        EXPECT_FALSE(ZeFile::FileExists(path, false));
        EXPECT_FALSE(ZeFile::DirectoryExists(path, false));
    }
}

TEST_F(ZeVirtualFileHooksTest, TheDiskAnswersFirst)
{
    Write("real.txt");
    // Empties the list so that it holds just the questions caused by the calls below.
    FakePackages::s_asked.clear();
    EXPECT_TRUE(ZeFile::Exists(ZP("real.txt"), true));
    EXPECT_TRUE(ZeFile::FileExists(ZP("real.txt"), true));
    EXPECT_TRUE(ZeFile::DirectoryExists(ZP(), true));
    EXPECT_TRUE(ZeFile::Exists(ZeString(), true));
    EXPECT_FALSE(ZeFile::FileExists(ZeString(), true));
    // Must come before the DirectoryExists call on the file, which does ask a hook. The empty path
    // is settled without the hooks as well, even where the answer is false.
    EXPECT_TRUE(FakePackages::s_asked.empty());
    // A real file is no folder, and a package may still list a folder of that name.
    EXPECT_FALSE(ZeFile::DirectoryExists(ZP("real.txt"), true));
    // The exact list shows that the folder hook was asked once and the file hook not at all.
    EXPECT_EQ(FakePackages::s_asked, (std::vector<std::string>{"folder " + P("real.txt")}));
}

TEST_F(ZeFileInfoTest, WithoutHooksOnlyTheDiskAnswers)
{
    // Stops the test if hooks of another test are still installed, since the answers below would
    // then say nothing about the disk.
    ASSERT_EQ(ZeFile::GetVirtualFileHooks().isFolder, nullptr);
    EXPECT_FALSE(ZeFile::Exists(ZP("pkg"), true));
    EXPECT_FALSE(ZeFile::FileExists(ZP("pkg/item.txt"), true));
    EXPECT_FALSE(ZeFile::DirectoryExists(ZP("pkg"), true));
}
