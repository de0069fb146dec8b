// The framework's BASE64 dialect and hexadecimal pairs, turning bytes into text and back.
#pragma once

#include "core/ZeMemoryBlock.h"
#include "core/ZeString.h"

#include <cstdint>

namespace ze::detail
{
/// The dialect's alphabet: values 0 to 63 are A-Z, a-z, 0-9, '+' and '-' (a minus, not a slash).
inline constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

/// Appends the BASE64 text of size bytes: four characters per group of three bytes; a last
/// group of one byte gives two characters and "==", one of two bytes three characters and "=".
void AppendBase64(ZeString& text, const uint8_t* data, int64_t size);

/// Decodes the BASE64 characters of text from start on. A line feed is skipped; '=' ends the data;
/// any other character outside the alphabet ends it at once and drops the group it began. At the
/// end of the text or at '=', a begun group of two or three characters gives one or two bytes.
/// Never throws for bad input (invalid text just ends the data).
ZeMemoryBlock DecodeBase64(ZeTextRef text, int32_t start);

/// The bytes of hexadecimal digit pairs (first digit high; an odd last character is ignored).
/// Throws ZeException "Invalid character to be converted to a number." (code 0) at a character
/// that is no hexadecimal digit.
ZeMemoryBlock DecodeHexPairs(ZeTextRef text);

/// The bytes a text stands for, as a stream's BASE64 text writer decodes them: an empty text gives
/// none; with marked set, a text starting with '$' is BASE64 after the '$' and any other text is
/// hexadecimal pairs; without it the whole text is BASE64.
ZeMemoryBlock DecodeBase64Text(ZeTextRef text, bool marked);
} // namespace ze::detail
