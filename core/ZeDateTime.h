// ZeDate, ZeTime and ZeDateTime: calendar values, day and second counts, text forms and file times.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

struct ZeSystemTime;

/// A time of day with microseconds. A plain value; the conversions do not check the fields.
struct ZeTime
{
    int8_t hour = 0;          ///< 0-23
    int8_t minute = 0;        ///< 0-59
    int8_t second = 0;        ///< 0-59
    int32_t microseconds = 0; ///< 0-999999

    bool operator==(const ZeTime&) const = default;

    /// "07:05:03", or with the fraction "07:05:03.500" for 500 microseconds (the microseconds as a
    /// plain number, not padded to six digits).
    ZeString ToText(bool withFraction = false) const;
    /// Reads "hh:mm:ss.micro"; the fields the text does not reach keep their values.
    void Parse(const ZeString& text);
    /// "070503".
    ZeString ToCompactText() const;
    /// Reads "hhmmss" written by ToCompactText; the fields the text does not reach keep their values.
    void ParseCompact(const ZeString& text);
};

/// A date of the proleptic Gregorian calendar; a new date is 1980-01-01. Day counts are int32 with
/// day 0 on 1 January of year 1. A plain value; the conversions do not check the fields (a day of 40
/// counts 40 days into the month).
struct ZeDate
{
    int16_t year = 1980; ///< 1 and up
    uint8_t month = 1;   ///< 1-12
    uint8_t day = 1;     ///< 1-31

    /// The last day FromDays can represent: 32767-12-31.
    static constexpr int32_t kMaxDays = 11967899;

    bool operator==(const ZeDate&) const = default;

    /// True for years above 0 divisible by 4 and not by 100 unless by 400.
    static bool IsLeapYear(int32_t year) noexcept;
    bool IsLeapYear() const noexcept { return IsLeapYear(year); }
    /// 0-based day of the year; the month is clamped to 1-12 first.
    int32_t GetDayOfYear() const noexcept;
    /// Sets month and day from a 0-based day of this date's year.
    void SetDayOfYear(int32_t dayOfYear) noexcept;
    /// Days since 1 January of year 1.
    int32_t ToDays() const noexcept;
    /// The date whose ToDays is n; a negative n gives 0001-01-01 and one above kMaxDays 32767-12-31.
    void FromDays(int32_t n) noexcept;
    /// Days since 1 January of baseYear.
    int32_t ToDaysSince(int32_t baseYear) const noexcept;
    /// The date whose ToDaysSince(baseYear) is n (clamped as FromDays).
    void FromDaysSince(int32_t n, int32_t baseYear) noexcept;
    /// 0 Monday to 6 Sunday.
    int32_t GetDayOfWeek() const noexcept;

    /// "2024-02-29".
    ZeString ToText() const;
    /// Reads "yyyy-mm-dd"; the fields the text does not reach keep their values.
    void Parse(const ZeString& text);
    /// "20240229".
    ZeString ToCompactText() const;
    /// Reads "yyyymmdd" written by ToCompactText; the fields the text does not reach keep their values.
    void ParseCompact(const ZeString& text);
};

/// A date and a time of day; a new value is 1980-01-01 00:00:00.000000.
///
/// Converts to and from counts of seconds and microseconds (int64) since 1 January of year 1 or of a
/// chosen year, to and from file times (100-nanosecond units since 1601-01-01 UTC), reads and sets the
/// system clock and applies the time-zone bias. Negative counts are clamped to 0001-01-01 00:00:00.
///
/// A plain value of any thread. Parse throws ZeException "Invalid datetime format." (code 0); nothing
/// else throws except on heap exhaustion.
struct ZeDateTime
{
    ZeTime time;
    ZeDate date;

    /// File time of 1970-01-01 00:00:00 UTC, the start of POSIX time.
    static constexpr uint64_t kFileTimeOfUnixEpoch = 116444736000000000ull;

    ZeDateTime() = default;
    ZeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0, int32_t second = 0,
               int32_t microseconds = 0) noexcept;

    bool operator==(const ZeDateTime&) const = default;

    /// The current UTC time (milliseconds stored as microseconds).
    static ZeDateTime GetSystemTime() noexcept;
    /// The current local time.
    static ZeDateTime GetLocalTime() noexcept;
    /// Sets the system clock to this UTC time; false when the system refuses (no right to, bad date).
    bool SetSystemTime() const noexcept;
    /// Sets the system clock to this local time; false when the system refuses.
    bool SetLocalTime() const noexcept;
    /// Field by field; milliseconds x 1000 become the microseconds.
    void FromSystemTime(const ZeSystemTime& systemTime) noexcept;
    /// Field by field; day of week 0, milliseconds = microseconds / 1000.
    ZeSystemTime ToSystemTime() const noexcept;

    /// Seconds since 1 January of year 1 (the microseconds are left out).
    int64_t ToSeconds() const noexcept;
    /// Sets the value from a second count; microseconds 0.
    void FromSeconds(int64_t seconds) noexcept;
    int64_t ToSecondsSince(int32_t baseYear) const noexcept;
    void FromSecondsSince(int64_t seconds, int32_t baseYear) noexcept;
    /// Microseconds since 1 January of year 1.
    int64_t ToMicroseconds() const noexcept;
    void FromMicroseconds(int64_t microseconds) noexcept;
    int64_t ToMicrosecondsSince(int32_t baseYear) const noexcept;
    void FromMicrosecondsSince(int64_t microseconds, int32_t baseYear) noexcept;

    /// Adds n seconds in place; the microseconds become 0.
    void AddSeconds(int64_t n) noexcept;
    /// A copy with n seconds added.
    ZeDateTime PlusSeconds(int64_t n) const noexcept;
    /// -1, 0 or 1 by the microsecond counts.
    int32_t Compare(const ZeDateTime& other) const noexcept;

    /// Adds the time zone's standard bias (local to UTC, without daylight-saving time).
    void LocalToUtc() noexcept;
    /// Subtracts the time zone's standard bias.
    void UtcToLocal() noexcept;
    /// Subtracts sign x the daylight bias (sign 1 turns standard local time into daylight time).
    void ApplyDaylightBias(int32_t sign) noexcept;

    /// "2024-02-29 07:05:03".
    ZeString ToText() const;
    /// "20240229 070503", or with underscores "2024_02_29 07_05_03".
    ZeString ToCompactText(bool underscores) const;
    /// Reads "yyyy-mm-dd hh:mm:ss[.micro]" (trimmed); what the text leaves out keeps the defaults
    /// 1980-01-01 00:00:00.0. Throws ZeException "Invalid datetime format." when there is no space.
    static ZeDateTime Parse(const ZeString& text);

    /// The file time of this value taken as UTC (the fraction of the second is dropped). An
    /// impossible day (31 April) is lowered by up to three days until the date exists; when none
    /// does (a year before 1601 or after 30827, a bad month or time field) the result is 0.
    uint64_t ToFileTime() const noexcept;
    /// Sets the value from a file time (milliseconds kept as microseconds); false, and the value
    /// unchanged, for a file time of 2^63 or more.
    bool FromFileTime(uint64_t fileTime) noexcept;
};

/// Records a millisecond tick at construction for a measurement of the time up to its destruction.
/// The elapsed time goes to the diagnostic log hook, which does nothing. One thread.
class ZeTimeProbe
{
public:
    ZeTimeProbe(const ZeString& name, int64_t value);
    ZeTimeProbe(const ZeTimeProbe&) = delete;
    ZeTimeProbe& operator=(const ZeTimeProbe&) = delete;
    ~ZeTimeProbe();

    const ZeString& GetName() const noexcept { return m_name; }
    int64_t GetValue() const noexcept { return m_value; }
    /// Milliseconds since construction (wrapping in 32 bits).
    uint32_t GetElapsedMilliseconds() const noexcept;

private:
    uint32_t m_startTick;
    ZeString m_name;
    int64_t m_value;
};
