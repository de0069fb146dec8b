// Value texts: dates, durations, sizes, levels, frequencies, notes, panning and phase.
#include "core/text/format/ZeValueText.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatScanner.h"
#include "core/text/format/ZeFormatter.h"

#include <cmath>
#include <cstdlib>

namespace
{

constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// Semitones of the key letters a to g.
constexpr int32_t kKeySemitones[7] = {9, 11, 0, 2, 4, 5, 7};

constexpr char16_t kDegreeSign = 0x00B0;

// 12 x log2(hz / 440) and 20 x log10(x) as natural logarithms scaled by constants.
double SemitonesFromA440(double hz) noexcept
{
    return std::log(hz * 0.0022727272727272726) * 17.31234049066756;
}

double AmplitudeToDecibels(double amplitude) noexcept
{
    return std::log(amplitude) * 8.685889638065037;
}

// A whole-number double as an int32; not-a-number and values outside the range saturate, so that
// absurd inputs give odd text instead of undefined conversions.
int32_t SaturateToInt32(double value) noexcept
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

// A number as text with the given decimals (0 rounds to a whole number, ties to even).
ZeString Number(double value, int32_t decimals)
{
    return ZeFormatter("{0}").AddDoubleDecimals(value, decimals);
}

// The note name and octave of n = rounded note number + 1200 (never negative for the callers, so
// the division and remainder need no care for signs).
struct ShiftedNote
{
    int32_t nameIndex;
    int32_t octave;
};

ShiftedNote SplitShiftedNote(int32_t n) noexcept
{
    return {((n % 12) + 12) % 12, n / 12 - 101};
}

// The note position of a frequency, shifted by 1200 semitones: 1269 + 12 x log2(hz / 440) from 1 Hz,
// else 1199 (the note just below note 0 of the shifted scale).
double ShiftedNotePosition(double hz) noexcept
{
    return hz >= 1.0 ? 1269.0 + SemitonesFromA440(hz) : 1199.0;
}

// Reads an optional '-' and decimal digits at pos, wrapping in 32 bits; 0 when there are none.
int32_t ReadSignedNumber(const ZeString& text, int32_t pos) noexcept
{
    bool negative = false;
    if (pos < text.Length() && text[pos] == u'-')
    {
        negative = true;
        ++pos;
    }
    uint32_t value = 0;
    while (pos < text.Length() && text[pos] >= u'0' && text[pos] <= u'9')
    {
        value = value * 10 + static_cast<uint32_t>(text[pos] - u'0');
        ++pos;
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

} // namespace

// ---- Dates and times ----------------------------------------------------------------------------

ZeString FormatDate(const ZeDate& date)
{
    return ZeFormatter("{2}.{1}.{0}").AddInteger(date.year).AddInteger(date.month).AddInteger(date.day);
}

ZeDate ParseDate(const ZeString& text)
{
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    ZeFormatScanner scanner("{2}.{1}.{0}", text);
    scanner.ReadInteger(year).ReadInteger(month).ReadInteger(day);
    if (scanner.GetMatchCount() != 3)
        throw ZeException(ZeString(), ZeString("Not a valid date string."), ZeErrorCode::General);
    ZeDate date;
    date.year = static_cast<int16_t>(year);
    date.month = static_cast<uint8_t>(month);
    date.day = static_cast<uint8_t>(day);
    return date;
}

ZeString FormatTime(int32_t hours, int32_t minutes, int32_t seconds)
{
    return ZeFormatter("{0}:{1;02}:{2;02}").AddInteger(hours).AddInteger(minutes).AddInteger(seconds);
}

ZeString FormatTimeOfDay(const ZeTime& time)
{
    return FormatTime(time.hour, time.minute, time.second);
}

ZeTime ParseTime(const ZeString& text)
{
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    ZeFormatScanner scanner("{0}:{1;02}:{2;02}", text);
    scanner.ReadInteger(hour).ReadInteger(minute).ReadInteger(second);
    const int32_t count = scanner.GetMatchCount();
    ZeTime time;
    if (count >= 1)
        time.hour = static_cast<int8_t>(hour);
    if (count >= 2)
        time.minute = static_cast<int8_t>(minute);
    if (count >= 3)
        time.second = static_cast<int8_t>(second);
    return time;
}

ZeString FormatDateTime(const ZeDateTime& value)
{
    ZeString text = FormatDate(value.date);
    text.AppendChar(u' ');
    text.Append(FormatTimeOfDay(value.time));
    return text;
}

ZeString FormatSecondsAsTime(int64_t seconds)
{
    return ZeFormatter("{0}:{1;02}:{2;02}")
        .AddInteger(seconds / 3600)
        .AddInteger(seconds % 3600 / 60)
        .AddInteger(seconds % 60);
}

ZeString FormatDuration(int64_t seconds)
{
    const int64_t days = seconds / 86400;
    const int64_t hours = seconds % 86400 / 3600;
    const int64_t minutes = seconds % 3600 / 60;
    if (days > 0)
        return ZeFormatter("{0} days, {1} hours").AddInteger(days).AddInteger(hours);
    if (hours > 0)
        return ZeFormatter("{0} hours, {1} min").AddInteger(hours).AddInteger(minutes);
    return ZeFormatter("{0} min, {1} sec").AddInteger(minutes).AddInteger(seconds % 60);
}

ZeString FormatMinutesSeconds(double seconds, bool withMilliseconds)
{
    const int32_t whole = SaturateToInt32(std::trunc(seconds));
    if (!withMilliseconds)
        return ZeFormatter("{0}:{1;02}").AddInteger(whole / 60).AddInteger(whole % 60);
    const int32_t milliseconds = SaturateToInt32(std::trunc((seconds - whole) * 1000.0));
    return ZeFormatter("{0}:{1;02}.{2;03}").AddInteger(whole / 60).AddInteger(whole % 60).AddInteger(milliseconds);
}

ZeString FormatAxisSeconds(int32_t milliseconds, bool allowMilliseconds)
{
    if (milliseconds == 0)
        return ZeString("0 s");
    const int32_t remainder = milliseconds % 1000;
    if (remainder != 0 && allowMilliseconds)
        return ZeFormatter("{0}ms").AddInteger(milliseconds);
    const int32_t wholeSeconds = milliseconds / 1000;
    if (remainder == 0)
        return ZeFormatter("{0} s").AddInteger(wholeSeconds);

    // The fraction's digits from its magnitude; a negative time below one second keeps its sign,
    // which the whole seconds (0) cannot carry.
    ZeString text;
    if (milliseconds < 0 && wholeSeconds == 0)
        text.AppendChar(u'-');
    text.Append(ZeFormatter("{0}").AddInteger(wholeSeconds).GetText());
    const int32_t fraction = std::abs(remainder);
    text.AppendChar(u',');
    text.AppendChar(static_cast<char16_t>(u'0' + fraction / 100));
    if (fraction % 100 != 0)
    {
        text.AppendChar(static_cast<char16_t>(u'0' + fraction / 10 % 10));
        if (fraction % 10 != 0)
            text.AppendChar(static_cast<char16_t>(u'0' + fraction % 10));
    }
    return text;
}

// ---- Sizes, times, distances and ratios ---------------------------------------------------------

ZeString FormatByteSize(int64_t bytes)
{
    if (bytes < 2048)
        return ZeFormatter("{0} B").AddInteger(bytes);
    int64_t size = bytes >> 10;
    if (size < 2048)
        return ZeFormatter("{0} kB").AddInteger(size);
    size >>= 10;
    if (size < 2048)
        return ZeFormatter("{0} MB").AddInteger(size);
    return ZeFormatter("{0} GB").AddInteger(size >> 10);
}

ZeString FormatMilliseconds(double seconds)
{
    const double magnitude = std::fabs(seconds);
    if (magnitude < 1e-10)
        return ZeString("0 ms");
    int32_t decimals = 0;
    if (magnitude < 0.0001)
        decimals = 3;
    else if (magnitude < 0.001)
        decimals = 2;
    else if (magnitude < 0.01)
        decimals = 1;
    return ZeFormatter("{0} ms").AddDoubleDecimals(seconds * 1000.0, decimals);
}

ZeString FormatDelayAsDistance(double seconds)
{
    const double metres = seconds * 330.0;
    const int32_t decimals = metres > 10.0 ? 0 : (metres > 1.0 ? 1 : 2);
    return ZeFormatter("{0} m").AddDoubleDecimals(metres, decimals);
}

ZeString FormatRatioAsPercent(double ratio)
{
    return ZeFormatter(std::fabs(ratio) >= 0.01 ? ZeString("{0.1}%") : ZeString("{0.2}%")).AddDouble(ratio * 100.0);
}

ZeString FormatRatioAsSignedPercent(double ratio)
{
    return ZeFormatter(std::fabs(ratio) >= 0.01 ? ZeString("{0+.1}%") : ZeString("{0+.2}%")).AddDouble(ratio * 100.0);
}

// ---- Levels, frequencies and notes --------------------------------------------------------------

ZeString FormatDecibels(double amplitude)
{
    if (amplitude < 1e-10)
        return ZeString("silence");
    const double decibels = AmplitudeToDecibels(amplitude);
    return ZeFormatter("{0} dB").AddDoubleDecimals(decibels, std::fabs(decibels) >= 10.0 ? 1 : 2);
}

ZeString FormatDecibelsNumber(double amplitude)
{
    if (amplitude < 1e-10)
        return ZeString("-inf");
    const double decibels = AmplitudeToDecibels(amplitude);
    return Number(decibels, std::fabs(decibels) >= 10.0 ? 1 : 2);
}

ZeString FormatDecibelsAbs(double amplitude)
{
    return FormatDecibels(std::fabs(amplitude));
}

ZeString FormatLoudnessUnits(double value)
{
    return ZeFormatter("{0} LU").AddDoubleDecimals(value, 2);
}

ZeString FormatLevel120dB(double position)
{
    return ZeFormatter("{0} dB").AddDoubleDecimals(position * 120.0 - 120.0, 2);
}

ZeString FormatLevel80dB(double position)
{
    return ZeFormatter("{0} dB").AddDoubleDecimals(position * 80.0 - 80.0, 2);
}

ZeString FormatFrequencyWithSeparator(double hz, const ZeString& separator)
{
    const double magnitude = std::fabs(hz);
    ZeString text;
    const char* unit = "Hz";
    if (magnitude < 9.9999e-6)
        text = "0";
    else if (magnitude >= 9999.9999999999)
    {
        text = Number(hz * 0.001, 1);
        unit = "kHz";
    }
    else if (magnitude >= 999.9999999999)
        text = Number(hz, 0);
    else
    {
        int32_t decimals = 4;
        if (magnitude >= 99.9999999999)
            decimals = 1;
        else if (magnitude >= 9.9999999999)
            decimals = 2;
        else if (magnitude >= 0.9999999999)
            decimals = 3;
        text = Number(hz, decimals);
    }
    text.Append(separator);
    text.Append(ZeString::Borrow(unit));
    return text;
}

ZeString FormatFrequency(double hz)
{
    return FormatFrequencyWithSeparator(hz, ZeString(" "));
}

double ParseFrequency(const ZeString& text)
{
    const double value = text.ToDouble();
    return text.FindNoCase(ZeString("kHz")) >= 0 ? value * 1000.0 : value;
}

ZeString FormatNoteName(int32_t note)
{
    // Floor division, so that notes below 0 continue the octaves downward (-1 is B-2).
    const int32_t index = ((note % 12) + 12) % 12;
    const int64_t octave = (static_cast<int64_t>(note) - index) / 12 - 1;
    return ZeFormatter("{0}{1}").AddString(ZeString::Borrow(kNoteNames[index])).AddInteger(octave);
}

int32_t ParseNoteName(const ZeString& text, int32_t offset)
{
    // Reading index Length() gives the terminator 0, so a short text needs no extra tests.
    const char16_t first = text[0];
    if (first >= u'0' && first <= u'9')
    {
        uint32_t value = 0;
        for (int32_t i = 0; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            value = value * 10 + static_cast<uint32_t>(text[i] - u'0');
        return static_cast<int32_t>(static_cast<uint32_t>(offset) + value);
    }
    const char16_t letter = first >= u'A' && first <= u'Z' ? static_cast<char16_t>(first + (u'a' - u'A')) : first;
    if (letter < u'a' || letter > u'g')
        throw ZeException(ZeString(), ZeFormatter("Syntax error: incorrect key {0}").AddString(text),
                          ZeErrorCode::General);
    int32_t semitone = kKeySemitones[letter - u'a'];
    int32_t octavePos = 1;
    if (text[1] == u'#')
    {
        ++semitone;
        octavePos = 2;
    }
    const int32_t octave = ReadSignedNumber(text, octavePos);
    // Wrapping arithmetic: an absurd octave gives an odd note, never undefined behaviour.
    const uint32_t result =
        static_cast<uint32_t>(offset) + 12u * (static_cast<uint32_t>(octave) + 1u) + static_cast<uint32_t>(semitone);
    return static_cast<int32_t>(result);
}

ZeString FormatFrequencyNoteName(double hz)
{
    const double note = hz >= 1.0 ? 69.0 + SemitonesFromA440(hz) : -1.0;
    const ShiftedNote n = SplitShiftedNote(SaturateToInt32(std::nearbyint(note) + 1200.0));
    return ZeFormatter("{0}{1}").AddString(ZeString::Borrow(kNoteNames[n.nameIndex])).AddInteger(n.octave);
}

ZeString FormatFrequencyCents(double hz)
{
    const double position = ShiftedNotePosition(hz);
    const double cents = std::nearbyint((position - std::nearbyint(position)) * 100.0);
    return ZeFormatter("{0+} cents").AddDoubleDecimals(cents, 0);
}

ZeString FormatFrequencyAsNote(double hz)
{
    const double position = ShiftedNotePosition(hz);
    const double rounded = std::nearbyint(position);
    const double cents = std::nearbyint((position - rounded) * 100.0);
    const ShiftedNote n = SplitShiftedNote(SaturateToInt32(rounded));
    return ZeFormatter("{0}{1} ({2+} cents)")
        .AddString(ZeString::Borrow(kNoteNames[n.nameIndex]))
        .AddInteger(n.octave)
        .AddDoubleDecimals(cents, 0);
}

// ---- Panning and phase --------------------------------------------------------------------------

ZeString FormatPanning(double position)
{
    if (std::fabs(position) < 1e-10)
        return ZeString("center");
    if (position > 0.0)
        return ZeFormatter("{0}% right").AddDoubleDecimals(std::nearbyint(position * 100.0), 0);
    return ZeFormatter("{0}% left").AddDoubleDecimals(std::nearbyint(-position * 100.0), 0);
}

ZeString FormatPhase(double phase)
{
    if (std::fabs(phase) >= 1e-10)
        return ZeFormatter("{0}{1} ({2.1}%)")
            .AddDoubleDecimals(std::nearbyint(phase * 360.0), 0)
            .AddChar(kDegreeSign)
            .AddDouble(phase * 100.0);
    return ZeFormatter("0{0} (0%)").AddChar(kDegreeSign);
}
