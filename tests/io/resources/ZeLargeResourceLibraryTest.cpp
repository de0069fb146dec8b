// Tests of large resource libraries: trailer and index, entry streams of every storage form,
// damaged libraries, and the look-up of resources by id.
#include "io/resources/ZeLargeResourceLibrary.h"

#include "io/resources/ZeResourceIdIndex.h"
#include "io/resources/ZeResourceLibrary_Internal.h"
#include "tests/io/ZeIoTestSupport.h"
#include "tests/io/resources/ZeLargeLibraryTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Collects what is left of the stream from its current position, without rewinding, so a caller
// can seek first and check just the tail. It ends at the first Read that gives zero or less.
std::string LargeResourceLibraryReadAll(ZeStream& stream)
{
    std::string bytes;
    // 777 does not divide 300000, so full pieces cover the large block in 386 reads and leave 78
    // bytes for a short last one.
    char piece[777];
    for (int64_t got; (got = stream.Read(piece, sizeof piece)) > 0;)
        bytes.append(piece, static_cast<size_t>(got));
    return bytes;
}

// Makes repeatable text of the letters a to f: the same size and seed give the same bytes, so a
// test can compare content without keeping a file of it. Six letters leave the compressors
// something to shrink.
std::string Patterned(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < size; ++i)
    {
        // The unsigned product wraps modulo 2^32 by definition. The letter comes from the top byte
        // because the low bits of such a generator repeat in short cycles. With seed 3, x becomes
        // 3310558080, its top byte is 197, and 197 % 6 = 5 gives 'f'.
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<char>('a' + ((x >> 24) % 6));
    }
    return bytes;
}

// A library of three files (text, a larger patterned block, an empty file) under the flags.
struct ThreeFiles
{
    std::string text = "Hello, large library.";
    std::string block = Patterned(300000, 3);
    std::string bytes;

    // The members above are initialised in their order before this body runs, so text and block
    // are filled when the writer takes them.
    explicit ThreeFiles(uint32_t flags)
    {
        ZeTestLargeLibraryWriter writer(flags);
        writer.AddEntry(*writer.Index().AddSubItem(ZeString("file")), text);
        writer.AddEntry(*writer.Index().AddSubItem(ZeString("file")), block);
        // Stored uncompressed, the entries start at 0, 21 and 300021. The empty one starts right
        // at the end of the entry data, which is a valid place for a stored entry of size 0.
        writer.AddEntry(*writer.Index().AddSubItem(ZeString("file")), "");
        bytes = writer.Finish();
    }
};

// Counts top-level items from 0. The index must be below their number, as the walk expects an item
// at every step.
ZeXMLElement& Item(ZeLargeResourceLibrary& library, int index)
{
    ZeXMLElement* item = library.GetIndex().GetFirstSubItem();
    while (index-- > 0)
        item = item->GetNext();
    return *item;
}

// Passes if the call throws a ZeException with this code. The message is only printed, not
// compared, since damaged data may be noticed at different points with different texts.
void ExpectCode(const std::function<void()>& call, int32_t code)
{
    try
    {
        call();
        // This records a failure without throwing, so the handler below does not take it for the
        // expected one. Exceptions of other types leave the helper and fail the test.
        ADD_FAILURE() << "no failure";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetCode(), code) << e.GetMessage().ToUTF8();
    }
}
} // namespace

TEST(ZeLargeResourceLibraryTest, LibraryWithoutEntriesIsIndexAndTrailer)
{
    ZeTestFolder folder;
    ZeTestLargeLibraryWriter writer(0, "package");
    writer.Index().SetAttribute("version", 2);
    // With flags 0 the index is stored as plain bytes and there is no entry data, so the whole
    // length of the file can be accounted for.
    const std::string bytes = writer.Finish();
    ZeWriteTestFile(folder.Path("empty.zefs"), bytes);

    ZeLargeResourceLibrary library;
    library.OpenFile(folder.ZePath("empty.zefs"));
    EXPECT_EQ(library.GetIndex().GetName().ToUTF8(), "package");
    EXPECT_EQ(library.GetIndex().GetAttributeString("version", ZeString()).ToUTF8(), "2");
    EXPECT_EQ(library.GetFlags(), 0u);
    EXPECT_EQ(library.GetDataSize(), 0);
    // The file is the index and the 28-byte trailer: digest, index size, flags.
    const uint64_t indexSize = ze::detail::ReadLE64(reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() - 12);
    // The digest takes 16 bytes, the index size 8 and the flags 4, together 28. The size field
    // therefore begins 12 bytes before the end.
    EXPECT_EQ(bytes.size(), indexSize + 28);
}

TEST(ZeLargeResourceLibraryTest, EntriesReadInEveryStorageForm)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
    };
    // The flags are sums of bits: 1 compresses the entries, 2 the index, 4 picks bzip2 over zlib,
    // 8 stands for sequential writing and 16 scrambles zlib data. So 19 is 16 + 2 + 1. The test
    // writer only records bit 8; it changes no stored byte but the flags themselves.
    const Case cases[] = {
        {"stored", 0},
        {"stored, index compressed", 2},
        {"zlib", 1},
        {"folder package", 3},
        {"bzip2 entries", 5},
        {"bzip2 everywhere", 7},
        {"scrambled zlib entries", 17},
        {"product file", 19},
        {"sequential writer flag", 11},
    };
    ZeTestFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ThreeFiles files(c.flags);
        ZeWriteTestFile(folder.Path("lib.zefs"), files.bytes);
        for (const bool mapped : {true, false})
        {
            SCOPED_TRACE(mapped ? "mapped" : "caller's stream");
            // Declared before the library, so the library is destroyed first and does not outlive
            // the stream it reads from.
            ZeTestMemoryReader source(files.bytes);
            ZeLargeResourceLibrary library;
            if (mapped)
                library.OpenFile(folder.ZePath("lib.zefs"));
            else
                library.Open(source);
            EXPECT_EQ(library.GetFlags(), c.flags);
            const std::string expected[] = {files.text, files.block, ""};
            for (int i = 0; i < 3; ++i)
            {
                SCOPED_TRACE(i);
                std::unique_ptr<ZeLargeResourceStream> entry = library.OpenEntry(Item(library, i));
                // The size is that of the unpacked content, whatever the entry takes up in the
                // file.
                EXPECT_EQ(entry->GetSize(), static_cast<int64_t>(expected[i].size()));
                EXPECT_EQ(LargeResourceLibraryReadAll(*entry), expected[i]);
                EXPECT_TRUE(entry->IsEndOfStream());
                char more;
                // A read at the end gives 0. In the stored form the next entry follows directly,
                // so an entry without a limit of its own would run on into it.
                EXPECT_EQ(entry->Read(&more, 1), 0);
            }
        }
    }
}

TEST(ZeLargeResourceLibraryTest, EntriesSeekAndReadAgain)
{
    for (const uint32_t flags : {0u, 3u, 7u})
    {
        SCOPED_TRACE(flags);
        ZeTestFolder folder;
        const ThreeFiles files(flags);
        ZeWriteTestFile(folder.Path("lib.zefs"), files.bytes);
        ZeLargeResourceLibrary library;
        library.OpenFile(folder.ZePath("lib.zefs"));
        std::unique_ptr<ZeLargeResourceStream> entry = library.OpenEntry(Item(library, 1));

        char piece[100];
        entry->Seek(1000, ZeSeekOrigin::Begin);
        EXPECT_EQ(entry->GetPosition(), 1000);
        ASSERT_EQ(entry->Read(piece, 100), 100);
        EXPECT_EQ(std::string(piece, 100), files.block.substr(1000, 100));
        // Backwards: a compressed entry starts again from its first byte.
        entry->Seek(-600, ZeSeekOrigin::Current);
        // The first read ended at 1100, so going back 600 leads to 500.
        ASSERT_EQ(entry->Read(piece, 100), 100);
        EXPECT_EQ(std::string(piece, 100), files.block.substr(500, 100));
        // This is position 299990. Reading the rest leaves the entry at its end, and the next seek
        // has to bring it back to the start from there.
        entry->Seek(-10, ZeSeekOrigin::End);
        EXPECT_EQ(LargeResourceLibraryReadAll(*entry), files.block.substr(files.block.size() - 10));
        entry->Seek(0, ZeSeekOrigin::Begin);
        EXPECT_EQ(LargeResourceLibraryReadAll(*entry), files.block);
    }
}

TEST(ZeLargeResourceLibraryTest, DamagedTrailersAndIndexesAreRefused)
{
    const ThreeFiles files(0);
    const std::string& good = files.bytes;

    // One flipped byte of an index stored as it is: the digest no longer matches.
    const uint64_t indexSize = ze::detail::ReadLE64(reinterpret_cast<const uint8_t*>(good.data()) + good.size() - 12);
    // Taking the trailer and the index off the end leaves the length of the entry data, here
    // 300021, which is where the index begins.
    const size_t indexStart = good.size() - 28 - static_cast<size_t>(indexSize);
    for (size_t at = indexStart; at < good.size() - 28; at += 7)
    {
        SCOPED_TRACE(at);
        std::string damaged = good;
        // Flipping the lowest bit changes the byte whatever its value, so each round really
        // damages the index.
        damaged[at] = static_cast<char>(damaged[at] ^ 1);
        ZeTestMemoryReader reader(damaged);
        ZeLargeResourceLibrary library;
        ZeExpectFailure([&] { library.Open(reader); }, "Resource library file is corrupt.", 256);
    }

    // Index sizes above the cap or beyond the file are refused before anything else is read.
    struct SizeCase
    {
        const char* name;
        uint64_t size;
        const char* text;
    };
    // The middle case is one byte too large: the trailer leaves good.size() - 28 bytes for the
    // index. Its text depends on the length of the file and is made in the loop. The last case
    // checks that the size is reported as an unsigned number, not as -1.
    const SizeCase sizes[] = {
        {"3 MB", 3u << 20, "3145728"},
        {"beyond the file", good.size() - 27, nullptr},
        {"all bits", ~uint64_t(0), "18446744073709551615"},
    };
    for (const SizeCase& c : sizes)
    {
        SCOPED_TRACE(c.name);
        std::string damaged = good;
        // Overwrites just the 8 size bytes; the length, the digest and the 4 flag bytes behind
        // them stay as they were.
        damaged.replace(good.size() - 12, 8, ZeTestLargeLibraryWriter::LE(c.size, 8));
        ZeTestMemoryReader reader(damaged);
        ZeLargeResourceLibrary library;
        const std::string text = c.text ? c.text : std::to_string(c.size);
        ZeExpectFailure([&] { library.Open(reader); },
                        "Invalid large resource library format (incorrect definition size " + text + ").", 256);
    }

    // Cut off anywhere: always a failure of the stored data, never a read outside it.
    for (size_t cut = 0; cut < good.size(); cut += (cut < 64 || cut > good.size() - 64) ? 1 : 4099)
    {
        SCOPED_TRACE(cut);
        // The first 64 lengths are each tried, among them the empty file and those too short for a
        // trailer. In longer pieces, whatever bytes now stand last are read as the trailer.
        ZeTestMemoryReader reader(good.substr(0, cut));
        ZeLargeResourceLibrary library;
        ExpectCode([&] { library.Open(reader); }, 256);
    }

    // A wrong scramble or compression flag is caught.
    const ThreeFiles product(19);
    // Flags 3 drop the scrambling, 7 ask for bzip2 and 1 takes the compressed index for a plain
    // one. The digest covers the uncompressed tree, so packed bytes taken as the tree do not match
    // it.
    for (const uint32_t flags : {3u, 7u, 1u})
    {
        SCOPED_TRACE(flags);
        std::string damaged = product.bytes;
        damaged.replace(damaged.size() - 4, 4, ZeTestLargeLibraryWriter::LE(flags, 4));
        ZeTestMemoryReader reader(damaged);
        ZeLargeResourceLibrary library;
        ExpectCode([&] { library.Open(reader); }, 256);
    }
}

TEST(ZeLargeResourceLibraryTest, EntriesOutsideTheEntryDataAreRefused)
{
    struct Case
    {
        const char* name;
        int64_t start;
        int64_t size;
        uint32_t flags;
    };
    // The entry data is 10 bytes long.
    const Case cases[] = {
        {"stored past the end", 8, 3, 0},
        {"stored start past the end", 11, 0, 0},
        {"stored reaching into the index", 0, 11, 0},
        {"negative start", -1, 2, 0},
        {"negative size", 0, -5, 0},
        {"huge size", 2, INT64_MAX, 0},
        {"compressed at the end", 10, 5, 1},
        {"compressed past the end", 12, 5, 1},
        {"compressed negative start", -4, 5, 3},
    };
    // A stored entry is judged by start and size, a compressed one by its start, as its size is
    // the unpacked one. Start 10 is thus refused for a compressed entry, which needs bytes to
    // unpack, though an empty stored entry may lie there. For the huge size, adding the start of 2
    // would overflow; it has to be compared with the 8 bytes left.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestLargeLibraryWriter writer(c.flags);
        writer.AddRaw("0123456789");
        ZeXMLElement* item = writer.Index().AddSubItem(ZeString("file"));
        // Set by hand, since AddEntry would record a range that fits.
        item->SetAttribute("filestart", c.start);
        item->SetAttribute("filesize", c.size);
        const std::string bytes = writer.Finish();
        for (const bool mapped : {true, false})
        {
            ZeTestFolder folder;
            ZeWriteTestFile(folder.Path("lib.zefs"), bytes);
            ZeTestMemoryReader reader(bytes);
            ZeLargeResourceLibrary library;
            if (mapped)
                library.OpenFile(folder.ZePath("lib.zefs"));
            else
                library.Open(reader);
            // The library itself opens without complaint; a bad range is refused only when its
            // entry is opened.
            ZeExpectFailure([&] { library.OpenEntry(*library.GetIndex().GetFirstSubItem()); },
                            "Invalid file contents. An entry lies outside the resource library's entry data.", 256);
        }
    }

    // A stored entry that ends exactly at the end of the entry data is whole.
    ZeTestLargeLibraryWriter writer(0);
    writer.AddRaw("0123456789");
    ZeXMLElement* item = writer.Index().AddSubItem(ZeString("file"));
    item->SetAttribute("filestart", int64_t(7));
    item->SetAttribute("filesize", int64_t(3));
    ZeTestMemoryReader reader(writer.Finish());
    ZeLargeResourceLibrary library;
    library.Open(reader);
    // The temporary pointer lives until the whole expression ends, so the stream is valid while it
    // is read.
    EXPECT_EQ(LargeResourceLibraryReadAll(*library.OpenEntry(*library.GetIndex().GetFirstSubItem())), "789");

    // A compressed entry whose data is cut at the end of the entry data fails as damaged data
    // instead of reading on into the index.
    ZeTestLargeLibraryWriter cut(1);
    ZeXMLElement* whole = cut.Index().AddSubItem(ZeString("file"));
    cut.AddEntry(*whole, Patterned(5000, 9));
    // AddEntry recorded start 0. With 20, reading begins inside the compressed data while the item
    // still promises 5000 bytes.
    whole->SetAttribute("filestart", int64_t(20));
    ZeTestMemoryReader cutReader(cut.Finish());
    ZeLargeResourceLibrary cutLibrary;
    cutLibrary.Open(cutReader);
    // Opening and reading share one call, so the failure may come from either.
    ExpectCode([&] { LargeResourceLibraryReadAll(*cutLibrary.OpenEntry(*cutLibrary.GetIndex().GetFirstSubItem())); },
               256);

    // Items without their attributes.
    ZeXMLElement bare(ZeString("file"));
    // The attributes are asked for in the order filestart, filesize. A missing one is reported
    // with code 0, not with the 256 of damaged files.
    ZeExpectFailure([&] { library.OpenEntry(bare); }, "Could not find required attribute (filestart).", 0);
    bare.SetAttribute("filestart", int64_t(0));
    ZeExpectFailure([&] { library.OpenEntry(bare); }, "Could not find required attribute (filesize).", 0);
}

// ---- Look-up by id --------------------------------------------------------------------------------

namespace
{
// A library whose items differ in name, id and place, to show which of them each way of indexing
// takes in.
struct IdLibrary
{
    std::string bytes;
    IdLibrary()
    {
        ZeTestLargeLibraryWriter writer(3, "library");
        ZeXMLElement* resources = writer.Index().AddSubItem(ZeString("resources"));
        ZeXMLElement* a = resources->AddSubItem(ZeString("resource"));
        a->SetAttribute("id", "Sample44100");
        writer.AddEntry(*a, "forty-four");
        ZeXMLElement* b = resources->AddSubItem(ZeString("Resource2"));
        // The id is stored as a number, yet the look-up uses the text "48000".
        b->SetAttribute("id", 48000);
        writer.AddEntry(*b, "forty-eight");
        // An item without an id must not disturb the indexing of its neighbours.
        ZeXMLElement* nameless = resources->AddSubItem(ZeString("resource"));
        writer.AddEntry(*nameless, "no id");
        ZeXMLElement* other = resources->AddSubItem(ZeString("other"));
        other->SetAttribute("id", "elsewhere");
        writer.AddEntry(*other, "not a resource");
        ZeXMLElement* deep = writer.Index().AddSubItem(ZeString("group"))->AddSubItem(ZeString("item"));
        deep->SetAttribute("id", "deep");
        writer.AddEntry(*deep, "deep down");
        bytes = writer.Finish();
    }
};
} // namespace

TEST(ZeResourceIdIndexTest, IndexedResourcesOpenByIdIgnoringCase)
{
    const IdLibrary data;
    ZeTestMemoryReader reader(data.bytes);
    ZeLargeResourceLibrary library;
    library.Open(reader);

    ZeResourceIdIndex index;
    index.IndexResources(library);
    EXPECT_TRUE(index.HasResource(ZeString("sample44100")));
    EXPECT_TRUE(index.HasResource(ZeString("48000")));
    // This item does lie under "resources", but its name is "other". The "deep" item lies in
    // another branch. Both are left out here and found after IndexAll.
    EXPECT_FALSE(index.HasResource(ZeString("elsewhere")));
    EXPECT_FALSE(index.HasResource(ZeString("deep")));
    EXPECT_EQ(LargeResourceLibraryReadAll(index.OpenResource(ZeString("SAMPLE44100"))), "forty-four");
    ZeXMLElement* first = index.GetOpenItem();
    EXPECT_EQ(LargeResourceLibraryReadAll(index.OpenResource(ZeString("48000"))), "forty-eight");
    // Opening a second resource replaces the open one, so the open item changes with it.
    EXPECT_NE(index.GetOpenItem(), first);

    // An unknown id closes the open resource before it fails.
    ZeExpectFailure([&] { index.OpenResource(ZeString("44100")); }, "Resource \"44100\" does not exist.", 0);
    EXPECT_EQ(index.GetOpenItem(), nullptr);

    index.IndexAll(library);
    EXPECT_TRUE(index.HasResource(ZeString("DEEP")));
    EXPECT_TRUE(index.HasResource(ZeString("elsewhere")));
    EXPECT_EQ(LargeResourceLibraryReadAll(index.OpenResource(ZeString("Deep"))), "deep down");
    index.CloseResource();
    EXPECT_EQ(index.GetOpenItem(), nullptr);
}

TEST(ZeResourceIdIndexTest, LibraryWithoutResourcesGetsAnEmptyList)
{
    ZeTestLargeLibraryWriter writer(0, "bare");
    ZeTestMemoryReader reader(writer.Finish());
    ZeLargeResourceLibrary library;
    library.Open(reader);
    ZeResourceIdIndex index;
    index.IndexResources(library);
    // Indexing added the missing "resources" item to the library's tree in memory. The assertion
    // stops the test before the next line would use a null pointer.
    ASSERT_NE(library.GetIndex().FindSubItem(ZeString("resources")), nullptr);
    EXPECT_EQ(library.GetIndex().FindSubItem(ZeString("resources"))->GetSubItemCount(), 0);
    EXPECT_FALSE(index.HasResource(ZeString("")));
}
