// ZeWaveStreamWriter: writes a WAVE file block by block, as RF64 once the sample data reach 1 GiB.
#pragma once

#include <cstdint>

class ZeSampleBuffer;
class ZeStream;

/// Appends sample buffers to a WAVE file whose length is not known in advance. Open writes an 84-byte
/// header with provisional sizes, whose "JUNK" chunk reserves the room of an RF64 "ds64" chunk; Close
/// (or the next Open) seeks back to 0 and rewrites it with the final sizes: RIFF below 1 GiB of sample
/// data, RF64 from 1 GiB on. The stream is borrowed (never closed) and is left after the header.
/// One thread. Stream failures pass through as ZeException.
class ZeWaveStreamWriter
{
public:
    static constexpr int64_t kRF64Threshold = 1073741824;
    static constexpr int32_t kHeaderBytes = 84;

    ZeWaveStreamWriter() = default;
    ZeWaveStreamWriter(const ZeWaveStreamWriter&) = delete;
    ZeWaveStreamWriter& operator=(const ZeWaveStreamWriter&) = delete;

    void Open(ZeStream& stream, int32_t channels, double sampleRate, int32_t bits, bool isFloat);
    /// Appends the whole buffer (its channel count must be the writer's), clipped to [−1, +1].
    void Write(const ZeSampleBuffer& buffer);
    /// Rewrites the header with the final sizes and detaches the stream; nothing when detached.
    void Close();
    /// Writes the 84 header bytes for the frames written so far at the stream's position.
    void WriteHeader();

    int64_t GetFramesWritten() const noexcept { return m_framesWritten; }
    /// Counts frames as written without writing them (for the header's arithmetic).
    void AddFramesWritten(int64_t frames) noexcept { m_framesWritten += frames; }

private:
    ZeStream* m_stream = nullptr;
    int32_t m_channels = 0;
    int32_t m_bits = 0;
    int32_t m_sampleRate = 0;
    int64_t m_framesWritten = 0;
    bool m_isFloat = false;
};
