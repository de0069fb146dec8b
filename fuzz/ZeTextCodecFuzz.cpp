// libFuzzer target: arbitrary bytes through the text codecs (UTF-8, UTF-16, "ascii" and the code
// pages), the text stream's line reader and writer, the stream's own line reader, the UTF-8
// conversions of strings and the CSV reader. Decoding never fails, so everything is checked
// against everything else:
// - the lines a codec reads (in buffers of every size) are its whole-text decoding cut at line
//   feeds and zeros, carriage returns left out;
// - lines written by a codec read back the same wherever the codec can carry them (always but for
//   UTF-8 texts with lone surrogates or the raw-byte code points);
// - encoding a decoded text gives back the bytes or at least the text, and writing a text gives
//   the bytes its encoding gives;
// - the "ascii" codec's lines are the stream's 8-bit lines;
// - a UTF-8 string conversion round-trips valid UTF-8 byte for byte.
//
// An input is one byte choosing the codec (a value from 0xF8 on: the rest of the input is a codec
// name to look up), one byte giving the line reader's buffer size, then the data.
//
// With ZE_FUZZ_WRITE_SEEDS=folder the target writes its seed inputs there and ends.
#include "core/ZeException.h"
#include "core/containers/ZeMemoryBlock.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeString.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "core/text/format/ZeCSVTable.h"
#include "fuzz/ZeFuzzChecks.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeTextStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using ze::detail::FuzzCheck;

namespace fs = std::filesystem;

constexpr const char* kCodecNames[] = {
    "utf-8",        "utf-16",       "",
    "KOI8-R",       "KOI8-U",       "ISO-8859-2",
    "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-5",
    "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",
    "ISO-8859-9",   "ISO-8859-10",  "ISO-8859-13",
    "ISO-8859-14",  "ISO-8859-16",  "IBM850",
    "IBM874",       "IBM866",       "windows-1250",
    "windows-1251", "windows-1252", "windows-1253",
    "windows-1254", "windows-1255", "windows-1256",
    "windows-1257", "windows-1258", "Apple Roman",
    "roman8",
};
constexpr int kCodecCount = sizeof kCodecNames / sizeof kCodecNames[0];

enum class Kind
{
    UTF8,
    UTF16,
    ASCII,
    CodePage,
};

using Lines = std::vector<std::u16string>;

std::u16string Units(const ZeString& text)
{
    return text.ToUTF16();
}

/// The lines a line reader must give for a decoded text without terminators: cut at line feeds
/// and zeros, carriage returns left out; the piece after the last line end is a line only when it
/// is not empty.
Lines SplitDecoded(const std::u16string& text)
{
    Lines lines(1);
    for (const char16_t c : text)
    {
        if (c == 13)
            continue;
        if (c == 10 || c == 0)
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

/// Every line of the stream through the text stream with the codec and buffer size.
Lines ReadLines(ZeMemoryStream& stream, const char* codecName, int32_t bufferSize)
{
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeTextStream text;
    text.OpenRead(stream, ZeString::FromUTF8(codecName), bufferSize);
    Lines lines;
    ZeString line;
    while (text.ReadLine(line))
        lines.push_back(Units(line));
    text.Detach();
    return lines;
}

/// Whether UTF-8 carries the units unchanged: surrogates only in pairs, and no pair of the code
/// points U+10FE01..U+10FEFF (written as one raw byte).
bool UTF8Carries(const std::u16string& units)
{
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t c = units[i];
        if (c >= 0xDC00 && c <= 0xDFFF)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00);
            if (cp >= 0x10FE01 && cp <= 0x10FEFF)
                return false;
            ++i;
        }
    }
    return true;
}

std::vector<uint8_t> Bytes(const ZeMemoryBlock& block)
{
    return std::vector<uint8_t>(block.GetData(), block.GetData() + block.GetSize());
}

/// The bytes codec.Write gives for the text, through a small write buffer so that it overflows.
std::vector<uint8_t> Written(const ZeTextCodec& codec, const ZeString& text)
{
    ZeMemoryStream out;
    {
        ZeWriteBuffer buffer(out, 7);
        codec.Write(buffer, text);
        buffer.Flush();
    }
    const auto* bytes = static_cast<const uint8_t*>(out.GetData());
    return std::vector<uint8_t>(bytes, bytes + out.GetSize());
}

void CheckLines(const ZeTextCodec& codec, Kind kind, const char* name, const uint8_t* data, size_t size,
                int32_t bufferSize)
{
    // The data without terminators (bytes, or units in UTF-16), whose whole decoding holds every
    // line.
    std::vector<uint8_t> plain;
    if (kind == Kind::UTF16)
    {
        plain.push_back(0xFF);
        plain.push_back(0xFE);
        for (size_t i = 0; i + 1 < size; i += 2)
            if (data[i] != 0 || data[i + 1] != 0)
            {
                plain.push_back(data[i]);
                plain.push_back(data[i + 1]);
            }
    }
    else
    {
        for (size_t i = 0; i < size; ++i)
            if (data[i] != 0)
                plain.push_back(data[i]);
    }
    const size_t skip = kind == Kind::UTF16 ? 2 : 0;
    const ZeString decoded = codec.DecodeBytes(plain.data() + skip, static_cast<int64_t>(plain.size() - skip));
    const Lines expected = SplitDecoded(Units(decoded));

    ZeMemoryStream stream;
    stream.AttachBuffer(plain.data(), static_cast<int64_t>(plain.size()));
    FuzzCheck(ReadLines(stream, name, bufferSize) == expected, "the lines are the decoded text cut at line ends");

    // Written line by line, the lines read back, in buffers of any size.
    bool carried = true;
    ZeMemoryStream out;
    {
        ZeTextStream writer;
        writer.OpenWrite(out, ZeString::FromUTF8(name));
        for (const std::u16string& line : expected)
        {
            carried = carried && (kind != Kind::UTF8 || UTF8Carries(line));
            writer.WriteLine(ZeString::FromUTF16(line));
        }
        writer.Close();
    }
    if (carried)
    {
        FuzzCheck(ReadLines(out, name, bufferSize) == expected, "written lines read back");
        FuzzCheck(ReadLines(out, name, 1024) == expected, "written lines read back in a large buffer");
    }
}

/// The whole-text decoding and encoding of the raw data.
void CheckCoding(const ZeTextCodec& codec, Kind kind, const uint8_t* data, size_t size)
{
    const ZeString text = codec.DecodeBytes(data, static_cast<int64_t>(size));
    const std::u16string units = Units(text);
    const ZeMemoryBlock encoded = codec.Encode(text, false);
    const ZeMemoryBlock terminated = codec.Encode(text, true);
    const int64_t zero = kind == Kind::UTF16 ? 2 : 1;
    FuzzCheck(terminated.GetSize() == encoded.GetSize() + zero, "the terminator is one zero character");
    FuzzCheck(Bytes(encoded) == Written(codec, text) || kind == Kind::ASCII, "writing gives the encoded bytes");

    size_t prefix = 0; // the bytes before the decoding stopped at a terminator
    if (kind == Kind::UTF16)
    {
        while (prefix + 1 < size && (data[prefix] | data[prefix + 1]) != 0)
            prefix += 2;
    }
    else
    {
        while (prefix < size && data[prefix] != 0)
            ++prefix;
    }
    const std::vector<uint8_t> head(data, data + prefix);
    switch (kind)
    {
    case Kind::UTF16:
    case Kind::ASCII: FuzzCheck(Bytes(encoded) == head, "the decoded text encodes to its bytes"); break;
    case Kind::CodePage:
        FuzzCheck(codec.Decode(encoded) == text, "a code page's text encodes and decodes unchanged");
        break;
    case Kind::UTF8:
        FuzzCheck(Bytes(StringToUTF8(text, false)) == Bytes(encoded), "StringToUTF8 is the codec's encoding");
        // An overlong zero decodes to U+0000, which encodes as the terminator.
        if (UTF8Carries(units) && units.find(u'\0') == std::u16string::npos)
            FuzzCheck(codec.Decode(encoded) == text, "a UTF-8 text encodes and decodes unchanged");
        break;
    }
}

/// The data taken as UTF-16 units (any units, lone surrogates too) through every encoder.
void CheckEncoders(const uint8_t* data, size_t size)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const ZeString text = ZeString::FromUTF16(units);
    for (int c = 0; c < kCodecCount; ++c)
    {
        const ZeTextCodec& codec = ZeTextCodec::GetCodec(ZeString::FromUTF8(kCodecNames[c]));
        const ZeMemoryBlock encoded = codec.Encode(text, true);
        if (c != 2)
            FuzzCheck(Bytes(codec.Encode(text, false)) == Written(codec, text), "writing gives the encoded bytes");
        (void)codec.Decode(encoded);
    }
    // UTF-8 carries every text without lone surrogates, zeros, U+FEFF and raw-byte code points.
    bool clean = UTF8Carries(units);
    for (const char16_t c : units)
        clean = clean && c != 0 && c != 0xFEFF;
    if (clean)
        FuzzCheck(Units(ZeTextCodec::GetCodec(ZeString("utf8")).Decode(StringToUTF8(text, false))) == units,
                  "UTF-8 carries a clean text");

    // A borrowed 8-bit text encodes as its characters 0-255 do.
    std::string narrow(reinterpret_cast<const char*>(data), size);
    narrow.erase(std::find(narrow.begin(), narrow.end(), '\0'), narrow.end());
    const ZeString borrowed = ZeString::Borrow(narrow.c_str());
    std::u16string widened;
    for (const char b : narrow)
        widened.push_back(static_cast<unsigned char>(b));
    const ZeString wide = ZeString::FromUTF16(widened);
    for (int c = 0; c < kCodecCount; ++c)
    {
        const ZeTextCodec& codec = ZeTextCodec::GetCodec(ZeString::FromUTF8(kCodecNames[c]));
        FuzzCheck(Bytes(codec.Encode(borrowed, false)) == Bytes(codec.Encode(wide, false)),
                  "a borrowed 8-bit text encodes as its characters");
        FuzzCheck(Written(codec, borrowed) == Written(codec, wide), "a borrowed 8-bit text writes as its characters");
    }
}

/// The strings' own UTF-8 conversion: valid UTF-8 round-trips byte for byte, anything else
/// becomes valid UTF-8 that converts to the same text.
void CheckStringUTF8(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ZeString text = ZeString::FromUTF8(bytes);
    const std::string again = text.ToUTF8();
    FuzzCheck(ZeString::FromUTF8(again) == text, "a converted text converts again");
    bool replaced = false;
    for (int32_t i = 0; i < text.Length(); ++i)
        replaced = replaced || text[i] == 0xFFFD;
    if (!replaced)
        FuzzCheck(again == bytes, "valid UTF-8 round-trips");
}

/// The "ascii" codec's lines are the stream's 8-bit lines. Zero bytes and carriage returns are
/// left out: a memory stream's line reader stores zero bytes (the stream's line reader cuts a
/// piece there), and it ends a last line of carriage returns alone as an empty line.
void CheckStreamLines(const uint8_t* data, size_t size, int32_t bufferSize)
{
    std::vector<uint8_t> plain(data, data + size);
    plain.erase(std::remove_if(plain.begin(), plain.end(), [](uint8_t b) { return b == 0 || b == 13; }), plain.end());
    ZeMemoryStream stream;
    stream.AttachBuffer(plain.data(), static_cast<int64_t>(plain.size()));
    const Lines codecLines = ReadLines(stream, "", bufferSize);
    stream.Seek(0, ZeSeekOrigin::Begin);
    Lines streamLines;
    ZeString line;
    while (stream.ReadLine(line, false))
        streamLines.push_back(Units(line));
    FuzzCheck(codecLines == streamLines, "the ascii codec's lines are the stream's lines");
}

void CheckCSV(const ZeTextCodec& codec, const uint8_t* data, size_t size, int32_t bufferSize)
{
    ZeMemoryStream stream;
    stream.AttachBuffer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    ZeReadBuffer reader(stream, bufferSize);
    ZeCSVTable table;
    try
    {
        table.Read(codec, reader);
    }
    catch (const ZeException&)
    {
    }
    for (int32_t r = 0; r < table.GetRowCount(); ++r)
    {
        const ZeCSVTable::Row& row = table.GetRow(r);
        for (int32_t f = 0; f < row.Count(); ++f)
        {
            const ZeString& field = row[f];
            FuzzCheck(field.IsEmpty() || (field[0] > u' ' && field[field.Length() - 1] > u' '), "fields are trimmed");
        }
    }
}

void CheckName(const uint8_t* data, size_t size)
{
    const ZeString name = ZeString::FromUTF8(std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        const ZeTextCodec& codec = ZeTextCodec::GetCodec(name);
        FuzzCheck(&ZeTextCodec::GetCodec(codec.GetName()) == &codec, "a codec's name finds it");
    }
    catch (const ZeException&)
    {
    }
}

void CheckHeader(const ZeTextCodec& codec, const uint8_t* data, size_t size)
{
    ZeMemoryStream stream;
    stream.AttachBuffer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    bool refused = false;
    try
    {
        codec.ReadHeader(stream);
    }
    catch (const ZeException&)
    {
        refused = true;
    }
    FuzzCheck(refused == (size < 2 || data[0] != 0xFF || data[1] != 0xFE), "the byte order mark is checked");
}

/// The bytes of a literal, zero bytes included.
template <size_t N> std::string Raw(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

void WriteSeed(const fs::path& folder, const std::string& name, int codec, int buffer, const std::string& body)
{
    std::string input;
    input += static_cast<char>(codec);
    input += static_cast<char>(buffer);
    input += body;
    std::ofstream(folder / name, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));
}

void WriteSeeds(const fs::path& folder)
{
    fs::create_directories(folder);
    const ZeString text = ZeString::FromUTF8("Grüße, Ελληνικά, Кириллица, \xF0\x9F\x98\x80 and € \"quoted, field\"");
    for (int c = 0; c < kCodecCount; ++c)
    {
        const ZeTextCodec& codec = ZeTextCodec::GetCodec(ZeString::FromUTF8(kCodecNames[c]));
        ZeMemoryStream out;
        ZeTextStream writer;
        writer.OpenWrite(out, ZeString::FromUTF8(kCodecNames[c]));
        writer.WriteLine(text);
        writer.WriteLine(ZeString("a,b , c\r"));
        writer.WriteText(ZeString("last line without its end"));
        writer.Close();
        const auto* bytes = reinterpret_cast<const char*>(out.GetData());
        // The UTF-16 byte order mark is the target's own.
        const size_t skip = c == 1 ? 2 : 0;
        const std::string body(bytes + skip, bytes + out.GetSize());
        WriteSeed(folder, "codec-" + codec.GetName().ToUTF8(), c, 5 + c, body);
    }
    WriteSeed(folder, "utf8-broken", 0, 3,
              Raw("\xEF\xBB\xBF"
                  "A\xC3\x41\n\x80\x41\xC0\x8A\xED\xA0\x80\xF4\x8F\xBB\x81\x00"
                  "B\xF0\x9F"));
    WriteSeed(folder, "utf16-odd", 1, 2, Raw("A\0\n\0\r\0\x0A\x01\0\xD8\x41"));
    WriteSeed(folder, "name", 0xF8, 0, "Latin2");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ze::detail::WriteFuzzSeedsWhenAsked([](const char* folder) { WriteSeeds(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    if (data[0] >= 0xF8)
    {
        CheckName(data + 1, size - 1);
        return 0;
    }
    const int index = data[0] % kCodecCount;
    const bool encoders = (data[0] & 0x80) != 0;
    const int32_t bufferSize = 2 + data[1] % 62;
    data += 2;
    size -= 2;
    const char* name = kCodecNames[index];
    const ZeTextCodec& codec = ZeTextCodec::GetCodec(ZeString::FromUTF8(name));
    const Kind kind = index == 0 ? Kind::UTF8 : index == 1 ? Kind::UTF16 : index == 2 ? Kind::ASCII : Kind::CodePage;

    CheckLines(codec, kind, name, data, size, bufferSize);
    CheckCoding(codec, kind, data, size);
    CheckCSV(codec, data, size, bufferSize);
    if (kind == Kind::UTF16)
        CheckHeader(codec, data, size);
    if (kind == Kind::UTF8)
        CheckStringUTF8(data, size);
    if (kind == Kind::ASCII)
        CheckStreamLines(data, size, bufferSize);
    if (encoders || kind == Kind::UTF16)
        CheckEncoders(data, size);
    return 0;
}
