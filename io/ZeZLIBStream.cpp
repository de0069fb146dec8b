// ZeZLIBStream: deflate and inflate between the caller and an inner stream, with the optional scrambler.
#define ZLIB_CONST
#include "io/ZeZLIBStream.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "io/ZeBase64Stream.h"
#include "kernels/ZeScrambler.h"

#include <algorithm>
#include <zlib.h>

namespace
{
// zlib counts in unsigned int: larger caller buffers go through in pieces of this size.
constexpr int64_t kMaxPiece = int64_t{1} << 30;

[[noreturn]] void ThrowInvalidContent()
{
    throw ZeException("", "Source compressed stream has invalid content.", ZeErrorCode::InvalidContent);
}
} // namespace

/// The zlib record and which end call it needs; ending it is the destructor's job, so that every
/// path (Finish, Close, a failed Open, destruction) frees it the same way.
struct ZeZLIBStream::State
{
    z_stream z{};
    bool deflating = false;
    bool active = false;

    ~State()
    {
        if (!active)
            return;
        if (deflating)
            deflateEnd(&z);
        else
            inflateEnd(&z);
    }
};

ZeZLIBStream::ZeZLIBStream() noexcept = default;

ZeZLIBStream::~ZeZLIBStream()
{
    ZeStream* inner = m_inner;
    // An unfinished compressing stream cannot report here: its state is freed and nothing more
    // is written, so the output is incomplete but nothing leaks.
    ReleaseState();
    if (m_ownsInner)
        delete inner;
}

void ZeZLIBStream::ReleaseState() noexcept
{
    m_state.reset();
}

void ZeZLIBStream::ScrambleIfSet(uint8_t* buffer, int32_t count) noexcept
{
    if (m_scramble)
        scrambleBytes(buffer, count, &m_scrambleState);
}

ZeStream* ZeZLIBStream::GetSubStream()
{
    return m_inner;
}

int64_t ZeZLIBStream::GetPendingInput() const noexcept
{
    return m_state && !m_compress ? static_cast<int64_t>(m_state->z.avail_in) : 0;
}

void ZeZLIBStream::Open(ZeStream* inner, bool compress, int32_t quality)
{
    Close();
    m_compress = compress;
    m_inner = inner;
    m_total = 0;
    m_endReached = false;
    m_scrambleState = kScrambleStart;
    if (!inner)
        return;

    auto state = std::make_unique<State>();
    state->deflating = compress;
    if (compress)
    {
        const int level = std::clamp((quality - 1) / 10, 0, 9);
        if (deflateInit(&state->z, level) != Z_OK)
            throw ZeException("", "Could not initialize deflating.", ZeErrorCode::SetupFailed);
    }
    else if (inflateInit(&state->z) != Z_OK)
    {
        throw ZeException("", "Could not initialize inflating.", ZeErrorCode::SetupFailed);
    }
    state->active = true;
    m_state = std::move(state);
}

void ZeZLIBStream::Write(const void* data, int64_t count)
{
    if (!m_compress)
    {
        ZeStream::Write(data, count);
        return;
    }
    if (count <= 0)
        return;
    ZE_ASSERT(m_state && "write to a zlib stream that is not open or already finished");
    z_stream& z = m_state->z;
    const auto* input = static_cast<const uint8_t*>(data);
    for (int64_t left = count; left > 0;)
    {
        const int64_t piece = std::min(left, kMaxPiece);
        z.next_in = input;
        z.avail_in = static_cast<uInt>(piece);
        // The inner stream is written between deflate calls, never from inside one, so its
        // failures never unwind through zlib.
        do
        {
            z.next_out = m_output;
            z.avail_out = kBufferSize;
            deflate(&z, Z_NO_FLUSH);
            const int32_t made = kBufferSize - static_cast<int32_t>(z.avail_out);
            if (made > 0)
            {
                ScrambleIfSet(m_output, made);
                m_inner->Write(m_output, made);
            }
        } while (z.avail_out == 0);
        input += piece;
        left -= piece;
    }
    m_total += count;
}

void ZeZLIBStream::Finish()
{
    if (!m_compress || !m_state)
        return;
    z_stream& z = m_state->z;
    z.next_in = nullptr;
    z.avail_in = 0;
    do
    {
        z.next_out = m_output;
        z.avail_out = kBufferSize;
        deflate(&z, Z_FINISH);
        const int32_t made = kBufferSize - static_cast<int32_t>(z.avail_out);
        if (made > 0)
        {
            ScrambleIfSet(m_output, made);
            m_inner->Write(m_output, made);
        }
    } while (z.avail_out == 0);
    ReleaseState();
}

int64_t ZeZLIBStream::Read(void* buffer, int64_t count)
{
    if (m_compress)
        return ZeStream::Read(buffer, count);
    if (count <= 0 || m_endReached)
        return 0;
    ZE_ASSERT(m_state && "read from a zlib stream that is not open");
    z_stream& z = m_state->z;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t produced = 0;
    while (produced < count)
    {
        if (z.avail_in == 0)
        {
            const int64_t got = m_inner->Read(m_input, kBufferSize);
            if (got > 0)
            {
                const int32_t n = static_cast<int32_t>(std::min<int64_t>(got, kBufferSize));
                ScrambleIfSet(m_input, n);
                z.next_in = m_input;
                z.avail_in = static_cast<uInt>(n);
            }
        }
        const uInt room = static_cast<uInt>(std::min(count - produced, kMaxPiece));
        const uInt inputBefore = z.avail_in;
        z.next_out = out + produced;
        z.avail_out = room;
        const int result = inflate(&z, Z_SYNC_FLUSH);
        const uInt made = room - z.avail_out;
        produced += made;
        if (result == Z_STREAM_END)
        {
            m_endReached = true;
            m_total += produced;
            return produced;
        }
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            ThrowInvalidContent();
        // With input and room inflate always moves on; no input from the inner stream and no
        // output means the compressed data ends before its end marker.
        if (inputBefore == 0 && made == 0)
            ThrowInvalidContent();
    }
    m_total += count;
    return count;
}

void ZeZLIBStream::Seek(int64_t offset, ZeSeekOrigin origin)
{
    if (offset == 0 && origin == ZeSeekOrigin::Begin && !m_compress && m_inner)
    {
        ZeStream* inner = m_inner;
        inner->Seek(0, ZeSeekOrigin::Begin);
        Open(inner, false, 100);
        return;
    }
    ZeStream::Seek(offset, origin);
}

int64_t ZeZLIBStream::GetPosition()
{
    return m_total;
}

void ZeZLIBStream::Flush()
{
    if (m_inner)
        m_inner->Flush();
}

bool ZeZLIBStream::IsEndOfStream()
{
    return m_endReached;
}

void ZeZLIBStream::Close()
{
    if (!m_inner)
        return;
    if (m_compress && m_state)
        throw ZeException("", "ZLIB stream has not been terminated.", ZeErrorCode::InvalidContent);
    ReleaseState();
    m_inner = nullptr;
}

void ZeZLIBStream::WriteAsCompressedBase64(ZeStream& source, ZeStream& target)
{
    target.Write("$", 1);
    ZeBase64Stream base64(&target);
    ZeZLIBStream zlib;
    zlib.Open(&base64, true, 100); // quality 100 is deflate level 9
    CopyData(source, zlib, INT64_MAX);
    zlib.Finish();
    base64.Finish();
}
