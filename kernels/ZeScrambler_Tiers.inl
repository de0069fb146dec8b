// The byte scrambler, once per kernel tier.
#include "kernels/ZeScrambler.h"

#include <array>

namespace ze::tier::ZE_TIER
{
namespace
{
/// The state's cycle written out twice, and where each state sits in it. The parameters make the
/// state run through all 256 values, so the bytes XORed from any start are a window of this table
/// and the loop below is a plain XOR of two arrays, which vectorises, instead of a chain.
struct ScrambleCycle
{
    std::array<uint8_t, 512> stream{};
    std::array<uint8_t, 256> position{};
};

constexpr ScrambleCycle MakeScrambleCycle() noexcept
{
    ScrambleCycle cycle;
    uint8_t s = 0;
    for (int32_t i = 0; i < 256; ++i)
    {
        cycle.stream[i] = s;
        cycle.stream[i + 256] = s;
        cycle.position[s] = static_cast<uint8_t>(i);
        s = static_cast<uint8_t>(static_cast<uint8_t>(s + ze::detail::kScrambleAddend) ^ ze::detail::kScrambleMask);
    }
    return cycle;
}

/// True when the state first comes back to its start after 256 steps: the step is a bijection, so
/// then one cycle holds every value.
constexpr bool ScrambleCycleIsFull() noexcept
{
    const ScrambleCycle cycle = MakeScrambleCycle();
    for (int32_t i = 1; i < 256; ++i)
        if (cycle.stream[i] == 0)
            return false;
    return static_cast<uint8_t>(static_cast<uint8_t>(cycle.stream[255] + ze::detail::kScrambleAddend) ^
                                ze::detail::kScrambleMask) == 0;
}
static_assert(ScrambleCycleIsFull(), "the scrambler's state must run through all 256 values");

constexpr ScrambleCycle kCycle = MakeScrambleCycle();
} // namespace

void scrambleBytes(uint8_t* buffer, int32_t length, uint8_t* state) noexcept
{
    int32_t at = kCycle.position[*state];
    for (int32_t done = 0; done < length;)
    {
        const int32_t n = length - done < 256 ? length - done : 256;
        const uint8_t* key = kCycle.stream.data() + at;
        uint8_t* bytes = buffer + done;
        for (int32_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>(bytes[i] ^ key[i]);
        at = (at + n) & 255;
        done += n;
    }
    *state = kCycle.stream[at];
}
} // namespace ze::tier::ZE_TIER
