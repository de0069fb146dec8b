// The "edit" command's MIDI inbox text: the messages it takes and the lines it refuses.
#include "tools/driver/ZeToolsDriver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(ZeToolsDriverTest, MIDIInboxTextTakesChannelMessagesAndNamesTheFirstBadLine)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool good;
        // Three bytes per message; one with a single data byte is padded with 0, so "c3 05" gives
        // C3 05 00.
        std::vector<std::vector<int>> expected;
        const char* error;
    };
    const Case cases[] = {
        {"control change", "B0 4A 40\n", true, {{0xB0, 0x4A, 0x40}}, ""},
        {"program change and pressure take one data byte", "c3 05\r\nD0 7f", true, {{0xC3, 5, 0}, {0xD0, 0x7F, 0}}, ""},
        {"blanks, empty lines and comments", "\n# note on\n\t90 3C 64  \n\n", true, {{0x90, 0x3C, 0x64}}, ""},
        {"empty", "", true, {}, ""},
        {"a data byte above 0x7F", "90 3C 80\n80 3C 00", false, {{0x80, 0x3C, 0}}, "line 1"},
        {"system messages are not taken", "90 3C 64\nF8\nF0 01 02", false, {{0x90, 0x3C, 0x64}}, "line 2"},
        {"too few and too many bytes", "B0 4A\nB0 4A 40 00", false, {}, "line 1"},
        {"a status byte missing", "4A 40 00", false, {}, "line 1"},
        {"not hexadecimal", "B0 4G 40\nB04A40\nB 0 4A", false, {}, "line 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::array<uint8_t, 4>> messages;
        std::string error;
        EXPECT_EQ(ZeToolsDriver::ParseMIDIText(c.text, messages, error), c.good);
        EXPECT_EQ(error, c.error);
        // Must end the test on a mismatch, since the loop indexes both lists by messages.size().
        ASSERT_EQ(messages.size(), c.expected.size());
        // The fourth byte of each message is not compared.
        for (size_t i = 0; i < messages.size(); ++i)
            for (size_t b = 0; b < 3; ++b)
                EXPECT_EQ(messages[i][b], c.expected[i][b]) << i << " " << b;
    }
}
