// Helpers shared by the image codec tests: expected failures, byte streams and files in temporary folders.
#pragma once

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace ze::test
{

/// Runs call and expects a ZeException with exactly that message and code.
template <class Call> void ExpectZeFailure(Call call, const std::string& message, int32_t code)
{
    try
    {
        call();
        ADD_FAILURE() << "expected ZeException \"" << message << "\"";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
        EXPECT_EQ(e.GetCode(), code);
    }
}

/// The bytes written into a memory stream.
inline std::vector<uint8_t> BytesOf(const ZeMemoryStream& stream)
{
    const uint8_t* data = stream.GetData();
    return std::vector<uint8_t>(data, data + const_cast<ZeMemoryStream&>(stream).GetSize());
}

/// A memory stream that reads the given bytes (an owned copy).
inline ZeMemoryStream StreamOf(const std::vector<uint8_t>& bytes)
{
    ZeMemoryStream stream;
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    return stream;
}

/// A stream whose every read and write throws ZeException "stream broke" (code 42) once `after`
/// bytes have passed.
class ZeBrokenStream : public ZeStream
{
public:
    explicit ZeBrokenStream(std::vector<uint8_t> input = {}, int64_t after = 0)
        : m_input(std::move(input))
        , m_after(after)
    {
    }

    int64_t Read(void* buffer, int64_t count) override
    {
        if (m_position + count > m_after)
            throw ZeException("", "stream broke", 42);
        const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(m_input.size()) - m_position);
        std::copy_n(m_input.data() + m_position, n, static_cast<uint8_t*>(buffer));
        m_position += n;
        return n;
    }
    void Write(const void*, int64_t count) override
    {
        if (m_position + count > m_after)
            throw ZeException("", "stream broke", 42);
        m_position += count;
    }
    void Flush() override {}

private:
    std::vector<uint8_t> m_input;
    int64_t m_after;
    int64_t m_position = 0;
};

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A true-colour bitmap whose pixels differ in every channel (alpha included).
inline ZeBitmap MakePattern(int32_t width, int32_t height, bool opaque)
{
    ZeBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const auto b = static_cast<uint8_t>(x * 37 + y * 11);
            const auto g = static_cast<uint8_t>(x * 5 + y * 53);
            const auto r = static_cast<uint8_t>(255 - x * 17 - y * 7);
            const auto a = opaque ? uint8_t{255} : static_cast<uint8_t>(x * 29 + y * 61);
            bitmap.GetRow(y)[x] = ZeColor{b, g, r, a}.ToUInt32();
        }
    }
    return bitmap;
}

/// A palette-mode bitmap: entry i = (i, 255 - i, i / 2, alpha), index (x, y) = (x * 3 + y * 7) mod 256.
inline ZeBitmap MakePaletteBitmap(int32_t width, int32_t height, uint8_t alpha)
{
    ZeBitmap bitmap;
    bitmap.SetSizePalette(width, height);
    for (int i = 0; i < 256; ++i)
        bitmap.GetPalette()[i] =
            ZeColor{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), alpha};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.GetIndexPlane()[y * width + x] = static_cast<uint8_t>(x * 3 + y * 7);
    return bitmap;
}

inline std::vector<uint8_t> IndexesOf(const ZeBitmap& bitmap)
{
    const uint8_t* plane = bitmap.GetIndexPlane();
    return std::vector<uint8_t>(plane, plane + static_cast<size_t>(bitmap.GetWidth()) * bitmap.GetHeight());
}

/// Reads from `input` and appends writes to `output`. A write that would pass `writeLimit` bytes
/// throws, and so does a read that would pass `readLimit`: a ZeException (code 256), or with
/// `foreignFailure` a std::runtime_error, which no codec knows.
class ZeFailingStream : public ZeStream
{
public:
    ZeFailingStream() = default;
    explicit ZeFailingStream(std::vector<uint8_t> bytes)
        : input(std::move(bytes))
    {
    }

    int64_t Read(void* buffer, int64_t count) override
    {
        if (position + count > readLimit)
            Fail();
        const int64_t n = std::min(count, static_cast<int64_t>(input.size()) - position);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, input.data() + position, static_cast<size_t>(n));
        position += n;
        return n;
    }

    void Write(const void* data, int64_t count) override
    {
        if (static_cast<int64_t>(output.size()) + count > writeLimit)
            Fail();
        const auto* bytes = static_cast<const uint8_t*>(data);
        output.insert(output.end(), bytes, bytes + count);
    }

    void Flush() override {}
    int64_t GetPosition() override { return position; }
    int64_t GetSize() override { return static_cast<int64_t>(input.size()); }

    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
    int64_t position = 0;
    int64_t readLimit = INT64_MAX;
    int64_t writeLimit = INT64_MAX;
    bool foreignFailure = false;

private:
    [[noreturn]] void Fail()
    {
        if (foreignFailure)
            throw std::runtime_error("stream failure");
        throw ZeException("", "Could not read the required data from stream.", ZeErrorCode::InvalidContent);
    }
};

/// Runs body and returns the ZeException it threw; fails the test when it throws nothing.
inline ZeException CatchZeException(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ZeException& e)
    {
        return e;
    }
    ADD_FAILURE() << "no exception";
    return ZeException("", "", 0);
}

/// The names of the entries of a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// A palette-mode bitmap: index (x + 3y) mod 256, entry i = (red i, green 255 - i, blue 3i, alpha
/// i), so that every channel and the alpha of every entry are told apart.
inline ZeBitmap MakeRampPaletteBitmap(int32_t width, int32_t height)
{
    ZeBitmap bitmap;
    bitmap.SetSizePalette(width, height);
    for (int32_t i = 0; i < 256; ++i)
        bitmap.GetPalette()[i] = ZeColor::FromRGBA(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                                   static_cast<uint8_t>(3 * i), static_cast<uint8_t>(i));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.GetIndexPlane()[y * width + x] = static_cast<uint8_t>((x + 3 * y) % 256);
    return bitmap;
}

/// One resource of a test library: its id, its bytes and whether they are stored as zlib data.
struct TestResource
{
    const char* id;
    std::vector<uint8_t> bytes;
    bool compressed;
};

/// Fills library with the resources, built the way the program builds its resource files.
inline void BuildTestLibrary(ZeResourceLibrary& library, const std::vector<TestResource>& resources)
{
    ZeTestTempFolder folder;
    ZeXMLElement definition(ZeString("library"));
    ZeXMLElement* items = definition.AddSubItem(ZeString("resources"));
    for (const TestResource& resource : resources)
    {
        const std::string file = std::string(resource.id) + ".bin";
        WriteFileBytes(folder.Path() + "/" + file, resource.bytes);
        ZeXMLElement* item = items->AddSubItem(ZeString("resource"));
        item->SetAttribute("id", ZeString::FromUTF8(resource.id));
        item->SetAttribute("filename", ZeString::FromUTF8(file));
        if (resource.compressed)
            item->SetAttribute("compressed", 1);
    }
    ZeMemoryStream built;
    ZeResourceLibrary::BuildFromDefinition(ZeString::FromUTF8(folder.Path()), definition, built);
    built.Seek(0, ZeSeekOrigin::Begin);
    library.LoadFromStream(built);
}

} // namespace ze::test
