// The shared random generator and the note frequency table.
#include "core/ZeGlobalDefaults.h"

#include "platform/ZeClock.h"

#include <atomic>
#include <cmath>

namespace
{
// Keeps one process-wide generator state, seeded from the clock on first use, advanced by Next and
// replaced by SetState, and builds the 128-note table once.
std::atomic<uint64_t>& State() noexcept
{
    static std::atomic<uint64_t> state{ZeClock::MonotonicMilliseconds() & ZeRandom::kMask};
    return state;
}
} // namespace

uint32_t ZeRandom::Next() noexcept
{
    const uint64_t next = Step(State().load(std::memory_order_relaxed));
    State().store(next, std::memory_order_relaxed);
    // Returns bits 16 to 47 of the new state.
    return static_cast<uint32_t>(next >> 16);
}

uint64_t ZeRandom::GetState() noexcept
{
    return State().load(std::memory_order_relaxed);
}

void ZeRandom::SetState(uint64_t state) noexcept
{
    // Bits outside kMask are dropped, as in the seed.
    State().store(state & kMask, std::memory_order_relaxed);
}

const std::array<double, 128>& ZeNoteFrequencies() noexcept
{
    static const std::array<double, 128> table = []
    {
        std::array<double, 128> t{};
        // Note 69 gives 440, note 81 gives 880; dividing by 12.0 keeps the fraction for notes
        // between.
        for (int n = 0; n < 128; ++n)
            t[n] = 440.0 * std::pow(2.0, (n - 69) / 12.0);
        return t;
    }();
    return table;
}
