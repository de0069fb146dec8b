// Tests of GetCategoryColor: exact names before key words, case and accents, the default.
#include "presets/ZeCategoryColor.h"

#include <gtest/gtest.h>

// Near pairs tell the rules apart: "dynamics" is known only as a whole name, so "Dynamics 2" gets
// the default, while "My Reverb" is caught by a word inside it. "Spectral" and "Special" must not
// be taken for each other.
TEST(ZeCategoryColorTest, NamesKeyWordsAndDefault)
{
    struct Case
    {
        const char* utf8;
        uint32_t expected;
    } cases[] = {
        {"dynamics", 0xFF7F5D00},
        {"DYNAMICS", 0xFF7F5D00},
        {"Dynamics 2", kDefaultCategoryColor},
        {"Frequency shifter", 0xFF007F1B},
        {"Stomps FX", 0xFF7F5D00},
        {"stomps main", 0xFF007F1B},
        {"Tape Delay FX", 0xFF727F00},
        {"", kDefaultCategoryColor},
        {"St\xC3\xA9r\xC3\xA9o", 0xFF007F7D}, // accents fold for exact names
        {"ZeKestrin", 0xFF00497F},
        {"Instrument", 0xFF7F2A6E},
        {"Spectral", 0xFF7F0032},
        {"Special", 0xFF7F0000},
        {"My Reverb", 0xFF727F00},
        {"Soft limiter", 0xFF7F0000},
        {"Pitch shift", 0xFF7F0032},
        {"Timeline", 0xFF7F2A6E},
        {"Noise generator", 0xFF7F2A6E},
        {"Misc", kDefaultCategoryColor},
    };
    // The names are decoded as UTF-8 because the accented case spells its letters as two bytes
    // each.
    for (const Case& c : cases)
        EXPECT_EQ(GetCategoryColor(ZeString::FromUTF8(c.utf8)), c.expected) << c.utf8;
}
