// Process-wide defaults set at start: the shared random generator, the graph colour table, the
// default samples folder and the MIDI note frequencies.
#pragma once

#include "core/ZeColor.h"
#include "core/text/ZeString.h"

#include <array>
#include <cstdint>

/// The framework's shared 48-bit linear congruential generator. Its state is seeded once, on first
/// use, from the monotonic millisecond clock, so processes started in different milliseconds
/// differ. Each step is state = (state x 25214903917 + 11) mod 2^48. Any thread; steps of several
/// threads at once may repeat a number (never tear the state).
class ZeRandom
{
public:
    static constexpr uint64_t kMultiplier = 25214903917ull;
    static constexpr uint64_t kIncrement = 11;
    static constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;

    /// Steps the shared state and returns state >> 16.
    static uint32_t Next() noexcept;
    /// The state (its low 48 bits), for users that step it their own way.
    static uint64_t GetState() noexcept;
    static void SetState(uint64_t state) noexcept;
    /// One step of the generator.
    static constexpr uint64_t Step(uint64_t state) noexcept { return (state * kMultiplier + kIncrement) & kMask; }
};

/// The 128 MIDI note frequencies in hertz: 440 x 2^((n - 69) / 12) for n = 0..127.
const std::array<double, 128>& ZeNoteFrequencies() noexcept;

/// The framework's graph colour table: ten opaque colours made from byte HSV values (hues 192,
/// 160, 128, 96, 64, 32, 255, 224, 192, 160; saturation 255; values 120 and 60 alternating,
/// starting with 120). Entry i colours band i of the equalizer and band graphs. Built on first
/// use and never changed; any thread.
const std::array<ZeColor, 10>& ZeGraphColorTable() noexcept;

/// The folder offered for samples until the user picks another: "Samples" in the user's home
/// folder (the empty home gives the relative name "Samples"). Follows the cached special folders,
/// so it is the same text for the life of the process. Any thread; throws only on heap exhaustion.
ZeString ZeDefaultSamplesFolder();
