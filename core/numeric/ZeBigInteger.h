// ZeBigInteger: an owned unsigned big integer over the multiple-precision arithmetic.
#pragma once

#include <cstdint>
#include <memory>

class ZeStream;

/// An unsigned integer of a settable number of 32-bit digits, least significant first. Owns its
/// digit block; a value (copyable). Digit counts are limited to ZeMultiPrecision::kMaxDigits, the
/// modular operations to kMaxModularDigits; larger sizes throw ZeException "Big integer is too
/// large." (code 0) before anything changes. Thread: one thread at a time.
class ZeBigInteger
{
public:
    ZeBigInteger() = default;
    ZeBigInteger(const ZeBigInteger& other);
    ZeBigInteger& operator=(const ZeBigInteger& other);
    ZeBigInteger(ZeBigInteger&&) noexcept = default;
    ZeBigInteger& operator=(ZeBigInteger&&) noexcept = default;

    uint32_t* GetDigits() noexcept { return m_digits.get(); }
    const uint32_t* GetDigits() const noexcept { return m_digits.get(); }
    int32_t GetDigitCount() const noexcept { return m_count; }
    int32_t GetCapacity() const noexcept { return m_capacity; }

    /// Sets the count to (n + 3) / 4 digits. Growing beyond the capacity reallocates to exactly
    /// the new count; digits added beyond the old count are zero; shrinking only lowers the count.
    void SetByteSize(int32_t n);
    /// The same for a digit count.
    void SetDigitCount(int32_t count);
    /// The value d in the current digit count (nothing for zero digits).
    void SetValue(uint32_t d) noexcept;

    /// Reads every digit as 4 little-endian bytes; a short read raises "Could not read the
    /// required data from stream." (code 256) and leaves the number as it was.
    void ReadFromStream(ZeStream& stream);
    /// Writes every digit as 4 little-endian bytes.
    void WriteToStream(ZeStream& stream) const;

    /// this = a x b; a and b are first resized to the larger count, this to twice that.
    void Multiply(ZeBigInteger& a, ZeBigInteger& b);
    /// this = base to the power exponent, mod modulus; all four resized to the largest count.
    void ModPower(ZeBigInteger& base, ZeBigInteger& exponent, ZeBigInteger& modulus);
    /// this = a to the power -1, mod m; all three resized to the largest count.
    void ModInverse(ZeBigInteger& a, ZeBigInteger& m);
    /// Fills the number with random digits, sets the lowest bit, then adds 2 (with carry) and sets
    /// the two top bits until rounds Rabin-Miller rounds pass. Raises "Big integer object has not
    /// been initialized." (code 0) for a number of zero digits.
    void MakeRandomPrime(int32_t rounds);

private:
    std::unique_ptr<uint32_t[]> m_digits;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};
