// ZeVoiceContext: the voice that modulation and envelopes are evaluated for.
#pragma once

#include <cstdint>

/// The owner's voice context: the voice's index and its own 48-bit random seed. Plain record
/// owned by the voice's owner (an instrument or a modulator); passed by pointer, may be null.
struct ZeVoiceContext
{
    int32_t voice = 0;
    uint64_t seed = 0;
};
