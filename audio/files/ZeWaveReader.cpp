// ZeWaveReader: the RIFF (and RF64) WAVE header walk and the sample read.
#include "audio/files/ZeWaveReader.h"

#include "audio/buffer/ZePCMCodec_Internal.h"
#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/buffer/ZeSampleKernels_Internal.h"
#include "audio/files/ZeAudioFile_Internal.h"
#include "core/streams/ZeStream.h"

using namespace ze::detail::audio;

namespace
{
/// Reads the 12-byte RIFF or RF64 header and checks it, with the reader's messages; true for RF64.
bool ReadRiffHeader(ZeStream& stream)
{
    uint8_t header[12];
    if (stream.Read(header, 12) < 12)
        ThrowInvalidContents("No WAVe header found.");
    const bool rf64 = IsId(header, "RF64");
    if (!IsId(header, "RIFF") && !rf64)
        ThrowInvalidContents("The stream is not a RIFF standard file.");
    if (!IsId(header + 8, "WAVE"))
        ThrowInvalidContents("Note a WAVe file.");
    return rf64;
}

bool IsSupportedDepth(int32_t bits) noexcept
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
}

/// Bytes a read of the stream can still give from its position, or -1 when its size is unknown.
int64_t BytesLeft(ZeStream& stream)
{
    const int64_t size = stream.GetSize();
    if (size < 0 || size == INT64_MAX)
        return -1;
    return std::max<int64_t>(0, size - stream.GetPosition());
}

// The conversion block of the general sample path holds about this many bytes at a time.
constexpr int64_t kConversionBytes = 1 << 16;
} // namespace

namespace ze::detail::audio
{
bool ReadWaveRiffHeader(ZeStream& stream)
{
    return ReadRiffHeader(stream);
}

int64_t ReadDs64DataSize(ZeStream& stream, int64_t length)
{
    // riff size, data size, sample count (8 bytes each), then a table the data size does not need.
    uint8_t body[24];
    if (length < 24 || stream.Read(body, 24) < 24)
        ThrowInvalidContents("Invalid ds64 chunk.");
    const uint64_t dataSize =
        static_cast<uint64_t>(LoadLE32(body + 8)) | (static_cast<uint64_t>(LoadLE32(body + 12)) << 32);
    stream.Seek(((length + 1) & ~int64_t{1}) - 24, ZeSeekOrigin::Current);
    return dataSize > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(dataSize);
}

int64_t ResolveDataLength(ZeStream& stream, uint32_t stored, bool rf64, int64_t ds64DataSize)
{
    int64_t length = stored;
    if (rf64 && stored == 0xFFFFFFFFu && ds64DataSize >= 0)
        length = ds64DataSize;
    // A recording cut short before its header was brought up to date leaves a zero or too large
    // length in its last chunk: its samples run to the end of the file.
    const int64_t left = BytesLeft(stream);
    if (left >= 0 && (length == 0 || length > left))
        length = left;
    return length;
}
} // namespace ze::detail::audio

ZeWaveReader::ZeWaveReader(ZeStream& source)
{
    ReadHeader(source);
}

void ZeWaveReader::Reset() noexcept
{
    m_conversion.clear();
    m_conversion.shrink_to_fit();
    stream = nullptr;
}

void ZeWaveReader::ReadHeader(ZeStream& source)
{
    Reset();
    const bool rf64 = ReadRiffHeader(source);
    int64_t ds64DataSize = -1;
    bool haveFormat = false;
    for (;;)
    {
        if (source.IsEndOfStream())
            ThrowInvalidContents("No data chunk found.");
        uint8_t id[4];
        if (source.Read(id, 4) < 4)
            ThrowInvalidContents("No chunk identifier found.");
        if (IsId(id, "fmt "))
        {
            uint8_t body[20];
            if (source.Read(body, 20) < 20)
                ThrowInvalidContents("No format chunk found.");
            const int32_t length = static_cast<int32_t>(LoadLE32(body));
            uint16_t tag = LoadLE16(body + 4);
            int64_t consumed = 16;
            if (tag == 0xFFFE && length >= 40)
            {
                // The extensible format: the first two bytes of the sub-format GUID are the tag
                // of the samples' kind (1 integer PCM, 3 IEEE float).
                uint8_t extension[24];
                if (source.Read(extension, 24) < 24)
                    ThrowInvalidContents("No format chunk found.");
                consumed += 24;
                tag = LoadLE16(extension + 8);
            }
            if (tag == 1 || tag == 0xFFFE)
                format = 0;
            else if (tag == 3)
                format = 1;
            else
                ThrowInvalidContents("Invalid WAVe file format tag contents.");
            channels = static_cast<int16_t>(LoadLE16(body + 6));
            sampleRate = static_cast<int32_t>(LoadLE32(body + 8));
            bits = static_cast<int16_t>(LoadLE16(body + 18));
            isFloat = format == 1;
            // A format the sample conversion cannot take would leave the reader without a usable
            // frame size: refuse it here, with the format's own message.
            if (length < 16 || channels <= 0 || !IsSupportedDepth(bits) || sampleRate <= 0)
                ThrowInvalidContents("Invalid WAVe file format tag contents.");
            haveFormat = true;
            source.Seek(((static_cast<int64_t>(length) + 1) & ~int64_t{1}) - consumed, ZeSeekOrigin::Current);
        }
        else if (IsId(id, "data"))
        {
            uint8_t field[4];
            if (source.Read(field, 4) < 4)
                ThrowInvalidContents("No data chunk length found.");
            if (!haveFormat)
                ThrowInvalidContents("No format chunk found.");
            const int64_t length = ResolveDataLength(source, LoadLE32(field), rf64, ds64DataSize);
            dataLength = length;
            remaining = length;
            stream = &source;
            return;
        }
        else
        {
            uint8_t field[4];
            if (source.Read(field, 4) < 4)
                ThrowInvalidContents("No unknown chunk length found.");
            const int32_t length = static_cast<int32_t>(LoadLE32(field));
            if (rf64 && IsId(id, "ds64"))
            {
                ds64DataSize = ReadDs64DataSize(source, static_cast<uint32_t>(length));
                continue;
            }
            const int64_t skip = (static_cast<int64_t>(length) + 1) / 2 * 2;
            if (skip < 0)
                ThrowInvalidContents("Invalid unknown chunk length.");
            source.Seek(skip, ZeSeekOrigin::Current);
        }
    }
}

void ZeWaveReader::ReadSamples(ZeSampleBuffer& buffer)
{
    if (remaining == 0 || !stream)
    {
        buffer.SetLength(0, false, false);
        return;
    }
    const int64_t frameBytes = static_cast<int64_t>(bits / 8) * channels;
    const int64_t toRead = std::min<int64_t>(remaining, static_cast<int64_t>(buffer.GetLength()) * frameBytes);
    int64_t got = 0;
    const int32_t bufferChannels = buffer.GetChannelCount();
    if (bits == 32 && isFloat && channels == 1)
    {
        got = stream->Read(buffer.GetChannel(0), toRead);
    }
    else
    {
        // Whole frames are read and converted a block at a time, straight into the channels.
        const int64_t blockFrames = std::max<int64_t>(1, kConversionBytes / frameBytes);
        m_conversion.resize(static_cast<size_t>(blockFrames * frameBytes));
        std::vector<float*> out(static_cast<size_t>(bufferChannels));
        int64_t frame = 0;
        while (got < toRead)
        {
            const int64_t want = std::min<int64_t>(toRead - got, blockFrames * frameBytes);
            const int64_t n = stream->Read(m_conversion.data(), want);
            const int64_t frames = n / frameBytes;
            for (int32_t c = 0; c < bufferChannels; ++c)
                out[static_cast<size_t>(c)] = buffer.GetChannel(c) + frame;
            DecodePCMFrames(out.data(), bufferChannels, channels, m_conversion.data(), frames, bits, isFloat);
            frame += frames;
            got += n;
            if (n < want)
                break;
        }
    }
    if (got >= toRead)
    {
        remaining -= toRead;
        return;
    }
    // A data chunk cut short: keep the whole frames that came.
    buffer.SetLength(static_cast<int32_t>(got / frameBytes), false, false);
    remaining = 0;
}
