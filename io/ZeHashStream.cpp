// The hash streams: the block-buffered base, MD5, RIPEMD-160, the SHA-1 context and the digest text.
#include "io/ZeHashStream.h"

#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"

#include <cstring>

namespace
{
// Turns bytes fed in pieces of any length into MD5, RIPEMD-160 or SHA-1 digests. Input is gathered
// into 64-byte blocks, and each full block is folded into a small chaining state. Finishing pads
// the last block and appends the message length, after which the digest can be written to another
// stream. RIPEMD-160 takes its buffering from the block-buffered base class, while MD5 and SHA-1
// keep their own buffer and derive the fill position from a running bit count. For each message
// the order is reset, write, finish, write digest, because writing a digest never finishes the
// hash itself.
constexpr uint32_t RotateLeft(uint32_t x, int n) noexcept
{
    // n has to be 1 to 31, since n = 0 would shift a 32-bit value by 32, which is undefined.
    return (x << n) | (x >> (32 - n));
}

uint32_t LoadLittle(const uint8_t* p) noexcept
{
    // Assembling the word byte by byte makes the result independent of host byte order and of p's
    // alignment. Widening to uint32_t before shifting keeps a byte of 0x80 or more from
    // overflowing a signed int at << 24.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void StoreLittle(uint8_t* p, uint32_t v) noexcept
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t LoadBig(const uint8_t* p) noexcept
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void StoreBig(uint8_t* p, uint32_t v) noexcept
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
} // namespace

// ---- ZeHashStream -------------------------------------------------------------------------------

void ZeHashStream::Write(const void* data, int64_t count)
{
    if (m_blockSize <= 0)
        throw ZeException("", "Cryptographic hash stream has not been initialized.", ZeErrorCode::General);
    const auto* input = static_cast<const uint8_t*>(data);
    // A block is processed as soon as it is full, so m_fillCount is below m_blockSize whenever
    // this loop ends. With a block size of 64, 60 bytes held and 10 arriving, room is 4: one block
    // is processed and the other 6 bytes are buffered below.
    while (count > 0 && count >= m_blockSize - m_fillCount)
    {
        const int64_t room = m_blockSize - m_fillCount;
        std::memcpy(m_block.get() + m_fillCount, input, static_cast<size_t>(room));
        ProcessBlock(m_block.get());
        m_fillCount = 0;
        input += room;
        count -= room;
    }
    if (count > 0)
    {
        std::memcpy(m_block.get() + m_fillCount, input, static_cast<size_t>(count));
        m_fillCount += count;
    }
}

// Forgetting the fill count is enough to drop pending bytes, because the buffer is overwritten
// from its start.
void ZeHashStream::Reset()
{
    m_fillCount = 0;
}

// Pads a partial block with zeros and processes it; with nothing pending, no block is added.
// Neither a marker nor a length goes in, so hashes that need them bring their own Finish.
void ZeHashStream::Finish()
{
    if (m_fillCount <= 0)
        return;
    std::memset(m_block.get() + m_fillCount, 0, static_cast<size_t>(m_blockSize - m_fillCount));
    ProcessBlock(m_block.get());
    m_fillCount = 0;
}

// The base discards the block; a block-based hash does its work by overriding this, as RIPEMD-160
// does.
void ZeHashStream::ProcessBlock(const uint8_t*)
{
}

// Pending bytes are dropped even when the size stays the same, though the buffer is then reused. A
// size of zero or less leaves no buffer and makes Write throw.
void ZeHashStream::SetBlockSize(int32_t size)
{
    if (size != m_blockSize)
    {
        m_block.reset();
        m_blockSize = size > 0 ? size : 0;
        if (size > 0)
            m_block = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    }
    m_fillCount = 0;
}

// ---- ZeMD5Stream --------------------------------------------------------------------------------

namespace
{
constexpr uint32_t kMD5Sines[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};
// The row is the round (i >> 4) and the column the step within a group of four (i & 3); step 21
// uses row 1, column 1, a rotation by 9.
constexpr int kMD5Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr uint32_t kMD5Start[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
} // namespace

ZeMD5Stream::ZeMD5Stream() noexcept
{
    std::memcpy(m_chain, kMD5Start, sizeof m_chain);
}

void ZeMD5Stream::Reset()
{
    ZeHashStream::Reset();
    std::memcpy(m_chain, kMD5Start, sizeof m_chain);
    m_bitsLow = 0;
    m_bitsHigh = 0;
}

void ZeMD5Stream::Transform(const uint8_t* block) noexcept
{
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = LoadLittle(block + 4 * i);
    uint32_t a = m_chain[0], b = m_chain[1], c = m_chain[2], d = m_chain[3];
    // Unrolled, so that every step's function, word and rotation are constants. The round
    // functions are written in equivalent forms that leave the fewest operations after b, the
    // value each step waits for: in the second round the two terms have no bit in common, so their
    // sum is their union, and the term without b is ready early.
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i)
    {
        uint32_t f;
        int g;
        switch (i >> 4)
        {
        case 0:
            f = d ^ (b & (c ^ d)); // (b & c) | (~b & d)
            g = i;
            break;
        case 1:
            f = (b & d) + (c & ~d); // (d & b) | (~d & c)
            g = (5 * i + 1) & 15;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
            break;
        }
        // The additions rely on unsigned wrap-around modulo 2^32.
        const uint32_t sum = (a + kMD5Sines[i] + m[g]) + f;
        // The order matters: each register takes its neighbour's old value before that one is
        // overwritten, and b changes last.
        a = d;
        d = c;
        c = b;
        b += RotateLeft(sum, kMD5Shifts[i >> 4][i & 3]);
    }
    // The block's result is added to the previous chaining value rather than replacing it, so each
    // block depends on all those before it.
    m_chain[0] += a;
    m_chain[1] += b;
    m_chain[2] += c;
    m_chain[3] += d;
}

void ZeMD5Stream::Write(const void* data, int64_t count)
{
    const auto* input = static_cast<const uint8_t*>(data);
    while (count > 0)
    {
        // The fill position comes from the bit count, so there is no second counter to keep in
        // step. After 100 bytes the count is 800 bits, and 100 & 63 gives 36 bytes in the buffer.
        // A wrap of the low half, every 512 MiB, does not disturb this, as that is a whole number
        // of blocks.
        const uint32_t used = (m_bitsLow >> 3) & 63;
        const uint32_t piece = static_cast<uint32_t>(count < 64 - used ? count : 64 - used);
        // The bit length is a 64-bit count in two halves: carry from the low into the high one.
        const uint32_t bits = piece << 3;
        m_bitsLow += bits;
        if (m_bitsLow < bits)
            ++m_bitsHigh;
        // A whole block that starts on a block boundary is hashed straight from the caller's
        // memory, without a copy.
        if (used == 0 && piece == 64)
        {
            Transform(input);
        }
        else
        {
            std::memcpy(m_buffer + used, input, piece);
            if (used + piece == 64)
                Transform(m_buffer);
        }
        input += piece;
        count -= piece;
    }
}

void ZeMD5Stream::Finish()
{
    // The length is saved first because the padding goes through Write, which counts it as well.
    const uint32_t low = m_bitsLow;
    const uint32_t high = m_bitsHigh;
    static const uint8_t padding[64] = {0x80};
    const uint32_t used = (low >> 3) & 63;
    // Pads up to byte 56 of a block, leaving 8 bytes for the length. With 55 bytes used, 1 byte is
    // enough; with 60 used, 60 more run through the end of this block to byte 56 of the next. The
    // longest padding, at 56 used, is 64 bytes, exactly the size of the array.
    Write(padding, used < 56 ? 56 - used : 120 - used);
    // The length goes directly into the buffer, bypassing Write, so the bit count still includes
    // the padding afterwards. Reset must therefore run before another message.
    StoreLittle(m_buffer + 56, low);
    StoreLittle(m_buffer + 60, high);
    Transform(m_buffer);
}

// Emits the chaining value as it stands, low byte of each word first; it is the message's digest
// only after Finish.
void ZeMD5Stream::WriteDigest(ZeStream& target) const
{
    uint8_t digest[16];
    for (int i = 0; i < 4; ++i)
        StoreLittle(digest + 4 * i, m_chain[i]);
    target.Write(digest, 16);
}

// ---- ZeRIPEMD160Stream --------------------------------------------------------------------------

namespace
{
constexpr uint32_t kRipeStart[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

// Message word order and rotations of the left and right lines, one row per round.
constexpr uint8_t kLeftWord[80] = {0,  1, 2,  3, 4,  5,  6, 7,  8, 9,  10, 11, 12, 13, 14, 15, 7,  4,  13, 1,
                                   10, 6, 15, 3, 12, 0,  9, 5,  2, 14, 11, 8,  3,  10, 14, 4,  9,  15, 8,  1,
                                   2,  7, 0,  6, 13, 11, 5, 12, 1, 9,  11, 10, 0,  8,  12, 4,  13, 3,  7,  15,
                                   14, 5, 6,  2, 4,  0,  5, 9,  7, 12, 2,  10, 14, 1,  3,  8,  11, 6,  15, 13};
constexpr uint8_t kRightWord[80] = {5,  14, 7,  0,  9,  2,  11, 4,  13, 6, 15, 8, 1,  10, 3,  12, 6, 11, 3, 7,
                                    0,  13, 5,  10, 14, 15, 8,  12, 4,  9, 1,  2, 15, 5,  1,  3,  7, 14, 6, 9,
                                    11, 8,  12, 2,  10, 0,  4,  13, 8,  6, 4,  1, 3,  11, 15, 0,  5, 12, 2, 13,
                                    9,  7,  10, 14, 12, 15, 10, 4,  1,  5, 8,  7, 6,  2,  13, 14, 0, 3,  9, 11};
constexpr uint8_t kLeftShift[80] = {11, 14, 15, 12, 5, 8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  7,  6,  8,  13,
                                    11, 9,  7,  15, 7, 12, 15, 9,  11, 7,  13, 12, 11, 13, 6,  7,  14, 9,  13, 15,
                                    14, 8,  13, 6,  5, 12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,
                                    8,  6,  5,  12, 9, 15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr uint8_t kRightShift[80] = {8,  9,  9,  11, 13, 15, 15, 5, 7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,
                                     12, 8,  9,  11, 7,  7,  12, 7, 6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14,
                                     12, 13, 5,  14, 13, 13, 7,  5, 15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,
                                     12, 5,  15, 8,  8,  5,  12, 9, 12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
constexpr uint32_t kLeftConstant[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr uint32_t kRightConstant[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};

uint32_t RipeFunction(int round, uint32_t x, uint32_t y, uint32_t z) noexcept
{
    switch (round)
    {
    case 0: return x ^ y ^ z;
    case 1: return (x & y) | (~x & z);
    case 2: return (x | ~y) ^ z;
    case 3: return (x & z) | (y & ~z);
    default: return x ^ (y | ~z);
    }
}
} // namespace

ZeRIPEMD160Stream::ZeRIPEMD160Stream()
{
    // The inherited Write throws until a block size is set, and 64 bytes is what ProcessBlock
    // reads.
    SetBlockSize(64);
    std::memcpy(m_chain, kRipeStart, sizeof m_chain);
}

void ZeRIPEMD160Stream::Reset()
{
    ZeHashStream::Reset();
    std::memcpy(m_chain, kRipeStart, sizeof m_chain);
    m_lengthLow = 0;
    m_lengthHigh = 0;
}

// Runs two independent lines of 80 steps from the same chaining value over the same 16 words, then
// merges both into the chain.
void ZeRIPEMD160Stream::Compress(const uint32_t* x) noexcept
{
    uint32_t al = m_chain[0], bl = m_chain[1], cl = m_chain[2], dl = m_chain[3], el = m_chain[4];
    uint32_t ar = al, br = bl, cr = cl, dr = dl, er = el;
    for (int j = 0; j < 80; ++j)
    {
        const int round = j >> 4;
        uint32_t t =
            RotateLeft(al + RipeFunction(round, bl, cl, dl) + x[kLeftWord[j]] + kLeftConstant[round], kLeftShift[j]) +
            el;
        al = el;
        el = dl;
        dl = RotateLeft(cl, 10);
        cl = bl;
        bl = t;
        // The right line runs the functions in the opposite order.
        t = RotateLeft(ar + RipeFunction(4 - round, br, cr, dr) + x[kRightWord[j]] + kRightConstant[round],
                       kRightShift[j]) +
            er;
        ar = er;
        er = dr;
        dr = RotateLeft(cr, 10);
        cr = br;
        br = t;
    }
    // The new first word waits in t because the old m_chain[0] is still needed for the last word.
    const uint32_t t = m_chain[1] + cl + dr;
    m_chain[1] = m_chain[2] + dl + er;
    m_chain[2] = m_chain[3] + el + ar;
    m_chain[3] = m_chain[4] + al + br;
    m_chain[4] = m_chain[0] + bl + cr;
    m_chain[0] = t;
}

void ZeRIPEMD160Stream::ProcessBlock(const uint8_t* block)
{
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = LoadLittle(block + 4 * i);
    Compress(words);
    // The length is counted in bytes here, not bits, and only for full blocks; a sum below 64
    // means the low half wrapped.
    m_lengthLow += 64;
    if (m_lengthLow < 64)
        ++m_lengthHigh;
}

void ZeRIPEMD160Stream::Finish()
{
    // tail is 0 to 63, as Write never leaves a full block pending. These bytes have not passed
    // through ProcessBlock, so they are added to the length here.
    const uint32_t tail = static_cast<uint32_t>(m_fillCount);
    m_lengthLow += tail;
    if (m_lengthLow < tail)
        ++m_lengthHigh;

    uint32_t words[16] = {};
    for (uint32_t i = 0; i < tail; ++i)
        words[i >> 2] ^= uint32_t{m_block[i]} << (8 * (i & 3));
    // The 0x80 marker follows the last message byte: with a tail of 5 it lands in words[1],
    // shifted by 8.
    words[tail >> 2] ^= uint32_t{0x80} << (8 * (tail & 3));
    // Words 14 and 15 hold the length, starting at byte 56. A tail of 55 puts the marker at byte
    // 55 and still fits; from 56 on, the length needs a block of its own.
    if (tail > 55)
    {
        Compress(words);
        std::memset(words, 0, sizeof words);
    }
    words[14] = m_lengthLow << 3;
    // Converts bytes to bits: the three bits that << 3 pushes out of the low word move into the
    // high one.
    words[15] = (m_lengthLow >> 29) | (m_lengthHigh << 3);
    Compress(words);
    m_fillCount = 0;
}

void ZeRIPEMD160Stream::WriteDigest(ZeStream& target) const
{
    uint8_t digest[20];
    for (int i = 0; i < 5; ++i)
        StoreLittle(digest + 4 * i, m_chain[i]);
    target.Write(digest, 20);
}

// ---- ZeSHA1Context ------------------------------------------------------------------------------

void ZeSHA1Context::Initialize() noexcept
{
    m_chain[0] = 0x67452301;
    m_chain[1] = 0xEFCDAB89;
    m_chain[2] = 0x98BADCFE;
    m_chain[3] = 0x10325476;
    m_chain[4] = 0xC3D2E1F0;
    // Clearing the bit count also empties the buffer in effect, since Update derives its fill
    // position from it.
    m_bitsLow = 0;
    m_bitsHigh = 0;
}

void ZeSHA1Context::Transform(const uint8_t* block) noexcept
{
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBig(block + 4 * i);
    // Stretches the 16 message words to 80, one for each step, each mixed from four earlier ones.
    for (int i = 16; i < 80; ++i)
        w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = m_chain[0], b = m_chain[1], c = m_chain[2], d = m_chain[3], e = m_chain[4];
    for (int i = 0; i < 80; ++i)
    {
        uint32_t f, k;
        if (i < 20)
        {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        }
        else if (i < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        }
        else if (i < 60)
        {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t t = RotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = t;
    }
    m_chain[0] += a;
    m_chain[1] += b;
    m_chain[2] += c;
    m_chain[3] += d;
    m_chain[4] += e;
}

// Works like the MD5 Write, except that every piece passes through m_buffer, whole blocks
// included. A count of zero or less does nothing.
void ZeSHA1Context::Update(const void* data, int64_t count) noexcept
{
    const auto* input = static_cast<const uint8_t*>(data);
    while (count > 0)
    {
        const uint32_t used = (m_bitsLow >> 3) & 63;
        const uint32_t piece = static_cast<uint32_t>(count < 64 - used ? count : 64 - used);
        const uint32_t bits = piece << 3;
        m_bitsLow += bits;
        if (m_bitsLow < bits)
            ++m_bitsHigh;
        std::memcpy(m_buffer + used, input, piece);
        if (used + piece == 64)
            Transform(m_buffer);
        input += piece;
        count -= piece;
    }
}

void ZeSHA1Context::Finalize() noexcept
{
    const uint32_t low = m_bitsLow;
    const uint32_t high = m_bitsHigh;
    static const uint8_t padding[64] = {0x80};
    const uint32_t used = (low >> 3) & 63;
    Update(padding, used < 56 ? 56 - used : 120 - used);
    // Unlike MD5, the length is stored big-endian with its high half first.
    StoreBig(m_buffer + 56, high);
    StoreBig(m_buffer + 60, low);
    Transform(m_buffer);
    // The digest is kept apart from the chain, so WriteDigest can be repeated and gives the result
    // of the last Finalize.
    for (int i = 0; i < 5; ++i)
        StoreBig(m_digest + 4 * i, m_chain[i]);
}

void ZeSHA1Context::WriteDigest(ZeStream& target) const
{
    target.Write(m_digest, 20);
}

// ---- Digest text --------------------------------------------------------------------------------

ZeString GetDigestText(const ZeHashStream& hash)
{
    // The hash must already be finished: it is const here, and WriteDigest only emits the state it
    // finds.
    ZeMemoryStream digest;
    hash.WriteDigest(digest);
    return ZeStream::ReadAllAsHexText(digest, true);
}
