// The host's time record of one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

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

    /// Whether every field holds the same bits as in the other record.
    bool SameAs(const ZeAudioTimeInfo& other) const noexcept
    {
        // The fields before the flags as three 16-byte and one 8-byte piece, compared as bits.
        const char* a = reinterpret_cast<const char*>(this);
        const char* b = reinterpret_cast<const char*>(&other);
        const auto piece = [a, b](int offset) noexcept
        {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + offset)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + offset)));
        };
        const __m128i same = _mm_and_si128(_mm_and_si128(piece(0), piece(16)), piece(32));
        uint64_t last;
        uint64_t otherLast;
        std::memcpy(&last, a + 48, sizeof(last));
        std::memcpy(&otherLast, b + 48, sizeof(otherLast));
        return _mm_movemask_epi8(same) == 0xFFFF && last == otherLast && flags == other.flags;
    }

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
// SameAs reads the fields before the flags as 56 packed bytes.
static_assert(offsetof(ZeAudioTimeInfo, flags) == 7 * sizeof(uint64_t));
