// ZeCharTextTable: a text for each of the 256 byte values of a character.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// Maps characters, by their low byte, to replacement texts: a flag says whether a text was set.
/// A value type; no locks. Copying a text may throw std::bad_alloc.
class ZeCharTextTable
{
public:
    /// All flags false, all texts empty.
    ZeCharTextTable() = default;

    /// Marks the character's byte value and stores a copy of the text for it.
    void Set(char16_t c, const ZeString& text)
    {
        const uint8_t index = static_cast<uint8_t>(c);
        m_texts[index] = text;
        m_isSet[index] = true;
    }
    bool IsSet(char16_t c) const noexcept { return m_isSet[static_cast<uint8_t>(c)]; }
    /// The text stored for the character's byte value (empty when none was set).
    const ZeString& Get(char16_t c) const noexcept { return m_texts[static_cast<uint8_t>(c)]; }

private:
    bool m_isSet[256] = {};
    ZeString m_texts[256];
};
