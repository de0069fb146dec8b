// ZeWaveStreamWriter: writes a WAVE file block by block, as RF64 once the sample data reach 1 GiB.
#pragma once

#include "core/ZeForward.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeFileStream;
class ZeSampleBuffer;
class ZeStream;

/// Appends sample buffers to a WAVE file whose length is not known in advance. Open writes an 84-byte
/// header (98 bytes for 32-bit float samples, whose format chunk has its extension's size and which
/// get a "fact" chunk) with provisional sizes, whose "JUNK" chunk reserves the room of an RF64 "ds64" chunk; Close
/// (or the next Open) seeks back to 0 and rewrites it with the final sizes: RIFF below 1 GiB of sample
/// data, RF64 from 1 GiB on. Every Write also brings the header's sizes up to date and flushes, so a
/// recording cut short (the process killed) loads with every frame of its last Write. Open borrows
/// the stream (never closed; left after the header on Close); OpenFile writes a file of its own in
/// place, which Close closes. One thread. Stream failures pass through as ZeException.
class ZeWaveStreamWriter
{
public:
    static constexpr int64_t kRF64Threshold = 1073741824;
    static constexpr int32_t kHeaderBytes = 84;
    static constexpr int32_t kFloatHeaderBytes = 98;

    ZeWaveStreamWriter();
    ~ZeWaveStreamWriter();
    ZeWaveStreamWriter(const ZeWaveStreamWriter&) = delete;
    ZeWaveStreamWriter& operator=(const ZeWaveStreamWriter&) = delete;

    void Open(ZeStream& stream, int32_t channels, double sampleRate, int32_t bits, bool isFloat);
    /// Creates the file (or empties an existing one) and records into it in place: no temporary
    /// file, so that whatever was written survives the process. Raises the file stream's failures.
    void OpenFile(const ZeString& path, int32_t channels, double sampleRate, int32_t bits, bool isFloat);
    /// Appends the whole buffer (its channel count must be the writer's) converted as a file save
    /// converts it (8, 16 and 24 bits to the nearest step of the import scale, within the format's
    /// range; 32 bits clipped to [−1, +1]), then flushes (see Flush).
    void Write(const ZeSampleBuffer& buffer);
    /// Rewrites the header with the sizes of the frames written so far, returns to the end and
    /// hands the bytes to the system; nothing when detached.
    void Flush();
    /// Rewrites the header with the final sizes and detaches the stream; nothing when detached.
    void Close();
    /// Writes the header bytes (HeaderBytes) for the frames written so far at the stream's position.
    void WriteHeader();
    /// The header's size: kFloatHeaderBytes for 32-bit float samples, else kHeaderBytes.
    int32_t HeaderBytes() const noexcept;

    int64_t GetFramesWritten() const noexcept { return m_framesWritten; }
    /// Counts frames as written without writing them (for the header's arithmetic).
    void AddFramesWritten(int64_t frames) noexcept { m_framesWritten += frames; }

private:
    int64_t DataBytes() const noexcept;
    bool IsFloatFormat() const noexcept;

    std::unique_ptr<ZeFileStream> m_file;
    std::vector<uint8_t> m_block;           // converted samples on their way to the stream
    std::vector<const float*> m_channelsAt; // the channels of the block being converted
    ZeStream* m_stream = nullptr;
    int32_t m_channels = 0;
    int32_t m_bits = 0;
    int32_t m_sampleRate = 0;
    int64_t m_framesWritten = 0;
    bool m_isFloat = false;
};
