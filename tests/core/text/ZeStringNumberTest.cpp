// Tests of number texts, version order and the locale code tables.
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "core/text/ZeStringNumber_Internal.h"
#include "core/text/locale/ZeLocale.h"

#include <bit>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

TEST(ZeStringNumberTest, ToDoubleReadsCommaOrPoint)
{
    struct Case
    {
        const char* name;
        const char* text;
        double expected;
    };
    // Commas are turned into points first, so "1,234.5" reads as "1.234.5" and ends at the second
    // point. A prefix without hexadecimal digits leaves the plain 0 in front of the 'x', and a
    // sign is not accepted after the prefix.
    const Case cases[] = {
        {"comma as decimal point", "1,5", 1.5},
        {"every comma becomes a point", "1,234.5", 1.234},
        {"empty", "", 0.0},
        {"exponent", "2e3", 2000.0},
        {"blanks, sign, trailing text", " \t-3.25xyz", -3.25},
        {"plus sign", "+4", 4.0},
        {"two signs", "+-4", 0.0},
        {"no number", "abc", 0.0},
        {"lone point", ".", 0.0},
        {"fraction only", ".5", 0.5},
        {"exponent without digits", "1e", 1.0},
        {"hexadecimal", "0x1A", 26.0},
        {"hexadecimal prefix only", "0x", 0.0},
        {"sign after the hexadecimal prefix", "0x-5", 0.0},
        {"signs on both sides of the prefix", "-0x-5", 0.0},
        {"plus after the hexadecimal prefix", "0x+5", 0.0},
        {"underflow", "1e-400", 0.0},
        {"subnormal", "4.9406564584124654e-324", 4.9406564584124654e-324},
        {"blank ends the number", "1 5", 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same text is read through a borrowed string, an owned one and one with another
        // inline size, as the result may not depend on how the characters are stored. The
        // comparison is by value, so -0.0 passes as 0.0 here; the bit comparisons further down
        // tell them apart.
        EXPECT_EQ(ZeString::Borrow(c.text).ToDouble(), c.expected);
        EXPECT_EQ(ZeString::FromLatin1(c.text).ToDouble(), c.expected);
        EXPECT_EQ(ZeStringT<24>::FromLatin1(c.text).ToDouble(), c.expected);
    }
    EXPECT_EQ(ZeString("1e400").ToDouble(), HUGE_VAL);
    EXPECT_EQ(ZeString("-1e400").ToDouble(), -HUGE_VAL);
    // Digits and exponent have to be judged together: 100000e308 is 1e313 and overflows although
    // 1e308 would fit, and 0.00001e-320 is 1e-325, less than half of the smallest subnormal, so it
    // becomes 0.
    EXPECT_EQ(ZeString("100000e308").ToDouble(), HUGE_VAL);
    EXPECT_EQ(ZeString("0.00001e-320").ToDouble(), 0.0);
    EXPECT_EQ(ZeString("-Infinity").ToDouble(), -HUGE_VAL);
    EXPECT_EQ(ZeString("0x1p2000").ToDouble(), HUGE_VAL);
    EXPECT_EQ(ZeString("-0x1p-2000").ToDouble(), 0.0);
    EXPECT_EQ(ZeString("0x.8").ToDouble(), 0.5);
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(ZeString("nan").ToDouble()));
    // A character beyond ASCII ends the number.
    EXPECT_EQ(ZeString::FromUTF16(u"2\u00B75").ToDouble(), 2.0);
}

namespace
{
// Comparing bits instead of values separates -0.0 from 0.0 and lets a NaN match an identical NaN.
uint64_t BitsOf(double value)
{
    return std::bit_cast<uint64_t>(value);
}

/// The bits of text read the quick way and through the full conversion.
struct BothReadings
{
    uint64_t quick;
    uint64_t full;
};

BothReadings ReadBothWays(const std::string& text)
{
    // The reference points into text without owning it, which is enough because both readings
    // finish before this function returns. Exact allows the shortcut, None forces the full
    // conversion of the same characters.
    ZeTextRef ref;
    ref.narrow = text.c_str();
    ref.length = static_cast<int32_t>(text.size());
    return {BitsOf(ze::detail::ReadDouble(ref, ze::detail::DecimalShortcut::Exact)),
            BitsOf(ze::detail::ReadDouble(ref, ze::detail::DecimalShortcut::None))};
}

/// A decimal text and the value it reads as.
struct DecimalCase
{
    const char* text;
    double expected;
};

/// Each text read the quick way gives the bits of the full conversion and of its expected value.
template <size_t N> void ExpectBothWaysRead(const DecimalCase (&cases)[N])
{
    for (const DecimalCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        const BothReadings read = ReadBothWays(c.text);
        EXPECT_EQ(read.quick, read.full);
        // Agreement alone would also hold if both paths were wrong in the same way, so the value
        // is checked against the compiler's own reading of the literal.
        EXPECT_EQ(read.quick, BitsOf(c.expected));
    }
}
} // namespace

// The exact shortcut for short decimal numbers gives the very bits of the full conversion, at the
// edges of what it takes (2^53, 19 digits, 10^22) and just past them, where the full path reads.
TEST(ZeStringNumberTest, ShortDecimalsReadAsTheFullConversionDoes)
{
    // Above 2^53 = 9007199254740992 doubles are 2 apart. ...993 is halfway between ...992 and
    // ...994 and goes to the even ...992, while ...995 goes up to ...996. 10^22 is the last power
    // of ten that a double holds exactly, hence the pairs 1e22 / 1e23 and 1e-22 / 1e-23. An
    // exponent without digits, as in "1.5e+", is ignored, and leading zeros in an exponent do not
    // count towards its size.
    const DecimalCase cases[] = {
        {"0", 0.0},
        {"-0", -0.0},
        {"-0.000e5", -0.0},
        {"0e99999999", 0.0},
        {"000123.2500", 123.25},
        {"0.1", 0.1},
        {"-0.3", -0.3},
        {"0.0380380380380", 0.0380380380380},
        {"1.23456789012e-05", 1.23456789012e-05},
        {"9007199254740992", 9007199254740992.0},
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740995", 9007199254740996.0},
        {"1e22", 1e22},
        {"1e23", 1e23},
        {"1e-22", 1e-22},
        {"1e-23", 1e-23},
        {"4.35e22", 4.35e22},
        {"123456789012345678e-22", 123456789012345678e-22},
        {"1234567890123456789", 1234567890123456789.0},
        {"12345678901234567890", 12345678901234567890.0},
        {"0.00000000000000000000000000001", 1e-29},
        {"1.5E+3", 1500.0},
        {"1.5e+", 1.5},
        {"1.5e-x", 1.5},
        {"2.5E", 2.5},
        {"7.", 7.0},
        {".25", 0.25},
        {"3.5.5", 3.5},
        {"12,5", 12.5},
        {"-0,125e2", -12.5},
        {"1,5,5", 1.5},
        {"1.5,5", 1.5},
        {"1,5e,3", 1.5},
        {"-0x10", -16.0},
        {"+0x1p1", 2.0},
        {"00x5", 0.0},
        {" 1.5", 1.5},
        {"1.5\x80", 1.5},
        {"12345678.1234", 12345678.1234},
        {"1234.5678e-3", 1.2345678},
        {"1e0000000000000000000000002", 100.0},
        {"1e-0000000000000000000000002", 0.01},
        {"8.98846567431158e307", 8.98846567431158e307},
        {"1e309", HUGE_VAL},
        {"0x10", 16.0},
        {"0X1p-1", 0.5},
        {"inf", HUGE_VAL},
        {"+.5e1", 5.0},
        {"\n 6", 6.0},
    };
    ExpectBothWaysRead(cases);
    // Texts without a number, and "nan", read the same way on both paths too.
    for (const char* text : {"", ".", ",", "-", "+-1", "-.", "e5", ".e5", "nan", "-nan(1)", "x1", "1e,5"})
    {
        SCOPED_TRACE(text);
        const BothReadings read = ReadBothWays(text);
        EXPECT_EQ(read.quick, read.full);
    }
}

// Millions of generated decimal texts around the shortcut's limits: leading zeros, up to 21 digits,
// the point (or comma) anywhere, exponents near +-22, signs, blanks and trailing characters. Every one must give the
// full conversion's bits.
TEST(ZeStringNumberTest, GeneratedDecimalsReadAsTheFullConversionDoes)
{
    // The seed is fixed, so a differing text turns up again in the next run. The bits of r choose
    // the shape of the text; the digits come from further draws.
    std::mt19937_64 random(0x5EED2026u);
    const char trailers[] = {'\0', 'x', ' ', '.', 'e', ',', '-', '0'};
    std::string text;
    int64_t differing = 0;
    std::string firstDiffering;
    constexpr int kTexts = 4000000;
    for (int n = 0; n < kTexts; ++n)
    {
        const uint64_t r = random();
        text.clear();
        switch (r & 3)
        {
        case 1: text += '-'; break;
        case 2: text += '+'; break;
        default:
            if ((r >> 30) & 1)
                text += ' ';
            break;
        }
        // The three bits give 0 to 7 and the loop stops at 3, so half of the texts get no leading
        // zero and the others one to four.
        for (uint64_t zeros = (r >> 2) & 7; zeros > 3; --zeros)
            text += '0';
        const int digits = 1 + static_cast<int>((r >> 5) % 21);
        const int point = static_cast<int>((r >> 10) % 24); // past the digits: no point
        for (int i = 0; i < digits; ++i)
        {
            if (i == point)
                text += (r >> 31) & 1 ? ',' : '.';
            // Mostly any digit; now and then a run of nines or zeros, where the rounding is closest.
            const int kind = static_cast<int>((r >> 15) & 3);
            char digit = static_cast<char>('0' + random() % 10);
            // kind is taken from r and so is the same for the whole text: a quarter of the texts
            // are one random digit followed by nines, such as 4999, and a quarter one digit
            // followed by zeros.
            if (kind == 1 && i > 0)
                digit = '9';
            else if (kind == 2 && i > 0)
                digit = '0';
            text += digit;
        }
        if ((r >> 17) & 1)
        {
            text += (r >> 18) & 1 ? 'e' : 'E';
            // The range is -30 to 30, which reaches past 22 on both sides even before the fraction
            // digits move the power of ten.
            const int exponent = static_cast<int>((r >> 19) % 61) - 30;
            if (exponent >= 0 && ((r >> 26) & 1))
                text += '+';
            text += std::to_string(exponent);
        }
        // A trailer can change the number as well as end it: '0' after "e22" makes the exponent
        // 220, and 'e' after plain digits leaves an exponent without digits. The '\0' entry stands
        // for no trailer and is not appended.
        const char trailer = trailers[(r >> 27) & 7];
        if (trailer != '\0')
            text += trailer;
        const BothReadings read = ReadBothWays(text);
        // Differences are counted and just the first text is kept, so that a broken shortcut
        // yields one message instead of millions. The count goes up only when the bits differ,
        // because && skips its right side otherwise.
        if (read.quick != read.full && differing++ == 0)
            firstDiffering = text;
    }
    EXPECT_EQ(differing, 0) << "first: " << firstDiffering;
}

// Decimals of up to 19 significant digits at any power of ten, at the edges of double's range and
// of rounding: both ways give the same bits, and the quick way itself takes the plain ones.
TEST(ZeStringNumberTest, LongDecimalsReadAsTheFullConversionDoes)
{
    // From 2^54 = 18014398509481984 on doubles are 4 apart: ...986 is halfway between ...984 and
    // ...988 and goes to the even ...984, and ...990 goes to ...992. At the top,
    // 1.7976931348623158e308 still rounds to the largest double, while ...159e308 overflows. At
    // the bottom, 2.4703282292062327e-324 lies just under half of the smallest subnormal and gives
    // 0, and ...328e-324 lies just over it.
    const DecimalCase cases[] = {
        {"0.12345678901234567", 0.12345678901234567},
        {"-0.98765432109876543", -0.98765432109876543},
        {"1,2345678901234567", 1.2345678901234567},
        {"12345678901234567e-300", 12345678901234567e-300},
        {"-1234567890123456789e+280", -1234567890123456789e+280},
        {"9999999999999999999", 9999999999999999999.0},
        {"18446744073709551615", 18446744073709551615.0},
        {"1.8446744073709552e19", 18446744073709551616.0},
        {"18014398509481985", 18014398509481984.0},
        {"18014398509481986", 18014398509481984.0},
        {"18014398509481990", 18014398509481992.0},
        {"9007199254740993.0", 9007199254740992.0},
        {"90071992547409930e-1", 9007199254740992.0},
        {"9007199254740993e10", 9007199254740993e10},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1.7976931348623158e308", 1.7976931348623157e308},
        {"1.7976931348623159e308", HUGE_VAL},
        {"-9999999999999999999e308", -HUGE_VAL},
        {"8.988465674311579e307", 8.988465674311579e307},
        {"2.2250738585072014e-308", 2.2250738585072014e-308},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"2.4703282292062327e-324", 0.0},
        {"2.4703282292062328e-324", 4.9406564584124654e-324},
        {"-1e-342", -0.0},
        {"9999999999999999999e-343", 0.0},
        {"1e-307", 1e-307},
        {"1e308", 1e308},
        {"1234567890123456789e-327", 1234567890123456789e-327},
        {"7.2057594037927933e16", 72057594037927936.0},
        {"3.0517578125e-05", 3.0517578125e-05},
        {"11920928955078125e23", 11920928955078125e23},
    };
    ExpectBothWaysRead(cases);
    // A normal result is read the quick way unless it lies next to a halfway point; subnormals,
    // overflow and more than 19 digits are left to the full conversion.
    struct Taken
    {
        const char* text;
        bool taken;
    };
    // "9007199254740993" and "90071992547409930e-1" are the same halfway value, yet the plain
    // integer is taken and the form with an exponent is declined. 2.2250738585072011e-308 lies
    // just below the smallest normal double, and the last row has 20 digits.
    const Taken taken[] = {
        {"0.12345678901234567", true},      {"-4.4501477170144023e-308", true},
        {"1.7976931348623157e308", true},   {"9007199254740993", true},
        {"12345678901234567e-300", true},   {"90071992547409930e-1", false},
        {"2.2250738585072011e-308", false}, {"1e400", false},
        {"12345678901234567890", false},
    };
    for (const Taken& c : taken)
    {
        double value = 0.0;
        // The return value says whether the shortcut took the text. The number it delivers is
        // covered by ExpectBothWaysRead above, so value goes unchecked here.
        EXPECT_EQ(ze::detail::ReadShortDecimal(c.text, c.text + std::strlen(c.text), value), c.taken) << c.text;
    }
}

namespace
{
/// digits * 10^exponent spelled with the point (or comma) after any digit or before them all, the
/// exponent moved to match, sometimes left out when it is 0; a sign as bits of r choose.
std::string Spelled(uint64_t digits, int64_t exponent, uint64_t r)
{
    std::string text = (r & 3) == 1 ? "-" : (r & 3) == 2 ? "+" : "";
    const std::string spelled = std::to_string(digits);
    // There are two more choices than digit positions: 0 puts the point before all digits, and the
    // two values from spelled.size() on leave it out.
    const size_t point = static_cast<size_t>((r >> 2) % (spelled.size() + 2));
    if (point >= spelled.size())
        text += spelled;
    else
    {
        if (point == 0 && ((r >> 8) & 1))
            text += '0';
        text += spelled.substr(0, point);
        text += (r >> 9) & 1 ? ',' : '.';
        text += spelled.substr(point);
        // Each digit behind the point divides by ten, and the exponent makes up for it: 12345 with
        // exponent 0 and the point at 2 becomes 12.345e3.
        exponent += static_cast<int64_t>(spelled.size() - point);
    }
    if (exponent != 0 || ((r >> 10) & 1))
    {
        text += (r >> 11) & 1 ? 'e' : 'E';
        text += std::to_string(exponent);
    }
    return text;
}

/// The 19 significant digits of a printed number ("d.ddd...e+x") as an integer and its power of ten.
void DigitsOf(const char* printed, uint64_t& digits, int64_t& exponent)
{
    // Expects a finite number printed without a sign: a '-' would be taken for a digit, and a text
    // without 'e', such as "inf", would run past its end. "1.25e+3" gives the digits 125 and the
    // exponent 3 - 2 = 1. Up to 19 digits fit into 64 bits.
    digits = 0;
    const char* p = printed;
    int fraction = 0;
    bool inFraction = false;
    for (; *p != 'e'; ++p)
    {
        if (*p == '.')
            inFraction = true;
        else
        {
            digits = digits * 10 + static_cast<uint64_t>(*p - '0');
            fraction += inFraction ? 1 : 0;
        }
    }
    exponent = std::strtoll(p + 1, nullptr, 10) - fraction;
}
} // namespace

// Millions of generated decimals of 15 to 19 significant digits: random digits at powers of ten from
// underflow to overflow, texts a last digit off the halfway point between neighbouring doubles
// anywhere in the range (subnormals too), the exact halfway points that short decimals can spell
// and their neighbours, and 17-digit texts of random doubles. Every one must give the full
// conversion's bits.
TEST(ZeStringNumberTest, GeneratedLongDecimalsReadAsTheFullConversionDoes)
{
    std::mt19937_64 random(0x17D1617u);
    constexpr uint64_t kTenToThe19 = 10000000000000000000u;
    int64_t differing = 0;
    std::string firstDiffering;
    char printed[64];
    constexpr int kTexts = 4000000;
    for (int n = 0; n < kTexts; ++n)
    {
        const uint64_t r = random();
        uint64_t digits = 0;
        int64_t exponent = 0;
        // The four kinds take turns by n, so each gets a million texts. Every case leaves an
        // integer of at most 19 digits in digits and its power of ten in exponent.
        switch (n % 4)
        {
        case 0:
        {
            const int count = 15 + static_cast<int>(random() % 5);
            uint64_t least = 1;
            for (int i = 1; i < count; ++i)
                least *= 10;
            // least is 10^(count - 1), so the result has exactly count digits: for 15 it runs from
            // 10^14 to 10^15 - 1.
            digits = least + random() % (least * 9);
            // Exponents run from -362 to 317. With 15 to 19 digits in front, that goes from values
            // that round to zero to values beyond the largest double.
            exponent = static_cast<int64_t>(random() % 680) - 362;
            break;
        }
        case 1:
        case 3:
        {
            // A random finite double: in case 1 the point halfway to the next one, to 19 digits;
            // in case 3 the double itself, to 17.
            const uint64_t bits = (random() % 2047) << 52 | (random() & ((uint64_t{1} << 52) - 1));
            // The exponent field is at most 2046, as 2047 would mean infinity or NaN, and 0 gives
            // the subnormals. The sign bit stays clear, which DigitsOf relies on.
            const double value = std::bit_cast<double>(bits);
            const double next = std::nextafter(value, HUGE_VAL);
            // The largest double has no finite neighbour above it, so it is printed itself, as in
            // case 3. The sum is formed in long double because a plain double would round the
            // halfway point onto one of the two neighbours.
            if (n % 4 == 1 && next != HUGE_VAL)
                std::snprintf(printed, sizeof printed, "%.18Le", (static_cast<long double>(value) + next) / 2);
            else
                std::snprintf(printed, sizeof printed, "%.16e", value);
            DigitsOf(printed, digits, exponent);
            break;
        }
        default:
        {
            // Odd 54-bit integers times powers of two lie halfway between doubles; those whose
            // decimal form has at most 19 digits: an odd multiple of 5^z times 2^a written with
            // exponent z, or the integer times 5^b * 2^a written with exponent -b.
            uint64_t five = 1;
            if ((r >> 12) & 1)
            {
                // z ends at 23 because 5^24 is greater than 2^54, which would leave no multiple in
                // the range below.
                const int z = static_cast<int>((r >> 13) % 24);
                for (int i = 0; i < z; ++i)
                    five *= 5;
                // least and greatest are 2^53 / five rounded up and (2^54 - 1) / five rounded
                // down, so digits * five needs exactly 54 bits, one more than a double holds. For
                // z = 23 both are 1.
                const uint64_t least = ((uint64_t{1} << 53) + five - 1) / five;
                const uint64_t greatest = ((uint64_t{1} << 54) - 1) / five;
                digits = least + random() % (greatest - least + 1);
                // The product has to be odd to end in a half unit. An even pick moves up by one,
                // or down by one at the upper end; the -1 becomes an unsigned value whose addition
                // wraps around to a subtraction.
                if (digits % 2 == 0)
                    digits += digits < greatest ? 1 : -1;
                exponent = z;
            }
            else
            {
                // Setting bit 53 and bit 0 and then masking to 54 bits gives an odd integer from
                // 2^53 to 2^54 - 1.
                digits = (uint64_t{1} << 53) | random() | 1;
                digits &= (uint64_t{1} << 54) - 1;
                int b = static_cast<int>((r >> 13) % 5);
                for (int i = 0; i < b; ++i)
                    five *= 5;
                // The product with 5^b must stay within 19 digits. For b = 4 the limit is 10^19 /
                // 625 = 1.6e16, which the larger 54-bit integers exceed, so these fall back to b =
                // 3.
                while (digits > kTenToThe19 / five)
                {
                    five /= 5;
                    --b;
                }
                digits *= five;
                exponent = -b;
            }
            // Doubling moves the value to another power of two and leaves it halfway between
            // doubles. The bound keeps the doubled integer below 10^19, and each step goes on with
            // a chance of three in four.
            while (digits < kTenToThe19 / 2 && ((random() & 3) != 0))
                digits *= 2;
            break;
        }
        }
        // Now and then the last digit one off.
        if ((r >> 20) % 3 == 1 && digits > 1)
            --digits;
        else if ((r >> 20) % 3 == 2 && digits < kTenToThe19 - 1)
            ++digits;
        // The step by one above stops short of 10^19, so the text still has at most 19 significant
        // digits, whichever way Spelled places the point.
        const std::string text = Spelled(digits, exponent, r >> 24);
        const BothReadings read = ReadBothWays(text);
        if (read.quick != read.full && differing++ == 0)
            firstDiffering = text;
    }
    EXPECT_EQ(differing, 0) << "first: " << firstDiffering;
}

TEST(ZeStringNumberTest, ToIntTakesSignAndDigitsOfTheRadix)
{
    struct Case
    {
        const char* name;
        const char* text;
        int32_t radix;
        int32_t expected;
        int32_t count;
    };
    const Case cases[] = {
        {"sign and digits", "-42abc", 10, -42, 3},
        {"plus is no sign", "+5", 10, 0, 0},
        {"hexadecimal stops at Z", "1fZ", 16, 31, 2},
        {"octal stops at 8", "789", 8, 7, 1},
        {"lone minus", "-", 10, 0, 1},
        {"empty", "", 10, 0, 0},
        {"blank is no digit", " 5", 10, 0, 0},
        {"upper-case hexadecimal", "FF", 16, 255, 2},
        {"radix 10 takes no letters", "12a", 10, 12, 2},
        {"binary", "1012", 2, 5, 3},
        {"wraps in 32 bits", "4294967297", 10, 1, 10},
        {"most negative", "-2147483648", 10, -2147483647 - 1, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The start value is one that no row expects, so a count left unwritten for an empty or
        // unreadable text is noticed.
        int32_t count = -99;
        EXPECT_EQ(ZeString::Borrow(c.text).ToInt(c.radix, &count), c.expected);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(ZeString::FromLatin1(c.text).ToInt(c.radix, nullptr), c.expected);
        // The wrapping row is the one with a count of 10, and in 64 bits its value fits and is
        // expected whole. For the other rows both widths agree.
        EXPECT_EQ(ZeString::Borrow(c.text).ToInt64(c.radix, &count), c.count == 10 ? 4294967297 : c.expected);
    }
    int32_t count = 0;
    EXPECT_EQ(ZeString("-9223372036854775808").ToInt64(10, &count), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(count, 20);
    EXPECT_EQ(ZeString("7fffffffffffffff").ToInt64(16), std::numeric_limits<int64_t>::max());
    // 2^64 + 1 wraps around to 1, the 64-bit counterpart of the wrapping row above.
    EXPECT_EQ(ZeString("18446744073709551617").ToInt64(), 1);
}

TEST(ZeStringNumberTest, FromDouble)
{
    struct Case
    {
        const char* name;
        double value;
        int8_t decimals;
        const char* expected;
    };
    // The rows with 0 to 9 decimals ask for that many places after the point, padded with zeros;
    // those with 10 and 12 ask for significant digits, where trailing zeros are dropped and an
    // exponent may appear. Ties go to the even neighbour, so 2.5 gives "2" and 3.5 gives "4". A
    // value that rounds to zero loses its sign: -0.4 gives "0".
    const Case cases[] = {
        {"ties to even, down", 2.5, 0, "2"},
        {"ties to even, up", 3.5, 0, "4"},
        {"negative tie", -2.5, 0, "-2"},
        {"small negative rounds to 0", -0.4, 0, "0"},
        {"beyond 32 bits", 3e9, 0, "3000000000"},
        {"beyond 64 bits printed in full", 1e20, 0, "100000000000000000000"},
        {"tiny value is 0", 0.0000004, 2, "0.00"},
        {"tiny negative value has no sign", -0.0000004, 2, "0.00"},
        {"fixed decimals round", 1234.5678, 2, "1234.57"},
        {"fixed decimals pad", 1.5, 3, "1.500"},
        {"nine decimals", -0.125, 9, "-0.125000000"},
        {"significant digits", 1234.5678, 12, "1234.5678"},
        {"significant digits, exponent form", 1.5e-20, 10, "1.5e-20"},
        {"negative decimals act as 0", 7.6, -3, "8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeString::FromDouble(c.value, c.decimals).ToUTF8(), c.expected);
        EXPECT_EQ(ZeStringT<24>::FromDouble(c.value, c.decimals).ToUTF8(), c.expected);
    }
}

TEST(ZeStringNumberTest, FromIntegerAndFromUnsigned)
{
    struct Case
    {
        const char* name;
        int64_t value;
        int8_t base;
        int8_t width;
        char16_t pad;
        const char* expected;
    };
    // The width is a minimum for the digits and leaves out the sign: -5 with width 3 is "-005",
    // four characters long. A longer number is not cut. The most negative value needs care because
    // its magnitude 2^63 does not fit into int64_t.
    const Case cases[] = {
        {"sign before the pad", -5, 10, 3, u'0', "-005"},
        {"hexadecimal upper case", 42, 16, 4, u'0', "002A"},
        {"wider than the width", 12345, 10, 3, u'0', "12345"},
        {"zero", 0, 10, 0, u' ', "0"},
        {"blank pad", 5, 10, 4, u' ', "   5"},
        {"most negative", std::numeric_limits<int64_t>::min(), 10, 0, u' ', "-9223372036854775808"},
        {"binary", 5, 2, 8, u'0', "00000101"},
        {"widest width", 1, 10, 62, u'0', "00000000000000000000000000000000000000000000000000000000000001"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeString::FromInteger(c.value, c.base, c.width, c.pad).ToUTF8(), c.expected);
    }
    // The most negative value in base 2 is written in full.
    EXPECT_EQ(ZeString::FromInteger(std::numeric_limits<int64_t>::min(), 2, 0, u' ').ToUTF8(),
              "-1" + std::string(63, '0'));

    EXPECT_EQ(ZeString::FromUnsigned(std::numeric_limits<uint64_t>::max()).ToUTF8(), "18446744073709551615");
    EXPECT_EQ(ZeString::FromUnsigned(255, 16, 4, u'0').ToUTF8(), "00FF");
    EXPECT_EQ(ZeString::FromUInt64Hex(255).ToUTF8(), "00000000000000FF");
    EXPECT_EQ(ZeString::FromUInt64Hex(0xFEDCBA9876543210ull).ToUTF8(), "FEDCBA9876543210");
}

TEST(ZeStringNumberTest, NumbersRoundTrip)
{
    const double doubles[] = {
        0.0, 1.0, -1.5, 0.1, 1.0 / 3.0, 123456.789, -2.2250738585072014e-308, 1.7976931348623157e308};
    for (double v : doubles)
    {
        SCOPED_TRACE(v);
        // 17 significant digits are enough to tell any two doubles apart, so the text must read
        // back as exactly the same value, even for the largest double and the smallest normal one.
        EXPECT_EQ(ZeString::FromDouble(v, 17).ToDouble(), v);
    }
    const int64_t integers[] = {
        0, 1, -1, 255, -2147483647 - 1, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    for (int64_t v : integers)
    {
        SCOPED_TRACE(v);
        // The number is written and read in the same base. In base 2 the most negative value takes
        // a sign and 64 digits, the longest text of this loop.
        for (int8_t base : {int8_t(2), int8_t(8), int8_t(10), int8_t(16)})
            EXPECT_EQ(ZeString::FromInteger(v, base).ToInt64(base), v);
    }
}

TEST(ZeStringNumberTest, NumberTextsIgnoreTheProcessLocale)
{
    const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"};
    const char* chosen = nullptr;
    for (const char* name : commaLocales)
    {
        // setlocale changes the locale of the whole process and returns null for a name that is
        // not installed. The names vary between systems, so the first one that works is used.
        if (std::setlocale(LC_ALL, name))
        {
            chosen = name;
            break;
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // This has to be read before the locale is set back. The checks up to there are EXPECT and not
    // ASSERT, so a failure cannot leave the function with the foreign locale still active.
    const bool comma = std::localeconv()->decimal_point[0] == ',';
    EXPECT_EQ(ZeString::FromDouble(1.5, 2).ToUTF8(), "1.50");
    EXPECT_EQ(ZeString::FromDouble(1234.5678, 12).ToUTF8(), "1234.5678");
    EXPECT_EQ(ZeString("1.25").ToDouble(), 1.25);
    EXPECT_EQ(ZeString("1,25").ToDouble(), 1.25);
    std::setlocale(LC_ALL, "C");
    // If the chosen locale used a point after all, the four checks above would have shown nothing.
    EXPECT_TRUE(comma) << chosen;
}

TEST(ZeStringNumberTest, HexDigitValue)
{
    const char16_t digits[] = u"0123456789ABCDEFabcdef";
    const int32_t values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(HexDigitValue(digits[i]), values[i]) << i;

    // Most of these are the direct neighbours of the accepted ranges: '/' and ':' around the
    // digits, '@' and 'G' around the capitals, 'g' behind the small letters. U+FF10 is a
    // full-width zero, a digit to Unicode but not here.
    for (char16_t bad : {u'g', u'G', u' ', u'/', u':', u'@', u'\uFF10'})
    {
        SCOPED_TRACE(static_cast<int>(bad));
        try
        {
            HexDigitValue(bad);
            // Reached when HexDigitValue returns normally. The try block is spelled out because
            // the message, context and code of the exception are checked as well.
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Invalid character to be converted to a number.");
            EXPECT_TRUE(e.GetContext().IsEmpty());
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

TEST(ZeStringNumberTest, GetErrnoText)
{
    // errno is set right before the call, as any library call in between could change it.
    errno = ENOENT;
    EXPECT_EQ(GetErrnoText().ToUTF8(), "No such file or directory");
}

TEST(ZeStringNumberTest, IsVersionGreater)
{
    struct Case
    {
        const char* mine;
        const char* other;
        bool greater;
    };
    // Parts are compared as numbers, not as text: 10 is greater than 9, and "02" equals "2". An
    // empty part counts as 0, so "1..2" beats "1.0.1" in its third part. Additional parts alone do
    // not make a version greater: "1.2.1" is not greater than "1.2".
    const Case cases[] = {
        {"1.10", "1.9", true},    {"1.9", "1.10", false},  {"2.0", "10.0", false},    {"10.0", "2.0", true},
        {"1.2", "1.2", false},    {"1.2.1", "1.2", false}, {"1.2", "1.2.1", false},   {"1.02", "1.2", false},
        {"1.3beta", "1.2", true}, {"1..2", "1.0.1", true}, {"1.2.", "1.2.-5", false}, {"", "1.0", false},
        {"1.0", "", false},       {"1.-1", "1.0", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mine) + " vs " + c.other);
        EXPECT_EQ(ZeString::Borrow(c.mine).IsVersionGreater(ZeString::Borrow(c.other)), c.greater);
    }
    // Neither text has a number to compare, and the letters themselves carry no order.
    EXPECT_FALSE(ZeString("ABC").IsVersionGreater("abc"));
}

// The edit box's "int" filter over a whole text: digits and '-' anywhere, nothing else.
TEST(ZeStringNumberTest, IsIntegerTextTakesOnlyWhatTheIntFilterTakes)
{
    struct Case
    {
        const char* text;
        bool integer;
    };
    // Since the check goes character by character, an empty text, "--" and "1-2" pass. A true
    // result therefore does not promise that ToInt reads the whole text.
    const Case cases[] = {{"", true},    {"0", true},    {"-12", true}, {"1-2", true},  {"--", true},
                          {"+1", false}, {"1.5", false}, {" 1", false}, {"1e3", false}, {"12a", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZeString::Borrow(c.text).IsIntegerText(), c.integer);
    }
    EXPECT_FALSE(ZeString::FromUTF16(u"\u0661").IsIntegerText()) << "only ASCII digits";
}

TEST(ZeStringNumberTest, LocaleTables)
{
    // Codes match exactly, in length and in case: language codes are lower case and country codes
    // upper case. Index 0 is the answer for no match, and its own code is two blanks, so searching
    // for blanks gives 0 as well.
    EXPECT_EQ(ZeLocale::FindLanguage("en"), 31);
    EXPECT_EQ(ZeLocale::FindLanguage("EN"), 0);
    EXPECT_EQ(ZeLocale::FindLanguage("e"), 0);
    EXPECT_EQ(ZeLocale::FindLanguage("eng"), 0);
    EXPECT_EQ(ZeLocale::FindLanguage("  "), 0);
    EXPECT_EQ(ZeLocale::FindLanguage("nn"), 141);
    EXPECT_EQ(ZeLocale::FindLanguage(ZeString::FromUTF16(u"de")), 42);
    EXPECT_EQ(ZeLocale::GetLanguageName(42).ToUTF8(), "Deutsch");
    EXPECT_EQ(ZeLocale::GetLanguageName(141).ToUTF8(), "Nynorsk");
    EXPECT_EQ(ZeLocale::GetLanguageName(1).ToUTF8(), "C");
    EXPECT_EQ(ZeLocale::GetLanguageCode(0).ToUTF8(), "  ");
    EXPECT_EQ(ZeLocale::GetLanguageCode(94).ToUTF8(), "rm");
    // The value packs the two letters with the first one in the high byte: 'e' * 256 + 'n' = 101 *
    // 256 + 110 = 25966.
    EXPECT_EQ(ZeLocale::GetLanguageCodeValue(31), 'e' * 256 + 'n');
    EXPECT_EQ(ZeLocale::FindLanguageByCodeValue('e' * 256 + 'n'), 31);
    EXPECT_EQ(ZeLocale::FindLanguageByCodeValue('x' * 256 + 'x'), 0);

    EXPECT_EQ(ZeLocale::FindCountry("US"), 225);
    EXPECT_EQ(ZeLocale::FindCountry("us"), 0);
    EXPECT_EQ(ZeLocale::FindCountry("AF"), 1);
    EXPECT_EQ(ZeLocale::FindCountry("ZW"), 240);
    EXPECT_EQ(ZeLocale::GetCountryCode(0).ToUTF8(), "  ");

    // Every code is found at its own index: no two rows share a code.
    for (int32_t i = 2; i < ZeLocale::kLanguageCount; ++i)
        EXPECT_EQ(ZeLocale::FindLanguage(ZeLocale::GetLanguageCode(i)), i) << i;
    // Countries are checked from row 1, while the languages above start at 2 and so make no claim
    // about row 1, the one named "C". A code entered twice would be found at one row and fail at
    // the other.
    for (int32_t i = 1; i < ZeLocale::kCountryCount; ++i)
        EXPECT_EQ(ZeLocale::FindCountry(ZeLocale::GetCountryCode(i)), i) << i;

    ZeLocale locale;
    locale.language = 31;
    locale.country = 225;
    // The name is the language code, an underscore and the country code, here from rows 31 and
    // 225.
    EXPECT_EQ(locale.GetLocaleName().ToUTF8(), "en_US");
}

// Decimals at the edges of the doubles' exponents read as the C library reads them: the largest
// ones, the overflows (whose exponent field would pass 64 bits) and the smallest normal ones.
TEST(ZeStringNumberTest, ToDoubleAtTheEdgesOfTheExponents)
{
    // Nineteen nines are almost 10^19, so with e289 the value is just under 1e308 and finite, and
    // with e290 it overflows. 9999999999999999999e-327 is about 1e-308 and already subnormal, and
    // 1234567890123456789e-342 is about 1.2e-324, less than half of the smallest subnormal, so it
    // gives 0.
    for (const char* text : {"9999999999999999999e289", "9999999999999999999e290", "1e308", "1.7976931348623157e308",
                             "1.7976931348623159e308", "9999999999999999999e300", "1e309", "-9999999999999999999e305",
                             "2.2250738585072014e-308", "1e-307", "9999999999999999999e-327", "1e-320",
                             "1234567890123456789e-342", "1e-400"})
    {
        SCOPED_TRACE(text);
        // strtod follows the process locale and would stop at the point under a decimal comma, so
        // this needs the "C" locale that the locale test above puts back.
        const double expected = std::strtod(text, nullptr);
        const double value = ZeString::FromUTF8(text).ToDouble();
        EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected));
    }
}
