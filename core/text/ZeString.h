// ZeString: the framework's text type (UTF-16 code units in three storage modes).
#pragma once

#include "core/ZeForward.h"
#include "core/containers/ZeRelocatable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// Storage mode of a string.
enum class ZeStringMode : int32_t
{
    Literal = 0, ///< borrows a zero-terminated 8-bit text (each byte one character, U+0000..U+00FF)
    Inline = 1,  ///< characters held inside the object (shorter than N)
    Shared = 2,  ///< characters in a heap block shared by reference count
};

/// A read-only look at the characters of a string in any mode. Valid while the string is unchanged.
struct ZeTextRef
{
    const char* narrow = nullptr;   ///< the 8-bit literal, or null
    const char16_t* wide = nullptr; ///< the UTF-16 units, or null
    int32_t length = 0;

    /// Character i as a code unit; i == length reads the terminator (0).
    char16_t At(int32_t i) const noexcept
    {
        return narrow ? static_cast<char16_t>(static_cast<unsigned char>(narrow[i])) : wide[i];
    }
};

namespace ze::detail
{
inline constexpr char kEmptyLiteral[1] = {0};

int32_t CompareNoCase(ZeTextRef a, int32_t aStart, ZeTextRef b, int32_t bStart, int32_t count) noexcept;
int32_t CompareRange(ZeTextRef a, int32_t aStart, ZeTextRef b, int32_t bStart, int32_t count) noexcept;
int32_t CompareNatural(ZeTextRef a, int32_t aStart, ZeTextRef b, int32_t bStart, int32_t count) noexcept;
uint32_t HashNoCase(ZeTextRef text) noexcept;
bool EqualUnits(ZeTextRef a, ZeTextRef b) noexcept;
} // namespace ze::detail

class ZeWriteBuffer;

/// The base character of an accented character (a single UTF-16 unit), or the unit itself.
char16_t FoldDiacritic(char16_t c) noexcept;

/// A text of UTF-16 code units with inline room for N - 1 characters.
///
/// Three storage modes keep the common cases cheap: a program literal is borrowed (mode 0, never
/// written), a text shorter than N lives inside the object (mode 1), a longer one lives in a heap
/// block shared between copies by an atomic reference count (mode 2). Copies of texts of N or more
/// characters share the block; shorter ones are copied inline. Any write first makes the string
/// its own (copy on write). Positions and lengths count code units.
///
/// Thread: one object is not synchronised; distinct objects sharing a block may be used on
/// different threads at once. Heap exhaustion throws std::bad_alloc.
template <int N> class ZeStringT
{
    static_assert(N >= 2, "room for at least one character and the terminator");

public:
    static constexpr int kInlineCapacity = N;

    /// The empty string: borrows the one shared empty literal.
    ZeStringT() noexcept
        : m_length(0)
        , m_mode(0)
        , m_literal(ze::detail::kEmptyLiteral)
    {
    }

    /// Borrows a program literal; nothing is copied.
    template <size_t L>
    ZeStringT(const char (&literal)[L]) noexcept
        : m_length(static_cast<int32_t>(std::char_traits<char>::length(literal)))
        , m_mode(0)
        , m_literal(literal)
    {
    }
    /// A writable character buffer may change or die before the string: copy it with FromLatin1.
    template <size_t L> ZeStringT(char (&buffer)[L]) = delete;

    /// Borrows an 8-bit text that the caller guarantees to outlive the string and every copy of it.
    static ZeStringT Borrow(const char* text) noexcept;
    /// Copies count 8-bit characters (each byte one character U+0000..U+00FF); count < 0 reads to the zero.
    static ZeStringT FromLatin1(const char* text, int32_t count = -1);
    /// Copies count UTF-16 code units; count < 0 reads to the zero unit.
    static ZeStringT FromUTF16(const char16_t* units, int32_t count = -1);
    static ZeStringT FromUTF16(std::u16string_view units);
    /// Converts UTF-8 (file names, arguments, the environment); bad sequences become U+FFFD.
    static ZeStringT FromUTF8(std::string_view utf8);

    ZeStringT(const ZeStringT& other) { CopyFrom(other.m_length, other.m_mode, other.StoragePointer()); }
    template <int M> ZeStringT(const ZeStringT<M>& other)
    {
        CopyFrom(other.m_length, other.m_mode, other.StoragePointer());
    }
    ZeStringT(ZeStringT&& other) noexcept;
    ~ZeStringT() { Release(); }

    ZeStringT& operator=(const ZeStringT& other);
    template <int M> ZeStringT& operator=(const ZeStringT<M>& other)
    {
        Assign(other.m_length, other.m_mode, other.StoragePointer());
        return *this;
    }
    ZeStringT& operator=(ZeStringT&& other) noexcept;
    template <size_t L> ZeStringT& operator=(const char (&literal)[L]) noexcept
    {
        Release();
        m_length = static_cast<int32_t>(std::char_traits<char>::length(literal));
        m_mode = 0;
        m_literal = literal;
        return *this;
    }
    template <size_t L> ZeStringT& operator=(char (&buffer)[L]) = delete;

    int32_t Length() const noexcept { return m_length; }
    bool IsEmpty() const noexcept { return m_length == 0; }
    ZeStringMode Mode() const noexcept { return static_cast<ZeStringMode>(m_mode); }

    /// Character i (0 <= i <= Length(); Length() reads the terminator 0). Literal bytes read as U+0000..U+00FF.
    char16_t operator[](int32_t i) const noexcept
    {
        return m_mode == 0 ? static_cast<char16_t>(static_cast<unsigned char>(m_literal[i])) : WideData()[i];
    }
    ZeTextRef Ref() const noexcept
    {
        ZeTextRef r;
        r.length = m_length;
        if (m_mode == 0)
            r.narrow = m_literal;
        else
            r.wide = m_mode == 1 ? m_inline : m_block;
        return r;
    }
    /// The borrowed literal in mode 0, else null.
    const char* LiteralData() const noexcept { return m_mode == 0 ? m_literal : nullptr; }
    /// The UTF-16 units in modes 1 and 2, else null.
    const char16_t* WideData() const noexcept { return m_mode == 0 ? nullptr : (m_mode == 1 ? m_inline : m_block); }
    /// The characters for writing; only after MakeWritable, Reserve or Allocate.
    char16_t* WritableData() noexcept;

    /// Size in bytes of the heap block (mode 2), else 0.
    int32_t BlockSize() const noexcept;
    /// Reference count of the heap block (mode 2), else 0.
    int32_t ReferenceCount() const noexcept;

    /// Releases a heap block and becomes the empty string.
    void Clear() noexcept;
    /// Room for length units and a terminator: inline below N, else a new block. Sets the length;
    /// neither releases nor keeps the previous content (callers release or copy first).
    char16_t* Allocate(int32_t length);
    /// Makes the string writable with room for capacity characters; never shortens.
    void Reserve(int32_t capacity);
    /// Makes the string writable with room for its own length.
    void MakeWritable();
    /// Sets the length of a writable string to n <= its capacity and writes the terminator.
    void SetLength(int32_t n) noexcept;

    template <int M> ZeStringT& Append(const ZeStringT<M>& other) { return AppendRef(other.Ref()); }
    /// Appends count 8-bit characters, each widened to the code unit of the same value.
    ZeStringT& AppendAscii(const char* text, int32_t count);
    /// Appends count UTF-16 units; they may lie inside this string's own characters.
    ZeStringT& AppendWide(const char16_t* units, int32_t count);
    ZeStringT& AppendChar(char16_t c);
    /// Appends the unit count times; a count of 0 or less changes nothing.
    ZeStringT& AppendRepeated(char16_t c, int32_t count);

    // ---- Editing, searching, export and numbers (ZeStringEdit.cpp, ZeStringNumber.cpp) ----------
    // Searches never write or allocate; they return -1 when nothing is found. Positions and counts
    // out of range are cut to the text. Changing operations make the string its own first, so other
    // strings that shared the text keep the old one. Nothing here throws except on heap exhaustion.

    /// count characters from start; the whole text is a plain copy (shared or borrowed), the rest new storage.
    ZeStringT Mid(int32_t start, int32_t count) const;
    /// First position >= start holding c; -1 when start > Length().
    int32_t FindChar(char16_t c, int32_t start = 0) const noexcept;
    /// Last position <= min(start, Length() - 1) holding c.
    int32_t ReverseFindChar(char16_t c, int32_t start) const noexcept;
    /// How many code units from start to the end equal c; 0 when start is past the end.
    int32_t CountChar(char16_t c, int32_t start = 0) const noexcept;
    /// First case-sensitive match at or after start; -1 for an empty text.
    int32_t Find(const ZeStringT& text, int32_t start = 0) const noexcept;
    /// As Find, ignoring ASCII case (accents are not folded).
    int32_t FindNoCase(const ZeStringT& text, int32_t start = 0) const noexcept;
    /// Last match ignoring ASCII case that starts at or before min(start, Length() - text length).
    int32_t FindReverseNoCase(const ZeStringT& text, int32_t start) const noexcept;
    /// Last case-sensitive match that starts at or before min(start, Length() - text length); -1
    /// when none (an empty text matches at that position).
    int32_t FindReverse(const ZeStringT& text, int32_t start) const noexcept;
    /// Appends the parts between separators to parts (not cleared); empty parts become emptyPart; a
    /// separator at the very end adds no part; an empty string adds nothing.
    void Split(char16_t separator, ZeArray<ZeStringT>& parts, const ZeStringT& emptyPart) const;
    /// Split with the empty text for empty parts.
    void SplitByChar(char16_t separator, ZeArray<ZeStringT>& parts) const;
    /// Appends one integer per part between separators to values (not cleared): an empty part gives
    /// defaultValue; otherwise an optional '-' and the decimal digits at the part's start (none: 0),
    /// so " 3" reads as 0. A separator at the very end adds nothing.
    void SplitToIntegers(char16_t separator, ZeArray<int32_t>& values, int32_t defaultValue) const;
    /// Appends the parts between occurrences of separator (found ignoring ASCII case, as
    /// FindNoCase finds it) to parts (not cleared); empty parts before an occurrence are added as
    /// empty texts, and the part after the last occurrence only when it is not empty.
    void SplitByText(const ZeStringT& separator, ZeArray<ZeStringT>& parts) const;
    /// Cuts the text, leading white space skipped, where a character with code 32 or less is
    /// followed by an ASCII capital; appends each piece, trimmed, to parts. A blank text adds
    /// nothing.
    void SplitAtCapitals(ZeArray<ZeStringT>& parts) const;

    /// Removes count characters from position (cut to the text; nothing for a negative position).
    void Delete(int32_t position, int32_t count);
    /// Inserts text at position (a position past the end appends). Inserting a string into itself inserts its old text.
    void Insert(int32_t position, const ZeStringT& text);
    /// Every a becomes b; returns how many. An empty string is left untouched.
    int32_t ReplaceChar(char16_t a, char16_t b);
    /// Replaces every non-overlapping match, left to right; replacements are not searched again.
    int32_t ReplaceAll(const ZeStringT& search, const ZeStringT& replacement, bool caseSensitive);
    /// Every occurrence of c (an ASCII letter in either case, as FindNoCase finds it) becomes text;
    /// returns how many. The search goes on behind each inserted text, which is never searched.
    int32_t ReplaceCharacter(char16_t c, const ZeStringT& text);
    /// ReplaceCharacter for each character of the set in turn; returns the total count.
    int32_t ReplaceCharsNoCase(const ZeStringT& set, const ZeStringT& text);
    /// Every character becomes its base letter (FoldDiacritic); the string is writable UTF-16 afterwards.
    void FoldDiacritics();
    /// Cuts the text to length characters when it is longer (a negative length counts as 0); a
    /// borrowed literal is widened and a shared block copied first. Otherwise nothing changes.
    void Truncate(int32_t length);
    /// 'A'-'Z' become 'a'-'z'.
    void MakeLower();
    /// Drops leading and trailing characters with codes 0 to 32.
    void Trim();
    /// Drops the leading characters with codes 0 to 32 only.
    void TrimLeft();
    /// Drops every trailing character that is a decimal digit or has a code of 32 or less ("Band 12"
    /// becomes "Band"); returns the new length. A borrowed literal is widened and a shared block
    /// copied first.
    int32_t TrimTrailingDigits();
    /// Drops the leading and then the trailing characters that are decimal digits or have a code of
    /// 32 or less (" 12abc34 " becomes "abc"); the string is writable UTF-16 afterwards.
    void TrimDigits();
    /// The trimmed text with a capital first letter; when the first letter or digit after the first
    /// character is not a lower-case letter (an all-capitals name), the later capitals are lowered.
    ZeStringT Capitalized() const;
    /// Every CR LF pair becomes LF and every lone CR becomes LF.
    void NormalizeLineBreaks();
    /// Keeps only 'a'-'z', 'A'-'Z' and '0'-'9'.
    void KeepAlphanumeric();
    /// Drops every character with a code of 32 or less (spaces, tabs, line breaks), wherever it stands.
    void RemoveWhiteSpace();
    /// Keeps only the space, 'a'-'z', 'A'-'Z' and '0'-'9' ("Bass #1 (new)" becomes "Bass 1 new").
    void KeepAlphanumericAndSpace();
    /// & < > ' " and line feed become &amp; &lt; &gt; &apos; &quot; &#10;.
    void EncodeEntities();
    /// Drops the codes 1 to 8 and 11 to 31 (carriage return among them); keeps tab, line feed and 0.
    void RemoveControlCharacters();

    /// Writes one byte per character (accented letters folded to their base, else the low byte) and a
    /// zero when terminate is set; returns the bytes written. The buffer must hold them.
    int32_t ToLatin1(char* buffer, bool terminate) const noexcept;
    /// Fills block with a new owned copy of the characters as UTF-16, plus a zero unit when terminate is set.
    void ToUTF16Block(ZeMemoryBlock& block, bool terminate) const;

    /// The number at the start ("1,5" reads as 1.5; locale independent); 0 when there is none.
    double ToDouble() const noexcept;
    /// An optional '-' and digits of radix (2 to 16) in 32 bits, wrapping; count receives the characters used.
    int32_t ToInt(int32_t radix = 10, int32_t* count = nullptr) const noexcept;
    /// ToInt in 64 bits.
    int64_t ToInt64(int32_t radix = 10, int32_t* count = nullptr) const noexcept;
    /// Decimals 0: rounded integer; 1 to 9: fixed point; 10 and more: that many significant digits.
    /// Always '.' as the decimal point, whatever the process locale.
    static ZeStringT FromDouble(double value, int8_t decimals);
    /// Digits of base (2 to 16, upper case), padded in front to width (0 to 62) with pad; '-' before the pad.
    static ZeStringT FromInteger(int64_t value, int8_t base = 10, int8_t width = 0, char16_t pad = u' ');
    static ZeStringT FromUnsigned(uint64_t value, int8_t base = 10, int8_t width = 0, char16_t pad = u' ');
    /// 16 upper-case hexadecimal digits with leading zeros.
    static ZeStringT FromUInt64Hex(uint64_t value);
    /// True when this dotted version is greater than other (parts compared as numbers).
    bool IsVersionGreater(const ZeStringT& other) const;
    /// True when every character passes the edit box's "int" filter ("0" to "9" and "-"); an
    /// empty text is true.
    bool IsIntegerText() const noexcept;
    // ---- end of editing, searching, export and numbers ------------------------------------------

    /// A new heap block for length characters (size rule: 2 x length + 10 rounded up to a power of
    /// two) with its count set to 1; returns its first character.
    static char16_t* AllocateBlock(int32_t length);
    /// The block size in bytes that AllocateBlock uses for length characters.
    static int32_t BlockSizeFor(int32_t length) noexcept;

    /// Case-insensitive (ASCII) comparison with accents folded; 0 when equal.
    template <int M>
    int32_t CompareNoCase(int32_t start, const ZeStringT<M>& other, int32_t otherStart, int32_t count) const noexcept
    {
        return ze::detail::CompareNoCase(Ref(), start, other.Ref(), otherStart, count);
    }
    /// Case-sensitive comparison with accents folded.
    template <int M>
    int32_t CompareRange(int32_t start, const ZeStringT<M>& other, int32_t otherStart, int32_t count) const noexcept
    {
        return ze::detail::CompareRange(Ref(), start, other.Ref(), otherStart, count);
    }
    /// Natural order: numbers that start a word compare by value (Take 2 before Take 10).
    template <int M>
    int32_t CompareNatural(int32_t start, const ZeStringT<M>& other, int32_t otherStart, int32_t count) const noexcept
    {
        return ze::detail::CompareNatural(Ref(), start, other.Ref(), otherStart, count);
    }
    /// Whole texts equal ignoring ASCII case and accents.
    template <int M> bool EqualsNoCase(const ZeStringT<M>& other) const noexcept
    {
        return ze::detail::CompareNoCase(Ref(), 0, other.Ref(), 0, 2147483647) == 0;
    }
    /// The case-insensitive one-at-a-time hash of the text.
    uint32_t HashNoCase() const noexcept { return ze::detail::HashNoCase(Ref()); }

    /// Exact equality of the code units (no folding), whatever the modes.
    template <int M> bool operator==(const ZeStringT<M>& other) const noexcept
    {
        return ze::detail::EqualUnits(Ref(), other.Ref());
    }

    template <size_t L> bool operator==(const char (&literal)[L]) const noexcept
    {
        return ze::detail::EqualUnits(Ref(), ZeStringT(literal).Ref());
    }

    std::u16string ToUTF16() const;
    std::string ToUTF8() const;

    // Writers into the buffered byte output of the compact forms (ZeStringList.cpp).
    /// The UTF-8 bytes (a borrowed literal byte for byte), then a zero byte when terminate.
    void WriteUTF8(ZeWriteBuffer& buffer, bool terminate) const;
    /// One byte per character (from 256 up: the low byte of its base letter), then a zero when terminate.
    void WriteLatin1(ZeWriteBuffer& buffer, bool terminate) const;
    /// The count of the UTF-8 bytes as a 32-bit little-endian integer, then the bytes.
    void WriteUTF8WithLength(ZeWriteBuffer& buffer) const;

private:
    template <int M> friend class ZeStringT;

    const void* StoragePointer() const noexcept
    {
        return m_mode == 0 ? static_cast<const void*>(m_literal)
                           : (m_mode == 1 ? static_cast<const void*>(m_inline) : static_cast<const void*>(m_block));
    }
    void CopyFrom(int32_t length, int32_t mode, const void* storage);
    void Assign(int32_t length, int32_t mode, const void* storage);
    void Release() noexcept;
    ZeStringT& AppendRef(ZeTextRef other);

    int32_t m_length;
    int32_t m_mode;
    union
    {
        const char* m_literal;
        char16_t* m_block;
        char16_t m_inline[N];
    };
};

using ZeString = ZeStringT<60>;

extern template class ZeStringT<60>;
extern template class ZeStringT<24>;
extern template class ZeStringT<4>;

/// Strings hold no pointer into themselves, so arrays move them as bytes.
template <int N> struct ZeIsTriviallyRelocatable<ZeStringT<N>> : std::true_type
{
};

// ---- Text helpers beside the string (ZeStringEdit.cpp, ZeStringNumber.cpp) ----------------------

/// A replacement table for the character codes below 256, as the XML and HTML escapers build it.
/// The map does not own the replacement texts.
struct ZeCharacterMap
{
    uint8_t flags[256] = {};                ///< non-zero: the character has a replacement
    const ZeString* replacements = nullptr; ///< 256 texts indexed by character code

    /// The source with every flagged character replaced by its text.
    ZeString Apply(const ZeString& source) const;
};

/// The value 0 to 15 of a hexadecimal digit; throws ZeException for any other character.
int32_t HexDigitValue(char16_t c);

/// The C library's text for the calling thread's current errno value.
ZeString GetErrnoText();
// ---- end of text helpers ------------------------------------------------------------------------
