// Tests of the file stream: opening, reading, writing, safe replacement, virtual files and the console.
#include "io/ZeFileStream.h"

#include "io/resources/ZeLargeResourceLibrary.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/io/ZeIoTestSupport.h"
#include "tests/support/ZeRefusedFileSupport.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A package of virtual files and folders, keyed by full path.
class FakePackages : public ZeVirtualFileProvider
{
public:
    // Registers the object as the provider for the whole process, and the destructor sets it back
    // to null whichever object is registered then. So keep one instance alive at a time, and
    // declare it before the streams that read from it, so that those are destroyed first.
    FakePackages() { ZeVirtualFileStream::SetProvider(this); }
    ~FakePackages() override { ZeVirtualFileStream::SetProvider(nullptr); }

    // The lookup is an exact match on the UTF-8 full path. A name not in the map gives null and
    // leaves size unchanged.
    std::unique_ptr<ZeStream> OpenFile(const ZeString& fullPath, int64_t& size) override
    {
        const auto it = files.find(fullPath.ToUTF8());
        if (it == files.end())
            return nullptr;
        size = static_cast<int64_t>(it->second.size());
        return std::make_unique<ZeTestMemoryReader>(it->second);
    }
    // Folders are a set of their own: adding "pkg/a.txt" to files does not make "pkg" exist, so a
    // test that needs the folder must insert it as well.
    bool DirectoryExists(const ZeString& fullPath) override { return folders.count(fullPath.ToUTF8()) != 0; }

    std::map<std::string, std::string> files;
    std::set<std::string> folders;
};

// Reads from the current position to the end, not from the start. The seven-byte buffer splits the
// data on purpose: 5000 bytes take at least 715 reads, the last of them short.
std::string ReadAll(ZeStream& stream)
{
    std::string bytes;
    char buffer[7];
    // A count of 0 ends the loop. A short count is fine, since only n bytes are appended.
    while (const int64_t n = stream.Read(buffer, sizeof buffer))
        bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
}

// The length comes from the string and not from a terminator, so zero bytes are written too.
void WriteText(ZeStream& stream, const std::string& bytes)
{
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
} // namespace

TEST(ZeFileStreamTest, WrittenBytesReadBack)
{
    ZeTestFolder folder;
    const ZeString name = folder.ZePath("a.bin");
    std::string bytes;
    // 7 is odd, so i * 7 taken modulo 256 runs through all 256 byte values, among them zero, CR
    // and LF. For example, i = 36 gives 252 and i = 37 gives 259, stored as 3. A stream that
    // translated line ends or stopped at a zero byte would fail the comparison.
    for (int i = 0; i < 5000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    {
        // The inner scope matters: the destructor closes the stream, and only then does a file
        // written with kCreate appear under its own name for the reader below.
        ZeFileStream out(name, ZeFileStream::kWrite | ZeFileStream::kCreate);
        WriteText(out, bytes);
        // Size and position are asked for before any Flush or Close, so they must also count bytes
        // still held in a buffer.
        EXPECT_EQ(out.GetSize(), 5000);
        EXPECT_EQ(out.GetPosition(), 5000);
    }
    ZeFileStream in(name, ZeFileStream::kRead);
    EXPECT_TRUE(in.IsOpen());
    EXPECT_EQ(in.GetSize(), 5000);
    EXPECT_EQ(ReadAll(in), bytes);
    // The name is the one given to Open, unchanged by the reads.
    EXPECT_EQ(in.GetFileName(), name);
    in.Close();
    EXPECT_FALSE(in.IsOpen());
    // One entry in the folder shows that the temporary file of the write is gone.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.bin"});
}

TEST(ZeFileStreamTest, EndOfStreamAtTheSizeTakenAtOpen)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("ten"), "0123456789");
    ZeFileStream in(folder.ZePath("ten"), ZeFileStream::kRead);
    // Offset 9 of 10 is the last byte, so the stream is not at its end until that byte has been
    // read. No failed read is needed to find the end: the test is true as soon as the position
    // reaches 10.
    in.Seek(9, ZeSeekOrigin::Begin);
    EXPECT_FALSE(in.IsEndOfStream());
    char c = 0;
    EXPECT_EQ(in.Read(&c, 1), 1);
    EXPECT_EQ(c, '9');
    EXPECT_TRUE(in.IsEndOfStream());
    EXPECT_EQ(in.Read(&c, 1), 0);
    // Seeking works again after the end was reached. Three back from the size 10 is 7, one further
    // is 8, and the bytes 8 and 9 remain.
    in.Seek(-3, ZeSeekOrigin::End);
    EXPECT_EQ(in.GetPosition(), 7);
    in.Seek(1, ZeSeekOrigin::Current);
    EXPECT_EQ(ReadAll(in), "89");
}

TEST(ZeFileStreamTest, OpenFailuresNameTheFileAndTheSystemError)
{
    ZeTestFolder folder;
    const std::string missing = folder.Path("missing.txt");
    const std::string inMissingFolder = folder.Path("nofolder/new.txt");
    // The two texts differ by the create flag alone: flags 1, 3 and 0 expect this one, flags 6 the
    // next. The part behind "Error: " is the system's own text for the failed call.
    const std::string opened = "\" could not be opened. Make sure that it exists.\nError: \"";
    const std::string created =
        "\" could not be created. Make sure there is no write-protected file already existing.\nError: \"";
    struct Case
    {
        const char* name;
        std::string path;
        int32_t flags;
        std::string message;
    };
    // The paths are built into the expected messages, so the folder must exist before the table.
    // With flags 0 the file is refused as an invalid argument even though it is also missing, so
    // the flags decide before the disk does.
    const Case cases[] = {
        {"read a missing file", missing, 1, "File \"" + missing + opened + "No such file or directory\"."},
        {"update a missing file", missing, 3, "File \"" + missing + opened + "No such file or directory\"."},
        {"create in a missing folder", inMissingFolder, 6,
         "File \"" + inMissingFolder + created + "No such file or directory\"."},
        {"create over a folder", folder.Path(), 6, "File \"" + folder.Path() + created + "Is a directory\"."},
        {"no access flags", missing, 0, "File \"" + missing + opened + "Invalid argument\"."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new stream for each case, so that no name or state is carried over from the failure
        // before.
        ZeFileStream stream;
        ZeExpectFailure([&] { stream.Open(ZeString::FromUTF8(c.path), c.flags); }, c.message, 257);
        EXPECT_FALSE(stream.IsOpen());
        // The name is stored before the open is tried and stays after the failure, so a caller can
        // still report it.
        EXPECT_EQ(stream.GetFileName().ToUTF8(), c.path);
    }
    // The case that creates over the folder must leave the folder itself in place.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
}

TEST(ZeFileStreamTest, EmptyNameIsAnInternalError)
{
    // A new stream has no stored name to fall back on, which is what separates this failure from
    // the reopening in the next test.
    ZeFileStream stream;
    ZeExpectFailure([&] { stream.Open("", ZeFileStream::kRead); },
                    "Empty filename cannot be created. This is an internal error.", 0);
}

TEST(ZeFileStreamTest, EmptyNameReopensTheStoredName)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("f"), "abc");
    ZeFileStream stream(folder.ZePath("f"), ZeFileStream::kRead);
    // The stream is still open here. The empty name stands for the stored one, and the file is
    // opened afresh at position 0, so the whole "abc" is read.
    stream.Open("", ZeFileStream::kRead);
    EXPECT_EQ(ReadAll(stream), "abc");
}

TEST(ZeFileStreamTest, ClosedStreamRefusesDiskServices)
{
    ZeFileStream stream;
    char byte = 0;
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    // The arguments are valid in themselves, so the closed state is the only reason to refuse.
    // Even plain questions such as GetSize and IsEndOfStream raise the error and do not answer 0
    // or true.
    const Case cases[] = {
        {"Read", [&] { stream.Read(&byte, 1); }},
        {"Write", [&] { stream.Write(&byte, 1); }},
        {"Seek", [&] { stream.Seek(0, ZeSeekOrigin::Begin); }},
        {"GetPosition", [&] { stream.GetPosition(); }},
        {"Flush", [&] { stream.Flush(); }},
        {"IsEndOfStream", [&] { stream.IsEndOfStream(); }},
        {"Truncate", [&] { stream.Truncate(); }},
        {"GetSize", [&] { stream.GetSize(); }},
        {"CheckOpen", [&] { stream.CheckOpen(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeExpectFailure(c.call, "File stream is not initialized.", 258);
    }
}

TEST(ZeFileStreamTest, InvalidSeekOriginIsASeekError)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("f"), "abc");
    ZeFileStream stream(folder.ZePath("f"), ZeFileStream::kRead);
    // An origin outside the enumeration is reported like a failed system call, with the file name
    // and the system's text.
    ZeExpectFailure([&] { stream.Seek(0, static_cast<ZeSeekOrigin>(3)); },
                    "Error performing seek " + Quoted(folder.Path("f")) + ", error \"Invalid argument\".", 256);
    // A valid origin with a target before the start of the file gives the same text and code, so
    // callers cannot tell the two mistakes apart.
    ZeExpectFailure([&] { stream.Seek(-1, ZeSeekOrigin::Begin); },
                    "Error performing seek " + Quoted(folder.Path("f")) + ", error \"Invalid argument\".", 256);
}

TEST(ZeFileStreamTest, TruncateCutsAtThePosition)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("f"), "0123456789");
    {
        // Without kCreate the existing file is changed in place, with no temporary file and no
        // replacement at the close.
        ZeFileStream stream(folder.ZePath("f"), ZeFileStream::kRead | ZeFileStream::kWrite);
        stream.Seek(4, ZeSeekOrigin::Begin);
        // The cut is at the current position: after the seek to 4 the bytes 0 to 3 stay and the
        // six behind them go. GetSize must follow at once, before the close.
        stream.Truncate();
        EXPECT_EQ(stream.GetSize(), 4);
    }
    EXPECT_EQ(ZeReadTestFile(folder.Path("f")), "0123");
}

TEST(ZeFileStreamTest, UpdateInPlaceAlternatesReadsAndWrites)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("f"), "0123456789");
    {
        // Reads and writes follow each other here with no Seek between them, which plain C streams
        // do not allow. The stream must therefore keep one position for both: read 0-1, write 2-3,
        // read 4-5, write 6-7, with 8 and 9 left as they were.
        ZeFileStream stream(folder.ZePath("f"), ZeFileStream::kRead | ZeFileStream::kWrite);
        char two[2];
        EXPECT_EQ(stream.Read(two, 2), 2);
        WriteText(stream, "ab");
        EXPECT_EQ(stream.Read(two, 2), 2);
        EXPECT_EQ(std::string(two, 2), "45");
        WriteText(stream, "cd");
        // In an update in place, Flush brings the bytes into the named file while the stream is
        // still open. A file being replaced behaves differently: there the flushed bytes stay out
        // of the named file until the close.
        stream.Flush();
        EXPECT_EQ(ZeReadTestFile(folder.Path("f")), "01ab45cd89");
    }
    EXPECT_EQ(ZeReadTestFile(folder.Path("f")), "01ab45cd89");
}

TEST(ZeFileStreamTest, OpenAppendCreatesOrAppends)
{
    ZeTestFolder folder;
    const ZeString name = folder.ZePath("log.txt");
    {
        ZeFileStream stream;
        // The first call finds no file and creates it, the second finds "one;" and starts behind
        // it. Each stream is closed by its scope before the next one opens.
        stream.OpenAppend(name);
        WriteText(stream, "one;");
    }
    {
        ZeFileStream stream;
        stream.OpenAppend(name);
        WriteText(stream, "two;");
    }
    EXPECT_EQ(ZeReadTestFile(folder.Path("log.txt")), "one;two;");
}

TEST(ZeFileStreamTest, OpenSameFileReadsTheOtherStreamsFile)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("f"), "shared");
    // This stream stays open during the whole test, so the file is open twice. It may write, but
    // the second stream does not inherit that.
    ZeFileStream first(folder.ZePath("f"), ZeFileStream::kRead | ZeFileStream::kWrite);
    ZeFileStream second;
    second.OpenSameFile(first);
    EXPECT_EQ(ReadAll(second), "shared");
    // The second stream was opened for reading only, so the system refuses the write. The message
    // names the file, which shows that the name was taken over from the first stream.
    ZeExpectFailure([&] { WriteText(second, "x"); },
                    "Error writing to file " + Quoted(folder.Path("f")) + ", error \"Bad file descriptor\".", 256);
}

// A scratch file, which does not wait for the disk, is replaced as safely against a crash of the
// program: the old file until the close, then the whole new one.
TEST(ZeFileStreamTest, ReplacingLeavesTheOldFileUntilClose)
{
    struct Case
    {
        const char* name;
        ZeFileStream::Durability durability;
    };
    const Case cases[] = {
        {"durable", ZeFileStream::Durability::Durable},
        {"scratch", ZeFileStream::Durability::Scratch},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestFolder folder;
        const std::string path = folder.Path("settings.xml");
        ZeWriteTestFile(path, "old content");
        ZeFileStream stream(ZeString::FromUTF8(path), ZeFileStream::kWrite | ZeFileStream::kCreate);
        // The durability is set after the open and before the first byte. Both settings must pass
        // the same checks below.
        stream.SetDurability(c.durability);
        // The stream counts its new content only: 0 at first, although the old file holds 11
        // bytes.
        EXPECT_EQ(stream.GetSize(), 0);
        WriteText(stream, "new, more than the buffer holds: ");
        // Together with the first text this makes 100033 bytes, so part of it has to leave the
        // buffer before the close.
        WriteText(stream, std::string(100000, 'n'));
        // Even flushed bytes go to the temporary file. That is why the named file still shows the
        // old content and the folder holds two entries.
        stream.Flush();
        EXPECT_EQ(ZeReadTestFile(path), "old content");
        EXPECT_EQ(folder.Entries().size(), 2u);
        // Close is the step that puts the new file in place of the old one, after which the
        // temporary name is gone.
        stream.Close();
        EXPECT_EQ(ZeReadTestFile(path), "new, more than the buffer holds: " + std::string(100000, 'n'));
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"settings.xml"});
    }
}

TEST(ZeFileStreamTest, AbandonedReplacementKeepsTheOldFile)
{
    ZeTestFolder folder;
    const std::string path = folder.Path("preset.zbl");
    struct Case
    {
        const char* name;
        // Each writer begins a replacement and ends without completing it. The loop then checks
        // the same two things for each: old content, and no leftover file.
        std::function<void(const ZeString&)> writer;
    };
    const Case cases[] = {
        {"an exception ends the writer",
         [](const ZeString& name)
         {
             try
             {
                 // The stream must live inside the try block. Its destructor then runs while the
                 // exception is unwinding the stack, and has to drop the new content there, where
                 // an ordinary end of scope would put it in place.
                 ZeFileStream stream(name, ZeFileStream::kWrite | ZeFileStream::kCreate);
                 WriteText(stream, "half of the new");
                 throw ZeException("", "Invalid file contents. test");
             }
             catch (const ZeException&)
             {
             }
         }},
        {"the writer gives up",
         [](const ZeString& name)
         {
             ZeFileStream stream(name, ZeFileStream::kWrite | ZeFileStream::kCreate);
             WriteText(stream, "half of the new");
             // Abandon closes the stream at once. The destructor, which runs afterwards, must not
             // complete the replacement after all.
             stream.Abandon();
             EXPECT_FALSE(stream.IsOpen());
         }},
        {"a scratch file is given up",
         [](const ZeString& name)
         {
             ZeFileStream stream(name, ZeFileStream::kWrite | ZeFileStream::kCreate);
             stream.SetDurability(ZeFileStream::Durability::Scratch);
             WriteText(stream, "half of the new");
             stream.Abandon();
         }},
        {"a new open replaces an abandoned one",
         [](const ZeString& name)
         {
             ZeFileStream stream(name, ZeFileStream::kWrite | ZeFileStream::kCreate);
             // Abandoned before a single byte was written. Reopening the same object for reading
             // must neither bring back the dropped replacement nor empty the file.
             stream.Abandon();
             stream.Open(name, ZeFileStream::kRead);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so that a case that damages the file does not affect the
        // next.
        ZeWriteTestFile(path, "old content");
        c.writer(ZeString::FromUTF8(path));
        EXPECT_EQ(ZeReadTestFile(path), "old content");
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"preset.zbl"});
    }
}

TEST(ZeFileStreamTest, ReplacingAReadOnlyFile)
{
    ZeTestFolder folder;
    const std::string path = folder.Path("ro.txt");
    ZeWriteTestFile(path, "old");
    // Replacing a name needs write permission on the folder, not on the old file, so a file with
    // mode 0400 can be replaced. Opening it in place for writing would be refused to an ordinary
    // user.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    {
        ZeFileStream stream(ZeString::FromUTF8(path), ZeFileStream::kWrite | ZeFileStream::kCreate);
        WriteText(stream, "new");
    }
    EXPECT_EQ(ZeReadTestFile(path), "new");
}

namespace
{
// The save is completed by the destructor at the end of the function, so the new content has its
// name by the time the caller goes on.
void SaveText(const std::string& path, const std::string& bytes)
{
    ZeFileStream stream(ZeString::FromUTF8(path), ZeFileStream::kWrite | ZeFileStream::kCreate);
    WriteText(stream, bytes);
}

// With followLinks false the link itself is described and not its target. If the call fails, the
// test is marked as failed and the zeroed structure is returned.
struct stat StatOf(const std::string& path, bool followLinks = true)
{
    struct stat info = {};
    EXPECT_EQ(followLinks ? stat(path.c_str(), &info) : lstat(path.c_str(), &info), 0) << path;
    return info;
}
} // namespace

TEST(ZeFileStreamTest, ReplacementKeepsTheModeAndGroupOfTheFileItReplaces)
{
    ZeTestFolder folder;
    // The modes differ in what group and others may do, so one fixed mode or one derived from the
    // umask could not pass for all of them. 0604, for instance, lets others read but not the
    // group.
    for (mode_t mode : {0600, 0640, 0755, 0604})
    {
        // The trace prints the mode in decimal: 0600 appears as 384 and 0755 as 493.
        SCOPED_TRACE(mode);
        const std::string path = folder.Path("private.txt");
        ZeWriteTestFile(path, "old");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        SaveText(path, "new");
        EXPECT_EQ(ZeReadTestFile(path), "new");
        // The mask removes the file type bits and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(StatOf(path).st_mode & 07777, mode);
    }
    // A group the process may give its files: any supplementary group other than the file's own.
    const std::string path = folder.Path("shared.txt");
    ZeWriteTestFile(path, "old");
    const gid_t own = StatOf(path).st_gid;
    gid_t groups[256];
    const int count = getgroups(256, groups);
    // While other equals own, no second group has been found. A failing getgroups returns -1, so
    // the loop below does not run and the search goes on with the root branch.
    gid_t other = own;
    // An owner of -1 leaves the owner as it is, so only the group changes. The loop stops at the
    // first group the system accepts.
    for (int i = 0; i < count && other == own; ++i)
        if (groups[i] != own && chown(path.c_str(), static_cast<uid_t>(-1), groups[i]) == 0)
            other = groups[i];
    // Root may give a file any group number, so own + 1 will do even if no such group is defined.
    if (other == own && geteuid() == 0 && chown(path.c_str(), static_cast<uid_t>(-1), own + 1) == 0)
        other = own + 1;
    // The mode checks above have already run by now; only the group check is left out.
    if (other == own)
        GTEST_SKIP() << "no second group to give the file";
    SaveText(path, "new");
    EXPECT_EQ(StatOf(path).st_gid, other);
}

TEST(ZeFileStreamTest, SavingThroughALinkReplacesItsTarget)
{
    ZeTestFolder folder;
    std::filesystem::create_directory(folder.Path("real"));
    const std::string target = folder.Path("real/settings.xml");
    ZeWriteTestFile(target, "old");
    struct Case
    {
        const char* name;
        std::string link;
        std::string pointsTo;
    };
    // The order matters: the last link points to relative.xml, which the first case creates. A
    // relative target is resolved from the folder of the link, not from the working directory.
    const Case cases[] = {
        {"relative link", folder.Path("relative.xml"), "real/settings.xml"},
        {"absolute link", folder.Path("absolute.xml"), target},
        {"link to a link", folder.Path("chain.xml"), "relative.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::create_symlink(c.pointsTo, c.link);
        // The case name is the content, so each save can be told from the one before it in the
        // shared target.
        SaveText(c.link, c.name);
        // Moving the new file over the link's own name would leave a regular file here and the
        // target unchanged.
        EXPECT_TRUE(S_ISLNK(StatOf(c.link, false).st_mode));
        EXPECT_EQ(ZeReadTestFile(target), c.name);
    }
    // A link whose target does not exist yet creates that target.
    std::filesystem::create_symlink("real/new.xml", folder.Path("dangling.xml"));
    SaveText(folder.Path("dangling.xml"), "created");
    EXPECT_TRUE(S_ISLNK(StatOf(folder.Path("dangling.xml"), false).st_mode));
    EXPECT_EQ(ZeReadTestFile(folder.Path("real/new.xml")), "created");
    // The outer folder must hold only the four links and "real", with no temporary file beside the
    // links.
    EXPECT_EQ(folder.Entries(),
              (std::vector<std::string>{"absolute.xml", "chain.xml", "dangling.xml", "real", "relative.xml"}));
}

TEST(ZeFileStreamTest, NextSaveRemovesTheStaleTemporariesOfAnInterruptedOne)
{
    // An interrupted save leaves its temporary file, named after the file and the saving process.
    // The next save of the same file removes those of processes that no longer run, and nothing else.
    ZeTestFolder folder;
    const std::string path = folder.Path("preset.zbl");
    ZeWriteTestFile(path, "old");
    // The name is built from a dot, the file name, ".zetemp-", a process number and 16 letters.
    // Linux process numbers stay far below 2147483000, so this one counts as no longer running.
    const std::string gone = ".preset.zbl.zetemp-2147483000-abcdefghijklmnop";
    const std::string goneOther = ".other.zbl.zetemp-2147483000-abcdefghijklmnop";
    // This carries the number of the test's own process, which does run, so the file must be kept
    // although its name belongs to the saved file.
    const std::string live = ".preset.zbl.zetemp-" + std::to_string(getpid()) + "-abcdefghijklmnop";
    // Five letters at the end where 16 are expected: the name does not fit the pattern and must be
    // left alone.
    const std::string notOurs = ".preset.zbl.zetemp-2147483000-short";
    for (const std::string& name : {gone, goneOther, live, notOurs})
        ZeWriteTestFile(folder.Path(name), std::string(1000, 'x'));
    SaveText(path, "new");
    EXPECT_EQ(ZeReadTestFile(path), "new");
    std::vector<std::string> kept{goneOther, notOurs, live, "preset.zbl"};
    // The place of the live name depends on the process number: 1234 sorts before 2147483000,
    // 31000 after it. The list is therefore sorted at run time.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(folder.Entries(), kept);
}

TEST(ZeFileStreamTest, VirtualFileIsReadWhenTheDiskHasNone)
{
    ZeTestFolder folder;
    FakePackages packages;
    const std::string path = folder.Path("pkg/style.xml");
    // Nothing is created on the disk, so the bytes can come only from the provider. "<Style/>" has
    // the 8 bytes expected below.
    packages.files[path] = "<Style/>";
    packages.folders.insert(folder.Path("pkg"));

    // The name is looked up by its full path, in which every '\' has become '/'.
    ZeFileStream stream(ZeString::FromUTF8(folder.Path("pkg\\style.xml")), ZeFileStream::kRead);
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 8);
    EXPECT_FALSE(stream.IsEndOfStream());
    EXPECT_EQ(ReadAll(stream), "<Style/>");
    EXPECT_TRUE(stream.IsEndOfStream());
    // A virtual file can be repositioned even after its end was reached.
    stream.Seek(1, ZeSeekOrigin::Begin);
    EXPECT_EQ(stream.GetPosition(), 1);
    char byte = 0;
    struct Case
    {
        const char* message;
        std::function<void()> call;
    };
    // The stream is open, so these refusals must differ from the code 258 of a closed one: a
    // virtual file offers reading and seeking, and each changing service names itself in the
    // message.
    const Case refusals[] = {
        {"Service \"write to stream\" is not implemented.", [&] { stream.Write(&byte, 1); }},
        {"Service \"flush stream\" is not implemented.", [&] { stream.Flush(); }},
        {"Service \"truncate stream\" is not implemented.", [&] { stream.Truncate(); }},
    };
    for (const Case& c : refusals)
    {
        SCOPED_TRACE(c.message);
        ZeExpectFailure(c.call, c.message, 1);
    }
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
}

TEST(ZeFileStreamTest, VirtualFilesCannotBeRewritten)
{
    ZeTestFolder folder;
    FakePackages packages;
    // "pkg" exists only inside the package; "disk" exists on disk too.
    packages.folders.insert(folder.Path("pkg"));
    packages.files[folder.Path("pkg/a.txt")] = "packaged";
    std::filesystem::create_directory(folder.Path("disk"));
    packages.folders.insert(folder.Path("disk"));
    packages.files[folder.Path("disk/b.txt")] = "packaged";

    struct Case
    {
        const char* name;
        std::string path;
        int32_t flags;
    };
    // Two different reasons to refuse. Flags 2 would change a file that only the package has, as
    // "disk" is still empty on disk. Flags 6 would make a new file, but its folder is not on disk
    // and the package already holds that name.
    const Case refused[] = {
        {"update a packaged file", folder.Path("disk/b.txt"), 2},
        {"replace a packaged file in a packaged folder", folder.Path("pkg/a.txt"), 6},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        ZeFileStream stream;
        ZeExpectFailure([&] { stream.Open(ZeString::FromUTF8(c.path), c.flags); }, "Cannot rewrite a virtual file.", 0);
        EXPECT_FALSE(stream.IsOpen());
    }
    // A refused open must not leave the packaged folder behind on the disk.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("pkg")));

    // With its folder on disk, a new disk file shadows the packaged one.
    {
        // The same path was refused above with flags 2. With the create flag, and its folder on
        // disk, it is accepted.
        ZeFileStream stream(ZeString::FromUTF8(folder.Path("disk/b.txt")), 6);
        WriteText(stream, "on disk");
    }
    // Both places now have the name, and the disk is asked first.
    ZeFileStream reread(ZeString::FromUTF8(folder.Path("disk/b.txt")), 1);
    EXPECT_EQ(ReadAll(reread), "on disk");
}

TEST(ZeFileStreamTest, NewFileInAPackagedFolderCreatesTheFolderOnDisk)
{
    ZeTestFolder folder;
    FakePackages packages;
    // Only the inner folder is registered, and neither "pkg" nor "sub" is on disk. The name is new
    // to the package, so opening it makes both levels, unlike the refused a.txt in the test
    // before.
    packages.folders.insert(folder.Path("pkg/sub"));
    {
        ZeFileStream stream(ZeString::FromUTF8(folder.Path("pkg/sub/new.txt")), 6);
        WriteText(stream, "made");
    }
    EXPECT_EQ(ZeReadTestFile(folder.Path("pkg/sub/new.txt")), "made");
}

TEST(ZeFileStreamTest, AttachedHandlesHaveAnUnknownSize)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("f"), "xyz");
    ZeFileStream stream;
    const ZeFileHandle handle = ZeFileHandle::Open(folder.Path("f"), ZeFileOpenMode::Read);
    // The largest int64_t stands for an unknown size. The stream thus does not report its end from
    // the size, and readers must go on until Read returns 0, as ReadAll does.
    EXPECT_EQ(stream.AttachHandles(handle), std::numeric_limits<int64_t>::max());
    EXPECT_TRUE(stream.GetFileName().IsEmpty());
    EXPECT_FALSE(stream.IsEndOfStream());
    EXPECT_EQ(ReadAll(stream), "xyz");
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
}

TEST(ZeFileStreamTest, AHandleMadeNewNeverOpensAnExistingNameNorFollowsALink)
{
    ZeTestFolder folder;
    ZeFileHandle made = ZeFileHandle::Open(folder.Path("new"), ZeFileOpenMode::CreateNew);
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(made.Write("abc", 3), 3);
    // The close is checked as well, since an error in writing may show up only there.
    EXPECT_TRUE(made.Close());
    EXPECT_EQ(ZeReadTestFile(folder.Path("new")), "abc");

    // An existing file, and a link to a file not made yet: neither is opened, nothing is made.
    std::filesystem::create_symlink(folder.Path("target"), folder.Path("link"));
    // "new" is the file made above, "link" a link whose target is missing. An open that created
    // files without demanding a new name would follow the link and make the target.
    for (const char* name : {"new", "link"})
    {
        SCOPED_TRACE(name);
        // Cleared first, so that EEXIST must come from this open and not from an earlier call.
        errno = 0;
        EXPECT_FALSE(ZeFileHandle::Open(folder.Path(name), ZeFileOpenMode::CreateNew).IsValid());
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(ZeReadTestFile(folder.Path("new")), "abc");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("target")));
}

TEST(ZeFileStreamTest, ConsoleReadsLinesFromStandardInput)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("input"), "first\r\nsecond\nlast");
    // This redirects standard input for the whole process and is not undone, so tests that run
    // later in the same process find it at its end.
    ASSERT_NE(std::freopen(folder.Path("input").c_str(), "rb", stdin), nullptr);
    {
        ZeConsoleStream console;
        char line[64];
        // The CR LF pair is removed as one line end, and so is the single LF of the next line.
        EXPECT_EQ(console.ReadLineRaw(line, sizeof line), ZeLineResult::Complete);
        EXPECT_STREQ(line, "first");
        char three[3];
        // Read and ReadLineRaw must share one position. Three bytes of "second" are taken here,
        // and the next line read returns the remaining "ond".
        EXPECT_EQ(console.Read(three, 3), 3);
        EXPECT_EQ(std::string(three, 3), "sec");
        EXPECT_EQ(console.ReadLineRaw(line, sizeof line), ZeLineResult::Complete);
        EXPECT_STREQ(line, "ond");
        // The last line has no line feed and still counts as complete. Only the call after it
        // reports the end.
        EXPECT_EQ(console.ReadLineRaw(line, sizeof line), ZeLineResult::Complete);
        EXPECT_STREQ(line, "last");
        EXPECT_EQ(console.ReadLineRaw(line, sizeof line), ZeLineResult::Ended);
        EXPECT_EQ(console.Read(three, 3), 0);
    }
    // The standard stream is still open after the console stream is gone.
    EXPECT_EQ(std::fgetc(stdin), EOF);
    // A closed descriptor would also give EOF, but with the error flag set. This tells a plain end
    // of file from a stream that the console had closed.
    EXPECT_FALSE(std::ferror(stdin));
}

TEST(ZeFileStreamTest, WholeFileReadersRefuseAPipeADeviceOrAHugeFileAtOnce)
{
    // Element trees, resource libraries and packages are read from files the user names or that a
    // user's folder holds. Each load runs in a child with a 10 s alarm: a pipe would block its
    // opening for ever, and /dev/zero never ends.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With the threadsafe style each child starts the test program anew and runs this test again
    // up to its own statement, so all the setup from here on is repeated in the child.
    ZeTestFolder folder;
    const std::string zero = folder.Path("zero");
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Reader
    {
        const char* name;
        std::function<void(const ZeString&)> load;
        int64_t limit; // 0: none
    };
    // Each loader works on a temporary object of its own. The package reader has no limit, so it
    // gets the two special files and no huge one, which makes eight children in all.
    const Reader readers[] = {
        {"element tree", [](const ZeString& path) { ZeXMLElement().LoadFromFile(path); },
         ZeXMLElement::kMaxInflatedSize},
        {"resource library", [](const ZeString& path) { ZeResourceLibrary().LoadFromFile(path); },
         ZeResourceLibrary::kMaxFileSize},
        {"package", [](const ZeString& path) { ZeLargeResourceLibrary().OpenFile(path); }, 0},
    };
    for (const Reader& reader : readers)
    {
        SCOPED_TRACE(reader.name);
        std::vector<std::pair<std::string, std::string>> cases = {{zero, "\" is not a regular file."},
                                                                  {pipe, "\" is not a regular file."}};
        if (reader.limit > 0)
        {
            // Sparse: it takes no room on the disk, but reading it would take seconds.
            const std::string huge = folder.Path(std::string(reader.name) + ".huge");
            ZeWriteTestFile(huge, "<tree/>");
            // One byte above the limit is the smallest size that must be refused. Growing the file
            // leaves a hole behind the "<tree/>" text.
            std::filesystem::resize_file(huge, static_cast<uintmax_t>(reader.limit) + 1);
            cases.push_back({huge, "\" is larger than " + std::to_string(reader.limit) + " bytes."});
        }
        // The child must exit with 0; the empty pattern accepts whatever it prints.
        for (const auto& [path, ending] : cases)
            EXPECT_EXIT(ze::test::ExitRefusedWithin([&] { reader.load(ZeString::FromUTF8(path)); },
                                                    "Invalid file contents. \"" + path + ending, [] { return true; }),
                        testing::ExitedWithCode(0), "")
                << path;
    }
}
