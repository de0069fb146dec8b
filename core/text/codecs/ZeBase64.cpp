// The framework's BASE64 dialect and hexadecimal pairs, turning bytes into text and back.
#include "core/text/codecs/ZeBase64.h"

#include "core/text/ZeString.h"

#include <cstring>

namespace ze::detail
{
void AppendBase64(ZeString& text, const uint8_t* data, int64_t size)
{
    // Encoded through a small staging buffer so the string grows in runs, not per character.
    char staged[256];
    int32_t pending = 0;
    for (int64_t i = 0; i < size; i += 3)
    {
        const int64_t rest = size - i;
        EncodeBase64Group(data + i, rest < 3 ? static_cast<int32_t>(rest) : 3, staged + pending);
        pending += 4;
        if (pending == static_cast<int32_t>(sizeof staged))
        {
            text.AppendAscii(staged, pending);
            pending = 0;
        }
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
    out.Resize(Base64DecodedCapacity(n));
    const int64_t made =
        DecodeBase64([&](int64_t i) { return text.At(static_cast<int32_t>(start + i)); }, n, out.GetData());
    out.Resize(made);
    return out;
}

ZeMemoryBlock DecodeHexPairs(ZeTextRef text)
{
    ZeMemoryBlock out;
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
    if (text.At(0) != u'$')
        return DecodeHexPairs(text);
    return DecodeBase64(text, 1);
}
} // namespace ze::detail
