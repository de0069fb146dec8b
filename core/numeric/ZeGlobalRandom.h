// ZeGlobalRandom: the framework's one process-wide 48-bit linear congruential generator.
#pragma once

#include <cstdint>

/// The random state shared by every random choice of the framework (the same state as ZeRandom): 48 bits, advanced as
/// s = (s x 25214903917 + 11) mod 2^48; a draw is the 32-bit value s >> 16 of the new state.
/// The state is seeded once, on first use, from the millisecond timer. It takes no lock: steps
/// from two threads at once may repeat a value, never corrupt the state (it is an atomic word).
class ZeGlobalRandom
{
public:
    static constexpr uint64_t kMultiplier = 25214903917ull;
    static constexpr uint64_t kAddend = 11;
    static constexpr uint64_t kMask = (1ull << 48) - 1;

    /// One step of the recurrence on any state (the pure function that the shared state uses).
    static constexpr uint64_t Advance(uint64_t state) noexcept { return (state * kMultiplier + kAddend) & kMask; }

    /// Advances the shared state and returns the new 48-bit state.
    static uint64_t Step() noexcept;
    /// Advances the shared state and returns s >> 16.
    static uint32_t Next() noexcept { return static_cast<uint32_t>(Step() >> 16); }

    static uint64_t GetState() noexcept;
    /// Replaces the shared state (its low 48 bits); tests use it to make draws repeatable.
    static void SetState(uint64_t state) noexcept;
};
