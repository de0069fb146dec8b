// ZeString number texts: parsing and writing integers and doubles, hexadecimal digits, version order.
#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "core/text/ZeStringNumber_Internal.h"
#include "core/text/search/ZeCharacterFilter.h"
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

__extension__ using Unsigned128 = unsigned __int128;

// 5^q for every power a decimal of up to 19 digits can have with a normal double result: below 10^-342
// even 19 nines fall under the least normal double, above 10^308 even one digit overflows.
constexpr int32_t kLeastPowerOfFive = -342;
constexpr int32_t kGreatestPowerOfFive = 308;

// 5^q as a 128-bit integer part with its top bit set, times a power of two: 5^q = (high * 2^64 + low + f)
// * 2^exponent, where the dropped fraction f is in [0, 1), and is 0 exactly when exact is set.
struct PowerOfFive
{
    uint64_t high;
    uint64_t low;
    int32_t exponent;
    bool exact;
};

// An unsigned integer of 960 bits in 32-bit limbs, lowest first: room for 5^308 (716 bits) and for 2^959,
// which is divided by 5 over and over for the negative powers.
struct WideInteger
{
    static constexpr int32_t kLimbs = 30;
    uint32_t limbs[kLimbs]{};
    int32_t used = 0; // the limbs up to the highest nonzero one

    constexpr void MultiplyByFive()
    {
        uint64_t carry = 0;
        for (int32_t i = 0; i < used; ++i)
        {
            const uint64_t product = uint64_t{limbs[i]} * 5 + carry;
            limbs[i] = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            limbs[used++] = static_cast<uint32_t>(carry);
    }

    // Truncating division: floor(floor(x / 5) / 5) = floor(x / 25), so repeated steps stay the floor of
    // the exact quotient.
    constexpr void DivideByFive()
    {
        uint64_t remainder = 0;
        for (int32_t i = used - 1; i >= 0; --i)
        {
            const uint64_t part = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<uint32_t>(part / 5);
            remainder = part % 5;
        }
        while (used > 0 && limbs[used - 1] == 0)
            --used;
    }

    constexpr int32_t BitLength() const { return used == 0 ? 0 : used * 32 - std::countl_zero(limbs[used - 1]); }

    constexpr uint32_t Limb(int32_t index) const { return index >= 0 && index < kLimbs ? limbs[index] : 0; }

    // The 32 bits from bit first up (zeros below bit 0 and above the top).
    constexpr uint32_t Word(int32_t first) const
    {
        const int32_t limb = first >= 0 ? first / 32 : -((31 - first) / 32);
        const int32_t offset = first - limb * 32;
        const uint64_t pair = (uint64_t{Limb(limb + 1)} << 32) | Limb(limb);
        return static_cast<uint32_t>(pair >> offset);
    }

    // The 128 bits from the top one down (zeros below bit 0), as the power of five they stand for: this
    // number times 2^scale is 5^q, and truncated says whether the number itself is already a truncation.
    constexpr PowerOfFive Top(int32_t scale, bool truncated) const
    {
        const int32_t drop = BitLength() - 128;
        PowerOfFive power{(uint64_t{Word(drop + 96)} << 32) | Word(drop + 64),
                          (uint64_t{Word(drop + 32)} << 32) | Word(drop), drop + scale, !truncated};
        // Any bit below the 128 kept ones makes them a truncation.
        for (int32_t k = 0; k < drop; k += 32)
            if ((Word(k) & (drop - k >= 32 ? ~uint32_t{0} : (uint32_t{1} << (drop - k)) - 1)) != 0)
                power.exact = false;
        return power;
    }
};

struct PowersOfFive
{
    PowerOfFive entries[kGreatestPowerOfFive - kLeastPowerOfFive + 1];
};

// Made from exact integer arithmetic when the program is compiled: 5^q by repeated multiplication, and
// 5^-n as floor(2^959 / 5^n) by repeated exact division.
constexpr PowersOfFive MakePowersOfFive()
{
    PowersOfFive powers{};
    WideInteger positive;
    positive.limbs[0] = 1;
    positive.used = 1;
    for (int32_t q = 0; q <= kGreatestPowerOfFive; ++q)
    {
        powers.entries[q - kLeastPowerOfFive] = positive.Top(0, false);
        positive.MultiplyByFive();
    }
    constexpr int32_t kNumeratorBits = WideInteger::kLimbs * 32 - 1;
    WideInteger negative;
    negative.limbs[WideInteger::kLimbs - 1] = uint32_t{1} << 31;
    negative.used = WideInteger::kLimbs;
    for (int32_t n = 1; n <= -kLeastPowerOfFive; ++n)
    {
        negative.DivideByFive();
        powers.entries[-n - kLeastPowerOfFive] = negative.Top(-kNumeratorBits, true);
    }
    return powers;
}

constexpr PowersOfFive kPowersOfFive = MakePowersOfFive();

static_assert(kPowersOfFive.entries[-kLeastPowerOfFive].high == uint64_t{1} << 63 &&
                  kPowersOfFive.entries[-kLeastPowerOfFive].low == 0 &&
                  kPowersOfFive.entries[-kLeastPowerOfFive].exponent == -127,
              "5^0 is 2^127 * 2^-127");
static_assert(kPowersOfFive.entries[1 - kLeastPowerOfFive].high == uint64_t{5} << 61, "5^1 is 5 * 2^125 * 2^-125");
static_assert(kPowersOfFive.entries[55 - kLeastPowerOfFive].exact &&
                  !kPowersOfFive.entries[56 - kLeastPowerOfFive].exact,
              "5^55 is the last power of five within 128 bits");
// 5^-1 = 0.CCCC... in binary: the truncated mantissa is 0xCCCC...CC.
static_assert(kPowersOfFive.entries[-1 - kLeastPowerOfFive].high == 0xCCCCCCCCCCCCCCCCu &&
                  kPowersOfFive.entries[-1 - kLeastPowerOfFive].low == 0xCCCCCCCCCCCCCCCCu &&
                  kPowersOfFive.entries[-1 - kLeastPowerOfFive].exponent == -130,
              "5^-1 is 0xCCCC...CC * 2^-130");

// A 192-bit product, top word top (at least 2^62), lower 128 bits nonzero when rest is set, rounded to
// 53 significant bits, ties to even, as a key that orders and adds like the bits of a double: the
// mantissa with its implicit bit (2^53 when rounding carried over) plus the bits dropped from top
// times 2^52. Without branches: the round bit is as likely set as not.
[[gnu::always_inline]] inline uint64_t RoundProduct(uint64_t top, bool rest) noexcept
{
    const uint64_t drop = 9 + (top >> 63); // the bits of top below the 53 kept and the round bit
    const uint64_t kept = top >> drop;
    const uint64_t sticky = static_cast<uint64_t>(rest || (top & ((uint64_t{1} << drop) - 1)) != 0);
    const uint64_t up = kept & (sticky | (kept >> 1)) & 1;
    return (drop << 52) + (kept >> 1) + up;
}

// The double nearest to mantissa * 10^scale (mantissa from 1 to 10^19 - 1) when it is a normal number
// and the truncated power of five leaves no doubt about it. Normalised, the mantissa times the 128-bit
// truncation P of 5^scale gives a 192-bit product A; the exact product lies in [A, A + 2^64), since the
// dropped fraction of P is below 1 and the mantissa below 2^64. Rounding is monotonic, so when both ends
// of that interval round alike, so does the exact value (for the powers held exactly, A is the exact
// value). Unless the middle word of A is 0 or all ones, both ends have the same top word and nonzero
// bits below it, and so round alike. Otherwise (a decimal within about 2^-73 of a halfway point, a
// subnormal, an overflow) false.
bool ReadLongDecimal(uint64_t mantissa, int64_t scale, bool negative, double& value) noexcept
{
    if (static_cast<uint64_t>(scale - kLeastPowerOfFive) > kGreatestPowerOfFive - kLeastPowerOfFive)
        return false;
    const PowerOfFive& power = kPowersOfFive.entries[scale - kLeastPowerOfFive];
    const int32_t shift = std::countl_zero(mantissa);
    const uint64_t normal = mantissa << shift;
    const Unsigned128 upper = static_cast<Unsigned128>(normal) * power.high;
    const Unsigned128 lower = static_cast<Unsigned128>(normal) * power.low;
    uint64_t top = static_cast<uint64_t>(upper >> 64);
    uint64_t middle = static_cast<uint64_t>(upper);
    const uint64_t low = static_cast<uint64_t>(lower);
    middle += static_cast<uint64_t>(lower >> 64);
    top += middle < static_cast<uint64_t>(lower >> 64) ? 1 : 0;
    const uint64_t rounded = RoundProduct(top, (middle | low) != 0);
    // The far end A + 2^64 (never past 2^192: A is at most (2^64 - 1) * (2^128 - 1)).
    if (!power.exact && middle + 1 <= 1 && RoundProduct(top + (middle == ~uint64_t{0} ? 1 : 0), true) != rounded)
        return false;
    // The product's bit 128 stands for 2^(exponent + scale - shift); 1203 = 1023 + 128 + 52.
    // rounded adds 10 or 11 units to the exponent field (the dropped bits) and the mantissa's own
    // bit, so a field of 0x7F5 or more is an overflow and one of -0x7FF or less no normal number;
    // checked first, so that the sum below stays inside 64 bits.
    const int64_t field = int64_t{power.exponent} + scale - shift + 1203;
    if (field >= 0x7F5 || field <= -0x7FF)
        return false;
    const int64_t bits = static_cast<int64_t>(rounded) + field * (int64_t{1} << 52);
    if (bits < (int64_t{1} << 52) || bits >= (int64_t{0x7FF} << 52))
        return false;
    value = std::bit_cast<double>(static_cast<uint64_t>(bits) | static_cast<uint64_t>(negative) << 63);
    return true;
}

// Reads the plain decimal number at the start of [p, end) into value when it can be had exactly without
// the full conversion: an optional sign, digits with an optional '.' or ',' among them, an optional
// exponent; at most 19 significant digits. An integer up to 2^53 with a power of ten up to 10^22 takes
// one exact multiply or divide in double (both factors exact, so its one rounding gives the correctly
// rounded value); the other ones with a normal result take the 128-bit product above. Anything else
// (blanks in front, "0x", more digits, no digit, an exponent mark without digits, the rare doubtful
// product) returns false.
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
        return ReadLongDecimal(mantissa, scale, negative, value);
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
        // "0x" without hexadecimal digits reads as the 0 in front of the x; so does "0x-5", whose
        // second sign the hexadecimal parse would otherwise take.
        if (end - p > 2 && p[2] == '-')
            return negative ? -0.0 : 0.0;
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

template <int N> bool ZeStringT<N>::IsIntegerText() const noexcept
{
    const ZeCharacterFilter& filter = ZeCharacterFilter::Integer();
    const ZeTextRef text = Ref();
    for (int32_t i = 0; i < text.length; ++i)
        if (!filter.IsAllowed(text.At(i)))
            return false;
    return true;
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
    template bool ZeStringT<N>::IsVersionGreater(const ZeStringT<N>&) const;                                           \
    template bool ZeStringT<N>::IsIntegerText() const noexcept;

ZE_INSTANTIATE_STRING_NUMBER(60)
ZE_INSTANTIATE_STRING_NUMBER(24)
ZE_INSTANTIATE_STRING_NUMBER(4)
