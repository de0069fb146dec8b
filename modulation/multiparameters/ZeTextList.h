// ZeTextList: the texts of a list's items with a text of the list's own.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <vector>

/// The item texts of a list, in item order, and the list's own text, which every item past the
/// list's end reads as. The items are a std::vector of texts, so that the owner sizes, fills and
/// compares them as such; the own text is the owner's to set (empty unless it gives one). A value,
/// used on one thread at a time.
class ZeTextList : public std::vector<ZeString>
{
public:
    using std::vector<ZeString>::vector;

    /// The text of item i when the list holds more than i items, otherwise the list's own text (a
    /// negative i included).
    const ZeString& GetItemText(int32_t i) const noexcept
    {
        return i >= 0 && static_cast<size_t>(i) < size() ? (*this)[static_cast<size_t>(i)] : text;
    }

    /// The text of every item the list does not hold.
    ZeString text;
};
