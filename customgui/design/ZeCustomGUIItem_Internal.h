// Helpers shared by the rendering and the canvas paint of custom GUI items.
#pragma once

#include "core/text/ZeString.h"

namespace ze::detail
{
/// The text with a-z turned into A-Z, other characters kept.
ZeString AsciiUpper(const ZeString& text);
} // namespace ze::detail
