// ZeMIDIListenerNotes: what a MIDI listener holds of what its host handed it, so that the host can
// end it while the listener does not run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/// The notes and pedals a host's MIDI listener list handed one listener and did not end yet, per
/// channel. While the listener runs it gets every message its channel mask takes, and the record
/// follows them. While it does not run (a module that is not selected, a slot switched off, a band
/// above the band count) it gets only what ends something it holds: the note-off of a note it was
/// given, the release of a sustain or sostenuto pedal it was given down, and all-sound-off or
/// all-notes-off on a channel where it holds notes. So a listener that runs again neither plays
/// the notes it missed nor keeps a note whose key went up meanwhile. A plain value of the listener;
/// written only by its host's blocks (audio thread); allocates nothing.
class ZeMIDIListenerNotes
{
public:
    /// Whether the message goes to the listener, given whether the listener runs; records it.
    bool Admit(const uint8_t message[4], bool runs) noexcept;
    /// Forgets everything (the listener joins a list afresh).
    void Clear() noexcept;
    /// How many instances of the note the listener holds on the channel (0 to 15).
    int32_t GetHeldCount(int32_t channel, int32_t note) const noexcept
    {
        return m_counts[static_cast<size_t>(((channel & 0x0F) << 7) | (note & 0x7F))];
    }
    /// The pedals the listener holds down on the channel: bit 0 sustain, bit 1 sostenuto.
    uint8_t GetPedals(int32_t channel) const noexcept { return m_pedals[static_cast<size_t>(channel & 0x0F)]; }

private:
    bool AdmitController(int32_t channel, uint8_t controller, uint8_t value, bool runs) noexcept;

    /// Held instances per channel and note, saturating at 255.
    std::array<uint8_t, 16 * 128> m_counts{};
    std::array<uint8_t, 16> m_pedals{};
};
