// A byte stream over a std::vector for tests: reads in pieces of a chosen size, records every write call.
#pragma once

#include "core/streams/ZeStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

/// Reads come from `input`, at most `readPiece` bytes per call (to exercise refills); writes are
/// appended to `output`, and the size of each write call is kept in `writeCalls`.
class ZeTestByteStream : public ZeStream
{
public:
    ZeTestByteStream() = default;
    explicit ZeTestByteStream(std::vector<uint8_t> bytes, int64_t piece = 1 << 30)
        : input(std::move(bytes))
        , readPiece(piece)
    {
    }

    int64_t Read(void* buffer, int64_t count) override
    {
        const int64_t left = static_cast<int64_t>(input.size()) - position;
        const int64_t n = std::min({count, left, readPiece});
        if (n <= 0)
            return 0;
        std::memcpy(buffer, input.data() + position, static_cast<size_t>(n));
        position += n;
        return n;
    }

    void Write(const void* data, int64_t count) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        output.insert(output.end(), bytes, bytes + count);
        writeCalls.push_back(count);
    }

    void Flush() override {}

    std::vector<uint8_t> input;
    int64_t readPiece = 1 << 30;
    int64_t position = 0;
    std::vector<uint8_t> output;
    std::vector<int64_t> writeCalls;
};
