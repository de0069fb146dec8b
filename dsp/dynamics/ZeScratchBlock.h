// ZeScratchBlock: a float block for one call, on the stack up to 1024 values, else from the buffer pool.
#pragma once

#include "core/containers/ZeBufferPool.h"

#include <cstdint>

/// Scratch floats for the duration of one call: 32-byte aligned, inline up to 1024 values, else a
/// pooled buffer released on destruction. Not initialised. Allocation of a large block may throw
/// std::bad_alloc; callers on the audio thread keep blocks at or below 1024 to stay allocation-free.
class ZeScratchBlock
{
public:
    static constexpr int32_t kStackFloats = 1024;

    explicit ZeScratchBlock(int32_t count)
    {
        if (count > kStackFloats)
        {
            m_pooled = ZeBufferPool::Shared().Allocate(count * static_cast<int32_t>(sizeof(float)));
            m_data = static_cast<float*>(m_pooled->GetData());
        }
    }
    ~ZeScratchBlock()
    {
        if (m_pooled)
            ZeBufferPool::Shared().Release(m_pooled);
    }
    ZeScratchBlock(const ZeScratchBlock&) = delete;
    ZeScratchBlock& operator=(const ZeScratchBlock&) = delete;

    float* Data() noexcept { return m_data; }

private:
    alignas(32) float m_stack[kStackFloats];
    ZePooledBuffer* m_pooled = nullptr;
    float* m_data = m_stack;
};
