// ZeWaveChunkList: the chunks of a WAVE file other than "fmt " and "data", kept with a sample buffer.
#pragma once

#include <cstdint>
#include <vector>

class ZeStream;

/// The extra chunks of a WAVE file in file order, each kept byte for byte as its 4-byte id, its 4-byte
/// length (rounded up to even) and that many payload bytes, so that a load-edit-save round writes
/// instrument, loop and text chunks again after the samples. Also keeps the first bytes of "inst" and
/// "smpl" for callers that read a sample's note and loop. Owned by its ZeSampleBuffer. One thread.
/// Read raises ZeException "Invalid file contents. ..." (code 256) for a damaged header or chunk walk.
class ZeWaveChunkList
{
public:
    /// Chunks longer than this end the walk; later chunks are not kept.
    static constexpr int32_t kMaxChunkBytes = 1048576;

    /// Replaces the kept chunks with those of the WAVE stream (read from its position, which must be
    /// the "RIFF" header); the stream is left at the data chunk's payload when there is one.
    void Read(ZeStream& stream);
    /// Writes every kept chunk's bytes in order.
    void Write(ZeStream& stream) const;
    /// Total bytes of the kept chunks (ids and lengths included).
    int64_t GetTotalBytes() const noexcept;
    /// Appends one chunk (payload padded to even length).
    void Add(const char id[4], const void* payload, int32_t length);

    /// Deletes every kept chunk of this id.
    void Remove(const char id[4]);
    /// The payload of the first kept chunk of this id, or null; length receives its (even) length.
    const uint8_t* Find(const char id[4], int64_t& length) const noexcept;

    const std::vector<std::vector<uint8_t>>& GetChunks() const noexcept { return m_chunks; }

    bool hasInstrument = false;
    bool hasSampler = false;
    bool hasLoop = false;
    uint8_t instrument[7] = {};
    uint32_t sampler[9] = {};
    uint32_t firstLoop[6] = {};

private:
    std::vector<std::vector<uint8_t>> m_chunks;
};
