// Character filters: which characters a text field accepts, and which keys the on-screen keyboard shows.
#pragma once

#include <cstdint>

/// A character class for text entry. The shared filters live for the whole process; callers hold
/// plain pointers to them and never delete them. Stateless; any thread.
class ZeCharacterFilter
{
public:
    virtual ~ZeCharacterFilter() = default;

    /// Whether the filter accepts the character (tested on the whole code unit).
    virtual bool IsAllowed(char16_t c) const noexcept = 0;

    /// The kind code the on-screen keyboard reads (1 letters, 2 numbers, 8 letters, 4 and 16 with 2 symbols).
    virtual uint8_t GetKind() const noexcept = 0;

    /// Every character; kind 23.
    static const ZeCharacterFilter& AnyCharacter() noexcept;
    /// "a".."z", "A".."Z"; kind 1.
    static const ZeCharacterFilter& Letters() noexcept;
    /// Letters and "0".."9"; kind 3.
    static const ZeCharacterFilter& Alphanumeric() noexcept;
    /// Letters, digits, space, ",", "-" and "."; kind 7.
    static const ZeCharacterFilter& SimpleText() noexcept;
    /// "0".."9" and "-"; kind 2.
    static const ZeCharacterFilter& Integer() noexcept;
    /// "0".."9", ",", "-" and "."; kind 6.
    static const ZeCharacterFilter& Decimal() noexcept;
    /// "0".."9", "a".."f", "A".."F"; kind 10.
    static const ZeCharacterFilter& Hexadecimal() noexcept;
};
