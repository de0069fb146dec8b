// Helpers shared by the audio file readers and writers: the damaged-file failure and byte fields.
#pragma once

#include "core/ZeException.h"

#include <cstdint>
#include <cstring>

class ZeStream;

namespace ze::detail::audio
{
/// Reads and checks the 12-byte "RIFF" or "RF64" header of a WAVE stream; true for RF64.
bool ReadWaveRiffHeader(ZeStream& stream);
/// Reads the "ds64" chunk's body (length bytes, the stream just past the length field) and returns
/// its 64-bit data size; the stream is left after the chunk and its pad byte.
int64_t ReadDs64DataSize(ZeStream& stream, int64_t length);
/// The byte length of the "data" chunk whose 32-bit field held stored, read with the stream just
/// past that field: the "ds64" size when an RF64 file stores 0xFFFFFFFF, and all the bytes left in
/// the stream when the length is zero or more than the stream holds (a recording cut short).
int64_t ResolveDataLength(ZeStream& stream, uint32_t stored, bool rf64, int64_t ds64DataSize);

/// Raises ZeException "Invalid file contents. " followed by the text, code 256.
[[noreturn]] inline void ThrowInvalidContents(const char* text)
{
    ZeString message = "Invalid file contents. ";
    message.Append(ZeString::FromLatin1(text));
    throw ZeException("", message, ZeErrorCode::InvalidContent);
}

inline uint32_t LoadLE32(const uint8_t* p) noexcept
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline uint16_t LoadLE16(const uint8_t* p) noexcept
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t LoadBE32(const uint8_t* p) noexcept
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline void StoreLE16(uint8_t* p, uint32_t v) noexcept
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void StoreLE32(uint8_t* p, uint32_t v) noexcept
{
    StoreLE16(p, v);
    StoreLE16(p + 2, v >> 16);
}

inline void StoreLE64(uint8_t* p, uint64_t v) noexcept
{
    StoreLE32(p, static_cast<uint32_t>(v));
    StoreLE32(p + 4, static_cast<uint32_t>(v >> 32));
}

inline bool IsId(const uint8_t* p, const char* id) noexcept
{
    return std::memcmp(p, id, 4) == 0;
}
} // namespace ze::detail::audio
