// ZeMultiPrecision: schoolbook multiplication, Knuth's long division and the modular operations built on them.
//
// [SECTION] Checks and shifts
// [SECTION] Montgomery arithmetic
// [SECTION] Random digits
// [SECTION] Whole numbers
// [SECTION] One digit
#include "core/numeric/ZeMultiPrecision.h"

#include "core/ZeException.h"
#include "core/system/ZeKernelTier.h"
#include "core/system/ZeProcessorLevel.h"
#include "platform/ZeClock.h"

#include <atomic>
#include <cstring>

namespace
{
// Works on caller-owned arrays of 32-bit digits, least significant first, with the digit count
// passed beside each pointer. The modular operations rest on Multiply and Divide; ModPower
// switches to 64-bit limbs in Montgomery form when the modulus is odd and keeps to long division
// otherwise. IsProbablePrime combines trial division with ModPower and ModMultiply on random
// bases. Temporaries are fixed stack buffers, so the routines that use them check their counts
// before filling any. The only state shared between calls is the random generator's, held in
// atomics.
constexpr uint64_t kBase = 1ull << 32;

// [SECTION] Checks and shifts

// Refuses digit counts whose temporaries would not fit the stack buffers.
void CheckCount(int32_t n, int32_t maximum)
{
    if (n < 0 || n > maximum)
        throw ZeException(ZeString(), ZeString("Big integer is too large."), ZeErrorCode::General);
}

uint32_t CountLeadingZeros(uint32_t x) noexcept
{
    // The builtin is undefined for 0, so that case is answered apart. For 0x00010000 the result is
    // 15.
    return x == 0 ? 32u : static_cast<uint32_t>(__builtin_clz(x));
}

// a = b >> bits for any bit count (digits shifted out are lost).
void ShiftRightBits(uint32_t* a, const uint32_t* b, uint32_t bits, int32_t n) noexcept
{
    // Whole digits are moved first and the rest is shifted by bits: a shift by 70 moves 2 digits
    // and then 6 bits.
    const int32_t digits = static_cast<int32_t>(bits / 32);
    // Everything is shifted out; b + digits would also point past the number.
    if (digits >= n)
    {
        ZeMultiPrecision::SetZero(a, n);
        return;
    }
    ZeMultiPrecision::Copy(a, b + digits, n - digits);
    // The vacated top digits must be zero before the bit shift, which takes its incoming bits from
    // them.
    ZeMultiPrecision::SetZero(a + n - digits, digits);
    ZeMultiPrecision::ShiftRight(a, a, bits % 32, n);
}

// [SECTION] Montgomery arithmetic
// Odd moduli are powered in Montgomery form over 64-bit limbs: every product is reduced by REDC
// (multiples of the modulus that clear the low limbs) instead of a long division.

__extension__ typedef unsigned __int128 Wide;

// Rounded up, so that an odd digit count gets a top limb whose upper half is zero.
constexpr int32_t kMaxLimbs = (ZeMultiPrecision::kMaxModularDigits + 1) / 2;

/// Which copy of the row loop the products of one modular power take.
enum class RowCopy : uint8_t
{
    /// MUL and four additions a limb: any x86-64 processor.
    Plain,
    /// MULX with the two carry chains of ADCX and ADOX.
    CarryChains,
};

/// The row copy for this processor, picked once per modular power: the carry chains from the AVX2
/// tier on (which brings MULX with BMI2) where the processor also has ADX.
RowCopy ChooseRowCopy() noexcept
{
#if defined(__x86_64__)
    // Both conditions are needed: the tier vouches for MULX, while ADCX and ADOX are a separate
    // processor feature.
    if (ze::detail::ActiveKernelTier() >= KernelTier::AVX2 && ze::detail::HasCarryChainAdds())
        return RowCopy::CarryChains;
#endif
    return RowCopy::Plain;
}

// row[0..count) += x v[0..count); returns the carry out of the top limb. On x86-64 one limb takes
// a MUL and four additions, the carry chain two of them (compilers spill the 128-bit form).
inline uint64_t AddMultiplyRow(uint64_t* row, const uint64_t* v, int32_t count, uint64_t x, RowCopy copy) noexcept
{
#if defined(__x86_64__)
    // The MUL loop below tests its counter only at the end and would run once even for a count of
    // zero.
    if (count <= 0)
        return 0;
    uint64_t carry = 0;
    uint64_t n = static_cast<uint64_t>(count);
    if (copy == RowCopy::CarryChains)
    {
        // MULX leaves the flags alone, so ADCX carries the high halves and ADOX the row's limbs
        // along two chains at once; LEA and JRCXZ keep both flags intact round the loop.
        uint64_t singles = n & 3u;
        // Single limbs run first, then blocks of four: 7 limbs make 3 singles and 1 block.
        const uint64_t quads = n >> 2;
        // The opening XOR clears CF and OF, so both chains start without a carry. MULX takes its
        // factor x from RDX. In the block of four the high halves alternate between R9 and the
        // carry register, which saves the move of the single loop. At the end zero is loaded with
        // MOV, because XOR would wipe the two pending carries before they are added into the
        // result.
        asm("xorl %%eax, %%eax\n\t"
            "jrcxz 3f\n\t"
            "1:\n\t"
            "mulxq (%[v]), %%rax, %%r9\n\t"
            "adcxq %[carry], %%rax\n\t"
            "adoxq (%[row]), %%rax\n\t"
            "movq %%rax, (%[row])\n\t"
            "movq %%r9, %[carry]\n\t"
            "leaq 8(%[v]), %[v]\n\t"
            "leaq 8(%[row]), %[row]\n\t"
            "leaq -1(%%rcx), %%rcx\n\t"
            "jrcxz 3f\n\t"
            "jmp 1b\n\t"
            "3:\n\t"
            "movq %[quads], %%rcx\n\t"
            "jrcxz 5f\n\t"
            "4:\n\t"
            "mulxq (%[v]), %%rax, %%r9\n\t"
            "adcxq %[carry], %%rax\n\t"
            "adoxq (%[row]), %%rax\n\t"
            "movq %%rax, (%[row])\n\t"
            "mulxq 8(%[v]), %%rax, %[carry]\n\t"
            "adcxq %%r9, %%rax\n\t"
            "adoxq 8(%[row]), %%rax\n\t"
            "movq %%rax, 8(%[row])\n\t"
            "mulxq 16(%[v]), %%rax, %%r9\n\t"
            "adcxq %[carry], %%rax\n\t"
            "adoxq 16(%[row]), %%rax\n\t"
            "movq %%rax, 16(%[row])\n\t"
            "mulxq 24(%[v]), %%rax, %[carry]\n\t"
            "adcxq %%r9, %%rax\n\t"
            "adoxq 24(%[row]), %%rax\n\t"
            "movq %%rax, 24(%[row])\n\t"
            "leaq 32(%[v]), %[v]\n\t"
            "leaq 32(%[row]), %[row]\n\t"
            "leaq -1(%%rcx), %%rcx\n\t"
            "jrcxz 5f\n\t"
            "jmp 4b\n\t"
            "5:\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %[carry]\n\t"
            "adoxq %%rax, %[carry]"
            : [carry] "+&r"(carry), [row] "+&r"(row), [v] "+&r"(v), "+&c"(singles)
            : "d"(x), [quads] "r"(quads)
            : "rax", "r9", "cc", "memory");
        return carry;
    }
    // MUL leaves the high half in RDX, and each of the two additions passes its carry there. RDX
    // cannot overflow: (2^64 - 1)^2 + 2 x (2^64 - 1) is exactly 2^128 - 1. No flag has to survive
    // the round, so DECQ may change them.
    asm("1:\n\t"
        "movq (%[v]), %%rax\n\t"
        "mulq %[x]\n\t"
        "addq (%[row]), %%rax\n\t"
        "adcq $0, %%rdx\n\t"
        "addq %[carry], %%rax\n\t"
        "adcq $0, %%rdx\n\t"
        "movq %%rax, (%[row])\n\t"
        "movq %%rdx, %[carry]\n\t"
        "leaq 8(%[v]), %[v]\n\t"
        "leaq 8(%[row]), %[row]\n\t"
        "decq %[n]\n\t"
        "jnz 1b"
        : [carry] "+&r"(carry), [row] "+&r"(row), [v] "+&r"(v), [n] "+&r"(n)
        : [x] "r"(x)
        : "rax", "rdx", "cc", "memory");
    return carry;
#else
    (void)copy;
    uint64_t carry = 0;
    for (int32_t j = 0; j < count; ++j)
    {
        const Wide product = static_cast<Wide>(x) * v[j];
        uint64_t low = static_cast<uint64_t>(product);
        uint64_t high = static_cast<uint64_t>(product >> 64);
        low += carry;
        // An unsigned sum smaller than one of its addends has wrapped, so the comparison yields
        // the carry, 0 or 1.
        high += low < carry;
        low += row[j];
        high += low < row[j];
        row[j] = low;
        carry = high;
    }
    return carry;
#endif
}

// t (2k limbs) = a x b.
void MultiplyLimbs(uint64_t* t, const uint64_t* a, const uint64_t* b, int32_t k, RowCopy copy) noexcept
{
    // The rows add to what t holds, so it has to start at zero. For the same reason t must not
    // overlap a or b.
    for (int32_t i = 0; i < 2 * k; ++i)
        t[i] = 0;
    for (int32_t i = 0; i < k; ++i)
    {
        // Row i is the first to reach limb i + k, so its carry is stored there and not added.
        t[i + k] = AddMultiplyRow(t + i, b, k, a[i], copy);
    }
}

// t (2k limbs) = a squared: the products off the diagonal once, doubled, then the squares of the limbs.
void SquareLimbs(uint64_t* t, const uint64_t* a, int32_t k, RowCopy copy) noexcept
{
    for (int32_t i = 0; i < 2 * k; ++i)
        t[i] = 0;
    for (int32_t i = 0; i < k - 1; ++i)
    {
        // Row i holds a[i] times the limbs above it. The first of these products belongs at i + (i
        // + 1) = 2i + 1, and the row ends just below i + k, where the carry goes. In decimal, 23
        // squared starts with 2 x 3 = 6 in the tens place.
        t[i + k] = AddMultiplyRow(t + 2 * i + 1, a + i + 1, k - 1 - i, a[i], copy);
    }
    // Doubles the whole array by one bit. Nothing is lost at the top, since twice these products
    // is at most the square itself. In the decimal example 60 becomes 120.
    uint64_t shifted = 0;
    for (int32_t i = 0; i < 2 * k; ++i)
    {
        const uint64_t limb = t[i];
        t[i] = (limb << 1) | shifted;
        shifted = limb >> 63;
    }
    // The square of limb i covers limbs 2i and 2i + 1. The example ends with 120 + 9 + 400 = 529.
    // The last carry is zero because the square fits in 2k limbs.
    uint64_t carry = 0;
    for (int32_t i = 0; i < k; ++i)
    {
        const Wide square = static_cast<Wide>(a[i]) * a[i];
        Wide sum = static_cast<Wide>(t[2 * i]) + static_cast<uint64_t>(square) + carry;
        t[2 * i] = static_cast<uint64_t>(sum);
        sum = static_cast<Wide>(t[2 * i + 1]) + static_cast<uint64_t>(square >> 64) + static_cast<uint64_t>(sum >> 64);
        t[2 * i + 1] = static_cast<uint64_t>(sum);
        carry = static_cast<uint64_t>(sum >> 64);
    }
}

// r (k limbs) = high - m when extra (a bit above high's k limbs) is set or high is at least m,
// else high.
void SubtractModulusOnce(uint64_t* r, const uint64_t* high, uint64_t extra, const uint64_t* m, int32_t k) noexcept
{
    // One subtraction is enough only because callers pass a value below 2m. With extra set the
    // value exceeds any k-limb modulus, so no comparison is needed.
    bool subtract = extra != 0;
    if (!subtract)
    {
        // Stays true when all limbs are equal: a value equal to m must become 0.
        subtract = true;
        for (int32_t i = k - 1; i >= 0; --i)
        {
            if (high[i] != m[i])
            {
                subtract = high[i] > m[i];
                break;
            }
        }
    }
    if (!subtract)
    {
        for (int32_t i = 0; i < k; ++i)
            r[i] = high[i];
        return;
    }
    uint64_t borrow = 0;
    for (int32_t i = 0; i < k; ++i)
    {
        const Wide difference = static_cast<Wide>(high[i]) - m[i] - borrow;
        r[i] = static_cast<uint64_t>(difference);
        // A negative difference wraps in 128 bits and sets bit 64, which is the borrow. When extra
        // was set, the borrow left after the top limb cancels it.
        borrow = static_cast<uint64_t>(difference >> 64) & 1u;
    }
}

// r (k limbs) = t (2k limbs, below m x 2^(64k)) / 2^(64k) mod m; t is overwritten. inverse is
// -1/m mod 2^64.
void ReduceLimbs(uint64_t* r, uint64_t* t, const uint64_t* m, uint64_t inverse, int32_t k, RowCopy copy) noexcept
{
    // The carry out of limb i + k, which belongs to limb i + k + 1, the top limb of the next
    // round.
    uint64_t extra = 0;
    for (int32_t i = 0; i < k; ++i)
    {
        // The factor is chosen so that adding this multiple of m turns limb i into zero. With base
        // 10, m = 7 and inverse 7, t = 25 gives the factor 5 x 7 mod 10 = 5; 25 + 5 x 7 = 60, and
        // dropping the zero leaves 6. Indeed 6 x 10 and 25 both leave 4 mod 7.
        const uint64_t carry = AddMultiplyRow(t + i, m, k, t[i] * inverse, copy);
        const Wide sum = static_cast<Wide>(t[i + k]) + carry + extra;
        t[i + k] = static_cast<uint64_t>(sum);
        extra = static_cast<uint64_t>(sum >> 64);
    }
    // The low k limbs are now zero, so skipping them is the division by 2^(64k).
    SubtractModulusOnce(r, t + k, extra, m, k);
}

/// The modulus in limbs with what Montgomery products need of it.
struct MontgomeryModulus
{
    // Only the first k limbs are filled and used.
    uint64_t m[kMaxLimbs];
    uint64_t inverse; // -1/m mod 2^64
    int32_t k;
    RowCopy copy;

    void Multiply(uint64_t* r, const uint64_t* a, const uint64_t* b) const noexcept
    {
        // The product is built in a local buffer and r is written last, so r may be one of the
        // factors; the power loop squares in place this way.
        uint64_t t[2 * kMaxLimbs];
        MultiplyLimbs(t, a, b, k, copy);
        ReduceLimbs(r, t, m, inverse, k, copy);
    }
    void Square(uint64_t* r, const uint64_t* a) const noexcept
    {
        uint64_t t[2 * kMaxLimbs];
        SquareLimbs(t, a, k, copy);
        ReduceLimbs(r, t, m, inverse, k, copy);
    }
};

// Pairs digits with the lower one in the low half: digits {1, 2} make the limb 0x0000000200000001.
// It reads 2k digits, so the caller pads an odd count with a zero digit.
void DigitsToLimbs(uint64_t* limbs, const uint32_t* digits, int32_t k) noexcept
{
    for (int32_t i = 0; i < k; ++i)
        limbs[i] = digits[2 * i] | (static_cast<uint64_t>(digits[2 * i + 1]) << 32);
}

// Writes 2k digits, which may be one more than the modulus has; the target needs room for that.
void LimbsToDigits(uint32_t* digits, const uint64_t* limbs, int32_t k) noexcept
{
    for (int32_t i = 0; i < k; ++i)
    {
        digits[2 * i] = static_cast<uint32_t>(limbs[i]);
        digits[2 * i + 1] = static_cast<uint32_t>(limbs[i] >> 32);
    }
}

// y (n digits) = x^e mod m for an odd m of mdigits significant digits, x already below m. Left to
// right over the exponent with a sliding window of odd powers; e has at least one set bit.
void MontgomeryPower(uint32_t* y, const uint32_t* x, const uint32_t* e, int32_t edigits, const uint32_t* m,
                     int32_t mdigits, int32_t n)
{
    MontgomeryModulus modulus;
    // A modulus of 5 digits takes 3 limbs, and the arrays below then work with 6 digits, the top
    // one zero.
    modulus.k = (mdigits + 1) / 2;
    modulus.copy = ChooseRowCopy();
    const int32_t k = modulus.k;
    const int32_t digits = 2 * k;

    uint32_t wide[ZeMultiPrecision::kMaxModularDigits + 2];
    ZeMultiPrecision::SetZero(wide, digits);
    ZeMultiPrecision::Copy(wide, m, mdigits);
    DigitsToLimbs(modulus.m, wide, k);
    // Newton's iteration doubles the correct low bits of 1/m each step (m x m = 1 mod 8 to start).
    uint64_t inverse = modulus.m[0];
    // Three correct bits grow to 6, 12, 24, 48 and 96 in five steps, more than the 64 needed. Only
    // an odd modulus has such an inverse.
    for (int32_t i = 0; i < 5; ++i)
        inverse *= 2 - modulus.m[0] * inverse;
    modulus.inverse = 0 - inverse;

    // R = 2^(64k) mod m is one in Montgomery form; x R mod m is x's form.
    uint32_t power[ZeMultiPrecision::kMaxModularDigits + 2];
    uint32_t rDigits[ZeMultiPrecision::kMaxModularDigits + 2];
    ZeMultiPrecision::SetZero(power, digits + 1);
    // A single 1 above the low digits is 2^(64k), which takes one digit more than the modulus.
    power[digits] = 1;
    ZeMultiPrecision::Modulo(rDigits, power, digits + 1, wide, digits);
    uint32_t xDigits[ZeMultiPrecision::kMaxModularDigits + 2];
    ZeMultiPrecision::SetZero(xDigits, digits);
    // x is below m, so its digits from mdigits on are zero and need not be copied.
    ZeMultiPrecision::Copy(xDigits, x, mdigits);
    ZeMultiPrecision::ModMultiply(xDigits, xDigits, rDigits, wide, digits);

    // The position of the highest set bit plus one. For the exponent 65537 it is 32 x 0 + 32 - 15
    // = 17. The top digit must be nonzero.
    const int32_t bits = 32 * (edigits - 1) + 32 - static_cast<int32_t>(CountLeadingZeros(e[edigits - 1]));
    // A wider window saves products in the main loop but costs a larger table, which pays off only
    // for long exponents. The widest, 6 bits, needs 2^5 = 32 entries, exactly the rows of the
    // table below.
    const int32_t window = bits > 768 ? 6 : bits > 240 ? 5 : bits > 80 ? 4 : bits > 24 ? 3 : 1;
    // table[i] = x^(2i + 1) in Montgomery form.
    static_assert(kMaxLimbs * 32 * 8 < 64 * 1024, "window table on the stack");
    uint64_t table[32][kMaxLimbs];
    std::memset(table[0], 0, sizeof(table[0])); // (only so that the compiler sees the row written)
    DigitsToLimbs(table[0], xDigits, k);
    const int32_t entries = 1 << (window - 1);
    if (entries > 1)
    {
        uint64_t square[kMaxLimbs];
        // Successive odd powers differ by x squared, so each entry is one product away from the
        // one before: x, x^3, x^5. A window of 1 bit needs only x itself.
        modulus.Square(square, table[0]);
        for (int32_t i = 1; i < entries; ++i)
            modulus.Multiply(table[i], table[i - 1], square);
    }

    auto bit = [e](int32_t i) { return (e[i / 32] >> (i % 32)) & 1u; };
    uint64_t result[kMaxLimbs];
    uint64_t scratch[kMaxLimbs];
    bool started = false;
    // Bit bits - 1 is set, so the first round always takes the window branch and fills result
    // before anything squares it.
    for (int32_t i = bits - 1; i >= 0;)
    {
        // A zero bit outside a window only doubles the exponent reached so far.
        if (bit(i) == 0)
        {
            modulus.Square(result, result);
            --i;
            continue;
        }
        // The longest run of at most `window` bits from i down that ends in a set bit.
        int32_t low = i - window + 1 < 0 ? 0 : i - window + 1;
        // Ends at i at the latest, as bit i is set. Dropping the trailing zeros makes the window's
        // value odd, so the table needs no even powers.
        while (bit(low) == 0)
            ++low;
        uint32_t value = 0;
        // With a window of 3 and the exponent 1011 in binary, the first window is 101 = 5 and
        // takes table[2] = x^5. The last bit then gives one squaring and a product with x: x^11.
        for (int32_t j = i; j >= low; --j)
            value = (value << 1) | bit(j);
        if (!started)
        {
            // The first window is copied directly; there is no earlier result to square.
            for (int32_t j = 0; j < k; ++j)
                result[j] = table[value >> 1][j];
            started = true;
        }
        else
        {
            // One squaring for each bit of the window moves the earlier exponent up to make room
            // for its value.
            for (int32_t j = low; j <= i; ++j)
                modulus.Square(result, result);
            modulus.Multiply(scratch, result, table[value >> 1]);
            for (int32_t j = 0; j < k; ++j)
                result[j] = scratch[j];
        }
        i = low - 1;
    }

    // Out of Montgomery form: one product with 1.
    uint64_t one[kMaxLimbs] = {1};
    // The reduction inside the product divides by R, which takes away the factor R that the
    // Montgomery form carries.
    modulus.Multiply(scratch, result, one);
    LimbsToDigits(wide, scratch, k);
    // With an odd mdigits equal to n, digits is n + 1. The digit left out is zero, since the
    // result is below m.
    const int32_t kept = digits < n ? digits : n;
    ZeMultiPrecision::Copy(y, wide, kept);
    ZeMultiPrecision::SetZero(y + kept, n - kept);
}

// The 27 odd primes from 3 to 107: trial divisors before the Rabin-Miller rounds.
constexpr uint32_t kSmallPrimes[] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,  41,  43, 47,
                                     53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107};

// The runtime-style generator: 32-bit linear congruential state, 15-bit draws.
std::atomic<uint32_t> g_randomState{0};
// Tells whether the generator has been seeded; NextRandom does this on its first call.
std::atomic<bool> g_randomSeeded{false};

// [SECTION] Random digits

uint32_t StepRandom() noexcept
{
    // A failed exchange reloads state and the step is computed again, so two threads drawing at
    // once each advance the sequence by one step.
    uint32_t state = g_randomState.load(std::memory_order_relaxed);
    uint32_t next;
    do
        next = state * 214013u + 2531011u;
    while (!g_randomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return (next >> 16) & 0x7FFFu;
}
} // namespace

uint32_t ZeMultiPrecision::NextRandom() noexcept
{
    // The exchange returns the old flag, so exactly one caller gets in here to seed.
    if (!g_randomSeeded.exchange(true))
    {
        g_randomState.store(static_cast<uint32_t>(ZeClock::MonotonicMilliseconds()));
        // Between 0 and 255 draws are thrown away after seeding, the number taken from the first
        // draw.
        const uint32_t skip = StepRandom() & 0xFFu;
        for (uint32_t i = 0; i < skip; ++i)
            StepRandom();
    }
    return StepRandom();
}

uint32_t ZeMultiPrecision::RandomDigit(uint32_t lower, uint32_t range) noexcept
{
    // Both ends can occur: with lower 2 and range 10, a draw of 0 gives 2, 16384 gives 7 and 32767
    // gives 12. One draw feeds the result, so a wide range yields at most 32768 different values.
    const double scaled = static_cast<double>(range) * (static_cast<double>(NextRandom()) / 32767.0);
    return lower + static_cast<uint32_t>(scaled);
}

const char* ZeMultiPrecision::CreditNotice() noexcept
{
    return "Multiple-precision arithmetic: schoolbook products, Knuth's Algorithm D, Montgomery modular powers.";
}

// [SECTION] Whole numbers

uint32_t ZeMultiPrecision::Add(uint32_t* w, const uint32_t* u, const uint32_t* v, int32_t n) noexcept
{
    // Each digit is read before its place is written, so w may be u or v. The return value is the
    // carry out of the top digit: 0xFFFFFFFF + 1 in one digit gives 0 and returns 1.
    uint64_t carry = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const uint64_t sum = static_cast<uint64_t>(u[i]) + v[i] + carry;
        w[i] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
    }
    return static_cast<uint32_t>(carry);
}

uint32_t ZeMultiPrecision::Subtract(uint32_t* w, const uint32_t* u, const uint32_t* v, int32_t n) noexcept
{
    uint32_t borrow = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const uint64_t difference = static_cast<uint64_t>(u[i]) - v[i] - borrow;
        w[i] = static_cast<uint32_t>(difference);
        // The digits are below 2^32, so bit 63 of the difference is set only when it wrapped below
        // zero. For 3 - 5 the digit is 0xFFFFFFFE and the borrow 1.
        borrow = static_cast<uint32_t>(difference >> 63);
    }
    return borrow;
}

int32_t ZeMultiPrecision::Multiply(uint32_t* w, const uint32_t* u, const uint32_t* v, int32_t n) noexcept
{
    // Clears w before the factors are read, so w must overlap neither of them. It needs room for
    // 2n digits.
    SetZero(w, 2 * n);
    for (int32_t j = 0; j < n; ++j)
    {
        const uint64_t vj = v[j];
        // Skipping is right because digit j + n is still zero from the clearing.
        if (vj == 0)
            continue;
        uint64_t carry = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            // Fits exactly: (2^32 - 1)^2 + 2 x (2^32 - 1) = 2^64 - 1.
            const uint64_t t = static_cast<uint64_t>(u[i]) * vj + w[i + j] + carry;
            w[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        w[j + n] = static_cast<uint32_t>(carry);
    }
    return 0;
}

int32_t ZeMultiPrecision::Divide(uint32_t* q, uint32_t* r, const uint32_t* u, int32_t udigits, const uint32_t* v,
                                 int32_t vdigits)
{
    CheckCount(udigits, kMaxDigits);
    CheckCount(vdigits, kMaxDigits);
    // Both results are written over udigits digits and before u and v are read, so they need that
    // much room and must not share memory with the operands. A zero divisor returns -1 with both
    // left at zero.
    SetZero(q, udigits);
    SetZero(r, udigits);
    const int32_t m = SignificantDigits(u, udigits);
    const int32_t nv = SignificantDigits(v, vdigits);
    if (nv == 0)
        return -1;
    // Handled apart because the long division below looks at the two top digits of the divisor.
    if (nv == 1)
    {
        r[0] = DivideByDigit(q, u, v[0], udigits);
        return 0;
    }
    // The dividend is smaller than the divisor: quotient 0, and the dividend is the remainder.
    if (m < nv)
    {
        Copy(r, u, m);
        return 0;
    }
    if (m == nv)
    {
        // With equal lengths a comparison settles the quotients 0 and 1 for smaller and equal
        // dividends; a larger dividend goes on to the long division.
        const int32_t order = Compare(u, v, m);
        if (order < 0)
        {
            Copy(r, u, m);
            return 0;
        }
        if (order == 0)
        {
            q[0] = 1;
            return 0;
        }
    }

    // Normalise so that the divisor's top bit is set; the dividend gains one digit.
    uint32_t vn[kMaxDigits];
    uint32_t un[kMaxDigits + 1];
    const uint32_t shift = CountLeadingZeros(v[nv - 1]);
    // Shifting both numbers by the same amount leaves the quotient unchanged and scales the
    // remainder, which is shifted back at the end. A divisor with a large top digit keeps the
    // estimates below close.
    ShiftLeft(vn, v, shift, nv);
    un[m] = ShiftLeft(un, u, shift, m);

    const uint64_t vTop = vn[nv - 1];
    const uint64_t vNext = vn[nv - 2];
    // One quotient digit per round, from the top. In base 10, for 4100 / 588 the estimate is 41 /
    // 5 = 8 with rest 1. As 8 x 8 > 10 it drops to 7 with rest 6, and 7 x 8 = 56 is not above 60.
    // But 7 x 588 = 4116 exceeds 4100, so the divisor is added back: quotient 6, remainder 572.
    for (int32_t j = m - nv; j >= 0; --j)
    {
        const uint64_t top = (static_cast<uint64_t>(un[j + nv]) << 32) | un[j + nv - 1];
        uint64_t qhat = top / vTop;
        uint64_t rhat = top % vTop;
        // Tests the estimate against the divisor's second digit. The test for kBase comes first,
        // so the product on the right is formed only when qhat fits one digit and cannot overflow.
        while (qhat >= kBase || qhat * vNext > ((rhat << 32) | un[j + nv - 2]))
        {
            --qhat;
            rhat += vTop;
            // From here on rhat << 32 would no longer fit 64 bits, and the estimate cannot be too
            // large by this test any more.
            if (rhat >= kBase)
                break;
        }
        // Multiply and subtract qhat x vn from un[j .. j + nv].
        uint64_t carry = 0;
        uint64_t borrow = 0;
        for (int32_t i = 0; i < nv; ++i)
        {
            const uint64_t product = qhat * vn[i] + carry;
            carry = product >> 32;
            const uint64_t difference = static_cast<uint64_t>(un[i + j]) - static_cast<uint32_t>(product) - borrow;
            un[i + j] = static_cast<uint32_t>(difference);
            borrow = difference >> 63;
        }
        const uint64_t difference = static_cast<uint64_t>(un[j + nv]) - carry - borrow;
        un[j + nv] = static_cast<uint32_t>(difference);
        // A borrow out of the top digit means that more was subtracted than was there.
        if (difference >> 63)
        {
            // The estimate was one too large: add the divisor back.
            --qhat;
            uint64_t sumCarry = 0;
            for (int32_t i = 0; i < nv; ++i)
            {
                const uint64_t sum = static_cast<uint64_t>(un[i + j]) + vn[i] + sumCarry;
                un[i + j] = static_cast<uint32_t>(sum);
                sumCarry = sum >> 32;
            }
            // The carry out of this addition is dropped on purpose: it cancels the borrow found
            // above.
            un[j + nv] = static_cast<uint32_t>(un[j + nv] + sumCarry);
        }
        q[j] = static_cast<uint32_t>(qhat);
    }
    // The remainder lies in the low nv digits of un, still scaled by the normalising shift. The
    // digits of r above them were cleared at the start.
    ShiftRight(r, un, shift, nv);
    return 0;
}

int32_t ZeMultiPrecision::Modulo(uint32_t* r, const uint32_t* u, int32_t udigits, const uint32_t* v, int32_t vdigits)
{
    CheckCount(udigits, kMaxDigits);
    CheckCount(vdigits, kMaxDigits);
    // Divide writes udigits digits to both results, possibly more than r has, so local buffers
    // take them. This also lets r be u or v.
    uint32_t quotient[kMaxDigits];
    uint32_t remainder[kMaxDigits];
    Divide(quotient, remainder, u, udigits, v, vdigits);
    // The remainder is below the divisor, so digits beyond vdigits are zero and can be dropped.
    // When the dividend is the shorter one, the rest of r is filled with zeros.
    const int32_t kept = udigits < vdigits ? udigits : vdigits;
    Copy(r, remainder, kept);
    SetZero(r + kept, vdigits - kept);
    return 0;
}

int32_t ZeMultiPrecision::ModMultiply(uint32_t* a, const uint32_t* x, const uint32_t* y, const uint32_t* m, int32_t n)
{
    CheckCount(n, kMaxModularDigits);
    // The product has 2n digits, the reason why n is held to the smaller modular limit. Since it
    // is a local, a may be x or y.
    uint32_t product[kMaxDigits];
    Multiply(product, x, y, n);
    return Modulo(a, product, 2 * n, m, n);
}

int32_t ZeMultiPrecision::ModPower(uint32_t* y, const uint32_t* x, const uint32_t* e, const uint32_t* m, int32_t n)
{
    if (n == 0)
        return -1;
    CheckCount(n, kMaxModularDigits);
    uint32_t base[kMaxModularDigits];
    uint32_t result[kMaxModularDigits];
    // The Montgomery path needs a base below the modulus.
    Modulo(base, x, n, m, n);

    const int32_t top = SignificantDigits(e, n);
    // An exponent of zero gives 1, reduced as well so that the modulus 1 yields 0.
    if (top == 0)
    {
        uint32_t one[kMaxModularDigits];
        SetDigit(one, 1, n);
        Modulo(y, one, n, m, n);
        return 0;
    }
    const int32_t mdigits = SignificantDigits(m, n);
    // Montgomery reduction needs an inverse of the modulus mod 2^64, which exists only for odd
    // numbers. Even moduli take the slower loop below.
    if (mdigits > 0 && (m[0] & 1u) != 0)
    {
        MontgomeryPower(y, base, e, top, m, mdigits, n);
        return 0;
    }
    // y starts as x for the exponent's top set bit; each lower bit squares, set bits multiply.
    uint32_t mask = 0x80000000u >> CountLeadingZeros(e[top - 1]);
    Copy(result, base, n);
    // The top set bit is already accounted for by the copy. If it was bit 0, the mask is now 0 and
    // the inner loop passes straight on to the next lower digit.
    mask >>= 1;
    for (int32_t i = top - 1; i >= 0; --i)
    {
        for (; mask != 0; mask >>= 1)
        {
            // For the exponent 5, binary 101, the result starts as x. The 0 bit squares it to x^2,
            // and the 1 bit squares it to x^4 and multiplies to x^5.
            ModMultiply(result, result, result, m, n);
            if (e[i] & mask)
                ModMultiply(result, result, base, m, n);
        }
        mask = 0x80000000u;
    }
    Copy(y, result, n);
    return 0;
}

int32_t ZeMultiPrecision::ModInverse(uint32_t* inv, const uint32_t* u, const uint32_t* v, int32_t n)
{
    CheckCount(n, kMaxModularDigits);
    // Extended Euclid in non-negative numbers; the sign of x1 alternates with every step.
    uint32_t x1[kMaxModularDigits], x3[kMaxModularDigits], y1[kMaxModularDigits], y3[kMaxModularDigits];
    uint32_t z1[kMaxModularDigits], q[kMaxModularDigits], z3[kMaxModularDigits];
    uint32_t product[kMaxDigits];
    // Throughout, x3 equals x1 x u up to sign mod v, and y3 equals y1 x u with the opposite sign.
    // At the end x3 is the greatest common divisor, so x1 leads to an inverse only if u and v have
    // no common factor; the caller has to see to that.
    SetDigit(x1, 1, n);
    Copy(x3, u, n);
    SetZero(y1, n);
    Copy(y3, v, n);
    bool positive = true;
    // For n = 0 IsZero returns -1, which also ends the loop.
    while (!IsZero(y3, n))
    {
        // For u = 3 and v = 7 the quotients are 0, 2 and 3, and x1 runs through 0, 1 and 2. After
        // three steps the sign is negative, so the result is 7 - 2 = 5, and 3 x 5 = 15 is 1 mod 7.
        Divide(q, z3, x3, n, y3, n);
        Multiply(product, q, y1, n);
        Add(z1, x1, product, n);
        Copy(x1, y1, n);
        Copy(x3, y3, n);
        Copy(y1, z1, n);
        Copy(y3, z3, n);
        positive = !positive;
    }
    if (positive)
        Copy(inv, x1, n);
    else
        Subtract(inv, v, x1, n);
    return 0;
}

int32_t ZeMultiPrecision::GreatestCommonDivisor(uint32_t* g, const uint32_t* x, const uint32_t* y, int32_t n)
{
    CheckCount(n, kMaxModularDigits);
    uint32_t a[kMaxModularDigits], b[kMaxModularDigits], remainder[kMaxModularDigits];
    Copy(a, x, n);
    Copy(b, y, n);
    // Euclid's steps: 12 and 18 become 18 and 12, then 12 and 6, then 6 and 0. A smaller x is
    // swapped by the first step, so the order of the arguments does not matter. If one number is
    // zero, the other is the result.
    while (!IsZero(b, n))
    {
        Modulo(remainder, a, n, b, n);
        Copy(a, b, n);
        Copy(b, remainder, n);
    }
    Copy(g, a, n);
    return 0;
}

int32_t ZeMultiPrecision::Compare(const uint32_t* a, const uint32_t* b, int32_t n) noexcept
{
    // The highest differing digit decides. Numbers of no digits compare as equal.
    for (int32_t i = n - 1; i >= 0; --i)
    {
        if (a[i] != b[i])
            return a[i] > b[i] ? 1 : -1;
    }
    return 0;
}

int32_t ZeMultiPrecision::Equal(const uint32_t* a, const uint32_t* b, int32_t n) noexcept
{
    // Returns -1 for no digits, which counts as true in a plain condition.
    if (n == 0)
        return -1;
    return Compare(a, b, n) == 0 ? 1 : 0;
}

int32_t ZeMultiPrecision::IsZero(const uint32_t* a, int32_t n) noexcept
{
    // As in Equal, -1 for no digits reads as true, and the loops of ModInverse and
    // GreatestCommonDivisor rely on it to stop.
    if (n == 0)
        return -1;
    return SignificantDigits(a, n) == 0 ? 1 : 0;
}

uint32_t ZeMultiPrecision::ShiftLeft(uint32_t* a, const uint32_t* b, uint32_t s, int32_t n) noexcept
{
    // Shifts of a whole digit or more are not carried out: a is left untouched.
    if (s >= 32)
        return 0;
    // Needed apart because the loop would shift by 32 - 0 = 32, which is undefined for a 32-bit
    // digit.
    if (s == 0)
    {
        Copy(a, b, n);
        return 0;
    }
    // Runs from the low digit up and reads each digit before writing it, so a may be b. The bits
    // pushed out of the top are returned: 0x80000001 shifted by 4 leaves 0x00000010 and returns 8.
    // Divide stores them as the dividend's extra digit.
    uint32_t carry = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const uint32_t digit = b[i];
        a[i] = (digit << s) | carry;
        carry = digit >> (32 - s);
    }
    return carry;
}

uint32_t ZeMultiPrecision::ShiftRight(uint32_t* a, const uint32_t* b, uint32_t s, int32_t n) noexcept
{
    if (s >= 32)
        return 0;
    if (s == 0)
    {
        Copy(a, b, n);
        return 0;
    }
    // Runs from the top down, as the bits move to lower digits. The bits lost at the bottom come
    // back at the high end of the result: 5 shifted by 1 leaves 2 and returns 0x80000000.
    uint32_t carry = 0;
    for (int32_t i = n - 1; i >= 0; --i)
    {
        const uint32_t digit = b[i];
        a[i] = (digit >> s) | carry;
        carry = digit << (32 - s);
    }
    return carry;
}

void ZeMultiPrecision::SetZero(uint32_t* a, int32_t n) noexcept
{
    if (n > 0)
        std::memset(a, 0, static_cast<size_t>(n) * sizeof(uint32_t));
}

void ZeMultiPrecision::SetDigit(uint32_t* a, uint32_t d, int32_t n) noexcept
{
    if (n <= 0)
        return;
    SetZero(a, n);
    a[0] = d;
}

void ZeMultiPrecision::Copy(uint32_t* a, const uint32_t* b, int32_t n) noexcept
{
    // The ranges may overlap, as when ShiftRightBits moves digits within one number, so memmove is
    // required.
    if (n > 0 && a != b)
        std::memmove(a, b, static_cast<size_t>(n) * sizeof(uint32_t));
}

int32_t ZeMultiPrecision::SignificantDigits(const uint32_t* a, int32_t n) noexcept
{
    // Digits {5, 0, 0} count as 1, and zero has no significant digits. Callers that index the top
    // digit must therefore rule out 0 first.
    while (n > 0 && a[n - 1] == 0)
        --n;
    return n > 0 ? n : 0;
}

int32_t ZeMultiPrecision::IsProbablePrime(const uint32_t* w, int32_t n, int32_t t)
{
    CheckCount(n, kMaxModularDigits);
    const int32_t significant = SignificantDigits(w, n);
    if (significant == 0 || (w[0] & 1u) == 0)
        return 0;
    if (significant == 1 && w[0] < 2)
        return 0;
    for (uint32_t prime : kSmallPrimes)
    {
        // A single-digit remainder is far cheaper than a modular power, so candidates with a small
        // factor are rejected here.
        if (ModuloDigit(w, prime, n) == 0)
            return 0;
    }

    // w - 1 = 2^s x m with m odd.
    uint32_t wMinus1[kMaxModularDigits], m[kMaxModularDigits], base[kMaxModularDigits], z[kMaxModularDigits];
    SubtractDigit(wMinus1, w, 1, n);
    uint32_t s = 0;
    // Whole zero digits add 32 each, and the builtin counts the rest in the first nonzero digit.
    // One exists because w is above 1 here. For w = 113, w - 1 = 112 gives s = 4 and m = 7.
    for (int32_t i = 0; i < n && wMinus1[i] == 0; ++i)
        s += 32;
    s += static_cast<uint32_t>(__builtin_ctz(wMinus1[s / 32]));
    ShiftRightBits(m, wMinus1, s, n);

    // Each round can only reject. With t at zero or below, the answer is 1 after trial division
    // alone.
    for (int32_t round = 0; round < t; ++round)
    {
        // Repeats until the base is below w, which matters only when w has a single significant
        // digit; a longer w exceeds every base drawn.
        do
            SetDigit(base, RandomDigit(2, 0xFFFFFFFDu), n);
        while (Compare(base, w, n) >= 0);
        ModPower(z, base, m, w, n);
        // A power of 1 or w - 1 passes the round at once.
        if (CompareWithDigit(z, 1, n) == 0 || Compare(z, wMinus1, n) == 0)
            continue;
        bool passed = false;
        for (uint32_t j = 1; j < s; ++j)
        {
            // For w = 113 and base 3 the power 3^7 is 40. The squares are 18, 98 and 112 = w - 1,
            // so the round passes at j = 3, the last squaring allowed.
            ModMultiply(z, z, z, w, n);
            if (Compare(z, wMinus1, n) == 0)
            {
                passed = true;
                break;
            }
            // Further squares would stay 1 and never reach w - 1. Coming to 1 from a number that
            // is neither 1 nor w - 1 proves w composite.
            if (CompareWithDigit(z, 1, n) == 0)
                break;
        }
        if (!passed)
            return 0;
    }
    return 1;
}

// [SECTION] One digit

uint32_t ZeMultiPrecision::AddDigit(uint32_t* w, const uint32_t* u, uint32_t d, int32_t n) noexcept
{
    // Starting with d as the carry adds it to the lowest digit without a special case; after that
    // the carry is 0 or 1. With no digits, d itself is returned.
    uint64_t carry = d;
    for (int32_t i = 0; i < n; ++i)
    {
        const uint64_t sum = u[i] + carry;
        w[i] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
    }
    return static_cast<uint32_t>(carry);
}

uint32_t ZeMultiPrecision::SubtractDigit(uint32_t* w, const uint32_t* u, uint32_t d, int32_t n) noexcept
{
    // The subtrahend enters as the first borrow, in the same way as the carry of AddDigit; later
    // borrows are 0 or 1.
    uint32_t borrow = d;
    for (int32_t i = 0; i < n; ++i)
    {
        const uint64_t difference = static_cast<uint64_t>(u[i]) - borrow;
        w[i] = static_cast<uint32_t>(difference);
        borrow = static_cast<uint32_t>(difference >> 63);
    }
    return borrow;
}

uint32_t ZeMultiPrecision::MultiplyByDigit(uint32_t* w, const uint32_t* u, uint32_t d, int32_t n) noexcept
{
    if (d == 0)
    {
        SetZero(w, n);
        return 0;
    }
    uint64_t carry = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        // Cannot overflow: the largest product plus the largest carry stays below 2^64. The digit
        // carried out of the top is returned.
        const uint64_t t = static_cast<uint64_t>(u[i]) * d + carry;
        w[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    return static_cast<uint32_t>(carry);
}

uint32_t ZeMultiPrecision::DivideByDigit(uint32_t* q, const uint32_t* u, uint32_t d, int32_t n) noexcept
{
    // Division by zero returns 0 and leaves q as it was, so a caller cannot tell it from an exact
    // division.
    if (d == 0 || n <= 0)
        return 0;
    uint64_t remainder = 0;
    for (int32_t i = n - 1; i >= 0; --i)
    {
        // The remainder carried down is below d, so t / d fits one digit. Dividing 2^32, digits
        // {0, 1}, by 3 gives 0 with rest 1 for the top digit, then 1431655765 with rest 1. The
        // digit is read before q is written, so q may be u.
        const uint64_t t = (remainder << 32) | u[i];
        q[i] = static_cast<uint32_t>(t / d);
        remainder = t % d;
    }
    return static_cast<uint32_t>(remainder);
}

uint32_t ZeMultiPrecision::ModuloDigit(const uint32_t* u, uint32_t d, int32_t n) noexcept
{
    if (d == 0)
        return 0;
    uint64_t remainder = 0;
    // The same steps as DivideByDigit without keeping the quotient.
    for (int32_t i = n - 1; i >= 0; --i)
        remainder = ((remainder << 32) | u[i]) % d;
    return static_cast<uint32_t>(remainder);
}

int32_t ZeMultiPrecision::CompareWithDigit(const uint32_t* a, uint32_t d, int32_t n) noexcept
{
    // A number of no digits counts as zero, so it equals 0 and is below anything else.
    if (n <= 0)
        return d == 0 ? 0 : -1;
    // One nonzero digit above the lowest makes the number larger than any single digit.
    for (int32_t i = 1; i < n; ++i)
    {
        if (a[i] != 0)
            return 1;
    }
    return a[0] == d ? 0 : (a[0] > d ? 1 : -1);
}

uint32_t ZeMultiPrecision::DivideByHalfDigit(uint32_t* q, const uint32_t* u, uint32_t d, int32_t n) noexcept
{
    // DivideByDigit works with 64-bit intermediates, so it accepts any 32-bit divisor and half
    // digits need no method of their own.
    return DivideByDigit(q, u, d, n);
}

uint32_t ZeMultiPrecision::DivideByHalfDigitBitwise(uint32_t* q, const uint32_t* u, uint32_t d, int32_t n) noexcept
{
    if (d == 0 || n <= 0)
        return 0;
    // Held in 64 bits because doubling a remainder just below a large d goes past 32 bits.
    uint64_t remainder = 0;
    for (int32_t i = n - 1; i >= 0; --i)
    {
        uint32_t digit = 0;
        for (int bit = 31; bit >= 0; --bit)
        {
            // Long division in binary: the next bit is brought down, and d is subtracted when it
            // fits. For 13 / 3 the bits 1101 give the remainders 1, 0, 0, 1 and the quotient bits
            // 0100, so 4 with rest 1.
            remainder = (remainder << 1) | ((u[i] >> bit) & 1u);
            if (remainder >= d)
            {
                remainder -= d;
                digit |= 1u << bit;
            }
        }
        q[i] = digit;
    }
    return static_cast<uint32_t>(remainder);
}

uint32_t ZeMultiPrecision::ModuloHalfDigitBitwise(const uint32_t* u, uint32_t d, int32_t n) noexcept
{
    if (d == 0)
        return 0;
    uint64_t remainder = 0;
    for (int32_t i = n - 1; i >= 0; --i)
    {
        for (int bit = 31; bit >= 0; --bit)
        {
            // The bit steps of DivideByHalfDigitBitwise with only the remainder kept; one
            // subtraction per bit suffices, as the doubled remainder stays below 2d.
            remainder = (remainder << 1) | ((u[i] >> bit) & 1u);
            if (remainder >= d)
                remainder -= d;
        }
    }
    return static_cast<uint32_t>(remainder);
}

int32_t ZeMultiPrecision::MultiplyDigits(uint32_t* p, uint32_t x, uint32_t y) noexcept
{
    const uint64_t product = static_cast<uint64_t>(x) * y;
    // The low digit comes first, as in every number here; p needs room for two.
    p[0] = static_cast<uint32_t>(product);
    p[1] = static_cast<uint32_t>(product >> 32);
    return 0;
}

int32_t ZeMultiPrecision::DivideDoubleDigit(uint32_t* q, uint32_t* r, const uint32_t* u, uint32_t v) noexcept
{
    // The divisor has to be normalised, with its top bit set; otherwise both results are zero and
    // -1 is returned.
    if ((v & 0x80000000u) == 0)
    {
        *q = 0;
        *r = 0;
        return -1;
    }
    const uint64_t dividend = (static_cast<uint64_t>(u[1]) << 32) | u[0];
    const uint64_t quotient = dividend / v;
    *q = static_cast<uint32_t>(quotient);
    *r = static_cast<uint32_t>(dividend % v);
    // With v at least 2^31 the quotient is below 2^33, so the part above q is 0 or 1 and is
    // returned. Dividing 2^63 by 2^31 gives 2^32: q is 0 and the return value 1.
    return static_cast<int32_t>(quotient >> 32);
}

bool ZeMultiPrecision::ProductExceeds(uint32_t a, uint32_t b, uint32_t c, uint32_t d) noexcept
{
    // Compares a x c with the two-digit number whose high digit is b and low digit d; both sides
    // fit 64 bits. It has the form of the test with which Divide corrects its estimate.
    return static_cast<uint64_t>(a) * c > ((static_cast<uint64_t>(b) << 32) | d);
}
