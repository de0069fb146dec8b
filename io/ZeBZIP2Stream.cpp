// ZeBZIP2Stream: libbz2 compression and decompression between the caller and an inner stream.
#include "io/ZeBZIP2Stream.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"

#include <algorithm>
#include <bzlib.h>

namespace
{
// libbz2 counts in unsigned int: larger caller buffers go through in pieces of this size.
constexpr int64_t kMaxPiece = int64_t{1} << 30;

[[noreturn]] void ThrowInvalidContent()
{
    throw ZeException("", "Source compressed stream has invalid content.", ZeErrorCode::InvalidContent);
}
} // namespace

/// The libbz2 record and which end call it needs; the destructor ends it on every path.
struct ZeBZIP2Stream::State
{
    // Zero-filled, so the allocator hooks are null and libbz2 falls back to malloc and free.
    bz_stream bz{};
    bool compressing = false;
    bool active = false;

    ~State()
    {
        // A record whose init call failed was never set up, so neither end call may run on it.
        if (!active)
            return;
        if (compressing)
            BZ2_bzCompressEnd(&bz);
        else
            BZ2_bzDecompressEnd(&bz);
    }
};

ZeBZIP2Stream::ZeBZIP2Stream(ZeStream* inner, bool compress, int32_t quality)
{
    Open(inner, compress, quality);
}

// Defaulted here rather than in the header because the unique_ptr needs the complete State type to
// delete it.
ZeBZIP2Stream::~ZeBZIP2Stream() = default;

ZeStream* ZeBZIP2Stream::GetSubStream()
{
    return m_inner;
}

// Close runs before a field changes: if it throws for an unfinished compression, the old binding
// stays usable. If the library init throws, m_inner is already set but m_state stays null, so a
// later Close or Open still passes.
void ZeBZIP2Stream::Open(ZeStream* inner, bool compress, int32_t quality)
{
    Close();
    m_compress = compress;
    m_inner = inner;
    m_total = 0;
    m_endReached = false;
    if (!inner)
        return;

    auto state = std::make_unique<State>();
    state->compressing = compress;
    if (compress)
    {
        // Quality 100 gives 99 / 10 = 9, quality 50 gives 4, and quality 1 gives 0, which the
        // clamp raises to 1.
        const int blockSize = std::clamp((quality - 1) / 10, 1, 9);
        if (BZ2_bzCompressInit(&state->bz, blockSize, 0, 30) != BZ_OK)
            throw ZeException("", "Could not initialize deflating.", ZeErrorCode::SetupFailed);
    }
    else if (BZ2_bzDecompressInit(&state->bz, 0, 0) != BZ_OK)
    {
        throw ZeException("", "Could not initialize inflating.", ZeErrorCode::SetupFailed);
    }
    state->active = true;
    m_state = std::move(state);
}

void ZeBZIP2Stream::Write(const void* data, int64_t count)
{
    if (!m_compress)
    {
        ZeStream::Write(data, count);
        return;
    }
    if (count <= 0)
        return;
    ZE_ASSERT(m_state && "write to a bzip2 stream that is not open or already finished");
    bz_stream& bz = m_state->bz;
    // libbz2 does not write through its input pointer.
    char* input = const_cast<char*>(static_cast<const char*>(data));
    // A 5 GiB buffer passes as five pieces of 1 GiB; its full count would not fit avail_in.
    for (int64_t left = count; left > 0;)
    {
        const int64_t piece = std::min(left, kMaxPiece);
        bz.next_in = input;
        bz.avail_in = static_cast<unsigned int>(piece);
        // The inner stream is written between library calls, never from inside one.
        while (bz.avail_in > 0)
        {
            bz.next_out = m_output;
            bz.avail_out = kOutputSize;
            // Success is a positive code here, so the test is for negative results. A call may
            // take input and give no output, since libbz2 collects a block before it compresses.
            if (BZ2_bzCompress(&bz, BZ_RUN) < 0)
                throw ZeException("", "Data could not be compressed.", ZeErrorCode::InvalidContent);
            const int32_t made = kOutputSize - static_cast<int32_t>(bz.avail_out);
            if (made > 0)
                m_inner->Write(m_output, made);
        }
        input += piece;
        left -= piece;
    }
    // Counted after the last piece, so a call that throws does not move the position.
    m_total += count;
}

void ZeBZIP2Stream::Finish()
{
    if (!m_compress || !m_state)
        return;
    bz_stream& bz = m_state->bz;
    bz.next_in = nullptr;
    bz.avail_in = 0;
    int result;
    // BZ_FINISH is repeated with an emptied output buffer until BZ_STREAM_END; stopping earlier
    // would cut off the end of the compressed data.
    do
    {
        bz.next_out = m_output;
        bz.avail_out = kOutputSize;
        result = BZ2_bzCompress(&bz, BZ_FINISH);
        if (result < 0)
            throw ZeException("", "Data could not be compressed.", ZeErrorCode::General);
        const int32_t made = kOutputSize - static_cast<int32_t>(bz.avail_out);
        if (made > 0)
            m_inner->Write(m_output, made);
    } while (result != BZ_STREAM_END);
    // Without a state a second Finish does nothing and Close no longer refuses.
    m_state.reset();
}

// Loops until count bytes are out or the end marker is met, so a short result means the end of the
// data. Input not yet used stays in m_input for the next call.
int64_t ZeBZIP2Stream::Read(void* buffer, int64_t count)
{
    if (m_compress)
        return ZeStream::Read(buffer, count);
    if (count <= 0 || m_endReached)
        return 0;
    ZE_ASSERT(m_state && "read from a bzip2 stream that is not open");
    bz_stream& bz = m_state->bz;
    char* out = static_cast<char*>(buffer);
    int64_t produced = 0;
    while (produced < count)
    {
        // Refilled when fully consumed, since a refill overwrites m_input. If the inner stream
        // gives nothing, the library is still called, because it may hold output from input
        // already taken.
        if (bz.avail_in == 0)
        {
            const int64_t got = m_inner->Read(m_input, kInputSize);
            if (got > 0)
            {
                bz.next_in = m_input;
                bz.avail_in = static_cast<unsigned int>(std::min<int64_t>(got, kInputSize));
            }
        }
        const unsigned int room = static_cast<unsigned int>(std::min(count - produced, kMaxPiece));
        const unsigned int inputBefore = bz.avail_in;
        bz.next_out = out + produced;
        bz.avail_out = room;
        const int result = BZ2_bzDecompress(&bz);
        const unsigned int made = room - bz.avail_out;
        produced += made;
        if (result == BZ_STREAM_END)
        {
            m_endReached = true;
            m_total += produced;
            return produced;
        }
        if (result < 0)
            ThrowInvalidContent();
        // No input from the inner stream and no output: the data ends before its end marker.
        if (inputBefore == 0 && made == 0)
            ThrowInvalidContent();
    }
    m_total += count;
    return count;
}

int64_t ZeBZIP2Stream::GetPosition()
{
    return m_total;
}

void ZeBZIP2Stream::Flush()
{
    if (m_inner)
        m_inner->Flush();
}

bool ZeBZIP2Stream::IsEndOfStream()
{
    return m_endReached;
}

void ZeBZIP2Stream::Close()
{
    if (!m_inner)
        return;
    // Thrown before anything is released, so the caller can still call Finish and then Close.
    if (m_compress && m_state)
        throw ZeException("", "BZIP2 stream has not been terminated.", ZeErrorCode::InvalidContent);
    m_state.reset();
    m_inner = nullptr;
}
