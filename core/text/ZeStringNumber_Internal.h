// Number text writing and reading shared by ZeString, the formatter and the format scanner.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

namespace ze::detail
{
/// Room for any integer text: 64 binary digits, or 62 pad characters, and a sign.
inline constexpr int32_t kIntegerTextRoom = 72;

/// Room for any floating-point text: 309 integer digits, the point and 9 decimals in fixed form, or
/// up to 127 significant digits with a sign, point and exponent in general form.
inline constexpr int32_t kDoubleTextRoom = 512;

/// Writes the digits of magnitude in base (2 to 16, upper case) into the units before end, padded in
/// front with pad up to width digits (0 to 62; the sign does not count), then '-' when negative.
/// Returns the first written unit. At most 65 units are written, so a buffer of kIntegerTextRoom
/// keeps room in front for one more sign character.
char16_t* WriteInteger(char16_t* end, uint64_t magnitude, bool negative, int32_t base, int32_t width,
                       char16_t pad) noexcept;

/// The magnitude of value; the most negative value has one too.
inline uint64_t Magnitude(int64_t value) noexcept
{
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

/// Writes value into buffer (kDoubleTextRoom bytes) and returns the bytes written. Decimals 0 or
/// less: rounded to the nearest integer, ties to even, never "-0"; 1 to 9: fixed point, values below
/// 0.000001 in magnitude written as 0; 10 and more: that many significant digits in general form.
/// Always '.' as the decimal point, whatever the process locale.
int32_t WriteDouble(char* buffer, double value, int32_t decimals) noexcept;

/// Whether ReadDouble may take a short decimal number the quick, exact way.
enum class DecimalShortcut
{
    Exact, // plain 8-bit decimals of up to 19 significant digits with a normal result, read exactly
    None,  // every number through the full conversion (the reference the shortcut is checked against)
};

/// Reads the number at the start of text as the C library's string-to-double conversion does in the
/// classic C locale, whatever the process locale, with ',' read as '.': blanks, an optional sign, a
/// decimal or "0x" hexadecimal number, "inf", "infinity" or "nan"; it stops at the first character
/// that does not fit (any beyond ASCII), and no number gives 0. Out of range values give infinity or
/// 0. Both shortcuts give the same bits. Throws only when a copy of the text cannot be allocated.
double ReadDouble(ZeTextRef text, DecimalShortcut shortcut);

/// The shortcut on its own: reads the plain decimal number at the start of [p, end) (an optional
/// sign, digits with one '.' or ',' among them, an optional exponent) into value when it has at most
/// 19 significant digits and its correctly rounded value is sure without the full conversion (one
/// exact multiply or divide, or a 128-bit product with a power of five that leaves no doubt), as
/// ReadDouble would read the same 8-bit text; false, and value untouched, else (subnormal and out of
/// range results among them).
bool ReadShortDecimal(const char* p, const char* end, double& value) noexcept;

/// ReadDouble without the shortcut, giving 0 when the copy fails: what ZeString::ToDouble returns
/// once ReadShortDecimal has declined the text (or for 16-bit text).
double ReadNumberInFull(ZeTextRef text) noexcept;

/// Whether an integer text may start with '-'.
enum class IntegerSign
{
    None,     // digits only
    Optional, // one leading '-' negates the value
};

/// Reads digits of radix from the start of text: with radix 10 only '0'-'9', else also 'A'-'F' and
/// 'a'-'f' while their value is below the radix. The value accumulates as value * radix + digit and
/// wraps in 64 bits, so a narrower reader gets the same wrapped value by truncation. count, when
/// given, receives the characters used (a '-' included).
uint64_t ParseInteger(ZeTextRef text, int32_t radix, IntegerSign sign, int32_t* count) noexcept;
} // namespace ze::detail
