// libFuzzer target: arbitrary bytes as a resource library (the module's resource file and every
// compiled style are such libraries), read into memory and attached in place; every entry is read
// and a library that loads must save and load back with the same entries (names as UTF-8).
//
// The index may be in any form the tree loader reads, so a seed whose index is XML text lets the
// fuzzer change ids, offsets and sizes directly. With ZE_FUZZ_WRITE_SEEDS=folder the target writes
// such seeds there and ends; the resource file and a compiled style of a build are good seeds too.
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/resources/ZeResourceLibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// What one entry may yield before the target stops reading it (a small input can inflate a lot).
constexpr int64_t kEntryReadLimit = int64_t(8) << 20;

int64_t ReadAll(ZeStream& stream)
{
    std::vector<uint8_t> piece(65536);
    int64_t total = 0;
    for (int64_t got = 1; got > 0 && total < kEntryReadLimit; total += got)
        got = stream.Read(piece.data(), static_cast<int64_t>(piece.size()));
    return total;
}

/// Whether two texts have the same UTF-8 form (the text codec's, which the saved index takes).
bool SameUTF8(const ZeString& a, const ZeString& b)
{
    const ZeMemoryBlock x = StringToUTF8(a, false);
    const ZeMemoryBlock y = StringToUTF8(b, false);
    return x.GetSize() == y.GetSize() &&
           (x.GetSize() == 0 || std::memcmp(x.GetData(), y.GetData(), static_cast<size_t>(x.GetSize())) == 0);
}

/// Reads every entry three ways; the ways must agree on the content's length.
void ReadEntries(ZeResourceLibrary& library)
{
    for (int32_t i = 0; i < library.GetEntryCount(); ++i)
    {
        ZeResourceEntry& entry = library.GetEntry(i);
        try
        {
            const int64_t own = ReadAll(entry.GetStream());
            const std::unique_ptr<ZeStream> reader = entry.CreateStream();
            const int64_t created = ReadAll(*reader);
            if (own != created)
            {
                std::fprintf(stderr, "entry %d: %lld bytes through its stream, %lld through a new one\n", i,
                             static_cast<long long>(own), static_cast<long long>(created));
                std::abort();
            }
            if (!entry.IsCompressed() && entry.GetMemoryStream().GetSize() != entry.GetStoredSize())
                std::abort();
            library.GetResource(entry.GetName());
        }
        catch (const ZeException&)
        {
        }
    }
}

void PutLE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void WriteSeeds(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::string plain = "plain bytes of the first resource";
    const std::string packed = "the second resource, stored as one zlib stream, the second resource";
    ZeMemoryStream deflated;
    {
        ZeZLIBStream zlib;
        zlib.Open(&deflated, true, 100);
        zlib.Write(packed.data(), static_cast<int64_t>(packed.size()));
        zlib.Finish();
        zlib.Close();
    }
    std::vector<uint8_t> data(plain.begin(), plain.end());
    const auto* d = static_cast<const uint8_t*>(deflated.GetData());
    data.insert(data.end(), d, d + deflated.GetSize());
    const std::string index = "<Library><resources><resource id=\"plain\" offset=\"0\" size=\"" +
                              std::to_string(plain.size()) + "\"/><resource id=\"packed\" offset=\"" +
                              std::to_string(plain.size()) + "\" size=\"" + std::to_string(deflated.GetSize()) +
                              "\" compressed=\"1\"/></resources></Library>";
    std::vector<uint8_t> library;
    PutLE32(library, 0);
    PutLE32(library, static_cast<uint32_t>(index.size()));
    PutLE32(library, static_cast<uint32_t>(data.size()));
    library.insert(library.end(), index.begin(), index.end());
    library.insert(library.end(), data.begin(), data.end());
    std::ofstream(folder / "text-index", std::ios::binary)
        .write(reinterpret_cast<const char*>(library.data()), static_cast<std::streamsize>(library.size()));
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
    // Attached in place: the library borrows the bytes (a copy, since the input is read-only).
    std::vector<uint8_t> copy(data, data + size);
    {
        ZeMemoryStream memory;
        memory.AttachBuffer(copy.data(), static_cast<int64_t>(copy.size()));
        ZeResourceLibrary attached;
        try
        {
            attached.AttachMemory(memory);
            ReadEntries(attached);
        }
        catch (const ZeException&)
        {
        }
    }

    ZeMemoryStream stream;
    stream.AttachBuffer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    ZeResourceLibrary library;
    try
    {
        library.LoadFromStream(stream);
    }
    catch (const ZeException&)
    {
        return 0;
    }
    ReadEntries(library);
    if (std::getenv("ZE_FUZZ_VERBOSE"))
        std::fprintf(stderr, "loaded with %d entries\n", library.GetEntryCount());

    // A library that loads must save and load back with the same entries.
    ZeMemoryStream saved;
    try
    {
        library.SaveToStream(saved);
    }
    catch (const ZeException&)
    {
        return 0;
    }
    saved.Seek(0, ZeSeekOrigin::Begin);
    ZeResourceLibrary again;
    try
    {
        again.LoadFromStream(saved);
    }
    catch (const ZeException& e)
    {
        std::fprintf(stderr, "a saved library does not load back: %s\n", e.GetMessage().ToUTF8().c_str());
        std::abort();
    }
    if (again.GetEntryCount() != library.GetEntryCount())
        std::abort();
    // Names compare by their UTF-8 form, the one the index stores: units that have none (lone
    // surrogates, which malformed sequences of a damaged index decode to) are dropped by the save.
    for (int32_t i = 0; i < library.GetEntryCount(); ++i)
        if (again.GetEntry(i).GetStoredSize() != library.GetEntry(i).GetStoredSize() ||
            !SameUTF8(again.GetEntry(i).GetName(), library.GetEntry(i).GetName()))
            std::abort();
    return 0;
}
