// Tests of writing large resource libraries: entries, parallel and sequential compression, index rewriting and
// definition files.
#include "core/ZeException.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "tests/io/ZeIoTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace
{
using Lib = ZeLargeResourceLibrary;

// Repeatable bytes that are partly compressible: about one in seven can take any value, the others
// are a, b or c. The standard fixes the output of mt19937, so a seed gives the same content on
// each run and platform.
std::string Noise(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() % 7 == 0 ? random() : 'a' + random() % 3);
    return bytes;
}

// Adds an item whose path is relative to the base folder of the write. The item is returned so
// that callers can nest others in it or give it more attributes.
ZeXMLElement* LargeResourceWriterItem(ZeXMLElement& parent, const char* kind, const std::string& path)
{
    ZeXMLElement* item = parent.AddSubItem(ZeString::FromUTF8(kind));
    item->SetAttribute(ZeHashedString("path"), ZeVariant(ZeString::FromUTF8(path)));
    return item;
}

std::string Path(ZeXMLElement& item)
{
    return item.GetRequiredAttribute(ZeHashedString("path")).ToString().ToUTF8();
}

// Reads exactly the size the entry claims, then tries for one byte more, so that content which is
// too short or too long is noticed.
std::string ReadEntry(Lib& library, ZeXMLElement& item)
{
    std::unique_ptr<ZeLargeResourceStream> entry = library.OpenEntry(item);
    std::string bytes(static_cast<size_t>(entry->GetSize()), '\0');
    // An empty entry has nothing to fetch, so only the probe below reads from it.
    if (!bytes.empty())
        entry->ReadExactly(bytes.data(), entry->GetSize());
    char more;
    EXPECT_EQ(entry->Read(&more, 1), 0);
    return bytes;
}

/// A folder of files in nested "dir" items, and what each "file" item must read back.
struct Source
{
    ZeTestFolder folder;
    ZeXMLElement index{ZeString("Files")};
    // Keyed by path, so each path may be used once: two items with the same path would share an
    // entry here, and the count in ExpectEntries would no longer match.
    std::map<std::string, std::string> contents;

    void File(ZeXMLElement& parent, const std::string& path, std::string bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(folder.Path(path)).parent_path());
        ZeWriteTestFile(folder.Path(path), bytes);
        LargeResourceWriterItem(parent, "file", path);
        // The bytes are moved away last, after they have been written to the file.
        contents[path] = std::move(bytes);
    }
};

/// Opens the library file and checks every "file" item against the source, byte for byte.
void ExpectEntries(const std::string& libraryPath, Source& source)
{
    Lib library;
    library.OpenFile(ZeString::FromUTF8(libraryPath));
    int count = 0;
    for (ZeXMLTreeIterator walk(library.GetIndex()); walk.Next();)
    {
        ZeXMLElement& item = *walk.GetCurrent();
        if (item.GetName().ToUTF8() != "file")
        {
            // Only "file" items carry data; a start position on a "dir" item would mean that the
            // writer had stored something for it.
            EXPECT_FALSE(item.HasAttribute(ZeHashedString("filestart")));
            continue;
        }
        SCOPED_TRACE(Path(item));
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of content. A
        // path the source does not know makes at() throw.
        EXPECT_TRUE(ReadEntry(library, item) == source.contents.at(Path(item)));
        ++count;
    }
    // The loop checks only the items it meets, so the count is what reveals a missing one.
    EXPECT_EQ(count, static_cast<int>(source.contents.size()));
}

// Packs the source into a file and closes it before returning, so that the tests open a finished
// library.
void WriteFile(Source& source, const std::string& libraryPath, uint32_t flags)
{
    ZeFileStream file(ZeString::FromUTF8(libraryPath), ZeFileStream::kWrite | ZeFileStream::kCreate);
    Lib::Write(source.folder.ZePath(), source.index, file, flags);
    file.Close();
}

/// A provider whose streams fail after some bytes.
class FailingProvider : public ZeResourceSourceProvider
{
    // Opening this source succeeds, but its first Read throws. The failure thus arises while an
    // entry is being packed, not while its source is looked up.
    class Failing : public ZeTestMemoryReader
    {
    public:
        Failing()
            : ZeTestMemoryReader(std::string(100, 'x'))
        {
        }
        int64_t Read(void*, int64_t) override { throw ZeException("", "Broken source.", ZeErrorCode::InvalidContent); }
    };

public:
    std::unique_ptr<ZeStream> OpenSource(const ZeString&, ZeXMLElement& item) override
    {
        // The root item has no parent. Returning null tells the writer that an item has no data,
        // which is not an error.
        if (!item.GetParent())
            return nullptr;
        if (item.GetName().ToUTF8() == "bad")
            return std::make_unique<Failing>();
        return std::make_unique<ZeTestMemoryReader>("good");
    }
};

// Gives no item a source, so the library consists of the tree alone.
class NothingProvider : public ZeResourceSourceProvider
{
public:
    std::unique_ptr<ZeStream> OpenSource(const ZeString&, ZeXMLElement&) override { return nullptr; }
};
} // namespace

TEST(ZeLargeResourceWriter, WrittenEntriesReadBackInEveryForm)
{
    Source source;
    source.File(source.index, "empty.txt", "");
    source.File(source.index, "small.txt", "hello");
    ZeXMLElement* dir = LargeResourceWriterItem(source.index, "dir", "sub");
    // This is 1052897 bytes, a little over one mebibyte, so it does not end on a round block size.
    source.File(*dir, "sub/big.bin", Noise(1048576 + 4321, 1));
    ZeXMLElement* deeper = LargeResourceWriterItem(*dir, "dir", "sub/deeper");
    source.File(*deeper, "sub/deeper/mid.bin", Noise(70000, 2));
    source.File(source.index, "last.txt", "the last one");

    const uint32_t table[] = {
        0,
        Lib::kCompressedIndex,
        Lib::kCompressedEntries | Lib::kCompressedIndex,
        Lib::kCompressedEntries | Lib::kCompressedIndex | Lib::kSequential,
        Lib::kCompressedEntries | Lib::kCompressedIndex | Lib::kBzip2,
        Lib::kCompressedEntries | Lib::kCompressedIndex | Lib::kBzip2 | Lib::kSequential,
        Lib::kCompressedEntries | Lib::kCompressedIndex | Lib::kScrambled,
        Lib::kCompressedEntries | Lib::kScrambled | Lib::kSequential,
    };
    for (uint32_t flags : table)
    {
        SCOPED_TRACE(flags);
        // The library lies in the source folder but is not packed, as only items of the index are.
        // The same path serves every round, and since the trailer is found from the end of the
        // file, no bytes of a longer earlier library may remain behind it.
        const std::string path = source.folder.Path("out.zefs");
        WriteFile(source, path, flags);
        Lib library;
        library.OpenFile(ZeString::FromUTF8(path));
        EXPECT_EQ(library.GetFlags(), flags);
        ExpectEntries(path, source);
    }
}

TEST(ZeLargeResourceWriter, ManyEntriesInBatchesReadBackTheSame)
{
    Source source;
    // The sizes run from 0 to 14453 bytes in steps of 97, so the first entry is empty and
    // neighbours differ in length.
    for (int i = 0; i < 150; ++i)
        source.File(source.index, "f" + std::to_string(i) + ".bin", Noise(static_cast<size_t>(i * 97), i));
    for (uint32_t flags : {Lib::kCompressedEntries | Lib::kCompressedIndex,
                           Lib::kCompressedEntries | Lib::kCompressedIndex | Lib::kBzip2})
    {
        SCOPED_TRACE(flags);
        WriteFile(source, source.folder.Path("first.zefs"), flags);
        ExpectEntries(source.folder.Path("first.zefs"), source);
        // The same index object is written a second time, so whatever the first write left in it
        // must not disturb the next.
        WriteFile(source, source.folder.Path("second.zefs"), flags);
        ExpectEntries(source.folder.Path("second.zefs"), source);
    }
}

TEST(ZeLargeResourceWriter, SequentialEntriesLieInTreeOrder)
{
    Source source;
    ZeXMLElement* dir = LargeResourceWriterItem(source.index, "dir", "d");
    source.File(*dir, "d/a", Noise(5000, 3));
    source.File(source.index, "b", Noise(6000, 4));
    source.File(*dir, "d/c", Noise(7000, 5)); // after "b" in the tree, though added later
    WriteFile(source, source.folder.Path("seq.zefs"), Lib::kCompressedEntries | Lib::kSequential);

    Lib library;
    library.OpenFile(source.folder.ZePath("seq.zefs"));
    // Starting at -1 lets the first entry lie at 0 and still pass the strict comparison.
    int64_t previous = -1;
    std::vector<std::string> order;
    for (ZeXMLTreeIterator walk(library.GetIndex()); walk.Next();)
        if (walk.GetCurrent()->HasAttribute(ZeHashedString("filestart")))
        {
            // Called without a name, GetAttribute gives the value that HasAttribute has just
            // found.
            const int64_t start = walk.GetCurrent()->GetAttribute().ToInt64();
            // None of the three files is empty, so each entry must start behind the one before it.
            EXPECT_GT(start, previous);
            previous = start;
            order.push_back(Path(*walk.GetCurrent()));
        }
    // The files were added as a, b, c, but "d/c" belongs to the folder that stands before "b" in
    // the tree.
    EXPECT_EQ(order, (std::vector<std::string>{"d/a", "d/c", "b"}));
    EXPECT_EQ(library.GetIndex()
                  .GetFirstSubItem()
                  ->GetFirstSubItem()
                  ->GetRequiredAttribute(ZeHashedString("filestart"))
                  .ToInt64(),
              0);
}

TEST(ZeLargeResourceWriter, ParallelEntriesLieInTreeOrderAndRepeatByteForByte)
{
    // A slow first entry and many quick ones behind it: the quick ones finish first on other
    // workers, yet every block must follow the tree, so that the same content gives the same file.
    Source source;
    source.File(source.index, "big.bin", Noise(3 * 1048576, 11));
    for (int i = 0; i < 40; ++i)
        source.File(source.index, "small" + std::to_string(i) + ".bin", Noise(static_cast<size_t>(200 + i), i));
    // Without the sequential flag the entries may be compressed side by side.
    const uint32_t flags = Lib::kCompressedEntries | Lib::kCompressedIndex | Lib::kScrambled;
    WriteFile(source, source.folder.Path("one.zefs"), flags);
    WriteFile(source, source.folder.Path("two.zefs"), flags);
    ExpectEntries(source.folder.Path("one.zefs"), source);

    Lib library;
    library.OpenFile(source.folder.ZePath("one.zefs"));
    int64_t previous = -1;
    for (ZeXMLTreeIterator walk(library.GetIndex()); walk.Next();)
        if (walk.GetCurrent()->HasAttribute(ZeHashedString("filestart")))
        {
            SCOPED_TRACE(Path(*walk.GetCurrent()));
            const int64_t start = walk.GetCurrent()->GetAttribute().ToInt64();
            // The small files hold 200 to 239 bytes, so no two entries can share a start.
            EXPECT_GT(start, previous);
            previous = start;
        }
    // The index records the start positions, so entries placed in another order would change both
    // the data and the index.
    EXPECT_TRUE(ZeReadTestFile(source.folder.Path("one.zefs")) == ZeReadTestFile(source.folder.Path("two.zefs")));
}

TEST(ZeLargeResourceWriter, LibraryStartsAtTheOutputPosition)
{
    Source source;
    source.File(source.index, "a.txt", "alpha");
    source.File(source.index, "b.txt", Noise(3000, 6));
    ZeMemoryStream output;
    // These four bytes belong to the surrounding file. Start positions must count from the
    // beginning of the library: counted from that of the stream, the first entry would be at 4 and
    // not at 0, and reading it below would go wrong.
    output.Write("HOST", 4);
    Lib::Write(source.folder.ZePath(), source.index, output, Lib::kCompressedEntries | Lib::kCompressedIndex);
    const std::string all(reinterpret_cast<const char*>(output.GetData()), static_cast<size_t>(output.GetSize()));
    ASSERT_EQ(all.substr(0, 4), "HOST");
    ZeTestMemoryReader library(all.substr(4));
    Lib reader;
    reader.Open(library);
    // The tree has a single level, so following the siblings reaches every entry.
    for (ZeXMLElement* item = reader.GetIndex().GetFirstSubItem(); item; item = item->GetNext())
        EXPECT_TRUE(ReadEntry(reader, *item) == source.contents.at(Path(*item)));
}

TEST(ZeLargeResourceWriter, TreeWithoutBytesIsIndexAndTrailer)
{
    ZeXMLElement index(ZeString("Files"));
    // The extra attribute means nothing to the writer, but has to come back with the tree.
    LargeResourceWriterItem(index, "file", "a")->SetAttribute(ZeHashedString("extra"), ZeVariant(int32_t(5)));
    LargeResourceWriterItem(index, "dir", "b");
    NothingProvider nothing;
    for (uint32_t flags : {0u, Lib::kCompressedEntries | Lib::kCompressedIndex})
    {
        ZeMemoryStream output;
        Lib::Write(ZeString(), index, output, nothing, flags);
        ZeMemoryStream saved;
        index.SaveToStream(saved, true);
        // The sizes can be compared only for an index stored as it is; a compressed one has a
        // length of its own.
        if (!(flags & Lib::kCompressedIndex))
        {
            EXPECT_EQ(output.GetSize(), saved.GetSize() + Lib::kTrailerSize);
        }
        Lib library;
        library.Open(output);
        EXPECT_EQ(library.GetDataSize(), 0);
        EXPECT_EQ(library.GetIndex().SaveToString().ToUTF8(), index.SaveToString().ToUTF8());
    }
}

TEST(ZeLargeResourceWriter, FailingEntryFailsTheWrite)
{
    ZeXMLElement index(ZeString("Files"));
    // The bad item stands at 70 of 100, so there are good entries both before and behind it.
    for (int i = 0; i < 100; ++i)
        index.AddSubItem(ZeString::FromUTF8(i == 70 ? "bad" : "good"));
    FailingProvider provider;
    for (uint32_t flags : {Lib::kCompressedEntries, Lib::kCompressedEntries | Lib::kSequential, 0u})
    {
        SCOPED_TRACE(flags);
        ZeMemoryStream output;
        // The source's own message and code must reach the caller in all three ways of writing:
        // parallel, sequential and stored.
        ZeExpectFailure([&] { Lib::Write(ZeString(), index, output, provider, flags); }, "Broken source.", 256);
    }
}

TEST(ZeLargeResourceWriter, RewriteIndexReplacesTheTrailer)
{
    Source source;
    for (int i = 0; i < 20; ++i)
        source.File(source.index, "file" + std::to_string(i) + ".txt", Noise(1000 + i, i));
    const std::string path = source.folder.Path("lib.zefs");
    WriteFile(source, path, Lib::kCompressedEntries | Lib::kCompressedIndex);

    Lib library;
    library.OpenFile(ZeString::FromUTF8(path));
    const int64_t dataSize = library.GetDataSize();
    ZeXMLElement index;
    // Copies the tree through its text form, so the changes below leave the index of the open
    // library alone.
    index.LoadFromString(library.GetIndex().SaveToString());
    // A shorter index: half the items go, the rest keep their places and get a mark.
    ZeXMLElement* item = index.GetFirstSubItem();
    for (int i = 0; item; ++i)
    {
        // The next item is fetched first, because the current one may be removed from the tree
        // below.
        ZeXMLElement* next = item->GetNext();
        if (i % 2)
        {
            // The path is read while the item is still in the tree. Erasing it lowers the number
            // of files that ExpectEntries looks for from 20 to 10.
            source.contents.erase(Path(*item));
            index.RemoveSubItem(item);
        }
        else
            item->SetAttribute(ZeHashedString("mark"), ZeVariant(int32_t(i)));
        item = next;
    }
    Lib::RewriteIndex(ZeString::FromUTF8(path), index);

    ExpectEntries(path, source);
    Lib reread;
    reread.OpenFile(ZeString::FromUTF8(path));
    // Removing items does not pack the entry data: its size stays the same, and with it the start
    // positions of the items that are left.
    EXPECT_EQ(reread.GetDataSize(), dataSize);
    EXPECT_EQ(reread.GetIndex().SaveToString().ToUTF8(), index.SaveToString().ToUTF8());
    // The first item was number 0 and was kept, so its mark is 0.
    EXPECT_EQ(reread.GetIndex().GetFirstSubItem()->GetRequiredAttribute(ZeHashedString("mark")).ToInt(), 0);
}

TEST(ZeLargeResourceWriter, RewriteIndexRefusesDamagedFilesAndKeepsThem)
{
    ZeTestFolder folder;
    // The lengths are given explicitly because the strings contain zero bytes, at which a plain
    // literal would end. The size field holds 2097153, one more than 2 MiB.
    const std::string tooLarge = std::string(40, 'd') + std::string(16, '\0') +
                                 std::string("\x01\x00\x20\x00\x00\x00\x00\x00", 8) +
                                 std::string("\x02\x00\x00\x00", 4);
    // This file is nothing but a 28-byte trailer, so it has no room for the 64 bytes of index that
    // it claims.
    const std::string beyond =
        std::string(16, '\0') + std::string("\x40\x00\x00\x00\x00\x00\x00\x00", 8) + std::string("\x02\x00\x00\x00", 4);
    ZeXMLElement index(ZeString("Files"));
    for (const auto& [bytes, message] :
         {std::pair{tooLarge,
                    std::string("Invalid large resource library format (incorrect definition size 2097153).")},
          std::pair{beyond, std::string("Invalid large resource library format (incorrect definition size 64).")}})
    {
        ZeWriteTestFile(folder.Path("bad.zefs"), bytes);
        ZeExpectFailure([&] { Lib::RewriteIndex(folder.ZePath("bad.zefs"), index); }, message, 256);
        // The size must be checked before anything is written, or the refused file would already
        // have been changed.
        EXPECT_TRUE(ZeReadTestFile(folder.Path("bad.zefs")) == bytes);
    }
    // Five bytes cannot hold a trailer. Only the type of the failure is fixed here, not its text
    // or code.
    ZeWriteTestFile(folder.Path("short.zefs"), "short");
    EXPECT_THROW(Lib::RewriteIndex(folder.ZePath("short.zefs"), index), ZeException);
    EXPECT_EQ(ZeReadTestFile(folder.Path("short.zefs")), "short");
}

TEST(ZeLargeResourceWriter, DefinitionFileWritesItsFolder)
{
    Source source;
    source.File(source.index, "one.txt", "first");
    ZeXMLElement* dir = LargeResourceWriterItem(source.index, "dir", "sub");
    source.File(*dir, "sub/two.txt", Noise(9000, 9));
    // The definition is saved beside the files it names, which lets its own folder serve as the
    // base.
    source.index.SaveToFile(source.folder.ZePath("files.def"), false);
    ZeFileResourceProvider files;
    // An empty base folder is the definition's own folder.
    Lib::WriteFromDefinitionFile(ZeString(), source.folder.ZePath("files.def"), source.folder.ZePath("lib.zefs"), files,
                                 Lib::kCompressedEntries | Lib::kCompressedIndex);
    ExpectEntries(source.folder.Path("lib.zefs"), source);
}

TEST(ZeLargeResourceWriter, DefinitionEntriesLeavingTheFolderAreRefused)
{
    ZeTestFolder outside;
    ZeWriteTestFile(outside.Path("secret.txt"), "secret");
    ZeTestFolder folder;
    std::filesystem::create_directories(folder.Path("base"));
    ZeWriteTestFile(folder.Path("base/inside.txt"), "inside");
    // This throws where the platform or the account does not allow symbolic links, and the test
    // then fails at this point.
    std::filesystem::create_symlink(outside.Path("secret.txt"), folder.Path("base/link.txt"));
    std::filesystem::create_directories(folder.Path("base/folder"));
    // An existing target shows whether a refused definition has touched it.
    ZeWriteTestFile(folder.Path("lib.zefs"), "the old library");

    // Two names climb out of the base folder to the target itself, one of them by way of a folder
    // "a" that does not exist. One is an absolute path, one a link inside the base that leads
    // outside, and the last is a folder where a file is needed.
    const std::string names[] = {"../lib.zefs", outside.Path("secret.txt"), "a/../../lib.zefs", "link.txt", "folder"};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        ZeXMLElement index(ZeString("Files"));
        // A valid entry comes first, so the writer has something to pack before it meets the bad
        // one.
        LargeResourceWriterItem(index, "file", "inside.txt");
        LargeResourceWriterItem(index, "file", name);
        index.SaveToFile(folder.ZePath("base/files.def"), false);
        ZeFileResourceProvider files;
        for (uint32_t flags : {0u, Lib::kCompressedEntries})
        {
            try
            {
                Lib::WriteFromDefinitionFile(folder.ZePath("base"), folder.ZePath("base/files.def"),
                                             folder.ZePath("lib.zefs"), files, flags);
                ADD_FAILURE() << "the definition was written";
            }
            catch (const ZeException& e)
            {
                EXPECT_EQ(e.GetCode(), 256);
            }
            // Holds for both flags: the old library stays as it was although the first item could
            // have been packed.
            EXPECT_EQ(ZeReadTestFile(folder.Path("lib.zefs")), "the old library");
        }
    }
}

TEST(ZeLargeResourceWriter, SourcePathWinsOverPath)
{
    Source source;
    // Written directly, since Source::File would also add an item for it.
    ZeWriteTestFile(source.folder.Path("real.bin"), "real bytes");
    ZeXMLElement* item = LargeResourceWriterItem(source.index, "file", "shown.bin");
    item->SetAttribute(ZeHashedString("srcpath"), ZeVariant(ZeString("real.bin")));
    // No file "shown.bin" exists, so using the path as the source could not give these bytes. The
    // content is still looked up by the path that the library shows.
    source.contents["shown.bin"] = "real bytes";
    WriteFile(source, source.folder.Path("lib.zefs"), Lib::kCompressedIndex);
    ExpectEntries(source.folder.Path("lib.zefs"), source);
}

TEST(ZeLargeResourceWriter, PackFolderTwiceReplacesThePackage)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("a.txt"), "alpha");
    std::filesystem::create_directories(folder.Path("sub/deeper"));
    std::filesystem::create_directories(folder.Path("empty"));
    ZeWriteTestFile(folder.Path("sub/b.bin"), Noise(200000, 11));
    ZeWriteTestFile(folder.Path("sub/deeper/c.txt"), "gamma");
    // From the second round on, the folder already holds the package of the round before, which
    // must be replaced and not packed into the new one.
    for (bool compress : {true, false, true})
    {
        SCOPED_TRACE(compress);
        Lib::PackFolder(folder.ZePath(), compress);
        // Destroyed at the end of each round, so this library no longer holds the package when the
        // next PackFolder replaces it.
        Lib library;
        library.OpenFile(folder.ZePath(".zefiles.zefs"));
        // The index is compressed in both cases (2); the entries add 1 only when asked for.
        EXPECT_EQ(library.GetFlags(), compress ? 3u : 2u);
        EXPECT_EQ(library.GetIndex().GetName().ToUTF8(), "Files");
        std::vector<std::string> seen;
        for (ZeXMLTreeIterator walk(library.GetIndex()); walk.Next();)
            if (walk.GetCurrent()->GetParent())
                seen.push_back(walk.GetCurrent()->GetName().ToUTF8() + " " + Path(*walk.GetCurrent()));
        // An item precedes its children, and the empty folder has an item of its own. The package
        // does not appear, though it lies in the same folder.
        EXPECT_EQ(seen, (std::vector<std::string>{"file a.txt", "dir empty", "dir sub", "file sub/b.bin",
                                                  "dir sub/deeper", "file sub/deeper/c.txt"}));
        // A new folder for each round, so the files checked below can only come from this
        // extraction.
        ZeTestFolder out;
        library.ExtractAll(out.ZePath(), nullptr);
        EXPECT_EQ(ZeReadTestFile(out.Path("a.txt")), "alpha");
        EXPECT_TRUE(ZeReadTestFile(out.Path("sub/b.bin")) == ZeReadTestFile(folder.Path("sub/b.bin")));
        EXPECT_EQ(ZeReadTestFile(out.Path("sub/deeper/c.txt")), "gamma");
        // An empty folder has no data, so it can be restored only from its item in the index.
        EXPECT_TRUE(std::filesystem::is_directory(out.Path("empty")));
        EXPECT_FALSE(std::filesystem::exists(out.Path(".zefiles.zefs")));
    }
}
