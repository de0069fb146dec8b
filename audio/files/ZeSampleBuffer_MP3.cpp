// ZeSampleBuffer MP3 files through libmpg123, fed the file a block at a time. The decoding loop drives
// three small callbacks (input, output, error) over a decoding record; no exception crosses
// libmpg123: a failure is recorded, decoding stops, and the failure is raised afterwards.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/files/ZeMP3Decode_Internal.h"
#include "core/ZeException.h"
#include "core/streams/ZeStream.h"
#include "io/ZeFileStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <mpg123.h>
#include <vector>

namespace ze::detail::audio
{

int32_t Mp3InputCallback(ZeMP3DecodeRecord& record, mpg123_handle_struct* decoder) noexcept
{
    if (record.inputLength == 0 && record.source != nullptr && record.block != nullptr)
    {
        try
        {
            const int64_t n = record.source->Read(record.block, static_cast<int64_t>(ZeMP3DecodeRecord::kBlockBytes));
            record.input = record.block;
            record.inputLength = n > 0 ? static_cast<size_t>(n) : 0;
        }
        catch (...)
        {
            record.failure = std::current_exception();
            return kMp3FlowStop;
        }
    }
    if (record.inputLength == 0)
        return kMp3FlowStop;
    if (mpg123_feed(decoder, record.input, record.inputLength) != MPG123_OK)
        return kMp3FlowStop;
    record.inputLength = 0;
    return kMp3FlowContinue;
}

namespace
{
/// std::clamp(x, -1, 1) on four values, a NaN kept as std::clamp keeps it (the vector maximum and
/// minimum give their second operand when one is a NaN).
inline __m128 Clamped(__m128 x) noexcept
{
    return _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_set1_ps(-1.0f), x));
}

/// The first two of every channels interleaved values as two channels, each clamped to -1 … 1;
/// stereo four frames at a time.
void SplitClamped(const float* samples, int32_t channels, int32_t count, float* left, float* right) noexcept
{
    int32_t i = 0;
    if (channels == 2)
        for (; i + 4 <= count; i += 4)
        {
            const __m128 a = _mm_loadu_ps(samples + 2 * i);
            const __m128 b = _mm_loadu_ps(samples + 2 * i + 4);
            _mm_storeu_ps(left + i, Clamped(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))));
            _mm_storeu_ps(right + i, Clamped(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
        }
    for (; i < count; ++i)
    {
        left[i] = std::clamp(samples[static_cast<int64_t>(i) * channels], -1.0f, 1.0f);
        right[i] = std::clamp(samples[static_cast<int64_t>(i) * channels + 1], -1.0f, 1.0f);
    }
}

void CopyClamped(const float* samples, int32_t count, float* out) noexcept
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(out + i, Clamped(_mm_loadu_ps(samples + i)));
    for (; i < count; ++i)
        out[i] = std::clamp(samples[i], -1.0f, 1.0f);
}
} // namespace

int32_t Mp3OutputCallback(ZeMP3DecodeRecord& record, int32_t sampleRate, int32_t channels, const float* samples,
                          int32_t count) noexcept
{
    try
    {
        record.sampleRate = sampleRate;
        record.channelCount = channels;
        const int32_t p = record.channels[0].Count();
        if (static_cast<int64_t>(p) + count > INT32_MAX - 8)
            throw ZeException("", "Out of memory.");
        for (int32_t c = 0; c < channels && c < 2; ++c)
        {
            ZeAlignedArray<float>& out = record.channels[c];
            if (out.Count() > p)
                out.Truncate(p, true);
            out.Reserve(p + count);
            out.AddCopies(p + count - out.Count(), 0.0f);
        }
        if (channels >= 2)
            SplitClamped(samples, channels, count, record.channels[0].Items() + p, record.channels[1].Items() + p);
        else
            CopyClamped(samples, count, record.channels[0].Items() + p);
    }
    catch (...)
    {
        record.failure = std::current_exception();
        return kMp3FlowStop;
    }
    return kMp3FlowContinue;
}

int32_t Mp3ErrorCallback(ZeMP3DecodeRecord&, int32_t) noexcept
{
    return kMp3FlowContinue;
}

} // namespace ze::detail::audio

namespace
{
using namespace ze::detail::audio;

struct DecoderHolder
{
    mpg123_handle* decoder = nullptr;
    ~DecoderHolder()
    {
        if (decoder != nullptr)
        {
            mpg123_close(decoder);
            mpg123_delete(decoder);
        }
    }
};

/// The bytes a stream has left to read, or 0 where it cannot tell.
int64_t StreamBytesLeft(ZeStream* stream) noexcept
{
    if (stream == nullptr)
        return 0;
    try
    {
        return std::max<int64_t>(stream->GetSize() - stream->GetPosition(), 0);
    }
    catch (const ZeException&)
    {
        return 0;
    }
}

/// Room in the channels for the frames the decoder foresees (from the file size and the first
/// frame, or a VBR header), with a frame more to spare. A foretelling that is far off only costs
/// the growth that decoding without it has; one beyond any buffer's size is ignored.
void ReserveForeseen(ZeMP3DecodeRecord& record, mpg123_handle* decoder, int channels)
{
    const off_t foreseen = mpg123_length(decoder);
    if (foreseen <= 0 || foreseen > (INT32_MAX >> 2))
        return;
    const int32_t frames = static_cast<int32_t>(foreseen) + 1152;
    for (int32_t c = 0; c < channels && c < 2; ++c)
        record.channels[c].Reserve(frames);
}

/// Frames decoded straight into the buffer being loaded, in place of the record's channels, while
/// every frame has the first frame's rate and channel count and the buffer has room for it: the
/// buffer is made as long as the decoder foresees at the first frame and cut to the frames decoded
/// at the end, so that the samples are neither copied nor held twice. Anything else hands the
/// frames decoded so far over to the record's channels and goes on there.
struct DirectTarget
{
    ZeSampleBuffer* buffer = nullptr;
    bool active = false;
    int32_t channels = 0;
    int32_t rate = 0;
    int32_t frames = 0;

    /// At the first format, before any frame: true when the buffer was made long enough.
    bool Start(mpg123_handle* decoder, int32_t sampleRate, int32_t channelCount) noexcept
    {
        const off_t foreseen = mpg123_length(decoder);
        if (buffer == nullptr || channelCount < 1 || channelCount > 2 || foreseen <= 0 || foreseen > (INT32_MAX >> 2))
            return false;
        try
        {
            buffer->SetFormat(channelCount, sampleRate, static_cast<int32_t>(foreseen) + 1152, false);
        }
        catch (...)
        {
            buffer->Clear();
            return false;
        }
        active = true;
        channels = channelCount;
        rate = sampleRate;
        return true;
    }

    /// Places a decoded frame when it has the first frame's format and fits; false otherwise.
    bool Place(int32_t sampleRate, int32_t channelCount, const float* samples, int32_t count) noexcept
    {
        if (channelCount != channels || sampleRate != rate || count > buffer->GetLength() - frames)
            return false;
        if (channels == 2)
            SplitClamped(samples, 2, count, buffer->GetChannel(0) + frames, buffer->GetChannel(1) + frames);
        else
            CopyClamped(samples, count, buffer->GetChannel(0) + frames);
        frames += count;
        return true;
    }

    /// Moves the frames placed so far into the record's channels and stops placing.
    void HandOver(ZeMP3DecodeRecord& record)
    {
        active = false;
        for (int32_t c = 0; c < channels; ++c)
        {
            ZeAlignedArray<float>& out = record.channels[c];
            out.Reserve(frames);
            out.AddCopies(frames, 0.0f);
            std::memcpy(out.Items(), buffer->GetChannel(c), static_cast<size_t>(frames) * 4);
        }
        record.sampleRate = rate;
        record.channelCount = channels;
        buffer->Clear();
    }
};

void Decode(ZeMP3DecodeRecord& record, DirectTarget& direct)
{
    static const int s_initialised = mpg123_init();
    (void)s_initialised;
    int error = MPG123_OK;
    DecoderHolder holder{mpg123_new(nullptr, &error)};
    if (holder.decoder == nullptr)
        throw ZeException("", "Out of memory.");
    mpg123_handle* decoder = holder.decoder;
    mpg123_param(decoder, MPG123_FLAGS, MPG123_QUIET, 0.0);
    // Every frame's samples, encoder delay and padding included, so that positions in the file
    // keep their meaning whether or not the encoder wrote a gapless tag.
    mpg123_param(decoder, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Every rate and channel count the stream has, as 32-bit floats.
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(decoder) != MPG123_OK)
        throw ZeException("", "Empty or incompatible mp3 file.");
    // A stream that knows its size lets the decoder foretell the length, so that the channels are
    // made long enough once instead of grown (and copied) while decoding. Streams that cannot tell
    // are simply grown.
    const int64_t bytes = StreamBytesLeft(record.source);
    if (bytes > 0)
        mpg123_set_filesize(decoder, static_cast<off_t>(bytes));
    if (Mp3InputCallback(record, decoder) != kMp3FlowContinue)
        return;
    long rate = 0;
    int channels = 0, encoding = 0;
    int errorsInARow = 0;
    for (;;)
    {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int status = mpg123_decode_frame(decoder, &frameNumber, &audio, &bytes);
        if (status == MPG123_NEW_FORMAT)
        {
            mpg123_getformat(decoder, &rate, &channels, &encoding);
            const bool first = !direct.active && record.channels[0].Count() == 0;
            if (!(first && direct.Start(decoder, static_cast<int32_t>(rate), channels)) && !direct.active)
                ReserveForeseen(record, decoder, channels);
            continue;
        }
        if (status == MPG123_OK)
        {
            errorsInARow = 0;
            if (bytes == 0 || channels <= 0)
                continue;
            const int32_t count = static_cast<int32_t>(bytes / (sizeof(float) * static_cast<size_t>(channels)));
            if (direct.active)
            {
                if (direct.Place(static_cast<int32_t>(rate), channels, reinterpret_cast<const float*>(audio), count))
                    continue;
                try
                {
                    direct.HandOver(record);
                }
                catch (...)
                {
                    record.failure = std::current_exception();
                    return;
                }
            }
            if (Mp3OutputCallback(record, static_cast<int32_t>(rate), channels, reinterpret_cast<const float*>(audio),
                                  count) != kMp3FlowContinue)
                return;
            continue;
        }
        if (status == MPG123_NEED_MORE)
        {
            if (Mp3InputCallback(record, decoder) != kMp3FlowContinue)
                return;
            continue;
        }
        if (status == MPG123_DONE)
            return;
        // A damaged frame: skip it, unless the decoder keeps failing at the same place.
        if (Mp3ErrorCallback(record, status) != kMp3FlowContinue || ++errorsInARow > 64)
            return;
    }
}

} // namespace

void ZeSampleBuffer::ReadMP3(ZeStream& stream)
try
{
    Clear();
    // The file goes to the decoder a block at a time: only the decoded samples are kept.
    std::vector<unsigned char> block(ZeMP3DecodeRecord::kBlockBytes);
    ZeMP3DecodeRecord record;
    record.source = &stream;
    record.block = block.data();
    DirectTarget direct;
    direct.buffer = this;
    Decode(record, direct);
    if (record.failure)
    {
        Clear();
        std::rethrow_exception(record.failure);
    }
    if (direct.active)
    {
        if (direct.frames <= 0)
        {
            Clear();
            throw ZeException("", "Empty or incompatible mp3 file.");
        }
        // A foretelling far too long (a stream with much else after the frames) would leave the
        // buffer holding room it never uses: the samples then go to a buffer of their own length.
        if (direct.frames >= GetLength() - GetLength() / 8 - 1152)
        {
            SetLength(direct.frames, false, false);
            return;
        }
        direct.HandOver(record);
    }
    const int32_t frames = record.channels[0].Count();
    if (frames <= 0)
        throw ZeException("", "Empty or incompatible mp3 file.");
    const int32_t channels = std::max(1, std::min(record.channelCount, 2));
    if (channels != m_channels || frames != m_length || std::fabs(record.sampleRate - m_sampleRate) >= 1e-10 ||
        !HasStorage())
    {
        Clear();
        m_sampleRate = record.sampleRate;
        SetSize(channels, frames);
    }
    std::memcpy(m_samples[0], record.channels[0].Items(), static_cast<size_t>(frames) * 4);
    if (channels == 2)
    {
        ZeAlignedArray<float>& right = record.channels[1];
        const int32_t n = std::min(right.Count(), frames);
        std::memcpy(m_samples[1], right.Items(), static_cast<size_t>(n) * 4);
        std::memset(m_samples[1] + n, 0, static_cast<size_t>(frames - n) * 4);
    }
}
catch (const std::bad_alloc&)
{
    // No failed allocation leaves an audio reader as anything but the buffer's own failure.
    throw ZeException("", "Out of memory.");
}

void ZeSampleBuffer::LoadMP3(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    ReadMP3(file);
    file.Close();
}
