// ZeString number texts: parsing and writing integers and doubles, hexadecimal digits, version order.
#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/ZeString.h"
#include "core/ZeStringNumber_Internal.h"
#include "platform/ZeProcess.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
bool IsBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

enum class Notation
{
    Decimal,     // digits, '.', exponent of ten after 'e'
    Hexadecimal, // hexadecimal digits, '.', exponent of two after 'p'
};

int32_t DigitOf(char c) noexcept
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// The rough exponent (of ten, or of two for hexadecimal text) of the number spelled in [p, end):
// used only to tell an overflow from an underflow when the parse reports a value out of range.
int64_t Magnitude(const char* p, const char* end, Notation notation) noexcept
{
    const int32_t radix = notation == Notation::Decimal ? 10 : 16;
    const int64_t digitWeight = notation == Notation::Decimal ? 1 : 4;
    const char mark = notation == Notation::Decimal ? 'e' : 'p';
    int64_t integerDigits = 0;
    int64_t fractionZeros = 0;
    bool seenNonZero = false;
    bool inFraction = false;
    for (; p < end; ++p)
    {
        const char c = *p;
        if (c == '.')
        {
            inFraction = true;
            continue;
        }
        const int32_t digit = DigitOf(c);
        if (digit >= radix)
            break;
        if (digit != 0)
            seenNonZero = true;
        if (!inFraction && seenNonZero)
            ++integerDigits;
        else if (inFraction && !seenNonZero)
            ++fractionZeros;
    }
    int64_t exponent = 0;
    if (p < end && (*p | 0x20) == mark)
    {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        for (; p < end && IsDigit(*p); ++p)
            if (exponent < 100000)
                exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    return (integerDigits > 0 ? integerDigits - 1 : -fractionZeros - 1) * digitWeight + exponent;
}

// Whether all eight bytes of a little-endian word are the digits '0' to '9': a byte below '0' sets its
// top bit in the difference, a byte above '9' in the sum (the lowest offending byte always shows).
bool AreEightDigits(uint64_t bytes) noexcept
{
    return (((bytes + 0x4646464646464646u) | (bytes - 0x3030303030303030u)) & 0x8080808080808080u) == 0;
}

// The same for the four bytes of a little-endian word.
bool AreFourDigits(uint32_t bytes) noexcept
{
    return (((bytes + 0x46464646u) | (bytes - 0x30303030u)) & 0x80808080u) == 0;
}

// The value of eight digits, the first one in the lowest byte: pairs, then quadruples, then all eight,
// each step combining neighbours in one multiply.
uint64_t EightDigitsValue(uint64_t bytes) noexcept
{
    bytes -= 0x3030303030303030u;
    bytes = bytes * 10 + (bytes >> 8);
    constexpr uint64_t kPairMask = 0x000000FF000000FFu;
    constexpr uint64_t kHighPairs = 100 + (uint64_t{1000000} << 32);
    constexpr uint64_t kLowPairs = 1 + (uint64_t{10000} << 32);
    return (((bytes & kPairMask) * kHighPairs + ((bytes >> 16) & kPairMask) * kLowPairs) >> 32) & 0xFFFFFFFFu;
}

// The value of four digits, the first one in the lowest byte.
uint32_t FourDigitsValue(uint32_t bytes) noexcept
{
    bytes -= 0x30303030u;
    bytes = bytes * 10 + (bytes >> 8);
    return (((bytes & 0x00FF00FFu) * (1 + (100u << 16))) >> 16) & 0xFFFFu;
}

struct DigitRun
{
    const char* end;   // the first character after the digits
    uint64_t mantissa; // the digits appended, wrapping past 19 of them
};

// Appends the decimal digits at p to mantissa: eight, then four at a time while they last, then one by one.
[[gnu::always_inline]] inline DigitRun ReadDigits(const char* p, const char* end, uint64_t mantissa) noexcept
{
    static_assert(std::endian::native == std::endian::little, "digits are read as little-endian words");
    // No digit at all is common (the integer part of "0.25" after its zero): no word is tried then.
    if (p == end || !IsDigit(*p))
        return {p, mantissa};
    uint64_t eight;
    while (end - p >= 8 && (std::memcpy(&eight, p, 8), AreEightDigits(eight)))
    {
        mantissa = mantissa * 100000000u + EightDigitsValue(eight);
        p += 8;
    }
    uint32_t four;
    if (end - p >= 4 && (std::memcpy(&four, p, 4), AreFourDigits(four)))
    {
        mantissa = mantissa * 10000u + FourDigitsValue(four);
        p += 4;
    }
    for (; p < end && IsDigit(*p); ++p)
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    return {p, mantissa};
}

// The powers of ten that doubles hold exactly: 10^22 = 5^22 * 2^22 with 5^22 below 2^53; 10^23 is rounded.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads the plain decimal number at the start of [p, end) into value when it can be had with one exact
// operation: an optional sign, digits with an optional '.' or ',' among them, an optional exponent;
// at most 19 significant digits that form an integer up to 2^53, and a power of ten up to 10^22. Both
// factors are then exact doubles, so the one rounding of the multiply or divide gives the correctly
// rounded value, the same bits as the full conversion. Anything else (blanks in front, "0x", more
// digits, farther powers, no digit, an exponent mark without digits) returns false.
} // namespace

bool ze::detail::ReadShortDecimal(const char* p, const char* end, double& value) noexcept
{
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (end - p >= 2 && p[0] == '0' && (p[1] | 0x20) == 'x')
        return false;
    const char* const first = p;
    while (p < end && *p == '0')
        ++p;
    const char* significant = p;
    DigitRun run = ReadDigits(p, end, 0);
    int64_t digits = run.end - significant;
    int64_t scale = 0;
    bool seenDigit = run.end != first;
    p = run.end;
    if (p < end && (*p == '.' || *p == ','))
    {
        const char* const fraction = ++p;
        if (digits == 0)
            while (p < end && *p == '0')
                ++p;
        significant = p;
        run = ReadDigits(p, end, run.mantissa);
        digits += run.end - significant;
        scale = fraction - run.end;
        seenDigit = seenDigit || run.end != fraction;
        p = run.end;
    }
    if (digits > 19 || !seenDigit)
        return false;
    if (p < end && (*p | 0x20) == 'e')
    {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-'))
            negativeExponent = *p++ == '-';
        if (p == end || !IsDigit(*p))
            return false;
        int64_t exponent = 0;
        for (; p < end && IsDigit(*p); ++p)
        {
            if (exponent >= 1000)
                return false;
            exponent = exponent * 10 + (*p - '0');
        }
        scale += negativeExponent ? -exponent : exponent;
    }
    const uint64_t mantissa = run.mantissa;
    if (mantissa > (uint64_t{1} << 53) || (mantissa != 0 && (scale < -22 || scale > 22)))
        return false;
    const double exact = static_cast<double>(mantissa);
    const double magnitude = scale >= 0 ? exact * kExactPowersOfTen[scale > 22 ? 0 : scale]
                                        : exact / kExactPowersOfTen[scale < -22 ? 0 : -scale];
    value = negative ? -magnitude : magnitude;
    return true;
}

namespace
{

// The C library's string-to-double conversion in the classic C locale, without depending on the
// process locale: blanks, an optional sign, then a decimal or "0x" hexadecimal number, "inf",
// "infinity" or "nan"; it stops at the first character that does not fit; no number gives 0.
double ParseDouble(const char* p, const char* end) noexcept
{
    while (p < end && IsBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end || *p == '+' || *p == '-')
        return 0.0;
    double value = 0.0;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        // "0x" without hexadecimal digits reads as the 0 in front of the x.
        const auto r = std::from_chars(p + 2, end, value, std::chars_format::hex);
        if (r.ec == std::errc::result_out_of_range)
            value = Magnitude(p + 2, r.ptr, Notation::Hexadecimal) > 0 ? HUGE_VAL : 0.0;
        else if (r.ec != std::errc())
            value = 0.0;
    }
    else
    {
        const auto r = std::from_chars(p, end, value, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range)
            value = Magnitude(p, r.ptr, Notation::Decimal) > 0 ? HUGE_VAL : 0.0;
        else if (r.ec != std::errc())
            value = 0.0;
    }
    return negative ? -value : value;
}

// The characters that can belong to the number at the start of a text, narrowed to bytes, with ','
// read as the decimal point. A character beyond ASCII cannot belong to a number and ends the copy.
std::string NumberBytes(ZeTextRef text)
{
    int32_t i = 0;
    while (i < text.length && text.At(i) < 128 && IsBlank(static_cast<char>(text.At(i))))
        ++i;
    // Letters stand for exponents, hexadecimal digits, "inf" and "nan(...)".
    int32_t end = i;
    for (; end < text.length; ++end)
    {
        const char16_t c = text.At(end);
        const bool fits = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                          c == ',' || c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
        if (!fits)
            break;
    }
    // One allocation at most (none for the usual short numbers), filled in one pass.
    std::string bytes(static_cast<size_t>(end), '\0');
    for (int32_t k = 0; k < end; ++k)
    {
        const char16_t c = text.At(k);
        bytes[static_cast<size_t>(k)] = c == ',' ? '.' : static_cast<char>(c);
    }
    return bytes;
}

// The value of the version part [start, end), read as ToInt reads a text in radix 10.
int32_t PartValue(ZeTextRef text, int32_t start, int32_t end) noexcept
{
    ZeTextRef part;
    if (text.narrow)
        part.narrow = text.narrow + start;
    else
        part.wide = text.wide + start;
    part.length = end - start;
    return static_cast<int32_t>(ze::detail::ParseInteger(part, 10, ze::detail::IntegerSign::Optional, nullptr));
}

// The ranges of the parts of text between separators, as Split cuts them: a separator at the very
// end adds no part, an empty text has none. Calls visit(start, end) for each; stops when it returns false.
template <class Visit> void ForEachPart(ZeTextRef text, char16_t separator, Visit&& visit)
{
    int32_t start = 0;
    while (start < text.length)
    {
        int32_t end = start;
        while (end < text.length && text.At(end) != separator)
            ++end;
        if (!visit(start, end))
            return;
        start = end + 1;
    }
}
} // namespace

namespace ze::detail
{
namespace
{
constexpr char kDigits[] = "0123456789ABCDEF";
} // namespace

char16_t* WriteInteger(char16_t* end, uint64_t magnitude, bool negative, int32_t base, int32_t width,
                       char16_t pad) noexcept
{
    ZE_ASSERT(base >= 2 && base <= 16 && "base 2 to 16");
    if (base < 2 || base > 16)
        base = 10;
    const int32_t minWidth = width < 0 ? 0 : (width > 62 ? 62 : width);
    char16_t* p = end;
    // Constant divisors for the usual bases: the compiler turns them into multiplications and shifts,
    // which matters because the formatter writes most of the system's numbers through here.
    if (base == 10)
    {
        do
        {
            *--p = static_cast<char16_t>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
    }
    else if (base == 16)
    {
        do
        {
            *--p = static_cast<char16_t>(kDigits[magnitude & 15]);
            magnitude >>= 4;
        } while (magnitude != 0);
    }
    else
    {
        do
        {
            *--p = static_cast<char16_t>(kDigits[magnitude % static_cast<uint32_t>(base)]);
            magnitude /= static_cast<uint32_t>(base);
        } while (magnitude != 0);
    }
    while (end - p < minWidth)
        *--p = pad;
    if (negative)
        *--p = u'-';
    return p;
}

int32_t WriteDouble(char* buffer, double value, int32_t decimals) noexcept
{
    // std::to_chars prints exactly as the C library's printf does in the classic C locale ("%.*f",
    // "%.*g"), whatever locale the process has set. Its precision is never negative here: decimals
    // below 1 all take the integer form.
    char* const end = buffer + kDoubleTextRoom;
    std::to_chars_result printed;
    if (decimals <= 0)
    {
        // Rounded to the nearest integer, ties to even; values beyond any integer type (and the
        // non-finite ones) are printed in full rather than clipped.
        printed = std::to_chars(buffer, end, value, std::chars_format::fixed, 0);
        // A negative value that rounds to zero is written as the integer 0, without a sign.
        if (printed.ec == std::errc() && printed.ptr - buffer == 2 && buffer[0] == '-' && buffer[1] == '0')
        {
            buffer[0] = '0';
            return 1;
        }
    }
    else if (decimals <= 9)
    {
        if (std::fabs(value) < 0.000001)
            value = 0.0;
        printed = std::to_chars(buffer, end, value, std::chars_format::fixed, decimals);
    }
    else
        printed = std::to_chars(buffer, end, value, std::chars_format::general, decimals);
    // The room fits every double at up to 127 decimals; a failure would leave no text.
    return printed.ec == std::errc() ? static_cast<int32_t>(printed.ptr - buffer) : 0;
}

double ReadDouble(ZeTextRef text, DecimalShortcut shortcut)
{
    if (text.narrow != nullptr)
    {
        const char* const end = text.narrow + text.length;
        double value;
        if (shortcut == DecimalShortcut::Exact && ReadShortDecimal(text.narrow, end, value))
            return value;
        // An 8-bit text without ',' reads in place: the parser stops where the copy would end.
        if (std::memchr(text.narrow, ',', static_cast<size_t>(text.length)) == nullptr)
            return ParseDouble(text.narrow, end);
    }
    const std::string bytes = NumberBytes(text);
    return ParseDouble(bytes.data(), bytes.data() + bytes.size());
}

double ReadNumberInFull(ZeTextRef text) noexcept
{
    try
    {
        return ReadDouble(text, DecimalShortcut::None);
    }
    catch (...)
    {
        // Only the copy can fail (heap exhaustion); a text that cannot be read gives 0 like any other.
        return 0.0;
    }
}

uint64_t ParseInteger(ZeTextRef text, int32_t radix, IntegerSign sign, int32_t* count) noexcept
{
    int32_t i = 0;
    bool negative = false;
    if (sign == IntegerSign::Optional && i < text.length && text.At(i) == u'-')
    {
        negative = true;
        ++i;
    }
    const uint64_t base = static_cast<uint64_t>(radix);
    uint64_t value = 0;
    for (; i < text.length; ++i)
    {
        const char16_t c = text.At(i);
        int32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (radix == 10)
            break;
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        if (digit >= radix)
            break;
        value = value * base + static_cast<uint64_t>(digit);
    }
    if (count)
        *count = i;
    return negative ? 0 - value : value;
}
} // namespace ze::detail

template <int N> double ZeStringT<N>::ToDouble() const noexcept
{
    const ZeTextRef ref = Ref();
    double value;
    if (ref.narrow != nullptr && ze::detail::ReadShortDecimal(ref.narrow, ref.narrow + ref.length, value))
        return value;
    return ze::detail::ReadNumberInFull(ref);
}

template <int N> int32_t ZeStringT<N>::ToInt(int32_t radix, int32_t* count) const noexcept
{
    return static_cast<int32_t>(ze::detail::ParseInteger(Ref(), radix, ze::detail::IntegerSign::Optional, count));
}

template <int N> int64_t ZeStringT<N>::ToInt64(int32_t radix, int32_t* count) const noexcept
{
    return static_cast<int64_t>(ze::detail::ParseInteger(Ref(), radix, ze::detail::IntegerSign::Optional, count));
}

template <int N> ZeStringT<N> ZeStringT<N>::FromInteger(int64_t value, int8_t base, int8_t width, char16_t pad)
{
    char16_t buffer[ze::detail::kIntegerTextRoom];
    char16_t* const end = buffer + ze::detail::kIntegerTextRoom;
    const char16_t* first = ze::detail::WriteInteger(end, ze::detail::Magnitude(value), value < 0, base, width, pad);
    return FromUTF16(first, static_cast<int32_t>(end - first));
}

template <int N> ZeStringT<N> ZeStringT<N>::FromUnsigned(uint64_t value, int8_t base, int8_t width, char16_t pad)
{
    char16_t buffer[ze::detail::kIntegerTextRoom];
    char16_t* const end = buffer + ze::detail::kIntegerTextRoom;
    const char16_t* first = ze::detail::WriteInteger(end, value, false, base, width, pad);
    return FromUTF16(first, static_cast<int32_t>(end - first));
}

template <int N> ZeStringT<N> ZeStringT<N>::FromUInt64Hex(uint64_t value)
{
    return FromUnsigned(value, 16, 16, u'0');
}

template <int N> ZeStringT<N> ZeStringT<N>::FromDouble(double value, int8_t decimals)
{
    char buffer[ze::detail::kDoubleTextRoom];
    return FromLatin1(buffer, ze::detail::WriteDouble(buffer, value, decimals));
}

template <int N> bool ZeStringT<N>::IsVersionGreater(const ZeStringT& other) const
{
    if (EqualsNoCase(other))
        return false;
    const ZeTextRef mine = Ref();
    const ZeTextRef theirs = other.Ref();
    // Walk the parts of both texts side by side, up to the smaller number of parts.
    struct Part
    {
        int32_t start;
        int32_t end;
    };
    Part theirPart{0, 0};
    int32_t theirNext = 0;
    int result = 0;
    ForEachPart(mine, u'.',
                [&](int32_t start, int32_t end)
                {
                    if (theirNext >= theirs.length)
                        return false;
                    theirPart.start = theirNext;
                    theirPart.end = theirNext;
                    while (theirPart.end < theirs.length && theirs.At(theirPart.end) != u'.')
                        ++theirPart.end;
                    theirNext = theirPart.end + 1;
                    const int32_t a = PartValue(mine, start, end);
                    const int32_t b = PartValue(theirs, theirPart.start, theirPart.end);
                    if (a != b)
                    {
                        result = a > b ? 1 : -1;
                        return false;
                    }
                    return true;
                });
    return result > 0;
}

int32_t HexDigitValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    throw ZeException(ZeString(), "Invalid character to be converted to a number.", ZeErrorCode::General);
}

ZeString GetErrnoText()
{
    const int error = errno;
    return ZeString::FromLatin1(ZeProcess::ErrorText(error).c_str());
}

// Members are instantiated one by one: the class itself is instantiated by the storage file.
#define ZE_INSTANTIATE_STRING_NUMBER(N)                                                                                \
    template double ZeStringT<N>::ToDouble() const noexcept;                                                           \
    template int32_t ZeStringT<N>::ToInt(int32_t, int32_t*) const noexcept;                                            \
    template int64_t ZeStringT<N>::ToInt64(int32_t, int32_t*) const noexcept;                                          \
    template ZeStringT<N> ZeStringT<N>::FromInteger(int64_t, int8_t, int8_t, char16_t);                                \
    template ZeStringT<N> ZeStringT<N>::FromUnsigned(uint64_t, int8_t, int8_t, char16_t);                              \
    template ZeStringT<N> ZeStringT<N>::FromUInt64Hex(uint64_t);                                                       \
    template ZeStringT<N> ZeStringT<N>::FromDouble(double, int8_t);                                                    \
    template bool ZeStringT<N>::IsVersionGreater(const ZeStringT<N>&) const;

ZE_INSTANTIATE_STRING_NUMBER(60)
ZE_INSTANTIATE_STRING_NUMBER(24)
ZE_INSTANTIATE_STRING_NUMBER(4)
