// ZeBigInteger: an owned unsigned big integer over the multiple-precision arithmetic.
#include "core/numeric/ZeBigInteger.h"

#include "core/ZeException.h"
#include "core/numeric/ZeMultiPrecision.h"
#include "core/streams/ZeStream.h"
#include "platform/ZeSystemInfo.h"

#include <algorithm>
#include <cstring>

namespace
{
// Manages the digit block, its count and its capacity, and hands the raw digits to the
// ZeMultiPrecision routines. Those routines take one digit count for all operands, so each
// operation on several numbers first finds the largest count, checks it against the limit and then
// pads the operands to it with zero digits. Padding changes the operands' counts but not their
// values, which is why they are taken by non-const reference. Copying and reading from a stream
// fill a new block first, so a failure there leaves the number unchanged.
void CheckDigits(int32_t count, int32_t maximum)
{
    if (count < 0 || count > maximum)
        throw ZeException(ZeString(), ZeString("Big integer is too large."), ZeErrorCode::General);
}
} // namespace

ZeBigInteger::ZeBigInteger(const ZeBigInteger& other)
{
    *this = other;
}

ZeBigInteger& ZeBigInteger::operator=(const ZeBigInteger& other)
{
    if (this == &other)
        return *this;
    std::unique_ptr<uint32_t[]> digits;
    if (other.m_count > 0)
    {
        // Allocated before any member changes: if new throws, this number keeps its old value. The
        // copy's capacity becomes the source's count, so spare room in the source is not carried
        // over.
        digits.reset(new uint32_t[other.m_count]);
        std::memcpy(digits.get(), other.m_digits.get(), sizeof(uint32_t) * other.m_count);
    }
    m_digits = std::move(digits);
    m_count = other.m_count;
    m_capacity = other.m_count;
    return *this;
}

void ZeBigInteger::SetByteSize(int32_t n)
{
    // Rounds up to whole digits: 4 bytes give 7 / 4 = 1 digit, 5 bytes give 8 / 4 = 2. The sum is
    // 64-bit so that an n near the int32_t maximum cannot overflow; zero and negative sizes give
    // no digits.
    SetDigitCount(n > 0 ? static_cast<int32_t>((static_cast<int64_t>(n) + 3) / 4) : 0);
}

void ZeBigInteger::SetDigitCount(int32_t count)
{
    CheckDigits(count, ZeMultiPrecision::kMaxDigits);
    if (count == m_count)
        return;
    if (count > m_capacity)
    {
        std::unique_ptr<uint32_t[]> digits(new uint32_t[count]);
        if (m_count > 0)
            std::memcpy(digits.get(), m_digits.get(), sizeof(uint32_t) * m_count);
        m_digits = std::move(digits);
        m_capacity = count;
    }
    // Needed even without a reallocation, because shrinking leaves old digits in the block. Going
    // from 4 digits to 2 and back to 4 would otherwise bring the old digits 2 and 3 back.
    if (count > m_count)
        std::memset(m_digits.get() + m_count, 0, sizeof(uint32_t) * (count - m_count));
    m_count = count;
}

void ZeBigInteger::SetValue(uint32_t d) noexcept
{
    // With zero digits the block may be null; SetDigit then returns before it writes.
    ZeMultiPrecision::SetDigit(m_digits.get(), d, m_count);
}

void ZeBigInteger::ReadFromStream(ZeStream& stream)
{
    if (m_count == 0)
        return;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(m_count) * 4]);
    // Read into a temporary block, since the stream may throw partway through.
    stream.ReadExactly(bytes.get(), static_cast<int64_t>(m_count) * 4);
    for (int32_t i = 0; i < m_count; ++i)
    {
        // Built byte by byte, so the stored form does not depend on the processor's byte order:
        // bytes 1, 2, 0, 0 give 1 + 2 x 256 = 513.
        const uint8_t* b = bytes.get() + 4 * i;
        m_digits[i] = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                      (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
}

void ZeBigInteger::WriteToStream(ZeStream& stream) const
{
    if (m_count == 0)
        return;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(m_count) * 4]);
    for (int32_t i = 0; i < m_count; ++i)
    {
        const uint32_t d = m_digits[i];
        uint8_t* b = bytes.get() + 4 * i;
        b[0] = static_cast<uint8_t>(d);
        b[1] = static_cast<uint8_t>(d >> 8);
        b[2] = static_cast<uint8_t>(d >> 16);
        b[3] = static_cast<uint8_t>(d >> 24);
    }
    stream.Write(bytes.get(), static_cast<int64_t>(m_count) * 4);
}

void ZeBigInteger::Multiply(ZeBigInteger& a, ZeBigInteger& b)
{
    const int32_t count = std::max(a.m_count, b.m_count);
    // Checked before the resizes, so that a refused product leaves both factors as they were.
    CheckDigits(count, ZeMultiPrecision::kMaxModularDigits);
    a.SetDigitCount(count);
    b.SetDigitCount(count);
    // The product goes to a temporary first, so that this may be one of the factors.
    ZeBigInteger product;
    product.SetDigitCount(2 * count);
    ZeMultiPrecision::Multiply(product.m_digits.get(), a.m_digits.get(), b.m_digits.get(), count);
    *this = std::move(product);
}

void ZeBigInteger::ModPower(ZeBigInteger& base, ZeBigInteger& exponent, ZeBigInteger& modulus)
{
    // The count this number already has takes part too, so the result never gets fewer digits than
    // it had: a 4-digit target with 2-digit operands makes all of them 4 digits long.
    const int32_t count = std::max({m_count, base.m_count, exponent.m_count, modulus.m_count});
    CheckDigits(count, ZeMultiPrecision::kMaxModularDigits);
    SetDigitCount(count);
    base.SetDigitCount(count);
    exponent.SetDigitCount(count);
    modulus.SetDigitCount(count);
    // The digit pointers are fetched only after the last resize, because growing replaces a
    // number's block.
    ZeMultiPrecision::ModPower(m_digits.get(), base.m_digits.get(), exponent.m_digits.get(), modulus.m_digits.get(),
                               count);
}

void ZeBigInteger::ModInverse(ZeBigInteger& a, ZeBigInteger& m)
{
    const int32_t count = std::max({m_count, a.m_count, m.m_count});
    CheckDigits(count, ZeMultiPrecision::kMaxModularDigits);
    SetDigitCount(count);
    a.SetDigitCount(count);
    m.SetDigitCount(count);
    // The target may also be a or m: the result is written in the routine's last step.
    ZeMultiPrecision::ModInverse(m_digits.get(), a.m_digits.get(), m.m_digits.get(), count);
}

void ZeBigInteger::MakeRandomPrime(int32_t rounds)
{
    if (m_count == 0)
        throw ZeException(ZeString(), ZeString("Big integer object has not been initialized."), ZeErrorCode::General);
    CheckDigits(m_count, ZeMultiPrecision::kMaxModularDigits);
    // Key material comes from the kernel's random source; the module generator is the fallback.
    uint32_t* digits = m_digits.get();
    if (!ZeSystemInfo::GetRandomBytes(digits, static_cast<int64_t>(m_count) * 4))
    {
        // A draw has 15 bits. Shifted by 17 it fills bits 17 to 31, by 2 bits 2 to 16, and
        // unshifted bits 0 to 14, so together the three reach every bit of the digit.
        for (int32_t i = 0; i < m_count; ++i)
            digits[i] = (ZeMultiPrecision::NextRandom() << 17) ^ (ZeMultiPrecision::NextRandom() << 2) ^
                        ZeMultiPrecision::NextRandom();
    }
    // An odd start stays odd when 2 is added, so the search never tests an even candidate.
    digits[0] |= 1u;
    // With both top bits set the number is at least 3/4 of its range, so the product of two such
    // numbers of equal count is at least 9/16 of the double range and keeps its top bit.
    digits[m_count - 1] |= 0xC0000000u;
    while (!ZeMultiPrecision::IsProbablePrime(digits, m_count, rounds))
    {
        ZeMultiPrecision::AddDigit(digits, digits, 2, m_count);
        // The addition may carry out of the top digit and wrap to a small number; setting the bits
        // again keeps the full length.
        digits[m_count - 1] |= 0xC0000000u;
    }
}
