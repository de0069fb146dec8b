// The host's time record of one block.
#pragma once

#include <cstdint>

/// The host's time record for one block; negative (or, for the time signature, non-positive)
/// fields mean that the host did not supply them, and the plug-in derives them itself.
struct ZeAudioTimeInfo
{
    static constexpr uint8_t kPlaying = 0x01;
    static constexpr uint8_t kPassed = 0x02;
    static constexpr uint8_t kJumped = 0x04;
    static constexpr uint8_t kTransportChanged = 0x08;

    double tempo = -1.0;        ///< beats per minute
    double beatPosition = -1.0; ///< position of the block start in beats
    double barStart = -1.0;     ///< beat position of the current bar's start
    int64_t samplePosition = -1;
    int32_t numerator = 4;
    int32_t denominator = 4;
    double position1 = -1.0; ///< passed on unchanged
    double position2 = -1.0; ///< passed on unchanged
    uint8_t flags = 0;       ///< kPlaying, kPassed, kJumped, kTransportChanged

    /// Marks every field as not supplied (time signature 4/4, the four transport bits cleared).
    void MarkNotSupplied() noexcept
    {
        tempo = -1.0;
        beatPosition = -1.0;
        barStart = -1.0;
        samplePosition = -1;
        numerator = 4;
        denominator = 4;
        position1 = -1.0;
        position2 = -1.0;
        flags &= 0xF0;
    }
};
