// Tests of the value texts: each family with its thresholds, rounding and unit words.
#include "core/text/format/ZeValueText.h"

#include "core/ZeException.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{
// The UTF-8 bytes of the degree sign. It is a macro so that the compiler can join it with the
// literals beside it in the phase table, which a constant would not allow.
#define DEGREE "\xC2\xB0"

struct DoubleCase
{
    double value;
    const char* expected;
};

// Each value of the table through the function, compared as UTF-8.
void ExpectTexts(const std::function<ZeString(double)>& format, std::initializer_list<DoubleCase> cases)
{
    for (const DoubleCase& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(format(c.value).ToUTF8(), c.expected) << "for " << c.value;
    }
}

// Takes a callback so that any parser can be checked, and fails if the call returns. The message
// has to match in full, including input text that the parser puts into it.
void ExpectException(const std::function<void()>& call, const std::string& message)
{
    try
    {
        call();
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}
} // namespace

TEST(ZeValueTextTest, DatesAndTimes)
{
    // Day and month are written without leading zeros, and so is the hour in the next check, while
    // minutes and seconds have two digits.
    EXPECT_EQ(FormatDate(ZeDateTime(2024, 3, 5).date).ToUTF8(), "5.3.2024");
    EXPECT_EQ(FormatTime(7, 5, 9).ToUTF8(), "7:05:09");
    EXPECT_EQ(FormatDateTime(ZeDateTime(2024, 3, 5, 7, 5, 9)).ToUTF8(), "5.3.2024 7:05:09");
    EXPECT_EQ(FormatTimeOfDay(ZeDateTime(2024, 3, 5, 23, 0, 59).time).ToUTF8(), "23:00:59");
}

TEST(ZeValueTextTest, ParseDateNeedsAllThreeNumbers)
{
    // The text has the day first and the year last.
    const ZeDate d = ParseDate(ZeString("31.12.1999"));
    EXPECT_EQ(d.year, 1999);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
    // No range check of the numbers.
    const ZeDate odd = ParseDate(ZeString("40.13.2001"));
    EXPECT_EQ(odd.day, 40);
    EXPECT_EQ(odd.month, 13);

    // Too few numbers and numbers that can't be read end in the same exception. "31.12.x" shows
    // that two good numbers are not enough.
    for (const char* text : {"31.12", "", "31", "a.b.c", "31.12.x"})
    {
        SCOPED_TRACE(text);
        ExpectException([&] { ParseDate(ZeString::FromLatin1(text)); }, "Not a valid date string.");
    }
}

TEST(ZeValueTextTest, ParseTimeTakesWhatIsThere)
{
    // Reading stops at the first part that is not a number, and that part and those behind it stay
    // 0. So "x:05:09" gives 0 for all three, while "12:x:09" keeps the 12 but drops the 9. A
    // fourth number is ignored, and unlike ParseDate nothing throws.
    struct Case
    {
        const char* text;
        int hour, minute, second;
    } cases[] = {
        {"12:05:09", 12, 5, 9}, {"7:5", 7, 5, 0},      {"7", 7, 0, 0},       {"", 0, 0, 0},
        {"x:05:09", 0, 0, 0},   {"12:x:09", 12, 0, 0}, {"1:2:3:4", 1, 2, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ZeTime t = ParseTime(ZeString::FromLatin1(c.text));
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.minute, c.minute);
        EXPECT_EQ(t.second, c.second);
        EXPECT_EQ(t.microseconds, 0);
    }
}

TEST(ZeValueTextTest, SecondCounts)
{
    // 90061 seconds are 86400 + 3600 + 60 + 1. As a time the hours go on past 24, giving
    // "25:01:01"; as a duration only the two largest units are kept, so the minute and the second
    // are dropped. Days start at 86400 and hours at 3600, both inclusive, and the unit words do
    // not change for 1.
    struct Case
    {
        int64_t seconds;
        const char* asTime;
        const char* duration;
    } cases[] = {
        {90061, "25:01:01", "1 days, 1 hours"}, {3700, "1:01:40", "1 hours, 1 min"}, {59, "0:00:59", "0 min, 59 sec"},
        {86400, "24:00:00", "1 days, 0 hours"}, {3600, "1:00:00", "1 hours, 0 min"}, {0, "0:00:00", "0 min, 0 sec"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatSecondsAsTime(c.seconds).ToUTF8(), c.asTime);
        EXPECT_EQ(FormatDuration(c.seconds).ToUTF8(), c.duration);
    }
}

TEST(ZeValueTextTest, MinutesAndSeconds)
{
    // Fractions are cut off, not rounded: 0.0015 gives ".001", and 3599.9999 stays "59:59.999"
    // where rounding would carry over into a 60th minute.
    EXPECT_EQ(FormatMinutesSeconds(65.25, false).ToUTF8(), "1:05");
    EXPECT_EQ(FormatMinutesSeconds(65.25, true).ToUTF8(), "1:05.250");
    EXPECT_EQ(FormatMinutesSeconds(0.0015, true).ToUTF8(), "0:00.001");
    EXPECT_EQ(FormatMinutesSeconds(3599.9999, true).ToUTF8(), "59:59.999");
    EXPECT_EQ(FormatMinutesSeconds(600.0, false).ToUTF8(), "10:00");
}

TEST(ZeValueTextTest, AxisSeconds)
{
    // Whole seconds look the same with either flag. Otherwise the flag selects plain milliseconds
    // or seconds with a decimal comma, whose trailing zeros are dropped but inner ones kept: 1050
    // gives "1,05" and 1005 gives "1,005". For -500 the whole part is 0 and has no sign of its
    // own, so the minus must come from the full value.
    struct Case
    {
        int32_t milliseconds;
        bool allowMilliseconds;
        const char* expected;
    } cases[] = {
        {0, true, "0 s"},      {1500, true, "1500ms"}, {1500, false, "1,5"},  {2000, true, "2 s"},
        {1250, false, "1,25"}, {1005, false, "1,005"}, {1050, false, "1,05"}, {250, true, "250ms"},
        {250, false, "0,25"},  {-1500, false, "-1,5"}, {-500, false, "-0,5"}, {-2000, false, "-2 s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatAxisSeconds(c.milliseconds, c.allowMilliseconds).ToUTF8(), c.expected);
    }
}

TEST(ZeValueTextTest, ByteSizes)
{
    // A unit is used from 2048 of the next smaller one, not from 1024, and the rest is cut off:
    // 2097151 bytes are just short of 2048 kB and print as "2047 kB", while 5000000 bytes are
    // about 4.77 MB and print as "4 MB". Gigabytes are the last step, so the largest value stays
    // in them.
    struct Case
    {
        int64_t bytes;
        const char* expected;
    } cases[] = {
        {0, "0 B"},
        {2047, "2047 B"},
        {2048, "2 kB"},
        {2097151, "2047 kB"},
        {2097152, "2 MB"},
        {5000000, "4 MB"},
        {2147483647, "2047 MB"},
        {2147483648, "2 GB"},
        {-1, "-1 B"},
        {INT64_MAX, "8589934591 GB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatByteSize(c.bytes).ToUTF8(), c.expected);
    }
}

TEST(ZeValueTextTest, Milliseconds)
{
    // The input is in seconds. The smaller the result, the more decimals it gets: 0.050, 0.50,
    // 4.2, 62. The last comes from exactly 62.5, a tie that goes to the even digit. A value as
    // tiny as 1e-11 counts as zero and loses its decimals, while 0.00001 is still shown.
    ExpectTexts(FormatMilliseconds, {{0.00005, "0.050 ms"},
                                     {0.0005, "0.50 ms"},
                                     {0.0042, "4.2 ms"},
                                     {0.0625, "62 ms"},
                                     {0.0, "0 ms"},
                                     {1e-11, "0 ms"},
                                     {0.00001, "0.010 ms"},
                                     {-0.0042, "-4.2 ms"},
                                     {1.5, "1500 ms"}});
}

TEST(ZeValueTextTest, DelayAsDistance)
{
    // Seconds become metres at about 330 m per second, so 0.1 gives 33 m. Zero is not a special
    // case here and keeps the two decimals of small values.
    ExpectTexts(FormatDelayAsDistance,
                {{0.1, "33 m"}, {0.0625, "21 m"}, {0.01, "3.3 m"}, {0.001, "0.33 m"}, {0.0, "0.00 m"}});
}

TEST(ZeValueTextTest, Ratios)
{
    // A ratio of 1 is 100%. Below one percent there are two decimals, from there on one, judged by
    // the magnitude so that -0.5 gives "-50.0%".
    ExpectTexts(FormatRatioAsPercent,
                {{0.125, "12.5%"}, {0.01, "1.0%"}, {0.005, "0.50%"}, {0.0, "0.00%"}, {-0.5, "-50.0%"}});
    // Same digits as the unsigned form; only values above zero gain a plus, and zero stays without
    // a sign.
    ExpectTexts(FormatRatioAsSignedPercent,
                {{0.125, "+12.5%"}, {0.005, "+0.50%"}, {0.0, "0.00%"}, {-0.005, "-0.50%"}, {-0.5, "-50.0%"}});
}

TEST(ZeValueTextTest, Decibels)
{
    // The text is 20 times the base-10 logarithm of the factor, so 0.5 gives -6.02 and 0.01 gives
    // -40. Zero and negative factors have no logarithm and get a word instead; 1e-10 is still a
    // number.
    ExpectTexts(FormatDecibels, {{1.0, "0.00 dB"},
                                 {0.5, "-6.02 dB"},
                                 {0.01, "-40.0 dB"},
                                 {2.0, "6.02 dB"},
                                 {10.0, "20.0 dB"},
                                 {1e-10, "-200.0 dB"},
                                 {0.0, "silence"},
                                 {-1.0, "silence"}});
    // Without the unit, the word for zero and negative factors is replaced by "-inf".
    ExpectTexts(FormatDecibelsNumber, {{0.5, "-6.02"}, {0.01, "-40.0"}, {0.0, "-inf"}, {-1.0, "-inf"}});
}

TEST(ZeValueTextTest, Frequencies)
{
    // The range is chosen from the value before rounding, so 999.99 keeps one decimal and prints
    // "1000.0 Hz", while 1000.0 has none. 9999.99999999995 already counts as 10 kHz, so rounding
    // noise just below the limit does not matter. Below 1000 the decimals grow from one to four as
    // the value shrinks, and under 1e-5 it is plain "0 Hz".
    ExpectTexts(FormatFrequency, {{999.99, "1000.0 Hz"},
                                  {1000.0, "1000 Hz"},
                                  {1000.5, "1000 Hz"},
                                  {1001.5, "1002 Hz"},
                                  {9999.99999999995, "10.0 kHz"},
                                  {12500.0, "12.5 kHz"},
                                  {440.0, "440.0 Hz"},
                                  {-440.0, "-440.0 Hz"},
                                  {50.0, "50.00 Hz"},
                                  {5.0, "5.000 Hz"},
                                  {0.5, "0.5000 Hz"},
                                  {1e-5, "0.0000 Hz"},
                                  {9.9998e-6, "0 Hz"},
                                  {0.0, "0 Hz"}});
    // The separator takes the place of the blank before the unit, may be empty, and is also used
    // in the zero text.
    EXPECT_EQ(FormatFrequencyWithSeparator(440.0, ZeString("")).ToUTF8(), "440.0Hz");
    EXPECT_EQ(FormatFrequencyWithSeparator(12500.0, ZeString("-")).ToUTF8(), "12.5-kHz");
    EXPECT_EQ(FormatFrequencyWithSeparator(0.0, ZeString("\t")).ToUTF8(), "0\tHz");
}

TEST(ZeValueTextTest, ParseFrequencies)
{
    // A kHz unit in upper or lower case multiplies by 1000, point and comma both work, and leading
    // blanks are skipped. Text without a number gives 0 and no exception.
    struct Case
    {
        const char* text;
        double expected;
    } cases[] = {
        {"1,5 kHz", 1500.0}, {"440 Hz", 440.0}, {"2KHZ", 2000.0}, {"12.5 khz", 12500.0},
        {"", 0.0},           {"kHz", 0.0},      {"  88.2", 88.2}, {"1e3 Hz", 1000.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ParseFrequency(ZeString::FromLatin1(c.text)), c.expected);
    }
}

TEST(ZeValueTextTest, NoteNames)
{
    // Note 60 is C4, as 60 / 12 - 1 = 4. Below 0 the division has to round down: -1 belongs to
    // octave -2 as its 12th note, B. Plain C++ division would give 0 with a remainder of -1 and so
    // the wrong octave.
    struct Case
    {
        int32_t note;
        const char* expected;
    } cases[] = {{60, "C4"}, {69, "A4"}, {0, "C-1"}, {61, "C#4"}, {127, "G9"}, {-1, "B-2"}, {-12, "C-2"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatNoteName(c.note).ToUTF8(), c.expected);
    }
}

TEST(ZeValueTextTest, ParseNoteNames)
{
    // A name is the note in the octave plus 12 times the octave plus one: "B#3" is 12 + 48 = 60. A
    // missing octave, or a minus without digits, counts as octave 0, so "C" and "C-" both give 12.
    // Text that starts with a digit is taken as the note number itself. The offset is added in
    // either case.
    struct Case
    {
        const char* text;
        int32_t offset;
        int32_t expected;
    } cases[] = {
        {"C4", 0, 60}, {"c#4", 0, 61}, {"A-1", 0, 9},    {"C", 0, 12},    {"C#", 0, 13},  {"g9", 0, 127},
        {"60", 0, 60}, {"60", 5, 65},  {"12abc", 0, 12}, {"C4", -12, 48}, {"B#3", 0, 60}, {"C-", 0, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseNoteName(ZeString::FromLatin1(c.text), c.offset), c.expected);
    }
    // A leading blank is not skipped, and "-1" is refused although FormatNoteName can print note
    // -1, so number and name do not convert back and forth below 0.
    for (const char* text : {"H4", "", "#4", "-1", " C4"})
    {
        SCOPED_TRACE(text);
        // The message ends with the text as given, so for the empty text it ends in the blank
        // after "key".
        ExpectException([&] { ParseNoteName(ZeString::FromLatin1(text), 0); },
                        std::string("Syntax error: incorrect key ") + text);
    }
}

TEST(ZeValueTextTest, FrequencyNotes)
{
    // The nearest note is named: 445 Hz is about 20 cents above A4. 1 Hz still gets its true note,
    // -36, which prints as "C-4"; 0.5 and negative values all become note -1, "B-2".
    ExpectTexts(FormatFrequencyNoteName,
                {{440.0, "A4"}, {445.0, "A4"}, {261.63, "C4"}, {1.0, "C-4"}, {0.5, "B-2"}, {-3.0, "B-2"}});
    // Cents are hundredths of a semitone from the nearest note: 1200 * log2(445 / 440) is about
    // 19.6 and rounds to 20. Frequencies too low for a note of their own give 0.
    ExpectTexts(FormatFrequencyCents,
                {{445.0, "+20 cents"}, {440.0, "0 cents"}, {435.0, "-20 cents"}, {0.5, "0 cents"}});
    ExpectTexts(FormatFrequencyAsNote, {{445.0, "A4 (+20 cents)"}, {440.0, "A4 (0 cents)"}, {0.5, "B-2 (0 cents)"}});

    // Absurd inputs give some text, never undefined conversions.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // No text is compared; the calls only have to return. Converting an infinity or NaN to an
    // integer is undefined in C++, which is what makes these inputs worth running.
    for (double hz : {inf, nan, 1e308})
    {
        FormatFrequencyNoteName(hz);
        FormatFrequencyAsNote(hz);
        FormatFrequencyCents(hz);
    }
}

TEST(ZeValueTextTest, PanningAndPhase)
{
    // The side is chosen before rounding, so 0.004 is "0% right" and not "center", which is kept
    // for zero and values as tiny as 1e-11. The side word replaces the sign.
    ExpectTexts(FormatPanning, {{0.0, "center"},
                                {1e-11, "center"},
                                {0.5, "50% right"},
                                {-0.25, "25% left"},
                                {0.004, "0% right"},
                                {1.0, "100% right"},
                                {-1.0, "100% left"}});
    // 1 is a full turn, so 0.25 is 90 degrees. The percentage has one decimal except at zero.
    ExpectTexts(FormatPhase, {{0.25, "90" DEGREE " (25.0%)"},
                              {0.0, "0" DEGREE " (0%)"},
                              {1e-11, "0" DEGREE " (0%)"},
                              {-0.5, "-180" DEGREE " (-50.0%)"}});
}

TEST(ZeValueTextTest, LevelAndLoudnessTexts)
{
    // The scale is linear in the level and not logarithmic: (0.5 - 1) * 80 = -40, and 0 gives the
    // bottom of the range instead of a word.
    ExpectTexts(FormatLevel80dB, {{0.5, "-40.00 dB"}, {1.0, "0.00 dB"}, {0.0, "-80.00 dB"}});
    ExpectTexts(FormatLevel120dB, {{0.5, "-60.00 dB"}, {0.25, "-90.00 dB"}});
    // The value is already in the printed unit and only gets two decimals.
    ExpectTexts(FormatLoudnessUnits, {{-3.0, "-3.00 LU"}, {9.0, "9.00 LU"}});
    // The sign is dropped before the conversion; FormatDecibels itself would give "silence" for
    // -0.5.
    EXPECT_EQ(FormatDecibelsAbs(-0.5).ToUTF8(), FormatDecibels(0.5).ToUTF8());
    EXPECT_EQ(FormatDecibelsAbs(0.0).ToUTF8(), "silence");
}

#undef DEGREE
