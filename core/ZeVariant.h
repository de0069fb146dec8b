// ZeVariant: the typed value of attributes and element values, its conversions and its tagged binary form.
#pragma once

#include "core/containers/ZeMemoryBlock.h"
#include "core/containers/ZeShortCopy_Internal.h"
#include "core/text/ZeString.h"

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class ZeStream;
class ZeTextPool;
class ZeWriteBuffer;
struct ZeColor;
struct ZePoint;

namespace ze::detail
{
struct TextPoolBlock;
}

/// The kinds a variant holds; the numbers are the type codes the framework stores and compares.
enum class ZeVariantType : int32_t
{
    Int64 = 0,
    Int32 = 1,
    Int16 = 2,
    Int8 = 3, ///< also truth values, as 0 or 1
    Float = 4,
    Double = 5,
    Text = 6,
    Buffer = 7, ///< raw bytes, or a zlib stream when the compressed flag is set
};

/// The typed value of every XML attribute and element value: one of six numeric kinds, a text or a
/// byte buffer (optionally zlib-compressed, deflate level 9). It converts between kinds on demand,
/// compares two values and has a compact tagged binary form (little-endian) that the ZBL tree form
/// embeds.
///
/// A variant is a value of 32 bytes. Texts whose characters all lie below U+0100 (what stored trees
/// almost always hold) are kept 8-bit, one byte per character; other texts as UTF-16. Short texts
/// (up to 23 8-bit characters, 11 UTF-16 units) live inside the object; longer ones in a heap block
/// shared by copies through an atomic reference count, or (8-bit texts that readers build) in a
/// pool block of many texts, counted the same way (a variant's text is only ever replaced or
/// appended to, so nobody writes into a shared block); a program literal is borrowed. A buffer
/// variant owns its block (from the 24-byte pool); copies of a buffer own their own bytes. The
/// cleared state is an empty text.
/// Thread: one variant belongs to one thread at a time; variants sharing a text may live on
/// different threads.
/// Throws ZeException: "Not a buffer variant." (code 0) where a buffer is required, "Cannot
/// convert basic types to BASE64 string." (code 0), zlib set-up failures (code 257), damaged
/// compressed data and damaged binary forms (code 256). Heap exhaustion throws std::bad_alloc.
class ZeVariant
{
public:
    /// The cleared state: an empty text.
    ZeVariant() noexcept = default;
    ZeVariant(int64_t value) noexcept
        : m_type(static_cast<uint8_t>(ZeVariantType::Int64))
        , m_storage(Storage::Number)
    {
        m_payload.bits = static_cast<uint64_t>(value);
    }
    ZeVariant(int32_t value) noexcept
        : m_type(static_cast<uint8_t>(ZeVariantType::Int32))
        , m_storage(Storage::Number)
    {
        m_payload.bits = static_cast<uint32_t>(value);
    }
    ZeVariant(int16_t value) noexcept
        : m_type(static_cast<uint8_t>(ZeVariantType::Int16))
        , m_storage(Storage::Number)
    {
        m_payload.bits = static_cast<uint16_t>(value);
    }
    ZeVariant(int8_t value) noexcept
        : m_type(static_cast<uint8_t>(ZeVariantType::Int8))
        , m_storage(Storage::Number)
    {
        m_payload.bits = static_cast<uint8_t>(value);
    }
    /// A truth value is an 8-bit integer 0 or 1. Only a real bool: a pointer does not turn into one.
    template <std::same_as<bool> B>
    ZeVariant(B value) noexcept
        : m_type(static_cast<uint8_t>(ZeVariantType::Int8))
        , m_storage(Storage::Number)
    {
        m_payload.bits = value ? 1 : 0;
    }
    ZeVariant(float value) noexcept;
    ZeVariant(double value) noexcept;
    /// Kept 8-bit when every character lies below U+0100, else as UTF-16 (sharing a long text's block).
    ZeVariant(const ZeString& text);
    /// A text in the readers' short string type; stored as ZeVariant(const ZeString&) stores it.
    ZeVariant(ZeStringT<24>&& text);
    /// A text of length bytes, each byte one character (U+0000..U+00FF), copied as they are; a
    /// negative length reads to the zero byte. How the readers build values straight from bytes.
    static ZeVariant FromLatin1(const char* bytes, int32_t length);
    /// The longest 8-bit text kept inside the object itself.
    static constexpr int32_t kInlineLatin1 = 23;
    /// A text of 0 to kInlineLatin1 bytes (each one character), copied into the object.
    static ZeVariant FromShortLatin1(const char* bytes, int32_t length) noexcept
    {
        return ZeVariant(ShortLatin1{}, bytes, length);
    }
    /// The same for bytes that kInlineLatin1 + 1 bytes can be read from (those after the text
    /// too, which are not taken): copied in fixed moves, whatever the length.
    static ZeVariant FromShortLatin1InRoom(const char* bytes, int32_t length) noexcept
    {
        return ZeVariant(ShortLatin1InRoom{}, bytes, length);
    }
    /// A text longer than kInlineLatin1 whose characters and zero a caller placed in a pool block
    /// (ZeTextPool::Place), taking over the block reference that came with them.
    static ZeVariant FromPlaced(const char* characters, int32_t length, ze::detail::TextPoolBlock* block) noexcept
    {
        ZeVariant v;
        v.SetTextHead(Storage::Pooled8, length);
        v.m_payload.pooled.characters = characters;
        v.m_payload.pooled.block = block;
        return v;
    }
    /// The same, a text longer than the inline room placed in pool's current block (up to
    /// ZeTextPool::kLongestPooled characters; longer ones get a block of their own). A short text
    /// is copied here, inline, straight into the variant being built: what most attribute values
    /// of a loaded tree are.
    static ZeVariant FromLatin1(const char* bytes, int32_t length, ZeTextPool& pool)
    {
        if (bytes != nullptr && static_cast<uint32_t>(length) <= static_cast<uint32_t>(kInline8))
            return ZeVariant(ShortLatin1{}, bytes, length);
        return FromLatin1Placed(bytes, length, pool);
    }
    /// A point as the text "x,y" in decimal (how positions are stored as attribute values).
    explicit ZeVariant(const ZePoint& point);
    /// A colour as a text of eight hexadecimal digits: red, green, blue, alpha ("FF8000FF").
    explicit ZeVariant(const ZeColor& color);
    /// Borrows a program literal; nothing is copied.
    template <size_t L>
    ZeVariant(const char (&literal)[L]) noexcept
        : m_storage(Storage::Literal)
        , m_length(static_cast<int32_t>(std::char_traits<char>::length(literal)))
    {
        m_payload.literal = literal;
    }

    /// Copies share a long text's block; a buffer's bytes are copied.
    ZeVariant(const ZeVariant& other);
    /// Takes over the other's text or block; the other is left cleared.
    ZeVariant(ZeVariant&& other) noexcept
        : m_type(other.m_type)
        , m_storage(other.m_storage)
        , m_compressed(other.m_compressed)
        , m_length(other.m_length)
        , m_payload(other.m_payload)
    {
        other.SetCleared();
    }
    ZeVariant& operator=(const ZeVariant& other);
    ZeVariant& operator=(ZeVariant&& other) noexcept
    {
        if (&other != this)
        {
            if (m_storage >= Storage::Shared8)
                Release();
            m_type = other.m_type;
            m_storage = other.m_storage;
            m_compressed = other.m_compressed;
            m_length = other.m_length;
            m_payload = other.m_payload;
            other.SetCleared();
        }
        return *this;
    }
    ~ZeVariant()
    {
        if (m_storage >= Storage::Shared8)
            Release();
    }

    /// Back to the cleared state (an empty text, no block).
    void Clear() noexcept
    {
        if (m_storage >= Storage::Shared8)
            Release();
        SetCleared();
    }

    /// Ends a value that dies without its destructor (a subtree taken apart node by node): gives
    /// back what it holds, except a pooled text's block reference, which it returns for the caller
    /// to give back with its neighbours' (ZeTextPoolRelease); null for every other value. The
    /// variant must be neither used nor destroyed afterwards.
    [[nodiscard]] ze::detail::TextPoolBlock* Abandon() noexcept
    {
        if (m_storage == Storage::Pooled8)
            return m_payload.pooled.block;
        if (m_storage >= Storage::Shared8)
            Release();
        return nullptr;
    }

    /// True when the value holds something its destructor gives back (a heap or pooled text, a
    /// wide text's block, a buffer); false for numbers, short and borrowed texts.
    bool HoldsBlock() const noexcept { return m_storage >= Storage::Shared8; }
    /// The pool block a pooled text lies in, of which the value holds one reference; null for
    /// every other value.
    ze::detail::TextPoolBlock* GetPoolBlock() const noexcept
    {
        return m_storage == Storage::Pooled8 ? m_payload.pooled.block : nullptr;
    }

    ZeVariantType GetType() const noexcept { return static_cast<ZeVariantType>(m_type); }
    /// The compressed flag of a buffer variant (false for every other kind).
    bool IsCompressed() const noexcept { return m_storage == Storage::Buffer && m_compressed != 0; }

    // Conversions. Floating-point values become integers by rounding to the nearest, ties to even,
    // in 32 bits (outside that range: -2147483648), also for ToInt64. Texts are read as decimal
    // numbers with an optional '-', stopping at the first non-digit; buffers convert to 0 and false.
    bool ToBool() const;
    int16_t ToInt16() const;
    int32_t ToInt() const;
    int64_t ToInt64() const;
    float ToFloat() const;
    double ToDouble() const;
    /// Integers in decimal; a float with 6 fixed decimals; a double with 12 significant digits;
    /// a text as it is; a buffer as "$" and the BASE64 text of its stored bytes.
    ZeString ToString() const;

    /// The characters of a text value where they lie (8-bit texts as the narrow look, others as
    /// UTF-16), valid while the variant is unchanged; an empty look for every other kind. The
    /// character at the length reads 0. Writers read texts through it without a copy.
    ZeTextRef GetTextRef() const noexcept;

    /// Negative, zero or positive as this value is smaller, equal or larger. Values of one kind
    /// compare by value (floating point within 1e-10, texts case-sensitively with accents folded,
    /// buffers by size, then bytes); a text or buffer against another kind compares the two
    /// ToString texts; two numbers of different kinds compare as doubles.
    int32_t Compare(const ZeVariant& other) const noexcept;

    /// An empty text or a buffer of size 0; numbers are never empty.
    bool IsEmpty() const noexcept;

    /// Makes the variant a buffer holding a copy of length bytes, deflated (level 9, zlib format)
    /// when compress is set. A length of 0 or less leaves the variant cleared. Throws "Could not
    /// initialize deflating." (code 257), leaving a buffer with an empty block.
    void SetBuffer(const void* data, int64_t length, bool compress);
    /// The block of a buffer variant, owned by the variant; throws "Not a buffer variant." otherwise.
    const ZeMemoryBlock& GetBufferBlock() const;

    /// Writes the bytes a buffer or text value stands for to stream, at most maximum of them, and
    /// returns how many. A buffer writes its bytes, inflated when it is stored compressed. A text is
    /// decoded as BASE64 (with marked: "$" and BASE64, else hexadecimal pairs); with unpack the
    /// decoded bytes are inflated, and when they are no zlib stream they are written as they are.
    /// Throws "Not a buffer variant." for numbers, "Source compressed stream has invalid content."
    /// (code 256) for a damaged compressed buffer, and what the stream's Write throws.
    int64_t GetBufferToStream(ZeStream& stream, bool unpack, bool marked, int64_t maximum) const;

    /// A text as it is; a buffer as "$" and BASE64; throws "Cannot convert basic types to BASE64
    /// string." (code 0) for numbers.
    ZeString ToBase64Text() const;

    /// Appends to a text (pieces of an element's text arrive one by one); any other kind becomes
    /// the given text.
    void AppendText(const ZeString& text);

    /// Appends the tagged binary form: integers with the narrowest of the tags "1", "2", "4", "8"
    /// that holds the value; "f" and "d" floating point; "s" a text of characters below 256 as
    /// bytes and a zero; "u" any other text as an int32 count and UTF-8; "b"/"z" (int32 size) or
    /// "B"/"Z" (int64 size) a plain or compressed buffer's stored bytes.
    void WriteBinary(ZeWriteBuffer& buffer) const;
    /// The binary form of a number, or of a text of characters below 256, placed at out when it
    /// takes at most room bytes; returns its size, or 0 for a buffer, any other text and a form
    /// that does not fit (the room's bytes then mean nothing). For writers that gather the forms in
    /// their own bytes.
    size_t WriteBinaryInto(uint8_t* out, size_t room) const noexcept;
    /// Reads one binary form at position in data and returns the position after it. Every size and
    /// count is checked against data first: a form that runs past the data throws "Data range not
    /// available." and an unknown tag "Unknown variant type." (both code 256); on failure the
    /// variant is unchanged.
    int64_t ReadBinary(const ZeMemoryBlock& data, int64_t position);

private:
    /// Where the value lies. Every kind from Shared8 on owns something that Release gives back.
    enum class Storage : uint8_t
    {
        Number,   ///< the number's bits
        Literal,  ///< a borrowed zero-terminated 8-bit program text
        Inline8,  ///< up to kInline8 8-bit characters and a zero inside the object
        Inline16, ///< up to kInline16 UTF-16 units and a zero inside the object
        Shared8,  ///< a shared heap block of 8-bit characters
        Pooled8,  ///< 8-bit characters in a pool block that many texts share (ZeTextPool)
        Wide,     ///< a ZeStringT<4> (UTF-16, its long texts in shared blocks) inside the object
        Buffer,   ///< an owned ZeMemoryBlock
    };
    struct SharedText;

    static constexpr int32_t kInline8 = kInlineLatin1;
    static constexpr int32_t kInline16 = 11;

    void SetCleared() noexcept
    {
        m_type = static_cast<uint8_t>(ZeVariantType::Text);
        m_storage = Storage::Inline8;
        m_compressed = 0;
        m_length = 0;
        m_payload.bits = 0;
    }
    /// Makes the kind a text of length characters held as storage, not compressed: the readers'
    /// texts, whose first eight bytes are stored as one word instead of one field at a time.
    void SetTextHead(Storage storage, int32_t length) noexcept
    {
        static_assert(offsetof(ZeVariant, m_type) == 0 && offsetof(ZeVariant, m_storage) == 1 &&
                          offsetof(ZeVariant, m_compressed) == 2 && offsetof(ZeVariant, m_length) == 4,
                      "the head word is the kind, the storage, the compressed flag and the length");
        static_assert(std::endian::native == std::endian::little, "the head word is built little-endian");
        const uint64_t head = uint64_t{static_cast<uint8_t>(ZeVariantType::Text)} |
                              uint64_t{static_cast<uint8_t>(storage)} << 8 |
                              uint64_t{static_cast<uint32_t>(length)} << 32;
        std::memcpy(static_cast<void*>(this), &head, sizeof head);
    }
    /// A short 8-bit text (length 0 to kInline8) copied into the object.
    struct ShortLatin1
    {
    };
    ZeVariant(ShortLatin1, const char* bytes, int32_t length) noexcept
        : m_length(length)
        , m_payload{.bits = 0}
    {
        // The bytes past the zero are never read: only the first eight are cleared, for the
        // numeric look of the payload.
        ze::detail::CopyShortBytes(m_payload.narrow, bytes, static_cast<size_t>(length));
        // Callers reach this only with a length that fits the inline room. Inlined into a
        // FromLatin1 call that a longer text takes, GCC 12 follows the longer length into this
        // dead branch and reports a write past the room; the pragmas only quiet that report
        // (clang knows no -Wstringop-overflow and reports nothing here).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
        m_payload.narrow[length] = 0;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }
    struct ShortLatin1InRoom
    {
    };
    ZeVariant(ShortLatin1InRoom, const char* bytes, int32_t length) noexcept
    {
        static_assert(sizeof m_payload.narrow == 24, "the inline room is the 24 bytes the copy fills");
        SetTextHead(Storage::Inline8, length);
        // The zeros after the text fill the room: its zero and the numeric look of the payload.
        ze::detail::CopyShortBytesInto24(m_payload.narrow, bytes, static_cast<size_t>(length));
    }
    /// FromLatin1 with a pool for every text that is not short (or no text at all).
    static ZeVariant FromLatin1Placed(const char* bytes, int32_t length, ZeTextPool& pool);
    void Release() noexcept;
    /// Gives back what the variant holds and takes the kind and storage; the payload is the caller's.
    void Become(ZeVariantType type, Storage storage) noexcept
    {
        if (m_storage >= Storage::Shared8)
            Release();
        m_type = static_cast<uint8_t>(type);
        m_storage = storage;
        m_compressed = 0;
        m_length = 0;
    }
    /// Stores a string's text into a cleared variant: 8-bit when every character fits, else UTF-16.
    template <int N> void SetText(const ZeStringT<N>& text);
    /// Room for length 8-bit characters and a zero in a cleared variant; sets the length.
    char* AllocateNarrow(int32_t length);
    ZeStringT<4>& WideText() noexcept;
    const ZeStringT<4>& WideText() const noexcept;
    const char* NarrowData() const noexcept;

    uint8_t m_type = static_cast<uint8_t>(ZeVariantType::Text);
    Storage m_storage = Storage::Inline8;
    uint8_t m_compressed = 0; ///< a buffer's compressed flag
    int32_t m_length = 0;     ///< the text's length in characters (8-bit and inline UTF-16 texts)
    union Payload
    {
        uint64_t bits;
        const char* literal;
        char narrow[kInline8 + 1];
        char16_t wide[kInline16 + 1];
        SharedText* shared;
        struct
        {
            const char* characters;
            ze::detail::TextPoolBlock* block;
        } pooled;
        ZeMemoryBlock* block;
        alignas(8) unsigned char wideText[16]; ///< a ZeStringT<4>, built in place
    } m_payload{};
};

static_assert(sizeof(ZeVariant) == 32, "a variant is kept at 32 bytes: attribute and element nodes embed one");

/// A variant holds no pointer into itself, so arrays move it as bytes.
template <> struct ZeIsTriviallyRelocatable<ZeVariant> : std::true_type
{
};
