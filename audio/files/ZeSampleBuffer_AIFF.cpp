// ZeSampleBuffer AIFF files: plain AIFF and AIFC ("sowt" little-endian) read into a buffer.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/files/ZeAudioFile_Internal.h"
#include "audio/files/ZeSampleConversions.h"
#include "core/streams/ZeStream.h"
#include "io/ZeFileStream.h"

#include <algorithm>
#include <cmath>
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
            // A plain 18-byte COMM moves back over the 4 bytes just read as the compression type.
            stream.Seek(static_cast<int64_t>(length) - 22, ZeSeekOrigin::Current);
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
        stream.Seek(length, ZeSeekOrigin::Current);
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
    std::vector<uint8_t> block(static_cast<size_t>(std::max<int64_t>(byteCount, 0)));
    if (byteCount > 0 && stream.Read(block.data(), byteCount) < byteCount)
        ThrowInvalidContents("Could not load AIFF samples.");
    const int32_t width = m_bits / 8;
    if (bigEndian)
    {
        uint8_t* p = block.data();
        const int64_t units = byteCount / std::max(width, 1);
        if (width == 2)
            for (int64_t i = 0; i < units; ++i, p += 2)
                std::swap(p[0], p[1]);
        else if (width == 3)
            for (int64_t i = 0; i < units; ++i, p += 3)
                std::swap(p[0], p[2]);
        else if (width == 4)
            for (int64_t i = 0; i < units; ++i, p += 4)
            {
                std::swap(p[0], p[3]);
                std::swap(p[1], p[2]);
            }
        else if (width == 8)
            for (int64_t i = 0; i < units; ++i, p += 8)
                std::reverse(p, p + 8);
    }
    if (width == 1)
    {
        // AIFF stores signed 8-bit samples; the shared conversion reads unsigned bytes centred on 128,
        // so s is the byte s + 128 and every sample reads as a WAVE byte of the same value does.
        for (auto& b : block)
            b = static_cast<uint8_t>(static_cast<int32_t>(static_cast<int8_t>(b)) + 128);
    }
    // AIFF integer samples of every width are integers; only an AIFC float kind sets the float flag.
    ImportPCM(block.data(), byteCount > 0 ? byteCount : 0, m_bits, m_channels, floats, 0, 0);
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
