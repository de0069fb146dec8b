// The framework's BASE64 dialect and hexadecimal pairs, turning bytes into text and back.
#include "core/ZeBase64.h"

#include "core/ZeString.h"

#include <cstring>

namespace
{
// Decoding classes of the characters below 128: 0..63 a value, kSkip a line feed, kEnd '=',
// everything else (and every code from 128 up) invalid.
constexpr int8_t kInvalid = -1;
constexpr int8_t kSkip = -2;
constexpr int8_t kEnd = -3;

// The constructor is constexpr, so the table is ready before any decoding starts. It has entries
// for codes 0 to 127 only, so every lookup has to go through the range check in ClassOf.
struct DecodeTable
{
    int8_t classes[128];

    constexpr DecodeTable()
        : classes()
    {
        for (int8_t& c : classes)
            c = kInvalid;
        // The bound is 64, not the array size, because the alphabet literal also holds a
        // terminating zero that must stay invalid.
        for (int8_t v = 0; v < 64; ++v)
            classes[static_cast<unsigned char>(ze::detail::kBase64Alphabet[v])] = v;
        classes['\n'] = kSkip;
        classes['='] = kEnd;
    }
};

constexpr DecodeTable kDecode;

int8_t ClassOf(char16_t c) noexcept
{
    // The comparison comes first because a 16-bit character can be far above 127 and would index
    // past the table.
    return c < 128 ? kDecode.classes[c] : kInvalid;
}
} // namespace

namespace ze::detail
{
void AppendBase64(ZeString& text, const uint8_t* data, int64_t size)
{
    if (size <= 0)
        return;
    // Encode through a small staging buffer so the string grows in runs, not per character.
    char staged[256];
    int32_t pending = 0;
    auto put = [&](char c)
    {
        staged[pending++] = c;
        if (pending == static_cast<int32_t>(sizeof staged))
        {
            text.AppendAscii(staged, pending);
            pending = 0;
        }
    };
    int64_t i = 0;
    for (; i + 3 <= size; i += 3)
    {
        // Three bytes make 24 bits, cut into four 6-bit values from the top: 4D 61 6E gives 19,
        // 22, 5, 46, which is "TWFu".
        const uint32_t group = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        put(kBase64Alphabet[(group >> 18) & 63]);
        put(kBase64Alphabet[(group >> 12) & 63]);
        put(kBase64Alphabet[(group >> 6) & 63]);
        put(kBase64Alphabet[group & 63]);
    }
    const int64_t rest = size - i;
    if (rest > 0)
    {
        // The second byte is read only when it exists; the missing low bits are zero. A single
        // byte 4D gives 19 and 16, then two end marks: "TQ==".
        const uint32_t group = (uint32_t(data[i]) << 16) | (rest == 2 ? uint32_t(data[i + 1]) << 8 : 0u);
        put(kBase64Alphabet[(group >> 18) & 63]);
        put(kBase64Alphabet[(group >> 12) & 63]);
        put(rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=');
        put('=');
    }
    if (pending > 0)
        text.AppendAscii(staged, pending);
}

ZeMemoryBlock DecodeBase64(ZeTextRef text, int32_t start)
{
    ZeMemoryBlock out;
    if (start < 0)
        start = 0;
    const int64_t n = text.length > start ? text.length - start : 0;
    if (n == 0)
        return out;
    // An upper bound, rounded up to whole groups, so the loop can write without checks: 6
    // characters reserve 6 bytes but give at most 4. The final Resize cuts off the unused part.
    // The pointer is taken after this call and no resize happens while it is in use.
    out.Resize((n + 3) / 4 * 3);
    uint8_t* bytes = out.GetData();
    int64_t written = 0;
    uint32_t group = 0;
    int32_t inGroup = 0;
    bool finishGroup = true;
    for (int32_t i = start; i < text.length; ++i)
    {
        const int8_t c = ClassOf(text.At(i));
        if (c == kSkip)
            continue;
        if (c == kEnd)
            break;
        if (c == kInvalid)
        {
            // The characters of the group begun before the invalid one are dropped.
            finishGroup = false;
            break;
        }
        group = (group << 6) | static_cast<uint32_t>(c);
        if (++inGroup == 4)
        {
            bytes[written++] = static_cast<uint8_t>(group >> 16);
            bytes[written++] = static_cast<uint8_t>(group >> 8);
            bytes[written++] = static_cast<uint8_t>(group);
            group = 0;
            inGroup = 0;
        }
    }
    // A lone character carries only 6 bits, too few for a byte, so it gives nothing. Otherwise the
    // shift moves the bits to where a full group has them: "TQ" is 4D0 in hexadecimal, shifted by
    // 12 it is 4D0000, and the top byte is 4D.
    if (finishGroup && inGroup >= 2)
    {
        group <<= 6 * (4 - inGroup);
        bytes[written++] = static_cast<uint8_t>(group >> 16);
        if (inGroup == 3)
            bytes[written++] = static_cast<uint8_t>(group >> 8);
    }
    out.Resize(written);
    return out;
}

ZeMemoryBlock DecodeHexPairs(ZeTextRef text)
{
    ZeMemoryBlock out;
    // Integer division drops an odd last character, so 5 characters make 2 pairs. "4F" becomes 4 *
    // 16 + 15 = 79.
    const int32_t pairs = text.length / 2;
    if (pairs == 0)
        return out;
    out.Resize(pairs);
    for (int32_t i = 0; i < pairs; ++i)
    {
        const int32_t high = HexDigitValue(text.At(2 * i));
        const int32_t low = HexDigitValue(text.At(2 * i + 1));
        out.GetData()[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return out;
}

ZeMemoryBlock DecodeBase64Text(ZeTextRef text, bool marked)
{
    if (text.length == 0)
        return ZeMemoryBlock();
    if (!marked)
        return DecodeBase64(text, 0);
    // Reading the first character relies on the empty text having been answered above. A text of
    // just '$' reaches DecodeBase64 with nothing after the start and gives an empty block.
    if (text.At(0) != u'$')
        return DecodeHexPairs(text);
    return DecodeBase64(text, 1);
}
} // namespace ze::detail
