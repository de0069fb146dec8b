// Placeholder reading shared by the formatter and the format scanner.
#pragma once

#include "core/ZeString.h"

#include <cstdint>

namespace ze::detail
{
/// A number read from a placeholder: an optional '-' and the decimal digits after it, within at most
/// maxChars characters from pos.
struct PatternNumber
{
    int32_t value = 0;
    bool hasDigits = false;
    int32_t used = 0; ///< characters read, the sign included when digits follow it
};

PatternNumber ReadPatternNumber(ZeTextRef pattern, int32_t pos, int32_t maxChars) noexcept;

/// Reads the index right after a placeholder's '{' at pos and advances pos past it; no digit means
/// index 0 and nothing consumed. Throws ZeException for an index outside 0 to 31.
int32_t ReadPlaceholderIndex(ZeTextRef pattern, int32_t& pos);

[[noreturn]] void ThrowUnterminatedPlaceholder();
} // namespace ze::detail
