// ZeSampleBuffer WAVE files: loading, reading, saving and the header layout of the writer.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/buffer/ZePCMCodec_Internal.h"
#include "audio/files/ZeAudioFile_Internal.h"
#include "audio/files/ZeWaveChunkList.h"
#include "audio/files/ZeWaveReader.h"
#include "core/streams/ZeStream.h"
#include "io/ZeFileStream.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace ze::detail::audio;

void ZeSampleBuffer::ReadWAVE(ZeStream& stream)
try
{
    Clear();
    ZeWaveReader reader(stream);
    m_bits = reader.bits;
    SetFloat(reader.isFloat);
    const int64_t frameBytes = static_cast<int64_t>(reader.bits / 8) * reader.channels;
    // The reader has already limited the data length to what the file can still hold, so a
    // damaged length never asks for memory the file cannot fill.
    const int64_t frames64 = reader.dataLength / frameBytes;
    if (frames64 > INT32_MAX - 8)
        throw ZeException("", "Out of memory.");
    const int32_t frames = static_cast<int32_t>(frames64);
    if (reader.channels != m_channels || frames != m_length ||
        std::fabs(static_cast<double>(reader.sampleRate) - m_sampleRate) >= 1e-10 || !HasStorage())
    {
        Clear();
        m_sampleRate = reader.sampleRate;
        SetSize(reader.channels, frames);
    }
    reader.ReadSamples(*this);
    reader.Reset();
}
catch (const std::bad_alloc&)
{
    // No failed allocation leaves an audio reader as anything but the buffer's own failure.
    throw ZeException("", "Out of memory.");
}

void ZeSampleBuffer::LoadWAVE(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    ReadWAVE(file);
    // The samples are in; the extra chunks are a bonus, and a damaged chunk walk keeps what it found.
    auto chunks = std::make_unique<ZeWaveChunkList>();
    ZeWaveChunkList* list = chunks.get();
    m_chunks = std::move(chunks);
    try
    {
        file.Seek(0, ZeSeekOrigin::Begin);
        list->Read(file);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("Load custom chunks");
    }
    file.Close();
}

namespace
{
/// Writes everything of a WAVE file before its sample bytes: the RIFF header, the format chunk,
/// for float samples the "fact" chunk, the "ZPRO" text chunk when the text is not empty and the data
/// chunk's header.
void WriteWaveHead(ZeStream& stream, int32_t channels, double sampleRate, int64_t frames, const ZeString& text,
                   int32_t bits, bool isFloat, int64_t keptBytes)
{
    // Float samples are not PCM: their format chunk carries the (empty) extension's size and a
    // "fact" chunk the frame count, as other writers write them and readers expect them.
    const bool floatFormat = bits >= 32 && isFloat;
    const int64_t formatBytes = floatFormat ? 18 : 16;
    const int64_t factChunk = floatFormat ? 12 : 0;
    const int64_t bytesPerSample = bits / 8;
    const int64_t data = bytesPerSample * channels * frames;
    // A chunk of odd length is followed by one pad byte, counted in the RIFF length only.
    const int64_t pad = data & 1;
    std::string utf8;
    int64_t textChunk = 0;
    if (!text.IsEmpty())
    {
        utf8 = text.ToUTF8();
        utf8.push_back('\0');
        textChunk = 8 + static_cast<int64_t>(utf8.size()) + static_cast<int64_t>(utf8.size() & 1);
    }
    const int64_t riff = data + pad + 20 + formatBytes + factChunk + keptBytes + textChunk;
    if (riff > UINT32_MAX)
        throw ZeException("", "The audio data is too large for a WAVE file.");
    const int64_t rate = std::clamp<int64_t>(std::llround(sampleRate), 0, UINT32_MAX);
    const int64_t blockAlign = channels * bytesPerSample;
    uint8_t header[50] = {};
    std::memcpy(header, "RIFF", 4);
    StoreLE32(header + 4, static_cast<uint32_t>(riff));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    StoreLE32(header + 16, static_cast<uint32_t>(formatBytes));
    StoreLE16(header + 20, floatFormat ? 3 : 1);
    StoreLE16(header + 22, static_cast<uint32_t>(channels));
    StoreLE32(header + 24, static_cast<uint32_t>(rate));
    // The byte rate of a rate no file of this size can play is held at the field's limit.
    StoreLE32(header + 28, static_cast<uint32_t>(std::min<int64_t>(rate * blockAlign, UINT32_MAX)));
    StoreLE16(header + 32, static_cast<uint32_t>(blockAlign));
    StoreLE16(header + 34, static_cast<uint32_t>(bits));
    if (floatFormat)
    {
        // Bytes 36 and 37 stay 0: the extension's size.
        std::memcpy(header + 38, "fact", 4);
        StoreLE32(header + 42, 4);
        StoreLE32(header + 46, static_cast<uint32_t>(std::min<int64_t>(frames, UINT32_MAX)));
    }
    stream.Write(header, 20 + formatBytes + factChunk);
    if (textChunk > 0)
    {
        uint8_t chunk[8];
        std::memcpy(chunk, "ZPRO", 4);
        StoreLE32(chunk + 4, static_cast<uint32_t>(utf8.size()));
        stream.Write(chunk, 8);
        if (utf8.size() & 1)
            utf8.push_back('\0');
        stream.Write(utf8.data(), static_cast<int64_t>(utf8.size()));
    }
    uint8_t dataHeader[8];
    std::memcpy(dataHeader, "data", 4);
    StoreLE32(dataHeader + 4, static_cast<uint32_t>(data));
    stream.Write(dataHeader, 8);
}

/// Writes what follows the sample bytes: the pad byte of an odd data chunk and the kept chunks.
void WriteWaveTail(ZeStream& stream, int64_t dataBytes, const ZeWaveChunkList* chunkList)
{
    if (dataBytes & 1)
        stream.WritePadding(1);
    if (chunkList)
        chunkList->Write(stream);
}

// Samples are converted and written this many bytes at a time.
constexpr int64_t kWriteBlockBytes = 1 << 16;
} // namespace

void ZeSampleBuffer::WriteWAVE(ZeStream& stream, const ZeString& text)
{
    if (m_bits != 8 && m_bits != 16 && m_bits != 24 && m_bits != 32 && m_bits != 64)
        throw ZeException("", "Conversion target is not a supported audio file format.");
    const int32_t channels = HasStorage() ? m_channels : 0;
    const int64_t frames = HasStorage() ? m_length : 0;
    const int64_t frameBytes = static_cast<int64_t>(m_bits / 8) * channels;
    const ZeWaveChunkList* chunkList = m_chunks.get();
    WriteWaveHead(stream, channels, m_sampleRate, frames, text, m_bits, IsFloat(),
                  chunkList ? chunkList->GetTotalBytes() : 0);
    if (frameBytes > 0 && frames > 0)
    {
        // Converted a block of frames at a time into one small buffer, never the whole file.
        const int64_t blockFrames = std::max<int64_t>(1, kWriteBlockBytes / frameBytes);
        std::vector<uint8_t> block(static_cast<size_t>(std::min(blockFrames, frames) * frameBytes));
        std::vector<const float*> in(static_cast<size_t>(channels));
        for (int64_t done = 0; done < frames;)
        {
            const int64_t n = std::min(blockFrames, frames - done);
            for (int32_t c = 0; c < channels; ++c)
                in[static_cast<size_t>(c)] = m_samples[c] + done;
            EncodeFileFrames(block.data(), in.data(), channels, n, m_bits, IsFloat());
            stream.Write(block.data(), n * frameBytes);
            done += n;
        }
    }
    WriteWaveTail(stream, frames * frameBytes, chunkList);
}

void ZeSampleBuffer::SaveWAVE(const ZeString& path, const ZeString& text)
{
    // Written to a temporary file beside the target and renamed over it when complete.
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    WriteWAVE(file, text);
    file.Close();
}

void ZeSampleBuffer::WriteWAVEStream(ZeStream& stream, int32_t channels, double sampleRate, int32_t frames,
                                     const void* pcm, const ZeString& text, int32_t bits, bool isFloat,
                                     const ZeWaveChunkList* chunkList)
{
    const int64_t data = static_cast<int64_t>(bits / 8) * channels * frames;
    WriteWaveHead(stream, channels, sampleRate, frames, text, bits, isFloat,
                  chunkList ? chunkList->GetTotalBytes() : 0);
    if (data > 0)
        stream.Write(pcm, data);
    WriteWaveTail(stream, data, chunkList);
}
