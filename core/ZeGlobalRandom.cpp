// ZeGlobalRandom: the shared random state and its seeding from the millisecond timer.
#include "core/ZeGlobalRandom.h"

#include <atomic>
#include <chrono>

namespace
{
std::atomic<uint64_t>& SharedState() noexcept
{
    // Seeded on first use rather than by a static constructor, so that the order of start-up
    // cannot hand a user the unseeded state.
    static std::atomic<uint64_t> state{static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                 std::chrono::steady_clock::now().time_since_epoch())
                                                                 .count()) &
                                       ZeGlobalRandom::kMask};
    return state;
}
} // namespace

uint64_t ZeGlobalRandom::Step() noexcept
{
    auto& shared = SharedState();
    const uint64_t next = Advance(shared.load(std::memory_order_relaxed));
    shared.store(next, std::memory_order_relaxed);
    return next;
}

uint64_t ZeGlobalRandom::GetState() noexcept
{
    return SharedState().load(std::memory_order_relaxed);
}

void ZeGlobalRandom::SetState(uint64_t state) noexcept
{
    SharedState().store(state & kMask, std::memory_order_relaxed);
}
