// Internals shared by the ZIMG container and the knob strips: the alpha delta coding.
#pragma once

#include <cstdint>

class ZeBitmap;

namespace ze::detail
{
/// Undoes the alpha delta coding in a true-colour bitmap: for every pixel k from `reference` on,
/// alpha[k] = (stored[k] + alpha[k mod reference] + 128) mod 256, the first `reference` pixels
/// being the reference. Nothing happens for a palette-mode bitmap or a reference of 0 or less.
void UndoAlphaDelta(ZeBitmap& bitmap, int64_t reference) noexcept;
} // namespace ze::detail
