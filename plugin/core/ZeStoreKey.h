// Store keys as template arguments: a program literal hashed once, for the two-way stores.
#pragma once

#include "core/text/ZeHashedString.h"

#include <cstddef>

namespace ze::detail
{
/// A key of the records, a program literal, as a template argument.
template <size_t N> struct KeyText
{
    char text[N];
    constexpr KeyText(const char (&literal)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = literal[i];
    }
};

/// The name of a key, hashed once (it borrows the argument's characters, which live as long as
/// the program).
template <KeyText K> const ZeHashedString& Key()
{
    static const ZeHashedString key(K.text);
    return key;
}
} // namespace ze::detail
