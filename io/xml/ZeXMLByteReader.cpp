// The quick reader of XML text held whole in memory: events straight from the UTF-8 bytes.
// [SECTION] byte classes and the plain-text check
// [SECTION] character data
// [SECTION] attribute values and names
// [SECTION] the reader
// [SECTION] the entry
#include "core/ZeException.h"
#include "core/text/ZeTextPool.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "io/xml/ZeXMLAttributeNodes_Internal.h"
#include "io/xml/ZeXMLByteReader_Internal.h"
#include "io/xml/ZeXMLEntities.h"
#include "io/xml/ZeXMLParser.h"
#include "io/xml/ZeXMLReading_Internal.h"
#include "io/xml/ZeXMLScanKernels.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <string>

namespace
{
// [SECTION] byte classes and the plain-text check -----------------------------------------------------

/// Byte classes as the parser's tokenizer sees them: codes up to 32 are blanks (the line feed,
/// a line end, counts as one too), the six specials, everything else (every byte of a multi-byte
/// character included) a word character.
enum : uint8_t
{
    kWord = 0,
    kBlank = 1,
    kSpecial = 2,
};

/// One entry per byte value, filled at compile time.
struct ByteTable
{
    uint8_t of[256];
};

template <class Classify> constexpr ByteTable MakeByteTable(Classify classify)
{
    ByteTable table{};
    for (int c = 0; c < 256; ++c)
        table.of[c] = classify(static_cast<uint8_t>(c));
    return table;
}

constexpr ByteTable kClasses = MakeByteTable(
    [](uint8_t c) -> uint8_t
    {
        if (c == '<' || c == '>' || c == '"' || c == '/' || c == '!' || c == '=')
            return kSpecial;
        return c <= 32 ? kBlank : kWord;
    });

/// True when the 16 bytes at p are ASCII other than a zero and a carriage return.
inline bool IsPlainSixteen(const uint8_t* p) noexcept
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i bad =
        _mm_or_si128(v, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D))));
    return _mm_movemask_epi8(bad) == 0;
}

/// True when the bytes decode the same way through every path of the text reader: well-formed
/// UTF-8 without a zero byte (which ends a line), a carriage return (which the reader drops) or
/// U+FEFF (which the reader drops too). One pass, whole blocks of 128 ASCII bytes through the
/// tier's scan, then sixteen at a time.
bool IsPlainUTF8(const uint8_t* p, int64_t n) noexcept
{
    int64_t i = 0;
    while (i < n)
    {
        if (n - i >= 128)
            i += plainASCIIBlocks(p + i, n - i);
        // The sign bit of a byte at or above 0x80, and the compares for a zero and a carriage
        // return: one mask for 64 bytes.
        const __m128i zero = _mm_setzero_si128();
        const __m128i cr = _mm_set1_epi8(0x0D);
        while (n - i >= 64)
        {
            __m128i bad = zero;
            for (int k = 0; k < 4; ++k)
            {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
                bad = _mm_or_si128(bad, _mm_or_si128(v, _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, cr))));
            }
            if (_mm_movemask_epi8(bad) != 0)
                break;
            i += 64;
        }
        while (n - i >= 16)
        {
            if (!IsPlainSixteen(p + i))
                break;
            i += 16;
        }
        if (i >= n)
            break;
        // Fewer than sixteen bytes left: when the last sixteen are all plain ASCII, so are these
        // (a character checked before them ends before them).
        if (n - i < 16 && n >= 16 && IsPlainSixteen(p + n - 16))
            break;
        const uint8_t c = p[i];
        if (c < 0x80)
        {
            if (c == 0 || c == 0x0D)
                return false;
            ++i;
            continue;
        }
        if (c == 0xEF && n - i >= 3 && p[i + 1] == 0xBB && p[i + 2] == 0xBF)
            return false;
        const int32_t length = ze::detail::UTF8SequenceLength(p + i, n - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

/// The text of bytes that passed IsPlainUTF8.
ZeString DecodeText(const uint8_t* bytes, int64_t length)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    int64_t i = 0;
    bool ascii = true;
    for (; i + 8 <= length && ascii; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        ascii = (word & 0x8080808080808080ull) == 0;
    }
    for (; i < length && ascii; ++i)
        ascii = bytes[i] < 0x80;
    if (!ascii)
        return ZeString::FromUTF8(std::string_view(text, static_cast<size_t>(length)));
    return ZeString::FromLatin1(text, static_cast<int32_t>(length));
}

/// The first byte from q on that is not a blank (a code up to 32), or end. The blanks between
/// tags, a line end and the indentation, are told sixteen at a time: a byte loop over them ends
/// at a different count at every depth.
[[gnu::always_inline]] inline const uint8_t* SkipBlankRun(const uint8_t* q, const uint8_t* end) noexcept
{
    const __m128i space = _mm_set1_epi8(32);
    while (end - q >= 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const uint32_t other =
            ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, space), v))) & 0xFFFFu;
        if (other != 0)
            return q + __builtin_ctz(other);
        q += 16;
    }
    while (q < end && *q <= 32)
        ++q;
    return q;
}

// [SECTION] character data ----------------------------------------------------------------------------

/// What character data holds, between its first and last bytes that are not blanks.
struct TextMarks
{
    /// Where the text stands with its runs of whitespace joined: at its own bytes when it has no
    /// run to join (a blank other than a space, or two blanks in a row), else in the scratch.
    const uint8_t* bytes;
    int64_t length;
    bool nonASCII;
    bool ampersand;
};

/// The bytes of the 16 at v that start a run of whitespace to join: a blank other than a space, or
/// a blank before another blank (next holds the 16 bytes one further on).
inline uint32_t JoinedBits(__m128i v, __m128i next) noexcept
{
    const __m128i space = _mm_set1_epi8(32);
    const __m128i control = _mm_set1_epi8(31);
    const __m128i joined = _mm_or_si128(
        _mm_cmpeq_epi8(_mm_min_epu8(v, control), v),
        _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, space), v), _mm_cmpeq_epi8(_mm_min_epu8(next, space), next)));
    return static_cast<uint32_t>(_mm_movemask_epi8(joined));
}

/// The bits of 64 bytes at r (bit i for r[i]) that are blanks (codes up to 32) and that start a run of
/// whitespace to join (see JoinedBits); r[64] must be readable. The blocks and their marks are
/// gathered on the way.
struct Block64
{
    uint64_t blanks;
    uint64_t joined;
};

inline Block64 ScanBlock64(const uint8_t* r, __m128i (&v)[4]) noexcept
{
    const __m128i space = _mm_set1_epi8(32);
    const __m128i control = _mm_set1_epi8(31);
    uint64_t blanks = 0;
    uint64_t controls = 0;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
    {
        v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 16 * k));
        blanks |= static_cast<uint64_t>(
                      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v[k], space), v[k]))))
                  << (16 * k);
        controls |= static_cast<uint64_t>(
                        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v[k], control), v[k]))))
                    << (16 * k);
    }
    // A blank before another blank: the blank bits one byte further on, the byte after the block
    // included.
    const uint64_t nextBlank = blanks >> 1 | static_cast<uint64_t>(r[64] <= 32) << 63;
    return {blanks, controls | (blanks & nextBlank)};
}

/// Copies count bytes (up to 64) from in to out with every blank made a space, and returns the end
/// of the copy. Sixty-four bytes are written wherever 64 can be read before end: out must have room.
[[gnu::always_inline]] inline char* CopySpaced(char* out, const uint8_t* in, int count, const uint8_t* end) noexcept
{
    if (end - in >= 64)
    {
        const __m128i space = _mm_set1_epi8(32);
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k),
                             _mm_max_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * k)), space));
        return out + count;
    }
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<char>(in[i] <= 32 ? 32 : in[i]);
    return out + count;
}

/// Marks the bytes from q to last, which neither starts nor ends with a blank and is followed by
/// readable bytes up to end (at least one: the "<" after the text), and joins each run of whitespace in them into one
/// space, written to scratch (room for the bytes and 64 more) from the first run on. One pass, sixteen bytes at a time
/// where they can be read: a byte loop would branch on every blank between the words.
/// It starts on a cache line: long texts spend most of their reading in its loop, whose speed
/// otherwise moves with the size of whatever code the compiler places before it.
[[gnu::aligned(64)]] TextMarks MarkText(const uint8_t* q, const uint8_t* last, const uint8_t* end,
                                        char* scratch) noexcept
{
    const __m128i ampersand = _mm_set1_epi8('&');
    __m128i marks = _mm_setzero_si128();
    __m128i ampersands = _mm_setzero_si128();
    const uint8_t* r = q;
    // Until the first run to join nothing is written: most texts have none.
    uint32_t found = 0;
    // Sixty-four bytes at a time up to the block that holds the first run; the loop below finds it.
    for (; last - r >= 64; r += 64)
    {
        __m128i v[4];
        const Block64 block = ScanBlock64(r, v);
        if (block.joined != 0)
            break;
#pragma GCC unroll 4
        for (const __m128i& w : v)
        {
            marks = _mm_or_si128(marks, w);
            ampersands = _mm_or_si128(ampersands, _mm_cmpeq_epi8(w, ampersand));
        }
    }
    for (; last - r >= 16; r += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
        marks = _mm_or_si128(marks, v);
        ampersands = _mm_or_si128(ampersands, _mm_cmpeq_epi8(v, ampersand));
        found = JoinedBits(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 1)));
        if (found != 0)
            break;
    }
    char* out = nullptr;
    if (found != 0)
    {
        // The bytes of the block before the run were marked with it.
        out = scratch + (r - q);
        std::memcpy(scratch, q, static_cast<size_t>(r - q));
        for (;;)
        {
            // The block at r is marked; its run starts at the lowest bit found. The bytes before
            // it go out with the whole block stored, then the run becomes one space.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
            const int skip = __builtin_ctz(found);
            out += skip;
            r += skip;
            *out++ = ' ';
            r = SkipBlankRun(r, end);
            // Sixty-four bytes at a time: every blank that follows a blank is dropped, the pieces
            // between the dropped ones are copied with their blanks made spaces. The blocks follow
            // each other at fixed steps, so that the next block's loads never wait on where the
            // runs of this one ended (long texts hold a run in nearly every block).
            uint64_t carry = 0; // the byte before the block is a blank
            while (last - r >= 64)
            {
                __m128i v[4];
                const Block64 block = ScanBlock64(r, v);
#pragma GCC unroll 4
                for (const __m128i& w : v)
                {
                    marks = _mm_or_si128(marks, w);
                    ampersands = _mm_or_si128(ampersands, _mm_cmpeq_epi8(w, ampersand));
                }
                uint64_t dropped = block.blanks & (block.blanks << 1 | carry);
                carry = block.blanks >> 63;
                int from = 0;
                while (dropped != 0)
                {
                    const int at = __builtin_ctzll(dropped);
                    out = CopySpaced(out, r + from, at - from, end);
                    const uint64_t after = ~(dropped >> at);
                    from = after == 0 ? 64 : at + __builtin_ctzll(after);
                    dropped = from >= 64 ? 0 : dropped & (~uint64_t{0} << from);
                }
                if (from < 64)
                    out = CopySpaced(out, r + from, 64 - from, end);
                r += 64;
            }
            // A run that goes on past the last block was joined already.
            if (carry != 0)
                r = SkipBlankRun(r, end);
            // Blocks after the run, stored whole while they hold none.
            found = 0;
            for (; last - r >= 16; r += 16, out += 16)
            {
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
                marks = _mm_or_si128(marks, w);
                ampersands = _mm_or_si128(ampersands, _mm_cmpeq_epi8(w, ampersand));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), w);
                found = JoinedBits(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 1)));
                if (found != 0)
                    break;
            }
            if (found == 0)
                break;
        }
    }
    bool high = _mm_movemask_epi8(marks) != 0;
    bool amp = _mm_movemask_epi8(ampersands) != 0;
    // The last bytes, fewer than a block: as one block, the bytes after them masked off, when they
    // hold no run to join (short texts are all such a block), else one at a time.
    if (r < last && end - r >= 17)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
        const uint32_t keep = (1u << (last - r)) - 1;
        if ((JoinedBits(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 1))) & keep) == 0)
        {
            high |= (static_cast<uint32_t>(_mm_movemask_epi8(v)) & keep) != 0;
            amp |= (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ampersand))) & keep) != 0;
            if (out != nullptr)
            {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
                out += last - r;
            }
            r = last;
        }
    }
    for (; r < last; ++r)
    {
        const uint8_t c = *r;
        high |= c >= 0x80;
        amp |= c == '&';
        if (c < 32 || (c == 32 && r[1] <= 32))
        {
            if (out == nullptr)
            {
                std::memcpy(scratch, q, static_cast<size_t>(r - q));
                out = scratch + (r - q);
            }
            *out++ = ' ';
            while (r[1] <= 32)
                ++r;
            continue;
        }
        if (out != nullptr)
            *out++ = static_cast<char>(c);
    }
    if (out == nullptr)
        return {q, last - q, high, amp};
    return {reinterpret_cast<const uint8_t*>(scratch), out - scratch, high, amp};
}

// [SECTION] attribute values and names ----------------------------------------------------------------

/// What the scan of an attribute value notes about its bytes.
enum : uint8_t
{
    kLineFeed = 1,
    kAmpersand = 2,
    kNonASCII = 4,
};

constexpr ByteTable kValueMarks = MakeByteTable(
    [](uint8_t c) -> uint8_t
    {
        if (c >= 0x80)
            return kNonASCII;
        return c == '\n' ? kLineFeed : c == '&' ? kAmpersand : 0;
    });

/// True when the text is "utf-8" or "utf8" in ASCII letters of either case: a name that the
/// codec lookup surely takes for UTF-8, told without looking it up. Other spellings (accented
/// letters fold too) are left to the lookup.
bool IsPlainUTF8Name(ZeTextRef name) noexcept
{
    if (name.narrow == nullptr || (name.length != 5 && name.length != 4))
        return false;
    const char* expected = name.length == 5 ? "utf-8" : "utf8";
    for (int32_t i = 0; i < name.length; ++i)
    {
        const char c = name.narrow[i];
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != expected[i])
            return false;
    }
    return true;
}

// [SECTION] the reader --------------------------------------------------------------------------------

/// Gives up on the quick reading; the caller reads the text again with the full parser.
struct GiveUp
{
};

/// What a reader keeps beside its position, held apart from it: the reader passes the addresses
/// of these on, and a reader whose own address is never passed on keeps its position in
/// registers, not in memory after every call.
struct ReaderStore
{
    ze::detail::ThreadLoadTables<ze::detail::XMLTextNames> names;
    std::string scratch;
    /// The attributes of a tag that is opened only after them (see ReadTag); empty between tags.
    ZeXMLAttributeList pending;
    /// The guess where none is kept (deep elements, many attributes): measured every time.
    ze::detail::NameGuess noElementGuess;
    ze::detail::NameGuess noAttributeGuess;
};

class ByteReader
{
public:
    ByteReader(const uint8_t* data, int64_t size, ZeXMLTreeBuilder& builder, ReaderStore& store)
        : m_p(data)
        , m_end(data + size)
        , m_checked(data)
        , m_builder(builder)
        , m_entities(ZeXMLEntities::GetShared())
        , m_names(store.names.operator->())
        , m_store(store)
    {
    }

    /// True once the root closed.
    bool Read()
    {
        for (;;)
        {
            if (m_checked - m_p < kCheckAhead && m_checked < m_end)
                CheckAhead();
            // Character data up to the next "<"; the text must go on to one. Between tags there
            // are mostly only blanks (a line end and indentation): passed over here.
            const uint8_t* q = SkipBlankRun(m_p, m_end);
            if (q == m_end)
                throw GiveUp();
            // Most tags open an element of the name opened last at their depth: told from one
            // compare, with the byte after the name, where the text goes on past them.
            int64_t guessed = -1;
            ze::detail::NameGuess& openGuess = ElementGuess(m_builder.GetDepth());
            if (*q == '<' && m_end - q > 18 && TakesOpenGuess(openGuess, q))
            {
                guessed = openGuess.key.length;
                m_p = q + 1;
            }
            else
            {
                if (*q != '<')
                {
                    // Most character data ends within 32 bytes: told from two compares, the rest
                    // found by memchr.
                    const void* lt = nullptr;
                    if (m_end - q >= 32)
                    {
                        const __m128i angle = _mm_set1_epi8('<');
                        const uint32_t low = static_cast<uint32_t>(_mm_movemask_epi8(
                            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), angle)));
                        const uint32_t high = static_cast<uint32_t>(_mm_movemask_epi8(
                            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16)), angle)));
                        const uint32_t bits = low | high << 16;
                        if (bits != 0)
                            lt = q + __builtin_ctz(bits);
                    }
                    if (lt == nullptr)
                        lt = std::memchr(q, '<', static_cast<size_t>(m_end - q));
                    if (lt == nullptr)
                        throw GiveUp();
                    m_p = static_cast<const uint8_t*>(lt);
                    if (OnText(q, m_p))
                        return true;
                }
                else
                    m_p = q;
                ++m_p;

                // What follows the "<": blanks, then a special or a name. The tests for a blank before
                // the loops over blanks are the common case's whole cost: tags hold no blanks there.
                if (m_p == m_end || *m_p <= 32)
                {
                    SkipBlanks();
                    if (m_p == m_end)
                        throw GiveUp();
                }
                const uint8_t c = *m_p;
                if (c == '/')
                {
                    ++m_p;
                    if (m_p < m_end && *m_p <= 32)
                        SkipBlanks();
                    // The closing tag mostly names the element opened last at that depth.
                    const int32_t depth = m_builder.GetDepth() - 1;
                    ze::detail::NameGuess& guess = ElementGuess(depth);
                    const int64_t length = MeasureName(guess, m_names->elements);
                    if (length == 0)
                        throw GiveUp();
                    const ZeString& name = ElementName(m_p, guess);
                    m_p += length;
                    if (m_p < m_end && *m_p == '>')
                        ++m_p;
                    else if (NextSpecial() != '>')
                        throw GiveUp();
                    if (m_builder.CloseElement(name))
                        return true;
                    continue;
                }
                if (c == '!')
                {
                    // Only comments: "<!" and, after blanks, a "-", then text up to the next "-->".
                    ++m_p;
                    while (m_p < m_end && *m_p <= 32)
                        ++m_p;
                    if (m_p == m_end || *m_p != '-')
                        throw GiveUp();
                    ++m_p;
                    const uint8_t* q = m_p;
                    for (;;)
                    {
                        q = static_cast<const uint8_t*>(std::memchr(q, '-', static_cast<size_t>(m_end - q)));
                        if (q == nullptr || m_end - q < 3)
                            throw GiveUp();
                        if (q[1] == '-' && q[2] == '>')
                            break;
                        ++q;
                    }
                    m_p = q + 3;
                    continue;
                }
                if (kClasses.of[c] == kSpecial)
                    throw GiveUp();
            }
            if (ReadTag(guessed, openGuess))
                return true;
        }
    }

    /// True when the bytes not yet checked are plain UTF-8 too (see IsPlainUTF8).
    bool RestIsPlain() const noexcept { return IsPlainUTF8(m_checked, m_end - m_checked); }

private:
    /// The bytes are checked a piece at a time shortly before the reading comes to them, while the
    /// piece is still in the cache when it is read (a check of the whole text first would read a
    /// large text twice from memory). A text found not plain gives up; what was read from bytes
    /// not yet checked is then thrown away with the rest.
    static constexpr int64_t kCheckAhead = 4096;
    static constexpr int64_t kCheckPiece = 16384;
    void CheckAhead()
    {
        const uint8_t* from = m_checked;
        const uint8_t* to = std::max(m_p, from) + kCheckPiece;
        if (m_end - to <= 0)
            to = m_end;
        else
        {
            // A piece ends after an ASCII byte, so that no character is cut in two.
            while (to > from && to[-1] >= 0x80)
                --to;
            if (to == from)
                to = m_end;
        }
        if (!IsPlainUTF8(from, to - from))
            throw GiveUp();
        m_checked = to;
    }

    /// The scratch text with room for count bytes, written through the pointer (its size is only
    /// ever grown, so the room is not filled again for every text).
    char* Scratch(int64_t count)
    {
        if (m_store.scratch.size() < static_cast<size_t>(count))
            m_store.scratch.resize(static_cast<size_t>(count));
        return m_store.scratch.data();
    }

    void SkipBlanks() noexcept
    {
        // The blanks are the bytes up to 32: told without the table, one load less.
        while (m_p < m_end && *m_p <= 32)
            ++m_p;
    }

    /// The length of the run of word characters at the position.
    int64_t WordLength() const noexcept
    {
        const uint8_t* q = m_p;
        while (q < m_end && kClasses.of[*q] == kWord)
            ++q;
        return q - m_p;
    }

    /// After blanks: a special, consumed; 0 for anything else (left in place).
    uint8_t NextSpecial() noexcept
    {
        SkipBlanks();
        if (m_p == m_end || kClasses.of[*m_p] != kSpecial)
            return 0;
        return *m_p++;
    }

    /// The name that starts at the position (left in place) and its length: taken at once when
    /// it is the guess (its bytes, then a byte that ends a name), else measured and made the
    /// guess. Names repeat, and a measure ends at an unforeseeable byte.
    /// Afterwards the guess holds the name's key and its slot in cache, to look it up with.
    template <class Name>
    [[gnu::always_inline]] int64_t MeasureName(ze::detail::NameGuess& guess,
                                               const ze::detail::XMLNameCache<Name>& cache) noexcept
    {
        // The guess's bytes against sixteen of the text, where that many and one more are left.
        if (m_end - m_p > 16)
        {
            const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p));
            const __m128i name = _mm_load_si128(reinterpret_cast<const __m128i*>(guess.bytes));
            const uint32_t same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, name)));
            const int64_t length = guess.key.length;
            if (guess.bits != 0 && (same & guess.bits) == guess.bits && kClasses.of[m_p[length]] != kWord)
                return length;
        }
        const int64_t measured = WordLength();
        guess.key = ze::detail::KeyOfName(m_p, measured);
        guess.slot = cache.SlotOf(guess.key);
        guess.seen = 0;
        guess.bits = 0;
        guess.tagBits = 0;
        if (measured > 0 && measured <= 16)
        {
            std::memset(guess.bytes, 0, sizeof guess.bytes);
            std::memcpy(guess.bytes, m_p, static_cast<size_t>(measured));
            guess.bits = (1u << measured) - 1;
        }
        return measured;
    }

    /// True when the tag at q (19 bytes or more can be read) is "<" and the guessed name, ended by
    /// a byte that ends a name: an opening tag of that name. Names of up to 15 bytes.
    [[gnu::always_inline]] static bool TakesOpenGuess(const ze::detail::NameGuess& guess, const uint8_t* q) noexcept
    {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i name = _mm_load_si128(reinterpret_cast<const __m128i*>(guess.bytes));
        const __m128i tag = _mm_or_si128(_mm_slli_si128(name, 1), _mm_cvtsi32_si128('<'));
        const uint32_t same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, tag)));
        const uint32_t wanted = guess.bits << 1 | 1u;
        return guess.bits != 0 && guess.bits < (1u << 15) && (same & wanted) == wanted &&
               kClasses.of[q[1 + guess.key.length]] != kWord;
    }

    /// True when the 16 bytes at p (which can be read) start with the bytes of guess's tag
    /// pattern (see NameGuess::tagBytes): a blank, the guessed name, "=" and a quote.
    [[gnu::always_inline]] static bool TakesTagGuess(const ze::detail::NameGuess& guess, const uint8_t* p) noexcept
    {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i tag = _mm_load_si128(reinterpret_cast<const __m128i*>(guess.tagBytes));
        const uint32_t same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, tag)));
        return guess.tagBits != 0 && (same & guess.tagBits) == guess.tagBits;
    }

    /// Makes the attribute name at name, which guess's key tells and which stood after one blank
    /// with "=" and a quote right after it, the guess's tag pattern. The "=" ends the name, so the
    /// pattern's bytes are taken only where the name is the guessed one.
    static void KeepTagGuess(ze::detail::NameGuess& guess, const uint8_t* name, int64_t length) noexcept
    {
        if (guess.bits == 0 || length > 13)
            return;
        std::memset(guess.tagBytes, 0, sizeof guess.tagBytes);
        guess.tagBytes[0] = ' ';
        std::memcpy(guess.tagBytes + 1, name, static_cast<size_t>(length) + 2);
        guess.tagBits = (1u << (length + 3)) - 1;
    }

    ze::detail::NameGuess& ElementGuess(int32_t depth) noexcept
    {
        return depth >= 0 && depth < ze::detail::XMLTextNames::kGuessedDepths ? m_names->elementAt[depth]
                                                                              : m_store.noElementGuess;
    }

    /// The name of the bytes that MeasureName measured into guess.
    const ZeString& ElementName(const uint8_t* bytes, ze::detail::NameGuess& guess)
    {
        return SharedNameOf(bytes, guess).Text();
    }

    /// The same name as the reader keeps it, with its shared text.
    [[gnu::always_inline]] const ze::detail::SharedElementName& SharedNameOf(const uint8_t* bytes,
                                                                             ze::detail::NameGuess& guess)
    {
        return NameIn(m_names->elements, guess, bytes,
                      [](const uint8_t* b, int64_t n)
                      { return ze::detail::ShareElementName(ZeXMLUnescapeName(DecodeText(b, n))); });
    }

    /// The name of the bytes that MeasureName measured into guess, from table. A guess whose
    /// bytes tell its name, once its slot was seen to hold that name, takes it from there while
    /// the table has stored no other name since: no key to compare.
    template <class Name, class Decode>
    [[gnu::always_inline]] static const Name& NameIn(ze::detail::XMLNameCache<Name>& table,
                                                     ze::detail::NameGuess& guess, const uint8_t* bytes, Decode decode)
    {
        if (guess.seen == table.GetGeneration())
            return table.At(guess.slot);
        const Name& name = table.Get(guess.slot, guess.key, bytes, decode);
        if (guess.bits != 0)
            guess.seen = table.GetGeneration();
        return name;
    }

    /// Character data between tags, from its first byte that is not a blank (q) to the "<" after
    /// it: runs of whitespace become one blank, entities are decoded, and the builder gets what is
    /// not blank (trimmed: the builder trims it anyway).
    /// Inline in Read in every build: out of line, the reader's position and guesses go to memory
    /// around every call.
    [[gnu::always_inline]] bool OnText(const uint8_t* q, const uint8_t* end)
    {
        if (q == end)
            return false;
        const uint8_t* last = end;
        while (last[-1] <= 32)
            --last;
        // A short text of plain ASCII words parted by single spaces, without an entity, is told
        // from two blocks of sixteen here (33 bytes can be read from it) and becomes the value as
        // it lies: no call.
        if (last - q < 32 && m_end - q > 32)
        {
            const __m128i ampersand = _mm_set1_epi8('&');
            uint32_t odd = 0;
            for (int k = 0; k < 2; ++k)
            {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * k));
                const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * k + 1));
                const uint32_t bits =
                    static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, ampersand)))) |
                    JoinedBits(v, next);
                odd |= bits << (16 * k);
            }
            const auto length = static_cast<int32_t>(last - q);
            if ((odd & ((1u << length) - 1)) == 0)
            {
                const char* const text = reinterpret_cast<const char*>(q);
                if (length <= ZeVariant::kInlineLatin1)
                    return m_builder.OnTrimmedText(ZeVariant::FromShortLatin1InRoom(text, length));
                return m_builder.OnTrimmedText(ZeVariant::FromLatin1(text, length, m_texts));
            }
        }
        // Most character data is one word or words parted by single blanks: decoded where it
        // lies. Other runs of whitespace are joined into the scratch text.
        const TextMarks marks = MarkText(q, last, m_end, Scratch(last - q + 64));
        const uint8_t* const bytes = marks.bytes;
        const int64_t length = marks.length;
        // Joining blanks keeps or drops no "&".
        const bool ampersand = marks.ampersand;
        // Plain ASCII without entities, the common text, becomes the value as it is: a short one
        // in fixed moves where 24 bytes can be read from it (the scratch has room for 64 more).
        if (!marks.nonASCII && !ampersand)
        {
            const char* const text = reinterpret_cast<const char*>(bytes);
            if (length <= ZeVariant::kInlineLatin1 && (bytes != q || m_end - bytes > ZeVariant::kInlineLatin1))
                return m_builder.OnTrimmedText(ZeVariant::FromShortLatin1InRoom(text, static_cast<int32_t>(length)));
            return m_builder.OnTrimmedText(ZeVariant::FromLatin1(text, static_cast<int32_t>(length), m_texts));
        }
        ZeString text = DecodeText(bytes, length);
        if (ampersand)
            text = m_entities.Unescape(text);
        return !text.IsEmpty() && m_builder.OnText(text);
    }

    /// An opening tag, its name first at the position; true when it closed the root.
    bool ReadTag(int64_t guessedLength, ze::detail::NameGuess& rawGuess)
    {
        const uint8_t* const rawName = m_p;
        // The declaration the framework writes, byte for byte, is passed over at once: read in
        // full it only builds two attributes to throw away and finds the encoding UTF-8.
        static constexpr char kDeclaration[] = "?xml version=\"1.0\" encoding=\"utf-8\"?>";
        constexpr int64_t kDeclarationLength = sizeof kDeclaration - 1;
        if (*rawName == '?' && m_end - rawName >= kDeclarationLength &&
            std::memcmp(rawName, kDeclaration, kDeclarationLength) == 0)
        {
            m_p = rawName + kDeclarationLength;
            return false;
        }
        // The guess (the element guess at the depth) keeps the name's key and slot through the
        // tag: nothing else measures into it.
        const int64_t rawLength = guessedLength >= 0 ? guessedLength : MeasureName(rawGuess, m_names->elements);
        // A processing instruction other than the declaration is left to the parser, which passes
        // it over whole whatever it holds.
        if (*rawName == '?' && !(rawLength >= 4 && std::memcmp(rawName, "?xml", 4) == 0 &&
                                 (rawLength == 4 || (rawLength == 5 && rawName[4] == '?'))))
            throw GiveUp();
        m_p += rawLength;
        // The attributes are foretold in the order the last element of the same name slot had.
        // The guess of the attribute in the next place, and the end of the places guessed: one
        // pointer walks them.
        ze::detail::NameGuess* next = m_names->attributesOf[rawGuess.slot];
        ze::detail::NameGuess* const guessesEnd = next + ze::detail::XMLTextNames::kGuessedAttributes;
        // The element is opened first and takes its attributes as they are read; the parser
        // opens it after the whole tag, so where that order could matter (a declaration, or a
        // tag the builder refuses to open) the attributes wait in a list. A tag found damaged
        // later hands the text over to the parser, which reads it again from the start.
        ZeXMLElement* element = nullptr;
        if (*rawName != '?' && m_builder.GetDepth() < ZeXMLElement::kMaxDepth)
            element = m_builder.OpenElement(SharedNameOf(rawName, rawGuess));
        ZeXMLAttributeList& attributes = m_store.pending;
        bool emptyElement = false;
        for (;;)
        {
            const uint8_t* p = m_p;
            const uint8_t* name;
            ze::detail::NameGuess* nameGuess;
            // An attribute mostly stands as the one in its place in the last tag of the same name
            // slot did: a blank, the same name, "=" and the same quote, told from one compare.
            if (next < guessesEnd && m_end - p > 16 && TakesTagGuess(*next, p))
            {
                nameGuess = next;
                ++next;
                name = p + 1;
                m_p = name + nameGuess->key.length + 1;
            }
            else
            {
                // Attributes stand after one blank, their values in quotation marks right after the
                // "=": that layout is read without the general steps.
                const bool afterBlank = m_end - p >= 2 && *p == ' ' && kClasses.of[p[1]] == kWord;
                if (afterBlank)
                    ++p;
                else if (m_end - p >= 2 && p[0] == '/' && p[1] == '>')
                {
                    // The end of an empty-element tag, right after the last value.
                    m_p = p + 2;
                    emptyElement = true;
                    break;
                }
                else if (p < m_end && *p == '>')
                {
                    // The end of the tag, right after the last value.
                    m_p = p + 1;
                    break;
                }
                else
                {
                    const uint8_t c = NextSpecial();
                    if (c == '>')
                        break;
                    if (c == '/')
                    {
                        if (NextSpecial() != '>')
                            throw GiveUp();
                        emptyElement = true;
                        break;
                    }
                    if (c != 0 || m_p == m_end)
                        throw GiveUp();
                    p = m_p;
                }
                name = p;
                m_p = p;
                const bool guessed = next < guessesEnd;
                nameGuess = guessed ? next : &m_store.noAttributeGuess;
                const int64_t nameLength = MeasureName(*nameGuess, m_names->attributes);
                next += guessed ? 1 : 0;
                p += nameLength;
                m_p = p;
                if (nameLength == 1 && *name == '?')
                {
                    if (NextSpecial() != '>')
                        throw GiveUp();
                    emptyElement = true;
                    break;
                }
                if (m_end - p >= 2 && p[0] == '=' && (p[1] == '"' || p[1] == '\''))
                {
                    m_p = p + 1;
                    if (guessed && afterBlank)
                        KeepTagGuess(*nameGuess, name, nameLength);
                }
                else
                {
                    if (NextSpecial() != '=')
                        throw GiveUp();
                    SkipBlanks();
                    if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
                        throw GiveUp();
                }
            }
            const uint8_t quote = *m_p++;
            uint8_t marks = 0;
            // Most values stand in quotation marks within the 64 bytes a value before them read:
            // their end is told from those bytes' bits. The rest are searched from their start,
            // the quote a constant of the search: the text's byte only picks one of the two.
            const uint8_t* close = quote == '"' ? QuoteInWindow() : nullptr;
            if (close == nullptr)
                close = quote == '"' ? FindQuote<'"'>(marks) : FindQuote<'\''>(marks);
            if (close == nullptr)
                throw GiveUp();
            // The common value, plain ASCII, is built straight from its bytes: short ones in fixed
            // moves where the text goes on far enough past them.
            const ze::detail::SharedAttributeName& attributeName = AttributeName(name, *nameGuess);
            const char* const value = reinterpret_cast<const char*>(m_p);
            const auto valueLength = static_cast<int32_t>(close - m_p);
            ZeXMLAttribute* attribute = nullptr;
            // A value of up to 64 bytes, the most common, is made here without a call: a short one inside
            // the node, a longer one in the load's text pool.
            if (marks == 0 && m_end - m_p > ZeVariant::kInlineLatin1 && attributeName.shared != nullptr) [[likely]]
                attribute = ZeXMLAttribute::TryNewNodeInRoom(attributeName.shared, value, valueLength, m_texts);
            if (attribute == nullptr)
                attribute = marks != 0 ? ZeXMLAttribute::NewNode(attributeName, ZeVariant(Value(m_p, close, marks)))
                            : m_end - m_p > ZeVariant::kInlineLatin1
                                ? ZeXMLAttribute::NewNodeInRoom(attributeName, value, valueLength, m_texts)
                                : ZeXMLAttribute::NewNode(attributeName, value, valueLength, m_texts);
            if (element != nullptr)
                element->AppendNewAttribute(attribute);
            else
                attributes.PushBackFresh(attribute);
            m_p = close + 1;
        }

        if (*rawName == '?')
        {
            // A declaration: its encoding must read as this reader does.
            for (const ZeXMLAttribute& a : attributes)
                if (ZeString(a.GetName().Text()).EqualsNoCase(ZeString("encoding")) &&
                    !IsPlainUTF8Name(a.GetValue().GetTextRef()))
                {
                    try
                    {
                        if (&ZeTextCodec::GetCodec(a.GetValue().ToString()) != &ZeTextCodec::GetCodec("utf-8"))
                            throw GiveUp();
                    }
                    catch (const ZeException&)
                    {
                        throw GiveUp();
                    }
                }
            attributes.Clear();
            return false;
        }
        if (element != nullptr)
            return emptyElement && m_builder.CloseOpened();
        const ZeString& name = ElementName(rawName, rawGuess);
        if (m_builder.OnElement(name, attributes, false))
            return true;
        if (emptyElement)
        {
            ZeXMLAttributeList none;
            return m_builder.OnElement(name, none, true);
        }
        return false;
    }

    const ze::detail::SharedAttributeName& AttributeName(const uint8_t* bytes, ze::detail::NameGuess& guess)
    {
        return NameIn(m_names->attributes, guess, bytes,
                      [](const uint8_t* b, int64_t n)
                      { return ze::detail::ShareAttributeName(ZeHashedString(ZeXMLUnescapeName(DecodeText(b, n)))); });
    }

    /// A quoted attribute value: the lines joined without their line ends, entities decoded.
    /// The closing quote of a value that starts at the position, or null; marks gathers the
    /// kLineFeed, kAmpersand and kNonASCII bits of what stands before it.
    template <uint8_t quote> const uint8_t* FindQuote(uint8_t& marks) const noexcept
    {
        const __m128i quotes = _mm_set1_epi8(static_cast<char>(quote));
        const __m128i ampersands = _mm_set1_epi8('&');
        const __m128i lineFeeds = _mm_set1_epi8('\n');
        // The bits of the bytes that are the quote, and of those that get a mark: the compares,
        // and the sign bit of a byte at or above 0x80 as it is.
        const auto quoteBits = [&](__m128i v) noexcept
        { return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quotes))); };
        const auto markBits = [&](__m128i v) noexcept
        {
            const __m128i hit =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, ampersands), _mm_cmpeq_epi8(v, lineFeeds)), v);
            return static_cast<uint32_t>(_mm_movemask_epi8(hit));
        };
        const uint8_t* q = m_p;
        for (;;)
        {
            // Thirty-two bytes at a time, where that many are left: most values end within the
            // first block, so the branch on it goes the same way whatever their lengths. The
            // quote is told from the bits, not read back from where they point.
            if (m_end - q >= 32)
            {
                const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16));
                const uint32_t quoted = quoteBits(low) | (quoteBits(high) << 16);
                const uint32_t marked = markBits(low) | (markBits(high) << 16);
                // The bits below the first quote (all of them without one).
                const uint32_t before = (quoted & -quoted) - 1;
                if ((marked & before) == 0)
                {
                    if (quoted != 0)
                        return q + __builtin_ctz(quoted);
                    q += 32;
                    continue;
                }
                q += __builtin_ctz(marked);
            }
            else
            {
                while (q < m_end && *q != quote && kValueMarks.of[*q] == 0)
                    ++q;
                if (q == m_end)
                    return nullptr;
                if (*q == quote)
                    return q;
            }
            marks |= kValueMarks.of[*q++];
        }
    }

    /// The closing quotation mark of a value that starts at the position, told from the window's
    /// bits: null when the window (read again at the position when it lies behind it or holds no
    /// quotation mark after it) shows none, or shows a line feed, an "&" or a byte beyond ASCII
    /// before it. A value's end then comes from FindQuote, which gathers its marks.
    [[gnu::always_inline]] const uint8_t* QuoteInWindow() noexcept
    {
        uint64_t offset = reinterpret_cast<uintptr_t>(m_p) - reinterpret_cast<uintptr_t>(m_window);
        uint64_t quotes = offset < 64 ? m_windowQuotes >> offset : 0;
        if (quotes == 0)
        {
            if (m_end - m_p < 64)
                return nullptr;
            ReadWindow(m_p);
            offset = 0;
            quotes = m_windowQuotes;
            if (quotes == 0)
                return nullptr;
        }
        const uint64_t before = (quotes & -quotes) - 1;
        if (((m_windowMarks >> offset) & before) != 0)
            return nullptr;
        return m_p + __builtin_ctzll(quotes);
    }

    /// Reads the 64 bytes at p (which can be read) into the window: a bit for each quotation mark,
    /// and one for each byte that FindQuote marks (a line feed, an "&", a byte beyond ASCII).
    void ReadWindow(const uint8_t* p) noexcept
    {
        const __m128i quotes = _mm_set1_epi8('"');
        const __m128i ampersands = _mm_set1_epi8('&');
        const __m128i lineFeeds = _mm_set1_epi8('\n');
        uint64_t quoted = 0;
        uint64_t marked = 0;
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const __m128i hit =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, ampersands), _mm_cmpeq_epi8(v, lineFeeds)), v);
            quoted |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quotes))))
                      << (16 * k);
            marked |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit))) << (16 * k);
        }
        m_window = p;
        m_windowQuotes = quoted;
        m_windowMarks = marked;
    }

    /// A value with line feeds, entities or characters beyond ASCII.
    ZeString Value(const uint8_t* start, const uint8_t* end, uint8_t marks)
    {
        const int64_t length = end - start;
        ZeString text;
        if ((marks & kNonASCII) == 0 && (marks & kLineFeed) == 0)
            text = ZeString::FromLatin1(reinterpret_cast<const char*>(start), static_cast<int32_t>(length));
        else if ((marks & kLineFeed) != 0)
        {
            // The stretches between the line feeds, copied whole.
            char* const joined = Scratch(length);
            char* out = joined;
            const uint8_t* q = start;
            while (const void* lineFeed = std::memchr(q, '\n', static_cast<size_t>(end - q)))
            {
                const auto* at = static_cast<const uint8_t*>(lineFeed);
                std::memcpy(out, q, static_cast<size_t>(at - q));
                out += at - q;
                q = at + 1;
            }
            std::memcpy(out, q, static_cast<size_t>(end - q));
            out += end - q;
            text = DecodeText(reinterpret_cast<const uint8_t*>(joined), out - joined);
        }
        else
            text = DecodeText(start, length);
        if ((marks & kAmpersand) != 0)
            text = m_entities.Unescape(text);
        return text;
    }

    const uint8_t* m_p;
    const uint8_t* const m_end;
    /// The 64 bytes that QuoteInWindow reads values' ends from: where they start, and a bit for
    /// each quotation mark and each byte that marks a value among them (none before the first read).
    const uint8_t* m_window = nullptr;
    uint64_t m_windowQuotes = 0;
    uint64_t m_windowMarks = 0;
    /// The bytes before this one were found plain UTF-8.
    const uint8_t* m_checked;
    ZeXMLTreeBuilder& m_builder;
    const ZeXMLEntities& m_entities;
    /// Where the load's long 8-bit texts go.
    ZeTextPool& m_texts = ZeTextPool::ForLoad();
    ze::detail::XMLTextNames* const m_names;
    ReaderStore& m_store;
};
} // namespace

// [SECTION] the entry ---------------------------------------------------------------------------------

bool ze::detail::ReadXMLBytes(const uint8_t* data, int64_t size, ZeXMLTreeBuilder& builder)
{
    try
    {
        ReaderStore store;
        ByteReader reader(data, size, builder, store);
        return reader.Read() && reader.RestIsPlain();
    }
    catch (const GiveUp&)
    {
        return false;
    }
    catch (...)
    {
        // A text that is not plain is the parser's to read, whatever the reading met in it.
        if (!IsPlainUTF8(data, size))
            return false;
        throw;
    }
}
