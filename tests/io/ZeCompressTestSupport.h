// Helpers of the compressed-stream tests: a seekable byte stream, mixed sample data, exception checks.
#pragma once

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

/// A memory stream for tests: reads `bytes` from `position` (at most `readPiece` per call, to
/// exercise refills), appends writes, seeks anywhere. `destroyed` is set by the destructor.
class ZeSeekableTestStream : public ZeStream
{
public:
    ZeSeekableTestStream() = default;
    explicit ZeSeekableTestStream(std::vector<uint8_t> data, int64_t piece = 1 << 30, bool* destroyedFlag = nullptr)
        : bytes(std::move(data))
        , readPiece(piece)
        , destroyed(destroyedFlag)
    {
    }
    ~ZeSeekableTestStream() override
    {
        if (destroyed)
            *destroyed = true;
    }

    int64_t Read(void* buffer, int64_t count) override
    {
        const int64_t n = std::min({count, static_cast<int64_t>(bytes.size()) - position, readPiece});
        if (n <= 0)
            return 0;
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
        position += n;
        return n;
    }
    void Write(const void* data, int64_t count) override
    {
        if (failWrites)
            throw ZeException("", "Disk full.", ZeErrorCode::General);
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        position = static_cast<int64_t>(bytes.size());
    }
    void Seek(int64_t offset, ZeSeekOrigin origin) override
    {
        position = origin == ZeSeekOrigin::Begin ? offset : position + offset;
    }
    int64_t GetPosition() override { return position; }
    void Flush() override { ++flushes; }

    std::vector<uint8_t> bytes;
    int64_t readPiece = 1 << 30;
    int64_t position = 0;
    bool* destroyed = nullptr;
    bool failWrites = false;
    int flushes = 0;
};

/// Deterministic mixed data: text lines, pseudo-random bytes and runs, in blocks.
inline std::vector<uint8_t> MixedSampleData(size_t size, uint32_t seed = 1)
{
    std::vector<uint8_t> data;
    data.reserve(size);
    uint32_t x = seed;
    auto next = [&x]
    {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    static const char* const kWords[] = {"stream ", "window ", "knob ", "style ", "preset ", "meter ", "\n", "0.5 "};
    while (data.size() < size)
    {
        switch (next() % 3)
        {
        case 0:
            for (int i = 0; i < 200; ++i)
            {
                const char* w = kWords[next() % 8];
                data.insert(data.end(), w, w + std::strlen(w));
            }
            break;
        case 1:
            for (int i = 0; i < 512; ++i)
                data.push_back(static_cast<uint8_t>(next()));
            break;
        default: data.insert(data.end(), 300 + next() % 700, static_cast<uint8_t>(next())); break;
        }
    }
    data.resize(size);
    return data;
}

/// Runs body and expects a ZeException with the message and code.
template <typename Body> void ExpectZeException(Body&& body, const char* message, int32_t code)
{
    try
    {
        body();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), std::string(message));
        EXPECT_EQ(e.GetCode(), code);
    }
}
