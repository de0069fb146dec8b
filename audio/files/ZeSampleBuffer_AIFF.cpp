// ZeSampleBuffer AIFF files: plain AIFF and AIFC ("sowt" little-endian) read into a buffer.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/buffer/ZePCMCodec_Internal.h"
#include "audio/files/ZeAudioFile_Internal.h"
#include "audio/files/ZeSampleConversions.h"
#include "core/streams/ZeStream.h"
#include "io/ZeFileStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace ze::detail::audio;

namespace
{
int32_t ReadBE32(ZeStream& stream)
{
    uint8_t b[4];
    stream.ReadExactly(b, 4);
    return static_cast<int32_t>(LoadBE32(b));
}

int16_t ReadBE16(ZeStream& stream)
{
    uint8_t b[2];
    stream.ReadExactly(b, 2);
    return static_cast<int16_t>((b[0] << 8) | b[1]);
}

[[noreturn]] void ThrowNotAiff()
{
    ThrowInvalidContents("The stream is not an AIFF standard file.");
}

/// How the samples of an AIFC file are stored, from its compression type.
enum class AifcSamples
{
    BigEndianIntegers,
    LittleEndianIntegers,
    BigEndianFloats,
    Unsupported,
};

AifcSamples AifcSampleKind(const uint8_t* type)
{
    for (const char* name : {"NONE", "twos", "in24", "in32"})
        if (IsId(type, name))
            return AifcSamples::BigEndianIntegers;
    for (const char* name : {"sowt", "23ni", "42ni"})
        if (IsId(type, name))
            return AifcSamples::LittleEndianIntegers;
    for (const char* name : {"fl32", "FL32", "fl64", "FL64"})
        if (IsId(type, name))
            return AifcSamples::BigEndianFloats;
    return AifcSamples::Unsupported;
}

// Samples are read and converted this many bytes at a time: a block stays in the cache between the
// read, the byte swap and the conversion, and no copy of the whole file is ever made.
constexpr int64_t kAiffBlockBytes = 1 << 16;

/// Turns count stored samples of width bytes in place into the little-endian samples the shared
/// conversion reads: big-endian samples reversed, signed 8-bit samples moved to bytes centred on 128.
void ToConversionOrder(uint8_t* p, int64_t count, int32_t width, bool bigEndian) noexcept
{
    if (width == 1)
    {
        // AIFF stores signed 8-bit samples; the shared conversion reads unsigned bytes centred on 128,
        // so s is the byte s + 128 and every sample reads as a WAVE byte of the same value does.
        for (int64_t i = 0; i < count; ++i)
            p[i] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<int8_t>(p[i])) + 128);
        return;
    }
    if (!bigEndian)
        return;
    if (width == 2)
    {
        // Four samples to a 64-bit word: the two bytes of each swapped at once.
        int64_t i = 0;
        for (; i + 4 <= count; i += 4, p += 8)
        {
            uint64_t v;
            std::memcpy(&v, p, 8);
            v = ((v & 0x00FF00FF00FF00FFull) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFull);
            std::memcpy(p, &v, 8);
        }
        for (; i < count; ++i, p += 2)
            std::swap(p[0], p[1]);
    }
    else if (width == 3)
        for (int64_t i = 0; i < count; ++i, p += 3)
            std::swap(p[0], p[2]);
    else if (width == 4)
        for (int64_t i = 0; i < count; ++i, p += 4)
        {
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
    else if (width == 8)
        for (int64_t i = 0; i < count; ++i, p += 8)
            std::reverse(p, p + 8);
}

/// Reads the byteCount sample bytes at the stream's position into the buffer as channels of bits-wide
/// samples, a block at a time; bytes past the last whole frame are read and dropped. A file that
/// ends before them leaves the buffer empty.
void ReadAiffSamples(ZeSampleBuffer& buffer, ZeStream& stream, int64_t byteCount, int32_t channels, int32_t bits,
                     bool bigEndian, bool floats)
{
    const int32_t width = bits / 8;
    const int64_t frameBytes = static_cast<int64_t>(width) * channels;
    const int64_t frames64 = byteCount / frameBytes;
    if (frames64 > INT32_MAX - 8)
        throw ZeException("", "Out of memory.");
    buffer.SetSize(channels, static_cast<int32_t>(frames64));
    const int64_t blockFrames = std::max<int64_t>(1, kAiffBlockBytes / frameBytes);
    std::vector<uint8_t> block(static_cast<size_t>(std::max<int64_t>(std::min(blockFrames, frames64), 1) * frameBytes));
    std::vector<float*> out(static_cast<size_t>(channels));
    for (int64_t done = 0; done < frames64;)
    {
        const int64_t n = std::min(blockFrames, frames64 - done);
        if (stream.Read(block.data(), n * frameBytes) < n * frameBytes)
        {
            buffer.Clear();
            ThrowInvalidContents("Could not load AIFF samples.");
        }
        ToConversionOrder(block.data(), n * channels, width, bigEndian);
        for (int32_t c = 0; c < channels; ++c)
            out[static_cast<size_t>(c)] = buffer.GetChannel(c) + done;
        DecodePCMFrames(out.data(), channels, channels, block.data(), n, bits, floats);
        done += n;
    }
    // A part frame at the end is not a sample, but the file must still hold its bytes.
    const int64_t rest = byteCount - frames64 * frameBytes;
    if (rest > 0 && stream.Read(block.data(), rest) < rest)
    {
        buffer.Clear();
        ThrowInvalidContents("Could not load AIFF samples.");
    }
}
} // namespace

void ZeSampleBuffer::ReadAIFF(ZeStream& stream)
try
{
    Clear();
    uint8_t id[4];
    stream.ReadExactly(id, 4);
    if (!IsId(id, "FORM"))
        ThrowNotAiff();
    ReadBE32(stream);
    stream.ReadExactly(id, 4);
    if (!IsId(id, "AIFF") && !IsId(id, "AIFC"))
        ThrowNotAiff();
    const bool aifc = IsId(id, "AIFC");
    bool bigEndian = true;
    bool floats = false;
    bool haveFormat = false;
    int32_t soundLength = 0;
    for (;;)
    {
        stream.ReadExactly(id, 4);
        const int32_t length = ReadBE32(stream);
        if (IsId(id, "SSND"))
        {
            soundLength = length;
            break;
        }
        if (IsId(id, "COMM"))
        {
            if (length < 18)
                ThrowNotAiff();
            const int32_t channels = ReadBE16(stream);
            ReadBE32(stream);
            const int32_t bits = ReadBE16(stream);
            m_channels = channels;
            m_bits = bits;
            SetFloat(false);
            uint8_t rate[10];
            stream.ReadExactly(rate, 10);
            const double sampleRate = ExtendedToDouble(rate);
            uint8_t compression[4];
            stream.ReadExactly(compression, 4);
            if (IsId(compression, "sowt"))
                bigEndian = false;
            // An AIFC file names how its samples are stored. Floats are taken as floats, and a
            // compressed kind (such as u-law or IMA ADPCM) is refused rather than read as noise.
            if (aifc && length >= 22)
            {
                const AifcSamples kind = AifcSampleKind(compression);
                if (kind == AifcSamples::Unsupported)
                    ThrowInvalidContents("The AIFC compression type is not supported.");
                bigEndian = kind != AifcSamples::LittleEndianIntegers;
                floats = kind == AifcSamples::BigEndianFloats;
                if (floats && bits != 32 && bits != 64)
                    ThrowNotAiff();
            }
            // A plain 18-byte COMM moves back over the 4 bytes just read as the compression type; an
            // odd length (an AIFC compression name of even length) is followed by its pad byte.
            stream.Seek(static_cast<int64_t>(length) - 22 + (length & 1), ZeSeekOrigin::Current);
            // A format the conversion cannot take, or no usable rate (below 1 Hz it would round
            // to 0), leaves nothing to convert.
            if (channels <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64) ||
                !(sampleRate >= 1.0) || sampleRate > 1e9)
                ThrowNotAiff();
            m_sampleRate = static_cast<double>(std::llround(sampleRate));
            haveFormat = true;
            continue;
        }
        if (length < 0)
            ThrowNotAiff();
        // Every chunk of odd length is followed by a pad byte that its length does not count.
        stream.Seek(static_cast<int64_t>(length) + (length & 1), ZeSeekOrigin::Current);
    }
    if (!haveFormat)
        ThrowNotAiff();
    const int32_t offset = ReadBE32(stream);
    ReadBE32(stream);
    const int64_t byteCount = static_cast<int64_t>(soundLength) - offset - 8;
    // The sample bytes must be in the file before any storage is sized for them.
    const int64_t size = stream.GetSize();
    if (offset < 0 || (size >= 0 && byteCount > size - stream.GetPosition() - offset))
        ThrowInvalidContents("Could not load AIFF samples.");
    stream.Seek(offset, ZeSeekOrigin::Current);
    ReadAiffSamples(*this, stream, std::max<int64_t>(byteCount, 0), m_channels, m_bits, bigEndian, floats);
    SetFloat(floats);
}
catch (const std::bad_alloc&)
{
    // No failed allocation leaves an audio reader as anything but the buffer's own failure.
    throw ZeException("", "Out of memory.");
}

void ZeSampleBuffer::LoadAIFF(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    ReadAIFF(file);
    file.Close();
}
