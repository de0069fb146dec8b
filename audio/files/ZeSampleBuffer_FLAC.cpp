// ZeSampleBuffer FLAC files through libFLAC: the stream decoder and encoder fed from a ZeStream.
// No exception ever crosses libFLAC's frames: every callback catches what it meets, records it in
// its state, answers libFLAC with an error code, and the failure is raised once libFLAC has returned.
#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/files/ZeAudioFile_Internal.h"

#include "audio/buffer/ZePCMCodec_Internal.h"
#include "core/ZeException.h"
#include "core/ZeStream.h"
#include "io/ZeFileStream.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace
{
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
            state.decoded.SetFormat(state.channels, state.sampleRate, static_cast<int32_t>(std::max<uint64_t>(announced, 4096)),
                                    false);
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
    if (channels != static_cast<uint32_t>(state.decoded.GetChannelCount()) || channels == 0)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    try
    {
        const int64_t at = state.written;
        if (at + blocksize > static_cast<int64_t>(INT32_MAX - 8))
            throw ZeException("", "Out of memory.");
        ZeSampleBuffer& decoded = state.decoded;
        if (at + blocksize > decoded.GetLength())
        {
            // More samples than announced: storage twice as large, the decoded ones copied over.
            ZeSampleBuffer grown;
            grown.SetFormat(static_cast<int32_t>(channels), state.sampleRate,
                            static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(at + blocksize, 2 * at), INT32_MAX - 8)),
                            false);
            for (uint32_t c = 0; c < channels; ++c)
                std::memcpy(grown.GetChannel(static_cast<int32_t>(c)), decoded.GetChannel(static_cast<int32_t>(c)),
                            static_cast<size_t>(at) * sizeof(float));
            decoded.Swap(grown);
        }
        for (uint32_t c = 0; c < channels; ++c)
            ConvertBlock(decoded.GetChannel(static_cast<int32_t>(c)) + at, buffer[c], blocksize, state.bits, state.scale);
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

void ZeSampleBuffer::ReadFLAC(ZeStream& stream, int32_t sampleLimit)
try
{
    DecoderHolder holder{FLAC__stream_decoder_new()};
    if (!holder.decoder)
        throw ZeException("", "Error allocating FLAC decoder.");
    FLAC__stream_decoder_set_md5_checking(holder.decoder, true);
    ZeFLACDecodeState state;
    state.source = &stream;
    state.sampleLimit = sampleLimit;
    if (FLAC__stream_decoder_init_stream(holder.decoder, DecodeRead, DecodeSeek, DecodeTell, DecodeLength,
                                         DecodeEof, DecodeWrite, DecodeMetadata, DecodeError,
                                         &state) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        throw ZeException("", "Error initializing FLAC decoder.");
    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(holder.decoder) != 0 &&
                         FLAC__stream_decoder_get_state(holder.decoder) != FLAC__STREAM_DECODER_ABORTED;
    const bool wholeStream =
        FLAC__stream_decoder_get_state(holder.decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
    // Finishing compares the decoded audio with the stream's MD5 signature, when it has one and the
    // whole stream was decoded.
    const bool signatureMatches = FLAC__stream_decoder_finish(holder.decoder) != 0;
    FLAC__stream_decoder_delete(holder.decoder);
    holder.decoder = nullptr;
    if (state.failure)
        std::rethrow_exception(state.failure);
    if (state.damagedFrame)
        ze::detail::audio::ThrowInvalidContents("A FLAC frame is damaged.");
    if (decoded && wholeStream && !signatureMatches)
        ze::detail::audio::ThrowInvalidContents(
            "The decoded audio does not match the FLAC file's MD5 signature.");
    if (!decoded || state.bits < 8 || state.bits > 64 || state.sampleRate < 11000 ||
        state.sampleRate > 9999999 || state.channels < 1 || state.channels > 8 || state.decoded.GetChannelCount() != state.channels)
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

void ZeSampleBuffer::WriteFLAC(ZeStream& stream)
{
    EncoderHolder holder{FLAC__stream_encoder_new()};
    if (!holder.encoder)
        throw ZeException("", "Error allocating FLAC encoder.");
    const int32_t channels = HasStorage() ? m_channels : 0;
    const int32_t frames = HasStorage() ? m_length : 0;
    const int32_t bits = m_bits < 24 ? 16 : 24;
    const bool set =
        FLAC__stream_encoder_set_verify(holder.encoder, true) &&
        FLAC__stream_encoder_set_compression_level(holder.encoder, 8) &&
        FLAC__stream_encoder_set_channels(holder.encoder, static_cast<uint32_t>(channels)) &&
        FLAC__stream_encoder_set_bits_per_sample(holder.encoder, static_cast<uint32_t>(bits)) &&
        FLAC__stream_encoder_set_sample_rate(holder.encoder, static_cast<uint32_t>(std::lround(m_sampleRate))) &&
        FLAC__stream_encoder_set_total_samples_estimate(holder.encoder, static_cast<FLAC__uint64>(frames));
    if (!set)
        throw ZeException("", "Error initializing FLAC encoder.");
    ZeFLACEncodeState state;
    state.target = &stream;
    const FLAC__StreamEncoderInitStatus status =
        FLAC__stream_encoder_init_stream(holder.encoder, EncodeWrite, EncodeSeek, EncodeTell, EncodeMetadata, &state);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        ThrowWithName("Error initializing FLAC encoder.", FLAC__StreamEncoderInitStatusString[status]);
    // The inverse of the reader's scale (the file's integer moved to the top of 32 bits, then
    // / 2147483647), rounded to the nearest step: a FLAC file loaded and saved keeps every sample.
    const double scale = 2147483647.0 / (bits == 16 ? 65536.0 : 256.0);
    const double high = bits == 16 ? 32767.0 : 8388607.0;
    const int32_t blockFrames = std::max(1, 4096 / std::max(channels, 1));
    std::vector<FLAC__int32> block(4096);
    for (int32_t start = 0; start < frames; start += blockFrames)
    {
        const int32_t n = std::min(blockFrames, frames - start);
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* in = m_samples[c] + start;
            // Samples beyond full scale are clipped rather than wrapped around.
            for (int32_t i = 0; i < n; ++i)
            {
                const double v = static_cast<double>(in[i]) * scale;
                block[static_cast<size_t>(i * channels + c)] =
                    v == v ? ze::detail::audio::RoundToInt32(std::clamp(v, -high - 1.0, high)) : 0;
            }
        }
        if (!FLAC__stream_encoder_process_interleaved(holder.encoder, block.data(), static_cast<uint32_t>(n)))
        {
            if (state.failure)
                std::rethrow_exception(state.failure);
            ThrowWithName("Error encoding FLAC stream.",
                          FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(holder.encoder)]);
        }
    }
    if (!FLAC__stream_encoder_finish(holder.encoder))
    {
        if (state.failure)
            std::rethrow_exception(state.failure);
        ThrowWithName("Error finishing FLAC stream.",
                      FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(holder.encoder)]);
    }
}

void ZeSampleBuffer::SaveFLAC(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    WriteFLAC(file);
    file.Close();
}
