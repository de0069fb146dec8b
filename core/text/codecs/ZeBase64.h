// The framework's BASE64 dialect: alphabet, character classes, group coding and the encoder.
#pragma once

#include "core/containers/ZeMemoryBlock.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeStream;

namespace ze::detail
{
/// Values 0..63; 62 is '+' and 63 is '-' (not the '/' of standard BASE64).
inline constexpr char kBase64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

inline constexpr int32_t kBase64Skip = -1;    ///< line feed: passed over
inline constexpr int32_t kBase64End = -2;     ///< '=': ends the data
inline constexpr int32_t kBase64Invalid = -3; ///< anything else: ends the data at once

/// The value (0..63) of a BASE64 character, or one of the three classes above.
constexpr int32_t ClassifyBase64(uint32_t c) noexcept
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<int32_t>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<int32_t>(c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return static_cast<int32_t>(c - '0') + 52;
    if (c == '+')
        return 62;
    if (c == '-')
        return 63;
    if (c == '\n')
        return kBase64Skip;
    if (c == '=')
        return kBase64End;
    return kBase64Invalid;
}

/// Four characters for count (1..3) bytes; a short group is padded with '='.
inline void EncodeBase64Group(const uint8_t* in, int32_t count, char* out) noexcept
{
    const uint32_t b0 = in[0];
    const uint32_t b1 = count > 1 ? in[1] : 0;
    const uint32_t b2 = count > 2 ? in[2] : 0;
    out[0] = kBase64Alphabet[b0 >> 2];
    out[1] = kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out[2] = count > 1 ? kBase64Alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    out[3] = count > 2 ? kBase64Alphabet[b2 & 63] : '=';
}

/// Upper bound of the bytes that DecodeBase64 makes of n characters.
constexpr int64_t Base64DecodedCapacity(int64_t n) noexcept
{
    return (n + 3) / 4 * 3;
}

/// Decodes n characters (at(i) gives character i as a code): line feeds are passed over, '='
/// ends the data, an invalid character ends it at once and drops the group begun; at the end or
/// at '=', a begun group of two or three characters gives one or two bytes. out holds
/// Base64DecodedCapacity(n) bytes. Returns the bytes made.
template <class At> int64_t DecodeBase64(At at, int64_t n, uint8_t* out) noexcept
{
    uint32_t group[4] = {};
    int32_t filled = 0;
    int64_t made = 0;
    for (int64_t i = 0; i < n; ++i)
    {
        const int32_t value = ClassifyBase64(static_cast<uint32_t>(at(i)));
        if (value == kBase64Skip)
            continue;
        if (value == kBase64Invalid)
            return made;
        if (value == kBase64End)
            break;
        group[filled++] = static_cast<uint32_t>(value);
        if (filled == 4)
        {
            out[made++] = static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4));
            out[made++] = static_cast<uint8_t>((group[1] << 4) | (group[2] >> 2));
            out[made++] = static_cast<uint8_t>((group[2] << 6) | group[3]);
            filled = 0;
        }
    }
    if (filled >= 2)
        out[made++] = static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4));
    if (filled == 3)
        out[made++] = static_cast<uint8_t>((group[1] << 4) | (group[2] >> 2));
    return made;
}

/// The writing side of a BASE64 stream: bytes join a pending group of three; each complete group
/// adds four characters to a 256-character buffer that goes to the target whenever it is full and
/// at the end of each Write. Finish writes the pending group with its padding.
class Base64Encoder
{
public:
    void Write(ZeStream& target, const void* data, int64_t count);
    void Finish(ZeStream& target);
    int32_t GetPendingCount() const noexcept { return m_pendingCount; }

private:
    uint8_t m_pending[3] = {};
    int32_t m_pendingCount = 0;
};

/// Appends the BASE64 text of size bytes (groups of EncodeBase64Group).
void AppendBase64(ZeString& text, const uint8_t* data, int64_t size);

/// Decodes the BASE64 characters of text from start on, by the rules of the template above.
/// Never throws for bad input (invalid text just ends the data).
ZeMemoryBlock DecodeBase64(ZeTextRef text, int32_t start);

/// The bytes of hexadecimal digit pairs (first digit high; an odd last character is ignored).
/// Throws ZeException "Invalid character to be converted to a number." (code 0) at a character
/// that is no hexadecimal digit.
ZeMemoryBlock DecodeHexPairs(ZeTextRef text);

/// The bytes a text stands for, as a stream's BASE64 text writer decodes them: an empty text gives
/// none; with marked set, a text starting with '$' is BASE64 after the '$' and any other text is
/// hexadecimal pairs; without it the whole text is BASE64.
ZeMemoryBlock DecodeBase64Text(ZeTextRef text, bool marked);
} // namespace ze::detail
