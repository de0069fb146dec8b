// Tests of ZeFile's path texts, its start-up file-system services and the special data folders.
#include "core/files/ZeFile.h"

#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "platform/ZeFileHandle.h"
#include "tests/support/ZeTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace
{
ZeString FileZ(const std::string& utf8)
{
    return ZeString::FromUTF8(utf8);
}

std::string FileU(const ZeString& s)
{
    return s.ToUTF8();
}

// The current folder in the form ZeFile uses, where the root is an empty text. That way cwd + "/x"
// gives "/x" at the root and not "//x".
std::string CurrentDirectory()
{
    std::string cwd = ZeFileSystem::CurrentDirectory();
    if (cwd == "/")
        cwd.clear();
    return cwd;
}

// Replaces what the file held. Binary mode keeps the bytes as given, and the stream is flushed and
// closed when it goes out of scope.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string FileReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Points the special folders at a scope's environment: the cache is emptied on entry and exit.
struct FileSpecialPathScope
{
    FileSpecialPathScope() { ze::detail::ResetSpecialPathCache(); }
    // Declare the scope after the environment variables it depends on: it is then destroyed before
    // they are restored, so the cache is left empty and the next lookup sees the restored values.
    ~FileSpecialPathScope() { ze::detail::ResetSpecialPathCache(); }
};
} // namespace

TEST(ZeFileTest, CombinePath)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* expected;
    };
    // Leading ".." parts of the name take folders off the end: "/a/b" with "../../c" gives "/c".
    // Later ones stay, as in "/a/c/../d", and so do those that meet a ".." in the folder. A name
    // of just ".." leaves the separator behind, "/a/". A backslash at the joint is kept as an
    // ordinary character, though a folder or name consisting of one alone counts as empty.
    const Case cases[] = {
        {"/dir", "file.txt", "/dir/file.txt"},
        {"/dir/", "file.txt", "/dir/file.txt"},
        {"/dir", "/file.txt", "/dir/file.txt"},
        {"/dir\\", "file.txt", "/dir\\/file.txt"},
        {"/dir", "\\file.txt", "/dir/\\file.txt"},
        {"/a/b", "../../c", "/c"},
        {"/a/b", "../c/../d", "/a/c/../d"},
        {"/a/b", "..", "/a/"},
        {"x/y", "../../z", "z"},
        {"..", "..", "../.."},
        {"a/..", "../b", "a/../../b"},
        {"/", "x", "/x"},
        {"/", "/x", "/x"},
        {"\\", "x", "x"},
        {"", "x", "x"},
        {"/dir", "", "/dir"},
        {"/dir", "/", "/dir"},
        {"/dir", "\\", "/dir"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        EXPECT_EQ(FileU(ZeFile::CombinePath(FileZ(c.folder), FileZ(c.name))), c.expected);
    }
}

TEST(ZeFileTest, ChangeExtension)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* expected;
    };
    // Just a dot after the last separator, slash or backslash, starts an extension, so
    // "dir.d/file" gains one instead of losing "d/file". Of "file.tar.gz" the last part alone is
    // replaced, and an empty extension still leaves the dot.
    const Case cases[] = {
        {"dir/file", "txt", "dir/file.txt"},
        {"dir.d/file", "txt", "dir.d/file.txt"},
        {"dir.d\\file", "txt", "dir.d\\file.txt"},
        {"file.tar.gz", "zip", "file.tar.zip"},
        {"/a/file.", "txt", "/a/file.txt"},
        {"file", "", "file."},
        {"/usr/bin/zevellumareditor", "zerf", "/usr/bin/zevellumareditor.zerf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileU(ZeFile::ChangeExtension(FileZ(c.path), FileZ(c.extension))), c.expected);
    }
}

TEST(ZeFileTest, GetFullPathMakesTheUniformForm)
{
    const std::string cwd = CurrentDirectory();
    struct Case
    {
        const char* path;
        std::string expected;
    };
    // Backslashes turn into slashes and one trailing separator is dropped, so "/Data//" keeps one
    // and "/" becomes empty. A relative path is put behind the current folder without resolving
    // "..", while an empty path stays empty.
    const Case cases[] = {
        {"", ""},  {"/Data/", "/Data"}, {"/Data//", "/Data/"},  {"/a\\b\\", "/a/b"},
        {"/", ""}, {"x", cwd + "/x"},   {"a\\b", cwd + "/a/b"}, {"../up", cwd + "/../up"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileU(ZeFile::GetFullPath(FileZ(c.path))), c.expected);
    }
    // The current folder has the same uniform form, with the root as an empty text.
    EXPECT_EQ(FileU(ZeFile::GetCurrentDirectory()), cwd);
}

TEST(ZeFileTest, MakeRelativePath)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* expected;
    };
    // Shared leading parts are dropped, each part left in the base becomes "..", and the rest of
    // the path follows: "/a/b/c.txt" against "/a/d" shares "a", goes up once for "d" and gives
    // "../b/c.txt". Parts are compared without regard to case, so "/A/B" against "/a/b" is empty.
    // Relative paths with nothing in common, and a path with an empty base, come back unchanged.
    const Case cases[] = {
        {"/a/b/c.txt", "/a/d", "../b/c.txt"},
        {"/a/b/c.txt", "/a/b", "c.txt"},
        {"/a/b", "/a/b/c/d", "../.."},
        {"/a/b/c.txt", "/a/b/c.txt", ""},
        {"/A/B", "/a/b", ""},
        {"/x", "/y", "../x"},
        {"x/y", "z/w", "x/y"},
        {"/x", "", "/x"},
        // Parts are cut as Split cuts them: a trailing separator adds no part, an empty text has none.
        {"/a/b", "/a/", "b"},
        {"/a/b/", "/a", "b"},
        {"/a", "/", "a"},
        {"", "/a", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " against " + c.base);
        EXPECT_EQ(FileU(ZeFile::MakeRelativePath(FileZ(c.path), FileZ(c.base))), c.expected);
    }
}

TEST(ZeFileTest, FileNameDirectoryAndSibling)
{
    struct Case
    {
        const char* path;
        const char* fileName;
        const char* directory;
        const char* sibling; // of "n.txt"
    };
    // A backslash takes precedence over a slash as the cutting point, even when the slash comes
    // later: "a\b/c" is split into "a" and "b/c". A path ending in a separator has an empty file
    // name.
    const Case cases[] = {
        {"/a/b.txt", "b.txt", "/a", "/a/n.txt"}, {"/a\\b.txt", "b.txt", "/a", "/a/n.txt"},
        {"a\\b/c", "b/c", "a", "a/n.txt"},       {"/a/", "", "/a", "/a/n.txt"},
        {"b.txt", "b.txt", "", "n.txt"},         {"/file", "file", "", "/n.txt"},
        {"\\file", "file", "", "/n.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileU(ZeFile::GetFileName(FileZ(c.path))), c.fileName);
        EXPECT_EQ(FileU(ZeFile::GetDirectory(FileZ(c.path))), c.directory);
        // The sibling cannot be built from the directory alone: "/file" and "b.txt" both have an
        // empty directory, yet their siblings are "/n.txt" and "n.txt".
        EXPECT_EQ(FileU(ZeFile::GetSiblingPath(FileZ(c.path), FileZ("n.txt"))), c.sibling);
    }
}

TEST(ZeFileTest, CreatePathCreatesEveryMissingFolderOnce)
{
    ZeTestTempFolder temp;
    const ZeString deep = FileZ(temp.Path() + "/A/B/C");
    // The result tells whether anything had to be created: true here, with three folders missing,
    // and false for the same path below, which is no error.
    EXPECT_TRUE(ZeFile::CreatePath(deep));
    EXPECT_TRUE(ZeFileSystem::IsDirectory(temp.Path() + "/A/B/C"));
    EXPECT_FALSE(ZeFile::CreatePath(deep));
    EXPECT_TRUE(ZeFile::Exists(deep, true));
}

TEST(ZeFileTest, CreatePathThroughAFileNamesTheFailingPart)
{
    ZeTestTempFolder temp;
    // "F" is a plain file, so no folder can be made beneath it.
    WriteFile(temp.Path() + "/F", "x");
    try
    {
        ZeFile::CreatePath(FileZ(temp.Path() + "/F/G"));
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        // The message names the part that failed, "F", not the whole path asked for. What follows
        // this prefix is not compared.
        const std::string prefix = "Could not create path \"" + temp.Path() + "/F\". ";
        EXPECT_EQ(FileU(e.GetMessage()).substr(0, prefix.size()), prefix);
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(ZeFileTest, ExistsAndCopy)
{
    ZeTestTempFolder temp;
    // An empty path counts as existing.
    EXPECT_TRUE(ZeFile::Exists(ZeString(), false));
    EXPECT_FALSE(ZeFile::Exists(FileZ(temp.Path() + "/missing"), true));

    // The length is given because the text holds a zero byte; without it the string would end
    // after "a". The copy must carry all three bytes.
    WriteFile(temp.Path() + "/src", std::string("a\0b", 3));
    // The old content is longer than the source, 14 bytes against 3, so a copy that failed to
    // shorten the file would leave a visible tail.
    WriteFile(temp.Path() + "/dst", "old and longer");
    ZeFile::Copy(FileZ(temp.Path() + "/src"), FileZ(temp.Path() + "/dst"));
    EXPECT_EQ(FileReadFile(temp.Path() + "/dst"), std::string("a\0b", 3));

    try
    {
        ZeFile::CopyFile(FileZ(temp.Path() + "/missing"), FileZ(temp.Path() + "/x"));
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        const std::string prefix =
            "File \"" + temp.Path() + "/missing\" could not be opened. Make sure that it exists.";
        EXPECT_EQ(FileU(e.GetMessage()).substr(0, prefix.size()), prefix);
        EXPECT_EQ(e.GetCode(), static_cast<int32_t>(ZeErrorCode::SetupFailed));
    }
    // The failed copy must leave nothing behind, which a copy that created the destination before
    // opening the source would do.
    EXPECT_FALSE(ZeFile::Exists(FileZ(temp.Path() + "/x"), false));
}

TEST(ZeFileTest, DataFoldersFollowTheXdgDataHome)
{
    ZeTestTempFolder temp;
    struct Case
    {
        const char* name;
        const char* xdgDataHome; // null: unset
        std::string expectedUserData;
    };
    // An unset or relative value falls back to ".local/share" under the home folder, and just an
    // absolute one is used as given.
    const Case cases[] = {
        {"XDG_DATA_HOME set", "/xdg/data", "/xdg/data/KorvantaProduction"},
        {"XDG_DATA_HOME unset", nullptr, temp.Path() + "/.local/share/KorvantaProduction"},
        {"relative XDG_DATA_HOME ignored", "relative/data", temp.Path() + "/.local/share/KorvantaProduction"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestEnvironment home("HOME", temp.Path().c_str());
        ZeTestEnvironment xdg("XDG_DATA_HOME", c.xdgDataHome);
        // The cache is emptied after both variables are set, so the lookups below read this case's
        // values and not those of the previous case.
        FileSpecialPathScope scope;
        EXPECT_EQ(FileU(ZeFile::GetSpecialPath(ZeSpecialPath::UserData)), c.expectedUserData);
        // The common data folder lies inside the user's own, so it follows the same variable.
        EXPECT_EQ(FileU(ZeFile::GetSpecialPath(ZeSpecialPath::CommonData)), c.expectedUserData + "/Common");
        EXPECT_EQ(FileU(ZeFile::GetSpecialPath(ZeSpecialPath::UserProfile)), temp.Path());
    }
}

TEST(ZeFileTest, SpecialPathsAreCachedAndUserTempIsCreated)
{
    ZeTestTempFolder temp;
    ZeTestEnvironment home("HOME", temp.Path().c_str());
    ZeTestEnvironment xdg("XDG_DATA_HOME", (temp.Path() + "/data").c_str());
    FileSpecialPathScope scope;
    // This first lookup fills the cache that the next block relies on.
    const ZeString first = ZeFile::GetSpecialPath(ZeSpecialPath::UserData);
    {
        // The variable changes without the cache being reset, so the folder found first must still
        // be returned.
        ZeTestEnvironment moved("XDG_DATA_HOME", (temp.Path() + "/elsewhere").c_str());
        EXPECT_EQ(FileU(ZeFile::GetSpecialPath(ZeSpecialPath::UserData)), FileU(first));
    }
    // Asking for this folder is enough to create it, along with its parents: nothing has made
    // "data" under the temporary folder before.
    const ZeString userTemp = ZeFile::GetSpecialPath(ZeSpecialPath::UserTemp);
    EXPECT_EQ(FileU(userTemp), temp.Path() + "/data/KorvantaProduction/!temp");
    EXPECT_TRUE(ZeFileSystem::IsDirectory(FileU(userTemp)));
}
