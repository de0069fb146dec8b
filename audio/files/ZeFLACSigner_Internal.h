// ZeFLACSigner: the MD5 signature of a FLAC stream's decoded samples, hashed beside the decoding.
#pragma once

#include "core/threads/ZeThreadPool.h"
#include "io/ZeHashStream.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/// The MD5 signature of decoded FLAC frames as FLAC streams carry it: the samples of every frame
/// interleaved, each as the (bits + 7) / 8 low bytes of its integer in little-endian order, where
/// bits is the frame's sample width.
///
/// The thread that decodes adds the frames and finishes; it packs their bytes into chunks.
/// With a pool, a task on one of its workers hashes the chunks while the decoding goes on (queued
/// once the first chunk is full, so short streams never reach the pool); when every chunk waits for
/// a worker that has not come, the decoding thread hashes the oldest itself, so it never waits on
/// the pool. Without a pool, each chunk is hashed as soon as it is full. Either way the digest is
/// the same. The pool is not owned and must outlive the signer; the destructor waits for the task.
class ZeFLACSigner final : public ZeTask
{
public:
    /// pool: where the hashing runs beside the decoding; null hashes on the adding thread.
    explicit ZeFLACSigner(ZeThreadPool* pool);
    ~ZeFLACSigner() override;
    ZeFLACSigner(const ZeFLACSigner&) = delete;
    ZeFLACSigner& operator=(const ZeFLACSigner&) = delete;

    /// Adds one frame of samples per channel (channels >= 1, bits 1..32).
    void AddFrame(const int32_t* const* channels, int32_t channelCount, int32_t samples, int32_t bits);
    /// The signature of every frame added; adds nothing afterwards.
    void Finish(uint8_t (&digest)[16]);

    /// The worker's part: hashes published chunks in order until the signing is finished.
    void Execute(ZeThreadPool* pool, ZeThreadPool::Worker* worker) override;

    /// The pool to hash on beside a decoding: the framework's pool 0 (its workers started when it
    /// has none) when the process may run on two processors or more, else null.
    static ZeThreadPool* PoolForSigning();

private:
    static constexpr int64_t kChunkBytes = 256 * 1024;
    /// Room after each chunk for the whole-word stores that pack samples of 1 to 3 bytes.
    static constexpr int64_t kChunkSlack = 8;
    /// The most chunks of a signing (8 MB, some 30 ms of decoded stereo audio): chunks are added
    /// while the worker is behind, so that a worker the system schedules late seldom holds the
    /// decoding up; beyond this the decoding thread hashes the oldest itself or waits.
    static constexpr size_t kMostChunks = 32;

    /// Hands the filled part of the current chunk over and moves on to a free one.
    void Publish();
    /// Hashes the oldest published chunk when no one else hashes; the lock is held on entry and on
    /// return (given up while hashing). False when there was nothing to take.
    bool HashOldest(std::unique_lock<std::mutex>& lock);
    /// Stops the task: no chunk is hashed after this, and the worker is done on return.
    void StopTask() noexcept;

    ZeThreadPool* m_pool;
    ZeMD5Stream m_md5;
    uint8_t* m_current = nullptr;
    int64_t m_fill = 0;
    bool m_queued = false;
    bool m_finished = false;

    // Guarded by m_lock (apart from the adding thread's current chunk): every chunk's storage, the
    // published chunks in order with their sizes, the free ones, whether someone is hashing, and
    // whether the worker should stop.
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<uint8_t[]>> m_chunks;
    std::deque<std::pair<uint8_t*, int64_t>> m_ready;
    std::vector<uint8_t*> m_free;
    bool m_hashing = false;
    bool m_closed = false;
};
