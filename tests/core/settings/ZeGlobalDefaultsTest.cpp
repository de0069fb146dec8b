// Tests of the defaults set at start: file-type filter lists, the random generator, the graph colour
// table, the samples folder and the note frequencies.
#include "core/settings/ZeGlobalDefaults.h"

#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/files/ZeFile_Internal.h"
#include "tests/support/ZeTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Checks the defaults other code relies on without setting them: filter lists, random generator,
// note frequencies, graph colours and samples folder. The filter list tests compare group contents
// through a helper that turns a group's extensions into plain strings in stored order, so sorting
// is checked too. The generator's state and the special path cache are shared by the whole
// process, so the tests that touch them put them back or clear them before they end.
std::vector<std::string> Extensions(const ZeFileTypeFilterList::Group& group)
{
    std::vector<std::string> result;
    for (const ZeString& e : group.extensions)
        result.push_back(e.ToUTF8());
    return result;
}
} // namespace

TEST(ZeFileTypeFilterListTest, BuiltInListsHoldSortedExtensions)
{
    struct Case
    {
        const ZeFileTypeFilterList& list;
        const char* name;
        std::vector<std::string> extensions;
    };
    const Case cases[] = {
        {ZeFileTypeFilterList::AudioFiles(), "Audio files", {"aif", "aiff", "flac", "mp3", "rf64", "wav", "zaf"}},
        {ZeFileTypeFilterList::ImageFiles(), "Image files", {"jpeg", "jpg", "png", "tga", "zimg"}},
        {ZeFileTypeFilterList::TextFiles(), "Text files", {"doc", "pdf", "rtf", "txt"}},
        {ZeFileTypeFilterList::NeuralAmpFiles(), "NeuralAmp files", {"nam"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An ASSERT, since the lines below read group 0. A failure here leaves the whole test, so
        // later rows do not run.
        ASSERT_EQ(c.list.GetGroupCount(), 1);
        EXPECT_EQ(c.list.GetGroup(0).name.ToUTF8(), c.name);
        EXPECT_EQ(Extensions(c.list.GetGroup(0)), c.extensions);
    }
}

TEST(ZeFileTypeFilterListTest, AcceptsAndFindGroup)
{
    const ZeFileTypeFilterList& audio = ZeFileTypeFilterList::AudioFiles();
    struct Case
    {
        const char* fileName;
        bool accepted;
    };
    // Only the part after the last dot of the file name counts, whatever its case: "a.wav.txt" is
    // a txt file, and the dot in the folder "/x.wav" is ignored. A name that is nothing but an
    // extension still matches.
    const Case cases[] = {
        {"/a/take.WAV", true},  {"song.Flac", true},  {"/x.wav/readme", false},
        {"noextension", false}, {"a.wav.txt", false}, {"/a/.aif", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(audio.Accepts(ZeString::FromUTF8(c.fileName)), c.accepted);
    }
    // FindGroup takes a bare extension without a dot and answers a pointer to the list's own
    // group, or null when no group matches.
    EXPECT_EQ(audio.FindGroup("MP3"), &audio.GetGroup(0));
    EXPECT_EQ(audio.FindGroup("png"), nullptr);

    // A group without extensions accepts every name and matches every extension; groups are
    // tried in order.
    ZeFileTypeFilterList list;
    list.Add("Images", "png;JPG");
    list.Add("All files", "");
    ASSERT_EQ(list.GetGroupCount(), 2);
    EXPECT_TRUE(list.GetGroup(1).extensions.IsEmpty());
    // Sorting keeps the case each extension was written in; only matching ignores it.
    EXPECT_EQ(Extensions(list.GetGroup(0)), (std::vector<std::string>{"JPG", "png"}));
    EXPECT_EQ(list.FindGroup("jpg"), &list.GetGroup(0));
    // "txt" is not in the first group, so it falls through to the catch-all. Were that one added
    // first, it would take "jpg" as well.
    EXPECT_EQ(list.FindGroup("txt"), &list.GetGroup(1));
    EXPECT_TRUE(list.Accepts("anything"));
    // A list without groups accepts nothing, the opposite of a group without extensions.
    list.Clear();
    EXPECT_EQ(list.GetGroupCount(), 0);
    EXPECT_FALSE(list.Accepts("a.png"));
}

TEST(ZeRandomTest, StepsTheShared48BitState)
{
    // Other code draws from the same state, so it is saved here and put back at the end.
    const uint64_t saved = ZeRandom::GetState();
    ZeRandom::SetState(0);
    EXPECT_EQ(ZeRandom::Next(), 0u); // 11 >> 16
    EXPECT_EQ(ZeRandom::GetState(), 11u);
    // The state is 11 by now; the product plus 11 is 277363943098, which still fits in 48 bits and
    // needs no mask. Shifted right by 16 it gives 4232237.
    EXPECT_EQ(ZeRandom::Next(), static_cast<uint32_t>((11 * 25214903917ull + 11) >> 16));

    ZeRandom::SetState(ZeRandom::kMask);
    // The product overflows 64 bits, but unsigned wrapping leaves the low 48 bits right, and the
    // mask keeps just those.
    const uint64_t expected = (ZeRandom::kMask * 25214903917ull + 11) & ZeRandom::kMask;
    EXPECT_EQ(ZeRandom::Next(), static_cast<uint32_t>(expected >> 16));
    EXPECT_LE(ZeRandom::GetState(), ZeRandom::kMask);
    ZeRandom::SetState(saved);
}

TEST(ZeNoteFrequenciesTest, EqualTemperamentFromA440)
{
    const std::array<double, 128>& f = ZeNoteFrequencies();
    // Note n is 440 * 2^((n - 69) / 12). Notes 69 and 81 lie whole octaves from the reference and
    // are compared exactly; the others have fractional exponents and get a tolerance that grows
    // with the frequency.
    EXPECT_EQ(f[69], 440.0);
    EXPECT_EQ(f[81], 880.0);
    EXPECT_NEAR(f[60], 261.6255653005986, 1e-12);
    EXPECT_NEAR(f[0], 8.175798915643707, 1e-13);
    EXPECT_NEAR(f[127], 12543.853951415975, 1e-9);
}

TEST(ZeGraphColorTableTest, TenOpaqueColoursFromByteHSV)
{
    // Worked by hand through the byte HSV conversion.
    struct Case
    {
        int index;
        uint32_t argb;
    };
    // The hue circle has 256 steps: hue 160 is 3.75 sixths of the way round, so blue is the full
    // 60 (0x3C), green a quarter of it, 15 (0x0F), and red 0.
    const Case cases[] = {
        {0, 0xFF3C0078}, // hue 192, value 120
        {1, 0xFF000F3C}, // hue 160, value 60
        {2, 0xFF007878}, // hue 128, value 120
        {6, 0xFF780002}, // hue 255, value 120
    };
    const std::array<ZeColor, 10>& table = ZeGraphColorTable();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(table[c.index].ToUInt32(), c.argb);
    }
    // The hues repeat: entries 8 and 9 are entries 0 and 1 again.
    EXPECT_EQ(table[8], table[0]);
    EXPECT_EQ(table[9], table[1]);
    for (const ZeColor& color : table)
        EXPECT_EQ(color.a, 255);
}

TEST(ZeDefaultSamplesFolderTest, SamplesInTheHomeFolder)
{
    ZeTestTempFolder temp;
    ZeTestEnvironment home("HOME", temp.Path().c_str());
    // A path cached by an earlier test would hide the new HOME, so the cache is cleared before the
    // lookup.
    ze::detail::ResetSpecialPathCache();
    EXPECT_EQ(ZeDefaultSamplesFolder().ToUTF8(), temp.Path() + "/Samples");
    // Cleared again so that later tests do not get this test's temporary folder.
    ze::detail::ResetSpecialPathCache();
}
