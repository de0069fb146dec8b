// ZeWaveReader: walks a RIFF WAVE header to the data chunk and reads the samples into a sample buffer.
#pragma once

#include <cstdint>
#include <vector>

class ZeSampleBuffer;
class ZeStream;

/// The state of one WAVE read: the format found in the "fmt " chunk and the stream positioned at the
/// first sample byte of the "data" chunk. Borrows the stream (which must outlive the reader). Every
/// header or chunk failure raises ZeException "Invalid file contents. ..." (code 256).
class ZeWaveReader
{
public:
    ZeWaveReader() = default;
    /// Constructs and reads the header at once.
    explicit ZeWaveReader(ZeStream& stream);

    /// Reads the RIFF header and the chunks up to the data chunk.
    void ReadHeader(ZeStream& stream);
    /// Reads the data chunk's samples into buffer (sized by the caller to the frames expected); a
    /// short data chunk shortens the buffer to the whole frames read.
    void ReadSamples(ZeSampleBuffer& buffer);
    /// Frees the conversion block and forgets the stream.
    void Reset() noexcept;

    int32_t format = 0;
    ZeStream* stream = nullptr;
    int32_t channels = 0;
    int32_t bits = 0;
    int64_t dataLength = 0;
    int64_t remaining = 0;
    int32_t sampleRate = 0;
    bool isFloat = false;

private:
    std::vector<uint8_t> m_conversion;
};
