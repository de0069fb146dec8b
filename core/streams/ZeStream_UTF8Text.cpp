// ZeStream::ReadAllTextUTF8: a whole UTF-8 stream as one text of line-feed-ended lines.
#include "core/streams/ZeStream.h"

#include "core/text/codecs/ZeTextCodec.h"

namespace
{
constexpr int64_t kLineBufferSize = 1024;
} // namespace

ZeString ZeStream::ReadAllTextUTF8(bool rewind)
{
    if (rewind)
        Seek(0, ZeSeekOrigin::Begin);
    // What a text stream opened with "utf-8" and a 1024-byte buffer does, without the io layer.
    const ZeTextCodec& codec = ZeTextCodec::GetCodec("utf-8");
    codec.ReadHeader(*this);
    ZeReadBuffer buffer(*this, kLineBufferSize);
    ZeString text;
    ZeString line;
    while (codec.ReadLine(buffer, line))
    {
        text.Append(line);
        text.AppendChar(u'\n');
    }
    text.RemoveControlCharacters();
    return text;
}
