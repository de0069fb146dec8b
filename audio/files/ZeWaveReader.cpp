// ZeWaveReader: the RIFF WAVE header walk and the sample read.
#include "audio/files/ZeWaveReader.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/buffer/ZeSampleKernels_Internal.h"
#include "audio/files/ZeAudioFile_Internal.h"
#include "core/ZeStream.h"

using namespace ze::detail::audio;

namespace
{
/// Reads the 12-byte RIFF header and checks it, with the reader's messages.
void ReadRiffHeader(ZeStream& stream)
{
    uint8_t header[12];
    if (stream.Read(header, 12) < 12)
        ThrowInvalidContents("No WAVe header found.");
    if (!IsId(header, "RIFF"))
        ThrowInvalidContents("The stream is not a RIFF standard file.");
    if (!IsId(header + 8, "WAVE"))
        ThrowInvalidContents("Note a WAVe file.");
}

bool IsSupportedDepth(int32_t bits) noexcept
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
}
} // namespace

namespace ze::detail::audio
{
void ReadWaveRiffHeader(ZeStream& stream)
{
    ReadRiffHeader(stream);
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
    ReadRiffHeader(source);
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
            const uint16_t tag = LoadLE16(body + 4);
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
            source.Seek(((static_cast<int64_t>(length) + 1) & ~int64_t{1}) - 16, ZeSeekOrigin::Current);
        }
        else if (IsId(id, "data"))
        {
            uint8_t field[4];
            if (source.Read(field, 4) < 4)
                ThrowInvalidContents("No data chunk length found.");
            const int32_t length = static_cast<int32_t>(LoadLE32(field));
            if (length <= 0)
                ThrowInvalidContents("Invalid data chunk length.");
            if (!haveFormat)
                ThrowInvalidContents("No format chunk found.");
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
    else if (bits == 32 && isFloat && channels == 2 && bufferChannels == 2)
    {
        alignas(32) float scratch[1024];
        int64_t frame = 0;
        while (got < toRead)
        {
            const int64_t want = std::min<int64_t>(toRead - got, 4096);
            const int64_t n = stream->Read(scratch, want);
            const int64_t frames = n / 8;
            Deinterleave2(buffer.GetChannel(0) + frame, buffer.GetChannel(1) + frame, scratch, frames * 2);
            frame += frames;
            got += n;
            if (n < want || n % 8 != 0)
                break;
        }
    }
    else
    {
        m_conversion.resize(static_cast<size_t>(toRead));
        got = stream->Read(m_conversion.data(), toRead);
        buffer.ImportPCM(m_conversion.data(), got, bits, bufferChannels, isFloat, channels - bufferChannels, 0);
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
