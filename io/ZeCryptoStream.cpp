// ZeCryptoStream, the cipher-stream base, and ZeBlowfishStream, the chained Blowfish stream.
#include "io/ZeCryptoStream.h"

#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "io/ZeMemoryStream.h"
#include "platform/ZeClock.h"
#include "platform/ZeSystemInfo.h"

#include <cmath>
#include <cstring>

namespace
{
#include "io/ZeBlowfishTables.inc"

// Implements the Blowfish cipher on 8-byte blocks and the stream that owns its key and tables. A
// key taken from a text, a stream or a random source lands in m_key, and the key schedule then
// rewrites the P-array and S-boxes that the rounds read. Data passes through the buffering base
// and its chained mode, which call back into EncodeBlock, EncodeChainedBlocks or DecodeBlock, so a
// key has to be set before the first byte moves. DecryptText and GenerateRandomToken run such a
// stream over a memory stream, one reading and one writing.
uint32_t LoadLittle(const uint8_t* b) noexcept
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t v;
    // memcpy allows an address of any alignment. The bytes 01 00 00 00 give 1 here and in the
    // shift branch alike.
    std::memcpy(&v, b, 4);
    return v;
#else
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
#endif
}

void StoreLittle(uint8_t* b, uint32_t v) noexcept
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(b, &v, 4);
#else
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
    b[2] = static_cast<uint8_t>(v >> 16);
    b[3] = static_cast<uint8_t>(v >> 24);
#endif
}

// Blowfish's round function over the four S-boxes, stored one after another.
inline uint32_t F(const uint32_t* s, uint32_t x) noexcept
{
    // Each byte of x indexes its own box: 0x01020304 picks s[1], s[256 + 2], s[512 + 3] and s[768
    // + 4]. The additions wrap modulo 2^32.
    return ((s[x >> 24] + s[256 + ((x >> 16) & 255)]) ^ s[512 + ((x >> 8) & 255)]) + s[768 + (x & 255)];
}

// The 16 Feistel rounds on (left, right), unrolled: a block is a chain of dependent table lookups,
// so loop overhead shows directly in the speed.
inline void EncipherRounds(const uint32_t* p, const uint32_t* s, uint32_t& left, uint32_t& right) noexcept
{
    uint32_t l = left;
    uint32_t r = right;
#pragma GCC unroll 8
    // One pass does two rounds with the roles of l and r exchanged, so no swap is needed between
    // rounds. The loop uses p[0] to p[15].
    for (int32_t i = 0; i < 16; i += 2)
    {
        l ^= p[i];
        r ^= F(s, l);
        r ^= p[i + 1];
        l ^= F(s, r);
    }
    // The halves cross over here. Deciphering depends on it: it begins with p[17] on the left half
    // and so undoes this step first.
    left = r ^ p[17];
    right = l ^ p[16];
}

// The rounds with the P-array in reverse order.
inline void DecipherRounds(const uint32_t* p, const uint32_t* s, uint32_t& left, uint32_t& right) noexcept
{
    uint32_t l = left;
    uint32_t r = right;
#pragma GCC unroll 8
    // i runs 17, 15, ... 3 and uses p[17] down to p[2], leaving p[1] and p[0] for the closing
    // step.
    for (int32_t i = 17; i > 1; i -= 2)
    {
        l ^= p[i];
        r ^= F(s, l);
        r ^= p[i - 1];
        l ^= F(s, r);
    }
    left = r ^ p[0];
    right = l ^ p[1];
}

// Fallback key bytes when the kernel has no random source: a 48-bit linear congruential
// generator seeded from the millisecond timer, one step per byte.
void FillTimerRandom(uint8_t* out, int32_t count) noexcept
{
    uint64_t state = ZeGlobalRandom::Advance(ZeClock::MonotonicMilliseconds() & ZeGlobalRandom::kMask);
    for (int32_t i = 0; i < count; ++i)
    {
        state = ZeGlobalRandom::Advance(state);
        uint32_t bits = static_cast<uint32_t>(state >> 16);
        if (bits == 0xFFFFFFFFu)
            ++bits;
        out[i] = static_cast<uint8_t>(bits);
    }
}
} // namespace

// [crypto stream] ----------------------------------------------------------------------------

void ZeCryptoStream::SetKeyLength(int32_t)
{
    // ZeBlowfishStream does not override this, so the call throws there too; its stored key has a
    // fixed length.
    throw ZeException(ZeString(), ZeString("Service \"set crypto key length\" is not implemented."),
                      ZeErrorCode::NotImplemented);
}

void ZeCryptoStream::SetKeyText(const ZeString&)
{
    throw ZeException(ZeString(), ZeString("Service \"set crypto-stream key in text form\" is not implemented."),
                      ZeErrorCode::NotImplemented);
}

// [Blowfish stream] --------------------------------------------------------------------------

ZeBlowfishStream::ZeBlowfishStream(ZeStream* target, int32_t direction)
    : ZeCryptoStream(target, direction)
    , m_sboxes(new uint32_t[4 * 256])
{
    // The S-box array is allocated in the initialiser list, before this copy fills it. The block
    // sizes come before the mode, so that SetMode can initialise the chained mode at once.
    ResetTables();
    SetBlockSizes(kBlockSize, kBlockSize);
    SetMode(std::make_unique<ZeBlockModeChained>());
}

ZeBlowfishStream::~ZeBlowfishStream()
{
    // The key and the tables derived from it do not outlive the stream in freed memory.
    volatile uint8_t* key = m_key;
    // Stores through a volatile pointer are not dropped as dead, although no later code reads
    // these members.
    for (int32_t i = 0; i < kKeySize; ++i)
        key[i] = 0;
    volatile uint32_t* p = m_p;
    for (int32_t i = 0; i < 18; ++i)
        p[i] = 0;
}

void ZeBlowfishStream::ResetTables() noexcept
{
    std::memcpy(m_p, kInitialP, sizeof m_p);
    std::memcpy(m_sboxes.get(), kInitialS, sizeof kInitialS);
}

void ZeBlowfishStream::SetKeyBytes(const uint8_t* key, int32_t length)
{
    // 72 bytes are the 18 words of the P-array; key bytes beyond that would not be reached by the
    // loop below.
    if (length < 1 || length > 72)
        throw ZeException(ZeString(), ZeString("Invalid cipher key length."), ZeErrorCode::General);
    // The schedule changes the tables it starts from, so a second key must begin again from the
    // initial values, not from those the first key left.
    ResetTables();
    int32_t position = 0;
    for (uint32_t& word : m_p)
    {
        uint32_t data = 0;
        for (int32_t k = 0; k < 4; ++k)
        {
            // Key bytes enter with the highest first, unlike the little-endian data blocks. A key
            // of 01 02 03 gives the words 0x01020301, 0x02030102 and so on.
            data = (data << 8) | key[position];
            position = (position + 1) % length;
        }
        word ^= data;
    }
    uint32_t left = 0;
    uint32_t right = 0;
    for (int32_t i = 0; i < 18; i += 2)
    {
        // The pair is carried from call to call, and each call already uses the entries replaced
        // before it. The order is therefore fixed: nine calls fill the P-array, then 512 fill the
        // S-boxes.
        Encipher(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    uint32_t* s = m_sboxes.get();
    for (int32_t i = 0; i < 4 * 256; i += 2)
    {
        Encipher(left, right);
        s[i] = left;
        s[i + 1] = right;
    }
}

void ZeBlowfishStream::ScheduleStoredKey()
{
    SetKeyBytes(m_key, kKeySize);
}

void ZeBlowfishStream::SetKeyText(const ZeString& text)
{
    // Clearing first supplies the zero padding and removes the tail of a longer earlier key.
    std::memset(m_key, 0, sizeof m_key);
    const int32_t used = text.Length() < kKeySize ? text.Length() : kKeySize;
    for (int32_t i = 0; i < used; ++i)
        m_key[i] = static_cast<uint8_t>(text[i]);
    ScheduleStoredKey();
}

void ZeBlowfishStream::GenerateKey(int32_t)
{
    if (!ZeSystemInfo::GetRandomBytes(m_key, kKeySize))
        FillTimerRandom(m_key, kKeySize);
    ScheduleStoredKey();
}

void ZeBlowfishStream::WriteKey(ZeStream& target, int32_t)
{
    target.Write(m_key, kKeySize);
}

void ZeBlowfishStream::ReadKey(ZeStream& source, int32_t)
{
    // A short read keeps the key bytes it did not reach, as they were.
    uint8_t bytes[kKeySize];
    int64_t got = 0;
    while (got < kKeySize)
    {
        // Reading into a local array leaves m_key untouched if the source throws.
        const int64_t n = source.Read(bytes + got, kKeySize - got);
        if (n <= 0)
            break;
        got += n;
    }
    std::memcpy(m_key, bytes, static_cast<size_t>(got));
    ScheduleStoredKey();
}

void ZeBlowfishStream::Encipher(uint32_t& left, uint32_t& right) const noexcept
{
    EncipherRounds(m_p, m_sboxes.get(), left, right);
}

void ZeBlowfishStream::Decipher(uint32_t& left, uint32_t& right) const noexcept
{
    DecipherRounds(m_p, m_sboxes.get(), left, right);
}

bool ZeBlowfishStream::PadBlock(uint8_t* block, int32_t position) const noexcept
{
    // A position of 5 clears bytes 5, 6 and 7; one outside 0 to 7 leaves the block as it is.
    if (position >= 0 && position < kBlockSize)
        std::memset(block + position, 0, static_cast<size_t>(kBlockSize - position));
    return true;
}

void ZeBlowfishStream::EncodeBlock(const uint8_t* input, uint8_t* output)
{
    uint32_t left = LoadLittle(input);
    uint32_t right = LoadLittle(input + 4);
    EncipherRounds(m_p, m_sboxes.get(), left, right);
    StoreLittle(output, left);
    StoreLittle(output + 4, right);
}

bool ZeBlowfishStream::EncodeChainedBlocks(const uint8_t* input, int32_t blocks, uint8_t* output,
                                           const uint8_t* previous)
{
    // Reading the chain back from the block just stored would wait on the stores of its two
    // halves at every block.
    const uint32_t* const p = m_p;
    const uint32_t* const s = m_sboxes.get();
    // left and right hold the chain value: after the rounds they are both the block to store and
    // the value XORed into the next one.
    uint32_t left = LoadLittle(previous);
    uint32_t right = LoadLittle(previous + 4);
    for (int32_t b = 0; b < blocks; ++b)
    {
        // The 64-bit product keeps the offset from overflowing once b reaches 268435456.
        const uint8_t* in = input + static_cast<int64_t>(b) * kBlockSize;
        uint8_t* out = output + static_cast<int64_t>(b) * kBlockSize;
        left ^= LoadLittle(in);
        right ^= LoadLittle(in + 4);
        EncipherRounds(p, s, left, right);
        StoreLittle(out, left);
        StoreLittle(out + 4, right);
    }
    return true;
}

void ZeBlowfishStream::DecodeBlock(const uint8_t* output, uint8_t* input)
{
    // Only the cipher is undone here; the chaining XOR is left to the block mode.
    uint32_t left = LoadLittle(output);
    uint32_t right = LoadLittle(output + 4);
    DecipherRounds(m_p, m_sboxes.get(), left, right);
    StoreLittle(input, left);
    StoreLittle(input + 4, right);
}

ZeString ZeBlowfishStream::DecryptText(const ZeString& text, const ZeString& key)
{
    if (text.IsEmpty())
        return ZeString();
    ZeMemoryStream cipherText;
    ZeStream::WriteBase64Text(cipherText, text, false);
    // Writing left the position at the end, and deciphering must start at the first block, where
    // the chain begins.
    cipherText.Seek(0, ZeSeekOrigin::Begin);
    ZeBlowfishStream reader(&cipherText, 0);
    reader.SetKeyText(key);
    return reader.ReadLineOrThrow(true);
}

ZeString GenerateRandomToken()
{
    double values[3];
    for (double& value : values)
    {
        // v is drawn before u; exchanging the draws would change the result for a given generator
        // state.
        const double v = ZeGlobalRandom::Next() / 4294967295.0;
        const double u = ZeGlobalRandom::Next() / 4294967295.0;
        value = std::pow(u, 1.0 + v);
    }
    uint8_t bytes[sizeof values];
    for (int32_t i = 0; i < 3; ++i)
    {
        uint64_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        // Shifting out the low byte first gives the same byte order on any host.
        for (int32_t k = 0; k < 8; ++k)
            bytes[8 * i + k] = static_cast<uint8_t>(bits >> (8 * k));
    }
    ZeMemoryStream memory;
    {
        ZeBlowfishStream cipher(&memory, 1);
        cipher.GenerateKey(0);
        cipher.Write(bytes, sizeof bytes);
        // The 24 bytes make three whole blocks, so no short block is pending, and they encode to
        // 32 BASE64 characters without padding.
        cipher.Finish();
    }
    return ZeStream::ReadAllAsBase64Text(memory, true, false);
}
