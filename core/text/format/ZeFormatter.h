// ZeFormatter: builds a text from a pattern with numbered placeholders such as "{0}" or "{1;02}".
#pragma once

#include "core/ZeForward.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <type_traits>

/// Builds a text from a pattern with numbered placeholders ("{0}", "{1;02}", "{0x;02}", "{0+.2}%").
///
/// The constructor parses the pattern once into its literal text and up to 32 placeholder slots;
/// the caller then feeds the arguments in index order (argument 0 first), each feeder inserting its
/// text at its slot's place, and reads the result. Every feeder returns the formatter so calls chain:
///
///     ZeString s = ZeFormatter("{0} of {1}").AddInteger(3).AddInteger(7);
///
/// Modifiers inside a placeholder: "x" upper-case hexadecimal, "+" a '+' in front of positive
/// values, "0" or " " followed by up to two digits pads integers with '0' or ' ' to that many
/// digits, "." followed by up to two digits gives the decimals of a floating-point argument
/// (4 by default). Other characters inside a placeholder are skipped. "{{" and "}}" give one brace.
/// An index used more than once shows its argument only at its last place. Placeholders never fed
/// leave no text; arguments beyond the pattern's placeholders are dropped. Numbers are always
/// written with '.' whatever the process locale.
///
/// Throws ZeException (code 0) from the constructor when the pattern ends inside a placeholder,
/// names an index outside 0 to 31, asks for a width above 62 or gives negative decimals.
/// Feeders throw only std::bad_alloc. A short-lived stack object of one thread.
class ZeFormatter
{
public:
    static constexpr int32_t kSlotCount = 32;
    /// The widest minimum width a pattern may ask for.
    static constexpr int32_t kMaxWidth = 62;
    /// The most decimals a caller or a pattern may ask for.
    static constexpr int32_t kMaxDecimals = 99;

    explicit ZeFormatter(const ZeString& pattern);
    template <int N> explicit ZeFormatter(const ZeStringT<N>& pattern) { Parse(pattern.Ref()); }
    ZeFormatter(const ZeFormatter& other);
    ZeFormatter& operator=(const ZeFormatter& other);
    ~ZeFormatter() = default;

    /// Feeds a text as it is; width, pad and flags do not apply.
    ZeFormatter& AddString(const ZeString& text) { return AddStringOf(text, text.Ref()); }
    template <int N> ZeFormatter& AddString(const ZeStringT<N>& text) { return AddStringOf(text, text.Ref()); }
    /// Feeds the text of a hashed name. A template only so that this header needs no more than the
    /// forward declaration of ZeHashedString.
    template <typename Name>
    requires std::is_same_v<Name, ZeHashedString> ZeFormatter& AddString(const Name& name)
    {
        return AddString(name.Text());
    }
    /// Feeds one character; the zero character is fed as a space.
    ZeFormatter& AddChar(char16_t c);
    /// Feeds a signed integer by the slot's modifiers (hexadecimal, forced sign, width and pad).
    ZeFormatter& AddInteger(int64_t value);
    /// Feeds an unsigned integer by the slot's modifiers.
    ZeFormatter& AddUnsigned(uint64_t value);
    /// As AddInteger in the given radix (2 to 16); the hexadecimal flag does not apply.
    ZeFormatter& AddIntegerRadix(int64_t value, int32_t radix);
    /// As AddUnsigned in the given radix (2 to 16).
    ZeFormatter& AddUnsignedRadix(uint64_t value, int32_t radix);
    /// Feeds a floating-point value with the slot's decimals (4 unless the pattern says otherwise).
    ZeFormatter& AddDouble(double value);
    /// As AddDouble with the caller's decimals (0 to 99) in place of the slot's.
    ZeFormatter& AddDoubleDecimals(double value, int32_t decimals);
    /// Feeds a point as the text "x,y" (integers, so a slot's decimals do not apply).
    ZeFormatter& AddPoint(const ZePoint& point);
    /// Feeds the variant's text form (ZeVariant::ToString).
    ZeFormatter& AddVariant(const ZeVariant& value);

    /// The result so far: placeholders not yet fed contribute nothing.
    const ZeString& GetText() const noexcept { return m_text; }
    operator const ZeString&() const noexcept { return m_text; }

    /// The index of the next argument to be fed.
    int32_t GetCurrent() const noexcept { return m_current; }
    /// The highest placeholder index in the pattern plus one.
    int32_t GetSlotCount() const noexcept { return m_slotCount; }

private:
    // No member initialisers: the array stays uninitialised until the pattern names a slot.
    struct Slot
    {
        int32_t position; // place in the result text; -1 while the pattern has no such placeholder
        int32_t suborder; // the order of the slot's last placeholder among all placeholders
        uint8_t flags;    // bit 0 hexadecimal ("x"), bit 1 forced sign ("+")
        int8_t width;     // minimum digits of an integer
        char16_t pad;     // ' ' or '0'
        uint8_t decimals; // of a floating-point argument
    };

    void Parse(ZeTextRef pattern);
    template <typename Chars> void ParseChars(Chars pattern);
    template <int N> ZeFormatter& AddStringOf(const ZeStringT<N>& text, ZeTextRef ref)
    {
        if (static_cast<const void*>(&text) == static_cast<const void*>(&m_text))
        {
            // The result fed to itself: insert from a copy, since inserting moves the characters.
            const ZeString copy = m_text;
            return Feed(copy.Ref());
        }
        return Feed(ref);
    }
    // Inserts the text at the current slot's place, then does the bookkeeping of ShiftAfterInsert.
    ZeFormatter& Feed(ZeTextRef text);
    ZeFormatter& FeedInteger(bool negative, uint64_t magnitude, int32_t radix, bool forceSign);
    ZeFormatter& FeedDouble(double value, int32_t decimals);
    // Moves the places of the later slots behind the text just inserted for slot current.
    void ShiftAfterInsert(int32_t length) noexcept;
    // The slot of the argument being fed, or null past the pattern's placeholders.
    const Slot* CurrentSlot() const noexcept;

    // Only the slots below m_slotCount are initialised: construction stays cheap for short patterns.
    Slot m_slots[kSlotCount];
    ZeString m_text;
    int32_t m_slotCount = 0;
    int32_t m_current = 0;
};
