// ZeMIDIListenerNotes: what a MIDI listener holds of what its host handed it.
#include "plugin/core/ZeMIDIListenerNotes.h"

#include "audio/midi/ZeMIDIStatus.h"

#include <algorithm>

namespace
{
constexpr uint8_t kSustainPedal = 64;
constexpr uint8_t kSostenutoPedal = 66;
constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kAllNotesOff = 123;
/// A pedal value from here up holds the pedal down (half of the range, as the MIDI processor reads it).
constexpr uint8_t kPedalDown = 64;
constexpr uint8_t kSustainBit = 1;
constexpr uint8_t kSostenutoBit = 2;
} // namespace

bool ZeMIDIListenerNotes::Admit(const uint8_t message[4], bool runs) noexcept
{
    const uint8_t kind = message[0] & kMidiKindMask;
    const int32_t channel = message[0] & 0x0F;
    if (kind == kMidiNoteOn || kind == kMidiNoteOff)
    {
        uint8_t& count = m_counts[static_cast<size_t>((channel << 7) | (message[1] & 0x7F))];
        if (kind == kMidiNoteOn && (message[2] & 0x7F) != 0)
        {
            // A note the listener does not play now must not sound when it runs again.
            if (!runs)
                return false;
            if (count < 255)
                ++count;
            return true;
        }
        if (count == 0)
            return runs;
        --count;
        return true;
    }
    if (kind == kMidiControlChange)
        return AdmitController(channel, static_cast<uint8_t>(message[1] & 0x7F),
                               static_cast<uint8_t>(message[2] & 0x7F), runs);
    return runs;
}

bool ZeMIDIListenerNotes::AdmitController(int32_t channel, uint8_t controller, uint8_t value, bool runs) noexcept
{
    uint8_t& pedals = m_pedals[static_cast<size_t>(channel)];
    if (controller == kSustainPedal || controller == kSostenutoPedal)
    {
        const uint8_t bit = controller == kSustainPedal ? kSustainBit : kSostenutoBit;
        if (value >= kPedalDown)
        {
            if (!runs)
                return false;
            pedals |= bit;
            return true;
        }
        if ((pedals & bit) == 0)
            return runs;
        pedals &= static_cast<uint8_t>(~bit);
        return true;
    }
    if (controller == kAllSoundOff || controller == kAllNotesOff)
    {
        // Ends every note of the channel and, as the MIDI processor's reset after it, its pedals.
        uint8_t* first = m_counts.data() + (channel << 7);
        const bool holds = pedals != 0 || std::any_of(first, first + 128, [](uint8_t c) { return c != 0; });
        std::fill(first, first + 128, uint8_t{0});
        pedals = 0;
        return runs || holds;
    }
    return runs;
}

void ZeMIDIListenerNotes::Clear() noexcept
{
    m_counts.fill(0);
    m_pedals.fill(0);
}
