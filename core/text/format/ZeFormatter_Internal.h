// Placeholder reading shared by the formatter and the format scanner.
#pragma once

#include <cstdint>

namespace ze::detail
{
/// The characters of an 8-bit literal pattern, each byte one character.
struct NarrowChars
{
    const char* chars;
    int32_t length;
    char16_t At(int32_t i) const noexcept { return static_cast<unsigned char>(chars[i]); }
};

/// The characters of a UTF-16 pattern.
struct WideChars
{
    const char16_t* chars;
    int32_t length;
    char16_t At(int32_t i) const noexcept { return chars[i]; }
};

/// A number read from a placeholder: an optional '-' and the decimal digits after it, within at most
/// maxChars characters from pos.
struct PatternNumber
{
    int32_t value = 0;
    bool hasDigits = false;
    int32_t used = 0; ///< characters read, the sign included when digits follow it
};

/// Text is any type with length and At(i): NarrowChars, WideChars or ZeTextRef.
template <typename Text>
[[gnu::always_inline]] inline PatternNumber ReadPatternNumber(const Text& pattern, int32_t pos,
                                                              int32_t maxChars) noexcept
{
    PatternNumber number;
    const int32_t end = pattern.length - pos < maxChars ? pattern.length : pos + maxChars;
    int32_t i = pos;
    bool negative = false;
    if (i < end && pattern.At(i) == u'-')
    {
        negative = true;
        ++i;
    }
    while (i < end && pattern.At(i) >= u'0' && pattern.At(i) <= u'9')
    {
        number.value = number.value * 10 + (pattern.At(i) - u'0');
        number.hasDigits = true;
        ++i;
    }
    if (number.hasDigits)
    {
        number.used = i - pos;
        if (negative)
            number.value = -number.value;
    }
    return number;
}

[[noreturn]] void ThrowUnterminatedPlaceholder();
[[noreturn]] void ThrowInvalidPlaceholderIndex();

/// Reads the index right after a placeholder's '{' at pos and advances pos past it; no digit means
/// index 0 and nothing consumed. Throws ZeException for an index outside 0 to 31.
template <typename Text> int32_t ReadPlaceholderIndex(const Text& pattern, int32_t& pos)
{
    const PatternNumber index = ReadPatternNumber(pattern, pos, 3);
    if (!index.hasDigits)
        return 0;
    if (index.value < 0 || index.value >= 32)
        ThrowInvalidPlaceholderIndex();
    pos += index.used;
    return index.value;
}
} // namespace ze::detail
