// Recycled 32-byte-aligned scratch buffers in five size classes and a list of large buffers.
#pragma once

#include "core/threads/ZeLock.h"

#include <cstdint>

class ZeBufferPool;

/// One scratch buffer: a 32-byte-aligned block of GetCapacity() bytes and the links of the pool's
/// lists. Created and destroyed only by ZeBufferPool; between Allocate and Release its user owns it.
class ZePooledBuffer
{
public:
    ZePooledBuffer(const ZePooledBuffer&) = delete;
    ZePooledBuffer& operator=(const ZePooledBuffer&) = delete;

    void* GetData() const noexcept { return m_data; }
    int32_t GetCapacity() const noexcept { return m_capacity; }

    /// 0 to 4 for the size classes, -1 for a large buffer.
    int32_t GetSizeClass() const noexcept { return m_sizeClass; }

    /// Reallocates the data to n bytes, 32-byte aligned, keeping the contents up to the smaller size;
    /// n = 0 frees the data (GetData() becomes null). The capacity becomes n. A class buffer whose
    /// capacity no longer equals its class size becomes a large buffer, so that Release files it
    /// where requests are matched by capacity. On allocation failure the buffer is unchanged.
    void SetCapacity(int32_t n);

private:
    friend class ZeBufferPool;
    ZePooledBuffer() = default;
    ~ZePooledBuffer();

    ZePooledBuffer* m_prev = nullptr;
    ZePooledBuffer* m_next = nullptr;
    void* m_data = nullptr;
    int32_t m_sizeClass = 0;
    int32_t m_capacity = 0;
};

/// Recycles scratch buffers for the signal-processing code so that a warm pool allocates nothing
/// per call. Requests up to 65536 bytes are served from five size classes (256, 1024, 4096, 16384
/// and 65536 bytes), the most recently released buffer of a class first; larger requests are
/// served first fit from one list of large buffers, which reallocates its largest buffer when none
/// fits. The caller owns a buffer from Allocate until it hands it to Release; buffer data is
/// uninitialised. Each list has its own lock; any thread. Throws ZeException "Could not acquire
/// lock." when a list's lock cannot be taken (never, for the locks used).
class ZeBufferPool
{
public:
    static constexpr int32_t kClassCount = 5;
    static constexpr int32_t kLargeClass = -1;

    ZeBufferPool() = default;
    /// Frees the listed buffers; buffers still held by users are not affected.
    ~ZeBufferPool();
    ZeBufferPool(const ZeBufferPool&) = delete;
    ZeBufferPool& operator=(const ZeBufferPool&) = delete;

    /// The process-wide pool the framework's code uses. Lives until the process ends.
    static ZeBufferPool& Shared() noexcept;

    /// The size class serving a request of n bytes: 0 to 4, or -1 above 65536.
    static int32_t SizeClassFor(int32_t n) noexcept;

    /// A buffer of at least n bytes; the caller owns it until Release.
    ZePooledBuffer* Allocate(int32_t n);

    /// Puts a buffer from Allocate at the head of its list; nothing for null.
    void Release(ZePooledBuffer* buffer);

    /// Frees every listed buffer, class lists in class order, then the large list.
    void FreeAll();

    /// Number of buffers listed in a size class (-1: the large list).
    int32_t GetListedCount(int32_t sizeClass) const;

    /// The listed buffer at position index from the head of a list (-1: the large list), or null.
    const ZePooledBuffer* GetListed(int32_t sizeClass, int32_t index) const;

private:
    struct List
    {
        ZePooledBuffer* head = nullptr;
        ZePooledBuffer* tail = nullptr;
        int32_t count = 0;
        mutable ZeCriticalSectionLock lock;

        void PushFront(ZePooledBuffer* buffer) noexcept;
        void Unlink(ZePooledBuffer* buffer) noexcept;
        void FreeAll();
    };

    List& ListFor(int32_t sizeClass) noexcept;
    const List& ListFor(int32_t sizeClass) const noexcept;
    ZePooledBuffer* AllocateLarge(int32_t n);

    List m_classes[kClassCount];
    List m_large;
};
