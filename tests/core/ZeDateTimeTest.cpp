// Tests of ZeDate, ZeTime and ZeDateTime: day counts, second counts, text forms, file times, zones.
#include "core/ZeDateTime.h"

#include "core/ZeException.h"
#include "platform/ZeWallClock.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{
// The casts narrow without a check, so impossible dates such as month 13, month 0 or day 40 reach
// the methods as given. The tests of clamping rely on that. A month or day outside 0 to 255, or a
// year beyond int16_t, would wrap here unnoticed.
ZeDate MakeDate(int32_t year, int32_t month, int32_t day)
{
    ZeDate d;
    d.year = static_cast<int16_t>(year);
    d.month = static_cast<uint8_t>(month);
    d.day = static_cast<uint8_t>(day);
    return d;
}

std::string DateText(const ZeDate& d)
{
    return d.ToText().ToUTF8();
}

// The microseconds are appended as a plain number without padding, so ".5" in an expected text
// means 5 microseconds, not half a second, and half a second would read ".500000".
std::string Text(const ZeDateTime& t)
{
    return t.ToText().ToUTF8() + "." + std::to_string(t.time.microseconds);
}

// Sets TZ for one test and puts the old value back afterwards.
class ZeDateTimeZoneTest : public ::testing::Test
{
protected:
    void SetZone(const char* zone)
    {
        // Changing the variable is not enough by itself: tzset makes the C library read TZ again,
        // so it has to follow each change.
        setenv("TZ", zone, 1);
        tzset();
    }
    void SetUp() override
    {
        // The value is copied into a string because a later setenv may invalidate the pointer that
        // getenv returned. An empty optional stands for a TZ that was not set, which differs from
        // one set to an empty text.
        if (const char* old = getenv("TZ"))
            m_oldZone = old;
    }
    void TearDown() override
    {
        // A TZ that was absent before is removed again rather than set to something, so later
        // tests in the same process see the environment they would have seen without this one.
        if (m_oldZone)
            setenv("TZ", m_oldZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_oldZone;
};

// Central European time as a POSIX rule, so that the test needs no zone database.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
} // namespace

TEST(ZeDateTest, LeapYears)
{
    // A year divisible by 4 is a leap year unless it is divisible by 100 and not by 400: 1900 is
    // not, 2000 is. Years 0 and -4 must give false although they divide by 4, so the rule holds
    // from year 1 on.
    struct Case
    {
        int32_t year;
        bool leap;
    } cases[] = {{2000, true}, {1900, false}, {2024, true}, {2023, false}, {4, true},
                 {1, false},   {0, false},    {-4, false},  {2100, false}, {2400, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(ZeDate::IsLeapYear(c.year), c.leap);
    }
}

TEST(ZeDateTest, DayCountsAndWeekdays)
{
    // Days count from 1 January of year 1, which is day 0 and a Monday, so the weekday is the
    // count modulo 7. For 31 December of year 4: 4 * 365 + 1 leap day - 1 = 1460, and 1460 % 7 =
    // 4, a Friday. The day of the year counts from 0 as well, hence 365 for the last day of a leap
    // year.
    struct Case
    {
        int32_t year, month, day;
        int32_t days;
        int32_t dayOfYear;
        int32_t weekday; // 0 Monday
    } cases[] = {
        {1, 1, 1, 0, 0, 0},
        {4, 12, 31, 1460, 365, 4},
        {5, 1, 1, 1461, 0, 5},
        {1601, 1, 1, 584388, 0, 0},
        {1970, 1, 1, 719162, 0, 3},
        {2000, 1, 1, 730119, 0, 5},
        {2000, 12, 31, 730484, 365, 6},
        {2024, 2, 29, 738944, 59, 3},
        {2024, 3, 1, 738945, 60, 4},
        {2023, 3, 1, 738579, 59, 2},
        {32767, 12, 31, ZeDate::kMaxDays, 364, 6},
    };
    for (const Case& c : cases)
    {
        const ZeDate d = MakeDate(c.year, c.month, c.day);
        SCOPED_TRACE(DateText(d));
        EXPECT_EQ(d.ToDays(), c.days);
        EXPECT_EQ(d.GetDayOfYear(), c.dayOfYear);
        EXPECT_EQ(d.GetDayOfWeek(), c.weekday);
        ZeDate back;
        back.FromDays(c.days);
        EXPECT_EQ(back, d);
    }
}

TEST(ZeDateTest, FromDaysInvertsToDaysAcrossCycles)
{
    // Every day of the first 400-year cycle and of the one around 2000, and a sample of the rest.
    const auto check = [](int32_t n)
    {
        ZeDate d;
        d.FromDays(n);
        // A failing ASSERT returns from this lambda and not from the test, so the loops below
        // carry on and report further bad days too.
        ASSERT_EQ(d.ToDays(), n) << DateText(d);
        ASSERT_GE(d.day, 1);
        ASSERT_LE(d.month, 12);
    };
    // 400 years hold 400 * 365 + 97 = 146097 days. The 400 extra days carry the loop over the seam
    // into the next cycle, where a wrong split into cycles would show.
    for (int32_t n = 0; n < 146097 + 400; ++n)
        check(n);
    // 584388 is 4 * 146097, the first day of 1601, so this range ends with 31 December 2000, the
    // leap day of a year divisible by 400 included.
    for (int32_t n = 584388; n < 584388 + 146097; ++n)
        check(n);
    // The step shares no factor with the 146097 days of a cycle, so the samples keep falling on
    // different places in it.
    for (int32_t n = 0; n <= ZeDate::kMaxDays; n += 997)
        check(n);
}

TEST(ZeDateTest, DayCountsOutsideTheRangeAreClamped)
{
    ZeDate d;
    d.FromDays(-1);
    EXPECT_EQ(d, MakeDate(1, 1, 1));
    d.FromDays(ZeDate::kMaxDays + 1);
    EXPECT_EQ(d, MakeDate(32767, 12, 31));
    // The day number of 1 January 2000 is 730119, and adding it to the largest int32_t overflows
    // 32 bits. A sum that wrapped to a negative number would end at year 1 instead of the last
    // day.
    d.FromDaysSince(2147483647, 2000);
    EXPECT_EQ(d, MakeDate(32767, 12, 31));
}

TEST(ZeDateTest, DayOfYearRules)
{
    // The month is clamped before the table look-up; the day is not checked.
    EXPECT_EQ(MakeDate(2023, 0, 5).GetDayOfYear(), 4);
    // Month 13 is read as December, which 334 days precede in a common year; month 0 above is read
    // as January, so day 5 gives 4.
    EXPECT_EQ(MakeDate(2023, 13, 1).GetDayOfYear(), 334);
    // January to March of 2023 hold 31 + 28 + 31 = 90 days, and day 40 adds 39 although April has
    // no such day.
    EXPECT_EQ(MakeDate(2023, 4, 40).GetDayOfYear(), 90 + 39);

    ZeDate d = MakeDate(2024, 1, 1);
    // The argument counts from 0 and the year already in the date decides about the leap day: 31
    // days of January and 28 of February make 59, so index 59 is 29 February.
    d.SetDayOfYear(59);
    EXPECT_EQ(d, MakeDate(2024, 2, 29));
    d.SetDayOfYear(365);
    EXPECT_EQ(d, MakeDate(2024, 12, 31));
    // A day beyond the year's end counts on into December instead of leaving the table.
    d.SetDayOfYear(400);
    // December starts at index 335 in a leap year, so the day becomes 66. The result is no
    // calendar date, but it still fits the 8-bit day field.
    EXPECT_EQ(d, MakeDate(2024, 12, 400 - 335 + 1));
}

TEST(ZeDateTest, DaysSinceABaseYear)
{
    EXPECT_EQ(MakeDate(1980, 1, 1).ToDaysSince(1980), 0);
    EXPECT_EQ(MakeDate(1981, 1, 1).ToDaysSince(1980), 366);
    // Dates before the base year give negative counts instead of being clamped to 0.
    EXPECT_EQ(MakeDate(1979, 12, 31).ToDaysSince(1980), -1);
    ZeDate d;
    // 366 days pass over the leap year 1980 and 31 over January 1981.
    d.FromDaysSince(366 + 31, 1980);
    EXPECT_EQ(d, MakeDate(1981, 2, 1));
}

TEST(ZeDateTest, TextForms)
{
    const ZeDate d = MakeDate(2024, 3, 5);
    EXPECT_EQ(d.ToText().ToUTF8(), "2024-03-05");
    EXPECT_EQ(d.ToCompactText().ToUTF8(), "20240305");
    EXPECT_EQ(MakeDate(7, 1, 1).ToText().ToUTF8(), "0007-01-01");

    ZeDate parsed;
    parsed.Parse(ZeString("1999-12-31"));
    EXPECT_EQ(parsed, MakeDate(1999, 12, 31));

    // What the text does not reach keeps its value.
    ZeDate partial = MakeDate(2001, 2, 3);
    partial.Parse(ZeString("2010-07"));
    EXPECT_EQ(partial, MakeDate(2010, 7, 3));

    ZeDate compact;
    compact.ParseCompact(ZeString("20240229"));
    EXPECT_EQ(compact, MakeDate(2024, 2, 29));
    ZeDate shortCompact = MakeDate(2001, 2, 3);
    // The first four digits are the year, and the one digit left is taken as the month, 5. Nothing
    // remains for the day, which stays 3.
    shortCompact.ParseCompact(ZeString("19995"));
    EXPECT_EQ(shortCompact, MakeDate(1999, 5, 3));
}

TEST(ZeTimeTest, TextForms)
{
    ZeTime t;
    t.hour = 7;
    t.minute = 5;
    t.second = 3;
    t.microseconds = 500;
    EXPECT_EQ(t.ToText().ToUTF8(), "07:05:03");
    // The fraction is the bare microsecond count, so 500 microseconds print as ".500" and must not
    // be read as a decimal fraction of a second.
    EXPECT_EQ(t.ToText(true).ToUTF8(), "07:05:03.500");
    EXPECT_EQ(t.ToCompactText().ToUTF8(), "070503");

    ZeTime parsed;
    parsed.Parse(ZeString("23:59:58.999999"));
    EXPECT_EQ(parsed.hour, 23);
    EXPECT_EQ(parsed.minute, 59);
    EXPECT_EQ(parsed.second, 58);
    EXPECT_EQ(parsed.microseconds, 999999);

    ZeTime compact;
    // ParseCompact has no digits for the microseconds and leaves them alone. The 12 set here must
    // still be there afterwards.
    compact.microseconds = 12;
    compact.ParseCompact(ZeString("235958"));
    EXPECT_EQ(compact.ToText(true).ToUTF8(), "23:59:58.12");
}

TEST(ZeDateTimeTest, NewValuesAndTextForms)
{
    // A default-built value is midnight of 1 January 1980, not day 0 of the day count.
    const ZeDateTime fresh;
    EXPECT_EQ(Text(fresh), "1980-01-01 00:00:00.0");

    const ZeDateTime t(2024, 2, 29, 7, 5, 3, 123);
    EXPECT_EQ(t.ToText().ToUTF8(), "2024-02-29 07:05:03");
    EXPECT_EQ(t.ToCompactText(true).ToUTF8(), "2024_02_29 07_05_03");
    EXPECT_EQ(t.ToCompactText(false).ToUTF8(), "20240229 070503");
}

TEST(ZeDateTimeTest, ParseReadsDateAndTime)
{
    // White space around the text is ignored, one-digit fields are accepted and missing seconds
    // become 0. The digits after the dot are a count of microseconds: ".8" gives 8, not 800000.
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"2021-03-04 05:06:07.8", "2021-03-04 05:06:07.8"},           {"2021-03-04 05:06:07", "2021-03-04 05:06:07.0"},
        {" \t2021-03-04 05:06:07\r\n", "2021-03-04 05:06:07.0"},      {"2021-3-4 5:6", "2021-03-04 05:06:00.0"},
        {"2021-03-04 05:06:07.250000", "2021-03-04 05:06:07.250000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(ZeDateTime::Parse(ZeString::FromLatin1(c.text))), c.expected);
    }
}

TEST(ZeDateTimeTest, ParseWithoutASpaceIsRefused)
{
    // The space between date and time is required. White space at the ends does not count as that
    // space, which is why the text made of blanks is refused too.
    for (const char* text : {"2021-03-04", "", "   ", "\t2021-03-04\t"})
    {
        SCOPED_TRACE(text);
        try
        {
            ZeDateTime::Parse(ZeString::FromLatin1(text));
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Invalid datetime format.");
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_TRUE(e.GetContext().IsEmpty());
        }
    }
}

TEST(ZeDateTimeTest, SecondAndMicrosecondCounts)
{
    const ZeDateTime t(2000, 1, 1, 1, 2, 3, 456789);
    // 1:02:03 is 3600 + 120 + 3 = 3723 seconds. The LL suffix matters, because 730119 * 86400 does
    // not fit in 32 bits.
    EXPECT_EQ(t.ToSeconds(), 730119LL * 86400 + 3723);
    EXPECT_EQ(t.ToMicroseconds(), (730119LL * 86400 + 3723) * 1000000 + 456789);
    EXPECT_EQ(t.ToSecondsSince(2000), 3723);
    EXPECT_EQ(t.ToMicrosecondsSince(2000), 3723456789LL);

    ZeDateTime back;
    back.FromMicroseconds(t.ToMicroseconds());
    EXPECT_EQ(back, t);
    // The target still holds 456789 microseconds from the call before, so this also shows that
    // FromSeconds sets them to 0.
    back.FromSeconds(t.ToSeconds());
    EXPECT_EQ(Text(back), "2000-01-01 01:02:03.0");
    back.FromSecondsSince(86399, 1970);
    EXPECT_EQ(Text(back), "1970-01-01 23:59:59.0");
    back.FromMicrosecondsSince(86400LL * 1000000 + 5, 1970);
    EXPECT_EQ(Text(back), "1970-01-02 00:00:00.5");

    // Negative counts are clamped to the first moment of year 1.
    back.FromSeconds(-1);
    EXPECT_EQ(Text(back), "0001-01-01 00:00:00.0");
    back.FromMicroseconds(-1);
    EXPECT_EQ(Text(back), "0001-01-01 00:00:00.0");
}

TEST(ZeDateTimeTest, AddingSecondsCrossesDaysAndYears)
{
    // The last row adds nothing and still loses its 999 microseconds: adding seconds yields a
    // value on a whole second. Code that needs the fraction has to keep it itself.
    struct Case
    {
        ZeDateTime start;
        int64_t seconds;
        const char* expected;
    } cases[] = {
        {ZeDateTime(2023, 12, 31, 23, 59, 59), 1, "2024-01-01 00:00:00.0"},
        {ZeDateTime(2024, 2, 28, 12, 0, 0), 86400, "2024-02-29 12:00:00.0"},
        {ZeDateTime(2024, 3, 1, 0, 0, 0), -1, "2024-02-29 23:59:59.0"},
        {ZeDateTime(2023, 3, 1, 0, 0, 0), -86400, "2023-02-28 00:00:00.0"},
        {ZeDateTime(2021, 5, 6, 7, 8, 9, 999), 0, "2021-05-06 07:08:09.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        ZeDateTime t = c.start;
        const ZeDateTime plus = t.PlusSeconds(c.seconds);
        // PlusSeconds must leave its object alone and return the result, while AddSeconds below
        // changes the object in place.
        EXPECT_EQ(t, c.start);
        t.AddSeconds(c.seconds);
        EXPECT_EQ(Text(t), c.expected);
        EXPECT_EQ(plus, t);
    }
}

TEST(ZeDateTimeTest, CompareSeesEveryMicrosecond)
{
    const ZeDateTime a(2024, 1, 1, 0, 0, 0, 1);
    const ZeDateTime b(2024, 1, 1, 0, 0, 0, 2);
    EXPECT_EQ(a.Compare(b), -1);
    EXPECT_EQ(b.Compare(a), 1);
    EXPECT_EQ(a.Compare(a), 0);
    // Compared by count: 31 April is 1 May.
    EXPECT_EQ(ZeDateTime(2024, 4, 31).Compare(ZeDateTime(2024, 5, 1)), 0);
}

TEST(ZeDateTimeTest, FileTimes)
{
    // A file time counts units of 100 nanoseconds from 1 January 1601, so one second is 10000000.
    // For 2000: 730119 - 584388 = 145731 days, times 86400 * 10000000. Days up to 31 that the
    // month lacks become its last day, whereas day 0, day 35, month 13 and hour 24 give 0. As 0 is
    // also the epoch itself, the result alone does not tell the two apart.
    struct Case
    {
        const char* name;
        ZeDateTime value;
        uint64_t fileTime;
    } cases[] = {
        {"epoch", ZeDateTime(1601, 1, 1), 0},
        {"one second", ZeDateTime(1601, 1, 1, 0, 0, 1), 10000000},
        {"posix epoch", ZeDateTime(1970, 1, 1), ZeDateTime::kFileTimeOfUnixEpoch},
        {"fraction dropped", ZeDateTime(1970, 1, 1, 0, 0, 0, 999999), ZeDateTime::kFileTimeOfUnixEpoch},
        {"2000", ZeDateTime(2000, 1, 1), 125911584000000000},
        {"30 February", ZeDateTime(2023, 2, 30, 10, 0, 0), ZeDateTime(2023, 2, 28, 10, 0, 0).ToFileTime()},
        {"31 April", ZeDateTime(2024, 4, 31), ZeDateTime(2024, 4, 30).ToFileTime()},
        {"31 February leap", ZeDateTime(2024, 2, 31), ZeDateTime(2024, 2, 29).ToFileTime()},
        {"day 35", ZeDateTime(2024, 1, 35), 0},
        {"day 0", ZeDateTime(2024, 1, 0), 0},
        {"before 1601", ZeDateTime(1600, 12, 31, 23, 59, 59), 0},
        {"month 13", ZeDateTime(2024, 13, 1), 0},
        {"hour 24", ZeDateTime(2024, 1, 1, 24, 0, 0), 0},
        {"last year", ZeDateTime(30827, 12, 31, 23, 59, 59), 9223149887990000000ull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.ToFileTime(), c.fileTime);
    }
}

TEST(ZeDateTimeTest, FileTimesConvertBack)
{
    for (const ZeDateTime& t : {ZeDateTime(1601, 1, 1), ZeDateTime(1999, 12, 31, 23, 59, 59),
                                ZeDateTime(2024, 2, 29, 12, 34, 56), ZeDateTime(30827, 12, 31, 23, 59, 59)})
    {
        SCOPED_TRACE(Text(t));
        // The target starts with odd values in its fields, so a field that FromFileTime failed to
        // write, the microseconds among them, would break the comparison.
        ZeDateTime back(2000, 1, 1, 1, 1, 1, 1);
        ASSERT_TRUE(back.FromFileTime(t.ToFileTime()));
        EXPECT_EQ(back, t);
    }
    // The milliseconds of a file time are kept as microseconds, finer units are dropped.
    ZeDateTime t;
    // 12345678 units are 1.2345678 seconds. Cut to milliseconds that is 1.234, stored as 234000
    // microseconds.
    ASSERT_TRUE(t.FromFileTime(ZeDateTime::kFileTimeOfUnixEpoch + 12345678));
    EXPECT_EQ(Text(t), "1970-01-01 00:00:01.234000");

    // Beyond the signed range: refused, the value unchanged.
    EXPECT_FALSE(t.FromFileTime(uint64_t(1) << 63));
    EXPECT_EQ(Text(t), "1970-01-01 00:00:01.234000");
    EXPECT_TRUE(t.FromFileTime((uint64_t(1) << 63) - 1));
    EXPECT_EQ(t.date.year, 30828);
}

TEST(ZeDateTimeTest, SystemTimeFieldByField)
{
    ZeSystemTime s;
    s.year = 2022;
    s.month = 8;
    s.dayOfWeek = 3;
    s.day = 17;
    s.hour = 13;
    s.minute = 14;
    s.second = 15;
    s.milliseconds = 678;
    ZeDateTime t;
    t.FromSystemTime(s);
    EXPECT_EQ(Text(t), "2022-08-17 13:14:15.678000");

    // 999999 / 1000 must be cut to 999. Rounding up would give 1000, which is not a valid
    // millisecond field.
    t.time.microseconds = 999999;
    const ZeSystemTime back = t.ToSystemTime();
    // The weekday is not worked out on the way back: it is 0 although 17 August 2022 was a
    // Wednesday, given as 3 above.
    EXPECT_EQ(back.dayOfWeek, 0);
    EXPECT_EQ(back.milliseconds, 999);
    EXPECT_EQ(back.year, 2022);
    EXPECT_EQ(back.day, 17);
}

TEST_F(ZeDateTimeZoneTest, UtcZoneHasNoBias)
{
    SetZone("UTC");
    const ZeTimeZoneBias bias = ZeWallClock::GetTimeZoneBias();
    EXPECT_EQ(bias.bias, 0);
    EXPECT_EQ(bias.daylightBias, 0);
    ZeDateTime t(2024, 7, 1, 12, 0, 0);
    t.LocalToUtc();
    EXPECT_EQ(Text(t), "2024-07-01 12:00:00.0");
}

TEST_F(ZeDateTimeZoneTest, BiasesMoveTheValue)
{
    SetZone(kCentralEurope);
    const ZeTimeZoneBias bias = ZeWallClock::GetTimeZoneBias();
    // The bias is the number of minutes to add to local time to get UTC, hence negative east of
    // Greenwich. The daylight bias comes on top of it and is kept apart, so both values are the
    // same in summer and in winter.
    EXPECT_EQ(bias.bias, -60);
    EXPECT_EQ(bias.daylightBias, -60);

    // Half past midnight on New Year's Day moves back over a day, a month and a year at once. The
    // 7 microseconds must survive the move, unlike with AddSeconds.
    ZeDateTime t(2024, 1, 1, 0, 30, 0, 7);
    t.LocalToUtc();
    EXPECT_EQ(Text(t), "2023-12-31 23:30:00.7");
    t.UtcToLocal();
    EXPECT_EQ(Text(t), "2024-01-01 00:30:00.7");
    // The sign picks the direction: 1 moves the value one hour forward in this zone, and -1 takes
    // that back.
    t.ApplyDaylightBias(1);
    EXPECT_EQ(Text(t), "2024-01-01 01:30:00.7");
    t.ApplyDaylightBias(-1);
    EXPECT_EQ(Text(t), "2024-01-01 00:30:00.7");
}

TEST_F(ZeDateTimeZoneTest, SouthernZoneHasDaylightTimeInJanuary)
{
    // Australian Eastern time: standard +10 in July, daylight +11 in January.
    SetZone("AEST-10AEDT,M10.1.0,M4.1.0/3");
    const ZeTimeZoneBias bias = ZeWallClock::GetTimeZoneBias();
    // The standard offset must be found although January has daylight time here. Code that took
    // January for standard time would report -660.
    EXPECT_EQ(bias.bias, -600);
    EXPECT_EQ(bias.daylightBias, -60);
}

TEST_F(ZeDateTimeZoneTest, LocalTimeIsSystemTimeMovedByTheZone)
{
    SetZone("XYZ-5"); // five hours east of UTC, no daylight time
    // Two readings of the system time enclose the local one, so no tolerance is needed. This works
    // as long as both functions cut the clock to the same resolution and the clock is not set back
    // meanwhile.
    const int64_t before = ZeDateTime::GetSystemTime().ToMicroseconds();
    const ZeDateTime local = ZeDateTime::GetLocalTime();
    const int64_t after = ZeDateTime::GetSystemTime().ToMicroseconds();
    const int64_t shift = 5LL * 3600 * 1000000;
    EXPECT_LE(before + shift, local.ToMicroseconds());
    EXPECT_LE(local.ToMicroseconds(), after + shift);
    EXPECT_EQ(local.time.microseconds % 1000, 0);
}

// 30 February must be refused here, although ToFileTime turns the same date into the 28th. The
// setters therefore have a stricter rule than the conversion.
TEST(ZeDateTimeTest, ClockSettersRefuseImpossibleTimes)
{
    // Only times the clock cannot take: a valid one would really set the machine's clock.
    EXPECT_FALSE(ZeDateTime(2023, 2, 30, 10, 0, 0).SetSystemTime());
    EXPECT_FALSE(ZeDateTime(2023, 1, 1, 25, 0, 0).SetLocalTime());
    EXPECT_FALSE(ZeDateTime(2023, 13, 1).SetSystemTime());
}
