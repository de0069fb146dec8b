// ZeFormatter: pattern parsing and the argument feeders.
#include "core/text/format/ZeFormatter.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/text/ZeStringNumber_Internal.h"
#include "core/text/format/ZeFormatter_Internal.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace
{
// Bits of Slot::flags: ParseChars sets them, AddInteger and AddUnsigned test the first,
// FeedInteger and FeedDouble the second.
constexpr uint8_t kFlagHex = 1;
constexpr uint8_t kFlagSign = 2;

// Values this close to zero get no forced '+', so a rounded "0.0" never shows as "+0.0".
constexpr double kSignThreshold = 1e-10;

// Every pattern error raised here ends in this function; being noreturn, it lets the parser carry
// on after a failed check without an else branch.
[[noreturn]] void ThrowPatternError(const ZeString& message)
{
    throw ZeException(ZeString(), message, ZeErrorCode::General);
}
} // namespace

namespace ze::detail
{
// Kept outside the unnamed namespace, as is the function below, because the pattern readers shared
// with ZeFormatScanner raise the same errors.
void ThrowInvalidPlaceholderIndex()
{
    ThrowPatternError("Invalid argument index in formatting string.");
}

void ThrowUnterminatedPlaceholder()
{
    ThrowPatternError("Formatting string ends in an argument specification.");
}
} // namespace ze::detail

ZeFormatter::ZeFormatter(const ZeString& pattern)
{
    Parse(pattern.Ref());
}

// Copies only the slots below m_slotCount, since those above are uninitialised. The copied
// m_current lets a half-fed formatter be duplicated and both continue with the same next argument.
ZeFormatter::ZeFormatter(const ZeFormatter& other)
    : m_text(other.m_text)
    , m_slotCount(other.m_slotCount)
    , m_current(other.m_current)
{
    std::copy(other.m_slots, other.m_slots + other.m_slotCount, m_slots);
}

ZeFormatter& ZeFormatter::operator=(const ZeFormatter& other)
{
    // std::copy does not allow its destination to start inside the source range, so
    // self-assignment must be skipped.
    if (this != &other)
    {
        m_text = other.m_text;
        m_slotCount = other.m_slotCount;
        m_current = other.m_current;
        std::copy(other.m_slots, other.m_slots + other.m_slotCount, m_slots);
    }
    return *this;
}

// Picks the character width once, so that the parsing loop is compiled for each kind of text and
// does not test it per character.
void ZeFormatter::Parse(ZeTextRef pattern)
{
    if (pattern.narrow)
        ParseChars(ze::detail::NarrowChars{pattern.narrow, pattern.length});
    else
        ParseChars(ze::detail::WideChars{pattern.wide, pattern.length});
}

// Splits the pattern into literal text, gathered in m_text, and slots that remember where in that
// text their arguments belong. For "{0} of {1}" the text becomes " of ", with slot 0 at position 0
// and slot 1 at position 4.
template <typename Chars> void ZeFormatter::ParseChars(Chars pattern)
{
    // The literal text is never longer than the pattern: make room once and write it in place.
    m_text.Reserve(pattern.length);
    char16_t* out = m_text.WritableData();
    int32_t written = 0;

    int32_t order = 0;
    const int32_t length = pattern.length;
    int32_t i = 0;
    while (i < length)
    {
        const char16_t c = pattern.At(i);
        if (c == u'}')
        {
            // "}}" is one '}'; a lone '}' takes the next character as literal text.
            if (i + 1 >= length)
                break;
            out[written++] = pattern.At(i + 1);
            i += 2;
            continue;
        }
        if (c != u'{')
        {
            out[written++] = c;
            ++i;
            continue;
        }
        if (i + 1 < length && pattern.At(i + 1) == u'{')
        {
            out[written++] = u'{';
            i += 2;
            continue;
        }

        ++i;
        const int32_t index = ze::detail::ReadPlaceholderIndex(pattern, i);
        // Slots come into use as the pattern names them; those above the highest index stay untouched.
        for (; m_slotCount <= index; ++m_slotCount)
            m_slots[m_slotCount] = Slot{-1, 0, 0, 0, u' ', 4};
        Slot& slot = m_slots[index];
        // The position counts literal characters written, not pattern characters, so it is
        // directly an insertion place in m_text. A repeated index overwrites it, which is why the
        // last place wins.
        slot.position = written;
        // Placeholders at one place keep the pattern's order: a later one gets a higher suborder,
        // also when it repeats an index met earlier.
        slot.suborder = ++order;

        // Modifiers may come in any order. In "{0x;02}" the 'x' sets the flag, ';' is skipped and
        // '0' starts a width of 2, so the value 10 gives "0A".
        for (;;)
        {
            if (i >= length)
                ze::detail::ThrowUnterminatedPlaceholder();
            const char16_t m = pattern.At(i++);
            if (m == u'}')
                break;
            if (m == u'x')
                slot.flags |= kFlagHex;
            else if (m == u'+')
                slot.flags |= kFlagSign;
            else if (m == u'0' || m == u' ')
            {
                // The character just read is the pad itself; the width is in the digits after it.
                // "02" thus means pad '0' and width 2, and 5 is written as "05".
                const ze::detail::PatternNumber width = ze::detail::ReadPatternNumber(pattern, i, 2);
                i += width.used;
                if (width.value > kMaxWidth)
                    ThrowPatternError("Invalid argument width in formatting string.");
                slot.pad = m;
                slot.width = static_cast<int8_t>(width.value);
            }
            else if (m == u'.')
            {
                const ze::detail::PatternNumber decimals = ze::detail::ReadPatternNumber(pattern, i, 2);
                i += decimals.used;
                if (decimals.value < 0)
                    ThrowPatternError("Invalid argument precision in formatting string.");
                slot.decimals = static_cast<uint8_t>(decimals.value);
            }
            // Any other character (":" and ";" are the usual ones) is skipped.
        }
    }
    // The characters were written straight into the buffer, so the length is set only now that
    // their number is known.
    m_text.SetLength(written);
}

const ZeFormatter::Slot* ZeFormatter::CurrentSlot() const noexcept
{
    // The count is tested first because slots at or above it are uninitialised. A negative
    // position marks a gap: the pattern "{2}" leaves slots 0 and 1 without a place.
    if (m_current >= m_slotCount || m_slots[m_current].position < 0)
        return nullptr;
    return &m_slots[m_current];
}

// Every feeder ends here, and each call moves on by exactly one argument, whether its text is
// inserted, empty or dropped. The text must not lie in m_text, whose characters move before the
// text is copied.
ZeFormatter& ZeFormatter::Feed(ZeTextRef text)
{
    const Slot* slot = CurrentSlot();
    if (!slot)
    {
        // An argument without a placeholder is dropped; the next one still goes to its own slot.
        ++m_current;
        return *this;
    }
    const int32_t count = text.length;
    if (count > 0)
    {
        const int32_t oldLength = m_text.Length();
        // The sum is taken in 64 bits because two int32_t lengths could overflow before the
        // comparison.
        if (static_cast<int64_t>(oldLength) + count > std::numeric_limits<int32_t>::max())
            throw std::bad_alloc();
        const int32_t position = slot->position;
        m_text.Reserve(oldLength + count);
        // Taken after Reserve, so that the pointer belongs to the buffer that has the room.
        char16_t* chars = m_text.WritableData();
        // Opens a gap by moving the tail up. Source and destination can overlap, hence memmove;
        // the factor 2 turns UTF-16 units into bytes.
        std::memmove(chars + position + count, chars + position, static_cast<size_t>(oldLength - position) * 2);
        if (text.narrow)
        {
            // Going through unsigned char keeps Latin-1 characters above 0x7F intact: 0xE9 becomes
            // U+00E9, where a signed char would give U+FFE9.
            for (int32_t i = 0; i < count; ++i)
                chars[position + i] = static_cast<unsigned char>(text.narrow[i]);
        }
        else
            std::memcpy(chars + position, text.wide, static_cast<size_t>(count) * 2);
        m_text.SetLength(oldLength + count);
    }
    ShiftAfterInsert(count);
    return *this;
}

// Only slots still to be fed need moving. In "{1}{0}" both sit at position 0, but slot 1 has the
// lower suborder, so it stays there when argument 0 goes in and its text lands in front. In
// "{0}{1}" slot 1 moves behind argument 0. Gaps at -1 are below any fed position and stay gaps.
void ZeFormatter::ShiftAfterInsert(int32_t length) noexcept
{
    const Slot& fed = m_slots[m_current];
    for (int32_t j = m_current + 1; j < m_slotCount; ++j)
    {
        Slot& later = m_slots[j];
        if (later.position > fed.position || (later.position == fed.position && later.suborder > fed.suborder))
            later.position += length;
    }
    ++m_current;
}

ZeFormatter& ZeFormatter::AddChar(char16_t c)
{
    // The reference points at a local, which is enough because Feed copies the character before it
    // returns.
    ZeTextRef text;
    const char16_t unit = c == 0 ? u' ' : c;
    text.wide = &unit;
    text.length = 1;
    return Feed(text);
}

// Number texts are ZeString::FromInteger's and FromDouble's, written by the same code into a stack
// buffer: a '+' goes in front of them and nothing is allocated but the result text.
ZeFormatter& ZeFormatter::FeedInteger(bool negative, uint64_t magnitude, int32_t radix, bool forceSign)
{
    // Without a slot there is no width or pad to format by; an empty text still goes to Feed so
    // that the argument is counted.
    const Slot* slot = CurrentSlot();
    if (!slot)
        return Feed(ZeTextRef());
    char16_t buffer[ze::detail::kIntegerTextRoom];
    char16_t* const end = buffer + ze::detail::kIntegerTextRoom;
    char16_t* first = ze::detail::WriteInteger(end, magnitude, negative, radix, slot->width, slot->pad);
    // Needs one free place in the buffer in front of the digits. The sign comes after padding, so
    // it adds to the width: 5 by "{0+;02}" gives "+05".
    if (forceSign && (slot->flags & kFlagSign))
        *--first = u'+';
    ZeTextRef text;
    text.wide = first;
    text.length = static_cast<int32_t>(end - first);
    return Feed(text);
}

ZeFormatter& ZeFormatter::AddInteger(int64_t value)
{
    const Slot* slot = CurrentSlot();
    const int32_t radix = slot && (slot->flags & kFlagHex) ? 16 : 10;
    // Sign and magnitude travel apart because the magnitude of the lowest int64_t, 2^63, fits only
    // the unsigned type. Zero counts as neither negative nor positive and gets no '+'.
    return FeedInteger(value<0, ze::detail::Magnitude(value), radix, value> 0);
}

ZeFormatter& ZeFormatter::AddUnsigned(uint64_t value)
{
    const Slot* slot = CurrentSlot();
    const int32_t radix = slot && (slot->flags & kFlagHex) ? 16 : 10;
    return FeedInteger(false, value, radix, value != 0);
}

ZeFormatter& ZeFormatter::AddIntegerRadix(int64_t value, int32_t radix)
{
    // Only the radix comes from the caller; the slot's width, pad and '+' still apply.
    return FeedInteger(value<0, ze::detail::Magnitude(value), radix, value> 0);
}

ZeFormatter& ZeFormatter::AddUnsignedRadix(uint64_t value, int32_t radix)
{
    return FeedInteger(false, value, radix, value != 0);
}

ZeFormatter& ZeFormatter::FeedDouble(double value, int32_t decimals)
{
    const Slot* slot = CurrentSlot();
    if (!slot)
        return Feed(ZeTextRef());
    // The extra character is for the '+', which WriteDouble knows nothing of.
    char buffer[ze::detail::kDoubleTextRoom + 1];
    int32_t length = 0;
    // A NaN fails this comparison as well and so gets no '+'.
    if ((slot->flags & kFlagSign) && value > kSignThreshold)
        buffer[length++] = '+';
    length += ze::detail::WriteDouble(buffer + length, value, decimals);
    ZeTextRef text;
    text.narrow = buffer;
    text.length = length;
    return Feed(text);
}

ZeFormatter& ZeFormatter::AddDouble(double value)
{
    const Slot* slot = CurrentSlot();
    // The 0 is only a filler: without a slot FeedDouble drops the argument before using the
    // decimals.
    return FeedDouble(value, slot ? slot->decimals : 0);
}

ZeFormatter& ZeFormatter::AddDoubleDecimals(double value, int32_t decimals)
{
    // A value that gets past the assert is clamped, so -1 is written with 0 decimals and 120 with
    // 99.
    ZE_ASSERT(decimals >= 0 && decimals <= kMaxDecimals && "decimals 0 to 99");
    if (decimals < 0)
        decimals = 0;
    else if (decimals > kMaxDecimals)
        decimals = kMaxDecimals;
    return FeedDouble(value, decimals);
}
