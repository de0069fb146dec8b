// ZeSampleBuffer loading by file type, and loading at a sample rate through a hidden cache file.
#include "audio/buffer/ZeSampleBuffer.h"

#include "core/ZeException.h"
#include "core/ZeFile.h"
#include "core/ZeFormatter.h"
#include "io/ZeFileStream.h"

#include <atomic>
#include <cmath>

namespace
{
constexpr int32_t kNoSampleLimit = 2147483647;
std::atomic<bool> s_storeResampledFiles{true};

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
    ZeString cacheName = ".";
    cacheName.Append(ZeFile::GetFileName(path));
    cacheName.Append(ZeString::FromLatin1(std::to_string(std::llround(rate) / 1000).c_str()));
    const ZeString cachePath = ZeFile::CombinePath(ZeFile::GetDirectory(path), cacheName);
    if (ZeFile::Exists(cachePath, false))
    {
        try
        {
            LoadWAVE(cachePath);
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
        Resample(static_cast<int32_t>(static_cast<double>(m_length) * rate / m_sampleRate), highQuality, false);
        m_sampleRate = rate;
    }
    if (!GetStoreResampledFiles())
        return;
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
}
