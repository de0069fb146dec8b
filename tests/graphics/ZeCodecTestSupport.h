// Helpers shared by the image codec tests: byte streams that fail on demand, file bytes and exception checks.
#pragma once

#include "core/ZeException.h"
#include "core/ZeStream.h"
#include "graphics/ZeBitmap.h"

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

/// Reads from `input` and appends writes to `output`. After `writeLimit` bytes a write throws (a
/// ZeException, or a std::runtime_error with `foreignFailure`); a read that would pass `readLimit`
/// throws likewise. Seeks move within `input` (reading) or `output` (writing).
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
        const int64_t left = static_cast<int64_t>(input.size()) - position;
        const int64_t n = std::min(count, left);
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

/// Runs body and checks that it throws ZeException with that message and code.
inline void ExpectZeException(const std::function<void()>& body, const std::string& message, int32_t code)
{
    try
    {
        body();
        ADD_FAILURE() << "no exception; expected \"" << message << "\"";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
        EXPECT_EQ(e.GetCode(), code);
    }
}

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

inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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

/// A palette-mode bitmap of width x height: index (x + 3y) mod 256, palette entry i = (i, 255 - i,
/// 3i, alpha i) so that every channel and the alpha are distinguishable.
inline ZeBitmap MakePaletteBitmap(int32_t width, int32_t height)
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

/// The index plane of a palette-mode bitmap as bytes.
inline std::vector<uint8_t> IndexBytes(const ZeBitmap& bitmap)
{
    const uint8_t* plane = bitmap.GetIndexPlane();
    return std::vector<uint8_t>(plane, plane + static_cast<size_t>(bitmap.GetWidth()) * bitmap.GetHeight());
}

} // namespace ze::test
