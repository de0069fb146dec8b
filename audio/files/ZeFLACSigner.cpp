// ZeFLACSigner: packing decoded FLAC frames into signature bytes and hashing them on a worker.
#include "audio/files/ZeFLACSigner_Internal.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "io/ZeMemoryStream.h"
#include "platform/ZeProcess.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace
{
/// Samples [start, start + count) of every channel, interleaved, each as its width low bytes in
/// little-endian order. Writes whole 32-bit words, up to 3 bytes past the end for widths below 4.
void PackSamples(uint8_t* out, const int32_t* const* channels, int32_t channelCount, int32_t start, int32_t count,
                 int32_t width) noexcept
{
    int32_t i = 0;
    if (width == 2 && channelCount <= 2)
    {
        // The common 16-bit mono and stereo layouts eight samples at a time. Each integer is first
        // reduced to its low 16 bits, sign-extended, so that the saturating pack keeps exactly those
        // bits even for values out of range.
        const auto low16 = [](const int32_t* p) noexcept
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
        };
        const int32_t* left = channels[0] + start;
        if (channelCount == 2)
        {
            const int32_t* right = channels[1] + start;
            for (; i + 8 <= count; i += 8, out += 32)
            {
                const __m128i l = _mm_packs_epi32(low16(left + i), low16(left + i + 4));
                const __m128i r = _mm_packs_epi32(low16(right + i), low16(right + i + 4));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(l, r));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(l, r));
            }
        }
        else
        {
            for (; i + 8 <= count; i += 8, out += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                                 _mm_packs_epi32(low16(left + i), low16(left + i + 4)));
        }
    }
    // Any other layout, and the rest: one little-endian word per sample, each overlapping the bytes
    // beyond the previous sample's width.
    for (; i < count; ++i)
        for (int32_t c = 0; c < channelCount; ++c, out += width)
        {
            const auto v = static_cast<uint32_t>(channels[c][start + i]);
            out[0] = static_cast<uint8_t>(v);
            out[1] = static_cast<uint8_t>(v >> 8);
            out[2] = static_cast<uint8_t>(v >> 16);
            out[3] = static_cast<uint8_t>(v >> 24);
        }
}
} // namespace

ZeFLACSigner::ZeFLACSigner(ZeThreadPool* pool)
    : m_pool(pool)
{
    m_chunks.emplace_back(new uint8_t[static_cast<size_t>(kChunkBytes + kChunkSlack)]);
    m_current = m_chunks.back().get();
}

ZeFLACSigner::~ZeFLACSigner()
{
    StopTask();
}

void ZeFLACSigner::AddFrame(const int32_t* const* channels, int32_t channelCount, int32_t samples, int32_t bits)
{
    ZE_ASSERT(!m_finished && channelCount >= 1 && bits >= 1 && bits <= 32 && "a frame for an open signature");
    const int32_t width = (bits + 7) / 8;
    const int64_t frameBytes = static_cast<int64_t>(width) * channelCount;
    for (int32_t done = 0; done < samples;)
    {
        const int64_t room = (kChunkBytes - m_fill) / frameBytes;
        if (room == 0)
        {
            Publish();
            continue;
        }
        const auto count = static_cast<int32_t>(std::min<int64_t>(room, samples - done));
        PackSamples(m_current + m_fill, channels, channelCount, done, count, width);
        m_fill += count * frameBytes;
        done += count;
    }
}

void ZeFLACSigner::Publish()
{
    if (m_fill == 0)
        return;
    if (m_pool == nullptr)
    {
        m_md5.Write(m_current, m_fill);
        m_fill = 0;
        return;
    }
    std::unique_lock<std::mutex> lock(m_lock);
    m_ready.emplace_back(m_current, m_fill);
    m_current = nullptr;
    m_fill = 0;
    m_changed.notify_all();
    if (!m_queued)
    {
        m_queued = true;
        lock.unlock();
        m_pool->AddTask(this, 2, false);
        lock.lock();
    }
    // A chunk the worker is done with, else a new one while the worker is behind, else the oldest
    // hashed here when no one hashes it: the decoding goes on however busy the pool is.
    while (m_current == nullptr)
    {
        if (!m_free.empty())
        {
            m_current = m_free.back();
            m_free.pop_back();
        }
        else if (m_chunks.size() < kMostChunks)
        {
            m_chunks.emplace_back(new uint8_t[static_cast<size_t>(kChunkBytes + kChunkSlack)]);
            m_current = m_chunks.back().get();
        }
        else if (!HashOldest(lock))
            m_changed.wait(lock);
    }
}

bool ZeFLACSigner::HashOldest(std::unique_lock<std::mutex>& lock)
{
    if (m_hashing || m_closed || m_ready.empty())
        return false;
    m_hashing = true;
    const auto [chunk, size] = m_ready.front();
    m_ready.pop_front();
    lock.unlock();
    m_md5.Write(chunk, size);
    lock.lock();
    m_hashing = false;
    m_free.push_back(chunk);
    m_changed.notify_all();
    return true;
}

void ZeFLACSigner::Execute(ZeThreadPool*, ZeThreadPool::Worker*)
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_closed)
        if (!HashOldest(lock))
            m_changed.wait(lock);
}

void ZeFLACSigner::Finish(uint8_t (&digest)[16])
{
    ZE_ASSERT(!m_finished && "a signature is finished once");
    if (!m_queued)
    {
        // Nothing was handed to the pool (a short stream, or no pool): the rest is hashed here.
        m_md5.Write(m_current, m_fill);
        m_fill = 0;
    }
    else
    {
        Publish();
        {
            std::unique_lock<std::mutex> lock(m_lock);
            while (m_hashing || !m_ready.empty())
                if (!HashOldest(lock))
                    m_changed.wait(lock);
        }
        StopTask();
    }
    m_finished = true;
    m_md5.Finish();
    ZeMemoryStream out;
    m_md5.WriteDigest(out);
    std::memcpy(digest, out.GetData(), 16);
}

void ZeFLACSigner::StopTask() noexcept
{
    if (!m_queued)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_closed = true;
    }
    m_changed.notify_all();
    m_pool->CancelTask(this, 0);
    Wait(false);
    m_queued = false;
}

ZeThreadPool* ZeFLACSigner::PoolForSigning()
{
    if (ZeProcess::AvailableProcessorCount() < 2)
        return nullptr;
    ZeThreadPool& pool = ZeFrameworkGlobals::Get().GetWorkerPool(0);
    pool.StartWorkersIfNone();
    return &pool;
}
