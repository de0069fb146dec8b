// Small shared text services: HTML to text, extension removal, text ciphering, Base64, comparisons.
#include "io/ZeTextHelpers.h"

#include "core/ZeColor.h"
#include "core/files/ZeFile.h"
#include "core/streams/ZeStream.h"
#include "core/text/codecs/ZeBase64.h"
#include "io/ZeCryptoStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <climits>

namespace
{
// Converts small pieces of text and orders items for sorts. The HTML conversion edits its string
// in passes whose order matters: line breaks are replaced before tags are deleted, and stray
// brackets go before entities are decoded, so that a decoded "<" or ">" survives. Ciphering
// collects its output in a memory stream and turns that into printable text, while the Base64
// decoder works on plain buffers and reports failure through its return value.
struct Entity
{
    char16_t character;
    const char* name;
};
constexpr Entity kEntities[] = {{u'&', "amp"},   {u'<', "lt"},   {u'>', "gt"},
                                {u'\'', "apos"}, {u'"', "quot"}, {u'\n', "#10"}};

// Standard BASE64: the framework's alphabet with '/' in place of '-'; every other class fails.
int32_t Base64Value(uint8_t c) noexcept
{
    if (c == '/')
        return 63;
    if (c == '-')
        return -1;
    const int32_t value = ze::detail::ClassifyBase64(c);
    return value >= 0 ? value : -1;
}
} // namespace

void ZeHTMLToText(ZeString& text)
{
    const ZeString lineFeed("\n");
    text.ReplaceAll(ZeString("<br />"), lineFeed, false);
    text.ReplaceAll(ZeString("<br/>"), lineFeed, false);
    text.ReplaceAll(ZeString("<br>"), lineFeed, false);
    for (int32_t p = 0;;)
    {
        const int32_t open = text.FindChar(u'<', p);
        if (open < 0)
            break;
        const int32_t close = text.FindChar(u'>', open + 1);
        if (close < 0)
            break;
        text.Delete(open, close - open + 1);
        // The rest of the text has moved left to this index: in "a<b>c" the tag at 1 goes, and the
        // search resumes at the "c", now at 1.
        p = open;
    }
    for (int32_t at = text.FindChar(u'>', 0); at >= 0; at = text.FindChar(u'>', at))
        text.Delete(at, 1);
    // The search goes on behind the decoded character, so "&amp;lt;" ends as "&lt;" and is not
    // decoded a second time.
    for (int32_t c = text.FindChar(u'&', 0); c >= 0; c = text.FindChar(u'&', c + 1))
        for (const Entity& entity : kEntities)
        {
            const ZeString name = ZeString::FromUTF8(entity.name);
            if (c + 1 + name.Length() <= text.Length() && text.CompareNoCase(c + 1, name, 0, name.Length()) == 0)
            {
                // The minimum covers a name that ends the text without a terminator: for "x&lt"
                // the end is 4, not 5.
                const int32_t end = std::min(text.Length(), c + 1 + name.Length() + 1);
                text.Delete(c, end - c);
                ZeString character;
                character.AppendChar(entity.character);
                text.Insert(c, character);
                break;
            }
        }
    text.ReplaceAll(ZeString("&nbsp;"), ZeString(" "), false);
}

ZeString ZeHTMLToTextCopy(const ZeString& text)
{
    ZeString copy = text;
    ZeHTMLToText(copy);
    return copy;
}

ZeString ZeRemoveExtension(const ZeString& path)
{
    const ZeString extension = ZeFile::GetFileExtension(path);
    if (extension.IsEmpty())
        return path;
    return path.Mid(0, path.Length() - extension.Length() - 1);
}

ZeString EncryptText(const ZeString& text, const ZeString& key)
{
    if (text.IsEmpty())
        return text;
    ZeMemoryStream memory;
    {
        ZeBlowfishStream cipher(&memory, 1);
        cipher.SetKeyText(key);
        cipher.WriteLine(text, true);
        // Finish and the end of the scope both come before the memory stream is read, so the
        // result holds all that the cipher stream wrote.
        cipher.Finish();
    }
    return ZeStream::ReadAllAsBase64Text(memory, true, false);
}

uint32_t Base64Decode(const uint8_t* in, uint32_t length, uint8_t* out, uint32_t capacity) noexcept
{
    constexpr uint32_t kFailed = 0xFFFFFFFFu;
    uint32_t written = 0;
    uint32_t group = 0;
    int32_t pending = 0;
    bool padded = false;
    for (uint32_t i = 0; i < length; ++i)
    {
        if (in[i] == '=')
        {
            // Padding is only remembered, not counted; any later character other than "=" fails.
            padded = true;
            continue;
        }
        const int32_t value = Base64Value(in[i]);
        if (value < 0 || padded)
            return kFailed;
        // Four 6-bit values fill 24 bits: "TWFu" gives 0x4D616E, the bytes of "Man".
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++pending == 4)
        {
            // Room is checked before each group is stored, so out is never overrun, though earlier
            // groups stay in it after a failure.
            if (written + 3 > capacity)
                return kFailed;
            out[written++] = static_cast<uint8_t>(group >> 16);
            out[written++] = static_cast<uint8_t>(group >> 8);
            out[written++] = static_cast<uint8_t>(group);
            group = 0;
            pending = 0;
        }
    }
    if (pending == 1)
        return kFailed;
    if (pending > 1)
    {
        const uint32_t extra = static_cast<uint32_t>(pending - 1);
        if (written + extra > capacity)
            return kFailed;
        // Moves a partial group to where a full one would have its bits: "TQ" has two values, is
        // shifted by 12 to 0x4D0000 and yields the one byte "M".
        group <<= 6 * (4 - pending);
        out[written++] = static_cast<uint8_t>(group >> 16);
        if (extra == 2)
            out[written++] = static_cast<uint8_t>(group >> 8);
    }
    return written;
}

int32_t ZeCompareElementsByName(const ZeXMLElement& a, const ZeXMLElement& b)
{
    const ZeString x = a.GetAttributeString(ZeHashedString("Name"), ZeString());
    const ZeString y = b.GetAttributeString(ZeHashedString("Name"), ZeString());
    return x.CompareNoCase(0, y, 0, INT_MAX);
}

int32_t CompareColorBrightness(const ZeColor& a, const ZeColor& b) noexcept
{
    return (a.r + a.g + a.b) - (b.r + b.g + b.b);
}

int32_t ComparePathsFoldersLast(const ZeString& a, const ZeString& b) noexcept
{
    const bool folderA = a.CountChar(u'/') > 0;
    const bool folderB = b.CountChar(u'/') > 0;
    // Exactly one path has a slash here, and it sorts second: "b.txt" comes before "a/c.txt".
    if (folderA != folderB)
        return folderA ? 1 : -1;
    return a.CompareNatural(0, b, 0, INT_MAX);
}
