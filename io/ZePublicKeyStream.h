// ZePublicKeyStream: a cipher stream whose block transform is modular exponentiation with the caller's key.
#pragma once

#include "core/numeric/ZeBigInteger.h"
#include "io/ZeCryptoStream.h"

#include <cstdint>

/// RSA-style enciphering: a writer (direction 1) raises each plain block to the power e modulo n,
/// a reader (direction 0) raises each cipher block to the power d. The cipher block is the key
/// size (the modulus length, a multiple of 8 bytes), the plain block half of it, so a plain block
/// is always below the modulus. The plain block mode pads the last plain block with zero bytes:
/// cipher text is a whole number of cipher blocks, and deciphered text ends with those zeros.
/// Numbers travel as 32-bit digits, least significant first, each as 4 little-endian bytes; a
/// stored key is the modulus followed by one exponent, with no header. No key is built in: the
/// caller reads or generates one. Key lengths above kMaxKeyBits throw ZeException "Big integer is
/// too large." (code 0). Thread: one thread at a time.
class ZePublicKeyStream : public ZeCryptoStream
{
public:
    /// The largest key the modular arithmetic's buffers hold (ZeMultiPrecision::kMaxModularDigits).
    static constexpr int32_t kMaxKeyBits = 6464;

    /// keyBits 0 leaves the stream without buffers until SetKeyLength.
    ZePublicKeyStream(ZeStream* target, int32_t direction, int32_t keyBits);

    /// Key size = (bits + 63) / 64 x 8 bytes; blocks of half that (plain) and that (cipher); e, d
    /// and n resized to the key size, keeping what fits.
    void SetKeyLength(int32_t bits) override;
    /// A new key pair: two random primes of half the key size (50 Rabin-Miller rounds, two top
    /// bits set), e = 65537 for option 0, else a random prime of full key size.
    void GenerateKey(int32_t option) override;
    /// Writes n, then d when the option's low byte is non-zero, else e.
    void WriteKey(ZeStream& target, int32_t option) override;
    /// Reads n, then d or e as WriteKey wrote them (the key length must be set first). A short
    /// read raises "Could not read the required data from stream." (code 256) and keeps the key.
    void ReadKey(ZeStream& source, int32_t option) override;

    void EncodeBlock(const uint8_t* input, uint8_t* output) override;
    void DecodeBlock(const uint8_t* output, uint8_t* input) override;

    int32_t GetKeySize() const noexcept { return m_keySize; }
    const ZeBigInteger& GetModulus() const noexcept { return m_modulus; }
    const ZeBigInteger& GetPublicExponent() const noexcept { return m_publicExponent; }
    const ZeBigInteger& GetPrivateExponent() const noexcept { return m_privateExponent; }

private:
    void Transform(const uint8_t* in, int32_t inBytes, ZeBigInteger& exponent, uint8_t* out, int32_t outBytes);

    int32_t m_keySize = 0;
    ZeBigInteger m_publicExponent;
    ZeBigInteger m_privateExponent;
    ZeBigInteger m_modulus;
    ZeBigInteger m_blockIn;
    ZeBigInteger m_blockOut;
};
