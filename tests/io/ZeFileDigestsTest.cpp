// Tests of the file digests and checksum files, and of the folder tree listed into elements.
#include "io/ZeFileDigests.h"

#include "io/ZeFolderTree.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/core/ZeFileTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
class ZeFileDigestsTest : public ZeFileServicesTest
{
};

std::string FileDigestsPattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + 3) & 255);
    return s;
}

TEST_F(ZeFileDigestsTest, ChecksumFiles)
{
    // Expected digests computed with Python's hashlib over the same bytes.
    struct Case
    {
        const char* name;
        size_t size;
        const char* expected;
    } cases[] = {
        {"empty", 0, "D41D8CD98F00B204E9800998ECF8427E\r\n0\r\n\r\n"},
        {"one chunk", 1048576,
         "D8A469BB35FB5FAD7156842BA2242434\r\n1048576\r\n\r\nD8A469BB35FB5FAD7156842BA2242434\r\n"},
        {"one byte more", 1048577,
         "94555923A3E58A9476E51E0B34F14F96\r\n1048577\r\n\r\nD8A469BB35FB5FAD7156842BA2242434\r\n"
         "8666683506AACD900BBD5A74AC4EDF68\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Write("data.bin", FileDigestsPattern(c.size));
        const ZeString digest = CreateMD5File(ZP("data.bin"));
        EXPECT_EQ(Read("data.bin.md5"), c.expected);
        EXPECT_EQ(U(digest), std::string(c.expected, 32));
        EXPECT_EQ(U(ComputeFileMD5(ZP("data.bin"))), std::string(c.expected, 32));
    }
    // The last run replaced the checksum file rather than appending to it (checked above), and a
    // second run over the same file writes the same text.
    CreateMD5File(ZP("data.bin"));
    EXPECT_EQ(Read("data.bin.md5"), cases[2].expected);
}

TEST_F(ZeFileDigestsTest, MissingFileRaisesAndWritesNothing)
{
    EXPECT_THROW(CreateMD5File(ZP("missing.bin")), ZeException);
    EXPECT_FALSE(Has("missing.bin.md5"));
    EXPECT_THROW(ComputeFileMD5(ZP("missing.bin")), ZeException);
}

std::string Dump(ZeXMLElement& element)
{
    std::string text;
    ZeXMLSubItemIterator items;
    items.Start(element, ZeString());
    while (items.Next())
    {
        ZeXMLElement* item = items.GetCurrent();
        text += U(item->GetName()) + "=" + U(item->GetAttributeString("path", ZeString())) + "(";
        text += Dump(*item) + ")";
    }
    return text;
}

TEST_F(ZeFileDigestsTest, FolderTreeToXML)
{
    MakeFolder("root/empty");
    Write("root/b.txt");
    Write("root/a.txt");
    Write("root/sub/inner.txt");
    MakeFolder("root/sub/deeper");
    ZeXMLElement files(ZeString("Files"));
    ZeFolderTreeToXML(ZP("root"), files, ZeString());
    EXPECT_EQ(Dump(files), "file=a.txt()file=b.txt()dir=empty()"
                           "dir=sub(file=sub/inner.txt()dir=sub/deeper())");

    ZeXMLElement none(ZeString("Files"));
    ZeFolderTreeToXML(ZP("root/empty"), none, ZeString());
    EXPECT_EQ(none.GetSubItemCount(), 0);
}
} // namespace
