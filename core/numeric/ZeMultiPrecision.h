// ZeMultiPrecision: unsigned integer arithmetic of any fixed length on caller-supplied digit arrays.
#pragma once

#include <cstdint>

/// Functions over unsigned numbers stored as arrays of 32-bit digits, least significant first,
/// with the digit count passed alongside (operands of one call share the count unless stated).
/// Leading zero digits are allowed everywhere. Nothing allocates: temporaries live in fixed stack
/// buffers of kMaxDigits digits, so ModMultiply, ModPower, ModInverse, GreatestCommonDivisor and
/// IsProbablePrime take at most kMaxModularDigits digits, Divide and Modulo dividends and divisors
/// at most kMaxDigits; larger counts throw ZeException "Big integer is too large." (code 0)
/// before anything is written. Output arrays may be the inputs except where a function says so.
/// Thread: any; the only shared state is the random generator (an atomic word).
class ZeMultiPrecision
{
public:
    ZeMultiPrecision() = delete;

    static constexpr int32_t kMaxDigits = 404;
    static constexpr int32_t kMaxModularDigits = kMaxDigits / 2;

    // Whole numbers.

    /// w = u + v modulo the length; returns the carry.
    static uint32_t Add(uint32_t* w, const uint32_t* u, const uint32_t* v, int32_t n) noexcept;
    /// w = u - v modulo the length; returns the borrow.
    static uint32_t Subtract(uint32_t* w, const uint32_t* u, const uint32_t* v, int32_t n) noexcept;
    /// w (2n digits, not overlapping u or v) = u x v; returns 0.
    static int32_t Multiply(uint32_t* w, const uint32_t* u, const uint32_t* v, int32_t n) noexcept;
    /// q = u / v and r = u mod v, both udigits long (neither overlapping the inputs). Returns 0,
    /// or -1 with q = r = 0 when v is zero.
    static int32_t Divide(uint32_t* q, uint32_t* r, const uint32_t* u, int32_t udigits, const uint32_t* v,
                          int32_t vdigits);
    /// r (vdigits) = u mod v; returns 0 (r = 0 for a zero divisor).
    static int32_t Modulo(uint32_t* r, const uint32_t* u, int32_t udigits, const uint32_t* v, int32_t vdigits);
    /// a = x y mod m; returns 0.
    static int32_t ModMultiply(uint32_t* a, const uint32_t* x, const uint32_t* y, const uint32_t* m, int32_t n);
    /// y = x to the power e, mod m; returns 0, or -1 for n = 0. x is reduced modulo m first; a zero
    /// exponent gives 1 mod m. Odd moduli use Montgomery products over 64-bit limbs with a sliding
    /// window of odd powers (its timing depends on the exponent); even moduli left-to-right binary
    /// exponentiation with ModMultiply.
    static int32_t ModPower(uint32_t* y, const uint32_t* x, const uint32_t* e, const uint32_t* m, int32_t n);
    /// inv = u to the power -1, mod v (extended Euclid); returns 0. No coprimality check: callers
    /// check the inverse.
    static int32_t ModInverse(uint32_t* inv, const uint32_t* u, const uint32_t* v, int32_t n);
    /// g = gcd(x, y); returns 0.
    static int32_t GreatestCommonDivisor(uint32_t* g, const uint32_t* x, const uint32_t* y, int32_t n);
    /// 1, 0 or -1 as a is greater than, equal to or less than b.
    static int32_t Compare(const uint32_t* a, const uint32_t* b, int32_t n) noexcept;
    /// 1 equal, 0 not; -1 when n is 0.
    static int32_t Equal(const uint32_t* a, const uint32_t* b, int32_t n) noexcept;
    /// 1 zero, 0 not; -1 when n is 0.
    static int32_t IsZero(const uint32_t* a, int32_t n) noexcept;
    /// a = b shifted left by s < 32 bits; returns the bits shifted out at the top. Nothing is done
    /// and 0 returned for s of 32 or more.
    static uint32_t ShiftLeft(uint32_t* a, const uint32_t* b, uint32_t s, int32_t n) noexcept;
    /// a = b shifted right by s < 32 bits; returns the bits shifted out at the bottom,
    /// left-aligned. Nothing is done and 0 returned for s of 32 or more.
    static uint32_t ShiftRight(uint32_t* a, const uint32_t* b, uint32_t s, int32_t n) noexcept;
    static void SetZero(uint32_t* a, int32_t n) noexcept;
    /// a = d.
    static void SetDigit(uint32_t* a, uint32_t d, int32_t n) noexcept;
    /// a = b; the arrays may overlap.
    static void Copy(uint32_t* a, const uint32_t* b, int32_t n) noexcept;
    /// The count up to and including the highest non-zero digit; 0 for zero.
    static int32_t SignificantDigits(const uint32_t* a, int32_t n) noexcept;
    /// 1 when w is probably prime, 0 when composite: even numbers, numbers divisible by an odd
    /// prime from 3 to 107 and numbers below 2 are composite; then t Rabin-Miller rounds with
    /// random one-digit bases.
    static int32_t IsProbablePrime(const uint32_t* w, int32_t n, int32_t t);

    // One digit.

    /// w = u + d; returns the carry.
    static uint32_t AddDigit(uint32_t* w, const uint32_t* u, uint32_t d, int32_t n) noexcept;
    /// w = u - d; returns the borrow.
    static uint32_t SubtractDigit(uint32_t* w, const uint32_t* u, uint32_t d, int32_t n) noexcept;
    /// w = u x d; returns the overflow digit (w = 0 for d = 0).
    static uint32_t MultiplyByDigit(uint32_t* w, const uint32_t* u, uint32_t d, int32_t n) noexcept;
    /// q = u / d; returns the remainder; 0 (q untouched) when d or n is 0.
    static uint32_t DivideByDigit(uint32_t* q, const uint32_t* u, uint32_t d, int32_t n) noexcept;
    /// u mod d; 0 for d = 0.
    static uint32_t ModuloDigit(const uint32_t* u, uint32_t d, int32_t n) noexcept;
    /// 1, 0 or -1 as a is greater than, equal to or less than d.
    static int32_t CompareWithDigit(const uint32_t* a, uint32_t d, int32_t n) noexcept;
    /// q = u / d for a half digit d (below 65536); returns the remainder; 0 when d is 0. The
    /// result is exact for any d.
    static uint32_t DivideByHalfDigit(uint32_t* q, const uint32_t* u, uint32_t d, int32_t n) noexcept;
    /// The same quotient and remainder, computed one bit at a time.
    static uint32_t DivideByHalfDigitBitwise(uint32_t* q, const uint32_t* u, uint32_t d, int32_t n) noexcept;
    /// u mod d, one bit at a time; 0 for d = 0.
    static uint32_t ModuloHalfDigitBitwise(const uint32_t* u, uint32_t d, int32_t n) noexcept;
    /// p[0..1] = x y; returns 0.
    static int32_t MultiplyDigits(uint32_t* p, uint32_t x, uint32_t y) noexcept;
    /// The quotient (low 32 bits into q) and remainder of the 2-digit u by v, whose top bit must be
    /// set; returns the quotient's bit 32, or -1 with q = r = 0 when v's top bit is clear.
    static int32_t DivideDoubleDigit(uint32_t* q, uint32_t* r, const uint32_t* u, uint32_t v) noexcept;
    /// Whether a x c is greater than b x 2^32 + d (the quotient-digit correction test).
    static bool ProductExceeds(uint32_t a, uint32_t b, uint32_t c, uint32_t d) noexcept;
    /// lower + the integer part of range x (a random value from 0 to 32767) / 32767.
    static uint32_t RandomDigit(uint32_t lower, uint32_t range) noexcept;
    /// A short credit text of this module.
    static const char* CreditNotice() noexcept;

    /// The next value 0..32767 of the module's random generator (seeded once per process from the
    /// millisecond timer, the first draw's low byte of values then discarded).
    static uint32_t NextRandom() noexcept;
};
