// ZeSampleBuffer FLAC files through libFLAC: the stream decoder and encoder fed from a ZeStream.
// No exception ever crosses libFLAC's frames: every callback catches what it meets, records it in
// its state, answers libFLAC with an error code, and the failure is raised once libFLAC has returned.
//
// [SECTION] Page hints
// [SECTION] Decoder callbacks
// [SECTION] Encoder callbacks and segments
// [SECTION] Reading
// [SECTION] Writing
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/buffer/ZePCMCodec_Internal.h"
#include "audio/files/ZeAudioFile_Internal.h"
#include "audio/files/ZeFLACSigner_Internal.h"
#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "io/ZeFileStream.h"
#include "io/ZeHashStream.h"
#include "io/ZeMemoryStream.h"
#include "platform/ZeCrashGuard.h"
#include "platform/ZePages.h"
#include "platform/ZeProcess.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// [SECTION] Page hints

/// The whole memory pages under a channel's samples, as [start, end) addresses (empty when none).
std::pair<uintptr_t, uintptr_t> ChannelPages(ZeSampleBuffer& buffer, int32_t channel) noexcept
{
    const uintptr_t page = ZePages::PageSize();
    const auto from = reinterpret_cast<uintptr_t>(buffer.GetChannel(channel));
    const uintptr_t to = from + static_cast<uintptr_t>(buffer.GetLength()) * sizeof(float);
    const uintptr_t start = (from + page - 1) / page * page;
    const uintptr_t end = to / page * page;
    return {start, std::max(start, end)};
}

/// Asks for large pages under the channels' samples: a long file's storage is then filled with a
/// fraction of the page faults (and given back as quickly), which otherwise cost a good part of a
/// decoding. Only a hint; the samples are the same either way. Asked only where a worker takes the
/// faults ahead of the decoding: the system may first have to compact memory to find large pages,
/// which would stall the decoding thread itself.
void AdviseLargePages(ZeSampleBuffer& buffer) noexcept
{
    constexpr uintptr_t kLargePage = 2 * 1024 * 1024;
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
    {
        const auto [start, end] = ChannelPages(buffer, c);
        if (end - start >= kLargePage)
            ZePages::AdviseLargePages(reinterpret_cast<void*>(start), end - start);
    }
}

/// Takes the page faults of the decoded storage on a worker, a step of every channel at a time, so
/// that the decoding thread finds its pages there when it fills them. The contents are never
/// touched, so the decoding may write anywhere meanwhile. The buffer must keep its storage until
/// Stop, which the destructor also does.
class ZeFLACPagePopulator final : public ZeTask
{
public:
    ZeFLACPagePopulator() = default;
    ZeFLACPagePopulator(const ZeFLACPagePopulator&) = delete;
    ZeFLACPagePopulator& operator=(const ZeFLACPagePopulator&) = delete;
    ~ZeFLACPagePopulator() override { Stop(); }

    void Start(ZeThreadPool* pool, ZeSampleBuffer& buffer)
    {
        Stop();
        m_ranges.clear();
        for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
            m_ranges.push_back(ChannelPages(buffer, c));
        m_pool = pool;
        m_pool->AddTask(this, 2, false);
    }

    /// Ends the populating; nothing is touched after this returns.
    void Stop() noexcept
    {
        if (m_pool == nullptr)
            return;
        m_pool->CancelTask(this, 0);
        Wait(false);
        m_pool = nullptr;
    }

    void Execute(ZeThreadPool*, ZeThreadPool::Worker*) override
    {
        constexpr uintptr_t kStep = 1024 * 1024;
        for (uintptr_t offset = 0;; offset += kStep)
        {
            bool more = false;
            for (const auto& [start, end] : m_ranges)
            {
                if (IsCancelled())
                    return;
                if (start + offset >= end)
                    continue;
                const uintptr_t size = std::min(kStep, end - start - offset);
                if (!ZePages::Populate(reinterpret_cast<void*>(start + offset), size))
                    return;
                more = true;
            }
            if (!more)
                return;
        }
    }

private:
    ZeThreadPool* m_pool = nullptr;
    std::vector<std::pair<uintptr_t, uintptr_t>> m_ranges;
};

// [SECTION] Decoder callbacks

/// The client data of the decoder callbacks.
struct ZeFLACDecodeState
{
    ZeStream* source = nullptr;
    /// The samples decoded so far (written frames), already floats, in storage sized from the
    /// stream information so that nothing grows or moves while decoding; the reader's buffer takes
    /// it over only when the whole stream has decoded.
    ZeSampleBuffer decoded;
    int64_t written = 0;
    uint32_t totalSamples = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bits = 0;
    int32_t scale = 1;
    int64_t sampleLimit = 0;
    bool damagedFrame = false;
    /// The pool of the work beside the decoding (null when there is no second processor): the
    /// storage's page faults taken ahead, and the signature of the decoded audio.
    ZeThreadPool* pool = nullptr;
    ZeFLACPagePopulator populator;
    std::unique_ptr<ZeFLACSigner> signer;
    /// The stream's MD5 signature from its stream information, and whether it is checked: a
    /// stream information whose signature is all zeros says that the stream has none.
    uint8_t signature[16] = {};
    bool checkSignature = true;
    std::exception_ptr failure;
};

ZeFLACDecodeState& DecodeState(void* client) noexcept
{
    return *static_cast<ZeFLACDecodeState*>(client);
}

FLAC__StreamDecoderReadStatus DecodeRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                         void* client) noexcept
{
    ZeFLACDecodeState& state = DecodeState(client);
    if (*bytes == 0)
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    try
    {
        const int64_t got = state.source->Read(buffer, static_cast<int64_t>(*bytes));
        *bytes = static_cast<size_t>(std::max<int64_t>(got, 0));
        return got <= 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }
    catch (...)
    {
        state.failure = std::current_exception();
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
}

FLAC__StreamDecoderSeekStatus DecodeSeek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client) noexcept
{
    try
    {
        DecodeState(client).source->Seek(static_cast<int64_t>(offset), ZeSeekOrigin::Begin);
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
}

FLAC__StreamDecoderTellStatus DecodeTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client) noexcept
{
    try
    {
        *offset = static_cast<FLAC__uint64>(DecodeState(client).source->GetPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    }
}

FLAC__StreamDecoderLengthStatus DecodeLength(const FLAC__StreamDecoder*, FLAC__uint64* length, void* client) noexcept
{
    try
    {
        *length = static_cast<FLAC__uint64>(DecodeState(client).source->GetSize());
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    }
}

FLAC__bool DecodeEof(const FLAC__StreamDecoder*, void* client) noexcept
{
    try
    {
        return DecodeState(client).source->IsEndOfStream();
    }
    catch (...)
    {
        return true;
    }
}

void DecodeMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client) noexcept
{
    ZeFLACDecodeState& state = DecodeState(client);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    if (info.total_samples != 0)
        state.totalSamples = static_cast<uint32_t>(info.total_samples);
    if (info.sample_rate != 0)
        state.sampleRate = static_cast<int32_t>(info.sample_rate);
    if (info.channels != 0)
        state.channels = static_cast<int32_t>(info.channels);
    if (info.bits_per_sample != 0)
        state.bits = static_cast<int32_t>(info.bits_per_sample);
    std::memcpy(state.signature, info.md5sum, sizeof state.signature);
    if (std::all_of(std::begin(info.md5sum), std::end(info.md5sum), [](FLAC__byte b) { return b == 0; }))
        state.checkSignature = false;
    try
    {
        // Room for the announced samples up front, so the gathering never copies; an announcement
        // the file could not hold (beyond 8 samples per byte) is not trusted with memory.
        const int64_t size = state.source->GetSize();
        uint64_t announced = std::min<uint64_t>(info.total_samples, static_cast<uint64_t>(state.sampleLimit));
        if (size <= 0 || announced > static_cast<uint64_t>(size) * 8)
            announced = 0;
        announced = std::min<uint64_t>(announced, INT32_MAX - 8);
        if (state.channels > 0)
        {
            state.decoded.SetFormat(state.channels, state.sampleRate,
                                    static_cast<int32_t>(std::max<uint64_t>(announced, 4096)), false);
            if (state.pool != nullptr)
            {
                AdviseLargePages(state.decoded);
                state.populator.Start(state.pool, state.decoded);
            }
        }
    }
    catch (...)
    {
        state.failure = std::current_exception();
    }
    // Every width is brought to the 32-bit range (8 bits: 2^24, 16 bits: 2^16, 24 bits: 2^8).
    state.scale = state.bits > 0 && state.bits < 32 ? (1 << (32 - state.bits)) : 1;
}

/// The decoded integers of one channel as floats: brought to the 32-bit range (× scale), then
/// / 2147483647 in double precision. Up to 24 bits that is exactly v × 2^(1 − bits), since the
/// quotient differs from it by one part in 2^31, far below the float's half step: the block is
/// then converted by one exact multiplication.
void ConvertBlock(float* out, const FLAC__int32* in, uint32_t count, int32_t bits, int32_t scale) noexcept
{
    if (bits >= 8 && bits <= 24)
    {
        const float step = std::ldexp(1.0f, 1 - bits);
        // Four at a time with the SSE2 every x86-64 processor has (the conversion of integers of
        // up to 24 bits is exact, so the results are those of the plain loop).
        const __m128 scaleBy = _mm_set1_ps(step);
        uint32_t i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            _mm_storeu_ps(out + i, _mm_mul_ps(_mm_cvtepi32_ps(v), scaleBy));
        }
        for (; i < count; ++i)
            out[i] = static_cast<float>(in[i]) * step;
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(
            static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(in[i]) * static_cast<uint32_t>(scale))) /
            2147483647.0);
}

FLAC__StreamDecoderWriteStatus DecodeWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                           const FLAC__int32* const buffer[], void* client) noexcept
{
    ZeFLACDecodeState& state = DecodeState(client);
    if (state.failure)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    const uint32_t channels = frame->header.channels;
    const uint32_t blocksize = frame->header.blocksize;
    // Frames whose channels disagree with STREAMINFO cannot be gathered: the file is damaged.
    if (channels != static_cast<uint32_t>(state.decoded.GetChannelCount()) || channels == 0 ||
        frame->header.bits_per_sample < 1 || frame->header.bits_per_sample > 32)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    try
    {
        if (state.checkSignature)
            state.signer->AddFrame(buffer, static_cast<int32_t>(channels), static_cast<int32_t>(blocksize),
                                   static_cast<int32_t>(frame->header.bits_per_sample));
        const int64_t at = state.written;
        if (at + blocksize > static_cast<int64_t>(INT32_MAX - 8))
            throw ZeException("", "Out of memory.");
        ZeSampleBuffer& decoded = state.decoded;
        if (at + blocksize > decoded.GetLength())
        {
            // More samples than announced: storage twice as large, the decoded ones copied over.
            ZeSampleBuffer grown;
            grown.SetFormat(
                static_cast<int32_t>(channels), state.sampleRate,
                static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(at + blocksize, 2 * at), INT32_MAX - 8)),
                false);
            if (state.pool != nullptr)
                AdviseLargePages(grown);
            for (uint32_t c = 0; c < channels; ++c)
                std::memcpy(grown.GetChannel(static_cast<int32_t>(c)), decoded.GetChannel(static_cast<int32_t>(c)),
                            static_cast<size_t>(at) * sizeof(float));
            state.populator.Stop();
            decoded.Swap(grown);
            if (state.pool != nullptr)
                state.populator.Start(state.pool, decoded);
        }
        for (uint32_t c = 0; c < channels; ++c)
            ConvertBlock(decoded.GetChannel(static_cast<int32_t>(c)) + at, buffer[c], blocksize, state.bits,
                         state.scale);
        state.written = at + blocksize;
    }
    catch (...)
    {
        state.failure = std::current_exception();
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    if (state.written >= state.sampleLimit)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void DecodeError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) noexcept
{
    // libFLAC skips a damaged frame and decodes on; the reader must not return the gap as success.
    // Before the stream information, the bytes are no FLAC stream at all: that failure is the
    // reader's general one.
    ZeFLACDecodeState& state = DecodeState(client);
    if (state.sampleRate > 0)
        state.damagedFrame = true;
}

// [SECTION] Encoder callbacks and segments

/// The file's integers of count samples of one channel: the inverse of the reader's scale (the
/// file's integer moved to the top of 32 bits, then / 2147483647), rounded to the nearest step, so
/// that a FLAC file loaded and saved keeps every sample. Samples beyond full scale are clipped
/// rather than wrapped around; a NaN becomes 0.
void ToFileIntegers(FLAC__int32* out, const float* in, int32_t count, int32_t bits) noexcept
{
    const double scale = 2147483647.0 / (bits == 16 ? 65536.0 : 256.0);
    const double high = bits == 16 ? 32767.0 : 8388607.0;
    // Four at a time with the same double operations as the plain loop below: the product, the
    // clamp (a NaN masked to 0), and the rounding by adding 1.5 x 2^52, whose low word is the
    // integer.
    const __m128d scaleBy = _mm_set1_pd(scale);
    const __m128d lowest = _mm_set1_pd(-high - 1.0);
    const __m128d highest = _mm_set1_pd(high);
    const __m128d rounder = _mm_set1_pd(6755399441055744.0);
    const auto toIntegers = [&](__m128d v) noexcept
    {
        const __m128d clamped = _mm_and_pd(_mm_min_pd(_mm_max_pd(v, lowest), highest), _mm_cmpord_pd(v, v));
        return _mm_shuffle_epi32(_mm_castpd_si128(_mm_add_pd(clamped, rounder)), _MM_SHUFFLE(3, 1, 2, 0));
    };
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 f = _mm_loadu_ps(in + i);
        const __m128i low = toIntegers(_mm_mul_pd(_mm_cvtps_pd(f), scaleBy));
        const __m128i high2 = toIntegers(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(f, f)), scaleBy));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi64(low, high2));
    }
    for (; i < count; ++i)
    {
        const double v = static_cast<double>(in[i]) * scale;
        out[i] = v == v ? ze::detail::audio::RoundToInt32(std::clamp(v, -high - 1.0, high)) : 0;
    }
}

/// CRC-8 (polynomial 0x07) of a frame header and CRC-16 (polynomial 0x8005) of a whole frame, as
/// FLAC frames carry them: no reflection, starting from zero.
struct FrameChecksums
{
    uint8_t crc8[256];
    uint16_t crc16[256];

    constexpr FrameChecksums()
        : crc8()
        , crc16()
    {
        for (int b = 0; b < 256; ++b)
        {
            uint32_t c8 = static_cast<uint32_t>(b);
            uint32_t c16 = static_cast<uint32_t>(b) << 8;
            for (int k = 0; k < 8; ++k)
            {
                c8 = (c8 & 0x80) ? ((c8 << 1) ^ 0x07) : (c8 << 1);
                c16 = (c16 & 0x8000) ? ((c16 << 1) ^ 0x8005) : (c16 << 1);
            }
            crc8[b] = static_cast<uint8_t>(c8);
            crc16[b] = static_cast<uint16_t>(c16);
        }
    }
};
constexpr FrameChecksums kFrameChecksums;

/// One part of a long buffer, encoded by its own libFLAC encoder: the metadata it wrote first, then
/// its frames, each renumbered as the frames of the whole stream.
struct ZeFLACSegment
{
    int32_t start = 0;
    int32_t frames = 0;
    uint32_t firstFrame = 0;
    std::vector<uint8_t> header;
    std::vector<uint8_t> bytes;
    uint32_t minFrameSize = UINT32_MAX;
    uint32_t maxFrameSize = 0;
    std::exception_ptr failure;
};

/// Appends a frame that its segment's encoder numbered as if the stream started there, with the
/// number it has in the whole stream (a fixed block size numbers frames, coded as UTF-8 codes
/// numbers) and both checksums made again.
void AppendRenumbered(ZeFLACSegment& segment, const uint8_t* frame, size_t size, uint32_t number)
{
    const auto codedLength = [](uint8_t first) -> size_t
    {
        size_t length = 1;
        for (uint8_t bit = 0x80; (first & bit) != 0 && length < 7; bit >>= 1)
            ++length;
        return length == 1 ? 1 : length - 1;
    };
    // The header: sync and codes (4 bytes), the number, a block size or rate that no code names,
    // then its CRC-8.
    const size_t oldCoded = codedLength(frame[4]);
    const uint8_t sizeCode = frame[2] >> 4;
    const uint8_t rateCode = frame[2] & 0x0F;
    const size_t extra = (sizeCode == 6   ? 1
                          : sizeCode == 7 ? 2
                                          : 0) +
                         (rateCode == 12                     ? 1
                          : rateCode >= 13 && rateCode <= 14 ? 2
                                                             : 0);
    const size_t oldHeader = 4 + oldCoded + extra;
    if (size < oldHeader + 3)
        throw ZeException("", "Error encoding FLAC stream.");
    uint8_t header[4 + 7 + 4 + 1];
    std::memcpy(header, frame, 4);
    size_t at = 4;
    if (number < 0x80)
        header[at++] = static_cast<uint8_t>(number);
    else
    {
        int continuation = number < 0x800       ? 1
                           : number < 0x10000   ? 2
                           : number < 0x200000  ? 3
                           : number < 0x4000000 ? 4
                                                : 5;
        header[at++] = static_cast<uint8_t>((0xFF00u >> (continuation + 1)) | (number >> (6 * continuation)));
        for (int k = continuation - 1; k >= 0; --k)
            header[at++] = static_cast<uint8_t>(0x80 | ((number >> (6 * k)) & 0x3F));
    }
    std::memcpy(header + at, frame + 4 + oldCoded, extra);
    at += extra;
    uint8_t crc8 = 0;
    for (size_t i = 0; i < at; ++i)
        crc8 = kFrameChecksums.crc8[crc8 ^ header[i]];
    header[at++] = crc8;
    const uint8_t* body = frame + oldHeader + 1;
    const size_t bodySize = size - (oldHeader + 1) - 2;
    const size_t newSize = at + bodySize + 2;
    const size_t offset = segment.bytes.size();
    segment.bytes.resize(offset + newSize);
    uint8_t* out = segment.bytes.data() + offset;
    std::memcpy(out, header, at);
    std::memcpy(out + at, body, bodySize);
    uint32_t crc16 = 0;
    for (size_t i = 0; i < at + bodySize; ++i)
        crc16 = ((crc16 << 8) ^ kFrameChecksums.crc16[((crc16 >> 8) ^ out[i]) & 0xFF]) & 0xFFFF;
    out[at + bodySize] = static_cast<uint8_t>(crc16 >> 8);
    out[at + bodySize + 1] = static_cast<uint8_t>(crc16);
    segment.minFrameSize = std::min(segment.minFrameSize, static_cast<uint32_t>(newSize));
    segment.maxFrameSize = std::max(segment.maxFrameSize, static_cast<uint32_t>(newSize));
}

FLAC__StreamEncoderWriteStatus SegmentWrite(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                            uint32_t samples, uint32_t currentFrame, void* client) noexcept
{
    auto& segment = *static_cast<ZeFLACSegment*>(client);
    try
    {
        // Metadata comes before the first frame, with no samples.
        if (samples == 0)
            segment.header.insert(segment.header.end(), buffer, buffer + bytes);
        else
            AppendRenumbered(segment, buffer, bytes, segment.firstFrame + currentFrame);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }
    catch (...)
    {
        segment.failure = std::current_exception();
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
}

/// The client data of the encoder callbacks.
struct ZeFLACEncodeState
{
    ZeStream* target = nullptr;
    std::exception_ptr failure;
};

FLAC__StreamEncoderWriteStatus EncodeWrite(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                           uint32_t, uint32_t, void* client) noexcept
{
    auto& state = *static_cast<ZeFLACEncodeState*>(client);
    if (bytes == 0)
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    try
    {
        state.target->Write(buffer, static_cast<int64_t>(bytes));
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }
    catch (...)
    {
        state.failure = std::current_exception();
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
}

FLAC__StreamEncoderSeekStatus EncodeSeek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* client) noexcept
{
    try
    {
        static_cast<ZeFLACEncodeState*>(client)->target->Seek(static_cast<int64_t>(offset), ZeSeekOrigin::Begin);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }
    catch (...)
    {
        return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    }
}

FLAC__StreamEncoderTellStatus EncodeTell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* client) noexcept
{
    try
    {
        *offset = static_cast<FLAC__uint64>(static_cast<ZeFLACEncodeState*>(client)->target->GetPosition());
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }
    catch (...)
    {
        return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    }
}

void EncodeMetadata(const FLAC__StreamEncoder*, const FLAC__StreamMetadata*, void*) noexcept
{
}

/// Deletes the encoder or decoder when the scope ends, on every path.
struct DecoderHolder
{
    FLAC__StreamDecoder* decoder;
    ~DecoderHolder()
    {
        if (decoder)
            FLAC__stream_decoder_delete(decoder);
    }
};

struct EncoderHolder
{
    FLAC__StreamEncoder* encoder;
    ~EncoderHolder()
    {
        if (encoder)
            FLAC__stream_encoder_delete(encoder);
    }
};

[[noreturn]] void ThrowWithName(const char* message, const char* name)
{
    ZeString text = ZeString::FromLatin1(message);
    text.Append(ZeString::FromLatin1(name));
    throw ZeException("", text);
}
} // namespace

// [SECTION] Reading

void ZeSampleBuffer::ReadFLAC(ZeStream& stream, int32_t sampleLimit)
try
{
    DecoderHolder holder{FLAC__stream_decoder_new()};
    if (!holder.decoder)
        throw ZeException("", "Error allocating FLAC decoder.");
    // The decoded audio is checked against the stream's MD5 signature here rather than by libFLAC,
    // so that the hashing runs on a second processor while the stream decodes.
    ZeFLACDecodeState state;
    state.source = &stream;
    state.sampleLimit = sampleLimit;
    state.pool = ZeFLACSigner::PoolForSigning();
    state.signer = std::make_unique<ZeFLACSigner>(state.pool);
    if (FLAC__stream_decoder_init_stream(holder.decoder, DecodeRead, DecodeSeek, DecodeTell, DecodeLength, DecodeEof,
                                         DecodeWrite, DecodeMetadata, DecodeError,
                                         &state) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        throw ZeException("", "Error initializing FLAC decoder.");
    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(holder.decoder) != 0 &&
                         FLAC__stream_decoder_get_state(holder.decoder) != FLAC__STREAM_DECODER_ABORTED;
    const bool wholeStream = FLAC__stream_decoder_get_state(holder.decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
    state.populator.Stop();
    FLAC__stream_decoder_finish(holder.decoder);
    FLAC__stream_decoder_delete(holder.decoder);
    holder.decoder = nullptr;
    if (state.failure)
        std::rethrow_exception(state.failure);
    if (state.damagedFrame)
        ze::detail::audio::ThrowInvalidContents("A FLAC frame is damaged.");
    // The decoded audio must match the stream's signature, when it has one and the whole stream was
    // decoded.
    if (decoded && wholeStream && state.checkSignature)
    {
        uint8_t digest[16];
        state.signer->Finish(digest);
        if (std::memcmp(digest, state.signature, sizeof digest) != 0)
            ze::detail::audio::ThrowInvalidContents("The decoded audio does not match the FLAC file's MD5 signature.");
    }
    if (!decoded || state.bits < 8 || state.bits > 64 || state.sampleRate < 11000 || state.sampleRate > 9999999 ||
        state.channels < 1 || state.channels > 8 || state.decoded.GetChannelCount() != state.channels)
        throw ZeException("", "Could not load FLAC file.");
    const int32_t frames = static_cast<int32_t>(state.written);
    m_bits = state.bits;
    const bool sameFormat = state.channels == m_channels && frames == m_length && HasStorage() &&
                            std::fabs(static_cast<double>(state.sampleRate) - m_sampleRate) < 1e-10;
    if (sameFormat || frames <= 0 || m_virtualReserve != 0 || IsExternal() || Is16Bit())
    {
        SetFormat(state.channels, state.sampleRate, frames, false);
        for (int32_t c = 0; c < state.channels && frames > 0; ++c)
            std::memcpy(m_samples[c], state.decoded.GetChannel(c), static_cast<size_t>(frames) * 4);
        return;
    }
    // The decoded storage becomes this buffer's, as a new format's storage would: the old one and
    // the chunk list go, the peak and the float flag stay.
    state.decoded.SetLength(frames, false, false);
    Clear();
    const float peak = m_peak;
    const bool isFloat = IsFloat();
    Swap(state.decoded);
    m_peak = peak;
    SetFloat(isFloat);
    m_bits = state.bits;
}
catch (const std::bad_alloc&)
{
    // No failed allocation leaves an audio reader as anything but the buffer's own failure.
    throw ZeException("", "Out of memory.");
}

void ZeSampleBuffer::LoadFLAC(const ZeString& path, int32_t sampleLimit)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    ReadFLAC(file, sampleLimit);
    file.Close();
}

// [SECTION] Writing

namespace
{
/// An encoder set as every FLAC file is written: verified, compression level 8, 16 bits per
/// sample below 24 and 24 otherwise, the rate rounded to an integer.
void SetUpEncoder(FLAC__StreamEncoder* encoder, int32_t channels, int32_t bits, double rate, int32_t frames)
{
    const bool set = FLAC__stream_encoder_set_verify(encoder, true) &&
                     FLAC__stream_encoder_set_compression_level(encoder, 8) &&
                     FLAC__stream_encoder_set_channels(encoder, static_cast<uint32_t>(channels)) &&
                     FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<uint32_t>(bits)) &&
                     FLAC__stream_encoder_set_sample_rate(encoder, static_cast<uint32_t>(std::lround(rate))) &&
                     FLAC__stream_encoder_set_total_samples_estimate(encoder, static_cast<FLAC__uint64>(frames));
    if (!set)
        throw ZeException("", "Error initializing FLAC encoder.");
}

/// Hands frames [start, start + count) of the channels to take as the file's integers, a block of
/// up to 4096 frames at a time (take(rows, frames) answers false to stop); false when stopped.
template <typename Take>
bool ForEachIntegerBlock(const float* const* samples, int32_t channels, int32_t bits, int32_t start, int32_t count,
                         Take&& take)
{
    constexpr int32_t kBlockFrames = 4096;
    std::vector<FLAC__int32> block(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(channels));
    std::vector<const FLAC__int32*> rows(static_cast<size_t>(channels));
    for (int32_t at = start; at < start + count; at += kBlockFrames)
    {
        const int32_t n = std::min(kBlockFrames, start + count - at);
        for (int32_t c = 0; c < channels; ++c)
        {
            FLAC__int32* row = block.data() + static_cast<size_t>(c) * kBlockFrames;
            ToFileIntegers(row, samples[c] + at, n, bits);
            rows[static_cast<size_t>(c)] = row;
        }
        if (!take(rows.data(), n))
            return false;
    }
    return true;
}

/// Feeds frames [start, start + count) of the channels to an initialized encoder; false when
/// libFLAC refuses.
bool FeedEncoder(FLAC__StreamEncoder* encoder, const float* const* samples, int32_t channels, int32_t bits,
                 int32_t start, int32_t count)
{
    return ForEachIntegerBlock(samples, channels, bits, start, count,
                               [encoder](const FLAC__int32* const* rows, int32_t n)
                               { return FLAC__stream_encoder_process(encoder, rows, static_cast<uint32_t>(n)) != 0; });
}

[[noreturn]] void ThrowEncoderState(const char* message, FLAC__StreamEncoder* encoder,
                                    const std::exception_ptr& failure)
{
    if (failure)
        std::rethrow_exception(failure);
    ThrowWithName(message, FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(encoder)]);
}

/// Encodes one segment into its own bytes, as the whole stream's encoder would encode its frames.
void EncodeSegment(ZeFLACSegment& segment, const float* const* samples, int32_t channels, int32_t bits, double rate,
                   int32_t frames) noexcept
{
    try
    {
        EncoderHolder holder{FLAC__stream_encoder_new()};
        if (!holder.encoder)
            throw ZeException("", "Error allocating FLAC encoder.");
        SetUpEncoder(holder.encoder, channels, bits, rate, frames);
        const FLAC__StreamEncoderInitStatus status =
            FLAC__stream_encoder_init_stream(holder.encoder, SegmentWrite, nullptr, nullptr, nullptr, &segment);
        if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
            ThrowWithName("Error initializing FLAC encoder.", FLAC__StreamEncoderInitStatusString[status]);
        if (!FeedEncoder(holder.encoder, samples, channels, bits, segment.start, segment.frames))
            ThrowEncoderState("Error encoding FLAC stream.", holder.encoder, segment.failure);
        if (!FLAC__stream_encoder_finish(holder.encoder))
            ThrowEncoderState("Error finishing FLAC stream.", holder.encoder, segment.failure);
    }
    catch (...)
    {
        if (!segment.failure)
            segment.failure = std::current_exception();
    }
}

/// The MD5 signature of the file's integers, as libFLAC signs a stream.
void SignSamples(uint8_t (&digest)[16], const float* const* samples, int32_t channels, int32_t bits, int32_t frames)
{
    ZeFLACSigner signer(nullptr);
    ForEachIntegerBlock(samples, channels, bits, 0, frames,
                        [&signer, channels, bits](const FLAC__int32* const* rows, int32_t n)
                        {
                            signer.AddFrame(rows, channels, n, bits);
                            return true;
                        });
    signer.Finish(digest);
}

/// Frames of libFLAC's level 8 blocks per segment at least: below that, one encoder writes the file.
constexpr int32_t kSegmentBlocks = 32;
/// The most encoders that write one file side by side.
constexpr int32_t kMostSegments = 4;
} // namespace

void ZeSampleBuffer::WriteFLAC(ZeStream& stream)
{
    const int32_t channels = HasStorage() ? m_channels : 0;
    const int32_t frames = HasStorage() ? m_length : 0;
    const int32_t bits = m_bits < 24 ? 16 : 24;
    // A long buffer is cut at block boundaries into segments that encoders compress side by side,
    // each into memory; their frames are joined as one stream, renumbered, and the stream
    // information gets the whole stream's frame sizes and signature. Frames of level 8 depend only
    // on their own samples, so the file is the one a single encoder writes.
    EncoderHolder holder{FLAC__stream_encoder_new()};
    if (!holder.encoder)
        throw ZeException("", "Error allocating FLAC encoder.");
    SetUpEncoder(holder.encoder, channels, bits, m_sampleRate, frames);
    // The block size libFLAC takes when none is set: 4096 frames for encoders with linear prediction.
    uint32_t blockSize = FLAC__stream_encoder_get_blocksize(holder.encoder);
    if (blockSize == 0)
        blockSize = FLAC__stream_encoder_get_max_lpc_order(holder.encoder) == 0 ? 1152 : 4096;
    const auto blockFrames = static_cast<int32_t>(blockSize);
    // Side by side only on processors of its own: on one, the single encoder does the same work
    // without the second signing pass and the joining.
    const int32_t cores = std::min(ZeProcess::AvailableProcessorCount(), kMostSegments);
    const int32_t blocks = blockFrames > 0 ? frames / blockFrames : 0;
    const int32_t segments = std::min(cores, blocks / kSegmentBlocks);
    if (segments >= 2 && channels > 0)
    {
        FLAC__stream_encoder_delete(holder.encoder);
        holder.encoder = nullptr;
        std::vector<ZeFLACSegment> parts(static_cast<size_t>(segments));
        for (int32_t k = 0; k < segments; ++k)
        {
            ZeFLACSegment& part = parts[static_cast<size_t>(k)];
            const int32_t firstBlock = static_cast<int32_t>(static_cast<int64_t>(blocks) * k / segments);
            part.start = firstBlock * blockFrames;
            part.firstFrame = static_cast<uint32_t>(firstBlock);
            part.frames = (k + 1 < segments
                               ? static_cast<int32_t>(static_cast<int64_t>(blocks) * (k + 1) / segments) * blockFrames
                               : frames) -
                          part.start;
            part.bytes.reserve(static_cast<size_t>(part.frames) * static_cast<size_t>(channels) *
                               static_cast<size_t>(bits / 8));
        }
        std::vector<const float*> rows(static_cast<size_t>(channels));
        for (int32_t c = 0; c < channels; ++c)
            rows[static_cast<size_t>(c)] = m_samples[c];
        const float* const* samples = rows.data();
        const double rate = m_sampleRate;
        uint8_t digest[16] = {};
        std::exception_ptr signFailure;
        std::vector<std::thread> workers;
        const auto sign = [&]() noexcept
        {
            try
            {
                SignSamples(digest, samples, channels, bits, frames);
            }
            catch (...)
            {
                signFailure = std::current_exception();
            }
        };
        // The first segment is encoded here; a thread that cannot start leaves its work here too.
        bool signedHere = false;
        for (int32_t k = 1; k <= segments; ++k)
        {
            try
            {
                if (k < segments)
                    workers.emplace_back(
                        [&, k]
                        {
                            ZeCrashGuard::PrepareThread();
                            EncodeSegment(parts[static_cast<size_t>(k)], samples, channels, bits, rate, frames);
                        });
                else
                    workers.emplace_back(
                        [&]
                        {
                            ZeCrashGuard::PrepareThread();
                            sign();
                        });
            }
            catch (const std::system_error&)
            {
                if (k < segments)
                    EncodeSegment(parts[static_cast<size_t>(k)], samples, channels, bits, rate, frames);
                else
                    signedHere = true;
            }
        }
        EncodeSegment(parts[0], samples, channels, bits, rate, frames);
        if (signedHere)
            sign();
        for (std::thread& worker : workers)
            worker.join();
        for (const ZeFLACSegment& part : parts)
            if (part.failure)
                std::rethrow_exception(part.failure);
        if (signFailure)
            std::rethrow_exception(signFailure);
        // The stream information follows "fLaC" and its block header: frame sizes at 12 (24 bits
        // each), the signature at 26.
        std::vector<uint8_t>& header = parts[0].header;
        if (header.size() < 42 || std::memcmp(header.data(), "fLaC", 4) != 0)
            throw ZeException("", "Error finishing FLAC stream.");
        uint32_t smallest = UINT32_MAX;
        uint32_t largest = 0;
        for (const ZeFLACSegment& part : parts)
        {
            smallest = std::min(smallest, part.minFrameSize);
            largest = std::max(largest, part.maxFrameSize);
        }
        for (int i = 0; i < 3; ++i)
        {
            header[12 + static_cast<size_t>(i)] = static_cast<uint8_t>(smallest >> (16 - 8 * i));
            header[15 + static_cast<size_t>(i)] = static_cast<uint8_t>(largest >> (16 - 8 * i));
        }
        std::memcpy(header.data() + 26, digest, 16);
        stream.Write(header.data(), static_cast<int64_t>(header.size()));
        for (const ZeFLACSegment& part : parts)
            stream.Write(part.bytes.data(), static_cast<int64_t>(part.bytes.size()));
        return;
    }
    ZeFLACEncodeState state;
    state.target = &stream;
    const FLAC__StreamEncoderInitStatus status =
        FLAC__stream_encoder_init_stream(holder.encoder, EncodeWrite, EncodeSeek, EncodeTell, EncodeMetadata, &state);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        ThrowWithName("Error initializing FLAC encoder.", FLAC__StreamEncoderInitStatusString[status]);
    std::vector<const float*> rows(static_cast<size_t>(channels));
    for (int32_t c = 0; c < channels; ++c)
        rows[static_cast<size_t>(c)] = m_samples[c];
    if (!FeedEncoder(holder.encoder, rows.data(), channels, bits, 0, frames))
        ThrowEncoderState("Error encoding FLAC stream.", holder.encoder, state.failure);
    if (!FLAC__stream_encoder_finish(holder.encoder))
        ThrowEncoderState("Error finishing FLAC stream.", holder.encoder, state.failure);
}

void ZeSampleBuffer::SaveFLAC(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    WriteFLAC(file);
    file.Close();
}
