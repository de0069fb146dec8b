// ZeDate, ZeTime and ZeDateTime: day counts, second and microsecond counts, text forms, file times.
#include "core/ZeDateTime.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatScanner.h"
#include "core/text/format/ZeFormatter.h"
#include "platform/ZeClock.h"
#include "platform/ZeWallClock.h"

#include <algorithm>

namespace
{

// Days before each month.
constexpr int32_t kCommonYearTable[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// From March on each entry is one above the common-year entry: 1 March is day 60 here and day 59
// there.
constexpr int32_t kLeapYearTable[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kMicrosecondsPerSecond = 1000000;
// 86,400,000,000 does not fit in 32 bits, so products with it must be formed in int64_t.
constexpr int64_t kMicrosecondsPerDay = kSecondsPerDay * kMicrosecondsPerSecond;

// The largest second and microsecond counts: the last moment of 32767-12-31.
constexpr int64_t kMaxSeconds = (static_cast<int64_t>(ZeDate::kMaxDays) + 1) * kSecondsPerDay - 1;
// About 1.03e18, a ninth of what int64_t holds, so a count in range can take a time-zone bias
// without overflowing.
constexpr int64_t kMaxMicroseconds = (static_cast<int64_t>(ZeDate::kMaxDays) + 1) * kMicrosecondsPerDay - 1;

// File times count 100-nanosecond units from 1601-01-01; the date range a file time may hold is
// that of the Windows conversion (years 1601 to 30827).
constexpr int64_t kTicksPerSecond = 10000000;
// Serves both as the lowest year FileTimeOf accepts and as the year from which file times count
// their days.
constexpr int32_t kFirstFileTimeYear = 1601;
constexpr int32_t kLastFileTimeYear = 30827;

const int32_t* DayTable(int32_t year) noexcept
{
    return ZeDate::IsLeapYear(year) ? kLeapYearTable : kCommonYearTable;
}

// Days from 1 January of year 1 to 1 January of the year.
constexpr int64_t DaysBeforeYear(int64_t year) noexcept
{
    // Counts the complete years before this one: one leap day per fourth year, less the centuries,
    // plus the 400th years. For 1601, y is 1600 and the sum is 584000 + 400 - 16 + 4 = 584388.
    const int64_t y = year - 1;
    return 365 * y + y / 4 - y / 100 + y / 400;
}
// Ties the constant in the header to this formula: the day before 1 January 32768 is the last one
// whose year fits the int16_t field.
static_assert(DaysBeforeYear(32768) - 1 == ZeDate::kMaxDays);

int64_t SaturatingAdd(int64_t a, int64_t b) noexcept
{
    int64_t sum = 0;
    // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

// The date of a day count of any size, clamped to the days a ZeDate can hold. Walks the 400-, 100-,
// 4- and 1-year cycles of the calendar, so the year comes out exactly without a search.
void SetDateFromDays(ZeDate& date, int64_t n) noexcept
{
    // Clamping first keeps the remainders below from going negative and the year within int16_t.
    n = std::clamp<int64_t>(n, 0, ZeDate::kMaxDays);
    // 400 years have 146097 days. Day 146096 shows both caps at work: 36524 goes into it 4 times,
    // capped to 3, leaving 36524; 24 four-year cycles leave 1460; 365 goes into that 4 times,
    // capped to 3, leaving 365. The result is year 300 + 96 + 3 + 1 = 400, day 365, which is 31
    // December.
    const int64_t cycles400 = n / 146097;
    int64_t rest = n % 146097;
    const int64_t cycles100 = std::min<int64_t>(rest / 36524, 3); // the 400th year's leap day stays in the last century
    rest -= cycles100 * 36524;
    // No cap is needed here: the largest remainder, 36524, gives 24, so the result stays inside
    // the century.
    const int64_t cycles4 = rest / 1461;
    rest -= cycles4 * 1461;
    const int64_t years = std::min<int64_t>(rest / 365, 3); // the leap day stays in the fourth year
    rest -= years * 365;
    date.year = static_cast<int16_t>(400 * cycles400 + 100 * cycles100 + 4 * cycles4 + years + 1);
    // The year must be stored before this call, because SetDayOfYear picks its month table by it.
    date.SetDayOfYear(static_cast<int32_t>(rest));
}

// Days in the month of a date, for the file-time check; 0 for a month outside 1-12.
int32_t DaysInMonth(int32_t year, int32_t month) noexcept
{
    // Guards the array index; the 0 also makes FileTimeOf reject every day of such a month.
    if (month < 1 || month > 12)
        return 0;
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[month - 1] + (month == 2 && ZeDate::IsLeapYear(year) ? 1 : 0);
}

// The file time of the fields (fraction of the second dropped), or -1 when they name no moment the
// file-time conversion accepts.
int64_t FileTimeOf(const ZeDate& date, const ZeTime& time, int32_t day) noexcept
{
    // The checks come before the day count because ToDays would clamp a bad month and run a day
    // too many into the next month, giving a plausible but different moment.
    if (date.year < kFirstFileTimeYear || date.year > kLastFileTimeYear || day < 1 ||
        day > DaysInMonth(date.year, date.month) || time.hour < 0 || time.hour > 23 || time.minute < 0 ||
        time.minute > 59 || time.second < 0 || time.second > 59)
        return -1;
    // The day under trial may be lower than the stored one, so it goes into a copy and the
    // caller's date stays as it is.
    ZeDate exact = date;
    exact.day = static_cast<uint8_t>(day);
    // Moves the origin from year 1 to 1601. For 1970-01-01 this is 719162 - 584388 = 134774 days,
    // which gives kFileTimeOfUnixEpoch.
    const int64_t days = exact.ToDays() - DaysBeforeYear(kFirstFileTimeYear);
    const int64_t seconds = days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
    // Never negative, as the year is at least 1601, so -1 stays free to mean failure. The upper
    // year limit keeps the product below 2^63, a tick count reached only in 30828.
    return seconds * kTicksPerSecond;
}

// Reads up to width decimal digits at pos; false (nothing read) when there is no digit there.
bool ReadFixedDigits(const ZeString& text, int32_t& pos, int32_t width, int32_t& value) noexcept
{
    int32_t result = 0;
    int32_t used = 0;
    // The width is a maximum: a lone "7" read with width 2 gives 7. pos ends just after the last
    // digit taken, ready for the next field.
    while (used < width && pos < text.Length() && text[pos] >= u'0' && text[pos] <= u'9')
    {
        result = result * 10 + (text[pos] - u'0');
        ++pos;
        ++used;
    }
    if (used == 0)
        return false;
    value = result;
    return true;
}

} // namespace

// ---- ZeTime -------------------------------------------------------------------------------------

ZeString ZeTime::ToText(bool withFraction) const
{
    if (withFraction)
        return ZeFormatter("{0:02}:{1:02}:{2:02}.{3}")
            .AddInteger(hour)
            .AddInteger(minute)
            .AddInteger(second)
            .AddInteger(microseconds);
    return ZeFormatter("{0:02}:{1:02}:{2:02}").AddInteger(hour).AddInteger(minute).AddInteger(second);
}

void ZeTime::Parse(const ZeString& text)
{
    // The scanner stores a field only when it reaches it, so the others keep their values.
    uint8_t h = static_cast<uint8_t>(hour);
    uint8_t m = static_cast<uint8_t>(minute);
    uint8_t s = static_cast<uint8_t>(second);
    int32_t us = microseconds;
    ZeFormatScanner("{0:02}:{1:02}:{2:02}.{3}", text).ReadByte(h).ReadByte(m).ReadByte(s).ReadInteger(us);
    // Written back unconditionally: a field the scanner did not reach passes through uint8_t and
    // back unchanged, even a negative one (-1 becomes 255, then -1 again).
    hour = static_cast<int8_t>(h);
    minute = static_cast<int8_t>(m);
    second = static_cast<int8_t>(s);
    microseconds = us;
}

ZeString ZeTime::ToCompactText() const
{
    // ParseCompact cuts the text by these two-digit widths, so the pattern and the widths there
    // must change together.
    return ZeFormatter("{0:02}{1:02}{2:02}").AddInteger(hour).AddInteger(minute).AddInteger(second);
}

void ZeTime::ParseCompact(const ZeString& text)
{
    // Fields without separators are cut by their widths; a pattern scan would give all the digits to
    // the first field.
    int32_t pos = 0;
    int32_t value = 0;
    if (!ReadFixedDigits(text, pos, 2, value))
        return;
    // Each field is stored as soon as it is read, so "0705" sets hour and minute and leaves the
    // second. Two digits give at most 99, which fits int8_t; the range of the field is not
    // checked.
    hour = static_cast<int8_t>(value);
    if (!ReadFixedDigits(text, pos, 2, value))
        return;
    minute = static_cast<int8_t>(value);
    if (ReadFixedDigits(text, pos, 2, value))
        second = static_cast<int8_t>(value);
}

// ---- ZeDate -------------------------------------------------------------------------------------

bool ZeDate::IsLeapYear(int32_t year) noexcept
{
    // Year 0 and negative years count as common years; 1900 is a common year, 2000 a leap year.
    return year > 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t ZeDate::GetDayOfYear() const noexcept
{
    // Keeps the table index valid for whatever the month byte holds.
    const int32_t m = std::clamp<int32_t>(month, 1, 12);
    // The day is not checked, so an impossible one runs on into the next month: 31 April gives 90
    // + 31 - 1 = 120, the same as 1 May.
    return DayTable(year)[m - 1] + day - 1;
}

void ZeDate::SetDayOfYear(int32_t dayOfYear) noexcept
{
    const int32_t* table = DayTable(year);
    // The month estimate is capped at 12 so that a day beyond the year's end cannot index past the
    // table; such a day then counts on into December.
    int32_t m = std::clamp(dayOfYear / 31 + 1, 1, 12);
    // No month exceeds 31 days, so the estimate is never too late and stepping forward is enough.
    // Day 59 starts at month 2: a common year has table[2] = 59 and moves on to 1 March, a leap
    // year has 60 and stays at 29 February.
    while (m < 12 && dayOfYear >= table[m])
        ++m;
    month = static_cast<uint8_t>(m);
    day = static_cast<uint8_t>(dayOfYear - table[m - 1] + 1);
}

int32_t ZeDate::ToDays() const noexcept
{
    return static_cast<int32_t>(DaysBeforeYear(year) + GetDayOfYear());
}

void ZeDate::FromDays(int32_t n) noexcept
{
    SetDateFromDays(*this, n);
}

int32_t ZeDate::ToDaysSince(int32_t baseYear) const noexcept
{
    // Negative for a date before baseYear.
    return static_cast<int32_t>(ToDays() - DaysBeforeYear(baseYear));
}

void ZeDate::FromDaysSince(int32_t n, int32_t baseYear) noexcept
{
    // DaysBeforeYear returns int64_t, so the sum is formed in 64 bits and cannot wrap before it is
    // clamped.
    SetDateFromDays(*this, n + DaysBeforeYear(baseYear));
}

int32_t ZeDate::GetDayOfWeek() const noexcept
{
    // Day 0, 1 January of year 1, is a Monday. 2024-02-29 is day 738944, which leaves 3, a
    // Thursday. The range 0 to 6 holds for years from 1 up, whose counts are not negative.
    return ToDays() % 7;
}

ZeString ZeDate::ToText() const
{
    return ZeFormatter("{0:04}-{1:02}-{2:02}").AddInteger(year).AddInteger(month).AddInteger(day);
}

void ZeDate::Parse(const ZeString& text)
{
    // The scanner writes straight into the members, as their types match its readers;
    // ZeTime::Parse needs local copies for its signed fields.
    ZeFormatScanner("{0:04}-{1:02}-{2:02}", text).ReadShort(year).ReadByte(month).ReadByte(day);
}

ZeString ZeDate::ToCompactText() const
{
    // A year of up to four digits makes eight digits in all, which ParseCompact cuts as four, two
    // and two.
    return ZeFormatter("{0:04}{1:02}{2:02}").AddInteger(year).AddInteger(month).AddInteger(day);
}

void ZeDate::ParseCompact(const ZeString& text)
{
    int32_t pos = 0;
    int32_t value = 0;
    if (!ReadFixedDigits(text, pos, 4, value))
        return;
    // Stored before the month is looked for, so "2024" alone changes the year and keeps month and
    // day.
    year = static_cast<int16_t>(value);
    if (!ReadFixedDigits(text, pos, 2, value))
        return;
    month = static_cast<uint8_t>(value);
    if (ReadFixedDigits(text, pos, 2, value))
        day = static_cast<uint8_t>(value);
}

// ---- ZeDateTime ---------------------------------------------------------------------------------

ZeDateTime::ZeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                       int32_t microseconds) noexcept
{
    // The arguments are narrowed without a range check, so the caller must pass values that fit
    // the fields. A day such as 31 April is kept as given.
    date.year = static_cast<int16_t>(year);
    date.month = static_cast<uint8_t>(month);
    date.day = static_cast<uint8_t>(day);
    time.hour = static_cast<int8_t>(hour);
    time.minute = static_cast<int8_t>(minute);
    time.second = static_cast<int8_t>(second);
    time.microseconds = microseconds;
}

ZeDateTime ZeDateTime::GetSystemTime() noexcept
{
    ZeDateTime value;
    value.FromSystemTime(ZeWallClock::GetSystemTime());
    return value;
}

ZeDateTime ZeDateTime::GetLocalTime() noexcept
{
    ZeDateTime value;
    value.FromSystemTime(ZeWallClock::GetLocalTime());
    return value;
}

bool ZeDateTime::SetSystemTime() const noexcept
{
    return ZeWallClock::SetSystemTime(ToSystemTime());
}

bool ZeDateTime::SetLocalTime() const noexcept
{
    return ZeWallClock::SetLocalTime(ToSystemTime());
}

void ZeDateTime::FromSystemTime(const ZeSystemTime& systemTime) noexcept
{
    date.year = static_cast<int16_t>(systemTime.year);
    date.month = static_cast<uint8_t>(systemTime.month);
    date.day = static_cast<uint8_t>(systemTime.day);
    time.hour = static_cast<int8_t>(systemTime.hour);
    time.minute = static_cast<int8_t>(systemTime.minute);
    time.second = static_cast<int8_t>(systemTime.second);
    time.microseconds = systemTime.milliseconds * 1000;
}

ZeSystemTime ZeDateTime::ToSystemTime() const noexcept
{
    ZeSystemTime s;
    s.year = static_cast<uint16_t>(date.year);
    s.month = date.month;
    s.dayOfWeek = 0;
    s.day = date.day;
    s.hour = static_cast<uint16_t>(time.hour);
    s.minute = static_cast<uint16_t>(time.minute);
    s.second = static_cast<uint16_t>(time.second);
    // Truncates: 1999 microseconds become 1 millisecond, so a trip through ZeSystemTime loses what
    // lies below a millisecond.
    s.milliseconds = static_cast<uint16_t>(time.microseconds / 1000);
    return s;
}

int64_t ZeDateTime::ToSeconds() const noexcept
{
    // The cast comes before the multiplication because days times 86400 passes the int32_t range
    // after 24855 days.
    return static_cast<int64_t>(date.ToDays()) * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
}

void ZeDateTime::FromSeconds(int64_t seconds) noexcept
{
    const int64_t s = std::clamp<int64_t>(seconds, 0, kMaxSeconds);
    const int64_t r = s % kSecondsPerDay;
    // For r = 25503: 25503 / 3600 = 7, 425 % 60 = 5 and 25503 % 60 = 3, so 07:05:03.
    time.hour = static_cast<int8_t>(r / 3600);
    time.minute = static_cast<int8_t>((r / 60) % 60);
    time.second = static_cast<int8_t>(r % 60);
    time.microseconds = 0;
    SetDateFromDays(date, s / kSecondsPerDay);
}

int64_t ZeDateTime::ToSecondsSince(int32_t baseYear) const noexcept
{
    // Negative for a value before baseYear. With 1970 and a UTC value this is the POSIX time.
    return ToSeconds() - DaysBeforeYear(baseYear) * kSecondsPerDay;
}

void ZeDateTime::FromSecondsSince(int64_t seconds, int32_t baseYear) noexcept
{
    // An extreme count saturates here and is then clamped by FromSeconds; a wrapped sum would
    // change sign and land at the opposite end of the calendar.
    FromSeconds(SaturatingAdd(seconds, DaysBeforeYear(baseYear) * kSecondsPerDay));
}

int64_t ZeDateTime::ToMicroseconds() const noexcept
{
    return ToSeconds() * kMicrosecondsPerSecond + time.microseconds;
}

void ZeDateTime::FromMicroseconds(int64_t microseconds) noexcept
{
    const int64_t u = std::clamp<int64_t>(microseconds, 0, kMaxMicroseconds);
    const int64_t r = (u % kMicrosecondsPerDay) / kMicrosecondsPerSecond;
    time.hour = static_cast<int8_t>(r / 3600);
    time.minute = static_cast<int8_t>((r / 60) % 60);
    time.second = static_cast<int8_t>(r % 60);
    // A day is a whole number of seconds, so the fraction can be taken from the full count without
    // removing the days first.
    time.microseconds = static_cast<int32_t>(u % kMicrosecondsPerSecond);
    SetDateFromDays(date, u / kMicrosecondsPerDay);
}

int64_t ZeDateTime::ToMicrosecondsSince(int32_t baseYear) const noexcept
{
    return ToMicroseconds() - DaysBeforeYear(baseYear) * kMicrosecondsPerDay;
}

void ZeDateTime::FromMicrosecondsSince(int64_t microseconds, int32_t baseYear) noexcept
{
    FromMicroseconds(SaturatingAdd(microseconds, DaysBeforeYear(baseYear) * kMicrosecondsPerDay));
}

void ZeDateTime::AddSeconds(int64_t n) noexcept
{
    // Going through the count also normalises the fields: even with n = 0 the fraction is cleared
    // and 2023-02-30 becomes 2023-03-02.
    FromSeconds(SaturatingAdd(ToSeconds(), n));
}

ZeDateTime ZeDateTime::PlusSeconds(int64_t n) const noexcept
{
    ZeDateTime result = *this;
    result.AddSeconds(n);
    return result;
}

int32_t ZeDateTime::Compare(const ZeDateTime& other) const noexcept
{
    // Counts are compared, not fields, so 31 April and 1 May at the same time give 0 here although
    // operator== tells them apart.
    const int64_t a = ToMicroseconds();
    const int64_t b = other.ToMicroseconds();
    return a < b ? -1 : (a > b ? 1 : 0);
}

void ZeDateTime::LocalToUtc() noexcept
{
    // The bias is in minutes; held as int64_t, it keeps the product below in 64 bits. With a bias
    // of -60, local 12:00 becomes 11:00 UTC.
    const int64_t bias = ZeWallClock::GetTimeZoneBias().bias;
    FromMicroseconds(ToMicroseconds() + bias * 60 * kMicrosecondsPerSecond);
}

void ZeDateTime::UtcToLocal() noexcept
{
    const int64_t bias = ZeWallClock::GetTimeZoneBias().bias;
    FromMicroseconds(ToMicroseconds() - bias * 60 * kMicrosecondsPerSecond);
}

void ZeDateTime::ApplyDaylightBias(int32_t sign) noexcept
{
    const int64_t daylightBias = ZeWallClock::GetTimeZoneBias().daylightBias;
    // With a daylight bias of -60, sign 1 moves the value an hour forward and sign -1 moves it
    // back.
    FromMicroseconds(ToMicroseconds() - sign * daylightBias * 60 * kMicrosecondsPerSecond);
}

ZeString ZeDateTime::ToText() const
{
    ZeString text = date.ToText();
    text.AppendChar(u' ');
    // The fraction is left out, so a value read back from this text by Parse has 0 microseconds.
    text.Append(time.ToText(false));
    return text;
}

ZeString ZeDateTime::ToCompactText(bool underscores) const
{
    // Both patterns take the same six arguments in the same order and keep the blank between date
    // and time.
    ZeFormatter formatter(underscores ? ZeString("{0:04}_{1:02}_{2:02} {3:02}_{4:02}_{5:02}")
                                      : ZeString("{0:04}{1:02}{2:02} {3:02}{4:02}{5:02}"));
    return formatter.AddInteger(date.year)
        .AddInteger(date.month)
        .AddInteger(date.day)
        .AddInteger(time.hour)
        .AddInteger(time.minute)
        .AddInteger(time.second);
}

ZeDateTime ZeDateTime::Parse(const ZeString& text)
{
    ZeString trimmed = text;
    // Trimmed before the search, since a leading blank would otherwise be taken for the separator
    // and leave the date part empty.
    trimmed.Trim();
    const int32_t space = trimmed.FindChar(u' ');
    if (space < 0)
        throw ZeException(ZeString(), ZeString("Invalid datetime format."), ZeErrorCode::General);

    ZeDateTime value;
    // The two parsers keep fields they do not reach, so these starting values show through for a
    // shortened text. Only a missing space throws.
    value.date = ZeDate();
    value.date.Parse(trimmed.Mid(0, space));
    value.time = ZeTime();
    value.time.Parse(trimmed.Mid(space + 1, trimmed.Length()));
    return value;
}

uint64_t ZeDateTime::ToFileTime() const noexcept
{
    // An impossible day (31 April, 30 February) is lowered a day at a time, at most three times.
    for (int32_t attempt = 0; attempt < 4; ++attempt)
    {
        // Attempt 0 tries the date as it stands. 31 February 2023 fails as 31, 30 and 29 and is
        // accepted as 28 on the last attempt. A bad year, month or time field fails all four.
        const int64_t ticks = FileTimeOf(date, time, date.day - attempt);
        if (ticks >= 0)
            return static_cast<uint64_t>(ticks);
    }
    // 1601-01-01 00:00:00 also has file time 0, so the result alone does not tell that moment from
    // a failure.
    return 0;
}

bool ZeDateTime::FromFileTime(uint64_t fileTime) noexcept
{
    // Tested before any field is written, which keeps the value unchanged on failure, and before
    // the cast, which would turn such a count negative.
    if (fileTime >= (uint64_t(1) << 63))
        return false;
    const int64_t ticks = static_cast<int64_t>(fileTime);
    const int64_t seconds = ticks / kTicksPerSecond;
    const int64_t r = seconds % kSecondsPerDay;
    time.hour = static_cast<int8_t>(r / 3600);
    time.minute = static_cast<int8_t>((r / 60) % 60);
    time.second = static_cast<int8_t>(r % 60);
    // 10000 ticks make a millisecond: 12345678 ticks are 1234 ms, so the second is 1 and the
    // microseconds are 234000.
    time.microseconds = static_cast<int32_t>((ticks / 10000) % 1000) * 1000;
    SetDateFromDays(date, DaysBeforeYear(kFirstFileTimeYear) + seconds / kSecondsPerDay);
    return true;
}

// ---- ZeTimeProbe --------------------------------------------------------------------------------

ZeTimeProbe::ZeTimeProbe(const ZeString& name, int64_t value)
    : m_startTick(static_cast<uint32_t>(ZeClock::MonotonicMilliseconds()))
    , m_name(name)
    , m_value(value)
{
}

ZeTimeProbe::~ZeTimeProbe() = default;

uint32_t ZeTimeProbe::GetElapsedMilliseconds() const noexcept
{
    // Unsigned subtraction stays right when the tick wraps between the two readings: from
    // 0xFFFFFFF0 to 0x10 gives 32. Spans of 2^32 ms, about 49.7 days, start again from 0.
    return static_cast<uint32_t>(ZeClock::MonotonicMilliseconds()) - m_startTick;
}
