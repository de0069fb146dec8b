// The status bytes of MIDI messages: the kinds of channel messages and the system messages that the
// framework reads, writes or skips.
#pragma once

#include <cstdint>

// Channel messages: the kind in the high four bits, the channel (0 to 15) in the low four.
inline constexpr uint8_t kMidiNoteOff = 0x80;
inline constexpr uint8_t kMidiNoteOn = 0x90;
inline constexpr uint8_t kMidiPolyPressure = 0xA0;
inline constexpr uint8_t kMidiControlChange = 0xB0;
inline constexpr uint8_t kMidiProgramChange = 0xC0;
inline constexpr uint8_t kMidiChannelPressure = 0xD0;
inline constexpr uint8_t kMidiPitchBend = 0xE0;

/// A pitch-bend message's two data bytes (low 7 bits first) as a bend of -1 to 8191/8192: the
/// centre 8192 is 0, and both halves are scaled by 8192 so that a step is the same on either side.
inline constexpr double PitchBendFromData(uint8_t data1, uint8_t data2) noexcept
{
    return ((data2 & 0x7F) * 128.0 + (data1 & 0x7F) - 8192.0) / 8192.0;
}

/// The first of the system messages (no channel), 0xF0 and up; on its own, the start of a system
/// exclusive message.
inline constexpr uint8_t kMidiSystem = 0xF0;
inline constexpr uint8_t kMidiTimingClock = 0xF8;
inline constexpr uint8_t kMidiActiveSensing = 0xFE;
/// In a standard MIDI file, the status of a meta event (on the wire the same byte is a reset).
inline constexpr uint8_t kMidiMetaEvent = 0xFF;

/// The bits of a status byte that give a channel message's kind.
inline constexpr uint8_t kMidiKindMask = 0xF0;
/// Set in every status byte and clear in every data byte.
inline constexpr uint8_t kMidiStatusBit = 0x80;
