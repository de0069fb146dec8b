// Tests of what a MIDI listener is handed while it does not run: only what ends a note or a pedal
// it holds, each once; everything while it runs.
#include "plugin/core/ZeMIDIListenerNotes.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// One message with the state it arrives in and the answer expected for it. Steps of a case build
// on each other: what an earlier step left held decides the later answers.
struct Step
{
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    // Handed to Admit with the message, so the listener can stop and start again between two steps
    // of a case.
    bool runs;
    bool admitted;
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
};
} // namespace

TEST(ZeMIDIListenerNotesTest, AListenerThatDoesNotRunGetsOnlyTheEndOfWhatItHolds)
{
    // The low four bits of a status byte are the channel, counted from 0: 0x93 starts a note on
    // channel 3, and 0x83 or 0x93 with velocity 0 would end it.
    const Case cases[] = {
        {"a note-on while not running is dropped, and so is its note-off",
         {{0x90, 60, 100, false, false}, {0x80, 60, 0, false, false}, {0x80, 60, 0, true, true}}},
        {"a note given while running gets its note-off once",
         {{0x90, 60, 100, true, true}, {0x80, 60, 0, false, true}, {0x80, 60, 0, false, false}}},
        {"two instances of a note get two note-offs",
         {{0x90, 60, 100, true, true},
          {0x90, 60, 90, true, true},
          {0x80, 60, 0, false, true},
          {0x80, 60, 0, false, true},
          {0x80, 60, 0, false, false}}},
        {"a note-on of velocity 0 ends a note as a note-off does",
         {{0x93, 64, 100, true, true}, {0x93, 64, 0, false, true}, {0x93, 64, 0, false, false}}},
        {"the same note on another channel is not held",
         {{0x90, 60, 100, true, true}, {0x81, 60, 0, false, false}, {0x80, 60, 0, false, true}}},
        {"a sustain pedal given down gets its release; a press while not running does not pass",
         {{0xB0, 64, 127, true, true},
          {0xB0, 64, 0, false, true},
          {0xB0, 64, 127, false, false},
          {0xB0, 64, 0, false, false}}},
        {"the sostenuto pedal is held apart from the sustain pedal",
         {{0xB2, 66, 100, true, true}, {0xB2, 64, 0, false, false}, {0xB2, 66, 10, false, true}}},
        {"all-notes-off reaches a channel with held notes once and ends them",
         {{0x95, 70, 100, true, true},
          {0xB5, 123, 0, false, true},
          {0xB5, 123, 0, false, false},
          {0x85, 70, 0, false, false}}},
        {"all-sound-off ends a held pedal as well",
         {{0xB1, 64, 127, true, true}, {0xB1, 120, 0, false, true}, {0xB1, 64, 0, false, false}}},
        {"other messages pass exactly while the listener runs",
         {{0xC0, 5, 0, false, false},
          {0xC0, 5, 0, true, true},
          {0xE0, 0, 64, false, false},
          {0xB0, 1, 64, true, true},
          {0xB0, 1, 64, false, false},
          {0xF8, 0, 0, false, false},
          {0xF8, 0, 0, true, true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs its own tracker, since a note left held by one case would change the
        // answers of the next.
        ZeMIDIListenerNotes notes;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const Step& s = c.steps[i];
            const uint8_t message[4] = {s.status, s.data1, s.data2, 0};
            // A mismatch does not stop the case, so the later steps still run and report.
            EXPECT_EQ(notes.Admit(message, s.runs), s.admitted) << "step " << i;
        }
    }
}

TEST(ZeMIDIListenerNotesTest, ClearForgetsNotesAndPedals)
{
    ZeMIDIListenerNotes notes;
    // The edges of the ranges: last channel, highest note and the lowest velocity that still
    // starts a note.
    const uint8_t on[4] = {0x9F, 127, 1, 0};
    const uint8_t pedal[4] = {0xBF, 64, 64, 0};
    // 300 starts go past the count's limit of 255; each must still be admitted, because the
    // listener runs.
    for (int32_t i = 0; i < 300; ++i)
        EXPECT_TRUE(notes.Admit(on, true));
    EXPECT_EQ(notes.GetHeldCount(15, 127), 255) << "the count saturates";
    EXPECT_TRUE(notes.Admit(pedal, true));
    EXPECT_EQ(notes.GetPedals(15), 1);
    notes.Clear();
    EXPECT_EQ(notes.GetHeldCount(15, 127), 0);
    EXPECT_EQ(notes.GetPedals(15), 0);
    // Without a held count the note-off is refused, although 300 starts were admitted before
    // Clear.
    const uint8_t off[4] = {0x8F, 127, 0, 0};
    EXPECT_FALSE(notes.Admit(off, false));
}
