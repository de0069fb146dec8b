// Value texts: the short English texts of dates, durations, sizes, levels, frequencies, notes, panning
// and phase that controls and meters show, and the readers of a few of them.
#pragma once

#include "core/ZeDateTime.h"
#include "core/text/ZeString.h"

#include <cstdint>

// Every function returns a new string and keeps no state; any thread. Numbers are written with '.'
// (except the axis labels, which use ','), and "rounded" means to the nearest integer with ties to
// even. Only ParseDate and ParseNoteName throw (ZeException, code 0); all throw std::bad_alloc on heap
// exhaustion.

// ---- Dates and times (day.month.year, no zero-padding of day, month or hours) -------------------

/// "5.3.2024".
ZeString FormatDate(const ZeDate& date);
/// Reads "day.month.year" without range checks; throws ZeException "Not a valid date string." unless
/// all three numbers are there.
ZeDate ParseDate(const ZeString& text);
/// "7:05:09".
ZeString FormatTime(int32_t hours, int32_t minutes, int32_t seconds);
/// FormatTime of the hour, minute and second.
ZeString FormatTimeOfDay(const ZeTime& time);
/// Reads "h:mm:ss" as far as the text goes (hour only, hour and minute, or all three); the rest and
/// the microseconds are 0. Never throws.
ZeTime ParseTime(const ZeString& text);
/// "5.3.2024 7:05:09".
ZeString FormatDateTime(const ZeDateTime& value);
/// "h:mm:ss" of a second count; the hours are not wrapped at 24.
ZeString FormatSecondsAsTime(int64_t seconds);
/// "1 days, 1 hours", "1 hours, 1 min" or "0 min, 59 sec" by the largest unit (no singular forms).
ZeString FormatDuration(int64_t seconds);
/// "1:05", or with milliseconds "1:05.250" (all parts truncated).
ZeString FormatMinutesSeconds(double seconds, bool withMilliseconds);
/// An axis label of a time in milliseconds: "0 s", "2 s", "250ms" (with allowMilliseconds and a
/// fraction of a second), else the seconds with ',' and the fraction without trailing zeros
/// and no unit ("1,5", "1,25", "1,005").
ZeString FormatAxisSeconds(int32_t milliseconds, bool allowMilliseconds);

// ---- Sizes, times, distances and ratios ----------------------------------------------------------

/// "2047 B", "2 kB", "2047 kB", "2 MB", "2047 MB", "2 GB": each unit up to 2047, truncated.
ZeString FormatByteSize(int64_t bytes);
/// A time in seconds as milliseconds: 3, 2 or 1 decimals below 0.1, 1 and 10 ms, else rounded;
/// "0 ms" below 1e-10 s.
ZeString FormatMilliseconds(double seconds);
/// The distance sound travels in the time (330 m/s): rounded above 10 m, 1 decimal above 1 m, else 2.
ZeString FormatDelayAsDistance(double seconds);
/// "12.5%"; 2 decimals below a ratio of 0.01 in magnitude.
ZeString FormatRatioAsPercent(double ratio);
/// As FormatRatioAsPercent with a '+' in front of positive values.
ZeString FormatRatioAsSignedPercent(double ratio);

// ---- Levels, frequencies and notes ---------------------------------------------------------------

/// An amplitude in decibels: "-6.02 dB", "-40.0 dB" (1 decimal from 10 dB in magnitude); "silence"
/// below 1e-10 (every negative amplitude too).
ZeString FormatDecibels(double amplitude);
/// The number of FormatDecibels alone; "-inf" below 1e-10.
ZeString FormatDecibelsNumber(double amplitude);
/// FormatDecibels of the absolute value.
ZeString FormatDecibelsAbs(double amplitude);
/// A loudness in loudness units, 2 decimals: "-3.00 LU".
ZeString FormatLoudnessUnits(double value);
/// A position 0..1 shown as -120..0 dB, 2 decimals: "-60.00 dB" for 0.5.
ZeString FormatLevel120dB(double position);
/// A position 0..1 shown as -80..0 dB, 2 decimals: "-40.00 dB" for 0.5.
ZeString FormatLevel80dB(double position);
/// "440.0 Hz", "1000 Hz", "12.5 kHz"; decimals by magnitude, "0 Hz" for the smallest values.
ZeString FormatFrequency(double hz);
/// As FormatFrequency with the separator between the number and the unit.
ZeString FormatFrequencyWithSeparator(double hz, const ZeString& separator);
/// The number at the start of the text (',' or '.' as the decimal point), times 1000 when the text
/// contains "kHz" in any letter case.
double ParseFrequency(const ZeString& text);
/// "C4" for 60, "A4" for 69, "C-1" for 0 (negative notes continue the octaves downward).
ZeString FormatNoteName(int32_t note);
/// "C4" is 60, "c#4" 61, "A-1" 9, a bare "C" 12; a text starting with a digit is that number; offset
/// is added to the result. Throws ZeException "Syntax error: incorrect key {text}" for a text that
/// starts with neither a digit nor a key letter a to g.
int32_t ParseNoteName(const ZeString& text, int32_t offset);
/// The nearest note of a frequency ("A4" for 440 Hz); "B-2" below 1 Hz.
ZeString FormatFrequencyNoteName(double hz);
/// The distance of a frequency from its nearest note: "+20 cents" for 445 Hz, "0 cents" for 440 Hz.
ZeString FormatFrequencyCents(double hz);
/// "A4 (+20 cents)" for 445 Hz.
ZeString FormatFrequencyAsNote(double hz);

// ---- Panning and phase ---------------------------------------------------------------------------

/// "center", "50% right", "25% left" (-1 left to 1 right).
ZeString FormatPanning(double position);
/// A phase in cycles: "90° (25.0%)"; "0° (0%)" below 1e-10 in magnitude.
ZeString FormatPhase(double phase);
