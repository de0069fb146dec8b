// Tests of the micro-tuning table and the TUN file reader.
#include "audio/midi/ZeMicroTuning.h"

#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/support/ZeRefusedFileSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
// Equal-tempered note 0, 69 semitones below A at 440 Hz: 440 / 2^(69/12). Cents count from it
// until a base frequency is read, so 6900 cents give 440 Hz again.
constexpr double kNote0 = 8.175798915643707;

// Raises base by cents, where 1200 cents double it: Cents(10, 1200) is 20.
double Cents(double base, double cents)
{
    return base * std::exp(cents * std::log(2.0) / 1200.0);
}

// Opening the stream truncates an existing file, so a name can be reused. The temporary stream
// closes at the end of its statement, which puts the text in the file before the path is returned.
// Binary mode keeps "\r\n" as given.
std::string WriteFile(const ZeTestTempFolder& folder, const char* name, const std::string& text)
{
    const std::string path = folder.Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}
} // namespace

TEST(ZeMicroTuningTest, StartsAsEqualTemperament)
{
    ZeMicroTuning t;
    EXPECT_FALSE(t.IsCustom());
    EXPECT_DOUBLE_EQ(t.GetFrequency(0), kNote0);
    EXPECT_DOUBLE_EQ(t.GetFrequency(69), 440.0);
    EXPECT_DOUBLE_EQ(t.GetFrequency(81), 880.0);
    // Notes 69 and 81 lie a whole octave apart and are compared as doubles; note 127 is 58
    // semitones above 69, an irrational ratio, hence a tolerance.
    EXPECT_NEAR(t.GetFrequency(127), 12543.853951415975, 1e-9);
}

TEST(ZeMicroTuningTest, FileCases)
{
    struct Case
    {
        const char* name;
        const char* text;
        int32_t note;
        double expected;
    };
    // Each row gives a text, the note to look up and its expected frequency. Lines act in order:
    // with "note 0 = 1200" ahead of "basefreq = 10", note 0 is doubled from 8.1758 to about 16.35
    // Hz, not to 20. Rows for ignored lines mostly look up note 69, which would leave 440 Hz if
    // the line took effect.
    const Case cases[] = {
        {"empty file", "", 69, 440.0},
        {"note section, cents above note 0", "[Tuning]\nnote 69=6900\n", 69, 440.0},
        {"exact section with base frequency", "[Exact Tuning]\nbasefreq = 10\nnote 0 = 1200\n", 0, 20.0},
        {"note before base frequency uses note 0", "[Exact Tuning]\nnote 0 = 1200\nbasefreq = 10\n", 0, 2 * kNote0},
        {"base frequency carries across sections", "[Tuning]\nBaseFreq=10\n[Exact Tuning]\nnote 5=0\n", 5, 10.0},
        {"capital keys and section names", "[TUNING]\nNOTE 60 = 100\n", 60, Cents(kNote0, 100)},
        {"decimal comma", "[Tuning]\nnote 1 = 100,5\n", 1, Cents(kNote0, 100.5)},
        {"spaces and tabs around lines", "  \t[Tuning]  \r\n\t note 2 = 300 \r\n", 2, Cents(kNote0, 300)},
        {"later value wins", "[Tuning]\nnote 3=100\nnote 3=200\n", 3, Cents(kNote0, 200)},
        {"note 128 ignored", "[Tuning]\nnote 128=0\nnote 127=0\n", 127, kNote0},
        {"note -1 ignored", "[Tuning]\nnote -1=0\n", 0, kNote0},
        {"comment holding a note key", "[Tuning]\n;note 69=0\n", 69, 440.0},
        {"lines before any section", "note 69=0\n[Tuning]\n", 69, 440.0},
        {"unknown section ends note reading", "[Tuning]\n[Scale Begin]\nnote 69=0\n", 69, 440.0},
        {"recognised section resumes it", "[Other]\n[Exact Tuning]\nnote 69=0\n", 69, kNote0},
        {"line without equals ignored", "[Tuning]\nnote 69\nnote 70=0\n", 69, 440.0},
        {"unknown key ignored", "[Tuning]\nnotes 69=0\nnote69=0\n", 69, 440.0},
        {"note number read up to other character", "[Tuning]\nnote 12abc = 0\n", 12, kNote0},
        {"unmentioned notes keep equal temperament", "[Tuning]\nnote 0=0\n", 70, 440.0 * std::pow(2.0, 1 / 12.0)},
        {"cents past any frequency ignored", "[Tuning]\nnote 69=1e300\n", 69, 440.0},
        {"infinite base frequency ignored", "[Tuning]\nbasefreq=1e400\nnote 69=0\n", 69, 440.0},
    };
    ZeTestTempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(folder, "t.tun", c.text);
        ZeMicroTuning t;
        t.Load(ZeString::FromUTF8(path));
        // Holds for the empty file too: loading marks the tuning custom, even if no note changes.
        EXPECT_TRUE(t.IsCustom());
        // The tolerance scales with the expected value, as the rows run from about 8 to 466 Hz.
        EXPECT_NEAR(t.GetFrequency(c.note), c.expected, 1e-9 * c.expected);

        // A fresh object, so nothing set by the file load can hide a difference in reading the
        // same text directly.
        ZeMicroTuning fromText;
        fromText.LoadFromText(ZeString::FromUTF8(c.text));
        EXPECT_NEAR(fromText.GetFrequency(c.note), c.expected, 1e-9 * c.expected);
    }
}

TEST(ZeMicroTuningTest, ALoadStartsFromEqualTemperamentAndDefaultRestoresIt)
{
    ZeTestTempFolder folder;
    ZeMicroTuning t;
    t.Load(ZeString::FromUTF8(WriteFile(folder, "a.tun", "[Tuning]\nnote 69=0\nnote 70=0\n")));
    // The second file names only note 70. Note 69 is back at 440 Hz afterwards, so edits do not
    // pile up over loads.
    t.Load(ZeString::FromUTF8(WriteFile(folder, "b.tun", "[Tuning]\nnote 70=0\n")));
    EXPECT_DOUBLE_EQ(t.GetFrequency(69), 440.0);
    EXPECT_DOUBLE_EQ(t.GetFrequency(70), kNote0);
    t.SetDefault();
    EXPECT_FALSE(t.IsCustom());
    EXPECT_DOUBLE_EQ(t.GetFrequency(70), ZeMicroTuning::EqualTemperament(70));
}

TEST(ZeMicroTuningTest, AFileThatCannotBeOpenedKeepsTheCurrentTuning)
{
    ZeTestTempFolder folder;
    ZeMicroTuning t;
    t.Load(ZeString::FromUTF8(WriteFile(folder, "a.tun", "[Tuning]\nnote 69=0\n")));
    EXPECT_THROW(t.Load(ZeString::FromUTF8(folder.Path() + "/missing.tun")), ZeException);
    EXPECT_TRUE(t.IsCustom());
    // Note 69 still at note 0's frequency tells a kept tuning from one reset to 440 Hz.
    EXPECT_DOUBLE_EQ(t.GetFrequency(69), kNote0);
}

TEST(ZeMicroTuningTest, ADeviceAPipeOrAHugeFileIsRefusedAndKeepsTheTuning)
{
    // Each load runs in a child with a 10 s alarm: a pipe would block its opening for ever, and
    // /dev/zero never ends.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ZeTestTempFolder folder;
    const std::string zero = folder.Path() + "/zero.tun";
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string pipe = folder.Path() + "/pipe.tun";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = folder.Path() + "/huge.tun";
    // Grows the file to 4194305 bytes, one past the limit of 4194304 named in the message.
    std::filesystem::resize_file(WriteFile(folder, "huge.tun", "[Tuning]\n"), (4 << 20) + 1);
    ZeMicroTuning t;
    // Moves note 69 away from its default, so the check after a refusal can notice a reset.
    t.LoadFromText(ZeString("[Tuning]\nnote 69=0\n"));
    const auto refused = [&t](const std::string& path, const std::string& message)
    {
        ze::test::ExitRefusedWithin([&] { t.Load(ZeString::FromUTF8(path)); }, message,
                                    [&] { return t.GetFrequency(69) == kNote0; });
    };
    // Each ending starts with the quote that closes the path in the message.
    const std::pair<std::string, std::string> cases[] = {
        {zero, "\" is not a regular file."},
        {pipe, "\" is not a regular file."},
        {huge, "\" is larger than 4194304 bytes."},
    };
    for (const auto& [path, ending] : cases)
        EXPECT_EXIT(refused(path, "Invalid file contents. \"" + path + ending), testing::ExitedWithCode(0), "") << path;
}
