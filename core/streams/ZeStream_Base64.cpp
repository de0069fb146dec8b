// ZeStream's BASE64, hex and C-array texts, and the shared BASE64 encoder.
#include "core/streams/ZeStream.h"

#include "core/ZeException.h"
#include "core/text/codecs/ZeBase64.h"

#include <memory>
#include <string>

namespace
{
// Must stay a multiple of 3, or every full piece would end in a padded group; 192 bytes become 256
// characters.
constexpr int64_t kBase64ReadPiece = 192; // 64 groups: pieces encode without padding
constexpr int64_t kHexReadPiece = 128;
// Must stay a multiple of 4: the encoder adds whole groups and tests for exactly this fill level
// before writing out.
constexpr int32_t kEncoderBuffer = 256;
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendAscii(ZeString& text, const std::string& ascii)
{
    text.AppendAscii(ascii.data(), static_cast<int32_t>(ascii.size()));
}

// Feeds a copy into the BASE64 encoder: the target of ZeStream::WriteAsBase64's CopyData.
class Base64Sink final : public ZeStream
{
public:
    // Overrides just Write, which is all that a copy's target has to offer here; the other
    // services keep their throwing defaults. It holds a reference, so the target must outlive the
    // sink.
    explicit Base64Sink(ZeStream& target)
        : m_target(target)
    {
    }
    void Write(const void* data, int64_t count) override { m_encoder.Write(m_target, data, count); }
    // The destructor does not do this, so it has to be called after the last Write, or one or two
    // trailing bytes would be missing from the text.
    void Finish() { m_encoder.Finish(m_target); }

private:
    ZeStream& m_target;
    ze::detail::Base64Encoder m_encoder;
};
} // namespace

// Groups may span calls: up to two bytes that do not complete a group stay in m_pending for the
// next call. Writing 4 bytes and then 2 emits four characters each time, with no padding between
// them.
void ze::detail::Base64Encoder::Write(ZeStream& target, const void* data, int64_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    char buffer[kEncoderBuffer];
    int32_t used = 0;
    for (int64_t i = 0; i < count; ++i)
    {
        m_pending[m_pendingCount++] = bytes[i];
        if (m_pendingCount < 3)
            continue;
        EncodeBase64Group(m_pending, 3, buffer + used);
        used += 4;
        m_pendingCount = 0;
        if (used == kEncoderBuffer)
        {
            target.Write(buffer, used);
            used = 0;
        }
    }
    // The character buffer is local to the call, so finished groups must go out now; just the
    // incomplete raw group is carried on.
    if (used > 0)
        target.Write(buffer, used);
}

// Encodes the one or two bytes left over as a last group of four characters. With nothing pending
// it writes nothing, so calling it twice does no harm.
void ze::detail::Base64Encoder::Finish(ZeStream& target)
{
    if (m_pendingCount == 0)
        return;
    char group[4];
    EncodeBase64Group(m_pending, m_pendingCount, group);
    // Reset before the write, so that a write that throws cannot make the group go out a second
    // time.
    m_pendingCount = 0;
    target.Write(group, 4);
}

ZeString ZeStream::ReadAllAsBase64Text(ZeStream& stream, bool rewind, bool marker)
{
    if (rewind)
        stream.Seek(0, ZeSeekOrigin::Begin);
    ZeString text;
    std::string chars;
    if (marker)
        chars.push_back('$');
    uint8_t piece[kBase64ReadPiece];
    for (;;)
    {
        int64_t got = stream.Read(piece, kBase64ReadPiece);
        if (got <= 0)
            break;
        if (got > kBase64ReadPiece)
            got = kBase64ReadPiece;
        // Each piece is encoded by itself: a short piece in the middle gets its own padding.
        for (int64_t at = 0; at < got; at += 3)
        {
            char group[4];
            const int64_t left = got - at;
            // A piece of 4 bytes becomes a group of 3 and a group of 1, eight characters in all.
            ze::detail::EncodeBase64Group(piece + at, static_cast<int32_t>(left < 3 ? left : 3), group);
            chars.append(group, 4);
        }
        // AppendAscii passes the length on as int32, so the text has to stop growing before that
        // cast would overflow.
        if (chars.size() > 0x7FFFFFF0)
            throw ZeException("", "Could not read the required data from stream.", ZeErrorCode::InvalidContent);
    }
    AppendAscii(text, chars);
    return text;
}

int64_t ZeStream::WriteBase64Text(ZeStream& stream, const ZeString& text, bool marker)
{
    // Decoded whole before anything is written, so a bad hex text writes nothing.
    const ZeMemoryBlock bytes = ze::detail::DecodeBase64Text(text.Ref(), marker);
    if (bytes.GetSize() > 0)
        stream.Write(bytes.GetData(), bytes.GetSize());
    return bytes.GetSize();
}

int64_t ZeStream::WriteHexText(ZeStream& stream, const ZeString& text)
{
    // Byte by byte: the pairs before a bad digit are written, then the digit raises.
    const int32_t pairs = text.Length() / 2;
    // "4F0" has one pair: 4 << 4 | 15 writes the byte 79, and the last "0" is ignored.
    for (int32_t i = 0; i < pairs; ++i)
    {
        const uint8_t byte = static_cast<uint8_t>((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
        stream.Write(&byte, 1);
    }
    return pairs;
}

ZeString ZeStream::ReadAllAsHexText(ZeStream& stream, bool rewind)
{
    if (rewind)
        stream.Seek(0, ZeSeekOrigin::Begin);
    std::string chars;
    uint8_t piece[kHexReadPiece];
    for (;;)
    {
        int64_t got = stream.Read(piece, kHexReadPiece);
        if (got <= 0)
            break;
        if (got > kHexReadPiece)
            got = kHexReadPiece;
        for (int64_t i = 0; i < got; ++i)
        {
            // The upper four bits come first, so 0xAF becomes "AF".
            chars.push_back(kHexDigits[piece[i] >> 4]);
            chars.push_back(kHexDigits[piece[i] & 15]);
        }
        if (chars.size() > 0x7FFFFFF0)
            throw ZeException("", "Could not read the required data from stream.", ZeErrorCode::InvalidContent);
    }
    ZeString text;
    AppendAscii(text, chars);
    return text;
}

// The marker is written even for an empty source. The sink carries incomplete groups from piece to
// piece, so the sizes in which CopyData delivers the bytes do not change the text.
void ZeStream::WriteAsBase64(ZeStream& source, ZeStream& target)
{
    target.Write("$", 1);
    Base64Sink sink(target);
    CopyData(source, sink, INT64_MAX);
    sink.Finish();
}

ZeString ZeStream::ToCArrayText(ZeStream& stream, const ZeString& prefix, const ZeString& name, int32_t valuesPerLine,
                                bool hex, const ZeString& indent, bool lineFeeds)
{
    ZeString text;
    text.Append(prefix);
    if (!prefix.IsEmpty())
        text.AppendChar(u' ');
    AppendAscii(text, "unsigned char ");
    text.Append(name);
    // Three bytes under the name "data" give "data[3] = {". The stream must offer GetSize, and
    // Seek for the body, which starts from 0 wherever the stream stood.
    AppendAscii(text, "[" + std::to_string(stream.GetSize()) + "] = {");
    if (lineFeeds)
        text.AppendChar(u'\n');
    text.Append(ToCArrayBody(stream, valuesPerLine, hex, indent, lineFeeds));
    AppendAscii(text, "};");
    return text;
}

// Each line is held back until the next read shows whether another one follows, because just the
// last line drops its comma. The bytes 1 to 5 at two values a line give "1,2,", "3,4," and "5".
ZeString ZeStream::ToCArrayBody(ZeStream& stream, int32_t valuesPerLine, bool hex, const ZeString& indent,
                                bool lineFeeds)
{
    stream.Seek(0, ZeSeekOrigin::Begin);
    const int64_t size = stream.GetSize();
    ZeString body;
    // Without a positive line length there is nothing to read into; the body stays empty, though
    // the stream has already been rewound.
    if (valuesPerLine <= 0)
        return body;
    const auto piece = std::make_unique<uint8_t[]>(static_cast<size_t>(valuesPerLine));
    int64_t done = 0;
    std::string line;
    bool haveLine = false;
    while (done < size)
    {
        // One read makes one line, so a short read in the middle gives a shorter line, not a lost
        // value.
        int64_t got = stream.Read(piece.get(), valuesPerLine);
        if (got <= 0)
            break;
        if (got > valuesPerLine)
            got = valuesPerLine;
        if (haveLine)
        {
            body.Append(indent);
            AppendAscii(body, line);
            if (lineFeeds)
                body.AppendChar(u'\n');
        }
        line.clear();
        for (int64_t i = 0; i < got; ++i)
        {
            if (hex)
            {
                line += "0x";
                line.push_back(kHexDigits[piece[i] >> 4]);
                line.push_back(kHexDigits[piece[i] & 15]);
            }
            else
            {
                // The byte is promoted to int here, so 65 is written as "65" and not as the letter
                // it encodes.
                line += std::to_string(piece[i]);
            }
            line.push_back(',');
        }
        haveLine = true;
        done += got;
    }
    if (haveLine)
    {
        // The last line loses its final comma.
        line.pop_back();
        // Without line feeds the indent still precedes every line's values, all in one row.
        body.Append(indent);
        AppendAscii(body, line);
        if (lineFeeds)
            body.AppendChar(u'\n');
    }
    return body;
}
