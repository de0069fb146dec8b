// Tests of the mapped file: opening failures, reads and seeks, and files shortened while held.
#include "io/ZeMappedFile.h"

#include "tests/io/ZeIoTestSupport.h"

#include <limits>

namespace
{
std::string MappedFilePattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131) >> 3);
    return bytes;
}
} // namespace

TEST(ZeMappedFileTest, OpenFailuresNameTheStepAndTheSystemError)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("empty"), "");
    struct Case
    {
        const char* name;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"missing file", folder.Path("missing"),
         "Could not open file " + folder.Path("missing") + " for mapping. Error: No such file or directory"},
        {"folder", folder.Path(), "Could not open file " + folder.Path() + " for mapping. Error: Is a directory"},
        {"empty file", folder.Path("empty"),
         "Could not create file mapping for " + folder.Path("empty") + ". Error: Invalid argument"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMappedFile file;
        ZeExpectFailure([&] { file.Open(ZeString::FromUTF8(c.path)); }, c.message, 0);
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST(ZeMappedFileTest, ReadsAndSeeksStayInsideTheFile)
{
    ZeTestFolder folder;
    const std::string bytes = MappedFilePattern(95);
    ZeWriteTestFile(folder.Path("f"), bytes);
    ZeMappedFile file;
    file.Open(folder.ZePath("f"));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 95);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetView()), 95), bytes);

    struct Case
    {
        const char* name;
        int64_t offset;
        ZeSeekOrigin origin;
        int64_t position;
    };
    const Case seeks[] = {
        {"from the start", 90, ZeSeekOrigin::Begin, 90},
        {"beyond the end", 200, ZeSeekOrigin::Begin, 95},
        {"before the start", -5, ZeSeekOrigin::Begin, 0},
        {"back from the position", -3, ZeSeekOrigin::Current, 0},
        {"from the end", -10, ZeSeekOrigin::End, 85},
        {"forward from the position", 4, ZeSeekOrigin::Current, 89},
        {"huge forward", std::numeric_limits<int64_t>::max(), ZeSeekOrigin::Current, 95},
        {"huge backward", std::numeric_limits<int64_t>::min(), ZeSeekOrigin::End, 0},
    };
    for (const Case& c : seeks)
    {
        SCOPED_TRACE(c.name);
        file.Seek(c.offset, c.origin);
        EXPECT_EQ(file.GetPosition(), c.position);
    }

    char buffer[100];
    file.Seek(90, ZeSeekOrigin::Begin);
    EXPECT_FALSE(file.IsEndOfStream());
    EXPECT_EQ(file.Read(buffer, 100), 5);
    EXPECT_EQ(std::string(buffer, 5), bytes.substr(90));
    EXPECT_TRUE(file.IsEndOfStream());
    EXPECT_EQ(file.Read(buffer, 100), 0);

    ZeExpectFailure([&] { file.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
    ZeExpectFailure([&] { file.Seek(0, static_cast<ZeSeekOrigin>(7)); }, "Invalid seek origin.", 2);
    ZeExpectFailure([&] { file.Write(buffer, 1); }, "Service \"write to stream\" is not implemented.", 1);
}

TEST(ZeMappedFileTest, BackslashesNameTheSameFile)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("f"), "same");
    std::string name = folder.Path("f");
    std::replace(name.begin(), name.end(), '/', '\\');
    ZeMappedFile file;
    file.Open(ZeString::FromUTF8(name));
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "same");
    EXPECT_EQ(file.GetFileName().ToUTF8(), name);
}

TEST(ZeMappedFileTest, CloseKeepsSizeAndPosition)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("f"), "0123456789");
    ZeMappedFile file;
    file.Open(folder.ZePath("f"));
    file.Seek(3, ZeSeekOrigin::Begin);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetView(), nullptr);
    EXPECT_TRUE(file.GetFileName().IsEmpty());
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.GetPosition(), 3);
    char byte;
    EXPECT_EQ(file.Read(&byte, 1), 0);
}

TEST(ZeMappedFileTest, FileShortenedWhileHeldDoesNotBreakTheReader)
{
    ZeTestFolder folder;
    struct Case
    {
        const char* name;
        size_t size;
        bool keepsOldBytes; // copied files keep their bytes, mapped ones find fewer
    };
    const Case cases[] = {
        {"small file, copied", 5000, true},
        {"large file, mapped", static_cast<size_t>(ZeMappedFile::kCopyLimit) + 3 * 4096 + 17, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path("shrinks");
        const std::string bytes = MappedFilePattern(c.size);
        ZeWriteTestFile(path, bytes);
        ZeMappedFile file;
        file.Open(ZeString::FromUTF8(path));
        ASSERT_EQ(file.GetSize(), static_cast<int64_t>(c.size));

        // Another writer cuts the file to 100 bytes while it is held.
        std::filesystem::resize_file(path, 100);

        std::string tail(8192, '\0');
        file.Seek(-8192, ZeSeekOrigin::End);
        const int64_t read = file.Read(tail.data(), 8192);
        if (c.keepsOldBytes)
        {
            EXPECT_EQ(read, 8192 > static_cast<int64_t>(c.size) ? static_cast<int64_t>(c.size) : 8192);
            EXPECT_EQ(tail.substr(0, static_cast<size_t>(read)), bytes.substr(c.size - static_cast<size_t>(read)));
        }
        else
            EXPECT_EQ(read, 0);

        char head[150];
        file.Seek(0, ZeSeekOrigin::Begin);
        const int64_t headRead = file.Read(head, sizeof head);
        EXPECT_EQ(headRead, c.keepsOldBytes ? 150 : 100);
        EXPECT_EQ(std::string(head, 100), bytes.substr(0, 100));
        file.Close();
    }
}
