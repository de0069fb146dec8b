// A per-object thread-local pointer slot.
#pragma once

#include "platform/ZeThreadLocalSlot.h"

/// One thread-local pointer: each thread reads back what it set, null before. Owns nothing it
/// holds. The constructor throws ZeException "Could not create thread local storage." when the
/// system has no slot left. Any thread.
class ZeThreadLocal
{
public:
    ZeThreadLocal();
    ZeThreadLocal(const ZeThreadLocal&) = delete;
    ZeThreadLocal& operator=(const ZeThreadLocal&) = delete;

    void* Get() const noexcept { return m_slot.Get(); }

    /// False when the system refused the value.
    bool Set(void* value) noexcept { return m_slot.Set(value); }

private:
    ZeThreadLocalSlot m_slot;
};
