// A reading stream that refuses to deliver more than a set number of bytes of another stream.
#pragma once

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeMemoryBlock;

namespace ze::detail
{

/// "Invalid file contents. The compressed tree is too large.", the refusal of a stored tree that
/// inflates past its cap.
extern const char kCompressedTreeTooLarge[];

/// Inflates the zlib stream at stream's position whole into data, whose first size bytes are then
/// the inflated bytes. More than limit bytes throw kCompressedTreeTooLarge (code 256) at once, as
/// does running out of memory on the way. False, without throwing, when the data turns out not to
/// be a zlib stream.
bool InflateStoredTree(ZeStream& stream, int64_t limit, ZeMemoryBlock& data, int64_t& size);

/// Reads through another stream (borrowed) and throws ZeException tooLargeMessage (code 256) once
/// more than limit bytes have come through: keeps a reader of compressed data from inflating
/// without end.
class LimitedReader final : public ZeStream
{
public:
    LimitedReader(ZeStream& inner, int64_t limit, const ZeString& tooLargeMessage)
        : m_inner(inner)
        , m_limit(limit)
        , m_tooLargeMessage(tooLargeMessage)
    {
    }
    int64_t Read(void* buffer, int64_t count) override
    {
        const int64_t n = m_inner.Read(buffer, count);
        m_total += n > 0 ? n : 0;
        if (m_total > m_limit)
            throw ZeException(ZeString(), m_tooLargeMessage, ZeErrorCode::InvalidContent);
        return n;
    }

private:
    ZeStream& m_inner;
    int64_t m_limit;
    ZeString m_tooLargeMessage;
    int64_t m_total = 0;
};

} // namespace ze::detail
