// ZBL, the compact binary form of element trees: the writer and the checked readers.
//
// A ZBL stream is the magic 00 "ZBL" followed by the root's record: "X" and the name, "A" name
// value per attribute, "V" value when the value is not empty, the sub-items' records, then "/"
// (or "~" for the root). Values use ZeVariant's tagged binary form.
//
// [SECTION] Reading cursor
// [SECTION] Names
// [SECTION] Writing
// [SECTION] Reading
#include "io/xml/ZeXMLElement.h"

#include "core/ZeException.h"
#include "core/containers/ZeMemoryBlock.h"
#include "core/text/ZeTextPool.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeLimitedReader_Internal.h"
#include "io/xml/ZeXMLReading_Internal.h"
#include "io/xml/ZeXMLWriting_Internal.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <new>
#include <type_traits>

namespace
{
[[noreturn]] void ThrowDamaged(const ZeString& message)
{
    throw ZeException(ZeString(), message, ZeErrorCode::InvalidContent);
}

// [SECTION] Reading cursor

/// The command reader over one data block: every read is checked against the block's end. The
/// position is kept as a pointer beside the end, so that the reading loop holds two values.
class ZBLCursor
{
public:
    ZBLCursor(const ZeMemoryBlock& data, int64_t offset) noexcept
        : m_data(data)
        , m_start(data.GetData())
        , m_end(data.GetData() + data.GetSize())
        // A start outside the data is at its end: the first read fails, as any read there would.
        , m_at(offset >= 0 && offset <= data.GetSize() ? m_start + offset : m_end)
    {
    }

    uint8_t NextCommand()
    {
        if (m_at >= m_end)
            ThrowDamaged("Data range not available.");
        return *m_at++;
    }

    /// The zero-terminated name at the position when it is short, kShortName bytes or fewer (nearly
    /// every name): true and its bytes with the zero and what follows cleared, read with one load;
    /// the zero is consumed. False, with nothing consumed, for longer names and near the end.
    [[gnu::always_inline]] bool NextShortName(uint64_t& word) noexcept
    {
        if (m_end - m_at < 8)
            return false;
        uint64_t w;
        std::memcpy(&w, m_at, 8);
        const uint64_t zeros = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
        if (zeros == 0)
            return false;
        // The lowest marked byte is the first zero (borrows only run upwards from it).
        const int32_t length = std::countr_zero(zeros) >> 3;
        word = length == 0 ? 0 : w & (~uint64_t(0) >> (64 - 8 * length));
        m_at += length + 1;
        return true;
    }

    /// True, with the name consumed, when the bytes at the position under mask are word: the name
    /// of size bytes with its zero, as ShortNameCache keeps it. Else false, nothing consumed.
    [[gnu::always_inline]] bool NextNameIf(uint64_t word, uint64_t mask, int64_t size) noexcept
    {
        if (m_end - m_at < 8)
            return false;
        uint64_t w;
        std::memcpy(&w, m_at, 8);
        if ((w & mask) != word)
            return false;
        m_at += size;
        return true;
    }

    /// The zero-terminated name at the position (the zero is consumed): its first byte and length.
    const uint8_t* NextName(int64_t& length)
    {
        const int64_t left = m_end - m_at;
        const void* zero = left > 0 ? std::memchr(m_at, 0, static_cast<size_t>(left)) : nullptr;
        if (zero == nullptr)
            ThrowDamaged("Not a terminated string for GetStringLength.");
        const uint8_t* start = m_at;
        length = static_cast<const uint8_t*>(zero) - start;
        if (length > INT32_MAX)
            ThrowDamaged("Data range not available.");
        m_at += length + 1;
        return start;
    }

    /// The value at the position, into value. Numbers and 8-bit texts, nearly every value of a
    /// tree, are built straight from their bytes, numbers where they stay (no variant is made
    /// elsewhere and moved in); the other forms go through the variant's reader. A text without
    /// its terminating zero is refused with the loader's own message. On a failure value keeps
    /// what it held.
    [[gnu::always_inline]] void NextValue(ZeVariant& value)
    {
        if (m_at >= m_end)
            ThrowDamaged("Data range not available.");
        const uint8_t* const p = m_at + 1;
        const int64_t left = m_end - p;
        const auto take = [&](int64_t count)
        {
            if (count > left)
                ThrowDamaged("Data range not available.");
            m_at = p + count;
        };
        const auto place = [&value](auto number) noexcept
        {
            std::destroy_at(&value);
            std::construct_at(&value, number);
        };
        switch (*m_at)
        {
        case '1': take(1); return place(static_cast<int8_t>(p[0]));
        case '2': take(2); return place(static_cast<int16_t>(Little(p, 2)));
        case '4': take(4); return place(static_cast<int32_t>(Little(p, 4)));
        case '8': take(8); return place(static_cast<int64_t>(Little(p, 8)));
        case 'f': take(4); return place(std::bit_cast<float>(static_cast<uint32_t>(Little(p, 4))));
        case 'd': take(8); return place(std::bit_cast<double>(Little(p, 8)));
        case 's':
        {
            const uint8_t* zero = FindZero(p, left);
            if (zero == nullptr)
                ThrowDamaged("Not a terminated string for GetStringLength.");
            const int64_t length = zero - p;
            if (length > INT32_MAX)
                ThrowDamaged("Data range not available.");
            m_at = zero + 1;
            value = ZeVariant::FromLatin1(reinterpret_cast<const char*>(p), static_cast<int32_t>(length), m_texts);
            return;
        }
        default:
        {
            ZeVariant read;
            ReadValue(read);
            value = std::move(read);
            return;
        }
        }
    }

    /// When the value at the position is an 8-bit text ("s"), its bytes and length, consumed with
    /// their zero; else false, with nothing consumed. A text without its zero is left to NextValue,
    /// which refuses it.
    [[gnu::always_inline]] bool NextLatin1(const char*& text, int32_t& length) noexcept
    {
        if (m_at >= m_end || *m_at != 's')
            return false;
        const uint8_t* const p = m_at + 1;
        text = reinterpret_cast<const char*>(p);
        // Nearly every text is shorter than 32 bytes: its length is the first zero's place.
        if (m_end - p >= 32) [[likely]]
        {
            if (const uint32_t zeros = ZeroMask32(p)) [[likely]]
            {
                length = std::countr_zero(zeros);
                m_at = p + length + 1;
                return true;
            }
        }
        const uint8_t* zero = FindZero(p, m_end - p);
        if (zero == nullptr || zero - p > INT32_MAX)
            return false;
        length = static_cast<int32_t>(zero - p);
        m_at = zero + 1;
        return true;
    }

    /// The value at the position, through the variant's reader. A text without its terminating
    /// zero is refused here with the loader's own message (the variant's reader reports it as a
    /// range that is not available).
    [[gnu::noinline]] void ReadValue(ZeVariant& value)
    {
        try
        {
            m_at = m_start + value.ReadBinary(m_data, m_at - m_start);
        }
        catch (const ZeException&)
        {
            // Told apart only once the variant refused it, so that good texts are scanned once.
            if (m_at < m_end && *m_at == 's')
            {
                const int64_t left = m_end - m_at - 1;
                if (left <= 0 || std::memchr(m_at + 1, 0, static_cast<size_t>(left)) == nullptr)
                    ThrowDamaged("Not a terminated string for GetStringLength.");
            }
            throw;
        }
    }

    /// Where the load's long 8-bit texts go.
    ZeTextPool& Texts() const noexcept { return m_texts; }

private:
    /// A bit for each zero among the 32 bytes at p, the first byte's lowest.
    static uint32_t ZeroMask32(const uint8_t* p) noexcept
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i zero = _mm_setzero_si128();
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))) |
               (static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero))) << 16);
    }

    /// The first zero among the count bytes at p, or null. Texts of a tree are mostly short: their
    /// first 32 bytes are tested at once where that many are left (one well-predicted test for
    /// nearly every text, whatever its length), then sixteen at a time, then eight, before the
    /// library's search takes over.
    static const uint8_t* FindZero(const uint8_t* p, int64_t count) noexcept
    {
        int64_t i = 0;
        if (count >= 32) [[likely]]
        {
            if (const uint32_t zeros = ZeroMask32(p)) [[likely]]
                return p + std::countr_zero(zeros);
            i = 32;
        }
        for (; i + 16 <= count && i < 64; i += 16)
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())))
                return p + i + std::countr_zero(static_cast<uint32_t>(zeros));
        }
        for (; i + 8 <= count && i < 64; i += 8)
        {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            const uint64_t zeros = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
            if (zeros != 0)
                return p + i + (std::countr_zero(zeros) >> 3);
        }
        if (i >= count)
            return nullptr;
        return static_cast<const uint8_t*>(std::memchr(p + i, 0, static_cast<size_t>(count - i)));
    }

    /// The count bytes at p as a little-endian number.
    static uint64_t Little(const uint8_t* p, int32_t count) noexcept
    {
        uint64_t value = 0;
        for (int32_t i = count - 1; i >= 0; --i)
            value = (value << 8) | p[i];
        return value;
    }

    const ZeMemoryBlock& m_data;
    const uint8_t* m_start;
    const uint8_t* m_end;
    const uint8_t* m_at;
    ZeTextPool& m_texts = ZeTextPool::ForLoad();
};

// [SECTION] Names

/// An element name's bytes: decoded as UTF-8 when they are well-formed UTF-8 (which the writer
/// produces), else widened byte by byte.
ZeString DecodeElementName(const uint8_t* start, int64_t length)
{
    const char* text = reinterpret_cast<const char*>(start);
    if (ze::detail::IsWellFormedUTF8(start, length))
    {
        bool ascii = true;
        for (int64_t i = 0; i < length && ascii; ++i)
            ascii = start[i] < 0x80;
        if (!ascii)
            return ZeString::FromUTF8(std::string_view(text, static_cast<size_t>(length)));
    }
    return ZeString::FromLatin1(text, static_cast<int32_t>(length));
}

/// Attribute names read with a blank lose every character up to and including the blank's code.
ZeStringT<24> WithoutBlanks(const ZeStringT<24>& name)
{
    if (name.FindChar(u' ') < 0)
        return name;
    ZeStringT<24> kept;
    const ZeTextRef ref = name.Ref();
    for (int32_t i = 0; i < ref.length; ++i)
        if (ref.At(i) > 32)
            kept.AppendChar(ref.At(i));
    return kept;
}

/// Names of up to seven bytes, decoded once per load and found by their bytes as one word (see
/// ZBLCursor::NextShortName): a direct-mapped table whose slots own their names.
///
/// A tree repeats the same names in the same order (an element's attributes, a list of sub-items
/// of one name), so each slot remembers the slot found after it last time, and the next name is
/// first compared with that one in place: a name found so does not wait for its own length to be
/// measured before the cursor moves on. Every guess is checked against all the name's bytes and
/// its zero, so a wrong guess costs only the usual lookup.
template <class Name> class ShortNameCache
{
public:
    /// The short name at the cursor, consumed with its zero; null, with nothing consumed, when the
    /// name there is not a short one (see ZBLCursor::NextShortName).
    template <class Decode> [[gnu::always_inline]] const Name* Next(ZBLCursor& cursor, Decode decode)
    {
        const uint32_t guess = m_keys[m_last].next;
        const Key& key = m_keys[guess];
        if (cursor.NextNameIf(key.word, key.mask, key.size)) [[likely]]
        {
            m_last = guess;
            return &m_names[guess];
        }
        uint64_t word = 0;
        if (!cursor.NextShortName(word))
            return nullptr;
        const uint32_t found = Find(word, decode);
        m_keys[m_last].next = found;
        m_last = found;
        return &m_names[found];
    }

    /// A load starts after no name: its first name is guessed as the first name of the last load.
    void Reset() noexcept { m_last = kStart; }

private:
    static constexpr int32_t kBits = 6;
    static constexpr uint32_t kSlots = uint32_t(1) << kBits;
    static constexpr uint32_t kWays = 4;
    /// The key before the first name of a load; it matches no name.
    static constexpr uint32_t kStart = kSlots;
    /// The word of a free slot: never a name's, whose last byte is always zero.
    static constexpr uint64_t kFree = ~uint64_t(0);

    struct Key
    {
        uint64_t word = kFree; ///< the name's bytes, the zero and the bytes after it cleared
        uint64_t mask = 0;     ///< the bytes of the name and of its zero
        int64_t size = 0;      ///< the name's length with its zero
        uint32_t next = kStart;
    };

    template <class Decode> [[gnu::noinline]] uint32_t Find(uint64_t word, Decode decode)
    {
        // A name is looked for in kWays slots from its own; it takes the first free one of them,
        // or its own when they are all taken, so that the few names of a tree stay put.
        const uint32_t home = static_cast<uint32_t>((word * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
        uint32_t free = kStart;
        for (uint32_t k = 0; k < kWays; ++k)
        {
            const uint32_t index = (home + k) & (kSlots - 1);
            if (m_keys[index].word == word)
                return index;
            if (m_keys[index].word == kFree && free == kStart)
                free = index;
        }
        const uint32_t index = free != kStart ? free : home;
        uint8_t bytes[8];
        std::memcpy(bytes, &word, 8);
        int64_t length = 0;
        while (length < 8 && bytes[length] != 0)
            ++length;
        m_names[index] = decode(bytes, length);
        // The slot may have held another name: what followed that one says nothing of this one.
        m_keys[index] = {word, ~uint64_t(0) >> (56 - 8 * length), length + 1, kStart};
        return index;
    }

    Key m_keys[kSlots + 1];
    uint32_t m_last = kStart;
    Name m_names[kSlots];
};

ze::detail::SharedElementName ShareElementBytes(const uint8_t* bytes, int64_t length)
{
    return ze::detail::ShareElementName(DecodeElementName(bytes, length));
}

ze::detail::SharedAttributeName ShareAttributeBytes(const uint8_t* bytes, int64_t length)
{
    return ze::detail::ShareAttributeName(ZeHashedString(
        WithoutBlanks(ZeStringT<24>::FromLatin1(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(length)))));
}

/// The names of one load: short ones by their word, the others by their bytes in the data (that
/// table is made when the first long name comes: small trees pay for neither table's clearing).
template <class Name> struct ZBLNames
{
    ShortNameCache<Name> shortNames;
    std::unique_ptr<ze::detail::XMLNameCache<Name>> longNames;

    /// Forgets the long names whose bytes lay in the data of an earlier load (the table walks its
    /// slots only when it holds such names).
    void Reset() noexcept
    {
        shortNames.Reset();
        if (longNames != nullptr)
            longNames->Reset();
    }
};

/// The name tables of ZBL loads, kept per thread from load to load (ThreadLoadTables): making the
/// tables and decoding and sharing the same names again cost more than reading a small tree. A
/// short name is found by all its bytes, and a long one by bytes that Reset forgets when their data
/// may be gone, so a name found is always the one the data holds.
struct ZBLNameTables
{
    ZBLNames<ze::detail::SharedElementName> elements;
    ZBLNames<ze::detail::SharedAttributeName> attributes;

    void Reset() noexcept
    {
        elements.Reset();
        attributes.Reset();
    }
};

} // namespace

// [SECTION] Writing

namespace
{
/// Writes the records of a tree into one buffer that goes out in large pieces: numbers and 8-bit
/// texts straight from the values, each name's bytes made once per name object. Whatever else a
/// value holds goes through the variant's own writer.
class ZBLWriter
{
public:
    explicit ZBLWriter(ZeWriteBuffer& out)
        : m_out(out)
        , m_bytes(new uint8_t[kPiece])
    {
    }
    ZBLWriter(const ZBLWriter&) = delete;
    ZBLWriter& operator=(const ZBLWriter&) = delete;

    void Element(const ZeXMLElement& element, int32_t depth)
    {
        Name('X', element.GetName(), Encoding::UTF8);
        for (const ZeXMLAttribute& a : element.GetAttributeList())
        {
            Name('A', a.GetName().Text(), Encoding::Latin1);
            Value(a.GetValue());
        }
        const ZeVariant& value = element.GetValue();
        if (!value.IsEmpty())
        {
            Byte('V');
            Value(value);
        }
        for (const ZeXMLElement& e : element.GetSubItemList())
            Element(e, depth + 1);
        Byte(depth == 0 ? '~' : '/');
    }

    /// Hands the rest of the buffer to the target.
    void Flush()
    {
        if (m_size > 0)
            m_out.Write(m_bytes.get(), static_cast<int64_t>(m_size));
        m_size = 0;
    }

private:
    static constexpr size_t kPiece = 65536;

    enum class Encoding
    {
        UTF8,   // element names
        Latin1, // attribute names
    };

    using NameBytes = ze::detail::WrittenNames<uint8_t>::Slot;

    uint8_t* Room(size_t count)
    {
        if (kPiece - m_size < count)
            Flush();
        return m_bytes.get() + m_size;
    }

    void Byte(char byte)
    {
        *Room(1) = static_cast<uint8_t>(byte);
        ++m_size;
    }

    void Bytes(const void* bytes, size_t count)
    {
        if (count > kPiece / 2)
        {
            Flush();
            m_out.Write(bytes, static_cast<int64_t>(count));
            return;
        }
        std::memcpy(Room(count), bytes, count);
        m_size += count;
    }

    /// The command, then the name's bytes with their zero, as the name's own writers make them.
    template <int N> void Name(char command, const ZeStringT<N>& name, Encoding encoding)
    {
        // A name object stays unchanged while its tree is written, and a tree repeats a few
        // (shared) names over and over.
        NameBytes& known = m_names.For(&name);
        if (known.key != &name)
        {
            ZeMemoryStream made;
            {
                ZeWriteBuffer buffer(made, 256);
                if (encoding == Encoding::UTF8)
                    name.WriteUTF8(buffer, true);
                else
                    name.WriteLatin1(buffer, true);
                buffer.Flush();
            }
            const auto size = static_cast<size_t>(made.GetSize());
            Byte(command);
            if (size > sizeof known.bytes)
            {
                Bytes(made.GetData(), size);
                return;
            }
            known.key = &name;
            known.size = static_cast<uint32_t>(size);
            std::memcpy(known.bytes, made.GetData(), size);
            Bytes(known.bytes, size);
            return;
        }
        uint8_t* out = Room(1 + sizeof known.bytes);
        *out = static_cast<uint8_t>(command);
        std::memcpy(out + 1, known.bytes, sizeof known.bytes);
        m_size += 1 + known.size;
    }

    /// The value's tagged binary form: numbers and 8-bit texts straight into the gathered bytes,
    /// the other forms through ZeVariant::WriteBinary.
    void Value(const ZeVariant& value)
    {
        if (const size_t n = value.WriteBinaryInto(m_bytes.get() + m_size, kPiece - m_size))
        {
            m_size += n;
            return;
        }
        // Not in what is left of the piece: in an empty one, else through the writer.
        Flush();
        if (const size_t n = value.WriteBinaryInto(m_bytes.get(), kPiece))
        {
            m_size = n;
            return;
        }
        value.WriteBinary(m_out);
    }

    ZeWriteBuffer& m_out;
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_size = 0;
    ze::detail::WrittenNames<uint8_t> m_names;
};
} // namespace

void ZeXMLElement::WriteZBL(ZeWriteBuffer& out, int32_t depth) const
{
    ZBLWriter writer(out);
    writer.Element(*this, depth);
    writer.Flush();
}

// [SECTION] Reading

void ZeXMLElement::ParseZBL(const ZeMemoryBlock& data, int64_t offset)
{
    // The nodes of the tree read come from this root's node blocks, sized for the bytes after the
    // offset (an offset outside the data, which the cursor refuses, sizes them for none).
    const int64_t size = data.GetSize();
    const ze::detail::LoadArenaScope arena(*this, offset >= 0 && offset <= size ? size - offset : 0);
    ZBLCursor cursor(data, offset);
    ze::detail::ThreadLoadTables<ZBLNameTables> tables;
    auto* const elementNames = &tables->elements;
    auto* const attributeNames = &tables->attributes;
    const auto nextName = [&cursor](auto& names, auto decode) -> decltype(auto)
    {
        if (const auto* name = names.shortNames.Next(cursor, decode))
            return *name;
        int64_t length = 0;
        const uint8_t* bytes = cursor.NextName(length);
        if (names.longNames == nullptr)
            names.longNames = std::make_unique<typename std::remove_reference_t<decltype(*names.longNames)>>();
        return names.longNames->Get(bytes, length, decode);
    };
    ZeXMLElement* current = nullptr;
    int32_t depth = 0;
    for (;;)
    {
        const uint8_t command = cursor.NextCommand();
        switch (command)
        {
        case 'X':
        {
            const ze::detail::SharedElementName& name = nextName(*elementNames, ShareElementBytes);
            if (current == nullptr)
            {
                SetName(name.Text());
                current = this;
            }
            else
            {
                // The same cap as the text reader: deeper data is damaged, and the tree's
                // recursive operations must not run out of stack on it.
                if (depth >= kMaxDepth)
                    ThrowDamaged("Invalid file contents. The elements are nested too deeply.");
                current = current->AddSubItem(name);
            }
            ++depth;
            break;
        }
        case 'A':
        {
            if (current == nullptr)
                ThrowDamaged("Invalid file contents. ZBL attribute outside of any element.");
            // A shared name is taken as it is, without looking it up again.
            const ze::detail::SharedAttributeName& name = nextName(*attributeNames, ShareAttributeBytes);
            // An 8-bit text is built in the node; any other value is read into the node's own value
            // (not made elsewhere and moved in). A value that fails to read takes its node with it.
            const char* text = nullptr;
            int32_t length = 0;
            if (cursor.NextLatin1(text, length))
            {
                current->AddTextAttribute(name, text, length, cursor.Texts());
                break;
            }
            std::unique_ptr<ZeXMLAttribute> attribute(ZeXMLAttribute::NewNode(name));
            cursor.NextValue(attribute->m_value);
            if (attribute->m_value.HoldsBlock())
                attribute->CountLoadedValue();
            current->AppendNewAttribute(attribute.release());
            break;
        }
        case 'V':
            if (current == nullptr)
                ThrowDamaged("Invalid file contents. ZBL value outside of any element.");
            // A sub-item's value is counted in its node block (the root's own value is not in
            // one); a value read over another one that held something marks the block.
            if (current->m_value.HoldsBlock())
                current->NoteChange();
            cursor.NextValue(current->m_value);
            if (current != this && current->m_value.HoldsBlock())
                current->CountLoadedValue();
            break;
        case '/':
            // The element being loaded may itself be a sub-item of another tree: its own level
            // is the top, whatever parent it has.
            if (current == nullptr || current == this)
                ThrowDamaged("Incorrect ZBL ending.");
            current = current->GetParent();
            --depth;
            break;
        case '~':
            if (current != this)
                ThrowDamaged("Unexpected ZBL end.");
            return;
        default: ThrowDamaged("Incorrect ZBL command identifier.");
        }
    }
}

namespace
{
/// The most bytes of a plain (not inflated) ZBL stream that are read into memory.
constexpr int64_t kMaxPlainSize = int64_t(1) << 40;
/// Read size of streams that are not already in memory.
constexpr int64_t kReadPiece = 65536;

void ReadMagic(ZeStream& stream)
{
    uint8_t magic[4] = {};
    int64_t got = 0;
    while (got < 4)
    {
        const int64_t n = stream.Read(magic + got, 4 - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got < 4 || std::memcmp(magic, ZeXMLElement::kZBLMagic, 4) != 0)
        ThrowDamaged("Not an ZBL file.");
}

/// The rest of the stream in one owned block of at most limit bytes. The block grows by doubling
/// but never beyond the limit, so that data larger than the limit is refused with tooLarge before
/// memory passes it.
void ReadRemainder(ZeStream& stream, int64_t limit, const ZeString& tooLarge, ZeMemoryBlock& data, int64_t& size)
{
    size = 0;
    for (;;)
    {
        if (size == data.GetSize())
        {
            if (size >= limit)
            {
                // Full at the limit: one more byte means too much.
                uint8_t probe = 0;
                if (stream.Read(&probe, 1) > 0)
                    ThrowDamaged(tooLarge);
                return;
            }
            data.Resize(std::min(limit, std::max<int64_t>(kReadPiece, size * 2)));
        }
        const int64_t n = stream.Read(data.GetData() + size, std::min(kReadPiece, data.GetSize() - size));
        if (n <= 0)
            return;
        size += n;
    }
}

/// Parses the stream's remainder after the magic into element. Memory streams are parsed in
/// place and left at their end; other streams are read into memory first, at most limit bytes.
/// Running out of memory is reported as tooLarge (code 256), as damaged data would be.
void LoadZBLBody(ZeXMLElement& element, ZeStream& stream, int64_t limit, const ZeString& tooLarge)
{
    try
    {
        ZeMemoryBlock data;
        if (ZeMemoryStream* const source = ze::detail::AsMemoryStream(stream))
        {
            const int64_t position = source->GetPosition();
            data.Attach(source->GetData() + position, source->GetSize() - position);
            source->Seek(0, ZeSeekOrigin::End);
            element.ParseZBL(data, 0);
            return;
        }
        int64_t size = 0;
        ReadRemainder(stream, limit, tooLarge, data, size);
        ZeMemoryBlock used;
        used.Attach(data.GetData(), size);
        element.ParseZBL(used, 0);
    }
    catch (const std::bad_alloc&)
    {
        ThrowDamaged(tooLarge);
    }
}
} // namespace

const char ze::detail::kCompressedTreeTooLarge[] = "Invalid file contents. The compressed tree is too large.";

bool ze::detail::InflateStoredTree(ZeStream& stream, int64_t limit, ZeMemoryBlock& data, int64_t& size)
{
    const ZeString tooLarge(kCompressedTreeTooLarge);
    try
    {
        ZeZLIBStream zlib;
        zlib.Open(&stream, false, 100);
        ReadRemainder(zlib, limit, tooLarge, data, size);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        ThrowDamaged(tooLarge);
    }
    catch (const ZeException& e)
    {
        if (e.GetMessage() == tooLarge)
            throw;
    }
    return false;
}

void ZeXMLElement::LoadZBL(ZeStream& stream)
{
    Clear();
    ReadMagic(stream);
    LoadZBLBody(*this, stream, kMaxPlainSize, ZeString("Invalid file contents. The tree is too large."));
}

void ZeXMLElement::LoadZBLCompressed(ZeStream& stream, int64_t maxInflated)
{
    int64_t position = 0;
    try
    {
        position = stream.GetPosition();
    }
    catch (const ZeException&)
    {
        position = 0;
    }
    try
    {
        ZeZLIBStream zlib;
        zlib.Open(&stream, false, 100);
        // Far beyond any tree the framework stores by default, and small enough that damaged or
        // hostile data cannot exhaust memory.
        const ZeString tooLarge(ze::detail::kCompressedTreeTooLarge);
        ze::detail::LimitedReader limited(zlib, maxInflated, tooLarge);
        Clear();
        ReadMagic(limited);
        LoadZBLBody(*this, limited, maxInflated, tooLarge);
        return;
    }
    catch (const ZeException&)
    {
        // Not a zlib stream of ZBL: read the plain form below, whose failure is the one reported.
    }
    stream.Seek(position, ZeSeekOrigin::Begin);
    LoadZBL(stream);
}
