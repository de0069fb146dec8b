// The shared character filters of the text-entry controls.
#include "core/text/search/ZeCharacterFilter.h"

namespace
{
// Backs each shared filter with a plain test function, which the Filter template takes as a
// compile-time argument together with a kind code. The static accessors of ZeCharacterFilter
// return references to the constant objects below, so repeated calls give the same address. The
// tests judge one code unit at a time and keep no state.
constexpr bool IsLetter(char16_t c) noexcept
{
    // The whole unit is compared, so U+0141 does not pass for "A" (0x41) although their low bytes
    // agree; accented letters are refused.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsDigit(char16_t c) noexcept
{
    return c >= '0' && c <= '9';
}

// One filter: a test over the code unit and its keyboard kind.
template <bool (*Test)(char16_t) noexcept, uint8_t Kind> class Filter final : public ZeCharacterFilter
{
public:
    bool IsAllowed(char16_t c) const noexcept override { return Test(c); }
    uint8_t GetKind() const noexcept override { return Kind; }
};

bool AcceptAny(char16_t) noexcept
{
    return true;
}
bool AcceptLetter(char16_t c) noexcept
{
    return IsLetter(c);
}
bool AcceptAlphanumeric(char16_t c) noexcept
{
    return IsLetter(c) || IsDigit(c);
}
bool AcceptSimpleText(char16_t c) noexcept
{
    return IsLetter(c) || IsDigit(c) || c == ' ' || c == ',' || c == '-' || c == '.';
}
bool AcceptInteger(char16_t c) noexcept
{
    // Only the character is judged, not its position: "5-3" and "--" pass unit by unit, so
    // acceptance does not prove that a text is a number.
    return IsDigit(c) || c == '-';
}
bool AcceptDecimal(char16_t c) noexcept
{
    return IsDigit(c) || c == ',' || c == '-' || c == '.';
}
bool AcceptHexadecimal(char16_t c) noexcept
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The kinds add up the codes listed at GetKind: 7 is 1 + 2 + 4, 10 is 2 + 8 and 23 is 1 + 2 + 4 +
// 16.
const Filter<AcceptAny, 23> s_any;
const Filter<AcceptLetter, 1> s_letters;
const Filter<AcceptAlphanumeric, 3> s_alphanumeric;
const Filter<AcceptSimpleText, 7> s_simpleText;
const Filter<AcceptInteger, 2> s_integer;
const Filter<AcceptDecimal, 6> s_decimal;
const Filter<AcceptHexadecimal, 10> s_hexadecimal;
} // namespace

const ZeCharacterFilter& ZeCharacterFilter::AnyCharacter() noexcept
{
    return s_any;
}
const ZeCharacterFilter& ZeCharacterFilter::Letters() noexcept
{
    return s_letters;
}
const ZeCharacterFilter& ZeCharacterFilter::Alphanumeric() noexcept
{
    return s_alphanumeric;
}
const ZeCharacterFilter& ZeCharacterFilter::SimpleText() noexcept
{
    return s_simpleText;
}
const ZeCharacterFilter& ZeCharacterFilter::Integer() noexcept
{
    return s_integer;
}
const ZeCharacterFilter& ZeCharacterFilter::Decimal() noexcept
{
    return s_decimal;
}
const ZeCharacterFilter& ZeCharacterFilter::Hexadecimal() noexcept
{
    return s_hexadecimal;
}
