// Tests of resource libraries: building from a definition, loading, attaching, look-up, entry
// streams, saving, damaged libraries, and the module's resource file.
#include "io/resources/ZeResourceLibrary.h"

#include "core/files/ZeFile.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "platform/ZeChildProcess.h"
#include "tests/io/ZeIoTestSupport.h"
#include "tests/io/ZeMemoryLimitSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
ZeString ResourceLibraryZ(const std::string& text)
{
    return ZeString::FromUTF8(text);
}

// Reading starts at the stream's current position and ends at the first result of zero or less, so
// after a partial read the caller gets only the remainder. The 1000-byte piece is smaller than the
// 20000-byte test content, which therefore needs at least twenty calls and exercises reads that
// resume in the middle.
std::string ResourceLibraryReadAll(ZeStream& stream)
{
    std::string bytes;
    char piece[1000];
    for (int64_t got; (got = stream.Read(piece, sizeof piece)) > 0;)
        bytes.append(piece, static_cast<size_t>(got));
    return bytes;
}

// Serves as the reference for what a compressed entry should occupy, so it has to use the same
// settings as the library's builder. Finish must come before the copy, because deflate holds back
// output until the stream is ended.
std::string Deflated(const std::string& bytes)
{
    ZeMemoryStream target;
    ZeZLIBStream compressor;
    compressor.Open(&target, true, 100);
    compressor.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    compressor.Finish();
    return std::string(reinterpret_cast<const char*>(target.GetData()), static_cast<size_t>(target.GetSize()));
}

// The source is declared before the decompressor, which keeps a pointer to it, so it is destroyed
// after it.
std::string Inflated(const std::string& bytes)
{
    ZeTestMemoryReader source(bytes);
    ZeZLIBStream decompressor;
    decompressor.Open(&source, false, 100);
    return ResourceLibraryReadAll(decompressor);
}

// The same size and seed give the same bytes, so a test can compare against them without a file of
// expected content. Unsigned arithmetic wraps by definition. The letter comes from bits 24 and 25,
// as the low bits of such a generator repeat quickly. With seed 7 the first x is 3429651764, its
// top byte is 204, and 204 % 4 = 0 gives 'a'.
std::string ResourceLibraryPatterned(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < size; ++i)
    {
        x = x * 1103515245u + 12345u;
        // Runs of repeated letters, so that deflate has something to do.
        bytes[i] = static_cast<char>('a' + ((x >> 24) % 4));
    }
    return bytes;
}

// The least significant byte comes first, whatever the byte order of the machine: LE32(4) is 04 00
// 00 00. The parameter is unsigned so that tests can also write patterns which a reader of signed
// sizes sees as negative.
std::string LE32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// A library made by hand: header (with the given sizes unless told otherwise), index, data.
std::string MakeLibrary(const ZeXMLElement& index, const std::string& data, int64_t indexSize = -1,
                        int64_t dataSize = -1)
{
    // The index is stored first because the header in front of it needs its length. A negative
    // size argument means the real length, so a header that itself holds a negative size cannot be
    // made here; the damaged-header test puts those together from LE32.
    ZeMemoryStream stored;
    index.SaveToStream(stored, true);
    const std::string indexBytes(reinterpret_cast<const char*>(stored.GetData()),
                                 static_cast<size_t>(stored.GetSize()));
    return LE32(0) + LE32(static_cast<uint32_t>(indexSize < 0 ? int64_t(indexBytes.size()) : indexSize)) +
           LE32(static_cast<uint32_t>(dataSize < 0 ? int64_t(data.size()) : dataSize)) + indexBytes + data;
}

// Repeated calls share one "resources" list, which the first call creates. Offset and size are
// written unchecked, so tests can describe ranges outside the data, and the item is returned so
// that callers can add or remove attributes.
ZeXMLElement* AddResource(ZeXMLElement& root, const char* id, int32_t offset, int32_t size)
{
    ZeXMLElement* item = root.FindOrAddSubItem(ZeString("resources"))->AddSubItem(ZeString("resource"));
    item->SetAttribute("id", ResourceLibraryZ(id));
    item->SetAttribute("offset", offset);
    item->SetAttribute("size", size);
    return item;
}

// A temporary folder with a definition and its files.
class ZeResourceLibraryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.Path("sub"));
        m_plain = "The first resource.";
        // Only four letters occur, about two bits of information in each byte, so the compressed
        // entry is sure to come out smaller than its source.
        m_packed = ResourceLibraryPatterned(20000, 7);
        ZeWriteTestFile(m_folder.Path("plain.txt"), m_plain);
        ZeWriteTestFile(m_folder.Path("sub/packed.bin"), m_packed);
        ZeWriteTestFile(m_folder.Path("second.txt"), "second");
        // The five children of the list give four entries: "note" is passed over, while
        // "resource12" counts because its name begins with "resource". Two ids differ only in case
        // and name different files, which lets the look-up test tell which of them wins.
        ZeWriteTestFile(m_folder.Path("definition.xml"),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<style name=\"Test\" version=\"3\">\n"
                        "  <colors main=\"#102030\"/>\n"
                        "  <resources>\n"
                        "    <resource id=\"resourceabout\" filename=\"plain.txt\" kind=\"text\"/>\n"
                        "    <resource id=\"Packed\" filename=\"sub/packed.bin\" compressed=\"1\"/>\n"
                        "    <note text=\"not a resource\"/>\n"
                        "    <resource id=\"RESOURCEABOUT\" filename=\"second.txt\"/>\n"
                        "    <resource12 id=\"numbered\" filename=\"second.txt\"/>\n"
                        "  </resources>\n"
                        "</style>\n");
    }

    // Builds the definition into the library file and returns its bytes.
    std::string Build()
    {
        // Many tests ignore the returned bytes but still need this call, because out.zerf does not
        // exist before it.
        ZeResourceLibrary::BuildToFile(m_folder.ZePath("definition.xml"), m_folder.ZePath("out.zerf"));
        return ZeReadTestFile(m_folder.Path("out.zerf"));
    }

    ZeTestFolder m_folder;
    std::string m_plain;
    std::string m_packed;
};
} // namespace

// ---- Building and reading ---------------------------------------------------------------------

TEST_F(ZeResourceLibraryTest, BuiltLibraryLoadsWithItsIndexAndEntries)
{
    const std::string bytes = Build();
    ZeResourceLibrary library;
    library.LoadFromFile(m_folder.ZePath("out.zerf"));

    // The definition is the index: the root and everything not a resource stay as they were.
    ZeXMLElement& index = library.GetIndex();
    EXPECT_EQ(index.GetName().ToUTF8(), "style");
    EXPECT_EQ(index.GetAttributeString("name", ZeString()).ToUTF8(), "Test");
    ASSERT_NE(index.FindSubItem(ZeString("colors")), nullptr);
    EXPECT_EQ(index.FindSubItem(ZeString("colors"))->GetAttributeString("main", ZeString()).ToUTF8(), "#102030");
    ASSERT_EQ(library.GetEntryCount(), 4);

    // Items end with id, offset and size, without filename; other attributes stay.
    ZeXMLElement* resources = index.FindSubItem(ZeString("resources"));
    ASSERT_NE(resources, nullptr);
    for (int32_t i = 0; i < library.GetEntryCount(); ++i)
    {
        // The parent check shows that an entry points into the library's own index tree and not at
        // a copy, so changes to the item are changes to the index.
        ZeXMLElement* item = library.GetEntry(i).GetItem();
        EXPECT_EQ(item->GetParent(), resources);
        EXPECT_EQ(item->FindAttribute("filename"), nullptr);
        EXPECT_NE(item->FindAttribute("offset"), nullptr);
        EXPECT_NE(item->FindAttribute("size"), nullptr);
    }
    EXPECT_EQ(library.GetEntry(0).GetItem()->GetAttributeString("kind", ZeString()).ToUTF8(), "text");

    // Header: reserved 0, then the index and data sizes that make up the rest of the file.
    ASSERT_GE(bytes.size(), 12u);
    // Each char goes through uint8_t before it is widened. Where char is signed, a byte such as
    // 0xF0 would otherwise become 0xFFFFFFF0 and overwrite the higher bytes of the result.
    const auto le32 = [&](size_t at)
    {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(le32(0), 0u);
    // The two sizes and the 12 header bytes account for the whole file, so there is no padding
    // between the parts and nothing after the data.
    EXPECT_EQ(12u + le32(4) + le32(8), bytes.size());
    EXPECT_EQ(le32(8), static_cast<uint32_t>(library.GetDataBlock().GetSize()));
    // The index is the tree writer's compressed form: ZBL inside one zlib stream.
    EXPECT_EQ(Inflated(bytes.substr(12, le32(4))).substr(0, 4), std::string("\0ZBL", 4));
}

TEST_F(ZeResourceLibraryTest, IndexIsXMLTextWhileZBLIsDisabled)
{
    // The switch is static and affects all trees in the process, so it is set back right after the
    // build. The load below runs with the switch off again, which shows that the reader tells the
    // two index forms apart by their content and not by this setting.
    ZeXMLElement::SetDisableZBL(true);
    const std::string bytes = Build();
    ZeXMLElement::SetDisableZBL(false);
    // Bytes 4 to 7 hold the index size, so the compressed index is the run of that length starting
    // at byte 12.
    const uint32_t indexSize = uint32_t(uint8_t(bytes[4])) | uint32_t(uint8_t(bytes[5])) << 8 |
                               uint32_t(uint8_t(bytes[6])) << 16 | uint32_t(uint8_t(bytes[7])) << 24;
    EXPECT_EQ(Inflated(bytes.substr(12, indexSize)).substr(0, 6), "<style");
    ZeResourceLibrary library;
    library.LoadFromFile(m_folder.ZePath("out.zerf"));
    EXPECT_EQ(library.GetEntryCount(), 4);
    EXPECT_EQ(ResourceLibraryReadAll(library.GetResource(ZeString("packed")).GetStream()), m_packed);
}

TEST_F(ZeResourceLibraryTest, LookUpIgnoresCaseAndTakesTheFirstOfEqualIds)
{
    Build();
    ZeResourceLibrary library;
    library.LoadFromFile(m_folder.ZePath("out.zerf"));

    struct Case
    {
        const char* name;
        const char* expected;
    };
    // "RESOURCEABOUT" is spelled exactly like the id of the third entry, whose content is
    // "second", yet the first entry is expected: position in the list decides, not the closer
    // spelling. The later duplicate still counts as an entry and can be reached by its number.
    const Case cases[] = {
        {"resourceabout", "The first resource."},
        {"ResourceAbout", "The first resource."},
        {"RESOURCEABOUT", "The first resource."},
        {"numbered", "second"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(library.HasResource(ResourceLibraryZ(c.name)));
        EXPECT_EQ(ResourceLibraryReadAll(library.GetResource(ResourceLibraryZ(c.name)).GetStream()), c.expected);
    }
    // Ids are plain texts: no folder or extension rule helps.
    for (const char* missing : {"resourceabout.txt", "resource", "", "plain.txt", "sub/packed.bin"})
    {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(library.HasResource(ResourceLibraryZ(missing)));
        // A failed look-up carries code 0, while damaged contents carry 256, so callers can tell
        // an unknown id from a broken library. The message repeats the id as it was asked for,
        // even when it is empty.
        ZeExpectFailure([&] { library.GetResource(ResourceLibraryZ(missing)); },
                        std::string("Cannot find requested resource (") + missing + ").", 0);
    }
}

TEST_F(ZeResourceLibraryTest, StoredAndCompressedEntriesReadTheirContent)
{
    Build();
    ZeResourceLibrary library;
    library.LoadFromFile(m_folder.ZePath("out.zerf"));

    // A stored entry: the raw bytes in memory, from the start each time.
    ZeResourceEntry& plain = library.GetResource(ZeString("resourceabout"));
    EXPECT_FALSE(plain.IsCompressed());
    ZeMemoryStream& raw = plain.GetMemoryStream();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.GetData()), static_cast<size_t>(raw.GetSize())), m_plain);
    // The position is moved on purpose: the next call has to hand out a stream at 0 no matter
    // where an earlier user stopped.
    raw.Seek(5, ZeSeekOrigin::Begin);
    EXPECT_EQ(library.GetResource(ZeString("resourceabout")).GetMemoryStream().GetPosition(), 0);

    // A compressed entry: stored as one zlib stream at level 9, its size the compressed size.
    ZeResourceEntry& packed = library.GetResource(ZeString("packed"));
    EXPECT_TRUE(packed.IsCompressed());
    // Compressing the same bytes here gives the expected stored size without fixing a number that
    // depends on the zlib in use. The index attribute must agree with it, since readers find the
    // end of the entry from that attribute.
    const std::string deflated = Deflated(m_packed);
    EXPECT_EQ(packed.GetStoredSize(), static_cast<int64_t>(deflated.size()));
    EXPECT_LT(packed.GetStoredSize(), static_cast<int64_t>(m_packed.size()));
    EXPECT_EQ(packed.GetItem()->GetAttributeString("size", ZeString()).ToUTF8(), std::to_string(deflated.size()));
    // A memory stream would expose the deflated bytes as if they were the content, so the entry
    // refuses and the caller has to use GetStream or CreateStream.
    ZeExpectFailure([&] { packed.GetMemoryStream(); }, "Attempt to attach compressed resource using memory-stream.", 0);

    // GetStream restarts from the beginning every time.
    ZeStream& first = packed.GetStream();
    char head[100];
    ASSERT_EQ(first.Read(head, 100), 100);
    EXPECT_EQ(ResourceLibraryReadAll(packed.GetStream()), m_packed);
    EXPECT_EQ(ResourceLibraryReadAll(library.GetResource(ZeString("Packed")).GetStream()), m_packed);

    // CreateStream readers have positions of their own.
    std::unique_ptr<ZeStream> a = packed.CreateStream();
    std::unique_ptr<ZeStream> b = packed.CreateStream();
    // The reads are interleaved to catch shared state: a takes 50 bytes, b reads the whole
    // content, and a must then deliver the remaining 19950 from where it stood.
    ASSERT_EQ(a->Read(head, 50), 50);
    EXPECT_EQ(ResourceLibraryReadAll(*b), m_packed);
    EXPECT_EQ(std::string(head, 50) + ResourceLibraryReadAll(*a), m_packed);
    std::unique_ptr<ZeStream> c = plain.CreateStream();
    EXPECT_EQ(ResourceLibraryReadAll(*c), m_plain);
}

TEST_F(ZeResourceLibraryTest, EntriesCarryNoDecompressorUntilRead)
{
    // An index of many entries must not cost a decompressor's buffers per entry: only the entries
    // read through GetStream get one.
    EXPECT_LT(sizeof(ZeResourceEntry), 1024u);
    Build();
    ZeResourceLibrary library;
    library.LoadFromFile(m_folder.ZePath("out.zerf"));
    ZeResourceEntry& packed = library.GetResource(ZeString("Packed"));
    ASSERT_TRUE(packed.IsCompressed());
    // The second pass starts on an entry whose stream has already been read to its end, so it also
    // covers the restart after end of data.
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(ResourceLibraryReadAll(packed.GetStream()), m_packed);
}

TEST_F(ZeResourceLibraryTest, SavedLibraryLoadsBackToTheSameEntries)
{
    const std::string built = Build();
    ZeResourceLibrary library;
    library.LoadFromFile(m_folder.ZePath("out.zerf"));
    ZeMemoryStream saved;
    library.SaveToStream(saved);
    const std::string savedBytes(reinterpret_cast<const char*>(saved.GetData()), static_cast<size_t>(saved.GetSize()));
    // Byte equality means that loading loses nothing the index held and that saving adds nothing,
    // so a library can be loaded and saved repeatedly without drifting.
    EXPECT_EQ(savedBytes, built);

    ZeResourceLibrary again;
    ZeTestMemoryReader reader(savedBytes);
    // This reader offers the bytes as a plain stream, so the second load takes the LoadFromStream
    // path instead of opening a file.
    again.LoadFromStream(reader);
    ASSERT_EQ(again.GetEntryCount(), library.GetEntryCount());
    for (int32_t i = 0; i < again.GetEntryCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(again.GetEntry(i).GetName() == library.GetEntry(i).GetName());
        EXPECT_EQ(again.GetEntry(i).IsCompressed(), library.GetEntry(i).IsCompressed());
        EXPECT_EQ(ResourceLibraryReadAll(again.GetEntry(i).GetStream()),
                  ResourceLibraryReadAll(library.GetEntry(i).GetStream()));
    }
    EXPECT_EQ(again.GetIndex().Compare(library.GetIndex()), 0);
}

TEST_F(ZeResourceLibraryTest, AttachMemoryBorrowsTheBytesInPlace)
{
    // Text on both sides shows that attaching starts at the stream's position, not at byte 0, and
    // takes its extent from the header, so what follows the library is ignored.
    const std::string prefix = "prefix bytes";
    const std::string bytes = prefix + Build() + "trailing";
    ZeMemoryStream memory;
    memory.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so it has to be moved back to the library's first
    // byte. The prefix is 12 bytes and the header another 12, so the index begins at 24 and the
    // data block at 24 plus the index size.
    memory.Seek(static_cast<int64_t>(prefix.size()), ZeSeekOrigin::Begin);

    // The library is declared after the stream and so is destroyed first. The order matters
    // because its entries point into the stream's buffer, which must neither move nor be freed
    // while the library is attached.
    ZeResourceLibrary library;
    library.AttachMemory(memory);
    ASSERT_EQ(library.GetEntryCount(), 4);
    EXPECT_TRUE(library.GetDataBlock().IsBorrowed());
    // The source stands at the first byte of the data block, which the entries borrow.
    EXPECT_EQ(memory.GetData() + memory.GetPosition(), library.GetDataBlock().GetData());
    ZeMemoryStream& plain = library.GetResource(ZeString("resourceabout")).GetMemoryStream();
    // The address range shows that the stored entry is read straight from the source buffer. Equal
    // content alone could not tell this from a copy.
    EXPECT_GE(plain.GetData(), memory.GetData());
    EXPECT_LT(plain.GetData(), memory.GetData() + memory.GetSize());
    EXPECT_EQ(ResourceLibraryReadAll(plain), m_plain);
    EXPECT_EQ(ResourceLibraryReadAll(library.GetResource(ZeString("packed")).GetStream()), m_packed);

    // Clearing forgets the borrowed block without touching it.
    library.Clear();
    EXPECT_EQ(library.GetEntryCount(), 0);
    EXPECT_FALSE(library.GetDataBlock().IsBorrowed());
    EXPECT_EQ(library.GetDataBlock().GetSize(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.GetData()), prefix.size()), prefix);
}

// The numbers come from a counter that outlives a single build, so their values depend on which
// builds ran earlier in the process. The test therefore compares only differences: if the first
// item gets 5, the next gets 6 and the later definition's item gets 7.
TEST_F(ZeResourceLibraryTest, ItemsWithoutIdGetRisingNumbersAcrossBuilds)
{
    ZeXMLElement definition(ZeString("lib"));
    ZeXMLElement* resources = definition.AddSubItem(ZeString("resources"));
    for (const char* file : {"plain.txt", "second.txt"})
        resources->AddSubItem(ZeString("resource"))->SetAttribute("filename", ResourceLibraryZ(file));
    ZeMemoryStream first;
    ZeResourceLibrary::BuildFromDefinition(m_folder.ZePath(), definition, first);
    // The build writes the new ids into the definition it is given, which is why they can be read
    // from the tree afterwards.
    const int32_t a = resources->GetFirstSubItem()->FindAttribute("id")->GetValue().ToInt();
    const int32_t b = resources->GetLastSubItem()->FindAttribute("id")->GetValue().ToInt();
    EXPECT_EQ(b, a + 1);

    ZeXMLElement later(ZeString("lib"));
    later.AddSubItem(ZeString("resources"))->AddSubItem(ZeString("resource"))->SetAttribute("filename", "plain.txt");
    ZeMemoryStream second;
    ZeResourceLibrary::BuildFromDefinition(m_folder.ZePath(), later, second);
    ZeXMLElement* item = later.FindSubItem(ZeString("resources"))->GetFirstSubItem();
    EXPECT_EQ(item->FindAttribute("id")->GetValue().ToInt(), a + 2);

    ZeResourceLibrary library;
    // The build has written to this stream, so it is rewound before it is read.
    second.Seek(0, ZeSeekOrigin::Begin);
    library.LoadFromStream(second);
    // A generated id is looked up as its decimal text, like an id that was written by hand.
    EXPECT_EQ(ResourceLibraryReadAll(library.GetResource(ResourceLibraryZ(std::to_string(a + 2))).GetStream()),
              m_plain);
}

TEST_F(ZeResourceLibraryTest, DefinitionNamesMustStayInsideTheirFolder)
{
    // A file that the definition must never reach, beside its folder.
    ZeWriteTestFile(m_folder.Path("outside.txt"), "secret");
    // The folder under test lies one level below the forbidden file, so a single step up from it
    // is enough to reach that file.
    const std::string inner = m_folder.Path("inner");
    std::filesystem::create_directories(inner);
    ZeWriteTestFile(inner + "/ok.txt", "ok");

    // Names are judged by their form as well as by their target: "./ok.txt" leads to a file that
    // exists inside the folder and is still refused. The second name goes down one level and up
    // two, so counting only leading ".." parts would miss it. Backslash and drive-letter forms are
    // refused here too, although on this platform they are not absolute paths.
    const char* names[] = {"../outside.txt", "a/../../outside.txt", "..", "./ok.txt", "sub/./x", "", "/etc/passwd",
                           "\\etc",          "C:/outside.txt"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        ZeXMLElement definition(ZeString("lib"));
        ZeXMLElement* resources = definition.AddSubItem(ZeString("resources"));
        // A valid resource comes first so that the build has already read something when it fails.
        // Without it, the check for an empty target would say little about partial output.
        resources->AddSubItem(ZeString("resource"))->SetAttribute("filename", "ok.txt");
        resources->AddSubItem(ZeString("resource"))->SetAttribute("filename", ResourceLibraryZ(name));
        ZeMemoryStream target;
        try
        {
            ZeResourceLibrary::BuildFromDefinition(ResourceLibraryZ(inner), definition, target);
            // Reached only when no exception came, and it turns a build that should have failed
            // into a test failure.
            ADD_FAILURE() << "built";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetCode(), 256);
            EXPECT_EQ(e.GetMessage().ToUTF8(), std::string("Invalid file contents. The name \"") + name +
                                                   "\" does not stay inside the folder \"" + inner + "\".");
        }
        // Nothing reaches the target unless every resource was read.
        EXPECT_EQ(target.GetSize(), 0);
    }
}

TEST_F(ZeResourceLibraryTest, DefinitionEntriesAreConfinedByWhereTheyLeadAndReadOnlyAsRegularFiles)
{
    ZeWriteTestFile(m_folder.Path("outside.txt"), "secret");
    const std::string inner = m_folder.Path("inner");
    std::filesystem::create_directories(inner + "/deeper");
    ZeWriteTestFile(inner + "/ok.txt", "ok");
    // A relative link is resolved from the folder that holds it, so this one leads to outside.txt
    // above the inner folder although its own name has no ".." in it.
    std::filesystem::create_symlink("../outside.txt", inner + "/leak.txt");
    // Here the link is a folder in the middle of the path. "up/outside.txt" looks harmless as
    // text, so the confinement has to follow links in all parts of the name and not just the last.
    std::filesystem::create_symlink(m_folder.Path(), inner + "/up");
    std::filesystem::create_symlink("/dev/zero", inner + "/zero.bin");
    std::filesystem::create_symlink("ok.txt", inner + "/alias.txt");
    // Opening a pipe that has no writer normally blocks, so the builder must find out what the
    // entry is without waiting on it; otherwise this test would hang instead of failing.
    ASSERT_EQ(mkfifo((inner + "/pipe").c_str(), 0600), 0);
    struct Case
    {
        const char* name;
        std::string message;
    };
    // The device case shows the order of the checks: /dev/zero is neither inside the folder nor a
    // regular file, and the message about the folder is the one expected. The pipe and the
    // subfolder lie inside, so they get as far as the second check.
    const Case cases[] = {
        {"leak.txt", "\" does not stay inside the folder \"" + inner + "\"."},
        {"up/outside.txt", "\" does not stay inside the folder \"" + inner + "\"."},
        {"zero.bin", "\" does not stay inside the folder \"" + inner + "\"."}, // a device elsewhere
        {"pipe", "\" does not name a regular file."},
        {"deeper", "\" does not name a regular file."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement definition(ZeString("lib"));
        ZeXMLElement* resources = definition.AddSubItem(ZeString("resources"));
        resources->AddSubItem(ZeString("resource"))->SetAttribute("filename", "ok.txt");
        resources->AddSubItem(ZeString("resource"))->SetAttribute("filename", ResourceLibraryZ(c.name));
        ZeMemoryStream target;
        ZeExpectFailure([&] { ZeResourceLibrary::BuildFromDefinition(ResourceLibraryZ(inner), definition, target); },
                        std::string("Invalid file contents. The name \"") + c.name + c.message, 256);
        EXPECT_EQ(target.GetSize(), 0);
    }
    // A link that stays inside the folder is read as the file it names.
    ZeXMLElement definition(ZeString("lib"));
    definition.AddSubItem(ZeString("resources"))
        ->AddSubItem(ZeString("resource"))
        ->SetAttribute("filename", "alias.txt");
    ZeMemoryStream target;
    ZeResourceLibrary::BuildFromDefinition(ResourceLibraryZ(inner), definition, target);
    // The alias points to ok.txt in the same folder. Links as such are therefore allowed, and only
    // their destination counts.
    EXPECT_GT(target.GetSize(), 0);
}

TEST_F(ZeResourceLibraryTest, BuildFailuresWriteNothing)
{
    ZeXMLElement definition(ZeString("lib"));
    ZeXMLElement* resources = definition.AddSubItem(ZeString("resources"));
    resources->AddSubItem(ZeString("resource"))->SetAttribute("filename", "plain.txt");
    // This item has an id but no file name, so the failure comes at the second item, after the
    // first has been processed.
    resources->AddSubItem(ZeString("resource"))->SetAttribute("id", "x");
    ZeMemoryStream target;
    ZeExpectFailure([&] { ZeResourceLibrary::BuildFromDefinition(m_folder.ZePath(), definition, target); },
                    "Could not find required attribute (filename).", 0);
    EXPECT_EQ(target.GetSize(), 0);

    // The first build took the first item's file name out of the definition, which it completes
    // in place.
    EXPECT_EQ(resources->GetFirstSubItem()->FindAttribute("filename"), nullptr);
    // The name has to be put back, or the second build would stop at the first item with the
    // missing-attribute error, code 0, and never get to the missing file that this part is about.
    resources->GetFirstSubItem()->SetAttribute("filename", "plain.txt");
    resources->GetLastSubItem()->SetAttribute("filename", "missing.txt");
    try
    {
        ZeResourceLibrary::BuildFromDefinition(m_folder.ZePath(), definition, target);
        ADD_FAILURE() << "built";
    }
    catch (const ZeException& e)
    {
        // A file that cannot be found has code 257, distinct from 256 for invalid contents and 0
        // for a missing attribute.
        EXPECT_EQ(e.GetCode(), 257) << e.GetMessage().ToUTF8();
    }
    EXPECT_EQ(target.GetSize(), 0);

    // A failed build to a file keeps the old file.
    ZeWriteTestFile(m_folder.Path("old.zerf"), "old library");
    ZeWriteTestFile(m_folder.Path("broken.xml"), "<lib><resources><resource filename=\"../x\"/></resources></lib>");
    // The name "../x" is refused while the definition is being built. The old file must survive
    // this, so the target may be replaced only after the whole build has succeeded.
    EXPECT_THROW(ZeResourceLibrary::BuildToFile(m_folder.ZePath("broken.xml"), m_folder.ZePath("old.zerf")),
                 ZeException);
    EXPECT_EQ(ZeReadTestFile(m_folder.Path("old.zerf")), "old library");
}

// ---- Index forms ----------------------------------------------------------------------------------

TEST(ZeResourceLibraryIndexTest, ResourcesListIsAddedWhenMissingAndItemsAreTakenByPrefix)
{
    ZeXMLElement index(ZeString("root"));
    index.SetAttribute("answer", 42);
    ZeResourceLibrary library;
    // This index has no "resources" list at all, only an attribute on the root, and the data block
    // is empty.
    ZeTestMemoryReader empty(MakeLibrary(index, ""));
    library.LoadFromStream(empty);
    EXPECT_EQ(library.GetEntryCount(), 0);
    ASSERT_NE(library.GetIndex().FindSubItem(ZeString("resources")), nullptr);
    EXPECT_EQ(library.GetIndex().FindSubItem(ZeString("resources"))->GetSubItemCount(), 0);
    // The attribute was set as an integer and is read as text, so values convert in this direction
    // as well.
    EXPECT_EQ(library.GetIndex().GetAttributeString("answer", ZeString()).ToUTF8(), "42");

    // Items whose names begin with "resource" (any case) are entries; text values convert.
    ZeXMLElement* resources = index.AddSubItem(ZeString("resources"));
    resources->AddSubItem(ZeString("RESOURCE7"))->SetAttribute("id", "a");
    resources->AddSubItem(ZeString("other"))->SetAttribute("id", "b");
    resources->AddSubItem(ZeString("Resource"))->SetAttribute("id", "c");
    resources->AddSubItem(ZeString("res"))->SetAttribute("id", "d");
    // All four items get two bytes each, including the two that do not become entries. "c" is the
    // second entry but its data starts at 4, so reading "cc" shows that entries use their own
    // offset and not their place among the entries.
    int32_t offset = 0;
    for (ZeXMLElement* item = resources->GetFirstSubItem(); item; item = item->GetNext())
    {
        item->SetAttribute("offset", ResourceLibraryZ(std::to_string(offset)));
        item->SetAttribute("size", ResourceLibraryZ("2"));
        offset += 2;
    }
    ZeTestMemoryReader reader(MakeLibrary(index, "aabbccdd"));
    // The same library is loaded a second time, and the new contents must replace the earlier
    // empty ones.
    library.LoadFromStream(reader);
    ASSERT_EQ(library.GetEntryCount(), 2);
    EXPECT_EQ(ResourceLibraryReadAll(library.GetResource(ZeString("A")).GetStream()), "aa");
    EXPECT_EQ(ResourceLibraryReadAll(library.GetResource(ZeString("C")).GetStream()), "cc");
    EXPECT_FALSE(library.HasResource(ZeString("b")));
    EXPECT_FALSE(library.HasResource(ZeString("d")));
}

// ---- Damaged libraries ----------------------------------------------------------------------------

TEST(ZeResourceLibraryDamageTest, EveryTruncationIsAReadErrorAndLeavesTheLibraryEmpty)
{
    ZeXMLElement index(ZeString("root"));
    AddResource(index, "one", 0, 3);
    AddResource(index, "two", 3, 4);
    const std::string full = MakeLibrary(index, "abcdefg");

    ZeResourceLibrary library;
    // The cuts run from no bytes at all to one byte short of the full library, passing through the
    // header, the index and the data. A missing last data byte is thus noticed when loading, not
    // when the entry is read. One library object is reused, so each load also starts from the
    // state the previous failure left behind.
    for (size_t cut = 0; cut < full.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        ZeTestMemoryReader reader(full.substr(0, cut));
        ZeExpectFailure([&] { library.LoadFromStream(reader); }, "Could not read the required data from stream.", 256);
        EXPECT_EQ(library.GetEntryCount(), 0);
        // Even the "resources" list that loading would add is absent, so a failed load leaves no
        // partly filled index.
        EXPECT_EQ(library.GetIndex().GetSubItemCount(), 0);

        ZeMemoryStream memory;
        // At cut 0 nothing is written, so attaching also meets a memory stream that has never held
        // data.
        if (cut > 0)
            memory.Write(full.data(), static_cast<int64_t>(cut));
        memory.Seek(0, ZeSeekOrigin::Begin);
        ZeExpectFailure([&] { library.AttachMemory(memory); }, "Could not read the required data from stream.", 256);
        EXPECT_EQ(library.GetEntryCount(), 0);
    }
    // The uncut bytes load into the object that has just failed many times, which shows that
    // failures do not spoil it for later use.
    ZeTestMemoryReader whole(full);
    library.LoadFromStream(whole);
    EXPECT_EQ(library.GetEntryCount(), 2);
}

TEST(ZeResourceLibraryDamageTest, RangesOutsideTheDataBlockAreRefused)
{
    struct Case
    {
        const char* name;
        int32_t offset;
        int32_t size;
    };
    // The block is 8 bytes long, so 5 + 4 = 9 already reaches too far. The huge values guard
    // against 32-bit overflow: 0x7FFFFFFF + 1 would wrap to a negative number and 0x7FFFFFFF +
    // 0x7FFFFFFF to -2, and both would pass a plain test of offset + size against 8.
    const Case cases[] = {
        {"past the end", 8, 1},
        {"overlapping the end", 5, 4},
        {"negative offset", -1, 2},
        {"negative size", 0, -1},
        {"huge size", 0, 0x7FFFFFFF},
        {"huge offset", 0x7FFFFFFF, 1},
        {"both huge", 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement index(ZeString("root"));
        // The valid entry comes first, so the empty library expected afterwards means that entries
        // accepted before the bad one are dropped as well.
        AddResource(index, "fine", 0, 8);
        AddResource(index, "bad", c.offset, c.size);
        ZeResourceLibrary library;
        ZeTestMemoryReader reader(MakeLibrary(index, "12345678"));
        ZeExpectFailure([&] { library.LoadFromStream(reader); },
                        "Invalid file contents. Resource \"bad\" lies outside the library's data block.", 256);
        EXPECT_EQ(library.GetEntryCount(), 0);
        EXPECT_EQ(library.GetIndex().GetSubItemCount(), 0);
    }

    // An entry that ends exactly at the end, and an empty one there, are fine.
    ZeXMLElement index(ZeString("root"));
    // The limits are inclusive at the end: 6 + 2 and 8 + 0 both equal the block size of 8. The
    // empty entry starts just past the last byte, which is allowed because nothing is read there.
    AddResource(index, "tail", 6, 2);
    AddResource(index, "empty", 8, 0);
    ZeResourceLibrary library;
    ZeTestMemoryReader reader(MakeLibrary(index, "12345678"));
    library.LoadFromStream(reader);
    EXPECT_EQ(ResourceLibraryReadAll(library.GetResource(ZeString("tail")).GetStream()), "78");
    EXPECT_EQ(ResourceLibraryReadAll(library.GetResource(ZeString("empty")).GetStream()), "");
}

TEST(ZeResourceLibraryDamageTest, DamagedHeadersIndexesAndItemsFailCleanly)
{
    ZeXMLElement index(ZeString("root"));
    AddResource(index, "one", 0, 4);
    const std::string good = MakeLibrary(index, "data");

    // Header sizes that are negative, or larger than what follows.
    struct HeaderCase
    {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The length leaves out the 12 header bytes and the 4 bytes of "data", which gives the stored
    // index alone for building new headers around it.
    const std::string indexBytes = good.substr(12, good.size() - 16);
    // Sizes are read as signed 32-bit values, so 0xFFFFFFF0 means -16 and 0x80000000 the lowest
    // possible number; both fail the sign check. 0x7FFFFFFF is the largest positive value, passes
    // that check and fails later for lack of data, hence the different message.
    const HeaderCase headers[] = {
        {"negative index size", LE32(0) + LE32(0xFFFFFFF0u) + LE32(4) + indexBytes + "data",
         "Invalid file contents. The resource library's header gives a negative size."},
        {"negative data size", LE32(0) + LE32(uint32_t(indexBytes.size())) + LE32(0x80000000u) + indexBytes + "data",
         "Invalid file contents. The resource library's header gives a negative size."},
        {"index size past the end", LE32(0) + LE32(0x7FFFFFFFu) + LE32(4) + indexBytes + "data",
         "Could not read the required data from stream."},
        {"data size past the end",
         LE32(0) + LE32(uint32_t(indexBytes.size())) + LE32(0x7FFFFFFFu) + indexBytes + "data",
         "Could not read the required data from stream."},
    };
    for (const HeaderCase& c : headers)
    {
        SCOPED_TRACE(c.name);
        ZeResourceLibrary library;
        ZeTestMemoryReader reader(c.bytes);
        ZeExpectFailure([&] { library.LoadFromStream(reader); }, c.message, 256);
        ZeMemoryStream memory;
        memory.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        memory.Seek(0, ZeSeekOrigin::Begin);
        // Loading and attaching must report the same failure for the same bytes, so a change to
        // the checks in one of them has to be made in the other too.
        ZeExpectFailure([&] { library.AttachMemory(memory); }, c.message, 256);
        EXPECT_EQ(library.GetEntryCount(), 0);
    }

    // Items without a required attribute.
    for (const char* missing : {"id", "offset", "size"})
    {
        SCOPED_TRACE(missing);
        ZeXMLElement broken(ZeString("root"));
        AddResource(broken, "fine", 0, 4);
        // Only the second item loses an attribute. The error therefore appears after one entry was
        // good, and the library must still end up empty.
        AddResource(broken, "gap", 0, 4)->RemoveAttribute(ZeHashedString(ResourceLibraryZ(missing)));
        ZeResourceLibrary library;
        ZeTestMemoryReader reader(MakeLibrary(broken, "data"));
        ZeExpectFailure([&] { library.LoadFromStream(reader); },
                        std::string("Could not find required attribute (") + missing + ").", 0);
        EXPECT_EQ(library.GetEntryCount(), 0);
    }

    // Every single damaged byte of the index either fails with a ZeException or loads something
    // whose entries stay inside the data block.
    for (size_t at = 12; at < good.size() - 4; ++at)
    {
        SCOPED_TRACE(at);
        std::string damaged = good;
        // XOR with a non-zero value changes the byte whatever it was, so no round of the loop
        // tests an undamaged library.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        ZeResourceLibrary library;
        ZeTestMemoryReader reader(damaged);
        // Either outcome is accepted, as some damage may still give a readable index. Only
        // ZeException is caught, so an error of another type, such as a failed allocation that was
        // not translated, makes the test fail.
        try
        {
            library.LoadFromStream(reader);
            for (int32_t i = 0; i < library.GetEntryCount(); ++i)
                EXPECT_LE(library.GetEntry(i).GetStoredSize(), 4);
        }
        catch (const ZeException&)
        {
            EXPECT_EQ(library.GetEntryCount(), 0);
        }
    }
}

// A header that announces an index larger than memory allows, followed by bytes without end:
// running out of memory is the reader's own "invalid content" failure, and nothing is kept.
TEST(ZeResourceLibraryDamageTest, RunningOutOfMemoryIsInvalidContent)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space, so an address-space limit cannot be set";
#else
    // In this style the child process runs the test binary afresh instead of continuing from a
    // bare fork, which matters when the parent has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The explicit length is needed because the text starts with a zero byte and would otherwise
    // become an empty string. Bytes 4 to 7 read as 0x7FFFFFFF, an index of nearly 2 GiB, against a
    // limit of 128 MiB. The size is positive and the stream never ends, so neither the sign check
    // nor a short read can stop the load first.
    const std::string header("\0\0\0\0\xFF\xFF\xFF\x7F\0\0\0\0", 12);
    // The limit applies to a whole process, so the load runs in a child and the test program keeps
    // its own memory.
    EXPECT_EXIT(ze::test::ExitUnderMemoryLimit(
                    [&header]
                    {
                        ze::test::EndlessStream endless('\0', header);
                        ZeResourceLibrary library;
                        library.LoadFromStream(endless);
                    },
                    128LL << 20),
                testing::ExitedWithCode(0), "");
#endif
}

TEST(ZeResourceLibraryDamageTest, DamagedCompressedEntryFailsWhenRead)
{
    ZeXMLElement index(ZeString("root"));
    AddResource(index, "packed", 0, 8)->SetAttribute("compressed", 1);
    ZeResourceLibrary library;
    // The 8 bytes match the size in the index, so loading succeeds: it checks where an entry lies,
    // not whether its content can be unpacked. The fault shows on the first read, because 'n' is
    // 0x6E and its low four bits are 14, where a zlib header must have 8 for deflate.
    ZeTestMemoryReader reader(MakeLibrary(index, "notzlib!"));
    library.LoadFromStream(reader);
    try
    {
        ResourceLibraryReadAll(library.GetResource(ZeString("packed")).GetStream());
        ADD_FAILURE() << "read";
    }
    catch (const ZeException& e)
    {
        // Broken compressed content carries the same code as a broken library, so a caller that
        // handles 256 on loading has to expect it on reading too.
        EXPECT_EQ(e.GetCode(), 256);
    }
}

// ---- The module's resource file --------------------------------------------------------------------

namespace
{
// The module looks for its resource file as the program starts, so these tests observe it from
// outside: they run a separate program and check its exit status and what it prints.
class ZeResourceFileTest : public testing::Test
{
protected:
    struct Run
    {
        ZeChildProcessResult result;
        std::string output;
    };

    // Runs a copy of the probe placed in the temporary folder.
    Run Start()
    {
        Run run;
        // HOME is set to the temporary folder, so the result does not depend on the home folder of
        // whoever runs the tests. Output goes to files there, and stdout.txt is read only after
        // Run has returned with the exit status.
        run.result = ZeChildProcess::Run({m_program}, {"HOME=" + m_folder.Path(), "XDG_DATA_HOME"},
                                         m_folder.Path("stdout.txt"), m_folder.Path("stderr.txt"));
        run.output = ZeReadTestFile(m_folder.Path("stdout.txt"));
        return run;
    }

    void SetUp() override
    {
        // The module finds the file by the path of the executable, so the probe is copied and not
        // run in place. Each test can then put its own file beside it, or none.
        m_program = m_folder.Path("editor");
        std::filesystem::copy_file(ZE_RESOURCE_PROBE, m_program);
    }

    ZeTestFolder m_folder;
    std::string m_program;
};
} // namespace

TEST_F(ZeResourceFileTest, ModuleLoadsTheResourceFileBesideTheExecutable)
{
    ZeWriteTestFile(m_folder.Path("about.txt"), "About this program.");
    ZeWriteTestFile(m_folder.Path("def.xml"), "<zerf><resources><resource id=\"resourceabout\" filename=\"about.txt\" "
                                              "compressed=\"1\"/></resources></zerf>");
    // The file's name is the full path of the program with ".zerf" added, so "editor" is paired
    // with "editor.zerf" in the same folder.
    ZeResourceLibrary::BuildToFile(m_folder.ZePath("def.xml"), ResourceLibraryZ(m_program + ".zerf"));

    const Run run = Start();
    EXPECT_EQ(run.result.exitStatus, 7);
    // The line break is part of the text searched for; without it "ENTRIES 1" would also match a
    // count of 10.
    EXPECT_NE(run.output.find("ENTRIES 1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("RESOURCE resourceabout About this program.\n"), std::string::npos) << run.output;
}

TEST_F(ZeResourceFileTest, ProgramStartsWithoutOrWithADamagedResourceFile)
{
    {
        const Run run = Start();
        EXPECT_EQ(run.result.exitStatus, 7);
        EXPECT_NE(run.output.find("ENTRIES 0\n"), std::string::npos) << run.output;
    }
    // The contents are an empty file, one shorter than the 12-byte header, and a full header that
    // announces far more than the 2 bytes after it. The last one gives its length explicitly
    // because of the zero bytes inside. The traced sizes 0, 5 and 14 tell the cases apart.
    const std::string damaged[] = {"", "short", std::string("\0\0\0\0\xff\xff\xff\x7f\4\0\0\0", 12) + "xx"};
    for (const std::string& bytes : damaged)
    {
        SCOPED_TRACE(bytes.size());
        ZeWriteTestFile(m_program + ".zerf", bytes);
        const Run run = Start();
        // The exit status is the same as with a good file: a damaged resource file costs the
        // program its resources but must not keep it from starting.
        EXPECT_EQ(run.result.exitStatus, 7);
        EXPECT_NE(run.output.find("ENTRIES 0\n"), std::string::npos) << run.output;
    }
}

// This test reads the file that the build itself produced, at a path passed in by a macro, so it
// fails when the packing step or its definition is wrong even if the library code is right.
TEST(ZeBuiltResourceFileTest, BuildPacksTheProgramsResourceFile)
{
    ZeResourceLibrary library;
    library.LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
    EXPECT_EQ(library.GetIndex().GetName().ToUTF8(), "zevellumareditor");
    ASSERT_TRUE(library.HasResource(ZeString("ResourceAbout")));
    ZeResourceEntry& about = library.GetResource(ZeString("resourceabout"));
    EXPECT_TRUE(about.IsCompressed());
    // The 17 characters are the sixteen letters of the first line and its line break, so the check
    // covers the whole line without fixing the rest of the text.
    EXPECT_EQ(ResourceLibraryReadAll(about.GetStream()).substr(0, 17), "ZeVellumarEditor\n");
}

TEST_F(ZeResourceLibraryTest, BuiltInLibraryAttachesTheApplicationsBlock)
{
    // The built-in library borrows these bytes and lives longer than this test, so the block must
    // stay in place until the clear hook below has let go of it.
    const std::string bytes = Build();
    ZeResourceLibrary::InstallBuiltIn(bytes.data(), static_cast<int64_t>(bytes.size()));
    const ZeResourceLibraryHooks& hooks = ZeFrameworkGlobals::GetResourceLibraryHooks();
    ASSERT_NE(hooks.hasContent, nullptr);
    // With resources present the module loads no file.
    EXPECT_TRUE(hooks.hasContent());
    ZeResourceLibrary& builtIn = ZeResourceLibrary::BuiltIn();
    EXPECT_TRUE(builtIn.GetDataBlock().IsBorrowed());
    EXPECT_EQ(ResourceLibraryReadAll(builtIn.GetResource(ZeString("resourceabout")).GetStream()), m_plain);

    // The globals' tear-down empties it; the file hook then loads into it.
    hooks.clear();
    EXPECT_FALSE(hooks.hasContent());
    // This load goes to the same built-in object, which now holds its own copy of the data and no
    // longer depends on the block.
    hooks.loadFile(m_folder.ZePath("out.zerf"));
    EXPECT_FALSE(builtIn.GetDataBlock().IsBorrowed());
    EXPECT_EQ(builtIn.GetEntryCount(), 4);

    // A damaged block is refused and leaves the library empty.
    const std::string damaged = bytes.substr(0, bytes.size() - 1);
    ZeExpectFailure([&] { ZeResourceLibrary::InstallBuiltIn(damaged.data(), static_cast<int64_t>(damaged.size())); },
                    "Could not read the required data from stream.", 256);
    EXPECT_FALSE(hooks.hasContent());
    // The hooks are shared by the whole process, so they are set back to empty ones to keep later
    // tests from reaching the built-in library through them.
    ZeFrameworkGlobals::SetResourceLibraryHooks(ZeResourceLibraryHooks());
}
