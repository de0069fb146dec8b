// ZePublicKeyStream: a cipher stream whose block transform is modular exponentiation with the caller's key.
#include "io/ZePublicKeyStream.h"

#include "core/ZeException.h"
#include "core/numeric/ZeMultiPrecision.h"

#include <cstring>

// Encodes and decodes fixed-size blocks by modular exponentiation; both directions share one
// routine that turns bytes into a number and back. SetKeyLength has to come first, as it sets the
// block sizes and the size of the numbers. A key is then generated or read; encoding uses the
// public exponent, decoding the private one, both with the same modulus.
ZePublicKeyStream::ZePublicKeyStream(ZeStream* target, int32_t direction, int32_t keyBits)
    : ZeCryptoStream(target, direction)
{
    if (keyBits != 0)
        SetKeyLength(keyBits);
}

void ZePublicKeyStream::SetKeyLength(int32_t bits)
{
    if (bits < 0 || bits > kMaxKeyBits)
        throw ZeException(ZeString(), ZeString("Big integer is too large."), ZeErrorCode::General);
    // Rounds up to whole 64-bit units, so that the size halves evenly for the two primes: 100 bits
    // give 163 / 64 = 2 units, 16 bytes, with blocks of 8 and 16.
    const int32_t keySize = (bits + 63) / 64 * 8;
    SetBlockSizes(keySize / 2, keySize);
    m_publicExponent.SetByteSize(keySize);
    m_privateExponent.SetByteSize(keySize);
    m_modulus.SetByteSize(keySize);
    m_keySize = keySize;
}

void ZePublicKeyStream::GenerateKey(int32_t option)
{
    if (m_keySize == 0)
        throw ZeException(ZeString(), ZeString("Big integer object has not been initialized."), ZeErrorCode::General);
    const int32_t digits = m_keySize / 4;
    for (;;)
    {
        ZeBigInteger p;
        ZeBigInteger q;
        p.SetByteSize(m_keySize / 2);
        q.SetByteSize(m_keySize / 2);
        p.MakeRandomPrime(50);
        // Equal primes would make n a square, and (p - 1)(q - 1) would not be its phi.
        do
            q.MakeRandomPrime(50);
        while (ZeMultiPrecision::Compare(p.GetDigits(), q.GetDigits(), p.GetDigitCount()) == 0);

        ZeBigInteger n;
        n.Multiply(p, q);
        // p and q become p - 1 and q - 1 in place, so n has to be multiplied out before this.
        ZeMultiPrecision::SubtractDigit(p.GetDigits(), p.GetDigits(), 1, p.GetDigitCount());
        ZeMultiPrecision::SubtractDigit(q.GetDigits(), q.GetDigits(), 1, q.GetDigitCount());
        ZeBigInteger phi;
        phi.Multiply(p, q);

        ZeBigInteger e;
        e.SetByteSize(m_keySize);
        if (option == 0)
            e.SetValue(65537);
        else
            e.MakeRandomPrime(m_keySize / 4 + 50);

        ZeBigInteger d;
        d.SetByteSize(m_keySize);
        d.ModInverse(e, phi);

        // e d = 1 modulo phi, or the pair is no key: draw again.
        ZeBigInteger product;
        product.Multiply(e, d);
        uint32_t remainder[ZeMultiPrecision::kMaxModularDigits];
        ZeMultiPrecision::Modulo(remainder, product.GetDigits(), product.GetDigitCount(), phi.GetDigits(), digits);
        if (ZeMultiPrecision::CompareWithDigit(remainder, 1, digits) != 0)
            continue;

        n.SetDigitCount(digits);
        // The members change only once the pair has passed the check; rejected draws leave the
        // former key in place.
        m_modulus = std::move(n);
        m_publicExponent = std::move(e);
        m_privateExponent = std::move(d);
        return;
    }
}

void ZePublicKeyStream::WriteKey(ZeStream& target, int32_t option)
{
    m_modulus.WriteToStream(target);
    if ((option & 0xFF) != 0)
        m_privateExponent.WriteToStream(target);
    else
        m_publicExponent.WriteToStream(target);
}

void ZePublicKeyStream::ReadKey(ZeStream& source, int32_t option)
{
    // Both reads go into copies, so a failure in the second cannot leave a new modulus beside an
    // old exponent.
    ZeBigInteger modulus = m_modulus;
    ZeBigInteger exponent = (option & 0xFF) != 0 ? m_privateExponent : m_publicExponent;
    modulus.ReadFromStream(source);
    exponent.ReadFromStream(source);
    m_modulus = std::move(modulus);
    if ((option & 0xFF) != 0)
        m_privateExponent = std::move(exponent);
    else
        m_publicExponent = std::move(exponent);
}

void ZePublicKeyStream::Transform(const uint8_t* in, int32_t inBytes, ZeBigInteger& exponent, uint8_t* out,
                                  int32_t outBytes)
{
    m_blockIn.SetByteSize(m_keySize);
    m_blockOut.SetByteSize(m_keySize);
    uint32_t* digits = m_blockIn.GetDigits();
    // The buffer is reused between blocks and the loop only ORs bits in, so old digits must go;
    // this also keeps the upper half zero for a plain block.
    ZeMultiPrecision::SetZero(digits, m_blockIn.GetDigitCount());
    for (int32_t i = 0; i < inBytes; ++i)
        digits[i / 4] |= static_cast<uint32_t>(in[i]) << (8 * (i % 4));
    m_blockOut.ModPower(m_blockIn, exponent, m_modulus);
    const uint32_t* result = m_blockOut.GetDigits();
    // Decoding copies out just the low half, which is where encoding placed the plain bytes.
    for (int32_t i = 0; i < outBytes; ++i)
        out[i] = static_cast<uint8_t>(result[i / 4] >> (8 * (i % 4)));
}

void ZePublicKeyStream::EncodeBlock(const uint8_t* input, uint8_t* output)
{
    Transform(input, m_keySize / 2, m_publicExponent, output, m_keySize);
}

void ZePublicKeyStream::DecodeBlock(const uint8_t* output, uint8_t* input)
{
    Transform(output, m_keySize, m_privateExponent, input, m_keySize / 2);
}
