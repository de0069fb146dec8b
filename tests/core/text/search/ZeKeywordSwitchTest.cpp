// Tests of ZeKeywordSwitch: the prefix hash, the slot table and case-insensitive lookups.
#include "core/text/search/ZeKeywordSwitch.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
// The position of a word in its list is the index a lookup must return, so inserting or moving
// entries changes the numbers some tests below write out. Seven entries here begin with "Round "
// and another is "Round" itself, so the first character alone says little about which keyword a
// text is.
const char* const kRound[] = {"Normal",
                              "Round",
                              "Round exterior",
                              "Round left line",
                              "Round right line",
                              "Round left & right line",
                              "Round top line",
                              "Round bottom line",
                              "Round top & bottom line",
                              "Triangle",
                              "Triangle exterior"};
// "Copy" at 12 stands after "CopyS" at 10 and "CopyV" at 11, so one keyword is the start of
// others. WholeTextIsCompared relies on these positions and on the length of 27.
const char* const kBlendModes[] = {"None",
                                   "AlphaBlend",
                                   "Combine",
                                   "Modulate",
                                   "Screen",
                                   "ModulateScreen",
                                   "ScreenModulate",
                                   "Color",
                                   "ColorWithSaturation",
                                   "ColorMulSaturation",
                                   "CopyS",
                                   "CopyV",
                                   "Copy",
                                   "Overlay",
                                   "Invert",
                                   "Add",
                                   "Subtract",
                                   "Average",
                                   "Min",
                                   "Max",
                                   "Lighten",
                                   "Darken",
                                   "Difference",
                                   "IncContrast",
                                   "DecContrast",
                                   "LightenByContrast",
                                   "DarkenByContrast"};
const char* const kWaves[] = {"Mode 1",   "Mode 2", "Mode 3", "Free 1", "Double 1",  "Double 2", "Smooth 1",
                              "Smooth 2", "Stairs", "Pulses", "Saw",    "Triangles", "Sines"};
// ChannelIndex and the concurrent test write the length 13 out by hand, so a change of this list
// has to be carried over to both.
const char* const kChannels[] = {"Left + Right",
                                 "Left",
                                 "Right",
                                 "Mono",
                                 "Stereo",
                                 "Mono + Stereo",
                                 "Left + Right (neg)",
                                 "Left & zero Right",
                                 "Right & zero Left",
                                 "Mono & zero Stereo",
                                 "Stereo & zero Mono",
                                 "Surround",
                                 "Ambisonics"};
const char* const kFontStyles[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
const char* const kFills[] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled"};
const char* const kOps[] = {"Mul", "Add", "Sub", "Max", "Min"};
const char* const kSizes[] = {"none", "small", "normal", "large"};
const char* const kInversion[] = {"Not inverted", "Inverted", "By the parent", "Automatic"};
const char* const kAlign[] = {"Left", "Center", "Right"};
const char* const kStates[] = {"off", "on", "grayed"};
const char* const kModes2[] = {"Mode 1", "Mode 2"};
const char* const kSources[] = {"MIDI", "Audio"};

// The conversion is passed in, so one helper makes both the capital and the small spelling. The
// cast to unsigned char matters because toupper and tolower are undefined for negative values
// other than EOF, and plain char may be signed.
std::string WithCase(const std::string& text, int (*convert)(int))
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    return out;
}

// Alternating case, as UTF-16: the lookup must not depend on the storage mode either.
ZeString AlternatingCaseWide(const std::string& text)
{
    std::u16string units;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const int c = static_cast<unsigned char>(text[i]);
        // Even positions become small and odd ones capital, so "Left" turns into "lEfT".
        units.push_back(static_cast<char16_t>(i % 2 ? std::toupper(c) : std::tolower(c)));
    }
    return ZeString::FromUTF16(units);
}

// The index a plain linear search finds, the reference for texts that are not spelled like a keyword.
template <int N> int32_t LinearFind(const char* const (&keywords)[N], const ZeString& text)
{
    // The loop runs upwards and returns at the first hit, so of two equal keywords the lower index
    // wins. The result is -1 when nothing matches.
    for (int32_t j = 0; j < N; ++j)
        if (text.EqualsNoCase(ZeString::Borrow(keywords[j])))
            return j;
    return -1;
}

// Looks every keyword up in several spellings and then walks the finished table. N is deduced from
// the array, so the switch and the loops always agree on the size. The function has to return
// void, because ASSERT_TRUE leaves it with a plain return.
template <int N> void ExpectEveryKeywordFound(const char* const (&keywords)[N])
{
    ZeKeywordSwitch<N> keywordSwitch(keywords);
    // Construction alone leaves the table unbuilt; the first Find below builds it, which the
    // IsBuilt check after the loop confirms.
    EXPECT_FALSE(keywordSwitch.IsBuilt());
    for (int32_t j = 0; j < N; ++j)
    {
        const std::string word = keywords[j];
        SCOPED_TRACE(word);
        EXPECT_EQ(keywordSwitch.Find(ZeString::Borrow(keywords[j])), j);
        EXPECT_EQ(
            keywordSwitch.Find(ZeString::FromLatin1(WithCase(word, [](int c) { return std::toupper(c); }).c_str())), j);
        EXPECT_EQ(
            keywordSwitch.Find(ZeString::FromLatin1(WithCase(word, [](int c) { return std::tolower(c); }).c_str())), j);
        EXPECT_EQ(keywordSwitch.Find(AlternatingCaseWide(word)), j);
        // The same lookup has to work for a text held in another instance of the string template.
        EXPECT_EQ(keywordSwitch.Find(ZeStringT<24>(ZeString::FromLatin1(word.c_str()))), j);

        // A longer or shorter word is not always a miss, so the expected value comes from
        // LinearFind and not from a fixed -1. "Copy" with an "s" added equals "CopyS" when case is
        // ignored and gives 10, while "CopyS" without its last character is "Copy" and gives 12.
        const ZeString longer = ZeString::FromLatin1((word + "s").c_str());
        EXPECT_EQ(keywordSwitch.Find(longer), LinearFind(keywords, longer));
        const ZeString shorter = ZeString::FromLatin1(word.substr(0, word.size() - 1).c_str());
        EXPECT_EQ(keywordSwitch.Find(shorter), LinearFind(keywords, shorter));
    }
    EXPECT_TRUE(keywordSwitch.IsBuilt());
    EXPECT_GE(keywordSwitch.PrefixLength(), 1);

    // Every keyword holds exactly one slot, reachable from the slot its prefix hashes to.
    bool seen[N] = {};
    // N slots with N different indices in range mean that no slot is empty and no keyword is
    // missing.
    for (int32_t s = 0; s < N; ++s)
    {
        const int32_t j = keywordSwitch.KeyAt(s);
        // This has to stop the function on failure, since j is used as an index into seen right
        // after.
        ASSERT_TRUE(j >= 0 && j < N);
        EXPECT_FALSE(seen[j]);
        seen[j] = true;
    }
    for (int32_t j = 0; j < N; ++j)
    {
        // The hash is taken as unsigned before the remainder, because a negative hash would
        // otherwise give a negative slot. A text starting with byte 0xE9 can have such a hash, as
        // a case further down shows.
        int32_t s = static_cast<int32_t>(
            static_cast<uint32_t>(keywordSwitch.HashPrefix(ZeString::Borrow(keywords[j]))) % static_cast<uint32_t>(N));
        int32_t steps = 0;
        // NextAt gives the following slot of the chain, and the value N, which is no slot, marks
        // its end. Reaching N therefore means that keyword j was not found on the way.
        while (s != N && keywordSwitch.KeyAt(s) != j && steps++ < N)
            s = keywordSwitch.NextAt(s);
        EXPECT_NE(s, N) << keywords[j] << " is not on its chain";
    }
}

// The prefix hash written out for a text of UTF-16 units, with every character inside the prefix.
int32_t ManualHash(std::u16string_view units)
{
    // The hash starts at 1, so an empty text hashes to 1 and not to 0. For "r" the only step is 1
    // ^ (5 * 114) = 571, and for "ro" a second step gives 571 ^ (6 * 111) = 161.
    uint32_t h = 1;
    for (size_t k = 0; k < units.size(); ++k)
    {
        uint32_t b = units[k] & 0xFF;
        // The range test looks at the whole unit, not at its low byte. U+0141 has the low byte of
        // "A" but is not lowered, so it adds 5 * 0x41 and not 5 * 0x61.
        if (units[k] >= u'A' && units[k] <= u'Z')
            b += 32;
        // The low byte counts as signed, so 0xE9 enters as -23. The factor grows with the
        // position, so the same letters in another order generally hash differently.
        h ^= static_cast<uint32_t>((static_cast<int32_t>(k) + 5) * static_cast<int8_t>(b));
    }
    return static_cast<int32_t>(h);
}
} // namespace

// The lists run from 2 to 27 keywords, and each call makes a switch of its own, so no table is
// shared between them.
TEST(ZeKeywordSwitchTest, EveryKeywordOfEveryListIsFoundInAnyCase)
{
    ExpectEveryKeywordFound(kModes2);
    ExpectEveryKeywordFound(kSources);
    ExpectEveryKeywordFound(kAlign);
    ExpectEveryKeywordFound(kStates);
    ExpectEveryKeywordFound(kSizes);
    ExpectEveryKeywordFound(kInversion);
    ExpectEveryKeywordFound(kFills);
    ExpectEveryKeywordFound(kOps);
    ExpectEveryKeywordFound(kFontStyles);
    ExpectEveryKeywordFound(kRound);
    ExpectEveryKeywordFound(kWaves);
    ExpectEveryKeywordFound(kChannels);
    ExpectEveryKeywordFound(kBlendModes);
}

TEST(ZeKeywordSwitchTest, WholeTextIsCompared)
{
    ZeKeywordSwitch<3> align(kAlign);
    EXPECT_EQ(align.Find(ZeString("left")), 0);
    EXPECT_EQ(align.Find(ZeString("RIGHT")), 2);
    // Text that merely starts like a keyword, stops short of one or has a trailing blank is a
    // miss; nothing is trimmed.
    EXPECT_EQ(align.Find(ZeString("Leftmost")), -1);
    EXPECT_EQ(align.Find(ZeString("Lef")), -1);
    EXPECT_EQ(align.Find(ZeString("Left ")), -1);
    EXPECT_EQ(align.Find(ZeString("")), -1);

    ZeKeywordSwitch<27> blend(kBlendModes);
    EXPECT_EQ(blend.Find(ZeString("copy")), 12);
    EXPECT_EQ(blend.Find(ZeString("COPYS")), 10);
    EXPECT_EQ(blend.Find(ZeString("CopySV")), -1);
    EXPECT_EQ(blend.Find(ZeString("darkenbycontrast")), 26);
    EXPECT_EQ(blend.Find(ZeString("DarkenByContras")), -1);
}

TEST(ZeKeywordSwitchTest, PrefixHashReadsTheLowByteOfEachUnit)
{
    ZeKeywordSwitch<11> round(kRound);
    // The result is not needed: the lookup is there to build the table, so that PrefixLength() and
    // HashPrefix() can be examined. The prefix must then cover two characters, or the "Ro" case
    // below would hash only its first one.
    round.Find(ZeString("Round"));
    // Keywords sharing "Round " need more than one character to spread.
    ASSERT_GE(round.PrefixLength(), 2);

    struct Case
    {
        const char* name;
        ZeString text;
        int32_t expected;
    };
    const Case cases[] = {
        {"empty text", ZeString(), 1},
        {"shorter than the prefix", ZeString("r"), ManualHash(u"r")},
        {"capital as small letter", ZeString("R"), ManualHash(u"r")},
        {"two characters", ZeString("Ro"), ManualHash(u"ro")},
        {"literal byte as signed", ZeString("\xE9"), 1 ^ (5 * -23)},
        {"wide unit's low byte", ZeString::FromUTF16(u"\u01E9"), 1 ^ (5 * -23)},
        {"capital tested on the whole unit", ZeString::FromUTF16(u"\u0141"), 1 ^ (5 * 0x41)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round.HashPrefix(c.text), c.expected);
    }

    // Only the first PrefixLength() characters count.
    const std::u16string longText = u"Round top & bottom line, and more";
    // The view must stay inside longText, which has 33 units, so the prefix may not be longer than
    // that.
    const std::u16string_view prefix(longText.data(), static_cast<size_t>(round.PrefixLength()));
    EXPECT_EQ(round.HashPrefix(ZeString::FromUTF16(longText)), ManualHash(prefix));
}

// Every empty keyword hashes to 1, and 1 % 3 puts all three on the chain that starts at slot 1.
// That makes this the fullest collision a table of three can have.
TEST(ZeKeywordSwitchTest, AllEmptyKeywordsChainFromSlotOne)
{
    const char* const empty[] = {"", "", ""};
    ZeKeywordSwitch<3> keywordSwitch(empty);
    // All three keywords equal the empty text, and the lowest index is the answer, since keyword 0
    // sits at the head of the chain.
    EXPECT_EQ(keywordSwitch.Find(ZeString()), 0);
    EXPECT_EQ(keywordSwitch.PrefixLength(), 1);
    // Keyword 0 holds slot 1; the others fill the free slots 0 and 2, the later one in front.
    EXPECT_EQ(keywordSwitch.KeyAt(1), 0);
    EXPECT_EQ(keywordSwitch.NextAt(1), 2);
    EXPECT_EQ(keywordSwitch.KeyAt(2), 2);
    EXPECT_EQ(keywordSwitch.NextAt(2), 0);
    EXPECT_EQ(keywordSwitch.KeyAt(0), 1);
    // 3 is the size of the table and so the end mark; the whole chain reads 1, 2, 0, end.
    EXPECT_EQ(keywordSwitch.NextAt(0), 3);
    // "a" hashes to 1 ^ (5 * 97) = 484, and 484 % 3 is 1, so it meets the full chain of empty
    // keywords and still must not match one.
    EXPECT_EQ(keywordSwitch.Find(ZeString("a")), -1);

    const char* const single[] = {""};
    // With one slot every hash leaves remainder 0, so only the comparison of the text can turn "x"
    // away.
    ZeKeywordSwitch<1> one(single);
    EXPECT_EQ(one.Find(ZeString()), 0);
    EXPECT_EQ(one.Find(ZeString("x")), -1);
    EXPECT_EQ(one.PrefixLength(), 1);
}

// An empty text is looked up like any other: it gives the position of an empty keyword if the list
// has one, and -1 if not.
TEST(ZeKeywordSwitchTest, EmptyTextIsFoundOnlyAsAnEmptyKeyword)
{
    const char* const withEmpty[] = {"Left", "", "Right"};
    ZeKeywordSwitch<3> keywordSwitch(withEmpty);
    EXPECT_EQ(keywordSwitch.Find(ZeString()), 1);
    EXPECT_EQ(keywordSwitch.Find(ZeString("RIGHT")), 2);
    EXPECT_EQ(keywordSwitch.Find(ZeString("left")), 0);

    ZeKeywordSwitch<3> align(kAlign);
    EXPECT_EQ(align.Find(ZeString()), -1);
}

namespace
{
int32_t ChannelIndex(const ZeString& text)
{
    // The language guarantees that a local static is constructed once even when two threads arrive
    // together. The table is built later, in Find, so first lookups that overlap meet there as
    // well. The switch lives until the process ends, so only the first run of the test in a
    // process starts from an unbuilt table.
    static ZeKeywordSwitch<13> s_switch(kChannels);
    return s_switch.Find(text);
}
} // namespace

TEST(ZeKeywordSwitchTest, FunctionLocalSwitchBuildsOnceForConcurrentFirstLookups)
{
    // Each thread writes only its own row, so the results need no lock. They are compared after
    // join(), which makes the other thread's writes visible here.
    int32_t results[2][13] = {};
    auto lookUpAll = [&results](int which)
    {
        for (int32_t j = 12; j >= 0; --j)
            results[which][j] = ChannelIndex(ZeString::Borrow(kChannels[j]));
    };
    // The second thread is started before this one begins its own lookups, so that the two can
    // overlap.
    std::thread other(lookUpAll, 1);
    lookUpAll(0);
    other.join();
    for (int32_t j = 0; j < 13; ++j)
    {
        EXPECT_EQ(results[0][j], j);
        EXPECT_EQ(results[1][j], j);
    }
}
