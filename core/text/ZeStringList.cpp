// String lists and pairs, the string writers into a write buffer, the word-list score and body lines.
#include "core/text/ZeStringList.h"

#include "core/streams/ZeStream.h"
#include "core/text/codecs/ZeTextCodec.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Bytes for UTF-8 text: on the stack when short, else on the heap.
class Utf8Bytes
{
public:
    // The bytes end up in storage the object owns, so the text is read only while the constructor
    // runs.
    Utf8Bytes(ZeTextRef text, bool terminate)
    {
        // One UTF-16 unit needs at most 3 bytes in UTF-8 (a surrogate pair needs 4 for its two
        // units), and the 1 is for the terminator. Computed in 64 bits because three times a large
        // int32 length would overflow. 170 units give 511 and stay on the stack; 171 give 514 and
        // go to the heap.
        const int64_t capacity = 3 * static_cast<int64_t>(text.length) + 1;
        uint8_t* out = m_stack;
        if (capacity > kStackBytes)
        {
            m_heap.reset(new uint8_t[static_cast<size_t>(capacity)]);
            out = m_heap.get();
        }
        m_data = out;
        m_size = ze::detail::EncodeUTF8(text, terminate, out);
    }
    const uint8_t* Data() const noexcept { return m_data; }
    int64_t Size() const noexcept { return m_size; }

private:
    static constexpr int64_t kStackBytes = 512;
    uint8_t m_stack[kStackBytes];
    std::unique_ptr<uint8_t[]> m_heap;
    // May point into m_stack, that is, into the object itself, so use the object where it is
    // built: a moved one would still point at the old object's bytes.
    const uint8_t* m_data = nullptr;
    int64_t m_size = 0;
};

// The leading characters two texts share, compared exactly up to the shorter length.
int32_t CommonPrefix(const ZeString& a, const ZeString& b) noexcept
{
    const int32_t n = a.Length() < b.Length() ? a.Length() : b.Length();
    int32_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Ignores case, unlike CommonPrefix: "Gain" and "gain" are the same word, while "Gain" and "gate"
// share no leading characters.
bool SameWord(const ZeString& a, const ZeString& b) noexcept
{
    return a.CompareNoCase(0, b, 0, 2147483647) == 0;
}
} // namespace

// ---- String arrays ------------------------------------------------------------------------------

// Out-of-line members of the class template, instantiated for ZeString below (an explicit
// specialisation of a constrained member is refused by clang).
template <class T> ZeArray<T>& ZeArray<T>::operator=(const ZeArray<T>& other) requires std::is_same_v<T, ZeString>
{
    // Assigning an array to itself keeps it (releasing first would leave nothing to copy).
    if (this == &other)
        return *this;
    this->ClearItems();
    this->SetCapacity(ZeCapacityFor(other.Count(), this->kThreshold));
    for (const ZeString& item : other)
        this->Add(item);
    return *this;
}

// Separators go between items only, and empty items keep theirs: "a", "", "b" joined with "," give
// "a,,b".
template <class T> T ZeArray<T>::Join(const T& separator) const requires std::is_same_v<T, ZeString>
{
    ZeString result;
    if (this->IsEmpty())
        return result;
    // Characters gather in a staging buffer and go to the result in runs of up to 255 units.
    constexpr int32_t kRun = 255;
    char16_t stage[kRun + 1];
    int32_t pending = 0;
    auto put = [&](const ZeString& text)
    {
        const ZeTextRef ref = text.Ref();
        for (int32_t i = 0; i < ref.length; ++i)
        {
            stage[pending++] = ref.At(i);
            // Emptying the stage as soon as it is full keeps pending below kRun whenever the next
            // unit is stored, across item and separator boundaries too.
            if (pending == kRun)
            {
                result.AppendWide(stage, kRun);
                pending = 0;
            }
        }
    };
    put((*this)[0]);
    for (int32_t i = 1; i < this->Count(); ++i)
    {
        put(separator);
        put((*this)[i]);
    }
    // What is left of the last run; nothing remains when the total length is a multiple of 255.
    if (pending > 0)
        result.AppendWide(stage, pending);
    return result;
}

namespace
{
// ASCII only, so an accented letter or an underscore separates words just as a space does.
bool IsWordUnit(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

/// The words of text[0..length) appended to words; Unit is char (read as unsigned) or char16_t.
template <class Unit> void AppendWords(ZeArray<ZeString>& words, const Unit* text, int32_t length, bool joinNumbers)
{
    // Going through uint8_t keeps a byte such as 0xE9 at 0x00E9; where char is signed, a direct
    // cast would give 0xFFE9.
    auto at = [text](int32_t i) -> char16_t
    {
        if constexpr (sizeof(Unit) == 1)
            return static_cast<char16_t>(static_cast<uint8_t>(text[i]));
        else
            return text[i];
    };
    int32_t i = 0;
    while (i < length)
    {
        while (i < length && !IsWordUnit(at(i)))
            ++i;
        // Separators at the end of the text lead here, so no empty word is added for them.
        if (i >= length)
            break;
        ZeString word;
        while (i < length && IsWordUnit(at(i)))
            word.AppendChar(at(i++));
        // With joinNumbers, "Osc 1 2 Gain" gives "Osc 1 2" and "Gain", while "Osc 2nd" gives "Osc"
        // and "2nd". Whatever separated the digits becomes one space: "Osc--1" gives "Osc 1".
        while (joinNumbers)
        {
            // A following run of digits only belongs to this word; a run holding a letter starts the next.
            int32_t next = i;
            while (next < length && !IsWordUnit(at(next)))
                ++next;
            int32_t end = next;
            // Starts false when no further run exists, which ends the joining at the end of the
            // text.
            bool digitsOnly = next < length;
            while (end < length && IsWordUnit(at(end)))
            {
                // Within the word units the digits have the lowest codes, so anything above '9' is
                // a letter.
                if (at(end) > u'9')
                    digitsOnly = false;
                ++end;
            }
            // i still stands behind the current word here, so the outer loop reads the rejected
            // run again as a word of its own.
            if (!digitsOnly)
                break;
            word.AppendChar(u' ');
            for (int32_t k = next; k < end; ++k)
                word.AppendChar(at(k));
            i = end;
        }
        words.Add(word);
    }
}
} // namespace

template <class T>
void ZeArray<T>::AddWords(const char* text, int32_t length, bool joinNumbers) requires std::is_same_v<T, ZeString>
{
    AppendWords(*this, text, length, joinNumbers);
}

template <class T>
void ZeArray<T>::AddWords(const char16_t* text, int32_t length, bool joinNumbers) requires std::is_same_v<T, ZeString>
{
    AppendWords(*this, text, length, joinNumbers);
}

// The member definitions are in this file, so other source files link against these
// instantiations.
template void ZeArray<ZeString>::AddWords(const char*, int32_t, bool);
template void ZeArray<ZeString>::AddWords(const char16_t*, int32_t, bool);
template ZeArray<ZeString>& ZeArray<ZeString>::operator=(const ZeArray<ZeString>& other);
template ZeString ZeArray<ZeString>::Join(const ZeString& separator) const;

int32_t ZeWordListSimilarity(const ZeArray<ZeString>& a, const ZeArray<ZeString>& b) noexcept
{
    // Unsigned, because the sum may wrap, and overflow in a signed integer would be undefined.
    uint32_t score = 0;
    for (int32_t i = 0; i < a.Count(); ++i)
    {
        int32_t at = 0;
        while (at < b.Count())
        {
            if (!SameWord(a[i], b[at]))
            {
                score += static_cast<uint32_t>(CommonPrefix(a[i], b[at]));
                ++at;
                continue;
            }
            // The run looks ahead in both lists but i itself does not move, so later words of a
            // run score again by themselves. "Osc", "Gain" against "osc", "gain": the first word
            // finds a run of 2 for 256 * 256 = 65536, the second adds 0 for "osc" and 128 * 128 =
            // 16384 for "gain", 81920 in all.
            int32_t run = 1;
            while (i + run < a.Count() && at + run < b.Count() && SameWord(a[i + run], b[at + run]))
                ++run;
            const uint32_t weight = 128u * static_cast<uint32_t>(run);
            score += weight * weight;
            at += run;
        }
    }
    return static_cast<int32_t>(score);
}

// ---- Writers into a write buffer ----------------------------------------------------------------

template <int N> void ZeStringT<N>::WriteUTF8(ZeWriteBuffer& buffer, bool terminate) const
{
    // With terminate, one byte beyond m_length is written, so a literal must have its zero byte
    // directly after its characters.
    if (m_mode == 0)
    {
        // Program literals are ASCII, whose UTF-8 form is the same bytes.
        buffer.Write(m_literal, static_cast<int64_t>(m_length) + (terminate ? 1 : 0));
        return;
    }
    const Utf8Bytes bytes(Ref(), terminate);
    buffer.Write(bytes.Data(), bytes.Size());
}

template <int N> void ZeStringT<N>::WriteLatin1(ZeWriteBuffer& buffer, bool terminate) const
{
    // Converting piece by piece needs no heap, whatever the length: 600 characters go out as 256,
    // 256 and 88 bytes. An empty text writes nothing but the optional terminator.
    constexpr int32_t kPiece = 256;
    uint8_t piece[kPiece];
    const ZeTextRef ref = Ref();
    for (int32_t start = 0; start < ref.length; start += kPiece)
    {
        ZeTextRef part = ref;
        const int32_t n = ref.length - start < kPiece ? ref.length - start : kPiece;
        // The text is held by one of two pointers; the one in use moves on, and the other stays
        // null so that ToLatin1Bytes takes the right branch.
        if (part.narrow)
            part.narrow += start;
        else
            part.wide += start;
        part.length = n;
        ze::detail::ToLatin1Bytes(part, piece);
        buffer.Write(piece, n);
    }
    if (terminate)
    {
        const uint8_t zero = 0;
        buffer.Write(&zero, 1);
    }
}

// The count in front is in bytes, not characters, and no terminator is written or counted.
template <int N> void ZeStringT<N>::WriteUTF8WithLength(ZeWriteBuffer& buffer) const
{
    // A literal is written directly from its own bytes, so an empty text is converted in its place
    // and the result is not used.
    const Utf8Bytes converted(m_mode == 0 ? ZeTextRef{} : Ref(), false);
    const uint8_t* data = m_mode == 0 ? reinterpret_cast<const uint8_t*>(m_literal) : converted.Data();
    const int64_t size = m_mode == 0 ? m_length : converted.Size();
    const uint32_t count = static_cast<uint32_t>(size);
    // Lowest byte first on any platform: 300 is written as 2C 01 00 00.
    const uint8_t countBytes[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                                   static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
    if (buffer.GetRoom() < 4)
        buffer.Flush();
    // The flush comes before this choice, so a count written straight to the target does not
    // overtake bytes buffered earlier.
    if (buffer.GetRoom() >= 4)
        buffer.Put(countBytes, 4);
    else
        buffer.GetTarget().Write(countBytes, 4); // a buffer smaller than the count itself
    buffer.Write(data, size);
}

// A further string size needs its own line for each of the three writers.
template void ZeStringT<60>::WriteUTF8(ZeWriteBuffer&, bool) const;
template void ZeStringT<24>::WriteUTF8(ZeWriteBuffer&, bool) const;
template void ZeStringT<4>::WriteUTF8(ZeWriteBuffer&, bool) const;
template void ZeStringT<60>::WriteLatin1(ZeWriteBuffer&, bool) const;
template void ZeStringT<24>::WriteLatin1(ZeWriteBuffer&, bool) const;
template void ZeStringT<4>::WriteLatin1(ZeWriteBuffer&, bool) const;
template void ZeStringT<60>::WriteUTF8WithLength(ZeWriteBuffer&) const;
template void ZeStringT<24>::WriteUTF8WithLength(ZeWriteBuffer&) const;
template void ZeStringT<4>::WriteUTF8WithLength(ZeWriteBuffer&) const;

// ---- Latin-1 text and body lines ----------------------------------------------------------------

int32_t ze::detail::ToLatin1Bytes(ZeTextRef text, uint8_t* out) noexcept
{
    if (text.narrow)
    {
        std::memcpy(out, text.narrow, static_cast<size_t>(text.length));
        return text.length;
    }
    for (int32_t i = 0; i < text.length; ++i)
    {
        const char16_t c = text.wide[i];
        // The mask applies to the folded character only. Units are handled singly, so a surrogate
        // pair gives two bytes and the output length equals the text length.
        out[i] = static_cast<uint8_t>(c < 256 ? c : FoldDiacritic(c) & 0xFF);
    }
    return text.length;
}

ZeString ze::detail::Latin1TextOf(const uint8_t* data, int64_t size)
{
    return ZeTextCodec::GetCodec("").DecodeBytes(data, size);
}

// An empty line also returns an empty string, so a caller detects the end by position, not by the
// result. "a\n\nb" gives "a", "" and "b" with position 2, 3 and 4; a further call leaves it at 4.
ZeString ze::detail::ReadLatin1Line(const uint8_t* data, int64_t size, int64_t& position)
{
    // Also keeps size - position above zero, which the conversion to size_t below relies on.
    if (position < 0 || position >= size)
        return ZeString();
    const uint8_t* start = data + position;
    const void* lineFeed = std::memchr(start, '\n', static_cast<size_t>(size - position));
    const int64_t length = lineFeed ? static_cast<const uint8_t*>(lineFeed) - start : size - position;
    position += length + (lineFeed ? 1 : 0);
    return Latin1TextOf(start, length);
}

// The word match and the text similarity score, for finding a name that a typed text means.

namespace
{
char16_t FoldAsciiLetter(char16_t c) noexcept
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool IsAsciiWordCharacter(char16_t c) noexcept
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Finds of text in within, ignoring ASCII case; each search goes on one position after the last
// find, so overlapping finds count.
int32_t CountFindsNoCase(const ZeString& within, const ZeString& text) noexcept
{
    int32_t count = 0;
    // Stepping by one rather than by the length of the find makes "aa" count three times in
    // "aaaa".
    for (int32_t at = within.FindNoCase(text); at >= 0; at = within.FindNoCase(text, at + 1))
        ++count;
    return count;
}
} // namespace

// A match begins at the word's first character, though anywhere in other: "gain" scores 4 against
// "again" but 0 against "main", despite the shared "ain".
int32_t LongestWordMatch(const ZeString& name, int32_t wordStart, const ZeString& other, int32_t length)
{
    // start is limited first because the limit for the word length depends on it; together they
    // keep name[start + n] inside the text.
    const int32_t start = std::clamp(wordStart, 0, name.Length());
    const int32_t word = std::clamp(length, 0, name.Length() - start);
    int32_t best = 0;
    for (int32_t from = 0; from < other.Length(); ++from)
    {
        int32_t n = 0;
        while (n < word && from + n < other.Length() &&
               FoldAsciiLetter(name[start + n]) == FoldAsciiLetter(other[from + n]))
            ++n;
        best = std::max(best, n);
    }
    return best;
}

int32_t ZeTextMatchScore(const ZeString& a, const ZeString& b)
{
    // Equal texts find each other, so both products count: "gain" against "gain" shares 8 and
    // scores 8000 - 8 = 7992.
    const int32_t shared = CountFindsNoCase(a, b) * b.Length() + CountFindsNoCase(b, a) * a.Length();
    // Subtracting the lengths ranks the closer-sized text higher among equal finds: "gain" scores
    // 3986 against "Input gain" and 3985 against "Output gain".
    if (shared > 0)
        return 1000 * shared - b.Length() - a.Length();
    int32_t score = 0;
    // No step in the loop header, since both paths through the body advance i. "Osc gain" against
    // "gain osc" has no find either way and scores 3 + 4 = 7 here. Only a is split into words, so
    // swapping the arguments can change this score.
    for (int32_t i = 0; i < a.Length();)
    {
        if (!IsAsciiWordCharacter(a[i]))
        {
            ++i;
            continue;
        }
        const int32_t start = i;
        while (i < a.Length() && IsAsciiWordCharacter(a[i]))
            ++i;
        score += LongestWordMatch(a, start, b, i - start);
    }
    return score;
}
