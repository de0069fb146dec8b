// ZeWaveChunkList: gathering and writing the extra chunks of a WAVE file.
#include "audio/files/ZeWaveChunkList.h"

#include "audio/files/ZeAudioFile_Internal.h"
#include "core/streams/ZeStream.h"

#include <algorithm>
#include <cstring>

using namespace ze::detail::audio;

namespace
{
/// After a chunk of odd length, steps over the RIFF pad byte. Files of older writers put the next
/// chunk straight after an odd "data" chunk: a byte that is not zero and begins four bytes that
/// read as a chunk id is taken as that id and left in place.
void SkipPadByte(ZeStream& stream)
{
    const int64_t at = stream.GetPosition();
    uint8_t next[4];
    const int64_t n = stream.Read(next, 4);
    if (n <= 0)
        return;
    bool looksLikeId = n == 4;
    for (int64_t i = 0; i < n && looksLikeId; ++i)
        looksLikeId = next[i] >= 0x20 && next[i] <= 0x7E;
    stream.Seek(next[0] == 0 || !looksLikeId ? at + 1 : at, ZeSeekOrigin::Begin);
}
} // namespace

void ZeWaveChunkList::Read(ZeStream& stream)
{
    m_chunks.clear();
    hasInstrument = hasSampler = hasLoop = false;
    const bool rf64 = ReadWaveRiffHeader(stream);
    if (stream.IsEndOfStream())
        return;
    int64_t dataPosition = -1;
    int64_t ds64DataSize = -1;
    while (!stream.IsEndOfStream())
    {
        uint8_t id[4];
        if (stream.Read(id, 4) < 4)
            ThrowInvalidContents("No chunk identifier found.");
        const bool isData = IsId(id, "data");
        if (isData)
            dataPosition = stream.GetPosition();
        uint8_t field[4];
        if (stream.Read(field, 4) < 4)
            ThrowInvalidContents("No unknown chunk length found.");
        if (isData)
        {
            // The data length is unsigned (up to 4 GiB, more through "ds64").
            const int64_t length = ResolveDataLength(stream, LoadLE32(field), rf64, ds64DataSize);
            stream.Seek(length, ZeSeekOrigin::Current);
            if (length & 1)
                SkipPadByte(stream);
            continue;
        }
        int64_t length = static_cast<int32_t>(LoadLE32(field));
        if (length < 0)
            ThrowInvalidContents("The file format seems to be broken.");
        if (rf64 && IsId(id, "ds64"))
        {
            // Sizes of this file only: a file written again is plain RIFF.
            ds64DataSize = ReadDs64DataSize(stream, length);
            continue;
        }
        length = (length + 1) & ~int64_t{1};
        // "fact" counts the frames of non-PCM data: like the format, it belongs to the samples and
        // is written anew with them, never kept.
        if (IsId(id, "fmt ") || IsId(id, "fact"))
        {
            stream.Seek(length, ZeSeekOrigin::Current);
            continue;
        }
        if (length > kMaxChunkBytes)
            break;
        std::vector<uint8_t> block(static_cast<size_t>(length) + 8, 0);
        // A chunk cut short by the end of the file keeps the bytes that came, its length field
        // rewritten to match them, so that writing it back gives a well-formed chunk.
        const int64_t got = stream.Read(block.data() + 8, length);
        const int64_t kept = (got + 1) & ~int64_t{1};
        block.resize(static_cast<size_t>(kept) + 8);
        std::copy(id, id + 4, block.begin());
        StoreLE32(block.data() + 4, static_cast<uint32_t>(kept));
        const uint8_t* payload = block.data() + 8;
        if (IsId(id, "inst"))
        {
            std::copy(payload, payload + std::min<int64_t>(got, 7), instrument);
            hasInstrument = true;
        }
        else if (IsId(id, "smpl"))
        {
            const int64_t head = std::min<int64_t>(got, 36);
            for (int64_t i = 0; i < head / 4; ++i)
                sampler[i] = LoadLE32(payload + i * 4);
            hasSampler = true;
            if (head == 36 && sampler[7] != 0)
            {
                const int64_t loop = std::min<int64_t>(got - 36, 24);
                for (int64_t i = 0; i < loop / 4; ++i)
                    firstLoop[i] = LoadLE32(payload + 36 + i * 4);
                hasLoop = true;
            }
        }
        m_chunks.push_back(std::move(block));
        if (got < length)
            break;
    }
    if (dataPosition >= 0)
        stream.Seek(dataPosition, ZeSeekOrigin::Begin);
}

void ZeWaveChunkList::Write(ZeStream& stream) const
{
    for (const auto& chunk : m_chunks)
        stream.Write(chunk.data(), static_cast<int64_t>(chunk.size()));
}

int64_t ZeWaveChunkList::GetTotalBytes() const noexcept
{
    int64_t total = 0;
    for (const auto& chunk : m_chunks)
        total += static_cast<int64_t>(chunk.size());
    return total;
}

void ZeWaveChunkList::Add(const char id[4], const void* payload, int32_t length)
{
    const int32_t rounded = (length + 1) & ~1;
    std::vector<uint8_t> block(static_cast<size_t>(rounded) + 8, 0);
    std::copy(id, id + 4, block.begin());
    StoreLE32(block.data() + 4, static_cast<uint32_t>(rounded));
    const auto* bytes = static_cast<const uint8_t*>(payload);
    std::copy(bytes, bytes + length, block.begin() + 8);
    m_chunks.push_back(std::move(block));
}

void ZeWaveChunkList::Remove(const char id[4])
{
    std::erase_if(m_chunks, [id](const std::vector<uint8_t>& chunk) { return std::memcmp(chunk.data(), id, 4) == 0; });
}

const uint8_t* ZeWaveChunkList::Find(const char id[4], int64_t& length) const noexcept
{
    for (const auto& chunk : m_chunks)
        if (std::memcmp(chunk.data(), id, 4) == 0)
        {
            length = static_cast<int64_t>(chunk.size()) - 8;
            return chunk.data() + 8;
        }
    length = 0;
    return nullptr;
}
