// ZeFormatter: pattern parsing, the argument feeders and their locale-independent number texts.
#include "core/ZeFormatter.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/ZeFormatter_Internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace
{
constexpr uint8_t kFlagHex = 1;
constexpr uint8_t kFlagSign = 2;

constexpr char kDigits[] = "0123456789ABCDEF";

// The longest integer text: 64 binary digits and a sign, or a sign and 62 pad characters.
constexpr int32_t kIntegerRoom = 72;

// The longest floating-point text: 309 integer digits, the point and 9 decimals in fixed form, or
// 99 significant digits with a sign, point and exponent in general form.
constexpr int32_t kDoubleRoom = 512;

// Values this close to zero get no forced '+', so a rounded "0.0" never shows as "+0.0".
constexpr double kSignThreshold = 1e-10;

// Fixed-point texts of values below this magnitude print as zero.
constexpr double kZeroThreshold = 0.000001;

// Writes the digits of magnitude in radix from the end of buffer, padded to width with pad and with
// the sign in front of the pad; returns the first written character.
char* WriteInteger(char* end, uint64_t magnitude, int32_t radix, int32_t width, char pad, char sign) noexcept
{
    char* p = end;
    // Constant divisors for the usual radixes: the compiler turns them into multiplications and shifts.
    if (radix == 10)
    {
        do
        {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
    }
    else if (radix == 16)
    {
        do
        {
            *--p = kDigits[magnitude & 15];
            magnitude >>= 4;
        } while (magnitude != 0);
    }
    else
    {
        do
        {
            *--p = kDigits[magnitude % static_cast<uint32_t>(radix)];
            magnitude /= static_cast<uint32_t>(radix);
        } while (magnitude != 0);
    }
    while (end - p < width)
        *--p = pad;
    if (sign != 0)
        *--p = sign;
    return p;
}

// The number text of a floating-point value with the given decimals: 0 rounds to the nearest
// integer (ties to even), 1 to 9 give fixed-point text, 10 and more give that many significant
// digits in the general form. std::to_chars never looks at the process locale.
int32_t WriteDouble(char* buffer, double value, int32_t decimals) noexcept
{
    std::to_chars_result result;
    if (decimals == 0)
    {
        result = std::to_chars(buffer, buffer + kDoubleRoom, value, std::chars_format::fixed, 0);
        // A value that rounds to zero is written as the integer 0, without a sign.
        if (result.ec == std::errc() && result.ptr - buffer == 2 && buffer[0] == '-' && buffer[1] == '0')
        {
            buffer[0] = '0';
            return 1;
        }
    }
    else if (decimals < 10)
    {
        if (std::fabs(value) < kZeroThreshold)
            value = 0.0;
        result = std::to_chars(buffer, buffer + kDoubleRoom, value, std::chars_format::fixed, decimals);
    }
    else
        result = std::to_chars(buffer, buffer + kDoubleRoom, value, std::chars_format::general, decimals);
    // The room fits every double at up to 99 decimals; a failure would leave no text.
    return result.ec == std::errc() ? static_cast<int32_t>(result.ptr - buffer) : 0;
}

[[noreturn]] void ThrowPatternError(const ZeString& message)
{
    throw ZeException(ZeString(), message, ZeErrorCode::General);
}
} // namespace

namespace ze::detail
{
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

ZeFormatter::ZeFormatter(const ZeFormatter& other)
    : m_text(other.m_text)
    , m_slotCount(other.m_slotCount)
    , m_current(other.m_current)
{
    std::copy(other.m_slots, other.m_slots + other.m_slotCount, m_slots);
}

ZeFormatter& ZeFormatter::operator=(const ZeFormatter& other)
{
    if (this != &other)
    {
        m_text = other.m_text;
        m_slotCount = other.m_slotCount;
        m_current = other.m_current;
        std::copy(other.m_slots, other.m_slots + other.m_slotCount, m_slots);
    }
    return *this;
}

void ZeFormatter::Parse(ZeTextRef pattern)
{
    if (pattern.narrow)
        ParseChars(ze::detail::NarrowChars{pattern.narrow, pattern.length});
    else
        ParseChars(ze::detail::WideChars{pattern.wide, pattern.length});
}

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
        slot.position = written;
        // Placeholders at one place keep the pattern's order: a later one gets a higher suborder,
        // also when it repeats an index met earlier.
        slot.suborder = ++order;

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
    m_text.SetLength(written);
}

const ZeFormatter::Slot* ZeFormatter::CurrentSlot() const noexcept
{
    if (m_current >= m_slotCount || m_slots[m_current].position < 0)
        return nullptr;
    return &m_slots[m_current];
}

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
        if (static_cast<int64_t>(oldLength) + count > std::numeric_limits<int32_t>::max())
            throw std::bad_alloc();
        const int32_t position = slot->position;
        m_text.Reserve(oldLength + count);
        char16_t* chars = m_text.WritableData();
        std::memmove(chars + position + count, chars + position, static_cast<size_t>(oldLength - position) * 2);
        if (text.narrow)
        {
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
    ZeTextRef text;
    const char16_t unit = c == 0 ? u' ' : c;
    text.wide = &unit;
    text.length = 1;
    return Feed(text);
}

ZeFormatter& ZeFormatter::FeedInteger(bool negative, uint64_t magnitude, int32_t radix, bool forceSign)
{
    const Slot* slot = CurrentSlot();
    if (!slot)
        return Feed(ZeTextRef());
    ZE_ASSERT(radix >= 2 && radix <= 16 && "radix 2 to 16");
    if (radix < 2 || radix > 16)
        radix = 10;
    char buffer[kIntegerRoom];
    const char sign = negative ? '-' : (forceSign && (slot->flags & kFlagSign) ? '+' : 0);
    const char* first =
        WriteInteger(buffer + kIntegerRoom, magnitude, radix, slot->width, static_cast<char>(slot->pad), sign);
    ZeTextRef text;
    text.narrow = first;
    text.length = static_cast<int32_t>(buffer + kIntegerRoom - first);
    return Feed(text);
}

namespace
{
uint64_t Magnitude(int64_t value) noexcept
{
    // Through unsigned arithmetic, so the most negative value is written in full.
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}
} // namespace

ZeFormatter& ZeFormatter::AddInteger(int64_t value)
{
    const Slot* slot = CurrentSlot();
    const int32_t radix = slot && (slot->flags & kFlagHex) ? 16 : 10;
    return FeedInteger(value<0, Magnitude(value), radix, value> 0);
}

ZeFormatter& ZeFormatter::AddUnsigned(uint64_t value)
{
    const Slot* slot = CurrentSlot();
    const int32_t radix = slot && (slot->flags & kFlagHex) ? 16 : 10;
    return FeedInteger(false, value, radix, value != 0);
}

ZeFormatter& ZeFormatter::AddIntegerRadix(int64_t value, int32_t radix)
{
    return FeedInteger(value<0, Magnitude(value), radix, value> 0);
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
    char buffer[kDoubleRoom + 1];
    int32_t length = 0;
    if ((slot->flags & kFlagSign) && value > kSignThreshold)
        buffer[length++] = '+';
    length += WriteDouble(buffer + length, value, decimals);
    ZeTextRef text;
    text.narrow = buffer;
    text.length = length;
    return Feed(text);
}

ZeFormatter& ZeFormatter::AddDouble(double value)
{
    const Slot* slot = CurrentSlot();
    return FeedDouble(value, slot ? slot->decimals : 0);
}

ZeFormatter& ZeFormatter::AddDoubleDecimals(double value, int32_t decimals)
{
    ZE_ASSERT(decimals >= 0 && decimals <= kMaxDecimals && "decimals 0 to 99");
    if (decimals < 0)
        decimals = 0;
    else if (decimals > kMaxDecimals)
        decimals = kMaxDecimals;
    return FeedDouble(value, decimals);
}
