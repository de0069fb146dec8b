// libFuzzer target: packages (large resource libraries) made of arbitrary entry data and an
// arbitrary index, opened, read entry by entry and extracted into a scratch folder.
//
// An input is: one byte of library flags, four bytes (little-endian) giving how many of the
// following bytes are entry data, the entry data, then the index in any form the tree loader
// reads (XML text included). The target adds what a package writer adds (the index compressed
// when the flags say so, its MD5 digest, its size and the flags), so that the fuzzer spends its
// time past the digest. Whatever opens must read every entry and extract into the scratch folder
// only: a file written anywhere else aborts.
//
// With ZE_FUZZ_WRITE_SEEDS=folder the target writes its seed inputs there and ends.
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "io/ZeBZIP2Stream.h"
#include "io/ZeHashStream.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr uint32_t kFlagMask = ZeLargeResourceLibrary::kCompressedEntries | ZeLargeResourceLibrary::kCompressedIndex |
                               ZeLargeResourceLibrary::kBzip2 | ZeLargeResourceLibrary::kScrambled;
/// What one entry may yield before the target stops reading it (a small input can inflate a lot).
constexpr int64_t kEntryReadLimit = int64_t(8) << 20;
/// Extraction writes files: only packages whose entries are all this small are extracted.
constexpr int64_t kExtractLimit = int64_t(1) << 20;

void PutLE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutLE64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

/// The stored form of the index: the bytes as given, or compressed the way the flags ask.
std::vector<uint8_t> StoredIndex(const uint8_t* index, size_t size, uint32_t flags)
{
    if (!(flags & ZeLargeResourceLibrary::kCompressedIndex))
        return std::vector<uint8_t>(index, index + size);
    ZeMemoryStream out;
    if (flags & ZeLargeResourceLibrary::kBzip2)
    {
        ZeBZIP2Stream bzip2(&out, true, 100);
        bzip2.Write(index, static_cast<int64_t>(size));
        bzip2.Finish();
        bzip2.Close();
    }
    else
    {
        ZeZLIBStream zlib;
        zlib.SetScramble((flags & ZeLargeResourceLibrary::kScrambled) != 0);
        zlib.Open(&out, true, 100);
        zlib.Write(index, static_cast<int64_t>(size));
        zlib.Finish();
        zlib.Close();
    }
    const auto* bytes = static_cast<const uint8_t*>(out.GetData());
    return std::vector<uint8_t>(bytes, bytes + out.GetSize());
}

/// The package file an input stands for.
std::vector<uint8_t> MakePackage(const uint8_t* data, size_t size)
{
    if (size < 5)
        return {};
    const uint32_t flags = data[0] & kFlagMask;
    uint32_t dataSize = 0;
    std::memcpy(&dataSize, data + 1, 4);
    data += 5;
    size -= 5;
    dataSize = static_cast<uint32_t>(std::min<size_t>(dataSize, size));
    std::vector<uint8_t> package(data, data + dataSize);
    const uint8_t* index = data + dataSize;
    const size_t indexSize = size - dataSize;
    const std::vector<uint8_t> stored = StoredIndex(index, indexSize, flags);
    package.insert(package.end(), stored.begin(), stored.end());
    ZeMD5Stream md5;
    if (indexSize > 0)
        md5.Write(index, static_cast<int64_t>(indexSize));
    md5.Finish();
    ZeMemoryStream digest;
    md5.WriteDigest(digest);
    const auto* d = static_cast<const uint8_t*>(digest.GetData());
    package.insert(package.end(), d, d + digest.GetSize());
    PutLE64(package, stored.size());
    PutLE32(package, flags);
    return package;
}

/// Reads the whole entry (up to the limit); also a seek back and a second read, which restarts a
/// compressed entry.
void ReadEntry(ZeLargeResourceLibrary& library, ZeXMLElement& item)
{
    std::unique_ptr<ZeLargeResourceStream> entry = library.OpenEntry(item);
    std::vector<uint8_t> piece(65536);
    int64_t total = 0;
    for (int64_t got = 1; got > 0 && total < kEntryReadLimit; total += got)
        got = entry->Read(piece.data(), static_cast<int64_t>(piece.size()));
    entry->Seek(0, ZeSeekOrigin::Begin);
    entry->Read(piece.data(), 16);
}

fs::path Scratch()
{
    static const fs::path folder = fs::temp_directory_path() / ("zefuzz-package-" + std::to_string(getpid()));
    return folder;
}

/// Whether everything under folder lies on the way down to inside: a path that climbed out of the
/// target within the scratch folder made a file or folder beside that way.
bool OnlyTheWayTo(const fs::path& folder, const fs::path& inside)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        if (entry.path() == inside)
            return true;
        const fs::path relative = inside.lexically_relative(entry.path());
        if (relative.empty() || *relative.begin() == "..")
        {
            std::fprintf(stderr, "extraction wrote outside its folder: %s\n", entry.path().c_str());
            return false;
        }
        if (!OnlyTheWayTo(entry.path(), inside))
            return false;
    }
    return true;
}

void WriteSeed(const fs::path& folder, const char* name, uint32_t flags, const std::vector<uint8_t>& data,
               const std::string& index)
{
    std::vector<uint8_t> input;
    input.push_back(static_cast<uint8_t>(flags));
    PutLE32(input, static_cast<uint32_t>(data.size()));
    input.insert(input.end(), data.begin(), data.end());
    input.insert(input.end(), index.begin(), index.end());
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
}

/// Compressed entries as a package writer stores them: each its own stream, one after the other.
std::vector<uint8_t> CompressedEntries(const std::vector<std::string>& contents, uint32_t flags,
                                       std::vector<size_t>& starts)
{
    std::vector<uint8_t> all;
    for (const std::string& content : contents)
    {
        starts.push_back(all.size());
        const std::vector<uint8_t> stored =
            StoredIndex(reinterpret_cast<const uint8_t*>(content.data()), content.size(),
                        flags | ZeLargeResourceLibrary::kCompressedIndex);
        all.insert(all.end(), stored.begin(), stored.end());
    }
    return all;
}

void WriteSeeds(const fs::path& folder)
{
    fs::create_directories(folder);
    const std::vector<std::string> contents = {"first file\n", "second file, a little longer\n", ""};
    const std::string plain = contents[0] + contents[1];
    const std::string stored =
        "<Files><file path=\"a.txt\" filestart=\"0\" filesize=\"11\"/><dir path=\"sub\"><file path=\"sub/b.txt\" "
        "filestart=\"11\" filesize=\"29\"/></dir><file path=\"empty\" filestart=\"40\" filesize=\"0\"/></Files>";
    const std::vector<uint8_t> plainData(plain.begin(), plain.end());
    WriteSeed(folder, "stored", 0, plainData, stored);
    WriteSeed(folder, "stored-index-compressed", ZeLargeResourceLibrary::kCompressedIndex, plainData, stored);
    for (const uint32_t kind : {0u, ZeLargeResourceLibrary::kBzip2, ZeLargeResourceLibrary::kScrambled})
    {
        std::vector<size_t> starts;
        const std::vector<uint8_t> data = CompressedEntries(contents, kind, starts);
        std::string index = "<Files>";
        const char* paths[] = {"a.txt", "sub/b.txt", "empty"};
        for (size_t i = 0; i < contents.size(); ++i)
            index += "<file path=\"" + std::string(paths[i]) + "\" filestart=\"" + std::to_string(starts[i]) +
                     "\" filesize=\"" + std::to_string(contents[i].size()) + "\"/>";
        index += "</Files>";
        const std::string name = kind == 0 ? "zlib" : kind == ZeLargeResourceLibrary::kBzip2 ? "bzip2" : "scrambled";
        WriteSeed(folder, name.c_str(), ZeLargeResourceLibrary::kCompressedEntries | kind, data, index);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("ZE_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> package;
    try
    {
        package = MakePackage(data, size);
    }
    catch (const ZeException&)
    {
        return 0;
    }
    if (package.empty())
        return 0;
    ZeMemoryStream source;
    source.AttachBuffer(package.data(), static_cast<int64_t>(package.size()));
    ZeLargeResourceLibrary library;
    try
    {
        library.Open(source);
    }
    catch (const ZeException& e)
    {
        if (std::getenv("ZE_FUZZ_VERBOSE"))
            std::fprintf(stderr, "not opened: %s\n", e.GetMessage().ToUTF8().c_str());
        return 0;
    }

    bool small = true;
    for (ZeXMLTreeIterator walk(library.GetIndex()); walk.Next();)
    {
        ZeXMLElement& item = *walk.GetCurrent();
        if (!item.HasAttribute(ZeHashedString("filestart")) || !item.HasAttribute(ZeHashedString("filesize")))
            continue;
        try
        {
            small = small && item.GetRequiredAttribute("filesize").ToInt64() <= kExtractLimit;
            ReadEntry(library, item);
        }
        catch (const ZeException& e)
        {
            if (std::getenv("ZE_FUZZ_VERBOSE"))
                std::fprintf(stderr, "entry not read: %s\n", e.GetMessage().ToUTF8().c_str());
        }
    }
    if (!small)
        return 0;

    // Extraction: every file lands inside the target folder, whatever the paths say. The target
    // lies three levels down, so that a path climbing out of it lands in the scratch folder.
    const fs::path scratch = Scratch();
    const fs::path target = scratch / "one" / "two" / "target";
    std::error_code error;
    fs::remove_all(scratch, error);
    fs::create_directories(target);
    const ZeString targetName = ZeString::FromUTF8(target.string().c_str());
    try
    {
        library.ExtractAll(targetName, nullptr);
    }
    catch (const ZeException&)
    {
    }
    try
    {
        library.Install(targetName, nullptr, nullptr, nullptr, false);
    }
    catch (const ZeException&)
    {
    }
    if (!OnlyTheWayTo(scratch, target))
        std::abort();
    if (std::getenv("ZE_FUZZ_VERBOSE"))
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(target))
            std::fprintf(stderr, "extracted %s\n", entry.path().lexically_relative(target).c_str());
    fs::remove_all(scratch, error);
    return 0;
}
