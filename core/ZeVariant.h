// ZeVariant: the typed value of attributes and element values, its conversions and its tagged binary form.
#pragma once

#include "core/ZeMemoryBlock.h"
#include "core/ZeString.h"

#include <concepts>
#include <cstdint>
#include <memory>

class ZeStream;
class ZeWriteBuffer;
struct ZePoint;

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
/// A variant is a value: it owns its text and its block, and copies own their own bytes. The
/// cleared state is an empty text; only a buffer variant holds a block (from the 24-byte pool).
/// Thread: one variant belongs to one thread at a time.
/// Throws ZeException: "Not a buffer variant." (code 0) where a buffer is required, "Cannot
/// convert basic types to BASE64 string." (code 0), zlib set-up failures (code 257), damaged
/// compressed data and damaged binary forms (code 256). Heap exhaustion throws std::bad_alloc.
class ZeVariant
{
public:
    /// The cleared state: an empty text.
    ZeVariant() noexcept = default;
    ZeVariant(int64_t value) noexcept
        : m_type(ZeVariantType::Int64)
        , m_bits(static_cast<uint64_t>(value))
    {
    }
    ZeVariant(int32_t value) noexcept
        : m_type(ZeVariantType::Int32)
        , m_bits(static_cast<uint32_t>(value))
    {
    }
    ZeVariant(int16_t value) noexcept
        : m_type(ZeVariantType::Int16)
        , m_bits(static_cast<uint16_t>(value))
    {
    }
    ZeVariant(int8_t value) noexcept
        : m_type(ZeVariantType::Int8)
        , m_bits(static_cast<uint8_t>(value))
    {
    }
    /// A truth value is an 8-bit integer 0 or 1. Only a real bool: a pointer does not turn into one.
    template <std::same_as<bool> B>
    ZeVariant(B value) noexcept
        : m_type(ZeVariantType::Int8)
        , m_bits(value ? 1 : 0)
    {
    }
    ZeVariant(float value) noexcept;
    ZeVariant(double value) noexcept;
    ZeVariant(const ZeString& text)
        : m_text(text)
    {
    }
    /// A text taken over without a copy (the variant's own text type).
    ZeVariant(ZeStringT<24>&& text) noexcept
        : m_text(std::move(text))
    {
    }
    /// A text of length bytes, each byte one character (U+0000..U+00FF): how the readers build the
    /// common value, plain ASCII, straight from the bytes they read.
    static ZeVariant FromLatin1(const char* bytes, int32_t length);
    /// A point as the text "x,y" in decimal (how positions are stored as attribute values).
    explicit ZeVariant(const ZePoint& point);
    template <size_t L>
    ZeVariant(const char (&literal)[L]) noexcept
        : m_text(literal)
    {
    }

    ZeVariant(const ZeVariant& other);
    /// Takes over the other's text and block; the other is left cleared.
    ZeVariant(ZeVariant&& other) noexcept;
    ZeVariant& operator=(const ZeVariant& other);
    ZeVariant& operator=(ZeVariant&& other) noexcept;
    ~ZeVariant();

    /// Back to the cleared state (an empty text, no block).
    void Clear() noexcept;

    ZeVariantType GetType() const noexcept { return m_type; }
    /// The compressed flag of a buffer variant (false for every other kind).
    bool IsCompressed() const noexcept { return m_type == ZeVariantType::Buffer && (m_bits & 0xFF) != 0; }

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

    /// The characters of a text value where they lie, valid while the variant is unchanged; an
    /// empty look for every other kind. Writers read texts through it without a copy.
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
    /// Reads one binary form at position in data and returns the position after it. Every size and
    /// count is checked against data first: a form that runs past the data throws "Data range not
    /// available." and an unknown tag "Unknown variant type." (both code 256); on failure the
    /// variant is unchanged.
    int64_t ReadBinary(const ZeMemoryBlock& data, int64_t position);

private:
    void CopyBlockFrom(const ZeVariant& other);

    ZeVariantType m_type = ZeVariantType::Text;
    /// The number at the width of its type in the low bytes (little-endian order); for a buffer
    /// the low byte is the compressed flag.
    uint64_t m_bits = 0;
    ZeStringT<24> m_text;
    std::unique_ptr<ZeMemoryBlock> m_block;
};
