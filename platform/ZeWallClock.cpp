// The calendar clock over clock_gettime, gmtime_r, localtime_r, timegm and mktime.
#include "platform/ZeWallClock.h"

#include <time.h>

namespace
{

ZeSystemTime FromTm(const tm& t, long nanoseconds) noexcept
{
    ZeSystemTime s;
    s.year = static_cast<uint16_t>(t.tm_year + 1900);
    s.month = static_cast<uint16_t>(t.tm_mon + 1);
    s.dayOfWeek = static_cast<uint16_t>(t.tm_wday);
    s.day = static_cast<uint16_t>(t.tm_mday);
    s.hour = static_cast<uint16_t>(t.tm_hour);
    s.minute = static_cast<uint16_t>(t.tm_min);
    s.second = static_cast<uint16_t>(t.tm_sec);
    s.milliseconds = static_cast<uint16_t>(nanoseconds / 1000000);
    return s;
}

// Fills a tm from the fields; false when a field is out of its range. The day is checked against
// the month by the caller, after normalisation.
bool ToTm(const ZeSystemTime& s, tm& t) noexcept
{
    if (s.month < 1 || s.month > 12 || s.day < 1 || s.day > 31 || s.hour > 23 || s.minute > 59 || s.second > 59 ||
        s.milliseconds > 999)
        return false;
    t = tm{};
    t.tm_year = static_cast<int>(s.year) - 1900;
    t.tm_mon = s.month - 1;
    t.tm_mday = s.day;
    t.tm_hour = s.hour;
    t.tm_min = s.minute;
    t.tm_sec = s.second;
    return true;
}

bool SetClock(time_t seconds, uint16_t milliseconds) noexcept
{
    timespec ts{};
    ts.tv_sec = seconds;
    ts.tv_nsec = static_cast<long>(milliseconds) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

} // namespace

ZeSystemTime ZeWallClock::GetSystemTime() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    gmtime_r(&ts.tv_sec, &t);
    return FromTm(t, ts.tv_nsec);
}

ZeSystemTime ZeWallClock::GetLocalTime() noexcept
{
    // tzset so that a change of TZ in the environment takes effect, as it would on the next call of
    // localtime.
    tzset();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    return FromTm(t, ts.tv_nsec);
}

bool ZeWallClock::SetSystemTime(const ZeSystemTime& utc) noexcept
{
    tm t{};
    if (!ToTm(utc, t))
        return false;
    const time_t seconds = timegm(&t);
    // timegm normalises an impossible day (31 April) into the next month: refuse it instead.
    if (t.tm_mday != utc.day)
        return false;
    return SetClock(seconds, utc.milliseconds);
}

bool ZeWallClock::SetLocalTime(const ZeSystemTime& local) noexcept
{
    tm t{};
    if (!ToTm(local, t))
        return false;
    tzset();
    t.tm_isdst = -1;
    const time_t seconds = mktime(&t);
    if (seconds == static_cast<time_t>(-1) || t.tm_mday != local.day)
        return false;
    return SetClock(seconds, local.milliseconds);
}

ZeTimeZoneBias ZeWallClock::GetTimeZoneBias() noexcept
{
    tzset();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm now{};
    gmtime_r(&ts.tv_sec, &now);

    // The offsets in the middle of January and of July of this year: one of them is standard time,
    // the other daylight-saving time where the zone has it (in either hemisphere).
    long standardOffset = 0;
    long daylightOffset = 0;
    bool haveStandard = false;
    bool haveDaylight = false;
    static constexpr int kProbeMonths[2] = {0, 6};
    for (const int month : kProbeMonths)
    {
        tm probe{};
        probe.tm_year = now.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 15;
        probe.tm_hour = 12;
        const time_t at = timegm(&probe);
        tm local{};
        if (localtime_r(&at, &local) == nullptr)
            continue;
        if (local.tm_isdst > 0)
        {
            daylightOffset = local.tm_gmtoff;
            haveDaylight = true;
        }
        else if (!haveStandard)
        {
            standardOffset = local.tm_gmtoff;
            haveStandard = true;
        }
    }

    ZeTimeZoneBias result;
    result.bias = static_cast<int32_t>(-standardOffset / 60);
    result.daylightBias =
        haveDaylight && haveStandard ? static_cast<int32_t>(-(daylightOffset - standardOffset) / 60) : 0;
    return result;
}
