// ZeVoiceContext: the voice that modulation and envelopes are evaluated for.
#pragma once

#include <cstdint>

class ZeVoiceModulationState;

/// The owner's voice context: the voice's index, its own 48-bit random seed and, for a voice of an
/// engine with modulation sources, its modulation state (not owned; null otherwise). Plain record
/// owned by the voice's owner (an instrument or a modulator); passed by pointer, may be null.
struct ZeVoiceContext
{
    int32_t voice = 0;
    uint64_t seed = 0;
    ZeVoiceModulationState* modulation = nullptr;
};
