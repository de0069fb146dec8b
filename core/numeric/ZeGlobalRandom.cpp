// ZeGlobalRandom: the framework's random state, shared with ZeRandom (one generator per process).
#include "core/numeric/ZeGlobalRandom.h"

#include "core/settings/ZeGlobalDefaults.h"

// Both names step the one state, so that seeding either makes every random choice repeatable.
uint64_t ZeGlobalRandom::Step() noexcept
{
    const uint64_t next = Advance(ZeRandom::GetState());
    ZeRandom::SetState(next);
    return next;
}

uint64_t ZeGlobalRandom::GetState() noexcept
{
    return ZeRandom::GetState();
}

void ZeGlobalRandom::SetState(uint64_t state) noexcept
{
    ZeRandom::SetState(state);
}
