// ZeWaveStreamWriter: the provisional and final RIFF or RF64 header (84 bytes, 98 for float samples)
// and the appended samples.
#include "audio/files/ZeWaveStreamWriter.h"

#include "audio/buffer/ZePCMCodec_Internal.h"
#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/files/ZeAudioFile_Internal.h"
#include "core/ZeAssert.h"
#include "core/streams/ZeStream.h"
#include "io/ZeFileStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace ze::detail::audio;

namespace
{
// Samples are converted and written this many bytes at a time.
constexpr int64_t kWriteBlockBytes = 1 << 16;
} // namespace

ZeWaveStreamWriter::ZeWaveStreamWriter() = default;

ZeWaveStreamWriter::~ZeWaveStreamWriter()
{
    try
    {
        Close();
    }
    catch (...)
    {
        // The samples are on disk up to the last Write; the header was brought up to date then.
    }
}

void ZeWaveStreamWriter::OpenFile(const ZeString& path, int32_t channels, double sampleRate, int32_t bits, bool isFloat)
{
    Close();
    // An empty file is put in place first (through the stream's safe replacement), then opened for
    // writing in place, so the recording is the file itself from its first byte on.
    {
        ZeFileStream create(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
        create.Close();
    }
    auto file = std::make_unique<ZeFileStream>(path, ZeFileStream::kRead | ZeFileStream::kWrite);
    Open(*file, channels, sampleRate, bits, isFloat);
    m_file = std::move(file);
    Flush();
}

void ZeWaveStreamWriter::Open(ZeStream& stream, int32_t channels, double sampleRate, int32_t bits, bool isFloat)
{
    Close();
    m_stream = &stream;
    m_channels = channels;
    m_sampleRate = static_cast<int32_t>(std::lround(sampleRate));
    m_bits = bits;
    m_isFloat = isFloat;
    m_framesWritten = 0;
    WriteHeader();
}

void ZeWaveStreamWriter::Write(const ZeSampleBuffer& buffer)
{
    ZE_ASSERT(m_stream && buffer.GetChannelCount() == m_channels && "write to an open writer with its channel count");
    const int64_t frames = buffer.HasStorage() ? buffer.GetLength() : 0;
    const int64_t frameBytes = static_cast<int64_t>(m_channels) * (m_bits / 8);
    if (frames > 0 && frameBytes > 0)
    {
        // The file save's conversion (the nearest step of the import scale), a block at a time into
        // one buffer kept between writes, so that a recording and a save of the same samples hold
        // the same bytes.
        const int64_t blockFrames = std::max<int64_t>(1, kWriteBlockBytes / frameBytes);
        m_block.resize(static_cast<size_t>(std::min(blockFrames, frames) * frameBytes));
        m_channelsAt.resize(static_cast<size_t>(m_channels));
        for (int64_t done = 0; done < frames;)
        {
            const int64_t n = std::min(blockFrames, frames - done);
            for (int32_t c = 0; c < m_channels; ++c)
                m_channelsAt[static_cast<size_t>(c)] = buffer.GetChannel(c) + done;
            EncodeFileFrames(m_block.data(), m_channelsAt.data(), m_channels, n, m_bits, m_isFloat);
            m_stream->Write(m_block.data(), n * frameBytes);
            done += n;
        }
    }
    m_framesWritten += frames;
    Flush();
}

void ZeWaveStreamWriter::Flush()
{
    if (!m_stream)
        return;
    const int64_t end = m_stream->GetPosition();
    m_stream->Seek(0, ZeSeekOrigin::Begin);
    WriteHeader();
    m_stream->Seek(end, ZeSeekOrigin::Begin);
    m_stream->Flush();
}

void ZeWaveStreamWriter::Close()
{
    if (!m_stream)
        return;
    m_stream->Seek(0, ZeSeekOrigin::Begin);
    WriteHeader();
    m_stream = nullptr;
    if (m_file)
    {
        std::unique_ptr<ZeFileStream> file = std::move(m_file);
        file->Close();
    }
}

int64_t ZeWaveStreamWriter::DataBytes() const noexcept
{
    return static_cast<int64_t>(m_channels) * (m_bits / 8) * m_framesWritten;
}

int32_t ZeWaveStreamWriter::HeaderBytes() const noexcept
{
    return IsFloatFormat() ? kFloatHeaderBytes : kHeaderBytes;
}

bool ZeWaveStreamWriter::IsFloatFormat() const noexcept
{
    return m_bits == 32 && m_isFloat;
}

void ZeWaveStreamWriter::WriteHeader()
{
    const int64_t blockAlign = static_cast<int64_t>(m_channels) * (m_bits / 8);
    const int64_t data = DataBytes();
    const bool rf64 = data >= kRF64Threshold;
    // Float samples are not PCM: the format chunk carries the (empty) extension's size and a "fact"
    // chunk the frame count, as other writers write them and readers expect them.
    const bool floatFormat = IsFloatFormat();
    const int32_t header = HeaderBytes();
    const int64_t riff = data + header - 8;
    uint8_t h[kFloatHeaderBytes] = {};
    std::memcpy(h, rf64 ? "RF64" : "RIFF", 4);
    StoreLE32(h + 4, rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(riff));
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, rf64 ? "ds64" : "JUNK", 4);
    StoreLE32(h + 16, 32);
    if (rf64)
    {
        StoreLE64(h + 20, static_cast<uint64_t>(riff));
        StoreLE64(h + 28, static_cast<uint64_t>(data));
        StoreLE64(h + 36, static_cast<uint64_t>(m_channels) * static_cast<uint64_t>(m_framesWritten));
    }
    std::memcpy(h + 52, "fmt ", 4);
    StoreLE32(h + 56, floatFormat ? 18 : 16);
    StoreLE16(h + 60, floatFormat ? 3 : 1);
    StoreLE16(h + 62, static_cast<uint32_t>(m_channels));
    StoreLE32(h + 64, static_cast<uint32_t>(m_sampleRate));
    StoreLE32(h + 68, static_cast<uint32_t>(m_sampleRate * blockAlign));
    StoreLE16(h + 72, static_cast<uint32_t>(blockAlign));
    StoreLE16(h + 74, static_cast<uint32_t>(m_bits));
    uint8_t* dataChunk = h + 76;
    if (floatFormat)
    {
        // Bytes 76 and 77 stay 0: the extension's size. An RF64 file's true count is in "ds64".
        std::memcpy(h + 78, "fact", 4);
        StoreLE32(h + 82, 4);
        StoreLE32(h + 86, rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(std::min<int64_t>(m_framesWritten, 0xFFFFFFFF)));
        dataChunk = h + 90;
    }
    std::memcpy(dataChunk, "data", 4);
    StoreLE32(dataChunk + 4, rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(data));
    m_stream->Write(h, header);
}
