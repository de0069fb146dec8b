// Texts and captions of the multiband editor windows, shared by their sources.
#pragma once

#include "core/text/ZeString.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"

#include <cstdint>

namespace ze::detail::multiband
{
inline ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

/// A caption of the windows' text size, with the standard icon when one is given (the text is then
/// one of the program's literals, which the content borrows).
inline ZeContentPtr Caption(const char* text, int32_t icon = -1)
{
    return icon >= 0 ? ZeContentPtr_LiteralIcon(text, icon, 1, 24) : ZeContentPtr(Text(text), 24);
}
} // namespace ze::detail::multiband
