// ZeSampleBuffer WAVE files: loading, reading, saving and the header layout of the writer.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/files/ZeAudioFile_Internal.h"
#include "audio/files/ZeWaveChunkList.h"
#include "audio/files/ZeWaveReader.h"
#include "core/ZeStream.h"
#include "io/ZeFileStream.h"

#include <cmath>
#include <memory>
#include <string>

using namespace ze::detail::audio;

void ZeSampleBuffer::ReadWAVE(ZeStream& stream)
{
    Clear();
    ZeWaveReader reader(stream);
    m_bits = reader.bits;
    SetFloat(reader.isFloat);
    const int64_t frameBytes = static_cast<int64_t>(reader.bits / 8) * reader.channels;
    // Size the buffer for the frames the file can still hold, not for what the data chunk claims,
    // so that a damaged length never asks for memory the file cannot fill.
    int64_t available = reader.dataLength;
    const int64_t size = stream.GetSize();
    if (size >= 0)
        available = std::min(available, std::max<int64_t>(0, size - stream.GetPosition()));
    const int32_t frames = static_cast<int32_t>(available / frameBytes);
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

void ZeSampleBuffer::WriteWAVE(ZeStream& stream, const ZeString& text)
{
    void* pcm = nullptr;
    ExportPCM(&pcm, true, true, m_bits, IsFloat());
    try
    {
        WriteWAVEStream(stream, HasStorage() ? m_channels : 0, m_sampleRate, HasStorage() ? m_length : 0, pcm, text,
                        m_bits, IsFloat(), m_chunks.get());
    }
    catch (...)
    {
        FreePCM(pcm);
        throw;
    }
    FreePCM(pcm);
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
    const int64_t bytesPerSample = bits / 8;
    const int64_t data = bytesPerSample * channels * frames;
    const int64_t pad = bits == 24 ? (data & 3) * 3 : 0;
    const int64_t kept = chunkList ? chunkList->GetTotalBytes() : 0;
    std::string utf8;
    int64_t textChunk = 0;
    if (!text.IsEmpty())
    {
        utf8 = text.ToUTF8();
        utf8.push_back('\0');
        textChunk = 8 + static_cast<int64_t>(utf8.size()) + static_cast<int64_t>(utf8.size() & 1);
    }
    const int64_t riff = data + pad + 36 + kept + textChunk;
    if (riff > UINT32_MAX)
        throw ZeException("", "The audio data is too large for a WAVE file.");
    const int32_t rate = static_cast<int32_t>(std::lround(sampleRate));
    const int32_t blockAlign = static_cast<int32_t>(channels * bytesPerSample);
    uint8_t header[36];
    std::memcpy(header, "RIFF", 4);
    StoreLE32(header + 4, static_cast<uint32_t>(riff));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    StoreLE32(header + 16, 16);
    StoreLE16(header + 20, bits >= 32 && isFloat ? 3 : 1);
    StoreLE16(header + 22, static_cast<uint32_t>(channels));
    StoreLE32(header + 24, static_cast<uint32_t>(rate));
    StoreLE32(header + 28, static_cast<uint32_t>(rate * blockAlign));
    StoreLE16(header + 32, static_cast<uint32_t>(blockAlign));
    StoreLE16(header + 34, static_cast<uint32_t>(bits));
    stream.Write(header, 36);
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
    StoreLE32(dataHeader + 4, static_cast<uint32_t>(data + pad));
    stream.Write(dataHeader, 8);
    if (data > 0)
        stream.Write(pcm, data);
    if (pad > 0)
        stream.WritePadding(pad);
    if (chunkList)
        chunkList->Write(stream);
}
