// The calendar clock: the current UTC and local time, setting the clock, and the time-zone biases.
#pragma once

#include <cstdint>

/// A broken-down calendar time as the clock gives and takes it (year 1601 and later in practice).
struct ZeSystemTime
{
    uint16_t year = 0;
    uint16_t month = 0;     ///< 1-12
    uint16_t dayOfWeek = 0; ///< 0 Sunday to 6 Saturday; ignored when setting the clock
    uint16_t day = 0;       ///< 1-31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

/// The process's time zone in minutes, with the sign convention UTC = local + bias.
struct ZeTimeZoneBias
{
    int32_t bias = 0;         ///< standard-time bias (Central Europe: -60)
    int32_t daylightBias = 0; ///< added to bias while daylight-saving time is in force (usually -60, 0 without it)
};

/// The system's wall clock (clock_gettime, gmtime_r, localtime_r). Any thread; nothing throws.
class ZeWallClock
{
public:
    /// The current time in UTC.
    static ZeSystemTime GetSystemTime() noexcept;
    /// The current time in the process's time zone (TZ).
    static ZeSystemTime GetLocalTime() noexcept;
    /// Sets the system clock from a UTC time; false when the time is invalid or the process may not
    /// change the clock.
    static bool SetSystemTime(const ZeSystemTime& utc) noexcept;
    /// Sets the system clock from a local time; false as SetSystemTime.
    static bool SetLocalTime(const ZeSystemTime& local) noexcept;
    /// The time-zone biases of the process's time zone for the current year.
    static ZeTimeZoneBias GetTimeZoneBias() noexcept;
};
