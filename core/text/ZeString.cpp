// ZeString storage: the three modes, the block size rule, copy on write and appending.
#include "core/text/ZeString.h"

#include "core/ZeAssert.h"
#include "core/numeric/ZeBits.h"
#include "platform/ZeUnicode.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// A heap block: int32 size, int32 reference count, then the characters and a zero unit.
constexpr size_t kHeaderBytes = 8;
// The rounded block size must not pass 2^30 bytes.
constexpr int32_t kMaxBlockLength = 536870907;

// A block is addressed by its first character; the address malloc returned lies 8 bytes before it
// and is the only one that free and realloc accept.
int32_t* SizeField(char16_t* chars) noexcept
{
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(chars) - kHeaderBytes);
}

// The count is a plain int32 in malloc memory; each access through atomic_ref makes it atomic, so
// strings on different threads can share the block.
std::atomic_ref<int32_t> RefCount(char16_t* chars) noexcept
{
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(chars) - 4));
}

void FreeBlock(char16_t* chars) noexcept
{
    std::free(SizeField(chars));
}

void Widen(char16_t* dst, const char* src, int32_t count) noexcept
{
    // The cast keeps bytes from 0x80 up positive where char is signed: 0xE9 becomes U+00E9, not
    // U+FFE9.
    for (int32_t i = 0; i < count; ++i)
        dst[i] = static_cast<unsigned char>(src[i]);
}
} // namespace

template <int N> int32_t ZeStringT<N>::BlockSizeFor(int32_t length) noexcept
{
    // 8 header bytes, 2 per character and 2 for the zero unit. Length 27 gives 64 and stays 64;
    // length 28 gives 66 and becomes 128. The longest permitted length gives exactly 2^30, which
    // still fits an int32.
    uint32_t size = 2u * static_cast<uint32_t>(length) + 10u;
    // Rounded up to a power of two; an exact power of two stays.
    if (size > 2)
        size = ZeRoundUpToPowerOfTwo(size);
    return static_cast<int32_t>(size);
}

// The characters are left uninitialised and the count of 1 belongs to the caller, who must store
// the pointer in a string or free it.
template <int N> char16_t* ZeStringT<N>::AllocateBlock(int32_t length)
{
    if (length < 0 || length > kMaxBlockLength)
        throw std::bad_alloc();
    const int32_t size = BlockSizeFor(length);
    char* block = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<int32_t*>(block) = size;
    char16_t* chars = reinterpret_cast<char16_t*>(block + kHeaderBytes);
    RefCount(chars).exchange(1);
    return chars;
}

template <int N> ZeStringT<N> ZeStringT<N>::Borrow(const char* text) noexcept
{
    ZeStringT s;
    if (text)
    {
        s.m_literal = text;
        s.m_length = static_cast<int32_t>(std::strlen(text));
    }
    return s;
}

template <int N> ZeStringT<N> ZeStringT<N>::FromLatin1(const char* text, int32_t count)
{
    ZeStringT s;
    if (!text)
        return s;
    // A negative count is resolved before the zero test, so an empty text also ends as the
    // borrowed empty literal.
    if (count < 0)
        count = static_cast<int32_t>(std::strlen(text));
    if (count == 0)
        return s;
    char16_t* room = s.Allocate(count);
    Widen(room, text, count);
    room[count] = 0;
    return s;
}

template <int N> ZeStringT<N> ZeStringT<N>::FromUTF16(const char16_t* units, int32_t count)
{
    ZeStringT s;
    if (!units)
        return s;
    if (count < 0)
        count = static_cast<int32_t>(std::char_traits<char16_t>::length(units));
    if (count == 0)
        return s;
    char16_t* room = s.Allocate(count);
    std::memcpy(room, units, static_cast<size_t>(count) * 2);
    room[count] = 0;
    return s;
}

template <int N> ZeStringT<N> ZeStringT<N>::FromUTF16(std::u16string_view units)
{
    // Tested before the cast: a size that turned negative as an int32 would be taken as "read to
    // the zero unit".
    if (units.size() > static_cast<size_t>(kMaxBlockLength))
        throw std::bad_alloc();
    return FromUTF16(units.data(), static_cast<int32_t>(units.size()));
}

template <int N> ZeStringT<N> ZeStringT<N>::FromUTF8(std::string_view utf8)
{
    // A temporary result of the conversion lives until the end of this statement, and FromUTF16
    // has copied the units by then.
    return FromUTF16(std::u16string_view(ZeUnicode::Utf8ToUtf16(utf8)));
}

template <int N>
ZeStringT<N>::ZeStringT(ZeStringT&& other) noexcept
    : m_length(other.m_length)
    , m_mode(other.m_mode)
{
    if (m_mode == 1)
        std::memcpy(m_inline, other.m_inline, static_cast<size_t>(m_length + 1) * 2);
    else if (m_mode == 2)
        m_block = other.m_block;
    else
        m_literal = other.m_literal;
    // The reference moved along with the pointer and the count was not touched, so the source must
    // forget the block or its destructor would drop a reference it no longer holds.
    other.m_length = 0;
    other.m_mode = 0;
    other.m_literal = ze::detail::kEmptyLiteral;
}

template <int N> ZeStringT<N>& ZeStringT<N>::operator=(const ZeStringT& other)
{
    // Assign releases before it copies, so assigning a string to itself could free the block it is
    // about to read.
    if (this != &other)
        Assign(other.m_length, other.m_mode, other.StoragePointer());
    return *this;
}

template <int N> void ZeStringT<N>::Assign(int32_t length, int32_t mode, const void* storage)
{
    // When both strings share one block this is still sound: the source keeps its own reference,
    // so the count cannot reach 0 here.
    Release();
    // Empty until the copy succeeds: copying an inline text of a wider string into a block may throw,
    // and the released block must not be released again by the destructor.
    m_length = 0;
    m_mode = 0;
    m_literal = ze::detail::kEmptyLiteral;
    CopyFrom(length, mode, storage);
}

template <int N> ZeStringT<N>& ZeStringT<N>::operator=(ZeStringT&& other) noexcept
{
    if (this != &other)
    {
        Release();
        // The old block is already released, so the constructor may overwrite the fields in place;
        // it cannot throw and leave the object half built.
        new (this) ZeStringT(static_cast<ZeStringT&&>(other));
    }
    return *this;
}

// Overwrites the fields without releasing them, so it runs only on a new object or after Assign
// has emptied it. The source may have another N, so the length against this N decides the storage,
// not the source's mode.
template <int N> void ZeStringT<N>::CopyFrom(int32_t length, int32_t mode, const void* storage)
{
    if (mode == 0)
    {
        m_length = length;
        m_mode = 0;
        m_literal = static_cast<const char*>(storage);
        return;
    }
    const char16_t* chars = static_cast<const char16_t*>(storage);
    // A 40-character inline text of a ZeStringT<60> needs a block in a ZeStringT<24>, while a
    // 30-character block of a ZeStringT<24> goes inline in a ZeStringT<60>.
    if (length >= N)
    {
        if (mode == 2)
        {
            m_length = length;
            m_mode = 2;
            m_block = const_cast<char16_t*>(chars);
            RefCount(m_block).fetch_add(1);
            return;
        }
        // An inline text of a wider string copied into a narrower one needs its own block.
        char16_t* block = AllocateBlock(length);
        std::memcpy(block, chars, static_cast<size_t>(length + 1) * 2);
        m_length = length;
        m_mode = 2;
        m_block = block;
        return;
    }
    // Short texts are always copied inline, even from a heap block.
    m_length = length;
    m_mode = 1;
    std::memcpy(m_inline, chars, static_cast<size_t>(length) * 2);
    m_inline[length] = 0;
}

template <int N> void ZeStringT<N>::Release() noexcept
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last holder. The fields
    // keep the old pointer; the caller must overwrite them, or the destructor would release the
    // block again.
    if (m_mode == 2 && RefCount(m_block).fetch_sub(1) == 1)
        FreeBlock(m_block);
}

template <int N> char16_t* ZeStringT<N>::WritableData() noexcept
{
    ZE_ASSERT(m_mode != 0 && "make the string writable first");
    return m_mode == 1 ? m_inline : m_block;
}

template <int N> int32_t ZeStringT<N>::BlockSize() const noexcept
{
    return m_mode == 2 ? *SizeField(m_block) : 0;
}

// With other holders on other threads the value may be outdated as soon as it is read.
template <int N> int32_t ZeStringT<N>::ReferenceCount() const noexcept
{
    return m_mode == 2 ? RefCount(m_block).load() : 0;
}

template <int N> void ZeStringT<N>::Clear() noexcept
{
    Release();
    m_length = 0;
    m_mode = 0;
    m_literal = ze::detail::kEmptyLiteral;
}

template <int N> char16_t* ZeStringT<N>::Allocate(int32_t length)
{
    ZE_ASSERT(length >= 0 && "a length is never negative");
    // One unit is kept for the terminator, so N = 24 holds at most 23 characters inline.
    if (length < N)
    {
        m_length = length;
        m_mode = 1;
        return m_inline;
    }
    // This may throw, so it comes before the fields change. The caller still has to write the
    // characters and the terminator.
    char16_t* block = AllocateBlock(length);
    m_length = length;
    m_mode = 2;
    m_block = block;
    return block;
}

template <int N> void ZeStringT<N>::Reserve(int32_t capacity)
{
    if (m_mode == 0)
    {
        // The pointer shares its memory with the inline buffer, so it is saved before characters
        // are written there.
        const char* literal = m_literal;
        // A capacity below the length cuts the text: Reserve(3) on the literal "Delay" leaves
        // "Del".
        const int32_t keep = m_length < capacity ? m_length : capacity;
        char16_t* room = Allocate(capacity);
        Widen(room, literal, keep);
        room[keep] = 0;
        // Allocate has set the length to the capacity; this restores the number of characters
        // really present.
        m_length = keep;
        return;
    }
    if (m_mode == 1)
    {
        if (capacity < N)
            return;
        char16_t* block = AllocateBlock(capacity);
        // The text is copied out before m_block is set, because the pointer overwrites the first
        // inline units.
        std::memcpy(block, m_inline, static_cast<size_t>(m_length + 1) * 2);
        m_mode = 2;
        m_block = block;
        return;
    }
    if (RefCount(m_block).load(std::memory_order_relaxed) >= 2)
    {
        // Copy first, then drop the reference, so another holder cannot free the block under the copy.
        char16_t* old = m_block;
        const int32_t keep = m_length < capacity ? m_length : capacity;
        char16_t* room = Allocate(capacity);
        std::memcpy(room, old, static_cast<size_t>(keep) * 2);
        room[keep] = 0;
        m_length = keep;
        // Other holders may have let go since the count was read, which can make this string the
        // last one.
        if (RefCount(old).fetch_sub(1) == 1)
            FreeBlock(old);
        return;
    }
    if (capacity > kMaxBlockLength)
        throw std::bad_alloc();
    const int32_t size = BlockSizeFor(capacity);
    // A block only grows here. Length 60 takes 256 bytes, which hold 123 characters, so appends up
    // to that length keep the block in place.
    if (*SizeField(m_block) < size)
    {
        // The header moves with the text, so the reference count survives. On failure the old
        // block stays valid and the string is unchanged.
        void* moved = std::realloc(SizeField(m_block), static_cast<size_t>(size));
        if (!moved)
            throw std::bad_alloc();
        *static_cast<int32_t*>(moved) = size;
        m_block = reinterpret_cast<char16_t*>(static_cast<char*>(moved) + kHeaderBytes);
    }
}

template <int N> void ZeStringT<N>::MakeWritable()
{
    if (m_mode == 0)
    {
        const char* literal = m_literal;
        const int32_t length = m_length;
        char16_t* room = Allocate(length);
        // One character more than the length, so the literal's zero byte becomes the terminator.
        Widen(room, literal, length + 1);
        return;
    }
    if (m_mode == 2 && RefCount(m_block).load(std::memory_order_relaxed) >= 2)
    {
        char16_t* old = m_block;
        const int32_t length = m_length;
        char16_t* room = Allocate(length);
        std::memcpy(room, old, static_cast<size_t>(length + 1) * 2);
        if (RefCount(old).fetch_sub(1) == 1)
            FreeBlock(old);
    }
}

// The mode stays as it is: a block text shortened below N remains in its block, and only copies of
// it go inline. The capacity is not tested.
template <int N> void ZeStringT<N>::SetLength(int32_t n) noexcept
{
    char16_t* chars = WritableData();
    m_length = n;
    chars[n] = 0;
}

template <int N> ZeStringT<N>& ZeStringT<N>::AppendRef(ZeTextRef other)
{
    // Leaves before Reserve, so appending nothing keeps a literal borrowed and a block shared.
    if (other.length == 0)
        return *this;
    const int32_t oldLength = m_length;
    const int32_t count = other.length;
    // Added in 64 bits, since the sum of two int32 lengths can overflow.
    if (static_cast<int64_t>(oldLength) + count > kMaxBlockLength)
        throw std::bad_alloc();
    // Units taken from this string's own storage (the string itself, or a part of it) move when Reserve
    // takes a private copy, grows the block or turns the inline buffer into a block pointer: keep their
    // offset and read them from the new storage. A borrowed literal is never moved, so it needs no care.
    int32_t selfOffset = -1;
    if (other.wide && m_mode != 0)
    {
        const auto own = reinterpret_cast<uintptr_t>(m_mode == 1 ? m_inline : m_block);
        const auto src = reinterpret_cast<uintptr_t>(other.wide);
        // Another string sharing this block also matches; the offset still holds, since the new
        // storage starts with the same units.
        if (src >= own && src < own + static_cast<uintptr_t>(oldLength) * 2)
            selfOffset = static_cast<int32_t>((src - own) / 2);
    }
    // The capacity is never below the current length, so Reserve cuts nothing here, and the text
    // is this string's own afterwards.
    Reserve(oldLength + count);
    char16_t* chars = WritableData();
    if (selfOffset >= 0)
        std::memmove(chars + oldLength, chars + selfOffset, static_cast<size_t>(count) * 2);
    else if (other.narrow)
        Widen(chars + oldLength, other.narrow, count);
    else
        std::memcpy(chars + oldLength, other.wide, static_cast<size_t>(count) * 2);
    m_length = oldLength + count;
    chars[m_length] = 0;
    return *this;
}

template <int N> ZeStringT<N>& ZeStringT<N>::AppendAscii(const char* text, int32_t count)
{
    if (count <= 0)
        return *this;
    ZeTextRef r;
    r.narrow = text;
    r.length = count;
    return AppendRef(r);
}

template <int N> ZeStringT<N>& ZeStringT<N>::AppendWide(const char16_t* units, int32_t count)
{
    if (count <= 0)
        return *this;
    ZeTextRef r;
    r.wide = units;
    r.length = count;
    return AppendRef(r);
}

template <int N> ZeStringT<N>& ZeStringT<N>::AppendChar(char16_t c)
{
    // The address of the parameter is enough, because the unit is copied before the call returns.
    return AppendWide(&c, 1);
}

template <int N> std::u16string ZeStringT<N>::ToUTF16() const
{
    std::u16string out(static_cast<size_t>(m_length), u'\0');
    const ZeTextRef r = Ref();
    for (int32_t i = 0; i < m_length; ++i)
        out[static_cast<size_t>(i)] = r.At(i);
    return out;
}

template <int N> std::string ZeStringT<N>::ToUTF8() const
{
    // Going through UTF-16 encodes literal bytes as characters: the byte 0xE9 becomes the two
    // bytes C3 A9.
    return ZeUnicode::Utf16ToUtf8(ToUTF16());
}

// At widens literal bytes, so a borrowed text and a UTF-16 text with the same characters are
// equal.
bool ze::detail::EqualUnits(ZeTextRef a, ZeTextRef b) noexcept
{
    if (a.length != b.length)
        return false;
    for (int32_t i = 0; i < a.length; ++i)
        if (a.At(i) != b.At(i))
            return false;
    return true;
}

// The member bodies above are instantiated for these sizes only; another N needs its own line
// here, or its users will not link.
template class ZeStringT<60>;
template class ZeStringT<24>;
template class ZeStringT<4>;
