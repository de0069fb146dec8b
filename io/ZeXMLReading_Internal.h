// Helpers of the tree readers: the per-load table of decoded names and the UTF-8 check.
#pragma once

#include "core/ZeHashedString.h"
#include "core/ZeString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ze::detail
{
/// A name as the readers keep it for a load: the process-wide shared text when the table of its
/// kind takes the name (elements and attributes then take it without looking it up again), else
/// the reader's own copy.
template <class Name> struct SharedName
{
    const Name* shared = nullptr;
    Name own;

    const Name& Text() const noexcept { return shared != nullptr ? *shared : own; }
};
using SharedAttributeName = SharedName<ZeHashedString>;
using SharedElementName = SharedName<ZeString>;

/// The attribute name with its shared form (see ZeXMLElement.cpp), or kept as it is when not shared.
SharedAttributeName ShareAttributeName(ZeHashedString name);
/// The name with its interned text (see ZeXMLElement.cpp), or kept as it is when not interned.
SharedElementName ShareElementName(ZeString name);


/// The length (2 to 4) of the well-formed multi-byte UTF-8 sequence that starts with the byte at
/// p (at or above 0x80), left bytes being readable; 0 when it is not one (an overlong form, a
/// surrogate, a value above U+10FFFF, a stray or missing continuation byte).
inline int32_t UTF8SequenceLength(const uint8_t* p, int64_t left) noexcept
{
    const uint8_t c = p[0];
    int32_t more = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        more = 1;
    else if (c >= 0xE0 && c <= 0xEF)
    {
        more = 2;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        more = 3;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    if (left - 1 < more)
        return 0;
    if (p[1] < low || p[1] > high)
        return 0;
    for (int32_t k = 2; k <= more; ++k)
        if ((p[k] & 0xC0) != 0x80)
            return 0;
    return 1 + more;
}

/// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
/// U+10FFFF).
inline bool IsWellFormedUTF8(const uint8_t* p, int64_t n) noexcept
{
    int64_t i = 0;
    while (i < n)
    {
        // Runs of ASCII eight bytes at a time.
        while (n - i >= 8)
        {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & 0x8080808080808080ull) != 0)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        if (p[i] < 0x80)
        {
            ++i;
            continue;
        }
        const int32_t length = UTF8SequenceLength(p + i, n - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

/// The names a tree repeats over and over, decoded once per load: a direct-mapped table keyed by
/// the name's bytes, which must stay in place (in the data being read) for the table's life. A
/// slot holds the last name that hashed to it; a different name there is decoded again.
template <class Name> class XMLNameCache
{
public:
    template <class Decode> const Name& Get(const uint8_t* bytes, int64_t length, Decode decode)
    {
        const size_t index =
            length == 0
                ? 0
                : (static_cast<size_t>(length) * 31 + bytes[0] * 7 + bytes[length - 1] + bytes[length / 2] * 131) &
                      (kSlots - 1);
        Slot& slot = m_slots[index];
        if (slot.bytes == nullptr || slot.length != length || (slot.bytes != bytes && !SameBytes(slot.bytes, bytes, length)))
        {
            slot.name = decode(bytes, length);
            slot.bytes = bytes;
            slot.length = length;
        }
        return slot.name;
    }

private:
    /// Names are short: compared in place rather than through a call.
    static bool SameBytes(const uint8_t* a, const uint8_t* b, int64_t length) noexcept
    {
        for (int64_t i = 0; i < length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    static constexpr size_t kSlots = 64;
    struct Slot
    {
        const uint8_t* bytes = nullptr;
        int64_t length = 0;
        Name name;
    };
    Slot m_slots[kSlots];
};

} // namespace ze::detail
