// ZeSampleBuffer loading by file type, and loading at a sample rate through a hidden cache file.
#include "audio/buffer/ZeSampleBuffer.h"

#include "audio/files/ZeAudioFile_Internal.h"
#include "audio/files/ZeWaveChunkList.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "platform/ZeDirectory.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
constexpr int32_t kNoSampleLimit = 2147483647;
std::atomic<bool> s_storeResampledFiles{true};

// The private chunk of a cache file that names the source it was made from: the source's size in
// bytes, then its modification time as seconds and nanoseconds, little-endian (8 + 8 + 4 bytes).
constexpr char kSourceChunk[4] = {'Z', 'S', 'R', 'C'};
constexpr int32_t kSourceChunkBytes = 20;

/// The source chunk's payload for the file as it is now; false when the file cannot be asked.
bool SourceStamp(const ZeString& path, uint8_t (&stamp)[kSourceChunkBytes])
{
    ZeFileStatus status;
    if (ZeDirectory::GetStatus(path.ToUTF8(), status, true) != 0 || status.isFolder)
        return false;
    using namespace ze::detail::audio;
    StoreLE64(stamp, static_cast<uint64_t>(status.size));
    StoreLE64(stamp + 8, static_cast<uint64_t>(status.modified.seconds));
    StoreLE32(stamp + 16, static_cast<uint32_t>(status.modified.nanoseconds));
    return true;
}

bool ExtensionIs(const ZeString& extension, const char* name)
{
    return extension.EqualsNoCase(ZeString::FromLatin1(name));
}
} // namespace

void ZeSampleBuffer::SetStoreResampledFiles(bool store) noexcept
{
    s_storeResampledFiles.store(store);
}

bool ZeSampleBuffer::GetStoreResampledFiles() noexcept
{
    return s_storeResampledFiles.load();
}

void ZeSampleBuffer::LoadFile(const ZeString& path)
{
    // A pipe would block the opening for ever, and a folder or device is no audio file: they are
    // refused before any reader opens them. Audio files have no size limit.
    ZeFileStream::CheckUserFile(path, INT64_MAX);
    const ZeString extension = ZeFile::GetFileExtension(path);
    if (ExtensionIs(extension, "wav"))
        return LoadWAVE(path);
    if (extension.Length() >= 3 && extension.CompareNoCase(0, ZeString("aif"), 0, 3) == 0)
        return LoadAIFF(path);
    if (ExtensionIs(extension, "zaf"))
        return LoadZAF(path);
    if (ExtensionIs(extension, "flac"))
        return LoadFLAC(path, kNoSampleLimit);
    if (ExtensionIs(extension, "mp3"))
        return LoadMP3(path);

    using Reader = void (*)(ZeSampleBuffer&, const ZeString&);
    static constexpr Reader kChain[] = {
        [](ZeSampleBuffer& b, const ZeString& p) { b.LoadWAVE(p); },
        [](ZeSampleBuffer& b, const ZeString& p) { b.LoadAIFF(p); },
        [](ZeSampleBuffer& b, const ZeString& p) { b.LoadZAF(p); },
        [](ZeSampleBuffer& b, const ZeString& p) { b.LoadFLAC(p, kNoSampleLimit); },
    };
    bool loaded = false;
    for (Reader reader : kChain)
    {
        try
        {
            reader(*this, path);
            loaded = true;
            break;
        }
        catch (const ZeException&)
        {
        }
    }
    if (!loaded && (ExtensionIs(extension, "mpg") || ExtensionIs(extension, "mpeg")))
    {
        try
        {
            LoadMP3(path);
            loaded = true;
        }
        catch (const ZeException&)
        {
        }
    }
    if (!loaded)
        throw ZeException("", ZeFormatter("Unknown audio format {0}.").AddString(path));
    if (m_length <= 0)
        throw ZeException("", "Empty audio file.");
}

void ZeSampleBuffer::LoadFileAtRate(const ZeString& path, double rate, bool highQuality)
{
    CheckSampleRate(rate);
    ZeString cacheName = ".";
    cacheName.Append(ZeFile::GetFileName(path));
    cacheName.Append(ZeString::FromLatin1(std::to_string(std::llround(rate) / 1000).c_str()));
    const ZeString cachePath = ZeFile::CombinePath(ZeFile::GetDirectory(path), cacheName);
    // A cache serves only while the source is the file it was made from (same size and time of
    // change) and only at its own rate: the name keeps whole kilohertz, which rates share.
    uint8_t stamp[kSourceChunkBytes] = {};
    const bool haveStamp = SourceStamp(path, stamp);
    if (haveStamp && ZeFile::Exists(cachePath, false))
    {
        try
        {
            LoadWAVE(cachePath);
            int64_t length = 0;
            ZeWaveChunkList* chunks = GetChunkList();
            const uint8_t* made = chunks ? chunks->Find(kSourceChunk, length) : nullptr;
            if (!made || length < kSourceChunkBytes || std::memcmp(made, stamp, kSourceChunkBytes) != 0 ||
                std::llround(m_sampleRate) != std::llround(rate))
                Clear();
            else
                chunks->Remove(kSourceChunk);
        }
        catch (const ZeException&)
        {
            Clear();
        }
        catch (...)
        {
            Clear();
            ZeLogSystemException("Load resampled IR");
        }
    }
    if (m_channels <= 0 || m_length <= 0)
        LoadFile(path);
    if (std::llround(m_sampleRate) == std::llround(rate))
        return;
    if (m_length >= 1)
    {
        Resample(LengthAtRate(rate), highQuality, false);
        m_sampleRate = rate;
    }
    if (!GetStoreResampledFiles() || !haveStamp)
        return;
    // The cache is written with the source chunk as its only kept chunk; the buffer's own list
    // (a resample has dropped it) is put back afterwards.
    std::unique_ptr<ZeWaveChunkList> kept = std::move(m_chunks);
    auto source = std::make_unique<ZeWaveChunkList>();
    source->Add(kSourceChunk, stamp, kSourceChunkBytes);
    m_chunks = std::move(source);
    try
    {
        SaveWAVE(cachePath, ZeString());
        ZeFile::SetHidden(cachePath, true);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("Save resampled IR");
    }
    m_chunks = std::move(kept);
}
