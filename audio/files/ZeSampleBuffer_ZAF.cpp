// ZeSampleBuffer ZAF files: the framework's own peak-normalised 32-bit audio file.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/files/ZeAudioFile_Internal.h"
#include "core/streams/ZeStream.h"
#include "io/ZeFileStream.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ze::detail::audio;

namespace
{
constexpr int32_t kHeaderBytes = 60;
constexpr double kReadScale = 4.656613428188905e-10; // 2^-31 + 2^-54
// Samples are read and written in runs of this many, one channel at a time.
constexpr int64_t kRunSamples = 16384;

float FinitePeak(const ZeSampleBuffer& buffer) noexcept
{
    float peak = 0.0f;
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
    {
        const float* samples = buffer.GetChannel(c);
        for (int64_t i = 0; i < buffer.GetLength(); ++i)
            if (std::isfinite(samples[i]))
                peak = std::max(peak, std::fabs(samples[i]));
    }
    return peak;
}

// A sample scaled to the stored range; a NaN stores as silence, a value past full scale as full scale.
int32_t StoredSample(double scaled) noexcept
{
    if (std::isnan(scaled))
        return 0;
    return static_cast<int32_t>(std::clamp(scaled, -2147483647.0, 2147483647.0));
}
} // namespace

void ZeSampleBuffer::ReadZAF(ZeStream& stream)
try
{
    Clear();
    uint8_t header[kHeaderBytes];
    if (stream.Read(header, kHeaderBytes) < kHeaderBytes)
        ThrowInvalidContents("No ZAF header found.");
    const int32_t rate = static_cast<int32_t>(LoadLE32(header + 36));
    const int32_t channels = static_cast<int32_t>(LoadLE32(header + 40));
    const int32_t frames = static_cast<int32_t>(LoadLE32(header + 44));
    float peak;
    std::memcpy(&peak, header + 48, 4);
    // A peak that is not a finite number is damage: every sample would read as NaN or infinity.
    if (!IsId(header, "ZAF1") || channels <= 0 || frames <= 0 || rate <= 0 || !std::isfinite(peak))
        ThrowInvalidContents("Invalid ZAF header.");
    // Announced samples the file cannot hold fail before any storage is sized for them.
    const int64_t size = stream.GetSize();
    // Compared by division: channels × frames × 4 of a hostile header passes the 64-bit range.
    if (size >= 0 && frames > (size - stream.GetPosition()) / 4 / channels)
        ThrowInvalidContents("Could not load samples.");
    m_sampleRate = rate;
    m_peak = peak;
    m_bits = 32;
    SetSize(channels, frames);
    std::vector<int32_t> run(static_cast<size_t>(std::min<int64_t>(frames, kRunSamples)));
    for (int32_t c = 0; c < channels; ++c)
    {
        float* out = m_samples[c];
        for (int64_t done = 0; done < frames;)
        {
            const int64_t n = std::min<int64_t>(frames - done, kRunSamples);
            if (stream.Read(run.data(), n * 4) < n * 4)
                ThrowInvalidContents("Could not load samples.");
            for (int64_t i = 0; i < n; ++i)
                out[done + i] =
                    static_cast<float>(static_cast<double>(run[static_cast<size_t>(i)]) * peak * kReadScale);
            done += n;
        }
    }
}
catch (const std::bad_alloc&)
{
    // No failed allocation leaves an audio reader as anything but the buffer's own failure.
    throw ZeException("", "Out of memory.");
}

void ZeSampleBuffer::LoadZAF(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kRead);
    ReadZAF(file);
    file.Close();
}

void ZeSampleBuffer::WriteZAF(ZeStream& stream)
{
    if (m_channels <= 0 || m_length <= 0 || !HasStorage())
        throw ZeException("", "The stream contains no data.");
    float peak = static_cast<float>(FindPeak());
    // An infinite sample would make the stored peak infinite and the file unreadable; the peak is
    // then that of the finite samples, and the infinite ones store as its full scale.
    if (!std::isfinite(peak))
        peak = FinitePeak(*this);
    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header, "ZAF1", 4);
    static const char kTitle[] = "KorvantaProduction Audio File";
    std::memcpy(header + 4, kTitle, sizeof(kTitle) - 1);
    StoreLE32(header + 36, static_cast<uint32_t>(std::lround(m_sampleRate)));
    StoreLE32(header + 40, static_cast<uint32_t>(m_channels));
    StoreLE32(header + 44, static_cast<uint32_t>(m_length));
    std::memcpy(header + 48, &peak, 4);
    stream.Write(header, kHeaderBytes);
    std::vector<int32_t> run(static_cast<size_t>(std::min<int64_t>(m_length, kRunSamples)));
    for (int32_t c = 0; c < m_channels; ++c)
    {
        const float* in = m_samples[c];
        for (int64_t done = 0; done < m_length;)
        {
            const int64_t n = std::min<int64_t>(m_length - done, kRunSamples);
            for (int64_t i = 0; i < n; ++i)
                run[static_cast<size_t>(i)] = peak > 0.0f ? StoredSample(in[done + i] / peak * 2147483647.0) : 0;
            stream.Write(run.data(), n * 4);
            done += n;
        }
    }
}

void ZeSampleBuffer::SaveZAF(const ZeString& path)
{
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    WriteZAF(file);
    file.Close();
}

void ZeSampleBuffer::ReadAudioStream(ZeStream& stream)
{
    const int64_t start = stream.GetPosition();
    try
    {
        ReadZAF(stream);
    }
    catch (const ZeException&)
    {
        stream.Seek(start, ZeSeekOrigin::Begin);
        ReadWAVE(stream);
    }
    if (m_length <= 0)
        throw ZeException("", "Empty audio file.");
}
