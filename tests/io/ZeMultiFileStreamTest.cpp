// Tests of the multi-file stream: writing parts, reading and seeking across them, verification, bad definitions.
#include "io/ZeMultiFileStream.h"

#include "io/xml/ZeXMLElement.h"
#include "tests/io/ZeIoTestSupport.h"

namespace
{
std::string MultiFileStreamPattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 31 + i / 256);
    return bytes;
}

// Writes the bytes in uneven pieces, so pieces straddle the part boundaries.
void WriteInPieces(ZeStream& stream, const std::string& bytes)
{
    size_t at = 0;
    for (size_t piece = 1; at < bytes.size(); piece = piece * 3 + 1)
    {
        const size_t n = std::min(piece, bytes.size() - at);
        stream.Write(bytes.data() + at, static_cast<int64_t>(n));
        at += n;
    }
}

std::string ReadBytes(ZeStream& stream, int64_t count)
{
    std::string bytes(static_cast<size_t>(count), '\0');
    bytes.resize(static_cast<size_t>(stream.Read(bytes.data(), count)));
    return bytes;
}

// A set of 2500 bytes in parts of 1000, written to folder/data*.cab with the definition folder/data.def.
class ZeMultiFileStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZeMultiFileStream stream;
        stream.OpenWrite(DefinitionPath(), folder.ZePath("data"), 1000);
        WriteInPieces(stream, bytes);
        stream.Close();
    }
    ZeString DefinitionPath() const { return folder.ZePath("data.def"); }

    ZeTestFolder folder;
    const std::string bytes = MultiFileStreamPattern(2500);
};
} // namespace

TEST_F(ZeMultiFileStreamTest, WritingSpreadsTheBytesOverParts)
{
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"data.def", "data1.cab", "data2.cab", "data3.cab"}));
    EXPECT_EQ(ZeReadTestFile(folder.Path("data1.cab")), bytes.substr(0, 1000));
    EXPECT_EQ(ZeReadTestFile(folder.Path("data2.cab")), bytes.substr(1000, 1000));
    EXPECT_EQ(ZeReadTestFile(folder.Path("data3.cab")), bytes.substr(2000));
}

TEST_F(ZeMultiFileStreamTest, TheDefinitionIsACompressedElementTree)
{
    // Saved as a tree with compression on (a zlib stream), not as text.
    const std::string stored = ZeReadTestFile(folder.Path("data.def"));
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(stored[0]), 0x78);
    EXPECT_EQ(stored.find("MultiFileDefinition"), std::string::npos);

    ZeXMLElement definition;
    definition.LoadFromFile(DefinitionPath());
    EXPECT_EQ(definition.GetName(), "MultiFileDefinition");
    EXPECT_EQ(definition.GetRequiredAttribute("PartSize").ToInt64(), 1000);
    ASSERT_EQ(definition.GetSubItemCount(), 3);
    const int64_t sizes[] = {1000, 1000, 500};
    int32_t i = 0;
    for (ZeXMLElement* item = definition.GetFirstSubItem(); item != nullptr; item = item->GetNext(), ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(item->GetName(), "File");
        EXPECT_EQ(item->GetRequiredAttribute("Name").ToString().ToUTF8(), "data" + std::to_string(i + 1) + ".cab");
        EXPECT_EQ(item->GetRequiredAttribute("Size").ToInt64(), sizes[i]);
        EXPECT_EQ(item->GetRequiredAttribute("MD5").ToString().Length(), 32);
    }
}

TEST_F(ZeMultiFileStreamTest, DefinitionsInEveryStoredFormOfATreeAreRead)
{
    ZeXMLElement definition;
    definition.LoadFromFile(DefinitionPath());
    struct Case
    {
        const char* name;
        std::function<void(const ZeString&)> save;
    };
    const Case cases[] = {
        {"plain tree", [&](const ZeString& path) { definition.SaveToFile(path, false); }},
        {"XML text", [&](const ZeString& path) { definition.SaveXMLToFile(path, false); }},
        {"compressed XML text", [&](const ZeString& path) { definition.SaveXMLToFile(path, true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.save(folder.ZePath("form.def"));
        ZeMultiFileStream stream;
        stream.OpenRead(folder.ZePath("form.def"));
        EXPECT_EQ(stream.GetPartCount(), 3);
        EXPECT_TRUE(stream.Verify().IsEmpty());
        EXPECT_EQ(ReadBytes(stream, 2500), bytes);
    }
}

TEST_F(ZeMultiFileStreamTest, ReadingJoinsTheParts)
{
    ZeMultiFileStream stream;
    stream.OpenRead(DefinitionPath());
    EXPECT_EQ(stream.GetPartCount(), 3);
    EXPECT_EQ(stream.GetSize(), 2500);
    EXPECT_EQ(ReadBytes(stream, 3000), bytes);
    EXPECT_TRUE(stream.IsEndOfStream());
    EXPECT_EQ(stream.GetPosition(), 2500);
}

TEST_F(ZeMultiFileStreamTest, SeeksLandInTheRightPart)
{
    ZeMultiFileStream stream;
    stream.OpenRead(DefinitionPath());
    struct Case
    {
        const char* name;
        int64_t start; // absolute position before the seek
        int64_t offset;
        ZeSeekOrigin origin;
        int64_t position;
    };
    const Case cases[] = {
        {"into the second part", 0, 1500, ZeSeekOrigin::Begin, 1500},
        {"to the end of the first part", 2000, 1000, ZeSeekOrigin::Begin, 1000},
        {"from the end", 0, -100, ZeSeekOrigin::End, 2400},
        {"forward from inside a part", 1500, 100, ZeSeekOrigin::Current, 1600},
        {"forward across a part boundary", 1500, 700, ZeSeekOrigin::Current, 2200},
        {"back across a part boundary", 2200, -1150, ZeSeekOrigin::Current, 1050},
        {"no move", 1234, 0, ZeSeekOrigin::Current, 1234},
        {"to the very end", 0, 2500, ZeSeekOrigin::Begin, 2500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        stream.Seek(c.start, ZeSeekOrigin::Begin);
        stream.Seek(c.offset, c.origin);
        EXPECT_EQ(stream.GetPosition(), c.position);
        EXPECT_EQ(ReadBytes(stream, 300), bytes.substr(static_cast<size_t>(c.position), 300));
    }
}

TEST_F(ZeMultiFileStreamTest, EndOfStreamOnlyInTheLastPart)
{
    ZeMultiFileStream stream;
    stream.OpenRead(DefinitionPath());
    stream.Seek(1000, ZeSeekOrigin::Begin);
    EXPECT_FALSE(stream.IsEndOfStream());
    stream.Seek(2499, ZeSeekOrigin::Begin);
    EXPECT_FALSE(stream.IsEndOfStream());
    stream.Seek(2500, ZeSeekOrigin::Begin);
    EXPECT_TRUE(stream.IsEndOfStream());
}

TEST_F(ZeMultiFileStreamTest, SeekFailures)
{
    ZeMultiFileStream stream;
    stream.OpenRead(DefinitionPath());
    ZeExpectFailure([&] { stream.Seek(2600, ZeSeekOrigin::Begin); }, "Could not perform file seek.", 256);
    // The last part is now current.
    EXPECT_GE(stream.GetPosition(), 2000);
    ZeExpectFailure([&] { stream.Seek(0, static_cast<ZeSeekOrigin>(5)); }, "Invalid seek origin.", 2);

    ZeMultiFileStream empty;
    empty.OpenWrite(folder.ZePath("e.def"), folder.ZePath("e"), 10);
    EXPECT_TRUE(empty.IsEndOfStream());
    EXPECT_EQ(empty.GetPosition(), 0);
    ZeExpectFailure([&] { empty.Seek(0, ZeSeekOrigin::Begin); }, "Could not perform file seek.", 256);
}

TEST_F(ZeMultiFileStreamTest, ReadingStreamRefusesWrites)
{
    ZeMultiFileStream stream;
    stream.OpenRead(DefinitionPath());
    ZeExpectFailure([&] { stream.Write("x", 1); }, "Invalid operation (writing to a read-only multistream).", 0);
    ZeMultiFileStream closed;
    ZeExpectFailure([&] { closed.Write("x", 1); }, "Invalid operation (writing to a read-only multistream).", 0);
}

TEST_F(ZeMultiFileStreamTest, VerifyFindsTheChangedPart)
{
    {
        ZeMultiFileStream stream;
        stream.OpenRead(DefinitionPath());
        stream.Seek(1234, ZeSeekOrigin::Begin);
        EXPECT_TRUE(stream.Verify().IsEmpty());
        EXPECT_EQ(stream.GetPosition(), 1234);
    }
    std::string second = ZeReadTestFile(folder.Path("data2.cab"));
    second[17] ^= 1;
    ZeWriteTestFile(folder.Path("data2.cab"), second);
    ZeMultiFileStream stream;
    stream.OpenRead(DefinitionPath());
    EXPECT_TRUE(stream.VerifyPart(0));
    EXPECT_FALSE(stream.VerifyPart(1));
    EXPECT_EQ(stream.Verify().ToUTF8(), folder.Path("data2.cab"));
}

TEST_F(ZeMultiFileStreamTest, PartsAreFoundInFoldersAbove)
{
    std::filesystem::create_directories(folder.Path("sub/deeper"));
    std::filesystem::rename(folder.Path("data.def"), folder.Path("sub/deeper/data.def"));
    ZeMultiFileStream stream;
    stream.OpenRead(folder.ZePath("sub/deeper/data.def"));
    EXPECT_EQ(stream.GetPartPath(0).ToUTF8(), folder.Path("data1.cab"));
    EXPECT_EQ(ReadBytes(stream, 2500), bytes);
}

TEST_F(ZeMultiFileStreamTest, OverwritingAfterASeekBack)
{
    ZeMultiFileStream stream;
    stream.OpenWrite(folder.ZePath("o.def"), folder.ZePath("o"), 10);
    stream.Write("abcdefghijklmnopqrstuvwxy", 25);
    stream.Seek(8, ZeSeekOrigin::Begin);
    stream.Write("123456", 6);
    stream.Seek(0, ZeSeekOrigin::End);
    stream.Write("z", 1);
    stream.Close();
    EXPECT_EQ(ZeReadTestFile(folder.Path("o1.cab")), "abcdefgh12");
    EXPECT_EQ(ZeReadTestFile(folder.Path("o2.cab")), "3456opqrst");
    EXPECT_EQ(ZeReadTestFile(folder.Path("o3.cab")), "uvwxyz");
    ZeMultiFileStream reread;
    reread.OpenRead(folder.ZePath("o.def"));
    EXPECT_TRUE(reread.Verify().IsEmpty());
}

TEST_F(ZeMultiFileStreamTest, AbandonedWriteKeepsTheOldSet)
{
    try
    {
        ZeMultiFileStream stream;
        stream.OpenWrite(DefinitionPath(), folder.ZePath("data"), 1000);
        WriteInPieces(stream, MultiFileStreamPattern(1700));
        throw ZeException("", "writer failed");
    }
    catch (const ZeException&)
    {
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"data.def", "data1.cab", "data2.cab", "data3.cab"}));
    ZeMultiFileStream stream;
    stream.OpenRead(DefinitionPath());
    EXPECT_TRUE(stream.Verify().IsEmpty());
    EXPECT_EQ(ReadBytes(stream, 2500), bytes);
}

TEST_F(ZeMultiFileStreamTest, BadDefinitionsAreRefused)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    auto plainName = [](const std::string& name)
    { return "Invalid file contents. Part name \"" + name + "\" is not a plain file name."; };
    struct Case
    {
        const char* name;
        std::string text;
        std::string message;
        int32_t code;
    };
    const Case cases[] = {
        {"parent folder",
         head + "<MultiFileDefinition PartSize=\"10\"><File Name=\"../data1.cab\"/></MultiFileDefinition>",
         plainName("../data1.cab"), 256},
        {"absolute path",
         head + "<MultiFileDefinition PartSize=\"10\"><File Name=\"/etc/passwd\"/></MultiFileDefinition>",
         plainName("/etc/passwd"), 256},
        {"sub-folder", head + "<MultiFileDefinition PartSize=\"10\"><File Name=\"sub\\x.cab\"/></MultiFileDefinition>",
         plainName("sub\\x.cab"), 256},
        {"dot dot", head + "<MultiFileDefinition PartSize=\"10\"><File Name=\"..\"/></MultiFileDefinition>",
         plainName(".."), 256},
        {"empty name", head + "<MultiFileDefinition PartSize=\"10\"><File Name=\"\"/></MultiFileDefinition>",
         plainName(""), 256},
        {"missing part", head + "<MultiFileDefinition PartSize=\"10\"><File Name=\"data9.cab\"/></MultiFileDefinition>",
         "Could not find file data9.cab.", 0},
        {"no part size", head + "<MultiFileDefinition><File Name=\"data1.cab\"/></MultiFileDefinition>",
         "Could not find required attribute (PartSize).", 0},
        {"part without name", head + "<MultiFileDefinition PartSize=\"10\"><File Size=\"3\"/></MultiFileDefinition>",
         "Could not find required attribute (Name).", 0},
        {"not a tree", "PK\x03\x04 garbage", "Invalid file contents. The data is not an element tree in a known form.",
         256},
        {"unclosed root", head + "<MultiFileDefinition PartSize=\"10\"><File Name=\"data1.cab\"/>",
         "Invalid file contents. The text ends inside an element.", 256},
        {"empty file", "", "Could not read the required data from stream.", 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeWriteTestFile(folder.Path("bad.def"), c.text);
        ZeMultiFileStream stream;
        ZeExpectFailure([&] { stream.OpenRead(folder.ZePath("bad.def")); }, c.message, c.code);
        stream.Close();
        EXPECT_FALSE(stream.IsOpen());
    }
}

TEST_F(ZeMultiFileStreamTest, DefinitionsMayUseCommentsEntitiesAndOtherItems)
{
    std::filesystem::copy_file(folder.Path("data1.cab"), folder.Path("a&b.cab"));
    ZeWriteTestFile(folder.Path("odd.def"), "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n"
                                            "<multifiledefinition PartSize='1000'>\n"
                                            "  <Note Text=\"skipped\"><Deeper/>text</Note>\n"
                                            "  <file Name=\"a&amp;b.cab\"/>\n"
                                            "</multifiledefinition>\n");
    ZeMultiFileStream stream;
    stream.OpenRead(folder.ZePath("odd.def"));
    EXPECT_EQ(stream.GetPartCount(), 1);
    EXPECT_EQ(ReadBytes(stream, 1000), bytes.substr(0, 1000));
    // No "Size" attribute reads as 0, which the part does not match.
    EXPECT_FALSE(stream.VerifyPart(0));
}
