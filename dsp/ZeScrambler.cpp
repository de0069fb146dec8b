// The byte scrambler's plain loop.
#include "dsp/ZeScrambler.h"

void scrambleBytes(uint8_t* buffer, int32_t length, uint8_t* state) noexcept
{
    // The key byte carries over through state, so a stream cut into several calls scrambles
    // exactly as one call would.
    uint8_t s = *state;
    for (int32_t i = 0; i < length; ++i)
    {
        buffer[i] = static_cast<uint8_t>(buffer[i] ^ s);
        s = static_cast<uint8_t>(static_cast<uint8_t>(s + ze::detail::kScrambleAddend) ^ ze::detail::kScrambleMask);
    }
    *state = s;
}
