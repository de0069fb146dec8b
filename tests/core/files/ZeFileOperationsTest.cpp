// Tests of ZeFile's creating, renaming, deleting, copying and moving, and of temporary file names.
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFile_Internal.h"
#include "tests/core/ZeFileTestSupport.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace
{
using ZeFileOperationsTest = ZeFileServicesTest;

// Turns UTF-8 literals into the ZeArray that CopySelected and CopyExcept take, in the given order.
ZeArray<ZeString> FileOperationsArray(std::initializer_list<std::string> texts)
{
    ZeArray<ZeString> array;
    for (const std::string& t : texts)
        array.Add(Z(t));
    return array;
}

// Callback for WalkTree that appends each visited path to the vector behind context, with a
// trailing "/" for folders. The cast is unchecked, so context must point to a
// std::vector<std::string>. The null passed in the empty path test works only because WalkTree
// throws before it visits anything.
void FileOperationsRecord(const ZeString& path, void* context, bool isFolder)
{
    static_cast<std::vector<std::string>*>(context)->push_back(U(path) + (isFolder ? "/" : ""));
}

// Looks at the owner's write permission alone and follows a link to its target.
bool IsReadOnly(const std::filesystem::path& path)
{
    return (std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write) ==
           std::filesystem::perms::none;
}
} // namespace

TEST_F(ZeFileOperationsTest, CreateDirectoryAndCreatePath)
{
    // True means that the folder was made by this call, false that it was there already, which is
    // no error. A file in the way is an error. CreatePath also makes the missing parents, whereas
    // CreateDirectory fails for "missing/x".
    EXPECT_TRUE(ZeFile::CreateDirectory(ZP("one")));
    EXPECT_FALSE(ZeFile::CreateDirectory(ZP("one")));
    EXPECT_TRUE(ZeFile::CreatePath(ZP("one/two/three")));
    EXPECT_FALSE(ZeFile::CreatePath(ZP("one/two/three")));
    EXPECT_TRUE(Has("one/two/three"));

    Write("file");
    EXPECT_EQ(MessageOf([&] { ZeFile::CreateDirectory(ZP("file")); }),
              "Could not create path \"" + P("file") + "\". File exists");
    EXPECT_EQ(MessageOf([&] { ZeFile::CreateDirectory(ZP("missing/x")); }),
              "Could not create path \"" + P("missing/x") + "\". No such file or directory");
}

// Programs that start side by side make the same data folders: a folder that another one made
// between the check and the making is there, which is all that was asked.
TEST_F(ZeFileOperationsTest, CreatePathTakesAFolderMadeMeanwhileByAnotherCaller)
{
    constexpr int32_t kThreads = 4;
    int32_t failures = 0;
    // Each round uses a new path, because a folder that already exists leaves nothing to compete
    // for. The loop ends after the first round with a failure.
    for (int32_t round = 0; round < 200 && failures == 0; ++round)
    {
        const ZeString path = ZP("race" + std::to_string(round) + "/a/b/c/d");
        // Starting gate: each thread counts it down from 4 and spins until it reaches 0. They then
        // enter CreatePath almost together, which makes it likely that one finds a folder missing
        // and another makes it first.
        std::atomic<int32_t> waiting{kThreads};
        std::atomic<int32_t> failed{0};
        std::vector<std::thread> threads;
        for (int32_t t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&]
                {
                    waiting.fetch_sub(1);
                    while (waiting.load() > 0)
                    {
                    }
                    // An exception that leaves a thread's function ends the whole process, so it
                    // is caught here and counted.
                    try
                    {
                        ZeFile::CreatePath(path);
                    }
                    catch (const ZeException&)
                    {
                        failed.fetch_add(1);
                    }
                });
        // The threads use the path and both counters by reference. They must be joined before
        // failed is read and before these variables go out of scope at the end of the round.
        for (std::thread& thread : threads)
            thread.join();
        failures += failed.load();
        EXPECT_TRUE(Has("race" + std::to_string(round) + "/a/b/c/d"));
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(ZeFileOperationsTest, RenameNeverReplacesAndKeepsCase)
{
    Write("a.txt", "A");
    Write("b.txt", "B");
    // Renaming to the same text succeeds and changes nothing, although the target exists. The
    // change from "a.txt" to "A.txt" below is a real rename, after which the old spelling is gone.
    ZeFile::Rename(ZP("a.txt"), ZP("a.txt"), true);
    EXPECT_TRUE(Has("a.txt"));
    ZeFile::Rename(ZP("a.txt"), ZP("A.txt"), true);
    EXPECT_FALSE(Has("a.txt"));
    EXPECT_EQ(Read("A.txt"), "A");

    // An existing target is an error and both files keep their contents. This is the difference
    // from Move, which replaces a target file.
    EXPECT_EQ(MessageOf([&] { ZeFile::Rename(ZP("A.txt"), ZP("b.txt"), true); }),
              "Could not rename file \"" + P("A.txt") + "\" to \"" + P("b.txt") + "\". File exists");
    EXPECT_EQ(Read("A.txt"), "A");
    EXPECT_EQ(Read("b.txt"), "B");
    EXPECT_EQ(MessageOf([&] { ZeFile::Rename(ZP("missing"), ZP("c"), false); }),
              "Could not rename file \"" + P("missing") + "\" to \"" + P("c") + "\". No such file or directory");

    MakeFolder("folder");
    ZeFile::Rename(ZP("folder"), ZP("moved"), false);
    EXPECT_TRUE(Has("moved") && !Has("folder"));
}

TEST_F(ZeFileOperationsTest, DestructiveOperationsRefuseTheEmptyPath)
{
    Write("keep");
    const ZeString empty;
    const std::string target = P("keep");
    struct Case
    {
        const char* name;
        std::function<void()> action;
        std::string expected;
    };
    // The wording follows the operation beneath: DeleteDirectory reports like RemoveDirectory, and
    // Move reports like Rename. The lambdas hold empty by reference, so it has to live as long as
    // the table.
    const Case cases[] = {
        {"Delete", [&] { ZeFile::Delete(empty); }, "Could not delete file \"\". The path is empty."},
        {"RemoveDirectory", [&] { ZeFile::RemoveDirectory(empty); },
         "Could not remove directory \"\". The path is empty."},
        {"DeleteDirectory", [&] { ZeFile::DeleteDirectory(empty); },
         "Could not remove directory \"\". The path is empty."},
        {"Rename from", [&] { ZeFile::Rename(empty, ZP("x"), true); },
         "Could not rename file \"\" to \"" + P("x") + "\". The path is empty."},
        {"Rename to", [&] { ZeFile::Rename(ZP("keep"), empty, false); },
         "Could not rename file \"" + target + "\" to \"\". The path is empty."},
        {"Move", [&] { ZeFile::Move(empty, ZP("x")); },
         "Could not rename file \"\" to \"" + P("x") + "\". The path is empty."},
        {"Move to", [&] { ZeFile::Move(ZP("keep"), empty); },
         "Could not rename file \"" + target + "\" to \"\". The path is empty."},
        {"Copy", [&] { ZeFile::Copy(empty, ZP("x")); },
         "Could not copy file \"\" to \"" + P("x") + "\". The path is empty."},
        {"WalkTree", [&] { ZeFile::WalkTree(empty, &FileOperationsRecord, nullptr, false); },
         "Could not access path \"\" to get file list. The path is empty."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageOf(c.action), c.expected);
    }
    // "x" is what Write puts into a file when no content is given. The file is the source in
    // "Rename to" and "Move to", so it would be gone or changed if one of them had started.
    EXPECT_EQ(Read("keep"), "x");
}

TEST_F(ZeFileOperationsTest, DeleteAndRemoveDirectory)
{
    Write("readonly", "r");
    std::filesystem::permissions(P("readonly"), std::filesystem::perms::owner_read);
    ASSERT_TRUE(IsReadOnly(P("readonly")));
    // A read-only file is deleted without an error. On Linux the right to delete belongs to the
    // folder that holds the entry, not to the file.
    ZeFile::Delete(ZP("readonly"));
    EXPECT_FALSE(Has("readonly"));

    EXPECT_EQ(MessageOf([&] { ZeFile::Delete(ZP("missing")); }),
              "Could not delete file \"" + P("missing") + "\". No such file or directory");
    Write("full/f");
    // Delete does not take folders, and RemoveDirectory takes only empty ones. The folder has to
    // lose its file before the last call can succeed.
    EXPECT_EQ(MessageOf([&] { ZeFile::Delete(ZP("full")); }),
              "Could not delete file \"" + P("full") + "\". Is a directory");
    EXPECT_EQ(MessageOf([&] { ZeFile::RemoveDirectory(ZP("full")); }),
              "Could not remove directory \"" + P("full") + "\". Directory not empty");
    ZeFile::Delete(ZP("full/f"));
    ZeFile::RemoveDirectory(ZP("full"));
    EXPECT_FALSE(Has("full"));
}

TEST_F(ZeFileOperationsTest, DeletePermissionDenied)
{
    if (!PermissionsAreEnforced())
        GTEST_SKIP() << "the process ignores permissions (root)";
    Write("locked/f");
    // Reading and searching stay allowed, so the file is still found, but without the write right
    // its entry cannot be taken out of the folder.
    std::filesystem::permissions(P("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string message = MessageOf([&] { ZeFile::Delete(ZP("locked/f")); });
    std::filesystem::permissions(P("locked"), std::filesystem::perms::owner_all);
    EXPECT_EQ(message, "Could not delete file \"" + P("locked/f") + "\". Permission denied");
}

TEST_F(ZeFileOperationsTest, WalkTreeVisitsFoldersAfterTheirContents)
{
    Write("root/sub/f");
    std::vector<std::string> visited;
    ZeFile::WalkTree(ZP("root"), &FileOperationsRecord, &visited, false);
    // Contents come before their folder, so a callback that deletes what it is given finds each
    // folder already empty.
    EXPECT_EQ(visited, (std::vector<std::string>{P("root/sub/f"), P("root/sub") + "/", P("root") + "/"}));
    visited.clear();
    // With the last argument true, the starting folder itself is left out and the folders below it
    // are still reported.
    ZeFile::WalkTree(ZP("root"), &FileOperationsRecord, &visited, true);
    EXPECT_EQ(visited, (std::vector<std::string>{P("root/sub/f"), P("root/sub") + "/"}));
    visited.clear();
    // The same flag does not leave out a starting path that is a file.
    ZeFile::WalkTree(ZP("root/sub/f"), &FileOperationsRecord, &visited, true);
    EXPECT_EQ(visited, std::vector<std::string>{P("root/sub/f")});
}

TEST_F(ZeFileOperationsTest, DeleteDirectoryRemovesTheTreeButNotWhatLinksPointTo)
{
    Write("tree/readonly");
    std::filesystem::permissions(P("tree/readonly"), std::filesystem::perms::owner_read);
    Write("tree/sub/deeper/f");
    Write(".hidden-outside/precious", "keep me");
    // The link leads out of the tree to a folder with a file in it. If the deletion went through
    // the link, "precious" would be lost; the link itself has to go, or "tree" could not be
    // removed.
    std::filesystem::create_directory_symlink(P(".hidden-outside"), P("tree/sub/link"));
    ZeFile::DeleteDirectory(ZP("tree"));
    EXPECT_FALSE(Has("tree"));
    EXPECT_EQ(Read(".hidden-outside/precious"), "keep me");

    Write("single");
    // A plain file is accepted too and is simply deleted.
    ZeFile::DeleteDirectory(ZP("single"));
    EXPECT_FALSE(Has("single"));

    std::filesystem::create_directory_symlink(P(".hidden-outside"), P("link-to-folder"));
    // Here the link is the argument itself, not an entry met on the way. Again the link goes and
    // its target keeps its contents.
    ZeFile::DeleteDirectory(ZP("link-to-folder"));
    EXPECT_FALSE(Has("link-to-folder"));
    EXPECT_EQ(Read(".hidden-outside/precious"), "keep me");
}

TEST_F(ZeFileOperationsTest, DeleteDirectoryRefusesTheRootAndTheHomeFolder)
{
    Write("home/settings", "mine");
    // Makes a folder inside the test folder the home folder, so its contents can be checked after
    // each refusal.
    ZeTestEnvironment home("HOME", P("home").c_str());
    const std::string refused = ". The root folder and the home folder are never deleted with their contents.";
    // The last four entries are spellings of one folder. Comparing the text with HOME would catch
    // only the first of them, so the path has to be resolved. The message still quotes the path as
    // it was passed.
    for (const std::string& path : {std::string("/"), P("home"), P("home/"), P("home/./"), P("home/../home")})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(MessageOf([&] { ZeFile::DeleteDirectory(Z(path)); }),
                  "Could not remove directory \"" + path + "\"" + refused);
    }
    EXPECT_EQ(Read("home/settings"), "mine");
    // Move has the same guard with its own wording, because moving a folder also takes its
    // contents away from the old place.
    EXPECT_EQ(MessageOf([&] { ZeFile::Move(ZP("home"), ZP("elsewhere")); }),
              "Could not rename file \"" + P("home") + "\" to \"" + P("elsewhere") +
                  "\". The root folder and the home folder are never moved with their contents.");
    EXPECT_EQ(Read("home/settings"), "mine");
}

TEST_F(ZeFileOperationsTest, CopyFileReplacesOnlyWhenComplete)
{
    // The length 3 is needed: without it the string would end at the zero byte and hold just "a".
    // The old target is longer than the source, so leftover bytes at its end would be noticed.
    Write("src", std::string("a\0b", 3));
    Write("dst", "old and longer");
    ZeFile::CopyFile(ZP("src"), ZP("dst"));
    EXPECT_EQ(Read("dst"), std::string("a\0b", 3));

    // A copy onto itself keeps the bytes.
    ZeFile::CopyFile(ZP("src"), ZP("./src"));
    // "./src" names the same file by another text. Emptying the target before reading would have
    // emptied the source as well.
    EXPECT_EQ(Read("src"), std::string("a\0b", 3));

    // Reading a folder fails after the target was opened: the old target stays as it was.
    MakeFolder("folder");
    const std::string message = MessageOf([&] { ZeFile::CopyFile(ZP("folder"), ZP("dst")); }, 256);
    EXPECT_EQ(message, "Error reading from file \"" + P("folder") + "\", error \"Is a directory\".");
    EXPECT_EQ(Read("dst"), std::string("a\0b", 3));
    // The three entries are "src", "dst" and "folder". A fourth would be a temporary file that the
    // failed copy did not remove.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(P()), std::filesystem::directory_iterator()), 3)
        << "no temporary file is left behind";

    // CopyFile does not make the missing parent folder of its target, unlike the copy of a folder
    // tree in the next test.
    EXPECT_EQ(MessageOf([&] { ZeFile::CopyFile(ZP("src"), ZP("missing/dst")); }, 257),
              "File \"" + P("missing/dst") +
                  "\" could not be created. Make sure there is no write-protected file already existing.\nError: "
                  "\"No such file or directory\".");
}

TEST_F(ZeFileOperationsTest, CopyAndMoveFolderTrees)
{
    Write("from/a.txt", "a");
    Write("from/sub/b.txt", "b");
    MakeFolder("from/empty");
    // Neither "copy" nor "deep" exists yet, so Copy has to make the parents as well. The empty
    // folder shows that folders are copied for themselves and not just as parents of files.
    ZeFile::Copy(ZP("from"), ZP("copy/deep"));
    EXPECT_EQ(Read("copy/deep/a.txt"), "a");
    EXPECT_EQ(Read("copy/deep/sub/b.txt"), "b");
    EXPECT_TRUE(Has("copy/deep/empty"));

    Write("to/a.txt", "replaced");
    // The target folder exists and is not empty, which a plain rename of a folder would refuse.
    // The trees are merged instead: "a.txt" is replaced, the rest is added, and the source is gone
    // afterwards.
    ZeFile::Move(ZP("from"), ZP("to"));
    EXPECT_FALSE(Has("from"));
    EXPECT_EQ(Read("to/a.txt"), "a");
    EXPECT_EQ(Read("to/sub/b.txt"), "b");
    EXPECT_TRUE(Has("to/empty"));

    // A copy into its own source could meet its own output again while it lists the folder. The
    // refusal comes before anything is made, as the last check of this test shows.
    EXPECT_EQ(MessageOf([&] { ZeFile::Copy(ZP("to"), ZP("to/inner")); }),
              "Could not copy file \"" + P("to") + "\" to \"" + P("to/inner") +
                  "\". The target lies inside the source folder.");
    EXPECT_EQ(MessageOf([&] { ZeFile::Move(ZP("to"), ZP("to/inner")); }),
              "Could not rename file \"" + P("to") + "\" to \"" + P("to/inner") +
                  "\". The target lies inside the source folder.");
    EXPECT_FALSE(Has("to/inner"));
}

TEST_F(ZeFileOperationsTest, MoveOfAFile)
{
    Write("a", "new");
    Write("b", "old");
    // Unlike Rename, Move replaces an existing target file.
    ZeFile::Move(ZP("a"), ZP("b"));
    EXPECT_FALSE(Has("a"));
    EXPECT_EQ(Read("b"), "new");

    // The same file under another text is neither copied away nor deleted.
    ZeFile::Move(ZP("b"), ZP("./b"));
    EXPECT_EQ(Read("b"), "new");

    MakeFolder("folder");
    // The target name is the last part of the source path, so "b" becomes "folder/b". CopyToFolder
    // below does the same in the other direction.
    ZeFile::MoveToFolder(ZP("b"), ZP("folder"));
    EXPECT_EQ(Read("folder/b"), "new");
    ZeFile::CopyToFolder(ZP("folder/b"), ZP());
    EXPECT_EQ(Read("b"), "new");
}

TEST_F(ZeFileOperationsTest, MoveLeavesASourceThatCannotBeDeleted)
{
    if (!PermissionsAreEnforced())
        GTEST_SKIP() << "the process ignores permissions (root)";
    Write("locked/a", "a");
    Write("b", "b");
    // The folder can be read but not changed, so "a" can be copied out of it while its entry
    // cannot be removed.
    std::filesystem::permissions(P("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // No exception is expected. The contents reach the target and the source stays, so a caller
    // cannot take the return of Move as proof that the source is gone.
    ZeFile::Move(ZP("locked/a"), ZP("b"));
    std::filesystem::permissions(P("locked"), std::filesystem::perms::owner_all);
    EXPECT_EQ(Read("b"), "a");
    EXPECT_EQ(Read("locked/a"), "a");
}

TEST_F(ZeFileOperationsTest, NamesJoinedToAFolderStayInside)
{
    Write("src/a", "a");
    Write("secret", "s");
    MakeFolder("dst");
    struct Case
    {
        const char* name;
        std::function<void()> action;
        std::string badName;
        std::string folder;
    };
    // For ToFolder calls the last part of the source is the name: "src/.." would be joined to
    // "dst/..", outside the target, and "src/" has an empty last part that names no entry. The
    // second row shows that '\' separates names as well. CopySelected checks against the source
    // folder, so its message names "src".
    const Case cases[] = {
        {"CopyToFolder ..", [&] { ZeFile::CopyToFolder(ZP("src/.."), ZP("dst")); }, "..", P("dst")},
        {"MoveToFolder ..", [&] { ZeFile::MoveToFolder(Z(P("src") + "\\.."), ZP("dst")); }, "..", P("dst")},
        {"CopyToFolder empty", [&] { ZeFile::CopyToFolder(ZP("src/"), ZP("dst")); }, "", P("dst")},
        {"CopySelected ../",
         [&] {
             // A good name stands before the bad one on purpose. The whole list must be checked
             // before the first copy, otherwise "dst/a" would exist at the end.
             ZeFile::CopySelected(ZP("src"), ZP("dst"), FileOperationsArray({"a", "../secret"}));
         },
         "../secret", P("src")},
        {"CopySelected nested ..",
         [&] { ZeFile::CopySelected(ZP("src"), ZP("dst"), FileOperationsArray({"x/../../secret"})); }, "x/../../secret",
         P("src")},
        {"CopySelected absolute",
         [&] { ZeFile::CopySelected(ZP("src"), ZP("dst"), FileOperationsArray({P("secret")})); }, P("secret"),
         P("src")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageOf(c.action),
                  "The name \"" + c.badName + "\" does not stay inside the folder \"" + c.folder + "\".");
    }
    EXPECT_FALSE(Has("dst/a")) << "a refused list copies nothing";
    EXPECT_EQ(Read("secret"), "s");
    EXPECT_TRUE(Has("src/a"));
}

TEST_F(ZeFileOperationsTest, CopySelectedCreatesNamedFoldersEmpty)
{
    Write("src/a", "a");
    Write("src/b", "b");
    Write("src/sub/inner", "i");
    // Naming a folder makes just the folder; its contents would have to be named one by one. The
    // target "dst" does not exist beforehand.
    ZeFile::CopySelected(ZP("src"), ZP("dst"), FileOperationsArray({"sub", "b"}));
    EXPECT_TRUE(Has("dst/sub"));
    EXPECT_FALSE(Has("dst/sub/inner"));
    EXPECT_EQ(Read("dst/b"), "b");
    EXPECT_FALSE(Has("dst/a"));
}

TEST_F(ZeFileOperationsTest, CopyExceptLeavesOutOnlyTheNamedItems)
{
    Write("src/a", "a");
    Write("src/Skip.txt", "s");
    Write("src/keep/b", "b");
    // Names are relative to the source and match without regard to case, so "skip.TXT" leaves out
    // "Skip.txt". Leaving out "keep/b" does not leave out its folder, which is made empty.
    ZeFile::CopyExcept(ZP("src"), ZP("dst"), FileOperationsArray({"skip.TXT", "keep/b"}));
    EXPECT_EQ(Read("dst/a"), "a");
    EXPECT_FALSE(Has("dst/Skip.txt"));
    EXPECT_TRUE(Has("dst/keep"));
    EXPECT_FALSE(Has("dst/keep/b"));

    // Leaving out a folder still lists its files, whose copy then fails.
    Write("src/x/f", "f");
    // Uses a new target, "dst2", so that nothing from the first copy is there. The folder "x" is
    // not made in it, and the copy of "x/f" finds no parent.
    const std::string message =
        MessageOf([&] { ZeFile::CopyExcept(ZP("src"), ZP("dst2"), FileOperationsArray({"x"})); }, 257);
    // Compares the first line alone, as the message goes on after the line break.
    EXPECT_EQ(message.substr(0, message.find('\n')),
              "File \"" + P("dst2/x/f") +
                  "\" could not be created. Make sure there is no write-protected file already existing.");
}

TEST_F(ZeFileOperationsTest, TemporaryFileNamesAreFreeAndNeverReuseAFile)
{
    ZeTestEnvironment tmp("TMPDIR", P().c_str());
    // The special paths are cached, so a new TMPDIR has no effect until the cache is emptied. The
    // reset at the end of the test keeps this folder from being handed to later tests.
    ze::detail::ResetSpecialPathCache();
    // With true the names are predictable: the first is the bare extension, and once that is taken
    // a number is put in front, which gives "1.tmp". The call returns a name and does not make the
    // file, so Write has to create it here.
    const ZeString first = ZeFile::GetTemporaryFileName(true, Z(".tmp"));
    EXPECT_EQ(U(first), P(".tmp"));
    Write(".tmp", "in use");
    EXPECT_EQ(U(ZeFile::GetTemporaryFileName(true, Z(".tmp"))), P("1.tmp"));
    EXPECT_EQ(Read(".tmp"), "in use") << "an existing file is never deleted";

    std::set<std::string> names;
    for (int i = 0; i < 8; ++i)
    {
        const std::string name = U(ZeFile::GetTemporaryFileName(false, Z(".part")));
        EXPECT_EQ(name.substr(0, P().size() + 1), P() + "/");
        EXPECT_EQ(name.substr(name.size() - 5), ".part");
        // Has takes a name relative to the test folder, so the folder and its "/" are cut off
        // first.
        EXPECT_FALSE(Has(name.substr(P().size() + 1)));
        names.insert(name);
    }
    // No file is made for these names, so a check for existing files could not keep them apart.
    // That the eight differ rests on their random part.
    EXPECT_EQ(names.size(), 8u) << "random names do not repeat";
    ze::detail::ResetSpecialPathCache();
}
