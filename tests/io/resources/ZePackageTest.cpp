// Tests of packages: package folders and their virtual files, and packages appended to other files.
#include "core/ZeDateTime.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileFinder.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeAppendedPackageStream.h"
#include "io/resources/ZePackageFolders.h"
#include "tests/io/ZeIoTestSupport.h"
#include "tests/io/resources/ZeLargeLibraryTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
ZeString PackageZ(const std::string& text)
{
    return ZeString::FromUTF8(text);
}

std::string PackageReadAll(ZeStream& stream)
{
    std::string bytes;
    char piece[512];
    for (int64_t got; (got = stream.Read(piece, sizeof piece)) > 0;)
        bytes.append(piece, static_cast<size_t>(got));
    return bytes;
}

// A folder F whose package lists "dir" a, "dir" a/b, "file" a/b/x.png and "file" top.txt.
class ZePackageFoldersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_root = m_folder.Path("F");
        std::filesystem::create_directories(m_root);
        WritePackage(3, "a/b");
    }

    void WritePackage(uint32_t flags, const char* innerDir)
    {
        ZeTestLargeLibraryWriter writer(flags);
        ZeXMLElement& index = writer.Index();
        index.AddSubItem(ZeString("dir"))->SetAttribute("path", "a");
        ZeXMLElement* a = index.GetLastSubItem();
        a->AddSubItem(ZeString("dir"))->SetAttribute("path", PackageZ(innerDir));
        ZeXMLElement* b = a->GetLastSubItem();
        ZeXMLElement* x = b->AddSubItem(ZeString("file"));
        x->SetAttribute("path", "a/b/x.png");
        writer.AddEntry(*x, m_picture);
        ZeXMLElement* top = index.AddSubItem(ZeString("file"));
        top->SetAttribute("path", "top.txt");
        writer.AddEntry(*top, "top file");
        ZeWriteTestFile(m_root + "/.zefiles.zefs", writer.Finish());
    }

    ZeString F(const std::string& below = "") const { return PackageZ(below.empty() ? m_root : m_root + "/" + below); }

    ZeTestFolder m_folder;
    std::string m_root;
    std::string m_picture = std::string("\x89PNG fake picture bytes", 23);
};
} // namespace

TEST_F(ZePackageFoldersTest, FoldersAndFilesOfAPackageAreFound)
{
    ZePackageFolders registry;
    const ZePackageFolders::FolderNode* root = registry.FindFolder(F());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->element, &root->library->GetIndex());
    const ZePackageFolders::FolderNode* a = registry.FindFolder(F("a"));
    const ZePackageFolders::FolderNode* b = registry.FindFolder(F("a/b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->library, root->library);
    EXPECT_EQ(b->element->GetAttributeString("path", ZeString()).ToUTF8(), "a/b");
    EXPECT_EQ(registry.FindFolder(F("A/B")), b);

    for (const char* path : {"a/b/x.png", "A/B/X.PNG", "top.txt"})
    {
        SCOPED_TRACE(path);
        EXPECT_TRUE(registry.IsFile(F(path)));
    }
    for (const char* path : {"a/x.png", "a/b", "a/b/y.png", "a/c/x.png"})
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(registry.IsFile(F(path)));
        EXPECT_EQ(registry.OpenFile(F(path)), nullptr);
    }
    std::unique_ptr<ZeStream> picture = registry.OpenFile(F("A/b/X.png"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetSize(), static_cast<int64_t>(m_picture.size()));
    EXPECT_EQ(PackageReadAll(*picture), m_picture);
    // Compressed files can be read again from the start.
    picture->Seek(0, ZeSeekOrigin::Begin);
    EXPECT_EQ(PackageReadAll(*picture), m_picture);

    // The items of a folder, by kind.
    ZePackageFolders::ItemIterator dirs(*root, ZeString("dir"));
    ASSERT_TRUE(dirs.Next());
    EXPECT_EQ(dirs.GetName().ToUTF8(), "a");
    EXPECT_FALSE(dirs.Next());
    ZePackageFolders::ItemIterator files(*b, ZeString("FILE"));
    ASSERT_TRUE(files.Next());
    EXPECT_EQ(files.GetName().ToUTF8(), "x.png");
    EXPECT_FALSE(files.Next());
}

TEST_F(ZePackageFoldersTest, OrdinaryPathsAreRememberedOnce)
{
    ZePackageFolders registry;
    // A folder below a package that its index does not list.
    EXPECT_EQ(registry.FindFolder(F("a/c")), nullptr);
    const int32_t afterFirst = registry.GetNonPackageCount();
    EXPECT_EQ(afterFirst, 1);
    EXPECT_EQ(registry.FindFolder(F("a/c")), nullptr);
    EXPECT_EQ(registry.GetNonPackageCount(), afterFirst);

    // A path with no package anywhere above it is recorded once; a package made afterwards is not
    // seen for it, because the second look-up asks no file.
    const std::string plain = m_folder.Path("plain/deeper");
    std::filesystem::create_directories(plain);
    EXPECT_EQ(registry.FindFolder(PackageZ(plain)), nullptr);
    EXPECT_EQ(registry.GetNonPackageCount(), afterFirst + 1);
    std::filesystem::copy_file(m_root + "/.zefiles.zefs", plain + "/.zefiles.zefs");
    EXPECT_EQ(registry.FindFolder(PackageZ(plain)), nullptr);
    EXPECT_EQ(registry.GetNonPackageCount(), afterFirst + 1);

    // Clear forgets it all; the new package is then found.
    registry.Clear();
    EXPECT_EQ(registry.GetNonPackageCount(), 0);
    EXPECT_NE(registry.FindFolder(PackageZ(plain)), nullptr);
}

TEST_F(ZePackageFoldersTest, OpenPackagesKeepAnsweringAfterTheirFileIsGone)
{
    ZePackageFolders registry;
    ASSERT_TRUE(registry.IsFile(F("top.txt")));
    std::filesystem::remove(m_root + "/.zefiles.zefs");
    EXPECT_TRUE(registry.IsFile(F("top.txt")));
    std::unique_ptr<ZeStream> top = registry.OpenFile(F("top.txt"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(PackageReadAll(*top), "top file");
}

TEST_F(ZePackageFoldersTest, DamagedPackagesLeaveOrdinaryFolders)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const std::string good = ZeReadTestFile(m_root + "/.zefiles.zefs");
    std::string flipped = good;
    flipped[flipped.size() - 40] = static_cast<char>(flipped[flipped.size() - 40] ^ 0x10);
    const Case cases[] = {
        {"empty", ""},
        {"short", "XX"},
        {"cut", good.substr(0, good.size() / 2)},
        {"flipped index byte", flipped},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeWriteTestFile(m_root + "/.zefiles.zefs", c.bytes);
        ZePackageFolders registry;
        EXPECT_EQ(registry.FindFolder(F()), nullptr);
        EXPECT_EQ(registry.FindFolder(F("a")), nullptr);
        EXPECT_FALSE(registry.IsFile(F("top.txt")));
        EXPECT_EQ(registry.OpenFile(F("a/b/x.png")), nullptr);
    }
}

TEST_F(ZePackageFoldersTest, PathsThatLeaveThePackageFolderDropThePackage)
{
    // The same package with a proper inner folder is fine.
    WritePackage(2, "a/b");
    EXPECT_NE(ZePackageFolders().FindFolder(F("a/b")), nullptr);

    const char* escapes[] = {"..", "../escape", "a/../../escape", "/etc", "\\etc", "C:/x", "./a"};
    for (const char* escape : escapes)
    {
        SCOPED_TRACE(escape);
        WritePackage(2, escape);
        ZePackageFolders registry;
        EXPECT_EQ(registry.FindFolder(F()), nullptr);
        EXPECT_EQ(registry.FindFolder(PackageZ(m_folder.Path("escape"))), nullptr);
        EXPECT_EQ(registry.FindFolder(ZeString("/etc")), nullptr);
        EXPECT_FALSE(registry.IsFile(F("top.txt")));
    }

    // A file item whose path climbs out drops the package as well.
    ZeTestLargeLibraryWriter writer(0);
    ZeXMLElement* file = writer.Index().AddSubItem(ZeString("file"));
    file->SetAttribute("path", "../outside.txt");
    writer.AddEntry(*file, "x");
    ZeWriteTestFile(m_root + "/.zefiles.zefs", writer.Finish());
    ZePackageFolders registry;
    EXPECT_EQ(registry.FindFolder(F()), nullptr);
}

TEST_F(ZePackageFoldersTest, FileItemWithoutPathIsReportedByTheLookUp)
{
    ZeTestLargeLibraryWriter writer(0);
    writer.Index().AddSubItem(ZeString("file"))->SetAttribute("size", 3);
    ZeWriteTestFile(m_root + "/.zefiles.zefs", writer.Finish());
    ZePackageFolders registry;
    EXPECT_NE(registry.FindFolder(F()), nullptr);
    ZeExpectFailure([&] { registry.IsFile(F("x.txt")); }, "Could not find required attribute (path).", 0);
}

TEST_F(ZePackageFoldersTest, FileStreamsOpenVirtualFiles)
{
    ZePackageFolders::RegisterVirtualFiles();
    ZeVirtualFileProvider* global = ZeVirtualFileStream::GetProvider();
    ASSERT_NE(global, nullptr);
    {
        ZeFileStream file(F("a/b/x.png"), ZeFileStream::kRead);
        EXPECT_EQ(file.GetSize(), static_cast<int64_t>(m_picture.size()));
        EXPECT_EQ(PackageReadAll(file), m_picture);
    }
    EXPECT_TRUE(global->DirectoryExists(F("a/B")));
    EXPECT_FALSE(global->DirectoryExists(F("a/c")));
    int64_t size = -1;
    EXPECT_EQ(global->OpenFile(F("none.txt"), size), nullptr);
    ZeExpectFailure([&] { ZeFileStream(F("top.txt"), ZeFileStream::kRead | ZeFileStream::kWrite); },
                    "Cannot rewrite a virtual file.", 0);
    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
}

TEST_F(ZePackageFoldersTest, FileServicesFindVirtualFilesOnceRegistered)
{
    EXPECT_FALSE(ZeFile::Exists(F("a/b/x.png"), true));
    ZePackageFolders::RegisterVirtualFiles();
    EXPECT_TRUE(ZeFile::Exists(F("a/b/x.png"), true));
    EXPECT_TRUE(ZeFile::FileExists(F("A/b/X.PNG"), true));
    EXPECT_TRUE(ZeFile::Exists(F("a/b"), true));
    EXPECT_TRUE(ZeFile::DirectoryExists(F("a/b"), true));
    EXPECT_FALSE(ZeFile::FileExists(F("a/b"), true));
    EXPECT_FALSE(ZeFile::DirectoryExists(F("top.txt"), true));
    EXPECT_FALSE(ZeFile::Exists(F("a/c"), true));
    EXPECT_FALSE(ZeFile::Exists(F("a/b/x.png"), false));
    EXPECT_FALSE(ZeFile::DirectoryExists(F("a"), false));
    // The package file itself is on disk.
    EXPECT_TRUE(ZeFile::FileExists(F(".zefiles.zefs"), false));

    // Sizes come from the package; its items have no times, so every field reads 0.
    EXPECT_EQ(ZeFile::GetFileSize(F("a/b/x.png")), static_cast<int64_t>(m_picture.size()));
    EXPECT_EQ(ZeFile::GetFileSize(F("top.txt")), 8);
    EXPECT_EQ(ZeFile::GetFileSize(F("a/b/none.png")), -1);
    ZeDateTime zero;
    zero.date = ZeDate{0, 0, 0};
    for (const char* item : {"a/b/x.png", "a/b"})
    {
        SCOPED_TRACE(item);
        ZeDateTime created, modified, accessed;
        ZeFile::GetFileTimes(F(item), &created, &modified, &accessed);
        EXPECT_EQ(created, zero);
        EXPECT_EQ(modified, zero);
        EXPECT_EQ(accessed, zero);
    }
    EXPECT_THROW(ZeFile::GetFileTimes(F("a/b/none.png"), nullptr, nullptr, nullptr), ZeException);

    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
    EXPECT_FALSE(ZeFile::Exists(F("a/b/x.png"), true));
}

namespace
{
/// "name" or "name+" (an extra entry) and "/" after a folder, in the finder's order.
std::vector<std::string> PackageListing(const ZeString& folder, bool folders, bool files, ZeFileFilter* filter)
{
    std::vector<std::string> names;
    ZeFileFinder finder(folder, folders, files, filter);
    ZeFileInfo entry;
    while (finder.Next(entry))
    {
        names.push_back(entry.GetName().ToUTF8() + (entry.IsFolder() ? "/" : "") + (entry.IsExtra() ? "+" : ""));
        // Package items carry no size or times, not those of the disk entry listed before them.
        if (entry.IsExtra())
        {
            EXPECT_EQ(entry.GetSize(), 0) << names.back();
            EXPECT_EQ(entry.GetModified().ToMicroseconds(), ZeFileInfo().GetModified().ToMicroseconds());
        }
    }
    return names;
}

struct PackageNoPictures : ZeFileFilter
{
    bool Accept(const ZeString& name) override { return !ZeFile::GetFileExtension(name).EqualsNoCase(ZeString("png")); }
};
} // namespace

TEST_F(ZePackageFoldersTest, FindersListPackageItemsAfterTheDisksEntries)
{
    ZeWriteTestFile(m_root + "/real.txt", "on disk");
    // Without the registry only the disk's entries are there.
    std::vector<std::string> all = PackageListing(F(), true, true, nullptr);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{".zefiles.zefs", "real.txt"}));

    ZePackageFolders::RegisterVirtualFiles();
    all = PackageListing(F(), true, true, nullptr);
    ASSERT_EQ(all.size(), 4u);
    std::sort(all.begin(), all.begin() + 2);
    EXPECT_EQ(all, (std::vector<std::string>{".zefiles.zefs", "real.txt", "a/+", "top.txt+"}));
    EXPECT_EQ(PackageListing(F(), true, false, nullptr), (std::vector<std::string>{"a/+"}));
    // A folder that only the package holds lists its items; the filter sees package files too.
    EXPECT_EQ(PackageListing(F("a"), true, true, nullptr), (std::vector<std::string>{"b/+"}));
    PackageNoPictures noPictures;
    EXPECT_EQ(PackageListing(F("a/b"), true, true, nullptr), (std::vector<std::string>{"x.png+"}));
    EXPECT_EQ(PackageListing(F("a/b"), true, true, &noPictures), (std::vector<std::string>{}));
    // A package folder that is also on disk is listed once, as the real folder; package files are
    // not compared with the disk.
    std::filesystem::create_directories(m_root + "/a");
    ZeWriteTestFile(m_root + "/top.txt", "also on disk");
    all = PackageListing(F(), true, true, nullptr);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{".zefiles.zefs", "a/", "real.txt", "top.txt", "top.txt+"}));

    // File lists walk into package folders.
    std::filesystem::remove(m_root + "/a");
    ZeArray<ZeString> list;
    ZeFile::GetFileList(true, true, F(), F("a"), true, list, nullptr, nullptr);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].ToUTF8(), "a/b");
    EXPECT_EQ(list[1].ToUTF8(), "a/b/x.png");

    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
}

TEST_F(ZePackageFoldersTest, DeletingAPackageFolderRemovesWhatIsOnDisk)
{
    ZeWriteTestFile(m_root + "/real.txt", "on disk");
    std::filesystem::create_directories(m_root + "/a");
    ZeWriteTestFile(m_root + "/a/beside.txt", "on disk too");
    ZePackageFolders::RegisterVirtualFiles();
    ASSERT_TRUE(ZeFile::FileExists(F("a/b/x.png"), true));
    ZeFile::DeleteDirectory(F());
    EXPECT_FALSE(std::filesystem::exists(m_root));

    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
}

TEST_F(ZePackageFoldersTest, CopiesTakeTheBytesOfVirtualFilesFromThePackage)
{
    const std::string out = m_folder.Path("out");
    std::filesystem::create_directories(out);
    // Without the registry a packed file is nowhere to be found.
    ZeExpectFailure([&] { ZeFile::CopyFile(F("top.txt"), PackageZ(out + "/top.txt")); },
                    "File \"" + m_root +
                        "/top.txt\" could not be opened. Make sure that it exists.\nError: \"No "
                        "such file or directory\".",
                    257);

    ZePackageFolders::RegisterVirtualFiles();
    ZeFile::CopyFile(F("top.txt"), PackageZ(out + "/top.txt"));
    EXPECT_EQ(ZeReadTestFile(out + "/top.txt"), "top file");
    // An existing target is replaced.
    ZeWriteTestFile(out + "/x.png", "old bytes that are longer than the picture's");
    ZeFile::CopyToFolder(F("a/b/x.png"), PackageZ(out));
    EXPECT_EQ(ZeReadTestFile(out + "/x.png"), m_picture);
    // A virtual folder is copied with everything in it into real folders and files.
    ZeFile::Copy(F("a"), PackageZ(out + "/copy"));
    EXPECT_TRUE(std::filesystem::is_directory(out + "/copy/b"));
    EXPECT_EQ(ZeReadTestFile(out + "/copy/b/x.png"), m_picture);
    // A packed file that the package does not list is still an ordinary missing file.
    ZeExpectFailure([&] { ZeFile::CopyFile(F("a/none.png"), PackageZ(out + "/none.png")); },
                    "File \"" + m_root +
                        "/a/none.png\" could not be opened. Make sure that it exists.\nError: \"No "
                        "such file or directory\".",
                    257);
    EXPECT_FALSE(std::filesystem::exists(out + "/none.png"));

    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
}

namespace
{
// Every entry on disk below root, relative, folders with a trailing '/', sorted.
std::vector<std::string> DiskTree(const std::string& root)
{
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        entries.push_back(std::filesystem::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<std::string> SortedListing(const ZeString& folder)
{
    std::vector<std::string> names = PackageListing(folder, true, true, nullptr);
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// A packed folder copied or moved stays packed: its package file goes along as a file and its
// items are not written out beside it as files as well, so the target lists each item once.
TEST_F(ZePackageFoldersTest, CopiedAndMovedPackageFoldersStayPacked)
{
    ZeWriteTestFile(m_root + "/real.txt", "on disk");
    std::filesystem::create_directories(m_root + "/a");
    ZeWriteTestFile(m_root + "/a/beside.txt", "beside the package's folder b");
    ZePackageFolders::RegisterVirtualFiles();
    const std::vector<std::string> onDisk = {".zefiles.zefs", "a/", "a/beside.txt", "real.txt"};
    ASSERT_EQ(DiskTree(m_root), onDisk);

    const std::string copy = m_folder.Path("copy");
    ZeFile::Copy(F(), PackageZ(copy));
    EXPECT_EQ(DiskTree(copy), onDisk);
    EXPECT_EQ(ZeReadTestFile(copy + "/.zefiles.zefs"), ZeReadTestFile(m_root + "/.zefiles.zefs"));
    EXPECT_EQ(SortedListing(PackageZ(copy)), SortedListing(F()));
    EXPECT_EQ(SortedListing(PackageZ(copy + "/a")), SortedListing(F("a")));

    const std::string moved = m_folder.Path("moved");
    ZeFile::Move(PackageZ(copy), PackageZ(moved));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(DiskTree(moved), onDisk);
    EXPECT_EQ(SortedListing(PackageZ(moved)), SortedListing(F()));

    // Leaving the package file out of a copy writes its items out as files instead.
    const std::string except = m_folder.Path("except");
    ZeArray<ZeString> excluded;
    excluded.Add(ZeString(".zefiles.zefs"));
    ZeFile::CopyExcept(F(), PackageZ(except), excluded);
    EXPECT_EQ(DiskTree(except),
              (std::vector<std::string>{"a/", "a/b/", "a/b/x.png", "a/beside.txt", "real.txt", "top.txt"}));
    EXPECT_EQ(ZeReadTestFile(except + "/a/b/x.png"), m_picture);
    const std::string packed = m_folder.Path("packed");
    ZeFile::CopyExcept(F(), PackageZ(packed), ZeArray<ZeString>());
    EXPECT_EQ(DiskTree(packed), onDisk);

    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
}

// A folder inside a packed folder has no package of its own to take along: its packed items are
// written out as files, and a file both on disk and in the package is taken once, from the disk.
TEST_F(ZePackageFoldersTest, CopiedAndMovedFoldersInsideAPackageAreUnpacked)
{
    std::filesystem::create_directories(m_root + "/a/b");
    ZeWriteTestFile(m_root + "/a/b/x.png", "the picture on disk");
    ZeWriteTestFile(m_root + "/a/beside.txt", "beside");
    ZePackageFolders::RegisterVirtualFiles();
    const std::vector<std::string> unpacked = {"b/", "b/x.png", "beside.txt"};

    const std::string copy = m_folder.Path("copy");
    ZeFile::Copy(F("a"), PackageZ(copy));
    EXPECT_EQ(DiskTree(copy), unpacked);
    EXPECT_EQ(ZeReadTestFile(copy + "/b/x.png"), "the picture on disk");

    const std::string moved = m_folder.Path("moved");
    ZeFile::Move(F("a"), PackageZ(moved));
    EXPECT_EQ(DiskTree(moved), unpacked);
    EXPECT_EQ(ZeReadTestFile(moved + "/b/x.png"), "the picture on disk");
    // The package itself cannot give its items away: they stay listed where they were.
    EXPECT_FALSE(std::filesystem::exists(m_root + "/a"));
    EXPECT_TRUE(ZeFile::FileExists(F("a/b/x.png"), true));

    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
}

// A packed folder moved away answers at its new place only, also where that place was first
// looked at as an ordinary folder, and its old place lists and reads nothing.
TEST_F(ZePackageFoldersTest, MovedPackageFoldersAnswerAtTheirNewPlaceOnly)
{
    ZePackageFolders::RegisterVirtualFiles();
    const std::string target = m_folder.Path("target");
    ASSERT_TRUE(ZeFile::FileExists(F("a/b/x.png"), true));
    ASSERT_FALSE(ZeFile::FileExists(PackageZ(target + "/a/b/x.png"), true));
    ASSERT_FALSE(ZeFile::DirectoryExists(PackageZ(target + "/a"), true));

    ZeFile::Move(F(), PackageZ(target));
    EXPECT_FALSE(std::filesystem::exists(m_root));
    EXPECT_FALSE(ZeFile::FileExists(F("a/b/x.png"), true));
    EXPECT_FALSE(ZeFile::DirectoryExists(F("a"), true));
    EXPECT_FALSE(ZeFile::DirectoryExists(F(), true));
    ZeExpectFailure([&] { ZeFile::CopyFile(F("top.txt"), PackageZ(m_folder.Path("top.txt"))); },
                    "File \"" + m_root +
                        "/top.txt\" could not be opened. Make sure that it exists.\nError: \"No "
                        "such file or directory\".",
                    257);

    EXPECT_TRUE(ZeFile::FileExists(PackageZ(target + "/a/b/x.png"), true));
    EXPECT_TRUE(ZeFile::DirectoryExists(PackageZ(target + "/a"), true));
    EXPECT_EQ(SortedListing(PackageZ(target)), (std::vector<std::string>{".zefiles.zefs", "a/+", "top.txt+"}));
    {
        ZeFileStream file(PackageZ(target + "/top.txt"), ZeFileStream::kRead);
        EXPECT_EQ(PackageReadAll(file), "top file");
    }

    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
}

// Deleting, renaming or copying a package file through the file services changes what its folder
// lists at once; a stream opened on one of its files before reads on.
TEST_F(ZePackageFoldersTest, PackageFilesChangedByTheFileServicesAreSeenAtOnce)
{
    ZePackageFolders::RegisterVirtualFiles();
    const ZeString package = F(".zefiles.zefs");
    const ZeString kept = PackageZ(m_folder.Path("kept.zefs"));
    ASSERT_TRUE(ZeFile::FileExists(F("top.txt"), true));
    ZeFileStream early(F("top.txt"), ZeFileStream::kRead);

    ZeFile::Rename(package, kept, true);
    EXPECT_FALSE(ZeFile::FileExists(F("top.txt"), true));
    EXPECT_FALSE(ZeFile::DirectoryExists(F("a/b"), true));
    EXPECT_EQ(PackageReadAll(early), "top file");
    ZeFile::Rename(kept, package, true);
    EXPECT_TRUE(ZeFile::FileExists(F("top.txt"), true));
    EXPECT_TRUE(ZeFile::DirectoryExists(F("a/b"), true));

    ZeFile::CopyFile(package, kept);
    ZeFile::Delete(package);
    EXPECT_FALSE(ZeFile::FileExists(F("a/b/x.png"), true));
    ZeFile::CopyFile(kept, package);
    EXPECT_TRUE(ZeFile::FileExists(F("a/b/x.png"), true));

    // A folder renamed takes its package along.
    const std::string renamed = m_folder.Path("renamed");
    ZeFile::Rename(F(), PackageZ(renamed), true);
    EXPECT_FALSE(ZeFile::FileExists(F("a/b/x.png"), true));
    EXPECT_TRUE(ZeFile::FileExists(PackageZ(renamed + "/a/b/x.png"), true));

    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
}

TEST_F(ZePackageFoldersTest, DeletedPackageFoldersListNothing)
{
    ZePackageFolders::RegisterVirtualFiles();
    ASSERT_TRUE(ZeFile::FileExists(F("top.txt"), true));
    ZeFile::DeleteDirectory(F());
    EXPECT_FALSE(ZeFile::Exists(F("top.txt"), true));
    EXPECT_FALSE(ZeFile::DirectoryExists(F("a/b"), true));
    EXPECT_FALSE(ZeFile::DirectoryExists(F(), true));

    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
}

// Files that are no package leave the registry's memory of ordinary paths as it was.
TEST_F(ZePackageFoldersTest, OrdinaryFilesChangedLeaveOrdinaryPathsRemembered)
{
    ZePackageFolders::RegisterVirtualFiles();
    const std::string plain = m_folder.Path("plain");
    std::filesystem::create_directories(plain);
    ZeWriteTestFile(plain + "/one.txt", "one");
    ASSERT_FALSE(ZeFile::DirectoryExists(PackageZ(plain + "/sub"), true));
    const int32_t remembered = ZePackageFolders::Get().GetNonPackageCount();
    ZeFile::CopyFile(PackageZ(plain + "/one.txt"), PackageZ(plain + "/two.txt"));
    ZeFile::Move(PackageZ(plain + "/two.txt"), PackageZ(plain + "/three.txt"));
    ZeFile::Delete(PackageZ(plain + "/three.txt"));
    EXPECT_GE(ZePackageFolders::Get().GetNonPackageCount(), remembered);

    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
}

// ---- Appended packages ----------------------------------------------------------------------------

namespace
{
std::string Trailer(uint64_t length)
{
    return "XFSZXFSZ" + ZeTestLargeLibraryWriter::LE(length, 8);
}
} // namespace

// A folder the registry has already found ordinary sees the package that packing it writes, at
// once: with the packed file gone from the disk, the package answers for it.
TEST_F(ZePackageFoldersTest, AFolderPackedWhileKnownAsOrdinaryAnswersFromItsNewPackage)
{
    ZePackageFolders::RegisterVirtualFiles();
    const std::string plain = m_folder.Path("plain");
    std::filesystem::create_directories(plain + "/sub");
    ZeWriteTestFile(plain + "/sub/note.txt", "packed note");
    ASSERT_TRUE(ZeFile::FileExists(PackageZ(plain + "/sub/note.txt"), true));
    ASSERT_FALSE(ZeFile::FileExists(PackageZ(plain + "/sub/gone.txt"), true));

    ZeLargeResourceLibrary::PackFolder(PackageZ(plain), false);
    std::filesystem::remove(plain + "/sub/note.txt");
    EXPECT_TRUE(ZeFile::FileExists(PackageZ(plain + "/sub/note.txt"), true));
    {
        ZeFileStream file(PackageZ(plain + "/sub/note.txt"), ZeFileStream::kRead);
        EXPECT_EQ(PackageReadAll(file), "packed note");
    }

    ZeVirtualFileStream::SetProvider(nullptr);
    ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
}

TEST(ZeAppendedPackageTest, WriterAppendsPackageAndTrailer)
{
    ZeTestFolder folder;
    const std::string host = folder.Path("host.bin");
    ZeWriteTestFile(host, "host program bytes");
    {
        ZeAppendedPackageWriter writer;
        writer.Open(PackageZ(host));
        writer.Write("package!", 8);
        writer.Close();
    }
    EXPECT_EQ(ZeReadTestFile(host), "host program bytes" + std::string("package!") + Trailer(8));

    // Nothing written, nothing appended; a missing file is created.
    {
        ZeAppendedPackageWriter writer;
        writer.Open(PackageZ(host));
        writer.Close();
    }
    EXPECT_EQ(ZeReadTestFile(host), "host program bytes" + std::string("package!") + Trailer(8));
    {
        ZeAppendedPackageWriter writer;
        writer.Open(folder.ZePath("new.bin"));
        writer.Write("pkg", 3);
        writer.Close();
    }
    EXPECT_EQ(ZeReadTestFile(folder.Path("new.bin")), "pkg" + Trailer(3));
}

TEST(ZeAppendedPackageTest, PackageIsFoundAtTheEndOrBeforeLaterBytes)
{
    ZeTestFolder folder;
    const std::string package = "the package's own bytes";
    const std::string withPackage = std::string(5000, 'h') + package + Trailer(package.size());
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"trailer at the end", withPackage},
        {"signature after the trailer", withPackage + std::string(100, 's')},
        {"package is the whole host", package + Trailer(package.size())},
        {"large host with a signature", std::string(3 << 20, 'h') + package + Trailer(package.size()) + "sig"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeWriteTestFile(folder.Path("host"), c.bytes);
        ZeAppendedPackageStream stream;
        stream.Open(folder.ZePath("host"));
        ASSERT_TRUE(stream.IsOpen());
        EXPECT_EQ(stream.GetSize(), static_cast<int64_t>(package.size()));
        EXPECT_EQ(PackageReadAll(stream), package);
        EXPECT_TRUE(stream.IsEndOfStream());
        stream.Seek(0, ZeSeekOrigin::Begin);
        char first = 0;
        ASSERT_EQ(stream.Read(&first, 1), 1);
        EXPECT_EQ(first, 't');
        EXPECT_THROW(stream.Write("x", 1), ZeException);
    }
}

TEST(ZeAppendedPackageTest, FilesWithoutAPackageOrWithBadLengthsHaveNone)
{
    ZeTestFolder folder;
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"tiny file", "abc"},
        {"small file without marker", std::string(2000, 'x')},
        {"several megabytes without marker", std::string(5 << 20, 'x')},
        {"marker beyond the last megabyte", "pkg" + Trailer(3) + std::string(2 << 20, 'x')},
        {"length beyond the start", "abc" + Trailer(4)},
        {"length far beyond the start", "abc" + Trailer(~uint64_t(0))},
        {"negative length", "abc" + Trailer(uint64_t(1) << 63)},
        {"bad length found by the search", "abc" + Trailer(1000) + "signature"},
        {"marker without length", "abcdefgh" + std::string("XFSZXFSZ") + "1234"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeWriteTestFile(folder.Path("host"), c.bytes);
        ZeAppendedPackageStream stream;
        stream.Open(folder.ZePath("host"));
        EXPECT_FALSE(stream.IsOpen());
    }

    // A length that reaches exactly the start of the file is a whole-file package.
    ZeWriteTestFile(folder.Path("host"), "abc" + Trailer(3));
    ZeAppendedPackageStream stream;
    stream.Open(folder.ZePath("host"));
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(PackageReadAll(stream), "abc");

    // Without a registered module there is no executable to look at.
    ZeAppendedPackageStream own;
    EXPECT_FALSE(own.IsOpen());
}
