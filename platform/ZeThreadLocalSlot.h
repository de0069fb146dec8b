// A per-thread pointer slot of the system.
#pragma once

/// One system thread-local slot: each thread sees its own pointer in it, null until the thread sets
/// one. The slot owns nothing it holds. Any thread; not copyable.
class ZeThreadLocalSlot
{
public:
    /// Allocates a slot; IsValid() tells whether the system had one left.
    ZeThreadLocalSlot() noexcept;
    ~ZeThreadLocalSlot();
    ZeThreadLocalSlot(const ZeThreadLocalSlot&) = delete;
    ZeThreadLocalSlot& operator=(const ZeThreadLocalSlot&) = delete;

    bool IsValid() const noexcept { return m_valid; }

    /// The calling thread's pointer; null when it set none or the slot is invalid.
    void* Get() const noexcept;

    /// Sets the calling thread's pointer; false when the system refused.
    bool Set(void* value) noexcept;

private:
    unsigned m_key = 0;
    bool m_valid = false;
};
