// ZeScratchBlock: a float block for one call, on the stack, of up to 1024 values.
#pragma once

#include "core/ZeAssert.h"

#include <cstdint>

/// Scratch floats for the duration of one call: 32-byte aligned, on the stack, up to kStackFloats
/// values. Not initialised. It never allocates, so the audio thread may use it for any block: a
/// caller with more samples works through them a stretch of kStackFloats at a time.
class ZeScratchBlock
{
public:
    static constexpr int32_t kStackFloats = 1024;

    explicit ZeScratchBlock(int32_t count) noexcept
    {
        ZE_ASSERT(count <= kStackFloats && "a scratch block holds at most kStackFloats values: split the work");
        static_cast<void>(count);
    }
    ZeScratchBlock(const ZeScratchBlock&) = delete;
    ZeScratchBlock& operator=(const ZeScratchBlock&) = delete;

    float* Data() noexcept { return m_stack; }

private:
    alignas(32) float m_stack[kStackFloats];
};
