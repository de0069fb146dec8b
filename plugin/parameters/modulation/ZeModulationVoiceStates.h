// ZePlainVoiceState, ZeTimedVoiceState, ZeWideVoiceState: the small per-voice records that modulation
// sources keep, each made in place by its Create.
#pragma once

#include "platform/ZeClock.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"

#include <cstdint>
#include <new>

namespace ze::detail
{
/// The size of a State; with a block (at least that size, aligned for a State), also a State
/// constructed there. The caller destroys it.
template <class State> int32_t CreateVoiceStateIn(void* block) noexcept
{
    if (block != nullptr)
        new (block) State();
    return static_cast<int32_t>(sizeof(State));
}
} // namespace ze::detail

/// Two cleared values per voice (a smoothed controller: where the block starts and where it took the
/// voice). Made in the voice's state block by a source's InitVoiceState, destroyed by the voice.
class ZePlainVoiceState : public ZeModulationVoiceState
{
public:
    /// Without a block, the size of the state; with one, also the state made there (the same size).
    static int32_t Create(void* block) noexcept { return ze::detail::CreateVoiceStateIn<ZePlainVoiceState>(block); }

    double values[2] = {0.0, 0.0};
};

/// One word per voice that starts as the time the state was made: the monotonic clock's milliseconds,
/// kept as 32 bits in an 8-byte word, which the source may use on (the sequence source's generator
/// starts from it). Made and destroyed as ZePlainVoiceState is; reading the clock never waits.
class ZeTimedVoiceState : public ZeModulationVoiceState
{
public:
    ZeTimedVoiceState() noexcept
        : startTime(static_cast<uint32_t>(ZeClock::MonotonicMilliseconds()))
    {
    }
    /// Without a block, the size of the state; with one, also the state made there (the same size).
    static int32_t Create(void* block) noexcept { return ze::detail::CreateVoiceStateIn<ZeTimedVoiceState>(block); }

    uint64_t startTime;
};

/// Three cleared values per voice (the true random source: start value, rate and accumulator). Made and
/// destroyed as ZePlainVoiceState is.
class ZeWideVoiceState : public ZeModulationVoiceState
{
public:
    /// Without a block, the size of the state; with one, also the state made there (the same size).
    static int32_t Create(void* block) noexcept { return ze::detail::CreateVoiceStateIn<ZeWideVoiceState>(block); }

    double values[3] = {0.0, 0.0, 0.0};
};
